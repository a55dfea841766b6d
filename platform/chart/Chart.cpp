/*
 * Draws line, area, bar and pie charts on a canvas, answers mouse clicks on them and exports the
 * picture to PNG, SVG or a printable report. Series hold the points, and the setters store a value
 * and ask the owning chart to repaint. PaintContent then lays out title, legend and plot from the
 * outside in, and records in the series and the chart where each thing landed. Clicked, PointRect
 * and MouseDown read that recorded geometry, so they answer for the last painting and not for
 * later changes. Export and printing go through a list of drawing operations obtained by painting
 * the chart again.
 */
#include "chart/Chart.h"

#include <algorithm>
#include <cmath>

#include "print/Render.h"
#include "rtl/DateTime.h"
#include "rtl/Strings.h"
#include "vcl/Graphics.h"
#include "vcl/TypInfo.h"

namespace chart {

using vcl::TCanvas;
using vcl::TRect;

vcl::TColor ChartPalette(int index) {
    static const vcl::TColor palette[] = {vcl::clRed,    vcl::clGreen,  vcl::clYellow,  vcl::clBlue,
                                          vcl::clWhite,  vcl::clGray,   vcl::clFuchsia, vcl::clTeal,
                                          vcl::clNavy,   vcl::clMaroon, vcl::clLime,    vcl::clSilver,
                                          vcl::clPurple, vcl::clOlive,  vcl::clAqua};
    const int n = static_cast<int>(std::size(palette));
    // The second modulo brings negative indexes into range: with 15 colours, -1 gives -1 + 15 =
    // 14, the last entry, and 15 wraps to 0.
    return palette[((index % n) + n) % n];
}

// ---- series

TChartSeries::TChartSeries(TChart* chart, TSeriesKind kind) : chart_(chart), kind_(kind) {}

// A series without a chart is allowed; it then has nothing to repaint.
void TChartSeries::Changed() {
    if (chart_) chart_->Invalidate();
}
void TChartSeries::SetPointColor(int index, vcl::TColor color) {
    if (index < 0 || index >= Count()) throw EChartError("List index out of bounds (" + std::to_string(index) + ")");
    points_[static_cast<std::size_t>(index)].Color = color;
    Changed();
}

void TChartSeries::SetPenStyle(vcl::TPenStyle v) {
    penStyle_ = v;
    Changed();
}

void TChartSeries::SetPointerStyle(TSeriesPointerStyle v) {
    pointerStyle_ = v;
    Changed();
}

void TChartSeries::SetBarWidthPercent(int v) {
    if (v < 1 || v > 100) throw EChartError("Bar width must be between 1 and 100 per cent");
    barWidth_ = v;
    Changed();
}

void TChartSeries::SetPenColor(vcl::TColor c) {
    penColor_ = c;
    Changed();
}

void TChartSeries::SetTitle(std::string v) {
    title_ = std::move(v);
    Changed();
}
void TChartSeries::SetSeriesColor(vcl::TColor c) {
    color_ = c;
    Changed();
}
void TChartSeries::SetSeriesColorName(const std::string& name) {
    SetSeriesColor(vcl::StringToColor(name));
}
void TChartSeries::SetVisible(bool v) {
    visible_ = v;
    Changed();
}
void TChartSeries::SetMarksStyle(TSeriesMarksStyle v) {
    if (v < smsValue || v > smsLabelPercent) throw EChartError("Unknown marks style");
    marksStyle_ = v;
    Changed();
}

// A mark that needs a label falls back to the bare value or percentage when the point has none.
// Percentages are shares of the summed magnitudes of all points, not just those on the shown page:
// 30 and -10 give 75 % and 25 %. If the values sum to zero the share is 0, which avoids a division
// by zero.
std::string TChartSeries::MarkText(int index) const {
    const TChartPoint& p = Point(index);
    auto percent = [&] {
        double sum = 0;
        for (auto& q : points_)
            sum += std::fabs(q.Y);
        return rtl::FormatFloat("0.#", sum > 0 ? std::fabs(p.Y) * 100 / sum : 0) + " %";
    };
    std::string value = rtl::FormatFloat("0.##", p.Y);
    switch (marksStyle_) {
    case smsValue:
        return value;
    case smsLabel:
        return p.Label.empty() ? value : p.Label;
    case smsLabelValue:
        return p.Label.empty() ? value : p.Label + " " + value;
    case smsPercent:
        return percent();
    case smsLabelPercent:
        return p.Label.empty() ? percent() : p.Label + " " + percent();
    }
    return value;
}

void TChartSeries::SetShowMarks(bool v) {
    marks_ = v;
    Changed();
}
void TChartSeries::SetLineWidth(int w) {
    if (w < 0) throw EChartError("Line width cannot be negative");
    lineWidth_ = w;
    Changed();
}
void TChartSeries::SetPointerVisible(bool v) {
    pointer_ = v;
    Changed();
}
int TChartSeries::Add(double y, const std::string& label, vcl::TColor color) {
    // X is the number of points before the insertion, so the first point of an empty series gets
    // 0.
    return AddXY(static_cast<double>(points_.size()), y, label, color);
}
int TChartSeries::AddXY(double x, double y, const std::string& label, vcl::TColor color) {
    // One NaN or infinity would spoil the axis range computed from all shown points, and with it
    // every position derived from that range.
    if (!std::isfinite(x) || !std::isfinite(y)) throw EChartError("Chart values must be finite numbers");
    points_.push_back({x, y, label, color});
    Changed();
    return Count() - 1;
}
void TChartSeries::Clear() {
    points_.clear();
    rects_.clear();
    Changed();
}
void TChartSeries::Delete(int index) {
    // Called only for its range check: it throws on a bad index before erase could be handed an
    // invalid iterator.
    Point(index);
    points_.erase(points_.begin() + index);
    Changed();
}
const TChartPoint& TChartSeries::Point(int index) const {
    if (index < 0 || index >= Count())
        throw EChartError("List index out of bounds (" + std::to_string(index) + ")");
    return points_[static_cast<size_t>(index)];
}
// The point's own colour wins. Next, a pie takes one palette colour per slice and ignores the
// series colour, because its slices must differ. Other kinds use the series colour, or else the
// palette entry for the series' position in the chart, so removing an earlier series can change
// it.
vcl::TColor TChartSeries::ValueColor(int index) const {
    const TChartPoint& p = Point(index);
    if (p.Color != clTeeColor) return p.Color;
    if (kind_ == TSeriesKind::Pie) return ChartPalette(index);
    if (color_ != clTeeColor) return color_;
    int own = 0;
    if (chart_)
        for (int i = 0; i < chart_->SeriesCount(); ++i)
            if (chart_->Series(i) == this) own = i;
    return ChartPalette(own);
}
TRect TChartSeries::PointRect(int index) const {
    Point(index);
    // The rectangles come from the last painting, so a point added since then has none yet and
    // gets an empty one.
    return static_cast<size_t>(index) < rects_.size() ? rects_[static_cast<size_t>(index)] : TRect{};
}
// Returns the index of the point under the pixel, or -1. Pies are tested by distance and angle,
// the other kinds by the rectangles saved while painting.
int TChartSeries::Clicked(int x, int y) const {
    if (!visible_) return -1;
    if (kind_ == TSeriesKind::Pie) {
        // Screen Y grows downwards, so dy is flipped to make angles grow counter-clockwise, as
        // PaintPie draws them.
        double dx = x - centre_.X, dy = centre_.Y - y;
        if (radius_ <= 0 || dx * dx + dy * dy > double(radius_) * radius_) return -1;
        double a = std::atan2(dy, dx) * 180 / M_PI;
        if (a < 0) a += 360;
        for (size_t i = 0; i < angles_.size(); ++i) {
            double start = angles_[i].first, sweep = angles_[i].second;
            // Measures the angle from the start of the slice, so that a slice crossing 0 degrees
            // works. With start 350 and sweep 30, a click at 10 gives (10 - 350 + 720) mod 360 =
            // 20, which is inside.
            double rel = std::fmod(a - start + 720, 360);
            if (sweep > 0 && rel < sweep) return static_cast<int>(i);
        }
        return -1;
    }
    // Later points are painted over earlier ones, so the search runs backwards and the topmost one
    // wins.
    for (size_t i = rects_.size(); i-- > 0;) {
        TRect r = rects_[i];
        if (kind_ == TSeriesKind::Line || kind_ == TSeriesKind::Area) r = vcl::InflateRect(r, 2, 2);
        if (!r.IsEmpty() && r.Contains({x, y})) return static_cast<int>(i);
    }
    return -1;
}

// ---- chart

TChart::TChart(vcl::TComponent* owner) : vcl::TCustomControl(owner) {
    SetBounds(0, 0, 400, 250);
}

TChart::~TChart() {
    Destroying();
}

// The chart owns the series. The returned pointer stays valid while others are added, since the
// vector holds unique_ptrs, and dies with RemoveSeries, RemoveAllSeries or the chart itself.
TChartSeries* TChart::AddSeries(TSeriesKind kind, const std::string& title) {
    series_.push_back(std::make_unique<TChartSeries>(this, kind));
    // The new series is already counted here, so the first untitled one becomes "Series1".
    series_.back()->title_ = title.empty() ? "Series" + std::to_string(series_.size()) : title;
    Invalidate();
    return series_.back().get();
}
// Destroys the series, so the caller's pointer must not be used afterwards. A pointer that is not
// in this chart is ignored.
void TChart::RemoveSeries(TChartSeries* series) {
    auto it = std::find_if(series_.begin(), series_.end(), [&](const auto& s) { return s.get() == series; });
    if (it == series_.end()) return;
    series_.erase(it);
    Invalidate();
}

void TChart::RemoveAllSeries() {
    series_.clear();
    Invalidate();
}
TChartSeries* TChart::Series(int index) const {
    if (index < 0 || index >= SeriesCount())
        throw EChartError("List index out of bounds (" + std::to_string(index) + ")");
    return series_[static_cast<size_t>(index)].get();
}
void TChart::SetTitle(std::string v) {
    title_ = std::move(v);
    Invalidate();
}
void TChart::SetLeftAxisTitle(std::string v) {
    leftTitle_ = std::move(v);
    Invalidate();
}
void TChart::SetBottomAxisTitle(std::string v) {
    bottomTitle_ = std::move(v);
    Invalidate();
}
void TChart::SetLegendVisible(bool v) {
    legend_ = v;
    Invalidate();
}
void TChart::SetLegendAlignment(TLegendAlignment a) {
    legendAlign_ = a;
    Invalidate();
}
void TChart::SetBottomAxisDateTime(bool v) {
    dateTime_ = v;
    Invalidate();
}
void TChart::SetDateTimeFormat(std::string v) {
    dateFormat_ = std::move(v);
    Invalidate();
}
void TChart::SetView3D(bool v) {
    view3D_ = v;
    Invalidate();
}
// Zero turns paging off. The page goes back to 1 because the old number may not exist with the new
// size; OnPageChange is not raised for this.
void TChart::SetMaxPointsPerPage(int n) {
    if (n < 0) throw EChartError("Points per page cannot be negative");
    perPage_ = n;
    page_ = 1;
    Invalidate();
}
int TChart::NumPages() const {
    if (perPage_ <= 0) return 1;
    int most = 0;
    for (const auto& s : series_)
        most = std::max(most, s->Count());
    // The longest series decides, hidden ones included, and the division rounds up: 25 points at
    // 10 per page give (25 + 9) / 10 = 3. A chart without points still has one page.
    return std::max(1, (most + perPage_ - 1) / perPage_);
}
// Out-of-range numbers are clamped, not refused. Staying on the same page neither repaints nor
// raises the event, so a handler that sets the current page again does not loop.
void TChart::SetPage(int n) {
    n = std::clamp(n, 1, NumPages());
    if (n == page_) return;
    page_ = n;
    Invalidate();
    if (OnPageChange) OnPageChange(this);
}
TRect TChart::LegendItemRect(int index) const {
    if (index < 0 || index >= LegendItemCount()) throw EChartError("No legend item " + std::to_string(index));
    return legendRects_[static_cast<size_t>(index)];
}

// The half-open range of point indexes on the current page; a pie is never split. With 10 per
// page, page 3 of a 25-point series is {20, 25}, while a series of 12 points gets the empty range
// {12, 12}.
TChart::PageRange TChart::Range(const TChartSeries& s) const {
    if (perPage_ <= 0 || s.Kind() == TSeriesKind::Pie) return {0, s.Count()};
    int first = std::min(s.Count(), (page_ - 1) * perPage_);
    return {first, std::min(s.Count(), first + perPage_)};
}

// The point's label takes precedence over its X, which is shown as a date or as a number.
std::string TChart::XLabel(const TChartSeries& s, int index) const {
    const TChartPoint& p = s.Point(index);
    if (!p.Label.empty()) return p.Label;
    if (dateTime_) return rtl::FormatDateTime(dateFormat_, rtl::TDateTime(p.X));
    return rtl::FormatFloat("0.##", p.X);
}

namespace {

// A round step for about `ticks` axis divisions.
double NiceStep(double span, int ticks) {
    if (span <= 0) return 1;
    double raw = span / ticks, mag = std::pow(10, std::floor(std::log10(raw)));
    double f = raw / mag;
    return (f <= 1 ? 1 : f <= 2 ? 2 : f <= 5 ? 5 : 10) * mag;
}

void TextCentred(TCanvas& c, int cx, int y, const std::string& s) {
    c.TextOut(cx - c.TextWidth(s) / 2, y, s);
}

} // namespace

// Draws the two axis lines, then a grid line and a number at each step. The caller must pass hi
// greater than lo, since positions divide by their difference. With horizontal set, values run
// left to right and their numbers go below the plot.
void TChart::PaintAxes(TCanvas& c, double lo, double hi, bool horizontal) {
    c.Pen().SetColor(vcl::clBlack);
    c.Pen().SetWidth(1);
    c.MoveTo(plot_.Left, plot_.Top);
    c.LineTo(plot_.Left, plot_.Bottom);
    c.LineTo(plot_.Right, plot_.Bottom);
    double step = NiceStep(hi - lo, 5);
    c.Brush().SetStyle(vcl::bsClear);
    // Starts at the first multiple of the step not below lo. Repeated addition gathers rounding
    // error, and the small tolerance keeps the line at hi from being lost to it.
    for (double v = std::ceil(lo / step) * step; v <= hi + step * 1e-9; v += step) {
        // A sum that should be zero may come out as a tiny positive or negative number; it is
        // printed as a plain 0.
        std::string t = rtl::FormatFloat("0.##", std::abs(v) < step * 1e-9 ? 0 : v);
        if (!horizontal) {
            // lo lies on the bottom edge and hi on the top: for 0 to 100 on a plot 200 pixels
            // high, the value 25 is drawn 50 pixels above the bottom.
            int y = plot_.Bottom - static_cast<int>(std::lround((v - lo) / (hi - lo) * plot_.Height()));
            c.Pen().SetColor(vcl::clSilver);
            c.MoveTo(plot_.Left + 1, y);
            c.LineTo(plot_.Right, y);
            c.TextOut(plot_.Left - 4 - c.TextWidth(t), y - c.TextHeight(t) / 2, t);
        } else {
            int x = plot_.Left + static_cast<int>(std::lround((v - lo) / (hi - lo) * plot_.Width()));
            c.Pen().SetColor(vcl::clSilver);
            c.MoveTo(x, plot_.Top);
            c.LineTo(x, plot_.Bottom - 1);
            TextCentred(c, x, plot_.Bottom + 3, t);
        }
    }
    c.Pen().SetColor(vcl::clBlack);
}

// Draws each slice as a polygon and stores the centre, radius and angles that Clicked needs.
// Negative values count as zero and get no slice.
void TChart::PaintPie(TCanvas& c, TChartSeries& s) {
    // Both lists are reset for all points before the early return below, so a pie with nothing to
    // show keeps no slices from an earlier painting.
    s.rects_.assign(static_cast<size_t>(s.Count()), TRect{});
    s.angles_.assign(static_cast<size_t>(s.Count()), {0.0, 0.0});
    double total = 0;
    for (const auto& p : s.points_)
        total += std::max(0.0, p.Y);
    int radius = std::max(1, std::min(plot_.Width(), plot_.Height()) / 2 - 10);
    s.centre_ = {plot_.Left + plot_.Width() / 2, plot_.Top + plot_.Height() / 2};
    s.radius_ = radius;
    if (total <= 0) return;
    double start = 90; // from twelve o'clock, counter-clockwise as angles grow
    for (int i = 0; i < s.Count(); ++i) {
        // The slice's share of the full circle: values 1 and 3 give 90 and 270 degrees.
        double sweep = std::max(0.0, s.points_[static_cast<size_t>(i)].Y) / total * 360;
        // start runs from 90 up to 450, so it is brought below 360 for the comparison in Clicked.
        s.angles_[static_cast<size_t>(i)] = {std::fmod(start, 360), sweep};
        std::vector<vcl::TPoint> poly{s.centre_};
        // The arc is approximated by about one segment per 4 degrees: a sweep of 90 gives 22 steps
        // and so 23 arc points. Narrow slices still get two steps.
        int steps = std::max(2, static_cast<int>(sweep / 4));
        for (int k = 0; k <= steps; ++k) {
            double a = (start + sweep * k / steps) * M_PI / 180;
            poly.push_back({s.centre_.X + static_cast<int>(std::lround(radius * std::cos(a))),
                            s.centre_.Y - static_cast<int>(std::lround(radius * std::sin(a)))});
        }
        c.Brush().SetStyle(vcl::bsSolid);
        c.Brush().SetColor(s.ValueColor(i));
        c.Pen().SetColor(vcl::clBlack);
        if (sweep > 0) c.Polygon(poly);
        // The slice's bounding box is gathered from the polygon's corners, beginning at the
        // centre. The added 1 below brings the outermost pixels inside the box.
        int l = s.centre_.X, t = s.centre_.Y, r = l, b = t;
        for (auto p : poly) {
            l = std::min(l, p.X), t = std::min(t, p.Y), r = std::max(r, p.X), b = std::max(b, p.Y);
        }
        s.rects_[static_cast<size_t>(i)] = vcl::Rect(l, t, r + 1, b + 1);
        if (s.marks_ && sweep > 0) {
            // The mark sits on the slice's bisector at 70 per cent of the radius, where the slice
            // is wide enough for more text than near the centre.
            double mid = (start + sweep / 2) * M_PI / 180;
            std::string t2 = s.MarkText(i);
            c.Brush().SetStyle(vcl::bsClear);
            TextCentred(c, s.centre_.X + static_cast<int>(radius * 0.7 * std::cos(mid)),
                        s.centre_.Y - static_cast<int>(radius * 0.7 * std::sin(mid)) - 6, t2);
        }
        start += sweep;
    }
}

// Paints everything and rebuilds the click geometry. The variable area is the space still free:
// title and legend each cut their part off, and the plot gets the rest, so the order of these
// blocks matters.
void TChart::PaintContent() {
    TCanvas& c = Canvas();
    const int W = Width(), H = Height();
    c.Brush().SetStyle(vcl::bsSolid);
    c.Brush().SetColor(vcl::clWhite);
    c.FillRect(vcl::Rect(0, 0, W, H));
    legendRects_.clear();
    legendItems_.clear();
    bottomLabels_.clear();
    TRect area = vcl::Rect(8, 6, W - 8, H - 6);
    c.Font().SetSize(8);
    c.Font().SetColor(vcl::clBlack);
    c.Brush().SetStyle(vcl::bsClear);
    if (!title_.empty()) {
        c.Font().SetStyle(vcl::fsBold);
        std::size_t from = 0;
        // Each line of the title is centred by itself. The condition includes the end position, so
        // an empty line after a final newline still takes up height; from then passes the size and
        // the loop ends.
        while (from <= title_.size()) {
            std::size_t to = title_.find('\n', from);
            if (to == std::string::npos) to = title_.size();
            TextCentred(c, W / 2, area.Top, rtl::TrimRight(std::string_view(title_).substr(from, to - from)));
            area.Top += c.TextHeight("Mg") + 2;
            from = to + 1;
        }
        c.Font().SetStyle(0);
        area.Top += 4;
    }

    // The first visible pie takes the whole plot, and no other series is drawn beside it.
    TChartSeries* pie = nullptr;
    for (auto& s : series_)
        if (s->Kind() == TSeriesKind::Pie && s->Visible() && !pie) pie = s.get();
    // legend: series, or the slices of a pie
    if (legend_) {
        if (pie)
            for (int i = 0; i < pie->Count(); ++i)
                legendItems_.push_back({pie, i});
        else
            for (auto& s : series_)
                legendItems_.push_back({s.get(), -1});
        int lh = c.TextHeight("Ag") + 4, lw = 0;
        auto text = [&](const std::pair<TChartSeries*, int>& it) {
            return it.second < 0 ? it.first->Title() : XLabel(*it.first, it.second);
        };
        // All items share the width of the widest one. The extra 24 pixels hold the colour box and
        // the gaps, since the text starts 20 pixels in.
        for (auto& it : legendItems_)
            lw = std::max(lw, c.TextWidth(text(it)) + 24);
        bool vertical = legendAlign_ == laLeft || legendAlign_ == laRight;
        int x = legendAlign_ == laLeft ? area.Left : legendAlign_ == laRight ? area.Right - lw : area.Left;
        int y = legendAlign_ == laBottom ? area.Bottom - lh : area.Top;
        for (size_t i = 0; i < legendItems_.size(); ++i) {
            auto& it = legendItems_[i];
            TRect r = vcl::Bounds(x, y, lw, lh);
            // Stays parallel to legendItems_: MouseDown finds the rectangle and uses the same
            // index for the item.
            legendRects_.push_back(r);
            // An empty series has no point to ask for a colour, so it shows its own colour or the
            // palette entry for its position. Here i equals the series' index, because such items
            // are listed in series order.
            vcl::TColor col = it.second < 0 ? (it.first->Count() ? it.first->ValueColor(0)
                                                                 : (it.first->SeriesColor() != clTeeColor
                                                                        ? it.first->SeriesColor()
                                                                        : ChartPalette(static_cast<int>(i))))
                                            : it.first->ValueColor(it.second);
            c.Brush().SetStyle(vcl::bsSolid);
            c.Brush().SetColor(col);
            c.Pen().SetColor(vcl::clBlack);
            c.Rectangle(vcl::Bounds(x + 2, y + 3, 14, lh - 6));
            if (it.second < 0 && !it.first->Visible()) { // hidden series: crossed box
                c.MoveTo(x + 2, y + 3);
                c.LineTo(x + 16, y + lh - 3);
            }
            c.Brush().SetStyle(vcl::bsClear);
            c.TextOut(x + 20, y + 2, text(it));
            if (vertical)
                y += lh;
            else
                x += lw;
        }
        // The space is taken off only after drawing, as the items were placed against the full
        // area.
        if (legendAlign_ == laRight) area.Right -= lw + 6;
        if (legendAlign_ == laLeft) area.Left += lw + 6;
        if (legendAlign_ == laTop) area.Top += lh + 4;
        if (legendAlign_ == laBottom) area.Bottom -= lh + 4;
    }

    if (pie) {
        plot_ = area;
        PaintPie(c, *pie);
        // Bars and points painted before the pie appeared would otherwise still answer clicks at
        // their old places.
        for (auto& s : series_)
            if (s.get() != pie) s->rects_.clear();
        return;
    }

    // A single visible horizontal bar series turns the axes for the whole chart.
    const bool horizontal = std::any_of(series_.begin(), series_.end(), [](const auto& s) {
        return s->Visible() && s->Kind() == TSeriesKind::HorizBar;
    });
    // value range over the shown page of the visible series
    double lo = 0, hi = 0, xlo = 0, xhi = 0;
    bool anyX = false;
    int slots = 0;
    for (auto& s : series_) {
        if (!s->Visible()) continue;
        PageRange pr = Range(*s);
        slots = std::max(slots, pr.last - pr.first);
        for (int i = pr.first; i < pr.last; ++i) {
            const auto& p = s->points_[static_cast<size_t>(i)];
            lo = std::min(lo, p.Y);
            hi = std::max(hi, p.Y);
            xlo = anyX ? std::min(xlo, p.X) : p.X;
            xhi = anyX ? std::max(xhi, p.X) : p.X;
            anyX = true;
        }
    }
    // With all values zero, or no points at all, the range becomes 0 to 1, so the divisions by hi
    // - lo stay valid.
    if (hi - lo <= 0) hi = lo + 1;
    double step = NiceStep(hi - lo, 5);
    // Widens the range to whole steps: 0 to 37 has step 10 and becomes 0 to 40. The 1e-9 stops a
    // quotient such as 4.0000000001 from adding an empty step.
    hi = std::ceil(hi / step - 1e-9) * step;
    lo = std::floor(lo / step + 1e-9) * step;

    int lineH = c.TextHeight("Ag");
    // Leaves room on the left for the value numbers and below for the labels, plus a line for each
    // axis title that is set.
    plot_ = vcl::Rect(area.Left + 44 + (leftTitle_.empty() ? 0 : lineH + 4), area.Top + 4, area.Right - 10,
                      area.Bottom - lineH - 8 - (bottomTitle_.empty() ? 0 : lineH + 4));
    // A chart too small for these margins ends here, with just its title and legend.
    if (plot_.IsEmpty()) return;
    if (!leftTitle_.empty()) {
        // The orientation is in tenths of a degree, so 900 makes the text run upwards. It
        // therefore starts half its length below the middle of the plot.
        c.Font().SetOrientation(900);
        c.TextOut(area.Left, plot_.Top + plot_.Height() / 2 + c.TextWidth(leftTitle_) / 2, leftTitle_);
        c.Font().SetOrientation(0);
    }
    if (!bottomTitle_.empty())
        TextCentred(c, plot_.Left + plot_.Width() / 2, area.Bottom - lineH, bottomTitle_);
    PaintAxes(c, lo, hi, horizontal);
    const int depth = view3D_ ? 6 : 0;

    // Visible bar series share each slot side by side; hidden ones take up no room.
    int barSeries = 0;
    for (auto& s : series_)
        if (s->Visible() && (s->Kind() == TSeriesKind::Bar || s->Kind() == TSeriesKind::HorizBar))
            ++barSeries;
    int barIndex = 0;
    // Spacing by date needs two different X values, since slotCentre divides by their difference.
    const bool useX = dateTime_ && anyX && xhi > xlo;
    auto valuePos = [&](double v) { // along the value axis
        return horizontal
                   ? plot_.Left + static_cast<int>(std::lround((v - lo) / (hi - lo) * plot_.Width()))
                   : plot_.Bottom - static_cast<int>(std::lround((v - lo) / (hi - lo) * plot_.Height()));
    };
    // Returns an offset from the plot's edge, not a canvas position. On a date axis, lines and
    // areas are placed by X between margins of 5 per cent; bars keep equal slots. With four slots
    // on 400 pixels, the second point of the page is centred at 100 + 50 = 150. Subtracting first
    // makes each page begin at the edge.
    auto slotCentre = [&](const TChartSeries& s, int i, int first) { // along the category axis
        int extent = horizontal ? plot_.Height() : plot_.Width();
        if (useX && s.Kind() != TSeriesKind::Bar && s.Kind() != TSeriesKind::HorizBar) {
            double pad = extent * 0.05;
            return static_cast<int>(std::lround(pad + (s.points_[static_cast<size_t>(i)].X - xlo) /
                                                          (xhi - xlo) * (extent - 2 * pad)));
        }
        double slot = static_cast<double>(extent) / std::max(1, slots);
        return static_cast<int>(std::lround(slot * (i - first) + slot / 2));
    };

    // category labels from the first visible series
    for (auto& s : series_) {
        if (!s->Visible()) continue;
        PageRange pr = Range(*s);
        for (int i = pr.first; i < pr.last; ++i) {
            std::string t = XLabel(*s, i);
            // The texts are kept as well as drawn, and start afresh with each painting.
            bottomLabels_.push_back(t);
            c.Brush().SetStyle(vcl::bsClear);
            if (horizontal)
                c.TextOut(plot_.Left - 4 - c.TextWidth(t),
                          plot_.Top + slotCentre(*s, i, pr.first) - lineH / 2, t);
            else
                TextCentred(c, plot_.Left + slotCentre(*s, i, pr.first), plot_.Bottom + 3, t);
        }
        break;
    }

    for (auto& sp : series_) {
        TChartSeries& s = *sp;
        // Sized for all points, not just the page, because the rectangles are looked up by the
        // point's index in the series. Points on other pages keep empty ones.
        s.rects_.assign(static_cast<size_t>(s.Count()), TRect{});
        if (!s.Visible()) continue;
        PageRange pr = Range(s);
        const int zero = valuePos(std::clamp(0.0, lo, hi));
        if (s.Kind() == TSeriesKind::Bar || s.Kind() == TSeriesKind::HorizBar) {
            int extent = horizontal ? plot_.Height() : plot_.Width();
            double slot = static_cast<double>(extent) / std::max(1, slots);
            const double part = s.barWidth_ / 100.0;
            // For a slot of 100 pixels, a width of 80 per cent and two bar series, each bar is 40
            // wide. Around the centre 50 they span 10 to 50 and 50 to 90. A crowded chart still
            // gets bars one pixel wide.
            int bw = std::max(1, static_cast<int>(slot * part / std::max(1, barSeries)));
            for (int i = pr.first; i < pr.last; ++i) {
                int centre = slotCentre(s, i, pr.first);
                int a = centre - static_cast<int>(slot * part / 2) + barIndex * bw;
                int v = valuePos(s.points_[static_cast<size_t>(i)].Y);
                // The smaller end goes first, so a negative value also gives a proper rectangle on
                // the other side of zero. The added 1 leaves a zero value one pixel thick, still
                // visible and clickable.
                TRect r = horizontal ? vcl::Rect(std::min(zero, v), plot_.Top + a, std::max(zero, v) + 1,
                                                 plot_.Top + a + bw)
                                     : vcl::Rect(plot_.Left + a, std::min(zero, v), plot_.Left + a + bw,
                                                 std::max(zero, v) + 1);
                c.Brush().SetStyle(vcl::bsSolid);
                vcl::TColor col = s.ValueColor(i);
                // The 3D look is one darker side face, slanting up and to the right from the bar's
                // right edge.
                if (depth) {
                    c.Brush().SetColor(vcl::Darken(col, 30));
                    c.Polygon({{r.Right, r.Top},
                               {r.Right + depth, r.Top - depth},
                               {r.Right + depth, r.Bottom - depth},
                               {r.Right, r.Bottom}});
                }
                c.Brush().SetColor(col);
                c.Pen().SetColor(vcl::clBlack);
                c.Rectangle(r);
                s.rects_[static_cast<size_t>(i)] = r;
                if (s.marks_) {
                    std::string t = s.MarkText(i);
                    c.Brush().SetStyle(vcl::bsClear);
                    if (horizontal)
                        c.TextOut(r.Right + 3, r.Top + (r.Height() - lineH) / 2, t);
                    else
                        TextCentred(c, r.Left + r.Width() / 2, r.Top - lineH - 1, t);
                }
            }
            // Reached only by visible bar series, so the numbering matches the count in barSeries.
            ++barIndex;
            continue;
        }
        // line and area
        std::vector<vcl::TPoint> pts;
        // Entry k of pts is the point pr.first + k; the loop over the pointers below relies on
        // that.
        for (int i = pr.first; i < pr.last; ++i)
            pts.push_back(
                {plot_.Left + slotCentre(s, i, pr.first), valuePos(s.points_[static_cast<size_t>(i)].Y)});
        vcl::TColor col = s.color_ != clTeeColor ? s.color_ : s.Count() ? s.ValueColor(0) : vcl::clRed;
        if (s.Kind() == TSeriesKind::Area && pts.size() >= 2) {
            // The outline is closed through two corners on the zero line under the last and first
            // points, so values below zero are filled from the other side.
            std::vector<vcl::TPoint> poly = pts;
            poly.push_back({pts.back().X, zero});
            poly.push_back({pts.front().X, zero});
            c.Brush().SetStyle(vcl::bsSolid);
            c.Brush().SetColor(col);
            c.Pen().SetColor(col);
            c.Polygon(poly);
        }
        // A width of 0 draws no line but keeps the pointers and marks.
        if (pts.size() >= 2 && s.lineWidth_ > 0) {
            c.Pen().SetColor(s.Kind() == TSeriesKind::Area ? vcl::clBlack
                             : s.penColor_ != clTeeColor             ? s.penColor_
                                                                     : col);
            c.Pen().SetWidth(s.lineWidth_);
            c.Pen().SetStyle(s.penStyle_);
            c.Polyline(pts);
            // Style and width are put back because the pointers and the next series use the same
            // pen.
            c.Pen().SetStyle(vcl::psSolid);
            c.Pen().SetWidth(1);
        }
        for (size_t k = 0; k < pts.size(); ++k) {
            int i = pr.first + static_cast<int>(k);
            // A box of 7 by 7 pixels around the point. It is stored even when pointers are
            // switched off, so the points of a bare line can still be clicked.
            TRect r = vcl::Rect(pts[k].X - 3, pts[k].Y - 3, pts[k].X + 4, pts[k].Y + 4);
            s.rects_[static_cast<size_t>(i)] = r;
            if (s.pointer_) {
                c.Brush().SetStyle(vcl::bsSolid);
                c.Brush().SetColor(s.ValueColor(i));
                c.Pen().SetColor(vcl::clBlack);
                if (s.pointerStyle_ == spCircle)
                    c.Ellipse(r.Left, r.Top, r.Right, r.Bottom);
                else if (s.pointerStyle_ == spTriangle)
                    c.Polygon(std::vector<vcl::TPoint>{{pts[k].X, r.Top}, {r.Right, r.Bottom}, {r.Left, r.Bottom}});
                else
                    c.Rectangle(r);
            }
            if (s.marks_) {
                c.Brush().SetStyle(vcl::bsClear);
                TextCentred(c, pts[k].X, r.Top - lineH - 1, s.MarkText(i));
            }
        }
    }
}

// The legend is tried before the series, and a hit ends the search even if no handler is set.
// Series are tested last to first, since later ones are painted on top.
void TChart::MouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) {
    vcl::TCustomControl::MouseDown(button, shift, x, y);
    for (size_t i = 0; i < legendRects_.size(); ++i)
        if (legendRects_[i].Contains({x, y})) {
            if (OnClickLegend) OnClickLegend(this, legendItems_[i].first, legendItems_[i].second);
            return;
        }
    for (size_t k = series_.size(); k-- > 0;) {
        int index = series_[k]->Clicked(x, y);
        if (index >= 0) {
            if (OnClickSeries) OnClickSeries(this, series_[k].get(), index, button, shift, x, y);
            return;
        }
    }
}

bool TChart::MouseWheel(vcl::TShiftState shift, int delta, vcl::TPoint pos) {
    if (vcl::TControl::MouseWheel(shift, delta, pos)) return true;
    if (perPage_ > 0) {
        // Turning the wheel down shows the next page. A paged chart consumes the wheel even on its
        // first or last page; without paging it is passed on to the parent.
        SetPage(page_ + (delta < 0 ? 1 : -1));
        return true;
    }
    return Parent() ? Parent()->MouseWheel(shift, delta, pos) : false;
}

void TChart::SaveToPng(const std::string& path) const {
    // Painting stores layout in the chart and its series and so is not const, while exporting
    // leaves the chart's data and settings as they were.
    auto ops = const_cast<TChart*>(this)->PaintToOps();
    print::RenderPng(ops, Width(), Height(), 96, 96, path);
}

void TChart::SaveToSvg(const std::string& path) const {
    auto ops = const_cast<TChart*>(this)->PaintToOps();
    print::RenderSvg(ops, Width(), Height(), 96, path);
}

// A report whose page is exactly the chart, at 96 pixels per inch: 400 pixels become 400 * 25.4 /
// 96 = 105.8 mm.
print::TQRPreparedReport TChart::AsReport() const {
    print::TQRPreparedReport out;
    out.UnitsPerInch = 96;
    out.PageWidth = Width() * 25.4 / 96;
    out.PageHeight = Height() * 25.4 / 96;
    out.Pages.push_back(const_cast<TChart*>(this)->PaintToOps());
    return out;
}

namespace {

// Moves the rectangles, clip areas and both point lists of each operation together; one left
// behind would be drawn or clipped at its old place.
void Shift(print::TDisplayList& ops, int dx, int dy) {
    auto move = [&](vcl::TRect& r) { r.Left += dx, r.Right += dx, r.Top += dy, r.Bottom += dy; };
    for (auto& op : ops) {
        move(op.Rect);
        move(op.Clip);
        for (auto& p : op.Points)
            p.X += dx, p.Y += dy;
        for (auto& p : op.LinePoints)
            p.X += dx, p.Y += dy;
    }
}

} // namespace

// Fits the chart onto a paper page of the given orientation, as large as the margins allow,
// centred and with its proportions kept.
print::TQRPreparedReport TChart::AsReport(print::TPrinterOrientation orientation) const {
    // A zero width or height would make the scale below divide by zero.
    if (Width() <= 0 || Height() <= 0) throw EChartError("The chart has no size to print");
    print::TQRPage page;
    page.Orientation = orientation;
    const double margin = 10;
    const double availW = page.PageWidth() - 2 * margin, availH = page.PageHeight() - 2 * margin;
    const double chartW = Width() * 25.4 / 96, chartH = Height() * 25.4 / 96;
    const double scale = std::min(availW / chartW, availH / chartH);
    print::TQRPreparedReport out;
    out.PageWidth = page.PageWidth();
    out.PageHeight = page.PageHeight();
    // the chart's pixels become units of a resolution at which the chart spans the space it gets
    out.UnitsPerInch = 96.0 / scale;
    const double k = out.UnitsPerInch / 25.4;
    // Margin plus half of the unused space, turned from millimetres into units by k. In that
    // example dx is 21 and dy is 188.
    int dx = static_cast<int>(std::lround((margin + (availW - chartW * scale) / 2) * k));
    int dy = static_cast<int>(std::lround((margin + (availH - chartH * scale) / 2) * k));
    print::TDisplayList ops = const_cast<TChart*>(this)->PaintToOps();
    Shift(ops, dx, dy);
    out.Pages.push_back(std::move(ops));
    return out;
}

// Prints on a page of the chart's own size; the overload with an orientation fits it to paper. An
// empty title falls back to the chart's.
bool TChart::Print(const std::string& title) const {
    return print::PrintReport(AsReport(), title.empty() ? title_ : title);
}

bool TChart::Print(const std::string& title, print::TPrinterOrientation orientation) const {
    return print::PrintReport(AsReport(orientation), title.empty() ? title_ : title);
}

// The chart as a class of the form files: its titles, the legend, the 3D switch and the date axis are
// designed there; its series are made by the screen that fills them.
namespace {
// The constant exists only so that its initialiser runs at program start and registers the class.
// The standard classes are registered first, because the entry names one of them as its parent.
const bool chartRegistered = [] {
    vcl::RegisterStandardClasses();
    vcl::TClassInfo info;
    info.Name = "TChart";
    info.Parent = "TCustomControl";
    info.Create = [](vcl::TComponent* owner) -> vcl::TComponent* { return new TChart(owner); };
    info.IsInstance = [](const vcl::TPersistent& o) { return dynamic_cast<const TChart*>(&o) != nullptr; };
    info.Properties = {
        vcl::StrProp("Title", &TChart::Title, &TChart::SetTitle),
        vcl::StrProp("LeftAxisTitle", &TChart::LeftAxisTitle, &TChart::SetLeftAxisTitle),
        vcl::StrProp("BottomAxisTitle", &TChart::BottomAxisTitle, &TChart::SetBottomAxisTitle),
        vcl::BoolProp("LegendVisible", &TChart::LegendVisible, &TChart::SetLegendVisible, true),
        vcl::BoolProp("View3D", &TChart::View3D, &TChart::SetView3D, false),
        vcl::BoolProp("BottomAxisDateTime", &TChart::BottomAxisDateTime, &TChart::SetBottomAxisDateTime,
                      false),
        vcl::StrProp("DateTimeFormat", &TChart::DateTimeFormat, &TChart::SetDateTimeFormat,
                     std::string("dd.MM.yyyy")),
    };
    vcl::TClassRegistry::Instance().Register(std::move(info));
    return true;
}();
} // namespace

} // namespace chart
