// Flat-shaded, z-buffered drawing of one object for the preview window.
#include "preview/Preview.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "geometry/Geometry.h"

namespace trivert {

namespace {

// Share of the smaller image side that the object's bounding sphere fills at zoom 1.
constexpr double kFitShare = 0.47;

// Vertices that Vertex, Normals and UV all hold: NumVertex, bounded by the capacity, and
// 0 while an array is missing. Faces are judged against this count.
int DrawableVertexCount(const MeshObject& o) {
    if (!o.Vertex || !o.Normals || !o.UV) return 0;
    return std::max(0, std::min(o.NumVertex, o.VertexCapacity));
}

int DrawableFaceCount(const MeshObject& o) {
    if (!o.Faces) return 0;
    return std::max(0, std::min(o.NumFaces, o.FaceCapacity));
}

bool CornersBelow(const Face& f, int count) { return f.a < count && f.b < count && f.c < count; }

const MeshObject* ObjectAt(const SceneStore& store, int object) {
    const int count = std::clamp(store.ObjectCount, 0, MAX_OBJECTS);
    if (object < 0 || object >= count) return nullptr;
    return &store.Objects[object];
}

PreviewStats BaseStats(const MeshObject& o) {
    PreviewStats stats;
    stats.Vertices = o.NumVertex;
    stats.Faces = o.NumFaces;
    stats.UVFromFile = o.HasTexVerts != 0;
    return stats;
}

std::uint32_t Shade(std::uint32_t base, float light) {
    auto channel = [&](int shift) {
        const float v = static_cast<float>((base >> shift) & 0xFFu) * light + 0.5f;
        return static_cast<std::uint32_t>(std::clamp(v, 0.0f, 255.0f)) << shift;
    };
    return 0xFF000000u | channel(16) | channel(8) | channel(0);
}

// The view's rotation: yaw about the file's z axis, then pitch about the screen's
// horizontal axis. Rows give screen right, depth (away from the viewer) and up.
struct Rotation {
    double m[3][3];

    explicit Rotation(const PreviewView& view) {
        const double cy = std::cos(view.Yaw), sy = std::sin(view.Yaw);
        const double cp = std::cos(view.Pitch), sp = std::sin(view.Pitch);
        // After yaw: right = (cy, -sy, 0)·p, depth = (sy, cy, 0)·p, up = z.
        // Pitch brings the top towards the viewer: depth' = depth·cp - up·sp,
        // up' = up·cp + depth·sp.
        const double r[3][3] = {{cy, -sy, 0.0}, {sy * cp, cy * cp, -sp}, {sy * sp, cy * sp, cp}};
        std::copy(&r[0][0], &r[0][0] + 9, &m[0][0]);
    }

    void Apply(double x, double y, double z, double out[3]) const {
        for (int i = 0; i < 3; ++i) out[i] = m[i][0] * x + m[i][1] * y + m[i][2] * z;
    }
};

// Light direction in screen space (x right, y down, z away from the viewer), pointing
// from the object towards the light: above, a little to the left and in front of it.
struct Light {
    float d[3];
    Light() {
        const double raw[3] = {-0.35, -0.55, -0.75};
        const double len = std::sqrt(raw[0] * raw[0] + raw[1] * raw[1] + raw[2] * raw[2]);
        for (int i = 0; i < 3; ++i) d[i] = static_cast<float>(raw[i] / len);
    }
};

// Colour of a face from its corners in screen space. The projection is orthographic and
// depth is scaled like x and y, so the screen-space normal points the way the object's
// face normal does. Both sides of a face are lit alike: the winding of the file does not
// matter.
std::uint32_t FaceColour(const float* p0, const float* p1, const float* p2, std::uint32_t base, const Light& light) {
    const float e1[3] = {p0[0] - p1[0], p0[1] - p1[1], p0[2] - p1[2]};
    const float e2[3] = {p0[0] - p2[0], p0[1] - p2[1], p0[2] - p2[2]};
    const float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
    const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    float cosine = 0.0f;
    if (len > 0.0f && std::isfinite(len)) {
        cosine = std::min(std::fabs(n[0] * light.d[0] + n[1] * light.d[1] + n[2] * light.d[2]) / len, 1.0f);
    }
    return Shade(base, PREVIEW_AMBIENT + (PREVIEW_FULL_LIGHT - PREVIEW_AMBIENT) * cosine);
}

// Fills the triangle (screen x, y, depth per corner) with its shade of `base`, keeping
// the nearest depth per pixel. Pixel centres on an edge belong to the triangle.
void FillTriangle(const float* p0, const float* p1, const float* p2, std::uint32_t base, const Light& light,
                  int width, int height, std::uint32_t* pixels, float* depth) {
    for (const float* p : {p0, p1, p2}) {
        if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) return;
    }
    double area = (static_cast<double>(p1[0]) - p0[0]) * (static_cast<double>(p2[1]) - p0[1]) -
                  (static_cast<double>(p1[1]) - p0[1]) * (static_cast<double>(p2[0]) - p0[0]);
    if (!(std::fabs(area) > 1e-12) || !std::isfinite(area)) return;
    if (area < 0.0) {
        std::swap(p1, p2);
        area = -area;
    }

    // Bounding box, clamped in float before converting so that far-away corners never
    // overflow an int. Truncating the clamped, non-negative values is enough: a pixel
    // whose centre lies inside lies within floor(min) .. floor(max).
    const float fw = static_cast<float>(width), fh = static_cast<float>(height);
    const int minX = static_cast<int>(std::clamp(std::min({p0[0], p1[0], p2[0]}), 0.0f, fw));
    const int maxX = std::min(static_cast<int>(std::clamp(std::max({p0[0], p1[0], p2[0]}), 0.0f, fw)), width - 1);
    const int minY = static_cast<int>(std::clamp(std::min({p0[1], p1[1], p2[1]}), 0.0f, fh));
    const int maxY = std::min(static_cast<int>(std::clamp(std::max({p0[1], p1[1], p2[1]}), 0.0f, fh)), height - 1);
    if (minX > maxX || minY > maxY) return;
    const std::uint32_t colour = FaceColour(p0, p1, p2, base, light);

    // Edge functions E_i(x, y) = A_i x + B_i y + C_i, positive inside; E_i is the weight
    // of the corner opposite edge i, times twice the area.
    const double x0 = p0[0], y0 = p0[1], x1 = p1[0], y1 = p1[1], x2 = p2[0], y2 = p2[1];
    const double a0 = y1 - y2, b0 = x2 - x1, c0 = x1 * y2 - x2 * y1;  // opposite p0
    const double a1 = y2 - y0, b1 = x0 - x2, c1 = x2 * y0 - x0 * y2;  // opposite p1
    const double a2 = y0 - y1, b2 = x1 - x0, c2 = x0 * y1 - x1 * y0;  // opposite p2
    const double inv = 1.0 / area;
    // Depth is affine on screen: z(x, y) = dzdx x + dzdy y + dzc.
    const double dzdx = (a0 * p0[2] + a1 * p1[2] + a2 * p2[2]) * inv;
    const double dzdy = (b0 * p0[2] + b1 * p1[2] + b2 * p2[2]) * inv;
    const double dzc = (c0 * p0[2] + c1 * p1[2] + c2 * p2[2]) * inv;

    // Each row's run of covered pixel centres comes straight from the three edges, so
    // only covered pixels are visited. An edge with A_i != 0 bounds x from one side:
    // E_i >= 0 at x + 0.5 <= or >= slope_i * (y + 0.5) + offset_i, a lower bound when
    // A_i > 0. An edge with A_i == 0 only admits or rejects whole rows.
    const double as[3] = {a0, a1, a2}, bs[3] = {b0, b1, b2}, cs[3] = {c0, c1, c2};
    double slope[3] = {0, 0, 0}, offset[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        if (as[i] != 0.0) {
            const double invA = -1.0 / as[i];
            slope[i] = bs[i] * invA;
            offset[i] = cs[i] * invA - 0.5;
        }
    }
    const double rowMin = minX, rowMax = maxX;
    for (int y = minY; y <= maxY; ++y) {
        const double py = y + 0.5;
        double lo = rowMin, hi = rowMax;
        bool empty = false;
        for (int i = 0; i < 3; ++i) {
            if (as[i] > 0.0) {
                lo = std::max(lo, slope[i] * py + offset[i]);
            } else if (as[i] < 0.0) {
                hi = std::min(hi, slope[i] * py + offset[i]);
            } else if (bs[i] * py + cs[i] < 0.0) {
                empty = true;
            }
        }
        if (empty || !(lo <= hi)) continue;
        // lo and hi lie within the row's bounds here, so they convert safely.
        int first = static_cast<int>(lo);
        first += first < lo;  // ceiling
        const int last = static_cast<int>(hi);  // floor: hi >= 0
        std::uint32_t* row = pixels + static_cast<std::size_t>(y) * width;
        float* zrow = depth + static_cast<std::size_t>(y) * width;
        float z = static_cast<float>(dzdx * (first + 0.5) + dzdy * py + dzc);
        const float dz = static_cast<float>(dzdx);
        for (int x = first; x <= last; ++x, z += dz) {
            if (z < zrow[x]) {
                zrow[x] = z;
                row[x] = colour;
            }
        }
    }
}

}  // namespace

PreviewStats CountPreviewStats(const SceneStore& store, int object) {
    const MeshObject* o = ObjectAt(store, object);
    if (o == nullptr) return PreviewStats{};
    PreviewStats stats = BaseStats(*o);
    const int vertices = DrawableVertexCount(*o);
    const int faces = DrawableFaceCount(*o);
    const TexCoord* uv = o->UV.get();
    for (int f = 0; f < faces; ++f) {
        const Face& face = o->Faces[f];
        if (!CornersBelow(face, vertices)) {
            ++stats.SkippedFaces;
        } else if (IsSeamFace(uv[face.a].u, uv[face.b].u, uv[face.c].u)) {
            ++stats.SeamFaces;
        }
    }
    // Faces listed in NumFaces beyond the array are never drawn either.
    stats.SkippedFaces += std::max(0, o->NumFaces - faces);
    return stats;
}

std::string PreviewStatsText(const PreviewStats& stats) {
    char text[160];
    std::snprintf(text, sizeof text, "Vertices: %d   Faces: %d   Seam faces: %d   UV: %s", stats.Vertices,
                  stats.Faces, stats.SeamFaces, stats.UVFromFile ? "from file" : "generated");
    std::string result = text;
    if (stats.SkippedFaces > 0) result += "   Faces not drawn: " + std::to_string(stats.SkippedFaces);
    return result;
}

void PreviewImage::Resize(int width, int height) {
    width = std::max(0, width);
    height = std::max(0, height);
    if (width == width_ && height == height_) return;
    width_ = width;
    height_ = height;
    const std::size_t n = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    pixels_.assign(n, PREVIEW_BACKGROUND);
    depth_.assign(n, std::numeric_limits<float>::infinity());
}

PreviewStats RenderObjectPreview(const SceneStore& store, int object, const PreviewView& view,
                                 PreviewImage& image) {
    std::fill(image.pixels_.begin(), image.pixels_.end(), PREVIEW_BACKGROUND);
    std::fill(image.depth_.begin(), image.depth_.end(), std::numeric_limits<float>::infinity());

    const MeshObject* o = ObjectAt(store, object);
    if (o == nullptr) return PreviewStats{};
    PreviewStats stats = BaseStats(*o);
    const int vertexCount = DrawableVertexCount(*o);
    const int faceCount = DrawableFaceCount(*o);
    stats.SkippedFaces = std::max(0, o->NumFaces - faceCount);
    const Vec3* vertex = o->Vertex.get();
    const TexCoord* uv = o->UV.get();

    // Centre on the bounding box of the finite vertices; fit the sphere around it.
    double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    bool any = false;
    for (int i = 0; i < vertexCount; ++i) {
        const double p[3] = {vertex[i].x, vertex[i].y, vertex[i].z};
        if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) continue;
        for (int k = 0; k < 3; ++k) {
            lo[k] = any ? std::min(lo[k], p[k]) : p[k];
            hi[k] = any ? std::max(hi[k], p[k]) : p[k];
        }
        any = true;
    }
    const double centre[3] = {(lo[0] + hi[0]) * 0.5, (lo[1] + hi[1]) * 0.5, (lo[2] + hi[2]) * 0.5};
    double radius2 = 0.0;
    for (int i = 0; i < vertexCount; ++i) {
        const double d[3] = {vertex[i].x - centre[0], vertex[i].y - centre[1], vertex[i].z - centre[2]};
        const double r2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        if (std::isfinite(r2)) radius2 = std::max(radius2, r2);
    }
    const double radius = std::sqrt(radius2);
    const int w = image.Width(), h = image.Height();
    double scale = kFitShare * std::min(w, h) * static_cast<double>(view.Zoom);
    if (radius > 0.0) scale /= radius;
    if (!std::isfinite(scale)) scale = 0.0;

    const Rotation rot(view);
    const Light light;
    image.screen_.resize(static_cast<std::size_t>(vertexCount) * 3);
    float* screen = image.screen_.data();
    const double cx = w * 0.5, cy = h * 0.5;
    for (int i = 0; i < vertexCount; ++i) {
        double v[3];
        rot.Apply(vertex[i].x - centre[0], vertex[i].y - centre[1], vertex[i].z - centre[2], v);
        screen[3 * i + 0] = static_cast<float>(cx + v[0] * scale);
        screen[3 * i + 1] = static_cast<float>(cy - v[2] * scale);
        screen[3 * i + 2] = static_cast<float>(v[1] * scale);
    }

    for (int f = 0; f < faceCount; ++f) {
        const Face& face = o->Faces[f];
        if (!CornersBelow(face, vertexCount)) {
            ++stats.SkippedFaces;
            continue;
        }
        const bool seam = IsSeamFace(uv[face.a].u, uv[face.b].u, uv[face.c].u);
        if (seam) ++stats.SeamFaces;
        if (w == 0 || h == 0) continue;

        FillTriangle(screen + 3 * face.a, screen + 3 * face.b, screen + 3 * face.c,
                     seam ? PREVIEW_SEAM_COLOUR : PREVIEW_FACE_COLOUR, light, w, h, image.pixels_.data(),
                     image.depth_.data());
    }
    return stats;
}

}  // namespace trivert
