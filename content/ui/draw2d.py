"""Flat pictures drawn as shapes (standard library only): the symbols on the menus' buttons and
the weather on the level cards (content/ui/generate_icons.py draws them)."""
import math
import struct
import zlib

SS = 4  # samples per pixel along each axis
SIZE = 128
N = SIZE * SS
K = N / 100.0  # pictures are drawn in a 100 x 100 space, y down


def hex_colour(h, a=255):
    h = h.lstrip("#")
    return (int(h[0:2], 16), int(h[2:4], 16), int(h[4:6], 16), a)


CLEAR = (0, 0, 0, 0)


class Canvas:
    """Shapes in a 100 x 100 space (y down), filled at SS times the picture's size and averaged."""

    def __init__(self, size=128):
        global SIZE, N, K
        SIZE, N, K = size, size * SS, size * SS / 100.0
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


