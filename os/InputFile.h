// A file opened for reading at any offset.
#pragma once

#include <cstddef>
#include <cstdint>

namespace trivert::os {

class InputFile {
public:
    InputFile() = default;
    ~InputFile() { Close(); }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // Opens `path` (UTF-8) read-only, so read-only files open like any other. Returns false,
    // with nothing open, when it cannot be opened or is not a regular file.
    bool Open(const char* path);
    void Close();
    // Why the last Open failed: the system's code (errno; GetLastError on Windows), the
    // code for "is a directory" for a folder, 0 after a success or when there is no code.
    int Error() const { return error_; }

    // The size when opened, in bytes.
    std::uint64_t Size() const { return size_; }

    // Reads `size` bytes from `offset` into `destination` (which must hold them) and returns
    // how many were read: fewer only at the end of the file or after a read error.
    std::size_t ReadAt(void* destination, std::size_t size, std::uint64_t offset) const;

private:
#ifdef _WIN32
    void* handle_ = nullptr;  // HANDLE; null when closed
#else
    int fd_ = -1;
#endif
    std::uint64_t size_ = 0;
    int error_ = 0;
};

}  // namespace trivert::os
