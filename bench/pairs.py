#!/usr/bin/env python3
"""Runs two petshop binaries against each other on the headless scenarios.

    bench/pairs.py OLD NEW [-n RUNS] [-s SCENARIO ...] [--seconds S]

OLD and NEW are built executables (say /work/main/build/default/app/petshop and
build/default/app/petshop); nothing is built here. For each scenario the two run one after
the other, RUNS times, alternating which goes first, so that a change in the machine's load
falls on both. Each run writes a --report into a fresh folder (its own data folder too, so
no run sees another's saves). Printed per scenario: the medians of update p50, update p99
and wall time for each binary and NEW / OLD (below 1 is faster); and, when a binary's game
figures differ from one run to the next, which keys did (a seed must play the same every
time). Figures that differ between OLD and NEW are listed too: a change that alters the
game's walk shows there.

Scenarios: level (the default level, --seed 1 --autoplay --seconds 1800), stressN (ShopStress
with N wild pets, --seconds 120), for instance -s level -s stress2000 -s stress5000.
"""

import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile

# Keys that measure the machine, not the game: they differ from run to run.
TIMING_KEYS = {"wall_seconds", "update_us_p50", "update_us_p99", "autosave_us_mean",
               "autosave_us_max", "frame_us_p50", "frame_us_p99", "render_us_p50",
               "render_us_p99"}


def scenario_args(name, seconds):
    if name == "level":
        return ["--seed", "1", "--autoplay", "--seconds", str(seconds or 1800)]
    if name.startswith("stress") and name[6:].isdigit():
        return ["--scene", "ShopStress", "--stress-pets", name[6:], "--seed", "1", "--autoplay",
                "--seconds", str(seconds or 120)]
    raise SystemExit(f"pairs: unknown scenario '{name}' (level or stressN)")


def run_once(binary, args, folder):
    os.makedirs(folder)
    report = os.path.join(folder, "report.json")
    cmd = [binary, "--headless", "--data-dir", folder, "--report", report] + args
    done = subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    if done.returncode != 0 or not os.path.exists(report):
        tail = "\n".join(done.stderr.strip().splitlines()[-5:])
        raise SystemExit(f"pairs: {' '.join(cmd)} exited with {done.returncode}\n{tail}")
    with open(report) as f:
        return json.load(f)


def game_figures(report):
    return {k: v for k, v in report.items() if k not in TIMING_KEYS}


def differing(reports):
    first = game_figures(reports[0])
    keys = set()
    for r in reports[1:]:
        other = game_figures(r)
        keys |= {k for k in set(first) | set(other) if first.get(k) != other.get(k)}
    return sorted(keys)


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("old")
    parser.add_argument("new")
    parser.add_argument("-n", "--runs", type=int, default=5)
    parser.add_argument("-s", "--scenario", action="append")
    parser.add_argument("--seconds", type=float, help="simulated seconds instead of the default")
    opts = parser.parse_args()
    for b in (opts.old, opts.new):
        if not os.access(b, os.X_OK):
            raise SystemExit(f"pairs: {b} is not an executable")
    if opts.runs < 1:
        raise SystemExit("pairs: -n needs at least one run")
    scenarios = opts.scenario or ["level", "stress2000", "stress5000"]

    with tempfile.TemporaryDirectory(prefix="petshop-pairs-") as tmp:
        for name in scenarios:
            args = scenario_args(name, opts.seconds)
            reports = {"old": [], "new": []}
            for i in range(opts.runs):
                order = ["old", "new"] if i % 2 == 0 else ["new", "old"]
                for which in order:
                    binary = opts.old if which == "old" else opts.new
                    folder = os.path.join(tmp, f"{name}-{which}-{i}")
                    reports[which].append(run_once(binary, args, folder))
                print(f"  {name}: pair {i + 1}/{opts.runs} done", file=sys.stderr)

            print(f"{name} ({opts.runs} pairs): median old / new / new:old")
            for key, unit in (("update_us_p50", "us"), ("update_us_p99", "us"),
                              ("wall_seconds", "s")):
                old = statistics.median(r[key] for r in reports["old"])
                new = statistics.median(r[key] for r in reports["new"])
                ratio = new / old if old > 0 else float("nan")
                print(f"  {key:<14} {old:10.3f} {new:10.3f} {unit:<2}  {ratio:6.3f}")
            sim = reports["new"][0].get("sim_seconds")
            if sim:
                wall = statistics.median(r["wall_seconds"] for r in reports["new"])
                print(f"  new runs at {sim / wall:.0f}x real time")
            for which in ("old", "new"):
                keys = differing(reports[which])
                if keys:
                    print(f"  {which}: game figures differ between runs: {', '.join(keys)}")
            keys = differing([reports["old"][0], reports["new"][0]])
            if keys:
                print(f"  old and new play differently: {', '.join(keys)}")


if __name__ == "__main__":
    main()
