"""Writes what Lua cannot set into a saved Ardour session: the plug-in's state and a loop range."""
import os
import re

import pattern_state
from host_processes import HostFailure

TICKS_PER_QUARTER = 1920


def tolvane_processor(session_xml):
    match = re.search(r'<Processor id="(\d+)" name="Tolvane".*?</Processor>', session_xml, re.S)
    if not match:
        raise HostFailure("the session holds no Tolvane processor")
    return match


def with_stored_values(block, port, value_of):
    """The processor's block with the values Ardour stores for each parameter, and restores with the state, set
    to the state's own: the plug-in's port (`port(parameter ID)` names it) and Ardour's control of that name,
    each holding value_of(raw, low, high)."""
    for parameter_id, name, raw, low, high in pattern_state.PARAMETERS:
        value = "%.17g" % value_of(raw, low, high)
        block, ports = re.subn(r'(<Port %s value=")[^"]*"' % port(parameter_id), r'\g<1>%s"' % value, block)
        block, controls = re.subn(r'(<Controllable name="%s" [^>]*?value=")[^"]*"' % re.escape(name),
                                  r'\g<1>%s"' % value, block)
        if ports != 1 or controls != 1:
            raise HostFailure("the session stores %s %d and %d times" % (name, ports, controls))
    return block


def write_vst3_state(session_path, uid, notes=None):
    """The chunk holds the component state, with pattern_state's notes or the given ones; the stored values are
    normalised."""
    text = open(session_path).read()
    processor = tolvane_processor(text)
    block, chunks = re.subn(r"<chunk>.*?</chunk>", "<chunk>%s</chunk>" % pattern_state.vst3_preset(
        pattern_state.blob(notes=notes), uid.encode()), processor.group(0), flags=re.S)
    if chunks != 1:
        raise HostFailure("the session holds %d VST3 chunks" % chunks)
    block = with_stored_values(block, lambda pid: 'id="%d"' % pattern_state.vst3_parameter_id(pid),
                               pattern_state.normalised)
    with open(session_path, "w") as f:
        f.write(text[:processor.start()] + block + text[processor.end():])


def without_stored_values(block):
    """The processor's block with no values stored for the parameters, as an older version's session, whose
    parameters were no ports: Ardour gives the ports their defaults."""
    for parameter_id, name, _, _, _ in pattern_state.PARAMETERS:
        block, ports = re.subn(r'\s*<Port symbol="%s" [^>]*/>' % parameter_id, "", block)
        block, controls = re.subn(r'\s*<Controllable name="%s" [^>]*/>' % re.escape(name), "", block)
        if ports != 1 or controls != 1:
            raise HostFailure("the session stores %s %d and %d times" % (name, ports, controls))
    return block


def write_lv2_state(session_path, uri, stored_values=True, notes=None):
    """Ardour keeps an LV2's state in plugins/<processor id>/<state dir>/state.ttl, here with pattern_state's
    notes or the given ones; the stored values are the control ports' own, in the parameters' units, or, without
    stored_values, none."""
    text = open(session_path).read()
    processor = tolvane_processor(text)
    state_dir = re.search(r'state-dir="([^"]+)"', processor.group(0))
    if not state_dir:
        raise HostFailure("the LV2 processor names no state directory")
    path = os.path.join(os.path.dirname(session_path), "plugins", processor.group(1), state_dir.group(1), "state.ttl")
    state, count = re.subn(r'(<%s:StateString>\s*)"[^"]*"' % re.escape(uri),
                           lambda m: m.group(1) + '"%s"' % pattern_state.juce_base64(pattern_state.blob(notes=notes)),
                           open(path).read())
    if count != 1:
        raise HostFailure("%s holds no state string" % path)
    block = (with_stored_values(processor.group(0), lambda pid: 'symbol="%s"' % pid, lambda raw, low, high: raw)
             if stored_values else without_stored_values(processor.group(0)))
    with open(path, "w") as f:
        f.write(state)
    with open(session_path, "w") as f:
        f.write(text[:processor.start()] + block + text[processor.end():])


def write_loop(session_path, start_quarter, end_quarter):
    """The loop range is a hidden location in musical time, as Ardour saves one set in its editor."""
    location = ('<Location id="%d" name="Loop" start="b%d" end="b%d" flags="IsAutoLoop,IsHidden" locked="0" '
                'timestamp="0" cue="0"/>' % (2**31 - 1, start_quarter * TICKS_PER_QUARTER,
                                             end_quarter * TICKS_PER_QUARTER))
    text = open(session_path).read()
    text, count = re.subn(r"<Locations/>|<Locations>", lambda m: "<Locations>" + location
                          + ("</Locations>" if m.group(0).endswith("/>") else ""), text, count=1)
    if count != 1:
        raise HostFailure("the session holds no locations")
    with open(session_path, "w") as f:
        f.write(text)
