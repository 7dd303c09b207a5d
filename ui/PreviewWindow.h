// A window that shows one object of the scene: flat-shaded, turned with the mouse, the
// faces that cross the texture seam in their own colour, and its counts underneath.
#pragma once

#include <QImage>
#include <QPoint>
#include <QString>
#include <QWidget>

#include "preview/Preview.h"
#include "scene/SceneStore.h"

class QAbstractItemView;
class QLabel;

namespace trivert {

// The drawing surface: renders the object from the store at every paint, so it always
// shows the store as it stands. Drag turns the object, the wheel zooms.
class PreviewCanvas : public QWidget {
    Q_OBJECT
public:
    explicit PreviewCanvas(const SceneStore& store, QWidget* parent = nullptr);

    void SetObject(int object) { object_ = object; }
    const PreviewView& View() const { return view_; }
    void SetView(const PreviewView& view);
    // The frame and the counts of the last paint.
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

private:
    const SceneStore& store_;
    int object_ = -1;
    PreviewView view_;
    PreviewImage image_;
    QImage frame_;
    PreviewStats stats_;
    bool dragging_ = false;
    QPoint lastPos_;
};

class PreviewWindow : public QWidget {
    Q_OBJECT
public:
    explicit PreviewWindow(const SceneStore& store, QWidget* parent = nullptr);

    // Shows object `object` (another object starts from the default view, the same one
    // keeps its view) and brings the window up.
    void ShowObject(int object);
    // Takes title and counts from the store again and redraws.
    void Refresh();

    int ObjectIndex() const { return object_; }
    QString CountsText() const;
    PreviewCanvas* Canvas() const { return canvas_; }

protected:
    bool event(QEvent* event) override;

private:
    void ShowStats(const PreviewStats& stats);

    const SceneStore& store_;
    int object_ = -1;
    PreviewCanvas* canvas_ = nullptr;
    QLabel* counts_ = nullptr;
};

// Has a double-click on a row of `list` show that row's object (row i is object i) in
// the preview window of `owner`, made on first use and reused after. When the list gets
// a new model (after a load), an open preview follows the store, and closes if its
// object is gone.
void AttachObjectPreview(QAbstractItemView* list, const SceneStore& store, QWidget* owner);

// The preview window made for `owner`, or null before the first double-click.
PreviewWindow* FindObjectPreview(QWidget* owner);

}  // namespace trivert
