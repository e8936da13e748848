#!/usr/bin/env python3
"""Check an installed engine the way a user meets it in xboard.

    installed.py [COMMAND] [--peer NAME]

COMMAND (default: trevlin) is looked up on the PATH with /usr/games added, as
in a user's login shell.  xboard runs under a virtual X server, plays one
short game with `-fcp COMMAND` against the peer and saves its settings on
exit into a file of its own (the user's ~/.xboardrc is not written; xboard's
master settings read it, so the check is meant for an account that has none,
as on a CI machine).  The check passes when

  - the game was played, with the engine under its own name on one side, so
    xboard found and started the command from the PATH;
  - the saved list of installed engines (-firstChessProgramNames, the list
    of xboard's engine menu) holds COMMAND: xboard read the plugin file
    under /usr/share/games/plugins/xboard/ and added the engine by itself.

Exit status 0 when both hold, 1 otherwise, 2 when xboard could not be run.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import match  # noqa: E402  (start_xvfb, stop)


def engine_list(settings):
    """The entries of -firstChessProgramNames in a saved settings file."""
    m = re.search(r"^-firstChessProgramNames \{(.*?)^\}", settings, re.S | re.M)
    return m.group(1).splitlines() if m else []


def main():
    ap = argparse.ArgumentParser(
        description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("command", nargs="?", default="trevlin")
    ap.add_argument("--peer", default="fairymax")
    a = ap.parse_args()

    work = tempfile.mkdtemp(prefix="gui-installed-")
    env = dict(os.environ)
    env["PATH"] = match.GAMES_DIR + os.pathsep + env.get("PATH", "/usr/bin:/bin")
    env["HOME"] = work
    env.pop("XAUTHORITY", None)
    for prog in (a.command, a.peer, "xboard"):
        if not shutil.which(prog, path=env["PATH"]):
            print("installed.py: %s is not on the PATH" % prog, file=sys.stderr)
            return 2
    pgn = os.path.join(work, "game.pgn")
    saved = os.path.join(work, "saved.xboardrc")
    args = ["xboard", "-fcp", a.command, "-scp", a.peer,
            "-fd", work, "-sd", work,
            "-mg", "1", "-tc", "0:10", "-mps", "40", "-adjudicateDrawMoves", "20",
            "-sgf", pgn, "-xponder", "-popupExitMessage", "false",
            "-soundProgram", "", "-matchPause", "500",
            "-settingsFile", os.path.join(work, "none.xboardrc"),
            "-saveSettingsFile", saved, "-saveSettingsOnExit", "true"]
    xvfb = gui = None
    try:
        xvfb, env["DISPLAY"] = match.start_xvfb(os.path.join(work, "xvfb.log"))
        with open(os.path.join(work, "xboard.out"), "wb") as out:
            gui = subprocess.Popen(args, cwd=work, env=env, stdout=out,
                                   stderr=subprocess.STDOUT,
                                   stdin=subprocess.DEVNULL, start_new_session=True)
            deadline = time.time() + 90
            while gui.poll() is None and time.time() < deadline:
                time.sleep(0.5)
    except RuntimeError as exc:
        print("installed.py: cannot run xboard:", exc, file=sys.stderr)
        return 2
    finally:
        match.stop(gui)
        match.stop(xvfb)

    faults = []
    game = open(pgn, encoding="utf-8", errors="replace").read() \
        if os.path.exists(pgn) else ""
    names = re.findall(r'^\[(?:White|Black) "([^"]*)"\]', game, re.M)
    result = re.search(r'^\[Result "([^"]*)"\]', game, re.M)
    if not names or not result or result.group(1) == "*":
        faults.append("no finished game in %s" % pgn)
    elif not any(n.lower().startswith(a.command.lower()) for n in names):
        faults.append("%s is not one of the players: %s" % (a.command, names))
    settings = open(saved, encoding="utf-8", errors="replace").read() \
        if os.path.exists(saved) else ""
    listed = [line.strip() for line in engine_list(settings)]
    if not any(line.split()[:1] == [a.command] for line in listed if line):
        faults.append("xboard's engine list lacks %s: %s" % (a.command, listed))

    if faults:
        for f in faults:
            print("installed.py:", f)
        print("FAILED; logs in", work)
        return 1
    print("%s: played %s (%s), listed by xboard among %d engines" % (
        a.command, " vs ".join(names), result.group(1), len(listed)))
    shutil.rmtree(work, ignore_errors=True)
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
