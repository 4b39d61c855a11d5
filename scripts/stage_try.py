#!/usr/bin/env python3
"""Plays one stage laid out with other settings than the stage recipe holds for it
(assets/catalogues/stage_recipe.json, "stages"), without touching the maps: what the difficulty
chart would show for that stage with each candidate.

  scripts/stage_try.py STAGE [--seeds N] [--jobs N] CANDIDATE...

A candidate is written as in the recipe, "ease:variant" or "ease:variant:darts" (for example
0.6:0:22). Each is laid out by the game (skyblade --write-stage) into a scratch asset folder
beside the real assets and played headless by the release build (build it first: cmake --build --preset release)
with every autoplay profile over the chart's seeds 1 to N (default 100), as scripts/difficulty.sh
plays it, so the rates are the ones the chart would show. Prints per profile the win rate, the
least knives left in a won run, and the lost runs by phase and those lost to a pigeon.
"""
import argparse
import collections
import concurrent.futures
import json
import os
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PROFILES = ["perfect", "skilled", "casual"]
GAME = os.path.join(ROOT, "build", "release", "skyblade")


def scratch_assets(work, n, candidate):
    """An asset folder of links to the real one, with the recipe holding the candidate for this
    stage and the stage's map laid out by it; returns the folder and the map."""
    assets = os.path.join(ROOT, "assets")
    folder = tempfile.mkdtemp(dir=work)
    for entry in os.listdir(assets):
        if entry not in ("stages", "catalogues"):
            os.symlink(os.path.join(assets, entry), os.path.join(folder, entry))
    for sub in ("stages", "catalogues"):
        os.mkdir(os.path.join(folder, sub))
        for entry in os.listdir(os.path.join(assets, sub)):
            if entry not in (f"Stage{n}.tmj", "stage_recipe.json"):
                os.symlink(os.path.join(assets, sub, entry), os.path.join(folder, sub, entry))
    with open(os.path.join(assets, "catalogues", "stage_recipe.json")) as f:
        recipe = json.load(f)
    recipe.setdefault("stages", {})[str(n)] = list(candidate)
    with open(os.path.join(folder, "catalogues", "stage_recipe.json"), "w") as f:
        json.dump(recipe, f, indent=1)
    stage_file = os.path.join(folder, "stages", f"Stage{n}.tmj")
    subprocess.run([GAME, "--assets", folder, "--write-stage", str(n), stage_file], check=True)
    with open(stage_file) as f:
        return folder, json.load(f)


def play(work, assets, n, profile, seed):
    """One run as the chart plays it: fresh profile, no continue, stopped once decided."""
    data = tempfile.mkdtemp(dir=work)
    try:
        out = subprocess.run(
            [GAME, "--headless", "--quiet", "--assets", assets, "--data-dir", data, "--scene",
             f"Stage{n}", "--autoplay-skill", profile, "--seed", str(seed), "--ads-mode",
             "never-ready", "--until-outcome", "--frames", "12000", "--dump-state"],
            capture_output=True, text=True, check=True).stdout
        return profile, json.loads(out.strip().splitlines()[-1])
    finally:
        shutil.rmtree(data, ignore_errors=True)


def report(n, candidate, stage_map, runs):
    lines = [f"Stage{n} {candidate}: knives {knives_of(stage_map)}"]
    for p in PROFILES:
        played = [s for q, s in runs if q == p]
        won = [s for s in played if s.get("outcome") == "won"]
        lost = [s for s in played if s.get("outcome") != "won"]
        by_phase = collections.Counter(s["stage"]["phaseCount"] for s in lost)
        least = min((s["knivesLeft"] for s in won), default="-")
        pigeons = sum(bool(s.get("pigeonDead")) for s in lost)
        lines.append(f"  {p:8s} {len(won) / len(played):.2f} ({len(won)}/{len(played)}), least "
                     f"knives left {least}, lost by phase {dict(sorted(by_phase.items()))}, "
                     f"to a pigeon {pigeons}")
    print("\n".join(lines), flush=True)


def knives_of(stage_map):
    props = {p["name"]: p["value"] for p in stage_map["properties"]}
    return [props["knifeCount"]] + [props.get(f"phase{i}.knifesToAdd", 0) for i in (1, 2, 3)]


def parse(candidate):
    fields = candidate.split(":")
    if not 2 <= len(fields) <= 3:
        raise ValueError(candidate)
    return float(fields[0]), int(fields[1]), float(fields[2]) if len(fields) == 3 else 0.0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("stage", type=int)
    parser.add_argument("candidates", nargs="+", help="ease:variant[:darts]")
    parser.add_argument("--seeds", type=int, default=100)
    parser.add_argument("--jobs", type=int, default=os.cpu_count())
    args = parser.parse_args()
    if not os.access(GAME, os.X_OK):
        sys.exit(f"stage_try: {GAME} is missing: cmake --preset release && "
                 "cmake --build --preset release")
    work = tempfile.mkdtemp(dir="/dev/shm" if os.path.isdir("/dev/shm") else None)
    try:
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            for candidate in args.candidates:
                try:
                    ease, variant, darts = parse(candidate)
                except ValueError:
                    sys.exit(f"stage_try: '{candidate}' is not ease:variant[:darts]")
                assets, stage_map = scratch_assets(work, args.stage, (ease, variant, darts))
                jobs = [pool.submit(play, work, assets, args.stage, p, seed)
                        for p in PROFILES for seed in range(1, args.seeds + 1)]
                report(args.stage, candidate, stage_map, [j.result() for j in jobs])
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
