#!/usr/bin/env python3
"""A small software renderer for the game's .glb models (standard library only).

    python3 content/models/raster.py MODEL.glb OUT.png [--size 480x360] [--yaw 35] [--pitch 18]
        [--paint R,G,B] [--rim R,G,B]

Draws a model lit like the game's garage (a sun, a sky and ground ambient, highlights and a sky
reflection on smooth materials) onto a clear background. The menus' pictures are made with it
(content/ui/generate_icons.py), and it serves a modeller as a quick look at a file.
"""
import math
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from glb import read_glb  # noqa: E402


def _sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def _dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def _cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def _norm(v):
    length = math.sqrt(_dot(v, v))
    return (0.0, 1.0, 0.0) if length < 1e-12 else (v[0] / length, v[1] / length, v[2] / length)


class Camera:
    def __init__(self, eye, target, fov=30.0, width=256, height=256):
        self.eye, self.width, self.height = eye, width, height
        f = _norm(_sub(target, eye))
        r = _norm(_cross(f, (0, 1, 0)))
        u = _cross(r, f)
        self.f, self.r, self.u = f, r, u
        self.k = 0.5 * height / math.tan(math.radians(fov) / 2)

    def project(self, p):
        d = _sub(p, self.eye)
        z = _dot(d, self.f)
        if z < 1e-3:
            return None
        return (self.width / 2 + _dot(d, self.r) * self.k / z, self.height / 2 - _dot(d, self.u) * self.k / z, z)


def frame_camera(tris, yaw, pitch, fov, width, height, margin=1.08):
    """A camera at yaw/pitch (degrees) looking at the model, moved until the model's picture is
    centred and fills the frame but for `margin` (1.1: a tenth free)."""
    lo = [min(t[k][i] for t in tris for k in range(3)) for i in range(3)]
    hi = [max(t[k][i] for t in tris for k in range(3)) for i in range(3)]
    centre = tuple((lo[i] + hi[i]) / 2 for i in range(3))
    radius = math.sqrt(sum((hi[i] - lo[i]) ** 2 for i in range(3))) / 2
    ya, pa = math.radians(yaw), math.radians(pitch)
    d = (math.sin(ya) * math.cos(pa), math.sin(pa), math.cos(ya) * math.cos(pa))
    half = math.radians(fov) / 2 * min(1.0, width / height)
    dist = radius / math.sin(half)
    pts = [v for t in tris for v in t[:3]]
    if len(pts) > 3000:  # a sample is enough to frame by
        pts = pts[::len(pts) // 3000]
    target = centre
    for _ in range(4):
        eye = tuple(target[i] + d[i] * dist for i in range(3))
        cam = Camera(eye, target, fov, width, height)
        proj = [cam.project(p) for p in pts]
        proj = [q for q in proj if q]
        if not proj:
            break
        x0, x1 = min(q[0] for q in proj), max(q[0] for q in proj)
        y0, y1 = min(q[1] for q in proj), max(q[1] for q in proj)
        # Centre the picture: move the target by the offset at the model's depth, then the distance.
        depth = _dot(_sub(target, eye), cam.f)
        dx = ((x0 + x1) / 2 - width / 2) / cam.k * depth
        dy = ((y0 + y1) / 2 - height / 2) / cam.k * depth
        target = tuple(target[i] + cam.r[i] * dx - cam.u[i] * dy for i in range(3))
        fill = max((x1 - x0) / width, (y1 - y0) / height)
        dist *= fill * margin
    eye = tuple(target[i] + d[i] * dist for i in range(3))
    return Camera(eye, target, fov, width, height), centre, radius


SUN = _norm((0.45, 0.8, 0.55))
SKY = (0.62, 0.68, 0.78)
GROUND = (0.3, 0.28, 0.26)


def shade(colour, n, view, smooth, emission):
    """Linear-light shading, a little like the game's: returns linear rgb."""
    base = tuple(c * c for c in colour[:3])
    t = n[1] * 0.5 + 0.5
    amb = tuple(GROUND[i] + (SKY[i] - GROUND[i]) * t for i in range(3))
    nl = max(0.0, _dot(n, SUN))
    h = _norm((SUN[0] + view[0], SUN[1] + view[1], SUN[2] + view[2]))
    specular = (max(0.0, _dot(n, h)) ** (8 + 120 * smooth)) * smooth
    # The sky in smooth surfaces: bright above the horizon, dark below, stronger at grazing angles.
    rv = tuple(2 * _dot(n, view) * n[i] - view[i] for i in range(3))
    fres = smooth * (0.25 + 0.75 * (1 - max(0.0, _dot(n, view))) ** 3)
    env = 0.95 if rv[1] > 0.02 else 0.12
    out = []
    for i in range(3):
        c = base[i] * (amb[i] * 0.55 + 1.05 * nl) + specular * 1.2
        c = c * (1 - fres * 0.7) + env * fres * 0.7 * (0.6 + 0.4 * base[i])
        out.append(c + emission[i] * emission[i])
    return out


def render(parts, width, height, yaw=35.0, pitch=18.0, fov=28.0, overrides=None, ss=2, margin=1.08, shadow=True):
    """parts: read_glb()'s result. overrides: material name -> rgb. Returns top-down RGBA bytes."""
    overrides = overrides or {}
    W, H = width * ss, height * ss
    all_tris = [t for _, ts in parts for t in ts]
    cam, centre, radius = frame_camera(all_tris, yaw, pitch, fov, W, H, margin)
    zbuf = [1e30] * (W * H)
    col = [None] * (W * H)
    floor_y = min(t[k][1] for t in all_tris for k in range(3))
    # A soft shadow straight below on the ground plane: the model's footprint, blurred later.
    shadow_mask = bytearray(W * H) if shadow else None
    for info, tris in parts:
        colour = overrides.get(info["name"], info["color"][:3])
        smooth = max(0.0, min(1.0, info["smoothness"]))
        for t in tris:
            p = [cam.project(t[k]) for k in range(3)]
            if None in p:
                continue
            (x0, y0, z0), (x1, y1, z1), (x2, y2, z2) = p
            area = (x1 - x0) * (y2 - y0) - (y1 - y0) * (x2 - x0)
            if abs(area) < 1e-9:
                continue
            fn = _norm(_cross(_sub(t[1], t[0]), _sub(t[2], t[0])))
            if _dot(fn, _sub(cam.eye, t[0])) < 0:
                continue  # back face: the game culls it too
            if shadow_mask is not None:
                s = [cam.project((t[k][0], floor_y, t[k][2])) for k in range(3)]
                if None not in s:
                    _fill(shadow_mask, W, H, s)
            ns = [t[3 + k] or fn for k in range(3)]
            cs = [t[6 + k] for k in range(3)]
            minx, maxx = max(0, int(min(x0, x1, x2))), min(W - 1, int(max(x0, x1, x2)) + 1)
            miny, maxy = max(0, int(min(y0, y1, y2))), min(H - 1, int(max(y0, y1, y2)) + 1)
            inv = 1.0 / area
            lit = {}
            for y in range(miny, maxy + 1):
                py = y + 0.5
                row = y * W
                for x in range(minx, maxx + 1):
                    px = x + 0.5
                    w0 = ((x1 - px) * (y2 - py) - (y1 - py) * (x2 - px)) * inv
                    w1 = ((x2 - px) * (y0 - py) - (y2 - py) * (x0 - px)) * inv
                    w2 = 1.0 - w0 - w1
                    if w0 < 0 or w1 < 0 or w2 < 0:
                        continue
                    z = 1.0 / (w0 / z0 + w1 / z1 + w2 / z2)
                    if z >= zbuf[row + x]:
                        continue
                    zbuf[row + x] = z
                    # Shade at the corners (cached per triangle) and blend: cheap and smooth enough.
                    key = 0
                    if key not in lit:
                        view = _norm(_sub(cam.eye, t[0]))
                        lit[key] = [shade([colour[i] * cs[k][i] for i in range(3)], _norm(ns[k]), view, smooth,
                                          info["emission"]) for k in range(3)]
                    c0, c1, c2 = lit[key]
                    col[row + x] = (c0[0] * w0 + c1[0] * w1 + c2[0] * w2, c0[1] * w0 + c1[1] * w1 + c2[1] * w2,
                                    c0[2] * w0 + c1[2] * w1 + c2[2] * w2)
    # Down-sample, encode (gamma 2) and lay the shadow under the model.
    out = bytearray(width * height * 4)
    blur = _blur(shadow_mask, W, H, 6 * ss) if shadow_mask is not None else None
    for y in range(height):
        for x in range(width):
            r = g = b = a = 0.0
            sh = 0.0
            for j in range(ss):
                for i in range(ss):
                    k = (y * ss + j) * W + x * ss + i
                    c = col[k]
                    if c is not None:
                        r += min(1.0, c[0]) ** 0.5
                        g += min(1.0, c[1]) ** 0.5
                        b += min(1.0, c[2]) ** 0.5
                        a += 1.0
                    elif blur is not None:
                        sh += blur[k] / 255.0
            n = ss * ss
            o = (y * width + x) * 4
            if a > 0:
                r, g, b = r / a, g / a, b / a
            alpha = a / n + (sh / n) * 0.45 * (1 - a / n)
            out[o:o + 4] = bytes((int(r * 255 + 0.5), int(g * 255 + 0.5), int(b * 255 + 0.5), int(min(1.0, alpha) * 255 + 0.5)))
    return out


def _fill(mask, W, H, p):
    (x0, y0, _), (x1, y1, _), (x2, y2, _) = p
    area = (x1 - x0) * (y2 - y0) - (y1 - y0) * (x2 - x0)
    if abs(area) < 1e-9:
        return
    inv = 1.0 / area
    for y in range(max(0, int(min(y0, y1, y2))), min(H, int(max(y0, y1, y2)) + 1)):
        py = y + 0.5
        for x in range(max(0, int(min(x0, x1, x2))), min(W, int(max(x0, x1, x2)) + 1)):
            px = x + 0.5
            w0 = ((x1 - px) * (y2 - py) - (y1 - py) * (x2 - px)) * inv
            w1 = ((x2 - px) * (y0 - py) - (y2 - py) * (x0 - px)) * inv
            if w0 >= 0 and w1 >= 0 and w0 + w1 <= 1:
                mask[y * W + x] = 255


def _blur(mask, W, H, r):
    """Box blur, twice, in both directions."""
    cur = list(mask)
    for _ in range(2):
        nxt = [0] * (W * H)
        for y in range(H):
            acc, row = 0, y * W
            for x in range(-r, W + r):
                if 0 <= x + r < W:
                    acc += cur[row + x + r]
                if 0 <= x - r - 1 < W:
                    acc -= cur[row + x - r - 1]
                if 0 <= x < W:
                    nxt[row + x] = acc // (2 * r + 1)
        cur2 = [0] * (W * H)
        for x in range(W):
            acc = 0
            for y in range(-r, H + r):
                if 0 <= y + r < H:
                    acc += nxt[(y + r) * W + x]
                if 0 <= y - r - 1 < H:
                    acc -= nxt[(y - r - 1) * W + x]
                if 0 <= y < H:
                    cur2[y * W + x] = acc // (2 * r + 1)
        cur = cur2
    return cur


def write_png(path, width, height, rgba):
    raw = b"".join(b"\x00" + bytes(rgba[y * width * 4:(y + 1) * width * 4]) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def main(argv):
    if len(argv) < 3:
        print(__doc__)
        return 2
    size, yaw, pitch, overrides = (480, 360), 35.0, 18.0, {}
    args = argv[3:]
    while args:
        k, v = args[0], args[1]
        args = args[2:]
        if k == "--size":
            size = tuple(int(x) for x in v.split("x"))
        elif k == "--yaw":
            yaw = float(v)
        elif k == "--pitch":
            pitch = float(v)
        elif k in ("--paint", "--rim"):
            overrides["Paint" if k == "--paint" else "Rim"] = tuple(float(x) for x in v.split(","))
    rgba = render(read_glb(argv[1]), size[0], size[1], yaw, pitch, overrides=overrides)
    write_png(argv[2], size[0], size[1], rgba)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
