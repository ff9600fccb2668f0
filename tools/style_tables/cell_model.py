"""The beat-to-beat rhythm model (kCellW, kCellLl).

A cell is one beat's rhythm as four bits (bit k = a note on the beat's k-th sixteenth). The next beat's
cell is drawn from

    p(next | earlier) ~ prior(class, beat)[next] * sameness(earlier, next) * tie(earlier, next)

- prior: the class's own vocabulary of beat figures, i.e. its first-beat cell weights (kCell0W), reshaped
  for the beat it lands on: on beats 2 and 4 the note on the beat itself is weaker and a rest is more
  likely (bass lines breathe around the off-beat), beat 3 leans back toward the downbeat figure of beat 1,
  and beat 4 has its own factor for a note on its last sixteenth, a pickup into the next bar: the
  Afro / Latin class welcomes it, the others mostly keep the bar line clear for the kick.
- sameness: players repeat a beat figure; an identical cell gets a bonus and every changed sixteenth
  costs a class-dependent factor, so near-repeats beat unrelated figures.
- tie: a note on the last sixteenth of a beat usually anticipates the next beat, so that beat's first
  sixteenth is then less likely to sound again.
- anchoring (class 0 only): a beat that sounds its downbeat is a figure the player keeps, so the row after
  it is sharpened; a beat that leaves its downbeat empty floats, so the row after it is mixed toward flat.
  The cell path ranks its candidates by these scores, so bars that land on the one rank higher and most
  class-0 bars start on step 0, while floating, off-beat bars stay a minority.

The result is mixed with a small uniform floor so no cell is impossible, then scaled to 4096 (kCellW) and
taken as 64 * log2 p (kCellLl).
"""

from distributions import log_likelihoods, normalise, temper_until, weights_of

# Per class: (bonus for an identical cell, factor per changed sixteenth, weak-beat downbeat factor,
#             weak-beat rest factor, beat-4 pickup factor, weight of beat 1's figure on beat 3).
# Classes 0 and 3 were tuned toward their fixed rows (anchors.py), the others set by ear around them.
CLASS_CHARACTER = {
    0: (0.5, 0.75, 0.80, 2.6, 0.8, 0.6),  # Deep / Melodic: laid back, space on weak beats
    1: (0.4, 0.80, 0.50, 1.8, 1.2, 0.4),  # Afro / Latin: syncopated, figures change across the bar
    2: (0.6, 0.75, 0.70, 2.0, 0.9, 0.6),  # Tech House, medium density
    3: (0.5, 0.75, 0.50, 2.6, 0.7, 0.6),  # the prototype genres: driving but punctuated
    4: (1.0, 0.75, 0.90, 1.2, 1.0, 0.7),  # Tech House, high density: rolling, repetitive
    5: (0.4, 0.70, 0.60, 3.0, 0.8, 0.5),  # Tech House, low density: sparse, rests between hits
}

# Per class: (power that sharpens the row after a beat that sounds its downbeat, share of the flat row
#             mixed in after a beat that leaves it empty). Classes not listed are not anchored.
# Class 0 lays back on its weak beats, so without this its bars would as often float as land on the one.
ANCHORING = {
    0: (1.6, 0.6),
}

FLOOR = 0.0015  # share of the uniform floor in every row
MAX_P = 0.84  # keeps every score term at or below -16


def _bits(cell, k):
    return (cell >> k) & 1


def _beat_prior(first_beat, c, t):
    """Cell prior for the beat that transition t lands on (t 0: beat 2, 1: beat 3, 2: beat 4)."""
    _, _, weak_downbeat, weak_rest, pickup, beat1_share = CLASS_CHARACTER[c]
    base = normalise(first_beat)
    flat = 1.0 / 16
    prior = []
    for cell in range(16):
        if t == 1:
            p = beat1_share * base[cell] + (1 - beat1_share) * (0.5 * base[cell] + 0.5 * flat)
        else:
            p = base[cell] * (weak_downbeat if _bits(cell, 0) else 1.0)
            if cell == 0:
                p *= weak_rest
            if t == 2 and _bits(cell, 3):
                p *= pickup
        prior.append(p)
    return normalise(prior)


def _anchored(row, c, earlier):
    """A beat on its downbeat is a figure the player keeps; a beat that floats leaves the next one open."""
    if c not in ANCHORING:
        return row
    sharpen, float_share = ANCHORING[c]
    if _bits(earlier, 0):
        return normalise([p ** sharpen for p in row])
    return [(1 - float_share) * p + float_share / 16 for p in row]


def transition_row(first_beat, c, t, earlier):
    repeat_bonus, change_cost = CLASS_CHARACTER[c][0], CLASS_CHARACTER[c][1]
    prior = _beat_prior(first_beat, c, t)
    row = []
    for cell in range(16):
        changed = bin(cell ^ earlier).count("1")
        p = prior[cell] * (change_cost ** changed) * (1 + repeat_bonus if cell == earlier else 1.0)
        if _bits(earlier, 3) and _bits(cell, 0):
            p *= 0.7
        row.append(p)
    row = _anchored(normalise(row), c, earlier)
    row = [(1 - FLOOR) * p + FLOOR / 16 for p in row]
    return temper_until(row, MAX_P)


def build(first_beat_weights, anchors):
    """kCellW and kCellLl as [class][t][earlier][next]; anchor rows (class, t, earlier) are kept as given."""
    weights, lls = [], []
    for c in range(6):
        wc, lc = [], []
        for t in range(3):
            wt, lt = [], []
            for earlier in range(16):
                if (c, t, earlier) in anchors:
                    w, ll = anchors[(c, t, earlier)]
                else:
                    probs = transition_row(first_beat_weights[c], c, t, earlier)
                    w, ll = weights_of(probs), log_likelihoods(probs)
                wt.append(list(w))
                lt.append(list(ll))
            wc.append(wt)
            lc.append(lt)
        weights.append(wc)
        lls.append(lc)
    return weights, lls
