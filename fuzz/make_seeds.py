#!/usr/bin/env python3
"""Writes the small hand-made .3ds files of the regression corpus (tests/corpus/).

Each file stresses one way a damaged or hostile file can go wrong: truncated chunks,
zero and huge lengths, counts that promise more than the file holds, indices outside the
vertex list, seam faces beyond the splitting reserve. They also seed the fuzzer.

Usage: fuzz/make_seeds.py [output folder] [--heavy]
  (default folder: tests/corpus beside this script; --heavy writes only the largest scene)
"""
import math
import os
import struct
import sys


def u16(v):
    return struct.pack("<H", v & 0xFFFF)


def u32(v):
    return struct.pack("<I", v & 0xFFFFFFFF)


def f32(v):
    return struct.pack("<f", v)


def chunk(cid, data=b"", children=(), length=None):
    body = data + b"".join(children)
    return u16(cid) + u32(len(body) + 6 if length is None else length) + body


def magic(children, length=None):
    return chunk(0x4D4D, b"", children, length)


def mdata(children, length=None):
    return chunk(0x3D3D, b"", children, length)


def points(vs, count=None, length=None):
    data = u16(len(vs) if count is None else count) + b"".join(f32(x) + f32(y) + f32(z) for x, y, z in vs)
    return chunk(0x4110, data, length=length)


def faces(fs, children=(), count=None, length=None):
    data = u16(len(fs) if count is None else count) + b"".join(u16(a) + u16(b) + u16(c) + u16(fl) for a, b, c, fl in fs)
    return chunk(0x4120, data, children, length)


def texverts(uvs, count=None, length=None):
    data = u16(len(uvs) if count is None else count) + b"".join(f32(u) + f32(v) for u, v in uvs)
    return chunk(0x4140, data, length=length)


def matgroup(name):
    return chunk(0x4130, name + b"\0" + u16(0))


def tri(children, length=None):
    return chunk(0x4100, b"", children, length)


def named(name, children, length=None):
    return chunk(0x4000, name + b"\0", children, length)


def mesh(name, children, length=None):
    return named(name, [tri(children, length)])


def material(children, length=None):
    return chunk(0xAFFF, b"", children, length)


def matname(name):
    return chunk(0xA000, name + b"\0")


def color24(r, g, b):
    return chunk(0x0011, bytes([r, g, b]))


def int_pct(v):
    return chunk(0x0030, u16(v))


def float_pct(v):
    return chunk(0x0031, f32(v))


BOX_POINTS = [(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0), (0, 0, 1), (1, 0, 1), (1, 1, 1), (0, 1, 1)]
BOX_FACES = [(0, 1, 2, 7), (0, 2, 3, 7), (4, 6, 5, 7), (4, 7, 6, 7), (0, 4, 5, 7), (0, 5, 1, 7),
             (1, 5, 6, 7), (1, 6, 2, 7), (2, 6, 7, 7), (2, 7, 3, 7), (3, 7, 4, 7), (3, 4, 0, 7)]
# A wrapped mapping: u runs once around the box, so the faces on one side cross the seam.
BOX_UV = [(0.0, 0), (0.25, 0), (0.5, 0), (0.9, 0), (0.0, 1), (0.25, 1), (0.5, 1), (0.9, 1)]


def box_material():
    return material([
        matname(b"WOOD"),
        chunk(0xA010, b"", [color24(255, 128, 0)]),
        chunk(0xA020, b"", [chunk(0x0010, f32(0.5) + f32(0.25) + f32(1.0))]),
        chunk(0xA040, b"", [int_pct(50)]),
        chunk(0xA050, b"", [float_pct(10.0)]),
        chunk(0xA100, u16(3)),
        chunk(0xA200, b"", [int_pct(100), chunk(0xA300, b"brick.gif\0")]),
        chunk(0xA210, b"", [chunk(0xA300, b"alpha.gif\0")]),
    ])


def box_mesh(name=b"Box"):
    return mesh(name, [points(BOX_POINTS), texverts(BOX_UV), faces(BOX_FACES, [matgroup(b"WOOD")])])


def box_file():
    return magic([chunk(0x0002, u32(3)), mdata([box_material(), box_mesh()])])


def seeds():
    out = {}
    box = box_file()
    out["box-wrapped.3ds"] = box
    # Cut inside the vertex list, inside the face list and inside the material: the rest
    # reads as zeros.
    out["truncated-in-points.3ds"] = box[:len(box) // 2]
    out["truncated-header.3ds"] = box[:9]
    cut = magic([mdata([mesh(b"Cut", [points(BOX_POINTS), faces(BOX_FACES)])])])
    out["truncated-after-count.3ds"] = cut[:cut.index(u16(0x4110)) + 8]

    # Lengths below 6 end every walk: in the MDATA search, the scan, the mesh and the material.
    out["zero-length-mdata.3ds"] = magic([chunk(0x0002, u32(3)), mdata([box_mesh()], length=0)])
    out["zero-length-in-mesh.3ds"] = magic([mdata([mesh(b"Z", [points(BOX_POINTS), chunk(0x4160, b"", length=0),
                                                                faces(BOX_FACES)])])])
    out["zero-length-in-material.3ds"] = magic([mdata([material([matname(b"M"), chunk(0xA010, b"", length=3),
                                                                 matname(b"LATE")])])])
    out["zero-length-texmap-sub.3ds"] = magic([mdata([material([chunk(0xA200, b"", [chunk(0x0030, u16(5), length=0),
                                                                                     chunk(0xA300, b"x.gif\0")])])])])
    out["length-six-everywhere.3ds"] = magic([mdata([named(b"Six", [chunk(0x4100, length=6)]),
                                                     material([], length=6)])])

    # Lengths that reach far past the file and the enclosing chunk; positions must not wrap.
    huge = 0xFFFFFFFF
    out["huge-lengths.3ds"] = magic([mdata([mesh(b"Big", [points(BOX_POINTS, length=huge)], length=huge),
                                            material([matname(b"M")], length=huge)], length=huge)], length=huge)
    # 6 + 0xFFFFFFFC wraps to 2 in 32 bits.
    out["wrapping-length.3ds"] = magic([chunk(0x0002, u32(3), length=0xFFFFFFFC), mdata([box_mesh()])])

    # Counts that ask for the largest object while the file holds a few bytes.
    out["huge-counts.3ds"] = magic([mdata([mesh(b"Huge", [points([], count=65535), faces([], count=65535),
                                                          texverts([], count=65535)])])])
    # TEX_VERTS asking for more pairs than the UV array holds (n + 500).
    out["texverts-beyond-capacity.3ds"] = magic([mdata([mesh(b"T", [points(BOX_POINTS[:3]),
                                                                    faces([(0, 1, 2, 0)]),
                                                                    texverts([(0.9, 0), (0.1, 0), (0.5, 0)],
                                                                             count=60000)])])])
    # TEX_VERTS before any POINT_ARRAY, then a second POINT_ARRAY that replaces the first.
    out["texverts-first-two-point-arrays.3ds"] = magic([mdata([mesh(b"Order", [
        texverts(BOX_UV), points(BOX_POINTS), faces(BOX_FACES), points(BOX_POINTS[:2]), texverts(BOX_UV),
        faces(BOX_FACES[:2])])])])

    # Face corners at and beyond the vertex count, with wrapped coordinates.
    out["faces-out-of-range.3ds"] = magic([mdata([mesh(b"Bad", [
        points(BOX_POINTS[:3]), texverts([(0.9, 0), (0.1, 0), (0.2, 0)]),
        faces([(0, 1, 3, 0), (65535, 0, 1, 0), (0, 1, 2, 0), (2, 2, 65534, 0)])])])])

    # Texture coordinates that are not finite numbers.
    nan, inf = float("nan"), float("inf")
    out["non-finite-uv.3ds"] = magic([mdata([mesh(b"Nan", [
        points([(nan, 0, 0), (inf, 1, 0), (-inf, 0, 1), (1e38, 1e38, 1e38)]),
        texverts([(nan, 0), (inf, 0), (-inf, 0), (3e38, nan)]),
        faces([(0, 1, 2, 0), (1, 2, 3, 0), (3, 2, 1, 0), (0, 3, 3, 0)])])])])

    # 460 seam faces, each needing two new vertices: far more than the 500 spare entries.
    n = 460 * 3
    verts = [(float(i), 0.0, 0.0) for i in range(n)]
    uvs = []
    fs = []
    for k in range(460):
        uvs += [(0.95, 0.0), (0.05, 0.0), (0.1, 0.0)]
        fs.append((3 * k, 3 * k + 1, 3 * k + 2, 0))
    out["seam-reserve-exhausted.3ds"] = magic([mdata([mesh(b"Seams", [points(verts), texverts(uvs), faces(fs)])])])

    # 65535 vertices (read as zeros beyond the first three) with seam faces: only one new
    # vertex number, 65535, is left below the 16-bit limit. The first face moves vertex 2
    # into it, the second reuses that duplicate, the third would need vertex 3 as well.
    out["seam-at-vertex-limit.3ds"] = magic([mdata([mesh(b"Limit", [
        points(BOX_POINTS[:3], count=65535, length=6 + 2 + 36),
        texverts([(0.9, 0), (0.8, 0), (0.1, 0)], count=65535, length=6 + 2 + 24),
        faces([(0, 1, 2, 0), (1, 0, 2, 0), (0, 1, 3, 0)])])])])

    # Names: 19 characters (kept), 20 and more (never accepted), odd bytes, no terminator
    # before the end of the file.
    out["names.3ds"] = magic([mdata([
        box_mesh(b"A" * 19), box_mesh(b"B" * 20), box_mesh(b"1a-b.c{}\xff\x01"),
        material([matname(b"\x80" * 30), chunk(0xA200, b"", [chunk(0xA300, b"\xff" * 40)])]),
        named(b"C" * 40, [])])])
    out["name-runs-off-end.3ds"] = u16(0x4D4D) + u32(200) + u16(0x3D3D) + u32(200) + u16(0x4000) + u32(100) + b"N" * 10

    # More objects and materials than the tables hold, and more headers than a scan reads.
    small = mesh(b"S", [points(BOX_POINTS[:3]), texverts([(0.9, 0), (0.1, 0), (0.5, 0)]),
                        faces([(0, 1, 2, 0)])])
    out["many-objects.3ds"] = magic([mdata([small] * 105)])
    out["many-materials.3ds"] = magic([mdata([material([matname(b"M%d" % i)]) for i in range(130)] + [small])])
    out["many-headers.3ds"] = magic([mdata([chunk(0x0001, b"")] * 250 + [small])])

    # MDATA missing, and a file that is only the magic.
    out["no-mdata.3ds"] = magic([chunk(0x0002, u32(3)), chunk(0xB000, b"")])
    out["magic-only.3ds"] = u16(0x4D4D)

    return out


def heavy_seeds():
    """The largest scene a short file can ask for: 100 objects of 65535 vertices and faces,
    everything read as zeros. Too slow for the regression run under the sanitizers (about
    three minutes); used to measure time and memory of the worst legitimate input."""
    big = mesh(b"Z", [points([], count=65535, length=8), faces([], count=65535, length=8),
                      texverts([], count=65535, length=8)])
    return {"largest-scene.3ds": magic([mdata([big] * 100)])}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    args = [a for a in sys.argv[1:] if a != "--heavy"]
    folder = args[0] if args else os.path.join(here, "..", "tests", "corpus")
    files = heavy_seeds() if "--heavy" in sys.argv[1:] else seeds()
    os.makedirs(folder, exist_ok=True)
    for name, data in sorted(files.items()):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
    print("wrote %d files to %s" % (len(files), folder))


if __name__ == "__main__":
    main()
