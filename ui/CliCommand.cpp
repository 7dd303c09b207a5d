/*
 * Builds a shell command that repeats the saves made since the scene was loaded, and explains what
 * it cannot repeat. BuildCliCommand compares snapshots of the switches: those of the saves with
 * one another, to choose the set the command will use, then that set with the loaded or file-given
 * state, to find the options needed. The same snapshots decide which saves and picture folders go
 * in. The helpers turn differences into either command words or sentences for the user, and the
 * store is only read.
 */
#include "ui/CliCommand.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>

#include "scene/CliOptions.h"
#include "scene/StoreQueries.h"
#include "scene/Switch.h"
#include "scene/SwitchesFile.h"

namespace trivert {

namespace {

constexpr int MAX_LISTED_CHANGES = 8;

QString ObjectName(const SceneStore& store, int i) {
    return QString::fromUtf8(TextView(store.Objects[i].Name));
}

QString Describe(const SceneStore& store, int i) {
    return QStringLiteral("\"%1\" (object %2)").arg(ObjectName(store, i)).arg(i);
}

QString YesNo(int value) {
    return QString::fromLatin1(value != 0 ? "Yes" : "No");
}

// One line per switch that differs between `from` and `to`.
QStringList Changes(const SceneStore& store, const SwitchSnapshot& from, const SwitchSnapshot& to) {
    QStringList lines;
    // Only objects present in both snapshots are compared, so snapshots of unequal length cannot
    // be read past their end.
    const std::size_t n = std::min(from.size(), to.size());
    for (std::size_t i = 0; i < n; ++i) {
        const int object = static_cast<int>(i);
        for (const Switch which : ALL_SWITCHES) {
            const int before = SwitchField(from[i], which);
            const int after = SwitchField(to[i], which);
            // Compares on and off, not the stored numbers: 1 and 2 count as the same, 0 and 1 as a
            // change.
            if ((before != 0) == (after != 0)) continue;
            lines << QStringLiteral("%1 of %2: %3 to %4")
                         .arg(QString::fromLatin1(SwitchName(which)), Describe(store, object), YesNo(before),
                              YesNo(after));
        }
    }
    if (lines.size() > MAX_LISTED_CHANGES) {
        // Taken before the list is cut: 11 changes leave 8 lines and "and 3 more".
        const qsizetype more = lines.size() - MAX_LISTED_CHANGES;
        lines = lines.mid(0, MAX_LISTED_CHANGES);
        lines << QStringLiteral("and %1 more").arg(more);
    }
    return lines;
}

// Numbers saves from 1 and drops the folder: index 0 with a path ending in out/a.h gives "save 1
// (a.h)".
QString SaveName(const SaveRecord& save, std::size_t index) {
    return QStringLiteral("save %1 (%2)").arg(index + 1).arg(QFileInfo(QString::fromStdString(save.path)).fileName());
}

// The switch options that turn `from` into `to`, as words.
QStringList SwitchOptions(const SceneStore& store, const SwitchSnapshot& from, const SwitchSnapshot& to) {
    QStringList words;
    for (const OptionLine& line : SwitchChanges(store, from, to)) {
        words << QString::fromStdString(line.option) << ShellQuote(QString::fromStdString(line.selection));
    }
    return words;
}

// The starting point for the switch options when no switches file is in play: the switches as the
// load gave them, not as they are now.
SwitchSnapshot LoadedSwitches(const SceneStore& store) {
    SwitchSnapshot snapshot;
    for (const RowEdit& edit : LoadedRowEdits(store)) snapshot.push_back(edit.Switches);
    return snapshot;
}

// What changed between saves made with different switches, save by save.
QStringList ChangesBetweenSaves(const SceneStore& store, const std::vector<SaveRecord>& saves) {
    // Compares neighbours only, so an empty result means that all saves share one set of switches;
    // BuildCliCommand relies on that. Failed saves take part as well. Switches going from A to B
    // and back to A give two sections.
    QStringList lines;
    for (std::size_t k = 1; k < saves.size(); ++k) {
        if (saves[k].switches == saves[k - 1].switches) continue;
        lines << QStringLiteral("Between %1 and %2:").arg(SaveName(saves[k - 1], k - 1), SaveName(saves[k], k));
        for (const QString& line : Changes(store, saves[k - 1].switches, saves[k].switches)) lines << "  " + line;
    }
    return lines;
}

QString Absolute(const std::string& path) {
    return QFileInfo(QString::fromStdString(path)).absoluteFilePath();
}

// The folders that the saves the command repeats wrote their pictures into, each once, the
// last save's last.
QStringList TextureFolders(const std::vector<SaveRecord>& saves, const SwitchSnapshot& used) {
    QStringList folders;
    for (const SaveRecord& save : saves) {
        if (save.failed || save.switches != used || save.texturesFolder.empty()) continue;
        const QString folder = QString::fromStdString(save.texturesFolder);
        // Removing before appending moves a repeated folder to the end: a, b, a becomes b, a. The
        // last entry is therefore the folder of the latest matching save, which --textures gets.
        folders.removeAll(folder);
        folders << folder;
    }
    return folders;
}

// What the command says of pictures it writes into `kept` but not into `leftOut` as well.
QString TextureFoldersNote(const QString& kept, const QStringList& leftOut) {
    if (leftOut.isEmpty()) return QString();
    return QStringLiteral(
               "trivert-cli writes the pictures into one folder: the command writes them into %1, not "
               "also into %2.")
        .arg(kept, leftOut.join(QStringLiteral(", ")));
}

}  // namespace

QString ShellQuote(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return QString::fromStdString(
        QuoteWord(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))));
}

SwitchSnapshot TakeSwitches(const SceneStore& store) {
    SwitchSnapshot snapshot;
    for (int i = 0; i < LiveObjectCount(store); ++i) {
        SwitchState& state = snapshot.emplace_back();
        // Stored as 0 or 1, so that comparing two snapshots with == does not see a difference
        // between two nonzero values that both mean on.
        for (const Switch which : ALL_SWITCHES) SwitchField(state, which) = SwitchField(store.Rows[i], which) != 0;
    }
    return snapshot;
}

// The settings of every save that are not as a load leaves them: --optimize, --prefix NAME.
QStringList SaveSettingOptions(const SceneStore& store) {
    QStringList words;
    if (store.OptimizeOrder != 0) words << QString::fromLatin1(OptionName(CliOption::Optimize));
    if (!store.IncludePrefix.empty()) {
        words << QString::fromLatin1(OptionName(CliOption::Prefix))
              << ShellQuote(QString::fromStdString(store.IncludePrefix));
    }
    return words;
}

// Puts the words together in a fixed order: program, switches file, switch options, save settings,
// saves, picture folder and, last, the scene file. The explanation is written afterwards from the
// same comparisons.
CliCommand BuildCliCommand(const SceneStore& store, const std::vector<SaveRecord>& saves,
                           const SwitchesInPlay& switchesFile, const QString& program) {
    CliCommand result;
    const SwitchSnapshot current = TakeSwitches(store);
    // Decides which switches the command sets. Two saves made with A and a current state B leave
    // this empty, so the command sets A and repeats both. Saves made with A and then B, with B
    // still current, fill it, so the command sets B and repeats only the second.
    const QStringList between = ChangesBetweenSaves(store, saves);
    // One set of switches for every save when it can be; else the current switches, and the
    // saves made with them.
    const SwitchSnapshot& used = saves.empty() || !between.isEmpty() ? current : saves.front().switches;
    const bool inPlay = !switchesFile.path.empty();
    QStringList words = {ShellQuote(program)};
    if (inPlay)
        words << QString::fromLatin1(OptionName(CliOption::Switches)) << ShellQuote(Absolute(switchesFile.path));
    // Only differences from the starting point become options. With a switches file that is what
    // the file gave, since --switches already brings those values in.
    words << SwitchOptions(store, inPlay ? switchesFile.switches : LoadedSwitches(store), used);
    words << SaveSettingOptions(store);
    for (std::size_t k = 0; k < saves.size(); ++k) {
        const SaveRecord& save = saves[k];
        // Tested before the failure check, so a failed save made with other switches is still
        // named in notRepeated, while a failed one with matching switches is passed over without a
        // word.
        if (save.switches != used) {
            result.notRepeated << SaveName(save, k);
            continue;
        }
        if (save.failed) continue;
        words << QString::fromLatin1(OptionName(save.kind == OutputKind::Include ? CliOption::Include : CliOption::Zeb))
              << ShellQuote(QString::fromStdString(save.path));
    }
    const QStringList folders = TextureFolders(saves, used);
    if (!folders.isEmpty()) words << QString::fromLatin1(OptionName(CliOption::Textures)) << ShellQuote(folders.back());
    // Absolute, so that the command works from any folder (a file named on the program's
    // command line may have been given relative).
    words << ShellQuote(QFileInfo(QString::fromUtf8(TextView(store.LoadedFileName))).absoluteFilePath());
    // Speaks only of saves left out because of their switches. It stays true with no saves at all,
    // after later switch changes, or when picture folders are left out.
    result.reproducible = result.notRepeated.isEmpty();
    result.command = words.join(QLatin1Char(' '));
    // Here the saves hold at least two different sets of switches, and the current one can match
    // only one of them, so notRepeated has at least one name to list.
    if (!between.isEmpty()) {
        result.explanation = QStringLiteral(
                                 "The switches were changed between two saves. trivert-cli sets every switch "
                                 "before its first save, so one call cannot make all these files again:\n\n") +
                             between.join(QLatin1Char('\n')) +
                             QStringLiteral("\n\nThe command line sets the current switches and leaves out %1.")
                                 .arg(result.notRepeated.join(QStringLiteral(", ")));
    } else if (!saves.empty() && current != used) {
        // Reached only when the saves agree with one another, so the command sets their switches
        // and the current ones are described as later changes.
        result.changedAfterSaves = true;
        result.explanation = QStringLiteral(
                                 "The command line makes the saves again; these changes made after the "
                                 "last save are not in it:\n\n") +
                             Changes(store, used, current).join(QLatin1Char('\n'));
    }
    // With folders a, b and c, the command writes into c, and a and b are listed here.
    if (folders.size() > 1) result.texturesLeftOut = folders.mid(0, folders.size() - 1);
    const QString note = TextureFoldersNote(folders.isEmpty() ? QString() : folders.back(), result.texturesLeftOut);
    // The note can stand alone or follow either explanation above, in which case a blank line
    // parts them.
    if (!note.isEmpty())
        result.explanation += (result.explanation.isEmpty() ? QString() : QStringLiteral("\n\n")) + note;
    return result;
}

}  // namespace trivert
