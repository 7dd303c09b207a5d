/*
 * Turns the rows of the command table into QActions and spreads them over the menu bar, the
 * toolbar and the context menu. The menus must be made first, since the toolbar copies its tips
 * from the menu items and the context menu shares those same actions. Most items carry their
 * command id in data() and go through RunCommand; undo, redo and the preview are wired directly.
 * ShowBusy later uses the stored ids to decide what to turn off, and remembers it in
 * offWhileBusy_.
 */
#include "ui/CommandMenus.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QUndoStack>
#include <vector>

#include "ui/Artwork.h"
#include "ui/CommandTable.h"
#include "ui/SaveSettingsCommands.h"
#include "ui/ObjectList.h"
#include "ui/RecentFilesMenu.h"
#include "ui/SaveTextures.h"

namespace trivert {

namespace {

// Read in step with MENU_PLACES: the title and the place at one index belong to the same menu.
constexpr const char* MENU_TITLES[] = {"&File", "&Options", "&Help"};
constexpr MenuPlace MENU_PLACES[] = {MenuPlace::File, MenuPlace::Options, MenuPlace::Help};

// The keys, tips and list shortcut of a command's item.
void Dress(QAction* action, const CommandRow& row) {
    // Undo and redo take the whole list, so redo answers to both Ctrl+Shift+Z and Ctrl+Y; other
    // items take just the first key, or an empty one when the row has none.
    const QList<QKeySequence> keys = CommandKeys(row);
    if (row.kind == ItemKind::UndoItem || row.kind == ItemKind::RedoItem) {
        action->setShortcuts(keys);
    } else {
        action->setShortcut(keys.value(0));
    }
    action->setStatusTip(QString::fromLatin1(row.tip));
    if (row.menuToolTip) action->setToolTip(CommandToolTip(action->text(), keys.value(0)));
    // Single letters such as W, U and A must not fire while the focus is elsewhere in the window.
    // This context limits them to the widgets that hold the action, which is why MakeItem also
    // adds these items to the list view.
    if (row.kind == ItemKind::Switch || row.kind == ItemKind::ListCommand) {
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    }
}

// An id without a row, 0 included, counts as not allowed, so the preview and the Open Recent
// submenu, which carry no id, go off while busy.
bool RunsWhileBusy(int id) {
    const CommandRow* row = FindCommand(id);
    return row != nullptr && row->whileBusy;
}

}  // namespace

CommandMenus::CommandMenus(QMainWindow& window, QToolBar* toolBar, QWidget* listView, QUndoStack* undo,
                           CommandTarget& target)
    : QObject(&window), window_(window), toolBar_(toolBar), listView_(listView), target_(target) {
    // Switch items are stored in table order and SwitchAction looks them up by column, so the
    // Switch rows must stay in column order and number no more than the three places of switches_.
    int switchCount = 0;
    for (int m = 0; m < 3; ++m) {
        QMenu* menu = window.menuBar()->addMenu(QString::fromLatin1(MENU_TITLES[m]));
        for (const CommandRow& row : CommandTable()) {
            if (row.menu != MENU_PLACES[m]) continue;
            if (row.separatorBefore) menu->addSeparator();
            QAction* action = MakeItem(row, menu, undo);
            if (row.kind == ItemKind::Switch) switches_[switchCount++] = action;
        }
    }
    const CommandRow& previewRow = CommandOfKind(ItemKind::Preview);
    preview_ = new QAction(QString::fromLatin1(previewRow.text), &window);
    preview_->setStatusTip(QString::fromLatin1(previewRow.tip));
    // The preview row has id 0, which RunCommand cannot look up, so its handler is called
    // directly.
    connect(preview_, &QAction::triggered, this, [this, &previewRow] { previewRow.run(target_); });
    BuildToolBar();
    BuildContextMenu();
}

QAction* CommandMenus::MakeItem(const CommandRow& row, QMenu* menu, QUndoStack* undo) {
    QAction* action = nullptr;
    switch (row.kind) {
        case ItemKind::RecentSubmenu:
            recent_ = new RecentFilesMenu(row, CommandOfKind(ItemKind::RecentClear), menu);
            recent_->Refresh();
            menu->addMenu(recent_);
            // Returns before the shared steps below: the submenu gets no id, keys or tips from its
            // row here.
            return recent_->menuAction();
        // The undo stack makes these two actions, puts this text in front of the name of the
        // change, and keeps them enabled only while there is something to undo or redo.
        case ItemKind::UndoItem: action = undo->createUndoAction(menu, QString::fromLatin1(row.text)); break;
        case ItemKind::RedoItem: action = undo->createRedoAction(menu, QString::fromLatin1(row.text)); break;
        default: {
            action = new QAction(QString::fromLatin1(row.text), menu);
            action->setCheckable(row.kind == ItemKind::Switch || row.kind == ItemKind::SaveSetting ||
                                 row.kind == ItemKind::Setting);
            if (row.kind == ItemKind::SaveSetting) action->setChecked(SaveSettingOn(row.id));
            if (row.kind == ItemKind::Setting) {
                // Checked as the shown scene has the setting whenever the menu opens.
                connect(menu, &QMenu::aboutToShow, action,
                        [this, action] { action->setChecked(OptimizeOrderOn(target_.Session())); });
            }
            const int id = row.id;
            // Listens to triggered, not toggled: setChecked does not emit triggered, so refreshing
            // the check mark when the menu opens does not run the command.
            connect(action, &QAction::triggered, this, [this, id] { RunCommand(target_, id); });
        }
    }
    action->setData(row.id);
    Dress(action, row);
    menu->addAction(action);
    if (row.kind == ItemKind::Switch || row.kind == ItemKind::ListCommand) listView_->addAction(action);
    return action;
}

void CommandMenus::BuildToolBar() {
    // Places that no row claims stay null and become separators. With rows at 1, 4, 5 and 8 of the
    // ten places, 0, 2, 3, 6, 7 and 9 are separators.
    std::vector<const CommandRow*> places(TOOLBAR_SLOTS, nullptr);
    for (const CommandRow& row : CommandTable()) {
        if (row.toolbarSlot != NOT_PLACED) places[row.toolbarSlot] = &row;
    }
    for (const CommandRow* row : places) {
        if (row == nullptr) {
            toolBar_->addSeparator();
            continue;
        }
        // Image only, no text; drawn sharp for every screen scale. The tips are the menu
        // item's; the shortcut stays with the menu item.
        auto* action = new QAction(ToolbarIcon(row->toolbarImage), QString(), toolBar_);
        action->setData(row->id);
        action->setProperty("image", row->toolbarImage);
        const int id = row->id;
        connect(action, &QAction::triggered, this, [this, id] { RunCommand(target_, id); });
        // Needs a row that is also in a menu, because the item found is used without a null check.
        const QAction* item = MenuAction(id);
        action->setToolTip(item->toolTip());
        action->setStatusTip(item->statusTip());
        toolBar_->addAction(action);
    }
}

void CommandMenus::BuildContextMenu() {
    context_ = new QMenu(&window_);
    context_->setObjectName("ObjectContextMenu");
    std::vector<QAction*> places(CONTEXT_SLOTS, nullptr);
    for (const CommandRow& row : CommandTable()) {
        if (row.contextSlot == NOT_PLACED) continue;
        // The menu's own action is reused, so its check mark, enabled state and shortcut are the
        // same in both places.
        places[row.contextSlot] = row.kind == ItemKind::Preview ? preview_ : MenuAction(row.id);
    }
    for (QAction* action : places) {
        if (action == nullptr) {
            context_->addSeparator();
        } else {
            context_->addAction(action);
        }
    }
}

QAction* CommandMenus::MenuAction(int id) const {
    for (QAction* popup : window_.menuBar()->actions()) {
        if (popup->menu() == nullptr) continue;
        for (QAction* item : popup->menu()->actions()) {
            // Separators and submenus hold no id and would read as 0, so they are passed over.
            if (!item->isSeparator() && item->menu() == nullptr && item->data().toInt() == id) return item;
        }
    }
    return nullptr;
}

QAction* CommandMenus::SwitchAction(int column) const {
    const int k = column - COLUMN_WRAP;
    return IsSwitchColumn(column) ? switches_[k] : nullptr;
}

// Only items that were enabled are turned off and recorded, so one that was already off stays off
// afterwards. An action found in several lists is recorded once, since it is disabled by the
// second visit; for the same reason a repeated call with true adds no duplicates.
void CommandMenus::ShowBusy(bool busy) {
    if (!busy) {
        for (QAction* action : offWhileBusy_) action->setEnabled(true);
        offWhileBusy_.clear();
        return;
    }
    QList<QAction*> actions = toolBar_->actions() + context_->actions() + listView_->actions();
    for (QAction* popup : window_.menuBar()->actions()) {
        if (popup->menu() != nullptr) actions += popup->menu()->actions();
    }
    for (QAction* action : actions) {
        if (RunsWhileBusy(action->data().toInt()) || !action->isEnabled() || action->isSeparator()) continue;
        action->setEnabled(false);
        offWhileBusy_.append(action);
    }
}

}  // namespace trivert
