// Writing the output files: the renderer's bytes go to the file through os::FileReplacement,
// so that a failure never leaves a partial file behind.
#include "export/Writers.h"

#include <algorithm>
#include <exception>
#include <string>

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
// larger than the file: starting threads and allocating their blocks costs more there
// than overlapping formatting with writing saves. Larger files keep the overlapped and
// parallel writers.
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

namespace {

// Writes `path` as the size of the work calls for: `render` on this thread through one
// buffer, or `overlapped` beside its writer thread; `progress` counts the objects to write.
IoResult WriteBySize(const SceneStore& store, std::string_view path, std::size_t bytes, WorkProgress* progress,
                     void (*render)(const SceneStore&, BufferedSink&, WorkProgress*),
                     bool (*overlapped)(const SceneStore&, ByteSink&, std::size_t, std::size_t*, WorkProgress*)) {
    if (progress != nullptr) progress->StartWriting(ExportedObjectCount(store));
    if (bytes < THREADED_SAVE_BYTES) {
        const auto onThisThread = [&](BufferedSink& out) {
            render(store, out, progress);
            return out.Ok();
        };
        return WriteRenderedFile(path, onThisThread, BufferFor(bytes), progress);
    }
    // The threads hand over whole blocks, which pass the file's buffer by.
    return WriteRenderedFile(
        path, [&](ByteSink& out) { return overlapped(store, out, 0, nullptr, progress); },
        BufferedSink::MIN_BUFFER_SIZE, progress);
}

}  // namespace

IoResult WriteIncludeFile(const SceneStore& store, std::string_view path, WorkProgress* progress) {
    return WriteBySize(store, path, EstimateSaveWork(store).includeBytes, progress, RenderInclude,
                       RenderIncludeFileOverlapped);
}

IoResult WriteBinaryFile(const SceneStore& store, std::string_view path, WorkProgress* progress) {
    return WriteBySize(store, path, EstimateSaveWork(store).binaryBytes, progress, RenderBinary,
                       RenderBinaryFileOverlapped);
}

}  // namespace trivert
