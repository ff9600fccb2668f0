#!/usr/bin/env python3
"""Reads the built LV2 bundle as hosts do and checks the parameters' metadata.

lilv (lv2info) must find and parse the plug-in; sord dumps the bundle's statements, in which every parameter
must be an input control port named by its ID, with bounds and default in its own units: integer literals for
the choices and the octave, float literals for the others. Every choice's scale points must carry the values
0, 1, 2 ... each with its own label. No parameter may be left as a patch property, which Ardour would show as a
second control that holds nothing.
usage: check_bundle_metadata.py BUNDLE PLUGIN_URI
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

# ID: (lowest, highest, default); the integer ports are INTEGER_PORTS.
PARAMETERS = {"key": (0, 11, 0), "scale": (0, 8, 1), "genre": (0, 7, 0), "bars": (0, 3, 1), "baseOctave": (1, 4, 2),
              "density": (0, 1, 0.5), "swing": (0, 1, 0.1), "velocityRange": (0, 1, 0.4), "noteLength": (0, 1, 0.5),
              "octaveSpread": (0, 1, 0.3), "restProb": (0, 1, 0.15), "slideProb": (0, 1, 0.1),
              "syncopation": (0, 1, 0.3), "randomness": (0, 1, 0.4)}
INTEGER_PORTS = {"key", "scale", "genre", "bars", "baseOctave"}
CHOICES = {
    "key": ["C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"],
    "scale": ["Major", "Natural Minor", "Harmonic Minor", "Dorian", "Phrygian", "Mixolydian", "Aeolian",
              "Phrygian Dominant", "Minor Pentatonic"],
    "genre": ["Deep House", "Tech House", "Bass House", "Afro / Latin House", "Techno", "Melodic / Prog House",
              "UK Garage / 2-Step", "Electro House"],
    "bars": ["1 Bar", "2 Bars", "4 Bars", "8 Bars"],
}
LV2 = "http://lv2plug.in/ns/lv2core#"
PATCH = "http://lv2plug.in/ns/ext/patch#"
RDF_TYPE = "http://www.w3.org/1999/02/22-rdf-syntax-ns#type"
RDF_VALUE = "http://www.w3.org/1999/02/22-rdf-syntax-ns#value"
RDFS_LABEL = "http://www.w3.org/2000/01/rdf-schema#label"
INTEGER = "http://www.w3.org/2001/XMLSchema#integer"
TRIPLE = re.compile(r'^(\S+) <([^>]+)> (.+) \.$')


def run(*command, env=None):
    result = subprocess.run(command, capture_output=True, text=True, env=env, timeout=60)
    if result.returncode != 0:
        sys.exit("%s failed:\n%s%s" % (command[0], result.stdout, result.stderr))
    return result.stdout


def statements(bundle):
    by_subject = {}
    for name in sorted(os.listdir(bundle)):
        if name.endswith(".ttl"):
            path = os.path.join(bundle, name)
            for line in run("sordi", "-i", "turtle", "-o", "ntriples", path, "file://" + path).splitlines():
                match = TRIPLE.match(line)
                if match:
                    subject, predicate, obj = match.groups()
                    by_subject.setdefault(subject, []).append((predicate, obj))
    return by_subject


def literal(obj):
    match = re.match(r'^"(.*)"(?:\^\^<([^>]+)>)?$', obj)
    return (match.group(1), match.group(2)) if match else (None, None)


def main(bundle, uri):
    failures = []
    with tempfile.TemporaryDirectory() as lv2_path:
        shutil.copytree(bundle, os.path.join(lv2_path, os.path.basename(bundle)))
        info = run("lv2info", uri, env=dict(os.environ, LV2_PATH=lv2_path))
    if "Name:              Tolvane" not in info:
        failures.append("lv2info does not describe the plug-in:\n" + info)

    triples = statements(bundle)
    ports = {}
    for subject, pairs in triples.items():
        fields = dict(pairs)
        types = {obj for predicate, obj in pairs if predicate == RDF_TYPE}
        if {"<%sInputPort>" % LV2, "<%sControlPort>" % LV2} <= types and LV2 + "symbol" in fields:
            ports[literal(fields[LV2 + "symbol"])[0]] = subject
        if "<%sParameter>" % LV2 in types or any(p in (PATCH + "writable", PATCH + "readable") for p, _ in pairs):
            failures.append("%s is still a patch property" % subject)

    for symbol, (lowest, highest, default) in PARAMETERS.items():
        if symbol not in ports:
            failures.append("no input control port %s" % symbol)
            continue
        fields = dict(triples[ports[symbol]])
        for name in ("minimum", "maximum", "default"):
            if (literal(fields.get(LV2 + name, ""))[1] == INTEGER) != (symbol in INTEGER_PORTS):
                failures.append("%s: lv2:%s is %s, expected %s literal" % (
                    symbol, name, fields.get(LV2 + name), "an integer" if symbol in INTEGER_PORTS else "a float"))
        found = tuple(float(literal(fields.get(LV2 + name, '"nan"'))[0]) for name in ("minimum", "maximum", "default"))
        # A default is the float the plug-in holds, written exactly: 0.1 is 0.099999994 after the 0.01 steps.
        if any(abs(a - b) > 1e-6 for a, b in zip(found, (lowest, highest, default))):
            failures.append("%s: minimum, maximum, default %s, expected %s" % (symbol, found, (lowest, highest, default)))

    for symbol, labels in CHOICES.items():
        points = [obj for predicate, obj in triples.get(ports.get(symbol), []) if predicate == LV2 + "scalePoint"]
        found = {}
        for point in points:
            fields = dict(triples.get(point, []))
            found[float(literal(fields[RDF_VALUE])[0])] = literal(fields[RDFS_LABEL])[0]
        expected = {float(index): label for index, label in enumerate(labels)}
        if found != expected:
            failures.append("%s: scale points %s, expected %s" % (symbol, sorted(found.items()), sorted(expected.items())))

    if failures:
        sys.exit("\n".join(failures))
    print("lilv parses the bundle; %d parameter ports, %d choices with their own values and labels"
          % (len(PARAMETERS), len(CHOICES)))


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
