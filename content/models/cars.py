"""The traffic's cars: `car_hatchback`, `car_saloon`, `car_van`, `car_pickup`, each with a far version.

Origin on the ground under the car's middle, +z forward. The wheels are part of the body (the
traffic does not turn them). Materials: Paint (the car's colour), Glass, Trim (tyres, bumpers,
grilles, plates: white, coloured per part), Chrome, and the lamps' glass, one material each so the
game can light them one by one: HeadLamp, TailLamp, BrakeLamp, IndicatorLeft (the -x side),
IndicatorRight. The lamps are dark lenses; the game gives them their glow.
"""
import math

from glb import Model

LAMP_NAMES = ("HeadLamp", "TailLamp", "BrakeLamp", "IndicatorLeft", "IndicatorRight")
LENS = {  # the lamp glass as it looks unlit
    "HeadLamp": (0.85, 0.87, 0.9),
    "TailLamp": (0.55, 0.06, 0.05),
    "BrakeLamp": (0.62, 0.07, 0.06),
    "IndicatorLeft": (0.85, 0.45, 0.08),
    "IndicatorRight": (0.85, 0.45, 0.08),
}

RUBBER = (0.06, 0.06, 0.065)
PLASTIC = (0.12, 0.12, 0.13)
PLATE = (0.92, 0.92, 0.86)
STEEL = (0.62, 0.63, 0.66)

# length, width, the belt line, roof, wheelbase, wheel radius, the windscreen's base and the roof's
# front and back ends (z), the tail's top, the bonnet's front height.
TYPES = {
    "hatchback": dict(L=3.95, W=1.74, belt=0.92, roof=1.48, base=2.5, wr=0.31, ws=0.72, rf=0.2, rb=-1.55, tail=0.95,
                      nose=0.78, hatch=True),
    "saloon": dict(L=4.55, W=1.8, belt=0.9, roof=1.44, base=2.7, wr=0.32, ws=0.95, rf=0.35, rb=-1.05, tail=0.98,
                   nose=0.76, hatch=False),
    "van": dict(L=4.9, W=1.95, belt=1.05, roof=2.0, base=3.05, wr=0.34, ws=1.55, rf=1.25, rb=-2.4, tail=2.0,
                nose=0.95, hatch=True, van=True),
    "pickup": dict(L=5.05, W=1.9, belt=1.05, roof=1.78, base=3.1, wr=0.36, ws=1.15, rf=0.55, rb=-0.55, tail=1.05,
                   nose=1.02, hatch=False, bed=True),
}


def car(kind, far=False):
    m = Model("car_" + kind + ("_far" if far else ""))
    m.material("Paint", (1.0, 1.0, 1.0), (0, 0, 0), 0.7)
    m.material("Glass", (0.1, 0.13, 0.17), (0, 0, 0), 0.92)
    m.material("Trim", (1.0, 1.0, 1.0), (0, 0, 0), 0.2, tinted=True)
    m.material("Chrome", (0.8, 0.81, 0.84), (0, 0, 0), 0.95, metallic=1.0)
    for name in LAMP_NAMES:
        m.material(name, LENS[name], (0, 0, 0), 0.9)
    body_shape(m, kind, far=far)
    return m


def body_shape(m, kind, paint="Paint", glass="Glass", trim="Trim", chrome="Chrome", lamps=LAMP_NAMES, far=False,
               paint_tint=None):
    """The body of `kind` into the given materials (lamps None: lenses go into trim, tinted)."""
    t = TYPES[kind]
    L, W = t["L"], t["W"]
    hl, hw = L / 2, W / 2
    bottom = t["wr"] * 0.85
    belt, roof = t["belt"], t["roof"]
    seg = 1 if far else 2
    pt = paint_tint

    def lower(p):
        x, y, z = p
        u = z / hl  # -1 rear .. 1 front
        # In plan the ends round off; the bonnet falls from the windscreen to the nose.
        x *= 1.0 - 0.12 * abs(u) ** 6
        f = max(0.0, min(1.0, (z - t["ws"]) / (hl - t["ws"])))
        top = belt - (belt - t["nose"]) * (3 * f * f - 2 * f * f * f)
        if y > bottom:
            y = bottom + (y - bottom) * (top - bottom) / (belt - bottom)
        return (x, y, z)

    def tinted(c):
        return m.tint(c) if c else _null()

    with tinted(pt):
        m.rounded_box(paint, (0, (bottom + belt) / 2, 0), (W, belt - bottom, L), 0.16 if kind != "van" else 0.12, seg + 1,
                      warp=lower)
    # The glasshouse: the windows' glass all round, the roof and pillars standing on it in paint.
    zf, zb = t["ws"], t["rb"] if not t.get("bed") else t["rb"]
    rf, rbk = t["rf"], (t["rb"] + 0.15 if t["hatch"] else t["rb"] + 0.35)
    if t.get("van"):
        zb, rbk = -hl + 0.08, -hl + 0.12

    def house(p):
        x, y, z = p
        s = max(0.0, min(1.0, (y - belt) / (roof - belt)))
        # Front and back lean in towards the roof; the sides draw in.
        zz = z
        if z > 0:
            zz = z + (rf - zf) * s * (z / max(zf, 1e-3))
        else:
            zz = z + (rbk - zb) * s * (z / min(zb, -1e-3))
        return (x * (1.0 - 0.1 * s), y, zz)

    hz = (zf + zb) / 2
    hlen = zf - zb
    m.rounded_box(glass, (0, (belt + roof) / 2 - 0.01, hz), (W - 0.1, roof - belt + 0.02, hlen), 0.12 if not far else 0.06, seg,
                  warp=house)
    with tinted(pt):
        # Roof panel, then the pillars (A, B and the C or D at the back), just proud of the glass.
        m.rounded_box(paint, (0, roof - 0.03, hz), (W - 0.06, 0.08, hlen - 0.04), 0.04, 1,
                      warp=house)
        if not far:
            for side in (-1, 1):
                for zc, wz in ((zf - 0.05, 0.1), (zb + 0.06, 0.16 if not t["hatch"] else 0.28)):
                    m.rounded_box(paint, (side * (hw - 0.055), (belt + roof) / 2, zc), (0.04, roof - belt, wz), 0.02, 1,
                                  warp=house)
                bz = (zf + zb) / 2 + (0.1 if kind != "van" else 0.5)
                m.rounded_box(paint, (side * (hw - 0.055), (belt + roof) / 2, bz), (0.04, roof - belt, 0.1), 0.02, 1,
                              warp=house)
                if t.get("van"):  # the van's blind panel sides behind the cab
                    m.rounded_box(paint, (side * (hw - 0.055), (belt + roof) / 2, (zb + bz) / 2 - 0.05),
                                  (0.04, roof - belt - 0.02, bz - zb - 0.2), 0.03, 1, warp=house)
            if t.get("van"):
                m.rounded_box(paint, (0, (belt + roof) / 2, zb + 0.03), (W - 0.22, roof - belt - 0.02, 0.04), 0.03, 1,
                              warp=house)
    if t.get("bed"):
        # The pickup's bed behind the cab: walls round an open floor.
        bed0, bed1 = -hl + 0.15, t["rb"] - 0.08
        with tinted(pt):
            for side in (-1, 1):
                m.rounded_box(paint, (side * (hw - 0.04), belt + 0.1, (bed0 + bed1) / 2), (0.08, 0.22, bed1 - bed0), 0.03, 1)
            m.rounded_box(paint, (0, belt + 0.1, bed0 + 0.04), (W - 0.1, 0.22, 0.08), 0.03, 1)  # tailgate
            m.rounded_box(paint, (0, belt + 0.1, bed1 - 0.03), (W - 0.1, 0.22, 0.06), 0.03, 1)
        with m.tint(PLASTIC):
            m.box(trim, (0, belt + 0.005, (bed0 + bed1) / 2), (W - 0.16, 0.01, bed1 - bed0 - 0.1))  # bed liner
    # Wheels under arches.
    for zw in (t["base"] / 2 - 0.05, -t["base"] / 2 - 0.05):
        for side in (-1, 1):
            wheel(m, trim, chrome, (side * (hw - 0.16), t["wr"], zw), t["wr"], far)
    if far:
        lamps_far(m, t, trim, lamps)
        return
    for zw in (t["base"] / 2 - 0.05, -t["base"] / 2 - 0.05):
        for side in (-1, 1):
            with m.tint(RUBBER):
                m.arc_band(trim, (0, t["wr"], zw), t["wr"] + 0.05, 0.04, side * (hw - 0.3), side * (hw + 0.005), 5, 175, 12)
    # Bumpers, grille, plates, handles, mirrors.
    with m.tint(PLASTIC):
        for zc, sgn in ((hl - 0.08, 1), (-hl + 0.08, -1)):
            m.rounded_box(trim, (0, bottom + 0.16, zc), (W - 0.1, 0.2, 0.2), 0.07, 2)
        m.rounded_box(trim, (0, t["nose"] - 0.14, hl - 0.04), (W * 0.5, 0.16, 0.06), 0.03, 1)  # grille
        for side in (-1, 1):
            m.rounded_box(trim, (side * (hw + 0.05), belt + 0.1, zf - 0.15), (0.1, 0.12, 0.16), 0.04, 1)  # mirrors
    with m.tint(PLATE):
        m.box(trim, (0, bottom + 0.2, hl + 0.025), (0.5, 0.11, 0.01))
        m.box(trim, (0, bottom + 0.38 if not t.get("van") else bottom + 0.45, -hl - 0.02), (0.5, 0.11, 0.01))
    for side in (-1, 1):
        for zc in ((zf - 0.6, zf - 1.5) if kind in ("saloon", "van") else (zf - 0.75,)):
            m.rounded_box(chrome, (side * (hw + 0.003), belt - 0.08, zc), (0.02, 0.04, 0.16), 0.01, 1)
    lamps_near(m, t, trim, lamps)


class _null:
    def __enter__(self):
        return self

    def __exit__(self, *a):
        return False


def wheel(m, trim, chrome, at, r, far):
    x, y, z = at
    w = 0.2
    seg = 10 if far else 18
    with m.tint(RUBBER):
        m.lathe(trim, (x, y, z), "x", [(-w / 2, r * 0.6), (-w / 2, r * 0.92), (-w / 2 + 0.03, r), (w / 2 - 0.03, r),
                                        (w / 2, r * 0.92), (w / 2, r * 0.6)], seg)
    out = 1 if x > 0 else -1
    with m.tint(STEEL):
        face = [(0.0, r * 0.62), (0.0, 0.0)]
        if out < 0:
            face = [(0.0, 0.0), (0.0, r * 0.62)]
        m.lathe(trim, (x + out * (w / 2 - 0.02), y, z), "x", face, seg)
    if not far:
        with m.tint((0.3, 0.3, 0.32)):
            for k in range(5):
                a = 2 * math.pi * k / 5
                m.box(trim, (x + out * (w / 2 - 0.015), y + math.cos(a) * r * 0.38, z + math.sin(a) * r * 0.38), (0.01, 0.07, 0.07))


def _lamp(m, name, trim, lamps, centre, size, radius=0.03):
    if lamps:
        m.rounded_box(name, centre, size, radius, 1)
    else:
        with m.tint(LENS[name]):
            m.rounded_box(trim, centre, size, radius, 1)


def lamps_near(m, t, trim, lamps):
    hl, hw = t["L"] / 2, t["W"] / 2 * 0.88  # the ends are narrower than the middle
    yf = t["nose"] - 0.04
    for side in (-1, 1):
        x = side * (hw - 0.28)
        _lamp(m, "HeadLamp", trim, lamps, (x, yf, hl - 0.06), (0.42, 0.14, 0.12), 0.04)
        _lamp(m, "IndicatorLeft" if side < 0 else "IndicatorRight", trim, lamps, (side * (hw * 0.9 - 0.05), yf, hl - 0.12),
              (0.08, 0.1, 0.14), 0.03)
        yr = t["tail"] - 0.12 if not t.get("van") else 1.05
        zr = -hl + 0.04
        _lamp(m, "TailLamp", trim, lamps, (side * (hw - 0.14), yr, zr), (0.24, 0.14, 0.08), 0.03)
        _lamp(m, "BrakeLamp", trim, lamps, (side * (hw - 0.14), yr - 0.14, zr + 0.01), (0.24, 0.1, 0.08), 0.03)
        _lamp(m, "IndicatorLeft" if side < 0 else "IndicatorRight", trim, lamps, (side * (hw - 0.14), yr + 0.12, zr + 0.01),
              (0.24, 0.08, 0.08), 0.02)
    # The high brake lamp over the rear window.
    _lamp(m, "BrakeLamp", trim, lamps, (0, t["roof"] - 0.06, t["rb"] + (0.12 if t["hatch"] else 0.33) if not t.get("van")
                                         else -hl + 0.05), (0.4, 0.05, 0.05), 0.02)


def lamps_far(m, t, trim, lamps):
    hl, hw = t["L"] / 2, t["W"] / 2 * 0.88
    yf = t["nose"] - 0.04
    yr = t["tail"] - 0.12 if not t.get("van") else 1.05
    for side in (-1, 1):
        _lamp(m, "HeadLamp", trim, lamps, (side * (hw - 0.28), yf, hl - 0.05), (0.42, 0.14, 0.12), 0.0)
        _lamp(m, "TailLamp", trim, lamps, (side * (hw - 0.14), yr, -hl + 0.03), (0.24, 0.14, 0.08), 0.0)
        _lamp(m, "BrakeLamp", trim, lamps, (side * (hw - 0.14), yr - 0.14, -hl + 0.035), (0.24, 0.1, 0.08), 0.0)
        _lamp(m, "IndicatorLeft" if side < 0 else "IndicatorRight", trim, lamps, (side * (hw - 0.04), yf, hl - 0.15),
              (0.08, 0.1, 0.14), 0.0)


def models():
    out = []
    for kind in TYPES:
        out += [car(kind), car(kind, far=True)]
    return out
