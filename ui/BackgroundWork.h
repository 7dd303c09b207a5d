// Loads and saves on a thread of their own, so that the window goes on repainting and
// answering while they run. After about half a second the status bar shows how far the work
// has come (bytes read, objects and bytes written) with a bar and a Cancel button; the wait
// cursor shows meanwhile, as it always has, and the button takes clicks under it. One piece of work runs at a time; the
// window keeps its hands off the store it uses until `done` is called.
//
// Cancel always answers: work that has not ended ABANDON_AFTER_MS after it was asked to stop
// (a thread stuck in the system, writing to a pipe no one reads or reading a stalled share)
// is left to end on its own, and `done` runs at once as for a cancelled job. The job must
// therefore own what it uses (its progress is its own); whatever it ends with is dropped.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "scene/IoResult.h"
#include "scene/WorkProgress.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QThread;
class QTimer;
class QWidget;

namespace trivert {

class BackgroundWork : public QObject {
    Q_OBJECT
public:
    enum class Kind { Reading, Writing };
    using Job = std::function<IoResult(WorkProgress&)>;
    using Done = std::function<void(const IoResult&)>;

    explicit BackgroundWork(QObject* parent = nullptr);
    // Stops the running work (as Cancel does) and waits for it; `done` is not called.
    ~BackgroundWork() override;

    // Runs `job` on a thread of its own; once it has ended, `done` runs on this object's
    // thread with its result. `fileName` names the file in the indicator.
    void Start(Kind kind, const QString& fileName, Job job, Done done);
    bool Busy() const { return thread_ != nullptr; }
    // Asks the running work to stop at its next object or block.
    void Cancel();
    // Waits until the running work has ended and `done` has run; false when it was still
    // running after `timeoutMs` (negative: no limit) and was left to end on its own, with
    // `done` run as for a cancelled job.
    bool WaitUntilDone(int timeoutMs = -1);
    // How long a cancelled job may take to end before it is left to end on its own.
    static constexpr int ABANDON_AFTER_MS = 100;
    // How long the window waits for cancelled work when it goes.
    static constexpr int CLOSE_WAIT_MS = 1000;

    const WorkProgress& Progress() const { return shared_->progress; }
    // Makes the indicator, a widget of `parent` (a status bar) that its owner places there.
    QWidget* MakeIndicator(QWidget* parent);
    QWidget* Indicator() const { return indicator_; }
    QPushButton* CancelButton() const { return cancelButton_; }
    // "Reading big.3ds: 45.1 of 156.1 MB", "Writing big.h: 37 of 100 objects, 345.2 MB".
    QString IndicatorText() const;

signals:
    void BusyChanged(bool busy);

private:
    // What the job's thread shares with this object; the thread keeps it alive for itself.
    struct Shared {
        WorkProgress progress;
        std::optional<IoResult> result;
    };

    void Finished();
    // Lets the running thread go on without this object and ends the work as cancelled.
    void Abandon();
    // Takes the indicator away and runs `done` with `result`.
    void EndWork(const IoResult& result);
    void ShowProgress();

    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
    Kind kind_ = Kind::Reading;
    QString fileName_;
    Done done_;
    QThread* thread_ = nullptr;

    // Owned by the widget it was made for, which may go first.
    QPointer<QWidget> indicator_;
    QLabel* label_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QTimer* showTimer_ = nullptr;     // the indicator only for work that lasts
    QTimer* refreshTimer_ = nullptr;  // its figures while it shows
    QTimer* abandonTimer_ = nullptr;  // a cancelled job that does not end is left to itself
};

}  // namespace trivert
