// The real dialogs behind the application: the About box, the error and information boxes,
// and the file dialogs as set up from a request.
#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "ui/Commands.h"
#include "ui/UserDialogs.h"

using namespace trivert;

namespace {

// Runs `inspect` on the modal box once it is up, then presses its OK button.
void WhenModalBoxShows(std::function<void(QMessageBox*)> inspect) {
    QTimer::singleShot(0, [inspect] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        inspect(box);
        if (box) box->button(QMessageBox::Ok)->click();
    });
}

}  // namespace

class DialogsTest : public QObject {
    Q_OBJECT
private slots:
    void aboutBoxClosesOnOkOnly() {
        AboutBox box(nullptr);
        QCOMPARE(box.windowTitle(), QString("About"));
        QVERIFY(box.windowFlags() & Qt::WindowCloseButtonHint);
        auto* icon = box.findChild<QLabel*>("AboutIcon");
        QVERIFY(icon);
        QCOMPARE(icon->pixmap().size(), QSize(32, 32));
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));

        QTest::keyClick(&box, Qt::Key_Escape);
        QVERIFY(box.isVisible());
        QVERIFY(!box.close());  // the title bar's close box
        QVERIFY(box.isVisible());

        auto* buttons = box.findChild<QDialogButtonBox*>();
        QVERIFY(buttons);
        QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
        QVERIFY(!box.isVisible());
        QCOMPARE(box.result(), int(QDialog::Accepted));
    }

    void errorBoxIsCriticalWithoutOwner() {
        bool seen = false;
        WhenModalBoxShows([&](QMessageBox* box) {
            QVERIFY(box);
            seen = true;
            QCOMPARE(box->windowTitle(), QString("I/O Error"));
            QCOMPARE(box->text(), QString("Can't open this File"));
            QCOMPARE(box->icon(), QMessageBox::Critical);
            QCOMPARE(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
            QCOMPARE(box->parentWidget(), nullptr);
            QCOMPARE(box->windowModality(), Qt::ApplicationModal);
            // Shown with the arrow even while a load holds the wait cursor.
            QVERIFY(QApplication::overrideCursor());
            QCOMPARE(QApplication::overrideCursor()->shape(), Qt::ArrowCursor);
        });
        QApplication::setOverrideCursor(Qt::WaitCursor);
        QtUserDialogs().ShowErrorBox("Can't open this File");
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        QApplication::restoreOverrideCursor();
        QVERIFY(seen);
    }

    void informationBoxHasNoIcon() {
        bool seen = false;
        WhenModalBoxShows([&](QMessageBox* box) {
            QVERIFY(box);
            seen = true;
            QCOMPARE(box->windowTitle(), QString("3DS File Information"));
            QCOMPARE(box->text(), QString("a\n\nb"));
            QCOMPARE(box->icon(), QMessageBox::NoIcon);
            QCOMPARE(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
            QCOMPARE(box->parentWidget(), nullptr);
        });
        QtUserDialogs().ShowInformation("3DS File Information", "a\n\nb");
        QVERIFY(seen);
    }

    void fileDialogsFollowTheRequest() {
        FileDialogRequest open;
        open.mode = FileDialogRequest::Mode::Open;
        open.title = OPEN_DIALOG_TITLE;
        open.filterDescription = OPEN_FILTER_DESCRIPTION;
        open.filterPattern = OPEN_FILTER_PATTERN;
        open.moreFilters = {OPEN_MODEL_FILTER, OPEN_ANY_FILTER};
        open.initialName = " ";
        TrivertFileDialog openDialog(nullptr, open);
        QCOMPARE(openDialog.windowTitle(), QString("Open a 3DStudio File"));
        QCOMPARE(openDialog.nameFilters(),
                 QStringList({"3D Studio data file (*.3ds)", "Wavefront OBJ and glTF 2.0 (*.obj *.gltf *.glb)",
                              "All files (*)"}));
        QCOMPARE(openDialog.selectedNameFilter(), QString("3D Studio data file (*.3ds)"));
        QCOMPARE(openDialog.acceptMode(), QFileDialog::AcceptOpen);
        QCOMPARE(openDialog.fileMode(), QFileDialog::ExistingFile);

        QTemporaryDir dir;
        FileDialogRequest save;
        save.mode = FileDialogRequest::Mode::Save;
        save.title = SAVE_DIALOG_TITLE;
        save.filterDescription = "ZEB Binary File (*.zeb)";
        save.filterPattern = "*.zeb";
        save.initialName = dir.filePath("ship.zeb");
        TrivertFileDialog saveDialog(nullptr, save);
        QCOMPARE(saveDialog.windowTitle(), QString("Save as ZEB include file"));
        QCOMPARE(saveDialog.nameFilters(), QStringList{"ZEB Binary File (*.zeb)"});
        QCOMPARE(saveDialog.acceptMode(), QFileDialog::AcceptSave);
        QVERIFY(!saveDialog.testOption(QFileDialog::DontConfirmOverwrite));
        QVERIFY(!saveDialog.testOption(QFileDialog::ReadOnly));
        QCOMPARE(QFileInfo(saveDialog.selectedFiles().value(0)).fileName(), QString("ship.zeb"));
    }

    // A save into a folder that does not exist is refused with a warning; the dialog stays.
    void saveIntoMissingFolderIsRefused() {
        QTemporaryDir dir;
        FileDialogRequest save;
        save.mode = FileDialogRequest::Mode::Save;
        save.title = SAVE_DIALOG_TITLE;
        save.filterDescription = "Include File (*.h)";
        save.filterPattern = "*.h";
        TrivertFileDialog dialog(nullptr, save);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.show();
        dialog.selectFile(dir.filePath("missing/out.h"));
        bool warned = false;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            warned = box != nullptr;
            if (box) box->button(QMessageBox::Ok)->click();
        });
        dialog.accept();
        QVERIFY(warned);
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));

        dialog.selectFile(dir.filePath("out.h"));
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
};

QTEST_MAIN(DialogsTest)
#include "dialogs_test.moc"
