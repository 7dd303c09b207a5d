#include "ui/PreviewWindow.h"

#include <QAction>
#include <QEvent>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "imagedecode/ImageDecode.h"
#include "preview/TextureLookup.h"
#include "scene/StoreQueries.h"
#include "ui/ObjectList.h"

namespace trivert {

namespace {

constexpr float kRadiansPerPixel = 0.01f;
constexpr float kPitchLimit = 1.55f;  // just short of looking straight down or up
constexpr float kMinZoom = 0.05f;
constexpr float kMaxZoom = 50.0f;
constexpr float kKeyTurn = 0.1f;     // radians per arrow key press
constexpr float kZoomStep = 1.2f;    // per wheel notch or + / - press
const char* const kPreviewObjectName = "ObjectPreview";

bool SameStats(const PreviewStats& a, const PreviewStats& b) {
    return a.Vertices == b.Vertices && a.Faces == b.Faces && a.SeamFaces == b.SeamFaces &&
           a.SkippedFaces == b.SkippedFaces && a.UVFromFile == b.UVFromFile && a.AsWritten == b.AsWritten &&
           a.UVWritten == b.UVWritten && a.Textured == b.Textured;
}

// Decodes an image with Qt's readers (PNG, JPEG, BMP and GIF built in; TGA, TIFF and
// WebP through the image-format plugins). Qt's TGA reader takes only files with the TGA
// 2.0 footer; older ones, common beside 3DS files, are read with stb_image instead.
// A decoded image as a texture; false for an image without pixels.
bool TextureFromImage(const QImage& decoded, PreviewTexture& out) {
    const QImage image = decoded.convertToFormat(QImage::Format_ARGB32);
    out = PreviewTexture::FromArgb32(reinterpret_cast<const std::uint32_t*>(image.constBits()), image.width(),
                                     image.height(), image.bytesPerLine() / 4);
    return !out.Empty();
}

bool DecodeImage(const std::filesystem::path& file, PreviewTexture& out) {
    const QImage image(QString::fromLocal8Bit(file.c_str()));
    return image.isNull() ? DecodeImageFile(file, out) : TextureFromImage(image, out);
}

// An image the loaded file holds inside itself: Qt's readers first, then stb_image.
bool DecodeEmbeddedImage(std::span<const std::uint8_t> bytes, PreviewTexture& out) {
    const QImage image = QImage::fromData(bytes.data(), static_cast<int>(bytes.size()));
    return image.isNull() ? trivert::DecodeImageBytes(bytes, out) : TextureFromImage(image, out);
}

}  // namespace

PreviewCanvas::PreviewCanvas(const SceneStore& store, QWidget* parent) : QWidget(parent), store_(&store) {
    setObjectName("PreviewCanvas");
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(false);
    setCursor(Qt::OpenHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void PreviewCanvas::SetView(const PreviewView& view) {
    view_ = view;
    update();
}

void PreviewCanvas::SetOptions(const PreviewOptions& options) {
    options_ = options;
    update();
}

void PreviewCanvas::SetTexture(PreviewTexture texture) {
    texture_ = std::move(texture);
    update();
}

void PreviewCanvas::paintEvent(QPaintEvent*) {
    image_.Resize(width(), height());
    PreviewOptions options = options_;
    options.Texture = options_.Texture != nullptr ? &texture_ : nullptr;
    const PreviewStats stats = RenderObjectPreview(*store_, object_, view_, options, image_);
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
    Zoom(std::pow(kZoomStep, steps / 120.0f));
    event->accept();
}

void PreviewCanvas::Zoom(float factor) {
    view_.Zoom = std::clamp(view_.Zoom * factor, kMinZoom, kMaxZoom);
    update();
}

void PreviewCanvas::keyPressEvent(QKeyEvent* event) {
    const float pi = std::numbers::pi_v<float>;
    switch (event->key()) {
        case Qt::Key_Left: view_.Yaw = std::remainder(view_.Yaw - kKeyTurn, 2.0f * pi); break;
        case Qt::Key_Right: view_.Yaw = std::remainder(view_.Yaw + kKeyTurn, 2.0f * pi); break;
        case Qt::Key_Up: view_.Pitch = std::clamp(view_.Pitch - kKeyTurn, -kPitchLimit, kPitchLimit); break;
        case Qt::Key_Down: view_.Pitch = std::clamp(view_.Pitch + kKeyTurn, -kPitchLimit, kPitchLimit); break;
        case Qt::Key_Plus:
        case Qt::Key_Equal: Zoom(kZoomStep); return;
        case Qt::Key_Minus: Zoom(1.0f / kZoomStep); return;
        case Qt::Key_Home:
        case Qt::Key_0: view_ = PreviewView{}; break;
        default: return QWidget::keyPressEvent(event);
    }
    update();
}

PreviewWindow::PreviewWindow(const SceneStore& store, QWidget* parent) : QWidget(parent, Qt::Window), store_(&store) {
    setObjectName(kPreviewObjectName);
    canvas_ = new PreviewCanvas(store, this);
    counts_ = new QLabel(this);
    counts_->setObjectName("PreviewCounts");
    counts_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    textureLine_ = new QLabel(this);
    textureLine_->setObjectName("PreviewTextureStatus");
    textureLine_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 4);
    layout->setSpacing(4);
    MakeToolBar(this);
    layout->setMenuBar(findChild<QToolBar*>("PreviewToolBar"));
    layout->addWidget(canvas_, 1);
    layout->addWidget(counts_);
    layout->addWidget(textureLine_);
    counts_->setContentsMargins(6, 0, 6, 0);
    textureLine_->setContentsMargins(6, 0, 6, 0);
    setFocusProxy(canvas_);
    connect(canvas_, &PreviewCanvas::Rendered, this, &PreviewWindow::ShowStats);
    OptionsChanged();
}

void PreviewWindow::MakeToolBar(QWidget* parent) {
    auto* bar = new QToolBar(parent);
    bar->setObjectName("PreviewToolBar");
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    const auto add = [&](const char* name, const QString& text, const QString& tip, QKeySequence key, bool on) {
        QAction* action = bar->addAction(text);
        action->setObjectName(name);
        action->setCheckable(true);
        action->setChecked(on);
        action->setShortcut(key);
        action->setToolTip(tip + " (" + key.toString(QKeySequence::NativeText) + ")");
        connect(action, &QAction::toggled, this, &PreviewWindow::OptionsChanged);
        return action;
    };
    textured_ = add("PreviewTextured", tr("&Textured"),
                    tr("Draw the object with its material's image, or a numbered checker when there is none"),
                    QKeySequence(Qt::Key_T), true);
    asWritten_ = add("PreviewAsWritten", tr("As &written"),
                     tr("Show the object as the next save writes it: seams split when Wrap and UVMap are set, "
                        "untextured when UVMap is off"),
                     QKeySequence(Qt::Key_W), false);
    seams_ = add("PreviewSeams", tr("&Seams"), tr("Mark the faces that cross the texture seam in orange"),
                 QKeySequence(Qt::Key_S), true);
    bar->addSeparator();
    QAction* reset = bar->addAction(tr("Reset view"));
    reset->setObjectName("PreviewResetView");
    reset->setShortcuts({QKeySequence(Qt::Key_Home), QKeySequence(Qt::Key_0)});
    reset->setToolTip(tr("Back to the first view (Home or 0). Drag or arrow keys turn, wheel or + and - zoom"));
    connect(reset, &QAction::triggered, this, [this] { canvas_->SetView(PreviewView{}); });
}

void PreviewWindow::OptionsChanged() {
    PreviewOptions options;
    static const PreviewTexture kMarker;  // only says "textured"; the canvas has the texture
    options.Texture = textured_->isChecked() ? &kMarker : nullptr;
    options.AsWritten = asWritten_->isChecked();
    options.MarkSeams = seams_->isChecked();
    canvas_->SetOptions(options);
    ShowStats(CountPreviewStats(*store_, object_, options));
    ShowTextureText();
}

void PreviewWindow::ShowObject(int object) {
    if (object != object_) canvas_->SetView(PreviewView{});
    object_ = object;
    Refresh();
    if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
    canvas_->setFocus();
}

void PreviewWindow::Refresh() {
    canvas_->SetObject(object_);
    if (IsLiveObject(*store_, object_)) {
        setWindowTitle(QString::fromLatin1(TextView(store_->Objects[object_].Name)));
        ObjectTexture texture = LoadObjectTexture(
            *store_, object_,
            [this](const std::filesystem::path& file, PreviewTexture& out) { return DecodeUnlessKnown(file, out); },
            DecodeEmbeddedImage);
        textureStatus_ = QString::fromStdString(texture.Status);
        fromFile_ = texture.FromFile;
        canvas_->SetTexture(std::move(texture.Texture));
    }
    // The counts are there before the first paint, and stay right for a hidden window.
    OptionsChanged();
}

bool PreviewWindow::DecodeUnlessKnown(const std::filesystem::path& file, PreviewTexture& out) {
    std::error_code error;
    const auto modified = std::filesystem::last_write_time(file, error);
    const std::uintmax_t size = error ? 0 : std::filesystem::file_size(file, error);
    if (!error && file == lastImage_.File && modified == lastImage_.Modified && size == lastImage_.Size) {
        out = lastImage_.Texture;
        return lastImage_.Ok;
    }
    lastImage_ = DecodedImage{};
    const bool ok = DecodeImage(file, out);
    if (!error) lastImage_ = DecodedImage{file, modified, size, ok, ok ? out : PreviewTexture{}};
    return ok;
}

QString PreviewWindow::CountsText() const { return counts_->text(); }

QString PreviewWindow::TextureText() const { return textureLine_->text(); }

void PreviewWindow::ShowStats(const PreviewStats& stats) {
    counts_->setText(QString::fromStdString(PreviewStatsText(stats)));
}

void PreviewWindow::ShowTextureText() {
    const bool written = asWritten_->isChecked();
    QString text = written ? tr("As written") : tr("As loaded");
    if (written && IsLiveObject(*store_, object_)) {
        const ObjectRow& row = store_->Rows[object_];
        if (row.UVMap == 0) {
            textureLine_->setText(text + tr("   UVMap off: no texture coordinates written, drawn untextured"));
            return;
        }
        text += row.Wrap != 0 ? tr(" (seams split)") : tr(" (Wrap off: seams kept)");
    }
    if (!textured_->isChecked()) {
        textureLine_->setText(text + tr("   flat-shaded"));
        return;
    }
    textureLine_->setText(text + "   " + textureStatus_);
}

bool PreviewWindow::event(QEvent* event) {
    // Coming back to the window after a save shows the store as it is now.
    if (event->type() == QEvent::WindowActivate) Refresh();
    return QWidget::event(event);
}

void PreviewWindow::FollowList(const ObjectListModel* model) {
    connect(model, &QAbstractItemModel::modelReset, this, [this, model] { ListReset(model); });
    // A name edit changes nothing drawn here; a switch changes the object as written.
    connect(model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& first, const QModelIndex& last) {
        const bool switches = first.column() <= COLUMN_ADD && last.column() >= COLUMN_WRAP;
        if (isVisible() && switches && first.row() <= object_ && object_ <= last.row()) Refresh();
    });
}

void PreviewWindow::ListReset(const ObjectListModel* model) {
    store_ = &model->Store();
    canvas_->SetStore(*store_);
    if (IsLiveObject(*store_, object_)) {
        Refresh();
    } else {
        hide();
    }
}

PreviewWindow* ShowObjectPreview(QWidget* owner, const ObjectListModel& model, int row) {
    if (owner == nullptr || !IsLiveObject(model.Store(), row)) return nullptr;
    PreviewWindow* preview = FindObjectPreview(owner);
    if (preview == nullptr) {
        preview = new PreviewWindow(model.Store(), owner);
        preview->resize(640, 520);
        preview->FollowList(&model);
    }
    preview->ShowObject(row);
    return preview;
}

PreviewWindow* FindObjectPreview(QWidget* owner) {
    if (owner == nullptr) return nullptr;
    return owner->findChild<PreviewWindow*>(kPreviewObjectName, Qt::FindDirectChildrenOnly);
}

}  // namespace trivert
