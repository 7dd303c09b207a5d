// FileReplacement on Windows: a temporary file created beside the target and put in its
// place with ReplaceFileW, which keeps the target's attributes and security settings, or
// MoveFileExW.
#include <windows.h>

#include <algorithm>

#include "os/FileReplacement.h"
#include "os/WideText.h"

namespace trivert::os {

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
    for (int attempt = 0; attempt < TEMPORARY_NAME_ATTEMPTS; ++attempt) {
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
bool PutInPlace(const std::string& temporary, const std::string& target, bool replacesExisting, bool durable) {
    std::wstring from, to;
    if (!Widen(temporary, from) || !Widen(target, to)) return false;
    if (replacesExisting &&
        ::ReplaceFileW(to.c_str(), from.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
        return true;
    }
    const DWORD flags = MOVEFILE_REPLACE_EXISTING | (durable ? MOVEFILE_WRITE_THROUGH : 0);
    return ::MoveFileExW(from.c_str(), to.c_str(), flags) != 0;
}

// The HANDLE kept in the replacement's file member, and back.
HANDLE AsHandle(std::intptr_t file) {
    return reinterpret_cast<HANDLE>(file);
}
std::intptr_t AsFile(HANDLE handle) {
    return reinterpret_cast<std::intptr_t>(handle);
}

}  // namespace

bool FileReplacement::Open(const std::string& path, Durability durability) {
    Finish(false);
    error_ = 0;
    durability_ = durability;
    std::wstring wide;
    if (path.empty() || !Widen(path, wide)) return Fail(ERROR_INVALID_NAME);
    // Opening the existing file for writing tells whether it may be written: it fails for a
    // read-only file, one that another program holds without sharing, and a folder.
    HANDLE existing = ::CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    const DWORD openError = ::GetLastError();
    target_ = path;
    replacesExisting_ = existing != INVALID_HANDLE_VALUE;
    if (!replacesExisting_) {
        if (openError != ERROR_FILE_NOT_FOUND) return Fail(static_cast<int>(openError));
    } else if (::GetFileType(existing) != FILE_TYPE_DISK) {
        file_ = AsFile(existing);  // a device or a pipe
        return true;
    } else {
        // A read-only file is refused even where the system would let this user write it.
        const DWORD attributes = ::GetFileAttributesW(wide.c_str());
        const bool readOnly = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
        // Through a symbolic link the file it names is replaced, not the link.
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
            target_ = FinalPath(existing);
        }
        const DWORD resolveError = target_.empty() ? ::GetLastError() : 0;
        ::CloseHandle(existing);
        if (readOnly) return Fail(ERROR_ACCESS_DENIED);
        if (target_.empty()) return Fail(static_cast<int>(resolveError));
    }
    HANDLE handle = CreateTemporaryBeside(target_, temporary_);
    if (handle == INVALID_HANDLE_VALUE) return Fail(static_cast<int>(::GetLastError()));
    file_ = AsFile(handle);
    return true;
}

bool FileReplacement::Write(const char* data, std::size_t size) {
    if (file_ == NO_FILE) return false;
    while (size > 0) {
        const DWORD ask = static_cast<DWORD>(std::min<std::size_t>(size, DWORD{1} << 30));
        DWORD written = 0;
        if (!::WriteFile(AsHandle(file_), data, ask, &written, nullptr))
            return Fail(static_cast<int>(::GetLastError()));
        if (written == 0) return false;
        data += written;
        size -= written;
    }
    return true;
}

bool FileReplacement::Finish(bool complete) {
    if (file_ == NO_FILE) return false;
    // Only a file written under a temporary name is flushed: a device or a pipe has no disk.
    const bool durable = complete && !temporary_.empty() && durability_ == Durability::Synced;
    const bool synced =
        !durable || ::FlushFileBuffers(AsHandle(file_)) != 0 || Fail(static_cast<int>(::GetLastError()));
    const bool closed = ::CloseHandle(AsHandle(file_)) != 0;
    if (!closed && complete) Fail(static_cast<int>(::GetLastError()));
    file_ = NO_FILE;
    if (temporary_.empty()) return complete && closed;
    const bool placed =
        complete && synced && closed &&
        (PutInPlace(temporary_, target_, replacesExisting_, durable) || Fail(static_cast<int>(::GetLastError())));
    if (!placed) Remove(temporary_);
    temporary_.clear();
    return placed;
}

}  // namespace trivert::os
