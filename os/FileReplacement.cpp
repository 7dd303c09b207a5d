#include "os/FileReplacement.h"

#include <algorithm>
#include <atomic>

#include "os/Path.h"
#include "os/ProcessId.h"

#ifdef _WIN32
#include <windows.h>

#include "os/WideText.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#endif

namespace trivert::os {

namespace {

// A name beside `target` that no one else uses: same folder, hidden, with this process's id
// and a counter.
std::string TemporaryNameBeside(const std::string& target) {
    static std::atomic<unsigned> counter{0};
    const PathParts parts = SplitPath(target);
    return parts.folder + "." + parts.name + ".trivert-" + std::to_string(ProcessId()) + "-" +
           std::to_string(counter.fetch_add(1)) + ".tmp";
}

constexpr int kNameAttempts = 100;

}  // namespace

#ifdef _WIN32

namespace {

// The file an open handle names, as a path; empty when the system cannot tell.
std::string FinalPath(HANDLE handle) {
    std::wstring buffer(MAX_PATH, L'\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        const DWORD n = ::GetFinalPathNameByHandleW(handle, buffer.data(), static_cast<DWORD>(buffer.size()),
                                                    FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (n == 0) return {};
        if (n < buffer.size()) {
            buffer.resize(n);
            return Narrow(buffer);
        }
        buffer.resize(n + 1);
    }
    return {};
}

// Opens a new file under a temporary name beside `target`.
HANDLE CreateTemporaryBeside(const std::string& target, std::string& temporary) {
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        temporary = TemporaryNameBeside(target);
        std::wstring wide;
        if (!Widen(temporary, wide)) return INVALID_HANDLE_VALUE;
        HANDLE handle =
            ::CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE) return handle;
        if (::GetLastError() != ERROR_FILE_EXISTS && ::GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    temporary.clear();
    return INVALID_HANDLE_VALUE;
}

void Remove(const std::string& path) {
    std::wstring wide;
    if (Widen(path, wide)) ::DeleteFileW(wide.c_str());
}

// Puts `temporary` in the place of `target`. An existing file is replaced with ReplaceFileW,
// which keeps its attributes and security settings.
bool PutInPlace(const std::string& temporary, const std::string& target, bool replacesExisting) {
    std::wstring from, to;
    if (!Widen(temporary, from) || !Widen(target, to)) return false;
    if (replacesExisting &&
        ::ReplaceFileW(to.c_str(), from.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
        return true;
    }
    return ::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

}  // namespace

bool FileReplacement::Open(const std::string& path) {
    Finish(false);
    std::wstring wide;
    if (path.empty() || !Widen(path, wide)) return false;
    // Opening the existing file for writing tells whether it may be written: it fails for a
    // read-only file, one that another program holds without sharing, and a folder.
    HANDLE existing = ::CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    const DWORD openError = ::GetLastError();
    target_ = path;
    replacesExisting_ = existing != INVALID_HANDLE_VALUE;
    if (!replacesExisting_) {
        if (openError != ERROR_FILE_NOT_FOUND) return false;
    } else if (::GetFileType(existing) != FILE_TYPE_DISK) {
        handle_ = existing;  // a device or a pipe
        return true;
    } else {
        // A read-only file is refused even where the system would let this user write it.
        const DWORD attributes = ::GetFileAttributesW(wide.c_str());
        const bool readOnly = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
        // Through a symbolic link the file it names is replaced, not the link.
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
            target_ = FinalPath(existing);
        }
        ::CloseHandle(existing);
        if (readOnly || target_.empty()) return false;
    }
    HANDLE handle = CreateTemporaryBeside(target_, temporary_);
    if (handle == INVALID_HANDLE_VALUE) return false;
    handle_ = handle;
    return true;
}

bool FileReplacement::Write(const char* data, std::size_t size) {
    if (handle_ == nullptr) return false;
    while (size > 0) {
        const DWORD ask = static_cast<DWORD>(std::min<std::size_t>(size, DWORD{1} << 30));
        DWORD written = 0;
        if (!::WriteFile(handle_, data, ask, &written, nullptr) || written == 0) return false;
        data += written;
        size -= written;
    }
    return true;
}

bool FileReplacement::Finish(bool complete) {
    if (handle_ == nullptr) return false;
    const bool closed = ::CloseHandle(handle_) != 0;
    handle_ = nullptr;
    if (temporary_.empty()) return complete && closed;
    const bool placed = complete && closed && PutInPlace(temporary_, target_, replacesExisting_);
    if (!placed) Remove(temporary_);
    temporary_.clear();
    return placed;
}

#else

namespace {

// Opens a new file under a temporary name beside `target`; -1 on failure.
int CreateTemporaryBeside(const std::string& target, std::string& temporary) {
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        temporary = TemporaryNameBeside(target);
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd >= 0) return fd;
        if (errno != EEXIST) break;
    }
    temporary.clear();
    return -1;
}

// The file that `path` (an existing, writable file) names: `path` itself, or the file its
// symbolic link leads to. Empty when the link cannot be followed.
std::string ResolvedTarget(const std::string& path) {
    struct stat link {};
    if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return path;
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr) return {};
    std::string target = resolved;
    std::free(resolved);
    return target;
}

}  // namespace

bool FileReplacement::Open(const std::string& path) {
    Finish(false);
    if (path.empty()) return false;
    struct stat st {};
    const bool exists = ::stat(path.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) {
        fd_ = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY);
        return fd_ >= 0;
    }
    target_ = path;
    if (exists) {
        // An existing file that may not be written is refused, as opening it would be.
        if (::access(path.c_str(), W_OK) != 0) return false;
        target_ = ResolvedTarget(path);
        if (target_.empty()) return false;
    }
    fd_ = CreateTemporaryBeside(target_, temporary_);
    if (fd_ < 0) return false;
    if (exists) {
        if (::fchown(fd_, st.st_uid, st.st_gid) != 0) {
            // Not permitted for this user: the file keeps the new owner.
        }
        if (::fchmod(fd_, st.st_mode & 07777) != 0) {
            // Keeps the mode of a new file.
        }
    }
    return true;
}

bool FileReplacement::Write(const char* data, std::size_t size) {
    if (fd_ < 0) return false;
    while (size > 0) {
        const ssize_t n = ::write(fd_, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool FileReplacement::Finish(bool complete) {
    if (fd_ < 0) return false;
    const bool closed = ::close(fd_) == 0;
    fd_ = -1;
    if (temporary_.empty()) return complete && closed;
    const bool placed = complete && closed && ::rename(temporary_.c_str(), target_.c_str()) == 0;
    if (!placed) ::unlink(temporary_.c_str());
    temporary_.clear();
    return placed;
}

#endif

bool WriteWholeFile(const std::string& path, const void* data, std::size_t size) {
    FileReplacement file;
    if (!file.Open(path)) return false;
    const bool written = file.Write(static_cast<const char*>(data), size);
    return file.Finish(written);
}

}  // namespace trivert::os
