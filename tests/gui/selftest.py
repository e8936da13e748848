#!/usr/bin/env python3
"""Check that the match harness notices every kind of failure.

    selftest.py [PEER_UNDER_TEST] [OPPONENT]

A peer engine (hoichess by default, against fairymax) is made to misbehave
at its sixth move through faulty_engine.py, one fault per xboard run, all
runs side by side; each run must be judged as expected.  The check that a
peer really had its options is tried on made-up records and, where the
peers and polyglot are installed, on real runs: UCI_LimitStrength given as
1 must reach stockfish, given as "true" (which polyglot drops) must be a
harness fault; ethereal must get no SyzygyPath, and does when xboard keeps
its table formats (a harness fault); an option added to a peer must be
sent by xboard, and one the peer does not offer is a harness fault.  Takes
about half a minute.  Exit status 0 when every fault was told apart.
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
    limit = {"UCI_LimitStrength": "true", "UCI_Elo": "1600"}
    one_thread = {"Threads": "1", "SyzygyPath": None}
    announced = ["option name Threads type spin default 1 min 1 max 2048",
                 "option name SyzygyPath type string default <empty>",
                 "option name UCI_LimitStrength type check default false",
                 "option name UCI_Elo type spin default 1350 min 1350 max 2850"]
    clean = {"exit_code": 0, "quit_seen": True}
    crashed = {"signal": 11, "signal_name": "SIGSEGV"}
    cases = [
        # options wanted, setoption lines the engine received, the "option"
        # lines it wrote, how it ended -> harness faults expected
        (limit, ["setoption name UCI_LimitStrength value true",
                 "setoption name UCI_Elo value 1600"], [], clean, 0),
        (limit, ["setoption name UCI_Elo value 1600"], [], clean, 1),
        (limit, ["setoption name UCI_LimitStrength value true",
                 "setoption name UCI_Elo value 2850",
                 "setoption name UCI_LimitStrength value false"], [], clean, 2),
        (limit, [], [], clean, 2),
        # A default is in force until a setoption changes it.
        (limit, ["setoption name UCI_Elo value 1600"], announced, clean, 1),
        (one_thread, [], announced, clean, 0),
        (one_thread, ["setoption name Threads value 7"], announced, clean, 1),
        (one_thread, [], ["option name Threads type spin default 7 min 1 max 8"], clean, 1),
        # An option that must never be sent, even with its default.
        (one_thread, ["setoption name SyzygyPath value <empty>"], announced, clean, 1),
        # A crash before the options came is the engine's fault; one after
        # an option it must never get is the harness's.
        (limit, [], [], crashed, 0),
        (one_thread, ["setoption name SyzygyPath value /t"], announced, crashed, 1),
    ]
    for want, lines, options, end, faults in cases:
        res = match.Run_Result(tempfile.gettempdir(), 0)
        res.expect["second"] = want
        res.status["second"] = [dict(end, setoptions=lines, uci_options=options)]
        res.check_options()
        if len(res.harness) != faults:
            return False, "%r %r: %d harness faults, not %d" % (
                lines, options, len(res.harness), faults)
    return True, "%d cases" % len(cases)


def run_peer(root, label, base, entry, want_fault, opponent):
    """One game against a peer set up as entry(base) (an entry of
    match.PEERS); a harness fault must show exactly when want_fault."""
    name = "%s-%s" % (base, label.replace(" ", "-"))
    match.PEERS[name] = entry(base)
    work = os.path.join(root, name)
    res = match.run_xboard(work, opponent, name, 1, match.Time_Control("40/6"),
                           elo=1600, max_moves=10, timeout=120)
    ok = bool(res.harness) == want_fault
    detail = "harness faults: %s" % ("; ".join(res.harness) or "none")
    return label, ok, detail, work


def limit_given_as(text):
    def entry(base):
        peer = dict(match.PEERS[base])
        peer["options"] = peer["options"].replace(
            "UCI_LimitStrength=1", "UCI_LimitStrength=" + text)
        return peer
    return entry


def adding(options):
    return lambda base: match.with_options(base, options)


# Real runs against a peer: (label, peer, its entry, harness fault
# expected).  UCI_LimitStrength given as 1 reaches stockfish; given as
# "true", polyglot drops it.  ethereal with xboard's table formats left as
# they are gets "setoption name SyzygyPath" (and dies of it).  An option
# given to an engine must show in xboard's log as sent: one hoichess offers
# is, one it does not offer is not; through polyglot it must also be in
# force in stockfish.
PEER_RUNS = [
    ("uci 1", "stockfish", limit_given_as("1"), False),
    ("uci true", "stockfish", limit_given_as("true"), True),
    ("ethereal", "ethereal", lambda base: dict(match.PEERS[base]), False),
    ("egt path", "ethereal", lambda base: {
        k: v for k, v in match.PEERS[base].items() if k != "no_tables"}, True),
    ("xb option", "hoichess", adding("search_failsoft=0"), False),
    ("no option", "hoichess", adding("no_such_option=1"), True),
    ("uci option", "stockfish", adding("MultiPV=2"), False),
]


def main():
    subject = sys.argv[1] if len(sys.argv) > 1 else "hoichess"
    opponent = sys.argv[2] if len(sys.argv) > 2 else "fairymax"
    root = tempfile.mkdtemp(prefix="gui-selftest-")
    failed = 0
    with concurrent.futures.ThreadPoolExecutor(len(EXPECTED) + len(PEER_RUNS)) as pool:
        jobs = [pool.submit(run_one, root, f, subject, opponent)
                for f in EXPECTED]
        # UCI options through polyglot, where the peers are installed.
        env_path = match.GAMES_DIR + os.pathsep + os.environ.get("PATH", "")
        for label, base, entry, want_fault in PEER_RUNS:
            if all(shutil.which(p, path=env_path)
                   for p in ("polyglot", match.PEERS[base]["cmd"][0])):
                jobs.append(pool.submit(run_peer, root, label, base, entry,
                                        want_fault, opponent))
            else:
                print("(%s or polyglot not installed: %s not checked)" % (
                    base, label))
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
