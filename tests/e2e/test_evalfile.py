"""The Modern style's network file through the program's input: EvalFile in
UCI and XBoard, evalfile at the console and --eval-file on the command line
load a network file; a missing, truncated, oversized, damaged or foreign
file is refused with an Error line that names the fault, and the network in
use stays (the same evaluation after the refusal); <built-in> goes back."""
import os
import random
import re
import shutil
import struct
import sys
import tempfile

from driver import Failures, run_batch

HIDDEN, BUCKETS = 256, 1


def fnv1a(data):
    h = 2166136261
    for byte in data:
        h = ((h ^ byte) * 16777619) & 0xFFFFFFFF
    return h


def network(seed, version=1, hidden=HIDDEN):
    rng = random.Random(seed)
    body = b"TRVLNNUE" + struct.pack("<7I", version, 768, hidden, BUCKETS, 255, 64, 400)
    count = 768 * HIDDEN
    body += struct.pack("<%dh" % count, *[rng.randint(-40, 40) for _ in range(count)])
    body += struct.pack("<%dh" % HIDDEN, *[rng.randint(0, 120) for _ in range(HIDDEN)])
    body += struct.pack("<%dh" % (2 * HIDDEN * BUCKETS),
                        *[rng.randint(-127, 127) for _ in range(2 * HIDDEN * BUCKETS)])
    body += struct.pack("<%di" % BUCKETS, *[rng.randint(-5000, 5000) for _ in range(BUCKETS)])
    return body + struct.pack("<I", fnv1a(body))


def run(binary, args, lines):
    return run_batch(binary, lines, timeout=120, args=args)


def main():
    binary = sys.argv[1]
    f = Failures()
    folder = tempfile.mkdtemp()
    good = os.path.join(folder, "good.nnue")
    with open(good, "wb") as out:
        out.write(network(1))
    data = network(2)
    broken = {
        "missing": (None, "cannot open"),
        "truncated": (data[:-100], "truncated"),
        "oversized": (data + b"\0" * 64, "oversized"),
        "damaged": (data[:5000] + bytes([data[5000] ^ 1]) + data[5001:], "checksum"),
        "version": (network(3, version=7), "version 7"),
        "architecture": (network(4, hidden=512)[:len(data)], "another architecture"),
        "text": (b"hello world\n" * 100, "not a network file"),
    }
    paths = {}
    for name, (content, _) in broken.items():
        paths[name] = os.path.join(folder, name + ".nnue")
        if content is not None:
            with open(paths[name], "wb") as out:
                out.write(content)

    # The console: what is in use, a good file, each bad one refused with the
    # evaluation unchanged, and back to the built-in network.
    out, _, _ = run_batch(binary, ["style modern", "evalfile", "eval", "evalfile " + good, "evalfile",
                                   "eval"] +
                          sum((["evalfile " + paths[n], "evalfile", "eval"] for n in broken), []) +
                          ["evalfile <built-in>", "evalfile", "eval"])
    lines = out.splitlines()
    default_use, default_eval = lines[0], lines[1]
    f.check(re.fullmatch(r"evalfile: (built in \S+ \(\w+\)|fitted terms)", default_use),
            "console: %r" % lines[:2])
    in_use = re.fullmatch(r"evalfile: (.*) \((\w+)\)", lines[2])
    f.check(in_use and in_use.group(1) == good, "console: the good file in use: %r" % lines[2])
    good_use = lines[2]
    good_eval = lines[3]
    f.check(re.fullmatch(r"-?\d+", good_eval) and good_eval != default_eval,
            "console: another network, another evaluation (%r, %r)" % (default_eval, good_eval))
    at = 4
    for name, (_, reason) in broken.items():
        error, use, value = lines[at:at + 3]
        at += 3
        f.check(error.startswith("Error (") and reason in error and error.endswith("evalfile " + paths[name]),
                "console, %s: %r" % (name, error))
        f.equal((use, value), (good_use, good_eval), "console, %s: the network kept" % name)
    f.equal(lines[at:], [default_use, default_eval], "console: <built-in> again")

    # UCI: a refusal as an info string, a good file taken silently.
    out, _, _ = run_batch(binary, ["uci", "setoption name EvalFile value " + paths["truncated"],
                                   "setoption name EvalFile value " + good, "isready"])
    errors = [l for l in out.splitlines() if "Error" in l]
    f.check(len(errors) == 1 and errors[0].startswith("info string Error (") and "truncated" in errors[0],
            "UCI: %r" % errors)
    f.check("readyok" in out.splitlines(), "UCI: readyok")

    # XBoard: option EvalFile=FILE.
    out, _, _ = run_batch(binary, ["xboard", "protover 2", "option EvalFile=" + paths["damaged"],
                                   "option EvalFile=" + good, "option Style=Modern", "eval"])
    errors = [l for l in out.splitlines() if "Error" in l]
    f.check(len(errors) == 1 and "checksum" in errors[0] and
            errors[0].endswith("option EvalFile=" + paths["damaged"]), "XBoard: %r" % errors)
    f.equal(out.splitlines()[-1], good_eval, "XBoard: the good file's evaluation")

    # The command line: a refused file ends the program with status 2; a
    # good one plays the bench with its own count.
    for name in ("missing", "version"):
        out, err, rc = run(binary, ["--eval-file", paths[name], "bench", "4"], [])
        f.check(rc == 2 and out == "" and broken[name][1] in err, "--eval-file %s: %r" % (name, (rc, out, err)))
    out, err, rc = run(binary, ["--eval-file"], [])
    f.check(rc == 2 and "Usage: trevlin" in err, "--eval-file alone: %r" % ((rc, err),))
    counts = []
    for args in (["--style", "modern", "bench", "5"], ["--style", "modern", "--eval-file", good, "bench", "5"]):
        out, err, rc = run(binary, args, [])
        counts += re.findall(r"^Bench: (\d+)$", out, re.M)
        f.equal((rc, err), (0, ""), "%r: status and standard error" % args)
    f.check(len(counts) == 2 and counts[0] != counts[1], "bench counts with either network: %r" % counts)
    shutil.rmtree(folder)
    f.finish()


if __name__ == "__main__":
    main()
