#!/usr/bin/env python3
"""Draws the cargo pictures of the job cards as small PNGs in cargo/ next to this script.

    python3 content/ui/generate_cargo_icons.py

One 128 x 128 picture per cargo kind, named after it (CargoBoxes.png, ...), on a clear background
with a soft shadow so it reads on any card. An artist's picture of the same name and size can
replace any of them. Standard library only: shapes are filled at four times the size and averaged.
"""
import math
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "cargo")
SIZE = 128
SS = 4  # samples per pixel along each axis
N = SIZE * SS
K = N / 100.0  # pictures are drawn in a 100 x 100 space, y down


def hex_colour(h, a=255):
    h = h.lstrip("#")
    return (int(h[0:2], 16), int(h[2:4], 16), int(h[4:6], 16), a)


CLEAR = (0, 0, 0, 0)


class Canvas:
    def __init__(self):
        self.px = bytearray(N * N * 4)

    def span(self, y, x0, x1, c):
        x0 = max(0, int(math.ceil(x0 - 0.5)))
        x1 = min(N, int(math.ceil(x1 - 0.5)))
        if x1 > x0 and 0 <= y < N:
            i = (y * N + x0) * 4
            self.px[i:i + (x1 - x0) * 4] = bytes(c) * (x1 - x0)

    def polygon(self, pts, c):
        p = [(x * K, y * K) for x, y in pts]
        ys = [y for _, y in p]
        for y in range(max(0, int(min(ys))), min(N, int(max(ys)) + 1)):
            sy = y + 0.5
            xs = []
            for (ax, ay), (bx, by) in zip(p, p[1:] + p[:1]):
                if (ay <= sy < by) or (by <= sy < ay):
                    xs.append(ax + (sy - ay) * (bx - ax) / (by - ay))
            xs.sort()
            for i in range(0, len(xs) - 1, 2):
                self.span(y, xs[i], xs[i + 1], c)

    def ellipse(self, cx, cy, rx, ry, c):
        cx, cy, rx, ry = cx * K, cy * K, rx * K, ry * K
        for y in range(max(0, int(cy - ry)), min(N, int(cy + ry) + 1)):
            t = (y + 0.5 - cy) / ry
            if abs(t) >= 1:
                continue
            w = rx * math.sqrt(1 - t * t)
            self.span(y, cx - w, cx + w, c)

    def circle(self, cx, cy, r, c):
        self.ellipse(cx, cy, r, r, c)

    def rect(self, x0, y0, x1, y1, c):
        self.polygon([(x0, y0), (x1, y0), (x1, y1), (x0, y1)], c)

    def rounded(self, x0, y0, x1, y1, r, c):
        self.rect(x0 + r, y0, x1 - r, y1, c)
        self.rect(x0, y0 + r, x1, y1 - r, c)
        for cx, cy in ((x0 + r, y0 + r), (x1 - r, y0 + r), (x0 + r, y1 - r), (x1 - r, y1 - r)):
            self.circle(cx, cy, r, c)

    def line(self, x0, y0, x1, y1, w, c):
        dx, dy = x1 - x0, y1 - y0
        n = math.hypot(dx, dy) or 1.0
        ox, oy = -dy / n * w / 2, dx / n * w / 2
        self.polygon([(x0 + ox, y0 + oy), (x1 + ox, y1 + oy), (x1 - ox, y1 - oy), (x0 - ox, y0 - oy)], c)

    def framed(self, x0, y0, x1, y1, edge, fill, t=2.0, r=0.0):
        if r > 0:
            self.rounded(x0, y0, x1, y1, r, edge)
            self.rounded(x0 + t, y0 + t, x1 - t, y1 - t, max(0.1, r - t), fill)
        else:
            self.rect(x0, y0, x1, y1, edge)
            self.rect(x0 + t, y0 + t, x1 - t, y1 - t, fill)

    def png(self, path):
        # Average the samples with premultiplied alpha, then lay a soft shadow under the picture.
        out = [[0.0] * 4 for _ in range(SIZE * SIZE)]
        px = self.px
        for y in range(N):
            row = (y // SS) * SIZE
            base = y * N * 4
            for x in range(N):
                i = base + x * 4
                a = px[i + 3]
                if not a:
                    continue
                o = out[row + x // SS]
                o[0] += px[i] * a
                o[1] += px[i + 1] * a
                o[2] += px[i + 2] * a
                o[3] += a
        n = SS * SS
        alpha = [o[3] / n / 255.0 for o in out]
        raw = bytearray()
        for y in range(SIZE):
            raw.append(0)
            for x in range(SIZE):
                o = out[y * SIZE + x]
                a = alpha[y * SIZE + x]
                sx, sy = x - 3, y - 3
                s = alpha[sy * SIZE + sx] * 0.45 if sx >= 0 and sy >= 0 else 0.0
                total = a + s * (1 - a)
                if total <= 0:
                    raw += b"\0\0\0\0"
                    continue
                # The picture's colour over a black shadow.
                col = [(o[k] / o[3] if o[3] else 0.0) * a / total for k in range(3)]
                raw += bytes(int(round(min(255.0, v))) for v in col) + bytes([int(round(total * 255))])
        def chunk(tag, data):
            return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)
        png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0))
        png += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
        with open(path, "wb") as f:
            f.write(png)


def wheel(c, x, y, r):
    c.circle(x, y, r, hex_colour("#1d1f22"))
    c.circle(x, y, r * 0.45, hex_colour("#a9afb6"))


def end_on_stack(c, edge, face, inner, hole):
    # Three, two and one round ends piled up.
    for cx, cy in ((22, 78), (50, 78), (78, 78), (36, 54), (64, 54), (50, 30)):
        c.circle(cx, cy, 14, edge)
        c.circle(cx, cy, 12, face)
        c.circle(cx, cy, 7.5, inner)
        c.circle(cx, cy, 6.2, hole)


def bolt(c, x, y, s, col):
    pts = [(0.55, 0), (0.1, 0.55), (0.42, 0.55), (0.25, 1), (0.9, 0.38), (0.55, 0.38), (0.8, 0)]
    c.polygon([(x + px * s, y + py * s) for px, py in pts], col)


def drop(c, cx, cy, r, col):
    c.circle(cx, cy, r, col)
    c.polygon([(cx, cy - r * 2.1), (cx - r * 0.93, cy - r * 0.36), (cx + r * 0.93, cy - r * 0.36)], col)


def cargo_boxes(c):
    edge, face, tape = hex_colour("#7a5128"), hex_colour("#c9935a"), hex_colour("#ecd3a3")
    for x0, y0 in ((8, 50), (52, 50), (30, 12)):
        c.framed(x0, y0, x0 + 40, y0 + 38, edge, face, 2.5)
        c.rect(x0 + 17, y0 + 2.5, x0 + 23, y0 + 16, tape)
        c.rect(x0 + 6, y0 + 28, x0 + 16, y0 + 31, edge)


def car_transport(c):
    body, edge, glass = hex_colour("#d8413a"), hex_colour("#7d1e1a"), hex_colour("#a9d8f2")
    c.polygon([(6, 70), (6, 54), (14, 48), (28, 46), (38, 28), (68, 28), (80, 46), (92, 50), (94, 70)], edge)
    c.polygon([(9, 67), (9, 56), (16, 51), (30, 49), (40, 31), (66, 31), (78, 49), (90, 53), (91, 67)], body)
    c.polygon([(36, 47), (43, 34), (52, 34), (52, 47)], glass)
    c.polygon([(56, 47), (56, 34), (64, 34), (73, 47)], glass)
    c.rect(86, 54, 91, 58, hex_colour("#ffe9a0"))
    wheel(c, 27, 70, 11)
    wheel(c, 73, 70, 11)
    c.rect(4, 84, 96, 89, hex_colour("#5b6470"))


def cimentic_pipes(c):
    end_on_stack(c, hex_colour("#66665f"), hex_colour("#c2c1b8"), hex_colour("#7d7c75"), hex_colour("#2f2f2c"))


def electric_solar(c):
    frame, cell, grid = hex_colour("#d4dbe4"), hex_colour("#2557b0"), hex_colour("#6f9be0")
    c.line(40, 66, 34, 90, 4, hex_colour("#8a939e"))
    c.line(62, 62, 70, 90, 4, hex_colour("#8a939e"))
    quad = [(8, 38), (70, 26), (86, 64), (20, 78)]
    c.polygon(quad, frame)
    inner = [(12, 40.5), (68, 29.5), (82.5, 62), (22, 74.5)]
    c.polygon(inner, cell)
    for t in (1 / 3, 2 / 3):
        a = [inner[0][k] + (inner[1][k] - inner[0][k]) * t for k in (0, 1)]
        b = [inner[3][k] + (inner[2][k] - inner[3][k]) * t for k in (0, 1)]
        c.line(a[0], a[1], b[0], b[1], 1.6, grid)
    for t in (1 / 3, 2 / 3):
        a = [inner[0][k] + (inner[3][k] - inner[0][k]) * t for k in (0, 1)]
        b = [inner[1][k] + (inner[2][k] - inner[1][k]) * t for k in (0, 1)]
        c.line(a[0], a[1], b[0], b[1], 1.6, grid)
    bolt(c, 66, 5, 28, hex_colour("#3d2f00"))
    bolt(c, 64, 3, 28, hex_colour("#ffd23a"))


def fork_lift(c):
    yellow, dark = hex_colour("#f2b51d"), hex_colour("#2a2d31")
    c.rect(20, 6, 27, 82, dark)
    c.rect(4, 76, 27, 81, dark)
    c.rect(12, 60, 27, 64, hex_colour("#6a7079"))
    c.line(38, 44, 42, 14, 3.5, dark)
    c.line(72, 44, 70, 14, 3.5, dark)
    c.rect(36, 11, 76, 16, dark)
    c.framed(30, 42, 80, 78, hex_colour("#8c6400"), yellow, 2.5, 4)
    c.rounded(74, 50, 90, 78, 5, hex_colour("#c98f00"))
    c.rect(36, 48, 56, 60, hex_colour("#8cc6e8"))
    wheel(c, 42, 80, 10)
    wheel(c, 72, 80, 10)


def fruits(c):
    crate, plank = hex_colour("#8a5a2b"), hex_colour("#b9814a")
    leaf = hex_colour("#3e9b3a")
    for cx, cy, r, col in ((27, 52, 14, "#d8342b"), (73, 52, 14, "#e0a21d"), (50, 46, 16, "#f07f1a")):
        c.circle(cx, cy, r, hex_colour(col))
        c.circle(cx - r * 0.35, cy - r * 0.35, r * 0.22, (255, 255, 255, 110))
        c.line(cx, cy - r + 1, cx + 2, cy - r - 6, 2.2, hex_colour("#5b3a1a"))
        c.ellipse(cx + 6, cy - r - 3, 5, 2.4, leaf)
    c.rect(8, 58, 92, 90, crate)
    for y in (61, 71, 81):
        c.rect(11, y, 89, y + 7, plank)


def generator(c):
    body, edge = hex_colour("#3d9a48"), hex_colour("#1f5527")
    c.rect(66, 14, 72, 30, hex_colour("#4a4f56"))
    c.framed(10, 26, 90, 80, edge, body, 2.5, 5)
    c.framed(18, 36, 48, 70, hex_colour("#22262b"), hex_colour("#cfd5dc"), 2)
    for x, y in ((27, 46), (39, 46)):
        c.circle(x, y, 5, hex_colour("#22262b"))
        c.circle(x, y, 3.6, hex_colour("#f5f5f5"))
    c.rect(23, 58, 43, 63, hex_colour("#d8342b"))
    bolt(c, 54, 34, 34, hex_colour("#ffd23a"))
    c.rect(6, 80, 94, 87, hex_colour("#2a2d31"))


def cog(c, cx, cy, r_out, r_in, teeth, col, hole):
    pts = []
    for i in range(teeth * 4):
        a = (i / (teeth * 4.0)) * 2 * math.pi
        r = r_out if (i % 4) in (1, 2) else r_in
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    c.polygon(pts, col)
    c.circle(cx, cy, r_in * 0.45, hole)


def hardware_machine(c):
    cog(c, 40, 42, 32, 25, 10, hex_colour("#8d99a6"), CLEAR)
    c.circle(40, 42, 18, hex_colour("#aeb8c3"))
    c.circle(40, 42, 10, CLEAR)
    cog(c, 72, 74, 20, 15, 8, hex_colour("#e09a2b"), CLEAR)
    c.circle(72, 74, 6, CLEAR)


def industrial_machine(c):
    orange, dark, grey = hex_colour("#e0652b"), hex_colour("#2a2d31"), hex_colour("#9aa3ad")
    c.rect(8, 76, 92, 88, dark)
    c.framed(14, 10, 40, 78, hex_colour("#7c3414"), orange, 2.5)
    c.framed(14, 10, 84, 32, hex_colour("#7c3414"), orange, 2.5)
    c.rect(56, 32, 70, 54, grey)
    c.rect(50, 54, 76, 60, dark)
    c.rect(46, 64, 84, 76, grey)
    c.rect(20, 40, 34, 56, hex_colour("#22262b"))
    c.circle(24, 45, 2.5, hex_colour("#3ed14a"))
    c.circle(30, 45, 2.5, hex_colour("#d8342b"))
    c.rect(22, 50, 32, 53, hex_colour("#f2b51d"))


def milk(c):
    edge, white, blue = hex_colour("#7d8791"), hex_colour("#f3f5f7"), hex_colour("#3b7fd4")
    c.rounded(36, 6, 64, 14, 3, edge)
    c.polygon([(24, 36), (38, 18), (62, 18), (76, 36), (76, 86), (24, 86)], edge)
    c.polygon([(27, 37), (39.5, 21), (60.5, 21), (73, 37), (73, 83), (27, 83)], white)
    c.rect(27, 50, 73, 64, blue)
    c.line(20, 40, 27, 44, 4, edge)
    c.line(80, 40, 73, 44, 4, edge)
    c.circle(50, 57, 4, white)


def oil_drums(c):
    for x0, col, ribs in ((10, "#2f64b5", "#1d3f73"), (52, "#c0392b", "#74211a")):
        body, dark = hex_colour(col), hex_colour(ribs)
        c.rect(x0, 22, x0 + 38, 86, dark)
        c.rect(x0 + 2, 22, x0 + 36, 84, body)
        c.ellipse(x0 + 19, 86, 19, 5, dark)
        for y in (42, 64):
            c.rect(x0, y, x0 + 38, y + 3, dark)
        c.ellipse(x0 + 19, 22, 19, 5, dark)
        c.ellipse(x0 + 19, 22, 17, 3.8, hex_colour("#c7ccd3"))
        c.circle(x0 + 27, 22, 2, dark)
        c.rect(x0 + 6, 26, x0 + 10, 80, (255, 255, 255, 60))


def petroleum(c):
    drop(c, 44, 62, 27, hex_colour("#e88a1a"))
    drop(c, 44, 62, 23.5, hex_colour("#1f2226"))
    c.ellipse(34, 60, 4, 9, (255, 255, 255, 90))
    # A fuel can beside the drop.
    c.framed(66, 50, 94, 90, hex_colour("#6e1510"), hex_colour("#d8342b"), 2.5, 3)
    c.rect(72, 42, 80, 50, hex_colour("#2a2d31"))
    c.line(70, 56, 90, 84, 3, hex_colour("#ffd0a0"))
    c.line(90, 56, 70, 84, 3, hex_colour("#ffd0a0"))


def pump_jack(c):
    grey, dark, beam = hex_colour("#8a939e"), hex_colour("#2a2d31"), hex_colour("#d44a2a")
    c.rect(6, 84, 94, 90, dark)
    c.line(44, 86, 54, 36, 4.5, grey)
    c.line(66, 86, 54, 36, 4.5, grey)
    c.line(14, 52, 14, 86, 2.2, dark)
    c.line(76, 30, 76, 70, 3.2, grey)
    c.circle(76, 72, 9, dark)
    c.circle(76, 72, 3, grey)
    c.line(20, 40, 88, 28, 7, beam)
    c.polygon([(8, 30), (22, 34), (22, 46), (14, 56), (8, 50)], beam)
    c.circle(54, 36, 3.5, dark)
    c.rect(82, 60, 94, 84, hex_colour("#5b6470"))


def simple_container(c):
    body, dark = hex_colour("#d9622b"), hex_colour("#7e3413")
    c.rect(4, 24, 96, 82, dark)
    c.rect(6, 27, 94, 79, body)
    for x in range(12, 74, 7):
        c.rect(x, 29, x + 2.5, 77, hex_colour("#b04d1f"))
    c.rect(76, 27, 78, 79, dark)
    for x in (82, 89):
        c.rect(x, 29, x + 2, 77, hex_colour("#9a4119"))
    c.rect(80, 48, 92, 52, hex_colour("#c7ccd3"))
    c.rect(8, 82, 16, 88, dark)
    c.rect(84, 82, 92, 88, dark)


def steel(c):
    edge, face, light = hex_colour("#3d4650"), hex_colour("#8e9aa7"), hex_colour("#c3ccd6")
    c.polygon([(14, 12), (86, 12), (86, 28), (58, 28), (58, 72), (86, 72), (86, 88), (14, 88), (14, 72), (42, 72),
               (42, 28), (14, 28)], edge)
    c.polygon([(17, 15), (83, 15), (83, 25), (55, 25), (55, 75), (83, 75), (83, 85), (17, 85), (17, 75), (45, 75),
               (45, 25), (17, 25)], face)
    c.rect(17, 15, 83, 18, light)
    c.rect(45, 25, 48, 75, light)


def tree_logs(c):
    end_on_stack(c, hex_colour("#5a3819"), hex_colour("#dcad6e"), hex_colour("#b7864a"), hex_colour("#dcad6e"))
    for cx, cy in ((22, 78), (50, 78), (78, 78), (36, 54), (64, 54), (50, 30)):
        c.circle(cx, cy, 2.2, hex_colour("#7a5128"))


def vegetables(c):
    c.circle(64, 56, 26, hex_colour("#2f7d32"))
    c.circle(64, 56, 22, hex_colour("#6cc04a"))
    for a in (-2.2, -1.2, 0.0, 1.2, 2.2):
        c.line(64, 60, 64 + 18 * math.sin(a), 60 - 18 * math.cos(a), 1.8, hex_colour("#b8e69a"))
    carrot = [(8, 88), (20, 50), (34, 40), (42, 52)]
    c.polygon(carrot, hex_colour("#9a4a08"))
    c.polygon([(11, 84), (22, 52), (33, 44), (39, 53)], hex_colour("#f0801c"))
    for x, y in ((24, 62), (19, 74)):
        c.line(x, y, x + 6, y + 3, 1.4, hex_colour("#b5600f"))
    for dx, dy in ((-4, -14), (2, -16), (8, -12)):
        c.line(34, 42, 34 + dx, 42 + dy, 3, hex_colour("#3e9b3a"))
    c.circle(82, 84, 10, hex_colour("#d8342b"))
    c.ellipse(82, 75, 5, 2, hex_colour("#3e9b3a"))


def water_container(c):
    cage, tank = hex_colour("#7d8791"), hex_colour("#e6eef5")
    c.rect(42, 10, 58, 20, hex_colour("#3b7fd4"))
    c.rounded(14, 18, 86, 84, 6, tank)
    c.rect(14, 62, 86, 84, hex_colour("#7cc3ef"))
    for x in (14, 38, 62, 82):
        c.rect(x, 18, x + 4, 86, cage)
    for y in (18, 50, 82):
        c.rect(12, y, 88, y + 4, cage)
    c.rect(10, 86, 90, 92, hex_colour("#2a2d31"))
    drop(c, 50, 50, 13, hex_colour("#1f5fb8"))
    drop(c, 50, 50, 10.5, hex_colour("#4aa3ee"))
    c.ellipse(45, 49, 2.5, 4.5, (255, 255, 255, 150))


PICTURES = {
    "CargoBoxes": cargo_boxes,
    "CarTransport": car_transport,
    "CimenticPipes": cimentic_pipes,
    "ElectricSolarSupply": electric_solar,
    "ForkLiftMachine": fork_lift,
    "Fruits": fruits,
    "Generator": generator,
    "HardwareMachine": hardware_machine,
    "IndustrialMachine": industrial_machine,
    "MilkTransport": milk,
    "OilDrums": oil_drums,
    "Petroleum": petroleum,
    "PumpJackMachine": pump_jack,
    "SimpleContainer": simple_container,
    "SteelHardware": steel,
    "TreeLogs": tree_logs,
    "Vegetables": vegetables,
    "WaterContainer": water_container,
}


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, draw in PICTURES.items():
        c = Canvas()
        draw(c)
        c.png(os.path.join(OUT, name + ".png"))
        print("wrote", os.path.join(OUT, name + ".png"))


if __name__ == "__main__":
    main()
