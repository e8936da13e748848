"""The Style option through the program's input: offered with Classic as the
default in UCI, XBoard and the console, set by each protocol's own command
and by --style on the command line, a bad value refused with an Error line
and nothing changed; EVAL and a search in the Modern style."""
import re
import sys

from driver import Engine, Failures, moves_in, run_batch

UCI_OPTION = "option name Style type combo default %s var Classic var Modern"
XBOARD_OPTION = 'feature option="Style -combo %s"'


def run(binary, args, lines):
    return run_batch(binary, lines, timeout=120, args=args)


def main():
    binary = sys.argv[1]
    f = Failures()

    # UCI: the default, a change, a refused value that changes nothing.
    out, _, _ = run_batch(binary, ["uci", "setoption name Style value Fast", "uci",
                                   "setoption name Style value modern", "uci",
                                   "setoption name Style value Classic", "uci"])
    lines = out.splitlines()
    offered = [l for l in lines if l.startswith("option name Style")]
    f.equal(offered, [UCI_OPTION % s for s in ("Classic", "Classic", "Modern", "Classic")],
            "UCI: the option after each setoption")
    f.equal([l for l in lines if "Error" in l],
            ["info string Error (Style is Classic or Modern): setoption name Style value Fast"],
            "UCI: the refused value")

    # XBoard: the current choice marked, option Style=..., a refused value.
    out, _, _ = run_batch(binary, ["xboard", "protover 2", "option Style=Fast", "protover 2",
                                   "option Style=Modern", "protover 2", "eval"])
    lines = out.splitlines()
    offered = [l for l in lines if l.startswith('feature option="Style')]
    f.equal(offered, [XBOARD_OPTION % "*Classic /// Modern", XBOARD_OPTION % "*Classic /// Modern",
                      XBOARD_OPTION % "Classic /// *Modern"], "XBoard: the option")
    f.equal([l for l in lines if "Error" in l], ["Error (Style is Classic or Modern): option Style=Fast"],
            "XBoard: the refused value")
    f.check(re.fullmatch(r"-?\d+", lines[-1] if lines else ""), "XBoard: eval in the Modern style")

    # The console: style prints it, style NAME sets it, a bad name is refused.
    out, _, _ = run_batch(binary, ["style", "style fast", "style", "style MODERN", "style",
                                   "style classic", "style"])
    f.equal(out.splitlines(), ["style: Classic", "Error (Style is Classic or Modern): style fast",
                               "style: Classic", "style: Modern", "style: Classic"], "console")

    # The command line, and a search in the Modern style that mates.
    e = Engine(binary, ["--style", "modern"])
    e.send("xboard", "protover 2", "post", "option Style=Fast", "setboard k7/8/2K5/8/8/8/8/7R w - - 0 1",
           "sd 6", "go")
    got = e.read_until(lambda l: l.startswith("move "))
    f.check(XBOARD_OPTION % "Classic /// *Modern" in got, "--style modern: the option: %r" % got)
    # (A selective search may announce the mate in three before the one in
    # two.)
    f.check(any(re.match(r"^ *\d+ +10000[23] ", l) for l in got), "--style modern: the mate: %r" % got)
    f.equal(e.close(), 0, "--style modern: exit status")
    for args in (["--style"], ["--style", "fast"], ["--style", "modern", "--bogus"]):
        out, err, rc = run(binary, args, [])
        f.check((rc, out) == (2, "") and "Usage: trevlin" in err,
                "%r: a usage error expected, got %r" % (args, (rc, out, err)))

    # The Modern bench: its own count, the same on every run.
    counts = []
    for _ in range(2):
        out, err, rc = run(binary, ["--style", "modern", "bench", "6"], [])
        counts += re.findall(r"^Bench: (\d+)$", out, re.M)
        f.equal((rc, err), (0, ""), "--style modern bench 6: status and standard error")
    classic, _, _ = run(binary, ["bench", "6"], [])
    f.check(len(counts) == 2 and counts[0] == counts[1] and
            counts[0] not in re.findall(r"^Bench: (\d+)$", classic, re.M),
            "Modern bench counts %r against the classic one" % counts)
    f.finish()


if __name__ == "__main__":
    main()
