// Face normals and per-vertex normals.
#include <cmath>
#include <cstddef>

#include "geometry/Geometry.h"
#include "geometry/GeometryInternal.h"

namespace trivert {

namespace geometry_detail {

Vec3 TriangleNormal(const Vec3& A, const Vec3& B, const Vec3& C) {
    // Shorter cross products are divided by this floor instead of their length.
    constexpr double kMinLength = 0.00001;

    const float e1x = A.x - B.x;
    const float e1y = A.y - B.y;
    const float e1z = A.z - B.z;
    const float e2x = A.x - C.x;
    const float e2y = A.y - C.y;
    const float e2z = A.z - C.z;

    // One statement per rounding step, so no two of them can be fused.
    const float xp = e1y * e2z;
    const float xq = e1z * e2y;
    const float ypr = e1z * e2x;
    const float yq = e1x * e2z;
    const float zp = e1x * e2y;
    const float zq = e1y * e2x;
    const float nx = xp - xq;
    const float ny = ypr - yq;
    const float nz = zp - zq;

    const double sx = static_cast<double>(nx) * static_cast<double>(nx);
    const double sy = static_cast<double>(ny) * static_cast<double>(ny);
    const double sz = static_cast<double>(nz) * static_cast<double>(nz);
    const double sxy = sx + sy;
    const double len = std::sqrt(sxy + sz);
    // A NaN length fails the comparison and takes the floor as well.
    const double divisor = len >= kMinLength ? len : kMinLength;

    return {static_cast<float>(static_cast<double>(nx) / divisor),
            static_cast<float>(static_cast<double>(ny) / divisor),
            static_cast<float>(static_cast<double>(nz) / divisor)};
}

}  // namespace geometry_detail

using namespace geometry_detail;

void ComputeFaceNormal(const SceneStore& store, int object, int a, int b, int c, Vec3& out) {
    out = {0.0f, 0.0f, 0.0f};
    if (object < 0 || object >= MAX_OBJECTS) return;
    const MeshObject& o = store.Objects[object];
    const int count = o.Vertex ? std::max(0, std::min(o.NumVertex, o.VertexCapacity)) : 0;
    if (a < 0 || b < 0 || c < 0 || a >= count || b >= count || c >= count) return;
    out = TriangleNormal(o.Vertex[a], o.Vertex[b], o.Vertex[c]);
}

namespace {

// Running sum of the face normals at one vertex and the number of faces that used it.
struct NormalSum {
    float x, y, z;
    int count;
};

// One zeroed scratch for the whole pass, grown only when an object needs more room.
class NormalScratch {
public:
    // Returns `count` zeroed entries, or null when they cannot be obtained.
    NormalSum* Zeroed(int count) {
        const std::size_t n = static_cast<std::size_t>(count);
        if (n > capacity_) {
            sums_.reset();
            capacity_ = 0;
            sums_ = AllocateZeroed<NormalSum>(n);
            if (!sums_) return nullptr;
            capacity_ = n;
            return sums_.get();
        }
        std::fill(sums_.get(), sums_.get() + n, NormalSum{0.0f, 0.0f, 0.0f, 0});
        return sums_.get();
    }

private:
    StoreArray<NormalSum> sums_;
    std::size_t capacity_ = 0;
};

}  // namespace

void ComputeVertexNormals(SceneStore& store) {
    // A vertex mean of length 0 is divided by this instead.
    constexpr double kZeroLengthDivisor = 0.001;

    const int objects = UsableObjectCount(store);
    int largest = 0;
    for (int i = 0; i < objects; ++i) largest = std::max(largest, UsableVertexCount(store.Objects[i]));

    NormalScratch scratch;
    scratch.Zeroed(largest);  // one allocation up front in the usual case

    for (int i = 0; i < objects; ++i) {
        MeshObject& o = store.Objects[i];
        if (o.NumVertex == 0 || o.NumFaces == 0) continue;
        const int vertexCount = UsableVertexCount(o);
        if (vertexCount == 0) continue;
        NormalSum* sums = scratch.Zeroed(vertexCount);
        if (!sums) continue;

        const Vec3* vertex = o.Vertex.get();
        const int faceCount = UsableFaceCount(o);
        for (int f = 0; f < faceCount; ++f) {
            const Face face = o.Faces[f];
            // Corners outside the vertex list make the face unusable: no normal, no count.
            if (!CornersBelow(face, vertexCount)) continue;
            const Vec3 n = TriangleNormal(vertex[face.a], vertex[face.b], vertex[face.c]);
            for (const int corner : {int{face.a}, int{face.b}, int{face.c}}) {
                NormalSum& s = sums[corner];
                s.x += n.x;
                s.y += n.y;
                s.z += n.z;
                s.count += 1;
            }
        }

        Vec3* normals = o.Normals.get();
        for (int j = 0; j < vertexCount; ++j) {
            const NormalSum& s = sums[j];
            const float count = static_cast<float>(s.count == 0 ? 1 : s.count);
            const float mx = s.x / count;
            const float my = s.y / count;
            const float mz = s.z / count;
            const double sx = static_cast<double>(mx) * static_cast<double>(mx);
            const double sy = static_cast<double>(my) * static_cast<double>(my);
            const double sz = static_cast<double>(mz) * static_cast<double>(mz);
            const double sxy = sx + sy;
            const double len = std::sqrt(sxy + sz);
            const double divisor = (len == 0.0 || std::isnan(len)) ? kZeroLengthDivisor : len;
            normals[j] = {static_cast<float>(static_cast<double>(mx) / divisor),
                          static_cast<float>(static_cast<double>(my) / divisor),
                          static_cast<float>(static_cast<double>(mz) / divisor)};
        }
    }
}

}  // namespace trivert
