// tinyobjloader's own code, compiled from Debian's header (libtinyobjloader-dev) into the
// core, so that every build (cross builds and the fuzzing build too) runs the same reader.
#define TINYOBJLOADER_IMPLEMENTATION
#include <tiny_obj_loader.h>
