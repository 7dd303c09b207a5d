/*
 * Fills one material record from the chunk whose offset the scan stored in it. ReadMaterialEntry
 * clears the record, then walks the sub-chunks in file order, so a value that has no chunk keeps
 * its cleared state and a repeated chunk overwrites the earlier one. Colours and percentages are
 * wrapped in a further sub-chunk, whose id decides between integer and float data.
 */
#include <bit>

#include "import3ds/Readers.h"

namespace trivert {

namespace {

// Conversion constants, fixed to the bit.
const double K255 = std::bit_cast<double>(std::uint64_t{0x3F70101010101010});               // 1/255
const double K100D = std::bit_cast<double>(std::uint64_t{0x3F847AE147AE147B});              // 0.01
// The float nearest 0.01 is slightly below it, so a product with this constant can round to
// another float than one with K100D; the two are not interchangeable.
const double K100F = static_cast<double>(std::bit_cast<float>(std::uint32_t{0x3C23D70A}));  // 0.01f

// A colour sub-chunk: only its first sub-chunk is looked at.
void ReadColour(ChunkCursor& cursor, float (&colour)[3]) {
    // With any other id in first place the colour stays as it was.
    const ChunkHeader first = cursor.ReadHeader();
    if (first.id == COLOR_24) {
        // Scales 0..255 to 0..1, so 128 becomes about 0.502; the float form below is stored
        // without scaling or clamping.
        for (float& component : colour) component = static_cast<float>(cursor.ReadU8() * K255);
    } else if (first.id == COLOR_F) {
        for (float& component : colour) component = cursor.ReadFloat();
    }
}

// A percentage sub-chunk: an integer percentage is scaled by `intScale`, a float one is kept.
void ReadPercentage(ChunkCursor& cursor, float& value, double intScale) {
    const ChunkHeader first = cursor.ReadHeader();
    if (first.id == INT_PERCENTAGE) {
        value = static_cast<float>(cursor.ReadU16() * intScale);
    } else if (first.id == FLOAT_PERCENTAGE) {
        value = cursor.ReadFloat();
    }
}

}  // namespace

void ReadMaterialEntry(ChunkCursor& cursor, SceneStore& store, int index) {
    MaterialRecord& record = store.Materials[index];
    record.ClearContents();
    cursor.Seek(record.ChunkOffset);
    const ChunkHeader entry = cursor.ReadHeader();
    // Added in 64 bits, because the offset and a large length could wrap in 32 and end the walk
    // too early.
    const std::uint64_t end = static_cast<std::uint64_t>(record.ChunkOffset) + entry.length;

    WalkChunks(cursor, static_cast<std::uint64_t>(record.ChunkOffset) + 6, end, 0,
               [&](std::uint64_t position, const ChunkHeader& header) {
        cursor.Seek(position + 6);
        switch (header.id) {
            // Same limit and byte replacement as for a mesh's MaterialName, so names that are
            // equal in the file stay equal in the store.
            case MAT_NAME: ReadChunkName(cursor, record.MatName, 16, true); break;
            case MAT_AMBIENT: ReadColour(cursor, record.MatAmbient); break;
            case MAT_DIFFUSE: ReadColour(cursor, record.MatDiffuse); break;
            case MAT_SPECULAR: ReadColour(cursor, record.MatSpecular); break;
            case MAT_SHININESS: ReadPercentage(cursor, record.MatShininess, K100D); break;
            case MAT_TRANSPARENCY: ReadPercentage(cursor, record.MatTransparency, K100F); break;
            case MAT_SHADING: record.MatShading = static_cast<std::int16_t>(cursor.ReadU16()); break;
            case MAT_TEXMAP:
                // The texture file name is the first map-name sub-chunk, wherever it stands.
                WalkChunks(cursor, position + 6, position + header.length, 0,
                           [&](std::uint64_t subPosition, const ChunkHeader& sub) {
                    if (sub.id != MAT_MAPNAME) return true;
                    cursor.Seek(subPosition + 6);
                    // Not sanitised: the dot lies below "0", so "wood.jpg" would become
                    // "wood_jpg".
                    ReadChunkName(cursor, record.MatFile, 20, false);
                    return false;
                });
                break;
            // Only the presence of the chunk is recorded; its contents are not read.
            case MAT_OPACMAP: record.MatAlphaMap = 1; break;
            default: break;
        }
        return true;
    });
}

}  // namespace trivert
