#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "geometry/Geometry.h"
#include "imagedecode/ImageDecode.h"
#include "os/ProcessId.h"
#include "preview/Preview.h"
#include "preview/PreviewPng.h"
#include "save/Save.h"
#include "support/Build3ds.h"
#include "support/Process.h"
#include "support/LoadHelpers.h"

namespace trivert {
namespace {

using namespace build3ds;
using testing::LoadedStore;

// Light factor of a pixel that is a shade of `base`, or -1 when it is not one.
float ShadeFactor(std::uint32_t pixel, std::uint32_t base) {
    if (pixel == PREVIEW_BACKGROUND) return -1.0f;
    float factor = -1.0f;
    for (int shift : {16, 8, 0}) {
        const float b = static_cast<float>((base >> shift) & 0xFF);
        const float p = static_cast<float>((pixel >> shift) & 0xFF);
        if (b < 64.0f) continue;  // dim channels say little about the ratio
        const float k = p / b;
        if (factor < 0.0f) {
            factor = k;
        } else if (std::fabs(k - factor) > 0.02f) {
            return -1.0f;
        }
    }
    return factor;
}

::testing::AssertionResult IsShadeOf(std::uint32_t pixel, std::uint32_t base) {
    const float k = ShadeFactor(pixel, base);
    if (k >= PREVIEW_AMBIENT - 0.01f && k <= PREVIEW_FULL_LIGHT + 0.01f) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << std::hex << "pixel 0x" << pixel << " is not a shade of 0x" << base;
}

// A cube of side 2 around the origin, its UVs all within one half of the texture.
Bytes CubeFile(float offset = 0.0f) {
    std::vector<V3> v;
    std::vector<UV2> uv;
    for (int i = 0; i < 8; ++i) {
        v.push_back(
            {(i & 1 ? 1.0f : -1.0f) + offset, (i & 2 ? 1.0f : -1.0f) + offset, (i & 4 ? 1.0f : -1.0f) + offset});
        uv.push_back({0.1f + 0.05f * i, 0.5f});
    }
    const std::vector<F4> faces = {
        {0, 1, 3, 0}, {0, 3, 2, 0}, {4, 6, 7, 0}, {4, 7, 5, 0}, {0, 4, 5, 0}, {0, 5, 1, 0},
        {2, 3, 7, 0}, {2, 7, 6, 0}, {0, 2, 6, 0}, {0, 6, 4, 0}, {1, 5, 7, 0}, {1, 7, 3, 0},
    };
    return File({Mdata({Mesh("Cube", {PointArray(v), TexVerts(uv), FaceArray(faces)})})});
}

// A square in the file's x-z plane (facing a viewer with yaw and pitch 0), split along
// its diagonal: the lower-right triangle is an ordinary face, the upper-left one crosses
// the seam (u 0.7, 0.9, 0.1).
Bytes HalfSeamSquareFile() {
    const std::vector<V3> v = {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}};
    const std::vector<UV2> uv = {{0.7f, 0}, {0.9f, 0}, {0.9f, 1}, {0.1f, 1}};
    return File({Mdata({Mesh("Square", {PointArray(v), TexVerts(uv), FaceArray({{0, 1, 2, 0}, {0, 2, 3, 0}})})})});
}

constexpr PreviewView FRONT{0.0f, 0.0f, 1.0f};

TEST(PreviewRender, CubeShowsFaceColourWhereItIsAndBackgroundElsewhere) {
    auto store = LoadedStore(CubeFile());
    PreviewImage image;
    image.Resize(200, 160);
    const PreviewStats stats = RenderObjectPreview(*store, 0, PreviewView{}, image);
    EXPECT_EQ(stats.vertices, 8);
    EXPECT_EQ(stats.faces, 12);
    EXPECT_EQ(stats.seamFaces, 0);
    EXPECT_TRUE(stats.uvFromFile);

    EXPECT_TRUE(IsShadeOf(image.Pixel(100, 80), PREVIEW_FACE_COLOUR));
    EXPECT_TRUE(IsShadeOf(image.Pixel(90, 70), PREVIEW_FACE_COLOUR));
    EXPECT_EQ(image.Pixel(0, 0), PREVIEW_BACKGROUND);
    EXPECT_EQ(image.Pixel(199, 159), PREVIEW_BACKGROUND);
    EXPECT_EQ(image.Pixel(5, 80), PREVIEW_BACKGROUND);
    EXPECT_EQ(image.Pixel(100, 2), PREVIEW_BACKGROUND);

    // Seen from the front the cube is a square: its near face, one unit in front of the
    // centre, seen from PREVIEW_EYE_DISTANCE bounding-sphere radii (sqrt(3)) with the
    // focal length that fits the sphere's outline into 0.47 of the side. A point just
    // inside it is drawn and one just outside is not.
    image.Resize(300, 300);
    RenderObjectPreview(*store, 0, FRONT, image);
    const double e = PREVIEW_EYE_DISTANCE, r = std::sqrt(3.0);
    const double half = 0.47 * 300 * std::sqrt(e * e - 1) * (1 / r) / (e - 1 / r);  // half the side in pixels
    EXPECT_TRUE(IsShadeOf(image.Pixel(static_cast<int>(150 + half - 2), 150), PREVIEW_FACE_COLOUR));
    EXPECT_EQ(image.Pixel(static_cast<int>(150 + half + 2), 150), PREVIEW_BACKGROUND);
    EXPECT_EQ(image.Pixel(150, static_cast<int>(150 - half - 2)), PREVIEW_BACKGROUND);
    // Visible faces turned differently get different light.
    image.Resize(200, 200);
    RenderObjectPreview(*store, 0, PreviewView{0.6f, 0.45f, 1.0f}, image);
    EXPECT_NE(image.Pixel(100, 60), image.Pixel(100, 130));
}

// Whatever the rotation, the object stays centred and inside the image at zoom 1,
// wherever it sits in the file's space.
TEST(PreviewRender, ObjectIsCentredAndFittedAtEveryRotation) {
    struct Case {
        float offset, yaw, pitch;
    };
    for (const Case c :
         {Case{0, 0, 0}, Case{0, 0.78f, 0.6f}, Case{0, 2.5f, -1.5f}, Case{1000, 0.78f, 0.6f}, Case{-250, 4.0f, 1.2f}}) {
        SCOPED_TRACE(::testing::Message() << "offset " << c.offset << " yaw " << c.yaw << " pitch " << c.pitch);
        auto store = LoadedStore(CubeFile(c.offset));
        PreviewImage image;
        image.Resize(120, 100);
        RenderObjectPreview(*store, 0, PreviewView{c.yaw, c.pitch, 1.0f}, image);
        EXPECT_TRUE(IsShadeOf(image.Pixel(60, 50), PREVIEW_FACE_COLOUR));
        int drawnOnBorder = 0;
        for (int x = 0; x < 120; ++x)
            drawnOnBorder += (image.Pixel(x, 0) != PREVIEW_BACKGROUND) + (image.Pixel(x, 99) != PREVIEW_BACKGROUND);
        for (int y = 0; y < 100; ++y)
            drawnOnBorder += (image.Pixel(0, y) != PREVIEW_BACKGROUND) + (image.Pixel(119, y) != PREVIEW_BACKGROUND);
        EXPECT_EQ(drawnOnBorder, 0);
    }
}

TEST(PreviewRender, ZoomScalesAboutTheCentre) {
    auto store = LoadedStore(CubeFile());
    PreviewImage image;
    image.Resize(200, 200);
    RenderObjectPreview(*store, 0, PreviewView{0, 0, 0.5f}, image);
    EXPECT_TRUE(IsShadeOf(image.Pixel(100, 100), PREVIEW_FACE_COLOUR));
    EXPECT_EQ(image.Pixel(50, 100), PREVIEW_BACKGROUND);
    RenderObjectPreview(*store, 0, PreviewView{0, 0, 4.0f}, image);
    for (auto [x, y] : {std::pair{0, 0}, std::pair{199, 199}, std::pair{100, 100}}) {
        EXPECT_TRUE(IsShadeOf(image.Pixel(x, y), PREVIEW_FACE_COLOUR)) << x << "," << y;
    }
}

TEST(PreviewRender, SeamFaceShowsTheSeamColour) {
    auto store = LoadedStore(HalfSeamSquareFile());
    PreviewImage image;
    image.Resize(100, 100);
    const PreviewStats stats = RenderObjectPreview(*store, 0, FRONT, image);
    EXPECT_EQ(stats.seamFaces, 1);
    EXPECT_TRUE(IsShadeOf(image.Pixel(65, 65), PREVIEW_FACE_COLOUR));  // lower right
    EXPECT_TRUE(IsShadeOf(image.Pixel(35, 35), PREVIEW_SEAM_COLOUR));  // upper left
    EXPECT_EQ(image.Pixel(50, 5), PREVIEW_BACKGROUND);

    // Once a save has split the seam, the same face is drawn as an ordinary one.
    store->Rows[0].Wrap = 1;
    SplitWrapSeams(*store);
    EXPECT_EQ(RenderObjectPreview(*store, 0, FRONT, image).seamFaces, 0);
    EXPECT_TRUE(IsShadeOf(image.Pixel(35, 35), PREVIEW_FACE_COLOUR));
}

// On a scaled screen the picture has more pixels for the same area; the seam stripes over
// a texture keep their width on screen, so they are as many times wider in pixels.
TEST(PreviewRender, SeamStripesKeepTheirWidthOnScreenAtEveryPixelRatio) {
    auto store = LoadedStore(HalfSeamSquareFile());
    const PreviewTexture checker = PreviewTexture::Checker();
    for (const auto& [ratio, width] : {std::pair{1.0f, 4}, std::pair{1.5f, 6}, std::pair{2.0f, 8}}) {
        PreviewOptions options;
        options.texture = &checker;
        options.pixelRatio = ratio;
        PreviewImage image;
        const int side = static_cast<int>(100 * ratio);
        image.Resize(side, side);
        RenderObjectPreview(*store, 0, FRONT, options, image);
        // The longest run of stripe pixels along a row through the seam face (upper left).
        int longest = 0, run = 0;
        for (int x = 0; x < side; ++x) {
            run = IsShadeOf(image.Pixel(x, side * 3 / 10), PREVIEW_SEAM_COLOUR) ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        EXPECT_EQ(longest, width) << "ratio " << ratio;
    }
}

// Two squares, one behind the other as seen from the front; the nearer one crosses the
// seam. Whichever comes first in the face list, the nearer one is what shows.
TEST(PreviewRender, NearerFacesHideFartherOnesInEitherOrder) {
    const std::vector<V3> v = {{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1},
                               {-1, 1, -1},  {1, 1, -1},  {1, 1, 1},  {-1, 1, 1}};
    const std::vector<UV2> uv = {{0.1f, 0}, {0.9f, 0}, {0.9f, 1}, {0.1f, 1},
                                 {0.4f, 0}, {0.5f, 0}, {0.5f, 1}, {0.4f, 1}};
    const std::vector<F4> nearFaces = {{0, 1, 2, 0}, {0, 2, 3, 0}};
    const std::vector<F4> farFaces = {{4, 5, 6, 0}, {4, 6, 7, 0}};
    for (bool nearFirst : {true, false}) {
        std::vector<F4> faces = nearFirst ? nearFaces : farFaces;
        const std::vector<F4>& rest = nearFirst ? farFaces : nearFaces;
        faces.insert(faces.end(), rest.begin(), rest.end());
        auto store = LoadedStore(File({Mdata({Mesh("Two", {PointArray(v), TexVerts(uv), FaceArray(faces)})})}));
        PreviewImage image;
        image.Resize(100, 100);
        EXPECT_EQ(RenderObjectPreview(*store, 0, FRONT, image).seamFaces, 2);
        EXPECT_TRUE(IsShadeOf(image.Pixel(50, 50), PREVIEW_SEAM_COLOUR)) << "near first: " << nearFirst;
        // Turned half round, the other square is in front.
        RenderObjectPreview(*store, 0, PreviewView{3.14159265f, 0, 1}, image);
        EXPECT_TRUE(IsShadeOf(image.Pixel(50, 50), PREVIEW_FACE_COLOUR)) << "near first: " << nearFirst;
    }
}

// An oracle independent of the seam test's own form: a face crosses the seam when its
// u values spread over more than half the texture.
int SpreadSeamFaces(const MeshObject& o) {
    int count = 0;
    for (int f = 0; f < o.NumFaces; ++f) {
        const Face& face = o.Faces[f];
        const double u[3] = {o.UV[face.a].u, o.UV[face.b].u, o.UV[face.c].u};
        if (*std::max_element(u, u + 3) - *std::min_element(u, u + 3) > 0.5) ++count;
    }
    return count;
}

// `count` separate triangles, each crossing the seam once (u 0.875, 0.9375, 0.125), then
// a ring of ordinary faces.
Bytes ManySeamFacesFile(int count) {
    std::vector<V3> v;
    std::vector<UV2> uv;
    std::vector<F4> faces;
    for (int i = 0; i < count; ++i) {
        const auto base = static_cast<std::uint16_t>(v.size());
        const float x = static_cast<float>(i % 40), z = static_cast<float>(i / 40);
        v.insert(v.end(), {{x, 0, z}, {x + 0.8f, 0, z}, {x, 0, z + 0.8f}});
        uv.insert(uv.end(), {{0.875f, 0}, {0.9375f, 0}, {0.125f, 1}});
        faces.push_back({base, static_cast<std::uint16_t>(base + 1), static_cast<std::uint16_t>(base + 2), 0});
    }
    for (int i = 0; i < 4; ++i) faces.push_back({0, 1, 1, 0});  // thin ordinary faces
    return File({Mdata({Mesh("Many", {PointArray(v), TexVerts(uv), FaceArray(faces)})})});
}

TEST(PreviewStats, SeamFaceCountFollowsTheSavesThatSplitSeams) {
    auto store = LoadedStore(ManySeamFacesFile(460));
    ASSERT_EQ(store->Rows[0].UVMap, 1);
    const MeshObject& o = store->Objects[0];
    EXPECT_EQ(CountPreviewStats(*store, 0).seamFaces, 460);
    EXPECT_EQ(SpreadSeamFaces(o), 460);

    // Wrap alone, or UVMap alone, changes nothing.
    store->Rows[0].UVMap = 0;
    store->Rows[0].Wrap = 1;
    SplitWrapSeams(*store);
    EXPECT_EQ(CountPreviewStats(*store, 0).seamFaces, 460);

    // One save splits the first 451 seam faces, the next one the rest.
    store->Rows[0].UVMap = 1;
    SplitWrapSeams(*store);
    PreviewStats stats = CountPreviewStats(*store, 0);
    EXPECT_EQ(stats.seamFaces, SpreadSeamFaces(o));
    EXPECT_EQ(stats.seamFaces, 9);
    EXPECT_EQ(stats.vertices, 1380 + 451);  // the store as it stands, not the row's count
    EXPECT_EQ(stats.faces, 464);
    PreviewImage image;
    image.Resize(64, 48);
    EXPECT_EQ(RenderObjectPreview(*store, 0, PreviewView{}, image).seamFaces, 9);

    SplitWrapSeams(*store);
    EXPECT_EQ(CountPreviewStats(*store, 0).seamFaces, 0);
    EXPECT_EQ(SpreadSeamFaces(o), 0);
}

TEST(PreviewStats, TextGivesTheCountsAndWhereTheUVsCameFrom) {
    PreviewStats stats;
    stats.vertices = 26;
    stats.faces = 12;
    stats.seamFaces = 3;
    stats.uvFromFile = true;
    EXPECT_EQ(PreviewStatsText(stats), "Vertices: 26   Faces: 12   Seam faces: 3   UV: from file");
    stats.uvFromFile = false;
    stats.skippedFaces = 2;
    EXPECT_EQ(PreviewStatsText(stats), "Vertices: 26   Faces: 12   Seam faces: 3   UV: generated   Faces not drawn: 2");
}

// Objects that have nothing to draw render as background with their counts.
TEST(PreviewRender, ObjectsWithoutFacesOrVerticesRenderEmpty) {
    const std::vector<V3> three = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    struct Case {
        const char* what;
        Bytes file;
        int object;
        int vertices, faces, skipped;
    };
    const Case cases[] = {
        {"no faces", File({Mdata({Mesh("Points", {PointArray(three)})})}), 0, 3, 0, 0},
        {"no vertices", File({Mdata({Mesh("Hollow", {PointArray({}), FaceArray({{0, 1, 2, 0}})})})}), 0, 0, 1, 1},
        {"no arrays", File({Mdata({Mesh("Bare", {})})}), 0, 0, 0, 0},
        {"faces beyond the vertices",
         File({Mdata({Mesh("Stray", {PointArray(three), FaceArray({{0, 1, 7, 0}, {9, 1, 2, 0}})})})}), 0, 3, 2, 2},
        {"one point", File({Mdata({Mesh("Dot", {PointArray({{5, 5, 5}}), FaceArray({{0, 0, 0, 0}})})})}), 0, 1, 1, 0},
        {"no such object", CubeFile(), 1, 0, 0, 0},
        {"negative index", CubeFile(), -1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto store = LoadedStore(c.file);
        PreviewImage image;
        image.Resize(40, 30);
        const PreviewStats stats = RenderObjectPreview(*store, c.object, PreviewView{}, image);
        EXPECT_EQ(stats.vertices, c.vertices);
        EXPECT_EQ(stats.faces, c.faces);
        EXPECT_EQ(stats.skippedFaces, c.skipped);
        EXPECT_EQ(stats.seamFaces, 0);
        const PreviewStats counted = CountPreviewStats(*store, c.object);
        EXPECT_EQ(counted.skippedFaces, c.skipped);
        EXPECT_EQ(counted.vertices, c.vertices);
        EXPECT_TRUE(std::all_of(image.Pixels(), image.Pixels() + 40 * 30,
                                [](std::uint32_t p) { return p == PREVIEW_BACKGROUND; }));
    }
}

// Non-finite or huge positions and images of no size neither crash nor write outside
// the image.
TEST(PreviewRender, HostilePositionsAndEmptyImagesAreSafe) {
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<V3> v = {{-1, 0, -1},           {1, 0, -1},        {1, 0, 1}, {-1, 0, 1}, {inf, 0, 0},
                               {std::nanf(""), 0, 0}, {3e38f, 0, -3e38f}};
    const std::vector<F4> faces = {{0, 1, 2, 0}, {0, 2, 3, 0}, {0, 4, 1, 0}, {5, 2, 3, 0}, {6, 0, 3, 0}};
    auto store = LoadedStore(File({Mdata({Mesh("Odd", {PointArray(v), FaceArray(faces)})})}));
    PreviewImage image;
    for (auto [w, h] : {std::pair{0, 0}, std::pair{1, 1}, std::pair{0, 50}, std::pair{64, 64}}) {
        image.Resize(w, h);
        EXPECT_EQ(RenderObjectPreview(*store, 0, FRONT, image).faces, 5);
    }
}

// A sphere of radius 1 about the origin: poles on the file's z axis, `rings` bands of
// `segments` faces, every vertex shared by the faces around it (smooth normals).
Bytes SphereFile(int segments, int rings) {
    const double pi = 3.14159265358979;
    std::vector<V3> v = {{0, 0, 1}};
    for (int r = 1; r < rings; ++r) {
        const double polar = pi * r / rings;
        for (int s = 0; s < segments; ++s) {
            const double around = 2 * pi * s / segments;
            v.push_back({static_cast<float>(std::sin(polar) * std::cos(around)),
                         static_cast<float>(std::sin(polar) * std::sin(around)), static_cast<float>(std::cos(polar))});
        }
    }
    v.push_back({0, 0, -1});
    const auto at = [&](int r, int s) {  // ring r (1 .. rings-1), segment s
        return static_cast<std::uint16_t>(1 + (r - 1) * segments + (s % segments));
    };
    const auto south = static_cast<std::uint16_t>(v.size() - 1);
    std::vector<F4> faces;
    for (int s = 0; s < segments; ++s) {
        faces.push_back({0, at(1, s), at(1, s + 1), 0});
        for (int r = 1; r + 1 < rings; ++r) {
            faces.push_back({at(r, s), at(r + 1, s), at(r + 1, s + 1), 0});
            faces.push_back({at(r, s), at(r + 1, s + 1), at(r, s + 1), 0});
        }
        faces.push_back({at(rings - 1, s), south, at(rings - 1, s + 1), 0});
    }
    return File({Mdata({Mesh("Sphere", {PointArray(v), FaceArray(faces)})})});
}

// The light factors along the image's middle row and middle column, over the central
// `share` of the drawn extent.
std::vector<std::vector<float>> MiddleLines(const PreviewImage& image, double share) {
    int left = image.Width(), right = -1;
    for (int x = 0; x < image.Width(); ++x) {
        if (image.Pixel(x, image.Height() / 2) == PREVIEW_BACKGROUND) continue;
        left = std::min(left, x), right = std::max(right, x);
    }
    const int half = static_cast<int>((right - left) * share / 2);
    const int cx = (left + right) / 2, cy = image.Height() / 2;
    std::vector<std::vector<float>> lines(2);
    for (int d = -half; d <= half; ++d) {
        lines[0].push_back(ShadeFactor(image.Pixel(cx + d, cy), PREVIEW_FACE_COLOUR));
        lines[1].push_back(ShadeFactor(image.Pixel(cx, cy + d), PREVIEW_FACE_COLOUR));
    }
    return lines;
}

// The largest change of light between neighbouring pixels of the lines.
float LargestStep(const std::vector<std::vector<float>>& lines) {
    float largest = 0.0f;
    for (const auto& line : lines) {
        for (std::size_t i = 1; i < line.size(); ++i) largest = std::max(largest, std::fabs(line[i] - line[i - 1]));
    }
    return largest;
}

// A coarse sphere: lit by its shared vertex normals, the light changes by small steps
// from pixel to pixel across the faces; flat, it stays the same within each face and
// jumps from one face to the next.
TEST(PreviewShading, SmoothNormalsShowNoFacetsFlatShowsThem) {
    auto store = LoadedStore(SphereFile(12, 8));
    for (const PreviewView view : {FRONT, PreviewView{}}) {
        SCOPED_TRACE(::testing::Message() << "yaw " << view.yaw << " pitch " << view.pitch);
        PreviewImage image;
        image.Resize(240, 240);
        PreviewOptions options;
        options.markSeams = false;
        RenderObjectPreview(*store, 0, view, options, image);
        const auto smooth = MiddleLines(image, 0.7);
        options.flat = true;
        RenderObjectPreview(*store, 0, view, options, image);
        const auto flat = MiddleLines(image, 0.7);
        ASSERT_GT(smooth[0].size(), 100u);
        for (const auto& line : {smooth[0], smooth[1], flat[0], flat[1]}) {
            EXPECT_TRUE(std::all_of(line.begin(), line.end(), [](float k) { return k >= PREVIEW_AMBIENT - 0.01f; }));
        }
        EXPECT_LT(LargestStep(smooth), 0.03f);
        EXPECT_GT(LargestStep(flat), 0.1f);
        // Flat: long runs of one light (the faces); smooth: the light keeps changing.
        const auto runs = [](const std::vector<float>& line) {
            int changes = 0;
            for (std::size_t i = 1; i < line.size(); ++i) changes += std::fabs(line[i] - line[i - 1]) > 0.004f;
            return changes;
        };
        EXPECT_LT(runs(flat[0]), 10);
        EXPECT_GT(runs(smooth[0]), 20);
    }
}

// A band round the z axis whose texture coordinates run once round it, so that one
// column of faces crosses the seam (u from 11/12 back to 0).
Bytes BandFile() {
    const int segments = 12;
    std::vector<V3> v;
    std::vector<UV2> uv;
    std::vector<F4> faces;
    for (int s = 0; s < segments; ++s) {
        const double around = 2 * 3.14159265358979 * s / segments;
        const auto x = static_cast<float>(std::cos(around)), y = static_cast<float>(std::sin(around));
        v.insert(v.end(), {{x, y, -0.5f}, {x, y, 0.5f}});
        const float u = static_cast<float>(s) / segments;
        uv.insert(uv.end(), {{u, 0}, {u, 1}});
        const auto a = static_cast<std::uint16_t>(2 * s), b = static_cast<std::uint16_t>(2 * ((s + 1) % segments));
        faces.push_back({a, b, static_cast<std::uint16_t>(b + 1), 0});
        faces.push_back({a, static_cast<std::uint16_t>(b + 1), static_cast<std::uint16_t>(a + 1), 0});
    }
    return File({Mdata({Mesh("Band", {PointArray(v), TexVerts(uv), FaceArray(faces)})})});
}

// The light comes from the normals the object carries, not from its shape: with every
// normal turned one way, every face gets one light. As written, the copy whose seam is
// split carries the same normals on its new vertices, so it looks the same as loaded.
TEST(PreviewShading, LightComesFromTheNormalsTheObjectCarriesAlsoAsWritten) {
    auto store = LoadedStore(BandFile());
    store->Rows[0].Wrap = 1;
    ASSERT_EQ(store->Rows[0].UVMap, 1);
    PreviewOptions options;
    options.markSeams = false;
    const PreviewView view{0.3f, 0.4f, 1.0f};
    PreviewImage loaded, written;
    loaded.Resize(160, 160);
    written.Resize(160, 160);
    RenderObjectPreview(*store, 0, view, options, loaded);
    options.asWritten = true;
    EXPECT_GT(RenderObjectPreview(*store, 0, view, options, written).vertices, 24);  // the seam was split
    int differing = 0, drawn = 0;
    for (int y = 0; y < 160; ++y) {
        for (int x = 0; x < 160; ++x) {
            drawn += loaded.Pixel(x, y) != PREVIEW_BACKGROUND;
            differing += loaded.Pixel(x, y) != written.Pixel(x, y);
        }
    }
    EXPECT_GT(drawn, 2000);
    EXPECT_EQ(differing, 0);

    MeshObject& o = store->Objects[0];
    for (int i = 0; i < o.NumVertex; ++i) o.Normals[i] = {0.0f, 0.6f, 0.8f};
    for (const bool asWritten : {false, true}) {
        options.asWritten = asWritten;
        RenderObjectPreview(*store, 0, view, options, written);
        std::vector<std::uint32_t> colours;
        for (int y = 0; y < 160; ++y) {
            for (int x = 0; x < 160; ++x) {
                if (written.Pixel(x, y) != PREVIEW_BACKGROUND) colours.push_back(written.Pixel(x, y));
            }
        }
        ASSERT_FALSE(colours.empty());
        EXPECT_TRUE(std::all_of(colours.begin(), colours.end(), [&](std::uint32_t c) { return c == colours[0]; }))
            << "as written " << asWritten;
        EXPECT_TRUE(IsShadeOf(colours[0], PREVIEW_FACE_COLOUR));
    }
}

// A face whose corners have no usable normal (a zero one, as a vertex of no face gets)
// is lit by its own plane; its neighbours keep their smooth light.
TEST(PreviewShading, CornersWithoutANormalFallBackToTheFacesPlane) {
    auto store = LoadedStore(SphereFile(12, 8));
    PreviewOptions options;
    options.markSeams = false;
    PreviewImage smooth, flat;
    smooth.Resize(200, 200);
    flat.Resize(200, 200);
    options.flat = true;
    RenderObjectPreview(*store, 0, FRONT, options, flat);
    MeshObject& o = store->Objects[0];
    for (int i = 0; i < o.NumVertex; ++i) o.Normals[i] = {0.0f, 0.0f, 0.0f};
    options.flat = false;
    RenderObjectPreview(*store, 0, FRONT, options, smooth);
    int differing = 0;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 200; ++x) differing += smooth.Pixel(x, y) != flat.Pixel(x, y);
    }
    EXPECT_EQ(differing, 0);
}

// Two squares, one behind the other, both facing the viewer. The normals are short lines
// in their own colour; the far square's are hidden behind the near one, and shown when
// the near square is not drawn.
TEST(PreviewShading, NormalsAreDrawnWhereNoFaceHidesThem) {
    const std::vector<V3> v = {{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1},
                               {-1, 1, -1},  {1, 1, -1},  {1, 1, 1},  {-1, 1, 1}};
    const std::vector<F4> farFaces = {{4, 5, 6, 0}, {4, 6, 7, 0}};
    std::vector<F4> both = {{0, 1, 2, 0}, {0, 2, 3, 0}};
    both.insert(both.end(), farFaces.begin(), farFaces.end());
    const auto lines = [](const SceneStore& store, bool show, int inside) {
        PreviewOptions options;
        options.showNormals = show;
        PreviewImage image;
        image.Resize(200, 200);
        RenderObjectPreview(store, 0, FRONT, options, image);
        int count = 0;  // within `inside` pixels of the centre both ways
        for (int y = 100 - inside; y <= 100 + inside; ++y) {
            for (int x = 100 - inside; x <= 100 + inside; ++x) count += image.Pixel(x, y) == PREVIEW_NORMAL_COLOUR;
        }
        return count;
    };
    auto twoSquares = LoadedStore(File({Mdata({Mesh("Two", {PointArray(v), FaceArray(both)})})}));
    auto farOnly = LoadedStore(File({Mdata({Mesh("Far", {PointArray(v), FaceArray(farFaces)})})}));
    // The near square's half side on screen.
    PreviewImage plain;
    plain.Resize(200, 200);
    RenderObjectPreview(*twoSquares, 0, FRONT, plain);
    int half = 0;
    while (half < 100 && plain.Pixel(100 + half, 100) != PREVIEW_BACKGROUND) ++half;
    const int within = half * 9 / 10;
    EXPECT_EQ(lines(*twoSquares, false, 99), 0);
    EXPECT_GT(lines(*twoSquares, true, 99), 0);      // the near square's, at its corners
    EXPECT_EQ(lines(*twoSquares, true, within), 0);  // the far square's are hidden
    EXPECT_GT(lines(*farOnly, true, within), 0);     // and drawn with nothing in front
}

TEST(PreviewStats, RealFileCounts) {
    auto store = std::make_unique<SceneStore>();
    testing::LoadPath(*store, testing::TestDataPath("celestia/toutatis.3ds"));
    ASSERT_EQ(store->ObjectCount, 1);
    PreviewImage image;
    image.Resize(160, 120);
    const PreviewStats stats = RenderObjectPreview(*store, 0, PreviewView{}, image);
    EXPECT_EQ(stats.vertices, 6518);
    EXPECT_EQ(stats.faces, 12796);
    EXPECT_TRUE(stats.uvFromFile);
    EXPECT_EQ(stats.seamFaces, SpreadSeamFaces(store->Objects[0]));
    EXPECT_TRUE(IsShadeOf(image.Pixel(80, 60), PREVIEW_FACE_COLOUR) ||
                IsShadeOf(image.Pixel(80, 60), PREVIEW_SEAM_COLOUR));
}

}  // namespace
}  // namespace trivert

namespace trivert {
namespace {

std::uint32_t BigEndian32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) | (std::uint32_t{b[at + 2]} << 8) |
           b[at + 3];
}

// CRC-32 bit by bit, as the PNG format defines it.
std::uint32_t BitwiseCrc(const std::uint8_t* data, std::size_t n) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ ((crc & 1) ? 0xEDB88320u : 0u);
    }
    return ~crc;
}

struct DecodedPng {
    std::uint32_t width = 0, height = 0;
    std::vector<std::string> chunks;
    PreviewTexture pixels;  // decoded by stb_image
    // The colour at (x, y) as 0xRRGGBB.
    std::uint32_t Rgb(int x, int y) const { return pixels.Texel(0, x, y) & 0xFFFFFFu; }
};

// Reads back what the encoder writes: checks the signature, every chunk's length and CRC
// and the header (8-bit RGB), then decodes the pixels.
DecodedPng DecodePng(const std::vector<std::uint8_t>& png) {
    DecodedPng out;
    const std::vector<std::uint8_t> signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    EXPECT_TRUE(png.size() >= 8 && std::equal(signature.begin(), signature.end(), png.begin()));
    std::size_t at = 8;
    while (at + 12 <= png.size()) {
        const std::uint32_t length = BigEndian32(png, at);
        if (length > png.size() - at - 12) break;
        const std::string type(png.begin() + at + 4, png.begin() + at + 8);
        EXPECT_EQ(BitwiseCrc(png.data() + at + 4, length + 4), BigEndian32(png, at + 8 + length)) << type;
        out.chunks.push_back(type);
        if (type == "IHDR") {
            out.width = BigEndian32(png, at + 8);
            out.height = BigEndian32(png, at + 12);
            EXPECT_EQ(png[at + 16], 8);  // bit depth
            EXPECT_EQ(png[at + 17], 2);  // RGB
        }
        at += 12 + length;
    }
    EXPECT_EQ(at, png.size());
    EXPECT_TRUE(DecodeImageBytes(png, out.pixels));
    EXPECT_EQ(out.pixels.Width(), static_cast<int>(out.width));
    EXPECT_EQ(out.pixels.Height(), static_cast<int>(out.height));
    return out;
}

TEST(PreviewPng, HoldsThePixelsOfTheView) {
    auto store = LoadedStore(HalfSeamSquareFile());
    // A few pixels, and a view large enough for the encoder to choose among its row filters.
    for (auto [w, h] : {std::pair{7, 5}, std::pair{300, 200}}) {
        PreviewImage image;
        image.Resize(w, h);
        RenderObjectPreview(*store, 0, FRONT, image);
        const DecodedPng png = DecodePng(EncodePreviewPng(image));
        EXPECT_EQ(png.chunks, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
        ASSERT_EQ(png.width, static_cast<std::uint32_t>(w));
        ASSERT_EQ(png.height, static_cast<std::uint32_t>(h));
        ASSERT_EQ(png.pixels.Width(), w);
        ASSERT_EQ(png.pixels.Height(), h);
        int mismatches = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) mismatches += png.Rgb(x, y) != (image.Pixel(x, y) & 0xFFFFFFu);
        }
        EXPECT_EQ(mismatches, 0);
    }
}

TEST(PreviewPng, WritesTheFileOrSaysItCouldNot) {
    auto store = LoadedStore(CubeFile());
    PreviewImage image;
    image.Resize(20, 10);
    RenderObjectPreview(*store, 0, PreviewView{}, image);
    const std::string path = ::testing::TempDir() + "preview_png_test.png";
    ASSERT_TRUE(WritePreviewPng(image, path));
    std::FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    std::vector<std::uint8_t> bytes(1 << 16);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
    std::fclose(file);
    std::remove(path.c_str());
    EXPECT_EQ(bytes, EncodePreviewPng(image));

    EXPECT_FALSE(WritePreviewPng(image, ::testing::TempDir() + "no/such/folder/x.png"));
#ifndef _WIN32
    EXPECT_FALSE(WritePreviewPng(image, "/dev/full"));
#endif
    PreviewImage empty;
    EXPECT_TRUE(EncodePreviewPng(empty).empty());
    EXPECT_FALSE(WritePreviewPng(empty, path));
}

}  // namespace
}  // namespace trivert

namespace trivert {
namespace {

// trivert-cli --render: the picture shows the store as each step leaves it.
class RenderCli : public ::testing::Test {
protected:
    void SetUp() override {
        dir = ::testing::TempDir() + "trivert_render_" + std::to_string(os::ProcessId()) + "/";
        std::filesystem::create_directories(dir);
        // A square whose two triangles both cross the seam; one save repairs both.
        const std::vector<V3> v = {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}};
        const std::vector<UV2> uv = {{0.1f, 0}, {0.9f, 0}, {0.9f, 1}, {0.1f, 1}};
        const Bytes bytes =
            File({Mdata({Mesh("Square", {PointArray(v), TexVerts(uv), FaceArray({{0, 1, 2, 0}, {0, 2, 3, 0}})})})});
        std::FILE* f = std::fopen((dir + "square.3ds").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    testing::ProcessResult Cli(std::vector<std::string> args) {
        args.insert(args.begin(), {TRIVERT_CLI_PATH, dir + "square.3ds"});
        return testing::RunProcess(args, dir);
    }
    // The centre pixel of a picture the CLI wrote.
    std::uint32_t CentrePixel(const std::string& name) {
        std::FILE* f = std::fopen((dir + name).c_str(), "rb");
        if (f == nullptr) return 0;
        std::vector<std::uint8_t> bytes(4 << 20);
        bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
        std::fclose(f);
        const DecodedPng png = DecodePng(bytes);
        EXPECT_EQ(png.width, 640u);
        EXPECT_EQ(png.height, 480u);
        if (png.pixels.Width() != 640 || png.pixels.Height() != 480) return 0;
        return 0xFF000000u | png.Rgb(320, 240);
    }
    std::string dir;
};

TEST_F(RenderCli, PicturesFollowTheSavesBeforeThem) {
    const auto r =
        Cli({"--render", "Square", "before.png", "--wrap", "0", "--zeb", "out.zeb", "--render", "0", "after.png"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(IsShadeOf(CentrePixel("before.png"), PREVIEW_SEAM_COLOUR));
    EXPECT_TRUE(IsShadeOf(CentrePixel("after.png"), PREVIEW_FACE_COLOUR));
}

// --as-written draws the split on a copy: the seam faces show repaired, and the save
// after it writes the same bytes as one without the render.
TEST_F(RenderCli, AsWrittenShowsTheSplitAndLeavesTheStore) {
    auto r = Cli({"--wrap", "0", "--as-written", "--render", "0", "written.png", "--zeb", "with.zeb"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(IsShadeOf(CentrePixel("written.png"), PREVIEW_FACE_COLOUR));
    r = Cli({"--wrap", "0", "--zeb", "without.zeb"});
    EXPECT_EQ(r.status, 0) << r.err;
    const auto bytes = [&](const std::string& name) {
        std::FILE* f = std::fopen((dir + name).c_str(), "rb");
        std::vector<char> b(1 << 16);
        b.resize(f ? std::fread(b.data(), 1, b.size(), f) : 0);
        if (f) std::fclose(f);
        return b;
    };
    EXPECT_FALSE(bytes("with.zeb").empty());
    EXPECT_EQ(bytes("with.zeb"), bytes("without.zeb"));

    // Without UVMap the file carries no coordinates: drawn untextured even with --textured.
    r = Cli(
        {"--wrap", "0", "--no-uvmap", "0", "--as-written", "--textured", "--no-seams", "--render", "0", "plain.png"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(IsShadeOf(CentrePixel("plain.png"), PREVIEW_FACE_COLOUR));
}

TEST_F(RenderCli, TexturedSaysWhichImageItUsed) {
    // The square's file has no material: the checker, and the reason on standard output.
    auto r = Cli({"--textured", "--no-seams", "--render", "Square", "checker.png"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Square: texture no image in the material — checker\n");
    const std::uint32_t checker = CentrePixel("checker.png");
    EXPECT_FALSE(IsShadeOf(checker, PREVIEW_FACE_COLOUR));
    EXPECT_FALSE(IsShadeOf(checker, PREVIEW_SEAM_COLOUR));

    // test1.3ds names CWALL02.JPG; the file beside it is CWALL02.jpg.
    const std::string input = testing::TestDataPath("assimp/test1.3ds");
    r = testing::RunProcess({TRIVERT_CLI_PATH, input, "--textured", "--render", "Box02", "wall.png"}, dir);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Box02: texture CWALL02.JPG: found as CWALL02.jpg\n");
    r = testing::RunProcess({TRIVERT_CLI_PATH, input, "--render", "Box02", "flat.png"}, dir);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    std::vector<std::uint8_t> wall(1 << 21), flat(1 << 21);
    for (auto [name, buffer] : {std::pair{"wall.png", &wall}, std::pair{"flat.png", &flat}}) {
        std::FILE* f = std::fopen((dir + name).c_str(), "rb");
        ASSERT_NE(f, nullptr) << name;
        buffer->resize(std::fread(buffer->data(), 1, buffer->size(), f));
        std::fclose(f);
    }
    // Two whole views, and the texture changes what they show.
    const DecodedPng wallPng = DecodePng(wall), flatPng = DecodePng(flat);
    ASSERT_EQ(wallPng.pixels.Width(), 640);
    ASSERT_EQ(flatPng.pixels.Width(), 640);
    ASSERT_EQ(wallPng.pixels.Height(), 480);
    ASSERT_EQ(flatPng.pixels.Height(), 480);
    int differing = 0;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) differing += wallPng.Rgb(x, y) != flatPng.Rgb(x, y);
    }
    EXPECT_GT(differing, 0);

    r = Cli({"--help"});
    for (const char* option : {"--textured", "--as-written", "--no-seams", "--render"}) {
        EXPECT_NE(r.out.find(option), std::string::npos) << option;
    }
}

// --render lights by the vertex normals unless --flat; --normals adds the normal lines.
TEST_F(RenderCli, FlatAndNormalsChangeTheLightAndAddTheLines) {
    const Bytes sphere = SphereFile(12, 8);
    std::FILE* f = std::fopen((dir + "sphere.3ds").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(sphere.data(), 1, sphere.size(), f);
    std::fclose(f);
    struct Case {
        const char* picture;
        std::vector<std::string> options;
    };
    const Case cases[] = {{"smooth.png", {}}, {"flat.png", {"--flat"}}, {"normals.png", {"--normals"}}};
    std::map<std::string, DecodedPng> pictures;
    for (const Case& c : cases) {
        std::vector<std::string> args = {TRIVERT_CLI_PATH, dir + "sphere.3ds", "--no-seams"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.insert(args.end(), {"--render", "0", c.picture});
        const auto r = testing::RunProcess(args, dir);
        ASSERT_EQ(r.status, 0) << r.err;
        f = std::fopen((dir + c.picture).c_str(), "rb");
        ASSERT_NE(f, nullptr) << c.picture;
        std::vector<std::uint8_t> bytes(4 << 20);
        bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
        std::fclose(f);
        pictures.emplace(c.picture, DecodePng(bytes));
        ASSERT_EQ(pictures.at(c.picture).pixels.Width(), 640);
    }
    // The same object in every picture, each drawn as asked: as the renderer draws it here.
    auto store = LoadedStore(sphere);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        PreviewOptions options;
        options.markSeams = false;
        options.flat = c.options == std::vector<std::string>{"--flat"};
        options.showNormals = c.options == std::vector<std::string>{"--normals"};
        PreviewImage image;
        image.Resize(640, 480);
        RenderObjectPreview(*store, 0, PreviewView{}, options, image);
        int differing = 0;
        for (int y = 0; y < 480; ++y) {
            for (int x = 0; x < 640; ++x)
                differing += pictures.at(c.picture).Rgb(x, y) != (image.Pixel(x, y) & 0xFFFFFFu);
        }
        EXPECT_EQ(differing, 0);
    }
    const auto differ = [&](const char* a, const char* b) {
        int n = 0;
        for (int y = 0; y < 480; ++y) {
            for (int x = 0; x < 640; ++x) n += pictures.at(a).Rgb(x, y) != pictures.at(b).Rgb(x, y);
        }
        return n;
    };
    EXPECT_GT(differ("smooth.png", "flat.png"), 10000);
    EXPECT_GT(differ("smooth.png", "normals.png"), 100);
    const auto r = Cli({"--help"});
    for (const char* option : {"--flat", "--normals"}) EXPECT_NE(r.out.find(option), std::string::npos) << option;
}

TEST_F(RenderCli, UsageAndWriteErrors) {
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* err;
    };
    const Case cases[] = {
        {{"--render", "0,Square", "x.png"}, 2, "--render draws one object"},
        {{"--render", "Nothing", "x.png"}, 2, "no loaded object is named 'Nothing'"},
        {{"--render", "0"}, 2, "--render needs an object and a picture path"},
        {{"--render", "0", "missing/x.png"}, 1, "I/O Error: Can't write this File"},
    };
    for (const Case& c : cases) {
        const auto r = Cli(c.args);
        EXPECT_EQ(r.status, c.status) << c.args[1];
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
    EXPECT_FALSE(std::filesystem::exists(dir + "x.png"));
}

}  // namespace
}  // namespace trivert
