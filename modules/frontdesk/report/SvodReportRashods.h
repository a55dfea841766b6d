#pragma once
// Tmkrt_SvodReportRashods: the expenses of one daily summary report, read-only, with the export button
// (pr_svodReportRashod_selectByIdSvodReport). TmkPanel_SvodReportRashods: the pop-up panel that holds
// the list over its whole client area.

#include "common/foundation/FormPanel.h"
#include "common/frames/Tfr_listSystemModuls.h"

#include <string>

namespace frontdesk {

class Tmkrt_SvodReportRashods : public common::Tfr_listSystemModuls {
public:
    explicit Tmkrt_SvodReportRashods(vcl::TWinControl* owner);
    void SetReportId(const std::string& id) { reportId_ = id; }
    const std::string& ReportId() const { return reportId_; }
    void PrepareLoadSQL() override;
    void SetupGrid() override;

private:
    std::string reportId_;
};

class TmkPanel_SvodReportRashods : public common::TmkS_CustomFormPanel {
public:
    explicit TmkPanel_SvodReportRashods(vcl::TWinControl* owner);
    Tmkrt_SvodReportRashods& List() { return *list_; }

private:
    Tmkrt_SvodReportRashods* list_;
};

} // namespace frontdesk
