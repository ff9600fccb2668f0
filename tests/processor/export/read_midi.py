"""Prints a MIDI file as the test reads it: one line for the header, then one line per track event
with its absolute tick. Uses mido, an independent parser, so the writer is not checked against itself."""
import sys

import mido

midi = mido.MidiFile(sys.argv[1])
print(f"type {midi.type} tracks {len(midi.tracks)} division {midi.ticks_per_beat}")
for track in midi.tracks:
    tick = 0
    for message in track:
        tick += message.time
        if message.type == "track_name":
            print(f"{tick} track_name {message.name}")
        elif message.type == "time_signature":
            print(f"{tick} time_signature {message.numerator}/{message.denominator} "
                  f"{message.clocks_per_click} {message.notated_32nd_notes_per_beat}")
        elif message.type == "set_tempo":
            print(f"{tick} tempo {message.tempo}")
        elif message.type == "end_of_track":
            print(f"{tick} end_of_track")
        elif message.type in ("note_on", "note_off"):
            print(f"{tick} {message.type} channel {message.channel} note {message.note} "
                  f"velocity {message.velocity}")
        else:
            print(f"{tick} other {message.type}")
