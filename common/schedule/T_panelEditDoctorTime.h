#pragma once
// T_panelEditDoctorTime: the pop-up panel over the week grid that hosts a doctor's month editor. Closing it
// reloads the whole week grid and repaints it.

#include "common/foundation/FormPanel.h"

namespace common {

class TmkCorvaltGrid;

class T_panelEditDoctorTime : public TmkS_CustomFormPanel {
public:
    T_panelEditDoctorTime(vcl::TWinControl* owner, TmkCorvaltGrid& grid);
    // The inherited close, then TmkCorvaltGrid::LoadAllData and a repaint of the grid.
    void ClosePanel() override;

private:
    TmkCorvaltGrid& grid_;
};

} // namespace common
