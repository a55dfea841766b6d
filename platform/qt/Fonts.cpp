#include "qt/Paint.h"


#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QString>

#include <algorithm>
#include <cctype>
#include <map>
#include <tuple>

namespace qt::detail {

namespace {

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

struct FontEntry {
    QFont font;
    QFontMetrics metrics;
    explicit FontEntry(const QFont& f) : font(f), metrics(f) {}
};

using FontKey = std::tuple<std::string, int, unsigned>;

FontEntry& Entry(const std::string& name, int size, vcl::TFontStyles style) {
    static std::map<FontKey, std::unique_ptr<FontEntry>> cache;
    FontKey key{name, size, style};
    auto it = cache.find(key);
    if (it != cache.end()) return *it->second;
    QFont f(QString::fromStdString(MappedFamily(name)));
    // Points at 96 dpi: the model's logical pixels; Qt scales them to the screen.
    f.setPixelSize(std::max(1, (std::max(1, size) * 96 + 36) / 72));
    f.setBold(style & vcl::fsBold);
    f.setItalic(style & vcl::fsItalic);
    f.setUnderline(style & vcl::fsUnderline);
    f.setStrikeOut(style & vcl::fsStrikeOut);
    f.setHintingPreference(QFont::PreferNoHinting);
    auto entry = std::make_unique<FontEntry>(f);
    return *cache.emplace(key, std::move(entry)).first->second;
}

QString FromUtf8(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

class RealFontMetrics : public vcl::TTextMetrics {
public:
    int LineHeight(const vcl::TFont& font) override { return Of(font).metrics.height(); }
    int Ascent(const vcl::TFont& font) override { return Of(font).metrics.ascent(); }
    int TextWidth(const vcl::TFont& font, std::string_view text) override {
        if (text.empty()) return 0;
        return Of(font).metrics.horizontalAdvance(FromUtf8(text));
    }
    int CharWidth(const vcl::TFont& font, char32_t ch) override {
        return Of(font).metrics.horizontalAdvance(QString::fromUcs4(&ch, 1));
    }
    bool DrawRun(vcl::TBitmap& bmp, const vcl::TRect& clip, const vcl::TDrawOp& op, vcl::TPoint origin,
                 const std::string& text) override {
        vcl::TRect area = vcl::IntersectRect(clip, {0, 0, bmp.Width(), bmp.Height()});
        if (area.IsEmpty() || text.empty()) return true;
        const FontEntry& e = Entry(op.FontName, op.FontSize, op.FontStyle);
        // only the part the run can touch is copied out and back
        const int w = e.metrics.horizontalAdvance(FromUtf8(text)) + 2, h = e.metrics.height() + 2;
        vcl::TRect box = op.FontOrientation == 0 ? vcl::TRect{origin.X - 1, origin.Y - 1, origin.X + w, origin.Y + h}
                                                 : vcl::TRect{origin.X - w - h, origin.Y - w - h, origin.X + w + h,
                                                              origin.Y + w + h};
        area = vcl::IntersectRect(area, box);
        if (area.IsEmpty()) return true;
        QImage img(area.Width(), area.Height(), QImage::Format_RGB32);
        for (int y = 0; y < area.Height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < area.Width(); ++x) {
                vcl::TColor c = bmp.Pixel(area.Left + x, area.Top + y);
                line[x] = qRgb(vcl::GetRValue(c), vcl::GetGValue(c), vcl::GetBValue(c));
            }
        }
        {
            QPainter p(&img);
            p.translate(origin.X - area.Left, origin.Y - area.Top);
            if (op.FontOrientation != 0) p.rotate(-op.FontOrientation / 10.0);
            p.setFont(e.font);
            vcl::TColor fc = vcl::ColorToRGB(op.FontColor);
            p.setPen(QColor(vcl::GetRValue(fc), vcl::GetGValue(fc), vcl::GetBValue(fc)));
            p.drawText(QPointF(0, e.metrics.ascent()), FromUtf8(text));
        }
        for (int y = 0; y < area.Height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
            for (int x = 0; x < area.Width(); ++x)
                bmp.SetPixel(area.Left + x, area.Top + y, vcl::RGB(qRed(line[x]), qGreen(line[x]), qBlue(line[x])));
        }
        return true;
    }

private:
    static FontEntry& Of(const vcl::TFont& f) { return Entry(f.Name(), f.Size(), f.Style()); }
};

} // namespace

std::string MappedFamily(const std::string& name) {
    static const std::map<std::string, std::string> map = {
        {"ms sans serif", "Liberation Sans"}, {"microsoft sans serif", "Liberation Sans"},
        {"tahoma", "Liberation Sans"},        {"arial", "Liberation Sans"},
        {"verdana", "DejaVu Sans"},           {"times new roman", "Liberation Serif"},
        {"courier new", "Liberation Mono"},   {"courier", "Liberation Mono"},
        {"", "Liberation Sans"},
    };
    auto it = map.find(Lower(name));
    return it != map.end() ? it->second : name;
}

const QFont& FontOf(const std::string& name, int size, vcl::TFontStyles style) {
    return Entry(name, size, style).font;
}

int FontAscentOf(const std::string& name, int size, vcl::TFontStyles style) {
    return Entry(name, size, style).metrics.ascent();
}

std::unique_ptr<vcl::TTextMetrics> MakeTextMetrics() {
    return std::make_unique<RealFontMetrics>();
}

} // namespace qt::detail
