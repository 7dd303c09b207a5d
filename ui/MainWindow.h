// The main window: menu, toolbar, object list, and every command of the tool.
//
// How the parts of the window are built with Qt:
// - window class "MainWClass": the QMainWindow's object name; icon 101 (Artwork.h) is the
//   window icon; the client area is a white widget below the menu bar.
// - menu 107: a QMenuBar built from MAIN_MENU (Commands.h); each QAction carries its
//   command id in data() and goes through RunCommand, the one dispatcher.
// - toolbar 108: a QToolBar placed at the top of the client area, 28 pixels high, built
//   from TOOLBAR_ENTRIES with images cut from the 144 x 15 strip (bitmap 108).
// - object list 107: a QTableView over an ObjectListModel (ObjectList.h), placed at y 28
//   and sized with the client area. A load gives the view a new model, so the rows, the
//   selection and the scroll position start afresh while the view itself stays.
// - message boxes, file dialogs, About box and help viewer: behind UserDialogs.
// - wait cursor: an application override cursor for the length of a load or a save.
#pragma once

#include <QMainWindow>
#include <QString>
#include <memory>

#include "scene/Platform.h"
#include "scene/SceneStore.h"
#include "ui/Commands.h"
#include "ui/UserDialogs.h"

class QTableView;
class QToolBar;

namespace trivert {

class ObjectListModel;

class MainWindow : public QMainWindow, private Platform {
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

    SceneStore& Store() { return *store_; }
    QTableView* ObjectView() const { return objectView_; }
    ObjectListModel* ObjectModel() const { return model_; }
    QToolBar* ToolBar() const { return toolBar_; }
    QWidget* ClientArea() const { return client_; }
    const QString& HelpFilePath() const { return helpFilePath_; }

    // The interface through which the loader and the writers reach this window.
    Platform& WindowPlatform() { return *this; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Closing the main window ends the program, whatever other windows are open.
    void closeEvent(QCloseEvent* event) override;

private:
    // Platform: error box, window title, list rebuild.
    void ShowErrorBox(const char* text) override;
    void SetWindowTitle(const char* title) override;
    void RebuildObjectList() override;

    void BuildMenu();
    void BuildToolBar();
    void BuildObjectView();
    void LayoutClientArea();
    void SetRowsSelected(int mode);
    void ShowGeneralInfo();
    void OpenHelp();

    std::unique_ptr<SceneStore> store_;
    std::unique_ptr<UserDialogs> dialogs_;
    QWidget* client_ = nullptr;
    QToolBar* toolBar_ = nullptr;
    QTableView* objectView_ = nullptr;
    ObjectListModel* model_ = nullptr;
    QString helpFilePath_;
};

}  // namespace trivert
