// What the switches file beside the scene holds, against what the list shows: the file in
// play (applied on open or last saved), the rows as it last saw them, and whether the rows
// changed since.
#pragma once

#include <QString>
#include <string>

#include "scene/RowEdits.h"
#include "scene/SceneStore.h"
#include "ui/CliCommand.h"

namespace trivert {

class SavedSwitches {
public:
    // Applies the switches file beside the scene at `scenePath`, just loaded into `loaded`, if
    // there is one; what the status bar says about it (empty without one). `refused`: it was
    // there but not applied (never half applied).
    QString ApplyBeside(SceneStore& loaded, const QString& scenePath, bool& refused);
    // A scene was shown: its rows count as saved.
    void SceneShown(const SceneStore& store);
    // Writes the switches file of the loaded scene; false when it could not be written. A
    // file there that was refused on open is first kept as NAME.trivert~ (in `kept`; the
    // save fails when it cannot be kept), so the user's lines are never lost.
    bool Save(const SceneStore& store, QString* kept = nullptr);
    // After a reload: the rows carried over by object name from `from` to `to`, the ones on
    // screen or, when `discarded`, the saved ones, and so the settings of every save. What
    // counts as saved moves over too.
    CarriedEdits CarryOver(const SceneStore& from, SceneStore& to, bool discarded);
    // Whether switches, names or the settings of every save changed since the switches file
    // was last saved or applied, or else since the load.
    bool HasUnsavedChanges(const SceneStore& store) const;
    // The switches file in play; empty when none.
    const QString& File() const { return file_; }
    // The file in play and its switches, for Copy Command Line.
    SwitchesInPlay InPlay() const;

private:
    // The rows as the switches file was last saved or applied, or else as loaded.
    RowEdits savedEdits_;
    // The settings of every save then: vertex cache order, and the include file's prefix.
    int savedOptimize_ = 0;
    std::string savedPrefix_;
    // A reload dropped objects that the switches file changes: the file needs saving again.
    bool stale_ = false;
    // The switches file in play and the switches it gives; an empty path: none.
    QString file_;
    SwitchSnapshot fileSwitches_;
    // The switches file that was refused on open, as the bytes of its path; empty when none.
    std::string refused_;
};

// The switches file of the scene at `scenePath` (ship.3ds: ship.trivert).
QString SwitchesPathOf(const QString& scenePath);

}  // namespace trivert
