#!/usr/bin/env python3
"""Check that the match harness notices every kind of failure.

    selftest.py [PEER_UNDER_TEST] [OPPONENT]

A peer engine (hoichess by default, against fairymax) is made to misbehave
at its sixth move through faulty_engine.py, one fault per xboard run, all
runs side by side; each run must be judged as expected.  The check that a
UCI peer really received its options is tried on made-up records and, where
stockfish and polyglot are installed, on two real runs: UCI_LimitStrength
given as 1 must reach stockfish, given as "true" (which polyglot drops) must
be a harness fault.  Takes about half a minute.  Exit status 0 when every
fault was told apart.
"""

import concurrent.futures
import os
import shlex
import shutil
import sys
import tempfile

sys.dont_write_bytecode = True   # no cache files in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import match  # noqa: E402

FAULTY = os.path.join(match.HERE, "faulty_engine.py")

# fault -> (kind of game 1 charged to the engine, complaint expected)
EXPECTED = {
    "none": (None, False),
    "illegal": ("illegal", False),
    "crash": ("crash", False),
    "exit": ("disconnect", False),
    "stall": ("time", False),
    "claim": ("false claim", False),
    "complain": (None, True),
    "reject": ("false claim", True),
    "hang": (None, False),
}


def run_one(root, fault, subject, opponent):
    work = os.path.join(root, fault)
    cmd = " ".join(shlex.quote(a) for a in
                   [sys.executable, FAULTY, fault, "6", subject])
    res = match.run_xboard(work, cmd, opponent, 1, match.Time_Control("40/6"),
                           max_moves=25, timeout=120)
    kind, complaint = EXPECTED[fault]
    g = res.games[0]
    got_kind = g.kind if g.loser == "first" else None
    if g.kind == "unfinished":
        got_kind = "unfinished"
    got_complaint = bool(res.complaints["first"])
    ok = got_kind == kind and got_complaint == complaint
    # A game the engine failed is its loss in bench/match's SPRT.
    if kind is not None and res.points()[0] != 0.0:
        ok = False
    # A clean run must also pass the harness as a whole.
    if fault == "none":
        ok = ok and not res.faults("first") and not res.unfinished()
    if fault == "hang":
        ok = ok and res.hung == ["first"] and any(
            f.startswith("hang") for f in res.faults("first"))
    detail = "game: %s %s {%s}; complaints: %d; SPRT points %s" % (
        g.result, g.kind, g.reason, len(res.complaints["first"]),
        res.points()[0])
    return fault, ok, detail, work


def check_options_offline():
    """The options check on made-up exit records: (ok, detail)."""
    cases = [
        # setoption lines the engine received -> harness faults expected
        (["setoption name UCI_LimitStrength value true",
          "setoption name UCI_Elo value 1600"], 0),
        (["setoption name UCI_Elo value 1600"], 1),
        (["setoption name UCI_LimitStrength value true",
          "setoption name UCI_Elo value 2850",
          "setoption name UCI_LimitStrength value false"], 2),
        ([], 2),
    ]
    for lines, faults in cases:
        res = match.Run_Result(tempfile.gettempdir(), 0)
        res.expect["second"] = {"UCI_LimitStrength": "true", "UCI_Elo": "1600"}
        res.status["second"] = [{"setoptions": lines}]
        res.check_options()
        if len(res.harness) != faults:
            return False, "%r: %d harness faults, not %d" % (
                lines, len(res.harness), faults)
    return True, "%d cases" % len(cases)


def run_options(root, as_given, opponent):
    """stockfish through polyglot with UCI_LimitStrength given as 1 (must
    reach the engine) or as true (polyglot drops it: a harness fault)."""
    name = "stockfish-limit-" + as_given
    peer = dict(match.PEERS["stockfish"])
    peer["options"] = peer["options"].replace(
        "UCI_LimitStrength=1", "UCI_LimitStrength=" + as_given)
    match.PEERS[name] = peer
    work = os.path.join(root, name)
    res = match.run_xboard(work, opponent, name, 1, match.Time_Control("40/6"),
                           elo=1600, max_moves=10, timeout=120)
    want_fault = as_given != "1"
    ok = bool(res.harness) == want_fault
    detail = "harness faults: %s" % ("; ".join(res.harness) or "none")
    return "uci " + as_given, ok, detail, work


def main():
    subject = sys.argv[1] if len(sys.argv) > 1 else "hoichess"
    opponent = sys.argv[2] if len(sys.argv) > 2 else "fairymax"
    root = tempfile.mkdtemp(prefix="gui-selftest-")
    failed = 0
    with concurrent.futures.ThreadPoolExecutor(len(EXPECTED) + 2) as pool:
        jobs = [pool.submit(run_one, root, f, subject, opponent)
                for f in EXPECTED]
        # UCI options through polyglot, where stockfish is installed.
        env_path = match.GAMES_DIR + os.pathsep + os.environ.get("PATH", "")
        if all(shutil.which(p, path=env_path) for p in ("stockfish",
                                                        "polyglot")):
            jobs += [pool.submit(run_options, root, v, opponent)
                     for v in ("1", "true")]
        else:
            print("(stockfish or polyglot not installed: the UCI options "
                  "are checked offline only)")
        ok, detail = check_options_offline()
        print("%-9s %s  %s" % ("options", "ok  " if ok else "FAIL", detail))
        failed += not ok
        for job in jobs:
            fault, ok, detail, work = job.result()
            print("%-9s %s  %s" % (fault, "ok  " if ok else "FAIL", detail))
            if not ok:
                failed += 1
                print("          logs in", work)
    if not failed:
        shutil.rmtree(root, ignore_errors=True)
    total = len(jobs) + 1
    print("%d of %d checks judged as expected" % (total - failed, total))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
