#!/usr/bin/env python3
"""Drives the Windows build through a pipe and checks its replies.

usage: smoke_driver.py COMMAND...   (for instance: wine pipe_relay.exe trevlin.exe,
                                     or wine trevlin.exe)

COMMAND runs the engine behind the pipe relay, so the engine's standard input
is a Windows anonymous pipe, as under a graphical interface; or the engine
itself, whose standard input is then this driver's ordinary pipe, as under a
Linux interface that runs a Windows engine under Wine.  Output is
checked, not exit codes (a Windows program that Wine cannot run may still
exit 0).  Lines may end in CRLF.  Exits non-zero on the first failure.
"""
import queue
import re
import subprocess
import sys
import threading
import time

START_TIMEOUT = 60.0   # Wine's first start in a fresh prefix can be slow
REPLY_TIMEOUT = 30.0   # an answer that must come, with no time limit of its own


class Failure(Exception):
    pass


class Engine:
    def __init__(self, command):
        self.proc = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE)
        self.lines = queue.Queue()
        self.seen = []
        self.errors = []
        threading.Thread(target=self._read, args=(self.proc.stdout, self.lines), daemon=True).start()
        threading.Thread(target=self._drain, daemon=True).start()

    @staticmethod
    def _read(stream, out):
        for raw in iter(stream.readline, b""):
            # One line end, LF or CRLF, comes off; a stray CR before it stays.
            line = raw.decode("latin-1")
            if line.endswith("\n"):
                line = line[:-1]
            if line.endswith("\r"):
                line = line[:-1]
            out.put((time.monotonic(), line))
        out.put((time.monotonic(), None))

    def _drain(self):
        for raw in iter(self.proc.stderr.readline, b""):
            self.errors.append(raw.decode("latin-1").rstrip("\r\n"))

    def send(self, text, end="\n"):
        self.proc.stdin.write((text + end).encode())
        self.proc.stdin.flush()

    def close_input(self):
        self.proc.stdin.close()

    def expect(self, pattern, timeout, what):
        """Waits for a line that matches the regular expression; returns it
        with the time it was read."""
        regex = re.compile(pattern)
        deadline = time.monotonic() + timeout
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                raise Failure("%s: no line matching %r within %.0f s" % (what, pattern, timeout))
            try:
                when, line = self.lines.get(timeout=left)
            except queue.Empty:
                continue
            if line is None:
                raise Failure("%s: output ended before a line matching %r" % (what, pattern))
            self.seen.append(line)
            if regex.search(line):
                return when, line

    def expect_exact(self, lines, timeout, what):
        """The next lines must be exactly these."""
        for want in lines:
            deadline = time.monotonic() + timeout
            try:
                got = self.lines.get(timeout=max(0.0, deadline - time.monotonic()))[1]
            except queue.Empty:
                raise Failure("%s: waited in vain for %r" % (what, want))
            if got is None:
                raise Failure("%s: output ended, expected %r" % (what, want))
            self.seen.append(got)
            if got != want:
                raise Failure("%s: expected %r, got %r" % (what, want, got))

    def expect_end(self, timeout, what):
        deadline = time.monotonic() + timeout
        while True:
            try:
                line = self.lines.get(timeout=max(0.0, deadline - time.monotonic()))[1]
            except queue.Empty:
                raise Failure("%s: the program did not end" % what)
            if line is None:
                break
            self.seen.append(line)
        try:
            self.proc.wait(timeout=max(1.0, deadline - time.monotonic()))
        except subprocess.TimeoutExpired:
            raise Failure("%s: the program closed its output but did not exit" % what)

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()


def expect_banner(engine):
    # Windows builds always start as a console program: banner, then prompt.
    engine.expect(r"^Trevlin the Chess Engine! \(", START_TIMEOUT, "banner at start-up")


def check_before_xboard(engine):
    """Pipe input before XBOARD, ended by closing the input."""
    expect_banner(engine)
    engine.send("perft 2")
    engine.expect(r"perft \(2\) =\s+400, ", REPLY_TIMEOUT, "perft 2 before xboard")
    # The idle loop must notice the next line on the pipe by itself.  A
    # Windows interface may end its lines in CRLF.
    engine.send("ping 0", end="\r\n")
    engine.expect(r"pong 0$", REPLY_TIMEOUT, "ping before xboard")
    engine.close_input()
    engine.expect_end(REPLY_TIMEOUT, "end of input")


def check_protocol(engine):
    """The protocol session of a graphical interface."""
    expect_banner(engine)
    engine.send("xboard")
    engine.expect(r"tellicsnoalias set 1 Trevlin the Chess Engine! v", REPLY_TIMEOUT,
                  "ICS greeting")
    engine.expect(r"^tellicsnoalias kibitz Trevlin! v\S+ says hello!$", REPLY_TIMEOUT,
                  "ICS greeting")
    engine.send("protover 2")
    engine.expect_exact(["feature done=0", "feature ping=1", "feature setboard=1",
                         "feature playother=1", "feature san=0", "feature usermove=1",
                         "feature time=1", "feature draw=1", "feature sigint=0",
                         "feature sigterm=1", "feature reuse=1", "feature analyze=1",
                         "feature memory=1", 'feature variants="normal,fischerandom"'],
                        REPLY_TIMEOUT, "feature block")
    engine.expect(r'^feature myname="Trevlin the Chess Engine! v\. ', REPLY_TIMEOUT,
                  "feature block")
    engine.expect_exact(["feature colors=0", "feature ics=1", "feature name=1",
                         "feature pause=1", "feature smp=1", "feature exclude=1",
                         'feature option="MultiPV -spin 1 1 64"',
                         'feature option="Limit Strength -check 0"',
                         'feature option="Elo -spin 1600 1350 1900"',
                         'feature option="Style -combo *Classic /// Modern"',
                         'feature option="EvalFile -file <built-in>"', "feature done=1"],
                        REPLY_TIMEOUT,
                        "feature block")

    # From the start, then a position with castling, en passant, promotions
    # and pins, whose last ply has sliders pinned on the upper half of the
    # board: a set of 64 bits that went through a long (32 bits on Windows)
    # would lose those pins there.
    for setup, counts in ((None, (20, 400, 8902, 197281)),
                          ("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
                           (48, 2039, 97862, 4085603))):
        if setup:
            engine.send("setboard " + setup)
        engine.send("perft 4")
        for depth, count in enumerate(counts, 1):
            line = engine.expect(r"^perft \(%d\) =" % depth, REPLY_TIMEOUT, "perft 4")[1]
            if not re.match(r"^perft \(%d\) = +%d, +\d+\.\d\d seconds$" % (depth, count), line):
                raise Failure("perft 4: wrong line %r" % line)

    # A timed move: the engine's reply arrives within its second, which
    # it can only make if the idle loop sees no pending input on the empty
    # pipe; the ping sent afterwards is answered, so input that arrives
    # later is seen.
    engine.send("new")
    engine.send("st 1")
    engine.send("usermove e2e4")
    sent = time.monotonic()
    when = engine.expect(r"^move [a-h][1-8][a-h][1-8][qrbn]?$", REPLY_TIMEOUT, "reply to e2e4")[0]
    took = when - sent
    print("smoke: reply with st 1 after %.2f s" % took)
    if took > 4.0:
        raise Failure("reply to e2e4 took %.2f s with st 1" % took)
    engine.send("ping 1")
    engine.expect(r"^pong 1$", REPLY_TIMEOUT, "ping after the move")

    # The same with two search threads: the helper starts and stops with
    # the move, and the reply still comes within its second.
    engine.send("cores 2")
    engine.send("new")
    engine.send("st 1")
    engine.send("usermove e2e4")
    sent = time.monotonic()
    when = engine.expect(r"^move [a-h][1-8][a-h][1-8][qrbn]?$", REPLY_TIMEOUT,
                         "reply to e2e4 with two threads")[0]
    took = when - sent
    print("smoke: reply with st 1 and two threads after %.2f s" % took)
    if took > 4.0:
        raise Failure("reply to e2e4 took %.2f s with st 1 and two threads" % took)
    engine.send("threads")
    engine.expect(r"^threads: 2$", REPLY_TIMEOUT, "two threads set")
    engine.send("cores 1")
    engine.send("ping 3")
    engine.expect(r"^pong 3$", REPLY_TIMEOUT, "ping after two threads")

    # A long search ends early when a line arrives on the pipe: the
    # search itself polls the pipe.
    engine.send("new")
    engine.send("st 60")
    engine.send("usermove d2d4")
    time.sleep(1.0)
    engine.send("?")
    sent = time.monotonic()
    when = engine.expect(r"^move [a-h][1-8][a-h][1-8][qrbn]?$", REPLY_TIMEOUT, "move now")[0]
    took = when - sent
    if took < 0:
        # Not a fault of the input test: the search itself stopped early.
        print("smoke: NOTE: the search with st 60 ended by itself before '?' was sent: "
              "the interrupt was not checked")
    else:
        print("smoke: '?' answered by a move after %.2f s" % took)
    if took > 10.0:
        raise Failure("'?' did not interrupt the search (%.2f s)" % took)
    engine.send("ping 2")
    engine.expect(r"^pong 2$", REPLY_TIMEOUT, "ping after move now")

    # An interface that goes away closes the pipe: the engine must end.
    engine.close_input()
    engine.expect_end(REPLY_TIMEOUT, "end of input after xboard")
    greeting = next(i for i, line in enumerate(engine.seen) if "tellicsnoalias set" in line)
    for line in engine.seen[greeting + 1:]:
        if line.startswith(">"):
            raise Failure("prompt written after xboard: %r" % line)


def check_uci(engine):
    """A UCI session through the pipe: isready and stop during a search are
    seen by the search's own polling of the pipe."""
    expect_banner(engine)
    engine.send("uci")
    engine.expect(r"^uciok$", REPLY_TIMEOUT, "uci handshake")
    engine.send("position startpos moves e2e4")
    engine.send("go infinite")
    time.sleep(1.0)
    engine.send("isready")
    engine.expect(r"^readyok$", REPLY_TIMEOUT, "isready during the search")
    engine.send("stop")
    sent = time.monotonic()
    when = engine.expect(r"^bestmove [a-h][1-8][a-h][1-8]", REPLY_TIMEOUT, "bestmove after stop")[0]
    print("smoke: bestmove %.3f s after stop" % (when - sent))
    engine.close_input()
    engine.expect_end(REPLY_TIMEOUT, "end of input in UCI")


def main():
    command = sys.argv[1:]
    if not command:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    passed = failed = 0
    for check in (check_before_xboard, check_protocol, check_uci):
        engine = Engine(command)
        try:
            check(engine)
            print("smoke: %s passed" % check.__name__)
            passed += 1
        except Failure as failure:
            print("smoke: %s FAILED: %s" % (check.__name__, failure))
            print("  last lines read:")
            for line in engine.seen[-15:]:
                print("    " + line)
            for line in engine.errors[-15:]:
                print("  stderr: " + line)
            failed += 1
        finally:
            engine.kill()
    print("windows-pipe: %d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
