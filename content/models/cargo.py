"""Cargo: one piece of each kind of load, `cargo_<model>.glb`, the model named in the trailer's
catalogue (content/vehicles/trucks.json).

A piece stands on y 0 (the deck), centred on x and z, along z. The game lays as many pieces as the
load has on the deck and stretches each along z to its share of the deck (or, for loads that lie
the deck's whole length, stacks them): the model's own length is its length at a stretch of 1.
The first material is the one a catalogue colour paints (the containers').

Each piece keeps to one or two materials, its parts told apart by vertex colour, so that a load
of eight pieces stays a handful of draws.
"""
import math

from glb import Model, rot_x, rot_y, rot_z

WOOD = (0.72, 0.55, 0.34)
PALLET = (0.62, 0.47, 0.3)


def piece(name, mats):
    m = Model("cargo_" + name)
    for key, (c, e, s) in mats:
        m.material(key, c, e, s, metallic=0.8 if key == "Metal" else 0.0)
    return m


PLAIN = ("Paint", ((1.0, 1.0, 1.0), (0, 0, 0), 0.25))
SHINY = ("Metal", ((1.0, 1.0, 1.0), (0, 0, 0), 0.85))


def pallet(m, mat, w, l, y=0.0):
    """A pallet: deck boards on three runners."""
    with m.tint(PALLET):
        for x in (-w / 2 + 0.06, 0.0, w / 2 - 0.06):
            m.box(mat, (x, y + 0.055, 0), (0.1, 0.09, l))
        for i in range(5):
            m.box(mat, (0, y + 0.12, -l / 2 + 0.07 + i * (l - 0.14) / 4), (w, 0.03, 0.13))
    return y + 0.135


def boxes():
    """Cardboard boxes on a pallet, wrapped in film, a strap round them."""
    m = piece("boxes", [PLAIN])
    w, l = 2.2, 1.4
    top = pallet(m, "Paint", w, l)
    for row in range(3):
        for col in range(3):
            for lay in range(2):
                bw, bh, bl = w / 3 - 0.02, 0.44, l / 2 - 0.02
                x = -w / 3 + col * w / 3
                z = -l / 4 + lay * l / 2
                shade = 0.92 + 0.08 * ((row + col + lay) % 3) / 2
                with m.tint((0.78 * shade, 0.6 * shade, 0.4 * shade)):
                    m.rounded_box("Paint", (x, top + 0.23 + row * 0.46, z), (bw, bh, bl), 0.015, 1)
                with m.tint((0.55, 0.4, 0.25)):  # the tape across each box's top
                    if row == 2:
                        m.box("Paint", (x, top + 0.455 + row * 0.46, z), (0.05, 0.006, bl))
    with m.tint((0.85, 0.87, 0.9)):  # the wrap's edge bands
        for y in (top + 0.3, top + 1.2):
            m.box("Paint", (0, y, 0), (w + 0.01, 0.12, l + 0.01))
    with m.tint((0.15, 0.3, 0.75)):
        m.box("Paint", (0, top + 0.7, 0), (w + 0.02, 1.42, 0.05))
        m.box("Paint", (0, top + 1.41, 0), (w + 0.02, 0.02, 0.05))
    return m


def fruit_crates():
    """Open wooden crates of oranges and apples, stacked on a pallet."""
    m = piece("fruit_crates", [PLAIN])
    w, l = 2.2, 1.4
    top = pallet(m, "Paint", w, l)
    fruit = [(1.0, 0.55, 0.08), (0.85, 0.15, 0.1), (1.0, 0.7, 0.1)]
    for row in range(3):
        for col in range(3):
            x = -w / 3 + col * w / 3
            y = top + row * 0.47
            crate(m, (x, y, 0), (w / 3 - 0.03, 0.44, l - 0.03), fruit[(row + col) % 3], round_fruit=True, open_top=row == 2)
    return m


def veg_crates():
    """Green plastic crates of cabbages and lettuce."""
    m = piece("veg_crates", [PLAIN])
    w, l = 2.2, 1.4
    top = pallet(m, "Paint", w, l)
    greens = [(0.45, 0.72, 0.25), (0.3, 0.6, 0.2), (0.6, 0.78, 0.35)]
    for row in range(3):
        for col in range(3):
            x = -w / 3 + col * w / 3
            crate(m, (x, top + row * 0.47, 0), (w / 3 - 0.03, 0.44, l - 0.03), greens[(row + col) % 3],
                  round_fruit=True, open_top=row == 2, plastic=(0.15, 0.45, 0.22), big=True)
    return m


def crate(m, at, size, produce, round_fruit, open_top, plastic=None, big=False):
    x, y, z = at
    w, h, l = size
    body = plastic or WOOD
    with m.tint(body):
        # Slatted sides (wood) or a ribbed plastic tub.
        if plastic:
            m.rounded_box("Paint", (x, y + h / 2, z), (w, h, l), 0.03, 1, skip=("+y",))
            for k in range(3):
                with m.tint(tuple(c * 0.8 for c in plastic)):
                    m.box("Paint", (x, y + 0.1 + k * 0.13, z), (w + 0.012, 0.03, l + 0.012))
        else:
            for k in range(3):
                m.box("Paint", (x, y + 0.07 + k * 0.15, z), (w, 0.11, l))
            with m.tint(tuple(c * 0.7 for c in WOOD)):
                for sx in (-1, 1):
                    for sz in (-1, 1):
                        m.box("Paint", (x + sx * (w / 2 - 0.02), y + h / 2, z + sz * (l / 2 - 0.02)), (0.05, h, 0.05))
    if open_top:
        # The produce heaped in the top crates: rows of round fruit.
        r = 0.1 if not big else 0.13
        nx, nz = max(1, int(w / (2 * r))), max(1, int(l / (2 * r)))
        for i in range(nx):
            for j in range(nz):
                px = x - w / 2 + r + i * (w - 2 * r) / max(1, nx - 1)
                pz = z - l / 2 + r + j * (l - 2 * r) / max(1, nz - 1)
                shade = 0.85 + 0.3 * (((i * 7 + j * 3) % 5) / 4.0)
                with m.tint(tuple(min(1.0, c * shade) for c in produce)):
                    m.lathe("Paint", (px, y + h - r * 0.6, pz), "y", [(-r * 0.3, r * 0.8), (r * 0.3, r), (r, 0.0)], 5,
                            smooth=True)
    else:
        with m.tint(tuple(c * 0.85 for c in body)):
            m.box("Paint", (x, y + h - 0.01, z), (w - 0.01, 0.02, l - 0.01))


def cars():
    """A car on the carrier: a hatchback in a dealer's colour, wheels chocked."""
    m = piece("cars", [PLAIN, ("Glass", ((0.1, 0.13, 0.17), (0, 0, 0), 0.9))])
    from cars import body_shape  # the traffic's own hatchback, without its lamps
    body_shape(m, "hatchback", paint="Paint", glass="Glass", trim="Paint", chrome="Paint", lamps=None,
               paint_tint=(0.82, 0.82, 0.85))
    return m


def car_deck():
    """The carrier's upper deck and its posts, standing on the trailer (the load's stakes)."""
    m = piece("car_deck", [PLAIN])
    with m.tint((0.3, 0.32, 0.36)):
        for side in (-1, 1):
            for z in (-4.9, -1.7, 1.7, 4.9):
                m.rounded_box("Paint", (side * 1.12, 1.05, z), (0.12, 2.1, 0.12), 0.02, 1)
            m.rounded_box("Paint", (side * 0.75, 1.95, 0), (0.55, 0.08, 10.4), 0.02, 1)  # the ramps' tracks
            m.rounded_box("Paint", (side * 1.12, 2.1, 0), (0.1, 0.18, 10.4), 0.02, 1)
        for z in (-4.9, -1.7, 1.7, 4.9):
            m.box("Paint", (0, 1.93, z), (2.2, 0.08, 0.1))
    with m.tint((1.0, 0.75, 0.1)):  # safety yellow rails
        for side in (-1, 1):
            m.tube("Paint", [(side * 1.14, 2.45, -5.0), (side * 1.14, 2.45, 5.0)], 0.03, 6)
    return m


def concrete_pipe():
    """A concrete pipe lying along the deck, its bore open at both ends, on timber chocks."""
    m = piece("pipes", [PLAIN])
    r_out, r_in, L = 0.78, 0.62, 2.4
    h = L / 2
    y = r_out + 0.08
    with m.tint((0.72, 0.71, 0.68)):
        m.lathe("Paint", (0, y, 0), "z", [(-h, r_in), (-h, r_out), (h - 0.12, r_out), (h - 0.12, r_out + 0.06),
                                          (h, r_out + 0.06), (h, r_in)], 24)
    with m.tint((0.5, 0.49, 0.47)):  # the bore, in shade
        m.lathe("Paint", (0, y, 0), "z", [(h, r_in), (-h, r_in)], 24)
    with m.tint(WOOD):
        for z in (-h + 0.3, h - 0.3):
            for side in (-1, 1):
                m.box("Paint", (side * 0.5, 0.06, z), (0.3, 0.12, 0.2))
    return m


def solar_panels():
    """Solar panels stacked flat in a crate frame, banded."""
    m = piece("panels", [PLAIN])
    w, l = 2.2, 1.9
    top = pallet(m, "Paint", w, l)
    for i in range(9):
        y = top + 0.02 + i * 0.055
        with m.tint((0.8, 0.82, 0.85)):  # the aluminium frame of each panel
            m.box("Paint", (0, y, 0), (w - 0.1, 0.04, l - 0.1))
        with m.tint((0.12, 0.2, 0.45)):
            m.box("Paint", (0, y + 0.021, 0), (w - 0.16, 0.004, l - 0.16))
    with m.tint((0.9, 0.92, 0.95)):  # the top panel's cell grid
        yt = top + 0.02 + 8 * 0.055 + 0.024
        for k in range(1, 6):
            m.box("Paint", (-w / 2 + 0.08 + k * (w - 0.16) / 6, yt, 0), (0.008, 0.003, l - 0.16))
        for k in range(1, 10):
            m.box("Paint", (0, yt, -l / 2 + 0.08 + k * (l - 0.16) / 10), (w - 0.16, 0.003, 0.008))
    with m.tint(WOOD):
        for sx in (-1, 1):
            for sz in (-1, 1):
                m.box("Paint", (sx * (w / 2 - 0.04), top + 0.28, sz * (l / 2 - 0.04)), (0.08, 0.56, 0.08))
        for y in (top + 0.54,):
            for sz in (-1, 1):
                m.box("Paint", (0, y, sz * (l / 2 - 0.04)), (w, 0.06, 0.06))
    with m.tint((0.1, 0.1, 0.1)):
        m.box("Paint", (0, top + 0.3, 0), (w + 0.01, 0.62, 0.04))
    return m


def drums():
    """Oil drums standing on a pallet, two rows of three, banded together."""
    m = piece("drums", [PLAIN])
    w, l = 2.2, 1.6
    top = pallet(m, "Paint", w, l)
    colours = [(0.12, 0.3, 0.62), (0.12, 0.3, 0.62), (0.7, 0.12, 0.1)]
    r, hh = 0.29, 0.88
    for i in range(3):
        for j in range(2):
            x, z = -0.72 + i * 0.72, -0.38 + j * 0.76
            c = colours[(i + j) % 3]
            with m.tint(c):
                m.lathe("Paint", (x, top, z), "y", [(0.0, 0.0), (0.0, r - 0.01), (0.02, r), (hh - 0.02, r), (hh, r - 0.01),
                                                   (hh, 0.0)], 16)
                for y in (0.3, 0.6):  # the rolling hoops
                    m.lathe("Paint", (x, top + y, z), "y", [(-0.02, r), (-0.01, r + 0.012), (0.01, r + 0.012), (0.02, r)], 16)
            with m.tint((0.8, 0.8, 0.82)):
                m.cylinder("Paint", (x + 0.12, top + hh + 0.01, z), "y", 0.035, 0.02, 8)  # the bung
    with m.tint((0.15, 0.15, 0.15)):
        m.box("Paint", (0, top + 0.45, 0), (w - 0.05, 0.05, l + 0.01))
    return m


def iso_tank(name, shell, frame, placard):
    """A tank in its frame (an ISO tank): the shell, the frame's posts and rails, the walkway."""
    m = piece(name, [PLAIN, SHINY])
    L, W, H = 3.0, 2.3, 2.3
    r = 1.0
    y = H / 2
    with m.tint(frame):
        for sx in (-1, 1):
            for sz in (-1, 1):
                m.rounded_box("Paint", (sx * (W / 2 - 0.07), H / 2, sz * (L / 2 - 0.07)), (0.14, H, 0.14), 0.02, 1)
            for yy in (0.07, H - 0.07):
                m.box("Paint", (sx * (W / 2 - 0.07), yy, 0), (0.12, 0.12, L))
        for sz in (-1, 1):
            for yy in (0.07, H - 0.07):
                m.box("Paint", (0, yy, sz * (L / 2 - 0.07)), (W, 0.12, 0.12))
            # Braces from the corners to the shell's ends.
            m.box("Paint", (0, y, sz * (L / 2 - 0.07)), (0.12, H, 0.1))
    with m.tint(shell):
        h = L / 2 - 0.2
        m.lathe("Metal", (0, y, 0), "z", [(-h - 0.15, 0.0), (-h - 0.1, r * 0.6), (-h, r), (h, r), (h + 0.1, r * 0.6),
                                           (h + 0.15, 0.0)], 24)
        for z in (-h * 0.5, h * 0.5):
            m.lathe("Metal", (0, y, z), "z", [(-0.03, r), (-0.02, r + 0.02), (0.02, r + 0.02), (0.03, r)], 24)
    with m.tint((0.3, 0.3, 0.32)):
        m.box("Paint", (0, H - 0.02, 0), (0.6, 0.04, L - 0.3))        # walkway
        m.cylinder("Paint", (0, y + r + 0.02, 0), "y", 0.22, 0.1, 12)  # manhole
    with m.tint(placard):
        for side in (-1, 1):
            m.box("Paint", (side * (W / 2 - 0.005), y, 0), (0.01, 0.35, 0.35), rot_x(45))
    return m


def container():
    """An 8-foot box container: ribbed sides, corner castings, doors with their bars."""
    m = piece("container", [PLAIN])
    L, W, H = 2.4, 2.36, 2.3
    m.rounded_box("Paint", (0, H / 2, 0), (W - 0.04, H - 0.04, L - 0.04), 0.0, 1)
    for i in range(9):  # corrugation on the sides
        z = -L / 2 + 0.2 + i * (L - 0.4) / 8
        for side in (-1, 1):
            with m.tint((0.88, 0.88, 0.88)):
                m.box("Paint", (side * (W / 2 - 0.01), H / 2, z), (0.03, H - 0.24, 0.09))
    for i in range(8):  # and on the front wall
        x = -W / 2 + 0.25 + i * (W - 0.5) / 7
        with m.tint((0.88, 0.88, 0.88)):
            m.box("Paint", (x, H / 2, L / 2 - 0.01), (0.1, H - 0.24, 0.03))
    with m.tint((0.7, 0.7, 0.7)):
        for sx in (-1, 1):
            for sz in (-1, 1):
                m.box("Paint", (sx * (W / 2 - 0.06), H / 2, sz * (L / 2 - 0.06)), (0.12, H, 0.12))
                for yy in (0.08, H - 0.08):
                    with m.tint((0.3, 0.3, 0.3)):
                        m.box("Paint", (sx * (W / 2 - 0.08), yy, sz * (L / 2 - 0.08)), (0.18, 0.16, 0.18))
        for yy in (0.06, H - 0.06):
            for sx in (-1, 1):
                m.box("Paint", (sx * (W / 2 - 0.05), yy, 0), (0.1, 0.12, L))
            for sz in (-1, 1):
                m.box("Paint", (0, yy, sz * (L / 2 - 0.05)), (W, 0.12, 0.1))
    # Doors at the back: their seam, the locking bars and handles.
    z = -L / 2 - 0.005
    with m.tint((0.25, 0.25, 0.25)):
        m.box("Paint", (0, H / 2, z), (0.02, H - 0.24, 0.01))
    with m.tint((0.75, 0.75, 0.78)):
        for x in (-0.85, -0.35, 0.35, 0.85):
            m.tube("Paint", [(x, 0.15, z - 0.03), (x, H - 0.15, z - 0.03)], 0.022, 6)
            m.box("Paint", (x + 0.08, 1.0, z - 0.05), (0.16, 0.04, 0.03))
    with m.tint((0.95, 0.95, 0.95)):  # the owner's code on the side
        for side in (-1, 1):
            for k in range(5):
                m.box("Paint", (side * (W / 2 + 0.012), H - 0.4, -0.6 + k * 0.22), (0.005, 0.16, 0.12))
    return m


def i_beams():
    """Steel I-beams bundled and laid the deck's whole length (one layer of the load)."""
    m = piece("beams", [SHINY])
    L = 10.5
    for i in range(5):
        x = -0.88 + i * 0.44
        shade = 0.42 + 0.05 * (i % 2)
        with m.tint((shade, shade, shade * 1.05)):
            m.box("Metal", (x, 0.015, 0), (0.36, 0.03, L))
            m.box("Metal", (x, 0.15, 0), (0.03, 0.24, L))
            m.box("Metal", (x, 0.285, 0), (0.36, 0.03, L))
        with m.tint((0.6, 0.12, 0.08)):  # the painted ends
            for sz in (-1, 1):
                m.box("Metal", (x, 0.15, sz * (L / 2 + 0.002)), (0.36, 0.3, 0.004))
    with m.tint(WOOD):  # dunnage between the layers
        for z in (-4.0, 0.0, 4.0):
            m.box("Metal", (0, 0.315, z), (2.2, 0.03, 0.12))
    return m


def logs():
    """A layer of logs the deck's whole length, bark and cut ends."""
    m = piece("logs", [PLAIN])
    L = 10.5
    r = 0.25
    n = 4
    for i in range(n):
        x = (i - (n - 1) / 2) * 2 * r * 1.02
        rr = r * (0.9 + 0.1 * ((i * 3) % 4) / 3)
        off = 0.15 * ((i * 5) % 3 - 1)
        h = L / 2 + off
        with m.tint((0.42, 0.3, 0.18)):
            m.lathe("Paint", (x, rr, off * 0.3), "z", [(-h, rr * 0.92), (h, rr)], 10)
        with m.tint((0.85, 0.68, 0.45)):
            m.lathe("Paint", (x, rr, off * 0.3), "z", [(h, rr), (h, 0.0)], 10)
            m.lathe("Paint", (x, rr, off * 0.3), "z", [(-h, 0.0), (-h, rr * 0.92)], 10)
        with m.tint((0.6, 0.45, 0.28)):  # the growth rings
            m.lathe("Paint", (x, rr, off * 0.3 + h + 0.002), "z", [(0.0, rr * 0.6), (0.0, rr * 0.5)], 10)
    return m


def forklift():
    """A forklift: counterweight, mast and forks (lowered), the driver's cage, solid tyres."""
    m = piece("forklift", [PLAIN, ("Glass", ((0.1, 0.13, 0.17), (0, 0, 0), 0.9))])
    body = (0.95, 0.62, 0.08)
    with m.tint(body):
        m.rounded_box("Paint", (0, 0.62, -0.35), (1.15, 0.75, 1.9), 0.08, 2)     # chassis
        m.rounded_box("Paint", (0, 0.85, -1.2), (1.15, 0.9, 0.5), 0.15, 2)      # counterweight
    with m.tint((0.15, 0.15, 0.16)):
        for side in (-1, 1):
            for z in (0.45, -0.95):
                m.cylinder("Paint", (side * 0.5, 0.3, z), "x", 0.3, 0.25, 14)  # tyres
        # The cage: four posts and the roof grid.
        for sx in (-1, 1):
            for z in (0.1, -0.9):
                m.tube("Paint", [(sx * 0.5, 1.0, z), (sx * 0.5, 2.15, z - 0.05)], 0.035, 6)
        m.rounded_box("Paint", (0, 2.15, -0.42), (1.1, 0.05, 1.1), 0.02, 1)
        m.rounded_box("Paint", (0, 1.05, -0.5), (0.5, 0.5, 0.5), 0.05, 1)      # seat
    with m.tint((0.3, 0.3, 0.32)):
        for side in (-1, 1):  # the mast's rails
            m.box("Paint", (side * 0.35, 1.25, 0.75), (0.1, 2.3, 0.12))
        m.box("Paint", (0, 0.35, 0.83), (0.9, 0.3, 0.06))
    with m.tint((0.5, 0.5, 0.52)):
        for side in (-1, 1):
            m.box("Paint", (side * 0.3, 0.1, 1.3), (0.12, 0.05, 1.0))          # forks
    with m.tint((0.12, 0.12, 0.13)):
        m.tube("Paint", [(0.0, 1.5, 0.05), (0.0, 1.35, -0.15)], 0.02, 6)      # steering column
    return m


def generator():
    """A diesel generator set in its weatherproof enclosure, on skids."""
    m = piece("generator", [PLAIN])
    L, W, H = 3.0, 1.5, 1.9
    with m.tint((0.3, 0.3, 0.32)):
        for side in (-1, 1):
            m.box("Paint", (side * 0.55, 0.08, 0), (0.14, 0.16, L + 0.1))
    with m.tint((0.95, 0.93, 0.88)):
        m.rounded_box("Paint", (0, 0.16 + H / 2, 0), (W, H, L), 0.05, 2)
    with m.tint((0.35, 0.36, 0.38)):  # louvres on the sides and the radiator grille at the front
        for side in (-1, 1):
            for i in range(8):
                m.box("Paint", (side * (W / 2 + 0.005), 0.7 + i * 0.12, -0.6), (0.01, 0.05, 1.2))
        m.box("Paint", (0, 1.1, L / 2 + 0.005), (1.1, 1.2, 0.01))
    with m.tint((0.2, 0.2, 0.22)):
        m.cylinder("Paint", (0.35, 0.16 + H + 0.2, -0.9), "y", 0.1, 0.4, 10)   # exhaust
        for side in (-1, 1):  # access doors
            m.box("Paint", (side * (W / 2 + 0.004), 1.1, 0.55), (0.01, 1.4, 0.02))
    with m.tint((0.1, 0.45, 0.8)):  # the maker's band
        for side in (-1, 1):
            m.box("Paint", (side * (W / 2 + 0.006), 1.72, 0), (0.01, 0.12, L - 0.2))
    return m


def lathe_machine():
    """A machine tool crated on skids: bed, headstock, guards and the control box."""
    m = piece("machine", [PLAIN, SHINY])
    with m.tint(WOOD):
        for side in (-1, 1):
            m.box("Paint", (side * 0.6, 0.08, 0), (0.16, 0.16, 2.5))
        for z in (-1.0, 0.0, 1.0):
            m.box("Paint", (0, 0.19, z), (1.5, 0.06, 0.14))
    with m.tint((0.25, 0.45, 0.42)):
        m.rounded_box("Paint", (0, 0.65, 0), (1.0, 0.9, 2.2), 0.05, 2)         # the base cabinet
        m.rounded_box("Paint", (0, 1.45, 0.7), (0.95, 0.75, 0.8), 0.06, 2)     # headstock
    with m.tint((0.85, 0.86, 0.88)):
        m.box("Metal", (0, 1.15, -0.3), (0.35, 0.12, 1.8))                     # bed ways
        m.cylinder("Metal", (0, 1.35, -0.9), "z", 0.1, 0.4, 12)               # tailstock quill
    with m.tint((0.95, 0.75, 0.1)):
        m.rounded_box("Paint", (0.45, 1.6, -0.3), (0.08, 0.5, 1.2), 0.03, 1)  # the chip guard
    with m.tint((0.2, 0.2, 0.22)):
        m.rounded_box("Paint", (-0.62, 1.35, 0.3), (0.2, 0.6, 0.4), 0.03, 1)  # control box
    with m.tint((0.9, 0.2, 0.15)):
        m.cylinder("Paint", (-0.73, 1.45, 0.3), "x", 0.04, 0.03, 10)         # the stop button
    return m


def excavator():
    """A compact excavator: tracks, the turned house with its cab, the arm folded over."""
    m = piece("excavator", [PLAIN, ("Glass", ((0.1, 0.13, 0.17), (0, 0, 0), 0.9))])
    with m.tint((0.18, 0.18, 0.19)):
        for side in (-1, 1):
            m.rounded_box("Paint", (side * 0.75, 0.28, 0), (0.45, 0.5, 2.6), 0.2, 2)  # tracks
            for k in range(10):
                m.box("Paint", (side * 0.75, 0.53, -1.15 + k * 0.255), (0.46, 0.02, 0.06))
    with m.tint((0.95, 0.7, 0.1)):
        m.rounded_box("Paint", (0, 0.72, 0), (1.2, 0.35, 1.6), 0.05, 1)
        m.rounded_box("Paint", (0, 1.15, -0.25), (1.9, 0.6, 1.9), 0.12, 2)     # house
        m.rounded_box("Paint", (0, 1.2, -1.25), (1.9, 0.7, 0.4), 0.2, 2)       # counterweight
    with m.tint((0.9, 0.66, 0.08)):
        m.rounded_box("Paint", (-0.45, 2.0, 0.2), (0.9, 1.15, 1.0), 0.08, 2)   # cab
    m.rounded_box("Glass", (-0.45, 2.1, 0.71), (0.78, 0.8, 0.02), 0.04, 1)
    for side in (-1, 1):
        m.rounded_box("Glass", (-0.45 + side * 0.451, 2.1, 0.2), (0.02, 0.75, 0.8), 0.04, 1)
    with m.tint((0.95, 0.7, 0.1)):
        # Boom up and forward, the stick folded back down, the bucket tucked in.
        m.rounded_box("Paint", (0.45, 1.8, 0.7), (0.3, 0.3, 1.6), 0.06, 1, rot=rot_x(-35))
        m.rounded_box("Paint", (0.45, 1.7, 1.55), (0.25, 0.25, 1.2), 0.05, 1, rot=rot_x(60))
    with m.tint((0.25, 0.25, 0.26)):
        m.rounded_box("Paint", (0.45, 0.62, 1.35), (0.7, 0.45, 0.5), 0.05, 1)  # bucket
        m.cylinder("Paint", (0.45, 1.1, 0.05), "x", 0.12, 0.45, 10)
    return m


def pumpjack():
    """A pump jack laid down for transport: its frame, the walking beam and horse head, the gearbox."""
    m = piece("pumpjack", [PLAIN])
    with m.tint((0.3, 0.3, 0.32)):
        for side in (-1, 1):
            m.box("Paint", (side * 0.6, 0.1, 0), (0.18, 0.2, 3.2))
        for z in (-1.3, 0.0, 1.3):
            m.box("Paint", (0, 0.1, z), (1.3, 0.16, 0.14))
    with m.tint((0.85, 0.2, 0.12)):
        m.rounded_box("Paint", (0, 0.75, -0.9), (0.9, 0.9, 1.0), 0.08, 2)     # gearbox
        m.rounded_box("Paint", (0, 0.6, 0.5), (0.35, 0.45, 2.4), 0.05, 1)     # walking beam
        # The horse head at the beam's end, a curved plate.
        m.arc_band("Paint", (0, 0.7, 1.5), 0.5, 0.08, -0.3, 0.3, 270, 360, 10)
    with m.tint((0.25, 0.25, 0.27)):
        for side in (-1, 1):
            m.lathe("Paint", (side * 0.55, 0.75, -0.9), "x", [(-0.06, 0.0), (-0.06, 0.5), (0.06, 0.5), (0.06, 0.0)]
                    if side < 0 else [(-0.06, 0.0), (-0.06, 0.5), (0.06, 0.5), (0.06, 0.0)], 16)  # the cranks' weights
        m.tube("Paint", [(0.0, 0.35, -0.3), (0.0, 1.45, -0.5), (0.0, 0.35, -0.7)], 0.06, 6)  # the folded A-frame
    return m


def models():
    return [boxes(), fruit_crates(), veg_crates(), cars(), car_deck(), concrete_pipe(), solar_panels(), drums(),
            iso_tank("milk_tank", (0.85, 0.87, 0.9), (0.3, 0.45, 0.75), (1.0, 1.0, 1.0)),
            iso_tank("fuel_tank", (0.92, 0.92, 0.9), (0.8, 0.15, 0.1), (1.0, 0.55, 0.05)),
            container(), i_beams(), logs(), forklift(), generator(), lathe_machine(), excavator(), pumpjack()]
