// The portable C reader of binary chunk files that the example consumer ships
// (examples/meshes/zeb_reader.c): it reads what the writer writes, field by field, and
// turns every damaged or cut-off file into an error without reading outside the buffer.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "export/WritersInternal.h"
#include "support/LoadHelpers.h"
#include "support/StoreBuilder.h"
#include "support/ZebReader.h"
#include "zeb_reader.h"

namespace trivert {
namespace {

using testing::AddMaterial;
using testing::AddObject;
using testing::Named;

// Material "steel" with a texture file; "box" (texture coordinates from the file), "hidden"
// (not exported) and "stray" (no material, a face that points past its vertices).
std::unique_ptr<SceneStore> SmallScene() {
    // Objects name their materials, so "steel" is added first. "box" gives only two texture pairs
    // for its eight vertices, and "stray" has one valid face and one with index 3, where 0 to 2
    // exist.
    auto store = std::make_unique<SceneStore>();
    AddMaterial(*store,
                {"steel", "steel.png", 1, {0.1f, 0.2f, 0.3f}, {0.4f, 0.5f, 0.6f}, {0.7f, 0.8f, 0.9f}, 5.0f, 0.25f, 1});
    AddObject(*store, Named("box")
                          .Material("steel")
                          .Vertices(testing::CubeVertices())
                          .Faces(testing::CubeFaces())
                          .UV({{0.0f, 0.5f}, {1.0f, 0.25f}})
                          .HasTexVerts(1));
    AddObject(*store, Named("hidden").Vertices({{1, 2, 3}}).Add(0));
    AddObject(*store, Named("stray").Vertices({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}).Faces({{0, 1, 2, 0}, {0, 1, 3, 0}}));
    return store;
}

// If the writer reports failure, the test is marked as failed but goes on with whatever text the
// sink holds.
std::string Render(const SceneStore& store) {
    StringSink sink;
    EXPECT_TRUE(RenderBinaryFile(store, sink));
    return sink.text;
}

// `status` is the first answer that was not ZEB_OK, so a file read to its proper end gives ZEB_END
// and not ZEB_OK. `items` holds what was read before that.
struct ReadResult {
    zeb_status status = ZEB_OK;
    std::vector<zeb_item> items;
    size_t errorOffset = 0;
};

// Reads a copy of `bytes` in a buffer of exactly its size, so that the sanitizer build sees
// any read past its end. The items point into `buffer`, which the caller keeps.
ReadResult ReadAll(const std::string& bytes, std::vector<unsigned char>& buffer) {
    buffer.assign(bytes.begin(), bytes.end());
    ReadResult result;
    zeb_reader reader;
    zeb_item item;
    // An empty file is passed as a null pointer with size 0, which the reader must answer with a
    // status; the zero-length prefix in the truncation test takes this way.
    result.status = zeb_open(&reader, buffer.empty() ? nullptr : buffer.data(), buffer.size());
    // The status is tested before zeb_next is called, so a failed zeb_open ends the loop at once
    // and its status is kept.
    while (result.status == ZEB_OK && (result.status = zeb_next(&reader, &item)) == ZEB_OK) {
        result.items.push_back(item);
    }
    result.errorOffset = reader.error_offset;
    return result;
}

// The length bounds the name, so no terminating zero in the file buffer is relied on.
std::string Name(const zeb_object& o) {
    return std::string(o.name, o.name_length);
}

TEST(ZebCReader, ReadsEveryFieldTheWriterWrites) {
    const auto store = SmallScene();
    std::vector<unsigned char> buffer;
    const ReadResult r = ReadAll(Render(*store), buffer);
    ASSERT_EQ(r.status, ZEB_END);
    // One material, "box" and "stray"; "hidden" leaves no item.
    ASSERT_EQ(r.items.size(), 3u);

    ASSERT_EQ(r.items[0].kind, ZEB_MATERIAL);
    EXPECT_EQ(std::string(r.items[0].material.file, r.items[0].material.file_length), "steel.png");
    EXPECT_EQ(r.items[0].material.alpha_map, 1);

    ASSERT_EQ(r.items[1].kind, ZEB_OBJECT);
    const zeb_object& box = r.items[1].object;
    EXPECT_EQ(Name(box), "box");
    EXPECT_EQ(box.material, 0);
    // Each colour is checked at a different component: 0.6 is the third of diffuse, 0.1 the first
    // of ambient and 0.8 the second of specular. Swapped colours or shifted components would show.
    // Exact comparison works because the floats are stored as their bits, without arithmetic.
    EXPECT_EQ(box.diffuse[2], 0.6f);
    EXPECT_EQ(box.ambient[0], 0.1f);
    EXPECT_EQ(box.specular[1], 0.8f);
    EXPECT_EQ(box.transparency, 0.25f);
    EXPECT_EQ(box.vertex_count, 8);
    // The count is 8 although the scene set two pairs: a chunk has either no texture coordinates
    // or one pair per vertex.
    EXPECT_EQ(box.uv_count, 8);
    EXPECT_EQ(box.face_count, 12);
    EXPECT_EQ(box.faces_out_of_range, 0);
    float v[3], uv[2];
    int32_t f[3];
    // All three coordinates are equal here, so this vertex cannot reveal a swapped y and z; vertex
    // 3 below does.
    ASSERT_TRUE(zeb_vertex(&box, 6, v));  // stored (1, 1, 1)
    EXPECT_EQ(v[0], 1.0f);
    ASSERT_TRUE(zeb_vertex(&box, 3, v));  // stored (0, 1, 0), written x, z, y
    EXPECT_EQ(v[1], 0.0f);
    EXPECT_EQ(v[2], 1.0f);
    ASSERT_TRUE(zeb_uv(&box, 1, uv));
    EXPECT_EQ(uv[0], 1.0f);
    EXPECT_EQ(uv[1], 0.25f);
    ASSERT_TRUE(zeb_face(&box, 0, f));  // stored a, b, c = 0, 1, 2, written c, b, a
    EXPECT_EQ(f[0], 2);
    EXPECT_EQ(f[2], 0);

    ASSERT_EQ(r.items[2].kind, ZEB_OBJECT);
    const zeb_object& stray = r.items[2].object;
    EXPECT_EQ(Name(stray), "stray");
    // An object without a material gets the number of materials as its index, so a consumer must
    // compare the index with that number before looking the material up.
    EXPECT_EQ(stray.material, 1);  // one past the last material
    EXPECT_EQ(stray.uv_count, 0);
    // The face (0, 1, 3) points past three vertices. The reader counts such faces and still
    // delivers the object, so the consumer has to check the count before using the indices.
    EXPECT_EQ(stray.faces_out_of_range, 1);
    EXPECT_FALSE(zeb_uv(&stray, 0, uv));
}

TEST(ZebCReader, AccessorsRefuseIndicesOutsideTheArrays) {
    const auto store = SmallScene();
    std::vector<unsigned char> buffer;
    const ReadResult r = ReadAll(Render(*store), buffer);
    ASSERT_EQ(r.items.size(), 3u);
    const zeb_object& box = r.items[1].object;
    // The -7 values are markers: a refused call must leave the output as it was, which the last
    // two checks test.
    float v[3] = {-7.0f, -7.0f, -7.0f};
    int32_t f[3] = {-7, -7, -7};
    // Valid indices are 0 to 7, so 8 is the first one past the end. INT32_MAX times the size of an
    // element does not fit in 32 bits, so an offset worked out before the range check could wrap
    // back into the buffer.
    for (int32_t i : {-1, 8, INT32_MAX}) {
        EXPECT_FALSE(zeb_vertex(&box, i, v));
        EXPECT_FALSE(zeb_normal(&box, i, v));
        EXPECT_FALSE(zeb_uv(&box, i, v));
    }
    EXPECT_FALSE(zeb_face(&box, 12, f));
    EXPECT_FALSE(zeb_vertex(nullptr, 0, v));
    EXPECT_EQ(v[0], -7.0f);
    EXPECT_EQ(f[0], -7);
}

// A real scene: every object's counts, positions (x, z, y) and faces (c, b, a) as stored.
TEST(ZebCReader, RealSceneMatchesTheStore) {
    auto store = std::make_unique<SceneStore>();
    testing::LoadPath(*store, testing::TestDataPath("celestia/marsglobalsurvr.3ds"));
    // Stops the test if the scene did not load as expected; with no objects the loops below would
    // pass without comparing anything.
    ASSERT_EQ(store->ObjectCount, 10);
    std::vector<unsigned char> buffer;
    const ReadResult r = ReadAll(Render(*store), buffer);
    ASSERT_EQ(r.status, ZEB_END);
    ASSERT_EQ(r.items.size(), static_cast<std::size_t>(store->MaterialCount + store->ObjectCount));
    for (int i = 0; i < store->ObjectCount; ++i) {
        const MeshObject& m = store->Objects[i];
        // Materials come before objects in the file, so object i is item MaterialCount + i.
        const zeb_object& o = r.items[static_cast<std::size_t>(store->MaterialCount + i)].object;
        ASSERT_EQ(Name(o), std::string(m.Name));
        ASSERT_EQ(o.vertex_count, m.NumVertex);
        ASSERT_EQ(o.face_count, m.NumFaces);
        for (int j = 0; j < m.NumVertex; ++j) {
            float v[3];
            ASSERT_TRUE(zeb_vertex(&o, j, v));
            // Comparing the four bytes instead of the values also tells 0.0 from -0.0 and lets a
            // NaN match itself.
            ASSERT_EQ(std::memcmp(&v[0], &m.Vertex[j].x, 4), 0);
            ASSERT_EQ(std::memcmp(&v[1], &m.Vertex[j].z, 4), 0);
            ASSERT_EQ(std::memcmp(&v[2], &m.Vertex[j].y, 4), 0);
        }
        for (int j = 0; j < m.NumFaces; ++j) {
            int32_t f[3];
            ASSERT_TRUE(zeb_face(&o, j, f));
            ASSERT_EQ(f[0], m.Faces[j].c);
            ASSERT_EQ(f[2], m.Faces[j].a);
        }
    }
}

// Every prefix of a sound file is cut off: the reader says so and never reports success.
TEST(ZebCReader, EveryTruncatedPrefixIsAnError) {
    const std::string bytes = Render(*SmallScene());
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        // A new vector for each prefix: a reused one could keep spare capacity behind the bytes,
        // where a read past the end would go unnoticed.
        std::vector<unsigned char> buffer;
        const ReadResult r = ReadAll(bytes.substr(0, n), buffer);
        // Below four bytes the magic itself is incomplete. From 4 on it is whole and something
        // after it is missing, down to the last prefix, which lacks one byte of the end chunk.
        ASSERT_EQ(r.status, n < 4 ? ZEB_BAD_MAGIC : ZEB_TRUNCATED) << "prefix of " << n << " bytes";
    }
}

// Little-endian integer at a byte position.
void PutInt(std::string& bytes, std::size_t at, std::uint32_t value) {
    // Overwrites four bytes in place and never lengthens the string; `at` throws if the position
    // is outside it. 0x15555556 becomes 56 55 55 15.
    for (int k = 0; k < 4; ++k) bytes.at(at + k) = static_cast<char>((value >> (8 * k)) & 0xff);
}

// Offset of the header of the n-th chunk (from 0) with this id.
std::size_t ChunkAt(const std::string& bytes, int id, int n = 0) {
    const testing::ZebFile file = testing::ReadZeb(bytes);
    for (const testing::ZebChunk& c : file.chunks) {
        // `n` is counted down only when the id matches, so ChunkAt(b, 3, 1) passes over the first
        // chunk 3 and returns the second.
        if (c.id == id && n-- == 0) return c.offset;
    }
    ADD_FAILURE() << "no chunk " << id;
    return 0;
}

// A vertex chunk that claims 0x15555556 vertices in a 28-byte payload: 12 bytes per vertex
// times that count is 8 in 32-bit arithmetic, so every count and size would seem to agree.
void ReplaceVertexChunkWithWrappingCount(std::string& b) {
    const testing::ZebFile file = testing::ReadZeb(b);
    for (const testing::ZebChunk& c : file.chunks) {
        if (c.id != 9) continue;
        // An 8-byte header and 28 bytes of payload: count at 8, positions at 12, count again at
        // 20, normals at 24, and at 32 a texture count left at zero.
        std::string chunk(36, '\0');
        PutInt(chunk, 0, 9);
        PutInt(chunk, 4, 36);
        PutInt(chunk, 8, 0x15555556u);       // NV
        PutInt(chunk, 8 + 12, 0x15555556u);  // NV again, after "8 bytes" of positions
        // The length includes the header, so the whole old chunk goes and the next one follows
        // directly. The offsets in `file` are out of date after this, hence the return.
        b.replace(c.offset, static_cast<std::size_t>(c.length), chunk);
        return;
    }
}

struct Damage {
    const char* what;
    std::function<void(std::string&)> apply;
    zeb_status expected;
};

TEST(ZebCReader, DamagedFilesAreRefused) {
    const std::string sound = Render(*SmallScene());
    // The size is given because the literal contains zero bytes; without it the string would end
    // after five bytes.
    const std::string endChunk("\xff\xff\xff\xff\x08\x00\x00\x00", 8);
    // Within a chunk the id is at 0, the length at 4 and the payload at 8. The first chunk 9
    // belongs to "box" with 8 vertices: positions start at 12, the normal count is at 12 + 96 =
    // 108 and the texture count at 16 + 192 = 208. Chunk 15 has the indices per face at 8 and the
    // face count at 12.
    const Damage cases[] =
        {
            {"wrong magic", [](std::string& b) { b[3] = 'A'; }, ZEB_BAD_MAGIC},
            {"other version", [](std::string& b) { b[12] = '2'; }, ZEB_BAD_VERSION},
            {"no version chunk", [&](std::string& b) { b = "ZEBB" + endChunk; }, ZEB_BAD_VERSION},
            {"length below the header", [](std::string& b) { PutInt(b, ChunkAt(b, 16) + 4, 4); }, ZEB_BAD_LENGTH},
            {"negative length", [](std::string& b) { PutInt(b, ChunkAt(b, 14) + 4, 0x80000000u); }, ZEB_BAD_LENGTH},
            {"length past the end", [](std::string& b) { PutInt(b, ChunkAt(b, 9) + 4, 0x7fffffffu); }, ZEB_TRUNCATED},
            {"huge vertex count", [](std::string& b) { PutInt(b, ChunkAt(b, 9) + 8, 0x7fffffffu); }, ZEB_BAD_LENGTH},
            {"vertex arrays whose size wraps around 32 bits", ReplaceVertexChunkWithWrappingCount, ZEB_BAD_LENGTH},
            {"negative vertex count", [](std::string& b) { PutInt(b, ChunkAt(b, 9) + 8, 0xffffffffu); },
             ZEB_BAD_LENGTH},
            {"normal count differs", [](std::string& b) { PutInt(b, ChunkAt(b, 9) + 12 + 8 * 12, 7); }, ZEB_BAD_LENGTH},
            {"texture count neither 0 nor NV", [](std::string& b) { PutInt(b, ChunkAt(b, 9) + 16 + 16 * 12, 1); },
             ZEB_BAD_LENGTH},
            {"face count past the chunk", [](std::string& b) { PutInt(b, ChunkAt(b, 15) + 12, 13); }, ZEB_BAD_LENGTH},
            {"faces of four indices", [](std::string& b) { PutInt(b, ChunkAt(b, 15) + 8, 4); }, ZEB_BAD_LENGTH},
            {"name longer than its chunk", [](std::string& b) { PutInt(b, ChunkAt(b, 3) + 8, 0xffffffffu); },
             ZEB_BAD_LENGTH},
            {"file name longer than its chunk", [](std::string& b) { PutInt(b, ChunkAt(b, 11) + 8, 1000); },
             ZEB_BAD_LENGTH},
            {"colour chunks swapped", [](std::string& b) { PutInt(b, ChunkAt(b, 18), 19); }, ZEB_UNEXPECTED},
            {"unknown chunk between objects", [](std::string& b) { PutInt(b, ChunkAt(b, 3, 1), 77); }, ZEB_UNEXPECTED},
            {"material after an object",
             [](std::string& b) {
        // Both offsets are taken before the erase, which moves everything behind the material. The
        // material's chunks reach up to the first object.
        const std::size_t material = ChunkAt(b, 11), object = ChunkAt(b, 3);
        const std::string chunk = b.substr(material, object - material);
        b.erase(material, chunk.size());
        // The last 8 bytes are the end chunk. The material must go in front of it, or the case
        // would test trailing bytes instead.
        b.insert(b.size() - 8, chunk);
             },
             ZEB_UNEXPECTED},
            {"end chunk inside an object", [&](std::string& b) { b = b.substr(0, ChunkAt(b, 9)) + endChunk; },
             ZEB_UNEXPECTED},
            {"bytes after the end chunk", [](std::string& b) { b += '\0'; }, ZEB_TRAILING},
    };
    for (const Damage& d : cases) {
        std::string bytes = sound;
        d.apply(bytes);
        std::vector<unsigned char> buffer;
        const ReadResult r = ReadAll(bytes, buffer);
        EXPECT_EQ(r.status, d.expected) << d.what << ": " << zeb_status_text(r.status);
    }
}

TEST(ZebCReader, AnErrorSticks) {
    std::string bytes = Render(*SmallScene());
    // Changes only the payload; the id and length stay intact, so ChunkAt still finds the chunk
    // afterwards.
    PutInt(bytes, ChunkAt(bytes, 15) + 8, 4);
    std::vector<unsigned char> buffer(bytes.begin(), bytes.end());
    zeb_reader reader;
    zeb_item item;
    ASSERT_EQ(zeb_open(&reader, buffer.data(), buffer.size()), ZEB_OK);
    ASSERT_EQ(zeb_next(&reader, &item), ZEB_OK);  // the material
    // One call reads a whole object, so the bad face chunk fails the call for "box", and the error
    // offset is that chunk's header, not the object's.
    EXPECT_EQ(zeb_next(&reader, &item), ZEB_BAD_LENGTH);
    EXPECT_EQ(reader.error_offset, ChunkAt(bytes, 15));
    EXPECT_EQ(zeb_next(&reader, &item), ZEB_BAD_LENGTH);
    zeb_chunk chunk;
    // The error also holds for the chunk-level call, not just for zeb_next.
    EXPECT_EQ(zeb_next_chunk(&reader, &chunk), ZEB_BAD_LENGTH);
}

}  // namespace
}  // namespace trivert
