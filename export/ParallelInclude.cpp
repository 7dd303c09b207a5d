// The C include file formatted by several threads at once: the file is cut into pieces in
// file order (the opening, parts of at most a few thousand entries of one array, the
// closing), each thread takes the next piece and formats it into its own chain of blocks,
// and one writer thread writes the chains in order (OrderedBlocks).
#include <algorithm>
#include <exception>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "export/BlockPipeline.h"
#include "export/IncludeLayout.h"
#include "export/OrderedBlocks.h"
#include "export/WritersInternal.h"
#include "scene/StoreQueries.h"

namespace trivert {

namespace {

// A piece of the include file: the opening (comment, index constants, materials), part of
// one array of an object, or the closing Mesh structure.
struct IncludePiece {
    enum Kind { Opening, ArrayPart, Closing } kind;
    int object = 0;
    int array = 0;
    int from = 0;
    int to = 0;
    bool endsObject = false;  // the last part of the object's last array
};

// The include file's pieces in file order; an array's entries are cut into parts of at most
// `partEntries` (a multiple of four).
std::vector<IncludePiece> IncludePieces(const SceneStore& store, int partEntries) {
    std::vector<IncludePiece> pieces{{IncludePiece::Opening}};
    for (int i = 0; i < LiveObjectCount(store); ++i) {
        if (store.Rows[i].Add == 0) continue;
        for (int array = 0; array < OBJECT_ARRAYS; ++array) {
            const int total = ArrayEntryTotal(store.Objects[i], store.Rows[i], array);
            int from = 0;
            do {
                const int to = total - from > partEntries ? from + partEntries : total;
                pieces.push_back(
                    {IncludePiece::ArrayPart, i, array, from, to, array == OBJECT_ARRAYS - 1 && to == total});
                from = to;
            } while (from < total);
        }
    }
    pieces.push_back({IncludePiece::Closing});
    return pieces;
}

// What every formatting thread shares; everything but `blocks` is read only.
struct IncludeJob {
    const SceneStore& store;
    const IncludeNames& names;
    const std::vector<IncludePiece>& pieces;
    OrderedBlocks& blocks;
    WorkProgress* progress;
};

void RenderPiece(TextWriter& w, const IncludeJob& job, const IncludePiece& piece) {
    const SceneStore& store = job.store;
    switch (piece.kind) {
        case IncludePiece::Opening: RenderIncludeOpening(w, store, job.names); break;
        case IncludePiece::ArrayPart:
            RenderArrayPart(w, store, job.names, piece.object, piece.array, piece.from, piece.to);
            break;
        case IncludePiece::Closing: RenderIncludeClosing(w, store, job.names); break;
    }
}

// The blocks of one piece: each full one joins the piece's chain, and the next comes from
// the pool.
class PieceChannel final : public BlockChannel {
public:
    PieceChannel(OrderedBlocks& blocks, int piece) : blocks_(blocks), piece_(piece) {}
    std::size_t BlockBytes() const override { return blocks_.BlockBytes(); }
    char* HandOver(char* block, std::size_t used) override { return blocks_.HandOver(piece_, block, used); }

private:
    OrderedBlocks& blocks_;
    int piece_;
};

// One formatting thread: takes the next piece in file order until none is left or the
// output has failed.
void FormatPieces(const IncludeJob& job) {
    try {
        for (int piece; (piece = job.blocks.Claim()) >= 0;) {
            char* first = job.blocks.Take(piece);
            if (first == nullptr) return;
            PieceChannel channel(job.blocks, piece);
            BufferedSink out(channel, first);
            TextWriter w(out);
            const IncludePiece& done = job.pieces[static_cast<std::size_t>(piece)];
            RenderPiece(w, job, done);
            if (!out.Ok()) return;
            job.blocks.Complete(piece, out.Block(), out.Pending());
            if (done.endsObject && job.progress != nullptr) job.progress->ObjectWritten();
        }
    } catch (const std::exception&) {
        job.blocks.Fail();  // out of memory: the save fails as a whole
    }
}

constexpr int INCLUDE_PART_ENTRIES = 8192;

int DefaultFormattingThreads() {
    return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
}

// The formatting threads besides the caller; as many as can be had.
std::vector<std::thread> StartFormatters(const IncludeJob& job, int count) {
    std::vector<std::thread> threads;
    // Room for every thread first: a vector that grew while threads run would, failing,
    // leave them running unjoined.
    threads.reserve(static_cast<std::size_t>(std::max(count, 0)));
    try {
        for (int t = 0; t < count; ++t) threads.emplace_back([&job] { FormatPieces(job); });
    } catch (const std::system_error&) {
        // Fewer threads share the pieces.
    }
    return threads;
}

}  // namespace

bool RenderIncludeFileParallel(const SceneStore& store, ByteSink& sink, int threads, std::size_t blockBytes,
                               int partEntries, std::size_t* handedOver, WorkProgress* progress) {
    threads = std::max(threads, 1);
    const IncludeNames names = PickIncludeNames(store);
    const std::vector<IncludePiece> pieces = IncludePieces(store, std::max(4, (partEntries + 3) / 4 * 4));
    // Two pieces in flight per thread, a block in hand and one finished for each, and the
    // reserve of the piece in line.
    OrderedBlocks blocks(sink, blockBytes != 0 ? blockBytes : PIPELINE_BLOCK_BYTES,
                         2 * threads + OrderedBlocks::RESERVE, 2 * threads, static_cast<int>(pieces.size()));
    if (!blocks.Ready() || !blocks.StartWriter()) {
        return RenderBesideWriting(sink, blockBytes, PIPELINE_BLOCKS, handedOver,
                                   [&](BufferedSink& out) { RenderInclude(store, out, progress); });
    }
    const IncludeJob job{store, names, pieces, blocks, progress};
    std::vector<std::thread> formatters = StartFormatters(job, threads - 1);
    FormatPieces(job);
    for (std::thread& t : formatters) t.join();
    const bool written = blocks.Finish();
    if (handedOver != nullptr) *handedOver = blocks.BytesHandedOver();
    return written;
}

bool RenderIncludeFileOverlapped(const SceneStore& store, ByteSink& sink, std::size_t blockBytes,
                                 std::size_t* handedOver, WorkProgress* progress) {
    return RenderIncludeFileParallel(store, sink, DefaultFormattingThreads(), blockBytes, INCLUDE_PART_ENTRIES,
                                     handedOver, progress);
}

}  // namespace trivert
