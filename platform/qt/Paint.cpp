/*
 * Paints the model's display list with a QPainter and converts between the model's bitmaps and
 * QImage. PaintOps walks the operations in order, skips those outside the part being repainted,
 * sets each one's clip and draws it with pens, brushes and fonts derived from its fields. Pictures
 * pass through a cache shared by the whole process, keyed by content, so repeated paints need not
 * convert them again. The painter's starting clip is kept as an outer limit and put back at the
 * end, while its pen, brush and font are left as the last operations set them.
 */
#include "qt/Paint.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPolygon>

#include <functional>
#include <list>
#include <string_view>
#include <unordered_map>

namespace qt::detail {

namespace {

QColor ToQColor(vcl::TColor c) {
    vcl::TColor rgb = vcl::ColorToRGB(c);
    return QColor(vcl::GetRValue(rgb), vcl::GetGValue(rgb), vcl::GetBValue(rgb));
}

QRect ToQRect(const vcl::TRect& r) {
    return QRect(r.Left, r.Top, r.Width(), r.Height());
}

// Makes the pen for lines and outlines. Widths below 1 become 1, because Qt takes 0 as a cosmetic
// pen. Dash styles apply only up to width 1; a wider pen is drawn solid.
QPen PenOf(const vcl::TDrawOp& op) {
    if (op.PenStyle == vcl::psClear) return QPen(Qt::NoPen);
    QPen pen(ToQColor(op.PenColor));
    pen.setWidth(std::max(1, op.PenWidth));
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    if (op.PenWidth <= 1) {
        switch (op.PenStyle) {
        case vcl::psDash: pen.setStyle(Qt::DashLine); break;
        case vcl::psDot: pen.setStyle(Qt::DotLine); break;
        case vcl::psDashDot: pen.setStyle(Qt::DashDotLine); break;
        case vcl::psDashDotDot: pen.setStyle(Qt::DashDotDotLine); break;
        default: break;
        }
    }
    return pen;
}

// Hatched styles paint only their lines in the brush colour and leave what is beneath visible
// between them. A style without a case here becomes a solid fill.
QBrush BrushOf(const vcl::TDrawOp& op) {
    QColor c = ToQColor(op.BrushColor);
    switch (op.BrushStyle) {
    case vcl::bsClear: return QBrush(Qt::NoBrush);
    case vcl::bsHorizontal: return QBrush(c, Qt::HorPattern);
    case vcl::bsVertical: return QBrush(c, Qt::VerPattern);
    case vcl::bsFDiagonal: return QBrush(c, Qt::FDiagPattern);
    case vcl::bsBDiagonal: return QBrush(c, Qt::BDiagPattern);
    case vcl::bsCross: return QBrush(c, Qt::CrossPattern);
    case vcl::bsDiagCross: return QBrush(c, Qt::DiagCrossPattern);
    default: return QBrush(c);
    }
}

// The length is passed on, so text with a zero byte inside is not cut short there.
QString QStringOfUtf8(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// ---- converted pictures: the display list carries a fresh snapshot on every paint, so pictures are
// known by their pixels (a hash and the size), not by address

long g_conversions = 0;

// Converted pictures, the most recently used first. The field bytes must equal the sum of the
// images' sizes, so whatever adds or removes an entry has to change it too.
struct PictureCache {
    struct Entry {
        std::size_t hash;
        int w, h;
        bool transparent;
        QImage image;
    };
    std::list<Entry> entries; // most recent first
    std::size_t bytes = 0;
    // With 4 bytes a pixel, a picture of 1000 by 1000 takes 4,000,000 bytes: sixteen fit into this
    // limit of 67,108,864, and a seventeenth pushes out the oldest.
    static constexpr std::size_t kLimit = 64u << 20;

    // Returns the converted picture, from the cache when the hash, size and transparent flag
    // agree. The reference points into the list and lasts until that entry is dropped, so use it
    // before the next call.
    const QImage& Get(const vcl::TBitmap& bmp) {
        const auto& data = bmp.Data();
        std::size_t hash = std::hash<std::string_view>{}(
            std::string_view(reinterpret_cast<const char*>(data.data()), data.size() * sizeof(vcl::TColor)));
        const bool transparent = bmp.Transparent();
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            // The size is compared as well because the hash sees only a row of pixels: the same 16
            // colours could be a 2 by 8 or a 4 by 4 picture.
            if (it->hash == hash && it->w == bmp.Width() && it->h == bmp.Height() && it->transparent == transparent) {
                // splice relinks the node without copying the image, and makes this entry the last
                // to be dropped.
                entries.splice(entries.begin(), entries, it);
                return entries.front().image;
            }
        }
        ++g_conversions;
        QImage img = ToImage(bmp);
        if (transparent) {
            // ToImage gives a format without alpha; this one can hold the transparent pixels
            // written below.
            img = img.convertToFormat(QImage::Format_ARGB32);
            vcl::TColor tc = vcl::ColorToRGB(bmp.TransparentColor());
            // The alpha bits are masked out when comparing, so only the colour decides. A match
            // becomes 0, which is fully transparent.
            const QRgb key = qRgb(vcl::GetRValue(tc), vcl::GetGValue(tc), vcl::GetBValue(tc));
            for (int y = 0; y < img.height(); ++y) {
                auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
                for (int x = 0; x < img.width(); ++x)
                    if ((line[x] & 0xFFFFFFu) == (key & 0xFFFFFFu)) line[x] = 0;
            }
        }
        // Counted before the move below, which leaves img empty.
        bytes += img.sizeInBytes();
        entries.push_front({hash, bmp.Width(), bmp.Height(), transparent, std::move(img)});
        // The size test keeps the newest entry even if it exceeds the limit by itself, since the
        // reference returned below needs it.
        while (bytes > kLimit && entries.size() > 1) {
            bytes -= entries.back().image.sizeInBytes();
            entries.pop_back();
        }
        return entries.front().image;
    }
};

PictureCache& Pictures() {
    static PictureCache cache;
    return cache;
}

// Draws one run with its top left at the given point. The painter must already have the
// operation's font and pen, as PaintOps sets them: the flat branch draws with them and the turned
// branch reads them back.
void DrawRun(QPainter& p, const vcl::TDrawOp& op, vcl::TPoint at, const std::string& text) {
    if (text.empty()) return;
    const int ascent = FontAscentOf(op.FontName, op.FontSize, op.FontStyle);
    if (op.FontOrientation != 0) {
        DrawTurnedRun(p, p.font(), p.pen().color(), op.FontOrientation, at.X, at.Y, ascent, QStringOfUtf8(text));
        return;
    }
    p.drawText(QPoint(at.X, at.Y + ascent), QStringOfUtf8(text));
}

// Tells whether a clip stands for no clipping at all, judged by its left and right edges. PaintOps
// starts from a rectangle with just these bounds.
bool Unclipped(const vcl::TRect& r) {
    return r.Left <= -1000000 && r.Right >= 1000000;
}

} // namespace

void DrawTurnedRun(QPainter& p, const QFont& font, const QColor& colour, int orientation, int x, int y, int ascent,
                   const QString& text) {
    const QFontMetrics m(font);
    // The given ascent may be larger than Qt's own for this font, so the height also allows for
    // that ascent plus the descent; otherwise the bottoms of letters could be cut off.
    QImage run(m.horizontalAdvance(text) + 2, std::max(m.height(), ascent + m.descent()) + 2,
               QImage::Format_ARGB32_Premultiplied);
    run.fill(Qt::transparent);
    {
        QPainter flat(&run);
        flat.setFont(font);
        flat.setPen(colour);
        flat.drawText(QPoint(0, ascent), text);
    }
    p.save();
    // Moving to the start before rotating makes the run turn about (x, y) instead of the painter's
    // origin.
    p.translate(x, y);
    // Qt turns clockwise for positive degrees, hence the minus: an orientation of 900 becomes -90
    // and the run reads upwards.
    p.rotate(-orientation / 10.0);
    p.drawImage(QPoint(0, 0), run);
    // The transformation must not outlast this call, because later operations use the window's own
    // coordinates.
    p.restore();
}

// Reads the bitmap's data as rows from the top, Width() pixels each without padding. The result is
// opaque, as qRgb sets full alpha.
QImage ToImage(const vcl::TBitmap& bmp) {
    QImage img(bmp.Width(), bmp.Height(), QImage::Format_RGB32);
    const auto& px = bmp.Data();
    for (int y = 0; y < bmp.Height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        // The cast makes the offset a size_t product, which does not overflow int on large
        // bitmaps.
        const vcl::TColor* src = px.data() + static_cast<std::size_t>(y) * bmp.Width();
        for (int x = 0; x < bmp.Width(); ++x)
            line[x] = qRgb(vcl::GetRValue(src[x]), vcl::GetGValue(src[x]), vcl::GetBValue(src[x]));
    }
    return img;
}

void CopyImage(const QImage& image, vcl::TBitmap& bmp) {
    // In this format each scan line can be read as QRgb whatever the source was; alpha is dropped
    // on the way.
    QImage img = image.convertToFormat(QImage::Format_RGB32);
    bmp.SetSize(img.width(), img.height());
    for (int y = 0; y < img.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            bmp.SetPixel(x, y, vcl::RGB(qRed(line[x]), qGreen(line[x]), qBlue(line[x])));
    }
}

long PictureConversions() {
    return g_conversions;
}

// Draws the operations in list order, later ones over earlier ones. The clip and the font are
// remembered between operations so that the painter is touched only when they change.
void PaintOps(QPainter& p, const std::vector<vcl::TDrawOp>& ops) {
    vcl::TRect clip{-1000000, -1000000, 1000000, 1000000};
    bool clipping = false;
    // the part of the window being repainted, in the painter's coordinates: ops outside are skipped
    const QRect dirty = p.clipBoundingRect().isEmpty() ? QRect(-1000000, -1000000, 2000000, 2000000)
                                                       : p.clipBoundingRect().toAlignedRect();
    // Noted before any change, because it decides whether removing an operation's clip means going
    // back to base or switching clipping off.
    const bool hadClip = p.hasClipping();
    const QRect base = dirty;
    // Makes want the current clip, limited to base if the painter came with a clip. An operation
    // can therefore never paint outside the part being repainted, even when its own clip is wider.
    auto setClip = [&](const vcl::TRect& want) {
        if (want == clip) return;
        clip = want;
        if (Unclipped(want)) {
            if (hadClip)
                p.setClipRect(base);
            else
                p.setClipping(false);
            clipping = false;
            return;
        }
        if (hadClip)
            p.setClipRect(base.intersected(ToQRect(want)));
        else
            p.setClipRect(ToQRect(want));
        clipping = true;
    };
    const std::string* fontName = nullptr;
    int fontSize = -1;
    unsigned fontStyle = ~0u;
    for (const vcl::TDrawOp& op : ops) {
        // a quick reject of what lies outside the repainted part
        vcl::TRect bounds = op.Rect;
        // Shapes made of points are bounded by their points. The extra 1 gives a level or upright
        // line a box that is not empty, and the pen width leaves room for its thickness. Text uses
        // its Rect, since a point there is only where the run starts.
        if (!op.Points.empty() && op.Kind != vcl::TDrawKind::Text && op.Kind != vcl::TDrawKind::DrawText) {
            bounds = {op.Points[0].X, op.Points[0].Y, op.Points[0].X + 1, op.Points[0].Y + 1};
            for (auto pt : op.Points)
                bounds = {std::min(bounds.Left, pt.X), std::min(bounds.Top, pt.Y), std::max(bounds.Right, pt.X + 1),
                          std::max(bounds.Bottom, pt.Y + 1)};
            bounds = vcl::InflateRect(bounds, op.PenWidth, op.PenWidth);
        }
        // Turned text can leave its Rect, so it is not tested; an operation with empty bounds is
        // also let through to its own case.
        if (op.FontOrientation == 0 && !bounds.IsEmpty()) {
            vcl::TRect vis = vcl::IntersectRect(bounds, Unclipped(op.Clip) ? bounds : op.Clip);
            if (vis.IsEmpty() || !dirty.intersects(ToQRect(vis))) continue;
        }
        // Needed for each operation, as a text before it may have narrowed the clip to its own
        // rectangle.
        setClip(op.Clip);
        switch (op.Kind) {
        case vcl::TDrawKind::Line:
            if (op.Points.size() < 2) break;
            p.setPen(PenOf(op));
            p.drawLine(op.Points[0].X, op.Points[0].Y, op.Points[1].X, op.Points[1].Y);
            break;
        case vcl::TDrawKind::Polyline:
        case vcl::TDrawKind::Polygon: {
            QPolygon poly;
            for (auto pt : op.Points)
                poly << QPoint(pt.X, pt.Y);
            p.setPen(PenOf(op));
            if (op.Kind == vcl::TDrawKind::Polyline) {
                p.drawPolyline(poly);
            } else {
                p.setBrush(BrushOf(op));
                p.drawPolygon(poly);
            }
            break;
        }
        case vcl::TDrawKind::Rectangle: {
            QRect r = ToQRect(op.Rect);
            // Filled and framed with fillRect instead of drawRect, so the outline covers whole
            // pixels inside the rectangle. Dash styles have no effect here.
            if (op.BrushStyle != vcl::bsClear) p.fillRect(r, BrushOf(op));
            if (op.PenStyle != vcl::psClear) {
                const int w = std::max(1, op.PenWidth);
                QColor pc = ToQColor(op.PenColor);
                // A thick frame is made of nested one-pixel frames growing inwards. With a width
                // of 5 and a pen of 4 the frames are 5, 3 and 1 wide, and the next would be -1, so
                // the loop stops.
                for (int k = 0; k < w; ++k) {
                    QRect f = r.adjusted(k, k, -k, -k);
                    if (f.width() <= 0 || f.height() <= 0) break;
                    p.fillRect(QRect(f.left(), f.top(), f.width(), 1), pc);
                    // QRect::bottom() and right() name the last row and column inside: for 10 to
                    // 15, height 5, bottom() is 14.
                    p.fillRect(QRect(f.left(), f.bottom(), f.width(), 1), pc);
                    p.fillRect(QRect(f.left(), f.top(), 1, f.height()), pc);
                    p.fillRect(QRect(f.right(), f.top(), 1, f.height()), pc);
                }
            }
            break;
        }
        case vcl::TDrawKind::FillRect: {
            vcl::TDrawOp solid = op;
            // A clear brush would make fillRect paint nothing, so this operation fills with the
            // brush colour anyway.
            if (solid.BrushStyle == vcl::bsClear) solid.BrushStyle = vcl::bsSolid;
            p.fillRect(ToQRect(op.Rect), BrushOf(solid));
            break;
        }
        case vcl::TDrawKind::FrameRect: {
            QRect r = ToQRect(op.Rect);
            // The frame takes the brush colour, not the pen's, and is one pixel thick whatever the
            // pen width.
            QColor c = ToQColor(op.BrushColor);
            p.fillRect(QRect(r.left(), r.top(), r.width(), 1), c);
            p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), c);
            p.fillRect(QRect(r.left(), r.top(), 1, r.height()), c);
            p.fillRect(QRect(r.right(), r.top(), 1, r.height()), c);
            break;
        }
        case vcl::TDrawKind::RoundRect:
        case vcl::TDrawKind::Ellipse: {
            p.setPen(PenOf(op));
            p.setBrush(BrushOf(op));
            // Qt's outline of a QRect reaches one pixel past its width and height, so both are cut
            // by 1 to keep a thin line inside Rect.
            QRect r = ToQRect(op.Rect).adjusted(0, 0, -1, -1);
            p.setRenderHint(QPainter::Antialiasing, true);
            if (op.Kind == vcl::TDrawKind::Ellipse)
                p.drawEllipse(r);
            else
                p.drawRoundedRect(r, op.RX / 2.0, op.RY / 2.0);
            p.setRenderHint(QPainter::Antialiasing, false);
            break;
        }
        case vcl::TDrawKind::Text:
        case vcl::TDrawKind::DrawText: {
            // Unless DT_NOCLIP is set, text is cut at its own Rect within the operation's clip.
            if (!(op.Flags & vcl::DT_NOCLIP)) {
                vcl::TRect c = Unclipped(op.Clip) ? op.Rect : vcl::IntersectRect(op.Clip, op.Rect);
                setClip(c);
            }
            if (op.Kind == vcl::TDrawKind::Text && op.BrushStyle != vcl::bsClear)
                p.fillRect(ToQRect(op.Rect), ToQColor(op.BrushColor));
            if (!fontName || *fontName != op.FontName || fontSize != op.FontSize || fontStyle != op.FontStyle) {
                p.setFont(FontOf(op.FontName, op.FontSize, op.FontStyle));
                // The pointer refers into ops, which does not change during the loop, so the name
                // is compared without a copy.
                fontName = &op.FontName;
                fontSize = op.FontSize;
                fontStyle = op.FontStyle;
            }
            // Set for each text, because the shapes change the pen and a turned run takes its
            // colour from it.
            p.setPen(ToQColor(op.FontColor));
            if (op.Kind == vcl::TDrawKind::Text) {
                // Without a start point the run begins at the top left of Rect.
                DrawRun(p, op, op.Points.empty() ? vcl::TPoint{op.Rect.Left, op.Rect.Top} : op.Points[0], op.Text);
            } else {
                // Each line needs a point of its own; the shorter of the two lists ends the loop.
                for (std::size_t i = 0; i < op.Lines.size() && i < op.LinePoints.size(); ++i)
                    DrawRun(p, op, op.LinePoints[i], op.Lines[i]);
            }
            break;
        }
        case vcl::TDrawKind::Gradient: {
            // The second colour is reached on the last row: for 0 to 100 the gradient runs from 0
            // to 99. The max keeps the end from lying above the start when Rect has no height.
            QLinearGradient g(0, op.Rect.Top, 0, std::max(op.Rect.Top, op.Rect.Bottom - 1));
            g.setColorAt(0, ToQColor(op.Color));
            g.setColorAt(1, ToQColor(op.Color2));
            p.fillRect(ToQRect(op.Rect), QBrush(g));
            break;
        }
        case vcl::TDrawKind::Picture: {
            if (!op.Image || op.Image->Empty()) break;
            const QImage& img = Pictures().Get(*op.Image);
            QRect dest = ToQRect(op.Rect);
            // Smoothing is used only when the picture is scaled, so one drawn at its own size
            // keeps its exact pixels.
            if (dest.size() != img.size()) p.setRenderHint(QPainter::SmoothPixmapTransform, true);
            p.drawImage(dest, img);
            p.setRenderHint(QPainter::SmoothPixmapTransform, false);
            break;
        }
        case vcl::TDrawKind::Pixel:
            if (!op.Points.empty()) p.fillRect(QRect(op.Points[0].X, op.Points[0].Y, 1, 1), ToQColor(op.Color));
            break;
        }
    }
    // Undoes the last operation's clip; if clipping is false, the painter already has the clip it
    // came with.
    if (clipping) {
        if (hadClip)
            p.setClipRect(base);
        else
            p.setClipping(false);
    }
}

} // namespace qt::detail
