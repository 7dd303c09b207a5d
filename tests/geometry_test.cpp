// Load-time derived geometry: face and vertex normals, centres, planar texture coordinates.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "geometry/Geometry.h"
#include "geometry/GeometryInternal.h"
#include "scene/SceneStore.h"
#include "support/Build3ds.h"
#include "support/LoadHelpers.h"

namespace trivert {
namespace {

std::string Hex(float f) {
    char text[40];
    std::snprintf(text, sizeof text, "%a", static_cast<double>(f));
    return text;
}

std::string Hex(const Vec3& v) {
    std::string text = "(";
    text.append(Hex(v.x)).append(", ").append(Hex(v.y)).append(", ").append(Hex(v.z)).append(")");
    return text;
}

// Bit-for-bit equality, so that -0 differs from +0 and every rounding step counts.
::testing::AssertionResult SameBits(const Vec3& actual, const Vec3& expected) {
    const auto bits = [](float f) { return std::bit_cast<std::uint32_t>(f); };
    if (bits(actual.x) == bits(expected.x) && bits(actual.y) == bits(expected.y) &&
        bits(actual.z) == bits(expected.z)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "got " << Hex(actual) << ", expected " << Hex(expected);
}

// Gives object `index` the vertices and faces, with arrays sized as the mesh reader sizes
// them (vertex count + SPLIT_RESERVE); ObjectCount grows to include the object.
MeshObject& PutMesh(SceneStore& store, int index, const std::vector<Vec3>& vertices, const std::vector<Face>& faces) {
    MeshObject& o = store.Objects[index];
    const std::size_t capacity = vertices.size() + SPLIT_RESERVE;
    o.Vertex = AllocateZeroed<Vec3>(capacity);
    o.Normals = AllocateZeroed<Vec3>(capacity);
    o.UV = AllocateZeroed<TexCoord>(capacity);
    o.VertexCapacity = static_cast<int>(capacity);
    std::copy(vertices.begin(), vertices.end(), o.Vertex.get());
    o.Faces = AllocateZeroed<Face>(faces.size());
    o.FaceCapacity = static_cast<int>(faces.size());
    std::copy(faces.begin(), faces.end(), o.Faces.get());
    o.NumVertex = static_cast<int>(vertices.size());
    o.NumFaces = static_cast<int>(faces.size());
    store.ObjectCount = std::max(store.ObjectCount, index + 1);
    return o;
}

constexpr Vec3 ZERO_VALUE = {0.0f, 0.0f, 0.0f};

// ---------------------------------------------------------------------------------------
// ComputeFaceNormal

struct FaceNormalCase {
    const char* name;
    Vec3 a, b, c;
    Vec3 expected;
};

TEST(FaceNormal, WindingDegenerateTrianglesAndRounding) {
    const FaceNormalCase cases[] = {
        {"counter-clockwise in the xy plane", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.0f, 0.0f, 1.0f}},
        // x and y come out as (-1 * 0) - (0 * 0): negative zero.
        {"the same corners wound the other way", {0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {-0.0f, -0.0f, -1.0f}},
        // Cross product 1e-6 long: divided by the floor 0.00001, not by its length.
        {"shorter than the floor",
         {0, 0, 0},
         {0.001f, 0, 0},
         {0, 0.001f, 0},
         {0.0f, 0.0f, static_cast<float>(static_cast<double>(0.001f * 0.001f) / 0.00001)}},
        {"three corners at one point", {2, 3, 4}, {2, 3, 4}, {2, 3, 4}, ZERO_VALUE},
        {"collinear corners", {0, 0, 0}, {1, 1, 1}, {2, 2, 2}, ZERO_VALUE},
        // Products and differences rounded to float, length and division in double: both an
        // all-double and an all-float computation give other bits in y or z.
        {"float cross product, double length",
         {-1.6f, -2.5f, -0.6f},
         {-1.9f, -0.7f, -0.9f},
         {1.0f, -0.6f, 2.7f},
         {0x1.8e6c02p-1f, 0x1.9b463ap-6f, -0x1.414ed6p-1f}},
    };
    auto store = std::make_unique<SceneStore>();
    for (const FaceNormalCase& t : cases) {
        SCOPED_TRACE(t.name);
        PutMesh(*store, 0, {t.a, t.b, t.c}, {{0, 1, 2, 0}});
        Vec3 out = {9.0f, 9.0f, 9.0f};
        ComputeFaceNormal(*store, 0, 0, 1, 2, out);
        EXPECT_TRUE(SameBits(out, t.expected));
    }
}

// ---------------------------------------------------------------------------------------
// ComputeVertexNormals

TEST(VertexNormals, FlatQuadGivesEveryVertexThePlaneNormal) {
    // The plane z = x, two triangles sharing the edge 0-2, wound the same way.
    auto store = std::make_unique<SceneStore>();
    PutMesh(*store, 0, {{0, 0, 0}, {1, 0, 1}, {1, 1, 1}, {0, 1, 0}}, {{0, 1, 2, 0}, {0, 2, 3, 0}});
    ComputeVertexNormals(*store);
    // Each face gives (-1, 0, 1) / sqrt 2 rounded to float; the vertex pass renormalises it.
    const float f = static_cast<float>(-1.0 / std::sqrt(2.0));
    const double len = std::sqrt(static_cast<double>(f) * f + static_cast<double>(f) * f);
    const Vec3 expected = {static_cast<float>(f / len), 0.0f, static_cast<float>(-f / len)};
    for (int j = 0; j < 4; ++j) {
        SCOPED_TRACE(j);
        EXPECT_TRUE(SameBits(store->Objects[0].Normals[j], expected));
    }
}

// Vertex 0 sits in two proper triangles; what else touches it decides its use count. The
// sum of the two face normals divided by 3 and by 2 renormalises to different floats.
struct UseCountCase {
    const char* name;
    std::vector<Face> extraFaces;
    Vec3 expected;
};

TEST(VertexNormals, UseCountOfDegenerateAndOutOfRangeFaces) {
    const Vec3 countTwo = {0x1.fbf1e8p-2f, -0x1.6c2536p-2f, -0x1.959356p-1f};
    const Vec3 countThree = {0x1.fbf1e8p-2f, -0x1.6c2534p-2f, -0x1.959356p-1f};
    const UseCountCase cases[] = {
        {"two proper faces", {}, countTwo},
        // Vertices 4 and 5 lie on vertex 0: the face adds (0, 0, 0) but counts.
        {"a face whose corners are one point counts", {{0, 4, 5, 0}}, countThree},
        // Vertex 6 is past NumVertex (its entry in the reserve holds a position): the face
        // adds nothing and counts for none of its corners.
        {"a face reaching past NumVertex is skipped", {{0, 1, 6, 0}}, countTwo},
    };
    for (const UseCountCase& t : cases) {
        SCOPED_TRACE(t.name);
        auto store = std::make_unique<SceneStore>();
        std::vector<Face> faces = {{0, 1, 2, 0}, {0, 2, 3, 0}};
        faces.insert(faces.end(), t.extraFaces.begin(), t.extraFaces.end());
        MeshObject& o = PutMesh(
            *store, 0, {{0, 0, 0}, {-1.4f, 0.8f, 0.7f}, {1.9f, 0.2f, 1.1f}, {-2.2f, 0.0f, 0.1f}, {0, 0, 0}, {0, 0, 0}},
            faces);
        o.Vertex[6] = {5.0f, -7.0f, 3.0f};
        ComputeVertexNormals(*store);
        EXPECT_TRUE(SameBits(o.Normals[0], t.expected));
    }
}

TEST(VertexNormals, UnusedAndCancellingVerticesGetPositiveZero) {
    auto store = std::make_unique<SceneStore>();
    // Vertices 0-2: one triangle in both windings, so the face normals cancel exactly.
    // Vertex 3 is used by no face.
    MeshObject& o = PutMesh(*store, 0, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {4, 4, 4}}, {{0, 1, 2, 0}, {0, 2, 1, 0}});
    for (int j = 0; j < 4; ++j) o.Normals[j] = {7.0f, 7.0f, 7.0f};
    ComputeVertexNormals(*store);
    for (int j = 0; j < 4; ++j) {
        SCOPED_TRACE(j);
        EXPECT_TRUE(SameBits(o.Normals[j], ZERO_VALUE));
    }
}

TEST(VertexNormals, EachObjectStartsFromZeroSums) {
    // Object 0 is larger than object 1 and object 2 larger again: vertex 3 of object 1 is
    // unused there although vertex 3 of object 0 collected a normal.
    auto store = std::make_unique<SceneStore>();
    PutMesh(*store, 0, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 2, 0}},
            {{0, 1, 2, 0}, {1, 3, 2, 0}, {3, 4, 2, 0}});
    PutMesh(*store, 1, {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {9, 9, 9}}, {{0, 1, 2, 0}});
    std::vector<Vec3> many(20, Vec3{0, 0, 0});
    many[1] = {0, 0, 1};
    many[2] = {0, 1, 0};
    PutMesh(*store, 2, many, {{0, 1, 2, 0}});
    ComputeVertexNormals(*store);
    for (int j = 0; j < 4; ++j) {
        SCOPED_TRACE(j);
        EXPECT_TRUE(SameBits(store->Objects[0].Normals[j], {0.0f, 0.0f, 1.0f}));
    }
    for (int j = 0; j < 3; ++j) EXPECT_TRUE(SameBits(store->Objects[1].Normals[j], {0.0f, 0.0f, -1.0f}));
    EXPECT_TRUE(SameBits(store->Objects[1].Normals[3], ZERO_VALUE));
    for (int j = 0; j < 3; ++j) EXPECT_TRUE(SameBits(store->Objects[2].Normals[j], {-1.0f, 0.0f, 0.0f}));
    for (int j = 3; j < 20; ++j) EXPECT_TRUE(SameBits(store->Objects[2].Normals[j], ZERO_VALUE));
}

TEST(VertexNormals, ObjectsWithoutFacesOrVerticesAreLeftAlone) {
    auto store = std::make_unique<SceneStore>();
    MeshObject& noFaces = PutMesh(*store, 0, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {});
    noFaces.Normals[0] = {7.0f, 7.0f, 7.0f};
    // An object with faces but no vertices: its corners reach nothing.
    MeshObject& noVertices = PutMesh(*store, 1, {}, {{0, 1, 2, 0}});
    PutMesh(*store, 2, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2, 0}});
    ComputeVertexNormals(*store);
    EXPECT_TRUE(SameBits(noFaces.Normals[0], {7.0f, 7.0f, 7.0f}));
    EXPECT_TRUE(SameBits(noVertices.Normals[0], ZERO_VALUE));
    EXPECT_TRUE(SameBits(store->Objects[2].Normals[2], {0.0f, 0.0f, 1.0f}));
}

// ---------------------------------------------------------------------------------------
// ComputeCenters

TEST(Centers, ObjectWithoutVerticesCountsAsOriginAndKeepsItsCenter) {
    auto store = std::make_unique<SceneStore>();
    PutMesh(*store, 0, {{1, 3, 5}, {3, 5, 7}}, {});
    MeshObject& empty = PutMesh(*store, 1, {}, {});
    empty.Center = {9.0f, 9.0f, 9.0f};
    ComputeCenters(*store);
    EXPECT_TRUE(SameBits(store->Objects[0].Center, {2.0f, 4.0f, 6.0f}));
    EXPECT_TRUE(SameBits(empty.Center, {9.0f, 9.0f, 9.0f}));
    EXPECT_TRUE(SameBits(store->GroupCenter, {1.0f, 2.0f, 3.0f}));
}

TEST(Centers, SumsAreDouble) {
    auto store = std::make_unique<SceneStore>();
    // In float, 2^24 + 1 + 1 - 2^24 sums to 0; in double to 2, so x is 0.5.
    PutMesh(*store, 0, {{16777216.0f, 0, 0}, {1, 0, 0}, {1, 0, 0}, {-16777216.0f, 0, 0}}, {});
    PutMesh(*store, 1, {{16777216.0f, 0, 0}}, {});
    PutMesh(*store, 2, {{1, 0, 0}}, {});
    ComputeCenters(*store);
    EXPECT_TRUE(SameBits(store->Objects[0].Center, {0.5f, 0.0f, 0.0f}));
    // (0.5 + 2^24 + 1) / 3 in double is 5592405.833..., which rounds to the float 5592406;
    // float sums would give 5592405.5.
    EXPECT_TRUE(SameBits(store->GroupCenter, {5592406.0f, 0.0f, 0.0f}));
}

TEST(Centers, NoObjectsGiveGroupCenterAtOrigin) {
    auto store = std::make_unique<SceneStore>();
    store->GroupCenter = {5.0f, 5.0f, 5.0f};
    ComputeCenters(*store);
    EXPECT_TRUE(SameBits(store->GroupCenter, ZERO_VALUE));
}

// ---------------------------------------------------------------------------------------
// GeneratePlanarUVs

struct PlanarCase {
    const char* name;
    std::vector<float> x;
    std::vector<float> expectedU;
};

TEST(PlanarUV, UFollowsXBetweenItsExtremes) {
    const PlanarCase cases[] = {
        {"all vertices at one x", {2.5f, 2.5f, 2.5f}, {0.0f, 0.0f, 0.0f}},
        {"x at -1, 0 and 3", {-1.0f, 0.0f, 3.0f}, {0.0f, 0.25f, 1.0f}},
        {"extremes found anywhere in the list", {0.0f, 3.0f, -1.0f, 1.0f}, {0.25f, 1.0f, 0.0f, 0.5f}},
        // Scale and products in double: the largest x maps exactly to 1 (float arithmetic
        // gives 0x1.fffffep-1 here) and the others as computed below.
        {"double arithmetic",
         {-2.58f, 0.3f, 1.25f},
         {0.0f,
          static_cast<float>((0.3f - static_cast<double>(-2.58f)) * (1.0 / (1.25f - static_cast<double>(-2.58f)))),
          1.0f}},
        // A range that float cannot hold exactly: 1.1f - -0.3f is 1.4000000357627869 in
        // double, 1.4000000953674316 in float (which gives 0x1.333332p-1 and 0x1.fffffep-1).
        {"x range not exact in float", {-0.3f, 0.54f, 1.1f}, {0.0f, 0x1.333334p-1f, 1.0f}},
        // A range beyond float: in float it would be infinite and every u 0.
        {"x range beyond float", {-3e38f, 0.0f, 3e38f}, {0.0f, 0.5f, 1.0f}},
    };
    for (const PlanarCase& t : cases) {
        SCOPED_TRACE(t.name);
        auto store = std::make_unique<SceneStore>();
        std::vector<Vec3> vertices;
        for (std::size_t j = 0; j < t.x.size(); ++j) {
            vertices.push_back({t.x[j], static_cast<float>(j) * 3.0f, -static_cast<float>(j)});
        }
        MeshObject& o = PutMesh(*store, 0, vertices, {{0, 1, 2, 0}});
        for (std::size_t j = 0; j < t.x.size(); ++j) o.UV[j] = {7.0f, 7.0f};
        GeneratePlanarUVs(*store);
        for (std::size_t j = 0; j < t.x.size(); ++j) {
            SCOPED_TRACE(j);
            EXPECT_EQ(Hex(o.UV[j].u), Hex(t.expectedU[j]));
            EXPECT_EQ(Hex(o.UV[j].v), Hex(0.0f));
        }
    }
}

TEST(PlanarUV, MeshesWithFileCoordinatesOrWithoutFacesAreLeftAlone) {
    auto store = std::make_unique<SceneStore>();
    MeshObject& fromFile = PutMesh(*store, 0, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2, 0}});
    fromFile.HasTexVerts = 1;
    MeshObject& noFaces = PutMesh(*store, 1, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {});
    PutMesh(*store, 2, {}, {{0, 1, 2, 0}});
    for (int j = 0; j < 3; ++j) {
        fromFile.UV[j] = {0.5f, 0.75f};
        noFaces.UV[j] = {0.5f, 0.75f};
    }
    GeneratePlanarUVs(*store);
    for (int j = 0; j < 3; ++j) {
        EXPECT_EQ(fromFile.UV[j].u, 0.5f);
        EXPECT_EQ(fromFile.UV[j].v, 0.75f);
        EXPECT_EQ(noFaces.UV[j].u, 0.5f);
    }
    EXPECT_EQ(fromFile.HasTexVerts, 1);
}

// ---------------------------------------------------------------------------------------
// The passes as the loader runs them

TEST(LoadGeometry, LoaderFillsNormalsCentresAndPlanarUVs) {
    using namespace build3ds;
    // No materials at all; one mesh without texture coordinates, one with them, one
    // without faces.
    auto store = testing::LoadedStore(File({Mdata({
        Mesh("plain",
             {PointArray({{0, 0, 0}, {4, 0, 0}, {0, 4, 0}, {4, 4, 0}}), FaceArray({{0, 1, 2, 0}, {1, 3, 2, 0}})}),
        Mesh("mapped", {PointArray({{0, 0, 0}, {4, 0, 0}, {0, 4, 0}}),
                        TexVerts({{0.1f, 0.2f}, {0.3f, 0.4f}, {0.5f, 0.6f}}), FaceArray({{0, 2, 1, 0}})}),
        Mesh("points", {PointArray({{1, 1, 1}, {3, 3, 3}})}),
    })}));
    ASSERT_EQ(store->ObjectCount, 3);
    ASSERT_EQ(store->MaterialCount, 0);
    const MeshObject& plain = store->Objects[0];
    for (int j = 0; j < 4; ++j) EXPECT_TRUE(SameBits(plain.Normals[j], {0.0f, 0.0f, 1.0f}));
    const float expectedU[] = {0.0f, 1.0f, 0.0f, 1.0f};
    for (int j = 0; j < 4; ++j) {
        EXPECT_EQ(plain.UV[j].u, expectedU[j]);
        EXPECT_EQ(plain.UV[j].v, 0.0f);
    }
    EXPECT_TRUE(SameBits(plain.Center, {2.0f, 2.0f, 0.0f}));
    EXPECT_EQ(store->Rows[0].UVMap, 0);  // generated coordinates leave the switch off

    const MeshObject& mapped = store->Objects[1];
    EXPECT_TRUE(SameBits(mapped.Normals[0], {0.0f, 0.0f, -1.0f}));
    EXPECT_EQ(mapped.UV[0].u, 0.1f);
    EXPECT_EQ(mapped.UV[2].v, 0.6f);

    // Without faces: a centre, and arrays that read as zero.
    const MeshObject& points = store->Objects[2];
    EXPECT_TRUE(SameBits(points.Center, {2.0f, 2.0f, 2.0f}));
    for (int j = 0; j < 2; ++j) {
        EXPECT_TRUE(SameBits(points.Normals[j], ZERO_VALUE));
        EXPECT_EQ(std::bit_cast<std::uint32_t>(points.UV[j].u), 0u);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(points.UV[j].v), 0u);
    }
    // Centres (2, 2, 0), (4/3, 4/3, 0) and (2, 2, 2), each stored as float, summed in
    // double and divided by 3.
    const float third = static_cast<float>((2.0 + static_cast<double>(static_cast<float>(4.0 / 3.0)) + 2.0) / 3.0);
    EXPECT_TRUE(SameBits(store->GroupCenter, {third, third, static_cast<float>(2.0 / 3.0)}));
}

TEST(LoadGeometry, FileWithoutObjectsLeavesGroupCenterAtOrigin) {
    using namespace build3ds;
    auto store = std::make_unique<SceneStore>();
    store->GroupCenter = {3.0f, 3.0f, 3.0f};
    const auto load = testing::LoadBytes(*store, File({Mdata({MatEntry({MatName("RED")})})}));
    EXPECT_TRUE(load.errors.empty());
    EXPECT_EQ(store->ObjectCount, 0);
    EXPECT_TRUE(SameBits(store->GroupCenter, ZERO_VALUE));
}

// Vertex normals the slow way, one vertex at a time: face normals from ComputeFaceNormal,
// float sums in face order, the mean, then the length in double.
std::vector<Vec3> ReferenceNormals(const SceneStore& store, int index) {
    const MeshObject& o = store.Objects[index];
    std::vector<Vec3> result(static_cast<std::size_t>(o.NumVertex));
    std::vector<Vec3> faceNormals(static_cast<std::size_t>(o.NumFaces));
    for (int f = 0; f < o.NumFaces; ++f) {
        const Face face = o.Faces[f];
        if (face.a >= o.NumVertex || face.b >= o.NumVertex || face.c >= o.NumVertex) continue;
        ComputeFaceNormal(store, index, face.a, face.b, face.c, faceNormals[static_cast<std::size_t>(f)]);
    }
    for (int v = 0; v < o.NumVertex; ++v) {
        float x = 0.0f, y = 0.0f, z = 0.0f;
        int count = 0;
        for (int f = 0; f < o.NumFaces; ++f) {
            const Face face = o.Faces[f];
            if (face.a >= o.NumVertex || face.b >= o.NumVertex || face.c >= o.NumVertex) continue;
            const Vec3 n = faceNormals[static_cast<std::size_t>(f)];
            for (const int corner : {int{face.a}, int{face.b}, int{face.c}}) {
                if (corner != v) continue;
                x += n.x;
                y += n.y;
                z += n.z;
                ++count;
            }
        }
        const float c = static_cast<float>(count == 0 ? 1 : count);
        const Vec3 mean = {x / c, y / c, z / c};
        const double len = std::sqrt(static_cast<double>(mean.x) * mean.x + static_cast<double>(mean.y) * mean.y +
                                     static_cast<double>(mean.z) * mean.z);
        const double d = (len == 0.0 || std::isnan(len)) ? 0.001 : len;
        result[static_cast<std::size_t>(v)] = {static_cast<float>(mean.x / d), static_cast<float>(mean.y / d),
                                               static_cast<float>(mean.z / d)};
    }
    return result;
}

// A scene of many irregular objects: odd and even vertex and face counts, repeated points
// (zero-area faces), tiny faces below the length floor, faces reaching past the vertex
// list, a NaN or a huge point in some objects, and texture coordinates on every third
// object.
build3ds::Bytes IrregularScene(int objects) {
    using namespace build3ds;
    std::uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    std::vector<Chunk> meshes;
    for (int i = 0; i < objects; ++i) {
        const int vertexCount = 40 + 7 * i;
        const int faceCount = 2 * vertexCount + (i % 3);
        std::vector<V3> points;
        for (int j = 0; j < vertexCount; ++j) {
            if (i % 4 == 2 && j == vertexCount / 2) {
                points.push_back({std::numeric_limits<float>::quiet_NaN(), 1.0f, 2.0f});  // a damaged point
            } else if (i % 4 == 3 && j == vertexCount / 3) {
                points.push_back({1e20f, -1e20f, 3.0f});  // cross products overflow to infinity
            } else if (j % 11 == 5) {
                points.push_back(points[static_cast<std::size_t>(j - 1)]);  // a repeated point
            } else if (j % 13 == 7) {
                const V3 p = points[static_cast<std::size_t>(j - 1)];
                points.push_back({p.x + 1e-6f, p.y, p.z});  // a point almost on the previous one
            } else {
                const auto coordinate = [&next] { return static_cast<float>(next() % 20001) / 100.0f - 100.0f; };
                const float px = coordinate();
                const float py = coordinate();
                const float pz = coordinate();
                points.push_back({px, py, pz});
            }
        }
        std::vector<F4> faces;
        for (int f = 0; f < faceCount; ++f) {
            const auto corner = [&] {
                return static_cast<std::uint16_t>(next() % static_cast<std::uint32_t>(vertexCount));
            };
            const std::uint16_t a = corner();
            const std::uint16_t b = f % 17 == 3 ? static_cast<std::uint16_t>(vertexCount + 2) : corner();
            const std::uint16_t c = corner();
            faces.push_back({a, b, c, 0});
        }
        std::vector<Chunk> chunks = {PointArray(points)};
        if (i % 3 == 1) {
            std::vector<UV2> uvs;
            for (int j = 0; j < vertexCount; ++j) uvs.push_back({static_cast<float>(j) / 64.0f, 0.5f});
            chunks.push_back(TexVerts(uvs));
        }
        chunks.push_back(FaceArray(faces));
        meshes.push_back(Mesh(std::string("m").append(std::to_string(i)), std::move(chunks)));
    }
    return File({Mdata(std::move(meshes))});
}

std::vector<std::uint32_t> GeometryBits(const SceneStore& store) {
    std::vector<std::uint32_t> bits;
    const auto put = [&bits](float f) { bits.push_back(std::bit_cast<std::uint32_t>(f)); };
    for (int i = 0; i < store.ObjectCount; ++i) {
        const MeshObject& o = store.Objects[i];
        for (int j = 0; j < o.VertexCapacity; ++j) {
            put(o.Normals[j].x), put(o.Normals[j].y), put(o.Normals[j].z);
            put(o.UV[j].u), put(o.UV[j].v);
        }
        put(o.Center.x), put(o.Center.y), put(o.Center.z);
    }
    put(store.GroupCenter.x), put(store.GroupCenter.y), put(store.GroupCenter.z);
    return bits;
}

// Holds the normal pass to the SSE2 baseline (or not) while it lives.
struct BaselineVectors {
    explicit BaselineVectors(bool on) { geometry_detail::UseBaselineVectorsOnly(on); }
    ~BaselineVectors() { geometry_detail::UseBaselineVectorsOnly(false); }
    BaselineVectors(const BaselineVectors&) = delete;
    BaselineVectors& operator=(const BaselineVectors&) = delete;
};

// Objects of 40 to 313 vertices and 80 to 628 faces, on both sides of the pass's batch
// size, with the widest vector unit and with the SSE2 baseline.
TEST(LoadGeometry, NormalsMatchTheOneVertexAtATimeReference) {
    const build3ds::Bytes scene = IrregularScene(40);
    for (const bool baseline : {false, true}) {
        SCOPED_TRACE(baseline ? "SSE2 baseline" : "widest vector unit");
        std::unique_ptr<SceneStore> store;
        {
            const BaselineVectors vectors(baseline);
            store = testing::LoadedStore(scene);
        }
        ASSERT_EQ(store->ObjectCount, 40);
        for (int i = 0; i < store->ObjectCount; ++i) {
            SCOPED_TRACE(i);
            const std::vector<Vec3> expected = ReferenceNormals(*store, i);
            for (int j = 0; j < store->Objects[i].NumVertex; ++j) {
                ASSERT_TRUE(SameBits(store->Objects[i].Normals[j], expected[static_cast<std::size_t>(j)]))
                    << "vertex " << j;
            }
            // The reserve stays zero.
            for (int j = store->Objects[i].NumVertex; j < store->Objects[i].VertexCapacity; ++j) {
                ASSERT_TRUE(SameBits(store->Objects[i].Normals[j], ZERO_VALUE)) << "vertex " << j;
            }
        }
    }
}

// The loader derives objects on several threads while it reads; the result must be the
// one of the passes over the whole store, run one after the other.
TEST(LoadGeometry, ThreadedLoadEqualsTheWholeStorePasses) {
    std::vector<std::unique_ptr<SceneStore>> stores;
    stores.push_back(testing::LoadedStore(IrregularScene(60)));
    for (const char* name : {"celestia/apollo.3ds", "celestia/mercury7.3ds", "assimp/cubes_with_alpha.3DS",
                             "online3dviewer/cube_hierarchy.3ds"}) {
        stores.push_back(std::make_unique<SceneStore>());
        testing::LoadPath(*stores.back(), testing::TestDataPath(name));
    }
    for (const auto& store : stores) {
        SCOPED_TRACE(store->LoadedFileName);
        ASSERT_GT(store->ObjectCount, 0);
        const std::vector<std::uint32_t> loaded = GeometryBits(*store);
        ComputeVertexNormals(*store);
        ComputeCenters(*store);
        GeneratePlanarUVs(*store);
        EXPECT_TRUE(loaded == GeometryBits(*store));
    }
}

}  // namespace
}  // namespace trivert
