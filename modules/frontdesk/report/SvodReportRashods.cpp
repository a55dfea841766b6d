#include "modules/frontdesk/report/SvodReportRashods.h"

#include "common/foundation/TmySQL_Work.h"
#include "common/foundation/Tfr_mkCustomForm.h"

#include "vcl/DBGridEh.h"

namespace frontdesk {

Tmkrt_SvodReportRashods::Tmkrt_SvodReportRashods(vcl::TWinControl* owner) : common::Tfr_listSystemModuls(owner) {
    SetName("mkrt_SvodReportRashods");
    LoadProviderName = "clSvodReportRashods";
    SetShowEditButtons(false);
    SetShowExportButton(true);
    SetCaption("Расходы в отчете");
    SetupGrid();
}

void Tmkrt_SvodReportRashods::SetupGrid() {
    DBGridEh1->ClearColumns();
    const struct {
        const char* field;
        const char* title;
        int width;
    } columns[] = {{"namerashodArtical", "Наименование статьи расхода", 200},
                   {"SumRashoda", "Сумма", 80},
                   {"nameContragent", "Контрагент", 160},
                   {"comment", "Комментарий", 160}};
    for (const auto& c : columns) {
        auto& column = DBGridEh1->AddColumn(c.field);
        column.SetTitleCaption(c.title);
        column.SetWidth(c.width);
        column.SetTitleButton(true);
    }
    common::Tfr_listSystemModuls::SetupGrid();
}

void Tmkrt_SvodReportRashods::PrepareLoadSQL() {
    LoadSQL.Clear();
    LoadSQL.Add("exec dbo.pr_svodReportRashod_selectByIdSvodReport " + common::TmySQL_Work::Quoted(reportId_));
}

TmkPanel_SvodReportRashods::TmkPanel_SvodReportRashods(vcl::TWinControl* owner) : common::TmkS_CustomFormPanel(owner) {
    SetName("mkPanel_SvodReportRashods");
    list_ = new Tmkrt_SvodReportRashods(Form());
    list_->SetParent(Form());
    list_->SetAlign(vcl::alClient);
}

} // namespace frontdesk
