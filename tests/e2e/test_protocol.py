"""XBoard protocol conversations: the handshake, the engine's turn, game
results, time booking, a line arriving while the engine thinks, and ping
and quit arriving with the command that gives the engine the move or while
it ponders or analyses.

Each scenario runs its own engine; ping/pong marks where a reply must have
come.  Waits for a reply are bounded generously and never measure speed."""
import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from driver import Engine, moves_in, run_scenarios  # noqa: E402

FEATURES = [
    "feature done=0", "feature ping=1", "feature setboard=1", "feature playother=1",
    "feature san=0", "feature usermove=1", "feature time=1", "feature draw=1",
    "feature sigint=0", "feature sigterm=1", "feature reuse=1", "feature analyze=1",
    "feature memory=1", 'feature variants="normal,fischerandom"',
    'feature myname="Trevlin the Chess Engine! v. 1.0"', "feature colors=0", "feature ics=1",
    "feature name=1", "feature pause=1", "feature smp=1", "feature exclude=1",
    'feature option="MultiPV -spin 1 1 64"', 'feature option="Limit Strength -check 0"',
    'feature option="Elo -spin 1600 1350 1900"', 'feature option="Style -combo *Classic /// Modern"',
    'feature option="EvalFile -file <built-in>"',
    "feature done=1",
]
GREETING = ["tellicsnoalias set 1 Trevlin the Chess Engine! v1.0",
            "tellicsnoalias kibitz Trevlin! v1.0 says hello!"]

# White to move, half-move clock 99, no pawns and nothing to capture: any
# move of the engine ends the game by the fifty-move rule.
FIFTY = "7k/8/8/8/8/8/8/K5R1 w - - 99 80"
# White mates with Ra8; Black's pawns box in its king.
MATE_IN_ONE = "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1"


# A thinking line of a search under way: ply, score, time, nodes.
THINKING = re.compile(r"^\s*\d+\s+-?\d+\s+\d+\s+\d+\s")


def thinking(line):
    return THINKING.match(line) is not None


def fen_of(e):
    e.send("fen")
    return e.read_until(lambda l: l.count("/") == 7)[-1]


def is_result(line):
    return line in ("1-0 {White mates}", "0-1 {Black mates}", "1/2-1/2 {Draw}")


def handshake(f, e):
    e.send("xboard", "protover 2")
    f.equal(e.sync(), GREETING + FEATURES, "xboard then protover 2")
    e.send("protover 2")
    f.equal(e.sync(), FEATURES, "protover again: the features again, no greeting")


def engine_replies_once(f, e):
    e.send("new", "usermove e2e4")
    got = e.read_until(lambda l: l.startswith("move "))
    f.equal(moves_in(got), [got[-1]], "one move line after new and e2e4")
    later = e.quiet_for(0.5)
    f.equal(moves_in(later), [], "no second move line")
    f.check(" w " in fen_of(e), "the engine's move gave White the turn")


def force_gives_no_reply(f, e):
    e.send("new", "force", "usermove e2e4")
    f.equal(moves_in(e.quiet_for(0.5)), [], "force: no reply to e2e4")
    f.equal(fen_of(e).split()[1], "b", "force: the user's move was made")


def go_and_playother(f, e):
    e.send("new", "go")
    first = e.read_until(lambda l: l.startswith("move "))
    f.equal(len(moves_in(first)), 1, "go: the engine plays White at once")
    e.send("playother")
    second = e.read_until(lambda l: l.startswith("move "))
    f.equal(len(moves_in(second)), 1, "playother: the engine goes on as Black")
    f.equal(moves_in(e.quiet_for(0.4)), [], "then it waits for White")
    f.equal(fen_of(e).split()[1], "w", "two engine moves: White to move")


def fifty_move_result(f, e):
    e.send("new", "force", "setboard " + FIFTY, "go")
    got = e.read_until(is_result)
    tail = [l for l in got if l.startswith("move ") or is_result(l)]
    f.check(len(tail) == 2 and tail[0].startswith("move ") and tail[1] == "1/2-1/2 {Draw}",
            "fifty-move rule: move line then the draw line, got %r" % tail)
    e.send("go")
    f.equal(moves_in(e.quiet_for(0.4)), [], "no move after the game ended")


def game_goes_on_after_a_draw(f, e):
    # The user's move reaches the hundredth half-move; moves made after the
    # result (in force mode, then by the engine) are still played.
    e.send("new", "setboard " + FIFTY, "usermove a1a2")
    f.equal(e.sync(), ["1/2-1/2 {Draw}"], "the user's move ends the game")
    e.send("force", "usermove h8h7", "go")
    got = e.read_until(lambda l: l.startswith("move ") or is_result(l))
    f.check(got[-1].startswith("move "), "the engine plays on after the result: %r" % got)
    f.equal([l for l in e.sync() if is_result(l)], [], "no second result")


def clock_above_hundred_plays_on(f, e):
    e.send("new", "force", "setboard 7k/8/8/8/8/8/8/K5R1 w - - 150 80", "go")
    got = e.read_until(lambda l: l.startswith("move "))
    later = e.sync()
    f.check(not any(is_result(l) for l in got + later),
            "a clock above 100 is no fifty-move draw")


def user_mates(f, e):
    e.send("new", "setboard " + MATE_IN_ONE, "usermove a1a8")
    got = e.sync()
    f.equal([l for l in got if not l.startswith("Ply")], ["1-0 {White mates}"],
            "the user's mate is reported at once")
    e.send("go")
    f.equal(moves_in(e.quiet_for(0.4)), [], "the mated engine does not move")
    e.send("usermove g8h8", "usermove h7h6")
    f.equal(e.sync(), ["Illegal move: g8h8", "Illegal move: h7h6"],
            "moves after mate are refused")


def fifty_move_beats_mate(f, e):
    e.send("new", "setboard 6k1/5ppp/8/8/8/8/8/R5K1 w - - 99 80", "usermove a1a8")
    f.equal(e.sync(), ["1/2-1/2 {Draw}"], "a mate on the hundredth half-move is a draw")


def illegal_user_moves(f, e):
    e.send("new", "force", "usermove e2e5", "usermove xyzzy", "usermove e7e8q", "move e1e2")
    f.equal(e.sync(), ["Illegal move: e2e5", "Illegal move: xyzzy", "Illegal move: e7e8q",
                       "Illegal move: e1e2"], "illegal and malformed user moves")
    e.send("go")
    got = e.read_until(lambda l: l.startswith("move "))
    f.equal(len(moves_in(got)), 1, "the engine plays from the unchanged start position")


def interrupted_search(f, e):
    # A long fixed time per move: the ping ends the search, the engine plays
    # the move it has, then answers the ping.  The ping goes out once the
    # search has printed its first thinking line: sent earlier, it could be
    # read before the search began and leave that search to its 600 s.
    e.send("xboard", "new", "st 600")
    e.sync()
    e.send("usermove e2e4")
    e.read_until(thinking)
    e.send("ping 42")
    got = e.read_until(lambda l: l == "pong 42", timeout=60)
    moves = [i for i, l in enumerate(got) if l.startswith("move ")]
    f.check(len(moves) == 1 and moves[0] < len(got) - 1,
            "a pending line ends the search: one move line before the pong, got %r" % got)
    # "?" asks for the move at once in the same way.
    e.send("usermove g1f3")
    e.read_until(thinking)
    e.send("?")
    got = e.read_until(lambda l: l.startswith("move ") or l.startswith("Illegal"), timeout=60)
    f.check(got[-1].startswith("move "), "? ends the search: %r" % got[-1:])


def depth_of(line):
    return int(line.split()[0])


def ping_waits_for_the_move(f, e):
    # A ping that arrives with the command giving the engine the move is
    # answered after the move: the engine moves first (the waiting line
    # ends its search at once), then pongs.  With go and with a user's move.
    e.send("xboard", "protover 2", "new", "st 1", "go", "ping 5")
    got = e.read_until(lambda l: l == "pong 5")
    f.equal(len(moves_in(got)), 1, "go then ping: the move before the pong (%r)" % got)
    e.send("usermove e7e5", "ping 6")
    got = e.read_until(lambda l: l == "pong 6")
    f.equal(len(moves_in(got)), 1, "a user's move then ping: the reply before the pong (%r)" % got)
    f.equal(moves_in(e.sync()), [], "no move after the pong: the user is to move")
    f.equal(fen_of(e).split()[1], "b", "two moves of the engine, one of the user's")


def quit_after_ping(f, e):
    # go, ping and quit together: the move, then the pong, then the end.
    e.send("xboard", "new", "st 1", "go", "ping 5", "quit")
    rc, got = e.end_input()
    f.equal(rc, 0, "exit status")
    moves = [i for i, l in enumerate(got) if l.startswith("move ")]
    f.check(len(moves) == 1 and "pong 5" in got and moves[0] < got.index("pong 5"),
            "go, ping, quit: the move and then the pong before the end, got %r" % got)


def quit_while_thinking(f, e):
    # quit during a long search ends it: the engine plays the move it has
    # and ends, without waiting for its time.
    e.send("xboard", "new", "st 600", "usermove e2e4")
    e.read_until(thinking)
    e.send("quit")
    rc, got = e.end_input(timeout=60)
    f.equal(rc, 0, "exit status")
    f.equal(len(moves_in(got)), 1, "quit while thinking: the move, then the end (%r)" % got)


def ping_while_pondering_or_analysing(f, e):
    # Neither is the engine's move: the pong comes at once and the search
    # goes on (deeper than before the ping; a search started again would
    # print its first depth again).
    for name, setup, started in (
            ("pondering", ["hard", "new", "st 1", "usermove e2e4"], lambda l: l.startswith("move ")),
            ("analysing", ["force", "exit", "new", "force", "analyze"], None)):
        e.send("xboard", *setup)
        if started:
            e.read_until(started)
        first = e.read_until(thinking)[-1]
        e.send("ping 9")
        got = e.read_until(lambda l: l == "pong 9")
        before = [depth_of(first)] + [depth_of(l) for l in got if thinking(l)]
        f.equal(moves_in(got), [], name + ": no move")
        later = e.read_until(thinking, timeout=60)
        f.check(depth_of(later[-1]) > max(before),
                name + ": the search goes on after the pong: depths %r, then %r" % (
                    before, [depth_of(l) for l in later if thinking(l)]))
        e.send("easy", "exit", "force")
        e.sync()


def time_booking(f, e):
    e.send("new", "level 40 5 0", "time 6000", "usermove e2e4")
    e.read_until(lambda l: l.startswith("move "))
    e.send("dtc")
    got = e.read_until(lambda l: l.startswith("moves_remaining:"))
    values = dict(l.split(":", 1) for l in got if ":" in l)
    remaining = int(values.get("time_remaining", "-2"))
    f.check(0 <= remaining <= 60000, "time_remaining booked down from 60000: %d" % remaining)
    f.equal(values.get("moves_remaining", "").strip(), "39", "one move of 40 made")


def level_without_a_clock(f, e):
    # A control with no base time and no TIME since: the engine still moves,
    # and its clock stays unset.
    for level in ("level 40 0 0", "level 0 0 5"):
        e.send("new", level, "usermove e2e4")
        got = e.read_until(lambda l: l.startswith("move "))
        f.equal(len(moves_in(got)), 1, level + ": the engine moves")
        e.send("dtc")
        got = e.read_until(lambda l: l.startswith("moves_remaining:"))
        values = dict(l.split(":", 1) for l in got if ":" in l)
        f.check(int(values.get("time_remaining", "0")) < 0,
                level + ": the clock stays unset: %r" % values.get("time_remaining"))


def moves_remaining_wraps(f, e):
    e.send("new", "level 1 0:02 0", "time 200", "usermove e2e4")
    e.read_until(lambda l: l.startswith("move "))
    e.send("dtc")
    got = e.read_until(lambda l: l.startswith("moves_remaining:"))
    f.equal(got[-1], "moves_remaining: 0", "the last move of the control")
    e.send("time 200", "usermove d2d4")
    e.read_until(lambda l: l.startswith("move "))
    e.send("dtc")
    got = e.read_until(lambda l: l.startswith("moves_remaining:"))
    f.equal(got[-1], "moves_remaining: 1", "a new control begins")


def ponder_after_setboard(f, e):
    # Pondering on, the engine has moved; a new position in which the
    # expected reply makes no sense must not upset the idle steps.
    e.send("hard", "new", "usermove e2e4")
    e.read_until(lambda l: l.startswith("move "))
    e.send("setboard 4k3/8/8/8/8/8/8/4K2R w K - 0 1")
    f.equal(moves_in(e.quiet_for(0.5)), [], "no move: the user is to move")
    e.send("easy", "usermove h1h8")
    got = e.read_until(lambda l: l.startswith("move "))
    f.equal(len(moves_in(got)), 1, "the engine answers in the new position")


def apply_stops_the_engine(f, e):
    e.send("new", "apply e4")
    f.equal(moves_in(e.quiet_for(0.5)), [], "apply: the engine does not reply")
    f.equal(fen_of(e).split()[1], "b", "apply made the move")
    e.send("go")
    got = e.read_until(lambda l: l.startswith("move "))
    f.equal(len(moves_in(got)), 1, "go after apply: the engine plays Black")


def white_and_black_hand_over_the_move(f, e):
    # BLACK: Black to move, the engine takes White and waits for the user.
    e.send("new", "black")
    f.equal(moves_in(e.quiet_for(0.4)), [], "black: the engine waits")
    e.send("usermove e7e5")
    got = e.read_until(lambda l: l.startswith("move "))
    f.equal(len(moves_in(got)), 1, "the engine answers as White")
    f.equal(fen_of(e).split()[1], "b", "after the engine's White move Black is to move")
    # WHITE: White to move, the engine takes Black (sent with the position,
    # before any idle step could let the engine move as Black).
    e.send("new", "setboard 4k3/8/8/8/8/8/8/R3K3 b - - 0 1", "white")
    f.equal(moves_in(e.quiet_for(0.4)), [], "white: the engine waits")
    e.send("usermove a1a2")
    got = e.read_until(lambda l: l.startswith("move "))
    f.equal(len(moves_in(got)), 1, "the engine answers as Black")


def ponder_then_user_move(f, e):
    # With pondering on, the idle steps may think on the expected reply; the
    # user's move ends that and the engine answers it.
    e.send("hard", "new", "st 1", "usermove e2e4")
    e.read_until(lambda l: l.startswith("move "))
    time.sleep(0.5)
    e.send("usermove g1f3")
    got = e.read_until(lambda l: l.startswith("move ") or l.startswith("Illegal"))
    f.check(got[-1].startswith("move "), "the engine answers after pondering: %r" % got[-1:])
    e.send("easy", "usermove b1c3")
    got = e.read_until(lambda l: l.startswith("move ") or l.startswith("Illegal"))
    f.check(got[-1].startswith("move "), "and after easy: %r" % got[-1:])


# The end of the input ends the program whatever it is doing, with one or
# with four threads: idle, thinking on its move (in XBoard mode and in the
# console's engine mode), pondering, analysing.  Each set-up is given with
# the line whose output shows that the state has been reached.
END_OF_INPUT_STATES = [
    ("idle", ["new", "force"], None),
    ("thinking, XBoard", ["xboard", "new", "st 600", "usermove e2e4"], thinking),
    ("thinking, console", ["new", "level 0 100 0", "time 360000", "go"],
     lambda l: re.match(r"^\s*\d+\s+-?\d+\s+\d+\.\d\d\s+\d+\s", l) is not None),
    ("pondering", ["xboard", "hard", "new", "st 1", "usermove e2e4"],
     lambda l: l.startswith("move ")),
    ("analysing", ["xboard", "new", "force", "analyze"], thinking),
]


def end_of_input_scenarios():
    scenarios = []
    for cores in (1, 4):
        for name, lines, reached in END_OF_INPUT_STATES:
            for wait in ((False, True) if reached else (False,)):
                def scenario(f, e, cores=cores, lines=lines, reached=reached, wait=wait):
                    e.send("cores %d" % cores, *lines)
                    if wait:
                        e.read_until(reached)
                    rc, _ = e.end_input()
                    f.equal(rc, 0, "exit status")
                scenario.__name__ = "end of input, %s, %d thread(s)%s" % (
                    name, cores, ", once under way" if wait else "")
                scenarios.append(scenario)
    return scenarios


SCENARIOS = [handshake, engine_replies_once, force_gives_no_reply, go_and_playother,
             white_and_black_hand_over_the_move, apply_stops_the_engine, fifty_move_result,
             game_goes_on_after_a_draw, clock_above_hundred_plays_on, user_mates,
             fifty_move_beats_mate, illegal_user_moves, interrupted_search,
             ping_waits_for_the_move, quit_after_ping, quit_while_thinking,
             ping_while_pondering_or_analysing, time_booking,
             level_without_a_clock,
             moves_remaining_wraps, ponder_after_setboard, ponder_then_user_move
             ] + end_of_input_scenarios()


def main():
    run_scenarios(sys.argv[1], SCENARIOS, workers=4)


if __name__ == "__main__":
    main()
