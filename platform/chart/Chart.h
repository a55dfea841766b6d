#pragma once
// Charts as a control of the visual model: bar, horizontal bar, line, area and pie series with marks,
// a legend, titles of one or more lines, axis titles, line pens of their own style and colour, a date-time bottom axis, point and legend clicks and paging by the
// mouse wheel. Painting records on the control's canvas; PNG and SVG export replay the same list.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "print/QuickRep.h"
#include "rtl/Exception.h"
#include "vcl/Controls.h"

namespace chart {

class EChartError : public rtl::Exception {
public:
    using rtl::Exception::Exception;
};

enum class TSeriesKind { Bar, HorizBar, Line, Area, Pie };
enum TLegendAlignment { laLeft, laRight, laTop, laBottom };
// What a point's mark shows: its value, its label, both ("label value"), its share of the series in
// percent, or label and share. Of type int, so that any number cast to it is a value (SetMarksStyle refuses
// the unknown ones).
enum TSeriesMarksStyle : int { smsValue, smsLabel, smsLabelValue, smsPercent, smsLabelPercent };

constexpr vcl::TColor clTeeColor = vcl::clDefault;

// The marker of a line point.
enum TSeriesPointerStyle { spRectangle, spCircle, spTriangle };

struct TChartPoint {
    double X = 0;
    double Y = 0;
    std::string Label;
    vcl::TColor Color = clTeeColor; // the series colour (pie: the palette) unless set
};

class TChart;

class TChartSeries {
public:
    TChartSeries(TChart* chart, TSeriesKind kind);
    TChart* ParentChart() const { return chart_; }
    TSeriesKind Kind() const { return kind_; }
    const std::string& Title() const { return title_; }
    void SetTitle(std::string v);
    vcl::TColor SeriesColor() const { return color_; }
    void SetSeriesColor(vcl::TColor c);
    // A colour name ("clRed", "$0000FF", "255") as colour-name settings store them.
    void SetSeriesColorName(const std::string& name);
    bool Visible() const { return visible_; }
    void SetVisible(bool v);
    bool ShowMarks() const { return marks_; }
    void SetShowMarks(bool v);
    TSeriesMarksStyle MarksStyle() const { return marksStyle_; }
    void SetMarksStyle(TSeriesMarksStyle v);
    // The text of a point's mark in the marks style.
    std::string MarkText(int index) const;
    int LineWidth() const { return lineWidth_; }
    void SetLineWidth(int w);
    bool PointerVisible() const { return pointer_; } // line markers
    void SetPointerVisible(bool v);
    // The line's pen: its style (solid, dotted, dash-dot-dot ...) and its colour (clTeeColor: the
    // series colour).
    vcl::TPenStyle PenStyle() const { return penStyle_; }
    void SetPenStyle(vcl::TPenStyle v);
    vcl::TColor PenColor() const { return penColor_; }
    void SetPenColor(vcl::TColor c);
    TSeriesPointerStyle PointerStyle() const { return pointerStyle_; }
    void SetPointerStyle(TSeriesPointerStyle v);
    // A bar's width in per cent of its slot (all the bar series of the chart share the part).
    int BarWidthPercent() const { return barWidth_; }
    void SetBarWidthPercent(int v); // 1..100
    // Appends a point; the X of Add is its index.
    int Add(double y, const std::string& label = {}, vcl::TColor color = clTeeColor);
    int AddXY(double x, double y, const std::string& label = {}, vcl::TColor color = clTeeColor);
    void Clear();
    void Delete(int index);
    int Count() const { return static_cast<int>(points_.size()); }
    const TChartPoint& Point(int index) const;
    // A point's own colour (a pie's slice, a bar).
    void SetPointColor(int index, vcl::TColor color);
    const std::vector<TChartPoint>& Points() const { return points_; }
    // The colour a point is painted in.
    vcl::TColor ValueColor(int index) const;
    // Where the last paint put a point: bar or slice bounds, or the marker square of a line point;
    // empty when it was not shown (another page, hidden series).
    vcl::TRect PointRect(int index) const;
    // The point under a client position, or -1.
    int Clicked(int x, int y) const;

private:
    friend class TChart;
    void Changed();
    TChart* chart_;
    TSeriesKind kind_;
    std::string title_;
    vcl::TColor color_ = clTeeColor;
    bool visible_ = true, marks_ = false, pointer_ = true;
    TSeriesMarksStyle marksStyle_ = smsValue;
    int lineWidth_ = 2;
    vcl::TPenStyle penStyle_ = vcl::psSolid;
    vcl::TColor penColor_ = clTeeColor;
    TSeriesPointerStyle pointerStyle_ = spRectangle;
    int barWidth_ = 70;
    std::vector<TChartPoint> points_;
    std::vector<vcl::TRect> rects_;
    // pie slices: centre, radius, start and sweep angles in degrees
    vcl::TPoint centre_;
    int radius_ = 0;
    std::vector<std::pair<double, double>> angles_;
};

class TChart : public vcl::TCustomControl {
public:
    explicit TChart(vcl::TComponent* owner);
    ~TChart() override;

    TChartSeries* AddSeries(TSeriesKind kind, const std::string& title = {});
    void RemoveAllSeries();
    // Removes (and frees) one series; a series of another chart is left alone.
    void RemoveSeries(TChartSeries* series);
    int SeriesCount() const { return static_cast<int>(series_.size()); }
    TChartSeries* Series(int index) const;

    // The title; a line break in it starts a second line, each line centred.
    const std::string& Title() const { return title_; }
    void SetTitle(std::string v);
    const std::string& LeftAxisTitle() const { return leftTitle_; }
    void SetLeftAxisTitle(std::string v);
    const std::string& BottomAxisTitle() const { return bottomTitle_; }
    void SetBottomAxisTitle(std::string v);
    bool LegendVisible() const { return legend_; }
    void SetLegendVisible(bool v);
    TLegendAlignment LegendAlignment() const { return legendAlign_; }
    void SetLegendAlignment(TLegendAlignment a);
    // The bottom axis shows X values as dates in this format ("dd.MM.yyyy", "dd.mm", "mmmm yyyy").
    bool BottomAxisDateTime() const { return dateTime_; }
    void SetBottomAxisDateTime(bool v);
    const std::string& DateTimeFormat() const { return dateFormat_; }
    void SetDateTimeFormat(std::string v);
    bool View3D() const { return view3D_; }
    void SetView3D(bool v);
    // Paging: points per page (0 shows all), the current page (1-based).
    int MaxPointsPerPage() const { return perPage_; }
    void SetMaxPointsPerPage(int n);
    int Page() const { return page_; }
    void SetPage(int n); // clamped
    int NumPages() const;

    // The plot area and legend items of the last paint (client coordinates).
    vcl::TRect PlotRect() const { return plot_; }
    int LegendItemCount() const { return static_cast<int>(legendRects_.size()); }
    vcl::TRect LegendItemRect(int index) const;
    // Bottom axis labels of the last paint.
    const std::vector<std::string>& BottomLabels() const { return bottomLabels_; }

    void SaveToPng(const std::string& path) const;
    void SaveToSvg(const std::string& path) const;
    // The chart as a one-page document at its screen size (preview, PDF).
    print::TQRPreparedReport AsReport() const;
    // The chart on an A4 sheet in that orientation, scaled proportionally to fill the sheet inside
    // margins of 10 mm and centred.
    print::TQRPreparedReport AsReport(print::TPrinterOrientation orientation) const;
    // Prints the chart like a report (see print::PrintReport): at its screen size, or on A4 in an
    // orientation.
    bool Print(const std::string& title) const;
    bool Print(const std::string& title, print::TPrinterOrientation orientation) const;

    std::function<void(TChart* Sender, TChartSeries* Series, int ValueIndex, vcl::TMouseButton Button,
                       vcl::TShiftState Shift, int X, int Y)>
        OnClickSeries;
    // Legend item: a series, or for a pie chart the point index with the pie series.
    std::function<void(TChart* Sender, TChartSeries* Series, int Index)> OnClickLegend;
    vcl::TNotifyEvent OnPageChange;

    void MouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) override;
    bool MouseWheel(vcl::TShiftState shift, int delta, vcl::TPoint pos) override;

protected:
    void PaintContent() override;

private:
    friend class TChartSeries;
    struct PageRange {
        int first = 0, last = 0; // [first, last)
    };
    PageRange Range(const TChartSeries& s) const;
    std::string XLabel(const TChartSeries& s, int index) const;
    void PaintAxes(vcl::TCanvas& c, double lo, double hi, bool horizontal);
    void PaintPie(vcl::TCanvas& c, TChartSeries& s);

    std::vector<std::unique_ptr<TChartSeries>> series_;
    std::string title_, leftTitle_, bottomTitle_;
    bool legend_ = true;
    TLegendAlignment legendAlign_ = laRight;
    bool dateTime_ = false;
    std::string dateFormat_ = "dd.MM.yyyy";
    bool view3D_ = false;
    int perPage_ = 0, page_ = 1;
    vcl::TRect plot_;
    std::vector<vcl::TRect> legendRects_;
    std::vector<std::pair<TChartSeries*, int>> legendItems_;
    std::vector<std::string> bottomLabels_;
};

// The default palette of series and pie slices.
vcl::TColor ChartPalette(int index);

} // namespace chart
