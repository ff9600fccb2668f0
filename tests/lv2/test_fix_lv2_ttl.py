#!/usr/bin/env python3
"""The LV2 metadata correction on small fixtures written as JUCE 7.0.5 writes them."""
import os
import sys
import unittest

sys.path.insert(0, os.environ.get("TOLVANE_LV2_TOOLS", os.path.join(os.path.dirname(__file__), "..", "..", "lv2")))
from fix_lv2_ttl import fix_dsp_ttl  # noqa: E402


def choice(symbol, labels, default, low=0):
    last = len(labels) - 1
    points = ", ".join('[\n\t\trdfs:label "%s" ;\n\t\trdf:value %s ;\n\t]' % (label, format(i / last, ".6g"))
                       for i, label in enumerate(labels))
    return ("plug:%s\n\ta lv2:Parameter ;\n\trdfs:label \"%s\" ;\n\trdfs:range atom:Float ;\n"
            "\tlv2:default %d ;\n\tlv2:minimum %d ;\n\tlv2:maximum %d\t ;\n"
            "\tlv2:portProperty lv2:enumeration ;\n\tlv2:scalePoint %s .\n\n"
            % (symbol, symbol, default, low, low + last, points))


FLOAT = "plug:density\n\ta lv2:Parameter ;\n\trdfs:label \"Density\" ;\n\trdfs:range atom:Float ;\n" \
        "\tlv2:default 0.5 ;\n\tlv2:minimum 0 ;\n\tlv2:maximum 1 .\n\n"
PORT = "\t] , [\n\t\tlv2:default 1.0 ;\n\t\tlv2:minimum 0.0 ;\n\t\tlv2:maximum 1.0 ;\n\t\tlv2:index 6 ;\n"


class FixLv2Ttl(unittest.TestCase):
    def test_scale_points_take_the_parameters_own_units(self):
        cases = [  # labels, first value, expected values
            (["C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"], 0, [float(i) for i in range(12)]),
            (["1 Bar", "2 Bars", "4 Bars", "8 Bars"], 0, [0.0, 1.0, 2.0, 3.0]),
            (["one", "two", "three", "four"], 1, [1.0, 2.0, 3.0, 4.0]),
        ]
        for labels, low, expected in cases:
            with self.subTest(labels=labels[:2]):
                fixed = fix_dsp_ttl(choice("p", labels, 1, low))
                values = [float(line.split()[1]) for line in fixed.splitlines() if "rdf:value" in line]
                self.assertEqual(values, expected)
                for label, value in zip(labels, expected):
                    self.assertIn('rdfs:label "%s" ;\n\t\trdf:value %r ;' % (label, value), fixed)

    def test_bounds_become_float_literals_and_floats_stay(self):
        fixed = fix_dsp_ttl(choice("key", ["C", "C#"], 0) + FLOAT + PORT)
        for line in ("lv2:default 0.0 ;", "lv2:minimum 0.0 ;", "lv2:maximum 1.0\t ;",
                     "lv2:default 0.5 ;", "lv2:maximum 1.0 .", "\t\tlv2:default 1.0 ;\n"):
            self.assertIn(line, fixed)
        self.assertIn("lv2:index 6 ;", fixed)

    def test_a_second_run_changes_nothing(self):
        once = fix_dsp_ttl(choice("genre", ["a", "b", "c"], 0))
        self.assertEqual(fix_dsp_ttl(once), once)

    def test_a_choice_without_bounds_is_refused(self):
        broken = choice("key", ["C", "C#"], 0).replace("\tlv2:maximum 1\t ;\n", "")
        with self.assertRaises(ValueError):
            fix_dsp_ttl(broken)


if __name__ == "__main__":
    unittest.main()
