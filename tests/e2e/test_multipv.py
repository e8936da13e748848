"""Several principal variations and the strength limit, through UCI and
XBoard: the MultiPV lines of every depth (their count, order and distinct
first moves, bestmove from line 1, one line a legal move when there are
fewer), MultiPV 1 exactly as the default, searchmoves and threads with
MultiPV, the options' parsing, the analysis root set (exclude, include),
and strength-limited play: legal, on time, repeatable, a small search.

Each scenario runs its own engine; waits are bounded generously and never
measure speed."""
import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from driver import run_scenarios  # noqa: E402
from test_uci import ready, search, start  # noqa: E402

UCI_INFO = re.compile(r"^info depth (\d+) seldepth \d+( multipv (\d+))? score (cp|mate) (-?\d+)"
                      r"( lowerbound| upperbound)? nodes (\d+) .*?( pv (.*))?$")
# A post line of the XBoard form: depth, score, centiseconds, nodes, SAN.
POST = re.compile(r"^\s*(\d+)\s+(-?\d+)\s+(\d+)\s+(\d+)\s+(\S.*?)\s*$")
# Black to move has two legal moves: the king on h8 goes to g8 or g7 (the
# rook on h1 holds the h-file).
TWO_MOVES = "7k/8/8/8/8/8/8/K6R b - - 0 1"
# White: king, rook and three pawns against a lone king, many moves.
WIDE = "4k3/8/8/8/8/8/3PPP2/R3K3 w Q - 0 1"


def lines_by_depth(got):
    """{depth: [(multipv, score, first move), ...]} of the exact info lines."""
    out = {}
    for l in got:
        m = UCI_INFO.match(l)
        if not m or m.group(6) or not m.group(3):
            continue
        score = int(m.group(5)) if m.group(4) == "cp" else 100000 * (1 if int(m.group(5)) > 0
                                                                    else -1)
        first = m.group(9).split()[0] if m.group(9) else None
        out.setdefault(int(m.group(1)), []).append((int(m.group(3)), score, first))
    return out


def check_lines(f, got, count, what, allowed=None):
    depths = lines_by_depth(got)
    f.check(depths, "%s: MultiPV lines: %r" % (what, got[-4:]))
    for d, rows in depths.items():
        f.equal([r[0] for r in rows], list(range(1, count + 1)),
                "%s, depth %d: lines 1..%d in order" % (what, d, count))
        scores = [r[1] for r in rows]
        f.equal(scores, sorted(scores, reverse=True), "%s, depth %d: best first" % (what, d))
        firsts = [r[2] for r in rows]
        f.equal(len(set(firsts)), len(firsts), "%s, depth %d: distinct root moves %r"
                % (what, d, firsts))
        if allowed is not None:
            f.check(set(firsts) <= set(allowed), "%s: only %r: %r" % (what, allowed, firsts))
    if depths:
        last = depths[max(depths)]
        f.equal(got[-1].split()[1], last[0][2], "%s: bestmove is line 1's move" % what)
    return depths


def uci_lines(f, e):
    start(e)
    got = search(e, "setoption name MultiPV value 3", "position startpos", "go depth 6")
    depths = check_lines(f, got, 3, "startpos MultiPV 3")
    f.equal([l for l in got if l.startswith("info depth") and " multipv " not in l], [],
            "every info line is one of the lines")
    f.equal(sorted(depths), list(range(1, 7)), "every depth 1..6 reported")
    # Fewer legal moves than lines: one line a move.
    got = search(e, "setoption name MultiPV value 5", "position fen " + TWO_MOVES, "go depth 5")
    check_lines(f, got, 2, "two legal moves, MultiPV 5")
    # searchmoves: the lines come from those moves only.
    got = search(e, "setoption name MultiPV value 4", "position startpos",
                 "go depth 4 searchmoves a2a3 g1f3 e2e4")
    check_lines(f, got, 3, "searchmoves of three, MultiPV 4", ["a2a3", "g1f3", "e2e4"])
    # Under a clock, black to move: the scores are Black's.
    got = search(e, "setoption name MultiPV value 2", "position fen k7/8/1K6/8/8/8/8/7R b - - 0 1",
                 "go wtime 3000 btime 3000")
    depths = check_lines(f, got, 1, "one legal move under a clock")
    f.check(all(r[1] < 0 for rows in depths.values() for r in rows), "mated: Black's view")


def multipv_one_is_the_default(f, e):
    def run(extra):
        e.send("ucinewgame", *extra)
        got = search(e, "position startpos moves e2e4 c7c5", "go depth 7")
        # Times vary; nodes, scores and lines do not.
        return [re.sub(r" (nps|time|hashfull) \d+", "", l) for l in got]
    start(e)
    plain = run([])
    f.check(not any(" multipv " in l for l in plain), "no multipv field by default")
    f.equal(run(["setoption name MultiPV value 1"]), plain, "MultiPV 1: the output of the default")
    got = run(["setoption name MultiPV value 2"])
    f.check(any(" multipv 2 " in l for l in got), "MultiPV 2 after 1")
    f.equal(run(["setoption name MultiPV value 1"]), plain, "back to 1: as before")


def uci_threads(f, e):
    start(e)
    e.send("setoption name Threads value 4")
    for _ in range(3):
        got = search(e, "setoption name MultiPV value 3", "position fen " + WIDE, "go depth 7")
        check_lines(f, got, 3, "four threads, MultiPV 3")
    got = search(e, "position startpos", "go movetime 300")
    check_lines(f, got, 3, "four threads under movetime")


def uci_options(f, e):
    got = start(e)
    for option in ["option name MultiPV type spin default 1 min 1 max 64",
                   "option name UCI_LimitStrength type check default false",
                   "option name UCI_Elo type spin default 1600 min 1350 max 1900"]:
        f.check(option in got, "offered: " + option)
    for bad in ["MultiPV value 0", "MultiPV value 65", "MultiPV value two", "UCI_Elo value 1000",
                "UCI_Elo value 2500", "UCI_LimitStrength value maybe"]:
        e.send("setoption name " + bad)
        got = ready(e)
        f.check(len(got) == 1 and got[0].startswith("info string "), "%s: %r" % (bad, got))
    e.send("setoption name multipv value 64", "setoption name UCI_Elo value 1350",
           "setoption name uci_limitstrength value true", "setoption name UCI_LimitStrength value false")
    f.equal(ready(e), [], "good values, any case")
    got = search(e, "position fen " + TWO_MOVES, "go depth 3")
    check_lines(f, got, 2, "the refused values changed nothing")


def limited_game(f, e):
    """A game against itself at the weakest level, with a short clock: every
    move legal, none late, and each search far smaller than a full one."""
    start(e)
    e.send("setoption name UCI_LimitStrength value true", "setoption name UCI_Elo value 1350")
    moves, clock = [], [3000, 3000]
    for ply in range(40):
        e.send("position startpos moves " + " ".join(moves))
        bad = [l for l in ready(e) if "illegal" in l]
        f.equal(bad, [], "every move of the game legal")
        t0 = time.monotonic()
        got = search(e, "go wtime %d btime %d winc 50 binc 50" % tuple(clock))
        used = int((time.monotonic() - t0) * 1000)
        side = ply % 2
        f.check(used < clock[side], "ply %d: %d ms of %d" % (ply, used, clock[side]))
        clock[side] = max(clock[side] - used, 0) + 50
        best = got[-1].split()[1]
        if best == "0000":
            break
        nodes = [int(UCI_INFO.match(l).group(7)) for l in got if UCI_INFO.match(l)]
        f.check(nodes and nodes[-1] < 400000, "a small search: %r" % nodes[-1:])
        moves.append(best)
    f.check(len(moves) >= 10, "the game went on: %r" % moves)


def limited_is_repeatable(f, e):
    """The same level and position give the same move and search; the full
    strength searches more."""
    start(e)
    def run(elo):
        e.send("ucinewgame", "setoption name UCI_LimitStrength value %s" % ("true" if elo else
                                                                            "false"))
        if elo:
            e.send("setoption name UCI_Elo value %d" % elo)
        got = search(e, "position startpos moves d2d4 g8f6 c2c4 e7e6", "go depth 9")
        return [re.sub(r" (nps|time|hashfull) \d+", "", l) for l in got]
    weak = run(1400)
    f.equal(run(1400), weak, "the limited search repeats")
    full = run(0)
    last = [int(UCI_INFO.match(l).group(7)) for l in (weak, full)
            for l in [[x for x in l if UCI_INFO.match(x)][-1]]]
    f.check(last[0] * 4 < last[1], "limited nodes %d, full %d" % tuple(last))


# The strength limit is measured on the classic search's trees.
limited_is_repeatable.one_variant = True


def limited_stop(f, e):
    """Under a limit, go infinite still waits for stop, and stop gets a
    legal move, at a weak level (whose search ends by itself) and near the
    top (whose search is long)."""
    start(e)
    for elo in (1350, 1880):
        e.send("ucinewgame", "setoption name UCI_LimitStrength value true",
               "setoption name UCI_Elo value %d" % elo,
               "position startpos moves e2e4 e7e5 g1f3 b8c6 f1b5 a7a6", "go infinite")
        time.sleep(0.3)
        early = [l for l in ready(e) if l.startswith("bestmove")]
        f.equal(early, [], "%d: no bestmove before stop" % elo)
        got = search(e, "stop")
        e.send("position startpos moves e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 " + got[-1].split()[1])
        f.equal([l for l in ready(e) if "illegal" in l], [], "%d: the move is legal" % elo)


# ---- XBoard

def xboard(e, *lines):
    e.send("xboard", "protover 2", *lines)
    return e.sync()


def post_groups(lines):
    """The post lines as [(depth, score, first SAN move)]."""
    rows = []
    for l in lines:
        m = POST.match(l)
        if m:
            rows.append((int(m.group(1)), int(m.group(2)), m.group(5).split()[0]))
    return rows


def analyse(e, until_depth, *setup):
    """Analyses after the setup lines until a post line of until_depth, then
    exits; returns the post rows."""
    e.send(*setup)
    e.send("analyze")
    got = e.read_until(lambda l: POST.match(l) is not None and
                       int(POST.match(l).group(1)) >= until_depth)
    time.sleep(0.2)
    e.send("exit")
    got += e.sync()
    return post_groups(got)


def check_groups(f, rows, count, what, allowed=None):
    depths = {}
    for d, s, m in rows:
        depths.setdefault(d, []).append((s, m))
    complete = [d for d in depths if len(depths[d]) == count]
    f.check(complete, "%s: a depth with %d lines: %r" % (what, count, rows[-6:]))
    for d, group in depths.items():
        f.check(len(group) <= count, "%s, depth %d: at most %d lines" % (what, d, count))
        firsts = [m for s, m in group]
        f.equal(len(set(firsts)), len(firsts), "%s, depth %d: distinct moves" % (what, d))
        scores = [s for s, m in group]
        f.equal(scores, sorted(scores, reverse=True), "%s, depth %d: best first" % (what, d))
        if allowed is not None:
            f.check(set(firsts) <= set(allowed), "%s: only %r: %r" % (what, allowed, firsts))


def xboard_features(f, e):
    got = xboard(e)
    want = ['feature option="MultiPV -spin 1 1 64"', 'feature option="Limit Strength -check 0"',
            'feature option="Elo -spin 1600 1350 1900"', "feature exclude=1"]
    for w in want:
        f.check(w in got, "announced: " + w)
    f.check(got.index("feature done=1") > max(got.index(w) for w in want if w in got),
            "done=1 comes last")
    for bad in ["option MultiPV=0", "option MultiPV=65", "option MultiPV", "option Elo=1200",
                "option Limit Strength=2", "option Colour=3"]:
        e.send(bad)
        got = e.sync()
        f.check(len(got) == 1 and got[0].startswith("Error ("), "%s: %r" % (bad, got))
    e.send("option MultiPV=2", "option Limit Strength=1", "option Elo=1900",
           "option Limit Strength=0")
    f.equal(e.sync(), [], "good options")


def xboard_analysis_lines(f, e):
    xboard(e, "post", "option MultiPV=3")
    rows = analyse(e, 5, "new", "force")
    check_groups(f, rows, 3, "analysis, MultiPV 3")
    rows = analyse(e, 4, "setboard " + TWO_MOVES)
    check_groups(f, rows, 2, "analysis, two legal moves")


def xboard_exclude(f, e):
    xboard(e, "post", "option MultiPV=4")
    rows = analyse(e, 4, "new", "force", "exclude e2e4", "exclude d2d4", "exclude g1f3")
    check_groups(f, rows, 4, "three moves excluded")
    f.check(not {"e4", "d4", "Nf3"} & {m for d, s, m in rows}, "no excluded move: %r" % rows)
    rows = analyse(e, 4, "exclude all", "include c2c4", "include b2b3")
    check_groups(f, rows, 2, "all excluded but two", ["c4", "b3"])
    rows = analyse(e, 4, "include all")
    check_groups(f, rows, 4, "all included again")
    f.check({"e4", "d4", "Nf3"} & {m for d, s, m in rows}, "the best moves are back: %r" % rows)
    # A new position: every move again.
    e.send("exclude all", "usermove e2e4")
    rows = analyse(e, 4)
    check_groups(f, rows, 4, "after a move, all moves again")
    # Everything excluded: nothing to search, as with no moves.
    e.send("exclude all", "analyze")
    f.equal(post_groups(e.quiet_for(0.5)), [], "exclude all: no lines")
    e.send("exit")
    for bad in ["exclude e2e5", "include zz", "exclude"]:
        e.send(bad)
        got = e.sync()
        f.check(len(got) == 1 and got[0].startswith("Error ("), "%s: %r" % (bad, got))


def xboard_play(f, e):
    """In play: a post line for each line at every depth, and the move is
    line 1's; with the strength limit, a legal move in time."""
    # (The user's move after the handshake's ping: a ping after it would
    # end the search at once, the move coming before the pong.)
    xboard(e, "new", "post", "option MultiPV=2", "st 1")
    e.send("usermove e2e4")
    got = e.read_until(lambda l: l.startswith("move "))
    rows = post_groups(got)
    check_groups(f, rows, 2, "play, MultiPV 2")
    # The move is the first line's of the last depth (SAN there, coordinate
    # text in the move): the same square reached.
    last = max(d for d, s, m in rows)
    first = [m for d, s, m in rows if d == last][0]
    f.equal(re.findall(r"[a-h][1-8]", first)[-1], got[-1].split()[1][2:4],
            "the move is line 1's: %r" % got[-2:])
    e.send("option MultiPV=1", "option Limit Strength=1", "option Elo=1350", "force", "new",
           "level 40 0:05 0", "time 500", "otim 500", "go")
    t0 = time.monotonic()
    got = e.read_until(lambda l: l.startswith("move "))
    f.check(time.monotonic() - t0 < 5, "a limited move in time")
    f.check(re.match(r"^move [a-h][1-8][a-h][1-8]$", got[-1]), "a move: %r" % got[-1])


SCENARIOS = [uci_lines, multipv_one_is_the_default, uci_threads, uci_options, limited_game,
             limited_is_repeatable, limited_stop, xboard_features, xboard_analysis_lines, xboard_exclude,
             xboard_play]


def main():
    run_scenarios(sys.argv[1], SCENARIOS, workers=4, variants=((), ("--style", "modern")))


if __name__ == "__main__":
    main()
