// The week grid of the doctors' working time: its drawing read from the display list (each kind of cell,
// the layout flags, the selection, intervals over midnight), and its loading, navigation, filter frame
// and openings against the application server in-process on the reference database.

#include "common/reception/TItCheckList.h"
#include "common/reception/TOperator.h"
#include "common/schedule/T_panelEditDoctorTime.h"
#include "common/schedule/TFr_SetFilters.h"
#include "common/schedule/Tfr_GridConteiner.h"
#include "common/schedule/Tfr_grafwork.h"
#include "common/schedule/TmkCorvaltGrid.h"
#include "common/schedule/TmkDayGrid.h"
#include "common/tests/ExecutorFixture.h"

#include "data/TClientDataSet.h"
#include "os/Clock.h"
#include "os/EventLoop.h"
#include "rtl/TStringList.h"
#include "vcl/Clipbrd.h"
#include "vcl/ComCtrls.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

using common::TmkCorvaltGrid;
using vcl::TDrawKind;
using vcl::TDrawOp;

// The statements are compared as text, so this spelling, without braces, has to match the literals
// in the insert script of WeekGridLoad.
constexpr const char* kClinicId = "6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60";

rtl::TDateTime At(int y, int m, int d, int h = 0, int n = 0, int s = 0, int ms = 0) {
    return rtl::EncodeDateTime(y, m, d, h, n, s, ms);
}
// Milliseconds are kept because a part cut at midnight ends at 23:59:56.999. Month and year are
// left out; the weeks compared this way lie in February 2026.
std::string Stamp(rtl::TDateTime t) {
    return rtl::FormatDateTime("dd hh:nn:ss.zzz", t);
}

std::vector<std::string> Texts(const std::vector<TDrawOp>& ops) {
    std::vector<std::string> out;
    for (const auto& o : ops)
        if (o.Kind == TDrawKind::Text) out.push_back(o.Text);
        else if (o.Kind == TDrawKind::DrawText) out.push_back(o.Text);
    return out;
}
// Compares whole texts, so a search for 3 does not count 13 or 09:00-13:00.
int CountOf(const std::vector<std::string>& texts, const std::string& t) {
    return static_cast<int>(std::count(texts.begin(), texts.end(), t));
}
// The ops drawn inside a rectangle.
std::vector<TDrawOp> Inside(const std::vector<TDrawOp>& ops, const vcl::TRect& r) {
    std::vector<TDrawOp> out;
    for (const auto& o : ops) {
        // The rectangle has to lie wholly within the cell, so a fill that runs over several cells
        // is left out. Empty rectangles are refused because one left at zeros would pass for a
        // part of the cell at the top left corner.
        const bool byRect = o.Rect.Left >= r.Left && o.Rect.Right <= r.Right && o.Rect.Top >= r.Top &&
                            o.Rect.Bottom <= r.Bottom && !o.Rect.IsEmpty();
        // Ops placed by a point, such as plain text, belong to the cell that holds their first
        // point, even if the text runs past the edge.
        const bool byPoint = !o.Points.empty() && r.Contains(o.Points[0]);
        if (byRect || byPoint) out.push_back(o);
    }
    return out;
}
// Filled rectangles (FillRect and Rectangle) of a colour.
std::vector<vcl::TRect> Filled(const std::vector<TDrawOp>& ops, vcl::TColor colour) {
    std::vector<vcl::TRect> out;
    // Hatched fills do not count. A night bar is a solid rectangle with a hatched fill over it,
    // and it must give one entry, not two.
    for (const auto& o : ops)
        if ((o.Kind == TDrawKind::FillRect || o.Kind == TDrawKind::Rectangle) && o.BrushStyle == vcl::bsSolid &&
            o.BrushColor == colour)
            out.push_back(o.Rect);
    return out;
}

// ---------------------------------------------------------------- drawing

class WeekGridDrawing : public ::testing::Test {
protected:
    std::unique_ptr<vcl::TForm> window = std::make_unique<vcl::TForm>(nullptr);
    TmkCorvaltGrid* grid = nullptr;
    // The grid gets a bare pointer to this list. TearDown frees the window, and the grid with it,
    // before the members are destroyed, so the pointer does not outlive the list.
    vcl::TImageList images{nullptr};

    void SetUp() override {
        window->SetBounds(0, 0, 1500, 700);
        grid = new TmkCorvaltGrid(window.get());
        grid->SetParent(window.get());
        grid->SetBounds(0, 0, 1480, 680);
        // LoadDaysData works the week out from CurrentDate, so the date comes first. 11 February
        // 2026 is a Wednesday, and the week goes back to its Monday.
        grid->CurrentDate = At(2026, 2, 11);
        grid->LoadDaysData(); // Monday 9 .. Sunday 15 February
        auto* d = grid->mkDoctors().Add();
        d->SetID(7);
        d->SetName("Петров");
        d->SetHours(24);
        // A VCL grid needs more rows than fixed rows, so the header is fixed after a doctor has
        // added the second row.
        grid->SetFixedRows(1);
        grid->PaintToOps(); // the first paint widens the name column to its title
    }
    void TearDown() override {
        // The window is destroyed before the loop is drained, so whatever the test left in the
        // queue is handled here and does not run in the next test.
        window.reset();
        os::EventLoop::Main().ProcessMessages();
    }
    // Puts a part straight into the collection, past the loader, so the caller has to keep its
    // rules: day is plain midnight of the day b falls on, and an interval over midnight comes as
    // two parts.
    common::TDocRecord& Interval(rtl::TDateTime day, rtl::TDateTime b, rtl::TDateTime e, vcl::TColor c, int kind = 0) {
        auto* r = grid->DocRecords().Add();
        r->SetIDDoctor(7);
        r->SetDate(day);
        r->SetDTBeg(b);
        r->SetDTEnd(e);
        r->SetColor(c);
        r->SetKindPriema(kind);
        return *r;
    }
    void Count(rtl::TDateTime day, int n) {
        auto* r = grid->DoctorClientRecords().Add();
        r->SetIDDoctor(7);
        r->SetDate(day);
        r->SetCount(n);
    }
    std::vector<TDrawOp> CellOps(int col, int row = 1) {
        // Paints anew on each call, so a changed flag, focus or record shows. The cell is measured
        // after the paint, as painting can widen the name column and move the days.
        const auto ops = grid->PaintToOps();
        return Inside(ops, grid->CellRect(col, row));
    }
};

TEST_F(WeekGridDrawing, HeadersShowTheWeekAndTheDoctors) {
    const auto ops = grid->PaintToOps();
    EXPECT_EQ(grid->ColWidths(0), grid->Canvas().TextWidth("Фамилия И.О.") + 30);
    // seven day columns, each as wide as "23:59" + 123
    ASSERT_EQ(grid->ColCount(), 8);
    EXPECT_EQ(grid->ColWidths(3), grid->Canvas().TextWidth("23:59") + 123);
    EXPECT_EQ(grid->RowHeights(0), 50);
    EXPECT_EQ(grid->RowHeights(1), 120);

    const auto corner = Inside(ops, grid->CellRect(0, 0));
    EXPECT_EQ(Texts(corner), (std::vector<std::string>{"Фамилия И.О."}));
    EXPECT_GE(grid->ColWidths(0), grid->Canvas().TextWidth("Фамилия И.О."));

    const auto monday = Inside(ops, grid->CellRect(1, 0));
    EXPECT_EQ(Texts(monday), (std::vector<std::string>{"Понедельник", "09.02.2026"}));
    EXPECT_EQ(Texts(Inside(ops, grid->CellRect(7, 0))), (std::vector<std::string>{"Воскресенье", "15.02.2026"}));
    for (const auto& o : monday)
        if (o.Kind == TDrawKind::Text) {
            EXPECT_EQ(o.FontColor, vcl::clWhite);
            EXPECT_TRUE(o.FontStyle & vcl::fsBold);
        }
    EXPECT_EQ(Filled(monday, vcl::clGray).size(), 1u);

    const auto doctor = Inside(ops, grid->CellRect(0, 1));
    EXPECT_EQ(Texts(doctor), (std::vector<std::string>{"Петров (24 ч.)"}));
    for (const auto& o : doctor)
        if (o.Kind == TDrawKind::DrawText) {
            EXPECT_TRUE(o.Flags & vcl::DT_WORDBREAK);
            EXPECT_EQ(o.Rect.Left, grid->CellRect(0, 1).Left + 2);
        }
}

TEST_F(WeekGridDrawing, DayCellFollowsTheLayoutFlags) {
    const rtl::TDateTime tue = At(2026, 2, 10);
    Interval(tue, At(2026, 2, 10, 9), At(2026, 2, 10, 13), vcl::clLime, 2);
    Interval(tue, At(2026, 2, 10, 14), At(2026, 2, 10, 18), vcl::clAqua, 5);
    Count(tue, 3);
    images.SetWidth(16);
    images.SetHeight(16);
    for (int i = 0; i < 6; ++i) {
        vcl::TBitmap picture(16, 16);
        picture.Canvas().Brush().SetColor(vcl::clRed);
        picture.Canvas().FillRect({0, 0, 16, 16});
        images.Add(picture);
    }
    grid->Images = &images;
    struct Case {
        const char* name;
        bool rulerOnly, workTime, timeTexts, recordedCount;
        int times;     // interval texts
        int recorded;  // "Записано:" texts
        bool counted;  // the count "3"
        int bars;      // bars filled in the intervals' colours
        bool fullBand; // the band reaches the cell's bottom
        int images;    // pictures drawn: edit icon + one per interval text
    };
    // With labels there are 1 + 2 = 3 pictures: the edit icon and one for each interval text.
    // Without work time the texts and bars go but the icon and the band stay. In the last case
    // RulerOnly wins though the other flags are on.
    const std::vector<Case> cases = {
        {"labelled", false, true, true, true, 2, 2, true, 2, false, 3},
        {"labelled without the second label", false, true, true, false, 2, 1, true, 2, false, 3},
        {"no work time", false, false, true, true, 0, 2, true, 0, false, 1},
        {"bars only", false, true, false, true, 0, 0, false, 2, true, 1},
        {"ruler only", true, true, true, true, 0, 0, false, 0, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        grid->RulerOnly = c.rulerOnly;
        grid->ShowWorkTime = c.workTime;
        grid->ShowTimeTexts = c.timeTexts;
        grid->ShowRecordedCount = c.recordedCount;
        const vcl::TRect cell = grid->CellRect(2, 1);
        const auto ops = CellOps(2);
        const auto texts = Texts(ops);
        // the ruler is always there
        EXPECT_EQ(CountOf(texts, "12"), 1);
        EXPECT_EQ(CountOf(texts, "6"), 1);
        EXPECT_EQ(CountOf(texts, "18"), 1);
        EXPECT_EQ(CountOf(texts, "09:00-13:00") + CountOf(texts, "14:00-18:00"), c.times);
        EXPECT_EQ(CountOf(texts, "Записано:"), c.recorded);
        // This heading belongs to the label layout, not to the intervals: it is there once even
        // when ShowWorkTime is off and no interval text is drawn.
        EXPECT_EQ(CountOf(texts, "Время:"), c.timeTexts && !c.rulerOnly ? 1 : 0);
        EXPECT_EQ(CountOf(texts, "3") == 1, c.counted);
        EXPECT_EQ(static_cast<int>(Filled(ops, vcl::clLime).size() + Filled(ops, vcl::clAqua).size()), c.bars);
        const auto band = Filled(ops, static_cast<vcl::TColor>(0x00DFFFFF));
        if (c.rulerOnly) {
            EXPECT_TRUE(band.empty());
        } else {
            // The band begins 20 pixels under the cell's top and is 30 high when labels follow it.
            // Without labels it takes the rest of the cell. The size is asserted because band[0]
            // is read next.
            ASSERT_EQ(band.size(), 1u);
            EXPECT_EQ(band[0].Top, cell.Top + 20);
            EXPECT_EQ(band[0].Bottom, c.fullBand ? cell.Bottom : cell.Top + 50);
        }
        int pictures = 0;
        for (const auto& o : ops)
            if (o.Kind == TDrawKind::Picture) ++pictures;
        EXPECT_EQ(pictures, c.images);
        EXPECT_EQ(Filled(ops, static_cast<vcl::TColor>(0x00DEFEDE)).size(), c.counted ? 1u : 0u);
    }
}

TEST_F(WeekGridDrawing, BarsSitByTheTimeOfDayAndNightPartsAreBlackAndHatched) {
    const rtl::TDateTime thu = At(2026, 2, 12), fri = At(2026, 2, 13);
    Interval(thu, At(2026, 2, 12, 6), At(2026, 2, 12, 12), vcl::clLime);
    // an interval 22:00 - 06:00 as the loader stores it: two black parts
    Interval(thu, At(2026, 2, 12, 22), At(2026, 2, 12, 23, 59, 56, 999), vcl::clBlack);
    Interval(fri, fri, At(2026, 2, 13, 6), vcl::clBlack);
    const vcl::TRect thuCell = grid->CellRect(4, 1), friCell = grid->CellRect(5, 1);
    const int w = thuCell.Width();
    const auto thuOps = CellOps(4);
    const auto day = Filled(thuOps, vcl::clLime);
    ASSERT_EQ(day.size(), 1u);
    // A bar's edges are minutes of the day over 1440 times the cell width: 06:00 is 360 and 12:00
    // is 720, from a quarter to half of the cell. It stands 2 pixels inside the band, which runs
    // from 20 to 50.
    EXPECT_EQ(day[0], (vcl::TRect{thuCell.Left + w * 360 / 1440, thuCell.Top + 22, thuCell.Left + w * 720 / 1440,
                                  thuCell.Top + 48}));
    const auto night = Filled(thuOps, vcl::clBlack);
    ASSERT_EQ(night.size(), 1u);
    EXPECT_EQ(night[0].Left, thuCell.Left + w * 1320 / 1440);
    // 23:59:56.999 counts as 23 * 60 + 59 = 1439 whole minutes, so the bar ends one minute short
    // of the cell's right edge.
    EXPECT_EQ(night[0].Right, thuCell.Left + w * 1439 / 1440);
    const auto friNight = Filled(CellOps(5), vcl::clBlack);
    ASSERT_EQ(friNight.size(), 1u);
    EXPECT_EQ(friNight[0].Left, friCell.Left);
    EXPECT_EQ(friNight[0].Right, friCell.Left + w * 360 / 1440);
    // each bar: outlined blue, then hatched blue over the same rectangle; the brush is restored after it
    const auto ops = CellOps(4);
    for (std::size_t i = 0; i < ops.size(); ++i) {
        // Finds the outline by its kind and its rectangle; the hatch must be the very next op,
        // since drawn in the other order the solid fill would cover it.
        if (ops[i].Kind != TDrawKind::Rectangle || ops[i].Rect != night[0]) continue;
        EXPECT_EQ(ops[i].PenColor, vcl::clBlue);
        ASSERT_LT(i + 1, ops.size());
        EXPECT_EQ(ops[i + 1].Kind, TDrawKind::FillRect);
        EXPECT_EQ(ops[i + 1].Rect, night[0]);
        EXPECT_EQ(ops[i + 1].BrushStyle, vcl::bsBDiagonal);
        EXPECT_EQ(ops[i + 1].BrushColor, vcl::clBlue);
        // The restored brush can be seen when a text follows directly, so the check depends on
        // that. A text drawn with a brush that is not clear would paint a background behind its
        // letters.
        if (i + 2 < ops.size() && ops[i + 2].Kind == TDrawKind::Text) {
            EXPECT_EQ(ops[i + 2].BrushStyle, vcl::bsClear);
        }
    }
    const auto texts = Texts(thuOps);
    EXPECT_EQ(CountOf(texts, "06:00-12:00"), 1);
    // The text cuts the seconds off and does not round, so the part that ends at 23:59:56.999
    // reads 23:59 and not 00:00.
    EXPECT_EQ(CountOf(texts, "22:00-23:59"), 1);
    EXPECT_EQ(CountOf(Texts(CellOps(5)), "00:00-06:00"), 1);
    // the texts go one line each under the band, in order
    std::vector<int> ys;
    for (const auto& o : thuOps)
        if (o.Kind == TDrawKind::Text && (o.Text == "06:00-12:00" || o.Text == "22:00-23:59")) ys.push_back(o.Points[0].Y);
    ASSERT_EQ(ys.size(), 2u);
    EXPECT_EQ(ys[0], thuCell.Top + 50 + 18);
    EXPECT_GT(ys[1], ys[0]);
}

TEST_F(WeekGridDrawing, CountsAndSelectionColours) {
    const rtl::TDateTime mon = At(2026, 2, 9), tue = At(2026, 2, 10);
    Interval(mon, At(2026, 2, 9, 9), At(2026, 2, 9, 13), vcl::clLime);
    Count(mon, 0); // the count function answered 0: still shown
    window->Show();
    grid->SetFocus();
    grid->FocusCell(1, 1, true);
    ASSERT_TRUE(grid->Focused());
    const auto monOps = CellOps(1);
    EXPECT_EQ(CountOf(Texts(monOps), "0"), 1);
    EXPECT_EQ(Filled(monOps, static_cast<vcl::TColor>(0x00DEFEDE)).size(), 1u);
    EXPECT_EQ(Filled(monOps, static_cast<vcl::TColor>(0x00F2C7B7)).size(), 1u); // the whole cell first
    EXPECT_EQ(Filled(monOps, static_cast<vcl::TColor>(0x005BD1DB)).size(), 1u); // working, selected
    EXPECT_TRUE(Filled(monOps, static_cast<vcl::TColor>(0x00DFFFFF)).empty());
    // Tuesday: no interval, no count row, not selected
    const auto tueOps = CellOps(2);
    EXPECT_EQ(Filled(tueOps, vcl::clGray).size(), 1u);
    // clBtnFace is a system colour code, while the fill is recorded as a real colour, so it is
    // resolved before the comparison.
    EXPECT_EQ(Filled(tueOps, vcl::ColorToRGB(vcl::clBtnFace)).size(), 1u);
    EXPECT_TRUE(Filled(tueOps, static_cast<vcl::TColor>(0x00F2C7B7)).empty());
    EXPECT_EQ(CountOf(Texts(tueOps), "Записано:"), 1);
    // the idle cell selected takes the idle selection colour
    grid->FocusCell(2, 1, true);
    EXPECT_EQ(Filled(CellOps(2), static_cast<vcl::TColor>(0x00EA777A)).size(), 1u);
    EXPECT_EQ(Filled(CellOps(1), static_cast<vcl::TColor>(0x00DFFFFF)).size(), 1u);
    (void)tue;
}

TEST_F(WeekGridDrawing, CursorAndHintByZone) {
    const vcl::TRect cell = grid->CellRect(3, 1);
    struct Case {
        const char* name;
        vcl::TPoint p;
        vcl::TCursor cursor;
        const char* hint;
    };
    // Offsets are taken from the cell's corner: y 30 is inside the band of 20 to 50 and y 80 is
    // under it. Cursor and hint stay on the grid between the cases, so the zone below the band,
    // coming after one with a hint, also shows that both are reset.
    const std::vector<Case> cases = {
        {"name column", {grid->CellRect(0, 1).Left + 5, cell.Top + 60}, vcl::crHandPoint, ""},
        {"edit square", {cell.Left + 5, cell.Top + 5}, vcl::crHandPoint, "Редактировать график"},
        {"time band", {cell.Left + 60, cell.Top + 30}, vcl::crHandPoint, "Показать во временной сетке"},
        {"below the band", {cell.Left + 60, cell.Top + 80}, vcl::crDefault, ""},
        {"day header", {cell.Left + 5, 10}, vcl::crDefault, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        grid->MouseMove(0, c.p.X, c.p.Y);
        EXPECT_EQ(grid->Cursor(), c.cursor);
        EXPECT_EQ(grid->Hint(), c.hint);
    }
}

TEST(WeekGridCollections, SelectionAndLookups) {
    TmkCorvaltGrid grid(nullptr);
    auto& recs = grid.DocRecords();
    const rtl::TDateTime day = At(2026, 2, 10);
    // Gives items 0 and 2 to doctor 7 on this day and item 1 to another doctor. Item 3, added
    // below without a date, is the same doctor on no matching day.
    for (int doctor : {7, 8, 7}) {
        auto* r = recs.Add();
        r->SetIDDoctor(doctor);
        r->SetDate(day);
    }
    recs.Add()->SetIDDoctor(7); // another day
    // Selected() holds pointers to the collection's own items in their order, and a new SelectFor
    // replaces the previous selection, which the empty result further down shows.
    recs.SelectFor(7, day);
    ASSERT_EQ(recs.Selected().size(), 2u);
    EXPECT_EQ(recs.Selected()[0], recs.Items(0));
    EXPECT_EQ(recs.Selected()[1], recs.Items(2));
    recs.SelectFor(7, At(2026, 2, 10, 0, 0, 1)); // the date exactly
    EXPECT_TRUE(recs.Selected().empty());
    for (int id : {5, 6, 5}) grid.mkDoctors().Add()->SetID(id);
    // With the id 5 given twice the first item wins, and an unknown id gives a null pointer that
    // callers have to test for.
    EXPECT_EQ(grid.mkDoctors().FindByID(5), grid.mkDoctors().Items(0));
    EXPECT_EQ(grid.mkDoctors().FindByID(9), nullptr);
    // Three doctors and the header row make 4; a day and the name column make 2, and without days
    // the name column remains.
    EXPECT_EQ(grid.RowCount(), 4);
    grid.mkDays().Add();
    EXPECT_EQ(grid.ColCount(), 2);
    grid.mkDays().Clear();
    EXPECT_EQ(grid.ColCount(), 1);
    // assigning copies the items, the note included
    TmkCorvaltGrid other(nullptr);
    recs.Items(0)->Prim().SetText("заметка");
    other.SetDocRecords(recs);
    ASSERT_EQ(other.DocRecords().Count(), 4);
    EXPECT_EQ(other.DocRecords().Items(0)->Prim().Text(), recs.Items(0)->Prim().Text());
    // The copy must have its own note object. If two records shared it, a change in one grid would
    // show in the other.
    EXPECT_NE(&other.DocRecords().Items(0)->Prim(), &recs.Items(0)->Prim());
}

// ---------------------------------------------------------------- loading

// Week of Monday 9 .. Sunday 15 February 2026. Doctor 7 (Петров): Tuesday 09:00-13:00 (day category) and
// 14:00-18:00 (night category), Thursday 22:00 - Friday 06:00, Sunday 8th 22:00 - Monday 06:00 (before the
// week), Sunday 15th 20:00 - Monday 16th 04:00 (after it); two records on Tuesday. Doctor 8 (Смирнова):
// Wednesday 10:00-12:00. Doctor 9 works in another clinic.
class WeekGridLoad : public common::testing::ExecutorTest {
protected:
    std::unique_ptr<vcl::TForm> window;
    TmkCorvaltGrid* grid = nullptr;
    std::unique_ptr<common::TOperator> op;
    vcl::TDialogScript dialogs;

    void SetUp() override {
        ExecutorTest::SetUp();
        // The second clinic shows up a statement that lacks the clinic filter: it has its own
        // doctor 9, and a third record for doctor 7 on the same Tuesday that would turn the count
        // 2 into 3.
        Exec(R"(
insert into repl_mkuser (id_mklog_clinic, idglobal_clinic, ID, IDDoctor, mklog, NameDoc, inRW) values
 (newid(), '6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60', 1, 7, 'petrov', N'Петров', 1),
 (newid(), '6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60', 2, 8, 'smirnova', N'Смирнова', 1),
 (newid(), 'B0000000-0000-4000-8000-0000000000B2', 3, 9, 'ivanov', N'Иванов', 1);
insert into cfg_CategorRSP (idCategorRSP, NameCategorRSP, ColorCategorRSP, isDef) values
 ('C0000000-0000-4000-8000-000000000001', N'Дневная', 'clLime', 1),
 ('C0000000-0000-4000-8000-000000000002', N'Ночная', 'clBlue', 0);
insert into repl_AAV_LISTGWORK (idr, idglobal_Clinic, IDDoctor, DTBeg, DTEnd, idCategorRSP, KindPriema, Prim) values
 (newid(), '6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60', 7, '20260210 09:00', '20260210 13:00', 'C0000000-0000-4000-8000-000000000001', 2, N'утро'),
 (newid(), '6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60', 7, '20260210 14:00', '20260210 18:00', 'C0000000-0000-4000-8000-000000000002', NULL, NULL),
 (newid(), '6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60', 7, '20260212 22:00', '20260213 06:00', 'C0000000-0000-4000-8000-000000000001', 1, NULL),
 (newid(), '6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60', 7, '20260208 22:00', '20260209 06:00', 'C0000000-0000-4000-8000-000000000001', NULL, NULL),
 (newid(), '6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60', 7, '20260215 20:00', '20260216 04:00', 'C0000000-0000-4000-8000-000000000001', NULL, NULL),
 (newid(), '6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60', 8, '20260211 10:00', '20260211 12:00', 'C0000000-0000-4000-8000-000000000002', NULL, NULL),
 (newid(), 'B0000000-0000-4000-8000-0000000000B2', 9, '20260211 10:00', '20260211 12:00', 'C0000000-0000-4000-8000-000000000002', NULL, NULL);
insert into repl_mkrtu_record_to_priem (idrrr, idglobal_clinic, iddoctor, dtbeg, dtend, client_fio) values
 (newid(), '6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60', 7, '20260210 09:00', '20260210 09:30', N'А'),
 (newid(), '6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60', 7, '20260210 15:00', '20260210 15:30', N'Б'),
 (newid(), 'B0000000-0000-4000-8000-0000000000B2', 7, '20260210 15:00', '20260210 15:30', N'В');
)");
        window = std::make_unique<vcl::TForm>(nullptr);
        window->SetBounds(0, 0, 1500, 700);
        grid = new TmkCorvaltGrid(window.get());
        grid->SetParent(window.get());
        grid->SetBounds(0, 0, 1480, 680);
        op = std::make_unique<common::TOperator>(nullptr);
        op->SetRemoteServer(&connection);
        op->Login = "admin";
        // the host's calling order
        grid->SetRemoteServer(&connection);
        // The date has an hour in it, yet the days loaded from it are plain midnights, which the
        // exact date match of SelectFor relies on.
        grid->CurrentDate = At(2026, 2, 11, 15);
        grid->IdGlobalClinic = kClinicId;
        grid->SetOperator(*op);
        // Statements sent while the grid was being set up are dropped, so Sent answers for what
        // the test itself does.
        connection.proxy->commandTexts.clear();
    }
    void TearDown() override {
        // Runs after each test of the class, so a test that brings up a message box has to script
        // it or accept plain messages beforehand.
        EXPECT_EQ(dialogs.Problems(), "");
        window.reset();
        os::EventLoop::Main().ProcessMessages();
        op.reset();
        ExecutorTest::TearDown();
    }
    bool Sent(const std::string& part) const {
        const auto& t = connection.proxy->commandTexts;
        return std::any_of(t.begin(), t.end(), [&](const std::string& s) { return s.find(part) != std::string::npos; });
    }
    // "doctor dd hh:nn:ss.zzz-dd hh:nn:ss.zzz colour kind" per interval part, in order.
    std::vector<std::string> Parts() const {
        std::vector<std::string> out;
        auto& recs = grid->DocRecords();
        for (int i = 0; i < recs.Count(); ++i) {
            const auto& r = *recs.Items(i);
            // Also checks that a part is filed under the day on which it begins. The cells pick
            // their parts by this date, so a wrong one would put a bar into another column.
            EXPECT_EQ(r.Date().Value(), rtl::DateOf(r.DTBeg()).Value());
            out.push_back(std::to_string(r.IDDoctor()) + " " + Stamp(r.DTBeg()) + "-" + Stamp(r.DTEnd()) + " " +
                          vcl::ColorToString(r.Color()) + " " + std::to_string(r.KindPriema()));
        }
        return out;
    }
    std::vector<std::string> DoctorNames() const {
        std::vector<std::string> out;
        for (int i = 0; i < grid->mkDoctors().Count(); ++i) {
            const auto& d = *grid->mkDoctors().Items(i);
            out.push_back(std::to_string(d.ID()) + " " + d.Name() + " " + std::to_string(d.Hours()));
        }
        return out;
    }
    void Tick(const std::vector<std::string>& ids) {
        auto& items = grid->CheckList()._itDoctors();
        // Goes over the entries already in the list: those not named are unticked, and a name
        // without an entry is ignored. An empty list unticks everything.
        for (int i = 0; i < items.Count(); ++i)
            items.GetItem(i)->SetChecked(std::find(ids.begin(), ids.end(), items.GetItem(i)->ID()) != ids.end());
    }
};

TEST_F(WeekGridLoad, LoadAllDataReadsTheWeekOfTheTickedDoctors) {
    grid->LoadAllData();
    ASSERT_EQ(grid->mkDays().Count(), 7);
    EXPECT_EQ(grid->mkDays().Items(0)->Date().Value(), At(2026, 2, 9).Value());
    EXPECT_EQ(grid->mkDays().Items(6)->Date().Value(), At(2026, 2, 15).Value());
    // every doctor of the clinic ticked; the hours of the intervals that begin in the week
    EXPECT_EQ(DoctorNames(), (std::vector<std::string>{"7 Петров 24", "8 Смирнова 2"}));
    EXPECT_EQ(grid->RowCount(), 3);
    EXPECT_EQ(grid->FixedRows(), 1);
    EXPECT_TRUE(Sent("SELECT IDDoctor, NameDoc, [dbo].[repl_fn_mkrtu_GetCOUNT_CHASOV_inMonth]('" + std::string(kClinicId) +
                     "',IDDoctor,'20260209 00:00:00.000', '20260216 00:00:02.999') as CountWH  FROM repl_mkuser "
                     "where idglobal_Clinic='" + kClinicId + "' and IDDoctor in (7,8)"));
    // The week ends at .997 because SQL Server's datetime counts in steps of about 3 milliseconds,
    // and this is its last value before midnight.
    EXPECT_TRUE(Sent("set @dtbeg='20260209';\r\nset @dtend='20260215 23:59:59.997';"));
    // the intervals overlapping the week; parts over midnight black, the parts outside the week left out
    EXPECT_EQ(Parts(), (std::vector<std::string>{
                           "7 09 00:00:00.000-09 06:00:00.000 clBlack 0",
                           "7 10 09:00:00.000-10 13:00:00.000 clLime 2",
                           "7 10 14:00:00.000-10 18:00:00.000 clBlue 0",
                           "7 12 22:00:00.000-12 23:59:56.999 clBlack 1",
                           "7 13 00:00:00.000-13 06:00:00.000 clBlack 1",
                           "7 15 20:00:00.000-15 23:59:56.999 clBlack 0",
                           "8 11 10:00:00.000-11 12:00:00.000 clBlue 0",
                       }));
    // Item 1 is Tuesday morning; item 0 is the Monday half of the night begun on the 8th. The note
    // text of the row arrives as one line, and a NULL note as none.
    ASSERT_EQ(grid->DocRecords().Items(1)->Prim().Count(), 1);
    EXPECT_EQ(grid->DocRecords().Items(1)->Prim().Get(0), "утро");
    EXPECT_EQ(grid->DocRecords().Items(2)->Prim().Count(), 0);
    // a count per doctor and day, zeros included; only this clinic's records
    auto& counts = grid->DoctorClientRecords();
    // 2 doctors times 7 days. The rows with 0 are stored as well, so a cell can tell a count of 0
    // from no count.
    EXPECT_EQ(counts.Count(), 14);
    counts.SelectFor(7, At(2026, 2, 10));
    ASSERT_EQ(counts.Selected().size(), 1u);
    EXPECT_EQ(counts.Selected()[0]->Count(), 2);
    counts.SelectFor(8, At(2026, 2, 10));
    ASSERT_EQ(counts.Selected().size(), 1u);
    EXPECT_EQ(counts.Selected()[0]->Count(), 0);
    EXPECT_TRUE(Sent(" select iddoctor, [dbo].[repl_fn_mkrtu_countNonBasaClientRecs]('" + std::string(kClinicId) +
                     "', iddoctor, '20260215') as CNT from repl_mkuser where  idglobal_Clinic='" + kClinicId +
                     "' and iddoctor in (7,8)"));
}

TEST_F(WeekGridLoad, AFilterOfTheHostIsKeptAndNoDoctorTickedShowsNoRows) {
    grid->LoadAllData();
    // the host replaces the ticks and loads again: the ticked doctors stay
    Tick({"8"});
    grid->LoadAllData();
    EXPECT_EQ(DoctorNames(), (std::vector<std::string>{"8 Смирнова 2"}));
    EXPECT_EQ(Parts(), (std::vector<std::string>{"8 11 10:00:00.000-11 12:00:00.000 clBlue 0"}));
    // no doctor ticked: the day headers only, no error box, no statement with an empty list
    Tick({});
    // An IN list with nothing in it is a syntax error in SQL, so with no doctor ticked the
    // statements have to be skipped. Both spellings are looked for below because Sent minds the
    // case.
    connection.proxy->commandTexts.clear();
    grid->LoadAllData();
    EXPECT_EQ(grid->mkDoctors().Count(), 0);
    EXPECT_EQ(grid->RowCount(), 1);
    EXPECT_EQ(grid->DocRecords().Count(), 0);
    EXPECT_EQ(grid->DoctorClientRecords().Count(), 0);
    EXPECT_FALSE(Sent("in ()"));
    EXPECT_FALSE(Sent("IN ()"));
    EXPECT_TRUE(dialogs.Texts().empty());
    // with no doctor shown the next load ticks every doctor of the clinic again
    grid->LoadAllData();
    EXPECT_EQ(grid->mkDoctors().Count(), 2);
    // a ticked doctor that is not in the clinic: no rows, no error
    Tick({});
    // Doctor 9 exists, but in the other clinic, so the clinic filter of the statement leaves no
    // row even though the code itself is valid.
    auto* stranger = grid->CheckList()._itDoctors().Add();
    stranger->SetID("9");
    stranger->SetChecked(true);
    grid->LoadAllData();
    EXPECT_EQ(grid->mkDoctors().Count(), 0);
    EXPECT_EQ(grid->RowCount(), 1);
    EXPECT_TRUE(dialogs.Texts().empty());
    // a key that is not a doctor code never reaches the statement
    grid->mkDoctors().Add(); // keeps the ticks of the list
    stranger = grid->CheckList()._itDoctors().Add();
    stranger->SetID("9) or (1=1");
    // The bad key is ticked beside a good one: it must drop out alone, and doctor 7 must still be
    // loaded.
    Tick({"9) or (1=1", "7"});
    connection.proxy->commandTexts.clear();
    grid->LoadAllData();
    EXPECT_EQ(DoctorNames(), (std::vector<std::string>{"7 Петров 24"}));
    EXPECT_FALSE(Sent("1=1"));
}

TEST_F(WeekGridLoad, AFailedStepIsReportedAndTheRestSkipped) {
    // Breaks the doctors' step and nothing before it: the days are built already, so 7 remain, and
    // the intervals are not read any more.
    Exec("drop function dbo.repl_fn_mkrtu_GetCOUNT_CHASOV_inMonth");
    dialogs.SetAcceptPlainMessages(true);
    grid->LoadAllData();
    ASSERT_EQ(dialogs.Texts().size(), 1u);
    EXPECT_EQ(dialogs.Texts()[0].rfind("TmkCorvaltGrid.LoadDoctors()->", 0), 0u) << dialogs.Texts()[0];
    EXPECT_EQ(grid->mkDays().Count(), 7);
    EXPECT_EQ(grid->mkDoctors().Count(), 0);
    EXPECT_FALSE(Sent("repl_VAV_LISTGWORK"));
    // the navigation is not guarded: its failure reaches the caller
    EXPECT_ANY_THROW(grid->SetForwardWeek());
}

TEST_F(WeekGridLoad, AnIntervalWithoutCategoryColourIsShownAsAnError) {
    // Without a category the joined row has no colour for the loader to read. The warning is
    // answered, the statement lies on the clipboard, and the row is still added with black as its
    // colour.
    Exec("update repl_AAV_LISTGWORK set idCategorRSP=NULL where IDDoctor=8");
    dialogs.Answer("Проверить поле idCategorRSP оно Null в запросе repl_VAV_LISTGWORK", vcl::mrOk);
    grid->LoadAllData();
    ASSERT_EQ(dialogs.Texts().size(), 1u);
    EXPECT_NE(vcl::Clipboard().AsText().find("FROM dbo.repl_VAV_LISTGWORK A1"), std::string::npos);
    // the row goes on with no colour
    EXPECT_EQ(Parts().back(), "8 11 10:00:00.000-11 12:00:00.000 clBlack 0");
}

TEST_F(WeekGridLoad, NavigationMovesTheWeekAndReloads) {
    // Fixes today as 11 February 2026, which SetToCurrentWeek needs to land on Monday the 9th.
    // Declared before the scoped clock, so it outlives the object that refers to it.
    os::FakeClock clock{os::FakeClock::LocalTime(2026, 2, 11, 10)};
    auto scoped = std::make_unique<os::ScopedClock>(clock);
    // The first load fills the check list and the doctors. The steps below then move the week with
    // the ticks as they are, so the doctor list is not asked for again.
    grid->LoadAllData();
    struct Case {
        const char* name;
        rtl::TDateTime from;
        std::function<void()> step;
        rtl::TDateTime monday;
    };
    // A month step keeps the day or cuts it to the month's end: 31 January becomes Saturday 28
    // February, whose Monday is the 23rd. 31 March back gives the same day. 15 December becomes 15
    // January, a Thursday, with Monday the 12th.
    const std::vector<Case> cases = {
        {"week forward", At(2026, 2, 11), [this] { grid->SetForwardWeek(); }, At(2026, 2, 16)},
        {"week back", At(2026, 2, 11), [this] { grid->SetBackWeek(); }, At(2026, 2, 2)},
        {"month forward from 31 January", At(2026, 1, 31), [this] { grid->SetForwardMonth(); }, At(2026, 2, 23)},
        {"month back from 31 March", At(2026, 3, 31), [this] { grid->SetBackMonth(); }, At(2026, 2, 23)},
        {"month forward over the year", At(2025, 12, 15), [this] { grid->SetForwardMonth(); }, At(2026, 1, 12)},
        {"current week", At(2025, 6, 1), [this] { grid->SetToCurrentWeek(); }, At(2026, 2, 9)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        grid->CurrentDate = c.from;
        connection.proxy->commandTexts.clear();
        c.step();
        ASSERT_EQ(grid->mkDays().Count(), 7);
        EXPECT_EQ(grid->mkDays().Items(0)->Date().Value(), c.monday.Value());
        EXPECT_EQ(grid->mkDoctors().Count(), 2);
        EXPECT_TRUE(Sent("set @dtbeg='" + rtl::FormatDateTime("yyyymmdd", c.monday) + "';"));
        EXPECT_FALSE(Sent("select NameDoc, IDDoctor from dbo.repl_mkuser")); // the check list is not reloaded
    }
    // the week after the one loaded first: Sunday's night part is there, from its Monday side
    grid->CurrentDate = At(2026, 2, 11);
    grid->SetForwardWeek();
    EXPECT_EQ(Parts(), (std::vector<std::string>{"7 16 00:00:00.000-16 04:00:00.000 clBlack 0"}));
}

TEST_F(WeekGridLoad, TheEditSquareOpensTheMonthEditorAndClosingReloads) {
    grid->LoadAllData();
    window->Show();
    const vcl::TRect cell = grid->CellRect(3, 2); // Wednesday of Смирнова
    grid->MouseDown(vcl::mbLeft, 0, cell.Left + 4, cell.Top + 4);
    grid->MouseUp(vcl::mbLeft, 0, cell.Left + 4, cell.Top + 4);
    auto* panel = grid->EditPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Name(), "_panelEditDoctorTime1");
    EXPECT_EQ(panel->Owner(), window.get());
    EXPECT_EQ(panel->Width(), 800);
    EXPECT_EQ(panel->PanelHeight(), 400);
    EXPECT_EQ(panel->Caption(), "Смирнова - Настройка графика работы");
    EXPECT_EQ(panel->BlockedControl, grid);
    EXPECT_TRUE(panel->ModalMode());
    EXPECT_FALSE(grid->Enabled());
    auto* editor = grid->MonthEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->IdDoctor, "8");
    EXPECT_EQ(editor->DoctorName, "Смирнова");
    EXPECT_EQ(editor->MonthDate.Value(), At(2026, 2, 11).Value());
    EXPECT_EQ(editor->WeekBegin.Value(), At(2026, 2, 9).Value());
    EXPECT_EQ(editor->WeekEnd.Value(), At(2026, 2, 15).Value());
    EXPECT_EQ(editor->IdGlobalClinic, kClinicId);
    EXPECT_EQ(editor->Operator->Login, "admin");
    EXPECT_EQ(editor->clSetkaRW->RecordCount(), 1); // the month read
    // a change in the editor shows in the grid once the panel closes
    Exec("insert into repl_AAV_LISTGWORK (idr, idglobal_Clinic, IDDoctor, DTBeg, DTEnd, idCategorRSP) values "
         "(newid(), '6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60', 8, '20260214 08:00', '20260214 10:00', "
         "'C0000000-0000-4000-8000-000000000002')");
    // Closing by Cancel reloads too, so a change already written to the database is not lost from
    // view. The added two hours bring Смирнова from 2 to 4.
    panel->CancelClick(panel);
    EXPECT_TRUE(grid->Enabled());
    EXPECT_EQ(Parts().back(), "8 14 08:00:00.000-14 10:00:00.000 clBlue 0");
    EXPECT_EQ(DoctorNames()[1], "8 Смирнова 4");
    // the second opening reuses the panel and the editor
    const vcl::TRect first = grid->CellRect(1, 1);
    grid->MouseDown(vcl::mbLeft, 0, first.Left + 2, first.Top + 2);
    grid->MouseUp(vcl::mbLeft, 0, first.Left + 2, first.Top + 2);
    // The panel and its editor live on after closing, so the same pointers come back and the
    // doctor has to be set anew at the next opening.
    EXPECT_EQ(grid->EditPanel(), panel);
    EXPECT_EQ(grid->MonthEditor(), editor);
    EXPECT_EQ(panel->Caption(), "Петров - Настройка графика работы");
    EXPECT_EQ(editor->IdDoctor, "7");
    // a click in the time band opens nothing
    panel->CancelClick(panel);
    grid->MouseDown(vcl::mbLeft, 0, cell.Left + 40, cell.Top + 30);
    grid->MouseUp(vcl::mbLeft, 0, cell.Left + 40, cell.Top + 30);
    EXPECT_TRUE(grid->Enabled());
}

TEST_F(WeekGridLoad, ADoubleClickInTheBandShowsTheDoctorsDay) {
    grid->LoadAllData();
    const vcl::TRect cell = grid->CellRect(2, 1); // Tuesday of Петров
    bool shown = false;
    // Runs inside the double click, while the form is modal, so the captured locals are still
    // alive. The result is set before the checks: a failed ASSERT leaves the handler early, and
    // the form must still close.
    dialogs.OnModal("frmDoctorDayGrid", [&](vcl::TCustomForm& form) {
        shown = true;
        form.SetModalResult(vcl::mrCancel);
        EXPECT_EQ(form.Caption(), "График пользователя: Петров");
        EXPECT_EQ(form.Position(), vcl::poMainFormCenter);
        auto* frame = dynamic_cast<common::Tfr_GridConteiner*>(form.FindComponent("fr_GridConteiner"));
        ASSERT_NE(frame, nullptr);
        auto& day = frame->DayGrid();
        EXPECT_EQ(day.RemoteServer(), &connection);
        EXPECT_EQ(day.Images, &frame->Images());
        EXPECT_EQ(day.NoteImageIndex(), 0);
        EXPECT_EQ(day.IdDoctor, 7);
        // The day comes from the clicked column, not from the grid's CurrentDate, which is the
        // 11th.
        EXPECT_EQ(day.CurrentDate().Value(), At(2026, 2, 10).Value());
        EXPECT_EQ(&day.Operator(), &grid->Operator());
        EXPECT_EQ(day.DayView(), 1);
        EXPECT_EQ(day.GridKind(), 2);
        EXPECT_TRUE(Sent("20260210")); // the day was loaded
    });
    grid->MouseMove(0, cell.Left + 60, cell.Top + 30);
    grid->MouseDown(vcl::mbLeft, vcl::ssDouble, cell.Left + 60, cell.Top + 30);
    EXPECT_TRUE(shown);
    // outside the band nothing opens
    grid->MouseDown(vcl::mbLeft, vcl::ssDouble, cell.Left + 60, cell.Top + 90);
}

TEST_F(WeekGridLoad, TheFilterFrameEditsTheCheckList) {
    vcl::TForm form(nullptr);
    auto* filters = new common::TFr_SetFilters(&form);
    EXPECT_EQ(form.Caption(), "Установка фильтра...");
    EXPECT_EQ(form.Width(), 320 + 10); // the frame is 320 x 480
    EXPECT_EQ(form.Height(), 480 + 20);
    EXPECT_EQ(form.BorderStyle(), vcl::bsToolWindow);
    EXPECT_EQ(filters->cxButton1->Caption(), "Установить фильтр");
    EXPECT_EQ(filters->cxButton2->Caption(), "Отменить фильтр");
    // The server and the clinic have to be known before LoadCheckList, which reads that clinic's
    // doctors.
    filters->SetRemoteServer(&connection);
    filters->IdGlobalClinic = kClinicId;
    filters->LoadCheckList();
    auto* list = filters->CheckList;
    EXPECT_EQ(list->PopupMenu(), filters->pmCheck);
    ASSERT_EQ(list->Items().Count(), 2); // this clinic's doctors, shown at once
    struct Case {
        vcl::TMenuItem* item;
        std::vector<bool> checks;
    };
    // Ticks the first doctor through the list box and lets ClickCheck carry it over to _itDoctors.
    // That is the start for the menu: inverted, {true, false} becomes {false, true}; the next two
    // cases set both doctors alike.
    list->SetChecked(0, true);
    list->ClickCheck();
    const std::vector<Case> cases = {
        {filters->miInvert, {false, true}},
        {filters->miCheckAll, {true, true}},
        {filters->miUncheckAll, {false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item->Caption());
        c.item->Click();
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(list->_itDoctors().GetItem(i)->Checked(), c.checks[static_cast<std::size_t>(i)]) << i;
    }
    for (int tab : {1, 2, 0}) {
        filters->RzTabControl1->SetTabIndex(tab);
        filters->RzTabControl1->OnChange(filters->RzTabControl1);
        EXPECT_EQ(list->IdTab(), tab);
    }
    // the host binds the buttons: tick one doctor, give the grid the list and load
    list->_itDoctors().GetItem(1)->SetChecked(true);
    // The frame's list and the grid's are separate, so the ticks are handed over. The last menu
    // case left both doctors unticked, so just the second is ticked and one row is loaded.
    grid->CheckList().Set_itDoctors(list->_itDoctors());
    grid->mkDoctors().Add(); // doctors already shown: the defaults are not loaded again
    grid->LoadAllData();
    EXPECT_EQ(grid->mkDoctors().Count(), 1);
}

} // namespace

namespace {

class DayEndFunction : public common::testing::ExecutorTest {};

TEST_F(DayEndFunction, GivesTheLastMomentOfTheDay) {
    // Midnight, a time within the day and the day's last moment itself must give one answer; the
    // third would show a step over into the next day.
    for (const char* at : {"20260210", "20260210 15:07:01", "20260210 23:59:59.997"}) {
        SCOPED_TRACE(at);
        data::TClientDataSet ds;
        work->OpenQuery(std::string("select dbo.fn_dateEof('") + at + "') as E", "clDayEnd", ds);
        // A failed statement is reported by its error text here, before the missing field E would
        // be read.
        ASSERT_EQ(work->GetErrorText(), "");
        EXPECT_EQ(rtl::FormatDateTime("yyyymmdd hh:nn:ss.zzz", ds.FieldByName("E").AsDateTime()),
                  "20260210 23:59:59.997");
    }
}

} // namespace
