// trivert-icons OUTDIR: draws the application icon into an icon theme tree under OUTDIR,
// OUTDIR/hicolor/NxN/apps/trivert.png for every size of the window icon and
// OUTDIR/hicolor/scalable/apps/trivert.svg, with the same painting code as the window.
#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QSvgGenerator>
#include <QTemporaryDir>
#include <cstdio>

#include "ui/Artwork.h"
#include "ui/Commands.h"

namespace {

constexpr int SVG_SIZE = 256;  // the SVG's own coordinate system; it scales freely

bool MakeFolder(const QString& path) {
    if (QDir().mkpath(path)) return true;
    std::fprintf(stderr, "trivert-icons: cannot create %s\n", qPrintable(path));
    return false;
}

bool WritePng(const QString& root, int size) {
    const QString folder = QStringLiteral("%1/hicolor/%2x%2/apps").arg(root).arg(size);
    if (!MakeFolder(folder)) return false;
    const QString path = folder + QStringLiteral("/trivert.png");
    if (trivert::IconPixmap(trivert::IDI_MAIN, size).save(path, "PNG")) return true;
    std::fprintf(stderr, "trivert-icons: cannot write %s\n", qPrintable(path));
    return false;
}

bool WriteSvg(const QString& root) {
    const QString folder = root + QStringLiteral("/hicolor/scalable/apps");
    if (!MakeFolder(folder)) return false;
    const QString path = folder + QStringLiteral("/trivert.svg");
    QSvgGenerator svg;
    svg.setFileName(path);
    svg.setSize(QSize(SVG_SIZE, SVG_SIZE));
    svg.setViewBox(QRect(0, 0, SVG_SIZE, SVG_SIZE));
    svg.setTitle(QStringLiteral("TRIVERT"));
    svg.setDescription(QStringLiteral("A triangle mesh on a blue tile"));
    QPainter p;
    if (!p.begin(&svg)) {
        std::fprintf(stderr, "trivert-icons: cannot write %s\n", qPrintable(path));
        return false;
    }
    trivert::DrawIcon(p, trivert::IDI_MAIN, QRectF(0, 0, SVG_SIZE, SVG_SIZE));
    return p.end();
}

}  // namespace

int main(int argc, char** argv) {
    // Runs during the build, where no display and no session are needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir runtime;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && runtime.isValid())
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: trivert-icons OUTDIR\n");
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    for (int size : trivert::APP_ICON_SIZES) {
        if (!WritePng(root, size)) return 1;
    }
    return WriteSvg(root) ? 0 : 1;
}
