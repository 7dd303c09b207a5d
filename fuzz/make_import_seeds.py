#!/usr/bin/env python3
"""Writes the small hand-made OBJ and glTF files of the regression corpus
(tests/corpus/obj/, tests/corpus/gltf/).

Each file reaches one part of the readers: groups and materials, quads and n-gons, points and
lines, relative and bad indices (OBJ); node transforms, strips and fans, sparse and quantised
accessors, embedded images, accessors that run past their buffers (glTF). They also seed the
fuzzers. An OBJ input carries its .mtl file after a zero byte, a .gltf input its buffer, as
the fuzz targets read them.

Also writes a few inputs of the compressed-geometry target (tests/corpus/gltf-decode/: a
header that chooses the decoder, then the compressed bytes; tests/support/CompressedInput.h).

With --generated FOLDER it writes instead the seeds that are made from other files at fuzz
time (scripts/fuzz.sh), into FOLDER/gltf/ and FOLDER/gltf-decode/: the Draco box of the
shared test data with its buffer embedded, files that gltfpack compresses with
EXT_meshopt_compression (-cc), and the compressed bytes of both for the decoder target.
TESTDATA_DIR gives the test data (default ../shared/testdata beside the checkout); what is
missing (the data, gltfpack) is left out with a note.

Usage: fuzz/make_import_seeds.py [corpus folder]   (default: tests/corpus beside this script)
       fuzz/make_import_seeds.py --generated FOLDER
"""
import base64
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile

MTL = b"""newmtl wood
Ka 0.2 0.1 0.05
Kd 0.8 0.5 0.25
Ks 0.9 0.9 0.9
Ns 250
d 0.75
illum 2
map_Kd textures/wood.png
map_d wood_alpha.png

newmtl 2 - Default
Kd 0.5 0.5 0.5
illum 1
"""

OBJ_SEEDS = {
    "cube-groups.obj": b"""# a cube in two groups and two materials
mtllib cube.mtl
o cube
v 0 0 0
v 1 0 0
v 1 1 0
v 0 1 0
v 0 0 1
v 1 0 1
v 1 1 1
v 0 1 1
vt 0 0
vt 1 0
vt 1 1
vt 0 1
vn 0 0 1
g top
usemtl wood
f 5/1/1 6/2/1 7/3/1 8/4/1
f 1/1 4/4 3/3 2/2
g sides
usemtl 2 - Default
f 1 2 6 5
f 2 3 7 6
f 3 4 8 7
f 4 1 5 8
""" + b"\0" + MTL,
    "ngon-points-lines.obj": b"""v 0 0 0
v 4 0 0
v 4 4 0
v 2 1 0
v 0 4 0
f 1 2 3 4 5
f -5 -4 -3
p 1 2 3
l 1 2 3 4 5
s 1
f 1 2 9
f 1/7 2/8 3
""",
    "no-material-file.obj": b"""mtllib missing.mtl
usemtl wood
v 0 0 0
v 1 0 0
v 0 1 0
f 1 2 3
""",
}


def pad4(data, fill=b"\0"):
    return data + fill * (-len(data) % 4)


class Bin:
    """A buffer and the buffer views and accessors over it."""

    def __init__(self):
        self.data = b""
        self.views = []
        self.accessors = []

    def view(self, payload):
        self.data = pad4(self.data)
        self.views.append({"buffer": 0, "byteOffset": len(self.data), "byteLength": len(payload)})
        self.data += payload
        return len(self.views) - 1

    def accessor(self, fmt, values, kind, component, **extra):
        view = self.view(struct.pack("<%d%s" % (len(values), fmt), *values))
        width = {"SCALAR": 1, "VEC2": 2, "VEC3": 3}[kind]
        self.accessors.append(dict({"bufferView": view, "componentType": component,
                                    "count": len(values) // width, "type": kind}, **extra))
        return len(self.accessors) - 1


FLOAT, USHORT, UBYTE, SHORT = 5126, 5123, 5121, 5122
PNG_1X1 = base64.b64decode(
    "iVBORw0KGgoAAAANSUHEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==")


def scene(embed_image):
    b = Bin()
    pos = b.accessor("f", [0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0], "VEC3", FLOAT, min=[0, 0, 0], max=[1, 1, 0])
    uv = b.accessor("f", [0, 0, 1, 0, 1, 1, 0, 1], "VEC2", FLOAT)
    idx = b.accessor("H", [0, 1, 2, 0, 2, 3], "SCALAR", USHORT)
    qpos = b.accessor("h", [0, 0, 0, 32767, 0, 0, 0, 32767, 0, 0, 0, 0], "VEC3", SHORT, normalized=True)
    strip = b.accessor("B", [0, 1, 3, 2], "SCALAR", UBYTE)
    sparse_pos = dict(b.accessors[pos])
    sparse_pos["sparse"] = {"count": 1,
                            "indices": {"bufferView": b.view(struct.pack("<H", 2)), "componentType": USHORT},
                            "values": {"bufferView": b.view(struct.pack("<3f", 2, 2, 2))}}
    b.accessors.append(sparse_pos)
    sparse = len(b.accessors) - 1
    images = [{"bufferView": b.view(PNG_1X1), "mimeType": "image/png", "name": "checker"}] if embed_image \
        else [{"uri": "maps/wood%20grain.png"}]
    doc = {
        "asset": {"version": "2.0"},
        "scene": 0,
        "scenes": [{"nodes": [0, 3]}],
        "nodes": [
            {"name": "parent", "translation": [1, 2, 3], "rotation": [0, 0.7071068, 0, 0.7071068],
             "scale": [2, 2, 2], "children": [1, 2], "mesh": 0},
            {"name": "mirror", "scale": [-1, 1, 1], "mesh": 1},
            {"name": "loop", "children": [0]},
            {"matrix": [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 0, 0, 1], "mesh": 2},
        ],
        "meshes": [
            {"name": "quad", "primitives": [{"attributes": {"POSITION": pos, "TEXCOORD_0": uv}, "indices": idx,
                                             "material": 0}]},
            {"primitives": [{"attributes": {"POSITION": qpos}, "indices": strip, "mode": 5},
                            {"attributes": {"POSITION": pos}, "mode": 6, "material": 1},
                            {"attributes": {"POSITION": pos}, "mode": 1},
                            {"attributes": {"POSITION": pos}, "mode": 0}]},
            {"name": "sparse", "primitives": [{"attributes": {"POSITION": sparse}, "indices": idx}]},
        ],
        "materials": [
            {"name": "tex", "pbrMetallicRoughness": {"baseColorFactor": [0.8, 0.6, 0.4, 0.5],
                                                     "baseColorTexture": {"index": 0}, "roughnessFactor": 0.25},
             "alphaMode": "BLEND"},
            {"name": "gloss", "extensions": {"KHR_materials_pbrSpecularGlossiness": {
                "diffuseFactor": [0.1, 0.2, 0.3, 1], "specularFactor": [0.9, 0.9, 0.9], "glossinessFactor": 0.4}}},
        ],
        "textures": [{"source": 0}],
        "images": images,
        "accessors": b.accessors,
        "bufferViews": b.views,
        "buffers": [{"byteLength": len(b.data)}],
    }
    return doc, b.data


def glb(doc, data):
    text = pad4(json.dumps(doc, separators=(",", ":")).encode(), b" ")
    data = pad4(data)
    body = struct.pack("<I4s", len(text), b"JSON") + text + struct.pack("<I4s", len(data), b"BIN\0") + data
    return struct.pack("<4sII", b"glTF", 2, 12 + len(body)) + body


def gltf_seeds():
    doc, data = scene(embed_image=True)
    seeds = {"nodes-materials-image.glb": glb(doc, data)}
    doc, data = scene(embed_image=False)
    doc["buffers"][0]["uri"] = "scene.bin"
    seeds["external-buffer.gltf"] = json.dumps(doc).encode() + b"\0" + data
    doc["buffers"][0]["uri"] = "data:application/octet-stream;base64," + base64.b64encode(data).decode()
    seeds["data-uri.gltf"] = json.dumps(doc).encode()
    doc, data = scene(embed_image=True)
    doc["bufferViews"][0]["byteLength"] += 4096  # the first accessor's view runs past the buffer
    seeds["view-past-buffer.glb"] = glb(doc, data)
    doc, data = scene(embed_image=True)
    doc["extensionsRequired"] = ["KHR_draco_mesh_compression"]
    seeds["draco-required.glb"] = glb(doc, data)
    return seeds


# Inputs of the compressed-geometry target: byte 0 even for Draco (then the POSITION and
# TEXCOORD_0 attribute ids, 255: none), odd for meshopt (then mode, filter, stride and a
# 32-bit count).
MODES = {"ATTRIBUTES": 0, "TRIANGLES": 1, "INDICES": 2}
FILTERS = {"NONE": 0, "OCTAHEDRAL": 1, "QUATERNION": 2, "EXPONENTIAL": 3}


def draco_input(position_id, texcoord_id, data):
    return bytes([0, position_id, 255 if texcoord_id is None else texcoord_id]) + data


def meshopt_input(mode, filter_name, stride, count, data):
    return bytes([1, MODES[mode], FILTERS[filter_name], stride]) + struct.pack("<I", count) + data


# An empty meshopt attribute stream of 16 vertices of 4 bytes: the header byte, one block
# whose four byte columns are all zeros (a header byte each), and the tail.
EMPTY_STREAM = bytes([0xA0]) + bytes(4) + bytes(32)

DECODE_SEEDS = {
    "meshopt-zeros.bin": meshopt_input("ATTRIBUTES", "NONE", 4, 16, EMPTY_STREAM),
    "meshopt-count-beyond-data.bin": meshopt_input("ATTRIBUTES", "EXPONENTIAL", 4, 1 << 24, EMPTY_STREAM),
    "meshopt-quaternion-wrong-stride.bin": meshopt_input("ATTRIBUTES", "QUATERNION", 4, 16, EMPTY_STREAM),
    "draco-empty-mesh.bin": draco_input(0, None, b"DRACO" + bytes([2, 2, 1, 0]) + bytes(24)),
}


def meshopt_views(glb_bytes):
    """The EXT_meshopt_compression views of a .glb: (mode, filter, stride, count, bytes)."""
    length, = struct.unpack_from("<I", glb_bytes, 12)
    doc = json.loads(glb_bytes[20:20 + length])
    chunk = 20 + length
    bin_length, = struct.unpack_from("<I", glb_bytes, chunk)
    data = glb_bytes[chunk + 8:chunk + 8 + bin_length]
    for view in doc.get("bufferViews", []):
        ext = view.get("extensions", {}).get("EXT_meshopt_compression")
        if ext and ext.get("buffer", 0) == 0:
            start = ext.get("byteOffset", 0)
            yield (ext["mode"], ext.get("filter", "NONE"), ext["byteStride"], ext["count"],
                   data[start:start + ext["byteLength"]])


def draco_box_seeds(testdata, gltf, decode):
    folder = os.path.join(testdata, "models", "online3dviewer", "gltf", "Box", "glTF-Draco")
    if not os.path.isdir(folder):
        print("make_import_seeds: no Draco box at %s" % folder, file=sys.stderr)
        return
    with open(os.path.join(folder, "Box.gltf")) as f:
        doc = json.load(f)
    with open(os.path.join(folder, doc["buffers"][0]["uri"]), "rb") as f:
        data = f.read()
    ext = doc["meshes"][0]["primitives"][0]["extensions"]["KHR_draco_mesh_compression"]
    view = doc["bufferViews"][ext["bufferView"]]
    start = view.get("byteOffset", 0)
    decode["draco-box.bin"] = draco_input(ext["attributes"]["POSITION"], None,
                                          data[start:start + view["byteLength"]])
    doc["buffers"][0]["uri"] = "data:application/octet-stream;base64," + base64.b64encode(data).decode()
    gltf["draco-box.gltf"] = json.dumps(doc).encode()


def gltfpack_seeds(testdata, gltf, decode):
    if not shutil.which("gltfpack"):
        print("make_import_seeds: no gltfpack; no meshopt seeds", file=sys.stderr)
        return
    models = os.path.join(testdata, "models", "online3dviewer", "gltf")
    with tempfile.TemporaryDirectory() as work:
        for name in ("Box", "BoxTextured"):
            source = os.path.join(models, name, "glTF", name + ".gltf")
            packed = os.path.join(work, name + ".glb")
            if not os.path.isfile(source) or subprocess.run(
                    ["gltfpack", "-i", source, "-o", packed, "-cc"], stdout=subprocess.DEVNULL).returncode != 0:
                print("make_import_seeds: gltfpack did not compress %s" % source, file=sys.stderr)
                continue
            with open(packed, "rb") as f:
                packed_bytes = f.read()
            gltf["meshopt-%s.glb" % name.lower()] = packed_bytes
            for i, (mode, filter_name, stride, count, data) in enumerate(meshopt_views(packed_bytes)):
                decode["meshopt-%s-%d.bin" % (name.lower(), i)] = meshopt_input(mode, filter_name, stride, count, data)


def write_seeds(root, folders):
    for folder, seeds in folders:
        os.makedirs(os.path.join(root, folder), exist_ok=True)
        for name, data in seeds.items():
            with open(os.path.join(root, folder, name), "wb") as out:
                out.write(data)


def main():
    if len(sys.argv) > 2 and sys.argv[1] == "--generated":
        here = os.path.dirname(os.path.abspath(__file__))
        testdata = os.environ.get("TESTDATA_DIR", os.path.join(here, "..", "..", "shared", "testdata"))
        gltf, decode = {}, {}
        draco_box_seeds(testdata, gltf, decode)
        gltfpack_seeds(testdata, gltf, decode)
        write_seeds(sys.argv[2], (("gltf", gltf), ("gltf-decode", decode)))
        return
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "tests", "corpus")
    write_seeds(root, (("obj", OBJ_SEEDS), ("gltf", gltf_seeds()), ("gltf-decode", DECODE_SEEDS)))


if __name__ == "__main__":
    main()
