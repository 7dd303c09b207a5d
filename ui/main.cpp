#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle("3DS to ZEB Data Translation");
    window.show();
    return app.exec();
}
