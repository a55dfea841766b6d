#include "print/QuickRep.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <unistd.h>

#include "data/TDataSet.h"
#include "os/Paths.h"
#include "os/Process.h"
#include "rtl/DateTime.h"
#include "rtl/Strings.h"

namespace print {

using vcl::TCanvas;
using vcl::TRect;

int MmToUnits(double mm) {
    return static_cast<int>(std::lround(mm * kUnitsPerMm));
}
double UnitsToMm(int units) {
    return units / kUnitsPerMm;
}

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
    return static_cast<int>(std::lround(px * kUnitsPerInch / 96.0));
}
int TextWidthUnits(const vcl::TFont& font, const std::string& s) {
    return ScaleUnits(vcl::TextExtentOf(font, s).cx);
}
int LineHeightUnits(const vcl::TFont& font) {
    return ScaleUnits(vcl::FontLineHeight(font));
}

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

TQRPrintable::TQRPrintable(TQRBand* band) : vcl::TComponent(band), band_(band) {
    if (!band) throw EReportError("A report element needs a band");
    band->elements_.push_back(this);
}

TQRPrintable::~TQRPrintable() {
    Destroying();
    auto& v = band_->elements_;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

void TQRPrintable::SetBounds(double left, double top, double width, double height) {
    if (width < 0 || height < 0) throw EReportError("Element size cannot be negative");
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
}

void TQRPrintable::PrintText(TCanvas& canvas, const TRect& r, std::string text, bool wordWrap) {
    bool print = true;
    if (OnPrint) OnPrint(this, text, print);
    if (!print) return;
    canvas.SetFont(font_);
    canvas.Brush().SetStyle(vcl::bsClear);
    const int lh = LineHeightUnits(font_);
    auto lines = WrapText(font_, text, r.Width(), wordWrap);
    int y = r.Top;
    for (const auto& line : lines) {
        if (y >= r.Bottom) break;
        int w = TextWidthUnits(font_, line);
        int x = alignment_ == vcl::taRightJustify ? r.Right - w
                : alignment_ == vcl::taCenter     ? r.Left + (r.Width() - w) / 2
                                                  : r.Left;
        canvas.TextRect(r, x, y, line);
        y += lh;
    }
    if (frame_) {
        canvas.Pen().SetColor(vcl::clBlack);
        canvas.Pen().SetWidth(2);
        canvas.Rectangle(r);
    }
}

void TQRLabel::PrintTo(TCanvas& canvas, const TRect& r, const TQRPrintContext&) {
    PrintText(canvas, r, caption_, wordWrap_);
}

std::string TQRDBText::FieldText() const {
    if (!dataSet_) throw EReportError("Element " + Name() + " has no dataset");
    const data::TField& f = dataSet_->FieldByName(field_);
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

void TQRMemo::PrintTo(TCanvas& canvas, const TRect& r, const TQRPrintContext&) {
    std::string text;
    for (size_t i = 0; i < lines_.size(); ++i)
        text += (i ? "\n" : "") + lines_[i];
    PrintText(canvas, r, text, wordWrap_);
}

void TQRShape::PrintTo(TCanvas& canvas, const TRect& r, const TQRPrintContext&) {
    canvas.Pen().Assign(pen_);
    canvas.Brush().Assign(brush_);
    switch (shape_) {
    case qrsRectangle:
        canvas.Rectangle(r);
        break;
    case qrsRoundRect:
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

void TQRImage::PrintTo(TCanvas& canvas, const TRect& r, const TQRPrintContext&) {
    if (!picture_.Graphic() || picture_.Graphic()->Empty()) return;
    if (stretch_) {
        canvas.StretchDraw(r, picture_.Graphic());
    } else {
        TRect d = vcl::Bounds(r.Left, r.Top, ScaleUnits(picture_.Width()), ScaleUnits(picture_.Height()));
        canvas.StretchDraw(d, picture_.Graphic());
    }
}

std::string TQRBarcode::CodeText() const {
    if (!field_.empty()) {
        if (!dataSet_) throw EReportError("Element " + Name() + " has no dataset");
        return dataSet_->FieldByName(field_).AsString();
    }
    return text_;
}

void TQRBarcode::PrintTo(TCanvas& canvas, const TRect& r, const TQRPrintContext&) {
    std::string text = CodeText();
    bool print = true;
    if (OnPrint) OnPrint(this, text, print);
    if (!print || text.empty()) return;
    TBarcodeStyle style;
    style.ModuleWidth = module_ > 0 ? std::max(1, MmToUnits(module_)) : 0;
    style.ShowText = showText_;
    style.Background = vcl::clNone;
    style.Font.Assign(Font());
    style.TextScale = kUnitsPerInch / 96.0;
    TBarcodeSymbol sym = EncodeBarcode(kind_, text);
    DrawBarcode(canvas, r, sym, style);
}

void TQRSysData::PrintTo(TCanvas& canvas, const TRect& r, const TQRPrintContext& ctx) {
    rtl::TDateTime now(ctx.Report->PrintDate());
    std::string value;
    switch (data_) {
    case qrsPageNumber:
        value = std::to_string(ctx.PageNumber);
        break;
    case qrsDate:
        value = rtl::FormatDateTime("dd.mm.yyyy", now);
        break;
    case qrsTime:
        value = rtl::FormatDateTime("hh:nn:ss", now);
        break;
    case qrsDateTime:
        value = rtl::FormatDateTime("dd.mm.yyyy hh:nn:ss", now);
        break;
    case qrsDetailNo:
        value = std::to_string(ctx.DetailNo);
        break;
    case qrsReportTitle:
        value = ctx.Report->ReportTitle();
        break;
    }
    PrintText(canvas, r, text_ + value, false);
}

// ---- bands

TQRBand::TQRBand(TQuickRep* report, TQRBandType type)
    : vcl::TComponent(report), report_(report), type_(type) {
    if (!report) throw EReportError("A band needs a report");
    report->bands_.push_back(this);
}

TQRBand::~TQRBand() {
    Destroying();
    DestroyComponents();
    auto& v = report_->bands_;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    for (TQRBand* b : v) {
        if (b->child_ == this) b->child_ = nullptr;
        if (b->footer_ == this) b->footer_ = nullptr;
    }
}

void TQRBand::SetHeight(double mm) {
    if (mm < 0) throw EReportError("Band height cannot be negative");
    height_ = mm;
}

// ---- the report

TQuickRep::TQuickRep(vcl::TComponent* owner) : vcl::TComponent(owner) {}

TQuickRep::~TQuickRep() {
    Destroying();
    DestroyComponents();
}

void TQuickRep::SetRepeatCount(int n) {
    if (n < 0) throw EReportError("Repeat count cannot be negative");
    repeat_ = n;
}

TQRBand* TQuickRep::AddBand(TQRBandType type, double heightMm) {
    auto* b = new TQRBand(this, type);
    b->SetHeight(heightMm);
    return b;
}

namespace {

class Layout {
public:
    Layout(TQuickRep& rep, TQRPreparedReport& out) : rep_(rep), out_(out) {
        const TQRPage& p = rep.Page();
        out.PageWidth = p.PageWidth();
        out.PageHeight = p.PageHeight();
        if (p.LeftMargin + p.RightMargin >= out.PageWidth || p.TopMargin + p.BottomMargin >= out.PageHeight)
            throw EReportError("The margins leave no room on the page");
        left_ = p.LeftMargin;
        top_ = p.TopMargin;
        for (TQRBand* b : rep.Bands()) {
            if (b->BandType() == rbPageHeader && !pageHeader_) pageHeader_ = b;
            if (b->BandType() == rbPageFooter && !pageFooter_) pageFooter_ = b;
            if (b->BandType() == rbColumnHeader && !columnHeader_) columnHeader_ = b;
        }
        if (p.Columns < 1) throw EReportError("A report needs at least one column");
        columns_ = p.Columns;
        columnSpace_ = std::max(0.0, p.ColumnSpace);
        columnWidth_ =
            (out.PageWidth - p.LeftMargin - p.RightMargin - (columns_ - 1) * columnSpace_) / columns_;
        if (columnWidth_ <= 0) throw EReportError("The columns leave no room on the page");
        bottom_ = out.PageHeight - p.BottomMargin - (pageFooter_ ? pageFooter_->Height() : 0);
        if (bottom_ <= top_) throw EReportError("The page footer leaves no room on the page");
    }

    void NewPage() {
        FinishPage();
        col_ = 0;
        rowH_ = 0;
        out_.Pages.emplace_back();
        canvas_.ClearOps();
        y_ = top_;
        ++ctx_.PageNumber;
        if (pageHeader_) PrintBand(*pageHeader_, false);
        if (out_.Pages.size() == 1)
            for (TQRBand* b : rep_.Bands())
                if (b->BandType() == rbTitle) PrintBand(*b, false);
        if (columnHeader_) PrintBand(*columnHeader_, false);
        bodyStart_ = y_;
    }

    void FinishPage() {
        if (out_.Pages.empty()) return;
        if (pageFooter_) {
            double keep = y_;
            y_ = bottom_;
            PlaceBand(*pageFooter_);
            y_ = keep;
        }
        out_.Pages.back() = canvas_.Ops();
        canvas_.ClearOps();
    }

    bool Wanted(TQRBand& b) {
        bool print = !b.PrintIf || b.PrintIf();
        if (b.OnBeforePrint) b.OnBeforePrint(&b, print);
        return print;
    }

    // Ends a row of detail columns.
    void EndRow() {
        if (col_ == 0) return;
        y_ += rowH_;
        col_ = 0;
        rowH_ = 0;
    }

    // Body bands: break pages as needed, then the child bands. Detail bands of a multi-column page
    // fill a row from left to right before the next row starts.
    void PrintBand(TQRBand& b, bool body = true) {
        if (!Wanted(b)) return;
        const bool column = body && b.BandType() == rbDetail && columns_ > 1;
        if (!column) EndRow();
        if (body) {
            if (b.ForceNewPage() && (y_ > bodyStart_ || col_ > 0)) {
                EndRow();
                NewPage();
            }
            if (col_ == 0 && y_ + b.Height() > bottom_ + 1e-9 && y_ > bodyStart_) NewPage();
        }
        if (column) {
            PlaceBand(b, col_ * (columnWidth_ + columnSpace_), false);
            rowH_ = std::max(rowH_, b.Height());
            if (++col_ == columns_) EndRow();
        } else {
            PlaceBand(b);
        }
        if (b.ChildBand() && b.ChildBand() != &b) PrintBand(*b.ChildBand(), body);
    }

    void PlaceBand(TQRBand& b, double dx = 0, bool advance = true) {
        for (TQRPrintable* e : b.Elements()) {
            if (!e->Enabled()) continue;
            TRect r = vcl::Bounds(MmToUnits(left_ + dx + e->Left()), MmToUnits(y_ + e->Top()),
                                  MmToUnits(e->Width()), MmToUnits(e->Height()));
            e->PrintTo(canvas_, r, ctx_);
            out_.Placements.push_back({e, e->Name(), static_cast<int>(out_.Pages.size()) - 1,
                                       left_ + dx + e->Left(), y_ + e->Top(), e->Width(), e->Height()});
        }
        if (advance) y_ += b.Height();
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
        auto printDetail = [&] {
            ++ctx_.DetailNo;
            for (TQRBand* d : details)
                PrintBand(*d);
        };
        if (ds) {
            if (!ds->Active()) throw EReportError("The report's dataset is not open");
            ds->First();
            while (!ds->Eof()) {
                for (size_t g = 0; g < groups.size(); ++g) {
                    std::string v = groups[g]->Expression().empty()
                                        ? std::string()
                                        : ds->FieldByName(groups[g]->Expression()).AsString();
                    if (first || v != groupValues[g]) {
                        if (!first)
                            for (size_t k = groups.size(); k-- > g;)
                                if (groups[k]->FooterBand()) PrintBand(*groups[k]->FooterBand());
                        for (size_t k = g; k < groups.size(); ++k) {
                            groupValues[k] = groups[k]->Expression().empty()
                                                 ? std::string()
                                                 : ds->FieldByName(groups[k]->Expression()).AsString();
                            PrintBand(*groups[k]);
                        }
                        break;
                    }
                }
                first = false;
                printDetail();
                ds->Next();
            }
            if (!first)
                for (size_t k = groups.size(); k-- > 0;)
                    if (groups[k]->FooterBand()) PrintBand(*groups[k]->FooterBand());
        } else {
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
    double left_ = 0, top_ = 0, bottom_ = 0, y_ = 0, bodyStart_ = 0;
    int columns_ = 1, col_ = 0;
    double columnWidth_ = 0, columnSpace_ = 0, rowH_ = 0;
};

} // namespace

TQRPreparedReport TQuickRep::Prepare() {
    if (printDate_ == 0) printDate_ = rtl::Now().Value();
    TQRPreparedReport out;
    Layout(*this, out).Run();
    return out;
}

bool TQuickRep::Print() {
    return PrintReport(Prepare(), title_.empty() ? Name() : title_);
}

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
    RenderPdf(Pages, PageWidth * UnitsPerInch / 25.4, PageHeight * UnitsPerInch / 25.4, UnitsPerInch, path);
}

void TQRPreparedReport::ExportToPng(int page, const std::string& path, double dpi) const {
    if (page < 0 || page >= PageCount()) throw EReportError("No page " + std::to_string(page + 1));
    RenderPng(Pages[static_cast<size_t>(page)], PageWidth * UnitsPerInch / 25.4,
              PageHeight * UnitsPerInch / 25.4, UnitsPerInch, dpi, path);
}

// ---- preview

TQRPreview::TQRPreview(TQRPreparedReport report) : report_(std::move(report)) {}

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

void TQRPreview::ZoomToWidth(int viewWidthPx) {
    double pageW = report_.PageWidth / 25.4 * 96;
    if (pageW > 0) SetZoom(static_cast<int>(viewWidthPx * 100 / pageW));
}

vcl::TSize TQRPreview::PageSizePx() const {
    double k = 96.0 / 25.4 * zoom_ / 100.0;
    return {static_cast<int>(std::lround(report_.PageWidth * k)),
            static_cast<int>(std::lround(report_.PageHeight * k))};
}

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

bool PrintReport(const TQRPreparedReport& report, const std::string& title) {
    const std::string name = SafeFileName(title);
    std::string lp = FindOnPath(PrinterProgram());
    if (!lp.empty()) {
        // a fresh private file per job (never a guessable name in the shared temp folder)
        std::string pattern = (std::filesystem::temp_directory_path() / "corvalt-print-XXXXXX.pdf").string();
        int fd = mkstemps(pattern.data(), 4);
        if (fd < 0) throw EReportError("Cannot create a print file in the temp folder");
        close(fd);
        std::filesystem::path tmp = pattern;
        report.ExportToPdf(tmp.string());
        int rc = os::RunProcess(lp, {"-t", name, "--", tmp.string()});
        std::error_code ec;
        std::filesystem::remove(tmp, ec);
        if (rc == 0) return true;
    }
    const std::string windowsPath = "C:\\Corvalt\\Print\\" + name + ".pdf";
    auto native = os::MapPath(windowsPath);
    std::filesystem::create_directories(native.parent_path());
    report.ExportToPdf(native.string());
    return os::ShellOpen(windowsPath);
}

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
