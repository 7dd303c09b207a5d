// The settings of every save in the Options menu: Optimize for GPU and Include Prefix change
// the shown scene's saves, count as unsaved changes, go into the switches file and come back
// from it on the next open, survive a reload, and a prefix that cannot start a C identifier is
// refused with a warning.
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QDir>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include "UiTestSupport.h"
#include "ui/CommandMenus.h"

using namespace trivert;
using namespace trivert::uitest;

class SaveSettingsTest : public QObject {
    Q_OBJECT

    QTemporaryDir root_;
    int folders_ = 0;

    QString FreshScene() {
        const QString folder = root_.filePath(QString::number(++folders_));
        QDir().mkpath(folder);
        const QString path = folder + "/three.3ds";
        WriteBytes(path, ThreeMeshes());
        return path;
    }

    // Whether the Optimize for GPU item shows checked when the Options menu opens.
    static bool OptimizeChecked(Harness& h) {
        QAction* item = h.window->Commands().MenuAction(IDM_OPTIMIZE);
        auto* menu = qobject_cast<QMenu*>(item->parent());
        emit menu->aboutToShow();
        return item->isChecked();
    }

private slots:
    void initTestCase() { QVERIFY(root_.isValid()); }

    void settingsAreSavedWithTheSwitchesAndApplied() {
        const QString scene = FreshScene();
        {
            Harness h;
            h.Open(scene);
            QVERIFY(!OptimizeChecked(h));
            QVERIFY(h.window->RunCommand(IDM_OPTIMIZE));
            QVERIFY(OptimizeChecked(h));
            QVERIFY(h.window->Session().HasUnsavedChanges());
            h.dialogs->textAnswers.push_back(" ship_ ");
            QVERIFY(h.window->RunCommand(IDM_INCLUDE_PREFIX));
            QCOMPARE(h.window->Session().Store().IncludePrefix, std::string("ship_"));
            // Copy Command Line repeats the settings.
            QVERIFY(h.window->RunCommand(IDM_COPY_COMMAND_LINE));
            QVERIFY(QGuiApplication::clipboard()->text().contains(" --optimize --prefix ship_ "));
            QVERIFY(h.window->RunCommand(IDM_SAVE_SWITCHES));
            QVERIFY(!h.window->Session().HasUnsavedChanges());
            QVERIFY(ReadAll(scene.chopped(4) + ".trivert").endsWith("--optimize\n--prefix ship_\n"));

            // The include file of the shown scene carries the prefix.
            const QString header = QFileInfo(scene).absolutePath() + "/three.h";
            h.dialogs->fileAnswers.push_back(header);
            RunAndWait(*h.window, IDM_SAVE_INCLUDE);
            QVERIFY(ReadAll(header).contains("void ship_CreateMeshesArray (void)"));
        }
        Harness h;
        h.Open(scene);
        QVERIFY(OptimizeChecked(h));
        QCOMPARE(h.window->Session().Store().IncludePrefix, std::string("ship_"));
        QVERIFY(!h.window->Session().HasUnsavedChanges());
        // The dialog starts from the prefix in use; an empty answer takes it away.
        h.dialogs->textAnswers.push_back("");
        QVERIFY(h.window->RunCommand(IDM_INCLUDE_PREFIX));
        QCOMPARE(h.dialogs->textShown.back(), QString("ship_"));
        QCOMPARE(h.window->Session().Store().IncludePrefix, std::string());
        QVERIFY(h.window->Session().HasUnsavedChanges());
    }

    void badPrefixIsRefusedAndCancelKeepsThePrefix() {
        Harness h;
        h.Open(FreshScene());
        h.dialogs->textAnswers.push_back("sat_");
        QVERIFY(h.window->RunCommand(IDM_INCLUDE_PREFIX));
        for (const char* bad : {"1sat", "sat-1", "s a t"}) {
            h.dialogs->textAnswers.push_back(bad);
            QVERIFY(h.window->RunCommand(IDM_INCLUDE_PREFIX));
            QCOMPARE(h.dialogs->warnings.back().title, QString("Include Prefix"));
            QVERIFY(h.dialogs->warnings.back().text.startsWith(QString("'") + bad +
                                                               "' is not the start of a C identifier"));
            QCOMPARE(h.window->Session().Store().IncludePrefix, std::string("sat_"));
        }
        const std::size_t warned = h.dialogs->warnings.size();
        QVERIFY(h.window->RunCommand(IDM_INCLUDE_PREFIX));  // no answer: cancelled
        QCOMPARE(h.dialogs->warnings.size(), warned);
        QCOMPARE(h.window->Session().Store().IncludePrefix, std::string("sat_"));
    }

    // A reload keeps the settings on screen, or the saved ones when the changes are dropped.
    void reloadCarriesTheSettings() {
        Harness h;
        h.Open(FreshScene());
        QVERIFY(h.window->RunCommand(IDM_OPTIMIZE));
        h.dialogs->textAnswers.push_back("kept_");
        QVERIFY(h.window->RunCommand(IDM_INCLUDE_PREFIX));
        h.dialogs->unsavedAnswers.push_back(UnsavedChoice::Save);
        RunAndWait(*h.window, IDM_RELOAD);
        QVERIFY(OptimizeChecked(h));
        QCOMPARE(h.window->Session().Store().IncludePrefix, std::string("kept_"));

        QVERIFY(h.window->RunCommand(IDM_OPTIMIZE));
        h.dialogs->textAnswers.push_back("dropped_");
        QVERIFY(h.window->RunCommand(IDM_INCLUDE_PREFIX));
        h.dialogs->unsavedAnswers.push_back(UnsavedChoice::Discard);
        RunAndWait(*h.window, IDM_RELOAD);
        QVERIFY(OptimizeChecked(h));
        QCOMPARE(h.window->Session().Store().IncludePrefix, std::string("kept_"));
        QVERIFY(!h.window->Session().HasUnsavedChanges());
    }
};

QTEST_MAIN(SaveSettingsTest)
#include "save_settings_test.moc"
