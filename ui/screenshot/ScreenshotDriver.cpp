// Drives the real main window for the README screenshot: opens the file given as the
// first argument through the Open command, selects a few rows and flips some switches by
// header clicks, then prints "READY x y width height" (the window's place on the screen)
// and keeps the window up until it is killed or 60 seconds have passed. A second argument
// "about" or "info" also opens the About box or the General Info box over the window.
// Run by scripts/screenshot.sh under xvfb-run; not part of the application.
#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <memory>

#include "ui/Commands.h"
#include "ui/MainWindow.h"
#include "ui/ObjectList.h"
#include "ui/ObjectListPanel.h"
#include "ui/ObjectTableView.h"
#include "ui/UserDialogs.h"

namespace {

// Qt's dialogs, except that the open dialog is answered with the given path.
class AnsweringDialogs : public trivert::QtUserDialogs {
public:
    explicit AnsweringDialogs(QString path) : path_(std::move(path)) {}
    std::optional<QString> AskFileName(QWidget*, const trivert::FileDialogRequest&) override { return path_; }

private:
    QString path_;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: trivert-screenshot FILE.3ds [about|info]\n");
        return 2;
    }
    // Settings of its own, so that the picture neither depends on nor changes the user's
    // recent files and window place.
    QTemporaryDir settings;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    trivert::MainWindow window(std::make_unique<AnsweringDialogs>(QString::fromLocal8Bit(argv[1])));
    window.resize(790, 400);
    window.move(0, 0);
    window.show();

    QTimer::singleShot(300, [&] {
        window.RunCommand(trivert::IDM_OPEN);
        QTableView* view = window.ObjectView();
        QItemSelectionModel* selection = view->selectionModel();
        auto select = [&](std::initializer_list<int> rows) {
            selection->clearSelection();
            for (int r : rows) {
                if (r < view->model()->rowCount()) {
                    selection->select(view->model()->index(r, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
                }
            }
        };
        // Wrap and UVMap on for a few rows, one object left out of the export.
        select({2, 3, 8});
        window.List().HandleColumnClick(trivert::COLUMN_WRAP);
        window.List().HandleColumnClick(trivert::COLUMN_UVMAP);
        select({13});
        window.List().HandleColumnClick(trivert::COLUMN_ADD);
        select({2, 3, 8});
        selection->setCurrentIndex(view->model()->index(2, 0), QItemSelectionModel::NoUpdate);
        view->setFocus();
        window.activateWindow();
    });
    const QString extra = argc > 2 ? QString::fromLatin1(argv[2]) : QString();
    if (!extra.isEmpty()) {
        QTimer::singleShot(800, [&window, extra] {
            window.RunCommand(extra == "about" ? trivert::IDM_ABOUT : trivert::IDM_GENERAL_INFO);
        });
    }
    QTimer::singleShot(1500, [&] {
        const QRect frame = window.frameGeometry();
        std::printf("READY %d %d %d %d\n", frame.x(), frame.y(), frame.width(), frame.height());
        std::fflush(stdout);
    });
    QTimer::singleShot(60000, &app, &QApplication::quit);
    return app.exec();
}
