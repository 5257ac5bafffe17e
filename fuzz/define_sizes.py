#!/usr/bin/env python3
"""What -define costs on a folder of formula files: each file is translated
with and without -define, with and without -simp (read with -syntax common;
files under a folder named "finite" with -finite), and the clause sets'
sizes compared.

  fuzz/define_sizes.py SEPNF FOLDER... [--jobs J] [--timeout S] [--csv OUT]
                                       [--worst N]

Counts, for each of the two settings of -simp, the files whose clause set
with -define is larger than without it by more than 10% or 200 bytes,
whichever is more, and the files that -simp reduces to a trivial clause set
(one proposition, the start's) but -simp -define does not. A run that
fails or passes the timeout counts as no clause set and is left out of the
comparisons it takes part in. The exit status is 1 when anything is
counted.
"""
import argparse
import csv
import os
import re
import subprocess
import sys
import tempfile
import uuid
from concurrent.futures import ThreadPoolExecutor

SETS = {"none": [], "define": ["-define"], "simp": ["-simp"], "simp_define": ["-simp", "-define"]}
NAME = re.compile(rb"[A-Za-z_][A-Za-z0-9_]*")
KEYWORDS = {b"and", b"or", b"not", b"always", b"next", b"sometime", b"true", b"false"}


def translate(sepnf, path, options, timeout, scratch):
    """The clause set's size and whether it is trivial; None if the run fails."""
    extra = ["-finite"] if "/finite/" in path else []
    out = os.path.join(scratch, uuid.uuid4().hex + ".snf")
    try:
        run = subprocess.run([sepnf, "-syntax", "common", *extra, *options, "-i", path, "-o", out],
                             capture_output=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        return None
    if run.returncode != 0 or not os.path.exists(out):
        return None
    with open(out, "rb") as f:
        text = f.read()
    os.remove(out)
    names = set(NAME.findall(text)) - KEYWORDS
    return len(text), len(names) <= 1


def exceeds(larger, smaller):
    return larger > smaller + max(200, smaller // 10)


def measure(args, path, scratch):
    return path, {name: translate(args.sepnf, path, opts, args.timeout, scratch)
                  for name, opts in SETS.items()}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("sepnf")
    parser.add_argument("folders", nargs="+")
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--timeout", type=float, default=60)
    parser.add_argument("--csv")
    parser.add_argument("--worst", type=int, default=5)
    args = parser.parse_args()
    files = sorted(os.path.join(d, f) for folder in args.folders
                   for d, _, names in os.walk(folder) for f in names)
    with tempfile.TemporaryDirectory() as scratch, ThreadPoolExecutor(args.jobs) as pool:
        results = list(pool.map(lambda p: measure(args, p, scratch), files))
    if args.csv:
        with open(args.csv, "w", newline="") as f:
            w = csv.writer(f)
            w.writerow(["file"] + [n for name in SETS for n in (name, name + "_trivial")])
            for path, r in results:
                w.writerow([path] + [x for name in SETS
                                     for x in (r[name] or (-1, ""))])
    pairs = {"": ("none", "define"), "simp_": ("simp", "simp_define")}
    larger = {"": [], "simp_": []}
    smaller = {"": 0, "simp_": 0}
    lost_trivial = []
    failed = 0
    for path, r in results:
        failed += sum(v is None for v in r.values())
        for prefix in larger:
            plain, defined = (r[name] for name in pairs[prefix])
            if plain and defined and exceeds(defined[0], plain[0]):
                larger[prefix].append((defined[0] - plain[0], path, plain[0], defined[0]))
            if plain and defined and defined[0] < plain[0]:
                smaller[prefix] += 1
        if r["simp"] and r["simp"][1] and not (r["simp_define"] and r["simp_define"][1]):
            lost_trivial.append(path)
    print("files %d, failed or timed-out runs %d" % (len(results), failed))
    trivial = sum(1 for _, r in results if r["simp"] and r["simp"][1])
    for prefix, label in (("", "without -simp"), ("simp_", "with -simp")):
        print("%s: -define larger beyond the margin %d, smaller %d"
              % (label, len(larger[prefix]), smaller[prefix]))
        for grow, path, plain, defined in sorted(larger[prefix], reverse=True)[:args.worst]:
            print("  %8d -> %8d  %s" % (plain, defined, path))
    print("trivial with -simp %d, of which not with -simp -define %d" % (trivial, len(lost_trivial)))
    for path in lost_trivial[:args.worst]:
        print("  " + path)
    return 1 if lost_trivial or any(larger.values()) else 0


if __name__ == "__main__":
    sys.exit(main())
