// The two output formats: the C include file and the binary chunk file ("ZEBB").
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "scene/IoResult.h"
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

// Every save is two steps: the wrap seams of the objects whose Wrap and UVMap are set are
// split in the store (SplitWrapSeams), then the file is rendered from the store. Without a
// loaded object a save does nothing and succeeds.

// Saves the C include file to `path`. A path of 200 bytes or more is refused
// (IoStatus::PathTooLong) with the store unchanged; otherwise the store records it in
// IncludeFileName first. A failure is "Can't write this File" and leaves no partial file.
IoResult WriteIncludeFile(SceneStore& store, std::string_view path);

// Saves the binary chunk file to `path` (recorded in BinaryFileName), with the same rules.
IoResult WriteBinaryFile(SceneStore& store, std::string_view path);

// The same saves into a sink instead of a file: the seams are split, then the file's bytes
// are streamed into `sink`. Return false when the sink failed.
[[nodiscard]] bool SaveIncludeInto(SceneStore& store, ByteSink& sink);
[[nodiscard]] bool SaveBinaryInto(SceneStore& store, ByteSink& sink);

// The rendering step alone: the file contents exactly as the store holds the scene now,
// without seam splitting and without touching the file system. Return false when the sink
// failed.
bool RenderIncludeFile(const SceneStore& store, ByteSink& sink);
bool RenderBinaryFile(const SceneStore& store, ByteSink& sink);

// The same bytes, formatted on this thread while a second thread writes each finished
// block of `blockBytes` (0: the saves' size) to the sink, as the saves do. A failed write
// stops the formatting at the next block. `handedOver`, when given, receives the number of
// bytes passed on for writing.
bool RenderIncludeFileOverlapped(const SceneStore& store, ByteSink& sink, std::size_t blockBytes = 0,
                                 std::size_t* handedOver = nullptr);
// The include file's bytes formatted by `threads` threads at once (the caller among them),
// each taking the next piece of the file in order (the opening, at most `partEntries`
// entries of one array, the closing), while a writer thread writes the pieces to the sink
// in order in blocks of `blockBytes` (0: the saves' size). RenderIncludeFileOverlapped is
// this with up to four threads.
bool RenderIncludeFileParallel(const SceneStore& store, ByteSink& sink, int threads, std::size_t blockBytes,
                               int partEntries, std::size_t* handedOver = nullptr);
bool RenderBinaryFileOverlapped(const SceneStore& store, ByteSink& sink, std::size_t blockBytes = 0,
                                std::size_t* handedOver = nullptr);

// Header of one chunk of the binary file: the id, then the chunk's whole length, which is
// `payloadLength` plus the 8 header bytes. Returns false when the sink failed.
bool WriteChunkHeader(std::int32_t id, std::int32_t payloadLength, ByteSink& out);

}  // namespace trivert
