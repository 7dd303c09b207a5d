// Face normals and per-vertex normals.
#include <cmath>
#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "geometry/Geometry.h"
#include "geometry/GeometryInternal.h"

namespace trivert {

namespace {

// Shorter face cross products are divided by this floor instead of their length.
constexpr double kFaceMinLength = 0.00001;
// A vertex mean of length 0 is divided by this instead.
constexpr double kZeroLengthDivisor = 0.001;

// The cross product (A - B) x (A - C), every product and difference rounded to float.
Vec3 CrossProduct(const Vec3& A, const Vec3& B, const Vec3& C) {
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
    return {xp - xq, ypr - yq, zp - zq};
}

// The two ways a length becomes a divisor: faces use a floor (a NaN length fails the
// comparison and takes the floor as well), vertex means replace only 0 and NaN.
enum class DivisorRule { FaceFloor, VertexZero };

template <DivisorRule rule>
double Divisor(double len) {
    if constexpr (rule == DivisorRule::FaceFloor) {
        return len >= kFaceMinLength ? len : kFaceMinLength;
    } else {
        return (len == 0.0 || std::isnan(len)) ? kZeroLengthDivisor : len;
    }
}

// n / |n| with the length taken in double ((x·x + y·y) + z·z), each component divided in
// double and rounded to float.
template <DivisorRule rule>
Vec3 Normalised(const Vec3& n) {
    const double sx = static_cast<double>(n.x) * static_cast<double>(n.x);
    const double sy = static_cast<double>(n.y) * static_cast<double>(n.y);
    const double sz = static_cast<double>(n.z) * static_cast<double>(n.z);
    const double sxy = sx + sy;
    const double divisor = Divisor<rule>(std::sqrt(sxy + sz));
    return {static_cast<float>(static_cast<double>(n.x) / divisor),
            static_cast<float>(static_cast<double>(n.y) / divisor),
            static_cast<float>(static_cast<double>(n.z) / divisor)};
}

// Normalises `count` vectors in place. Square roots and divisions dominate the normal pass,
// so they run two at a time in SSE2 registers: packed IEEE operations round exactly like the
// scalar ones, so the bits are the same as Normalised's.
template <DivisorRule rule>
void NormaliseAll(Vec3* v, int count) {
    int i = 0;
#if defined(__SSE2__)
    const __m128d zero = _mm_setzero_pd();
    const __m128d substitute = _mm_set1_pd(rule == DivisorRule::FaceFloor ? kFaceMinLength : kZeroLengthDivisor);
    for (; i + 1 < count; i += 2) {
        const __m128d x = _mm_set_pd(v[i + 1].x, v[i].x);
        const __m128d y = _mm_set_pd(v[i + 1].y, v[i].y);
        const __m128d z = _mm_set_pd(v[i + 1].z, v[i].z);
        const __m128d sum = _mm_add_pd(_mm_add_pd(_mm_mul_pd(x, x), _mm_mul_pd(y, y)), _mm_mul_pd(z, z));
        const __m128d len = _mm_sqrt_pd(sum);
        __m128d keep;  // lanes whose length is its own divisor
        if constexpr (rule == DivisorRule::FaceFloor) {
            keep = _mm_cmpge_pd(len, substitute);
        } else {
            keep = _mm_andnot_pd(_mm_or_pd(_mm_cmpeq_pd(len, zero), _mm_cmpunord_pd(len, len)),
                                 _mm_castsi128_pd(_mm_set1_epi32(-1)));
        }
        const __m128d divisor = _mm_or_pd(_mm_and_pd(keep, len), _mm_andnot_pd(keep, substitute));
        alignas(16) float qx[4], qy[4], qz[4];
        _mm_store_ps(qx, _mm_cvtpd_ps(_mm_div_pd(x, divisor)));
        _mm_store_ps(qy, _mm_cvtpd_ps(_mm_div_pd(y, divisor)));
        _mm_store_ps(qz, _mm_cvtpd_ps(_mm_div_pd(z, divisor)));
        v[i] = {qx[0], qy[0], qz[0]};
        v[i + 1] = {qx[1], qy[1], qz[1]};
    }
#endif
    for (; i < count; ++i) v[i] = Normalised<rule>(v[i]);
}

}  // namespace

namespace geometry_detail {

Vec3 TriangleNormal(const Vec3& A, const Vec3& B, const Vec3& C) {
    return Normalised<DivisorRule::FaceFloor>(CrossProduct(A, B, C));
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

// Zeroed scratch entries for the whole pass, grown only when an object needs more room.
template <typename T>
class Scratch {
public:
    // Returns `count` zeroed entries, or null when they cannot be obtained.
    T* Zeroed(int count) {
        const std::size_t n = static_cast<std::size_t>(count);
        if (n > capacity_) {
            items_.reset();
            capacity_ = 0;
            items_ = AllocateZeroed<T>(n);
            if (!items_) return nullptr;
            capacity_ = n;
            return items_.get();
        }
        std::fill(items_.get(), items_.get() + n, T{});
        return items_.get();
    }

private:
    StoreArray<T> items_;
    std::size_t capacity_ = 0;
};

}  // namespace

void ComputeVertexNormals(SceneStore& store) {
    const int objects = UsableObjectCount(store);
    int largestVertices = 0;
    int largestFaces = 0;
    for (int i = 0; i < objects; ++i) {
        largestVertices = std::max(largestVertices, UsableVertexCount(store.Objects[i]));
        largestFaces = std::max(largestFaces, UsableFaceCount(store.Objects[i]));
    }

    // One allocation of each up front in the usual case.
    Scratch<NormalSum> sumScratch;
    Scratch<Vec3> faceScratch;
    sumScratch.Zeroed(largestVertices);
    faceScratch.Zeroed(largestFaces);

    for (int i = 0; i < objects; ++i) {
        MeshObject& o = store.Objects[i];
        if (o.NumVertex == 0 || o.NumFaces == 0) continue;
        const int vertexCount = UsableVertexCount(o);
        if (vertexCount == 0) continue;
        const int faceCount = UsableFaceCount(o);
        NormalSum* sums = sumScratch.Zeroed(vertexCount);
        Vec3* faceNormals = faceScratch.Zeroed(faceCount);
        if (!sums || !faceNormals) continue;

        // Face normals first, all of them, so that their square roots and divisions can
        // run in pairs; corners outside the vertex list make a face unusable: no normal,
        // no count.
        const Vec3* vertex = o.Vertex.get();
        const Face* faces = o.Faces.get();
        for (int f = 0; f < faceCount; ++f) {
            const Face face = faces[f];
            if (CornersBelow(face, vertexCount)) {
                faceNormals[f] = CrossProduct(vertex[face.a], vertex[face.b], vertex[face.c]);
            }
        }
        NormaliseAll<DivisorRule::FaceFloor>(faceNormals, faceCount);

        // Sums in face order, corner order a, b, c.
        for (int f = 0; f < faceCount; ++f) {
            const Face face = faces[f];
            if (!CornersBelow(face, vertexCount)) continue;
            const Vec3 n = faceNormals[f];
            for (const int corner : {int{face.a}, int{face.b}, int{face.c}}) {
                NormalSum& s = sums[corner];
                s.x += n.x;
                s.y += n.y;
                s.z += n.z;
                s.count += 1;
            }
        }

        // The mean of each vertex (a use count of 0 taken as 1), then its length.
        Vec3* normals = o.Normals.get();
        for (int j = 0; j < vertexCount; ++j) {
            const NormalSum& s = sums[j];
            const float count = static_cast<float>(s.count == 0 ? 1 : s.count);
            normals[j] = {s.x / count, s.y / count, s.z / count};
        }
        NormaliseAll<DivisorRule::VertexZero>(normals, vertexCount);
    }
}

}  // namespace trivert
