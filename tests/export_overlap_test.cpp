// Writing while formatting: the overlapped writers give the same bytes as the synchronous
// ones across block boundaries, stop soon after a failed write, and never hang or leave a
// thread behind, whichever side is waiting when the other one stops.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "export/BlockPipeline.h"
#include "export/WritersInternal.h"
#include "support/StoreBuilder.h"

namespace trivert {
namespace {

using testing::AddMaterial;
using testing::AddObject;
using testing::Named;
using testing::ObjectRecipe;

// Objects of different sizes (one of them left out, one without texture coordinates) and
// two materials.
std::unique_ptr<SceneStore> SeveralObjects() {
    auto store = std::make_unique<SceneStore>();
    const int sizes[] = {1, 700, 0, 2500, 37, 1200};
    for (int k = 0; k < 6; ++k) {
        ObjectRecipe o = Named("obj" + std::to_string(k)).HasTexVerts(k % 2).UVMap(k != 3).Add(k != 4);
        for (int j = 0; j < sizes[k]; ++j) {
            const float t = static_cast<float>(j * (k + 1));
            o.vertices.push_back({t * 0.013f, -t * 1.7f, 1e5f / (t + 1.0f)});
            o.normals.push_back({0.6f, -0.8f, 0.0f});
            o.uv.push_back({t * 0.0001f, 1.0f - t * 0.0002f});
            o.faces.push_back({static_cast<std::uint16_t>(j), static_cast<std::uint16_t>(j * 7 % 1000),
                               static_cast<std::uint16_t>(j + 99), 0});
        }
        o.Center({k * 1.5f, -2.0f, 0.25f});
        AddObject(*store, o);
    }
    AddMaterial(*store,
                {"stone", "stone.png", 1, {0.1f, 0.2f, 0.3f}, {0.4f, 0.5f, 0.6f}, {0.7f, 0.8f, 0.9f}, 0.25f, 0.5f, 1});
    AddMaterial(*store, {"wood", "", 0, {1, 1, 1}, {0, 0, 0}, {0.5f, 0.5f, 0.5f}, 0.0f, 0.0f, 3});
    return store;
}

// Keeps the first `limit` bytes; the write that would go past them fails, and so does every
// later one. Counts the writes it was asked for after failing.
class FailingSink : public ByteSink {
public:
    explicit FailingSink(std::size_t limit) : limit_(limit) {}
    bool Write(const char* data, std::size_t size) override {
        if (failed || received.size() + size > limit_) {
            if (failed) ++writesAfterFailure;
            failed = true;
            return false;
        }
        received.append(data, size);
        return true;
    }
    std::string received;
    bool failed = false;
    int writesAfterFailure = 0;

private:
    std::size_t limit_;
};

using Render = bool (*)(const SceneStore&, ByteSink&);
using RenderOverlapped = bool (*)(const SceneStore&, ByteSink&, std::size_t, std::size_t*, WorkProgress*);

struct Writer {
    const char* name;
    Render synchronous;
    RenderOverlapped overlapped;
};
const Writer WRITERS[] = {
    {"include", RenderIncludeFile, RenderIncludeFileOverlapped},
    {"binary", RenderBinaryFile, RenderBinaryFileOverlapped},
};

TEST(OverlappedWriters, SameBytesAsTheSynchronousRenderAcrossBlockBoundaries) {
    auto store = SeveralObjects();
    for (const Writer& writer : WRITERS) {
        StringSink expected;
        ASSERT_TRUE(writer.synchronous(*store, expected));
        // The smallest block size, sizes that cut entries anywhere, one block for it all, and
        // the saves' size.
        for (std::size_t blockBytes :
             {std::size_t{1}, std::size_t{257}, std::size_t{4093}, std::size_t{8} << 20, std::size_t{0}}) {
            SCOPED_TRACE(std::string(writer.name) + ", block size " + std::to_string(blockBytes));
            StringSink sink;
            std::size_t handedOver = 0;
            EXPECT_TRUE(writer.overlapped(*store, sink, blockBytes, &handedOver, nullptr));
            EXPECT_EQ(handedOver, expected.text.size());
            EXPECT_TRUE(sink.text == expected.text)
                << "first difference at "
                << std::mismatch(sink.text.begin(), sink.text.end(), expected.text.begin(), expected.text.end()).first -
                       sink.text.begin();
        }
        ASSERT_GT(expected.text.size(), 40 * std::size_t{4093}) << "the scene spans many small blocks";
    }
}

// The destination fails part way: the call reports it, nothing more is written, and the
// formatting stops a few blocks later instead of running through the whole scene.
TEST(OverlappedWriters, FailedWriteStopsTheFormattingSoon) {
    auto store = SeveralObjects();
    constexpr std::size_t BLOCK_BYTES_TEST = 4096;
    for (const Writer& writer : WRITERS) {
        StringSink whole;
        ASSERT_TRUE(writer.synchronous(*store, whole));
        for (std::size_t limit : {std::size_t{0}, std::size_t{10000}, whole.text.size() / 2}) {
            SCOPED_TRACE(std::string(writer.name) + ", failing after " + std::to_string(limit) + " bytes");
            FailingSink sink(limit);
            std::size_t handedOver = 0;
            EXPECT_FALSE(writer.overlapped(*store, sink, BLOCK_BYTES_TEST, &handedOver, nullptr));
            EXPECT_TRUE(sink.failed);
            EXPECT_EQ(sink.writesAfterFailure, 0);
            EXPECT_EQ(sink.received, whole.text.substr(0, sink.received.size()));
            // At most the blocks in the queue and the one in hand follow the failed one.
            EXPECT_LE(handedOver, limit + (PIPELINE_BLOCKS + 2) * BLOCK_BYTES_TEST);
            EXPECT_LT(handedOver, whole.text.size());
        }
    }
}

// Blocks of one repeated letter each ('a', 'b', ...), handed over by this thread.
char* FillAndHandOver(BlockPipeline& pipeline, char* block, int index) {
    std::memset(block, 'a' + index % 26, pipeline.BlockBytes());
    return pipeline.HandOver(block, pipeline.BlockBytes());
}

// A sink whose first write waits until `release` is set, then succeeds or fails.
class GatedSink : public ByteSink {
public:
    explicit GatedSink(bool firstWriteSucceeds) : succeed_(firstWriteSucceeds) {}
    bool Write(const char* data, std::size_t size) override {
        if (writes++ == 0) {
            while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (!succeed_) return false;
        }
        received.append(data, size);
        return true;
    }
    std::atomic<bool> release{false};
    std::string received;
    std::atomic<int> writes{0};

private:
    bool succeed_;
};

// Scenes for the include file formatted by several threads: objects of many sizes, some
// left out and one empty; every object left out; only empty objects.
std::unique_ptr<SceneStore> NothingExported() {
    auto store = SeveralObjects();
    for (int i = 0; i < store->ObjectCount; ++i) store->Rows[i].Add = 0;
    return store;
}

std::unique_ptr<SceneStore> OnlyEmptyObjects() {
    auto store = std::make_unique<SceneStore>();
    for (int k = 0; k < 3; ++k) AddObject(*store, Named("empty" + std::to_string(k)).UVMap(k == 1));
    return store;
}

struct ParallelScene {
    const char* name;
    std::unique_ptr<SceneStore> (*make)();
};
const ParallelScene PARALLEL_SCENES[] = {
    {"several objects", SeveralObjects},
    {"nothing exported", NothingExported},
    {"only empty objects", OnlyEmptyObjects},
};

// Whatever the number of threads, the block size and where the arrays are cut into parts,
// the pieces come out in file order with the synchronous writer's bytes.
TEST(ParallelIncludeWriter, SameBytesForEveryThreadCountBlockSizeAndPartSize) {
    for (const ParallelScene& scene : PARALLEL_SCENES) {
        auto store = scene.make();
        StringSink expected;
        ASSERT_TRUE(RenderIncludeFile(*store, expected));
        for (int threads : {1, 2, 3, 4}) {
            for (std::size_t blockBytes : {std::size_t{1}, std::size_t{4093}, std::size_t{0}}) {
                for (int partEntries : {1, 100, 8192}) {
                    SCOPED_TRACE(std::string(scene.name) + ", " + std::to_string(threads) + " threads, block size " +
                                 std::to_string(blockBytes) + ", parts of " + std::to_string(partEntries));
                    StringSink sink;
                    std::size_t handedOver = 0;
                    EXPECT_TRUE(RenderIncludeFileParallel(*store, sink, threads, blockBytes, partEntries, &handedOver));
                    EXPECT_EQ(handedOver, expected.text.size());
                    EXPECT_TRUE(sink.text == expected.text)
                        << "first difference at "
                        << std::mismatch(sink.text.begin(), sink.text.end(), expected.text.begin(), expected.text.end())
                                   .first -
                               sink.text.begin();
                }
            }
        }
    }
}

// A failed write: every thread stops within a few blocks (the pool's), nothing more is
// written, and the call returns false instead of formatting the whole scene.
TEST(ParallelIncludeWriter, FailedWriteStopsEveryThreadSoon) {
    auto store = SeveralObjects();
    StringSink whole;
    ASSERT_TRUE(RenderIncludeFile(*store, whole));
    constexpr std::size_t BLOCK_BYTES_TEST = 4096;
    for (int threads : {1, 2, 4}) {
        for (std::size_t limit : {std::size_t{0}, std::size_t{10000}, whole.text.size() / 2}) {
            SCOPED_TRACE(std::to_string(threads) + " threads, failing after " + std::to_string(limit) + " bytes");
            FailingSink sink(limit);
            std::size_t handedOver = 0;
            EXPECT_FALSE(RenderIncludeFileParallel(*store, sink, threads, BLOCK_BYTES_TEST, 100, &handedOver));
            EXPECT_TRUE(sink.failed);
            EXPECT_EQ(sink.writesAfterFailure, 0);
            EXPECT_EQ(sink.received, whole.text.substr(0, sink.received.size()));
            // The pool holds 2 * threads + 2 blocks; the block being written failed.
            EXPECT_LE(handedOver, limit + (2 * threads + 3) * BLOCK_BYTES_TEST);
            EXPECT_LT(handedOver, whole.text.size());
        }
    }
}

// The first write hangs, then fails, while the formatting threads have filled the pool and
// wait for blocks or for their turn: they all wake up and stop, and the call returns.
TEST(ParallelIncludeWriter, FailureWhileEveryThreadWaits) {
    auto store = SeveralObjects();
    GatedSink sink(false);
    bool written = true;
    std::thread save([&] { written = RenderIncludeFileParallel(*store, sink, 4, 256, 4); });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    sink.release = true;
    save.join();
    EXPECT_FALSE(written);
    EXPECT_EQ(sink.writes, 1);
    EXPECT_TRUE(sink.received.empty());
}

// The writer fails while this thread waits for an empty block: the wait ends with the
// failure, and Finish reports it.
TEST(BlockPipelineTest, WriterFailingWhileTheProducerWaitsOnAFullQueue) {
    GatedSink sink(false);
    BlockPipeline pipeline(sink, 512, 3);
    ASSERT_TRUE(pipeline.Ready());
    char* block = pipeline.FirstBlock();
    // The first block is stuck in the sink; the next two fill the queue.
    for (int i = 0; i < 2; ++i) {
        block = FillAndHandOver(pipeline, block, i);
        ASSERT_NE(block, nullptr);
    }
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        sink.release = true;
    });
    EXPECT_EQ(FillAndHandOver(pipeline, block, 2), nullptr);  // waited on a full queue
    release.join();
    EXPECT_FALSE(pipeline.Finish());
    EXPECT_EQ(sink.writes, 1);
    EXPECT_TRUE(sink.received.empty());
}

// The producer finishes while the writer is still busy: Finish waits until everything
// queued is written, in order. And when the writer is idle, Finish stops it at once.
TEST(BlockPipelineTest, FinishWhileTheWriterIsBusyOrIdle) {
    for (bool busy : {true, false}) {
        SCOPED_TRACE(busy ? "writer busy" : "writer idle");
        GatedSink sink(true);
        if (!busy) sink.release = true;
        BlockPipeline pipeline(sink, 300, 5);
        ASSERT_TRUE(pipeline.Ready());
        char* block = pipeline.FirstBlock();
        for (int i = 0; i < 3; ++i) block = FillAndHandOver(pipeline, block, i);
        ASSERT_NE(block, nullptr);
        std::memcpy(block, "end", 3);
        ASSERT_NE(pipeline.HandOver(block, 3), nullptr);
        std::thread release;
        if (busy) {
            release = std::thread([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                sink.release = true;
            });
        } else {
            while (sink.writes < 4) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_TRUE(pipeline.Finish());
        if (release.joinable()) release.join();
        EXPECT_EQ(sink.received, std::string(300, 'a') + std::string(300, 'b') + std::string(300, 'c') + "end");
        EXPECT_EQ(pipeline.BytesHandedOver(), 903u);
    }
}

// Given up without Finish (the producer failed): the writer thread stops without writing
// what is still queued, and is waited for.
TEST(BlockPipelineTest, AbandonedPipelineStopsItsWriter) {
    GatedSink sink(true);
    std::thread release;
    {
        BlockPipeline pipeline(sink, 256, 4);
        ASSERT_TRUE(pipeline.Ready());
        char* block = pipeline.FirstBlock();
        for (int i = 0; i < 3; ++i) block = FillAndHandOver(pipeline, block, i);
        while (sink.writes < 1) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        release = std::thread([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            sink.release = true;
        });
    }
    release.join();
    EXPECT_EQ(sink.writes, 1);
    EXPECT_EQ(sink.received, std::string(256, 'a'));
}

}  // namespace
}  // namespace trivert
