"""A one-bar pattern of sixteen notes, one per step, each with its own pitch, as a Tolvane state blob in the
forms that real hosts store it in."""
import base64
import os
import re
import struct

STEPS = 16
FIRST_PITCH = 36
# The state's parameters (id, name, raw value, lowest, highest); the pattern's context agrees with them, or
# the plug-in would re-fit the pattern.
PARAMETERS = [("key", "Key", 0, 0, 11), ("scale", "Scale", 1, 0, 8), ("genre", "Genre", 0, 0, 7),
              ("bars", "Bars", 0, 0, 3), ("baseOctave", "Base Octave", 2, 1, 4), ("density", "Density", 0.5, 0, 1),
              ("swing", "Swing", 0, 0, 1), ("velocityRange", "Velocity Range", 0.4, 0, 1),
              ("noteLength", "Note Length", 0.5, 0, 1), ("octaveSpread", "Octave Spread", 0.3, 0, 1),
              ("restProb", "Rest Probability", 0.15, 0, 1), ("slideProb", "Slide Probability", 0.1, 0, 1),
              ("syncopation", "Syncopation", 0.3, 0, 1), ("randomness", "Randomness", 0.4, 0, 1)]


# The pattern's own context: what its notes were made for.
PATTERN_KEY, PATTERN_SCALE, PATTERN_OCTAVE = 0, 1, 2
# Each scale's intervals, by the Scale parameter's index.
SCALE_INTERVALS = [[0, 2, 4, 5, 7, 9, 11], [0, 2, 3, 5, 7, 8, 10], [0, 2, 3, 5, 7, 8, 11], [0, 2, 3, 5, 7, 9, 10],
                   [0, 1, 3, 5, 7, 8, 10], [0, 2, 4, 5, 7, 9, 10], [0, 2, 3, 5, 7, 8, 10], [0, 1, 4, 5, 7, 8, 10],
                   [0, 3, 5, 7, 10]]


def values(settings=None):
    """Every parameter's raw value by ID: the state's own, with settings ({ID: raw value}) in their place."""
    return dict({pid: raw for pid, _, raw, _, _ in PARAMETERS}, **(settings or {}))


def setting(text):
    """A parameter's raw value as the scripts take it, "ID=VALUE"."""
    parameter, value = text.split("=")
    if parameter not in values():
        raise ValueError("no parameter %s" % parameter)
    return parameter, float(value)


def normalised(raw, low, high):
    return (raw - low) / (high - low)


def vst3_parameter_id(parameter_id):
    """The VST3 parameter ID JUCE derives from a parameter's ID: its 32-bit string hash without the sign bit."""
    value = 0
    for character in parameter_id:
        value = (value * 31 + ord(character)) & 0xFFFFFFFF
    return value & 0x7FFFFFFF


def pitch_of(step):
    return FIRST_PITCH + step


def root(key, octave):
    return key + 12 * octave + 12


def pitch_in_context(pitch, key, scale, octave):
    """A pitch of the pattern as it sounds in another key, scale and octave: the same scale degree (a pitch
    between two notes of the pattern's scale counts as the one below), folded into 24..96; in the pattern's own
    context every pitch stays, also those outside the scale."""
    if (key, scale, octave) == (PATTERN_KEY, PATTERN_SCALE, PATTERN_OCTAVE):
        return pitch
    octaves, semitone = divmod(pitch - root(PATTERN_KEY, PATTERN_OCTAVE), 12)
    source, target = SCALE_INTERVALS[PATTERN_SCALE], SCALE_INTERVALS[scale]
    degree = max(i for i, interval in enumerate(source) if interval <= semitone)
    # Between scales of different sizes the nearest interval counts, the lower one of two as near.
    interval = target[degree] if len(source) == len(target) else min(
        target, key=lambda candidate: abs(candidate - source[degree]))
    result = root(key, octave + octaves) + interval
    while result < 24:
        result += 12
    while result > 96:
        result -= 12
    return result


def one_note_per_step():
    """The pattern's notes, (step, pitch, length in steps): each step its own pitch, half a step long."""
    return [(step, pitch_of(step), 0.5) for step in range(STEPS)]


def blob(settings=None, notes=None):
    """The state with the parameters' raw values, settings in place of the state's own, and a one-bar pattern of
    notes ((step, pitch, length) in steps; one_note_per_step's by default) that keeps the context it was made
    for."""
    parameters = "".join('<PARAM id="%s" value="%g"/>' % item for item in values(settings).items())
    notes = "".join('<N s="%d" n="%d" v="0.8" l="%g" g="0"/>' % note for note in notes or one_note_per_step())
    pattern = ('<PATTERN version="2" engine="2" patternSeed="0" key="%d" scale="%d" bars="1" octave="%d" '
               'barLocks="0" lastTemplate="-1">' % (PATTERN_KEY, PATTERN_SCALE, PATTERN_OCTAVE) + notes + '</PATTERN>')
    xml = ('<?xml version="1.0" encoding="UTF-8"?> <Pelmarch>' + parameters + pattern + '</Pelmarch>').encode()
    # JUCE's binary XML: magic, size, text, terminator.
    return b"VC2!" + struct.pack("<I", len(xml)) + xml + b"\x00"


JUCE_BASE64 = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"


def juce_base64(data):
    """JUCE's MemoryBlock::toBase64Encoding: the size, a dot, then six bits at a time, least significant first."""
    bits = len(data) * 8
    digits = []
    for start in range(0, bits, 6):
        value = 0
        for k in range(6):
            bit = start + k
            if bit < bits and (data[bit // 8] >> (bit % 8)) & 1:
                value |= 1 << k
        digits.append(JUCE_BASE64[value])
    return "%d.%s" % (len(data), "".join(digits))


def from_juce_base64(text):
    """The bytes of JUCE's base64 text (juce_base64)."""
    size, digits = text.split(".", 1)
    data = bytearray(int(size))
    for index, digit in enumerate(digits):
        value = JUCE_BASE64.index(digit)
        for k in range(6):
            bit = index * 6 + k
            if bit < len(data) * 8 and (value >> k) & 1:
                data[bit // 8] |= 1 << (bit % 8)
    return bytes(data)


def lv2_saved_values(directory):
    """What an LV2 host saved into a state directory: the control ports' values by symbol, and the parameters'
    values in the plug-in's own state by ID."""
    with open(os.path.join(directory, "state.ttl")) as f:
        turtle = f.read()
    ports = {symbol: float(value) for symbol, value in
             re.findall(r'lv2:symbol "(\w+)" ;\s*pset:value ([-+0-9.eE]+)', turtle)}
    text = re.search(r':StateString> "([^"]*)"', turtle)
    xml = from_juce_base64(text.group(1))[8:].decode(errors="replace") if text else ""
    parameters = {pid: float(value) for pid, value in re.findall(r'<PARAM id="(\w+)" value="([^"]+)"', xml)}
    return ports, parameters


def vst3_preset(component_state, class_id):
    """A VST3 preset stream holding only the component state, as Ardour keeps it (base64) in a session."""
    header = 4 + 4 + 32 + 8
    stream = b"VST3" + struct.pack("<i", 1) + class_id + struct.pack("<q", header + len(component_state))
    stream += component_state + b"List" + struct.pack("<i", 1) + b"Comp" + struct.pack("<qq", header, len(component_state))
    return base64.b64encode(stream).decode()


def lv2_state_dir(directory, plugin_uri, count=None, settings=None, with_ports=False):
    """A state directory that an LV2 host loads (jalv -l), holding blob(settings); with count, the state text
    claims that byte count. with_ports adds every parameter's value as its control port's, as jalv saves a state
    (an older version's state holds only the text)."""
    text = juce_base64(blob(settings))
    if count is not None:
        text = count + text[text.index("."):]
    os.makedirs(directory, exist_ok=True)
    prefixes = ('@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n'
                '@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n@prefix state: <http://lv2plug.in/ns/ext/state#> .\n')
    ports = "".join('\tlv2:port [\n\t\tlv2:symbol "%s" ;\n\t\tpset:value %r\n\t] ;\n' % (symbol, float(value))
                    for symbol, value in sorted(values(settings).items())) if with_ports else ""
    with open(os.path.join(directory, "manifest.ttl"), "w") as f:
        f.write(prefixes + '<state.ttl> a pset:Preset ;\n\tlv2:appliesTo <%s> ;\n\trdfs:seeAlso <state.ttl> .\n' % plugin_uri)
    with open(os.path.join(directory, "state.ttl"), "w") as f:
        f.write(prefixes + '<> a pset:Preset ;\n\tlv2:appliesTo <%s> ;\n%s\tstate:state [\n\t\t<%s:StateString> "%s"\n\t] .\n'
                % (plugin_uri, ports, plugin_uri, text))
