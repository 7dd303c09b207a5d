#include "ui/PreviewWindow.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace trivert {

namespace {

constexpr float kRadiansPerPixel = 0.01f;
constexpr float kPitchLimit = 1.55f;  // just short of looking straight down or up
constexpr float kMinZoom = 0.05f;
constexpr float kMaxZoom = 50.0f;
const char* const kPreviewObjectName = "ObjectPreview";

bool SameStats(const PreviewStats& a, const PreviewStats& b) {
    return a.Vertices == b.Vertices && a.Faces == b.Faces && a.SeamFaces == b.SeamFaces &&
           a.SkippedFaces == b.SkippedFaces && a.UVFromFile == b.UVFromFile;
}

bool ObjectExists(const SceneStore& store, int object) {
    return object >= 0 && object < std::clamp(store.ObjectCount, 0, MAX_OBJECTS);
}

}  // namespace

PreviewCanvas::PreviewCanvas(const SceneStore& store, QWidget* parent) : QWidget(parent), store_(store) {
    setObjectName("PreviewCanvas");
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(false);
    setCursor(Qt::OpenHandCursor);
}

void PreviewCanvas::SetView(const PreviewView& view) {
    view_ = view;
    update();
}

void PreviewCanvas::paintEvent(QPaintEvent*) {
    image_.Resize(width(), height());
    const PreviewStats stats = RenderObjectPreview(store_, object_, view_, image_);
    // The frame is kept as its own copy (about a millisecond at 640 x 480), so that it
    // stays valid while the buffers are reused for the next one.
    frame_ = QImage(reinterpret_cast<const uchar*>(image_.Pixels()), image_.Width(), image_.Height(),
                    image_.Width() * 4, QImage::Format_ARGB32)
                 .copy();
    QPainter painter(this);
    painter.drawImage(0, 0, frame_);
    const bool changed = !SameStats(stats, stats_);
    stats_ = stats;
    if (changed) emit Rendered(stats_);
}

void PreviewCanvas::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    dragging_ = true;
    lastPos_ = event->position().toPoint();
    setCursor(Qt::ClosedHandCursor);
}

void PreviewCanvas::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_) return QWidget::mouseMoveEvent(event);
    const QPoint pos = event->position().toPoint();
    const QPoint delta = pos - lastPos_;
    lastPos_ = pos;
    view_.Yaw = std::remainder(view_.Yaw + delta.x() * kRadiansPerPixel, 2.0f * std::numbers::pi_v<float>);
    view_.Pitch = std::clamp(view_.Pitch + delta.y() * kRadiansPerPixel, -kPitchLimit, kPitchLimit);
    update();
}

void PreviewCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    dragging_ = false;
    setCursor(Qt::OpenHandCursor);
}

void PreviewCanvas::wheelEvent(QWheelEvent* event) {
    const int steps = event->angleDelta().y();  // 120 per notch
    if (steps == 0) return QWidget::wheelEvent(event);
    view_.Zoom = std::clamp(view_.Zoom * std::pow(1.2f, steps / 120.0f), kMinZoom, kMaxZoom);
    update();
    event->accept();
}

PreviewWindow::PreviewWindow(const SceneStore& store, QWidget* parent) : QWidget(parent, Qt::Window), store_(store) {
    setObjectName(kPreviewObjectName);
    canvas_ = new PreviewCanvas(store, this);
    counts_ = new QLabel(this);
    counts_->setObjectName("PreviewCounts");
    counts_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 4);
    layout->setSpacing(4);
    layout->addWidget(canvas_, 1);
    layout->addWidget(counts_);
    counts_->setContentsMargins(6, 0, 6, 0);
    connect(canvas_, &PreviewCanvas::Rendered, this, &PreviewWindow::ShowStats);
    ShowStats(PreviewStats{});
}

void PreviewWindow::ShowObject(int object) {
    if (object != object_) canvas_->SetView(PreviewView{});
    object_ = object;
    Refresh();
    show();
    raise();
    activateWindow();
}

void PreviewWindow::Refresh() {
    canvas_->SetObject(object_);
    if (ObjectExists(store_, object_)) {
        setWindowTitle(QString::fromLatin1(TextView(store_.Objects[object_].Name)));
    }
    // The counts are there before the first paint, and stay right for a hidden window.
    ShowStats(CountPreviewStats(store_, object_));
    canvas_->update();
}

QString PreviewWindow::CountsText() const { return counts_->text(); }

void PreviewWindow::ShowStats(const PreviewStats& stats) {
    counts_->setText(QString::fromStdString(PreviewStatsText(stats)));
}

bool PreviewWindow::event(QEvent* event) {
    // Coming back to the window after a save shows the store as it is now.
    if (event->type() == QEvent::WindowActivate) Refresh();
    return QWidget::event(event);
}

namespace {

// Follows the list's model: when it is replaced (a load rebuilt the list), the open
// preview takes up the new store contents.
void WatchModel(QAbstractItemView* list, const SceneStore& store, QPointer<QWidget> owner) {
    QAbstractItemModel* model = list->model();
    if (model == nullptr) return;
    QObject::connect(model, &QObject::destroyed, list, [list, &store, owner] {
        if (owner) {
            if (PreviewWindow* preview = FindObjectPreview(owner)) {
                if (ObjectExists(store, preview->ObjectIndex())) {
                    preview->Refresh();
                } else {
                    preview->hide();
                }
            }
        }
        // The new model is already in place when the old one goes.
        if (list->model() != nullptr) WatchModel(list, store, owner);
    });
}

}  // namespace

void AttachObjectPreview(QAbstractItemView* list, const SceneStore& store, QWidget* owner) {
    QPointer<QWidget> guard(owner);
    QObject::connect(list, &QAbstractItemView::doubleClicked, list, [&store, guard](const QModelIndex& index) {
        if (!guard || !index.isValid() || !ObjectExists(store, index.row())) return;
        PreviewWindow* preview = FindObjectPreview(guard);
        if (preview == nullptr) {
            preview = new PreviewWindow(store, guard);
            preview->resize(640, 520);
        }
        preview->ShowObject(index.row());
    });
    WatchModel(list, store, guard);
}

PreviewWindow* FindObjectPreview(QWidget* owner) {
    if (owner == nullptr) return nullptr;
    return owner->findChild<PreviewWindow*>(kPreviewObjectName, Qt::FindDirectChildrenOnly);
}

}  // namespace trivert
