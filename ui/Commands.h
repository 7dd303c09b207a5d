// Command ids, resource numbers, the two save commands and the texts of the main window.
// What each command is and where it shows: CommandTable.h.
#pragma once

#include <iterator>

namespace trivert {

// Resource numbers.
inline constexpr int IDI_MAIN = 101;         // window icon
inline constexpr int IDI_ABOUT = 104;        // icon in the About box
inline constexpr int IDR_MAIN_MENU = 107;    // the main menu
inline constexpr int IDB_TOOLBAR = 108;      // toolbar image strip
inline constexpr int IDC_TOOLBAR = 108;      // toolbar control id
inline constexpr int IDC_OBJECT_LIST = 107;  // object list control id

// Command ids of the menu and toolbar.
enum CommandId : int {
    IDM_OPEN = 101,
    IDM_SAVE_INCLUDE = 102,
    IDM_EXIT = 40006,
    IDM_ABOUT = 40007,
    IDM_SAVE_ZEB = 40008,
    IDM_SELECT_ALL = 40015,
    IDM_SELECT_NONE = 40016,
    IDM_SELECT_INVERT = 40017,
    IDM_RESET_WRAP = 40018,
    IDM_RESET_UVMAP = 40020,
    IDM_GENERAL_INFO = 40021,
    IDM_RESET_ADD = 40022,
    IDM_HELP = 40024,
    IDM_FLIP_WRAP = 40101,
    IDM_FLIP_UVMAP = 40102,
    IDM_FLIP_ADD = 40103,
    IDM_COPY_COMMAND_LINE = 40104,
    IDM_CLEAR_RECENT = 40105,
    IDM_RELOAD = 40106,
    IDM_UNDO = 40107,
    IDM_REDO = 40108,
    IDM_RENAME = 40109,
    IDM_SAVE_SWITCHES = 40110,
    IDM_RESET_SWITCHES = 40111,
    IDM_WRITE_TEXTURES = 40120,
    IDM_OPTIMIZE = 40112,
    IDM_INCLUDE_PREFIX = 40113,
};

// The toolbar strip (bitmap 108).
inline constexpr int TOOLBAR_IMAGE_COUNT = 12;  // images declared for the strip
inline constexpr int TOOLBAR_IMAGE_WIDTH = 16;
inline constexpr int TOOLBAR_STRIP_WIDTH = 144;
inline constexpr int TOOLBAR_STRIP_HEIGHT = 15;
inline constexpr int TOOLBAR_BAND_HEIGHT = 28;  // the object list starts below this band

// The two save commands.
enum class OutputKind { Include, Binary };

struct SaveKindInfo {
    OutputKind kind;
    int command;
    const char* extension;
    const char* filterDescription;
    const char* filterPattern;
};

inline constexpr SaveKindInfo SAVE_KINDS[] = {
    {OutputKind::Include, IDM_SAVE_INCLUDE, ".h", "Include File (*.h)", "*.h"},
    {OutputKind::Binary, IDM_SAVE_ZEB, ".zeb", "ZEB Binary File (*.zeb)", "*.zeb"},
};

inline constexpr const char* MAIN_WINDOW_TITLE = "3DS to ZEB Data Translation";
// After a successful load the title is this, then the loaded path.
inline constexpr const char* LOADED_TITLE_PREFIX = "ZEB Data Translation -  ";
inline constexpr const char* MAIN_WINDOW_CLASS = "MainWClass";
inline constexpr const char* OPEN_DIALOG_TITLE = "Open a 3DStudio File";
inline constexpr const char* OPEN_FILTER_DESCRIPTION = "3D Studio data file (*.3ds)";
inline constexpr const char* OPEN_FILTER_PATTERN = "*.3ds";
// The open dialog's filters after the first: the other formats read, every format read at
// once (the dialog matches the names in any letter case), and any file (a file that begins as
// a 3D Studio file is one, whatever its name).
inline constexpr const char* OPEN_MODEL_FILTER = "Wavefront OBJ and glTF 2.0 (*.obj *.gltf *.glb)";
inline constexpr const char* OPEN_SCENE_FILTER = "All supported scenes (*.3ds *.obj *.gltf *.glb)";
inline constexpr const char* OPEN_ANY_FILTER = "All files (*)";
// The extensions of the files the desktop opens when they are dropped on the window.
inline constexpr const char* OPEN_EXTENSIONS[] = {"3ds", "obj", "gltf", "glb"};
inline constexpr const char* SAVE_DIALOG_TITLE = "Save as ZEB include file";
inline constexpr const char* GENERAL_INFO_TITLE = "3DS File Information";
inline constexpr const char* ABOUT_TITLE = "About";
inline constexpr const char* HELP_FILE_NAME = "trivert.hlp";
inline constexpr const char* HELP_FAILED_TEXT = "Can't open the help file";
inline constexpr const char* USER_MANUAL_NAME = "manual.html";
inline constexpr int RECENT_FILES_MAX = 8;

}  // namespace trivert
