// --optimize: every real scene written in vertex cache order holds the same triangles (each
// corner's position, normal and texture coordinate, in the same turn) as written without it,
// its average cache miss ratio falls, and a second save leaves the order as the first left
// it; small objects show that faces keep their flags, unused vertices stay, and an object
// with a corner beyond its vertices is left alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <functional>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "export/WritersInternal.h"
#include "geometry/VertexCacheOrder.h"
#include "save/Save.h"
#include "save/SaveInternal.h"
#include "load/LoadScene.h"
#include "scene/StoreQueries.h"
#include "support/LargeScene.h"
#include "support/FileHelpers.h"
#include "support/LoadHelpers.h"
#include "support/Manifest.h"
#include "support/TestFolder.h"

// A build without meshoptimizer leaves the order as it is (geometry/VertexCacheOrder.h).
#ifdef TRIVERT_HAVE_MESHOPT

#include "support/VertexCache.h"

namespace trivert {
namespace {

namespace fs = std::filesystem;

// One corner as written: the bits of its position, normal and texture coordinate.
using Corner = std::array<std::uint32_t, 8>;
using Triangle = std::array<Corner, 3>;

std::uint32_t Bits(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

Corner CornerOf(const MeshObject& o, int v) {
    return {Bits(o.Vertex[v].x),  Bits(o.Vertex[v].y),  Bits(o.Vertex[v].z), Bits(o.Normals[v].x),
            Bits(o.Normals[v].y), Bits(o.Normals[v].z), Bits(o.UV[v].u),     Bits(o.UV[v].v)};
}

// The object's triangles in any order, each with its corners in turn, and its face flags.
struct Written {
    std::vector<Triangle> triangles;
    std::vector<std::pair<Triangle, int>> flagged;
    std::vector<Corner> vertices;
};

Written WrittenOf(const MeshObject& o) {
    Written w;
    for (int f = 0; f < UsableFaceCount(o); ++f) {
        const Face& face = o.Faces[f];
        const Triangle t{CornerOf(o, face.a), CornerOf(o, face.b), CornerOf(o, face.c)};
        w.triangles.push_back(t);
        w.flagged.push_back({t, face.flags});
    }
    for (int v = 0; v < UsableVertexCount(o); ++v) w.vertices.push_back(CornerOf(o, v));
    std::sort(w.triangles.begin(), w.triangles.end());
    std::sort(w.flagged.begin(), w.flagged.end());
    std::sort(w.vertices.begin(), w.vertices.end());
    return w;
}

// The real scenes: every .3ds file that loads, then every .obj, .gltf and .glb file under
// models/, relative to the test data folder.
std::vector<std::string> RealSceneFiles() {
    std::vector<std::string> files = testing::LoadableScenes();
    const fs::path root = testing::TestDataPath("");
    std::vector<std::string> models;
    std::error_code error;
    for (fs::recursive_directory_iterator it(root / "models", error), end; !error && it != end; it.increment(error)) {
        std::string extension = it->path().extension().string();
        for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (!it->is_regular_file() || (extension != ".obj" && extension != ".gltf" && extension != ".glb")) continue;
        models.push_back(fs::relative(it->path(), root).generic_string());
    }
    std::sort(models.begin(), models.end());
    files.insert(files.end(), models.begin(), models.end());
    return files;
}

// The scene loaded, every switch on, saved once (the binary file, into memory); null when
// the file does not load (lines or points only) or the save failed.
std::unique_ptr<SceneStore> Saved(const std::string& file, bool optimize) {
    auto store = std::make_unique<SceneStore>();
    if (!LoadSceneFile(*store, testing::TestDataPath(file)).Ok()) return nullptr;
    for (int i = 0; i < LiveObjectCount(*store); ++i) {
        store->Rows[i].UVMap = 1;
        store->Rows[i].Wrap = 1;
        store->Rows[i].Add = 1;
    }
    store->OptimizeOrder = optimize ? 1 : 0;
    StringSink sink;
    if (!SaveBinaryInto(*store, sink)) return nullptr;
    return store;
}

class OptimizedScene : public ::testing::TestWithParam<std::string> {};

TEST_P(OptimizedScene, SameTrianglesFewerCacheMisses) {
    if (!LoadSceneFile(*std::make_unique<SceneStore>(), testing::TestDataPath(GetParam())).Ok())
        GTEST_SKIP() << "the file does not load";
    const auto plain = Saved(GetParam(), false);
    const auto optimized = Saved(GetParam(), true);
    ASSERT_TRUE(plain && optimized);
    ASSERT_EQ(plain->ObjectCount, optimized->ObjectCount);
    for (int i = 0; i < LiveObjectCount(*plain); ++i) {
        const MeshObject& a = plain->Objects[i];
        const MeshObject& b = optimized->Objects[i];
        ASSERT_EQ(UsableVertexCount(a), UsableVertexCount(b)) << "object " << i;
        ASSERT_EQ(UsableFaceCount(a), UsableFaceCount(b)) << "object " << i;
        const Written x = WrittenOf(a), y = WrittenOf(b);
        EXPECT_TRUE(x.flagged == y.flagged) << "object " << i << ": the triangles or their flags differ";
        EXPECT_TRUE(x.vertices == y.vertices) << "object " << i << ": the vertices differ";
    }
    // Every vertex a face uses is transformed at least once: a scene already at that floor
    // cannot fall and must stay there; every other one must fall.
    const testing::CacheMisses before = testing::MeasureVertexCache(*plain);
    const testing::CacheMisses after = testing::MeasureVertexCache(*optimized);
    std::printf("%s: ACMR %.3f -> %.3f\n", GetParam().c_str(), before.Ratio(), after.Ratio());
    if (before.transformed <= before.floor) {
        EXPECT_EQ(after.transformed, before.transformed);
    } else {
        EXPECT_LT(after.transformed, before.transformed);
    }
}

INSTANTIATE_TEST_SUITE_P(RealScenes, OptimizedScene, ::testing::ValuesIn(RealSceneFiles()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
    std::string name = info.param;
    for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name + "_" + std::to_string(info.index);
});

// A second save of an optimised store writes it as the first did, so that an include file
// and a binary file saved one after the other list the same order.
TEST(OptimizedSave, SecondSaveKeepsTheOrder) {
    auto store = std::make_unique<SceneStore>();
    ASSERT_TRUE(LoadSceneFile(*store, testing::TestDataPath("celestia/gemini.3ds")).Ok());
    store->OptimizeOrder = 1;
    StringSink first, second;
    ASSERT_TRUE(SaveIncludeInto(*store, first));
    ASSERT_TRUE(SaveIncludeInto(*store, second));
    EXPECT_TRUE(first.text == second.text);
}

// A scene large enough that a save orders its objects on helper threads too: every exported
// object ends in cache order with the triangles it had, the one left out stays as loaded.
TEST(OptimizedSave, LargeSceneOnHelperThreads) {
    const build3ds::Bytes bytes = testing::LargeScene(6, 20000);
    const auto plain = testing::LoadedStore(bytes);
    const auto optimized = testing::LoadedStore(bytes);
    ASSERT_EQ(optimized->ObjectCount, 6);
    optimized->Rows[2].Add = 0;
    optimized->OptimizeOrder = 1;
    StringSink sink;
    ASSERT_TRUE(SaveBinaryInto(*optimized, sink));
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const MeshObject& a = plain->Objects[i];
        const MeshObject& b = optimized->Objects[i];
        EXPECT_EQ(b.CacheOrdered, i == 2 ? 0 : 1);
        const bool same = std::memcmp(a.Faces.get(), b.Faces.get(), sizeof(Face) * a.NumFaces) == 0;
        EXPECT_EQ(same, i == 2);
        const Written x = WrittenOf(a), y = WrittenOf(b);
        EXPECT_TRUE(x.flagged == y.flagged);
        EXPECT_TRUE(x.vertices == y.vertices);
    }
    EXPECT_LT(testing::MeasureVertexCache(*optimized).transformed, testing::MeasureVertexCache(*plain).transformed);
}

// A save to a file orders the objects while it writes them: every file it writes, with few
// objects or many, on one thread or several, is the one written after ordering them all
// first. A save that fails part-way leaves each object either ordered or marked as not, so
// that the next save writes the same file again.
class OrderWhileWriting : public testing::TestFolder {
protected:
    OrderWhileWriting() : TestFolder("trivert_order_") {}
};

TEST_F(OrderWhileWriting, WritesWhatOrderingFirstWrites) {
    struct Case {
        const char* what;
        std::function<std::unique_ptr<SceneStore>()> load;
    };
    const build3ds::Bytes helper = testing::LargeScene(6, 20000), threaded = testing::LargeScene(9, 20000);
    const Case cases[] =
        {
            {"few faces, no helper",
             [] {
        auto store = std::make_unique<SceneStore>();
        EXPECT_TRUE(LoadSceneFile(*store, testing::TestDataPath("celestia/gemini.3ds")).Ok());
        return store;
             }},
            {"a helper thread, one object left out",
             [&] {
        auto store = testing::LoadedStore(helper);
        store->Rows[2].Add = 0;
        return store;
             }},
               {"formatted by several threads", [&] { return testing::LoadedStore(threaded); }},
               };
    for (const Case& c : cases) {
        for (const bool include : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (include ? ", include file" : ", binary file"));
            const auto first = c.load();
            const auto reference = c.load();
            first->OptimizeOrder = reference->OptimizeOrder = 1;
            StringSink expected;
            ASSERT_TRUE(include ? SaveIncludeInto(*reference, expected) : SaveBinaryInto(*reference, expected));
            const auto save = include ? SaveIncludeFile : SaveBinaryFile;
            EXPECT_FALSE(save(*first, (dir / "missing" / "out").string(), nullptr).Ok());
            const fs::path path = dir / (include ? "out.h" : "out.zeb");
            ASSERT_TRUE(save(*first, path.string(), nullptr).Ok());
            EXPECT_TRUE(testing::ReadAll(path) == expected.text) << "the file differs";
            const auto fresh = c.load();
            fresh->OptimizeOrder = 1;
            ASSERT_TRUE(save(*fresh, path.string(), nullptr).Ok());
            EXPECT_TRUE(testing::ReadAll(path) == expected.text) << "the file differs";
        }
    }
}

// An object built from the vertices and faces given, with room for exactly them.
struct SmallObject {
    std::vector<Vec3> vertices;
    std::vector<Face> faces;
    std::unique_ptr<MeshObject> Make() const {
        auto o = std::make_unique<MeshObject>();
        const auto n = vertices.size();
        o->Vertex = AllocateZeroed<Vec3>(n);
        o->Normals = AllocateZeroed<Vec3>(n);
        o->UV = AllocateZeroed<TexCoord>(n);
        o->Faces = AllocateZeroed<Face>(faces.size());
        for (std::size_t v = 0; v < n; ++v) {
            o->Vertex[v] = vertices[v];
            o->Normals[v] = {0, 0, static_cast<float>(v)};
            o->UV[v] = {static_cast<float>(v) / 10, 1};
        }
        std::copy(faces.begin(), faces.end(), o->Faces.get());
        o->NumVertex = o->VertexCapacity = static_cast<int>(n);
        o->NumFaces = o->FaceCapacity = static_cast<int>(faces.size());
        return o;
    }
};

// A strip of quads listed column by column, so that the order of a cache differs.
SmallObject Strip(int columns) {
    SmallObject s;
    for (int x = 0; x <= columns; ++x) {
        s.vertices.push_back({static_cast<float>(x), 0, 0});
        s.vertices.push_back({static_cast<float>(x), 1, 0});
    }
    for (int x = columns - 1; x >= 0; --x) {
        const auto a = static_cast<std::uint16_t>(2 * x);
        s.faces.push_back({a, static_cast<std::uint16_t>(a + 2), static_cast<std::uint16_t>(a + 1),
                           static_cast<std::uint16_t>(x % 7)});
        s.faces.push_back({static_cast<std::uint16_t>(a + 1), static_cast<std::uint16_t>(a + 2),
                           static_cast<std::uint16_t>(a + 3), static_cast<std::uint16_t>(100 + x)});
    }
    return s;
}

TEST(VertexCacheOrder, SmallObjects) {
    struct Case {
        const char* what;
        SmallObject object;
        bool reordered;
    };
    SmallObject unused = Strip(6);
    unused.vertices.insert(unused.vertices.begin(), Vec3{9, 9, 9});  // vertex 0: no face uses it
    for (Face& f : unused.faces)
        f = {static_cast<std::uint16_t>(f.a + 1), static_cast<std::uint16_t>(f.b + 1),
             static_cast<std::uint16_t>(f.c + 1), f.flags};
    SmallObject twice = Strip(4);
    twice.faces.push_back(twice.faces[3]);
    twice.faces.back().flags = 55;  // the same corners as face 3, another flag
    SmallObject beyond = Strip(3);
    beyond.faces[2].b = static_cast<std::uint16_t>(beyond.vertices.size());
    const Case cases[] = {
        {"strip", Strip(8), true},
        {"unused vertex", unused, true},
        {"two faces alike", twice, true},
        {"corner beyond the vertices", beyond, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto o = c.object.Make();
        const Written before = WrittenOf(*o);
        const std::vector<Face> faces(o->Faces.get(), o->Faces.get() + o->NumFaces);
        const std::vector<Vec3> vertices(o->Vertex.get(), o->Vertex.get() + o->NumVertex);
        EXPECT_EQ(OrderForVertexCache(*o), c.reordered);
        // Working memory made for a smaller object takes the rest from the heap, alike.
        const auto other = c.object.Make();
        VertexCacheScratch small(1, 1);
        EXPECT_EQ(OrderForVertexCache(*other, small), c.reordered);
        EXPECT_EQ(0, std::memcmp(o->Faces.get(), other->Faces.get(), sizeof(Face) * o->NumFaces));
        EXPECT_EQ(0, std::memcmp(o->Vertex.get(), other->Vertex.get(), sizeof(Vec3) * o->NumVertex));
        EXPECT_EQ(o->NumVertex, static_cast<int>(c.object.vertices.size()));
        EXPECT_EQ(o->NumFaces, static_cast<int>(c.object.faces.size()));
        if (!c.reordered) {
            EXPECT_EQ(0, std::memcmp(faces.data(), o->Faces.get(), faces.size() * sizeof(Face)));
            EXPECT_EQ(0, std::memcmp(vertices.data(), o->Vertex.get(), vertices.size() * sizeof(Vec3)));
            continue;
        }
        const Written after = WrittenOf(*o);
        EXPECT_TRUE(before.flagged == after.flagged) << "the triangles or their flags differ";
        EXPECT_TRUE(before.vertices == after.vertices);
        // Vertices come in the order the faces first use them; an unused one comes last.
        int next = 0;
        for (int f = 0; f < o->NumFaces; ++f) {
            for (const int v : {o->Faces[f].a, o->Faces[f].b, o->Faces[f].c}) {
                EXPECT_LE(v, next) << "face " << f;
                next = std::max(next, v + 1);
            }
        }
        EXPECT_EQ(next, c.what == std::string("unused vertex") ? o->NumVertex - 1 : o->NumVertex);
    }
}

}  // namespace
}  // namespace trivert

#endif  // TRIVERT_HAVE_MESHOPT
