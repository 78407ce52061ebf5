#!/usr/bin/env python3
"""Writes road_network.json: the city, highway, industrial and port road network of the world.

Plan coordinates are (x, z) in metres on flat ground at y = 0; headings are degrees about the
vertical axis, 0 facing +z and 90 facing +x. Run it again after changing the layout and commit
the JSON: the game reads only the JSON.
"""
import json, math, os

def hd(h):
    h = round(h % 360.0, 2)
    return 0.0 if h >= 360.0 else h

EXT_MIN, EXT_MAX, CENTRE = (-7792.0, -3877.5), (28.0, 4299.5), (-3882.0, 211.0)

PROFILES = {  # lanes, lane width, median, sidewalk, kerb height
    "highway":    {"lanes": 4, "lane_width": 3.75, "median": 3.0, "sidewalk": 0.0, "kerb_height": 0.25},
    "ramp":       {"lanes": 2, "lane_width": 4.5, "median": 0.0, "sidewalk": 0.0, "kerb_height": 0.25},
    "arterial":   {"lanes": 4, "lane_width": 3.5, "median": 0.0, "sidewalk": 3.0, "kerb_height": 0.15},
    "street":     {"lanes": 2, "lane_width": 4.0, "median": 0.0, "sidewalk": 2.5, "kerb_height": 0.15},
    "industrial": {"lanes": 2, "lane_width": 4.5, "median": 0.0, "sidewalk": 1.5, "kerb_height": 0.15},
    "port":       {"lanes": 2, "lane_width": 5.0, "median": 0.0, "sidewalk": 0.0, "kerb_height": 0.15},
    "driveway":   {"lanes": 2, "lane_width": 4.5, "median": 0.0, "sidewalk": 0.0, "kerb_height": 0.0},
}
def width(kind):
    p = PROFILES[kind]
    return p["lanes"] * p["lane_width"] + p["median"]

# Highway ring and the interior layout.
RING = {"x0": -7000.0, "x1": -150.0, "z0": -3700.0, "z1": 4150.0, "r": 350.0}
IN_X0, IN_X1, IN_Z0, IN_Z1 = -6700.0, -450.0, -3450.0, 3850.0
ART_X = [-6700, -5850, -5000, -3600, -2200, -1300, -450]
ART_Z = [-3450, -2500, -1400, 200, 2200, 3000, 3850]
CITY_X = [-4720, -4440, -4160, -3880, -3320, -3040, -2760, -2480]
CITY_Z = [-1100, -800, -500, -200, 500, 800, 1100, 1400, 1700, 1950]
IND_NW_X, IND_NW_Z = [-6400, -6100, -5550, -5300], [2600, 3400]
IND_SE_X, IND_SE_Z = [-1850, -1000, -750], [-3000, -2000]
PORT_X, PORT_Z0, PORT_Z1 = -7300.0, -3650.0, 4150.0
PORT_BRANCH_Z = [-3450, -3000, -2400, -1200, -700, 500, 1500, 2800, 3600, 4050]
PORT_LINKS = [-1800, 2400]  # to the ring's port interchanges
PORT_QUAY_X = -7650.0

# Lines: (axis, fixed, lo, hi, kind). Axis "x": a north-south road at x = fixed.
lines = []
for x in ART_X: lines.append(["x", x, IN_Z0, IN_Z1, "arterial"])
for z in ART_Z: lines.append(["z", z, IN_X0, IN_X1, "arterial"])
for x in CITY_X: lines.append(["x", x, -1400, 2200, "street"])
for z in CITY_Z: lines.append(["z", z, -5000, -2200, "street"])
for x in IND_NW_X: lines.append(["x", x, 2200, 3850, "industrial"])
for z in IND_NW_Z: lines.append(["z", z, -6700, -5000, "industrial"])
for x in IND_SE_X: lines.append(["x", x, -3450, -1400, "industrial"])
for z in IND_SE_Z: lines.append(["z", z, -2200, -450, "industrial"])
lines.append(["x", PORT_X, PORT_Z0, PORT_Z1, "port"])
# Suburb streets between the arterials.
SUB_SW_X, SUB_S_X, SUB_N_X, SUB_E_X = [-6275], [-4300, -2900], [-4300, -2900], [-875]
SUB_Z_SOUTH, SUB_E_Z, SUB_N_Z = [-3000, -2000], [-600, 1200], [3400]
for z in SUB_Z_SOUTH: lines.append(["z", z, -6700, -2200, "street"])
for x in SUB_SW_X: lines.append(["x", x, -3450, 2200, "street"])
for x in SUB_S_X: lines.append(["x", x, -3450, -1400, "street"])
for x in SUB_N_X: lines.append(["x", x, 2200, 3850, "street"])
for z in SUB_N_Z: lines.append(["z", z, -5000, -2200, "street"])
for x in SUB_E_X: lines.append(["x", x, -1400, 3850, "street"])
for z in SUB_E_Z: lines.append(["z", z, -2200, -450, "street"])
for z in PORT_BRANCH_Z: lines.append(["z", z, PORT_QUAY_X, PORT_X, "port"])
for z in PORT_LINKS: lines.append(["z", z, PORT_X, -7150, "port"])

nodes, node_at = [], {}
def node(x, z, kind="junction"):
    key = (round(x, 1), round(z, 1))
    if key in node_at:
        return node_at[key]
    nid = "n%d" % len(nodes)
    nodes.append({"id": nid, "pos": [round(x, 2), round(z, 2)], "kind": kind})
    node_at[key] = nid
    return nid

def on_line(l, x, z):
    if l[0] == "x":
        return abs(x - l[1]) < 0.01 and l[2] - 0.01 <= z <= l[3] + 0.01
    return abs(z - l[1]) < 0.01 and l[2] - 0.01 <= x <= l[3] + 0.01

# Split coordinates per line: crossings, ends, and the driveways added below.
splits = [set([l[2], l[3]]) for l in lines]
for i, a in enumerate(lines):
    for j, b in enumerate(lines):
        if a[0] == "x" and b[0] == "z":
            x, z = a[1], b[1]
            if on_line(a, x, z) and on_line(b, x, z):
                splits[i].add(z); splits[j].add(x)

def line_point(l, t):
    return (l[1], t) if l[0] == "x" else (t, l[1])

# Lots beside the roads. Each sits in the block on one side of a line, reached by a driveway.
lots, anchors = [], []
def segment_spans(i):
    s = sorted(splits[i]); return list(zip(s[:-1], s[1:]))

def add_lot(kind, line_i, t, side, w, d, name):
    """A lot w wide along line line_i, d deep, on side +1/-1, with its entrance at coordinate t."""
    l = lines[line_i]
    half = width(l[4]) / 2 + PROFILES[l[4]]["sidewalk"]
    drive = 14.0
    px, pz = line_point(l, t)
    if l[0] == "x":   # road runs along z; lot to +x or -x
        nx, nz = side, 0.0
    else:
        nx, nz = 0.0, side
    ex, ez = px + nx * (half + drive), pz + nz * (half + drive)  # entrance, on the lot's near edge
    cx, cz = ex + nx * d / 2, ez + nz * d / 2
    heading = hd(math.degrees(math.atan2(nx, nz)))  # facing into the lot
    span = next((a, b) for a, b in segment_spans(line_i) if a < t < b)
    splits[line_i].add(t)
    lot = {"line": line_i, "t": t, "span": span, "id": name, "kind": kind, "centre": [round(cx, 2), round(cz, 2)],
           "size": [w, d], "heading": heading, "road_point": [px, pz],
           "entrance": [round(ex, 2), round(ez, 2)]}
    lots.append(lot)
    return lot

def lot_frame(lot):
    h = math.radians(lot["heading"])
    fwd = (math.sin(h), math.cos(h)); right = (math.cos(h), -math.sin(h))
    return fwd, right

def lot_point(lot, along_right, depth):
    """A point in lot space: `depth` metres in from the entrance, `along_right` to the right."""
    fwd, right = lot_frame(lot)
    ex, ez = lot["entrance"]
    return [round(ex + fwd[0] * depth + right[0] * along_right, 2), round(ez + fwd[1] * depth + right[1] * along_right, 2)]

def find_line(axis, fixed, kind=None):
    for i, l in enumerate(lines):
        if l[0] == axis and abs(l[1] - fixed) < 0.01 and (kind is None or l[4] == kind):
            return i
    raise KeyError((axis, fixed))

def mid_span(i, k):
    spans = segment_spans(i)
    a, b = spans[k % len(spans)]
    return (a + b) / 2

# Trailer yards: (line, span index, side). Two trailer spots each.
YARDS = [
    (find_line("x", PORT_X), 0, -1), (find_line("x", PORT_X), 4, -1), (find_line("x", PORT_X), 2, +1),
    (find_line("z", 2600, "industrial"), 1, +1), (find_line("z", 3400, "industrial"), 3, -1),
    (find_line("z", -3000, "industrial"), 1, +1), (find_line("z", -2000, "industrial"), 2, -1),
    (find_line("x", -1000, "industrial"), 1, -1), (find_line("x", -6100, "industrial"), 1, +1),
]
# Drop-point parkings, spread from near the yards to across the map. None faces heading 0: the bay's
# heading test compares plain degrees, so a bay at 0 would turn away a truck standing at 359.
DROPS = [
    (find_line("x", -5850), 2, +1), (find_line("z", -1400), 2, -1), (find_line("x", -4440), 1, +1),
    (find_line("z", 500), 4, -1), (find_line("x", -3040), 7, -1), (find_line("z", -2500), 5, -1),
    (find_line("x", -1300), 6, +1), (find_line("z", 3000), 2, -1), (find_line("x", -450), 2, -1),
    (find_line("z", 1400), 1, -1), (find_line("x", -2200), 3, +1), (find_line("z", -3450), 1, -1),
    (find_line("x", -5000), 6, -1), (find_line("z", 3850), 5, -1), (find_line("x", -6700), 1, +1),
    (find_line("z", -800), 6, -1), (find_line("x", -2480), 9, +1), (find_line("z", 2200), 4, -1),
]
FUEL = [(find_line("z", 200), 1, +1), (find_line("x", -3600), 9, -1), (find_line("z", -2500), 2, -1),
        (find_line("x", -1300), 10, -1), (find_line("z", 3000), 5, +1)]
SERVICE = [(find_line("z", 200), 7, -1)]
JOBS = [(find_line("x", -5850), 6, -1), (find_line("z", -1100), 3, +1), (find_line("x", -3880), 4, -1),
        (find_line("z", 1700), 6, +1), (find_line("x", -2200), 8, -1), (find_line("z", 3000), 4, +1),
        (find_line("x", -750), 1, +1), (find_line("z", -3450), 4, +1), (find_line("x", -6700), 4, +1),
        (find_line("z", 2200), 1, +1), (find_line("x", PORT_X), 6, +1), (find_line("z", -200), 8, -1)]

taken = set()
def place(table, kind, prefix, w, d):
    out = []
    for n, (li, k, side) in enumerate(table):
        spans = segment_spans(li)
        for tries in range(len(spans)):
            a, b = spans[(k + tries) % len(spans)]
            key = (li, round(a), side)
            if b - a >= w + 80 and key not in taken:
                break
        else:
            raise RuntimeError("no room for %s %d" % (prefix, n))
        taken.add(key); taken.add((li, round(a), -side))
        out.append(add_lot(kind, li, (a + b) / 2, side, w, d, "%s_%02d" % (prefix, n)))
    return out

yards = place(YARDS, "yard", "yard", 130, 110)
drops = place(DROPS, "parking", "parking", 80, 70)
fuels = place(FUEL, "fuel", "fuel", 70, 45)
services = place(SERVICE, "service", "service", 90, 70)
jobs = place(JOBS, "job", "job", 80, 90)

def nearest_road_heading(lot, toward_t):
    return lot["heading"]

TRAILER_DEPTH = 80.0
for y, yard in enumerate(yards):
    for s, lateral in enumerate((-32.0, 32.0)):
        level = y * 2 + s
        # The trailer stands deep in the yard with its front toward the entrance, room in front to line up.
        anchors.append({"name": "trailer_spot_%02d" % level, "kind": "trailer_spot", "lot": yard["id"],
                        "pos": lot_point(yard, lateral, TRAILER_DEPTH), "heading": hd(yard["heading"] + 180)})
        # The truck waits in the yard, clear of the road's lanes: inside the gate on the other side,
        # facing in, to come round and back onto its trailer.
        anchors.append({"name": "truck_start_%02d" % level, "kind": "truck_start", "lot": yard["id"],
                        "pos": lot_point(yard, -lateral, 30.0), "heading": hd(yard["heading"])})

def spots(lot, n, length, wid):
    out = []
    order = [0] + [k for i in range(1, n) for k in (i, -i)][: n - 1]
    for k in order:
        out.append({"pos": lot_point(lot, k * (wid + 1.5), lot["size"][1] - length / 2 - 4),
                    "heading": lot["heading"], "size": [wid, length]})
    return out

for n, lot in enumerate(drops):
    anchors.append({"name": "drop_parking_%02d" % n, "kind": "drop_parking", "lot": lot["id"],
                    "pos": lot_point(lot, 0, lot["size"][1] / 2), "heading": lot["heading"],
                    "spots": spots(lot, 3, 24.0, 5.0)})
for n, lot in enumerate(fuels):
    anchors.append({"name": "fuel_station_%02d" % n, "kind": "fuel_station", "lot": lot["id"],
                    "pos": lot_point(lot, 0, lot["size"][1] / 2), "heading": lot["heading"]})
for lot in services:
    anchors.append({"name": "service_station", "kind": "service_station", "lot": lot["id"],
                    "pos": lot_point(lot, 0, lot["size"][1] / 2), "heading": lot["heading"],
                    "spots": spots(lot, 1, 24.0, 6.0)})
for n, lot in enumerate(jobs):
    anchors.append({"name": "job_spot_%02d" % n, "kind": "job_spot", "lot": lot["id"],
                    "pos": lot_point(lot, 0, 65.0), "heading": hd(lot["heading"] + 180)})
    anchors.append({"name": "destination_%02d" % n, "kind": "destination", "lot": lot["id"],
                    "pos": lot_point(lot, 0, 20.0), "heading": lot["heading"]})

# Segments along every line, split at crossings and driveways.
segments = []
def seg(a, b, kind, pts=None, name=None):
    s = {"id": "s%d" % len(segments), "from": a, "to": b, "kind": kind}
    if pts: s["points"] = [[round(p[0], 2), round(p[1], 2)] for p in pts]
    if name: s["name"] = name
    segments.append(s)

for i, l in enumerate(lines):
    s = sorted(splits[i])
    for a, b in zip(s[:-1], s[1:]):
        pa, pb = line_point(l, a), line_point(l, b)
        seg(node(*pa), node(*pb), l[4])
for lot in lots:
    seg(node(*lot["road_point"]), node(*lot["entrance"], kind="entrance"), "driveway")

# Highway ring: rounded rectangle, split at interchange merges and toll plazas.
def ring_path():
    x0, x1, z0, z1, r = RING["x0"], RING["x1"], RING["z0"], RING["z1"], RING["r"]
    pts = []
    def arc(cx, cz, a0):
        for k in range(9):
            a = math.radians(a0 + k * 90 / 8)
            pts.append((cx + r * math.cos(a), cz + r * math.sin(a)))
    arc(x1 - r, z0 + r, -90)   # south-east
    arc(x1 - r, z1 - r, 0)     # north-east
    arc(x0 + r, z1 - r, 90)    # north-west
    arc(x0 + r, z0 + r, 180)   # south-west
    return pts

# Interchanges: (axis of the arterial, its fixed coordinate, which end). Ramps meet the ring 250 m to each side.
INTERCHANGES = [("x", -5850, "s"), ("x", -3600, "s"), ("x", -1300, "s"), ("x", -5850, "n"), ("x", -3600, "n"),
                ("x", -1300, "n"), ("z", 200, "w"), ("z", 3000, "w"), ("z", -2500, "e"), ("z", 200, "e"),
                ("z", 3000, "e"), ("z", -1800, "port"), ("z", 2400, "port")]
merges = []  # (x, z, local node id)
for axis, c, end in INTERCHANGES:
    if end == "s":   local, ring_pt, along = (c, IN_Z0 - 110), (c, RING["z0"]), (1, 0)
    elif end == "n": local, ring_pt, along = (c, IN_Z1 + 130), (c, RING["z1"]), (1, 0)
    elif end == "w": local, ring_pt, along = (IN_X0 - 130, c), (RING["x0"], c), (0, 1)
    elif end == "e": local, ring_pt, along = (IN_X1 + 130, c), (RING["x1"], c), (0, 1)
    else:            local, ring_pt, along = (-7150, c), (RING["x0"], c), (0, 1)
    lid = node(*local, kind="interchange")
    if end != "port":
        inner = (c, IN_Z0) if end == "s" else (c, IN_Z1) if end == "n" else (IN_X0, c) if end == "w" else (IN_X1, c)
        seg(node(*inner), lid, "arterial")
    for sgn in (-1, 1):
        m = (ring_pt[0] + along[0] * 260 * sgn, ring_pt[1] + along[1] * 260 * sgn)
        # The ramp curves from the local node toward the ring, crosses the near carriageway at a
        # steep angle (as at a junction, not running along the oncoming lanes) onto the ring's
        # middle line, then runs along it to the merge: there each of its lanes lies on the ring's
        # carriageway of its own direction.
        onto = (ring_pt[0] + along[0] * 55 * sgn, ring_pt[1] + along[1] * 55 * sgn)
        inward = (local[0] - ring_pt[0], local[1] - ring_pt[1])
        n = math.hypot(*inward); inward = (inward[0] / n, inward[1] / n)
        a = (along[0] * sgn, along[1] * sgn)
        ang = math.radians(65.0)
        u = (a[0] * math.cos(ang) - inward[0] * math.sin(ang), a[1] * math.cos(ang) - inward[1] * math.sin(ang))
        reach = 18.0 / math.sin(ang)   # from outside the ring's road to its middle
        entry = (onto[0] - u[0] * reach, onto[1] - u[1] * reach)
        # The curve's control point: where the local node's way to the ring meets the crossing's line.
        dx, dz = entry[0] - local[0], entry[1] - local[1]
        det = -inward[0] * (-u[1]) + inward[1] * (-u[0])
        tt = (dx * (-u[1]) - dz * (-u[0])) / det
        assert 0 < tt < n, (axis, c, end, tt)  # the curve turns between the local node and the ring
        ctrl = (local[0] - inward[0] * tt, local[1] - inward[1] * tt)
        curve = []
        for k in range(1, 10):
            t = k / 10
            curve.append(((1 - t) ** 2 * local[0] + 2 * (1 - t) * t * ctrl[0] + t * t * entry[0],
                          (1 - t) ** 2 * local[1] + 2 * (1 - t) * t * ctrl[1] + t * t * entry[1]))
        curve += [entry, onto]
        merges.append(m)
        seg(lid, node(*m, kind="merge"), "ramp", curve)

# On the legs the jobs' routes take: the west side between the port links, and south of them.
TOLLS = [(-3900, RING["z1"]), (RING["x0"], -2700), (RING["x1"], 1500), (RING["x0"], -800)]

ring = ring_path()
# Put merges and tolls onto the ring polyline (all lie on its straight sides) and cut it there.
def ring_param(p):
    best = None; acc = 0.0
    for i in range(len(ring)):
        a, b = ring[i], ring[(i + 1) % len(ring)]
        dx, dz = b[0] - a[0], b[1] - a[1]; L = math.hypot(dx, dz)
        t = max(0, min(1, ((p[0] - a[0]) * dx + (p[1] - a[1]) * dz) / (L * L)))
        q = (a[0] + dx * t, a[1] + dz * t); d = math.hypot(q[0] - p[0], q[1] - p[1])
        if best is None or d < best[0]: best = (d, acc + L * t, i, t)
        acc += L
    assert best[0] < 0.5, p
    return best
cuts = sorted([(ring_param(m), m) for m in merges], key=lambda c: c[0][1])
for i in range(len(cuts)):
    (_, _, ia, ta), pa = cuts[i]
    (_, _, ib, tb), pb = cuts[(i + 1) % len(cuts)]
    inner = []
    k = ia
    while True:
        k = (k + 1) % len(ring)
        if k == (ib + 1) % len(ring) and (i + 1 < len(cuts) or True):
            break
        inner.append(ring[k])
        if k == ib: break
    inner = [p for p in inner if math.hypot(p[0] - pa[0], p[1] - pa[1]) > 1 and math.hypot(p[0] - pb[0], p[1] - pb[1]) > 1]
    seg(node(*pa, kind="merge"), node(*pb, kind="merge"), "highway", inner, "Ring Highway")

for n, (x, z) in enumerate(TOLLS):
    _, _, i, _ = ring_param((x, z))
    a, b = ring[i], ring[(i + 1) % len(ring)]
    heading = math.degrees(math.atan2(b[0] - a[0], b[1] - a[1])) % 360
    anchors.append({"name": "toll_plaza_%02d" % n, "kind": "toll_plaza", "pos": [x, z], "heading": hd(heading),
                    "width": width("highway")})

# Junction flags: four-way crossings of two arterials, or of an arterial and a street, get signals;
# every junction with three or more roads gets turn zones.
degree, kinds = {}, {}
for s in segments:
    for e in (s["from"], s["to"]):
        degree[e] = degree.get(e, 0) + 1
        kinds.setdefault(e, set()).add(s["kind"])
for nd in nodes:
    d = degree.get(nd["id"], 0)
    if nd["kind"] == "junction" and d <= 1: nd["kind"] = "end"
    if nd["kind"] == "junction" and d >= 3 and "driveway" not in kinds[nd["id"]]:
        nd["turn_zone"] = True
        if d == 4 and "arterial" in kinds[nd["id"]]:
            nd["signalised"] = True

# City blocks and their buildings: the cells between the lines of each district.
blocks, buildings = [], []
def rects_overlap(a, b, margin=0):
    return not (a[2] + margin <= b[0] or b[2] + margin <= a[0] or a[3] + margin <= b[1] or b[3] + margin <= a[1])
def lot_rect(lot):
    cx, cz = lot["centre"]; w, d = lot["size"]
    if lot["heading"] % 180 == 0: hw, hd = w / 2, d / 2
    else: hw, hd = d / 2, w / 2
    rx, rz = lot["road_point"]
    ex, ez = lot["entrance"]
    r = [min(cx - hw, rx, ex), min(cz - hd, rz, ez), max(cx + hw, rx, ex), max(cz + hd, rz, ez)]
    return [r[0] - 6, r[1] - 6, r[2] + 6, r[3] + 6]
lot_rects = [lot_rect(l) for l in lots]

def rng(seed):
    state = [seed * 2654435761 % 4294967296 or 1]
    def nxt():
        state[0] = (1103515245 * state[0] + 12345) % 2147483648
        return state[0] / 2147483648
    return nxt

def district_blocks(name, xs, zs, inset, style):
    xs, zs = sorted(xs), sorted(zs)
    for i in range(len(xs) - 1):
        for j in range(len(zs) - 1):
            bx0, bx1, bz0, bz1 = xs[i] + inset, xs[i + 1] - inset, zs[j] + inset, zs[j + 1] - inset
            if bx1 - bx0 < 30 or bz1 - bz0 < 30: continue
            bid = "%s_%d_%d" % (name, i, j)
            blocks.append({"id": bid, "district": name.split("_")[0], "min": [bx0, bz0], "max": [bx1, bz1]})
            r = rng(len(blocks) * 7919 + 17)
            for (x0, z0, x1, z1, h) in style(bx0, bz0, bx1, bz1, r):
                rect = [x0, z0, x1, z1]
                if any(rects_overlap(rect, lr) for lr in lot_rects): continue
                buildings.append({"block": bid, "centre": [round((x0 + x1) / 2, 2), round((z0 + z1) / 2, 2)],
                                  "size": [round(x1 - x0, 2), round(h, 2), round(z1 - z0, 2)], "heading": 0})

def city_style(x0, z0, x1, z1, r):
    out = []; nx = max(1, int((x1 - x0) // 60)); nz = max(1, int((z1 - z0) // 60))
    cw, cd = (x1 - x0) / nx, (z1 - z0) / nz
    for i in range(nx):
        for j in range(nz):
            if 0 < i < nx - 1 and 0 < j < nz - 1: continue  # courtyards
            d = math.hypot((x0 + x1) / 2 - CENTRE[0], (z0 + z1) / 2 - CENTRE[1])
            h = 12 + r() * max(10, 70 - d / 40)
            out.append((x0 + i * cw + 2, z0 + j * cd + 2, x0 + (i + 1) * cw - 2, z0 + (j + 1) * cd - 2, h))
    return out
def suburb_style(x0, z0, x1, z1, r):
    out = []
    for edge in range(4):
        n = int(((x1 - x0) if edge < 2 else (z1 - z0)) // 45)
        for k in range(n):
            if r() < 0.35: continue
            s = 14 + r() * 10; h = 6 + r() * 6
            if edge < 2:
                cx = x0 + 30 + k * 45; cz = z0 + 14 if edge == 0 else z1 - 14
            else:
                cz = z0 + 60 + k * 45; cx = x0 + 14 if edge == 2 else x1 - 14
                if cz > z1 - 60: continue
            if cx > x1 - 20: continue
            out.append((cx - s / 2, cz - s / 2, cx + s / 2, cz + s / 2, h))
    return out
def industrial_style(x0, z0, x1, z1, r):
    out = []; nx = max(1, int((x1 - x0) // 110)); nz = max(1, int((z1 - z0) // 90))
    cw, cd = (x1 - x0) / nx, (z1 - z0) / nz
    for i in range(nx):
        for j in range(nz):
            if r() < 0.25: continue
            out.append((x0 + i * cw + 10, z0 + j * cd + 10, x0 + (i + 1) * cw - 10, z0 + (j + 1) * cd - 10, 9 + r() * 9))
    return out
def port_style(x0, z0, x1, z1, r):
    out = []; z = z0 + 5
    while z + 16 < z1:
        x = x0 + 8
        while x + 14 < x1:
            if r() < 0.7: out.append((x, z, x + 12.2, z + 12, 2.6 * (1 + int(r() * 4))))
            x += 16
        z += 20
    return out

district_blocks("city", [-5000] + CITY_X + [-3600, -2200], [-1400] + CITY_Z + [200, 2200], 12, city_style)
district_blocks("industrial_nw", [-6700] + IND_NW_X + [-5850, -5000], [2200] + IND_NW_Z + [3000, 3850], 14, industrial_style)
district_blocks("industrial_se", [-2200] + IND_SE_X + [-1300, -450], [-3450] + IND_SE_Z + [-2500, -1400], 14, industrial_style)
district_blocks("suburb_sw", [-6700, -5850, -5000] + SUB_SW_X, [-3450, -2500, -1400, 200, 2200] + SUB_Z_SOUTH, 16, suburb_style)
district_blocks("suburb_s", [-5000, -3600, -2200] + SUB_S_X, [-3450, -2500, -1400] + SUB_Z_SOUTH, 16, suburb_style)
district_blocks("suburb_e", [-2200, -1300, -450] + SUB_E_X, [-1400, 200, 2200, 3000, 3850] + SUB_E_Z, 16, suburb_style)
district_blocks("suburb_n", [-5000, -3600, -2200] + SUB_N_X, [2200, 3000, 3850] + SUB_N_Z, 16, suburb_style)
district_blocks("port", [PORT_QUAY_X - 100, PORT_X], [PORT_Z0] + PORT_BRANCH_Z + [-1800, PORT_Z1], 12, port_style)

world = {
    "version": 1,
    "name": "Longhaul world",
    "units": "metres; plan points are [x, z] on flat ground at y = 0; headings in degrees, 0 = +z, 90 = +x",
    "extents": {"min": list(EXT_MIN), "max": list(EXT_MAX), "centre": list(CENTRE)},
    "profiles": PROFILES,
    "nodes": nodes,
    "segments": segments,
    "lots": [{k: v for k, v in l.items() if k not in ("road_point", "line", "t", "span")} for l in lots],
    "blocks": blocks,
    "buildings": buildings,
    "anchors": anchors,
}
# Levels get longer as they go: number the (trailer, drop) pairs by their straight distance.
def by_name(n): return next(a for a in anchors if a["name"] == n)
pairs = []
for n in range(18):
    t, s, d = by_name("trailer_spot_%02d" % n), by_name("truck_start_%02d" % n), by_name("drop_parking_%02d" % n)
    pairs.append((math.hypot(t["pos"][0] - d["pos"][0], t["pos"][1] - d["pos"][1]), t, s, d))
pairs.sort(key=lambda p: p[0])
for level, (_, t, s, d) in enumerate(pairs):
    t["name"], s["name"], d["name"] = "trailer_spot_%02d" % level, "truck_start_%02d" % level, "drop_parking_%02d" % level
# The first level teaches backing onto a trailer: its truck starts in the yard just ahead of the
# trailer and facing the same way, so the trailer stands straight behind it, the fifth wheel
# FIRST_LEVEL_GAP metres short of the kingpin (5 m ahead of the trailer's middle; the fifth wheel
# is 1.9 m behind the truck's).
FIRST_LEVEL_GAP = 8.0
t0, s0 = by_name("trailer_spot_00"), by_name("truck_start_00")
ahead = 5.0 + FIRST_LEVEL_GAP + 1.9
fx, fz = math.sin(math.radians(t0["heading"])), math.cos(math.radians(t0["heading"]))
s0["pos"] = [round(t0["pos"][0] + fx * ahead, 2), round(t0["pos"][1] + fz * ahead, 2)]
s0["heading"], s0["lot"] = t0["heading"], t0["lot"]
order = {"truck_start": 0, "trailer_spot": 1, "drop_parking": 2}
anchors.sort(key=lambda a: (order.get(a["kind"], 3), a["name"]))

out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "road_network.json")
with open(out, "w") as f:
    json.dump(world, f, separators=(",", ":"))
    f.write("\n")
print("nodes %d segments %d lots %d blocks %d buildings %d anchors %d -> %s" % (
    len(nodes), len(segments), len(lots), len(blocks), len(buildings), len(anchors), out))
for n in range(18):
    t = next(a for a in anchors if a["name"] == "trailer_spot_%02d" % n)["pos"]
    d = next(a for a in anchors if a["name"] == "drop_parking_%02d" % n)["pos"]
    print("level %2d: trailer %s -> drop %s, straight %.0f m" % (n, t, d, math.hypot(t[0] - d[0], t[1] - d[1])))
