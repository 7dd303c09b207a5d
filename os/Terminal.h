// Whether an output stream is shown on a terminal.
#pragma once

#include <cstdio>

namespace trivert::os {

// True when `stream` goes to a terminal (a console on Windows), where a line may be rewritten
// in place; false for a file or a pipe.
bool IsTerminal(std::FILE* stream);

}  // namespace trivert::os
