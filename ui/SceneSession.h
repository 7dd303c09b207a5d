// The scene the desktop works on, beside the windows that show it: the store and its list
// model (with the undo history of the rows), the loaded file and the watch on it, the
// switches file beside it and the unsaved changes, the saves made since the load, and the
// loads and saves that run in the background. It makes no widgets: the windows observe its
// signals and ask it to act.
//
// A load goes into a store of its own, which takes the place of the shown one only when the
// load succeeds, so a failed open changes nothing. Reload keeps every object's switches and
// name by object name.
#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "load/LoadScene.h"
#include "scene/IoResult.h"
#include "scene/SceneStore.h"
#include "ui/BackgroundWork.h"
#include "ui/CliCommand.h"
#include "ui/Commands.h"
#include "ui/ObjectList.h"
#include "ui/SavedSwitches.h"
#include "ui/IoFailure.h"
#include "ui/StatusText.h"
#include "ui/UserDialogs.h"

class QWidget;

namespace trivert {

class SceneSession : public QObject {
    Q_OBJECT
public:
    // `dialogs` answers the file dialogs and message boxes; null means Qt's own.
    // The session belongs to `owner`, the window that owns the dialogs it shows.
    explicit SceneSession(std::unique_ptr<UserDialogs> dialogs, QWidget* owner);

    SceneStore& Store() { return *store_; }
    ObjectListModel& Model() { return model_; }
    // The load or save running in the background, its progress and its Cancel button.
    BackgroundWork* Work() { return &work_; }
    UserDialogs& Dialogs() { return *dialogs_; }

    // Loads `path` as File > Open does once its dialog is confirmed.
    void OpenPath(const QString& path);
    // Asks for the file to save as `kind` and writes it.
    void SaveFile(OutputKind kind);
    // Loads the open file again, keeping every object's switches and name by object name.
    void Reload();
    // Writes the switches file beside the scene (ship.trivert); false when nothing was written.
    bool SaveSwitches();
    // Every switch and name back to what the scene gives, as one step that Undo takes back.
    void ResetSwitches();
    // Copies the trivert-cli command line that repeats the switches and the saves made since
    // the last load.
    void CopyCommandLine();

    bool HasUnsavedChanges() const { return switches_.HasUnsavedChanges(*store_); }
    // The switches file in play: the one applied on open or last saved; empty when none.
    const QString& SwitchesFile() const { return switches_.File(); }
    // Asks whether to save the switches before they would be lost by `what` ("opening
    // another file"); false when the user cancels (or saving failed). `discarded` tells
    // whether the user chose to drop them.
    bool ConfirmUnsavedChanges(const QString& what, bool* discarded = nullptr);
    // True, with a word in the status bar, while a load or a save runs.
    bool RefusedWhileBusy();

signals:
    // Before the unsaved changes are looked at: a name being typed is to be taken as typed.
    void CommitPendingEdits();
    // A load took the place of the shown scene.
    void SceneShown();
    void UnsavedChanged();
    // The loaded file changed on disk, went or came back; `text` says which, `present`
    // whether it is there to reload.
    void LoadedFileChanged(const QString& text, bool present);
    void Status(const trivert::StatusMessage& message);

private:
    // Loads `path` into a store of its own on a thread of its own, then runs `then` here
    // with the loaded scene; a failure is shown in its error box first, and a cancelled load
    // comes without a store.
    void LoadScene(const QString& path, std::function<void(LoadedScene&)> then);
    void FinishOpen(const QString& path, LoadedScene& loaded);
    void FinishReload(const QString& path, bool discarded, LoadedScene& loaded);
    // `loaded` takes the place of the shown store (keeping the output paths of the saves)
    // and is watched; a new scene's rows count as saved.
    void ShowLoadedScene(std::unique_ptr<SceneStore> loaded, bool newScene);
    // Writes the scene to `path` on a thread of its own; then the record for Copy Command
    // Line, the remembered folders and the status bar.
    void WriteFile(OutputKind kind, const QString& path);

    std::unique_ptr<UserDialogs> dialogs_;
    QWidget* owner_;
    // Shared with a save running in the background, which keeps it while it writes.
    std::shared_ptr<SceneStore> store_;
    ObjectListModel model_;
    SavedSwitches switches_;
    // Since the last load: the saves whose writer ran.
    std::vector<SaveRecord> saves_;
    IoFailure failure_;
    QFileSystemWatcher watcher_;
    bool loadedPresent_ = false;  // the loaded file was there when last looked at
    // Last, so that it goes first: work still running reads the store, and stops before the
    // store goes (a save then leaves no file).
    BackgroundWork work_;
};

}  // namespace trivert
