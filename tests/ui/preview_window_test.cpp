// The object preview: opened by a double-click on a row, reused for the next row, its
// counts line, the seam faces before and after a save, following the list's changes and a
// new scene, Esc and Ctrl+W, its first size and pixel ratio, empty objects, mouse and
// keyboard turning, the textured / as-written / seam / flat / normals toggles and the
// texture's status line.
#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <cmath>
#include <functional>
#include <memory>

#include "UiTestSupport.h"
#include "geometry/Geometry.h"
#include "load/LoadScene.h"
#include "import3ds/Load3ds.h"
#include "support/BuildGltf.h"
#include "ui/PreviewWindow.h"
#include "ui/SecondaryWindows.h"

using namespace trivert;
using namespace trivert::uitest;

namespace {

// Pixels of the frame that are shades of the seam colour (red well above blue).
int SeamPixels(const QImage& frame) {
    int count = 0;
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            const QRgb p = frame.pixel(x, y);
            if (p != PREVIEW_BACKGROUND && qRed(p) > 2 * qBlue(p) + 20) ++count;
        }
    }
    return count;
}

bool AllBackground(const QImage& frame) {
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            if (frame.pixel(x, y) != PREVIEW_BACKGROUND) return false;
        }
    }
    return true;
}

// Paints the canvas now and returns what it drew.
QImage Frame(PreviewWindow* preview) {
    preview->Canvas()->grab();
    return preview->Canvas()->LastFrame();
}

void DoubleClickRow(Harness& h, int row) {
    const QRect rect = h.view()->visualRect(h.model()->index(row, 0));
    // The sequence a real double-click delivers: press, release, double-click, release.
    QTest::mouseClick(h.view()->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    QTest::mouseDClick(h.view()->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    QTest::mouseRelease(h.view()->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
}

// Shows the window, opens `path` and double-clicks row 0: the preview of its object, or
// null.
PreviewWindow* PreviewOfFirstRow(Harness& h, const QString& path) {
    h.window->show();
    if (!QTest::qWaitForWindowExposed(h.window.get())) return nullptr;
    h.Open(path);
    DoubleClickRow(h, 0);
    return FindObjectPreview(h.window.get());
}

std::unique_ptr<SceneStore> StoreFrom(const build3ds::Bytes& bytes) {
    auto store = std::make_unique<SceneStore>();
    (void)Load3dsFromMemory(*store, bytes);
    return store;
}

// Loads `path` as the desktop application does, so that images are looked up beside it.
std::unique_ptr<SceneStore> StoreFromFile(const QString& path) {
    auto store = std::make_unique<SceneStore>();
    (void)Load3dsFile(*store, path.toStdString());
    return store;
}

// A square whose two faces cross the seam, its material naming `image`.
build3ds::Bytes TexturedSquare(const std::string& image) {
    using namespace build3ds;
    const std::vector<V3> v = {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}};
    return File({Mdata({MatEntry({MatName("Wall"), TexMap({MapName(image)})}),
                        Mesh("Panel", {PointArray(v), TexVerts({{0.8f, 0}, {0.2f, 0}, {0.2f, 1}, {0.8f, 1}}),
                                       FaceArray({{0, 1, 2, 0}, {0, 2, 3, 0}}, {MatGroup("Wall", {0, 1})})})})});
}

// An uncompressed 24-bit TGA of one colour, rows from the top; with `footer` in the 2.0
// form (which Qt's reader wants), else in the older form without it.
QByteArray SolidTga(int width, int height, QRgb colour, bool footer) {
    QByteArray tga(18, '\0');
    tga[2] = 2;  // true colour
    tga[12] = static_cast<char>(width), tga[13] = static_cast<char>(width >> 8);
    tga[14] = static_cast<char>(height), tga[15] = static_cast<char>(height >> 8);
    tga[16] = 24;
    tga[17] = 0x20;  // top-left origin
    for (int i = 0; i < width * height; ++i) {
        tga.append(static_cast<char>(qBlue(colour)))
            .append(static_cast<char>(qGreen(colour)))
            .append(static_cast<char>(qRed(colour)));
    }
    if (footer) tga.append(QByteArray(8, '\0')).append("TRUEVISION-XFILE.").append('\0');
    return tga;
}

// Pixels of the frame whose green clearly exceeds red and blue.
int GreenPixels(const QImage& frame) {
    int count = 0;
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            const QRgb p = frame.pixel(x, y);
            if (qGreen(p) > qRed(p) + 60 && qGreen(p) > qBlue(p) + 60) ++count;
        }
    }
    return count;
}

}  // namespace

class PreviewWindowTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString three_;  // the three-mesh fixture

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        three_ = dir_.filePath("three.3ds");
        QVERIFY(WriteBytes(three_, ThreeMeshes()));
    }

    void doubleClickOpensOneWindowReusedForTheNextRow() {
        QTemporaryDir dir;
        const QString path = dir.filePath("three.3ds");
        QVERIFY(WriteBytes(path, ThreeMeshes()));
        Harness h;
        h.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(h.window.get()));
        h.Open(path);
        QCOMPARE(FindObjectPreview(h.window.get()), nullptr);

        DoubleClickRow(h, 0);
        PreviewWindow* preview = FindObjectPreview(h.window.get());
        QVERIFY(preview != nullptr);
        QVERIFY(preview->isVisible());
        QVERIFY(preview->isWindow());
        QCOMPARE(preview->windowTitle(), QString("Alpha"));
        QCOMPARE(preview->CountsText(), QString("Vertices: 4   Faces: 2   Seam faces: 2   UV: from file"));
        QCOMPARE(preview->findChild<QLabel*>("PreviewCounts")->text(), preview->CountsText());

        DoubleClickRow(h, 2);
        QCOMPARE(FindObjectPreview(h.window.get()), preview);
        QCOMPARE(h.window->findChildren<PreviewWindow*>().size(), 1);
        QCOMPARE(preview->windowTitle(), QString("Gamma"));
        QCOMPARE(preview->ObjectIndex(), 2);
        QCOMPARE(preview->CountsText(), QString("Vertices: 3   Faces: 1   Seam faces: 1   UV: generated"));

        // The double-click shows the preview and does not start editing the name.
        QTest::qWait(QApplication::doubleClickInterval() + 100);
        for (const QLineEdit* editor : h.view()->findChildren<QLineEdit*>()) QVERIFY(!editor->isVisible());
        QCOMPARE(h.Cell(2, 0), QString("Gamma"));
        // Nothing of the list changed.
        QCOMPARE(h.model()->columnCount(), 7);
        QCOMPARE(h.Cell(0, 2), QString("4"));
    }

    // After a save with Wrap and UVMap set, the split faces are no longer marked; the
    // list keeps its load-time vertex count while the preview counts the store.
    void reopeningAfterASaveShowsTheSplitFaces() {
        QTemporaryDir dir;
        const QString path = dir.filePath("three.3ds");
        QVERIFY(WriteBytes(path, ThreeMeshes()));
        Harness h;
        PreviewWindow* preview = PreviewOfFirstRow(h, path);
        QVERIFY(preview != nullptr);
        QVERIFY(SeamPixels(Frame(preview)) > 100);

        h.SelectRows({0});
        h.ClickHeader(4);  // Wrap on; UVMap is on from the file
        QCOMPARE(h.Cell(0, 4), QString("Yes"));
        h.dialogs->fileAnswers.push_back(dir.filePath("out.h"));
        h.window->Session().SaveFile(OutputKind::Include);
        WaitForWork(*h.window);
        QVERIFY(QFile::exists(dir.filePath("out.h")));

        DoubleClickRow(h, 0);
        QCOMPARE(preview->CountsText(), QString("Vertices: 6   Faces: 2   Seam faces: 0   UV: from file"));
        QCOMPARE(SeamPixels(Frame(preview)), 0);
        QVERIFY(!AllBackground(Frame(preview)));
        QCOMPARE(h.Cell(0, 2), QString("4"));
    }

    // The open preview follows every change of its row, made by whatever changes the
    // model (a header click, a key, undo, a reload): counts, seam marks, the as-written
    // split and the title are shown at once, without coming back to the window. Undo and
    // reload reach the model as setData and a reset, so those stand for them here.
    void thePreviewFollowsEveryChangeOfItsRow() {
        Harness h;
        const QString scene = dir_.filePath("follow.3ds");
        QVERIFY(WriteBytes(scene, ThreeMeshes()));
        PreviewWindow* preview = PreviewOfFirstRow(h, scene);
        QVERIFY(preview != nullptr);
        preview->AsWrittenAction()->setChecked(true);
        h.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(h.window.get()));
        ObjectListModel* model = &h.window->Session().Model();
        const QString unsplit = "Vertices: 4   Faces: 2   Seam faces: 2   UV: from file";
        const QString split = "Vertices: 6   Faces: 2   Seam faces: 0   UV: from file";
        struct Step {
            const char* what;
            std::function<void()> change;
            QString counts;
            const char* texture;  // how the status line starts
            const char* title;
            bool seamsMarked;
        };
        const auto set = [model](int row, int column, const QVariant& value) {
            return [=] { QVERIFY(model->setData(model->index(row, column), value)); };
        };
        const auto command = [&h](int id) { return [&h, id] { QVERIFY(h.window->RunCommand(id)); }; };
        // The file rewritten on disk: Alpha becomes one triangle, its texture inside 0..1.
        const auto reworked = [&] {
            using namespace build3ds;
            QVERIFY(WriteBytes(
                scene,
                File({Version(),
                      Mdata({
                          Mesh("Alpha", {PointArray({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}),
                                         TexVerts({{0.1f, 0}, {0.5f, 0}, {0.5f, 1}}), FaceArray({{0, 1, 2, 7}})}),
                          Mesh("Beta", {PointArray({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}), FaceArray({{0, 1, 2, 7}})}),
                      })})));
            RunAndWait(*h.window, IDM_RELOAD);
        };
        const std::vector<Step> steps = {
            {"Wrap on", set(0, COLUMN_WRAP, true), split, "As written (seams split)", "Alpha", false},
            {"undo of Wrap", command(IDM_UNDO), unsplit, "As written (Wrap off", "Alpha", true},
            {"redo of Wrap", command(IDM_REDO), split, "As written (seams split)", "Alpha", false},
            {"undo of Wrap again", command(IDM_UNDO), unsplit, "As written (Wrap off", "Alpha", true},
            {"another row", set(1, COLUMN_WRAP, true), unsplit, "As written (Wrap off", "Alpha", true},
            {"rename", set(0, COLUMN_NAME, "Hull"), unsplit, "As written (Wrap off", "Hull (stored as Alpha)", true},
            {"undo of the rename", command(IDM_UNDO), unsplit, "As written (Wrap off", "Alpha", true},
            {"header click", [&] { h.SelectRows({0}), h.ClickHeader(COLUMN_WRAP); }, split, "As written (seams split)",
             "Alpha", false},
            {"UVMap off", set(0, COLUMN_UVMAP, false), unsplit, "As written   UVMap off", "Alpha", true},
            {"reload of the file rewritten", reworked, "Vertices: 3   Faces: 1   Seam faces: 0   UV: from file",
             "As written (Wrap off", "Alpha", false},
        };
        for (const Step& step : steps) {
            step.change();
            QVERIFY2(preview->isVisible(), step.what);
            QCOMPARE(preview->ObjectIndex(), 0);
            QVERIFY2(preview->CountsText() == step.counts, step.what);
            QVERIFY2(preview->TextureText().startsWith(step.texture), qPrintable(preview->TextureText()));
            QVERIFY2(preview->windowTitle() == step.title, qPrintable(preview->windowTitle()));
            QVERIFY2((SeamPixels(Frame(preview)) > 100) == step.seamsMarked, step.what);
        }
        QCOMPARE(h.window->Session().Store().Objects[0].NumVertex, 3);  // only a save splits the store
    }

    // Another scene moves the preview to the object of the same name (the same one of
    // several alike, counted in order), keeping its view, or closes it: it never shows
    // another object at the place of the old one.
    void aNewSceneKeepsTheObjectOfTheSameNameOrClosesThePreview() {
        using namespace build3ds;
        const auto scene = [&](const char* file, std::initializer_list<const char*> names) {
            std::vector<Chunk> meshes;
            for (const char* name : names) {
                meshes.push_back(
                    Mesh(name, {PointArray({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}), FaceArray({{0, 1, 2, 0}})}));
            }
            const QString path = dir_.filePath(file);
            return WriteBytes(path, File({Mdata(meshes)})) ? path : QString();
        };
        struct Case {
            const char* what;
            QString before;
            int row;  // previewed in `before`
            QString after;
            int shown;  // the row shown after, or -1: closed
        };
        const Case cases[] = {
            {"same name elsewhere", scene("abc.3ds", {"Alpha", "Beta", "Gamma"}), 1, scene("db.3ds", {"Delta", "Beta"}),
             1},
            {"name moved to the front", scene("abc2.3ds", {"Alpha", "Beta", "Gamma"}), 2,
             scene("gx.3ds", {"Gamma", "X"}), 0},
            {"no such name: closed, not the object at its place", scene("abc3.3ds", {"Alpha", "Beta"}), 1,
             scene("solo.3ds", {"Solo", "Other"}), -1},
            {"the third of three alike", scene("parts.3ds", {"part", "part", "part"}), 2,
             scene("parts4.3ds", {"part", "part", "lid", "part"}), 3},
            {"fewer alike than before", scene("parts2.3ds", {"part", "part", "part"}), 2,
             scene("parts1.3ds", {"lid", "part", "part"}), -1},
        };
        for (const Case& c : cases) {
            Harness h;
            h.window->show();
            QVERIFY(QTest::qWaitForWindowExposed(h.window.get()));
            h.Open(c.before);
            DoubleClickRow(h, c.row);
            PreviewWindow* preview = FindObjectPreview(h.window.get());
            QVERIFY2(preview && preview->ObjectIndex() == c.row, c.what);
            QTest::keyClick(preview->Canvas(), Qt::Key_Left);
            const PreviewView turned = preview->Canvas()->View();

            h.Open(c.after);
            QVERIFY2(preview->isVisible() == (c.shown >= 0), c.what);
            QCOMPARE(preview->ObjectIndex(), c.shown);
            if (c.shown < 0) {
                QVERIFY(AllBackground(Frame(preview)));  // nothing of the new scene is drawn
                continue;
            }
            QCOMPARE(preview->windowTitle(), h.Cell(c.shown, COLUMN_NAME));
            QCOMPARE(preview->Canvas()->View().yaw, turned.yaw);
            QVERIFY(!AllBackground(Frame(preview)));
        }
    }

    // Esc and Ctrl+W close the preview; the next double-click brings it back.
    void escapeAndCtrlWCloseThePreview_data() {
        QTest::addColumn<QKeySequence>("key");
        QTest::newRow("Esc") << QKeySequence(Qt::Key_Escape);
        QTest::newRow("Ctrl+W") << QKeySequence(Qt::CTRL | Qt::Key_W);
    }
    void escapeAndCtrlWCloseThePreview() {
        QFETCH(QKeySequence, key);
        Harness h;
        PreviewWindow* preview = PreviewOfFirstRow(h, three_);
        QVERIFY(preview != nullptr);
        // A window of the main window counts as active with it; the keys need it to be the one.
        preview->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), preview);
        QTest::keySequence(preview->Canvas(), key);
        QVERIFY(!preview->isVisible());
        QVERIFY(h.window->isVisible());
        DoubleClickRow(h, 1);
        QVERIFY(preview->isVisible());
        QCOMPARE(preview->ObjectIndex(), 1);
    }

    // The first size fits the screen's free area with the window's frame, whatever the
    // scale factor leaves of it in logical pixels, and is never below what the window needs.
    void firstSizeFitsTheFreeAreaAtEveryScale_data() {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QSize>("expected");
        // A 1920 x 1040 free area (a 1080-line screen with a panel) at scale 1, 1.5 and 2;
        // the frame takes 16 pixels across and 40 down.
        QTest::newRow("scale 1") << QRect(0, 40, 1920, 1040) << QSize(640, 520);
        QTest::newRow("scale 1.5") << QRect(0, 27, 1280, 693) << QSize(640, 520);
        QTest::newRow("scale 2") << QRect(0, 20, 960, 520) << QSize(640, 520 - 40);
        QTest::newRow("scale 2, 1000 lines") << QRect(0, 0, 960, 500) << QSize(640, 500 - 40);
        QTest::newRow("scale 2, 1024 x 768") << QRect(0, 0, 512, 384) << QSize(512 - 16, 384 - 40);
        QTest::newRow("smaller than the window needs") << QRect(100, 50, 200, 150) << QSize(300, 250);
    }
    void firstSizeFitsTheFreeAreaAtEveryScale() {
        QFETCH(QRect, available);
        QFETCH(QSize, expected);
        const QMargins frame(8, 32, 8, 8);
        const QSize minimum(300, 250);
        const QRect rect = FirstWindowRect(available, QSize(640, 520), minimum, frame, available.center());
        QCOMPARE(rect.size(), expected);
        const QRect outer = rect.marginsAdded(frame);
        if (outer.width() <= available.width() && outer.height() <= available.height()) {
            QVERIFY(available.contains(outer));
            QVERIFY(qAbs(outer.center().x() - available.center().x()) <= 1);
        } else {
            QCOMPARE(outer.topLeft(), available.topLeft());  // what cannot fit hangs off the far edges
        }
        // Near an edge of the area the window is pushed inside it.
        const QRect nearEdge = FirstWindowRect(available, QSize(640, 520), minimum, frame, available.bottomRight());
        QVERIFY(nearEdge.marginsAdded(frame).left() >= available.left());
        QVERIFY(nearEdge.marginsAdded(frame).top() >= available.top());
        if (outer.width() <= available.width()) QVERIFY(nearEdge.marginsAdded(frame).right() <= available.right());
    }

    // The frame a new window is given for is judged by its owner's, which says little when
    // the owner is maximized or full screen: the window manager then takes its borders (or
    // its whole frame) away, while the new window in its normal state gets them all. Whatever
    // the owner's state, the new window with the frame it really gets stays inside a 1600 x
    // 1000 screen scaled twice (frames as openbox draws them at that scale, in logical pixels).
    void firstWindowWithItsOwnFrameFitsWhateverTheOwnersState() {
        const QRect available(0, 0, 800, 500);
        const QMargins drawn(1, 10, 1, 3);  // a window in its normal state
        const QMargins thick(4, 14, 4, 7);  // a theme with wider borders
        const struct {
            const char* what;
            QMargins ownerFrame;
            Qt::WindowStates ownerState;
            QMargins frame;  // what the new window gets
        } cases[] = {
            {"owner in its normal state", drawn, Qt::WindowNoState, drawn},
            {"owner maximized", QMargins(0, 10, 0, 0), Qt::WindowMaximized, drawn},
            {"owner maximized, wide borders", QMargins(0, 14, 0, 0), Qt::WindowMaximized, thick},
            {"owner maximized and active", QMargins(0, 10, 0, 0), Qt::WindowMaximized | Qt::WindowActive, drawn},
            {"owner full screen", QMargins(), Qt::WindowFullScreen, drawn},
            {"owner not framed yet", QMargins(), Qt::WindowNoState, thick},
        };
        for (const auto& c : cases) {
            const QMargins expected = ExpectedFrame(c.ownerFrame, c.ownerState);
            const QRect rect =
                FirstWindowRect(available, QSize(640, 520), QSize(300, 250), expected, available.center());
            QVERIFY2(available.contains(rect.marginsAdded(c.frame)), c.what);
            QVERIFY2(rect.height() >= 500 - 50, c.what);  // and not much smaller than the room
        }
    }

    // On the real screen, at the scale factor the test runs with (QT_SCALE_FACTOR 1, 1.5
    // and 2 in the test list): the first preview fits the free area, and its picture has
    // as many pixels as the screen shows it with, so nothing is blown up.
    void previewFitsTheScreenAndIsDrawnAtItsPixelRatio() {
        Harness h;
        PreviewWindow* preview = PreviewOfFirstRow(h, three_);
        QVERIFY(preview != nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(preview));
        const QRect available = preview->screen()->availableGeometry();
        QVERIFY2(available.contains(preview->frameGeometry()), qPrintable(QString("%1x%2 in %3x%4")
                                                                              .arg(preview->frameGeometry().width())
                                                                              .arg(preview->frameGeometry().height())
                                                                              .arg(available.width())
                                                                              .arg(available.height())));
        QVERIFY(preview->height() >= preview->minimumSizeHint().height());
        const qreal ratio = preview->devicePixelRatioF();
        QCOMPARE(ratio, qApp->devicePixelRatio());
        const QImage frame = Frame(preview);
        const QSize canvas = preview->Canvas()->size();
        QCOMPARE(frame.size(), QSize(qRound(canvas.width() * ratio), qRound(canvas.height() * ratio)));
        QCOMPARE(frame.devicePixelRatio(), ratio);
        QVERIFY(SeamPixels(frame) > 100);
    }

    void emptyObjectsShowAnEmptyViewAndTheirCounts() {
        using namespace build3ds;
        struct Case {
            const char* what;
            Bytes file;
            const char* counts;
        };
        const Case cases[] = {
            {"no faces", File({Mdata({Mesh("Dots", {PointArray({{0, 0, 0}, {1, 2, 3}, {4, 0, 1}})})})}),
             "Vertices: 3   Faces: 0   Seam faces: 0   UV: generated"},
            {"no vertices", File({Mdata({Mesh("Hollow", {PointArray({}), FaceArray({{0, 1, 2, 0}})})})}),
             "Vertices: 0   Faces: 1   Seam faces: 0   UV: generated   Faces not drawn: 1"},
            {"nothing at all", File({Mdata({Mesh("Bare", {})})}),
             "Vertices: 0   Faces: 0   Seam faces: 0   UV: generated"},
        };
        for (const Case& c : cases) {
            auto store = StoreFrom(c.file);
            QCOMPARE(store->ObjectCount, 1);
            PreviewWindow preview(*store);
            preview.resize(300, 260);
            preview.ShowObject(0);
            QVERIFY2(QTest::qWaitForWindowExposed(&preview), c.what);
            QCOMPARE(preview.CountsText(), QString(c.counts));
            const QImage frame = Frame(&preview);
            QVERIFY2(!frame.isNull() && AllBackground(frame), c.what);
            QCOMPARE(preview.windowTitle(), QString::fromLatin1(store->Objects[0].Name));
        }
    }

    void dragTurnsAndWheelZooms() {
        auto store = StoreFrom(ThreeMeshes());
        PreviewWindow preview(*store);
        preview.resize(400, 340);
        preview.ShowObject(0);
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        PreviewCanvas* canvas = preview.Canvas();
        const PreviewView start = canvas->View();
        const QImage before = Frame(&preview);

        QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
        QTest::mouseMove(canvas, QPoint(150, 80));
        QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(150, 80));
        QVERIFY(qAbs(canvas->View().yaw - (start.yaw + 0.5f)) < 1e-4f);
        QVERIFY(qAbs(canvas->View().pitch - (start.pitch - 0.2f)) < 1e-4f);
        QVERIFY(Frame(&preview) != before);
        // Moving without a button held does not turn it.
        QTest::mouseMove(canvas, QPoint(10, 10));
        QVERIFY(qAbs(canvas->View().yaw - (start.yaw + 0.5f)) < 1e-4f);

        const QPointF at(200, 150);
        QWheelEvent wheel(at, canvas->mapToGlobal(at), QPoint(), QPoint(0, 240), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(canvas, &wheel);
        QVERIFY(qAbs(canvas->View().zoom - 1.44f) < 1e-4f);

        // The same object again keeps the view; another one starts afresh.
        preview.ShowObject(0);
        QVERIFY(qAbs(canvas->View().zoom - 1.44f) < 1e-4f);
        preview.ShowObject(1);
        QCOMPARE(canvas->View().zoom, PreviewView{}.zoom);
        QCOMPARE(canvas->View().yaw, PreviewView{}.yaw);
    }

    void keysTurnZoomAndReset() {
        auto store = StoreFrom(ThreeMeshes());
        PreviewWindow preview(*store);
        preview.resize(400, 340);
        preview.ShowObject(0);
        QVERIFY(QTest::qWaitForWindowActive(&preview));
        PreviewCanvas* canvas = preview.Canvas();
        QCOMPARE(QApplication::focusWidget(), canvas);
        const PreviewView start = canvas->View();
        struct Step {
            Qt::Key key;
            float yaw, pitch, zoom;  // change from the start
        };
        const Step steps[] = {
            {Qt::Key_Left, -0.1f, 0, 1}, {Qt::Key_Right, 0, 0, 1},       {Qt::Key_Up, 0, -0.1f, 1},
            {Qt::Key_Down, 0, 0, 1},     {Qt::Key_Plus, 0, 0, 1.2f},     {Qt::Key_Equal, 0, 0, 1.44f},
            {Qt::Key_Minus, 0, 0, 1.2f}, {Qt::Key_Right, 0.1f, 0, 1.2f}, {Qt::Key_Home, 0, 0, 1},
            {Qt::Key_Down, 0, 0.1f, 1},  {Qt::Key_0, 0, 0, 1},
        };
        for (const Step& step : steps) {
            QTest::keyClick(canvas, step.key);
            const PreviewView v = canvas->View();
            QVERIFY2(qAbs(v.yaw - (start.yaw + step.yaw)) < 1e-4f, qPrintable(QKeySequence(step.key).toString()));
            QVERIFY2(qAbs(v.pitch - (start.pitch + step.pitch)) < 1e-4f, qPrintable(QKeySequence(step.key).toString()));
            QVERIFY2(qAbs(v.zoom - step.zoom) < 1e-4f, qPrintable(QKeySequence(step.key).toString()));
        }
    }

    // T, W and S switch textured, as written and seam marking; the status line says
    // where the image came from and what is shown.
    void togglesShowTheTextureAndTheObjectAsWritten() {
        QTemporaryDir dir;
        const QString path = dir.filePath("panel.3ds");
        QVERIFY(WriteBytes(path, TexturedSquare("WALL.GIF")));
        QImage green(4, 4, QImage::Format_ARGB32);
        green.fill(qRgb(20, 230, 30));
        QVERIFY(green.save(dir.filePath("wall.png")));
        auto store = StoreFromFile(path);
        QCOMPARE(store->ObjectCount, 1);
        PreviewWindow preview(*store);
        preview.resize(400, 360);
        preview.ShowObject(0);
        QVERIFY(QTest::qWaitForWindowActive(&preview));
        QCOMPARE(preview.TextureText(), QString("As loaded   WALL.GIF: found as wall.png"));
        QVERIFY(preview.TexturedAction()->isChecked());
        QVERIFY(preview.TexturedAction()->toolTip().endsWith("(T)"));
        QVERIFY(GreenPixels(Frame(&preview)) > 1000);
        QVERIFY(SeamPixels(Frame(&preview)) > 100);  // both faces cross the seam: striped

        QTest::keyClick(&preview, Qt::Key_S);
        QVERIFY(!preview.SeamsAction()->isChecked());
        QCOMPARE(SeamPixels(Frame(&preview)), 0);

        QTest::keyClick(&preview, Qt::Key_T);
        QVERIFY(!preview.TexturedAction()->isChecked());
        QCOMPARE(preview.TextureText(), QString("As loaded   untextured"));
        QCOMPARE(GreenPixels(Frame(&preview)), 0);
        QTest::keyClick(&preview, Qt::Key_T);

        QTest::keyClick(&preview, Qt::Key_W);
        QVERIFY(preview.AsWrittenAction()->isChecked());
        QCOMPARE(preview.TextureText(), QString("As written (Wrap off: seams kept)   WALL.GIF: found as wall.png"));
        QCOMPARE(preview.CountsText(), QString("Vertices: 4   Faces: 2   Seam faces: 2   UV: from file"));
        store->Rows[0].Wrap = 1;
        preview.Refresh();
        QCOMPARE(preview.TextureText(), QString("As written (seams split)   WALL.GIF: found as wall.png"));
        QCOMPARE(preview.CountsText(), QString("Vertices: 6   Faces: 2   Seam faces: 0   UV: from file"));
        QCOMPARE(store->Objects[0].NumVertex, 4);  // only a save splits the store
        store->Rows[0].UVMap = 0;
        preview.Refresh();
        QCOMPARE(preview.TextureText(),
                 QString("As written   UVMap off: no texture coordinates written, drawn untextured"));
        QCOMPARE(GreenPixels(Frame(&preview)), 0);
        QTest::keyClick(&preview, Qt::Key_W);
        QCOMPARE(preview.CountsText(), QString("Vertices: 4   Faces: 2   Seam faces: 2   UV: from file"));
        QVERIFY(GreenPixels(Frame(&preview)) > 1000);
    }

    // F switches between the light of the vertex normals and each face's own, N the
    // normal lines; a new window starts with both as the last one left them.
    void flatAndNormalsAreOneKeyAwayAndRemembered() {
        ClearSettings();
        // A band round the z axis of twelve columns, its vertices shared (smooth normals).
        std::vector<build3ds::V3> v;
        std::vector<build3ds::F4> faces;
        for (int s = 0; s < 12; ++s) {
            const double around = 2 * 3.14159265358979 * s / 12;
            const auto x = static_cast<float>(std::cos(around)), y = static_cast<float>(std::sin(around));
            v.insert(v.end(), {{x, y, -0.6f}, {x, y, 0.6f}});
            const auto a = static_cast<std::uint16_t>(2 * s), b = static_cast<std::uint16_t>(2 * ((s + 1) % 12));
            faces.push_back({a, b, static_cast<std::uint16_t>(b + 1), 0});
            faces.push_back({a, static_cast<std::uint16_t>(b + 1), static_cast<std::uint16_t>(a + 1), 0});
        }
        using namespace build3ds;
        auto store = StoreFrom(File({Mdata({Mesh("Band", {PointArray(v), FaceArray(faces)})})}));
        const auto normalPixels = [](const QImage& frame) {
            int count = 0;
            for (int y = 0; y < frame.height(); ++y) {
                for (int x = 0; x < frame.width(); ++x) count += frame.pixel(x, y) == PREVIEW_NORMAL_COLOUR;
            }
            return count;
        };
        {
            PreviewWindow preview(*store);
            preview.resize(400, 360);
            preview.ShowObject(0);
            QVERIFY(QTest::qWaitForWindowActive(&preview));
            QVERIFY(preview.FlatAction()->isCheckable() && preview.NormalsAction()->isCheckable());
            QVERIFY(!preview.FlatAction()->isChecked());
            QVERIFY(!preview.NormalsAction()->isChecked());
            QVERIFY(preview.FlatAction()->toolTip().endsWith("(F)"));
            QVERIFY(preview.NormalsAction()->toolTip().endsWith("(N)"));
            const QImage smooth = Frame(&preview);
            QCOMPARE(normalPixels(smooth), 0);

            QTest::keyClick(&preview, Qt::Key_F);
            QVERIFY(preview.FlatAction()->isChecked());
            QVERIFY(preview.Canvas()->Options().flat);
            QVERIFY(Frame(&preview) != smooth);
            QTest::keyClick(&preview, Qt::Key_N);
            QVERIFY(preview.NormalsAction()->isChecked());
            QVERIFY(normalPixels(Frame(&preview)) > 20);
        }
        PreviewWindow next(*store);
        next.resize(400, 360);
        next.ShowObject(0);
        QVERIFY(QTest::qWaitForWindowActive(&next));
        QVERIFY(next.FlatAction()->isChecked());
        QVERIFY(next.NormalsAction()->isChecked());
        QVERIFY(normalPixels(Frame(&next)) > 20);
        QTest::keyClick(&next, Qt::Key_F);
        QTest::keyClick(&next, Qt::Key_N);
        QVERIFY(!ReadSetting(SettingKey::PreviewFlat).toBool());
        QVERIFY(!ReadSetting(SettingKey::PreviewNormals).toBool());
        QCOMPARE(normalPixels(Frame(&next)), 0);
    }

    // The decoded image is kept between refreshes, but an image replaced on disk is read
    // again: the next refresh shows the new one.
    void anImageReplacedOnDiskIsReadAgain() {
        QTemporaryDir dir;
        const QString path = dir.filePath("panel.3ds");
        QVERIFY(WriteBytes(path, TexturedSquare("wall.png")));
        QImage image(4, 4, QImage::Format_ARGB32);
        image.fill(qRgb(20, 230, 30));
        QVERIFY(image.save(dir.filePath("wall.png")));
        auto store = StoreFromFile(path);
        PreviewWindow preview(*store);
        preview.resize(400, 360);
        preview.ShowObject(0);
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        QTest::keyClick(&preview, Qt::Key_S);
        QVERIFY(GreenPixels(Frame(&preview)) > 1000);
        preview.Refresh();
        QVERIFY(GreenPixels(Frame(&preview)) > 1000);

        image = QImage(8, 8, QImage::Format_ARGB32);
        image.fill(qRgb(230, 20, 30));
        QVERIFY(image.save(dir.filePath("wall.png")));
        preview.Refresh();
        QCOMPARE(GreenPixels(Frame(&preview)), 0);

        QVERIFY(QFile::remove(dir.filePath("wall.png")));
        preview.Refresh();
        QCOMPARE(preview.TextureText(), QString("As loaded   wall.png: not found — checker"));
    }

    // TGA images with and without the 2.0 footer, images that cannot be read, and
    // missing ones.
    void imagesThatAreTgaUnreadableOrMissing() {
        QTemporaryDir dir;
        for (const bool footer : {true, false}) {
            QFile tga(dir.filePath(footer ? "ROCK.TGA" : "old.tga"));
            QVERIFY(tga.open(QIODevice::WriteOnly));
            tga.write(SolidTga(8, 8, qRgb(10, 220, 40), footer));
        }
        QFile broken(dir.filePath("broken.jpg"));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("not a picture");
        broken.close();
        struct Case {
            const char* image;
            const char* text;
            bool green;
        };
        const Case cases[] = {
            {"rock.tga", "As loaded   rock.tga: found as ROCK.TGA", true},
            {"OLD.GIF", "As loaded   OLD.GIF: found as old.tga", true},
            {"BROKEN.JPG", "As loaded   BROKEN.JPG: found as broken.jpg, cannot be read — checker", false},
            {"GONE.GIF", "As loaded   GONE.GIF: not found — checker", false},
        };
        for (const Case& c : cases) {
            const QString path = dir.filePath("scene.3ds");
            QVERIFY(WriteBytes(path, TexturedSquare(c.image)));
            auto store = StoreFromFile(path);
            PreviewWindow preview(*store);
            preview.resize(300, 280);
            preview.ShowObject(0);
            QVERIFY(QTest::qWaitForWindowExposed(&preview));
            QCOMPARE(preview.TextureText(), QString::fromUtf8(c.text));
            QCOMPARE(GreenPixels(Frame(&preview)) > 500, c.green);
            QVERIFY(!AllBackground(Frame(&preview)));
        }
    }

    // A glTF file's own image, in a form Qt reads (TGA 2.0) and one only stb_image reads.
    void anImageInsideTheFileIsShown() {
        for (const bool footer : {true, false}) {
            testing::gltf::Buffer b;
            b.Floats({-1, 0, -1, 1, 0, -1, 1, 0, 1, -1, 0, 1}, "VEC3");
            b.Floats({0, 0, 1, 0, 1, 1, 0, 1}, "VEC2");
            b.Indices({0, 1, 2, 0, 2, 3});
            const QByteArray tga = SolidTga(8, 8, qRgb(10, 220, 40), footer);
            const int view = b.View(testing::gltf::Bytes(tga.begin(), tga.end()));
            const testing::gltf::Bytes glb = b.Glb(
                "\"meshes\":[{\"primitives\":[{\"attributes\":{\"POSITION\":0,\"TEXCOORD_0\":1},\"indices\":2,"
                "\"material\":0}]}],\"nodes\":[{\"name\":\"Panel\",\"mesh\":0}],"
                "\"materials\":[{\"pbrMetallicRoughness\":{\"baseColorTexture\":{\"index\":0}}}],"
                "\"textures\":[{\"source\":0}],\"images\":[{\"bufferView\":" +
                std::to_string(view) + ",\"mimeType\":\"image/x-tga\",\"name\":\"rock.tga\"}]");
            auto store = std::make_unique<SceneStore>();
            QVERIFY(LoadGltfFromMemory(*store, glb, NoSideFiles()).Ok());
            PreviewWindow preview(*store);
            preview.resize(300, 280);
            preview.ShowObject(0);
            QVERIFY(QTest::qWaitForWindowExposed(&preview));
            QCOMPARE(preview.TextureText(), QString::fromUtf8("As loaded   rock.tga: embedded in the file"));
            QVERIFY(GreenPixels(Frame(&preview)) > 500);
        }
    }
};

QTEST_MAIN(PreviewWindowTest)
#include "preview_window_test.moc"
