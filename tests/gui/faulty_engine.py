#!/usr/bin/env python3
"""A well-behaved engine made to misbehave at a chosen move, to prove that the
match harness notices each kind of failure.

    faulty_engine.py FAULT AT ENGINE [ARGS...]

The real engine plays normally; when it sends its AT-th move line, FAULT
happens instead:
  none        nothing (a control run)
  illegal     the move is replaced by one no position allows (a1c4)
  crash       the engine is killed and this process dies by SIGSEGV
  exit        the engine is killed and this process exits with status 0
  stall       the move is withheld: the engine loses on time
  claim       a false draw claim is sent instead of the move
  complain    "Error (unknown command): xyzzy" is sent before the move
  reject      "Illegal move: e2e4" is sent before the move
  hang        from then on quit and SIGTERM are ignored: the process keeps
              running after the GUI has ended
"""

import os
import signal
import subprocess
import sys
import threading
import time

FAULTS = ("none", "illegal", "crash", "exit", "stall", "claim", "complain",
          "reject", "hang")


def main():
    if len(sys.argv) < 4 or sys.argv[1] not in FAULTS:
        sys.stderr.write(__doc__)
        sys.exit(2)
    fault, at, argv = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
    child = subprocess.Popen(argv, stdin=subprocess.PIPE,
                             stdout=subprocess.PIPE, bufsize=0)
    out = sys.stdout.buffer

    hanging = []

    def pump_in():
        for line in iter(sys.stdin.buffer.readline, b""):
            if hanging and line.split()[:1] == [b"quit"]:
                break
            try:
                child.stdin.write(line)
            except OSError:
                break
        try:
            child.stdin.close()
        except OSError:
            pass

    def on_term(signum, _frame):
        child.send_signal(signum)

    signal.signal(signal.SIGTERM, on_term)
    signal.signal(signal.SIGINT, on_term)
    threading.Thread(target=pump_in, daemon=True).start()

    moves = 0
    def on_child_end():
        # A hanging engine outlives its real engine.
        while hanging:
            time.sleep(1)

    for line in iter(child.stdout.readline, b""):
        words = line.split()
        if words[:1] == [b"move"] and len(words) == 2:
            moves += 1
            if moves == at and fault != "none":
                if fault == "illegal":
                    # Two files and three ranks: no piece moves so.
                    line = b"move a1c4\n"
                elif fault in ("crash", "exit"):
                    child.kill()
                    child.wait()
                    if fault == "crash":
                        signal.signal(signal.SIGSEGV, signal.SIG_DFL)
                        os.kill(os.getpid(), signal.SIGSEGV)
                    os._exit(0)
                elif fault == "stall":
                    continue
                elif fault == "claim":
                    line = b"1/2-1/2 {Draw by repetition}\n"
                elif fault == "complain":
                    out.write(b"Error (unknown command): xyzzy\n")
                elif fault == "reject":
                    out.write(b"Illegal move: e2e4\n")
                elif fault == "hang":
                    hanging.append(True)
                    signal.signal(signal.SIGTERM, signal.SIG_IGN)
                    signal.signal(signal.SIGHUP, signal.SIG_IGN)
        out.write(line)
        out.flush()
    out.flush()
    rc = child.wait()
    on_child_end()
    os._exit(rc & 0xFF)


if __name__ == "__main__":
    main()
