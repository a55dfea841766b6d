/*
 * Builds three read-only lists on the common list frame. Each constructor names its provider,
 * fills the grid's columns from a table and hides the editing buttons; each LoadData writes a
 * T-SQL batch into LoadSQL and hands over to the base class, which does the loading. The two
 * period lists take their range from DateBegin and DateEnd, while the single-record list needs
 * IdRecord set before LoadData. The lists meet in ShowRecordHistory, where a row of the operators'
 * changes opens the history of its record in a modal window.
 */
#include "common/schedule/RecordLists.h"

#include "common/foundation/PeriodTexts.h"
#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "rtl/DateTime.h"
#include "vcl/DBGridEh.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/VendorClasses.h"

#include <initializer_list>

namespace common {

namespace {

// One column of a list: width 0 keeps the grid's default width.
struct ListColumn {
    const char* field;
    const char* caption;
    // In pixels; AddColumns applies it only when it is above 0.
    int width;
    bool sortable;
    // Takes the column out of the grid's width fitting, so the column stays at its own width while
    // the others share the space.
    bool fixedWidth;
};

// Clears the grid first, so a repeated SetupColumns rebuilds the columns instead of doubling them.
// Columns appear in table order, and each field name has to match a column that the list's
// procedure returns.
void AddColumns(vcl::TDBGridEh& grid, std::initializer_list<ListColumn> columns) {
    grid.ClearColumns();
    for (const auto& c : columns) {
        auto& col = grid.AddColumn(c.field);
        col.SetTitleCaption(c.caption);
        if (c.width > 0) col.SetWidth(c.width);
        col.SetTitleButton(c.sortable);
        if (c.fixedWidth) col.SetAutoFitColWidth(false);
    }
}

// Hides the frame's first three tool buttons one by one; both HideEditButtons methods come here.
void HideNewEditDelete(Tfr_listSystemModuls& list) {
    list.RzToolButton1->SetVisible(false);
    list.RzToolButton2->SetVisible(false);
    list.RzToolButton3->SetVisible(false);
}

// The batch of a period procedure: both ends as quoted literals.
std::string PeriodBatch(const std::string& begin, const std::string& end, const std::string& exec) {
    // The values go between the quotes as they are, so callers pass only date texts made by the
    // formatting functions. With begin "20240304" the third line reads set @dtBeg='20240304';
    // which SQL Server takes as midnight of that day. The exec text must use the names @dtBeg and
    // @dtEnd declared here.
    return "declare @dtBeg datetime;\r\ndeclare @dtEnd datetime;\r\nset @dtBeg='" + begin + "'" + ";\r\n" +
           "set @dtEnd='" + end + "'" + ";\r\n" + exec + "\r\n";
}

} // namespace

// ---- one record's history

Tmkrt_RecordHistory::Tmkrt_RecordHistory(vcl::TWinControl* owner) : Tfr_listSystemModuls(owner) {
    LoadProviderName = "clRecordHistory";
    SetupColumns();
    HideEditButtons();
}

void Tmkrt_RecordHistory::SetupColumns() {
    // A bar in a caption splits the title into levels: "Время записи|c" and "Время записи|по"
    // stand side by side under one heading "Время записи". They must stay adjacent to share it.
    AddColumns(*DBGridEh1, {
                               {"NameSost", "Действие", 60, true, false},
                               {"Operator", "Оператор", 0, true, false},
                               {"client_fio", "Клиент", 80, false, false},
                               {"client_phone", "Телефон", 80, false, false},
                               {"pet_info", "Инфо", 80, false, false},
                               {"Doctor", "Врач", 0, true, false},
                               {"dtbeg", "Время записи|c", 80, false, false},
                               {"dtend", "Время записи|по", 80, false, false},
                               {"dtChangeSost", "изменено", 80, true, false},
                               {"name_recordstatus", "Статус записи", 80, true, false},
                           });
}

void Tmkrt_RecordHistory::HideEditButtons() {
    HideNewEditDelete(*this);
}

void Tmkrt_RecordHistory::LoadData() {
    // Without the clearing, a second load would append another declare of @idRec to the batch, and
    // the server rejects a variable declared twice.
    LoadSQL.Clear();
    LoadSQL.Add("declare @idRec uniqueidentifier;");
    // IdRecord must hold a GUID text by now: an empty one cannot be converted to uniqueidentifier
    // and the batch fails.
    LoadSQL.Add("set @idRec='" + IdRecord + "'" + ";");
    LoadSQL.Add("exec dbo.prsys_rasp_SeeHistoryOfRecord @idRec;");
    Tfr_listSystemModuls::LoadData();
}

// ---- the records of a period

TMkrt_SeeAllRecordsToPriem::TMkrt_SeeAllRecordsToPriem(vcl::TWinControl* owner) : Tfr_listSystemModuls(owner) {
    LoadProviderName = "clAllRecordsToPriem";
    SetupColumns();
    SetShowPeriod(true);
    SetShowExportButton(true);
    SetShowEditButtons(false);
}

void TMkrt_SeeAllRecordsToPriem::SetupColumns() {
    AddColumns(*DBGridEh1, {
                               {"Operator", "Оператор", 150, true, true},
                               {"client_fio", "Клиент", 80, true, false},
                               {"client_phone", "Телефон", 80, true, false},
                               {"pet_info", "Инфо", 80, true, false},
                               {"Doctor", "Врач", 150, true, true},
                               {"dtbeg", "Время записи|c", 80, true, false},
                               {"dtend", "Время записи|по", 80, true, false},
                               {"dtCreate", "Дата создания", 80, true, false},
                               {"dtrec", "Дата последней правки", 80, true, false},
                               {"name_recordstatus", "Статус записи", 80, true, false},
                           });
}

void TMkrt_SeeAllRecordsToPriem::LoadData() {
    // The yyyymmdd form without separators is read the same way under any language or date-order
    // setting of the server. SetText replaces the whole statement, so no clearing is needed before
    // a reload.
    LoadSQL.SetText(PeriodBatch(rtl::FormatDateTime("yyyymmdd", DateBegin),
                                common::PeriodEndText(DateEnd),
                                "exec [dbo].[prsys_rasp_SeeAllRecordsByDT] @dtBeg , @dtEnd;"));
    Tfr_listSystemModuls::LoadData();
}

// ---- the operators' changes of a period

Tmkrt_SeeHistoryOfRecords::Tmkrt_SeeHistoryOfRecords(vcl::TWinControl* owner) : Tfr_listSystemModuls(owner) {
    LoadProviderName = "clHistoryOfRecords";
    HideEditButtons();
    SetupColumns();
    SetShowPeriod(true);
    // Both ends lie on today, so a list loaded before the user picks a period covers one day.
    DateBegin = rtl::StartOfTheDay(rtl::Date());
    DateEnd = rtl::EndOfTheDay(rtl::Date());
    SetShowExportButton(true);
    SetShowEditButtons(false);
    // The menu and its item are owned by the frame and freed with it, so the click handler can
    // hold a plain this.
    pmRecordHistory = new vcl::TPopupMenu(this);
    pmRecordHistory->SetName("pmRecordHistory");
    miRecordHistory = new vcl::TMenuItem(this);
    miRecordHistory->SetName("miRecordHistory");
    miRecordHistory->SetCaption("История по данной записи");
    miRecordHistory->OnClick = [this](vcl::TObject*) { ShowRecordHistory(); };
    pmRecordHistory->Items()->Add(miRecordHistory);
    DBGridEh1->SetPopupMenu(pmRecordHistory);
}

void Tmkrt_SeeHistoryOfRecords::SetupColumns() {
    AddColumns(*DBGridEh1, {
                               {"NameSost", "Действие", 60, true, false},
                               {"Operator", "Оператор", 0, true, false},
                               {"client_fio", "Клиент", 80, true, false},
                               {"client_phone", "Телефон", 80, true, false},
                               {"pet_info", "Инфо", 80, true, false},
                               {"Doctor", "Врач", 0, true, false},
                               {"dtbeg", "Время записи|c", 80, true, false},
                               {"dtend", "Время записи|по", 80, true, false},
                               {"dtChangeSost", "изменено", 80, true, false},
                               {"name_recordstatus", "Статус записи", 80, true, false},
                           });
}

void Tmkrt_SeeHistoryOfRecords::HideEditButtons() {
    HideNewEditDelete(*this);
}

void Tmkrt_SeeHistoryOfRecords::LoadData() {
    // the period panel stores dates without time: the end is the end day's last second in any case
    LoadSQL.SetText(PeriodBatch(rtl::FormatDateTime("yyyymmdd", DateBegin),
                                common::PeriodEndText(DateEnd),
                                "exec prsys_rasp_SeeHistoryOfOperatorsRecords @dtBeg , @dtEnd;"));
    Tfr_listSystemModuls::LoadData();
}

void Tmkrt_SeeHistoryOfRecords::ShowRecordHistory() {
    auto* ds = CurrentDataSet();
    // A right click also works on a list that has not been loaded or has no rows; then there is no
    // current record to show.
    if (!ds || !ds->Active() || ds->IsEmpty()) return;
    // idrrr is the record's key; it is not among the grid's columns, so the procedure must return
    // it although the user never sees it.
    auto* key = ds->FindField("idrrr");
    if (!key || key->IsNull()) return;
    // The form lives on the stack and owns the history frame, so both are gone when the method
    // returns and nothing is deleted by hand.
    vcl::TForm form(nullptr);
    form.SetName("frmRecordHistory");
    auto* history = new Tmkrt_RecordHistory(&form);
    history->SetListCaption("История записи на прием");
    history->RemoteServer = RemoteServer;
    // The frame and its executor hold the server separately; both get this list's server, and
    // IdRecord is set, before LoadData builds and runs the batch.
    history->SQLWork->SetRemoteServer(RemoteServer);
    history->IdRecord = key->AsString();
    // Loading comes before ShowModal, which returns only when the window closes; the window
    // therefore opens already filled.
    history->LoadData();
    form.SetPosition(vcl::poMainFormCenter);
    form.ShowModal();
}

} // namespace common
