// File > Open Recent: one item per recent file (its whole path in the tooltip and status
// tip), "No recent files" while there are none, then Clear Recent Files.
#pragma once

#include <QMenu>

namespace trivert {

struct CommandRow;

class RecentFilesMenu : public QMenu {
    Q_OBJECT
public:
    // `submenu` gives the menu's title and status tip, `clear` its last item.
    RecentFilesMenu(const CommandRow& submenu, const CommandRow& clear, QWidget* parent);

    // Builds the items anew from the recent files in the settings.
    void Refresh();

signals:
    void FileChosen(const QString& path);
    void ClearChosen();

private:
    const CommandRow& clear_;
};

}  // namespace trivert
