#include "ui/SceneSession.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <string>

#include "os/Path.h"
#include "save/Save.h"
#include "scene/RowEdits.h"
#include "scene/StoreQueries.h"
#include "ui/AppSettings.h"
#include "ui/DefaultSaveName.h"
#include "ui/SaveTextures.h"

namespace trivert {

namespace {

QString FileName(const QString& path) {
    return QFileInfo(path).fileName();
}

QString LoadedPath(const SceneStore& store) {
    return QFile::decodeName(store.LoadedFileName);
}

const SaveKindInfo& SaveKind(OutputKind kind) {
    for (const SaveKindInfo& kindInfo : SAVE_KINDS) {
        if (kindInfo.kind == kind) return kindInfo;
    }
    return SAVE_KINDS[0];
}

// The save dialog for `kind`. The default name: the loaded path without the extension of
// its file name, then the kind's extension; in the folder the user last saved to from the
// loaded file's folder.
FileDialogRequest SaveRequest(const SceneStore& store, OutputKind kind) {
    const SaveKindInfo& kindInfo = SaveKind(kind);
    FileDialogRequest request;
    request.mode = FileDialogRequest::Mode::Save;
    request.title = QString::fromLatin1(SAVE_DIALOG_TITLE);
    request.filterDescription = QString::fromLatin1(kindInfo.filterDescription);
    request.filterPattern = QString::fromLatin1(kindInfo.filterPattern);
    const std::string_view loaded = TextView(store.LoadedFileName);
    if (loaded.empty()) return request;
    const std::string name = DefaultSaveName(loaded, kindInfo.extension);
    request.initialName = QFile::decodeName(QByteArray(name.data(), static_cast<qsizetype>(name.size())));
    // The folder of the last save, as long as the loaded file lies where that save's did.
    const QString loadedFolder = QFileInfo(LoadedPath(store)).absolutePath();
    const QString folder = ReadSetting(SettingKey::SaveSourceFolder).toString() == loadedFolder
                               ? RememberedFolder(SettingKey::SaveFolder)
                               : QString();
    if (!folder.isEmpty()) request.initialName = QDir(folder).filePath(QFileInfo(request.initialName).fileName());
    return request;
}

// A file cut short (the rest would read as zeros) replaces the scene only when the user says
// so: asks, owned by `owner`, whether to open `path` anyway.
bool ConfirmCutShort(UserDialogs& dialogs, QWidget* owner, const QString& path, const IoResult& result) {
    if (!result.CutShortFile()) return true;
    const CutShort& cut = *result.CutShortFile();
    const QLocale numbers(QLocale::English);
    const QString text = QStringLiteral(
                             "%1 ends after %2 of the %3 bytes its chunks announce; the rest would read as zeros. "
                             "Open it anyway?")
                             .arg(FileName(path), numbers.toString(static_cast<qulonglong>(cut.fileBytes)),
                                  numbers.toString(static_cast<qulonglong>(cut.announcedBytes)));
    return dialogs.AskToGoOn(owner, QStringLiteral("File Cut Short"), text, QStringLiteral("Open"),
                             QStringLiteral("Keep the current scene"));
}

}  // namespace

SceneSession::SceneSession(std::unique_ptr<UserDialogs> dialogs, QWidget* owner)
    : QObject(owner),
      dialogs_(std::move(dialogs)),
      owner_(owner),
      store_(std::make_unique<SceneStore>()),
      model_(*store_) {
    if (!dialogs_) dialogs_ = std::make_unique<QtUserDialogs>();
    connect(&model_, &QAbstractItemModel::dataChanged, this, &SceneSession::UnsavedChanged);
    // The loaded file is watched, and its folder, which tells when a file that went comes back.
    const auto follow = [this](const QString& changed) {
        const QString path = LoadedPath(*store_);
        if (path.isEmpty()) return;
        const bool present = QFileInfo(path).isFile();
        // A program that writes a new file and renames it over the old one ends the watch of
        // the old file; the new one is watched from here on.
        if (present && !watcher_.files().contains(path)) watcher_.addPath(path);
        // Other files of the folder come and go: only the loaded one's change counts.
        if (changed != path && present == loadedPresent_) return;
        loadedPresent_ = present;
        emit LoadedFileChanged(present ? QStringLiteral("%1 has changed on disk. Reload it to see the new version; the "
                                                        "switches and names are kept.")
                                             .arg(FileName(path))
                                       : QStringLiteral("%1 is no longer on disk.").arg(FileName(path)),
                               present);
    };
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, follow);
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, follow);
}

bool SceneSession::RefusedWhileBusy() {
    if (!work_.Busy()) return false;
    emit Status(BusyStatus(work_.IndicatorText()));
    return true;
}

void SceneSession::OpenPath(const QString& chosen) {
    if (RefusedWhileBusy()) return;
    if (!ConfirmUnsavedChanges(QStringLiteral("opening another file"))) return;
    LoadScene(chosen, [this, chosen](LoadedScene& loaded) { FinishOpen(chosen, loaded); });
}

void SceneSession::FinishOpen(const QString& chosen, LoadedScene& loaded) {
    if (loaded.result.Status() == IoStatus::PathTooLong) {
        // Refused before anything was loaded: the window stays as it was.
        dialogs_->ShowErrorBox(QString::fromLatin1(loaded.result.Message()), QString());
        emit Status(RefusedStatus(QStringLiteral("open"), chosen, loaded.result));
        return;
    }
    if (!loaded.result.Ok()) {
        // The scene shown so far stays, whole: nothing of the failed load is kept.
        emit Status(FailedLoadStatus(QStringLiteral("open"), chosen, loaded.result, failure_.Text(),
                                     failure_.OpenReason(loaded.result, chosen)));
        return;
    }
    if (!ConfirmCutShort(*dialogs_, owner_, chosen, loaded.result)) {
        emit Status(CutShortKeptStatus(QStringLiteral("open"), chosen));
        return;
    }
    bool refused = false;
    const QString note = switches_.ApplyBeside(*loaded.store, chosen, refused);
    AddRecentFile(chosen);
    RememberFolder(SettingKey::OpenFolder, chosen);
    ShowLoadedScene(std::move(loaded.store), true);
    emit Status(OpenedStatus(chosen, loaded.result, note, refused));
    if (refused) {
        dialogs_->ShowWarning(owner_, QStringLiteral("Switches File"),
                              QStringLiteral("The switches file beside the scene was not applied: %1.\n\nThe "
                                             "list shows the switches the scene gives.")
                                  .arg(note.section(QStringLiteral(": "), 1)));
    }
}

void SceneSession::LoadScene(const QString& chosen, std::function<void(LoadedScene&)> then) {
    const QByteArray path = QFile::encodeName(chosen);
    // Filled on the loading thread, read here once it has ended.
    auto loaded = std::make_shared<std::optional<LoadedScene>>();
    // The status bar tells what runs now, not what the previous command did.
    emit Status(WorkStartedStatus(QStringLiteral("Reading"), chosen));
    work_.Start(
        BackgroundWork::Kind::Reading, QFileInfo(chosen).fileName(),
        [loaded, path](WorkProgress& progress) {
        loaded->emplace(
            LoadIntoNewStore(std::string_view(path.constData(), static_cast<std::size_t>(path.size())), &progress));
        return (*loaded)->result;
        },
        [this, chosen, loaded, then = std::move(then)](const IoResult& result) {
        // A cancelled load is dropped, the scene shown so far stays. Its thread may still be
        // stuck in a read and fill `loaded` later: it is not looked at.
        if (result.Status() == IoStatus::Cancelled) {
            LoadedScene cancelled{nullptr, result};
            then(cancelled);
            return;
        }
        if (!loaded->has_value()) loaded->emplace(LoadedScene{nullptr, result});
        LoadedScene& scene = **loaded;
        if (scene.result.Status() == IoStatus::Failed) {
            const QString text = failure_.Take(scene.result);
            dialogs_->ShowErrorBox(text, failure_.FileAndReason(chosen));
        }
        then(scene);
    });
}

void SceneSession::ShowLoadedScene(std::unique_ptr<SceneStore> loaded, bool newScene) {
    // The output paths belong to the saves, not to the scene: they stay.
    CopyText(loaded->IncludeFileName, TextView(store_->IncludeFileName));
    CopyText(loaded->BinaryFileName, TextView(store_->BinaryFileName));
    std::shared_ptr<SceneStore> previous = std::move(store_);
    store_ = std::move(loaded);
    // The model, and the preview that follows it, let go of the previous store here.
    model_.ShowStore(*store_);
    previous.reset();
    saves_.clear();
    if (newScene) switches_.SceneShown(*store_);
    if (!watcher_.files().isEmpty()) watcher_.removePaths(watcher_.files());
    if (!watcher_.directories().isEmpty()) watcher_.removePaths(watcher_.directories());
    const QString path = LoadedPath(*store_);
    loadedPresent_ = QFileInfo(path).isFile();
    if (loadedPresent_) watcher_.addPaths({path, QFileInfo(path).absolutePath()});
    emit SceneShown();
    emit UnsavedChanged();
}

void SceneSession::SaveFile(OutputKind kind) {
    if (store_->FileLoaded == 0) {
        emit Status(NothingLoadedStatus(QStringLiteral("save")));
        return;
    }
    const std::optional<QString> chosen = dialogs_->AskFileName(owner_, SaveRequest(*store_, kind));
    if (chosen) WriteFile(kind, *chosen);
}

void SceneSession::WriteFile(OutputKind kind, const QString& chosen) {
    const QByteArray path = QFile::encodeName(chosen);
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
        dialogs_->ShowErrorBox(QString::fromLatin1(prepared.Message()), QString());
        emit Status(RefusedStatus(QStringLiteral("save"), chosen, prepared));
        return;
    }
    // The writing thread keeps the store it writes: one stuck in the system may outlive it here.
    std::shared_ptr<const SceneStore> store = store_;
    // The pictures that go beside the file are written by the same thread, after it.
    auto textures = std::make_shared<TexturesBesideSave>(PlanTexturesBesideSave(chosen));
    emit Status(WorkStartedStatus(QStringLiteral("Writing"), chosen));
    work_.Start(
        BackgroundWork::Kind::Writing, QFileInfo(chosen).fileName(),
        [store, format, textures](WorkProgress& progress) {
        IoResult result = WritePreparedSave(*store, format, &progress);
        if (result.Ok() && LiveObjectCount(*store) > 0 && !progress.Cancelled())
            WriteTexturesBesideSave(*store, *textures);
        return result;
        },
        [this, kind, chosen, switches, timer, textures](const IoResult& result) {
        if (result.Status() == IoStatus::Failed) dialogs_->ShowErrorBox(failure_.Take(result), QString());
        const double elapsed = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        if (LiveObjectCount(*store_) > 0) {
            const char* field = kind == OutputKind::Include ? store_->IncludeFileName : store_->BinaryFileName;
            saves_.push_back({kind, std::string(field), !result.Ok(), switches,
                              textures->on ? os::Utf8FromPath(textures->folder) : std::string()});
            if (result.Ok()) {
                WriteSetting(SettingKey::SaveSourceFolder, QFileInfo(LoadedPath(*store_)).absolutePath());
                RememberFolder(SettingKey::SaveFolder, chosen);
            }
        }
        const QFileInfo written(chosen);
        StatusMessage message =
            SaveStatus(*store_, {kind, chosen, elapsed, written.isFile(), written.size(), failure_.Text()}, result);
        if (result.Ok()) AddTexturesStatus(*textures, message);
        emit Status(message);
    });
}

bool SceneSession::ConfirmUnsavedChanges(const QString& what, bool* discarded) {
    if (discarded != nullptr) *discarded = false;
    emit CommitPendingEdits();
    if (!HasUnsavedChanges()) return true;
    const QString text = QStringLiteral(
                             "The switches or names of %1 have changed since they were last saved.\n\n"
                             "Save them to %2 before %3?")
                             .arg(FileName(LoadedPath(*store_)), FileName(SwitchesPathOf(LoadedPath(*store_))), what);
    switch (dialogs_->AskUnsavedChanges(owner_, QStringLiteral("Unsaved Switches"), text)) {
        case UnsavedChoice::Save: return SaveSwitches();
        case UnsavedChoice::Discard:
            if (discarded != nullptr) *discarded = true;
            return true;
        case UnsavedChoice::Cancel: break;
    }
    return false;
}

bool SceneSession::SaveSwitches() {
    if (store_->FileLoaded == 0) {
        emit Status(NothingLoadedStatus(QStringLiteral("save")));
        return false;
    }
    const QString shown = SwitchesPathOf(LoadedPath(*store_));
    QString kept;
    if (!switches_.Save(*store_, &kept)) {
        const QString error = failure_.Take(IoError::CantWrite);
        dialogs_->ShowErrorBox(error, QString());
        emit Status(SwitchesNotSavedStatus(shown, error));
        return false;
    }
    emit UnsavedChanged();
    emit Status(SwitchesSavedStatus(shown, kept));
    return true;
}

void SceneSession::ResetSwitches() {
    model_.ApplyEdits(LoadedRowEdits(*store_), QStringLiteral("Reset Switches"));
    if (store_->FileLoaded != 0) emit Status(SwitchesResetStatus());
}

void SceneSession::Reload() {
    if (store_->FileLoaded == 0) {
        emit Status(NothingLoadedStatus(QStringLiteral("reload")));
        return;
    }
    bool discarded = false;
    if (!ConfirmUnsavedChanges(QStringLiteral("reloading"), &discarded)) return;
    const QString path = LoadedPath(*store_);
    LoadScene(path, [this, path, discarded](LoadedScene& loaded) { FinishReload(path, discarded, loaded); });
}

void SceneSession::FinishReload(const QString& path, bool discarded, LoadedScene& loaded) {
    if (!loaded.result.Ok()) {
        emit Status(FailedLoadStatus(QStringLiteral("reload"), path, loaded.result, failure_.Text(),
                                     failure_.OpenReason(loaded.result, path)));
        return;
    }
    if (!ConfirmCutShort(*dialogs_, owner_, path, loaded.result)) {
        emit Status(CutShortKeptStatus(QStringLiteral("reload"), path));
        return;
    }
    // Each object keeps, by its name, what the user changed: the rows on screen, or the
    // saved ones when the user chose to drop the changes.
    const CarriedEdits carried = switches_.CarryOver(*store_, *loaded.store, discarded);
    const IoResult result = loaded.result;
    ShowLoadedScene(std::move(loaded.store), false);
    emit Status(ReloadedStatus(path, carried.vanished, result));
}

void SceneSession::CopyCommandLine() {
    if (store_->FileLoaded == 0) {
        emit Status(NothingLoadedStatus(QStringLiteral("copy")));
        return;
    }
    const CliCommand command = BuildCliCommand(*store_, saves_, switches_.InPlay());
    QGuiApplication::clipboard()->setText(command.command);
    emit Status(CopiedStatus(command));
    if (command.explanation.isEmpty()) return;
    dialogs_->ShowWarning(owner_, QStringLiteral("Copy Command Line"),
                          QStringLiteral("Copied:\n\n%1\n\n%2").arg(command.command, command.explanation));
}

}  // namespace trivert
