#include "ui/IoFailure.h"

#include <QFile>
#include <QStringList>

namespace trivert {

QString IoFailure::Take(const IoResult& result) {
    error_ = QString::fromUtf8(result.Message());
    // The system's reason, then the one a library gave.
    QStringList reasons;
    if (result.SystemError() != 0) reasons << qt_error_string(result.SystemError());
    if (!result.Detail().empty()) reasons << QString::fromStdString(result.Detail());
    reason_ = reasons.join(QStringLiteral("; "));
    return error_;
}

QString IoFailure::Take(IoError error) {
    error_ = QString::fromUtf8(IoErrorText(error));
    return error_;
}

QString IoFailure::Text() const {
    return reason_.isEmpty() ? error_ : QStringLiteral("%1 (%2)").arg(error_, reason_);
}

QString IoFailure::OpenReason(const IoResult& result, const QString& path) const {
    if (!reason_.isEmpty() || result.Error() != IoError::CantOpen) return QString();
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) return QString();
    return file.errorString();
}

}  // namespace trivert
