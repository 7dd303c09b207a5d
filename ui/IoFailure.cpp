#include "ui/IoFailure.h"

#include <QFile>
#include <QStringList>
#include <string_view>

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

QString IoFailure::Take(const QString& text) {
    error_ = text;
    return error_;
}

QString IoFailure::Text() const { return reason_.isEmpty() ? error_ : QStringLiteral("%1 (%2)").arg(error_, reason_); }

bool IsCantOpenFailure(const IoResult& result) { return result.Message() == std::string_view("Can't open this File"); }

QString IoFailure::OpenReason(const IoResult& result, const QString& path) const {
    if (!reason_.isEmpty() || !IsCantOpenFailure(result)) return QString();
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) return QString();
    return file.errorString();
}

}  // namespace trivert
