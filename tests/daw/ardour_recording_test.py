#!/usr/bin/env python3
"""The recording reader on session files laid out as Ardour 7.3 saves a loop recording: a loop over the
pattern's bar (quarters 0 to 4) at 120 BPM, recorded for two passes and a quarter of a third into one take
file, which holds every note once and on time."""
import os
import shutil
import sys
import tempfile
import unittest

import mido

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ardour_recording  # noqa: E402
import note_checks  # noqa: E402
import pattern_state  # noqa: E402
from host_processes import HostFailure  # noqa: E402

RATE = 48000
LOOP_STEPS = (0, 16)
STEP_SAMPLES = {step: 6000 * step for step in range(0, 24)}
# Each pass's start in the take's file and its length, in quarters; each lies at the loop start.
PASSES = [(0, 4), (4, 4), (8, 1)]
TAKE = "Take1_Rec-2.mid"


def regions(passes, source="674"):
    return "".join('<Region name="Take1_Rec-2.%d" start="b%d" length="b%d@b0" source-0="%s"/>'
                   % (number, start * 1920, length * 1920, source) for number, (start, length) in enumerate(passes))


def session(rec_playlist, unused_playlists="", rec_playlist_name="Rec"):
    return """<Session version="7002" name="pattern">
  <Sources><Source name="%s" type="midi" id="674"/><Source name="Take1_Rec-1.mid" type="midi" id="600"/></Sources>
  <Routes>
    <Route id="126" name="Gen" default-type="midi" midi-playlist="204"/>
    <Route id="248" name="Rec" default-type="midi" midi-playlist="326"/>
  </Routes>
  <Playlists>
    <Playlist id="204" name="Gen" type="midi" orig-track-id="126"/>
    <Playlist id="326" name="%s" type="midi" orig-track-id="248">%s</Playlist>
  </Playlists>
  <UnusedPlaylists>%s</UnusedPlaylists>
</Session>
""" % (TAKE, rec_playlist_name, rec_playlist, unused_playlists)


def write_take(path, stop_at_a_start=False):
    """Every pass's steps, each note half a step long, laid one pass after another. Stopped at a step's start,
    that note is closed as Ardour closes notes held at a stop: at the file's end, here a quarter on."""
    track = mido.MidiTrack()
    events = []
    for start, length in PASSES:
        for step in range(length * note_checks.STEPS_PER_QUARTER):
            ticks = (start * note_checks.STEPS_PER_QUARTER + step) * 480
            pitch = pattern_state.pitch_of(step % pattern_state.STEPS)
            events += [(ticks, "note_on", pitch), (ticks + 240, "note_off", pitch)]
    if stop_at_a_start:
        ticks = sum(PASSES[-1]) * 1920
        pitch = pattern_state.pitch_of(PASSES[-1][1] * note_checks.STEPS_PER_QUARTER)
        events += [(ticks, "note_on", pitch), (ticks + 1920, "note_off", pitch)]
    now = 0
    for ticks, kind, pitch in sorted(events):
        track.append(mido.Message(kind, note=pitch, velocity=100 if kind == "note_on" else 0, time=ticks - now))
        now = ticks
    midi = mido.MidiFile(ticks_per_beat=1920)
    midi.tracks.append(track)
    midi.save(path)


class RecordingReader(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="tolvane-recording-")
        midifiles = os.path.join(self.folder, "interchange", "pattern", "midifiles")
        os.makedirs(midifiles)
        write_take(os.path.join(midifiles, TAKE))

    def tearDown(self):
        shutil.rmtree(self.folder)

    def read(self, text):
        path = os.path.join(self.folder, "pattern.ardour")
        with open(path, "w") as f:
            f.write(text)
        return ardour_recording.recorded_events(path, "Rec")

    def test_each_pass_is_read_once_from_the_playlist_the_track_plays(self):
        cases = [
            ("the last partial pass listed twice", session(regions(PASSES + PASSES[-1:]))),
            ("an empty region left at the stop", session(regions(PASSES + [(0, 0)]))),
            ("an earlier playlist of the track's name, no longer played",
             session(regions(PASSES), '<Playlist id="300" name="Rec" type="midi" orig-track-id="248">%s</Playlist>'
                     % regions([(0, 4)], source="600"), rec_playlist_name="Rec.1")),
        ]
        for name, text in cases:
            with self.subTest(name):
                events, passes = self.read(text)
                self.assertEqual(note_checks.timed_playback_failures(events, passes, STEP_SAMPLES, RATE, LOOP_STEPS),
                                 [])
                self.assertEqual(len(passes), len(PASSES))

    def test_a_note_the_stop_closed_beyond_the_last_pass_ends_with_the_recording(self):
        write_take(os.path.join(self.folder, "interchange", "pattern", "midifiles", TAKE), stop_at_a_start=True)
        events, passes = self.read(session(regions(PASSES)))
        self.assertEqual(note_checks.hanging_failures(events), [])

    def test_regions_sharing_part_of_the_take_are_named(self):
        with self.assertRaisesRegex(HostFailure, "share part of the file"):
            self.read(session(regions(PASSES + [(8, 2)])))


if __name__ == "__main__":
    unittest.main()
