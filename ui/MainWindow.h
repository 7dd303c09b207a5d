// The main window: menu, toolbar, object list, and every command of the tool.
//
// How the parts of the window are built with Qt:
// - window class "MainWClass": the QMainWindow's object name; icon 101 (Artwork.h) is the
//   window icon; the client area is a white widget below the menu bar.
// - menu 107: a QMenuBar built from MAIN_MENU (Commands.h); each QAction carries its
//   command id in data() and goes through RunCommand, the one dispatcher.
// - toolbar 108: a QToolBar placed at the top of the client area, 28 pixels high, built
//   from TOOLBAR_ENTRIES with images cut from the 144 x 15 strip (bitmap 108).
// - object list 107: an ObjectTableView over an ObjectListModel (ObjectList.h), placed at
//   y 28 and sized with the client area. The model makes every change of a row (header
//   clicks, switch keys, the Options commands, name edits), each one step of its undo
//   history; a load resets it, so the rows, the selection, the scroll position and the
//   history start afresh. The preview window follows it too.
// - message boxes, file dialogs, About box and help viewer: behind UserDialogs; without a
//   viewer for the help, the user manual opens in a window of the application (HelpWindow.h).
// - loads and saves: on a thread of their own (BackgroundWork.h) under the wait cursor, an
//   application override cursor; the window keeps drawing and answering, the commands that
//   would touch the store are off, and lasting work shows its progress and Cancel.
//
// Around that sit the desktop conveniences (MainWindowDesktop.cpp): keyboard shortcuts,
// tooltips and status tips, the status bar, the list's context menu and switch keys,
// opening a file from the command line, by drag and drop or from the recent files, the
// remembered folders and window place, the user manual, and Copy Command Line.
//
// The scene's life (MainWindowScene.cpp): a load goes into a store of its own, which takes
// the place of the shown one only when the load succeeds, so a failed open changes nothing;
// the switches file beside the scene, applied on open and written by Save Switches; unsaved
// switch changes and renames, asked about before they would be lost; Reload, which keeps
// every object's switches and name by object name; the bar that offers it when the open
// file changes on disk.
#pragma once

#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "load/LoadScene.h"
#include "scene/IoResult.h"
#include "scene/RowEdits.h"
#include "scene/SceneStore.h"
#include "ui/CliCommand.h"
#include "ui/Commands.h"
#include "ui/UserDialogs.h"

class QAction;
class QFileSystemWatcher;
class QLabel;
class QMenu;
class QPushButton;
class QToolBar;

namespace trivert {

class BackgroundWork;
class ElidedLabel;
class ObjectListModel;
class ObjectTableView;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // `dialogs` answers the file dialogs and message boxes; null means Qt's own.
    explicit MainWindow(std::unique_ptr<UserDialogs> dialogs = nullptr, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Runs the command with this id; false (and nothing done) for ids the tool does not have.
    bool RunCommand(int id);

    void OpenFileCommand();
    void SaveFileCommand(OutputKind kind);

    // A click on the header of `column`: columns 4, 5 and 6 flip their switch in every
    // selected row; the others do nothing.
    void HandleColumnClick(int column);

    // Loads `path` the way the Open command does once its dialog is confirmed (used by the
    // command line, drag and drop and the recent files).
    void OpenPath(const QString& path);

    // Copies the trivert-cli command line that repeats the switches and the saves made
    // since the last load; when the switches changed between saves, that of the current
    // switches, and the status bar names the saves it leaves out.
    void CopyCommandLine();

    // File > Reload: loads the open file again and keeps every object's switches and name by
    // object name; the objects that are gone are named in the status bar.
    void ReloadCommand();
    // Options > Save Switches: writes the switches file beside the scene (ship.trivert).
    // False when nothing was written.
    bool SaveSwitchesCommand();
    // Options > Reset Switches: every switch and name back to what the scene gives, as one
    // step that Undo takes back.
    void ResetSwitchesCommand();
    // Whether switches or names changed since the switches file was last saved or applied,
    // or else since the load.
    bool HasUnsavedChanges() const;
    // The switches file in play: the one applied on open or last saved; empty when none.
    const QString& SwitchesFile() const { return switchesFile_; }
    // The bar that offers Reload when the open file changed on disk; hidden otherwise.
    QWidget* FileChangedBar() const { return changedBar_; }
    // The mark in the status bar that switches or names are not saved.
    QLabel* UnsavedMark() const { return unsavedMark_; }

    // The menu item of command `id` (the toolbar has its own actions), or null.
    QAction* MenuAction(int id) const;
    // The checkable Wrap, UVMap or Add item for `column`, shared by the Options menu and the
    // list's context menu.
    QAction* SwitchAction(int column) const;
    QMenu* RecentFilesMenu() const { return recentMenu_; }
    QStringList RecentFiles() const;
    QMenu* ObjectContextMenu() const { return contextMenu_; }
    // Shows the current row's object in the preview window: Enter in the list, and an item
    // of the list's context menu.
    QAction* PreviewAction() const { return previewAction_; }
    // The status bar: the last message (cut to fit, whole in its tooltip) and the loaded
    // file's totals.
    QString StatusLine() const;
    ElidedLabel* StatusLineLabel() const { return statusLine_; }
    bool StatusIsWarning() const { return statusWarning_; }
    QString TotalsLine() const;
    // Where Help looks for the user manual, in this order, when the start-up folder holds
    // no help file or the desktop cannot open it: ManualCandidates of the program's folder,
    // unless set otherwise.
    QStringList ManualPaths() const { return manualPaths_; }
    void SetManualPaths(const QStringList& paths) { manualPaths_ = paths; }

    SceneStore& Store() { return *store_; }
    // The load or save running in the background, its progress and its Cancel button.
    BackgroundWork* Work() const { return work_; }
    ObjectTableView* ObjectView() const { return objectView_; }
    ObjectListModel* ObjectModel() const { return model_; }
    QToolBar* ToolBar() const { return toolBar_; }
    QWidget* ClientArea() const { return client_; }
    const QString& HelpFilePath() const { return helpFilePath_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Closing the main window ends the program, whatever other windows are open.
    void closeEvent(QCloseEvent* event) override;
    // One dropped .3ds file is opened; anything else is refused with a message.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // After a successful load: `loaded` takes the place of the shown store (keeping the
    // output paths of the saves), the list shows it anew, the title names it, and it is
    // watched for changes on disk.
    void ShowLoadedScene(std::unique_ptr<SceneStore> loaded);
    // Loads `path` into a store of its own on a thread of its own (BackgroundWork), then runs
    // `then` here with the loaded scene; a failure is shown in its error box first, and a
    // cancelled load comes without a store.
    void LoadScene(const QString& path, std::function<void(LoadedScene&)> then);
    // After the load of a reload: the new scene with the switches and names carried over by
    // object name, or the old one kept when the load failed.
    void FinishReload(const QString& path, bool discarded, LoadedScene& loaded);
    // After a save's writing ended: the record for Copy Command Line, the remembered folders
    // and the status bar.
    void FinishSave(OutputKind kind, const QString& path, const SwitchSnapshot& switches, double elapsed,
                    const IoResult& result);
    // While a load or a save runs, every command that would read or change the store, or
    // start other work, is off (Help, About and Exit stay); the list shows what it showed.
    void ShowBusy(bool busy);
    // True, with a word in the status bar, while a load or a save runs.
    bool RefusedWhileBusy();
    // After the model showed its store anew: column widths and scroll place as at the start.
    void ListShownAnew();
    // The error box for a load or save that failed; its text and the system's reason are kept
    // for the status bar.
    void ShowIoError(const IoResult& result);
    // "Can't write this File (No space left on device)": the box's text and the reason.
    QString LastFailure() const;

    void BuildMenu();
    void BuildToolBar();
    void BuildObjectView();
    void LayoutClientArea();
    void SetRowsSelected(int mode);
    void ShowGeneralInfo();
    void OpenHelp();
    void OpenManual();
    QString DefaultSaveFolder() const;

    // Desktop conveniences (MainWindowDesktop.cpp).
    void AddShortcutsAndTips();
    void BuildDesktopMenuItems();
    void BuildStatusBar();
    void BuildPreviewAction();
    void BuildContextMenu();
    // The list's context menu at `at` (viewport coordinates), or on the current row.
    void ShowObjectContextMenu(const QPoint& at);
    void ShowObjectContextMenuFromKeyboard();
    void FlipSelectedSwitch(int column);
    void UpdateSwitchActions();
    void ShowPreviewOfCurrentRow();
    void StretchNameColumn();
    void RestoreWindowPlace();
    void SaveWindowPlace();
    void UpdateRecentMenu();
    void AddRecentFile(const QString& path);
    void OpenRecentFile(const QString& path);
    // `toolTip` (the whole text when empty) shows what the line has no room for.
    void ShowStatus(const QString& text, bool warning = false, const QString& toolTip = QString());
    void ShowTotals();
    void ReportLoad(const QString& path, const IoResult& result, const QString& switchesNote, bool switchesRefused);
    void ReportFailedLoad(const QString& verb, const QString& path, const IoResult& result);

    // The scene's life (MainWindowScene.cpp).
    void BuildFileWatch();
    // Applies the switches file beside the scene just loaded into `loaded`, if there is one;
    // what the status bar says about it (empty without one). `refused`: it was there but not
    // applied.
    QString ApplySwitchesFileBeside(SceneStore& loaded, const QString& scenePath, bool& refused);
    // Asks whether to save the switches before they would be lost by `what` ("opening
    // another file"); false when the user cancels (or saving failed). `discarded` tells
    // whether the user chose to drop them.
    bool ConfirmUnsavedChanges(const QString& what, bool* discarded = nullptr);
    void UpdateUnsavedMark();
    void UpdateUndoActions();
    void WatchLoadedFile();
    void LoadedFileChanged(const QString& path);
    // Why the system cannot open `path` for reading ("No such file or directory"), or empty.
    static QString OpenFailureReason(const QString& path);
    void ReportSave(OutputKind kind, const QString& path, double milliseconds, const IoResult& result);
    void RememberFolder(const char* key, const QString& file);
    QString RememberedFolder(const char* key) const;

    std::unique_ptr<SceneStore> store_;
    std::unique_ptr<UserDialogs> dialogs_;
    QWidget* client_ = nullptr;
    QToolBar* toolBar_ = nullptr;
    ObjectTableView* objectView_ = nullptr;
    ObjectListModel* model_ = nullptr;
    QString helpFilePath_;
    QStringList manualPaths_;

    ElidedLabel* statusLine_ = nullptr;
    QLabel* totalsLabel_ = nullptr;
    QLabel* unsavedMark_ = nullptr;
    bool statusWarning_ = false;
    QMenu* recentMenu_ = nullptr;
    QMenu* contextMenu_ = nullptr;
    QAction* switchActions_[3] = {};
    QAction* previewAction_ = nullptr;
    QAction* renameAction_ = nullptr;
    QAction* undoAction_ = nullptr;
    QAction* redoAction_ = nullptr;
    // The text of the last load or save failure, and the system's reason for it (or empty).
    QString lastError_;
    QString lastReason_;
    // Since the last load: the saves whose writer ran.
    std::vector<SaveRecord> saves_;
    // The rows as the switches file was last saved or applied, or else as loaded.
    RowEdits savedEdits_;
    // A reload dropped objects that the switches file changes: the file needs saving again.
    bool savedFileStale_ = false;
    // The switches file in play and the switches it gives; an empty path: none.
    QString switchesFile_;
    SwitchSnapshot switchesFileSwitches_;
    QFileSystemWatcher* watcher_ = nullptr;
    QWidget* changedBar_ = nullptr;
    QLabel* changedText_ = nullptr;
    BackgroundWork* work_ = nullptr;
    // The actions ShowBusy turned off, to be turned on again.
    QList<QAction*> offWhileBusy_;
};

}  // namespace trivert
