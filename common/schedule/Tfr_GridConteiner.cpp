// Tfr_GridConteiner and T_panelEditDoctorTime: the two windows the week grid opens from a cell.

#include "common/schedule/Tfr_GridConteiner.h"

#include "common/schedule/T_panelEditDoctorTime.h"
#include "common/schedule/TmkCorvaltGrid.h"
#include "common/schedule/TmkDayGrid.h"

#include "rtl/Exception.h"
#include "vcl/ImgList.h"

namespace common {

// The owner also becomes the parent, but only when it is a windowed control; otherwise the caller
// has to set the parent. The image list exists before LoadGrid hands it to the grid.
Tfr_GridConteiner::Tfr_GridConteiner(vcl::TComponent* owner) : vcl::TFrame(owner) {
    SetName("fr_GridConteiner");
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    SetAlign(vcl::alClient);
    images_ = new vcl::TImageList(this);
    dayGrid_ = new TmkDayGrid(this);
    dayGrid_->SetParent(this);
    dayGrid_->SetAlign(vcl::alClient);
}

Tfr_GridConteiner::~Tfr_GridConteiner() = default;

// The doctor, day, operator and server fields are read only here, so set them first and call again
// after changing one.
void Tfr_GridConteiner::LoadGrid() {
    auto& g = *dayGrid_;
    g.SetRemoteServer(remoteServer_);
    g.Images = images_;
    g.SetNoteImageIndex(0);
    g.IdDoctor = IdDoctor;
    g.SetCurrentDate(DayDate);
    g.SetOperator(Operator);
    g.SetDayView(1);
    g.SetGridKind(2);
    g.LoadDoctorData();
}

T_panelEditDoctorTime::T_panelEditDoctorTime(vcl::TWinControl* owner, TmkCorvaltGrid& grid)
    : TmkS_CustomFormPanel(owner), grid_(grid) {}

// The base class closes first, then the week grid is reloaded and repainted. The grid must outlive
// this panel.
void T_panelEditDoctorTime::ClosePanel() {
    TmkS_CustomFormPanel::ClosePanel();
    grid_.LoadAllData();
    grid_.Invalidate();
}

} // namespace common
