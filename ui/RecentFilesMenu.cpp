/*
 * Fills a submenu with the recent files and a last item for clearing them. The menu has no items
 * until Refresh is called, which rebuilds it whole from RecentFiles each time. Choosing an item
 * only emits a signal, so opening a file or clearing the list is left to whoever is connected.
 */
#include "ui/RecentFilesMenu.h"

#include <QAction>
#include <QDir>

#include "ui/AppSettings.h"
#include "ui/CommandTable.h"
#include "ui/RecentFileLabels.h"

namespace trivert {

RecentFilesMenu::RecentFilesMenu(const CommandRow& submenu, const CommandRow& clear, QWidget* parent)
    : QMenu(QString::fromLatin1(submenu.text), parent), clear_(clear) {
    setObjectName("RecentFiles");
    menuAction()->setStatusTip(QString::fromLatin1(submenu.tip));
    setToolTipsVisible(true);  // each item's whole path
}

void RecentFilesMenu::Refresh() {
    // The menu may be rebuilt from one of its own items, so the old ones go later.
    for (QAction* old : actions()) {
        removeAction(old);
        old->deleteLater();
    }
    const QStringList files = RecentFiles();
    const QStringList labels = RecentFileLabels(files);
    for (int k = 0; k < files.size(); ++k) {
        QString label = labels[k];
        // A single & marks the shortcut letter in a menu text, while a doubled one shows as
        // itself: "a&b.3ds" as first item becomes "&1 a&&b.3ds".
        label.replace(QLatin1Char('&'), QStringLiteral("&&"));
        // The label is filled in last, so a "%1" inside a file name is not taken for a place to
        // fill.
        auto* action = new QAction(QStringLiteral("&%1 %2").arg(k + 1).arg(label), this);
        action->setStatusTip(QDir::toNativeSeparators(files[k]));
        action->setToolTip(QDir::toNativeSeparators(files[k]));
        action->setData(files[k]);
        const QString path = files[k];
        connect(action, &QAction::triggered, this, [this, path] { emit FileChosen(path); });
        addAction(action);
    }
    if (files.isEmpty()) {
        auto* none = new QAction(QStringLiteral("No recent files"), this);
        none->setEnabled(false);
        addAction(none);
    }
    addSeparator();
    auto* clear = new QAction(QString::fromLatin1(clear_.text), this);
    clear->setData(clear_.id);
    clear->setStatusTip(QString::fromLatin1(clear_.tip));
    clear->setEnabled(!files.isEmpty());
    connect(clear, &QAction::triggered, this, &RecentFilesMenu::ClearChosen);
    addAction(clear);
}

}  // namespace trivert
