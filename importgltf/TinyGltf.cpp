// tinygltf's own code, compiled from Debian's header into the core, so that every build
// (cross builds and the fuzzing build too) runs the same reader.
#define TINYGLTF_IMPLEMENTATION
#include "importgltf/TinyGltf.h"
