#!/usr/bin/env python3
"""Start a chess engine for the GUI and record how it ended.

    engine_wrap.py [--relay] STATUS_FILE ENGINE [ARGS...]

The GUI talks to this process as if it were the engine.  The engine's
standard output and standard error go straight to the GUI (the GUI reads
both), so this wrapper never writes to either of them; with --relay the
engine's standard output passes through the wrapper instead, each piece as
it comes, so that the UCI options the engine announces can be recorded.  The GUI's lines are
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
  really reached the engine),
  uci_options (with --relay: the "option name ..." lines the engine wrote,
  which give each option's default).
"""

import json
import os
import signal
import subprocess
import sys
import threading
import time


def main():
    args = sys.argv[1:]
    relay = args[:1] == ["--relay"]
    if relay:
        args = args[1:]
    if len(args) < 2:
        sys.exit(2)
    status_path = args[0]
    argv = args[1:]
    state = {"quit_seen": False, "gui_signals": [], "stdin_closed": False,
             "lines_in": 0, "setoptions": []}
    if relay:
        state["uci_options"] = []
    started = time.time()
    try:
        child = subprocess.Popen(argv, stdin=subprocess.PIPE, bufsize=0,
                                 stdout=subprocess.PIPE if relay else None)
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

    def pass_output():
        """The engine's output to the GUI as it comes; its option lines
        noted."""
        fd, partial = child.stdout.fileno(), b""
        while True:
            try:
                chunk = os.read(fd, 65536)
            except InterruptedError:
                continue
            except OSError:
                break
            if not chunk:
                break
            try:
                done = 0
                while done < len(chunk):
                    done += os.write(1, chunk[done:])
            except OSError:
                pass   # the GUI has gone: keep reading until the engine ends
            lines = (partial + chunk).split(b"\n")
            partial = lines.pop()
            for line in lines:
                if line.startswith(b"option name ") and \
                        len(state["uci_options"]) < 1000:
                    state["uci_options"].append(
                        line.decode("utf-8", "replace").strip())

    threading.Thread(target=pump, daemon=True).start()
    output = threading.Thread(target=pass_output, daemon=True)
    if relay:
        output.start()
    while True:
        try:
            rc = child.wait()
            break
        except InterruptedError:
            continue
    if relay:
        output.join(5)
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
