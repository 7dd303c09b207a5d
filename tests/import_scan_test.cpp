// Loading: file recognition, the MDATA search, the object/material scan and its failures.
#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "os/ProcessId.h"
#include "support/Build3ds.h"
#include "support/LoadHelpers.h"

namespace trivert {
namespace {

using namespace build3ds;
using testing::LoadBytes;
using testing::LoadedStore;
using testing::LoadReport;

// The smallest mesh the tests use: three points and one face over them, the fourth number of the
// face being its flags. Each one adds 3 vertices and 1 face to a store's totals, which the counts
// below rely on.
Chunk Triangle(std::string_view name) {
    return Mesh(name, {PointArray({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}), FaceArray({{0, 1, 2, 0}})});
}

// Builds names like m7 (appending avoids a false GCC warning on string concatenation).
std::string Numbered(const char* prefix, int i) {
    // Starts from the prefix and grows in place, so Numbered("m", 7) gives "m7". Tests look names
    // up by the same index, as Objects[99] and "m99".
    std::string s = prefix;
    s += std::to_string(i);
    return s;
}

// A chunk of 10 bytes, 6 of header and 4 of data, that yields neither an object nor a material. A
// walk has to step over it by its length, and it counts towards the limits on headers.
Chunk Filler(std::uint16_t id = 0x0100) {
    return Make(id, {1, 2, 3, 4});
}

// Gives `count` equal chunks, to push a mesh or MDATA to a chosen header position: after
// Fillers(199) the next chunk is the 200th.
std::vector<Chunk> Fillers(int count) {
    return std::vector<Chunk>(count, Filler());
}

// The process id in the name keeps test programs that run at the same time from writing each
// other's files. The caller removes the file.
std::string TempPath(const std::string& name) {
    return (std::filesystem::temp_directory_path() / ("trivert_import_" + std::to_string(os::ProcessId()) + "_" + name))
        .string();
}

// Binary mode matters on Windows, where text mode would write each byte 0x0A as two bytes and
// shift the chunks behind it. The stream closes on return, so the caller can open the path at
// once.
void WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Bytes outside '0'..'z' become '_', one for one: '-', '.', space, '{', '|', '~' and bytes from
// 0x80 up, while ':', '@', '[', '^' and '`' lie inside the range and stay. A leading digit is then
// replaced by 'N', not prefixed, so "1box" becomes "Nbox" with its length unchanged. An empty name
// stays empty and still takes a slot.
TEST(ObjectNames, AreSanitisedAndNeverBeginWithADigit) {
    struct Case {
        std::string file;
        std::string loaded;
    } cases[] = {
        {"1box", "Nbox"},
        {"a-b.c", "a_b_c"},
        {"x y{z}", "x_y_z_"},
        {"[a]:@", "[a]:@"},
        {"9", "N"},
        {"Box_01", "Box_01"},
        {"\x80\xff"
         "a",
         "__a"},
        {"", ""},
        {"~|`^", "__`^"},
    };
    // Each name gets a store of its own, so it is found in slot 0. The row shown to the user must
    // carry the same cleaned name as the object.
    for (const Case& c : cases) {
        auto store = LoadedStore(File({Mdata({Triangle(c.file)})}));
        ASSERT_EQ(store->ObjectCount, 1) << c.file;
        EXPECT_STREQ(store->Objects[0].Name, c.loaded.c_str()) << c.file;
        EXPECT_STREQ(store->Rows[0].Name, c.loaded.c_str()) << c.file;
    }
}

// A mesh whose name is too long is passed over whole, and its name is not cut to fit. It takes no
// slot: of the four meshes here, those with 20 and 25 characters drop out, n19 moves into slot 0
// and "ok" into slot 1.
TEST(ObjectNames, NineteenCharactersLoadTwentyDoNot) {
    const std::string n19(19, 'a'), n20(20, 'b'), n25(25, 'c');
    auto store = LoadedStore(File({Mdata({Triangle(n20), Triangle(n19), Triangle(n25), Triangle("ok")})}));
    ASSERT_EQ(store->ObjectCount, 2);
    EXPECT_EQ(TextView(store->Objects[0].Name), n19);
    EXPECT_STREQ(store->Objects[1].Name, "ok");
}

TEST(Scan, ChunkOffsetPointsAtTheMeshHeader) {
    const Bytes prefix = File({Mdata({})});
    Bytes bytes = File({Mdata({Triangle("box")})});
    // M3DMAGIC header (6) + MDATA header (6): the NAMED_OBJECT starts at 12.
    auto store = LoadedStore(bytes);
    ASSERT_EQ(store->ObjectCount, 1);
    // The NAMED_OBJECT header takes 6 bytes and "box" with its terminating zero 4, so the mesh
    // header inside it starts at 12 + 10 = 22.
    EXPECT_EQ(store->Objects[0].ChunkOffset, 12u + 10u);
    // The mesh id 0x4100 is stored low byte first, so these two bytes prove that the offset names
    // the header itself and not the data behind it.
    EXPECT_EQ(bytes[22], 0x00);
    EXPECT_EQ(bytes[23], 0x41);
}

// Lights and cameras are named objects like meshes, so the scan can tell them apart only by what
// the name is followed by. Slots stay without gaps: "B" is the fourth chunk but the second object.
TEST(Scan, LightsAndCamerasTakeNoSlot) {
    auto store = LoadedStore(File({Mdata({Light("Lamp"), Triangle("A"), Camera("Cam"), Triangle("B")})}));
    ASSERT_EQ(store->ObjectCount, 2);
    EXPECT_STREQ(store->Objects[0].Name, "A");
    EXPECT_STREQ(store->Objects[1].Name, "B");
}

// The 101 meshes stay below the limit of 200 headers, so it is the object limit that drops m100.
// The face total counts the meshes kept, 100 and not 101.
TEST(Scan, KeepsTheFirstHundredMeshes) {
    std::vector<Chunk> meshes;
    for (int i = 0; i < 101; ++i) meshes.push_back(Triangle(Numbered("m", i)));
    auto store = LoadedStore(File({Mdata(meshes)}));
    EXPECT_EQ(store->ObjectCount, MAX_OBJECTS);
    EXPECT_STREQ(store->Objects[99].Name, "m99");
    EXPECT_EQ(store->TotalFaces, 100);
}

// Materials have a limit of their own, counted apart from the objects: M0 to M99 are kept, M100 to
// M104 dropped.
TEST(Scan, KeepsTheFirstHundredMaterials) {
    std::vector<Chunk> chunks;
    for (int i = 0; i < 105; ++i) chunks.push_back(MatEntry({MatName(Numbered("M", i))}));
    auto store = LoadedStore(File({Mdata(chunks)}));
    EXPECT_EQ(store->MaterialCount, MAX_MATERIALS);
    EXPECT_STREQ(store->Materials[99].MatName, "M99");
}

// The limit counts headers inside MDATA whatever they hold. With 199 fillers the mesh is the 200th
// header and is found; with 200 it is the 201st and is not looked at.
TEST(Scan, LooksAtTwoHundredHeadersOnly) {
    for (int fillers : {199, 200}) {
        std::vector<Chunk> chunks = Fillers(fillers);
        chunks.push_back(Triangle("late"));
        auto store = LoadedStore(File({Mdata(chunks)}));
        EXPECT_EQ(store->ObjectCount, fillers == 199 ? 1 : 0) << fillers << " chunks before the mesh";
    }
}

TEST(Scan, WalksTopLevelChunksAfterMdata) {
    // The scan ends at the main length, so a mesh placed after MDATA is found too.
    auto store = LoadedStore(File({Mdata({Triangle("in")}), Triangle("after")}));
    EXPECT_EQ(store->ObjectCount, 2);
}

// MDATA need not come first: a version chunk or an unknown chunk may stand before it, and other
// chunks may follow.
TEST(MdataSearch, FindsMdataAmongTheFirstHeaders) {
    const std::vector<std::vector<Chunk>> layouts = {
        {Mdata({Triangle("a")})},
        {Version(), Mdata({Triangle("a")}), Make(0xB000)},
        {Version(), Filler(), Mdata({Triangle("a")})},
    };
    for (const auto& layout : layouts) {
        auto store = std::make_unique<SceneStore>();
        const LoadReport load = LoadBytes(*store, File(layout));
        EXPECT_TRUE(load.errors.empty());
        EXPECT_EQ(store->ObjectCount, 1);
    }
}

// The search for MDATA has its own limit on headers. Here MDATA is the 201st, so the load fails
// although the chunk is in the file.
TEST(MdataSearch, GivesUpAfterTwoHundredHeaders) {
    std::vector<Chunk> top = Fillers(200);
    top.push_back(Mdata({Triangle("a")}));
    auto store = std::make_unique<SceneStore>();
    EXPECT_EQ(LoadBytes(*store, File(top)).errors, std::vector<std::string>{"3DS MDATA not found"});
}

TEST(Walks, ShortChunkLengthEndsTheWalk) {
    // A header with a length below 6 stops the walk it is met in; nothing after it is seen.
    Chunk broken = Filler();
    // Chunk lengths include the 6-byte header, so 3 cannot be right, and a step of 3 bytes would
    // land inside the same header. The length field is overwritten while the data stays, so "b" is
    // still in the file but out of reach.
    broken.length = 3;
    auto store = LoadedStore(File({Mdata({Triangle("a"), broken, Triangle("b")})}));
    EXPECT_EQ(store->ObjectCount, 1);

    // The same rule holds in the search for MDATA: the id matches here, but a length of 5 ends the
    // search before the chunk is accepted.
    Chunk shortMdata = Mdata({Triangle("a")});
    shortMdata.length = 5;
    auto none = std::make_unique<SceneStore>();
    EXPECT_EQ(LoadBytes(*none, File({shortMdata})).errors, std::vector<std::string>{"3DS MDATA not found"});
}

TEST(Walks, HugeLengthsNeitherWrapNorLoop) {
    Chunk huge = Filler();
    // Added to a 32-bit offset p this length wraps round to p - 16, which would send the walk
    // backwards over chunks it has already seen. "a" must be counted once and "b" must not be
    // reached.
    huge.length = 0xFFFFFFF0u;
    auto store = LoadedStore(File({Mdata({Triangle("a"), huge, Triangle("b")})}));
    EXPECT_EQ(store->ObjectCount, 1);

    // A main length far past the end of the file: the scan runs into zeros and stops.
    Bytes bytes = File({Mdata({Triangle("a")})});
    // Bytes 2 to 5 hold the main chunk's length, so it now reads 0xFFFFFFFF. The zeros read past
    // the end form a header of length 0, which is below 6 and ends the scan.
    bytes[2] = bytes[3] = bytes[4] = bytes[5] = 0xFF;
    auto store2 = LoadedStore(bytes);
    EXPECT_EQ(store2->ObjectCount, 1);
}

TEST(Load, FillsRowsTotalsTitleAndList) {
    auto store = std::make_unique<SceneStore>();
    // Set before the load so that the last check can tell whether a load from memory changes the
    // name.
    CopyText(store->LoadedFileName, "/data/ship.3ds");
    const LoadReport load = LoadBytes(
        *store,
        File({Mdata({Triangle("a"), Mesh("b", {PointArray({{0, 0, 0}, {1, 1, 1}}), TexVerts({{0, 0}, {1, 1}})})})}));
    // "a" has 3 vertices and 1 face, "b" has 2 vertices and no face list, which gives the totals 5
    // and 1.
    ASSERT_EQ(store->ObjectCount, 2);
    EXPECT_EQ(store->TotalVertices, 5);
    EXPECT_EQ(store->TotalFaces, 1);
    // "b" alone brings texture coordinates, so only its row is marked as mapped.
    const int expectedUVMap[] = {0, 1};
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(store->Rows[i].Wrap, 0);
        EXPECT_EQ(store->Rows[i].Add, 1);
        EXPECT_EQ(store->Rows[i].UVMap, expectedUVMap[i]);
        EXPECT_EQ(store->Rows[i].Vertices, store->Objects[i].NumVertex);
        // An object without a material holds the text "NULL" as its material name, not an empty
        // string.
        EXPECT_STREQ(store->Rows[i].Material, "NULL");
    }
    // A window now shows the new rows and names the file it loaded, which a load from
    // memory leaves as it was.
    EXPECT_TRUE(load.loaded);
    EXPECT_STREQ(store->LoadedFileName, "/data/ship.3ds");
}

// A 3D Studio file that holds materials but no mesh counts as loaded, with no objects and zero
// totals.
TEST(Load, MaterialsWithoutMeshesLoadCompletely) {
    auto store = std::make_unique<SceneStore>();
    const LoadReport load = LoadBytes(*store, File({Mdata({MatEntry({MatName("Red")})})}));
    EXPECT_TRUE(load.errors.empty());
    EXPECT_EQ(store->ObjectCount, 0);
    EXPECT_EQ(store->MaterialCount, 1);
    EXPECT_EQ(store->TotalVertices, 0);
    EXPECT_EQ(store->TotalFaces, 0);
    EXPECT_TRUE(load.loaded);
}

// The slots past the new count must be emptied too. Otherwise the arrays of "b" and "c" would stay
// allocated in slots 1 and 2, which a loop over ObjectCount no longer visits.
TEST(Load, SecondLoadWithFewerObjectsLeavesNoArraysBehind) {
    auto store = LoadedStore(File({Mdata({Triangle("a"), Triangle("b"), Triangle("c")})}));
    LoadBytes(*store, File({Mdata({Triangle("x")})}));
    EXPECT_EQ(store->ObjectCount, 1);
    for (int i = 1; i < 3; ++i) {
        EXPECT_EQ(store->Objects[i].Vertex, nullptr);
        EXPECT_EQ(store->Objects[i].Faces, nullptr);
        EXPECT_EQ(store->Objects[i].NumVertex, 0);
    }
}

// Each failure leaves the store as the previous load left it, apart from what the failure
// itself clears.
class LoadFailures : public ::testing::Test {
protected:
    void SetUp() override {
        store = std::make_unique<SceneStore>();
        LoadBytes(*store, File({Mdata({Triangle("old"), MatEntry({MatName("M")})})}));
        // A load sets Wrap to 0, so the value 1 shows later whether a failed load has rewritten
        // the rows.
        store->Rows[0].Wrap = 1;
        store->TotalVertices = 3;
    }
    // What the failures below have in common: the object count drops to 0, while the materials,
    // the rows and the vertex total remain from the load in SetUp. Whether the vertex arrays
    // survive depends on how far the load got, so each test checks that itself.
    void ExpectPreviousRowsAndMaterials() {
        EXPECT_EQ(store->ObjectCount, 0);
        EXPECT_EQ(store->MaterialCount, 1);
        EXPECT_STREQ(store->Materials[0].MatName, "M");
        EXPECT_STREQ(store->Rows[0].Name, "old");
        EXPECT_EQ(store->Rows[0].Wrap, 1);
        EXPECT_EQ(store->TotalVertices, 3);
    }
    std::unique_ptr<SceneStore> store;
};

TEST_F(LoadFailures, CannotOpenKeepsThePreviousArrays) {
    // With the system's reason for a user interface to add (its own code on Windows).
    const std::pair<const char*, int> cases[] = {{"/nonexistent/file.3ds", ENOENT}, {"/tmp", EISDIR}};
    for (const auto& [path, systemError] : cases) {
        const LoadReport load = testing::LoadPath(*store, path);
        EXPECT_EQ(load.errors, std::vector<std::string>{"Can't open this File"}) << path;
        ASSERT_EQ(load.systemErrors.size(), 1u);
#ifdef _WIN32
        (void)systemError;
        // Windows reports codes of its own, so the test asks merely that there is one.
        EXPECT_NE(load.systemErrors[0], 0) << path;
#else
        EXPECT_EQ(load.systemErrors[0], systemError) << path;
#endif
        EXPECT_FALSE(load.loaded);
        // ObjectCount is already 0 here, yet slot 0 still owns its arrays, because the load
        // stopped before it released anything.
        EXPECT_NE(store->Objects[0].Vertex, nullptr);
        ExpectPreviousRowsAndMaterials();
    }
}

// The path is recorded, and FileLoaded set, whether or not the file then loads; a path
// that does not fit the 200-byte field is refused with the store untouched.
TEST_F(LoadFailures, PathIsRecordedUnlessTooLong) {
    // "/nonexistent/" has 13 characters, and 187 more make 200. The 200-byte field needs one byte
    // for the terminating zero, so 199 characters is the longest path that fits.
    const std::string tooLong = "/nonexistent/" + std::string(187, 'n');
    ASSERT_EQ(tooLong.size(), 200u);
    const IoResult refused = Load3dsFile(*store, tooLong);
    EXPECT_EQ(refused.Status(), IoStatus::PathTooLong);
    EXPECT_STREQ(refused.Message(), "File name too long");
    // SetUp loaded from memory, which records no name, so the field still holds its initial text.
    EXPECT_STREQ(store->LoadedFileName, "No Loaded File");
    EXPECT_EQ(store->FileLoaded, 0);
    // Unlike the other failures, a path that is too long does not even reset the object count.
    EXPECT_EQ(store->ObjectCount, 1);
    EXPECT_NE(store->Objects[0].Vertex, nullptr);

    // One character shorter fits exactly. The open then fails, but by that time the name and
    // FileLoaded are set and the object count is 0.
    const std::string fitting = tooLong.substr(0, 199);
    const IoResult failed = Load3dsFile(*store, fitting);
    EXPECT_EQ(failed.Status(), IoStatus::Failed);
    EXPECT_STREQ(failed.Message(), "Can't open this File");
    EXPECT_EQ(std::string(store->LoadedFileName), fitting);
    EXPECT_EQ(store->FileLoaded, 1);
    ExpectPreviousRowsAndMaterials();

    // The same store, after one refused and one failed load, must still take a good file.
    const std::string real = testing::TestDataPath("assimp/test1.3ds");
    const IoResult loaded = Load3dsFile(*store, real);
    EXPECT_TRUE(loaded.Ok());
    EXPECT_STREQ(loaded.Message(), "");
    EXPECT_EQ(std::string(store->LoadedFileName), real);
    EXPECT_EQ(store->ObjectCount, 9);
}

TEST_F(LoadFailures, NotA3dsFileKeepsThePreviousArrays) {
    for (const Bytes& bytes : {Bytes{}, Bytes{'h', 'e', 'l', 'l', 'o'}, File({}) /* then id changed */}) {
        Bytes b = bytes;
        // Low byte first, this turns the main id 0x4D4D of File({}) into 0x4D4C. The text is no 3D
        // Studio file before or after the change, and the empty input has no byte to change.
        if (b.size() >= 2) b[0] = 0x4C;
        const LoadReport load = LoadBytes(*store, b);
        EXPECT_EQ(load.errors, std::vector<std::string>{"This is not a 3DStudio File"});
        EXPECT_NE(store->Objects[0].Vertex, nullptr);
        ExpectPreviousRowsAndMaterials();
    }
}

// The main id is right, so this load gets further than one of a foreign file: it releases the old
// objects, then finds no MDATA. The arrays and names of the objects are gone, while rows and
// materials stay.
TEST_F(LoadFailures, MdataNotFoundReleasesTheObjects) {
    const LoadReport load = LoadBytes(*store, File({Version(), Make(0xB000)}));
    EXPECT_EQ(load.errors, std::vector<std::string>{"3DS MDATA not found"});
    EXPECT_EQ(store->Objects[0].Vertex, nullptr);
    EXPECT_EQ(store->Objects[0].Name[0], '\0');
    EXPECT_FALSE(load.loaded);
    ExpectPreviousRowsAndMaterials();
}

// The address and thread sanitizers reserve far more address space than the limit below.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TRIVERT_UNDER_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
// GCC announces the sanitizers by the macros tested first, Clang through __has_feature. The test
// of the features stands in an #if of its own because a compiler without __has_feature could not
// parse the call.
#define TRIVERT_UNDER_SANITIZER 1
#endif
#endif

TEST_F(LoadFailures, NoMemoryLeavesNoObjects) {
#if defined(_WIN32)
    GTEST_SKIP() << "Windows cannot limit the address space of a copy of the running test, as fork and "
                    "RLIMIT_AS do";
#elif defined(TRIVERT_UNDER_SANITIZER)
    GTEST_SKIP() << "address-space limits do not work under AddressSanitizer or ThreadSanitizer";
#else
    // 100 meshes of 65535 vertices need about 300 MB of arrays; a child process with a
    // small address-space limit runs out part-way, while other threads are still reading.
    std::vector<Chunk> meshes;
    Bytes points;
    // The point list holds its count and no points. The file stays small, while the count makes
    // the loader ask for arrays of 65535 vertices for each mesh.
    PutU16(points, 65535);
    for (int i = 0; i < 100; ++i) meshes.push_back(Mesh(Numbered("m", i), {Make(0x4110, points)}));
    const Bytes bytes = File({Mdata(meshes)});
    const std::string path = TempPath("nomemory.3ds");
    WriteFile(path, bytes);
    for (const bool fromFile : {false, true}) {
        // The limit is set in a child process so that the test program itself keeps its memory.
        // The child starts with a copy of the store that SetUp filled.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            rlimit limit{};
            getrlimit(RLIMIT_AS, &limit);
            // Lowers the soft limit to 160 MB, well below what the arrays need, so memory runs out
            // after some meshes have been loaded.
            limit.rlim_cur = 160u << 20;
            setrlimit(RLIMIT_AS, &limit);
            const LoadReport load = fromFile ? testing::LoadPath(*store, path) : LoadBytes(*store, bytes);
            bool released = true;
            // Looks at all slots and not just the first, since the meshes loaded before memory ran
            // out must be released as well.
            for (const MeshObject& o : store->Objects) released = released && o.Vertex == nullptr;
            // This failure comes later than the others, so the old materials are gone too. The
            // rows still say "old", which shows that they had not been filled when the load gave
            // up.
            const bool ok = load.errors == std::vector<std::string>{"No Memory"} && store->ObjectCount == 0 &&
                            released && !load.loaded && store->MaterialCount == 0 &&
                            std::string(store->Rows[0].Name) == "old";
            // A failed expectation in the child would not reach the parent, so the outcome travels
            // in the exit code. _exit leaves at once, without running the exit handlers and
            // flushing the output buffers copied from the parent.
            _exit(ok ? 0 : 1);
        }
        int status = 0;
        waitpid(child, &status, 0);
        // A child that dies by a signal, for example from an exception nobody caught, has not
        // exited normally and fails the test here.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << (fromFile ? "from the file" : "from memory");
    }
    std::remove(path.c_str());
#endif
}

TEST(LoadFile, ReadOnlyFileLoads) {
    const std::string path = TempPath("readonly.3ds");
    WriteFile(path, File({Mdata({Triangle("a")})}));
#ifdef _WIN32
    // A read-only file, which another program also holds open for reading only.
    const std::wstring widePath = std::filesystem::path(path).wstring();
    // The attribute makes an open for writing fail. The handle below shares the file for reading
    // only, so an open that asks for write access would be refused for that reason as well.
    ASSERT_TRUE(SetFileAttributesW(widePath.c_str(), FILE_ATTRIBUTE_READONLY));
    HANDLE holder = CreateFileW(widePath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    auto store = std::make_unique<SceneStore>();
    const testing::LoadReport report = testing::LoadPath(*store, path);
    // The handle has to be closed and the attribute taken back before the removal, as Windows does
    // not delete a read-only file. The checks come last so that a failing one leaves no file
    // behind.
    CloseHandle(holder);
    SetFileAttributesW(widePath.c_str(), FILE_ATTRIBUTE_NORMAL);
    std::remove(path.c_str());
    EXPECT_TRUE(report.errors.empty());
    EXPECT_EQ(store->ObjectCount, 1);
#else
    chmod(path.c_str(), 0444);
    // Root may open any file for writing, so the load runs in a child that gives up root
    // first; there a read-write open of the file fails.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (geteuid() == 0 && setuid(65534) != 0) _exit(2);
        // "rb+" asks for reading and writing without emptying the file, so it tests the permission
        // and leaves the content intact.
        if (FILE* f = std::fopen(path.c_str(), "rb+")) {
            std::fclose(f);
            _exit(3);  // the file is still writable: the test would prove nothing
        }
        auto store = std::make_unique<SceneStore>();
        const LoadReport load = testing::LoadPath(*store, path);
        _exit(load.errors.empty() && store->ObjectCount == 1 ? 0 : 1);
    }
    int status = 0;
    // The parent removes the file, and does so before the checks, so it goes away whatever the
    // child reported.
    waitpid(child, &status, 0);
    std::remove(path.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "2: could not drop root, 3: file writable, 1: load failed";
#endif
}

TEST(LoadFile, TruncatedFileLoadsWithZeros) {
    Bytes bytes =
        File({Mdata({Mesh("a", {PointArray({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}), FaceArray({{0, 1, 2, 0}})})})});
    // Cut the file inside the third vertex.
    const std::size_t vertexList = 12 + 6 + 2 + 6 + 6 + 2;
    // The sum above is 34: the main and MDATA headers, the object's header, "a" with its zero, the
    // mesh header, the point list's header and its count. Two vertices of 12 bytes and 4 bytes
    // more end the file at 62, just after the third vertex's x. The lengths in the headers still
    // describe the whole file.
    bytes.resize(vertexList + 2 * 12 + 4);
    const std::string path = TempPath("truncated.3ds");
    WriteFile(path, bytes);
    for (bool fromFile : {true, false}) {
        auto store = std::make_unique<SceneStore>();
        const LoadReport load = fromFile ? testing::LoadPath(*store, path) : testing::LoadBytes(*store, bytes);
        EXPECT_TRUE(load.errors.empty());
        ASSERT_EQ(store->ObjectCount, 1);
        const MeshObject& o = store->Objects[0];
        EXPECT_EQ(o.NumVertex, 3);
        EXPECT_EQ(o.Vertex[1].z, 6.0f);
        // The last value that is still in the file; y after it reads as zero. The vertex count
        // stays 3 because it comes from the count field and not from the bytes present.
        EXPECT_EQ(o.Vertex[2].x, 7.0f);
        EXPECT_EQ(o.Vertex[2].y, 0.0f);
        // The face list lies wholly behind the cut, so where its header should be there are zeros
        // and no faces are found.
        EXPECT_EQ(o.NumFaces, 0);
    }
    std::remove(path.c_str());
}

// A file shorter than its main chunk announces still loads (the rest reads as zeros),
// and the result says so with the file's size and the announced length, whether the load
// then succeeds or fails, from a file as from memory. A whole file, or one with bytes after
// its main chunk, is not reported.
TEST(LoadFile, CutShortFilesAreReportedWithTheirSizes) {
    const Bytes whole = File(
        {Version(), Mdata({Mesh("a", {PointArray({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}), FaceArray({{0, 1, 2, 0}})})})});
    Bytes longer = whole;
    longer.insert(longer.end(), {1, 2, 3});
    struct Case {
        Bytes bytes;
        bool loads;
        bool reported;
    };
    const auto cut = [&](std::size_t n) {
        return Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
    };
    // The report compares the file's size with the length in the main header, so it needs that
    // header. Six bytes are enough for it, even though the load then fails; one byte gives no
    // length to compare with, and nothing is reported.
    const Case cases[] = {
        {whole, true, false},
        {longer, true, false},
        {cut(whole.size() - 1), true, true},  // inside the face list
        {cut(whole.size() / 2), true, true},  // inside the mesh
        {cut(16), false, true},               // after the version: "3DS MDATA not found"
        {cut(6), false, true},                // the main header alone
        {cut(1), false, false},               // "This is not a 3DStudio File"
    };
    const std::string path = TempPath("cut-short.3ds");
    for (const Case& c : cases) {
        WriteFile(path, c.bytes);
        for (bool fromFile : {true, false}) {
            auto store = std::make_unique<SceneStore>();
            const IoResult result = fromFile ? Load3dsFile(*store, path) : Load3dsFromMemory(*store, c.bytes);
            const std::string what =
                std::to_string(c.bytes.size()) + (fromFile ? " bytes from a file" : " bytes in memory");
            EXPECT_EQ(result.Ok(), c.loads) << what;
            ASSERT_EQ(result.CutShortFile().has_value(), c.reported) << what;
            // Without a report there are no sizes to read, and the optional must not be
            // dereferenced.
            if (!c.reported) continue;
            EXPECT_EQ(result.CutShortFile()->fileBytes, c.bytes.size()) << what;
            // The main chunk starts at byte 0 and its length includes its header, so the announced
            // length equals the size of the whole file.
            EXPECT_EQ(result.CutShortFile()->announcedBytes, whole.size()) << what;
        }
    }
    std::remove(path.c_str());
    EXPECT_EQ(CutShortText({300, 10654}),
              "the file ends after 300 of the 10654 bytes its chunks announce; the rest reads as zeros");
}

// Reading through the file window must give the same store as reading from memory.
TEST(LoadFile, FileAndMemoryReadsAgreeOnRealFiles) {
    for (const char* name : {"celestia/apollo.3ds", "celestia/mercury7.3ds", "assimp/cubes_with_alpha.3DS",
                             "online3dviewer/cube_hierarchy.3ds", "assimp/testFormatDetection"}) {
        const std::string path = testing::TestDataPath(name);
        std::ifstream in(path, std::ios::binary);
        // Without this check a missing test file would make both loads fail in the same way, and
        // the empty stores would agree.
        ASSERT_TRUE(in) << path;
        const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto a = std::make_unique<SceneStore>();
        auto b = std::make_unique<SceneStore>();
        testing::LoadPath(*a, path);
        testing::LoadBytes(*b, bytes);
        // The counts are compared first and end the test if they differ, because the loops and the
        // byte comparisons below take their sizes from the first store alone.
        ASSERT_EQ(a->ObjectCount, b->ObjectCount) << name;
        ASSERT_EQ(a->MaterialCount, b->MaterialCount) << name;
        for (int i = 0; i < a->ObjectCount; ++i) {
            const MeshObject& x = a->Objects[i];
            const MeshObject& y = b->Objects[i];
            ASSERT_EQ(x.NumVertex, y.NumVertex);
            ASSERT_EQ(x.NumFaces, y.NumFaces);
            // Compares the bytes and not the values, so even a difference between 0.0 and -0.0
            // would show.
            EXPECT_EQ(0, std::memcmp(x.Vertex.get(), y.Vertex.get(), sizeof(Vec3) * x.NumVertex)) << name << i;
            EXPECT_EQ(0, std::memcmp(x.UV.get(), y.UV.get(), sizeof(TexCoord) * x.NumVertex)) << name << i;
            EXPECT_EQ(0, std::memcmp(x.Faces.get(), y.Faces.get(), sizeof(Face) * x.NumFaces)) << name << i;
        }
        for (int m = 0; m < a->MaterialCount; ++m) {
            const MaterialRecord& x = a->Materials[m];
            const MaterialRecord& y = b->Materials[m];
            EXPECT_STREQ(x.MatName, y.MatName);
            EXPECT_STREQ(x.MatFile, y.MatFile);
            EXPECT_EQ(0, std::memcmp(x.MatDiffuse, y.MatDiffuse, sizeof x.MatDiffuse)) << name << m;
            EXPECT_EQ(x.MatShading, y.MatShading);
        }
    }
}

}  // namespace
}  // namespace trivert
