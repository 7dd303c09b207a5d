// The menu bar, the Open Recent submenu, the toolbar and the object list's context menu, made
// from the command table (CommandTable.h); and the busy state, which turns off every item
// that may not run while a load or a save is busy.
#pragma once

#include <QList>
#include <QObject>

class QAction;
class QMainWindow;
class QMenu;
class QToolBar;
class QUndoStack;

namespace trivert {

class CommandTarget;
class RecentFilesMenu;
struct CommandRow;

class CommandMenus : public QObject {
    Q_OBJECT
public:
    // Fills the window's menu bar and `toolBar` and makes the context menu; each item runs its
    // command on `target` through the dispatcher (RunCommand). `listView` takes the keys of
    // the switch and list commands.
    CommandMenus(QMainWindow& window, QToolBar* toolBar, QWidget* listView, QUndoStack* undo, CommandTarget& target);

    // The menu item of command `id` (the toolbar has its own actions), or null.
    QAction* MenuAction(int id) const;
    // The checkable Wrap, UVMap or Add item for `column`, shared by the Options menu and the
    // list's context menu.
    QAction* SwitchAction(int column) const;
    QAction* const (&SwitchActions() const)[3] { return switches_; }
    // Shows the current row's object in the preview window: Enter in the list, and an item
    // of the list's context menu.
    QAction* PreviewAction() const { return preview_; }
    RecentFilesMenu* RecentMenu() const { return recent_; }
    QMenu* ContextMenu() const { return context_; }
    // While a load or a save runs, every item whose command may not run then is off; the
    // ones turned off come on again after.
    void ShowBusy(bool busy);

private:
    QAction* MakeItem(const CommandRow& row, QMenu* menu, QUndoStack* undo);
    void BuildToolBar();
    void BuildContextMenu();

    QMainWindow& window_;
    QToolBar* toolBar_;
    QWidget* listView_;
    CommandTarget& target_;
    QAction* switches_[3] = {};
    QAction* preview_ = nullptr;
    RecentFilesMenu* recent_ = nullptr;
    QMenu* context_ = nullptr;
    QList<QAction*> offWhileBusy_;
};

}  // namespace trivert
