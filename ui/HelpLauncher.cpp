/*
 * Finds a help document and hands it to the desktop through the dialogs, falling back step by
 * step. Open tries the help file; when that is missing, unreadable or refused, OpenManual takes
 * the first readable manual path, and a manual that is refused too goes to a window of the
 * application. The desktop's answers arrive in callbacks, so the steps after them are taken there.
 */
#include "ui/HelpLauncher.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "ui/Commands.h"
#include "ui/HelpWindow.h"
#include "ui/StatusText.h"
#include "ui/UserDialogs.h"
#include "ui/UserManual.h"

#ifndef TRIVERT_SOURCE_DOCS_DIR
#define TRIVERT_SOURCE_DOCS_DIR ""
#endif

namespace trivert {

HelpLauncher::HelpLauncher(UserDialogs& dialogs, QWidget* owner)
    : QObject(owner),
      dialogs_(dialogs),
      owner_(owner),
      helpFilePath_(QDir::currentPath() + QDir::separator() + QString::fromLatin1(HELP_FILE_NAME)),
      manualPaths_(
          ManualCandidates(QCoreApplication::applicationDirPath(), QString::fromUtf8(TRIVERT_SOURCE_DOCS_DIR))) {}

void HelpLauncher::Open() {
    const QFileInfo help(helpFilePath_);
    if (!help.isFile() || !help.isReadable()) {
        OpenManual();
        return;
    }
    dialogs_.OpenHelpFile(helpFilePath_, this, [this](bool opened) {
        if (!opened) OpenManual();
    });
}

void HelpLauncher::OpenManual() {
    const QString manual = FirstReadableFile(manualPaths_);
    if (manual.isEmpty()) {
        emit Status(HelpNotFoundStatus(helpFilePath_));
        dialogs_.ShowErrorBox(QString::fromLatin1(HELP_FAILED_TEXT), QString());
        return;
    }
    // The desktop may take a few seconds to say whether it has a program for the manual.
    emit Status(ManualOpeningStatus(manual));
    // The path is captured by value, since the local is gone if the answer comes later.
    dialogs_.OpenHelpFile(manual, this, [this, manual](bool opened) {
        if (opened) {
            emit Status(ManualOpenedStatus(manual));
            return;
        }
        ShowManualWindow(owner_, manual);
        emit Status(ManualInWindowStatus(manual));
    });
}

}  // namespace trivert
