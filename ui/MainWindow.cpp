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
#include <QItemSelectionModel>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QTableView>
#include <QToolBar>
#include <QUndoStack>
#include <algorithm>
#include <string>

#include "save/Save.h"
#include "scene/StoreQueries.h"
#include "ui/AppSettings.h"
#include "ui/Artwork.h"
#include "ui/DefaultSaveName.h"
#include "ui/ObjectList.h"
#include "ui/ObjectTableView.h"
#include "ui/PreviewWindow.h"
#include "ui/UserManual.h"

namespace trivert {

namespace {

// The wait cursor for as long as a load or a save runs.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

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
    ListShownAnew();

    // The help file lies in the folder that is current now, at start-up; later file
    // dialogs do not move it.
    helpFilePath_ = QDir::currentPath() + QDir::separator() + QString::fromLatin1(HELP_FILE_NAME);

    setAcceptDrops(true);
    RestoreWindowPlace();
}

MainWindow::~MainWindow() {
    // An editor still open would hand its text to the model while the window goes.
    objectView_->FinishRename(false);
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
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && objectView_->hasFocus()) {
            previewAction_->trigger();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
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

bool MainWindow::RunCommand(int id) {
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
    if (!ConfirmUnsavedChanges(QStringLiteral("opening another file"))) return;
    LoadedScene loaded = LoadScene(chosen);
    if (loaded.result.Status() == IoStatus::PathTooLong) {
        // Refused before anything was loaded: the window stays as it was.
        dialogs_->ShowErrorBox(QString::fromLatin1(loaded.result.Message()));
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
                              QStringLiteral("The switches file beside the scene was not applied: %1.\n\nThe list "
                                             "shows the switches the scene gives.")
                                  .arg(note.section(QStringLiteral(": "), 1)));
    }
}

LoadedScene MainWindow::LoadScene(const QString& chosen) {
    const QByteArray path = QFile::encodeName(chosen);
    repaint();
    WaitCursor wait;
    LoadedScene loaded = LoadIntoNewStore(std::string_view(path.constData(), static_cast<std::size_t>(path.size())));
    if (loaded.result.Status() == IoStatus::Failed) ShowIoError(loaded.result);
    return loaded;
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
    repaint();
    const SwitchSnapshot switches = TakeSwitches(*store_);
    QElapsedTimer timer;
    timer.start();
    IoResult result = IoResult::Success();
    {
        WaitCursor wait;
        result = kind == OutputKind::Include ? SaveIncludeFile(*store_, pathBytes) : SaveBinaryFile(*store_, pathBytes);
        if (result.Status() == IoStatus::Failed) ShowIoError(result);
    }
    if (result.Status() == IoStatus::PathTooLong) {
        // Refused before anything was written: the previous output path stays.
        dialogs_->ShowErrorBox(QString::fromLatin1(result.Message()));
        return;
    }
    const double elapsed = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    if (LiveObjectCount(*store_) > 0) {
        const char* field = kind == OutputKind::Include ? store_->IncludeFileName : store_->BinaryFileName;
        saves_.push_back({kind, std::string(field), !result.Ok(), switches});
        if (result.Ok()) {
            auto settings = AppSettings();
            settings->setValue(QStringLiteral("saveSourceFolder"), QFileInfo(QFile::decodeName(store_->LoadedFileName)).absolutePath());
            RememberFolder("saveFolder", *chosen);
        }
    }
    ReportSave(kind, *chosen, elapsed, result);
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
    // The help file of the start-up folder when there is one, else the user manual.
    const QFileInfo help(helpFilePath_);
    if (help.isFile() && help.isReadable() && dialogs_->OpenHelpFile(helpFilePath_)) return;
    const QString manual = FirstReadableFile(ManualPaths());
    if (!manual.isEmpty() && dialogs_->OpenHelpFile(manual)) {
        ShowStatus(QStringLiteral("Opened the user manual: %1").arg(QDir::toNativeSeparators(manual)));
        return;
    }
    if (!manual.isEmpty()) {
        ShowStatus(QStringLiteral("The desktop has no program to open the user manual, %1")
                       .arg(QDir::toNativeSeparators(manual)),
                   true);
    }
    dialogs_->ShowErrorBox(QString::fromLatin1(HELP_FAILED_TEXT));
}

void MainWindow::ShowIoError(const IoResult& result) {
    lastError_ = QString::fromUtf8(result.Message());
    dialogs_->ShowErrorBox(lastError_);
}

}  // namespace trivert
