/*
 * Shows the joined bills of a card with the bills and payments under each, lets the user pick
 * bills for a fast-payment link, and takes payment for the card's open bills. Each list builds its
 * columns in its constructor and keeps its filter ids in members that PrepareLoadSQL puts into a
 * stored procedure call, so those ids and RemoteServer have to be set before LoadData. Actions on
 * a joined bill start from the row's menu, which opens one of two hidden panels or runs a
 * procedure and refreshes the list. The prepayment panel asks its frame for the register's state
 * before it lets the frame pay.
 */
#include "modules/clientcards/money/CardMoneyPanels.h"

#include "modules/clientcards/card/TmkJournalPrints.h"
#include "modules/clientcards/money/ListSupport.h"
#include "modules/clientcards/money/ReceiptRecord.h"
#include "modules/clientcards/money/Tfr_paySvodBill.h"

#include "common/foundation/JetApi.h"
#include "common/foundation/PrintWebForm.h"
#include "common/foundation/Tfr_mkCustomForm.h"
#include "common/foundation/TmySQL_Work.h"
#include "common/foundation/WebSbp.h"

#include "data/TClientDataSet.h"
#include "rtl/Exception.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

#include <vector>

namespace clientcards {

namespace {
using common::TmySQL_Work;
using namespace panels;

// VCL colours are stored as blue, green, red: 0xC4FFFF is blue C4 with full green and red, a pale
// yellow, not the pale cyan an RGB reading would give.
constexpr vcl::TColor kLinkCell = static_cast<vcl::TColor>(0xC4FFFF);
constexpr vcl::TColor kNotSelected = static_cast<vcl::TColor>(0xA8A8A8);
} // namespace

// ---- the bills and the payments of one summary bill

Tmkrt_SvodBillsLink::Tmkrt_SvodBillsLink(vcl::TWinControl* owner) : common::Tfr_listSystemModuls(owner) {
    SetName("mkrt_SvodBillsLink");
    SetShowEditButtons(false);
    LoadProviderName = "clSvodBillsLink";
    // Called from this constructor because a virtual call made while the base is being constructed
    // would not reach this class's override.
    SetupGrid();
}

void Tmkrt_SvodBillsLink::SetupGrid() {
    AddColumns(*DBGridEh1, {{"SGS1", " ", 24, false},
                            {"dtput", "Дата сводного", 60, true},
                            {"sumBill", "Сумма счета", 60, true},
                            {"DATE_BILL", "Дата счета", 60, true},
                            {"NOMBER_BILL", "Номер счета", 60, true},
                            {"DOCUM_CODE", "Документ", 60, true}});
    common::Tfr_listSystemModuls::SetupGrid();
    // Set after the base SetupGrid so that this value has the last word and the column widths
    // given above stay as they are.
    DBGridEh1->SetAutoFitColWidths(false);
}

void Tmkrt_SvodBillsLink::PrepareLoadSQL() {
    // The variable name has to agree in the declaration, the value pair and the exec text; idLink_
    // is whatever SetIdLink stored last, so it must be set before every load for another bill.
    SetBatch(LoadSQL, {"declare @idLink uniqueidentifier;"}, {{"@idLink", idLink_}},
             "exec dbo.prsys_kiosk_sbp_ListBills_ofLinkBills @idLink;");
}

Tmkrt_SvodPaysLink::Tmkrt_SvodPaysLink(vcl::TWinControl* owner) : common::Tfr_listSystemModuls(owner) {
    SetName("mkrt_SvodPaysLink");
    SetShowEditButtons(false);
    LoadProviderName = "clSvodPaysLink";
    SetupGrid();
}

void Tmkrt_SvodPaysLink::SetupGrid() {
    AddColumns(*DBGridEh1, {{"SGS1", " ", 24, false},
                            {"dtput", "Дата внесения", 80, true},
                            {"sumPay", "Сумма платежа", 80, true},
                            {"namePayment", "Тип платежа", 80, true},
                            {"gl_id_pay", "Код платежа", 50, true},
                            {"idreclink", "Код связки", 80, true}});
    common::Tfr_listSystemModuls::SetupGrid();
    DBGridEh1->SetAutoFitColWidths(false);
}

void Tmkrt_SvodPaysLink::PrepareLoadSQL() {
    SetBatch(LoadSQL, {"declare @idLink uniqueidentifier;"}, {{"@idLink", idLink_}},
             "exec dbo.prsys_kiosk_sbp_ListPays_ofLinkBills @idLink;");
}

// ---- the summary bills of a card

Tmkrt_SvodBills::Tmkrt_SvodBills(vcl::TWinControl* owner) : common::Tfr_listSystemModuls(owner) {
    SetName("mkrt_SvodBills");
    SetShowEditButtons(false);
    LoadProviderName = "clSvodBills";
    SetupGrid();
    CreatePopupMenu();
    CreateLinkPanels();
}

// The menu goes first because it is still attached to the grid, which belongs to the base and
// outlives this destructor body.
Tmkrt_SvodBills::~Tmkrt_SvodBills() {
    FreePopupMenu();
    FreeLinkPanels();
}

void Tmkrt_SvodBills::SetupGrid() {
    AddColumns(*DBGridEh1, {{"SGS1", " ", 24, false},
                            {"dtlink", "Дата сводного", 80, true},
                            {"sumPays", "Сумма платежей", 80, true},
                            {"sumBills", "Сумма счетов", 120, true},
                            {"SGS_idcheck", "Наличие чека|Приход", 50, true},
                            {"SGS_idcheckReturn", "Наличие чека|Возврат", 50, false}});
    common::Tfr_listSystemModuls::SetupGrid();
}

void Tmkrt_SvodBills::PrepareLoadSQL() {
    SetBatch(LoadSQL, {"declare @idglobal_clinic uniqueidentifier;", "declare @idkart nvarchar(50);"},
             {{"@idglobal_clinic", IdGlobalClinic}, {"@idkart", IdKart}},
             "exec dbo.prsys_kiosk_sbp_ListSvodBills_ofKart @idKart,@idglobal_Clinic;");
}

void Tmkrt_SvodBills::CreatePopupMenu() {
    PopupMenu = new vcl::TPopupMenu(this);
    const char* captions[] = {"Показать платежи", "Показать счета", "Показать состав чека",
                              "Отменить объединение счетов и удалить платежи", "Удалить связки с платежами"};
    // Tags run from 1 while the captions are indexed from 0, so tag 4 takes captions[3]. The order
    // of the captions must therefore match the cases in MenuClick.
    for (int tag = 1; tag <= 5; ++tag) {
        auto* item = new vcl::TMenuItem(this);
        item->SetCaption(captions[tag - 1]);
        item->SetTag(tag);
        // The tag is captured by value: the loop variable is gone by the time an item is clicked.
        item->OnClick = [this, tag](vcl::TObject*) { MenuClick(tag); };
        PopupMenu->Items()->Add(item);
    }
    DBGridEh1->SetPopupMenu(PopupMenu);
}

void Tmkrt_SvodBills::FreePopupMenu() {
    // Makes a repeated call harmless, as the pointer is cleared at the end.
    if (!PopupMenu) return;
    // Detached before the delete, otherwise the grid would keep a pointer to a destroyed menu.
    DBGridEh1->SetPopupMenu(nullptr);
    delete PopupMenu;
    PopupMenu = nullptr;
}

void Tmkrt_SvodBills::CreateLinkPanels() {
    // Both panels are built once, hidden and without data; MenuClick fills them for the row chosen
    // at that moment.
    const auto place = [this](common::TmkS_CustomFormPanel& panel, const char* caption) {
        panel.SetParent(this);
        panel.SetPanelSize(800, 400);
        panel.SetCaption(caption);
        panel.CenterInOwner();
        panel.BringToFront();
        panel.SetVisible(false);
    };
    BillsPanel = new TPanel_SvodBillsLink(this);
    place(*BillsPanel, "Список счетов");
    PaysPanel = new TPanel_SvodPaysLink(this);
    place(*PaysPanel, "Список платежей");
}

void Tmkrt_SvodBills::FreeLinkPanels() {
    delete BillsPanel;
    BillsPanel = nullptr;
    delete PaysPanel;
    PaysPanel = nullptr;
}

std::string Tmkrt_SvodBills::Current(const char* field) const {
    return FieldText(*clLoadData, field);
}

void Tmkrt_SvodBills::MenuClick(int tag) {
    // A generic lambda, since the two panels are different types that share only the calls used
    // here. The link id and the server are handed over on each click because the panel is reused
    // and may still hold the rows of another joined bill; LoadData comes last so that it works
    // with the new values.
    const auto show = [this](auto& panel) {
        panel.SetVisible(true);
        panel.List().SetIdLink(Current("idlink"));
        panel.List().RemoteServer = RemoteServer;
        panel.List().LoadData();
    };
    switch (tag) {
    case 1: show(*PaysPanel); break;
    case 2: show(*BillsPanel); break;
    case 4: KillLink(); break;
    case 5: UnlinkPays(); break;
    default: break; // 3: the receipt's contents have no view
    }
}

// Shared path of the two destructive menu items. The link id is read once, before the question, so
// the procedure runs on the row that was current when the user clicked. A row without an id ends
// here without asking, and a refusal changes nothing.
void Tmkrt_SvodBills::RunOnLink(const std::string& question, const std::string& procedure, const char* name) {
    const std::string link = Current("idlink");
    if (link.empty() || !Ask(question)) return;
    data::TClientDataSet ds;
    SQLWork->SetRemoteServer(RemoteServer);
    // The link id goes in through Quoted, but the procedure name is joined in as it stands, so
    // callers must pass a bare name without schema or brackets. The result set is dropped; only
    // errors and the refreshed list matter.
    SQLWork->OpenQuery(TmySQL_Work::Lines({"declare @idlink uniqueidentifier;",
                                           "set @idlink=" + TmySQL_Work::Quoted(link) + ";",
                                           "exec [dbo].[" + procedure + "] @idlink;"}),
                       name, ds);
    SQLWork->ShowErrors();
    RefreshData();
}

void Tmkrt_SvodBills::KillLink() {
    RunOnLink("Вы действительно хотите удалить объединение счетов и внесенные платежи?", "prsys_kiosk_sbp_kill_idlink",
              "dsfcvgt");
}

void Tmkrt_SvodBills::UnlinkPays() {
    RunOnLink("Вы действительно хотите отвязать свсязки по платежам с объединенным счетом?", "prsys_sbplink_unlinkPays",
              "dsfjkcvgt");
}

// A mark depends on the two receipt ids of the current row. With only idcheck filled, SGS_idcheck
// gives "receipt" and SGS1 gives "paid"; with both filled, both receipt columns give "receipt" and
// SGS1 turns to "returned". A return receipt alone leaves SGS1 empty.
std::string Tmkrt_SvodBills::MarkOf(const std::string& field) const {
    if (Current("idlink").empty()) return {};
    const bool sale = !Current("idcheck").empty(), back = !Current("idcheckReturn").empty();
    if (field == "SGS_idcheckReturn") return back ? "receipt" : "";
    if (field == "SGS_idcheck") return sale ? "receipt" : "";
    if (field == "SGS1") return sale ? (back ? "returned" : "paid") : "";
    return {};
}

// ---- the bills a fast-payment link may pay

Tmkrt_BillsForPay_SBPList::Tmkrt_BillsForPay_SBPList(vcl::TWinControl* owner) : common::Tfr_listSystemModuls(owner) {
    SetName("mkrt_BillsForPay_SBPList");
    SetShowEditButtons(false);
    LoadProviderName = "clBillsForPaySBP";
    sbp_ = new common::Tmknew_WebSBP(this);
    const auto add = [this](const char* caption, int tag) {
        auto* b = new vcl::TRzToolButton(RzToolbar1);
        b->SetParent(RzToolbar1);
        b->SetCaption(caption);
        b->SetTag(tag);
        b->SetWidth(110);
        b->OnClick = [this, tag](vcl::TObject*) { ToolButtonClick(tag); };
        return b;
    };
    RzToolbar1->SetShowCaptions(true);
    btnCash = add("Наличные", 1);
    btnCard = add("Безнал", 2);
    btnPay = add("Оплатить счета", 3);
    DBGridEh1->OnDblClick = [this](vcl::TObject*) { GridDblClick(); };
    // Runs for each cell drawn, so it leaves early when there is no row to read. The order of the
    // two tests matters: an unselected bill that already has a link is grey across the row, but
    // its SGS1 cell ends up in the link colour.
    DBGridEh1->OnGetCellParams = [this](vcl::TObject*, vcl::TColumnEh* column, vcl::TFont&, vcl::TColor& background,
                                        vcl::TGridDrawState) {
        if (!clLoadData->Active() || clLoadData->IsEmpty()) return;
        if (!clLoadData->FieldByName("isCheck").AsBoolean()) background = kNotSelected;
        if (column && column->FieldName() == "SGS1" && !clLoadData->FieldByName("idlink").IsNull())
            background = kLinkCell;
    };
    SetupGrid();
}

void Tmkrt_BillsForPay_SBPList::SetupGrid() {
    AddColumns(*DBGridEh1, {{"SGS1", " ", 24, false},
                            {"isCheck", " ", 24, false},
                            {"Date_bill", "Дата и время счета", 80, true},
                            {"nameAvtor", "Автор", 120, true},
                            {"Nomber_bill", "Номер счета", 120, true},
                            {"summa_bill", "Сумма счета", 250, false}});
    common::Tfr_listSystemModuls::SetupGrid();
}

void Tmkrt_BillsForPay_SBPList::PrepareLoadSQL() {
    SetBatch(LoadSQL, {"declare @idglobal_clinic uniqueidentifier;", "declare @idkart nvarchar(50);"},
             {{"@idglobal_clinic", IdGlobalClinic}, {"@idkart", IdKart}},
             "exec dbo.prsys_kiosk_listBillsForPay @idKart,@idglobal_Clinic;");
}

void Tmkrt_BillsForPay_SBPList::LoadData() {
    common::Tfr_listSystemModuls::LoadData();
    // Both workers get the server before LoadSettings runs. This is repeated on every load, so a
    // changed RemoteServer reaches the payment object too.
    sbp_->Worker().SetRemoteServer(RemoteServer);
    sbp_->ConnectData().Worker().SetRemoteServer(RemoteServer);
    sbp_->LoadSettings();
}

void Tmkrt_BillsForPay_SBPList::GridDblClick() {
    if (!clLoadData->Active() || clLoadData->IsEmpty()) return;
    // A data set accepts a field change only in edit state, and Post ends that state. The
    // selection lives in the loaded rows, where BuildSelectedBillsJson reads it.
    clLoadData->Edit();
    auto& check = clLoadData->FieldByName("isCheck");
    check.SetAsBoolean(!check.AsBoolean());
    clLoadData->Post();
}

// Walks the whole set to collect the ticked bills and then puts the cursor back. Ids number the
// selected bills, not the rows: with rows 1 and 3 of three ticked, the output holds id 1 for row 1
// and id 2 for row 3.
std::string Tmkrt_BillsForPay_SBPList::BuildSelectedBillsJson() {
    if (!clLoadData->Active() || clLoadData->IsEmpty()) return {};
    // Remembered because the loop leaves the cursor at the end of the set, and the user's current
    // row would otherwise be lost.
    const int current = clLoadData->RecNo();
    std::vector<std::string> lines;
    clLoadData->First();
    while (!clLoadData->Eof()) {
        if (clLoadData->FieldByName("isCheck").AsBoolean())
            lines.push_back("{\"id\":" + std::to_string(lines.size() + 1) + ",\"glidbill\":\"" +
                            JsonEscaped(BareGuid(clLoadData->FieldByName("gl_id_bill").AsString())) + "\"},");
        clLoadData->Next();
    }
    clLoadData->SetRecNo(current);
    if (lines.empty()) return {};
    // Each line was built with a trailing comma; JSON allows none after the last element. The
    // empty check above guarantees that back() exists.
    lines.back().pop_back();
    std::string json = "{\"bills\":[\r\n";
    for (const auto& line : lines) json += line + "\r\n";
    return json + "]}";
}

void Tmkrt_BillsForPay_SBPList::ToolButtonClick(int tag) {
    sbp_->SetPath("/bills");
    auto& rpc = sbp_->Rpc();
    // Set before NewGUID, which is called on this worker to give every request its own id.
    SQLWork->SetRemoteServer(RemoteServer);
    if (tag == 3) {
        rpc.SetMethod("bills.vdetails");
        rpc.SetId(SQLWork->NewGUID());
        rpc.SetParams("{\"idcard\" : \"" + JsonEscaped(IdKart) + "\",\"idclinic\" : \"" +
                      JsonEscaped(BareGuid(IdGlobalClinic)) + "\"}");
        // Sends what was just stored in the shared rpc object, so method, id and parameters must
        // be complete before this call.
        ShowSummaryBillForPay();
    } else if (tag == 1 || tag == 2) {
        rpc.SetMethod("summa");
        rpc.SetParams(BuildSelectedBillsJson());
        rpc.SetId(SQLWork->NewGUID());
        vcl::MessageDlg("url : " + sbp_->ServerUrl() + sbp_->Path() + "\r\ndata : " + rpc.BuildRequest(),
                        vcl::mtInformation, vcl::mbOK);
    }
}

void Tmkrt_BillsForPay_SBPList::ShowSummaryBillForPay() {
    // The form lives on the stack and is the owner of the view, so both last exactly as long as
    // this call.
    vcl::TForm form(nullptr);
    form.SetName("frmSummaryBillForPay");
    form.SetCaption("Сводный счет на оплату");
    auto* view = new common::Tfr_printWebForm(&form);
    view->SetParent(&form);
    view->SetAlign(vcl::alClient);
    view->SetRemoteServer(RemoteServer);
    form.Show();
    // ShowModal refuses a form that is already visible, so the form has to be hidden again before
    // the end of this method.
    form.Hide();
    // The address and path are set before PostJson, which is given only the request body.
    view->SetBaseUrl(sbp_->ServerUrl());
    view->SetUrlPath(sbp_->Path());
    view->PostJson(sbp_->Rpc().BuildRequest());
    view->SetShowToolbar(false);
    form.ShowModal();
}

// ---- the prepayment

TActivePrePayPanel::TActivePrePayPanel(vcl::TWinControl* owner) : common::TmkS_CustomFormPanel(owner) {
    frame_ = new Tfr_paySvodBill(Form());
    frame_->SetParent(Form());
    frame_->SetAlign(vcl::alClient);
    frame_->HostPanel = this;
    // The frame's button is routed here so that the register checks in PayClick run before
    // PayBills.
    frame_->btnPay->OnClick = [this](vcl::TObject*) { PayClick(); };
}

// Order matters: if PayBills throws, the panel stays open and the button stays enabled.
void TActivePrePayPanel::Pay() {
    frame_->PayBills();
    if (BalanceButton) try {
            // The payment is already done at this point, so a failing balance refresh is swallowed
            // and must not keep the panel open.
            BalanceButton->Click();
        } catch (const rtl::Exception&) {
        }
    SetVisible(false);
    frame_->btnPay->SetEnabled(false);
}

void TActivePrePayPanel::PayClick() {
    // Zero and negative totals end here silently, before the register is asked anything.
    if (!(frame_->Summa() > rtl::Currency())) return;
    // The wait cursor is bound to this scope and is restored on every way out, including the early
    // returns.
    vcl::TScreenCursorScope cursor(vcl::crHourGlass);
    if (frame_->GetSelectedKKM().empty()) {
        Warn("Просьба вначале выбрать ККМ!");
        return;
    }
    switch (frame_->TestKKM()) {
    case kKkmReady:
        // With a ready register, none of the three parts may be negative. Cash 500, card 0 and
        // prepaid 0 pass; a card rest of -100 stops the payment without a message.
        if (frame_->CardRest() >= rtl::Currency() && frame_->CashSum() >= rtl::Currency() &&
            frame_->PrepaidSum() >= rtl::Currency())
            Pay();
        break;
    case kKkmNotChosen: Warn("Просьба вначале выбрать ККМ!"); break;
    // An expired shift only gets a warning; unlike the closed and unreadable states below, it
    // offers no way to go on without the register check.
    case kKkmShiftExpired: Warn("Смена в ККМ истекла. Сформируйте Z отчет и откройте смену!"); break;
    case kKkmShiftClosed:
        if (Ask("Смена в ККМ закрыта, требуется ее открыть! \r\nХотите провести счет, минуя проверку ККМ?")) Pay();
        break;
    case kKkmUnreadable:
        if (Ask("Не могу прочитать данные по статусу смены в ККМ. Продолжить работу минуя проверку статуса?")) Pay();
        break;
    default: break;
    }
}

} // namespace clientcards
