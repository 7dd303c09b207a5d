// Switches files: the switches and list names of a scene as a small text file beside it
// (ship.3ds -> ship.trivert), one trivert-cli option per line, for instance
//
//   # Switches of ship.3ds for trivert-cli --switches and the TRIVERT desktop application.
//   --wrap HULL,3
//   --no-uvmap all
//   --skip LENS
//   --rename HULL 'Main hull'
//   --optimize
//   --prefix ship_
//
// Words are split as a POSIX shell splits them ('single' and "double" quotes, backslashes);
// a word that begins with # starts a comment; blank lines are passed by. trivert-cli and
// the desktop application both read and write them through this header.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "scene/CliOptions.h"
#include "scene/RowEdits.h"
#include "scene/SceneStore.h"

namespace trivert {

// Whether `action` is a setting of every save rather than of objects: --optimize and
// --prefix. Their steps select no object; --prefix's NAME is the step's `selection`.
bool IsSaveSetting(CliOption action);

// One switch option (an option a switches file may hold): its action, the objects it selects ("all", indices and
// names), and for
// --rename the new name. `line` is the line of the switches file it came from, 0 when it
// came from elsewhere (trivert-cli's command line).
struct SwitchStep {
    CliOption action = CliOption::Wrap;
    std::string selection;
    std::string name;
    int line = 0;
};

// Why a switches file or a switch option was refused; `line` as in SwitchStep.
struct SwitchesError {
    int line = 0;
    std::string reason;
};

// Reads every line of a switches file. Returns false, with the first bad line and what is
// wrong with it, when a line is not one switch option with its value(s).
bool ParseSwitches(std::string_view text, std::vector<SwitchStep>& steps, SwitchesError& error);

// The objects `step` selects in `store`; false with `reason` when its selection names an
// object the store does not hold, or a --rename selects other than one object.
bool ResolveSwitchStep(const SceneStore& store, const SwitchStep& step, std::vector<int>& objects, std::string& reason);

// Sets the switch (or the name) of each of `objects` as `step` asks, or the save setting.
void ApplySwitchStep(SceneStore& store, const SwitchStep& step, const std::vector<int>& objects);

// Resolves every step first, then applies them in order: a step that names no object leaves
// the store untouched and is reported in `error`.
bool ApplySwitchSteps(SceneStore& store, const std::vector<SwitchStep>& steps, SwitchesError& error);

// One option of a command line or a switches file: "--wrap" with "HULL,3".
struct OptionLine {
    std::string option;
    std::string selection;
};

// The options that turn the switches `from` into `to` (by object index), in the order of
// CLI_OPTIONS (--wrap, --no-wrap, --uvmap, --no-uvmap, --add, --skip); objects named by
// ObjectWord.
std::vector<OptionLine> SwitchChanges(const SceneStore& store, const std::vector<SwitchState>& from,
                                      const std::vector<SwitchState>& to);

// The switches file for the rows of `store` as they are now: a comment naming the scene,
// then the options that turn the rows a load gives into these, then the save settings that
// are not as a load leaves them (--optimize, --prefix).
std::string SwitchesText(const SceneStore& store);

// The switches file of the scene at `scenePath`: the same folder and name, ".trivert" in
// place of the name's extension (ship.3ds -> ship.trivert, ship -> ship.trivert).
std::string SwitchesPathFor(std::string_view scenePath);

// Reads the file at `path`; false with `reason` when it cannot be read or is too large to be
// a switches file.
bool ReadSwitchesFile(const std::string& path, std::string& text, std::string& reason);

// Writes `text` to `path` whole or not at all (an earlier file stays when writing fails),
// flushed to the disk before it takes the earlier file's place: the switches are the user's
// own work, which a power cut must not take. `error`, when given, gets the system's code of
// a failure (0 when it had none).
bool WriteSwitchesFile(const std::string& path, std::string_view text, int* error = nullptr);

// Where a switches file that was refused is kept before a new one is written over it:
// ship.trivert -> ship.trivert~.
std::string KeptSwitchesPathFor(std::string_view path);

// Copies the file at `path`, whatever it holds, to KeptSwitchesPathFor(path), whole and
// flushed; false when it cannot be read or the copy cannot be written.
bool KeepSwitchesFile(const std::string& path);

// `word` as one word for a POSIX shell and for ParseSwitches: unchanged when it holds only
// safe characters, else in single quotes.
std::string QuoteWord(std::string_view word);

}  // namespace trivert
