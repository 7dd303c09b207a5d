/*
 * Turns the outcomes of loads, saves and commands into the text of the status line. Each function
 * builds a StatusMessage from its arguments, the second value marking a warning, and keeps nothing
 * between calls. Paths pass through Native for display, and counts through CountText. Where
 * several things went wrong or need telling, the order of the tests decides which is reported, or
 * in which order the parts follow one another.
 */
#include "ui/StatusText.h"

#include <QDir>
#include <QKeySequence>
#include <QLocale>
#include <algorithm>

#include "scene/StoreQueries.h"
#include "ui/IncludeNameNotes.h"

namespace trivert {

namespace {

// For display only: on Windows the slashes become backslashes, elsewhere the path stays as it is.
QString Native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

QString Grouped(qint64 value) {
    // The locale is fixed so that the number matches the English text whatever the desktop's
    // language: 1234567 becomes 1,234,567.
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(value);
}

// "1 object", "3 objects".
QString CountText(long long count, const char* singular, const char* plural) {
    return QString::number(count) + QLatin1Char(' ') + QString::fromLatin1(count == 1 ? singular : plural);
}

QString CutShortNote(const IoResult& result) {
    // Dereferences the optional without a test, so callers must first check that CutShortFile()
    // holds a value.
    return QString::fromStdString(CutShortText(*result.CutShortFile()));
}

// The include file's names that differ from the scene's: the first few in the status line,
// every one in its tooltip.
QString NameNotes(const std::vector<std::string>& notes, QString* all) {
    // With five notes the line shows the first three and then "and 2 more", while `all` receives
    // the five. `all` must not be null.
    constexpr std::size_t SHOWN = 3;
    QStringList shown;
    QStringList every;
    for (const std::string& note : notes) {
        every << QString::fromStdString(note);
        if (shown.size() < static_cast<qsizetype>(SHOWN)) shown << every.back();
    }
    if (notes.size() > SHOWN) shown << QStringLiteral("and %1 more").arg(notes.size() - SHOWN);
    *all = QStringLiteral("To compile as C, the include file names: ") + every.join(QStringLiteral("; "));
    return QStringLiteral("To compile as C, the include file names: ") + shown.join(QStringLiteral("; "));
}

}  // namespace

StatusMessage StartupStatus() {
    return {QStringLiteral("Open a .3ds, .obj, .gltf or .glb file (%1), drop one on the window, or pick a recent one.")
                .arg(QKeySequence(QKeySequence::Open).toString(QKeySequence::NativeText))};
}

QString TotalsText(const SceneStore& store) {
    // The flag decides, not the counts, so a loaded scene without objects still reads "0 objects"
    // and so on.
    if (store.FileLoaded == 0) return QStringLiteral("No file loaded");
    return QStringList({CountText(store.ObjectCount, "object", "objects"),
                        CountText(store.MaterialCount, "material", "materials"),
                        CountText(store.TotalVertices, "vertex", "vertices"),
                        CountText(store.TotalFaces, "face", "faces")})
        .join(QStringLiteral("  \u00b7  "));
}

StatusMessage NothingLoadedStatus(const QString& verb) {
    return {QStringLiteral("Nothing to %1: open a .3ds file first.").arg(verb), true};
}

StatusMessage WorkStartedStatus(const QString& doing, const QString& path) {
    // Both values go into one arg call, which fills the places in a single pass; with chained
    // calls, a path that itself holds "%2" would be filled in as well.
    return {QStringLiteral("%1 %2…").arg(doing, Native(path))};
}

StatusMessage BusyStatus(const QString& work) {
    return {QStringLiteral("%1 — wait until it is done, or cancel it.").arg(work), true};
}

StatusMessage OpenedStatus(const QString& path, const IoResult& result, const QString& switchesNote,
                           bool switchesRefused) {
    // What the load left out, the switches file, and a file cut short follow the path.
    const QString detail = QString::fromStdString(result.Detail());
    // The parts are appended rather than put into one pattern because each may be absent. A result
    // with all of them reads "Opened ship.3ds; detail; switches note, but cut-short note".
    QString text = QStringLiteral("Opened %1").arg(Native(path));
    if (!detail.isEmpty()) text += QStringLiteral("; ") + detail;
    if (!switchesNote.isEmpty()) text += QStringLiteral("; ") + switchesNote;
    if (result.CutShortFile()) text += QStringLiteral(", but ") + CutShortNote(result);
    // A switches note alone does not make this a warning, since it may report a success;
    // `switchesRefused` tells the two apart.
    return {text, !detail.isEmpty() || switchesRefused || result.CutShortFile().has_value()};
}

StatusMessage RefusedStatus(const QString& verb, const QString& path, const IoResult& result) {
    return {QStringLiteral("Could not %1 %2: %3").arg(verb, Native(path), QString::fromLatin1(result.Message())), true};
}

StatusMessage CutShortKeptStatus(const QString& verb, const QString& path) {
    return {QStringLiteral("Did not %1 %2: the file is cut short; the scene on screen stays as it was.")
                .arg(verb, Native(path)),
            true};
}

StatusMessage FailedLoadStatus(const QString& verb, const QString& path, const IoResult& result, const QString& failure,
                               const QString& openReason) {
    // Cancelling is tested first because it is the user's choice and no error: `failure` and
    // `openReason` are then left out.
    if (result.Status() == IoStatus::Cancelled) {
        return {
            QStringLiteral("Cancelled: did not %1 %2; the scene on screen stays as it was.").arg(verb, Native(path)),
            true};
    }
    QString text = QStringLiteral("Could not %1 %2: %3").arg(verb, Native(path), failure);
    // The reason gets an arg call of its own, on its own pattern, so a percent sign in the text
    // built so far is not taken for a place to fill.
    if (!openReason.isEmpty()) text += QStringLiteral(" (%1)").arg(openReason);
    if (result.CutShortFile()) text += QStringLiteral("; ") + CutShortNote(result);
    return {text, true};
}

StatusMessage ReloadedStatus(const QString& path, const std::vector<std::string>& vanished, const IoResult& result) {
    QString text = QStringLiteral("Reloaded %1").arg(Native(path));
    // Objects gone since the last load make a successful reload a warning, as their switches and
    // names have nothing left to apply to.
    if (!vanished.empty()) {
        QStringList names;
        for (const std::string& name : vanished) names << QString::fromStdString(name);
        text += QStringLiteral("; no longer in the scene: %1").arg(names.join(QStringLiteral(", ")));
    }
    if (result.CutShortFile()) text += QStringLiteral(", but ") + CutShortNote(result);
    return {text, !vanished.empty() || result.CutShortFile().has_value()};
}

namespace {

// A save of either kind, or of the switches, that failed: `shown` is the path as the user reads it.
StatusMessage CouldNotSave(const QString& shown, const QString& failure) {
    // `shown` goes in as given, so callers convert the path with Native first.
    return {QStringLiteral("Could not save %1: %2").arg(shown, failure), true};
}

}  // namespace

StatusMessage SaveStatus(const SceneStore& store, const SaveOutcome& outcome, const IoResult& result) {
    const QString path = Native(outcome.path);
    // This count is also the end of the row scan further down. Having no objects is reported
    // before the writer's result is looked at.
    const int objects = LiveObjectCount(store);
    if (objects == 0)
        return {QStringLiteral("Nothing saved: no objects are loaded, so %1 was not written.").arg(path), true};
    if (result.Status() == IoStatus::Cancelled) {
        // `fileExists` describes the disk after the cancelled save, so a file found there is the
        // earlier one, and the user is told that it survived.
        return {outcome.fileExists
                    ? QStringLiteral("Save cancelled: %1 was not written; the earlier file is kept.").arg(path)
                    : QStringLiteral("Save cancelled: %1 was not written.").arg(path),
                true};
    }
    // From here on the save succeeded, and the size and time in `outcome` can be shown.
    if (!result.Ok()) return CouldNotSave(path, outcome.failure);
    const double ms = outcome.milliseconds;
    // Short times keep one decimal so that they do not round to 0: 0.42 gives "0.4", while 152.6
    // gives "153".
    const QString time = ms < 10 ? QString::number(ms, 'f', 1) : QString::number(qRound64(ms));
    StatusMessage message{QStringLiteral("Saved %1: %2 bytes in %3 ms").arg(path, Grouped(outcome.fileSize), time)};
    // Only the first `objects` rows are in use. The file was written all the same, so the message
    // still says Saved but becomes a warning.
    if (std::none_of(store.Rows, store.Rows + objects, [](const ObjectRow& row) { return row.Add != 0; })) {
        message.text += QStringLiteral(". No object is marked Add, so the file holds no mesh");
        message.warning = true;
    }
    // The tooltip must be copied before the name notes are added: from here the two texts part,
    // the line getting the shortened list and the tooltip the whole one.
    message.toolTip = message.text;
    // Only the include file renames things to suit C, so the other kind of output has no notes to
    // give.
    if (outcome.kind == OutputKind::Include) {
        const std::vector<std::string> notes = IncludeNameNotes(store);
        if (!notes.empty()) {
            QString all;
            message.text += QStringLiteral(". ") + NameNotes(notes, &all);
            message.toolTip += QStringLiteral(". ") + all;
        }
    }
    return message;
}

StatusMessage CopiedStatus(const CliCommand& command) {
    // An empty explanation means that the command repeats everything, so the line can show the
    // command itself.
    if (command.explanation.isEmpty()) return {QStringLiteral("Copied: ") + command.command};
    // The cases run from the gravest down, and only the first that holds is told. A save that
    // cannot be repeated therefore hides a later switch change.
    if (!command.reproducible) {
        return {
            QStringLiteral("Copied the command line of the current switches; it does not repeat %1, made with other "
                           "switches.")
                .arg(command.notRepeated.join(QStringLiteral(", "))),
            true};
    }
    if (command.changedAfterSaves) {
        return {
            QStringLiteral("Copied the command line of the saves; the switch changes made after them are not in it."),
            true};
    }
    // Reached by elimination: an explanation was given and neither case above holds, which leaves
    // the picture folders. A new kind of explanation needs its own test before this one.
    return {QStringLiteral("Copied the command line of the saves; it writes the pictures into one folder, not also "
                           "into %1.")
                .arg(command.texturesLeftOut.join(QStringLiteral(", "))),
            true};
}

StatusMessage SwitchesSavedStatus(const QString& path, const QString& kept) {
    // When a refused file was kept aside, the save still worked, but the message warns so that the
    // user notices where the old file went.
    if (kept.isEmpty()) return {QStringLiteral("Saved the switches to %1").arg(Native(path))};
    return {QStringLiteral("Saved the switches to %1; the file that was refused on open is kept as %2")
                .arg(Native(path), Native(kept)),
            true};
}

StatusMessage SwitchesNotSavedStatus(const QString& path, const QString& failure) {
    return CouldNotSave(Native(path), failure);
}

StatusMessage SwitchesResetStatus() {
    return {QStringLiteral("Every switch and name is back to what the scene gives; Undo takes it back.")};
}

StatusMessage RecentFileGoneStatus(const QString& path) {
    return {QStringLiteral("%1 no longer exists; taken off the recent files.").arg(Native(path)), true};
}

QString DropRefusedText(qsizetype count, const QString& name) {
    // With several items `name` is not used, since no single one is to blame. Both texts are plain
    // strings, not status messages, so the caller chooses how to show them.
    if (count > 1) return QStringLiteral("Drop one file at a time; %1 items were dropped.").arg(count);
    return QStringLiteral(
               "%1 is not a .3ds file. Drop a 3D Studio (.3ds), Wavefront OBJ (.obj) or glTF 2.0 "
               "(.gltf, .glb) file to open it.")
        .arg(name);
}

StatusMessage HelpNotFoundStatus(const QString& helpPath) {
    // The help file's path is shown in full, but the manual only by its name, as it is looked for
    // in more than one folder.
    return {QStringLiteral("Neither %1 nor the user manual (%2) was found.")
                .arg(Native(helpPath), QString::fromLatin1(USER_MANUAL_NAME)),
            true};
}

StatusMessage ManualOpeningStatus(const QString& manual) {
    return {QStringLiteral("Opening the user manual: %1").arg(Native(manual))};
}

StatusMessage ManualOpenedStatus(const QString& manual) {
    return {QStringLiteral("Opened the user manual: %1").arg(Native(manual))};
}

StatusMessage ManualInWindowStatus(const QString& manual) {
    // Not marked as a warning, because the manual is still shown, only by other means.
    return {QStringLiteral("No program of the desktop opens %1, so it is shown in a window here.").arg(Native(manual))};
}

}  // namespace trivert
