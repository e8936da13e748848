#!/usr/bin/env python3
"""Check that the match harness notices every kind of failure.

    selftest.py [PEER_UNDER_TEST] [OPPONENT]

A peer engine (hoichess by default, against fairymax) is made to misbehave
at its sixth move through faulty_engine.py, one fault per xboard run, all
runs side by side; each run must be judged as expected.  Takes about half a
minute.  Exit status 0 when every fault was told apart.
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
    # A clean run must also pass the harness as a whole.
    if fault == "none":
        ok = ok and not res.faults("first") and not res.unfinished()
    if fault == "hang":
        ok = ok and res.hung == ["first"] and any(
            f.startswith("hang") for f in res.faults("first"))
    detail = "game: %s %s {%s}; complaints: %d" % (
        g.result, g.kind, g.reason, len(res.complaints["first"]))
    return fault, ok, detail, work


def main():
    subject = sys.argv[1] if len(sys.argv) > 1 else "hoichess"
    opponent = sys.argv[2] if len(sys.argv) > 2 else "fairymax"
    root = tempfile.mkdtemp(prefix="gui-selftest-")
    failed = 0
    with concurrent.futures.ThreadPoolExecutor(len(EXPECTED)) as pool:
        jobs = [pool.submit(run_one, root, f, subject, opponent)
                for f in EXPECTED]
        for job in jobs:
            fault, ok, detail, work = job.result()
            print("%-9s %s  %s" % (fault, "ok  " if ok else "FAIL", detail))
            if not ok:
                failed += 1
                print("          logs in", work)
    if not failed:
        shutil.rmtree(root, ignore_errors=True)
    print("%d of %d fault runs judged as expected" % (
        len(EXPECTED) - failed, len(EXPECTED)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
