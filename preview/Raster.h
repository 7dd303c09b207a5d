// Triangle filling for the preview: z-buffered, clipped to the target, with
// perspective-correct texture coordinates. Exposed on its own so that tests can draw
// into a target that lies inside a larger, guarded buffer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "preview/PreviewTexture.h"

namespace trivert {

// Where a triangle is drawn: width x height pixels with `stride` words from one row to
// the next (stride >= width), and a depth buffer laid out alike. The depth buffer holds
// 1/w of the nearest face drawn so far, 0 where nothing is: greater is nearer.
struct RasterTarget {
    std::uint32_t* pixels = nullptr;
    float* depth = nullptr;
    int width = 0;
    int height = 0;
    std::ptrdiff_t stride = 0;
};

// A corner on screen: x right and y down in pixels, q = 1/w (w the distance along the
// view direction, positive), and its texture coordinates.
struct RasterVertex {
    float x, y, q;
    float u, v;
};

// How a triangle is coloured: `colour` scaled by `light` when there is no texture, else
// the texture sampled at `level` and scaled by `light`. With `smooth`, the light is not
// `light` but `cornerLight` (at corners a, b and c) blended across the face on screen.
// With `striped`, diagonal stripes of `stripeColour` (also lit) cross the texture:
// `stripeWidth` pixels of every `stripePeriod` along a row.
struct RasterShade {
    std::uint32_t colour = 0xFFFFFFFFu;
    float light = 1.0f;
    bool smooth = false;
    float cornerLight[3] = {1.0f, 1.0f, 1.0f};
    const PreviewTexture* texture = nullptr;
    int level = 0;
    bool bilinear = true;
    bool striped = false;
    std::uint32_t stripeColour = 0;
    int stripePeriod = 12;
    int stripeWidth = 4;
};

// `colour`'s red, green and blue scaled by `light`, rounded and clamped; alpha set.
std::uint32_t ShadeColour(std::uint32_t colour, float light);

// Fills the triangle: pixel centres inside it or on its edges whose 1/w is greater than
// the depth buffer's. Triangles with a non-finite corner or no area draw nothing; parts
// outside the target are clipped away.
void FillTriangle(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c, const RasterShade& shade,
                  const RasterTarget& target);

// Draws the segment from `a` to `b` (x, y and q used) one pixel wide in `colour`, where it
// is not behind the depth buffer by more than a small share of its 1/w: a line that
// starts on a face stays visible there. The depth buffer is left as it is. Segments with
// a non-finite end draw nothing; parts outside the target are clipped away.
void DrawLine(const RasterVertex& a, const RasterVertex& b, std::uint32_t colour, const RasterTarget& target);

}  // namespace trivert
