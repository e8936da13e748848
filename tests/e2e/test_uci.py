"""UCI conversations: the handshake, isready during a search, stop and
ponderhit, the search limits, a 300-ply position command, bad moves, FENs,
commands and options, and go on a mate or a stalemate; go perft and d.
Also: a session that does not open with uci is the console as before.

Each scenario runs its own engine; waits are bounded generously and never
measure speed (the stop latency is a benchmark: bench/uci_stop)."""
import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from driver import run_batch, run_scenarios  # noqa: E402

os.environ["ASAN_OPTIONS"] = (os.environ.get("ASAN_OPTIONS", "") +
                              ":allocator_may_return_null=1").lstrip(":")

OPTIONS = [
    "option name Hash type spin default 32 min 1 max 1048576",
    "option name Clear Hash type button",
    "option name Ponder type check default false",
    "option name Move Overhead type spin default 100 min 0 max 5000",
    "option name Threads type spin default 1 min 1 max 64",
    "option name UCI_Chess960 type check default false",
    "option name MultiPV type spin default 1 min 1 max 64",
    "option name UCI_LimitStrength type check default false",
    "option name UCI_Elo type spin default 1600 min 1350 max 1900",
    "option name Style type combo default Classic var Classic var Modern",
    "option name EvalFile type string default <built-in>",
]
# After 1.e4 e5 2.Qh5 Nc6 3.Bc4 Nf6 White mates with Qxf7.
SCHOLAR = "e2e4 e7e5 d1h5 b8c6 f1c4 g8f6"
INFO = re.compile(r"^info depth (\d+) seldepth (\d+) score (cp -?\d+|mate -?\d+)"
                  r"( lowerbound| upperbound)? nodes (\d+) nps (\d+) time (\d+) hashfull (\d+)"
                  r"( pv( [a-h][1-8][a-h][1-8][qrbn]?)+)?$")


def is_best(line):
    return line.startswith("bestmove")


def start(e):
    e.send("uci")
    return e.read_until(lambda l: l == "uciok")


def ready(e):
    e.send("isready")
    return e.read_until(lambda l: l == "readyok")[:-1]


def search(e, *lines):
    e.send(*lines)
    return e.read_until(is_best)


def infos(lines):
    return [l for l in lines if l.startswith("info") and not l.startswith("info string")]


def handshake(f, e):
    got = start(e)
    f.equal(got, ["id name Trevlin 1.0", "id author the Trevlin developers"] + OPTIONS +
            ["uciok"], "uci: id, options, uciok")
    f.equal(ready(e), [], "isready: readyok alone")
    got = search(e, "ucinewgame", "position startpos moves e2e4", "go depth 4")
    bad = [l for l in infos(got) if not INFO.match(l)]
    f.equal(bad, [], "info lines in the UCI form")
    f.check(re.match(r"^bestmove [a-h][1-8][a-h][1-8] ponder [a-h][1-8][a-h][1-8]$", got[-1]),
            "bestmove with a ponder move: %r" % got[-1])
    f.equal(INFO.match(infos(got)[-1]).group(1), "4", "go depth 4: the last line has depth 4")


def isready_and_stop_during_a_search(f, e):
    start(e)
    e.send("position startpos", "go infinite")
    time.sleep(0.3)
    f.equal([l for l in ready(e) if is_best(l)], [], "readyok during go infinite, no bestmove")
    time.sleep(0.3)
    f.equal([l for l in ready(e) if is_best(l)], [], "still no bestmove")
    t0 = time.monotonic()
    got = search(e, "stop")
    f.check(time.monotonic() - t0 < 5, "stop ends the search")
    f.check(re.match(r"^bestmove [a-h][1-8][a-h][1-8]", got[-1]), "a move after stop")
    # go infinite on a position analysed to the end (mate in one): still
    # waits for stop.
    e.send("position startpos moves " + SCHOLAR, "go infinite")
    time.sleep(0.5)
    f.equal([l for l in ready(e) if is_best(l)], [], "go infinite waits even after the mate")
    got = search(e, "stop")
    f.equal(got[-1].split()[:2], ["bestmove", "h5f7"], "the mate after stop")


def ponder_and_ponderhit(f, e):
    start(e)
    e.send("setoption name Ponder value true", "position startpos moves e2e4 e7e5",
           "go ponder wtime 4000 btime 4000")
    time.sleep(0.4)
    f.equal([l for l in ready(e) if is_best(l)], [], "pondering: no bestmove")
    t0 = time.monotonic()
    got = search(e, "ponderhit")
    f.check(time.monotonic() - t0 < 10, "after ponderhit the move comes in the move's time")
    f.check(got[-1].startswith("bestmove "), "bestmove after ponderhit")
    # A ponder search that is stopped (the opponent played another move).
    e.send("position startpos moves e2e4 e7e5", "go ponder wtime 60000 btime 60000")
    time.sleep(0.3)
    got = search(e, "stop")
    f.check(got[-1].startswith("bestmove "), "bestmove after stop of a ponder search")
    f.equal(ready(e), [], "nothing else")


def limits(f, e):
    start(e)
    got = search(e, "position startpos moves " + SCHOLAR, "go mate 1")
    f.equal(got[-1].split()[:2], ["bestmove", "h5f7"], "go mate 1 finds the mate")
    f.check(any(" score mate 1 " in l for l in got), "score mate 1")
    got = search(e, "position startpos", "go nodes 20000")
    counts = [int(INFO.match(l).group(5)) for l in infos(got)]
    f.check(counts and max(counts) <= 20000 + 2048, "go nodes: %s" % counts[-1:])
    got = search(e, "position startpos", "go depth 5 searchmoves a2a3 h2h4")
    f.check(got[-1].split()[1] in ("a2a3", "h2h4"), "searchmoves: %r" % got[-1])
    # The restricted result is no answer for the whole position.
    got = search(e, "position startpos", "go depth 5")
    f.check(got[-1].split()[1] not in ("a2a3", "h2h4"), "all moves again: %r" % got[-1])
    t0 = time.monotonic()
    got = search(e, "position startpos", "go movetime 300")
    f.check(time.monotonic() - t0 < 5, "go movetime ends")
    # A clock of 50 ms, no increment: a move, on time.
    t0 = time.monotonic()
    got = search(e, "position startpos moves e2e4", "go wtime 60000 btime 50 movestogo 1")
    # (How close to the clock it comes is for bench/uci_stop to measure; a
    # loaded machine may hold the engine back a while.)
    f.check(time.monotonic() - t0 < 5, "a move on a 50 ms clock")
    f.check(got[-1].startswith("bestmove "), "a move on a nearly empty clock")
    # Black to move: the mover's view of the score (White mates next).
    got = search(e, "position fen k7/8/1K6/8/8/8/8/7R b - - 0 1", "go depth 4")
    f.equal(INFO.match(infos(got)[-1]).group(3), "mate -1", "mated in one, from Black's view")
    f.equal(got[-1].split()[:2], ["bestmove", "a8b8"], "the only move")


def long_position(f, e):
    start(e)
    # 292 plies of knight moves, then the Scholar's mate set-up: 300 plies.
    moves = " ".join(["g1f3 g8f6 f3g1 f6g8"] * 73) + " e2e4 e7e5 b1c3 a7a6 d1h5 b8c6 f1c4 g8f6"
    f.equal(len(moves.split()), 300, "300 moves")
    got = search(e, "position startpos moves " + moves, "go depth 3")
    f.equal(got[-1].split()[:2], ["bestmove", "h5f7"], "the position after 300 plies")


def bad_input(f, e):
    start(e)
    e.send("flip")
    f.equal(ready(e), ["info string unknown command: flip"], "an unknown command")
    e.send("setoption name Strength value 3", "setoption name Hash value lots",
           "setoption name Hash value 1048576", "setoption name Move Overhead value -5")
    got = ready(e)
    f.equal(len(got), 4, "one line per bad option: %r" % got)
    f.check(all(l.startswith("info string ") for l in got), "all info strings")
    e.send("setoption name Hash value 16", "setoption name Clear Hash",
           "setoption name move overhead value 100")
    f.equal(ready(e), [], "good options, any case")
    # A bad move: the position is the one before it.
    e.send("position startpos moves " + SCHOLAR + " e1e3 h5f7")
    got = ready(e)
    f.equal(len(got), 1, "one line for the bad move")
    f.check(got and got[0].startswith("info string") and "e1e3" in got[0],
            "it names the move: %r" % got)
    got = search(e, "go depth 3")
    f.equal(got[-1].split()[:2], ["bestmove", "h5f7"], "the position before the bad move")
    # A refused FEN keeps the position.
    for fen in ["8/8/8/8 w - - 0 1", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1",
                "k7/8/8/8/8/8/8/7R w - - 0 1", ""]:
        e.send("position fen " + fen)
        got = ready(e)
        f.check(len(got) == 1 and got[0].startswith("info string"),
                "refused FEN %r: %r" % (fen, got))
    got = search(e, "go depth 3")
    f.equal(got[-1].split()[:2], ["bestmove", "h5f7"], "the position stayed")
    e.send("position", "position sideways", "go depth x", "stop", "ponderhit")
    got = e.read_until(is_best)
    f.check(sum(1 for l in got if l.startswith("info string")) >= 3, "bad forms: info strings")


# go fields and option values that are refused: the line, and the reason of
# its one "info string Error (<reason>): <line>".
BAD_GO_FIELDS = [
    ("go nodes 5000 depth abc", "depth is not a number"),
    ("go nodes 5000 depth 0", "depth is 1 to 256"),
    ("go nodes 5000 depth 257", "depth is 1 to 256"),
    ("go nodes 5000 depth 3x", "depth is not a number"),
    ("go nodes 5000 mate -1", "mate is 1 to 256"),
    ("go nodes 5000 movetime -1", "movetime is 0 to 2147483647"),
    ("go nodes 5000 movetime 1.5", "movetime is not a number"),
    ("go nodes 5000 wtime x", "wtime is not a number"),
    ("go nodes 5000 btime 2147483648", "btime is -2147483648 to 2147483647"),
    ("go nodes 5000 winc -10", "winc is 0 to 2147483647"),
    ("go nodes 5000 binc ten", "binc is not a number"),
    ("go nodes 5000 movestogo -1", "movestogo is 0 to 10000"),
    ("go depth 2 nodes 0", "nodes is 1 to 9223372036854775807"),
    ("go depth 2 nodes 99999999999999999999", "nodes is 1 to 9223372036854775807"),
    ("go nodes 5000 depth", "depth has no value"),
]
BAD_OPTIONS = [
    ("setoption name Hash value lots", "Hash is not a number"),
    ("setoption name Hash value 0", "Hash is 1 to 1048576"),
    ("setoption name Hash value 1048577", "Hash is 1 to 1048576"),
    ("setoption name Hash value 16 MB", "Hash is not a number"),
    ("setoption name Move Overhead value -5", "Move Overhead is 0 to 5000"),
    ("setoption name Move Overhead value 5001", "Move Overhead is 0 to 5000"),
    ("setoption name Move Overhead value", "Move Overhead is not a number"),
    ("setoption name Threads value 0", "Threads is 1 to 64"),
    ("setoption name Threads value 2.5", "Threads is not a number"),
    ("setoption name Ponder value maybe", "Ponder is true or false"),
]


def refused_numbers(f, e):
    start(e)
    for line, why in BAD_OPTIONS:
        e.send(line)
        f.equal(ready(e), ["info string Error (%s): %s" % (why, line)], line)
    # The search runs without the refused field: the interface waits for
    # its move.
    e.send("position startpos")
    for line, why in BAD_GO_FIELDS:
        got = search(e, line)
        f.equal([l for l in got if l.startswith("info string")],
                 ["info string Error (%s): %s" % (why, line)], line)
    # Good values at the ends of their ranges, and a clock below zero.
    for line in ["setoption name Hash value 1", "setoption name Move Overhead value 0",
                 "setoption name Move Overhead value 5000", "setoption name Threads value 64",
                 "setoption name Threads value 1", "setoption name Hash value 32"]:
        e.send(line)
        f.equal(ready(e), [], line)
    got = search(e, "go wtime -20 btime -20 winc 0 binc 0 movestogo 0 depth 256 nodes 3000 mate 256")
    f.equal([l for l in got if l.startswith("info string")], [], "good fields are taken")


# Every form of go, with one and with four threads: the end of the input
# ends the search and the program, which still gives its move.
END_OF_INPUT_GOS = ["go", "go infinite", "go ponder", "go depth abc", "go lightly 4",
                    "go searchmoves e2e4 d2d4", "go depth 256", "go nodes 9000000000000",
                    "go mate 200", "go movetime 100000000", "go wtime 100000000 btime 100000000",
                    "go ponder wtime 100000000 btime 100000000", "go movestogo 1"]


def end_of_input_scenarios():
    scenarios = []
    for threads in (1, 4):
        for go in END_OF_INPUT_GOS:
            for wait in (False, True):
                def scenario(f, e, threads=threads, go=go, wait=wait):
                    start(e)
                    e.send("setoption name Threads value %d" % threads, "position startpos", go)
                    if wait:
                        # The search under way when the input ends.
                        e.send("isready")
                        e.read_until(lambda l: l == "readyok")
                    rc, got = e.end_input()
                    f.equal((rc, [l for l in got if is_best(l)][-1:] != []), (0, True),
                            "%s, %d thread(s): exit status, bestmove" % (go, threads))
                scenario.__name__ = "end of input after %s, %d thread(s)%s" % (
                    go, threads, ", searching" if wait else "")
                scenarios.append(scenario)
    return scenarios


def mate_and_stalemate(f, e):
    start(e)
    for fen, score in [("R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1", "mate 0"),
                       ("k7/2Q5/1K6/8/8/8/8/8 b - - 0 1", "cp 0")]:
        got = search(e, "position fen " + fen, "go wtime 1000 btime 1000")
        f.equal(got, ["info depth 0 score " + score, "bestmove 0000"], "go on " + fen)
    e.send("position fen R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1", "go infinite")
    time.sleep(0.3)
    f.equal(ready(e), ["info depth 0 score mate 0"], "go infinite on a mate waits")
    f.equal(search(e, "stop"), ["bestmove 0000"], "bestmove 0000 after stop")


def console_unchanged(f, e):
    # The first command decides: a later uci is an unknown console command.
    e.send("fen", "uci")
    got = e.sync()
    f.equal(got[-1], "Unrecognized command: uci", "uci after another command")


# go perft counts from the Debian package's stockfish, a trusted oracle: a
# position with promotions and castling, and one where the en-passant capture
# would expose the king along its rank.
PERFTS = [
    ("fen r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 3,
     {"c4c5": 1409, "d2d4": 1643, "f3d4": 1687, "b4c5": 1352, "f1f2": 1623, "g1h1": 1753}),
    ("fen 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1 moves e2e4", 2,
     {"f4f3": 12, "d6d5": 13, "c7c6": 12, "c7c5": 13, "h4g5": 12, "h5b5": 4, "h5c5": 11,
      "h5d5": 12, "h5e5": 10, "h5f5": 12, "h5g5": 11, "h5h6": 12, "h5h7": 12, "h5h8": 12,
      "h4g3": 9, "h4g4": 10}),
    ("fen 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", 1, {}),
]


def perft_and_d(f, e):
    start(e)
    for position, depth, counts in PERFTS:
        e.send("position " + position, "go perft %d" % depth)
        got = ready(e)
        rows = got[:-3]
        f.equal(got[-3:], ["", "Nodes searched: %d" % sum(counts.values()), ""],
                "go perft %d: the sum after an empty line" % depth)
        f.equal({m: int(n) for m, n in (r.split(": ") for r in rows if ": " in r)}, counts,
                "go perft %d of %s: the moves and their counts" % (depth, position))
        f.equal(len(rows), len(counts), "one line a move, nothing else: %r" % rows)
    for bad in ["go perft 0", "go perft -1", "go perft x", "go perft", "go perft 11",
                "go perft 2 3"]:
        e.send("position startpos", bad)
        got = ready(e)
        f.check(len(got) == 1 and got[0].startswith("info string "),
                "%s: one info string: %r" % (bad, got))
    # d: the console's picture of the position, then its FEN.
    fen = "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2"
    e.send("position startpos moves e2e4 e7e5 g1f3", "d")
    disp, _, _ = run_batch(e.proc.args[0], ["setboard " + fen, "disp"])
    f.equal(ready(e), disp.splitlines() + ["Fen: " + fen], "d after three moves")


def perft_at_end_of_input(f, e):
    # The input ends right after go perft: the counts, then the program ends.
    out, _, rc = run_batch(e.proc.args[0], ["uci", "position startpos", "go perft 2"])
    lines = out.splitlines()
    f.equal((rc, lines[-3:]), (0, ["", "Nodes searched: 400", ""]), "go perft at end of input")
    f.check(not any(is_best(l) for l in lines), "no bestmove after go perft")


def quit_during_search(f, e):
    start(e)
    e.send("position startpos", "go infinite")
    time.sleep(0.2)
    e.send("quit")
    try:
        f.equal(e.proc.wait(timeout=10), 0, "quit during a search ends the program")
    except Exception:
        f.check(False, "quit during a search ends the program")


SCENARIOS = [handshake, isready_and_stop_during_a_search, ponder_and_ponderhit, limits,
             long_position, bad_input, mate_and_stalemate, console_unchanged,
             quit_during_search, perft_and_d, perft_at_end_of_input,
             refused_numbers] + end_of_input_scenarios()


def main():
    run_scenarios(sys.argv[1], SCENARIOS, workers=4)


if __name__ == "__main__":
    main()
