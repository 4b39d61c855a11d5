#!/usr/bin/env python3
"""Compiles the translations (po/*.po) into the catalogue the game is built with.

Each .po, less the texts only the desktop entry and the metainfo show (msggrep), goes through
msgfmt (which checks it, the %d of every text included) into a .mo file;
the .mo files become one C++ table, so every build (desktop, Debian package, browser) carries
the same catalogue without files to install. Fuzzy and untranslated entries are left out, as
msgfmt leaves them out.

    po_compile.py OUT.cpp PO...
"""
import os
import struct
import subprocess
import sys
import tempfile


def read_mo(path):
    data = open(path, "rb").read()
    magic = struct.unpack("<I", data[:4])[0]
    order = "<" if magic == 0x950412DE else ">"
    _, count, originals, translations = struct.unpack(order + "4I", data[4:20])
    entries = []
    for i in range(count):
        olen, ooff = struct.unpack(order + "2I", data[originals + 8 * i:originals + 8 * i + 8])
        tlen, toff = struct.unpack(order + "2I", data[translations + 8 * i:translations + 8 * i + 8])
        english = data[ooff:ooff + olen].decode("utf-8")
        translated = data[toff:toff + tlen].decode("utf-8")
        if english:  # the header
            entries.append((english, translated))
    return entries


def c_string(text):
    out = []
    for byte in text.encode("utf-8"):
        ch = chr(byte)
        if ch in '"\\':
            out.append("\\" + ch)
        elif 32 <= byte < 127:
            out.append(ch)
        else:
            out.append("\\%03o" % byte)
    return '"' + "".join(out) + '"'


def main():
    out, pos = sys.argv[1], sorted(sys.argv[2:])
    rows = []
    with tempfile.TemporaryDirectory() as tmp:
        for po in pos:
            language = os.path.splitext(os.path.basename(po))[0]
            mo = os.path.join(tmp, language + ".mo")
            game = os.path.join(tmp, language + ".po")
            result = subprocess.run(["msggrep", "--invert-match", "--location=desktop/*", "-o",
                                     game, po], capture_output=True, text=True)
            if result.returncode == 0:
                result = subprocess.run(["msgfmt", "--check", "-o", mo, game],
                                        capture_output=True, text=True)
            if result.returncode != 0:
                sys.exit("po_compile: %s: %s" % (po, result.stderr.strip()))
            for english, translated in sorted(read_mo(mo)):
                rows.append("    {%s, %s, %s}," % (c_string(language), c_string(english),
                                                    c_string(translated)))
    text = ("// Made by scripts/po_compile.py from po/*.po; do not edit.\n"
            "#include \"content/translation_table.h\"\n\n"
            "namespace sky::content {\n"
            "namespace {\n"
            "const Translation kTable[] = {\n" + "\n".join(rows) + "\n"
            "    {nullptr, nullptr, nullptr}};\n"
            "}  // namespace\n\n"
            "std::span<const Translation> translationTable() {\n"
            "  return {kTable, sizeof kTable / sizeof kTable[0] - 1};\n"
            "}\n"
            "}  // namespace sky::content\n")
    if not os.path.exists(out) or open(out).read() != text:
        with open(out, "w") as f:
            f.write(text)


if __name__ == "__main__":
    main()
