// The main window of the desktop application.
#pragma once

#include <QMainWindow>

namespace trivert {

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
};

}  // namespace trivert
