// Writing the output files: the renderer's bytes go to the file through os::FileReplacement,
// so that a failure never leaves a partial file behind.
#include "export/Writers.h"

#include <exception>
#include <string>

#include "export/WritersInternal.h"
#include "os/FileReplacement.h"
#include "scene/StoreQueries.h"

namespace trivert {

namespace {

constexpr const char* kWriteError = "Can't write this File";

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
bool WriteFile(const std::string& path, const FileRenderer& render, WorkProgress* progress, int& systemError) {
    os::FileReplacement file;
    if (!file.Open(path)) {
        systemError = file.Error();
        return false;
    }
    FileSink sink(file, progress);
    BufferedSink out(sink);
    // Both count: a render can fail without a failed write (no memory for its threads' work).
    const bool rendered = render(out);
    const bool written = out.Flush() && rendered;
    const bool saved = file.Finish(written);
    systemError = file.Error();
    return saved;
}

}  // namespace

IoResult WriteRenderedFile(std::string_view path, const FileRenderer& render, WorkProgress* progress) {
    int systemError = 0;
    try {
        if (WriteFile(std::string(path), render, progress, systemError)) return IoResult::Success();
    } catch (const std::exception&) {
        // Memory ran out part-way: the save fails like any other, and nothing of it stays.
    }
    if (progress != nullptr && progress->Cancelled()) return IoResult::Cancelled();
    return IoResult::Failure(kWriteError, systemError);
}

IoResult WriteIncludeFile(const SceneStore& store, std::string_view path, WorkProgress* progress) {
    if (progress != nullptr) progress->StartWriting(ExportedObjectCount(store));
    return WriteRenderedFile(
        path, [&](ByteSink& out) { return RenderIncludeFileOverlapped(store, out, 0, nullptr, progress); }, progress);
}

IoResult WriteBinaryFile(const SceneStore& store, std::string_view path, WorkProgress* progress) {
    if (progress != nullptr) progress->StartWriting(ExportedObjectCount(store));
    return WriteRenderedFile(
        path, [&](ByteSink& out) { return RenderBinaryFileOverlapped(store, out, 0, nullptr, progress); }, progress);
}

}  // namespace trivert
