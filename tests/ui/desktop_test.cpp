// What the window offers around the commands: shortcuts and tips, the switch keys and the
// list's context menu, Enter and the preview, drag and drop, the command-line file, recent
// files and their labels, remembered folders and window place, the status bar (elided
// messages, failures with their file and reason), sharp toolbar images, the manual, and Copy
// Command Line checked against trivert-cli.
#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QUrl>
#include <cerrno>

#include "UiTestSupport.h"
#include "support/Process.h"
#include "ui/Artwork.h"
#include "ui/CliCommand.h"
#include "ui/ElidedLabel.h"
#include "ui/IncludeNameNotes.h"
#include "ui/PreviewWindow.h"
#include "ui/RecentFileLabels.h"
#include "ui/StartupFile.h"
#include "ui/UserManual.h"

using namespace trivert;
using namespace trivert::uitest;

namespace {

// Shortcuts and keyboard focus work only in the active window, so tests that press keys start here
// instead of with a bare show(). A failed QVERIFY marks the test failed but returns from this
// helper alone, so the calling test goes on.
void ShowActive(Harness& h) {
    h.window->show();
    h.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(h.window.get()));
}

// Drops `urls` on the window as a file manager would.
void Drop(MainWindow& window, const QList<QUrl>& urls) {
    // Both events below keep only a pointer to this object, so it has to outlive them. It does,
    // because sendEvent delivers each event before it returns.
    QMimeData data;
    data.setUrls(urls);
    const QPoint at(window.width() / 2, window.height() / 2);
    // A drop target sees the enter event first. It must be accepted whatever the URLs are: the
    // tests also send a text file, two files and a web address through here, and those are turned
    // down only after the drop, with a warning.
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &drop);
    // Runs what the drop left in the event queue. A load may still be under way afterwards, so
    // callers wait for their result with QTRY_COMPARE.
    QCoreApplication::processEvents();
}

// Reads one switch column from top to bottom as the list shows it, so entry r belongs to row r.
// Comparing the whole column also catches a change in a row that should have stayed as it was.
QStringList Switches(const Harness& h, int column) {
    QStringList cells;
    for (int r = 0; r < h.model()->rowCount(); ++r) cells << h.Cell(r, column);
    return cells;
}

// Alpha uses material "Rock=1", Beta material "Steel"; the file names a third material whose
// space the reader turns into '_'.
build3ds::Bytes OddMaterials() {
    using namespace build3ds;
    // Four corners of a unit square, which the two faces below split along the diagonal from
    // corner 0 to corner 2. Both meshes share them, so the scene's objects differ only in name and
    // material.
    const std::vector<V3> quad = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    const std::vector<F4> faces = {{0, 1, 2, 7}, {0, 2, 3, 7}};
    // The order of the materials matters. "Rock=1" comes first and so has index 0, which is the
    // number the test expects in M_Rock_1_0 and as its value. No mesh uses "Old iron"; it is there
    // for its name alone.
    return File({Version(), Mdata({
                                MatEntry({MatName("Rock=1")}),
                                MatEntry({MatName("Steel")}),
                                MatEntry({MatName("Old iron")}),
                                Mesh("Alpha", {PointArray(quad), FaceArray(faces, {MatGroup("Rock=1", {0, 1})})}),
                                Mesh("Beta", {PointArray(quad), FaceArray(faces, {MatGroup("Steel", {0, 1})})}),
                            })});
}

}  // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for the
// slot of the same name. Each test builds its own Harness, but dir_ is shared and keeps its files
// from test to test. So names that stand for absent things, such as missing.3ds, no-such-folder
// and gone, must not be created by any test.
class DesktopTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // The scene most tests open: Alpha, Beta and Gamma in rows 0 to 2, with 11 vertices, 5 faces
    // and one material. Tests only read it; one that needs a file to delete or alter writes its
    // own copy.
    QString three_;

private slots:
    // Qt Test calls this once before the other slots and skips them if it fails, so the tests can
    // rely on three_ being there.
    void initTestCase() {
        QVERIFY(dir_.isValid());
        three_ = dir_.filePath("three.3ds");
        QVERIFY(WriteBytes(three_, ThreeMeshes()));
    }

    // Each shortcut is shown on its menu item and runs it.
    void shortcutsTriggerTheirCommands_data() {
        // A QFETCH must name the same type as its column, and so must each value streamed into a
        // row. That is why the command ids are cast to int.
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("keys");
        QTest::newRow("open") << int(IDM_OPEN) << "Ctrl+O";
        QTest::newRow("save zeb") << int(IDM_SAVE_ZEB) << "Ctrl+S";
        QTest::newRow("save include") << int(IDM_SAVE_INCLUDE) << "Ctrl+Shift+S";
        QTest::newRow("general info") << int(IDM_GENERAL_INFO) << "Ctrl+I";
        QTest::newRow("select all") << int(IDM_SELECT_ALL) << "Ctrl+A";
        QTest::newRow("select none") << int(IDM_SELECT_NONE) << "Ctrl+Shift+A";
        QTest::newRow("select invert") << int(IDM_SELECT_INVERT) << "Ctrl+Shift+I";
        QTest::newRow("help") << int(IDM_HELP) << "F1";
        QTest::newRow("copy command line") << int(IDM_COPY_COMMAND_LINE) << "Ctrl+Shift+C";
        QTest::newRow("reload") << int(IDM_RELOAD) << "F5";
        QTest::newRow("exit") << int(IDM_EXIT) << "Ctrl+Q";
    }
    // Checks the key on the menu item, then that pressing it triggers that item. What the command
    // goes on to do is left to shortcutsReachTheCommandsThemselves.
    void shortcutsTriggerTheirCommands() {
        QFETCH(int, command);
        QFETCH(QString, keys);
        Harness h;
        ShowActive(h);
        QAction* item = h.window->Commands().MenuAction(command);
        QVERIFY(item);
        QCOMPARE(item->shortcut(), QKeySequence(keys));
        QVERIFY(!item->statusTip().isEmpty());
        // The tooltip spells the keys the way the platform does, so the expected text is made with
        // NativeText too and not taken from the test row.
        QVERIFY(item->toolTip().contains(QKeySequence(keys).toString(QKeySequence::NativeText)));
        QSignalSpy spy(item, &QAction::triggered);
        QTest::keySequence(h.window.get(), QKeySequence(keys));
        // Exactly one trigger also shows that the keys are unambiguous. If two enabled actions in
        // the window held the same shortcut, Qt would trigger neither and the count would be 0.
        QCOMPARE(spy.count(), 1);
    }

    void shortcutsReachTheCommandsThemselves() {
        Harness h;
        ShowActive(h);
        // Only the Open dialog gets an answer. The two saves further down are judged by the dialog
        // request they make, not by a file.
        h.dialogs->fileAnswers = {three_};
        QTest::keySequence(h.window.get(), QKeySequence("Ctrl+O"));
        // The key press only starts the load. The rows can be counted once the work has ended.
        WaitForWork(*h.window);
        QCOMPARE(h.model()->rowCount(), 3);
        h.view()->setFocus();
        QTest::keySequence(h.window.get(), QKeySequence("Ctrl+A"));
        QCOMPARE(h.SelectedRows(), (std::vector<int>{0, 1, 2}));
        QTest::keySequence(h.window.get(), QKeySequence("Ctrl+Shift+S"));
        // Both save dialogs carry the same title, so the filter pattern is what tells which of the
        // two commands ran: *.h for the include file, *.zeb for the binary one.
        QCOMPARE(h.dialogs->fileRequests.back().filterPattern, QString("*.h"));
        QTest::keySequence(h.window.get(), QKeySequence("Ctrl+S"));
        QCOMPARE(h.dialogs->fileRequests.back().filterPattern, QString("*.zeb"));
        QTest::keySequence(h.window.get(), QKeySequence("Ctrl+Q"));
        QVERIFY(!h.window->isVisible());
    }

    void everyMenuItemAndToolbarButtonHasTips() {
        Harness h;
        // Goes one level deep and relies on every entry of the menu bar having a popup. An item
        // that opens a submenu is checked like any other item, without its contents.
        for (QAction* popup : h.window->menuBar()->actions()) {
            for (QAction* item : popup->menu()->actions()) {
                if (item->isSeparator()) continue;
                QVERIFY2(!item->statusTip().isEmpty(), qPrintable(item->text()));
            }
        }
        const QStringList tips = {"Open 3DS File (Ctrl+O)", "Save as ZEB File (Ctrl+S)",
                                  "Save as C Include File (Ctrl+Shift+S)", "Help (F1)"};
        // Collected in toolbar order with the separators left out, so the comparison at the end
        // checks the order and number of the buttons as well as their texts.
        QStringList seen;
        for (QAction* entry : h.window->ToolBar()->actions()) {
            if (entry->isSeparator()) continue;
            seen << entry->toolTip();
            QVERIFY(!entry->statusTip().isEmpty());
            QVERIFY(entry->shortcut().isEmpty());  // the menu items own the shortcuts
        }
        QCOMPARE(seen, tips);
    }

    // W, U and A, and the checkable items of the Options and context menus, flip the
    // switch of each selected row and of no other.
    void switchKeysAndItemsFlipTheSelectedRowsOnly() {
        Harness h;
        ShowActive(h);
        h.Open(three_);
        h.view()->setFocus();
        // The starting point for the flips below: only Alpha has UVMap on. Rows 0 and 2 therefore
        // begin with different values, which is what shows that U flips each row and does not set
        // both to one value.
        QCOMPARE(Switches(h, COLUMN_UVMAP), (QStringList{"Yes", "No", "No"}));
        h.SelectRows({0, 2});
        QTest::keyClick(h.view(), Qt::Key_W);
        QCOMPARE(Switches(h, COLUMN_WRAP), (QStringList{"Yes", "No", "Yes"}));
        QTest::keyClick(h.view(), Qt::Key_U);  // each row flips on its own
        QCOMPARE(Switches(h, COLUMN_UVMAP), (QStringList{"No", "No", "Yes"}));
        QTest::keyClick(h.view(), Qt::Key_A);
        // Add starts as Yes in the three rows, so flipping rows 0 and 2 gives No, Yes, No. Row 1
        // is outside the selection and keeps its Yes.
        QCOMPARE(Switches(h, COLUMN_ADD), (QStringList{"No", "Yes", "No"}));

        // The same QAction objects serve the menus and the keys, so their check marks have to
        // follow the selection and each flip. Triggering one does the same as its key.
        QAction* wrap = h.window->Commands().SwitchAction(COLUMN_WRAP);
        QAction* uvmap = h.window->Commands().SwitchAction(COLUMN_UVMAP);
        QVERIFY(wrap->isCheckable() && wrap->isEnabled());
        QVERIFY(wrap->isChecked());    // both selected rows wrap
        QVERIFY(!uvmap->isChecked());  // one of them has no UVMap
        QVERIFY(h.window->Commands().ContextMenu()->actions().contains(wrap));
        QCOMPARE(wrap->shortcut(), QKeySequence("W"));
        wrap->trigger();
        QCOMPARE(Switches(h, COLUMN_WRAP), (QStringList{"No", "No", "No"}));
        QVERIFY(!wrap->isChecked());

        // With nothing selected there is no row to flip. The action goes off, and the key must
        // then leave the column alone and not fall back on the current row.
        h.SelectRows({});
        QVERIFY(!wrap->isEnabled());
        QTest::keyClick(h.view(), Qt::Key_W);
        QCOMPARE(Switches(h, COLUMN_WRAP), (QStringList{"No", "No", "No"}));

        // Typing in the name editor writes letters, not switches.
        h.SelectRows({1});
        h.view()->setCurrentIndex(h.model()->index(1, COLUMN_NAME));
        h.view()->edit(h.model()->index(1, COLUMN_NAME));
        // The editor is a child widget of the list that exists only while a cell is being edited,
        // so it has to be looked up after edit().
        auto* editor = h.view()->findChild<QLineEdit*>();
        QVERIFY(editor);
        editor->setFocus();
        QTest::keyClicks(editor, "aw");
        // Only the end of the text is compared, so the check holds whether the typed letters
        // replace the old name or are added to it.
        QVERIFY(editor->text().endsWith("aw"));
        // Row 1 is selected and has Add on, so an "a" that got past the editor would turn its Yes
        // into No here, and a "w" would show in the Wrap column.
        QCOMPARE(Switches(h, COLUMN_ADD), (QStringList{"No", "Yes", "No"}));
        QCOMPARE(Switches(h, COLUMN_WRAP), (QStringList{"No", "No", "No"}));
    }

    // Enter opens the preview of the current row; a minimised preview comes back up on the
    // next double-click.
    void enterOpensThePreviewAndDoubleClickRestoresIt() {
        Harness h;
        ShowActive(h);
        h.Open(three_);
        h.view()->setFocus();
        // Only the current row matters for Enter here, and the object index the preview reports is
        // this row number.
        h.view()->setCurrentIndex(h.model()->index(1, 0));
        QTest::keyClick(h.view(), Qt::Key_Return);
        PreviewWindow* preview = FindObjectPreview(h.window.get());
        QVERIFY(preview);
        QVERIFY(preview->isVisible());
        QCOMPARE(preview->ObjectIndex(), 1);

        preview->setWindowState(Qt::WindowMinimized);
        QVERIFY(preview->isMinimized());
        // The sequence a real double-click delivers: press, release, double-click, release.
        const QRect cell = h.view()->visualRect(h.model()->index(2, 1));
        QTest::mouseClick(h.view()->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        QTest::mouseDClick(h.view()->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        QTest::mouseRelease(h.view()->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        // The pointer found earlier is still used: the double-click moves the existing preview on
        // to object 2 and brings it back up, and does not open a second window.
        QCOMPARE(preview->ObjectIndex(), 2);
        QVERIFY(!preview->isMinimized());
        QVERIFY(preview->isVisible());
    }

    // Enter reaches the preview through the Preview action, which the context menu shows
    // too; without a current row it takes the selected one. Enter in the name editor only
    // ends the edit.
    void enterTriggersThePreviewActionButNotInTheNameEditor() {
        Harness h;
        ShowActive(h);
        h.Open(three_);
        QAction* action = h.window->Commands().PreviewAction();
        QVERIFY(action);
        QVERIFY(h.window->Commands().ContextMenu()->actions().contains(action));
        QCOMPARE(action->text(), QString("&Preview\tEnter"));
        // Counts triggers of the action itself, so the test can tell an Enter that ended an edit
        // from one that asked for a preview.
        QSignalSpy triggered(action, &QAction::triggered);

        h.view()->setFocus();
        h.view()->setCurrentIndex(h.model()->index(1, COLUMN_NAME));
        QTest::keyClick(h.view(), Qt::Key_F2);
        auto* editor = h.view()->findChild<QLineEdit*>();
        QVERIFY(editor);
        // Selects the old name so that the typed text replaces it; otherwise the cell could end up
        // holding both.
        editor->selectAll();
        QTest::keyClicks(editor, "Hull");
        QTest::keyClick(editor, Qt::Key_Return);
        // The view disposes of the editor through the event loop, not at the key press, so its
        // absence has to be waited for.
        QTRY_VERIFY(h.view()->findChild<QLineEdit*>() == nullptr);
        QCOMPARE(h.Cell(1, COLUMN_NAME), QString("Hull"));
        QCOMPARE(triggered.count(), 0);
        QCOMPARE(FindObjectPreview(h.window.get()), nullptr);

        h.view()->setFocus();
        // Key_Enter is a different key code from the Key_Return of the main keyboard, so it needs
        // its own check. The current row is still row 1 after the edit, and that is the object
        // shown.
        QTest::keyClick(h.view(), Qt::Key_Enter);  // the keypad's
        QCOMPARE(triggered.count(), 1);
        PreviewWindow* preview = FindObjectPreview(h.window.get());
        QVERIFY(preview && preview->isVisible());
        QCOMPARE(preview->ObjectIndex(), 1);

        // NoUpdate clears the current index without touching the selection. With row 2 then
        // selected, the action has to find its row through the selection, and the open preview
        // moves from object 1 to object 2.
        h.view()->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        h.SelectRows({2});
        action->trigger();
        QCOMPARE(preview->ObjectIndex(), 2);
    }

    // The keyboard opens the list's context menu on the current row: Shift+F10, typed into
    // the window, and the Menu key, for which the platform sends the focused widget a
    // keyboard context-menu event.
    void keysOpenTheContextMenuOnTheCurrentRow_data() {
        QTest::addColumn<bool>("menuKey");
        QTest::newRow("Shift+F10") << false;
        QTest::newRow("Menu") << true;
    }
    void keysOpenTheContextMenuOnTheCurrentRow() {
        QFETCH(bool, menuKey);
        Harness h;
        ShowActive(h);
        h.Open(three_);
        h.view()->setFocus();
        // The row is made current, which decides where the menu opens, and then selected, which
        // decides whether the switch items in it are enabled. Both are checked below.
        h.view()->setCurrentIndex(h.model()->index(2, COLUMN_NAME));
        h.SelectRows({2});
        QMenu* menu = h.window->Commands().ContextMenu();
        QVERIFY(!menu->isVisible());
        const QRect row = h.view()->visualRect(h.model()->index(2, COLUMN_NAME));
        if (menuKey) {
            // A keyboard context-menu event carries a position too: the centre of the row, once in
            // viewport coordinates and once on the screen. It goes to the viewport, because that
            // is where a scroll area gets its context-menu events.
            QContextMenuEvent event(QContextMenuEvent::Keyboard, row.center(),
                                    h.view()->viewport()->mapToGlobal(row.center()));
            QApplication::sendEvent(h.view()->viewport(), &event);
        } else {
            // The press is given to the window handle, not to the list, so it has to find its way
            // to the focused widget as real keyboard input does.
            QTest::keyClick(h.window->windowHandle(), Qt::Key_F10, Qt::ShiftModifier);
        }
        QTRY_VERIFY(menu->isVisible());
        // Beside the current row, with the switch items of the selection.
        const QPoint rowOnScreen = h.view()->viewport()->mapToGlobal(row.center());
        // One row height either way is allowed around the centre of the row, so the menu may start
        // at any edge of the row but not in some far corner such as the mouse position.
        QVERIFY2(qAbs(menu->pos().y() - rowOnScreen.y()) <= row.height(), qPrintable(QString::number(menu->pos().y())));
        QVERIFY(h.window->Commands().SwitchAction(COLUMN_WRAP)->isEnabled());
        // An open popup takes mouse and keyboard input for itself, so it is closed before the
        // window goes away and the next row runs.
        menu->close();
    }

    void droppedFileIsOpenedAndOthersRefused() {
        Harness h;
        Drop(*h.window, {QUrl::fromLocalFile(three_)});
        QTRY_COMPARE(h.model()->rowCount(), 3);
        QCOMPARE(QString(h.window->Session().Store().LoadedFileName), three_);
        // A dropped file goes on the recent list just like one picked in the dialog.
        QCOMPARE(RecentFiles(), QStringList{three_});
        QVERIFY(h.dialogs->warnings.empty());

        const QString text = dir_.filePath("notes.txt");
        QVERIFY(WriteBytes(text, {'h', 'i'}));
        const QString upper = dir_.filePath("UPPER.3DS");
        QVERIFY(WriteBytes(upper, ThreeMeshes()));
        // Three drops that must be refused, each for its own reason: a wrong extension, two files
        // at once although both are scenes, and an address that is not a local file.
        Drop(*h.window, {QUrl::fromLocalFile(text)});
        Drop(*h.window, {QUrl::fromLocalFile(three_), QUrl::fromLocalFile(upper)});
        Drop(*h.window, {QUrl("https://example.com/ship.3ds")});
        QTRY_COMPARE(h.dialogs->warnings.size(), std::size_t(3));
        QVERIFY(h.dialogs->warnings[0].text.contains("notes.txt is not a .3ds file"));
        QVERIFY(h.dialogs->warnings[1].text.contains("one file at a time"));
        QVERIFY(h.window->Status().IsWarning());
        QCOMPARE(QString(h.window->Session().Store().LoadedFileName), three_);
        // Refusals are shown as warnings. The error box is for loads that were tried and failed,
        // and none was tried here.
        QVERIFY(h.dialogs->errors.empty());

        Drop(*h.window, {QUrl::fromLocalFile(upper)});  // the extension in any case
        QTRY_COMPARE(QString(h.window->Session().Store().LoadedFileName), upper);

        // OBJ and glTF files are opened too.
        const QString obj = dir_.filePath("drop.OBJ");
        // The smallest OBJ that loads: one triangle, with the "o" line giving the object its name.
        // The extension is in capitals, so the case rule is checked for this format as well.
        const std::string objText = "o dropped\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
        QVERIFY(WriteBytes(obj, std::vector<std::uint8_t>(objText.begin(), objText.end())));
        Drop(*h.window, {QUrl::fromLocalFile(obj)});
        QTRY_COMPARE(QString(h.window->Session().Store().LoadedFileName), obj);
        QCOMPARE(h.model()->rowCount(), 1);
        QCOMPARE(QString(h.window->Session().Store().Objects[0].Name), QString("dropped"));
        QCOMPARE(RecentFiles().first(), obj);
    }

    void commandLineNamesTheFileToOpen() {
        // The first word is the program's own name and is skipped, and of several files the first
        // one wins. With no file the result is empty, which the caller can tell from a path. After
        // "--" a word that begins with a dash counts as a file.
        QVERIFY(StartupFile({"trivert", "/models/ship.3ds"}) == QString("/models/ship.3ds"));
        QVERIFY(StartupFile({"trivert", "a.3ds", "b.3ds"}) == QString("a.3ds"));
        QVERIFY(!StartupFile({"trivert"}));
        QVERIFY(StartupFile({"trivert", "--", "-odd.3ds"}) == QString("-odd.3ds"));

        Harness h;
        // Opens the path the way a start with a file name would, without a dialog, and should end
        // in the same state as the Open command: same title, same rows, file marked as loaded.
        h.window->Session().OpenPath(three_);
        WaitForWork(*h.window);
        QCOMPARE(h.model()->rowCount(), 3);
        QVERIFY(h.dialogs->fileRequests.empty());
        QCOMPARE(h.window->Session().Store().FileLoaded, 1);
        QCOMPARE(h.window->windowTitle(), "ZEB Data Translation -  " + three_);
    }

    void recentFilesKeepTheLastEightAndDropVanishedOnes() {
        Harness h;
        QStringList paths;
        // Nine files for a list that holds eight, so recent0, the oldest, falls off. The list then
        // reads 8, 7, 6, 5, 4, 3, 2, 1.
        for (int k = 0; k < 9; ++k) {
            paths << dir_.filePath(QString("recent%1.3ds").arg(k));
            QVERIFY(WriteBytes(paths.back(), ThreeMeshes()));
            h.Open(paths.back());
        }
        h.Open(dir_.filePath("missing.3ds"));  // a failed load is not remembered
        h.Open(paths[5]);                      // opened again: moves to the top
        // Opening recent5 again moves it from the fourth place to the top and adds no second
        // entry. The result is 5, 8, 7, 6, 4, 3, 2, 1.
        const QStringList expected = {paths[5], paths[8], paths[7], paths[6], paths[4], paths[3], paths[2], paths[1]};
        QCOMPARE(RecentFiles(), expected);
        QList<QAction*> items = h.window->Commands().RecentMenu()->actions();
        QCOMPARE(items[0]->text(), QString("&1 recent5.3ds"));
        QCOMPARE(items[7]->text(), QString("&8 recent1.3ds"));

        // Kept across runs.
        Harness::KeepSettings keep;
        // This window is built while `keep` holds on to the stored settings, so its list can only
        // have come from what the first window saved.
        Harness second;
        QCOMPARE(RecentFiles(), expected);

        // Picking a file that has gone takes it off the list with a message, and loads nothing.
        QVERIFY(QFile::remove(paths[7]));
        items = second.window->Commands().RecentMenu()->actions();
        // The third entry is recent7, the file just removed, since the list starts 5, 8, 7. Once
        // it is dropped, recent6 moves up into third place and is numbered &3.
        items[2]->trigger();
        QCOMPARE(second.dialogs->warnings.size(), std::size_t(1));
        QVERIFY(second.dialogs->warnings[0].text.contains("no longer exists"));
        QCOMPARE(second.window->Session().Store().FileLoaded, 0);
        QVERIFY(!RecentFiles().contains(paths[7]));
        QCOMPARE(RecentFiles().size(), 7);
        QCOMPARE(second.window->Commands().RecentMenu()->actions()[2]->text(), QString("&3 recent6.3ds"));

        // A recent file opens like the Open command, without a dialog.
        second.window->Commands().RecentMenu()->actions()[1]->trigger();
        WaitForWork(*second.window);
        QCOMPARE(QString(second.window->Session().Store().LoadedFileName), paths[8]);
        QVERIFY(second.dialogs->fileRequests.empty());
        // Opening an entry from the menu reorders the list as well: recent8 was second and is now
        // first.
        QCOMPARE(RecentFiles().first(), paths[8]);

        second.window->RunCommand(IDM_CLEAR_RECENT);
        QVERIFY(RecentFiles().isEmpty());
    }

    // Names that repeat in the list carry the fewest last folders that tell them apart.
    void recentFileLabelsTellRepeatedNamesApart_data() {
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("names differ") << QStringList{"/m/ship.3ds", "/m/boat.3ds"}
                                      << QStringList{"ship.3ds", "boat.3ds"};
        // One folder is enough here, since a and b differ. The ellipsis says that more folders
        // stand before it, and boat.3ds stays bare because its name occurs once.
        QTest::newRow("last folders differ")
            << QStringList{"/w/a/ship.3ds", "/w/boat.3ds", "/w/b/ship.3ds"}
            << QStringList{"ship.3ds \u2014 \u2026/a", "boat.3ds", "ship.3ds \u2014 \u2026/b"};
        // The last folder is "models" in both paths, so a second one is added, and a/models and
        // b/models differ.
        QTest::newRow("folders differ higher up")
            << QStringList{"/w/a/models/ship.3ds", "/w/b/models/ship.3ds"}
            << QStringList{"ship.3ds \u2014 \u2026/a/models", "ship.3ds \u2014 \u2026/b/models"};
        // Here /models is a whole path, so it is shown from the root without an ellipsis. The
        // other path needs two folders to differ from it, and those are its whole path too.
        QTest::newRow("one folder ends the other")
            << QStringList{"/models/ship.3ds", "/a/models/ship.3ds"}
            << QStringList{"ship.3ds \u2014 /models", "ship.3ds \u2014 /a/models"};
        // With two folders the first and third would both read a/m, so a third folder is needed.
        // The second path would already be clear as b/m, yet it is given the same depth as the
        // others. Three folders make up the whole path, so no ellipsis appears.
        QTest::newRow("three alike") << QStringList{"/p/a/m/s.3ds", "/p/b/m/s.3ds", "/q/a/m/s.3ds"}
                                     << QStringList{"s.3ds \u2014 /p/a/m", "s.3ds \u2014 /p/b/m",
                                                    "s.3ds \u2014 /q/a/m"};
        QTest::newRow("at the root") << QStringList{"/ship.3ds", "/a/ship.3ds"}
                                     << QStringList{"ship.3ds \u2014 /", "ship.3ds \u2014 /a"};
        // The folder /m is both a whole path and the ending of the other two. They need one folder
        // more than "m" to differ from each other, which makes them whole as well, and the leading
        // slash keeps /m apart.
        QTest::newRow("whole folder or its end")
            << QStringList{"/x/m/ship.3ds", "/y/m/ship.3ds", "/m/ship.3ds"}
            << QStringList{"ship.3ds \u2014 /x/m", "ship.3ds \u2014 /y/m", "ship.3ds \u2014 /m"};
    }
    void recentFileLabelsTellRepeatedNamesApart() {
        QFETCH(QStringList, paths);
        QFETCH(QStringList, labels);
        QCOMPARE(RecentFileLabels(paths), labels);
    }

    // In the menu: the labels above, numbered, and each whole path in its tooltip.
    void openRecentShowsTheFoldersOfRepeatedNames() {
        QTemporaryDir root;
        // Opened in this order and listed newest first, so menu entry k belongs to paths[2 - k].
        // The "&" in the last name must be doubled in the menu text, or Qt would take it as the
        // mark of a shortcut letter.
        const QStringList paths = {root.filePath("a/ship.3ds"), root.filePath("b/ship.3ds"),
                                   root.filePath("b/a&b.3ds")};
        for (const QString& path : paths) {
            QVERIFY(QDir().mkpath(QFileInfo(path).path()));
            QVERIFY(WriteBytes(path, ThreeMeshes()));
        }
        Harness h;
        for (const QString& path : paths) h.Open(path);
        // A QMenu hides the tooltips of its items unless told otherwise, so the whole paths could
        // not be seen without this setting.
        QVERIFY(h.window->Commands().RecentMenu()->toolTipsVisible());
        const QList<QAction*> items = h.window->Commands().RecentMenu()->actions();
        const QStringList texts = {"&1 a&&b.3ds", "&2 ship.3ds \u2014 \u2026/b", "&3 ship.3ds \u2014 \u2026/a"};
        for (int k = 0; k < 3; ++k) {
            QCOMPARE(items[k]->text(), texts[k]);
            QCOMPARE(items[k]->toolTip(), paths[2 - k]);
        }
    }

    // The open dialog starts where the last file was opened; the save dialog proposes the
    // folder of the last save made from files of the same folder.
    void dialogsRememberTheirFolders() {
        QTemporaryDir models, out, other;
        const QString ship = models.filePath("ship.3ds");
        const QString boat = other.filePath("boat.3ds");
        QVERIFY(WriteBytes(ship, ThreeMeshes()));
        QVERIFY(WriteBytes(boat, ThreeMeshes()));
        Harness h;
        // Since this asks for nothing, request 0 below is the Open dialog. Its folder is empty
        // because no file has been opened yet.
        RunAndWait(*h.window, IDM_SAVE_ZEB);  // nothing loaded: no dialog
        h.Open(ship);
        QCOMPARE(h.dialogs->fileRequests[0].directory, QString());
        h.dialogs->fileAnswers = {out.filePath("ship.zeb"), QString()};
        RunAndWait(*h.window, IDM_SAVE_ZEB);
        // With no earlier save to go by, the name offered lies beside the scene. The next request
        // offers the folder `out` instead, because the last save from this scene's folder went
        // there; the name still comes from the scene.
        QCOMPARE(h.dialogs->fileRequests[1].initialName, models.filePath("ship.zeb"));
        RunAndWait(*h.window, IDM_SAVE_INCLUDE);
        QCOMPARE(h.dialogs->fileRequests[2].initialName, out.filePath("ship.h"));

        // Cancelled, because only the folder offered matters. It is the folder the scene came
        // from, not the one last saved to.
        h.dialogs->fileAnswers = {QString()};
        RunAndWait(*h.window, IDM_OPEN);
        QCOMPARE(h.dialogs->fileRequests[3].directory, models.path());
        QCOMPARE(h.dialogs->fileRequests[3].initialName, QString(" "));
        h.Open(boat);
        RunAndWait(*h.window, IDM_SAVE_INCLUDE);
        // The folder `out` was remembered for scenes from `models` only. boat.3ds comes from
        // another folder with no save of its own, so its own folder is offered.
        QCOMPARE(h.dialogs->fileRequests.back().initialName, other.filePath("boat.h"));
    }

    // The Qt dialog starts in the folder it is given; a folder that has gone is passed over.
    void fileDialogStartsInTheGivenFolder() {
        QTemporaryDir folder;
        FileDialogRequest request;
        request.title = "Open a 3DStudio File";
        request.filterDescription = "3D Studio data file (*.3ds)";
        request.initialName = " ";
        request.directory = folder.path();
        TrivertFileDialog dialog(nullptr, request);
        // Both sides are made canonical, because the temporary folder may be reached through a
        // symbolic link and the same folder would then have two spellings.
        QCOMPARE(QFileInfo(dialog.directory().path()).canonicalFilePath(),
                 QFileInfo(folder.path()).canonicalFilePath());
        // This folder was not created. The dialog must still come up in one that exists; which one
        // is left open.
        request.directory = folder.filePath("gone");
        TrivertFileDialog fallback(nullptr, request);
        QVERIFY(fallback.directory().exists());
    }

    void windowOpensWhereItWasLeft() {
        Harness h;
        QVERIFY(h.window->width() >= 790 && h.window->height() >= 440);
        h.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(h.window.get()));
        // Smaller than the least starting size checked above, so a second window that ignored the
        // stored size could not pass by chance.
        h.window->resize(700, 380);
        QCoreApplication::processEvents();
        // Closed before the second window is built, so that the size is already stored when that
        // window reads it.
        h.window->close();

        Harness::KeepSettings keep;
        Harness second;
        QCOMPARE(second.window->size(), QSize(700, 380));
    }

    // The name column takes the room the other six leave, and never less than its width.
    void nameColumnStretches() {
        Harness h;
        h.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(h.window.get()));
        h.window->resize(1100, 400);
        QCoreApplication::processEvents();
        const int viewport = h.view()->viewport()->width();
        // The fixed columns take 169 + 5 * 80 = 569 pixels, and the name column gets the rest. A
        // viewport 1090 pixels wide, for example, leaves it 521.
        QCOMPARE(h.view()->columnWidth(0), viewport - 169 - 5 * 80);
        for (int c = 1; c < 7; ++c) QCOMPARE(h.view()->columnWidth(c), c == 1 ? 169 : 80);
        // At 500 pixels the fixed columns alone are too wide, so the rest would be negative. The
        // name column stops at its least width of 169 and the list becomes wider than its
        // viewport.
        h.window->resize(500, 400);
        QCoreApplication::processEvents();
        QCOMPARE(h.view()->columnWidth(0), 169);
    }

    void statusBarReportsLoadsAndSaves() {
        Harness h;
        QCOMPARE(h.window->Status().Totals(), QString("No file loaded"));
        RunAndWait(*h.window, IDM_SAVE_INCLUDE);
        QCOMPARE(h.window->Status().Line(), QString("Nothing to save: open a .3ds file first."));
        QVERIFY(h.window->Status().IsWarning());

        h.Open(three_);
        // The words follow the counts, hence "1 material" beside "3 objects". The separators are
        // middle dots.
        const QString totals = QString("3 objects  \u00b7  1 material  \u00b7  11 vertices  \u00b7  5 faces");
        QCOMPARE(h.window->Status().Totals(), totals);
        QCOMPARE(h.window->Status().Line(), "Opened " + three_);
        QVERIFY(!h.window->Status().IsWarning());

        const QString zeb = dir_.filePath("status.zeb");
        h.dialogs->fileAnswers = {zeb};
        RunAndWait(*h.window, IDM_SAVE_ZEB);
        // The status line groups digits the US English way whatever the system's locale is, so the
        // expected text is made with that locale and not with the default one.
        const QString size = QLocale(QLocale::English, QLocale::UnitedStates).toString(QFileInfo(zeb).size());
        // The line ends with the time the save took, which differs from run to run. So only its
        // start and its unit are compared.
        QVERIFY2(h.window->Status().Line().startsWith("Saved " + zeb + ": " + size + " bytes in "),
                 qPrintable(h.window->Status().Line()));
        QVERIFY(h.window->Status().Line().endsWith(" ms"));
        QVERIFY(!h.window->Status().IsWarning());

        h.SelectRows({0, 1, 2});
        // Add is on for the three rows after the load, so this click turns it off for each of
        // them. The save goes through and its line is shown, but with a warning, since the file
        // holds no mesh.
        h.window->List().HandleColumnClick(COLUMN_ADD);
        h.dialogs->fileAnswers = {zeb};
        RunAndWait(*h.window, IDM_SAVE_ZEB);
        QVERIFY(h.window->Status().Line().endsWith("No object is marked Add, so the file holds no mesh"));
        QVERIFY(h.window->Status().IsWarning());

        h.dialogs->fileAnswers = {dir_.filePath("no-such-folder/x.zeb")};
        RunAndWait(*h.window, IDM_SAVE_ZEB);
        QCOMPARE(h.window->Status().Line(), "Could not save " + dir_.filePath("no-such-folder/x.zeb") +
                                                ": Can't write this File (" + qt_error_string(ENOENT) + ")");

        // A first load that failed leaves nothing to save; a scene without objects is not
        // written either.
        Harness failed;
        failed.Open(dir_.filePath("missing.3ds"));
        QCOMPARE(failed.window->Status().Line(), "Could not open " + dir_.filePath("missing.3ds") +
                                                     ": Can't open this File (" + qt_error_string(ENOENT) + ")");
        const QString never = dir_.filePath("never.h");
        RunAndWait(*failed.window, IDM_SAVE_INCLUDE);
        QCOMPARE(failed.window->Status().Line(), QString("Nothing to save: open a .3ds file first."));
        const QString materialsOnly = dir_.filePath("materials-only.3ds");
        // A scene with one material and no mesh. It loads without an error but leaves zero
        // objects, a different case from having no file loaded.
        QVERIFY(WriteBytes(materialsOnly,
                           build3ds::File({build3ds::Mdata({build3ds::MatEntry({build3ds::MatName("Steel")})})})));
        // One answer for the Open dialog and one for the save dialog. The save does ask for a name
        // here, and that name is then reported as not written.
        failed.dialogs->fileAnswers = {materialsOnly, never};
        RunAndWait(*failed.window, IDM_OPEN);
        RunAndWait(*failed.window, IDM_SAVE_INCLUDE);
        QCOMPARE(failed.window->Status().Line(),
                 "Nothing saved: no objects are loaded, so " + never + " was not written.");
        QVERIFY(!QFileInfo::exists(never));

        // What an OBJ or glTF load left out, and why a library refused a file, follow.
        const QString lines = dir_.filePath("lines.obj");
        // A triangle, which loads, and one line segment, which is left out. The load succeeds, so
        // the line begins with "Opened", yet it counts as a warning because something is missing
        // from the scene.
        const std::string withLine = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\nl 1 2\n";
        QVERIFY(WriteBytes(lines, std::vector<std::uint8_t>(withLine.begin(), withLine.end())));
        h.Open(lines);
        QCOMPARE(h.window->Status().Line(), "Opened " + lines + "; left out 1 line segment");
        QVERIFY(h.window->Status().IsWarning());
        const QString broken = dir_.filePath("broken.gltf");
        QVERIFY(WriteBytes(broken, {'{', '"'}));
        h.Open(broken);
        // Compared only up to the bracket, because what follows are the reader's own words.
        QVERIFY2(h.window->Status().Line().startsWith("Could not open " + broken + ": Can't read this File ("),
                 qPrintable(h.window->Status().Line()));
        QCOMPARE(h.dialogs->errors.back(), QString("Can't read this File"));
    }

    // A message longer than the room beside the totals is cut with an ellipsis, never under
    // them, and its tooltip holds it whole; with room again it shows whole.
    void longStatusMessagesAreElidedBesideTheTotals() {
        Harness h;
        ShowActive(h);
        h.Open(three_);
        // Neither folder exists, so the save fails and its message repeats this long path. That
        // makes a text too wide for both window sizes tried below.
        const QString deep = dir_.filePath("a-folder-with-a-rather-long-name/and-another-one-below-it/out.zeb");
        h.dialogs->fileAnswers = {deep};
        RunAndWait(*h.window, IDM_SAVE_ZEB);
        const QString message = h.window->Status().Line();
        QVERIFY2(message.startsWith("Could not save " + deep), qPrintable(message));
        ElidedLabel* line = h.window->Status().LineLabel();
        // Found by its object name, so that name in the status bar is part of what this test
        // relies on.
        const QWidget* totals = h.window->findChild<QLabel*>("StatusTotals");
        for (const int width : {520, 800}) {
            h.window->resize(width, 400);
            QTRY_COMPARE(h.window->width(), width);
            QCoreApplication::processEvents();
            QVERIFY(line->IsElided());
            QVERIFY2(line->ShownText().endsWith(QChar(0x2026)), qPrintable(line->ShownText()));
            // Without the ellipsis at its end, the text shown must be the beginning of the
            // message. This rules out a cut in the middle or at the front.
            QVERIFY(message.startsWith(line->ShownText().chopped(1)));
            QCOMPARE(line->toolTip(), message);
            // The cut text fits its own room, which ends before the totals begin.
            QVERIFY(line->fontMetrics().horizontalAdvance(line->ShownText()) <= line->contentsRect().width());
            QVERIFY2(line->geometry().right() < totals->geometry().left(), qPrintable(QString::number(width)));
            QVERIFY(totals->width() >= totals->sizeHint().width());  // the totals stay whole
        }
        // Wide enough for the whole message and the totals, with 120 pixels to spare for the
        // margins and gaps around them. The width is worked out from the label's font, so it suits
        // any font.
        h.window->resize(line->fontMetrics().horizontalAdvance(message) + totals->width() + 120, 400);
        QTRY_VERIFY(!line->IsElided());
        QCOMPARE(line->ShownText(), message);
    }

    // Every failed open or save names the file and, where the system gave one, its reason in
    // the status bar; the error boxes keep their texts.
    void failedOpensAndSavesSayWhichFileAndWhy_data() {
        // `box` is the text of the error box and `why` what the status line gives after the file
        // name. They are the same unless the system supplied a reason, which then follows in
        // brackets.
        QTest::addColumn<bool>("save");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("why");
        const QString missing = dir_.filePath("gone/missing.3ds");
        const QString notScene = dir_.filePath("notes.3ds");
        // The file name alone is 204 characters long, which is over the 199 bytes a path may have
        // wherever the temporary folder lies. The path is refused for its length, so no system
        // reason goes with it.
        const QString tooLong = dir_.filePath(QString(200, 'x') + ".3ds");
        QTest::newRow("open: no such file") << false << missing << "Can't open this File"
                                            << "Can't open this File (" + qt_error_string(ENOENT) + ")";
        QTest::newRow("open: a folder") << false << dir_.path() << "Can't open this File"
                                        << "Can't open this File (" + qt_error_string(EISDIR) + ")";
        QTest::newRow("open: not a scene") << false << notScene << "This is not a 3DStudio File"
                                           << "This is not a 3DStudio File";
        QTest::newRow("open: name too long") << false << tooLong << "File name too long"
                                             << "File name too long";
        QTest::newRow("save: no such folder") << true << dir_.filePath("gone/out.h") << "Can't write this File"
                                              << "Can't write this File (" + qt_error_string(ENOENT) + ")";
        // On Linux this device can be opened, but writing to it fails with ENOSPC. That gives a
        // failure in the middle of a save without filling a disk.
        QTest::newRow("save: disk full") << true << "/dev/full"
                                         << "Can't write this File"
                                         << "Can't write this File (" + qt_error_string(ENOSPC) + ")";
        QTest::newRow("save: name too long") << true << dir_.filePath(QString(200, 'x') + ".h") << "File name too long"
                                             << "File name too long";
    }
    void failedOpensAndSavesSayWhichFileAndWhy() {
        QFETCH(bool, save);
        QFETCH(QString, path);
        QFETCH(QString, box);
        QFETCH(QString, why);
        // Written here and not with the data rows. The name has the right extension, so it is the
        // content that gets the file refused.
        QVERIFY(WriteBytes(dir_.filePath("notes.3ds"), {'h', 'e', 'l', 'l', 'o'}));
        Harness h;
        // A scene that loads comes first, since a save with nothing loaded would end before it
        // reached the path being tested.
        h.Open(three_);
        if (save) {
            h.dialogs->fileAnswers = {path};
            RunAndWait(*h.window, IDM_SAVE_INCLUDE);
        } else {
            h.Open(path);
        }
        QCOMPARE(h.dialogs->errors, std::vector<QString>{box});
        QCOMPARE(h.window->Status().Line(), QString("Could not %1 %2: %3").arg(save ? "save" : "open", path, why));
        QVERIFY(h.window->Status().IsWarning());
    }

    // Every name compiles now; after an include save the status bar says which constants
    // differ from the scene's names, the first three in the line and all of them in its
    // tooltip.
    void statusBarNamesTheConstantsThatDifferFromTheNames() {
        const QString path = dir_.filePath("odd.3ds");
        QVERIFY(WriteBytes(path, OddMaterials()));
        Harness h;
        h.Open(path);
        QCOMPARE(h.window->Session().Store().MaterialCount, 3);
        const QString include = dir_.filePath("odd.h"), zeb = dir_.filePath("odd.zeb");
        h.dialogs->fileAnswers = {include, zeb};
        RunAndWait(*h.window, IDM_SAVE_INCLUDE);
        // The "=" cannot stand in a C name and becomes "_", and the material's index is added:
        // "Rock=1" at index 0 gives M_Rock_1_0. The next check makes sure that Alpha refers to the
        // constant by the same spelling.
        QVERIFY(ReadAll(include).contains("#define M_Rock_1_0 0"));
        QVERIFY(ReadAll(include).contains("int   Material_Alpha  = M_Rock_1_0;"));
        // A changed constant is worth a note, but the file is complete, so the line must not look
        // like a warning.
        QVERIFY(!h.window->Status().IsWarning());
        const QString note = "To compile as C, the include file names: material \"Rock=1\" is M_Rock_1_0";
        QVERIFY2(h.window->Status().Line().endsWith(". " + note), qPrintable(h.window->Status().Line()));
        QVERIFY(!h.window->Status().Line().contains("Old_iron"));  // the reader made that one valid
        RunAndWait(*h.window, IDM_SAVE_ZEB);                       // the binary file has no constants
        QVERIFY(!h.window->Status().Line().contains(note));

        // Five objects of one name: four get other constants.
        using namespace build3ds;
        std::vector<Chunk> parts;
        // Points without faces are enough, because only the names matter. The first "part" keeps
        // the plain constant, and the later ones take their index as an ending: PART_1 to PART_4.
        for (int i = 0; i < 5; ++i) parts.push_back(Mesh("part", {PointArray({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}})}));
        const QString many = dir_.filePath("many.3ds");
        QVERIFY(WriteBytes(many, File({Mdata(parts)})));
        h.Open(many);
        h.dialogs->fileAnswers = {dir_.filePath("many.h")};
        RunAndWait(*h.window, IDM_SAVE_INCLUDE);
        // Four notes, of which the line has room for three, so it closes with "and 1 more". The
        // tooltip checked below goes on to PART_4.
        QVERIFY2(
            h.window->Status().Line().endsWith(". To compile as C, the include file names: object \"part\" is PART_1; "
                                               "object \"part\" is PART_2; object \"part\" is PART_3; and 1 more"),
            qPrintable(h.window->Status().Line()));
        const QString tip = h.window->Status().LineLabel()->toolTip();
        QVERIFY2(tip.endsWith("object \"part\" is PART_3; object \"part\" is PART_4"), qPrintable(tip));
        QVERIFY(tip.startsWith("Saved " + dir_.filePath("many.h")));
    }

    void includeNameNotesCoverMaterialsObjectsAndMissingMaterials() {
        SceneStore store;
        // The store is filled by hand, without a load. Two materials share a name that is not
        // valid in C: the brackets become "_" and the index keeps the two apart, giving M_A_1__0
        // and M_A_1__2. "ok_2" is valid as it is and gets no note.
        CopyText(store.Materials[0].MatName, "A[1]");
        CopyText(store.Materials[1].MatName, "ok_2");
        CopyText(store.Materials[2].MatName, "A[1]");
        store.MaterialCount = 3;
        // Each pair is an object's name and the name of its material. The two boxes show a
        // repeated name, of which the second becomes BOX_3 after its row. "B?" is not in the
        // material table, and the object "Null" would otherwise clash with NULL.
        const char* objects[][2] = {{"Null", "B?"}, {"x", "C@"}, {"box", "ok_2"}, {"box", "A[1]"}, {"lid", "NULL"}};
        store.ObjectCount = 5;
        for (int i = 0; i < 5; ++i) {
            CopyText(store.Objects[i].Name, objects[i][0]);
            CopyText(store.Objects[i].MaterialName, objects[i][1]);
            store.Rows[i].Add = 1;
        }
        store.Rows[1].Add = 0;  // not written, so neither its name nor its material counts
        // The notes come in a fixed order, materials first and then objects by row. An object's
        // own constant comes before the note about its missing material.
        QCOMPARE(IncludeNameNotes(store),
                 (std::vector<std::string>{
                     "material \"A[1]\" is M_A_1__0", "material \"A[1]\" is M_A_1__2", "object \"Null\" is NULL_0",
                     "object \"Null\" names no material of the table (\"B?\"), so it refers to M_NULL",
                     "object \"box\" is BOX_3"}));
    }

    void toolbarImagesAreDrawnForTheScreenScale() {
        for (int n : {1, 2, 3, 7}) {
            const QPixmap one = ToolbarImage(ToolbarStrip(1.0), n);
            const QPixmap two = ToolbarImage(ToolbarStrip(2.0), n);
            QCOMPARE(one.size(), QSize(16, 15));
            QCOMPARE(two.size(), QSize(32, 30));
            // The ratio tells Qt that the 32 x 30 pixels cover 16 x 15 units on the screen, so the
            // sharper image takes no more room on the toolbar.
            QCOMPARE(two.devicePixelRatio(), 2.0);
            QCOMPARE(two.deviceIndependentSize(), QSizeF(16, 15));
            // Drawn anew, not the small image blown up pixel by pixel (".h" is pixel art,
            // which doubling keeps sharp).
            if (n == 3) continue;
            // scaled() without a mode repeats pixels, which gives exactly the coarse image that
            // the drawn one must differ from. Both are brought to one format first, because images
            // in different formats can compare unequal for that reason alone.
            const QImage blown = one.toImage().scaled(32, 30).convertToFormat(QImage::Format_ARGB32_Premultiplied);
            QVERIFY(two.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied) != blown);
        }
        Harness h;
        for (QAction* entry : h.window->ToolBar()->actions()) {
            if (entry->isSeparator()) continue;
            // Asks the icon as a screen of scale 2 would. Qt does not enlarge an icon's pixmaps,
            // so the full size comes back only if the icon was given the larger image.
            const QPixmap sharp = entry->icon().pixmap(QSize(16, 15), 2.0);
            QCOMPARE(sharp.devicePixelRatio(), 2.0);
            QCOMPARE(sharp.size(), QSize(32, 30));
        }
    }

    void manualIsFoundBesideTheProgramOrWhereItIsInstalled() {
        QTemporaryDir root;
        const QString bin = root.filePath("usr/bin");
        QVERIFY(QDir().mkpath(bin));
        QVERIFY(QDir().mkpath(root.filePath("usr/share/doc/trivert")));
        const QString installed = root.filePath("usr/share/doc/trivert/manual.html");
        const QString sourceDocs = root.filePath("src/docs");
        QVERIFY(QDir().mkpath(sourceDocs));
        QVERIFY(WriteBytes(sourceDocs + "/manual.html", {'<'}));
        // The three places are filled from the last choice to the first, so each new file must
        // take over from the one before: the source folder, then the installed documents, then the
        // program's own folder.
        QCOMPARE(FirstReadableFile(ManualCandidates(bin, sourceDocs)), sourceDocs + "/manual.html");
        QVERIFY(WriteBytes(installed, {'<'}));
        QCOMPARE(FirstReadableFile(ManualCandidates(bin, sourceDocs)), installed);
        QVERIFY(WriteBytes(bin + "/manual.html", {'<'}));
        QCOMPARE(FirstReadableFile(ManualCandidates(bin, sourceDocs)), bin + "/manual.html");
        // With no file in any place and no source folder given, the answer is an empty string.
        QCOMPARE(FirstReadableFile(ManualCandidates(root.filePath("nowhere"), QString())), QString());
    }

    // The copied command line, run through trivert-cli, writes the same bytes the window
    // wrote: switches flipped by keys, three saves in order.
    void copiedCommandLineRepeatsTheSaves() {
        const QString fixture = TestData("assimp/test1.3ds");
        QTemporaryDir out;
        Harness h;
        ShowActive(h);
        h.Open(fixture);
        h.view()->setFocus();
        h.SelectRows({0, 2});
        QTest::keyClick(h.view(), Qt::Key_W);
        // Whether the first object starts with UVMap on depends on the scene file, so U is pressed
        // only if it is off. Row 0 then has it on, and row 2 is flipped along with it.
        if (h.Cell(0, COLUMN_UVMAP) == "No") QTest::keyClick(h.view(), Qt::Key_U);
        h.SelectRows({1, 3});
        QTest::keyClick(h.view(), Qt::Key_A);
        h.SelectRows({4});
        QTest::keyClick(h.view(), Qt::Key_U);

        // The middle name has a blank in it so that quoting is put to the test. The include file
        // is saved twice because seam splitting builds on the saves before it, so the command must
        // repeat all three in their order.
        const QStringList saved = {out.filePath("first.h"), out.filePath("scene data.zeb"), out.filePath("again.h")};
        h.dialogs->fileAnswers = {saved[0], saved[1], saved[2]};
        RunAndWait(*h.window, IDM_SAVE_INCLUDE);
        RunAndWait(*h.window, IDM_SAVE_ZEB);
        RunAndWait(*h.window, IDM_SAVE_INCLUDE);
        QVERIFY(h.dialogs->errors.empty());
        QList<QByteArray> written;
        for (const QString& path : saved) {
            written << ReadAll(path);
            QVERIFY(!written.back().isEmpty());
            // The file is removed once its bytes are kept, so whatever is read from the same path
            // at the end must have been written by the command-line tool.
            QVERIFY(QFile::remove(path));
        }

        // Emptied first, so that text left over from earlier cannot pass for the copied command.
        QGuiApplication::clipboard()->clear();
        QTest::keySequence(h.window.get(), QKeySequence("Ctrl+Shift+C"));
        QString command = QGuiApplication::clipboard()->text();
        QVERIFY2(command.startsWith("trivert-cli --wrap "), qPrintable(command));
        QVERIFY(command.contains("'" + saved[1] + "'"));  // the blank is quoted
        QVERIFY(h.window->Status().Line().startsWith("Copied: trivert-cli"));
        QVERIFY(h.dialogs->warnings.empty());
        // Only the program's name is replaced, by the quoted path of the built tool. The rest goes
        // to the shell just as it was copied, so its quoting is tested for real.
        command.replace(0, QString("trivert-cli").size(), ShellQuote(TRIVERT_CLI_PATH));
        const testing::ProcessResult run = testing::RunProcess({"/bin/sh", "-c", command.toStdString()});
        QCOMPARE(run.status, 0);
        for (int k = 0; k < 3; ++k) QCOMPARE(ReadAll(saved[k]), written[k]);
    }

    void copyShowsWhatOneCallCannotRepeat() {
        QTemporaryDir out;
        Harness h;
        h.window->RunCommand(IDM_COPY_COMMAND_LINE);
        QCOMPARE(h.window->Status().Line(), QString("Nothing to copy: open a .3ds file first."));

        h.Open(three_);
        // A marker text: if the command failed to set the clipboard, the comparison would show
        // this and not an older command that happens to match.
        QGuiApplication::clipboard()->setText("untouched");
        h.window->RunCommand(IDM_COPY_COMMAND_LINE);  // no saves yet: the switches alone
        QCOMPARE(QGuiApplication::clipboard()->text(), "trivert-cli " + three_);

        h.SelectRows({1});
        // Beta is left out before the first save, so both saves share that switch. Only the Wrap
        // of Gamma, changed between them, sets them apart.
        h.window->List().HandleColumnClick(COLUMN_ADD);
        h.dialogs->fileAnswers = {out.filePath("a.h"), out.filePath("b.zeb")};
        RunAndWait(*h.window, IDM_SAVE_INCLUDE);
        h.SelectRows({2});
        h.window->List().HandleColumnClick(COLUMN_WRAP);  // between the two saves
        RunAndWait(*h.window, IDM_SAVE_ZEB);
        // The saves cannot both be repeated: the command of the current switches is copied,
        // with the save made with them, and the status bar names the save it leaves out.
        QGuiApplication::clipboard()->setText("untouched");
        h.window->RunCommand(IDM_COPY_COMMAND_LINE);
        // The switches as they are now are Wrap on Gamma and Beta left out, and b.zeb was saved
        // with exactly these. a.h was saved before Gamma was wrapped, so it is not in the command.
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 "trivert-cli --wrap Gamma --skip Beta --zeb " + out.filePath("b.zeb") + " " + three_);
        QCOMPARE(h.window->Status().Line(),
                 QString("Copied the command line of the current switches; it does not repeat "
                         "save 1 (a.h), made with other switches."));
        QCOMPARE(h.dialogs->warnings.size(), std::size_t(1));
        const QString why = h.dialogs->warnings[0].text;
        QVERIFY2(why.contains("Between save 1 (a.h) and save 2 (b.zeb):"), qPrintable(why));
        QVERIFY(why.contains("Wrap of \"Gamma\" (object 2): No to Yes"));
        QVERIFY(h.window->Status().IsWarning());

        // A new load starts a new record; a change after the last save is named but the
        // saves are still copied.
        h.Open(three_);
        h.dialogs->fileAnswers = {out.filePath("c.zeb")};
        RunAndWait(*h.window, IDM_SAVE_ZEB);
        h.SelectRows({0});
        h.window->List().HandleColumnClick(COLUMN_UVMAP);
        h.window->RunCommand(IDM_COPY_COMMAND_LINE);
        // The load has reset the switches and forgotten the earlier saves. Alpha's UVMap went off
        // after c.zeb was written, so the command must not contain --no-uvmap, or it would write a
        // different file. The warning names that change instead.
        QCOMPARE(QGuiApplication::clipboard()->text(), "trivert-cli --zeb " + out.filePath("c.zeb") + " " + three_);
        QCOMPARE(h.dialogs->warnings.size(), std::size_t(2));
        QVERIFY(h.dialogs->warnings[1].text.contains("UVMap of \"Alpha\" (object 0): Yes to No"));

        // A failed load changes nothing: the same command is copied again.
        const QString copied = QGuiApplication::clipboard()->text();
        h.Open(dir_.filePath("missing.3ds"));
        QGuiApplication::clipboard()->setText("untouched");
        h.window->RunCommand(IDM_COPY_COMMAND_LINE);
        QCOMPARE(QGuiApplication::clipboard()->text(), copied);
    }

    // Objects are named where a name is unambiguous, else by index; odd words are quoted.
    void commandLineNamesObjectsSafely() {
        SceneStore store;
        // One case per name: "Hull" occurs twice, "123" could be read as an index and "all" as a
        // word of the tool, so these four are given by index. "Mast;rm" is unique and keeps its
        // name, but the ";" has to be quoted for the shell.
        const char* names[] = {"Hull", "Hull", "123", "all", "Mast;rm"};
        store.ObjectCount = 5;
        for (int i = 0; i < 5; ++i) {
            CopyText(store.Objects[i].Name, names[i]);
            store.Rows[i].Wrap = 1;
            store.Rows[i].Add = 1;
        }
        store.Objects[4].HasTexVerts = 1;  // UVMap 0 differs from what the file gave
        CopyText(store.LoadedFileName, "/m/it's.3ds");
        // No saves are passed, so the command holds only the switches and the scene and nothing
        // stands in the way of repeating it.
        const CliCommand command = BuildCliCommand(store, {});
        QVERIFY(command.reproducible);
        // An apostrophe cannot stand inside single quotes. The quote is closed, the apostrophe is
        // written with a backslash, and the quote is opened again, so it's becomes it'\''s.
        QCOMPARE(command.command,
                 QString("trivert-cli --wrap '0,1,2,3,Mast;rm' --no-uvmap 'Mast;rm' '/m/it'\\''s.3ds'"));
        CopyText(store.LoadedFileName, "rel.3ds");
        // A relative scene path is made absolute, so that the command still finds the file when it
        // is pasted in another folder. The path is the last word of the command.
        QCOMPARE(BuildCliCommand(store, {}).command.section(' ', -1), QDir::current().filePath("rel.3ds"));
        QCOMPARE(ShellQuote("plain/path-1.h"), QString("plain/path-1.h"));
        // An empty word is written as a pair of quotes; otherwise the shell would drop it and the
        // words after it would move up one place.
        QCOMPARE(ShellQuote(""), QString("''"));
    }
};

// Supplies main() with a QApplication, which the windows need. The generated file is included
// below because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(DesktopTest)
#include "desktop_test.moc"
