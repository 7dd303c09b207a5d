// The two output formats: the C include file and the binary chunk file ("ZEBB").
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "scene/Platform.h"
#include "scene/SceneStore.h"

namespace trivert {

// Destination of a writer's bytes. Write returns false once the destination has failed.
class ByteSink {
public:
    virtual ~ByteSink() = default;
    virtual bool Write(const char* data, std::size_t size) = 0;
};

// Collects the bytes in memory (tests, fuzzing).
class StringSink : public ByteSink {
public:
    bool Write(const char* data, std::size_t size) override {
        text.append(data, size);
        return true;
    }
    std::string text;
};

// Writes store.IncludeFileName. Does nothing when no object is loaded; otherwise splits the
// seams first. A failure shows "Can't write this File" and leaves no partial file behind.
void WriteIncludeFile(SceneStore& store, Platform& platform);

// Writes store.BinaryFileName, with the same rules as WriteIncludeFile.
void WriteBinaryFile(SceneStore& store, Platform& platform);

// The file contents exactly as the writers produce them, streamed into a sink, without seam
// splitting and without touching the file system. Return false when the sink failed.
bool RenderIncludeFile(const SceneStore& store, ByteSink& sink);
bool RenderBinaryFile(const SceneStore& store, ByteSink& sink);

// Header of one chunk of the binary file: the id, then the chunk's whole length, which is
// `payloadLength` plus the 8 header bytes. Returns false when the sink failed.
bool WriteChunkHeader(std::int32_t id, std::int32_t payloadLength, ByteSink& out);

}  // namespace trivert
