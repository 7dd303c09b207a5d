// Writing the output files: the renderer's bytes go to the file through os::FileReplacement,
// so that a failure never leaves a partial file behind.
#include "export/Writers.h"

#include <algorithm>
#include <exception>
#include <string>

#include "export/BlockPipeline.h"
#include "export/IncludeLayout.h"
#include "export/WritersInternal.h"
#include "os/FileReplacement.h"
#include "scene/StoreQueries.h"

namespace trivert {

namespace {

// Hands the writers' bytes to the file being written, counting them; a request to stop
// fails the next write, which ends the save as a failed write would.
class FileSink final : public ByteSink {
public:
    FileSink(os::FileReplacement& file, WorkProgress* progress) : file_(file), progress_(progress) {}
    bool Write(const char* data, std::size_t size) override {
        if (progress_ == nullptr) return file_.Write(data, size);
        if (progress_->Cancelled() || !file_.Write(data, size)) return false;
        progress_->Wrote(size);
        return true;
    }

private:
    os::FileReplacement& file_;
    WorkProgress* progress_;
};

// The file at `path` as `render` produces it; false on any failure, with the system's code
// of it in `systemError` (0 when it had none). An exception leaves through the
// FileReplacement, which removes the temporary file on its way out.
bool WriteFile(const std::string& path, const FileRenderer& render, std::size_t bufferBytes, WorkProgress* progress,
               int& systemError) {
    os::FileReplacement file;
    if (!file.Open(path)) {
        systemError = file.Error();
        return false;
    }
    // Opening can wait long (a pipe no one reads yet): a save cancelled meanwhile reads no
    // more of the scene.
    if (progress != nullptr && progress->Cancelled()) return false;
    FileSink sink(file, progress);
    BufferedSink out(sink, bufferBytes);
    // Both count: a render can fail without a failed write (no memory for its threads' work).
    const bool rendered = render(out);
    const bool written = out.Flush() && rendered;
    const bool saved = file.Finish(written);
    systemError = file.Error();
    return saved;
}

// How a save writes a file, chosen by the size of the work. Below THREADED_SAVE_BYTES of
// output the file is formatted and written on the calling thread through one buffer no
// larger than the file; from there on several threads format the include file beside a
// writer thread, and one writer thread writes the binary file's blocks beside its
// formatting. Timed as whole processes on a two-core virtual machine (bench/
// save_strategy_bench), other threads cost 5 to 45 % more than they saved up to 4 MB of
// output, broke even about 8 to 16 MB, and saved 10 to 20 % from there on. A writer
// thread beside the formatting alone never paid clearly: the system's copy of a block into
// the file takes a fraction of the time its formatting does, and waking a thread on the
// other core costs more than that.
constexpr std::size_t THREADED_SAVE_BYTES = std::size_t{16} << 20;

// The output's size, closely enough to choose the strategy and size the buffer: per
// vertex and face the bytes the binary file takes, and for the include file the text of
// typical numbers (a coordinate as "-12.345678, ").
struct SaveWork {
    std::size_t includeBytes = 4096;
    std::size_t binaryBytes = 64;
};

SaveWork EstimateSaveWork(const SceneStore& store) {
    SaveWork work;
    work.includeBytes += 1024 * static_cast<std::size_t>(LiveMaterialCount(store));
    work.binaryBytes += 224 * static_cast<std::size_t>(LiveMaterialCount(store));
    for (int i = 0; i < LiveObjectCount(store); ++i) {
        if (store.Rows[i].Add == 0) continue;
        const MeshObject& o = store.Objects[i];
        const auto vertices = static_cast<std::size_t>(UsableVertexCount(o));
        const auto faces = static_cast<std::size_t>(UsableFaceCount(o));
        work.includeBytes += 2048 + 100 * vertices + 24 * faces;
        work.binaryBytes += 256 + (o.HasTexVerts != 0 ? 32 : 24) * vertices + 12 * faces;
    }
    return work;
}

// The one buffer of a save on the calling thread: the file's size, at most this much.
// Blocks of this size stay in the processor's caches until the system copies them.
constexpr std::size_t ONE_THREAD_BUFFER_BYTES = std::size_t{256} << 10;

std::size_t BufferFor(std::size_t bytes) {
    return std::min(ONE_THREAD_BUFFER_BYTES, (bytes + 4095) & ~std::size_t{4095});
}

}  // namespace

IoResult WriteRenderedFile(std::string_view path, const FileRenderer& render, std::size_t bufferBytes,
                           WorkProgress* progress) {
    int systemError = 0;
    try {
        if (WriteFile(std::string(path), render, bufferBytes, progress, systemError)) return IoResult::Success();
    } catch (const std::exception&) {
        // Memory ran out part-way: the save fails like any other, and nothing of it stays.
    }
    if (progress != nullptr && progress->Cancelled()) return IoResult::Cancelled();
    return IoResult::Failure(IoError::CantWrite, systemError);
}

SaveStrategy StrategyFor(std::size_t estimatedBytes) {
    return estimatedBytes < THREADED_SAVE_BYTES ? SaveStrategy::OneThread : SaveStrategy::Threaded;
}

namespace {

// The blocks of a writer thread beside the formatting alone: together within one shared
// chunk's largest block (os/Memory), so that this way brings in no more fresh memory than
// the one buffer of the calling thread does.
constexpr std::size_t BESIDE_BLOCK_BYTES = std::size_t{112} << 10;
constexpr int BESIDE_BLOCKS = 4;

using Renderer = void (*)(const SceneStore&, BufferedSink&, WorkProgress*, ObjectGate*);
using ThreadedRenderer = bool (*)(const SceneStore&, ByteSink&, std::size_t, std::size_t*, WorkProgress*);

// Writes `path` in the way `strategy` names: `render` on this thread through one buffer of
// about `bytes`, `render` beside a writer thread, or `threaded`; `progress` counts the
// objects to write. With a `gate`, `render` awaits each object as it comes to it, and
// `threaded` starts once every object has been awaited.
IoResult WriteWith(const SceneStore& store, std::string_view path, SaveStrategy strategy, std::size_t bytes,
                   WorkProgress* progress, ObjectGate* gate, Renderer render, ThreadedRenderer threaded) {
    if (progress != nullptr) progress->StartWriting(ExportedObjectCount(store));
    switch (strategy) {
        case SaveStrategy::OneThread:
            return WriteRenderedFile(
                path,
                [&](BufferedSink& out) {
                render(store, out, progress, gate);
                return out.Ok();
                },
                BufferFor(bytes), progress);
        case SaveStrategy::BesideWriter: {
            // The blocks pass the file's own buffer by, whole.
            const auto beside = [&](BufferedSink& file) {
                return RenderBesideWriting(file, BESIDE_BLOCK_BYTES, BESIDE_BLOCKS, nullptr,
                                           [&](BufferedSink& out) { render(store, out, progress, gate); });
            };
            return WriteRenderedFile(path, beside, BufferedSink::MIN_BUFFER_SIZE, progress);
        }
        case SaveStrategy::Threaded: break;
    }
    for (int i = 0; gate != nullptr && i < LiveObjectCount(store); ++i) {
        if (store.Rows[i].Add != 0) gate->Await(i);
    }
    return WriteRenderedFile(
        path, [&](ByteSink& out) { return threaded(store, out, 0, nullptr, progress); }, BufferedSink::MIN_BUFFER_SIZE,
        progress);
}

// The file written in the way the size of its output chooses.
IoResult WriteIncludeBySize(const SceneStore& store, std::string_view path, WorkProgress* progress, ObjectGate* gate) {
    const std::size_t bytes = EstimateSaveWork(store).includeBytes;
    return WriteWith(store, path, StrategyFor(bytes), bytes, progress, gate, RenderInclude,
                     RenderIncludeFileOverlapped);
}

IoResult WriteBinaryBySize(const SceneStore& store, std::string_view path, WorkProgress* progress, ObjectGate* gate) {
    const std::size_t bytes = EstimateSaveWork(store).binaryBytes;
    return WriteWith(store, path, StrategyFor(bytes), bytes, progress, gate, RenderBinary, RenderBinaryFileOverlapped);
}

}  // namespace

IoResult WriteIncludeFileWith(const SceneStore& store, std::string_view path, SaveStrategy strategy,
                              WorkProgress* progress) {
    return WriteWith(store, path, strategy, EstimateSaveWork(store).includeBytes, progress, nullptr, RenderInclude,
                     RenderIncludeFileOverlapped);
}

IoResult WriteBinaryFileWith(const SceneStore& store, std::string_view path, SaveStrategy strategy,
                             WorkProgress* progress) {
    return WriteWith(store, path, strategy, EstimateSaveWork(store).binaryBytes, progress, nullptr, RenderBinary,
                     RenderBinaryFileOverlapped);
}

IoResult WriteIncludeFile(const SceneStore& store, std::string_view path, WorkProgress* progress) {
    return WriteIncludeBySize(store, path, progress, nullptr);
}

IoResult WriteBinaryFile(const SceneStore& store, std::string_view path, WorkProgress* progress) {
    return WriteBinaryBySize(store, path, progress, nullptr);
}

IoResult WriteIncludeFileAfter(const SceneStore& store, std::string_view path, ObjectGate& gate,
                               WorkProgress* progress) {
    return WriteIncludeBySize(store, path, progress, &gate);
}

IoResult WriteBinaryFileAfter(const SceneStore& store, std::string_view path, ObjectGate& gate,
                              WorkProgress* progress) {
    return WriteBinaryBySize(store, path, progress, &gate);
}

}  // namespace trivert
