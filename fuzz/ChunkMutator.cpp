// Structure-aware mutation for the targets that read .3ds bytes. Byte-level changes to a
// chunked format mostly break a length, and the reader then stops at the first header; so
// most calls parse the input into its chunk tree, change whole chunks (insert, delete,
// duplicate, swap, re-label, recount, splice from another input) and write the tree back
// with consistent lengths. A share of the calls still goes to libFuzzer's byte mutation,
// and some written trees get one length damaged on purpose, so broken files keep coming.
#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "fuzz/ChunkTree.h"
#include "import3ds/ChunkReader.h"

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

namespace trivert::fuzzing {

namespace {

using Random = std::minstd_rand;

constexpr std::uint16_t KNOWN_IDS[] = {M3DMAGIC,
                                       MDATA,
                                       NAMED_OBJECT,
                                       N_TRI_OBJECT,
                                       POINT_ARRAY,
                                       FACE_ARRAY,
                                       MSH_MAT_GROUP,
                                       TEX_VERTS,
                                       MAT_ENTRY,
                                       MAT_NAME,
                                       MAT_AMBIENT,
                                       MAT_DIFFUSE,
                                       MAT_SPECULAR,
                                       MAT_SHININESS,
                                       MAT_TRANSPARENCY,
                                       MAT_SHADING,
                                       MAT_TEXMAP,
                                       MAT_OPACMAP,
                                       MAT_MAPNAME,
                                       COLOR_F,
                                       COLOR_24,
                                       INT_PERCENTAGE,
                                       FLOAT_PERCENTAGE,
                                       0x4150 /* smoothing groups */,
                                       0x0002 /* version */,
                                       0xB000 /* keyframes */};

constexpr std::uint16_t INTERESTING_COUNTS[] = {0, 1, 2, 3, 4, 255, 256, 499, 500, 501, 32767, 32768, 65534, 65535};

constexpr float INTERESTING_FLOATS[] = {
    0.0f, 0.1f, 0.5f, 0.9f, 1.0f, -1.0f, 1e30f, -1e-40f, __builtin_nanf(""), __builtin_inff()};

std::size_t Below(Random& random, std::size_t n) {
    return n == 0 ? 0 : random() % n;
}

// A place in the tree: the list that holds a chunk, and its index there.
struct Slot {
    std::vector<Chunk>* list;
    std::size_t index;
};

void CollectSlots(std::vector<Chunk>& list, std::vector<Slot>& slots, std::vector<std::vector<Chunk>*>& lists) {
    lists.push_back(&list);
    for (std::size_t i = 0; i < list.size(); ++i) {
        slots.push_back({&list, i});
        if (IsContainer(list[i].id)) CollectSlots(list[i].children, slots, lists);
    }
}

void AppendU16(std::vector<std::uint8_t>& out, unsigned value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void AppendFloat(std::vector<std::uint8_t>& out, Random& random) {
    float value = INTERESTING_FLOATS[Below(random, std::size(INTERESTING_FLOATS))];
    if (random() % 2) value = static_cast<float>(random() % 2001) / 1000.0f - 1.0f;
    std::uint8_t bytes[4];
    std::memcpy(bytes, &value, 4);
    out.insert(out.end(), bytes, bytes + 4);
}

void AppendName(std::vector<std::uint8_t>& out, Random& random) {
    const std::size_t length = Below(random, 24);
    for (std::size_t i = 0; i < length; ++i) out.push_back(static_cast<std::uint8_t>('0' + random() % 75));
    out.push_back(0);
}

// Data for a new chunk of this id: well-formed for the ids the reader knows.
std::vector<std::uint8_t> FreshData(std::uint16_t id, Random& random) {
    std::vector<std::uint8_t> data;
    const unsigned count = static_cast<unsigned>(Below(random, 9));
    switch (id) {
        case NAMED_OBJECT:
        case MSH_MAT_GROUP:
        case MAT_NAME:
        case MAT_MAPNAME:
            AppendName(data, random);
            if (id == MSH_MAT_GROUP) AppendU16(data, 0);
            break;
        case POINT_ARRAY:
        case TEX_VERTS:
            AppendU16(data, count);
            for (unsigned i = 0; i < count * (id == POINT_ARRAY ? 3 : 2); ++i) AppendFloat(data, random);
            break;
        case FACE_ARRAY:
            AppendU16(data, count);
            for (unsigned i = 0; i < count * 4; ++i)
                AppendU16(data, static_cast<unsigned>(Below(random, i % 4 == 3 ? 8 : 10)));
            break;
        case COLOR_F:
            for (int i = 0; i < 3; ++i) AppendFloat(data, random);
            break;
        case COLOR_24:
            for (int i = 0; i < 3; ++i) data.push_back(static_cast<std::uint8_t>(random()));
            break;
        case INT_PERCENTAGE:
        case MAT_SHADING: AppendU16(data, static_cast<unsigned>(random() % 101)); break;
        case FLOAT_PERCENTAGE: AppendFloat(data, random); break;
        default:
            if (!IsContainer(id)) data.resize(Below(random, 16), static_cast<std::uint8_t>(random()));
            break;
    }
    return data;
}

// Sets the 16-bit count at the start of a counted chunk, and sometimes makes the data
// match it (capped, so that the file stays small).
bool ChangeCount(Chunk& chunk, Random& random) {
    std::size_t stride = 0;
    if (chunk.id == POINT_ARRAY) stride = 12;
    else if (chunk.id == TEX_VERTS || chunk.id == FACE_ARRAY) stride = 8;
    else return false;
    if (chunk.data.size() < 2) chunk.data.resize(2);
    unsigned count = INTERESTING_COUNTS[Below(random, std::size(INTERESTING_COUNTS))];
    const unsigned old = static_cast<unsigned>(chunk.data[0] | chunk.data[1] << 8);
    if (random() % 3 == 0) count = (old + (random() % 2 ? 1u : 65535u)) & 0xFFFF;
    chunk.data[0] = static_cast<std::uint8_t>(count);
    chunk.data[1] = static_cast<std::uint8_t>(count >> 8);
    if (random() % 2 && count <= 600) chunk.data.resize(2 + count * stride, 0);
    return true;
}

// One change to the tree; false when it found nothing to change.
bool MutateTree(ChunkFile& file, Random& random, std::size_t maxSize) {
    std::vector<Slot> slots;
    std::vector<std::vector<Chunk>*> lists;
    CollectSlots(file.chunks, slots, lists);
    if (slots.empty()) return false;
    const Slot slot = slots[Below(random, slots.size())];
    std::vector<Chunk>& list = *slot.list;
    Chunk& chunk = list[slot.index];
    switch (random() % 8) {
        case 0:  // delete
            list.erase(list.begin() + static_cast<long>(slot.index));
            return true;
        case 1: {  // duplicate, or copy elsewhere
            Chunk copy = chunk;
            std::vector<Chunk>& to = *lists[Below(random, lists.size())];
            to.insert(to.begin() + static_cast<long>(Below(random, to.size() + 1)), std::move(copy));
            return true;
        }
        case 2: {  // swap with a sibling
            if (list.size() < 2) return false;
            std::swap(chunk, list[Below(random, list.size())]);
            return true;
        }
        case 3: {  // another known id (the data stays)
            chunk.id = KNOWN_IDS[Below(random, std::size(KNOWN_IDS))];
            return true;
        }
        case 4: {  // insert a new chunk
            Chunk fresh;
            fresh.id = KNOWN_IDS[Below(random, std::size(KNOWN_IDS))];
            fresh.data = FreshData(fresh.id, random);
            std::vector<Chunk>& to = *lists[Below(random, lists.size())];
            to.insert(to.begin() + static_cast<long>(Below(random, to.size() + 1)), std::move(fresh));
            return true;
        }
        case 5: return ChangeCount(chunk, random);
        default: {  // bytes inside one chunk's data
            if (chunk.data.empty()) chunk.data.push_back(static_cast<std::uint8_t>(random()));
            const std::size_t size = chunk.data.size();
            chunk.data.resize(std::max<std::size_t>(size * 2, 16));
            chunk.data.resize(LLVMFuzzerMutate(chunk.data.data(), size, std::min(chunk.data.size(), maxSize)));
            return true;
        }
    }
}

// Gives one chunk header a length that does not fit what it holds.
void DamageOneLength(std::vector<std::uint8_t>& bytes, Random& random) {
    std::vector<std::size_t> headers;
    for (std::size_t at = 0; at + 6 <= bytes.size(); ++at) {
        const unsigned id = bytes[at] | bytes[at + 1] << 8;
        if (std::find(std::begin(KNOWN_IDS), std::end(KNOWN_IDS), id) != std::end(KNOWN_IDS)) headers.push_back(at);
    }
    if (headers.empty()) return;
    const std::size_t at = headers[Below(random, headers.size())] + 2;
    static constexpr std::uint32_t LENGTHS[] = {0, 5, 6, 7, 0x7FFFFFFF, 0xFFFFFFFF, 0xFFFFFFFC};
    std::uint32_t length = LENGTHS[Below(random, std::size(LENGTHS))];
    if (random() % 2) {
        std::memcpy(&length, bytes.data() + at, 4);
        length += static_cast<std::uint32_t>(random() % 17) - 8;
    }
    std::memcpy(bytes.data() + at, &length, 4);
}

// Writes the tree into `out`; 0 when it does not fit, or when it grew more than a copied
// sub-tree should make it grow (libFuzzer's length control is off with a custom mutator,
// and large inputs are slow inputs).
std::size_t Emit(const ChunkFile& file, Random& random, std::uint8_t* out, std::size_t maxSize, std::size_t size) {
    std::vector<std::uint8_t> bytes = WriteChunks(file);
    if (bytes.size() > maxSize || bytes.size() > size + std::max<std::size_t>(size / 2, 512)) return 0;
    if (random() % 10 == 0) DamageOneLength(bytes, random);
    std::memcpy(out, bytes.data(), bytes.size());
    return bytes.size();
}

}  // namespace

}  // namespace trivert::fuzzing

using namespace trivert::fuzzing;

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t maxSize,
                                               unsigned int seed) {
    Random random(seed);
    if (random() % 5 != 0) {
        ChunkFile file = ParseChunks({data, size});
        bool changed = false;
        const int rounds = 1 + static_cast<int>(random() % 3);
        for (int i = 0; i < rounds; ++i) changed = MutateTree(file, random, maxSize) || changed;
        if (changed) {
            if (const std::size_t written = Emit(file, random, data, maxSize, size); written > 0) return written;
        }
    }
    return LLVMFuzzerMutate(data, size, maxSize);
}

// Grafts a chunk of the second input (with everything below it) into the first, either in
// place of one of its chunks or beside it.
extern "C" std::size_t LLVMFuzzerCustomCrossOver(const std::uint8_t* data1, std::size_t size1,
                                                 const std::uint8_t* data2, std::size_t size2, std::uint8_t* out,
                                                 std::size_t maxOutSize, unsigned int seed) {
    Random random(seed);
    ChunkFile target = ParseChunks({data1, size1});
    ChunkFile donor = ParseChunks({data2, size2});
    std::vector<Slot> targetSlots, donorSlots;
    std::vector<std::vector<Chunk>*> targetLists, donorLists;
    CollectSlots(target.chunks, targetSlots, targetLists);
    CollectSlots(donor.chunks, donorSlots, donorLists);
    if (donorSlots.empty()) return 0;
    const Slot from = donorSlots[Below(random, donorSlots.size())];
    Chunk graft = (*from.list)[from.index];
    if (!targetSlots.empty() && random() % 2) {
        const Slot to = targetSlots[Below(random, targetSlots.size())];
        (*to.list)[to.index] = std::move(graft);
    } else {
        std::vector<Chunk>& to = *targetLists[Below(random, targetLists.size())];
        to.insert(to.begin() + static_cast<long>(Below(random, to.size() + 1)), std::move(graft));
    }
    return Emit(target, random, out, maxOutSize, std::max(size1, size2));
}
