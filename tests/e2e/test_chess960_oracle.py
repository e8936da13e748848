"""Random Chess960 games checked move list by move list against stockfish
(with UCI_Chess960 on), which is the oracle: at every ply the legal moves of
DIV 1 are stockfish's, the board Trevlin reads from stockfish's FEN
(Shredder-FEN castling fields) and the one it makes by the move are the ones
stockfish has, and now and then the perft counts to depth 3 agree.  The
moves are drawn at random, castling whenever there is one with odds of 7 in
10, from start positions drawn at random.  Skipped (exit 77) when stockfish
is not installed.

TREVLIN_960_GAMES sets the number of games (default 6), TREVLIN_960_SEED the
seed (default 960)."""
import os
import random
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from driver import Failures, run_batch  # noqa: E402

SKIP = 77


def find_stockfish():
    return shutil.which("stockfish") or next(
        (p for p in ("/usr/games/stockfish",) if os.access(p, os.X_OK)), None)


def start_position(n):
    """Start position number n (0-959) of the standard numbering."""
    row = [None] * 8
    n, b = divmod(n, 4)
    row[2 * b + 1] = "B"
    n, b = divmod(n, 4)
    row[2 * b] = "B"
    n, q = divmod(n, 6)
    row[[i for i in range(8) if row[i] is None][q]] = "Q"
    knights = ["11000", "10100", "10010", "10001", "01100",
               "01010", "01001", "00110", "00101", "00011"][n]
    for i, k in zip([i for i in range(8) if row[i] is None], knights):
        if k == "1":
            row[i] = "N"
    for i, p in zip([i for i in range(8) if row[i] is None], "RKR"):
        row[i] = p
    back = "".join(row)
    return "%s/pppppppp/8/8/8/8/PPPPPPPP/%s w KQkq - 0 1" % (back.lower(), back)


class Oracle:
    def __init__(self, path):
        self.p = subprocess.Popen([path], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  text=True, bufsize=1)
        self.send("uci")
        self.until("uciok")
        self.send("setoption name UCI_Chess960 value true")

    def send(self, line):
        self.p.stdin.write(line + "\n")
        self.p.stdin.flush()

    def until(self, prefix):
        got = []
        while True:
            line = self.p.stdout.readline()
            if not line:
                raise RuntimeError("stockfish ended")
            got.append(line.rstrip("\n"))
            if got[-1].startswith(prefix):
                return got

    def perft(self, fen, depth):
        self.send("position fen " + fen)
        self.send("go perft %d" % depth)
        got = self.until("Nodes searched")
        return sorted(l.split(":")[0] for l in got if ": " in l and
                      not l.startswith("Nodes")), int(got[-1].split()[-1])

    def fen(self, fen, move=""):
        self.send("position fen %s%s" % (fen, " moves " + move if move else ""))
        self.send("d")
        return [l[5:] for l in self.until("Checkers") if l.startswith("Fen: ")][0]

    def close(self):
        self.send("quit")
        self.p.wait(timeout=30)


def squares(fen):
    board = {}
    for i, row in enumerate(fen.split()[0].split("/")):
        f = 0
        for ch in row:
            if ch.isdigit():
                f += int(ch)
            else:
                board[(7 - i, f)] = ch
                f += 1
    return board


def rights(fen):
    """The castling field as a set of (colour, rook file), either form."""
    board, out = squares(fen), set()
    for ch in fen.split()[2].replace("-", ""):
        white = ch.isupper()
        rank = 0 if white else 7
        rook, king = ("R", "K") if white else ("r", "k")
        kf = [f for f in range(8) if board.get((rank, f)) == king][0]
        rooks = [f for f in range(8) if board.get((rank, f)) == rook]
        c = ch.upper()
        rf = (max(f for f in rooks if f > kf) if c == "K" else
              min(f for f in rooks if f < kf) if c == "Q" else ord(c) - ord("A"))
        out.add((white, rf))
    return out


def same_position(a, b):
    """Placement, side, rights and clocks (the en-passant field differs by
    design: stockfish writes it only when a capture is possible)."""
    fa, fb = a.split(), b.split()
    return fa[:2] == fb[:2] and fa[4:6] == fb[4:6] and rights(a) == rights(b)


def is_castling(fen, move):
    board = squares(fen)
    piece = board.get((int(move[1]) - 1, ord(move[0]) - 97))
    target = board.get((int(move[3]) - 1, ord(move[2]) - 97))
    return piece in ("K", "k") and target == ("R" if piece == "K" else "r")


def main():
    trevlin = sys.argv[1]
    path = find_stockfish()
    if not path:
        print("skipped: stockfish is not installed")
        sys.exit(SKIP)
    games = int(os.environ.get("TREVLIN_960_GAMES", "6"))
    rng = random.Random(int(os.environ.get("TREVLIN_960_SEED", "960")))
    oracle, f = Oracle(path), Failures()
    plies = castlings = 0
    for game in range(games):
        fen = oracle.fen(start_position(rng.randrange(960)))
        for ply in range(120):
            moves, _ = oracle.perft(fen, 1)
            if not moves:
                break
            castles = [m for m in moves if is_castling(fen, m)]
            move = rng.choice(castles if castles and rng.random() < 0.7 else moves)
            castlings += move in castles
            after = oracle.fen(fen, move)
            script = ["variant fischerandom", "force", "setboard " + fen, "fen", "div 1",
                      "move " + move, "fen"]
            if ply % 9 == 4:
                script += ["setboard " + fen, "perft 3"]
            out, err, rc = run_batch(trevlin, script + ["quit"])
            where = "game %d ply %d, %s" % (game, ply, fen)
            listed = sorted(l.split()[0] for l in err.splitlines() if l.endswith(" 1"))
            fens = [l for l in out.splitlines() if l.count("/") == 7]
            ok = f.equal(listed, moves, where + ": the legal moves")
            ok = ok and f.check(len(fens) == 2 and same_position(fens[0], fen) and
                                same_position(fens[1], after),
                                "%s: %s gives %r, stockfish %s" % (where, move, fens, after))
            if ply % 9 == 4:
                counts = [l for l in out.splitlines() if l.startswith("perft (3)")]
                expected = oracle.perft(fen, 3)[1]
                ok = ok and f.check(len(counts) == 1 and
                                    int(counts[0].split("=")[1].split(",")[0]) == expected,
                                    "%s: perft 3 %r, stockfish %d" % (where, counts, expected))
            ok = ok and f.equal(rc, 0, where + ": exit status")
            if not ok:
                break
            fen = after
            plies += 1
    oracle.close()
    print("%d games, %d plies, %d castlings" % (games, plies, castlings))
    f.check(castlings >= games, "too few castlings to be a test")
    f.finish()


if __name__ == "__main__":
    main()
