"""Checks a host's recording of the pattern from pattern_state: steady playback plays every step's note once,
in order, one step apart. The first and the last loop may be partial: the checks follow successive note-ons
and never count on how long the transport happened to roll."""
import pattern_state


def successor(pitch):
    step = pitch - pattern_state.FIRST_PITCH
    return pattern_state.pitch_of((step + 1) % pattern_state.STEPS)


def steady_playback_failures(note_ons, step_length, minimum_notes):
    """note_ons: (time, pitch) in time order; step_length in the same unit as time, or None when the times
    do not follow the transport."""
    failures = []
    if len(note_ons) < minimum_notes:
        failures.append("%d note-ons, fewer than %d" % (len(note_ons), minimum_notes))
    for (time, pitch), (next_time, next_pitch) in zip(note_ons, note_ons[1:]):
        if next_pitch != successor(pitch):
            kind = "doubled" if next_pitch == pitch else "out of order"
            failures.append("%s: note %d at %s followed by note %d at %s" % (kind, pitch, time, next_pitch, next_time))
        elif step_length is not None and abs((next_time - time) - step_length) > step_length / 8:
            failures.append("note %d at %s is not one step after note %d at %s" % (next_pitch, next_time, pitch, time))
    return failures[:20]


def summary(note_ons):
    firsts = sum(1 for _, pitch in note_ons if pitch == pattern_state.FIRST_PITCH)
    return "%d note-ons, %d starts of the loop" % (len(note_ons), firsts)
