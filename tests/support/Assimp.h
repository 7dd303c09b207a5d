// assimp's command-line program (Debian's assimp-utils), the independent reader the tests
// compare with at test time.
#pragma once

#include <string>

#include "support/ProgramOnPath.h"

namespace trivert::testing {

// assimp's command-line program, found on PATH; empty when it is not installed.
inline std::string AssimpProgram() {
    return ProgramOnPath("assimp");
}

}  // namespace trivert::testing
