/*
 * Drives the chart control without a window. A typical test builds a chart, paints it with
 * PaintToOps and checks two results: the returned drawing list, and the geometry the paint left in
 * the chart, such as PlotRect, PointRect, LegendItemRect and BottomLabels. That geometry belongs
 * to the last paint, so a test paints before it reads positions or sends clicks, and paints again
 * after changing a setting. Mouse input goes straight to MouseDown and MouseWheel. The export and
 * print tests write under a temporary folder named after the process, which they remove
 * themselves.
 */
#include "chart/Chart.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "os/Paths.h"
#include "os/Process.h"
#include "print/Render.h"
#include "rtl/DateTime.h"
#include "rtl/Strings.h"
#include "vcl/ExtCtrls.h"
#include "vcl/FormFile.h"

namespace chart {
namespace {
using vcl::TRect;

// Google Test runs this TearDown once, after the last test has ended, so the render caches stay
// usable during the tests and are released before the process exits.
struct ReleaseCaches : ::testing::Environment {
    void TearDown() override { print::ReleaseRenderCaches(); }
};
// The initializer of a namespace-scope variable runs before main starts the tests, which is early
// enough to register an environment. Google Test takes ownership of the object and deletes it, so
// it must not be deleted here.
const auto* const kReleaseCaches = ::testing::AddGlobalTestEnvironment(new ReleaseCaches);

// The process id keeps test programs running at the same time apart. Calls within one process
// share the folder, so removing the parent of one returned path removes the files of the others
// too.
std::filesystem::path TempPath(const std::string& name) {
    auto dir = std::filesystem::temp_directory_path() / ("chart-test-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    return dir / name;
}

// Writes a screenshot for the documents when CORVALT_SCREENSHOTS names a folder.
void Screenshot(const TChart& chart, const std::string& name) {
    if (const char* dir = std::getenv("CORVALT_SCREENSHOTS")) chart.SaveToPng(std::string(dir) + "/" + name);
}

// Google Test builds a new fixture for each test, so a test may hide series or add others without
// affecting the next. The chart owns the series; bars is a plain pointer, valid as long as the
// chart keeps that series.
struct Visits : ::testing::Test {
    TChart chart{nullptr};
    TChartSeries* bars = nullptr;
    void SetUp() override {
        chart.SetBounds(0, 0, 480, 300);
        chart.SetTitle("Приёмы по врачам");
        chart.SetLeftAxisTitle("Приёмы");
        bars = chart.AddSeries(TSeriesKind::Bar, "Приёмы");
        bars->Add(10, "Иванова");
        bars->Add(40, "Петров");
        // The point's own green holds even though the series colour is set two lines later: navy
        // applies to the points that have no colour of their own.
        bars->Add(25, "Сидорова", vcl::clGreen);
        bars->SetShowMarks(true);
        bars->SetSeriesColorName("clNavy");
    }
};

TEST_F(Visits, BarsStandOnTheAxisWithHeightsAsTheValues) {
    // PlotRect and the point rectangles are filled by painting, so this call has to come before
    // they are read.
    auto ops = chart.PaintToOps();
    TRect plot = chart.PlotRect();
    ASSERT_FALSE(plot.IsEmpty());
    TRect a = bars->PointRect(0), b = bars->PointRect(1), c = bars->PointRect(2);
    // Bottom is one past the last pixel row, so a bar on the axis ends at plot.Bottom + 1. The
    // proportions below therefore compare Height() - 1, which leaves out the shared axis row.
    for (TRect r : {a, b, c})
        EXPECT_EQ(r.Bottom - 1, plot.Bottom) << "bars start at zero";
    // heights in proportion 10 : 40 : 25 (axis to 40)
    EXPECT_NEAR((a.Height() - 1) * 4.0, b.Height() - 1, 4);
    EXPECT_NEAR((c.Height() - 1) / double(b.Height() - 1), 25.0 / 40, 0.02);
    // The largest value, 40, is also the end of the axis, so its bar reaches the top edge of the
    // plot.
    EXPECT_EQ(b.Top, plot.Top);
    EXPECT_LT(a.Right, b.Left);
    EXPECT_LT(b.Right, c.Left);
    // the display list holds the bars in their colours, the marks and the labels
    int navy = 0, green = 0;
    bool mark40 = false;
    for (const auto& op : ops) {
        // Comparing the rectangle as well as the colour ties the operation to this bar; another
        // navy rectangle, with other bounds, does not count. The total of 1 also shows that the
        // bar is drawn once.
        if (op.Kind == vcl::TDrawKind::Rectangle && op.Rect == a && op.BrushColor == vcl::clNavy) ++navy;
        if (op.Kind == vcl::TDrawKind::Rectangle && op.Rect == c && op.BrushColor == vcl::clGreen) ++green;
        if (op.Kind == vcl::TDrawKind::Text && op.Text == "40" && op.Points[0].Y < b.Top) mark40 = true;
    }
    EXPECT_EQ(navy, 1);
    EXPECT_EQ(green, 1);
    EXPECT_TRUE(mark40);
    EXPECT_EQ(chart.BottomLabels(), (std::vector<std::string>{"Иванова", "Петров", "Сидорова"}));
    Screenshot(chart, "chart-bar.png");
}

TEST_F(Visits, PointAndLegendClicksReachTheirHandlers) {
    chart.PaintToOps();
    // Both handlers write to one list, so the final comparison checks their order and that no
    // extra call was made.
    std::vector<std::string> calls;
    chart.OnClickSeries = [&](TChart*, TChartSeries* s, int index, vcl::TMouseButton, vcl::TShiftState, int,
                              int) { calls.push_back(s->Title() + ":" + std::to_string(index)); };
    chart.OnClickLegend = [&](TChart*, TChartSeries* s, int index) {
        calls.push_back("legend " + s->Title() + ":" + std::to_string(index));
    };
    TRect b = bars->PointRect(1);
    chart.MouseDown(vcl::mbLeft, 0, b.Left + 2, b.Bottom - 3);
    TRect item = chart.LegendItemRect(0);
    chart.MouseDown(vcl::mbLeft, 0, item.Left + 5, item.Top + 5);
    // The first bar is only a quarter of the plot's height (10 of 40), so the top left corner is
    // empty and this click must reach neither handler.
    chart.MouseDown(vcl::mbLeft, 0, chart.PlotRect().Left + 1, chart.PlotRect().Top + 1); // empty plot
    // A legend item that stands for a whole series reports index -1; for a pie it is the point's
    // index.
    EXPECT_EQ(calls, (std::vector<std::string>{"Приёмы:1", "legend Приёмы:-1"}));
}

TEST_F(Visits, HiddenSeriesAndHorizontalBars) {
    auto* other = chart.AddSeries(TSeriesKind::HorizBar, "План");
    other->Add(20, "a");
    other->Add(30, "b");
    bars->SetVisible(false);
    chart.PaintToOps();
    // A hidden series gets empty rectangles, so no old position from an earlier paint can be hit.
    EXPECT_TRUE(bars->PointRect(1).IsEmpty());
    TRect r0 = other->PointRect(0), r1 = other->PointRect(1);
    EXPECT_EQ(r0.Left, chart.PlotRect().Left);
    EXPECT_NEAR((r1.Width() - 1) / double(r0.Width() - 1), 1.5, 0.03);
    EXPECT_LT(r0.Bottom, r1.Top); // categories run down the left axis
    // The hidden series keeps its legend item: two series, one of them hidden, still give two
    // items.
    EXPECT_EQ(chart.LegendItemCount(), 2);
    Screenshot(chart, "chart-horizbar.png");
}

TEST(Chart, DateAxisInRussianMonthsAndLineMarkersAtTheirDates) {
    TChart chart(nullptr);
    chart.SetBounds(0, 0, 520, 300);
    chart.SetBottomAxisDateTime(true);
    chart.SetDateTimeFormat("mmmm yyyy");
    chart.SetBottomAxisTitle("Месяц");
    auto* line = chart.AddSeries(TSeriesKind::Line, "Выручка");
    line->SetSeriesColor(vcl::clRed);
    line->AddXY(rtl::EncodeDate(2026, 1, 1).Value(), 100);
    line->AddXY(rtl::EncodeDate(2026, 2, 1).Value(), 150);
    line->AddXY(rtl::EncodeDate(2026, 4, 1).Value(), 120);
    auto ops = chart.PaintToOps();
    EXPECT_EQ(chart.BottomLabels(), (std::vector<std::string>{"Январь 2026", "Февраль 2026", "Апрель 2026"}));
    // markers spaced by time: Jan..Feb is 31 days, Feb..Apr 59
    int x0 = line->PointRect(0).Left, x1 = line->PointRect(1).Left, x2 = line->PointRect(2).Left;
    // Positions follow the day numbers, not the point index: 59 / 31 is about 1.90, where even
    // spacing would give 1. The tolerance takes up rounding to whole pixels.
    EXPECT_NEAR((x2 - x1) / double(x1 - x0), 59.0 / 31, 0.05);
    EXPECT_LT(line->PointRect(1).Top, line->PointRect(2).Top); // 150 above 120
    bool polyline = false;
    for (const auto& op : ops)
        if (op.Kind == vcl::TDrawKind::Polyline && op.PenColor == vcl::clRed && op.Points.size() == 3)
            polyline = true;
    EXPECT_TRUE(polyline);
    // A new format shows in BottomLabels only after the next paint, hence the PaintToOps after
    // each change.
    chart.SetDateTimeFormat("dd.MM.yyyy");
    chart.PaintToOps();
    EXPECT_EQ(chart.BottomLabels()[1], "01.02.2026");
    // Here the lower-case mm gives the month, as MM does in the format above: 1 April becomes
    // 01.04.
    chart.SetDateTimeFormat("dd.mm");
    chart.PaintToOps();
    EXPECT_EQ(chart.BottomLabels()[2], "01.04");
    Screenshot(chart, "chart-line.png");
}

// A chart designed in a form file keeps its date axis: the labels are those of the chart set up in code.
TEST(Chart, DateAxisIsReadFromAFormFile) {
    vcl::TPanel root(nullptr);
    // The outermost object is read into the existing root panel, and the nested ones become
    // controls that can then be found by name.
    vcl::ReadFormText(root, R"(object pnCharts: TPanel
  Width = 520
  Height = 300
  object chMonths: TChart
    Width = 520
    Height = 300
    Title = 'Выручка'
    LegendVisible = False
    BottomAxisDateTime = True
    DateTimeFormat = 'mmmm yyyy'
  end
  object chPlain: TChart
    Width = 520
    Height = 300
  end
end
)");
    auto* chart = vcl::FindAs<TChart>(root, "chMonths");
    EXPECT_TRUE(chart->BottomAxisDateTime());
    EXPECT_FALSE(chart->LegendVisible());
    auto* line = chart->AddSeries(TSeriesKind::Line, "Выручка");
    line->AddXY(rtl::EncodeDate(2026, 1, 1).Value(), 100);
    line->AddXY(rtl::EncodeDate(2026, 2, 1).Value(), 150);
    chart->PaintToOps();
    EXPECT_EQ(chart->BottomLabels(), (std::vector<std::string>{"Январь 2026", "Февраль 2026"}));
    auto* plain = vcl::FindAs<TChart>(root, "chPlain");
    EXPECT_FALSE(plain->BottomAxisDateTime());
    // chPlain names no format in the form text, so it keeps the default, which the writer then
    // leaves out below.
    EXPECT_EQ(plain->DateTimeFormat(), "dd.MM.yyyy");
    const std::string written = vcl::WriteFormText(root);
    EXPECT_NE(written.find("DateTimeFormat = 'mmmm yyyy'"), std::string::npos);
    EXPECT_EQ(written.find("DateTimeFormat = 'dd.MM.yyyy'"), std::string::npos); // the default is not written
}

TEST(Chart, AreaFillsDownToTheAxis) {
    TChart chart(nullptr);
    auto* area = chart.AddSeries(TSeriesKind::Area, "Остаток");
    for (double v : {5.0, 8.0, 3.0, 9.0})
        area->Add(v);
    auto ops = chart.PaintToOps();
    // The four values give four points along the top, and two corners on the axis close the shape,
    // six in total. Points[4] is the first of those corners.
    bool filled = false;
    for (const auto& op : ops)
        if (op.Kind == vcl::TDrawKind::Polygon && op.Points.size() == 6 &&
            op.Points[4].Y == chart.PlotRect().Bottom)
            filled = true;
    EXPECT_TRUE(filled);
    Screenshot(chart, "chart-area.png");
}

TEST(Chart, PieSlicesInTheLegendAndClickable) {
    TChart chart(nullptr);
    chart.SetBounds(0, 0, 400, 260);
    auto* pie = chart.AddSeries(TSeriesKind::Pie, "Виды");
    pie->Add(50, "Кошки");
    pie->Add(25, "Собаки");
    pie->Add(25, "Птицы", vcl::StringToColor("clYellow"));
    chart.PaintToOps();
    // A pie has one legend item per slice, not one per series.
    ASSERT_EQ(chart.LegendItemCount(), 3);
    std::vector<int> clicked, legend;
    chart.OnClickSeries = [&](TChart*, TChartSeries*, int i, vcl::TMouseButton, vcl::TShiftState, int, int) {
        clicked.push_back(i);
    };
    chart.OnClickLegend = [&](TChart*, TChartSeries*, int i) { legend.push_back(i); };
    TRect plot = chart.PlotRect();
    int cx = plot.Left + plot.Width() / 2, cy = plot.Top + plot.Height() / 2;
    // Slices run anticlockwise from the top: 50 of 100 takes the left half, the next 25 the lower
    // right quarter and the last 25 the upper right.
    chart.MouseDown(vcl::mbLeft, 0, cx - 30, cy); // left half: the first half of the pie from twelve o'clock
    chart.MouseDown(vcl::mbLeft, 0, cx + 20, cy - 20); // upper right: the last quarter
    chart.MouseDown(vcl::mbLeft, 0, chart.LegendItemRect(1).Left + 3, chart.LegendItemRect(1).Top + 3);
    EXPECT_EQ(clicked, (std::vector<int>{0, 2}));
    EXPECT_EQ(legend, (std::vector<int>{1}));
    Screenshot(chart, "chart-pie.png");
}

TEST(Chart, MouseWheelPagesThroughPoints) {
    TChart chart(nullptr);
    auto* s = chart.AddSeries(TSeriesKind::Bar);
    for (int i = 0; i < 25; ++i)
        s->Add(i + 1, "d" + std::to_string(i + 1));
    chart.SetMaxPointsPerPage(10);
    // 25 points at 10 per page make two full pages and a third with 5, so a partly filled page
    // counts.
    EXPECT_EQ(chart.NumPages(), 3);
    int changes = 0;
    chart.OnPageChange = [&](vcl::TObject*) { ++changes; };
    chart.PaintToOps();
    EXPECT_EQ(chart.BottomLabels().front(), "d1");
    // A negative delta, wheel towards the user, goes to the next page; a positive one goes back.
    EXPECT_TRUE(chart.MouseWheel(0, -120, {10, 10}));
    EXPECT_TRUE(chart.MouseWheel(0, -120, {10, 10}));
    EXPECT_TRUE(chart.MouseWheel(0, -120, {10, 10})); // stays on the last page
    EXPECT_EQ(chart.Page(), 3);
    // Three turns but two changes: at the last page the wheel is still reported as handled, yet
    // OnPageChange is not called when the page stays the same.
    EXPECT_EQ(changes, 2);
    chart.PaintToOps();
    EXPECT_EQ(chart.BottomLabels(), (std::vector<std::string>{"d21", "d22", "d23", "d24", "d25"}));
    EXPECT_TRUE(s->PointRect(0).IsEmpty());
    chart.MouseWheel(0, 120, {10, 10});
    EXPECT_EQ(chart.Page(), 2);
}

TEST(Chart, ExportsPngAndSvgAndRefusesBadValues) {
    TChart chart(nullptr);
    chart.SetView3D(true);
    auto* s = chart.AddSeries(TSeriesKind::Bar);
    s->Add(3);
    s->Add(4);
    auto png = TempPath("c.png"), svg = TempPath("c.svg");
    chart.SaveToPng(png.string());
    chart.SaveToSvg(svg.string());
    std::ifstream f(png, std::ios::binary);
    std::string head(8, '\0');
    f.read(head.data(), 8);
    // A PNG file starts with a non-text byte followed by the letters PNG, so the comparison begins
    // at offset 1.
    EXPECT_EQ(head.substr(1, 3), "PNG");
    std::ifstream g(svg);
    std::stringstream ss;
    ss << g.rdbuf();
    EXPECT_NE(ss.str().find("<svg"), std::string::npos);
    std::filesystem::remove_all(png.parent_path());
    EXPECT_THROW(s->Add(std::nan("")), EChartError);
    EXPECT_THROW(s->Point(5), EChartError);
    EXPECT_THROW(chart.Series(3), EChartError);
    EXPECT_THROW(s->SetSeriesColorName("not a colour"), rtl::Exception);
}

TEST(Chart, PrintsAsAOnePageDocument) {
    auto root = TempPath("root");
    os::ScopedDataRoot scoped(root);
    std::vector<std::string> opened;
    // The handler records the target instead of opening it on the desktop. It is global, like the
    // printer program, so both previous values are kept and put back at the end.
    auto previous = os::SetDesktopHandler([&](const std::string& target) {
        opened.push_back(target);
        return true;
    });
    std::string program = print::PrinterProgram();
    // With no printer program, Print makes a PDF and hands it to the desktop handler.
    print::SetPrinterProgram("");
    TChart chart(nullptr);
    chart.SetBounds(0, 0, 384, 192);
    chart.SetTitle("Неделя");
    chart.AddSeries(TSeriesKind::Line)->Add(1);
    auto rep = chart.AsReport();
    EXPECT_DOUBLE_EQ(rep.PageWidth, 101.6); // 4 inches
    // With an empty title the document takes the chart's own title, which becomes the file name.
    EXPECT_TRUE(chart.Print(""));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_NE(opened[0].find("Неделя.pdf"), std::string::npos) << opened[0];
    EXPECT_TRUE(std::filesystem::exists(opened[0]));
    print::SetPrinterProgram(program);
    os::SetDesktopHandler(previous);
    std::filesystem::remove_all(root.parent_path());
}

TEST(Chart, PrintsProportionallyOnALandscapeSheet) {
    TChart chart(nullptr);
    chart.SetBounds(0, 0, 384, 192);
    chart.SetTitle("Динамика дохода клиник");
    chart.AddSeries(TSeriesKind::Line)->Add(1);
    auto screen = chart.PaintToOps();
    auto rep = chart.AsReport(print::poLandscape);
    EXPECT_DOUBLE_EQ(rep.PageWidth, 297);
    EXPECT_DOUBLE_EQ(rep.PageHeight, 210);
    ASSERT_EQ(rep.Pages.size(), 1u);
    ASSERT_EQ(rep.Pages[0].size(), screen.size());
    // 101.6 x 50.8 mm scaled to the 277 mm between the side margins, centred in the 190 mm height
    const double scale = 277 / 101.6, k = rep.UnitsPerInch / 25.4;
    // The report replays the same drawing list, so operation i on the page is operation i on
    // screen. The scale is 277 / 101.6, about 2.73; the height grows from 50.8 to 138.5 mm, which
    // puts the chart's top edge 10 + (190 - 138.5) / 2, about 35.75 mm, down the sheet.
    for (size_t i = 0; i < screen.size(); ++i) {
        if (screen[i].Kind != vcl::TDrawKind::Text || screen[i].Text != chart.Title()) continue;
        double x = rep.Pages[0][i].Points[0].X / k, y = rep.Pages[0][i].Points[0].Y / k;
        // within one chart pixel, the step of the shift
        EXPECT_NEAR(x, 10 + screen[i].Points[0].X * 25.4 / 96 * scale, 1 / k);
        EXPECT_NEAR(y, 10 + (190 - 50.8 * scale) / 2 + screen[i].Points[0].Y * 25.4 / 96 * scale, 1 / k);
    }
    // Coordinates keep their pixel values and the page's units per inch carry the scaling: 384
    // units span 277 mm, so k is about 1.39 units per millimetre.
    EXPECT_NEAR(384 / k, 277, 0.01); // the chart's width spans the sheet inside the margins
    auto portrait = chart.AsReport(print::poPortrait);
    EXPECT_DOUBLE_EQ(portrait.PageWidth, 210);
}

TEST(Chart, MarksShowLabelsValuesAndShares) {
    struct Case {
        TSeriesMarksStyle style;
        std::string first;
    };
    // 30 of 30 + 50 is 37.5 percent. FormatFloat builds the expected text, so the test does not
    // fix a decimal separator.
    const std::string share = rtl::FormatFloat("0.#", 37.5) + " %";
    const Case cases[] = {{smsValue, "30"},
                          {smsLabel, "Иванова"},
                          {smsLabelValue, "Иванова 30"},
                          {smsPercent, share},
                          {smsLabelPercent, "Иванова " + share}};
    TChart chart(nullptr);
    chart.SetBounds(0, 0, 400, 300);
    auto* pie = chart.AddSeries(TSeriesKind::Pie);
    pie->Add(30, "Иванова");
    pie->Add(50, "Петров");
    pie->SetShowMarks(true);
    for (const auto& c : cases) {
        pie->SetMarksStyle(c.style);
        const std::string& expect = c.first;
        EXPECT_EQ(pie->MarkText(0), expect);
        bool drawn = false;
        for (const auto& op : chart.PaintToOps())
            drawn = drawn || (op.Kind == vcl::TDrawKind::Text && op.Text == expect);
        EXPECT_TRUE(drawn) << expect;
    }
    // The enum has int as its fixed underlying type, so casting 9 to it is well defined and the
    // refusal comes from SetMarksStyle.
    EXPECT_THROW(pie->SetMarksStyle(static_cast<TSeriesMarksStyle>(9)), EChartError);
}

// The line's own pen, the markers' shapes, the bars' part of their slot and a title of two lines, as the
// statistics charts design them.
TEST(Chart, PensMarkersBarWidthAndTwoLineTitles) {
    TChart chart(nullptr);
    chart.SetBounds(0, 0, 400, 300);
    chart.SetTitle("Динамика:\nОтит");
    // Without a legend, its drawing cannot add to the shapes counted below.
    chart.SetLegendVisible(false);
    auto* line = chart.AddSeries(TSeriesKind::Line, "Предварительный");
    line->SetPenStyle(vcl::psDashDotDot);
    line->SetPenColor(vcl::RGB(255, 255, 128));
    line->SetPointerStyle(spTriangle);
    line->Add(1, "2024-03");
    line->Add(3, "2024-04");
    auto* round = chart.AddSeries(TSeriesKind::Line, "Первичные");
    round->SetPointerStyle(spCircle);
    round->Add(2);
    round->Add(2);
    int polylines = 0, triangles = 0, circles = 0, titleLines = 0;
    for (const auto& op : chart.PaintToOps()) {
        if (op.Kind == vcl::TDrawKind::Polyline && op.PenStyle == vcl::psDashDotDot &&
            op.PenColor == vcl::RGB(255, 255, 128))
            ++polylines;
        // Two points give two triangles, drawn as polygons. An area series in this chart would add
        // polygons of its own and upset the count.
        if (op.Kind == vcl::TDrawKind::Polygon) ++triangles;
        if (op.Kind == vcl::TDrawKind::Ellipse) ++circles;
        if (op.Kind == vcl::TDrawKind::Text && (op.Text == "Динамика:" || op.Text == "Отит")) ++titleLines;
    }
    EXPECT_EQ(polylines, 1);
    EXPECT_EQ(triangles, 2);
    EXPECT_EQ(circles, 2);
    EXPECT_EQ(titleLines, 2);

    TChart bars(nullptr);
    bars.SetBounds(0, 0, 400, 300);
    auto* b = bars.AddSeries(TSeriesKind::Bar);
    b->Add(5);
    b->Add(7);
    bars.PaintToOps();
    const int wide = b->PointRect(0).Width();
    b->SetBarWidthPercent(35);
    bars.PaintToOps();
    // The first width uses the default of 70 percent, so 35 must give half of it; the tolerance of
    // 2 allows for pixel rounding, which the doubling enlarges.
    EXPECT_NEAR(b->PointRect(0).Width() * 2, wide, 2);
    EXPECT_THROW(b->SetBarWidthPercent(0), EChartError);
}

} // namespace
} // namespace chart
