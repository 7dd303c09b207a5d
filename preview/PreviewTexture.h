// A texture for the preview: 0xAARRGGBB texels with the chain of halved levels that
// faces small on screen are sampled from, so that they do not shimmer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace trivert {

class PreviewTexture {
public:
    // Images larger than this many texels are refused (an empty texture).
    static constexpr std::int64_t MAX_TEXELS = std::int64_t{1} << 26;

    // From RGBA bytes, 4 per texel, rows from the top, as image decoders give them.
    static PreviewTexture FromRgba(const std::uint8_t* rgba, int width, int height);
    // From 0xAARRGGBB words with `stride` words per row (QImage::Format_ARGB32).
    static PreviewTexture FromArgb32(const std::uint32_t* pixels, int width, int height, std::ptrdiff_t stride);
    // Stands in for a missing image: 8 x 8 cells numbered 0 .. 63 from the bottom left
    // (u across, v up), red growing with u and green with v, so the layout can be read.
    static PreviewTexture Checker();

    bool Empty() const { return levels_.empty(); }
    int Width() const { return Empty() ? 0 : levels_[0].width; }
    int Height() const { return Empty() ? 0 : levels_[0].height; }
    int Levels() const { return static_cast<int>(levels_.size()); }
    int LevelWidth(int level) const { return levels_.at(static_cast<std::size_t>(level)).width; }
    int LevelHeight(int level) const { return levels_.at(static_cast<std::size_t>(level)).height; }
    std::uint32_t Texel(int level, int x, int y) const;

    // The colour at (u, v): u across, v up, both repeating, so u = 1.25 samples what
    // u = 0.25 does. Level 0 is the full image; `level` is clamped to the chain.
    // Non-finite coordinates give the colour of texel (0, 0).
    std::uint32_t Sample(float u, float v, int level, bool bilinear) const;

private:
    struct Level {
        int width = 0;
        int height = 0;
        std::vector<std::uint32_t> texels;  // rows from the top
    };
    void BuildLevels();
    std::vector<Level> levels_;
};

}  // namespace trivert
