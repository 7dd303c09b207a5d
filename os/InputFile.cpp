/*
 * Opens a file for reading, notes its size at that moment and reads blocks at given offsets, with
 * one version for Windows and one for POSIX. Open first closes what was open and accepts only
 * regular disk files; ReadAt needs an Open that succeeded. ReadAt takes its offset from the caller
 * and loops until the block is full, the file ends or a read fails.
 */
#include "os/InputFile.h"

#ifdef _WIN32
#include <windows.h>

#include <algorithm>
#include <string>

#include "os/WideText.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace trivert::os {

#ifdef _WIN32

bool InputFile::Open(const char* path) {
    Close();
    error_ = 0;
    std::wstring wide;
    if (!Widen(path, wide) || wide.empty()) {
        error_ = ERROR_INVALID_NAME;
        return false;
    }
    // Other programs may go on reading, writing or renaming the file, as on POSIX.
    HANDLE handle = ::CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        error_ = static_cast<int>(::GetLastError());
        return false;
    }
    LARGE_INTEGER size{};
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileType(handle) != FILE_TYPE_DISK || !::GetFileInformationByHandle(handle, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 || !::GetFileSizeEx(handle, &size)) {
        // info starts zeroed, so a handle that is no disk file, whose attributes were never
        // fetched, is refused with error 0.
        error_ = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? ERROR_DIRECTORY : 0;
        ::CloseHandle(handle);
        return false;
    }
    handle_ = handle;
    size_ = static_cast<std::uint64_t>(size.QuadPart);
    return true;
}

void InputFile::Close() {
    if (handle_ != nullptr) ::CloseHandle(handle_);
    handle_ = nullptr;
    size_ = 0;
}

std::size_t InputFile::ReadAt(void* destination, std::size_t size, std::uint64_t offset) const {
    auto* out = static_cast<char*>(destination);
    std::size_t done = 0;
    while (done < size) {
        // The 64-bit position is split into two 32-bit halves: 5 GiB (0x140000000) gives
        // OffsetHigh 1 and Offset 0x40000000.
        const std::uint64_t at = offset + done;
        OVERLAPPED where{};
        where.Offset = static_cast<DWORD>(at);
        where.OffsetHigh = static_cast<DWORD>(at >> 32);
        // ReadFile takes a 32-bit count, so a larger block is read in pieces of at most 1 GiB.
        const DWORD ask = static_cast<DWORD>(std::min<std::size_t>(size - done, DWORD{1} << 30));
        DWORD got = 0;
        if (!::ReadFile(handle_, out + done, ask, &got, &where) || got == 0) break;
        done += got;
    }
    return done;
}

#else

bool InputFile::Open(const char* path) {
    Close();
    error_ = 0;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error_ = errno;
        return false;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        error_ = errno;
    } else if (S_ISDIR(info.st_mode)) {
        error_ = EISDIR;  // a folder opens for reading here, but is no file to read
    }
    // Something that is neither a folder nor a regular file, such as a device, is refused with
    // error_ left at 0.
    if (error_ != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    size_ = static_cast<std::uint64_t>(info.st_size);
    return true;
}

void InputFile::Close() {
    if (fd_ >= 0) ::close(fd_);
    // With the descriptor reset, a second Close does nothing; Open counts on this when it calls
    // Close first.
    fd_ = -1;
    size_ = 0;
}

std::size_t InputFile::ReadAt(void* destination, std::size_t size, std::uint64_t offset) const {
    auto* out = static_cast<char*>(destination);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::pread(fd_, out + done, size - done, static_cast<off_t>(offset + done));
        // An interrupted read is made again at the same offset, since done has not moved.
        if (got < 0 && errno == EINTR) continue;
        // Zero means the end of the file. There, as on an error, the count so far is returned, so
        // a caller learns of a short read only by comparing it with size.
        if (got <= 0) break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

#endif

}  // namespace trivert::os
