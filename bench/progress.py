#!/usr/bin/env python3
"""How far a long run is: done/total, time elapsed and time left, on
standard error, and a summary line at the end.

As a module: p = Progress("games", 200); p.step() after each piece of work
(p.step(n) after n of them; with weights, the estimate of the time left
goes by weight); p.finish() at the end.

As a filter, between a program and the terminal:

    program | bench/progress.py LABEL TOTAL REGEX [--weights FILE]

passes the program's output through unchanged as it comes and counts the
lines that match REGEX (a Python regular expression, searched from the
line's start) as done; with --weights, FILE holds a number a line, the
weight of each piece of work in turn (for instance the node counts of a
perft suite, whose deepest counts take nearly all the time).

On a terminal the progress line is rewritten in place; otherwise a line is
written every 10 seconds and at the end.
"""

import os
import re
import sys
import time


def fmt_time(seconds):
    seconds = int(round(seconds))
    h, rest = divmod(seconds, 3600)
    m, s = divmod(rest, 60)
    return "%d:%02d:%02d" % (h, m, s) if h else "%d:%02d" % (m, s)


class Progress:
    def __init__(self, label, total, weights=None, stream=None, every=10.0):
        self.label, self.total = label, total
        self.weights = list(weights) if weights else None
        self.total_weight = sum(self.weights) if self.weights else float(total)
        self.done = 0
        self.done_weight = 0.0
        self.start = time.time()
        self.stream = stream or sys.stderr
        self.live = self.stream.isatty()
        self.every = every
        self.last = self.start
        self.extra = ""

    def line(self, now=None):
        now = now or time.time()
        elapsed = now - self.start
        text = "%s: %d/%d, %s elapsed" % (self.label, self.done, self.total,
                                         fmt_time(elapsed))
        if 0 < self.done_weight < self.total_weight:
            left = elapsed * (self.total_weight - self.done_weight) / self.done_weight
            text += ", about %s left" % fmt_time(left)
        return text + (", " + self.extra if self.extra else "")

    def show(self, force=False):
        now = time.time()
        if self.live:
            self.stream.write("\r\033[K" + self.line(now))
        elif force or now - self.last >= self.every:
            self.stream.write(self.line(now) + "\n")
        else:
            return
        self.last = now
        self.stream.flush()

    def step(self, count=1, weight=None, extra=None):
        """count more pieces done, of the given weight (by default their
        weights from the list, or one each)."""
        if weight is None:
            if self.weights:
                weight = sum(self.weights[self.done:self.done + count])
            else:
                weight = float(count)
        self.done += count
        self.done_weight += weight
        if extra is not None:
            self.extra = extra
        self.show()

    def note(self, text, stream=None):
        """A line of its own (on `stream`, by default the progress line's),
        above the progress line on a terminal."""
        if self.live:
            self.stream.write("\r\033[K")
            self.stream.flush()
        out = stream or self.stream
        out.write(text + "\n")
        out.flush()
        self.show(force=self.live)

    def finish(self):
        if self.live:
            self.stream.write("\r\033[K")
        self.stream.write("%s: %d/%d done in %s\n" % (
            self.label, self.done, self.total, fmt_time(time.time() - self.start)))
        self.stream.flush()


def main():
    args = sys.argv[1:]
    weights = None
    if "--weights" in args:
        i = args.index("--weights")
        with open(args[i + 1], encoding="utf-8") as f:
            weights = [float(x) for x in f.read().split()]
        del args[i:i + 2]
    if len(args) != 3 or not args[1].isdigit():
        sys.stderr.write(__doc__)
        return 2
    label, total, pattern = args[0], int(args[1]), re.compile(args[2])
    p = Progress(label, total, weights)
    p.show(force=True)
    pending = b""
    while True:
        chunk = os.read(0, 65536)
        if not chunk:
            break
        os.write(1, chunk)
        pending += chunk
        *lines, pending = pending.split(b"\n")
        for line in lines:
            if pattern.match(line.decode(errors="replace")):
                p.step()
    p.finish()
    return 0


if __name__ == "__main__":
    sys.exit(main())
