#include "ui/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QStatusBar>
#include <QStringList>
#include <QTableView>
#include <QToolBar>
#include <QUndoStack>
#include <algorithm>
#include <string>

#include "save/Save.h"
#include "scene/StoreQueries.h"
#include "ui/AppSettings.h"
#include "ui/Artwork.h"
#include "ui/BackgroundWork.h"
#include "ui/DefaultSaveName.h"
#include "ui/HelpWindow.h"
#include "ui/ObjectList.h"
#include "ui/ObjectTableView.h"
#include "ui/PreviewWindow.h"
#include "ui/UserManual.h"

#ifndef TRIVERT_SOURCE_DOCS_DIR
#define TRIVERT_SOURCE_DOCS_DIR ""
#endif

namespace trivert {

namespace {

enum SelectMode { SELECT_ALL, SELECT_NONE, SELECT_INVERT };

const SaveKindInfo& SaveKind(OutputKind kind) {
    for (const SaveKindInfo& kindInfo : SAVE_KINDS) {
        if (kindInfo.kind == kind) return kindInfo;
    }
    return SAVE_KINDS[0];
}

}  // namespace

MainWindow::MainWindow(std::unique_ptr<UserDialogs> dialogs, QWidget* parent)
    : QMainWindow(parent), store_(std::make_unique<SceneStore>()), dialogs_(std::move(dialogs)) {
    if (!dialogs_) dialogs_ = std::make_unique<QtUserDialogs>();
    setObjectName(QString::fromLatin1(MAIN_WINDOW_CLASS));
    setWindowTitle(QString::fromLatin1(MAIN_WINDOW_TITLE));
    setWindowIcon(AppIcon());

    // The client area below the menu bar: white, with the toolbar band along its top and
    // the object list filling the rest.
    client_ = new QWidget(this);
    client_->setObjectName("ClientArea");
    QPalette white = client_->palette();
    white.setColor(QPalette::Window, Qt::white);
    client_->setPalette(white);
    client_->setAutoFillBackground(true);
    client_->installEventFilter(this);
    setCentralWidget(client_);

    BuildMenu();
    BuildToolBar();
    BuildObjectView();
    BuildStatusBar();
    BuildDesktopMenuItems();
    AddShortcutsAndTips();
    BuildPreviewAction();
    BuildContextMenu();
    BuildFileWatch();
    work_ = new BackgroundWork(statusBar());
    // Beside the message, before the unsaved mark and the totals.
    statusBar()->insertPermanentWidget(1, work_->Indicator());
    connect(work_, &BackgroundWork::BusyChanged, this, &MainWindow::ShowBusy);
    ListShownAnew();

    // The help file lies in the folder that is current now, at start-up; later file
    // dialogs do not move it.
    helpFilePath_ = QDir::currentPath() + QDir::separator() + QString::fromLatin1(HELP_FILE_NAME);
    manualPaths_ = ManualCandidates(QCoreApplication::applicationDirPath(), QString::fromUtf8(TRIVERT_SOURCE_DOCS_DIR));

    setAcceptDrops(true);
    RestoreWindowPlace();
}

MainWindow::~MainWindow() {
    // An editor still open would hand its text to the model while the window goes.
    objectView_->FinishRename(false);
    // Work still running reads the store: it stops (a save leaves no file) before the store goes.
    delete work_;
    work_ = nullptr;
    // What reaches into the store goes while the store is still there: Qt destroys the
    // child widgets only after the members.
    delete client_;
    delete model_;
    qDeleteAll(findChildren<PreviewWindow*>());
}

void MainWindow::BuildMenu() {
    for (const MenuPopupInfo& popup : MAIN_MENU) {
        QMenu* menu = menuBar()->addMenu(QString::fromLatin1(popup.title));
        for (int k = 0; k < popup.itemCount; ++k) {
            const MenuItemInfo& item = popup.items[k];
            if (item.command == 0) {
                menu->addSeparator();
                continue;
            }
            QAction* action = menu->addAction(QString::fromLatin1(item.text));
            action->setData(item.command);
            const int id = item.command;
            connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
        }
    }
}

void MainWindow::BuildToolBar() {
    toolBar_ = new QToolBar(client_);
    toolBar_->setObjectName("ToolBar");
    toolBar_->setProperty("controlId", IDC_TOOLBAR);
    toolBar_->setMovable(false);
    toolBar_->setFloatable(false);
    toolBar_->setIconSize(QSize(16, 16));
    toolBar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (const ToolbarEntrySpec& entry : TOOLBAR_ENTRIES) {
        if (entry.command == 0) {
            toolBar_->addSeparator();
            continue;
        }
        // Image only, no text; drawn sharp for every screen scale.
        auto* action = new QAction(ToolbarIcon(entry.image), QString(), toolBar_);
        action->setData(entry.command);
        action->setProperty("image", entry.image);
        const int id = entry.command;
        connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
        toolBar_->addAction(action);
    }
}

void MainWindow::BuildObjectView() {
    objectView_ = new ObjectTableView(client_);
    objectView_->setObjectName("ObjectList");
    objectView_->setProperty("controlId", IDC_OBJECT_LIST);
    objectView_->setSelectionBehavior(QAbstractItemView::SelectRows);
    objectView_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    objectView_->setSortingEnabled(false);
    objectView_->setShowGrid(false);
    objectView_->setWordWrap(false);
    objectView_->setAlternatingRowColors(false);
    objectView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    objectView_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // A click on the name of the one selected row, F2 or Rename edits the name in place
    // (ObjectTableView); a double click opens the preview.
    objectView_->setItemDelegateForColumn(COLUMN_NAME, new NameEditDelegate(objectView_));
    objectView_->verticalHeader()->hide();
    objectView_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    objectView_->verticalHeader()->setDefaultSectionSize(objectView_->fontMetrics().height() + 5);
    QHeaderView* header = objectView_->horizontalHeader();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(false);
    header->setHighlightSections(false);
    header->setStretchLastSection(false);
    header->setSectionsMovable(false);
    connect(header, &QHeaderView::sectionClicked, this, &MainWindow::HandleColumnClick);
    // The name column takes the room the others leave.
    connect(header, &QHeaderView::sectionResized, this, [this](int column) {
        if (column != COLUMN_NAME) StretchNameColumn();
    });
    objectView_->installEventFilter(this);
    objectView_->viewport()->installEventFilter(this);

    // One model for the whole run; a load shows the store anew through it. The view
    // connected itself first, so it has taken up a reset before ListShownAnew runs.
    model_ = new ObjectListModel(*store_, this);
    objectView_->setModel(model_);
    connect(model_, &QAbstractItemModel::modelReset, this, &MainWindow::ListShownAnew);
    connect(model_, &QAbstractItemModel::dataChanged, this, &MainWindow::UpdateSwitchActions);
    connect(model_, &QAbstractItemModel::dataChanged, this, &MainWindow::UpdateUnsavedMark);
    connect(objectView_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &MainWindow::UpdateSwitchActions);
    // A double-click on a row opens the preview of its object.
    connect(objectView_, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { ShowObjectPreview(this, *model_, index.row()); });
}

void MainWindow::ListShownAnew() {
    // The rows start afresh, scrolled to the top; the header has forgotten the widths.
    for (int c = 0; c < OBJECT_LIST_COLUMN_COUNT; ++c) objectView_->setColumnWidth(c, OBJECT_LIST_COLUMNS[c].width);
    objectView_->scrollToTop();
    objectView_->horizontalScrollBar()->setValue(0);
    StretchNameColumn();
    UpdateSwitchActions();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == client_ && event->type() == QEvent::Resize) LayoutClientArea();
    if (objectView_ == nullptr) return QMainWindow::eventFilter(watched, event);
    if (watched == objectView_->viewport() && event->type() == QEvent::Resize) StretchNameColumn();
    if (watched == objectView_ && event->type() == QEvent::KeyPress) {
        // Enter on a row opens its preview, as a double-click does. The Enter that confirms
        // a name edit also comes here, passed on by the editor, which still has the focus.
        const auto* keyEvent = static_cast<QKeyEvent*>(event);
        const int key = keyEvent->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && objectView_->hasFocus()) {
            previewAction_->trigger();
            return true;
        }
        // Shift+F10 opens the context menu, as the Menu key does.
        if (key == Qt::Key_F10 && keyEvent->modifiers() == Qt::ShiftModifier && objectView_->hasFocus()) {
            ShowObjectContextMenuFromKeyboard();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // A load or a save still running stops first: a save then leaves no file.
    if (work_->Busy()) {
        work_->Cancel();
        work_->WaitUntilDone();
    }
    if (!ConfirmUnsavedChanges(QStringLiteral("quitting"))) {
        event->ignore();
        return;
    }
    SaveWindowPlace();
    QMainWindow::closeEvent(event);
    if (event->isAccepted()) QCoreApplication::quit();
}

void MainWindow::LayoutClientArea() {
    const int width = client_->width();
    const int height = client_->height();
    toolBar_->setGeometry(0, 0, width, TOOLBAR_BAND_HEIGHT);
    // The bar that offers Reload takes the bottom of the client area while it shows.
    const int bar = changedBar_ != nullptr && !changedBar_->isHidden() ? changedBar_->sizeHint().height() : 0;
    const int listHeight = std::max(0, height - TOOLBAR_BAND_HEIGHT - bar);
    objectView_->setGeometry(0, TOOLBAR_BAND_HEIGHT, width, listHeight);
    if (bar > 0) changedBar_->setGeometry(0, TOOLBAR_BAND_HEIGHT + listHeight, width, bar);
}

void MainWindow::ShowBusy(bool busy) {
    if (busy) {
        QList<QAction*> actions = toolBar_->actions() + contextMenu_->actions() + objectView_->actions();
        for (QAction* popup : menuBar()->actions()) {
            if (popup->menu() != nullptr) actions += popup->menu()->actions();
        }
        for (QAction* action : actions) {
            const int id = action->data().toInt();
            if (id == IDM_HELP || id == IDM_ABOUT || id == IDM_EXIT || !action->isEnabled() || action->isSeparator()) continue;
            action->setEnabled(false);
            offWhileBusy_.append(action);
        }
    } else {
        for (QAction* action : offWhileBusy_) action->setEnabled(true);
        offWhileBusy_.clear();
    }
    objectView_->setEnabled(!busy);
    changedBar_->setEnabled(!busy);
    // The indicator takes the room of the totals, which a load is about to change anyway.
    totalsLabel_->setVisible(!busy);
}

bool MainWindow::RefusedWhileBusy() {
    if (!work_->Busy()) return false;
    ShowStatus(QStringLiteral("%1 — wait until it is done, or cancel it.").arg(work_->IndicatorText()), true);
    return true;
}

bool MainWindow::RunCommand(int id) {
    if (id != IDM_HELP && id != IDM_ABOUT && id != IDM_EXIT && RefusedWhileBusy()) return true;
    switch (id) {
        case IDM_OPEN: OpenFileCommand(); return true;
        case IDM_SAVE_INCLUDE: SaveFileCommand(OutputKind::Include); return true;
        case IDM_SAVE_ZEB: SaveFileCommand(OutputKind::Binary); return true;
        case IDM_GENERAL_INFO: ShowGeneralInfo(); return true;
        case IDM_EXIT: close(); return true;
        case IDM_SELECT_ALL: SetRowsSelected(SELECT_ALL); return true;
        case IDM_SELECT_NONE: SetRowsSelected(SELECT_NONE); return true;
        case IDM_SELECT_INVERT: SetRowsSelected(SELECT_INVERT); return true;
        case IDM_RESET_WRAP: model_->RestoreLoadedSwitch(COLUMN_WRAP); return true;
        case IDM_RESET_UVMAP: model_->RestoreLoadedSwitch(COLUMN_UVMAP); return true;
        case IDM_RESET_ADD: model_->RestoreLoadedSwitch(COLUMN_ADD); return true;
        case IDM_HELP: OpenHelp(); return true;
        case IDM_ABOUT: dialogs_->RunAboutBox(this); return true;
        case IDM_FLIP_WRAP: FlipSelectedSwitch(COLUMN_WRAP); return true;
        case IDM_FLIP_UVMAP: FlipSelectedSwitch(COLUMN_UVMAP); return true;
        case IDM_FLIP_ADD: FlipSelectedSwitch(COLUMN_ADD); return true;
        case IDM_COPY_COMMAND_LINE: CopyCommandLine(); return true;
        case IDM_RELOAD: ReloadCommand(); return true;
        case IDM_UNDO: model_->UndoStack()->undo(); return true;
        case IDM_REDO: model_->UndoStack()->redo(); return true;
        case IDM_RENAME: objectView_->StartRename(objectView_->RenameRow()); return true;
        case IDM_SAVE_SWITCHES: SaveSwitchesCommand(); return true;
        case IDM_RESET_SWITCHES: ResetSwitchesCommand(); return true;
        case IDM_CLEAR_RECENT: {
            auto settings = AppSettings();
            settings->remove(QStringLiteral("recentFiles"));
            UpdateRecentMenu();
            return true;
        }
        default: return false;
    }
}

void MainWindow::SetRowsSelected(int mode) {
    objectView_->setFocus(Qt::OtherFocusReason);
    QItemSelectionModel* selection = objectView_->selectionModel();
    // The commands go by the loaded object count; rows the list does not hold are passed by.
    const int rows = std::min(LiveObjectCount(*store_), model_->rowCount());
    for (int i = 0; i < rows; ++i) {
        QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::Rows;
        if (mode == SELECT_ALL) {
            flags |= QItemSelectionModel::Select;
        } else if (mode == SELECT_NONE) {
            flags |= QItemSelectionModel::Deselect;
        } else {
            flags |= selection->isRowSelected(i, QModelIndex()) ? QItemSelectionModel::Deselect
                                                                 : QItemSelectionModel::Select;
        }
        selection->select(model_->index(i, 0), flags);
    }
}

void MainWindow::HandleColumnClick(int column) {
    if (!IsSwitchColumn(column)) return;
    objectView_->CancelPendingRename();
    QList<int> rows;
    for (const QModelIndex& index : objectView_->selectionModel()->selectedRows()) rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    model_->FlipSwitch(column, rows);
}

void MainWindow::OpenFileCommand() {
    FileDialogRequest request;
    request.mode = FileDialogRequest::Mode::Open;
    request.title = QString::fromLatin1(OPEN_DIALOG_TITLE);
    request.filterDescription = QString::fromLatin1(OPEN_FILTER_DESCRIPTION);
    request.filterPattern = QString::fromLatin1(OPEN_FILTER_PATTERN);
    request.moreFilters = {QString::fromLatin1(OPEN_MODEL_FILTER), QString::fromLatin1(OPEN_ANY_FILTER)};
    request.initialName = QStringLiteral(" ");
    request.directory = RememberedFolder("openFolder");
    const std::optional<QString> chosen = dialogs_->AskFileName(this, request);
    if (!chosen) return;
    OpenPath(*chosen);
}

void MainWindow::OpenPath(const QString& chosen) {
    if (RefusedWhileBusy()) return;
    if (!ConfirmUnsavedChanges(QStringLiteral("opening another file"))) return;
    LoadScene(chosen, [this, chosen](LoadedScene& loaded) {
        if (loaded.result.Status() == IoStatus::PathTooLong) {
            // Refused before anything was loaded: the window stays as it was.
            dialogs_->ShowErrorBox(QString::fromLatin1(loaded.result.Message()));
            ShowStatus(QStringLiteral("Could not open %1: %2")
                           .arg(QDir::toNativeSeparators(chosen), QString::fromLatin1(loaded.result.Message())),
                       true);
            return;
        }
        if (!loaded.result.Ok()) {
            // The scene shown so far stays, whole: nothing of the failed load is kept.
            ReportFailedLoad(QStringLiteral("open"), chosen, loaded.result);
            return;
        }
        bool refused = false;
        const QString note = ApplySwitchesFileBeside(*loaded.store, chosen, refused);
        ShowLoadedScene(std::move(loaded.store));
        ReportLoad(chosen, loaded.result, note, refused);
        if (refused) {
            dialogs_->ShowWarning(this, QStringLiteral("Switches File"),
                                  QStringLiteral("The switches file beside the scene was not applied: %1.\n\nThe "
                                                 "list shows the switches the scene gives.")
                                      .arg(note.section(QStringLiteral(": "), 1)));
        }
    });
}

void MainWindow::LoadScene(const QString& chosen, std::function<void(LoadedScene&)> then) {
    const QByteArray path = QFile::encodeName(chosen);
    // Filled on the loading thread, read here once it has ended.
    auto loaded = std::make_shared<std::optional<LoadedScene>>();
    work_->Start(
        BackgroundWork::Kind::Reading, QFileInfo(chosen).fileName(),
        [loaded, path](WorkProgress& progress) {
            loaded->emplace(
                LoadIntoNewStore(std::string_view(path.constData(), static_cast<std::size_t>(path.size())), &progress));
            return (*loaded)->result;
        },
        [this, loaded, then = std::move(then)](const IoResult& result) {
            if (!loaded->has_value()) loaded->emplace(LoadedScene{nullptr, result});
            LoadedScene& scene = **loaded;
            if (scene.result.Status() == IoStatus::Failed) ShowIoError(scene.result);
            // Dropped at once: the scene shown so far stays.
            if (scene.result.Status() == IoStatus::Cancelled) scene.store.reset();
            then(scene);
        });
}

void MainWindow::ShowLoadedScene(std::unique_ptr<SceneStore> loaded) {
    // The output paths belong to the saves, not to the scene: they stay.
    CopyText(loaded->IncludeFileName, TextView(store_->IncludeFileName));
    CopyText(loaded->BinaryFileName, TextView(store_->BinaryFileName));
    std::unique_ptr<SceneStore> previous = std::move(store_);
    store_ = std::move(loaded);
    // The model, and the preview that follows it, let go of the previous store here.
    model_->ShowStore(*store_);
    previous.reset();
    setWindowTitle(QFile::decodeName(QByteArray(LOADED_TITLE_PREFIX) + QByteArray(store_->LoadedFileName)));
    saves_.clear();
    savedEdits_ = TakeRowEdits(*store_);
    savedFileStale_ = false;
    changedBar_->hide();
    LayoutClientArea();
    WatchLoadedFile();
    UpdateUnsavedMark();
}

void MainWindow::SaveFileCommand(OutputKind kind) {
    if (store_->FileLoaded == 0) {
        ShowStatus(QStringLiteral("Nothing to save: open a .3ds file first."), true);
        return;
    }
    const SaveKindInfo& kindInfo = SaveKind(kind);

    FileDialogRequest request;
    request.mode = FileDialogRequest::Mode::Save;
    request.title = QString::fromLatin1(SAVE_DIALOG_TITLE);
    request.filterDescription = QString::fromLatin1(kindInfo.filterDescription);
    request.filterPattern = QString::fromLatin1(kindInfo.filterPattern);
    // The default name: the loaded path without the extension of its file name, then the
    // kind's extension; in the folder the user last saved to from the loaded file's folder.
    const std::string_view loaded = TextView(store_->LoadedFileName);
    if (!loaded.empty()) {
        const std::string name = DefaultSaveName(loaded, kindInfo.extension);
        request.initialName = QFile::decodeName(QByteArray(name.data(), static_cast<qsizetype>(name.size())));
        const QString folder = DefaultSaveFolder();
        if (!folder.isEmpty()) request.initialName = QDir(folder).filePath(QFileInfo(request.initialName).fileName());
    }
    const std::optional<QString> chosen = dialogs_->AskFileName(this, request);
    if (!chosen) return;

    const QByteArray path = QFile::encodeName(*chosen);
    const std::string_view pathBytes(path.constData(), static_cast<std::size_t>(path.size()));
    const SwitchSnapshot switches = TakeSwitches(*store_);
    QElapsedTimer timer;
    timer.start();
    // The path and the seams here; the file is written on a thread of its own, which only
    // reads the store while the window keeps its hands off it.
    const SaveFormat format = kind == OutputKind::Include ? SaveFormat::Include : SaveFormat::Binary;
    const IoResult prepared = PrepareSave(*store_, format, pathBytes);
    if (prepared.Status() == IoStatus::PathTooLong) {
        // Refused before anything was written: the previous output path stays.
        dialogs_->ShowErrorBox(QString::fromLatin1(prepared.Message()));
        ShowStatus(QStringLiteral("Could not save %1: %2")
                       .arg(QDir::toNativeSeparators(*chosen), QString::fromLatin1(prepared.Message())),
                   true);
        return;
    }
    const SceneStore* store = store_.get();
    work_->Start(
        BackgroundWork::Kind::Writing, QFileInfo(*chosen).fileName(),
        [store, format](WorkProgress& progress) { return WritePreparedSave(*store, format, &progress); },
        [this, kind, chosen = *chosen, switches, timer](const IoResult& result) {
            if (result.Status() == IoStatus::Failed) ShowIoError(result);
            FinishSave(kind, chosen, switches, static_cast<double>(timer.nsecsElapsed()) / 1e6, result);
        });
}

void MainWindow::FinishSave(OutputKind kind, const QString& chosen, const SwitchSnapshot& switches, double elapsed,
                            const IoResult& result) {
    if (LiveObjectCount(*store_) > 0) {
        const char* field = kind == OutputKind::Include ? store_->IncludeFileName : store_->BinaryFileName;
        saves_.push_back({kind, std::string(field), !result.Ok(), switches});
        if (result.Ok()) {
            auto settings = AppSettings();
            settings->setValue(QStringLiteral("saveSourceFolder"), QFileInfo(QFile::decodeName(store_->LoadedFileName)).absolutePath());
            RememberFolder("saveFolder", chosen);
        }
    }
    ReportSave(kind, chosen, elapsed, result);
}

void MainWindow::ShowGeneralInfo() {
    // One multi-argument substitution, so that a '%' in the path is left alone.
    const QString text = QStringLiteral("%1\n\n%2 OBJECTS    %3 MATERIALS    %4 VERTICES    %5 FACES")
                             .arg(QFile::decodeName(store_->LoadedFileName), QString::number(store_->ObjectCount),
                                  QString::number(store_->MaterialCount), QString::number(store_->TotalVertices),
                                  QString::number(store_->TotalFaces));
    dialogs_->ShowInformation(QString::fromLatin1(GENERAL_INFO_TITLE), text);
}

void MainWindow::OpenHelp() {
    // The help file of the start-up folder when there is one, else the user manual; each
    // with the desktop's program for it, the manual else in a window of its own.
    const QFileInfo help(helpFilePath_);
    if (!help.isFile() || !help.isReadable()) {
        OpenManual();
        return;
    }
    dialogs_->OpenHelpFile(helpFilePath_, this, [this](bool opened) {
        if (!opened) OpenManual();
    });
}

void MainWindow::OpenManual() {
    const QString manual = FirstReadableFile(ManualPaths());
    if (manual.isEmpty()) {
        ShowStatus(QStringLiteral("Neither %1 nor the user manual (%2) was found.")
                       .arg(QDir::toNativeSeparators(helpFilePath_), QString::fromLatin1(USER_MANUAL_NAME)),
                   true);
        dialogs_->ShowErrorBox(QString::fromLatin1(HELP_FAILED_TEXT));
        return;
    }
    // The desktop may take a few seconds to say whether it has a program for the manual.
    ShowStatus(QStringLiteral("Opening the user manual: %1").arg(QDir::toNativeSeparators(manual)));
    dialogs_->OpenHelpFile(manual, this, [this, manual](bool opened) {
        const QString path = QDir::toNativeSeparators(manual);
        if (opened) {
            ShowStatus(QStringLiteral("Opened the user manual: %1").arg(path));
            return;
        }
        ShowManualWindow(this, manual);
        ShowStatus(QStringLiteral("No program of the desktop opens %1, so it is shown in a window here.").arg(path));
    });
}

void MainWindow::ShowIoError(const IoResult& result) {
    lastError_ = QString::fromUtf8(result.Message());
    // The system's reason, then the one a library gave.
    QStringList reasons;
    if (result.SystemError() != 0) reasons << qt_error_string(result.SystemError());
    if (!result.Detail().empty()) reasons << QString::fromStdString(result.Detail());
    lastReason_ = reasons.join(QStringLiteral("; "));
    dialogs_->ShowErrorBox(lastError_);
}

QString MainWindow::LastFailure() const {
    return lastReason_.isEmpty() ? lastError_ : QStringLiteral("%1 (%2)").arg(lastError_, lastReason_);
}

}  // namespace trivert
