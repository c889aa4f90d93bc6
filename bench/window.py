#!/usr/bin/env python3
"""The game's frames in a window against a plain SDL2 program drawing its title screen straight into
its window (bench/peers/WindowPeer.cpp), and against another build of the runner (today's, say),
side by side in one Xvfb: median and 99th-percentile frame intervals, paced at 60 frames a second
as a player sees them and unpaced (as fast as each goes), each program measured the same way, by
the times between its buffer swaps (bench/peers/SwapTimes.cpp, preloaded).

    python3 bench/window.py [--build build] [--base /tmp/base/build] [--frames 900] [--rounds 1]

The runner shows its title: its opening animation for the first 300 frames, left out of the
figures, then the title screen the peer draws (the same sheets, frames and places). Runs alternate
between the programs, round after round. Needs Xvfb (tools/setup.sh installs it). LP_NUM_THREADS,
if set, goes to every program; else each keeps its own choice (the runner four threads, the others
Mesa's one a core)."""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
SKIP = 300  # the title's opening animation


def start_xvfb():
    for n in range(140, 200):
        if os.path.exists("/tmp/.X11-unix/X%d" % n) or os.path.exists("/tmp/.X%d-lock" % n):
            continue
        proc = subprocess.Popen(["Xvfb", ":%d" % n, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(100):
            if os.path.exists("/tmp/.X11-unix/X%d" % n):
                return proc, ":%d" % n
            if proc.poll() is not None:
                break
            time.sleep(0.05)
        proc.kill()
    sys.exit("window.py: no Xvfb could be started")


def intervals(command, display, shim, work, frames):
    out = os.path.join(work, "swaps.txt")
    env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy", LD_PRELOAD=shim, BM_SWAP_TIMES=out,
               BM_SWAP_SKIP=str(SKIP))
    env.pop("WAYLAND_DISPLAY", None)
    if os.path.exists(out):
        os.remove(out)
    subprocess.run(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True,
                   timeout=frames * 0.2 + 60)
    with open(out) as f:
        return [float(line) for line in f if line.strip()]


def spread(values):
    values = sorted(values)
    return values[len(values) // 2], values[min(len(values) - 1, len(values) * 99 // 100)]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--base", help="another build directory of the runner, to compare with")
    parser.add_argument("--frames", type=int, default=900)
    parser.add_argument("--rounds", type=int, default=1)
    args = parser.parse_args()
    if not shutil.which("Xvfb"):
        sys.exit("window.py: needs Xvfb (apt-get install xvfb)")
    runner = os.path.join(args.build, "bin", "brindlemarsh")
    peer = os.path.join(args.build, "bin", "peer_window")
    shim = os.path.join(args.build, "bin", "libswap_times.so")
    images = os.path.join(ROOT, "Resources", "images")
    scene = os.path.join(HERE, "peers", "title_scene.txt")
    sheets = [os.path.join(images, s) for s in ("main_gameimage3.png", "title_gameimage.png")]
    work = tempfile.mkdtemp(prefix="bm_window_bench_")
    xvfb, display = start_xvfb()

    def game(binary, paced):
        data = tempfile.mkdtemp(dir=work)
        cmd = [binary, "--no-jvm", "--mute", "--quiet", "--frames", str(SKIP + args.frames), "--seed", "1",
               "--data-dir", data]
        return cmd if paced else cmd + ["--unpaced"]

    programs = [("runner", lambda paced: game(runner, paced)),
                ("peer", lambda paced: [peer, "--frames", str(SKIP + args.frames)] + ([] if paced else ["--unpaced"])
                 + [scene] + sheets)]
    if args.base:
        programs.append(("today", lambda paced: game(os.path.join(args.base, "bin", "brindlemarsh"), paced)))
    results = {}
    try:
        for _ in range(args.rounds):
            for paced in (True, False):
                for name, command in programs:
                    if name == "today" and not paced:
                        continue  # today's runner has no --unpaced
                    results.setdefault((name, paced), []).extend(
                        intervals(command(paced), display, shim, work, SKIP + args.frames))
    finally:
        xvfb.kill()
        shutil.rmtree(work, ignore_errors=True)

    print("frame intervals in a 640 x 960 window (ms), %d frames a run, %d round(s), LP_NUM_THREADS=%s"
          % (args.frames, args.rounds, os.environ.get("LP_NUM_THREADS", "(each program's own)")))
    print("%-10s %-8s %8s %8s %10s" % ("program", "pacing", "median", "p99", "p99/median"))
    medians = {}
    for (name, paced), values in results.items():
        median, p99 = spread(values)
        medians[(name, paced)] = median
        print("%-10s %-8s %8.2f %8.2f %10.2f" % (name, "60 Hz" if paced else "unpaced", median, p99, p99 / median))
    for paced in (True, False):
        label = "60 Hz" if paced else "unpaced"
        if ("peer", paced) in medians:
            print("runner / peer median, %s: %.2f" % (label, medians[("runner", paced)] / medians[("peer", paced)]))
        if ("today", paced) in medians:
            print("runner / today median, %s: %.2f" % (label, medians[("runner", paced)] / medians[("today", paced)]))


if __name__ == "__main__":
    main()
