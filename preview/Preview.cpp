// Z-buffered drawing of one object for the preview window, lit by its vertex normals or
// face by face, plain or textured.
#include "preview/Preview.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "geometry/Geometry.h"
#include "save/Save.h"
#include "scene/StoreQueries.h"

namespace trivert {

namespace {

// Share of the smaller image side that the object's bounding sphere fills at zoom 1.
constexpr double FIT_SHARE = 0.47;

PreviewStats BaseStats(const MeshObject& o) {
    PreviewStats stats;
    stats.vertices = o.NumVertex;
    stats.faces = o.NumFaces;
    stats.uvFromFile = o.HasTexVerts != 0;
    return stats;
}

bool IsSeam(const MeshObject& o, const Face& face) {
    const TexCoord* uv = o.UV.get();
    return IsSeamFace(uv[face.a].u, uv[face.b].u, uv[face.c].u);
}

PreviewStats CountMesh(const MeshObject& o) {
    PreviewStats stats = BaseStats(o);
    const int vertices = UsableVertexCount(o);
    const int faces = UsableFaceCount(o);
    for (int f = 0; f < faces; ++f) {
        const Face& face = o.Faces[f];
        if (!CornersBelow(face, vertices)) {
            ++stats.skippedFaces;
        } else if (IsSeam(o, face)) {
            ++stats.seamFaces;
        }
    }
    // Faces listed in NumFaces beyond the array are never drawn either.
    stats.skippedFaces += std::max(0, o.NumFaces - faces);
    return stats;
}

// Copies the first `count` entries of an array into `to`, which is made anew unless
// `reuse` says it already has room for them.
template <typename T>
void CopyArray(const StoreArray<T>& from, StoreArray<T>& to, int count, bool reuse) {
    if (!from) {
        to.reset();
        return;
    }
    if (!to || !reuse) to = AllocateZeroed<T>(static_cast<std::size_t>(std::max(count, 0)));
    if (to && count > 0) std::copy(from.get(), from.get() + count, to.get());
}

// The view's rotation: yaw about the file's z axis, then pitch about the screen's
// horizontal axis. Rows give screen right, depth (away from the viewer) and up.
struct Rotation {
    double m[3][3];

    explicit Rotation(const PreviewView& view) {
        const double cy = std::cos(view.yaw), sy = std::sin(view.yaw);
        const double cp = std::cos(view.pitch), sp = std::sin(view.pitch);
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

// Light direction in eye space (x right, y down, z away from the viewer), pointing from
// the object towards the light: above, a little to the left and in front of it.
struct Light {
    float d[3];
    Light() {
        const double raw[3] = {-0.35, -0.55, -0.75};
        const double len = std::sqrt(raw[0] * raw[0] + raw[1] * raw[1] + raw[2] * raw[2]);
        for (int i = 0; i < 3; ++i) d[i] = static_cast<float>(raw[i] / len);
    }
};

// Light factor of a face from its corners in eye space. Both sides of a face are lit
// alike: the winding of the file does not matter.
float FaceLight(const float* p0, const float* p1, const float* p2, const Light& light) {
    const float e1[3] = {p0[0] - p1[0], p0[1] - p1[1], p0[2] - p1[2]};
    const float e2[3] = {p0[0] - p2[0], p0[1] - p2[1], p0[2] - p2[2]};
    const float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
    const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    float cosine = 0.0f;
    if (len > 0.0f && std::isfinite(len)) {
        cosine = std::min(std::fabs(n[0] * light.d[0] + n[1] * light.d[1] + n[2] * light.d[2]) / len, 1.0f);
    }
    return PREVIEW_AMBIENT + (PREVIEW_FULL_LIGHT - PREVIEW_AMBIENT) * cosine;
}

// Centre of the bounding box of the finite vertices and the radius of the sphere around
// it that holds them all.
struct Bounds {
    double centre[3] = {0, 0, 0};
    double radius = 0.0;
};

Bounds MeshBounds(const Vec3* vertex, int count) {
    double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    bool any = false;
    for (int i = 0; i < count; ++i) {
        const double p[3] = {vertex[i].x, vertex[i].y, vertex[i].z};
        if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) continue;
        for (int k = 0; k < 3; ++k) {
            lo[k] = any ? std::min(lo[k], p[k]) : p[k];
            hi[k] = any ? std::max(hi[k], p[k]) : p[k];
        }
        any = true;
    }
    Bounds b;
    for (int k = 0; k < 3; ++k) b.centre[k] = (lo[k] + hi[k]) * 0.5;
    double radius2 = 0.0;
    for (int i = 0; i < count; ++i) {
        const double d[3] = {vertex[i].x - b.centre[0], vertex[i].y - b.centre[1], vertex[i].z - b.centre[2]};
        const double r2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        if (std::isfinite(r2)) radius2 = std::max(radius2, r2);
    }
    b.radius = std::sqrt(radius2);
    return b;
}

// Eye space in radii of the bounding sphere (x right, y down, z the depth from the
// centre) to the screen.
struct Projection {
    double focal = 0.0, cx = 0.0, cy = 0.0;

    RasterVertex Project(double x, double y, double depth, float u = 0.0f, float v = 0.0f) const {
        const double q = 1.0 / (PREVIEW_EYE_DISTANCE + depth);
        return {static_cast<float>(cx + x * focal * q), static_cast<float>(cy + y * focal * q), static_cast<float>(q),
                u, v};
    }
};

// Puts every vertex on screen. The eye stands PREVIEW_EYE_DISTANCE radii in front of the
// centre; the focal length is chosen so that the sphere's outline, seen from there, fills
// FIT_SHARE of the smaller side at zoom 1. Every finite vertex lies in the sphere, so its
// distance w along the view direction is at least (PREVIEW_EYE_DISTANCE - 1) radii.
Projection ProjectVertices(const MeshObject& o, int count, const PreviewView& view, int w, int h,
                           PreviewScratch& scratch) {
    const Vec3* vertex = o.Vertex.get();
    const Bounds b = MeshBounds(vertex, count);
    const double radius = b.radius > 0.0 && std::isfinite(b.radius) ? b.radius : 1.0;
    Projection projection;
    projection.focal = FIT_SHARE * std::min(w, h) * static_cast<double>(view.zoom) *
                       std::sqrt(PREVIEW_EYE_DISTANCE * PREVIEW_EYE_DISTANCE - 1.0);
    if (!std::isfinite(projection.focal)) projection.focal = 0.0;
    projection.cx = w * 0.5, projection.cy = h * 0.5;

    const Rotation rot(view);
    scratch.screen.resize(static_cast<std::size_t>(count));
    scratch.eye.resize(static_cast<std::size_t>(count) * 3);
    const TexCoord* uv = o.UV.get();
    for (int i = 0; i < count; ++i) {
        double v[3];
        rot.Apply(vertex[i].x - b.centre[0], vertex[i].y - b.centre[1], vertex[i].z - b.centre[2], v);
        // In units of the radius, so that the focal length needs no scaling.
        const double right = v[0] / radius, depth = v[1] / radius, up = v[2] / radius;
        scratch.screen[i] = projection.Project(right, -up, depth, uv[i].u, uv[i].v);
        float* e = &scratch.eye[3 * static_cast<std::size_t>(i)];
        e[0] = static_cast<float>(right), e[1] = static_cast<float>(-up), e[2] = static_cast<float>(depth);
    }
    return projection;
}

// A vertex normal turned into eye space (x right, y down, z away from the viewer) and
// its length; false for one that is no direction (zero, or not finite).
bool EyeNormal(const Rotation& rot, const Vec3& n, double e[3], double& length) {
    double v[3];
    rot.Apply(n.x, n.y, n.z, v);
    e[0] = v[0], e[1] = -v[2], e[2] = v[1];
    length = std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
    return length > 1e-6 && std::isfinite(length);
}

// The light of every vertex from its normal, both sides alike as for faces; NaN for a
// vertex whose normal is no direction.
void VertexLights(const MeshObject& o, int count, const PreviewView& view, PreviewScratch& scratch) {
    const Rotation rot(view);
    const Light light;
    const Vec3* normal = o.Normals.get();
    scratch.light.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        double e[3], length;
        if (!EyeNormal(rot, normal[i], e, length)) {
            scratch.light[i] = std::numeric_limits<float>::quiet_NaN();
            continue;
        }
        const double cosine =
            std::min(std::fabs(e[0] * light.d[0] + e[1] * light.d[1] + e[2] * light.d[2]) / length, 1.0);
        scratch.light[i] = static_cast<float>(PREVIEW_AMBIENT + (PREVIEW_FULL_LIGHT - PREVIEW_AMBIENT) * cosine);
    }
}

// Each vertex normal as a line PREVIEW_NORMAL_LENGTH radii long from its vertex, hidden
// where faces lie in front of it.
void DrawNormals(const MeshObject& o, int count, const PreviewView& view, const Projection& projection,
                 const RasterTarget& target, const PreviewScratch& scratch) {
    const Rotation rot(view);
    const Vec3* normal = o.Normals.get();
    for (int i = 0; i < count; ++i) {
        double e[3], length;
        if (!EyeNormal(rot, normal[i], e, length)) continue;
        const float* p = &scratch.eye[3 * static_cast<std::size_t>(i)];
        const double k = PREVIEW_NORMAL_LENGTH / length;
        const RasterVertex tip = projection.Project(p[0] + e[0] * k, p[1] + e[1] * k, p[2] + e[2] * k);
        DrawLine(scratch.screen[i], tip, PREVIEW_NORMAL_COLOUR, target);
    }
}

}  // namespace

namespace {

// The texture level for a face: the one whose texels come closest to one per pixel,
// judged by the face's area in texels against its area on screen.
int FaceLevel(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c, const PreviewTexture& texture) {
    const double uvArea = std::fabs((static_cast<double>(b.u) - a.u) * (static_cast<double>(c.v) - a.v) -
                                    (static_cast<double>(c.u) - a.u) * (static_cast<double>(b.v) - a.v));
    const double screenArea = std::fabs((static_cast<double>(b.x) - a.x) * (static_cast<double>(c.y) - a.y) -
                                        (static_cast<double>(c.x) - a.x) * (static_cast<double>(b.y) - a.y));
    const double texels = uvArea * texture.Width() * texture.Height();
    if (!(screenArea > 0.0) || !(texels > screenArea) || !std::isfinite(texels)) return 0;
    const double level = 0.5 * std::log2(texels / screenArea);
    return static_cast<int>(std::min(level + 0.5, static_cast<double>(texture.Levels() - 1)));
}

// The face's light: its corners' when they all have one and the view is not flat, else
// its own plane's.
void LightFace(const Face& face, bool flat, const Light& light, const PreviewScratch& scratch, RasterShade& shade) {
    if (!flat) {
        const float corners[3] = {scratch.light[face.a], scratch.light[face.b], scratch.light[face.c]};
        if (std::isfinite(corners[0]) && std::isfinite(corners[1]) && std::isfinite(corners[2])) {
            // Alike at every corner (a plane of one normal): one light, filled as fast as flat.
            shade.smooth = !(corners[0] == corners[1] && corners[1] == corners[2]);
            shade.light = corners[0];
            std::copy(corners, corners + 3, shade.cornerLight);
            return;
        }
    }
    shade.light = FaceLight(&scratch.eye[3 * std::size_t{face.a}], &scratch.eye[3 * std::size_t{face.b}],
                            &scratch.eye[3 * std::size_t{face.c}], light);
}

// Draws the faces of `o` (already projected into the scratch) and counts them.
void DrawFaces(const MeshObject& o, int vertexCount, const PreviewOptions& options, const PreviewTexture* texture,
               const RasterTarget& target, const PreviewScratch& scratch, PreviewStats& stats) {
    const Light light;
    const float ratio = std::isfinite(options.pixelRatio) ? std::clamp(options.pixelRatio, 1.0f, 8.0f) : 1.0f;
    const int stripePeriod = static_cast<int>(std::lround(12.0f * ratio));
    const int stripeWidth = static_cast<int>(std::lround(4.0f * ratio));
    const int faceCount = UsableFaceCount(o);
    for (int f = 0; f < faceCount; ++f) {
        const Face& face = o.Faces[f];
        if (!CornersBelow(face, vertexCount)) {
            ++stats.skippedFaces;
            continue;
        }
        const bool seam = IsSeam(o, face);
        if (seam) ++stats.seamFaces;
        if (target.width <= 0 || target.height <= 0) continue;

        const RasterVertex& a = scratch.screen[face.a];
        const RasterVertex& b = scratch.screen[face.b];
        const RasterVertex& c = scratch.screen[face.c];
        RasterShade shade;
        LightFace(face, options.flat, light, scratch, shade);
        const bool marked = seam && options.markSeams;
        if (texture != nullptr) {
            shade.texture = texture;
            shade.level = FaceLevel(a, b, c, *texture);
            shade.bilinear = options.bilinear;
            shade.striped = marked;
            shade.stripeColour = PREVIEW_SEAM_COLOUR;
            shade.stripePeriod = stripePeriod;
            shade.stripeWidth = stripeWidth;
        } else {
            shade.colour = marked ? PREVIEW_SEAM_COLOUR : PREVIEW_FACE_COLOUR;
        }
        FillTriangle(a, b, c, shade, target);
    }
}

void ClearTarget(const RasterTarget& target) {
    for (int y = 0; y < target.height; ++y) {
        std::fill_n(target.pixels + y * target.stride, target.width, PREVIEW_BACKGROUND);
        std::fill_n(target.depth + y * target.stride, target.width, 0.0f);
    }
}

}  // namespace

PreviewScratch::PreviewScratch() = default;
PreviewScratch::~PreviewScratch() = default;

bool CopyObjectAsWritten(const SceneStore& store, int object, MeshObject& copy) {
    if (!IsLiveObject(store, object)) {
        copy.Release();
        return false;
    }
    const MeshObject& o = store.Objects[object];
    const bool sameVertexRoom = copy.VertexCapacity == o.VertexCapacity;
    const bool sameFaceRoom = copy.FaceCapacity == o.FaceCapacity;
    CopyArray(o.Vertex, copy.Vertex, o.VertexCapacity, sameVertexRoom);
    CopyArray(o.Normals, copy.Normals, o.VertexCapacity, sameVertexRoom);
    CopyArray(o.UV, copy.UV, o.VertexCapacity, sameVertexRoom);
    CopyArray(o.Faces, copy.Faces, o.FaceCapacity, sameFaceRoom);
    std::copy(std::begin(o.Name), std::end(o.Name), copy.Name);
    std::copy(std::begin(o.MaterialName), std::end(o.MaterialName), copy.MaterialName);
    copy.NumVertex = o.NumVertex;
    copy.NumFaces = o.NumFaces;
    copy.Center = o.Center;
    copy.HasTexVerts = o.HasTexVerts;
    copy.ChunkOffset = o.ChunkOffset;
    CopyArray(o.SplitList, copy.SplitList, SPLIT_RESERVE, true);
    copy.SplitCount = o.SplitCount;
    copy.VertexCapacity = o.VertexCapacity;
    copy.FaceCapacity = o.FaceCapacity;
    const ObjectRow& row = store.Rows[object];
    SplitObjectForSave(row, copy);
    return true;
}

PreviewStats CountPreviewStats(const SceneStore& store, int object) {
    if (!IsLiveObject(store, object)) return PreviewStats{};
    return CountMesh(store.Objects[object]);
}

PreviewStats CountPreviewStats(const SceneStore& store, int object, const PreviewOptions& options) {
    if (!options.asWritten) return CountPreviewStats(store, object);
    auto copy = std::make_unique<MeshObject>();
    if (!CopyObjectAsWritten(store, object, *copy)) return PreviewStats{};
    PreviewStats stats = CountMesh(*copy);
    stats.asWritten = true;
    stats.uvWritten = store.Rows[object].UVMap != 0;
    return stats;
}

std::string PreviewStatsText(const PreviewStats& stats) {
    char text[160];
    std::snprintf(text, sizeof text, "Vertices: %d   Faces: %d   Seam faces: %d   UV: %s", stats.vertices, stats.faces,
                  stats.seamFaces, stats.uvFromFile ? "from file" : "generated");
    std::string result = text;
    if (stats.skippedFaces > 0) result += "   Faces not drawn: " + std::to_string(stats.skippedFaces);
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
    depth_.assign(n, 0.0f);
}

PreviewStats RenderObjectPreview(const SceneStore& store, int object, const PreviewView& view, PreviewImage& image) {
    return RenderObjectPreview(store, object, view, PreviewOptions{}, image);
}

PreviewStats RenderObjectPreview(const SceneStore& store, int object, const PreviewView& view,
                                 const PreviewOptions& options, PreviewImage& image) {
    const RasterTarget target{image.pixels_.data(), image.depth_.data(), image.width_, image.height_, image.width_};
    return RenderObjectPreview(store, object, view, options, target, image.scratch_);
}

PreviewStats RenderObjectPreview(const SceneStore& store, int object, const PreviewView& view,
                                 const PreviewOptions& options, const RasterTarget& target, PreviewScratch& scratch) {
    ClearTarget(target);
    if (!IsLiveObject(store, object)) return PreviewStats{};
    const MeshObject* mesh = &store.Objects[object];
    bool uvWritten = true;
    if (options.asWritten) {
        if (!scratch.written) scratch.written = std::make_unique<MeshObject>();
        CopyObjectAsWritten(store, object, *scratch.written);
        mesh = scratch.written.get();
        uvWritten = store.Rows[object].UVMap != 0;
    }
    const MeshObject& o = *mesh;
    PreviewStats stats = BaseStats(o);
    stats.asWritten = options.asWritten;
    stats.uvWritten = uvWritten;
    const PreviewTexture* texture =
        uvWritten && options.texture != nullptr && !options.texture->Empty() ? options.texture : nullptr;
    stats.textured = texture != nullptr;
    const int vertexCount = UsableVertexCount(o);
    stats.skippedFaces = std::max(0, o.NumFaces - UsableFaceCount(o));
    const Projection projection = ProjectVertices(o, vertexCount, view, target.width, target.height, scratch);
    if (!options.flat) VertexLights(o, vertexCount, view, scratch);
    DrawFaces(o, vertexCount, options, texture, target, scratch, stats);
    if (options.showNormals && target.width > 0 && target.height > 0) {
        DrawNormals(o, vertexCount, view, projection, target, scratch);
    }
    return stats;
}

}  // namespace trivert
