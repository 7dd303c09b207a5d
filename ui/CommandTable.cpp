#include "ui/CommandTable.h"

#include <QRegularExpression>
#include <QUndoStack>
#include <QWidget>
#include <algorithm>

#include "ui/Commands.h"
#include "ui/HelpLauncher.h"
#include "ui/ObjectList.h"
#include "ui/ObjectListPanel.h"
#include "ui/ObjectTableView.h"
#include "ui/SceneSession.h"

namespace trivert {

namespace {

using Key = QKeySequence;
constexpr Key::StandardKey kNone = Key::UnknownKey;
constexpr MenuPlace kFile = MenuPlace::File;
constexpr MenuPlace kOptions = MenuPlace::Options;
constexpr MenuPlace kHelp = MenuPlace::Help;
constexpr MenuPlace kNoMenu = MenuPlace::None;
constexpr ItemKind kPlain = ItemKind::Plain;
constexpr ItemKind kSwitch = ItemKind::Switch;
constexpr ItemKind kList = ItemKind::ListCommand;
constexpr int kOff = NOT_PLACED;
constexpr bool kSep = true;

// clang-format off
constexpr CommandRow COMMANDS[] = {
    // id, text, menu, separator before, kind, standard key, keys, status tip, menu tooltip,
    // toolbar place and image, context menu place, while busy, handler
    {IDM_OPEN, "&Open 3DS File", kFile, false, kPlain, Key::Open, "Ctrl+O",
     "Open a 3D Studio (.3ds), Wavefront OBJ (.obj) or glTF 2.0 (.gltf, .glb) file and list its objects", true,
     1, 1, kOff, false, [](CommandTarget& w) { w.OpenFileCommand(); }},
    {0, "Open &Recent", kFile, false, ItemKind::RecentSubmenu, kNone, nullptr, "Open one of the last files opened", false,
     kOff, 0, kOff, false, nullptr},
    {IDM_RELOAD, "&Reload", kFile, false, kPlain, kNone, "F5",
     "Load the open file again, keeping each object's switches and name", true,
     kOff, 0, kOff, false, [](CommandTarget& w) { w.Session().Reload(); }},
    {IDM_SAVE_ZEB, "Save as ZEB File", kFile, kSep, kPlain, Key::Save, "Ctrl+S",
     "Save the objects marked Add as a binary chunk file (.zeb)", true,
     4, 2, kOff, false, [](CommandTarget& w) { w.Session().SaveFile(OutputKind::Binary); }},
    {IDM_SAVE_INCLUDE, "&Save as C Include File", kFile, false, kPlain, Key::SaveAs, "Ctrl+Shift+S",
     "Save the objects marked Add as a C include file (.h)", true,
     5, 3, kOff, false, [](CommandTarget& w) { w.Session().SaveFile(OutputKind::Include); }},
    {IDM_GENERAL_INFO, "General Info", kFile, kSep, kPlain, kNone, "Ctrl+I",
     "Show the loaded file's path and its object, material, vertex and face counts", true,
     kOff, 0, kOff, false, [](CommandTarget& w) { w.ShowGeneralInfo(); }},
    {IDM_EXIT, "E&xit", kFile, kSep, kPlain, Key::Quit, "Ctrl+Q", "Quit TRIVERT", true,
     kOff, 0, kOff, true, [](CommandTarget& w) { w.Window().close(); }},

    {IDM_SELECT_ALL, "Select All", kOptions, false, kPlain, Key::SelectAll, "Ctrl+A",
     "Select every row of the object list", true,
     kOff, 0, 7, false, [](CommandTarget& w) { w.List().SelectRows(RowSelection::All); }},
    {IDM_SELECT_NONE, "Select None", kOptions, false, kPlain, Key::Deselect, "Ctrl+Shift+A",
     "Clear the selection of the object list", true,
     kOff, 0, 8, false, [](CommandTarget& w) { w.List().SelectRows(RowSelection::None); }},
    {IDM_SELECT_INVERT, "Select Invert", kOptions, false, kPlain, kNone, "Ctrl+Shift+I",
     "Select the rows that are not selected, and clear the others", true,
     kOff, 0, 9, false, [](CommandTarget& w) { w.List().SelectRows(RowSelection::Invert); }},
    {IDM_RESET_WRAP, "Reset Wrap", kOptions, kSep, kPlain, kNone, nullptr, "Set Wrap back to No for every object", true,
     kOff, 0, kOff, false, [](CommandTarget& w) { w.Session().Model().RestoreLoadedSwitch(COLUMN_WRAP); }},
    {IDM_RESET_UVMAP, "Reset UV Map", kOptions, false, kPlain, kNone, nullptr,
     "Set UVMap back to what the file gave: Yes where it holds texture coordinates", true,
     kOff, 0, kOff, false, [](CommandTarget& w) { w.Session().Model().RestoreLoadedSwitch(COLUMN_UVMAP); }},
    {IDM_RESET_ADD, "Reset Add", kOptions, false, kPlain, kNone, nullptr, "Set Add back to Yes for every object", true,
     kOff, 0, kOff, false, [](CommandTarget& w) { w.Session().Model().RestoreLoadedSwitch(COLUMN_ADD); }},
    {IDM_RESET_SWITCHES, "Rese&t Switches", kOptions, false, kPlain, kNone, nullptr,
     "Set every switch and name back to what the scene gives", true,
     kOff, 0, kOff, false, [](CommandTarget& w) { w.Session().ResetSwitches(); }},
    {IDM_UNDO, "&Undo", kOptions, kSep, ItemKind::UndoItem, kNone, "Ctrl+Z",
     "Take back the last switch change or rename", false,
     kOff, 0, kOff, false, [](CommandTarget& w) { w.Session().Model().UndoStack()->undo(); }},
    {IDM_REDO, "&Redo", kOptions, false, ItemKind::RedoItem, kNone, "Ctrl+Shift+Z; Ctrl+Y",
     "Make the last change taken back again", false,
     kOff, 0, kOff, false, [](CommandTarget& w) { w.Session().Model().UndoStack()->redo(); }},
    {IDM_FLIP_WRAP, "&Wrap", kOptions, kSep, kSwitch, kNone, "W",
     "Flip Wrap of each selected row, as a click on the Wrap header does: split the faces that cross the "
     "texture seam", true,
     kOff, 0, 0, false, [](CommandTarget& w) { w.List().FlipSelected(COLUMN_WRAP); }},
    {IDM_FLIP_UVMAP, "&UVMap", kOptions, false, kSwitch, kNone, "U",
     "Flip UVMap of each selected row: export the object with texture coordinates", true,
     kOff, 0, 1, false, [](CommandTarget& w) { w.List().FlipSelected(COLUMN_UVMAP); }},
    {IDM_FLIP_ADD, "&Add", kOptions, false, kSwitch, kNone, "A",
     "Flip Add of each selected row: export the object or leave it out", true,
     kOff, 0, 2, false, [](CommandTarget& w) { w.List().FlipSelected(COLUMN_ADD); }},
    {IDM_RENAME, "Re&name", kOptions, false, kList, kNone, "F2",
     "Rename the current row in the list; the saved files keep the scene's name", true,
     kOff, 0, 4, false, [](CommandTarget& w) { w.ObjectView()->StartRename(w.ObjectView()->RenameRow()); }},
    {IDM_SAVE_SWITCHES, "Sa&ve Switches", kOptions, kSep, kPlain, kNone, nullptr,
     "Save the switches and names beside the scene (ship.3ds: ship.trivert), for the next open and for trivert-cli",
     true, kOff, 0, kOff, false, [](CommandTarget& w) { w.Session().SaveSwitches(); }},
    {IDM_COPY_COMMAND_LINE, "Copy &Command Line", kOptions, false, kPlain, kNone, "Ctrl+Shift+C",
     "Copy the trivert-cli command line that repeats the switches and the saves made since the last load", true,
     kOff, 0, 11, false, [](CommandTarget& w) { w.Session().CopyCommandLine(); }},

    {IDM_HELP, "Help", kHelp, false, kPlain, Key::HelpContents, "F1", "Open the help file, or else the user manual",
     true, 8, 7, kOff, true, [](CommandTarget& w) { w.Help().Open(); }},
    {IDM_ABOUT, "&About...", kHelp, kSep, kPlain, kNone, nullptr, "Show the program's name and version", true,
     kOff, 0, kOff, true, [](CommandTarget& w) { w.Session().Dialogs().RunAboutBox(&w.Window()); }},

    // Outside the menu bar: the last item of Open Recent, and the preview of the list's row
    // (Enter in the list; no shortcut, which would take the Enter typed into a dialog the
    // list opened before that dialog is active).
    {IDM_CLEAR_RECENT, "&Clear Recent Files", kNoMenu, false, ItemKind::RecentClear, kNone, nullptr,
     "Empty the list of recent files", false,
     kOff, 0, kOff, false, [](CommandTarget& w) { w.ClearRecentFilesCommand(); }},
    {0, "&Preview\tEnter", kNoMenu, false, ItemKind::Preview, kNone, nullptr, "Show the object in the preview window", false,
     kOff, 0, 5, false, [](CommandTarget& w) { w.List().ShowPreviewOfCurrentRow(); }},
};
// clang-format on

}  // namespace

std::span<const CommandRow> CommandTable() { return COMMANDS; }

const CommandRow* FindCommand(int id) {
    if (id == 0) return nullptr;
    const auto* row = std::find_if(std::begin(COMMANDS), std::end(COMMANDS), [id](const CommandRow& r) { return r.id == id; });
    return row == std::end(COMMANDS) ? nullptr : row;
}

const CommandRow& CommandOfKind(ItemKind kind) {
    return *std::find_if(std::begin(COMMANDS), std::end(COMMANDS), [kind](const CommandRow& r) { return r.kind == kind; });
}

bool RunCommand(CommandTarget& target, int id) {
    const CommandRow* row = FindCommand(id);
    if ((row == nullptr || !row->whileBusy) && target.Session().RefusedWhileBusy()) return true;
    if (row == nullptr) return false;
    row->run(target);
    return true;
}

QList<QKeySequence> CommandKeys(const CommandRow& row) {
    if (row.standardKey != kNone) {
        const QList<QKeySequence> keys = QKeySequence::keyBindings(row.standardKey);
        if (!keys.isEmpty()) return {keys.first()};
    }
    if (row.keys == nullptr) return {};
    return QKeySequence::listFromString(QString::fromLatin1(row.keys));
}

QString CommandToolTip(const QString& menuText, const QKeySequence& key) {
    QString text = menuText;
    text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    if (!key.isEmpty()) text += QStringLiteral(" (%1)").arg(key.toString(QKeySequence::NativeText));
    return text;
}

}  // namespace trivert
