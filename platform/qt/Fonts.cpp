/*
 * Turns a layout's font name, point size and style into a Qt font with a known ascent and line
 * height, then measures and draws text with it. Font lookups by size go through Entry, which picks
 * the family with FamilyFor and MappedFamily, builds a FontEntry once and keeps it for the life of
 * the process. The first family lookup also registers the Wine faces, so a QGuiApplication must
 * exist by then. RealFontMetrics measures from the same entries that FontOf and FontAscentOf hand
 * out, so layout and painting share one ascent per font.
 */
#include "qt/Paint.h"


#include <QByteArray>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QString>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <tuple>

namespace qt::detail {

namespace {

std::string Lower(std::string s) {
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // bytes of a UTF-8 name would be where char is signed.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Wine's fonts with the metrics of the Windows fonts the layouts were made with (Debian's fonts-wine
// installs them outside fontconfig's folders): Tahoma and Tahoma Bold, scalable, and MS Sans Serif, a
// bitmap face whose 13-pixel strike is the 8-point size at 96 dpi.
constexpr int kSansSerifPixels = 11;

struct WineFonts {
    bool tahoma = false, sansSerif = false;
    // Registers the faces with Qt and notes which loaded; addApplicationFont returns -1 on
    // failure. The bold file's result is not kept, so MappedFamily chooses Tahoma by the regular
    // face alone.
    WineFonts() {
        QString dir = qEnvironmentVariable("CORVALT_WINE_FONTS", QStringLiteral("/usr/share/wine/fonts"));
        auto add = [&](const char* file) {
            return QFontDatabase::addApplicationFont(dir + QLatin1Char('/') + QLatin1String(file)) >= 0;
        };
        tahoma = add("tahoma.ttf");
        add("tahomabd.ttf");
        sansSerif = add("ms_sans_serif.ttf");
    }
};

const WineFonts& Wine() {
    // Built on the first call, so the files are registered once, and before Entry makes a QFont
    // that names one of them.
    static const WineFonts fonts;
    return fonts;
}

bool IsWineFamily(const QString& family) {
    return family == QLatin1String("Tahoma") || family == QLatin1String("MS Sans Serif");
}

// The family a layout's font draws with at a pixel size: MS Sans Serif's only strike serves its 8-point
// regular face; its other sizes and its bold are Tahoma's, the face Windows itself puts in its place.
std::string FamilyFor(const std::string& name, int pixels, bool bold) {
    std::string family = MappedFamily(name);
    // The comparison is with the mapped name, so it holds only when the strike was loaded. Size 8
    // gives 11 pixels and keeps the strike, while size 10 gives 13 pixels and goes to Tahoma or,
    // without it, to Liberation Sans.
    if (family == "MS Sans Serif" && (pixels != kSansSerifPixels || bold)) return MappedFamily("Tahoma");
    return family;
}

// A cached font with its metrics. The order of the fields matters: members are initialised as
// declared, and ascent and height read metrics, which must already be built.
struct FontEntry {
    QFont font;
    QFontMetrics metrics;
    int ascent, height;
    explicit FontEntry(const QFont& f) : font(f), metrics(f), ascent(metrics.ascent()), height(metrics.height()) {
        // a bitmap face keeps its strike's own metric
        if (!IsWineFamily(f.family()) || !QFontDatabase::isSmoothlyScalable(f.family())) return;
        // Windows' text metric: the OS/2 table's ascent and descent for Windows at the em size
        QRawFont raw = QRawFont::fromFont(f);
        const QByteArray os2 = raw.fontTable("OS/2"), head = raw.fontTable("head");
        // Offsets 74 and 76 of the OS/2 table and 18 of head are read as two-byte values, so the
        // tables need at least 78 and 20 bytes. A shorter or absent table leaves Qt's own ascent
        // and height in place.
        if (os2.size() < 78 || head.size() < 20) return;
        // Font tables are big-endian; the casts to unsigned char keep bytes of 0x80 and above from
        // being sign-extended.
        auto u16 = [](const QByteArray& b, int at) {
            return static_cast<int>(static_cast<unsigned char>(b[at]) << 8 | static_cast<unsigned char>(b[at + 1]));
        };
        const int units = u16(head, 18), winAscent = u16(os2, 74), winDescent = u16(os2, 76);
        if (units <= 0) return;
        const double em = f.pixelSize();
        // Scales font units to pixels: an ascent of 2000 units in an em of 2048 at 11 pixels is
        // 10.74, so 11. The descent is rounded by itself and then added, so height is a sum of two
        // whole numbers and the baseline falls on a pixel row.
        ascent = static_cast<int>(std::lround(winAscent * em / units));
        height = ascent + static_cast<int>(std::lround(winDescent * em / units));
    }
};

using FontKey = std::tuple<std::string, int, unsigned>;

// Finds or builds the entry for a font. The key holds the name as given, so two spellings of one
// family get separate entries. Nothing is erased and each entry has its own allocation, so
// returned references stay valid as the map grows. The map has no lock, so calls must not overlap
// between threads.
FontEntry& Entry(const std::string& name, int size, vcl::TFontStyles style) {
    static std::map<FontKey, std::unique_ptr<FontEntry>> cache;
    FontKey key{name, size, style};
    auto it = cache.find(key);
    if (it != cache.end()) return *it->second;
    // Points at 96 dpi: the model's logical pixels; Qt scales them to the screen.
    const int pixels = std::max(1, (std::max(1, size) * 96 + 36) / 72);
    QFont f(QString::fromStdString(FamilyFor(name, pixels, style & vcl::fsBold)));
    f.setPixelSize(pixels);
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
    int LineHeight(const vcl::TFont& font) override { return Of(font).height; }
    int Ascent(const vcl::TFont& font) override { return Of(font).ascent; }
    int TextWidth(const vcl::TFont& font, std::string_view text) override {
        if (text.empty()) return 0;
        return Of(font).metrics.horizontalAdvance(FromUtf8(text));
    }
    int CharWidth(const vcl::TFont& font, char32_t ch) override {
        // fromUcs4 makes a surrogate pair of a character above U+FFFF, so it is still measured as
        // one character.
        return Of(font).metrics.horizontalAdvance(QString::fromUcs4(&ch, 1));
    }
    // Draws a run into the model's bitmap by way of a QImage: the pixels under the run are copied
    // out, Qt draws over them, and the result is copied back. The existing pixels are needed
    // because smoothed glyph edges blend with what lies beneath. An empty run or area changes
    // nothing and still returns true.
    bool DrawRun(vcl::TBitmap& bmp, const vcl::TRect& clip, const vcl::TDrawOp& op, vcl::TPoint origin,
                 const std::string& text) override {
        vcl::TRect area = vcl::IntersectRect(clip, {0, 0, bmp.Width(), bmp.Height()});
        if (area.IsEmpty() || text.empty()) return true;
        const FontEntry& e = Entry(op.FontName, op.FontSize, op.FontStyle);
        // only the part the run can touch is copied out and back
        const int w = e.metrics.horizontalAdvance(FromUtf8(text)) + 2, h = std::max(e.height, e.metrics.height()) + 2;
        // A turned run may point in any direction from its origin, so its box reaches w + h each
        // way; the diagonal of a w by h run is never longer than that.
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
            // The painter lives in its own block so that it has finished with the image before the
            // pixels are read back.
            QPainter p(&img);
            vcl::TColor fc = vcl::ColorToRGB(op.FontColor);
            const QColor colour(vcl::GetRValue(fc), vcl::GetGValue(fc), vcl::GetBValue(fc));
            if (op.FontOrientation != 0) {
                DrawTurnedRun(p, e.font, colour, op.FontOrientation, origin.X - area.Left, origin.Y - area.Top, e.ascent,
                              FromUtf8(text));
            } else {
                p.translate(origin.X - area.Left, origin.Y - area.Top);
                p.setFont(e.font);
                p.setPen(colour);
                // drawText takes the baseline, while origin is the top of the line, hence the
                // ascent.
                p.drawText(QPointF(0, e.ascent), FromUtf8(text));
            }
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

// Looks the name up without regard to ASCII case. Tahoma and MS Sans Serif depend on which Wine
// files loaded, falling back to Liberation Sans in the end; an unlisted name is returned with its
// own spelling for Qt to resolve.
std::string MappedFamily(const std::string& name) {
    static const std::map<std::string, std::string> map = {
        {"arial", "Liberation Sans"},       {"verdana", "DejaVu Sans"},
        {"times new roman", "Liberation Serif"}, {"courier new", "Liberation Mono"},
        {"courier", "Liberation Mono"},     {"", "Liberation Sans"},
    };
    const std::string key = Lower(name);
    const WineFonts& wine = Wine();
    if (key == "tahoma") return wine.tahoma ? "Tahoma" : "Liberation Sans";
    if (key == "ms sans serif" || key == "microsoft sans serif")
        return wine.sansSerif ? "MS Sans Serif" : wine.tahoma ? "Tahoma" : "Liberation Sans";
    auto it = map.find(key);
    return it != map.end() ? it->second : name;
}

const QFont& FontOf(const std::string& name, int size, vcl::TFontStyles style) {
    return Entry(name, size, style).font;
}

int FontAscentOf(const std::string& name, int size, vcl::TFontStyles style) {
    return Entry(name, size, style).ascent;
}

std::unique_ptr<vcl::TTextMetrics> MakeTextMetrics() {
    return std::make_unique<RealFontMetrics>();
}

} // namespace qt::detail
