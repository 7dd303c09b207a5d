#include <string>
#include <vector>

#include "cli/CliApp.h"
#include "scene/SceneStore.h"
#include "os/CommandLine.h"

int main(int argc, char** argv) {
    // Paths reach the program as UTF-8 on every system.
    std::vector<std::string> arguments = trivert::os::Utf8Arguments(argc, argv);
    std::vector<char*> pointers;
    for (std::string& argument : arguments) pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    // The scene stays until the process ends, when the system takes all of its memory back
    // at once: giving it back array by array costs a small conversion a good share of its
    // time. (Held by a static pointer, so that leak checkers see it as still in use.)
    static trivert::SceneStore* const store = new trivert::SceneStore();
    return trivert::RunCli(static_cast<int>(arguments.size()), pointers.data(), *store);
}
