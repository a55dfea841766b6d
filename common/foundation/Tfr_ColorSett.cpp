// The colour scheme's settings frame.

#include "common/foundation/Tfr_ColorSett.h"

#include "vcl/Dialogs.h"
#include "vcl/FormFile.h"
#include "vcl/Grids.h"

namespace common {

namespace {
// The colour a text names (a colour name, decimal or "$hex"); false when it names none.
bool TextToColor(const std::string& text, vcl::TColor& color) {
    // StringToColor reports text it cannot read by throwing. The catch turns that into false, and
    // as the assignment never happened, color keeps its earlier value.
    try {
        color = vcl::StringToColor(text);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
} // namespace

const vcl::TMethodTable<Tfr_ColorSett>& Tfr_ColorSett::Methods() {
    static const vcl::TMethodTable<Tfr_ColorSett> table{{"SG1DblClick", &Tfr_ColorSett::SG1DblClick}};
    return table;
}

Tfr_ColorSett::Tfr_ColorSett(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_ColorSett.vfm", Methods());
    SG1 = vcl::FindAs<vcl::TStringGrid>(*this, "SG1");
    CDD1 = vcl::FindAs<vcl::TColorDialog>(*this, "CDD1");
    SG1->SetOptions(vcl::goFixedVertLine | vcl::goFixedHorzLine | vcl::goVertLine | vcl::goHorzLine |
                    vcl::goRangeSelect | vcl::goColSizing);
    // Together the columns ask for 219 + 135 + 101 = 455 pixels, grid lines not counted.
    SG1->SetColWidths(0, 219);
    SG1->SetColWidths(1, 135);
    SG1->SetColWidths(2, 101);
    SG1->OnDrawCell = [this](vcl::TObject* s, int c, int r, vcl::TRect rect, unsigned st) {
        SG1DrawCell(s, c, r, rect, st);
    };
    // The form is sized from the frame before alClient is set, because from then on the frame's
    // size follows the form. With another kind of owner, no parent or alignment is set here.
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(owner)) {
        form->SetWidth(Width() + 20);
        form->SetHeight(Height() + 30);
        SetParent(form);
        SetAlign(vcl::alClient);
    }
    InitGrid();
}

Tfr_ColorSett::~Tfr_ColorSett() {
    Destroying();
}

// Row 1 gets no text here; it is the first row below the headers, ready for a scheme item.
void Tfr_ColorSett::InitGrid() {
    SG1->SetColCount(3);
    SG1->SetRowCount(2);
    SG1->SetCells(0, 0, "Код параметра");
    SG1->SetCells(1, 0, "Название параметра");
    SG1->SetCells(2, 0, "Цвет");
}

void Tfr_ColorSett::SG1DrawCell(vcl::TObject*, int ACol, int ARow, vcl::TRect Rect, unsigned) {
    if (ACol != 2) return;
    vcl::TColor color;
    // Cells whose text names no colour, such as the header "Цвет", are left as the grid drew them.
    if (!TextToColor(SG1->Cells(ACol, ARow), color)) return;
    vcl::TCanvas& c = SG1->Canvas();
    c.Brush().SetStyle(vcl::bsSolid);
    c.Brush().SetColor(color);
    c.FillRect(Rect);
}

void Tfr_ColorSett::SG1DblClick(vcl::TObject*) {
    const int col = SG1->Col(), row = SG1->Row();
    if (col != 2 || row < 1) return;
    vcl::TColor color;
    // When the cell's text cannot be read as a colour, the dialog opens with the colour it already
    // had. Cancelling it leaves the cell unchanged.
    if (TextToColor(SG1->Cells(col, row), color)) CDD1->SetColor(color);
    if (CDD1->Execute()) SG1->SetCells(col, row, vcl::ColorToString(CDD1->Color()));
}

} // namespace common
