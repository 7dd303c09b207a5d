#include "preview/Raster.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace trivert {

namespace {

// A quantity that is affine on screen: value(x, y) = dx * x + dy * y + c.
struct Plane {
    double dx = 0, dy = 0, c = 0;
};

// Edge functions E_i(x, y) = A_i x + B_i y + C_i of the triangle p0, p1, p2 (counter-
// clockwise on screen after the caller's swap), positive inside; E_i is the weight of
// the corner opposite edge i, times twice the area.
struct Edges {
    double a[3], b[3], c[3];
    double inv;  // 1 / (twice the area)

    Edges(const RasterVertex& p0, const RasterVertex& p1, const RasterVertex& p2, double area) {
        const double x0 = p0.x, y0 = p0.y, x1 = p1.x, y1 = p1.y, x2 = p2.x, y2 = p2.y;
        a[0] = y1 - y2, b[0] = x2 - x1, c[0] = x1 * y2 - x2 * y1;  // opposite p0
        a[1] = y2 - y0, b[1] = x0 - x2, c[1] = x2 * y0 - x0 * y2;  // opposite p1
        a[2] = y0 - y1, b[2] = x1 - x0, c[2] = x0 * y1 - x1 * y0;  // opposite p2
        inv = 1.0 / area;
    }

    Plane Interpolate(double v0, double v1, double v2) const {
        return {(a[0] * v0 + a[1] * v1 + a[2] * v2) * inv, (b[0] * v0 + b[1] * v1 + b[2] * v2) * inv,
                (c[0] * v0 + c[1] * v1 + c[2] * v2) * inv};
    }
};

// The pixel rows and columns the triangle can touch, clipped to the target. Clamping in
// float before converting keeps far-away corners from overflowing an int; truncating
// the clamped, non-negative values is enough, as a pixel whose centre lies inside lies
// within floor(min) .. floor(max).
struct Box {
    int minX, maxX, minY, maxY;
};

Box ClippedBox(const RasterVertex& p0, const RasterVertex& p1, const RasterVertex& p2, int width, int height) {
    const float fw = static_cast<float>(width), fh = static_cast<float>(height);
    const auto low = [](float v, float limit) { return static_cast<int>(std::clamp(v, 0.0f, limit)); };
    const auto high = [](float v, float limit, int last) {
        return std::min(static_cast<int>(std::clamp(v, 0.0f, limit)), last);
    };
    return {low(std::min({p0.x, p1.x, p2.x}), fw), high(std::max({p0.x, p1.x, p2.x}), fw, width - 1),
            low(std::min({p0.y, p1.y, p2.y}), fh), high(std::max({p0.y, p1.y, p2.y}), fh, height - 1)};
}

// Calls span(y, first, last) for each row's run of covered pixel centres, which comes
// straight from the three edges. An edge with A_i != 0 bounds x from one side: E_i >= 0
// at x + 0.5 <= or >= slope_i * (y + 0.5) + offset_i, a lower bound when A_i > 0. An
// edge with A_i == 0 only admits or rejects whole rows.
template <typename Span>
void ForEachSpan(const Edges& e, const Box& box, Span&& span) {
    double slope[3] = {0, 0, 0}, offset[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        if (e.a[i] != 0.0) {
            const double invA = -1.0 / e.a[i];
            slope[i] = e.b[i] * invA;
            offset[i] = e.c[i] * invA - 0.5;
        }
    }
    for (int y = box.minY; y <= box.maxY; ++y) {
        const double py = y + 0.5;
        double lo = box.minX, hi = box.maxX;
        bool empty = false;
        for (int i = 0; i < 3; ++i) {
            if (e.a[i] > 0.0) {
                lo = std::max(lo, slope[i] * py + offset[i]);
            } else if (e.a[i] < 0.0) {
                hi = std::min(hi, slope[i] * py + offset[i]);
            } else if (e.b[i] * py + e.c[i] < 0.0) {
                empty = true;
            }
        }
        if (empty || !(lo <= hi)) continue;
        // lo and hi lie within the row's bounds here, so they convert safely.
        int first = static_cast<int>(lo);
        first += first < lo;  // ceiling
        span(y, first, static_cast<int>(hi));
    }
}

// Red, green and blue scaled by light / 256 (light at most 256), alpha set.
std::uint32_t Scale(std::uint32_t colour, std::uint32_t light) {
    const std::uint32_t rb = (((colour & 0x00FF00FFu) * light + 0x00800080u) >> 8) & 0x00FF00FFu;
    const std::uint32_t g = (((colour & 0x0000FF00u) * light + 0x00008000u) >> 8) & 0x0000FF00u;
    return 0xFF000000u | rb | g;
}

// Thin diagonal stripes, a third of the surface, so that the texture stays readable.
bool Stripe(const RasterShade& shade, int x, int y) {
    return shade.stripePeriod > 0 && (x + y) % shade.stripePeriod < shade.stripeWidth;
}

}  // namespace

std::uint32_t ShadeColour(std::uint32_t colour, float light) {
    auto channel = [&](int shift) {
        const float v = static_cast<float>((colour >> shift) & 0xFFu) * light + 0.5f;
        return static_cast<std::uint32_t>(std::clamp(v, 0.0f, 255.0f)) << shift;
    };
    return 0xFF000000u | channel(16) | channel(8) | channel(0);
}

namespace {

// A triangle's corners in counter-clockwise screen order, twice its area (positive), and
// whether b and c changed places to get there.
struct ScreenTriangle {
    const RasterVertex* p0;
    const RasterVertex* p1;
    const RasterVertex* p2;
    double area;
    bool swapped;
};

// Puts a, b, c in counter-clockwise order; false for a triangle with a non-finite corner
// or no area, which draws nothing.
bool OrderCorners(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c, ScreenTriangle& t) {
    t = {&a, &b, &c, 0.0, false};
    for (const RasterVertex* p : {t.p0, t.p1, t.p2}) {
        if (!std::isfinite(p->x) || !std::isfinite(p->y) || !std::isfinite(p->q)) return false;
    }
    t.area = (static_cast<double>(t.p1->x) - t.p0->x) * (static_cast<double>(t.p2->y) - t.p0->y) -
             (static_cast<double>(t.p1->y) - t.p0->y) * (static_cast<double>(t.p2->x) - t.p0->x);
    if (!(std::fabs(t.area) > 1e-12) || !std::isfinite(t.area)) return false;
    if (t.area < 0.0) {
        std::swap(t.p1, t.p2);
        t.area = -t.area;
        t.swapped = true;
    }
    return true;
}

// The light of a pixel in Scale's form (0 .. 256): affine on screen across a smooth face.
struct LightPlane {
    Plane plane;
    std::uint32_t At(double px, double py) const {
        const double light = plane.dx * px + plane.dy * py + plane.c;
        return static_cast<std::uint32_t>(std::clamp(light, 0.0, 1.0) * 256.0 + 0.5);
    }
};

// What every pixel of one triangle needs: its edges, the rows and columns it may touch,
// 1/w and the light on screen.
struct Coverage {
    const Edges& edges;
    const Box& box;
    const Plane& q;
    const LightPlane& light;
};

// Pixels in the shade's colour (or its stripes) where the triangle is nearer than the
// depth buffer. SMOOTH takes the light of each pixel from the light plane.
template <bool SMOOTH>
void FillFlat(const Coverage& cover, const RasterShade& shade, const RasterTarget& target) {
    const std::uint32_t flat = ShadeColour(shade.colour, shade.light);
    const std::uint32_t stripe = ShadeColour(shade.stripeColour, shade.light);
    const Plane& q = cover.q;
    ForEachSpan(cover.edges, cover.box, [&](int y, int first, int last) {
        std::uint32_t* row = target.pixels + y * target.stride;
        float* zrow = target.depth + y * target.stride;
        const double py = y + 0.5;
        for (int x = first; x <= last; ++x) {
            const auto z = static_cast<float>(q.dx * (x + 0.5) + q.dy * py + q.c);
            if (!(z > zrow[x])) continue;
            zrow[x] = z;
            const bool striped = shade.striped && Stripe(shade, x, y);
            if constexpr (SMOOTH) {
                row[x] = Scale(striped ? shade.stripeColour : shade.colour, cover.light.At(x + 0.5, py));
            } else {
                row[x] = striped ? stripe : flat;
            }
        }
    });
}

// Texels sampled at perspective-correct coordinates, lit, where the triangle is nearer
// than the depth buffer. SMOOTH takes the light of each pixel from the light plane.
template <bool SMOOTH>
void FillTextured(const Coverage& cover, const ScreenTriangle& t, const RasterShade& shade,
                  const PreviewTexture& texture, const RasterTarget& target) {
    const std::uint32_t stripe = ShadeColour(shade.stripeColour, shade.light);
    const auto light = static_cast<std::uint32_t>(std::clamp(shade.light, 0.0f, 1.0f) * 256.0f + 0.5f);
    // u/w and v/w are affine on screen; dividing by 1/w gives u and v.
    const Edges& edges = cover.edges;
    const Plane uq = edges.Interpolate(static_cast<double>(t.p0->u) * t.p0->q, static_cast<double>(t.p1->u) * t.p1->q,
                                       static_cast<double>(t.p2->u) * t.p2->q);
    const Plane vq = edges.Interpolate(static_cast<double>(t.p0->v) * t.p0->q, static_cast<double>(t.p1->v) * t.p1->q,
                                       static_cast<double>(t.p2->v) * t.p2->q);
    const Plane& q = cover.q;
    ForEachSpan(edges, cover.box, [&](int y, int first, int last) {
        std::uint32_t* row = target.pixels + y * target.stride;
        float* zrow = target.depth + y * target.stride;
        const double py = y + 0.5;
        for (int x = first; x <= last; ++x) {
            const double px = x + 0.5;
            const double w = q.dx * px + q.dy * py + q.c;
            const auto z = static_cast<float>(w);
            if (!(z > zrow[x])) continue;
            zrow[x] = z;
            const std::uint32_t lit = SMOOTH ? cover.light.At(px, py) : light;
            if (shade.striped && Stripe(shade, x, y)) {
                row[x] = SMOOTH ? Scale(shade.stripeColour, lit) : stripe;
                continue;
            }
            const double inv = 1.0 / w;
            const double u = (uq.dx * px + uq.dy * py + uq.c) * inv;
            const double v = (vq.dx * px + vq.dy * py + vq.c) * inv;
            const std::uint32_t texel =
                texture.Sample(static_cast<float>(u), static_cast<float>(v), shade.level, shade.bilinear);
            row[x] = Scale(texel, lit);
        }
    });
}

// The light across the face: the corners' light blended when smooth, else constant.
LightPlane FaceLightPlane(const Edges& edges, const ScreenTriangle& t, const RasterShade& shade) {
    if (!shade.smooth) return {Plane{0.0, 0.0, shade.light}};
    const float* l = shade.cornerLight;
    return {t.swapped ? edges.Interpolate(l[0], l[2], l[1]) : edges.Interpolate(l[0], l[1], l[2])};
}

}  // namespace

void FillTriangle(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c, const RasterShade& shade,
                  const RasterTarget& target) {
    if (target.width <= 0 || target.height <= 0 || target.pixels == nullptr || target.depth == nullptr) return;
    ScreenTriangle t;
    if (!OrderCorners(a, b, c, t)) return;
    const Box box = ClippedBox(*t.p0, *t.p1, *t.p2, target.width, target.height);
    if (box.minX > box.maxX || box.minY > box.maxY) return;

    const Edges edges(*t.p0, *t.p1, *t.p2, t.area);
    const Plane q = edges.Interpolate(t.p0->q, t.p1->q, t.p2->q);
    const LightPlane light = FaceLightPlane(edges, t, shade);
    const Coverage cover{edges, box, q, light};
    const bool smooth = shade.smooth;
    if (shade.texture != nullptr && !shade.texture->Empty()) {
        if (smooth) {
            FillTextured<true>(cover, t, shade, *shade.texture, target);
        } else {
            FillTextured<false>(cover, t, shade, *shade.texture, target);
        }
    } else if (smooth) {
        FillFlat<true>(cover, shade, target);
    } else {
        FillFlat<false>(cover, shade, target);
    }
}

namespace {

// Lines are drawn where they lie no further behind the depth buffer than this share of
// its 1/w, so that a line leaving a face is not lost in the face's own depth.
constexpr float LINE_DEPTH_TOLERANCE = 0.004f;
// The part of a segment inside the target is drawn in at most this many steps.
constexpr double LINE_MAX_STEPS = 16384.0;

void PlotLinePixel(int x, int y, float q, std::uint32_t colour, const RasterTarget& target) {
    if (x < 0 || y < 0 || x >= target.width || y >= target.height) return;
    const std::ptrdiff_t at = y * target.stride + x;
    if (q >= target.depth[at] * (1.0f - LINE_DEPTH_TOLERANCE)) target.pixels[at] = colour;
}

// The stretch s0 .. s1 (within 0 .. 1) of the segment (x0, y0) + s (dx, dy) that lies in
// 0 .. w by 0 .. h; false when none does.
bool ClipSegment(double x0, double y0, double dx, double dy, double w, double h, double& s0, double& s1) {
    s0 = 0.0, s1 = 1.0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0, w - x0, y0, h - y0};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0) return false;
            continue;
        }
        const double r = q[i] / p[i];
        if (p[i] < 0.0) {
            s0 = std::max(s0, r);
        } else {
            s1 = std::min(s1, r);
        }
    }
    return s0 <= s1;
}

}  // namespace

void DrawLine(const RasterVertex& a, const RasterVertex& b, std::uint32_t colour, const RasterTarget& target) {
    if (target.width <= 0 || target.height <= 0 || target.pixels == nullptr || target.depth == nullptr) return;
    for (const RasterVertex* p : {&a, &b}) {
        if (!std::isfinite(p->x) || !std::isfinite(p->y) || !std::isfinite(p->q)) return;
    }
    const double dx = static_cast<double>(b.x) - a.x, dy = static_cast<double>(b.y) - a.y;
    double s0, s1;
    if (!ClipSegment(a.x, a.y, dx, dy, target.width, target.height, s0, s1)) return;
    const double span = (s1 - s0) * std::max(std::fabs(dx), std::fabs(dy));
    const int count = static_cast<int>(std::min(std::ceil(span), LINE_MAX_STEPS));
    // 1/w is affine on screen along the segment as over a face.
    for (int i = 0; i <= count; ++i) {
        const double s = count > 0 ? s0 + (s1 - s0) * i / count : s0;
        const double x = a.x + dx * s, y = a.y + dy * s;
        const auto q = static_cast<float>(a.q + (static_cast<double>(b.q) - a.q) * s);
        PlotLinePixel(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)), q, colour, target);
    }
}

}  // namespace trivert
