// The status bar's wording (StatusText.h), without a window: what each load, save and
// Copy Command Line reports, and when it warns.
#include <QTemporaryDir>
#include <QTest>

#include "UiTestSupport.h"
#include "load/LoadScene.h"
#include "ui/StatusText.h"

using namespace trivert;
using namespace trivert::uitest;

namespace {

// The result is taken by value and returned as a marked copy, so the caller's own stays unmarked:
// `failed` below is used once as it is and once cut short. The mark is separate from success or
// failure, and both kinds are passed in.
IoResult CutShortResult(IoResult result) {
    result.SetCutShort({100, 400});
    return result;
}

// The sizes must stay those set in CutShortResult. The text is only the shared part: an open joins
// it with ", but ", a failed load with "; ".
const QString CUT = "the file ends after 100 of the 400 bytes its chunks announce; the rest reads as zeros";

}  // namespace

// Qt Test runs initTestCase once before the other slots, which then share its scene, so a test
// must not change that store.
class StatusTextTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    std::unique_ptr<SceneStore> three_;  // Alpha, Beta, Gamma; every one marked Add

private slots:
    void initTestCase() {
        const QString path = dir_.filePath("three.3ds");
        QVERIFY(WriteBytes(path, ThreeMeshes()));
        // The loader takes a byte string, so encodeName gives the path in the encoding Qt uses for
        // file names.
        LoadedScene loaded = LoadIntoNewStore(QFile::encodeName(path).toStdString());
        QVERIFY(loaded.result.Ok());
        three_ = std::move(loaded.store);
    }

    // A store with nothing loaded gets a sentence of its own instead of zero counts. In the loaded
    // scene the single material shows the singular next to three plurals.
    void totalsCountEachKindInTheSingularOrPlural() {
        QCOMPARE(TotalsText(SceneStore()), QString("No file loaded"));
        QCOMPARE(TotalsText(*three_), QString("3 objects  \u00b7  1 material  \u00b7  11 vertices  \u00b7  5 faces"));
    }

    // An open's message: the path, then what the load left out, the switches file and a file
    // cut short; each of those but a switches file applied makes it a warning.
    void anOpenNamesWhatItLeftOutAndWarnsOfIt() {
        // The note alone does not decide the warning: rows two and three both have one, and only
        // the row with `refused` set warns. A note inside the result, as in "2 lines left out",
        // warns without that flag.
        const struct {
            IoResult result;
            const char* note;
            bool refused;
            QString text;
            bool warning;
        } cases[] = {
            {IoResult::Success(), "", false, "Opened /s/a.3ds", false},
            {IoResult::Success(), "applied the switches of a.trivert", false,
             "Opened /s/a.3ds; applied the switches of a.trivert", false},
            {IoResult::Success(), "did not apply the switches file: a.trivert: bad", true,
             "Opened /s/a.3ds; did not apply the switches file: a.trivert: bad", true},
            {IoResult::Success("2 lines left out"), "", false, "Opened /s/a.3ds; 2 lines left out", true},
            {CutShortResult(IoResult::Success()), "", false, "Opened /s/a.3ds, but " + CUT, true},
        };
        for (const auto& c : cases) {
            const StatusMessage message = OpenedStatus("/s/a.3ds", c.result, c.note, c.refused);
            QCOMPARE(message.text, c.text);
            QCOMPARE(message.warning, c.warning);
        }
    }

    void aFailedLoadGivesTheFailureAndTheSystemsReason() {
        // The error text and the system's reason are passed here too, but a cancelled load shows
        // neither.
        const StatusMessage cancelled =
            FailedLoadStatus("reload", "/s/a.3ds", IoResult::Cancelled(), "Cancelled", "No such file or directory");
        QCOMPARE(cancelled.text, QString("Cancelled: did not reload /s/a.3ds; the scene on screen stays as it was."));
        QVERIFY(cancelled.warning);
        const IoResult failed = IoResult::Failure(IoError::CantOpen);
        QCOMPARE(FailedLoadStatus("open", "/s/a.3ds", failed, "Can't open this File", "No such file or directory").text,
                 QString("Could not open /s/a.3ds: Can't open this File (No such file or directory)"));
        // With an empty system reason the parentheses go as well, and the cut-short note follows
        // the error text directly.
        QCOMPARE(FailedLoadStatus("open", "/s/a.3ds", CutShortResult(failed), "Can't open this File", "").text,
                 "Could not open /s/a.3ds: Can't open this File; " + CUT);
        // The load itself succeeded, so the missing names alone cause the warning; the same result
        // with an empty list gives none.
        const StatusMessage reloaded = ReloadedStatus("/s/a.3ds", {"Beta", "Gamma"}, IoResult::Success());
        QCOMPARE(reloaded.text, QString("Reloaded /s/a.3ds; no longer in the scene: Beta, Gamma"));
        QVERIFY(reloaded.warning);
        QVERIFY(!ReloadedStatus("/s/a.3ds", {}, IoResult::Success()).warning);
    }

    // A save's message: the size grouped by thousands and the time (one decimal under 10 ms),
    // a warning when no object is marked Add; the cancelled and failed saves and a scene with
    // no objects say what was not written.
    void aSaveReportsSizeTimeAndWhatWasNotWritten() {
        // The error text is filled in from the start, yet it shows only once the result is a
        // failure. The time of 3.44 ms is under 10, so it keeps one decimal and reads 3.4.
        SaveOutcome outcome{OutputKind::Binary, "/s/a.zeb", 3.44, true, 1234567, "Can't write this File (Disk full)"};
        QCOMPARE(SaveStatus(*three_, outcome, IoResult::Success()).text,
                 QString("Saved /s/a.zeb: 1,234,567 bytes in 3.4 ms"));
        // From 10 ms up the time is rounded to a whole number: 12.6 reads 13.
        outcome.milliseconds = 12.6;
        const StatusMessage saved = SaveStatus(*three_, outcome, IoResult::Success());
        QCOMPARE(saved.text, QString("Saved /s/a.zeb: 1,234,567 bytes in 13 ms"));
        QVERIFY(!saved.warning);
        QCOMPARE(SaveStatus(*three_, outcome, IoResult::Cancelled()).text,
                 QString("Save cancelled: /s/a.zeb was not written; the earlier file is kept."));
        // This stays false for the remaining saves. For a cancelled one it drops the words about
        // the earlier file, since there is none to keep.
        outcome.fileExists = false;
        QCOMPARE(SaveStatus(*three_, outcome, IoResult::Cancelled()).text,
                 QString("Save cancelled: /s/a.zeb was not written."));
        const StatusMessage failed = SaveStatus(*three_, outcome, IoResult::Failure(IoError::CantWrite));
        QCOMPARE(failed.text, QString("Could not save /s/a.zeb: Can't write this File (Disk full)"));
        QVERIFY(failed.warning);
        // The empty store decides the message even though the result passed in is a success.
        QCOMPARE(SaveStatus(SceneStore(), outcome, IoResult::Success()).text,
                 QString("Nothing saved: no objects are loaded, so /s/a.zeb was not written."));

        // The same scene with no object marked Add.
        LoadedScene copy = LoadIntoNewStore(QFile::encodeName(dir_.filePath("three.3ds")).toStdString());
        // The flags are cleared in a freshly loaded copy because the other tests rely on the
        // shared store having every object marked.
        for (int i = 0; i < copy.store->ObjectCount; ++i) copy.store->Rows[i].Add = 0;
        const StatusMessage empty = SaveStatus(*copy.store, outcome, IoResult::Success());
        QVERIFY(empty.text.endsWith(". No object is marked Add, so the file holds no mesh"));
        QVERIFY(empty.warning);
    }

    // One command is changed step by step, so fields set earlier still hold in later checks.
    void copyCommandLineSaysWhatTheCommandDoesNotRepeat() {
        CliCommand command;
        command.command = "trivert-cli a.3ds -o a.h";
        command.reproducible = true;
        QCOMPARE(CopiedStatus(command).text, QString("Copied: trivert-cli a.3ds -o a.h"));
        QVERIFY(!CopiedStatus(command).warning);
        // Once there is an explanation, the message describes the command instead of quoting it.
        command.explanation = "pictures beside two saves";
        command.texturesLeftOut = QStringList{"/out/one"};
        QCOMPARE(CopiedStatus(command).text, QString("Copied the command line of the saves; it writes the pictures "
                                                     "into one folder, not also into /out/one."));
        command.explanation = "changed after the saves";
        // The left-out texture folder is still set, but the message now names only the later
        // switch changes.
        command.changedAfterSaves = true;
        QCOMPARE(CopiedStatus(command).text,
                 QString("Copied the command line of the saves; the switch changes made after them are not in it."));
        // This outranks the two fields still set from above: the message lists the saves that are
        // not repeated and becomes a warning.
        command.reproducible = false;
        command.notRepeated = QStringList{"save 1 (a.h)", "save 2 (b.zeb)"};
        QCOMPARE(CopiedStatus(command).text, QString("Copied the command line of the current switches; it does not "
                                                     "repeat save 1 (a.h), save 2 (b.zeb), made with other switches."));
        QVERIFY(CopiedStatus(command).warning);
    }
};

// Supplies main(), which creates the application object and runs the private slots. The moc output
// is included below because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(StatusTextTest)
#include "status_text_test.moc"
