#!/usr/bin/python3
# Fails, naming file and character, if a text in the game data uses a character outside the
# set the browser build's fonts are cut down to.
#   font_chars.py "U+0020-007E,U+00A0-017F,..." assets/
import json
import pathlib
import sys


def parse(spec):
    out = []
    for part in spec.split(','):
        lo, _, hi = part[2:].partition('-')
        out.append((int(lo, 16), int(hi or lo, 16)))
    return out


def strings(value):
    if isinstance(value, str):
        yield value
    elif isinstance(value, list):
        for v in value:
            yield from strings(v)
    elif isinstance(value, dict):
        for v in value.values():
            yield from strings(v)


def main():
    ranges = parse(sys.argv[1])
    missing = set()
    for f in sorted(pathlib.Path(sys.argv[2]).rglob('*.json')):
        for text in strings(json.loads(f.read_text(encoding='utf-8'))):
            for ch in text:
                if not any(lo <= ord(ch) <= hi for lo, hi in ranges):
                    missing.add(f'{f}: U+{ord(ch):04X} {ch!r}')
    if missing:
        sys.exit("web: characters the browser build's fonts do not have (font_chars in "
                 "scripts/web.sh):\n" + '\n'.join(sorted(missing)))


main()
