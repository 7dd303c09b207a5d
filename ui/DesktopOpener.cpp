#include "ui/DesktopOpener.h"

#include <QDesktopServices>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <memory>

namespace trivert {

namespace {

// Runs `opener` on `file` and reports once: when it ends, fails to start or outlasts
// `patience`. The process object goes once it has ended (or with `context`).
void WatchOpener(const QString& opener, const QString& file, QObject* context, std::function<void(bool)> done,
                 std::chrono::milliseconds patience) {
    auto* process = new QProcess(context);
    process->setProgram(opener);
    process->setArguments({file});
    // Nothing to read: a program run in a terminal-less session must not wait for input.
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    // The first answer counts; the others find `report` already used.
    auto report = std::make_shared<std::function<void(bool)>>(std::move(done));
    const auto answer = [report](bool opened) {
        if (!*report) return;
        const std::function<void(bool)> call = std::move(*report);
        *report = nullptr;
        call(opened);
    };
    QObject::connect(process, &QProcess::finished, context, [process, answer](int code, QProcess::ExitStatus status) {
        answer(status == QProcess::NormalExit && code == 0);
        process->deleteLater();
    });
    QObject::connect(process, &QProcess::errorOccurred, context, [process, answer](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart) return;
        answer(false);
        process->deleteLater();
    });
    QTimer::singleShot(patience, process, [answer] { answer(true); });
    process->start();
}

}  // namespace

void OpenWithDesktop(const QString& file, QObject* context, std::function<void(bool opened)> done,
                     std::chrono::milliseconds patience) {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (!opener.isEmpty()) {
        WatchOpener(opener, file, context, std::move(done), patience);
        return;
    }
#else
    (void)patience;
#endif
    const bool opened = QDesktopServices::openUrl(QUrl::fromLocalFile(file));
    // Answered from the event loop, as the watched opener is, so callers see one order.
    QTimer::singleShot(0, context, [done = std::move(done), opened] { done(opened); });
}

}  // namespace trivert
