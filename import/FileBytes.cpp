/*
 * Loads files whole, in two forms. ReadFileBytes fills a plain vector and serves the side files a
 * model names, reached through the readers that FolderOf returns. ReadFileContents fills a shared
 * block of pages instead, and can report progress and be stopped between pieces. Both signal
 * failure by returning false, and what the output then holds depends on how far the read got.
 */
#include "import/FileBytes.h"

#include <algorithm>
#include <limits>
#include <new>

#include "os/InputFile.h"
#include "os/Memory.h"
#include "os/Path.h"

namespace trivert {

namespace {

// A block of whole pages for `size` bytes, given back when the last owner lets it go.
bool TakePages(std::size_t size, FileContents& contents) {
    constexpr std::size_t PAGE = 4096;
    // Rounding up adds at most one page, so this check keeps the sum below from wrapping.
    if (size > std::numeric_limits<std::size_t>::max() - PAGE) return false;
    // Always goes past `size`: 0 bytes take one page, 4096 take two (8192), and 5000 also take
    // 8192.
    const std::size_t bytes = (size / PAGE + 1) * PAGE;
    auto* block = static_cast<std::uint8_t*>(os::AllocatePagesToFill(bytes));
    if (block == nullptr) return false;
    try {
        contents.data.reset(block, [bytes](std::uint8_t* p) { os::ReleasePages(p, bytes); });
    } catch (const std::bad_alloc&) {
        os::ReleasePages(block, bytes);
        return false;
    }
    return true;
}

}  // namespace

// Cleared first, so a failed open leaves the vector empty; a short read leaves it at full size, so
// callers must go by the result.
bool ReadFileBytes(const std::string& path, std::vector<std::uint8_t>& bytes) {
    bytes.clear();
    os::InputFile file;
    if (!file.Open(path.c_str())) return false;
    // Checked before the cast, which would cut a larger size down where size_t has 32 bits.
    if (file.Size() > std::numeric_limits<std::size_t>::max() / 2) return false;
    const auto size = static_cast<std::size_t>(file.Size());
    try {
        bytes.resize(size);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return file.ReadAt(bytes.data(), size, 0) == size;
}

bool ReadFileContents(const std::string& path, FileContents& contents, WorkProgress* progress) {
    // Drops whatever an earlier read left. Only a failed open fills systemError; the other
    // failures leave it 0.
    contents = FileContents();
    os::InputFile file;
    if (!file.Open(path.c_str())) {
        contents.systemError = file.Error();
        return false;
    }
    if (file.Size() > std::numeric_limits<std::size_t>::max() / 2) return false;
    const auto size = static_cast<std::size_t>(file.Size());
    if (!TakePages(size, contents)) return false;
    // Set before any byte is read, so after a failed or cancelled read the contents still hold a
    // block and a size.
    contents.size = size;
    if (progress == nullptr) return file.ReadAt(contents.data.get(), size, 0) == size;
    // In pieces, so that the count moves and a request to stop is heard.
    progress->StartReading(size);
    constexpr std::size_t PIECE = std::size_t{16} << 20;
    // A 40 MiB file is read as 16, 16 and 8 MiB. An empty file skips the loop and counts as read.
    for (std::size_t done = 0; done < size; done += PIECE) {
        const std::size_t piece = std::min(PIECE, size - done);
        if (progress->Cancelled() || file.ReadAt(contents.data.get() + done, piece, done) != piece) return false;
        progress->ReadUpTo(done + piece);
    }
    return true;
}

// The reader owns its copy of the folder, so it may outlive `modelPath`. No separator is put
// between folder and name.
SideFileReader FolderOf(std::string_view modelPath) {
    std::string folder = os::SplitPath(modelPath).folder;
    return [folder = std::move(folder)](std::string_view name, std::vector<std::uint8_t>& bytes) {
        if (name.empty()) return false;
        return ReadFileBytes(folder + std::string(name), bytes);
    };
}

SideFileReader NoSideFiles() {
    return [](std::string_view, std::vector<std::uint8_t>& bytes) {
        bytes.clear();
        return false;
    };
}

}  // namespace trivert
