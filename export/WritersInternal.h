// What the tests and benchmarks reach inside the writers, beside the two file writers of
// Writers.h: the files' bytes rendered into any sink, on one thread or overlapped with
// writing, the chunk header of the binary file, and the file writing itself with any
// renderer. The application and trivert-cli never need these.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "export/ObjectGate.h"
#include "export/Sinks.h"
#include "scene/IoResult.h"
#include "scene/SceneStore.h"
#include "scene/WorkProgress.h"

namespace trivert {

// Collects the bytes in memory.
class StringSink : public ByteSink {
public:
    bool Write(const char* data, std::size_t size) override {
        text.append(data, size);
        return true;
    }
    std::string text;
};

// The file contents exactly as the store holds the scene now, on this thread, without
// touching the file system. Return false when the sink failed.
bool RenderIncludeFile(const SceneStore& store, ByteSink& sink);
bool RenderBinaryFile(const SceneStore& store, ByteSink& sink);

// The binary file's bytes into `out`, on this thread (the include file's: RenderInclude of
// IncludeLayout.h). Failures show in out.Ok(). `progress`, when given, counts each object
// written; `gate`, when given, is awaited before each exported object is read.
void RenderBinary(const SceneStore& store, BufferedSink& out, WorkProgress* progress = nullptr,
                  ObjectGate* gate = nullptr);

// The same bytes, formatted on this thread while a second thread writes each finished
// block of `blockBytes` (0: the saves' size) to the sink, as the file writers do. A failed
// write stops the formatting at the next block. `handedOver`, when given, receives the
// number of bytes passed on for writing; `progress`, when given, counts each object once its
// last bytes are formatted.
bool RenderIncludeFileOverlapped(const SceneStore& store, ByteSink& sink, std::size_t blockBytes = 0,
                                 std::size_t* handedOver = nullptr, WorkProgress* progress = nullptr);
// The include file's bytes formatted by `threads` threads at once (the caller among them),
// each taking the next piece of the file in order (the opening, at most `partEntries`
// entries of one array, the closing), while a writer thread writes the pieces to the sink
// in order in blocks of `blockBytes` (0: the saves' size). RenderIncludeFileOverlapped is
// this with up to four threads.
bool RenderIncludeFileParallel(const SceneStore& store, ByteSink& sink, int threads, std::size_t blockBytes,
                               int partEntries, std::size_t* handedOver = nullptr, WorkProgress* progress = nullptr);
bool RenderBinaryFileOverlapped(const SceneStore& store, ByteSink& sink, std::size_t blockBytes = 0,
                                std::size_t* handedOver = nullptr, WorkProgress* progress = nullptr);

// The ways a save can write a file: on the calling thread through one buffer; formatted on
// the calling thread while one writer thread writes the finished blocks; or formatted by
// several threads beside a writer thread (the binary file: beside a writer thread with
// larger blocks). WriteIncludeFile and WriteBinaryFile choose by the size of the output
// (StrategyFor); save_strategy_bench times all three.
enum class SaveStrategy { OneThread, BesideWriter, Threaded };

// The way the file writers take for an output of about `estimatedBytes`.
SaveStrategy StrategyFor(std::size_t estimatedBytes);

// WriteIncludeFile and WriteBinaryFile, each in the way given rather than the one its size
// chooses: the same bytes every way.
IoResult WriteIncludeFileWith(const SceneStore& store, std::string_view path, SaveStrategy strategy,
                              WorkProgress* progress = nullptr);
IoResult WriteBinaryFileWith(const SceneStore& store, std::string_view path, SaveStrategy strategy,
                             WorkProgress* progress = nullptr);

// Header of one chunk of the binary file: the id, then the chunk's whole length, which is
// `payloadLength` plus the 8 header bytes. Returns false when the sink failed.
bool WriteChunkHeader(std::int32_t id, std::int32_t payloadLength, ByteSink& out);

// Writes the file at `path` with the bytes `render` passes to its sink; false from `render`
// means it failed. What WriteIncludeFile and WriteBinaryFile do with their renderers: any
// failure, an exception from `render` included, is IoError::CantWrite and leaves
// neither a partial file nor the temporary one.
// `bufferBytes` is the size of the buffer that gathers the bytes before they are written;
// `progress`, when given, counts the bytes written and may stop the save (IoStatus::Cancelled).
using FileRenderer = std::function<bool(BufferedSink&)>;
IoResult WriteRenderedFile(std::string_view path, const FileRenderer& render,
                           std::size_t bufferBytes = BufferedSink::BUFFER_SIZE, WorkProgress* progress = nullptr);

}  // namespace trivert
