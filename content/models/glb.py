"""Small mesh kit and .glb writer for the game's models (standard library only).

A Model collects triangles per named material; write_glb() stores one mesh with one primitive per
material, in the order the materials were declared, so a modelling tool's export with the same
material names drops in. Units are metres; +y up, +z forward; the game reads material names
(Paint, Glass, Trim, Chrome, Tyre, Rim, Lamp, ...) to bind its own materials.

Parts can carry a vertex colour (`with m.tint(c):`), which the game multiplies with the material's
colour: one material can hold rubber, plastic and steel of different shades in one draw. Parts can
be placed through a transform (`with m.place(offset, rot, mirror_x=True):`) to build a piece once
and set it down on both sides.
"""
import contextlib
import json
import math
import struct


def _sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def _add(a, b):
    return (a[0] + b[0], a[1] + b[1], a[2] + b[2])


def _mul(a, k):
    return (a[0] * k, a[1] * k, a[2] * k)


def _cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def _dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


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


IDENTITY = ((1, 0, 0), (0, 1, 0), (0, 0, 1))


def _apply(m, v):
    return (m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2],
            m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
            m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2])


def _matmul(a, b):
    return tuple(tuple(sum(a[i][k] * b[k][j] for k in range(3)) for j in range(3)) for i in range(3))


def _det(m):
    return (m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
            m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]))


def _inverse_transpose(m):
    d = _det(m)
    if abs(d) < 1e-18:
        return IDENTITY
    # Cofactor matrix / det is the inverse's transpose.
    c = [[0.0] * 3 for _ in range(3)]
    for i in range(3):
        for j in range(3):
            r = [k for k in range(3) if k != i]
            s = [k for k in range(3) if k != j]
            minor = m[r[0]][s[0]] * m[r[1]][s[1]] - m[r[0]][s[1]] * m[r[1]][s[0]]
            c[i][j] = ((-1) ** (i + j)) * minor / d
    return tuple(tuple(row) for row in c)


def _triangulate(poly):
    """Ear clipping of a simple polygon [(x, y), ...] given counter-clockwise; index triples."""
    idx = list(range(len(poly)))
    out = []

    def area2(a, b, c):
        return (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])

    guard = 0
    while len(idx) > 3 and guard < 10000:
        guard += 1
        for k in range(len(idx)):
            i0, i1, i2 = idx[k - 1], idx[k], idx[(k + 1) % len(idx)]
            a, b, c = poly[i0], poly[i1], poly[i2]
            if area2(a, b, c) <= 1e-12:
                continue
            inside = False
            for j in idx:
                if j in (i0, i1, i2):
                    continue
                p = poly[j]
                if area2(a, b, p) >= 0 and area2(b, c, p) >= 0 and area2(c, a, p) >= 0:
                    inside = True
                    break
            if not inside:
                out.append((i0, i1, i2))
                idx.pop(k)
                break
        else:
            break  # degenerate remainder
    if len(idx) == 3:
        out.append(tuple(idx))
    return out


def polygon_area(poly):
    return 0.5 * sum(poly[i][0] * poly[(i + 1) % len(poly)][1] - poly[(i + 1) % len(poly)][0] * poly[i][1]
                     for i in range(len(poly)))


class Model:
    def __init__(self, name):
        self.name = name
        self.materials = {}  # name -> dict(color, emission, smoothness, alpha)
        self.parts = {}      # material -> [positions, normals, uvs, indices, colours]
        self.colour = (1.0, 1.0, 1.0, 1.0)
        self._xf = [(IDENTITY, (0.0, 0.0, 0.0))]

    # ---- set-up ----

    def material(self, name, color, emission=(0, 0, 0), smoothness=0.2, alpha=1.0, tinted=False, metallic=0.0):
        """tinted: a white material whose parts all bring their own colour (a mistake otherwise);
        metallic: 1 for a metal (chrome, a polished rim), which mirrors in its own colour."""
        self.materials[name] = dict(color=color, emission=emission, smoothness=smoothness, alpha=alpha, tinted=tinted,
                                    metallic=metallic)
        self.parts.setdefault(name, [[], [], [], [], []])

    @contextlib.contextmanager
    def tint(self, c):
        """Vertex colour of the parts made inside (multiplied with the material's colour)."""
        old = self.colour
        self.colour = tuple(c) + ((1.0,) if len(c) == 3 else ())
        try:
            yield
        finally:
            self.colour = old

    @contextlib.contextmanager
    def place(self, offset=(0, 0, 0), rot=None, mirror_x=False, scale=1.0):
        """Parts made inside are turned by rot, scaled, mirrored in x (before the turn) and moved."""
        m = rot or IDENTITY
        if mirror_x:
            m = _matmul(m, ((-1, 0, 0), (0, 1, 0), (0, 0, 1)))
        if scale != 1.0:
            m = tuple(tuple(v * scale for v in row) for row in m)
        pm, pt = self._xf[-1]
        self._xf.append((_matmul(pm, m), _add(pt, _apply(pm, offset))))
        try:
            yield
        finally:
            self._xf.pop()

    # ---- the one way triangles come in ----

    def add(self, mat, verts, tris):
        """verts: [(position, normal, uv)], tris: index triples wound counter-clockwise from outside."""
        if self.materials[mat].get("tinted") and self.colour == (1.0, 1.0, 1.0, 1.0):
            raise ValueError("%s: a %s part without its colour" % (self.name, mat))
        if any(c < 0.0 or c > 1.0 for c in self.colour):
            raise ValueError("%s: vertex colour %s outside 0..1" % (self.name, self.colour))
        m, t = self._xf[-1]
        nm = _inverse_transpose(m)
        flip = _det(m) < 0
        p, nn, uu, ii, cc = self.parts[mat]
        base = len(p)
        for pos, nor, uv in verts:
            p.append(_add(_apply(m, pos), t))
            nn.append(_norm(_apply(nm, nor)))
            uu.append(uv)
            cc.append(self.colour)
        for a, b, c in tris:
            a, b, c = (a, c, b) if flip else (a, b, c)
            # The normals are the truth: a triangle that faces against them is turned round.
            pa, pb, pc = p[base + a], p[base + b], p[base + c]
            face = _cross(_sub(pb, pa), _sub(pc, pa))
            if _dot(face, _add(_add(nn[base + a], nn[base + b]), nn[base + c])) < 0:
                b, c = c, b
            ii.extend([base + a, base + b, base + c])

    # ---- flat pieces ----

    def quad(self, mat, a, b, c, d, uv=None):
        """Quad a-b-c-d, front face counter-clockwise (normal cross(b - a, c - a))."""
        n = _norm(_cross(_sub(b, a), _sub(c, a)))
        uv = uv or [(0, 0), (0, 1), (1, 1), (1, 0)]
        self.add(mat, [(a, n, uv[0]), (b, n, uv[1]), (c, n, uv[2]), (d, n, uv[3])], [(0, 1, 2), (0, 2, 3)])

    def tri(self, mat, a, b, c, normals=None, uvs=None):
        n = _norm(_cross(_sub(b, a), _sub(c, a)))
        normals = normals or [n] * 3
        uvs = uvs or [(0, 0), (1, 0), (0, 1)]
        self.add(mat, [(a, normals[0], uvs[0]), (b, normals[1], uvs[1]), (c, normals[2], uvs[2])], [(0, 1, 2)])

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
        """A solid from a side outline [(z, y), ...], counter-clockwise with +z to the right and +y
        up (a side view with the front on the right), spanning x0..x1. The outline may be concave."""
        if polygon_area(profile) < 0:
            profile = list(reversed(profile))
        n = len(profile)
        for i in range(n):
            (z0, y0), (z1, y1) = profile[i], profile[(i + 1) % n]
            length = math.hypot(z1 - z0, y1 - y0)
            if length < 1e-9:
                continue
            self.quad(mat, (x1, y0, z0), (x1, y1, z1), (x0, y1, z1), (x0, y0, z0),
                      [(0, 0), (0, length), (x1 - x0, length), (x1 - x0, 0)])
        tris = _triangulate(profile)
        for x, nx in ((x1, 1.0), (x0, -1.0)):
            verts = [((x, y, z), (nx, 0, 0), (z, y)) for z, y in profile]
            # Seen from +x a counter-clockwise (z, y) outline runs clockwise: flip for that cap.
            self.add(mat, verts, [(a, c, b) for a, b, c in tris] if nx > 0 else tris)

    def extrude(self, mat, outline, axis, t0, t1, smooth=False, smooth_angle=40.0):
        """A solid from an outline [(u, v), ...] in the plane across `axis` ('x': (z, y), 'y': (x, z),
        'z': (x, y)), from t0 to t1 along the axis. The outline may be concave; smooth shades the
        sides round (for curved outlines)."""
        def to3(u, v, t):
            return {'x': (t, v, u), 'y': (u, t, v), 'z': (u, v, t)}[axis]
        pts = list(outline)
        # Orientation so that (u, v, axis) is right-handed: x (z, y) is left-handed, so flip there.
        sign = -1.0 if axis == 'x' else 1.0
        if polygon_area(pts) * sign < 0:
            pts = list(reversed(pts))
        n = len(pts)
        ax = to3(0, 0, 1)
        # Side normals: the edge's outward normal, or averaged at the corners for a smooth outline.
        edge_n = []
        for i in range(n):
            a, b = to3(*pts[i], 0), to3(*pts[(i + 1) % n], 0)
            edge_n.append(_norm(_cross(_sub(b, a), ax)))
        along = 0.0
        for i in range(n):
            j = (i + 1) % n
            a0, b0, b1, a1 = to3(*pts[i], t0), to3(*pts[j], t0), to3(*pts[j], t1), to3(*pts[i], t1)
            seg = math.hypot(pts[j][0] - pts[i][0], pts[j][1] - pts[i][1])
            if seg < 1e-9:
                continue
            na = nb = edge_n[i]
            if smooth:  # round only over gentle corners: sharp ones stay sharp
                if _dot(edge_n[i - 1], edge_n[i]) > math.cos(math.radians(smooth_angle)):
                    na = _norm(_add(edge_n[i - 1], edge_n[i]))
                if _dot(edge_n[i], edge_n[j]) > math.cos(math.radians(smooth_angle)):
                    nb = _norm(_add(edge_n[i], edge_n[j]))
            uv = [(along, t0), (along + seg, t0), (along + seg, t1), (along, t1)]
            along += seg
            self.add(mat, [(a0, na, uv[0]), (b0, nb, uv[1]), (b1, nb, uv[2]), (a1, na, uv[3])], [(0, 2, 1), (0, 3, 2)])
        tris = _triangulate([(u * sign, v) for u, v in pts])
        top = [(to3(u, v, t1), ax, (u, v)) for u, v in pts]
        bottom = [(to3(u, v, t0), _mul(ax, -1), (u, v)) for u, v in pts]
        self.add(mat, top, tris)
        self.add(mat, bottom, [(a, c, b) for a, b, c in tris])

    # ---- round pieces ----

    def lathe(self, mat, center, axis, profile, segments=16, smooth=True, a0=0.0, a1=2 * math.pi):
        """Surface of revolution: profile is [(along, radius), ...]; its outside is on the left of
        travel in (along, radius), so run it from the -axis end outwards, along, and back in.
        a0..a1 limits the sweep (radians, about the axis from the first radial direction)."""
        ax = {'x': (1, 0, 0), 'y': (0, 1, 0), 'z': (0, 0, 1)}[axis]
        u = {'x': (0, 1, 0), 'y': (0, 0, 1), 'z': (0, 1, 0)}[axis]
        w = _cross(ax, u)

        def radial(a):
            c, s = math.cos(a), math.sin(a)
            return (u[0] * c + w[0] * s, u[1] * c + w[1] * s, u[2] * c + w[2] * s)

        def point(t, r, a):
            rd = radial(a)
            return (center[0] + ax[0] * t + rd[0] * r, center[1] + ax[1] * t + rd[1] * r, center[2] + ax[2] * t + rd[2] * r)

        for k in range(len(profile) - 1):
            (t0, r0), (t1, r1) = profile[k], profile[k + 1]
            dt, dr = t1 - t0, r1 - r0
            length = math.hypot(dt, dr)
            if length < 1e-9:
                continue
            nt, nr = -dr / length, dt / length
            soft = smooth and abs(nr) > 0.5  # sides shade round; caps and steep steps stay flat
            for s in range(segments):
                b0 = a0 + (a1 - a0) * s / segments
                b1 = a0 + (a1 - a0) * (s + 1) / segments
                corners = [point(t0, r0, b0), point(t0, r0, b1), point(t1, r1, b1), point(t1, r1, b0)]
                angles = [b0, b1, b1, b0]
                if soft:
                    norms = [_norm(tuple(ax[i] * nt + radial(a)[i] * nr for i in range(3))) for a in angles]
                else:
                    mid = radial((b0 + b1) / 2)
                    norms = [_norm(tuple(ax[i] * nt + mid[i] * nr for i in range(3)))] * 4
                uvs = [(s / segments, t0), (s / segments, t1), ((s + 1) / segments, t1), ((s + 1) / segments, t0)]
                face = _cross(_sub(corners[1], corners[0]), _sub(corners[2], corners[0]))
                if _dot(face, _cross(_sub(corners[2], corners[0]), _sub(corners[3], corners[0]))) < 0 or \
                        _dot(face, face) < 1e-14:
                    face = _cross(_sub(corners[2], corners[0]), _sub(corners[3], corners[0]))
                avg = (sum(n[0] for n in norms), sum(n[1] for n in norms), sum(n[2] for n in norms))
                verts = list(zip(corners, norms, uvs))
                tris = [(0, 1, 2), (0, 2, 3)] if _dot(face, avg) >= 0 else [(0, 2, 1), (0, 3, 2)]
                # Drop the empty triangle of a quad that meets the axis.
                tris = [t for t in tris if _dot(_cross(_sub(corners[t[1]], corners[t[0]]), _sub(corners[t[2]], corners[t[0]])),
                                                    _cross(_sub(corners[t[1]], corners[t[0]]), _sub(corners[t[2]], corners[t[0]]))) > 1e-16]
                self.add(mat, verts, tris)

    def cylinder(self, mat, center, axis, radius, length, segments=16):
        h = length / 2
        self.lathe(mat, center, axis, [(-h, 0.0), (-h, radius), (h, radius), (h, 0.0)], segments)

    def tube(self, mat, points, radius, sides=8, caps=True):
        """A round tube through points (hand rails, pipes, mirror arms)."""
        n = len(points)
        if n < 2:
            return
        frames = []
        for i in range(n):
            d = _norm(_sub(points[min(i + 1, n - 1)], points[max(i - 1, 0)]))
            ref = (0, 1, 0) if abs(d[1]) < 0.9 else (1, 0, 0)
            a = _norm(_cross(d, ref))
            b = _cross(a, d)
            frames.append((d, a, b))
        verts, tris = [], []
        for i in range(n):
            d, a, b = frames[i]
            for k in range(sides + 1):
                ang = 2 * math.pi * k / sides
                r = _add(_mul(a, math.cos(ang)), _mul(b, math.sin(ang)))
                verts.append((_add(points[i], _mul(r, radius)), r, (k / sides, i)))
        for i in range(n - 1):
            for k in range(sides):
                p0, p1 = i * (sides + 1) + k, i * (sides + 1) + k + 1
                q0, q1 = p0 + sides + 1, p1 + sides + 1
                tris += [(p0, q0, q1), (p0, q1, p1)]
        self._fix_winding(verts, tris)
        self.add(mat, verts, tris)
        if caps:
            for i, sgn in ((0, -1.0), (n - 1, 1.0)):
                d, a, b = frames[i]
                nrm = _mul(d, sgn)
                ring = [(_add(points[i], _mul(_add(_mul(a, math.cos(2 * math.pi * k / sides)),
                                                  _mul(b, math.sin(2 * math.pi * k / sides))), radius)), nrm, (0, 0))
                        for k in range(sides)]
                ct = [(0, k, k + 1) for k in range(1, sides - 1)]
                self._fix_winding(ring, ct)
                self.add(mat, ring, ct)

    def arc_band(self, mat, center, radius, thickness, x0, x1, a0, a1, segments=12):
        """A curved plate round the x axis (a mudguard over a wheel): from radius to radius +
        thickness, x0..x1 across, swept from angle a0 to a1 (degrees; 0 is +z, 90 is +y)."""
        outer = radius + thickness
        verts, tris = [], []

        def p(r, a, x):
            ar = math.radians(a)
            return (x, center[1] + math.sin(ar) * r, center[2] + math.cos(ar) * r)

        def rn(a):
            ar = math.radians(a)
            return (0.0, math.sin(ar), math.cos(ar))

        for side in range(4):  # outer, inner, the two edges across
            base = len(verts)
            for s in range(segments + 1):
                a = a0 + (a1 - a0) * s / segments
                n = rn(a)
                if side == 0:
                    verts += [(p(outer, a, x0), n, (s, 0)), (p(outer, a, x1), n, (s, 1))]
                elif side == 1:
                    verts += [(p(radius, a, x0), _mul(n, -1), (s, 0)), (p(radius, a, x1), _mul(n, -1), (s, 1))]
                else:
                    x, nx = (x0, -1.0) if side == 2 else (x1, 1.0)
                    verts += [(p(radius, a, x), (nx, 0, 0), (s, 0)), (p(outer, a, x), (nx, 0, 0), (s, 1))]
            for s in range(segments):
                i0 = base + 2 * s
                tris += [(i0, i0 + 2, i0 + 3), (i0, i0 + 3, i0 + 1)]
        for a in (a0, a1):  # the ends
            n = _norm(_cross((1, 0, 0), rn(a)))
            if a == a0:
                n = _mul(n, -1)
            base = len(verts)
            verts += [(p(radius, a, x0), n, (0, 0)), (p(outer, a, x0), n, (0, 1)), (p(outer, a, x1), n, (1, 1)),
                      (p(radius, a, x1), n, (1, 0))]
            tris += [(base, base + 1, base + 2), (base, base + 2, base + 3)]
        self._fix_winding(verts, tris)
        self.add(mat, verts, tris)

    def rounded_box(self, mat, center, size, radius, seg=2, rot=None, warp=None, uv_scale=1.0, skip=()):
        """A box with every edge rounded by `radius`, shaded smooth; seg steps per 45 degrees of a
        rounded edge. warp(p) then bends the placed box (model coordinates) into another shape
        (a raked windscreen, a tapered bonnet); normals follow. skip: faces to leave open
        ('+x', '-y', ...)."""
        h = [size[0] / 2, size[1] / 2, size[2] / 2]
        r = max(0.0, min(radius, min(h) * 0.98))

        def coords(hh):
            if r <= 0:
                return [-hh, hh]
            inner = hh - r
            ang = [math.radians(45.0 * k / seg) for k in range(seg + 1)]
            return [-(inner + r * math.tan(a)) for a in reversed(ang)] + [inner + r * math.tan(a) for a in ang]

        grids = [coords(hh) for hh in h]
        verts, tris = [], []
        for axis in range(3):
            for sgn in (-1, 1):
                name = ("+" if sgn > 0 else "-") + "xyz"[axis]
                if name in skip:
                    continue
                ua, va = [(1, 2), (2, 0), (0, 1)][axis]
                us, vs = grids[ua], grids[va]
                base = len(verts)
                for j, vv in enumerate(vs):
                    for i, uu in enumerate(us):
                        pt = [0.0, 0.0, 0.0]
                        pt[axis] = sgn * h[axis]
                        pt[ua], pt[va] = uu, vv
                        q = [max(-(h[k] - r), min(h[k] - r, pt[k])) for k in range(3)]
                        d = _sub(pt, q)
                        if r > 0 and _dot(d, d) > 1e-18:
                            nrm = _norm(d)
                            pos = _add(tuple(q), _mul(nrm, r))
                        else:
                            nrm = tuple(float(sgn) if k == axis else 0.0 for k in range(3))
                            pos = tuple(pt)
                        verts.append((pos, nrm, (pos[ua] * uv_scale, pos[va] * uv_scale)))
                nu = len(us)
                for j in range(len(vs) - 1):
                    for i in range(nu - 1):
                        a, b = base + j * nu + i, base + j * nu + i + 1
                        c, d = base + (j + 1) * nu + i + 1, base + (j + 1) * nu + i
                        tris += [(a, b, c), (a, c, d)]
        if rot:
            verts = [(_apply(rot, p), _apply(rot, n), uv) for p, n, uv in verts]
        verts = [(_add(p, center), n, uv) for p, n, uv in verts]
        if warp:
            verts = [_warp_vertex(warp, p, n, uv) for p, n, uv in verts]
        tris = [t for t in tris if _area2(verts, t) > 1e-14]
        self._fix_winding(verts, tris)
        self.add(mat, verts, tris)

    @staticmethod
    def _fix_winding(verts, tris):
        """Turns each triangle so its front face agrees with its vertex normals."""
        for k, (a, b, c) in enumerate(tris):
            pa, pb, pc = verts[a][0], verts[b][0], verts[c][0]
            face = _cross(_sub(pb, pa), _sub(pc, pa))
            n = _add(_add(verts[a][1], verts[b][1]), verts[c][1])
            if _dot(face, n) < 0:
                tris[k] = (a, c, b)


def _area2(verts, t):
    a, b, c = (verts[i][0] for i in t)
    f = _cross(_sub(b, a), _sub(c, a))
    return _dot(f, f)


def _warp_vertex(warp, p, n, uv, eps=1e-4):
    q = warp(p)
    cols = []
    for k in range(3):
        e = [0.0, 0.0, 0.0]
        e[k] = eps
        a, b = warp(_add(p, tuple(e))), warp(_sub(p, tuple(e)))
        cols.append(_mul(_sub(a, b), 0.5 / eps))
    jac = tuple(tuple(cols[j][i] for j in range(3)) for i in range(3))
    return q, _norm(_apply(_inverse_transpose(jac), n)), uv


def check_winding(model):
    """Each triangle's front face must agree with its vertex normals (a modeller's export does)."""
    bad = 0
    for name, (pos, nor, _, idx, _) in model.parts.items():
        for t in range(0, len(idx), 3):
            a, b, c = (pos[i] for i in idx[t:t + 3])
            face = _cross(_sub(b, a), _sub(c, a))
            if _dot(face, face) < 1e-14:
                continue
            n = [nor[i] for i in idx[t:t + 3]]
            if _dot(face, (n[0][0] + n[1][0] + n[2][0], n[0][1] + n[1][1] + n[2][1], n[0][2] + n[1][2] + n[2][2])) <= 0:
                bad += 1
    return bad


def triangle_count(model):
    return sum(len(part[3]) // 3 for part in model.parts.values())


def _welded(part):
    """Shares vertices that agree in everything (position, normal, uv, colour), rounded to 0.1 mm."""
    pos, nor, uvs, idx, col = part
    key_of, out = {}, ([], [], [], [])
    remap = []
    for i in range(len(pos)):
        key = (tuple(round(c, 4) for c in pos[i]), tuple(round(c, 3) for c in nor[i]),
               tuple(round(c, 4) for c in uvs[i]), tuple(round(c, 3) for c in col[i]))
        j = key_of.get(key)
        if j is None:
            j = key_of[key] = len(out[0])
            out[0].append(pos[i])
            out[1].append(nor[i])
            out[2].append(uvs[i])
            out[3].append(col[i])
        remap.append(j)
    return out[0], out[1], out[2], [remap[i] for i in idx], out[3]


def write_glb(model, path):
    bad = check_winding(model)
    if bad:
        raise ValueError("%s: %d triangles face against their normals" % (model.name, bad))
    names = [m for m in model.materials if model.parts[m][3]]
    blob = bytearray()
    views, accessors, prims, mats = [], [], [], []

    def add_view(data, target):
        while len(blob) % 4:
            blob.append(0)
        views.append({"buffer": 0, "byteOffset": len(blob), "byteLength": len(data), "target": target})
        blob.extend(data)
        return len(views) - 1

    for mi, name in enumerate(names):
        pos, nor, uvs, idx, col = _welded(model.parts[name])
        pv = add_view(struct.pack("<%df" % (3 * len(pos)), *[c for v in pos for c in v]), 34962)
        lo = [min(v[i] for v in pos) for i in range(3)]
        hi = [max(v[i] for v in pos) for i in range(3)]
        accessors.append({"bufferView": pv, "componentType": 5126, "count": len(pos), "type": "VEC3", "min": lo, "max": hi})
        nv = add_view(struct.pack("<%df" % (3 * len(nor)), *[c for v in nor for c in v]), 34962)
        accessors.append({"bufferView": nv, "componentType": 5126, "count": len(nor), "type": "VEC3"})
        uv = add_view(struct.pack("<%df" % (2 * len(uvs)), *[c for v in uvs for c in v]), 34962)
        accessors.append({"bufferView": uv, "componentType": 5126, "count": len(uvs), "type": "VEC2"})
        attrs = {"POSITION": len(accessors) - 3, "NORMAL": len(accessors) - 2, "TEXCOORD_0": len(accessors) - 1}
        if any(c != (1.0, 1.0, 1.0, 1.0) for c in col):
            cv = add_view(struct.pack("<%df" % (4 * len(col)), *[c for v in col for c in v]), 34962)
            accessors.append({"bufferView": cv, "componentType": 5126, "count": len(col), "type": "VEC4"})
            attrs["COLOR_0"] = len(accessors) - 1
        iv = add_view(struct.pack("<%dI" % len(idx), *idx), 34963)
        accessors.append({"bufferView": iv, "componentType": 5125, "count": len(idx), "type": "SCALAR"})
        prims.append({"attributes": attrs, "indices": len(accessors) - 1, "material": mi})
        m = model.materials[name]
        mat = {"name": name, "pbrMetallicRoughness": {"baseColorFactor": list(m["color"]) + [m["alpha"]],
                                                      "metallicFactor": m["metallic"], "roughnessFactor": round(1.0 - m["smoothness"], 3)}}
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


def read_glb(path):
    """The triangles of a .glb this kit (or a modelling tool) wrote: [(material name, colour,
    [(p0, p1, p2, n0, n1, n2, c0, c1, c2)])], node transforms ignored beyond the mesh's own."""
    data = open(path, "rb").read()
    jl = struct.unpack("<I", data[12:16])[0]
    doc = json.loads(data[20:20 + jl])
    bin_start = 20 + jl + 8
    blob = data[bin_start:]

    def acc(i):
        a = doc["accessors"][i]
        v = doc["bufferViews"][a["bufferView"]]
        comps = {"SCALAR": 1, "VEC2": 2, "VEC3": 3, "VEC4": 4}[a["type"]]
        fmt = {5126: "f", 5125: "I", 5123: "H", 5121: "B"}[a["componentType"]]
        size = struct.calcsize(fmt)
        start = v.get("byteOffset", 0) + a.get("byteOffset", 0)
        stride = v.get("byteStride", size * comps)
        out = []
        for k in range(a["count"]):
            vals = struct.unpack_from("<%d%s" % (comps, fmt), blob, start + stride * k)
            out.append(vals if comps > 1 else vals[0])
        return out

    result = []
    for mesh in doc["meshes"]:
        for p in mesh["primitives"]:
            mat = doc["materials"][p["material"]] if "material" in p else {"name": ""}
            pbr = mat.get("pbrMetallicRoughness", {})
            colour = tuple(pbr.get("baseColorFactor", [1, 1, 1, 1]))
            info = dict(name=mat.get("name", ""), color=colour, emission=tuple(mat.get("emissiveFactor", [0, 0, 0])),
                        smoothness=1.0 - pbr.get("roughnessFactor", 0.8))
            pos = acc(p["attributes"]["POSITION"])
            nor = acc(p["attributes"]["NORMAL"]) if "NORMAL" in p["attributes"] else None
            col = acc(p["attributes"]["COLOR_0"]) if "COLOR_0" in p["attributes"] else None
            idx = acc(p["indices"]) if "indices" in p else list(range(len(pos)))
            tris = []
            for t in range(0, len(idx) - 2, 3):
                a, b, c = idx[t:t + 3]
                ns = (nor[a], nor[b], nor[c]) if nor else (None, None, None)
                cs = (col[a], col[b], col[c]) if col else ((1, 1, 1, 1),) * 3
                tris.append((pos[a], pos[b], pos[c]) + ns + cs)
            result.append((info, tris))
    return result
