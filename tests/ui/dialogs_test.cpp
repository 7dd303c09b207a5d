// The real dialogs behind the application: the About box, the error and information boxes,
// and the file dialogs as set up from a request.
#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileSystemModel>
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
    // A zero timer fires only when an event loop turns, so callers queue this first and then make
    // the blocking call; the loop inside that call runs the lambda with the box already up.
    QTimer::singleShot(0, [inspect] {
        // The cast gives null when no modal widget is active or it is not a message box, and that
        // null is passed on, so each `inspect` has to check its argument before using it.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        inspect(box);
        // The click ends the box's own event loop and lets the blocked call return. A failed
        // QVERIFY inside `inspect` leaves only that lambda, so the box is still closed here and
        // the test run does not hang.
        if (box) box->button(QMessageBox::Ok)->click();
    });
}

}  // namespace

// Modal boxes block their caller, so the tests that open one queue a timer beforehand to look at
// it and press OK. The About box and the file dialogs are built directly and examined through
// their properties and child widgets.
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

        // QDialog by default rejects itself on Escape, so staying visible shows that the box
        // overrides this.
        QTest::keyClick(&box, Qt::Key_Escape);
        QVERIFY(box.isVisible());
        // close() returns false when the widget ignores its close event, which tells a refusal
        // from a box that was merely hidden and shown again.
        QVERIFY(!box.close());  // the title bar's close box
        QVERIFY(box.isVisible());

        auto* buttons = box.findChild<QDialogButtonBox*>();
        QVERIFY(buttons);
        // A real mouse click goes through the button box's signal, so the wiring from OK to
        // accept() is tested along with the result.
        QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
        QVERIFY(!box.isVisible());
        QCOMPARE(box.result(), int(QDialog::Accepted));
    }

    // The informative text, the smaller line under the text, says which file and why.
    void errorBoxIsCriticalWithoutOwner_data() {
        QTest::addColumn<QString>("informative");
        // A null QString compares equal to an empty one, so this row holds whichever of the two
        // the box gives back.
        QTest::newRow("no reason") << QString();
        QTest::newRow("file and reason") << QString("/s/missing.3ds\nNo such file or directory");
    }
    void errorBoxIsCriticalWithoutOwner() {
        QFETCH(QString, informative);
        bool seen = false;
        WhenModalBoxShows([&](QMessageBox* box) {
            QVERIFY(box);
            // Set only after the null check, so the final QVERIFY(seen) fails both when the timer
            // never ran and when it found no box.
            seen = true;
            QCOMPARE(box->windowTitle(), QString("I/O Error"));
            QCOMPARE(box->text(), QString("Can't open this File"));
            QCOMPARE(box->informativeText(), informative);
            QCOMPARE(box->icon(), QMessageBox::Critical);
            QCOMPARE(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
            QCOMPARE(box->parentWidget(), nullptr);
            QCOMPARE(box->windowModality(), Qt::ApplicationModal);
            // Shown with the arrow even while a load holds the wait cursor.
            QVERIFY(QApplication::overrideCursor());
            QCOMPARE(QApplication::overrideCursor()->shape(), Qt::ArrowCursor);
        });
        // Override cursors form a stack. The wait cursor goes on first as a load would put it
        // there, the box must lay an arrow over it, and after the call the wait cursor must be on
        // top again; the restore below then removes this test's own entry.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        QtUserDialogs().ShowErrorBox("Can't open this File", informative);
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
        // The call returns only after the queued lambda has pressed OK, so `seen`, captured by
        // reference, is settled by the next line.
        QtUserDialogs().ShowInformation("3DS File Information", "a\n\nb");
        QVERIFY(seen);
    }

    void fileDialogsFollowTheRequest() {
        FileDialogRequest open;
        open.mode = FileDialogRequest::Mode::Open;
        open.title = OPEN_DIALOG_TITLE;
        open.filterDescription = OPEN_FILTER_DESCRIPTION;
        open.filterPattern = OPEN_FILTER_PATTERN;
        // These follow the filter built from the description, so one plus three gives the four
        // name filters expected below, with the first one selected.
        open.moreFilters = {OPEN_MODEL_FILTER, OPEN_SCENE_FILTER, OPEN_ANY_FILTER};
        open.initialName = " ";
        TrivertFileDialog openDialog(nullptr, open);
        QCOMPARE(openDialog.windowTitle(), QString("Open a 3DStudio File"));
        QCOMPARE(openDialog.nameFilters(),
                 QStringList({"3D Studio data file (*.3ds)", "Wavefront OBJ and glTF 2.0 (*.obj *.gltf *.glb)",
                              "All supported scenes (*.3ds *.obj *.gltf *.glb)", "All files (*)"}));
        QCOMPARE(openDialog.selectedNameFilter(), QString("3D Studio data file (*.3ds)"));
        QCOMPARE(openDialog.acceptMode(), QFileDialog::AcceptOpen);
        QCOMPARE(openDialog.fileMode(), QFileDialog::ExistingFile);

        QTemporaryDir dir;
        FileDialogRequest save;
        save.mode = FileDialogRequest::Mode::Save;
        save.title = SAVE_DIALOG_TITLE;
        save.filterDescription = "ZEB Binary File (*.zeb)";
        save.filterPattern = "*.zeb";
        // A full path is given as the initial name, while the check below compares only the file
        // name part.
        save.initialName = dir.filePath("ship.zeb");
        TrivertFileDialog saveDialog(nullptr, save);
        QCOMPARE(saveDialog.windowTitle(), QString("Save as ZEB include file"));
        QCOMPARE(saveDialog.nameFilters(), QStringList{"ZEB Binary File (*.zeb)"});
        QCOMPARE(saveDialog.acceptMode(), QFileDialog::AcceptSave);
        // With this option unset, QFileDialog asks before it replaces an existing file.
        QVERIFY(!saveDialog.testOption(QFileDialog::DontConfirmOverwrite));
        QVERIFY(!saveDialog.testOption(QFileDialog::ReadOnly));
        // value(0) gives an empty string for an empty list, so a dialog with nothing selected
        // fails the comparison instead of stopping on a bad index.
        QCOMPARE(QFileInfo(saveDialog.selectedFiles().value(0)).fileName(), QString("ship.zeb"));
    }

    // The filter of every supported scene lists each format's files, whatever the letter
    // case of their names, and nothing else.
    void everySceneFilterListsEachFormatInAnyCase() {
        QTemporaryDir dir;
        // The first four names mix upper and lower case on purpose; "f.3ds.bak" has a known
        // extension in the middle, so it catches a pattern that is not tied to the end of the
        // name.
        for (const char* name : {"a.3DS", "b.obj", "c.Gltf", "d.GLB", "e.txt", "f.3ds.bak"}) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        FileDialogRequest open;
        open.filterDescription = OPEN_FILTER_DESCRIPTION;
        open.moreFilters = {OPEN_MODEL_FILTER, OPEN_SCENE_FILTER, OPEN_ANY_FILTER};
        open.directory = dir.path();
        TrivertFileDialog dialog(nullptr, open);
        // Only Qt's own dialog has a QFileSystemModel child to look into, so the native one is
        // switched off before the search.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.selectNameFilter(OPEN_SCENE_FILTER);
        auto* model = dialog.findChild<QFileSystemModel*>();
        QVERIFY(model);
        const auto listed = [&] {
            QStringList names;
            const QModelIndex folder = model->index(dir.path());
            for (int row = 0; row < model->rowCount(folder); ++row) {
                const QModelIndex item = model->index(row, 0, folder);
                // The model can either hide files that fail the filter or show them disabled;
                // counting enabled rows alone gives the same list in both cases.
                if (item.flags() & Qt::ItemIsEnabled) names << item.data().toString();
            }
            names.sort();
            return names;
        };
        // QFileSystemModel reads folders in the background, so the list is polled until it matches
        // or the wait runs out.
        QTRY_COMPARE(listed(), QStringList({"a.3DS", "b.obj", "c.Gltf", "d.GLB"}));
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
        // Queued before accept(), because the warning opens inside that call and holds it until OK
        // is pressed.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            warned = box != nullptr;
            if (box) box->button(QMessageBox::Ok)->click();
        });
        dialog.accept();
        QVERIFY(warned);
        QVERIFY(dialog.isVisible());
        // Rejected is also the result a new dialog starts with, so it is the visibility check
        // above that shows the dialog was not closed.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));

        // The same dialog is used again with a folder that exists and a file that does not, so
        // neither the warning nor an overwrite question comes up and accept() goes through.
        dialog.selectFile(dir.filePath("out.h"));
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
};

// Creates the QApplication that widgets need and runs the private slots as tests. Since the
// Q_OBJECT class lives in a .cpp file, its moc output has to be included after it.
QTEST_MAIN(DialogsTest)
#include "dialogs_test.moc"
