"""The log-likelihood ratio of bench/match --sprt against figures worked out
by other means: the bounds, a two-outcome case whose nearest distributions
have a closed form, the normal approximation of the ratio on a spread of
results, and the verdicts of a test fed pair by pair.  Then what a pair
counts for in the test when a game went wrong (judged from made-up game
records, no game is played), the command line's values that start with a
minus sign, the opening set, the options of both sides, and a run refused
before its first game when a program is not installed."""
import io
import math
import os
import queue
import runpy
import subprocess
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

failures = []


def near(got, want, tol, what):
    if not abs(got - want) <= tol:
        failures.append("%s: %r, expected %r (within %g)" % (what, got, want, tol))


CLEAN = {"exit_code": 0, "quit_seen": True}
CRASH = {"signal": 11, "signal_name": "SIGSEGV"}
EXITED = {"exit_code": 0}   # ended by itself, not asked to quit

# A pair of games (the engine under test has White in the first): each
# game's PGN result and closing comment (None: not in the PGN), the exit
# records of the engine and the peer (None: no record, it was still running
# after the GUI had ended), and what else the run showed -> the pair's
# points in the test, None when it is left out.
PAIRS = [
    ("clean pair", [("1-0", "White mates"), ("1/2-1/2", "Draw by repetition")],
     CLEAN, CLEAN, {}, 1.5),
    ("engine's crash scored by xboard as a time loss, the second game not played",
     [("0-1", "White loses on time"), None], CRASH, CLEAN, {}, 0.0),
    ("engine's crash before any game reached the PGN", [None, None],
     {"exit_code": 1}, CLEAN, {}, 0.0),
    ("engine's disconnect in the second game", [("1-0", "White mates"), None],
     EXITED, CLEAN, {}, 1.0),
    ("peer's crash", [("1-0", "Black loses on time"), None], CLEAN, CRASH, {}, 2.0),
    ("engine's illegal move", [("1/2-1/2", "Draw by repetition"),
                               ("1-0", "Illegal move: a1c4 (by Black)")],
     CLEAN, CLEAN, {}, 0.5),
    ("engine's time loss", [("1-0", "White mates"), ("1-0", "Black loses on time")],
     CLEAN, CLEAN, {}, 1.0),
    ("engine's false claim", [("0-1", "False draw claim by White"),
                              ("0-1", "Black mates")], CLEAN, CLEAN, {}, 1.0),
    ("a draw on time without mating material", [("1/2-1/2", "White wins on time"),
                                                ("0-1", "Black mates")],
     CLEAN, CLEAN, {}, 1.5),
    ("engine hung: still running after the GUI had ended", [("1-0", "White mates"), None],
     None, CLEAN, {"timed_out": True}, 1.0),
    ("peer hung", [None, None], CLEAN, None, {}, 2.0),
    ("engine still thinking, far past its clock, at the run's time bound",
     [("1-0", "White mates"), None], CLEAN, CLEAN,
     {"timed_out": True, "asked": 1000, "clock": 3000, "last": 40000}, 1.0),
    ("the run's time bound with the engine on move inside its clock",
     [("1-0", "White mates"), None], CLEAN, CLEAN,
     {"timed_out": True, "asked": 38000, "clock": 3000, "last": 40000}, None),
    ("unfinished, nobody to blame", [("1-0", "White mates"), ("*", "")],
     CLEAN, CLEAN, {}, None),
    ("engine given options, crashed before it had them", [None, None], CRASH, CLEAN,
     {"options": True}, 0.0),
    ("engine given an option it does not offer",
     [("1-0", "White mates"), ("0-1", "Black mates")], CLEAN, CLEAN,
     {"options": True}, None),
    ("harness fault: the peer not set up as asked",
     [("1-0", "White mates"), ("0-1", "Black mates")], CLEAN, CLEAN,
     {"harness": True}, None),
]


def pair_result(games, first, second, run):
    res = match.Run_Result(tempfile.gettempdir(), 2)
    res.timed_out = run.get("timed_out", False)
    for which, st in (("first", first), ("second", second)):
        if st is None:
            res.hung.append(which)
        else:
            res.status[which] = [st]
    res.asked["first"] = run.get("asked")
    res.clock["first"] = run.get("clock")
    res.last_stamp = run.get("last")
    if run.get("harness"):
        res.harness.append("second engine did not receive its options")
    if run.get("options"):
        res.expect["first"] = res.to_send["first"] = {"UCI_Elo": "1500"}
        res.check_options()
        res.check_sent()
    for n, game in enumerate(games, 1):
        g = match.Game(n)
        if game:
            g.result, g.reason = game
        res.games.append(g)
    res.judge()
    return res


def check_pairs():
    """Each pair through the monitor that feeds bench/match's test: a game
    an engine failed is its loss; a harness fault or a game nobody is to
    blame for leaves the pair out."""
    stderr, sys.stderr = sys.stderr, io.StringIO()
    stdout, sys.stdout = sys.stdout, io.StringIO()
    try:
        for what, games, first, second, run, want in PAIRS:
            res = pair_result(games, first, second, run)
            test = sprt.Test(0, 10)
            monitor = bench_match.Monitor(queue.Queue(), 2, test)
            monitor.pair_done("pair", res, 2, not res.harness)
            got = None if not sum(test.counts) else test.counts.index(1) / 2
            if got != want or monitor.left_out != (want is None):
                failures.append("%s: the test counted %r (left out %d), expected %r"
                                % (what, got, monitor.left_out, want))
            # A fault that cost the engine a game is in its fault list.
            charged = [g for g in res.games if g.loser == "first"]
            if charged and not res.faults("first"):
                failures.append("%s: no fault listed for the engine" % what)
    finally:
        sys.stderr, sys.stdout = stderr, stdout


# Command lines of bench/match -> (sprt, engine_options, out), or None when
# argparse must refuse the line.
COMMAND_LINES = [
    (["e", "--sprt", "-5,0"], ("-5,0", None, None)),
    (["e", "--sprt=-5,0"], ("-5,0", None, None)),
    (["e", "--sprt", "-5,0", "--games", "4"], ("-5,0", None, None)),
    (["e", "--spr", "-5,0"], ("-5,0", None, None)),   # an abbreviation
    (["e", "--engine-options", "-x=1", "--sprt", "-10,-5"], ("-10,-5", "-x=1", None)),
    (["e", "--sprt", "0,5", "--out", "-dir"], ("0,5", None, "-dir")),
    (["e", "--sprt=-5,0", "--out=-d"], ("-5,0", None, "-d")),
    # An option after an option is not taken for its value.
    (["e", "--out", "--keep-all"], None),
    (["e", "--out", "--keep"], None),
    (["e", "--sprt"], None),
    # After "--" every word is a positional argument.
    (["--", "-e"], (None, None, None)),
]


def check_command_lines():
    ap = bench_match.parser()
    ap.exit_on_error = False
    stderr, sys.stderr = sys.stderr, io.StringIO()
    try:
        for argv, want in COMMAND_LINES:
            try:
                a = match.parse_args(ap, argv)
                got = (a.sprt, a.engine_options, a.out)
            except (SystemExit, Exception):
                got = None
            if got != want:
                failures.append("bench/match %s: %r, expected %r" % (
                    " ".join(argv), got, want))
    finally:
        sys.stderr = stderr


def check_missing_programs():
    """A peer or an engine that is not there fails every game it would play
    (once counted as the engine's unfinished games): bench/match refuses the
    run up front, naming it, and plays nothing."""
    script = os.path.join(HERE, "..", "bench", "match")
    here = os.path.abspath(sys.executable)
    for argv, named in (([here, "--peers", "no-such-peer-engine"], "no-such-peer-engine"),
                        (["/no/such/engine", "--peers", "fairymax"], "/no/such/engine")):
        with tempfile.TemporaryDirectory() as out:
            r = subprocess.run([sys.executable, script] + argv + ["--games", "2", "--out", out],
                               capture_output=True, text=True, timeout=60)
            played = os.listdir(out)
        if r.returncode != 2 or named not in r.stderr or "not installed" not in r.stderr \
                or played:
            failures.append("bench/match %s: exit %d, %r, files %r" % (
                " ".join(argv), r.returncode, r.stderr.strip()[-200:], played))


def check_player_options():
    """--engine-options and --peer-options as bench/match hands them to the
    harness: each side's command, protocol, options, and what must be
    shown to have arrived."""
    saved = dict(match.PEERS)
    sf = saved["stockfish"]
    # (engine, peers, engine options, peer options, uci) -> {name played
    # under: (command, uci, options, options xboard must send, UCI options
    # the engine must have had)}
    cases = [
        (("/b/new", ["stockfish"], None, "MultiPV=2", False),
         {"/b/new": None,
          "stockfish": (["stockfish"], True, sf["options"] + ",MultiPV=2", "MultiPV=2",
                        dict(sf["expect"], MultiPV="2"))}),
        (("/b/new", ["env A=1 /b/base"], "Elo=1500", "Elo=1500,MultiPV=3", False),
         {"engine: /b/new": (["/b/new"], False, "Elo=1500", "Elo=1500", None),
          "env A=1 /b/base": (["env", "A=1", "/b/base"], False, "Elo=1500,MultiPV=3",
                              "Elo=1500,MultiPV=3", None)}),
        (("/b/new", ["uci:/b/base --x y"], "UCI_Elo=1500", "UCI_Elo=1400", True),
         {"engine: /b/new": (["/b/new"], True, "UCI_Elo=1500", "UCI_Elo=1500",
                             {"UCI_Elo": "1500"}),
          "uci:/b/base --x y": (["/b/base", "--x", "y"], True, "UCI_Elo=1400",
                                "UCI_Elo=1400", {"UCI_Elo": "1400"})}),
        # The same program on both sides: the engine's options stay its own.
        (("/b/t", ["/b/t"], "MultiPV=2", None, False),
         {"engine: /b/t": (["/b/t"], False, "MultiPV=2", "MultiPV=2", None),
          "/b/t": None}),
        (("/b/t", ["/b/t"], None, None, True), {"uci:/b/t": None}),
    ]
    try:
        for args, want in cases:
            match.PEERS.clear()
            match.PEERS.update(saved)
            engine = bench_match.register_options(*args)
            if engine not in want:
                failures.append("options %r: the engine plays as %r" % (args, engine))
            for name, entry in want.items():
                got = match.PEERS.get(name)
                if entry is None:
                    if got is not None:
                        failures.append("options %r: %r has an entry %r" % (args, name, got))
                    continue
                got = got and (got["cmd"], got.get("uci", False), got.get("options"),
                               got.get("sent"), got.get("expect"))
                if got != entry:
                    failures.append("options %r: %r is %r, expected %r" % (
                        args, name, got, entry))
        for bad in ("MultiPV", "=2", "MultiPV=2,,Elo"):
            try:
                bench_match.register_options("/b/t", ["/b/t"], None, bad, False)
                failures.append("options %r accepted" % bad)
            except ValueError:
                pass
    finally:
        match.PEERS.clear()
        match.PEERS.update(saved)


def check_openings():
    """bench/openings.fen, the test's default openings: thousands of
    distinct, well-formed positions; and the builder's quiet-position
    tests on positions whose answer is known."""
    path = os.path.join(HERE, "..", "bench", "openings.fen")
    with open(path, encoding="utf-8") as f:
        lines = [l.strip() for l in f if l.strip()]
    if len(lines) < 2000:
        failures.append("openings: only %d positions" % len(lines))
    keys = set()
    for line in lines:
        fields = line.split()
        ranks = fields[0].split("/") if fields else []
        squares = [sum(int(c) if c.isdigit() else 1 for c in r) for r in ranks]
        if len(fields) != 6 or squares != [8] * 8 or fields[1] not in "wb" or \
                fields[0].count("K") != 1 or fields[0].count("k") != 1:
            failures.append("openings: not a FEN: %r" % line)
        keys.add(" ".join(fields[:4]))
    if len(keys) != len(lines):
        failures.append("openings: %d repeated positions" % (len(lines) - len(keys)))
    build = types.SimpleNamespace(**runpy.run_path(
        os.path.join(HERE, "..", "bench", "openings"), run_name="openings"))
    after_exd5 = "rnbqkbnr/ppp1pppp/8/3P4/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 2"
    en_passant = "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3"
    for fen, move, capture, level in ((after_exd5, "d8d5", True, False),
                                      (after_exd5, "g8f6", False, False),
                                      (en_passant, "e5f6", True, True),
                                      (en_passant, "e5e6", False, True)):
        if (build.is_capture(fen, move), build.material_level(fen)) != (capture, level):
            failures.append("openings: %s %s: capture %s, level %s expected" % (
                fen, move, capture, level))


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

    check_pairs()
    check_command_lines()
    check_openings()
    check_player_options()
    check_missing_programs()

    for f in failures:
        print("FAIL: " + f)
    print("%d passed, %d failed" % (1 if not failures else 0, 1 if failures else 0))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
