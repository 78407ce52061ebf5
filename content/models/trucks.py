"""The five trucks: each its own cab on the shared chassis.

The chassis is the game's: front wheels at z 2.3, the rear tandem at z -1.4 and -2.7 (radius 0.52,
track 2.1), the fifth wheel at z -1.9. Three cab-overs (flat front at z 3.3) and two long-nose
trucks (the bonnet over the front axle, the cab behind it). Each is made twice: near, with every
detail, and far (`<name>_far`), a few hundred faces for a truck seen down the road.

Materials: Paint (the player's colour), Glass, Trim (rubber and black plastic, shaded by vertex
colour), Chrome, Lamp (headlamp lenses and reflectors), Rear (red lenses), Amber, Frame (dark steel).
"""
import math

from glb import Model, rot_x, rot_y

SHARED = {
    "Paint": ((1.0, 1.0, 1.0), (0, 0, 0), 0.65),
    "Glass": ((0.1, 0.13, 0.17), (0, 0, 0), 0.92),
    "Trim": ((1.0, 1.0, 1.0), (0, 0, 0), 0.18),
    "Chrome": ((0.8, 0.81, 0.84), (0, 0, 0), 0.95),
    "Lamp": ((0.95, 0.95, 0.92), (0.22, 0.22, 0.2), 0.9),
    "Rear": ((0.72, 0.06, 0.04), (0.16, 0.01, 0.0), 0.75),
    "Amber": ((1.0, 0.52, 0.05), (0.2, 0.09, 0.0), 0.75),
    "Frame": ((0.17, 0.17, 0.19), (0, 0, 0), 0.25),
}
ORDER = ("Paint", "Glass", "Trim", "Chrome", "Lamp", "Rear", "Amber", "Frame")

# Trim is white: its parts bring their own colours.
RUBBER = (0.065, 0.065, 0.07)
PLASTIC = (0.11, 0.11, 0.12)
PLATE = (0.92, 0.92, 0.86)
WOOD = (0.42, 0.3, 0.19)
WHEEL_Z = (2.3, -1.4, -2.7)
W = 2.5


def vehicle(name, keys=ORDER):
    m = Model(name)
    for key in keys:
        c, e, s = SHARED[key]
        m.material(key, c, e, s, tinted=key == "Trim", metallic=1.0 if key == "Chrome" else 0.0)
    return m


CABS = [
    # kind, roof, rake, roof radius, sleeper length behind the doors, and the dressing.
    dict(name="truck_0", kind="cabover", roof=3.35, rake=0.12, radius=0.1, sleeper=0.0, fairing=False,
         bumper="steel", grille="bars", visor=False, lamps="square"),
    dict(name="truck_1", kind="cabover", roof=3.55, rake=0.26, radius=0.22, sleeper=0.45, fairing=False,
         bumper="black", grille="mesh", visor=True, lamps="wide"),
    dict(name="truck_2", kind="longnose", roof=3.3, rake=0.22, radius=0.12, sleeper=0.0, fairing=False,
         bumper="heavy", grille="slots", visor=False, lamps="round", bonnet="square"),
    dict(name="truck_3", kind="cabover", roof=3.95, rake=0.34, radius=0.32, sleeper=0.75, fairing=True,
         bumper="black", grille="bars", visor=False, lamps="wide"),
    dict(name="truck_4", kind="longnose", roof=3.75, rake=0.3, radius=0.18, sleeper=0.0, fairing=False,
         bumper="chrome", grille="chrome", visor=True, lamps="round", bonnet="round"),
]


class Cab:
    """Where one cab's parts go, from its design: everything below reads these."""

    def __init__(self, c):
        self.c = c
        self.longnose = c["kind"] == "longnose"
        self.roof, self.rake = c["roof"], c["rake"]
        if self.longnose:
            self.front = 1.95           # the cab's front (the cowl under the windscreen)
            self.nose = 3.55            # the grille's face
            self.bottom = 1.2
            self.belt = 2.3
        else:
            self.front = 3.3
            self.nose = 3.3
            self.bottom = 1.05
            self.belt = 2.2
        day = 2.15 if not self.longnose else 2.1
        self.back = self.front - day - c["sleeper"]
        self.door_back = self.front - 1.3
        self.bumper_front = self.nose + (0.3 if c["bumper"] != "heavy" else 0.42)
        # Steps behind the front wheel, under the door.
        self.step_z = 1.25 if self.longnose else 1.5
        self.bulge = 0.0 if self.longnose else 0.05  # the cab-over's front bows out a little

    def bulge_at(self, x):
        return self.bulge * max(0.0, 1.0 - (x / (W / 2)) ** 2)

    def s(self, y):
        """0 at the belt line, 1 at the roof."""
        return max(0.0, min(1.0, (y - self.belt) / (self.roof - self.belt)))

    def warp(self, p):
        """The upper cab's shape: the windscreen raked back (the front leans, the back stays), the
        sides drawn in a little towards the roof."""
        x, y, z = p
        s = self.s(y)
        along = max(0.0, min(1.0, (z - self.back) / (self.front - self.back)))
        return (x * (1.0 - 0.035 * s), y, z - self.rake * s * along ** 3 + self.bulge_at(x) * along ** 8)

    def lower_warp(self, p):
        x, y, z = p
        along = max(0.0, min(1.0, (z - self.back) / (self.front - self.back)))
        return (x, y, z + self.bulge_at(x) * along ** 8)

    def surface_z(self, y):
        """The windscreen's plane: z of the cab's front at height y."""
        return self.warp((0.0, y, self.front))[2]


def upper_cab(m, k, far):
    c = k.c
    r = c["radius"]
    length = k.front - k.back
    mid = (k.front + k.back) / 2
    seg = 1 if far else 3
    m.rounded_box("Paint", (0, (k.belt - 0.05 + k.roof) / 2, mid), (W - 0.04, k.roof - k.belt + 0.05, length), r, seg,
                  warp=k.warp)


def lower_cab(m, k, far):
    length = k.front - k.back
    mid = (k.front + k.back) / 2
    m.rounded_box("Paint", (0, (k.bottom + k.belt) / 2, mid), (W, k.belt - k.bottom, length), 0.09, 1 if far else 2,
                  warp=k.lower_warp)
    if far:
        return
    with m.tint(RUBBER):  # the belt moulding hides the seam between the halves
        m.rounded_box("Trim", (0, k.belt - 0.02, mid), (W + 0.02, 0.05, length + 0.02), 0.02, 1, warp=k.lower_warp)


def windscreen(m, k, far):
    """Glass in a black gasket, the body's frame standing proud round it: the glass is set in."""
    y0, y1 = k.belt + 0.1, k.roof - 0.2
    half = 1.04
    warp = k.warp
    ym = (y0 + y1) / 2
    if far:
        m.rounded_box("Glass", (0, ym, k.front + 0.005), (2 * half, y1 - y0, 0.02), 0.0, 1, warp=warp)
        return
    m.rounded_box("Glass", (0, ym, k.front + 0.004), (2 * half, y1 - y0, 0.02), 0.06, 2, warp=warp)
    with m.tint(RUBBER):  # the gasket, and behind the glass the dark of the cab (open towards the driver)
        m.rounded_box("Trim", (0, ym, k.front - 0.002), (2 * half + 0.07, y1 - y0 + 0.07, 0.02), 0.08, 1, warp=warp,
                      skip=("-z",))
    # The frame: pillars, header and cowl, proud of the glass.
    for side in (-1, 1):
        m.rounded_box("Paint", (side * (half + 0.1), ym, k.front + 0.01), (0.16, y1 - y0 + 0.22, 0.06), 0.03, 1, warp=warp)
    m.rounded_box("Paint", (0, y1 + 0.07, k.front + 0.01), (2 * half + 0.3, 0.12, 0.06), 0.03, 1, warp=warp)
    m.rounded_box("Paint", (0, y0 - 0.05, k.front + 0.012), (2 * half + 0.3, 0.1, 0.06), 0.03, 1, warp=warp)
    # Wipers parked along the bottom of the glass.
    with m.tint(RUBBER):
        for x in (-0.5, 0.45):
            yb = y0 + 0.06
            m.box("Trim", (x, yb, k.surface_z(yb) + 0.03), (0.85, 0.025, 0.02), rot_x(-8))


def side_windows(m, k, far):
    """Door windows (and the sleeper's) set into the sides, with the door seams and handles."""
    y0, y1 = k.belt + 0.08, k.roof - 0.28
    zf, zb = k.surface_z((y0 + y1) / 2) - 0.26, k.door_back + 0.1
    for side in (-1, 1):
        x = side * (W / 2 - 0.02 + 0.012)
        glass_len = zf - zb
        if far:
            m.rounded_box("Glass", (x, (y0 + y1) / 2, (zf + zb) / 2), (0.02, y1 - y0, glass_len), 0.0, 1, warp=k.warp)
            continue
        m.rounded_box("Glass", (x, (y0 + y1) / 2, (zf + zb) / 2), (0.02, y1 - y0, glass_len), 0.05, 2, warp=k.warp)
        with m.tint(RUBBER):
            m.rounded_box("Trim", (x - side * 0.006, (y0 + y1) / 2, (zf + zb) / 2),
                          (0.02, y1 - y0 + 0.06, glass_len + 0.06), 0.06, 1, warp=k.warp,
                          skip=("-x",) if side > 0 else ("+x",))
            # A quarter light in front of the door window, split by its post.
            m.rounded_box("Trim", (x + side * 0.004, (y0 + y1) / 2, zf - 0.12), (0.02, y1 - y0, 0.05), 0.01, 1, warp=k.warp)
            # Door seams: front, back and the sill.
            for z in (k.front - 0.18, k.door_back):
                m.box("Trim", (side * (W / 2 + 0.004), (k.bottom + k.roof) / 2 - 0.1, z), (0.012, k.roof - k.bottom - 0.35, 0.018))
            m.box("Trim", (side * (W / 2 + 0.004), k.bottom + 0.12, (k.front - 0.18 + k.door_back) / 2),
                  (0.012, 0.018, k.front - 0.18 - k.door_back))
        m.rounded_box("Chrome", (side * (W / 2 + 0.02), k.belt - 0.25, k.door_back + 0.25), (0.04, 0.06, 0.24), 0.02, 1)
        if k.c["sleeper"] > 0.3:
            zs = k.door_back - 0.3
            m.rounded_box("Glass", (x, k.roof - 0.55, zs), (0.02, 0.28, 0.42), 0.05, 2, warp=k.warp)
            with m.tint(RUBBER):
                m.rounded_box("Trim", (x - side * 0.006, k.roof - 0.55, zs), (0.02, 0.33, 0.47), 0.06, 1, warp=k.warp,
                              skip=("-x",) if side > 0 else ("+x",))
        # Grab handle up the door's back edge, and the steps under the door.
        m.tube("Chrome", [(side * (W / 2 + 0.06), k.bottom + 0.2, k.door_back - 0.06),
                          (side * (W / 2 + 0.06), k.belt + 0.3, k.door_back - 0.06)], 0.018, 6)
        zc = k.step_z
        for i, y in enumerate((0.45, 0.8) if not k.longnose else (0.5, 0.86)):
            m.rounded_box("Frame", (side * (W / 2 - 0.16), y, zc), (0.3, 0.05, 0.46), 0.015, 1)
            m.box("Chrome", (side * (W / 2 - 0.01), y + 0.015, zc), (0.02, 0.03, 0.46))
        m.rounded_box("Frame", (side * (W / 2 - 0.12), 0.72, zc), (0.04, 0.62, 0.5), 0.01, 1)


def mirrors(m, k, far):
    """Main and wide-angle mirrors on arms from the door's front edge."""
    mz = 3.1 if not k.longnose else 1.75
    for side in (-1, 1):
        x = side * 1.45
        if far:
            with m.tint(RUBBER):
                m.box("Trim", (x, 2.6, mz), (0.1, 0.55, 0.2))
            continue
        with m.tint(PLASTIC):
            m.rounded_box("Trim", (x, 2.62, mz), (0.12, 0.52, 0.2), 0.04, 2)
            m.rounded_box("Trim", (x + side * 0.02, 2.18, mz + 0.02), (0.1, 0.22, 0.18), 0.04, 2)
        m.rounded_box("Glass", (x, 2.62, mz - 0.101), (0.1, 0.46, 0.01), 0.02, 1)
        m.rounded_box("Glass", (x + side * 0.02, 2.18, mz - 0.071), (0.08, 0.18, 0.01), 0.02, 1)
        base = side * (W / 2 - 0.02)
        m.tube("Frame", [(base, 2.95, mz - 0.25), (x - side * 0.02, 2.95, mz - 0.05), (x, 2.88, mz)], 0.022, 6)
        m.tube("Frame", [(base, 2.05, mz - 0.25), (x - side * 0.02, 2.05, mz - 0.05), (x, 2.12, mz)], 0.022, 6)


def front_cabover(m, k, far):
    """Grille, badge, headlamps and indicators on the cab-over's flat front."""
    c = k.c
    f = k.front
    gx = 1.3 if c["grille"] != "chrome" else 1.55
    gy0, gy1 = 1.3, 2.05
    with m.tint(PLASTIC):
        m.rounded_box("Trim", (0, (gy0 + gy1) / 2, f + 0.015), (gx, gy1 - gy0, 0.04), 0.04, 1 if far else 2,
                      warp=k.lower_warp)
    if not far:
        grille_bars(m, c["grille"], gx, gy0, gy1, f + 0.035, warp=k.lower_warp)
        m.rounded_box("Chrome", (0, gy1 + 0.1, f + 0.03), (0.5, 0.09, 0.03), 0.02, 1, warp=k.lower_warp)  # the badge
    headlamps(m, c["lamps"], f + k.bulge_at(0.88), 1.2, far)
    # Corner indicators wrapped round the front corners.
    for side in (-1, 1):
        m.rounded_box("Amber", (side * (W / 2 - 0.04), 1.2, f - 0.02), (0.1, 0.14, 0.1), 0.03, 1)
        # Marker lamps along the roof's front edge.
        if not far:
            for x in (0.35, 0.75):
                y = k.roof - 0.02
                m.rounded_box("Amber", (side * x, y + 0.03, k.surface_z(y) - 0.12), (0.1, 0.05, 0.06), 0.02, 1)


def grille_bars(m, style, gx, gy0, gy1, z, warp=None):
    bar = "Chrome" if style in ("bars", "chrome") else "Frame"
    rows = {"bars": 4, "mesh": 7, "slots": 3, "chrome": 7}[style]
    for i in range(rows):
        y = gy0 + (gy1 - gy0) * (i + 0.5) / rows
        m.rounded_box(bar, (0, y, z), (gx - 0.08, (gy1 - gy0) / rows * 0.42, 0.035), 0.012, 1, warp=warp)
    if style in ("mesh", "chrome"):
        for i in range(6 if style == "mesh" else 4):
            n = 6 if style == "mesh" else 4
            x = -gx / 2 + gx * (i + 0.5) / n
            m.rounded_box(bar, (x, (gy0 + gy1) / 2, z + 0.005), (0.025, gy1 - gy0 - 0.06, 0.03), 0.0, 1, warp=warp)


def headlamps(m, style, z, y, far, spread=0.88):
    """Headlamp units: a chrome bezel, the reflector and lens, the side light beside."""
    for side in (-1, 1):
        x = side * spread
        if style == "round":
            if far:
                m.cylinder("Lamp", (x, y, z + 0.02), "z", 0.16, 0.06, 8)
                continue
            m.lathe("Chrome", (x, y, z + 0.01), "z", [(-0.06, 0.0), (-0.06, 0.19), (0.04, 0.2), (0.06, 0.17), (0.05, 0.0)], 20)
            m.lathe("Lamp", (x, y, z + 0.075), "z", [(-0.02, 0.165), (0.0, 0.15), (0.02, 0.08), (0.025, 0.0)], 20)
        else:
            wd = 0.42 if style == "square" else 0.55
            if far:
                m.box("Lamp", (x, y, z + 0.02), (wd, 0.22, 0.04))
                continue
            m.rounded_box("Chrome", (x, y, z + 0.015), (wd + 0.05, 0.27, 0.04), 0.04, 2)
            m.rounded_box("Lamp", (x, y, z + 0.035), (wd, 0.22, 0.03), 0.035, 2)
            with m.tint(RUBBER):
                m.box("Trim", (x - side * wd * 0.2, y, z + 0.052), (0.02, 0.2, 0.005))  # the lens's split
        m.rounded_box("Amber", (x + side * (0.3 if style != "round" else 0.25), y, z + 0.02), (0.1, 0.14, 0.04), 0.02, 1)


def bumper(m, k, far):
    style = k.c["bumper"]
    mat = {"steel": "Chrome", "chrome": "Chrome", "black": "Trim", "heavy": "Frame"}[style]
    depth = k.bumper_front - k.nose
    h = 0.42 if style != "heavy" else 0.52
    y = 0.78
    with m.tint(PLASTIC if mat == "Trim" else (1.0, 1.0, 1.0)):
        m.rounded_box(mat, (0, y, k.nose + depth / 2), (W, h, depth), 0.08 if style != "heavy" else 0.03, 1 if far else 3)
    if far:
        return
    with m.tint(RUBBER):
        m.rounded_box("Trim", (0, y - h / 2 - 0.04, k.nose + depth * 0.4), (W - 0.3, 0.08, depth * 0.8), 0.03, 1)  # lip
    for side in (-1, 1):
        m.rounded_box("Lamp", (side * 0.85, y - 0.02, k.bumper_front + 0.002), (0.22, 0.1, 0.02), 0.03, 1)  # fog lamps
        with m.tint(RUBBER):
            m.box("Trim", (side * 0.5, y + 0.02, k.bumper_front + 0.004), (0.25, 0.06, 0.01))  # tow eyes' covers
    number_plate(m, (0, y + 0.02, k.bumper_front + 0.006), front=True)
    if style == "heavy":
        m.rounded_box("Frame", (0, 0.32, k.nose - 0.1), (1.3, 0.06, 0.6), 0.02, 1)  # skid plate
        for side in (-1, 1):  # push bar uprights
            m.tube("Chrome", [(side * 0.62, y + 0.2, k.bumper_front - 0.02), (side * 0.62, y + 0.62, k.bumper_front - 0.06)], 0.04, 8)
    if style == "chrome":
        m.tube("Chrome", [(-W * 0.36, 1.04, k.nose + 0.2), (W * 0.36, 1.04, k.nose + 0.2)], 0.025, 8)


def number_plate(m, at, front):
    x, y, z = at
    with m.tint(PLATE):
        m.box("Trim", (x, y, z), (0.52, 0.12, 0.012))
    with m.tint((0.04, 0.04, 0.05)):  # the letters, as dark strokes
        for i in range(6):
            m.box("Trim", (x - 0.2 + i * 0.08, y, z + (0.007 if front else -0.007)), (0.035, 0.07, 0.004))


def cab_trim(m, k, far):
    """Visor, roof fairing, side skirts and the lower cab's arch liners."""
    c = k.c
    if c["visor"]:
        y = k.roof - 0.02
        m.rounded_box("Paint", (0, y, k.surface_z(y) + 0.12), (W - 0.12, 0.05, 0.38), 0.02, 1, rot=rot_x(-8))
    if c["fairing"]:
        for side in (-1, 1):  # skirts between the axles
            m.rounded_box("Paint", (side * (W / 2 - 0.06), 0.68, -0.25), (0.05, 0.55, 1.8), 0.02, 1)
    if far:
        return
    # Liner over the front wheel, in the cab's lower edge.
    for side in (-1, 1):
        with m.tint(RUBBER):
            m.arc_band("Trim", (0, 0.52, 2.3), 0.6, 0.05, side * 0.82, side * 1.27, 15, 165, 14)


def chassis(m, k, far):
    """Frame rails, fuel tanks, battery and air tanks, the fifth wheel, mudguards and the rear lamps."""
    for side in (-1, 1):
        m.box("Frame", (side * 0.45, 0.86, 0.0), (0.12, 0.3, 6.7))
    m.box("Frame", (0, 0.86, -3.3), (1.9, 0.18, 0.14))  # rear cross member
    # The deck plate behind the cab and the fifth wheel with its slot.
    m.rounded_box("Frame", (0, 1.03, (k.back - 0.1 + -0.8) / 2), (1.2, 0.04, k.back - 0.1 + 0.8), 0.01, 1)
    m.cylinder("Frame", (0, 1.12, -1.9), "y", 0.56, 0.12, 10 if far else 24)
    if not far:
        with m.tint(RUBBER):
            m.box("Trim", (0, 1.185, -2.25), (0.16, 0.01, 0.72))
        m.box("Frame", (0, 1.0, -1.9), (1.0, 0.14, 0.5))  # the mounting
    # Fuel tank (polished, D-shaped) on one side, battery box and air tanks on the other.
    # Between the steps and the rear tandem.
    tank_len = 1.5
    tank_z = k.step_z - 0.3 - tank_len / 2
    for side in (-1, 1):
        x = side * 1.0
        if side < 0 or k.c["sleeper"] > 0.5:
            m.lathe("Chrome", (x, 0.72, tank_z), "z", [(-tank_len / 2, 0.0), (-tank_len / 2, 0.27), (-tank_len / 2 + 0.04, 0.31),
                                                         (tank_len / 2 - 0.04, 0.31), (tank_len / 2, 0.27), (tank_len / 2, 0.0)],
                    10 if far else 24)
            if not far:
                for z in (tank_z - tank_len / 2 + 0.15, tank_z + tank_len / 2 - 0.15):
                    m.lathe("Frame", (x, 0.72, z), "z", [(-0.03, 0.0), (-0.03, 0.32), (0.03, 0.32), (0.03, 0.0)], 24)
                m.cylinder("Chrome", (x, 1.04, tank_z + tank_len / 4), "y", 0.06, 0.03, 12)  # filler cap
        else:
            m.rounded_box("Frame", (x, 0.72, tank_z), (0.55, 0.55, min(tank_len, 1.0)), 0.04, 1)
            if not far:
                m.rounded_box("Chrome", (x + 0.28, 0.72, tank_z), (0.01, 0.45, min(tank_len, 1.0) - 0.1), 0.01, 1)
        if not far:
            m.cylinder("Frame", (side * 0.75, 0.58, -0.55 if not k.longnose else -0.7), "z", 0.1, 0.7, 12)  # air tank
    # Rear mudguards over the tandem with their flaps and the lamps on the cross member.
    for side in (-1, 1):
        with m.tint(RUBBER):
            m.rounded_box("Trim", (side * 1.05, 1.17, -2.05), (0.62, 0.05, 2.4), 0.02, 1)
            m.box("Trim", (side * 1.05, 0.82, -3.27), (0.6, 0.58, 0.03))
        m.rounded_box("Rear", (side * 0.95, 1.0, -3.39), (0.32, 0.14, 0.05), 0.02, 1)
        m.rounded_box("Amber", (side * 0.68, 1.0, -3.39), (0.14, 0.14, 0.05), 0.02, 1)
        m.rounded_box("Lamp", (side * 0.5, 1.0, -3.39), (0.12, 0.14, 0.05), 0.02, 1)
    if not far:
        number_plate(m, (0, 0.78, -3.39), front=False)
        m.box("Frame", (0, 0.55, 0.9 if not k.longnose else 1.4), (0.5, 0.35, 0.8))  # the silencer box
        # The air and power lines that reach the trailer.
        for x, tint in ((-0.12, (0.75, 0.12, 0.1)), (0.0, (0.15, 0.25, 0.8)), (0.12, (0.8, 0.75, 0.2))):
            with m.tint(tint):
                m.tube("Trim", [(x, 1.5, k.back - 0.05), (x, 1.35, k.back - 0.5), (x * 2, 1.25, -1.1)], 0.015, 5, caps=False)


def fender_outline(front, back, arch_r, top_front, top_back, bottom):
    """Side outline (z, y) of a fender sweeping over the front wheel, the wheel's arch cut out."""
    cz, cy = WHEEL_Z[0], 0.52
    pts = [(back, bottom)]
    for i in range(13):  # the arch, from behind the wheel over it to its front
        a = math.radians(170 - 160 * i / 12)
        pts.append((cz + math.cos(a) * arch_r, cy + math.sin(a) * arch_r))
    pts += [(front - 0.05, bottom), (front, bottom + 0.08), (front, top_front - 0.06), (front - 0.08, top_front),
            (back + 0.1, top_back), (back, top_back - 0.1)]
    return pts


def bonnet(m, k, far):
    """The long-nose's bonnet over the engine, its grille, the fenders and the lamps on them."""
    c = k.c
    square = c["bonnet"] == "square"
    z0, z1 = k.front - 0.05, k.nose
    top0, top1 = k.belt - 0.04, 2.08 if square else 2.0
    y0 = 1.15
    half0, taper = 0.88, 0.9 if square else 0.84
    r = 0.14 if square else 0.26

    def bend(p):
        x, y, z = p
        t = max(0.0, min(1.0, (z - z0) / (z1 - z0)))
        top = top0 + (top1 - top0) * t
        yy = y0 + (y - y0) * (top - y0) / (top0 - y0)
        if not square:  # a rounded nose falls away at its front edge
            yy -= 0.1 * t ** 5 * max(0.0, (y - y0) / (top0 - y0))
        return (x * (1 - (1 - taper) * t), yy, z)

    m.rounded_box("Paint", (0, (y0 + top0) / 2, (z0 + z1) / 2), (2 * half0, top0 - y0, z1 - z0), r, 1 if far else 3, warp=bend)
    # Grille in front of the radiator, in its surround.
    gw = (0.95 if square else 1.0) * taper * half0 / 0.88
    gh = 0.85
    gy = 1.6
    gz = k.nose + 0.01
    surround = "Chrome" if c["grille"] == "chrome" else "Paint"
    m.rounded_box(surround, (0, gy, gz), (gw + 0.12, gh + 0.12, 0.1), 0.06 if square else 0.1, 1 if far else 3)
    with m.tint(PLASTIC):
        m.rounded_box("Trim", (0, gy, gz + 0.04), (gw - 0.04, gh - 0.04, 0.04), 0.03, 1)
    if not far:
        grille_bars(m, c["grille"], gw - 0.08, gy - gh / 2 + 0.05, gy + gh / 2 - 0.05, gz + 0.065)
        m.rounded_box("Chrome", (0, top1 - 0.01, k.nose - 0.25), (0.09, 0.06, 0.4), 0.03, 1)  # the bonnet's mascot strip
        for side in (-1, 1):  # vents along the bonnet's sides
            for i in range(5):
                z = z0 + 0.3 + i * 0.12
                t = (z - z0) / (z1 - z0)
                with m.tint(RUBBER):
                    m.box("Trim", (side * (half0 + 0.004) * (1 - (1 - taper) * t), 1.72, z), (0.02, 0.26, 0.045))
    # Fenders sweeping over the front wheels, the lamps on their fronts.
    outline = fender_outline(3.42, 1.62, 0.66, 1.42 if square else 1.36, 1.25, 0.86)
    for side in (-1, 1):
        x0, x1 = sorted((side * 0.8, side * 1.27))
        m.extrude("Paint", outline, "x", x0, x1, smooth=True)
        if not far:
            with m.tint(RUBBER):
                m.arc_band("Trim", (0, 0.52, WHEEL_Z[0]), 0.62, 0.035, x0 + 0.02, x1 - 0.02, 12, 168, 16)
    headlamps(m, c["lamps"], 3.42, 1.24, far, spread=1.03)
    if not square and not far:
        for side in (-1, 1):  # air cleaners standing beside the bonnet
            m.cylinder("Chrome", (side * 1.12, 2.02, k.front + 0.3), "y", 0.16, 0.66, 18)
            m.lathe("Chrome", (side * 1.12, 2.38, k.front + 0.3), "y", [(-0.03, 0.0), (-0.03, 0.18), (0.05, 0.16), (0.07, 0.0)], 18)


def truck(c, far=False):
    k = Cab(c)
    m = vehicle(c["name"] + ("_far" if far else ""))
    lower_cab(m, k, far)
    upper_cab(m, k, far)
    windscreen(m, k, far)
    side_windows(m, k, far)
    mirrors(m, k, far)
    if k.longnose:
        bonnet(m, k, far)
    else:
        front_cabover(m, k, far)
    bumper(m, k, far)
    cab_trim(m, k, far)
    chassis(m, k, far)
    return m


def models():
    return [truck(c) for c in CABS] + [truck(c, far=True) for c in CABS]
