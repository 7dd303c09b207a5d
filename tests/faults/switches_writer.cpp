// Writes the switches file of a scene as the desktop application's Save Switches does, so that
// a test can break the system calls of that save from outside (strace --inject):
//   trivert_switches_writer SCENE SWITCHES
// Loads SCENE, sets Wrap of every object and writes the switches file to SWITCHES. Exits 0
// when it was written, 1 with "Can't write this File: REASON" on standard error when not,
// 2 when the scene cannot be loaded.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "load/LoadScene.h"
#include "scene/IoResult.h"
#include "scene/SwitchesFile.h"

int main(int argc, char** argv) {
    using namespace trivert;
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SCENE SWITCHES\n", argv[0]);
        return 2;
    }
    LoadedScene loaded = LoadIntoNewStore(argv[1]);
    if (!loaded.result.Ok() || !loaded.store) {
        std::fprintf(stderr, "%s\n", loaded.result.Message());
        return 2;
    }
    for (int i = 0; i < loaded.store->ObjectCount; ++i) loaded.store->Rows[i].Wrap = 1;
    int error = 0;
    if (WriteSwitchesFile(argv[2], SwitchesText(*loaded.store), &error)) return 0;
    std::fprintf(stderr, "%s: %s\n", IoErrorText(IoError::CantWrite), std::strerror(error));
    return 1;
}
