"""The never-copy fingerprint of one bar, as the engine's guard computes it.

A bar is a list of (step 0..15, degree) pairs. The key covers the note count, the rhythm rotated by whole
beats to its smallest form and the degree intervals (mod 7) read from the first note of that form.
"""

FNV_BASIS = 0xCBF29CE484222325
FNV_PRIME = 0x100000001B3
MASK64 = (1 << 64) - 1


def _fnv(h, byte):
    return ((h ^ (byte & 0xFF)) * FNV_PRIME) & MASK64


def prepare_steps(steps):
    """Smallest beat rotation of sorted distinct steps: (min string, note orders of the tied cuts, hash)."""
    best, orders = None, []
    for cut in (0, 4, 8, 12):
        order = [i for i, s in enumerate(steps) if s >= cut] + [i for i, s in enumerate(steps) if s < cut]
        rotated = [(steps[i] - cut) % 16 for i in order]
        if best is None or rotated < best:
            best, orders = rotated, [order]
        elif rotated == best:
            orders.append(order)
    h = _fnv(FNV_BASIS, len(steps))
    for b in best:
        h = _fnv(h, b)
    return best, orders, h


def reading_key(prepared, reading):
    """28-bit key of one reading (degrees in sorted note order) over a prepared rhythm."""
    _, orders, h = prepared
    best = None
    for order in orders:
        base = reading[order[0]]
        intervals = [(reading[i] - base) % 7 for i in order]
        if best is None or intervals < best:
            best = intervals
    for b in best:
        h = _fnv(h, b)
    return h >> 36


def bar_key(notes):
    """Key of a bar given as (step, degree) pairs in any order; degrees may have any sign."""
    pairs = sorted((s, d % 7) for s, d in notes)
    steps = [s for s, _ in pairs]
    if len(set(steps)) != len(steps) or any(not 0 <= s < 16 for s in steps):
        raise ValueError("a bar needs distinct steps 0..15: %r" % (notes,))
    return reading_key(prepare_steps(steps), [d for _, d in pairs])
