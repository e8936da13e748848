"""trevlin annotate: real games from the sample read back by Debian's
pgn-extract with the same moves and tags, a known blunder marked with the
better move, the same bytes for any number of jobs and for ranges joined,
a broken game copied with its message while the others are annotated, the
graphs well-formed SVG, and usage errors.  Skipped (exit 77) without
pgn-extract."""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

from driver import Failures

SKIP = 77
NODES = "1000"

# Games of games_sample.pgn: CRLF, clock comments, semicolon comments after
# the result, variations with a FEN start, a Latin-1 byte, glyphs, UTF-8
# names.
SAMPLE_RANGES = [(1, 2), (203, 204), (233, 233), (238, 238), (271, 271), (278, 278), (305, 305)]
# pgn-extract refuses game 101 of the sample (a null move in the main line),
# so games_sample.uci has no line for it.
REFUSED = 101

SCHOLAR = """[Event "Blunder"]
[White "A"]
[Black "B"]
[Result "1-0"]

1. e4 e5 2. Qh5 Nc6 3. Bc4 Nf6 4. Qxf7# 1-0
"""

# Chess960 by the Variant tag: castling as the king takes its rook.
CHESS960 = """[Event "960"]
[Result "*"]
[Variant "Chess960"]
[SetUp "1"]
[FEN "bqnbrknr/pppppppp/8/8/8/8/PPPPPPPP/BQNBRKNR w EHeh - 0 1"]

1. Nh3 Nh6 2. O-O O-O 3. g3 g6 *
"""

BROKEN = """[Event "Bad"]
[White "C"]
[Black "D"]
[Result "*"]

1. e4 e5 2. Nf3 Nc6
3. Bb5 Ke6 4. O-O *
"""

# A name with markup characters and a Latin-1 byte, for the graph's title.
AWKWARD = b"""[Event "Names"]
[White "O'Neil & <Sons>"]
[Black "M\xfcller"]
[Result "0-1"]

1. f3 e5 2. g4 Qh4# 0-1
"""


def pgn_extract():
    return shutil.which("pgn-extract") or next(
        (p for p in ("/usr/games/pgn-extract", "/usr/bin/pgn-extract") if os.access(p, os.X_OK)), None)


def annotate(binary, args, stdin=None):
    p = subprocess.run([binary, "annotate"] + args, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                       timeout=300)
    return p.stdout, p.stderr.decode(errors="replace"), p.returncode


def uci_lines(extract, pgn_bytes, workdir):
    """The games as pgn-extract reads them, in the form of games_sample.uci:
    the Result tag's value, then the moves in coordinate text."""
    path = os.path.join(workdir, "in.pgn")
    with open(path, "wb") as f:
        f.write(pgn_bytes)
    p = subprocess.run([extract, "-Wuci", "--nocomments", "--novars", "--nonags", "--noresults", "-s",
                        path], stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
    games, result = [], "?"
    for line in p.stdout.decode(errors="replace").splitlines():
        m = re.match(r'\[Result "(.*)"\]', line)
        if m:
            result = m.group(1)
        elif line.strip() and not line.startswith("["):
            games.append(result + " " + line.strip().lower())
    return games


def tags(pgn_text):
    """The tags of each game, in order."""
    games = []
    for line in pgn_text.splitlines():
        m = re.match(r'\[(\w+) "(.*)"\]\s*$', line)
        if m:
            if not games or games[-1][1]:
                games.append([{}, False])
            games[-1][0][m.group(1)] = m.group(2)
        elif line.strip() and games:
            games[-1][1] = True
    return [g[0] for g in games]


OUR_TAGS = {side + what for side in ("White", "Black")
            for what in ("Inaccuracies", "Mistakes", "Blunders", "ACPL")}


def write(workdir, name, data):
    path = os.path.join(workdir, name)
    with open(path, "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode())
    return path


def main():
    binary, data = sys.argv[1], sys.argv[2]
    extract = pgn_extract()
    if not extract:
        print("pgn-extract is not installed: skipped")
        sys.exit(SKIP)
    f = Failures()
    sample = os.path.join(data, "games_sample.pgn")
    with open(os.path.join(data, "games_sample.uci")) as u:
        expected_uci = u.read().splitlines()
    work = tempfile.mkdtemp()
    try:
        # Real games read back: the same moves and results, the tags kept.
        for first, last in SAMPLE_RANGES:
            out, err, rc = annotate(binary, [sample, "--nodes", NODES, "--first", str(first),
                                             "--last", str(last), "--jobs", "2"])
            what = "sample games %d-%d" % (first, last)
            f.equal(rc, 0, what + ": exit status (%s)" % err)
            got = uci_lines(extract, out, work)
            want = [expected_uci[g - 1 if g < REFUSED else g - 2] for g in range(first, last + 1)]
            f.equal(got, want, what + ": pgn-extract's reading of the output")
            text = out.decode("latin-1")
            f.equal(len(re.findall(r"\[%eval ", text)) >= sum(1 for line in want for _ in line.split()[1:]),
                    True, what + ": an evaluation after every move")
            with open(sample, "rb") as s:
                original = tags(s.read().decode("latin-1"))[first - 1:last]
            # The game's tags, ours added (an Annotator only where there was none).
            annotated = [{k: v for k, v in t.items() if k not in OUR_TAGS and (k != "Annotator" or k in o)}
                         for t, o in zip(tags(text), original)]
            f.equal(annotated, original, what + ": the tags")

        # A known blunder: 3... Nf6 allows mate; the better move defends f7.
        path = write(work, "scholar.pgn", SCHOLAR)
        out, err, rc = annotate(binary, [path, "--nodes", "20000", "--jobs", "1"])
        text = out.decode()
        f.equal(rc, 0, "scholar's mate: exit status")
        m = re.search(r"3\.\.\. Nf6 \$4 \{ \[%eval #1\] \}\s+\(3\.\.\. (\S+) \{ \[%eval (-?[0-9.]+)\] \}", text)
        f.check(m and m.group(1) in ("g6", "Qe7", "Qf6", "Nh6", "Nd4") and abs(float(m.group(2))) < 3,
                "scholar's mate: $4 and a defending move with its evaluation expected: %r" % text)
        f.check("4. Qxf7# { [%eval #0] }" in text, "scholar's mate: the mate's evaluation: %r" % text)
        f.check('[BlackBlunders "1"]' in text, "scholar's mate: Black's blunder counted: %r" % text)

        path = write(work, "chess960.pgn", CHESS960)
        out, err, rc = annotate(binary, [path, "--nodes", NODES])
        text = out.decode()
        f.check(rc == 0 and "2. O-O {" in text and "2... O-O {" in text and text.count("[%eval ") >= 6,
                "Chess960: castling annotated: %r" % ((rc, text, err),))

        # The same bytes for any number of jobs, on any run, and for ranges joined.
        runs = {}
        for jobs in ("1", "4", "4"):
            out, _, _ = annotate(binary, [sample, "--nodes", NODES, "--last", "8", "--jobs", jobs])
            runs.setdefault(jobs, []).append(out)
        f.check(runs["1"][0] == runs["4"][0] == runs["4"][1] and runs["1"][0],
                "--jobs 1 and --jobs 4 differ")
        joined = b"".join(annotate(binary, [sample, "--nodes", NODES, "--first", a, "--last", b])[0]
                         for a, b in (("1", "3"), ("4", "8")))
        f.check(joined == runs["1"][0], "--first/--last ranges do not join to the whole")

        # A broken game in the middle: its message and its bytes as they
        # were; the games around it annotated; status 1.
        path = write(work, "broken.pgn", SCHOLAR + "\n" + BROKEN + "\n" + SCHOLAR)
        out, err, rc = annotate(binary, [path, "--nodes", NODES, "--jobs", "2"])
        text = out.decode()
        f.equal(rc, 1, "broken game: exit status")
        f.check(re.search(r"game 2, line 14: .*'Ke6'", err), "broken game: the message: %r" % err)
        f.check(BROKEN in text, "broken game: not copied as it was")
        f.equal(text.count("4. Qxf7# { [%eval #0] }"), 2, "broken game: the others annotated")

        # Graphs: well-formed, titled with players and result, one mark for
        # each glyph of the game.
        graphs = os.path.join(work, "graphs")
        path = write(work, "graphs.pgn", SCHOLAR.encode() + b"\n" + AWKWARD)
        out, err, rc = annotate(binary, [path, "--nodes", NODES, "--graphs", graphs])
        f.equal(rc, 0, "graphs: exit status (%s)" % err)
        ns = "{http://www.w3.org/2000/svg}"
        games = out.decode("latin-1").split("\n\n[")
        for number, title in ((1, "A - B, 1-0"), (2, "O'Neil & <Sons> - M\u00fcller, 0-1")):
            svg = os.path.join(graphs, "game-%05d.svg" % number)
            try:
                root = ET.parse(svg).getroot()
            except (OSError, ET.ParseError) as e:
                f.check(False, "graph %d: %s" % (number, e))
                continue
            f.equal(root.findtext(ns + "title"), title, "graph %d: title" % number)
            marks = len(root.findall(ns + "circle"))
            f.equal(marks, len(re.findall(r"\$[246]\b", games[number - 1])), "graph %d: marks" % number)

        # Usage errors (status 2) and a missing file (status 1).
        for args in ([], [sample, "--nodes", "0"], [sample, "--nodes", "5", "--depth", "3"],
                     [sample, "--style", "nosuch"], [sample, "--bogus"], [sample, sample],
                     [sample, "--first", "5", "--last", "4"], [sample, "--jobs"],
                     [sample, "--progress", "0"], [sample, "--progress"]):
            out, err, rc = annotate(binary, args)
            f.check(rc == 2 and out == b"" and "annotate:" in err,
                    "arguments %r: a usage error expected, got %r" % (args, (rc, out[:80], err)))
        out, err, rc = annotate(binary, [os.path.join(work, "none.pgn")])
        f.check(rc == 1 and "cannot read" in err, "a missing file: %r" % ((rc, err),))
    finally:
        shutil.rmtree(work)
    f.finish()


if __name__ == "__main__":
    main()
