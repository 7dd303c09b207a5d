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
    const int count = StoredVertexCount(o);
    if (a < 0 || b < 0 || c < 0 || a >= count || b >= count || c >= count) return;
    out = TriangleNormal(o.Vertex[a], o.Vertex[b], o.Vertex[c]);
}

namespace {

#if defined(__SSE2__)

// The vertex at v in lanes x, y, z (lane 3 zero), reading no byte past it.
inline __m128 LoadVec3(const Vec3& v) {
    const __m128 xy = _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(&v));
    return _mm_movelh_ps(xy, _mm_load_ss(&v.z));
}

// CrossProduct in one register: the same products and differences, lane by lane.
inline __m128 CrossProduct4(__m128 a, __m128 b, __m128 c) {
    const __m128 e1 = _mm_sub_ps(a, b);
    const __m128 e2 = _mm_sub_ps(a, c);
    const __m128 e1yzx = _mm_shuffle_ps(e1, e1, _MM_SHUFFLE(3, 0, 2, 1));
    const __m128 e1zxy = _mm_shuffle_ps(e1, e1, _MM_SHUFFLE(3, 1, 0, 2));
    const __m128 e2yzx = _mm_shuffle_ps(e2, e2, _MM_SHUFFLE(3, 0, 2, 1));
    const __m128 e2zxy = _mm_shuffle_ps(e2, e2, _MM_SHUFFLE(3, 1, 0, 2));
    return _mm_sub_ps(_mm_mul_ps(e1yzx, e2zxy), _mm_mul_ps(e1zxy, e2yzx));
}

// Normalised<rule> of two vectors at once (lanes x, y, z of p and q); lane 3 of both
// results is 1.0f, the use count that a face normal adds at each corner.
template <DivisorRule rule>
inline void NormalisePair(__m128 p, __m128 q, __m128& outP, __m128& outQ) {
    const __m128 lo = _mm_unpacklo_ps(p, q);  // px qx py qy
    const __m128 hi = _mm_unpackhi_ps(p, q);  // pz qz . .
    const __m128d x = _mm_cvtps_pd(lo);
    const __m128d y = _mm_cvtps_pd(_mm_movehl_ps(lo, lo));
    const __m128d z = _mm_cvtps_pd(hi);
    const __m128d sum = _mm_add_pd(_mm_add_pd(_mm_mul_pd(x, x), _mm_mul_pd(y, y)), _mm_mul_pd(z, z));
    const __m128d len = _mm_sqrt_pd(sum);
    const __m128d substitute = _mm_set1_pd(rule == DivisorRule::FaceFloor ? kFaceMinLength : kZeroLengthDivisor);
    __m128d keep;  // lanes whose length is its own divisor
    if constexpr (rule == DivisorRule::FaceFloor) {
        keep = _mm_cmpge_pd(len, substitute);
    } else {
        keep = _mm_andnot_pd(_mm_or_pd(_mm_cmpeq_pd(len, _mm_setzero_pd()), _mm_cmpunord_pd(len, len)),
                             _mm_castsi128_pd(_mm_set1_epi32(-1)));
    }
    const __m128d divisor = _mm_or_pd(_mm_and_pd(keep, len), _mm_andnot_pd(keep, substitute));
    const __m128 fx = _mm_cvtpd_ps(_mm_div_pd(x, divisor));
    const __m128 fy = _mm_cvtpd_ps(_mm_div_pd(y, divisor));
    const __m128 fz = _mm_cvtpd_ps(_mm_div_pd(z, divisor));
    const __m128 xy = _mm_unpacklo_ps(fx, fy);                   // px py qx qy
    const __m128 zw = _mm_unpacklo_ps(fz, _mm_set1_ps(1.0f));  // pz 1 qz 1
    outP = _mm_movelh_ps(xy, zw);
    outQ = _mm_movehl_ps(zw, xy);
}

#endif

}  // namespace

NormalScratch::NormalScratch() = default;
NormalScratch::~NormalScratch() = default;

NormalScratch::Sum* NormalScratch::Sums(int count) {
    const std::size_t n = static_cast<std::size_t>(count);
    if (n > capacity_) {
        sums_.reset();
        capacity_ = 0;
        sums_ = AllocateZeroed<Sum>(n);
        if (!sums_) return nullptr;
        capacity_ = n;
    }
    return sums_.get();
}

// Per vertex: the sum of the normals of the usable faces at it (in face order, corners a,
// b, c) and their number, then that sum divided by the number (0 taken as 1), normalised.
// The scratch sums are all zero between objects: the vertex sweep clears what it read.
void ComputeObjectNormals(MeshObject& o, NormalScratch& scratch) {
    if (o.NumVertex == 0 || o.NumFaces == 0) return;
    const int vertexCount = UsableVertexCount(o);
    if (vertexCount == 0) return;
    const int faceCount = UsableFaceCount(o);
    NormalScratch::Sum* sums = scratch.Sums(vertexCount);
    if (!sums) return;

    const Vec3* vertex = o.Vertex.get();
    const Face* faces = o.Faces.get();
    Vec3* normals = o.Normals.get();
#if defined(__SSE2__)
    // The count rides in lane 3 as a float, exact far beyond 3 * 65535 uses.
    const auto add = [sums](const Face& face, __m128 n) {
        for (const int corner : {int{face.a}, int{face.b}, int{face.c}}) {
            float* s = sums[corner].v;
            _mm_store_ps(s, _mm_add_ps(_mm_load_ps(s), n));
        }
    };
    const auto cross = [&](const Face& face, bool usable) {
        return usable ? CrossProduct4(LoadVec3(vertex[face.a]), LoadVec3(vertex[face.b]), LoadVec3(vertex[face.c]))
                      : _mm_setzero_ps();
    };
    // Faces two at a time, so that their square roots and divisions share registers.
    for (int f = 0; f < faceCount; f += 2) {
        const Face f0 = faces[f];
        const bool usable0 = CornersBelow(f0, vertexCount);
        const bool pair = f + 1 < faceCount;
        const Face f1 = pair ? faces[f + 1] : f0;
        const bool usable1 = pair && CornersBelow(f1, vertexCount);
        __m128 n0, n1;
        NormalisePair<DivisorRule::FaceFloor>(cross(f0, usable0), cross(f1, usable1), n0, n1);
        if (usable0) add(f0, n0);
        if (usable1) add(f1, n1);
    }
    const auto mean = [](__m128 s) {
        __m128 count = _mm_shuffle_ps(s, s, _MM_SHUFFLE(3, 3, 3, 3));
        const __m128 unused = _mm_cmpeq_ps(count, _mm_setzero_ps());
        count = _mm_or_ps(_mm_andnot_ps(unused, count), _mm_and_ps(unused, _mm_set1_ps(1.0f)));
        return _mm_div_ps(s, count);
    };
    const auto store = [normals](int j, __m128 n) {
        _mm_storel_pi(reinterpret_cast<__m64*>(&normals[j]), n);
        _mm_store_ss(&normals[j].z, _mm_movehl_ps(n, n));
    };
    for (int j = 0; j < vertexCount; j += 2) {
        const bool pair = j + 1 < vertexCount;
        const __m128 s0 = _mm_load_ps(sums[j].v);
        const __m128 s1 = pair ? _mm_load_ps(sums[j + 1].v) : s0;
        _mm_store_ps(sums[j].v, _mm_setzero_ps());
        if (pair) _mm_store_ps(sums[j + 1].v, _mm_setzero_ps());
        __m128 n0, n1;
        NormalisePair<DivisorRule::VertexZero>(mean(s0), mean(s1), n0, n1);
        store(j, n0);
        if (pair) store(j + 1, n1);
    }
#else
    for (int f = 0; f < faceCount; ++f) {
        const Face face = faces[f];
        if (!CornersBelow(face, vertexCount)) continue;
        const Vec3 n = TriangleNormal(vertex[face.a], vertex[face.b], vertex[face.c]);
        for (const int corner : {int{face.a}, int{face.b}, int{face.c}}) {
            float* s = sums[corner].v;
            s[0] += n.x;
            s[1] += n.y;
            s[2] += n.z;
            s[3] += 1.0f;
        }
    }
    for (int j = 0; j < vertexCount; ++j) {
        float* s = sums[j].v;
        const float count = s[3] == 0.0f ? 1.0f : s[3];
        normals[j] = Normalised<DivisorRule::VertexZero>({s[0] / count, s[1] / count, s[2] / count});
        s[0] = s[1] = s[2] = s[3] = 0.0f;
    }
#endif
}

void ComputeVertexNormals(SceneStore& store) {
    NormalScratch scratch;
    const int objects = UsableObjectCount(store);
    for (int i = 0; i < objects; ++i) ComputeObjectNormals(store.Objects[i], scratch);
}

}  // namespace trivert
