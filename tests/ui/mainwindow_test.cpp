// The main window at start-up, its menu and toolbar, its layout, and the commands that need
// no loaded file: General Info, Help, About, Exit.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "UiTestSupport.h"
#include "ui/Artwork.h"
#include "ui/HelpWindow.h"

using namespace trivert;
using namespace trivert::uitest;

// Checks the main window from the outside: its texts, ids, geometry and the effect of its
// commands. Nearly every test builds its own Harness, which holds a window and a set of dialogs
// that record each request in lists such as `infos`, `errors` and `helpPaths`. A test runs a
// command by its id or triggers an action, then reads those lists, so no box blocks the run. Tests
// that depend on layout or visibility show the window first and wait until it is exposed.
class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void startsWithTitleClassAndWhiteBackground() {
        Harness h;
        QCOMPARE(h.window->windowTitle(), QString("3DS to ZEB Data Translation"));
        QCOMPARE(h.window->objectName(), QString("MainWClass"));
        QCOMPARE(h.window->ClientArea()->palette().color(QPalette::Window), QColor(Qt::white));
        // A widget paints its palette's window colour by itself only with this flag on, so the
        // white set above needs both checks.
        QVERIFY(h.window->ClientArea()->autoFillBackground());
        QVERIFY(!h.window->windowIcon().isNull());
        QCOMPARE(IconPixmap(IDI_MAIN).size(), QSize(32, 32));
        QCOMPARE(IconPixmap(IDI_ABOUT).size(), QSize(32, 32));
        // The state before any load: the flag is 0 and the name is a placeholder text, the same
        // one that General Info shows in its first line.
        QCOMPARE(h.window->Session().Store().FileLoaded, 0);
        QCOMPARE(QString(h.window->Session().Store().LoadedFileName), QString("No Loaded File"));
    }

    void menuHasThePopupsItemsIdsAndSeparators() {
        Harness h;
        // Each pop-up as "text=id" entries, "-" for a separator. Open Recent (a submenu, id 0)
        // and Reload stand after Open; the other items keep their order.
        const QStringList expected[] = {
            {"&Open 3DS File=101", "Open &Recent=0", "&Reload=40106", "-", "Save as ZEB File=40008",
             "&Save as C Include File=102", "-", "General Info=40021", "-", "E&xit=40006"},
            {"Select All=40015", "Select None=40016", "Select Invert=40017", "-", "Reset Wrap=40018",
             "Reset UV Map=40020", "Reset Add=40022"},
            {"Help=40024", "-", "&About...=40007"},
        };
        const QStringList titles = {"&File", "&Options", "&Help"};
        const QList<QAction*> popups = h.window->menuBar()->actions();
        // Comes before the loop because the loop indexes three pop-ups; QCOMPARE leaves the test
        // on a mismatch, so no index goes out of range.
        QCOMPARE(popups.size(), 3);
        for (int p = 0; p < 3; ++p) {
            QCOMPARE(popups[p]->text(), titles[p]);
            // The items above come first; added items follow them.
            const QList<QAction*> actions = popups[p]->menu()->actions();
            // At least as many, not exactly as many: Options has 7 entries listed here, and more
            // follow them in the menu. The check also keeps actions[k] within the list.
            QVERIFY(actions.size() >= expected[p].size());
            QStringList items;
            for (qsizetype k = 0; k < expected[p].size(); ++k) {
                QAction* item = actions[k];
                // No file is loaded in this test, so these items, Reload and the two saves among
                // them, are enabled regardless of that.
                QVERIFY(item->isEnabled());
                QVERIFY(!item->isCheckable());
                // An action without data gives toInt() 0, which is how the submenu becomes "Open
                // &Recent=0".
                items << (item->isSeparator() ? QString("-")
                                              : item->text() + "=" + QString::number(item->data().toInt()));
            }
            QCOMPARE(items, expected[p]);
        }
    }

    // What the user reads in each menu, top to bottom: each item's text and shortcut ("-" a
    // separator, "Open &Recent >" the submenu), the same for Open Recent and the list's
    // context menu, and the tooltip of every item that has a shortcut or stands on the
    // toolbar ("Open 3DS File (Ctrl+O)").
    void menusShowTheirItemsInOrderWithTheirKeys() {
        Harness h;
        // Turns a menu into one string per entry, so a whole menu is compared at once and a wrong
        // order, a missing item or a changed key shows up in the same check.
        const auto shown = [](const QMenu* menu) {
            QStringList items;
            for (const QAction* item : menu->actions()) {
                // Separators are sorted out first and submenus second; what remains is a plain
                // item, written as its text, a bar and its keys.
                if (item->isSeparator()) {
                    items << "-";
                } else if (item->menu() != nullptr) {
                    items << item->text() + " >";
                } else {
                    QStringList keys;
                    // PortableText spells keys the same on every platform and in every language,
                    // for example "Ctrl+O", so the expected strings are fixed.
                    for (const QKeySequence& key : item->shortcuts()) keys << key.toString(QKeySequence::PortableText);
                    // The bar is written even without a shortcut, so "Reset Wrap|" says that there
                    // is no key, while an item with two reads "&Redo|Ctrl+Shift+Z, Ctrl+Y".
                    items << item->text() + "|" + keys.join(", ");
                }
            }
            return items;
        };
        const QList<QAction*> popups = h.window->menuBar()->actions();
        QCOMPARE(popups.size(), 3);
        QCOMPARE(
            shown(popups[0]->menu()),
            QStringList({"&Open 3DS File|Ctrl+O", "Open &Recent >", "&Reload|F5", "-", "Save as ZEB File|Ctrl+S",
                         "&Save as C Include File|Ctrl+Shift+S", "-", "General Info|Ctrl+I", "-", "E&xit|Ctrl+Q"}));
        // The whole menu, including the items that follow the seven whose ids are checked in the
        // test above. An item added or moved has to be entered here at its place.
        QCOMPARE(shown(popups[1]->menu()), QStringList({"Select All|Ctrl+A",
                                                        "Select None|Ctrl+Shift+A",
                                                        "Select Invert|Ctrl+Shift+I",
                                                        "-",
                                                        "Reset Wrap|",
                                                        "Reset UV Map|",
                                                        "Reset Add|",
                                                        "Rese&t Switches|",
                                                        "-",
                                                        "&Undo|Ctrl+Z",
                                                        "&Redo|Ctrl+Shift+Z, Ctrl+Y",
                                                        "-",
                                                        "&Wrap|W",
                                                        "&UVMap|U",
                                                        "&Add|A",
                                                        "Re&name|F2",
                                                        "-",
                                                        "Sa&ve Switches|",
                                                        "Copy &Command Line|Ctrl+Shift+C",
                                                        "-",
                                                        "&Optimize for GPU|",
                                                        "Include &Prefix...|",
                                                        "-",
                                                        "Write Te&xtures Beside Saves|"}));
        QCOMPARE(shown(popups[2]->menu()), QStringList({"Help|F1", "-", "&About...|"}));
        QCOMPARE(shown(h.window->Commands().RecentMenu()),
                 QStringList({"No recent files|", "-", "&Clear Recent Files|"}));
        // In "&Preview\tEnter|" the key stands in the text after a tab, which Qt draws in the
        // shortcut column. The action has no shortcut of its own, hence nothing after the bar.
        QCOMPARE(shown(h.window->Commands().ContextMenu()),
                 QStringList({"&Wrap|W", "&UVMap|U", "&Add|A", "-", "Re&name|F2", "&Preview\tEnter|", "-",
                              "Select All|Ctrl+A", "Select None|Ctrl+Shift+A", "Select Invert|Ctrl+Shift+I", "-",
                              "Copy &Command Line|Ctrl+Shift+C"}));

        // The tip is the item's text without its "&", followed by the shortcut in brackets if
        // there is one: "Re&name" with F2 gives "Rename (F2)", while "Reset Wrap" has no key and
        // stays as it is.
        const struct {
            int id;
            const char* toolTip;
        } tips[] = {
            {IDM_OPEN, "Open 3DS File (Ctrl+O)"},
            {IDM_SAVE_ZEB, "Save as ZEB File (Ctrl+S)"},
            {IDM_SAVE_INCLUDE, "Save as C Include File (Ctrl+Shift+S)"},
            {IDM_HELP, "Help (F1)"},
            {IDM_RENAME, "Rename (F2)"},
            {IDM_COPY_COMMAND_LINE, "Copy Command Line (Ctrl+Shift+C)"},
            {IDM_RESET_WRAP, "Reset Wrap"},
            {IDM_ABOUT, "About..."},
        };
        for (const auto& tip : tips) QCOMPARE(h.window->Commands().MenuAction(tip.id)->toolTip(), QString(tip.toolTip));
        // The toolbar buttons show their menu item's tips.
        for (const QAction* button : h.window->ToolBar()->actions()) {
            // Separators carry no command id, so there is no menu item to look up for them.
            if (button->isSeparator()) continue;
            // Button and menu item are separate actions joined only by the command id in their
            // data, so a tip changed on one of them alone is caught here.
            const QAction* item = h.window->Commands().MenuAction(button->data().toInt());
            QCOMPARE(button->toolTip(), item->toolTip());
            QCOMPARE(button->statusTip(), item->statusTip());
            QVERIFY(!button->statusTip().isEmpty());
        }
    }

    void menuItemsRunTheirCommandThroughTheDispatcher() {
        Harness h;
        // The item is found by its id, not by its position, so this test is not affected when
        // entries are added to the File menu.
        QAction* info = nullptr;
        for (QAction* item : h.window->menuBar()->actions()[0]->menu()->actions()) {
            if (item->data().toInt() == IDM_GENERAL_INFO) info = item;
        }
        QVERIFY(info);
        info->trigger();
        QCOMPARE(h.dialogs->infos.size(), std::size_t(1));
        // RunCommand answers false for an id it does not know. That includes 0, which is also what
        // an action without data yields.
        QVERIFY(!h.window->RunCommand(12345));
        QVERIFY(!h.window->RunCommand(0));
    }

    void toolbarHasTenEntriesWithTheirImagesAndNoTexts() {
        Harness h;
        h.window->show();
        // The buttons' widgets are examined below, so the window is brought up and laid out first.
        QVERIFY(QTest::qWaitForWindowExposed(h.window.get()));
        const QList<QAction*> entries = h.window->ToolBar()->actions();
        QCOMPARE(entries.size(), 10);
        // Separator = -1; buttons: command and image.
        const int commands[10] = {-1, 101, -1, -1, 40008, 102, -1, -1, 40024, -1};
        // Read together with `commands` by index: entry 4 is command 40008 with image 2, entry 8
        // is command 40024 with image 7. The image number picks a 16-pixel cell of the toolbar
        // strip.
        const int images[10] = {-1, 1, -1, -1, 2, 3, -1, -1, 7, -1};
        for (int k = 0; k < 10; ++k) {
            QAction* entry = entries[k];
            QCOMPARE(entry->isSeparator(), commands[k] == -1);
            if (commands[k] == -1) continue;
            QCOMPARE(entry->data().toInt(), commands[k]);
            QCOMPARE(entry->property("image").toInt(), images[k]);
            QVERIFY(entry->isEnabled());
            // With no text on the buttons the tooltip is what names them, so it must not be empty.
            QVERIFY(entry->text().isEmpty());
            QVERIFY(!entry->toolTip().isEmpty());
            QVERIFY(!entry->icon().isNull());
            auto* button = qobject_cast<QToolButton*>(h.window->ToolBar()->widgetForAction(entry));
            QVERIFY(button);
            QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
        }
        QCOMPARE(h.window->ToolBar()->iconSize(), QSize(16, 16));
        // A toolbar button runs its command: the Help button reaches the help viewer.
        entries[8]->trigger();
        // Help either passes a path to the viewer or reports an error. The sum is 1 in both cases,
        // so this check does not depend on whether a help file is found.
        QCOMPARE(h.dialogs->errors.size() + h.dialogs->helpPaths.size(), std::size_t(1));
    }

    void toolbarStripHoldsTheFourPicturesWhereTheButtonsLook() {
        const QPixmap strip = ToolbarStrip();
        // 144 pixels are nine cells of 16, numbered 0 to 8.
        QCOMPARE(strip.size(), QSize(144, 15));
        const QImage image = strip.toImage();
        // Counts the pixels of cell n that satisfy the predicate. Cell 7, for example, covers x
        // from 112 to 127.
        auto count = [&](int n, auto predicate) {
            int hits = 0;
            for (int y = 0; y < 15; ++y) {
                for (int x = 16 * n; x < 16 * n + 16; ++x) {
                    const QColor c = image.pixelColor(x, y);
                    // Pixels with an alpha of 200 or less are left out, so a transparent
                    // background or a faint edge never counts as a colour.
                    if (c.alpha() > 200 && predicate(c)) ++hits;
                }
            }
            return hits;
        };
        // The colours are wide ranges instead of exact values, so smoothed or slightly shifted
        // shades still match, while the limits on the other channels keep the hues apart.
        auto purple = [](const QColor& c) { return c.red() > 120 && c.blue() > 150 && c.green() < 90; };
        auto blue = [](const QColor& c) { return c.blue() > 90 && c.red() < 80; };
        auto red = [](const QColor& c) { return c.red() > 150 && c.green() < 60 && c.blue() < 60; };
        auto black = [](const QColor& c) { return c.red() < 40 && c.green() < 40 && c.blue() < 40; };
        auto yellow = [](const QColor& c) { return c.red() > 200 && c.green() > 180 && c.blue() < 90; };
        auto any = [](const QColor&) { return true; };
        QVERIFY(count(1, purple) > 20);
        QVERIFY(count(2, blue) > 60);
        QVERIFY(count(3, red) >= 9);
        QVERIFY(count(3, black) > 20);
        QVERIFY(count(7, yellow) > 10);
        // These cells are not used by any toolbar button and must hold no clearly opaque pixel of
        // whatever colour.
        for (int unused : {0, 4, 5, 6, 8}) QCOMPARE(count(unused, any), 0);
        // Images 9 to 11 are declared but lie beyond the strip.
        QVERIFY(ToolbarImage(strip, 10).toImage().pixelColor(8, 8).alpha() == 0);
    }

    void objectListStartsEmptyWithSevenColumns() {
        Harness h;
        QAbstractItemModel* model = h.model();
        QCOMPARE(model->rowCount(), 0);
        QCOMPARE(model->columnCount(), 7);
        const QStringList titles = {" 3D Object", "Material", "Vertices", "Faces", "Wrap", "UVMap", "Add"};
        // Matched with `titles` by column: the two text columns have 169 pixels each, the five
        // others 80.
        const int widths[7] = {169, 169, 80, 80, 80, 80, 80};
        for (int c = 0; c < 7; ++c) {
            QCOMPARE(model->headerData(c, Qt::Horizontal).toString(), titles[c]);
            QCOMPARE(h.view()->columnWidth(c), widths[c]);
            const int align = model->headerData(c, Qt::Horizontal, Qt::TextAlignmentRole).toInt();
            // The alignment value may also carry a vertical flag, so the mask keeps only the
            // horizontal part before comparing.
            QCOMPARE(align & Qt::AlignHorizontal_Mask, c == 0 ? int(Qt::AlignLeft) : int(Qt::AlignHCenter));
        }
        QCOMPARE(h.view()->selectionMode(), QAbstractItemView::ExtendedSelection);
        QCOMPARE(h.view()->selectionBehavior(), QAbstractItemView::SelectRows);
        QVERIFY(!h.view()->isSortingEnabled());
        // A double click must not open a cell editor.
        QVERIFY(!(h.view()->editTriggers() & QAbstractItemView::DoubleClicked));
    }

    void listFillsTheClientAreaBelowTheToolbarBand() {
        Harness h;
        h.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(h.window.get()));
        // Two sizes, so the test shows that the layout follows a resize and is not just right once
        // at the start.
        for (QSize size : {QSize(700, 400), QSize(500, 300)}) {
            h.window->resize(size);
            // Lets pending resize and layout events run before the geometry is read.
            QCoreApplication::processEvents();
            const QWidget* client = h.window->ClientArea();
            // The toolbar band takes the top 28 pixels over the full width, and the list gets the
            // rest: a client area 300 high leaves it 272.
            QCOMPARE(h.view()->geometry(), QRect(0, 28, client->width(), client->height() - 28));
            QCOMPARE(h.window->ToolBar()->geometry(), QRect(0, 0, client->width(), 28));
        }
        // A client area lower than the band leaves the list with no height.
        h.window->ClientArea()->resize(300, 20);
        QCoreApplication::processEvents();
        QCOMPARE(h.view()->geometry().y(), 28);
        QCOMPARE(h.view()->height(), 0);
    }

    void generalInfoBeforeAnyOpen() {
        Harness h;
        h.window->RunCommand(IDM_GENERAL_INFO);
        QCOMPARE(h.dialogs->infos.size(), std::size_t(1));
        QCOMPARE(h.dialogs->infos[0].title, QString("3DS File Information"));
        // The text is compared whole, with its blank line and the four spaces between the counts.
        // With nothing loaded, each count is 0.
        QCOMPARE(h.dialogs->infos[0].text,
                 QString("No Loaded File\n\n0 OBJECTS    0 MATERIALS    0 VERTICES    0 FACES"));
    }

    void aboutRunsOwnedByTheWindow() {
        Harness h;
        h.window->RunCommand(IDM_ABOUT);
        QCOMPARE(h.dialogs->aboutOwners.size(), std::size_t(1));
        // The cast gives both sides the same pointer type, which QCOMPARE requires.
        QCOMPARE(h.dialogs->aboutOwners[0], static_cast<QWidget*>(h.window.get()));
    }

    void exitClosesTheWindow() {
        Harness h;
        h.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(h.window.get()));
        h.window->RunCommand(IDM_EXIT);
        QVERIFY(!h.window->isVisible());
    }

    // Exit ends the event loop even while another top-level window is open.
    void exitEndsTheProgramWithOtherWindowsOpen() {
        // With a second window open, closing the main one does not trigger Qt's quit on the last
        // window closed, so the loop ends only if the command itself asks for it.
        Harness h;
        QWidget other;
        h.window->show();
        other.show();
        bool timedOut = false;
        // Queued now and run once exec() below is turning, because a quit requested before the
        // loop starts would have no effect. The window as context drops the call if the window is
        // gone.
        QTimer::singleShot(0, h.window.get(), [&] { h.window->RunCommand(IDM_EXIT); });
        QTimer guard;
        guard.setSingleShot(true);
        // If Exit fails to end the loop, this stops it after five seconds with code 1, so the test
        // reports a failure instead of hanging.
        connect(&guard, &QTimer::timeout, [&] {
            timedOut = true;
            QCoreApplication::exit(1);
        });
        guard.start(5000);
        const int code = QApplication::exec();
        QVERIFY(!timedOut);
        QCOMPARE(code, 0);
        QVERIFY(!h.window->isVisible());
    }

    // The help file is looked for in the start-up folder, even after the current folder
    // has moved; without it, Help opens the user manual.
    void helpOpensTheFileOfTheStartUpFolder() {
        QTemporaryDir startup, elsewhere;
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(startup.path()));
        // The window is built while `startup` is the current folder. The next line moves away, so
        // a help path worked out later from the current folder would point to the wrong place.
        Harness h;
        QVERIFY(QDir::setCurrent(elsewhere.path()));
        // The temporary folder may be reached through a symbolic link, so the resolved form is
        // used for the expected path.
        const QString expected = QDir(startup.path()).canonicalPath() + "/trivert.hlp";
        // Absolute paths are compared here because the help file does not exist yet, and
        // canonicalFilePath() gives an empty string for a missing file. Once it has been written,
        // the check further down uses the canonical form.
        QCOMPARE(QFileInfo(h.window->Help().HelpFilePath()).absoluteFilePath(), QFileInfo(expected).absoluteFilePath());

        h.window->RunCommand(IDM_HELP);  // no help file yet: the manual of the source tree
        QVERIFY(h.dialogs->errors.empty());
        QCOMPARE(h.dialogs->helpPaths.size(), std::size_t(1));
        QCOMPARE(QFileInfo(h.dialogs->helpPaths[0]).fileName(), QString("manual.html"));
        QVERIFY(QFileInfo(h.dialogs->helpPaths[0]).isFile());
        // Emptied so that the next Help starts counting at one again.
        h.dialogs->helpPaths.clear();

        QFile help(expected);
        QVERIFY(help.open(QIODevice::WriteOnly));
        help.write("help");
        help.close();
        // A file of the same name in the folder that is current now. If the lookup followed the
        // current folder, this one would be handed over and the path comparison below would fail.
        QFile decoy(elsewhere.path() + "/trivert.hlp");
        QVERIFY(decoy.open(QIODevice::WriteOnly));
        decoy.close();
        h.window->RunCommand(IDM_HELP);
        QCOMPARE(h.dialogs->helpPaths.size(), std::size_t(1));
        QCOMPARE(QFileInfo(h.dialogs->helpPaths[0]).canonicalFilePath(), QFileInfo(expected).canonicalFilePath());
        QVERIFY(h.dialogs->errors.empty());

        // The desktop opens neither the help file nor the manual: both are tried, then the
        // manual is shown in a window of the application (more in help_test).
        h.dialogs->helpOpens = false;
        h.window->RunCommand(IDM_HELP);
        // The list was not cleared after the last Help, so its one path is still at index 0. This
        // run adds the help file at 1 and the manual at 2.
        QCOMPARE(h.dialogs->helpPaths.size(), std::size_t(3));
        QCOMPARE(QFileInfo(h.dialogs->helpPaths[2]).fileName(), QString("manual.html"));
        QVERIFY(h.dialogs->errors.empty());
        QVERIFY(h.window->findChild<HelpWindow*>()->isVisible());
        // The current folder belongs to the whole process, so it is put back for the tests that
        // follow and before the temporary folders are removed.
        QDir::setCurrent(previous);
    }
};

// Supplies main() with a QApplication, so the tests can open real windows and run its event loop.
QTEST_MAIN(MainWindowTest)
#include "mainwindow_test.moc"
