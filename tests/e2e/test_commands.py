"""The command language through a pipe (engine mode): each case feeds some
lines at once and compares the whole standard output."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from driver import Failures, run_batch  # noqa: E402

START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
AFTER_E4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"

HELP = [
    "BLACK..........Set user to play black.",
    "DISP...........Print this position.",
    "DTC............Print time control settings.",
    "EVAL...........Print the static evaluation for this position.",
    "FEN............Print a FEN string for this position.",
    "FORCE..........Freeze the engine.",
    "GO.............Set the engine running.",
    "HELP...........Print a help message.",
    "?..............Interrupt the search and return to the command time.",
    "LEVEL..........Set time controls",
    "MOVE...........Make a move.",
    "MOVES..........Print a list of all legal moves.",
    "NEW............Start a new game.",
    "PLAYOTHER......Swap the sides played by the engine and the user.",
    "PLAYSELF.......Display play a computer vs. computer games.",
    "QUIT...........Quit Trevlin.",
    "SD.............Set a fixed search depth limit.",
    "SETBOARD.......Set the board from a FEN string.",
    "ST.............Set a fixed time per move",
    "TIME...........Set time remaining on the clock.",
    "WHITE..........Set user to play white.",
    "THREADS........Set the number of search threads.",
    "STYLE..........Set the search style (Classic or Modern).",
    "EVALFILE.......Load the Modern style's network from a file, or take the built-in one.",
]


def dtc(mode, moves_ptc=-1, time_ptc=-1, increment=-1, fixed_time=-1, fixed_depth=-1,
        time_remaining=-1, moves_remaining=-1):
    return ["mode:            " + mode,
            "moves_ptc:       %d" % moves_ptc,
            "time_ptc:        %d" % time_ptc,
            "increment:       %d" % increment,
            "fixed_time:      %d" % fixed_time,
            "fixed_depth:     %d" % fixed_depth,
            "time_remaining:  %d" % time_remaining,
            "moves_remaining: %d" % moves_remaining]


# Positions SETBOARD must refuse, each leaving the start position in place.
BAD_FENS = [
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq - 0 1",         # seven rows
    "rnbqkbnr/pppppppp/8/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1",  # nine rows
    "rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1",   # row of nine squares
    "rnbqkbnr/ppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1",    # row of seven squares
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNRR w - - 0 1",  # piece off the board
    "rnbqkbnr/ppppzppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1",   # no such piece letter
    "4k3/8/8/8/8/8/8/P3K3 w - - 0 1",                          # pawn on the first rank
    "p3k3/8/8/8/8/8/8/4K3 w - - 0 1",                          # pawn on the last rank
    "4k3/8/8/8/8/8/8/8 w - - 0 1",                             # no white king
    "4k3/8/8/8/8/8/8/3KK3 w - - 0 1",                          # two white kings
    "4k3/8/8/8/8/8/8/4K3 x - - 0 1",                           # no such side to move
    "4k3/8/8/8/4P3/8/8/4K3 b - e4 0 1",                        # en passant on the 4th rank
    "4k3/8/8/8/4P3/8/8/4K3 b - z9 0 1",                        # en passant off the board
    "4k3/4R3/8/8/8/8/8/4K3 w - - 0 1",                         # side not to move in check
]

# Move texts the start position must refuse, with the reason.
BAD_MOVES = [
    "e2e5",    # no such pawn move
    "e2",      # too short
    "e2e4e5",  # too long
    "e9e4",    # no such square
    "i2i4",    # no such file
    "e2e4x",   # no such promotion letter
    "e2e4q",   # promotion letter on a move that does not promote
    "e7e5",    # the other side's move
    "e1g1",    # castling through pieces
    "a1a2",    # onto an own piece
    "g1g3",    # no knight move
    "",        # (given as a quoted empty word: no argument at all)
]

# Numeric arguments the commands refuse, with the reason given.
BAD_NUMBERS = [
    ("level abc", "the move count is not a number"),
    ("level 40 foo bar", "the base time is not a number"),
    ("level 40 x", "the base time is not a number"),
    ("level -5 -3 -2", "the move count is 0 to 10000"),
    ("level 10001 5 0", "the move count is 0 to 10000"),
    ("level 40x 5 0", "the move count is not a number"),
    ("level 40 -3 0", "the base time is 0 to 10080"),
    ("level 0 10081 0", "the base time is 0 to 10080"),
    ("level 0 5m 0", "the base time is not a number"),
    ("level 0 2:75 0", "the seconds of the base time is 0 to 59"),
    ("level 0 :x 0", "the seconds of the base time is not a number"),
    ("level 0 5: 0", "the base time has no seconds"),
    ("level 0 1:2:3 0", "the seconds of the base time is not a number"),
    ("level 40 5 -2", "the increment is 0 to 3600"),
    ("level 40 5 3601", "the increment is 0 to 3600"),
    ("level 40 5 x", "the increment is not a number"),
    ("level 40 5 .5", "the increment is not a number"),
    ("level 40 5 1.", "the increment is not a number"),
    ("level 40 5 1.x", "the increment is not a number"),
    ("sd -3", "the depth is 0 to 256"),
    ("sd 257", "the depth is 0 to 256"),
    ("sd abc", "the depth is not a number"),
    ("sd 3abc", "the depth is not a number"),
    ("sd 1.5", "the depth is not a number"),
    ("sd +", "the depth is not a number"),
    ("sd 99999999999999999999", "the depth is 0 to 256"),
    ("st -1", "the time per move is 1 to 86400"),
    ("st 0", "the time per move is 1 to 86400"),
    ("st 86401", "the time per move is 1 to 86400"),
    ("st 3abc", "the time per move is not a number"),
    ("st 0x10", "the time per move is not a number"),
    ("time abc", "the clock is not a number"),
    ("time 5e3", "the clock is not a number"),
    ("time 214748365", "the clock is -214748364 to 214748364"),
    ("time -214748365", "the clock is -214748364 to 214748364"),
    ("otim abc", "the clock is not a number"),
    ("otim 1.5", "the clock is not a number"),
    ("memory 0", "the size in megabytes is 1 to 1048576"),
    ("memory -5", "the size in megabytes is 1 to 1048576"),
    ("memory 1048577", "the size in megabytes is 1 to 1048576"),
    ("memory lots", "the size in megabytes is not a number"),
    ("memory 64MB", "the size in megabytes is not a number"),
    ("cores 0", "the thread count is 1 to 64"),
    ("cores 65", "the thread count is 1 to 64"),
    ("cores four", "the thread count is not a number"),
    ("threads 0", "the thread count is 1 to 64"),
    ("threads 2x", "the thread count is not a number"),
    ("perft abc", "the depth is not a number"),
    ("perft -2", "the depth is 0 to 20"),
    ("perft 21", "the depth is 0 to 20"),
    ("div x", "the depth is not a number"),
    ("div -1", "the depth is 0 to 20"),
]

CASES = [
    ("help lists the user commands only", ["help"], HELP),
    ("command words in any case", ["HeLp"], HELP),
    ("unknown words as typed, no prefixes",
     ["g", "goo", "QUI", "Fen2", "takeback"],
     ["Unrecognized command: g", "Unrecognized command: goo", "Unrecognized command: QUI",
      "Unrecognized command: Fen2", "Unrecognized command: takeback"]),
    ("blank, semicolon and empty lines do nothing", ["", "   ", ";", " ; ;", "\t", "fen"],
     [START]),
    ("a semicolon splits like a blank: fen;disp is fen", ["fen;disp"], [START]),
    ("engine mode: no banner, no prompt", ["fen"], [START]),
    ("quit ends the session", ["fen", "QuIt", "fen"], [START]),
    ("ping echoes its argument", ["ping 7", 'ping "two words"', 'ping "unterminated quote',
                                  "ping a b"],
     ["pong 7", "pong two words", "pong unterminated quote", "pong a"]),
    ("a long line stays one command", ["ping " + "x" * 10000, "fen"],
     ["pong " + "x" * 10000, START]),
    ("carriage return line ends", ["fen\r", "ping 3\r"], [START, "pong 3"]),
    ("perft", ["perft 3", "perft 0"], None),
    ("eval of the start position", ["eval"], ["0"]),
    ("usermove and move make moves", ["usermove e2e4", "fen", "move e7e5", "fen"],
     [AFTER_E4, "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 2"]),
    ("move takes SAN as moves lists it; coordinate text first",
     ["move Nf3", "move e5", "fen", "move Nxe5", "move d7d6", "move Nc4?", "fen"],
     ["rnbqkbnr/pppp1ppp/8/4p3/8/5N2/PPPPPPPP/RNBQKB1R w KQkq e6 0 2",
      "rnbqkbnr/ppp2ppp/3p4/8/2N5/8/PPPPPPPP/RNBQKB1R b KQkq - 1 3"]),
    ("SAN castling, promotion and check marks",
     ["setboard r3k2r/1P6/8/8/8/8/8/R3K2R w KQkq - 0 1", "move O-O-O", "move O-O+",
      "move bxa8=N", "fen"],
     ["N4rk1/8/8/8/8/8/8/2KR3R b - - 0 2"]),
    # Knights on b1 and f1 both reach d2; the f1 knight is pinned in the
    # second position, so there Nd2 names one move.
    ("an ambiguous, unknown or garbled SAN text changes nothing",
     ["setboard 4k3/8/8/8/8/8/8/1N1K1N2 w - - 0 1", "move Nd2", "move Qd2", "move Xd2",
      "move nd2", "move Nd", "move Nfd2x", "move O-O", "move Nbd2", "fen",
      "setboard 4k3/8/8/8/8/8/8/1N1K1N1r w - - 0 1", "move Nd2", "fen"],
     ["Illegal move: " + m for m in ["Nd2", "Qd2", "Xd2", "nd2", "Nd", "Nfd2x", "O-O"]] +
     ["4k3/8/8/8/8/8/3N4/3K1N2 b - - 1 1", "4k3/8/8/8/8/8/3N4/3K1N1r b - - 1 1"]),
    ("usermove stays coordinate text", ["usermove Nf3", "usermove e4", "fen"],
     ["Illegal move: Nf3", "Illegal move: e4", START]),
    ("castling and promotion texts",
     ["setboard r3k2r/8/8/8/8/8/1p6/R3K2R b KQkq - 0 1", "usermove e8c8", "usermove e1g1",
      "usermove b2b1n", "fen"],
     ["2kr3r/8/8/8/8/8/8/Rn3RK1 w - - 0 3"]),
    ("a pinned piece and a king walking into check",
     ["setboard 4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1", "usermove e2c3", "usermove e1e2",
      "usermove e1f1", "fen"],
     ["Illegal move: e2c3", "Illegal move: e1e2", "4k3/4r3/8/8/8/8/4N3/5K2 b - - 1 1"]),
    ("illegal and malformed moves change nothing",
     ["usermove " + m if m else 'usermove ""' for m in BAD_MOVES] + ["fen"],
     ["Illegal move: " + m for m in BAD_MOVES[:-1]] + ["Error (missing argument): usermove",
                                                       START]),
    ("the same texts through move, which also reads SAN",
     ["move " + m if m else 'move ""' for m in BAD_MOVES] + ["fen"],
     ["Illegal move: " + m for m in BAD_MOVES[:-1]] + ["Error (missing argument): move",
                                                       START]),
    ("setboard rejections keep the position",
     [line for fen in BAD_FENS for line in ("setboard " + fen, "fen")],
     [line for fen in BAD_FENS for line in ("Error (illegal position): " + fen, START)]),
    ("setboard takes the FEN as one quoted argument, or in quoted parts",
     ['setboard "%s"' % AFTER_E4, "fen", 'setboard "r3k3/8/8/8/8/8/8/4K2R  w" Kq "- 7 30"', "fen"],
     [AFTER_E4, "r3k3/8/8/8/8/8/8/4K2R w Kq - 7 30"]),
    ("quoted setboard rejections keep the position",
     [line for fen in BAD_FENS[:3] + ["  "] for line in ('setboard "%s"' % fen, "fen")],
     [line for fen in BAD_FENS[:3] + ["  "] for line in ("Error (illegal position): " + fen, START)]),
    ("setboard drops castling rights without their rook, keeps clocks",
     ["setboard r3k3/8/8/8/8/8/8/4K2R w KQkq - 7 30", "fen"],
     ["r3k3/8/8/8/8/8/8/4K2R w Kq - 7 30"]),
    ("missing arguments change nothing",
     ["sd", "st", "time", "perft", "div", "ping", "move", "usermove", "setboard", "level",
      "level 40 5", "LeVeL 40", "dtc", "fen"],
     ["Error (missing argument): " + w for w in
      ["sd", "st", "time", "perft", "div", "ping", "move", "usermove", "setboard", "level",
       "level", "LeVeL"]] + dtc("EXACT") + [START]),
    ("dtc at start", ["dtc"], dtc("EXACT")),
    ("level with minutes", ["level 40 5 0", "dtc"],
     dtc("CONVENTIONAL", 40, 300000, 0, -1, -1, 300000, 40)),
    ("level with minutes and seconds and an increment", ["level 40 5 0", "level 0 2:30 12", "dtc"],
     dtc("ICS", 0, 150000, 12, -1, -1, 150000, 40)),
    ("level with seconds only", ["level 0 :30 0", "dtc"],
     dtc("CONVENTIONAL", 0, 30000, 0, -1, -1, 30000, -1)),
    ("level with a fractional increment", ["level 0 0:05 0.1", "dtc"],
     dtc("CONVENTIONAL", 0, 5000, 0, -1, -1, 5000, -1)),
    ("level at the ends of its ranges", ["level 10000 10080 3600", "dtc", "level 0 0:59 0", "dtc"],
     dtc("ICS", 10000, 604800000, 3600, -1, -1, 604800000, 10000) +
     dtc("CONVENTIONAL", 0, 59000, 0, -1, -1, 59000, 10000)),
    ("signed numbers, sd 0 lifts the depth limit",
     ["sd +7", "st +2", "time +100", "dtc", "sd 0", "st 86400", "dtc"],
     dtc("EXACT", fixed_time=2000, fixed_depth=7, time_remaining=1000) +
     dtc("EXACT", fixed_time=86400000, fixed_depth=0)),
    ("a clock that has run out, and the opponent's", ["time 100", "time -214748364", "otim -20",
                                                      "otim 0", "otim 214748364", "dtc"],
     dtc("EXACT", time_remaining=0)),
    ("st after level keeps the depth limit", ["sd 7", "level 40 5 0", "st 5", "dtc"],
     dtc("EXACT", fixed_time=5000, fixed_depth=7)),
    ("time is in centiseconds", ["time 6000", "dtc"], dtc("EXACT", time_remaining=60000)),
    ("a negative time is an empty clock", ["time -50", "dtc"], dtc("EXACT", time_remaining=0)),
    ("every refused number changes nothing",
     ["level 40 5 0", "sd 7", "time 6000", "threads 3"] + [line for line, _ in BAD_NUMBERS] +
     ["dtc", "threads"],
     ["Error (%s): %s" % (why, line) for line, why in BAD_NUMBERS] +
     dtc("CONVENTIONAL", 40, 300000, 0, -1, 7, 60000, 40) + ["threads: 3"]),
    ("new resets the time control", ["level 40 5 0", "sd 4", "new", "dtc"], dtc("EXACT")),
    ("ignored protocol commands are silent",
     ["accepted setboard", "rejected san", "name Some Body", "rating 2000 1500",
      "ics freechess.org", "computer", "result 1-0 {White mates}", "otim 3000", "post",
      "nopost", "random", "bk", "hint", "draw", "pause", "resume", "edit", "cores 4",
      "qmark", "variant normal", "easy", "hard", "?", "force", "fen"],
     [START]),
    ("apply plays SAN moves; a bad one is reported and ends the list",
     ["new", "apply", "fen", "apply e4 Zz9 e5", "fen", "apply e5", "fen"],
     [START, "Error (illegal move): Zz9", AFTER_E4,
      "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 2"]),
]


def main():
    binary = sys.argv[1]
    f = Failures()
    for name, lines, expected in CASES:
        out, err, rc = run_batch(binary, lines)
        f.equal(rc, 0, name + ": exit status")
        if expected is not None:
            f.equal(out.splitlines(), expected, name)

    # perft: one line per depth with the count in nine columns and the time.
    out, _, _ = run_batch(binary, ["perft 3", "perft 0"])
    lines = out.splitlines()
    f.equal(len(lines), 3, "perft 3 prints three lines, perft 0 none")
    for depth, count, line in zip((1, 2, 3), (20, 400, 8902), lines):
        f.check(line.startswith("perft (%d) = %9d, " % (depth, count)) and
                line.endswith(" seconds"), "perft line %r" % line)

    # div: the moves and their counts on standard error; nothing for depth 0.
    out, err, _ = run_batch(binary, ["div 2", "div 0"])
    rows = err.splitlines()
    f.equal(out, "", "div writes nothing on standard output")
    f.equal(len(rows), 20, "div 2 prints the 20 moves of the start position")
    f.equal(sum(int(r.split()[1]) for r in rows), 400, "div 2 sums to perft 2")
    f.check("e2e4 20" in rows, "div 2 lists e2e4 with 20 replies")
    out, err, _ = run_batch(binary, ["setboard 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", "div 1",
                                     "perft 1"])
    f.equal((err, out.splitlines()), ("", ["perft (1) =         0,  0.00 seconds"]),
            "div and perft of a mated position")

    # testhashing counts the positions of the tree of depth 5, root included,
    # and finds no key that differs from one computed afresh.  (A small
    # position with a castling right keeps it quick in the sanitizer build.)
    out, _, _ = run_batch(binary, ["setboard 4k3/8/8/8/8/8/8/R3K3 w Q - 0 1", "perft 5",
                                   "testhashing"])
    lines = out.splitlines()
    counts = [int(l.split("=")[1].split(",")[0]) for l in lines[:5]]
    f.equal(lines[5:], [str(1 + sum(counts))], "testhashing: 1 + the perft counts, no FAIL")

    # attacks: the squares Black attacks in the start position, on stderr.
    out, err, _ = run_batch(binary, ["attacks"])
    empty = ". " * 8
    f.equal(err.splitlines(), [empty, empty, "X " * 8] + [empty] * 5 + [""],
            "attack map of Black at the start")

    # hash: a fixed number that follows the side to move.
    out, _, _ = run_batch(binary, ["hash", "black", "hash", "fen", "white", "hash",
                                   "setboard " + START, "hash"])
    h = out.splitlines()
    f.check(len(h) == 5 and h[0].isdigit() and h[0] != "0", "hash prints a number: %r" % h)
    if len(h) == 5:
        f.check(h[1] != h[0], "black changes the hash")
        f.equal(h[2], START.replace(" w ", " b "), "black gives Black the move")
        f.equal((h[3], h[4]), (h[0], h[0]), "white and setboard restore the hash")
    out2, _, _ = run_batch(binary, ["hash"])
    f.equal(out2.splitlines()[:1], h[:1], "the same hash on every run")

    # The PGN tools are reached from the table: each says why it cannot run
    # without a readable file, and the session goes on.
    for command in ("genpsq", "genmstats", "genpsq no-such-file.pgn",
                    "genmstats no-such-file.pgn"):
        out, _, rc = run_batch(binary, [command, "fen"])
        lines = out.splitlines()
        f.check(len(lines) >= 2 and lines[-1] == START and rc == 0,
                "%s: a message, then the next command: %r" % (command, lines))

    # Errors of the console never end the program before the end of input.
    out, err, rc = run_batch(binary, ["setboard 4k3/8/8/8/8/8/8/4K3 w - - 0 1", "fen"])
    f.equal((out.splitlines(), rc), (["4k3/8/8/8/8/8/8/4K3 w - - 0 1"], 0), "a bare-kings position")
    f.finish()


if __name__ == "__main__":
    main()
