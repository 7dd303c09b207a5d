// CTest learns the test names from the runner's --gtest_list_tests output, line by line. On
// Windows, standard output in text mode ends lines with "\r\n"; the carriage return would
// become part of every test name and of its --gtest_filter, which then selects no test and
// passes. Binary mode keeps the lines as GoogleTest writes them.
#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>

#include <cstdio>

namespace {

[[maybe_unused]] const int STDOUT_MODE = _setmode(_fileno(stdout), _O_BINARY);

}  // namespace
#endif
