// The command table (CommandTable.h) that the menus, toolbar, context menu, busy state and
// dispatcher read: each command once, each place taken once, and the window's dispatcher
// running exactly the commands of the table.
#include <QAction>
#include <QSet>
#include <QTest>

#include "UiTestSupport.h"
#include "ui/CommandTable.h"

using namespace trivert;
using namespace trivert::uitest;

class CommandTableTest : public QObject {
    Q_OBJECT
private slots:
    // A command id, a toolbar place or a context menu place given twice would leave one of
    // them out without a word.
    void eachIdAndPlaceIsTakenOnce() {
        QSet<int> ids, toolbar, context;
        for (const CommandRow& row : CommandTable()) {
            if (row.id != 0) {
                QVERIFY2(!ids.contains(row.id), qPrintable(QString::number(row.id)));
                ids.insert(row.id);
            }
            if (row.toolbarSlot != NOT_PLACED) {
                QVERIFY(row.toolbarSlot >= 0 && row.toolbarSlot < TOOLBAR_SLOTS && !toolbar.contains(row.toolbarSlot));
                toolbar.insert(row.toolbarSlot);
            }
            if (row.contextSlot != NOT_PLACED) {
                QVERIFY(row.contextSlot >= 0 && row.contextSlot < CONTEXT_SLOTS && !context.contains(row.contextSlot));
                context.insert(row.contextSlot);
            }
            QCOMPARE(row.run == nullptr, row.kind == ItemKind::RecentSubmenu);
            QVERIFY(row.tip != nullptr && *row.tip != '\0');
        }
        const int all[] = {IDM_OPEN,
                           IDM_SAVE_INCLUDE,
                           IDM_EXIT,
                           IDM_ABOUT,
                           IDM_SAVE_ZEB,
                           IDM_SELECT_ALL,
                           IDM_SELECT_NONE,
                           IDM_SELECT_INVERT,
                           IDM_RESET_WRAP,
                           IDM_RESET_UVMAP,
                           IDM_GENERAL_INFO,
                           IDM_RESET_ADD,
                           IDM_HELP,
                           IDM_FLIP_WRAP,
                           IDM_FLIP_UVMAP,
                           IDM_FLIP_ADD,
                           IDM_COPY_COMMAND_LINE,
                           IDM_CLEAR_RECENT,
                           IDM_RELOAD,
                           IDM_UNDO,
                           IDM_REDO,
                           IDM_RENAME,
                           IDM_SAVE_SWITCHES,
                           IDM_RESET_SWITCHES,
                           IDM_OPTIMIZE,
                           IDM_INCLUDE_PREFIX,
                           IDM_WRITE_TEXTURES};
        QCOMPARE(ids.size(), qsizetype(std::size(all)));
        for (int id : all) QVERIFY2(FindCommand(id) != nullptr, qPrintable(QString::number(id)));
    }

    // While a load or a save runs, only Help, About and Exit run; every other item is off and
    // comes on again after.
    void onlyHelpAboutAndExitRunWhileBusy() {
        QSet<int> whileBusy;
        for (const CommandRow& row : CommandTable()) {
            if (row.whileBusy) whileBusy.insert(row.id);
        }
        QCOMPARE(whileBusy, QSet<int>({IDM_HELP, IDM_ABOUT, IDM_EXIT}));

        Harness h;
        h.window->Commands().ShowBusy(true);
        for (QAction* item : h.window->Commands().ContextMenu()->actions())
            QVERIFY(item->isSeparator() || !item->isEnabled());
        QVERIFY(h.window->Commands().MenuAction(IDM_HELP)->isEnabled());
        QVERIFY(!h.window->Commands().MenuAction(IDM_OPEN)->isEnabled());
        QVERIFY(!h.window->Commands().RecentMenu()->menuAction()->isEnabled());
        h.window->Commands().ShowBusy(false);
        QVERIFY(h.window->Commands().MenuAction(IDM_OPEN)->isEnabled());
        QVERIFY(h.window->Commands().RecentMenu()->menuAction()->isEnabled());
        // Off before the work, off after it.
        QVERIFY(!h.window->Commands().SwitchAction(COLUMN_WRAP)->isEnabled());
    }

    void keysAndToolTips() {
        QCOMPARE(
            CommandToolTip("Copy &Command Line", QKeySequence("Ctrl+Shift+C")),
            QString("Copy Command Line (%1)").arg(QKeySequence("Ctrl+Shift+C").toString(QKeySequence::NativeText)));
        QCOMPARE(CommandToolTip("Salt && &Pepper", QKeySequence()), QString("Salt & Pepper"));
        QCOMPARE(CommandKeys(*FindCommand(IDM_REDO)),
                 QList<QKeySequence>({QKeySequence("Ctrl+Shift+Z"), QKeySequence("Ctrl+Y")}));
        QVERIFY(CommandKeys(*FindCommand(IDM_RESET_WRAP)).isEmpty());
    }
};

QTEST_MAIN(CommandTableTest)
#include "command_table_test.moc"
