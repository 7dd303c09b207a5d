// Splitting of faces along the texture seam, run before every save.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "geometry/Geometry.h"
#include "save/Save.h"
#include "scene/SceneStore.h"
#include "support/LoadHelpers.h"

namespace trivert {
namespace {

constexpr float QUIET_NAN = std::numeric_limits<float>::quiet_NaN();
constexpr float POSITIVE_INFINITY = std::numeric_limits<float>::infinity();

std::string Hex(float f) {
    char text[40];
    std::snprintf(text, sizeof text, "%a", static_cast<double>(f));
    return text;
}

// Object `index` with one vertex per u value: vertex j lies at (j, 100 + j, -j), has the
// normal (0.5 j, 1, -0.25 j) and v = 0.001 j, so a duplicate shows whose copy it is. The
// arrays hold the vertices plus `spare` entries; the row has UVMap and Wrap set.
MeshObject& PutSeamMesh(SceneStore& store, int index, const std::vector<float>& u, const std::vector<Face>& faces,
                        int spare = SPLIT_RESERVE) {
    MeshObject& o = store.Objects[index];
    const std::size_t n = u.size();
    const std::size_t capacity = n + static_cast<std::size_t>(spare);
    o.Vertex = AllocateZeroed<Vec3>(capacity);
    o.Normals = AllocateZeroed<Vec3>(capacity);
    o.UV = AllocateZeroed<TexCoord>(capacity);
    o.VertexCapacity = static_cast<int>(capacity);
    for (std::size_t j = 0; j < n; ++j) {
        const float f = static_cast<float>(j);
        o.Vertex[j] = {f, 100.0f + f, -f};
        o.Normals[j] = {0.5f * f, 1.0f, -0.25f * f};
        o.UV[j] = {u[j], 0.001f * f};
    }
    o.Faces = AllocateZeroed<Face>(faces.size());
    o.FaceCapacity = static_cast<int>(faces.size());
    std::copy(faces.begin(), faces.end(), o.Faces.get());
    o.NumVertex = static_cast<int>(n);
    o.NumFaces = static_cast<int>(faces.size());
    store.Rows[index].UVMap = 1;
    store.Rows[index].Wrap = 1;
    store.ObjectCount = std::max(store.ObjectCount, index + 1);
    return o;
}

std::array<int, 3> Corners(const Face& f) {
    return {f.a, f.b, f.c};
}

// The vertex `copy` repeats vertex `source` in position, normal and v.
::testing::AssertionResult IsCopyOf(const MeshObject& o, int copy, int source) {
    const auto same = [](float x, float y) {
        return std::bit_cast<std::uint32_t>(x) == std::bit_cast<std::uint32_t>(y);
    };
    const Vec3& p = o.Vertex[copy];
    const Vec3& q = o.Vertex[source];
    const Vec3& n = o.Normals[copy];
    const Vec3& m = o.Normals[source];
    if (same(p.x, q.x) && same(p.y, q.y) && same(p.z, q.z) && same(n.x, m.x) && same(n.y, m.y) && same(n.z, m.z) &&
        same(o.UV[copy].v, o.UV[source].v)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "vertex " << copy << " is no copy of vertex " << source;
}

// ---------------------------------------------------------------------------------------
// The seam test

struct SeamFaceCase {
    float ua, ub, uc;
    bool seam;
};

TEST(SeamFace, MoreThanHalfApartInDouble) {
    // 0.5 - (-1e-9) rounds to 0.5 in float; in double it is just above 0.5.
    ASSERT_EQ(0.5f - (-1e-9f), 0.5f);
    const SeamFaceCase cases[] = {
        {0.875f, 0.9375f, 0.125f, true},  // a against c
        {0.7f, 0.1f, 0.5f, true},         // a against b
        {0.3f, 0.0f, 0.6f, true},         // only b against c
        {0.25f, 0.75f, 0.5f, false},      // exactly 0.5 apart is not enough
        {0.1f, 0.2f, 0.3f, false},       {0.5f, -1e-9f, 0.25f, true},           {QUIET_NAN, 0.0f, 0.2f, false},
        {QUIET_NAN, 0.0f, 1.0f, true},   {POSITIVE_INFINITY, 0.0f, 0.0f, true},
    };
    for (const SeamFaceCase& t : cases) {
        SCOPED_TRACE(Hex(t.ua) + " " + Hex(t.ub) + " " + Hex(t.uc));
        EXPECT_EQ(IsSeamFace(t.ua, t.ub, t.uc), t.seam);
    }
}

// ---------------------------------------------------------------------------------------
// One face over two saves

struct SaveResult {
    std::array<int, 3> corners;
    std::array<float, 3> u;
    int numVertex;
};

struct OneFaceCase {
    const char* name;
    std::array<float, 3> u;  // of vertices 0, 1, 2, the corners a, b, c of the face
    SaveResult first, second;
};

TEST(SeamSplit, OneFaceOverTwoSaves) {
    const OneFaceCase cases[] = {
        // Centroid about 0.6458, shift 1 from corner a; c moves to 1.125. The repaired face
        // is no seam face.
        {"0.875 0.9375 0.125",
         {0.875f, 0.9375f, 0.125f},
         {{0, 1, 3}, {0.875f, 0.9375f, 1.125f}, 4},
         {{0, 1, 3}, {0.875f, 0.9375f, 1.125f}, 4}},
        {"exactly 0.5 apart",
         {0.25f, 0.75f, 0.5f},
         {{0, 1, 2}, {0.25f, 0.75f, 0.5f}, 3},
         {{0, 1, 2}, {0.25f, 0.75f, 0.5f}, 3}},
        // Shift 2; both low corners move to 3.0. Then (1.75, 3, 3) is a seam face with shift
        // 4 from corner b, and a moves to 5.75.
        {"1.75 1.0 1.0", {1.75f, 1.0f, 1.0f}, {{0, 3, 4}, {1.75f, 3.0f, 3.0f}, 5}, {{5, 3, 4}, {5.75f, 3.0f, 3.0f}, 6}},
        // -0.25 truncates to 0: shift 1. -0.5 lies above the centroid (about -0.5833).
        {"-0.25 -1.0 -0.5",
         {-0.25f, -1.0f, -0.5f},
         {{0, 3, 2}, {-0.25f, 0.0f, -0.5f}, 4},
         {{0, 3, 2}, {-0.25f, 0.0f, -0.5f}, 4}},
        // The centroid is exactly 0.5: corner c, at the centroid, moves too.
        {"corner at the centroid",
         {1.0f, 0.0f, 0.5f},
         {{0, 3, 4}, {1.0f, 2.0f, 2.5f}, 5},
         {{5, 3, 4}, {4.0f, 2.0f, 2.5f}, 6}},
        // Two corners lie above the centroid (4/3): the first of them, not the largest, sets
        // the shift 2. Next time the centroid is exactly 2 and corner b sets the shift 3.
        {"first corner above the centroid",
         {1.5f, 2.5f, 0.0f},
         {{0, 1, 3}, {1.5f, 2.5f, 2.0f}, 4},
         {{4, 1, 5}, {4.5f, 2.5f, 5.0f}, 6}},
        // The shift 2^24 + 1 rounds to the float 2^24 before it is added: 1 + 2^24 rounds to
        // 2^24 again (one addition in double would give 2^24 + 2).
        {"shift rounded to float",
         {16777216.0f, 1.0f, 1.0f},
         {{0, 3, 4}, {16777216.0f, 16777216.0f, 16777216.0f}, 5},
         {{0, 3, 4}, {16777216.0f, 16777216.0f, 16777216.0f}, 5}},
        // Only the double difference finds this seam; -1e-9 + 1 rounds to 1. The result is
        // 0.75 wide and splits again.
        {"seam found in double",
         {0.5f, -1e-9f, 0.25f},
         {{0, 3, 2}, {0.5f, 1.0f, 0.25f}, 4},
         {{4, 3, 5}, {2.5f, 1.0f, 2.25f}, 6}},
    };
    for (const OneFaceCase& t : cases) {
        SCOPED_TRACE(t.name);
        auto store = std::make_unique<SceneStore>();
        MeshObject& o = PutSeamMesh(*store, 0, {t.u[0], t.u[1], t.u[2]}, {{0, 1, 2, 0xBEEF}});
        int saveNumber = 0;
        for (const SaveResult& expected : {t.first, t.second}) {
            SCOPED_TRACE(++saveNumber);
            const std::array<int, 3> before = Corners(o.Faces[0]);
            const int numBefore = o.NumVertex;
            SplitWrapSeams(*store);
            ASSERT_EQ(Corners(o.Faces[0]), expected.corners);
            EXPECT_EQ(o.Faces[0].flags, 0xBEEF);
            EXPECT_EQ(o.NumVertex, expected.numVertex);
            EXPECT_EQ(o.SplitCount, expected.numVertex - numBefore);
            for (int k = 0; k < 3; ++k) {
                const int corner = expected.corners[k];
                EXPECT_EQ(Hex(o.UV[corner].u), Hex(expected.u[k])) << "corner " << k;
                if (corner != before[k]) {
                    EXPECT_GE(corner, numBefore);
                    EXPECT_TRUE(IsCopyOf(o, corner, before[k]));
                    EXPECT_EQ(o.SplitList[corner - numBefore], before[k]);
                }
            }
        }
    }
}

// ---------------------------------------------------------------------------------------
// Sharing, switches, limits

TEST(SeamSplit, SeamFacesShareOneDuplicatePerVertex) {
    auto store = std::make_unique<SceneStore>();
    // Vertex 2 (u 0.1) is the low corner of two seam faces and a corner of a face that is
    // no seam face.
    MeshObject& o =
        PutSeamMesh(*store, 0, {0.9f, 0.95f, 0.1f, 0.85f, 0.2f, 0.15f}, {{0, 1, 2, 0}, {3, 2, 0, 0}, {2, 4, 5, 0}});
    SplitWrapSeams(*store);
    EXPECT_EQ(Corners(o.Faces[0]), (std::array<int, 3>{0, 1, 6}));
    EXPECT_EQ(Corners(o.Faces[1]), (std::array<int, 3>{3, 6, 0}));
    EXPECT_EQ(Corners(o.Faces[2]), (std::array<int, 3>{2, 4, 5}));
    EXPECT_EQ(o.NumVertex, 7);
    EXPECT_EQ(o.SplitCount, 1);
    EXPECT_EQ(o.SplitList[0], 2);
    EXPECT_FLOAT_EQ(o.UV[6].u, 1.1f);
}

TEST(SeamSplit, SharedDuplicateKeepsTheShiftOfTheFirstFace) {
    auto store = std::make_unique<SceneStore>();
    // Face 0 (1.75, 1.0, 1.0) moves vertex 1 with shift 2. Face 1 (2.5, 1.0, 1.2) has shift 3;
    // its corner at vertex 1 takes the existing duplicate (u 3.0), vertex 4 a new one.
    MeshObject& o = PutSeamMesh(*store, 0, {1.75f, 1.0f, 1.0f, 2.5f, 1.2f}, {{0, 1, 2, 0}, {3, 1, 4, 0}});
    SplitWrapSeams(*store);
    EXPECT_EQ(Corners(o.Faces[0]), (std::array<int, 3>{0, 5, 6}));
    EXPECT_EQ(Corners(o.Faces[1]), (std::array<int, 3>{3, 5, 7}));
    EXPECT_EQ(o.UV[5].u, 3.0f);
    EXPECT_EQ(o.UV[7].u, 1.2f + 3.0f);
    EXPECT_EQ(o.NumVertex, 8);
}

struct SwitchCase {
    int uvMap, wrap;
};

TEST(SeamSplit, OnlyObjectsWithUVMapAndWrapChange) {
    const SwitchCase cases[] = {{1, 0}, {0, 1}, {0, 0}};
    for (const SwitchCase& t : cases) {
        SCOPED_TRACE(std::to_string(t.uvMap) + " " + std::to_string(t.wrap));
        auto store = std::make_unique<SceneStore>();
        MeshObject& off = PutSeamMesh(*store, 0, {0.875f, 0.9375f, 0.125f}, {{0, 1, 2, 0}});
        store->Rows[0].UVMap = t.uvMap;
        store->Rows[0].Wrap = t.wrap;
        off.SplitCount = 7;
        // Object 1 has both switches and no seam face; object 2 has both and a seam face.
        MeshObject& calm = PutSeamMesh(*store, 1, {0.1f, 0.2f, 0.3f}, {{0, 1, 2, 0}});
        calm.SplitCount = 7;
        MeshObject& on = PutSeamMesh(*store, 2, {0.875f, 0.9375f, 0.125f}, {{0, 1, 2, 0}});

        SplitWrapSeams(*store);
        EXPECT_EQ(Corners(off.Faces[0]), (std::array<int, 3>{0, 1, 2}));
        EXPECT_EQ(off.NumVertex, 3);
        EXPECT_EQ(off.SplitCount, 7);
        EXPECT_EQ(calm.NumVertex, 3);
        EXPECT_EQ(calm.SplitCount, 0);
        EXPECT_EQ(Corners(on.Faces[0]), (std::array<int, 3>{0, 1, 3}));
        EXPECT_EQ(on.NumVertex, 4);
    }
}

// Seam faces (0, 1, 2 + k) over u 0.875, 0.9375 and a low vertex of its own at 0.125, each
// repaired by one new vertex.
std::vector<Face> OwnLowVertexFaces(int count) {
    std::vector<Face> faces;
    for (int k = 0; k < count; ++k) faces.push_back({0, 1, static_cast<std::uint16_t>(2 + k), 0});
    return faces;
}

std::vector<float> OwnLowVertexU(int count) {
    std::vector<float> u = {0.875f, 0.9375f};
    u.insert(u.end(), static_cast<std::size_t>(count), 0.125f);
    return u;
}

TEST(SeamSplit, AtMost451SeamFacesPerSaveInFaceOrder) {
    auto store = std::make_unique<SceneStore>();
    std::vector<Face> faces = OwnLowVertexFaces(460);
    // Faces that are no seam face, between them, do not count.
    faces.insert(faces.begin() + 100, {2, 3, 4, 0});
    faces.insert(faces.begin(), {2, 3, 4, 0});
    MeshObject& o = PutSeamMesh(*store, 0, OwnLowVertexU(460), faces);
    const int n = 462;
    const auto lowCorner = [&](int k) { return int{o.Faces[k < 100 ? k + 1 : k + 2].c}; };

    SplitWrapSeams(*store);
    EXPECT_EQ(o.NumVertex, n + 451);
    for (int k = 0; k < 460; ++k) EXPECT_EQ(lowCorner(k), k < 451 ? n + k : 2 + k) << k;

    SplitWrapSeams(*store);
    EXPECT_EQ(o.NumVertex, n + 460);
    EXPECT_EQ(o.SplitCount, 9);
    for (int k = 451; k < 460; ++k) EXPECT_EQ(lowCorner(k), n + k) << k;
    EXPECT_EQ(o.UV[n + 459].u, 1.125f);
    EXPECT_TRUE(IsCopyOf(o, n + 459, 461));

    SplitWrapSeams(*store);
    EXPECT_EQ(o.NumVertex, n + 460);
    EXPECT_EQ(o.SplitCount, 0);
}

TEST(SeamSplit, ReserveRunsOutOverRepeatedSaves) {
    // 602 vertices and room for 500 more, 600 seam faces needing one new vertex each.
    auto store = std::make_unique<SceneStore>();
    MeshObject& o = PutSeamMesh(*store, 0, OwnLowVertexU(600), OwnLowVertexFaces(600));
    const int n = 602;
    ASSERT_EQ(o.VertexCapacity, n + 500);

    SplitWrapSeams(*store);
    EXPECT_EQ(o.NumVertex, n + 451);
    // 49 entries are left: faces 451 .. 499 fill the arrays exactly; face 500 would exceed.
    SplitWrapSeams(*store);
    EXPECT_EQ(o.SplitCount, 49);
    EXPECT_EQ(o.NumVertex, n + 500);
    EXPECT_EQ(o.Faces[499].c, n + 499);
    EXPECT_TRUE(IsCopyOf(o, n + 499, 501));
    EXPECT_EQ(o.Faces[500].c, 502);
    // Nothing is left for the later saves.
    for (int save = 0; save < 2; ++save) {
        SplitWrapSeams(*store);
        EXPECT_EQ(o.SplitCount, 0);
        EXPECT_EQ(o.NumVertex, n + 500);
    }
    for (int k = 500; k < 600; ++k) EXPECT_EQ(o.Faces[k].c, 2 + k) << k;
}

TEST(SeamSplit, SplitListHoldsAtMost500DistinctVertices) {
    // The arrays have room to spare here, so only the 500 entries of SplitList limit the
    // call. Vertex 0 is at u 0.875, all others at 0.125; every face below is a seam face
    // whose corners b and c move.
    std::vector<Face> faces;
    for (int k = 0; k < 249; ++k) {
        faces.push_back({0, static_cast<std::uint16_t>(2 * k + 1), static_cast<std::uint16_t>(2 * k + 2), 0});
    }
    faces.push_back({0, 499, 1, 0});    // face 249: one new vertex (1 has one already) -> 499
    faces.push_back({0, 500, 500, 0});  // face 250: one vertex twice, one entry -> 500
    faces.push_back({0, 1, 2, 0});      // face 251: nothing new, still done
    faces.push_back({0, 501, 502, 0});  // face 252: two new ones would make 502: stop here
    faces.push_back({0, 3, 4, 0});      // face 253: would need nothing, but comes later
    std::vector<float> u(503, 0.125f);
    u[0] = 0.875f;
    auto store = std::make_unique<SceneStore>();
    MeshObject& o = PutSeamMesh(*store, 0, u, faces, 2000);
    const int n = 503;

    SplitWrapSeams(*store);
    EXPECT_EQ(o.SplitCount, 500);
    EXPECT_EQ(o.NumVertex, n + 500);
    EXPECT_EQ(Corners(o.Faces[248]), (std::array<int, 3>{0, n + 496, n + 497}));
    EXPECT_EQ(Corners(o.Faces[249]), (std::array<int, 3>{0, n + 498, n}));
    EXPECT_EQ(Corners(o.Faces[250]), (std::array<int, 3>{0, n + 499, n + 499}));
    EXPECT_EQ(Corners(o.Faces[251]), (std::array<int, 3>{0, n, n + 1}));
    EXPECT_EQ(Corners(o.Faces[252]), (std::array<int, 3>{0, 501, 502}));
    EXPECT_EQ(Corners(o.Faces[253]), (std::array<int, 3>{0, 3, 4}));
    EXPECT_EQ(o.SplitList[499], 500);

    // The next call starts a new list and takes up the faces left over.
    SplitWrapSeams(*store);
    EXPECT_EQ(o.SplitCount, 4);
    EXPECT_EQ(Corners(o.Faces[252]), (std::array<int, 3>{0, n + 500, n + 501}));
    EXPECT_EQ(Corners(o.Faces[253]), (std::array<int, 3>{0, n + 502, n + 503}));
}

struct LargeObjectCase {
    int vertices;
    int added;  // new vertices before the number 65535 is used up
};

TEST(SeamSplit, NewVertexNumbersStopAt65535) {
    const LargeObjectCase cases[] = {{65530, 6}, {65535, 1}, {65000, 10}};
    for (const LargeObjectCase& t : cases) {
        SCOPED_TRACE(t.vertices);
        // Ten seam faces, each with its own low vertex; every other vertex lies at 0.9.
        std::vector<float> u(static_cast<std::size_t>(t.vertices), 0.9f);
        for (int k = 2; k < 12; ++k) u[static_cast<std::size_t>(k)] = 0.125f;
        auto store = std::make_unique<SceneStore>();
        MeshObject& o = PutSeamMesh(*store, 0, u, OwnLowVertexFaces(10));
        ASSERT_EQ(o.VertexCapacity, t.vertices + 500);

        for (int save = 0; save < 2; ++save) {
            SplitWrapSeams(*store);
            EXPECT_EQ(o.NumVertex, t.vertices + t.added);
            for (int k = 0; k < 10; ++k) EXPECT_EQ(o.Faces[k].c, k < t.added ? t.vertices + k : 2 + k) << k;
        }
        EXPECT_LE(o.NumVertex, 65536);
    }
}

TEST(SeamSplit, FaceWithoutCornerAboveCentroidIsPassedOver) {
    // Only non-finite u values give such a face. It needs no room: with room for one new
    // vertex left, the seam face after it is still split.
    const std::array<float, 3> cases[] = {
        {QUIET_NAN, 0.0f, 1.0f}, {POSITIVE_INFINITY, 0.0f, 0.0f}, {POSITIVE_INFINITY, -POSITIVE_INFINITY, 0.0f}};
    for (const auto& bad : cases) {
        SCOPED_TRACE(Hex(bad[0]) + " " + Hex(bad[1]) + " " + Hex(bad[2]));
        auto store = std::make_unique<SceneStore>();
        MeshObject& o =
            PutSeamMesh(*store, 0, {bad[0], bad[1], bad[2], 0.875f, 0.9375f, 0.125f}, {{0, 1, 2, 0}, {3, 4, 5, 0}}, 1);
        SplitWrapSeams(*store);
        EXPECT_EQ(Corners(o.Faces[0]), (std::array<int, 3>{0, 1, 2}));
        EXPECT_EQ(Corners(o.Faces[1]), (std::array<int, 3>{3, 4, 6}));
        EXPECT_EQ(o.NumVertex, 7);
        EXPECT_EQ(o.UV[6].u, 1.125f);
    }
}

TEST(SeamSplit, FacesReachingPastNumVertexAreNoSeamFaces) {
    auto store = std::make_unique<SceneStore>();
    // Face 1 names vertex 3, beyond NumVertex 3 at the first save; the reserve entry holds
    // u 5.0 there, which would make it a seam face. Face 2 names a vertex beyond every array.
    MeshObject& o = PutSeamMesh(*store, 0, {0.875f, 0.9375f, 0.125f}, {{0, 1, 2, 0}, {2, 3, 2, 0}, {0, 60000, 2, 0}});
    o.UV[3] = {5.0f, 0.0f};

    SplitWrapSeams(*store);
    EXPECT_EQ(o.NumVertex, 4);
    EXPECT_EQ(Corners(o.Faces[0]), (std::array<int, 3>{0, 1, 3}));
    EXPECT_EQ(Corners(o.Faces[1]), (std::array<int, 3>{2, 3, 2}));
    EXPECT_EQ(Corners(o.Faces[2]), (std::array<int, 3>{0, 60000, 2}));
    EXPECT_EQ(o.UV[3].u, 1.125f);

    // Now vertex 3 exists: face 1 is (0.125, 1.125, 0.125), shift 2, and vertex 2 moves once.
    SplitWrapSeams(*store);
    EXPECT_EQ(o.NumVertex, 5);
    EXPECT_EQ(Corners(o.Faces[1]), (std::array<int, 3>{4, 3, 4}));
    EXPECT_EQ(o.UV[4].u, 2.125f);
    EXPECT_EQ(Corners(o.Faces[2]), (std::array<int, 3>{0, 60000, 2}));
}

// ---------------------------------------------------------------------------------------
// A real wrapped mapping

TEST(SeamSplit, RealFileStaysConsistentOverRepeatedSaves) {
    auto store = std::make_unique<SceneStore>();
    const auto load = testing::LoadPath(*store, testing::TestDataPath("celestia/toutatis.3ds"));
    ASSERT_TRUE(load.errors.empty());
    ASSERT_EQ(store->ObjectCount, 1);
    MeshObject& o = store->Objects[0];
    ASSERT_EQ(store->Rows[0].UVMap, 1);
    store->Rows[0].Wrap = 1;
    const int loaded = o.NumVertex;

    for (int save = 0; save < 3; ++save) {
        SCOPED_TRACE(save);
        const int numBefore = o.NumVertex;
        const std::vector<Face> before(o.Faces.get(), o.Faces.get() + o.NumFaces);
        const std::vector<TexCoord> uvBefore(o.UV.get(), o.UV.get() + numBefore);
        SplitWrapSeams(*store);
        EXPECT_GT(o.NumVertex, numBefore);  // this asteroid has faces that split on every save
        EXPECT_LE(o.NumVertex, o.VertexCapacity);
        int seamFaces = 0;
        for (int f = 0; f < o.NumFaces; ++f) {
            const Face& was = before[static_cast<std::size_t>(f)];
            const std::array<int, 3> now = Corners(o.Faces[f]);
            if (!IsSeamFace(uvBefore[was.a].u, uvBefore[was.b].u, uvBefore[was.c].u)) {
                ASSERT_EQ(now, Corners(was)) << f;
                continue;
            }
            ++seamFaces;
            for (int k = 0; k < 3; ++k) {
                if (now[k] == Corners(was)[k]) continue;
                ASSERT_GE(now[k], numBefore);
                ASSERT_LT(now[k], o.NumVertex);
                EXPECT_TRUE(IsCopyOf(o, now[k], Corners(was)[k]));
            }
        }
        EXPECT_LE(o.NumVertex - numBefore, 2 * seamFaces);
        for (int j = 0; j < numBefore; ++j) ASSERT_EQ(o.UV[j].u, uvBefore[static_cast<std::size_t>(j)].u) << j;
    }
    EXPECT_EQ(store->Rows[0].Vertices, loaded);
}

}  // namespace
}  // namespace trivert
