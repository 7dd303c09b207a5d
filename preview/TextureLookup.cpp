/*
 * Gives an object a texture the preview can draw in every case: its material's image when that can
 * be decoded, else the checker. LoadObjectTexture tries the images embedded in the loaded file
 * first and that file's folder second, then passes the location and the decoding result to
 * TextureStatusText for the status line.
 */
#include "preview/TextureLookup.h"

#include "os/Path.h"

namespace trivert {

std::string TextureStatusText(const TextureLocation& location, bool decoded) {
    const std::string shown = os::Utf8FromPath(location.path.filename());
    switch (location.how) {
        case TextureFind::NoName: return "no image in the material — checker";
        case TextureFind::Missing: return location.name + ": not found — checker";
        case TextureFind::Embedded:
            return location.name +
                   (decoded ? ": embedded in the file" : ": embedded in the file, cannot be read — checker");
        default: break;
    }
    // Only files from the folder lookup get this far; the cases above returned already.
    if (!decoded) return location.name + ": found as " + shown + ", cannot be read — checker";
    if (location.how == TextureFind::Exact) return location.name + ": found";
    return location.name + ": found as " + shown;
}

ObjectTexture LoadObjectTexture(const SceneStore& store, int object, const TextureDecoder& decode,
                                const ImageBytesDecoder& decodeBytes) {
    ObjectTexture result;
    const std::string name = ObjectTextureName(store, object);
    TextureLocation location;
    bool decoded = false;
    if (const EmbeddedImage* image = FindEmbeddedImage(store, name)) {
        location.how = TextureFind::Embedded;
        location.name = name;
        // An embedded image that fails to decode leads to the checker; the folder is not searched
        // for it. A missing decoder counts as a failure.
        decoded = decodeBytes && decodeBytes(image->Bytes, result.texture) && !result.texture.Empty();
    } else {
        location = FindTextureFile(LoadedFileFolder(store), name);
        decoded = !location.path.empty() && decode && decode(location.path, result.texture) && !result.texture.Empty();
    }
    result.fromFile = decoded;
    // Also replaces whatever a failed decoder left in the texture.
    if (!decoded) result.texture = PreviewTexture::Checker();
    result.status = TextureStatusText(location, decoded);
    return result;
}

}  // namespace trivert
