#include "os/FileReplacement.h"

#include <atomic>

#include "os/Path.h"
#include "os/ProcessId.h"

// The opening, writing and putting in place are the system's: FileReplacementPosix.cpp and
// FileReplacementWindows.cpp, one of which the build compiles.

namespace trivert::os {

std::string TemporaryNameBeside(const std::string& target) {
    static std::atomic<unsigned> counter{0};
    const PathParts parts = SplitPath(target);
    return parts.folder + "." + parts.name + ".trivert-" + std::to_string(ProcessId()) + "-" +
           std::to_string(counter.fetch_add(1)) + ".tmp";
}

bool FileReplacement::Fail(int code) {
    if (error_ == 0) error_ = code;
    return false;
}

bool WriteWholeFile(const std::string& path, const void* data, std::size_t size, Durability durability, int* error) {
    FileReplacement file;
    const bool placed = file.Open(path, durability) && file.Finish(file.Write(static_cast<const char*>(data), size));
    if (error != nullptr) *error = file.Error();
    return placed;
}

}  // namespace trivert::os
