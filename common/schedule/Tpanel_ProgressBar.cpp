#include "common/schedule/Tpanel_ProgressBar.h"

#include "vcl/ComCtrls.h"

namespace common {

Tpanel_ProgressBar::Tpanel_ProgressBar(vcl::TWinControl* owner) : TmkS_CustomFormPanel(owner) {
    SetName("_panelProgerssBar1");
    SetPanelSize(250, 100);
    bar_ = new vcl::TProgressBar(this);
    bar_->SetParent(this);
    bar_->SetBounds(10, 50, 230, 17);
}

Tpanel_ProgressBar::~Tpanel_ProgressBar() = default;

} // namespace common
