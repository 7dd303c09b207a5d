// Progress and cancelling of loads and saves: the counts reach what was read and written, and
// a cancelled step ends as a failed one does, leaving no file and no objects behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "export/WritersInternal.h"
#include "load/LoadScene.h"
#include "save/Save.h"
#include "scene/StoreQueries.h"
#include "support/FileHelpers.h"
#include "support/LargeScene.h"
#include "support/TestFolder.h"

namespace trivert {
namespace {

namespace fs = std::filesystem;
using testing::Listing;
using testing::ReadAll;
using testing::WriteText;

class ProgressTest : public testing::TestFolder {
protected:
    ProgressTest() : TestFolder("trivert_progress_") {}

    std::string WriteBytes(const std::string& name, const build3ds::Bytes& bytes) {
        WriteText(dir / name, std::string(bytes.begin(), bytes.end()));
        return (dir / name).string();
    }

    // Objects of several megabytes of text each, the second one left out of the files.
    std::unique_ptr<SceneStore> LoadedScene() {
        auto store = std::make_unique<SceneStore>();
        EXPECT_TRUE(LoadSceneFile(*store, WriteBytes("scene.3ds", testing::LargeScene(5, 20000))).Ok());
        store->Rows[1].Add = 0;
        return store;
    }
};

using SaveFunction = IoResult (*)(SceneStore&, std::string_view, WorkProgress*);
struct SaveKind {
    const char* name;
    SaveFunction save;
};
constexpr SaveKind SAVES[] = {{"include", SaveIncludeFile}, {"binary", SaveBinaryFile}};

// The counts of a save end at the objects it exports and the bytes of the file, whichever
// writer (several threads for the include file) did the work.
TEST_F(ProgressTest, SaveCountsEveryExportedObjectAndByte) {
    auto store = LoadedScene();
    for (const SaveKind& kind : SAVES) {
        const fs::path target = dir / kind.name;
        WorkProgress progress;
        ASSERT_TRUE(kind.save(*store, target.string(), &progress).Ok()) << kind.name;
        const WorkProgress::Counts counts = progress.Now();
        EXPECT_EQ(counts.objectsToWrite, 4) << kind.name;
        EXPECT_EQ(counts.objectsWritten, 4) << kind.name;
        EXPECT_EQ(counts.bytesWritten, fs::file_size(target)) << kind.name;
    }
}

// A save cancelled before it starts, or after some of its bytes are on disk, is
// IoStatus::Cancelled and leaves the earlier file as it was and no temporary file.
TEST_F(ProgressTest, CancelledSaveKeepsTheEarlierFile) {
    auto store = LoadedScene();
    const fs::path target = dir / "out";
    for (const SaveKind& kind : SAVES) {
        WriteText(target, "earlier");
        WorkProgress progress;
        progress.Cancel();
        const IoResult result = kind.save(*store, target.string(), &progress);
        EXPECT_EQ(result.Status(), IoStatus::Cancelled) << kind.name;
        EXPECT_EQ(ReadAll(target), "earlier") << kind.name;
        EXPECT_EQ(Listing(dir), (std::set<std::string>{"out", "scene.3ds"})) << kind.name;
    }
    // Part-way: a block is written, then the user cancels.
    WorkProgress progress;
    const IoResult result = WriteRenderedFile(
        target.string(),
        [&](BufferedSink& out) {
        const std::string block(BufferedSink::BUFFER_SIZE, 'x');
        const bool first = out.Write(block.data(), block.size());
        progress.Cancel();
        return out.Write(block.data(), block.size()) && first;
        },
        BufferedSink::BUFFER_SIZE, &progress);
    EXPECT_EQ(result.Status(), IoStatus::Cancelled);
    EXPECT_EQ(ReadAll(target), "earlier");
    EXPECT_EQ(Listing(dir), (std::set<std::string>{"out", "scene.3ds"}));
}

// The counts of a load end at the file's size and its objects, for a 3D Studio file and for
// one read through a library; a cancelled load leaves no objects.
TEST_F(ProgressTest, LoadCountsTheFileAndCancelLeavesNoObjects) {
    const std::string files[] = {
        WriteBytes("scene.3ds", testing::LargeScene(3, 1000)),
        WriteBytes("quad.obj", {'v', ' ', '0', ' ', '0', ' ', '0', '\n', 'v', ' ', '1', ' ', '0', ' ', '0', '\n',
                                'v', ' ', '0', ' ', '1', ' ', '0', '\n', 'f', ' ', '1', ' ', '2', ' ', '3', '\n'}),
    };
    for (const std::string& file : files) {
        auto store = std::make_unique<SceneStore>();
        WorkProgress progress;
        ASSERT_TRUE(LoadSceneFile(*store, file, &progress).Ok()) << file;
        const WorkProgress::Counts counts = progress.Now();
        EXPECT_EQ(counts.bytesToRead, fs::file_size(file)) << file;
        EXPECT_EQ(counts.bytesRead, fs::file_size(file)) << file;
        EXPECT_EQ(counts.objectsRead, LiveObjectCount(*store)) << file;

        WorkProgress cancelled;
        cancelled.Cancel();
        EXPECT_EQ(LoadSceneFile(*store, file, &cancelled).Status(), IoStatus::Cancelled) << file;
        EXPECT_EQ(store->ObjectCount, 0) << file;
    }
}

}  // namespace
}  // namespace trivert
