// A window that shows one object of the scene: textured with its material's image (or a
// numbered checker) or not, lit by its vertex normals or face by face, its normals drawn
// or not, as loaded or as the next save writes it, turned with
// the mouse or the keyboard, the faces that cross the texture seam marked, and its counts
// and the texture's source underneath.
#pragma once

#include <QImage>
#include <QPoint>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "preview/Preview.h"
#include "scene/SceneStore.h"

class QAction;
class QLabel;
class QToolBar;

namespace trivert {

class ObjectListModel;

// The drawing surface: renders the object from the store at every paint, so it always
// shows the store as it stands, at the screen's device pixel ratio (sharp on a scaled
// screen). Drag or the arrow keys turn the object, the wheel or + and - zoom, Home or 0 go
// back to the first view.
class PreviewCanvas : public QWidget {
    Q_OBJECT
public:
    explicit PreviewCanvas(const SceneStore& store, QWidget* parent = nullptr);

    void SetStore(const SceneStore& store) { store_ = &store; }
    void SetObject(int object) { object_ = object; }
    const PreviewView& View() const { return view_; }
    void SetView(const PreviewView& view);
    // What is drawn and how; the texture pointer of `options` is ignored: the canvas
    // draws with its own texture, when `options.Texture` is non-null.
    void SetOptions(const PreviewOptions& options);
    const PreviewOptions& Options() const { return options_; }
    void SetTexture(PreviewTexture texture);
    // The frame and the counts of the last paint. The frame has the canvas's size in device
    // pixels and carries their ratio.
    const QImage& LastFrame() const { return frame_; }
    const PreviewStats& LastStats() const { return stats_; }

    QSize sizeHint() const override { return QSize(640, 480); }
    QSize minimumSizeHint() const override { return QSize(160, 120); }

signals:
    void Rendered(const trivert::PreviewStats& stats);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Zoom(float factor);

    const SceneStore* store_;
    int object_ = -1;
    PreviewView view_;
    PreviewOptions options_;
    PreviewTexture texture_;
    QImage frame_;
    std::vector<float> depth_;
    PreviewScratch scratch_;
    PreviewStats stats_;
    bool dragging_ = false;
    QPoint lastPos_;
};

// A window of its own (Esc or Ctrl+W close it) that shows one object.
class PreviewWindow : public QWidget {
    Q_OBJECT
public:
    explicit PreviewWindow(const SceneStore& store, QWidget* parent = nullptr);

    // Shows object `object` (another object starts from the default view, the same one
    // keeps its view) and brings the window up, also when it was minimised.
    void ShowObject(int object);
    // Takes title, texture and counts from the store again and redraws.
    void Refresh();
    // Follows the object list, whatever changed it (a command, undo, a reload): any change
    // of the shown object's row (a switch, its name) is shown at once. When `model` shows a
    // store anew, the window moves to the object of the same name there (the same one of
    // several alike, counted in order) and keeps its view, or closes when there is none:
    // it never shows another object.
    void FollowList(const ObjectListModel* model);

    int ObjectIndex() const { return object_; }
    QString CountsText() const;
    // "As loaded   CWALL02.JPG: found as CWALL02.jpg", "As written   UVMap off: drawn untextured", ...
    QString TextureText() const;
    PreviewCanvas* Canvas() const { return canvas_; }
    // The checkable actions of the toolbar (shortcuts T, W, S, F and N). Flat and Normals
    // are remembered in the settings for the next window.
    QAction* TexturedAction() const { return textured_; }
    QAction* AsWrittenAction() const { return asWritten_; }
    QAction* SeamsAction() const { return seams_; }
    QAction* FlatAction() const { return flat_; }
    QAction* NormalsAction() const { return normals_; }

protected:
    bool event(QEvent* event) override;

private:
    void ShowStats(const PreviewStats& stats);
    void MakeToolBar(QWidget* parent);
    void AddLightingActions(QToolBar* bar);
    void OptionsChanged();
    void ShowTextureText();
    // Title, counts and picture from the store's row as it is now; the texture stays.
    void Redraw();
    bool DecodeUnlessKnown(const std::filesystem::path& file, PreviewTexture& out);
    void ListReset(const ObjectListModel* model);

    const SceneStore* store_;
    int object_ = -1;
    // Which object is shown, by the name the scene gave it and its place among the objects
    // of that name (-1: none); a new scene is searched for it.
    std::string objectName_;
    int nameOccurrence_ = -1;
    PreviewCanvas* canvas_ = nullptr;
    QLabel* counts_ = nullptr;
    QLabel* textureLine_ = nullptr;
    QAction* textured_ = nullptr;
    QAction* asWritten_ = nullptr;
    QAction* seams_ = nullptr;
    QAction* flat_ = nullptr;
    QAction* normals_ = nullptr;
    QString textureStatus_;  // where the texture came from
    bool fromFile_ = false;
    // The last image decoded, kept while its file stays the same: the window refreshes on
    // every activation, and decoding a large image each time makes switching windows lag.
    struct DecodedImage {
        std::filesystem::path file;
        std::filesystem::file_time_type modified{};
        std::uintmax_t size = 0;
        bool ok = false;
        PreviewTexture texture;
    } lastImage_;
};

// Shows the object of `row` (row i is object i) of the list `model` in the preview window
// of `owner`, made on first use (sized to fit the screen's free area, see
// FirstWindowRect), following the list, and reused after. Rows without a loaded object show
// nothing. Returns the window, or null.
PreviewWindow* ShowObjectPreview(QWidget* owner, const ObjectListModel& model, int row);

// The preview window made for `owner`, or null before the first preview.
PreviewWindow* FindObjectPreview(QWidget* owner);

}  // namespace trivert
