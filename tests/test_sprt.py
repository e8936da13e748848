"""The log-likelihood ratio of bench/match --sprt against figures worked out
by other means: the bounds, a two-outcome case whose nearest distributions
have a closed form, the normal approximation of the ratio on a spread of
results, and the verdicts of a test fed pair by pair."""
import math
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "bench"))
import sprt  # noqa: E402

failures = []


def near(got, want, tol, what):
    if not abs(got - want) <= tol:
        failures.append("%s: %r, expected %r (within %g)" % (what, got, want, tol))


def main():
    lower, upper = sprt.bounds(0.05, 0.05)
    near(lower, -2.944439, 1e-6, "lower bound at 0.05, 0.05")
    near(upper, 2.944439, 1e-6, "upper bound at 0.05, 0.05")
    near(sprt.bounds(0.05, 0.1)[0], math.log(0.1 / 0.95), 1e-12, "lower bound at 0.05, 0.1")

    # Only pairs of 1/2 and 3/2 points: a distribution on those two with
    # expected score s gives 3/2 the chance (s - 1/4) / (1/2), so the ratio
    # is n3 ln(q1 / q0) + n1 ln((1 - q1) / (1 - q0)).  With 60 and 40 pairs
    # for [0, 50]: 60 ln(0.642926 / 0.5) + 40 ln(0.357074 / 0.5) = 1.61869.
    near(sprt.llr([0, 40, 0, 60, 0], 0, 50), 1.61869, 2e-3, "two outcomes, [0, 50]")
    # The same counts give the opposite ratio when the hypotheses swap.
    near(sprt.llr([0, 40, 0, 60, 0], 50, 0), -1.61869, 2e-3, "two outcomes, [50, 0]")

    # A spread of results near the hypotheses: the ratio is close to its
    # normal approximation N (s1 - s0) (2 mean - s0 - s1) / (2 variance),
    # -7.80 for these 456 pairs (0.5219 a game) with [0, 50], 4.99 with [-10, 10].
    near(sprt.llr([24, 88, 200, 112, 32], 0, 50), -7.80, 0.15, "spread, [0, 50]")
    near(sprt.llr([24, 88, 200, 112, 32], -10, 10), 4.99, 0.1, "spread, [-10, 10]")

    # Fed pair by pair: no verdict at first, H1 after a run of won pairs,
    # H0 after a run of lost ones.
    for points, want, by in ((2, "H1 accepted", 40), (0, "H0 accepted", 40)):
        t = sprt.Test(0, 50)
        if t.verdict() is not None:
            failures.append("a verdict before any pair")
        for i in range(by):
            t.add(points)
            if t.verdict():
                break
        if t.verdict() != want:
            failures.append("pairs of %s points: %r after %d, expected %s" % (
                points, t.verdict(), i + 1, want))
    for bad in ((50, 0, 0.05, 0.05), (0, 50, 0.0, 0.05), (0, 50, 0.05, 0.6)):
        try:
            sprt.Test(*bad)
            failures.append("no error for Test%r" % (bad,))
        except ValueError:
            pass

    for f in failures:
        print("FAIL: " + f)
    print("%d passed, %d failed" % (1 if not failures else 0, 1 if failures else 0))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
