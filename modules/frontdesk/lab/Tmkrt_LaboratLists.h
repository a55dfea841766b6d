#pragma once
// The laboratory registers of a period, the directions of one register and the directions doctors wrote,
// over the generic list frame (Tfr_listSystemModuls), each in a pop-up form panel of the reception window:
//
//   Tmkrt_LaboratReestr      exec dbo.prsyslab_seeListReestr @dtbeg, @dtend, @idglobal_clinic;
//                            (the period with its times of day); "Открыть документ" opens the register's
//                            document in the client card; a double click opens the register's directions
//   Tmkrt_LaboratNapravlens  exec [dbo].[prsyslab_seeListNapravlensOfReestr] @docum_code_reestr,@idglobal_clinic;
//                            in Tmk_panel_LaboratNapravlens, made once on the window and re-pointed
//   Tmkrt_Directions         exec dbo.prsys_reception_list_directs @idglobal_clinic, @dtbeg, @dtend, @mkUser,
//                            @seeOnlySelf; (the period ends at 23:59:59.996 of its last day); tag 1 and a
//                            double click open the closing document, tag 3 shows only the user's own
// The columns of each list are its form file. Values enter the batches as literals with quotes doubled.

#include "common/foundation/FormPanel.h"
#include "common/frames/Tfr_listSystemModuls.h"

#include <string>

namespace vcl {
class TPopupMenu;
class TMenuItem;
} // namespace vcl

namespace frontdesk {

class Tmk_panel_LaboratNapravlens;

class Tmkrt_LaboratReestr : public common::Tfr_listSystemModuls {
public:
    explicit Tmkrt_LaboratReestr(vcl::TWinControl* owner);
    void SetupGrid() override;
    void PrepareLoadSQL() override;
    // "Открыть документ": the register's document in the client card.
    void OpenDocument();
    // The double click: the directions of the current register in their panel on `Window`.
    void ShowDirections();
    vcl::TWinControl* Window = nullptr; // where the directions' panel is made
    Tmk_panel_LaboratNapravlens* DirectionsPanel() const { return directions_; }
    vcl::TPopupMenu* pmReestr = nullptr;
    vcl::TMenuItem* miOpenDocument = nullptr;

protected:
    void OpenDocumentClick(vcl::TObject*);

private:
    Tmk_panel_LaboratNapravlens* directions_ = nullptr;
};

class Tmkrt_LaboratNapravlens : public common::Tfr_listSystemModuls {
public:
    explicit Tmkrt_LaboratNapravlens(vcl::TWinControl* owner);
    std::string Register; // the register's document code
    std::string ClinicId;
    void SetupGrid() override;
    void PrepareLoadSQL() override;
};

class Tmk_panel_LaboratNapravlens : public common::TmkS_CustomFormPanel {
public:
    explicit Tmk_panel_LaboratNapravlens(vcl::TWinControl* owner);
    void SetRegister(const std::string& code);
    void SetClinic(const std::string& clinic);
    Tmkrt_LaboratNapravlens* List = nullptr;
};

class Tmkrt_Directions : public common::Tfr_listSystemModuls {
public:
    static constexpr unsigned kClosedColour = 11861688;

    explicit Tmkrt_Directions(vcl::TWinControl* owner);
    void SetClinic(const std::string& clinic) { ClinicId = clinic; }
    std::string ClinicId;
    bool OnlyOwn = false;
    void SetupGrid() override;
    void PrepareLoadSQL() override;
    // The pop-up items by their tag: 1 the closing document, 3 only the user's own directions.
    void MenuAction(vcl::TObject* sender);
    void OpenClosingDocument();
    // Whether the current row is a closed direction (struck out, coloured).
    bool RowClosed();
    vcl::TPopupMenu* pmDirections = nullptr;
    vcl::TMenuItem* miOpenClosing = nullptr;
    vcl::TMenuItem* miOpenSource = nullptr;
    vcl::TMenuItem* miOnlyOwn = nullptr;
};

} // namespace frontdesk
