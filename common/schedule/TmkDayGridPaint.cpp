// TmkDayGrid's drawing: the time bar, the headers of the four views and the blocks of working time
// and records over the cells.

#include "common/schedule/TmkDayGrid.h"

#include "common/reception/TOperator.h"

#include "vcl/Graphics.h"
#include "vcl/ImgList.h"

#include <algorithm>
#include <array>

namespace common {

namespace {
using vcl::RGB;
using vcl::TCanvas;
using vcl::TRect;

constexpr vcl::TColor kFrameColor = RGB(101, 145, 200);
// Fills the ten-pixel strip down the left side of a record whose IsRealKart is true.
constexpr vcl::TColor kCardStrip = RGB(1, 116, 38);

// The font stays on the canvas until the next call, and TextWidth and TextHeight measure with it,
// so select the font before measuring.
void UseFont(TCanvas& c, int size, vcl::TFontStyles style, vcl::TColor color) {
    c.Font().SetSize(size);
    c.Font().SetStyle(style);
    c.Font().SetColor(color);
}

// Fills one pixel inside the cell on all four sides, leaving the outermost pixels as they were.
void Gradient(TCanvas& c, const TRect& cell, vcl::TColor top, vcl::TColor bottom) {
    c.GradientFillVertical(TRect{cell.Left + 1, cell.Top + 1, cell.Right - 1, cell.Bottom - 1}, top, bottom);
}

// Centres horizontally; y is the top of the text. Text wider than r starts left of it and is not
// clipped here. The brush is left clear, so a caller that fills afterwards must set bsSolid again.
void CentredText(TCanvas& c, const TRect& r, int y, const std::string& text) {
    c.Brush().SetStyle(vcl::bsClear);
    c.TextOut(r.Left + (r.Width() - c.TextWidth(text)) / 2, y, text);
}

std::string WeekdayAbbreviation(rtl::TDateTime d) {
    // Monday comes first, matching DayOfTheWeek, which counts from 1 for Monday; hence the minus
    // one below.
    static const std::array<const char*, 7> names{"ПН", "ВТ", "СР", "ЧТ", "ПТ", "СБ", "ВС"};
    return names[static_cast<std::size_t>(rtl::DayOfTheWeek(d) - 1)];
}

std::string DayAndMonth(rtl::TDateTime d) {
    return std::to_string(rtl::DayOf(d)) + " " +
           rtl::LongMonthNamesGenitive()[static_cast<std::size_t>(rtl::MonthOf(d) - 1)];
}
} // namespace

// Paints the whole bar in one pass from the grid's scroll position. Grid row 0 is the header, so
// row r stands for the minutes from (r - 1) * minutesPerRow_. Bands are a fixed 26 pixels, which
// lines up with MinuteY as long as row 1 is 25 high plus its grid line.
void TmkTimeBar::Draw(TCanvas& c) const {
    const int h0 = grid_.RowHeights(0);
    const int w = grid_.ColWidths(0);
    c.Brush().SetStyle(vcl::bsSolid);
    c.Brush().SetColor(kBarColor);
    c.FillRect(TRect{0, h0 + 1, w, grid_.ClientHeight()});
    c.Pen().SetColor(kTextColor);
    c.Brush().SetStyle(vcl::bsClear);
    const int v = grid_.VisibleRowCount();
    const int mpr = minutesPerRow_;
    // Runs one past VisibleRowCount so that a partly visible last row also gets its label.
    for (int b = 0; b <= v; ++b) {
        const int r = grid_.TopRow() + b;
        if (r >= grid_.RowCount()) break;
        const int band = h0 + 26 * b;
        if (mpr == 60) {
            UseFont(c, 8, vcl::fsBold, kTextColor);
            const std::string text = std::to_string(r - 1) + ":00";
            c.TextOut(10, band + (26 - c.TextHeight(text)) / 2, text);
            c.MoveTo(0, band + 26);
            c.LineTo(w, band + 26);
            continue;
        }
        // Rows per hour, so minutesPerRow_ must lie between 1 and 60: a larger value makes k zero
        // and the next line divides by it. With 15 minutes, k is 4 and row 6 gives hour 1, q 1,
        // label ":15".
        const int k = 60 / mpr;
        const int hour = (r - 1) / k, q = (r - 1) % k;
        const int minute = q * mpr;
        const std::string text = ":" + (minute < 10 ? "0" + std::to_string(minute) : std::to_string(minute));
        UseFont(c, 8, vcl::fsBold, kTextColor);
        const int textLeft = w - 5 - c.TextWidth(text);
        c.TextOut(textLeft, band + 1, text);
        // The last row of an hour gets a line across the full bar; the other rows get one under
        // the minutes alone.
        c.MoveTo(q == k - 1 ? 0 : textLeft, band + 26);
        c.LineTo(w, band + 26);
        // The large hour number appears just in the row that starts the hour, ending where the
        // minutes begin. textLeft was measured in the small font, so it must be computed before
        // the font changes.
        if (q == 0) {
            UseFont(c, 12, vcl::fsBold, kTextColor);
            const std::string h = std::to_string(hour);
            c.TextOut(textLeft - c.TextWidth(h), band + 1, h);
        }
    }
}

// Column 0 cells are not drawn one by one: they set barPending_, and PaintContent then draws the
// bar once. The state is compared for equality, so a combination of flags goes on to the base
// class.
void TmkDayGrid::DrawCell(int col, int row, const TRect& rect, unsigned state) {
    if (!painting_) return;
    auto& c = Canvas();
    c.Pen().SetColor(RGB(93, 140, 201));
    if (state == vcl::gcsFixed) {
        if (row == 0 && col >= 1)
            DrawHeader(c, col, rect);
        else if (col == 0)
            barPending_ = true;
        return;
    }
    if (state == vcl::gcsFocused) return;
    vcl::TDrawGrid::DrawCell(col, row, rect, state);
}

// Draws text word-wrapped two pixels inside a rounded box. It leaves the pen red and the brush
// clear.
void TmkDayGrid::DrawNoteBox(TCanvas& c, const TRect& r, const std::string& text) {
    c.Pen().SetColor(vcl::clRed);
    c.Brush().SetStyle(vcl::bsSolid);
    c.Brush().SetColor(vcl::clYellow);
    c.RoundRect(r.Left, r.Top, r.Right, r.Bottom, 5, 5);
    TRect inner{r.Left + 2, r.Top + 2, r.Right - 2, r.Bottom - 2};
    c.Brush().SetStyle(vcl::bsClear);
    c.DrawText(text, inner, vcl::DT_WORDBREAK);
}

// Views 0 and 1 head a column with its day, views 2 and 3 with a doctor. Column 1 is the first
// entry, as column 0 belongs to the time bar.
void TmkDayGrid::DrawHeader(TCanvas& c, int col, const TRect& rect) {
    constexpr vcl::TColor plainTop = RGB(227, 235, 246), plainBottom = RGB(199, 215, 236);
    const auto noteImage = [&](int x, int y) {
        if (Images && noteImageIndex_ >= 0) Images->Draw(c, x, y, noteImageIndex_);
    };
    if (dayView_ == 0 || dayView_ == 1) {
        const rtl::TDateTime d = ColumnDay(col);
        const bool shown = dayView_ == 0 && rtl::SameDate(d, currentDate_);
        if (shown)
            Gradient(c, rect, RGB(202, 210, 255), RGB(122, 142, 254));
        else
            Gradient(c, rect, plainTop, plainBottom);
        const bool notes = notes_->CountForDay(IdDoctor, d) > 0;
        const std::string weekday = GetDayOfWeekName(d);
        UseFont(c, 10, vcl::fsBold, vcl::clBlack);
        c.Brush().SetStyle(vcl::bsClear);
        if (dayView_ == 1) {
            c.TextOut(rect.Left + 1, rect.Top + 1, DayAndMonth(d) + " " + weekday);
            if (notes) {
                noteImage(rect.Left + 1, rect.Top + 20);
                DrawNoteBox(c, TRect{rect.Left + 18, rect.Top + 18, rect.Right - 1, rect.Bottom - 1},
                            notes_->TextForDay(IdDoctor, d));
            }
            return;
        }
        // A day with notes shows the weekday behind an arrow and gives the rest of the cell to the
        // note box; the date is then not drawn.
        if (notes) {
            c.TextOut(rect.Left + 1, rect.Top + 1, "->" + weekday);
            noteImage(rect.Left + 1, rect.Top + 18);
            DrawNoteBox(c, TRect{rect.Left + 18, rect.Top + 18, rect.Right - 1, rect.Bottom - 1},
                        notes_->TextForDay(IdDoctor, d));
            return;
        }
        const std::string second = DayAndMonth(d);
        const int h1 = c.TextHeight(weekday), h2 = c.TextHeight(second);
        // Centres the two lines and their 6-pixel gap as one block. In a 60-pixel cell with
        // 16-pixel lines, the first starts at 11 and the second at 33.
        const int top = rect.Top + (rect.Height() - (h1 + 6 + h2)) / 2;
        CentredText(c, rect, top, weekday);
        CentredText(c, rect, top + h1 + 6, second);
        return;
    }
    // views 2 and 3: the doctor of the column
    if (col - 1 >= doctors_->Count()) {
        // Columns beyond the last doctor get a plain header; returning here also keeps the Items
        // call below in range.
        Gradient(c, rect, plainTop, plainBottom);
        return;
    }
    const TDoctor& doctor = *doctors_->Items(col - 1);
    if (doctor.HasWorkTime())
        Gradient(c, rect, RGB(222, 255, 210), RGB(141, 251, 136));
    else
        Gradient(c, rect, RGB(224, 224, 224), RGB(182, 182, 182));
    c.Brush().SetStyle(vcl::bsClear);
    UseFont(c, 10, vcl::fsBold, vcl::clBlack);
    c.TextOut(rect.Left + 28, rect.Top + 1, doctor.NameDoc());
    // Measured while the name's font is still selected; both the clinic line and the week strip
    // are placed from it.
    const int nameHeight = c.TextHeight(doctor.NameDoc());
    UseFont(c, 6, vcl::fsBold, vcl::clNavy);
    c.TextOut(rect.Left + 28, rect.Top + 1 + nameHeight, doctor.ClinicName());
    // DrawWeekStrip sets no font itself and sizes its boxes from this one.
    UseFont(c, 6, 0, vcl::clBlack);
    DrawWeekStrip(c, doctor,
                  TRect{rect.Left + 1, rect.Top + nameHeight + 2, rect.Right - 1, rect.Bottom - 1});
    if (Images && !doctor.RecordByCallText().empty() && DoctorMarkImageIndex >= 0)
        Images->Draw(c, rect.Left + 3, rect.Top + 3, DoctorMarkImageIndex);
    if (notes_->CountForDayAndClinic(doctor.IdDoctor(), doctor.IdGlobalClinic(), currentDate_) > 0) {
        // The box must come before the image, which is drawn on top of it.
        DrawNoteBox(c, TRect{rect.Right - 34, 1, rect.Right - 2, 33}, "...");
        noteImage(rect.Right - 22, rect.Top + 3);
    }
}

void TmkDayGrid::DrawWeekStrip(TCanvas& c, const TDoctor& doctor, const TRect& strip) {
    const auto& days = doctor.DoctorWrkDays();
    // Seven boxes with six 3-pixel gaps, 18 in all: a strip 158 wide gives boxes of 20, and the
    // third starts 46 pixels in.
    const int w = (strip.Width() - 18) / 7;
    const int lh = c.TextHeight("S");
    const int bottom = strip.Bottom - 2;
    // The boxes hang from the bottom of the strip and are two text lines plus 6 pixels high,
    // whatever the strip's height.
    const int top = bottom - (2 * lh + 6);
    for (int i = 0; i < 7 && i < days.Count(); ++i) {
        const TDoctorWrkDay& day = *days.Items(i);
        const TRect box{strip.Left + i * (w + 3), top, strip.Left + i * (w + 3) + w, bottom};
        // Needed on each pass, because CentredText left the brush clear for the previous box.
        c.Brush().SetStyle(vcl::bsSolid);
        c.Brush().SetColor(day.Works() == 0 ? RGB(164, 164, 164) : RGB(193, 231, 255));
        c.RoundRect(box.Left, box.Top, box.Right, box.Bottom, 5, 5);
        CentredText(c, box, box.Top + 2, WeekdayAbbreviation(day.Date()));
        CentredText(c, box, box.Top + 2 + lh, std::to_string(rtl::DayOf(day.Date())));
    }
}

void TmkDayGrid::PaintContent() {
    // Cleared before the base class paints, so that it tells whether this pass reached a cell of
    // column 0.
    barPending_ = false;
    vcl::TDrawGrid::PaintContent();
    auto& c = Canvas();
    if (barPending_ && painting_) timeBar_.Draw(c);
    if (!painting_ || (gridKind_ != 1 && gridKind_ != 2)) return;
    const vcl::TColor brushColor = c.Brush().Color();
    const vcl::TBrushStyle brushStyle = c.Brush().Style();
    c.Brush().SetStyle(vcl::bsSolid);
    // The day views show working time on request, the doctor views at all times. Records follow in
    // a second loop so that they lie over the working time.
    if (((dayView_ == 0 || dayView_ == 1) && showWorkTime_) || dayView_ == 2 || dayView_ == 3)
        for (int i = 0; i < userTimeWorks_->Count(); ++i)
            DrawWorkTime(c, *userTimeWorks_->Items(i));
    if (showRecords_)
        for (int i = 0; i < records_->Count(); ++i)
            DrawRecord(c, *records_->Items(i));
    c.Brush().SetColor(brushColor);
    c.Brush().SetStyle(brushStyle);
}

// Finds the horizontal extent of a block, or returns false when its column is scrolled out of
// view, leaving left and right unset. View 1 has a single day across the client width, so the
// column is not consulted there.
bool TmkDayGrid::BlockHorizontal(int dayColumn, int idDoctor, const std::string& clinic, bool isGlobal,
                                 int leftIndent, int rightIndent, int& left, int& right) const {
    const int w0 = ColWidths(0);
    if (dayView_ == 1) {
        left = w0 + leftIndent;
        right = ClientWidth() - rightIndent;
        return true;
    }
    int c = 0;
    if (dayView_ == 0)
        c = dayColumn;
    else
        c = 1 + (isGlobal ? doctors_->IndexOfIdAndClinic(idDoctor, clinic) : doctors_->IndexOfId(idDoctor));
    const int l = LeftCol(), n = VisibleColCount();
    // c may equal l + n, so a partly visible last column still gets its blocks.
    if (c < l || c > l + n || c >= ColCount()) return false;
    const int k = c - l;
    const int w1 = ColWidths(1);
    left = w0 + leftIndent + k * ColWidths(std::min(k, ColCount() - 1));
    // Adds a pixel of grid line for each column passed. With w0 60, w1 100, k 1 and no indent,
    // right is 60 + 200 + 2 = 262.
    right = w0 + w1 * (k + 1) + k + 1 - rightIndent;
    return true;
}

// Converts a minute of the day to a y coordinate: whole rows first, then a proportional part of
// the row. With a 40-pixel header, 25-pixel rows, 30 minutes per row and TopRow 1, minute 75 gives
// 40 + 2 * 26 + 1 + 12 = 105. The last term multiplies before dividing to keep the integer
// fraction.
int TmkDayGrid::MinuteY(int t) const {
    const int mpr = MinutesPerRow();
    const int h1 = RowHeights(1);
    return ClientRect().Top + RowHeights(0) + (t / mpr - TopRow() + 1) * (h1 + 1) + 1 + (t % mpr) * h1 / mpr;
}

// Classifies the span s to e against the visible minutes a to b, both ends included, and cuts it
// to the view. With 30 minutes per row, TopRow 17 and 10 visible rows, the window is 480 to 780; a
// block from 540 to 840 is class 4 and runs to the client's bottom. Classes 5 and 6 lie wholly
// above or below and leave top and bottom untouched, so callers must check the class first.
int TmkDayGrid::BlockVertical(int s, int e, int& top, int& bottom) const {
    const int mpr = MinutesPerRow();
    const int a = mpr * (TopRow() - 1);
    const int b = mpr * VisibleRowCount() + a;
    const auto in = [a, b](int t) { return t >= a && t <= b; };
    int cls = 0;
    if (in(s) && in(e)) cls = 1;
    if (s < a && in(e)) cls = 2;
    if (s < a && e > b) cls = 3;
    if (in(s) && e > b) cls = 4;
    if (e < a) cls = 5;
    if (s > b) cls = 6;
    const int headerBottom = RowHeights(0) + 1;
    switch (cls) {
    case 1:
        top = MinuteY(s), bottom = MinuteY(e);
        break;
    case 2:
        top = headerBottom, bottom = MinuteY(e);
        break;
    case 3:
        top = headerBottom, bottom = ClientHeight();
        break;
    case 4:
        top = MinuteY(s), bottom = ClientHeight();
        break;
    default:
        break;
    }
    return cls;
}

namespace {
// The frame lines of a block's class: 1 all four sides, 2 left, bottom, right, 3 left and right,
// 4 left, top and right.
void FrameLines(TCanvas& c, int cls, int left, int top, int right, int bottom) {
    const bool topLine = cls == 1 || cls == 4, bottomLine = cls == 1 || cls == 2;
    c.MoveTo(left, top);
    c.LineTo(left, bottom);
    // Rectangle excludes its right and bottom edges, so the lines go one pixel inside to fall on
    // the filled area.
    c.MoveTo(right - 1, top);
    c.LineTo(right - 1, bottom);
    if (topLine) {
        c.MoveTo(left, top);
        c.LineTo(right, top);
    }
    if (bottomLine) {
        c.MoveTo(left, bottom - 1);
        c.LineTo(right, bottom - 1);
    }
}
} // namespace

void TmkDayGrid::DrawWorkTime(TCanvas& c, const TUserTimeWork& w) {
    int left = 0, right = 0, top = 0, bottom = 0;
    if (!BlockHorizontal(w.DayColumn(), w.IdDoctor(), w.IdGlobalClinic(), w.IsGlobal(), 30, 0, left, right))
        return;
    const int cls = BlockVertical(w.BeginMinute(), w.EndMinute(), top, bottom);
    if (cls < 1 || cls > 4) return;
    c.Pen().SetWidth(1);
    // The outline takes the fill colour so that a cut edge shows no border; FrameLines then adds
    // the sides that really exist.
    c.Pen().SetColor(w.Color());
    c.Brush().SetStyle(vcl::bsSolid);
    c.Brush().SetColor(w.Color());
    c.Rectangle(left, top, right, bottom);
    c.Pen().SetColor(kFrameColor);
    FrameLines(c, cls, left, top, right, bottom);
    // The caption belongs to the block's start, so it is left out when the start is scrolled off.
    if (cls == 1 || cls == 4) {
        UseFont(c, 8, 0, vcl::clBlack);
        c.Brush().SetStyle(vcl::bsClear);
        c.TextOut(left + 1, top, w.NoteCaption());
        c.Brush().SetStyle(vcl::bsSolid);
    }
}

void TmkDayGrid::DrawRecord(TCanvas& c, const TNonBaseClientRecord& r) {
    int left = 0, right = 0, top = 0, bottom = 0;
    // Indents of 15 and 10 against 30 and 0 for working time: a record begins further left and
    // leaves ten pixels of the working time visible on its right.
    if (!BlockHorizontal(r.DayColumn(), r.IdDoctor(), r.IdGlobalClinic(), r.IsGlobal(), 15, 10, left, right))
        return;
    const int cls = BlockVertical(r.BeginMinute(), r.EndMinute(), top, bottom);
    if (cls < 1 || cls > 4) return;
    c.Pen().SetWidth(1);
    c.Brush().SetStyle(vcl::bsSolid);
    c.Brush().SetColor(r.StatusColor());
    // An uncut record gets its whole border from Rectangle; a cut one is outlined in its fill
    // colour and framed by FrameLines.
    c.Pen().SetColor(cls == 1 ? r.BorderColor() : r.StatusColor());
    c.Rectangle(left, top, right, bottom);
    if (cls != 1) {
        c.Pen().SetColor(r.BorderColor());
        FrameLines(c, cls, left, top, right, bottom);
    }
    // Painted after the frame, so the strip covers the left border line.
    if (r.IsRealKart()) {
        c.Brush().SetColor(kCardStrip);
        c.FillRect(TRect{left, top, left + 10, bottom});
    }
    if (cls == 1 || cls == 4) {
        UseFont(c, 8, 0, vcl::clBlack);
        c.Brush().SetStyle(vcl::bsClear);
        // Starts 20 pixels in, clear of the ten-pixel strip, whether or not that strip was drawn.
        TRect text{left + 15 + 5, top + 2, right - 5, bottom - 2};
        c.DrawText(r.ClientFIO() + " " + r.ClientPhone() + " " + r.PetInfo() + " " + r.OperatorName(), text,
                   vcl::DT_WORDBREAK);
        c.Brush().SetStyle(vcl::bsSolid);
    }
}

} // namespace common
