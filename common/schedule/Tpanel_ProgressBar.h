#pragma once
// Tpanel_ProgressBar: the pop-up panel "_panelProgerssBar1" (250 x 100) with one progress bar at (10, 50)
// that the listed-doctors load of the day grid shows over the grid, one doctor at a time.

#include "common/foundation/FormPanel.h"

namespace vcl {
class TProgressBar;
}

namespace common {

class Tpanel_ProgressBar : public TmkS_CustomFormPanel {
public:
    explicit Tpanel_ProgressBar(vcl::TWinControl* owner);
    ~Tpanel_ProgressBar() override;
    vcl::TProgressBar& ProgressBar() const { return *bar_; }

private:
    vcl::TProgressBar* bar_ = nullptr;
};

} // namespace common
