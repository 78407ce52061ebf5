#!/usr/bin/env python3
"""Builds test archives with Python's zipfile into OUT_DIR.

  make_zips.py OUT_DIR good NAME=SOURCE_FILE ...   a plain archive good.zip
  make_zips.py OUT_DIR hostile                    one archive per refusal
  make_zips.py OUT_DIR pictures NAME COUNT SIDE   NAME holding COUNT noisy SIDE x SIDE pictures
"""
import struct
import sys
import zipfile
import zlib
import os

out = sys.argv[1]
kind = sys.argv[2]


def png(w, h, rgb):
    raw = b"".join(b"\x00" + bytes(rgb) * w for _ in range(h))
    def chunk(t, d):
        return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d) & 0xffffffff)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def write(name, entries, compression=zipfile.ZIP_DEFLATED):
    with zipfile.ZipFile(os.path.join(out, name), "w", compression) as z:
        for info, data in entries:
            z.writestr(info, data)


if kind == "good":
    with zipfile.ZipFile(os.path.join(out, "good.zip"), "w", zipfile.ZIP_DEFLATED) as z:
        for arg in sys.argv[3:]:
            name, src = arg.split("=", 1)
            z.write(src, name)
elif kind == "pictures":
    import random
    rnd = random.Random(7)
    side = int(sys.argv[5])
    def noise():
        raw = b"".join(b"\x00" + bytes(rnd.getrandbits(8) for _ in range(side * 3)) for _ in range(side))
        def chunk(t, d):
            return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d) & 0xffffffff)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))
    write(sys.argv[3], [("com.game%d.png" % i, noise()) for i in range(int(sys.argv[4]))], zipfile.ZIP_STORED)
elif kind == "png":
    w, h = int(sys.argv[4]), int(sys.argv[5])
    open(os.path.join(out, sys.argv[3]), "wb").write(png(w, h, (200, 40, 40)))
elif kind == "hostile":
    pic = png(4, 4, (10, 200, 10))
    def link(name, target):
        i = zipfile.ZipInfo(name)
        i.create_system = 3
        i.external_attr = (0o120777 << 16)
        return (i, target)
    write("absolute.zip", [("ok.png", pic), ("/tmp/evil.png", pic)])
    write("dotdot.zip", [("ok.png", pic), ("../evil.png", pic)])
    write("nested_dotdot.zip", [("a/../../evil.png", pic)])
    write("backslash.zip", [("..\\evil.png", pic)])
    write("drive.zip", [("C:/evil.png", pic)])
    write("link.zip", [("ok.png", pic), link("evil.png", "/etc/passwd")])
    write("bomb.zip", [("bomb.png", b"\x00" * (40 << 20))])
    write("many.zip", [("p%03d.png" % i, pic) for i in range(200)])
    good = os.path.join(out, "plain.zip")
    write("plain.zip", [("a.png", pic), ("b.png", pic * 50)])
    data = open(good, "rb").read()
    open(os.path.join(out, "truncated.zip"), "wb").write(data[: len(data) // 2])
    open(os.path.join(out, "garbage.zip"), "wb").write(b"PK\x03\x04" + b"\x11" * 300)
