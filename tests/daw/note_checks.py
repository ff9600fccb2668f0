"""Checks a host's recording of the pattern from pattern_state. Where the recording's times follow the host's
tempo map, each step's note sounds once at its exact time; where they only follow a frame clock, steady playback
plays every step's note once, in order, one step apart. The first and the last pass may be partial: the checks
never count on how long the transport happened to roll."""
import collections
import math

import pattern_state


def pattern_cycle():
    """The pitches of the pattern's steps in order."""
    return [pattern_state.pitch_of(step) for step in range(pattern_state.STEPS)]


def steady_playback_failures(note_ons, step_length, minimum_notes, cycle=None):
    """note_ons: (time, pitch) in time order; step_length in the same unit as time, or None when the times
    do not follow the transport; cycle: the pitches of the steps (the pattern's own by default), which the notes
    follow round and round from any step. A pitch may stand for several steps of the cycle: a note can be any of
    its pitch's steps that follow one the note before could be."""
    cycle = cycle or pattern_cycle()
    failures = []
    if len(note_ons) < minimum_notes:
        failures.append("%d note-ons, fewer than %d" % (len(note_ons), minimum_notes))

    def steps_of(pitch):
        return {step for step, step_pitch in enumerate(cycle) if step_pitch == pitch}

    candidates = steps_of(note_ons[0][1]) if note_ons else set()
    if note_ons and not candidates:
        failures.append("note %d at %s is none of the pattern's" % (note_ons[0][1], note_ons[0][0]))
    for (time, pitch), (next_time, next_pitch) in zip(note_ons, note_ons[1:]):
        following = {(step + 1) % len(cycle) for step in candidates} & steps_of(next_pitch)
        if not steps_of(next_pitch):
            failures.append("note %d at %s is none of the pattern's" % (next_pitch, next_time))
        elif not following and candidates:
            kind = "doubled" if next_pitch == pitch else "out of order"
            failures.append("%s: note %d at %s followed by note %d at %s" % (kind, pitch, time, next_pitch, next_time))
        elif step_length is not None and abs((next_time - time) - step_length) > step_length / 8:
            failures.append("note %d at %s is not one step after note %d at %s" % (next_pitch, next_time, pitch, time))
        candidates = following or steps_of(next_pitch)
    return failures[:20]


def summary(note_ons):
    firsts = sum(1 for _, pitch in note_ons if pitch == pattern_state.FIRST_PITCH)
    return "%d note-ons, %d starts of the loop" % (len(note_ons), firsts)


STEPS_PER_QUARTER = 4
# How far a note-on may lie from its step's exact time in the host's tempo map.
TIMING_TOLERANCE_SECONDS = 0.002
# Ardour writes quarters as 1/19200 in the take's file: a note's place compares to its step's within this.
SAME_PLACE = 1e-6


def pass_steps(region):
    """The steps a pass of the recording must play (those that end inside it) and those it may play (those that
    start inside it: the recording can stop within a step)."""
    first = math.ceil(region.position * STEPS_PER_QUARTER - SAME_PLACE)
    end = (region.position + region.length) * STEPS_PER_QUARTER
    due = range(first, math.floor(end + SAME_PLACE))
    allowed = range(first, math.ceil(end - SAME_PLACE))
    return due, allowed


def offset_in_samples(quarter, step, step_samples):
    """How far a time lies from its step, measured with the tempo at that step (the tempo map's samples of the
    step and of its neighbour on the time's side)."""
    offset_in_steps = quarter * STEPS_PER_QUARTER - step
    neighbour = step + 1 if offset_in_steps >= 0 and step + 1 in step_samples else step - 1
    return offset_in_steps * abs(step_samples[neighbour] - step_samples[step])


def from_beyond_loop_end(step, pitch, loop_steps):
    return (loop_steps is not None and step == loop_steps[0]
            and pitch == pattern_state.pitch_of(loop_steps[1] % pattern_state.STEPS))


def pass_failures(number, ons, region, step_samples, rate, loop_steps):
    due, allowed = pass_steps(region)
    by_step = collections.defaultdict(list)
    for on in ons:
        by_step[round(on.quarter * STEPS_PER_QUARTER)].append(on)
    failures = []
    for step in sorted(set(due) | set(by_step)):
        expected = pattern_state.pitch_of(step % pattern_state.STEPS)
        notes = by_step.get(step, [])
        right = [note for note in notes if note.pitch == expected]
        place = "pass %d, step %d" % (number, step)
        if step not in allowed:
            failures += ["%s: note %d outside the pass (beyond the loop end)" % (place, n.pitch) for n in notes]
            continue
        if step in due and not right:
            failures.append("%s: note %d missing" % (place, expected))
        if len(right) > 1:
            hint = " (one is the loop end's step, played before the wrap)" if from_beyond_loop_end(
                step, expected, loop_steps) else ""
            failures.append("%s: note %d sounds %d times, at quarters %s%s" % (
                place, expected, len(right), ", ".join("%.4f" % n.quarter for n in right), hint))
        for note in notes:
            if note.pitch != expected:
                hint = (": it is the loop end's step %d, which the transport never reaches" % loop_steps[1]
                        if from_beyond_loop_end(step, note.pitch, loop_steps) else "")
                failures.append("%s: note %d sounds at quarter %.4f, where note %d is due%s" % (
                    place, note.pitch, note.quarter, expected, hint))
        for note in right:
            offset = offset_in_samples(note.quarter, step, step_samples)
            if abs(offset) > TIMING_TOLERANCE_SECONDS * rate:
                failures.append("%s: note %d is %.1f ms %s (due at sample %d)" % (
                    place, expected, 1000.0 * abs(offset) / rate, "late" if offset > 0 else "early",
                    step_samples[step]))
    return failures


def hanging_failures(events):
    """Every note-on ends within a step (the pattern's notes last half a step); Ardour ends notes still held
    at the stop at the take's end, which a note held on by the plug-in reaches too."""
    sounding = collections.defaultdict(collections.deque)
    failures = []
    for event in events:
        if event.is_on:
            sounding[event.pitch].append(event)
        elif sounding[event.pitch]:
            on = sounding[event.pitch].popleft()
            if (event.source_quarter - on.source_quarter) * STEPS_PER_QUARTER > 1 + SAME_PLACE:
                failures.append("note %d at quarter %.4f hangs for %.2f quarters" % (
                    on.pitch, on.quarter, event.source_quarter - on.source_quarter))
    failures += ["note %d at quarter %.4f never ends" % (on.pitch, on.quarter)
                 for ons in sounding.values() for on in ons]
    return failures


def timed_playback_failures(events, regions, step_samples, rate, loop_steps=None):
    """events: the recorded notes (ardour_recording.RecordedEvent) in the take's order; regions: the take's
    passes; step_samples: each step's exact sample in the host's tempo map; loop_steps: (start, end) of the
    loop range in steps, or None. Each pass plays each of its steps' notes once, at its step within the
    tolerance, nothing from beyond its end, and no note hangs."""
    failures = []
    for index, region in enumerate(regions):
        ons = [event for event in events if event.is_on and event.take_pass == index]
        failures += pass_failures(index + 1, ons, region, step_samples, rate, loop_steps)
    return failures + hanging_failures(events)


def timed_summary(events, regions, step_samples, rate):
    ons = [event for event in events if event.is_on]
    offsets = [abs(offset_in_samples(on.quarter, round(on.quarter * STEPS_PER_QUARTER), step_samples)) for on in ons
               if round(on.quarter * STEPS_PER_QUARTER) in step_samples]
    worst = 1000.0 * max(offsets) / rate if offsets else 0.0
    return "%d note-ons in %d pass(es), the farthest %.2f ms from its step" % (len(ons), len(regions), worst)
