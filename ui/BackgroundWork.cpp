#include "ui/BackgroundWork.h"

#include <QApplication>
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

QString Megabytes(std::uint64_t bytes) {
    return QStringLiteral("%1 MB").arg(static_cast<double>(bytes) / 1e6, 0, 'f', 1);
}

}  // namespace

BackgroundWork::BackgroundWork(QObject* parent) : QObject(parent) {
    showTimer_ = new QTimer(this);
    showTimer_->setSingleShot(true);
    showTimer_->setInterval(INDICATOR_DELAY_MS);
    connect(showTimer_, &QTimer::timeout, this, [this] {
        if (indicator_ == nullptr) return;
        ShowProgress();
        indicator_->show();
        refreshTimer_->start();
    });
    refreshTimer_ = new QTimer(this);
    refreshTimer_->setInterval(REFRESH_MS);
    connect(refreshTimer_, &QTimer::timeout, this, &BackgroundWork::ShowProgress);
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
    progress_.Cancel();
    thread_->wait();
    delete thread_;
    thread_ = nullptr;
    QApplication::restoreOverrideCursor();
}

void BackgroundWork::Start(Kind kind, const QString& fileName, Job job, Done done) {
    if (thread_ != nullptr) return;
    progress_.Reset();
    kind_ = kind;
    fileName_ = fileName;
    done_ = std::move(done);
    result_.reset();
    QThread* thread = QThread::create([this, job = std::move(job)] {
        try {
            result_ = job(progress_);
        } catch (const std::exception&) {
            // Memory ran out: the result stays empty and counts as a failure.
        }
    });
    thread_ = thread;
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
    progress_.Cancel();
    if (indicator_ == nullptr) return;
    cancelButton_->setEnabled(false);
    label_->setText(QStringLiteral("Cancelling %1…").arg(fileName_));
}

void BackgroundWork::WaitUntilDone() {
    if (thread_ == nullptr) return;
    thread_->wait();
    Finished();
}

void BackgroundWork::Finished() {
    thread_->wait();
    delete thread_;
    thread_ = nullptr;
    showTimer_->stop();
    refreshTimer_->stop();
    if (indicator_ != nullptr) indicator_->hide();
    // The result of a job that ended by an exception is a failure it could not report.
    const IoResult result = result_.value_or(IoResult::Failure(IoError::NoMemory));
    Done done = std::move(done_);
    emit BusyChanged(false);
    // What the work ended with (an error box among it) still shows under the wait cursor.
    if (done) done(result);
    QApplication::restoreOverrideCursor();
}

QString BackgroundWork::IndicatorText() const {
    const WorkProgress::Counts c = progress_.Now();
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
    const WorkProgress::Counts c = progress_.Now();
    if (!progress_.Cancelled()) label_->setText(IndicatorText());
    const double done =
        kind_ == Kind::Reading
            ? (c.bytesToRead > 0 ? static_cast<double>(c.bytesRead) / static_cast<double>(c.bytesToRead) : 0.0)
            : (c.objectsToWrite > 0 ? static_cast<double>(c.objectsWritten) / c.objectsToWrite : 0.0);
    bar_->setValue(static_cast<int>(done * BAR_STEPS));
}

}  // namespace trivert
