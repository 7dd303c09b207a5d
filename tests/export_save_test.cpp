// Saving to disk: seam splitting before every save, locale independence, and what a failed
// or a successful save leaves on disk.
#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <locale.h>
#include <memory>
#include <new>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>

#include "export/WritersInternal.h"
#include "os/ProcessId.h"
#include "save/Save.h"
#include "support/FileHelpers.h"
#include "support/StoreBuilder.h"
#include "support/ResultLog.h"
#include "support/ZebReader.h"

namespace trivert {
namespace {

namespace fs = std::filesystem;
using testing::AddMaterial;
using testing::AddObject;
using testing::ErrorLog;
using testing::Named;
using testing::ObjectRecipe;

constexpr const char* WRITE_ERROR = "Can't write this File";

using testing::Listing;
using testing::ReadAll;
using testing::WriteText;

std::string RenderInclude(const SceneStore& store) {
    StringSink sink;
    RenderIncludeFile(store, sink);
    return sink.text;
}

std::string RenderBinary(const SceneStore& store) {
    StringSink sink;
    RenderBinaryFile(store, sink);
    return sink.text;
}

// An object big enough that its files take more than one write of the output buffer.
std::unique_ptr<SceneStore> LargeStore(int vertices = 20000) {
    auto store = std::make_unique<SceneStore>();
    ObjectRecipe o = Named("big").HasTexVerts(1).UVMap(1);
    for (int j = 0; j < vertices; ++j) {
        o.vertices.push_back({j * 0.001f, -j * 0.5f, 3.25f});
        o.normals.push_back({0.0f, 1.0f, 0.0f});
        o.uv.push_back({0.5f, j * 0.0001f});
        o.faces.push_back({static_cast<std::uint16_t>(j % 65536), 1, 2, 0});
    }
    AddObject(*store, o);
    AddMaterial(*store,
                {"m", "tex.png", 0, {0.1f, 0.2f, 0.3f}, {0.4f, 0.5f, 0.6f}, {0.7f, 0.8f, 0.9f}, 0.25f, 0.5f, 1});
    return store;
}

class SaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::temp_directory_path() /
              ("trivert_save_" + std::to_string(os::ProcessId()) + "_" + info->test_suite_name() + "_" + info->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::permissions(dir, fs::perms::owner_all, ignored);
        fs::remove_all(dir, ignored);
    }
    fs::path dir;
};

enum class Kind { Include, Binary };

void Save(Kind kind, SceneStore& store, const std::string& path, ErrorLog& log) {
    log.Record(kind == Kind::Include ? SaveIncludeFile(store, path) : SaveBinaryFile(store, path));
}

TEST_F(SaveTest, NoObjectsMeansNoFileAndNoMessage) {
    SceneStore store;
    AddMaterial(store, {"m", "", 0, {}, {}, {}, 0, 0, 0});
    for (Kind kind : {Kind::Include, Kind::Binary}) {
        ErrorLog log;
        Save(kind, store, (dir / "out").string(), log);
        EXPECT_TRUE(log.errors.empty());
    }
    EXPECT_TRUE(Listing(dir).empty());
}

// A path that does not fit the 200-byte field is refused before the seams are split or
// anything is written; the output path of the last save stays.
TEST_F(SaveTest, PathsThatDoNotFitAreRefusedBeforeAnything) {
    for (Kind kind : {Kind::Include, Kind::Binary}) {
        SceneStore store;
        AddObject(store, Named("s")
                             .Vertices({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}})
                             .UV({{1.75f, 0.1f}, {1.0f, 0.2f}, {1.0f, 0.3f}})
                             .Faces({{0, 1, 2, 0}})
                             .HasTexVerts(1)
                             .UVMap(1)
                             .Wrap(1));
        const std::string folder = dir.string() + "/";
        const std::string tooLong = folder + std::string(200 - folder.size(), 'n');
        const IoResult refused =
            kind == Kind::Include ? SaveIncludeFile(store, tooLong) : SaveBinaryFile(store, tooLong);
        EXPECT_EQ(refused.Status(), IoStatus::PathTooLong);
        EXPECT_STREQ(refused.Message(), "File name too long");
        EXPECT_EQ(store.Objects[0].NumVertex, 3);
        EXPECT_STREQ(kind == Kind::Include ? store.IncludeFileName : store.BinaryFileName, "");
        EXPECT_TRUE(Listing(dir).empty());

        const std::string fitting = tooLong.substr(0, 199);
        const IoResult saved = kind == Kind::Include ? SaveIncludeFile(store, fitting) : SaveBinaryFile(store, fitting);
        EXPECT_TRUE(saved.Ok()) << saved.Message();
        EXPECT_EQ(store.Objects[0].NumVertex, 5);
        EXPECT_EQ(std::string(kind == Kind::Include ? store.IncludeFileName : store.BinaryFileName), fitting);
        fs::remove(fitting);
    }
}

// The face (1.75, 1.0, 1.0) is split by each save, and each save starts from the last.
TEST_F(SaveTest, SeamSplittingReachesBothFilesAndSavesBuildOnEachOther) {
    SceneStore store;
    AddObject(store, Named("s")
                         .Vertices({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}})
                         .UV({{1.75f, 0.1f}, {1.0f, 0.2f}, {1.0f, 0.3f}})
                         .Faces({{0, 1, 2, 0}})
                         .HasTexVerts(1)
                         .UVMap(1)
                         .Wrap(1));
    ErrorLog log;
    const fs::path h = dir / "s.h", zeb = dir / "s.zeb";
    Save(Kind::Include, store, h.string(), log);
    const std::string text = ReadAll(h);
    EXPECT_EQ(text, RenderInclude(store));
    EXPECT_NE(text.find("int   NumVertex_s = 5;"), std::string::npos);
    // New vertices 3 and 4 copy vertices 1 and 2, with u raised by 2.
    EXPECT_NE(text.find("   { 4.000000f, 6.000000f, 5.000000f },\r\n"
                        "   { 7.000000f, 9.000000f, 8.000000f },\r\n{ 0.0f"),
              std::string::npos);
    EXPECT_NE(text.find("   { 3.000000f, 0.200000f },\r\n   { 3.000000f, 0.300000f },\r\n{0.0f"), std::string::npos);
    EXPECT_NE(text.find("   {   4,   3,   0 },{0, 0, 0}"), std::string::npos);

    Save(Kind::Binary, store, zeb.string(), log);
    const testing::ZebFile file = testing::ReadZeb(ReadAll(zeb));
    ASSERT_EQ(file.error, "");
    ASSERT_EQ(file.Ids(), (std::vector<std::int32_t>{1, 3, 16, 14, 18, 19, 17, 8, 9, 15, 20, -1}));
    const testing::ZebChunk& vertices = file.chunks[8];
    EXPECT_EQ(vertices.Int(0), 6);
    EXPECT_EQ(vertices.length, 32 * 6 + 20);
    const std::size_t uv = 4 + 72 + 4 + 72 + 4;
    EXPECT_EQ(vertices.Float(uv + 5 * 8), 5.75f);
    EXPECT_EQ(vertices.Float(4 + 5 * 12), 1.0f);  // position of vertex 0, x
    const testing::ZebChunk& faces = file.chunks[9];
    EXPECT_EQ(faces.Int(8), 4);
    EXPECT_EQ(faces.Int(12), 3);
    EXPECT_EQ(faces.Int(16), 5);
    EXPECT_TRUE(log.errors.empty());
}

// A comma-decimal locale changes nothing in either file.
TEST(SaveLocale, CommaDecimalLocaleWritesTheSameBytes) {
#ifdef _WIN32
    const char* const GERMAN = "German_Germany.1252";
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    const bool available = std::setlocale(LC_ALL, GERMAN) != nullptr;
    std::setlocale(LC_ALL, saved.c_str());
    if (!available) GTEST_SKIP() << "locale " << GERMAN << " is not available on this machine";
#else
    const char* const GERMAN = "de_DE.UTF-8";
    locale_t german = newlocale(LC_ALL_MASK, GERMAN, static_cast<locale_t>(0));
    if (german == static_cast<locale_t>(0)) GTEST_SKIP() << "locale de_DE.UTF-8 is not available on this machine";
    freelocale(german);
#endif

    auto store = LargeStore(50);
    store->GroupCenter = {1.5f, -2.25f, 1e-7f};
    const std::string include = RenderInclude(*store), binary = RenderBinary(*store);
    ASSERT_NE(include.find("1.500000f"), std::string::npos);

    const std::string previous = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, GERMAN), nullptr);
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    const std::string germanInclude = RenderInclude(*store), germanBinary = RenderBinary(*store);
    std::setlocale(LC_ALL, previous.c_str());

    EXPECT_STREQ(probe, "1,5") << "the locale did not take effect";
    EXPECT_EQ(germanInclude, include);
    EXPECT_EQ(germanBinary, binary);
}

// Each failure shows the message once, with the system's reason for a user interface to
// add, and leaves the folder as it was.
TEST_F(SaveTest, FailuresShowTheMessageAndLeaveNoFile) {
    fs::create_directory(dir / "folder");
    struct Case {
        std::string name, path;
        int systemError;
    } cases[] = {
#ifdef _WIN32
        {"missing folder", (dir / "nope" / "out.h").string(), ERROR_PATH_NOT_FOUND},
        {"target is a folder", (dir / "folder").string(), ERROR_ACCESS_DENIED},
        {"empty path", "", ERROR_INVALID_NAME},
#else
        {"missing folder", (dir / "nope" / "out.h").string(), ENOENT},
        {"target is a folder", (dir / "folder").string(), EISDIR},
        {"empty path", "", ENOENT},
        {"full device", "/dev/full", ENOSPC},
#endif
    };
    auto store = LargeStore(100);
    for (const Case& c : cases) {
        for (Kind kind : {Kind::Include, Kind::Binary}) {
            ErrorLog log;
            Save(kind, *store, c.path, log);
            EXPECT_EQ(log.errors, std::vector<std::string>{WRITE_ERROR}) << c.name;
            EXPECT_EQ(log.systemErrors, std::vector<int>{c.systemError}) << c.name;
        }
    }
    EXPECT_EQ(Listing(dir), std::set<std::string>{"folder"});
    EXPECT_TRUE(fs::is_empty(dir / "folder"));
#ifndef _WIN32
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
#endif
}

// Passes the bytes on until `limit` of them have gone through, then throws as an
// allocation that fails does.
class ThrowingSink : public ByteSink {
public:
    ThrowingSink(ByteSink& target, std::size_t limit) : target_(target), left_(limit) {}
    bool Write(const char* data, std::size_t size) override {
        if (size > left_) throw std::bad_alloc();
        left_ -= size;
        return target_.Write(data, size);
    }

private:
    ByteSink& target_;
    std::size_t left_;
};

// Memory running out part-way through a save, on the thread that formats or on a thread
// that writes, after a megabyte is on disk: the save fails with the message, the earlier
// file stays as it was and the temporary file is gone.
TEST_F(SaveTest, ExceptionPartWayLeavesNoTemporaryFile) {
    auto store = LargeStore(60000);
    constexpr std::size_t LIMIT = std::size_t{1} << 20;
    ASSERT_GT(RenderBinary(*store).size(), 2 * LIMIT);
    struct Case {
        const char* name;
        FileRenderer render;
    } cases[] =
        {
            {"formatting thread",
             [](ByteSink& file) -> bool {
                 const std::string megabyte(LIMIT, 'x');
                 file.Write(megabyte.data(), megabyte.size());
                 file.Write(megabyte.data(), megabyte.size());
                 throw std::bad_alloc();
             }},
            {"include on one thread",
             [&](ByteSink& file) {
        ThrowingSink sink(file, LIMIT);
        return RenderIncludeFile(*store, sink);
             }},
            {"include's writer thread",
             [&](ByteSink& file) {
        ThrowingSink sink(file, LIMIT);
        return RenderIncludeFileOverlapped(*store, sink);
             }},
      {"binary's writer thread",
       [&](ByteSink& file) {
        ThrowingSink sink(file, LIMIT);
        return RenderBinaryFileOverlapped(*store, sink);
       }},
        };
    const fs::path target = dir / "out.h";
    for (const Case& c : cases) {
        WriteText(target, "earlier contents");
        const IoResult result = WriteRenderedFile(target.string(), c.render);
        EXPECT_STREQ(result.Message(), WRITE_ERROR) << c.name;
        EXPECT_EQ(ReadAll(target), "earlier contents") << c.name;
        EXPECT_EQ(Listing(dir), std::set<std::string>{"out.h"}) << c.name;
    }
}

#ifdef _WIN32

// A read-only file, and a file another program holds open without sharing: each save shows
// the message and the file keeps its contents.
TEST_F(SaveTest, ReadOnlyAndLockedTargetsAreKept) {
    const fs::path readOnly = dir / "readonly.h", locked = dir / "locked.zeb";
    WriteText(readOnly, "kept");
    WriteText(locked, "kept");
    ASSERT_TRUE(SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_READONLY));
    HANDLE holder = CreateFileW(locked.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    auto store = LargeStore(10);
    for (const fs::path& target : {readOnly, locked}) {
        for (Kind kind : {Kind::Include, Kind::Binary}) {
            ErrorLog log;
            Save(kind, *store, target.string(), log);
            EXPECT_EQ(log.errors, std::vector<std::string>{WRITE_ERROR}) << target;
        }
    }
    CloseHandle(holder);
    SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(ReadAll(readOnly), "kept");
    EXPECT_EQ(ReadAll(locked), "kept");
    EXPECT_EQ(Listing(dir), (std::set<std::string>{"locked.zeb", "readonly.h"}));
}

TEST_F(SaveTest, WriteFailingMidwayKeepsTheExistingTarget) {
    GTEST_SKIP() << "Windows has no file size limit for a process, which makes a write fail halfway";
}

// Files of several of the saves' write blocks are written whole. (Windows has no file size
// limit for a process to cut them short; the POSIX version checks that half too.)
TEST_F(SaveTest, FilesOfSeveralBlocksAreWrittenWholeOrNotAtAll) {
    auto store = LargeStore(120000);
    for (Kind kind : {Kind::Include, Kind::Binary}) {
        const std::string expected = kind == Kind::Include ? RenderInclude(*store) : RenderBinary(*store);
        const fs::path target = dir / (kind == Kind::Include ? "big.h" : "big.zeb");
        ErrorLog log;
        Save(kind, *store, target.string(), log);
        EXPECT_TRUE(log.errors.empty());
        EXPECT_TRUE(ReadAll(target) == expected);
    }
    EXPECT_EQ(Listing(dir), (std::set<std::string>{"big.h", "big.zeb"}));
}

TEST_F(SaveTest, ReadOnlyFolderAndReadOnlyTarget) {
    GTEST_SKIP() << "the read-only attribute of a Windows folder does not stop files being made in it; "
                    "ReadOnlyAndLockedTargetsAreKept covers the read-only file";
}

#else

// Restores the file size limit and the signal it raises.
struct FileSizeLimit {
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved);
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved;
        limit.rlim_cur = bytes;
        ok = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);
    }
    rlimit saved{};
    void (*previousHandler)(int) = nullptr;
    bool ok = false;
};

// Writing stops halfway (the disk is full): the earlier file survives untouched.
TEST_F(SaveTest, WriteFailingMidwayKeepsTheExistingTarget) {
    auto store = LargeStore();
    const std::size_t limitBytes = 100000;
    ASSERT_GT(RenderBinary(*store).size(), limitBytes);
    for (Kind kind : {Kind::Include, Kind::Binary}) {
        const fs::path target = dir / (kind == Kind::Include ? "old.h" : "old.zeb");
        WriteText(target, "earlier contents");
        ErrorLog log;
        {
            FileSizeLimit limit(limitBytes);
            ASSERT_TRUE(limit.ok);
            Save(kind, *store, target.string(), log);
        }
        EXPECT_EQ(log.errors, std::vector<std::string>{WRITE_ERROR});
        EXPECT_EQ(log.systemErrors, std::vector<int>{EFBIG}) << "the write's own reason, from the writing thread";
        EXPECT_EQ(ReadAll(target), "earlier contents");
    }
    EXPECT_EQ(Listing(dir), (std::set<std::string>{"old.h", "old.zeb"}));
}

// Saves each file of `store` whole, then again under a file size limit that cuts it short.
// Saves the file of `kind` as the save chooses by its size, or in the way given.
void SaveIn(std::optional<SaveStrategy> way, Kind kind, SceneStore& store, const std::string& path, ErrorLog& log) {
    if (!way) return Save(kind, store, path, log);
    log.Record(kind == Kind::Include ? WriteIncludeFileWith(store, path, *way)
                                     : WriteBinaryFileWith(store, path, *way));
}

void SaveWholeOrNothing(SceneStore& store, const fs::path& dir, std::optional<SaveStrategy> way = std::nullopt) {
    const std::size_t limitBytes = 5000000;
    for (Kind kind : {Kind::Include, Kind::Binary}) {
        const std::string expected = kind == Kind::Include ? RenderInclude(store) : RenderBinary(store);
        ASSERT_GT(expected.size(), limitBytes);
        const fs::path target = dir / (kind == Kind::Include ? "big.h" : "big.zeb");
        ErrorLog log;
        SaveIn(way, kind, store, target.string(), log);
        EXPECT_TRUE(log.errors.empty());
        EXPECT_TRUE(ReadAll(target) == expected);

        WriteText(target, "earlier contents");
        {
            FileSizeLimit limit(limitBytes);
            ASSERT_TRUE(limit.ok);
            SaveIn(way, kind, store, target.string(), log);
        }
        EXPECT_EQ(log.errors, std::vector<std::string>{WRITE_ERROR});
        EXPECT_EQ(ReadAll(target), "earlier contents");
    }
    EXPECT_EQ(Listing(dir), (std::set<std::string>{"big.h", "big.zeb"}));
}

// Files of several of the saves' write blocks: written whole, and cut short in the second
// block (the formatting runs ahead of the writes) without a trace left behind; files of a
// few megabytes, written on the saving thread, and files large enough for the saves to
// format and write on several threads.
TEST_F(SaveTest, FilesOfSeveralBlocksAreWrittenWholeOrNotAtAll) {
    for (int vertices : {120000, 450000}) {
        SCOPED_TRACE(std::to_string(vertices) + " vertices");
        auto store = LargeStore(vertices);
        SaveWholeOrNothing(*store, dir);
    }
}

// The same in each way a save can write a file, whatever its size would choose: on the
// saving thread, beside a writer thread, and formatted by several threads.
TEST_F(SaveTest, EveryWayOfWritingWritesWholeOrNotAtAll) {
    auto store = LargeStore(120000);
    const std::pair<const char*, SaveStrategy> ways[] = {{"one thread", SaveStrategy::OneThread},
                                                         {"beside a writer thread", SaveStrategy::BesideWriter},
                                                         {"threaded", SaveStrategy::Threaded}};
    for (const auto& [name, way] : ways) {
        SCOPED_TRACE(name);
        SaveWholeOrNothing(*store, dir, way);
    }
}

// A read-only folder, and a read-only file in a writable one. Root may write anywhere, so
// the saves run in a child that gives up root first.
TEST_F(SaveTest, ReadOnlyFolderAndReadOnlyTarget) {
    const fs::path locked = dir / "locked", open = dir / "open";
    fs::create_directories(locked);
    fs::create_directories(open);
    WriteText(locked / "kept.h", "kept");
    WriteText(open / "kept.h", "kept");
    chmod(locked.c_str(), 0555);
    chmod(open.c_str(), 0777);
    chmod((open / "kept.h").c_str(), 0444);
    chmod(dir.c_str(), 0755);
    auto store = LargeStore(10);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
        if (access(locked.c_str(), W_OK) == 0) _exit(3);  // still writable: nothing to prove
        int failures = 0;
        for (const fs::path& target : {locked / "new.h", locked / "kept.h", open / "kept.h"}) {
            for (Kind kind : {Kind::Include, Kind::Binary}) {
                ErrorLog log;
                Save(kind, *store, target.string(), log);
                if (log.errors != std::vector<std::string>{WRITE_ERROR} ||
                    log.systemErrors != std::vector<int>{EACCES}) {
                    ++failures;
                }
            }
        }
        _exit(failures == 0 ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    chmod(locked.c_str(), 0755);  // so that the folder can be removed afterwards
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "could not give up root to make a folder read-only";
    ASSERT_NE(WEXITSTATUS(status), 3) << "the folder stayed writable";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "a save into a read-only place did not show the message";
    EXPECT_EQ(Listing(locked), std::set<std::string>{"kept.h"});
    EXPECT_EQ(Listing(open), std::set<std::string>{"kept.h"});
    EXPECT_EQ(ReadAll(locked / "kept.h"), "kept");
    EXPECT_EQ(ReadAll(open / "kept.h"), "kept");
}

#endif

// A successful save replaces an earlier file completely, keeps its permissions and leaves no
// temporary file behind.
TEST_F(SaveTest, SuccessfulSaveReplacesTheTarget) {
    auto store = LargeStore(2000);
    const fs::path target = dir / "out.h";
    WriteText(target, std::string(10 << 20, 'x'));  // longer than the new contents
#ifdef _WIN32
    ErrorLog log;
    Save(Kind::Include, *store, target.string(), log);
    EXPECT_TRUE(log.errors.empty());
    EXPECT_EQ(ReadAll(target), RenderInclude(*store));
    EXPECT_EQ(Listing(dir), std::set<std::string>{"out.h"});
    const fs::path fresh = dir / "fresh.zeb";
    Save(Kind::Binary, *store, fresh.string(), log);
    EXPECT_EQ(ReadAll(fresh), RenderBinary(*store));
    EXPECT_TRUE(log.errors.empty());
#else
    chmod(target.c_str(), 0640);
    ErrorLog log;
    Save(Kind::Include, *store, target.string(), log);
    EXPECT_TRUE(log.errors.empty());
    EXPECT_EQ(ReadAll(target), RenderInclude(*store));
    struct stat st {};
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(Listing(dir), std::set<std::string>{"out.h"});

    // A new file gets the mode of any new file.
    const fs::path fresh = dir / "fresh.zeb";
    Save(Kind::Binary, *store, fresh.string(), log);
    const mode_t mask = umask(0);
    umask(mask);
    ASSERT_EQ(stat(fresh.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0666u & ~mask);
    EXPECT_EQ(ReadAll(fresh), RenderBinary(*store));
#endif
}

// Through a symbolic link the file it names is rewritten and the link stays.
TEST_F(SaveTest, SymbolicLinkTargetKeepsTheLink) {
    auto store = LargeStore(10);
    WriteText(dir / "real.zeb", "old");
    std::error_code linkError;
    fs::create_symlink("real.zeb", dir / "link.zeb", linkError);
    if (linkError) GTEST_SKIP() << "this system does not let the test make a symbolic link: " << linkError.message();
    ErrorLog log;
    Save(Kind::Binary, *store, (dir / "link.zeb").string(), log);
    EXPECT_TRUE(log.errors.empty());
    EXPECT_TRUE(fs::is_symlink(dir / "link.zeb"));
    EXPECT_EQ(ReadAll(dir / "real.zeb"), RenderBinary(*store));
    EXPECT_EQ(Listing(dir), (std::set<std::string>{"link.zeb", "real.zeb"}));
}

#ifdef _WIN32

// A pipe is written directly, never replaced by a file.
TEST_F(SaveTest, PipeTargetIsWrittenDirectly) {
    auto store = LargeStore(5000);
    const std::string name = "\\\\.\\pipe\\trivert_save_" + std::to_string(os::ProcessId());
    const std::wstring wideName(name.begin(), name.end());
    HANDLE pipe = CreateNamedPipeW(wideName.c_str(), PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 65536, 65536,
                                   0, nullptr);
    ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
    std::string received;
    std::thread reader([&] {
        ConnectNamedPipe(pipe, nullptr);
        char buffer[65536];
        DWORD n = 0;
        while (ReadFile(pipe, buffer, sizeof buffer, &n, nullptr) && n > 0) received.append(buffer, n);
    });
    ErrorLog log;
    Save(Kind::Include, *store, name, log);
    reader.join();
    CloseHandle(pipe);
    EXPECT_TRUE(log.errors.empty());
    EXPECT_EQ(received, RenderInclude(*store));
    EXPECT_TRUE(Listing(dir).empty());
}

#else

// A pipe is written directly, never replaced by a file.
TEST_F(SaveTest, PipeTargetIsWrittenDirectly) {
    auto store = LargeStore(5000);
    const fs::path fifo = dir / "pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The test holds both ends open, so neither the save nor the reader waits for the other
    // to open, and the reader sees the end only once the test lets go of its writing end.
    const int readEnd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(readEnd, 0);
    const int holdEnd = open(fifo.c_str(), O_WRONLY);
    ASSERT_GE(holdEnd, 0);
    fcntl(readEnd, F_SETFL, 0);
    std::string received;
    std::thread reader([&] {
        char buffer[65536];
        ssize_t n;
        while ((n = read(readEnd, buffer, sizeof buffer)) > 0) received.append(buffer, static_cast<std::size_t>(n));
    });
    ErrorLog log;
    Save(Kind::Include, *store, fifo.string(), log);
    close(holdEnd);
    reader.join();
    close(readEnd);
    EXPECT_TRUE(log.errors.empty());
    EXPECT_EQ(received, RenderInclude(*store));
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_EQ(Listing(dir), std::set<std::string>{"pipe"});
}

#endif

}  // namespace
}  // namespace trivert
