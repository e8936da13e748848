"""bench/soak's plan and tables: the games a cell plays, how many at a time a
core budget holds, and the fault sums over the cells' summaries (no game
is played here)."""
import os
import runpy
import subprocess
import sys
import types

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "..", "bench", "soak")
# The script has no .py name: its definitions, run as a module of its own.
soak = types.SimpleNamespace(**runpy.run_path(SCRIPT, run_name="soak"))

failures = []


def check(got, want, what):
    if got != want:
        failures.append("%s: %r, expected %r" % (what, got, want))


def row(label, w, d, l, clock, **faults):
    r = {"peer": label, "label": label, "tc": "5+0.1", "elo": None, "games": w + d + l,
         "w": w, "d": d, "l": l, "min_clock": clock, "seconds": 1.0}
    for k in soak.COLUMNS:
        r[k] = faults.get(k, 0)
    return r


def main():
    peers = ["fairymax", "hoichess", "phalanx", "sjeng", "stockfish"]
    cells = soak.plan(1500, peers, ["5+0.1", "40/20"], [1, 4], ["xboard", "uci"],
                      [False, True], 14)
    check(len(cells), 16, "cells")
    check({c.games for c in cells}, {20}, "games a peer (1500 over 80 is 18.75, made even)")
    # One side thinks at a time without pondering, both with it.
    jobs = {(c.threads, c.ponder): c.jobs for c in cells}
    check(jobs, {(1, False): 14, (1, True): 7, (4, False): 3, (4, True): 2},
          "games at a time on 14 cores")
    check(len({c.name for c in cells}), 16, "distinct cell names")
    four = [c for c in cells if c.threads == 4 and c.ponder and c.protocol == "uci"
            and c.tc == "40/20"][0]
    check(four.match_args(), ["--tc", "40/20", "--games", "20", "--jobs", "2",
                              "--cores", "4", "--uci", "--ponder"], "bench/match arguments")
    # A small budget still plays, one game at a time; a large one plays no
    # more at once than the cell has games.
    check({c.jobs for c in soak.plan(100, peers, ["5+0.1"], [4], ["xboard"], [True], 2)},
          {1}, "4 threads on 2 cores")
    small = soak.plan(2, ["fairymax"], ["5+0.1"], [1], ["xboard"], [False], 64)
    check((small[0].games, small[0].jobs), (2, 2), "two games on 64 cores")

    # The tables: faults summed over cells and peers; a harness fault is not
    # the engine's; the lowest clock is the lowest of all.
    a, b = cells[0], cells[1]
    results = [(a, [row("fairymax", 10, 2, 0, 250), row("phalanx", 1, 1, 10, 180, harn=1)]),
               (b, [row("fairymax", 9, 0, 3, 120, time=1, cmpl=2)])]
    by_cell, by_peer, total = soak.aggregate(results)
    check((total["games"], total["w"], total["d"], total["l"]), (36, 20, 3, 13), "totals")
    check(soak.faults(total), 3, "engine faults (time 1, cmpl 2; harn left out)")
    check(total["harn"], 1, "harness pairs")
    check(total["min_clock"], 120, "lowest clock")
    check(by_peer["fairymax"]["games"], 24, "fairymax's games over two cells")
    check(soak.faults(by_cell[a.name]), 0, "first cell clean")
    text, bad = soak.report(results)
    check(bad, 3, "report's fault count")
    check("36 games, 3 with a fault of the engine; 1 pairs not counted (harness)" in text,
          True, "report's last line")
    clean_text, clean = soak.report([(a, [row("fairymax", 2, 0, 0, 300)])])
    check(clean, 0, "a clean run")

    # Through the command line: the plan alone, and refused arguments.
    out = subprocess.run([sys.executable, SCRIPT, "engine", "--plan", "--cores", "5",
                          "--threads", "1", "--tc", "5+0.1"], capture_output=True, text=True)
    check(out.returncode, 0, "--plan exit status")
    check(out.stdout.count(" at a time "), 4, "--plan lists the four cells")
    check("5i0.1-t1-xb-ponder" in out.stdout and "2 at a time" in out.stdout, True,
          "--plan: one thread pondering on 5 cores")
    for bad_args in (["--threads", "0"], ["--protocols", "winboard"], ["--ponder", "maybe"],
                     ["--games", "0"], ["--threads", "x"]):
        r = subprocess.run([sys.executable, SCRIPT, "engine", "--plan"] + bad_args,
                           capture_output=True, text=True)
        check(r.returncode, 2, "exit status of %s" % " ".join(bad_args))

    for f in failures:
        print("FAIL: " + f)
    print("%d failures" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
