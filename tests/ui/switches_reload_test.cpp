// The switches file beside a scene, the question about unsaved switches, Reload and the bar
// that offers it, Copy Command Line with a switches file, and the warning for files cut short.
#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

#include "UiTestSupport.h"
#include "support/Process.h"

using namespace trivert;
using namespace trivert::uitest;

namespace {

// The user's changes the tests make: Alpha wraps, Beta is left out, Gamma is renamed.
void EditThree(Harness& h) {
    h.SelectRows({0});
    h.ClickHeader(COLUMN_WRAP);
    h.SelectRows({1});
    h.ClickHeader(COLUMN_ADD);
    QVERIFY(h.model()->setData(h.model()->index(2, COLUMN_NAME), "Big G"));
}

// Beta, Gamma and a new Delta: Alpha is gone. Gamma has texture coordinates now.
build3ds::Bytes ThreeMeshesReworked() {
    using namespace build3ds;
    const std::vector<V3> triangle = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}};
    return File({Mdata({
        Mesh("Beta", {PointArray(triangle), FaceArray({{0, 1, 2, 7}})}),
        Mesh("Gamma", {PointArray(triangle), TexVerts({{0, 0}, {1, 0}, {1, 1}}), FaceArray({{0, 1, 2, 7}})}),
        Mesh("Delta", {PointArray(triangle), FaceArray({{0, 1, 2, 7}})}),
    })});
}

}  // namespace

class SwitchesReloadTest : public QObject {
    Q_OBJECT

    QTemporaryDir root_;
    int folders_ = 0;

    // A folder of its own with the three meshes in it, so that no test sees another's
    // switches file.
    QString FreshScene(const build3ds::Bytes& bytes = ThreeMeshes()) {
        const QString folder = root_.filePath(QString::number(++folders_));
        QDir().mkpath(folder);
        const QString path = folder + "/three.3ds";
        WriteBytes(path, bytes);
        return path;
    }
    static QString SwitchesOf(const QString& scene) { return scene.chopped(4) + ".trivert"; }

private slots:
    void initTestCase() { QVERIFY(root_.isValid()); }

    // Save Switches writes the file beside the scene; the next open applies it and says so;
    // Reset Switches goes back to the scene's own, as one step Undo takes back.
    void switchesFileIsWrittenAppliedAndReset() {
        const QString scene = FreshScene();
        {
            Harness h;
            h.Open(scene);
            QVERIFY(!h.window->Status().UnsavedMark()->isVisibleTo(h.window.get()));
            EditThree(h);
            QVERIFY(h.window->Session().HasUnsavedChanges());
            QVERIFY(h.window->Status().UnsavedMark()->isVisibleTo(h.window.get()));
            QVERIFY(h.window->RunCommand(IDM_SAVE_SWITCHES));
            QCOMPARE(h.window->Status().Line(), "Saved the switches to " + SwitchesOf(scene));
            QVERIFY(!h.window->Session().HasUnsavedChanges());
            QVERIFY(!h.window->Status().UnsavedMark()->isVisibleTo(h.window.get()));
            QCOMPARE(
                ReadAll(SwitchesOf(scene)),
                QByteArray("# Switches of three.3ds for trivert-cli --switches and the TRIVERT desktop application.\n"
                           "--wrap Alpha\n--skip Beta\n--rename Gamma 'Big G'\n"));
        }
        Harness h;
        h.Open(scene);
        QCOMPARE(h.window->Status().Line(), "Opened " + scene + "; applied the switches of three.trivert");
        QVERIFY(!h.window->Status().IsWarning());
        QCOMPARE(h.Column(COLUMN_WRAP), QStringList({"Yes", "No", "No"}));
        QCOMPARE(h.Column(COLUMN_ADD), QStringList({"Yes", "No", "Yes"}));
        QCOMPARE(h.Cell(2, COLUMN_NAME), QString("Big G"));
        QVERIFY(!h.window->Session().HasUnsavedChanges());
        QCOMPARE(h.window->Session().SwitchesFile(), SwitchesOf(scene));
        QVERIFY(!h.window->Commands().MenuAction(IDM_UNDO)->isEnabled());  // applying it is part of the load

        h.window->RunCommand(IDM_RESET_SWITCHES);
        QCOMPARE(h.Column(COLUMN_WRAP), QStringList({"No", "No", "No"}));
        QCOMPARE(h.Column(COLUMN_ADD), QStringList({"Yes", "Yes", "Yes"}));
        QCOMPARE(h.Cell(2, COLUMN_NAME), QString("Gamma"));
        QVERIFY(h.window->Session().HasUnsavedChanges());
        h.window->RunCommand(IDM_UNDO);
        QCOMPARE(h.Cell(2, COLUMN_NAME), QString("Big G"));
        QVERIFY(!h.window->Session().HasUnsavedChanges());
    }

    // A switches file with a bad line is not applied at all: the scene opens with its own
    // switches, and the status bar and a warning say which line and why.
    void badSwitchesFileIsRefusedWhole_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("where");
        QTest::newRow("unknown option") << QByteArray("--wrap Alpha\n--wrapp Beta\n")
                                        << "three.trivert, line 2: unknown option '--wrapp'";
        QTest::newRow("no such object") << QByteArray("--skip Alpha\n\n--wrap Omega\n")
                                        << "three.trivert, line 3: no loaded object is named 'Omega'";
        QTest::newRow("index out of range")
            << QByteArray("--wrap 3\n") << "three.trivert, line 1: object index 3 out of range (3 objects loaded)";
        QTest::newRow("open quote") << QByteArray("# ok\n--rename Beta 'Aft\n")
                                    << "three.trivert, line 2: a single quote is not closed";
        QTest::newRow("rename without name")
            << QByteArray("--rename Beta\n") << "three.trivert, line 1: --rename needs an object and a name";
        QTest::newRow("not a switch") << QByteArray("--zeb out.zeb\n")
                                      << "three.trivert, line 1: --zeb is not a switch";
    }
    void badSwitchesFileIsRefusedWhole() {
        QFETCH(QByteArray, text);
        QFETCH(QString, where);
        const QString scene = FreshScene();
        QFile file(SwitchesOf(scene));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        Harness h;
        h.Open(scene);
        QCOMPARE(h.model()->rowCount(), 3);
        QCOMPARE(h.Column(COLUMN_WRAP), QStringList({"No", "No", "No"}));
        QCOMPARE(h.Column(COLUMN_ADD), QStringList({"Yes", "Yes", "Yes"}));
        QCOMPARE(h.Column(COLUMN_NAME), QStringList({"Alpha", "Beta", "Gamma"}));
        QVERIFY2(
            h.window->Status().Line().startsWith("Opened " + scene + "; did not apply the switches file: " + where),
            qPrintable(h.window->Status().Line()));
        QVERIFY(h.window->Status().IsWarning());
        QCOMPARE(h.dialogs->warnings.size(), std::size_t(1));
        QVERIFY(h.dialogs->warnings[0].text.startsWith("The switches file beside the scene was not applied: " + where));
        QVERIFY(h.window->Session().SwitchesFile().isEmpty());
        QVERIFY(!h.window->Session().HasUnsavedChanges());
    }

    // Saving over a refused switches file first keeps the user's lines as NAME.trivert~ and
    // says so; a later save, of a file this program wrote, keeps no copy.
    void refusedSwitchesFileIsKeptBeforeItIsWrittenOver() {
        const QString scene = FreshScene();
        const QByteArray handMade("--wrap Alpha\n--skip Beta\n--wrapp Gamma\n");
        WriteBytes(SwitchesOf(scene), build3ds::Bytes(handMade.begin(), handMade.end()));
        Harness h;
        h.Open(scene);
        EditThree(h);
        h.dialogs->unsavedAnswers = {UnsavedChoice::Save};
        h.window->RunCommand(IDM_EXIT);
        QVERIFY(!h.window->isVisible());
        const QString kept = SwitchesOf(scene) + "~";
        QCOMPARE(ReadAll(kept), handMade);
        QVERIFY(ReadAll(SwitchesOf(scene)).contains("--rename Gamma 'Big G'"));
        QCOMPARE(h.window->Status().Line(), "Saved the switches to " + SwitchesOf(scene) +
                                                "; the file that was refused on open is kept as " + kept);
        QVERIFY(h.window->Status().IsWarning());

        QFile::remove(kept);
        h.SelectRows({2});
        h.ClickHeader(COLUMN_WRAP);
        QVERIFY(h.window->RunCommand(IDM_SAVE_SWITCHES));
        QCOMPARE(h.window->Status().Line(), "Saved the switches to " + SwitchesOf(scene));
        QVERIFY(!QFile::exists(kept));
    }

    // A refused switches file that cannot be kept is not written over.
    void refusedSwitchesFileThatCannotBeKeptStays() {
        const QString scene = FreshScene();
        const QByteArray handMade("--wrapp Alpha\n");
        WriteBytes(SwitchesOf(scene), build3ds::Bytes(handMade.begin(), handMade.end()));
        QDir().mkpath(SwitchesOf(scene) + "~/in-the-way");
        Harness h;
        h.Open(scene);
        EditThree(h);
        h.window->RunCommand(IDM_SAVE_SWITCHES);
        QCOMPARE(ReadAll(SwitchesOf(scene)), handMade);
        QCOMPARE(h.dialogs->errors.size(), std::size_t(1));
        QVERIFY(h.window->Session().HasUnsavedChanges());
    }

    // The desktop's switches file gives trivert-cli the switches the desktop saved with.
    void theSavedSwitchesFileMakesTheSameFilesInTrivertCli() {
        const QString scene = FreshScene();
        Harness h;
        h.Open(scene);
        EditThree(h);
        h.SelectRows({0, 2});
        h.ClickHeader(COLUMN_UVMAP);
        QVERIFY(h.window->RunCommand(IDM_SAVE_SWITCHES));
        const QString desktop = scene.chopped(4) + "-desktop.h", cli = scene.chopped(4) + "-cli.h";
        h.dialogs->fileAnswers = {desktop};
        RunAndWait(*h.window, IDM_SAVE_INCLUDE);
        const testing::ProcessResult r =
            testing::RunProcess({TRIVERT_CLI_PATH, "--switches", SwitchesOf(scene).toStdString(), "--include",
                                 cli.toStdString(), scene.toStdString()});
        QCOMPARE(r.status, 0);
        QVERIFY(!ReadAll(desktop).isEmpty());
        QCOMPARE(ReadAll(cli), ReadAll(desktop));
    }

    // Before another open, a reload or quitting, unsaved switches are asked about: Save writes
    // the switches file and goes on, Discard goes on without it, Cancel stops.
    void unsavedChangesAreAskedAbout_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("answer");
        for (const char* action : {"open", "reload", "quit"}) {
            QTest::addRow("%s, save", action) << action << int(UnsavedChoice::Save);
            QTest::addRow("%s, discard", action) << action << int(UnsavedChoice::Discard);
            QTest::addRow("%s, cancel", action) << action << int(UnsavedChoice::Cancel);
        }
    }
    void unsavedChangesAreAskedAbout() {
        QFETCH(QString, action);
        QFETCH(int, answer);
        const auto choice = UnsavedChoice(answer);
        const QString scene = FreshScene();
        const QString other = FreshScene(ThreeMeshesReworked());
        Harness h;
        h.window->show();
        h.Open(scene);
        EditThree(h);
        h.dialogs->unsavedAnswers = {choice};
        if (action == "open") h.Open(other);
        if (action == "reload") RunAndWait(*h.window, IDM_RELOAD);
        if (action == "quit") h.window->RunCommand(IDM_EXIT);

        QCOMPARE(h.dialogs->unsavedQuestions.size(), std::size_t(1));
        QCOMPARE(h.dialogs->unsavedQuestions[0].title, QString("Unsaved Switches"));
        QVERIFY(h.dialogs->unsavedQuestions[0].text.contains("Save them to three.trivert before "));
        QCOMPARE(QFile::exists(SwitchesOf(scene)), choice == UnsavedChoice::Save);
        const bool goesOn = choice != UnsavedChoice::Cancel;
        if (action == "open") {
            QCOMPARE(QString(h.window->Session().Store().LoadedFileName), goesOn ? other : scene);
        }
        if (action == "reload") {
            // Saved changes are kept; dropped ones are gone; cancelled ones stay on screen.
            QCOMPARE(h.Cell(2, COLUMN_NAME), QString(choice == UnsavedChoice::Discard ? "Gamma" : "Big G"));
            QCOMPARE(h.window->Status().Line().startsWith("Reloaded "), goesOn);
        }
        if (action == "quit") QCOMPARE(h.window->isVisible(), !goesOn);
        if (!goesOn) QVERIFY(h.window->Session().HasUnsavedChanges());

        // Nothing changed: nothing is asked.
        Harness quiet;
        quiet.window->show();
        quiet.Open(other);
        RunAndWait(*quiet.window, IDM_RELOAD);
        quiet.window->RunCommand(IDM_EXIT);
        QVERIFY(quiet.dialogs->unsavedQuestions.empty());
        QVERIFY(!quiet.window->isVisible());
    }

    // Reload keeps what the user changed by object name: Alpha is gone (and named in the
    // status bar), Delta comes with the file's own switches, Gamma keeps its name and takes
    // the UVMap its new texture coordinates give.
    void reloadKeepsTheSwitchesByName() {
        const QString scene = FreshScene();
        Harness h;
        h.Open(scene);
        EditThree(h);
        QVERIFY(h.window->RunCommand(IDM_SAVE_SWITCHES));
        h.SelectRows({1});
        h.ClickHeader(COLUMN_WRAP);  // unsaved: Beta wraps
        QVERIFY(WriteBytes(scene, ThreeMeshesReworked()));
        h.dialogs->unsavedAnswers = {UnsavedChoice::Save};
        QCOMPARE(h.window->Commands().MenuAction(IDM_RELOAD)->shortcut(), QKeySequence("F5"));
        RunAndWait(*h.window, IDM_RELOAD);
        QCOMPARE(h.Column(COLUMN_NAME), QStringList({"Beta", "Big G", "Delta"}));
        QCOMPARE(h.Column(COLUMN_WRAP), QStringList({"Yes", "No", "No"}));
        QCOMPARE(h.Column(COLUMN_UVMAP), QStringList({"No", "Yes", "No"}));
        QCOMPARE(h.Column(COLUMN_ADD), QStringList({"No", "Yes", "Yes"}));
        QCOMPARE(h.window->Status().Line(), "Reloaded " + scene + "; no longer in the scene: Alpha");
        QVERIFY(h.window->Status().IsWarning());
        QCOMPARE(h.window->Status().Totals(),
                 QString("3 objects  \u00b7  0 materials  \u00b7  9 vertices  \u00b7  3 faces"));
        QVERIFY(!h.window->Commands().MenuAction(IDM_UNDO)->isEnabled());  // a load starts a new history
        // The switches file still wraps Alpha, which is gone: it wants saving again, and then
        // holds what the list shows.
        QVERIFY(h.window->Session().HasUnsavedChanges());
        QVERIFY(h.window->RunCommand(IDM_SAVE_SWITCHES));
        QCOMPARE(ReadAll(SwitchesOf(scene)),
                 QByteArray("# Switches of three.3ds for trivert-cli --switches and the TRIVERT desktop application.\n"
                            "--wrap Beta\n--skip Beta\n--rename Gamma 'Big G'\n"));
        QVERIFY(!h.window->Session().HasUnsavedChanges());

        // A reload that fails changes nothing.
        QVERIFY(QFile::remove(scene));
        RunAndWait(*h.window, IDM_RELOAD);
        QCOMPARE(h.dialogs->errors, std::vector<QString>{"Can't open this File"});
        QCOMPARE(h.Column(COLUMN_NAME), QStringList({"Beta", "Big G", "Delta"}));
        QVERIFY(h.window->Status().Line().startsWith("Could not reload " + scene + ": Can't open this File"));
    }

    // When another program rewrites the open file, a bar offers Reload; the window does not
    // reload by itself.
    void aChangedFileOnDiskIsOfferedForReload() {
        const QString scene = FreshScene();
        Harness h;
        h.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(h.window.get()));
        h.Open(scene);
        QWidget* bar = h.window->FileChangedBar();
        QVERIFY(!bar->isVisible());
        const int fullHeight = h.view()->height();
        h.SelectRows({2});
        h.ClickHeader(COLUMN_WRAP);

        QVERIFY(WriteBytes(scene, ThreeMeshesReworked()));
        QTRY_VERIFY(bar->isVisible());
        QVERIFY(bar->findChild<QLabel*>()->text().startsWith("three.3ds has changed on disk."));
        QCOMPARE(h.view()->geometry().bottom() + 1, bar->geometry().top());
        QVERIFY(h.view()->height() < fullHeight);
        QCOMPARE(h.Column(COLUMN_NAME), QStringList({"Alpha", "Beta", "Gamma"}));  // not reloaded yet

        h.dialogs->unsavedAnswers = {UnsavedChoice::Discard};
        QTest::mouseClick(bar->findChild<QPushButton*>("ReloadButton"), Qt::LeftButton);
        WaitForWork(*h.window);
        QCOMPARE(h.Column(COLUMN_NAME), QStringList({"Beta", "Gamma", "Delta"}));
        QVERIFY(!bar->isVisible());
        QCOMPARE(h.view()->height(), fullHeight);

        // Written again after the reload: the new file is watched too.
        QVERIFY(WriteBytes(scene, ThreeMeshes()));
        QTRY_VERIFY(bar->isVisible());
        QTest::mouseClick(bar->findChild<QPushButton*>("DismissButton"), Qt::LeftButton);
        QVERIFY(!bar->isVisible());
        QCOMPARE(h.Column(COLUMN_NAME), QStringList({"Beta", "Gamma", "Delta"}));
    }

    // The bar follows the file: gone, it says so and offers no Reload; back, it offers Reload,
    // which then loads it. Other files coming into the folder change nothing.
    void theBarFollowsTheFileWhenItGoesAndComesBack() {
        const QString scene = FreshScene();
        Harness h;
        h.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(h.window.get()));
        h.Open(scene);
        QWidget* bar = h.window->FileChangedBar();
        auto* reload = bar->findChild<QPushButton*>("ReloadButton");
        QVERIFY(WriteBytes(QFileInfo(scene).absolutePath() + "/other.h", ThreeMeshes()));
        QTest::qWait(300);
        QVERIFY(!bar->isVisible());

        QVERIFY(QFile::remove(scene));
        QTRY_VERIFY(bar->isVisible());
        QCOMPARE(bar->findChild<QLabel*>()->text(), QString("three.3ds is no longer on disk."));
        QVERIFY(!reload->isVisible());

        QVERIFY(WriteBytes(scene, ThreeMeshesReworked()));
        QTRY_VERIFY(reload->isVisible());
        QVERIFY(bar->findChild<QLabel*>()->text().startsWith("three.3ds has changed on disk."));
        QTest::mouseClick(reload, Qt::LeftButton);
        WaitForWork(*h.window);
        QVERIFY(h.dialogs->errors.empty());
        QCOMPARE(h.Column(COLUMN_NAME), QStringList({"Beta", "Gamma", "Delta"}));
        QVERIFY(!bar->isVisible());
    }

    // With a switches file in play, Copy Command Line applies it and adds only what differs.
    void copiedCommandLineUsesTheSwitchesFile() {
        const QString scene = FreshScene();
        Harness h;
        h.Open(scene);
        EditThree(h);
        QVERIFY(h.window->RunCommand(IDM_SAVE_SWITCHES));
        h.window->RunCommand(IDM_COPY_COMMAND_LINE);
        QCOMPARE(QGuiApplication::clipboard()->text(), "trivert-cli --switches " + SwitchesOf(scene) + " " + scene);
        h.SelectRows({0, 1});
        h.ClickHeader(COLUMN_WRAP);
        h.window->RunCommand(IDM_COPY_COMMAND_LINE);
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 "trivert-cli --switches " + SwitchesOf(scene) + " --wrap Beta --no-wrap Alpha " + scene);
    }

    // A file cut short opens (the rest reads as zeros) with a warning that gives both sizes.
    void aFileCutShortOpensWithAWarning() {
        const build3ds::Bytes whole = ThreeMeshes();
        const std::size_t cut = whole.size() - 10;
        const QString scene =
            FreshScene(build3ds::Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut)));
        Harness h;
        h.Open(scene);
        QVERIFY(h.dialogs->errors.empty());
        QCOMPARE(h.model()->rowCount(), 3);
        QCOMPARE(h.window->Status().Line(),
                 QString("Opened %1, but the file ends after %2 of the %3 bytes its chunks announce; "
                         "the rest reads as zeros")
                     .arg(scene)
                     .arg(cut)
                     .arg(whole.size()));
        QVERIFY(h.window->Status().IsWarning());
    }

    // With a scene on screen, a file cut short opens only after a question that gives both
    // sizes: Open shows it as before; Keep leaves the scene, its edits, title and undo as
    // they were. Reload of a file cut short asks the same.
    void aFileCutShortAsksBeforeItReplacesTheScene_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("open");
        for (const char* command : {"open", "reload"}) {
            QTest::addRow("%s, open", command) << command << true;
            QTest::addRow("%s, keep", command) << command << false;
        }
    }
    void aFileCutShortAsksBeforeItReplacesTheScene() {
        QFETCH(QString, command);
        QFETCH(bool, open);
        using namespace build3ds;
        std::vector<V3> many;
        for (int i = 0; i < 100; ++i) many.push_back({float(i), 0, 0});
        const build3ds::Bytes whole = File({Mdata({Mesh("Long", {PointArray(many), FaceArray({{0, 1, 2, 7}})}),
                                                   Mesh("Short", {PointArray(many), FaceArray({{0, 1, 2, 7}})})})});
        const std::size_t cut = 1500;
        QVERIFY(whole.size() > 2000 && whole.size() < 10000);
        const QString first = FreshScene();
        const QString damaged =
            command == "open" ? FreshScene(build3ds::Bytes(whole.begin(), whole.begin() + cut)) : first;
        Harness h;
        h.Open(first);
        EditThree(h);
        const QString title = h.window->windowTitle();
        if (command == "reload") WriteBytes(first, build3ds::Bytes(whole.begin(), whole.begin() + cut));
        h.dialogs->goOnAnswers = {open};
        h.dialogs->unsavedAnswers = {UnsavedChoice::Discard};
        if (command == "open") {
            h.Open(damaged);
        } else {
            RunAndWait(*h.window, IDM_RELOAD);
        }
        QCOMPARE(h.dialogs->goOnQuestions.size(), std::size_t(1));
        QCOMPARE(h.dialogs->goOnQuestions[0].title, QString("File Cut Short"));
        QCOMPARE(h.dialogs->goOnQuestions[0].text,
                 QString("three.3ds ends after 1,500 of the %1 bytes its chunks announce; the rest would read as "
                         "zeros. Open it anyway?")
                     .arg(QLocale(QLocale::English).toString(qulonglong(whole.size()))));
        QCOMPARE(h.dialogs->goOnButtons[0].title, QString("Open"));
        QCOMPARE(h.dialogs->goOnButtons[0].text, QString("Keep the current scene"));
        QVERIFY(h.dialogs->errors.empty());
        if (open) {
            QVERIFY(h.window->Status().Line().contains("the file ends after 1500 of the "));
            QVERIFY(h.Column(COLUMN_NAME).startsWith("Long"));
            return;
        }
        QCOMPARE(h.window->Status().Line(), "Did not " + command + " " + QDir::toNativeSeparators(damaged) +
                                                ": the file is cut short; the scene on screen stays as it was.");
        QVERIFY(h.window->Status().IsWarning());
        QCOMPARE(h.Column(COLUMN_NAME), QStringList({"Alpha", "Beta", "Big G"}));
        QCOMPARE(h.Column(COLUMN_WRAP), QStringList({"Yes", "No", "No"}));
        QCOMPARE(h.window->windowTitle(), title);
        QVERIFY(h.window->Session().HasUnsavedChanges());
        QVERIFY(h.window->Commands().MenuAction(IDM_UNDO)->isEnabled());
        QVERIFY(RecentFiles().isEmpty() || RecentFiles().first() == first);
    }
};

QTEST_MAIN(SwitchesReloadTest)
#include "switches_reload_test.moc"
