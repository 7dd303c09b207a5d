// Loading: the triangle-mesh reader and the material reader.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>

#include "support/Build3ds.h"
#include "support/LoadHelpers.h"

namespace trivert {
namespace {

using namespace build3ds;
using testing::LoadedStore;

// Gives the bit pattern of a float, so that a comparison notices a difference in the last bit and
// tells 0 from -0.
std::uint32_t Bits(float f) {
    return std::bit_cast<std::uint32_t>(f);
}

const std::vector<V3> BOX_POINTS = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                    {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
// One entry per box point. The values differ enough to show a mix-up of entries, and the last v of
// 2 shows that coordinates outside 0 to 1 are kept.
const std::vector<UV2> BOX_UV = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.5f, 0}, {0.25f, 1}, {0.75f, 0.5f}, {0.125f, 2}};
// Three corner indices into BOX_POINTS and then the face flags. Only the first face has flags
// other than 0, which ReadsTheBox checks.
const std::vector<F4> BOX_FACES = {{0, 1, 2, 7}, {0, 2, 3, 0}, {4, 5, 6, 0}, {4, 6, 7, 0}, {0, 1, 5, 0}, {0, 5, 4, 0},
                                   {1, 2, 6, 0}, {1, 6, 5, 0}, {2, 3, 7, 0}, {2, 7, 6, 0}, {3, 0, 4, 0}, {3, 4, 7, 0}};

// The count check does not stop the test. The reference points into the store, so the store has to
// outlive it.
const MeshObject& OnlyObject(const SceneStore& store) {
    EXPECT_EQ(store.ObjectCount, 1);
    return store.Objects[0];
}

TEST(MeshReader, ReadsTheBox) {
    auto store = LoadedStore(File(
        {Mdata({Mesh("box", {PointArray(BOX_POINTS), TexVerts(BOX_UV), FaceArray(BOX_FACES, {MatGroup("WOOD")})})})}));
    const MeshObject& o = OnlyObject(*store);
    EXPECT_EQ(o.NumVertex, 8);
    EXPECT_EQ(o.NumFaces, 12);
    EXPECT_STREQ(o.MaterialName, "WOOD");
    EXPECT_EQ(o.HasTexVerts, 1);
    EXPECT_EQ(store->Rows[0].UVMap, 1);
    // Room is kept for 500 vertices beyond those in the file: 8 + 500 = 508.
    EXPECT_EQ(o.VertexCapacity, 508);
    for (int j = 0; j < 8; ++j) {
        EXPECT_EQ(o.Vertex[j].x, BOX_POINTS[j].x);
        EXPECT_EQ(o.Vertex[j].z, BOX_POINTS[j].z);
        EXPECT_EQ(o.UV[j].u, BOX_UV[j].u);
        EXPECT_EQ(o.UV[j].v, BOX_UV[j].v);
    }
    const Face f = o.Faces[0];
    EXPECT_EQ(f.a, 0);
    EXPECT_EQ(f.b, 1);
    EXPECT_EQ(f.c, 2);
    EXPECT_EQ(f.flags, 7);
}

// The row's switch follows HasTexVerts, and a face list without a material group leaves the name
// as the text "NULL".
TEST(MeshReader, WithoutTexVertsTheUVMapSwitchStartsOff) {
    auto store = LoadedStore(File({Mdata({Mesh("box", {PointArray(BOX_POINTS), FaceArray(BOX_FACES)})})}));
    EXPECT_EQ(OnlyObject(*store).HasTexVerts, 0);
    EXPECT_EQ(store->Rows[0].UVMap, 0);
    EXPECT_STREQ(store->Objects[0].MaterialName, "NULL");
}

// Only the first sub-chunk is looked at: with a smoothing group in front, "WOOD" is not found and
// the name stays "NULL". Spaces become underscores and names are cut to 16 characters, but a
// leading digit stays. The table row has to show the same name as the object.
TEST(MeshReader, MaterialNameComesFromTheFirstSubChunkOfTheFaceList) {
    struct Case {
        std::vector<Chunk> faceChildren;
        std::string expected;
    } cases[] = {
        {{SmoothGroup(12), MatGroup("WOOD")}, "NULL"},
        {{MatGroup("First"), MatGroup("Second")}, "First"},
        {{MatGroup("Red Brick")}, "Red_Brick"},
        {{MatGroup("ABCDEFGHIJKLMNOPQRST")}, "ABCDEFGHIJKLMNOP"},
        {{MatGroup("1stCoat")}, "1stCoat"},
        {{}, "NULL"},
    };
    for (const Case& c : cases) {
        auto store =
            LoadedStore(File({Mdata({Mesh("box", {PointArray(BOX_POINTS), FaceArray(BOX_FACES, c.faceChildren)})})}));
        EXPECT_STREQ(OnlyObject(*store).MaterialName, c.expected.c_str());
        EXPECT_STREQ(store->Rows[0].Material, c.expected.c_str());
    }
}

// The texture coordinates come after the faces and a 48-byte chunk 0x4160, and must still be read
// in full up to the last entry.
TEST(MeshReader, SubChunkOrderDoesNotMatterOnceThePointsAreRead) {
    auto store = LoadedStore(File({Mdata(
        {Mesh("box", {PointArray(BOX_POINTS), FaceArray(BOX_FACES), Make(0x4160, Bytes(48, 0)), TexVerts(BOX_UV)})})}));
    EXPECT_EQ(OnlyObject(*store).HasTexVerts, 1);
    EXPECT_EQ(store->Objects[0].UV[7].v, 2.0f);
}

// A point list with no entries still allocates the arrays with the full reserve. This differs from
// a mesh that has no point list, where the next test expects null pointers.
TEST(MeshReader, EmptyPointArrayStillGetsTheReserve) {
    auto store = LoadedStore(File({Mdata({Mesh("e", {PointArray({})})})}));
    const MeshObject& o = OnlyObject(*store);
    EXPECT_EQ(o.NumVertex, 0);
    EXPECT_EQ(o.VertexCapacity, SPLIT_RESERVE);
    EXPECT_NE(o.Vertex, nullptr);
    EXPECT_NE(o.UV, nullptr);
}

TEST(MeshReader, MeshWithoutPointsHasNoArrays) {
    auto store = LoadedStore(File({Mdata({Mesh("e", {Make(0x4111)})})}));
    const MeshObject& o = OnlyObject(*store);
    EXPECT_EQ(o.NumVertex, 0);
    EXPECT_EQ(o.Vertex, nullptr);
    EXPECT_EQ(o.Faces, nullptr);
}

// The eight texture coordinates arrive before there are vertices to hold them. If they were
// counted, NumVertex would be 8 instead of 3.
TEST(MeshReader, TexVertsBeforeThePointsAreIgnored) {
    auto store = LoadedStore(File({Mdata(
        {Mesh("t", {TexVerts(BOX_UV), PointArray({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}), FaceArray({{0, 1, 2, 0}})})})}));
    const MeshObject& o = OnlyObject(*store);
    EXPECT_EQ(o.HasTexVerts, 0);
    EXPECT_EQ(o.NumVertex, 3);
}

TEST(MeshReader, TexVertsCountDecidesNumVertexWithinTheCapacity) {
    struct Case {
        int points, texVerts, numVertex;
    } cases[] = {{8, 8, 8}, {8, 4, 4}, {8, 20, 20}, {2, 502, 502}, {2, 900, 502}, {0, 600, 500}};
    for (const Case& c : cases) {
        std::vector<V3> points(c.points, V3{1, 2, 3});
        std::vector<UV2> uv(c.texVerts);
        // Each u equals its index, so the check of the last kept entry shows that the list was
        // neither shifted nor cut too early.
        for (int i = 0; i < c.texVerts; ++i) uv[i] = {static_cast<float>(i), 0.5f};
        auto store = LoadedStore(File({Mdata({Mesh("t", {PointArray(points), TexVerts(uv)})})}));
        const MeshObject& o = OnlyObject(*store);
        EXPECT_EQ(o.NumVertex, c.numVertex) << c.points << "/" << c.texVerts;
        EXPECT_EQ(o.UV[c.numVertex - 1].u, static_cast<float>(c.numVertex - 1));
        EXPECT_EQ(store->Rows[0].Vertices, c.numVertex);
        if (c.texVerts > c.points) {
            // Vertices added by a longer texture list have no point in the file and must read as
            // zero.
            EXPECT_EQ(o.Vertex[c.points].x, 0.0f);
        }
    }
}

// A second point list drops the first: 2 points, capacity 502, and fresh texture coordinates.
// HasTexVerts keeps its 1 from the earlier list. The second face list starts with a smoothing
// group, which sets no name, so "A" from the first one remains.
TEST(MeshReader, LaterListsReplaceEarlierOnes) {
    auto store = LoadedStore(
        File({Mdata({Mesh("r", {PointArray(BOX_POINTS), TexVerts(BOX_UV), FaceArray(BOX_FACES, {MatGroup("A")}),
                                PointArray({{5, 6, 7}, {8, 9, 10}}), FaceArray({{1, 0, 1, 3}}, {SmoothGroup(1)})})})}));
    const MeshObject& o = OnlyObject(*store);
    EXPECT_EQ(o.NumVertex, 2);
    EXPECT_EQ(o.VertexCapacity, 502);
    EXPECT_EQ(o.HasTexVerts, 1);
    EXPECT_EQ(o.Vertex[0].x, 5.0f);
    EXPECT_EQ(o.UV[0].u, 0.0f);
    EXPECT_EQ(o.UV[1].u, 0.0f) << "the replaced texture coordinates start as zeros";
    EXPECT_EQ(o.NumFaces, 1);
    // Faces get no reserve; the capacity equals the count.
    EXPECT_EQ(o.FaceCapacity, 1);
    EXPECT_EQ(o.Faces[0].flags, 3);
    EXPECT_STREQ(o.MaterialName, "A");
}

// Materials ----------------------------------------------------------------------------

const MaterialRecord& OnlyMaterial(const SceneStore& store) {
    EXPECT_EQ(store.MaterialCount, 1);
    return store.Materials[0];
}

// Wraps the sub-chunks in a file with a single material entry. The caller owns the store and must
// keep it while using a record from it.
std::unique_ptr<SceneStore> LoadMaterial(std::vector<Chunk> subChunks) {
    return LoadedStore(File({Mdata({MatEntry(std::move(subChunks))})}));
}

// 128 becomes 128 / 255, about 0.50196, whose pattern is 0x3F008081. The chunk 0x0012 is not taken
// as a colour, so the specular values stay at zero.
TEST(MaterialReader, ColoursConvertToTheBit) {
    auto store = LoadMaterial(
        {Diffuse(Color24(255, 128, 0)), Ambient(ColorF(0.1f, 0.2f, 0.3f)), Specular(Make(0x0012, {1, 2, 3}))});
    const MaterialRecord& m = OnlyMaterial(*store);
    EXPECT_EQ(Bits(m.MatDiffuse[0]), Bits(1.0f));
    EXPECT_EQ(Bits(m.MatDiffuse[1]), 0x3F008081u);
    EXPECT_EQ(Bits(m.MatDiffuse[2]), Bits(0.0f));
    EXPECT_EQ(m.MatAmbient[1], 0.2f);
    for (float c : m.MatSpecular) EXPECT_EQ(Bits(c), 0u);
}

TEST(MaterialReader, OnlyTheFirstColourSubChunkCounts) {
    auto store = LoadMaterial({Make(0xA020, {}, {Color24(10, 20, 30), ColorF(0.5f, 0.5f, 0.5f)})});
    // The expected value is built as a product with 1.0 / 255.0 in double and narrowed once at the
    // end; a different order of rounding could change the last bit.
    EXPECT_EQ(OnlyMaterial(*store).MatDiffuse[0], static_cast<float>(10 * (1.0 / 255.0)));
}

// Shininess and transparency scale whole percentages with slightly different constants: 10 gives
// patterns that differ by one in the last place, while 50 and 100 agree. Float percentages are
// stored unscaled, so 50 stays 50. A chunk 0x0032 is not read as a percentage and leaves 0.
TEST(MaterialReader, PercentagesUseTheirOwnConstants) {
    struct Case {
        Chunk percentage;
        std::uint32_t shininess, transparency;
    } cases[] = {
        {IntPct(10), 0x3DCCCCCDu, 0x3DCCCCCCu},      {IntPct(50), Bits(0.5f), Bits(0.5f)},
        {IntPct(100), Bits(1.0f), Bits(1.0f)},       {IntPct(0), 0u, 0u},
        {FloatPct(50.0f), Bits(50.0f), Bits(50.0f)}, {Make(0x0032, {1, 2}), 0u, 0u},
    };
    for (const Case& c : cases) {
        auto store = LoadMaterial({Shininess(c.percentage), Transparency(c.percentage)});
        const MaterialRecord& m = OnlyMaterial(*store);
        EXPECT_EQ(Bits(m.MatShininess), c.shininess);
        EXPECT_EQ(Bits(m.MatTransparency), c.transparency);
    }
}

// Names follow the same rules as in face lists: "01 - Default" keeps its digits and gets three
// underscores. A negative shading value is stored as it is, and the mere presence of an opacity
// map sets MatAlphaMap.
TEST(MaterialReader, NameShadingAndOpacityMap) {
    struct Case {
        std::string file, stored;
    } names[] = {
        {"Red Brick", "Red_Brick"}, {"ABCDEFGHIJKLMNOPQR", "ABCDEFGHIJKLMNOP"}, {"01 - Default", "01___Default"}};
    for (const Case& c : names) {
        auto store = LoadMaterial({MatName(c.file), Shading(-3), OpacMap({IntPct(100)})});
        const MaterialRecord& m = OnlyMaterial(*store);
        EXPECT_STREQ(m.MatName, c.stored.c_str());
        EXPECT_EQ(m.MatShading, -3);
        EXPECT_EQ(m.MatAlphaMap, 1);
    }
    // The temporary store lives until the end of the full expression, which is long enough for the
    // comparison.
    EXPECT_EQ(OnlyMaterial(*LoadMaterial({MatName("plain")})).MatAlphaMap, 0);
}

// The name may come before or after the percentage, other chunks in between are skipped, and the
// first of two names wins. File names keep spaces, dashes and case, unlike material names, and are
// cut to 20 characters even when that costs the extension.
TEST(MaterialReader, TextureFileNameIsTheFirstMapName) {
    struct Case {
        std::vector<Chunk> texmap;
        std::string expected;
    } cases[] = {
        {{IntPct(100), MapName("brick.gif")}, "brick.gif"},
        {{FloatPct(100.0f), MapName("brick.gif")}, "brick.gif"},
        {{MapName("first.png"), IntPct(100)}, "first.png"},
        {{IntPct(100), MapName("abcdefghijklmnopqrstuvwx.gif")}, "abcdefghijklmnopqrst"},
        {{IntPct(100), MapName("My File-1.JPG")}, "My File-1.JPG"},
        {{IntPct(100), Make(0xA351, {0, 0}), MapName("late.tga"), MapName("later.tga")}, "late.tga"},
        {{IntPct(100)}, ""},
    };
    for (const Case& c : cases) {
        auto store = LoadMaterial({MatName("m"), TexMap(c.texmap)});
        EXPECT_STREQ(OnlyMaterial(*store).MatFile, c.expected.c_str());
    }
}

// The second file sets only a name. Whatever the first one left in the same slot, such as texture,
// opacity or colour, must be gone and not show through.
TEST(MaterialReader, ReloadClearsTheRecord) {
    auto store =
        LoadMaterial({MatName("m"), TexMap({IntPct(100), MapName("brick.gif")}), Diffuse(Color24(1, 2, 3)), OpacMap()});
    testing::LoadBytes(*store, File({Mdata({MatEntry({MatName("n")})})}));
    const MaterialRecord& m = OnlyMaterial(*store);
    EXPECT_STREQ(m.MatName, "n");
    EXPECT_STREQ(m.MatFile, "");
    EXPECT_EQ(m.MatAlphaMap, 0);
    EXPECT_EQ(m.MatDiffuse[0], 0.0f);
}

}  // namespace
}  // namespace trivert
