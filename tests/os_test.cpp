// The OS layer: path splitting and the names in model files, reading at an offset, zero-filled pages, file replacement,
// and UTF-8 paths through the loader, the saves and trivert-cli.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "export/WritersInternal.h"
#include "os/FileReplacement.h"
#include "os/InputFile.h"
#include "os/Memory.h"
#include "os/Path.h"
#include "os/ProcessId.h"
#include "save/Save.h"
#include "support/Build3ds.h"
#include "support/FileHelpers.h"
#include "support/LoadHelpers.h"
#include "support/Process.h"
#include "support/TestFolder.h"

namespace trivert {
namespace {

namespace fs = std::filesystem;

using testing::Listing;
using testing::ReadAll;
using testing::WriteText;

class OsTest : public testing::TestFolder {
protected:
    OsTest() : TestFolder("trivert_os_") {}
    std::string PathOf(const fs::path& name) const { return os::Utf8FromPath(dir / name); }
};

TEST(OsPath, SplitsAfterTheLastSeparator) {
    struct Case {
        const char* path;
        const char* folder;
        const char* name;
    } cases[] = {
        {"out.h", "", "out.h"},
        {"/out.h", "/", "out.h"},
        {"a/b/out.h", "a/b/", "out.h"},
        {"a/b/", "a/b/", ""},
        {"", "", ""},
#ifdef _WIN32
        {"a\\b\\out.h", "a\\b\\", "out.h"},
        {"a/b\\out.h", "a/b\\", "out.h"},
        {"C:out.h", "C:", "out.h"},
        {"C:\\out.h", "C:\\", "out.h"},
        {"\\\\server\\share\\out.h", "\\\\server\\share\\", "out.h"},
#else
        {"a\\b/out\\x.h", "a\\b/", "out\\x.h"},  // a backslash is part of a POSIX name
        {"C:out.h", "", "C:out.h"},
#endif
    };
    for (const Case& c : cases) {
        const os::PathParts parts = os::SplitPath(c.path);
        EXPECT_EQ(parts.folder, c.folder) << c.path;
        EXPECT_EQ(parts.name, c.name) << c.path;
    }
}

// Names written inside model files: '/' and backslash part folders on every system, and the stem
// keeps a name that is all extension (".mtl") whole.
TEST(OsPath, LastComponentAndStemOfNamesInFiles) {
    struct Case {
        const char* path;
        const char* last;
        const char* stem;  // of `last`
    } cases[] = {
        {"wood.png", "wood.png", "wood"},
        {"textures/wood.png", "wood.png", "wood"},
        {"C:\\maps\\wood.png", "wood.png", "wood"},
        {"a\\b/c.d\\ship.tar.gz", "ship.tar.gz", "ship.tar"},
        {"maps.d/texture", "texture", "texture"},
        {"dir/.mtl", ".mtl", ".mtl"},
        {"dir/", "", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(os::LastPathComponent(c.path), c.last) << c.path;
        EXPECT_EQ(os::Stem(os::LastPathComponent(c.path)), c.stem) << c.path;
    }
}

TEST_F(OsTest, InputFileReadsAtAnyOffsetAndShortOnlyAtTheEnd) {
    std::string bytes(10000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + i / 256);
    WriteText(dir / "data.bin", bytes);
    os::InputFile file;
    ASSERT_TRUE(file.Open(PathOf("data.bin").c_str()));
    EXPECT_EQ(file.Size(), 10000u);
    std::vector<char> out(6000, 'x');
    ASSERT_EQ(file.ReadAt(out.data(), 5000, 4321), 5000u);
    EXPECT_EQ(std::string(out.data(), 5000), bytes.substr(4321, 5000));
    EXPECT_EQ(file.ReadAt(out.data(), 6000, 9000), 1000u);
    EXPECT_EQ(std::string(out.data(), 1000), bytes.substr(9000));
    EXPECT_EQ(file.ReadAt(out.data(), 10, 10000), 0u);
    EXPECT_EQ(file.ReadAt(out.data(), 10, std::uint64_t{1} << 40), 0u);

    // Only regular files open; a failed open leaves nothing open and says why.
    fs::create_directory(dir / "folder");
    const std::pair<std::string, int> failures[] = {{PathOf("folder"), EISDIR},
                                                    {PathOf("missing.bin"), ENOENT},
                                                    {PathOf(fs::path("missing") / "x"), ENOENT},
                                                    {std::string(), ENOENT}};
    for (const auto& [path, error] : failures) {
        EXPECT_FALSE(file.Open(path.c_str())) << path;
        EXPECT_EQ(file.Size(), 0u);
#ifdef _WIN32
        (void)error;
        EXPECT_NE(file.Error(), 0) << path;
#else
        EXPECT_EQ(file.Error(), error) << path;
#endif
    }
    ASSERT_TRUE(file.Open(PathOf("data.bin").c_str()));
    EXPECT_EQ(file.Error(), 0);
}

TEST(OsMemory, PagesAreZeroFilledWritableAndGivenBack) {
    for (std::size_t bytes : {std::size_t{4096}, std::size_t{1} << 20, std::size_t{64} << 20}) {
        auto* pages = static_cast<unsigned char*>(os::AllocateZeroedPages(bytes));
        ASSERT_NE(pages, nullptr) << bytes;
        std::size_t nonZero = 0;
        for (std::size_t i = 0; i < bytes; i += 512) nonZero += pages[i] != 0;
        EXPECT_EQ(nonZero, 0u) << bytes;
        EXPECT_EQ(pages[bytes - 1], 0);
        std::memset(pages, 0xAB, bytes);
        EXPECT_EQ(pages[bytes - 1], 0xAB);
        os::ReleasePages(pages, bytes);
    }
}

// Small and middle-sized blocks share mapped chunks (or come from the heap), large ones are
// mapped on their own; all must read as zero, be aligned for the vector code and go back
// where they came from.
TEST(OsMemory, ZeroedBlocksOfEverySizeAndOverflow) {
    constexpr std::size_t ENTRY = 12;  // a vertex
    // Either side of the largest block taken from the heap (a page with the header and tail),
    // of the size from which blocks are mapped on Windows (16 KiB with them) and of the
    // largest block cut from a shared chunk (512 KiB with them).
    for (const std::size_t count :
         {std::size_t{1}, std::size_t{342}, std::size_t{343}, std::size_t{1000}, std::size_t{1362}, std::size_t{1363},
          std::size_t{21845}, std::size_t{43688}, std::size_t{43689}, std::size_t{66035}}) {
        SCOPED_TRACE(count);
        // Both ways of taking a block give the same: zero bytes, aligned, given back alike.
        for (auto allocate : {os::AllocateZeroedBytes, os::AllocateBytesToFill}) {
            auto* bytes = static_cast<unsigned char*>(allocate(count, ENTRY));
            ASSERT_NE(bytes, nullptr);
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(bytes) % 16, 0u);
            // The entries and the 16-byte tail after them, which vector loads of the last entry read.
            std::size_t nonzero = 0;
            for (std::size_t i = 0; i < count * ENTRY + 16; ++i) nonzero += bytes[i] != 0;
            EXPECT_EQ(nonzero, 0u);
            std::memset(bytes, 0xFF, count * ENTRY);
            os::ReleaseZeroedBytes(bytes);
        }
    }
    // Blocks of a large page and more, mapped on their own.
    for (auto allocate : {os::AllocateZeroedBytes, os::AllocateBytesToFill}) {
        constexpr std::size_t LARGE = (std::size_t{5} << 20) + 123;
        auto* bytes = static_cast<unsigned char*>(allocate(LARGE, 1));
        ASSERT_NE(bytes, nullptr);
        std::size_t nonzero = 0;
        for (std::size_t i = 0; i < LARGE + 16; i += 511) nonzero += bytes[i] != 0;
        EXPECT_EQ(nonzero, 0u);
        std::memset(bytes, 0xFF, LARGE);
        os::ReleaseZeroedBytes(bytes);
    }
    EXPECT_EQ(os::AllocateZeroedBytes(SIZE_MAX / 8, 16), nullptr);
    EXPECT_EQ(os::AllocateZeroedBytes(SIZE_MAX, 1), nullptr);
    EXPECT_EQ(os::AllocateBytesToFill(SIZE_MAX / 8, 16), nullptr);
    os::ReleaseZeroedBytes(nullptr);
}

// Blocks up to 512 KiB are cut one after another from shared chunks and never reused: a
// block taken after others were written and given back must still read as zero, and blocks
// that are still held must keep their bytes, whichever thread takes and gives back the others.
TEST(OsMemory, SharedChunkBlocksStayZeroAndApart) {
    struct Held {
        unsigned char* bytes;
        std::size_t size;
        unsigned char mark;
    };
    auto take = [](std::size_t size, unsigned char mark, std::vector<Held>& held) {
        auto* bytes = static_cast<unsigned char*>(os::AllocateZeroedBytes(size, 1));
        ASSERT_NE(bytes, nullptr);
        std::size_t nonzero = 0;
        for (std::size_t i = 0; i < size + 16; i += 7) nonzero += bytes[i] != 0;
        EXPECT_EQ(nonzero + bytes[size + 15], 0u) << size;
        std::memset(bytes, mark, size);
        held.push_back({bytes, size, mark});
    };
    auto intact = [](const Held& h) {
        return h.bytes[0] == h.mark && h.bytes[h.size / 2] == h.mark && h.bytes[h.size - 1] == h.mark;
    };
    auto work = [&](unsigned char firstMark) {
        std::vector<Held> held;
        // 60 blocks of 16 KiB to 500 KiB, several chunks' worth, with small ones of a few
        // entries between them.
        for (int k = 0; k < 60; ++k) {
            take((std::size_t{16} << 10) + std::size_t(k) * 8300, firstMark, held);
            take(1 + std::size_t(k) * 97, firstMark, held);
        }
        // Give back every other block, then take as many again.
        std::vector<Held> kept;
        for (std::size_t k = 0; k < held.size(); ++k) {
            if (k % 2 == 0) {
                os::ReleaseZeroedBytes(held[k].bytes);
            } else {
                kept.push_back(held[k]);
            }
        }
        for (int k = 0; k < 30; ++k) take((std::size_t{20} << 10) + std::size_t(k) * 15000, firstMark + 1, kept);
        std::size_t damaged = 0;
        for (const Held& h : kept) damaged += !intact(h);
        EXPECT_EQ(damaged, 0u);
        for (const Held& h : kept) os::ReleaseZeroedBytes(h.bytes);
    };
    work(0x11);
    std::thread other(work, 0x51);
    work(0x31);
    other.join();
}

#if defined(__SANITIZE_ADDRESS__)
#define TRIVERT_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TRIVERT_UNDER_ASAN 1
#endif
#endif

#ifdef TRIVERT_UNDER_ASAN
// Under AddressSanitizer a write past a block's end (and its zero tail) is caught whatever
// the block's size, so that the sanitizer builds find an array written beyond its end; a
// block cut from a shared chunk would have let it land in the next block unseen.
TEST(OsMemoryDeathTest, WritePastABlockIsCaughtUnderAddressSanitizer) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const std::size_t bytes : {std::size_t{100}, std::size_t{20000}, std::size_t{300000}}) {
        EXPECT_DEATH(
            {
                auto* block = static_cast<volatile unsigned char*>(os::AllocateZeroedBytes(bytes, 1));
                block[bytes + 16] = 1;
            },
            "heap-buffer-overflow")
            << bytes;
    }
}
#endif

// Until the replacement is finished the earlier file is what readers see; abandoning it, by
// Finish(false) or by dropping it, leaves exactly the earlier file.
TEST_F(OsTest, ReplacementIsAllOrNothing) {
    const fs::path target = dir / "out.h";
    for (int ending = 0; ending < 3; ++ending) {
        WriteText(target, "earlier");
        {
            os::FileReplacement file;
            ASSERT_TRUE(file.Open(PathOf("out.h")));
            ASSERT_TRUE(file.Write("new contents", 12));
            EXPECT_EQ(ReadAll(target), "earlier");
            EXPECT_EQ(Listing(dir).size(), 2u) << "the temporary lies beside the target";
            if (ending == 0) {
                EXPECT_FALSE(file.Finish(false));
            } else if (ending == 1) {
                EXPECT_TRUE(file.Finish(true));
                EXPECT_FALSE(file.Finish(true)) << "nothing is left to finish";
            }
        }
        EXPECT_EQ(ReadAll(target), ending == 1 ? "new contents" : "earlier") << ending;
        EXPECT_EQ(Listing(dir), std::set<std::string>{"out.h"}) << ending;
    }
    // A failed open leaves nothing to write to and nothing behind.
    os::FileReplacement missing;
    EXPECT_FALSE(missing.Open(PathOf(fs::path("no") / "out.h")));
    EXPECT_FALSE(missing.Write("x", 1));
    EXPECT_FALSE(missing.Finish(true));
    EXPECT_TRUE(os::WriteWholeFile(PathOf("whole.bin"), "\r\n\0\x1A", 4));
    EXPECT_EQ(ReadAll(dir / "whole.bin"), std::string("\r\n\0\x1A", 4));
}

// A folder and file named with letters outside ASCII, and a separator of the system's own
// kind: the loader, both saves and trivert-cli take the UTF-8 path.
TEST_F(OsTest, Utf8PathsLoadAndSave) {
    const fs::path folder = dir / fs::path(u8"Zürich Ø");
    fs::create_directory(folder);
    const build3ds::Bytes bytes = build3ds::File({build3ds::Mdata({build3ds::Mesh(
        "Tri", {build3ds::PointArray({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}), build3ds::FaceArray({{0, 1, 2, 0}})})})});
    std::ofstream(folder / fs::path(u8"straße.3ds"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    const std::string input = os::Utf8FromPath(folder / fs::path(u8"straße.3ds"));
    ASSERT_NE(input.find("Z\xC3\xBCrich \xC3\x98"), std::string::npos);

    auto store = std::make_unique<SceneStore>();
    const testing::LoadReport report = testing::LoadPath(*store, input);
    ASSERT_TRUE(report.errors.empty());
    ASSERT_EQ(store->ObjectCount, 1);
    EXPECT_TRUE(SaveIncludeFile(*store, os::Utf8FromPath(folder / fs::path(u8"ausgabe-ü.h"))).Ok());
    EXPECT_TRUE(SaveBinaryFile(*store, os::Utf8FromPath(folder / fs::path(u8"ausgabe-ü.zeb"))).Ok());
    StringSink include, binary;
    RenderIncludeFile(*store, include);
    RenderBinaryFile(*store, binary);
    EXPECT_EQ(ReadAll(folder / fs::path(u8"ausgabe-ü.h")), include.text);
    EXPECT_EQ(ReadAll(folder / fs::path(u8"ausgabe-ü.zeb")), binary.text);

    const std::string cliOutput = os::Utf8FromPath(folder / fs::path(u8"über cli.h"));
    const testing::ProcessResult r = testing::RunProcess({TRIVERT_CLI_PATH, "--info", "--include", cliOutput, input});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, input.size() + 1), input + "\n");
    EXPECT_EQ(ReadAll(folder / fs::path(u8"über cli.h")), include.text);
}

}  // namespace
}  // namespace trivert
