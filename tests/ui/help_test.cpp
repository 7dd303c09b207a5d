// Help: the desktop's opener watched to know whether anything opened the file, and the user
// manual in a window of the application when nothing did.
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <vector>

#include "UiTestSupport.h"
#include "ui/DesktopOpener.h"
#include "ui/HelpWindow.h"
#include "ui/UserManual.h"

using namespace trivert;
using namespace trivert::uitest;

namespace {

// While it lives, `xdg-open` on the PATH is a script that notes its argument in `noted`
// and then runs `body`.
class FakeOpener {
public:
    explicit FakeOpener(const QByteArray& body) : path_(qgetenv("PATH")) {
        noted = dir_.filePath("opened");
        QFile script(dir_.filePath("xdg-open"));
        if (!script.open(QIODevice::WriteOnly)) return;
        script.write("#!/bin/sh\nprintf '%s' \"$1\" > '" + noted.toUtf8() + "'\n" + body + "\n");
        script.close();
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
        qputenv("PATH", dir_.path().toUtf8() + ':' + path_);
    }
    ~FakeOpener() { qputenv("PATH", path_); }
    FakeOpener(const FakeOpener&) = delete;
    FakeOpener& operator=(const FakeOpener&) = delete;

    QString Noted() const { return QString::fromUtf8(ReadAll(noted)); }
    QString noted;

private:
    QTemporaryDir dir_;
    QByteArray path_;
};

HelpWindow* ManualWindow(QWidget* owner) {
    return owner->findChild<HelpWindow*>();
}

}  // namespace

class HelpTest : public QObject {
    Q_OBJECT

    QString manual_;

private slots:
    void initTestCase() {
        Harness h;
        manual_ = FirstReadableFile(h.window->Help().ManualPaths());
        QVERIFY2(!manual_.isEmpty(), "the source tree's manual");
    }

    // xdg-open's exit status says whether a program took the file (QDesktopServices only
    // says whether xdg-open started); one still running after the patience has opened it.
    void theDesktopOpenerIsWatched_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("opened");
        QTest::newRow("a program took it") << QByteArray("exit 0") << true;
        QTest::newRow("no program for the type") << QByteArray("exit 3") << false;
        QTest::newRow("the program failed") << QByteArray("exit 4") << false;
        QTest::newRow("killed") << QByteArray("kill -9 $$") << false;
        QTest::newRow("the viewer runs in the opener") << QByteArray("sleep 5") << true;
    }
    void theDesktopOpenerIsWatched() {
        QFETCH(QByteArray, body);
        QFETCH(bool, opened);
        FakeOpener opener(body);
        QObject context;
        std::vector<bool> answers;
        OpenWithDesktop(
            manual_, &context, [&](bool ok) { answers.push_back(ok); }, std::chrono::milliseconds(300));
        QVERIFY(answers.empty());  // never before the event loop
        QTRY_COMPARE(answers.size(), std::size_t(1));
        QCOMPARE(answers[0], opened);
        QCOMPARE(opener.Noted(), manual_);
        QTest::qWait(400);  // the opener's end after the patience gives no second answer
        QCOMPARE(answers.size(), std::size_t(1));
    }

    // Each way Help can go: the help file or the manual with the desktop's program, the
    // manual in a window of the application, and the error box only when there is nothing
    // to show.
    void helpShowsTheManualItselfWhenNothingOpensIt_data() {
        QTest::addColumn<bool>("helpFile");
        QTest::addColumn<bool>("manual");
        QTest::addColumn<bool>("desktopOpens");
        QTest::addColumn<int>("tried");  // files handed to the desktop
        QTest::addColumn<bool>("window");
        QTest::addColumn<bool>("errorBox");
        QTest::newRow("manual opened by the desktop") << false << true << true << 1 << false << false;
        QTest::newRow("help file opened by the desktop") << true << true << true << 1 << false << false;
        QTest::newRow("nothing opens the manual") << false << true << false << 1 << true << false;
        QTest::newRow("nothing opens either") << true << true << false << 2 << true << false;
        QTest::newRow("help file not opened, no manual") << true << false << false << 1 << false << true;
        QTest::newRow("neither exists") << false << false << true << 0 << false << true;
    }
    void helpShowsTheManualItselfWhenNothingOpensIt() {
        QFETCH(bool, helpFile);
        QFETCH(bool, manual);
        QFETCH(bool, desktopOpens);
        QFETCH(int, tried);
        QFETCH(bool, window);
        QFETCH(bool, errorBox);
        QTemporaryDir startup;
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(startup.path()));
        Harness h;
        QDir::setCurrent(previous);
        if (helpFile) QVERIFY(WriteBytes(h.window->Help().HelpFilePath(), {'h'}));
        if (!manual) h.window->Help().SetManualPaths({startup.filePath("docs/manual.html")});
        h.dialogs->helpOpens = desktopOpens;

        h.window->RunCommand(IDM_HELP);
        QCOMPARE(int(h.dialogs->helpPaths.size()), tried);
        if (helpFile) QCOMPARE(h.dialogs->helpPaths[0], h.window->Help().HelpFilePath());
        if (tried > 0 && !(helpFile && tried == 1)) QCOMPARE(h.dialogs->helpPaths.back(), manual_);
        QCOMPARE(h.dialogs->errors,
                 errorBox ? std::vector<QString>{"Can't open the help file"} : std::vector<QString>{});
        HelpWindow* shown = ManualWindow(h.window.get());
        QCOMPARE(shown != nullptr && shown->isVisible(), window);
        if (window) {
            QCOMPARE(shown->Browser()->source(), QUrl::fromLocalFile(manual_));
            QCOMPARE(shown->windowTitle(), QString("TRIVERT user manual"));
            QVERIFY(shown->Browser()->toPlainText().contains("Opening a scene"));
            QVERIFY(h.window->Status().Line().contains("shown in a window here"));
        }
        if (errorBox) QVERIFY(h.window->Status().IsWarning());
    }

    // The manual's pictures are found beside it and fitted to the page; Esc closes the
    // window, and Help brings it back at the start of the manual.
    void theManualWindowShowsThePicturesAndClosesOnEscape() {
        Harness h;
        h.dialogs->helpOpens = false;
        h.window->RunCommand(IDM_HELP);
        HelpWindow* shown = ManualWindow(h.window.get());
        QVERIFY(shown);
        QVERIFY(QTest::qWaitForWindowExposed(shown));
        QTextBrowser* browser = shown->Browser();
        for (const char* picture : {"screenshot.png", "preview.png"}) {
            const QImage image = browser->loadResource(QTextDocument::ImageResource, QUrl(picture)).value<QImage>();
            QVERIFY2(!image.isNull(), picture);
            QVERIFY2(image.deviceIndependentSize().width() <= browser->viewport()->width(), picture);
        }
        QCOMPARE(browser->document()->toHtml().count("<img"), 2);
        shown->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), shown);
        QTest::keyClick(browser, Qt::Key_Escape);
        QVERIFY(!shown->isVisible());
        h.window->RunCommand(IDM_HELP);
        QCOMPARE(ManualWindow(h.window.get()), shown);
        QVERIFY(shown->isVisible());
    }

    // The whole way with the real dialogs: an opener that finds no program for HTML.
    void withoutABrowserHelpShowsTheManualInTheApplication() {
        FakeOpener opener("exit 3");
        MainWindow window;
        window.RunCommand(IDM_HELP);
        QTRY_VERIFY(ManualWindow(&window) != nullptr && ManualWindow(&window)->isVisible());
        QCOMPARE(opener.Noted(), manual_);
        QCOMPARE(ManualWindow(&window)->Browser()->source(), QUrl::fromLocalFile(manual_));
    }
};

QTEST_MAIN(HelpTest)
#include "help_test.moc"
