// A small software rasteriser that draws one object of the scene store as flat-shaded
// triangles into a 32-bit pixel buffer, with the faces that cross the texture seam in
// their own colour. It reads the store as it stands at each call and keeps nothing of it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "scene/SceneStore.h"

namespace trivert {

// Pixels are 0xAARRGGBB words, the layout of QImage::Format_ARGB32.
inline constexpr std::uint32_t PREVIEW_BACKGROUND = 0xFF26292Eu;
// Base colours of the two kinds of face; the light scales their red, green and blue.
inline constexpr std::uint32_t PREVIEW_FACE_COLOUR = 0xFF9FB4CCu;
inline constexpr std::uint32_t PREVIEW_SEAM_COLOUR = 0xFFFF6A1Eu;

// Darkest and brightest light factor a face can get.
inline constexpr float PREVIEW_AMBIENT = 0.3f;
inline constexpr float PREVIEW_FULL_LIGHT = 1.0f;

// How the object is turned and scaled. Yaw turns about the vertical axis (the file's z),
// pitch tilts towards the viewer; both in radians. Zoom 1 fits the object into the image.
struct PreviewView {
    float Yaw = 0.6f;
    float Pitch = 0.45f;
    float Zoom = 1.0f;
};

struct PreviewStats {
    int Vertices = 0;       // NumVertex as it stands (seam splitting raises it)
    int Faces = 0;          // NumFaces
    int SeamFaces = 0;      // faces that cross the texture seam
    int SkippedFaces = 0;   // faces with a corner at or beyond NumVertex: never drawn
    bool UVFromFile = false;  // texture coordinates read from the file, else generated
};

// The counts for object `object`; an index outside 0 .. ObjectCount-1 gives all zeros.
PreviewStats CountPreviewStats(const SceneStore& store, int object);

// "Vertices: 26   Faces: 12   Seam faces: 0   UV: from file" (or "UV: generated").
std::string PreviewStatsText(const PreviewStats& stats);

// A pixel buffer with its depth buffer. Buffers are reused between frames of one size.
class PreviewImage {
public:
    void Resize(int width, int height);
    int Width() const { return width_; }
    int Height() const { return height_; }
    const std::uint32_t* Pixels() const { return pixels_.data(); }
    std::uint32_t Pixel(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }

private:
    friend PreviewStats RenderObjectPreview(const SceneStore&, int, const PreviewView&, PreviewImage&);
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint32_t> pixels_;
    std::vector<float> depth_;
    // Per-vertex scratch: screen x, y and depth of the transformed vertices.
    std::vector<float> screen_;
};

// Draws object `object` into `image` (at its current size) and returns its counts. Each
// face is lit by its own normal (both sides alike), orthographically projected. The
// object is centred on its bounding box and fitted so that it stays inside the image at
// any rotation when Zoom is 1. Faces with a corner at or beyond NumVertex are skipped;
// an object without faces or vertices, or an index outside the scene, leaves the
// background.
PreviewStats RenderObjectPreview(const SceneStore& store, int object, const PreviewView& view,
                                 PreviewImage& image);

}  // namespace trivert
