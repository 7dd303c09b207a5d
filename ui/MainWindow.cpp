/*
 * Ties the scene session to the widgets that show it and turns user input into calls on the
 * session. The constructor builds the parts in dependency order, then Wire connects their signals.
 * Files from the dialog, the recent list or a drop end in the session's OpenPath, and the window
 * refreshes its title, totals and recent menu when SceneShown arrives. Closing stops background
 * work first, then asks about unsaved changes.
 */
#include "ui/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QUndoStack>
#include <QUrl>
#include <algorithm>

#include "ui/AppSettings.h"
#include "ui/Artwork.h"
#include "ui/ClientArea.h"
#include "ui/CommandMenus.h"
#include "ui/CommandTable.h"
#include "ui/HelpLauncher.h"
#include "ui/ObjectListPanel.h"
#include "ui/ObjectTableView.h"
#include "ui/RecentFilesMenu.h"
#include "ui/SceneSession.h"
#include "ui/StatusArea.h"
#include "ui/StatusText.h"

namespace trivert {

namespace {

QString Native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

}  // namespace

// Members are initialised in the order of their declaration, and later ones use earlier ones: the
// list needs the view and the model, the menus the tool bar and the undo stack, the help launcher
// the session's dialogs. Another order in the class would read pointers not yet set.
MainWindow::MainWindow(std::unique_ptr<UserDialogs> dialogs, QWidget* parent)
    : QMainWindow(parent),
      session_(new SceneSession(std::move(dialogs), this)),
      client_(new ClientAreaWidget(this)),
      list_(new ObjectListPanel(client_->View(), session_->Model(), this)),
      status_(std::make_unique<StatusArea>(statusBar())),
      commands_(new CommandMenus(*this, client_->ToolBar(), client_->View(), session_->Model().UndoStack(), *this)),
      help_(new HelpLauncher(session_->Dialogs(), this)) {
    setObjectName(QString::fromLatin1(MAIN_WINDOW_CLASS));
    setWindowTitle(QString::fromLatin1(MAIN_WINDOW_TITLE));
    setWindowIcon(AppIcon());
    setCentralWidget(client_);
    list_->UseActions(commands_->SwitchActions(), commands_->PreviewAction(), commands_->ContextMenu());
    status_->Show(StartupStatus());
    status_->ShowTotals(TotalsText(session_->Store()));
    // Beside the message, before the unsaved mark and the totals.
    statusBar()->insertPermanentWidget(1, session_->Work()->MakeIndicator(statusBar()));
    Wire();
    setAcceptDrops(true);
    RestoreWindowPlace();
}

// This body runs before QWidget's destructor deletes the child widgets, so the view is still there
// to be called.
MainWindow::~MainWindow() {
    // An editor still open would hand its text to the model while the window goes.
    client_->View()->FinishRename(false);
}

void MainWindow::Wire() {
    SceneSession* session = session_;
    connect(session, &SceneSession::Status, this, [this](const StatusMessage& message) { status_->Show(message); });
    connect(help_, &HelpLauncher::Status, this, [this](const StatusMessage& message) { status_->Show(message); });
    connect(session, &SceneSession::SceneShown, this, &MainWindow::SceneShown);
    connect(session, &SceneSession::UnsavedChanged, this,
            [this] { status_->ShowUnsaved(session_->HasUnsavedChanges()); });
    // A name being typed counts as typed before the unsaved changes are looked at.
    connect(session, &SceneSession::CommitPendingEdits, this, [this] { client_->View()->FinishRename(true); });
    connect(session, &SceneSession::LoadedFileChanged, client_, &ClientAreaWidget::ShowChangedBar);
    connect(session->Work(), &BackgroundWork::BusyChanged, this, &MainWindow::ShowBusy);
    connect(client_->ChangedBar(), &FileChangedBar::ReloadClicked, this, [this] { RunCommand(IDM_RELOAD); });
    connect(commands_->RecentMenu(), &RecentFilesMenu::FileChosen, this, &MainWindow::OpenRecentFile);
    connect(commands_->RecentMenu(), &RecentFilesMenu::ClearChosen, this, [this] { RunCommand(IDM_CLEAR_RECENT); });
}

ObjectTableView* MainWindow::ObjectView() const {
    return client_->View();
}

QToolBar* MainWindow::ToolBar() const {
    return client_->ToolBar();
}

QWidget* MainWindow::ClientArea() const {
    return client_;
}

QWidget* MainWindow::FileChangedBar() const {
    return client_->ChangedBar();
}

bool MainWindow::RunCommand(int id) {
    // Unqualified, the name would find this member, which takes only an id, and the call would not
    // compile.
    return trivert::RunCommand(*this, id);
}

void MainWindow::SceneShown() {
    // The prefix and the path are joined as bytes, then decoded together in the encoding of file
    // names.
    setWindowTitle(QFile::decodeName(QByteArray(LOADED_TITLE_PREFIX) + QByteArray(session_->Store().LoadedFileName)));
    client_->HideChangedBar();
    status_->ShowTotals(TotalsText(session_->Store()));
    commands_->RecentMenu()->Refresh();
}

void MainWindow::ShowBusy(bool busy) {
    commands_->ShowBusy(busy);
    // The list stays to be scrolled and selected in, but takes no edits.
    session_->Model().SetReadOnly(busy);
    if (busy) client_->View()->CancelPendingRename();
    client_->ChangedBar()->setEnabled(!busy);
    // The work indicator takes the room of the totals, which a load is about to change anyway.
    status_->ShowBusy(busy);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // A load or a save still running stops first: a save then leaves no file. One stuck in
    // the system is left to end on its own, so that the window can always go.
    BackgroundWork* work = session_->Work();
    if (work->Busy()) {
        work->Cancel();
        work->WaitUntilDone(BackgroundWork::CLOSE_WAIT_MS);
    }
    // Asked only after the wait for running work. A refusal keeps the window open and its place
    // unwritten, but the cancelled work is not started again.
    if (!session_->ConfirmUnsavedChanges(QStringLiteral("quitting"))) {
        event->ignore();
        return;
    }
    WriteSetting(SettingKey::WindowGeometry, saveGeometry());
    QMainWindow::closeEvent(event);
    if (event->isAccepted()) QCoreApplication::quit();
}

void MainWindow::OpenFileCommand() {
    FileDialogRequest request;
    request.mode = FileDialogRequest::Mode::Open;
    request.title = QString::fromLatin1(OPEN_DIALOG_TITLE);
    request.filterDescription = QString::fromLatin1(OPEN_FILTER_DESCRIPTION);
    request.filterPattern = QString::fromLatin1(OPEN_FILTER_PATTERN);
    request.moreFilters = {QString::fromLatin1(OPEN_MODEL_FILTER), QString::fromLatin1(OPEN_SCENE_FILTER),
                           QString::fromLatin1(OPEN_ANY_FILTER)};
    request.initialName = QStringLiteral(" ");
    request.directory = RememberedFolder(SettingKey::OpenFolder);
    const std::optional<QString> chosen = session_->Dialogs().AskFileName(this, request);
    if (chosen) session_->OpenPath(*chosen);
}

void MainWindow::ShowGeneralInfo() {
    const SceneStore& store = session_->Store();
    // One multi-argument substitution, so that a '%' in the path is left alone.
    const QString text = QStringLiteral("%1\n\n%2 OBJECTS    %3 MATERIALS    %4 VERTICES    %5 FACES")
                             .arg(QFile::decodeName(store.LoadedFileName), QString::number(store.ObjectCount),
                                  QString::number(store.MaterialCount), QString::number(store.TotalVertices),
                                  QString::number(store.TotalFaces));
    session_->Dialogs().ShowInformation(QString::fromLatin1(GENERAL_INFO_TITLE), text);
}

void MainWindow::ClearRecentFilesCommand() {
    ClearRecentFiles();
    commands_->RecentMenu()->Refresh();
}

void MainWindow::OpenRecentFile(const QString& path) {
    // Checked before loading, so that a vanished file leaves the list instead of ending as a
    // failed load; a folder at that path counts as gone too.
    if (QFileInfo(path).isFile()) {
        session_->OpenPath(path);
        return;
    }
    ForgetRecentFile(path);
    commands_->RecentMenu()->Refresh();
    status_->Show(RecentFileGoneStatus(path));
    session_->Dialogs().ShowWarning(
        this, QStringLiteral("Open Recent"),
        QStringLiteral("%1\n\nThis file no longer exists; it has been taken off the recent files.").arg(Native(path)));
}

void MainWindow::RestoreWindowPlace() {
    const QByteArray geometry = ReadSetting(SettingKey::WindowGeometry).toByteArray();
    // Stored geometry that Qt rejects falls through to the size of a first start.
    if (!geometry.isEmpty() && restoreGeometry(geometry)) return;
    // First start: three fifths of the screen, never less than the room all seven columns
    // need, centred.
    QSize size(790, 440);
    // Without a screen the 790 by 440 above is used and the window is not moved.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // The lower bound is itself capped by the screen, as std::clamp needs its low bound not
        // above its high one. A width of 1920 gives 1152; 1000 gives 600, raised to 790; 700 gives
        // 420, raised to 700, the whole width.
        size = QSize(std::clamp(area.width() * 3 / 5, std::min(790, area.width()), area.width()),
                     std::clamp(area.height() * 3 / 5, std::min(440, area.height()), area.height()));
        // The centre is in desktop coordinates, so this also holds for an area that does not start
        // at 0.
        move(area.center() - QPoint(size.width() / 2, size.height() / 2));
    }
    resize(size);
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    // Takes URLs of any kind, even ones that will be refused, since dropEvent can only explain a
    // refusal if the drop reaches it.
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    event->acceptProposedAction();
    // Several URLs or a remote one leave the path empty, which fails the isFile test below and
    // ends in the refusal.
    const QString path = urls.size() == 1 && urls.first().isLocalFile() ? urls.first().toLocalFile() : QString();
    const QFileInfo info(path);
    // The drag source waits for the drop to end, so the load (or the refusal) comes after it.
    const bool known =
        std::any_of(std::begin(OPEN_EXTENSIONS), std::end(OPEN_EXTENSIONS), [&info](const char* extension) {
            // The suffix is the part after the last dot, so "a.b.3DS" is compared by "3DS" alone.
            return info.suffix().compare(QLatin1String(extension), Qt::CaseInsensitive) == 0;
        });
    if (info.isFile() && known) {
        // The path is copied into the lambda because the local is gone by then; with the window as
        // context, the call is dropped if the window is destroyed first.
        QTimer::singleShot(0, this, [this, path] { session_->OpenPath(path); });
        return;
    }
    // A single local file is named by its path; otherwise the first URL stands for the whole drop,
    // and a drop without URLs gives an empty name.
    const QString name = path.isEmpty() ? (urls.isEmpty() ? QString() : urls.first().toString()) : Native(path);
    const QString text = DropRefusedText(urls.size(), name);
    status_->Show({text, true});
    QTimer::singleShot(0, this,
                       [this, text] { session_->Dialogs().ShowWarning(this, QStringLiteral("Open 3DS File"), text); });
}

}  // namespace trivert
