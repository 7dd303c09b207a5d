// Shared pieces of the desktop tests: dialogs answered from a script, a window built with
// them, and small fixture files.
#pragma once

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QSettings>
#include <QString>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "support/Build3ds.h"
#include "ui/AppSettings.h"
#include "ui/BackgroundWork.h"
#include "ui/CommandMenus.h"
#include "ui/ElidedLabel.h"
#include "ui/HelpLauncher.h"
#include "ui/MainWindow.h"
#include "ui/ObjectList.h"
#include "ui/ObjectListPanel.h"
#include "ui/ObjectTableView.h"
#include "ui/RecentFilesMenu.h"
#include "ui/SceneSession.h"
#include "ui/StatusArea.h"
#include "ui/UserDialogs.h"

namespace trivert::uitest {

// The window keeps recent files, folders and its place in a settings file. Tests keep it in
// a folder of their own, made before main() and removed at exit, so that they neither read
// nor change the user's settings.
struct PrivateSettingsFolder {
    PrivateSettingsFolder() {
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.path());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.path());
    }
    QTemporaryDir folder;
};
inline PrivateSettingsFolder privateSettingsFolder;

// Starts the settings afresh.
inline void ClearSettings() {
    auto settings = AppSettings();
    settings->clear();
    settings->sync();
}

// Answers every dialog from a script and records what was asked.
class ScriptedDialogs : public UserDialogs {
public:
    std::optional<QString> AskFileName(QWidget* owner, const FileDialogRequest& request) override {
        fileRequests.push_back(request);
        owners.push_back(owner);
        if (fileAnswers.empty()) return std::nullopt;
        const QString answer = fileAnswers.front();
        fileAnswers.pop_front();
        if (answer.isNull()) return std::nullopt;
        return std::make_optional(answer);
    }
    void ShowErrorBox(const QString& text, const QString& informative) override {
        errors.push_back(text);
        errorDetails.push_back(informative);
        const QCursor* cursor = QApplication::overrideCursor();
        errorCursors.push_back(cursor ? cursor->shape() : Qt::ArrowCursor);
    }
    void ShowInformation(const QString& title, const QString& text) override { infos.push_back({title, text}); }
    void ShowWarning(QWidget*, const QString& title, const QString& text) override {
        warnings.push_back({title, text});
    }
    void RunAboutBox(QWidget* owner) override { aboutOwners.push_back(owner); }
    void OpenHelpFile(const QString& path, QObject*, std::function<void(bool)> done) override {
        helpPaths.push_back(path);
        done(helpOpens);
    }
    // Without a scripted answer the changes are dropped, so that tests which change
    // switches and then open another file go on as before.
    UnsavedChoice AskUnsavedChanges(QWidget*, const QString& title, const QString& text) override {
        unsavedQuestions.push_back({title, text});
        if (unsavedAnswers.empty()) return UnsavedChoice::Discard;
        const UnsavedChoice answer = unsavedAnswers.front();
        unsavedAnswers.pop_front();
        return answer;
    }

    // Without a scripted answer the user goes on, as the program did before it asked.
    bool AskToGoOn(QWidget*, const QString& title, const QString& text, const QString& goOn,
                   const QString& keep) override {
        goOnQuestions.push_back({title, text});
        goOnButtons.push_back({goOn, keep});
        if (goOnAnswers.empty()) return true;
        const bool answer = goOnAnswers.front();
        goOnAnswers.pop_front();
        return answer;
    }

    // Without a scripted answer the user cancels.
    std::optional<QString> AskText(QWidget*, const QString& title, const QString& label, const QString& text) override {
        textQuestions.push_back({title, label});
        textShown.push_back(text);
        if (textAnswers.empty()) return std::nullopt;
        const QString answer = textAnswers.front();
        textAnswers.pop_front();
        if (answer.isNull()) return std::nullopt;
        return answer;
    }

    std::deque<QString> fileAnswers;  // a null QString: the user cancels
    std::vector<FileDialogRequest> fileRequests;
    std::vector<QWidget*> owners;
    std::vector<QString> errors;
    std::vector<QString> errorDetails;          // each box's informative text
    std::vector<Qt::CursorShape> errorCursors;  // override cursor while each error showed
    struct Info {
        QString title, text;
    };
    std::vector<Info> infos;
    std::vector<Info> warnings;
    std::vector<QWidget*> aboutOwners;
    std::vector<QString> helpPaths;
    bool helpOpens = true;
    std::deque<UnsavedChoice> unsavedAnswers;
    std::vector<Info> unsavedQuestions;
    std::deque<bool> goOnAnswers;
    std::vector<Info> goOnQuestions;
    std::vector<Info> goOnButtons;    // title: the button that goes on; text: the one that keeps
    std::deque<QString> textAnswers;  // a null QString: the user cancels
    std::vector<Info> textQuestions;  // title and label
    std::vector<QString> textShown;   // the text each question started from
};

// Waits until the load or save that `window` runs in the background has ended and what it
// did is shown.
inline void WaitForWork(MainWindow& window) {
    window.Session().Work()->WaitUntilDone();
}

// Runs command `id` (an open, a save, a reload) and waits until its work is done.
inline void RunAndWait(MainWindow& window, int id) {
    window.RunCommand(id);
    WaitForWork(window);
}

// A main window whose dialogs the test answers.
struct Harness {
    // While one of these lives, new harnesses keep the settings the earlier ones left
    // (recent files, window place), as a second run of the program would.
    struct KeepSettings {
        KeepSettings() { Keep() = true; }
        ~KeepSettings() { Keep() = false; }
        KeepSettings(const KeepSettings&) = delete;
        KeepSettings& operator=(const KeepSettings&) = delete;
    };
    static bool& Keep() {
        static bool keep = false;
        return keep;
    }

    Harness() {
        if (!Keep()) ClearSettings();
        auto owned = std::make_unique<ScriptedDialogs>();
        dialogs = owned.get();
        window = std::make_unique<MainWindow>(std::move(owned));
    }
    // Opens `path` through the Open command, as the user would.
    void Open(const QString& path) {
        dialogs->fileAnswers.push_back(path);
        RunAndWait(*window, IDM_OPEN);
    }
    ObjectTableView* view() const { return window->ObjectView(); }
    QAbstractItemModel* model() const { return window->ObjectView()->model(); }
    QString Cell(int row, int column) const { return model()->index(row, column).data().toString(); }
    // The cells of `column`, top to bottom.
    QStringList Column(int column) const {
        QStringList cells;
        for (int r = 0; r < model()->rowCount(); ++r) cells << Cell(r, column);
        return cells;
    }
    void SelectRows(std::initializer_list<int> rows) const {
        QItemSelectionModel* selection = view()->selectionModel();
        selection->clearSelection();
        for (int r : rows)
            selection->select(model()->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    std::vector<int> SelectedRows() const {
        std::vector<int> rows;
        for (int r = 0; r < model()->rowCount(); ++r) {
            if (view()->selectionModel()->isRowSelected(r, QModelIndex())) rows.push_back(r);
        }
        return rows;
    }
    // A real click on the header section of `column`.
    void ClickHeader(int column) const;

    ScriptedDialogs* dialogs = nullptr;
    std::unique_ptr<MainWindow> window;
};

inline void Harness::ClickHeader(int column) const {
    QHeaderView* header = view()->horizontalHeader();
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

inline QString TestData(const char* relative) {
    return QString::fromUtf8(TRIVERT_TESTDATA_DIR) + QLatin1Char('/') + QString::fromUtf8(relative);
}

inline bool WriteBytes(const QString& path, const build3ds::Bytes& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    return file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size())) ==
           static_cast<qint64>(bytes.size());
}

inline QByteArray ReadAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

// Three small meshes: "Alpha" has texture coordinates in its file, "Beta" and "Gamma" have
// none. Material "Steel" is used by Alpha and Gamma.
inline build3ds::Bytes ThreeMeshes() {
    using namespace build3ds;
    const std::vector<V3> quad = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    const std::vector<F4> faces = {{0, 1, 2, 7}, {0, 2, 3, 7}};
    return File({Version(), Mdata({
                                MatEntry({MatName("Steel"), Diffuse(Color24(200, 200, 210))}),
                                Mesh("Alpha", {PointArray(quad), TexVerts({{0.1f, 0}, {0.9f, 0}, {0.9f, 1}, {0.1f, 1}}),
                                               FaceArray(faces, {MatGroup("Steel", {0, 1})})}),
                                Mesh("Beta", {PointArray(quad), FaceArray(faces)}),
                                Mesh("Gamma", {PointArray({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}}),
                                               FaceArray({{0, 1, 2, 7}}, {MatGroup("Steel", {0})})}),
                            })});
}

}  // namespace trivert::uitest
