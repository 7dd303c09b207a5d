// The wording of the main window's status bar: what each load, save and command reports, and
// the loaded file's totals. Pure functions of what happened, so that they can be checked
// without a window.
#pragma once

#include <QString>
#include <QStringList>
#include <string>
#include <utility>
#include <vector>

#include "scene/IoResult.h"
#include "scene/SceneStore.h"
#include "ui/CliCommand.h"
#include "ui/Commands.h"

namespace trivert {

// One message of the status line: its text, whether it warns, and the text of its tooltip
// (the whole text when empty).
struct StatusMessage {
    StatusMessage(QString text = QString(), bool warning = false, QString toolTip = QString())
        : text(std::move(text)), warning(warning), toolTip(std::move(toolTip)) {}

    QString text;
    bool warning = false;
    QString toolTip;
};

// The first message, before anything was opened.
StatusMessage StartupStatus();
// "3 objects  ·  1 material  ·  12 vertices  ·  8 faces", or "No file loaded".
QString TotalsText(const SceneStore& store);
// "Nothing to save: open a .3ds file first." for `verb` "save".
StatusMessage NothingLoadedStatus(const QString& verb);
// A load or a save that has begun: "Writing /m/ship.h…" for `doing` "Writing".
StatusMessage WorkStartedStatus(const QString& doing, const QString& path);
// A command refused while a load or a save runs; `work` is the indicator's text.
StatusMessage BusyStatus(const QString& work);

// An open that succeeded: the path, what the load left out, what happened to the switches
// file beside it (`switchesNote`), and a file cut short.
StatusMessage OpenedStatus(const QString& path, const IoResult& result, const QString& switchesNote,
                           bool switchesRefused);
// An open refused before anything was loaded (a path too long).
StatusMessage RefusedStatus(const QString& verb, const QString& path, const IoResult& result);
// A load for `verb` ("open", "reload") that failed or was cancelled: `failure` is the error
// box's text with its reason, `openReason` what the system says now of a file it cannot open.
// A file cut short that the user chose not to open (`verb` "open" or "reload").
StatusMessage CutShortKeptStatus(const QString& verb, const QString& path);
StatusMessage FailedLoadStatus(const QString& verb, const QString& path, const IoResult& result, const QString& failure,
                               const QString& openReason);
// A reload that succeeded; `vanished` names the objects no longer in the scene.
StatusMessage ReloadedStatus(const QString& path, const std::vector<std::string>& vanished, const IoResult& result);

// What a save's writing ended with.
struct SaveOutcome {
    OutputKind kind = OutputKind::Include;
    QString path;
    double milliseconds = 0;
    bool fileExists = false;  // a file is at `path` now
    qint64 fileSize = 0;
    QString failure;  // the error box's text with its reason
};
StatusMessage SaveStatus(const SceneStore& store, const SaveOutcome& outcome, const IoResult& result);

// Copy Command Line: what was copied, and what the command does not repeat.
StatusMessage CopiedStatus(const CliCommand& command);

// Save Switches and Reset Switches.
// `kept`: where the refused file that was there before is kept; empty when none was.
StatusMessage SwitchesSavedStatus(const QString& path, const QString& kept = QString());
StatusMessage SwitchesNotSavedStatus(const QString& path, const QString& failure);
StatusMessage SwitchesResetStatus();

// A recent file that is gone, taken off the list.
StatusMessage RecentFileGoneStatus(const QString& path);
// Why a drop of `count` items (`name` the one dropped) opens nothing.
QString DropRefusedText(qsizetype count, const QString& name);

// Help: neither the help file at `helpPath` nor the user manual was found; the manual being
// opened, opened by the desktop, or shown in a window of the application.
StatusMessage HelpNotFoundStatus(const QString& helpPath);
StatusMessage ManualOpeningStatus(const QString& manual);
StatusMessage ManualOpenedStatus(const QString& manual);
StatusMessage ManualInWindowStatus(const QString& manual);

}  // namespace trivert
