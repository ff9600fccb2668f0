"""Reads what Ardour recorded on a track: the take's MIDI file, placed on the timeline by the track's regions.

A take is one file whatever the transport did. Loop recording lays the loop's passes one after another in that
file, and the track's playlist gets one region per pass, each a slice of the file placed at the loop start: the
regions, not the file alone, say where on the timeline an event was played."""
import collections
import os
import xml.etree.ElementTree as ElementTree

import mido

from host_processes import HostFailure
from note_checks import SAME_PLACE

TICKS_PER_QUARTER = 1920

# source_quarter: in the take's file; quarter: on the timeline; take_pass: the region's index in the take.
RecordedEvent = collections.namedtuple("RecordedEvent", "source_quarter quarter take_pass is_on pitch")
Region = collections.namedtuple("Region", "source_start length position")


def musical_quarters(value, what):
    """Ardour writes a musical time as "b<ticks>"; an audio time ("a<superclock>") would need the tempo map."""
    if not value.startswith("b"):
        raise HostFailure("the recorded region's %s is not in musical time: %s" % (what, value))
    return int(value[1:]) / TICKS_PER_QUARTER


def playlist_regions(session, track_name):
    """The regions of the playlist the track plays, found by the track's own reference to it: a playlist's name
    is only a label."""
    routes = session.findall("Routes/Route[@name='%s']" % track_name)
    if len(routes) != 1:
        raise HostFailure("the session holds %d tracks named %s" % (len(routes), track_name))
    playlist_id = routes[0].get("midi-playlist")
    playlists = session.findall("Playlists/Playlist[@id='%s']" % playlist_id)
    if not playlists:
        raise HostFailure("%s plays playlist %s, which the session does not hold" % (track_name, playlist_id))
    return [region for playlist in playlists for region in playlist.findall("Region")]


def regions_and_file(session_path, track_name, emptied_passes):
    session = ElementTree.parse(session_path).getroot()
    regions = playlist_regions(session, track_name)
    if not regions:
        return [], None
    sources = {s.get("id"): s.get("name") for s in session.iter("Source")}
    names = {sources.get(r.get("source-0")) for r in regions}
    if len(names) != 1 or None in names:
        raise HostFailure("the take on %s spans the files %s" % (track_name, sorted(map(str, names))))
    # Ardour's loop recording sometimes lists the last partial pass twice: identical regions are one pass. Now
    # and then it also leaves a region of no length at the stop, which holds nothing.
    placed = set()
    for region in regions:
        length, position = region.get("length").split("@")
        placed.add(Region(musical_quarters(region.get("start"), "start"), musical_quarters(length, "length"),
                          musical_quarters(position, "position")))
    placed = sorted(region for region in placed if region.length > 0)
    # A locate while loop-recording leaves the passes it cut short laid over the file's start, empty.
    judged = placed[emptied_passes:]
    for region, later in zip(judged, judged[1:]):
        if later.source_start < region.source_start + region.length - SAME_PLACE:
            raise HostFailure("the take's regions %s and %s share part of the file" % (region, later))
    folder = os.path.join(os.path.dirname(session_path), "interchange",
                          os.path.splitext(os.path.basename(session_path))[0], "midifiles")
    return placed, os.path.join(folder, names.pop())


def file_events(path):
    """(quarter in the file, is a note-on, pitch) in the file's order."""
    midi = mido.MidiFile(path)
    events = []
    for track in midi.tracks:
        ticks = 0
        for message in track:
            ticks += message.time
            if message.type in ("note_on", "note_off"):
                events.append((ticks / midi.ticks_per_beat, message.type == "note_on" and message.velocity > 0,
                               message.note))
    return sorted(events, key=lambda event: event[0])


def recorded_events(session_path, track_name, emptied_passes=0):
    """The events of the track's take with their places on the timeline, and the take's regions (empty when
    nothing was recorded: Ardour keeps no take without events). The first `emptied_passes` regions may overlap
    the file's start: passes that a locate while loop-recording cut short."""
    regions, path = regions_and_file(session_path, track_name, emptied_passes)
    if not regions:
        return [], []
    last = regions[-1]
    end = last.source_start + last.length
    events = []
    for source_quarter, is_on, pitch in file_events(path):
        # Ardour closes the notes still held at the stop at the file's very end, which can lie well beyond the
        # last pass: such a note ended with the recording.
        if not is_on and source_quarter > end:
            source_quarter = end
        index = max([i for i, r in enumerate(regions) if r.source_start <= source_quarter] or [0])
        region = regions[index]
        events.append(RecordedEvent(source_quarter, region.position + source_quarter - region.source_start, index,
                                    is_on, pitch))
    return events, regions
