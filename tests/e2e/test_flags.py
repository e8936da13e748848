"""Command-line flags: --help and --version answer without reading any input
and exit 0, anything else is a usage error with status 2, and no arguments
start the engine as before.  The manual page lists the same console commands
as HELP and the same flags as --help, and renders without warnings; it and
the package's changelog carry the program's version."""
import os
import re
import shutil
import subprocess
import sys

from driver import Failures, run_batch

TOP = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
MAN_PAGE = os.path.join(TOP, "doc", "trevlin.6")
CHANGELOG = os.path.join(TOP, "packaging", "changelog")


def run(binary, args, stdin="open"):
    """Runs the program with the arguments; stdin "open" is a pipe that never
    delivers a line (a program that waited for input would hang), "closed"
    closes descriptor 0.  Returns (stdout, stderr, rc)."""
    if stdin == "closed":
        cmd = ["sh", "-c", 'exec "$@" <&-', "sh", binary] + args
        p = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    else:
        p = subprocess.Popen([binary] + args, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE)
    try:
        out, err = p.communicate(timeout=10) if stdin == "closed" else wait_open(p)
    except subprocess.TimeoutExpired:
        p.kill()
        p.communicate()
        return "", "", "hung"
    if p.stdin:
        p.stdin.close()
    return out.decode(errors="replace"), err.decode(errors="replace"), p.returncode


def wait_open(p):
    p.wait(timeout=10)
    return p.stdout.read(), p.stderr.read()


def engine_version(binary):
    out, _, _ = run_batch(binary, ["xboard", "protover 2"])
    m = re.search(r'feature myname=".* v\. ([0-9.]+)"', out)
    return m.group(1) if m else None


def help_names(binary):
    out, _, _ = run_batch(binary, ["help"])
    return [line.split(".")[0] if not line.startswith("?") else "?"
            for line in out.splitlines() if line.strip()]


def man_sections(text):
    """Section title -> its lines, for the .SH sections of a manual page."""
    sections, current = {}, None
    for line in text.splitlines():
        if line.startswith(".SH "):
            current = line[4:].strip().strip('"')
            sections[current] = []
        elif current:
            sections[current].append(line)
    return sections


def man_commands(lines):
    """The command words of the .TP entries before the first subsection."""
    names = []
    for i, line in enumerate(lines):
        if line.startswith(".SS"):
            break
        if line == ".TP" and i + 1 < len(lines):
            tag = lines[i + 1].split()
            names.append(tag[1].strip('"') if len(tag) > 1 else "")
    return names


def main():
    binary = sys.argv[1]
    f = Failures()
    version = engine_version(binary)
    f.check(version, "no version in the protocol's myname feature")

    # Flags that answer: with an idle open input and with the input closed.
    for args in (["--version"], ["--help"], ["-h"]):
        for stdin in ("open", "closed"):
            out, err, rc = run(binary, args, stdin)
            what = "%s with standard input %s" % (" ".join(args), stdin)
            f.equal(rc, 0, what + ": exit status")
            f.equal(err, "", what + ": standard error")
            if args == ["--version"]:
                f.equal(out, "Trevlin %s\n" % version, what)
            else:
                f.check(out.startswith("Usage: trevlin") and "xboard -fcp trevlin" in out
                        and "--help" in out and "--version" in out,
                        what + ": usage text expected, got %r" % out)

    # The annotator's own help, wherever among its arguments: its usage on
    # standard output, status 0, nothing read or written.
    for args in (["annotate", "--help"], ["annotate", "-h"], ["annotate", "games.pgn", "-h"],
                 ["annotate", "--bogus", "--nodes", "x", "--help"]):
        for stdin in ("open", "closed"):
            out, err, rc = run(binary, args, stdin)
            what = "%s with standard input %s" % (" ".join(args), stdin)
            f.equal((rc, err), (0, ""), what + ": exit status and standard error")
            f.check(out.startswith("Usage:\n  annotate IN.pgn [-o OUT.pgn]") and "--graphs DIR" in out
                    and "[%eval]" in out and "annotate -h | --help" in out,
                    what + ": the annotator's usage expected, got %r" % out)
    # As an option's value it is that value.
    out, err, rc = run(binary, ["annotate", "--style", "--help", "games.pgn"], "closed")
    f.check(rc == 2 and out == "" and "unknown style '--help'" in err,
            "annotate --style --help: a usage error expected, got %r" % ((rc, out, err),))

    # Usage errors: nothing on standard output, the usage on standard error.
    for args in (["--bogus"], ["-x"], ["perft"], ["--version", "extra"],
                 ["--help", "--version"], ["--"], [""]):
        for stdin in ("open", "closed"):
            out, err, rc = run(binary, args, stdin)
            what = "arguments %r, standard input %s" % (args, stdin)
            f.equal(rc, 2, what + ": exit status")
            f.equal(out, "", what + ": standard output")
            f.check("Usage: trevlin" in err, what + ": no usage on standard error: %r" % err)

    # bench: the same node count whatever standard input is (closed, idle,
    # or full of lines that must neither end a search nor be read), the
    # count of its lines added up, and the last line a framework reads.
    runs = {}
    for stdin in ("open", "closed", "lines"):
        if stdin == "lines":
            p = subprocess.run([binary, "bench", "4"], input=b"quit\n" * 1000,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
            out, err, rc = p.stdout.decode(), p.stderr.decode(), p.returncode
        else:
            out, err, rc = run(binary, ["bench", "4"], stdin)
        what = "bench 4 with standard input %s" % stdin
        f.equal((rc, err), (0, ""), what + ": exit status and standard error")
        lines = out.splitlines()
        nodes = [int(m.group(1)) for m in re.finditer(r" depth  4 .* nodes +(\d+) ", out)]
        bench = re.findall(r"^Bench: (\d+)$", out, re.M)
        last = re.fullmatch(r"(\d+) nodes (\d+) nps", lines[-1]) if lines else None
        f.equal(len(nodes), 8, what + ": one line per position")
        f.check(bench and last and int(bench[0]) == sum(nodes) == int(last.group(1)),
                what + ": Bench and the last line against the positions' nodes: %r" % out)
        runs[stdin] = bench
    f.check(len(set(map(tuple, runs.values()))) == 1, "bench counts differ by input: %r" % runs)
    for args in (["bench", "x"], ["bench", "-1"], ["bench", "4", "65"], ["bench", "4", "1", "0x10"],
                 ["bench", "1", "1", "1", "1"]):
        out, err, rc = run(binary, args, "closed")
        f.check((rc, out) == (2, "") and "Usage: trevlin" in err,
                "arguments %r: a usage error expected, got %r" % (args, (rc, out, err)))

    # No arguments: the engine as ever, silent until spoken to.
    out, err, rc = run_batch(binary, ["fen", "quit"])
    f.equal((out, err, rc),
            ("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\n", "", 0),
            "no arguments: fen and quit")

    # The manual page against the program.
    with open(MAN_PAGE, encoding="utf-8") as page:
        text = page.read()
    sections = man_sections(text)
    for name in ("NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "COMMANDS", "PROTOCOLS",
                 "FILES", "EXIT STATUS", "EXAMPLES"):
        f.check(name in sections, "manual page: no section %s" % name)
    f.equal([n.upper() for n in man_commands(sections.get("COMMANDS", []))],
            help_names(binary), "manual page COMMANDS against help")
    usage, _, _ = run(binary, ["--help"])
    options = "\n".join(sections.get("OPTIONS", [])).replace("\\-", "-")
    listed = [re.findall(r"--?[a-z][a-z-]*", line.split("  ")[1])
              for line in usage.splitlines() if line.startswith("  -")]
    f.check(listed, "--help lists no flags")
    for flag in sorted(set(sum(listed, []))):
        f.check(flag in options, "manual page OPTIONS lacks %s" % flag)
    th = re.search(r'^\.TH .*"Trevlin ([0-9.]+)"', text, re.M)
    f.equal(th.group(1) if th else None, version, "manual page version")
    with open(CHANGELOG, encoding="utf-8") as changelog:
        top = re.match(r"trevlin \(([0-9.]+)\)", changelog.readline())
    f.equal(top.group(1) if top else None, version, "version of the package's changelog")
    if shutil.which("groff"):
        p = subprocess.run(["groff", "-ww", "-man", "-Tutf8", "-z", MAN_PAGE],
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        f.equal((p.returncode, p.stderr.decode()), (0, ""), "groff -ww on the manual page")
    f.finish()


if __name__ == "__main__":
    main()
