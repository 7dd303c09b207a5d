// The system's own words for one of its error codes.
#pragma once

#include <string>

namespace trivert::os {

// The text the system gives for `code` (errno; GetLastError on Windows), such as "No such
// file or directory"; empty for 0.
std::string SystemErrorText(int code);

}  // namespace trivert::os
