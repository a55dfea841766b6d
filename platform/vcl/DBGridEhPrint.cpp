/*
 * Turns a grid into pages of drawing operations and hands them to whichever preview handler is
 * installed. Prepare works out the sheet, scale and column positions in pixels, then sends the
 * titles, records and footer rows through one canvas with a shared vertical position. When the
 * next row does not fit, the operations gathered so far become a page and the canvas starts again.
 * Page footers are added last, because they may show the total number of pages.
 */
#include "vcl/DBGridEhPrint.h"

#include "data/TDataSet.h"
#include "rtl/Exception.h"

#include <algorithm>
#include <cmath>

namespace vcl {

namespace {

// The handler is created on the first call, so it can be installed even while other units are
// still initialising their statics.
TGridPreviewHandler& PreviewHandler() {
    static TGridPreviewHandler handler;
    return handler;
}

// Rounds to the nearest pixel at 96 per inch: 210 mm is 793.7 and becomes 794, 10 mm becomes 38.
int MmToPx(double mm) {
    return static_cast<int>(std::lround(mm * 96.0 / 25.4));
}

// The search goes on behind the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty, as it would match at each position
// without end.
std::string ReplaceAll(std::string s, const std::string& what, const std::string& with) {
    for (std::size_t p = 0; (p = s.find(what, p)) != std::string::npos; p += with.size())
        s.replace(p, what.size(), with);
    return s;
}

} // namespace

TGridPreviewHandler SetGridPreviewHandler(TGridPreviewHandler handler) {
    auto old = std::move(PreviewHandler());
    PreviewHandler() = std::move(handler);
    return old;
}

TPrintDBGridEh::TPrintDBGridEh(TComponent* AOwner) : TComponent(AOwner) {
    titleFont_.SetSize(12);
    titleFont_.SetStyle(fsBold);
}

TPrintDBGridEh::~TPrintDBGridEh() {
    Destroying();
}

void TPrintDBGridEh::SetPaperSize(double widthMm, double heightMm) {
    // Both sizes are checked before either is stored, so a rejected call leaves the paper as it
    // was.
    if (widthMm <= 0 || heightMm <= 0) throw rtl::EConvertError("Invalid paper size");
    paperWidth_ = widthMm;
    paperHeight_ = heightMm;
}

TGridPrintPages TPrintDBGridEh::Prepare() {
    auto* grid = grid_.get();
    if (!grid) throw EInvalidOperation("No grid to print");
    TGridPrintPages out;
    bool land = orientation_ == gpoLandscape;
    // The orientation decides which side is the width, whatever order the sizes were set in: 210
    // by 297 in landscape gives 297 by 210.
    out.PageWidth = land ? std::max(paperWidth_, paperHeight_) : std::min(paperWidth_, paperHeight_);
    out.PageHeight = land ? std::min(paperWidth_, paperHeight_) : std::max(paperWidth_, paperHeight_);
    int pageW = MmToPx(out.PageWidth), pageH = MmToPx(out.PageHeight);
    int left = MmToPx(leftMargin_), top = MmToPx(topMargin_);
    int right = pageW - MmToPx(rightMargin_), bottom = pageH - MmToPx(bottomMargin_);
    if (right - left < 20 || bottom - top < 20)
        throw rtl::EConvertError("The margins leave no room to print");

    auto* ds = grid->DataSet();
    if (ds && ds->Active()) ds->CheckBrowseMode();
    std::vector<int> cols;
    for (int i = 0; i < grid->ColumnCount(); ++i)
        if (grid->Columns(i).Visible()) cols.push_back(i);
    auto widths = grid->FittedWidths();
    int total = 0;
    for (int c : cols)
        total += widths[static_cast<std::size_t>(c)];
    // The scale only ever shrinks. A4 portrait with 10 mm margins leaves 794 - 38 - 38 = 718
    // pixels, so columns totalling 1000 are scaled by 0.718, while 500 stay at 1.
    double scale = fitToPageWidth_ && total > right - left ? static_cast<double>(right - left) / total : 1.0;
    TFont font;
    font.Assign(grid->Font());
    font.SetSize(std::max(4, static_cast<int>(std::lround(font.Size() * scale))));
    int lineH = FontLineHeight(font);
    // Font and row height are rounded separately, and the font has a lower limit of 4, so the row
    // is kept at least as high as a line of text plus 4.
    int rowH = std::max(lineH + 4, static_cast<int>(std::lround(grid->DataRowHeight() * scale)));
    int levelH = lineH + 4;
    // Both vectors are indexed by grid column, not by printed position. An x of -1 marks a column
    // that is not printed.
    std::vector<int> xs(static_cast<std::size_t>(grid->ColumnCount()), -1), ws(xs.size(), 0);
    int x = left;
    for (int c : cols) {
        xs[static_cast<std::size_t>(c)] = x;
        ws[static_cast<std::size_t>(c)] =
            static_cast<int>(std::lround(widths[static_cast<std::size_t>(c)] * scale));
        // The next column starts at the sum of the rounded widths, so neighbouring cells share an
        // edge without gaps.
        x += ws[static_cast<std::size_t>(c)];
    }
    bool wrap = grid->RowLines() > 1;
    int footerH = pageFooter_.empty() ? 0 : lineH + 4;

    TCanvas canvas;
    std::vector<std::vector<TDrawOp>> pages;
    int y = top;
    // The font is assigned afresh for each cell, so bold does not carry over to the next. The
    // brush is cleared before the text so that only the glyphs are drawn over the filled
    // background.
    auto cell = [&](const TRect& r, const std::string& text, TAlignment a, bool bold, TColor bg) {
        canvas.Brush().SetStyle(bsSolid);
        canvas.Brush().SetColor(bg);
        canvas.FillRect(r);
        canvas.Pen().SetColor(clBlack);
        canvas.FrameRect(r);
        canvas.Font().Assign(font);
        if (bold) canvas.Font().SetStyle(fsBold);
        TRect t{r.Left + 2, r.Top + 1, r.Right - 2, r.Bottom - 1};
        unsigned flags = DT_NOPREFIX | (a == taRightJustify ? DT_RIGHT : a == taCenter ? DT_CENTER : DT_LEFT);
        flags |= wrap ? DT_WORDBREAK : DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS;
        canvas.Brush().SetStyle(bsClear);
        canvas.DrawText(text, t, flags);
    };
    auto titles = [&]() {
        int levels = grid->TitleLevels();
        if (levels == 0) return;
        int ty = y, th = grid->TitleHeightFor(levelH);
        auto rectOf = [&](int c) -> TRect {
            // A hidden column or an index out of range gives an empty rectangle to the title
            // layout.
            if (c < 0 || c >= static_cast<int>(xs.size()) || xs[static_cast<std::size_t>(c)] < 0) return {};
            return {xs[static_cast<std::size_t>(c)], ty,
                    xs[static_cast<std::size_t>(c)] + ws[static_cast<std::size_t>(c)], ty + th};
        };
        for (auto& tc : grid->LayoutTitleCells(rectOf, levelH))
            cell(tc.Rect, tc.Text, taCenter, true, clWhite);
        y += th;
    };
    // Ends the current page, if there is one, and starts the next at the top margin. The title
    // lines go on the first page alone, the column titles on each one.
    auto newPage = [&](bool first) {
        if (!first) {
            pages.push_back(canvas.Ops());
            canvas.ClearOps();
        }
        y = top;
        if (first)
            for (auto& line : title_) {
                canvas.Font().Assign(titleFont_);
                canvas.Brush().SetStyle(bsClear);
                int h = FontLineHeight(titleFont_) + 2;
                TRect r{left, y, right, y + h};
                canvas.DrawText(line, r, DT_SINGLELINE | DT_CENTER | DT_NOPREFIX);
                y += h;
            }
        if (first && !title_.empty()) y += lineH;
        titles();
    };
    newPage(true);
    // The footer's height is kept free on all pages: with bottom at 1085 and a footer and rows of
    // 20, the last row may start at 1045.
    auto rowFits = [&] { return y + rowH <= bottom - footerH; };
    if (ds && ds->Active() && grid->Walkable()) {
        grid->Walk(0, ds->RecordCount(), [&](int) {
            // The break comes just before a row is drawn, so no page is started without a row to
            // put on it.
            if (!rowFits()) newPage(false);
            for (int c : cols) {
                auto& col = grid->Columns(c);
                TRect r{xs[static_cast<std::size_t>(c)], y,
                        xs[static_cast<std::size_t>(c)] + ws[static_cast<std::size_t>(c)], y + rowH};
                std::string text;
                if (col.Checkboxes()) {
                    auto* f = col.Field();
                    bool on =
                        f && !f->IsNull() &&
                        (f->DataType() == data::TFieldType::ftBoolean ? f->AsBoolean() : f->AsInteger() != 0);
                    text = on ? "X" : "";
                } else {
                    TColCellParamsEh p;
                    text = grid->CellText(col, p, false);
                }
                TColor bg = clWhite;
                TFont f;
                f.Assign(font);
                if (grid->OnGetCellParams) {
                    TColor screenBg = col.Color();
                    grid->OnGetCellParams(grid, &col, f, screenBg, 0);
                    // The screen colour is not printed unless the handler changed it, so a
                    // coloured column stays white on paper. Of the handler's font changes, only
                    // bold is carried over.
                    if (screenBg != col.Color()) bg = screenBg;
                }
                cell(r, text, col.Checkboxes() ? taCenter : col.Alignment(), (f.Style() & fsBold) != 0, bg);
            }
            y += rowH;
        });
    }
    for (int fr = 0; fr < grid->FooterRowCount(); ++fr) {
        if (!rowFits()) newPage(false);
        for (int c : cols) {
            auto& col = grid->Columns(c);
            TRect r{xs[static_cast<std::size_t>(c)], y,
                    xs[static_cast<std::size_t>(c)] + ws[static_cast<std::size_t>(c)], y + rowH};
            auto vt = col.Footer(fr).ValueType;
            bool number = vt == fvtSum || vt == fvtAvg || vt == fvtCount;
            cell(r, col.FooterText(fr), number ? taRightJustify : col.Footer(fr).Alignment, true, clWhite);
        }
        y += rowH;
    }
    // The last page is stored even if nothing but titles was drawn, so the result has at least one
    // page.
    pages.push_back(canvas.Ops());
    canvas.ClearOps();
    if (!pageFooter_.empty()) {
        std::string count = std::to_string(pages.size());
        for (std::size_t p = 0; p < pages.size(); ++p) {
            TCanvas fc;
            fc.Font().Assign(font);
            fc.Brush().SetStyle(bsClear);
            TRect r{left, bottom - footerH, right, bottom};
            // For page 3 of 12, "&[Page]/&[Pages]" becomes "3/12". Neither mark contains the
            // other, so the order of replacement does not matter.
            fc.DrawText(
                ReplaceAll(ReplaceAll(pageFooter_, "&[Pages]", count), "&[Page]", std::to_string(p + 1)), r,
                DT_SINGLELINE | DT_RIGHT | DT_VCENTER | DT_NOPREFIX);
            pages[p].insert(pages[p].end(), fc.Ops().begin(), fc.Ops().end());
        }
    }
    out.Pages = std::move(pages);
    return out;
}

void TPrintDBGridEh::Preview() {
    // Checked before Prepare, so that a missing preview does not cause a pending edit to be posted
    // first.
    if (!PreviewHandler()) throw EInvalidOperation("No print preview is installed");
    auto pages = Prepare();
    PreviewHandler()(pages, title_.empty() ? std::string() : title_.front());
}

} // namespace vcl
