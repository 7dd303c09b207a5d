// The Open and Save commands: their dialogs, the load and the writers behind them, failed
// loads, long paths, default save names, and saves compared with the command-line tool.
#include <QAction>
#include <cerrno>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QTemporaryDir>
#include <QTest>

#include "UiTestSupport.h"
#include "support/Process.h"
#include "ui/PreviewWindow.h"

using namespace trivert;
using namespace trivert::uitest;

namespace {

QString Info(const Harness& h) {
    h.window->RunCommand(IDM_GENERAL_INFO);
    return h.dialogs->infos.empty() ? QString() : h.dialogs->infos.back().text;
}

// Everything the user can see of the scene, one line per item: title, General Info, totals,
// the unsaved mark, the default name of a save, what Undo offers, every cell with its font.
QStringList VisibleState(Harness& h) {
    QStringList state = {"title " + h.window->windowTitle(), "info " + Info(h), "totals " + h.window->Status().Totals(),
                         QString("unsaved %1").arg(h.window->Session().HasUnsavedChanges())};
    h.dialogs->fileAnswers.push_back(QString());  // cancelled: only the offered name counts
    RunAndWait(*h.window, IDM_SAVE_ZEB);
    state << "save as " + h.dialogs->fileRequests.back().initialName;
    state << "undo " + h.window->Commands().MenuAction(IDM_UNDO)->text();
    for (int r = 0; r < h.model()->rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < OBJECT_LIST_COLUMN_COUNT; ++c) row << h.Cell(r, c);
        row << QString("italic %1").arg(h.model()->index(r, COLUMN_NAME).data(Qt::FontRole).value<QFont>().italic());
        state << row.join(" | ");
    }
    return state;
}

// A path of exactly `bytes` bytes inside `dir` (which must be shorter).
QString PathOfLength(const QString& dir, int bytes) {
    const QString prefix = dir + "/";
    return prefix + QString(bytes - static_cast<int>(prefix.toUtf8().size()), QChar('n'));
}

}  // namespace

class CommandsTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString threeMeshes_;

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        threeMeshes_ = dir_.filePath("three.3ds");
        QVERIFY(WriteBytes(threeMeshes_, ThreeMeshes()));
    }

    void openAsksWithTheOpenDialogAndLoads() {
        Harness h;
        const QString path = TestData("assimp/test1.3ds");
        h.Open(path);
        QCOMPARE(h.dialogs->fileRequests.size(), std::size_t(1));
        const FileDialogRequest& asked = h.dialogs->fileRequests[0];
        QCOMPARE(asked.mode, FileDialogRequest::Mode::Open);
        QCOMPARE(asked.title, QString("Open a 3DStudio File"));
        QCOMPARE(asked.filterDescription, QString("3D Studio data file (*.3ds)"));
        QCOMPARE(asked.filterPattern, QString("*.3ds"));
        QCOMPARE(asked.moreFilters, QStringList({"Wavefront OBJ and glTF 2.0 (*.obj *.gltf *.glb)",
                                                 "All supported scenes (*.3ds *.obj *.gltf *.glb)", "All files (*)"}));
        QCOMPARE(asked.initialName, QString(" "));
        QCOMPARE(h.dialogs->owners[0], static_cast<QWidget*>(h.window.get()));

        QVERIFY(h.dialogs->errors.empty());
        QCOMPARE(h.window->Session().Store().FileLoaded, 1);
        QCOMPARE(h.window->windowTitle(), "ZEB Data Translation -  " + path);
        QCOMPARE(h.model()->rowCount(), 9);
        QCOMPARE(h.Cell(0, 0), QString("Box01"));
        QCOMPARE(h.Cell(8, 1), QString("2___Default"));
        QCOMPARE(Info(h), path + "\n\n9 OBJECTS    3 MATERIALS    288 VERTICES    108 FACES");
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }

    void cancelledOpenChangesNothing() {
        Harness h;
        h.dialogs->fileAnswers.push_back(QString());
        RunAndWait(*h.window, IDM_OPEN);
        QCOMPARE(h.dialogs->fileRequests.size(), std::size_t(1));
        QCOMPARE(h.window->Session().Store().FileLoaded, 0);
        QCOMPARE(QString(h.window->Session().Store().LoadedFileName), QString("No Loaded File"));
        QCOMPARE(h.window->windowTitle(), QString("3DS to ZEB Data Translation"));
        RunAndWait(*h.window, IDM_SAVE_INCLUDE);
        QCOMPARE(h.dialogs->fileRequests.size(), std::size_t(1));
    }

    // Every loader failure is shown under the wait cursor, and leaves the scene shown before
    // it whole: rows, switches, edited names, title, totals, General Info, the saves' default
    // name, the undo history and the preview, as they were; and the saves still work. When
    // the system or a reader gave a reason, the box's smaller text names the file and gives
    // it ("*": the reader's own words), and the status line carries it too.
    void failedOpenLeavesTheWindowAsItWas_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("reason");
        const QString noMdata = dir_.filePath("nomdata.3ds");
        WriteBytes(noMdata, build3ds::File({build3ds::Version()}));
        const QString photo = dir_.filePath("photo.3ds");
        QFile::copy(TestData("assimp/IMAGE1.jpg"), photo);
        QTest::newRow("empty file") << TestData("assimp/empty.3ds") << "This is not a 3DStudio File"
                                    << "";
        QTest::newRow("text file") << TestData("online3dviewer/wrong.3ds") << "This is not a 3DStudio File"
                                   << "";
        QTest::newRow("image") << photo << "This is not a 3DStudio File"
                               << "";
        QTest::newRow("no MDATA") << noMdata << "3DS MDATA not found"
                                  << "";
        QTest::newRow("missing") << dir_.filePath("missing.3ds") << "Can't open this File" << qt_error_string(ENOENT);
        QTest::newRow("folder") << dir_.path() << "Can't open this File" << qt_error_string(EISDIR);
        // The other formats: a file that opened but that its reader refuses cannot be read.
        const QString brokenGltf = dir_.filePath("broken.gltf");
        WriteBytes(brokenGltf, build3ds::Bytes{'{', '"', 'a', 's', 's', 'e', 't'});
        const QString shortGlb = dir_.filePath("short.glb");
        WriteBytes(shortGlb, build3ds::Bytes{'g', 'l', 'T', 'F', 2, 0, 0, 0, 200, 0, 0, 0});
        const QString wire = dir_.filePath("wire.obj");
        const std::string wireText = "v 0 0 0\nv 1 0 0\np 1\nl 1 2\n";
        WriteBytes(wire, build3ds::Bytes(wireText.begin(), wireText.end()));
        QTest::newRow("broken glTF") << brokenGltf << "Can't read this File"
                                     << "*";
        QTest::newRow("glTF binary cut short") << shortGlb << "Can't read this File"
                                               << "*";
        QTest::newRow("OBJ without triangles") << wire << "Can't read this File"
                                               << "1 point, 1 line segment, no triangles";
        // The three meshes cut short: inside the magic, after the main header, after the version.
        const build3ds::Bytes whole = ThreeMeshes();
        for (const std::size_t bytes : {std::size_t(1), std::size_t(6), std::size_t(16)}) {
            const QString cut = dir_.filePath(QString("cut%1.3ds").arg(bytes));
            WriteBytes(cut, build3ds::Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(bytes)));
            QTest::addRow("cut after %zu bytes", bytes)
                << cut << (bytes < 2 ? "This is not a 3DStudio File" : "3DS MDATA not found") << "";
        }
    }
    void failedOpenLeavesTheWindowAsItWas() {
        QFETCH(QString, path);
        QFETCH(QString, message);
        QFETCH(QString, reason);
        Harness h;
        h.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(h.window.get()));
        h.Open(threeMeshes_);
        h.SelectRows({1, 2});
        h.ClickHeader(COLUMN_WRAP);
        QVERIFY(h.model()->setData(h.model()->index(0, COLUMN_NAME), "Hull"));
        PreviewWindow* preview = ShowObjectPreview(h.window.get(), h.window->Session().Model(), 2);
        QVERIFY(preview);
        const QStringList before = VisibleState(h);

        h.Open(path);
        QCOMPARE(h.dialogs->errors, std::vector<QString>{message});
        QCOMPARE(h.dialogs->errorCursors, std::vector<Qt::CursorShape>{Qt::WaitCursor});
        QVERIFY(QApplication::overrideCursor() == nullptr);
        QCOMPARE(VisibleState(h), before);
        const QString details = h.dialogs->errorDetails.at(0);
        const QString status = h.window->Status().Line();
        if (reason == "*") {
            QVERIFY2(details.startsWith(path + '\n') && details.size() > path.size() + 1, qPrintable(details));
            QVERIFY(status.startsWith("Could not open " + path + ": " + message + " (" + details.mid(path.size() + 1) +
                                      ")"));
        } else {
            QCOMPARE(details, reason.isEmpty() ? QString() : path + '\n' + reason);
            const QString shown = reason.isEmpty() ? message : message + " (" + reason + ")";
            QVERIFY2(status.startsWith("Could not open " + path + ": " + shown), qPrintable(status));
        }
        QCOMPARE(h.SelectedRows(), (std::vector<int>{1, 2}));
        QCOMPARE(preview->windowTitle(), QString("Gamma"));

        // The previous scene is still the one saved, switches and all.
        const QString saved = dir_.filePath("after-failure.h");
        h.dialogs->fileAnswers = {saved};
        RunAndWait(*h.window, IDM_SAVE_INCLUDE);
        const QByteArray include = ReadAll(saved);
        QVERIFY(include.contains("Vertex_Gamma"));
        QVERIFY(!include.contains("Hull"));  // the files keep the scene's names
        QVERIFY(QFile::remove(saved));
        // And the change before the failure can still be taken back.
        h.window->RunCommand(IDM_UNDO);
        QCOMPARE(h.Cell(0, COLUMN_NAME), QString("Alpha"));
    }

    // A first open that fails leaves the window as it started: nothing to save.
    void failedFirstOpenLeavesNothingToSave() {
        Harness h;
        h.Open(dir_.filePath("missing.3ds"));
        QCOMPARE(h.window->Session().Store().FileLoaded, 0);
        QCOMPARE(QString(h.window->Session().Store().LoadedFileName), QString("No Loaded File"));
        QCOMPARE(h.window->windowTitle(), QString("3DS to ZEB Data Translation"));
        QCOMPARE(h.model()->rowCount(), 0);
        RunAndWait(*h.window, IDM_SAVE_INCLUDE);
        QCOMPARE(h.dialogs->fileRequests.size(), std::size_t(1));
        QCOMPARE(Info(h), QString("No Loaded File\n\n0 OBJECTS    0 MATERIALS    0 VERTICES    0 FACES"));
    }

    // Paths longer than 199 bytes are refused with "File name too long"; 199 bytes fit.
    void longPathsAreRefused() {
        Harness h;
        h.Open(threeMeshes_);
        const QString longPath = PathOfLength(dir_.path(), 200);
        const QString fitting = PathOfLength(dir_.path(), 199);
        QCOMPARE(longPath.toUtf8().size(), 200);

        h.Open(longPath);
        QCOMPARE(h.dialogs->errors, std::vector<QString>{"File name too long"});
        QCOMPARE(QString(h.window->Session().Store().LoadedFileName), threeMeshes_);
        QCOMPARE(h.window->Session().Store().ObjectCount, 3);

        const QString includePath = dir_.filePath("kept.h");
        h.dialogs->fileAnswers = {includePath, longPath};
        RunAndWait(*h.window, IDM_SAVE_INCLUDE);
        RunAndWait(*h.window, IDM_SAVE_INCLUDE);
        QCOMPARE(h.dialogs->errors.size(), std::size_t(2));
        QCOMPARE(h.dialogs->errors[1], QString("File name too long"));
        QCOMPARE(QString(h.window->Session().Store().IncludeFileName), includePath);
        QVERIFY(!QFileInfo::exists(longPath));

        h.Open(fitting);  // fits, but there is no such file: the scene shown stays
        QCOMPARE(QString(h.window->Session().Store().LoadedFileName), threeMeshes_);
        QCOMPARE(h.dialogs->errors.back(), QString("Can't open this File"));

        // Bytes, not characters, count: 100 two-byte characters make 200 bytes.
        Harness wide;
        wide.Open(QString(100, QChar(0x00E9)));
        QCOMPARE(wide.dialogs->errors, std::vector<QString>{"File name too long"});
        QCOMPARE(wide.window->Session().Store().FileLoaded, 0);
    }

    void saveBeforeAnyOpenDoesNothing() {
        Harness h;
        h.dialogs->fileAnswers.push_back(dir_.filePath("never.h"));
        RunAndWait(*h.window, IDM_SAVE_INCLUDE);
        RunAndWait(*h.window, IDM_SAVE_ZEB);
        QVERIFY(h.dialogs->fileRequests.empty());
        QVERIFY(h.dialogs->errors.empty());
        QVERIFY(!QFileInfo::exists(dir_.filePath("never.h")));
    }

    void saveDialogsOfferTheDefaultName_data() {
        QTest::addColumn<QString>("loaded");
        QTest::addColumn<QString>("include");
        QTest::addColumn<QString>("binary");
        QTest::newRow("plain") << "/data/ship.3ds"
                               << "/data/ship.h"
                               << "/data/ship.zeb";
        // Cut at the last '.' of the file name: dots in folder names stay.
        QTest::newRow("dotted folder") << "/data/set.a/ship.3ds"
                                       << "/data/set.a/ship.h"
                                       << "/data/set.a/ship.zeb";
        QTest::newRow("dotted folders") << "/tmp/proj.v2/models/ship.3ds"
                                        << "/tmp/proj.v2/models/ship.h"
                                        << "/tmp/proj.v2/models/ship.zeb";
        QTest::newRow("two dots in the name") << "/data/ship.old.3ds"
                                              << "/data/ship.old.h"
                                              << "/data/ship.old.zeb";
        QTest::newRow("no dot") << "/data/ship"
                                << "/data/ship.h"
                                << "/data/ship.zeb";
        QTest::newRow("no dot in a dotted folder") << "/data/set.a/ship"
                                                   << "/data/set.a/ship.h"
                                                   << "/data/set.a/ship.zeb";
        QTest::newRow("leading dot") << "/data/.ship"
                                     << "/data/.ship.h"
                                     << "/data/.ship.zeb";
        QTest::newRow("trailing dot") << "/data/ship."
                                      << "/data/ship.h"
                                      << "/data/ship.zeb";
        // Cut at its last '.' like any other name.
        QTest::newRow("two dots") << "/data/.."
                                  << "/data/..h"
                                  << "/data/..zeb";
        QTest::newRow("relative") << "ship.3ds"
                                  << "ship.h"
                                  << "ship.zeb";
    }
    void saveDialogsOfferTheDefaultName() {
        QFETCH(QString, loaded);
        QFETCH(QString, include);
        QFETCH(QString, binary);
        Harness h;
        // The default names come from the loaded path alone: the store records the path as a
        // load of it would.
        QVERIFY(StorePath(h.window->Session().Store().LoadedFileName, loaded.toStdString()));
        h.window->Session().Store().FileLoaded = 1;
        RunAndWait(*h.window, IDM_SAVE_INCLUDE);
        RunAndWait(*h.window, IDM_SAVE_ZEB);
        QCOMPARE(h.dialogs->fileRequests.size(), std::size_t(2));
        const FileDialogRequest& inc = h.dialogs->fileRequests[0];
        const FileDialogRequest& zeb = h.dialogs->fileRequests[1];
        QCOMPARE(inc.mode, FileDialogRequest::Mode::Save);
        QCOMPARE(inc.title, QString("Save as ZEB include file"));
        QCOMPARE(zeb.title, QString("Save as ZEB include file"));
        QCOMPARE(inc.filterDescription, QString("Include File (*.h)"));
        QCOMPARE(inc.filterPattern, QString("*.h"));
        QCOMPARE(zeb.filterDescription, QString("ZEB Binary File (*.zeb)"));
        QCOMPARE(zeb.filterPattern, QString("*.zeb"));
        QCOMPARE(inc.initialName, include);
        QCOMPARE(zeb.initialName, binary);
        // Cancelled: the output paths stay empty.
        QCOMPARE(QString(h.window->Session().Store().IncludeFileName), QString());
        QCOMPARE(QString(h.window->Session().Store().BinaryFileName), QString());
        QCOMPARE(QString(h.window->Session().Store().LoadedFileName), loaded);
    }

    // A save leaves the loaded path alone: General Info shows it whole and the next save
    // offers the same name. A cancelled save keeps the previous output path.
    void savesKeepTheLoadedPath() {
        Harness h;
        h.Open(threeMeshes_);
        const QString first = dir_.filePath("first.h");
        h.dialogs->fileAnswers = {first, QString()};
        RunAndWait(*h.window, IDM_SAVE_INCLUDE);
        QCOMPARE(QString(h.window->Session().Store().IncludeFileName), first);
        RunAndWait(*h.window, IDM_SAVE_INCLUDE);
        QCOMPARE(QString(h.window->Session().Store().IncludeFileName), first);
        QCOMPARE(h.dialogs->fileRequests[1].initialName, dir_.filePath("three.h"));
        QCOMPARE(h.dialogs->fileRequests[2].initialName, dir_.filePath("three.h"));
        QVERIFY(Info(h).startsWith(threeMeshes_ + "\n\n3 OBJECTS"));
        QVERIFY(h.dialogs->errors.empty());
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }

    // The window writes the same bytes as trivert-cli given the same switches.
    void savesMatchTheCommandLineTool_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<bool>("splits");  // whether wrapping rows 0 and 2 adds vertices
        QTest::newRow("test1") << TestData("assimp/test1.3ds") << true;
        QTest::newRow("gemini") << TestData("celestia/gemini.3ds") << false;
    }
    void savesMatchTheCommandLineTool() {
        QFETCH(QString, fixture);
        QFETCH(bool, splits);
        Harness h;
        h.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(h.window.get()));
        h.Open(fixture);
        QVERIFY(h.dialogs->errors.empty());
        QVERIFY(h.model()->rowCount() >= 4);
        // Wrap and UVMap on for rows 0 and 2, row 1 left out, row 3's UVMap flipped.
        h.SelectRows({0, 2});
        h.ClickHeader(COLUMN_WRAP);
        if (h.Cell(0, COLUMN_UVMAP) == "No") h.ClickHeader(COLUMN_UVMAP);
        h.SelectRows({1});
        h.ClickHeader(COLUMN_ADD);
        h.SelectRows({3});
        h.ClickHeader(COLUMN_UVMAP);
        const bool uv3 = h.window->Session().Store().Rows[3].UVMap != 0;
        QCOMPARE(h.window->Session().Store().Rows[2].UVMap, 1);

        const QString vertices0 = h.Cell(0, COLUMN_VERTICES), vertices2 = h.Cell(2, COLUMN_VERTICES);

        QTemporaryDir out;
        const QString guiH = out.filePath("gui.h"), guiZeb = out.filePath("gui.zeb");
        const QString cliH = out.filePath("cli.h"), cliZeb = out.filePath("cli.zeb");
        // Saved twice each: seam splitting builds on itself from save to save.
        const QString guiH2 = out.filePath("gui2.h"), cliH2 = out.filePath("cli2.h");
        h.dialogs->fileAnswers = {guiH, guiZeb, guiH2};
        RunAndWait(*h.window, IDM_SAVE_INCLUDE);
        RunAndWait(*h.window, IDM_SAVE_ZEB);
        RunAndWait(*h.window, IDM_SAVE_INCLUDE);
        QVERIFY(h.dialogs->errors.empty());

        const testing::ProcessResult cli =
            testing::RunProcess({TRIVERT_CLI_PATH, fixture.toStdString(), "--wrap", "0,2", "--uvmap", "0,2", "--skip",
                                 "1", uv3 ? "--uvmap" : "--no-uvmap", "3", "--include", cliH.toStdString(), "--zeb",
                                 cliZeb.toStdString(), "--include", cliH2.toStdString()});
        QCOMPARE(cli.status, 0);
        const QByteArray gui = ReadAll(guiH);
        QVERIFY(!gui.isEmpty());
        QCOMPARE(gui, ReadAll(cliH));
        QCOMPARE(ReadAll(guiZeb), ReadAll(cliZeb));
        QVERIFY(!ReadAll(guiZeb).isEmpty());
        QCOMPARE(ReadAll(guiH2), ReadAll(cliH2));
        // Seam splitting added vertices to the wrapped objects, yet the list keeps showing
        // the counts read at load.
        const SceneStore& store = h.window->Session().Store();
        QCOMPARE(h.Cell(0, COLUMN_VERTICES), vertices0);
        QCOMPARE(h.Cell(2, COLUMN_VERTICES), vertices2);
        if (splits)
            QVERIFY(store.Objects[0].NumVertex + store.Objects[2].NumVertex > vertices0.toInt() + vertices2.toInt());
    }

    void writeFailureIsShownAndTheCursorRestored() {
        Harness h;
        h.Open(threeMeshes_);
        h.dialogs->fileAnswers = {dir_.filePath("no-such-folder/out.zeb")};
        RunAndWait(*h.window, IDM_SAVE_ZEB);
        QCOMPARE(h.dialogs->errors, std::vector<QString>{"Can't write this File"});
        QCOMPARE(h.dialogs->errorCursors, std::vector<Qt::CursorShape>{Qt::WaitCursor});
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }
};

QTEST_MAIN(CommandsTest)
#include "commands_test.moc"
