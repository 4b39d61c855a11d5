#!/usr/bin/env python3
"""Lays out the campaign's stage maps (assets/stages/StageN.tmj) from one difficulty recipe, so
that the forty stages climb smoothly: a set of five stages per background, harder set by set, the
fifth a boss stage with big bats, the stage after it easier. Any range lays out: stages past the
last background set keep climbing on the last set's paths and name that set (the map property
"backgroundSet"). The maps are ordinary Tiled maps; hand edits are welcome, but a re-run of this
script overwrites them.

  scripts/stage_gen.py [FIRST LAST]      (default 1 40; any range from 1)

The numbers a designer turns are in TUNING below; scripts/difficulty.sh shows their effect.
"""
import json
import math
import random
import sys

# World units; the map is 600 x 1600 Tiled pixels, 100 per unit, the origin at its centre.
PPU, CX, CY = 100, 300, 800

TUNING = {
    # Level of a stage: set (0-7) plus this much per stage within the set.
    "level_per_stage": 0.22,
    # Bats on straight moves, units per second: base + per level, and the spread.
    "bat_speed": (0.75, 0.075, 0.08),
    # Eased (LerpTowards) bats, share of the way per second.
    "lerp_speed": (1.3, 0.09),
    "big_speed": (0.55, 0.05),
    "pigeon_speed": (1.6, 0.05),
    # How far in from the side a pigeon's lane reaches: base + per level, units.
    "pigeon_lane": (4.8, 0.0),
    # Spare knives per phase: ceil(a + b * needed), b falling with the level (b - db * level).
    "spare": (1.0, 1.0, 0.055),
    # Share of bats that blink, by level.
    "blink": (0.06, 0.05, 0.45),
}

OUT = "assets/stages"
EASE = "scripts/stage_ease.json"
KNIVES = {"Bat": 1, "MiddleBat": 2, "BigBat": 3}


def px(x, y):
    return round(CX + x * PPU), round(CY - y * PPU)


# Path shapes around a centre (cx, cy) with half sizes w and h, in world units. Each returns the
# points and the path type. The last four arrive with the later skies.
def line(cx, cy, w, h):
    return [(cx - w, cy), (cx + w, cy)], "linear"


def diag(cx, cy, w, h):
    return [(cx - w, cy - h), (cx + w, cy + h)], "linear"


def bob(cx, cy, w, h):
    return [(cx, cy - h), (cx, cy + h)], "linear"


def rect(cx, cy, w, h):
    return [(cx - w, cy - h), (cx + w, cy - h), (cx + w, cy + h), (cx - w, cy + h)], "loop"


def diamond(cx, cy, w, h):
    return [(cx - w, cy), (cx, cy - h), (cx + w, cy), (cx, cy + h)], "loop"


def zigzag(cx, cy, w, h):
    return [(cx - w + 2 * w * i / 4, cy + (h if i % 2 else -h)) for i in range(5)], "linear"


def triangle(cx, cy, w, h):
    return [(cx - w, cy - h), (cx + w, cy - h), (cx, cy + h)], "loop"


def circle(cx, cy, w, h):
    return [(cx + w * math.cos(a), cy + h * math.sin(a))
            for a in (2 * math.pi * i / 10 for i in range(10))], "loop"


def figure8(cx, cy, w, h):
    return [(cx + w * math.sin(t), cy + h * math.sin(2 * t))
            for t in (2 * math.pi * i / 12 for i in range(12))], "loop"


def sine(cx, cy, w, h):
    return [(cx - w + 2 * w * i / 8, cy + h * math.sin(math.pi * i / 2)) for i in range(9)], "linear"


def swoop(cx, cy, w, h):
    return [(cx - w, cy + h), (cx - w * 0.5, cy - h * 0.6), (cx, cy - h),
            (cx + w * 0.5, cy - h * 0.6), (cx + w, cy + h)], "linear"


WIDE = {line, diag, zigzag, sine, swoop}  # shapes that cross the screen
SHAPES_BY_SET = [
    [line, rect, diamond, bob],
    [line, rect, diamond, bob, diag, zigzag],
    [line, rect, diamond, diag, zigzag, triangle],
    [line, rect, diamond, diag, zigzag, triangle, bob],
    [circle, sine, line, rect, triangle],
    [figure8, circle, sine, diamond, zigzag],
    [swoop, figure8, circle, sine, triangle, line],
    [swoop, figure8, circle, sine, zigzag, rect, diag],
]


class MapWriter:
    def __init__(self):
        self.next_id = 1
        self.layers = []

    def layer(self, name):
        layer = {"draworder": "topdown", "id": len(self.layers) + 1, "name": name,
                 "objects": [], "opacity": 1, "type": "objectgroup", "visible": True,
                 "x": 0, "y": 0}
        self.layers.append(layer)
        return layer["objects"]

    def add(self, objects, kind, points, path_type, props):
        ox, oy = px(*points[0])
        pid = self.next_id
        objects.append({
            "height": 0, "id": pid, "name": "", "polyline": [
                {"x": px(*p)[0] - ox, "y": px(*p)[1] - oy} for p in points],
            "properties": [{"name": "pathType", "type": "string", "value": path_type}],
            "rotation": 0, "type": "", "visible": True, "width": 0, "x": ox, "y": oy})
        tprops = [{"name": "path", "type": "object", "value": pid}] + props
        tprops.sort(key=lambda p: p["name"])
        objects.append({"height": 0, "id": pid + 1, "name": "", "point": True,
                        "properties": tprops, "rotation": 0, "type": kind, "visible": True,
                        "width": 0, "x": ox, "y": oy})
        self.next_id += 2


def prop(name, typ, value):
    return {"name": name, "type": typ, "value": value}


def level_of(n):
    s, pos = divmod(n - 1, 5)
    return s + TUNING["level_per_stage"] * pos + (0.25 if pos == 4 else 0.0)


def big_kinds(n):
    """The middle and big bats of stage n, by phase."""
    s, pos = divmod(n - 1, 5)
    kinds = [[], [], [], []]
    if n == 1:
        return kinds
    if n < 4:
        kinds[2 if n == 2 else 1].append("MiddleBat")
        return kinds
    def fits(p, kind):
        return sum(KNIVES[k] for k in kinds[p]) + KNIVES[kind] <= (7 if p == 0 else 5) - 1

    if pos == 4:
        kinds[3].append("BigBat")  # the boss wave
    count = 1 + (s + pos) // 3
    for i in range(count):
        kind = "MiddleBat" if (i + s) % 2 else "BigBat"
        for p in [(1 + 2 * i + j) % 4 for j in range(4)]:
            if fits(p, kind):
                kinds[p].append(kind)
                break
    return kinds


def pigeon_count(n):
    s, pos = divmod(n - 1, 5)
    if n < 3:
        return 0
    return 1 + (s * 3 + pos) // 5


def load_ease():
    """Per-stage ease, layout variant and dart speed, set by playing the chart: an ease above 0
    means slower bats, more spare knives and fewer blinking bats (below 0 the other way); the
    variant picks another layout from the same recipe; a dart speed (units per second, optional,
    0 for none) opens the stage with the dart pair."""
    try:
        with open(EASE) as f:
            data = json.load(f)
    except FileNotFoundError:
        return {}
    return {int(k): (v if isinstance(v, list) else [v, 0]) for k, v in data.items()}


def dart_pair(w, objects, speed):
    """Two bats darting across the whole screen, one each way, high and low: at this pace a tap
    early or late by a few hundredths of a second misses, however steady the aim."""
    for y, (x0, x1) in ((1.4, (-2.4, 2.4)), (2.6, (2.4, -2.4))):
        w.add(objects, "Bat", [(x0, y), (x1, y)], "linear",
              [prop("speed", "float", round(speed, 2)), prop("type", "string", "MoveTowards")])


def stage(n, ease=0.0, variant=0, darts=0.0):
    rng = random.Random(1000 + n + 7919 * variant)
    s, pos = divmod(n - 1, 5)
    level = level_of(n)
    shapes = SHAPES_BY_SET[min(s, len(SHAPES_BY_SET) - 1)]
    bigs = big_kinds(n)
    if darts:
        # The stage opens with the dart pair; its big bats come as middle bats in the lightest
        # of the later waves, so that a player who passed the opening has room for misses.
        for _ in bigs[0]:
            lightest = min((1, 2, 3), key=lambda q: sum(KNIVES[k] for k in bigs[q]))
            bigs[lightest].append("MiddleBat")
        bigs[0] = []
    bat_speed = TUNING["bat_speed"][0] + TUNING["bat_speed"][1] * level
    lerp_speed = TUNING["lerp_speed"][0] + TUNING["lerp_speed"][1] * level
    big_speed = TUNING["big_speed"][0] + TUNING["big_speed"][1] * level
    a, b, db = TUNING["spare"]
    b += 0.35 * ease
    slower = max(0.5, 1 - 0.25 * ease)
    bat_speed, lerp_speed, big_speed = bat_speed * slower, lerp_speed * slower, big_speed * slower
    blink_share = min(TUNING["blink"][2], TUNING["blink"][0] + TUNING["blink"][1] * level)
    blink_share *= max(0.0, 1 - 0.5 * ease)
    if n == 1:
        blink_share = 0

    w = MapWriter()
    needs, movements, types, blinkers = [], set(), set(), 0
    pigeons_left = pigeon_count(n)
    # No pigeons with the dart pair: the opening tests timing alone.
    lanes = [1, 2, 3] if darts else range(4)
    pigeon_phases = (sorted(rng.sample(lanes, min(len(lanes), pigeons_left)))
                     if pigeons_left else [])
    for p in range(4):
        objects = w.layer(f"phase {p}")
        if p == 0 and darts:
            dart_pair(w, objects, darts)
            needs.append(2)
            movements.add("MoveTowards")
            types.add("linear")
            continue
        bats = 2 + int(level * 0.42) + (1 if p == 3 and level > 1 else 0)
        most = 7 if p == 0 else 5
        need = sum(KNIVES[k] for k in bigs[p])
        bats = max(1 if bigs[p] else 2, min(bats, most - need))
        kinds = bigs[p] + ["Bat"] * bats
        rows = [0.9 + 0.62 * r for r in range(5)]
        rng.shuffle(rows)
        columns = [-1.5, 0.0, 1.5]
        big_rows = [1.0, 2.9]
        for i, kind in enumerate(kinds):
            y = rows[i % len(rows)] + rng.uniform(-0.1, 0.1)
            big = kind != "Bat"
            if big:
                # Big bats apart from each other: knives for the upper one pass the lower one.
                y = big_rows[i % 2]
                rows = [r for r in rows if abs(r - y) > 0.5] or rows
            shape = line if n == 1 and p == 0 else rng.choice(shapes)
            if big:
                # Sideways only: a knife thrown where the last one stuck would strike it.
                shape = line
            if shape in WIDE:
                half = 1.6 if big else rng.uniform(1.6, 2.2)
                cx = 0.0
            else:
                cx = rng.choice(columns) * (0.9 if big else 1.0)
                half = rng.uniform(0.4, 0.7)
            hh = rng.uniform(0.25, 0.45)
            points, path_type = shape(cx, y, half, hh)
            if rng.random() < 0.5:
                points = points[::-1]
            limit = 2.0 if big else 2.5
            points = [(max(-limit, min(limit, x)), max(0.5, min(3.5, yy))) for x, yy in points]
            props = []
            if big:
                move, speed = "MoveTowards", big_speed
            elif (n == 1 and p == 0) or rng.random() < 0.7 or "LerpTowards" in movements:
                move = "MoveTowards"
                speed = bat_speed * rng.uniform(1 - TUNING["bat_speed"][2], 1 + TUNING["bat_speed"][2])
            else:
                move, speed = "LerpTowards", lerp_speed
            if n == 1 and p == 0:
                speed = 1.0
            movements.add(move)
            types.add(path_type)
            if kind == "Bat" and n > 1 and rng.random() < blink_share:
                props.append(prop("disappearBehavior", "bool", True))
                blinkers += 1
            props += [prop("speed", "float", round(speed, 2)), prop("type", "string", move)]
            w.add(objects, kind, points, path_type, props)
        needs.append(sum(KNIVES[k] for k in kinds))
        if p in pigeon_phases:
            pobjects = w.layer(f"pigeons {p}")
            extra = pigeons_left - len(lanes)  # phases that get a second pigeon
            count = 1 + (extra > 0 and pigeon_phases.index(p) < extra)
            for k in range(count):
                y = rng.uniform(-0.6, 0.0) + 0.4 * k
                # A lane along one side, reaching further in as the levels rise.
                reach = min(4.8, TUNING["pigeon_lane"][0] + TUNING["pigeon_lane"][1] * level)
                side = rng.choice([-1, 1])
                pts = [(side * 2.4, y), (side * (2.4 - reach), y)]
                if rng.random() < 0.5:
                    pts = pts[::-1]
                speed = TUNING["pigeon_speed"][0] + TUNING["pigeon_speed"][1] * level
                speed *= rng.uniform(0.9, 1.15)
                # Never at a bat's pace: a pigeon flying along with a bat would hide it.
                paces = [next(q["value"] for q in o["properties"] if q["name"] == "speed")
                         for o in objects if o.get("point")]
                if any(abs(speed - v) < 0.6 for v in paces):
                    speed = max(paces) + 0.7
                w.add(pobjects, "Pigeon", pts, "linear",
                      [prop("speed", "float", round(speed, 2)),
                       prop("type", "string", "MoveTowards")])
    fix_mix(w, movements, types, n)
    if n > 1 and blinkers == 0:
        first_bat(w, skip="phase 0" if darts else None)["properties"].insert(
            0, prop("disappearBehavior", "bool", True))

    # Knives: every phase brings what it needs and some to spare, whatever is left from the
    # phase before (a person has little left), within 16 held and 7 added.
    held, adds = 0, []
    for p, need in enumerate(needs):
        want = need + math.ceil(a + max(0.35, b - db * level) * need)
        if p == 0 and darts:
            want = need + 1  # one to spare: the opening is the stage's test
        add = min(want, 16) if p == 0 else min(want, 7, 16 - held)
        adds.append(add)
        held += add - need
        assert held >= 1, f"Stage{n} phase {p} leaves no knife to spare"
    props = [prop("knifeCount", "int", adds[0])]
    if s >= len(SHAPES_BY_SET):  # one background set per path set; later stages reuse the last
        props.insert(0, prop("backgroundSet", "int", len(SHAPES_BY_SET) - 1))
    props += [prop(f"phase{i}.knifesToAdd", "int", adds[i]) for i in (1, 2, 3)]
    return {"compressionlevel": -1, "height": 32, "infinite": False, "layers": w.layers,
            "nextlayerid": len(w.layers) + 1, "nextobjectid": w.next_id,
            "orientation": "orthogonal", "properties": props, "renderorder": "right-down",
            "tiledversion": "1.8.6", "tileheight": 50, "tilesets": [], "tilewidth": 50,
            "type": "map", "version": "1.8", "width": 12}


def targets(w, skip=None):
    for layer in w.layers:
        if layer["name"].startswith("phase") and layer["name"] != skip:
            for o in layer["objects"]:
                if o.get("point"):
                    yield o


def first_bat(w, skip=None):
    return next(o for o in targets(w, skip) if o["type"] == "Bat" and
                not any(p["name"] == "disappearBehavior" for p in o["properties"]))


def path_of(t):
    return next(p["value"] for p in t["properties"] if p["name"] == "path")


def fix_mix(w, movements, types, n):
    """Every stage has straight and eased moves, back-and-forth and looping paths."""
    ts = list(targets(w))
    if "LerpTowards" not in movements:
        t = next(o for o in reversed(ts) if o["type"] == "Bat")
        for p in t["properties"]:
            if p["name"] == "type":
                p["value"] = "LerpTowards"
            if p["name"] == "speed":
                p["value"] = round(TUNING["lerp_speed"][0] + TUNING["lerp_speed"][1] * level_of(n), 2)
    if "loop" not in types:
        # Close the last bat's path into a loop.
        t = next(o for o in reversed(ts) if o["type"] == "Bat")
        path = next(o for layer in w.layers for o in layer["objects"] if o["id"] == path_of(t))
        for p in path["properties"]:
            if p["name"] == "pathType":
                p["value"] = "loop"
        pl = path["polyline"]
        if len(pl) == 2:
            (x0, y0), (x1, y1) = (pl[0]["x"], pl[0]["y"]), (pl[1]["x"], pl[1]["y"])
            path["polyline"] = [pl[0], {"x": (x0 + x1) // 2, "y": y0 - 40}, pl[1],
                                {"x": (x0 + x1) // 2, "y": y1 + 40}]
    if "linear" not in types:
        t = ts[0]
        path = next(o for layer in w.layers for o in layer["objects"] if o["id"] == path_of(t))
        for p in path["properties"]:
            if p["name"] == "pathType":
                p["value"] = "linear"


def main():
    first, last = (int(sys.argv[1]), int(sys.argv[2])) if len(sys.argv) > 2 else (1, 40)
    if first < 1 or last < first:
        sys.exit(f"stage_gen.py: expected 1 <= FIRST <= LAST, not {first} {last}")
    ease = load_ease()
    for n in range(first, last + 1):
        with open(f"{OUT}/Stage{n}.tmj", "w") as f:
            json.dump(stage(n, *ease.get(n, [0.0, 0])), f, indent=1)
            f.write("\n")


if __name__ == "__main__":
    main()
