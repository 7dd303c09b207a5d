// The application icon: drawn anew at every size it is used and installed at, so large
// icons are sharp and every size shows the same picture.
#include <QImage>
#include <QPixmap>
#include <QTest>
#include <algorithm>
#include <cstdlib>

#include "ui/Artwork.h"
#include "ui/Commands.h"

using namespace trivert;

class IconsTest : public QObject {
    Q_OBJECT
private slots:
    void windowIconCarriesEverySize() {
        const QList<QSize> sizes = AppIcon().availableSizes();
        for (int size : APP_ICON_SIZES) QVERIFY2(sizes.contains(QSize(size, size)), qPrintable(QString::number(size)));
        QCOMPARE(IconPixmap(IDI_MAIN, 512).size(), QSize(512, 512));
        QVERIFY(IconPixmap(IDI_MAIN, 0).isNull());
        QVERIFY(IconPixmap(7, 64).isNull());
    }

    // A bitmap scaled up from 32 pixels would smear each edge over about eight pixels at
    // 256; drawn at 256, the white wire meets the blue tile from one pixel to the next.
    // Measured as the largest step of brightness between neighbours on the middle row,
    // which must be at least a third of the row's whole range.
    void largeIconsHaveSharpEdges() {
        for (int id : {IDI_MAIN, IDI_ABOUT}) {
            const QImage image = IconPixmap(id, 256).toImage().convertToFormat(QImage::Format_ARGB32);
            int lowest = 255, highest = 0, largestStep = 0;
            for (int x = 0; x < 256; ++x) {
                const int grey = qGray(image.pixel(x, 128));
                lowest = std::min(lowest, grey);
                highest = std::max(highest, grey);
                if (x > 0) largestStep = std::max(largestStep, std::abs(grey - qGray(image.pixel(x - 1, 128))));
            }
            QVERIFY2(largestStep * 3 >= highest - lowest,
                     qPrintable(
                         QString("icon %1: step %2 in a range of %3").arg(id).arg(largestStep).arg(highest - lowest)));
        }
    }

    // Each size, shrunk to 16 pixels, looks like the 16-pixel icon: one picture at all sizes.
    void everySizeShowsTheSamePicture() {
        const QImage small = IconPixmap(IDI_MAIN, 16).toImage().convertToFormat(QImage::Format_ARGB32);
        for (int size : APP_ICON_SIZES) {
            const QImage shrunk = IconPixmap(IDI_MAIN, size)
                                      .toImage()
                                      .scaled(16, 16, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                      .convertToFormat(QImage::Format_ARGB32);
            long difference = 0;
            for (int y = 0; y < 16; ++y) {
                for (int x = 0; x < 16; ++x) {
                    const QRgb a = small.pixel(x, y), b = shrunk.pixel(x, y);
                    difference += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                                  std::abs(qBlue(a) - qBlue(b)) + std::abs(qAlpha(a) - qAlpha(b));
                }
            }
            const double perChannel = difference / (16.0 * 16.0 * 4.0);
            QVERIFY2(perChannel < 24.0, qPrintable(QString("size %1 differs by %2").arg(size).arg(perChannel)));
        }
    }
};

QTEST_MAIN(IconsTest)
#include "icons_test.moc"
