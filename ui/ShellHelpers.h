// Small pieces of the desktop shell that need no window: the default save name, what the
// include file names otherwise than the scene, where the user manual lies, the file named on the
// command line, the settings store, and shell quoting.
#pragma once

#include <QSettings>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scene/SceneStore.h"

namespace trivert {

// The proposed save name: `loaded` without the extension of its file name (cut at the last
// '.' of the last path component; a name without one, or whose only '.' leads it, is kept
// whole), followed by `extension`. Folders with dots in their names stay as they are.
std::string DefaultSaveName(std::string_view loaded, std::string_view extension);

// What the C include file of `store` names otherwise than the scene does, so that every name
// compiles: each material whose constant is not M_ and its name, each exported object whose
// constant is not its name in upper case, and each exported object that names a material
// the table lacks (it refers to M_NULL). Materials in table order, then objects in index order.
std::vector<std::string> IncludeNameNotes(const SceneStore& store);

// The user manual: the first of `candidates` that is a readable file, or an empty string.
QString FirstReadableFile(const QStringList& candidates);

// Where the manual is looked for, in this order: beside the program, in docs/ beside it,
// in the installed documentation folder relative to the program (../share/doc/trivert),
// and in `sourceDocs` (the source tree's docs/ folder, for a development build) when given.
QStringList ManualCandidates(const QString& programDir, const QString& sourceDocs);

// The .3ds file named on the command line (the first positional argument), if any.
// `arguments` starts with the program name, as QCoreApplication::arguments() does.
std::optional<QString> StartupFile(const QStringList& arguments);

// The settings of the desktop application (recent files, folders, window place): one
// INI file in the user's configuration folder.
std::unique_ptr<QSettings> AppSettings();

// `text` as one word for a POSIX shell: unchanged when it holds only safe characters,
// else in single quotes.
QString ShellQuote(const QString& text);

// "1 object", "3 objects".
QString CountText(long long count, const char* singular, const char* plural);

}  // namespace trivert
