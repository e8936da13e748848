"""The sequential probability ratio test of a change, on game pairs.

Each pair is two games from the same opening with the colours swapped; its
result is one of five (the pentanomial): 0, 1/2, 1, 3/2 or 2 points for
the engine under test.  The pairs, not the games, are the independent
samples: a lopsided opening counts once, for both sides.

H0: the engine is elo0 stronger than its opponent; H1: elo1 (logistic
Elo: an expected score of 1 / (1 + 10^(-elo / 400)) a game).  The
log-likelihood ratio is that of the generalised test: under each
hypothesis the distribution of the five outcomes nearest (by likelihood)
to the one observed among those whose expected score is the hypothesis's.
The test goes on while the ratio lies between ln(beta / (1 - alpha)) and
ln((1 - beta) / alpha); below it accepts H0, above it H1.
"""

import math

# A pair's points, from the engine's view, for each of the five outcomes.
PAIR_SCORES = (0.0, 0.25, 0.5, 0.75, 1.0)   # as a fraction of the pair's 2 points

# Every outcome is given at least this many pairs, so that an outcome not
# seen yet does not make the ratio infinite.
REGULARISATION = 1e-3


def expected_score(elo):
    return 1.0 / (1.0 + 10.0 ** (-elo / 400.0))


def bounds(alpha, beta):
    """(lower, upper): the ratio at which H0, respectively H1, is accepted."""
    return math.log(beta / (1.0 - alpha)), math.log((1.0 - beta) / alpha)


def pair_outcome(points):
    """The pentanomial index (0..4) of a pair in which the engine scored
    `points` (0, 0.5, ..., 2)."""
    return int(round(points * 2))


def nearest(p, s):
    """The distribution over PAIR_SCORES of expected score s that is most
    likely to have given the frequencies p: p_i / (1 + x (a_i - s)), with
    x such that its expected score is s."""
    d = [a - s for a in PAIR_SCORES]
    # The weights stay positive for x between these.
    lo, hi = -1.0 / max(d), -1.0 / min(d)

    def mean_gap(x):  # decreases with x
        return sum(pi * di / (1.0 + x * di) for pi, di in zip(p, d))

    for _ in range(200):
        mid = (lo + hi) / 2.0
        if mean_gap(mid) > 0:
            lo = mid
        else:
            hi = mid
    x = (lo + hi) / 2.0
    q = [pi / (1.0 + x * di) for pi, di in zip(p, d)]
    total = sum(q)
    return [qi / total for qi in q]


def llr(counts, elo0, elo1):
    """Log-likelihood ratio of H1 (elo1) against H0 (elo0) for the pair
    counts [0, 1/2, 1, 3/2, 2 points]."""
    n = [max(REGULARISATION, float(c)) for c in counts]
    total = sum(n)
    p = [c / total for c in n]
    p0 = nearest(p, expected_score(elo0))
    p1 = nearest(p, expected_score(elo1))
    return sum(c * math.log(b / a) for c, a, b in zip(n, p0, p1))


class Test:
    """The running test: add pair results, read the verdict."""

    def __init__(self, elo0, elo1, alpha=0.05, beta=0.05):
        if not elo0 < elo1:
            raise ValueError("the SPRT needs ELO0 below ELO1")
        if not (0 < alpha < 0.5 and 0 < beta < 0.5):
            raise ValueError("alpha and beta lie between 0 and 0.5")
        self.elo0, self.elo1 = elo0, elo1
        self.lower, self.upper = bounds(alpha, beta)
        self.counts = [0] * 5

    def add(self, points):
        self.counts[pair_outcome(points)] += 1

    def llr(self):
        return llr(self.counts, self.elo0, self.elo1) if sum(self.counts) else 0.0

    def verdict(self):
        """"H0 accepted", "H1 accepted" or None while the test goes on."""
        if not sum(self.counts):
            return None
        r = self.llr()
        if r <= self.lower:
            return "H0 accepted"
        if r >= self.upper:
            return "H1 accepted"
        return None

    def status(self):
        return "LLR %.2f (%.2f, %.2f) [%.0f, %.0f], pairs %s" % (
            self.llr(), self.lower, self.upper, self.elo0, self.elo1,
            "-".join(str(c) for c in self.counts))
