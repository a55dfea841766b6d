// TmkCorvaltGrid's drawing (the headers, the day cells, the interval bars) and its mouse: cursors and
// hints over the cells, the edit square and the time band.

#include "common/schedule/TmkCorvaltGrid.h"

#include "vcl/Graphics.h"
#include "vcl/ImgList.h"

#include <array>

namespace common {

namespace {

using vcl::TCanvas;
using vcl::TColor;
using vcl::TRect;

// Paints the week grid one cell at a time and turns mouse positions into cursors, hints and
// openings. DrawCell picks a painter by column and row; the painter of a day cell has the two
// record collections select the doctor's items of that date and draws from the selection. The
// mouse handlers store the client point in lastMouse_, because Click and DblClick get no
// coordinates and must find the cell again from it. Painting and hit testing share TimeBand, so
// the two stay aligned when it changes.
constexpr TColor kHeaderGrey = vcl::clGray;
constexpr TColor kSelectedCell = static_cast<TColor>(0x00F2C7B7);
constexpr TColor kBandIdle = vcl::clGray;
// TColor literals are 0x00BBGGRR: blue DF with green FF and red FF makes a pale yellow.
constexpr TColor kBandWorking = static_cast<TColor>(0x00DFFFFF);
constexpr TColor kBandIdleSelected = static_cast<TColor>(0x00EA777A);
constexpr TColor kBandWorkingSelected = static_cast<TColor>(0x005BD1DB);
constexpr TColor kCountBox = static_cast<TColor>(0x00DEFEDE);
constexpr int kEditImage = 3;

// Monday comes first, because DrawDayHeader indexes the array with IsoDayColumn minus 1.
const std::array<const char*, 7> kWeekdays{"Понедельник", "Вторник", "Среда", "Четверг",
                                           "Пятница",     "Суббота", "Воскресенье"};

// Leaves a white bold font and a clear brush on the canvas, so that the caller's text goes over
// the grey without a box of its own.
void HeaderLook(TCanvas& c, const TRect& r) {
    c.Brush().SetStyle(vcl::bsSolid);
    c.Brush().SetColor(kHeaderGrey);
    c.Pen().SetColor(kHeaderGrey);
    c.Rectangle(r);
    c.Font().SetColor(vcl::clWhite);
    c.Font().SetStyle(vcl::fsBold);
    c.Brush().SetStyle(vcl::bsClear);
}

void Fill(TCanvas& c, const TRect& r, TColor color) {
    c.Brush().SetStyle(vcl::bsSolid);
    c.Brush().SetColor(color);
    c.FillRect(r);
}

void Line(TCanvas& c, int x1, int y1, int x2, int y2) {
    c.MoveTo(x1, y1);
    c.LineTo(x2, y2);
}

void CentredAt(TCanvas& c, int centre, int y, const std::string& text) {
    c.TextOut(centre - c.TextWidth(text) / 2, y, text);
}

} // namespace

// The product is taken before the division, or the integer result would collapse to 0: with r 240
// pixels wide, 09:00 is minute 540 and lands at 240 * 540 / 1440 = 90, and 18:00 at 180.
void TDocRecord::DrawBar(TCanvas& c, const TRect& r) const {
    const auto x = [&](rtl::TDateTime t) { return r.Left + r.Width() * MinuteOfDay(t) / 1440; };
    const TRect bar{x(dtBeg_), r.Top + 2, x(dtEnd_), r.Bottom - 2};
    const vcl::TBrushStyle brushStyle = c.Brush().Style();
    const TColor brushColor = c.Brush().Color(), penColor = c.Pen().Color();
    c.Brush().SetStyle(vcl::bsSolid);
    c.Brush().SetColor(color_);
    c.Pen().SetColor(vcl::clBlue);
    c.Rectangle(bar);
    // The hatch has to follow the solid rectangle, which would otherwise cover it.
    c.Brush().SetStyle(vcl::bsBDiagonal);
    c.Brush().SetColor(vcl::clBlue);
    c.FillRect(bar);
    c.Brush().SetStyle(brushStyle);
    c.Brush().SetColor(brushColor);
    c.Pen().SetColor(penColor);
}

void TmkCorvaltGrid::DrawCell(int col, int row, const TRect& rect, unsigned state) {
    auto& c = Canvas();
    // The canvas keeps its font from cell to cell, and the header painters leave it white and
    // bold.
    c.Font().SetStyle(0);
    c.Font().SetColor(vcl::clBlack);
    if (col == 0 && row == 0)
        DrawTopLeft(c, rect, state);
    else if (row == 0)
        DrawDayHeader(c, col, rect);
    else if (col == 0)
        DrawDoctorHeader(c, row, rect);
    else
        DrawDoctorDay(c, col, row, rect, state);
}

void TmkCorvaltGrid::DrawTopLeft(TCanvas& c, const TRect& rect, unsigned state) {
    const std::string text = "Фамилия И.О.";
    // Resizing from inside a paint must settle at once: a text of 90 pixels in a column of 64 sets
    // the width to 120, so the test is false at the next paint and the column is not resized
    // again.
    if (ColWidths(0) < c.TextWidth(text)) SetColWidths(0, c.TextWidth(text) + 30);
    if (state != vcl::gcsFixed) return;
    HeaderLook(c, rect);
    CentredAt(c, rect.Left + rect.Width() / 2, rect.Top + 1, text);
}

void TmkCorvaltGrid::DrawDayHeader(TCanvas& c, int col, const TRect& rect) {
    const TmkDay* day = ColumnDay(col);
    HeaderLook(c, rect);
    if (!day) return;
    const std::string name = kWeekdays[static_cast<std::size_t>(IsoDayColumn(day->Date()) - 1)];
    c.TextOut(rect.Left + 3, rect.Top + 1, name);
    c.TextOut(rect.Left + 3, rect.Top + 1 + c.TextHeight(name) + 3, rtl::FormatDateTime("dd.mm.yyyy", day->Date()));
}

void TmkCorvaltGrid::DrawDoctorHeader(TCanvas& c, int row, const TRect& rect) {
    const TmkDoctor* doctor = RowDoctor(row);
    HeaderLook(c, rect);
    if (!doctor) return;
    TRect inner{rect.Left + 2, rect.Top + 2, rect.Right - 2, rect.Bottom - 2};
    c.DrawText(doctor->Name() + " (" + std::to_string(doctor->Hours()) + " ч.)", inner, vcl::DT_WORDBREAK);
}

// Works in layers, so the order counts: the band's fill would hide bars drawn before it, and the
// icon goes on last. Each SelectFor call replaces the selection held by its collection, so a
// selection is good for this one cell only.
void TmkCorvaltGrid::DrawDoctorDay(TCanvas& c, int col, int row, const TRect& rect, unsigned state) {
    const TmkDoctor* doctor = RowDoctor(row);
    const TmkDay* day = ColumnDay(col);
    if (!doctor || !day) return;
    const bool selected = (state & vcl::gcsSelected) && (state & vcl::gcsFocused);
    if (selected) Fill(c, rect, kSelectedCell);

    // 1. the hour ruler
    c.Brush().SetStyle(vcl::bsClear);
    c.Pen().SetColor(vcl::clBlack);
    const int w = rect.Width();
    CentredAt(c, rect.Left + w / 2, rect.Top, "12");
    CentredAt(c, rect.Left + w / 4, rect.Top, "6");
    CentredAt(c, rect.Left + w * 3 / 4, rect.Top, "18");
    const int rulerY = rect.Top + c.TextHeight("12") + 1;
    c.Pen().SetWidth(3);
    Line(c, rect.Left, rulerY, rect.Right, rulerY);
    // Back to 1, or the ticks and the layout lines below would be as thick as the ruler.
    c.Pen().SetWidth(1);
    for (int q = 1; q <= 3; ++q)
        Line(c, rect.Left + w * q / 4, rulerY, rect.Left + w * q / 4, rulerY + 4);
    if (RulerOnly) return;

    // 3. the layout below the band
    const TRect band = TimeBand(rect);
    TRect countBox;
    if (ShowTimeTexts) {
        Line(c, rect.Left, band.Bottom, rect.Right, band.Bottom);
        Line(c, rect.Left, band.Bottom + 16, rect.Right, band.Bottom + 16);
        c.TextOut(rect.Left + 23, band.Bottom + 1, "Время:");
        // Leaves room for the longest time text. If that is 60 pixels wide, the separator is at 83
        // and its label at 88, the same place as 60 + 28 in the repeated label further down.
        const int separator = rect.Left + c.TextWidth("23:59-23:59") + 23;
        Line(c, separator, band.Bottom, separator, band.Bottom + 16);
        c.TextOut(separator + 5, band.Bottom + 1, "Записано:");
        countBox = TRect{separator + 1, band.Bottom + 18, rect.Right - 1, rect.Bottom - 1};
    }

    // 4. the band
    records_->SelectFor(doctor->ID(), day->Date());
    const bool works = !records_->Selected().empty();
    // Without the labelled layout the band grows down to the cell's bottom, and the bars below use
    // that taller area too.
    const TRect fillArea = ShowTimeTexts ? band : TRect{band.Left, band.Top, band.Right, rect.Bottom};
    Fill(c, fillArea, works ? (selected ? kBandWorkingSelected : kBandWorking)
                            : (selected ? kBandIdleSelected : kBandIdle));
    Line(c, fillArea.Left, fillArea.Top, fillArea.Right, fillArea.Top);

    // 5. the records of the day
    clientRecords_->SelectFor(doctor->ID(), day->Date());
    if (ShowTimeTexts) {
        // Only the first selected item is shown. An item with a count of 0 still writes "0" on the
        // coloured box; the plain box means that there is no item.
        if (!clientRecords_->Selected().empty()) {
            Fill(c, countBox, kCountBox);
            c.Font().SetSize(20);
            c.Font().SetStyle(vcl::fsBold);
            c.Brush().SetStyle(vcl::bsClear);
            const std::string count = std::to_string(clientRecords_->Selected().front()->Count());
            c.TextOut(countBox.Left + (countBox.Width() - c.TextWidth(count)) / 2,
                      countBox.Top + (countBox.Height() - c.TextHeight(count)) / 2, count);
            c.Font().SetSize(7);
            c.Font().SetStyle(0);
            if (ShowRecordedCount)
                c.TextOut(rect.Left + c.TextWidth("23:59-23:59") + 28, band.Bottom + 1, "Записано:");
        } else {
            Fill(c, countBox, vcl::clBtnFace);
        }
    }

    // 6. the intervals
    if (ShowWorkTime) {
        const TRect barArea = ShowTimeTexts ? band : fillArea;
        int k = 0;
        for (const TDocRecord* r : records_->Selected()) {
            if (ShowTimeTexts) {
                const std::string text = r->TimesText();
                // The bars share one band, but the texts are stacked: with a text height of 12 the
                // third interval (k = 2) is written 18 + 24 = 42 pixels below the band.
                const int y = band.Bottom + 18 + k * c.TextHeight(text);
                c.Brush().SetStyle(vcl::bsClear);
                c.TextOut(rect.Left + 2, y, text);
                if (Images) Images->Draw(c, rect.Left + 2 + c.TextWidth(text) + 5, y, r->KindPriema());
            }
            r->DrawBar(c, barArea);
            ++k;
        }
    }

    // 7. the edit icon
    if (Images) Images->Draw(c, rect.Left + 1, rect.Top + 1, kEditImage);
}

// ---- the mouse

bool TmkCorvaltGrid::DoctorDayAt(int x, int y, int& col, int& row, TRect& rect) const {
    // MouseToCell must run first, since the other tests read the col and row it fills. These may
    // have changed even when the result is false; rect is written on success only.
    if (!MouseToCell(x, y, col, row) || col < 1 || row < 1 || !RowDoctor(row) || !ColumnDay(col)) return false;
    rect = CellRect(col, row);
    return true;
}

void TmkCorvaltGrid::MouseMove(vcl::TShiftState shift, int x, int y) {
    lastMouse_ = {x, y};
    int col = -1, row = -1;
    TRect cell;
    // Cursor and hint start from the defaults, so leaving a hot area clears what the previous move
    // had set.
    vcl::TCursor cursor = vcl::crDefault;
    std::string hint;
    if (MouseToCell(x, y, col, row) && col == 0) {
        cursor = vcl::crHandPoint;
    } else if (DoctorDayAt(x, y, col, row, cell)) {
        if (EditSquare(cell).Contains({x, y})) {
            cursor = vcl::crHandPoint;
            hint = "Редактировать график";
        } else if (TimeBand(cell).Contains({x, y})) {
            cursor = vcl::crHandPoint;
            hint = "Показать во временной сетке";
        }
    }
    SetCursor(cursor);
    SetHint(hint);
    SetShowHint(!hint.empty());
    vcl::TDrawGrid::MouseMove(shift, x, y);
}

void TmkCorvaltGrid::MouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) {
    // Stored before the base handler runs, so that a Click raised from within it already sees this
    // point.
    lastMouse_ = {x, y};
    vcl::TDrawGrid::MouseDown(button, shift, x, y);
}

void TmkCorvaltGrid::MouseUp(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) {
    lastMouse_ = {x, y};
    vcl::TDrawGrid::MouseUp(button, shift, x, y);
}

void TmkCorvaltGrid::Click() {
    vcl::TDrawGrid::Click();
    int col = -1, row = -1;
    TRect cell;
    if (DoctorDayAt(lastMouse_.X, lastMouse_.Y, col, row, cell) && EditSquare(cell).Contains(lastMouse_))
        OpenMonthEditor(col, row);
}

void TmkCorvaltGrid::DblClick() {
    vcl::TDrawGrid::DblClick();
    int col = -1, row = -1;
    TRect cell;
    // DoctorDayAt has to stand on the left: it fills cell, and the band test is skipped when it
    // fails.
    if (DoctorDayAt(lastMouse_.X, lastMouse_.Y, col, row, cell) && TimeBand(cell).Contains(lastMouse_))
        OpenDayGrid(col, row);
}

} // namespace common
