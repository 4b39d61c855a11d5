#!/usr/bin/env python3
"""Writes po/skyblade.pot: every text a player sees, from the scenes, templates and catalogues
(UIText and TextMesh texts, weapon names), from the C++ sources (texts marked N_("...")) and from
the desktop entry and the AppStream metainfo.

A number inside a text becomes %d, as the game looks it up ("Score:0" -> "Score:%d"); texts
without a letter ("+500", "X") and the stage title (the stage's own name) are left out. The
developer's gallery scene is not shown to players and is left out too. Then every po/*.po is
brought up to date with msgmerge.

    po_extract.py [--check]   (--check: fail if the template is not up to date)
"""
import glob
import json
import os
import re
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
POT = os.path.join(ROOT, "po", "skyblade.pot")
SKIP_SCENES = {"Gallery.json"}
STAGE_TITLE = re.compile(r"^Stage\d+$")


def marked(text):
    return re.sub(r"\d+", "%d", text)


def from_data():
    found = {}  # text -> list of files

    def walk(node, where):
        if isinstance(node, dict):
            if node.get("type") in ("UIText", "TextMesh") and isinstance(node.get("text"), str):
                add(node["text"], where)
            if "sprite" in node and "price" in node and isinstance(node.get("name"), str):
                add(node["name"], where)  # a weapon of the shop
            for value in node.values():
                walk(value, where)
        elif isinstance(node, list):
            for value in node:
                walk(value, where)

    def add(text, where):
        if not re.search(r"[A-Za-z]", text) or STAGE_TITLE.match(text):
            return
        found.setdefault(marked(text), [])
        if where not in found[marked(text)]:
            found[marked(text)].append(where)

    files = sorted(glob.glob(os.path.join(ROOT, "assets", "scenes", "*.json")) +
                   glob.glob(os.path.join(ROOT, "assets", "templates", "*.json")) +
                   glob.glob(os.path.join(ROOT, "assets", "catalogues", "*.json")))
    for path in files:
        if os.path.basename(path) in SKIP_SCENES:
            continue
        walk(json.load(open(path, encoding="utf-8")), os.path.relpath(path, ROOT))
    return found


def quote(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def main():
    check = "--check" in sys.argv[1:]
    with tempfile.TemporaryDirectory() as tmp:
        data_pot = os.path.join(tmp, "data.pot")
        with open(data_pot, "w", encoding="utf-8") as f:
            f.write('msgid ""\nmsgstr ""\n"Content-Type: text/plain; charset=UTF-8\\n"\n\n')
            for text, where in sorted(from_data().items()):
                f.write("#: %s\n" % " ".join(where))
                if "%d" in text:
                    f.write("#, c-format\n")
                f.write("msgid %s\nmsgstr \"\"\n\n" % quote(text))
        sources = sorted(p for p in glob.glob(os.path.join(ROOT, "src", "**", "*.cpp"), recursive=True)
                         if not p.endswith("_test.cpp"))
        code_pot = os.path.join(tmp, "code.pot")
        subprocess.run(["xgettext", "--from-code=UTF-8", "--language=C++", "--keyword=N_",
                        "--add-location=file", "--omit-header", "-o", code_pot] +
                       [os.path.relpath(p, ROOT) for p in sources], cwd=ROOT, check=True)
        # The desktop entry's and the metainfo's texts (xgettext knows both formats).
        desktop_pot = os.path.join(tmp, "desktop.pot")
        subprocess.run(["xgettext", "--add-location=file", "--omit-header", "-o", desktop_pot,
                        "desktop/org.skyblade.Skyblade.desktop",
                        "desktop/org.skyblade.Skyblade.metainfo.xml"], cwd=ROOT, check=True)
        inputs = [data_pot] + [p for p in (code_pot, desktop_pot) if os.path.exists(p)]
        merged = os.path.join(tmp, "skyblade.pot")
        subprocess.run(["msgcat", "--use-first", "--sort-output", "--add-location=file", "-o",
                        merged] + inputs, check=True)
        header = ('# The texts Skyblade shows its players.\n'
                  '# This file is distributed under the same licence as the Skyblade package.\n'
                  'msgid ""\nmsgstr ""\n'
                  '"Project-Id-Version: skyblade\\n"\n'
                  '"Content-Type: text/plain; charset=UTF-8\\n"\n'
                  '"Content-Transfer-Encoding: 8bit\\n"\n\n')
        body = open(merged, encoding="utf-8").read()
        body = body[body.index("\n\n") + 2:]  # msgcat's own header
        text = header + body
    if check:
        if not os.path.exists(POT) or open(POT, encoding="utf-8").read() != text:
            sys.exit("po/skyblade.pot is out of date: run scripts/po_extract.py")
        listed = open(os.path.join(ROOT, "po", "LINGUAS"), encoding="utf-8").read().split()
        present = sorted(os.path.basename(p)[:-3] for p in glob.glob(os.path.join(ROOT, "po", "*.po")))
        if sorted(listed) != present:
            sys.exit("po/LINGUAS lists %s, po/ holds %s" % (" ".join(listed), " ".join(present)))
        return
    with open(POT, "w", encoding="utf-8") as f:
        f.write(text)
    for po in sorted(glob.glob(os.path.join(ROOT, "po", "*.po"))):
        subprocess.run(["msgmerge", "--quiet", "--update", "--backup=none", "--no-fuzzy-matching",
                        "--add-location=file", po, POT], check=True)


if __name__ == "__main__":
    main()
