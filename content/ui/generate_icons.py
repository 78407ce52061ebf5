#!/usr/bin/env python3
"""Renders the menus' pictures from the game's own models (content/models/*.glb) as PNGs.

    python3 content/ui/generate_icons.py [NAME ...]

Into content/ui/icons/: the trucks in their factory paint (Truck0.png ...), each rim set on a tyre
in its colour (Rim0.png ...), the accessories (Accessory0.png: horns, 1 light bar, 2 stacks), the
engine kits (EngineKit0.png ...: one engine, its kit's colour), cash (CashSmall, CashMedium,
CashLarge), the store's pages (StoreFreeCash, StoreTrucks, StoreDaily), the mode tiles
(ModeCareer, ModeFree, ModeRent), and flat symbols: the weather (WeatherSunny ...) and the buttons'
icons (SymbolSettings ...). Into content/ui/cargo/: a load of each cargo kind, named by the
level catalogue's item_icon (content/levels.json). Colours come from content/vehicles/trucks.json.
Standard library only (content/models/raster.py draws them); an artist's picture of the same name
and size can replace any of them. Names given on the command line render only those.
"""
import json
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
CONTENT = os.path.dirname(HERE)
MODELS = os.path.join(CONTENT, "models")
sys.path.insert(0, MODELS)
import raster  # noqa: E402
from glb import read_glb  # noqa: E402

sys.path.insert(0, HERE)
import draw2d  # noqa: E402

ICONS = os.path.join(HERE, "icons")
CARGO = os.path.join(HERE, "cargo")
SIZE = 160


def part(name, offset=(0.0, 0.0, 0.0), yaw=0.0, scale=1.0, colours=None):
    """A model's triangles placed in the picture: turned by yaw (degrees), scaled, moved;
    `colours` paints its named materials."""
    c, s = math.cos(math.radians(yaw)), math.sin(math.radians(yaw))

    def p(v):
        x, y, z = v[0] * scale, v[1] * scale, v[2] * scale
        return (x * c + z * s + offset[0], y + offset[1], -x * s + z * c + offset[2])

    def n(v):
        return None if v is None else (v[0] * c + v[2] * s, v[1], -v[0] * s + v[2] * c)

    out = []
    for info, tris in read_glb(os.path.join(MODELS, name + ".glb")):
        info = dict(info)
        if colours and info["name"] in colours:
            info["color"] = tuple(colours[info["name"]]) + (1.0,)
        out.append((info, [(p(t[0]), p(t[1]), p(t[2]), n(t[3]), n(t[4]), n(t[5]), t[6], t[7], t[8]) for t in tris]))
    return out


def wheel(rim, colour, offset=(0.0, 0.0, 0.0), yaw=0.0):
    return part("tyre", offset, yaw) + part(rim, offset, yaw, colours={"Rim": colour})


def truck(index, paint, offset=(0.0, 0.0, 0.0), yaw=0.0, rim=None):
    """A truck on its six wheels (the chassis' places), a rim set when given."""
    parts = part("truck_%d" % index, offset, yaw, colours={"Paint": paint})
    c, s = math.cos(math.radians(yaw)), math.sin(math.radians(yaw))
    for x in (-1.05, 1.05):
        for z in (2.3, -1.4, -2.7):
            wx, wz = x * c + z * s, -x * s + z * c
            turn = yaw + (180.0 if x < 0 else 0.0)
            at = (wx + offset[0], 0.52 + offset[1], wz + offset[2])
            parts += wheel(rim[0], rim[1], at, turn) if rim else part("tyre", at, turn)
    return parts


def trailer(offset, yaw, cargo=None, pieces=1, piece_len=None, paint=(0.55, 0.56, 0.6), cargo_paint=None):
    parts = part("trailer_chassis", offset, yaw, colours={"Paint": paint})
    c, s = math.cos(math.radians(yaw)), math.sin(math.radians(yaw))

    def place(x, y, z):
        return (x * c + z * s + offset[0], y + offset[1], -x * s + z * c + offset[2])

    for x in (-1.0, 1.0):
        for z in (-3.8, -5.1):
            parts += part("tyre", place(x, 0.52, z), yaw + (180.0 if x < 0 else 0.0))
    parts += part("landing_legs", place(0, 0.6, 3.0), yaw)
    if cargo:
        length = piece_len or 10.5 / pieces
        for i in range(pieces):
            z = -5.25 + (i + 0.5) * (10.5 / pieces) - 0.5
            parts += part("cargo_" + cargo, place(0, 1.45, z), yaw, colours={"Paint": cargo_paint} if cargo_paint else None)
    return parts


def save(folder, name, parts, yaw=35.0, pitch=18.0, size=SIZE, margin=1.12, fov=26.0):
    os.makedirs(folder, exist_ok=True)
    rgba = raster.render(parts, size, size, yaw, pitch, fov=fov, margin=margin)
    raster.write_png(os.path.join(folder, name + ".png"), size, size, rgba)
    print("drew", os.path.relpath(os.path.join(folder, name + ".png"), CONTENT))


def catalogue():
    with open(os.path.join(CONTENT, "vehicles", "trucks.json")) as f:
        return json.load(f)


def levels():
    with open(os.path.join(CONTENT, "levels.json")) as f:
        return json.load(f)["levels"]


RIM_MODELS = ["wheel_star", "wheel_spoke", "wheel_disc"]  # the game fits set i with model i % 3
KIT_COLOURS = [(0.75, 0.5, 0.25), (0.7, 0.72, 0.78), (0.95, 0.75, 0.2), (0.85, 0.15, 0.12), (0.2, 0.45, 0.85)]
# Cargo pictures: the piece model, how many, and from where the load is seen.
CARGO_PICTURES = {
    "boxes": 3, "fruit_crates": 3, "veg_crates": 3, "container": 2, "pipes": 2, "panels": 2, "drums": 2,
    "milk_tank": 2, "fuel_tank": 2, "forklift": 1, "generator": 1, "machine": 1, "excavator": 1, "pumpjack": 1,
    "cars": 1, "logs": 1, "beams": 1,
}


def jobs():
    """Every picture: name -> (folder, a function drawing it)."""
    cat = catalogue()
    trucks = cat["trucks"]
    out = {}
    for i, t in enumerate(trucks):
        paint = t["customizations"][0]["color"]
        out["Truck%d" % i] = (ICONS, lambda i=i, paint=paint: save(ICONS, "Truck%d" % i, truck(i % 5, paint), 35, 14))
    for r, rim in enumerate(trucks[0]["wheels"]):
        out["Rim%d" % r] = (ICONS, lambda r=r, rim=rim: save(ICONS, "Rim%d" % r, wheel(RIM_MODELS[r % 3], rim["color"]),
                                                           70, 8))
    for a, model in enumerate(("horns", "light_bar", "exhaust_stack")):
        out["Accessory%d" % a] = (ICONS, lambda a=a, model=model: save(ICONS, "Accessory%d" % a, part(model), 30, 20,
                                                                       margin=1.0))
    kits = max(len(t["engine"]) for t in trucks) - 1
    for k in range(kits):
        out["EngineKit%d" % k] = (ICONS, lambda k=k: save(ICONS, "EngineKit%d" % k,
                                                          _tinted(part("ui_engine"), (0.85, 0.2, 0.12), KIT_COLOURS[k % 5]),
                                                          40, 25))
    for size in ("Small", "Medium", "Large"):
        out["Cash" + size] = (ICONS, lambda size=size: save(ICONS, "Cash" + size, part("ui_cash_" + size.lower()), 30, 35,
                                                            margin=1.0))
    out["StoreFreeCash"] = (ICONS, lambda: save(ICONS, "StoreFreeCash", part("ui_cash_large"), 30, 35, size=220))
    out["StoreTrucks"] = (ICONS, lambda: save(ICONS, "StoreTrucks",
                                              truck(3, trucks[3]["customizations"][2]["color"], (-1.6, 0, 0), 0,
                                                    ("wheel_star", trucks[3]["wheels"][0]["color"])) +
                                              truck(4, trucks[4]["customizations"][1]["color"], (1.9, 0, -2.5), 0,
                                                    ("wheel_disc", trucks[4]["wheels"][2]["color"])),
                                              35, 14, size=220))
    out["StoreDaily"] = (ICONS, lambda: save(ICONS, "StoreDaily", part("ui_gift") + part("ui_cash_small", (0.85, 0, 0.25), 20),
                                             30, 25, size=220))
    out["ModeCareer"] = (ICONS, lambda: save(ICONS, "ModeCareer", truck(0, trucks[0]["customizations"][1]["color"], (0, 0, 6.9)) +
                                             trailer((0, 0, 0), 0, "container", 4, cargo_paint=(0.15, 0.35, 0.6)), 40, 16, size=220))
    out["ModeFree"] = (ICONS, lambda: save(ICONS, "ModeFree", truck(2, trucks[2]["customizations"][3]["color"], (0, 0, 6.9)) +
                                           trailer((0, 0, 0), 0, "logs", 1), 40, 16, size=220))
    out["ModeRent"] = (ICONS, lambda: save(ICONS, "ModeRent", truck(4, trucks[4]["customizations"][2]["color"], rim=(
        "wheel_disc", trucks[4]["wheels"][2]["color"])), 35, 14, size=220))
    # Cargo, by the catalogue: each cargo kind's load, named by the levels' item_icon.
    models_of = {c["item_name"]: c["model"] for c in cat["trailer"]["cargo"]}
    paint_of = {c["item_name"]: c.get("container_color") for c in cat["trailer"]["cargo"]}
    for lv in levels():
        model = models_of.get(lv["item_name"])
        name = lv.get("item_icon")
        if not model or not name or name in out:
            continue
        out[name] = (CARGO, lambda model=model, name=name, paint=paint_of.get(lv["item_name"]):
                     save(CARGO, name.split("/")[-1], _load(model, paint), 35, 22, size=128, margin=1.06))
    flat_jobs(out)
    return out


# ---- flat symbols: the weather on the level cards and the buttons' icons ----

def _sun(c, x, y, r, rays=True):
    gold = draw2d.hex_colour("#ffc533")
    if rays:
        for k in range(8):
            a = math.pi * 2 * k / 8
            c.line(x + math.cos(a) * r * 1.25, y + math.sin(a) * r * 1.25, x + math.cos(a) * r * 1.7, y + math.sin(a) * r * 1.7,
                   r * 0.28, gold)
    c.circle(x, y, r, gold)


def _cloud(c, x, y, s, colour="#f2f5fa"):
    col = draw2d.hex_colour(colour)
    for dx, dy, r in ((-0.45, 0.1, 0.32), (0.0, -0.12, 0.42), (0.45, 0.08, 0.34)):
        c.circle(x + dx * s, y + dy * s, r * s, col)
    c.rounded(x - 0.78 * s, y, x + 0.78 * s, y + 0.42 * s, 0.2 * s, col)


def _fog(c, y0):
    for k in range(3):
        c.rounded(14 + 6 * (k % 2), y0 + k * 9, 86 - 6 * ((k + 1) % 2), y0 + k * 9 + 4.5, 2.2, draw2d.hex_colour("#cfd6df"))


def weather(name):
    c = draw2d.Canvas(96)
    if name in ("Sunny", "SunnyWithClouds", "SunWithFog"):
        _sun(c, 42 if name == "SunnyWithClouds" else 50, 40 if name != "SunWithFog" else 36, 17)
    if name == "SunnyWithClouds":
        _cloud(c, 60, 60, 34)
    if name in ("Rain", "RainWithFog", "Snow", "SnowWithFog"):
        _cloud(c, 50, 36, 40, "#dfe5ee")
        for k in range(4):
            x = 26 + k * 16
            if name.startswith("Rain"):
                c.line(x + 3, 60, x - 3, 74, 4.5, draw2d.hex_colour("#4aa3ff"))
            else:
                for a in range(3):
                    t = math.pi * a / 3
                    c.line(x - math.cos(t) * 6, 68 - math.sin(t) * 6, x + math.cos(t) * 6, 68 + math.sin(t) * 6, 2.6,
                           draw2d.hex_colour("#ffffff"))
    if name.endswith("Fog"):
        _fog(c, 68 if not name.startswith("Sun") else 62)
    if name == "Night":
        c.circle(50, 46, 26, draw2d.hex_colour("#f3edc8"))
        c.circle(62, 38, 24, draw2d.CLEAR)
        for x, y in ((24, 22), (78, 70), (30, 74)):
            c.circle(x, y, 3, draw2d.hex_colour("#ffffff"))
    return c


def symbol(name):
    """A white symbol for a button, on a clear ground."""
    c = draw2d.Canvas(64)
    w = draw2d.hex_colour("#ffffff")
    if name == "Settings":  # a cog
        for k in range(8):
            a = math.pi * 2 * k / 8
            c.line(50 + math.cos(a) * 26, 50 + math.sin(a) * 26, 50 + math.cos(a) * 40, 50 + math.sin(a) * 40, 14, w)
        c.circle(50, 50, 30, w)
        c.circle(50, 50, 13, draw2d.CLEAR)
    elif name == "Store":  # a cart
        c.line(10, 22, 24, 22, 7, w)
        c.polygon([(22, 28), (90, 28), (80, 64), (30, 64)], w)
        c.circle(36, 80, 8, w)
        c.circle(74, 80, 8, w)
    elif name == "MoreGames":  # a grid of four tiles
        for x, y in ((14, 14), (54, 14), (14, 54), (54, 54)):
            c.rounded(x, y, x + 32, y + 32, 7, w)
    elif name == "Rate":  # a star
        pts = []
        for k in range(10):
            a = -math.pi / 2 + math.pi * k / 5
            r = 42 if k % 2 == 0 else 18
            pts.append((50 + math.cos(a) * r, 54 + math.sin(a) * r))
        c.polygon(pts, w)
    elif name == "Back":  # an arrow to the left
        c.polygon([(12, 50), (46, 18), (46, 38), (88, 38), (88, 62), (46, 62), (46, 82)], w)
    elif name == "Quit":  # a power symbol
        c.circle(50, 54, 36, w)
        c.circle(50, 54, 26, draw2d.CLEAR)
        c.rect(38, 6, 62, 40, draw2d.CLEAR)
        c.rounded(44, 8, 56, 54, 6, w)
    elif name == "Gift":
        c.rounded(16, 40, 84, 90, 6, w)
        c.rect(12, 28, 88, 42, w)
        c.rect(46, 28, 54, 90, draw2d.CLEAR)
        c.circle(38, 20, 10, w)
        c.circle(62, 20, 10, w)
    elif name == "Play":
        c.polygon([(30, 16), (84, 50), (30, 84)], w)
    elif name == "Video":  # a screen with a play mark
        c.rounded(8, 20, 92, 80, 10, w)
        c.polygon([(40, 34), (66, 50), (40, 66)], draw2d.CLEAR)
    return c


WEATHER = ["Sunny", "SunnyWithClouds", "SunWithFog", "Rain", "RainWithFog", "Snow", "SnowWithFog", "Night"]
SYMBOLS = ["Settings", "Store", "MoreGames", "Rate", "Back", "Quit", "Gift", "Play", "Video"]


def flat_jobs(out):
    for name in WEATHER:
        out["Weather" + name] = (ICONS, lambda name=name: _flat(weather(name), "Weather" + name))
    for name in SYMBOLS:
        out["Symbol" + name] = (ICONS, lambda name=name: _flat(symbol(name), "Symbol" + name))


def _flat(canvas, name):
    os.makedirs(ICONS, exist_ok=True)
    canvas.png(os.path.join(ICONS, name + ".png"))
    print("drew", "ui/icons/" + name + ".png")


def _load(model, paint=None):
    n = CARGO_PICTURES.get(model, 1)
    colours = {"Paint": paint} if paint else None
    parts = []
    lo, hi = _bounds(part("cargo_" + model))
    step = (hi[2] - lo[2]) + 0.15
    for i in range(n):
        parts += part("cargo_" + model, (0, 0, (i - (n - 1) / 2) * step), colours=colours)
    return parts


def _bounds(parts):
    pts = [v for _, tris in parts for t in tris for v in t[:3]]
    return [min(p[i] for p in pts) for i in range(3)], [max(p[i] for p in pts) for i in range(3)]


def _tinted(parts, match, colour):
    """Recolours the vertices of the given colour (the engine's rocker cover) as the kit's."""
    out = []
    for info, tris in parts:
        new = []
        for t in tris:
            cs = [colour + (1.0,) if abs(c[0] - match[0]) < 0.02 and abs(c[1] - match[1]) < 0.02 else c for c in t[6:9]]
            new.append(t[:6] + tuple(cs))
        out.append((info, new))
    return out


def main(argv):
    todo = jobs()
    names = argv[1:] or sorted(todo)
    for n in names:
        if n not in todo:
            print("no picture named", n)
            return 2
        todo[n][1]()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
