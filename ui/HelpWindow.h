// The user manual in a window of the application, for desktops with no program that opens
// it: Qt's text browser shows the manual's HTML and its pictures.
#pragma once

#include <QTextBrowser>
#include <QWidget>

namespace trivert {

// The browser of the manual: pictures wider than the page are shown scaled down to fit it
// (sharp on a scaled screen); links to other sites go to the desktop.
class ManualBrowser : public QTextBrowser {
    Q_OBJECT
public:
    explicit ManualBrowser(QWidget* parent = nullptr);

    QVariant loadResource(int type, const QUrl& name) override;
};

// A window of its own with the manual (its title is the manual's); Esc and Ctrl+W close it.
class HelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* owner);

    // Shows `manual` (an HTML file) from its start and brings the window up.
    void ShowManual(const QString& manual);
    ManualBrowser* Browser() const { return browser_; }

private:
    ManualBrowser* browser_ = nullptr;
};

// Shows `manual` in the help window of `owner`, made on first use (sized to fit the
// screen) and reused after.
HelpWindow* ShowManualWindow(QWidget* owner, const QString& manual);

}  // namespace trivert
