// The last load or save that failed: the text of its error box and the reasons behind it,
// for the status bar.
#pragma once

#include <QString>

#include "scene/IoResult.h"

namespace trivert {

class IoFailure {
public:
    // Keeps `result`'s text and the system's and the library's reasons; the text for the box.
    QString Take(const IoResult& result);
    // A failure that is only a text ("Can't write this File").
    QString Take(const QString& text);
    // "Can't write this File (No space left on device)".
    QString Text() const;
    // For a load of `path` that failed as `result` with no reason given, what the system
    // says now of a file it could not open ("No such file or directory"); else empty.
    QString OpenReason(const IoResult& result, const QString& path) const;

private:
    QString error_;
    QString reason_;
};

// Whether a load failed because its file could not be opened, so that what the system says
// of the file now is worth adding.
bool IsCantOpenFailure(const IoResult& result);

}  // namespace trivert
