#pragma once
// THistoryData: the changes of one page (cfg_mkn_newmodelHistory, newest first): "Дата и время операции"
// (dt, 120) and "Вид операция" (kindedit, 250), both sortable; the list frame's edit buttons are hidden.

#include "common/frames/Tfr_listSystemModuls.h"

#include <string>

namespace formsmith {

class THistoryData : public common::Tfr_listSystemModuls {
public:
    explicit THistoryData(vcl::TWinControl* owner);
    std::string PageId;
    void SetupGrid() override;
    void LoadData() override;
};

} // namespace formsmith
