"""How bench/match counts the games of xboard's PGN files.  xboard saves a
game twice when its flag falls as the mating move is played: "Black wins on
time", then "Xboard adjudication: Checkmate", and a copy of each; its match
score counts the first.  So must the harness: once, by the first end, in
the score, the fault columns, the SPRT's pairs and the peer's PGN file.
Games that only look alike (the pair's two games from one opening, games
that repeat each other's moves, a game in another round) are never taken
for copies.  No game is played: the pairs' PGN files are written here."""
import io
import os
import queue
import runpy
import shutil
import sys
import tempfile
import types

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "bench"))
import sprt  # noqa: E402
# bench/match has no .py name: its definitions, run as a module of its own.
bench_match = types.SimpleNamespace(**runpy.run_path(
    os.path.join(HERE, "..", "bench", "match"), run_name="bench_match"))
match = bench_match.match

# One pair's games.pgn: game 1 (the engine White) saved twice, its flag
# having fallen as it mated; game 2 the same moves, colours swapped.
FIXTURE = os.path.join(HERE, "data", "xboard_saved_twice.pgn")

failures = []


def check(got, want, what):
    if got != want:
        failures.append("%s: %r, expected %r" % (what, got, want))


def run_result(work, text, games):
    """The pair as bench/match judges it, from a folder holding only the
    PGN file (no log: both engines ended cleanly)."""
    with open(os.path.join(work, "games.pgn"), "w", encoding="utf-8") as f:
        f.write(text)
    res = match.Run_Result(work, games)
    res.analyse()
    return res


def check_fixture(work):
    """The double save through everything bench/match does with a pair:
    its tally (score, fault columns, games), the SPRT's pair, the peer's
    PGN file."""
    with open(FIXTURE, encoding="utf-8") as f:
        text = f.read()
    res = run_result(work, text, 2)
    check([(g.number, g.result, g.kind, g.loser, g.plies) for g in res.games],
          [(1, "0-1", "time", "first", 3), (2, "1-0", "normal", None, 3)],
          "fixture: the games as judged (game 1 by its first end)")
    check(len([n for n in res.gui_notes if "saved twice" in n]), 1,
          "fixture: the copy is noted")

    tally = bench_match.Tally("glaurung", match.Time_Control("5+0.1"))
    stdout, sys.stdout = sys.stdout, io.StringIO()
    stderr, sys.stderr = sys.stderr, io.StringIO()
    try:
        bad = tally.add(res, work)
        test = sprt.Test(0, 10)
        monitor = bench_match.Monitor(queue.Queue(), 2, test)
        monitor.pair_done("pair", res, 2, True)
    finally:
        sys.stdout, sys.stderr = stdout, stderr
    check((tally.games, tally.w, tally.d, tally.l), (2, 0, 0, 2), "fixture: games, +win =draw -loss")
    check(tally.kinds, dict(dict.fromkeys(bench_match.KINDS, 0), time=1),
          "fixture: the engine's faults (one time loss)")
    check(sum(tally.peer_kinds.values()), 0, "fixture: the peer's faults")
    check(bad, True, "fixture: the pair has a fault (its logs are kept)")
    check([d.split(": ", 1)[1] for d in tally.details],
          ["game 1: time (Black wins on time)"], "fixture: the fault's details")
    check((test.counts, monitor.left_out), ([1, 0, 0, 0, 0], 0),
          "fixture: the SPRT's pair (0 points: both games lost)")
    row = bench_match.summary([tally])[0]
    check((row["games"], row["w"], row["l"], row["time"]), (2, 0, 2, 1),
          "fixture: summary.json's row")

    # The peer's PGN file gets each game once, game 1 as first saved.
    combined = os.path.join(work, "glaurung.pgn")
    bench_match.append_games(combined, res)
    with open(combined, encoding="utf-8") as f:
        games = match.split_pgn(f.read())
    check([(match.pgn_tags(g)["Round"], match.pgn_ending(g)) for g in games],
          [("1", ("0-1", "Black wins on time")),
           ("2", ("1-0", "Xboard adjudication: Checkmate"))], "fixture: the peer's PGN file")


OPENING = "r1bqkbnr/pppp1ppp/2n5/4p3/2B1P3/8/PPPP1PPP/RNBQK1NR w KQkq - 2 1"
START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
ENGINE, PEER = "Trevlin the Chess Engine! v. 1.0", "Glaurung 2.2"
MATE = ["Qh5", "Nf6", "Qxf7#"]            # White mates, from OPENING
BLACK_MATE = ["f3", "e5", "g4", "Qh4#"]   # Black mates, from START
DRAW = ["Qh5", "g6", "Qf3"]
TIME_W, TIME_B = "White wins on time", "Black wins on time"
ADJ = "Xboard adjudication: Checkmate"


def game(rnd, white, black, moves, end, result, fen=OPENING):
    """A game as xboard saves it; rnd None for no Round tag."""
    tags = [("Event", "Computer Chess Game"), ("Site", "vm"), ("Date", "2027.01.04")]
    tags += [("Round", str(rnd))] if rnd is not None else []
    tags += [("White", white), ("Black", black), ("Result", result),
             ("TimeControl", "5+0"), ("FEN", fen), ("SetUp", "1")]
    text = " ".join(("%d. " % (i // 2 + 1) if i % 2 == 0 else "") + m + " {+0.10/8 0.1}"
                    for i, m in enumerate(moves))
    return "\n".join('[%s "%s"]' % t for t in tags) + "\n\n%s\n{%s} %s\n" % (text, end, result)


# A pair's file (the engine White in game 1, Black in game 2) -> the
# entries left out as copies, and the games as judged: (result, kind, the
# engine that lost by a fault); None where the file is not a pair's.
CASES = [
    ("the peer flagged as it mated the engine",
     [game(1, ENGINE, PEER, DRAW, "Draw by repetition", "1/2-1/2"),
      game(2, PEER, ENGINE, MATE, TIME_B, "0-1"), game(2, PEER, ENGINE, MATE, ADJ, "1-0")],
     [2], [("1/2-1/2", "normal", None), ("0-1", "time", "second")]),
    ("the engine flagged as it mated the peer, with Black",
     [game(1, ENGINE, PEER, DRAW, "Draw by repetition", "1/2-1/2"),
      game(2, PEER, ENGINE, BLACK_MATE, TIME_W, "1-0", fen=START),
      game(2, PEER, ENGINE, BLACK_MATE, ADJ, "0-1", fen=START)],
     [2], [("1/2-1/2", "normal", None), ("1-0", "time", "first")]),
    ("the first copy without the mating move",
     [game(1, ENGINE, PEER, MATE[:2], TIME_B, "0-1"), game(1, ENGINE, PEER, MATE, ADJ, "1-0")],
     [1], [("0-1", "time", "first")]),
    ("the later copy shorter",
     [game(1, ENGINE, PEER, MATE, TIME_B, "0-1"), game(1, ENGINE, PEER, MATE[:2], ADJ, "1-0")],
     [1], [("0-1", "time", "first")]),
    ("three saves of one game",
     [game(1, ENGINE, PEER, MATE, TIME_B, "0-1"), game(1, ENGINE, PEER, MATE, ADJ, "1-0"),
      game(1, ENGINE, PEER, MATE, ADJ, "1-0")],
     [1, 2], [("0-1", "time", "first")]),
    # Never copies:
    ("the same moves in the next round, colours swapped",
     [game(1, ENGINE, PEER, MATE, ADJ, "1-0"), game(2, PEER, ENGINE, MATE, ADJ, "1-0")],
     [], [("1-0", "normal", None), ("1-0", "normal", None)]),
    ("the same moves and colours two rounds on (the round between unsaved: no move)",
     [game(1, ENGINE, PEER, MATE, ADJ, "1-0"), game(3, ENGINE, PEER, MATE, ADJ, "1-0")],
     [], None),
    ("the same round, moves that differ",
     [game(1, ENGINE, PEER, MATE, TIME_B, "0-1"), game(1, ENGINE, PEER, DRAW, ADJ, "1-0")],
     [], None),
    ("the same round and moves from another start",
     [game(1, ENGINE, PEER, MATE, TIME_B, "0-1"),
      game(1, ENGINE, PEER, MATE, ADJ, "1-0", fen=START)], [], None),
    ("no round",
     [game(None, ENGINE, PEER, MATE, TIME_B, "0-1"), game(None, ENGINE, PEER, MATE, ADJ, "1-0")],
     [], None),
    ("a copy not right after the game",
     [game(1, ENGINE, PEER, MATE, TIME_B, "0-1"), game(2, PEER, ENGINE, MATE, ADJ, "1-0"),
      game(1, ENGINE, PEER, MATE, ADJ, "1-0")], [], None),
]


def label(entry):
    """An entry of a PGN file as a failure shows it: round, end, plies."""
    return (match.pgn_tags(entry).get("Round"), match.pgn_ending(entry)[1],
            len(match.pgn_moves(entry)))


def check_cases(work):
    for what, games, dropped, want in CASES:
        entries = match.split_pgn("\n".join(games))
        kept, left_out = match.drop_second_saves(entries)
        check(([label(e) for e in kept], [label(b) for _, b in left_out]),
              ([label(e) for i, e in enumerate(entries) if i not in dropped],
               [label(entries[i]) for i in dropped]), "%s: the entries kept and left out" % what)
        if want is None:
            continue
        res = run_result(work, "\n".join(games), len(want))
        check([(g.result, g.kind, g.loser) for g in res.games], want, what)
        # Each game goes to the peer's PGN file once.
        combined = os.path.join(work, "peer.pgn")
        if os.path.exists(combined):
            os.remove(combined)
        bench_match.append_games(combined, res)
        with open(combined, encoding="utf-8") as f:
            check(len(match.split_pgn(f.read())), len(games) - len(dropped),
                  "%s: games in the peer's PGN file" % what)


def main():
    work = tempfile.mkdtemp(prefix="test-match-pgn-")
    try:
        check_fixture(work)
        check_cases(work)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for f in failures:
        print("FAIL: " + f)
    print("%d failures" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
