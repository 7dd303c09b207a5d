#include "ui/MainWindow.h"

namespace trivert {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle("3DS to ZEB Data Translation");
}

}  // namespace trivert
