// Loading from a file reads headers and names through a small window and the lists straight
// into their arrays. Whatever the alignment of chunks against that window and whatever the
// list sizes, the store must hold what the file holds and equal the one a load from memory
// gives, also for a cut file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/Build3ds.h"
#include "support/LoadHelpers.h"

namespace trivert {
namespace {

using namespace build3ds;

std::string TempPath(const std::string& name) {
    return (std::filesystem::temp_directory_path() / ("trivert_window_" + std::to_string(getpid()) + "_" + name))
        .string();
}

void WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A mesh of `vertices` points (with texture coordinates when asked) and `faces` faces.
Chunk GridMesh(const std::string& name, int vertices, int faces, bool textured, const std::string& material) {
    std::vector<V3> points;
    std::vector<UV2> uvs;
    for (int i = 0; i < vertices; ++i) {
        points.push_back({0.25f * i, 1.0f + 0.5f * (i % 7), -0.125f * (i % 13)});
        uvs.push_back({(i % 17) / 17.0f, (i % 5) / 5.0f});
    }
    std::vector<F4> list;
    for (int f = 0; f < faces; ++f) {
        const auto v = static_cast<std::uint16_t>(vertices > 2 ? f % (vertices - 2) : 0);
        list.push_back({v, static_cast<std::uint16_t>(v + 1), static_cast<std::uint16_t>(v + 2), 7});
    }
    std::vector<Chunk> chunks = {PointArray(points)};
    if (textured) chunks.push_back(TexVerts(uvs));
    chunks.push_back(FaceArray(list, {MatGroup(material)}));
    return Mesh(name, chunks);
}

// Where the objects and material entries of the awkward file lie, and what they hold, so
// that a test can tell what a load of the whole file or of any cut of it must give.
struct AwkwardFile {
    struct Object {
        std::string name;
        int vertices;
        int faces;
        std::size_t begin;  // of its named-object chunk
        std::size_t end;
    };
    Bytes bytes;
    std::vector<Object> objects;
    std::vector<std::size_t> materialBegins;

    // The objects a load finds: those whose name and the triangle mesh chunk's id that
    // follows it lie before `size`.
    int ObjectsFound(std::size_t size) const {
        return static_cast<int>(std::count_if(objects.begin(), objects.end(), [size](const Object& o) {
            return o.begin + 6 + o.name.size() + 1 + 2 <= size;
        }));
    }
    // The material entries whose chunk header lies before `size`.
    int MaterialsFound(std::size_t size) const {
        return static_cast<int>(std::count_if(materialBegins.begin(), materialBegins.end(),
                                              [size](std::size_t begin) { return begin + 6 <= size; }));
    }
};

// Lists just below, at and above the size from which blocks bypass the window (4096 bytes:
// 341 points are 4092 bytes, 512 faces 4096), names of every length up to 19 and filler
// chunks of odd sizes, so that headers and names straddle window boundaries.
AwkwardFile MakeAwkwardFile() {
    AwkwardFile file;
    std::vector<Chunk> chunks;
    const Chunk version = Version();
    std::size_t position = 6 + version.Serialize().size() + 6;  // the file's and MDATA's headers
    const auto add = [&](Chunk chunk) {
        const std::size_t begin = position;
        position += chunk.Serialize().size();
        chunks.push_back(std::move(chunk));
        return begin;
    };
    const int vertexCounts[] = {3, 340, 341, 342, 1000, 2731, 5000, 3};
    const int faceCounts[] = {1, 511, 512, 513, 2000, 4097, 9000, 1};
    int object = 0;
    for (int name = 1; name <= 19; ++name) {
        const int k = object % 8;
        const std::string objectName(static_cast<std::size_t>(name), static_cast<char>('a' + object % 26));
        const std::size_t begin = add(GridMesh(objectName, vertexCounts[k], faceCounts[k], object % 3 != 0,
                                               "Stone" + std::to_string(object % 4)));
        file.objects.push_back({objectName, vertexCounts[k], faceCounts[k], begin, position});
        add(Make(0x0100, Bytes(static_cast<std::size_t>(4093 + 7 * object), 0xAB)));
        ++object;
    }
    for (int m = 0; m < 4; ++m) {
        file.materialBegins.push_back(
            add(MatEntry({MatName("Stone" + std::to_string(m)), Diffuse(Color24(10, 20, static_cast<std::uint8_t>(m))),
                          TexMap({IntPct(100), MapName("stone" + std::to_string(m) + ".gif")})})));
        add(Make(0x0100, Bytes(static_cast<std::size_t>(4090 + m), 0xCD)));
    }
    file.bytes = File({version, Mdata(chunks)});
    return file;
}

// What a load of the file cut to `size` bytes must give: the objects and materials whose
// beginnings lie before the cut, and every object that lies wholly before it in full.
void ExpectLoadOfCut(const SceneStore& store, const AwkwardFile& file, std::size_t size, const std::string& what) {
    ASSERT_EQ(store.ObjectCount, file.ObjectsFound(size)) << what;
    EXPECT_EQ(store.MaterialCount, file.MaterialsFound(size)) << what;
    for (int i = 0; i < store.ObjectCount; ++i) {
        const AwkwardFile::Object& built = file.objects[static_cast<std::size_t>(i)];
        EXPECT_EQ(store.Objects[i].Name, built.name) << what << " object " << i;
        if (built.end > size) continue;
        EXPECT_EQ(store.Objects[i].NumVertex, built.vertices) << what << " object " << i;
        EXPECT_EQ(store.Objects[i].NumFaces, built.faces) << what << " object " << i;
        EXPECT_EQ(store.Objects[i].Vertex[built.vertices - 1].x, 0.25f * static_cast<float>(built.vertices - 1))
            << what << " object " << i;
    }
}

void ExpectSameStore(const SceneStore& a, const SceneStore& b, const std::string& what) {
    ASSERT_EQ(a.ObjectCount, b.ObjectCount) << what;
    ASSERT_EQ(a.MaterialCount, b.MaterialCount) << what;
    for (int i = 0; i < a.ObjectCount; ++i) {
        const MeshObject& x = a.Objects[i];
        const MeshObject& y = b.Objects[i];
        EXPECT_STREQ(x.Name, y.Name) << what << " object " << i;
        EXPECT_STREQ(x.MaterialName, y.MaterialName) << what << " object " << i;
        EXPECT_EQ(x.HasTexVerts, y.HasTexVerts) << what << " object " << i;
        ASSERT_EQ(x.NumVertex, y.NumVertex) << what << " object " << i;
        ASSERT_EQ(x.NumFaces, y.NumFaces) << what << " object " << i;
        const auto n = static_cast<std::size_t>(x.NumVertex);
        if (n > 0) {
            EXPECT_EQ(0, std::memcmp(x.Vertex.get(), y.Vertex.get(), sizeof(Vec3) * n)) << what << " object " << i;
            EXPECT_EQ(0, std::memcmp(x.Normals.get(), y.Normals.get(), sizeof(Vec3) * n)) << what << " object " << i;
            EXPECT_EQ(0, std::memcmp(x.UV.get(), y.UV.get(), sizeof(TexCoord) * n)) << what << " object " << i;
        }
        if (x.NumFaces > 0) {
            EXPECT_EQ(0, std::memcmp(x.Faces.get(), y.Faces.get(), sizeof(Face) * static_cast<std::size_t>(x.NumFaces)))
                << what << " object " << i;
        }
    }
    for (int m = 0; m < a.MaterialCount; ++m) {
        EXPECT_STREQ(a.Materials[m].MatName, b.Materials[m].MatName) << what << " material " << m;
        EXPECT_STREQ(a.Materials[m].MatFile, b.Materials[m].MatFile) << what << " material " << m;
        EXPECT_EQ(0,
                  std::memcmp(a.Materials[m].MatDiffuse, b.Materials[m].MatDiffuse, sizeof a.Materials[m].MatDiffuse))
            << what << " material " << m;
    }
}

TEST(FileWindow, FileLoadEqualsMemoryLoadWhateverTheAlignment) {
    const AwkwardFile file = MakeAwkwardFile();
    const Bytes& bytes = file.bytes;
    const std::string path = TempPath("awkward.3ds");
    WriteFile(path, bytes);
    auto fromFile = std::make_unique<SceneStore>();
    auto fromMemory = std::make_unique<SceneStore>();
    const auto fileErrors = testing::LoadPath(*fromFile, path).errors;
    testing::LoadBytes(*fromMemory, bytes);
    std::remove(path.c_str());
    EXPECT_TRUE(fileErrors.empty());
    ASSERT_EQ(fromFile->ObjectCount, 19);
    ASSERT_EQ(fromFile->MaterialCount, 4);
    // Spot checks against the data as built, so that two equally wrong loads cannot agree.
    EXPECT_EQ(fromFile->Objects[5].NumVertex, 2731);
    EXPECT_EQ(fromFile->Objects[5].Vertex[2730].x, 0.25f * 2730);
    EXPECT_EQ(fromFile->Objects[3].Faces[512].c, 512 % 340 + 2);
    EXPECT_STREQ(fromFile->Objects[18].Name, std::string(19, 's').c_str());
    EXPECT_STREQ(fromFile->Materials[3].MatFile, "stone3.gif");
    ExpectLoadOfCut(*fromFile, file, bytes.size(), "whole file");
    ExpectSameStore(*fromFile, *fromMemory, "whole file");
}

// A file cut anywhere loads with zeros where the data is missing, from a file as from memory.
TEST(FileWindow, CutFilesLoadAlikeFromFileAndMemory) {
    const AwkwardFile file = MakeAwkwardFile();
    const Bytes& whole = file.bytes;
    const std::string path = TempPath("cut.3ds");
    for (const std::size_t cut : {std::size_t{4096}, std::size_t{4097}, whole.size() / 3, whole.size() / 2 + 5,
                                  whole.size() - 4100, whole.size() - 7}) {
        const Bytes bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
        WriteFile(path, bytes);
        auto fromFile = std::make_unique<SceneStore>();
        auto fromMemory = std::make_unique<SceneStore>();
        testing::LoadPath(*fromFile, path);
        testing::LoadBytes(*fromMemory, bytes);
        ExpectLoadOfCut(*fromFile, file, cut, "cut at " + std::to_string(cut));
        ExpectSameStore(*fromFile, *fromMemory, "cut at " + std::to_string(cut));
    }
    std::remove(path.c_str());
}

}  // namespace
}  // namespace trivert
