#pragma once
// Banded reports: a page with margins in millimetres, bands printed over a dataset or a repeat count,
// and printable elements placed in millimetres inside their bands. Preparing a report lays the pages
// out as display lists (units of 0.1 mm, 254 per inch) that render to PDF and PNG, show in a preview
// and go to the printer.

#include <functional>
#include <string>
#include <vector>

#include "print/Barcode.h"
#include "print/Render.h"
#include "rtl/Exception.h"
#include "vcl/Classes.h"
#include "vcl/Graphics.h"

namespace data {
class TDataSet;
}

namespace print {

class EReportError : public rtl::Exception {
public:
    using rtl::Exception::Exception;
};

constexpr double kUnitsPerMm = 10.0;
constexpr double kUnitsPerInch = 254.0;
int MmToUnits(double mm);
double UnitsToMm(int units);
// Layouts designed on screen (component streams) measure in 96 dpi pixels.
double PixelsToMm(double px);
int MmToPixels(double mm);

enum TQRPaperSize { A4, A5, Custom };
enum TPrinterOrientation { poPortrait, poLandscape };

// The page setup; streamed as the report's Page property.
struct TQRPage : vcl::TPersistent {
    TQRPage() = default;
    TQRPage(const TQRPage& o) : vcl::TPersistent() { *this = o; }
    TQRPage& operator=(const TQRPage& o);
    TQRPaperSize PaperSize = A4;
    TPrinterOrientation Orientation = poPortrait;
    double Width = 210, Height = 297; // millimetres, used for Custom
    double LeftMargin = 10, TopMargin = 10, RightMargin = 10, BottomMargin = 10;
    // Detail bands print side by side in this many columns (price tags), ColumnSpace mm apart.
    int Columns = 1;
    double ColumnSpace = 0;
    // The sheet in millimetres after paper size and orientation.
    double PageWidth() const;
    double PageHeight() const;
};

enum TQRBandType {
    rbTitle,
    rbPageHeader,
    rbColumnHeader,
    rbDetail,
    rbGroupHeader,
    rbGroupFooter,
    rbSummary,
    rbPageFooter,
    rbChild,
};

class TQuickRep;
class TQRBand;

// What an element sees while it prints.
struct TQRPrintContext {
    TQuickRep* Report = nullptr;
    int PageNumber = 1;
    int PageCount = 0;    // known on the second pass of reports that print it, else 0
    int DetailNo = 0;     // 1-based number of the detail record or repetition
    int ColumnNumber = 1; // of a detail band on a multi-column page
};

// Position and size of an element in millimetres (the Size property of streams).
struct TQRSize : vcl::TPersistent {
    double Left = 0, Top = 0, Width = 20, Height = 5;
};

// The sides of an element's frame.
struct TQRFrame : vcl::TPersistent {
    bool DrawTop = false, DrawBottom = false, DrawLeft = false, DrawRight = false;
    vcl::TColor Color = vcl::clBlack;
    int Width = 1; // pixels at 96 dpi
    bool Any() const { return DrawTop || DrawBottom || DrawLeft || DrawRight; }
};

// A printable element. It prints when it sits on a band; elements read from a stream onto other
// containers (panels of a stored layout) are templates that callers copy onto bands.
class TQRPrintable : public vcl::TComponent {
public:
    // An owner that is a band is also the element's band.
    explicit TQRPrintable(vcl::TComponent* owner);
    ~TQRPrintable() override;
    TQRBand* Band() const { return band_; }
    void SetBand(TQRBand* band);
    // Millimetres inside the band (or the container).
    double Left() const { return size_.Left; }
    double Top() const { return size_.Top; }
    double Width() const { return size_.Width; }
    double Height() const { return size_.Height; }
    void SetBounds(double left, double top, double width, double height);
    TQRSize& Size() { return size_; }
    vcl::TFont& Font() { return font_; }
    const vcl::TFont& Font() const { return font_; }
    vcl::TAlignment Alignment() const { return alignment_; }
    void SetAlignment(vcl::TAlignment a) { alignment_ = a; }
    // Horizontal place follows the alignment over the whole band width.
    bool AlignToBand() const { return alignToBand_; }
    void SetAlignToBand(bool v) { alignToBand_ = v; }
    // Text grows downwards to show all its lines; the band grows with it.
    bool AutoStretch() const { return autoStretch_; }
    void SetAutoStretch(bool v) { autoStretch_ = v; }
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool v) { autoSize_ = v; }
    // All four sides at once; Frame() tells whether any side is drawn.
    bool Frame() const { return frame_.Any(); }
    void SetFrame(bool v);
    TQRFrame& FrameSides() { return frame_; }
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool v) { enabled_ = v; }
    // Called before printing with the text the element would print; clear Print to skip it.
    std::function<void(TQRPrintable* Sender, std::string& Text, bool& Print)> OnPrint;

    // Draws the element into r (page units).
    virtual void PrintTo(vcl::TCanvas& canvas, const vcl::TRect& r, const TQRPrintContext& ctx) = 0;
    // The height (page units) the element needs at that width when it stretches; its own height
    // otherwise.
    virtual int StretchHeight(int widthUnits, const TQRPrintContext& ctx);
    // The bottoms (page units, from the content's top) of the lines of text the element prints at
    // that width, for splitting a stretched band over pages; empty when its content does not split.
    virtual std::vector<int> LineBottoms(int widthUnits, const TQRPrintContext& ctx);
    // The width (page units) of the element's text on one line for AutoSize; -1 when the element
    // keeps its width (pictures, wrapped text).
    virtual int NaturalWidth(const TQRPrintContext& ctx);
    // Prints only the lines of the content between from and to (page units from the content's top)
    // at the top of the rectangle; ClearPrintWindow prints all again.
    void SetPrintWindow(int from, int to);
    void ClearPrintWindow();
    // A new element of the same class with the same published properties, on band (or owned by
    // owner when band is null), named name.
    TQRPrintable* CopyTo(TQRBand* band, const std::string& name = {}) const;

    void SetParentComponent(vcl::TComponent* parent) override;
    vcl::TComponent* GetParentComponent() const override;

protected:
    // Text elements: the text to print (before OnPrint).
    void PrintText(vcl::TCanvas& canvas, const vcl::TRect& r, std::string text, bool wordWrap);
    int TextHeight(const std::string& text, int widthUnits, bool wordWrap) const;
    void PrintFrame(vcl::TCanvas& canvas, const vcl::TRect& r) const;

private:
    friend class TQRBand;
    TQRBand* band_ = nullptr;
    vcl::TRef<vcl::TComponent> holder_; // the container of a template element
    TQRSize size_;
    vcl::TFont font_;
    vcl::TAlignment alignment_ = vcl::taLeftJustify;
    TQRFrame frame_;
    bool alignToBand_ = false, autoStretch_ = false, autoSize_ = false;
    bool enabled_ = true;

protected:
    int winFrom_ = 0, winTo_ = 1 << 30;
    bool windowed_ = false;
    // Text elements: their text and wrapping (for splitting).
    virtual bool TextContent(std::string& text, bool& wordWrap);
};

class TQRLabel : public TQRPrintable {
public:
    using TQRPrintable::TQRPrintable;
    const std::string& Caption() const { return caption_; }
    void SetCaption(std::string v) { caption_ = std::move(v); }
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool v) { wordWrap_ = v; }
    void PrintTo(vcl::TCanvas& canvas, const vcl::TRect& r, const TQRPrintContext& ctx) override;
    int StretchHeight(int widthUnits, const TQRPrintContext& ctx) override;

protected:
    bool TextContent(std::string& text, bool& wordWrap) override;

private:
    std::string caption_;
    bool wordWrap_ = false;
};

// A field of a dataset; Mask is a display format ("0.00", "#,##0.00 р.", "dd.mm.yyyy") applied to
// numbers and dates, otherwise the field's own display text.
class TQRDBText : public TQRPrintable {
public:
    using TQRPrintable::TQRPrintable;
    data::TDataSet* DataSet() const { return dataSet_; }
    void SetDataSet(data::TDataSet* ds) { dataSet_ = ds; }
    const std::string& DataField() const { return field_; }
    void SetDataField(std::string v) { field_ = std::move(v); }
    const std::string& Mask() const { return mask_; }
    void SetMask(std::string v) { mask_ = std::move(v); }
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool v) { wordWrap_ = v; }
    // The field's text; the report's dataset is used when the element has none of its own.
    std::string FieldText() const;
    void PrintTo(vcl::TCanvas& canvas, const vcl::TRect& r, const TQRPrintContext& ctx) override;
    int StretchHeight(int widthUnits, const TQRPrintContext& ctx) override;

protected:
    bool TextContent(std::string& text, bool& wordWrap) override;

private:
    data::TDataSet* dataSet_ = nullptr;
    std::string field_, mask_;
    bool wordWrap_ = false;
};

class TQRMemo : public TQRPrintable {
public:
    using TQRPrintable::TQRPrintable;
    std::vector<std::string>& Lines() { return lines_; }
    const std::vector<std::string>& Lines() const { return lines_; }
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool v) { wordWrap_ = v; }
    void PrintTo(vcl::TCanvas& canvas, const vcl::TRect& r, const TQRPrintContext& ctx) override;
    int StretchHeight(int widthUnits, const TQRPrintContext& ctx) override;

protected:
    bool TextContent(std::string& text, bool& wordWrap) override;

private:
    std::vector<std::string> lines_;
    bool wordWrap_ = true;
};

enum TQRShapeType { qrsRectangle, qrsCircle, qrsHorLine, qrsVertLine, qrsRoundRect, qrsTopAndBottom };

class TQRShape : public TQRPrintable {
public:
    using TQRPrintable::TQRPrintable;
    TQRShapeType Shape() const { return shape_; }
    void SetShape(TQRShapeType s) { shape_ = s; }
    vcl::TPen& Pen() { return pen_; }
    vcl::TBrush& Brush() { return brush_; }
    void PrintTo(vcl::TCanvas& canvas, const vcl::TRect& r, const TQRPrintContext& ctx) override;

private:
    TQRShapeType shape_ = qrsRectangle;
    vcl::TPen pen_;
    vcl::TBrush brush_;
};

// A picture from a file or from blob bytes (BMP, JPEG), stretched to the element or drawn at its
// own size scaled to 96 dpi.
class TQRImage : public TQRPrintable {
public:
    using TQRPrintable::TQRPrintable;
    vcl::TPicture& Picture() { return picture_; }
    const vcl::TPicture& Picture() const { return picture_; }
    bool Stretch() const { return stretch_; }
    void SetStretch(bool v) { stretch_ = v; }
    // An unstretched picture sits in the middle of the element.
    bool Center() const { return center_; }
    void SetCenter(bool v) { center_ = v; }
    void PrintTo(vcl::TCanvas& canvas, const vcl::TRect& r, const TQRPrintContext& ctx) override;

protected:
    void DrawPicture(vcl::TCanvas& canvas, const vcl::TRect& r, const vcl::TPicture& picture) const;

private:
    vcl::TPicture picture_;
    bool stretch_ = true, center_ = false;
};

// A picture from a blob field (BMP or JPEG bytes); an empty or null field prints nothing.
class TQRDBImage : public TQRImage {
public:
    using TQRImage::TQRImage;
    data::TDataSet* DataSet() const { return dataSet_; }
    void SetDataSet(data::TDataSet* ds) { dataSet_ = ds; }
    const std::string& DataField() const { return field_; }
    void SetDataField(std::string v) { field_ = std::move(v); }
    void PrintTo(vcl::TCanvas& canvas, const vcl::TRect& r, const TQRPrintContext& ctx) override;

private:
    data::TDataSet* dataSet_ = nullptr;
    std::string field_;
};

// A barcode of a fixed text or of a dataset field; ModuleWidth in millimetres (0 fits the element).
class TQRBarcode : public TQRPrintable {
public:
    using TQRPrintable::TQRPrintable;
    TBarcodeKind Kind() const { return kind_; }
    void SetKind(TBarcodeKind k) { kind_ = k; }
    const std::string& Text() const { return text_; }
    void SetText(std::string v) { text_ = std::move(v); }
    data::TDataSet* DataSet() const { return dataSet_; }
    void SetDataSet(data::TDataSet* ds) { dataSet_ = ds; }
    const std::string& DataField() const { return field_; }
    void SetDataField(std::string v) { field_ = std::move(v); }
    bool ShowText() const { return showText_; }
    void SetShowText(bool v) { showText_ = v; }
    double ModuleWidth() const { return module_; }
    void SetModuleWidth(double mm) { module_ = mm; }
    std::string CodeText() const;
    void PrintTo(vcl::TCanvas& canvas, const vcl::TRect& r, const TQRPrintContext& ctx) override;
    // The barcode drawn into a bitmap of the element's size at dpi (white background), for a
    // picture kept in a blob field and printed by a TQRDBImage. Raises EBarcodeError for bad text.
    void SaveToPicture(vcl::TPicture& picture, double dpi = 300) const;

private:
    TBarcodeKind kind_ = TBarcodeKind::EAN13;
    std::string text_, field_;
    data::TDataSet* dataSet_ = nullptr;
    bool showText_ = true;
    double module_ = 0.33;
};

// qrsPageCount prints the number of pages, qrsPageNumberOfCount "N" + OfText + "M"; reports that
// print either are laid out twice.
enum TQRSysDataType {
    qrsPageNumber,
    qrsDate,
    qrsTime,
    qrsDateTime,
    qrsDetailNo,
    qrsReportTitle,
    qrsPageCount,
    qrsPageNumberOfCount,
};

class TQRSysData : public TQRPrintable {
public:
    using TQRPrintable::TQRPrintable;
    TQRSysDataType Data() const { return data_; }
    void SetData(TQRSysDataType d) { data_ = d; }
    // Printed before the value ("Page ").
    const std::string& Text() const { return text_; }
    void SetText(std::string v) { text_ = std::move(v); }
    const std::string& OfText() const { return ofText_; }
    void SetOfText(std::string v) { ofText_ = std::move(v); }
    bool NeedsPageCount() const { return data_ == qrsPageCount || data_ == qrsPageNumberOfCount; }
    std::string ValueText(const TQRPrintContext& ctx) const;
    void PrintTo(vcl::TCanvas& canvas, const vcl::TRect& r, const TQRPrintContext& ctx) override;
    int NaturalWidth(const TQRPrintContext& ctx) override;

private:
    TQRSysDataType data_ = qrsPageNumber;
    std::string text_;
    std::string ofText_ = " из ";
};

// A computed text: terms joined by "+" (numbers add, anything else joins as text). A term is a
// quoted string ('it''s'), a number, a field of the report's dataset (or the element's), or a
// function: PAGENUMBER, PAGECOUNT (a second pass), COLUMNNUMBER, DETAILNO, REPORTTITLE, DATE, TIME,
// and the aggregates over the detail records printed so far SUM(field), AVERAGE(field), MIN(field),
// MAX(field), COUNT. Names are case-insensitive. Mask formats a number (FormatFloat); with
// ResetAfterPrint the aggregates start again after each print (group footers). A bad expression
// raises EReportError when it is set.
class TQRExpr : public TQRPrintable {
public:
    explicit TQRExpr(vcl::TComponent* owner);
    ~TQRExpr() override;
    const std::string& Expression() const { return expr_; }
    void SetExpression(std::string v);
    const std::string& Mask() const { return mask_; }
    void SetMask(std::string v) { mask_ = std::move(v); }
    bool ResetAfterPrint() const { return resetAfterPrint_; }
    void SetResetAfterPrint(bool v) { resetAfterPrint_ = v; }
    data::TDataSet* DataSet() const { return dataSet_; }
    void SetDataSet(data::TDataSet* ds) { dataSet_ = ds; }
    bool NeedsPageCount() const;
    // The report calls these: aggregates start, take the current record.
    void Reset();
    void Accumulate();
    std::string ValueText(const TQRPrintContext& ctx) const;
    void PrintTo(vcl::TCanvas& canvas, const vcl::TRect& r, const TQRPrintContext& ctx) override;

    struct Term;

private:
    std::string expr_, mask_;
    bool resetAfterPrint_ = false;
    data::TDataSet* dataSet_ = nullptr;
    std::vector<Term> terms_;
};

// Formatted text: paragraphs with alignment, runs with bold, italic, underline, size and colour,
// from RTF (see print/RichText.h for the subset) or plain lines. From a field when DataField is set
// (the report's dataset unless the element has its own). Word-wrapped; stretches with AutoStretch.
class TQRRichText : public TQRPrintable {
public:
    using TQRPrintable::TQRPrintable;
    // RTF ("{\rtf1 ...}") or plain text.
    const std::string& RichText() const { return rtf_; }
    void SetRichText(std::string v) { rtf_ = std::move(v); }
    data::TDataSet* DataSet() const { return dataSet_; }
    void SetDataSet(data::TDataSet* ds) { dataSet_ = ds; }
    const std::string& DataField() const { return field_; }
    void SetDataField(std::string v) { field_ = std::move(v); }
    std::string SourceText() const;
    void PrintTo(vcl::TCanvas& canvas, const vcl::TRect& r, const TQRPrintContext& ctx) override;
    int StretchHeight(int widthUnits, const TQRPrintContext& ctx) override;
    std::vector<int> LineBottoms(int widthUnits, const TQRPrintContext& ctx) override;

private:
    std::string rtf_, field_;
    data::TDataSet* dataSet_ = nullptr;
};

class TQRBand : public vcl::TComponent {
public:
    // An owner that is a report is also the band's report.
    explicit TQRBand(vcl::TComponent* owner, TQRBandType type = rbDetail);
    ~TQRBand() override;
    TQuickRep* Report() const { return report_; }
    void SetReport(TQuickRep* report);
    TQRBandType BandType() const { return type_; }
    void SetBandType(TQRBandType t) { type_ = t; }
    double Height() const { return size_.Height; } // millimetres
    void SetHeight(double mm);
    TQRSize& Size() { return size_; } // only Height is used
    bool ForceNewPage() const { return forceNewPage_; }
    void SetForceNewPage(bool v) { forceNewPage_ = v; }
    // Group header: the field whose change starts a new group; Footer the band printed at its end.
    const std::string& Expression() const { return expression_; }
    void SetExpression(std::string field) { expression_ = std::move(field); }
    TQRBand* FooterBand() const { return footer_; }
    void SetFooterBand(TQRBand* b) { footer_ = b; }
    // The band printed right after this one (a child band).
    TQRBand* ChildBand() const { return child_; }
    void SetChildBand(TQRBand* b) { child_ = b; }
    // Print-if condition; the band prints when it is empty or true.
    std::function<bool()> PrintIf;
    std::function<void(TQRBand* Sender, bool& PrintBand)> OnBeforePrint;
    const std::vector<TQRPrintable*>& Elements() const { return elements_; }

    void SetParentComponent(vcl::TComponent* parent) override;
    vcl::TComponent* GetParentComponent() const override;
    void GetChildren(const std::function<void(vcl::TComponent*)>& proc,
                     const vcl::TComponent* root) const override;

    template <class T> T* Add(double left, double top, double width, double height) {
        auto* e = new T(this);
        e->SetBounds(left, top, width, height);
        return e;
    }

private:
    friend class TQRPrintable;
    friend class TQuickRep;
    TQuickRep* report_ = nullptr;
    TQRBandType type_;
    TQRSize size_;
    bool forceNewPage_ = false;
    std::string expression_;
    TQRBand* footer_ = nullptr;
    TQRBand* child_ = nullptr;
    std::vector<TQRPrintable*> elements_;
};

// Where an element landed: page (0-based) and rectangle in millimetres on the sheet.
struct TQRPlacement {
    const TQRPrintable* Element = nullptr;
    std::string Name;
    int Page = 0;
    double Left = 0, Top = 0, Width = 0, Height = 0;
};

struct TQRPreparedReport {
    double PageWidth = 0, PageHeight = 0; // millimetres
    double UnitsPerInch = kUnitsPerInch;  // of the display lists (96 for screen drawings such as charts)
    std::vector<TDisplayList> Pages;
    std::vector<TQRPlacement> Placements;
    int PageCount() const { return static_cast<int>(Pages.size()); }
    void Append(const TQRPreparedReport& other);
    void ExportToPdf(const std::string& path) const;
    void ExportToPng(int page, const std::string& path, double dpi = 96) const;
};

// Pages of a prepared report shown one at a time at a zoom (percent).
class TQRPreview {
public:
    explicit TQRPreview(TQRPreparedReport report);
    const TQRPreparedReport& Report() const { return report_; }
    int PageCount() const { return report_.PageCount(); }
    int PageNumber() const { return page_; } // 1-based
    void SetPageNumber(int n);               // clamped to the pages
    void First() { SetPageNumber(1); }
    void Prior() { SetPageNumber(page_ - 1); }
    void Next() { SetPageNumber(page_ + 1); }
    void Last() { SetPageNumber(PageCount()); }
    int Zoom() const { return zoom_; }
    void SetZoom(int percent); // 10..500
    void ZoomToWidth(int viewWidthPx);
    // The shown page in pixels at the zoom (96 dpi at 100 %).
    vcl::TSize PageSizePx() const;
    std::string PagePng() const;
    std::function<void(TQRPreview*)> OnChange;

private:
    TQRPreparedReport report_;
    int page_ = 1;
    int zoom_ = 100;
};

// Shows a prepared report's preview on the screen (the renderer installs one); returns the previous
// handler. Without one, Preview() only prepares (headless, tests).
using TReportPreviewHandler = std::function<void(TQRPreview& preview, const std::string& title)>;
TReportPreviewHandler SetReportPreviewHandler(TReportPreviewHandler handler);
// Hands a preview to the installed handler (if any) and returns it.
TQRPreview ShowReportPreview(TQRPreview preview, const std::string& title);

class TQuickRep : public vcl::TComponent {
public:
    explicit TQuickRep(vcl::TComponent* owner);
    ~TQuickRep() override;
    TQRPage& Page() { return page_; }
    const TQRPage& Page() const { return page_; }
    // Data elements without a dataset of their own read this one.
    data::TDataSet* DataSet() const { return dataSet_; }
    void SetDataSet(data::TDataSet* ds) { dataSet_ = ds; }
    // Without a dataset the detail band prints this many times (1 by default).
    int RepeatCount() const { return repeat_; }
    void SetRepeatCount(int n);
    const std::string& ReportTitle() const { return title_; }
    void SetReportTitle(std::string v) { title_ = std::move(v); }
    // With false, a report over an open dataset without rows prepares no pages.
    bool PrintIfEmpty() const { return printIfEmpty_; }
    void SetPrintIfEmpty(bool v) { printIfEmpty_ = v; }
    double PrintDate() const { return printDate_; } // the moment system data print; now by default
    void SetPrintDate(double dt) { printDate_ = dt; }
    const std::vector<TQRBand*>& Bands() const { return bands_; }
    TQRBand* AddBand(TQRBandType type, double heightMm);

    void GetChildren(const std::function<void(vcl::TComponent*)>& proc,
                     const vcl::TComponent* root) const override;

    TQRPreparedReport Prepare();
    TQRPreview Preview() { return ShowReportPreview(TQRPreview(Prepare()), title_); }
    // Prepares and prints (see PrintReport).
    bool Print();

private:
    friend class TQRBand;
    TQRPage page_;
    data::TDataSet* dataSet_ = nullptr;
    int repeat_ = 1;
    bool printIfEmpty_ = true;
    std::string title_;
    double printDate_ = 0;
    std::vector<TQRBand*> bands_;
};

// Several reports prepared one after the other into one document (a preview or print job).
class TQRCompositeReport : public vcl::TComponent {
public:
    using vcl::TComponent::TComponent;
    std::vector<TQuickRep*>& Reports() { return reports_; }
    TQRPreparedReport Prepare();
    TQRPreview Preview() { return ShowReportPreview(TQRPreview(Prepare()), {}); }
    bool Print(const std::string& title);

private:
    std::vector<TQuickRep*> reports_;
};

// Registers the report classes (report, bands, elements) for component streams; idempotent.
void RegisterReportClasses();

// Prints a prepared report without preview: the PDF goes to the default printer with the printer
// program ("lp") when it is found, otherwise it is saved under the data root as
// "C:\Corvalt\Print\<title>.pdf" and opened with the desktop's handler. Returns false when neither
// worked.
bool PrintReport(const TQRPreparedReport& report, const std::string& title);
// The printer program; empty switches printing to the saved-file way (tests, machines without CUPS).
void SetPrinterProgram(std::string program);
const std::string& PrinterProgram();

// A numbered print loop: for each number from..to, `fill(n)` sets up the report, which is prepared and
// printed without preview as one job. Returns the pages printed.
int PrintNumbered(TQuickRep& report, int from, int to, const std::function<void(int)>& fill,
                  const std::string& title);

} // namespace print
