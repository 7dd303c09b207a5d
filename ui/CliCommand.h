// The trivert-cli command line that repeats what the user did in the window since the last
// load: the switches, then the saves in their order, each word quoted for a POSIX shell.
#pragma once

#include <QString>
#include <string>
#include <vector>

#include "scene/SceneStore.h"
#include "ui/Commands.h"

namespace trivert {

// The three switches of one object.
struct SwitchState {
    int Wrap = 0;
    int UVMap = 0;
    int Add = 1;
    bool operator==(const SwitchState&) const = default;
};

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
};

struct CliCommand {
    // False: the saves cannot be repeated by one call; `command` is empty and
    // `explanation` says which switches changed between which saves.
    bool reproducible = false;
    QString command;
    // Reproducible, but the switches changed after the last save are not in the command:
    // what they are. Empty otherwise.
    QString explanation;
};

// The command for the store as loaded from store.LoadedFileName and the saves made since.
// trivert-cli sets every switch before its first save, so one call repeats the saves only
// when all of them were made with the same switches. Without saves, the command sets the
// current switches and saves nothing. Failed saves are left out of the command (their
// switches still count). The input path is made absolute. Objects are named by their name where that is unambiguous, else
// by index; every word is quoted for a POSIX shell.
CliCommand BuildCliCommand(const SceneStore& store, const std::vector<SaveRecord>& saves,
                           const QString& program = QStringLiteral("trivert-cli"));

// `text` as one word for a POSIX shell: unchanged when it holds only safe characters,
// else in single quotes.
QString ShellQuote(const QString& text);

}  // namespace trivert
