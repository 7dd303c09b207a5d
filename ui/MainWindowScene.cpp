// The scene's life in the main window: the switches file beside the scene, unsaved switch
// changes and renames, Reload, and the bar that offers it when the open file changes on disk.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <string>

#include "scene/StoreQueries.h"
#include "scene/SwitchesFile.h"
#include "ui/MainWindow.h"
#include "ui/ObjectList.h"
#include "ui/ObjectTableView.h"

namespace trivert {

namespace {

QString Native(const QString& path) { return QDir::toNativeSeparators(path); }

QString FileName(const QString& path) { return QFileInfo(path).fileName(); }

// The store holds the path as bytes in the system's file name encoding, so it is decoded as a file
// name before Qt uses it.
QString LoadedPath(const SceneStore& store) { return QFile::decodeName(store.LoadedFileName); }

QString FromBytes(const std::string& bytes) { return QFile::decodeName(QByteArray::fromStdString(bytes)); }

// Drops the names and keeps the switches in row order, the form switchesFileSwitches_ is kept in.
SwitchSnapshot SwitchesOf(const RowEdits& edits) {
    SwitchSnapshot switches;
    for (const RowEdit& edit : edits) switches.push_back(edit.Switches);
    return switches;
}

// The switches file of the scene at `scenePath`.
std::string SwitchesPathOf(const QString& scenePath) {
    // The view handed on points into this array, so the bytes need a variable that lives until the
    // call returns.
    const QByteArray scene = QFile::encodeName(scenePath);
    return SwitchesPathFor(std::string_view(scene.constData(), static_cast<std::size_t>(scene.size())));
}

}  // namespace

// Needs client_ as the bar's parent. The bar is in no layout of its parent, so whoever shows or
// hides it must call LayoutClientArea to have the space shared out again.
void MainWindow::BuildFileWatch() {
    watcher_ = new QFileSystemWatcher(this);
    connect(watcher_, &QFileSystemWatcher::fileChanged, this, &MainWindow::LoadedFileChanged);

    auto* bar = new QFrame(client_);
    bar->setObjectName("FileChangedBar");
    bar->setFrameShape(QFrame::StyledPanel);
    QPalette yellow = bar->palette();
    yellow.setColor(QPalette::Window, QColor(0xff, 0xf4, 0xce));
    bar->setPalette(yellow);
    // A child widget does not paint its Window colour by itself; without this the yellow would not
    // show.
    bar->setAutoFillBackground(true);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(8, 3, 8, 3);
    changedText_ = new QLabel(bar);
    // Keeps a file name that contains markup characters from being read as rich text.
    changedText_->setTextFormat(Qt::PlainText);
    auto* reload = new QPushButton(QStringLiteral("Reload"), bar);
    reload->setObjectName("ReloadButton");
    auto* dismiss = new QPushButton(QStringLiteral("Dismiss"), bar);
    dismiss->setObjectName("DismissButton");
    layout->addWidget(changedText_, 1);
    layout->addWidget(reload);
    layout->addWidget(dismiss);
    connect(reload, &QPushButton::clicked, this, [this] { RunCommand(IDM_RELOAD); });
    connect(dismiss, &QPushButton::clicked, this, [this] {
        changedBar_->hide();
        LayoutClientArea();
    });
    bar->hide();
    changedBar_ = bar;
}

// Drops the earlier watch first, so one scene file at most is watched. A path that is no file now
// is not added.
void MainWindow::WatchLoadedFile() {
    if (!watcher_->files().isEmpty()) watcher_->removePaths(watcher_->files());
    const QString path = LoadedPath(*store_);
    if (QFileInfo(path).isFile()) watcher_->addPath(path);
}

void MainWindow::LoadedFileChanged(const QString& path) {
    // A program that writes a new file and renames it over the old one ends the watch of the
    // old file; the new one is watched from here on.
    if (QFileInfo(path).isFile() && !watcher_->files().contains(path)) watcher_->addPath(path);
    // A notice may still arrive for a file that was open before; it must not raise the bar for the
    // current one.
    if (path != LoadedPath(*store_)) return;
    changedText_->setText(QFileInfo(path).isFile()
                              ? QStringLiteral("%1 has changed on disk. Reload it to see the new version; the "
                                               "switches and names are kept.")
                                    .arg(FileName(path))
                              : QStringLiteral("%1 is no longer on disk.").arg(FileName(path)));
    changedBar_->show();
    LayoutClientArea();
}

// Works on the newly loaded store. The result is a note for the status line, or empty when no
// switches file lies beside the scene; `refused` tells a failure from a success.
QString MainWindow::ApplySwitchesFileBeside(SceneStore& loaded, const QString& scenePath, bool& refused) {
    refused = false;
    // Cleared first, so a scene without a switches file, or with a refused one, does not inherit
    // the file of the scene before it.
    switchesFile_.clear();
    switchesFileSwitches_.clear();
    const std::string path = SwitchesPathOf(scenePath);
    const QString shown = FromBytes(path);
    if (!QFileInfo(shown).isFile()) return QString();
    std::string text;
    std::vector<SwitchStep> steps;
    SwitchesError error;
    if (!ReadSwitchesFile(path, text, error.reason)) {
        error.line = 0;
    } else if (ParseSwitches(text, steps, error) && ApplySwitchSteps(loaded, steps, error)) {
        switchesFile_ = shown;
        // Taken after the steps are applied, so it records what the file gives. CopyCommandLine
        // passes it on together with the path.
        switchesFileSwitches_ = TakeSwitches(loaded);
        return QStringLiteral("applied the switches of %1").arg(FileName(shown));
    }
    // Never half applied: ApplySwitchSteps changes nothing when a line is refused.
    refused = true;
    const QString where =
        error.line > 0 ? QStringLiteral("%1, line %2").arg(FileName(shown)).arg(error.line) : FileName(shown);
    return QStringLiteral("did not apply the switches file: %1: %2").arg(where, QString::fromStdString(error.reason));
}

bool MainWindow::HasUnsavedChanges() const {
    // Compares values, not a changed flag: a switch flipped and flipped back counts as unchanged.
    // The stale flag covers the case where the rows match but the file on disk does not.
    return store_->FileLoaded != 0 && (savedFileStale_ || TakeRowEdits(*store_) != savedEdits_);
}

void MainWindow::UpdateUnsavedMark() {
    // The mark does not exist until BuildStatusBar has run.
    if (unsavedMark_ != nullptr) unsavedMark_->setVisible(HasUnsavedChanges());
}

// Returns true when the caller may go on. `what` completes the question, as in "before reloading".
// `discarded` may be null; it is set when the user gives the changes up, but the rows themselves
// are left for the caller to deal with.
bool MainWindow::ConfirmUnsavedChanges(const QString& what, bool* discarded) {
    if (discarded != nullptr) *discarded = false;
    // A name being typed counts as typed.
    objectView_->FinishRename(true);
    if (!HasUnsavedChanges()) return true;
    const QString text = QStringLiteral("The switches or names of %1 have changed since they were last saved.\n\n"
                                        "Save them to %2 before %3?")
                             .arg(FileName(LoadedPath(*store_)), FileName(FromBytes(SwitchesPathOf(LoadedPath(*store_)))),
                                  what);
    switch (dialogs_->AskUnsavedChanges(this, QStringLiteral("Unsaved Switches"), text)) {
        // A save that fails returns false, which stops the caller just as Cancel does, so the
        // changes are not lost.
        case UnsavedChoice::Save: return SaveSwitchesCommand();
        case UnsavedChoice::Discard:
            if (discarded != nullptr) *discarded = true;
            return true;
        case UnsavedChoice::Cancel: break;
    }
    return false;
}

bool MainWindow::SaveSwitchesCommand() {
    if (store_->FileLoaded == 0) {
        ShowStatus(QStringLiteral("Nothing to save: open a .3ds file first."), true);
        return false;
    }
    const std::string path = SwitchesPathOf(LoadedPath(*store_));
    const QString shown = FromBytes(path);
    if (!WriteSwitchesFile(path, SwitchesText(*store_))) {
        lastError_ = QString::fromLatin1(IoErrorText(IoError::CantWrite));
        dialogs_->ShowErrorBox(lastError_);
        ShowStatus(QStringLiteral("Could not save %1: %2").arg(Native(shown), lastError_), true);
        return false;
    }
    // The saved state moves forward only after the file was written; on failure the changes still
    // count as unsaved.
    savedEdits_ = TakeRowEdits(*store_);
    savedFileStale_ = false;
    switchesFile_ = shown;
    switchesFileSwitches_ = TakeSwitches(*store_);
    UpdateUnsavedMark();
    ShowStatus(QStringLiteral("Saved the switches to %1").arg(Native(shown)));
    return true;
}

void MainWindow::ResetSwitchesCommand() {
    // Goes through the model as one named edit, which is why Undo can take the whole reset back.
    model_->ApplyEdits(LoadedRowEdits(*store_), QStringLiteral("Reset Switches"));
    if (store_->FileLoaded != 0) {
        ShowStatus(QStringLiteral("Every switch and name is back to what the scene gives; Undo takes it back."));
    }
}

void MainWindow::ReloadCommand() {
    if (store_->FileLoaded == 0) {
        ShowStatus(QStringLiteral("Nothing to reload: open a .3ds file first."), true);
        return;
    }
    bool discarded = false;
    if (!ConfirmUnsavedChanges(QStringLiteral("reloading"), &discarded)) return;
    const QString path = LoadedPath(*store_);
    // The callback holds its own copies of the path and the choice, so it does not depend on this
    // call's locals.
    LoadScene(path, [this, path, discarded](LoadedScene& loaded) { FinishReload(path, discarded, loaded); });
}

// On failure it returns before touching the store or the saved state, so the scene on screen
// stays.
void MainWindow::FinishReload(const QString& path, bool discarded, LoadedScene& loaded) {
    if (!loaded.result.Ok()) {
        ReportFailedLoad(QStringLiteral("reload"), path, loaded.result);
        return;
    }
    // Each object keeps, by its name, what the user changed: the rows on screen, or the
    // saved ones when the user chose to drop the changes. What counts as saved moves over too.
    const CarriedEdits carried = CarryEditsByName(*store_, discarded ? savedEdits_ : TakeRowEdits(*store_), *loaded.store);
    // Both carries read the old store and have to come before ShowLoadedScene replaces it. After
    // Discard both start from savedEdits_, so the reloaded rows match what counts as saved.
    const CarriedEdits saved = CarryEditsByName(*store_, savedEdits_, *loaded.store);
    // Entry i of the carried edits belongs to object i of the new store, not to the old row of
    // that number.
    for (std::size_t i = 0; i < carried.edits.size(); ++i) PutRowEdit(*loaded.store, static_cast<int>(i), carried.edits[i]);
    const IoResult result = loaded.result;
    ShowLoadedScene(std::move(loaded.store));
    savedEdits_ = saved.edits;
    // The switches file still names objects that are gone: it wants saving again.
    savedFileStale_ = !switchesFile_.isEmpty() && saved.vanishedEdited;
    // Brought into the order of the new scene's rows, since objects may have moved, come or gone.
    if (!switchesFile_.isEmpty()) switchesFileSwitches_ = SwitchesOf(saved.edits);
    UpdateUnsavedMark();
    ShowTotals();

    QString text = QStringLiteral("Reloaded %1").arg(Native(path));
    if (!carried.vanished.empty()) {
        QStringList names;
        for (const std::string& name : carried.vanished) names << QString::fromStdString(name);
        text += QStringLiteral("; no longer in the scene: %1").arg(names.join(QStringLiteral(", ")));
    }
    if (result.CutShortFile()) text += QStringLiteral(", but ") + QString::fromStdString(CutShortText(*result.CutShortFile()));
    ShowStatus(text, !carried.vanished.empty() || result.CutShortFile().has_value());
}

// Opens the file once more just to hear the system's reason. Empty means it opens now; the file
// object closes it on return.
QString MainWindow::OpenFailureReason(const QString& path) {
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) return QString();
    return file.errorString();
}

}  // namespace trivert
