/*
 * Builds the argument list as strings of its own, from argv or, on Windows, from the process's
 * wide command line.
 */
#include "os/CommandLine.h"

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>

#include "os/WideText.h"
#endif

namespace trivert::os {

#ifdef _WIN32

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    // When the wide command line cannot be split, argv is passed on in the encoding it came in.
    if (wide == nullptr) {
        arguments.assign(argv, argv + argc);
        return arguments;
    }
    for (int i = 0; i < count; ++i) arguments.push_back(Narrow(wide[i]));
    ::LocalFree(wide);
    return arguments;
}

#else

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
    return std::vector<std::string>(argv, argv + argc);
}

#endif

}  // namespace trivert::os
