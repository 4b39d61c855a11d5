#!/usr/bin/env python3
"""Builds the background set recipes into the game: writes a C++ header holding each
src/content/art/backgrounds/set<N>.json as text, in the order of N (0, 1, 2, ... without a gap).

usage: embed_background_sets.py OUT.h set0.json set1.json ...
"""
import json
import os
import re
import sys


def main(argv):
    out, files = argv[1], argv[2:]
    numbered = []
    for path in files:
        name = os.path.basename(path)
        m = re.fullmatch(r"set(0|[1-9][0-9]*)\.json", name)
        if not m:
            sys.exit(f"{path}: a background set file is named set<N>.json")
        with open(path, encoding="utf-8") as f:
            text = f.read()
        try:
            json.loads(text)
        except json.JSONDecodeError as e:
            sys.exit(f"{path}: not JSON: {e}")
        if ")skyjson\"" in text:
            sys.exit(f"{path}: holds the text )skyjson\", which ends the embedded text")
        numbered.append((int(m.group(1)), name, text))
    numbered.sort()
    for i, (n, name, _) in enumerate(numbered):
        if n != i:
            sys.exit(f"{name}: background sets are numbered from 0 without a gap; set{i}.json is missing")
    lines = [
        "#pragma once",
        "// Written by scripts/embed_background_sets.py from src/content/art/backgrounds/.",
        "#include <array>",
        "#include <string_view>",
        "#include <utility>",
        "",
        "namespace sky::art {",
        "inline constexpr std::array<std::pair<std::string_view, std::string_view>, "
        f"{len(numbered)}>",
        "    kBackgroundSetFiles{{",
    ]
    for _, name, text in numbered:
        lines.append(f'        {{"{name}", R"skyjson({text})skyjson"}},')
    lines += ["    }};", "}  // namespace sky::art", ""]
    body = "\n".join(lines)
    old = None
    if os.path.exists(out):
        with open(out, encoding="utf-8") as f:
            old = f.read()
    if old != body:
        os.makedirs(os.path.dirname(out), exist_ok=True)
        with open(out, "w", encoding="utf-8") as f:
            f.write(body)


if __name__ == "__main__":
    main(sys.argv)
