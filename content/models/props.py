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


# ---- the garage: a workshop round the turntable at the origin (the camera stands at about
# (-11, 4.6, -8) looking at the truck, so the far walls are +x and +z) ----

HALL = 20.0     # half the hall's width
HEIGHT = 9.0    # to the trusses
YELLOW = (0.95, 0.72, 0.08)
BLACK = (0.07, 0.07, 0.08)
RED = (0.72, 0.1, 0.08)
BLUE = (0.16, 0.3, 0.58)


def workshop_materials(m):
    m.material("Wall", (1.0, 1.0, 1.0), (0, 0, 0), 0.2, tinted=True)
    m.material("Floor", (0.42, 0.46, 0.44), (0, 0, 0), 0.55)
    m.material("Paint", (1.0, 1.0, 1.0), (0, 0, 0), 0.55, tinted=True)
    m.material("Metal", (0.72, 0.73, 0.76), (0, 0, 0), 0.8, metallic=1.0)
    m.material("Light", (1.0, 0.98, 0.92), (1.0, 0.97, 0.88), 0.5)
    m.material("Glass", (0.55, 0.7, 0.82), (0.35, 0.45, 0.55), 0.9)


def hall(m):
    # Floor, and the lines painted on it: the bay round the turntable, its hazard ring, walkways.
    m.box("Floor", (0, -0.05, 0), (2 * HALL, 0.1, 2 * HALL))
    with m.tint(YELLOW):
        for sx in (-1, 1):
            m.box("Paint", (sx * 7.5, 0.004, 0), (0.18, 0.008, 15.18))
            m.box("Paint", (0, 0.004, sx * 7.5), (15.18, 0.008, 0.18))
        for side in (-1, 1):  # the walkway along the back wall
            m.box("Paint", (0, 0.004, HALL - 2.6 + side * 0.0), (2 * HALL - 1.0, 0.008, 0.14))
    for i in range(48):  # the ring round the turntable, yellow and black by turns
        a0, a1 = 2 * math.pi * i / 48, 2 * math.pi * (i + 1) / 48
        with m.tint(YELLOW if i % 2 else BLACK):
            m.lathe("Paint", (0, 0.005, 0), "y", [(0.0, 5.75), (0.0, 5.45)], 1, a0=a0, a1=a1)
    with m.tint(YELLOW):  # hatching in front of the roller door, and arrows to it
        for k in range(9):
            x0 = -5.0 + k * 1.25
            m.box("Paint", (x0, 0.004, HALL - 1.3), (0.25, 0.008, 2.4), rot_y(40))
        for z in (-10.0, -14.0):
            m.extrude("Paint", [(-0.35, z), (0.35, z), (0.35, z + 1.6), (0.9, z + 1.6), (0.0, z + 2.6), (-0.9, z + 1.6),
                                (-0.35, z + 1.6)], "y", 0.0, 0.008)
    # Walls: a painted block plinth, ribbed sheeting above, a band of windows high up.
    for axis, sign in (("x", 1), ("x", -1), ("z", 1), ("z", -1)):
        def put(center, size):
            if axis == "x":
                return (sign * center[2], center[1], center[0]), (size[2], size[1], size[0])
            return (center[0], center[1], sign * center[2]), size
        with m.tint((0.42, 0.48, 0.55)):
            c, s = put((0, 0.7, HALL - 0.15), (2 * HALL, 1.4, 0.3))
            m.box("Wall", c, s)
        with m.tint((0.82, 0.83, 0.85)):
            c, s = put((0, (1.4 + HEIGHT) / 2, HALL), (2 * HALL, HEIGHT - 1.4, 0.1))
            m.box("Wall", c, s)
        with m.tint((0.74, 0.75, 0.78)):
            for k in range(-39, 40, 2):
                c, s = put((k * 0.5, (1.4 + HEIGHT) / 2, HALL - 0.07), (0.12, HEIGHT - 1.4, 0.06))
                m.box("Wall", c, s)
        with m.tint(YELLOW):
            c, s = put((0, 1.45, HALL - 0.33), (2 * HALL, 0.1, 0.05))
            m.box("Wall", c, s)
        if axis == "x" and sign > 0 or axis == "z" and sign < 0:
            for k in range(-3, 4):
                c, s = put((k * 5.0, 7.4, HALL - 0.12), (3.2, 1.3, 0.05))
                m.box("Glass", c, s)
    # The roller door in the +z wall, its slats and the striped posts.
    with m.tint((0.6, 0.62, 0.66)):
        m.box("Wall", (0, 3.1, HALL - 0.18), (10.0, 6.2, 0.12))
    with m.tint((0.5, 0.52, 0.56)):
        for k in range(24):
            m.box("Wall", (0, 0.15 + k * 0.26, HALL - 0.25), (10.0, 0.05, 0.04))
    for sx in (-1, 1):
        for k in range(12):
            with m.tint(YELLOW if k % 2 else BLACK):
                m.box("Paint", (sx * 5.3, 0.25 + k * 0.5, HALL - 0.3), (0.5, 0.5, 0.3))
    with m.tint((0.3, 0.3, 0.32)):
        m.box("Wall", (0, 6.5, HALL - 0.3), (11.2, 0.6, 0.5))
    # The roof: trusses across, their lamps under them, and the dark ceiling.
    with m.tint((0.2, 0.21, 0.23)):
        m.box("Wall", (0, HEIGHT + 1.6, 0), (2 * HALL, 0.1, 2 * HALL))
    for z in range(-16, 17, 8):
        for y in (HEIGHT, HEIGHT + 1.4):
            m.box("Metal", (0, y, z), (2 * HALL, 0.18, 0.18))
        for k in range(-9, 10):
            x = k * 2.0
            m.box("Metal", (x + 0.5, HEIGHT + 0.7, z), (0.08, 1.6, 0.08), rot_z(35 if k % 2 else -35))
        for x in (-8.0, 0.0, 8.0):
            with m.tint((0.3, 0.3, 0.32)):
                m.box("Wall", (x, HEIGHT - 0.25, z), (3.2, 0.12, 0.5))
            m.box("Light", (x, HEIGHT - 0.32, z), (3.0, 0.02, 0.36))
    # Pipes along the back wall, a hose reel and an extinguisher.
    for y, tint in ((5.2, (0.75, 0.2, 0.12)), (5.5, (0.2, 0.45, 0.75))):
        with m.tint(tint):
            m.tube("Paint", [(-HALL + 0.5, y, HALL - 0.35), (HALL - 0.5, y, HALL - 0.35)], 0.07, 8)
    with m.tint(RED):
        m.cylinder("Paint", (HALL - 0.4, 1.3, 6.0), "y", 0.12, 0.6, 12)
        m.lathe("Paint", (HALL - 0.45, 2.6, 2.0), "x", [(-0.1, 0.0), (-0.1, 0.45), (0.1, 0.45), (0.1, 0.0)], 16)


def tool_chest(m, at, turn):
    with m.place(at, rot_y(turn)):
        with m.tint(RED):
            m.rounded_box("Paint", (0, 0.55, 0), (1.4, 1.0, 0.6), 0.03, 1)
            m.rounded_box("Paint", (0, 1.35, -0.05), (1.4, 0.6, 0.5), 0.03, 1)
        for k in range(5):
            with m.tint((0.1, 0.1, 0.1)):
                m.box("Paint", (0, 0.25 + k * 0.18, 0.302), (1.32, 0.012, 0.01))
            m.box("Metal", (0, 0.33 + k * 0.18, 0.31), (0.5, 0.025, 0.025))
        with m.tint((0.15, 0.15, 0.16)):
            for sx in (-1, 1):
                for sz in (-1, 1):
                    m.cylinder("Paint", (sx * 0.6, 0.05, sz * 0.22), "x", 0.05, 0.05, 8)


def workbench(m, at, turn):
    with m.place(at, rot_y(turn)):
        with m.tint((0.55, 0.38, 0.22)):
            m.box("Paint", (0, 0.9, 0), (2.6, 0.08, 0.8))
        with m.tint(BLUE):
            for sx in (-1, 1):
                m.box("Paint", (sx * 1.2, 0.45, 0), (0.08, 0.9, 0.7))
            m.box("Paint", (0, 0.25, 0), (2.4, 0.05, 0.7))
        with m.tint((0.35, 0.38, 0.4)):  # the pegboard and its tools
            m.box("Paint", (0, 1.7, -0.38), (2.6, 1.4, 0.03))
        for k in range(7):
            m.box("Metal", (-1.0 + k * 0.33, 1.75 + 0.1 * (k % 2), -0.34), (0.04, 0.45 + 0.1 * (k % 3), 0.03))
        with m.tint((0.25, 0.3, 0.35)):
            m.rounded_box("Paint", (0.9, 1.02, 0.2), (0.25, 0.16, 0.18), 0.02, 1)  # the vice


def tyre_stack(m, at, n):
    with m.place(at):
        for k in range(n):
            with m.tint((0.06, 0.06, 0.065)):
                m.lathe("Paint", (0.04 * (k % 2), 0.21 + k * 0.42, 0), "y", [(-0.2, 0.3), (-0.21, 0.45), (-0.18, 0.52),
                                                                            (0.18, 0.52), (0.21, 0.45), (0.2, 0.3)], 20)
            with m.tint((0.03, 0.03, 0.03)):
                m.lathe("Paint", (0.04 * (k % 2), 0.21 + k * 0.42, 0), "y", [(0.2, 0.3), (-0.2, 0.3)], 20)


def drum(m, at, tint):
    with m.place(at):
        with m.tint(tint):
            m.lathe("Paint", (0, 0, 0), "y", [(0.0, 0.0), (0.0, 0.29), (0.88, 0.29), (0.88, 0.0)], 16)
            for y in (0.3, 0.6):
                m.lathe("Paint", (0, y, 0), "y", [(-0.02, 0.29), (0.0, 0.302), (0.02, 0.29)], 16)


def shelving(m, at, turn):
    with m.place(at, rot_y(turn)):
        with m.tint(BLUE):
            for sx in (-1, 1):
                for sz in (-1, 1):
                    m.box("Paint", (sx * 1.45, 1.25, sz * 0.35), (0.06, 2.5, 0.06))
        for k in range(4):
            y = 0.2 + k * 0.75
            with m.tint((0.7, 0.45, 0.1)):
                m.box("Paint", (0, y, 0), (2.95, 0.05, 0.76))
            for j in range(4):  # boxes of parts, in a few colours
                tint = [(0.75, 0.6, 0.4), (0.2, 0.4, 0.7), (0.8, 0.78, 0.72), (0.65, 0.15, 0.12)][(k + j) % 4]
                with m.tint(tint):
                    m.box("Paint", (-1.05 + j * 0.7, y + 0.2, 0.02), (0.55, 0.35, 0.6))


def cone(m, at):
    with m.place(at):
        with m.tint((1.0, 0.42, 0.05)):
            m.lathe("Paint", (0, 0, 0), "y", [(0.04, 0.16), (0.75, 0.03), (0.76, 0.0)], 14)
            m.box("Paint", (0, 0.02, 0), (0.42, 0.04, 0.42))
        with m.tint((0.95, 0.95, 0.95)):
            m.lathe("Paint", (0, 0, 0), "y", [(0.3, 0.11), (0.45, 0.08)], 14)


def compressor(m, at):
    with m.place(at):
        with m.tint(RED):
            m.cylinder("Paint", (0, 0.5, 0), "x", 0.3, 1.3, 16)
        with m.tint((0.2, 0.2, 0.22)):
            m.rounded_box("Paint", (0.2, 0.95, 0), (0.6, 0.35, 0.4), 0.03, 1)
            for sx in (-1, 1):
                m.cylinder("Paint", (sx * 0.5, 0.12, 0.25), "x", 0.12, 0.06, 10)
                m.cylinder("Paint", (sx * 0.5, 0.12, -0.25), "x", 0.12, 0.06, 10)
        m.cylinder("Metal", (-0.3, 0.95, 0.0), "y", 0.08, 0.12, 10)


def jack(m, at, turn):
    with m.place(at, rot_y(turn)):
        with m.tint(RED):
            m.rounded_box("Paint", (0, 0.12, 0), (0.36, 0.14, 1.2), 0.03, 1)
            m.box("Paint", (0, 0.25, 0.45), (0.2, 0.12, 0.3), rot_x(-20))
        m.tube("Metal", [(0, 0.2, -0.55), (0, 0.9, -1.35)], 0.025, 6)


def workshop():
    m = Model("garage_workshop")
    workshop_materials(m)
    hall(m)
    tool_chest(m, (15.5, 0, 12.0), -120)
    tool_chest(m, (17.0, 0, -9.0), -90)
    workbench(m, (18.6, 0, -2.0), -90)
    workbench(m, (8.0, 0, 18.6), 180)
    tyre_stack(m, (12.0, 0, 17.2), 5)
    tyre_stack(m, (13.1, 0, 17.6), 3)
    for i, t in enumerate(((0.15, 0.3, 0.62), (0.7, 0.12, 0.1), (0.15, 0.3, 0.62))):
        drum(m, (16.2 + 0.62 * i, 0, 17.2), t)
    shelving(m, (-6.0, 0, 19.1), 0)
    shelving(m, (-12.0, 0, 19.1), 0)
    shelving(m, (19.1, 0, 6.0), -90)
    for x, z in ((7.9, 7.9), (7.9, -7.9), (-7.9, 7.9), (7.9, 3.0)):
        cone(m, (x, 0, z))
    compressor(m, (17.8, 0, 15.0))
    jack(m, (9.5, 0, -5.0), 30)
    return m


def turntable():
    """The disc the trucks turn on: tread plate, a bright rim and lamps round its edge."""
    m = Model("garage_turntable")
    m.material("Metal", (0.55, 0.56, 0.6), (0, 0, 0), 0.6, metallic=0.6)
    m.material("Light", (0.9, 0.95, 1.0), (0.45, 0.55, 0.65), 0.5)
    m.material("Rim", (0.8, 0.81, 0.84), (0, 0, 0), 0.95, metallic=1.0)
    m.cylinder("Metal", (0, 0.05, 0), "y", 5.2, 0.1, 64)
    with m.tint((0.8, 0.8, 0.82)):  # tread plate: raised lozenges in rows
        for i in range(-12, 13):
            for j in range(-12, 13):
                x, z = i * 0.4 + (0.2 if j % 2 else 0.0), j * 0.4
                if x * x + z * z < 4.9 ** 2:
                    t = math.radians(45 if (i + j) % 2 else -45)
                    u, v = (math.cos(t) * 0.12, math.sin(t) * 0.12), (-math.sin(t) * 0.03, math.cos(t) * 0.03)
                    y = 0.102
                    q = [(x + u[0], y, z + u[1]), (x + v[0], y, z + v[1]), (x - u[0], y, z - u[1]), (x - v[0], y, z - v[1])]
                    if (q[1][2] - q[0][2]) * (q[2][0] - q[0][0]) - (q[1][0] - q[0][0]) * (q[2][2] - q[0][2]) < 0:
                        q.reverse()
                    m.quad("Metal", *q)
    m.lathe("Rim", (0, 0.0, 0), "y", [(0.13, 5.1), (0.13, 5.25), (0.0, 5.3)], 64)
    for k in range(24):
        a = 2 * math.pi * k / 24
        m.box("Light", (math.cos(a) * 5.05, 0.11, math.sin(a) * 5.05), (0.16, 0.02, 0.16))
    return m


# ---- the menus' pictures' own props (content/ui/generate_icons.py renders them) ----

def engine():
    """An engine kit: the block, its rocker covers, the turbo and the intake."""
    m = Model("ui_engine")
    m.material("Paint", (1.0, 1.0, 1.0), (0, 0, 0), 0.6, tinted=True)
    m.material("Metal", (0.75, 0.76, 0.8), (0, 0, 0), 0.85, metallic=1.0)
    with m.tint((0.3, 0.32, 0.36)):
        m.rounded_box("Paint", (0, 0.45, 0), (0.7, 0.6, 1.3), 0.05, 2)          # block
        m.rounded_box("Paint", (0, 0.1, 0), (0.6, 0.2, 1.2), 0.04, 1)           # sump
    with m.tint((0.85, 0.2, 0.12)):
        m.rounded_box("Paint", (0, 0.82, 0), (0.52, 0.16, 1.18), 0.06, 2)      # rocker cover (the kit's colour)
    for k in range(6):
        m.cylinder("Metal", (0, 0.92, -0.5 + k * 0.2), "y", 0.035, 0.06, 8)
    m.lathe("Metal", (0.55, 0.55, 0.35), "x", [(-0.12, 0.0), (-0.12, 0.17), (0.1, 0.2), (0.14, 0.12), (0.14, 0.0)], 20)  # turbo
    m.tube("Metal", [(0.45, 0.62, 0.35), (0.45, 0.9, 0.1), (0.3, 1.0, -0.3)], 0.07, 10)
    m.lathe("Metal", (0, 0.45, 0.72), "z", [(-0.06, 0.0), (-0.06, 0.24), (0.04, 0.24), (0.06, 0.0)], 24)  # pulley
    for side in (-1, 1):
        m.tube("Metal", [(side * 0.38, 0.5, -0.5), (side * 0.48, 0.5, 0.0), (side * 0.38, 0.5, 0.5)], 0.05, 8)
    return m


def cash(name, stacks):
    """Banknotes in bundles with their paper bands, `stacks` piles of a few bundles."""
    m = Model(name)
    m.material("Paint", (1.0, 1.0, 1.0), (0, 0, 0), 0.3, tinted=True)
    for i, (x, z, n) in enumerate(stacks):
        for k in range(n):
            turn = rot_y(((i * 7 + k * 13) % 9 - 4) * 2.5)
            with m.place((x, 0.06 + k * 0.11, z), turn):
                with m.tint((0.45, 0.68, 0.42)):
                    m.rounded_box("Paint", (0, 0, 0), (0.7, 0.1, 0.32), 0.015, 1)
                with m.tint((0.3, 0.5, 0.3)):
                    m.box("Paint", (0, 0.051, 0), (0.5, 0.002, 0.2))
                with m.tint((0.95, 0.85, 0.55)):
                    m.box("Paint", (0, 0, 0), (0.12, 0.104, 0.326))
    return m


def gift():
    """A present: a box in its paper and ribbon, a bow on top."""
    m = Model("ui_gift")
    m.material("Paint", (1.0, 1.0, 1.0), (0, 0, 0), 0.5, tinted=True)
    with m.tint((0.2, 0.45, 0.8)):
        m.rounded_box("Paint", (0, 0.4, 0), (0.8, 0.8, 0.8), 0.03, 1)
        m.rounded_box("Paint", (0, 0.85, 0), (0.88, 0.14, 0.88), 0.03, 1)
    with m.tint((1.0, 0.82, 0.2)):
        m.box("Paint", (0, 0.46, 0), (0.9, 0.94, 0.14))
        m.box("Paint", (0, 0.46, 0), (0.14, 0.94, 0.9))
        for turn in (35, -35):
            m.rounded_box("Paint", (0, 1.02, 0), (0.5, 0.2, 0.1), 0.08, 2, rot=rot_z(turn))
    return m


def models():
    out = []
    for kind in ("broadleaf", "fir", "poplar", "shrub"):
        out += [tree_model(kind), tree_model(kind, far=True)]
    return out + [workshop(), turntable(), engine(), gift(),
                  cash("ui_cash_small", [(0, 0, 2)]),
                  cash("ui_cash_medium", [(-0.2, 0, 3), (0.35, 0.2, 2)]),
                  cash("ui_cash_large", [(-0.35, -0.1, 4), (0.35, 0.0, 3), (0.0, 0.45, 5), (0.55, 0.5, 2)])]
