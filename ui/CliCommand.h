// The trivert-cli command line that repeats what the user did in the window since the last
// load: the switches, then the saves in their order, each word quoted for a POSIX shell.
#pragma once

#include <QString>
#include <QStringList>
#include <string>
#include <vector>

#include "scene/RowEdits.h"
#include "scene/SceneStore.h"
#include "ui/Commands.h"

namespace trivert {

// The switches of every loaded object, in object order.
using SwitchSnapshot = std::vector<SwitchState>;
SwitchSnapshot TakeSwitches(const SceneStore& store);

// One save whose writer ran: its kind, its path, whether the writer reported a failure, and
// the switches it was made with.
struct SaveRecord {
    OutputKind kind = OutputKind::Include;
    std::string path;
    bool failed = false;
    SwitchSnapshot switches;
    // The folder the save wrote the pictures of its objects into (Write Textures Beside
    // Saves); empty when it wrote none.
    std::string texturesFolder;
};

// The switches file the scene's switches come from: the one applied when the scene was
// opened or the one last saved, with the switches it gave. An empty path: none.
struct SwitchesInPlay {
    std::string path;
    SwitchSnapshot switches;
};

struct CliCommand {
    // False when some saves are not in the command: they were made with other switches than
    // the command sets (`notRepeated` names them, `explanation` says what changed).
    bool reproducible = false;
    QString command;
    // What the command does not repeat: switches changed after the last save, or saves made
    // with other switches. Empty when it repeats everything.
    QString explanation;
    // The saves left out, as "save 1 (a.h)".
    QStringList notRepeated;
    // The command repeats the saves, but not switch changes made after the last of them.
    bool changedAfterSaves = false;
    // Folders the saves wrote pictures into that the command's --textures does not.
    QStringList texturesLeftOut;
};

// The command for the store as loaded from store.LoadedFileName and the saves made since.
// trivert-cli sets every switch before its first save, so one call repeats the saves only
// when all of them were made with the same switches; then the command sets those switches
// and makes every save. When the switches changed between saves, the command sets the
// current switches and makes only the saves made with them. Without saves, the command sets
// the current switches and saves nothing. With a switches file in play the command applies
// it (--switches) and sets only the switches that differ from it. Failed saves are left out
// of the command (their switches still count). The input path and the switches file are
// made absolute. Saves that wrote their pictures beside them add --textures with the folder
// of the last of them; trivert-cli writes them into one folder, so pictures written into
// other folders as well are named in the explanation. Objects are named by their name where
// that is unambiguous, else by index; every word is quoted for a POSIX shell.
CliCommand BuildCliCommand(const SceneStore& store, const std::vector<SaveRecord>& saves,
                           const SwitchesInPlay& switchesFile = {},
                           const QString& program = QStringLiteral("trivert-cli"));

// `text` as one word for a POSIX shell: unchanged when it holds only safe characters,
// else in single quotes.
QString ShellQuote(const QString& text);

}  // namespace trivert
