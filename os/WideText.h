// UTF-8 <-> UTF-16 for the wide-character Windows calls of the OS layer. Windows only.
#pragma once
#ifdef _WIN32

#include <string>
#include <string_view>

namespace trivert::os {

// The UTF-16 form of `text`; false when it is not valid UTF-8 or holds a zero byte.
bool Widen(std::string_view text, std::wstring& wide);
// The UTF-8 form of `wide`.
std::string Narrow(std::wstring_view wide);

}  // namespace trivert::os

#endif
