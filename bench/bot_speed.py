#!/usr/bin/env python3
"""Speed of the headless autopilot: game seconds played per second, for one or
more strike executables side by side.

Each round plays `--bot --level 1 --runs 5 --repeat` once with every
executable in turn (the same seed for all of them in a round, a new seed per
round), each on a fresh user data folder. The game seconds are the battles'
own clocks from the summary lines; they are divided by the wall time of the
process and by its CPU time (user + system), which a loaded machine moves
less. Medians per executable, with every round's figure beside them.

    bench/bot_speed.py [--rounds 5] [EXECUTABLE ...]    (build/release/app/strike)

Compare executables in one call (their rounds interleave), not figures taken
at different times: the machine's load is printed before and after.
"""
import argparse
import json
import os
import resource
import statistics
import subprocess
import tempfile
import time


def load():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def one_round(strike, seed):
    with tempfile.TemporaryDirectory() as user:
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        t0 = time.perf_counter()
        out = subprocess.run([strike, "--headless", "--bot", "--level", "1", "--runs", "5", "--repeat",
                              "--seed", str(seed), "--user-dir", user],
                             capture_output=True, text=True, check=True).stdout
        wall = time.perf_counter() - t0
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime + after.ru_stime) - (before.ru_utime + before.ru_stime)
    game = sum(json.loads(line).get("gameTime", 0) for line in out.splitlines() if line.startswith('{"run"'))
    return game / wall, game / cpu


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--rounds", type=int, default=5)
    ap.add_argument("strike", nargs="*", default=["build/release/app/strike"])
    a = ap.parse_args()
    print("load before: %s on %d cores" % (load(), os.cpu_count()))
    wall = {s: [] for s in a.strike}
    cpu = {s: [] for s in a.strike}
    for r in range(a.rounds):
        for s in a.strike:
            w, c = one_round(s, r + 1)
            wall[s].append(w)
            cpu[s].append(c)
    width = max(len(s) for s in a.strike)
    for s in a.strike:
        print("%-*s  wall %4.0fx (%s)  cpu %4.0fx (%s)" %
              (width, s, statistics.median(wall[s]), " ".join("%.0f" % x for x in wall[s]),
               statistics.median(cpu[s]), " ".join("%.0f" % x for x in cpu[s])))
    print("load after: %s" % load())


if __name__ == "__main__":
    main()
