// Write Textures Beside Saves: the checkable item of the Options menu, its setting remembered by
// the next run of the program, and the pictures each save then writes beside its file.
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <atomic>

#include "os/FileCallFaults.h"

#include "UiTestSupport.h"
#include "ui/CliCommand.h"
#include "ui/SaveTextures.h"
#include "ui/StatusArea.h"

using namespace trivert;
using namespace trivert::uitest;

namespace {

// A scene beside its pictures: "Wood" names wood.png (there, as Wood.PNG), "Gone" names a
// picture that is nowhere.
build3ds::Bytes TexturedScene() {
    using namespace build3ds;
    const std::vector<V3> triangle = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const auto mesh = [&](const char* name, const char* material) {
        return Mesh(name, {PointArray(triangle), TexVerts({{0, 0}, {1, 0}, {0, 1}}),
                           FaceArray({{0, 1, 2, 7}}, {MatGroup(material, {0})})});
    };
    return File({Version(), Mdata({MatEntry({MatName("Wood"), TexMap({MapName("wood.png")})}),
                                   MatEntry({MatName("Gone"), TexMap({MapName("gone.png")})}), mesh("Plank", "Wood"),
                                   mesh("Ghost", "Gone")})});
}

// The files replaced on the window's thread and on others, counted by their renames.
std::atomic<int> renamesOnWindowThread{0};
std::atomic<int> renamesElsewhere{0};

int CountRenames(os::FileCall call) {
    if (call == os::FileCall::Rename) {
        const bool window = QThread::currentThread() == QCoreApplication::instance()->thread();
        ++(window ? renamesOnWindowThread : renamesElsewhere);
    }
    return 0;
}

}  // namespace

class SaveTexturesTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        QVERIFY(WriteBytes(scene_.filePath("scene.3ds"), TexturedScene()));
        QFile picture(scene_.filePath("Wood.PNG"));
        QVERIFY(picture.open(QIODevice::WriteOnly));
        picture.write("wood picture");
    }

    // Off by default: a save writes its file only. Checked, the next run of the program
    // finds it checked, and its saves write the pictures found beside the scene into the
    // saved file's folder under the names the file gives them, saying so in the status line.
    void checkedItemIsRememberedAndSavesWriteThePictures() {
        Harness::KeepSettings keep;
        ClearSettings();
        QTemporaryDir out;
        {
            Harness h;
            QAction* item = h.window->Commands().MenuAction(IDM_WRITE_TEXTURES);
            QVERIFY(item != nullptr && item->isCheckable());
            QCOMPARE(item->text(), QString("Write Te&xtures Beside Saves"));
            QVERIFY(!item->isChecked());
            h.Open(scene_.filePath("scene.3ds"));
            h.dialogs->fileAnswers.push_back(out.filePath("plain.zeb"));
            RunAndWait(*h.window, IDM_SAVE_ZEB);
            QCOMPARE(QDir(out.path()).entryList(QDir::Files), QStringList({"plain.zeb"}));
            item->trigger();
            QVERIFY(item->isChecked());
        }
        Harness h;
        QAction* item = h.window->Commands().MenuAction(IDM_WRITE_TEXTURES);
        QVERIFY(item->isChecked());
        h.Open(scene_.filePath("scene.3ds"));
        h.dialogs->fileAnswers.push_back(out.filePath("scene.h"));
        RunAndWait(*h.window, IDM_SAVE_INCLUDE);
        QCOMPARE(QDir(out.path()).entryList(QDir::Files), QStringList({"plain.zeb", "scene.h", "wood.png"}));
        QCOMPARE(ReadAll(out.filePath("wood.png")), QByteArray("wood picture"));
        const QString line = h.window->Status().Line();
        QVERIFY2(line.contains("1 texture written beside it; not found or not a file name: gone.png"),
                 qPrintable(line));
        QVERIFY(h.window->Status().IsWarning());

        item->trigger();
        QVERIFY(!SaveSettingOn(IDM_WRITE_TEXTURES));
    }

    // The pictures are written by the save's thread, after its file: a slow disk or a large
    // picture never holds up the window.
    void picturesAreWrittenOffTheWindowThread() {
        Harness::KeepSettings keep;
        ClearSettings();
        QTemporaryDir out;
        Harness h;
        h.window->Commands().MenuAction(IDM_WRITE_TEXTURES)->trigger();
        h.Open(scene_.filePath("scene.3ds"));
        renamesOnWindowThread = 0;
        renamesElsewhere = 0;
        os::SetFileCallFault(&CountRenames);
        h.dialogs->fileAnswers.push_back(out.filePath("scene.zeb"));
        RunAndWait(*h.window, IDM_SAVE_ZEB);
        os::SetFileCallFault(nullptr);
        QCOMPARE(QDir(out.path()).entryList(QDir::Files), QStringList({"scene.zeb", "wood.png"}));
        QCOMPARE(renamesElsewhere.load(), 2);
        QCOMPARE(renamesOnWindowThread.load(), 0);
    }

    // Copy Command Line repeats the pictures with --textures: the folder the saves wrote them
    // into, and when they went into two folders the last one, saying which one it leaves out.
    void copyCommandLineRepeatsThePictures() {
        Harness::KeepSettings keep;
        ClearSettings();
        QTemporaryDir first, second;
        Harness h;
        h.Open(scene_.filePath("scene.3ds"));
        h.dialogs->fileAnswers.push_back(first.filePath("plain.zeb"));
        RunAndWait(*h.window, IDM_SAVE_ZEB);
        QVERIFY(h.window->RunCommand(IDM_COPY_COMMAND_LINE));
        QVERIFY(!QGuiApplication::clipboard()->text().contains("--textures"));

        h.window->Commands().MenuAction(IDM_WRITE_TEXTURES)->trigger();
        h.dialogs->fileAnswers.push_back(first.filePath("scene.zeb"));
        RunAndWait(*h.window, IDM_SAVE_ZEB);
        QVERIFY(h.window->RunCommand(IDM_COPY_COMMAND_LINE));
        const QString once = QGuiApplication::clipboard()->text();
        QVERIFY2(once.contains(" --textures " + ShellQuote(first.path()) + " "), qPrintable(once));
        QVERIFY(h.dialogs->warnings.empty());

        h.dialogs->fileAnswers.push_back(second.filePath("scene.h"));
        RunAndWait(*h.window, IDM_SAVE_INCLUDE);
        QVERIFY(h.window->RunCommand(IDM_COPY_COMMAND_LINE));
        const QString twice = QGuiApplication::clipboard()->text();
        QVERIFY2(twice.contains(" --textures " + ShellQuote(second.path()) + " "), qPrintable(twice));
        QCOMPARE(twice.count("--textures"), 1);
        QVERIFY2(h.window->Status().Line().contains("it writes the pictures into one folder, not also into " +
                                                    first.path() + "."),
                 qPrintable(h.window->Status().Line()));
        QCOMPARE(h.dialogs->warnings.size(), std::size_t{1});
        QVERIFY2(h.dialogs->warnings.back().text.contains("writes them into " + second.path() + ", not also into " +
                                                          first.path() + "."),
                 qPrintable(h.dialogs->warnings.back().text));
    }

private:
    QTemporaryDir scene_;
};

QTEST_MAIN(SaveTexturesTest)
#include "save_textures_test.moc"
