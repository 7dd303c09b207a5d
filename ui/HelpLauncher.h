// Help > Help: the help file of the folder that was current at start-up when there is one,
// else the user manual; each with the desktop's program for it, the manual else in a window
// of the application (HelpWindow.h).
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

namespace trivert {

class UserDialogs;
struct StatusMessage;

class HelpLauncher : public QObject {
    Q_OBJECT
public:
    // The help file lies in the folder that is current now; later file dialogs do not move it.
    HelpLauncher(UserDialogs& dialogs, QWidget* owner);

    void Open();
    const QString& HelpFilePath() const { return helpFilePath_; }
    // Where Help looks for the user manual, in this order: ManualCandidates of the program's
    // folder, unless set otherwise.
    const QStringList& ManualPaths() const { return manualPaths_; }
    void SetManualPaths(const QStringList& paths) { manualPaths_ = paths; }

signals:
    void Status(const trivert::StatusMessage& message);

private:
    void OpenManual();

    UserDialogs& dialogs_;
    QWidget* owner_;
    QString helpFilePath_;
    QStringList manualPaths_;
};

}  // namespace trivert
