"""EPD test records, BENCH and the self-play commands, through the program's
standard input and output."""
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from driver import Engine, Failures, run_batch  # noqa: E402

START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"


def main():
    binary, data = os.path.abspath(sys.argv[1]), sys.argv[2]
    f = Failures()

    # D opcodes: each line of output is "PASS n" or "FAIL n" (+ the position).
    cases = [
        ("epd %s D1 20; D2 400;" % START, ["PASS 20", "PASS 400"]),
        ("epd %s D3 8900;" % START,
         ["FAIL 8902", "Position %s fails at depth 3." % START]),
        ("epd %s D0 1;" % START, ["PASS 1"]),
        ("epd %s D12 4;" % START, ["Bad format in D<digit> opcode"]),
        ("epd %s Dx 4;" % START, ["Bad format in D<digit> opcode"]),
        ("epd %s D1 20; D2 4x; D3 8902;" % START, ["PASS 20", "Bad operand in D<digit> opcode"]),
        # Unknown opcodes are skipped with their operands, wherever they stand.
        ("epd %s id \"start\"; D1 20;" % START, ["PASS 20"]),
        ("epd %s c0 \"a comment\"" % START, []),
        ("epd %s D1 20; acd 12; pv e4 e5 Nf3; c0 \"D2 4 bm\"; D2 400;" % START,
         ["PASS 20", "PASS 400"]),
        ("epd %s D1" % START, ["Error (missing operand): D1"]),
        ("epd %s bm" % START, ["Error (missing operand): bm"]),
        ("epd %s id \"x\"; am" % START, ["Error (missing operand): am"]),
        # A move that is not legal, among several, or to avoid: no search.
        ("epd %s bm e4 Qxh7; D1 20;" % START,
         ["Error (bm move is not a legal move of the position): Qxh7", "PASS 20"]),
        ("epd %s am Qxh7;" % START, ["Error (am move is not a legal move of the position): Qxh7"]),
        ("epd rnbqkbnr/pppppppp w", ["Error (an EPD record needs four FEN fields): rnbqkbnr/pppppppp"]),
        ("epd", ["Error (an EPD record needs four FEN fields): "]),
        ("epd 8/8/8/8/8/8/8/8 w - - D1 0", ["Error (illegal position): 8/8/8/8/8/8/8/8 w - -"]),
        ("epd 7k/6Q1/6K1/8/8/8/8/8 b - - bm Kh8", ["Error (the game is over): 7k/6Q1/6K1/8/8/8/8/8 b - -"]),
    ]
    for line, expected in cases:
        out, _, rc = run_batch(binary, [line, "fen"])
        lines = out.splitlines()
        f.equal(lines[:-1], expected, line)
        # The game position is never touched by the records.
        f.equal(lines[-1:], [START + " 0 1"], "game position after " + line)
        f.equal(rc, 0, "exit status after " + line)

    # A best-move test: one-second search with its thinking output, then the
    # verdict; the engine is left with one second per move.
    fen = "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - -"
    out, _, _ = run_batch(binary, ["epd %s bm Ra8#; id \"back rank\";" % fen, "dtc"])
    lines = out.splitlines()
    f.equal(lines[0], "Trying %s bm Ra8#" % fen, "bm: first line")
    f.check("PASS: %s bm Ra8#" % fen in lines, "bm: the mate is found\n" + out)
    f.check(any(l.startswith("Ply") for l in lines), "bm: thinking output shown")
    f.check("fixed_time:      1000" in lines and "mode:            EXACT" in lines,
            "bm: one second per move left in force\n" + out)
    verdict = lines.index("PASS: %s bm Ra8#" % fen) if "PASS: %s bm Ra8#" % fen in lines else -1
    f.check(verdict >= 0 and lines[verdict + 1] == "", "bm: an empty line follows the verdict")

    # The operations in any order, several best moves, a move to avoid: one
    # search per record, which passes on any best move that is not avoided.
    records = [
        ("am Ra7; bm Rb1 Ra8#; id \"any order\";", "bm Rb1 Ra8# am Ra7", "PASS"),
        ("id \"avoid the mate\"; am Ra8#;", "am Ra8#", "FAIL"),
        ("am Rb1 Kf1;", "am Rb1 Kf1", "PASS"),
        ("bm Rb1 Kf1; c0 \"not the mate\";", "bm Rb1 Kf1", "FAIL"),
    ]
    out, _, _ = run_batch(binary, ["epd %s %s" % (fen, r) for r, _, _ in records])
    lines = out.splitlines()
    f.equal([l for l in lines if l.startswith("Trying ")],
            ["Trying %s %s" % (fen, t) for _, t, _ in records], "move tests: one search each")
    f.equal([l for l in lines if l.startswith(("PASS", "FAIL"))],
            ["%s: %s %s" % (v, fen, t) for _, t, v in records], "move tests: verdicts")

    # A bm text that is not a move of the position is reported; the session
    # goes on.
    out, _, rc = run_batch(binary, ["epd %s bm Qxh7" % START, "fen"])
    f.equal(out.splitlines(), ["Error (bm move is not a legal move of the position): Qxh7",
                               START + " 0 1"], "bm with a bad move")

    # BENCH: depth forms, depth 0 refused, a finished game refused; the time
    # control is left at 1048576 ms.
    # (A line waiting on the input ends a search, so each BENCH is left to
    # finish before the next command is sent.)
    engine = Engine(binary)
    for setup, arg, depth in (("", "3", 3), ("sd 2", "x7", 2), ("sd 2", "", 2)):
        if setup:
            engine.send(setup)
        engine.send("bench " + arg)
        lines = engine.read_until(lambda l: l.startswith("dlt: "))
        plies = [l for l in lines if l[:3].strip().isdigit() and l[3:4] == " "]
        f.check(plies and plies[-1].split()[0] == str(depth),
                "bench %s: reaches depth %d\n%s" % (arg, depth, "\n".join(lines)))
        engine.send("dtc")
        f.check("fixed_time:      1048576" in engine.sync(), "bench %s: time control left" % arg)
    engine.close()
    out, _, _ = run_batch(binary, ["bench 0"])
    f.equal(out.splitlines(), ["Error (BENCH needs a depth of 1 or more): 0"], "bench 0")
    out, _, _ = run_batch(binary, ["setboard 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", "bench 2"])
    f.equal(out.splitlines(), ["Error (the game is over): BENCH"], "bench on a mate")

    # The perft suite through the EPD command, at its cheap depths.
    with open(os.path.join(data, "perftsuite.epd")) as suite:
        records = []
        for line in suite:
            fields = line.split(";")
            cheap = [op for op in fields[1:] if int(op.split()[1]) <= 20000]
            records.append("epd " + fields[0] + ";" + ";".join(cheap))
    out, _, _ = run_batch(binary, records, timeout=300)
    results = out.splitlines()
    f.check(results and all(l.startswith("PASS ") for l in results),
            "perft suite through EPD: " + "\n".join(l for l in results if not l.startswith("PASS"))[:2000])

    # PLAYSELF with a depth limit plays a whole game: every position, then the
    # result line.
    out, _, rc = run_batch(binary, ["sd 1", "playself", "fen"], timeout=300)
    lines = out.splitlines()
    results = [l for l in lines if l in ("1-0 {White mates}", "0-1 {Black mates}", "1/2-1/2 {Draw}")]
    f.equal(len(results), 1, "playself: one result line")
    f.equal(lines[0:9], ["w KQkq - 0 1", "r n b q k b n r", "p p p p p p p p"] + [". . . . . . . ."] * 4 +
            ["P P P P P P P P", "R N B Q K B N R"], "playself: the start position first")
    f.equal(rc, 0, "playself: exit status")

    # DUMPPAWNS runs until the program is ended; the file holds whole lines.
    with tempfile.TemporaryDirectory() as tmp:
        p = subprocess.Popen([binary], cwd=tmp, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
        p.stdin.write(b"sd 1\ndumppawns\n")
        p.stdin.flush()
        deadline = time.time() + 30
        path = os.path.join(tmp, "pawn_struct")
        while time.time() < deadline and (not os.path.exists(path) or os.path.getsize(path) < 5000):
            time.sleep(0.1)
        p.kill()
        p.wait()
        with open(path) as pawns:
            text = pawns.read()
        lines = text.split("\n")
        f.check(text.endswith("\n"), "pawn_struct ends with a whole line")
        f.equal(lines[0], ("0 " * 8 + "1 " * 8 + "0 " * 48) + ("0 " * 48 + "1 " * 8 + "0 " * 8),
                "pawn_struct: the start position's line")
        f.check(all(len(l) == 256 for l in lines[:-1]), "pawn_struct: every line has 128 tokens")

    f.finish()


if __name__ == "__main__":
    main()
