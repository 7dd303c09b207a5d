/*
 * Loads a .gltf or .glb file into a Document whose buffers and views can then be read by offset.
 * ReadDocument splits a binary container, parses a copy of the JSON text, refuses unsupported
 * versions and required extensions, and has ReadJsonObjects fill in the objects; after that it
 * gives the buffers their bytes, decodes embedded images and checks the views. Base64 data is
 * decoded over the JSON copy and the binary chunk stays in the caller's input, so both must
 * outlive the spans that refer to them. Each step reports failure as false with a message in
 * error.
 */
#include "importgltf/GltfDocument.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string_view>

#include "importgltf/Base64.h"
#include "importgltf/DracoDecode.h"
#include "importgltf/GltfJson.h"

#include <rapidjson/error/en.h>

namespace trivert::gltf {

namespace {

// Shared by the container check and the JSON check, so both kinds of file get the same message.
constexpr const char* GLTF1_REFUSAL = "glTF 1.0 is not supported: export as glTF 2.0";
constexpr std::uint32_t CHUNK_JSON = 0x4E4F534Au;
constexpr std::uint32_t CHUNK_BIN = 0x004E4942u;
constexpr std::size_t JSON_PADDING = 16;
constexpr std::size_t PAGE_BYTES = 4096;
// A JSON text of this size or more is copied into pages of its own (made present in one call).
constexpr std::size_t PAGED_TEXT_BYTES = 65536;

// Takes the bytes in the machine's own order, which matches the file on little-endian machines.
// The caller must make sure that four bytes exist at this offset.
std::uint32_t U32(std::span<const std::uint8_t> bytes, std::size_t at) {
    std::uint32_t v;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

// The chunks of a .glb: its JSON text and its binary chunk (empty when it has none).
bool SplitBinary(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t>& json,
                 std::span<const std::uint8_t>& bin, bool& hasBin, std::string& error) {
    // 12 bytes of file header and 8 of the first chunk's header; the fixed reads below, the last
    // at offset 16, all lie within them.
    if (bytes.size() < 20) {
        error = "the binary glTF file is cut short in its header";
        return false;
    }
    const std::uint32_t version = U32(bytes, 4);
    if (version == 1) {
        error = GLTF1_REFUSAL;
        return false;
    }
    if (version != 2) {
        error = "the binary glTF file has container version " + std::to_string(version) + ", which is unknown";
        return false;
    }
    // The header's length may be smaller than the file, and bytes after it are then ignored. At
    // least 20 is required so that length - 20 below cannot wrap.
    const std::size_t length = U32(bytes, 8);
    if (length > bytes.size() || length < 20) {
        error = "the binary glTF file is cut short: its header gives " + std::to_string(length) + " bytes, it has " +
                std::to_string(bytes.size());
        return false;
    }
    const std::size_t jsonLength = U32(bytes, 12);
    if (U32(bytes, 16) != CHUNK_JSON || jsonLength > length - 20) {
        error = "the binary glTF file's first chunk is not JSON text inside the file";
        return false;
    }
    json = bytes.subspan(20, jsonLength);
    // Chunks start at multiples of 4: a JSON chunk of 5 bytes ends at 25, so the next one is
    // looked for at 28.
    const std::size_t next = (20 + jsonLength + 3) & ~std::size_t{3};
    // The second chunk's header must fit before its type is read. A missing chunk or one of
    // another type is no error here; the file then simply has no binary chunk.
    hasBin = next + 8 <= length && U32(bytes, next + 4) == CHUNK_BIN;
    if (hasBin) {
        const std::size_t binLength = U32(bytes, next);
        // Cannot wrap, because hasBin already guarantees next + 8 <= length.
        if (binLength > length - next - 8) {
            error = "the binary glTF file's binary chunk runs past the end of the file";
            return false;
        }
        bin = bytes.subspan(next + 8, binLength);
    }
    return true;
}

// glTF 1.0 files give no version 2 and hold their objects in JSON objects, not lists.
bool IsVersion1(const JsonValue& root, const std::string& version) {
    // A stated version decides alone; the shape of the objects is consulted just when there is
    // none.
    if (!version.empty()) return version[0] == '1';
    for (const char* name : {"meshes", "nodes", "accessors", "buffers", "bufferViews", "materials", "scenes"}) {
        const JsonValue* v = Member(root, name);
        if (v && v->IsObject()) return true;
    }
    return false;
}

// Judges one entry of extensionsRequired. For the two compression extensions the answer depends on
// which decoders this build has, and the message tells that case apart from an extension the
// program does not know.
bool CanRead(const std::string& extension, std::string& error) {
    static const char* const READABLE[] = {"KHR_mesh_quantization", "KHR_texture_transform",
                                           "KHR_materials_pbrSpecularGlossiness", "KHR_materials_unlit"};
    if (std::any_of(std::begin(READABLE), std::end(READABLE), [&](const char* r) { return extension == r; }))
        return true;
    const bool draco = extension == "KHR_draco_mesh_compression";
    if ((draco && DracoAvailable()) || (extension == "EXT_meshopt_compression" && MeshoptAvailable())) return true;
    if (draco || extension == "EXT_meshopt_compression")
        error = "the geometry is compressed with " + extension + ", which this build cannot read";
    else error = "the file requires the extension " + extension + ", which this program cannot read";
    return false;
}

std::string PercentDecoded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    const auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        // "a%20b" becomes "a b", as 2 * 16 + 0 is 32. A '%' without two hex digits after it is
        // kept as it stands.
        if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
            out += static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Decodes a data: URI, which must be base64, over its own text (which lies in the document's
// JSON text, ours to change).
bool DecodeDataUri(std::string_view uri, std::span<const std::uint8_t>& bytes) {
    // The ";base64" mark has to come before the comma; a match inside the payload does not count.
    const std::size_t comma = uri.find(',');
    if (comma == std::string_view::npos || uri.substr(0, comma).find(";base64") == std::string_view::npos) return false;
    const std::string_view payload = uri.substr(comma + 1);
    // Decoding in place works because the bytes never outnumber the characters. It destroys the
    // text, so a URI can be decoded once, and a failed attempt may leave it partly overwritten.
    auto* out = reinterpret_cast<std::uint8_t*>(const_cast<char*>(payload.data()));
    std::size_t size = 0;
    if (!DecodeBase64(payload, out, size)) return false;
    bytes = std::span<const std::uint8_t>(out, size);
    return true;
}

// Picks the source of a buffer's bytes: a data: URI, then a side file, then the binary chunk,
// which serves just buffer 0 without a uri. Buffer.bytes ends up as a span into whichever of these
// applied.
bool LoadBuffer(const BufferSource& source, std::size_t index, std::span<const std::uint8_t> bin, bool hasBin,
                const SideFileReader& sideFiles, Buffer& buffer, std::string& error) {
    const std::string where = "buffer " + std::to_string(index);
    std::span<const std::uint8_t> data;
    if (source.uri.starts_with("data:")) {
        if (!DecodeDataUri(source.uri, data)) {
            error = where + ": its data: URI is not valid base64";
            return false;
        }
    } else if (!source.uri.empty()) {
        const std::string name = PercentDecoded(source.uri);
        // The buffer keeps the file's bytes in owned, and the span set below points into that
        // vector, so owned must not change afterwards.
        if (!sideFiles(name, buffer.owned)) {
            error = "cannot read " + name;
            return false;
        }
        data = buffer.owned;
    } else if (index == 0 && hasBin) {
        data = bin;
    } else if (source.fallback || source.byteLength == 0) {
        // The span stays empty, so CheckViews will refuse an uncompressed view that wants bytes
        // from this buffer.
        return true;  // a placeholder: compressed views replace its bytes
    } else {
        error = where + " has no data: no uri, and it is not the binary chunk of a .glb";
        return false;
    }
    if (data.size() < source.byteLength) {
        error = where + " holds " + std::to_string(data.size()) + " bytes, fewer than its byteLength " +
                std::to_string(source.byteLength);
        return false;
    }
    // Surplus bytes, such as padding at the end of a binary chunk, are cut off so that views are
    // checked against the declared length.
    buffer.bytes = data.first(source.byteLength);
    return true;
}

// a .. a + length lies within `size` bytes.
bool Inside(std::size_t offset, std::size_t length, std::size_t size) {
    // Subtracting avoids the wrap that offset + length could suffer: with size 100, offset 90 and
    // length 20, the test is 20 <= 10 and fails.
    return offset <= size && length <= size - offset;
}

// Every buffer view (and the compressed bytes of a meshopt one) lies inside its buffer.
bool CheckViews(const Document& doc, std::string& error) {
    // Later readers take subspans of these ranges without checking again. For a meshopt view the
    // compressed range is tested, as its byteOffset and byteLength may refer to a placeholder
    // buffer.
    for (std::size_t k = 0; k < doc.bufferViews.size(); ++k) {
        const BufferView& v = doc.bufferViews[k];
        const int buffer = v.meshopt ? v.meshoptBuffer : v.buffer;
        const std::size_t offset = v.meshopt ? v.meshoptOffset : v.byteOffset;
        const std::size_t length = v.meshopt ? v.meshoptLength : v.byteLength;
        const std::string where = "buffer view " + std::to_string(k);
        if (buffer < 0 || static_cast<std::size_t>(buffer) >= doc.buffers.size()) {
            error = where + " names buffer " + std::to_string(buffer) + ", which does not exist";
            return false;
        }
        if (!Inside(offset, length, doc.buffers[static_cast<std::size_t>(buffer)].bytes.size())) {
            error = where + " runs past the end of its buffer " + std::to_string(buffer);
            return false;
        }
    }
    return true;
}

// Expects view >= 0, which LoadImages tests first. It runs before CheckViews and so has to check
// the buffer number itself; compressed views pass here and have their compressed range checked
// there.
bool ImageViewInside(const Document& doc, int view) {
    if (static_cast<std::size_t>(view) >= doc.bufferViews.size()) return false;
    const BufferView& v = doc.bufferViews[static_cast<std::size_t>(view)];
    return v.meshopt ||
           (v.buffer >= 0 && static_cast<std::size_t>(v.buffer) < doc.buffers.size() &&
            Inside(v.byteOffset, v.byteLength, doc.buffers[static_cast<std::size_t>(v.buffer)].bytes.size()));
}

bool LoadImages(Document& doc, std::string& error) {
    for (std::size_t k = 0; k < doc.images.size(); ++k) {
        Image& image = doc.images[k];
        // Embedded data takes precedence over a uri, and a uri over a buffer view. An image that
        // has just a uri is left unread here and causes no error.
        if (!image.dataUri.empty()) {
            if (!DecodeDataUri(image.dataUri, image.dataUriBytes)) {
                error = "image " + std::to_string(k) + ": its data: URI is not valid base64";
                return false;
            }
        } else if (image.uri.empty() && image.bufferView >= 0 && !ImageViewInside(doc, image.bufferView)) {
            error = "image " + std::to_string(k) + ": the image's buffer view runs past the end of its buffer";
            return false;
        }
    }
    return true;
}

// Copies the JSON text into doc.text, with a terminating zero and room for the parser's
// 16-byte reads past it.
void CopyText(std::span<const std::uint8_t> text, Document& doc) {
    const std::size_t bytes = text.size() + 1 + JSON_PADDING;
    // The deleter receives 0 for a heap block and the size in bytes for pages, since the two are
    // allocated in different ways.
    if (bytes < PAGED_TEXT_BYTES) {
        doc.text = std::unique_ptr<char, TextPages>(new char[bytes], TextPages{0});
    } else {
        // Rounded up to whole pages: 70,000 characters need 70,017 bytes, which makes 18 pages or
        // 73,728 bytes.
        const std::size_t pages = (bytes + PAGE_BYTES - 1) / PAGE_BYTES * PAGE_BYTES;
        doc.text =
            std::unique_ptr<char, TextPages>(static_cast<char*>(os::AllocatePagesToFill(pages)), TextPages{pages});
        // A failed page allocation is turned into the exception that new would throw, so both
        // branches fail alike.
        if (!doc.text) throw std::bad_alloc();
    }
    if (!text.empty()) std::memcpy(doc.text.get(), text.data(), text.size());
    std::memset(doc.text.get() + text.size(), 0, 1 + JSON_PADDING);
}

// Parses the JSON text in place, in a copy of its own that the document keeps.
bool ParseJson(std::span<const std::uint8_t> text, Document& doc, rapidjson::Document& json, std::string& error) {
    // Skips a UTF-8 byte order mark. The error offset reported below therefore counts from after
    // the mark, and in a .glb from the start of the JSON chunk, not of the file.
    if (text.size() >= 3 && text[0] == 0xEF && text[1] == 0xBB && text[2] == 0xBF) text = text.subspan(3);
    CopyText(text, doc);
    // Parsing in place rewrites the copy and leaves strings pointing into it, so doc.text has to
    // stay alive as long as they are used.
    json.ParseInsitu(doc.text.get());
    if (json.HasParseError()) {
        error = "the JSON text is damaged at byte " + std::to_string(json.GetErrorOffset()) + ": " +
                rapidjson::GetParseError_En(json.GetParseError());
        return false;
    }
    if (!json.IsObject()) {
        error = "the JSON text is not an object";
        return false;
    }
    return true;
}

// The version comes first, so a glTF 1.0 file gets its own message and not one about an extension.
// A file without a version passes unless its objects have the 1.0 shape.
bool CheckVersionAndExtensions(const JsonValue& root, Document& doc, std::string& error) {
    if (const JsonValue* asset = Member(root, "asset"); asset && asset->IsObject()) {
        if (const JsonValue* version = Member(*asset, "version")) doc.version = std::string(Text(*version));
    }
    if (IsVersion1(root, doc.version)) {
        error = GLTF1_REFUSAL;
        return false;
    }
    if (const JsonValue* required = Member(root, "extensionsRequired"); required && required->IsArray()) {
        for (const JsonValue& name : required->GetArray())
            if (!CanRead(std::string(Text(name)), error)) return false;
    }
    return true;
}

}  // namespace

bool ReadDocument(std::span<const std::uint8_t> bytes, const SideFileReader& sideFiles, Document& doc,
                  std::string& error) {
    std::span<const std::uint8_t> text = bytes;
    std::span<const std::uint8_t> bin;
    bool hasBin = false;
    // Without the four magic bytes the whole input is taken as JSON text.
    const bool binary = bytes.size() >= 4 && std::memcmp(bytes.data(), "glTF", 4) == 0;
    if (binary && !SplitBinary(bytes, text, bin, hasBin, error)) return false;
    rapidjson::Document json;
    std::vector<BufferSource> sources;
    // The order matters: the version and extensions are settled before ReadJsonObjects interprets
    // the objects, and its sources are needed for loading the buffers.
    if (!ParseJson(text, doc, json, error) || !CheckVersionAndExtensions(json, doc, error) ||
        !ReadJsonObjects(json, doc, sources, error))
        return false;
    // One buffer per source at the same index, because views refer to buffers by number.
    doc.buffers.resize(sources.size());
    for (std::size_t k = 0; k < sources.size(); ++k)
        if (!LoadBuffer(sources[k], k, bin, hasBin, sideFiles, doc.buffers[k], error)) return false;
    // Both steps measure views against the loaded bytes, so they have to follow the loop above.
    // After a failure doc may be partly filled.
    return LoadImages(doc, error) && CheckViews(doc, error);
}

}  // namespace trivert::gltf
