// Splitting of faces that straddle the texture seam: the corners on the low side of the
// seam are re-pointed at duplicates of their vertices whose u is raised past it.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "geometry/Geometry.h"
#include "geometry/GeometryInternal.h"

namespace trivert {

using namespace geometry_detail;

namespace {

// At most this many seam faces are taken up per object and call; later ones wait for
// the next call.
constexpr int MAX_SEAM_FACES = 451;
constexpr int SEAM_LIST_SIZE = 500;
// Corner indices are 16-bit, so no vertex number may reach this.
constexpr int VERTEX_NUMBER_LIMIT = 65536;

// Position of `vertex` in the object's SplitList, or -1.
int FindSplit(const MeshObject& o, int vertex) {
    for (int s = 0; s < o.SplitCount; ++s) {
        if (o.SplitList[s] == vertex) return s;
    }
    return -1;
}

// The seam faces of the first `faceCount`, in face order, at most MAX_SEAM_FACES of them.
// A face with a corner outside the first `start` vertices is never one.
int CollectSeamFaces(const MeshObject& o, int start, int faceCount, int (&seam)[SEAM_LIST_SIZE]) {
    int seamCount = 0;
    const TexCoord* uv = o.UV.get();
    for (int f = 0; f < faceCount && seamCount < MAX_SEAM_FACES; ++f) {
        const Face& face = o.Faces[f];
        if (!CornersBelow(face, start)) continue;
        if (IsSeamFace(uv[face.a].u, uv[face.b].u, uv[face.c].u)) seam[seamCount++] = f;
    }
    return seamCount;
}

// How one seam face is split: which corners move, by how much their u is raised, and how
// many vertices without a duplicate yet they need.
struct CornerMove {
    int corners[3];
    bool moves[3];
    float shift;
    int needed;
};

// Plans the split of `face`; false when it stays as it is.
bool PlanCornerMove(const MeshObject& o, const Face& face, CornerMove& plan) {
    const TexCoord* uv = o.UV.get();
    plan = {{face.a, face.b, face.c}, {}, 0.0f, 0};
    const float u[3] = {uv[plan.corners[0]].u, uv[plan.corners[1]].u, uv[plan.corners[2]].u};
    const double centroid =
        (static_cast<double>(u[0]) + static_cast<double>(u[1]) + static_cast<double>(u[2])) * (1.0 / 3.0);

    // The first corner above the centroid sets the shift. Only non-finite u values leave
    // none; such a face stays as it is.
    int high = -1;
    for (int c = 0; c < 3; ++c) {
        if (static_cast<double>(u[c]) > centroid) {
            high = c;
            break;
        }
    }
    if (high < 0) return false;
    plan.shift = static_cast<float>(std::trunc(static_cast<double>(u[high])) + 1.0);

    // Corners at or below the centroid move. Count the distinct vertices among them that
    // have no duplicate yet.
    int fresh[3];
    for (int c = 0; c < 3; ++c) {
        plan.moves[c] = !(static_cast<double>(u[c]) > centroid);
        if (!plan.moves[c] || FindSplit(o, plan.corners[c]) >= 0) continue;
        bool counted = false;
        for (int j = 0; j < plan.needed; ++j) counted = counted || fresh[j] == plan.corners[c];
        if (!counted) fresh[plan.needed++] = plan.corners[c];
    }
    return true;
}

// Re-points the moving corners of `face` at the duplicates of their vertices, numbered from
// `start` on, making the duplicates that do not exist yet.
void MoveCorners(MeshObject& o, Face& face, const CornerMove& plan, int start) {
    std::uint16_t* slots[3] = {&face.a, &face.b, &face.c};
    for (int c = 0; c < 3; ++c) {
        if (!plan.moves[c]) continue;
        const int p = plan.corners[c];
        int s = FindSplit(o, p);
        if (s < 0) {
            s = o.SplitCount;
            o.SplitList[s] = p;
            o.SplitCount = s + 1;
            const int n = start + s;
            o.Vertex[n] = o.Vertex[p];
            o.Normals[n] = o.Normals[p];
            const float raised = o.UV[p].u + plan.shift;
            o.UV[n] = {raised, o.UV[p].v};
        }
        *slots[c] = static_cast<std::uint16_t>(start + s);
    }
}

void SplitObject(MeshObject& o) {
    const int start = UsableVertexCount(o);
    // Duplicates are numbered start, start + 1, ...; they must fit the arrays and
    // the 16-bit corner indices.
    const int limit = std::min(o.VertexCapacity, VERTEX_NUMBER_LIMIT);

    int seam[SEAM_LIST_SIZE];
    const int seamCount = CollectSeamFaces(o, start, UsableFaceCount(o), seam);
    for (int k = 0; k < seamCount; ++k) {
        Face& face = o.Faces[seam[k]];
        CornerMove plan;
        if (!PlanCornerMove(o, face, plan)) continue;
        // When the new duplicates do not fit, this face and every later one stay
        // unchanged in this call.
        if (o.SplitCount + plan.needed > SPLIT_RESERVE || start + o.SplitCount + plan.needed > limit) break;
        MoveCorners(o, face, plan, start);
    }

    o.NumVertex += o.SplitCount;
}

}  // namespace

bool IsSeamFace(float ua, float ub, float uc) {
    const double a = ua, b = ub, c = uc;
    return std::fabs(a - b) > 0.5 || std::fabs(a - c) > 0.5 || std::fabs(b - c) > 0.5;
}

void SplitObjectWrapSeams(MeshObject& o) {
    o.SplitCount = 0;
    if (UsableVertexCount(o) == 0) return;
    // Without memory for the list the object stays as it is, as it does when the reserve
    // runs out.
    if (!o.SplitList) o.SplitList = AllocateZeroed<int>(SPLIT_RESERVE);
    if (!o.SplitList) return;
    SplitObject(o);
}

}  // namespace trivert
