// Work stuck in the system never traps the window: a save into a pipe that no one reads and a
// load that waits for a writer that never comes. Cancel gives the window back at once, the
// stuck thread is left to end on its own without touching the window or the scene shown,
// and quitting while it hangs goes.
#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <atomic>
#include <memory>
#include <optional>
#include <semaphore>

#include "UiTestSupport.h"
#include "ui/BackgroundWork.h"
#include "ui/Commands.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace trivert;
using namespace trivert::uitest;

namespace {

QStringList Listing(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

// Clicks Cancel and returns how long the window took to be free of the work, in ms.
qint64 CancelAndTime(Harness& h) {
    QElapsedTimer waited;
    waited.start();
    h.window->Session().Work()->CancelButton()->click();
    while (h.window->Session().Work()->Busy() && waited.elapsed() < 5000) QCoreApplication::processEvents();
    return waited.elapsed();
}

// The commands that are off while work runs are back on, and the list answers.
void CheckWindowIsBack(Harness& h) {
    QVERIFY(!h.window->Session().Work()->Busy());
    for (int id : {IDM_OPEN, IDM_SAVE_INCLUDE, IDM_SAVE_ZEB, IDM_RELOAD, IDM_EXIT}) {
        QVERIFY2(h.window->Commands().MenuAction(id)->isEnabled(), qPrintable(QString::number(id)));
    }
    QVERIFY(h.view()->isEnabled());
    QVERIFY(QApplication::overrideCursor() == nullptr);
}

#ifndef _WIN32
// Lets a thread stuck opening the pipe at `fifo` go: opens the other end, reads what comes
// (for a save) and closes it. Returns the bytes read.
QByteArray ReleasePipe(const QString& fifo, bool reader) {
    const QByteArray path = QFile::encodeName(fifo);
    QByteArray got;
    const int fd = ::open(path.constData(), (reader ? O_RDONLY : O_WRONLY) | O_NONBLOCK);
    if (fd < 0) return got;
    if (reader) {
        // The writer was waiting for a reader; it now notices the cancel and closes its end.
        QElapsedTimer limit;
        limit.start();
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0) got.append(buffer, n);
            if (n == 0 || limit.elapsed() > 5000) break;
            if (n < 0) QThread::msleep(5);
        }
    }
    ::close(fd);
    return got;
}
#endif

}  // namespace

class StuckWorkTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString three_;

    QString MakeFifo(const QString& name) {
        const QString path = dir_.filePath(name);
#ifndef _WIN32
        if (::mkfifo(QFile::encodeName(path).constData(), 0600) != 0) return {};
#endif
        return path;
    }

private slots:
    void initTestCase() {
#ifdef _WIN32
        QSKIP("named pipes of this kind are POSIX's");
#endif
        QVERIFY(dir_.isValid());
        three_ = dir_.filePath("three.3ds");
        QVERIFY(WriteBytes(three_, ThreeMeshes()));
    }

    // A job that does not heed Cancel: `done` runs once, as cancelled, within 200 ms; the
    // job, let go later, ends on its own and nothing runs again. An object that goes while
    // such a job hangs does not wait for it.
    void workThatIgnoresCancelIsLeftToItself() {
        struct Gate {
            std::binary_semaphore open{0};
            std::atomic<bool> ended{false};
        };
        for (bool destroyWhileStuck : {false, true}) {
            auto gate = std::make_shared<Gate>();
            auto work = std::make_unique<BackgroundWork>();
            int calls = 0;
            std::optional<IoStatus> ended;
            work->Start(
                BackgroundWork::Kind::Writing, "stuck.h",
                [gate](WorkProgress&) {
                gate->open.acquire();
                gate->ended = true;
                return IoResult::Success();
                },
                [&](const IoResult& result) {
                ++calls;
                ended = result.Status();
            });
            QElapsedTimer waited;
            waited.start();
            if (destroyWhileStuck) {
                work.reset();
                QVERIFY2(waited.elapsed() < BackgroundWork::CLOSE_WAIT_MS + 500,
                         qPrintable(QString::number(waited.elapsed())));
            } else {
                work->Cancel();
                while (!ended.has_value() && waited.elapsed() < 5000) QCoreApplication::processEvents();
                QVERIFY2(waited.elapsed() < 200, qPrintable(QString::number(waited.elapsed())));
                QCOMPARE(*ended, IoStatus::Cancelled);
                QVERIFY(!work->Busy());
                QVERIFY(QApplication::overrideCursor() == nullptr);
            }
            gate->open.release();
            QTRY_VERIFY(gate->ended.load());
            QTest::qWait(50);
            QCOMPARE(calls, destroyWhileStuck ? 0 : 1);
        }
    }

#ifndef _WIN32
    // A save into a pipe no one reads: Cancel frees the window within 200 ms, leaves no
    // file and no temporary, and the thread, once the pipe is read, ends without writing.
    void aSaveIntoAPipeNoOneReadsIsCancelledAtOnce_data() {
        QTest::addColumn<int>("command");
        QTest::newRow("include") << int(IDM_SAVE_INCLUDE);
        QTest::newRow("zeb") << int(IDM_SAVE_ZEB);
    }
    void aSaveIntoAPipeNoOneReadsIsCancelledAtOnce() {
        QFETCH(int, command);
        const QString fifo = MakeFifo("fifo.out");
        QVERIFY(!fifo.isEmpty());
        Harness h;
        h.Open(three_);
        const QStringList before = Listing(dir_.path());
        h.dialogs->fileAnswers = {fifo};
        h.window->RunCommand(command);
        QTest::qWait(300);
        QVERIFY2(h.window->Session().Work()->Busy(), "the save into the pipe ended by itself");
        // The status bar says what runs now, not what the open before it did.
        QCOMPARE(h.window->Status().Line(), "Writing " + QDir::toNativeSeparators(fifo) + "…");
        const qint64 took = CancelAndTime(h);
        QVERIFY2(took < 200, qPrintable(QString::number(took)));
        CheckWindowIsBack(h);
        QCOMPARE(Listing(dir_.path()), before);
        QCOMPARE(h.window->Status().Line(), "Save cancelled: " + QDir::toNativeSeparators(fifo) + " was not written.");
        QVERIFY(h.dialogs->errors.empty());
        // The window goes on: the rows can be changed and another save runs.
        h.SelectRows({1});
        h.ClickHeader(COLUMN_WRAP);
        QCOMPARE(h.Cell(1, COLUMN_WRAP), QString("Yes"));
        h.dialogs->fileAnswers = {dir_.filePath("after.h")};
        RunAndWait(*h.window, IDM_SAVE_INCLUDE);
        QVERIFY(!ReadAll(dir_.filePath("after.h")).isEmpty());
        QCOMPARE(ReleasePipe(fifo, true), QByteArray());
        QVERIFY(QFile::remove(dir_.filePath("after.h")));
        QVERIFY(QFile::remove(fifo));
    }

    // Quitting while the save hangs asks about the unsaved switches once, then the window goes.
    void quittingWhileASaveHangsGoes() {
        const QString fifo = MakeFifo("quit.out");
        Harness h;
        h.window->show();
        h.Open(three_);
        h.SelectRows({0});
        h.ClickHeader(COLUMN_ADD);
        h.dialogs->fileAnswers = {fifo};
        h.window->RunCommand(IDM_SAVE_ZEB);
        QTest::qWait(300);
        QVERIFY(h.window->Session().Work()->Busy());
        QElapsedTimer quitting;
        quitting.start();
        h.dialogs->unsavedAnswers = {UnsavedChoice::Discard};
        h.window->RunCommand(IDM_EXIT);
        QVERIFY(quitting.elapsed() < 3000);
        QVERIFY(!h.window->isVisible());
        QCOMPARE(h.dialogs->unsavedQuestions.size(), std::size_t(1));
        QVERIFY(!h.window->Session().Work()->Busy());
        QCOMPARE(ReleasePipe(fifo, true), QByteArray());
        QVERIFY(QFile::remove(fifo));
    }

    // A load that waits in the system for a writer: Cancel frees the window within 200 ms with
    // the scene on screen as it was; the thread, let go later, changes nothing.
    void aLoadStuckInTheSystemIsCancelledAtOnce() {
        const QString fifo = MakeFifo("stuck.3ds");
        Harness h;
        h.Open(three_);
        const QString title = h.window->windowTitle();
        h.dialogs->fileAnswers = {fifo};
        h.window->RunCommand(IDM_OPEN);
        QTest::qWait(300);
        QVERIFY2(h.window->Session().Work()->Busy(), "the load of the pipe ended by itself");
        QCOMPARE(h.window->Status().Line(), "Reading " + QDir::toNativeSeparators(fifo) + "…");
        const qint64 took = CancelAndTime(h);
        QVERIFY2(took < 200, qPrintable(QString::number(took)));
        CheckWindowIsBack(h);
        QCOMPARE(h.Column(COLUMN_NAME), QStringList({"Alpha", "Beta", "Gamma"}));
        QCOMPARE(h.window->windowTitle(), title);
        ReleasePipe(fifo, false);
        QTest::qWait(100);
        QCOMPARE(h.Column(COLUMN_NAME), QStringList({"Alpha", "Beta", "Gamma"}));
        QCOMPARE(h.window->windowTitle(), title);
        QVERIFY(h.dialogs->errors.empty());
        QVERIFY(QFile::remove(fifo));
    }
#endif
};

QTEST_MAIN(StuckWorkTest)
#include "stuck_work_test.moc"
