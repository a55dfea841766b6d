#include "textfit/TextFit.h"

#include "qt/Paint.h"
#include "qt/QtApp.h"
#include "vcl/Buttons.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/Forms.h"
#include "vcl/Graphics.h"
#include "vcl/StdCtrls.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <sstream>

// Qt and fontconfig keep caches for the life of the process; the leak checker of the tests that measure
// with real fonts leaves them alone.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libQt6Core.so\nleak:libQt6Gui.so\nleak:libQt6Widgets.so\nleak:libfontconfig.so\n"
           "leak:libfreetype.so\nleak:libglib-2.0.so\n";
}

namespace textfit {

RealFonts::RealFonts() : previous_(vcl::InstallTextMetrics(qt::RealTextMetrics())) {
    qt::InstallIconTheme();
}
RealFonts::~RealFonts() {
    vcl::InstallTextMetrics(previous_);
}

namespace {

using vcl::TControl;

enum class Kind { None, Caption, Button, Tabs, GridTitles };

Kind KindOf(const TControl& c) {
    if (dynamic_cast<const vcl::TCustomTabControl*>(&c)) return Kind::Tabs;
    if (dynamic_cast<const vcl::TDBGridEh*>(&c)) return Kind::GridTitles;
    if (dynamic_cast<const vcl::TCustomCheckBox*>(&c) || dynamic_cast<const vcl::TRadioButton*>(&c) ||
        dynamic_cast<const vcl::TCustomLabel*>(&c))
        return Kind::Caption;
    if (dynamic_cast<const vcl::TButtonControl*>(&c) || dynamic_cast<const vcl::TSpeedButton*>(&c))
        return Kind::Button;
    if (const auto* t = dynamic_cast<const vcl::TToolButton*>(&c))
        return t->Style() == vcl::tbsSeparator || t->Style() == vcl::tbsDivider ? Kind::None : Kind::Button;
    return Kind::None;
}

std::string NameOf(const TControl& c, const TControl& root) {
    std::string path;
    for (const TControl* k = &c; k; k = k->Parent()) {
        if (!k->Name().empty() && k != &root) path = path.empty() ? k->Name() : k->Name() + "." + path;
        if (k == &root) break;
    }
    return path.empty() ? c.ClassName() : path;
}

std::string StripPrefix(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '&' && i + 1 < s.size()) ++i;
        else if (s[i] == '&') continue;
        out += s[i];
    }
    return out;
}

void SetFontOf(vcl::TFont& f, const vcl::TDrawOp& op) {
    f.SetName(op.FontName);
    f.SetSize(op.FontSize);
    f.SetStyle(op.FontStyle);
}

// The pixels a text run lacks in its box: across (start and end), and down when its letters' body
// (ascent) does not show.
int Missing(const vcl::TFont& font, const std::string& text, vcl::TPoint at, const vcl::TRect& box, int orientation) {
    const int w = vcl::TextExtentOf(font, text).cx, ascent = vcl::FontAscent(font);
    // a run turned upright (a vertical grid title) runs along its box's height
    if (orientation == 900 || orientation == 2700) return std::max(0, w - box.Height());
    const int across = std::max({0, box.Left - at.X, at.X + w - box.Right});
    const int down = std::max({0, at.Y + ascent - box.Bottom, box.Top - at.Y});
    return std::max(across, down);
}

struct Run {
    std::string caption;
    int missing = 0;
};

// What a grid's own handler drew in a data cell: the range of operations, the cell, and the text the
// grid itself would have drawn there (the field's, which may be cut like any data cell's).
struct OwnerCell {
    std::size_t first = 0, last = 0;
    vcl::TRect cell;
    std::string data;
};

// Paints a grid with its owner-drawn cells recorded.
std::vector<OwnerCell> PaintGrid(vcl::TDBGridEh& grid, vcl::TCanvas& canvas) {
    std::vector<OwnerCell> cells;
    auto handler = grid.OnDrawColumnCell;
    if (handler)
        grid.OnDrawColumnCell = [&](vcl::TObject* sender, const vcl::TRect& rect, int dataCol, vcl::TColumnEh* column,
                                    vcl::TGridDrawState state) {
            OwnerCell cell{canvas.Ops().size(), 0, rect, {}};
            if (column) {
                vcl::TColCellParamsEh params;
                params.Text = column->DisplayText();
                if (column->OnGetCellParams) column->OnGetCellParams(&grid, false, params);
                cell.data = params.Text;
            }
            handler(sender, rect, dataCol, column, state);
            cell.last = canvas.Ops().size();
            cells.push_back(std::move(cell));
        };
    struct Restore {
        vcl::TDBGridEh& grid;
        vcl::TDBGridEh::TDrawColumnEhCellEvent handler;
        ~Restore() { grid.OnDrawColumnCell = std::move(handler); }
    } restore{grid, handler};
    grid.Paint(canvas);
    return cells;
}

// Narrows box on each side where the part of the control that shows (shown, in its own coordinates) ends
// inside its own bounds: what its parents' edges cut off. A grid's title past its own edge is narrowed only
// where the grid itself is cut.
vcl::TRect NarrowToShown(vcl::TRect box, const vcl::TRect& own, const vcl::TRect& shown) {
    if (shown.Left > own.Left) box.Left = std::max(box.Left, shown.Left);
    if (shown.Top > own.Top) box.Top = std::max(box.Top, shown.Top);
    if (shown.Right < own.Right) box.Right = std::min(box.Right, shown.Right);
    if (shown.Bottom < own.Bottom) box.Bottom = std::min(box.Bottom, shown.Bottom);
    if (box.Right < box.Left) box.Right = box.Left;
    if (box.Bottom < box.Top) box.Bottom = box.Top;
    return box;
}

// The runs of a control's own look (its children are not painted) that do not show whole in the part of
// the control its parents show (shown, in its own coordinates).
std::vector<Run> CutRuns(TControl& c, Kind kind, const vcl::TRect& shown, bool& drawsSomething) {
    vcl::TCanvas canvas;
    const vcl::TRect own{0, 0, c.Width(), c.Height()};
    canvas.SetClipRect(own);
    canvas.SetFont(c.Font());
    std::vector<OwnerCell> ownerCells;
    if (kind == Kind::GridTitles)
        ownerCells = PaintGrid(static_cast<vcl::TDBGridEh&>(c), canvas);
    else
        c.Paint(canvas);
    // a grid's data rows (the first included) start where its titles end, its footers below the rows
    int titleBottom = c.Height(), footerTop = c.Height(), footerBottom = c.Height();
    if (kind == Kind::GridTitles) {
        const auto& grid = static_cast<vcl::TDBGridEh&>(c);
        titleBottom = footerTop = grid.TitleHeight();
        for (int r = 0; r < grid.VisibleRowCount(); ++r) footerTop += grid.RowHeightAt(r);
        footerBottom = footerTop + grid.FooterRowCount() * grid.DefaultRowHeight();
    }
    std::size_t owner = 0; // the owner-drawn cell of the operation, in order
    std::vector<Run> runs;
    drawsSomething = false;
    const auto& ops = canvas.Ops();
    for (std::size_t i = 0; i < ops.size(); ++i) {
        const auto& op = ops[i];
        if (op.Kind == vcl::TDrawKind::Picture) drawsSomething = true;
        if (op.Kind != vcl::TDrawKind::Text && op.Kind != vcl::TDrawKind::DrawText) continue;
        vcl::TRect box = vcl::IntersectRect(own, op.Clip.Right - op.Clip.Left > 0 ? op.Clip : own);
        if (!(op.Flags & vcl::DT_NOCLIP)) box = vcl::IntersectRect(box, op.Rect);
        if (kind == Kind::GridTitles) {
            while (owner < ownerCells.size() && ownerCells[owner].last <= i) ++owner;
            const bool drawnByOwner = owner < ownerCells.size() && ownerCells[owner].first <= i;
            if (drawnByOwner) {
                // a text of the handler's own (a state's name, a mark's label) shows whole in its cell;
                // the field's text clips as the grid's data cells do
                const OwnerCell& cell = ownerCells[owner];
                if (op.Text == cell.data) continue;
                box = op.Kind == vcl::TDrawKind::Text ? cell.cell : vcl::IntersectRect(cell.cell, op.Rect);
            } else if (op.Rect.Top >= footerTop && op.Rect.Bottom <= footerBottom && footerBottom > footerTop) {
                // a footer is measured in its cell, as it shows when its column is scrolled into view
                box = op.Rect;
            } else if (op.Rect.Top >= titleBottom) {
                continue; // the data cells clip by design
            } else {
                // a title is measured in its cell, as it shows when its column is scrolled into view
                box = op.Rect;
            }
        }
        box = NarrowToShown(box, own, shown);
        vcl::TFont font;
        SetFontOf(font, op);
        if (op.Kind == vcl::TDrawKind::Text) {
            if (op.Text.empty()) continue;
            drawsSomething = true;
            const vcl::TPoint at = op.Points.empty() ? vcl::TPoint{op.Rect.Left, op.Rect.Top} : op.Points[0];
            if (int m = Missing(font, op.Text, at, box, op.FontOrientation); m > 0) runs.push_back({op.Text, m});
            continue;
        }
        const std::string full = (op.Flags & vcl::DT_NOPREFIX) ? op.Text : StripPrefix(op.Text);
        std::string shown;
        int missing = 0;
        for (std::size_t i = 0; i < op.Lines.size() && i < op.LinePoints.size(); ++i) {
            if (!op.Lines[i].empty()) drawsSomething = true;
            shown += op.Lines[i];
            missing = std::max(missing, Missing(font, op.Lines[i], op.LinePoints[i], box, op.FontOrientation));
        }
        // a run shortened to an ellipsis lacks what it left out
        if ((op.Flags & vcl::DT_SINGLELINE) && !shown.empty() && shown != full)
            missing = std::max(missing, vcl::TextExtentOf(font, full).cx - box.Width());
        if (missing > 0 && !full.empty()) runs.push_back({full, missing});
    }
    return runs;
}

// The part of a child that its parent shows, in the child's coordinates: the parent's shown part within its
// client area, as the screen clips children; a scroll box brings what lies past its edge into view along a
// bar it may show, so it cuts nothing across that bar.
vcl::TRect ShownPartOf(const TControl& child, const vcl::TWinControl& parent, const vcl::TRect& parentShown) {
    const vcl::TRect cr = parent.ClientRect();
    const vcl::TPoint off = parent.ClientOffset();
    vcl::TRect area = vcl::IntersectRect(parentShown, vcl::Bounds(off.X, off.Y, cr.Width(), cr.Height()));
    if (auto* box = dynamic_cast<const vcl::TScrollBox*>(&parent)) {
        auto& scrolling = const_cast<vcl::TScrollBox&>(*box);
        constexpr int far = 1 << 20;
        if (scrolling.HorzScrollBar().Visible()) area.Left = -far, area.Right = far;
        if (scrolling.VertScrollBar().Visible()) area.Top = -far, area.Bottom = far;
    }
    const vcl::TRect inChild = vcl::OffsetRect(area, -(off.X + child.Left()), -(off.Y + child.Top()));
    return vcl::IntersectRect(inChild, {0, 0, child.Width(), child.Height()});
}

void Walk(TControl& c, const TControl& root, const vcl::TRect& shown, Report& report) {
    // the root is looked at as if shown (tests seldom show their windows); below it what is hidden is not
    if (&c != &root && !c.Visible()) return;
    if (const Kind kind = KindOf(c); kind != Kind::None && c.Width() > 0 && c.Height() > 0) {
        bool draws = false;
        for (auto& run : CutRuns(c, kind, shown, draws))
            report.cut.push_back({NameOf(c, root), run.caption, run.missing});
        if (kind == Kind::Button && !draws) report.blank.push_back({NameOf(c, root), "", 0});
    }
    if (auto* w = dynamic_cast<vcl::TWinControl*>(&c))
        for (int i = 0; i < w->ControlCount(); ++i) {
            TControl& child = *w->Controls(i);
            Walk(child, root, ShownPartOf(child, *w, shown), report);
        }
}

} // namespace

void SavePicture(const vcl::TControl& root, const std::string& file) {
    auto& c = const_cast<vcl::TControl&>(root);
    vcl::TCanvas canvas;
    canvas.SetClipRect({0, 0, c.Width(), c.Height()});
    const bool shown = c.Visible();
    c.SetVisible(true); // the root as if shown, as CutCaptions looks at it
    c.PaintTo(canvas, 0, 0);
    c.SetVisible(shown);
    QImage image(std::max(1, c.Width()), std::max(1, c.Height()), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        qt::detail::PaintOps(painter, canvas.Ops());
    }
    image.save(QString::fromStdString(file), "PNG");
}

Report CutCaptions(const vcl::TControl& root) {
    if (const char* folder = std::getenv("CORVALT_TEXTFIT_PICTURES"); folder && *folder) {
        static std::atomic<int> n{0};
        SavePicture(root, std::string(folder) + "/" + (root.Name().empty() ? root.ClassName() : root.Name()) + "-" +
                              std::to_string(++n) + ".png");
    }
    Report report;
    Walk(const_cast<vcl::TControl&>(root), root, {0, 0, root.Width(), root.Height()}, report);
    return report;
}

std::string Describe(const std::vector<Cut>& cuts) {
    std::ostringstream out;
    for (const auto& c : cuts) {
        if (c.caption.empty() && c.missing == 0)
            out << c.control << ": neither caption nor picture\n";
        else
            out << c.control << ": \"" << c.caption << "\" lacks " << c.missing << " px\n";
    }
    return out.str();
}

} // namespace textfit
