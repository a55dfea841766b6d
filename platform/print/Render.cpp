/*
 * Draws a recorded list of canvas operations with cairo and hands the result over as a PNG, a PDF
 * or an SVG. Each public render function checks the page size, makes a surface of its kind, scales
 * the context from list units to pixels or points, and passes the list to ReplayAll. Replay then
 * draws one operation at a time between a save and a restore, so its clip, colour and dash do not
 * reach the next one. Cairo reports failure through a status value, which is turned into
 * ERenderError.
 */
#include "print/Render.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <cmath>
#include <cstring>

namespace print {

namespace {

using vcl::TDrawKind;
using vcl::TDrawOp;

// ColorToRGB comes first so that the channel getters work on a plain RGB value. Cairo wants
// channels from 0 to 1, so 51 becomes 0.2.
void SetColor(cairo_t* cr, vcl::TColor c) {
    c = vcl::ColorToRGB(c);
    cairo_set_source_rgb(cr, vcl::GetRValue(c) / 255.0, vcl::GetGValue(c) / 255.0, vcl::GetBValue(c) / 255.0);
}

// Strokes the current path with the pen of the operation. A clear pen draws nothing but still
// drops the path unless preserve is set, so the path does not leak into the next drawing step.
void Stroke(cairo_t* cr, const TDrawOp& op, bool preserve) {
    if (op.PenStyle == vcl::psClear) {
        if (!preserve) cairo_new_path(cr);
        return;
    }
    SetColor(cr, op.PenColor);
    // A pen width of 0 or less still gives a line one unit wide.
    cairo_set_line_width(cr, std::max(1, op.PenWidth));
    static const double dash[] = {6, 3};
    static const double dot[] = {2, 2};
    // Only psDash and psDot get a pattern; the other visible styles come out solid. Dash lengths
    // are list units and scale with the page.
    if (op.PenStyle == vcl::psDash)
        cairo_set_dash(cr, dash, 2, 0);
    else if (op.PenStyle == vcl::psDot)
        cairo_set_dash(cr, dot, 2, 0);
    else
        cairo_set_dash(cr, nullptr, 0, 0);
    if (preserve)
        cairo_stroke_preserve(cr);
    else
        cairo_stroke(cr);
}

// Keeps the path in both outcomes, so a following Stroke can outline the same shape. Any brush
// other than bsClear fills solid.
bool Fill(cairo_t* cr, const TDrawOp& op) {
    if (op.BrushStyle == vcl::bsClear) return false;
    SetColor(cr, op.BrushColor);
    cairo_fill_preserve(cr);
    return true;
}

void RectPath(cairo_t* cr, const vcl::TRect& r) {
    cairo_rectangle(cr, r.Left, r.Top, r.Width(), r.Height());
}

void SetFont(cairo_t* cr, const TDrawOp& op, double unitsPerInch) {
    // The face is reduced to two generic families. The search is case-sensitive and matches
    // anywhere in the name, so "Courier New" becomes monospace.
    bool fixed = op.FontName.find("Courier") != std::string::npos;
    cairo_select_font_face(cr, fixed ? "monospace" : "sans-serif",
                           (op.FontStyle & vcl::fsItalic) ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                           (op.FontStyle & vcl::fsBold) ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    // Points become list units: 10 points at 254 units per inch give 10 * 254 / 72 = 35.3 units. A
    // size below 1 counts as 1.
    cairo_set_font_size(cr, std::max(1, op.FontSize) * unitsPerInch / 72.0);
}

// Text is laid out with the built-in metric; glyphs wider than it are condensed to its width, so
// runs placed side by side never overlap and text stays inside the rectangles laid out for it.
// Underline and strike-out are drawn as lines under and through the text.
void TextAt(cairo_t* cr, double x, double y, const std::string& text, const TDrawOp& op,
            double unitsPerInch) {
    cairo_font_extents_t fe;
    // Needs the font chosen by SetFont beforehand, since both extents calls measure with the font
    // currently set in the context.
    cairo_font_extents(cr, &fe);
    SetColor(cr, op.FontColor);
    vcl::TFont font;
    font.SetName(op.FontName);
    font.SetSize(op.FontSize);
    font.SetStyle(op.FontStyle);
    // The built-in extent is in 96ths of an inch, so an extent of 96 becomes 254 units on a report
    // page.
    const double metric = vcl::TextExtentOf(font, text).cx * unitsPerInch / 96.0;
    cairo_text_extents_t te;
    cairo_text_extents(cr, text.c_str(), &te);
    // Text is only ever narrowed. With a metric of 100 and a cairo advance of 125 the factor is
    // 0.8; with an advance of 90 it stays 1. A zero metric also leaves it at 1.
    const double sx = te.x_advance > metric && metric > 0 ? metric / te.x_advance : 1.0;
    cairo_save(cr);
    cairo_translate(cr, x, y);
    // The orientation is in tenths of a degree, so 900 is a quarter turn. The sign is negated
    // because y grows downwards here and a positive cairo angle would turn clockwise.
    if (op.FontOrientation != 0) cairo_rotate(cr, -op.FontOrientation * M_PI / 1800.0);
    cairo_scale(cr, sx, 1.0);
    // The given point is the top of the line while cairo draws from the baseline, hence the shift
    // down by the ascent.
    cairo_move_to(cr, 0, fe.ascent);
    cairo_show_text(cr, text.c_str());
    if (op.FontStyle & (vcl::fsUnderline | vcl::fsStrikeOut)) {
        const double thick = std::max(1.0, fe.height / 16);
        cairo_set_line_width(cr, thick);
        if (op.FontStyle & vcl::fsUnderline) {
            cairo_move_to(cr, 0, fe.ascent + thick * 1.5);
            // The unscaled advance is right here because the horizontal scale is still in force
            // and narrows the line together with the glyphs.
            cairo_line_to(cr, te.x_advance, fe.ascent + thick * 1.5);
        }
        if (op.FontStyle & vcl::fsStrikeOut) {
            cairo_move_to(cr, 0, fe.ascent * 0.65);
            cairo_line_to(cr, te.x_advance, fe.ascent * 0.65);
        }
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

// Copies the bitmap into a cairo image and paints it stretched over Rect. A missing or empty image
// draws nothing.
void DrawImage(cairo_t* cr, const TDrawOp& op) {
    if (!op.Image || op.Image->Width() <= 0 || op.Image->Height() <= 0) return;
    const vcl::TBitmap& bmp = *op.Image;
    cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_RGB24, bmp.Width(), bmp.Height());
    unsigned char* data = cairo_image_surface_get_data(img);
    int stride = cairo_image_surface_get_stride(img);
    cairo_surface_flush(img);
    for (int y = 0; y < bmp.Height(); ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
        for (int x = 0; x < bmp.Width(); ++x) {
            vcl::TColor c = bmp.Pixel(x, y);
            // An RGB24 pixel is a native 32-bit word with red in bits 16 to 23, green in 8 to 15
            // and blue in 0 to 7.
            row[x] = (static_cast<std::uint32_t>(vcl::GetRValue(c)) << 16) |
                     (static_cast<std::uint32_t>(vcl::GetGValue(c)) << 8) |
                     static_cast<std::uint32_t>(vcl::GetBValue(c));
        }
    }
    // Cairo must be told that the pixels were changed behind its back, or it may use stale
    // content.
    cairo_surface_mark_dirty(img);
    cairo_save(cr);
    cairo_translate(cr, op.Rect.Left, op.Rect.Top);
    cairo_scale(cr, static_cast<double>(op.Rect.Width()) / bmp.Width(),
                static_cast<double>(op.Rect.Height()) / bmp.Height());
    cairo_set_source_surface(cr, img, 0, 0);
    // The filter belongs to the current source pattern, so it has to follow
    // cairo_set_source_surface. Enlarged pixels stay sharp blocks instead of blurring.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(img);
}

void Replay(cairo_t* cr, const TDrawOp& op, double unitsPerInch) {
    cairo_save(cr);
    // An empty clip, or one whose Right is 1000000 or more, counts as no clip at all.
    if (!op.Clip.IsEmpty() && op.Clip.Right < 1000000) {
        RectPath(cr, op.Clip);
        cairo_clip(cr);
    }
    const vcl::TRect& r = op.Rect;
    switch (op.Kind) {
    case TDrawKind::Line:
    case TDrawKind::Polyline:
        if (op.Points.size() >= 2) {
            // The half unit centres a one-unit line on its row: y = 10 becomes 10.5, and the line
            // covers 10 to 11.
            cairo_move_to(cr, op.Points[0].X + 0.5, op.Points[0].Y + 0.5);
            for (size_t i = 1; i < op.Points.size(); ++i)
                cairo_line_to(cr, op.Points[i].X + 0.5, op.Points[i].Y + 0.5);
            Stroke(cr, op, false);
        }
        break;
    case TDrawKind::Polygon:
        if (op.Points.size() >= 3) {
            cairo_move_to(cr, op.Points[0].X, op.Points[0].Y);
            for (size_t i = 1; i < op.Points.size(); ++i)
                cairo_line_to(cr, op.Points[i].X, op.Points[i].Y);
            cairo_close_path(cr);
            Fill(cr, op);
            Stroke(cr, op, false);
        }
        break;
    case TDrawKind::Rectangle:
        RectPath(cr, r);
        Fill(cr, op);
        // Fill kept the full rectangle as the path; it is dropped so the inset outline below is
        // stroked alone.
        cairo_new_path(cr);
        // The outline stays inside the filled area: with Left 10 and width 100 it runs from 10.5
        // to 109.5, and a one-unit pen covers exactly 10 to 110.
        cairo_rectangle(cr, r.Left + 0.5, r.Top + 0.5, r.Width() - 1, r.Height() - 1);
        Stroke(cr, op, false);
        break;
    case TDrawKind::FillRect:
        RectPath(cr, r);
        SetColor(cr, op.BrushColor);
        cairo_fill(cr);
        break;
    case TDrawKind::FrameRect:
        cairo_rectangle(cr, r.Left + 0.5, r.Top + 0.5, r.Width() - 1, r.Height() - 1);
        // The frame takes the brush colour and a fixed width of one unit; the pen plays no part.
        SetColor(cr, op.BrushColor);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        break;
    case TDrawKind::RoundRect:
    case TDrawKind::Ellipse: {
        cairo_save(cr);
        // The ellipse is a unit circle under a scaled matrix. A zero or negative side would make
        // that matrix unusable, so such an ellipse takes the other branch.
        if (op.Kind == TDrawKind::Ellipse && r.Width() > 0 && r.Height() > 0) {
            cairo_translate(cr, r.Left + r.Width() / 2.0, r.Top + r.Height() / 2.0);
            cairo_scale(cr, r.Width() / 2.0, r.Height() / 2.0);
            cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        } else {
            // RX and RY are full corner diameters and the corners are circular: RX 20 and RY 12
            // give a radius of 6.
            double rx = op.RX / 2.0, ry = op.RY / 2.0, rad = std::min(rx, ry);
            cairo_new_sub_path(cr);
            cairo_arc(cr, r.Right - rad, r.Top + rad, rad, -M_PI / 2, 0);
            cairo_arc(cr, r.Right - rad, r.Bottom - rad, rad, 0, M_PI / 2);
            cairo_arc(cr, r.Left + rad, r.Bottom - rad, rad, M_PI / 2, M_PI);
            cairo_arc(cr, r.Left + rad, r.Top + rad, rad, M_PI, 3 * M_PI / 2);
            cairo_close_path(cr);
        }
        // Restoring before the stroke keeps the shape, as the path is not part of the saved state,
        // but frees the pen from the ellipse's uneven scale.
        cairo_restore(cr);
        Fill(cr, op);
        Stroke(cr, op, false);
        break;
    }
    case TDrawKind::Text:
        if (!op.Points.empty()) {
            if (!r.IsEmpty()) {
                RectPath(cr, r);
                if (op.BrushStyle != vcl::bsClear) {
                    SetColor(cr, op.BrushColor);
                    cairo_fill_preserve(cr);
                }
                // The rectangle path is used up either way, as a clip or by being dropped, so it
                // cannot mix with the text.
                if (op.Flags & vcl::DT_NOCLIP)
                    cairo_new_path(cr);
                else
                    cairo_clip(cr);
            }
            SetFont(cr, op, unitsPerInch);
            TextAt(cr, op.Points[0].X, op.Points[0].Y, op.Text, op, unitsPerInch);
        }
        break;
    case TDrawKind::DrawText:
        SetFont(cr, op, unitsPerInch);
        if (!(op.Flags & vcl::DT_NOCLIP) && !r.IsEmpty()) {
            RectPath(cr, r);
            cairo_clip(cr);
        }
        // Lines and their points are paired by index, and the shorter list ends the loop.
        for (size_t i = 0; i < op.Lines.size() && i < op.LinePoints.size(); ++i)
            TextAt(cr, op.LinePoints[i].X, op.LinePoints[i].Y, op.Lines[i], op, unitsPerInch);
        break;
    case TDrawKind::Gradient: {
        // The axis is vertical, so Color is at the top edge and Color2 at the bottom.
        cairo_pattern_t* p = cairo_pattern_create_linear(0, r.Top, 0, r.Bottom);
        vcl::TColor a = vcl::ColorToRGB(op.Color), b = vcl::ColorToRGB(op.Color2);
        cairo_pattern_add_color_stop_rgb(p, 0, vcl::GetRValue(a) / 255.0, vcl::GetGValue(a) / 255.0,
                                         vcl::GetBValue(a) / 255.0);
        cairo_pattern_add_color_stop_rgb(p, 1, vcl::GetRValue(b) / 255.0, vcl::GetGValue(b) / 255.0,
                                         vcl::GetBValue(b) / 255.0);
        RectPath(cr, r);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
        break;
    }
    case TDrawKind::Picture:
        DrawImage(cr, op);
        break;
    case TDrawKind::Pixel:
        if (!op.Points.empty()) {
            cairo_rectangle(cr, op.Points[0].X, op.Points[0].Y, 1, 1);
            SetColor(cr, op.Color);
            cairo_fill(cr);
        }
        break;
    }
    cairo_restore(cr);
}

void ReplayAll(cairo_t* cr, const TDisplayList& ops, double unitsPerInch) {
    // Square caps add half the pen width at both ends, so a one-unit line from x = 10 to 20 also
    // covers its last pixel, up to 21. The PDF renderer restores the context after each page, so
    // the cap is set again for each list.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
    for (const auto& op : ops)
        Replay(cr, op, unitsPerInch);
}

void Check(cairo_surface_t* s, const std::string& what) {
    // Cairo's create functions return a surface in an error state instead of null, so only the
    // status tells a failure.
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS)
        throw ERenderError("Cannot write " + what + ": " + cairo_status_to_string(cairo_surface_status(s)));
}

// Returns a surface that the caller must destroy.
cairo_surface_t* RasterPage(const TDisplayList& ops, double width, double height, double unitsPerInch,
                            double dpi) {
    if (width <= 0 || height <= 0 || unitsPerInch <= 0 || dpi <= 0) throw ERenderError("Empty page size");
    // Pixels per list unit: at 300 dpi and 254 units per inch k is 1.181, so a page of 2100 x 2970
    // units becomes 2480 x 3508 pixels.
    double k = dpi / unitsPerInch;
    int w = static_cast<int>(std::lround(width * k)), h = static_cast<int>(std::lround(height * k));
    // The product is taken in double because two large int sides could overflow before the limit
    // is compared.
    if (w <= 0 || h <= 0 || static_cast<double>(w) * h > 400e6) throw ERenderError("Page picture too large");
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_t* cr = cairo_create(s);
    // A new RGB24 image starts out black, so the paper is painted white before the scale and the
    // list.
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_scale(cr, k, k);
    ReplayAll(cr, ops, unitsPerInch);
    cairo_destroy(cr);
    return s;
}

// Cairo delivers the PNG in several chunks; the closure is the string that collects them in order.
cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

} // namespace

void RenderPng(const TDisplayList& ops, double width, double height, double unitsPerInch, double dpi,
               const std::string& path) {
    cairo_surface_t* s = RasterPage(ops, width, height, unitsPerInch, dpi);
    cairo_status_t st = cairo_surface_write_to_png(s, path.c_str());
    // The status is already saved, so the surface is freed before a possible throw.
    cairo_surface_destroy(s);
    if (st != CAIRO_STATUS_SUCCESS)
        throw ERenderError("Cannot write " + path + ": " + cairo_status_to_string(st));
}

std::string RenderPngBytes(const TDisplayList& ops, double width, double height, double unitsPerInch,
                           double dpi) {
    cairo_surface_t* s = RasterPage(ops, width, height, unitsPerInch, dpi);
    std::string out;
    cairo_status_t st = cairo_surface_write_to_png_stream(s, AppendBytes, &out);
    cairo_surface_destroy(s);
    if (st != CAIRO_STATUS_SUCCESS)
        throw ERenderError(std::string("Cannot encode PNG: ") + cairo_status_to_string(st));
    return out;
}

void RenderPdf(const std::vector<TDisplayList>& pages, double width, double height, double unitsPerInch,
               const std::string& path) {
    if (width <= 0 || height <= 0 || unitsPerInch <= 0) throw ERenderError("Empty page size");
    // PDF surfaces are measured in points, 72 to the inch: 2100 units at 254 per inch give 595.3
    // points.
    double k = 72.0 / unitsPerInch;
    cairo_surface_t* s = cairo_pdf_surface_create(path.c_str(), width * k, height * k);
    Check(s, path);
    cairo_t* cr = cairo_create(s);
    for (const auto& page : pages) {
        // Without the save and restore the scale would multiply from page to page.
        cairo_save(cr);
        cairo_scale(cr, k, k);
        ReplayAll(cr, page, unitsPerInch);
        cairo_restore(cr);
        cairo_show_page(cr);
    }
    cairo_destroy(cr);
    // Finishing writes the rest of the document, so the status read afterwards also covers errors
    // at the end of the file.
    cairo_surface_finish(s);
    cairo_status_t st = cairo_surface_status(s);
    cairo_surface_destroy(s);
    if (st != CAIRO_STATUS_SUCCESS)
        throw ERenderError("Cannot write " + path + ": " + cairo_status_to_string(st));
}

void RenderSvg(const TDisplayList& ops, double width, double height, double unitsPerInch,
               const std::string& path) {
    if (width <= 0 || height <= 0 || unitsPerInch <= 0) throw ERenderError("Empty page size");
    double k = 72.0 / unitsPerInch;
    cairo_surface_t* s = cairo_svg_surface_create(path.c_str(), width * k, height * k);
    Check(s, path);
    cairo_t* cr = cairo_create(s);
    // With a single page the scale needs no save and restore. The size is in points, as for PDF.
    cairo_scale(cr, k, k);
    ReplayAll(cr, ops, unitsPerInch);
    cairo_destroy(cr);
    cairo_surface_finish(s);
    cairo_status_t st = cairo_surface_status(s);
    cairo_surface_destroy(s);
    if (st != CAIRO_STATUS_SUCCESS)
        throw ERenderError("Cannot write " + path + ": " + cairo_status_to_string(st));
}

void ReleaseRenderCaches() {
    // Cairo goes first because its cached fonts hold fontconfig objects. No cairo object may be in
    // use any more when this is called.
    cairo_debug_reset_static_data();
    FcFini();
}

} // namespace print
