"""Small mesh kit and .glb writer for the game's models (standard library only).

A Model collects triangles per named material; write_glb() stores one mesh with one primitive per
material, in the order the materials were first used, so a modelling tool's export with the same
material names drops in. Units are metres; +y up, +z forward; the game reads material names
(Paint, Glass, Trim, Chrome, Tyre, Rim, Lamp, ...) to bind its own materials.
"""
import json
import math
import struct


def _sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def _cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def _norm(v):
    length = math.sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2])
    return (0.0, 1.0, 0.0) if length < 1e-12 else (v[0] / length, v[1] / length, v[2] / length)


def rot_x(deg):
    c, s = math.cos(math.radians(deg)), math.sin(math.radians(deg))
    return ((1, 0, 0), (0, c, -s), (0, s, c))


def rot_y(deg):
    c, s = math.cos(math.radians(deg)), math.sin(math.radians(deg))
    return ((c, 0, s), (0, 1, 0), (-s, 0, c))


def rot_z(deg):
    c, s = math.cos(math.radians(deg)), math.sin(math.radians(deg))
    return ((c, -s, 0), (s, c, 0), (0, 0, 1))


def _apply(m, v):
    return (m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2],
            m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
            m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2])


class Model:
    def __init__(self, name):
        self.name = name
        self.materials = {}  # name -> dict(color, emission, smoothness, alpha)
        self.parts = {}      # material -> [positions, normals, uvs, indices]

    def material(self, name, color, emission=(0, 0, 0), smoothness=0.2, alpha=1.0):
        self.materials[name] = dict(color=color, emission=emission, smoothness=smoothness, alpha=alpha)
        self.parts.setdefault(name, [[], [], [], []])

    def quad(self, mat, a, b, c, d, uv=None):
        """Quad a-b-c-d, front face counter-clockwise (normal cross(b - a, c - a))."""
        n = _norm(_cross(_sub(b, a), _sub(c, a)))
        p, nn, uu, ii = self.parts[mat]
        base = len(p)
        p.extend([a, b, c, d])
        nn.extend([n] * 4)
        uu.extend(uv or [(0, 0), (0, 1), (1, 1), (1, 0)])
        ii.extend([base, base + 1, base + 2, base, base + 2, base + 3])

    def tri(self, mat, a, b, c, normals=None, uvs=None):
        n = _norm(_cross(_sub(b, a), _sub(c, a)))
        p, nn, uu, ii = self.parts[mat]
        base = len(p)
        p.extend([a, b, c])
        nn.extend(normals or [n] * 3)
        uu.extend(uvs or [(0, 0), (1, 0), (0, 1)])
        ii.extend([base, base + 1, base + 2])

    def box(self, mat, center, size, rot=None):
        hx, hy, hz = size[0] / 2, size[1] / 2, size[2] / 2
        corners = [(-hx, -hy, -hz), (hx, -hy, -hz), (hx, hy, -hz), (-hx, hy, -hz),
                   (-hx, -hy, hz), (hx, -hy, hz), (hx, hy, hz), (-hx, hy, hz)]
        if rot:
            corners = [_apply(rot, c) for c in corners]
        v = [(center[0] + c[0], center[1] + c[1], center[2] + c[2]) for c in corners]
        faces = [(4, 5, 6, 7, size[0], size[1]), (1, 0, 3, 2, size[0], size[1]), (5, 1, 2, 6, size[2], size[1]),
                 (0, 4, 7, 3, size[2], size[1]), (7, 6, 2, 3, size[0], size[2]), (0, 1, 5, 4, size[0], size[2])]
        for a, b, c, d, u, w in faces:
            self.quad(mat, v[a], v[b], v[c], v[d], [(0, 0), (u, 0), (u, w), (0, w)])

    def prism(self, mat, profile, x0, x1):
        """A solid from a convex side outline [(z, y), ...], counter-clockwise with +z to the right
        and +y up (a side view with the front on the right), spanning x0..x1."""
        n = len(profile)
        for i in range(n):
            (z0, y0), (z1, y1) = profile[i], profile[(i + 1) % n]
            length = math.hypot(z1 - z0, y1 - y0)
            self.quad(mat, (x1, y0, z0), (x1, y1, z1), (x0, y1, z1), (x0, y0, z0),
                      [(0, 0), (0, length), (x1 - x0, length), (x1 - x0, 0)])
        for i in range(1, n - 1):
            a, b, c = profile[0], profile[i], profile[i + 1]
            self.tri(mat, (x1, a[1], a[0]), (x1, c[1], c[0]), (x1, b[1], b[0]), uvs=[(a[0], a[1]), (c[0], c[1]), (b[0], b[1])])
            self.tri(mat, (x0, a[1], a[0]), (x0, b[1], b[0]), (x0, c[1], c[0]), uvs=[(a[0], a[1]), (b[0], b[1]), (c[0], c[1])])

    def lathe(self, mat, center, axis, profile, segments=16, smooth=True):
        """Surface of revolution: profile is [(along, radius), ...]; its outside is on the left of
        travel in (along, radius), so run it from the -axis end outwards, along, and back in."""
        ax = {'x': (1, 0, 0), 'y': (0, 1, 0), 'z': (0, 0, 1)}[axis]
        u = {'x': (0, 1, 0), 'y': (0, 0, 1), 'z': (0, 1, 0)}[axis]
        w = _cross(ax, u)

        def radial(a):
            c, s = math.cos(a), math.sin(a)
            return (u[0] * c + w[0] * s, u[1] * c + w[1] * s, u[2] * c + w[2] * s)

        def point(t, r, a):
            rd = radial(a)
            return (center[0] + ax[0] * t + rd[0] * r, center[1] + ax[1] * t + rd[1] * r, center[2] + ax[2] * t + rd[2] * r)

        p, nn, uu, ii = self.parts[mat]
        for k in range(len(profile) - 1):
            (t0, r0), (t1, r1) = profile[k], profile[k + 1]
            dt, dr = t1 - t0, r1 - r0
            length = math.hypot(dt, dr)
            if length < 1e-9:
                continue
            nt, nr = -dr / length, dt / length
            soft = smooth and abs(nr) > 0.5  # sides shade round; caps and steep steps stay flat
            for s in range(segments):
                a0, a1 = 2 * math.pi * s / segments, 2 * math.pi * (s + 1) / segments
                corners = [point(t0, r0, a0), point(t0, r0, a1), point(t1, r1, a1), point(t1, r1, a0)]
                angles = [a0, a1, a1, a0]
                if soft:
                    norms = [_norm(tuple(ax[i] * nt + radial(a)[i] * nr for i in range(3))) for a in angles]
                else:
                    mid = radial((a0 + a1) / 2)
                    norms = [_norm(tuple(ax[i] * nt + mid[i] * nr for i in range(3)))] * 4
                base = len(p)
                p.extend(corners)
                nn.extend(norms)
                uu.extend([(s / segments, t0), (s / segments, t1), ((s + 1) / segments, t1), ((s + 1) / segments, t0)][:4])
                face = _cross(_sub(corners[1], corners[0]), _sub(corners[2], corners[0]))
                if _dot(face, _cross(_sub(corners[2], corners[0]), _sub(corners[3], corners[0]))) < 0 or \
                        _dot(face, face) < 1e-14:
                    face = _cross(_sub(corners[2], corners[0]), _sub(corners[3], corners[0]))
                avg = (sum(n[0] for n in norms), sum(n[1] for n in norms), sum(n[2] for n in norms))
                if _dot(face, avg) >= 0:
                    ii.extend([base, base + 1, base + 2, base, base + 2, base + 3])
                else:
                    ii.extend([base, base + 2, base + 1, base, base + 3, base + 2])

    def cylinder(self, mat, center, axis, radius, length, segments=16):
        h = length / 2
        self.lathe(mat, center, axis, [(-h, 0.0), (-h, radius), (h, radius), (h, 0.0)], segments)


def _dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def check_winding(model):
    """Each triangle's front face must agree with its vertex normals (a modeller's export does)."""
    bad = 0
    for name, (pos, nor, _, idx) in model.parts.items():
        for t in range(0, len(idx), 3):
            a, b, c = (pos[i] for i in idx[t:t + 3])
            face = _cross(_sub(b, a), _sub(c, a))
            if _dot(face, face) < 1e-14:
                continue
            n = [nor[i] for i in idx[t:t + 3]]
            if _dot(face, (n[0][0] + n[1][0] + n[2][0], n[0][1] + n[1][1] + n[2][1], n[0][2] + n[1][2] + n[2][2])) <= 0:
                bad += 1
    return bad


def write_glb(model, path):
    bad = check_winding(model)
    if bad:
        raise ValueError("%s: %d triangles face against their normals" % (model.name, bad))
    names = [m for m in model.parts if model.parts[m][3]]
    blob = bytearray()
    views, accessors, prims, mats = [], [], [], []

    def add_view(data, target):
        while len(blob) % 4:
            blob.append(0)
        views.append({"buffer": 0, "byteOffset": len(blob), "byteLength": len(data), "target": target})
        blob.extend(data)
        return len(views) - 1

    for mi, name in enumerate(names):
        pos, nor, uvs, idx = model.parts[name]
        pv = add_view(struct.pack("<%df" % (3 * len(pos)), *[c for v in pos for c in v]), 34962)
        lo = [min(v[i] for v in pos) for i in range(3)]
        hi = [max(v[i] for v in pos) for i in range(3)]
        accessors.append({"bufferView": pv, "componentType": 5126, "count": len(pos), "type": "VEC3", "min": lo, "max": hi})
        nv = add_view(struct.pack("<%df" % (3 * len(nor)), *[c for v in nor for c in v]), 34962)
        accessors.append({"bufferView": nv, "componentType": 5126, "count": len(nor), "type": "VEC3"})
        uv = add_view(struct.pack("<%df" % (2 * len(uvs)), *[c for v in uvs for c in v]), 34962)
        accessors.append({"bufferView": uv, "componentType": 5126, "count": len(uvs), "type": "VEC2"})
        iv = add_view(struct.pack("<%dI" % len(idx), *idx), 34963)
        accessors.append({"bufferView": iv, "componentType": 5125, "count": len(idx), "type": "SCALAR"})
        a = len(accessors) - 4
        prims.append({"attributes": {"POSITION": a, "NORMAL": a + 1, "TEXCOORD_0": a + 2}, "indices": a + 3, "material": mi})
        m = model.materials[name]
        mat = {"name": name, "pbrMetallicRoughness": {"baseColorFactor": list(m["color"]) + [m["alpha"]],
                                                      "metallicFactor": 0.0, "roughnessFactor": round(1.0 - m["smoothness"], 3)}}
        if any(m["emission"]):
            mat["emissiveFactor"] = list(m["emission"])
        if m["alpha"] < 1.0:
            mat["alphaMode"] = "BLEND"
        mats.append(mat)
    while len(blob) % 4:
        blob.append(0)
    doc = {"asset": {"version": "2.0", "generator": "content/models/generate_models.py"},
           "scene": 0, "scenes": [{"nodes": [0]}], "nodes": [{"name": model.name, "mesh": 0}],
           "meshes": [{"name": model.name, "primitives": prims}], "materials": mats,
           "accessors": accessors, "bufferViews": views, "buffers": [{"byteLength": len(blob)}]}
    js = json.dumps(doc, separators=(",", ":")).encode()
    while len(js) % 4:
        js += b" "
    total = 12 + 8 + len(js) + 8 + len(blob)
    with open(path, "wb") as f:
        f.write(struct.pack("<III", 0x46546C67, 2, total))
        f.write(struct.pack("<II", len(js), 0x4E4F534A))
        f.write(js)
        f.write(struct.pack("<II", len(blob), 0x004E4942))
        f.write(blob)
