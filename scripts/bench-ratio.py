#!/usr/bin/env python3
"""Runs commands side by side and prints the medians of wall time, CPU time (user + system) and
peak RSS of each, with their ratios against the first command (the baseline).

    bench-ratio.py RUNS WARMUP NAME=COMMAND [NAME=COMMAND ...]    (NAME holds no "=")

The commands run in turn within each round (baseline, then the others), so that the drift of a
shared machine hits all of them alike. A command runs without a shell (split on blanks); its
output is discarded. Exit status 1 when a command fails during the warm-up."""
import os
import resource
import shlex
import statistics
import subprocess
import sys
import time


def run_once(argv):
    start = time.perf_counter()
    proc = subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.perf_counter() - start
    proc.returncode = os.waitstatus_to_exitcode(status)
    return wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss / 1024.0, proc.returncode


def main():
    runs, warmup = int(sys.argv[1]), int(sys.argv[2])
    commands = []
    for named in sys.argv[3:]:
        name, _, command = named.partition("=")
        commands.append((name, shlex.split(command)))
    codes = {}
    for _ in range(warmup):
        for name, argv in commands:
            codes[name] = run_once(argv)[3]
    samples = {name: [] for name, _ in commands}
    for _ in range(runs):
        for name, argv in commands:
            samples[name].append(run_once(argv)[:3])
    med = {name: [statistics.median(s[i] for s in samples[name]) for i in range(3)] for name in samples}
    base = commands[0][0]
    width = max(len(n) for n in samples)
    print(f"medians of {runs} runs{'':<{max(0, width - 18)}}   wall ms        CPU ms         peak RSS MB  exit")
    for name, _ in commands:
        wall, cpu, rss = med[name]
        bw, bc, br = med[base]
        if name == base:
            print(f"{name:<{width}}  {wall * 1000:7.1f}        {cpu * 1000:7.1f}        {rss:7.1f}        {codes.get(name, '?')}")
        else:
            print(f"{name:<{width}}  {wall * 1000:7.1f} {wall / bw:4.2f}x  {cpu * 1000:7.1f} {cpu / bc:4.2f}x  "
                  f"{rss:7.1f} {rss - br:+5.1f}  {codes.get(name, '?')}")


if __name__ == "__main__":
    main()
