// A small software rasteriser that draws one object of the scene store into a 32-bit
// pixel buffer, lit by its vertex normals or face by face, plain or textured, in perspective, with the faces that cross
// the texture seam marked in their own colour. It draws the object as it stands in the store or as the next save will
// write it. It reads the store at each call and keeps nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "preview/PreviewTexture.h"
#include "preview/Raster.h"
#include "scene/SceneStore.h"

namespace trivert {

// Pixels are 0xAARRGGBB words, the layout of QImage::Format_ARGB32.
inline constexpr std::uint32_t PREVIEW_BACKGROUND = 0xFF26292Eu;
// Base colours of the two kinds of face; the light scales their red, green and blue.
inline constexpr std::uint32_t PREVIEW_FACE_COLOUR = 0xFF9FB4CCu;
inline constexpr std::uint32_t PREVIEW_SEAM_COLOUR = 0xFFFF6A1Eu;
// The vertex normals, when drawn, are lines of this colour.
inline constexpr std::uint32_t PREVIEW_NORMAL_COLOUR = 0xFFF040F0u;
// Their length in radii of the object's bounding sphere.
inline constexpr double PREVIEW_NORMAL_LENGTH = 0.04;

// Darkest and brightest light factor a face can get.
inline constexpr float PREVIEW_AMBIENT = 0.3f;
inline constexpr float PREVIEW_FULL_LIGHT = 1.0f;

// How the object is turned and scaled. yaw turns about the vertical axis (the file's z),
// pitch tilts towards the viewer; both in radians. zoom 1 fits the object into the image.
struct PreviewView {
    float yaw = 0.6f;
    float pitch = 0.45f;
    float zoom = 1.0f;
};

// The eye stands this many bounding-sphere radii from the object's centre.
inline constexpr double PREVIEW_EYE_DISTANCE = 3.5;

// What is drawn and how.
struct PreviewOptions {
    // The object's texture; null draws it in the face colour.
    const PreviewTexture* texture = nullptr;
    // Seam faces in the seam colour (striped over the texture when textured).
    bool markSeams = true;
    // The object as the next save writes it: seams split on a copy when its row has
    // UVMap and Wrap set, and untextured when UVMap is off (no coordinates are written).
    bool asWritten = false;
    // Bilinear sampling within the chosen level; else the nearest texel.
    bool bilinear = true;
    // Each face lit by its own plane; else by the vertex normals the object carries (the
    // ones a save writes), blended across the face.
    bool flat = false;
    // The vertex normals drawn as short lines from their vertices.
    bool showNormals = false;
    // Image pixels per pixel of the window it is shown in (2 on a screen scaled twice): the
    // seam stripes keep their width on screen.
    float pixelRatio = 1.0f;
};

struct PreviewStats {
    int vertices = 0;         // NumVertex as it stands (seam splitting raises it)
    int faces = 0;            // NumFaces
    int seamFaces = 0;        // faces that cross the texture seam
    int skippedFaces = 0;     // faces with a corner at or beyond NumVertex: never drawn
    bool uvFromFile = false;  // texture coordinates read from the file, else generated
    bool asWritten = false;   // the counts of the object as the next save writes it
    bool uvWritten = true;    // the save writes texture coordinates (the row's UVMap)
    bool textured = false;    // drawn with a texture
};

// The counts for object `object`; an index outside 0 .. ObjectCount-1 gives all zeros.
PreviewStats CountPreviewStats(const SceneStore& store, int object);
// The same for the object as `options` has it drawn (as written: after the split).
PreviewStats CountPreviewStats(const SceneStore& store, int object, const PreviewOptions& options);

// Makes `copy` the object as the next save writes it: a copy of object `object` whose
// seams are split, by the save's own split, when its row has UVMap and Wrap set. The
// store is not changed. False (and `copy` released) for an index outside the scene.
bool CopyObjectAsWritten(const SceneStore& store, int object, MeshObject& copy);

// "Vertices: 26   Faces: 12   Seam faces: 0   UV: from file" (or "UV: generated").
std::string PreviewStatsText(const PreviewStats& stats);

// Working memory of the renderer, reused from frame to frame.
struct PreviewScratch {
    PreviewScratch();
    ~PreviewScratch();
    std::vector<RasterVertex> screen;     // per vertex: on screen
    std::vector<float> eye;               // per vertex: x right, y down, z away from the eye
    std::vector<float> light;             // per vertex: light of its normal, NaN without one
    std::unique_ptr<MeshObject> written;  // the copy drawn as written
};

// A pixel buffer with its depth buffer. Buffers are reused between frames of one size.
class PreviewImage {
public:
    void Resize(int width, int height);
    int Width() const { return width_; }
    int Height() const { return height_; }
    const std::uint32_t* Pixels() const { return pixels_.data(); }
    std::uint32_t Pixel(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }

private:
    friend PreviewStats RenderObjectPreview(const SceneStore&, int, const PreviewView&, const PreviewOptions&,
                                            PreviewImage&);
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint32_t> pixels_;
    std::vector<float> depth_;
    PreviewScratch scratch_;
};

// Draws object `object` into `image` (at its current size) and returns its counts. The
// light follows the vertex normals, blended across each face, or with `flat` each face's
// own normal (a face with a corner without a usable normal is lit so too); both sides
// of a face are lit alike. The object is seen in perspective from
// PREVIEW_EYE_DISTANCE radii. The object is centred on its bounding box and fitted so
// that it stays inside the image at any rotation when zoom is 1. Faces with a corner at
// or beyond NumVertex are skipped; an object without faces or vertices, or an index
// outside the scene, leaves the background. Without options: lit by the vertex normals,
// untextured, seams marked, as it stands in the store.
PreviewStats RenderObjectPreview(const SceneStore& store, int object, const PreviewView& view, PreviewImage& image);
PreviewStats RenderObjectPreview(const SceneStore& store, int object, const PreviewView& view,
                                 const PreviewOptions& options, PreviewImage& image);
// The same into any target (cleared first), with the caller's working memory.
PreviewStats RenderObjectPreview(const SceneStore& store, int object, const PreviewView& view,
                                 const PreviewOptions& options, const RasterTarget& target, PreviewScratch& scratch);

}  // namespace trivert
