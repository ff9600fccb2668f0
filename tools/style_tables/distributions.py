"""Turning model probabilities into the engine's integer rows."""

import math

TARGET = 4096
ROW_SUM_MIN, ROW_SUM_MAX = 4000, 4199
LL_MIN, LL_MAX = -1401, -16


def normalise(values):
    total = float(sum(values))
    return [v / total for v in values]


def temper_until(probs, max_p):
    """Flattens a distribution (p -> p^0.8) until no entry exceeds max_p."""
    while max(probs) > max_p:
        probs = normalise([p ** 0.8 for p in probs])
    return probs


def weights_of(probs):
    """4096-scaled weights, no weight below 1, the sum kept within 4000..4199 via the largest entry."""
    weights = [max(1, int(math.floor(TARGET * p + 0.5))) for p in probs]
    total = sum(weights)
    if not ROW_SUM_MIN <= total <= ROW_SUM_MAX:
        top = weights.index(max(weights))
        weights[top] += TARGET - total
    return weights


def log_likelihoods(probs):
    """64 * log2 p, rounded half away from zero, as the cell scores use it."""
    out = []
    for p in probs:
        x = 64.0 * math.log2(p)
        out.append(int(math.copysign(math.floor(abs(x) + 0.5), x)))
    assert all(LL_MIN <= v <= LL_MAX for v in out), out
    return out
