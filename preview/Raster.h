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
    std::uint32_t* Pixels = nullptr;
    float* Depth = nullptr;
    int Width = 0;
    int Height = 0;
    std::ptrdiff_t Stride = 0;
};

// A corner on screen: x right and y down in pixels, Q = 1/w (w the distance along the
// view direction, positive), and its texture coordinates.
struct RasterVertex {
    float X, Y, Q;
    float U, V;
};

// How a triangle is coloured: `Colour` scaled by `Light` when there is no texture, else
// the texture sampled at `Level` and scaled by `Light`. With `Striped`, diagonal stripes
// of `StripeColour` (also lit) cross the texture: `StripeWidth` pixels of every
// `StripePeriod` along a row.
struct RasterShade {
    std::uint32_t Colour = 0xFFFFFFFFu;
    float Light = 1.0f;
    const PreviewTexture* Texture = nullptr;
    int Level = 0;
    bool Bilinear = true;
    bool Striped = false;
    std::uint32_t StripeColour = 0;
    int StripePeriod = 12;
    int StripeWidth = 4;
};

// `colour`'s red, green and blue scaled by `light`, rounded and clamped; alpha set.
std::uint32_t ShadeColour(std::uint32_t colour, float light);

// Fills the triangle: pixel centres inside it or on its edges whose 1/w is greater than
// the depth buffer's. Triangles with a non-finite corner or no area draw nothing; parts
// outside the target are clipped away.
void FillTriangle(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c, const RasterShade& shade,
                  const RasterTarget& target);

}  // namespace trivert
