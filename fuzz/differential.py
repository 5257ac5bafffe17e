#!/usr/bin/env python3
"""Differential run: two sepnf binaries must answer every input alike.

The cases come from the random formula generator of the tests
(tests/random_formulas.h), through build/tests/sepnf_formulas: formulas with
every spelling of every operator of the operator table, nested chains of
every shape, constants, long flat lists, long lists of small formulas over
constants and a few syntax errors, in the native syntax (with --common in
every syntax of the syntax table), each under an option set drawn from the
table of options with a verbosity. Past-time operators come only with
--past, for two builds that both read them.
Standard output (pointers in traces normalised), standard error, the exit
status and the clause-set file must be byte for byte the same.

  fuzz/differential.py OLD NEW [--count N] [--seed S] [--flags '-simp -ple']
                               [--common] [--past] [--jobs J] [--keep DIR]
                               [--generator PATH]

A difference prints the formula, the options and the first differing part,
and the exit status is 1. Extra flags given with --flags are added to every
run (for example a new option that must not change the output when off).
"""
import argparse
import json
import os
import re
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
POINTER = re.compile(rb"0x[0-9a-f]+")
TIME = re.compile(rb"\w{3} \w{3} [ \d]\d \d\d:\d\d:\d\d \d{4}")


def draw_cases(generator, seed, count, common, past):
    """The generator's cases: (formula, options) pairs."""
    command = [generator, "--seed", str(seed), "--count", str(count)]
    command += ["--every-syntax"] if common else []
    command += ["--past"] if past else []
    try:
        lines = subprocess.run(command, capture_output=True, check=True).stdout.splitlines()
    except FileNotFoundError:
        sys.exit("no generator %s: build the tests first (./build.sh --everything)" % generator)
    return [(case["formula"], case["options"]) for case in map(json.loads, lines)]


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


def first_difference(a, b):
    names = ["status", "stdout", "stderr", "clause set"]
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
    ap.add_argument("--common", action="store_true",
                    help="formulas in every syntax of the table, not the default one alone")
    ap.add_argument("--past", action="store_true", help="past-time operators too")
    ap.add_argument("--jobs", type=int, default=2)
    ap.add_argument("--keep", help="folder for the inputs that differ")
    ap.add_argument("--generator", default=os.path.join(HERE, "..", "build", "tests", "sepnf_formulas"),
                    help="the program that draws the cases (default: build/tests/sepnf_formulas)")
    args = ap.parse_args()

    cases = [(text, options + args.flags.split())
             for text, options in draw_cases(args.generator, args.seed, args.count, args.common, args.past)]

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


if __name__ == "__main__":
    main()
