#!/usr/bin/env python3
"""Differential run: two sepnf binaries must answer every input alike.

The cases come from the random formula generator of the tests
(tests/random_formulas.h), through build/tests/sepnf_formulas: formulas with
every spelling of every operator of the operator table, past-time ones in
half the cases, nested chains of every shape, constants, long flat lists,
long lists of small formulas over constants and a few syntax errors, in the
native syntax (with --common in every syntax of the syntax table), each
under an option set drawn from the table of options with a verbosity; under
-finite weak next is among the operators. For an OLD build from before an
operator or option, --no-past leaves out the past-time operators and
--without OPTION an option (weak next goes with -finite).
Standard output (pointers in traces normalised), standard error, the exit
status and the clause-set file must be byte for byte the same.

  fuzz/differential.py OLD NEW [--count N] [--seed S] [--flags '-simp -ple']
                               [--common] [--jobs J] [--keep DIR] [--lists K]
                               [--no-past] [--without OPTION]...
                               [--generator PATH]

A difference prints the formula, the options and the first differing part,
and the exit status is 1. Extra flags given with --flags are added to every
run (for example a new option that must not change the output when off).
The summary counts the formulas with past-time operators and those under
-finite.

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
import json
import os
import random
import re
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
POINTER = re.compile(rb"0x[0-9a-f]+")
TIME = re.compile(rb"\w{3} \w{3} [ \d]\d \d\d:\d\d:\d\d \d{4}")


def draw_cases(args, count, lists=0):
    """The generator's cases: (formulas, options, formulas with past-time
    operators)."""
    command = [args.generator, "--seed", str(args.seed), "--count", str(count)]
    command += ["--every-syntax"] if args.common else []
    command += ["--no-past"] if args.no_past else []
    command += ["--lists", str(lists)] if lists else []
    for option in args.without:
        command += ["--without", option]
    try:
        lines = subprocess.run(command, capture_output=True, check=True).stdout.splitlines()
    except FileNotFoundError:
        sys.exit("no generator %s: build the tests first (./build.sh --everything)" % args.generator)
    return [(case["formulas"], case["options"] + args.flags.split(), case["past"])
            for case in map(json.loads, lines)]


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


def list_cases(drawn, rng):
    """The generator's lists, each with what the run adds: now and then a
    formula that exhausts a lower limit in place of a line, outputs that
    fail, standard output or files, and the number of jobs."""
    cases = []
    for lines, flags, _ in drawn:
        lines = list(lines)
        limit = 0
        if rng.random() < 0.1:
            limit = LIMIT
            lines[rng.randrange(len(lines))] = BOMB
        to_stdout = rng.random() < 0.3
        blocked = {}
        if not to_stdout:
            for number in range(1, len(lines) + 1):
                if rng.random() < 0.03:
                    blocked[number] = rng.choice(["folder", "full"])
        cases.append((lines, flags, blocked, limit, to_stdout, rng.choice([1, 2])))
    return cases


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


def coverage(cases):
    """How many of the formulas hold a past-time operator and run under
    -finite, as a line of the summary."""
    formulas = sum(len(case[0]) for case in cases)
    past = sum(case[2] for case in cases)
    finite = sum(len(case[0]) for case in cases if "-finite" in case[1])

    def share(n):
        return "%d (%.1f%%)" % (n, 100.0 * n / max(1, formulas))
    return "formulas with past-time operators: %s, under -finite: %s" % (share(past), share(finite))


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("old")
    ap.add_argument("new")
    ap.add_argument("--count", type=int, default=1000)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--flags", default="")
    ap.add_argument("--common", action="store_true",
                    help="formulas in every syntax of the table, not the default one alone")
    ap.add_argument("--no-past", action="store_true",
                    help="no past-time operators, for an OLD build from before them")
    ap.add_argument("--without", action="append", default=[], metavar="OPTION",
                    help="never draw the option, for an OLD build without it (repeatable)")
    ap.add_argument("--jobs", type=int, default=2)
    ap.add_argument("--keep", help="folder for the inputs that differ")
    ap.add_argument("--lists", type=int, default=0, help="formulas per list (see above)")
    ap.add_argument("--generator", default=os.path.join(HERE, "..", "build", "tests", "sepnf_formulas"),
                    help="the program that draws the cases (default: build/tests/sepnf_formulas)")
    args = ap.parse_args()

    args.old, args.new = os.path.abspath(args.old), os.path.abspath(args.new)
    if args.lists:
        return main_lists(args, random.Random(args.seed))
    cases = draw_cases(args, args.count)

    def check(case):
        (text,), flags, _ = case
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
    print(coverage(cases))
    sys.exit(1 if failures else 0)


def main_lists(args, rng):
    drawn = draw_cases(args, max(1, args.count // args.lists), args.lists)
    cases = list_cases(drawn, rng)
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
    print(coverage(drawn))
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
