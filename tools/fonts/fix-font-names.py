#!/usr/bin/env python3
"""Copies a TrueType font with its family names mended.

The static Montserrat instances of the font packages we use carry the family name of the
variable font's default instance ("Montserrat Thin") in every weight, so a Bold face would
report itself as "Montserrat Thin". This rewrites the name table so each face reports the
family "Montserrat" with its own weight; other fonts are copied unchanged.

Usage: fix-font-names.py <in.ttf> <out.ttf>
"""
import os
import struct
import sys

RENAMES = [("Montserrat Thin", "Montserrat"), ("MontserratThin", "Montserrat")]


def padded(data):
    return data + b"\0" * (-len(data) % 4)


def checksum(data):
    data = padded(data)
    return sum(struct.unpack(">%dI" % (len(data) // 4), data)) & 0xFFFFFFFF


def read_tables(font):
    if font[:4] not in (b"\0\1\0\0", b"true"):
        raise ValueError("not a TrueType font")
    num_tables = struct.unpack_from(">H", font, 4)[0]
    tables = {}
    for i in range(num_tables):
        tag, _, offset, length = struct.unpack_from(">4sIII", font, 12 + 16 * i)
        tables[tag] = font[offset:offset + length]
    return tables


def renamed_name_table(table):
    """The name table with RENAMES applied, or None when no name needs them."""
    fmt, count, storage = struct.unpack_from(">HHH", table, 0)
    if fmt != 0:
        raise ValueError("name table format %d not supported" % fmt)
    records, changed = [], False
    for i in range(count):
        platform, encoding, language, name_id, length, offset = struct.unpack_from(">6H", table, 6 + 12 * i)
        raw = table[storage + offset:storage + offset + length]
        codec = "utf-16-be" if platform in (0, 3) else "latin-1"
        text = raw.decode(codec)
        for old, new in RENAMES:
            changed = changed or old in text
            text = text.replace(old, new)
        records.append((platform, encoding, language, name_id, text.encode(codec)))

    if not changed:
        return None

    header = struct.pack(">HHH", 0, count, 6 + 12 * count)
    directory, strings = b"", b""
    for platform, encoding, language, name_id, raw in records:
        directory += struct.pack(">6H", platform, encoding, language, name_id, len(raw), len(strings))
        strings += raw
    return header + directory + strings


def write_font(font, tables):
    num_tables = len(tables)
    out = bytearray(font[:12])  # sfnt version and search fields depend only on the table count
    data = bytearray()
    offset = 12 + 16 * num_tables
    for tag in sorted(tables):
        table = tables[tag]
        out += struct.pack(">4sIII", tag, checksum(table), offset + len(data), len(table))
        data += padded(table)
    out += data

    # The whole-font checksum lives in head, whose own checksum counts it as zero.
    head_entry = 12 + 16 * sorted(tables).index(b"head")
    head_offset = struct.unpack_from(">I", out, head_entry + 8)[0]
    struct.pack_into(">I", out, head_offset + 8, 0)
    struct.pack_into(">I", out, head_entry + 4, checksum(bytes(out[head_offset:head_offset + len(tables[b"head"])])))
    struct.pack_into(">I", out, head_offset + 8, (0xB1B0AFBA - checksum(bytes(out))) & 0xFFFFFFFF)
    return bytes(out)


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    with open(argv[1], "rb") as f:
        font = f.read()
    tables = read_tables(font)
    name = renamed_name_table(tables[b"name"])
    if name is not None:
        tables[b"name"] = name
        font = write_font(font, tables)
    with open(argv[2] + ".tmp", "wb") as f:
        f.write(font)
    os.replace(argv[2] + ".tmp", argv[2])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
