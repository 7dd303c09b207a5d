/*
 * Runs the application's modal questions and messages with Qt widgets and turns the outcome into
 * plain values: an optional string, an enum or a bool. Dialogs here live on the stack for one call
 * and run their own event loop in exec(), so the caller is blocked until the user answers.
 * Cancelling a file or text question gives an empty optional, which callers must test before use.
 * The file dialog and the About box are subclasses because they override accept(), reject() or
 * closeEvent() to refuse closing under certain conditions.
 */
#include "ui/UserDialogs.h"

#include <QInputDialog>
#include <QLineEdit>
#include <QApplication>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "TrivertVersion.h"
#include "scene/IoResult.h"
#include "ui/Artwork.h"
#include "ui/Commands.h"
#include "ui/DesktopOpener.h"

namespace trivert {

TrivertFileDialog::TrivertFileDialog(QWidget* owner, const FileDialogRequest& request)
    : QFileDialog(owner, request.title) {
    setNameFilters(QStringList{request.filterDescription} + request.moreFilters);
    // The filter must already be in the list set above, since selecting one that is not listed has
    // no effect.
    selectNameFilter(request.filterDescription);
    if (request.mode == FileDialogRequest::Mode::Open) {
        setAcceptMode(QFileDialog::AcceptOpen);
        setFileMode(QFileDialog::ExistingFile);
    } else {
        setAcceptMode(QFileDialog::AcceptSave);
        setFileMode(QFileDialog::AnyFile);
    }
    setOption(QFileDialog::ReadOnly, false);
    // A folder that has since vanished is skipped, which leaves Qt's own starting folder in place.
    if (!request.directory.isEmpty() && QFileInfo(request.directory).isDir()) setDirectory(request.directory);
    // The open dialog's name field starts with a single blank; Qt's name field takes a
    // leading blank literally, so the field starts empty there.
    const QString initial = request.initialName.trimmed();
    // A name of " " trims to nothing, so no selection is made and the field stays empty.
    if (!initial.isEmpty()) selectFile(initial);
}

void TrivertFileDialog::accept() {
    // The check comes before the base accept(), because that call ends the dialog; returning early
    // keeps it running with the typed path still there to correct.
    if (acceptMode() == QFileDialog::AcceptSave) {
        const QStringList files = selectedFiles();
        if (!files.isEmpty()) {
            const QFileInfo info(files.first());
            // A selected folder is passed on, as the base class enters it instead of finishing.
            // For "/tmp/none/a.h" with no "/tmp/none", the parent test fails and the warning names
            // "/tmp/none".
            if (!info.isDir() && !info.absoluteDir().exists()) {
                QMessageBox::warning(this, windowTitle(),
                                     tr("%1\nThe folder does not exist.\nCheck the path and try again.")
                                         .arg(QDir::toNativeSeparators(info.absolutePath())));
                return;
            }
        }
    }
    QFileDialog::accept();
}

std::optional<QString> QtUserDialogs::AskFileName(QWidget* owner, const FileDialogRequest& request) {
    TrivertFileDialog dialog(owner, request);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    // An accepted dialog without a file counts as cancelled, which also keeps first() off an empty
    // list.
    if (files.isEmpty()) return std::nullopt;
    return files.first();
}

void QtUserDialogs::ShowErrorBox(const QString& text, const QString& informative) {
    QMessageBox box(QMessageBox::Critical, QString::fromLatin1(ERROR_BOX_TITLE), text, QMessageBox::Ok);
    box.setInformativeText(informative);
    // With no owner to block, the modality has to cover the whole application.
    box.setWindowModality(Qt::ApplicationModal);
    // A failing load or save runs under the wait cursor; the box itself gets the arrow.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    box.exec();
    // Override cursors form a stack: this pops only the arrow, so a wait cursor set by the caller
    // shows again. Leaving it out would unbalance the caller's own restore.
    QApplication::restoreOverrideCursor();
}

UnsavedChoice QtUserDialogs::AskUnsavedChanges(QWidget* owner, const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                    owner);
    box.setDefaultButton(QMessageBox::Save);
    // Escape and the close box make exec() return Cancel, which the default branch below maps, so
    // an unclear answer never discards changes.
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
        case QMessageBox::Save: return UnsavedChoice::Save;
        case QMessageBox::Discard: return UnsavedChoice::Discard;
        default: return UnsavedChoice::Cancel;
    }
}

bool QtUserDialogs::AskToGoOn(QWidget* owner, const QString& title, const QString& text, const QString& goOn,
                              const QString& keep) {
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::NoButton, owner);
    QPushButton* goOnButton = box.addButton(goOn, QMessageBox::AcceptRole);
    QPushButton* keepButton = box.addButton(keep, QMessageBox::RejectRole);
    box.setDefaultButton(keepButton);
    // Neither button is a standard one, so the escape button is named explicitly.
    box.setEscapeButton(keepButton);
    box.exec();
    // With custom buttons the value of exec() does not identify the choice; the clicked button is
    // compared instead.
    return box.clickedButton() == goOnButton;
}

void QtUserDialogs::ShowInformation(const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

void QtUserDialogs::ShowWarning(QWidget* owner, const QString& title, const QString& text) {
    QMessageBox::warning(owner, title, text);
}

std::optional<QString> QtUserDialogs::AskText(QWidget* owner, const QString& title, const QString& label,
                                              const QString& text) {
    bool ok = false;
    const QString answer = QInputDialog::getText(owner, title, label, QLineEdit::Normal, text, &ok);
    // The flag separates cancelling from confirming an empty field: the first gives nullopt, the
    // second an empty string.
    if (!ok) return std::nullopt;
    return answer;
}

void QtUserDialogs::RunAboutBox(QWidget* owner) {
    AboutBox box(owner);
    box.exec();
}

void QtUserDialogs::OpenHelpFile(const QString& path, QObject* context, std::function<void(bool opened)> done) {
    // The callback is moved along and must not be used here afterwards.
    OpenWithDesktop(path, context, std::move(done));
}

AboutBox::AboutBox(QWidget* owner) : QDialog(owner) {
    setObjectName("AboutBox");
    setWindowTitle(QString::fromLatin1(ABOUT_TITLE));
    // A title bar with a close box and nothing else.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    auto* icon = new QLabel(this);
    icon->setObjectName("AboutIcon");
    icon->setPixmap(IconPixmap(IDI_ABOUT));
    icon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    auto* text = new QLabel(this);
    text->setObjectName("AboutText");
    // The version is joined to its neighbours by the preprocessor, so TRIVERT_VERSION must be a
    // string literal, and its text is read as markup.
    text->setText(QStringLiteral("<b>TRIVERT</b> version " TRIVERT_VERSION "<br><br>"
                                 "3DS to ZEB Data Translation<br><br>"
                                 "Converts 3D Studio scenes into mesh data<br>"
                                 "for Vexalon applications."));
    text->setTextFormat(Qt::RichText);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    ok->setDefault(true);
    ok->setAutoDefault(true);
    // This is the way out of the box: accept() sets the result to Accepted, which closeEvent()
    // tests.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* row = new QHBoxLayout;
    row->addWidget(icon);
    row->addSpacing(10);
    row->addWidget(text, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 14, 14, 10);
    layout->addLayout(row);
    layout->addStretch(1);
    layout->addWidget(buttons);
    // Ties the window to its layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Centred on the screen rather than on the owner.
    adjustSize();
    if (QScreen* screen = owner ? owner->screen() : QApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // The position is the top left corner, hence half the size is subtracted. In a 1920x1040
        // area at 0,0 the centre is 959,519, so a 300x200 box goes to 809,419.
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
}

// QDialog sends Escape here; not calling the base keeps exec() running.
void AboutBox::reject() {
    // Escape (and any other cancel) leaves the box open: only OK closes it.
}

void AboutBox::closeEvent(QCloseEvent* event) {
    // The close box is ignored too; the dialog's own close after OK goes through.
    if (result() == QDialog::Accepted || !isVisible()) {
        QDialog::closeEvent(event);
        return;
    }
    // An ignored close event makes Qt keep the window open.
    event->ignore();
}

}  // namespace trivert
