"""The trailer's running gear and the truck's accessories.

The trailer: a flatbed 12 m long with its deck top at 1.45 m, kingpin at z 5.0, landing legs at
z 3.0, axles at z -3.8 and -5.1 (the game places legs and wheels). Paint is the deck's side
rails; the frame, the lamps, the plate and the side guards are its own.
"""
from glb import Model, rot_x
from trucks import PLATE, RUBBER, WOOD, number_plate, vehicle

DECK = 1.45
LENGTH = 12.0


def trailer_chassis(far=False):
    m = vehicle("trailer_chassis" + ("_far" if far else ""))
    L = LENGTH
    # Deck: planks on the cross members, the painted side rails along the edges.
    with m.tint(WOOD):  # the planks
        m.rounded_box("Trim", (0, DECK - 0.04, 0), (2.42, 0.08, L - 0.04), 0.01, 1)
    if not far:
        with m.tint(tuple(c * 0.7 for c in WOOD)):
            for i in range(1, 12):  # seams between the planks
                m.box("Trim", (-1.21 + 2.42 * i / 12, DECK + 0.001, 0), (0.012, 0.004, L - 0.06))
    for side in (-1, 1):
        m.rounded_box("Paint", (side * 1.22, DECK - 0.1, 0), (0.08, 0.22, L), 0.02, 1)
        # Stake pockets along the rails.
        if not far:
            for i in range(9):
                z = -L / 2 + 0.7 + i * (L - 1.4) / 8
                m.box("Frame", (side * 1.25, DECK - 0.1, z), (0.04, 0.18, 0.1))
    # Main beams, tapering where they run over the axles; cross members between them.
    for side in (-1, 1):
        m.extrude("Frame", [(L / 2 - 0.1, DECK - 0.12), (-L / 2 + 0.1, DECK - 0.12), (-L / 2 + 0.1, DECK - 0.32),
                            (-2.6, DECK - 0.32), (0.5, DECK - 0.6), (4.2, DECK - 0.6), (L / 2 - 0.1, DECK - 0.3)],
                  "x", side * 0.5 - 0.06, side * 0.5 + 0.06)
    if not far:
        for i in range(-4, 5):
            m.box("Frame", (0, DECK - 0.2, i * 1.3), (2.3, 0.12, 0.08))
        # The kingpin plate and pin; the air and power couplings at the front.
        m.box("Frame", (0, 1.23, 5.0), (1.3, 0.06, 1.4))
        m.cylinder("Chrome", (0, 1.14, 5.0), "y", 0.05, 0.14, 12)
        m.box("Frame", (0, DECK - 0.25, L / 2 - 0.03), (2.4, 0.45, 0.06))  # the headboard's foot
        for x, tint in ((-0.15, (0.75, 0.12, 0.1)), (0.15, (0.15, 0.25, 0.8))):
            with m.tint(tint):
                m.cylinder("Trim", (x, DECK - 0.3, L / 2 + 0.02), "z", 0.04, 0.06, 8)
    # Side underrun guards between the legs and the axles, and the mudguards over the tandem.
    for side in (-1, 1):
        x = side * 1.18
        for y in (0.62, 0.92):
            m.rounded_box("Frame", (x, y, 0.0), (0.05, 0.1, 5.4), 0.02, 1)
        if not far:
            for z in (-2.6, -0.9, 0.8, 2.6):
                m.box("Frame", (x - side * 0.1, 0.95, z), (0.2, 0.6, 0.06))
        with m.tint(RUBBER):
            m.rounded_box("Trim", (side * 1.0, 1.15, -4.45), (0.62, 0.05, 2.5), 0.02, 1)
            m.box("Trim", (side * 1.0, 0.82, -5.75), (0.6, 0.6, 0.03))
        # Side marker lamps along the rails.
        if not far:
            for z in range(-5, 6, 2):
                m.rounded_box("Amber", (side * 1.265, DECK - 0.14, z), (0.02, 0.05, 0.1), 0.01, 1)
    # The rear: bumper bar, lamp clusters, the plate and its lamp, reflectors.
    m.rounded_box("Frame", (0, 0.72, -L / 2 + 0.02), (2.3, 0.14, 0.1), 0.02, 1)
    for side in (-1, 1):
        m.box("Frame", (side * 0.8, 1.0, -L / 2 + 0.05), (0.06, 0.5, 0.06))
        m.rounded_box("Frame", (side * 0.95, 1.1, -L / 2 + 0.04), (0.62, 0.2, 0.06), 0.02, 1)
        m.rounded_box("Rear", (side * 0.8, 1.1, -L / 2 + 0.005), (0.2, 0.15, 0.03), 0.02, 1)
        m.rounded_box("Amber", (side * 1.1, 1.1, -L / 2 + 0.005), (0.14, 0.15, 0.03), 0.02, 1)
        m.rounded_box("Lamp", (side * 0.6, 1.1, -L / 2 + 0.005), (0.12, 0.15, 0.03), 0.02, 1)
        m.rounded_box("Rear", (side * 1.1, 0.72, -L / 2 - 0.03), (0.12, 0.08, 0.01), 0.01, 1)  # reflector
    if not far:
        number_plate(m, (0, 0.9, -L / 2 - 0.0), front=False)
        with m.tint(PLATE):  # the red-and-white rear marker boards
            for side in (-1, 1):
                m.box("Trim", (side * 0.45, 1.32, -L / 2 + 0.02), (0.5, 0.1, 0.01))
    return m


def landing_legs(far=False):
    """Two telescopic legs with their feet and the crank, about the legs' middle (y 0 is 0.6 m up)."""
    m = vehicle("landing_legs" + ("_far" if far else ""))
    for side in (-1, 1):
        x = side * 0.85
        m.rounded_box("Frame", (x, 0.15, 0), (0.16, 0.9, 0.16), 0.02, 1)     # outer tube
        m.rounded_box("Chrome", (x, -0.38, 0), (0.11, 0.3, 0.11), 0.02, 1)   # the inner leg, bright
        m.rounded_box("Frame", (x, -0.56, 0), (0.32, 0.06, 0.36), 0.02, 1)   # foot
        if not far:
            m.rounded_box("Frame", (x, 0.42, 0.12), (0.14, 0.2, 0.1), 0.02, 1)  # gear box
            m.box("Frame", (x, 0.45, -0.25), (0.06, 0.06, 0.58), rot_x(31))   # brace to the frame
    m.box("Frame", (0, 0.2, 0), (1.7, 0.08, 0.08))
    if not far:
        m.tube("Chrome", [(1.0, 0.42, 0.12), (1.25, 0.42, 0.12), (1.25, 0.25, 0.12), (1.3, 0.25, 0.12)], 0.018, 6)
    return m


def light_bar():
    m = vehicle("light_bar")
    m.rounded_box("Frame", (0, 0, 0), (2.2, 0.12, 0.2), 0.04, 2)
    for side in (-1, 1):
        m.tube("Frame", [(side * 1.0, -0.05, -0.05), (side * 1.0, -0.2, -0.08)], 0.025, 6)
    for i in range(4):
        x = -0.75 + 0.5 * i
        m.lathe("Chrome", (x, 0, 0.1), "z", [(-0.06, 0.0), (-0.06, 0.11), (0.02, 0.12), (0.04, 0.1), (0.03, 0.0)], 16)
        m.lathe("Lamp", (x, 0, 0.14), "z", [(-0.01, 0.095), (0.0, 0.09), (0.01, 0.05), (0.012, 0.0)], 16)
    return m


def horns():
    m = vehicle("horns")
    for side, length in ((-1, 0.9), (1, 0.7)):
        m.lathe("Chrome", (side * 0.2, 0, 0), "z", [(-length / 2, 0.0), (-length / 2, 0.04), (length / 2 - 0.2, 0.045),
                                                     (length / 2 - 0.05, 0.08), (length / 2, 0.12), (length / 2, 0.0)], 16)
    m.rounded_box("Frame", (0, -0.08, 0), (0.5, 0.05, 0.14), 0.02, 1)
    return m


def exhaust_stack():
    m = vehicle("exhaust_stack")
    m.cylinder("Chrome", (0, -0.1, 0), "y", 0.1, 2.4, 18)
    # The slash-cut top, angled back.
    m.lathe("Chrome", (0, 1.1, 0), "y", [(0.0, 0.1), (0.12, 0.105), (0.18, 0.0)], 18)
    with m.tint((0.3, 0.3, 0.3)):
        m.lathe("Chrome", (0, 1.2, 0), "y", [(0.09, 0.0), (0.09, 0.085)], 12)  # the soot inside
    # Perforated heat shield and the clamps.
    m.rounded_box("Chrome", (0, -0.3, -0.11), (0.24, 1.1, 0.04), 0.02, 1)
    for i in range(6):
        with m.tint((0.35, 0.35, 0.35)):
            m.box("Chrome", (0, -0.75 + i * 0.18, -0.133), (0.16, 0.05, 0.005))
    for y in (-0.8, 0.7):
        m.rounded_box("Frame", (0, y, -0.1), (0.06, 0.06, 0.22), 0.02, 1)
    return m


def models():
    return [trailer_chassis(), trailer_chassis(far=True), landing_legs(), light_bar(), horns(), exhaust_stack()]
