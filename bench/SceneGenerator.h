// Deterministic generator of large .3ds scenes for the benchmarks.
//
// Every object is a cylinder: its vertices lie on rings of `segments` points each, one ring
// above the other, with a small deterministic jitter so that the coordinates have full-length
// decimals. Textured objects carry cylindrical texture coordinates (u = angle / 2 pi), so the
// faces of the last column of each ring straddle the seam between u near 1 and u = 0. Faces
// are the two triangles of each grid cell, in ring order, repeated from the start when more
// faces are asked for than the grid has cells.
#pragma once

#include <cstdint>
#include <string>

namespace trivert::bench {

struct SceneShape {
    int objects = 100;
    int vertices = 64770;        // per object, at most 65535
    int faces = 65535;           // per object, at most 65535
    double texturedShare = 0.5;  // share of objects with TEX_VERTS, spread evenly
    int materials = 4;           // odd-numbered materials carry a texture map
    std::uint32_t seed = 1;
};

// True for the objects that get texture coordinates.
bool IsTexturedObject(const SceneShape& shape, int object);

// Size in bytes of the file GenerateScene writes.
std::uint64_t SceneFileSize(const SceneShape& shape);

// Writes the scene to `path`, streaming one object at a time. Returns false (with a message
// in `error`) when the file cannot be written.
bool GenerateScene(const SceneShape& shape, const std::string& path, std::string& error);

}  // namespace trivert::bench
