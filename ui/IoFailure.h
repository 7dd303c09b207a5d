// The last load or save that failed: the text of its error box and the reasons behind it,
// for the status bar.
#pragma once

#include <QString>

#include "scene/IoResult.h"

namespace trivert {

class IoFailure {
public:
    // Keeps `result`'s text and its reasons (FailureReason); the text for the box.
    QString Take(const IoResult& result);
    // A failure known only by its code, with no reason behind it.
    QString Take(IoError error);
    // The box's text, then the reasons in brackets, for the status bar.
    QString Text() const;
    // The file `path` and, on a line below, the reasons: the smaller text of a failed load's
    // box. Empty when no reason is known.
    QString FileAndReason(const QString& path) const;
    // For a load of `path` that failed as `result` with no reason given, what the system
    // says now of a file it could not open ("No such file or directory"); else empty.
    QString OpenReason(const IoResult& result, const QString& path) const;

private:
    QString error_;
    QString reason_;
};

}  // namespace trivert
