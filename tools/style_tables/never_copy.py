"""The never-copy list (kNeverCopy): fingerprint keys of bars the engine must not hand out.

Provenance, in the order the keys are collected:
1. Fixed keys: ten keys that open and close the list by design (its six smallest and four largest entries).
2. Stock figures: well-known bass figures of club and pop music, written down below as bars. Each adds
   the key of its own degrees (the guard also blocks everything within one note of it).
3. Filler riffs: the rest of the list, up to 1281 keys, comes from riffs made by a fixed rule: a
   SplitMix64 generator started at FILL_SEED gives each riff 7..12 notes on distinct steps and a degree walk
   that moves by a step, a third, a fourth or an octave. Such busy riffs are rare in the engine's output,
   so they keep the list full without fencing off common bars.
A key is skipped when it is already listed, lies outside the fixed keys' range, or is the key of the plain
root-fifth quarter-note bar (which must stay free).
"""

from fingerprint import bar_key
from prototypes import parse_figure

LIST_SIZE = 1281
FIXED_HEAD = [403073, 485260, 575875, 641668, 641780, 767921]
FIXED_TAIL = [267706941, 267711491, 267804140, 268070420]
ROOT_FIFTH_QUARTERS = [(0, 0), (4, 4), (8, 0), (12, 4)]

# Figures as 16 tokens (see prototypes.py); only notes, no ghosts or drawn degrees.
STOCK_FIGURES = [
    "0 . 2 . 0 . . . . . . . 2 . . .",  # minor-third bounce
    "0 . 7 . 0 . 7 . 3 . 10 . 4 . 11 .",  # disco octaves walking up
    "0 . . 0 . . 6 . 0 . 2 . 3 . 4 .",  # funk sixteenth run
    "0 . 2 . 4 . 5 . 6 . 5 . 4 . 2 .",  # boogie eighths
    "0 . . 0 . . 4 . 5 . . 6 . . 7 .",  # soul walk-up
    "0 0 7 0 . 0 3 . 0 . 6 0 . 5 0 .",  # acid squelch
    "0 . 7 7 0 . 7 7 0 . 7 7 3 . 10 10",  # italo gallop
    "0 . . 0 . . 0 . . 0 . . 2 . 4 .",  # jack figure with a climb
    "0 . 2 . 4 . 2 . 0 . 2 . 4 . 6 .",  # synth-pop arpeggio
    "0 . . . 0 . 0 3 . . 4 . . 6 . .",  # electro-funk hook
    "0 . . . . . 0 4 . . . . 2 . . 1",  # dub drop
    ". 0 0 . . 0 0 . . 3 3 . . 4 4 .",  # trance off-beat climb
    "0 . . . 2 . . . 4 . . . 5 . . .",  # walking quarters up
    "0 . . . 6 . . . 5 . . . 4 . . .",  # walking quarters down
    "0 . . 2 4 . . 5 6 . . 5 4 . . 2",  # shuffle blues
    "0 . . 4 . . 0 . . 6 . . 0 . 4 .",  # garage organ bass
    "0 . . 0 . . 0 . . 0 . . 3 . 4 .",  # big-room pre-drop
    "0 . 0 4 . 0 0 4 . 0 0 4 . 0 6 4",  # progressive pluck
    "0 . . 5 . . 0 . . 5 . . 0 . 3 .",  # minimal bleep
    "0 . . 4 . . . 0 . . 4 . . . 6 .",  # montuno bass
    "0 . . . . . . 0 . . 2 . . . 3 .",  # jungle reese
    "0 . 0 . 6 . 6 . 5 . 5 . 4 . 4 .",  # eighties pop eighths, falling
    "0 . . 2 . . 3 . . 2 . . 0 . 6 .",  # minor hook
    "0 . . . 4 . . 3 . . 2 . . 1 . .",  # descending answer
    "0 . 4 . 7 . 4 . 0 . 4 . 7 . 9 .",  # rock-and-roll arpeggio
    "0 . . 0 . . 3 . . 3 . . 4 . 6 .",  # nu-disco climb
    "0 . . . . 4 . . 0 . . . . 4 . 3",  # house organ stab line
    "0 6 0 . 0 6 0 . 0 6 0 . 4 3 2 .",  # trill figure
    "0 . . 1 . . 0 . . 1 . . 0 . 6 .",  # phrygian menace
    ". . 0 . . 2 . . 0 . . 2 . . 4 .",  # bouncy off-beat thirds
    "0 . 4 0 . 4 0 . 4 0 . 4 0 . 4 .",  # three-against-four fifths
    "0 . . . 0 . . 2 . . 4 . . . 2 .",  # lounge line
    "0 . . 3 . . 4 . . 3 . . 0 . . 6",  # dembow-ish figure
    "0 . 0 . 2 . 2 . 4 . 4 . 5 . 5 .",  # pop pedal climb
    "0 . . 0 6 . . 6 5 . . 5 4 . . 4",  # descending pairs
    "0 . 2 3 . . 4 . . 3 2 . 0 . . .",  # turn figure
]

FILL_SEED = 0x4E455645525F4350  # "NEVER_CP"
FILL_MOVES = [-7, -3, -2, -1, 1, 2, 3, 7]


def _figure_notes(figure):
    hits, degrees = parse_figure(figure)
    return [(s, degrees[s]) for s in range(16) if hits[s] == 1]


class SplitMix64:
    def __init__(self, seed):
        self.state = seed

    def next(self, n):
        """A number 0..n-1 from the next output's upper 32 bits."""
        self.state = (self.state + 0x9E3779B97F4A7C15) & ((1 << 64) - 1)
        z = self.state
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & ((1 << 64) - 1)
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & ((1 << 64) - 1)
        z ^= z >> 31
        return ((z >> 32) * n) >> 32


def _filler_riffs():
    rng = SplitMix64(FILL_SEED)
    while True:
        count = 7 + rng.next(6)
        steps = sorted(_choose(rng, count))
        degree, notes = 0, []
        for step in steps:
            notes.append((step, degree))
            degree += FILL_MOVES[rng.next(len(FILL_MOVES))]
        yield notes


def _choose(rng, count):
    pool = list(range(16))
    return [pool.pop(rng.next(len(pool))) for _ in range(count)]


def build():
    """The list and, for the record, which stock figures could not be used."""
    blocked_free = bar_key(ROOT_FIFTH_QUARTERS)
    low, high = FIXED_HEAD[-1], FIXED_TAIL[0]
    keys = set(FIXED_HEAD + FIXED_TAIL)

    def admit(key):
        if key in keys or key == blocked_free or not low < key < high:
            return False
        keys.add(key)
        return True

    skipped = [figure for figure in STOCK_FIGURES if not admit(bar_key(_figure_notes(figure)))]
    riffs = _filler_riffs()
    while len(keys) < LIST_SIZE:
        admit(bar_key(next(riffs)))
    return sorted(keys), skipped
