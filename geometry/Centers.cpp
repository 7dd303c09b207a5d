// Object centres and the group centre.
#include "geometry/Geometry.h"
#include "geometry/GeometryInternal.h"

namespace trivert {

using namespace geometry_detail;

void ComputeObjectCenter(MeshObject& o) {
    const int count = StoredVertexCount(o);
    // Leaves before the division by n below, which would be 0 / 0 and put NaN in Center.
    if (count == 0) return;
    // Summed in double and rounded to float once at the end, so a long vertex list does not pile
    // up float rounding errors.
    double sx = 0.0, sy = 0.0, sz = 0.0;
    const Vec3* vertex = o.Vertex.get();
    for (int j = 0; j < count; ++j) {
        sx += static_cast<double>(vertex[j].x);
        sy += static_cast<double>(vertex[j].y);
        sz += static_cast<double>(vertex[j].z);
    }
    const double n = static_cast<double>(count);
    o.Center = {static_cast<float>(sx / n), static_cast<float>(sy / n), static_cast<float>(sz / n)};
}

void ComputeGroupCenter(SceneStore& store) {
    const int objects = LiveObjectCount(store);
    if (objects == 0) {
        store.GroupCenter = {0.0f, 0.0f, 0.0f};
        return;
    }
    // An object without vertices keeps its Center and counts as the origin.
    double gx = 0.0, gy = 0.0, gz = 0.0;
    for (int i = 0; i < objects; ++i) {
        const MeshObject& o = store.Objects[i];
        if (StoredVertexCount(o) == 0) continue;
        gx += static_cast<double>(o.Center.x);
        gy += static_cast<double>(o.Center.y);
        gz += static_cast<double>(o.Center.z);
    }
    // The divisor includes the objects skipped above: with one object centred at x = 4 and one
    // without vertices, the group x is 4 / 2 = 2. Each Center weighs the same, however many
    // vertices it averages.
    const double n = static_cast<double>(objects);
    store.GroupCenter = {static_cast<float>(gx / n), static_cast<float>(gy / n), static_cast<float>(gz / n)};
}

void ComputeCenters(SceneStore& store) {
    const int objects = LiveObjectCount(store);
    for (int i = 0; i < objects; ++i) ComputeObjectCenter(store.Objects[i]);
    // Must come last, as it reads the Centers set by the loop.
    ComputeGroupCenter(store);
}

}  // namespace trivert
