/*
 * Lays out banded reports as recorded pages and sends them to PDF, PNG, a preview or a printer.
 * Elements join bands and bands join a report through pointers in both directions, which
 * destructors and setters keep in step. Sizes are held in millimetres and turned into canvas units
 * for measuring and drawing. Prepare runs a Layout, which walks the dataset or a repeat count,
 * sizes each band, breaks pages and has the elements print themselves. A second run follows when
 * an element shows the page count, which is known only after the first.
 */
#include "print/QuickRep.h"

#include <algorithm>
#include <utility>
#include <cmath>
#include <filesystem>
#include <unistd.h>

#include "data/TDataSet.h"
#include "os/Paths.h"
#include "os/Process.h"
#include "print/RichText.h"
#include "rtl/DateTime.h"
#include "rtl/Strings.h"
#include "vcl/ComponentStream.h"
#include "vcl/TypInfo.h"

namespace print {

using vcl::TCanvas;
using vcl::TRect;

int MmToUnits(double mm) {
    return static_cast<int>(std::lround(mm * kUnitsPerMm));
}
double UnitsToMm(int units) {
    return units / kUnitsPerMm;
}
double PixelsToMm(double px) {
    return px * 25.4 / 96.0;
}
// Uses 96 pixels to the inch, as PixelsToMm does: 10 mm is 37.795 pixels and becomes 38.
int MmToPixels(double mm) {
    return static_cast<int>(std::lround(mm * 96.0 / 25.4));
}

// Copies the settings one by one, so a setting added to TQRPage has to be added here too or
// assignment leaves it out.
TQRPage& TQRPage::operator=(const TQRPage& o) {
    PaperSize = o.PaperSize;
    Orientation = o.Orientation;
    Width = o.Width;
    Height = o.Height;
    LeftMargin = o.LeftMargin;
    TopMargin = o.TopMargin;
    RightMargin = o.RightMargin;
    BottomMargin = o.BottomMargin;
    Columns = o.Columns;
    ColumnSpace = o.ColumnSpace;
    return *this;
}

// A named paper size wins over Width and Height, which count only for a size other than A4 and A5.
// They are portrait measures: 100 by 200 in landscape gives a page 200 wide and 100 high.
double TQRPage::PageWidth() const {
    double w = PaperSize == A4 ? 210 : PaperSize == A5 ? 148 : Width;
    double h = PaperSize == A4 ? 297 : PaperSize == A5 ? 210 : Height;
    return Orientation == poPortrait ? w : h;
}
double TQRPage::PageHeight() const {
    double w = PaperSize == A4 ? 210 : PaperSize == A5 ? 148 : Width;
    double h = PaperSize == A4 ? 297 : PaperSize == A5 ? 210 : Height;
    return Orientation == poPortrait ? h : w;
}

// ---- printable elements

namespace {

// The built-in metric is in 96 dpi pixels; pages are in 254 units per inch.
int ScaleUnits(int px) {
    // A height of 12 pixels gives 12 * 254 / 96 = 31.75 and so 32 units.
    return static_cast<int>(std::lround(px * kUnitsPerInch / 96.0));
}
int TextWidthUnits(const vcl::TFont& font, const std::string& s) {
    return ScaleUnits(vcl::TextExtentOf(font, s).cx);
}
int LineHeightUnits(const vcl::TFont& font) {
    return ScaleUnits(vcl::FontLineHeight(font));
}

// Splits at line feeds, drops a carriage return at the end of a paragraph and, with wrap, fills
// lines word by word. Even empty text gives one line, so a caller can multiply the count by the
// line height. A line feed at the very end adds an empty last line.
std::vector<std::string> WrapText(const vcl::TFont& font, const std::string& text, int width, bool wrap) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= text.size()) {
        size_t nl = text.find('\n', start);
        std::string para = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        if (!para.empty() && para.back() == '\r') para.pop_back();
        if (!wrap) {
            out.push_back(para);
        } else {
            std::string line;
            size_t i = 0;
            while (i <= para.size()) {
                size_t sp = para.find(' ', i);
                std::string word = para.substr(i, sp == std::string::npos ? std::string::npos : sp - i);
                std::string candidate = line.empty() ? word : line + " " + word;
                // The test needs a line that already holds something, so a word wider than the
                // column gets a line to itself and is not broken. Double spaces make empty words,
                // which keeps both spaces inside a line.
                if (!line.empty() && TextWidthUnits(font, candidate) > width) {
                    out.push_back(line);
                    line = word;
                } else {
                    line = candidate;
                }
                if (sp == std::string::npos) break;
                i = sp + 1;
            }
            out.push_back(line);
        }
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return out;
}

} // namespace

// An element owned by a band joins it at once; with another owner it stays outside until SetBand
// or SetParentComponent is called. Registering here, as bands and reports also do, makes the
// classes known by name before CopyTo looks one up.
TQRPrintable::TQRPrintable(vcl::TComponent* owner) : vcl::TComponent(owner) {
    RegisterReportClasses();
    if (auto* band = dynamic_cast<TQRBand*>(owner)) SetBand(band);
}

// Leaves the band's list, so the band keeps no pointer to a deleted element.
TQRPrintable::~TQRPrintable() {
    Destroying();
    SetBand(nullptr);
}

// Keeps both sides in step: out of the old band's list, then onto the end of the new one's. That
// list is also the drawing order, so a later element covers an earlier one. Passing the current
// band changes nothing, position included.
void TQRPrintable::SetBand(TQRBand* band) {
    if (band == band_) return;
    if (band_) {
        auto& v = band_->elements_;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
    band_ = band;
    if (band_) {
        band_->elements_.push_back(this);
        holder_ = nullptr;
    }
}

// A parent that is not a band is just remembered for GetParentComponent. Such an element is in no
// band, and the layout, which goes from band to band, does not reach it.
void TQRPrintable::SetParentComponent(vcl::TComponent* parent) {
    if (auto* band = dynamic_cast<TQRBand*>(parent)) {
        SetBand(band);
    } else {
        SetBand(nullptr);
        holder_ = parent;
    }
}

vcl::TComponent* TQRPrintable::GetParentComponent() const {
    if (band_) return band_;
    return holder_.get();
}

// The check comes before the first assignment, so a refused call leaves the old bounds whole.
void TQRPrintable::SetBounds(double left, double top, double width, double height) {
    if (width < 0 || height < 0) throw EReportError("Element size cannot be negative");
    size_.Left = left;
    size_.Top = top;
    size_.Width = width;
    size_.Height = height;
}

void TQRPrintable::SetFrame(bool v) {
    frame_.DrawTop = frame_.DrawBottom = frame_.DrawLeft = frame_.DrawRight = v;
}

// Gives the designed height, whatever the width. Elements whose text can grow override this and
// come back to it when AutoStretch is off.
int TQRPrintable::StretchHeight(int, const TQRPrintContext&) {
    return MmToUnits(Height());
}

int TQRPrintable::TextHeight(const std::string& text, int widthUnits, bool wordWrap) const {
    return static_cast<int>(WrapText(font_, text, widthUnits, wordWrap).size()) * LineHeightUnits(font_);
}

// False says that there is no text to measure: LineBottoms then returns an empty list and
// NaturalWidth returns -1.
bool TQRPrintable::TextContent(std::string&, bool&) {
    return false;
}

// Gives the lower edge of each line from the top of the text: three lines of 40 units give 40, 80
// and 120. PrintSplit cuts a band at these values, so they must match the steps PrintText takes
// from line to line.
std::vector<int> TQRPrintable::LineBottoms(int widthUnits, const TQRPrintContext&) {
    std::string text;
    bool wrap = false;
    if (!TextContent(text, wrap)) return {};
    const int n = static_cast<int>(WrapText(font_, text, widthUnits, wrap).size());
    const int lh = LineHeightUnits(font_);
    std::vector<int> out;
    for (int i = 1; i <= n; ++i)
        out.push_back(i * lh);
    return out;
}

// The widest line without wrapping, or -1 when there is no text or it wraps, since wrapped text
// takes its width from the element. PlaceElement keeps the designed width on a negative result.
int TQRPrintable::NaturalWidth(const TQRPrintContext&) {
    std::string text;
    bool wrap = false;
    if (!TextContent(text, wrap) || wrap) return -1;
    int w = 0;
    for (const auto& line : WrapText(font_, text, 0, false))
        w = std::max(w, TextWidthUnits(font_, line));
    return w + 1; // the text's last pixel stays inside the clip
}

// Limits printing to the part of the content between from and to, in units from its top. The
// window stays until ClearPrintWindow, so PrintSplit clears it after each part.
void TQRPrintable::SetPrintWindow(int from, int to) {
    winFrom_ = from;
    winTo_ = to;
    windowed_ = true;
}

void TQRPrintable::ClearPrintWindow() {
    winFrom_ = 0;
    winTo_ = 1 << 30;
    windowed_ = false;
}

void TQRPrintable::PrintFrame(TCanvas& canvas, const TRect& r) const {
    if (!frame_.Any()) return;
    canvas.Pen().SetColor(frame_.Color);
    canvas.Pen().SetStyle(vcl::psSolid);
    // A width of 1 gives 254 / 96 * 0.75 = 1.98 and so a pen of 2 units; the lower limit keeps a
    // very thin frame from vanishing.
    canvas.Pen().SetWidth(
        std::max(1, static_cast<int>(std::lround(frame_.Width * kUnitsPerInch / 96.0 * 0.75))));
    // Four sides go out as one rectangle. Its brush must be clear, because the frame is drawn
    // after the content and would otherwise paint over it.
    if (frame_.DrawTop && frame_.DrawBottom && frame_.DrawLeft && frame_.DrawRight) {
        canvas.Brush().SetStyle(vcl::bsClear);
        canvas.Rectangle(r);
        return;
    }
    auto line = [&](int x1, int y1, int x2, int y2) {
        canvas.MoveTo(x1, y1);
        canvas.LineTo(x2, y2);
    };
    if (frame_.DrawTop) line(r.Left, r.Top, r.Right, r.Top);
    if (frame_.DrawBottom) line(r.Left, r.Bottom, r.Right, r.Bottom);
    if (frame_.DrawLeft) line(r.Left, r.Top, r.Left, r.Bottom);
    if (frame_.DrawRight) line(r.Right, r.Top, r.Right, r.Bottom);
}

// The handler may change the text or refuse it, and a refusal leaves out the frame too. Sizes were
// measured before this call, so a longer text from the handler does not enlarge the element, and
// lines that start below r are not drawn.
void TQRPrintable::PrintText(TCanvas& canvas, const TRect& r, std::string text, bool wordWrap) {
    bool print = true;
    if (OnPrint) OnPrint(this, text, print);
    if (!print) return;
    canvas.SetFont(font_);
    canvas.Brush().SetStyle(vcl::bsClear);
    const int lh = LineHeightUnits(font_);
    auto lines = WrapText(font_, text, r.Width(), wordWrap);
    int offset = 0; // of the line in the content
    for (const auto& line : lines) {
        const int lineTop = offset;
        offset += lh;
        // Lines above winFrom_ were printed with an earlier part. With lines of 40 units, the
        // window 80 to 160 prints the third and fourth line, at 0 and 40 below r.Top. Without a
        // window a line that starts inside r is drawn even if it ends below, clipped by TextRect.
        if (lineTop < winFrom_) continue;
        if (windowed_ && lineTop + lh > winTo_) break;
        const int y = r.Top + lineTop - winFrom_;
        if (y >= r.Bottom) break;
        int w = TextWidthUnits(font_, line);
        int x = alignment_ == vcl::taRightJustify ? r.Right - w
                : alignment_ == vcl::taCenter     ? r.Left + (r.Width() - w) / 2
                                                  : r.Left;
        canvas.TextRect(r, x, y, line);
    }
    PrintFrame(canvas, r);
}

// Writes the element to a stream node and reads it into a new object of the same class, so
// streamed properties need no list here. The copy is owned by the band, or by this element's owner
// when band is null.
TQRPrintable* TQRPrintable::CopyTo(TQRBand* band, const std::string& name) const {
    vcl::TStreamNode node = vcl::WriteComponentNode(this);
    // Cleared so that the copy carries the name passed in, or none, instead of the original's.
    node.Name.clear();
    node.Children.clear();
    const vcl::TClassInfo& cls = vcl::FindClass(node.ClassName);
    if (!cls.Create) throw EReportError("Element class " + node.ClassName + " cannot be created");
    vcl::TComponent* made = cls.Create(band ? static_cast<vcl::TComponent*>(band) : Owner());
    auto* copy = dynamic_cast<TQRPrintable*>(made);
    if (!copy) {
        delete made;
        throw EReportError("Element class " + node.ClassName + " is not a report element");
    }
    // Setting the name and reading properties can throw; a half-filled copy is then deleted and
    // does not stay behind in its owner and band.
    try {
        if (!name.empty()) copy->SetName(name);
        vcl::ReadComponent(node, copy);
        if (band) copy->SetBand(band);
    } catch (...) {
        delete copy;
        throw;
    }
    // datasets are links, not stream properties
    if (auto* from = dynamic_cast<const TQRDBText*>(this))
        static_cast<TQRDBText*>(copy)->SetDataSet(from->DataSet());
    // The copy was made from this object's class name, which is why a static_cast is enough once
    // the cast of this has succeeded. An element class with a dataset link but no line here would
    // yield copies that use the report's dataset.
    if (auto* from = dynamic_cast<const TQRBarcode*>(this))
        static_cast<TQRBarcode*>(copy)->SetDataSet(from->DataSet());
    if (auto* from = dynamic_cast<const TQRDBImage*>(this))
        static_cast<TQRDBImage*>(copy)->SetDataSet(from->DataSet());
    if (auto* from = dynamic_cast<const TQRRichText*>(this))
        static_cast<TQRRichText*>(copy)->SetDataSet(from->DataSet());
    if (auto* from = dynamic_cast<const TQRExpr*>(this))
        static_cast<TQRExpr*>(copy)->SetDataSet(from->DataSet());
    return copy;
}

namespace {

// The dataset of a data element: its own, else its report's.
data::TDataSet* DataSetOf(const TQRPrintable& e, data::TDataSet* own) {
    // Null comes back when neither the element nor its report has a dataset; the callers raise an
    // error with the element's name if they need a field.
    if (own) return own;
    if (e.Band() && e.Band()->Report()) return e.Band()->Report()->DataSet();
    return nullptr;
}

} // namespace

void TQRLabel::PrintTo(TCanvas& canvas, const TRect& r, const TQRPrintContext&) {
    PrintText(canvas, r, caption_, wordWrap_);
}

bool TQRLabel::TextContent(std::string& text, bool& wordWrap) {
    text = caption_;
    wordWrap = wordWrap_;
    return true;
}

int TQRLabel::StretchHeight(int widthUnits, const TQRPrintContext& ctx) {
    if (!AutoStretch()) return TQRPrintable::StretchHeight(widthUnits, ctx);
    return TextHeight(caption_, widthUnits, wordWrap_);
}

// A null field gives empty text whatever the mask says. The mask is read as a date format for date
// and time types and as a number format for the numeric types listed; for other types it is
// ignored.
std::string TQRDBText::FieldText() const {
    data::TDataSet* ds = DataSetOf(*this, dataSet_);
    if (!ds) throw EReportError("Element " + Name() + " has no dataset");
    const data::TField& f = ds->FieldByName(field_);
    if (f.IsNull()) return {};
    if (!mask_.empty()) {
        switch (f.DataType()) {
        case data::TFieldType::ftDate:
        case data::TFieldType::ftTime:
        case data::TFieldType::ftDateTime:
            return rtl::FormatDateTime(mask_, f.AsDateTime());
        case data::TFieldType::ftSmallint:
        case data::TFieldType::ftInteger:
        case data::TFieldType::ftWord:
        case data::TFieldType::ftFloat:
        case data::TFieldType::ftCurrency:
        case data::TFieldType::ftBCD:
            return rtl::FormatFloat(mask_, f.AsFloat());
        default:
            break;
        }
    }
    return f.DisplayText();
}

void TQRDBText::PrintTo(TCanvas& canvas, const TRect& r, const TQRPrintContext&) {
    PrintText(canvas, r, FieldText(), wordWrap_);
}

bool TQRDBText::TextContent(std::string& text, bool& wordWrap) {
    text = FieldText();
    wordWrap = wordWrap_;
    return true;
}

int TQRDBText::StretchHeight(int widthUnits, const TQRPrintContext& ctx) {
    if (!AutoStretch()) return TQRPrintable::StretchHeight(widthUnits, ctx);
    return TextHeight(FieldText(), widthUnits, wordWrap_);
}

namespace {
// Line feeds go between the lines and not after the last, so WrapText adds no empty line at the
// end.
std::string JoinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i)
        text += (i ? "\n" : "") + lines[i];
    return text;
}
} // namespace

void TQRMemo::PrintTo(TCanvas& canvas, const TRect& r, const TQRPrintContext&) {
    PrintText(canvas, r, JoinLines(lines_), wordWrap_);
}

bool TQRMemo::TextContent(std::string& text, bool& wordWrap) {
    text = JoinLines(lines_);
    wordWrap = wordWrap_;
    return true;
}

int TQRMemo::StretchHeight(int widthUnits, const TQRPrintContext& ctx) {
    if (!AutoStretch()) return TQRPrintable::StretchHeight(widthUnits, ctx);
    return TextHeight(JoinLines(lines_), widthUnits, wordWrap_);
}

void TQRShape::PrintTo(TCanvas& canvas, const TRect& r, const TQRPrintContext&) {
    canvas.Pen().Assign(pen_);
    canvas.Brush().Assign(brush_);
    switch (shape_) {
    case qrsRectangle:
        canvas.Rectangle(r);
        break;
    case qrsRoundRect:
        // Both corner measures are a quarter of the shorter side, so the corners of a long shape
        // stay round.
        canvas.RoundRect(r.Left, r.Top, r.Right, r.Bottom, std::min(r.Width(), r.Height()) / 4,
                         std::min(r.Width(), r.Height()) / 4);
        break;
    case qrsCircle:
        canvas.Ellipse(r);
        break;
    case qrsHorLine:
        canvas.MoveTo(r.Left, r.Top + r.Height() / 2);
        canvas.LineTo(r.Right, r.Top + r.Height() / 2);
        break;
    case qrsVertLine:
        canvas.MoveTo(r.Left + r.Width() / 2, r.Top);
        canvas.LineTo(r.Left + r.Width() / 2, r.Bottom);
        break;
    case qrsTopAndBottom:
        canvas.MoveTo(r.Left, r.Top);
        canvas.LineTo(r.Right, r.Top);
        canvas.MoveTo(r.Left, r.Bottom);
        canvas.LineTo(r.Right, r.Bottom);
        break;
    }
}

// An empty picture draws nothing, not even the frame. Without stretching, the picture keeps its
// size at 96 dpi, so 96 pixels take 254 units; one larger than r reaches beyond it, as no clipping
// is set here.
void TQRImage::DrawPicture(TCanvas& canvas, const TRect& r, const vcl::TPicture& picture) const {
    if (!picture.Graphic() || picture.Graphic()->Empty()) return;
    if (stretch_) {
        canvas.StretchDraw(r, picture.Graphic());
    } else {
        int w = ScaleUnits(picture.Width()), h = ScaleUnits(picture.Height());
        int x = center_ ? r.Left + (r.Width() - w) / 2 : r.Left;
        int y = center_ ? r.Top + (r.Height() - h) / 2 : r.Top;
        canvas.StretchDraw(vcl::Bounds(x, y, w, h), picture.Graphic());
    }
    PrintFrame(canvas, r);
}

void TQRImage::PrintTo(TCanvas& canvas, const TRect& r, const TQRPrintContext&) {
    DrawPicture(canvas, r, picture_);
}

// The bytes are decoded anew at each print, so the picture follows the current record. A null or
// empty field leaves the place blank, without a frame.
void TQRDBImage::PrintTo(TCanvas& canvas, const TRect& r, const TQRPrintContext&) {
    data::TDataSet* ds = DataSetOf(*this, dataSet_);
    if (!ds) throw EReportError("Element " + Name() + " has no dataset");
    const data::TField& f = ds->FieldByName(field_);
    if (f.IsNull()) return;
    std::string bytes = f.AsBytes();
    if (bytes.empty()) return;
    vcl::TPicture pic;
    pic.LoadFromBytes(bytes);
    DrawPicture(canvas, r, pic);
}

// A field name takes precedence; the fixed text is used only while no field is set.
std::string TQRBarcode::CodeText() const {
    if (!field_.empty()) {
        data::TDataSet* ds = DataSetOf(*this, dataSet_);
        if (!ds) throw EReportError("Element " + Name() + " has no dataset");
        return ds->FieldByName(field_).AsString();
    }
    return text_;
}

void TQRBarcode::PrintTo(TCanvas& canvas, const TRect& r, const TQRPrintContext&) {
    std::string text = CodeText();
    bool print = true;
    if (OnPrint) OnPrint(this, text, print);
    // Empty text, from the field or from the handler, leaves the place blank, whereas
    // EncodeBarcode would throw on it.
    if (!print || text.empty()) return;
    TBarcodeStyle style;
    // 0 asks DrawBarcode to fit the symbol to r. A set width that rounds down to 0 is raised to 1,
    // so it is not taken for that request.
    style.ModuleWidth = module_ > 0 ? std::max(1, MmToUnits(module_)) : 0;
    style.ShowText = showText_;
    // Without a background fill, whatever was drawn earlier under the code stays visible between
    // the bars.
    style.Background = vcl::clNone;
    style.Font.Assign(Font());
    style.TextScale = kUnitsPerInch / 96.0;
    TBarcodeSymbol sym = EncodeBarcode(kind_, text);
    DrawBarcode(canvas, r, sym, style);
}

// Draws the code at the element's size on a bitmap: 50 mm at 300 dpi is 50 * 11.811 = 590.55 and
// so 591 pixels. Unlike PrintTo it paints white behind the code, does not call OnPrint and lets
// empty text raise the encoder's error.
void TQRBarcode::SaveToPicture(vcl::TPicture& picture, double dpi) const {
    if (dpi < 24 || dpi > 2400) throw EReportError("Resolution out of range");
    const double k = dpi / 25.4; // pixels per millimetre
    const int w = std::max(1, static_cast<int>(std::lround(Width() * k)));
    const int h = std::max(1, static_cast<int>(std::lround(Height() * k)));
    vcl::TBitmap bmp;
    bmp.SetSize(w, h);
    vcl::TCanvas& c = bmp.Canvas();
    c.Brush().SetStyle(vcl::bsSolid);
    c.Brush().SetColor(vcl::clWhite);
    c.FillRect(vcl::Rect(0, 0, w, h));
    TBarcodeStyle style;
    style.ModuleWidth = module_ > 0 ? std::max(1, static_cast<int>(std::lround(module_ * k))) : 0;
    style.ShowText = showText_;
    style.Font.Assign(Font());
    style.TextScale = dpi / 96.0;
    DrawBarcode(c, vcl::Rect(0, 0, w, h), EncodeBarcode(kind_, CodeText()), style);
    picture.SetGraphic(&bmp);
}

std::string TQRSysData::ValueText(const TQRPrintContext& ctx) const {
    // Taken from the report and not from the clock, so the first and the last page show the same
    // moment.
    rtl::TDateTime now(ctx.Report ? ctx.Report->PrintDate() : 0);
    switch (data_) {
    case qrsPageNumber:
        return std::to_string(ctx.PageNumber);
    case qrsDate:
        return rtl::FormatDateTime("dd.mm.yyyy", now);
    case qrsTime:
        return rtl::FormatDateTime("hh:nn:ss", now);
    case qrsDateTime:
        return rtl::FormatDateTime("dd.mm.yyyy hh:nn:ss", now);
    case qrsDetailNo:
        return std::to_string(ctx.DetailNo);
    case qrsReportTitle:
        return ctx.Report ? ctx.Report->ReportTitle() : std::string();
    // Still 0 in the first layout pass; Prepare starts a second pass with the real number when an
    // element needs it.
    case qrsPageCount:
        return std::to_string(ctx.PageCount);
    case qrsPageNumberOfCount:
        return std::to_string(ctx.PageNumber) + ofText_ + std::to_string(ctx.PageCount);
    }
    return {};
}

// TextContent has no access to the context, and here the width depends on it: page 100 needs more
// room than page 9.
int TQRSysData::NaturalWidth(const TQRPrintContext& ctx) {
    return TextWidthUnits(Font(), text_ + ValueText(ctx)) + 1;
}

void TQRSysData::PrintTo(TCanvas& canvas, const TRect& r, const TQRPrintContext& ctx) {
    PrintText(canvas, r, text_ + ValueText(ctx), false);
}

// ---- expressions

struct TQRExpr::Term {
    enum Kind { Text, Number, Field, Func, Aggregate } kind = Text;
    // An aggregate keeps its function and field here with a colon between them, such as SUM:PRICE,
    // or COUNT: when it has no field.
    std::string text; // literal text, field or function name (upper case for functions)
    double number = 0;
    // aggregates
    double sum = 0, min = 0, max = 0;
    // Values taken in so far, or records for COUNT without a field. 0 also tells Accumulate that
    // min and max hold nothing yet.
    int count = 0;
};

namespace {

std::string Upper(std::string s) {
    // toupper is undefined for negative values, which bytes of UTF-8 text can be, hence the cast
    // to unsigned char.
    for (auto& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

bool IsAggregate(const std::string& f) {
    return f == "SUM" || f == "AVERAGE" || f == "AVG" || f == "MIN" || f == "MAX" || f == "COUNT";
}
bool IsFunction(const std::string& f) {
    return f == "PAGENUMBER" || f == "PAGECOUNT" || f == "COLUMNNUMBER" || f == "DETAILNO" ||
           f == "REPORTTITLE" || f == "DATE" || f == "TIME";
}

// Reads terms joined by plus signs. 'Total ' + SUM(q.PRICE) gives a Text term and an Aggregate
// term with the text SUM:PRICE. Blank input gives no terms, but a plus at the end is an error,
// because each round of the loop requires a term.
std::vector<TQRExpr::Term> ParseExpr(const std::string& s) {
    std::vector<TQRExpr::Term> out;
    size_t i = 0;
    auto skip = [&] {
        while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i])))
            ++i;
    };
    auto bad = [&](const std::string& why) { return EReportError("Bad expression \"" + s + "\": " + why); };
    skip();
    if (i == s.size()) return out;
    for (;;) {
        skip();
        if (i >= s.size()) throw bad("a term is missing");
        TQRExpr::Term t;
        char c = s[i];
        if (c == '\'') {
            ++i;
            for (;;) {
                if (i >= s.size()) throw bad("unclosed quote");
                if (s[i] == '\'') {
                    // Two quotes in a row inside a literal stand for one, so 'it''s' reads as
                    // it's.
                    if (i + 1 < s.size() && s[i + 1] == '\'') {
                        t.text += '\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                t.text += s[i++];
            }
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            size_t start = i;
            while (i < s.size() && (std::isdigit(static_cast<unsigned char>(s[i])) || s[i] == '.'))
                ++i;
            t.kind = TQRExpr::Term::Number;
            t.number = std::strtod(s.substr(start, i - start).c_str(), nullptr);
        } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_' ||
                   static_cast<unsigned char>(c) >= 0x80) {
            size_t start = i;
            // Bytes from 0x80 up count as letters, so a field name in UTF-8 is read whole.
            while (i < s.size() && (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '_' ||
                                    s[i] == '.' || static_cast<unsigned char>(s[i]) >= 0x80))
                ++i;
            std::string name = s.substr(start, i - start);
            // a dataset prefix ("qKartSee.IDKART") names the field
            if (auto dot = name.rfind('.'); dot != std::string::npos) name = name.substr(dot + 1);
            std::string up = Upper(name);
            skip();
            if (i < s.size() && s[i] == '(') {
                ++i;
                skip();
                std::string arg;
                // The argument runs to the first closing bracket, so calls cannot be nested.
                // Spaces around it are dropped and a dataset prefix is cut off, as for a plain
                // field.
                while (i < s.size() && s[i] != ')')
                    arg += s[i++];
                if (i >= s.size()) throw bad("unclosed bracket");
                ++i;
                while (!arg.empty() && std::isspace(static_cast<unsigned char>(arg.back())))
                    arg.pop_back();
                if (auto dot = arg.rfind('.'); dot != std::string::npos) arg = arg.substr(dot + 1);
                if (IsAggregate(up)) {
                    if (arg.empty() && up != "COUNT") throw bad(up + " needs a field");
                    t.kind = TQRExpr::Term::Aggregate;
                    // Only the function name is put in upper case; the field keeps the spelling it
                    // was written with.
                    t.text = up + ":" + arg;
                } else if (IsFunction(up) && arg.empty()) {
                    t.kind = TQRExpr::Term::Func;
                    t.text = up;
                } else {
                    throw bad("unknown function " + name);
                }
            } else if (IsAggregate(up) && up == "COUNT") {
                // COUNT may stand without brackets. The other aggregate names then fall through
                // and are read as fields, while a bare function name such as DATE wins over a
                // field of that name.
                t.kind = TQRExpr::Term::Aggregate;
                t.text = "COUNT:";
            } else if (IsFunction(up)) {
                t.kind = TQRExpr::Term::Func;
                t.text = up;
            } else {
                t.kind = TQRExpr::Term::Field;
                t.text = name;
            }
        } else {
            throw bad(std::string("unexpected ") + c);
        }
        out.push_back(std::move(t));
        skip();
        if (i >= s.size()) break;
        if (s[i] != '+') throw bad(std::string("unexpected ") + s[i]);
        ++i;
    }
    return out;
}

// Decides in ValueText whether a field can be added up or is joined as text.
bool NumericField(const data::TField& f) {
    switch (f.DataType()) {
    case data::TFieldType::ftSmallint:
    case data::TFieldType::ftInteger:
    case data::TFieldType::ftWord:
    case data::TFieldType::ftFloat:
    case data::TFieldType::ftCurrency:
    case data::TFieldType::ftBCD:
    case data::TFieldType::ftAutoInc:
    case data::TFieldType::ftLargeint:
        return true;
    default:
        return false;
    }
}

// Without a mask the number shows up to ten decimals and no trailing zeros: 2.50 prints as 2.5.
std::string NumberText(double v, const std::string& mask) {
    if (!mask.empty()) return rtl::FormatFloat(mask, v);
    return rtl::FormatFloat("0.##########", v);
}

} // namespace

TQRExpr::TQRExpr(vcl::TComponent* owner) : TQRPrintable(owner) {}
TQRExpr::~TQRExpr() = default;

// Parses before storing anything, so a bad expression throws and leaves the old terms and the old
// text in place.
void TQRExpr::SetExpression(std::string v) {
    terms_ = ParseExpr(v);
    expr_ = std::move(v);
}

bool TQRExpr::NeedsPageCount() const {
    for (auto& t : terms_)
        if (t.kind == Term::Func && t.text == "PAGECOUNT") return true;
    return false;
}

void TQRExpr::Reset() {
    for (auto& t : terms_)
        t.sum = t.min = t.max = 0, t.count = 0;
}

// Called once per detail record before the detail bands print, so a running total includes the
// record beside it. Null fields are passed over and do not enter the divisor of an average: 10,
// null and 20 average to 15.
void TQRExpr::Accumulate() {
    data::TDataSet* ds = DataSetOf(*this, dataSet_);
    for (auto& t : terms_) {
        if (t.kind != Term::Aggregate) continue;
        std::string field = t.text.substr(t.text.find(':') + 1);
        // COUNT without a field asks for no dataset, so it also works in a report driven by
        // RepeatCount.
        if (field.empty()) {
            ++t.count;
            continue;
        }
        if (!ds) throw EReportError("Element " + Name() + " has no dataset");
        const data::TField& f = ds->FieldByName(field);
        if (f.IsNull()) continue;
        double v = f.AsFloat();
        // The first value replaces the zeros from Reset; otherwise the minimum of 5 and 8 would
        // come out as 0.
        if (t.count == 0) t.min = t.max = v;
        t.min = std::min(t.min, v);
        t.max = std::max(t.max, v);
        t.sum += v;
        ++t.count;
    }
}

// Works through the terms from left to right. Numbers are added until the first text appears; from
// then on everything is joined. So 1 + 2 + ' pcs' gives 3 pcs, while 'No. ' + 1 + 2 gives No. 12.
// The mask is applied when a number turns into text, not to each summand.
std::string TQRExpr::ValueText(const TQRPrintContext& ctx) const {
    struct Value {
        bool number = false;
        double num = 0;
        std::string text;
    };
    data::TDataSet* ds = DataSetOf(*this, dataSet_);
    auto valueOf = [&](const Term& t) -> Value {
        switch (t.kind) {
        case Term::Text:
            return {false, 0, t.text};
        case Term::Number:
            return {true, t.number, {}};
        case Term::Field: {
            if (!ds) throw EReportError("Element " + Name() + " has no dataset");
            const data::TField& f = ds->FieldByName(t.text);
            if (NumericField(f) && !f.IsNull()) return {true, f.AsFloat(), {}};
            return {false, 0, f.IsNull() ? std::string() : f.DisplayText()};
        }
        case Term::Func: {
            rtl::TDateTime now(ctx.Report ? ctx.Report->PrintDate() : 0);
            if (t.text == "PAGENUMBER") return {true, static_cast<double>(ctx.PageNumber), {}};
            if (t.text == "PAGECOUNT") return {true, static_cast<double>(ctx.PageCount), {}};
            if (t.text == "COLUMNNUMBER") return {true, static_cast<double>(ctx.ColumnNumber), {}};
            if (t.text == "DETAILNO") return {true, static_cast<double>(ctx.DetailNo), {}};
            if (t.text == "REPORTTITLE") return {false, 0, ctx.Report ? ctx.Report->ReportTitle() : ""};
            if (t.text == "DATE") return {false, 0, rtl::FormatDateTime("dd.mm.yyyy", now)};
            // TIME is the one name left from IsFunction. A function added there needs a test above
            // this line, or it prints the time.
            return {false, 0, rtl::FormatDateTime("hh:nn:ss", now)};
        }
        case Term::Aggregate: {
            std::string f = t.text.substr(0, t.text.find(':'));
            if (f == "COUNT") return {true, static_cast<double>(t.count), {}};
            if (f == "SUM") return {true, t.sum, {}};
            if (f == "MIN") return {true, t.min, {}};
            if (f == "MAX") return {true, t.max, {}};
            // AVERAGE and AVG both end here; without any values the result is 0 and nothing is
            // divided.
            return {true, t.count ? t.sum / t.count : 0, {}};
        }
        }
        return {};
    };
    if (terms_.empty()) return {};
    Value acc = valueOf(terms_[0]);
    for (size_t i = 1; i < terms_.size(); ++i) {
        Value v = valueOf(terms_[i]);
        if (acc.number && v.number) {
            acc.num += v.num;
        } else {
            std::string a = acc.number ? NumberText(acc.num, mask_) : acc.text;
            std::string b = v.number ? NumberText(v.num, mask_) : v.text;
            acc = {false, 0, a + b};
        }
    }
    return acc.number ? NumberText(acc.num, mask_) : acc.text;
}

void TQRExpr::PrintTo(TCanvas& canvas, const TRect& r, const TQRPrintContext& ctx) {
    PrintText(canvas, r, ValueText(ctx), false);
    // Starting over after printing is what makes a subtotal out of a running total. It also
    // happens when the OnPrint handler refused the text.
    if (resetAfterPrint_) Reset();
}

// ---- rich text

std::string TQRRichText::SourceText() const {
    if (field_.empty()) return rtf_;
    data::TDataSet* ds = DataSetOf(*this, dataSet_);
    if (!ds) throw EReportError("Element " + Name() + " has no dataset");
    return ds->FieldByName(field_).AsString();
}

void TQRRichText::PrintTo(TCanvas& canvas, const TRect& r, const TQRPrintContext&) {
    std::string source = SourceText();
    std::string plain;
    bool print = true;
    auto paragraphs = ParseRichText(source);
    // The handler sees the plain text without its formatting. The paragraphs are parsed again only
    // if it changed that text, so an untouched one keeps its fonts and colors.
    if (OnPrint) {
        plain = RichPlainText(paragraphs);
        std::string changed = plain;
        OnPrint(this, changed, print);
        if (!print) return;
        if (changed != plain) paragraphs = ParseRichText(changed); // the handler's text, RTF or plain
    }
    TRichLayout lay = LayoutRichText(paragraphs, Font(), r.Width(), kUnitsPerInch);
    canvas.Brush().SetStyle(vcl::bsClear);
    vcl::TFont f;
    for (const auto& p : lay.Pieces) {
        // A piece starts where the line before it ends, and at 0 on the first line. Pieces of one
        // line share these limits, so a line is printed or left out as a whole. The breaks below
        // rely on the pieces coming in line order.
        const int lineTop = p.Line ? lay.LineBottoms[static_cast<size_t>(p.Line - 1)] : 0;
        if (lineTop < winFrom_) continue;
        if (windowed_ && lay.LineBottoms[static_cast<size_t>(p.Line)] > winTo_) break;
        if (r.Top + p.Y - winFrom_ >= r.Bottom) break;
        f.SetName(p.Run.FontName);
        f.SetSize(p.Run.Size);
        f.SetStyle(p.Run.Style);
        f.SetColor(p.Run.Color);
        canvas.SetFont(f);
        canvas.TextRect(r, r.Left + p.X, r.Top + p.Y - winFrom_, p.Run.Text);
    }
    PrintFrame(canvas, r);
}

// Must use the same width, font and resolution as PrintTo and StretchHeight, or a band would be
// cut at places where no line ends.
std::vector<int> TQRRichText::LineBottoms(int widthUnits, const TQRPrintContext&) {
    return LayoutRichText(ParseRichText(SourceText()), Font(), widthUnits, kUnitsPerInch).LineBottoms;
}

int TQRRichText::StretchHeight(int widthUnits, const TQRPrintContext& ctx) {
    if (!AutoStretch()) return TQRPrintable::StretchHeight(widthUnits, ctx);
    return LayoutRichText(ParseRichText(SourceText()), Font(), widthUnits, kUnitsPerInch).Height;
}

// ---- bands

TQRBand::TQRBand(vcl::TComponent* owner, TQRBandType type) : vcl::TComponent(owner), type_(type) {
    RegisterReportClasses();
    size_.Width = 0;
    size_.Height = 10;
    if (auto* rep = dynamic_cast<TQuickRep*>(owner)) SetReport(rep);
}

// Owned elements go first, while elements_ still exists, because each one removes itself from it.
// Those left in the list have other owners and outlive the band, so their pointer to it is
// cleared.
TQRBand::~TQRBand() {
    Destroying();
    DestroyComponents();
    for (TQRPrintable* e : elements_)
        e->band_ = nullptr;
    elements_.clear();
    SetReport(nullptr);
}

// On leaving a report, the links of its other bands that name this band as child or footer are
// cleared as well, so a layout cannot follow them to a band that has moved or been deleted. A new
// band goes to the end, and bands of one type print in list order.
void TQRBand::SetReport(TQuickRep* report) {
    if (report == report_) return;
    if (report_) {
        auto& v = report_->bands_;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
        for (TQRBand* b : v) {
            if (b->child_ == this) b->child_ = nullptr;
            if (b->footer_ == this) b->footer_ = nullptr;
        }
    }
    report_ = report;
    if (report_) report_->bands_.push_back(this);
}

void TQRBand::SetParentComponent(vcl::TComponent* parent) {
    // A parent that is not a report makes the cast null, which detaches the band.
    SetReport(dynamic_cast<TQuickRep*>(parent));
}

vcl::TComponent* TQRBand::GetParentComponent() const {
    return report_;
}

void TQRBand::GetChildren(const std::function<void(vcl::TComponent*)>& proc, const vcl::TComponent*) const {
    for (TQRPrintable* e : elements_)
        proc(e);
}

void TQRBand::SetHeight(double mm) {
    if (mm < 0) throw EReportError("Band height cannot be negative");
    size_.Height = mm;
}

// ---- the report

TQuickRep::TQuickRep(vcl::TComponent* owner) : vcl::TComponent(owner) {
    RegisterReportClasses();
}

// Same order as in the band's destructor: owned bands take themselves out of bands_, then the
// others lose their pointer to this report.
TQuickRep::~TQuickRep() {
    Destroying();
    DestroyComponents();
    for (TQRBand* b : bands_)
        b->report_ = nullptr;
    bands_.clear();
}

void TQuickRep::GetChildren(const std::function<void(vcl::TComponent*)>& proc, const vcl::TComponent*) const {
    for (TQRBand* b : bands_)
        proc(b);
}

void TQuickRep::SetRepeatCount(int n) {
    if (n < 0) throw EReportError("Repeat count cannot be negative");
    repeat_ = n;
}

// The constructor has already put the band into this report, its owner, so SetReport is not called
// here. The caller gets a pointer that the report owns.
TQRBand* TQuickRep::AddBand(TQRBandType type, double heightMm) {
    auto* b = new TQRBand(this, type);
    b->SetHeight(heightMm);
    return b;
}

namespace {

// One pass over a report. y_ is the running position on the page, canvas_ records the page being
// filled, and FinishPage moves the record into out_. Totals, page numbers and positions build up
// during Run, so each pass takes a new object and a new output.
class Layout {
public:
    Layout(TQuickRep& rep, TQRPreparedReport& out, int pageCount) : rep_(rep), out_(out) {
        ctx_.PageCount = pageCount;
        const TQRPage& p = rep.Page();
        out.PageWidth = p.PageWidth();
        out.PageHeight = p.PageHeight();
        if (p.LeftMargin + p.RightMargin >= out.PageWidth || p.TopMargin + p.BottomMargin >= out.PageHeight)
            throw EReportError("The margins leave no room on the page");
        left_ = p.LeftMargin;
        top_ = p.TopMargin;
        for (TQRBand* b : rep.Bands()) {
            // The first band of each of these three types is used and later ones are passed over;
            // titles, details and summaries print however many there are.
            if (b->BandType() == rbPageHeader && !pageHeader_) pageHeader_ = b;
            if (b->BandType() == rbPageFooter && !pageFooter_) pageFooter_ = b;
            if (b->BandType() == rbColumnHeader && !columnHeader_) columnHeader_ = b;
        }
        if (p.Columns < 1) throw EReportError("A report needs at least one column");
        columns_ = p.Columns;
        columnSpace_ = std::max(0.0, p.ColumnSpace);
        // With 190 mm between the margins, 3 columns and a space of 5 mm, a column is (190 - 2 *
        // 5) / 3 = 60 mm wide.
        columnWidth_ =
            (out.PageWidth - p.LeftMargin - p.RightMargin - (columns_ - 1) * columnSpace_) / columns_;
        if (columnWidth_ <= 0) throw EReportError("The columns leave no room on the page");
        bodyWidth_ = out.PageWidth - p.LeftMargin - p.RightMargin;
        // The room of the page footer is set aside on each page, so body bands break above it.
        bottom_ = out.PageHeight - p.BottomMargin - (pageFooter_ ? pageFooter_->Height() : 0);
        if (bottom_ <= top_) throw EReportError("The page footer leaves no room on the page");
    }

    // The page before is closed first, with its footer. The headers print with body set to false,
    // which keeps PrintBand from asking for another page while this one is being opened. Titles
    // come on the first page, between the two headers.
    void NewPage() {
        FinishPage();
        col_ = 0;
        rowH_ = 0;
        out_.Pages.emplace_back();
        canvas_.ClearOps();
        y_ = top_;
        ++ctx_.PageNumber;
        if (pageHeader_) PrintBand(*pageHeader_, false);
        const double beforeTitle = y_;
        if (out_.Pages.size() == 1)
            for (TQRBand* b : rep_.Bands())
                if (b->BandType() == rbTitle) PrintBand(*b, false);
        const double titleH = y_ - beforeTitle;
        if (columnHeader_) PrintBand(*columnHeader_, false);
        bodyStart_ = y_;
        // the title is content: a band that does not fit under it goes to the next page, where the
        // body starts that much higher
        titleOnPage_ = titleH > 0;
        // With a page header ending at 30 mm, a title of 40 mm and a column header of 10 mm,
        // bodyStart_ is 80 and freshStart_ is 40, the start of the body on a page without the
        // title.
        freshStart_ = bodyStart_ - titleH;
    }

    // Nothing can be added to a page after this, as its record is handed over and the canvas
    // emptied. Before the first page there is nothing to close, so the first NewPage passes
    // through.
    void FinishPage() {
        if (out_.Pages.empty()) return;
        if (pageFooter_) {
            // Placing the footer moves y_, so the position of the body is put back afterwards.
            double keep = y_;
            y_ = bottom_;
            PlaceBand(*pageFooter_, 0, true, bodyWidth_);
            y_ = keep;
        }
        out_.Pages.back() = canvas_.Ops();
        canvas_.ClearOps();
    }

    // OnBeforePrint runs even when PrintIf said no, and has the last word. PrintBand asks before
    // it measures the band, so the handler can still change texts and sizes, and it is asked once
    // for each printing.
    bool Wanted(TQRBand& b) {
        bool print = !b.PrintIf || b.PrintIf();
        if (b.OnBeforePrint) b.OnBeforePrint(&b, print);
        return print;
    }

    // Ends a row of detail columns.
    void EndRow() {
        // The next row starts below the tallest cell. With no row open the position stays, so
        // callers need not test first.
        if (col_ == 0) return;
        y_ += rowH_;
        col_ = 0;
        rowH_ = 0;
    }

    // Body bands: break pages as needed, then the child bands. Detail bands of a multi-column page
    // fill a row from left to right before the next row starts.
    // The child bands printed after a band, in order; a chain that comes back to a band it passed
    // (a stream may say so) ends there.
    static std::vector<TQRBand*> ChildChain(TQRBand& b) {
        std::vector<TQRBand*> out;
        for (TQRBand* c = b.ChildBand(); c && c != &b && std::find(out.begin(), out.end(), c) == out.end();
             c = c->ChildBand())
            out.push_back(c);
        return out;
    }

    // The order counts: ask the handlers, close an open row, measure, break the page, then draw.
    // withChildren is false for the child bands printed from here, because ChildChain has already
    // listed the whole chain and they would print twice.
    void PrintBand(TQRBand& b, bool body = true, bool withChildren = true) {
        if (!Wanted(b)) return;
        const bool column = body && b.BandType() == rbDetail && columns_ > 1;
        if (!column) {
            EndRow();
            ctx_.ColumnNumber = 1;
        }
        const double bandW = column ? columnWidth_ : bodyWidth_;
        // full is the height without the page limit. It is read right away, since measuring a
        // child band overwrites uncappedH_.
        const double h = Stretch(b), full = uncappedH_;
        // on a multi-column page a detail and its child bands are one cell of the column
        std::vector<TQRBand*> cell{&b};
        std::vector<double> cellH{h};
        if (column && withChildren)
            for (TQRBand* c : ChildChain(b))
                if (Wanted(*c)) {
                    cell.push_back(c);
                    cellH.push_back(Stretch(*c));
                }
        double total = 0;
        for (double x : cellH)
            total += x;
        if (body) {
            // A forced break is left out while the page body is still empty, else a blank page
            // would come first. A title or an open row counts as content.
            if (b.ForceNewPage() && (y_ > bodyStart_ || titleOnPage_ || col_ > 0)) {
                EndRow();
                NewPage();
            }
            // a band that does not fit (stretched text too) starts the next page
            if (col_ == 0 && y_ + total > bottom_ + 1e-9 && (y_ > bodyStart_ || titleOnPage_)) NewPage();
        }
        if (column) {
            // With columns of 60 mm and a space of 5 mm, the second cell starts 65 mm right of the
            // margin. y_ walks down through the detail and its child bands and is then put back,
            // so the cells of a row share one top.
            ctx_.ColumnNumber = col_ + 1;
            const double keep = y_;
            for (size_t i = 0; i < cell.size(); ++i) {
                PlaceBand(*cell[i], col_ * (columnWidth_ + columnSpace_), false, bandW);
                y_ += cellH[i];
            }
            y_ = keep;
            rowH_ = std::max(rowH_, total);
            if (++col_ == columns_) EndRow();
            return;
        }
        // Compares the full height, because h was limited to one page and would not show that text
        // is cut. A band without lines to split is placed at the limited height.
        if (body && y_ + full > bottom_ + 1e-9 && Splits(b))
            PrintSplit(b, bandW);
        else
            PlaceBand(b, 0, true, bandW);
        if (withChildren)
            for (TQRBand* c : ChildChain(b))
                PrintBand(*c, body, false);
    }

    // A band whose stretching text splits into lines can continue on the next pages.
    bool Splits(TQRBand& b) {
        for (TQRPrintable* e : b.Elements())
            if (e->Enabled() && e->AutoStretch() && !e->LineBottoms(MmToUnits(e->Width()), ctx_).empty())
                return true;
        return false;
    }

    // A band taller than the page: every element prints on the first part; the stretching text
    // prints the whole lines that fit and goes on at the top of the next pages until its last line.
    void PrintSplit(TQRBand& b, double bandW) {
        const std::vector<TQRPrintable*> elements = b.Elements();
        // Stays empty for an element that does not split, and that is how the loop below tells the
        // two sorts apart.
        std::vector<std::vector<int>> lines(elements.size());
        std::vector<size_t> next(elements.size(), 0); // the first line still to print
        for (size_t i = 0; i < elements.size(); ++i)
            if (elements[i]->Enabled() && elements[i]->AutoStretch())
                lines[i] = elements[i]->LineBottoms(MmToUnits(elements[i]->Width()), ctx_);
        for (bool first = true;; first = false) {
            if (!first) NewPage();
            // The first part is at least as high as the designed band; a later part is only as
            // high as the text it carries and the space under it.
            double partH = first ? b.Height() : 0;
            bool more = false;
            for (size_t i = 0; i < elements.size(); ++i) {
                TQRPrintable* e = elements[i];
                if (!e->Enabled()) continue;
                const bool splits = !lines[i].empty();
                if (!first && (!splits || next[i] >= lines[i].size())) continue;
                const double top = first ? e->Top() : 0;
                double eh = e->Height();
                if (splits) {
                    // With line bottoms at 40, 80, 120 and 160 and room for 100 units, the first
                    // part takes two lines. The next starts from 80 and takes the other two, since
                    // 160 - 80 = 80 fits.
                    const int from = next[i] ? lines[i][next[i] - 1] : 0;
                    const int room = MmToUnits(bottom_ - y_ - top);
                    size_t to = next[i];
                    while (to < lines[i].size() && lines[i][to] - from <= room)
                        ++to;
                    // Applies only at the top of the page body; further down the line waits for
                    // the next page. Without this step a line higher than the page would never be
                    // passed, and pages would be added without end.
                    if (to == next[i] && to < lines[i].size() && y_ + top <= bodyStart_ + 1e-9)
                        ++to; // a line taller than a page prints cut rather than never
                    // If not even the first line fits, the window runs from 0 to 0: no line prints
                    // on this part, but the element keeps its designed place and frame.
                    const int until = to ? lines[i][to - 1] : 0;
                    e->SetPrintWindow(from, until);
                    eh = UnitsToMm(until - from);
                    if (first) eh = std::max(eh, e->Height());
                    next[i] = to;
                    if (to < lines[i].size()) more = true;
                }
                PlaceElement(*e, 0, top, eh, bandW);
                e->ClearPrintWindow();
                // the space the design leaves under the element follows its last part
                const bool done = !splits || next[i] >= lines[i].size();
                partH = std::max(partH,
                                 top + eh + (done ? std::max(0.0, b.Height() - e->Top() - e->Height()) : 0));
            }
            y_ += partH;
            if (!more) break;
        }
    }

    // dx is the offset of the column and top the offset below y_. Each call also notes the page
    // index, counted from 0, and the final place in millimetres, even if a handler refused to
    // draw.
    void PlaceElement(TQRPrintable& e, double dx, double top, double eh, double bandW) {
        double x = left_ + dx + e.Left();
        double w = e.Width();
        if (e.AutoSize()) {
            // the width of the text, kept at the side (or the centre) its alignment names
            int natural = e.NaturalWidth(ctx_);
            if (natural >= 0) {
                double nw = UnitsToMm(natural);
                // An element of 60 mm at 100 mm whose text is 25 mm wide moves to 135 mm when
                // aligned right and to 117.5 mm when centred.
                x += e.Alignment() == vcl::taRightJustify ? w - nw
                     : e.Alignment() == vcl::taCenter     ? (w - nw) / 2
                                                          : 0;
                w = nw;
            }
        }
        // Replaces the position found so far but uses the width settled above, so text with
        // AutoSize ends exactly at the edge of the band.
        if (e.AlignToBand()) {
            x = e.Alignment() == vcl::taRightJustify ? left_ + dx + bandW - w
                : e.Alignment() == vcl::taCenter     ? left_ + dx + (bandW - w) / 2
                                                     : left_ + dx;
        }
        TRect r = vcl::Bounds(MmToUnits(x), MmToUnits(y_ + top), MmToUnits(w), MmToUnits(eh));
        e.PrintTo(canvas_, r, ctx_);
        out_.Placements.push_back(
            {&e, e.Name(), static_cast<int>(out_.Pages.size()) - 1, x, y_ + top, w, eh});
    }

    // The band's height with its stretching elements grown to their text (the space the design
    // leaves under an element stays under it); the elements' heights (mm) are kept for PlaceBand.
    double Stretch(TQRBand& b) {
        // A band of 20 mm with an element at 5 mm, 10 mm high, whose text needs 30 mm, grows to 5
        // + 30 + 5 = 40 mm. Two heights result: the returned one is limited to an empty page,
        // while the uncapped one tells PrintBand that the text has to be split.
        heights_.clear();
        double h = b.Height(), uncapped = h;
        for (TQRPrintable* e : b.Elements()) {
            double eh = e->Height();
            if (e->Enabled() && e->AutoStretch()) {
                eh = std::max(eh, UnitsToMm(e->StretchHeight(MmToUnits(e->Width()), ctx_)));
                uncapped =
                    std::max(uncapped, e->Top() + eh + std::max(0.0, b.Height() - e->Top() - e->Height()));
                // never past the bottom of an empty page body: the rest is cut off
                eh = std::min(eh, std::max(e->Height(), bottom_ - freshStart_ - e->Top()));
                h = std::max(h, e->Top() + eh + std::max(0.0, b.Height() - e->Top() - e->Height()));
            }
            // Disabled elements get an entry too, because PlaceBand finds a height by the
            // element's position in the band.
            heights_.push_back(eh);
        }
        stretched_ = &b;
        stretchedH_ = h;
        uncappedH_ = uncapped;
        return h;
    }

    void PlaceBand(TQRBand& b, double dx, bool advance, double bandW) {
        // Heights are used again only if this band was the last one measured. A page header
        // printed in between, or the other bands of a column cell, make it measure anew. Clearing
        // the mark afterwards keeps the heights of one record from being used for the next.
        if (stretched_ != &b) Stretch(b);
        stretched_ = nullptr;
        const std::vector<double> heights = heights_;
        const double h = stretchedH_;
        const std::vector<TQRPrintable*> elements = b.Elements();
        for (size_t i = 0; i < elements.size(); ++i)
            if (elements[i]->Enabled()) PlaceElement(*elements[i], dx, elements[i]->Top(), heights[i], bandW);
        if (advance) y_ += h;
    }

    void Run() {
        ctx_.Report = &rep_;
        ctx_.PageNumber = 0;
        NewPage();
        std::vector<TQRBand*> details, groups;
        for (TQRBand* b : rep_.Bands()) {
            if (b->BandType() == rbDetail) details.push_back(b);
            if (b->BandType() == rbGroupHeader) groups.push_back(b);
        }
        data::TDataSet* ds = rep_.DataSet();
        std::vector<std::string> groupValues(groups.size());
        bool first = true;
        // Expressions of all bands are collected, so a total in a footer or the summary takes in
        // each record long before its band prints. Resetting them here keeps a second pass from
        // adding to the totals of the first.
        std::vector<TQRExpr*> exprs;
        for (TQRBand* b : rep_.Bands())
            for (TQRPrintable* e : b->Elements())
                if (auto* x = dynamic_cast<TQRExpr*>(e)) {
                    x->Reset();
                    exprs.push_back(x);
                }
        // A record counts once in the totals, however many detail bands it prints.
        auto printDetail = [&] {
            ++ctx_.DetailNo;
            for (TQRExpr* x : exprs)
                x->Accumulate();
            for (TQRBand* d : details)
                PrintBand(*d);
        };
        if (ds) {
            if (!ds->Active()) throw EReportError("The report's dataset is not open");
            ds->First();
            while (!ds->Eof()) {
                // Groups nest in band order, the first being the outermost. With country and city,
                // a new country prints the footers of city and country and then the headers of
                // country and city; a new city alone touches just its own two bands.
                for (size_t g = 0; g < groups.size(); ++g) {
                    // A group without an expression keeps the same empty value, so it opens at the
                    // first record and then again only when a group outside it changes.
                    std::string v = groups[g]->Expression().empty()
                                        ? std::string()
                                        : ds->FieldByName(groups[g]->Expression()).AsString();
                    if (first || v != groupValues[g]) {
                        // These footers print before printDetail feeds the new record to the
                        // totals, so a subtotal covers just the group that has ended.
                        if (!first)
                            for (size_t k = groups.size(); k-- > g;)
                                if (groups[k]->FooterBand()) PrintBand(*groups[k]->FooterBand());
                        for (size_t k = g; k < groups.size(); ++k) {
                            groupValues[k] = groups[k]->Expression().empty()
                                                 ? std::string()
                                                 : ds->FieldByName(groups[k]->Expression()).AsString();
                            PrintBand(*groups[k]);
                        }
                        // The inner groups were opened again together with this one, even where
                        // their own value stayed the same, so they need no further test.
                        break;
                    }
                }
                first = false;
                printDetail();
                ds->Next();
            }
            // If first is still true there was no record, and so no group header to close.
            if (!first)
                for (size_t k = groups.size(); k-- > 0;)
                    if (groups[k]->FooterBand()) PrintBand(*groups[k]->FooterBand());
        } else {
            // Without a dataset there are no values to group by, so just the detail bands repeat.
            for (int i = 0; i < rep_.RepeatCount(); ++i)
                printDetail();
        }
        for (TQRBand* b : rep_.Bands())
            if (b->BandType() == rbSummary) PrintBand(*b);
        EndRow();
        FinishPage();
    }

private:
    TQuickRep& rep_;
    TQRPreparedReport& out_;
    TCanvas canvas_;
    TQRPrintContext ctx_;
    TQRBand *pageHeader_ = nullptr, *pageFooter_ = nullptr, *columnHeader_ = nullptr;
    // Millimetres from the top left corner of the page. bottom_ is where the page footer begins,
    // and bodyStart_ where the body begins on the current page.
    double left_ = 0, top_ = 0, bottom_ = 0, y_ = 0, bodyStart_ = 0, freshStart_ = 0;
    bool titleOnPage_ = false;
    // col_ is the column to fill next; 0 means that no row is open.
    int columns_ = 1, col_ = 0;
    double columnWidth_ = 0, columnSpace_ = 0, rowH_ = 0, bodyWidth_ = 0;
    std::vector<double> heights_; // of the elements of the band last stretched
    // The band that heights_ belongs to, or null once PlaceBand has used it.
    TQRBand* stretched_ = nullptr;
    double stretchedH_ = 0, uncappedH_ = 0;
};

// Disabled elements are left out, since they do not print and a second pass for them would be
// wasted.
bool PrintsPageCount(const TQuickRep& rep) {
    for (TQRBand* b : rep.Bands())
        for (TQRPrintable* e : b->Elements())
            if (auto* sys = dynamic_cast<TQRSysData*>(e); sys && sys->Enabled() && sys->NeedsPageCount())
                return true;
            else if (auto* x = dynamic_cast<TQRExpr*>(e); x && x->Enabled() && x->NeedsPageCount())
                return true;
    return false;
}

} // namespace

TQRPreparedReport TQuickRep::Prepare() {
    // Fixed once, so both passes show the same moment. The value stays in the report for later
    // calls.
    if (printDate_ == 0) printDate_ = rtl::Now().Value();
    TQRPreparedReport out;
    // Only an open dataset without records counts as empty. A closed one goes on to Run, which
    // raises an error.
    if (!printIfEmpty_ && dataSet_ && dataSet_->Active() && dataSet_->IsEmpty()) {
        const TQRPage& p = page_;
        out.PageWidth = p.PageWidth();
        out.PageHeight = p.PageHeight();
        return out; // nothing to print
    }
    Layout(*this, out, 0).Run();
    // The second pass repeats the whole run, so the dataset is walked again and the handlers are
    // called a second time for each band and element.
    if (PrintsPageCount(*this)) {
        // the second pass knows the page count; text of a fixed height never moves a band
        int pages = out.PageCount();
        out = TQRPreparedReport();
        Layout(*this, out, pages).Run();
    }
    return out;
}

bool TQuickRep::Print() {
    TQRPreparedReport out = Prepare();
    if (out.PageCount() == 0) return false; // an empty report that does not print when empty
    return PrintReport(out, title_.empty() ? Name() : title_);
}

// Each report is laid out by itself, so page numbers and page counts start over in each one.
TQRPreparedReport TQRCompositeReport::Prepare() {
    TQRPreparedReport out;
    for (TQuickRep* r : reports_)
        if (r) out.Append(r->Prepare());
    return out;
}

bool TQRCompositeReport::Print(const std::string& title) {
    TQRPreparedReport all = Prepare();
    if (all.PageCount() == 0) return false;
    return PrintReport(all, title.empty() ? Name() : title);
}

// While there are no pages yet, the page size and unit are taken from other. Pages go to the end
// and the placements are shifted to match: with 3 pages here, a placement on page 0 of other moves
// to page 3.
void TQRPreparedReport::Append(const TQRPreparedReport& other) {
    if (Pages.empty()) {
        PageWidth = other.PageWidth;
        PageHeight = other.PageHeight;
        UnitsPerInch = other.UnitsPerInch;
    } else if (UnitsPerInch != other.UnitsPerInch) {
        throw EReportError("Reports of different units cannot be joined");
    }
    int base = PageCount();
    for (auto p : other.Placements) {
        p.Page += base;
        Placements.push_back(p);
    }
    Pages.insert(Pages.end(), other.Pages.begin(), other.Pages.end());
}

void TQRPreparedReport::ExportToPdf(const std::string& path) const {
    if (Pages.empty()) throw EReportError("The report has no pages");
    // The page size goes over in units: 210 mm at 254 units per inch is 2100.
    RenderPdf(Pages, PageWidth * UnitsPerInch / 25.4, PageHeight * UnitsPerInch / 25.4, UnitsPerInch, path);
}

// page counts from 0, but the message names it from 1, as the preview does.
void TQRPreparedReport::ExportToPng(int page, const std::string& path, double dpi) const {
    if (page < 0 || page >= PageCount()) throw EReportError("No page " + std::to_string(page + 1));
    RenderPng(Pages[static_cast<size_t>(page)], PageWidth * UnitsPerInch / 25.4,
              PageHeight * UnitsPerInch / 25.4, UnitsPerInch, dpi, path);
}

// ---- preview

TQRPreview::TQRPreview(TQRPreparedReport report) : report_(std::move(report)) {}

namespace {
// A static inside the function is made at its first use, so a handler can be set while other
// static objects are still being built.
TReportPreviewHandler& PreviewHandler() {
    static TReportPreviewHandler handler;
    return handler;
}
} // namespace

// Returns the handler it replaces, so a caller can put it back later.
TReportPreviewHandler SetReportPreviewHandler(TReportPreviewHandler handler) {
    return std::exchange(PreviewHandler(), std::move(handler));
}

// Without a handler nothing is shown and the preview just comes back to the caller.
TQRPreview ShowReportPreview(TQRPreview preview, const std::string& title) {
    if (PreviewHandler()) PreviewHandler()(preview, title);
    return preview;
}

// A number out of range goes to the nearest page. The upper limit is held at 1 for a report
// without pages, since clamp needs a range that is not reversed. OnChange is called only if the
// page differs.
void TQRPreview::SetPageNumber(int n) {
    n = std::clamp(n, 1, std::max(1, PageCount()));
    if (n == page_) return;
    page_ = n;
    if (OnChange) OnChange(this);
}

void TQRPreview::SetZoom(int percent) {
    percent = std::clamp(percent, 10, 500);
    if (percent == zoom_) return;
    zoom_ = percent;
    if (OnChange) OnChange(this);
}

// An A4 page is 793.7 pixels wide at 96 dpi, so a view of 1000 pixels gives 125.99 and a zoom of
// 125. Cutting off the fraction keeps the page from becoming wider than the view.
void TQRPreview::ZoomToWidth(int viewWidthPx) {
    double pageW = report_.PageWidth / 25.4 * 96;
    if (pageW > 0) SetZoom(static_cast<int>(viewWidthPx * 100 / pageW));
}

vcl::TSize TQRPreview::PageSizePx() const {
    double k = 96.0 / 25.4 * zoom_ / 100.0;
    return {static_cast<int>(std::lround(report_.PageWidth * k)),
            static_cast<int>(std::lround(report_.PageHeight * k))};
}

// The zoom is turned into a resolution, so 150 percent renders at 144 dpi and the text stays
// sharp. page_ counts from 1 and the pages from 0.
std::string TQRPreview::PagePng() const {
    if (PageCount() == 0) throw EReportError("The report has no pages");
    const double k = report_.UnitsPerInch / 25.4;
    return RenderPngBytes(report_.Pages[static_cast<size_t>(page_ - 1)], report_.PageWidth * k,
                          report_.PageHeight * k, report_.UnitsPerInch, 96.0 * zoom_ / 100.0);
}

// ---- printing

namespace {

std::string& PrinterProgramRef() {
    static std::string program = "lp";
    return program;
}

// A name with a slash is taken as a path and not searched for. Otherwise the folders of PATH are
// tried in order, leaving out empty entries. An empty result means that no such program can be
// run; an empty name gives it too, which sends PrintReport to its PDF branch.
std::string FindOnPath(const std::string& program) {
    if (program.empty()) return {};
    if (program.find('/') != std::string::npos) return access(program.c_str(), X_OK) == 0 ? program : "";
    const char* path = getenv("PATH");
    std::string paths = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= paths.size()) {
        size_t end = paths.find(':', start);
        std::string dir = paths.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!dir.empty()) {
            std::string full = dir + "/" + program;
            if (access(full.c_str(), X_OK) == 0) return full;
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return {};
}

// Keeps a title usable as a file name: letters, digits and a few signs; others become "_".
std::string SafeFileName(const std::string& title) {
    // Bytes from 0x80 up are kept, so titles in UTF-8 stay readable. A slash becomes an underscore
    // and dots and spaces at the start are removed, so ../a/b turns into _a_b and cannot lead to
    // another folder.
    std::string out;
    for (unsigned char c : title) {
        if (c >= 0x80 || std::isalnum(c) || c == '-' || c == '_' || c == ' ' || c == '.')
            out += static_cast<char>(c);
        else
            out += '_';
    }
    while (!out.empty() && (out.front() == '.' || out.front() == ' '))
        out.erase(out.begin());
    if (out.empty()) out = "report";
    return out;
}

} // namespace

void SetPrinterProgram(std::string program) {
    PrinterProgramRef() = std::move(program);
}
const std::string& PrinterProgram() {
    return PrinterProgramRef();
}

// Tries the print program first. If there is none, or it ends with an error, the report is written
// as a PDF under the mapped print folder and opened, and the result is then that of ShellOpen.
bool PrintReport(const TQRPreparedReport& report, const std::string& title) {
    const std::string name = SafeFileName(title);
    std::string lp = FindOnPath(PrinterProgram());
    if (!lp.empty()) {
        // a fresh private file per job (never a guessable name in the shared temp folder)
        std::string pattern = (std::filesystem::temp_directory_path() / "corvalt-print-XXXXXX.pdf").string();
        // mkstemps creates the file and replaces the six X in pattern itself; 4 is the length of
        // the .pdf ending it has to leave alone.
        int fd = mkstemps(pattern.data(), 4);
        if (fd < 0) throw EReportError("Cannot create a print file in the temp folder");
        // Only the reserved name is needed, as ExportToPdf is given the path.
        close(fd);
        std::filesystem::path tmp = pattern;
        report.ExportToPdf(tmp.string());
        // The double dash ends the options, so the file path cannot be read as one.
        int rc = os::RunProcess(lp, {"-t", name, "--", tmp.string()});
        std::error_code ec;
        // The file goes whether or not the job was taken. With an error_code a failed removal does
        // not throw, so a job already accepted is not reported as failed.
        std::filesystem::remove(tmp, ec);
        if (rc == 0) return true;
    }
    // The name depends on the title alone, so printing the same title again writes to the same
    // file.
    const std::string windowsPath = "C:\\Corvalt\\Print\\" + name + ".pdf";
    auto native = os::MapPath(windowsPath);
    std::filesystem::create_directories(native.parent_path());
    report.ExportToPdf(native.string());
    return os::ShellOpen(windowsPath);
}

// fill runs before each layout, so it can put the number n into the report. The copies are joined
// and sent as one job. If from is greater than to there are no pages and the result is 0; a failed
// print throws, where PrintReport would return false.
int PrintNumbered(TQuickRep& report, int from, int to, const std::function<void(int)>& fill,
                  const std::string& title) {
    TQRPreparedReport all;
    for (int n = from; n <= to; ++n) {
        if (fill) fill(n);
        all.Append(report.Prepare());
    }
    if (all.PageCount() == 0) return 0;
    if (!PrintReport(all, title)) throw EReportError("The report could not be printed");
    return all.PageCount();
}

} // namespace print
