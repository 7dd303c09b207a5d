// trivert-cli's command line, option by option, in one table that every part naming an
// option reads: trivert-cli's parser and its --help, the switches files' reader and writer,
// and the desktop application's Copy Command Line.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "scene/Switch.h"

namespace trivert {

// What an option does.
enum class CliOption {
    Help,
    Version,
    Input,
    Info,
    List,
    Switches,
    Wrap,
    NoWrap,
    UVMap,
    NoUVMap,
    Add,
    Skip,
    Include,
    Zeb,
    Rename,
    Textures,
    Report,
    Render,
    Textured,
    AsWritten,
    NoSeams,
    Flat,
    Normals,
    Optimize,
    Prefix,
    Progress,
};

// How the command line takes an option.
enum class OptionForm {
    HelpFlag,     // prints --help and ends the program
    VersionFlag,  // prints the version and ends the program
    Positional,   // a word without an option name (INPUT)
    Flag,         // no value; may be given more than once
    Once,         // one value, given at most once
    Step,         // one value per use; every use is a step, run in command-line order
    PairStep,     // two values per use; every use is a step, run in command-line order
};

// What a switch option does: gives `which` the value `value` (0 or 1).
struct SwitchSetting {
    Switch which;
    int value;
};

struct OptionEntry {
    CliOption option;
    OptionForm form;
    const char* name;                                  // "--wrap"; the positional's name, "INPUT"
    const char* shortName;                             // "-h", or "" for none
    const char* valueName;                             // "SEL", "OBJECT NAME"; "" for none
    const char* help;                                  // the option's text in --help
    bool inSwitchesFile;                               // whether a switches file may hold it
    std::optional<SwitchSetting> sets = std::nullopt;  // the switch a switch option sets
    // What a use without all its values lacks: the words after "<name> needs " in the message.
    const char* needs = "";
};

inline constexpr const char* SELECTION_NEEDED = "a selection: all, or object indices and names separated by commas";

// In the order --help lists them. A switches file holds the rows marked for it, and writes
// the switch options in this order.
inline constexpr OptionEntry CLI_OPTIONS[] = {
    {CliOption::Help, OptionForm::HelpFlag, "--help", "-h", "", "Print this help and exit", false},
    {CliOption::Version, OptionForm::VersionFlag, "--version", "", "", "Print the version and exit", false},
    {CliOption::Input, OptionForm::Positional, "INPUT", "", "",
     "The scene to convert: a 3D Studio .3ds file, a Wavefront .obj file (with its .mtl) or a glTF 2.0 .gltf or "
     ".glb file",
     false},
    {CliOption::Info, OptionForm::Flag, "--info", "", "",
     "Print the loaded path, an empty line, then the object, material, vertex and face counts", false},
    {CliOption::List, OptionForm::Flag, "--list", "", "",
     "Print one tab-separated line per object: index, name, material, vertices, faces, Wrap, UVMap, Add", false},
    {CliOption::Switches, OptionForm::Once, "--switches", "", "FILE",
     "Apply the switches file FILE (one switch option per line, as the desktop application saves it beside the "
     "scene) before the switch options of the command line",
     false},
    {CliOption::Wrap, OptionForm::Step, "--wrap", "", "SEL", "Set Wrap for the selected objects", true,
     SwitchSetting{Switch::Wrap, 1}, SELECTION_NEEDED},
    {CliOption::NoWrap, OptionForm::Step, "--no-wrap", "", "SEL", "Clear Wrap for the selected objects", true,
     SwitchSetting{Switch::Wrap, 0}, SELECTION_NEEDED},
    {CliOption::UVMap, OptionForm::Step, "--uvmap", "", "SEL", "Set UVMap for the selected objects", true,
     SwitchSetting{Switch::UVMap, 1}, SELECTION_NEEDED},
    {CliOption::NoUVMap, OptionForm::Step, "--no-uvmap", "", "SEL", "Clear UVMap for the selected objects", true,
     SwitchSetting{Switch::UVMap, 0}, SELECTION_NEEDED},
    {CliOption::Add, OptionForm::Step, "--add", "", "SEL", "Set Add (export) for the selected objects", true,
     SwitchSetting{Switch::Add, 1}, SELECTION_NEEDED},
    {CliOption::Skip, OptionForm::Step, "--skip", "", "SEL", "Clear Add for the selected objects", true,
     SwitchSetting{Switch::Add, 0}, SELECTION_NEEDED},
    {CliOption::Include, OptionForm::Step, "--include", "", "PATH", "Save as C include file", false},
    {CliOption::Zeb, OptionForm::Step, "--zeb", "", "PATH", "Save as binary chunk file", false},
    {CliOption::Rename, OptionForm::PairStep, "--rename", "", "OBJECT NAME",
     "Give OBJECT the list name NAME, as the desktop application does; the saved files keep the scene's name", true,
     std::nullopt, "an object and a name"},
    {CliOption::Textures, OptionForm::Once, "--textures", "", "DIR",
     "After the saves, copy the picture that each material of the written objects names into DIR (made when "
     "missing) under exactly that name: the image embedded in INPUT, or the file found beside INPUT (any letter "
     "case, other image extensions), byte for byte. A picture found nowhere, or a name that is no plain file name, "
     "is skipped with a warning",
     false},
    {CliOption::Report, OptionForm::Once, "--report", "", "FILE",
     "Write a JSON report of the run into FILE: the input, the counts, each object with its C names, material and "
     "texture, each save, the pictures copied, the warnings and what was left out; written even when the load or a "
     "save fails",
     false},
    {CliOption::Render, OptionForm::PairStep, "--render", "", "OBJECT PNG",
     "Draw the object's preview (640 x 480, lit by its vertex normals, seam faces marked) into a PNG picture", false,
     std::nullopt, "an object and a picture path"},
    {CliOption::Textured, OptionForm::Flag, "--textured", "", "",
     "--render draws the object textured with its material's image, looked up beside INPUT (any letter case, other "
     "image extensions), or a numbered checker when none is found",
     false},
    {CliOption::AsWritten, OptionForm::Flag, "--as-written", "", "",
     "--render draws the object as the next save writes it: seams split on a copy when Wrap and UVMap are set, "
     "untextured when UVMap is off",
     false},
    {CliOption::NoSeams, OptionForm::Flag, "--no-seams", "", "",
     "--render leaves the faces that cross the texture seam unmarked", false},
    {CliOption::Flat, OptionForm::Flag, "--flat", "", "",
     "--render lights each face by its own plane instead of by the vertex normals the saves write", false},
    {CliOption::Normals, OptionForm::Flag, "--normals", "", "",
     "--render draws the vertex normals the saves write as short lines from their vertices", false},
    // Settings of every save, which a switches file keeps with the scene too.
    {CliOption::Optimize, OptionForm::Flag, "--optimize", "", "",
     "Every save puts each written object's faces in the order a GPU's vertex cache draws fastest, then its "
     "vertices in the order the faces first use them: the same triangles in another order",
     true},
    {CliOption::Prefix, OptionForm::Once, "--prefix", "", "NAME",
     "Every include file save puts NAME in front of each name the file defines (upper-cased for the #define "
     "constants), so that the include files of several scenes go into one program; NAME is the start of a C "
     "identifier: a letter or _, then letters, digits and _",
     true, std::nullopt, "a name"},
    {CliOption::Progress, OptionForm::Flag, "--progress", "", "",
     "Show on standard error how far the load and each save have come while they run, and at the end one line with "
     "the files read and written (bytes, objects) and the time taken",
     false},
};

// The row of `option`.
const OptionEntry& EntryOf(CliOption option);

// "--wrap", ..., "INPUT".
inline const char* OptionName(CliOption option) {
    return EntryOf(option).name;
}

// The option named `word` ("--wrap", "-h"); null for a word no option has and for the
// positional's name.
const OptionEntry* FindOption(std::string_view word);

// How many values one use of an option of `form` takes: 0, 1 or 2.
int ValueCount(OptionForm form);

// The message for a use of `entry` without all its values: its name, " needs ", its `needs`.
std::string MissingValuesText(const OptionEntry& entry);

// The options a switches file may hold, for a sentence: "--wrap, --no-wrap, ... and --rename".
std::string SwitchesFileOptionsText();

}  // namespace trivert
