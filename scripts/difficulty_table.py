#!/usr/bin/env python3
"""Turns the runs of scripts/difficulty.sh into docs/difficulty.csv and the two gnuplot tables,
and prints how the chart stands against the campaign's curve."""
import json
import statistics
import sys

PROFILES = ["perfect", "skilled", "casual", "novice"]
# Played on the first stages only: the novice without the hints.
EXTRA = ["novice-nohints"]


def main(runs_file, csv_file, rates_file, reach_file):
    runs = {}
    for line in open(runs_file):
        stage, profile, _seed, state = line.split(" ", 3)
        runs.setdefault((int(stage), profile), []).append(json.loads(state))
    stages = sorted({s for s, _ in runs})
    rate, reach = {}, {}
    with open(csv_file, "w") as out:
        out.write("stage,profile,wins,runs,win_rate,median_knives_left,min_knives_left,"
                  "median_coins,reach\n")
        for p in PROFILES + EXTRA:
            alive = 1.0
            for s in stages:
                if (s, p) not in runs:
                    continue
                played = runs[s, p]
                won = [r for r in played if r.get("outcome") == "won"]
                knives = [r["knivesLeft"] for r in won]
                coins = [r["coinScore"] for r in played]
                rate[s, p] = len(won) / len(played) if played else 0.0
                reach[s, p] = alive  # share of runs from Stage1 that get to play this stage
                alive *= rate[s, p]
                out.write(f"{s},{p},{len(won)},{len(played)},{rate[s, p]:.3f},"
                          f"{statistics.median(knives) if knives else ''},"
                          f"{min(knives) if knives else ''},"
                          f"{statistics.median(coins) if coins else ''},{reach[s, p]:.4f}\n")
    with open(rates_file, "w") as out:
        for s in stages:
            out.write(f"{s} " + " ".join(f"{rate[s, p]:.3f}" for p in PROFILES) + "\n")
    with open(reach_file, "w") as out:
        for s in stages:
            out.write(f"{s} " + " ".join(f"{100 * reach[s, p]:.2f}" for p in PROFILES) + "\n")
    report(stages, runs, rate, reach)


def report(stages, runs, rate, reach):
    last = stages[-1]
    lines = []

    def check(ok, text):
        lines.append(("ok   " if ok else "MISS ") + text)

    perfect_spare = [min([r["knivesLeft"] for r in runs[s, "perfect"]] or [0]) for s in stages]
    check(all(rate[s, "perfect"] == 1 for s in stages) and min(perfect_spare) >= 1,
          "perfect wins every stage with a knife to spare (worst: "
          + ", ".join(f"Stage{s} {rate[s, 'perfect']:.2f}/{k}" for s, k in
                      zip(stages, perfect_spare) if rate[s, 'perfect'] < 1 or k < 1) + ")")
    low = lambda p, upto, goal: [f"Stage{s} {rate[s, p]:.2f}" for s in stages
                                 if s <= upto and rate[s, p] < goal]
    check(not low("skilled", 20, 0.9), "skilled >= 0.90 up to 20: " + " ".join(low("skilled", 20, 0.9)))
    check(not low("skilled", last, 0.7), "skilled >= 0.70 all: " + " ".join(low("skilled", last, 0.7)))
    check(rate[1, "casual"] >= 0.95, f"casual Stage1 >= 0.95: {rate[1, 'casual']:.2f}")
    check(not low("casual", 10, 0.8), "casual >= 0.80 up to 10: " + " ".join(low("casual", 10, 0.8)))
    check(not low("casual", last, 0.5), "casual >= 0.50 all: " + " ".join(low("casual", last, 0.5)))
    drops = []
    for p in PROFILES[:3]:
        for a, b in zip(stages, stages[1:]):
            d = rate[a, p] - rate[b, p]
            boss = b % 5 == 0
            if d > (0.25 if boss else 0.15) + 1e-9:
                drops.append(f"{p} {a}->{b} {d:.2f}")
            # perfect wins everything, so only the human profiles must find it easier
            if a % 5 == 0 and p != "perfect" and rate[b, p] <= rate[a, p] + 1e-9:
                drops.append(f"{p} after boss {a}->{b} not easier")
    check(not drops, "steps: " + " ".join(drops))
    if 6 in stages:
        check(reach[6, "casual"] >= 0.5, f"casual run reaches Stage6: {reach[6, 'casual']:.2f}")
    if 20 in stages:
        check(reach[20, "skilled"] >= 0.5, f"skilled run reaches Stage20: {reach[20, 'skilled']:.2f}")
    check(rate[last, "casual"] <= 0.65 and rate[last, "skilled"] <= 0.9,
          f"Stage{last} still a challenge: casual {rate[last, 'casual']:.2f}, "
          f"skilled {rate[last, 'skilled']:.2f}")
    falls = []
    for p in ["skilled", "casual"]:
        for first in range(1, last + 1, 5):
            group = [rate[s, p] for s in range(first, first + 5) if s in stages]
            if len(group) >= 2:
                slope = statistics.linear_regression(range(len(group)), group).slope
                if slope > -1e-9:  # flat is not falling
                    falls.append(f"{p} {first}-{first + 4} does not fall")
    check(not falls, "rates fall over each set of five: " + " ".join(falls))
    novice(stages, rate, reach, check)
    print("\n".join(lines))


def novice(stages, rate, reach, check):
    """A first-time player: the first stages must let it in, and the hints must teach it."""
    if 2 not in stages:
        return
    check(rate[1, "novice"] >= 0.95, f"novice Stage1 >= 0.95: {rate[1, 'novice']:.2f}")
    check(rate[2, "novice"] >= 0.90, f"novice Stage2 >= 0.90: {rate[2, 'novice']:.2f}")
    for p, label in [("novice", "with the hints"), ("novice-nohints", "without the hints")]:
        shares = ", ".join(f"Stage{s} {reach[s, p]:.2f}" for s in (2, 3, 6) if (s, p) in reach)
        lines_for = f"novice first run (no continue, {label}) reaches {shares}"
        if p == "novice":
            ok = reach.get((3, p), 0) >= 0.85 and reach.get((6, p), 0) >= 0.30
            check(ok, lines_for + " (goals: Stage3 >= 0.85, Stage6 >= 0.30)")
        else:
            check(True, lines_for)
    if (3, "novice-nohints") in rate:
        gain = rate[3, "novice"] - rate[3, "novice-nohints"]
        check(gain >= 0.25 - 1e-9, f"the hints raise novice Stage3 by >= 0.25: "
              f"{rate[3, 'novice-nohints']:.2f} -> {rate[3, 'novice']:.2f} ({gain:+.2f})")


if __name__ == "__main__":
    main(*sys.argv[1:5])
