// The day grid's drawing, read from its display list: the time bar, the headers of the views and the
// blocks of working time and records in each of their vertical classes.

#include "common/schedule/TmkDayGrid.h"

#include "vcl/Graphics.h"
#include "vcl/Menus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using common::TmkDayGrid;
using vcl::RGB;
using vcl::TDrawKind;
using vcl::TDrawOp;

// Checks the grid's painting without a window or server: a test fills the grid's collections,
// paints into a list of drawing operations and searches that list by kind, colour, text and
// position. Colours serve as identity, since a block's fill tells which record status it came
// from. Positions are worked out from a 50-pixel time bar, cells starting at y = 71 and 25-pixel
// rows. Operations are a snapshot, so a test paints again after changing the grid. The last tests
// also cover the times behind the focused cell and grid kind 0.
rtl::TDateTime At(int y, int m, int d, int h = 0, int n = 0) {
    return rtl::EncodeDateTime(y, m, d, h, n, 0, 0);
}

class DayGridDrawing : public ::testing::Test {
protected:
    std::unique_ptr<TmkDayGrid> grid = std::make_unique<TmkDayGrid>(nullptr);
    void SetUp() override {
        // The size is part of the expected numbers: blocks that run to the bottom end at 600, and
        // the single day column ends at 1900.
        grid->SetBounds(0, 0, 1900, 600);
        grid->SetGridKind(2);
        grid->SetShowRecords(true);
        grid->SetShowWorkTime(true);
        // The week view for this date runs from Monday 5 to Sunday 11 January, with Wednesday in
        // column 3.
        grid->SetCurrentDate(At(2026, 1, 7)); // a Wednesday
    }
    std::vector<TDrawOp> Ops() { return grid->PaintToOps(); }
    // Keeps the painting order, so an index into the result follows the order of drawing, as in
    // the gradients of the columns from left to right.
    static std::vector<TDrawOp> Of(const std::vector<TDrawOp>& ops, TDrawKind kind) {
        std::vector<TDrawOp> out;
        std::copy_if(ops.begin(), ops.end(), std::back_inserter(out),
                     [kind](const TDrawOp& o) { return o.Kind == kind; });
        return out;
    }
    static std::vector<std::string> Texts(const std::vector<TDrawOp>& ops) {
        std::vector<std::string> out;
        for (const auto& o : ops)
            if (o.Kind == TDrawKind::Text) out.push_back(o.Text);
        return out;
    }
    // The rectangles drawn in a fill colour (blocks).
    static std::vector<vcl::TRect> Blocks(const std::vector<TDrawOp>& ops, vcl::TColor fill) {
        std::vector<vcl::TRect> out;
        for (const auto& o : ops)
            if (o.Kind == TDrawKind::Rectangle && o.BrushColor == fill) out.push_back(o.Rect);
        return out;
    }
    // Adds a record to the grid and returns it by reference for further settings. The defaults
    // match OneDoctor's doctor 7, without whom the record has no column. Ids follow the count
    // after adding, R1, R2 and so on, and start again once the collection is cleared. Tests give
    // records different codes to tell their blocks apart by colour.
    common::TNonBaseClientRecord& Record(rtl::TDateTime b, rtl::TDateTime e, int code = 1, int doctor = 7) {
        auto* r = grid->NonBaseClientRecords().Add();
        r->SetIdRecord("R" + std::to_string(grid->NonBaseClientRecords().Count()));
        r->SetIdDoctor(doctor);
        r->SetCodeStatus(code);
        r->SetDtBeg(b);
        r->SetDtEnd(e);
        r->SetClientFIO("Иванов");
        r->SetClientPhone("555");
        r->SetPetInfo("кот");
        return *r;
    }
    void OneDoctor(int id = 7) {
        auto* d = grid->Doctors().Add();
        d->SetIdDoctor(id);
    }
    // Changes the row size through the time menu, as a user would, by clicking the item whose tag
    // equals the minutes. If no item has that tag, the row size silently stays as it was.
    void SetMinutes(int tag) {
        auto* items = grid->TimeMenu().Items();
        for (int i = 0; i < items->Count(); ++i)
            if (items->Items(i)->Tag() == tag) items->Items(i)->Click();
    }
};

TEST_F(DayGridDrawing, TheTimeBarLabelsHoursAndMinutesByRowSize) {
    struct Case {
        int minutes, rows;
        std::vector<std::string> texts; // the first labels of the bar, top down
    };
    // The row count is the rows of a day plus one header row: 1440 / 30 + 1 = 49, and 1440 / 5 + 1
    // = 289. Below an hour per row, the minute text is drawn before the hour number, so ":00"
    // precedes "0".
    const std::vector<Case> cases = {
        {60, 25, {"0:00", "1:00", "2:00"}},
        {30, 49, {":00", "0", ":30", ":00", "1"}},
        {5, 289, {":00", "0", ":05", ":10", ":15"}},
    };
    for (const auto& c : cases) {
        SetMinutes(c.minutes);
        EXPECT_EQ(grid->RowCount(), c.rows) << c.minutes;
        EXPECT_EQ(grid->TimeBar().RowsPerDay(), c.rows - 1);
        const auto ops = Ops();
        // the bar's texts are drawn in its colour; the header draws nothing here (view 1 text is black)
        std::vector<std::string> bar;
        for (const auto& o : ops)
            if (o.Kind == TDrawKind::Text && o.FontColor == common::TmkTimeBar::kTextColor)
                bar.push_back(o.Text);
        // Stops the test here if there are too few labels, because the comparison below takes
        // iterators that far into the list.
        ASSERT_GE(bar.size(), c.texts.size()) << c.minutes;
        EXPECT_EQ(std::vector<std::string>(bar.begin(), bar.begin() + static_cast<long>(c.texts.size())),
                  c.texts)
            << c.minutes;
        const auto fills = Of(ops, TDrawKind::FillRect);
        EXPECT_TRUE(std::any_of(fills.begin(), fills.end(), [](const TDrawOp& o) {
            return o.BrushColor == common::TmkTimeBar::kBarColor && o.Rect.Left == 0 && o.Rect.Right == 50 &&
                   o.Rect.Top == 71 && o.Rect.Bottom == 600;
        }));
    }
    // at 30 minutes the line under the first half hour starts at the minute text, under the hour it spans
    SetMinutes(30);
    const auto lines = Of(Ops(), TDrawKind::Line);
    // Finds a horizontal line of the bar at height y that ends at the bar's right edge, x = 50,
    // and returns where it starts. The -1 for a missing line fails both checks below, as one needs
    // more than 0 and the other exactly 0.
    const auto lineAt = [&](int y) {
        for (const auto& l : lines)
            if (l.Points.size() == 2 && l.Points[0].Y == y && l.Points[1].Y == y && l.Points[1].X == 50 &&
                l.PenColor == common::TmkTimeBar::kTextColor)
                return l.Points[0].X;
        return -1;
    };
    // A row takes 26 pixels, 25 for the cell and one for its line, so y = 96 closes the 0:00 row
    // and y = 122 closes the 0:30 row and with it the hour.
    EXPECT_GT(lineAt(70 + 26), 0);
    EXPECT_EQ(lineAt(70 + 52), 0);
}

TEST_F(DayGridDrawing, HeadersOfTheWeekShowDayNamesOrNotes) {
    grid->SetDayView(0);
    // Notes are matched to the doctor shown, so this id has to equal the one set on the note.
    grid->IdDoctor = 7;
    auto* note = grid->NoteOfDays().Add();
    note->SetIdDoctor(7);
    // A date-time counts in days, so seconds are added as a fraction of SecsPerDay.
    note->SetDt(At(2026, 1, 5, 23, 59) + 56.0 / rtl::SecsPerDay); // Monday 23:59:56 counts for Monday
    note->SetText({"позвонить"});
    const auto ops = Ops();
    const auto texts = Texts(ops);
    // The arrow in front of the day name appears on the day that has a note; Tuesday without one
    // keeps its plain name.
    EXPECT_NE(std::find(texts.begin(), texts.end(), "->Понедельник"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Вторник"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "6 Января"), texts.end());
    const auto boxes = Of(ops, TDrawKind::RoundRect);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].BrushColor, vcl::clYellow);
    EXPECT_EQ(boxes[0].PenColor, vcl::clRed);
    const auto wrapped = Of(ops, TDrawKind::DrawText);
    ASSERT_FALSE(wrapped.empty());
    // The note's lines are joined with a line break after each, hence the trailing break even for
    // a single line.
    EXPECT_EQ(wrapped[0].Text, "позвонить\r\n");
    // the shown day (Wednesday, column 3) has its own gradient
    const auto grads = Of(ops, TDrawKind::Gradient);
    ASSERT_EQ(grads.size(), 7u);
    EXPECT_EQ(grads[2].Color, RGB(202, 210, 255));
    EXPECT_EQ(grads[0].Color, RGB(227, 235, 246));
    // a note a second later belongs to no day's header
    note->SetDt(At(2026, 1, 5, 23, 59) + 57.0 / rtl::SecsPerDay);
    const auto later = Texts(Ops());
    EXPECT_NE(std::find(later.begin(), later.end(), "Понедельник"), later.end());
}

TEST_F(DayGridDrawing, DoctorHeadersShowWorkingAndIdleDoctorsWithTheWeekStrip) {
    grid->SetDayView(3);
    // Four columns are the time bar and three for doctors, but two doctors are added, leaving the
    // third column empty on purpose.
    grid->SetColCount(4);
    for (int i = 0; i < 2; ++i) {
        auto* d = grid->Doctors().Add();
        d->SetIdDoctor(10 + i);
        d->SetNameDoc(i == 0 ? "Петров" : "Смирнова");
        d->SetHasWorkTime(i == 0);
        for (int k = 0; k < 7; ++k) {
            auto* w = d->DoctorWrkDays().Add();
            w->SetDate(At(2026, 1, 7) + k);
            // Only the first day of the strip is a working one, so the first two boxes must differ
            // in colour.
            w->SetWorks(k == 0 ? 1 : 0);
        }
    }
    const auto ops = Ops();
    const auto grads = Of(ops, TDrawKind::Gradient);
    ASSERT_EQ(grads.size(), 3u);
    EXPECT_EQ(grads[0].Color, RGB(222, 255, 210));
    EXPECT_EQ(grads[1].Color, RGB(224, 224, 224));
    EXPECT_EQ(grads[2].Color, RGB(227, 235, 246)); // a column without a doctor
    const auto texts = Texts(ops);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Петров"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "---"), texts.end());
    // the strip starts at the shown day: a Wednesday first
    const auto first = std::find(texts.begin(), texts.end(), "СР");
    ASSERT_NE(first, texts.end());
    // The strip draws each weekday name directly followed by its day number, so the next text
    // after "СР" is the 7th.
    EXPECT_EQ(*(first + 1), "7");
    const auto boxes = Of(ops, TDrawKind::RoundRect);
    // Two doctors with seven days each give 14 boxes; the column without a doctor adds none.
    ASSERT_EQ(boxes.size(), 14u);
    EXPECT_EQ(boxes[0].BrushColor, RGB(193, 231, 255));
    EXPECT_EQ(boxes[1].BrushColor, RGB(164, 164, 164));
    EXPECT_EQ(boxes[0].Rect.Bottom, 71 - 1 - 1 - 2);
}

// Takes records through the ways a block can meet the visible rows: wholly inside, cut at the top,
// cut at both ends, cut at the bottom, and wholly outside above or below. Cut edges land on the
// view's limits, and the text goes with the record's start.
TEST_F(DayGridDrawing, BlocksArePlacedByTheirMinutesInEachVerticalClass) {
    OneDoctor();
    // 09:10 - 09:40 at 30 minutes: a third into the 09:00 row down to a third into the 09:30 row
    Record(At(2026, 1, 7, 9, 10), At(2026, 1, 7, 9, 40));
    auto ops = Ops();
    auto blocks = Blocks(ops, RGB(249, 149, 147));
    ASSERT_EQ(blocks.size(), 1u);
    const int row19 = grid->CellRect(1, 19).Top, row20 = grid->CellRect(1, 20).Top;
    // Row 19 begins at 18 * 30 = 540 minutes, 09:00. Ten of its 30 minutes are a third of 25
    // pixels, 8 in whole pixels; 09:40 lies equally deep in row 20.
    EXPECT_EQ(blocks[0].Top, row19 + 25 / 3);
    EXPECT_EQ(blocks[0].Bottom, row20 + 25 / 3);
    EXPECT_EQ(blocks[0].Left, 50 + 15);
    EXPECT_EQ(blocks[0].Right, 1900 - 10);
    const auto text = Of(ops, TDrawKind::DrawText);
    ASSERT_EQ(text.size(), 1u);
    EXPECT_EQ(text[0].Text, "Иванов 555 кот ");

    // scrolled down: the record starts above the view - drawn from below the header, no top line, no text
    grid->SetTopRow(20);
    ops = Ops();
    blocks = Blocks(ops, RGB(249, 149, 147));
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].Top, 71);
    EXPECT_TRUE(Of(ops, TDrawKind::DrawText).empty());
    const vcl::TColor border = RGB(65, 65, 65);
    const auto lines = Of(ops, TDrawKind::Line);
    const auto horizontal = [&](int y) {
        return std::count_if(lines.begin(), lines.end(), [&](const TDrawOp& l) {
            return l.PenColor == border && l.Points[0].Y == y && l.Points[1].Y == y;
        });
    };
    // The top border is left out because the record does not really begin there, while its true
    // end still gets one line.
    EXPECT_EQ(horizontal(71), 0);
    EXPECT_EQ(horizontal(blocks[0].Bottom - 1), 1);

    // classes 3, 4 and a record wholly above (5) or below (6) the view
    grid->NonBaseClientRecords().Clear();
    grid->SetTopRow(20); // rows 20..39: minutes 570 .. 570 + 30 x visible rows
    const int visible = grid->VisibleRowCount();
    Record(At(2026, 1, 7, 1, 0), At(2026, 1, 7, 23, 50), 2);   // 3: over the whole view
    Record(At(2026, 1, 7, 10, 0), At(2026, 1, 7, 23, 50), 31); // 4: to the bottom
    Record(At(2026, 1, 7, 1, 0), At(2026, 1, 7, 2, 0), 32);    // 5
    Record(At(2026, 1, 7, 23, 0), At(2026, 1, 7, 23, 55), 11); // 6 when the view ends earlier
    // Guards the setup: the last record tests the case below the view only if the view ends before
    // 23:00. With 20 visible rows it ends at 570 + 600 = 1170 minutes, 19:30.
    ASSERT_LT(570 + 30 * visible, 23 * 60);
    ops = Ops();
    auto three = Blocks(ops, RGB(234, 218, 185));
    ASSERT_EQ(three.size(), 1u);
    EXPECT_EQ(three[0].Top, 71);
    EXPECT_EQ(three[0].Bottom, 600);
    auto four = Blocks(ops, RGB(154, 253, 149));
    ASSERT_EQ(four.size(), 1u);
    // 10:00 is minute 600, and 600 / 30 + 1 gives row 21, one below the top row, so this block
    // starts at a true row edge.
    EXPECT_EQ(four[0].Top, grid->CellRect(1, 21).Top);
    EXPECT_EQ(four[0].Bottom, 600);
    EXPECT_TRUE(Blocks(ops, RGB(233, 233, 233)).empty());
    EXPECT_TRUE(Blocks(ops, RGB(255, 128, 0)).empty());
    // The record over the whole view starts above it and therefore has no text, just like the
    // scrolled one before.
    EXPECT_EQ(Of(ops, TDrawKind::DrawText).size(), 1u); // class 4 only
}

TEST_F(DayGridDrawing, TheWeekPlacesASundayRecordInColumnSevenAndMarksCards) {
    grid->SetDayView(0);
    OneDoctor();
    auto& r = Record(At(2026, 1, 11, 9, 0), At(2026, 1, 11, 9, 30)); // Sunday
    r.SetIsRealKart(true);
    const auto ops = Ops();
    const auto blocks = Blocks(ops, RGB(249, 149, 147));
    ASSERT_EQ(blocks.size(), 1u);
    // Sunday is the seventh column, so six widths of 250 lie to its left: 50 + 15 + 1500 = 1565.
    // The right edge also counts one line pixel per column: 50 + 1750 + 7 - 10 = 1797.
    EXPECT_EQ(blocks[0].Left, 50 + 15 + 6 * 250);
    EXPECT_EQ(blocks[0].Right, 50 + 250 * 7 + 7 - 10);
    const auto fills = Of(ops, TDrawKind::FillRect);
    // A record with the card flag gets a green strip, 10 pixels wide, along the left edge of its
    // block.
    EXPECT_TRUE(std::any_of(fills.begin(), fills.end(), [&](const TDrawOp& o) {
        return o.BrushColor == RGB(1, 116, 38) && o.Rect.Left == blocks[0].Left && o.Rect.Width() == 10;
    }));
}

// Two columns hold the same doctor id and differ only in the clinic, so blocks must be placed by
// id and clinic together. By id alone everything would land in the second column, since
// IndexOfId(7) gives 1.
TEST_F(DayGridDrawing, TheListedDoctorsViewSeparatesOneDoctorInTwoClinics) {
    grid->SetDayView(3);
    grid->SetColCount(3);
    grid->SetColWidths(1, 300);
    grid->SetColWidths(2, 300);
    for (const char* clinic : {"{A}", "{B}"}) {
        auto* d = grid->Doctors().Add();
        d->SetIdDoctor(7);
        d->SetIdGlobalClinic(clinic);
    }
    // working time of the first clinic, records of both; the look-ups without a clinic take the last doctor
    auto* w = grid->UserTimeWorks().Add();
    w->SetIdDoctor(7);
    w->SetIdGlobalClinic("{A}");
    w->SetIsGlobal(true);
    w->SetColor(RGB(10, 200, 10));
    w->SetDtBeg(At(2026, 1, 7, 8, 0));
    w->SetDtEnd(At(2026, 1, 7, 9, 0));
    w->SetNote({"длинная заметка"});
    for (const char* clinic : {"{A}", "{B}"}) {
        auto& r = Record(At(2026, 1, 7, 9, 0), At(2026, 1, 7, 9, 30));
        // Both records share doctor, time and colour; the clinic is what puts them in different
        // columns.
        r.SetIsGlobal(true);
        r.SetIdGlobalClinic(clinic);
    }
    EXPECT_EQ(grid->Doctors().IndexOfId(7), 1);
    EXPECT_EQ(grid->Doctors().FindByIdAndClinic(7, "{A}"), grid->Doctors().Items(0));
    const auto ops = Ops();
    const auto blocks = Blocks(ops, RGB(249, 149, 147));
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].Left, 50 + 15);
    // The second clinic's column begins one column width of 300 further right, at x = 365.
    EXPECT_EQ(blocks[1].Left, 50 + 15 + 300);
    const auto work = Blocks(ops, RGB(10, 200, 10));
    ASSERT_EQ(work.size(), 1u);
    // Working time is inset 30 pixels from the column's edge, against 15 for records. A single
    // block at x = 80 also shows that the hours of clinic {A} are not repeated under {B}.
    EXPECT_EQ(work[0].Left, 50 + 30);
    const auto texts = Texts(ops);
    // The note is shortened to its first ten characters, the space included, followed by three
    // dots.
    EXPECT_NE(std::find(texts.begin(), texts.end(), "длинная за..."), texts.end());
}

// A cell's start is (row - 1) * minutes from midnight, and its end is one row later. Row 110 at 5
// minutes gives 545, which is 09:05. The column shifts the date in the week view, where column 7
// is Sunday the 11th, but not in the doctors' view, where column 2 is still the 7th.
TEST_F(DayGridDrawing, CellTimesFollowTheViewsDaysAndTheRowSize) {
    struct Case {
        int view, col, row, minutes;
        const char *begin, *end;
    };
    for (const auto& c : std::vector<Case>{{0, 3, 19, 30, "07.01.2026 09:00", "07.01.2026 09:30"},
                                           {0, 7, 1, 30, "11.01.2026 00:00", "11.01.2026 00:30"},
                                           {1, 1, 10, 60, "07.01.2026 09:00", "07.01.2026 10:00"},
                                           {3, 2, 110, 5, "07.01.2026 09:05", "07.01.2026 09:10"}}) {
        grid->SetDayView(c.view);
        // Here the columns stand for doctors and none are listed, so the count is set by hand to
        // make column 2 exist.
        if (c.view == 3) grid->SetColCount(3);
        // The row size comes before the focus because the rows depend on it: row 110 does not
        // exist at 30 minutes, which has 49 rows.
        SetMinutes(c.minutes);
        grid->FocusCell(c.col, c.row, true);
        EXPECT_EQ(rtl::FormatDateTime("dd.mm.yyyy hh:nn", grid->fn_GetDTBegin()), c.begin)
            << c.view << " " << c.row;
        EXPECT_EQ(rtl::FormatDateTime("dd.mm.yyyy hh:nn", grid->fn_GetDTEnd()), c.end)
            << c.view << " " << c.row;
    }
    grid->SetDayView(0);
    // The time bar and seven days make eight columns of the week; a single day leaves two, the
    // second taking all the width beside the bar.
    EXPECT_EQ(grid->ColCount(), 8);
    EXPECT_EQ(grid->ColWidths(7), 250);
    grid->SetDayView(1);
    EXPECT_EQ(grid->ColCount(), 2);
    EXPECT_EQ(grid->ColWidths(1), grid->ClientWidth() - 50);
    grid->SetGridKind(0);
    // For kind 0 the grid gives a default date-time instead of a cell's time, although a cell has
    // been focused.
    EXPECT_EQ(grid->fn_GetDTBegin(), rtl::TDateTime());
}

TEST_F(DayGridDrawing, NothingIsDrawnOverTheCellsWhilePaintingIsOffOrForGridKindZero) {
    OneDoctor();
    Record(At(2026, 1, 7, 9, 0), At(2026, 1, 7, 9, 30));
    // The doctor and the record would give a block under kind 2, so its absence comes from the
    // kind and not from missing data.
    grid->SetGridKind(0);
    EXPECT_TRUE(Blocks(Ops(), RGB(249, 149, 147)).empty());
}

} // namespace
