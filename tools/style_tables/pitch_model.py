"""The degree model (kPitchW): which scale degree a bass player plays next.

The weight of degree d (-8..14) after a note of degree prev, on a step of beat position class pos, is

    (role(d mod 7) ^ sharpness(pos) * root_boost(pos) * reach ^ |d| * octave(d) * motion(d - prev)) ^ contrast

- role: how much each scale degree serves the class; the root leads everywhere, the fifth and the
  seventh (heard below the root, as the approach note into it) follow, seconds and thirds colour the
  melodic classes.
- sharpness and root_boost: strong positions (the bar's first step, then the beats) sharpen the roles so
  the root and fifth land on them; odd sixteenths flatten them so passing tones get room.
- reach: a bass line stays close to its root, so every degree of distance costs a factor; the root an
  octave up or down (d = 7, -7) is its own gesture with a class-dependent weight (octave pumps in the
  driving classes), and anything beyond the octave is rare.
- motion: repeated notes and steps are the norm, thirds common, fourths and fifths less so, wider leaps
  rare; an octave jump (the same note an octave away) again has its own class weight. The bar's first
  note (state 23) has no motion term.
- contrast sharpens or flattens the whole row: the rolling classes are more predictable than the melodic.

The downbeat (position 0) is always the bar's first note, so of the position-0 rows only state 23 is ever
drawn; for classes 0 and 3 that row is fixed (anchors.py), so their share of roots on the one is set by the
rhythm (cell_model.py) and the prototypes, not here.

Rows are scaled to 4096, no weight below 1, each sum within 4000..4199. The anchor rows are kept as given;
classes 0 and 3 were tuned toward them, the other classes set around those by ear.
"""

from distributions import normalise, weights_of

NO_PREVIOUS = 23


class Character:
    def __init__(self, roles, reach, octave, repeat, octave_jump, contrast):
        self.roles = roles  # degrees 0..6: root, 2nd, 3rd, 4th, 5th, 6th, 7th
        self.reach = reach
        self.octave = octave
        self.repeat = repeat
        self.octave_jump = octave_jump
        self.contrast = contrast


CLASSES = {
    # Deep / Melodic: weaves around the root by step, seconds and the seventh below
    0: Character((1.0, 0.90, 0.50, 0.30, 0.30, 0.20, 0.90), 0.50, 0.03, 1.5, 0.10, 1.0),
    # Afro / Latin: root-fifth tumbao, thirds, octave answers
    1: Character((1.0, 0.20, 0.45, 0.30, 0.80, 0.20, 0.45), 0.70, 0.12, 1.0, 0.70, 1.1),
    # Tech House medium: root with fifth and seventh
    2: Character((1.0, 0.15, 0.30, 0.20, 0.50, 0.10, 0.45), 0.65, 0.10, 1.6, 0.80, 1.2),
    # the prototype genres: root-heavy, minor third and fifth, octave pumps
    3: Character((1.0, 0.10, 0.40, 0.20, 0.45, 0.15, 0.40), 0.65, 0.08, 1.2, 1.20, 1.2),
    # Tech House dense: rolling root, the odd fifth or octave
    4: Character((1.0, 0.08, 0.20, 0.15, 0.40, 0.05, 0.30), 0.65, 0.12, 2.5, 1.00, 1.3),
    # Tech House sparse: each note counts, wider moves
    5: Character((1.0, 0.15, 0.35, 0.30, 0.60, 0.15, 0.50), 0.75, 0.10, 0.9, 0.60, 1.1),
}

# Beat position class 0 (bar start), 1 (beats), 2 (eighth off-beats), 3 (odd sixteenths).
SHARPNESS = (1.6, 1.2, 1.0, 0.7)
ROOT_BOOST = (2.0, 1.3, 1.0, 0.9)

# Absolute interval in degrees -> motion weight (0 and 7 are per class).
LEAP_MOTION = {1: 1.0, 2: 0.50, 3: 0.30, 4: 0.35, 5: 0.10, 6: 0.10}
FAR_MOTION = 0.02
BEYOND_OCTAVE = 0.05
OCTAVE_BELOW = 0.6  # the low octave sits at the bottom of the instrument's range


def _register(character, degree):
    distance = abs(degree)
    weight = character.reach ** min(distance, 6)
    below = OCTAVE_BELOW if degree < 0 else 1.0
    if distance == 7:
        return character.octave * below
    if distance > 7:
        return character.octave * below * BEYOND_OCTAVE * character.reach ** (distance - 7)
    return weight


def _motion(character, interval):
    size = abs(interval)
    if size == 0:
        return character.repeat
    if size == 7:
        return character.octave_jump
    return LEAP_MOTION.get(size, FAR_MOTION)


def pitch_row(c, state, pos):
    character = CLASSES[c]
    row = []
    for i in range(23):
        degree = i - 8
        weight = character.roles[degree % 7] ** SHARPNESS[pos]
        if degree % 7 == 0:
            weight *= ROOT_BOOST[pos]
        weight *= _register(character, degree)
        if state != NO_PREVIOUS:
            weight *= _motion(character, degree - (state - 8))
        row.append(weight ** character.contrast)
    return normalise(row)


def build(anchors):
    """kPitchW as [class][state][pos][candidate]; anchor rows (class, state, pos) are kept as given."""
    return [
        [
            [list(anchors[(c, s, p)]) if (c, s, p) in anchors else weights_of(pitch_row(c, s, p)) for p in range(4)]
            for s in range(24)
        ]
        for c in range(6)
    ]
