// Writing a file so that a failure never leaves a partial one behind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace trivert::os {

// A file written in place of `path`. A regular (or new) file is written under a temporary
// name beside it (same folder, name starting with a dot, created exclusively) and put in
// its place in one step once complete (rename; ReplaceFileW or MoveFileExW on Windows);
// until then, and after any failure, the earlier file is untouched and the temporary is
// removed. The replacement keeps the owner (where permitted) and the permissions of the file
// it replaces (on Windows its attributes and security settings), and through a symbolic link
// the file it names is replaced. Something that already exists and is no regular file (a
// device, a pipe) is written directly.
//
// A Synced replacement also survives a power cut: the temporary is flushed to the disk before
// it is renamed (fsync; FlushFileBuffers on Windows) and the folder after (fsync of the
// folder; MOVEFILE_WRITE_THROUGH on Windows). A Fast one leaves that to the system, for files
// that are made again from the scene.
enum class Durability { Fast, Synced };

class FileReplacement {
public:
    FileReplacement() = default;
    ~FileReplacement() { Finish(false); }
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // Opens the file for writing. Returns false when it cannot be written: an empty path, a
    // missing or unwritable folder, an existing file that may not be written (read-only, or on
    // Windows locked by another program), a folder.
    bool Open(const std::string& path, Durability durability = Durability::Fast);

    // Writes all `size` bytes; false when the file could not take them.
    bool Write(const char* data, std::size_t size);

    // Closes the file; with `complete` it is put in place of the target. Returns true only
    // when the whole file is in place (and, Synced, on the disk). Without `complete`, or when
    // flushing, closing or the replacement fails, the temporary is removed and the target
    // stays as it was. Only a failed flush of the folder comes after the new file took the
    // target's place: it is reported, the new file stays.
    bool Finish(bool complete);

    // Why the first failure since Open happened: the system's code (errno; GetLastError on
    // Windows), or 0 when there was none or it had no code.
    int Error() const { return error_; }

private:
    // Keeps `code` unless an earlier failure was kept; returns false.
    bool Fail(int code);

    // The file open for writing, the same member on every system: a file descriptor on POSIX,
    // a HANDLE on Windows; NO_FILE when nothing is open.
    static constexpr std::intptr_t NO_FILE = -1;
    std::intptr_t file_ = NO_FILE;
    Durability durability_ = Durability::Fast;
    bool replacesExisting_ = false;  // Open found the target there (Windows then replaces it with ReplaceFileW)
    std::string target_;             // the file replaced (a symbolic link resolved)
    std::string temporary_;          // empty when the target is written directly
    int error_ = 0;
};

// A name beside `target` that no one else uses: same folder, hidden, with this process's id
// and a counter. A replacement tries TEMPORARY_NAME_ATTEMPTS of them before it gives up.
std::string TemporaryNameBeside(const std::string& target);
inline constexpr int TEMPORARY_NAME_ATTEMPTS = 100;

// Writes `size` bytes to `path` as a FileReplacement. Returns false on any failure, with the
// system's code in `error` when given.
bool WriteWholeFile(const std::string& path, const void* data, std::size_t size,
                    Durability durability = Durability::Fast, int* error = nullptr);

}  // namespace trivert::os
