#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Tarvenold developers

"""measure.py REPO RUNS: the measurements behind bench/run (see there)."""

import os
import statistics
import subprocess
import sys
import time

repo, runs = sys.argv[1], int(sys.argv[2])
build = os.path.join(repo, "build")
data = os.path.join(build, "bench-data")
os.makedirs(data, exist_ok=True)
importer = os.path.join(build, "tarvenold-import")
probe = os.path.join(build, "bench", "tarvenold-startup-probe")


def generate(script, rows, name):
    path = os.path.join(data, name)
    if not os.path.exists(path):
        print(f"generating {name} ...", flush=True)
        subprocess.run(["python3", os.path.join(repo, "bench", script), str(rows), path], check=True,
                       stdout=subprocess.DEVNULL)
    return path


def timed(command, env=None):
    """Wall seconds (GNU time counts only hundredths) and peak resident memory (MB) of one run."""
    start = time.perf_counter()
    result = subprocess.run(["/usr/bin/time", "-f", "%M"] + command, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, text=True, check=True, env=env)
    seconds = time.perf_counter() - start
    kilobytes = result.stderr.strip().splitlines()[-1]
    return seconds, int(kilobytes) / 1024


def median_of(command, env=None):
    samples = [timed(command, env) for _ in range(runs)]
    return statistics.median(s for s, _ in samples), max(m for _, m in samples)


def xlsx_parts(path):
    listing = subprocess.run(["unzip", "-Z1", path], capture_output=True, text=True, check=True)
    names = listing.stdout.split()
    return [n for n in names if n in ("xl/worksheets/sheet1.xml", "xl/sharedStrings.xml")]


def row(label, ours, floor):
    (seconds, memory), (floor_time, floor_memory) = ours, floor
    print(f"{label:<28} {seconds:8.3f} s {memory:8.1f} MB   {floor_time:8.3f} s {floor_memory:7.1f} MB"
          f"   {seconds / max(floor_time, 0.0001):6.2f}x")


workbooks = [
    ("1,048,576-row .xlsx", generate("gen_xlsx.py", 1048576, "words-1048576.xlsx")),
    ("200,000-row .xlsx", generate("gen_xlsx.py", 200000, "words-200000.xlsx")),
    ("65,536-row .xls", generate("gen_xls.py", 65536, "words-65536.xls")),
]
print(f"\nmedian of {runs} runs; peak memory is the largest maximum resident set size seen")
print(f"{'import':<28} {'time':>10} {'memory':>11}   {'floor':>10} {'memory':>10}   {'ratio':>7}")
for label, path in workbooks:
    ours = median_of([importer, path])
    if path.endswith(".xlsx"):
        floor = median_of(["unzip", "-p", path] + xlsx_parts(path))
    else:
        floor = median_of(["cat", path])
    row(label, ours, floor)

env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
window = median_of([probe, "window"], env)
empty = median_of([probe, "empty"], env)
print(f"\nstart-up to the first shown window (offscreen platform)")
print(f"{'Tarvenold window':<28} {window[0]:8.3f} s {window[1]:8.1f} MB")
print(f"{'empty Qt window':<28} {empty[0]:8.3f} s {empty[1]:8.1f} MB   ratio {window[0] / max(empty[0], 0.0001):.2f}x")
