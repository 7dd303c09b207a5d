/*
 * Holds the text and the reason of the latest failure and formats them for a message box or the
 * status bar. Both Take overloads overwrite both strings, so the formatting methods describe the
 * failure taken last.
 */
#include "ui/IoFailure.h"

#include <QDir>
#include <QFile>

#include "scene/FailureReason.h"

namespace trivert {

QString IoFailure::Take(const IoResult& result) {
    error_ = QString::fromUtf8(result.Message());
    // The same words trivert-cli prints for it.
    reason_ = QString::fromStdString(FailureReason(result));
    return error_;
}

QString IoFailure::Take(IoError error) {
    error_ = QString::fromUtf8(IoErrorText(error));
    reason_.clear();  // an earlier failure's reason is not this one's
    return error_;
}

QString IoFailure::FileAndReason(const QString& path) const {
    if (reason_.isEmpty()) return QString();
    return QDir::toNativeSeparators(path) + QLatin1Char('\n') + reason_;
}

QString IoFailure::Text() const {
    return reason_.isEmpty() ? error_ : QStringLiteral("%1 (%2)").arg(error_, reason_);
}

QString IoFailure::OpenReason(const IoResult& result, const QString& path) const {
    if (!reason_.isEmpty() || result.Error() != IoError::CantOpen) return QString();
    QFile file(path);
    // Opens the file again to get the system's wording; if it opens by now, there is no error to
    // report.
    if (file.open(QIODevice::ReadOnly)) return QString();
    return file.errorString();
}

}  // namespace trivert
