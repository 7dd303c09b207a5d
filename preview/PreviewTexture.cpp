/*
 * Builds a texture as a chain of levels and answers colour lookups from it. Both import functions
 * check their input, fill level 0 and then let BuildLevels append halved copies down to one texel;
 * the checker pattern is drawn into a plain buffer and takes the same route. Refused input returns
 * a texture without levels, which is what Empty tests. Sample wraps the coordinates, picks a level
 * and reads one texel or blends four.
 */
#include "preview/PreviewTexture.h"

#include <algorithm>
#include <cmath>

namespace trivert {

namespace {

bool SizeAccepted(int width, int height) {
    // Widened before multiplying, since 65536 x 65536 would overflow an int and could slip under
    // the limit.
    return width > 0 && height > 0 && static_cast<std::int64_t>(width) * height <= PreviewTexture::MAX_TEXELS;
}

// The mean of four texels, channel by channel, rounded.
std::uint32_t Average4(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        // The added 2 rounds the division by four: 1, 2, 2, 2 sums to 9 and gives 2. Four times
        // 255 gives 1022 / 4 = 255, so no channel spills into the next.
        const std::uint32_t sum =
            ((a >> shift) & 0xFF) + ((b >> shift) & 0xFF) + ((c >> shift) & 0xFF) + ((d >> shift) & 0xFF) + 2;
        out |= (sum / 4) << shift;
    }
    return out;
}

// Linear mix of two texels with weight t of b, t in 0 .. 256, per channel, rounded. Two
// channels at a time: each 8-bit channel times at most 256 fits its 16-bit lane.
std::uint32_t Mix(std::uint32_t a, std::uint32_t b, std::uint32_t t) {
    // The weights sum to 256, so two equal texels come back unchanged. The largest lane value is
    // 255 * 256 + 128 = 65408, which still fits 16 bits.
    const std::uint32_t s = 256 - t;
    const std::uint32_t rb = (((a & 0x00FF00FFu) * s + (b & 0x00FF00FFu) * t + 0x00800080u) >> 8) & 0x00FF00FFu;
    const std::uint32_t ag =
        ((((a >> 8) & 0x00FF00FFu) * s + ((b >> 8) & 0x00FF00FFu) * t + 0x00800080u) >> 8) & 0x00FF00FFu;
    return rb | (ag << 8);
}

// The fraction of x in [0, 1); x must be finite.
double Wrap01(double x) {
    // Subtracting the floor also wraps negatives upwards: -0.25 gives 0.75.
    const double f = x - std::floor(x);
    return f < 1.0 ? f : 0.0;  // x just below an integer can round up to 1
}

// 3 x 5 digit shapes, one row of three bits per entry, top row first.
constexpr std::uint8_t DIGITS[10][5] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 1, 1}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7},
};

}  // namespace

PreviewTexture PreviewTexture::FromRgba(const std::uint8_t* rgba, int width, int height) {
    PreviewTexture t;
    if (rgba == nullptr || !SizeAccepted(width, height)) return t;
    Level level{width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height)};
    for (std::size_t i = 0; i < level.texels.size(); ++i) {
        const std::uint8_t* p = rgba + 4 * i;
        // Widening each byte to unsigned first keeps a high alpha from being shifted into the sign
        // bit of an int.
        level.texels[i] = (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
    }
    t.levels_.push_back(std::move(level));
    t.BuildLevels();
    return t;
}

PreviewTexture PreviewTexture::FromArgb32(const std::uint32_t* pixels, int width, int height, std::ptrdiff_t stride) {
    PreviewTexture t;
    // The stride counts words, not bytes. Requiring at least the width also rules out negative
    // strides.
    if (pixels == nullptr || !SizeAccepted(width, height) || stride < width) return t;
    Level level{width, height, {}};
    level.texels.reserve(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        // Stepping by the stride but copying only the width leaves out any padding at the row
        // ends.
        const std::uint32_t* row = pixels + y * stride;
        level.texels.insert(level.texels.end(), row, row + width);
    }
    t.levels_.push_back(std::move(level));
    t.BuildLevels();
    return t;
}

PreviewTexture PreviewTexture::Checker() {
    constexpr int CELL_COUNT = 8, CELL_PIXELS = 32, TEXTURE_SIZE = CELL_COUNT * CELL_PIXELS, TEXEL_SCALE = 3;
    std::vector<std::uint32_t> texels(TEXTURE_SIZE * TEXTURE_SIZE);
    for (int y = 0; y < TEXTURE_SIZE; ++y) {
        for (int x = 0; x < TEXTURE_SIZE; ++x) {
            const int col = x / CELL_PIXELS, row = CELL_COUNT - 1 - y / CELL_PIXELS;  // row 0 at the bottom
            const bool dark = (col + row) % 2 != 0;
            // Multiplying before dividing keeps the integer ramp even: column 1 gives 90 + 110 / 7
            // = 105 and column 7 gives 200.
            const auto r = static_cast<std::uint32_t>(90 + 110 * col / (CELL_COUNT - 1));
            const auto g = static_cast<std::uint32_t>(90 + 110 * row / (CELL_COUNT - 1));
            const std::uint32_t b = 170;
            const std::uint32_t k = dark ? 70 : 100;  // percent
            texels[static_cast<std::size_t>(y) * TEXTURE_SIZE + x] =
                0xFF000000u | (r * k / 100) << 16 | (g * k / 100) << 8 | (b * k / 100);
        }
    }
    // The cell's number, two digits near its top left corner.
    for (int cell = 0; cell < CELL_COUNT * CELL_COUNT; ++cell) {
        const int col = cell % CELL_COUNT, row = cell / CELL_COUNT;
        // Cell 9 is column 1, row 1, so its digits start at x = 37, y = 197. Two digits span 21 x
        // 15 texels, which with the margin of 5 stays inside the 32-texel cell.
        const int left = col * CELL_PIXELS + 5, top = (CELL_COUNT - 1 - row) * CELL_PIXELS + 5;
        const int digits[2] = {cell / 10, cell % 10};
        for (int d = 0; d < 2; ++d) {
            for (int gy = 0; gy < 5 * TEXEL_SCALE; ++gy) {
                for (int gx = 0; gx < 3 * TEXEL_SCALE; ++gx) {
                    // Bit 2 is the left column of a digit, so a row value of 4 lights only its
                    // left third. Clear bits leave the cell colour showing.
                    if (((DIGITS[digits[d]][gy / TEXEL_SCALE] >> (2 - gx / TEXEL_SCALE)) & 1) == 0) continue;
                    texels[static_cast<std::size_t>(top + gy) * TEXTURE_SIZE + left + d * 4 * TEXEL_SCALE + gx] =
                        0xFFF0F0F0u;
                }
            }
        }
    }
    return FromArgb32(texels.data(), TEXTURE_SIZE, TEXTURE_SIZE, TEXTURE_SIZE);
}

void PreviewTexture::BuildLevels() {
    // Needs level 0 in place already. A 5 x 2 image continues with 2 x 1 and ends at 1 x 1.
    while (levels_.back().width > 1 || levels_.back().height > 1) {
        // This reference points into levels_, and push_back may move the elements, so the next
        // level is finished before it is appended.
        const Level& src = levels_.back();
        Level next{std::max(1, src.width / 2), std::max(1, src.height / 2), {}};
        next.texels.resize(static_cast<std::size_t>(next.width) * next.height);
        for (int y = 0; y < next.height; ++y) {
            // The clamp matters when a side is already 1: both rows are then row 0. With an odd
            // size such as 5, rows 0 to 3 are read and the last one does not contribute.
            const int y0 = std::min(2 * y, src.height - 1), y1 = std::min(2 * y + 1, src.height - 1);
            for (int x = 0; x < next.width; ++x) {
                const int x0 = std::min(2 * x, src.width - 1), x1 = std::min(2 * x + 1, src.width - 1);
                const auto at = [&](int sx, int sy) {
                    return src.texels[static_cast<std::size_t>(sy) * src.width + sx];
                };
                next.texels[static_cast<std::size_t>(y) * next.width + x] =
                    Average4(at(x0, y0), at(x1, y0), at(x0, y1), at(x1, y1));
            }
        }
        levels_.push_back(std::move(next));
    }
}

std::uint32_t PreviewTexture::Texel(int level, int x, int y) const {
    const Level& l = levels_.at(static_cast<std::size_t>(level));
    // Only the combined index is checked, so x must lie within the level's width; a larger one can
    // land in a following row.
    return l.texels.at(static_cast<std::size_t>(y) * l.width + x);
}

std::uint32_t PreviewTexture::Sample(float u, float v, int level, bool bilinear) const {
    if (Empty()) return 0xFF000000u;
    // The empty test has to come first, because the clamp needs an upper bound of at least 0.
    const Level& l = levels_[static_cast<std::size_t>(std::clamp(level, 0, Levels() - 1))];
    // Has to precede the wrapping, whose result for NaN or infinity could not be converted to an
    // index.
    if (!std::isfinite(u) || !std::isfinite(v)) return l.texels[0];
    // Texel space: x across from the left edge, y down from the top edge (v is up).
    const double x = Wrap01(u) * l.width, y = (1.0 - Wrap01(v)) * l.height;
    const auto at = [&l](int tx, int ty) { return l.texels[static_cast<std::size_t>(ty) * l.width + tx]; };
    // v = 0 gives y equal to the height, one past the last row, and the minimum brings it back to
    // the bottom row.
    if (!bilinear) return at(std::min(static_cast<int>(x), l.width - 1), std::min(static_cast<int>(y), l.height - 1));
    // The four texel centres around the point, wrapping across the edges.
    const double sx = x - 0.5, sy = y - 0.5;
    int x0 = static_cast<int>(std::floor(sx)), y0 = static_cast<int>(std::floor(sy));
    // The fraction is scaled to 0 .. 256, the weight range Mix expects.
    const auto fx = static_cast<std::uint32_t>((sx - x0) * 256.0 + 0.5);
    const auto fy = static_cast<std::uint32_t>((sy - y0) * 256.0 + 0.5);
    // Taken before x0 and y0 are wrapped. The indices stray by at most one texel, so a single
    // addition or subtraction is enough, even for a side of 1.
    int x1 = x0 + 1, y1 = y0 + 1;
    if (x0 < 0) x0 += l.width;
    if (y0 < 0) y0 += l.height;
    if (x1 >= l.width) x1 -= l.width;
    if (y1 >= l.height) y1 -= l.height;
    // Blends along x in both rows first, then between the rows by fy.
    return Mix(Mix(at(x0, y0), at(x1, y0), fx), Mix(at(x0, y1), at(x1, y1), fx), fy);
}

}  // namespace trivert
