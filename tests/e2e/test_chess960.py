"""Chess960 through the protocols: UCI_Chess960 on and off, castling as the
king taking its rook (UCI) and as O-O / O-O-O (XBoard's fischerandom), the
castling fields of FEN, and the variant ending with new.

Each scenario runs its own engine; the searches are bounded by depth."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from driver import run_scenarios  # noqa: E402

# White's only legal move is castling with the h1 rook, the king staying on
# g1 (f1 and f2 are covered by the f8 rook, g2 and h2 by the a2 rook and the
# h3 pawn).  The field is Shredder-FEN; X-FEN writes it K.
ONLY_CASTLING = "4kr2/8/8/8/8/7p/r6P/6KR w H - 0 1"
AFTER_CASTLING = "4kr2/8/8/8/8/7p/r6P/5RK1 b - - 1 1"
# A start position (number 0): rooks on f1 and h1, the king on g1.
SP0 = "bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w HFhf - 0 1"


def is_best(line):
    return line.startswith("bestmove")


def uci(e, *options):
    e.send("uci")
    e.read_until(lambda l: l == "uciok")
    for o in options:
        e.send("setoption name %s" % o)


def uci_castling(f, e):
    uci(e, "UCI_Chess960 value true")
    e.send("position fen " + ONLY_CASTLING, "go depth 3")
    f.equal(e.read_until(is_best)[-1].split()[:2], ["bestmove", "g1h1"],
            "UCI_Chess960: the king takes its rook")
    # The orthodox position: castling is e1h1 / e1a1 under Chess960 rules.
    e.send("position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 e1h1", "isready")
    f.equal(e.read_until(lambda l: l == "readyok"), ["readyok"], "UCI_Chess960: e1h1 castles")
    e.send("position fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "go depth 1 searchmoves e1a1")
    f.equal(e.read_until(is_best)[-1].split()[:2], ["bestmove", "e1a1"],
            "UCI_Chess960: orthodox castling queenside")
    # Castling in the moves of a position command, then the search from there.
    e.send("position fen %s moves g1h1" % ONLY_CASTLING, "go depth 1 searchmoves e8d8")
    f.equal(e.read_until(is_best)[-1].split()[:2], ["bestmove", "e8d8"],
            "UCI_Chess960: castling in position moves")
    e.send("position fen %s moves f1h1" % SP0, "isready")
    got = e.read_until(lambda l: l == "readyok")
    f.check(any("f1h1" in l for l in got), "an illegal castling is reported: %r" % got)
    # Off again: the orthodox form and the orthodox reader.
    e.send("setoption name UCI_Chess960 value false")
    e.send("position fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "go depth 1 searchmoves e1g1")
    f.equal(e.read_until(is_best)[-1].split()[:2], ["bestmove", "e1g1"], "UCI_Chess960 off: e1g1")
    e.send("setoption name UCI_Chess960 value maybe", "isready")
    got = e.read_until(lambda l: l == "readyok")
    f.check("info string Error (UCI_Chess960 is true or false): setoption name UCI_Chess960 value maybe" in got, "a bad value: %r" % got)


def uci_threads_and_ponder(f, e):
    # A few moves of play with helper threads and a ponder search; every
    # move the engine names is accepted back in the next position command.
    uci(e, "UCI_Chess960 value true", "Threads value 3", "Ponder value true")
    moves = []
    for ply in range(8):
        e.send("position fen %s moves %s" % (SP0, " ".join(moves)), "go nodes 4000")
        best = e.read_until(is_best)[-1].split()
        if not f.check(len(best) >= 2 and best[1] != "0000", "a move at ply %d: %r" % (ply, best)):
            return
        moves.append(best[1])
        if len(best) == 4 and ply == 3:
            e.send("position fen %s moves %s %s" % (SP0, " ".join(moves), best[3]), "go ponder wtime 2000 btime 2000")
            e.send("ponderhit")
            reply = e.read_until(is_best)[-1].split()
            f.check(len(reply) >= 2 and reply[1] != "0000", "ponderhit: %r" % reply)
    e.send("position fen %s moves %s" % (SP0, " ".join(moves)), "isready")
    got = e.read_until(lambda l: l == "readyok")
    f.equal([l for l in got if "illegal" in l or "info string" in l], [], "the moves played are legal")


def xboard_fischerandom(f, e):
    e.send("xboard", "protover 2")
    got = e.read_until(lambda l: l == "feature done=1")
    f.check('feature variants="normal,fischerandom"' in got, "the variants feature")
    e.send("new", "variant fischerandom", "force", "setboard " + ONLY_CASTLING, "sd 3", "go")
    f.equal(e.read_until(lambda l: l.startswith("move "))[-1], "move O-O", "the engine castles O-O")
    e.send("force", "fen")
    f.equal(e.sync(), [AFTER_CASTLING], "the board after the engine's castling")
    # The user castles as O-O-O and as the king taking its rook.
    e.send("setboard r3k1r1/8/8/8/8/8/8/1R2K3 w Bga - 0 1", "usermove O-O-O", "fen",
           "usermove e8g8", "fen", "usermove O-O")
    f.equal(e.sync(), ["r3k1r1/8/8/8/8/8/8/2KR4 b kq - 1 1",
                       "r4rk1/8/8/8/8/8/8/2KR4 w - - 2 2", "Illegal move: O-O"],
            "castling by the user, both forms")
    # new ends the variant: the orthodox reader again.
    e.send("new", "force", "setboard " + ONLY_CASTLING, "usermove O-O", "usermove g1h1")
    got = e.sync()
    f.check(len(got) == 3 and got[1:] == ["Illegal move: O-O", "Illegal move: g1h1"],
            "after new the Chess960 field and castling are refused: %r" % got)


def console_commands(f, e):
    # MOVES and APPLY in SAN, and an EPD record's perft counts (the first
    # three of tests/data/chess960_perft.epd's start position number 0).
    e.send("variant fischerandom", "setboard " + ONLY_CASTLING, "moves", "apply O-O", "fen",
           "epd bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w HFhf - ;D1 20 ;D2 400 ;D3 9006")
    f.equal(e.sync(), ["Kf1 <illegal>", "Kf2 <illegal>", "Kg2 <illegal>", "O-O", AFTER_CASTLING,
                       "PASS 20", "PASS 400", "PASS 9006"], "MOVES, APPLY and EPD in Chess960")


def main():
    run_scenarios(sys.argv[1], [uci_castling, uci_threads_and_ponder, xboard_fischerandom,
                                console_commands], variants=((), ("--style", "modern")))


if __name__ == "__main__":
    main()
