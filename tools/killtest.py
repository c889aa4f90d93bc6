#!/usr/bin/env python3
"""Kill test of the settings store.

A runner session that writes settings (the title's sound switch, entering an endless stage,
playing until the run ends and its score is stored) is killed with SIGKILL at a random moment,
then the runner is launched again on the same data directory. After every kill: the relaunch
exits 0, nothing was moved aside as unreadable, and every value the store reported committed
before the kill (BM_STORE_FLUSH_LOG) is what the relaunched store holds. Seeded: the same seed
kills at the same moments, as far as the machine's speed allows.
"""
import argparse
import json
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time


def session_script(rng):
    lines = [
        "300 down 86 86", "302 up 86 86",        # title: the sound switch
        "340 down 86 86", "342 up 86 86",        # and back
        "400 down 160 148", "402 up 160 148",    # title: endless
        "600 down 160 115", "602 up 160 115",    # loading scene: start
    ]
    frame = 760
    while frame < 4000:
        x, y = rng.uniform(0, 320), rng.uniform(0, 300)
        lines += [f"{frame} down {x:.1f} {y:.1f}", f"{frame + 2} up {x:.1f} {y:.1f}"]
        frame += rng.randint(3, 40)
    lines.append(f"{frame + 60} quit")
    return "\n".join(lines) + "\n"


def read_flush_log(path):
    """(committed values, keys of a trailing uncommitted block with their new values)."""
    committed, block = {}, {}
    if os.path.exists(path):
        with open(path, encoding="utf-8", errors="replace") as f:
            for line in f.read().split("\n"):
                if not line:
                    continue
                parts = line.split("\t")
                if parts[0] == "commit":
                    committed.update(block)
                    block = {}
                elif parts[0] == "failed":
                    block = {}
                elif parts[0] == "set" and len(parts) >= 4:
                    block[parts[1]] = (parts[2], "\t".join(parts[3:]))
                elif parts[0] == "delete" and len(parts) >= 2:
                    block[parts[1]] = None
    return committed, block


def same(expected, actual):
    if expected is None:
        return actual is None
    kind, text = expected
    if actual is None:
        return False
    if kind == "bool":
        return actual == (text == "true")
    if kind == "int":
        return actual == int(text)
    if kind in ("float", "double"):
        return abs(float(actual) - float(text)) <= 1e-6 * max(1.0, abs(float(text)))
    return actual == text


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--runner", default="build/bin/brindlemarsh")
    ap.add_argument("--kills", type=int, default=50)
    ap.add_argument("--seed", type=int, default=1)
    args = ap.parse_args()

    rng = random.Random(args.seed)
    work = tempfile.mkdtemp(prefix="bm_killtest_")
    data = os.path.join(work, "data")
    flush_log = os.path.join(work, "flush.log")
    script = os.path.join(work, "session.txt")
    with open(script, "w") as f:
        f.write(session_script(rng))
    env = dict(os.environ, BM_STORE_FLUSH_LOG=flush_log)
    base = [args.runner, "--headless", "--no-jvm", "--quiet", "--data-dir", data, "--clock", "1700000000"]

    # How long a whole session takes here, so the kills fall across all of it.
    start = time.monotonic()
    whole = subprocess.run(base + ["--script", script, "--seed", "1"], env=env, stdout=subprocess.DEVNULL,
                           stderr=subprocess.PIPE, text=True, timeout=600)
    span = time.monotonic() - start
    if whole.returncode != 0:
        print(f"killtest: the uncut session failed ({whole.returncode}):\n{whole.stderr[-2000:]}")
        return 1
    committed, _ = read_flush_log(flush_log)
    print(f"killtest: a whole session takes {span:.2f} s and commits {len(committed)} keys")

    kills = attempts = 0
    failures = []
    while kills < args.kills and attempts < args.kills * 3:
        attempts += 1
        delay = rng.uniform(0.0, span)
        proc = subprocess.Popen(base + ["--script", script, "--seed", str(attempts)], env=env,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(delay)
        if proc.poll() is None:
            proc.send_signal(signal.SIGKILL)
            kills += 1
        proc.wait()
        committed, uncertain = read_flush_log(flush_log)
        # Keep only what is certain, so the relaunch's blocks follow a clean log.
        _rewrite_committed(flush_log, committed)

        dump = os.path.join(work, "dump.json")
        relaunch = subprocess.run(base + ["--frames", "2", "--seed", "1", "--dump", dump], env=env,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, timeout=300)
        where = f"kill {kills} (attempt {attempts}, {delay:.3f} s in)"
        if relaunch.returncode != 0:
            failures.append(f"{where}: the relaunch exited {relaunch.returncode}: {relaunch.stderr[-500:]}")
            break
        aside = [n for n in os.listdir(data) if "corrupt" in n]
        if aside:
            failures.append(f"{where}: the store was moved aside: {aside}")
            break
        after, _ = read_flush_log(flush_log)  # the relaunch's own writes on top
        with open(dump) as f:
            settings = json.load(f)["settings"]
        relaunch_wrote = {k for k, v in after.items() if committed.get(k, "absent") != v}
        truth = dict(after)
        for key, expected in after.items():
            actual = settings.get(key)
            if same(expected, actual):
                continue
            # The flush under way at the kill may or may not have committed.
            if key in uncertain and key not in relaunch_wrote and same(uncertain[key], actual):
                truth[key] = uncertain[key]
                continue
            failures.append(f"{where}: {key} reported written as {expected}, the store holds {actual!r}")
        for key, value in uncertain.items():
            if key not in after and key not in relaunch_wrote and same(value, settings.get(key)):
                truth[key] = value
        if failures:
            break
        # What the store holds now is the next round's starting point.
        _rewrite_committed(flush_log, truth)

    shutil.rmtree(work, ignore_errors=True)
    if failures:
        print("killtest: FAILED\n  " + "\n  ".join(failures))
        return 1
    if kills < args.kills:
        print(f"killtest: only {kills} of {args.kills} sessions could be killed before they ended")
        return 1
    print(f"killtest: {kills} kills, every committed value found after each; 1 passed, 0 failed")
    return 0


def _rewrite_committed(flush_log, values):
    with open(flush_log, "w", encoding="utf-8") as f:
        for key, v in sorted(values.items()):
            f.write(f"delete\t{key}\n" if v is None else f"set\t{key}\t{v[0]}\t{v[1]}\n")
        f.write("commit\n")


if __name__ == "__main__":
    sys.exit(main())
