/*
 * Converts between UTF-8 and UTF-16 in two calls each way: the first measures, the second writes
 * into a string of that size.
 */
#include "os/WideText.h"

#ifdef _WIN32
#include <windows.h>

namespace trivert::os {

bool Widen(std::string_view text, std::wstring& wide) {
    wide.clear();
    // The system call fails on a length of 0, so empty text succeeds here.
    if (text.empty()) return true;
    // Zero is valid UTF-8, but a call taking zero-terminated text would stop at it.
    if (text.find('\0') != std::string_view::npos) return false;
    const int size = static_cast<int>(text.size());
    const int count = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
    if (count <= 0) return false;
    wide.resize(static_cast<std::size_t>(count));
    return ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, wide.data(), count) == count;
}

std::string Narrow(std::wstring_view wide) {
    if (wide.empty()) return {};
    const int size = static_cast<int>(wide.size());
    // With the length given, no terminating zero is counted.
    const int count = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    if (count <= 0) return {};
    std::string text(static_cast<std::size_t>(count), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, text.data(), count, nullptr, nullptr);
    return text;
}

}  // namespace trivert::os

#endif
