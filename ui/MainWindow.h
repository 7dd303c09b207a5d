// The main window: it shows the scene session (SceneSession.h) and lets the user drive it.
//
// How the parts of the window are built with Qt:
// - window class "MainWClass": the QMainWindow's object name; icon 101 (Artwork.h) is the
//   window icon; the client area (ClientArea.h) is a white widget below the menu bar.
// - menu 107, toolbar 108 and the list's context menu: made from the command table
//   (CommandTable.h, CommandMenus.h); each item carries its command id in data() and goes
//   through RunCommand, the one dispatcher.
// - object list 107: an ObjectTableView over the session's ObjectListModel (ObjectList.h),
//   set up by ObjectListPanel; the model makes every change of a row, each one step of its
//   undo history; a load resets it. The preview window follows it too.
// - the status bar (StatusArea.h) with its wording (StatusText.h), and the work indicator of
//   the load or save running in the background (BackgroundWork.h).
// - message boxes, file dialogs, About box and help viewer: behind UserDialogs; Help opens
//   the help file or the user manual (HelpLauncher.h).
// - the desktop conveniences: opening a file from the command line, by drag and drop or
//   from the recent files, the remembered window place.
#pragma once

#include <QMainWindow>
#include <memory>

#include "ui/CommandTable.h"
#include "ui/UserDialogs.h"

class QToolBar;

namespace trivert {

class ClientAreaWidget;
class CommandMenus;
class HelpLauncher;
class ObjectListPanel;
class ObjectTableView;
class SceneSession;
class StatusArea;

class MainWindow : public QMainWindow, public CommandTarget {
    Q_OBJECT
public:
    // `dialogs` answers the file dialogs and message boxes; null means Qt's own.
    explicit MainWindow(std::unique_ptr<UserDialogs> dialogs = nullptr, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Runs the command with this id; false (and nothing done) for ids the tool does not have.
    bool RunCommand(int id);

    SceneSession& Session() const override { return *session_; }
    ObjectListPanel& List() const override { return *list_; }
    CommandMenus& Commands() const { return *commands_; }
    StatusArea& Status() const { return *status_; }
    HelpLauncher& Help() const override { return *help_; }
    ObjectTableView* ObjectView() const override;
    QWidget& Window() override { return *this; }
    QToolBar* ToolBar() const;
    QWidget* ClientArea() const;
    // The bar that offers Reload when the open file changed on disk; hidden otherwise.
    QWidget* FileChangedBar() const;

    // File > Open: asks for a file and loads it.
    void OpenFileCommand() override;
    // File > General Info: the loaded file's path and its counts.
    void ShowGeneralInfo() override;
    void ClearRecentFilesCommand() override;

protected:
    // Closing the main window ends the program, whatever other windows are open.
    void closeEvent(QCloseEvent* event) override;
    // One dropped .3ds, .obj, .gltf or .glb file is opened; anything else is refused with a
    // message.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void Wire();
    void SceneShown();
    // While a load or a save runs, every command that would read or change the store, or
    // start other work, is off (Help, About and Exit stay); the list shows what it showed.
    void ShowBusy(bool busy);
    void OpenRecentFile(const QString& path);
    void RestoreWindowPlace();

    // First, so that it goes first: the widgets that show the store go after it.
    SceneSession* session_;
    ClientAreaWidget* client_;
    ObjectListPanel* list_;
    std::unique_ptr<StatusArea> status_;
    CommandMenus* commands_;
    HelpLauncher* help_;
};

}  // namespace trivert
