#!/usr/bin/env python3
"""Start-up and memory of the runner against a plain program that loads and uploads the same sheets
(bench/peers/StartupPeer.cpp) and against another build of the runner (today's, say), run after
run in turn so that all share the machine's load:

- first frame: the wall time of a headless run (no JVM) that draws and presents its first frame
  and ends (`--frames 1 --stats`); the peer decodes and uploads the sheets the runner has loaded by
  then (found by tracing its file opens with strace), draws one frame and ends;
- peak memory: the most resident memory of a headless run of 600 frames (the title and its
  opening), and of the peer's run.

    python3 bench/startup.py [--build build] [--base /tmp/base/build] [--runs 15]

Prints medians and the ratios runner / peer and runner / today. Needs strace."""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)


def measure(command):
    """Wall seconds and peak resident kilobytes of one run."""
    start = time.perf_counter()
    proc = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.perf_counter() - start
    if status != 0:
        sys.exit("startup.py: %s failed (%d)" % (" ".join(command), status))
    return wall, usage.ru_maxrss


def sheets_of_first_frame(runner, work):
    trace = os.path.join(work, "trace.txt")
    subprocess.run(["strace", "-f", "-e", "trace=openat", "-o", trace, runner, "--headless", "--no-jvm", "--quiet",
                    "--frames", "1", "--data-dir", os.path.join(work, "trace-data")],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    seen = []
    with open(trace) as f:
        for line in f:
            m = re.search(r'openat\([^"]*"([^"]+\.png)"', line)
            if m and "= -1" not in line and "/images/" in m.group(1) and m.group(1) not in seen:
                seen.append(m.group(1))
    return seen


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--base", help="another build directory of the runner, to compare with")
    parser.add_argument("--runs", type=int, default=15)
    args = parser.parse_args()
    if not shutil.which("strace"):
        sys.exit("startup.py: needs strace (apt-get install strace)")
    runner = os.path.join(args.build, "bin", "brindlemarsh")
    peer = os.path.join(args.build, "bin", "peer_startup")
    work = tempfile.mkdtemp(prefix="bm_startup_bench_")
    sheets = sheets_of_first_frame(runner, work)

    def first_frame(binary):
        return [binary, "--headless", "--no-jvm", "--quiet", "--frames", "1", "--stats", "--data-dir",
                tempfile.mkdtemp(dir=work)]

    def run_600(binary):
        return [binary, "--headless", "--no-jvm", "--quiet", "--frames", "600", "--data-dir", tempfile.mkdtemp(dir=work)]

    programs = [("runner", runner), ("peer", None)]
    if args.base:
        programs.append(("today", os.path.join(args.base, "bin", "brindlemarsh")))
    times, memory = {}, {}
    env_note = os.environ.get("LP_NUM_THREADS", "(each program's own)")
    try:
        for _ in range(args.runs):
            for name, binary in programs:
                if binary is None:
                    wall, rss = measure([peer] + sheets)
                    times.setdefault(name, []).append(wall)
                    memory.setdefault(name, []).append(rss)
                else:
                    times.setdefault(name, []).append(measure(first_frame(binary))[0])
                    memory.setdefault(name, []).append(measure(run_600(binary))[1])
    finally:
        shutil.rmtree(work, ignore_errors=True)

    print("sheets loaded by the first frame: %d (%s)" % (len(sheets), ", ".join(os.path.basename(s) for s in sheets)))
    print("%d runs each, in turn; LP_NUM_THREADS=%s" % (args.runs, env_note))
    print("%-8s %16s %16s" % ("program", "first frame ms", "peak RSS MB"))
    med_t = {n: statistics.median(v) * 1e3 for n, v in times.items()}
    med_m = {n: statistics.median(v) / 1024 for n, v in memory.items()}
    for name, _ in programs:
        print("%-8s %16.0f %16.0f" % (name, med_t[name], med_m[name]))
    print("runner / peer:  first frame %.2f, peak RSS %.2f" % (med_t["runner"] / med_t["peer"],
                                                               med_m["runner"] / med_m["peer"]))
    if "today" in med_t:
        print("runner / today: first frame %.2f, peak RSS %.2f" % (med_t["runner"] / med_t["today"],
                                                                   med_m["runner"] / med_m["today"]))


if __name__ == "__main__":
    main()
