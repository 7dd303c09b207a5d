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
      manualPaths_(ManualCandidates(QCoreApplication::applicationDirPath(), QString::fromUtf8(TRIVERT_SOURCE_DOCS_DIR))) {}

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
        emit Status({QStringLiteral("Neither %1 nor the user manual (%2) was found.")
                         .arg(QDir::toNativeSeparators(helpFilePath_), QString::fromLatin1(USER_MANUAL_NAME)),
                     true});
        dialogs_.ShowErrorBox(QString::fromLatin1(HELP_FAILED_TEXT));
        return;
    }
    // The desktop may take a few seconds to say whether it has a program for the manual.
    emit Status({QStringLiteral("Opening the user manual: %1").arg(QDir::toNativeSeparators(manual))});
    dialogs_.OpenHelpFile(manual, this, [this, manual](bool opened) {
        const QString path = QDir::toNativeSeparators(manual);
        if (opened) {
            emit Status({QStringLiteral("Opened the user manual: %1").arg(path)});
            return;
        }
        ShowManualWindow(owner_, manual);
        emit Status({QStringLiteral("No program of the desktop opens %1, so it is shown in a window here.").arg(path)});
    });
}

}  // namespace trivert
