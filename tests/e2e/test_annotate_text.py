"""trevlin annotate's move text, read here without an outside PGN reader:
the SAN of standard PGN (castling with its check or mate mark, no file or
rank for a rival that is pinned, promotions), one evaluation after each move
of a game that had evaluations of its own (the rest of its comments kept),
lines of at most 79 columns in a long game with variations and long
comments, and --progress's counts beside the same games."""
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from driver import Failures  # noqa: E402

WIDTH = 79

# Games of one or two moves: (FEN, Variant tag or None, the move text as
# read, the main line as it must be written).  The engine's own notation
# (MOVES) writes the first move of all but the last two otherwise.
SAN_GAMES = [
    ("3k4/8/8/8/8/8/8/R3K3 w Q - 0 1", None, "1. O-O-O Ke7", ["1. O-O-O+", "1... Ke7"]),
    ("5k2/8/8/8/8/8/8/4K2R w K - 0 1", None, "1. O-O Ke7", ["1. O-O+", "1... Ke7"]),
    ("r3k3/8/8/8/8/8/8/3K4 b q - 0 1", None, "1... O-O-O 2. Ke2", ["1... O-O-O+", "2. Ke2"]),
    ("4rkr1/4p1p1/8/8/8/8/8/4K2R w K - 0 1", None, "1. O-O", ["1. O-O#"]),
    ("r3k3/8/8/8/8/8/2P1P3/2RKR3 b q - 0 1", None, "1... O-O-O", ["1... O-O-O#"]),
    # Chess960: the king onto its rook, the rook giving check.
    ("5k2/8/8/8/8/8/8/5K1R w K - 0 1", "Chess960", "1. O-O Ke7", ["1. O-O+", "1... Ke7"]),
    # The knight on d7 and the rook on d5 are pinned: no rival.
    ("4k1n1/3n4/8/8/Q7/8/8/4K3 b - - 0 1", None, "1... Ngf6 2. Qb4", ["1... Nf6", "2. Qb4"]),
    ("6k1/8/8/K2R2r1/8/8/8/7R w - - 0 1", None, "1. Rhd1 Kg7", ["1. Rd1", "1... Kg7"]),
    # Queens on e4, h4 and h1: the rank alone names the one on h1.
    ("8/8/1k6/8/4Q2Q/8/8/K6Q w - - 0 1", None, "1. Qh1e1 Ka6", ["1. Q1e1", "1... Ka6"]),
    ("k7/2P5/1K6/8/8/8/8/8 w - - 0 1", None, "1. c8Q", ["1. c8=Q#"]),
    # Written the same by both: two real rivals, a promotion with capture.
    ("rnbqkb1r/ppp1pppp/5n2/3p4/3P4/5N2/PPP1PPPP/RNBQKB1R w KQkq - 2 3",
     None, "3. Nbd2 e6", ["3. Nbd2", "3... e6"]),
    ("r6k/1P6/8/8/8/8/8/4K3 w - - 0 1", None, "1. bxa8=Q+ Kh7", ["1. bxa8=Q+", "1... Kh7"]),
]

# A game that was annotated before: evaluations among its comments.
EVALUATED = """[Event "Evaluated"]
[Result "*"]

1. e4 { [%eval 0.30] [%clk 0:01:00] } 1... e5 {[%eval 0.2] a fine reply} 2. Nf3
{[%eval 0.25]} (2. Qh5 {[%eval -0.10] wild} 2... Nc6) {[%eval 0.3]} 2... Nc6
{ [%clk 0:00:58] } 3. Bb5 { [%eval 0.31] } ; [%eval 0.4] line comment
3... a6 *
"""

LONG_COMMENT = ("the knight heads for f5 by way of e3 and g4, where it would press on the "
                "weakened dark squares around the king [%clk 0:42:17] while the rooks wait "
                "on the open file for the moment the bishop pair can come into play; Black's "
                "best defence is to trade the dark-squared bishop at once")


def annotate(binary, path, *args):
    p = subprocess.run([binary, "annotate", path, "--nodes", "2000", "--jobs", "1"] + list(args),
                       stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=600)
    return p.stdout.decode("latin-1"), p.stderr.decode(errors="replace"), p.returncode


def move_text(game):
    """The move text of one annotated game, its blanks and line ends made one
    blank each."""
    return " ".join(game.split("\n\n", 1)[1].split())


def without_variations(text):
    """The text outside the variations (no comment of the tests holds a
    parenthesis)."""
    out, depth = [], 0
    for ch in text:
        if ch == "(":
            depth += 1
        elif ch == ")":
            depth -= 1
        elif depth == 0:
            out.append(ch)
    return " ".join("".join(out).split())


def long_forms(moves):
    """Coordinate moves from the start position in the long form the reader
    takes for any piece: its letter, then both squares ("Ng1f3", "e2e4",
    "e7e8Q")."""
    board = {}
    for file in "abcdefgh":
        board[file + "2"], board[file + "7"] = "P", "P"
    for file, piece in zip("abcdefgh", "RNBQKBNR"):
        board[file + "1"] = board[file + "8"] = piece
    forms = []
    for m in moves:
        src, dst, promote = m[:2], m[2:4], m[4:].upper()
        piece = board.pop(src)
        if piece == "K" and abs(ord(src[0]) - ord(dst[0])) == 2:  # the rook too
            rook = ("h", "f") if dst[0] == "g" else ("a", "d")
            board[rook[1] + src[1]] = board.pop(rook[0] + src[1])
        if piece == "P" and src[0] != dst[0] and dst not in board:  # en passant
            board.pop(dst[0] + src[1])
        board[dst] = promote or piece
        forms.append(("" if piece == "P" else piece) + src + dst + promote)
    return forms


def long_game(data):
    """A long game of the sample from the start position, in coordinate
    text, with a variation after
    every fifth move, a long comment after every seventh, nested
    variations, and a semicolon comment."""
    with open(os.path.join(data, "games_sample.uci")) as u:
        from_start = [l for l in u.read().splitlines() if l.split()[1:2] in (["e2e4"], ["d2d4"])]
    line = max(from_start, key=lambda l: len(l.split()))
    moves = long_forms(line.split()[1:])
    words = []
    for i, m in enumerate(moves):
        number = "%d." % (i // 2 + 1) if i % 2 == 0 else "%d..." % (i // 2 + 1)
        words.append("%s %s" % (number, m) if i % 2 == 0 or i % 5 == 1 else m)
        if i % 5 == 0:
            words.append("(%s Nc3 {a quiet move} (%s h3 a5) Nf6 %s. Qxd8+ Kxd8)"
                         % (number, number, i // 2 + 2))
        if i % 7 == 3:
            words.append("{%s}" % LONG_COMMENT)
        if i == 20:
            words.append("; a comment to the end of the line\n")
    return moves, "[Event \"Long\"]\n[Result \"*\"]\n\n" + " ".join(words) + " *\n"


def main():
    binary, data = sys.argv[1], sys.argv[2]
    f = Failures()
    work = tempfile.mkdtemp()
    try:
        # Standard SAN in the main line.
        pgn = ""
        for i, (fen, variant, moves, _) in enumerate(SAN_GAMES):
            pgn += '[Event "SAN %d"]\n[Result "*"]\n' % i
            if variant:
                pgn += '[Variant "%s"]\n' % variant
            pgn += '[SetUp "1"]\n[FEN "%s"]\n\n%s *\n\n' % (fen, moves)
        path = os.path.join(work, "san.pgn")
        with open(path, "w") as out:
            out.write(pgn)
        text, err, rc = annotate(binary, path)
        f.equal(rc, 0, "SAN games: exit status (%s)" % err)
        games = text.split('[Event "SAN ')[1:]
        f.equal(len(games), len(SAN_GAMES), "SAN games: all written")
        for game, (fen, _, _, want) in zip(games, SAN_GAMES):
            main_line = without_variations(move_text(game))
            got = re.findall(r"(\d+\.(?:\.\.)? \S+)(?: \$\d+)* \{ \[%eval ", main_line)
            f.equal(got, want, "SAN of the main line from %s" % fen)

        # A game with evaluations: ours in their place, the rest kept.
        path = os.path.join(work, "evaluated.pgn")
        with open(path, "w") as out:
            out.write(EVALUATED)
        text, err, rc = annotate(binary, path)
        f.equal(rc, 0, "evaluated game: exit status (%s)" % err)
        moves = move_text(text)
        main_line = without_variations(moves)
        f.equal(len(re.findall(r"\[%eval ", main_line)), 6,
                "one evaluation after each of the six moves: %r" % main_line)
        for old in ("[%eval 0.30]", "[%eval 0.2]", "[%eval 0.25]", "[%eval 0.3]", "[%eval 0.31]",
                    "[%eval 0.4]"):
            f.check(old not in main_line, "the game's own %s is gone: %r" % (old, main_line))
        for kept in ("{ [%clk 0:01:00] }", "{a fine reply}", "{ [%clk 0:00:58] }",
                     "(2. Qh5 {[%eval -0.10] wild} 2... Nc6)", "{ line comment}"):
            f.check(kept in moves, "%s kept: %r" % (kept, moves))
        # Each evaluation stands right after its move (and its glyphs).
        f.equal(re.findall(r"(\S+)(?: \$\d+)* \{ \[%eval [^]]+\] \}", main_line),
                ["e4", "e5", "Nf3", "Nc6", "Bb5", "a6"], "the evaluations' places")
        # --progress: the same games, and on standard error the positions
        # counted up to all seven (the start and six moves), the last count
        # before the summary; without it, no count.
        f.check("progress " not in err, "no count without --progress: %r" % err)
        counted, err, rc = annotate(binary, path, "--progress", "1")
        f.equal(rc, 0, "--progress: exit status (%s)" % err)
        f.equal(counted, text, "--progress: the same games")
        counts = [tuple(map(int, m)) for m in re.findall(r"^progress (\d+)/(\d+)$", err, re.M)]
        f.check(counts and counts[-1] == (7, 7) and all(t == 7 for _, t in counts)
                and all(a[0] <= b[0] for a, b in zip(counts, counts[1:])),
                "--progress: counts up to 7/7: %r" % err)
        last = err.rstrip().split("\n")[-2:]
        f.check(len(last) == 2 and last[0] == "progress 7/7" and last[1].startswith("annotate: 1 games"),
                "--progress: the last count, then the summary: %r" % err)

        # A long game with variations and long comments: at most 79 columns,
        # the words as they were, no [%...] command split.
        moves, pgn = long_game(data)
        path = os.path.join(work, "long.pgn")
        with open(path, "w") as out:
            out.write(pgn)
        text, err, rc = annotate(binary, path)
        f.equal(rc, 0, "long game: exit status (%s)" % err)
        lines = text.split("\n")
        long_lines = [l for l in lines if len(l) > WIDTH]
        f.equal(long_lines, [], "long game: lines over %d columns" % WIDTH)
        f.equal([l for l in lines if any(l.find("]", m.end()) < 0 for m in re.finditer(r"\[%", l))],
                [], "long game: a [%...] command split over lines")
        body = move_text(text)
        f.equal(body.count("{%s}" % LONG_COMMENT), sum(1 for i in range(len(moves)) if i % 7 == 3),
                "long game: every long comment, its words as they were")
        f.equal(len(re.findall(r"\(\d+\.(?:\.\.)? Nc3 \{a quiet move\} \(\d+\.(?:\.\.)? h3 a5\) Nf6 "
                               r"\d+\. Qxd8\+ Kxd8\)", body)),
                sum(1 for i in range(len(moves)) if i % 5 == 0), "long game: every variation")
        f.equal(len(re.findall(r"\[%eval ", without_variations(body))), len(moves),
                "long game: an evaluation after every move")
    finally:
        for name in os.listdir(work):
            os.remove(os.path.join(work, name))
        os.rmdir(work)
    f.finish()


if __name__ == "__main__":
    main()
