#pragma once
// The colour scheme's settings frame (Tfr_ColorSett.vfm): a grid SG1 of code, name and colour text,
// one scheme item per row under the header row, the colour column painted in the colour its text
// names; a double-click on a colour cell opens the colour dialog CDD1 preset to it and writes the
// chosen colour back as text (a colour name or "$00BBGGRR").

#include "vcl/Forms.h"

namespace vcl {
class TStringGrid;
class TColorDialog;
template <class Form> class TMethodTable;
} // namespace vcl

namespace common {

class Tfr_ColorSett : public vcl::TFrame {
public:
    // Inside a form owner, the form becomes the frame's width + 20 and height + 30 and the frame fills it.
    explicit Tfr_ColorSett(vcl::TComponent* owner);
    ~Tfr_ColorSett() override;

    vcl::TStringGrid* SG1;
    vcl::TColorDialog* CDD1;

    // 3 columns, 2 rows, the headers in row 0.
    void InitGrid();
    void SG1DrawCell(vcl::TObject* Sender, int ACol, int ARow, vcl::TRect Rect, unsigned State);
    void SG1DblClick(vcl::TObject* Sender);

private:
    static const vcl::TMethodTable<Tfr_ColorSett>& Methods();
};

} // namespace common
