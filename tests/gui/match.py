#!/usr/bin/env python3
"""Play an engine against a peer in xboard under a virtual X server and judge
every game.

    match.py ENGINE [--peer NAME] [--games N] [--tc TC] [--ponder] [--uci]
                    [--max-moves N] [--openings FEN_FILE [--opening LINE]]
                    [--keep DIR] [--timeout SECONDS] [--quiet]
                    [--cores N] [--peer-cores N] [--variant NAME]

ENGINE is the path of the engine under test (a program speaking protocol 2;
a peer name such as fairymax works too, which is how the harness is checked
without the engine).  It plays first in xboard, so it has White in the odd
games and Black in the even ones.  With --uci the engine under test speaks
UCI and plays through polyglot, the UCI adapter xboard starts for it.

TC is one of
  40/20       40 moves in 20 seconds (also 40/1:30, minutes:seconds)
  5+0.1       5 seconds for the game plus 0.1 s a move
  st=1        1 second a move (whole seconds: the protocol's st takes no fraction)

Every game is classified from the PGN, the debug log and the engine's exit
record: a result over the board (mate, resignation, draw by rule, by
agreement or by xboard's adjudication), an illegal move, a time forfeit, a
false claim, a crash or disconnect, or unfinished.  A game that xboard
saved twice (two ends, such as a flag that fell as the mating move was
played) is judged by its first end, which xboard's match score counts too.
The lines the engine writes are checked as well: complaints about the
GUI's commands ("Error", "Illegal move", "Unrecognized command"), program
failures and text whose first word the GUI acts on but which is not well
formed.

A UCI peer must have had the options asked for (for stockfish,
UCI_LimitStrength and UCI_Elo; for glaurung, toga2 and ethereal one thread
and no book of their own; ethereal must never get SyzygyPath): the engine
wrapper records every "setoption" line polyglot sends it and the options
the engine announces with their defaults (polyglot sends no setoption for
a default); a run where one is missing or wrong is a harness fault.

Exit status: 0 when the engine under test had no fault, every game
finished and the harness had no fault; 1 otherwise; 2 when the match could
not be run at all.
"""

import argparse
import json
import math
import os
import re
import select
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
WRAP = os.path.join(HERE, "engine_wrap.py")
GAMES_DIR = "/usr/games"

# Peer engines from the distribution: command, and for UCI engines the
# options xboard hands to the adapter and the "setoption" values the engine
# itself must have received (checked from the wrapper's record; a run where
# one is missing is a fault of the harness, not a game of the strength
# asked for).  Every peer plays on equal terms with the engine: no opening
# book, no learning file, no pondering (xboard sends "easy"); the openings
# come from the harness's position file.
PEERS = {
    # No book and no learning file; its persistent hash is read only for
    # analysis of variants saved so.  Debian's fairymax 5.0b answers a
    # command it does not know ("computer", which xboard sends before every
    # game) with a crash in about a third of its starts, by where the
    # address space is laid out; with a fixed layout it does not.
    "fairymax": {"cmd": ["fairymax"], "fixed_layout": True},
    # hoichess opens its book from its start-up file (hoichess.rc): skip the
    # file and keep its table sizes.
    "hoichess": {"cmd": ["hoichess", "--norc",
                         "--initcmd", "hash size 32M",
                         "--initcmd", "pawnhash size 4M",
                         "--initcmd", "evalcache size 4M"]},
    # phalanx: book and learning file are on by default.
    "phalanx": {"cmd": ["phalanx", "-x+", "-l-", "-b-"]},
    # sjeng reads only the minutes of "level 40 0:20 0" and then plays
    # at depth 2: give it whole minutes (40/1:00, 1:00+1).  Its book and
    # learning defaults are not checked.
    "sjeng": {"cmd": ["sjeng"], "whole_minutes": True,
              "unchecked": "its book and learning defaults are not checked"},
    # polyglot takes on/off options as 1 or 0 and hands them on to the
    # engine as true or false.  (The hash size follows xboard's "memory",
    # as for every engine that takes it.)
    "stockfish": {"cmd": ["stockfish"], "uci": True,
                  "options": "UCI_LimitStrength=1,UCI_Elo={elo},"
                             "Move Overhead=100,Threads=1",
                  "expect": {"UCI_LimitStrength": "true",
                             "UCI_Elo": "{elo}"}},
    # Glaurung 2.2 starts with 7 threads and its own book.
    "glaurung": {"cmd": ["glaurung"], "uci": True,
                 "options": "Threads=1,OwnBook=0",
                 "expect": {"Threads": "1", "OwnBook": "false"}},
    # Toga II 3.0 plays from its own book by default.
    "toga2": {"cmd": ["toga2"], "uci": True,
              "options": "Number of Threads=1,OwnBook=0",
              "expect": {"Number of Threads": "1", "OwnBook": "false"}},
    # Debian's Ethereal 12 dies (an undefined symbol) on "setoption name
    # SyzygyPath", which polyglot sends when xboard hands it an egtpath
    # (the system's xboard.conf names table folders): xboard is given no
    # table formats, and the option must never have reached the engine.
    # No book of its own.
    "ethereal": {"cmd": ["ethereal-chess"], "uci": True, "no_tables": True,
                 "options": "Threads=1",
                 "expect": {"Threads": "1", "SyzygyPath": None}},
}


# ---------------------------------------------------------------- time control

class Time_Control:
    """A time control as xboard takes it on its command line."""

    def __init__(self, text):
        self.text = text
        self.moves = 0
        self.base = 0.0
        self.inc = 0.0
        self.per_move = 0.0
        m = re.fullmatch(r"(\d+)/([\d:.]+)", text)
        if m:
            self.moves = int(m.group(1))
            self.base = parse_seconds(m.group(2))
        elif re.fullmatch(r"[\d:.]+\+[\d.]+", text):
            b, i = text.split("+")
            self.base = parse_seconds(b)
            self.inc = float(i)
        elif re.fullmatch(r"st=\d+", text):
            # The protocol's st takes whole seconds.
            self.per_move = int(text[3:])
        else:
            raise ValueError("time control %r: use 40/20, 5+0.1 or st=1" % text)
        if self.moves <= 0 and self.base <= 0 and self.per_move <= 0 \
                and self.inc <= 0:
            raise ValueError("time control %r gives no time" % text)

    def xboard_args(self):
        if self.per_move:
            return ["-st", clock_text(self.per_move)]   # minutes:seconds
        args = ["-tc", clock_text(self.base)]
        if self.moves:
            args += ["-mps", str(self.moves)]
        else:
            args += ["-inc", fmt_num(self.inc)]
        return args

    def side_seconds(self, moves):
        """The most clock time one side may use in a game of this length."""
        if self.per_move:
            return moves * self.per_move
        if self.moves:
            return math.ceil(moves / self.moves) * self.base
        return self.base + moves * self.inc


def parse_seconds(text):
    if ":" in text:
        m, s = text.split(":", 1)
        return int(m or 0) * 60 + float(s or 0)
    return float(text)


def clock_text(seconds):
    m, s = divmod(seconds, 60)
    return "%d:%s" % (m, fmt_num(s).zfill(2))


def fmt_num(x):
    return ("%.3f" % x).rstrip("0").rstrip(".")


# ---------------------------------------------------------------- processes

def start_xvfb(log_path):
    """Start a virtual X server on a free display; return (process, ':N')."""
    if not shutil.which("Xvfb"):
        raise RuntimeError("Xvfb is not installed")
    r, w = os.pipe()
    log = open(log_path, "ab")
    proc = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-nolisten", "tcp",
                             "-screen", "0", "1024x768x24"],
                            pass_fds=(w,), stdout=log, stderr=log,
                            start_new_session=True)
    os.close(w)
    log.close()
    text = b""
    deadline = time.time() + 20
    while not text.endswith(b"\n") and time.time() < deadline:
        ready, _, _ = select.select([r], [], [], 1)
        if ready:
            chunk = os.read(r, 64)
            if not chunk:
                break
            text += chunk
    os.close(r)
    if not text.strip().isdigit():
        stop(proc)
        raise RuntimeError("Xvfb did not report a display")
    return proc, ":" + text.strip().decode()


def stop(proc, grace=3.0):
    """End a process we started, and its process group."""
    if proc is None or proc.poll() is not None:
        return
    for sig in (signal.SIGTERM, signal.SIGKILL):
        try:
            os.killpg(proc.pid, sig)
        except (ProcessLookupError, PermissionError):
            try:
                proc.send_signal(sig)
            except ProcessLookupError:
                return
        try:
            proc.wait(grace)
            return
        except subprocess.TimeoutExpired:
            pass


def resolve_program(cmd, env_path):
    prog = cmd[0]
    if os.sep in prog:
        return os.path.abspath(prog) if os.access(prog, os.X_OK) else None
    return shutil.which(prog, path=env_path)


def engine_script(path, status_file, argv, relay=False):
    """A launcher without blanks in its own path: xboard splits its engine
    command at blanks.  relay: the wrapper records the UCI options the
    engine announces (their defaults)."""
    with open(path, "w", encoding="utf-8") as f:
        f.write("#!/bin/sh\nexec %s %s %s%s %s\n" % (
            shlex.quote(sys.executable), shlex.quote(WRAP),
            "--relay " if relay else "",
            shlex.quote(status_file), " ".join(shlex.quote(a) for a in argv)))
    os.chmod(path, 0o755)


UCI_PREFIX = "uci:"


def engine_command(name, elo):
    """(argv, uci, options) for a peer name or a program path; a path after
    "uci:" names an engine that speaks UCI (xboard runs it through
    polyglot)."""
    if name in PEERS:
        p = PEERS[name]
        return (list(p["cmd"]), p.get("uci", False),
                p.get("options", "").format(elo=elo))
    if name.startswith(UCI_PREFIX):
        return shlex.split(name[len(UCI_PREFIX):]), True, ""
    return shlex.split(name), False, ""


def parse_options(text):
    """{name: value} of an option list "NAME=VALUE,NAME=VALUE" as xboard's
    -firstOptions takes it; ValueError for an item without "=" or name."""
    out = {}
    for item in text.split(","):
        if not item.strip():
            continue
        name, eq, value = item.partition("=")
        if not eq or not name.strip():
            raise ValueError("%r is not NAME=VALUE" % item)
        out[name.strip()] = value.strip()
    return out


def with_options(name, options, uci=False):
    """The PEERS entry of an engine (a peer name, or a command, "uci:"
    before one that speaks UCI) with the options "NAME=VALUE,..." added to
    its own (a name given twice: the added value, which xboard sends last).
    Their arrival is proved: xboard must have sent each, and a UCI engine
    must have had each in force."""
    entry = dict(PEERS.get(name) or {})
    if not entry:
        if name.startswith(UCI_PREFIX):
            name, uci = name[len(UCI_PREFIX):], True
        entry = {"cmd": shlex.split(name), "uci": uci}
    parse_options(options)   # refused early when malformed
    entry["options"] = ",".join(o for o in (entry.get("options"), options) if o)
    entry["sent"] = options
    if entry.get("uci"):
        entry["expect"] = dict(entry.get("expect") or {}, **parse_options(options))
    return entry


def expected_options(name, elo):
    """{UCI option name: value} the engine must receive, for a peer name;
    None for an option it must never receive."""
    return {k: v if v is None else v.format(elo=elo)
            for k, v in PEERS.get(name, {}).get("expect", {}).items()}


SETOPTION = re.compile(r"setoption\s+name\s+(.*?)(?:\s+value\s+(.*?))?\s*\Z")


OPTION = re.compile(r"option\s+name\s+(.*?)\s+type\s+(\S+)"
                    r"(?:\s+default\s+(.*?))?(?:\s+(?:min|max|var)\s.*)?\s*\Z")


def received_options(lines, announced=()):
    """{name: value} of the options in force: the value of the last
    "setoption" line for each option, or else the default the engine gave
    in its "option name" line (polyglot sends no setoption for a value the
    engine has by default)."""
    got = {}
    for line in announced:
        m = OPTION.match(line)
        if m and m.group(3) is not None:
            got[m.group(1)] = m.group(3)
    for line in lines:
        m = SETOPTION.match(line)
        if m:
            got[m.group(1)] = m.group(2)
    return got


# ---------------------------------------------------------------- one run

def run_xboard(work, first, second, games, tc, ponder=False, elo=1800,
               timeout=None, display=None, max_moves=None, openings=None,
               opening=1, first_cores=None, second_cores=None, variant=None):
    """Run one xboard match in the directory work; return the Run_Result.

    first and second are engine names or paths (see engine_command); every
    game starts from the position on line `opening` of the FEN file
    `openings` when it is given (xboard hands it to the engines with
    setboard), from the initial position otherwise.  first_cores and
    second_cores, when given, are sent to that engine as "cores N" before
    every game (its search threads; xboard's own -smpCores would give both
    engines the same count).  variant, when given, is xboard's -variant
    (fischerandom: a start position drawn for every game)."""
    os.makedirs(work, exist_ok=True)
    home = os.path.join(work, "home")
    os.makedirs(home, exist_ok=True)
    env = dict(os.environ)
    env["HOME"] = home
    env["PATH"] = GAMES_DIR + os.pathsep + env.get("PATH", "/usr/bin:/bin")
    env.pop("XAUTHORITY", None)
    result = Run_Result(work, games)
    result.expect = {"first": expected_options(first, elo),
                     "second": expected_options(second, elo)}
    result.to_send = {w: parse_options(PEERS.get(n, {}).get("sent", "").format(elo=elo))
                      for w, n in (("first", first), ("second", second))}

    engines = []
    for which, name in (("first", first), ("second", second)):
        argv, uci, options = engine_command(name, elo)
        prog = resolve_program(argv, env["PATH"])
        if prog is None:
            raise RuntimeError("cannot start %s engine: %r not found or not "
                               "executable" % (which, argv[0]))
        argv[0] = prog
        if PEERS.get(name, {}).get("fixed_layout") and shutil.which(
                "setarch", path=env["PATH"]):
            argv = ["setarch", "-R"] + argv
        edir = os.path.join(work, which)
        os.makedirs(edir, exist_ok=True)
        status = os.path.join(work, which + ".status")
        script = os.path.join(work, which + ".sh")
        engine_script(script, status, argv, relay=bool(result.expect[which]))
        engines.append((which, script, edir, uci, options))
    for name in (first, second):
        if PEERS.get(name, {}).get("whole_minutes") and not tc.per_move and \
                tc.base % 60:
            result.gui_notes.append(
                "%s misreads a time control with seconds (%s): use whole "
                "minutes" % (name, tc.text))
    if any(e[3] for e in engines) and not shutil.which("polyglot",
                                                       path=env["PATH"]):
        raise RuntimeError("polyglot is needed for UCI engines")
    if not shutil.which("xboard", path=env["PATH"]):
        raise RuntimeError("xboard is not installed")

    pgn = os.path.join(work, "games.pgn")
    dbg = os.path.join(work, "debug.log")
    for old in [pgn, dbg] + [os.path.join(work, w + ".status")
                             for w in ("first", "second")]:
        if os.path.exists(old):
            os.remove(old)
    args = ["xboard", "-mg", str(games)]
    for which, script, edir, uci, options in engines:
        f = which[0]  # 'f' or 's'
        args += ["-%scp" % f, script, "-%sd" % f, edir]
        if uci:
            args += ["-%sUCI" % f]
        if options:
            args += ["-%sOptions" % which, options]
    for which, cores in (("first", first_cores), ("second", second_cores)):
        if cores:
            # xboard's default init string, then the thread count.
            args += ["-%sInitString" % which, "new\\nrandom\\ncores %d\\n" % cores]
    args += tc.xboard_args()
    args += ["-sgf", pgn, "-debug", "-nameOfDebugFile", dbg,
             "-matchPause", "1000", "-autoCallFlag", "true",
             "-testLegality", "true", "-testClaims", "true",
             "-popupExitMessage", "false", "-saveSettingsOnExit", "false",
             "-soundProgram", "", "-ponder" if ponder else "-xponder"]
    if max_moves:
        args += ["-adjudicateDrawMoves", str(max_moves)]
    if variant:
        args += ["-variant", variant]
    if any(PEERS.get(name, {}).get("no_tables") for name in (first, second)):
        args += ["-egtFormats", ""]
    if openings:
        args += ["-loadPositionFile", os.path.abspath(openings),
                 "-loadPositionIndex", str(opening)]
    if timeout is None:
        timeout = games * (2 * tc.side_seconds(max_moves or 150) + 20) + 20

    xvfb = None
    try:
        if display is None:
            xvfb, display = start_xvfb(os.path.join(work, "xvfb.log"))
        env["DISPLAY"] = display
        with open(os.path.join(work, "xboard.out"), "wb") as out:
            t0 = time.time()
            gui = subprocess.Popen(args, cwd=work, env=env, stdout=out,
                                   stderr=subprocess.STDOUT,
                                   stdin=subprocess.DEVNULL,
                                   start_new_session=True)
            out_path = os.path.join(work, "xboard.out")
            while gui.poll() is None:
                if time.time() - t0 > timeout:
                    result.timed_out = True
                    break
                # An engine that cannot be started leaves xboard waiting on
                # a dialog for ever.
                with open(out_path, "rb") as f:
                    if b"Failed to start" in f.read():
                        result.start_failed = True
                        break
                time.sleep(0.5)
            stop(gui)
            result.seconds = time.time() - t0
            result.gui_status = gui.returncode
        # An engine writes its exit record when it ends, a moment after
        # the GUI has told it to; one that is still running after that is
        # hanging, and goes with the rest of the GUI's process group.
        deadline = time.time() + 5
        status_files = [os.path.join(work, w + ".status")
                        for w in ("first", "second")]
        while time.time() < deadline and not all(
                os.path.exists(f) for f in status_files):
            time.sleep(0.1)
        for which, f in zip(("first", "second"), status_files):
            if not os.path.exists(f) and not result.start_failed:
                result.hung.append(which)
        if result.hung:
            try:
                os.killpg(gui.pid, signal.SIGKILL)
            except (ProcessLookupError, PermissionError):
                pass
            time.sleep(0.5)
    finally:
        stop(xvfb)
    result.analyse()
    return result


# ---------------------------------------------------------------- analysis

# The engine's lines that are plain protocol.
PROTOCOL_OK = [
    r"move [a-h][1-8][a-h][1-8][qrbnk]?",
    r"move O-O(-O)?",  # castling in fischerandom
    r"feature( \w+=(\d+|\"[^\"]*\"))+",
    r"pong \S+",
    r"tellics(noalias)? .*", r"telluser .*", r"tellall .*",
    r"tellopponent .*", r"tellothers .*",
    r"(1-0|0-1|1/2-1/2) \{[^}]*\}",
    r"resign", r"offer draw",
    # thinking: ply score time nodes pv
    r"\s*\d+[.&]?\s+[-+]?\d+\s+\d+\s+\d+(\s.*)?",
    r"#.*", r"\s*",
]
PROTOCOL_OK = [re.compile(p + r"\Z") for p in PROTOCOL_OK]

# First words that the GUI acts on; a line starting with one of them that is
# not in the list above may be misread.
GUI_WORDS = {"move", "feature", "pong", "resign", "offer", "tellics",
             "tellicsnoalias", "telluser", "tellall", "tellopponent",
             "tellothers", "askuser", "hint:", "1-0", "0-1", "1/2-1/2", "*",
             "setboard", "pause", "resume", "usermove", "result"}

# Complaints about the GUI's commands, and program failures.
COMPLAINT = re.compile(
    r"(Error|error)\b|Illegal move|Unrecognized command|tellusererror"
    r"|Caught exception|[Aa]ssert|Sanitizer|runtime error|Segmentation"
    r"|core dumped|terminate called|Aborted")

# The PGN's closing comment: what the game's end is called.
END_KINDS = [
    ("false claim", re.compile(r"false|claim", re.I)),
    ("illegal", re.compile(r"illegal|invalid move", re.I)),
    ("time", re.compile(r"on time|time forfeit|flag", re.I)),
    ("disconnect", re.compile(r"disconnect|crash|terminated|exit|died", re.I)),
]


# ---------------------------------------------------------------- PGN

SAN_MOVE = re.compile(r"(?<![.\w])(?:[KQRBN]?[a-h]?[1-8]?x?[a-h][1-8](?:=?[QRBN])?"
                      r"|O-O-O|O-O)[+#]?")


def split_pgn(text):
    """The games of a PGN file as xboard writes it, each from its [Event
    tag on."""
    text = text.strip()
    return [c.strip() for c in re.split(r"\n(?=\[Event )", text)] if text else []


def pgn_tags(game):
    return dict(re.findall(r'^\[(\w+) "(.*)"\]\s*$', game, re.M))


def pgn_body(game):
    return "\n".join(l for l in game.splitlines() if not l.startswith("["))


def pgn_moves(game):
    """The moves in SAN, without move numbers, comments or the result."""
    return SAN_MOVE.findall(re.sub(r"\{[^}]*\}", " ", pgn_body(game)))


def pgn_ending(game):
    """(result, the closing comment's text): from the end of the movetext,
    or the Result tag when the movetext has no result."""
    m = re.search(r"(\{[^}]*\})?\s*(1-0|0-1|1/2-1/2|\*)\s*$", pgn_body(game))
    if m:
        return m.group(2), (m.group(1) or "{}")[1:-1].strip()
    return pgn_tags(game).get("Result"), ""


# The tags that tell the games of one xboard match apart: its round (the
# game's number in the match), the players in their colours and the start.
GAME_IDENTITY = ("Round", "White", "Black", "SetUp", "FEN", "Variant")


def saved_again(game, later):
    """Whether `later`, the entry right after `game` in the same PGN file,
    is xboard saving the same game a second time.  That happens when a
    second end follows the first before the next game starts: a flag that
    falls as the mating move is played ends the game on time, then xboard
    adjudicates the mate, and each end saves the game.  The copy has the
    same round, players, colours and start, and the same moves, give or
    take those played after the first end (one list a prefix of the other).
    Two games of a match differ in round, so games that repeat each other's
    moves (from the same opening, colours swapped or not) stay apart; an
    entry without a round number is never taken for a copy."""
    a, b = pgn_tags(game), pgn_tags(later)
    if not a.get("Round", "").isdigit() or \
            any(a.get(k) != b.get(k) for k in GAME_IDENTITY):
        return False
    ma, mb = ([m.rstrip("+#") for m in pgn_moves(g)] for g in (game, later))
    n = min(len(ma), len(mb))
    return ma[:n] == mb[:n]


def drop_second_saves(games):
    """(the games with each game once, as first saved; the (kept, dropped)
    pairs of the copies left out).  xboard's match score counts a game
    saved twice by its first end, and so does the harness."""
    kept, dropped = [], []
    for g in games:
        if kept and saved_again(kept[-1], g):
            dropped.append((kept[-1], g))
        else:
            kept.append(g)
    return kept, dropped


# xboard's codes for a game's end in its log lines "GameEnds(code, ...)".
GAME_END_CODES = {26: "1-0", 27: "0-1", 28: "1/2-1/2"}


class Game:
    def __init__(self, number):
        self.number = number
        self.tags = {}
        self.result = None
        self.reason = ""
        self.plies = 0
        self.kind = "unfinished"   # normal, illegal, time, false claim,
        self.loser = None           # disconnect, crash, unfinished
        self.subject_white = number % 2 == 1

    def subject_score(self):
        """Score of the first engine, or None."""
        if self.result == "1/2-1/2":
            return 0.5
        if self.result == "1-0":
            return 1.0 if self.subject_white else 0.0
        if self.result == "0-1":
            return 0.0 if self.subject_white else 1.0
        return None


class Run_Result:
    def __init__(self, work, games):
        self.work = work
        self.wanted = games
        self.games = []
        self.timed_out = False
        self.start_failed = False
        self.hung = []   # engines still running after the GUI had ended
        self.seconds = 0.0
        self.gui_status = None
        self.status = {"first": [], "second": []}
        self.lines = {"first": [], "second": []}
        self.complaints = {"first": [], "second": []}
        self.suspect = {"first": [], "second": []}
        self.chatter = {"first": {}, "second": {}}
        self.gui_notes = []
        # UCI options each engine must have received, the options xboard
        # must have sent it ("option NAME=VALUE", seen in the log), those it
        # did send, and the runs' faults of the harness itself (an engine
        # not set up as asked).
        self.expect = {"first": {}, "second": {}}
        self.to_send = {"first": {}, "second": {}}
        self.options_sent = {"first": [], "second": []}
        self.harness = []
        self.min_clock = {"first": None, "second": None}
        self.names = {"first": None, "second": None}
        self.ends = []   # (result, reason) of each game, from the log
        self.pgn_games = []   # the PGN's games, each once (drop_second_saves)
        self.last_stamp = None   # the debug log's last time stamp (ms)
        # Replies: (ms from the GUI's move or go to the engine's move, ms on
        # the engine's clock, log stamp); pong delays in ms.
        self.replies = {"first": [], "second": []}
        self.pongs = {"first": [], "second": []}
        self.clock = {"first": None, "second": None}
        self.asked = {"first": None, "second": None}
        self.pings = {"first": {}, "second": {}}

    # -- reading the files
    def analyse(self):
        path = os.path.join(self.work, "xboard.out")
        if os.path.exists(path):
            with open(path, encoding="utf-8", errors="replace") as f:
                self.gui_notes += ["xboard: " + l.rstrip() for l in f
                                   if l.strip() and "final score" not in l]
        self.read_status()
        self.check_options()
        self.read_debug()
        self.check_sent()
        self.read_pgn()
        self.judge()

    def read_status(self):
        for which in ("first", "second"):
            path = os.path.join(self.work, which + ".status")
            if os.path.exists(path):
                with open(path, encoding="utf-8") as f:
                    for line in f:
                        try:
                            self.status[which].append(json.loads(line))
                        except ValueError:
                            pass

    def check_options(self):
        """Every start of an engine must have had the options asked for in
        force (sent to it, or its own default) and must not have been sent
        those it must never get; otherwise the run is a fault of the
        harness.  An engine that crashed or left may have done so before
        it was given its options: that is its own fault, not the harness's
        (unless it was sent one it must never get)."""
        for which in ("first", "second"):
            want = self.expect[which]
            if not want:
                continue
            failed = self.engine_end(which) is not None
            starts = self.status[which] or [{}]
            for st in starts:
                sent = received_options(st.get("setoptions") or [])
                in_force = received_options(st.get("setoptions") or [],
                                            st.get("uci_options") or [])
                checks = {m.group(1) for m in map(OPTION.match,
                                                  st.get("uci_options") or [])
                          if m and m.group(2) == "check"}
                for name, value in want.items():
                    if name in checks:
                        # polyglot hands 1 and 0 on as true and false.
                        value = {"1": "true", "0": "false"}.get(value, value)
                    if value is None:
                        if name in sent:
                            self.harness.append(
                                "%s engine received \"setoption name %s\" "
                                "(value %s), which it must not" % (
                                    which, name, sent[name]))
                    elif not failed and in_force.get(name) != value:
                        self.harness.append(
                            "%s engine did not receive \"setoption name %s "
                            "value %s\" (%s)" % (
                                which, name, value,
                                "last value %s" % sent[name] if name in sent
                                else "its default %s" % in_force[name]
                                if name in in_force else "never set"))

    def check_sent(self):
        """xboard must have sent each engine the options asked for (it
        sends only those the engine offers, and says nothing of the
        others); an engine that crashed or left may not have got that far."""
        for which in ("first", "second"):
            if self.engine_end(which):
                continue
            for name, value in self.to_send[which].items():
                if "%s=%s" % (name, value) not in self.options_sent[which]:
                    self.harness.append(
                        "%s engine was not sent \"option %s=%s\" (%s)" % (
                            which, name, value, "it said nothing"
                            if not self.lines[which] else "it offers no such option"))

    def read_debug(self):
        path = os.path.join(self.work, "debug.log")
        if not os.path.exists(path):
            return
        line_re = re.compile(r"(\d+) ([<>])(first|second)\s?: ?(.*)")
        end_re = re.compile(r"GameEnds\((\d+), (.*), \d+\)$")
        open_end = False
        with open(path, encoding="utf-8", errors="replace") as f:
            for raw in f:
                raw = raw.rstrip("\n")
                m = line_re.match(raw)
                e = end_re.match(raw)
                if e and int(e.group(1)) in GAME_END_CODES and \
                        e.group(2) != "(null)":
                    # One game's end is reported several times.
                    if not open_end:
                        self.ends.append((GAME_END_CODES[int(e.group(1))],
                                          e.group(2)))
                    open_end = True
                    continue
                if raw.startswith("Reset("):
                    open_end = False
                if not m:
                    if re.search(r"[Ii]llegal|[Ff]alse|[Ee]rror|crash|"
                                 r"terminated|\bexit", raw) and not \
                            raw.startswith(("GameEnds(", "GE(",
                                            "StartChildProcess")):
                        self.gui_notes.append(raw)
                    continue
                stamp, way, which, text = m.groups()
                stamp = int(stamp)
                self.last_stamp = stamp
                if way == ">":
                    self.gui_line(which, stamp, text)
                    continue
                self.lines[which].append((stamp, text))
                self.check_line(which, stamp, text)
                words = text.split()
                if words[:1] == ["move"] and self.asked[which] is not None:
                    self.replies[which].append((stamp - self.asked[which],
                                                self.clock[which], stamp))
                    self.asked[which] = None
                elif words[:1] == ["pong"] and len(words) > 1:
                    sent = self.pings[which].pop(words[1], None)
                    if sent is not None:
                        self.pongs[which].append(stamp - sent)

    def gui_line(self, which, stamp, text):
        """A line the GUI sent: note the clock and when a move is due."""
        words = text.split()
        if words[:1] == ["option"]:
            self.options_sent[which].append(text[len("option"):].strip())
        elif words[:1] == ["time"] and len(words) > 1 and \
                re.fullmatch(r"-?\d+", words[1]):
            v = int(words[1])
            self.clock[which] = v * 10
            old = self.min_clock[which]
            self.min_clock[which] = v if old is None else min(old, v)
        elif words[:1] in (["go"], ["usermove"]) or (
                len(words) == 1 and re.fullmatch(r"[a-h][1-8][a-h][1-8][qrbn]?",
                                                 words[0])):
            # (usermove is logged apart from its move.)
            if self.asked[which] is None:
                self.asked[which] = stamp
        elif words[:1] in (["force"], ["new"], ["result"], ["setboard"]):
            self.asked[which] = None
        elif words[:1] == ["ping"] and len(words) > 1:
            self.pings[which][words[1]] = stamp

    def check_line(self, which, stamp, text):
        entry = "%s <%s : %s" % (stamp, which, text)
        if COMPLAINT.search(text) and not text.startswith("#"):
            self.complaints[which].append(entry)
            return
        name = re.match(r'feature .*myname="([^"]*)"', text)
        if name:
            self.names[which] = name.group(1)
        if any(p.match(text) for p in PROTOCOL_OK):
            return
        words = text.split()
        if words and words[0].lower() in GUI_WORDS:
            self.suspect[which].append(entry)
            return
        # Text the GUI ignores: kept by its shape, digits folded.
        shape = re.sub(r"\d+", "N", " ".join(words[:3]))[:40]
        self.chatter[which][shape] = self.chatter[which].get(shape, 0) + 1

    def read_pgn(self):
        path = os.path.join(self.work, "games.pgn")
        text = ""
        if os.path.exists(path):
            with open(path, encoding="utf-8", errors="replace") as f:
                text = f.read()
        self.pgn_games, dropped = drop_second_saves(split_pgn(text))
        for first, later in dropped:
            self.gui_notes.append(
                "game %s saved twice ({%s}, then {%s}): counted once, by its "
                "first end, as xboard scores it" % (
                    pgn_tags(first).get("Round"), pgn_ending(first)[1],
                    pgn_ending(later)[1]))
        by_round = {}
        for i, chunk in enumerate(self.pgn_games):
            tags = pgn_tags(chunk)
            r = tags.get("Round", "")
            by_round[int(r) if r.isdigit() else i + 1] = (chunk, tags)
        for n in range(1, self.wanted + 1):
            g = Game(n)
            if n not in by_round:
                # xboard saves no game without moves (a loss on time at
                # the first move, for instance): its end is in the log.
                if n <= len(self.ends):
                    g.result, g.reason = self.ends[n - 1]
                self.games.append(g)
                continue
            chunk, g.tags = by_round[n]
            g.result, g.reason = pgn_ending(chunk)
            g.plies = len(pgn_moves(chunk))
            if self.names["first"] and g.tags.get("White") and \
                    self.names["first"] != self.names["second"]:
                g.subject_white = g.tags["White"] == self.names["first"]
            self.games.append(g)

    # -- judging
    def engine_end(self, which):
        """'crash: ...' or 'disconnect: ...' when the engine ended before the
        GUI asked it to, or ended badly; otherwise None."""
        for st in self.status[which]:
            if st.get("start_error"):
                return "crash: could not start (%s)" % st["start_error"]
            sig, rc = st.get("signal"), st.get("exit_code")
            gui_sigs = st.get("gui_signals") or []
            asked = st.get("quit_seen") or sig in gui_sigs
            if sig and sig not in gui_sigs:
                return "crash: killed by %s" % st.get("signal_name")
            if rc not in (None, 0):
                return "crash: exit status %s" % rc
            if not asked and not self.timed_out:
                if st.get("stdin_closed"):
                    continue  # the GUI went away first
                return "disconnect: ended with status %s before quit" % rc
        return None

    def judge(self):
        ends = {w: self.engine_end(w) for w in ("first", "second")}
        crashed = [w for w in ("first", "second") if ends[w]]
        for g in self.games:
            if g.result in (None, "*"):
                g.kind = "unfinished"
                if crashed:
                    g.kind = ends[crashed[0]].split(":")[0]
                    g.loser = crashed[0]
                continue
            g.kind = "normal"
            for kind, pattern in END_KINDS:
                if pattern.search(g.reason):
                    g.kind = kind
                    break
            if g.result == "1/2-1/2" and g.kind in ("time", "disconnect"):
                g.kind = "normal"  # e.g. flag fell but no mating material
            if g.kind != "normal":
                first_won = (g.result == "1-0") == g.subject_white
                g.loser = "second" if first_won else "first"
                if g.result == "1/2-1/2":
                    g.loser = None
            # xboard scores a crash as a loss on time: put it right.
            if g.kind == "time" and g.loser and ends[g.loser]:
                g.kind = ends[g.loser].split(":")[0]
        # A crash that xboard never put into the PGN (the rest of the match
        # abandoned): charge it to the first unfinished game.
        for w in crashed:
            if not any(g.loser == w and g.kind in ("crash", "disconnect")
                       for g in self.games):
                for g in self.games:
                    if g.kind == "unfinished" or (g.kind == "time"
                                                  and g.loser == w):
                        g.kind, g.loser = ends[w].split(":")[0], w
                        break
                else:
                    self.gui_notes.append("%s engine: %s" % (w, ends[w]))
        # A game left unfinished by an engine that hung is its loss.
        stuck = self.stuck_engine()
        if stuck:
            for g in self.games:
                if g.kind == "unfinished" and g.loser is None:
                    g.loser, g.reason = stuck

    def stuck_engine(self):
        """(engine, why) for the engine that kept the games from finishing:
        the only one still running after the GUI had ended, or else the one
        still thinking, well past what its clock held, when the run was
        stopped at its time bound; None when neither is so."""
        if len(self.hung) == 1:
            return self.hung[0], "hang: still running after the GUI had ended"
        if not self.timed_out or self.last_stamp is None:
            return None
        for which in ("first", "second"):
            asked = self.asked[which]
            if asked is not None and \
                    self.last_stamp - asked > (self.clock[which] or 0) + 5000:
                return which, "hang: no move %d ms after it was asked for" % (
                    self.last_stamp - asked)
        return None

    # -- figures
    def faults(self, which="first"):
        """Problems charged to one engine: a list of texts."""
        out = []
        for g in self.games:
            if g.kind != "normal" and g.loser == which:
                out.append("game %d: %s (%s)" % (g.number, g.kind, g.reason))
        end = self.engine_end(which)
        if end and not any(g.loser == which and g.kind == end.split(":")[0]
                           for g in self.games):
            out.append(end)
        if which in self.hung and not self.timed_out:
            out.append("hang: still running 5 s after the GUI had ended")
        out += ["complaint: " + c for c in self.complaints[which]]
        out += ["suspect output: " + c for c in self.suspect[which]]
        return out

    def unfinished(self):
        return [g for g in self.games if g.kind == "unfinished"]

    def counts(self, which="first"):
        c = {"illegal": 0, "time": 0, "false claim": 0, "crash": 0,
             "disconnect": 0}
        for g in self.games:
            if g.loser == which and g.kind in c:
                c[g.kind] += 1
        return c

    def points(self):
        """The first engine's points in each game, as the SPRT counts them:
        a game lost by a fault (an illegal move, a time loss, a false claim,
        a crash, a disconnect, a hang that left it unfinished) is the
        failing engine's loss, whatever the PGN says; otherwise the result;
        None for a game left without one that no engine is to blame for."""
        return [g.subject_score() if g.kind == "normal" or g.loser is None
                else 1.0 if g.loser == "second" else 0.0 for g in self.games]

    def score(self):
        w = d = l = 0
        for g in self.games:
            s = g.subject_score()
            if s == 1.0:
                w += 1
            elif s == 0.5:
                d += 1
            elif s == 0.0:
                l += 1
        return w, d, l


def elo_of(p):
    """Elo difference of a score fraction p."""
    if p <= 0:
        return -math.inf
    if p >= 1:
        return math.inf
    return -400 * math.log10(1 / p - 1)


def elo_estimate(w, d, l):
    """(elo difference, 95% margin) from the first engine's view; None when
    there are no games, inf at a clean sweep."""
    n = w + d + l
    if n == 0:
        return None, None
    s = (w + 0.5 * d) / n
    elo = elo_of

    var = (w * (1 - s) ** 2 + d * (0.5 - s) ** 2 + l * s ** 2) / n
    if var == 0:
        return elo_of(s), math.inf   # all games alike: no spread to go by
    se = math.sqrt(var / n)
    e = elo(s)
    lo, hi = elo(s - 1.96 * se), elo(s + 1.96 * se)
    if not math.isfinite(e):
        return e, math.inf
    # Near a clean sweep one side of the interval is unbounded: give the
    # other.
    sides = [x for x in (e - lo, hi - e) if math.isfinite(x)]
    margin = max(sides) if sides else math.inf
    return e, margin


def fmt_elo(e, m):
    if e is None:
        return "n/a"
    if not math.isfinite(e):
        return "%sinf" % ("+" if e > 0 else "-")
    return "%+.0f +/- %s" % (e if abs(e) >= 0.5 else 0.0,
                             "inf" if not math.isfinite(m) else "%.0f" % m)


# ---------------------------------------------------------------- command line

def parse_args(parser, argv=None):
    """parser.parse_args, where an option's value may start with "-"
    ("--sprt -5,0" as well as "--sprt=-5,0"; argparse alone takes such a
    word for an option and refuses the line): a word after an option that
    takes a value is joined to it, unless the word is itself one of the
    parser's options (or an abbreviation of one) or comes after "--"."""
    argv = list(sys.argv[1:] if argv is None else argv)
    options = [o for a in parser._actions for o in a.option_strings]
    valued = {o for a in parser._actions if a.nargs is None
              for o in a.option_strings}

    def names(word):
        """The options a word may name: itself, or those it abbreviates."""
        name = word.split("=", 1)[0]
        if name in options:
            return [name]
        return [o for o in options if name.startswith("--") and o.startswith(name)]

    out, i = [], 0
    while i < len(argv):
        word = argv[i]
        if word == "--":
            out += argv[i:]
            break
        taken = names(word)
        if "=" not in word and len(taken) == 1 and taken[0] in valued and \
                i + 1 < len(argv) and \
                argv[i + 1].startswith("-") and argv[i + 1] != "--" and \
                not names(argv[i + 1]):
            out.append(word + "=" + argv[i + 1])
            i += 2
            continue
        out.append(word)
        i += 1
    return parser.parse_args(out)


# ---------------------------------------------------------------- report

def summary(result, first_label, second_label, tc, verbose=True):
    out = []
    w, d, l = result.score()
    e, m = elo_estimate(w, d, l)
    out.append("%s vs %s, %s: %d games in %.0f s" % (
        first_label, second_label, tc.text, len(result.games), result.seconds))
    out.append("score +%d =%d -%d  (%.1f/%d)  elo %s" % (
        w, d, l, w + 0.5 * d, w + d + l, fmt_elo(e, m)))
    for g in result.games:
        colour = "white" if g.subject_white else "black"
        out.append("  game %d (%s as %s): %s %s, %d plies%s" % (
            g.number, first_label, colour, g.result or "*", g.kind, g.plies,
            " {%s}" % g.reason if g.reason else ""))
    if result.timed_out:
        out.append("  the run was stopped at its time bound")
    if result.start_failed:
        out.append("  an engine could not be started")
    if result.harness:
        out.append("harness faults (the games do not count):")
        out += ["  " + x for x in result.harness]
    for which, label in (("first", first_label), ("second", second_label)):
        f = result.faults(which)
        if f:
            out.append("%s faults%s:" % (
                label, "" if which == "first" else " (the peer: not judged)"))
            out += ["  " + x for x in f[:20]]
            if len(f) > 20:
                out.append("  ... %d more" % (len(f) - 20))
        if verbose and result.chatter[which]:
            top = sorted(result.chatter[which].items(), key=lambda kv: -kv[1])
            out.append("%s other output (ignored by the GUI): %s" % (
                label, "; ".join("%r x%d" % kv for kv in top[:8])))
        if result.min_clock[which] is not None:
            out.append("%s lowest clock reading: %.2f s" % (
                label, result.min_clock[which] / 100))
        rep = result.replies[which]
        if verbose and rep:
            times = sorted(r[0] for r in rep)
            slow = max(rep, key=lambda r: r[0])
            out.append("%s replies: %d, median %d ms, slowest %d ms (with "
                       "%s ms on its clock, log time %d)" % (
                           label, len(rep), times[len(times) // 2], slow[0],
                           slow[1], slow[2]))
        if verbose and len(result.pongs[which]) > 1:
            # (The first ping waits for the engine's start-up.)
            out.append("%s pong delay after start-up: at most %d ms" % (
                label, max(result.pongs[which][1:])))
    if verbose and result.gui_notes:
        out.append("GUI notes:")
        out += ["  " + x for x in result.gui_notes[:10]]
    return "\n".join(out)


def main():
    ap = argparse.ArgumentParser(
        description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("engine", help="engine under test (path or peer name)")
    ap.add_argument("--peer", default="fairymax",
                    help="opponent: %s, or a command" % ", ".join(PEERS))
    ap.add_argument("--games", type=int, default=2)
    ap.add_argument("--tc", default="40/20")
    ap.add_argument("--elo", type=int, default=1800,
                    help="strength of stockfish (UCI_Elo)")
    ap.add_argument("--ponder", action="store_true")
    ap.add_argument("--uci", action="store_true",
                    help="the engine under test speaks UCI: play it through "
                         "polyglot")
    ap.add_argument("--max-moves", type=int, default=0,
                    help="adjudicate a draw after this many moves")
    ap.add_argument("--openings", metavar="FILE",
                    help="FEN lines to start the games from")
    ap.add_argument("--opening", type=int, default=1,
                    help="line of the FEN file used (from 1)")
    ap.add_argument("--timeout", type=float, default=None,
                    help="bound for the whole run in seconds")
    ap.add_argument("--keep", metavar="DIR",
                    help="keep the logs in DIR (default: kept on failure)")
    ap.add_argument("--quiet", action="store_true")
    ap.add_argument("--cores", type=int, metavar="N",
                    help="search threads of the engine under test (cores N)")
    ap.add_argument("--peer-cores", type=int, metavar="N",
                    help="search threads of the peer (cores N)")
    ap.add_argument("--variant", metavar="NAME",
                    help="xboard's variant, e.g. fischerandom (the peer must play it)")
    a = parse_args(ap)
    try:
        tc = Time_Control(a.tc)
    except ValueError as exc:
        print("match.py:", exc, file=sys.stderr)
        return 2
    engine = a.engine
    if engine not in PEERS:
        engine = shlex.quote(os.path.abspath(engine)) if os.path.exists(
            engine) else engine
    if a.uci:
        engine = UCI_PREFIX + engine
    work = a.keep or tempfile.mkdtemp(prefix="gui-match-")
    try:
        result = run_xboard(work, engine, a.peer, a.games, tc, ponder=a.ponder,
                            elo=a.elo, timeout=a.timeout,
                            max_moves=a.max_moves or None,
                            openings=a.openings, opening=a.opening,
                            first_cores=a.cores, second_cores=a.peer_cores,
                            variant=a.variant)
    except RuntimeError as exc:
        print("match.py: cannot run the match:", exc, file=sys.stderr)
        return 2
    label = os.path.basename(a.engine) + (" (UCI)" if a.uci else "")
    print(summary(result, label, a.peer.split()[0], tc, verbose=not a.quiet))
    bad = result.faults("first") or result.unfinished() or result.harness
    if bad:
        print("FAILED; logs in", work)
        return 1
    if not a.keep:
        shutil.rmtree(work, ignore_errors=True)
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
