/*
 * Encodes a rendered image completely in memory and then passes the bytes to the file writer in a
 * single call. An empty byte vector is how the encoder reports failure, and the writer relies on
 * it to decide whether the path is touched.
 */
#include "preview/PreviewPng.h"

#include <stb_image_write.h>

#include "os/FileReplacement.h"

namespace trivert {

namespace {

// stb_image_write hands the file over in pieces.
void AppendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

std::vector<std::uint8_t> EncodePreviewPng(const PreviewImage& image) {
    const int w = image.Width(), h = image.Height();
    if (w <= 0 || h <= 0) return {};  // a PNG has at least one pixel

    // R, G, B per pixel, rows from the top.
    std::vector<std::uint8_t> rgb;
    rgb.reserve(static_cast<std::size_t>(h) * static_cast<std::size_t>(w) * 3);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const std::uint32_t p = image.Pixel(x, y);
            // The casts keep the low eight bits after each shift, so alpha is dropped: 0xFF26292E
            // becomes 26, 29, 2E.
            rgb.push_back(static_cast<std::uint8_t>(p >> 16));
            rgb.push_back(static_cast<std::uint8_t>(p >> 8));
            rgb.push_back(static_cast<std::uint8_t>(p));
        }
    }
    std::vector<std::uint8_t> out;
    // The row stride is w * 3 because the rows are packed without padding. Zero means failure, and
    // whatever was already appended is discarded.
    if (stbi_write_png_to_func(AppendBytes, &out, w, h, 3, rgb.data(), w * 3) == 0) return {};
    return out;
}

bool WritePreviewPng(const PreviewImage& image, const std::string& path) {
    const std::vector<std::uint8_t> bytes = EncodePreviewPng(image);
    return !bytes.empty() && os::WriteWholeFile(path, bytes.data(), bytes.size());
}

}  // namespace trivert
