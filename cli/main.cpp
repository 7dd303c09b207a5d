#include <string>
#include <vector>

#include "cli/CliApp.h"
#include "os/CommandLine.h"

int main(int argc, char** argv) {
    // Paths reach the program as UTF-8 on every system.
    std::vector<std::string> arguments = trivert::os::Utf8Arguments(argc, argv);
    std::vector<char*> pointers;
    for (std::string& argument : arguments) pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    return trivert::RunCli(static_cast<int>(arguments.size()), pointers.data());
}
