// The dialogs and message boxes the application shows, behind one small interface so that
// tests can answer them. QtUserDialogs is the real thing.
#pragma once

#include <QDialog>
#include <QFileDialog>
#include <QString>
#include <functional>
#include <optional>

class QWidget;
class QCloseEvent;

namespace trivert {

// What a file dialog is asked to show.
struct FileDialogRequest {
    enum class Mode { Open, Save };
    Mode mode = Mode::Open;
    QString title;
    QString filterDescription;  // e.g. "Include File (*.h)"; also the Qt name filter
    QString filterPattern;      // e.g. "*.h"
    QStringList moreFilters;    // offered after the first, e.g. "All files (*)"
    QString initialName;        // text the name field starts with
    QString directory;          // folder the dialog starts in; empty: the platform's choice
    // Open: only an existing file can be confirmed. Save: the folder must exist, and
    // confirming an existing file first asks whether to replace it.
};

// The answers to the question about unsaved switches.
enum class UnsavedChoice { Save, Discard, Cancel };

class UserDialogs {
public:
    virtual ~UserDialogs() = default;

    // Runs a modal file dialog owned by `owner`; the chosen path, or nothing when cancelled.
    virtual std::optional<QString> AskFileName(QWidget* owner, const FileDialogRequest& request) = 0;

    // Error box with no owner: title "I/O Error", critical icon, OK, application-modal.
    // `informative`, when not empty, is the smaller text under `text` (the file and why).
    virtual void ShowErrorBox(const QString& text, const QString& informative) = 0;

    // Information box with no owner and no icon, OK only.
    virtual void ShowInformation(const QString& title, const QString& text) = 0;

    // Warning box owned by `owner`, OK only: a request the program refuses, and why.
    virtual void ShowWarning(QWidget* owner, const QString& title, const QString& text) = 0;

    // Runs the About box modally, owned by `owner`.
    virtual void RunAboutBox(QWidget* owner) = 0;

    // Asks the desktop to open the help file with its default viewer, then calls `done` (on
    // this thread, while `context` lives) with whether a viewer took it. The answer may come
    // later: on the free desktops it takes the opener's exit (see OpenWithDesktop).
    virtual void OpenHelpFile(const QString& path, QObject* context, std::function<void(bool opened)> done) = 0;

    // Asks, owned by `owner`, whether to save changes that would otherwise be lost: Save,
    // Discard or Cancel (also for Escape and the close box).
    virtual UnsavedChoice AskUnsavedChanges(QWidget* owner, const QString& title, const QString& text) = 0;

    // Asks, owned by `owner`, whether to go on with something that replaces what the user
    // has: true for `goOn`, false for `keep` (also for Escape and the close box, and the
    // default button).
    virtual bool AskToGoOn(QWidget* owner, const QString& title, const QString& text, const QString& goOn,
                           const QString& keep) = 0;

    // Asks, owned by `owner`, for one line of text, starting from `text`; the text given, or
    // nothing when cancelled (what a dialog without a window answers).
    virtual std::optional<QString> AskText(QWidget* owner, const QString& title, const QString& label,
                                           const QString& text) {
        (void)owner, (void)title, (void)label, (void)text;
        return std::nullopt;
    }
};

class QtUserDialogs : public UserDialogs {
public:
    std::optional<QString> AskFileName(QWidget* owner, const FileDialogRequest& request) override;
    void ShowErrorBox(const QString& text, const QString& informative) override;
    void ShowInformation(const QString& title, const QString& text) override;
    void ShowWarning(QWidget* owner, const QString& title, const QString& text) override;
    void RunAboutBox(QWidget* owner) override;
    void OpenHelpFile(const QString& path, QObject* context, std::function<void(bool opened)> done) override;
    UnsavedChoice AskUnsavedChanges(QWidget* owner, const QString& title, const QString& text) override;
    bool AskToGoOn(QWidget* owner, const QString& title, const QString& text, const QString& goOn,
                   const QString& keep) override;
    std::optional<QString> AskText(QWidget* owner, const QString& title, const QString& label,
                                   const QString& text) override;
};

// The file dialog used by QtUserDialogs, set up from a request. A save is refused while the
// chosen folder does not exist.
class TrivertFileDialog : public QFileDialog {
    Q_OBJECT
public:
    TrivertFileDialog(QWidget* owner, const FileDialogRequest& request);

    void accept() override;
};

// The About box: caption "About", icon 104, a few lines about the tool and an OK button.
// Only OK closes it; Escape and the title bar's close box are ignored.
class AboutBox : public QDialog {
    Q_OBJECT
public:
    explicit AboutBox(QWidget* owner);

    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
};

}  // namespace trivert
