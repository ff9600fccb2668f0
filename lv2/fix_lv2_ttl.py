#!/usr/bin/env python3
"""Corrects the parameter metadata that JUCE 7.0.5 writes into an LV2 bundle's dsp.ttl.

JUCE gives a discrete parameter's scale points normalised values (0.0909091 for the second of twelve choices)
under a range in the parameter's own units (0..11), so a host that builds a menu from them sends the wrong
entry; and it writes integer literals (lv2:maximum 11) where the values are floats. Point i of n is moved to
minimum + i * (maximum - minimum) / (n - 1), exact for the linear ranges JUCE uses for choices and integers.

usage: fix_lv2_ttl.py BUNDLE_OR_DSP_TTL
"""
import os
import re
import sys

PARAMETER = re.compile(r"^plug:\S+\n\ta lv2:Parameter ;\n.*? \.$", re.M | re.S)
BOUND = re.compile(r"(\blv2:(?:default|minimum|maximum)\s+)([-+]?\d+)(?=\s)")
VALUE = re.compile(r"(\brdf:value\s+)(\S+)(?=\s+;)")
NUMBER = r"([-+]?[0-9.eE+-]+)"


def float_literal(value):
    text = repr(float(value))
    return text if ("." in text or "e" in text or "inf" in text or "nan" in text) else text + ".0"


def bound(block, name):
    match = re.search(r"\blv2:%s\s+%s" % (name, NUMBER), block)
    if not match:
        raise ValueError("a parameter with scale points has no lv2:%s:\n%s" % (name, block))
    return float(match.group(1))


def fix_scale_points(block):
    values = VALUE.findall(block)
    if not values:
        return block
    low, high = bound(block, "minimum"), bound(block, "maximum")
    last = len(values) - 1
    if last < 1:
        raise ValueError("a single scale point cannot be placed:\n" + block)

    def in_own_units(match):
        index = round(float(match.group(2)) * last)
        return match.group(1) + float_literal(low + index * (high - low) / last)

    return VALUE.sub(in_own_units, block)


# Marks a corrected file, so that a second run leaves it as it is.
MARK = "# Scale points and bounds in the parameters' own units.\n"


def fix_dsp_ttl(text):
    if text.startswith(MARK):
        return text
    # Integer bounds become float literals first, so that the scale points see the corrected bounds.
    text = BOUND.sub(lambda m: m.group(1) + float_literal(m.group(2)), text)
    return MARK + PARAMETER.sub(lambda m: fix_scale_points(m.group(0)), text)


def main(path):
    if os.path.isdir(path):
        path = os.path.join(path, "dsp.ttl")
    with open(path, encoding="utf-8") as f:
        text = f.read()
    with open(path, "w", encoding="utf-8") as f:
        f.write(fix_dsp_ttl(text))


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
