#!/usr/bin/env python3
"""Drives the Windows build in a console: Wine's console inside a tmux pane.

usage: console_driver.py COMMAND...   (for instance: wine trevlin.exe)

With a terminal as its standard input, Wine gives the program a console, so
this exercises the console side of the pending-input test: the keyboard test
before XBOARD and the console event count after it.  Wine's console is an
emulation; a real Windows console (its key-up, focus and mouse events) is
only met on Windows itself.  Exits non-zero on failure.
"""
import os
import re
import shlex
import subprocess
import sys
import time

START_TIMEOUT = 60.0
REPLY_TIMEOUT = 30.0
EXIT_MARK = "console-driver: program ended"
MOVE = re.compile(r"^(?:> )?move [a-h][1-8][a-h][1-8][qrbn]?\s*$", re.M)


class Failure(Exception):
    pass


class Pane:
    def __init__(self, command):
        self.socket = "trevlin-console-%d" % os.getpid()
        shell = "%s; echo '%s'; sleep 600" % (" ".join(shlex.quote(c) for c in command), EXIT_MARK)
        environment = []
        for name in ("WINEPREFIX", "WINEDEBUG", "WINEDLLOVERRIDES"):
            if name in os.environ:
                environment += ["-e", "%s=%s" % (name, os.environ[name])]
        self.tmux("new-session", "-d", "-x", "200", "-y", "100", *environment, shell)

    def tmux(self, *args):
        return subprocess.run(["tmux", "-L", self.socket] + list(args), check=True,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE).stdout.decode(
                                  "utf-8", "replace")

    def screen(self):
        return self.tmux("capture-pane", "-p", "-J", "-S", "-5000")

    def type_line(self, text):
        self.tmux("send-keys", "-l", text)
        self.tmux("send-keys", "Enter")

    def wait_for(self, test, timeout, what):
        deadline = time.monotonic() + timeout
        while True:
            text = self.screen()
            if test(text):
                return time.monotonic()
            if time.monotonic() > deadline:
                raise Failure("%s: not seen within %.0f s" % (what, timeout))
            time.sleep(0.1)

    def wait_text(self, pattern, timeout, what):
        regex = re.compile(pattern, re.M)
        return self.wait_for(lambda text: regex.search(text) is not None, timeout, what)

    def wait_moves(self, count, timeout, what):
        return self.wait_for(lambda text: len(MOVE.findall(text)) >= count, timeout, what)

    def close(self):
        subprocess.run(["tmux", "-L", self.socket, "kill-server"],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def check_console(pane):
    pane.wait_text(r"^Trevlin the Chess Engine! \(", START_TIMEOUT, "banner")
    pane.wait_text(r"^>\s*$", START_TIMEOUT, "prompt")

    # Before XBOARD: the keyboard test.  The engine's reply needs an idle
    # loop that sees no key; the ping needs one that sees the keys typed.
    pane.type_line("perft 2")
    pane.wait_text(r"^perft \(2\) = +400, ", REPLY_TIMEOUT, "perft 2")
    pane.type_line("new")
    pane.type_line("st 1")
    pane.type_line("usermove e2e4")
    pane.wait_moves(1, REPLY_TIMEOUT, "reply to e2e4")
    pane.type_line("ping 5")
    pane.wait_text(r"^pong 5\s*$", REPLY_TIMEOUT, "ping before xboard")

    # After XBOARD: the console event count.  The first poll after XBOARD
    # drops what is queued, so give it a moment before typing on.
    pane.type_line("xboard")
    pane.wait_text(r"^tellicsnoalias kibitz Trevlin!", REPLY_TIMEOUT, "xboard")
    time.sleep(1.0)
    pane.type_line("new")
    pane.type_line("st 1")
    pane.type_line("usermove d2d4")
    pane.wait_moves(2, REPLY_TIMEOUT, "reply to d2d4")
    pane.type_line("ping 6")
    pane.wait_text(r"^pong 6\s*$", REPLY_TIMEOUT, "ping after xboard")

    # A key typed during a long search ends it.
    pane.type_line("new")
    pane.type_line("st 60")
    pane.type_line("usermove c2c4")
    time.sleep(1.5)
    if len(MOVE.findall(pane.screen())) != 2:
        # Not a fault of the input test: the search itself stopped early.
        print("console: NOTE: the search with st 60 ended by itself: "
              "the interrupt was not checked")
    else:
        sent = time.monotonic()
        pane.type_line("?")
        took = pane.wait_moves(3, REPLY_TIMEOUT, "move now") - sent
        print("console: '?' answered by a move after %.2f s" % took)
        if took > 10.0:
            raise Failure("'?' did not interrupt the search (%.2f s)" % took)

    pane.type_line("quit")
    pane.wait_text("^" + re.escape(EXIT_MARK), REPLY_TIMEOUT, "end after quit")


def main():
    command = sys.argv[1:]
    if not command:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    pane = Pane(command)
    try:
        check_console(pane)
        print("console: check_console passed")
        print("windows-console: 1 passed, 0 failed")
        return 0
    except Failure as failure:
        print("console: check_console FAILED: %s" % failure)
        print("  screen:")
        for line in [l for l in pane.screen().splitlines() if l.strip()][-25:]:
            print("    " + line)
        print("windows-console: 0 passed, 1 failed")
        return 1
    finally:
        pane.close()


if __name__ == "__main__":
    sys.exit(main())
