// tinygltf (Debian's libtinygltf-dev) as the glTF reader uses it: without image decoding,
// writing or loading images from files of their own (the preview decodes what it shows, and
// an image file is only named), without file access of its own (the reader hands it the
// buffers a .gltf file names, read through the OS layer), with nlohmann-json.
#pragma once

#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#define TINYGLTF_NO_FS
#include <tiny_gltf.h>
