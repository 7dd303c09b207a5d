// FileReplacement on POSIX systems: a temporary file created exclusively beside the target,
// given the target's owner and mode, and renamed over it. Calls a signal interrupts are made
// again.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "os/FileCallFaults.h"
#include "os/FileReplacement.h"
#include "os/Path.h"

namespace trivert::os {

namespace {

// Makes `call` again while a signal interrupts it (-1 with EINTR).
template <typename Call>
auto RetryInterrupted(Call&& call) {
    for (;;) {
        const auto result = call();
        if (result >= 0 || errno != EINTR) return result;
    }
}

// True, with errno set, when a test made `call` fail on purpose.
bool FailedOnPurpose(FileCall call) {
    const int code = InjectedFileFault(call);
    if (code != 0) errno = code;
    return code != 0;
}

int OpenRetrying(const char* path, int flags, mode_t mode = 0) {
    return RetryInterrupted([&] { return ::open(path, flags, mode); });
}

bool SyncDescriptor(int fd) {
    return RetryInterrupted([&] { return FailedOnPurpose(FileCall::Sync) ? -1 : ::fsync(fd); }) == 0;
}

// Closes `fd`. An interrupted close counts as done: Linux lets the descriptor go either way,
// so closing it again could close another file.
bool CloseDescriptor(int fd) {
    const bool closed = ::close(fd) == 0 && !FailedOnPurpose(FileCall::Close);
    return closed || errno == EINTR;
}

bool RenameRetrying(const std::string& from, const std::string& to) {
    return RetryInterrupted(
               [&] { return FailedOnPurpose(FileCall::Rename) ? -1 : ::rename(from.c_str(), to.c_str()); }) == 0;
}

// Flushes the folder holding `path`, so that a rename in it survives a power cut.
bool SyncFolderOf(const std::string& path) {
    const std::string folder = SplitPath(path).folder;
    const int fd = OpenRetrying(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = SyncDescriptor(fd);
    const int code = errno;
    ::close(fd);
    errno = code;
    return synced;
}

// Opens a new file under a temporary name beside `target`; -1 on failure.
int CreateTemporaryBeside(const std::string& target, std::string& temporary) {
    for (int attempt = 0; attempt < TEMPORARY_NAME_ATTEMPTS; ++attempt) {
        temporary = TemporaryNameBeside(target);
        const int fd = OpenRetrying(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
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

// The file descriptor kept in the replacement's file member.
int Descriptor(std::intptr_t file) {
    return static_cast<int>(file);
}

}  // namespace

bool FileReplacement::Open(const std::string& path, Durability durability) {
    Finish(false);
    error_ = 0;
    durability_ = durability;
    if (path.empty()) return Fail(ENOENT);
    struct stat st {};
    const bool exists = ::stat(path.c_str(), &st) == 0;
    replacesExisting_ = exists;
    if (exists && !S_ISREG(st.st_mode)) {
        file_ = OpenRetrying(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY);
        return file_ >= 0 || Fail(errno);
    }
    target_ = path;
    if (exists) {
        // An existing file that may not be written is refused, as opening it would be.
        if (::access(path.c_str(), W_OK) != 0) return Fail(errno);
        target_ = ResolvedTarget(path);
        if (target_.empty()) return Fail(errno);
    }
    file_ = CreateTemporaryBeside(target_, temporary_);
    if (file_ < 0) return Fail(errno);
    if (exists) {
        if (::fchown(Descriptor(file_), st.st_uid, st.st_gid) != 0) {
            // Not permitted for this user: the file keeps the new owner.
        }
        if (::fchmod(Descriptor(file_), st.st_mode & 07777) != 0) {
            // Keeps the mode of a new file.
        }
    }
    return true;
}

bool FileReplacement::Write(const char* data, std::size_t size) {
    if (file_ == NO_FILE) return false;
    while (size > 0) {
        const ssize_t n = FailedOnPurpose(FileCall::Write) ? -1 : ::write(Descriptor(file_), data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return Fail(errno);
        }
        if (n == 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool FileReplacement::Finish(bool complete) {
    if (file_ == NO_FILE) return false;
    const int fd = Descriptor(file_);
    file_ = NO_FILE;
    // Only a file written under a temporary name is flushed: a device or a pipe has no disk.
    const bool durable = complete && !temporary_.empty() && durability_ == Durability::Synced;
    const bool synced = !durable || SyncDescriptor(fd) || Fail(errno);
    const bool closed = CloseDescriptor(fd);
    if (!closed && complete) Fail(errno);
    if (temporary_.empty()) return complete && closed;
    const bool placed = complete && synced && closed && (RenameRetrying(temporary_, target_) || Fail(errno));
    if (!placed) ::unlink(temporary_.c_str());
    temporary_.clear();
    return placed && (!durable || SyncFolderOf(target_) || Fail(errno));
}

}  // namespace trivert::os
