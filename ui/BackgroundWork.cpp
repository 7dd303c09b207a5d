/*
 * Runs one job at a time on a thread of its own and, once it ends, hands its outcome to the
 * function given to Start. Progress and result cross between the threads in a Shared block that
 * both sides hold, while timers show the indicator, refresh it and give up on a cancelled job.
 * Work ends through Finished when the thread has stopped, or through Abandon when it is left
 * running; both clear thread_, which marks the object as idle, and then call EndWork.
 */
#include "ui/BackgroundWork.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <exception>

namespace trivert {

namespace {

// Work that ends sooner shows no indicator at all.
constexpr int INDICATOR_DELAY_MS = 500;
constexpr int REFRESH_MS = 100;
constexpr int BAR_STEPS = 1000;

// Counts a megabyte as 1,000,000 bytes, so 45,120,000 bytes give "45.1 MB".
QString Megabytes(std::uint64_t bytes) {
    return QStringLiteral("%1 MB").arg(static_cast<double>(bytes) / 1e6, 0, 'f', 1);
}

}  // namespace

BackgroundWork::BackgroundWork(QObject* parent) : QObject(parent) {
    showTimer_ = new QTimer(this);
    showTimer_->setSingleShot(true);
    showTimer_->setInterval(INDICATOR_DELAY_MS);
    connect(showTimer_, &QTimer::timeout, this, [this] {
        // The indicator may not have been made, or its parent may have deleted it, which clears
        // the QPointer; the refresh timer then stays off too.
        if (indicator_ == nullptr) return;
        ShowProgress();
        indicator_->show();
        refreshTimer_->start();
    });
    refreshTimer_ = new QTimer(this);
    refreshTimer_->setInterval(REFRESH_MS);
    connect(refreshTimer_, &QTimer::timeout, this, &BackgroundWork::ShowProgress);
    abandonTimer_ = new QTimer(this);
    abandonTimer_->setSingleShot(true);
    abandonTimer_->setInterval(ABANDON_AFTER_MS);
    connect(abandonTimer_, &QTimer::timeout, this, [this] {
        // A job that has just ended may have its finished signal still queued; leaving it alone
        // lets Finished deliver the real result instead of a cancelled one.
        if (thread_ != nullptr && !thread_->isFinished()) Abandon();
    });
}

QWidget* BackgroundWork::MakeIndicator(QWidget* parent) {
    indicator_ = new QWidget(parent);
    indicator_->setObjectName("WorkIndicator");
    auto* layout = new QHBoxLayout(indicator_);
    layout->setContentsMargins(0, 0, 0, 0);
    label_ = new QLabel(indicator_);
    bar_ = new QProgressBar(indicator_);
    bar_->setRange(0, BAR_STEPS);
    bar_->setTextVisible(false);
    bar_->setFixedWidth(indicator_->fontMetrics().averageCharWidth() * 16);
    cancelButton_ = new QPushButton(QStringLiteral("Cancel"), indicator_);
    cancelButton_->setObjectName("CancelWork");
    cancelButton_->setToolTip(
        QStringLiteral("Stop: a cancelled save writes no file and keeps the earlier one; a "
                       "cancelled open keeps the scene that was open"));
    layout->addWidget(label_);
    layout->addWidget(bar_);
    layout->addWidget(cancelButton_);
    indicator_->hide();
    connect(cancelButton_, &QPushButton::clicked, this, &BackgroundWork::Cancel);
    return indicator_;
}

BackgroundWork::~BackgroundWork() {
    if (thread_ == nullptr) return;
    // Asked before the wait, so that a job that checks its progress can end in time.
    shared_->progress.Cancel();
    // A thread stuck in the system is left running; it owns all it uses.
    if (thread_->wait(CLOSE_WAIT_MS)) {
        delete thread_;
    } else {
        connect(thread_, &QThread::finished, thread_, &QObject::deleteLater);
    }
    thread_ = nullptr;
    QApplication::restoreOverrideCursor();
}

void BackgroundWork::Start(Kind kind, const QString& fileName, Job job, Done done) {
    if (thread_ != nullptr) return;
    // A new block for each job keeps the cancel mark, counts and result of the last one out of it;
    // the lambda below holds its own pointer to the block.
    shared_ = std::make_shared<Shared>();
    kind_ = kind;
    fileName_ = fileName;
    done_ = std::move(done);
    QThread* thread = QThread::create([shared = shared_, job = std::move(job)] {
        try {
            shared->result = job(shared->progress);
        } catch (const std::exception&) {
            // Memory ran out: the result stays empty and counts as a failure.
        }
    });
    thread_ = thread;
    // With this object as context, the slot runs in its thread through the event loop.
    // WaitUntilDone may have dealt with the thread before that call arrives, hence the comparison.
    connect(thread, &QThread::finished, this, [this, thread] {
        if (thread_ == thread) Finished();
    });
    if (indicator_ != nullptr) cancelButton_->setEnabled(true);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    showTimer_->start();
    thread->start();
    emit BusyChanged(true);
}

void BackgroundWork::Cancel() {
    if (thread_ == nullptr) return;
    shared_->progress.Cancel();
    abandonTimer_->start();
    if (indicator_ == nullptr) return;
    cancelButton_->setEnabled(false);
    label_->setText(QStringLiteral("Cancelling %1…").arg(fileName_));
}

bool BackgroundWork::WaitUntilDone(int timeoutMs) {
    if (thread_ == nullptr) return true;
    if (!thread_->wait(timeoutMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(timeoutMs))) {
        Abandon();
        return false;
    }
    Finished();
    return true;
}

void BackgroundWork::Finished() {
    // The finished signal comes shortly before the thread has really stopped, and a running
    // QThread must not be deleted. The wait is also what allows the result to be read without a
    // lock.
    thread_->wait();
    delete thread_;
    thread_ = nullptr;
    // The result of a job that ended by an exception is a failure it could not report.
    EndWork(shared_->result.value_or(IoResult::Failure(IoError::NoMemory)));
}

void BackgroundWork::Abandon() {
    QThread* stuck = thread_;
    thread_ = nullptr;
    // Cuts the link to Finished: from here the thread object deletes itself when it ends, and its
    // outcome is dropped.
    disconnect(stuck, nullptr, this, nullptr);
    connect(stuck, &QThread::finished, stuck, &QObject::deleteLater);
    // The thread keeps its own share (progress, result); this object starts afresh.
    shared_ = std::make_shared<Shared>();
    // Marks the new block, not the one the stuck thread holds, so Progress() reads as cancelled
    // until the next Start.
    shared_->progress.Cancel();
    EndWork(IoResult::Cancelled());
}

void BackgroundWork::EndWork(const IoResult& result) {
    showTimer_->stop();
    refreshTimer_->stop();
    abandonTimer_->stop();
    if (indicator_ != nullptr) indicator_->hide();
    // Moved out before the call, because the function may call Start, which stores a new one in
    // done_. The wait cursor stays balanced even then: Start pushes one and the last line here
    // pops one.
    Done done = std::move(done_);
    emit BusyChanged(false);
    // What the work ended with (an error box among it) still shows under the wait cursor.
    if (done) done(result);
    QApplication::restoreOverrideCursor();
}

QString BackgroundWork::IndicatorText() const {
    const WorkProgress::Counts c = shared_->progress.Now();
    if (kind_ == Kind::Reading) {
        return c.bytesToRead > 0 ? QStringLiteral("Reading %1: %2 of %3")
                                       .arg(fileName_, Megabytes(c.bytesRead), Megabytes(c.bytesToRead))
                                 : QStringLiteral("Reading %1").arg(fileName_);
    }
    return QStringLiteral("Writing %1: %2 of %3 objects, %4")
        .arg(fileName_, QString::number(c.objectsWritten), QString::number(c.objectsToWrite),
             Megabytes(c.bytesWritten));
}

void BackgroundWork::ShowProgress() {
    if (indicator_ == nullptr) return;
    const WorkProgress::Counts c = shared_->progress.Now();
    if (!shared_->progress.Cancelled()) label_->setText(IndicatorText());
    // The share done, or 0 while the total is still 0: 25 of 100 objects give 0.25 and so a bar
    // value of 250.
    const double done =
        kind_ == Kind::Reading
            ? (c.bytesToRead > 0 ? static_cast<double>(c.bytesRead) / static_cast<double>(c.bytesToRead) : 0.0)
            : (c.objectsToWrite > 0 ? static_cast<double>(c.objectsWritten) / c.objectsToWrite : 0.0);
    bar_->setValue(static_cast<int>(done * BAR_STEPS));
}

}  // namespace trivert
