// Planar texture coordinates for meshes that came without any: u follows x, v is 0.
#include "geometry/Geometry.h"
#include "geometry/GeometryInternal.h"

namespace trivert {

using namespace geometry_detail;

void GenerateObjectPlanarUVs(MeshObject& o) {
    if (o.HasTexVerts != 0 || o.NumVertex == 0 || o.NumFaces == 0) return;
    const int count = UsableVertexCount(o);
    if (count == 0) return;

    const Vec3* vertex = o.Vertex.get();
    // Both bounds start from a real vertex, so the count check has to come first.
    float minX = vertex[0].x;
    float maxX = vertex[0].x;
    for (int j = 0; j < count; ++j) {
        const float x = vertex[j].x;
        if (x > maxX) maxX = x;
        if (x < minX) minX = x;
    }
    const double low = static_cast<double>(minX);
    // Maps minX to u = 0 and maxX to u = 1: for x from -2 to 6 the scale is 1 / 8, so x = 2 gives
    // 4 / 8 = 0.5. With equal finite bounds, scale 0 avoids a division by zero and gives u = 0.
    const double scale = maxX == minX ? 0.0 : 1.0 / (static_cast<double>(maxX) - low);

    TexCoord* uv = o.UV.get();
    for (int j = 0; j < count; ++j) {
        uv[j] = {static_cast<float>((static_cast<double>(vertex[j].x) - low) * scale), 0.0f};
    }
}

void GeneratePlanarUVs(SceneStore& store) {
    const int objects = LiveObjectCount(store);
    for (int i = 0; i < objects; ++i) GenerateObjectPlanarUVs(store.Objects[i]);
}

}  // namespace trivert
