// The main window's status bar: the last message (cut to fit, whole in its tooltip), the
// mark of unsaved switches, and the loaded file's totals.
#pragma once

#include <QString>

class QLabel;
class QStatusBar;

namespace trivert {

class ElidedLabel;
struct StatusMessage;

class StatusArea {
public:
    // Places its parts in `bar`.
    explicit StatusArea(QStatusBar* bar);

    void Show(const StatusMessage& message);
    void ShowTotals(const QString& totals);
    void ShowUnsaved(bool unsaved);
    // The totals give their room to the work indicator while a load or a save runs.
    void ShowBusy(bool busy);

    QString Line() const;
    bool IsWarning() const { return warning_; }
    QString Totals() const;
    ElidedLabel* LineLabel() const { return line_; }
    QLabel* UnsavedMark() const { return unsavedMark_; }

private:
    ElidedLabel* line_;
    QLabel* totals_;
    QLabel* unsavedMark_;
    bool warning_ = false;
};

}  // namespace trivert
