// The JSON of a glTF 2.0 file into the document: every array of objects the reader uses, the
// buffers' data left for the caller to load.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "importgltf/GltfDocument.h"
#include "importgltf/JsonFields.h"

namespace trivert::gltf {

// Where a buffer's bytes come from: a uri (a data: URI or a file), or none (a .glb's binary
// chunk, or a placeholder with EXT_meshopt_compression's "fallback").
struct BufferSource {
    std::string_view uri;  // in place in the parsed JSON
    std::size_t byteLength = 0;
    bool fallback = false;
};

// Reads every object of `root` into `doc`, and the buffers' sources into `sources`.
bool ReadJsonObjects(const JsonValue& root, Document& doc, std::vector<BufferSource>& sources, std::string& error);

}  // namespace trivert::gltf
