// The post-transform vertex cache as a GPU runs it over the faces a save writes, measured with
// meshoptimizer's analyser (a cache of 16 vertices), for the tests and the benchmark of
// --optimize.
#pragma once

#include <meshoptimizer.h>

#include <algorithm>
#include <vector>

#include "scene/SceneStore.h"
#include "scene/StoreQueries.h"

namespace trivert::testing {

inline constexpr unsigned VERTEX_CACHE_SIZE = 16;

// Vertices transformed over the exported objects, their faces, and the fewest transforms
// any order can give (each vertex the faces use, once).
struct CacheMisses {
    double transformed = 0;
    double triangles = 0;
    double floor = 0;
    // The average cache miss ratio: vertices transformed per triangle.
    double Ratio() const { return triangles > 0 ? transformed / triangles : 0.0; }
};

inline CacheMisses MeasureVertexCache(const SceneStore& store) {
    CacheMisses total;
    for (int i = 0; i < LiveObjectCount(store); ++i) {
        const MeshObject& o = store.Objects[i];
        const int vertices = UsableVertexCount(o);
        if (store.Rows[i].Add == 0 || vertices == 0) continue;
        std::vector<unsigned> indices;
        std::vector<bool> used(static_cast<std::size_t>(vertices), false);
        for (int f = 0; f < UsableFaceCount(o); ++f) {
            const Face& face = o.Faces[f];
            if (!CornersBelow(face, vertices)) continue;
            for (const unsigned v : {face.a, face.b, face.c}) {
                indices.push_back(v);
                used[v] = true;
            }
        }
        const meshopt_VertexCacheStatistics stats = meshopt_analyzeVertexCache(
            indices.data(), indices.size(), static_cast<std::size_t>(vertices), VERTEX_CACHE_SIZE, 0, 0);
        total.transformed += stats.vertices_transformed;
        total.triangles += static_cast<double>(indices.size() / 3);
        total.floor += static_cast<double>(std::count(used.begin(), used.end(), true));
    }
    return total;
}

}  // namespace trivert::testing
