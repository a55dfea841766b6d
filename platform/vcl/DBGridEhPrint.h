#pragma once
// Printing a TDBGridEh: the grid's visible columns (multi-level titles, the records' cell texts, the
// footers) laid out on pages with margins and a title, as display lists the printing layer renders,
// previews and prints. Pages are in pixels at 96 per inch (UnitsPerInch), sizes in millimetres.

#include <functional>
#include <string>
#include <vector>

#include "vcl/Classes.h"
#include "vcl/DBGridEh.h"
#include "vcl/Graphics.h"

namespace vcl {

struct TGridPrintPages {
    double PageWidth = 210, PageHeight = 297; // millimetres
    double UnitsPerInch = 96;                 // of the display lists
    std::vector<std::vector<TDrawOp>> Pages;
    int PageCount() const { return static_cast<int>(Pages.size()); }
};

enum TGridPrintOrientation { gpoPortrait, gpoLandscape };

class TPrintDBGridEh : public TComponent {
public:
    explicit TPrintDBGridEh(TComponent* AOwner);
    ~TPrintDBGridEh() override;
    TDBGridEh* DBGridEh() const { return grid_.get(); }
    void SetDBGridEh(TDBGridEh* grid) { grid_ = grid; }
    // Lines printed above the grid on the first page.
    std::vector<std::string>& Title() { return title_; }
    TFont& TitleFont() { return titleFont_; }
    // The sheet in millimetres (A4 by default) and its orientation.
    double PaperWidth() const { return paperWidth_; }
    double PaperHeight() const { return paperHeight_; }
    void SetPaperSize(double widthMm, double heightMm);
    TGridPrintOrientation Orientation() const { return orientation_; }
    void SetOrientation(TGridPrintOrientation o) { orientation_ = o; }
    // The page margins in millimetres (10 each by default); margins that leave no room make Prepare fail.
    double LeftMargin() const { return leftMargin_; }
    void SetLeftMargin(double mm) { leftMargin_ = mm; }
    double TopMargin() const { return topMargin_; }
    void SetTopMargin(double mm) { topMargin_ = mm; }
    double RightMargin() const { return rightMargin_; }
    void SetRightMargin(double mm) { rightMargin_ = mm; }
    double BottomMargin() const { return bottomMargin_; }
    void SetBottomMargin(double mm) { bottomMargin_ = mm; }
    // Columns wider than the printable width are shrunk (with the font) to fit it.
    bool FitToPageWidth() const { return fitToPageWidth_; }
    void SetFitToPageWidth(bool v) { fitToPageWidth_ = v; }
    // Printed at the bottom of every page; "&[Page]" and "&[Pages]" become the numbers.
    const std::string& PageFooter() const { return pageFooter_; }
    void SetPageFooter(const std::string& v) { pageFooter_ = v; }
    // Lays the pages out. A dataset in edit or insert state is posted first.
    TGridPrintPages Prepare();
    // Hands the pages to the installed preview (the printing layer installs one); without one raises
    // EInvalidOperation.
    void Preview();

private:
    TRef<TDBGridEh> grid_;
    std::vector<std::string> title_;
    TFont titleFont_;
    double paperWidth_ = 210, paperHeight_ = 297;
    TGridPrintOrientation orientation_ = gpoPortrait;
    double leftMargin_ = 10, topMargin_ = 10, rightMargin_ = 10, bottomMargin_ = 10;
    bool fitToPageWidth_ = true;
    std::string pageFooter_;
};

// The preview of prepared grid pages; returns the previous handler.
using TGridPreviewHandler = std::function<void(const TGridPrintPages& pages, const std::string& title)>;
TGridPreviewHandler SetGridPreviewHandler(TGridPreviewHandler handler);

} // namespace vcl
