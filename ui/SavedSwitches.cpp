/*
 * Keeps a baseline of row edits, vertex order and prefix, and finds unsaved changes by comparing
 * the store with it. On open, ApplyBeside changes the loaded store first and SceneShown then takes
 * the baseline from it, so applied switches count as saved. Save moves the baseline once the file
 * is written; CarryOver maps it and the user's edits onto a reloaded store. The file in play and
 * the path of a refused one are tracked beside it.
 */
#include "ui/SavedSwitches.h"

#include <QFile>
#include <QFileInfo>
#include <string>

#include "scene/StoreQueries.h"
#include "scene/SwitchesFile.h"

namespace trivert {

namespace {

QString FileName(const QString& path) {
    return QFileInfo(path).fileName();
}

QString FromBytes(const std::string& bytes) {
    return QFile::decodeName(QByteArray::fromStdString(bytes));
}

std::string ToBytes(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// The switches file of the scene at `scenePath`, as the bytes of its path.
std::string SwitchesBytesOf(const QString& scenePath) {
    return SwitchesPathFor(ToBytes(scenePath));
}

SwitchSnapshot SwitchesOf(const RowEdits& edits) {
    SwitchSnapshot switches;
    for (const RowEdit& edit : edits) switches.push_back(edit.Switches);
    return switches;
}

}  // namespace

QString SwitchesPathOf(const QString& scenePath) {
    return FromBytes(SwitchesBytesOf(scenePath));
}

QString SavedSwitches::ApplyBeside(SceneStore& loaded, const QString& scenePath, bool& refused) {
    refused = false;
    // Cleared before the first return, so a scene without a switches file does not inherit the
    // previous scene's.
    refused_.clear();
    file_.clear();
    fileSwitches_.clear();
    const std::string path = SwitchesBytesOf(scenePath);
    const QString shown = FromBytes(path);
    if (!QFileInfo(shown).isFile()) return QString();
    std::string text;
    std::vector<SwitchStep> steps;
    SwitchesError error;
    if (!ReadSwitchesFile(path, text, error.reason)) {
        error.line = 0;
    } else if (ParseSwitches(text, steps, error) && ApplySwitchSteps(loaded, steps, error)) {
        file_ = shown;
        fileSwitches_ = TakeSwitches(loaded);
        return QStringLiteral("applied the switches of %1").arg(FileName(shown));
    }
    // Never half applied: ApplySwitchSteps changes nothing when a line is refused.
    refused = true;
    refused_ = path;
    const QString where =
        error.line > 0 ? QStringLiteral("%1, line %2").arg(FileName(shown)).arg(error.line) : FileName(shown);
    return QStringLiteral("did not apply the switches file: %1: %2").arg(where, QString::fromStdString(error.reason));
}

void SavedSwitches::SceneShown(const SceneStore& store) {
    savedEdits_ = TakeRowEdits(store);
    savedOptimize_ = store.OptimizeOrder;
    savedPrefix_ = store.IncludePrefix;
    stale_ = false;
}

bool SavedSwitches::Save(const SceneStore& store, QString* kept) {
    const std::string path = SwitchesBytesOf(QFile::decodeName(store.LoadedFileName));
    const QString shown = FromBytes(path);
    // The refused file holds the user's lines: a copy of it stays before it is written over.
    const bool keep = path == refused_ && QFileInfo(shown).isFile();
    // When the copy fails, nothing is written and refused_ stays set, so the next Save tries to
    // keep the file again.
    if (keep && !KeepSwitchesFile(path)) return false;
    // A failed write returns before the baseline moves, so the changes still count as unsaved.
    if (!WriteSwitchesFile(path, SwitchesText(store))) return false;
    if (keep && kept != nullptr) *kept = FromBytes(KeptSwitchesPathFor(path));
    refused_.clear();
    savedEdits_ = TakeRowEdits(store);
    savedOptimize_ = store.OptimizeOrder;
    savedPrefix_ = store.IncludePrefix;
    stale_ = false;
    file_ = shown;
    fileSwitches_ = TakeSwitches(store);
    return true;
}

CarriedEdits SavedSwitches::CarryOver(const SceneStore& from, SceneStore& to, bool discarded) {
    // Each object keeps, by its name, what the user changed.
    const CarriedEdits carried = CarryEditsByName(from, discarded ? savedEdits_ : TakeRowEdits(from), to);
    // The baseline is matched to the new rows as well, while `to` still holds them as loaded;
    // edits that were unsaved before the reload then still differ from it.
    const CarriedEdits saved = CarryEditsByName(from, savedEdits_, to);
    for (std::size_t i = 0; i < carried.edits.size(); ++i) PutRowEdit(to, static_cast<int>(i), carried.edits[i]);
    // The saved values stay as they are: an order saved as 0, set to 1 and carried over still
    // counts as unsaved.
    to.OptimizeOrder = discarded ? savedOptimize_ : from.OptimizeOrder;
    to.IncludePrefix = discarded ? savedPrefix_ : from.IncludePrefix;
    savedEdits_ = saved.edits;
    // The switches file still names objects that are gone: it wants saving again.
    stale_ = !file_.isEmpty() && saved.vanishedEdited;
    if (!file_.isEmpty()) fileSwitches_ = SwitchesOf(saved.edits);
    return carried;
}

bool SavedSwitches::HasUnsavedChanges(const SceneStore& store) const {
    // stale_ counts by itself, since a dropped object has no row left that could differ from the
    // baseline.
    return store.FileLoaded != 0 && (stale_ || TakeRowEdits(store) != savedEdits_ ||
                                     store.OptimizeOrder != savedOptimize_ || store.IncludePrefix != savedPrefix_);
}

SwitchesInPlay SavedSwitches::InPlay() const {
    return SwitchesInPlay{file_.isEmpty() ? std::string() : QFile::encodeName(file_).toStdString(), fileSwitches_};
}

}  // namespace trivert
