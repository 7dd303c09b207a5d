// tinygltf's own code, compiled from Debian's header into the core, so that every build
// (cross builds and the fuzzing build too) runs the same reader.
#include <fstream>  // tinygltf 2.7's writer uses it even when the library's file access is off

#define TINYGLTF_IMPLEMENTATION
#include "importgltf/TinyGltf.h"
