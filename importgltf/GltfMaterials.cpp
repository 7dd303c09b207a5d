/*
 * Converts glTF materials to the importer's own kind and collects the images stored inside the
 * file. ConvertMaterials goes through the materials in order with one shared ImageNames, which
 * gives each embedded image a unique name and lists it once however many materials use it. The
 * collected images only point at bytes owned elsewhere, so KeepImages has to run while the file's
 * bytes and the document are still alive; it gives each image a share in the file or a copy of its
 * own.
 */
#include "importgltf/GltfMaterials.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <set>
#include <span>
#include <string>

#include "os/Path.h"

namespace trivert {

namespace {

float Fraction(double value) {
    return static_cast<float>(std::clamp(value, 0.0, 1.0));
}

// Turns "my%20wood.png" into "my wood.png". A percent sign without two hex digits after it is kept
// as it stands, so "100%" comes out unchanged.
std::string PercentDecoded(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The cast matters: isxdigit is undefined for negative values, which a plain char beyond
        // ASCII can have.
        const auto hex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
        if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) && hex(text[i + 2])) {
            out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string ExtensionOfMime(const std::string& mime) {
    if (mime == "image/png") return ".png";
    if (mime == "image/jpeg") return ".jpg";
    if (mime == "image/bmp") return ".bmp";
    if (mime == "image/gif") return ".gif";
    if (mime == "image/webp") return ".webp";
    if (mime == "image/ktx2") return ".ktx2";
    return ".img";
}

// The bytes of an image stored in the file: in a buffer view, or a data: URI.
std::span<const std::uint8_t> ImageBytes(const gltf::Document& doc, const gltf::Image& image) {
    // A data: URI wins over a buffer view. Empty bytes tell the caller that there is no usable
    // image.
    if (!image.dataUri.empty()) return image.dataUriBytes;
    if (image.bufferView < 0) return {};
    const gltf::BufferView& v = doc.bufferViews[static_cast<std::size_t>(image.bufferView)];
    if (v.meshopt) return {};  // compressed views hold geometry
    // subspan does no checking, so the view's buffer index and its range must already be valid for
    // the document.
    return doc.buffers[static_cast<std::size_t>(v.buffer)].bytes.subspan(v.byteOffset, v.byteLength);
}

// Names the embedded images by their own names (made unique), and keeps their bytes.
class ImageNames {
public:
    // The name the material gives the image of texture `texture`; "" for none.
    std::string Name(const gltf::Document& doc, int texture, std::vector<EmbeddedImage>& images) {
        if (texture < 0 || static_cast<std::size_t>(texture) >= doc.textures.size()) return {};
        const int source = doc.textures[static_cast<std::size_t>(texture)].source;
        if (source < 0 || static_cast<std::size_t>(source) >= doc.images.size()) return {};
        const gltf::Image& image = doc.images[static_cast<std::size_t>(source)];
        // Decoded before the folders are cut off, so "textures/my%20wood.png" gives "my wood.png".
        // The string is built in the same expression because the decoded text is a temporary.
        if (!image.uri.empty()) return std::string(os::LastPathComponent(PercentDecoded(image.uri)));
        const std::span<const std::uint8_t> bytes = ImageBytes(doc, image);
        if (bytes.empty()) return {};
        // Keyed by image, not by texture: two textures with the same source get one name and one
        // entry in `images`.
        const auto known = embedded_.find(source);
        if (known != embedded_.end()) return known->second;
        std::string name(os::LastPathComponent(image.name));
        if (name.empty()) name = "image" + std::to_string(source);
        std::string extension = name.find('.') == std::string::npos ? ExtensionOfMime(image.mimeType) : "";
        std::string unique = name + extension;
        // The number goes before the extension: two PNG images both named "wood" become "wood.png"
        // and "wood_2.png".
        for (int k = 2; used_.count(unique) > 0; ++k) unique = name + "_" + std::to_string(k) + extension;
        used_.insert(unique);
        embedded_[source] = unique;
        // No owner yet: the bytes still belong to the file or the document until KeepImages
        // settles it.
        images.push_back(EmbeddedImage{unique, bytes, nullptr});
        return unique;
    }

private:
    std::map<int, std::string> embedded_;
    std::set<std::string> used_;
};

ImportedMaterial ConvertMaterial(const gltf::Document& doc, std::size_t index, ImageNames& names,
                                 std::vector<EmbeddedImage>& images) {
    const gltf::Material& m = doc.materials[index];
    ImportedMaterial out;
    out.name = m.name.empty() ? "Material" + std::to_string(index) : m.name;
    const std::array<double, 4>& colour = m.specularGlossiness ? m.diffuse : m.baseColor;
    std::array<double, 3> specular;
    // Without specular-glossiness, smoothness stands for both highlight strength and shininess:
    // roughness 0.25 gives 0.75 for each.
    specular.fill(1.0 - m.roughness);
    double shininess = 1.0 - m.roughness;
    if (m.specularGlossiness) {
        specular = m.specular;
        shininess = m.glossiness;
    }
    for (std::size_t k = 0; k < 3; ++k) {
        out.diffuse[k] = out.ambient[k] = Fraction(colour[k]);
        out.specular[k] = Fraction(specular[k]);
    }
    out.shininess = Fraction(shininess);
    // Alpha counts only when blending: 0.3 gives transparency 0.7 under "BLEND" and 0 in other
    // modes.
    out.transparency = m.alphaMode == "BLEND" ? Fraction(1.0 - colour[3]) : 0.0f;
    out.shading = m.unlit ? 1 : 3;
    // Materials beyond the store's table show no image, so theirs are not kept.
    if (index < MAX_MATERIALS) out.textureFile = names.Name(doc, m.ColourTexture().index, images);
    out.alphaMap = !out.textureFile.empty() && m.alphaMode != "OPAQUE" ? 1 : 0;
    return out;
}

}  // namespace

void KeepImages(std::vector<EmbeddedImage>& images, std::span<const std::uint8_t> file,
                std::shared_ptr<const void> fileOwner) {
    const auto inFile = [file](std::span<const std::uint8_t> b) {
        return !file.empty() && b.data() >= file.data() && b.data() + b.size() <= file.data() + file.size();
    };
    std::size_t shareable = 0;
    // Counts only bytes that lie in the file itself; those decoded from a data: URI lie in the
    // JSON text and add nothing.
    for (const EmbeddedImage& image : images) shareable += inFile(image.Bytes) ? image.Bytes.size() : 0;
    // Sharing keeps the whole file in memory as long as the scene: worth it unless the rest
    // of the file is both large and much larger than the images.
    constexpr std::size_t SMALL_REST = std::size_t{16} << 20;
    // In a 100 MiB file, 60 MiB of images leave 40 MiB, which is below 60, so the file is shared;
    // 10 MiB leave 90, above both 10 and 16, so they are copied.
    const bool share =
        fileOwner != nullptr && shareable > 0 && file.size() - shareable <= std::max(shareable, SMALL_REST);
    for (EmbeddedImage& image : images) {
        // Each image holds its own reference, so the file stays in memory until the last one is
        // gone. An image outside the file is copied even when the others share.
        if (share && inFile(image.Bytes)) image.Owner = fileOwner;
        else image = CopiedImage(std::move(image.Name), image.Bytes);
    }
}

GltfMaterials ConvertMaterials(const gltf::Document& doc) {
    GltfMaterials result;
    ImageNames names;
    // Keeps the order, so a material's index in the document is also its index in the result.
    for (std::size_t m = 0; m < doc.materials.size(); ++m) {
        result.materials.push_back(ConvertMaterial(doc, m, names, result.images));
    }
    return result;
}

}  // namespace trivert
