// Deterministic generator of large Wavefront OBJ and glTF files for the load benchmarks.
//
// All hold the same surface: a grid of `side` x `side` cells over a gently waved sheet, each
// cell two triangles, with a position, a normal and texture coordinates per grid point, as
// modelling tools write them (OBJ: "f v/vt/vn" corners; glTF: one indexed primitive with
// POSITION, NORMAL and TEXCOORD_0, in a binary chunk or in a base64 data: URI). The OBJ file
// names a material in a .mtl file beside it.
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

// Writes `path` (glTF JSON text, its one buffer embedded as a base64 data: URI).
bool GenerateEmbeddedGltfGrid(int side, const std::string& path, std::string& error);

enum class GridFile { Obj, Glb, EmbeddedGltf };

// Writes the grid of `side` cells as `path` unless an earlier call wrote that size there (a
// stamp file beside it, named for the side, says so); false with a message in `error` when a
// file cannot be written.
bool GenerateGridOnce(GridFile kind, int side, const std::string& path, std::string& error);

}  // namespace trivert::bench
