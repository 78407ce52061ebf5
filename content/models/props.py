"""Props: roadside trees and bushes (`prop_<kind>`, drawn by the thousand as copies, each with a far
version), the garage's workshop pieces and the menus' pictures' own models.

Trees and bushes: origin at the foot, materials Bark and Leaves (the game lets snow lie on the
leaves). Workshop pieces: origin at their foot, against a wall behind them (-z).
"""
import math

from glb import Model, rot_x, rot_y, rot_z

LEAVES = ((1.0, 1.0, 1.0), (0, 0, 0), 0.1)
BARK = ((0.36, 0.27, 0.19), (0, 0, 0), 0.05)


def _lump(seed, d):
    key = (round(d[0] * 97) * 131 + round(d[1] * 97) * 17 + round(d[2] * 97) * 7919 + seed * 31) & 0xffffffff
    key = (key * 747796405 + 2891336453) & 0xffffffff
    key ^= key >> 16
    key = (key * 0x7feb352d) & 0xffffffff
    key ^= key >> 15
    return (key & 0xffff) / 65535.0


def crown(m, mat, centre, radii, seed, splits=1):
    """A lumpy ball of flat faces: an octahedron split `splits` times, corners pushed in and out."""
    corners = [(1, 0, 0), (-1, 0, 0), (0, 1, 0), (0, -1, 0), (0, 0, 1), (0, 0, -1)]
    faces = [(0, 2, 4), (4, 2, 1), (1, 2, 5), (5, 2, 0), (4, 3, 0), (1, 3, 4), (5, 3, 1), (0, 3, 5)]
    tris = [tuple(corners[i] for i in f) for f in faces]
    for _ in range(splits):
        out = []
        for a, b, c in tris:
            ab = tuple((a[i] + b[i]) / 2 for i in range(3))
            bc = tuple((b[i] + c[i]) / 2 for i in range(3))
            ca = tuple((c[i] + a[i]) / 2 for i in range(3))
            out += [(a, ab, ca), (ab, b, bc), (ca, bc, c), (ab, bc, ca)]
        tris = out

    def place(d):
        n = math.sqrt(sum(x * x for x in d))
        d = tuple(x / n for x in d)
        r = 0.8 + 0.35 * _lump(seed, d)
        return tuple(centre[i] + d[i] * radii[i] * r for i in range(3))

    for a, b, c in tris:
        pa, pb, pc = place(a), place(b), place(c)
        mid = tuple((pa[i] + pb[i] + pc[i]) / 3 - centre[i] for i in range(3))
        # Faces shade flat; slightly lighter towards the top, as sunlit leaves are.
        shade = 0.85 + 0.25 * max(0.0, mid[1] / radii[1])
        with m.tint(tuple(min(1.0, c * shade) for c in m.colour[:3])):
            m.tri(mat, pa, pb, pc, normals=[_face_normal(pa, pb, pc, mid)] * 3)


def _face_normal(a, b, c, out):
    u = (b[0] - a[0], b[1] - a[1], b[2] - a[2])
    v = (c[0] - a[0], c[1] - a[1], c[2] - a[2])
    n = (u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0])
    if n[0] * out[0] + n[1] * out[1] + n[2] * out[2] < 0:
        n = (-n[0], -n[1], -n[2])
    length = math.sqrt(sum(x * x for x in n)) or 1.0
    return (n[0] / length, n[1] / length, n[2] / length)


def tree_model(kind, far=False):
    m = Model("prop_" + kind + ("_far" if far else ""))
    m.material("Bark", *BARK)
    m.material("Leaves", *LEAVES, tinted=True)
    sides = 5 if far else 8
    if kind == "broadleaf":
        m.cylinder("Bark", (0, 1.5, 0), "y", 0.2, 3.0, sides)
        if not far:
            m.tube("Bark", [(0, 2.4, 0), (0.7, 3.4, 0.2), (1.2, 3.9, 0.3)], 0.09, 5)
            m.tube("Bark", [(0, 2.6, 0), (-0.6, 3.6, -0.4)], 0.08, 5)
        with m.tint((0.26, 0.5, 0.2)):
            crown(m, "Leaves", (0, 4.6, 0), (2.6, 2.2, 2.6), 3, 1)
            if not far:
                crown(m, "Leaves", (1.1, 5.6, 0.4), (1.7, 1.5, 1.7), 4, 1)
                crown(m, "Leaves", (-1.0, 5.3, -0.6), (1.6, 1.4, 1.6), 5, 1)
    elif kind == "fir":
        m.cylinder("Bark", (0, 1.0, 0), "y", 0.18, 2.0, sides)
        with m.tint((0.16, 0.36, 0.22)):
            tiers = [(1.2, 2.4, 2.6), (2.7, 1.9, 2.4), (4.1, 1.4, 2.3), (5.4, 0.9, 2.0)] if not far else [(1.2, 2.3, 6.0)]
            for y, r, h in tiers:
                m.lathe("Leaves", (0, y, 0), "y", [(0.0, 0.0), (0.0, r), (h * 0.25, r * 0.9), (h, 0.0)], sides, smooth=False)
    elif kind == "poplar":
        m.cylinder("Bark", (0, 1.2, 0), "y", 0.17, 2.4, sides)
        with m.tint((0.3, 0.55, 0.22)):
            crown(m, "Leaves", (0, 5.2, 0), (1.3, 4.2, 1.3), 7, 1)
    else:  # shrub: a low round bush with a second lump
        with m.tint((0.24, 0.46, 0.2)):
            crown(m, "Leaves", (0, 0.6, 0), (0.95, 0.7, 0.95), 9, 1)
            if not far:
                crown(m, "Leaves", (0.55, 0.5, 0.3), (0.6, 0.5, 0.6), 10, 1)
        m.cylinder("Bark", (0, 0.1, 0), "y", 0.06, 0.2, 4)
    return m


def models():
    out = []
    for kind in ("broadleaf", "fir", "poplar", "shrub"):
        out += [tree_model(kind), tree_model(kind, far=True)]
    return out
