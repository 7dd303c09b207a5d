// Whole files read into memory through the OS layer: a model file, and the files it names
// beside itself (an OBJ file's .mtl, a glTF file's buffers).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "scene/WorkProgress.h"

namespace trivert {

// Reads the file at `path` (UTF-8); false when it cannot be opened as a regular file, cannot
// be read whole, or is too large to hold.
bool ReadFileBytes(const std::string& path, std::vector<std::uint8_t>& bytes);

// A whole file in memory, in pages taken for it alone and mapped in one call rather than a
// fault each (a model file may be hundreds of megabytes). Shared: the embedded images of a
// binary glTF file are views into it.
struct FileContents {
    std::shared_ptr<std::uint8_t> data;
    std::size_t size = 0;
    int systemError = 0;  // why the file could not be opened (InputFile::Error), 0 otherwise
    std::span<const std::uint8_t> Bytes() const { return {data.get(), size}; }
};
// `progress`, when given, counts the bytes read and may stop the reading (false).
bool ReadFileContents(const std::string& path, FileContents& contents, WorkProgress* progress = nullptr);

// Reads a file that a model names (a relative name such as "ship.mtl" or "data/ship.bin");
// false when there is no such file.
using SideFileReader = std::function<bool(std::string_view name, std::vector<std::uint8_t>& bytes)>;

// Reads the names relative to the folder of `modelPath`.
SideFileReader FolderOf(std::string_view modelPath);

// Finds no file: for models read from memory.
SideFileReader NoSideFiles();

}  // namespace trivert
