"""XBoard takebacks, analysis, mate scores and table sizes: undo and remove
against the FEN and the repetition count, analysis restarting on every new
position and never moving, the protocol's mate numbers, memory and cores.

Each scenario runs its own engine; waits are bounded generously and never
measure speed."""
import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from driver import moves_in, run_scenarios  # noqa: E402

# A refused allocation must come back as a null pointer under the sanitizer
# too, as it does in the release build.
os.environ["ASAN_OPTIONS"] = (os.environ.get("ASAN_OPTIONS", "") +
                              ":allocator_may_return_null=1").lstrip(":")

START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
AFTER_E4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"
AFTER_E4_E5 = "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 2"
# White mates with Ra8.
MATE_IN_ONE = "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1"
# Black's only move is Kb8, then Rh8 mates.
MATED_IN_ONE = "k7/8/1K6/8/8/8/8/7R b - - 0 1"
THINKING = re.compile(r"^\s*(\d+)\s+(-?\d+)\s+(\d+)\s+(\d+)\s")


def fen_of(e):
    e.send("fen")
    return e.read_until(lambda l: l.count("/") == 7)[-1]


def xboard(e):
    e.send("xboard", "protover 2")
    return e.sync()


def undo_against_fen(f, e):
    e.send("new", "force", "usermove e2e4", "usermove e7e5")
    f.equal(fen_of(e), AFTER_E4_E5, "two moves made")
    e.send("undo")
    f.equal(e.sync(), [], "undo: no output")
    f.equal(fen_of(e), AFTER_E4, "undo takes back e7e5")
    e.send("undo")
    f.equal(fen_of(e), START, "undo again takes back e2e4")
    e.send("undo")
    f.equal(e.sync(), ["Error (no move to undo): undo"], "undo with no move")
    f.equal(fen_of(e), START, "nothing changed")
    # A game from a set-up position goes back to that position, no further.
    e.send("setboard " + MATE_IN_ONE, "usermove a1a2", "undo", "undo")
    f.equal(e.sync(), ["Error (no move to undo): undo"], "no move before setboard")
    f.equal(fen_of(e), MATE_IN_ONE, "back at the set-up position")


def remove_keeps_the_engines_side(f, e):
    xboard(e)
    e.send("new", "sd 2", "usermove e2e4")
    e.read_until(lambda l: l.startswith("move "))
    e.send("remove")
    f.equal(moves_in(e.sync()), [], "remove: no move line")
    f.equal(fen_of(e), START, "remove takes back both moves")
    f.equal(moves_in(e.quiet_for(0.4)), [], "the engine waits for the user")
    e.send("usermove d2d4")
    got = e.read_until(lambda l: l.startswith("move "))
    f.equal(len(moves_in(got)), 1, "and answers as Black again")
    e.send("force", "remove", "remove")
    f.equal(e.sync(), ["Error (no move to undo): remove"], "remove with too few moves")


def undo_keeps_the_repetition_count(f, e):
    # Positions after g1f3, g8f6, f3g1, f6g8; the third time one of them
    # comes up the game is drawn.
    e.send("new", "force")
    for m in ["g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1"]:
        e.send("usermove " + m)
    e.send("undo", "usermove f3g1", "usermove f6g8")
    f.equal(e.sync(), [], "no draw: every position has come up twice at most")
    e.send("usermove g1f3")
    f.equal(e.sync(), ["1/2-1/2 {Draw}"], "the third time is a draw")
    e.send("undo")
    f.equal(fen_of(e).split()[:4], START.split()[:4], "undo of the drawing move")
    e.send("usermove b1c3")
    f.equal(e.sync(), [], "another move plays on")


def remove_after_the_engine_mates(f, e):
    # The engine mates; the user takes back the mate and the move before it,
    # and the game goes on with the engine on the same side.
    xboard(e)
    e.send("new", "force", "setboard 6k1/5ppp/8/1p6/8/8/8/R5K1 b - - 0 1", "sd 3",
           "usermove b5b4", "go")
    got = e.read_until(lambda l: l.startswith("1-0"))
    f.equal(moves_in(got), ["move a1a8"], "the engine mates")
    e.send("remove")
    f.equal(fen_of(e), "6k1/5ppp/8/1p6/8/8/8/R5K1 b - - 0 1", "both moves taken back")
    f.equal(moves_in(e.quiet_for(0.4)), [], "the engine waits for the user")
    e.send("usermove h7h6")
    got = e.read_until(lambda l: l.startswith("move "))
    f.equal(len(moves_in(got)), 1, "the engine plays on as White")


def analysis_restarts(f, e):
    xboard(e)
    # "." read before the analysis has begun: nothing searched yet.  The
    # lines go in one write and are read together, but should the analysis
    # begin first, the design allows the figures of a search under way: a
    # time since the search began (not since the epoch), never a stale one.
    e.send("new", "force", "post", "analyze", ".")
    got = e.read_until(lambda l: l.startswith("stat01:"))
    early = re.match(r"stat01: (\d+) \d+ \d+ \d+ 20( \S+)?$", got[-1])
    f.check(got[-1] == "stat01: 0 0 0 0 20" or (early is not None and int(early.group(1)) < 6000),
            "stat01 before the search, or just after it began: %r" % got[-1])
    got = e.read_until(lambda l: THINKING.match(l) is not None)
    f.check(START in got, "analysis of the start position: %r" % got[:3])
    e.send(".")
    got = e.read_until(lambda l: l.startswith("stat01:"))
    f.check(re.match(r"stat01: \d+ \d+ \d+ \d+ 20( \S+)?$", got[-1]) is not None,
            "stat01 line with 20 legal moves: %r" % got[-1])
    for command, fen in [("usermove e2e4", AFTER_E4), ("undo", START),
                         ("setboard " + MATE_IN_ONE, MATE_IN_ONE), ("new", START)]:
        e.send(command)
        got = e.read_until(lambda l: l == fen)
        got += e.read_until(lambda l: THINKING.match(l) is not None)
        f.equal(moves_in(got), [], "no move during analysis (%s)" % command)
    e.send("exit")
    e.sync()
    later = e.quiet_for(0.5)
    f.equal([l for l in later if THINKING.match(l)], [], "exit: no more thinking lines")
    f.equal(moves_in(later), [], "exit: no move")
    # A finished game (no legal move) is analysed without output or move.
    e.send("setboard R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1", "analyze")
    f.equal(moves_in(e.quiet_for(0.4)), [], "analysis of a mate: no move")
    e.send("exit")


def mate_scores_as_numbers(f, e):
    xboard(e)
    for fen, number in [(MATE_IN_ONE, 100001), (MATED_IN_ONE, -100001)]:
        # In force mode, so that a position with Black to move does not set
        # the engine (Black after new) thinking before sd arrives.
        e.send("new", "force", "setboard " + fen, "sd 4", "go")
        got = e.read_until(lambda l: l.startswith("move "))
        scores = [int(m.group(2)) for m in map(THINKING.match, got) if m]
        f.check(scores and scores[-1] == number,
                "%s: last score %s, want %d" % (fen, scores[-1:], number))
        f.check(not any("Mate" in l for l in got), "no Mate text in XBoard mode")


def console_keeps_mate_text(f, e):
    e.send("setboard " + MATE_IN_ONE, "sd 3", "st 5", "go")
    got = e.read_until(lambda l: l.startswith("move "))
    f.check(any(re.match(r"^\s*\d+ \+Mate 1 ", l) for l in got),
            "console: the +Mate form: %r" % got)


def memory_and_cores(f, e):
    xboard(e)
    e.send("memory 64", "cores 4", "memory 1")
    f.equal(e.sync(), [], "memory and cores: no output")
    e.send("memory 1048576")
    f.equal(e.sync(), ["Error (cannot allocate that much): memory 1048576"],
            "memory too large")
    e.send("memory lots")
    f.equal(e.sync(), ["Error (the size in megabytes is not a number): memory lots"],
            "memory not a number")
    e.send("new", "memory 8", "sd 3", "usermove e2e4")
    got = e.read_until(lambda l: l.startswith("move "))
    f.equal(len(moves_in(got)), 1, "the engine plays with the resized table")


SCENARIOS = [undo_against_fen, remove_keeps_the_engines_side, undo_keeps_the_repetition_count,
             remove_after_the_engine_mates, analysis_restarts, mate_scores_as_numbers,
             console_keeps_mate_text, memory_and_cores]


def main():
    run_scenarios(sys.argv[1], SCENARIOS, workers=4, variants=((), ("--style", "modern")))


if __name__ == "__main__":
    main()
