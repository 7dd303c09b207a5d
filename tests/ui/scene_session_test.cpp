// The scene session (SceneSession.h) with no main window: a widget owns it and its dialogs
// are answered from a script. What it reports goes through its signals only.
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include "UiTestSupport.h"
#include "ui/SavedSwitches.h"

using namespace trivert;
using namespace trivert::uitest;

namespace {

// A session and what it told its observers.
struct Observed {
    Observed() {
        ClearSettings();
        auto owned = std::make_unique<ScriptedDialogs>();
        dialogs = owned.get();
        session = new SceneSession(std::move(owned), &owner);
        QObject::connect(session, &SceneSession::Status, [this](const StatusMessage& m) { messages.push_back(m); });
        QObject::connect(session, &SceneSession::SceneShown, [this] { events << "shown"; });
        QObject::connect(session, &SceneSession::UnsavedChanged, [this] { events << "unsaved"; });
        QObject::connect(session, &SceneSession::CommitPendingEdits, [this] { events << "commit"; });
    }
    void Open(const QString& path) {
        session->OpenPath(path);
        session->Work()->WaitUntilDone();
    }
    QString Last() const { return messages.empty() ? QString() : messages.back().text; }

    QWidget owner;
    ScriptedDialogs* dialogs = nullptr;
    SceneSession* session = nullptr;  // owned by `owner`
    std::vector<StatusMessage> messages;
    QStringList events;
};

}  // namespace

class SceneSessionTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString three_;

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        three_ = dir_.filePath("three.3ds");
        QVERIFY(WriteBytes(three_, ThreeMeshes()));
    }
    void cleanup() { QFile::remove(dir_.filePath("three.trivert")); }

    // An open shows the new scene and remembers the file; a failed one leaves the store that
    // is shown as it was and says why, with the system's reason.
    void anOpenTakesThePlaceOfTheSceneOnlyWhenItSucceeds() {
        Observed o;
        o.Open(three_);
        QCOMPARE(o.events, QStringList({"commit", "shown", "unsaved"}));
        QCOMPARE(o.Last(), "Opened " + QDir::toNativeSeparators(three_));
        QCOMPARE(o.session->Store().ObjectCount, 3);
        QCOMPARE(o.session->Model().rowCount(), 3);
        QCOMPARE(RecentFiles(), QStringList{QFileInfo(three_).absoluteFilePath()});

        const SceneStore* shown = &o.session->Store();
        const QString missing = dir_.filePath("missing.3ds");
        o.Open(missing);
        QCOMPARE(&o.session->Store(), shown);
        QCOMPARE(o.events.count("shown"), 1);
        QCOMPARE(o.dialogs->errors.size(), std::size_t(1));
        QCOMPARE(o.Last(), "Could not open " + QDir::toNativeSeparators(missing) + ": " + o.dialogs->errors[0] +
                               " (No such file or directory)");
        QVERIFY(o.messages.back().warning);
    }

    // A switch change is unsaved until Save Switches writes the file beside the scene, which
    // the next open applies.
    void switchesSavedBesideTheSceneComeBackOnTheNextOpen() {
        Observed o;
        o.Open(three_);
        o.events.clear();
        o.session->Model().FlipSwitch(COLUMN_ADD, {0});
        QVERIFY(o.events.contains("unsaved"));
        QVERIFY(o.session->HasUnsavedChanges());
        QVERIFY(o.session->SaveSwitches());
        QVERIFY(!o.session->HasUnsavedChanges());
        const QString file = SwitchesPathOf(three_);
        QCOMPARE(o.session->SwitchesFile(), file);
        QVERIFY(QFileInfo(file).isFile());

        Observed again;
        again.Open(three_);
        QCOMPARE(again.session->Store().Rows[0].Add, 0);
        QCOMPARE(again.session->SwitchesFile(), file);
        QVERIFY(again.Last().endsWith("; applied the switches of three.trivert"));
        QVERIFY(!again.session->HasUnsavedChanges());
    }

    // Before the question about unsaved changes, a name being typed is asked for; Cancel
    // keeps the changes and stops what would have dropped them.
    void theQuestionAboutUnsavedChangesComesAfterPendingEdits() {
        Observed o;
        o.Open(three_);
        o.session->Model().FlipSwitch(COLUMN_WRAP, {1});
        o.events.clear();
        o.dialogs->unsavedAnswers = {UnsavedChoice::Cancel};
        QVERIFY(!o.session->ConfirmUnsavedChanges("quitting"));
        QCOMPARE(o.events.first(), QString("commit"));
        QCOMPARE(o.dialogs->unsavedQuestions.size(), std::size_t(1));
        QVERIFY(o.dialogs->unsavedQuestions[0].text.endsWith("Save them to three.trivert before quitting?"));
        o.dialogs->unsavedAnswers = {UnsavedChoice::Cancel};
        o.session->Reload();
        QVERIFY(!o.session->Work()->Busy());
        QVERIFY(o.session->HasUnsavedChanges());
    }
};

QTEST_MAIN(SceneSessionTest)
#include "scene_session_test.moc"
