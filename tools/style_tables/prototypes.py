"""The prototype bars of each genre (kProtoHits, kProtoK, kProtoLenX100, kProtoVelX127).

Each prototype is a figure written as 16 tokens, one per sixteenth: "." no note, "g" a ghost note (degree 0),
"?" a note whose degree the engine draws, or a scale degree. The first three of a genre are its most
typical figures (randomness 0 chooses among them). Most figures put the root on the bar's first step, as a
bass player anchors the bar; a genre's idiomatic off-beat figures (the Deep House off-beat bass, Techno's
drones and rolling lines that leave the kick alone) stay a minority: about one in four of the figures that
the genre's preset randomness reaches, and at most one of the first three. Lengths and velocities follow
from the figure:

- length: the gap to the next note (wrapping into the next bar) times the genre's legato share, rounded to
  tens and held within the genre's shortest and longest note; ghost notes are short clicks.
- velocity: bar start 112, beats 104, eighth off-beats 100 (106 where the genre puts its weight on the
  off-beat), odd sixteenths 92, ghosts 38; a fixed per-note offset of -4..4 (from genre, prototype and
  step) keeps repeated figures from sounding machine-flat.
- drawn notes ("?") carry length 0 and velocity 0, so the engine gives them its default length and its
  positional velocity.
"""

import math

import anchors

SAMPLED = -99

# genre -> (legato share, shortest, longest, ghost length, off-beat weighted)
ARTICULATION = {
    0: (0.80, 60, 180, 50, True),  # Deep House
    1: (0.50, 40, 100, 40, True),  # Tech House
    2: (0.60, 50, 200, 40, True),  # Bass House
    3: (0.70, 50, 160, 45, False),  # Afro / Latin House
    4: (0.45, 35, 120, 40, False),  # Techno
    5: (0.90, 70, 300, 50, False),  # Melodic / Prog House
    6: (0.55, 40, 120, 40, False),  # UK Garage / 2-Step
    7: (0.60, 40, 150, 40, True),  # Electro House
}

FIGURES = {
    0: [  # Deep House: off-beat roots, sevenths and seconds, room to breathe
        ". . 0 . . . 0 . . . 0 . . . 4 .",
        None,  # anchor
        "0 . . 0 . . ? . . . 0 . . 6 . .",
        "0 . . . . . -1 . . . 0 . . 2 . .",
        "0 . . . . . 0 . . . . . ? . 4 .",
        ". . 0 . . 0 . . . . 0 . . -3 . .",
        "0 . . . . . ? . 0 . . . 2 . 0 .",
        "0 . . g . . 0 . . . 4 g . . 6 .",
    ],
    1: [  # Tech House: rolling off-beats
        ". . 0 0 . . 0 . . . 0 0 . . 0 .",
        ". . 0 . . . 0 . . . 0 . . . 0 .",
        ". . 0 . . 0 . . . . 0 . . 0 . 7",
        "0 . 0 . . . 0 . . . 0 . . . 7 .",
        ". . 0 g . . 0 g . . 0 g . . 0 g",
        ". . 0 . . . 0 . . . -1 . . . 0 .",
        ". 0 . 0 . . 0 . . 0 . 0 . . 0 .",
        ". . 0 . . . 0 0 . . 0 . . . 4 .",
        ". . ? . . . 0 . . . ? . . . 0 .",
        "0 . . 0 . . 0 . . 0 . . 0 . 0 .",
    ],
    2: [  # Bass House: bouncing octaves, stabs
        "0 . . 0 . . 0 . . . 7 . 0 . . .",
        ". . 0 . 7 . 0 . . . 0 . 7 . 0 .",
        "0 . . . . . 0 0 . . 0 . . 0 . .",
        ". . 0 . . 0 . 7 . . 0 . . 0 . 3",
        "0 . 0 . . . 7 . 0 . . 0 . . ? .",
        "0 . . 0 . . 0 . -7 . . 0 . . 0 .",
        ". . 0 g 0 . . . 0 . . ? . . 0 .",
        "0 . . . 0 . . 0 . . 0 . . 6 . .",
        ". . 7 . . . 0 . . . 7 . . 0 . 4",
        None,  # anchor
    ],
    3: [  # Afro / Latin House: 3-3-2 figures, tumbao fifths
        "0 . . 0 . . 4 . . . 0 . 0 . . .",
        ". . . 0 . . 4 . . . . 0 . . 4 .",
        "0 . . 0 . . 0 . . . 4 . 0 . . .",
        ". . 0 . . . 4 . . 0 . . 0 . . .",
        "0 . . 4 . . 7 . . . 0 . . 4 . .",
        "0 . . . . . 4 . . 0 . . 7 . . .",
        ". . . 0 . . 0 . . . 4 . . 0 . .",
        "0 . . ? . . 0 . . ? . . 0 . . .",
        "0 . . 0 g . 4 . . 0 g . 0 . . .",
        ". . 0 . . 2 . . 4 . . 0 . . . .",
        "0 . . . . . 6 . . 0 . . 4 . . .",
    ],
    4: [  # Techno: root on the one under rolling sixteenths; off-beat drones and lines that dodge the kick
        ". . 0 . . . 0 . . . 0 . . . 0 .",
        "0 . . 0 . . 0 . . 0 . . 0 . 0 .",
        "0 . 0 0 . . 0 0 . . 0 0 . . 0 0",
        None,  # anchor
        "0 . 0 . 0 . 0 . 0 . 0 . 0 . 0 .",
        ". 0 0 . . 0 0 . . 0 0 . . 0 0 .",
        ". . 0 0 . . 0 0 . . 0 0 . . 0 0",
        "0 . . . . . 0 . . . 0 . . . 7 .",
        ". 0 0 0 . 0 0 0 . 0 0 0 . 0 0 0",
        "0 g g 0 g g 0 g g 0 g g 0 g 0 g",
        "0 . 0 . . 0 . . . . 0 . . 0 . .",
        "0 . . . . . -1 . . . 0 . . . ? .",
        ". 0 . 0 . 0 . 0 . 0 . 0 . 0 . 0",
        "0 . 0 0 . . 0 . . . 0 0 . . 0 3",
    ],
    5: [  # Melodic / Prog House: driving eighths, long notes that move with the chords
        "0 . 0 . 0 . 0 . 0 . 0 . 0 . 0 .",
        ". . 0 . . . 0 . . . 4 . . . 0 .",
        "0 . . . . . . . 4 . . . . . 2 .",
        "0 . 0 . 0 . . . 0 . 0 . . . 6 .",
        "0 . 0 . 0 . 0 . 5 . 5 . 5 . 5 .",
        "0 . . . . . 0 . . . 2 . . . 4 .",
        ". . 0 . . . 0 . . . ? . . . ? .",
        "0 . 7 . 0 . 7 . 0 . 7 . 0 . 7 .",
        "0 . . 0 . . 0 . . 0 . . 4 . 2 .",
        "0 . . . . . 4 . . . . . 3 . 2 .",
        ". . 0 . . . 0 . . . 6 . . . 5 .",
        "0 . . . 2 . . . 4 . . . 0 . . .",
    ],
    6: [  # UK Garage / 2-Step: skipping figures around the second kick, ghost shuffles
        "0 . . . . . 0 . . . 0 . . 4 . .",
        "0 . . g . . . . . . 0 . . . 6 .",
        ". . 0 . . . 0 . . . 0 . . 0 . .",
        "0 . . . . 0 . . . . 0 . 0 . . .",
        "0 . . . . . 4 g . . 0 . . . 3 .",
        ". . 0 . . 0 . . . 0 . . 4 . . .",
        "0 . . 0 . . . . . . 0 . . 0 . .",
        None,  # anchor
        "0 . . . . g 0 . . . ? . . g 0 .",
        "0 . . . . . -1 . . . 0 . . 2 . .",
        ". . 0 . . . . . 0 . 4 . . . 6 .",
        "0 . . 0 . . 7 . . . 0 . . 0 . 4",
    ],
    7: [  # Electro House: octave bounce, fifths and sevenths up top
        "0 . 0 . 7 . 0 . 0 . 7 . 0 . 7 .",
        ". . 0 . . . 7 . . . 0 . . . 7 .",
        "0 . . 0 . . 0 . . 0 . . 7 . 0 .",
        ". . 0 0 . . 0 0 . . 0 0 . . 7 7",
        "0 . 0 . . . 0 . 0 . . . 6 . 4 .",
        ". . 0 . . . 0 . . 7 . . 0 . . .",
        "0 . . . 7 . . . 0 . . . 7 . 10 .",
        ". . 0 . . . 4 . . . 0 . . . -3 .",
        "0 . 0 . 0 . 7 . 0 . 0 . 0 . ? .",
        ". . 7 . . . 0 . . . 7 . . . 0 .",
        "0 . . 0 . . 3 . . 0 . . 4 . . .",
        "0 . . . 0 . . 0 . . 0 . . 11 . .",
    ],
}


def parse_figure(figure):
    """16 tokens -> (hits, degrees) per step."""
    tokens = figure.split()
    assert len(tokens) == 16, figure
    hits, degrees = [], []
    for token in tokens:
        if token == ".":
            hits.append(0)
            degrees.append(0)
        elif token == "g":
            hits.append(2)
            degrees.append(0)
        elif token == "?":
            hits.append(1)
            degrees.append(SAMPLED)
        else:
            hits.append(1)
            degrees.append(int(token))
    return hits, degrees


def _position_velocity(step, offbeat_weighted):
    if step == 0:
        return 112
    if step % 4 == 0:
        return 104
    if step % 2 == 0:
        return 106 if offbeat_weighted else 100
    return 92


def _derived(genre, proto, hits, degrees):
    legato, shortest, longest, ghost_length, offbeat_weighted = ARTICULATION[genre]
    steps = [s for s in range(16) if hits[s]]
    lengths, velocities = [0] * 16, [0] * 16
    for i, step in enumerate(steps):
        if degrees[step] == SAMPLED:
            continue
        offset = (genre * 131 + proto * 37 + step * 17) % 9 - 4
        if hits[step] == 2:
            lengths[step] = ghost_length
            velocities[step] = 38 + offset // 2
            continue
        gap = (steps[(i + 1) % len(steps)] - step) % 16 or 16
        lengths[step] = min(longest, max(shortest, int(math.floor(gap * 10 * legato + 0.5)) * 10))
        velocities[step] = _position_velocity(step, offbeat_weighted) + offset
    return lengths, velocities


def _spread(hits, per_hit):
    out, it = [0] * 16, iter(per_hit)
    for s in range(16):
        if hits[s]:
            out[s] = next(it)
    return out


def build(num_protos):
    """[genre][prototype][step] tables (hits, degrees, lengths, velocities); unused prototypes are zero."""
    tables = [[[[0] * 16 for _ in range(16)] for _ in range(8)] for _ in range(4)]
    for genre, figures in FIGURES.items():
        assert len(figures) == num_protos[genre], genre
        for proto, figure in enumerate(figures):
            if figure is None:
                figure, lengths, velocities = anchors.PROTOTYPES[(genre, proto)]
                hits, degrees = parse_figure(figure)
                lengths, velocities = _spread(hits, lengths), _spread(hits, velocities)
            else:
                hits, degrees = parse_figure(figure)
                lengths, velocities = _derived(genre, proto, hits, degrees)
            for table, row in zip(tables, (hits, degrees, lengths, velocities)):
                table[genre][proto] = row
    return tables
