#include "qt/Paint.h"
#include "qt/QtApp.h"

#include "vcl/Graphics.h"
#include "vcl/StockPictures.h"

#include <QFileInfo>
#include <QImage>
#include <QString>

#include <cstdlib>

namespace qt {

namespace {

// The Tango icon theme (public domain), as Debian's tango-icon-theme installs it; CORVALT_ICON_THEME
// names another theme folder of the same layout.
QString ThemeFolder() {
    return qEnvironmentVariable("CORVALT_ICON_THEME", QStringLiteral("/usr/share/icons/Tango"));
}

QString IconFile(const std::string& icon, int size) {
    static const char* const contexts[] = {"actions", "status", "apps",      "places",    "devices",
                                           "mimetypes", "emblems", "categories", "emotes"};
    const QString name = QString::fromStdString(icon) + QStringLiteral(".png");
    // the theme's own size first, then the nearest larger and smaller ones (scaled)
    for (int s : {size, 16, 22, 24, 32}) {
        const QString folder = ThemeFolder() + QStringLiteral("/%1x%1/").arg(s);
        for (const char* context : contexts) {
            const QString file = folder + QLatin1String(context) + QLatin1Char('/') + name;
            if (QFileInfo::exists(file)) return file;
        }
    }
    return {};
}

// A theme's PNG as a model bitmap: pixels more than half transparent take the bitmap's transparent
// colour, the others are blended over the button face.
std::unique_ptr<vcl::TBitmap> LoadIcon(const std::string& icon, int size) {
    const QString file = IconFile(icon, size);
    if (file.isEmpty()) return nullptr;
    QImage image(file);
    if (image.isNull()) return nullptr;
    if (image.width() != size || image.height() != size)
        image = image.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    image = image.convertToFormat(QImage::Format_ARGB32);
    auto bmp = std::make_unique<vcl::TBitmap>(image.width(), image.height());
    const vcl::TColor key = vcl::RGB(255, 0, 254), face = vcl::ColorToRGB(vcl::clBtnFace);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            const int a = qAlpha(p);
            auto mix = [a](int c, int under) { return (c * a + under * (255 - a)) / 255; };
            bmp->SetPixel(x, y,
                          a < 128 ? key
                                  : vcl::RGB(mix(qRed(p), vcl::GetRValue(face)), mix(qGreen(p), vcl::GetGValue(face)),
                                             mix(qBlue(p), vcl::GetBValue(face))));
        }
    bmp->SetTransparent(true);
    bmp->SetTransparentColor(key);
    return bmp;
}

} // namespace

void InstallIconTheme() {
    vcl::InstallIconLoader(&LoadIcon);
}

} // namespace qt
