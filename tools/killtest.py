#!/usr/bin/env python3
"""Kill test of the settings store.

A runner session that writes settings (the title's sound switch, entering an endless stage,
playing an endless run well enough to beat the stored best scores, so that its end writes the
table) is killed with SIGKILL at a random moment,
then the runner is launched again on the same data directory. After every kill: the relaunch
exits 0, nothing was moved aside as unreadable, and every value the store reported committed
before the kill (BM_STORE_FLUSH_LOG) is what the relaunched store holds. Every fifth kill is first
followed by a relaunch that cannot have the store, taking turns: another process holds it locked,
or the disk is full (no file may grow past 4 KB). That relaunch must exit 1 naming the store and
move nothing aside, and the locked store must not change. Seeded: the same seed kills at the same
moments, as far as the machine's speed allows.
"""
import argparse
import json
import os
import random
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import time


TITLE = [
    "300 down 86 86", "302 up 86 86",        # title: the sound switch
    "340 down 86 86", "342 up 86 86",        # and back
    "400 down 160 148", "402 up 160 148",    # title: endless
    "600 down 160 115", "602 up 160 115",    # loading scene: start
]
PLAYER_Y = 149
# Where the player is put in turn, one a frame: together these cover every landing point, so
# the player returns nearly every ball for as long as the touch goes on.
SWEEP = [60, 100, 160, 220, 260]
FRAMES_PER_RETURN = 110  # a rally's return every 95 frames or so, with room
ENDING = 700             # the last miss, the run's end, the fade to the result panel


def tutorial_script():
    """The first endless run: its tutorial (tap, drag the player under the ball, tap to start),
    then a miss. The tutorial's scripted return scores, so the run stores an endless best."""
    lines = TITLE + ["780 down 160 100", "782 up 160 100", f"850 down 160 {PLAYER_Y}"]
    x = 160
    for frame in range(852, 872):
        x -= 5
        lines.append(f"{frame} move {x} {PLAYER_Y}")
    lines += [f"874 up {x} {PLAYER_Y}", "1000 down 160 300", "1002 up 160 300", f"{1200 + ENDING} quit"]
    return "\n".join(lines) + "\n"


def endless_script(returns):
    """An endless run after the tutorial: tap to start, then the player swept under every landing
    point for about `returns` returns, then let go so that the next ball is missed."""
    lines = TITLE + ["800 down 160 300", "802 up 160 300", f"810 down 160 {PLAYER_Y}"]
    stop = 811 + 300 + FRAMES_PER_RETURN * returns
    for frame in range(811, stop):
        lines.append(f"{frame} move {SWEEP[frame % len(SWEEP)]} {PLAYER_Y}")
    lines += [f"{stop} up 160 {PLAYER_Y}", f"{stop + ENDING} quit"]
    return "\n".join(lines) + "\n"


def script_frames(text):
    return int(text.rstrip("\n").rsplit("\n", 1)[-1].split()[0])


ENDLESS_BEST = [f"Brindlemarsh_BestScore_Endless_Point_{rank}" for rank in (1, 2, 3)]


def returns_to_store(values):
    """Enough returns to beat the lowest endless best score the store holds (values as the flush
    log gives them), so that a session that reaches its run's end writes the table again."""
    lowest = min(int(values[k][1]) if values.get(k) else 0 for k in ENDLESS_BEST)
    return lowest + 2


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


HOLDER = """
import sqlite3, sys
db = sqlite3.connect(sys.argv[1], isolation_level=None)
db.execute("BEGIN EXCLUSIVE")
print("held", flush=True)
sys.stdin.read()
db.execute("COMMIT")
"""


def disk_full():
    """In the child: writes past 4 KB into any file fail with an error, as on a full disk."""
    signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
    resource.setrlimit(resource.RLIMIT_FSIZE, (4096, resource.getrlimit(resource.RLIMIT_FSIZE)[1]))


def blocked_relaunch(base, data, locked):
    """A relaunch that cannot have the store: what went wrong, or None."""
    store = os.path.join(data, "UserDefault.sqlite")
    env = {k: v for k, v in os.environ.items() if k != "BM_STORE_FLUSH_LOG"}
    holder = None
    try:
        if locked:
            holder = subprocess.Popen([sys.executable, "-c", HOLDER, store], stdin=subprocess.PIPE,
                                      stdout=subprocess.PIPE, text=True)
            if holder.stdout.readline().strip() != "held":
                return "the lock on the store could not be taken"
        # Read by this process, which holds no lock: closing a file drops its own process's locks.
        with open(store, "rb") as f:
            before = f.read()
        run = subprocess.run(base + ["--frames", "2", "--seed", "1"], env=env, stdout=subprocess.DEVNULL,
                             stderr=subprocess.PIPE, text=True, timeout=300,
                             preexec_fn=None if locked else disk_full)
        with open(store, "rb") as f:
            after = f.read()
    finally:
        if holder:
            holder.communicate("")
    what = "locked" if locked else "on a full disk"
    if run.returncode != 1 or f"the settings store {store}" not in run.stderr:
        return f"the relaunch with the store {what} exited {run.returncode}: {run.stderr[-500:]}"
    aside = [n for n in os.listdir(data) if "corrupt" in n]
    if aside:
        return f"the relaunch with the store {what} moved it aside: {aside}"
    # On a full disk a hot journal left by the kill may be rolled back in part: the next open ends it.
    if locked and after != before:
        return "the relaunch with the store locked changed it"
    return None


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
    env = dict(os.environ, BM_STORE_FLUSH_LOG=flush_log)
    base = [args.runner, "--headless", "--no-jvm", "--quiet", "--data-dir", data, "--clock", "1700000000"]

    def session_for(values):
        """The session to play on a store holding `values`, written to `script`; its frame count."""
        tutorial_due = values.get("Brindlemarsh_ShowEndlessTutorial") != ("bool", "false")
        text = tutorial_script() if tutorial_due else endless_script(returns_to_store(values))
        with open(script, "w") as f:
            f.write(text)
        return script_frames(text)

    def stored_endless_best(before, after):
        return any(after.get(k) != before.get(k) for k in ENDLESS_BEST)

    # Two whole sessions first: the first endless run with its tutorial, then one after it. Each
    # must store an endless best score, or the sessions no longer cover that write. The second
    # gives the time per frame, so that the kills fall across all of each session.
    # A launch that ends at once: the start-up every session pays before its first frame, so that
    # a session of more frames than the measured one gets a kill window of its own length.
    start = time.monotonic()
    subprocess.run([args.runner, "--headless", "--no-jvm", "--quiet", "--data-dir", os.path.join(work, "startup"),
                    "--frames", "1", "--seed", "1"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300)
    startup = time.monotonic() - start
    committed = {}
    for name in ("tutorial", "endless"):
        frames = session_for(committed)
        start = time.monotonic()
        whole = subprocess.run(base + ["--script", script, "--seed", "1"], env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE, text=True, timeout=600)
        span = time.monotonic() - start
        if whole.returncode != 0:
            print(f"killtest: the uncut {name} session failed ({whole.returncode}):\n{whole.stderr[-2000:]}")
            return 1
        before = committed
        committed, _ = read_flush_log(flush_log)
        if not stored_endless_best(before, committed):
            print(f"killtest: FAILED\n  the uncut {name} session stored no endless best score "
                  f"(the session script no longer reaches a scored end)")
            return 1
        per_frame = max(0.0, span - startup) / frames
        best = [committed[k][1] for k in ENDLESS_BEST if k in committed]
        print(f"killtest: a whole {name} session takes {span:.2f} s for {frames} frames; the store holds "
              f"{len(committed)} keys, endless best scores {best}")

    truth = committed
    stores = blocked = 0
    kills = attempts = 0
    failures = []
    while kills < args.kills and attempts < args.kills * 5:
        attempts += 1
        delay = rng.uniform(0.0, startup + per_frame * session_for(truth))
        proc = subprocess.Popen(base + ["--script", script, "--seed", str(attempts)], env=env,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(delay)
        if proc.poll() is None:
            proc.send_signal(signal.SIGKILL)
            kills += 1
        proc.wait()
        committed, uncertain = read_flush_log(flush_log)
        if stored_endless_best(truth, committed):
            stores += 1
        # Keep only what is certain, so the relaunch's blocks follow a clean log.
        _rewrite_committed(flush_log, committed)

        where = f"kill {kills} (attempt {attempts}, {delay:.3f} s in)"
        if kills % 5 == 0 and proc.returncode == -signal.SIGKILL:
            problem = blocked_relaunch(base, data, locked=kills % 10 == 5)
            if problem:
                failures.append(f"{where}: {problem}")
                break
            blocked += 1

        dump = os.path.join(work, "dump.json")
        relaunch = subprocess.run(base + ["--frames", "2", "--seed", "1", "--dump", dump], env=env,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, timeout=300)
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
    if stores == 0:
        print(f"killtest: FAILED\n  none of {attempts} sessions stored an endless best score before its kill or end")
        return 1
    best = [truth[k][1] for k in ENDLESS_BEST if k in truth]
    print(f"killtest: {kills} kills, every committed value found after each; {stores} of {attempts} sessions "
          f"stored an endless best score (now {best}); {blocked} relaunches on a locked or full store exited 1 "
          f"and moved nothing aside; 1 passed, 0 failed")
    return 0


def _rewrite_committed(flush_log, values):
    with open(flush_log, "w", encoding="utf-8") as f:
        for key, v in sorted(values.items()):
            f.write(f"delete\t{key}\n" if v is None else f"set\t{key}\t{v[0]}\t{v[1]}\n")
        f.write("commit\n")


if __name__ == "__main__":
    sys.exit(main())
