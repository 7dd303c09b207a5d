// Saves through the desktop while the disk fails on purpose: each write, flush, close and
// rename of a save of a real scene fails in turn. After every failure the user is told, the
// earlier file is whole, no temporary is left beside it, and the next save works.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <cerrno>

#include "UiTestSupport.h"
#include "os/FileCallFaults.h"

using namespace trivert;
using namespace trivert::uitest;

namespace {

// The fault the hook below makes: the call numbered FAIL_AT (from 1) fails with CODE.
std::atomic<int> g_calls{0};
std::atomic<int> g_failAt{0};
std::atomic<int> g_code{0};
std::atomic<bool> g_renamedBefore{false};  // a rename was made before the failing call

int CountedFault(os::FileCall call) {
    const int n = ++g_calls;
    if (n == g_failAt) return g_code;
    if (call == os::FileCall::Rename && n < g_failAt) g_renamedBefore = true;
    return 0;
}

// Counts the calls of the saves made while it lives, failing the one asked for.
struct FaultScope {
    FaultScope(int failAt, int code) {
        g_calls = 0;
        g_failAt = failAt;
        g_code = code;
        g_renamedBefore = false;
        os::SetFileCallFault(&CountedFault);
    }
    ~FaultScope() { os::SetFileCallFault(nullptr); }
    FaultScope(const FaultScope&) = delete;
    FaultScope& operator=(const FaultScope&) = delete;
};

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QStringList Listing(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

}  // namespace

class SaveFaultsTest : public QObject {
    Q_OBJECT

    QString scene_ = QStringLiteral(TRIVERT_TESTDATA_DIR "/celestia/gemini.3ds");

    // Saves `target` with `command`; returns the box texts it showed.
    static std::vector<QString> Save(Harness& h, int command, const QString& target) {
        h.dialogs->errors.clear();
        h.dialogs->fileAnswers = {target};
        RunAndWait(*h.window, command);
        h.dialogs->fileAnswers.clear();
        return h.dialogs->errors;
    }

private slots:
    void everyFailingCallOfASaveLeavesTheEarlierFile_data() {
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("reasonShown");
        // The status line of an output save names the system's reason; the switches file's
        // says only that it could not be written.
        const struct {
            const char* what;
            int command;
            const char* file;
            bool reasonShown;
        } targets[] = {
            {"include", IDM_SAVE_INCLUDE, "out.h", true},
            {"binary", IDM_SAVE_ZEB, "out.zeb", true},
            {"switches", IDM_SAVE_SWITCHES, "scene.trivert", false},
        };
        for (const auto& target : targets) {
            for (const int code : {ENOSPC, EIO, EINTR}) {
                QTest::addRow("%s %s", target.what, qPrintable(qt_error_string(code)))
                    << target.command << target.file << code << target.reasonShown;
            }
        }
    }
    void everyFailingCallOfASaveLeavesTheEarlierFile() {
        QFETCH(int, command);
        QFETCH(QString, file);
        QFETCH(int, code);
        QFETCH(bool, reasonShown);
#ifdef Q_OS_WIN
        QSKIP("the calls of a save are made to fail on POSIX systems only");
#endif
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The scene is reached through a link, so that its switches file is written here.
        QVERIFY(QFile::link(scene_, dir.filePath("scene.3ds")));
        const QString target = dir.filePath(file);
        Harness h;
        h.Open(dir.filePath("scene.3ds"));
        QCOMPARE(h.window->Session().Store().FileLoaded, 1);

        // A save without faults: what a whole save writes, and how many calls it makes.
        int calls = 0;
        {
            FaultScope counting(0, 0);
            QCOMPARE(Save(h, command, target), std::vector<QString>{});
            calls = g_calls;
        }
        const QByteArray whole = ReadFile(target);
        QVERIFY(calls >= 3);  // at least a write, a close and a rename
        const QByteArray earlier("earlier file\n");
        const QStringList listing = Listing(dir.path());

        for (int n = 1; n <= calls; ++n) {
            const QString at = QString("call %1 of %2").arg(n).arg(calls);
            QVERIFY(WriteFile(target, earlier));
            bool renamedBefore = false;
            std::vector<QString> boxes;
            {
                FaultScope fault(n, code);
                boxes = Save(h, command, target);
                renamedBefore = g_renamedBefore;
            }
            QCOMPARE(Listing(dir.path()), listing);
            if (code == EINTR) {  // made again, never reported
                QVERIFY2(boxes.empty(), qPrintable(at));
                QVERIFY2(ReadFile(target) == whole, qPrintable(at));
                continue;
            }
            QVERIFY2(boxes == std::vector<QString>{"Can't write this File"}, qPrintable(at));
            const QString line = h.window->Status().Line();
            QVERIFY2(line.startsWith("Could not save " + QDir::toNativeSeparators(target)), qPrintable(line));
            if (reasonShown) QVERIFY2(line.endsWith("(" + qt_error_string(code) + ")"), qPrintable(line));
            // Only the flush of the folder comes after the new file took the earlier one's place.
            QVERIFY2(ReadFile(target) == (renamedBefore ? whole : earlier), qPrintable(at));

            QCOMPARE(Save(h, command, target), std::vector<QString>{});
            QVERIFY2(ReadFile(target) == whole, qPrintable(at));
            QCOMPARE(Listing(dir.path()), listing);
        }
    }
};

QTEST_MAIN(SaveFaultsTest)
#include "save_faults_test.moc"
