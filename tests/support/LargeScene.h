// A .3ds scene large enough that loading and saving it take a noticeable while, for the
// tests of progress, cancelling and work in the background.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "support/Build3ds.h"

namespace trivert::testing {

// `objects` meshes of `vertices` points each (at most 65535) on a grid 256 points wide, with
// two triangles per grid cell (at most 65535 faces).
inline build3ds::Bytes LargeScene(int objects, int vertices) {
    using namespace build3ds;
    constexpr int WIDTH = 256;
    std::vector<V3> points(static_cast<std::size_t>(vertices));
    for (int j = 0; j < vertices; ++j) {
        // Coordinates with full decimals, as real meshes have.
        points[static_cast<std::size_t>(j)] = {static_cast<float>(j % WIDTH) * 0.371f,
                                               static_cast<float>(j / WIDTH) * 0.537f,
                                               static_cast<float>(j * 7 % 101) * 0.0113f};
    }
    std::vector<F4> faces;
    for (int j = 0; j + WIDTH + 1 < vertices && faces.size() + 2 <= 65535; ++j) {
        if (j % WIDTH == WIDTH - 1) continue;
        const auto a = static_cast<std::uint16_t>(j), b = static_cast<std::uint16_t>(j + 1);
        const auto c = static_cast<std::uint16_t>(j + WIDTH), d = static_cast<std::uint16_t>(j + WIDTH + 1);
        faces.push_back({a, b, c, 0});
        faces.push_back({b, d, c, 0});
    }
    std::vector<Chunk> meshes;
    for (int o = 0; o < objects; ++o) {
        meshes.push_back(Mesh("Part" + std::to_string(o), {PointArray(points), FaceArray(faces)}));
    }
    return File({Version(), Mdata(std::move(meshes))});
}

}  // namespace trivert::testing
