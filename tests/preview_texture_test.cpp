// The textured preview: finding a material's image, the texture's sampling and levels,
// texture mapping checked pixel by pixel, the as-written view, and clipping at every
// edge of a target that lies inside a guarded buffer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "geometry/Geometry.h"
#include "imagedecode/ImageDecode.h"
#include "preview/Preview.h"
#include "preview/Raster.h"
#include "preview/TextureLookup.h"
#include "save/Save.h"
#include "support/Build3ds.h"
#include "support/LoadHelpers.h"

namespace trivert {
namespace {

namespace fs = std::filesystem;
using namespace build3ds;
using testing::LoadedStore;

constexpr std::uint32_t RED_PIXEL = 0xFFFF0000u, GREEN = 0xFF00FF00u, BLUE = 0xFF0000FFu, WHITE = 0xFFFFFFFFu;

// A texture from 0xAARRGGBB texels, rows from the top.
PreviewTexture Texture(const std::vector<std::uint32_t>& texels, int width) {
    return PreviewTexture::FromArgb32(texels.data(), width, static_cast<int>(texels.size()) / width, width);
}

class TemporaryFolder : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::path(::testing::TempDir()) / ("trivert_texture_" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    void Put(const std::string& name, const std::string& bytes = "x") {
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }
    fs::path dir;
};

using TextureLookup = TemporaryFolder;

TEST_F(TextureLookup, MatchesCaseInsensitivelyThenTriesOtherImageExtensions) {
    for (const char* name : {"exact.bmp", "CWALL02.jpg", "TEST.png", "pic.gif", "PIC.png", "notes.txt"}) Put(name);
    fs::create_directories(dir / "folder.jpg");  // folders are never images
    struct Case {
        const char* name;
        TextureFind how;
        const char* found;
    };
    const Case cases[] = {
        {"exact.bmp", TextureFind::Exact, "exact.bmp"},
        {"CWALL02.JPG", TextureFind::OtherCase, "CWALL02.jpg"},
        {"cwall02.jpg", TextureFind::OtherCase, "CWALL02.jpg"},
        {"C:\\MAPS\\CWALL02.JPG", TextureFind::OtherCase, "CWALL02.jpg"},  // folders of the making machine
        {"maps/exact.bmp", TextureFind::Exact, "exact.bmp"},
        {"TEST.GIF", TextureFind::OtherExtension, "TEST.png"},
        {"test.tga", TextureFind::OtherExtension, "TEST.png"},
        {"TEST", TextureFind::OtherExtension, "TEST.png"},
        {"PIC.GIF", TextureFind::OtherCase, "pic.gif"},  // the name in another case beats another extension
        {"notes.png", TextureFind::Missing, ""},         // .txt is no image extension
        {"FOLDER.GIF", TextureFind::Missing, ""},
        {"MISSING.JPG", TextureFind::Missing, ""},
        {"", TextureFind::NoName, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TextureLocation found = FindTextureFile(dir, c.name);
        EXPECT_EQ(found.how, c.how);
        EXPECT_EQ(found.name, c.name);
        EXPECT_EQ(found.path, *c.found ? dir / c.found : fs::path());
    }
    EXPECT_EQ(FindTextureFile(dir / "no such folder", "exact.bmp").how, TextureFind::Missing);
}

TEST(TextureStatus, SaysWhatWasFoundOrWhyTheCheckerStandsIn) {
    const fs::path folder = "/data";
    struct Case {
        TextureLocation location;
        bool decoded;
        const char* text;
    };
    const Case cases[] = {
        {{TextureFind::OtherCase, "CWALL02.JPG", folder / "CWALL02.jpg"}, true, "CWALL02.JPG: found as CWALL02.jpg"},
        {{TextureFind::OtherExtension, "TEST.GIF", folder / "TEST.png"}, true, "TEST.GIF: found as TEST.png"},
        {{TextureFind::Exact, "a.png", folder / "a.png"}, true, "a.png: found"},
        {{TextureFind::Missing, "TEST.GIF", {}}, false, "TEST.GIF: not found — checker"},
        {{TextureFind::Exact, "BAD.PNG", folder / "BAD.PNG"},
         false,
         "BAD.PNG: found as BAD.PNG, cannot be read — checker"},
        {{TextureFind::NoName, "", {}}, false, "no image in the material — checker"},
    };
    for (const Case& c : cases) EXPECT_EQ(TextureStatusText(c.location, c.decoded), c.text);
}

// A one-face object whose material names `image`, loaded as if from `folder`.
std::unique_ptr<SceneStore> ObjectNaming(const fs::path& folder, const std::string& image) {
    const std::vector<V3> v = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    auto store =
        LoadedStore(File({Mdata({MatEntry({MatName("Wall"), TexMap({MapName(image)})}),
                                 Mesh("Tri", {PointArray(v), FaceArray({{0, 1, 2, 0}}, {MatGroup("Wall", {0})})})})}));
    StorePath(store->LoadedFileName, (folder / "scene.3ds").string());
    return store;
}

using ObjectTextures = TemporaryFolder;

TEST_F(ObjectTextures, DecodedImageOrCheckerWithTheReason) {
    // A real image of the shared test data, linked in under another case, and an
    // image file that holds no image.
    std::error_code linkError;
    fs::create_symlink(testing::TestDataPath("assimp/test.png"), dir / "Real.PNG", linkError);
    if (linkError) GTEST_SKIP() << "this system does not let the test make a symbolic link: " << linkError.message();
    Put("broken.png", "not an image at all");
    struct Case {
        const char* image;
        bool fromFile;
        const char* status;
    };
    const Case cases[] = {
        {"REAL.GIF", true, "REAL.GIF: found as Real.PNG"},
        {"BROKEN.PNG", false, "BROKEN.PNG: found as broken.png, cannot be read — checker"},
        {"GONE.TGA", false, "GONE.TGA: not found — checker"},
    };
    const PreviewTexture checker = PreviewTexture::Checker();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.image);
        auto store = ObjectNaming(dir, c.image);
        ASSERT_EQ(ObjectTextureName(*store, 0), c.image);
        const ObjectTexture found = LoadObjectTexture(*store, 0, DecodeImageFile);
        EXPECT_EQ(found.fromFile, c.fromFile);
        EXPECT_EQ(found.status, c.status);
        ASSERT_FALSE(found.texture.Empty());
        EXPECT_EQ(found.texture.Width() == checker.Width() && found.texture.Texel(0, 5, 5) == checker.Texel(0, 5, 5),
                  !c.fromFile);
    }
}

// The real files: test1.3ds names its images in upper case, the files are lower case.
TEST(ObjectTexturesReal, SharedTestFilesFindTheirImages) {
    auto store = std::make_unique<SceneStore>();
    testing::LoadPath(*store, testing::TestDataPath("assimp/test1.3ds"));
    ASSERT_GE(store->ObjectCount, 2);
    ObjectTexture found = LoadObjectTexture(*store, 1, DecodeImageFile);
    EXPECT_EQ(found.status, "CWALL02.JPG: found as CWALL02.jpg");
    EXPECT_TRUE(found.fromFile);
    EXPECT_GT(found.texture.Width(), 8);

    testing::LoadPath(*store, testing::TestDataPath("assimp/cube_with_diffuse_texture.3DS"));
    found = LoadObjectTexture(*store, 0, DecodeImageFile);
    EXPECT_EQ(found.status, "TEST.PNG: found as test.png");
    EXPECT_TRUE(found.fromFile);
}

TEST(PreviewTextureSampling, UAcrossVUpRepeatingNearestAndBilinear) {
    // Rows from the top: red green / blue white. v = 0 is the bottom row.
    const PreviewTexture t = Texture({RED_PIXEL, GREEN, BLUE, WHITE}, 2);
    struct Case {
        float u, v;
        std::uint32_t nearest;
    };
    for (const Case c : {Case{0.25f, 0.75f, RED_PIXEL}, Case{0.75f, 0.75f, GREEN}, Case{0.25f, 0.25f, BLUE},
                         Case{0.75f, 0.25f, WHITE}, Case{1.25f, 0.25f, BLUE}, Case{-0.25f, 1.75f, GREEN}}) {
        EXPECT_EQ(t.Sample(c.u, c.v, 0, false), c.nearest) << c.u << "," << c.v;
        EXPECT_EQ(t.Sample(c.u, c.v, 0, true), c.nearest) << c.u << "," << c.v;  // texel centres
    }
    // Halfway between the red and green centres, and across the repeat edge.
    EXPECT_EQ(t.Sample(0.5f, 0.75f, 0, true), 0xFF808000u);
    EXPECT_EQ(t.Sample(0.0f, 0.75f, 0, true), 0xFF808000u);
    EXPECT_EQ(t.Sample(std::nanf(""), 0.5f, 0, true), RED_PIXEL);
    EXPECT_EQ(t.Sample(3e9f, 0.25f, 0, false), BLUE);  // far beyond 1, still repeating

    // Levels halve down to one texel, each the mean of four.
    ASSERT_EQ(t.Levels(), 2);
    EXPECT_EQ(t.LevelWidth(1), 1);
    EXPECT_EQ(t.Texel(1, 0, 0), 0xFF808080u);
    EXPECT_EQ(t.Sample(0.1f, 0.9f, 7, false), 0xFF808080u);  // clamped to the last level
    EXPECT_TRUE(PreviewTexture::FromRgba(nullptr, 2, 2).Empty());
    const std::uint32_t four[4] = {RED_PIXEL, RED_PIXEL, RED_PIXEL, RED_PIXEL};
    EXPECT_TRUE(PreviewTexture::FromArgb32(four, 0, 2, 2).Empty());
    EXPECT_TRUE(PreviewTexture::FromArgb32(four, 2, 2, 1).Empty());  // stride below the width
}

constexpr PreviewView FRONT{0.0f, 0.0f, 1.0f};

// A square facing the viewer at yaw and pitch 0 (the file's x-z plane), corners given
// u and v, with its own material so that nothing else is involved.
Bytes SquareFile(const std::vector<UV2>& uv) {
    const std::vector<V3> v = {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}};
    return File({Mdata({Mesh("Square", {PointArray(v), TexVerts(uv), FaceArray({{0, 1, 2, 0}, {0, 2, 3, 0}})})})});
}

// The drawn columns and rows of the image (non-background bounding box).
struct Extent {
    int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
};
Extent DrawnExtent(const PreviewImage& image) {
    Extent e;
    for (int y = 0; y < image.Height(); ++y) {
        for (int x = 0; x < image.Width(); ++x) {
            if (image.Pixel(x, y) == PREVIEW_BACKGROUND) continue;
            e.left = std::min(e.left, x), e.right = std::max(e.right, x);
            e.top = std::min(e.top, y), e.bottom = std::max(e.bottom, y);
        }
    }
    return e;
}

// Every drawn pixel of a face-on square with a 2 x 2 texture of pure colours is its
// quadrant's texel under one light factor: a channel is 0 where the texel's is, and the
// lit value where the texel's is 255. (Both faces span u 0 .. 1, so both count as seam
// faces; they are left unmarked here.)
TEST(PreviewTexturing, FaceOnSquareShowsEachTexelInItsQuadrant) {
    auto store = LoadedStore(SquareFile({{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
    const PreviewTexture texture = Texture({RED_PIXEL, GREEN, BLUE, WHITE}, 2);  // rows from the top
    PreviewOptions options;
    options.texture = &texture;
    options.bilinear = false;
    options.markSeams = false;
    PreviewImage image;
    image.Resize(120, 100);
    const PreviewStats stats = RenderObjectPreview(*store, 0, FRONT, options, image);
    EXPECT_TRUE(stats.textured);
    EXPECT_EQ(stats.seamFaces, 2);
    const Extent e = DrawnExtent(image);
    ASSERT_GT(e.right - e.left, 40);
    const double midX = (e.left + e.right + 1) * 0.5, midY = (e.top + e.bottom + 1) * 0.5;
    EXPECT_NEAR(midX, 60.0, 0.6);
    EXPECT_NEAR(midY, 50.0, 0.6);
    const std::uint32_t lit = (image.Pixel(e.right, e.bottom) >> 16) & 0xFF;  // white, bottom right
    EXPECT_GE(lit, static_cast<std::uint32_t>(255 * PREVIEW_AMBIENT));
    int wrong = 0;
    for (int y = e.top; y <= e.bottom; ++y) {
        for (int x = e.left; x <= e.right; ++x) {
            const bool right = x + 0.5 > midX, bottom = y + 0.5 > midY;
            const std::uint32_t texel = bottom ? (right ? WHITE : BLUE) : (right ? GREEN : RED_PIXEL);
            std::uint32_t expected = 0xFF000000u;
            for (int shift : {16, 8, 0}) expected |= (((texel >> shift) & 0xFF) ? lit : 0u) << shift;
            wrong += image.Pixel(x, y) != expected;
        }
    }
    EXPECT_EQ(wrong, 0);
}

// Tilted away at the top, the square's middle line (v = 0.5) passes through the centre
// of the image; interpolating v linearly on screen would put it where the top and
// bottom edges' midpoint is, several pixels lower.
TEST(PreviewTexturing, InterpolationIsPerspectiveCorrect) {
    auto store = LoadedStore(SquareFile({{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
    const PreviewTexture texture = Texture({RED_PIXEL, BLUE}, 1);  // red above v = 0.5
    PreviewOptions options;
    options.texture = &texture;
    options.bilinear = false;
    options.markSeams = false;
    PreviewImage image;
    image.Resize(200, 200);
    RenderObjectPreview(*store, 0, PreviewView{0.0f, -0.8f, 1.0f}, options, image);
    const Extent e = DrawnExtent(image);
    const double screenMidpoint = (e.top + e.bottom + 1) * 0.5;
    ASSERT_GT(screenMidpoint - 100.0, 4.0);  // the perspective is strong enough to tell
    for (int x : {90, 100, 110}) {
        EXPECT_EQ(image.Pixel(x, 97) & 0x00FF00FF, image.Pixel(x, 97) & 0x00FF0000) << "red above the centre";
        EXPECT_NE(image.Pixel(x, 97) & 0x00FF0000, 0u);
        EXPECT_EQ(image.Pixel(x, 103) & 0x00FF0000, 0u) << "blue below it";
        EXPECT_NE(image.Pixel(x, 103) & 0x000000FF, 0u);
    }
}

// Red, green, blue, white across u; the colour at 1/4 and 3/4 of the square's width.
std::pair<std::uint32_t, std::uint32_t> QuarterColours(const SceneStore& store, const PreviewOptions& options) {
    PreviewImage image;
    image.Resize(160, 120);
    RenderObjectPreview(store, 0, FRONT, options, image);
    const Extent e = DrawnExtent(image);
    const int y = (e.top + e.bottom) / 2;
    const int w = e.right - e.left + 1;
    const auto unlit = [](std::uint32_t p) {  // which channels are on
        return 0xFF000000u | ((p & 0xFF0000) ? 0xFF0000u : 0) | ((p & 0xFF00) ? 0xFF00u : 0) | ((p & 0xFF) ? 0xFFu : 0);
    };
    return {unlit(image.Pixel(e.left + w / 4, y)), unlit(image.Pixel(e.left + 3 * w / 4, y))};
}

// A square whose faces both cross the seam (u 0.8 on the left, 0.2 on the right): as
// loaded, u runs back from 0.8 to 0.2 through the middle of the texture; as written with
// Wrap, it runs on from 0.8 to 1.2, across the repeat. The store itself stays as it was.
TEST(PreviewTexturing, SeamFaceBeforeAndAfterTheSplitOnACopy) {
    auto store = LoadedStore(SquareFile({{0.8f, 0}, {0.2f, 0}, {0.2f, 1}, {0.8f, 1}}));
    const PreviewTexture texture = Texture({RED_PIXEL, GREEN, BLUE, WHITE}, 4);
    PreviewOptions options;
    options.texture = &texture;
    options.bilinear = false;
    options.markSeams = false;
    using Colours = std::pair<std::uint32_t, std::uint32_t>;
    EXPECT_EQ(QuarterColours(*store, options), Colours(BLUE, GREEN));  // u 0.65, 0.35

    const MeshObject& o = store->Objects[0];
    const std::vector<TexCoord> uvBefore(o.UV.get(), o.UV.get() + o.VertexCapacity);
    const std::vector<Face> facesBefore(o.Faces.get(), o.Faces.get() + o.FaceCapacity);
    options.asWritten = true;
    EXPECT_EQ(QuarterColours(*store, options), Colours(BLUE, GREEN)) << "Wrap off: written as loaded";
    store->Rows[0].Wrap = 1;
    EXPECT_EQ(QuarterColours(*store, options), Colours(WHITE, RED_PIXEL));  // u 0.95, 1.05
    EXPECT_EQ(CountPreviewStats(*store, 0, options).vertices, 6);
    EXPECT_EQ(CountPreviewStats(*store, 0, options).seamFaces, 0);

    // Nothing of the store moved: the same counts, coordinates and faces as loaded.
    EXPECT_EQ(o.NumVertex, 4);
    EXPECT_EQ(o.SplitCount, 0);
    EXPECT_EQ(0, std::memcmp(uvBefore.data(), o.UV.get(), uvBefore.size() * sizeof(TexCoord)));
    EXPECT_EQ(0, std::memcmp(facesBefore.data(), o.Faces.get(), facesBefore.size() * sizeof(Face)));
    EXPECT_EQ(CountPreviewStats(*store, 0).seamFaces, 2);
    options.asWritten = false;
    EXPECT_EQ(QuarterColours(*store, options), Colours(BLUE, GREEN));

    // The copy is what a save writes: after a real split the as-loaded view matches.
    SplitWrapSeams(*store);
    EXPECT_EQ(QuarterColours(*store, options), Colours(WHITE, RED_PIXEL));
}

// With UVMap off the file carries no coordinates: as written, the object is drawn flat.
TEST(PreviewTexturing, AsWrittenWithoutUVMapIsUntextured) {
    auto store = LoadedStore(SquareFile({{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
    const PreviewTexture texture = Texture({RED_PIXEL, GREEN, BLUE, WHITE}, 2);
    PreviewOptions options;
    options.texture = &texture;
    options.asWritten = true;
    options.markSeams = false;
    store->Rows[0].UVMap = 0;
    PreviewImage image;
    image.Resize(100, 100);
    const PreviewStats stats = RenderObjectPreview(*store, 0, FRONT, options, image);
    EXPECT_FALSE(stats.textured);
    EXPECT_FALSE(stats.uvWritten);
    const Extent e = DrawnExtent(image);
    EXPECT_EQ(image.Pixel(e.left + 2, e.top + 2), image.Pixel(e.right - 2, e.bottom - 2));
    EXPECT_EQ(image.Pixel(e.left + 2, e.top + 2),
              ShadeColour(PREVIEW_FACE_COLOUR,
                          PREVIEW_AMBIENT + (1 - PREVIEW_AMBIENT) * 0.75f /
                                                std::sqrt(0.35f * 0.35f + 0.55f * 0.55f + 0.75f * 0.75f)));
}

// A face far smaller on screen than its texture is drawn from a coarser level: a
// one-texel checker of black and white averages to grey instead of flickering between
// the two.
TEST(PreviewTexturing, SmallFacesUseCoarserLevels) {
    std::vector<std::uint32_t> texels(64 * 64);
    for (int i = 0; i < 64 * 64; ++i) texels[i] = ((i % 64 + i / 64) % 2) ? WHITE : 0xFF000000u;
    const PreviewTexture texture = Texture(texels, 64);
    auto store = LoadedStore(SquareFile({{0, 0}, {8, 0}, {8, 8}, {0, 8}}));  // 512 texels across
    PreviewOptions options;
    options.texture = &texture;
    options.markSeams = false;
    PreviewImage image;
    image.Resize(64, 64);
    RenderObjectPreview(*store, 0, FRONT, options, image);
    const Extent e = DrawnExtent(image);
    for (int y = e.top + 1; y < e.bottom; ++y) {
        for (int x = e.left + 1; x < e.right; ++x) {
            const int red = (image.Pixel(x, y) >> 16) & 0xFF;
            ASSERT_GT(red, 30) << x << "," << y;
            ASSERT_LT(red, 200) << x << "," << y;
        }
    }
}

// A target inside a larger buffer: a margin of guard words on every side that no
// drawing may touch.
struct GuardedTarget {
    static constexpr int MARGIN = 40;
    static constexpr std::uint32_t GUARD = 0xDEADBEEFu;
    GuardedTarget(int width, int height)
        : stride(width + 2 * MARGIN),
          pixels(static_cast<std::size_t>(stride) * (height + 2 * MARGIN), GUARD),
          depth(pixels.size(), -1.0f) {
        target = {pixels.data() + MARGIN * stride + MARGIN, depth.data() + MARGIN * stride + MARGIN, width, height,
                  stride};
    }
    // Guard words changed, and pixels inside left at the guard value.
    int TouchedGuards() const {
        int touched = 0;
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            const int y = static_cast<int>(i / stride) - MARGIN, x = static_cast<int>(i % stride) - MARGIN;
            const bool inside = x >= 0 && x < target.width && y >= 0 && y < target.height;
            touched += !inside && (pixels[i] != GUARD || depth[i] != -1.0f);
        }
        return touched;
    }
    std::ptrdiff_t stride;
    std::vector<std::uint32_t> pixels;
    std::vector<float> depth;
    RasterTarget target;
};

// Triangles reaching past each edge by a few pixels, past all of them, and far away:
// they fill the target up to its edges and write nothing outside it.
TEST(PreviewClipping, TrianglesPastEveryEdgeStayInsideTheTarget) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        RasterVertex a, b, c;
        int x, y;  // a pixel inside the target that the triangle covers
    };
    const Case cases[] = {
        {"right", {20, 5, 1, 0, 0}, {70, 25, 1, 0, 0}, {20, 45, 1, 0, 0}, 49, 25},
        {"left", {-20, 25, 1, 0, 0}, {30, 5, 1, 0, 0}, {30, 45, 1, 0, 0}, 0, 25},
        {"top", {5, -15, 1, 0, 0}, {45, 20, 1, 0, 0}, {5, 20, 1, 0, 0}, 10, 0},
        {"bottom", {5, 10, 1, 0, 0}, {45, 10, 1, 0, 0}, {25, 70, 1, 0, 0}, 25, 39},
        {"all round", {-30, -30, 1, 0, 0}, {200, -30, 1, 0, 0}, {-30, 200, 1, 0, 0}, 49, 0},
        {"huge", {-3e38f, -3e38f, 1, 0, 0}, {3e38f, 0, 1, 0, 0}, {0, 3e38f, 1, 0, 0}, 25, 20},
        {"infinite", {-inf, 0, 1, 0, 0}, {60, 20, 1, 0, 0}, {0, 60, 1, 0, 0}, -1, -1},
    };
    const PreviewTexture texture = Texture({RED_PIXEL, GREEN, BLUE, WHITE}, 2);
    for (const bool textured : {false, true}) {
        for (const Case& c : cases) {
            for (const bool smooth : {false, true}) {
                SCOPED_TRACE(::testing::Message()
                             << c.what << (textured ? " textured" : " untextured") << (smooth ? " smooth" : " flat"));
                GuardedTarget g(50, 40);
                for (int y = 0; y < 40; ++y) {
                    std::fill_n(g.target.pixels + y * g.stride, 50, PREVIEW_BACKGROUND);
                    std::fill_n(g.target.depth + y * g.stride, 50, 0.0f);
                }
                RasterShade shade;
                shade.colour = WHITE;
                shade.texture = textured ? &texture : nullptr;
                shade.smooth = smooth;
                shade.cornerLight[1] = 0.5f;
                FillTriangle(c.a, c.b, c.c, shade, g.target);
                EXPECT_EQ(g.TouchedGuards(), 0);
                if (c.x >= 0) {
                    EXPECT_NE(g.target.pixels[c.y * g.stride + c.x], PREVIEW_BACKGROUND);
                }
            }
        }
    }
}

// A smooth triangle blends its corners' light across the face: each corner's light
// shows next to it, whichever way round the corners are given on screen; a flat one
// has one light throughout.
TEST(PreviewShadingRaster, CornerLightsBlendAcrossTheFaceInEitherWinding) {
    const RasterVertex a{2, 2, 1, 0, 0}, b{122, 2, 1, 0, 0}, c{2, 122, 1, 0, 0};
    const float lights[3] = {0.3f, 0.6f, 1.0f};
    const std::pair<int, int> near[3] = {{3, 3}, {119, 3}, {3, 119}};  // next to a, b and c
    for (const bool reversed : {false, true}) {
        for (const bool smooth : {true, false}) {
            SCOPED_TRACE(::testing::Message() << (reversed ? "a, c, b" : "a, b, c") << (smooth ? " smooth" : " flat"));
            std::vector<std::uint32_t> pixels(128 * 128, PREVIEW_BACKGROUND);
            std::vector<float> depth(128 * 128, 0.0f);
            const RasterTarget target{pixels.data(), depth.data(), 128, 128, 128};
            RasterShade shade;
            shade.colour = WHITE;
            shade.light = 0.5f;
            shade.smooth = smooth;
            shade.cornerLight[0] = lights[0];
            shade.cornerLight[1] = reversed ? lights[2] : lights[1];
            shade.cornerLight[2] = reversed ? lights[1] : lights[2];
            FillTriangle(a, reversed ? c : b, reversed ? b : c, shade, target);
            for (int corner = 0; corner < 3; ++corner) {
                const auto [x, y] = near[corner];
                const int green = static_cast<int>((pixels[y * 128 + x] >> 8) & 0xFF);
                const int expected = static_cast<int>(255 * (smooth ? lights[corner] : 0.5f));
                EXPECT_NEAR(green, expected, 6) << "corner " << corner;
            }
        }
    }
}

// Segments past every edge, all round and far away draw inside the target only; one
// inside draws both its ends.
TEST(PreviewClipping, LinesPastEveryEdgeStayInsideTheTarget) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        RasterVertex a, b;
        std::vector<std::pair<int, int>> covered;  // pixels inside the target that the segment covers
    };
    const Case cases[] = {
        {"inside", {3.5f, 4.5f, 1, 0, 0}, {40.5f, 30.5f, 1, 0, 0}, {{3, 4}, {40, 30}}},
        {"right", {20, 5, 1, 0, 0}, {90, 5, 1, 0, 0}, {{49, 5}}},
        {"left", {-30, 25, 1, 0, 0}, {30, 25, 1, 0, 0}, {{0, 25}}},
        {"top and bottom", {10.5f, -60, 1, 0, 0}, {10.5f, 100, 1, 0, 0}, {{10, 0}, {10, 39}}},
        {"diagonal through", {-100, -100, 1, 0, 0}, {200, 200, 1, 0, 0}, {{20, 20}}},
        {"huge", {-3e38f, 20, 1, 0, 0}, {3e38f, 20, 1, 0, 0}, {}},
        {"long", {-3e6f, 20.5f, 1, 0, 0}, {3e6f, 20.5f, 1, 0, 0}, {{0, 20}, {25, 20}, {49, 20}}},
        {"infinite", {-inf, 0, 1, 0, 0}, {20, 20, 1, 0, 0}, {}},
        {"outside", {-10, -10, 1, 0, 0}, {-5, 60, 1, 0, 0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GuardedTarget g(50, 40);
        for (int y = 0; y < 40; ++y) {
            std::fill_n(g.target.pixels + y * g.stride, 50, PREVIEW_BACKGROUND);
            std::fill_n(g.target.depth + y * g.stride, 50, 0.0f);
        }
        DrawLine(c.a, c.b, WHITE, g.target);
        EXPECT_EQ(g.TouchedGuards(), 0);
        for (const auto& [x, y] : c.covered) EXPECT_EQ(g.target.pixels[y * g.stride + x], WHITE) << x << "," << y;
    }
}

// The whole renderer, zoomed in on objects with hostile positions, stays inside.
TEST(PreviewClipping, ZoomedAndHostileObjectsStayInsideTheTarget) {
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<V3> v = {{-1, 0, -1},           {1, 0, -1},        {1, 0, 1}, {-1, 0, 1}, {inf, 0, 0},
                               {std::nanf(""), 0, 0}, {3e38f, 0, -3e38f}};
    const std::vector<F4> faces = {{0, 1, 2, 0}, {0, 2, 3, 0}, {0, 4, 1, 0}, {5, 2, 3, 0}, {6, 0, 3, 0}};
    auto hostile = LoadedStore(File({Mdata({Mesh("Odd", {PointArray(v), FaceArray(faces)})})}));
    auto square = LoadedStore(SquareFile({{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
    const PreviewTexture texture = PreviewTexture::Checker();
    PreviewScratch scratch;
    for (const SceneStore* store : {hostile.get(), square.get()}) {
        for (const float zoom : {1.0f, 3.0f, 50.0f}) {
            for (const PreviewTexture* t : {static_cast<const PreviewTexture*>(nullptr), &texture}) {
                for (const bool normals : {false, true}) {
                    GuardedTarget g(50, 40);
                    PreviewOptions options;
                    options.texture = t;
                    options.showNormals = normals;
                    RenderObjectPreview(*store, 0, PreviewView{0.3f, 0.2f, zoom}, options, g.target, scratch);
                    EXPECT_EQ(g.TouchedGuards(), 0) << "zoom " << zoom << " normals " << normals;
                }
            }
        }
    }
    // The square at zoom 3 covers the whole target, corners included.
    GuardedTarget g(50, 40);
    RenderObjectPreview(*square, 0, PreviewView{0, 0, 3.0f}, PreviewOptions{}, g.target, scratch);
    for (auto [x, y] : {std::pair{0, 0}, std::pair{49, 0}, std::pair{0, 39}, std::pair{49, 39}}) {
        EXPECT_NE(g.target.pixels[y * g.stride + x], PREVIEW_BACKGROUND) << x << "," << y;
    }
}

}  // namespace
}  // namespace trivert
