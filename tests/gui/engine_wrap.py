#!/usr/bin/env python3
"""Start a chess engine for the GUI and record how it ended.

    engine_wrap.py STATUS_FILE ENGINE [ARGS...]

The GUI talks to this process as if it were the engine.  The engine's
standard output and standard error go straight to the GUI (the GUI reads
both), so this wrapper never writes to either of them.  The GUI's lines are
copied to the engine one by one, which lets the wrapper tell whether the
engine was asked to quit before it ended.

When the engine ends, one JSON object is written to STATUS_FILE:
  argv, pid, started, ended (wall clock seconds),
  exit_code (None when killed by a signal), signal (None or its number),
  signal_name, quit_seen (the GUI sent "quit" before the engine ended),
  gui_signals (the signals the GUI sent us; each was passed on),
  stdin_closed (the GUI closed its end before the engine ended),
  lines_in (lines the GUI sent),
  setoptions (the UCI "setoption" lines the GUI sent, in order: an adapter
  such as polyglot is the GUI of a UCI engine, so this shows which options
  really reached the engine).
"""

import json
import os
import signal
import subprocess
import sys
import threading
import time


def main():
    if len(sys.argv) < 3:
        sys.exit(2)
    status_path = sys.argv[1]
    argv = sys.argv[2:]
    state = {"quit_seen": False, "gui_signals": [], "stdin_closed": False,
             "lines_in": 0, "setoptions": []}
    started = time.time()
    try:
        child = subprocess.Popen(argv, stdin=subprocess.PIPE, bufsize=0)
    except OSError as exc:
        write_status(status_path, {"argv": argv, "pid": None, "started": started,
                                   "ended": time.time(), "exit_code": None,
                                   "signal": None, "signal_name": None,
                                   "start_error": str(exc), **state})
        os._exit(127)

    def forward_signal(signum, _frame):
        state["gui_signals"].append(signum)
        try:
            child.send_signal(signum)
        except OSError:
            pass

    for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(sig, forward_signal)

    def pump():
        stdin = sys.stdin.buffer
        try:
            while True:
                line = stdin.readline()
                if not line:
                    state["stdin_closed"] = child.poll() is None
                    break
                state["lines_in"] += 1
                first = line.split()[:1]
                if first == [b"quit"]:
                    state["quit_seen"] = True
                elif first == [b"setoption"] and \
                        len(state["setoptions"]) < 1000:
                    state["setoptions"].append(
                        line.decode("utf-8", "replace").strip())
                try:
                    child.stdin.write(line)
                except (BrokenPipeError, OSError):
                    break
        finally:
            try:
                child.stdin.close()
            except OSError:
                pass

    threading.Thread(target=pump, daemon=True).start()
    while True:
        try:
            rc = child.wait()
            break
        except InterruptedError:
            continue
    ended = time.time()
    sig = -rc if rc < 0 else None
    write_status(status_path, {
        "argv": argv, "pid": child.pid, "started": started, "ended": ended,
        "exit_code": None if sig else rc, "signal": sig,
        "signal_name": signal.Signals(sig).name if sig else None,
        **state})
    # Hand the same ending on to the GUI.
    # (os._exit: the thread still reading the GUI's lines must not hold up
    # the interpreter's shutdown, nor make it print anything.)
    if sig:
        signal.signal(sig, signal.SIG_DFL)
        os.kill(os.getpid(), sig)
    os._exit(rc & 0xFF)


def write_status(path, record):
    with open(path, "a", encoding="utf-8") as f:
        f.write(json.dumps(record) + "\n")


if __name__ == "__main__":
    main()
