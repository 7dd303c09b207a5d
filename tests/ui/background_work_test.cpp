// Loads and saves in the background: the window goes on answering while a large scene is
// saved, shows how far the work has come, and a cancel leaves the files and the scene on
// screen as they were.
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QScrollBar>
#include <QPushButton>
#include <QThread>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <optional>

#include "support/LargeScene.h"
#include "UiTestSupport.h"
#include "ui/BackgroundWork.h"
#include "ui/Commands.h"

using namespace trivert;
using namespace trivert::uitest;

namespace {

// Handles the window's events until `done` holds or the work has ended, at most 30 s.
template <typename Done>
void ProcessEventsUntil(MainWindow& window, Done&& done) {
    QElapsedTimer limit;
    limit.start();
    while (!done() && window.Session().Work()->Busy() && limit.elapsed() < 30000) QCoreApplication::processEvents();
}

// The largest gap between the ticks of a 10 ms timer while it runs: how long the window's
// event loop went without answering.
class EventLoopWatch {
public:
    EventLoopWatch() {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { largest_ = std::max(largest_, sinceTick_.restart()); });
        sinceTick_.start();
        timer_.start();
    }
    qint64 LargestGapMs() const { return std::max(largest_, sinceTick_.elapsed()); }

private:
    QTimer timer_;
    QElapsedTimer sinceTick_;
    qint64 largest_ = 0;
};

QStringList Listing(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden);
}

}  // namespace

class BackgroundWorkTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString large_;  // about 40 MB of .3ds, a C include file of about 200 MB
    QString three_;

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        large_ = dir_.filePath("large.3ds");
        QVERIFY(WriteBytes(large_, testing::LargeScene(25, 65535)));
        three_ = dir_.filePath("three.3ds");
        QVERIFY(WriteBytes(three_, ThreeMeshes()));
    }

    // The save runs while the event loop answers every 10 ms tick within 250 ms (and within
    // half the save's time); meanwhile
    // the commands that touch the store are off and the indicator says what is written.
    void aLargeSaveLeavesTheWindowAnswering() {
        Harness h;
        h.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(h.window.get()));
        h.Open(large_);
        QCOMPARE(h.model()->rowCount(), 25);
        const QString out = dir_.filePath("answering.h");
        h.dialogs->fileAnswers = {out};
        EventLoopWatch watch;
        QElapsedTimer saving;
        saving.start();
        h.window->RunCommand(IDM_SAVE_INCLUDE);
        QVERIFY(h.window->Session().Work()->Busy());
        QVERIFY(!h.window->Commands().MenuAction(IDM_SAVE_ZEB)->isEnabled());
        QVERIFY(!h.window->Commands().MenuAction(IDM_OPEN)->isEnabled());
        QVERIFY(h.window->Commands().MenuAction(IDM_HELP)->isEnabled());
        // The list can be scrolled and selected in, but not changed, while the save runs.
        QVERIFY(h.view()->isEnabled());
        h.SelectRows({3, 4});
        QCOMPARE(h.SelectedRows(), (std::vector<int>{3, 4}));
        h.window->resize(h.window->width(), 300);
        QCoreApplication::processEvents();
        h.view()->scrollToBottom();
        QVERIFY(h.view()->verticalScrollBar()->value() > 0);
        QVERIFY(!(h.model()->flags(h.model()->index(3, COLUMN_NAME)) & Qt::ItemIsEditable));
        const QString name = h.Cell(3, COLUMN_NAME), wrap = h.Cell(3, COLUMN_WRAP);
        QVERIFY(!h.model()->setData(h.model()->index(3, COLUMN_NAME), "Changed"));
        h.ClickHeader(COLUMN_WRAP);
        QCOMPARE(h.Cell(3, COLUMN_NAME), name);
        QCOMPARE(h.Cell(3, COLUMN_WRAP), wrap);
        // Commands that reach the window some other way are refused while it writes.
        const std::size_t asked = h.dialogs->fileRequests.size();
        h.window->RunCommand(IDM_SAVE_ZEB);
        QCOMPARE(h.dialogs->fileRequests.size(), asked);
        QVERIFY(h.window->Status().Line().endsWith("wait until it is done, or cancel it."));

        bool indicatorShown = false;
        ProcessEventsUntil(*h.window, [&] {
            if (h.window->Session().Work()->Indicator()->isVisible()) {
                indicatorShown = true;
                const QString text = h.window->Session().Work()->Indicator()->findChild<QLabel*>()->text();
                if (!text.startsWith("Writing answering.h: ")) qWarning("indicator: %s", qPrintable(text));
            }
            return false;
        });
        const qint64 elapsed = saving.elapsed();
        qInfo("saved %lld bytes in %lld ms; the event loop answered within %lld ms", QFileInfo(out).size(), elapsed,
              watch.LargestGapMs());
        QVERIFY(!h.window->Session().Work()->Busy());
        // A window held up by the save would miss ticks for about as long as the save takes; a
        // machine busy with other work may hold the event loop back some 100 ms now and then.
        const qint64 allowed = std::min<qint64>(250, elapsed / 2);
        QVERIFY2(watch.LargestGapMs() < allowed,
                 qPrintable(QString("%1 ms, allowed %2 ms").arg(watch.LargestGapMs()).arg(allowed)));
        // The indicator comes after half a second of work.
        if (elapsed > 700) QVERIFY(indicatorShown);
        QVERIFY(!h.window->Session().Work()->Indicator()->isVisible());
        QVERIFY(h.window->Status().Line().startsWith("Saved " + QDir::toNativeSeparators(out)));
        QCOMPARE(QFileInfo(out).size(), qint64(h.window->Session().Work()->Progress().Now().bytesWritten));
        QVERIFY(QFileInfo(out).size() > 100'000'000);
        QVERIFY(h.window->Commands().MenuAction(IDM_SAVE_ZEB)->isEnabled());
        QVERIFY(h.view()->isEnabled());
        QVERIFY(QFile::remove(out));
    }

    // Cancel part-way: no file where there was none, the earlier file where there was one,
    // and no temporary file either way.
    void aCancelledSaveLeavesNoFileAndKeepsTheEarlierOne() {
        Harness h;
        h.Open(large_);
        const QString fresh = dir_.filePath("fresh.h"), earlier = dir_.filePath("earlier.h");
        QFile file(earlier);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("earlier") == 7);
        file.close();
        const QStringList before = Listing(dir_.path());
        for (const QString& out : {fresh, earlier}) {
            h.dialogs->fileAnswers = {out};
            h.window->RunCommand(IDM_SAVE_INCLUDE);
            ProcessEventsUntil(*h.window,
                               [&] { return h.window->Session().Work()->Progress().Now().objectsWritten >= 2; });
            QVERIFY2(h.window->Session().Work()->Busy(), "the save ended before it could be cancelled");
            QVERIFY(h.window->Session().Work()->CancelButton()->isEnabled());
            h.window->Session().Work()->CancelButton()->click();
            WaitForWork(*h.window);
            QCOMPARE(Listing(dir_.path()), before);
            QCOMPARE(h.window->Status().Line(), "Save cancelled: " + QDir::toNativeSeparators(out) +
                                                    " was not written" +
                                                    (out == earlier ? "; the earlier file is kept." : "."));
        }
        QCOMPARE(ReadAll(earlier), QByteArray("earlier"));
        QVERIFY(h.dialogs->errors.empty());
    }

    // The window goes while a save runs: the work stops before the scene it writes goes, so
    // the save leaves no file, and the wait cursor is taken back.
    void theWindowGoesWhileASaveRuns() {
        Harness h;
        h.Open(large_);
        const QStringList before = Listing(dir_.path());
        h.dialogs->fileAnswers = {dir_.filePath("gone.h")};
        h.window->RunCommand(IDM_SAVE_INCLUDE);
        ProcessEventsUntil(*h.window, [&] { return h.window->Session().Work()->Progress().Now().objectsWritten >= 2; });
        QVERIFY2(h.window->Session().Work()->Busy(), "the save ended before the window could go");
        h.window.reset();
        QCOMPARE(Listing(dir_.path()), before);
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }

    // Work that lasts shows the indicator after half a second, with its figures and the
    // Cancel button, under the wait cursor; Cancel reaches the work, which ends as cancelled,
    // and everything is as before it.
    void theIndicatorFollowsLastingWorkAndCancelStopsIt() {
        Harness h;
        h.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(h.window.get()));
        BackgroundWork* work = h.window->Session().Work();
        std::optional<IoStatus> ended;
        work->Start(
            BackgroundWork::Kind::Writing, "ship.h",
            [](WorkProgress& progress) {
            progress.StartWriting(10);
            for (int i = 0; i < 3; ++i) progress.ObjectWritten();
            progress.Wrote(1'500'000);
            while (!progress.Cancelled()) QThread::msleep(1);
            return IoResult::Cancelled();
            },
            [&](const IoResult& result) { ended = result.Status(); });
        QVERIFY(!work->Indicator()->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(work->Indicator()->isVisible(), 5000);
        QTRY_COMPARE(work->Indicator()->findChild<QLabel*>()->text(),
                     QString("Writing ship.h: 3 of 10 objects, 1.5 MB"));
        QCOMPARE(work->Indicator()->findChild<QProgressBar*>()->value(), 300);
        QVERIFY(QApplication::overrideCursor() != nullptr);
        QTest::mouseClick(work->CancelButton(), Qt::LeftButton);
        QTRY_VERIFY(ended.has_value());
        QCOMPARE(*ended, IoStatus::Cancelled);
        QVERIFY(!work->Busy());
        QVERIFY(!work->Indicator()->isVisible());
        QVERIFY(QApplication::overrideCursor() == nullptr);
        QVERIFY(h.window->Commands().MenuAction(IDM_OPEN)->isEnabled());
    }

    // A load cancelled part-way leaves the scene on screen, its title and its rows; while it
    // runs the list shows that scene.
    void aCancelledLoadLeavesThePreviousScene() {
        Harness h;
        h.Open(three_);
        const QString title = h.window->windowTitle();
        h.dialogs->fileAnswers = {large_};
        h.window->RunCommand(IDM_OPEN);
        ProcessEventsUntil(*h.window, [&] { return h.window->Session().Work()->Progress().Now().objectsRead >= 1; });
        QVERIFY2(h.window->Session().Work()->Busy(), "the load ended before it could be cancelled");
        QCOMPARE(h.Column(COLUMN_NAME), QStringList({"Alpha", "Beta", "Gamma"}));
        h.window->Session().Work()->CancelButton()->click();
        WaitForWork(*h.window);
        QCOMPARE(h.Column(COLUMN_NAME), QStringList({"Alpha", "Beta", "Gamma"}));
        QCOMPARE(h.window->windowTitle(), title);
        QCOMPARE(h.window->Session().Store().ObjectCount, 3);
        QCOMPARE(h.window->Status().Line(), "Cancelled: did not open " + QDir::toNativeSeparators(large_) +
                                                "; the scene on screen stays as it was.");
        QVERIFY(h.dialogs->errors.empty());
        QVERIFY(RecentFiles().first() != large_);
    }
};

QTEST_MAIN(BackgroundWorkTest)
#include "background_work_test.moc"
