#!/usr/bin/env python3
"""Writes an oversized copy of road_network.json for stress tests: the shipped network repeated
N x N times side by side (ids suffixed per copy, anchors kept once from the first copy, so that
levels still find theirs). Usage: tile_world.py N OUT_CONTENT_DIR

OUT_CONTENT_DIR gets world/road_network.json plus links to the other content files, ready for
LONGHAUL_CONTENT=OUT_CONTENT_DIR.
"""
import json, os, sys

n, out_dir = int(sys.argv[1]), sys.argv[2]
here = os.path.dirname(os.path.abspath(__file__))
src = json.load(open(os.path.join(here, "road_network.json")))
ex = src["extents"]
w, h = ex["max"][0] - ex["min"][0], ex["max"][1] - ex["min"][1]
out = {k: v for k, v in src.items() if k not in ("nodes", "segments", "lots", "blocks", "buildings", "anchors")}
for k in ("nodes", "segments", "lots", "blocks", "buildings"):
    out[k] = []
out["anchors"] = src["anchors"]

def moved(p, dx, dz):
    return [p[0] + dx, p[1] + dz]

for i in range(n):
    for j in range(n):
        dx, dz = i * w, j * h
        suf = "" if i == 0 and j == 0 else "_t%d_%d" % (i, j)
        for a in src["nodes"]:
            out["nodes"].append(dict(a, id=a["id"] + suf, pos=moved(a["pos"], dx, dz)))
        for s in src["segments"]:
            t = dict(s, id=s["id"] + suf, **{"from": s["from"] + suf, "to": s["to"] + suf})
            if "points" in s:
                t["points"] = [moved(p, dx, dz) for p in s["points"]]
            out["segments"].append(t)
        for l in src["lots"]:
            out["lots"].append(dict(l, id=l["id"] + suf, centre=moved(l["centre"], dx, dz),
                                    entrance=moved(l["entrance"], dx, dz)))
        for b in src["blocks"]:
            out["blocks"].append(dict(b, id=b["id"] + suf, min=moved(b["min"], dx, dz), max=moved(b["max"], dx, dz)))
        for b in src["buildings"]:
            out["buildings"].append(dict(b, block=b["block"] + suf, centre=moved(b["centre"], dx, dz)))
out["extents"] = {"min": ex["min"], "max": [ex["min"][0] + n * w, ex["min"][1] + n * h],
                  "centre": [ex["min"][0] + n * w / 2, ex["min"][1] + n * h / 2]}
os.makedirs(os.path.join(out_dir, "world"), exist_ok=True)
content = os.path.dirname(here)
for name in os.listdir(content):
    if name != "world" and not os.path.exists(os.path.join(out_dir, name)):
        os.symlink(os.path.join(content, name), os.path.join(out_dir, name))
with open(os.path.join(out_dir, "world", "road_network.json"), "w") as f:
    json.dump(out, f, separators=(",", ":"))
print("%dx%d: %d nodes, %d segments, %d buildings" % (n, n, len(out["nodes"]), len(out["segments"]), len(out["buildings"])))
