#!/usr/bin/env python3
"""Makes the game's vehicle and street models as .glb files next to this script.

    python3 content/models/generate_models.py

Any file may be replaced by a modeller's export: keep the file name, +z forward, +y up, metres,
and the material names the game binds (Paint takes the player's colour; the others keep their
own colours). Origins: trucks and trailers on the ground under the vehicle's centre; wheels at the
hub, axle along x; cargo on the trailer deck's middle; street furniture at its foot.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from glb import Model, rot_x, rot_y, rot_z, write_glb  # noqa: E402

OUT = os.path.dirname(os.path.abspath(__file__))

# Materials every vehicle shares (colour, emission, smoothness).
SHARED = {
    "Paint": ((1.0, 1.0, 1.0), (0, 0, 0), 0.6),
    "Glass": ((0.12, 0.16, 0.2), (0, 0, 0), 0.9),
    "Trim": ((0.1, 0.1, 0.11), (0, 0, 0), 0.15),
    "Chrome": ((0.78, 0.79, 0.82), (0, 0, 0), 0.9),
    "Lamp": ((1.0, 0.97, 0.85), (0.35, 0.34, 0.3), 0.8),
    "Rear": ((0.75, 0.08, 0.05), (0.2, 0.02, 0.01), 0.7),
    "Amber": ((1.0, 0.55, 0.05), (0.25, 0.12, 0.0), 0.7),
    "Tyre": ((0.06, 0.06, 0.065), (0, 0, 0), 0.05),
    "Rim": ((1.0, 1.0, 1.0), (0, 0, 0), 0.7),
    "Frame": ((0.16, 0.16, 0.18), (0, 0, 0), 0.2),
}


def vehicle(name, extra=()):
    m = Model(name)
    for key in ("Paint", "Glass", "Trim", "Chrome", "Lamp", "Rear", "Amber", "Frame") + tuple(extra):
        c, e, s = SHARED[key]
        m.material(key, c, e, s)
    return m


# ---- trucks: each its own cab on the same chassis (front wheels z 2.3, rear tandem z -1.4 / -2.7,
# fifth wheel z -1.9, front face z 3.3) ----

CABS = [
    # name, roof height, rake of the windscreen (m the top sits back), corner chamfer, sleeper length,
    # roof fairing, bumper style, grille style, sun visor
    dict(name="truck_0", roof=3.35, rake=0.18, chamfer=0.12, sleeper=0.0, fairing=False, bumper="steel", grille="bars", visor=False),
    dict(name="truck_1", roof=3.55, rake=0.28, chamfer=0.28, sleeper=0.35, fairing=False, bumper="black", grille="mesh", visor=True),
    dict(name="truck_2", roof=3.45, rake=0.05, chamfer=0.06, sleeper=0.0, fairing=False, bumper="heavy", grille="slots", visor=False),
    dict(name="truck_3", roof=3.95, rake=0.32, chamfer=0.22, sleeper=0.7, fairing=True, bumper="black", grille="bars", visor=False),
    dict(name="truck_4", roof=3.85, rake=0.2, chamfer=0.16, sleeper=0.6, fairing=False, bumper="chrome", grille="chrome", visor=True),
]

W = 2.5          # cab width
FRONT = 3.3      # cab front face
CAB_BOTTOM = 1.05


def cab(m, c):
    back = 1.05 - c["sleeper"]
    roof, rake, ch = c["roof"], c["rake"], c["chamfer"]
    belt = 2.2  # bottom of the windows
    # Side outline (z, y), counter-clockwise with the front on the right.
    outline = [(back, CAB_BOTTOM), (FRONT, CAB_BOTTOM), (FRONT, belt), (FRONT - rake, roof - ch),
               (FRONT - rake - ch, roof), (back + 0.1, roof), (back, roof - 0.1)]
    m.prism("Paint", outline, -W / 2, W / 2)
    # Windscreen: a plate along the raked front above the belt line.
    top, bottom = (FRONT - rake + 0.02, roof - ch - 0.12), (FRONT + 0.02, belt + 0.08)
    length = math.hypot(top[0] - bottom[0], top[1] - bottom[1])
    tilt = math.degrees(math.atan2(bottom[0] - top[0], top[1] - bottom[1]))
    m.box("Glass", (0, (top[1] + bottom[1]) / 2, (top[0] + bottom[0]) / 2 + 0.01), (W - 0.3, length, 0.04), rot_x(tilt))
    # Side windows in the doors and the dark door seams.
    for side in (-1, 1):
        x = side * (W / 2 + 0.012)
        m.box("Glass", (x, (belt + roof - 0.25) / 2 + 0.02, FRONT - 0.75), (0.03, roof - 0.3 - belt, 1.05))
        m.box("Trim", (x, (CAB_BOTTOM + roof) / 2 - 0.1, FRONT - 1.35), (0.03, roof - CAB_BOTTOM - 0.35, 0.04))
        m.box("Trim", (x, (CAB_BOTTOM + roof) / 2 - 0.1, FRONT - 0.05), (0.03, roof - CAB_BOTTOM - 0.35, 0.04))
        m.box("Chrome", (x * 1.005, belt - 0.35, FRONT - 1.1), (0.03, 0.05, 0.22))  # door handle
        # Steps under the door, and the wheel arch over the front wheel.
        for i, y in enumerate((0.45, 0.8)):
            m.box("Frame", (side * (W / 2 - 0.15), y, FRONT - 0.95 - i * 0.05), (0.32, 0.05, 0.45))
        m.box("Trim", (side * (W / 2 - 0.2), 1.08, 2.3), (0.5, 0.1, 1.3))
        # Mirrors on their arms, ahead of the doors.
        m.box("Frame", (side * (W / 2 + 0.1), 2.35, 3.15), (0.22, 0.05, 0.05))
        m.box("Frame", (side * (W / 2 + 0.1), 2.95, 3.15), (0.22, 0.05, 0.05))
        m.box("Trim", (side * 1.45, 2.6, 3.12), (0.12, 0.6, 0.22))
        m.box("Glass", (side * 1.45, 2.6, 3.0), (0.1, 0.52, 0.02))
        # Corner indicators and the marker lamps on the roof edge.
        m.box("Amber", (side * (W / 2 - 0.02), 1.45, FRONT - 0.1), (0.06, 0.12, 0.2))
        m.box("Amber", (side * 0.9, roof + 0.03, FRONT - rake - ch - 0.1), (0.12, 0.06, 0.06))
    # Grille, badge and the headlamp housings (the lenses are the game's own lamps).
    gx, gy0, gy1 = 1.35 if c["grille"] != "chrome" else 1.6, 1.35, 2.05
    m.box("Trim", (0, (gy0 + gy1) / 2, FRONT + 0.01), (gx, gy1 - gy0, 0.04))
    bar = "Chrome" if c["grille"] in ("bars", "chrome") else "Frame"
    rows = {"bars": 4, "mesh": 7, "slots": 3, "chrome": 6}[c["grille"]]
    for i in range(rows):
        y = gy0 + (gy1 - gy0) * (i + 0.5) / rows
        m.box(bar, (0, y, FRONT + 0.04), (gx - 0.06, (gy1 - gy0) / rows * 0.35, 0.03))
    if c["grille"] in ("mesh", "chrome"):
        for i in range(5):
            m.box(bar, (-gx / 2 + gx * (i + 0.5) / 5, (gy0 + gy1) / 2, FRONT + 0.045), (0.03, gy1 - gy0 - 0.05, 0.03))
    m.box("Chrome", (0, gy1 + 0.08, FRONT + 0.03), (0.5, 0.08, 0.03))
    for side in (-1, 1):
        m.box("Frame", (side * 0.9, 1.2, FRONT + 0.01), (0.5, 0.3, 0.04))
    if c["visor"]:
        m.box("Paint", (0, roof - 0.02, FRONT - rake + 0.1), (W - 0.1, 0.05, 0.35), rot_x(-8))
    if c["fairing"]:
        # Roof fairing: rises from the cab's front roof edge to trailer height behind.
        f0, f1 = FRONT - rake - ch - 0.1, back + 0.05
        m.prism("Paint", [(f1, roof), (f0, roof), (f1 + 0.3, 4.0)], -W / 2 + 0.05, W / 2 - 0.05)
        for side in (-1, 1):  # side skirts between the axles
            m.box("Paint", (side * (W / 2 - 0.05), 0.7, 0.45), (0.05, 0.55, 1.7))
    if c["sleeper"] > 0.0:
        for side in (-1, 1):  # sleeper's small side window
            m.box("Glass", (side * (W / 2 + 0.012), roof - 0.6, back + 0.3), (0.03, 0.3, 0.35))


def bumper(m, style):
    mat = {"steel": "Chrome", "chrome": "Chrome", "black": "Trim", "heavy": "Frame"}[style]
    depth = 0.28 if style != "heavy" else 0.4
    m.box(mat, (0, 0.78, FRONT + depth / 2), (W, 0.42 if style != "heavy" else 0.5, depth))
    m.box("Trim", (0, 0.52, FRONT + 0.12), (W - 0.3, 0.1, 0.2))  # spoiler lip
    for side in (-1, 1):  # fog lamps
        m.box("Lamp", (side * 0.85, 0.8, FRONT + depth + 0.005), (0.22, 0.1, 0.02))
    if style == "heavy":
        m.box("Frame", (0, 0.3, FRONT - 0.1), (1.3, 0.06, 0.6))  # skid plate
        for side in (-1, 1):
            m.box("Chrome", (side * 0.6, 1.05, FRONT + 0.35), (0.08, 0.5, 0.08))
    if style == "chrome":
        m.box("Chrome", (0, 1.02, FRONT + 0.2), (W * 0.7, 0.05, 0.05))


def chassis(m, long_tanks=False):
    for side in (-1, 1):
        m.box("Frame", (side * 0.45, 0.85, -0.15), (0.12, 0.3, 6.3))
        # Fuel tank (chrome) and battery box.
        m.cylinder("Chrome", (side * 1.0, 0.72, 0.6 if not long_tanks else 0.45), "z", 0.3, 1.2 if not long_tanks else 1.5, 18)
        for z in (0.15, 1.05):
            m.box("Frame", (side * 1.0, 0.72, z), (0.64, 0.64, 0.05))
        # Mudguards over the rear tandem.
        m.box("Trim", (side * 1.05, 1.16, -2.05), (0.62, 0.05, 2.35))
        m.box("Trim", (side * 1.05, 0.9, -3.2), (0.62, 0.5, 0.05))
    m.box("Frame", (0, 0.85, -3.3), (1.8, 0.16, 0.12))  # rear cross member and light bar
    for side in (-1, 1):
        m.box("Rear", (side * 1.0, 1.0, -3.37), (0.3, 0.16, 0.03))
        m.box("Amber", (side * 1.2, 1.0, -3.37), (0.12, 0.16, 0.03))
    # Fifth wheel: the coupling plate with its slot.
    m.cylinder("Frame", (0, 1.12, -1.9), "y", 0.55, 0.1, 20)
    m.box("Trim", (0, 1.18, -2.2), (0.15, 0.03, 0.6))
    m.box("Trim", (0, 0.55, 0.9), (0.5, 0.35, 0.9))  # silencer box under the cab


def truck(c):
    m = vehicle(c["name"])
    cab(m, c)
    bumper(m, c["bumper"])
    chassis(m, long_tanks=c["sleeper"] > 0.5)
    return m


# ---- wheels: axle along x, tyre on the outside, rim styles ----

def wheel(name, style, radius=0.52, width=0.42):
    m = Model(name)
    for key in ("Tyre", "Rim", "Trim"):
        c, e, s = SHARED[key]
        m.material(key, c, e, s)
    h = width / 2
    m.lathe("Tyre", (0, 0, 0), "x", [(-h, radius * 0.62), (-h, radius * 0.92), (-h * 0.85, radius),
                                      (h * 0.85, radius), (h, radius * 0.92), (h, radius * 0.62)], 24)
    rim = radius * 0.62
    m.lathe("Rim", (0, 0, 0), "x", [(h * 0.98, 0.0), (h * 0.98, rim)], 20)  # outer disc
    m.lathe("Rim", (0, 0, 0), "x", [(-h * 0.98, rim), (-h * 0.98, 0.0)], 20)
    m.lathe("Trim", (0, 0, 0), "x", [(h, 0.0), (h, 0.09), (h + 0.04, 0.09), (h + 0.04, 0.0)], 12)  # hub
    spokes = {"star": 5, "spoke": 10, "disc": 0}[style]
    for i in range(spokes):
        a = 360.0 * i / spokes
        m.box("Rim", (h + 0.015, 0, 0), (0.03, rim * 1.7 if style == "star" else rim * 1.85, 0.06 if style == "star" else 0.025),
              rot_x(a))
    if style == "disc":
        for i in range(8):  # the hand holes in a steel disc
            a = 2 * math.pi * i / 8
            m.box("Trim", (h + 0.01, math.cos(a) * rim * 0.62, math.sin(a) * rim * 0.62), (0.01, 0.07, 0.07))
    for i in range(10):  # wheel nuts
        a = 2 * math.pi * i / 10
        m.box("Rim" if style != "disc" else "Trim", (h + 0.03, math.cos(a) * 0.13, math.sin(a) * 0.13), (0.04, 0.035, 0.035))
    return m


def tyre(radius=0.52, width=0.42):
    """The bare tyre and a dark steel centre every wheel shows; rim sets draw over it."""
    m = Model("tyre")
    for key in ("Tyre", "Trim"):
        c, e, s = SHARED[key]
        m.material(key, c, e, s)
    h = width / 2
    m.lathe("Tyre", (0, 0, 0), "x", [(-h, radius * 0.62), (-h, radius * 0.92), (-h * 0.85, radius),
                                      (h * 0.85, radius), (h, radius * 0.92), (h, radius * 0.62)], 24)
    m.lathe("Trim", (0, 0, 0), "x", [(-h * 0.6, 0.0), (-h * 0.6, radius * 0.63), (h * 0.6, radius * 0.63), (h * 0.6, 0.0)], 16)
    return m


# ---- accessories, placed by the game where the old slots were ----

def light_bar():
    m = vehicle("light_bar")
    m.box("Frame", (0, 0, 0), (2.2, 0.12, 0.22))
    for side in (-1, 1):
        m.box("Frame", (side * 1.0, -0.12, -0.05), (0.06, 0.2, 0.06))
    for i in range(4):
        m.box("Chrome", (-0.75 + 0.5 * i, 0, 0.1), (0.36, 0.18, 0.1))
    return m


def horns():
    m = vehicle("horns")
    for side, length in ((-1, 0.9), (1, 0.7)):
        m.lathe("Chrome", (side * 0.2, 0, 0), "z", [(-length / 2, 0.0), (-length / 2, 0.04), (length / 2 - 0.15, 0.05),
                                                     (length / 2, 0.11), (length / 2, 0.0)], 12)
    m.box("Frame", (0, -0.08, 0), (0.5, 0.05, 0.12))
    return m


def exhaust_stack():
    m = vehicle("exhaust_stack")
    m.cylinder("Chrome", (0, 0, 0), "y", 0.1, 2.6, 14)
    m.lathe("Chrome", (0, 1.3, 0), "y", [(0.0, 0.0), (0.0, 0.1), (0.12, 0.11), (0.12, 0.0)], 14)
    m.box("Chrome", (0, -0.2, -0.12), (0.26, 1.2, 0.06))  # heat shield
    for y in (-0.7, 0.9):
        m.box("Frame", (0, y, -0.12), (0.06, 0.06, 0.18))
    return m


# ---- trailer: the running gear all cargo shares, and the bodies by cargo kind ----

DECK = 1.45  # deck top above the ground; bodies stand on it


def trailer_chassis():
    m = vehicle("trailer_chassis")
    L, z0 = 12.0, 0.0
    m.box("Paint", (0, DECK - 0.1, z0), (2.5, 0.2, L))                   # the deck
    m.box("Frame", (0, DECK - 0.12, z0), (2.52, 0.16, L + 0.02))
    for side in (-1, 1):
        m.box("Frame", (side * 0.5, DECK - 0.42, z0), (0.12, 0.45, L - 0.2))      # main beams
        m.box("Frame", (side * 1.2, 0.7, -0.5), (0.05, 0.35, 5.5))              # side underrun guard
        m.box("Trim", (side * 1.0, 1.14, -4.45), (0.62, 0.05, 2.4))              # mudguards
        m.box("Trim", (side * 1.0, 0.85, -5.7), (0.62, 0.45, 0.05))
        m.box("Rear", (side * 1.05, 1.05, -6.05), (0.3, 0.16, 0.04))
        m.box("Amber", (side * 1.22, 1.05, -6.05), (0.1, 0.16, 0.04))
        for z in range(-5, 6, 2):  # side marker lamps
            m.box("Amber", (side * 1.265, DECK - 0.15, z), (0.02, 0.06, 0.1))
    m.box("Frame", (0, 0.75, -6.05), (2.3, 0.12, 0.1))                   # rear underrun bar
    m.box("Frame", (0, 1.2, 5.0), (1.3, 0.06, 1.3))                      # kingpin plate
    m.cylinder("Chrome", (0, 1.12, 5.0), "y", 0.05, 0.12, 10)
    for x in range(-4, 5):  # deck cross members
        m.box("Frame", (0, DECK - 0.3, x * 1.3), (0.9, 0.12, 0.1))
    return m


def landing_legs():
    m = vehicle("landing_legs")
    for side in (-1, 1):
        m.box("Frame", (side * 0.85, 0.05, 0), (0.16, 1.1, 0.16))
        m.box("Frame", (side * 0.85, -0.55, 0), (0.3, 0.06, 0.35))  # foot
        m.box("Trim", (side * 0.85, 0.35, 0.1), (0.1, 0.12, 0.06))  # crank box
    m.box("Frame", (0, 0.2, 0), (1.7, 0.08, 0.08))
    m.cylinder("Chrome", (1.1, 0.35, 0.1), "x", 0.02, 0.35, 6)
    return m


def box_body():
    m = vehicle("cargo_crates")
    L, H = 11.8, 2.6
    m.box("Paint", (0, H / 2, 0), (2.5, H, L))
    for i in range(16):  # side posts
        z = -L / 2 + 0.2 + i * (L - 0.4) / 15
        for side in (-1, 1):
            m.box("Frame", (side * 1.262, H / 2, z), (0.03, H, 0.06))
    m.box("Frame", (0, H + 0.02, 0), (2.52, 0.06, L + 0.02))
    m.box("Frame", (0, 0.04, 0), (2.52, 0.1, L + 0.02))
    for side in (-1, 1):  # rear doors, their hinges and the locking bars
        m.box("Chrome", (side * 0.62, H / 2, -L / 2 - 0.02), (1.2, H - 0.1, 0.03))
        for y in (0.4, 1.3, 2.2):
            m.box("Frame", (side * 1.2, y, -L / 2 - 0.04), (0.12, 0.08, 0.03))
        m.box("Frame", (side * 0.3, H / 2, -L / 2 - 0.05), (0.04, H - 0.2, 0.04))
    return m


def container():
    m = vehicle("cargo_container")
    L, H, Wd = 11.5, 2.55, 2.44
    m.box("Paint", (0, H / 2, 0), (Wd, H, L))
    for i in range(40):  # corrugation
        z = -L / 2 + 0.3 + i * (L - 0.6) / 39
        for side in (-1, 1):
            m.box("Paint", (side * (Wd / 2 + 0.02), H / 2, z), (0.04, H - 0.2, 0.1))
    for x in (-1, 1):  # corner posts and castings
        for z in (-1, 1):
            m.box("Frame", (x * (Wd / 2 - 0.05), H / 2, z * (L / 2 - 0.05)), (0.14, H + 0.02, 0.14))
    for y in (0.05, H - 0.05):
        m.box("Frame", (0, y, 0), (Wd + 0.02, 0.12, L + 0.02))
    for side in (-1, 1):
        for x in (0.25, 0.85):
            m.box("Chrome", (side * x, H / 2, -L / 2 - 0.04), (0.05, H - 0.3, 0.05))
    return m


def tanker():
    m = vehicle("cargo_tank")
    L, R = 10.8, 1.0
    h = L / 2
    m.lathe("Paint", (0, R + 0.15, 0), "z", [(-h - 0.3, 0.0), (-h - 0.2, R * 0.7), (-h, R), (h, R), (h + 0.2, R * 0.7), (h + 0.3, 0.0)], 24)
    for z in (-3.6, 0.0, 3.6):  # reinforcing rings
        m.lathe("Chrome", (0, R + 0.15, z), "z", [(-0.05, 0.0), (-0.05, R + 0.03), (0.05, R + 0.03), (0.05, 0.0)], 24)
    m.box("Frame", (0, 2 * R + 0.22, 0), (0.6, 0.05, L - 1.0))       # walkway
    for side in (-1, 1):
        m.box("Chrome", (side * 0.3, 2 * R + 0.5, 0), (0.03, 0.03, L - 1.0))  # hand rails
    for z in (-3.0, 0.0, 3.0):
        m.cylinder("Frame", (0, 2 * R + 0.25, z), "y", 0.25, 0.15, 12)  # manholes
    m.box("Frame", (0, 0.08, 0), (1.6, 0.16, L))                     # cradle
    m.box("Chrome", (0, R, -h - 0.32), (0.06, 1.8, 0.06))            # rear ladder
    return m


def logs():
    m = vehicle("cargo_logs", ())
    m.material("Bark", (0.35, 0.24, 0.14), (0, 0, 0), 0.05)
    m.material("Wood", (0.78, 0.62, 0.4), (0, 0, 0), 0.1)
    rows = [(0.28, 5), (0.28, 4), (0.27, 3)]
    y = 0.0
    for r, n in rows:
        for i in range(n):
            x = (i - (n - 1) / 2) * 2 * r * 0.98
            length = 10.6 + ((i * 7 + n) % 5) * 0.2
            h = length / 2
            m.lathe("Bark", (x, y + r, 0.1 * ((i + n) % 3)), "z", [(-h, r * 0.96), (h, r)], 12)
            m.lathe("Wood", (x, y + r, 0.1 * ((i + n) % 3)), "z", [(h, r), (h, 0.0)], 12)
            m.lathe("Wood", (x, y + r, 0.1 * ((i + n) % 3)), "z", [(-h, 0.0), (-h, r * 0.96)], 12)
        y += 2 * r * 0.86
    for z in (-3.5, 0.0, 3.5):  # chains
        m.box("Chrome", (0, y + 0.02, z), (2.3, 0.03, 0.05))
    return m


def pipes():
    m = vehicle("cargo_pipes")
    r = 0.26
    for row, n in enumerate((4, 3, 2)):
        for i in range(n):
            x = (i - (n - 1) / 2) * 2 * r
            c = (x, r + row * 2 * r * 0.87, 0)
            m.lathe("Paint", c, "z", [(-5.2, r), (5.2, r)], 14)
            m.lathe("Frame", c, "z", [(5.2, r), (5.2, r * 0.8), (-5.2, r * 0.8), (-5.2, r)], 14)
    for z in (-4.0, 0.0, 4.0):
        m.box("Trim", (0, 0.05, z), (2.3, 0.1, 0.15))
    return m


def drums():
    m = vehicle("cargo_drums")
    for z in range(-5, 5):
        m.box("Frame", (0, 0.07, z + 0.5), (2.3, 0.14, 1.1))  # pallets
        for x in (-0.85, -0.28, 0.28, 0.85):
            m.lathe("Paint", (x, 0.6, z + 0.5), "y", [(-0.45, 0.0), (-0.45, 0.27), (-0.3, 0.29), (0.3, 0.29), (0.45, 0.27), (0.45, 0.0)], 12)
    return m


def machine():
    m = vehicle("cargo_machine")
    m.box("Paint", (0, 0.9, 0.3), (2.2, 1.2, 3.2))      # body
    m.box("Paint", (0.4, 1.95, 0.9), (1.1, 1.0, 1.2))   # cab
    m.box("Glass", (0.4, 2.05, 1.51), (0.95, 0.7, 0.03))
    m.box("Frame", (0, 0.25, 0.3), (2.3, 0.5, 3.6))     # tracks
    for side in (-1, 1):
        m.box("Trim", (side * 1.16, 0.25, 0.3), (0.04, 0.4, 3.4))
    m.box("Paint", (-0.5, 1.7, -1.6), (0.35, 0.35, 2.4), rot_x(-25))  # folded arm
    m.box("Frame", (-0.5, 0.8, -2.9), (1.2, 0.8, 0.6))                # bucket
    m.cylinder("Chrome", (-0.6, 2.3, -0.3), "y", 0.08, 0.8, 8)        # exhaust
    return m


def cars():
    m = vehicle("cargo_cars")
    for z, paint in ((-3.6, "Paint"), (0.0, "Trim"), (3.6, "Paint")):
        m.box("Frame", (0, 0.05, z), (2.2, 0.1, 3.4))
        m.prism(paint, [(z - 2.0, 0.25), (z + 2.0, 0.25), (z + 2.0, 0.8), (z + 1.1, 0.95), (z + 0.5, 1.45),
                        (z - 1.0, 1.45), (z - 1.7, 1.0), (z - 2.0, 0.95)], -0.85, 0.85)
        m.box("Glass", (0, 1.25, z + 0.8), (1.5, 0.35, 0.6), rot_x(-40))
        for x in (-0.8, 0.8):
            for dz in (-1.3, 1.3):
                m.cylinder("Trim", (x, 0.32, z + dz), "x", 0.3, 0.22, 12)
    return m


def panels():
    m = vehicle("cargo_panels")
    for i in range(6):
        m.box("Paint" if i % 2 else "Chrome", (0, 0.05 + i * 0.1, 0), (2.3 - 0.02 * i, 0.08, 10.5))
    for z in (-4.0, -1.3, 1.3, 4.0):
        m.box("Trim", (0, 0.35, z), (2.34, 0.62, 0.05))
    return m


def beams():
    m = vehicle("cargo_beams")
    for row in range(2):
        for i in range(4):
            x, y = -0.78 + i * 0.52, row * 0.42
            m.box("Paint", (x, y + 0.03, 0), (0.4, 0.04, 11.0))
            m.box("Paint", (x, y + 0.2, 0), (0.05, 0.3, 11.0))
            m.box("Paint", (x, y + 0.37, 0), (0.4, 0.04, 11.0))
    for z in (-4.5, 0.0, 4.5):
        m.box("Trim", (0, 0.42, z), (2.3, 0.86, 0.05))
    return m


MODELS = [truck(c) for c in CABS] + [
    tyre(), wheel("wheel_star", "star"), wheel("wheel_spoke", "spoke"), wheel("wheel_disc", "disc"),
    light_bar(), horns(), exhaust_stack(), trailer_chassis(), landing_legs(),
    box_body(), container(), tanker(), logs(), pipes(), drums(), machine(), cars(), panels(), beams(),
]


def main():
    for m in MODELS:
        write_glb(m, os.path.join(OUT, m.name + ".glb"))
    print("wrote %d models to %s" % (len(MODELS), OUT))


if __name__ == "__main__":
    main()
