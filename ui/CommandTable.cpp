/*
 * Holds the command table and the functions that read it. Each row pairs the data for an item with
 * a lambda that captures nothing, so it converts to a plain function pointer and the table can be
 * constexpr. RunCommand is the way in for a command id: it finds the row, lets the session refuse
 * it while busy, then calls the handler on the target. The handlers keep no state here and reach
 * the session, the list and the window through CommandTarget. CommandKeys and CommandToolTip turn
 * a row's key and text columns into what the menus show.
 */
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
#include "ui/SaveTextures.h"
#include "ui/SaveSettingsCommands.h"
#include "ui/SceneSession.h"

namespace trivert {

namespace {

using Key = QKeySequence;
// Marks a row without a standard key; CommandKeys tests for this value and goes straight to the
// row's own key text.
constexpr Key::StandardKey NO_KEY = Key::UnknownKey;
constexpr MenuPlace IN_FILE = MenuPlace::File;
constexpr MenuPlace IN_OPTIONS = MenuPlace::Options;
constexpr MenuPlace IN_HELP = MenuPlace::Help;
// The loop that fills the menu bar visits just File, Options and Help, so rows with this place are
// left out of it; their items are made separately, found by kind.
constexpr MenuPlace NO_MENU = MenuPlace::None;
constexpr ItemKind PLAIN = ItemKind::Plain;
// CommandMenus keeps the items of this kind in an array of three, filled in row order and indexed
// by column. Moving, adding or removing such a row means changing that array and its lookup as
// well.
constexpr ItemKind SWITCH = ItemKind::Switch;
constexpr ItemKind LIST = ItemKind::ListCommand;
constexpr ItemKind SETTING = ItemKind::Setting;
// Slot 0 is a real place (Wrap has it in the context menu), so a row without a place needs -1. The
// toolbar image of an unplaced row is not read, which is why 0 can stand there.
constexpr int UNPLACED = NOT_PLACED;
constexpr bool SEPARATED = true;

// clang-format off
constexpr CommandRow COMMANDS[] = {
    // id, text, menu, separator before, kind, standard key, keys, status tip, menu tooltip,
    // toolbar place and image, context menu place, while busy, handler
    {IDM_OPEN, "&Open 3DS File", IN_FILE, false, PLAIN, Key::Open, "Ctrl+O",
     "Open a 3D Studio (.3ds), Wavefront OBJ (.obj) or glTF 2.0 (.gltf, .glb) file and list its objects", true,
     1, 1, UNPLACED, false, [](CommandTarget& w) { w.OpenFileCommand(); }},
    {0, "Open &Recent", IN_FILE, false, ItemKind::RecentSubmenu, NO_KEY, nullptr, "Open one of the last files opened", false,
     UNPLACED, 0, UNPLACED, false, nullptr},
    {IDM_RELOAD, "&Reload", IN_FILE, false, PLAIN, NO_KEY, "F5",
     "Load the open file again, keeping each object's switches and name", true,
     UNPLACED, 0, UNPLACED, false, [](CommandTarget& w) { w.Session().Reload(); }},
    {IDM_SAVE_ZEB, "Save as ZEB File", IN_FILE, SEPARATED, PLAIN, Key::Save, "Ctrl+S",
     "Save the objects marked Add as a binary chunk file (.zeb)", true,
     4, 2, UNPLACED, false, [](CommandTarget& w) { w.Session().SaveFile(OutputKind::Binary); }},
    {IDM_SAVE_INCLUDE, "&Save as C Include File", IN_FILE, false, PLAIN, Key::SaveAs, "Ctrl+Shift+S",
     "Save the objects marked Add as a C include file (.h)", true,
     5, 3, UNPLACED, false, [](CommandTarget& w) { w.Session().SaveFile(OutputKind::Include); }},
    {IDM_GENERAL_INFO, "General Info", IN_FILE, SEPARATED, PLAIN, NO_KEY, "Ctrl+I",
     "Show the loaded file's path and its object, material, vertex and face counts", true,
     UNPLACED, 0, UNPLACED, false, [](CommandTarget& w) { w.ShowGeneralInfo(); }},
    {IDM_EXIT, "E&xit", IN_FILE, SEPARATED, PLAIN, Key::Quit, "Ctrl+Q", "Quit TRIVERT", true,
     UNPLACED, 0, UNPLACED, true, [](CommandTarget& w) { w.Window().close(); }},

    {IDM_SELECT_ALL, "Select All", IN_OPTIONS, false, PLAIN, Key::SelectAll, "Ctrl+A",
     "Select every row of the object list", true,
     UNPLACED, 0, 7, false, [](CommandTarget& w) { w.List().SelectRows(RowSelection::All); }},
    {IDM_SELECT_NONE, "Select None", IN_OPTIONS, false, PLAIN, Key::Deselect, "Ctrl+Shift+A",
     "Clear the selection of the object list", true,
     UNPLACED, 0, 8, false, [](CommandTarget& w) { w.List().SelectRows(RowSelection::None); }},
    {IDM_SELECT_INVERT, "Select Invert", IN_OPTIONS, false, PLAIN, NO_KEY, "Ctrl+Shift+I",
     "Select the rows that are not selected, and clear the others", true,
     UNPLACED, 0, 9, false, [](CommandTarget& w) { w.List().SelectRows(RowSelection::Invert); }},
    {IDM_RESET_WRAP, "Reset Wrap", IN_OPTIONS, SEPARATED, PLAIN, NO_KEY, nullptr, "Set Wrap back to No for every object", true,
     UNPLACED, 0, UNPLACED, false, [](CommandTarget& w) { w.Session().Model().RestoreLoadedSwitch(COLUMN_WRAP); }},
    {IDM_RESET_UVMAP, "Reset UV Map", IN_OPTIONS, false, PLAIN, NO_KEY, nullptr,
     "Set UVMap back to what the file gave: Yes where it holds texture coordinates", true,
     UNPLACED, 0, UNPLACED, false, [](CommandTarget& w) { w.Session().Model().RestoreLoadedSwitch(COLUMN_UVMAP); }},
    {IDM_RESET_ADD, "Reset Add", IN_OPTIONS, false, PLAIN, NO_KEY, nullptr, "Set Add back to Yes for every object", true,
     UNPLACED, 0, UNPLACED, false, [](CommandTarget& w) { w.Session().Model().RestoreLoadedSwitch(COLUMN_ADD); }},
    {IDM_RESET_SWITCHES, "Rese&t Switches", IN_OPTIONS, false, PLAIN, NO_KEY, nullptr,
     "Set every switch and name back to what the scene gives", true,
     UNPLACED, 0, UNPLACED, false, [](CommandTarget& w) { w.Session().ResetSwitches(); }},
    {IDM_UNDO, "&Undo", IN_OPTIONS, SEPARATED, ItemKind::UndoItem, NO_KEY, "Ctrl+Z",
     "Take back the last switch change or rename", false,
     UNPLACED, 0, UNPLACED, false, [](CommandTarget& w) { w.Session().Model().UndoStack()->undo(); }},
    {IDM_REDO, "&Redo", IN_OPTIONS, false, ItemKind::RedoItem, NO_KEY, "Ctrl+Shift+Z; Ctrl+Y",
     "Make the last change taken back again", false,
     UNPLACED, 0, UNPLACED, false, [](CommandTarget& w) { w.Session().Model().UndoStack()->redo(); }},
    {IDM_FLIP_WRAP, "&Wrap", IN_OPTIONS, SEPARATED, SWITCH, NO_KEY, "W",
     "Flip Wrap of each selected row, as a click on the Wrap header does: split the faces that cross the "
     "texture seam", true,
     UNPLACED, 0, 0, false, [](CommandTarget& w) { w.List().FlipSelected(COLUMN_WRAP); }},
    {IDM_FLIP_UVMAP, "&UVMap", IN_OPTIONS, false, SWITCH, NO_KEY, "U",
     "Flip UVMap of each selected row: export the object with texture coordinates", true,
     UNPLACED, 0, 1, false, [](CommandTarget& w) { w.List().FlipSelected(COLUMN_UVMAP); }},
    {IDM_FLIP_ADD, "&Add", IN_OPTIONS, false, SWITCH, NO_KEY, "A",
     "Flip Add of each selected row: export the object or leave it out", true,
     UNPLACED, 0, 2, false, [](CommandTarget& w) { w.List().FlipSelected(COLUMN_ADD); }},
    {IDM_RENAME, "Re&name", IN_OPTIONS, false, LIST, NO_KEY, "F2",
     "Rename the current row in the list; the saved files keep the scene's name", true,
     UNPLACED, 0, 4, false, [](CommandTarget& w) { w.ObjectView()->StartRename(w.ObjectView()->RenameRow()); }},
    {IDM_SAVE_SWITCHES, "Sa&ve Switches", IN_OPTIONS, SEPARATED, PLAIN, NO_KEY, nullptr,
     "Save the switches and names beside the scene (ship.3ds: ship.trivert), for the next open and for trivert-cli",
     true, UNPLACED, 0, UNPLACED, false, [](CommandTarget& w) { w.Session().SaveSwitches(); }},
    {IDM_COPY_COMMAND_LINE, "Copy &Command Line", IN_OPTIONS, false, PLAIN, NO_KEY, "Ctrl+Shift+C",
     "Copy the trivert-cli command line that repeats the switches and the saves made since the last load", true,
     UNPLACED, 0, 11, false, [](CommandTarget& w) { w.Session().CopyCommandLine(); }},
    // The settings of every save, which the switches file keeps too.
    {IDM_OPTIMIZE, "&Optimize for GPU", IN_OPTIONS, SEPARATED, SETTING, NO_KEY, nullptr,
     "Save each object's faces and vertices in the order a GPU's vertex cache draws fastest (trivert-cli "
     "--optimize)", true,
     UNPLACED, 0, UNPLACED, false, [](CommandTarget& w) { ToggleOptimizeOrder(w.Session()); }},
    {IDM_INCLUDE_PREFIX, "Include &Prefix...", IN_OPTIONS, false, PLAIN, NO_KEY, nullptr,
     "Set the text in front of every name the C include file defines, so that several scenes go into one "
     "program (trivert-cli --prefix)", true,
     UNPLACED, 0, UNPLACED, false, [](CommandTarget& w) { AskIncludePrefix(w.Session(), &w.Window()); }},
    {IDM_WRITE_TEXTURES, "Write Te&xtures Beside Saves", IN_OPTIONS, SEPARATED, ItemKind::SaveSetting, NO_KEY, nullptr,
     "Also write the pictures that the saved objects' materials name into the folder of each saved file", true,
     UNPLACED, 0, UNPLACED, false, [](CommandTarget&) { FlipSaveSetting(IDM_WRITE_TEXTURES); }},

    {IDM_HELP, "Help", IN_HELP, false, PLAIN, Key::HelpContents, "F1", "Open the help file, or else the user manual",
     true, 8, 7, UNPLACED, true, [](CommandTarget& w) { w.Help().Open(); }},
    {IDM_ABOUT, "&About...", IN_HELP, SEPARATED, PLAIN, NO_KEY, nullptr, "Show the program's name and version", true,
     UNPLACED, 0, UNPLACED, true, [](CommandTarget& w) { w.Session().Dialogs().RunAboutBox(&w.Window()); }},

    // Outside the menu bar: the last item of Open Recent, and the preview of the list's row
    // (Enter in the list; no shortcut, which would take the Enter typed into a dialog the
    // list opened before that dialog is active).
    {IDM_CLEAR_RECENT, "&Clear Recent Files", NO_MENU, false, ItemKind::RecentClear, NO_KEY, nullptr,
     "Empty the list of recent files", false,
     UNPLACED, 0, UNPLACED, false, [](CommandTarget& w) { w.ClearRecentFilesCommand(); }},
    {0, "&Preview\tEnter", NO_MENU, false, ItemKind::Preview, NO_KEY, nullptr, "Show the object in the preview window", false,
     UNPLACED, 0, 5, false, [](CommandTarget& w) { w.List().ShowPreviewOfCurrentRow(); }},
};
// clang-format on

}  // namespace

// The span refers to a static array, so row pointers and references taken from it stay valid for
// the life of the program; the menu code relies on this in its preview handler. The row order is
// also the item order within each menu.
std::span<const CommandRow> CommandTable() {
    return COMMANDS;
}

// A linear search for the row with this id.
const CommandRow* FindCommand(int id) {
    // Two rows, Open Recent and the preview, share id 0. Without this test a lookup of 0 would
    // return Open Recent, whose handler is null.
    if (id == 0) return nullptr;
    const auto* row =
        std::find_if(std::begin(COMMANDS), std::end(COMMANDS), [id](const CommandRow& r) { return r.id == id; });
    return row == std::end(COMMANDS) ? nullptr : row;
}

// The result is dereferenced without a check for the end of the table, so a kind passed here must
// have a row. For a kind with several rows the first wins: Plain would give the Open row. The menu
// code asks for RecentClear and Preview, which have one row each.
const CommandRow& CommandOfKind(ItemKind kind) {
    return *std::find_if(std::begin(COMMANDS), std::end(COMMANDS),
                         [kind](const CommandRow& r) { return r.kind == kind; });
}

// The result says whether the id was dealt with, not whether the handler succeeded: a refused
// command and a finished one both return true.
bool RunCommand(CommandTarget& target, int id) {
    const CommandRow* row = FindCommand(id);
    // The busy test comes before the test for an unknown id, so an unknown id also returns true
    // when the session refuses it, and false otherwise. Rows marked whileBusy (Exit, Help and
    // About) skip the session's check altogether and run straight away.
    if ((row == nullptr || !row->whileBusy) && target.Session().RefusedWhileBusy()) return true;
    if (row == nullptr) return false;
    // The handler cannot be null here: the one row without a handler has id 0, which FindCommand
    // does not return.
    row->run(target);
    return true;
}

// Works out the keys in two steps: the platform's binding for the standard key, then the row's own
// text. A row with neither gives an empty list, from which callers read value(0) as an empty key
// sequence.
QList<QKeySequence> CommandKeys(const CommandRow& row) {
    if (row.standardKey != NO_KEY) {
        const QList<QKeySequence> keys = QKeySequence::keyBindings(row.standardKey);
        // A platform may bind several keys to one standard action; just the first is taken. When
        // it binds none, as can happen with Save As, control falls through to the row's text, here
        // Ctrl+Shift+S.
        if (!keys.isEmpty()) return {keys.first()};
    }
    // Must come before the conversion below, as rows such as Reset Wrap have no key text at all.
    if (row.keys == nullptr) return {};
    // The list form splits at semicolons, so "Ctrl+Shift+Z; Ctrl+Y" gives two separate shortcuts.
    // Read as a single sequence, it would not give two alternatives.
    return QKeySequence::listFromString(QString::fromLatin1(row.keys));
}

// Builds the tooltip from the text and the key it is given, so the caller decides which of several
// keys is shown.
QString CommandToolTip(const QString& menuText, const QKeySequence& key) {
    QString text = menuText;
    // Removes an ampersand unless another one follows it. "Rese&t Switches" becomes "Reset
    // Switches", while in a doubled pair the first stays and the second goes, so "A && B" becomes
    // "A & B", as a menu would draw it.
    text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    // Without a key the brackets are left out too. NativeText writes the key the way the platform
    // shows it, so the tooltip agrees with the menu, for example with symbols on macOS.
    if (!key.isEmpty()) text += QStringLiteral(" (%1)").arg(key.toString(QKeySequence::NativeText));
    return text;
}

}  // namespace trivert
