#!/usr/bin/env python3
"""Whole-run measurements of the strike executable (medians of several rounds).

  cold start      process start to the first driver answer, headless
  battle build    a battle scene load through the driver: the first one of the
                  process, then another map, then the first map again; and the
                  first one of a second process on the same user data folder
                  (which finds the navigation mesh stored by the first; with
                  the meshes made at build time, both read the packaged one)
  bot speed       game seconds per wall second of the headless autopilot
                  (--bot --level 1 --runs 5 --repeat)
  windowed start  process start to the first frame written as a picture
                  (offscreen GL; skipped with --no-window), and to the end of
                  that process

    bench/whole_run.py [--strike build/release/app/strike] [--rounds 5] [--no-window]

The machine's load is printed with the figures: on a shared machine compare
runs made in the same minute, never absolute times from different days.
"""
import argparse
import json
import os
import statistics
import subprocess
import tempfile
import time

from bot_speed import one_round


class Driver:
    def __init__(self, strike, user_dir):
        self.start = time.perf_counter()
        self.p = subprocess.Popen([strike, "--headless", "--driver", "--user-dir", user_dir, "--seed", "1"],
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                  text=True, bufsize=1)

    def ask(self, cmd):
        t0 = time.perf_counter()
        self.p.stdin.write(json.dumps(cmd) + "\n")
        self.p.stdin.flush()
        line = self.p.stdout.readline()
        answer = json.loads(line)
        if not answer.get("ok"):
            raise RuntimeError("driver: %s -> %s" % (cmd, answer))
        return time.perf_counter() - t0, answer

    def close(self):
        self.p.stdin.close()
        self.p.wait(timeout=30)


def ms(seconds):
    return seconds * 1000.0


def cold_and_loads(strike, rounds):
    cold, first, other, again, stored = [], [], [], [], []
    for _ in range(rounds):
        with tempfile.TemporaryDirectory() as user:
            d = Driver(strike, user)
            d.ask({"cmd": "hello"})
            cold.append(time.perf_counter() - d.start)
            first.append(d.ask({"cmd": "load_scene", "index": 2})[0])
            other.append(d.ask({"cmd": "load_scene", "index": 3})[0])
            again.append(d.ask({"cmd": "load_scene", "index": 2})[0])
            d.ask({"cmd": "quit"})
            d.close()
            d = Driver(strike, user)
            d.ask({"cmd": "hello"})
            stored.append(d.ask({"cmd": "load_scene", "index": 2})[0])
            d.ask({"cmd": "quit"})
            d.close()
    return cold, first, other, again, stored


def bot_speed(strike, rounds):
    return [one_round(strike, r + 1)[0] for r in range(rounds)]


def windowed_start(strike, rounds):
    """Process start to the first frame's picture on disk, and to the process's end."""
    shown, ended = [], []
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
    for _ in range(rounds):
        with tempfile.TemporaryDirectory() as user:
            shot = os.path.join(user, "first.png")
            t0 = time.perf_counter()
            p = subprocess.Popen([strike, "--user-dir", user, "--screenshot-after", "0", shot],
                                 env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            first = None
            while p.poll() is None and time.perf_counter() - t0 < 60:
                # The picture is written under another name and renamed: it appears whole.
                if first is None and os.path.exists(shot):
                    first = time.perf_counter() - t0
                time.sleep(0.0005)
            if p.wait(timeout=60) != 0:
                raise RuntimeError("windowed start failed")
            ended.append(time.perf_counter() - t0)
            shown.append(first if first is not None else ended[-1])
    return shown, ended


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--strike", default="build/release/app/strike")
    ap.add_argument("--rounds", type=int, default=5)
    ap.add_argument("--no-window", action="store_true")
    a = ap.parse_args()
    print("load before: %s on %d cores" % (" ".join(open("/proc/loadavg").read().split()[:3]), os.cpu_count()))
    cold, first, other, again, stored = cold_and_loads(a.strike, a.rounds)
    print("cold start to the first driver answer  %7.1f ms" % ms(statistics.median(cold)))
    print("first battle build (map 1)             %7.1f ms" % ms(statistics.median(first)))
    print("next battle build (map 2)              %7.1f ms" % ms(statistics.median(other)))
    print("map 1 again                            %7.1f ms" % ms(statistics.median(again)))
    print("map 1 first in the next process        %7.1f ms" % ms(statistics.median(stored)))
    speed = bot_speed(a.strike, max(1, a.rounds // 2))
    print("headless bot, level 1                  %7.0f game s per wall s" % statistics.median(speed))
    if not a.no_window:
        shown, ended = windowed_start(a.strike, a.rounds)
        print("windowed start to the first frame      %7.1f ms" % ms(statistics.median(shown)))
        print("  (to the end of that process           %7.1f ms)" % ms(statistics.median(ended)))
    print("load after: %s" % " ".join(open("/proc/loadavg").read().split()[:3]))


if __name__ == "__main__":
    main()
