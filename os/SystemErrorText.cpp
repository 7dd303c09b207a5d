#include "os/SystemErrorText.h"

#ifdef _WIN32
#include <windows.h>

#include "os/WideText.h"
#else
#include <system_error>
#endif

namespace trivert::os {

std::string SystemErrorText(int code) {
    if (code == 0) return {};
#ifdef _WIN32
    wchar_t* buffer = nullptr;
    const DWORD length =
        ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                         nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring wide(buffer != nullptr ? std::wstring_view(buffer, length) : std::wstring_view());
    ::LocalFree(buffer);
    // The system's message ends with a full stop and a line break; the line holds it without.
    while (!wide.empty() && (wide.back() == L'\n' || wide.back() == L'\r' || wide.back() == L'.')) wide.pop_back();
    return wide.empty() ? "error " + std::to_string(code) : Narrow(wide);
#else
    // The thread-safe form of strerror.
    return std::generic_category().message(code);
#endif
}

}  // namespace trivert::os
