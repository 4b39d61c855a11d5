#!/usr/bin/env python3
"""Writes stage maps (assets/stages/StageN.tmj) with the game's own stage recipe: the release
build's `skyblade --write-stage N FILE`, which lays out every stage past the authored ones when
it is loaded. The recipe's numbers are in assets/catalogues/stage_recipe.json; hand edits to the
maps are welcome, but a re-run of this script overwrites them.

  scripts/stage_gen.py FIRST LAST

The authored Stage1 to Stage40 were laid out by an earlier form of the same recipe, whose draws
came from another random source: re-writing them gives other layouts of the same difficulty,
which scripts/difficulty.sh should then confirm.
"""
import os
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
GAME = os.path.join(ROOT, "build", "release", "skyblade")


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    first, last = int(sys.argv[1]), int(sys.argv[2])
    if not os.access(GAME, os.X_OK):
        sys.exit(f"stage_gen: {GAME} is missing: cmake --preset release && "
                 "cmake --build --preset release")
    for n in range(first, last + 1):
        subprocess.run([GAME, "--assets", os.path.join(ROOT, "assets"), "--write-stage", str(n),
                        os.path.join(ROOT, "assets", "stages", f"Stage{n}.tmj")], check=True)


if __name__ == "__main__":
    main()
