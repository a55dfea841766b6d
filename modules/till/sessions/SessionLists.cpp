// The register sessions and their receipts (SessionLists.h).

#include "modules/till/sessions/SessionLists.h"

#include "modules/till/register/TillData.h"

#include "common/foundation/PeriodTexts.h"
#include "common/foundation/Tfr_mkCustomForm.h"
#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "vcl/Clipbrd.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/Menus.h"
#include "vcl/VendorClasses.h"

namespace till {

using common::TmySQL_Work;

namespace {
// Shows a clinic's register sessions for a period, and the receipts of one session. Each list
// builds a batch in LoadSQL that declares its parameters and ends in a stored procedure call: the
// sessions do it in PrepareLoadSQL, the receipts in LoadData before handing over to the base
// class. The sessions' menu copies a session's id, closes a session on the server or calls
// OnShowReceipts. IdSession must be set before the receipts are loaded. RowText reads the current
// row and gives an empty string for a closed or empty dataset or a null field.
std::string RowText(data::TDataSet& ds, const char* field) {
    if (!ds.Active() || ds.IsEmpty()) return {};
    const auto& f = ds.FieldByName(field);
    return f.IsNull() ? std::string() : f.AsString();
}
} // namespace

// ---------------------------------------------------------------- the sessions

Tmkkassa_ListSessions::Tmkkassa_ListSessions(vcl::TWinControl* owner) : common::Tfr_listSystemModuls(owner) {
    SetName("mkkassa_ListSessions");
    LoadProviderName = "clListSessionsKKM";
    CreateMenu();
    // Date has no time part, so at 14:30 on the 5th the period runs from 00:00 on the 4th to 14:30
    // on the 5th.
    DateBegin = rtl::Date() - 1.0;
    DateEnd = rtl::Now();
    SetShowPeriod(true);
    SetShowEditButtons(false);
    SetupGrid();
}

Tmkkassa_ListSessions::~Tmkkassa_ListSessions() {
    Destroying();
}

void Tmkkassa_ListSessions::PrepareLoadSQL() {
    // SQLWork gets the frame's current server first, as it is asked for the clinic id below.
    SQLWork->SetRemoteServer(RemoteServer);
    LoadSQL.Clear();
    LoadSQL.Add("declare @idglobal_Clinic uniqueidentifier;");
    LoadSQL.Add("declare @dtbeg datetime;");
    LoadSQL.Add("declare @dtend datetime;");
    LoadSQL.Add("set @idglobal_Clinic=" + TmySQL_Work::Quoted(SQLWork->GetClinicID()) + ";");
    // The format drops the time, so a start of 15:20 still takes in that whole day. SQL Server
    // reads yyyymmdd the same way under any language setting.
    LoadSQL.Add("set @dtbeg=" + TmySQL_Work::Quoted(rtl::FormatDateTime("yyyymmdd", DateBegin)) + ";");
    LoadSQL.Add("set @dtend=" + common::SQLDateEnd(DateEnd) + ";");
    LoadSQL.Add("exec dbo.prsys_kkm_seeListAllSessionsDT @idglobal_Clinic, @dtbeg, @dtend;");
}

void Tmkkassa_ListSessions::SetupGrid() {
    // The bar splits a title into levels: the two date columns share the part before it, which
    // lets the grid show them under one heading.
    SetColumns(*DBGridEh1, {{"nkassa", "Номер ККМ", 120},
                            {"dtopen", "Дата|Открытия", 120},
                            {"dtclose", "Дата|Закрытия", 120},
                            {"isClose", "Закрыта", 80}});
    Tfr_listSystemModuls::SetupGrid();
}

void Tmkkassa_ListSessions::CreateMenu() {
    PopupMenu = new vcl::TPopupMenu(this);
    PopupMenu->SetName("pmSessions");
    // The number is the item's tag and has to match a case in MenuClick; captions can change
    // freely.
    const std::pair<const char*, int> items[] = {
        {"Копировать код сессии", 1}, {"Принудительно закрыть сессию", 2}, {"Показать история чеков", 3}};
    for (const auto& [caption, tag] : items) {
        auto* item = new vcl::TMenuItem(PopupMenu);
        item->SetCaption(caption);
        item->SetTag(tag);
        // Capturing this is sound because the frame owns the menu and the menu owns its items, so
        // no item outlives the frame.
        item->OnClick = [this](vcl::TObject* sender) { MenuClick(sender); };
        PopupMenu->Items()->Add(item);
    }
    DBGridEh1->SetPopupMenu(PopupMenu);
}

std::string Tmkkassa_ListSessions::CurrentSession() const {
    return RowText(*clLoadData, "idsession");
}

void Tmkkassa_ListSessions::MenuClick(vcl::TObject* Sender) {
    auto* item = dynamic_cast<vcl::TMenuItem*>(Sender);
    if (!item) return;
    switch (item->Tag()) {
    case 1:
        vcl::Clipboard().SetAsText(CurrentSession());
        break;
    case 2:
        CloseSession();
        break;
    case 3:
        // The callback is optional; while it is unset, this item does nothing.
        if (OnShowReceipts) OnShowReceipts();
        break;
    default:
        break;
    }
}

void Tmkkassa_ListSessions::CloseSession() {
    const std::string number = RowText(*clLoadData, "nkassa");
    // Any answer but Yes, closing the box included, returns before anything is sent to the server.
    if (vcl::MessageDlg("Вы дейстивительно хотите закрыть сессию для ккм с № " + number + "?", vcl::mtWarning,
                        vcl::mbYesNo) != vcl::mrYes)
        return;
    SQLWork->SetRemoteServer(RemoteServer);
    // Cleared so that the count tested below covers this call alone.
    SQLWork->Errors().Clear();
    // The clinic comes from the session's own row, not from GetClinicID as in the list query, so
    // register number and clinic belong to the same session.
    SQLWork->ExecSQL(TmySQL_Work::Lines({"declare @nkassa nvarchar(50);", "declare @idglobal_clinic uniqueidentifier;",
                                         "set @nkassa=" + TmySQL_Work::Quoted(number) + ";",
                                         "set @idglobal_clinic=" +
                                             TmySQL_Work::Quoted(RowText(*clLoadData, "idglobal_Clinic")) + ";",
                                         "exec [dbo].[pr_CloseAutoActiveKKMSessions]\t@nkassa, @idglobal_clinic;"}));
    if (SQLWork->ErrorCount() > 0) SQLWork->ShowErrors();
    // Runs after an error too, so the grid shows the state the server really has.
    RefreshData();
}

// ---------------------------------------------------------------- the receipts of a session

TmknewHistoryChecks::TmknewHistoryChecks(vcl::TWinControl* owner) : common::Tfr_listSystemModuls(owner) {
    SetName("mknewHistoryChecks");
    LoadProviderName = "clHistoryChecksKKM";
    SetupColumns();
    SetShowExportButton(true);
    SetShowEditButtons(false);
}

void TmknewHistoryChecks::SetupColumns() {
    // Set up straight from the constructor, not by overriding SetupGrid as the sessions list does.
    SetColumns(*DBGridEh1, {{"dtcheck", "Дата и время", 80},
                            {"ncheck", "Номер чека", 80},
                            {"idclient", "Дисконт клиента", 80},
                            {"docum_code", "Документ", 80},
                            {"idbill", "ID счета", 80},
                            {"sumsale", "Сумма|продажи", 80},
                            {"sumpay", "Сумма|платежи", 80},
                            {"sumback", "Сумма|возврат", 80},
                            {"sumoplat", "Сумма|оплат", 80},
                            {"snkkm", "Сер.ном.ккм", 80}});
}

void TmknewHistoryChecks::LoadData() {
    // Without a session there is nothing to ask for: an empty string is no uniqueidentifier. The
    // grid keeps what it had.
    if (IdSession.empty()) return;
    LoadSQL.Clear();
    LoadSQL.Add("declare @idsession uniqueidentifier;");
    LoadSQL.Add("set @idsession=" + TmySQL_Work::Quoted(IdSession) + ";");
    LoadSQL.Add("exec dbo.prsys_kassa_listChecksOfKKMSession @idsession;");
    // Comes last, since the base load needs the finished LoadSQL.
    Tfr_listSystemModuls::LoadData();
}

TpanelOfChecks::TpanelOfChecks(vcl::TWinControl* owner) : common::TmkS_CustomFormPanel(owner) {
    SetName("panelOfChecks");
    SetPanelSize(800, 600);
    SetCaption("История чеков");
    // The panel's form owns the list and destroys it, so Checks must not be deleted separately.
    Checks = new TmknewHistoryChecks(Form());
    Checks->SetAlign(vcl::alClient);
}

} // namespace till
