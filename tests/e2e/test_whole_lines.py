"""The principal variations of the UCI info lines are whole: every line of
every depth from 6 on, with one line and with three, goes on past its first
move whenever the position after that move has a legal move (the table's
moves lengthen what the search kept), and every move of every line is legal
in turn.

Each position runs its own engine; the waits are bounded generously and never
measure speed."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from driver import run_scenarios  # noqa: E402
from test_uci import is_best, ready, start  # noqa: E402

# (FEN, deepest iteration with one line, with three)
POSITIONS = [
    # A middle game whose searched lines often ended after one move.
    ("2r2rk1/1bqnbppp/p2ppn2/1p6/3NPP2/1BN1B3/PPP1Q1PP/2KR3R w - - 0 14", 9, 8),
    ("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 12, 9),
    ("r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 8", 9, 8),
    # A rook ending: long lines, and moves that could go back and forth.
    ("8/5pk1/6p1/3R4/7P/6P1/r4PK1/8 w - - 0 40", 12, 10),
]
SEARCH_TIMEOUT = 300.0


def info_lines(got):
    """[(depth, moves)] of the info lines with a variation."""
    out = []
    for l in got:
        t = l.split()
        if t[:2] == ["info", "depth"] and "pv" in t:
            out.append((int(t[2]), t[t.index("pv") + 1:]))
    return out


def legal_moves(e, fen, moves):
    """The legal moves after `moves` from fen, as the engine's perft lists
    them; None when one of the moves is refused."""
    e.send("position fen %s moves %s" % (fen, " ".join(moves)))
    if any("illegal" in l or "invalid" in l.lower() for l in ready(e)):
        return None
    e.send("go perft 1")
    got = e.read_until(lambda l: l.startswith("Nodes searched"))
    return [l.split(":")[0] for l in got if l.endswith(": 1")]


def whole_lines(fen, deepest1, deepest3):
    def scenario(f, e):
        start(e)
        for multipv, deepest in ((1, deepest1), (3, deepest3)):
            e.send("ucinewgame", "setoption name MultiPV value %d" % multipv,
                   "position fen " + fen, "go depth %d" % deepest)
            got = e.read_until(is_best, timeout=SEARCH_TIMEOUT)
            lines = [(d, pv) for d, pv in info_lines(got) if d >= 6]
            what = "%s, MultiPV %d" % (fen, multipv)
            f.check(len(lines) >= (deepest - 5) * multipv, "%s: lines of depth 6 on: %r"
                    % (what, got[-3:]))
            # Each distinct line once: its moves legal in turn, and where it
            # ends, the table had nothing (or the game is over).
            for pv in sorted({tuple(pv) for d, pv in lines}):
                after = legal_moves(e, fen, pv[:1])
                f.check(after is not None, "%s: first move %s legal" % (what, pv[0]))
                if after:
                    f.check(len(pv) >= 2, "%s: a line of one move, %s, with moves after it"
                            % (what, pv[0]))
                f.check(legal_moves(e, fen, list(pv)) is not None,
                        "%s: every move of %r legal" % (what, pv))
    scenario.__name__ = "whole_lines_" + fen.split()[0].replace("/", "_")
    return scenario


SCENARIOS = [whole_lines(*p) for p in POSITIONS]


def main():
    run_scenarios(sys.argv[1], SCENARIOS, workers=4)


if __name__ == "__main__":
    main()
