"""Helpers for the end-to-end tests: run the engine on a batch of input, or
hold a conversation with it through pipes.

Run as a script (python3 driver.py <trevlin> <data dir>) it checks the
simplest conversation of all: no input at all gives no output and exit 0.
"""
import queue
import subprocess
import sys
import threading
import time

# Generous bound for any single reply; it only keeps a broken engine from
# hanging the suite, it is not a speed target.
REPLY_TIMEOUT = 30.0


class Failures:
    """Collects failed checks so that one run reports all of them."""

    def __init__(self):
        self.messages = []

    def check(self, condition, message):
        if not condition:
            self.messages.append(message)
        return condition

    def equal(self, got, expected, what):
        return self.check(got == expected,
                          "%s:\n  expected %r\n  got      %r" % (what, expected, got))

    def finish(self):
        for m in self.messages:
            print("FAIL:", m)
        if self.messages:
            print("%d check(s) failed" % len(self.messages))
            sys.exit(1)
        print("all checks passed")


def run_batch(binary, lines, timeout=REPLY_TIMEOUT, args=()):
    """Feeds the lines at once to the program started with args, closes the
    input; returns (stdout, stderr, rc)."""
    text = "".join(line + "\n" for line in lines)
    p = subprocess.run([binary] + list(args), input=text.encode(), stdout=subprocess.PIPE,
                       stderr=subprocess.PIPE, timeout=timeout)
    return p.stdout.decode(errors="replace"), p.stderr.decode(errors="replace"), p.returncode


class Engine:
    """A conversation: send lines, wait for replies."""

    def __init__(self, binary, args=()):
        self.proc = subprocess.Popen([binary] + list(args), stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, bufsize=0)
        self.lines = queue.Queue()
        self.errors = []
        self.ping_counter = 0
        threading.Thread(target=self._read_out, daemon=True).start()
        threading.Thread(target=self._read_err, daemon=True).start()

    def _read_out(self):
        for raw in self.proc.stdout:
            self.lines.put(raw.decode(errors="replace").rstrip("\n"))
        self.lines.put(None)

    def _read_err(self):
        for raw in self.proc.stderr:
            self.errors.append(raw.decode(errors="replace").rstrip("\n"))

    def send(self, *lines):
        """The lines in one write: up to the pipe's atomic size (4096 bytes)
        they reach the engine together, with no idle step between them."""
        data = memoryview("".join(line + "\n" for line in lines).encode())
        while data:  # an unbuffered write may take only part of it
            data = data[self.proc.stdin.write(data):]
        self.proc.stdin.flush()

    def read_until(self, predicate, timeout=REPLY_TIMEOUT):
        """Lines up to and including the first one the predicate accepts.
        Raises AssertionError on timeout or end of output."""
        got = []
        deadline = time.monotonic() + timeout
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                raise AssertionError("no expected reply; output so far: %r" % got)
            try:
                line = self.lines.get(timeout=left)
            except queue.Empty:
                continue
            if line is None:
                raise AssertionError("output ended; output so far: %r" % got)
            got.append(line)
            if predicate(line):
                return got

    def sync(self, timeout=REPLY_TIMEOUT):
        """Every line the engine writes before answering a fresh ping."""
        self.ping_counter += 1
        tag = "sync%d" % self.ping_counter
        self.send("ping " + tag)
        got = self.read_until(lambda l: l == "pong " + tag, timeout)
        return got[:-1]

    def quiet_for(self, seconds):
        """Lets several idle steps pass, then returns what was written."""
        time.sleep(seconds)
        return self.sync()

    def end_input(self, timeout=REPLY_TIMEOUT):
        """Closes the engine's input without a quit; returns the exit status
        and every line written since the last read (the engine is killed if
        it outlives the timeout, and the status says so)."""
        try:
            self.proc.stdin.close()
        except BrokenPipeError:
            pass
        try:
            rc = self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
            rc = "still running %gs after the end of input" % timeout
        got = []
        while True:
            line = self.lines.get(timeout=REPLY_TIMEOUT)
            if line is None:
                return rc, got
            got.append(line)

    def close(self):
        """Sends quit; returns the exit status."""
        try:
            self.send("quit")
            self.proc.stdin.close()
        except BrokenPipeError:
            pass
        try:
            return self.proc.wait(timeout=REPLY_TIMEOUT)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            return "killed after quit"


def moves_in(lines):
    return [l for l in lines if l.startswith("move ")]


def sanitizer_reports(errors):
    """Sanitizer and runtime-error lines of an engine's standard error.  A
    refused allocation is the sanitizer's warning, not a fault."""
    return [l for l in errors if ("runtime error" in l or "Sanitizer" in l) and
            "failed to allocate" not in l]


def run_scenarios(binary, scenarios, workers=4, closes_itself=(), variants=((),)):
    """Runs each scenario(f, e) with an engine of its own, a few side by
    side; an AssertionError fails the scenario.  Every engine must then quit
    with status 0 (unless its scenario is in closes_itself, which ends the
    engine by itself) and leave no sanitizer report.  Each scenario runs
    once for each entry of variants, the engine's command-line arguments
    (a scenario marked with one_variant = True, with the first only).
    Ends the program."""
    import concurrent.futures
    f = Failures()

    def run(scenario, args):
        e = Engine(binary, args)
        name = " ".join([scenario.__name__] + list(args))
        try:
            scenario(f, e)
        except AssertionError as err:
            f.check(False, "%s: %s" % (name, err))
        if scenario not in closes_itself and e.proc.stdin and not e.proc.stdin.closed:
            f.equal(e.close(), 0, name + ": exit status")
        f.equal(sanitizer_reports(e.errors), [], name + ": sanitizer reports")

    with concurrent.futures.ThreadPoolExecutor(max_workers=workers) as pool:
        runs = [(s, a) for i, a in enumerate(variants) for s in scenarios
                if i == 0 or not getattr(s, "one_variant", False)]
        for future in [pool.submit(run, s, a) for s, a in runs]:
            future.result()
    f.finish()


def main():
    f = Failures()
    out, err, rc = run_batch(sys.argv[1], [])
    f.equal((out, rc), ("", 0), "no input: no output, status 0")
    f.finish()


if __name__ == "__main__":
    main()
