#!/usr/bin/env python3
"""Reads the built LV2 bundle as hosts do and checks the parameters' metadata.

lilv (lv2info) must find and parse the plug-in; sord dumps the bundle's statements, in which every choice's
scale points must carry the values 0, 1, 2 ... in the parameter's own units, each with its own label, and
every bound must be a float literal.
usage: check_bundle_metadata.py BUNDLE PLUGIN_URI
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

CHOICES = {
    "key": ["C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"],
    "scale": ["Major", "Natural Minor", "Harmonic Minor", "Dorian", "Phrygian", "Mixolydian", "Aeolian",
              "Phrygian Dominant", "Minor Pentatonic"],
    "genre": ["Deep House", "Tech House", "Bass House", "Afro / Latin House", "Techno", "Melodic / Prog House",
              "UK Garage / 2-Step", "Electro House"],
    "bars": ["1 Bar", "2 Bars", "4 Bars", "8 Bars"],
}
LV2 = "http://lv2plug.in/ns/lv2core#"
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
    for subject, pairs in triples.items():
        for predicate, obj in pairs:
            if predicate in (LV2 + "minimum", LV2 + "maximum", LV2 + "default") and literal(obj)[1] == INTEGER:
                failures.append("%s has the integer literal %s for %s" % (subject, obj, predicate))

    for symbol, labels in CHOICES.items():
        parameter = "<%s:%s>" % (uri, symbol)
        points = [obj for predicate, obj in triples.get(parameter, []) if predicate == LV2 + "scalePoint"]
        found = {}
        for point in points:
            fields = dict(triples.get(point, []))
            found[float(literal(fields[RDF_VALUE])[0])] = literal(fields[RDFS_LABEL])[0]
        expected = {float(index): label for index, label in enumerate(labels)}
        if found != expected:
            failures.append("%s: scale points %s, expected %s" % (symbol, sorted(found.items()), sorted(expected.items())))

    if failures:
        sys.exit("\n".join(failures))
    print("lilv parses the bundle; %d choices carry their own values and labels" % len(CHOICES))


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
