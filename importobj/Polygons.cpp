/*
 * Splits a polygon into triangles, appended to `out` as triples of indices into the caller's
 * points, and picks the method by corner count. Triangles and quads are cut directly, mid-sized
 * polygons go through ear clipping, and larger ones become a fan. Ear clipping projects the
 * corners to 2D once, then removes corners from a ring of indices until three remain. Each method
 * yields n - 2 triangles and keeps the polygon's winding.
 */
#include "importobj/Polygons.h"

#include <cmath>

namespace trivert {

namespace {

double SquaredDistance(const Vec3& a, const Vec3& b) {
    const double x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return x * x + y * y + z * z;
}

struct Point2 {
    double x, y;
};

double Cross(const Point2& a, const Point2& b, const Point2& c) {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// The polygon in the plane of the two axes its normal (Newell's) is most across, turned so
// that the polygon runs counter-clockwise there.
std::vector<Point2> Flattened(const Vec3* p, int n) {
    double nx = 0, ny = 0, nz = 0;
    for (int i = 0; i < n; ++i) {
        const Vec3& a = p[i];
        const Vec3& b = p[(i + 1) % n];
        nx += (double(a.y) - b.y) * (double(a.z) + b.z);
        ny += (double(a.z) - b.z) * (double(a.x) + b.x);
        nz += (double(a.x) - b.x) * (double(a.y) + b.y);
    }
    const double ax = std::abs(nx), ay = std::abs(ny), az = std::abs(nz);
    std::vector<Point2> flat(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const Vec3& v = p[i];
        Point2& f = flat[static_cast<std::size_t>(i)];
        // Negating one coordinate mirrors a polygon that runs clockwise in this plane, so a convex
        // corner has a positive Cross whichever way the normal points.
        if (az >= ax && az >= ay) f = {v.x, nz >= 0 ? v.y : -double(v.y)};
        else if (ax >= ay) f = {v.y, nx >= 0 ? v.z : -double(v.z)};
        else f = {v.z, ny >= 0 ? v.x : -double(v.x)};
    }
    return flat;
}

// Points on an edge count as inside, so a corner that merely touches the triangle, or repeats one
// of its corners, also blocks the ear.
bool Inside(const Point2& p, const Point2& a, const Point2& b, const Point2& c) {
    return Cross(a, b, p) >= 0 && Cross(b, c, p) >= 0 && Cross(c, a, p) >= 0;
}

// Corner k of `ring` is an ear: convex, and no other corner lies in its triangle.
bool IsEar(const std::vector<Point2>& flat, const std::vector<int>& ring, std::size_t k) {
    const std::size_t m = ring.size();
    const Point2& a = flat[static_cast<std::size_t>(ring[(k + m - 1) % m])];
    const Point2& b = flat[static_cast<std::size_t>(ring[k])];
    const Point2& c = flat[static_cast<std::size_t>(ring[(k + 1) % m])];
    // Straight corners are refused too: (0,0), (1,0), (2,0) gives 0.
    if (Cross(a, b, c) <= 0) return false;
    for (std::size_t j = 0; j < m; ++j) {
        if (j == k || j == (k + 1) % m || j == (k + m - 1) % m) continue;
        const Point2& p = flat[static_cast<std::size_t>(ring[j])];
        if (Inside(p, a, b, c)) return false;
    }
    return true;
}

void EarClip(const Vec3* points, int n, std::vector<std::array<int, 3>>& out) {
    const std::vector<Point2> flat = Flattened(points, n);
    std::vector<int> ring(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) ring[static_cast<std::size_t>(i)] = i;
    while (ring.size() > 3) {
        const std::size_t m = ring.size();
        std::size_t ear = 0;
        while (ear < m && !IsEar(flat, ring, ear)) ++ear;
        // Index 1 is valid because the ring has at least four corners here, and removing one on
        // every pass guarantees that the loop ends.
        if (ear == m) ear = 1;  // no ear (a degenerate or self-crossing polygon): cut at any corner
        out.push_back({ring[(ear + m - 1) % m], ring[ear], ring[(ear + 1) % m]});
        ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(ear));
    }
    out.push_back({ring[0], ring[1], ring[2]});
}

}  // namespace

void TriangulatePolygon(const Vec3* points, int n, std::vector<std::array<int, 3>>& out) {
    if (n < 3) return;
    if (n == 3) {
        out.push_back({0, 1, 2});
    } else if (n == 4) {
        // The shorter diagonal is the cut; on a tie, as in a square, it runs from 1 to 3.
        if (SquaredDistance(points[0], points[2]) < SquaredDistance(points[1], points[3])) {
            out.push_back({0, 1, 2});
            out.push_back({0, 2, 3});
        } else {
            out.push_back({0, 1, 3});
            out.push_back({1, 2, 3});
        }
    } else if (n <= MAX_EAR_CLIPPED_CORNERS) {
        EarClip(points, n, out);
    } else {
        // Takes linear time, whereas the ear search rescans the ring for each cut.
        for (int i = 1; i + 1 < n; ++i) out.push_back({0, i, i + 1});
    }
}

}  // namespace trivert
