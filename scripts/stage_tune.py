#!/usr/bin/env python3
"""Designer's helper for the stage maps (assets/stages/StageN.tmj): prints what each phase needs
and sets knife budgets and speeds in place, keeping everything else as Tiled saved it.

  stage_tune.py show FILE...
  stage_tune.py knives FILE --spare A,B      each phase holds needed + ceil(A + B * needed) knives,
                                             as far as 16 held and 7 added allow
  stage_tune.py speed FILE --scale K [--kinds Bat,MiddleBat,BigBat,Pigeon]
"""
import argparse
import json
import math

KNIVES = {"Bat": 1, "MiddleBat": 2, "BigBat": 3}
ICONS, MOST_ADDED = 16, 7


def load(path):
    return json.load(open(path))


def save(path, m):
    with open(path, "w") as f:
        json.dump(m, f, indent=2)
        f.write("\n")


def prop(o, name, default=None):
    for p in o.get("properties", []):
        if p["name"] == name:
            return p["value"]
    return default


def set_prop(o, name, typ, value):
    props = o.setdefault("properties", [])
    for p in props:
        if p["name"] == name:
            p["value"] = value
            return
    props.append({"name": name, "type": typ, "value": value})
    props.sort(key=lambda p: p["name"])


def phase_of(layer):
    name = layer["name"]
    if name.startswith("phase "):
        return int(name.split()[1])
    return None


def needs(m):
    out = [0, 0, 0, 0]
    for layer in m["layers"]:
        p = phase_of(layer)
        if p is None:
            continue
        for o in layer.get("objects", []):
            out[p] += KNIVES.get(o.get("type") or o.get("class", ""), 0)
    return out


def show(path):
    m = load(path)
    n = needs(m)
    adds = [prop(m, "knifeCount")] + [prop(m, f"phase{i}.knifesToAdd", 0) for i in (1, 2, 3)]
    print(f"{path}: needs {n} gets {adds}")


def budget(m, a, b):
    n = needs(m)
    held, adds = 0, []
    for p in range(4):
        want = n[p] + math.ceil(a + b * n[p])
        add = max(0, want - held)
        add = min(add, ICONS - held) if p == 0 else min(add, MOST_ADDED, ICONS - held)
        adds.append(add)
        held += add - n[p]
        if held < 0:
            raise SystemExit(f"phase {p} cannot be won with {adds}")
    set_prop(m, "knifeCount", "int", adds[0])
    for i in (1, 2, 3):
        set_prop(m, f"phase{i}.knifesToAdd", "int", adds[i])
    return adds


def scale_speed(m, k, kinds):
    for layer in m["layers"]:
        for o in layer.get("objects", []):
            if (o.get("type") or o.get("class")) in kinds:
                s = prop(o, "speed")
                if s is not None:
                    set_prop(o, "speed", "float", round(s * k, 2))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("cmd", choices=["show", "knives", "speed"])
    ap.add_argument("files", nargs="+")
    ap.add_argument("--spare", default="1,0.5")
    ap.add_argument("--scale", type=float, default=1.0)
    ap.add_argument("--kinds", default="Bat,MiddleBat,BigBat,Pigeon")
    args = ap.parse_args()
    for f in args.files:
        if args.cmd == "show":
            show(f)
            continue
        m = load(f)
        if args.cmd == "knives":
            a, b = map(float, args.spare.split(","))
            budget(m, a, b)
        else:
            scale_speed(m, args.scale, args.kinds.split(","))
        save(f, m)


if __name__ == "__main__":
    main()
