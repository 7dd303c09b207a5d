// Deterministic generator of large Wavefront OBJ and binary glTF files for the load benchmark.
//
// Both hold the same surface: a grid of `side` x `side` cells over a gently waved sheet, each
// cell two triangles, with a position, a normal and texture coordinates per grid point, as
// modelling tools write them (OBJ: "f v/vt/vn" corners; glTF: one indexed primitive with
// POSITION, NORMAL and TEXCOORD_0). The OBJ file names a material in a .mtl file beside it.
#pragma once

#include <cstdint>
#include <string>

namespace trivert::bench {

// Cells per side for about `triangles` triangles.
int GridSideFor(std::uint64_t triangles);

// Writes `path` (OBJ) and its .mtl file (the same path with .mtl); false with a message in
// `error` when a file cannot be written.
bool GenerateObjGrid(int side, const std::string& path, std::string& error);

// Writes `path` (binary glTF).
bool GenerateGlbGrid(int side, const std::string& path, std::string& error);

}  // namespace trivert::bench
