// Where Help finds the user manual when the start-up folder holds no help file.
#pragma once

#include <QString>
#include <QStringList>

namespace trivert {

// The first of `candidates` that is a readable file, or an empty string.
QString FirstReadableFile(const QStringList& candidates);

// Where the manual is looked for, in this order: beside the program, in docs/ beside it,
// in the installed documentation folder relative to the program (../share/doc/trivert),
// and in `sourceDocs` (the source tree's docs/ folder, for a development build) when given.
QStringList ManualCandidates(const QString& programDir, const QString& sourceDocs);

}  // namespace trivert
