// A full round through Qt's own dialogs, as a user makes it: open a file in the open dialog,
// flip switches, save through the save dialog (confirming the replacement of an existing
// file), and compare the result with trivert-cli.
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "UiTestSupport.h"
#include "support/Process.h"

using namespace trivert;
using namespace trivert::uitest;

namespace {

// Once the next file dialog is up, records its title, types `path` into its name field and
// presses Enter. With `confirmReplace`, the question that follows is answered Yes.
void AnswerFileDialog(const QString& path, QString* title, bool confirmReplace = false, bool* asked = nullptr) {
    QTimer::singleShot(0, [=] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        *title = dialog->windowTitle();
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        if (!name) return;
        name->setText(path);
        if (confirmReplace) {
            QTimer::singleShot(0, [=] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (asked) *asked = box != nullptr;
                if (box) box->button(QMessageBox::Yes)->click();
            });
        }
        QTest::keyClick(name, Qt::Key_Return);
    });
}

}  // namespace

class RoundTripTest : public QObject {
    Q_OBJECT
private slots:
    void openFlipAndSaveThroughQtDialogs() {
        QTemporaryDir out;
        const QString fixture = QDir::cleanPath(TestData("assimp/cubes_with_alpha.3DS"));
        MainWindow window;  // Qt's own dialogs
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QString title;
        AnswerFileDialog(fixture, &title);
        RunAndWait(window, IDM_OPEN);
        QCOMPARE(title, QString("Open a 3DStudio File"));
        QCOMPARE(window.ObjectView()->model()->rowCount(), 5);
        QCOMPARE(window.windowTitle(), "ZEB Data Translation -  " + fixture);

        QItemSelectionModel* selection = window.ObjectView()->selectionModel();
        selection->select(window.ObjectView()->model()->index(1, 0),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
        selection->select(window.ObjectView()->model()->index(3, 0),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
        window.List().HandleColumnClick(COLUMN_WRAP);
        window.List().HandleColumnClick(COLUMN_ADD);

        // The target exists already: the dialog asks before replacing it.
        const QString guiZeb = out.filePath("scene.zeb");
        {
            QFile existing(guiZeb);
            QVERIFY(existing.open(QIODevice::WriteOnly));
            existing.write("old");
        }
        bool asked = false;
        AnswerFileDialog(guiZeb, &title, true, &asked);
        RunAndWait(window, IDM_SAVE_ZEB);
        QCOMPARE(title, QString("Save as ZEB include file"));
        QVERIFY(asked);

        const QString cliZeb = out.filePath("cli.zeb");
        const testing::ProcessResult cli = testing::RunProcess(
            {TRIVERT_CLI_PATH, fixture.toStdString(), "--wrap", "1,3", "--skip", "1,3", "--zeb", cliZeb.toStdString()});
        QCOMPARE(cli.status, 0);
        const QByteArray written = ReadAll(guiZeb);
        QVERIFY(written.startsWith("ZEBB"));
        QCOMPARE(written, ReadAll(cliZeb));
    }
};

QTEST_MAIN(RoundTripTest)
#include "roundtrip_test.moc"
