"""Tyres and rim sets. Axle along x, the outer face towards +x, origin at the hub.

The tyre has its sidewall and a tread of ribs and shoulder lugs, and a plain steel centre for a
wheel without a rim set (parked trucks). A rim set draws over the tyre's centre: its face is
recessed behind the rim's flange (the dish), so that it has depth, and every face a player sees
faces outwards. Each comes with a far version (`<name>_far`).
"""
import math

from glb import Model

TYRE = ((1.0, 1.0, 1.0), (0, 0, 0), 0.12)  # rubber and the bare hub's steel, by vertex colour
RIM = ((1.0, 1.0, 1.0), (0, 0, 0), 0.8)

R, HALF = 0.52, 0.21     # tyre radius and half width
BEAD = 0.3               # where the rim meets the tyre
RUBBER = (0.07, 0.07, 0.075)
SIDE_SHADE = (0.06, 0.06, 0.065)
STEEL = (0.24, 0.24, 0.26)
RECESS = (0.38, 0.38, 0.38)  # a rim's shaded hollows, on the rim's own colour
NUT = (1.0, 1.0, 1.0)


def _sidewall(h, r_out):
    """(x, r) from the bead out to the shoulder on the +x side."""
    return [(h * 0.8, BEAD), (h * 0.95, BEAD + 0.05), (h * 1.03, BEAD + 0.12), (h * 1.02, r_out - 0.09),
            (h * 0.95, r_out - 0.035), (h * 0.86, r_out - 0.018)]


def tyre(far=False):
    m = Model("tyre" + ("_far" if far else ""))
    c, e, s = TYRE
    m.material("Tyre", c, e, s, tinted=True)
    m.colour = RUBBER + (1.0,)  # what is not tinted otherwise is the tread's rubber
    seg = 16 if far else 36
    groove = 0.018
    side = _sidewall(HALF, R)
    # Sidewalls: the -x one runs outwards, the +x one back inwards (outside on the left of travel).
    with m.tint(SIDE_SHADE):
        m.lathe("Tyre", (0, 0, 0), "x", [(-x, r) for x, r in side], seg)
        m.lathe("Tyre", (0, 0, 0), "x", list(reversed(side)), seg)
    shoulder = HALF * 0.86
    if far:
        m.lathe("Tyre", (0, 0, 0), "x", [(-shoulder, R - 0.018), (-shoulder * 0.7, R), (shoulder * 0.7, R), (shoulder, R - 0.018)], seg)
    else:
        # Groove floor under the tread, then three ribs round the middle.
        m.lathe("Tyre", (0, 0, 0), "x", [(-shoulder, R - groove), (shoulder, R - groove)], seg)
        ribs = [(-0.1, -0.045), (-0.028, 0.028), (0.045, 0.1)]
        for a, b in ribs:
            m.lathe("Tyre", (0, 0, 0), "x", [(a, R - groove), (a, R), (b, R), (b, R - groove)], seg)
        # Shoulder lugs: blocks across the tread's edges, slanted a little.
        lugs = 28
        for i in range(lugs):
            ang = 2 * math.pi * (i + 0.5 * (i % 2)) / lugs
            for sgn in (-1, 1):
                x0, x1 = sgn * 0.112, sgn * shoulder * 1.01
                _lug(m, ang, min(x0, x1), max(x0, x1), 2 * math.pi / lugs * 0.55, R - groove, R)
        # A raised ring low on each sidewall (the rim guard).
        for sgn in (-1, 1):
            x = sgn * HALF * 0.99
            prof = [(x, BEAD + 0.075), (x + sgn * 0.012, BEAD + 0.08), (x + sgn * 0.012, BEAD + 0.1), (x, BEAD + 0.105)]
            m.lathe("Tyre", (0, 0, 0), "x", list(reversed(prof)) if sgn > 0 else prof, seg)
    # The bore between the beads, so that nothing shows through, and the bare hub a wheel shows
    # without a rim set: a steel dish deep behind the bead and its boss. Both stay behind every rim
    # set's face and inside its hub, or they would cover the set (the gold disc went grey so).
    with m.tint((0.04, 0.04, 0.045)):
        m.lathe("Tyre", (0, 0, 0), "x", [(HALF * 0.8, BEAD), (-HALF * 0.8, BEAD)], seg)
    with m.tint(STEEL):
        d = HALF * 0.03
        m.lathe("Tyre", (0, 0, 0), "x", [(-d, 0.0), (-d, BEAD), (d, BEAD), (d, 0.0)], seg // 2)
        if not far:
            m.lathe("Tyre", (0, 0, 0), "x", [(d, 0.13), (0.06, 0.12), (0.085, 0.06), (0.088, 0.0)], 16)
    return m


def _lug(m, ang, x0, x1, width, r0, r1):
    """A tread block on the tyre's crown: across x0..x1, `width` radians round, r0 to r1."""
    verts, tris = [], []
    a0, a1 = ang - width / 2, ang + width / 2

    def p(x, r, a):
        return (x, math.cos(a) * r, math.sin(a) * r)

    def radial(a):
        return (0.0, math.cos(a), math.sin(a))

    faces = [
        ([p(x0, r1, a0), p(x1, r1, a0), p(x1, r1, a1), p(x0, r1, a1)], radial(ang)),            # top
        ([p(x0, r0, a0), p(x1, r0, a0), p(x1, r1, a0), p(x0, r1, a0)], (0.0, math.sin(a0), -math.cos(a0))),  # leading
        ([p(x0, r0, a1), p(x1, r0, a1), p(x1, r1, a1), p(x0, r1, a1)], (0.0, -math.sin(a1), math.cos(a1))),  # trailing
        ([p(x0, r0, a0), p(x0, r0, a1), p(x0, r1, a1), p(x0, r1, a0)], (-1.0, 0.0, 0.0)),
        ([p(x1, r0, a0), p(x1, r0, a1), p(x1, r1, a1), p(x1, r1, a0)], (1.0, 0.0, 0.0)),
    ]
    for pts, n in faces:
        base = len(verts)
        verts += [(q, n, (0, 0)) for q in pts]
        tris += [(base, base + 1, base + 2), (base, base + 2, base + 3)]
    m.add("Tyre", verts, tris)


STYLES = {"wheel_star": "star", "wheel_spoke": "spoke", "wheel_disc": "disc"}


def rim(name, far=False):
    style = STYLES[name]
    m = Model(name + ("_far" if far else ""))
    c, e, s = RIM
    m.material("Rim", c, e, s, metallic=1.0)
    seg = 16 if far else 40
    lip = HALF * 0.8          # the flange's outer face, just inside the tyre's sidewall
    face = HALF * (0.05 if style == "star" else 0.22)  # the dish: how far the face sits behind the lip
    # Flange: from inside the tyre's bead over its rolled edge, down its face and into the dish;
    # then the barrel's inside back to the rim's face, in shade.
    m.lathe("Rim", (0, 0, 0), "x", [(lip - 0.02, BEAD + 0.03), (lip + 0.012, BEAD + 0.02), (lip + 0.012, BEAD),
                                     (lip, BEAD - 0.012)], seg)
    with m.tint(RECESS):
        m.lathe("Rim", (0, 0, 0), "x", [(lip, BEAD - 0.012), (face + 0.01, BEAD - 0.015), (face, BEAD - 0.03)], seg)
    if style == "disc":
        # A dished steel face, polished, with its hand holes.
        m.lathe("Rim", (0, 0, 0), "x", [(face, BEAD - 0.03), (face + 0.01, 0.24), (face + 0.03, 0.17), (face + 0.03, 0.0)], seg)
        if not far:
            with m.tint((0.1, 0.1, 0.1)):  # the hand holes, dark
                for i in range(10):
                    a = 2 * math.pi * (i + 0.5) / 10
                    cy, cz = math.cos(a) * 0.212, math.sin(a) * 0.212
                    m.lathe("Rim", (face + 0.024, cy, cz), "x", [(0.0, 0.03), (0.0, 0.0)], 10)
    else:
        # A dark recessed back plate, the spokes standing proud of it.
        with m.tint(RECESS):
            m.lathe("Rim", (0, 0, 0), "x", [(face, BEAD - 0.03), (face, 0.0)], seg)
        if not far:
            n = 5 if style == "star" else 10
            w = 0.085 if style == "star" else 0.028
            for i in range(n):
                a = 360.0 * i / n
                _spoke(m, math.radians(a), face, 0.1, BEAD - 0.018, w, HALF * 0.5 if style == "star" else HALF * 0.36)
    # Hub: the boss, the nuts round it and the cap.
    boss = face + (0.05 if style == "disc" else 0.09)
    m.lathe("Rim", (0, 0, 0), "x", [(face + 0.02, 0.16), (boss, 0.15), (boss + 0.005, 0.14), (boss + 0.005, 0.0)], seg // 2)
    if not far:
        with m.tint(NUT):
            for i in range(10):
                a = 2 * math.pi * i / 10
                m.lathe("Rim", (boss, math.cos(a) * 0.115, math.sin(a) * 0.115), "x",
                        [(0.0, 0.0), (0.0, 0.016), (0.03, 0.016), (0.035, 0.0)], 6)
        m.lathe("Rim", (0, 0, 0), "x", [(boss, 0.075), (boss + 0.05, 0.06), (boss + 0.07, 0.03), (boss + 0.072, 0.0)], 20)
    return m


def _spoke(m, ang, x_face, r0, r1, width, height):
    """A spoke from the hub (r0) to the flange (r1), standing `height` proud of the face at the hub
    and sloping back to it at the flange."""
    u = (0.0, math.cos(ang), math.sin(ang))
    v = (0.0, -math.sin(ang), math.cos(ang))
    m.rounded_box("Rim", (0, 0, 0), (1.0, 1.0, 1.0), 0.15, 1,
                  warp=lambda p: _spoke_point(p, u, v, x_face, r0, r1, width, height))


def _spoke_point(p, u, v, x_face, r0, r1, width, height):
    # Unit box (-0.5..0.5): y along the spoke, z across, x out of the face.
    t = p[1] + 0.5
    r = r0 + (r1 - r0) * t
    across = p[2] * width * (1.25 - 0.5 * t)
    top = height * (1.0 - 0.7 * t)
    x = x_face + (p[0] + 0.5) * top
    return (x, u[1] * r + v[1] * across, u[2] * r + v[2] * across)


def models():
    out = [tyre(), tyre(far=True)]
    for name in STYLES:
        out += [rim(name), rim(name, far=True)]
    return out
