#!/usr/bin/python3
# Fails, naming file and character, if a text in the game data or a translation uses a character
# outside the set the browser build's fonts are cut down to.
#   font_chars.py "U+0020-007E,U+00A0-017F,..." assets/ po/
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


def translations(path):
    # The translated texts of a .po file: its msgstr lines and their continuations, but for the
    # header (the msgstr of the empty msgid).
    inside = False
    header = False
    for line in path.read_text(encoding='utf-8').splitlines():
        if line.startswith('msgid'):
            header = line == 'msgid ""'
        if line.startswith('msgstr'):
            inside = not header
            line = line[line.index('"'):] if '"' in line else ''
        elif not line.startswith('"'):
            inside = False
        if inside and line.startswith('"'):
            yield json.loads(line)


def main():
    ranges = parse(sys.argv[1])
    missing = set()
    for folder in sys.argv[2:]:
        files = sorted(pathlib.Path(folder).rglob('*.json')) + sorted(pathlib.Path(folder).rglob('*.po'))
        for f in files:
            texts = translations(f) if f.suffix == '.po' else strings(
                json.loads(f.read_text(encoding='utf-8')))
            for text in texts:
                for ch in text:
                    if not any(lo <= ord(ch) <= hi for lo, hi in ranges):
                        missing.add(f'{f}: U+{ord(ch):04X} {ch!r}')
    if missing:
        sys.exit("web: characters the browser build's fonts do not have (font_chars in "
                 "scripts/web.sh):\n" + '\n'.join(sorted(missing)))


main()
