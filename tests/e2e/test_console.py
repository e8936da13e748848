"""Console mode: on a terminal the engine greets with its banner and prompts
with "> " after each command; XBOARD silences the prompt."""
import os
import pty
import select
import sys
import time

TIMEOUT = 30.0


def read_until(fd, marker, deadline):
    data = b""
    while marker not in data.replace(b"\r\n", b"\n"):
        left = deadline - time.monotonic()
        if left <= 0:
            break
        ready, _, _ = select.select([fd], [], [], left)
        if not ready:
            break
        try:
            chunk = os.read(fd, 4096)
        except OSError:
            break
        if not chunk:
            break
        data += chunk
    return data


def main():
    binary = sys.argv[1]
    try:
        pid, fd = pty.fork()
    except OSError as error:
        # A machine without pseudo-terminals cannot show console mode.
        print("skipped: no pseudo-terminal (%s)" % error)
        return
    if pid == 0:
        os.execv(binary, [binary])
    deadline = time.monotonic() + TIMEOUT
    failures = []

    start = read_until(fd, b"> ", deadline).decode(errors="replace").replace("\r\n", "\n")
    if not start.startswith("Trevlin the Chess Engine! (1.0)\n\n"):
        failures.append("banner missing: %r" % start)
    if not start.endswith("\n> "):
        failures.append("no prompt after the banner: %r" % start)

    os.write(fd, b"fen\n")
    reply = read_until(fd, b"> ", deadline).decode(errors="replace").replace("\r\n", "\n")
    expected = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\n> "
    if not reply.endswith(expected):
        failures.append("fen then the prompt: %r" % reply)

    os.write(fd, b"   \n")
    reply = read_until(fd, b"> ", deadline).decode(errors="replace").replace("\r\n", "\n")
    if not reply.endswith("   \n> "):
        failures.append("a blank line gives only the prompt: %r" % reply)

    os.write(fd, b"xboard\nping 1\n")
    reply = read_until(fd, b"pong 1\n", deadline).decode(errors="replace").replace("\r\n", "\n")
    if "> " in reply.split("says hello!")[-1]:
        failures.append("a prompt after xboard: %r" % reply)

    os.write(fd, b"quit\n")
    # Read to the end of the output (the terminal closes when the engine ends).
    read_until(fd, b"\0never written", deadline)
    _, status = os.waitpid(pid, 0)
    if not (os.WIFEXITED(status) and os.WEXITSTATUS(status) == 0):
        failures.append("exit status %r" % status)

    for f in failures:
        print("FAIL:", f)
    if failures:
        sys.exit(1)
    print("all checks passed")


if __name__ == "__main__":
    main()
