// The object preview: opened by a double-click on a row, reused for the next row, its
// counts line, the seam faces before and after a save, empty objects, mouse turning.
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <memory>

#include "UiTestSupport.h"
#include "geometry/Geometry.h"
#include "import3ds/Load3ds.h"
#include "support/TestPlatform.h"
#include "ui/PreviewWindow.h"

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

std::unique_ptr<SceneStore> StoreFrom(const build3ds::Bytes& bytes) {
    auto store = std::make_unique<SceneStore>();
    testing::RecordingPlatform platform;
    Load3dsFromMemory(*store, platform, bytes);
    return store;
}

}  // namespace

class PreviewWindowTest : public QObject {
    Q_OBJECT
private slots:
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
        h.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(h.window.get()));
        h.Open(path);
        DoubleClickRow(h, 0);
        PreviewWindow* preview = FindObjectPreview(h.window.get());
        QVERIFY(preview != nullptr);
        QVERIFY(SeamPixels(Frame(preview)) > 100);

        h.SelectRows({0});
        h.ClickHeader(4);  // Wrap on; UVMap is on from the file
        QCOMPARE(h.Cell(0, 4), QString("Yes"));
        h.dialogs->fileAnswers.push_back(dir.filePath("out.h"));
        h.window->SaveFileCommand(OutputKind::Include);
        QVERIFY(QFile::exists(dir.filePath("out.h")));

        DoubleClickRow(h, 0);
        QCOMPARE(preview->CountsText(), QString("Vertices: 6   Faces: 2   Seam faces: 0   UV: from file"));
        QCOMPARE(SeamPixels(Frame(preview)), 0);
        QVERIFY(!AllBackground(Frame(preview)));
        QCOMPARE(h.Cell(0, 2), QString("4"));
    }

    // A load that leaves fewer objects closes a preview whose object is gone; one whose
    // row still exists shows the new file's object.
    void aNewFileUpdatesOrClosesThePreview() {
        QTemporaryDir dir;
        const QString three = dir.filePath("three.3ds");
        const QString one = dir.filePath("one.3ds");
        QVERIFY(WriteBytes(three, ThreeMeshes()));
        using namespace build3ds;
        QVERIFY(WriteBytes(one, File({Mdata({Mesh("Solo", {PointArray({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}),
                                                            FaceArray({{0, 1, 2, 0}})})})})));
        Harness h;
        h.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(h.window.get()));
        h.Open(three);
        DoubleClickRow(h, 0);
        PreviewWindow* preview = FindObjectPreview(h.window.get());
        QVERIFY(preview != nullptr);
        h.Open(one);
        QVERIFY(preview->isVisible());
        QCOMPARE(preview->windowTitle(), QString("Solo"));
        QCOMPARE(preview->CountsText(), QString("Vertices: 3   Faces: 1   Seam faces: 1   UV: generated"));

        h.Open(three);
        DoubleClickRow(h, 2);
        h.Open(one);
        QVERIFY(!preview->isVisible());
        Frame(preview);  // painting a preview whose object is gone draws nothing
        QVERIFY(AllBackground(preview->Canvas()->LastFrame()));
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
        QVERIFY(qAbs(canvas->View().Yaw - (start.Yaw + 0.5f)) < 1e-4f);
        QVERIFY(qAbs(canvas->View().Pitch - (start.Pitch - 0.2f)) < 1e-4f);
        QVERIFY(Frame(&preview) != before);
        // Moving without a button held does not turn it.
        QTest::mouseMove(canvas, QPoint(10, 10));
        QVERIFY(qAbs(canvas->View().Yaw - (start.Yaw + 0.5f)) < 1e-4f);

        const QPointF at(200, 150);
        QWheelEvent wheel(at, canvas->mapToGlobal(at), QPoint(), QPoint(0, 240), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(canvas, &wheel);
        QVERIFY(qAbs(canvas->View().Zoom - 1.44f) < 1e-4f);

        // The same object again keeps the view; another one starts afresh.
        preview.ShowObject(0);
        QVERIFY(qAbs(canvas->View().Zoom - 1.44f) < 1e-4f);
        preview.ShowObject(1);
        QCOMPARE(canvas->View().Zoom, PreviewView{}.Zoom);
        QCOMPARE(canvas->View().Yaw, PreviewView{}.Yaw);
    }
};

QTEST_MAIN(PreviewWindowTest)
#include "preview_window_test.moc"
