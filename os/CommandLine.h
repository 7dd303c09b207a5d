// The program's command-line arguments as UTF-8 text.
#pragma once

#include <string>
#include <vector>

namespace trivert::os {

// The program's arguments as UTF-8: argv as it is on POSIX; on Windows the wide command line
// converted, whatever the code page.
std::vector<std::string> Utf8Arguments(int argc, char** argv);

}  // namespace trivert::os
