// Every command of the main window in one table: its id, menu text, place in the menus, the
// toolbar and the list's context menu, its keys and tips, whether it runs while a load or a
// save is busy, and what it does. The menus, the toolbar, the context menu, the busy state
// and the dispatcher all read it, so a new command is one row here and one handler.
#pragma once

#include <QKeySequence>
#include <QList>
#include <span>

class QWidget;

namespace trivert {

class HelpLauncher;
class ObjectListPanel;
class ObjectTableView;
class SceneSession;

// What the command handlers act on: the main window gives them these parts of itself.
class CommandTarget {
public:
    virtual ~CommandTarget() = default;

    virtual SceneSession& Session() const = 0;
    virtual ObjectListPanel& List() const = 0;
    virtual ObjectTableView* ObjectView() const = 0;
    virtual HelpLauncher& Help() const = 0;
    // The window itself: Exit closes it, and it is the About box's parent.
    virtual QWidget& Window() = 0;
    virtual void OpenFileCommand() = 0;
    virtual void ShowGeneralInfo() = 0;
    virtual void ClearRecentFilesCommand() = 0;
};

enum class MenuPlace { None, File, Options, Help };

// How a command's item is made.
enum class ItemKind {
    Plain,
    Switch,       // checkable; flips a switch of the selected rows
    ListCommand,  // its key works while the object list has the focus
    UndoItem,     // made by the undo history, with its text
    RedoItem,
    RecentSubmenu,  // the Open Recent submenu
    RecentClear,    // the last item of the Open Recent submenu
    Preview,        // the preview of the list's row: Enter in the list and the context menu
    Setting,        // checkable; a setting of every save, checked as the shown scene has it
    SaveSetting,    // checkable; a setting of the saves, remembered (ui/SaveTextures.h)
};

inline constexpr int NOT_PLACED = -1;

struct CommandRow {
    int id;            // the command id (IDM_*); 0 for an item without one
    const char* text;  // an ampersand marks the mnemonic
    MenuPlace menu;
    bool separatorBefore;  // in its menu
    ItemKind kind;
    // The shortcut: the platform's standard key when it has one, else `keys` (several
    // separated by "; ").
    QKeySequence::StandardKey standardKey;
    const char* keys;
    const char* tip;   // the status tip
    bool menuToolTip;  // the tooltip is the text without its mnemonic, and the shortcut
    int toolbarSlot;   // place on the toolbar; the other places are separators
    int toolbarImage;  // image of the toolbar strip
    int contextSlot;   // place in the list's context menu; the other places are separators
    bool whileBusy;    // runs while a load or a save is busy
    void (*run)(CommandTarget& target);
};

// The rows in menu order.
std::span<const CommandRow> CommandTable();
// The row of command `id`, or null (also for 0).
const CommandRow* FindCommand(int id);
// The row of the item of `kind` (the first one).
const CommandRow& CommandOfKind(ItemKind kind);
// The places of the toolbar and of the context menu.
inline constexpr int TOOLBAR_SLOTS = 10;
inline constexpr int CONTEXT_SLOTS = 12;

// Runs command `id` on `target`; false (and nothing done) for ids the tool does not have.
// While a load or a save is busy only the commands that run then are run; the others are
// refused through the session and count as run.
bool RunCommand(CommandTarget& target, int id);

// The row's keys, the first of them the one shown.
QList<QKeySequence> CommandKeys(const CommandRow& row);
// "Open 3DS File (Ctrl+O)": the menu text without its mnemonic, and the shortcut.
QString CommandToolTip(const QString& menuText, const QKeySequence& key);

}  // namespace trivert
