/*
 * Lists the change records of one page by building a query around PageId and leaving the rest to
 * the base list frame. The constructor only prepares the columns, so PageId must be set before
 * LoadData is called.
 */
#include "modules/formsmith/pages/THistoryData.h"

#include "common/foundation/TmySQL_Work.h"

#include "vcl/DBGridEh.h"

namespace formsmith {

THistoryData::THistoryData(vcl::TWinControl* owner) : common::Tfr_listSystemModuls(owner) {
    SetName("HistoryData");
    SetShowEditButtons(false);
    LoadProviderName = "clpagehistory";
    SetupGrid();
}

void THistoryData::SetupGrid() {
    DBGridEh1->ClearColumns();
    for (auto [field, title, width] : {std::tuple{"dt", "Дата и время операции", 120}, {"kindedit", "Вид операция", 250}}) {
        auto& column = DBGridEh1->AddColumn(field);
        column.SetTitleCaption(title);
        column.SetWidth(width);
        column.SetTitleButton(true);
    }
    common::Tfr_listSystemModuls::SetupGrid();
}

void THistoryData::LoadData() {
    // Lines are appended, so without clearing, a second load would carry the previous query too.
    LoadSQL.Clear();
    for (const char* line : {"declare @idf uniqueidentifier;"}) LoadSQL.Add(line);
    LoadSQL.Add("set @idf=" + common::TmySQL_Work::Quoted(PageId) + ";");
    LoadSQL.Add("select * from cfg_mkn_newmodelHistory");
    LoadSQL.Add("where idf=@idf");
    LoadSQL.Add("order by dt desc;");
    common::Tfr_listSystemModuls::LoadData();
}

} // namespace formsmith
