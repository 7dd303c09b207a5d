// The binary chunk file: framing, sizes, payloads and the material lookup.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "export/WritersInternal.h"
#include "support/StoreBuilder.h"
#include "support/ZebReader.h"

namespace trivert {
namespace {

using testing::AddMaterial;
using testing::AddObject;
using testing::Named;
using testing::ObjectRecipe;
using testing::ReadZeb;
using testing::ZebChunk;
using testing::ZebFile;

// Renders into memory. A failed render is recorded with EXPECT, because ASSERT cannot be used in a
// function that returns a value, so the caller goes on with whatever text was written.
std::string Render(const SceneStore& store) {
    StringSink sink;
    EXPECT_TRUE(RenderBinaryFile(store, sink));
    return sink.text;
}

// An error text from the reader fails the calling test, but the file is returned all the same and
// the test runs on.
ZebFile RenderAndRead(const SceneStore& store) {
    ZebFile file = ReadZeb(Render(store));
    EXPECT_EQ(file.error, "");
    return file;
}

// The chunks of the first object with this name, from its chunk 3 to its chunk 20.
std::vector<ZebChunk> ObjectChunks(const ZebFile& file, const std::string& name) {
    for (std::size_t i = 0; i < file.chunks.size(); ++i) {
        // The id is tested first, since the payload of another chunk need not begin with a string:
        // that of chunk 16 begins with an index.
        if (file.chunks[i].id != 3 || file.chunks[i].String(0) != name) continue;
        std::vector<ZebChunk> run;
        for (std::size_t k = i; k < file.chunks.size(); ++k) {
            run.push_back(file.chunks[k]);
            // Chunk 20 closes an object and belongs to its run, so a complete object gives ten
            // chunks. Without it the run would go on to the end of the file.
            if (file.chunks[k].id == 20) break;
        }
        return run;
    }
    // No object of that name gives an empty run, which is how a test sees that an object was left
    // out.
    return {};
}

// Gives the first chunk with this id, or null. The pointer leads into the caller's vector, so the
// file read must be kept in a variable for as long as the chunk is used.
const ZebChunk* Find(const std::vector<ZebChunk>& chunks, int id) {
    for (const ZebChunk& c : chunks) {
        if (c.id == id) return &c;
    }
    return nullptr;
}

// The 25 bytes are 4 of signature, 13 of version chunk (8 of header, 5 of text) and 8 of end
// chunk. The object with Add 0 adds nothing, though it has a vertex.
TEST(BinaryFile, NoMaterialAndNoExportedObjectGive25Bytes) {
    SceneStore store;
    AddObject(store, Named("hidden").Vertices({{1, 2, 3}}).Add(0));
    // The literal is cut before 01000 because an octal escape would otherwise swallow its first
    // digits. The length is given because the text holds zero bytes.
    const std::string expected(
        "ZEBB\x01\0\0\0\x0D\0\0\0"
        "01000"
        "\xFF\xFF\xFF\xFF\x08\0\0\0",
        25);
    EXPECT_EQ(Render(store), expected);
}

// A box of 8 vertices and 12 faces without file texture coordinates takes 503 bytes.
TEST(BinaryFile, BoxChunksAndPayloads) {
    SceneStore store;
    ObjectRecipe box = Named("box");
    box.vertices = testing::CubeVertices();
    for (int j = 0; j < 8; ++j) box.normals.push_back({0.5f * j, -1.0f * j, 2.0f + j});
    box.uv = std::vector<TexCoord>(8, {0.25f, 0.75f});
    box.faces = testing::CubeFaces();
    box.uvMap = 1;  // planar coordinates: never written to this file
    AddObject(store, box);
    const std::string bytes = Render(store);
    // By the size rule the box takes 164 + 3 for its name + 24 * 8 + 12 * 12 = 503 bytes.
    EXPECT_EQ(bytes.size(), 4u + 13u + 503u + 8u);
    const ZebFile file = ReadZeb(bytes);
    ASSERT_EQ(file.error, "");
    EXPECT_EQ(file.Ids(), (std::vector<std::int32_t>{1, 3, 16, 14, 18, 19, 17, 8, 9, 15, 20, -1}));
    const std::vector<ZebChunk> run = ObjectChunks(file, "box");
    ASSERT_EQ(run.size(), 10u);
    // The closing chunk is a bare header, so its 8 bytes are added to the distance between the two
    // offsets.
    EXPECT_EQ(run.back().offset + 8 - run.front().offset, 503u);

    const ZebChunk& name = run[0];
    // Besides the three letters there are 8 bytes of header, 4 of string length and 4 of a zero
    // that follows the name.
    EXPECT_EQ(name.length, 3 + 16);
    EXPECT_EQ(name.payload, std::string("\x03\0\0\0box\0\0\0\0", 11));

    const ZebChunk& material = run[1];
    EXPECT_EQ(material.length, 20);
    EXPECT_EQ(material.Int(0), 0);  // no materials: index MaterialCount = 0

    const ZebChunk& constant = run[6];
    EXPECT_EQ(constant.id, 8);
    EXPECT_EQ(constant.length, 12);
    EXPECT_EQ(constant.Int(0), 0);

    const ZebChunk& vertices = run[7];
    // Each vertex takes 12 bytes of position and 12 of normal. The other 20 are the header and
    // three counts: vertices, normals and texture coordinates.
    EXPECT_EQ(vertices.length, 24 * 8 + 20);
    EXPECT_EQ(vertices.Int(0), 8);
    // Vertex 6 is (1, 1, 1); vertex 3 (0, 1, 0) is written x, z, y.
    EXPECT_EQ(vertices.Float(4 + 3 * 12), 0.0f);
    EXPECT_EQ(vertices.Float(4 + 3 * 12 + 4), 0.0f);
    EXPECT_EQ(vertices.Float(4 + 3 * 12 + 8), 1.0f);
    // The normals' count follows the vertex count and 8 positions, at byte 100. Normals swap y and
    // z as positions do: number 5 is (2.5, -5, 7) and is written 2.5, 7, -5.
    const std::size_t normals = 4 + 8 * 12;
    EXPECT_EQ(vertices.Int(normals), 8);
    EXPECT_EQ(vertices.Float(normals + 4 + 5 * 12), 2.5f);
    EXPECT_EQ(vertices.Float(normals + 4 + 5 * 12 + 4), 7.0f);
    EXPECT_EQ(vertices.Float(normals + 4 + 5 * 12 + 8), -5.0f);
    EXPECT_EQ(vertices.Int(normals + 4 + 8 * 12), 0);  // t

    const ZebChunk& faces = run[8];
    // A face takes three 4-byte corners; the 16 are the header, the leading 3 and the face count.
    EXPECT_EQ(faces.length, 12 * 12 + 16);
    EXPECT_EQ(faces.Int(0), 3);
    EXPECT_EQ(faces.Int(4), 12);
    // Face 2 is (4, 6, 5): written c, b, a.
    EXPECT_EQ(faces.Int(8 + 2 * 12), 5);
    EXPECT_EQ(faces.Int(8 + 2 * 12 + 4), 6);
    EXPECT_EQ(faces.Int(8 + 2 * 12 + 8), 4);

    EXPECT_EQ(run[9].length, 8);
    EXPECT_EQ(bytes.substr(bytes.size() - 8), std::string("\xFF\xFF\xFF\xFF\x08\0\0\0", 8));
}

// Size rule: 4 + 13 + materials (24 + file) + objects (164 + name + 24 NV + 12 NF [+ 8 NV]) + 8.
TEST(BinaryFile, MaterialsAndSizes) {
    SceneStore store;
    AddMaterial(store, {"m0", "", 0, {}, {}, {}, 0, 0, 0});
    AddMaterial(store, {"m1", "stone.jpg", 1, {}, {}, {}, 0, 0, 0});
    // This object sets HasTexVerts but gives no coordinates, and still takes 8 bytes for each of
    // its 2 vertices.
    AddObject(store, Named("odd").Vertices({{1, 1, 1}, {2, 2, 2}}).Faces({{0, 1, 1, 0}}).HasTexVerts(1));
    AddObject(store, Named("even").Vertices({{1, 1, 1}}));
    const ZebFile file = RenderAndRead(store);
    const std::string bytes = Render(store);
    EXPECT_EQ(bytes.size(), 4u + 13 + (24 + 0) + (24 + 9) + (164 + 3 + 48 + 12 + 16) + (164 + 4 + 24) + 8);
    ASSERT_GE(file.chunks.size(), 3u);
    EXPECT_EQ(file.chunks[1].id, 11);
    EXPECT_EQ(file.chunks[1].length, 24);
    // The material's own name is not in the payload, as objects refer to materials by index. An
    // empty file name leaves just its zero length, followed by the alpha flag and two ones.
    EXPECT_EQ(file.chunks[1].payload, std::string("\0\0\0\0"
                                                  "\0\0\0\0"
                                                  "\x01\0\0\0"
                                                  "\x01\0\0\0",
                                                  16));
    EXPECT_EQ(file.chunks[2].id, 11);
    EXPECT_EQ(file.chunks[2].length, 24 + 9);
    EXPECT_EQ(file.chunks[2].payload, std::string("\x09\0\0\0stone.jpg\x01\0\0\0\x01\0\0\0\x01\0\0\0", 25));
}

// Texture coordinates follow HasTexVerts alone, never the UVMap switch.
TEST(BinaryFile, TextureCoordinatesByHasTexVertsOnly) {
    struct Case {
        int hasTexVerts, uvMap, t, length;
    } cases[] = {{0, 1, 0, 24 * 3 + 20}, {1, 0, 3, 32 * 3 + 20}, {1, 1, 3, 32 * 3 + 20}, {0, 0, 0, 24 * 3 + 20}};
    for (const Case& c : cases) {
        SceneStore store;
        AddObject(store, Named("t")
                             .Vertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}})
                             .UV({{0.1f, 0.2f}, {0.3f, 0.4f}, {0.5f, 0.6f}})
                             .HasTexVerts(c.hasTexVerts)
                             .UVMap(c.uvMap));
        const ZebFile file = RenderAndRead(store);
        const ZebChunk* chunk9 = Find(file.chunks, 9);
        ASSERT_NE(chunk9, nullptr);
        EXPECT_EQ(chunk9->length, c.length) << c.hasTexVerts << c.uvMap;
        // Skips the vertex count, 3 positions, the normal count and 3 normals, 80 bytes in all, to
        // reach the count of texture coordinates.
        const std::size_t at = 4 + 36 + 4 + 36;
        EXPECT_EQ(chunk9->Int(at), c.t);
        if (c.t == 3) {
            EXPECT_EQ(chunk9->Float(at + 4), 0.1f);
            EXPECT_EQ(chunk9->Float(at + 4 + 4), 0.2f);
            EXPECT_EQ(chunk9->Float(at + 4 + 16 + 4), 0.6f);
        }
    }
}

// Lookup: first exact name match; no match gives MaterialCount and zero colours, even when an
// earlier file left a material in that slot.
TEST(BinaryFile, MaterialLookup) {
    struct Case {
        const char* objectMaterial;
        int index;
        float diffuseRed;
    } cases[] = {
        {"twin", 1, 0.5f},                        // two materials named twin: the lower index
        {"first", 0, 0.25f}, {"First", 3, 0.0f},  // case matters
        {"NULL", 3, 0.0f},                        // no material is named NULL
        {"gone", 3, 0.0f},                        // slot 3 holds a material of an earlier file
    };
    for (const Case& c : cases) {
        SceneStore store;
        AddMaterial(store, {"first", "", 0, {0.1f, 0.1f, 0.1f}, {0.25f, 0, 0}, {0.3f, 0, 0}, 0.7f, 0.8f, 1});
        AddMaterial(store, {"twin", "", 0, {0.2f, 0.2f, 0.2f}, {0.5f, 0, 0}, {0.6f, 0, 0}, 0.7f, 0.9f, 1});
        AddMaterial(store, {"twin", "", 0, {0.3f, 0.3f, 0.3f}, {0.75f, 0, 0}, {0.9f, 0, 0}, 0.7f, 0.1f, 1});
        // Fills slot 3 without raising MaterialCount, which stays 3. Its colours are all 1, so a
        // writer that read the slot for an unmatched name would show ones instead of zeros.
        testing::SetMaterial(store.Materials[3], {"gone", "old.png", 1, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, 1, 1, 1});
        AddObject(store, Named("o").Material(c.objectMaterial));
        // The run holds copies of the chunks, so it outlives the temporary file it is taken from.
        const std::vector<ZebChunk> run = ObjectChunks(RenderAndRead(store), "o");
        ASSERT_EQ(run.size(), 10u);
        EXPECT_EQ(run[1].Int(0), c.index) << c.objectMaterial;
        EXPECT_EQ(run[1].payload.substr(4), std::string(8, '\0'));
        EXPECT_EQ(run[2].Float(0), c.diffuseRed) << c.objectMaterial;
        if (c.index == 3) {
            // Entries 2 to 5 are chunks 14, 18, 19 and 17, the colours and the transparency.
            for (int k = 2; k <= 5; ++k) EXPECT_EQ(run[k].payload, std::string(run[k].payload.size(), '\0')) << k;
        } else {
            const MaterialRecord& m = store.Materials[c.index];
            EXPECT_EQ(run[3].Float(0), m.MatAmbient[0]);   // chunk 18
            EXPECT_EQ(run[4].Float(0), m.MatSpecular[0]);  // chunk 19
            EXPECT_EQ(run[5].Float(0), m.MatTransparency);
        }
    }
}

// With an empty table the index for no match is 0, the same number a match on the first material
// would give. Only the absence of chunk 11 tells the two apart.
TEST(BinaryFile, NoMaterialsGiveIndexZeroAndNoMaterialChunk) {
    SceneStore store;
    AddObject(store, Named("o").Material("anything"));
    const ZebFile file = RenderAndRead(store);
    EXPECT_EQ(Find(file.chunks, 11), nullptr);
    EXPECT_EQ(Find(file.chunks, 16)->Int(0), 0);
}

TEST(BinaryFile, ObjectWithoutFacesAndSkippedObjects) {
    SceneStore store;
    AddObject(store, Named("skip").Vertices({{1, 1, 1}}).Add(0));
    AddObject(store, Named("flat").Vertices({{1, 1, 1}}));
    const ZebFile file = RenderAndRead(store);
    EXPECT_TRUE(ObjectChunks(file, "skip").empty());
    // The first chunk 15 is that of "flat", because "skip" writes no chunks. Without faces the
    // chunk is still there, with its leading 3 and a count of 0.
    const ZebChunk* faces = Find(file.chunks, 15);
    ASSERT_NE(faces, nullptr);
    EXPECT_EQ(faces->length, 16);
    EXPECT_EQ(faces->payload, std::string("\x03\0\0\0\0\0\0\0", 8));
}

// Object names are written as stored, even where the include file must number them.
TEST(BinaryFile, ObjectNamesAsStoredEvenWhenRepeated) {
    SceneStore store;
    for (const char* name : {"COMMANDMOD", "COMMANDMOD", "a:b", "box", "BOX"}) AddObject(store, Named(name));
    std::vector<std::string> names;
    for (const ZebChunk& c : RenderAndRead(store).chunks) {
        if (c.id == 3) names.push_back(c.String(0));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"COMMANDMOD", "COMMANDMOD", "a:b", "box", "BOX"}));
}

// Floats keep their bits, not-a-number included; face corners widen from 16 bits unsigned.
TEST(BinaryFile, FloatBitsAndWideIndices) {
    SceneStore store;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The corners lie far beyond the single vertex, and are written as they stand.
    AddObject(store, Named("x").Vertices({{-0.0f, nan, 1e30f}}).Faces({{65535, 40000, 0, 9}}));
    const ZebFile file = RenderAndRead(store);
    const ZebChunk* v = Find(file.chunks, 9);
    ASSERT_NE(v, nullptr);
    std::uint32_t nanBits;
    std::memcpy(&nanBits, &nan, 4);
    // Compared as bits, since -0.0 equals 0.0 as a float and not-a-number equals nothing, itself
    // included. The not-a-number is y, so it comes third, at byte 12.
    EXPECT_EQ(static_cast<std::uint32_t>(v->Int(4)), 0x80000000u);
    EXPECT_EQ(v->Float(8), 1e30f);
    EXPECT_EQ(static_cast<std::uint32_t>(v->Int(12)), nanBits);
    const ZebChunk* f = Find(file.chunks, 15);
    EXPECT_EQ(f->Int(8), 0);
    // Read as signed 16-bit numbers, 40000 would come out as -25536 and 65535 as -1.
    EXPECT_EQ(f->Int(12), 40000);
    EXPECT_EQ(f->Int(16), 65535);
}

TEST(BinaryFile, ChunkHeaderAddsEightToThePayloadLength) {
    StringSink sink;
    EXPECT_TRUE(WriteChunkHeader(-1, 0, sink));
    EXPECT_TRUE(WriteChunkHeader(9, 0x01020304, sink));
    // 0x01020304 + 8 is 0x0102030C, stored lowest byte first. The header is written alone: the
    // payload is left to the caller.
    EXPECT_EQ(sink.text, std::string("\xFF\xFF\xFF\xFF\x08\0\0\0\x09\0\0\0\x0C\x03\x02\x01", 16));
}

}  // namespace
}  // namespace trivert
