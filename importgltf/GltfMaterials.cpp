#include "importgltf/GltfMaterials.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <map>
#include <set>
#include <string>

#include "os/Path.h"

namespace trivert {

namespace {

// A number of a JSON value, or `fallback`.
double Number(const tinygltf::Value& value, double fallback) {
    return value.IsNumber() ? value.GetNumberAsDouble() : fallback;
}

// The first `n` numbers of a JSON array into `out`; false when it is not such an array.
bool Numbers(const tinygltf::Value& value, std::size_t n, double* out) {
    if (!value.IsArray() || value.ArrayLen() < n) return false;
    for (std::size_t k = 0; k < n; ++k) {
        if (!value.Get(static_cast<int>(k)).IsNumber()) return false;
        out[k] = value.Get(static_cast<int>(k)).GetNumberAsDouble();
    }
    return true;
}

// An index given as a JSON number; -1 when it is none.
int IndexOf(double value) {
    return value >= 0.0 && value < static_cast<double>(INT_MAX) ? static_cast<int>(value) : -1;
}

const tinygltf::Value* Extension(const tinygltf::ExtensionMap& extensions, const char* name) {
    const auto it = extensions.find(name);
    return it != extensions.end() && it->second.IsObject() ? &it->second : nullptr;
}

float Fraction(double value) {
    return static_cast<float>(std::clamp(value, 0.0, 1.0));
}

std::string PercentDecoded(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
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

// Names the embedded images by their own names (made unique), and keeps their bytes.
class ImageNames {
public:
    // The name the material gives the image of texture `texture`; "" for none.
    std::string Name(const tinygltf::Model& model, int texture, std::vector<EmbeddedImage>& images) {
        if (texture < 0 || static_cast<std::size_t>(texture) >= model.textures.size()) return {};
        const int source = model.textures[static_cast<std::size_t>(texture)].source;
        if (source < 0 || static_cast<std::size_t>(source) >= model.images.size()) return {};
        const tinygltf::Image& image = model.images[static_cast<std::size_t>(source)];
        if (image.image.empty()) return std::string(os::LastPathComponent(PercentDecoded(image.uri)));
        const auto known = embedded_.find(source);
        if (known != embedded_.end()) return known->second;
        std::string name(os::LastPathComponent(image.name));
        if (name.empty()) name = "image" + std::to_string(source);
        std::string extension = name.find('.') == std::string::npos ? ExtensionOfMime(image.mimeType) : "";
        std::string unique = name + extension;
        for (int k = 2; used_.count(unique) > 0; ++k) unique = name + "_" + std::to_string(k) + extension;
        used_.insert(unique);
        embedded_[source] = unique;
        images.push_back(EmbeddedImage{unique, std::vector<std::uint8_t>(image.image.begin(), image.image.end())});
        return unique;
    }

private:
    std::map<int, std::string> embedded_;
    std::set<std::string> used_;
};

ImportedMaterial ConvertMaterial(const tinygltf::Model& model, std::size_t index, ImageNames& names,
                                 std::vector<EmbeddedImage>& images) {
    const tinygltf::Material& m = model.materials[index];
    const tinygltf::PbrMetallicRoughness& pbr = m.pbrMetallicRoughness;
    ImportedMaterial out;
    out.name = m.name.empty() ? "Material" + std::to_string(index) : m.name;
    double colour[4] = {1, 1, 1, 1};
    if (pbr.baseColorFactor.size() == 4) std::copy(pbr.baseColorFactor.begin(), pbr.baseColorFactor.end(), colour);
    double specular[3];
    std::fill(std::begin(specular), std::end(specular), 1.0 - pbr.roughnessFactor);
    double shininess = 1.0 - pbr.roughnessFactor;
    int texture = pbr.baseColorTexture.index;
    if (const tinygltf::Value* sg = Extension(m.extensions, "KHR_materials_pbrSpecularGlossiness")) {
        if (!Numbers(sg->Get("diffuseFactor"), 4, colour)) std::fill(std::begin(colour), std::end(colour), 1.0);
        if (!Numbers(sg->Get("specularFactor"), 3, specular)) std::fill(std::begin(specular), std::end(specular), 1.0);
        shininess = Number(sg->Get("glossinessFactor"), 1.0);
        const tinygltf::Value& diffuseTexture = sg->Get("diffuseTexture");
        texture = diffuseTexture.IsObject() ? IndexOf(Number(diffuseTexture.Get("index"), -1)) : -1;
    }
    for (int k = 0; k < 3; ++k) {
        out.diffuse[k] = out.ambient[k] = Fraction(colour[k]);
        out.specular[k] = Fraction(specular[k]);
    }
    out.shininess = Fraction(shininess);
    out.transparency = m.alphaMode == "BLEND" ? Fraction(1.0 - colour[3]) : 0.0f;
    out.shading = Extension(m.extensions, "KHR_materials_unlit") ? 1 : 3;
    // Materials beyond the store's table show no image, so theirs are not kept.
    if (index < MAX_MATERIALS) out.textureFile = names.Name(model, texture, images);
    out.alphaMap = !out.textureFile.empty() && m.alphaMode != "OPAQUE" ? 1 : 0;
    return out;
}

}  // namespace

GltfMaterials ConvertMaterials(const tinygltf::Model& model) {
    GltfMaterials result;
    ImageNames names;
    for (std::size_t m = 0; m < model.materials.size(); ++m) {
        result.materials.push_back(ConvertMaterial(model, m, names, result.images));
    }
    return result;
}

}  // namespace trivert
