// Face normals and per-vertex normals.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>

// The vector code needs SSE2 (every x86-64 processor has it); TRIVERT_SCALAR_NORMALS keeps
// to the plain code that other processors run, so that it can be built and tested here.
#if defined(__SSE2__) && !defined(TRIVERT_SCALAR_NORMALS)
#define TRIVERT_NORMALS_SSE2 1
#include <immintrin.h>
#endif

#include "geometry/Geometry.h"
#include "geometry/GeometryInternal.h"

namespace trivert {

namespace {

// Shorter face cross products are divided by this floor instead of their length.
constexpr double FACE_MIN_LENGTH = 0.00001;
// A vertex mean of length 0 is divided by this instead.
constexpr double ZERO_LENGTH_DIVISOR = 0.001;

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
        return len >= FACE_MIN_LENGTH ? len : FACE_MIN_LENGTH;
    } else {
        return (len == 0.0 || std::isnan(len)) ? ZERO_LENGTH_DIVISOR : len;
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

#if defined(TRIVERT_NORMALS_SSE2)

// The vertex at v in lanes x, y, z; lane 3 holds the next float, which store arrays
// always have (a zero tail follows the last entry). Lane 3 of a cross product is unused.
inline __m128 LoadVec3(const Vec3& v) {
    return _mm_loadu_ps(&v.x);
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

using Sum = NormalScratch::Sum;

// The normalisation runs over batches of four-float entries, four entries at a time,
// lane-wise: x, y and z each carry one component of four vectors. Independent entries keep
// the divider busy, which a face-by-face loop cannot. Vertex sums are first divided by
// their use count (lane 3, 0 taken as 1).
template <DivisorRule rule>
inline void LoadFour(const Sum* v, __m128& x, __m128& y, __m128& z) {
    __m128 w;
    x = _mm_load_ps(v[0].v), y = _mm_load_ps(v[1].v), z = _mm_load_ps(v[2].v), w = _mm_load_ps(v[3].v);
    _MM_TRANSPOSE4_PS(x, y, z, w);
    if constexpr (rule == DivisorRule::VertexZero) {
        const __m128 unused = _mm_cmpeq_ps(w, _mm_setzero_ps());
        const __m128 count = _mm_or_ps(_mm_andnot_ps(unused, w), _mm_and_ps(unused, _mm_set1_ps(1.0f)));
        x = _mm_div_ps(x, count), y = _mm_div_ps(y, count), z = _mm_div_ps(z, count);
    }
}

// Where the results go. Faces: back into their entries, lane 3 = 1.0f, the use count a
// face normal adds at each corner. Vertices: out[0, min(4, left)) as x, y, z, and the sums
// they came from are cleared.
template <DivisorRule rule>
inline void StoreFour(Sum* v, Vec3* out, int left, __m128 x, __m128 y, __m128 z) {
    if constexpr (rule == DivisorRule::FaceFloor) {
        (void)out, (void)left;
        __m128 w = _mm_set1_ps(1.0f);
        _MM_TRANSPOSE4_PS(x, y, z, w);
        _mm_store_ps(v[0].v, x), _mm_store_ps(v[1].v, y), _mm_store_ps(v[2].v, z), _mm_store_ps(v[3].v, w);
    } else {
        for (int k = 0; k < 4; ++k) _mm_store_ps(v[k].v, _mm_setzero_ps());
        if (left >= 4) {
            const __m128 xy01 = _mm_unpacklo_ps(x, y);  // x0 y0 x1 y1
            const __m128 xy23 = _mm_unpackhi_ps(x, y);  // x2 y2 x3 y3
            // x0 y0 z0 x1 | y1 z1 x2 y2 | z2 x3 y3 z3
            const __m128 z0x1 = _mm_shuffle_ps(z, xy01, _MM_SHUFFLE(2, 2, 0, 0));  // z0 z0 x1 x1
            const __m128 y1z1 = _mm_shuffle_ps(xy01, z, _MM_SHUFFLE(1, 1, 3, 3));  // y1 y1 z1 z1
            const __m128 z2x3 = _mm_shuffle_ps(z, xy23, _MM_SHUFFLE(2, 2, 2, 2));  // z2 z2 x3 x3
            const __m128 y3z3 = _mm_shuffle_ps(xy23, z, _MM_SHUFFLE(3, 3, 3, 3));  // y3 y3 z3 z3
            float* o = &out[0].x;
            _mm_storeu_ps(o, _mm_shuffle_ps(xy01, z0x1, _MM_SHUFFLE(2, 0, 1, 0)));      // x0 y0 z0 x1
            _mm_storeu_ps(o + 4, _mm_shuffle_ps(y1z1, xy23, _MM_SHUFFLE(1, 0, 2, 0)));  // y1 z1 x2 y2
            _mm_storeu_ps(o + 8, _mm_shuffle_ps(z2x3, y3z3, _MM_SHUFFLE(2, 0, 2, 0)));  // z2 x3 y3 z3
            return;
        }
        // The last vertices of an object, once per object: lane by lane.
        alignas(16) float lx[4], ly[4], lz[4];
        _mm_store_ps(lx, x), _mm_store_ps(ly, y), _mm_store_ps(lz, z);
        for (int k = 0; k < left; ++k) out[k] = {lx[k], ly[k], lz[k]};
    }
}

// Where vertex i's normal goes; faces have no destination (out is null for them).
template <DivisorRule rule>
inline Vec3* Destination(Vec3* out, int i) {
    if constexpr (rule == DivisorRule::VertexZero) {
        return out + i;
    } else {
        (void)i;
        return out;
    }
}

// Normalised<rule> of two vectors with components in double lanes.
template <DivisorRule rule>
inline void NormaliseTwo(__m128d x, __m128d y, __m128d z, __m128& fx, __m128& fy, __m128& fz) {
    const __m128d sum = _mm_add_pd(_mm_add_pd(_mm_mul_pd(x, x), _mm_mul_pd(y, y)), _mm_mul_pd(z, z));
    const __m128d len = _mm_sqrt_pd(sum);
    const __m128d substitute = _mm_set1_pd(rule == DivisorRule::FaceFloor ? FACE_MIN_LENGTH : ZERO_LENGTH_DIVISOR);
    __m128d keep;  // lanes whose length is its own divisor
    if constexpr (rule == DivisorRule::FaceFloor) {
        keep = _mm_cmpge_pd(len, substitute);
    } else {
        // neither 0 nor NaN (an unordered "not equal" holds for NaN)
        keep = _mm_andnot_pd(_mm_cmpunord_pd(len, len), _mm_cmpneq_pd(len, _mm_setzero_pd()));
    }
    const __m128d divisor = _mm_or_pd(_mm_and_pd(keep, len), _mm_andnot_pd(keep, substitute));
    fx = _mm_cvtpd_ps(_mm_div_pd(x, divisor));
    fy = _mm_cvtpd_ps(_mm_div_pd(y, divisor));
    fz = _mm_cvtpd_ps(_mm_div_pd(z, divisor));
}

template <DivisorRule rule>
void NormaliseBatchSse2(Sum* v, Vec3* out, int count) {
    for (int i = 0; i < count; i += 4) {
        __m128 x, y, z;
        LoadFour<rule>(v + i, x, y, z);
        __m128 lx, ly, lz, hx, hy, hz;
        NormaliseTwo<rule>(_mm_cvtps_pd(x), _mm_cvtps_pd(y), _mm_cvtps_pd(z), lx, ly, lz);
        NormaliseTwo<rule>(_mm_cvtps_pd(_mm_movehl_ps(x, x)), _mm_cvtps_pd(_mm_movehl_ps(y, y)),
                           _mm_cvtps_pd(_mm_movehl_ps(z, z)), hx, hy, hz);
        StoreFour<rule>(v + i, Destination<rule>(out, i), count - i, _mm_movelh_ps(lx, hx), _mm_movelh_ps(ly, hy),
                        _mm_movelh_ps(lz, hz));
    }
}

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define TRIVERT_NORMALS_AVX 1

// The same with four double lanes, on processors that have AVX.
template <DivisorRule rule>
__attribute__((target("avx"))) void NormaliseBatchAvx(Sum* v, Vec3* out, int count) {
    const __m256d substitute = _mm256_set1_pd(rule == DivisorRule::FaceFloor ? FACE_MIN_LENGTH : ZERO_LENGTH_DIVISOR);
    for (int i = 0; i < count; i += 4) {
        __m128 fx, fy, fz;
        LoadFour<rule>(v + i, fx, fy, fz);
        const __m256d x = _mm256_cvtps_pd(fx), y = _mm256_cvtps_pd(fy), z = _mm256_cvtps_pd(fz);
        const __m256d sum = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(x, x), _mm256_mul_pd(y, y)), _mm256_mul_pd(z, z));
        const __m256d len = _mm256_sqrt_pd(sum);
        // Faces: a length below the floor or NaN fails the ordered comparison; vertex
        // means: 0 and NaN fail "not equal to 0", ordered.
        const __m256d keep = rule == DivisorRule::FaceFloor ? _mm256_cmp_pd(len, substitute, _CMP_GE_OQ)
                                                            : _mm256_cmp_pd(len, _mm256_setzero_pd(), _CMP_NEQ_OQ);
        const __m256d divisor = _mm256_blendv_pd(substitute, len, keep);
        StoreFour<rule>(v + i, Destination<rule>(out, i), count - i, _mm256_cvtpd_ps(_mm256_div_pd(x, divisor)),
                        _mm256_cvtpd_ps(_mm256_div_pd(y, divisor)), _mm256_cvtpd_ps(_mm256_div_pd(z, divisor)));
    }
}
#endif

std::atomic<bool> g_baselineOnly{false};

// Normalises entries [0, count) of v: face normals in place (count a multiple of 4),
// vertex sums into out[0, count), clearing the sums (read up to the next multiple of 4).
template <DivisorRule rule>
void NormaliseBatch(Sum* v, Vec3* out, int count) {
#if defined(TRIVERT_NORMALS_AVX)
    static const bool avx = __builtin_cpu_supports("avx");
    if (avx && !g_baselineOnly.load(std::memory_order_relaxed)) return NormaliseBatchAvx<rule>(v, out, count);
#endif
    NormaliseBatchSse2<rule>(v, out, count);
}

#endif

constexpr int RoundUpToFour(int n) {
    return (n + 3) & ~3;
}

// The arrays of one object that the normal pass reads, with their usable counts.
struct ObjectMesh {
    const Vec3* vertex;
    const Face* faces;
    int faceCount;
    int vertexCount;
};

#if defined(TRIVERT_NORMALS_SSE2)

// Adds the normals of the `n` (at most BATCH) faces at `face` to the sums of their
// corners: their cross products, normalised in one sweep, then added. The count rides in
// lane 3 as a float, exact far beyond 3 * 65535 uses.
void AddFaceNormals(const ObjectMesh& mesh, const Face* face, int n, NormalScratch::Sum* batch,
                    NormalScratch::Sum* sums) {
    // Copies, not reads through `mesh`: a vector store may alias anything, and would have
    // them read again after every store.
    const Vec3* vertex = mesh.vertex;
    const int vertexCount = mesh.vertexCount;
    for (int i = 0; i < n; ++i) {
        const __m128 cross =
            CornersBelow(face[i], vertexCount)
                ? CrossProduct4(LoadVec3(vertex[face[i].a]), LoadVec3(vertex[face[i].b]), LoadVec3(vertex[face[i].c]))
                : _mm_setzero_ps();
        _mm_store_ps(batch[i].v, cross);
    }
    for (int i = n; i < RoundUpToFour(n); ++i) _mm_store_ps(batch[i].v, _mm_setzero_ps());
    NormaliseBatch<DivisorRule::FaceFloor>(batch, nullptr, RoundUpToFour(n));
    for (int i = 0; i < n; ++i) {
        if (!CornersBelow(face[i], vertexCount)) continue;
        const __m128 normal = _mm_load_ps(batch[i].v);
        for (const int corner : {int{face[i].a}, int{face[i].b}, int{face[i].c}}) {
            float* s = sums[corner].v;
            _mm_store_ps(s, _mm_add_ps(_mm_load_ps(s), normal));
        }
    }
}

// The vector pass: faces a batch at a time into the sums, then the vertex means normalised
// straight into `normals`, the sums cleared as they are read.
void VertexNormals(const ObjectMesh& mesh, NormalScratch& scratch, NormalScratch::Sum* sums, Vec3* normals) {
    for (int first = 0; first < mesh.faceCount; first += NormalScratch::BATCH) {
        const int n = std::min(NormalScratch::BATCH, mesh.faceCount - first);
        AddFaceNormals(mesh, mesh.faces + first, n, scratch.Batch(), sums);
    }
    NormaliseBatch<DivisorRule::VertexZero>(sums, normals, mesh.vertexCount);
}

#else

// The plain pass, face by face, then vertex by vertex.
void VertexNormals(const ObjectMesh& mesh, NormalScratch&, NormalScratch::Sum* sums, Vec3* normals) {
    for (int f = 0; f < mesh.faceCount; ++f) {
        const Face face = mesh.faces[f];
        if (!CornersBelow(face, mesh.vertexCount)) continue;
        const Vec3 n = TriangleNormal(mesh.vertex[face.a], mesh.vertex[face.b], mesh.vertex[face.c]);
        for (const int corner : {int{face.a}, int{face.b}, int{face.c}}) {
            float* s = sums[corner].v;
            s[0] += n.x;
            s[1] += n.y;
            s[2] += n.z;
            s[3] += 1.0f;
        }
    }
    for (int j = 0; j < mesh.vertexCount; ++j) {
        float* s = sums[j].v;
        const float count = s[3] == 0.0f ? 1.0f : s[3];
        normals[j] = Normalised<DivisorRule::VertexZero>({s[0] / count, s[1] / count, s[2] / count});
        s[0] = s[1] = s[2] = s[3] = 0.0f;
    }
}

#endif

}  // namespace

namespace geometry_detail {

void UseBaselineVectorsOnly(bool on) {
#if defined(TRIVERT_NORMALS_SSE2)
    g_baselineOnly.store(on, std::memory_order_relaxed);
#else
    (void)on;
#endif
}

}  // namespace geometry_detail

NormalScratch::NormalScratch() = default;
NormalScratch::~NormalScratch() = default;

NormalScratch::Sum* NormalScratch::Sums(int count) {
    // Whole groups of four, so that the vertex sweep may read and clear them four at a time.
    const std::size_t n = static_cast<std::size_t>(RoundUpToFour(count));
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
    NormalScratch::Sum* sums = scratch.Sums(vertexCount);
    if (!sums) return;
    const ObjectMesh mesh{o.Vertex.get(), o.Faces.get(), UsableFaceCount(o), vertexCount};
    VertexNormals(mesh, scratch, sums, o.Normals.get());
}

void ComputeVertexNormals(SceneStore& store) {
    NormalScratch scratch;
    const int objects = LiveObjectCount(store);
    for (int i = 0; i < objects; ++i) ComputeObjectNormals(store.Objects[i], scratch);
}

}  // namespace trivert
