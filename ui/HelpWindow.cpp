#include "ui/HelpWindow.h"

#include <QImage>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/SecondaryWindows.h"

namespace trivert {

namespace {

const char* const HELP_WINDOW_NAME = "UserManualWindow";
// Room the page keeps beside a picture (the document's margins and the scroll bar).
constexpr int PAGE_MARGIN = 40;

}  // namespace

ManualBrowser::ManualBrowser(QWidget* parent) : QTextBrowser(parent) {
    setObjectName("UserManual");
    setOpenExternalLinks(true);
    setOpenLinks(true);
}

QVariant ManualBrowser::loadResource(int type, const QUrl& name) {
    QVariant resource = QTextBrowser::loadResource(type, name);
    if (type == QTextDocument::HtmlResource) {
        // Qt's rich text knows no figures: their pictures and captions would run into the
        // heading before them. As blocks of their own they lay out as a browser shows them;
        // single line height, as a line as tall as a picture would get room for half another.
        QByteArray html = resource.toByteArray();
        html.replace("<figure>", "<div style=\"line-height: 100%\">").replace("</figure>", "</div>");
        html.replace("<figcaption>", "<p class=\"caption\"><small>").replace("</figcaption>", "</small></p>");
        return html;
    }
    if (type != QTextDocument::ImageResource) return resource;
    QImage image = resource.value<QImage>();
    if (image.isNull() && resource.canConvert<QByteArray>()) image = QImage::fromData(resource.toByteArray());
    if (image.isNull()) return resource;
    // At most as wide as the page: a wider picture is shown page-wide, with as many of its
    // pixels as the screen has there (so it stays sharp on a scaled screen).
    const int page = std::max(200, viewport()->width() - PAGE_MARGIN);
    if (image.width() <= page) return image;
    const qreal ratio = devicePixelRatioF();
    if (image.width() > page * ratio) image = image.scaledToWidth(qRound(page * ratio), Qt::SmoothTransformation);
    image.setDevicePixelRatio(static_cast<qreal>(image.width()) / page);
    return image;
}

HelpWindow::HelpWindow(QWidget* owner) : QWidget(owner, Qt::Window) {
    setObjectName(HELP_WINDOW_NAME);
    browser_ = new ManualBrowser(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser_);
    setFocusProxy(browser_);
    connect(browser_, &QTextBrowser::sourceChanged, this, [this] { setWindowTitle(browser_->documentTitle()); });

    AddCloseKeys(this);
}

void HelpWindow::ShowManual(const QString& manual) {
    // Shown first, so that the pictures are fitted to the page's real width.
    if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
    const QUrl url = QUrl::fromLocalFile(manual);
    if (browser_->source() == url) {
        browser_->reload();
    } else {
        browser_->setSource(url, QTextDocument::HtmlResource);
    }
    browser_->verticalScrollBar()->setValue(0);
}

HelpWindow* ShowManualWindow(QWidget* owner, const QString& manual) {
    auto* window = owner ? owner->findChild<HelpWindow*>(HELP_WINDOW_NAME, Qt::FindDirectChildrenOnly) : nullptr;
    if (window == nullptr) {
        window = new HelpWindow(owner);
        window->setGeometry(FirstWindowRectBeside(owner, QSize(860, 760), QSize(320, 240)));
    }
    window->ShowManual(manual);
    return window;
}

}  // namespace trivert
