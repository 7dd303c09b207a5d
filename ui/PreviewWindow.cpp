/*
 * Shows one object of the scene store in a window, with its counts and the source of its texture
 * as text below. The window chooses the object and hands index, options and texture to the canvas,
 * which renders from the store at each paint and signals back when the counts change. ShowObject
 * and ListReset pick the object, Refresh loads its texture, and Redraw sets the title and leads to
 * OptionsChanged, which passes on the toolbar's state. Window and canvas each hold a plain pointer
 * to the store, so it must outlive them or be replaced through ListReset.
 */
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
#include "ui/AppSettings.h"
#include "ui/ObjectList.h"
#include "ui/SecondaryWindows.h"

namespace trivert {

namespace {

constexpr float RADIANS_PER_PIXEL = 0.01f;
constexpr float PITCH_LIMIT = 1.55f;  // just short of looking straight down or up
constexpr float MIN_ZOOM = 0.05f;
constexpr float MAX_ZOOM = 50.0f;
constexpr float KEY_TURN = 0.1f;   // radians per arrow key press
constexpr float ZOOM_STEP = 1.2f;  // per wheel notch or + / - press
const char* const PREVIEW_OBJECT_NAME = "ObjectPreview";

// The size a preview would like at first: the canvas's 640 x 480 with its bars.
constexpr QSize PREVIEW_SIZE(640, 520);

bool SameStats(const PreviewStats& a, const PreviewStats& b) {
    return a.vertices == b.vertices && a.faces == b.faces && a.seamFaces == b.seamFaces &&
           a.skippedFaces == b.skippedFaces && a.uvFromFile == b.uvFromFile && a.asWritten == b.asWritten &&
           a.uvWritten == b.uvWritten && a.textured == b.textured;
}

// Decodes an image with Qt's readers (PNG, JPEG, BMP and GIF built in; TGA, TIFF and
// WebP through the image-format plugins). Qt's TGA reader takes only files with the TGA
// 2.0 footer; older ones, common beside 3DS files, are read with stb_image instead.
// A decoded image as a texture; false for an image without pixels.
bool TextureFromImage(const QImage& decoded, PreviewTexture& out) {
    // Converted first because FromArgb32 is given 32-bit pixels. bytesPerLine counts bytes, so a
    // quarter of it is the row step in pixels: 400 / 4 = 100 for an image 100 pixels wide.
    const QImage image = decoded.convertToFormat(QImage::Format_ARGB32);
    out = PreviewTexture::FromArgb32(reinterpret_cast<const std::uint32_t*>(image.constBits()), image.width(),
                                     image.height(), image.bytesPerLine() / 4);
    return !out.Empty();
}

// How many objects before `object` have its name: 0 for the first (or only) one.
int NameOccurrence(const SceneStore& store, int object) {
    // Counts equal names at lower indices only. With objects Box, Wall, Box, Box, index 3 gives 2,
    // and FindNamedObject with Box and 2 skips indices 0 and 2 and leads back to 3.
    const std::string_view name = TextView(store.Objects[object].Name);
    int count = 0;
    for (int i = 0; i < object; ++i) count += TextView(store.Objects[i].Name) == name ? 1 : 0;
    return count;
}

// The object called `name` that has `occurrence` others of that name before it, or -1
// (always for a negative `occurrence`).
int FindNamedObject(const SceneStore& store, const std::string& name, int occurrence) {
    int seen = 0;
    for (int i = 0; i < LiveObjectCount(store); ++i) {
        if (TextView(store.Objects[i].Name) != name) continue;
        if (seen++ == occurrence) return i;
    }
    return -1;
}

// The name in the list; a renamed object also says the name the files keep.
QString PreviewTitle(const SceneStore& store, int object) {
    const QString listed = QString::fromUtf8(TextView(store.Rows[object].Name));
    const QString stored = QString::fromUtf8(TextView(store.Objects[object].Name));
    return listed == stored ? stored : QStringLiteral("%1 (stored as %2)").arg(listed, stored);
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
    // Tells Qt not to erase the background before a paint, so paintEvent has to cover the whole
    // widget.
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
    // Drawn in device pixels: on a screen scaled twice, twice as many each way.
    const qreal ratio = devicePixelRatioF();
    // At a ratio of 1.5 a canvas of 640 x 480 gets a frame of 960 x 720.
    const QSize pixels(qRound(width() * ratio), qRound(height() * ratio));
    // Drawn straight into the frame, which is made anew only when its size changes or a
    // copy handed out (LastFrame) still shares it.
    if (frame_.size() != pixels) {
        frame_ = QImage(pixels, QImage::Format_ARGB32);
        depth_.assign(static_cast<std::size_t>(pixels.width()) * static_cast<std::size_t>(pixels.height()), 0.0f);
    }
    const RasterTarget target{reinterpret_cast<std::uint32_t*>(frame_.bits()), depth_.data(), pixels.width(),
                              pixels.height(), frame_.bytesPerLine() / 4};
    PreviewOptions options = options_;
    // Set in a local copy at each paint, so a texture given to SetTexture is used without another
    // call of SetOptions.
    options.texture = options_.texture != nullptr ? &texture_ : nullptr;
    options.pixelRatio = static_cast<float>(ratio);
    const PreviewStats stats = RenderObjectPreview(*store_, object_, view_, options, target, scratch_);
    frame_.setDevicePixelRatio(ratio);
    QPainter painter(this);
    painter.drawImage(QRectF(rect()), frame_);
    const bool changed = !SameStats(stats, stats_);
    // Stored before the signal, so that a slot which asks LastStats already gets the new counts.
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
    // remainder folds the angle into -pi to pi, so yaw does not grow and lose precision after many
    // turns: 3.2 becomes about -3.08.
    view_.yaw = std::remainder(view_.yaw + delta.x() * RADIANS_PER_PIXEL, 2.0f * std::numbers::pi_v<float>);
    // Pitch is clamped instead of folded, so the object cannot be tipped over past the top or
    // bottom. From pitch 0 a drag of 300 pixels would add 3.0 radians, but it stops at 1.55.
    view_.pitch = std::clamp(view_.pitch + delta.y() * RADIANS_PER_PIXEL, -PITCH_LIMIT, PITCH_LIMIT);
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
    // Parts of a notch, as touchpads send them, count in proportion: 60 gives the square root of
    // 1.2, about 1.095. A step of -120 gives 1 / 1.2, so a notch back undoes a notch forward
    // within the limits.
    Zoom(std::pow(ZOOM_STEP, steps / 120.0f));
    event->accept();
}

void PreviewCanvas::Zoom(float factor) {
    // What goes past a limit is lost: 45 times 1.2 is 54 and becomes 50, and one step back then
    // gives about 41.7, not 45.
    view_.zoom = std::clamp(view_.zoom * factor, MIN_ZOOM, MAX_ZOOM);
    update();
}

void PreviewCanvas::keyPressEvent(QKeyEvent* event) {
    const float pi = std::numbers::pi_v<float>;
    switch (event->key()) {
        case Qt::Key_Left: view_.yaw = std::remainder(view_.yaw - KEY_TURN, 2.0f * pi); break;
        case Qt::Key_Right: view_.yaw = std::remainder(view_.yaw + KEY_TURN, 2.0f * pi); break;
        case Qt::Key_Up: view_.pitch = std::clamp(view_.pitch - KEY_TURN, -PITCH_LIMIT, PITCH_LIMIT); break;
        case Qt::Key_Down: view_.pitch = std::clamp(view_.pitch + KEY_TURN, -PITCH_LIMIT, PITCH_LIMIT); break;
        case Qt::Key_Plus:
        case Qt::Key_Equal: Zoom(ZOOM_STEP); return;
        case Qt::Key_Minus: Zoom(1.0f / ZOOM_STEP); return;
        case Qt::Key_Home:
        case Qt::Key_0: view_ = PreviewView{}; break;
        default: return QWidget::keyPressEvent(event);
    }
    update();
}

PreviewWindow::PreviewWindow(const SceneStore& store, QWidget* parent) : QWidget(parent, Qt::Window), store_(&store) {
    setObjectName(PREVIEW_OBJECT_NAME);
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
    // The bar is found by the object name that MakeToolBar gives it, so the two strings must
    // change together.
    layout->setMenuBar(findChild<QToolBar*>("PreviewToolBar"));
    layout->addWidget(canvas_, 1);
    layout->addWidget(counts_);
    layout->addWidget(textureLine_);
    counts_->setContentsMargins(6, 0, 6, 0);
    textureLine_->setContentsMargins(6, 0, 6, 0);
    setFocusProxy(canvas_);
    connect(canvas_, &PreviewCanvas::Rendered, this, &PreviewWindow::ShowStats);
    AddCloseKeys(this);
    // Has to come after the toolbar, canvas and labels are made, because it reads the actions and
    // writes to the other three.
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
        // Set before the connect below. Otherwise toggled would run OptionsChanged while the
        // actions made after this one are still null.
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
    AddLightingActions(bar);
    bar->addSeparator();
    QAction* reset = bar->addAction(tr("Reset view"));
    reset->setObjectName("PreviewResetView");
    reset->setShortcuts({QKeySequence(Qt::Key_Home), QKeySequence(Qt::Key_0)});
    reset->setToolTip(tr("Back to the first view (Home or 0). Drag or arrow keys turn, wheel or + and - zoom"));
    connect(reset, &QAction::triggered, this, [this] { canvas_->SetView(PreviewView{}); });
}

// Flat and Normals, which the next window starts with as this one leaves them.
void PreviewWindow::AddLightingActions(QToolBar* bar) {
    const auto add =
        [&](const char* name, const QString& text, const QString& tip, QKeySequence key, SettingKey setting) {
        QAction* action = bar->addAction(text);
        action->setObjectName(name);
        action->setCheckable(true);
        // Restored before the connect below, so that reading the setting does not write it
        // straight back.
        action->setChecked(ReadSetting(setting).toBool());
        action->setShortcut(key);
        action->setToolTip(tip + " (" + key.toString(QKeySequence::NativeText) + ")");
        connect(action, &QAction::toggled, this, [this, setting](bool on) {
            WriteSetting(setting, on);
            OptionsChanged();
        });
        return action;
    };
    flat_ = add("PreviewFlat", tr("&Flat"),
                tr("Light each face by its own plane instead of by the vertex normals the saves write"),
                QKeySequence(Qt::Key_F), SettingKey::PreviewFlat);
    normals_ = add("PreviewNormals", tr("&Normals"), tr("Draw the vertex normals the saves write as short lines"),
                   QKeySequence(Qt::Key_N), SettingKey::PreviewNormals);
}

void PreviewWindow::OptionsChanged() {
    PreviewOptions options;
    static const PreviewTexture MARKER;  // only says "textured"; the canvas has the texture
    options.texture = textured_->isChecked() ? &MARKER : nullptr;
    options.asWritten = asWritten_->isChecked();
    options.markSeams = seams_->isChecked();
    options.flat = flat_->isChecked();
    options.showNormals = normals_->isChecked();
    canvas_->SetOptions(options);
    ShowStats(CountPreviewStats(*store_, object_, options));
    ShowTextureText();
}

void PreviewWindow::ShowObject(int object) {
    // Has to come before object_ is overwritten, or the two would be equal and a new object would
    // take over the old one's view.
    if (object != object_) canvas_->SetView(PreviewView{});
    object_ = object;
    // Reset first, so that an index without a live object leaves no old name behind: with an
    // occurrence of -1, a later ListReset finds nothing.
    objectName_.clear();
    nameOccurrence_ = -1;
    if (IsLiveObject(*store_, object)) {
        objectName_ = std::string(TextView(store_->Objects[object].Name));
        nameOccurrence_ = NameOccurrence(*store_, object);
    }
    Refresh();
    // show() alone leaves a minimised window minimised. Only that one bit is cleared, so a
    // maximised window stays maximised.
    if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
    canvas_->setFocus();
}

void PreviewWindow::Refresh() {
    canvas_->SetObject(object_);
    if (IsLiveObject(*store_, object_)) {
        ObjectTexture found = LoadObjectTexture(
            *store_, object_,
            [this](const std::filesystem::path& file, PreviewTexture& out) { return DecodeUnlessKnown(file, out); },
            DecodeEmbeddedImage);
        textureStatus_ = QString::fromStdString(found.status);
        fromFile_ = found.fromFile;
        canvas_->SetTexture(std::move(found.texture));
    }
    Redraw();
}

void PreviewWindow::Redraw() {
    if (IsLiveObject(*store_, object_)) setWindowTitle(PreviewTitle(*store_, object_));
    // The counts are there before the first paint, and stay right for a hidden window.
    OptionsChanged();
}

bool PreviewWindow::DecodeUnlessKnown(const std::filesystem::path& file, PreviewTexture& out) {
    std::error_code error;
    const auto modified = std::filesystem::last_write_time(file, error);
    // file_size clears `error` when it succeeds, so it runs only after the time was read;
    // otherwise a failure to read the time would go unnoticed.
    const std::uintmax_t size = error ? 0 : std::filesystem::file_size(file, error);
    // A failed decode is remembered as well: while the file keeps its time and size, the answer
    // stays false without another attempt.
    if (!error && file == lastImage_.file && modified == lastImage_.modified && size == lastImage_.size) {
        out = lastImage_.texture;
        return lastImage_.ok;
    }
    // Dropped before the decode, so the old image is not held beside the new one, and a file whose
    // time or size cannot be read leaves the cache empty.
    lastImage_ = DecodedImage{};
    const bool ok = DecodeImage(file, out);
    // Stored with the time and size read before the decode. If the file is rewritten meanwhile and
    // either of them changes, the next call sees the difference and decodes again.
    if (!error) lastImage_ = DecodedImage{file, modified, size, ok, ok ? out : PreviewTexture{}};
    return ok;
}

QString PreviewWindow::CountsText() const {
    return counts_->text();
}

QString PreviewWindow::TextureText() const {
    return textureLine_->text();
}

void PreviewWindow::ShowStats(const PreviewStats& stats) {
    counts_->setText(QString::fromStdString(PreviewStatsText(stats)));
}

void PreviewWindow::ShowTextureText() {
    const bool written = asWritten_->isChecked();
    QString text = written ? tr("As written") : tr("As loaded");
    if (written && IsLiveObject(*store_, object_)) {
        const ObjectRow& row = store_->Rows[object_];
        // Checked before the Textured switch: without written coordinates the texture's source
        // does not matter, so neither it nor the state of the switch is shown.
        if (row.UVMap == 0) {
            textureLine_->setText(text + tr("   UVMap off: no texture coordinates written, drawn untextured"));
            return;
        }
        text += row.Wrap != 0 ? tr(" (seams split)") : tr(" (Wrap off: seams kept)");
    }
    if (!textured_->isChecked()) {
        textureLine_->setText(text + tr("   untextured"));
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
    // With `this` as the context the connection ends with the window, and it ends with the model
    // too, so both captured pointers are valid whenever the lambda runs.
    connect(model, &QAbstractItemModel::modelReset, this, [this, model] { ListReset(model); });
    // Any cell of the shown object's row: a switch changes the object as written, a name
    // the title. A hidden window catches up when it is shown again.
    connect(model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& first, const QModelIndex& last) {
        // The changed rows are a closed range: a change of rows 2 to 5 redraws object 4 but not
        // object 6. Redraw is enough here, as it leaves the loaded texture alone.
        if (isVisible() && first.row() <= object_ && object_ <= last.row()) Redraw();
    });
}

void PreviewWindow::ListReset(const ObjectListModel* model) {
    // The window and its canvas each keep a store pointer. Both are changed before the search and
    // the next paint, because the reset may have replaced the store they point to.
    store_ = &model->Store();
    canvas_->SetStore(*store_);
    // The object of the same name, never the one that happens to have the same place.
    object_ = FindNamedObject(*store_, objectName_, nameOccurrence_);
    canvas_->SetObject(object_);
    if (object_ < 0) {
        // Makes later resets find nothing as well, even if the name turns up again, until
        // ShowObject picks an object.
        nameOccurrence_ = -1;
        close();
        return;
    }
    Refresh();
}

PreviewWindow* ShowObjectPreview(QWidget* owner, const ObjectListModel& model, int row) {
    if (owner == nullptr || !IsLiveObject(model.Store(), row)) return nullptr;
    PreviewWindow* preview = FindObjectPreview(owner);
    if (preview == nullptr) {
        preview = new PreviewWindow(model.Store(), owner);
        // Done only for a new window, so that one already in use keeps the place and size the user
        // gave it.
        preview->setGeometry(FirstWindowRectBeside(owner, PREVIEW_SIZE, preview->minimumSizeHint()));
        // Connected once, when the window is made. Doing it at each call would add the connections
        // again and run their lambdas several times per change.
        preview->FollowList(&model);
    }
    preview->ShowObject(row);
    return preview;
}

PreviewWindow* FindObjectPreview(QWidget* owner) {
    if (owner == nullptr) return nullptr;
    return owner->findChild<PreviewWindow*>(PREVIEW_OBJECT_NAME, Qt::FindDirectChildrenOnly);
}

}  // namespace trivert
