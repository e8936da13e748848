"""Search threads through the protocol: the thread count (XBoard cores, the
console's threads), and games, pondering, interruptions, EPD, BENCH and
self-play with four threads, in the Classic style and again in the Modern
one.  The same scenarios run under ThreadSanitizer in CI; any sanitizer
report fails them."""
import os
import sys
import re
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from driver import moves_in, run_scenarios  # noqa: E402

ITALIAN = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3"


def threads_now(e):
    e.send("threads")
    return e.read_until(lambda l: l.startswith("threads: "))[-1]


def thread_counts(f, e):
    f.equal(threads_now(e), "threads: 1", "one thread by default")
    e.send("xboard", "protover 2")
    f.check("feature smp=1" in e.sync(), "the smp feature is announced")
    e.send("cores 4")
    f.equal(e.sync(), [], "cores 4: no reply")
    f.equal(threads_now(e), "threads: 4", "cores sets the count")
    for bad, why in (("0", "is 1 to 64"), ("65", "is 1 to 64"), ("-2", "is 1 to 64"),
                     ("4x", "is not a number"), ("x", "is not a number"),
                     ("99999999999", "is 1 to 64")):
        e.send("cores " + bad)
        f.equal(e.sync(), ["Error (the thread count %s): cores %s" % (why, bad)],
                "cores %s is refused" % bad)
    e.send("cores")
    f.equal(e.sync(), ["Error (missing argument): cores"], "cores without a count")
    f.equal(threads_now(e), "threads: 4", "a refused count changes nothing")
    e.send("threads 64", "threads 1")
    f.equal(e.sync(), [], "threads 64, then 1")
    f.equal(threads_now(e), "threads: 1", "back to one thread")


def game_with_four_threads(f, e):
    # The engine plays both sides for ten plies under a clock (PLAYOTHER
    # after each of its moves hands it the other side): every move comes in
    # time and the game record grows by one ply each time.
    e.send("xboard", "protover 2", "cores 4", "new", "level 40 1 0", "time 3000", "go")
    for ply in range(10):
        t0 = time.monotonic()
        got = e.read_until(lambda l: l.startswith("move ") or l.startswith("Error"))
        if not f.check(got[-1].startswith("move "), "ply %d: %r" % (ply, got[-1])):
            return
        f.check(time.monotonic() - t0 < 10, "ply %d came in time" % ply)
        # Not after the tenth: a FORCE that reaches a search under way ends
        # it with one more move, as the protocol allows.
        if ply < 9:
            e.send("time 3000", "playother")
    e.send("force")
    e.sync()
    e.send("fen")
    fen = e.read_until(lambda l: l.count("/") == 7)[-1].split()
    f.equal((fen[1], fen[5]), ("w", "6"), "ten plies were played: %s" % " ".join(fen))


def interrupt_with_four_threads(f, e):
    # "?" goes out once the search has printed a thinking line: sent before
    # the search began, it would be read first and leave the search its 60 s.
    e.send("xboard", "protover 2", "cores 4", "force", "setboard " + ITALIAN, "st 60", "go")
    e.read_until(lambda l: re.match(r"\s*\d+\s+-?\d+\s+\d+\s+\d+", l) is not None)
    t0 = time.monotonic()
    e.send("?")
    got = e.read_until(lambda l: l.startswith("move "), timeout=50)
    f.check(time.monotonic() - t0 < 50, "? ends a 60 s search with four threads")
    f.equal(len(moves_in(got)), 1, "one move line")
    f.equal(moves_in(e.quiet_for(0.3)), [], "and nothing after it")


def ponder_with_four_threads(f, e):
    e.send("xboard", "protover 2", "cores 4", "hard", "new", "st 1", "usermove e2e4")
    e.read_until(lambda l: l.startswith("move "))
    time.sleep(1.0)
    for m in ("g1f3", "b1c3"):
        e.send("usermove " + m)
        got = e.read_until(lambda l: l.startswith("move ") or l.startswith("Illegal"))
        f.check(got[-1].startswith("move "), "answer after pondering on %s: %r" % (m, got[-1]))
        time.sleep(0.5)


def quit_while_pondering(f, e):
    e.send("xboard", "protover 2", "cores 4", "hard", "new", "st 1", "usermove d2d4")
    e.read_until(lambda l: l.startswith("move "))
    time.sleep(0.5)
    t0 = time.monotonic()
    rc = e.close()
    f.equal(rc, 0, "quit while four threads ponder: status 0")
    f.check(time.monotonic() - t0 < 20, "quit ends the ponder search")


def uci_with_four_threads(f, e):
    e.send("uci")
    got = e.read_until(lambda l: l == "uciok")
    f.check("option name Threads type spin default 1 min 1 max 64" in got, "the Threads option")

    def ready():
        e.send("isready")
        return e.read_until(lambda l: l == "readyok")[:-1]

    def search(*lines):
        e.send(*lines)
        return e.read_until(lambda l: l.startswith("bestmove"))

    e.send("setoption name Threads value 0", "setoption name Threads value 65",
           "setoption name Threads value four")
    got = ready()
    f.equal(len(got), 3, "three refused counts: %r" % got)
    f.check(all(l.startswith("info string Error (Threads is ") for l in got), "said so: %r" % got)
    e.send("setoption name Threads value 4")
    f.equal(ready(), [], "Threads 4")
    got = search("position startpos moves e2e4", "go movetime 300")
    f.check(got[-1].startswith("bestmove "), "go movetime with four threads: %r" % got[-1])
    got = search("position startpos", "go nodes 20000")
    counts = [int(l.split(" nodes ")[1].split()[0]) for l in got if " nodes " in l]
    # Every thread's nodes count.  Each helper stops at its share (a
    # quarter), whenever it runs; the main thread stops when the sum it
    # sees reaches the limit, and the helpers publish their counts in steps
    # of about 1024 nodes, so on a loaded machine the main thread may see
    # little of them and search up to the whole limit itself.  What no
    # timing can exceed: the limit, the helpers' shares, a step per thread
    # to see the limit and one more to see the stop.
    f.check(counts and max(counts) <= 20000 + 3 * 5000 + 8 * 1024,
            "go nodes with four threads: %s" % counts)
    e.send("position startpos", "go infinite")
    time.sleep(0.3)
    f.equal([l for l in ready() if l.startswith("bestmove")], [], "go infinite: no bestmove")
    got = search("stop")
    f.check(got[-1].startswith("bestmove "), "stop ends four threads: %r" % got[-1])
    got = search("position startpos moves e2e4 e7e5 d1h5 b8c6 f1c4 g8f6", "go depth 6")
    f.equal(got[-1].split()[:2], ["bestmove", "h5f7"], "the mate with four threads")


def analyze_with_four_threads(f, e):
    e.send("xboard", "protover 2", "cores 4", "new", "force", "post", "analyze")
    # The search is under way once its first thinking line is out.
    e.read_until(lambda l: re.match(r"\s*\d+\s+-?\d+\s+\d+\s+\d+", l) is not None)
    e.send(".")
    got = e.read_until(lambda l: l.startswith("stat01:"))
    f.check(int(got[-1].split()[2]) > 0, "stat01 counts nodes: %r" % got[-1])
    e.send("usermove e2e4")
    time.sleep(0.3)
    e.send("exit")
    later = e.sync()
    f.equal([l for l in later if l.startswith("move ")], [], "analysis never moves")


def command_storm(f, e):
    # Searches started and cut short over and over while the thread count
    # changes between them: every search ends with one move, and the engine
    # answers at the end.
    e.send("xboard", "protover 2", "hard", "st 5")
    e.sync()
    moves = 0
    for i in range(20):
        e.send("new", "cores %d" % (1 + i % 8), "go")
        time.sleep(0.05)
        e.send("?")
        got = e.read_until(lambda l: l.startswith("move ") or l.startswith("Error"))
        moves += got[-1].startswith("move ")
    rest = e.sync()
    f.equal(moves, 20, "every search of the storm ended with a move")
    f.equal([l for l in rest if l.startswith("Error") or l.startswith("Illegal")], [],
            "no complaint during the storm")


def tools_with_four_threads(f, e):
    e.send("threads 4", "setboard " + ITALIAN, "bench 6")
    got = e.read_until(lambda l: l.endswith("knps."))
    f.check(any(l.startswith("  6 ") for l in got), "bench searched to depth 6: %r" % got)
    e.send("epd 6k1/5ppp/8/8/8/8/8/R5K1 w - - bm Ra8#;")
    got = e.read_until(lambda l: l.startswith("PASS: ") or l.startswith("FAIL: "))
    f.equal(got[-1], "PASS: 6k1/5ppp/8/8/8/8/8/R5K1 w - - bm Ra8#", "epd bm with four threads")
    # A whole self-play game: every move legal (the board is printed after
    # each), then one result line.
    e.send("sd 2", "playself")
    got = e.read_until(lambda l: l in ("1-0 {White mates}", "0-1 {Black mates}", "1/2-1/2 {Draw}"))
    f.check(not any(l.startswith("Error") or l.startswith("Illegal") for l in got),
            "self-play with four threads: no complaint")
    f.check(sum(l in ("w", "b") or l.startswith(("w ", "b ")) for l in got) > 10,
            "self-play with four threads: a game of more than ten positions")


SCENARIOS = [thread_counts, game_with_four_threads, interrupt_with_four_threads,
             ponder_with_four_threads, quit_while_pondering, tools_with_four_threads,
             command_storm, uci_with_four_threads, analyze_with_four_threads]


def main():
    run_scenarios(sys.argv[1], SCENARIOS, workers=2, closes_itself=(quit_while_pondering,),
                  variants=((), ("--style", "modern")))


if __name__ == "__main__":
    main()
