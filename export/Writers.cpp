// Writing the output files: the renderer's bytes go to the file through os::FileReplacement,
// so that a failure never leaves a partial file behind.
#include "export/Writers.h"

#include <exception>
#include <string>

#include "export/WritersInternal.h"
#include "os/FileReplacement.h"

namespace trivert {

namespace {

constexpr const char* kWriteError = "Can't write this File";

// Hands the writers' bytes to the file being written.
class FileSink final : public ByteSink {
public:
    explicit FileSink(os::FileReplacement& file) : file_(file) {}
    bool Write(const char* data, std::size_t size) override { return file_.Write(data, size); }

private:
    os::FileReplacement& file_;
};

// The file at `path` as `render` produces it; false on any failure. An exception leaves
// through the FileReplacement, which removes the temporary file on its way out.
bool WriteFile(const std::string& path, const FileRenderer& render) {
    os::FileReplacement file;
    if (!file.Open(path)) return false;
    FileSink sink(file);
    BufferedSink out(sink);
    // Both count: a render can fail without a failed write (no memory for its threads' work).
    const bool rendered = render(out);
    const bool written = out.Flush() && rendered;
    return file.Finish(written);
}

}  // namespace

IoResult WriteRenderedFile(std::string_view path, const FileRenderer& render) {
    try {
        if (WriteFile(std::string(path), render)) return IoResult::Success();
    } catch (const std::exception&) {
        // Memory ran out part-way: the save fails like any other, and nothing of it stays.
    }
    return IoResult::Failure(kWriteError);
}

IoResult WriteIncludeFile(const SceneStore& store, std::string_view path) {
    return WriteRenderedFile(path, [&store](ByteSink& out) { return RenderIncludeFileOverlapped(store, out); });
}

IoResult WriteBinaryFile(const SceneStore& store, std::string_view path) {
    return WriteRenderedFile(path, [&store](ByteSink& out) { return RenderBinaryFileOverlapped(store, out); });
}

}  // namespace trivert
