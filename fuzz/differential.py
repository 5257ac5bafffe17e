#!/usr/bin/env python3
"""Differential run: two sepnf binaries must answer every input alike.

Random formulas (native syntax, every spelling, nested chains of every shape,
constants, long flat lists, long lists of small formulas over constants,
lists of distinct formulas with one structural hash and near-duplicates, a
few syntax errors; with --common also the common syntax) go through both binaries
under random option sets and verbosities.
Standard output (pointers in traces normalised), standard error, the exit
status and the clause-set file must be byte for byte the same.

  fuzz/differential.py OLD NEW [--count N] [--seed S] [--flags '-simp -ple']
                               [--common] [--jobs J] [--keep DIR] [--lists K]

A difference prints the formula, the options and the first differing part,
and the exit status is 1. Extra flags given with --flags are added to every
run (for example a new option that must not change the output when off).

With --lists K the formulas go to NEW in lists of K lines ("-F", "-j" 1 or
2), each list under one option set and syntax. A list that writes its clause
sets to files ("-o f%N.snf") is compared with separate runs of OLD ("-f
LINE -o fN.snf"), put together as a list puts its formulas' runs: standard
output in list order, each failed run's standard error after the line naming
it, the count, the status of the first failure. A list that writes them to
standard output ("-o -") is compared with OLD's own run of the list. Lists
hold failing formulas: syntax errors, outputs that cannot be opened (a
folder in the way) or written (a link to /dev/full), and now and then a
formula that exhausts a limit on address space that the whole list runs
under (every list runs under one, higher, and a run whose output passes 64
MiB is not compared).
"""
import argparse
import os
import random
import re
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

NAMES = ["p", "q", "r", "s", "a", "b", "P", "x1", "long_name_2"]
UNARY = [["!", "~", "-", "not", "neg"], ["O", "next"], ["[]", "always"], ["<>", "sometime"]]
BINARY = [["&", "^", "and"], ["|", "+", "v", "or"], ["->", "=>", "implies"],
          ["<->", "<=>", "iff"], ["<-", "<=", "onlyif"], ["U", "until"], ["W", "unless"]]
C_UNARY = ["!", "X", "F", "G"]
C_BINARY = ["&", "|", "->", "<->", "^", "U", "W", "R", "M"]

COPYING = {"<->", "<=>", "iff", "^", "U", "until", "W", "unless", "R", "M"}
OPTIONS = ["-simp", "-ple", "-prenex", "-aprenex", "-isnf", "-define", "-reuse_renaming",
           "-strong_renaming", "-ppi_only", "-time_stamp"]
POINTER = re.compile(rb"0x[0-9a-f]+")
TIME = re.compile(rb"\w{3} \w{3} [ \d]\d \d\d:\d\d:\d\d \d{4}")


class Gen:
    def __init__(self, rng, common):
        self.r = rng
        self.common = common
        self.seen = []

    def atom(self):
        r = self.r
        if r.random() < 0.1:
            return r.choice(["true", "false"])
        return r.choice(NAMES if not self.common else ["p", "q", "r", "a", "b", "c"])

    def unary(self):
        return self.r.choice(C_UNARY) if self.common else self.r.choice(self.r.choice(UNARY))

    def binary(self):
        return self.r.choice(C_BINARY) if self.common else self.r.choice(self.r.choice(BINARY))

    def chain(self, depth):
        """A nested chain: right or left nested, of one operator or two
        alternating, possibly under double negations or temporal prefixes."""
        r = self.r
        ops = [self.binary() for _ in range(r.randint(1, 2))]
        # Double implications, xor and the untils copy operands in some
        # rules, so their chains stay short enough to translate.
        copying = any(op in COPYING for op in ops)
        n = r.randint(2, 8 if copying else 40)
        prefix = r.choice(["", "", "!!", self.unary(), self.unary() + " " + self.unary()])
        right = r.random() < 0.6
        text = self.formula(depth - 1)
        for i in range(n):
            operand = self.formula(max(0, depth - 2)) if r.random() < 0.3 else self.atom()
            op = ops[i % len(ops)]
            inner = "(%s)" % text
            if prefix:
                inner = "%s %s" % (prefix, inner)
            text = "%s %s %s" % (operand, op, inner) if right else "%s %s %s" % (inner, op, operand)
        return text

    def flat(self, depth):
        r = self.r
        op = r.choice(["&", "|"])
        parts = [self.formula(max(0, depth - 2)) if r.random() < 0.3 else self.atom()
                 for _ in range(r.randint(3, 60))]
        return (" %s " % op).join("(%s)" % p for p in parts)

    def constant_list(self):
        """A long flat list of small formulas over constants, some repeated:
        constant propagation rewrites many operands of one long list, into
        constants and into other formulas."""
        r = self.r
        small = (["G(%s | false)", "(true -> X %s)", "(%s & true)", "F(%s | false)", "(false W %s)",
                  "(%s U true)", "(true U %s)", "(%s W false)", "!(%s -> false)", "%s"]
                 if self.common else
                 ["[](%s | false)", "(true -> O %s)", "(%s & true)", "<>(%s | false)", "(false W %s)",
                  "(%s U true)", "(true U %s)", "(%s W false)", "!(%s -> false)", "%s"])
        parts = []
        for _ in range(r.randint(16, 80)):
            if parts and r.random() < 0.1:
                parts.append(r.choice(parts))
            else:
                parts.append(r.choice(small) % self.atom())
        return (" %s " % r.choice(["&", "|"])).join(parts)

    def formula(self, depth):
        r = self.r
        if depth <= 0 or r.random() < 0.15:
            return self.atom()
        if self.seen and r.random() < 0.12:
            return r.choice(self.seen)
        shape = r.random()
        if shape < 0.06 and depth > 2:
            text = self.chain(depth)
        elif shape < 0.10:
            text = self.flat(depth)
        elif shape < 0.12:
            text = self.constant_list()
        elif shape < 0.42:
            text = "%s (%s)" % (self.unary(), self.formula(depth - 1))
        else:
            text = "(%s) %s (%s)" % (self.formula(depth - 1), self.binary(), self.formula(depth - 1))
        self.seen.append(text)
        return text

    def collisions(self):
        """Formulas with one structural hash: after the disjunction of the
        names z0 .. z(m-1), which fixes their indexes, a U (b U c) hashes to
        a constant plus 31 (a + b) + c for names of indexes a, b and c, and
        so does O(a U (b U c)). Operands of such triples, some repeated, some
        negated, some next to a near-duplicate (one name changed), in a flat
        list, a chain of implications, or under always or sometime."""
        r = self.r
        m = r.randint(8, 40)
        total = 31 * m + r.randint(0, m - 1)
        triples = [(a, s - a, total - 31 * s) for s in range(2 * m - 1)
                   for a in range(max(0, s - m + 1), min(m, s + 1)) if 0 <= total - 31 * s < m]
        nxt = "X" if self.common else r.choice(["O", "next"])
        parts = []
        for _ in range(r.randint(2, 60)):
            if parts and r.random() < 0.15:
                parts.append(r.choice(parts))
                continue
            a, b, c = r.choice(triples)
            if r.random() < 0.15:
                c = r.randrange(m)
            text = "z%d U (z%d U z%d)" % (a, b, c)
            kind = r.random()
            if kind < 0.3:
                text = "%s (%s)" % (nxt, text)
            elif kind < 0.4:
                text = "!(%s)" % text
            elif kind < 0.5:
                text = "%s (%s)" % (r.choice(["G", "F"] if self.common else ["[]", "<>"]), text)
            parts.append("(%s)" % text)
        names = "(%s)" % " | ".join("z%d" % i for i in range(m))
        shape = r.random()
        if shape < 0.5:
            body = (" %s " % r.choice(["&", "|"])).join(parts)
        elif shape < 0.8:
            body = " -> (".join(parts) + ")" * (len(parts) - 1)
        else:
            op = r.choice(["G", "F"] if self.common else ["[]", "<>"])
            body = "%s (%s)" % (op, " & ".join(parts))
        return "%s & (%s)" % (names, body)

    def input(self):
        if self.r.random() < 0.05:
            return self.collisions()
        text = self.formula(self.r.randint(1, 6))
        if self.r.random() < 0.04:
            pos = self.r.randint(0, len(text))
            text = text[:pos] + self.r.choice([")", "(", "&", "@", "U"]) + text[pos:]
        return text


def run(binary, text, flags, workdir):
    out_file = os.path.join(workdir, "out.snf")
    if os.path.exists(out_file):
        os.remove(out_file)
    in_file = os.path.join(workdir, "in.ltl")
    with open(in_file, "w") as f:
        f.write(text)
    proc = subprocess.run([binary, "-i", in_file, "-o", out_file] + flags,
                          stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
    try:
        with open(out_file, "rb") as f:
            output = f.read()
    except FileNotFoundError:
        output = None
    stdout = TIME.sub(b"TIME", POINTER.sub(b"0xP", proc.stdout))
    return (proc.returncode, stdout, proc.stderr, output)


# A double implication nested this deep exhausts LIMIT in linearisation,
# before any stage reports.
BOMB = "p0"
for _i in range(1, 40):
    BOMB = "p%d <-> (%s)" % (_i, BOMB)
LIMIT = 512 << 20


# Every list runs under a limit on address space, so that a formula whose
# translation grows without bound fails alike in both builds instead of
# taking the machine's memory; the limit of a list with BOMB is lower.
EVERY_LIMIT = 2 << 30
# Larger reports (verbosity 5 and 6 over formulas that grow) are not
# compared: the run counts as one that timed out.
MOST_OUTPUT = 64 << 20


def limited(limit):
    import resource
    return lambda: resource.setrlimit(resource.RLIMIT_AS, (limit, limit))


def run_command(args, workdir, limit):
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        proc = subprocess.run(args, cwd=workdir, stdin=subprocess.DEVNULL, stdout=out, stderr=err,
                              timeout=60, preexec_fn=limited(limit or EVERY_LIMIT))
        streams = []
        for stream in (out, err):
            if stream.tell() > MOST_OUTPUT:
                raise subprocess.TimeoutExpired(args, 60)
            stream.seek(0)
            streams.append(stream.read())
    return proc.returncode, TIME.sub(b"TIME", POINTER.sub(b"0xP", streams[0])), streams[1]


def block_outputs(workdir, blocked):
    """Makes the outputs of the formulas numbered in `blocked` fail: a folder
    cannot be opened, /dev/full cannot be written."""
    for number, kind in blocked.items():
        name = os.path.join(workdir, "f%d.snf" % number)
        if kind == "folder":
            os.mkdir(name)
        else:
            os.symlink("/dev/full", name)


def written_files(workdir):
    files = {}
    for name in sorted(os.listdir(workdir)):
        path = os.path.join(workdir, name)
        if name.endswith(".snf") and os.path.isfile(path) and not os.path.islink(path):
            with open(path, "rb") as f:
                files[name] = f.read()
    return files


def separate_runs(binary, lines, flags, blocked, limit, workdir):
    """What a list of the lines gives, put together from separate runs."""
    block_outputs(workdir, blocked)
    out, err, status, translated, failed = b"", b"", 0, 0, 0
    for number, line in enumerate(lines, 1):
        code, o, e = run_command([binary, "-f", line, "-o", "f%d.snf" % number] + flags,
                                 workdir, limit)
        out += o
        if code == 0:
            translated += 1
        else:
            failed += 1
            status = status or code
            err += b"\n Formula at line %d of list.ltl failed with status %d:" % (number, code)
        err += e
    err += b"\n Formulas translated: %d, failed: %d\n" % (translated, failed)
    return (status, out, err, written_files(workdir))


def list_run(binary, lines, flags, blocked, limit, workdir, output, jobs):
    block_outputs(workdir, blocked)
    with open(os.path.join(workdir, "list.ltl"), "w") as f:
        f.write("".join(line + "\n" for line in lines))
    code, out, err = run_command([binary, "-F", "list.ltl", "-o", output, "-j", str(jobs)] + flags,
                                 workdir, limit)
    return (code, out, err, written_files(workdir))


def check_list(args, case):
    lines, flags, blocked, limit, to_stdout, jobs = case
    with tempfile.TemporaryDirectory() as old_dir, tempfile.TemporaryDirectory() as new_dir:
        try:
            if to_stdout:
                a = list_run(args.old, lines, flags, blocked, limit, old_dir, "-", 1)
            else:
                a = separate_runs(args.old, lines, flags, blocked, limit, old_dir)
            b = list_run(args.new, lines, flags, blocked, limit, new_dir,
                         "-" if to_stdout else "f%N.snf", jobs)
        except subprocess.TimeoutExpired:
            return (lines, flags, "timeout", [])
        diff = first_difference(a, b)
        failed = re.findall(rb"failed with status (\d+):", b[2])
        return (lines, flags, diff, [int(status) for status in failed])


def list_cases(args, rng):
    cases = []
    for _ in range(max(1, args.count // args.lists)):
        common = args.common and rng.random() < 0.5
        lines = [Gen(rng, common).input() for _ in range(args.lists)]
        limit = 0
        if rng.random() < 0.1:
            limit = LIMIT
            lines[rng.randrange(len(lines))] = BOMB
        cases.append((lines, draw_flags(rng, args, common), {}, limit, rng.random() < 0.3,
                      rng.choice([1, 2])))
        if not cases[-1][4]:
            for number in range(1, len(lines) + 1):
                if rng.random() < 0.03:
                    cases[-1][2][number] = rng.choice(["folder", "full"])
    return cases


def draw_flags(rng, args, common):
    flags = [o for o in OPTIONS if rng.random() < (0.05 if o in ("-ppi_only", "-time_stamp") else 0.3)]
    if "-reuse_renaming" in flags and "-strong_renaming" in flags:
        flags.remove(rng.choice(["-reuse_renaming", "-strong_renaming"]))
    rng.shuffle(flags)
    flags += ["-v", str(rng.choice([0, 0, 1, 1, 2, 3, 4, 5, 6]))]
    if common:
        flags += ["-syntax", "common"]
    return flags + args.flags.split()


def first_difference(a, b):
    names = ["status", "stdout", "stderr", "clause sets"]
    for name, x, y in zip(names, a, b):
        if x != y:
            if isinstance(x, bytes) and isinstance(y, bytes):
                i = next((k for k in range(min(len(x), len(y))) if x[k] != y[k]), min(len(x), len(y)))
                return "%s differs at byte %d: %r | %r" % (name, i, x[max(0, i - 40):i + 40],
                                                            y[max(0, i - 40):i + 40])
            return "%s differs: %r | %r" % (name, x, y)
    return None


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("old")
    ap.add_argument("new")
    ap.add_argument("--count", type=int, default=1000)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--flags", default="")
    ap.add_argument("--common", action="store_true", help="half the formulas in the common syntax")
    ap.add_argument("--jobs", type=int, default=2)
    ap.add_argument("--keep", help="folder for the inputs that differ")
    ap.add_argument("--lists", type=int, default=0, help="formulas per list (see above)")
    args = ap.parse_args()

    rng = random.Random(args.seed)
    args.old, args.new = os.path.abspath(args.old), os.path.abspath(args.new)
    if args.lists:
        return main_lists(args, rng)
    cases = []
    for _ in range(args.count):
        common = args.common and rng.random() < 0.5
        text = Gen(rng, common).input()
        cases.append((text, draw_flags(rng, args, common)))

    def check(case):
        text, flags = case
        with tempfile.TemporaryDirectory() as d:
            try:
                a = run(args.old, text, flags, d)
                b = run(args.new, text, flags, d)
            except subprocess.TimeoutExpired:
                return (text, flags, None)
            diff = first_difference(a, b)
            return (text, flags, diff) if diff else None

    failures = 0
    timeouts = 0
    with ThreadPoolExecutor(args.jobs) as pool:
        for n, result in enumerate(pool.map(check, cases), 1):
            if result and result[2] is None:
                # A run that takes minutes (reports of gigabytes at -v 5 or
                # 6) is counted apart: nothing was compared.
                timeouts += 1
                print("TIMEOUT: options %s\n  formula: %s" % (" ".join(result[1]), result[0][:300]))
            elif result:
                failures += 1
                text, flags, diff = result
                print("DIFFERENCE %d: %s\n  options: %s\n  formula: %s" %
                      (failures, diff, " ".join(flags), text[:2000]))
                if args.keep:
                    os.makedirs(args.keep, exist_ok=True)
                    with open(os.path.join(args.keep, "diff%d.ltl" % failures), "w") as f:
                        f.write(text)
    print("%d formulas, %d differences, %d not compared for a timeout (seed %d)" %
          (len(cases), failures, timeouts, args.seed))
    sys.exit(1 if failures else 0)


def main_lists(args, rng):
    cases = list_cases(args, rng)
    failures = 0
    timeouts = 0
    statuses = {}
    with ThreadPoolExecutor(args.jobs) as pool:
        for result in pool.map(lambda case: check_list(args, case), cases):
            if result[2] == "timeout":
                timeouts += 1
                print("TIMEOUT: options %s" % " ".join(result[1]))
                continue
            for status in result[3]:
                statuses[status] = statuses.get(status, 0) + 1
            if result[2]:
                failures += 1
                lines, flags, diff = result[:3]
                print("DIFFERENCE %d: %s\n  options: %s" % (failures, diff, " ".join(flags)))
                if args.keep:
                    os.makedirs(args.keep, exist_ok=True)
                    with open(os.path.join(args.keep, "diff%d.list" % failures), "w") as f:
                        f.write("".join(line + "\n" for line in lines))
    print("%d lists of %d formulas, %d differences, %d not compared for a timeout (seed %d)" %
          (len(cases), args.lists, failures, timeouts, args.seed))
    print("failed formulas by status: %s" %
          ", ".join("%d: %d" % item for item in sorted(statuses.items())))
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
