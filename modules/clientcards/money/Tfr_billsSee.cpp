/*
 * Shows and manages the bills and stock invoices of one visit document: load, mark, edit, delete,
 * refund and print. The host gives a server and a header dataset and then calls LoadData, which
 * fills both grids, applies the rights and passes the server to the date panel. Most actions take
 * the current row of a grid as their input, send a T-SQL batch through sql_ and reload, so the
 * grids show what the server holds. Deleting a bill branches on its summary bill, its daily report
 * and cash payment, and a cash bill goes through the refund frame. A second list, clBillsQSme,
 * serves the journal and is keyed by DocumCode and IdGlobalClinic instead of the header.
 */
#include "modules/clientcards/money/Tfr_billsSee.h"

#include "modules/clientcards/card/TmkJournalPrints.h"
#include "modules/clientcards/money/GridMarks.h"
#include "modules/clientcards/money/ReceiptRecord.h"
#include "modules/clientcards/money/Tfr_ListKKMKvos.h"
#include "modules/clientcards/money/Tfr_MoneyBack.h"

#include "common/foundation/JetApi.h"
#include "common/foundation/PrintWebForm.h"
#include "common/foundation/Tfr_EditData.h"
#include "common/foundation/Tfr_mkCustomForm.h"
#include "common/foundation/TmySQL_Work.h"
#include "common/foundation/WebSbp.h"
#include "common/kassa/TAtolKassa.h"
#include "common/kassa/Tmknew_KKM.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "remote/Connections.h"
#include "rtl/DateTime.h"
#include "rtl/Exception.h"
#include "rtl/Strings.h"
#include "rtl/TStringList.h"
#include "vcl/DBCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/FormFile.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

namespace clientcards {

namespace {
using common::TmySQL_Work;
using data::TClientDataSet;

constexpr const char* kReportSkipParam = "2355F687-D1F0-4680-ADE5-DF14DE3FD39D";

// True on Yes alone; closing the question in any other way counts as a refusal.
bool BillsAsk(const std::string& text) {
    return vcl::MessageDlg(text, vcl::mtConfirmation, vcl::mbYesNo) == vcl::mrYes;
}

// A text between the single quotes of a batch.
std::string BillsLit(const std::string& text) {
    // SqlText returns the text with its quotes on. The first and last characters are cut so that
    // the caller can write its own quotes around the value, which relies on SqlText adding exactly
    // one character at each end.
    const std::string quoted = SqlText(text);
    return quoted.substr(1, quoted.size() - 2);
}

// A key of the current row as the value of a batch's variable: quoted, or NULL without a row.
std::string KeyOrNull(const std::string& key) {
    // An empty text does not convert to uniqueidentifier, so a missing key goes out as the word
    // NULL without quotes and the procedure gets a real null.
    return key.empty() ? std::string("NULL") : "'" + BillsLit(key) + "'";
}

// A closed or empty dataset, an unknown field and a null value all give an empty text. Callers
// therefore use one empty() test both for "no current row" and for "no value", and can ask before
// they check HasBill.
std::string BillsFieldText(const TClientDataSet& ds, const char* field) {
    if (!ds.Active() || ds.IsEmpty()) return {};
    const data::TField* f = ds.FindField(field);
    return !f || f->IsNull() ? std::string() : f->AsString();
}

// Runs a step whose failure must not stop the caller, such as a grid refresh after the real work.
// Just rtl::Exception and its descendants are swallowed; a std exception, for example from
// std::stoi, still passes through.
template <typename F>
void Quietly(F&& f) {
    try {
        f();
    } catch (const rtl::Exception&) {
    }
}
} // namespace

// Builds in a fixed order: datasets before the data sources that point at them, then the form
// file, then the lookup of its controls and their handlers. The handlers capture this, and no data
// is read here; that waits for LoadData.
Tfr_billsSee::Tfr_billsSee(vcl::TComponent* owner) : vcl::TFrame(owner) {
    sql_ = std::make_unique<TmySQL_Work>(this);
    bills_ = std::make_unique<TClientDataSet>();
    nnn_ = std::make_unique<TClientDataSet>();
    qsme_ = std::make_unique<TClientDataSet>();
    edit_ = std::make_unique<TClientDataSet>();
    // The public pointers are plain views of the datasets; the unique_ptr members own them, so
    // nobody outside may delete them.
    clListBillInDoc = bills_.get();
    clListNNN = nnn_.get();
    clBillsQSme = qsme_.get();
    clEditBill1 = edit_.get();
    billsSource_ = std::make_unique<data::TDataSource>(clListBillInDoc);
    nnnSource_ = std::make_unique<data::TDataSource>(clListNNN);
    editSource_ = std::make_unique<data::TDataSource>(clEditBill1);
    // Created without a dataset. Header() returns empty texts until the host attaches one.
    headerSource_ = std::make_unique<data::TDataSource>();
    HeaderSource = headerSource_.get();
    link_ = new common::Tmknew_WebLink(this);

    // The controls come from the form file, so the FindAs calls below have to follow it.
    vcl::ReadFormFile(*this, "Tfr_billsSee.vfm");
    using vcl::FindAs;
    btnRefresh = FindAs<vcl::TButton>(*this, "btnRefresh");
    btnEditBill = FindAs<vcl::TButton>(*this, "btnEditBill");
    btnMarkDelete = FindAs<vcl::TButton>(*this, "btnMarkDelete");
    btnDeleteBill = FindAs<vcl::TButton>(*this, "btnDeleteBill");
    btnPrintBill = FindAs<vcl::TButton>(*this, "btnPrintBill");
    btnRefreshNNN = FindAs<vcl::TButton>(*this, "btnRefreshNNN");
    btnDeleteNNN = FindAs<vcl::TButton>(*this, "btnDeleteNNN");
    btnShowNNN = FindAs<vcl::TButton>(*this, "btnShowNNN");
    gridBills = FindAs<vcl::TDBGridEh>(*this, "gridBills");
    gridNNN = FindAs<vcl::TDBGridEh>(*this, "gridNNN");
    miNewCode = FindAs<vcl::TMenuItem>(*this, "miNewCode");
    miRedateNNN = FindAs<vcl::TMenuItem>(*this, "miRedateNNN");
    btnRefresh->OnClick = [this](vcl::TObject*) { Reload(); };
    btnEditBill->OnClick = [this](vcl::TObject*) { EditBillDateAndNumber(); };
    btnMarkDelete->OnClick = [this](vcl::TObject*) { MarkForDeletion(); };
    btnDeleteBill->OnClick = [this](vcl::TObject*) { DeleteBill(); };
    btnPrintBill->OnClick = [this](vcl::TObject*) { PrintBill(); };
    btnRefreshNNN->OnClick = [this](vcl::TObject*) { LoadStockInvoices(); };
    btnDeleteNNN->OnClick = [this](vcl::TObject*) { DeleteStockInvoice(); };
    btnShowNNN->OnClick = [this](vcl::TObject*) { ShowStockInvoice(); };

    gridBills->SetDataSource(billsSource_.get());
    MarkImages = MakeMoneyMarks(this);
    // The background arrives by reference with the grid's own colour and is written back, so
    // BillCellColour has to return it unchanged for ordinary cells.
    gridBills->OnGetCellParams = [this](vcl::TObject*, vcl::TColumnEh* column, vcl::TFont&,
                                        vcl::TColor& background, vcl::TGridDrawState) {
        if (column) background = BillCellColour(column->FieldName(), background);
    };
    gridBills->OnDrawColumnCell = [this](vcl::TObject*, const vcl::TRect& rect, int dataCol,
                                         vcl::TColumnEh* column, vcl::TGridDrawState state) {
        DrawBillCell(rect, dataCol, column, state);
    };
    miNewCode->OnClick = [this](vcl::TObject*) { IssueNewQuickPayCode(); };
    gridNNN->SetDataSource(nnnSource_.get());
    miRedateNNN->OnClick = [this](vcl::TObject*) { RedateStockInvoice(); };

    datePanel_ = new Tmk_DateEditPanel(this);
    // An owner that is not a windowed control still owns the frame, but the frame then gets no
    // parent here.
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    SetAlign(vcl::alClient);
}

// The data sources are members and are released right after this body, before the base class is
// destroyed. Detaching the grids first leaves them no pointer to a source that is gone.
Tfr_billsSee::~Tfr_billsSee() {
    gridBills->SetDataSource(nullptr);
    gridNNN->SetDataSource(nullptr);
}

// ---- the marks of the bill grid

int Tfr_billsSee::MarkImageOf(const std::string& field) const {
    // Maps a mark column to its image index for the current row, with -1 for nothing to draw.
    // While painting, this relies on the grid having moved the dataset to the row being drawn.
    if (!HasBill()) return -1;
    const auto flag = [this](const char* name) {
        const data::TField* f = clListBillInDoc->FindField(name);
        return f && !f->IsNull() && f->AsBoolean();
    };
    if (field == "xSGS") {
        // A bill outside any daily report has no mark. Inside one, isDontSendReport tells an open
        // report from a sent one, the same reading that DeleteBill uses to choose between
        // detaching and rebuilding.
        if (Bill("idSvodReport").empty()) return -1;
        return flag("isDontSendReport") ? kMarkReportOpen : kMarkReportSent;
    }
    if (field == "SGS") return flag("IsDell") ? kMarkDeleted : -1;
    if (field == "SGS2") return flag("hCash") ? kMarkCash : -1;
    if (field == "SGS3") return flag("isUDS") ? kMarkLoyalty : -1;
    // The state is compared as text, so a null or missing field simply fails the test.
    if (field == "SGSsbp") return Bill("id_sost_SBP") == "1" ? kMarkFastPayment : -1;
    if (field == "SGS_CODE") return QuickCodeOf().Image;
    return -1;
}

bool Tfr_billsSee::LinkMarkShown() const {
    // Needs both the fast payment mark, that is state "1", and a link. It is drawn beside that
    // mark in the same cell.
    return MarkImageOf("SGSsbp") >= 0 && !Bill("idLink").empty();
}

Tfr_billsSee::QuickCodeCell Tfr_billsSee::QuickCodeOf() const {
    // The position in this table is the state number from id_sostCode, so the order of the rows
    // must not change and a new state goes at the end together with the upper bound below.
    static const struct {
        const char* text;
        int image;
    } states[] = {{"Отсутствует", -1},
                  {"Доступен", kMarkCodeAvailable},
                  {"Просрочен", kMarkCodeExpired},
                  {"Активирован", kMarkCodeActivated},
                  {"нет связки", kMarkCodeNoLink}};
    const std::string code = Bill("id_sostCode");
    // No row, no value and a text that is not a number all become -1, and the range check turns
    // that into an empty cell. A state of 5 or more ends the same way instead of reading past the
    // table.
    const int state = HasBill() && !code.empty() ? rtl::StrToIntDef(code, -1) : -1;
    if (state < 0 || state > 4) return {};
    // The text starts at 19 when an image stands before it and at 1 when there is none. State "2"
    // gives "Просрочен" with the expired mark at 19; state "0" gives "Отсутствует" at 1.
    return {states[state].text, states[state].image, states[state].image < 0 ? 1 : 19};
}

vcl::TColor Tfr_billsSee::BillCellColour(const std::string& field, vcl::TColor background) const {
    // Wider than the condition for the marks: any filled payment state with a link colours the
    // cell. A linked bill in state "0" gets the colour in both columns but no fast payment mark.
    const bool linkedFastPayment = !Bill("id_sost_SBP").empty() && !Bill("idLink").empty();
    return linkedFastPayment && (field == "SGSsbp" || field == "SUMMA_BILL") ? vcl::TColor(0xC4FFFF)
                                                                             : background;
}

// Draws a bill cell in one of two ways. Ordinary columns go to the grid's default drawing; the
// mark columns skip it, so that the raw field value does not appear under the image.
void Tfr_billsSee::DrawBillCell(const vcl::TRect& rect, int dataCol, vcl::TColumnEh* column, unsigned state) {
    const std::string field = column ? column->FieldName() : std::string();
    const bool mark =
        field == "xSGS" || field == "SGS" || field == "SGS2" || field == "SGS3" || field == "SGSsbp";
    if (!mark && field != "SGS_CODE") {
        gridBills->DefaultDrawColumnCell(rect, dataCol, column, state);
        return;
    }
    vcl::TCanvas& canvas = gridBills->Canvas();
    const bool linked = field == "SGSsbp" && LinkMarkShown();
    // Both places are passed each time, with -1 standing for an absent mark. The linked mark can
    // be present in the SGSsbp column alone.
    DrawMarks(*MarkImages, canvas, rect, {MarkImageOf(field), linked ? kMarkLinked : -1});
    if (field == "SGS_CODE") {
        const QuickCodeCell cell = QuickCodeOf();
        // Written after the marks, from the cell's own left edge plus the offset QuickCodeOf chose
        // to clear the image.
        if (!cell.Text.empty()) canvas.TextRect(rect, rect.Left + cell.TextLeft, rect.Top + 2, cell.Text);
    }
}

void Tfr_billsSee::SetRemoteServer(remote::TCustomRemoteServer* server) {
    // Kept apart from sql_ because LoadBillsOfDocument sets it again before its query. The date
    // panel gets its server later, in LoadData.
    server_ = server;
    sql_->SetRemoteServer(server);
}

std::string Tfr_billsSee::Header(const char* field) const {
    // The dataset is looked up on each call, so the host may exchange it at any time. A source
    // without a TClientDataSet reads as empty.
    auto* ds = dynamic_cast<TClientDataSet*>(HeaderSource->DataSet());
    return ds ? BillsFieldText(*ds, field) : std::string();
}

bool Tfr_billsSee::HasBill() const {
    return clListBillInDoc->Active() && !clListBillInDoc->IsEmpty();
}

std::string Tfr_billsSee::Bill(const char* field) const {
    return BillsFieldText(*clListBillInDoc, field);
}

bool Tfr_billsSee::CheckButGroup(const std::string& id) {
    // UserGroup can be changed by the host after construction, so it is copied into sql_ before
    // each check.
    sql_->UserGroupId = std::to_string(UserGroup);
    return sql_->CheckButGroup(id);
}

// The entry point once the server and the header are set. The rights and the panel's server are
// renewed on each load, so a changed group or connection takes effect with the next refresh.
void Tfr_billsSee::LoadData() {
    LoadBillsList();
    LoadStockInvoices();
    ApplyRights();
    datePanel_->SqlWork().SetRemoteServer(sql_->RemoteServer());
}

void Tfr_billsSee::Reload() {
    LoadData();
    // Only the extra refresh is silent; an exception from LoadData above still reaches the caller.
    Quietly([&] {
        if (clListBillInDoc->Active()) clListBillInDoc->Refresh();
    });
}

void Tfr_billsSee::LoadBillsList() {
    // The query reopens the same dataset object, so the grid's data source stays valid across
    // reloads.
    clListBillInDoc->Close();
    sql_->OpenQuery(TmySQL_Work::Lines({"declare @docum_Code nvarchar(50);", "declare @idglobal_clinic uniqueidentifier;",
                                        "set @docum_Code='" + BillsLit(Header("docum_Code")) + "'",
                                        "set @idglobal_clinic='" + BillsLit(Header("idglobal_clinic")) + "'",
                                        "exec dbo.pr_cl_tab_select_list_bills_in_document @docum_Code,@idglobal_clinic;"}),
                    "clListBillInDoc", *clListBillInDoc);
    sql_->ShowErrors();
}

void Tfr_billsSee::LoadStockInvoices() {
    clListNNN->Close();
    // Selects by the visit document, not by a bill. That is why DeleteBill warns that all invoices
    // go together with the one bill.
    sql_->OpenQuery("SELECT * FROM VV_MK_LISTNAKLAD WHERE TAG_DOCUMENT='" + BillsLit(Header("DOCUM_CODE")) + "'", "clListNNN",
                    *clListNNN);
}

// Enables five controls by the user's group. Marking for deletion and issuing a new quick code are
// not tied to a right here.
void Tfr_billsSee::ApplyRights() {
    btnDeleteBill->SetEnabled(CheckButGroup(kRightDeleteBill));
    btnPrintBill->SetEnabled(CheckButGroup(kRightPrintBill));
    btnEditBill->SetEnabled(CheckButGroup(kRightEditBill));
    btnDeleteNNN->SetEnabled(CheckButGroup(kRightDeleteInvoice));
    miRedateNNN->SetEnabled(CheckButGroup(kRightRedateInvoice));
}

bool Tfr_billsSee::IsReportCheckSkipped() {
    // The exception covers EditBillDateAndNumber alone; MarkForDeletion and DeleteBill check the
    // daily report without asking for it.
    return sql_->GetMenuParamValue(kReportSkipParam) == "1";
}

std::string Tfr_billsSee::GetCurrentBillGlobalId() const {
    // Takes the bill from the document's grid; GetGlobalBillId takes it from the journal list.
    return Bill("gl_id_bill");
}

int Tfr_billsSee::GetDoctorIdByLogin() {
    TClientDataSet ds;
    sql_->OpenQuery("select iddoctor from mkuser where mklog='" + BillsLit(Login) + "'", "clnmspl", ds);
    // An unknown login or a null doctor gives 0, with no message. RefundCashBill passes this
    // number on to the refund frame.
    if (!ds.Active() || ds.IsEmpty() || ds.Fields()[0].IsNull()) return 0;
    return ds.Fields()[0].AsInteger();
}

std::string Tfr_billsSee::GetClientSmsNumber() {
    TClientDataSet ds;
    // The client comes from the current bill, while the clinic is the one the database itself
    // reports. An empty result means no number was found or the query failed, and errors have been
    // offered by then.
    sql_->OpenQuery(TmySQL_Work::Lines({"declare @id_Client nvarchar(50);", "declare @idglobal_Clinic uniqueidentifier;",
                                        "set @id_Client='" + BillsLit(Bill("id_clienta")) + "'",
                                        "set @idglobal_Clinic=dbo.getClinicID()",
                                        "select rtrim(dbo.repl_fn_getClientSMS_Nomer(@id_Client, @idglobal_Clinic));"}),
                    "cdfvfws", ds);
    sql_->ShowErrors();
    if (!ds.Active() || ds.IsEmpty() || ds.Fields()[0].IsNull()) return {};
    return ds.Fields()[0].AsString();
}

std::string Tfr_billsSee::GetClientEmail() {
    TClientDataSet ds;
    // The same lookup as for the SMS number, with the mail address as its result; RefundCashBill
    // picks one of the two as the buyer's contact.
    sql_->OpenQuery(TmySQL_Work::Lines({"declare @id_Client nvarchar(50);", "declare @idglobal_Clinic uniqueidentifier;",
                                        "set @id_Client='" + BillsLit(Bill("id_clienta")) + "'",
                                        "set @idglobal_Clinic=dbo.getClinicID()",
                                        "select [dbo].[repl_fn_getEmailClienta](@id_Client, @idglobal_Clinic);"}),
                    "cdfvfwsfd", ds);
    sql_->ShowErrors();
    if (!ds.Active() || ds.IsEmpty() || ds.Fields()[0].IsNull()) return {};
    return ds.Fields()[0].AsString();
}

// ---- date and number

void Tfr_billsSee::EditBillDateAndNumber() {
    // The report test may precede HasBill because without a row idSvodReport reads as empty. A
    // bill inside a daily report is refused unless the menu parameter lifts the check.
    if (!IsReportCheckSkipped() && !Bill("idSvodReport").empty()) {
        vcl::MessageDlg("Счет вошел в сводный суточный отчет!", vcl::mtWarning, vcl::mbOK);
        return;
    }
    if (!HasBill()) return;
    // Taken before the dialog and used for both batches, so the update goes to the bill that was
    // opened. It is inserted without quotes, as a number.
    const std::string id = Bill("ID_BILL");
    sql_->OpenQuery(TmySQL_Work::Lines({"declare @idbill bigint;", "declare @idglobal_Clinic uniqueidentifier;",
                                        "set @idbill=" + id, "set @idglobal_Clinic='" + BillsLit(Bill("idglobal_clinic")) + "'",
                                        "select NOMBER_BILL, DATE_BILL from repl_AA_B_BILL ",
                                        "where ID_BILL=@idbill and idglobal_Clinic=@idglobal_Clinic;"}),
                    "clEditBill1", *clEditBill1);
    if (!clEditBill1->Active() || clEditBill1->IsEmpty()) return;
    Tfrm_datnombill dialog(nullptr, editSource_.get());
    // The record has to be in edit state before the dialog opens, because its controls write
    // straight into clEditBill1.
    clEditBill1->Edit();
    if (dialog.ShowModal() == vcl::mrOk) {
        // Post completes the record in memory only. The server is changed by the procedure call
        // below, with the values read back from the posted row.
        clEditBill1->Post();
        // In this format nn means minutes, as mm is already the month. The date without separators
        // is read by SQL Server the same way under every language setting, and a null date is
        // passed on as an empty text.
        const std::string date = clEditBill1->FieldByName("DATE_BILL").IsNull()
                                     ? std::string()
                                     : rtl::FormatDateTime("yyyymmdd hh:nn:ss:zzz",
                                                           clEditBill1->FieldByName("DATE_BILL").AsDateTime());
        sql_->ExecSQL(" EXECUTE pr_ZQ_EDIT_NDT_BILL " + id + "," + SqlText(date) + "," +
                      SqlText(clEditBill1->FieldByName("NOMBER_BILL").AsString()));
        LoadBillsList();
    } else {
        clEditBill1->Cancel();
        clEditBill1->Close();
    }
}

// ---- deletion

bool Tfr_billsSee::CanDeleteBill() {
    // Asks the server whether the bill may be deleted. An error, an empty answer and a null all
    // count as no, so DeleteBill goes on only after an explicit yes.
    TClientDataSet ds;
    sql_->OpenQuery(TmySQL_Work::Lines({"declare @gl_id_bill uniqueidentifier;",
                                        "set @gl_id_bill=" + KeyOrNull(Bill("gl_id_bill")),
                                        "exec  dbo.prsys_kiosk_sbp_checkDellBill @gl_id_bill;"}),
                    "ccvfwdsf", ds);
    sql_->ShowErrors();
    if (sql_->ErrorCount() > 0 || !ds.Active() || ds.IsEmpty() || ds.Fields()[0].IsNull()) return false;
    return ds.Fields()[0].AsBoolean();
}

void Tfr_billsSee::DeleteInvoice(const std::string& code) {
    // Deletes one invoice and does not reload, so a loop can call it for several codes and refresh
    // the grid once at the end.
    sql_->ExecSQL(TmySQL_Work::Lines({"declare @idg uniqueidentifier ", "set @idg=dbo.getClinicID();",
                                      "EXEC dbo.repl_pr_Delete_Stock_Document @idg,'" + BillsLit(code) + "'"}));
}

// The checks run from the strictest down. A refused bill can only be returned with its whole
// summary bill, a bill in a daily report is detached or removed through the report, and just a
// bill outside both reaches the ordinary deletion. Each of the first two branches ends the call.
void Tfr_billsSee::DeleteBill() {
    if (!CanDeleteBill()) {
        vcl::MessageDlg("Счет вошел в сводный счет, удаление из документа запрещено!", vcl::mtError, vcl::mbOK);
        if (BillsAsk("Сделать возврат по всему сводному счету?") && !Bill("idLink").empty()) ReturnSummaryBill(Bill("idLink"));
        return;
    }
    if (!Bill("idSvodReport").empty()) {
        // True means the report has not been sent. The bill is then only released from it and
        // stays in the document, so deleting it takes another press of the button; for a sent
        // report the bill is removed and the report rebuilt in one step.
        if (clListBillInDoc->FieldByName("isDontSendReport").AsBoolean()) {
            if (BillsAsk("Счет вошел в сводный суточный отчет! Отвязать его от отчета?")) {
                sql_->ExecSQL(TmySQL_Work::Lines({"declare @gl_id_bill uniqueidentifier;",
                                                  "declare @idglobal_Clinic uniqueidentifier;",
                                                  "set @idglobal_Clinic=dbo.getClinicID();",
                                                  "set @gl_id_bill='" + BillsLit(Bill("gl_id_bill")) + "'",
                                                  "exec dbo.prsys_EditBillFreeFromSvodReport @gl_id_bill,@idglobal_Clinic;"}));
                sql_->ShowErrors();
                Quietly([&] { Reload(); });
            }
        } else if (BillsAsk("Счет вошел в отправленный сводный суточный отчет! Удалить счет и переформировать отчет?")) {
            DeleteBillFromSentReport();
            Reload();
        }
        return;
    }
    if (!HasBill()) return;
    const std::string id = Bill("ID_BILL");
    // The second question appears only after a Yes to the first. A refusal of either leaves the
    // bill alone and still runs the refreshes at the end.
    if (!id.empty() && BillsAsk("Внимание! Удалить счет?") &&
        BillsAsk("Вы уверены? Восстановление невозможно! При удалении счета удаляются все накладные!")) {
        // Shared by the cash and the ordinary path. The codes are collected first, so the walk
        // over clListNNN is finished before any invoice is deleted and before LoadStockInvoices
        // closes the dataset. An rtl::Exception on the way ends this step but not the caller.
        const auto deleteInvoices = [this] {
            Quietly([&] {
                std::vector<std::string> codes;
                if (clListNNN->Active())
                    for (clListNNN->First(); !clListNNN->Eof(); clListNNN->Next())
                        if (!clListNNN->FieldByName("DOCUM_CODE").IsNull())
                            codes.push_back(clListNNN->FieldByName("DOCUM_CODE").AsString());
                for (const auto& code : codes) DeleteInvoice(code);
                LoadStockInvoices();
            });
        };
        // The refund frame runs ZQ_DELETE_BILL itself once the return receipt is recorded, so this
        // path must return before the same call below.
        if (clListBillInDoc->FieldByName("hCash").AsBoolean()) {
            // the refund first: the invoices go only with the refunded bill
            if (RefundCashBill()) deleteInvoices();
            return;
        }
        deleteInvoices();
        sql_->ExecSQL(TmySQL_Work::Lines({"declare @idbill bigint;", "set @idbill=" + id,
                                          "exec dbo.ZQ_DELETE_BILL @idbill,0,NULL, NULL, NULL, NULL, NULL, NULL"}));
        Quietly([&] { clListBillInDoc->Refresh(); });
    }
    // The clicks run the handlers set in the constructor, Reload and LoadStockInvoices. The
    // services button belongs to the host and may be absent.
    btnRefresh->Click();
    btnRefreshNNN->Click();
    if (ServicesRefreshButton) Quietly([&] { ServicesRefreshButton->Click(); });
}

void Tfr_billsSee::DeleteBillFromSentReport() {
    // The leading zero lets std::stoi accept an empty answer: "" becomes "0" and gives 0, while
    // "57" becomes "057" and still gives 57.
    const int doctor = std::stoi("0" + sql_->GetDoctorIdByLogin(Login, IdGlobalClinic));
    TClientDataSet ds;
    // The procedure gets the bill, its clinic and the doctor who acts. Its rows are not used;
    // DeleteBill reloads afterwards to show the outcome.
    sql_->OpenQuery(TmySQL_Work::Lines({"declare @gl_id_bill uniqueidentifier;", "declare @idglobal_Clinic uniqueidentifier;",
                                        "declare @idWhoDo int;", "set @gl_id_bill='" + BillsLit(Bill("gl_id_bill")) + "'",
                                        "set @idglobal_Clinic='" + BillsLit(Bill("idglobal_clinic")) + "'",
                                        "set @idWhoDo=" + std::to_string(doctor),
                                        "exec dbo.prsys_SvodReport_DellBill @idglobal_Clinic,@idWhoDo,@gl_id_bill;"}),
                    "fdcx5sdfghf", ds);
    sql_->ShowErrors();
}

std::string Tfr_billsSee::ChooseKKM() {
    // Returns the chosen register, or an empty text when the dialog was cancelled, which both
    // callers take as a reason to stop before any receipt.
    vcl::TForm form(nullptr);
    form.SetName("frmChooseKKM");
    form.SetCaption("Укажите кассовый аппарат");
    form.SetPosition(vcl::poMainFormCenter);
    auto* chooser = new Tfr_ListKKMKvos(&form);
    // The server has to be set before the list is loaded, since the new chooser has its own
    // SqlWork.
    chooser->SqlWork().SetRemoteServer(sql_->RemoteServer());
    chooser->LoadKKMList();
    if (form.ShowModal() != vcl::mrOk) return {};
    // Read while the form still exists, because the chooser is owned by it and goes with it on
    // return.
    return chooser->GetSelectedKKM();
}

bool Tfr_billsSee::RefundCashBill() {
    // Sets up the refund frame in a dialog and returns true only when it closes with OK.
    // DeleteBill removes the invoices on that answer, so a cancelled or unfinished refund has to
    // give false.
    const std::string kkm = ChooseKKM();
    if (kkm.empty()) return false;
    vcl::TForm form(nullptr);
    form.SetName("frmMoneyBack");
    form.SetPosition(vcl::poMainFormCenter);
    auto* refund = new Tfr_MoneyBack(&form);
    refund->SqlWork().SetRemoteServer(sql_->RemoteServer());
    // The register object has a SqlWork of its own. It needs the server before the parameters and
    // settings below can be read through it.
    refund->Kassa().SqlWork().SetRemoteServer(sql_->RemoteServer());
    refund->IdBill = std::stoi(Bill("ID_BILL"));
    refund->IdDoctor = GetDoctorIdByLogin();
    refund->DocumCode = Bill("docum_code");
    refund->IdClient = Bill("id_clienta");
    refund->SetIdKKM(kkm);
    auto& kassa = refund->Kassa();
    refund->SetElectronicCheck(kassa.GetParam4316D6F9());
    refund->SetSendToBuyer(true);
    // One parameter decides the kind of contact: the client's SMS number when it is set, the mail
    // address otherwise.
    refund->SetBuyerContact(kassa.GetParamE43664AE() ? GetClientSmsNumber() : GetClientEmail());
    // A failure in this and the next preparation steps is shown and the sequence goes on, so the
    // dialog still opens and the user decides there.
    try {
        kassa.ApplyDeviceSettings(kassa.SqlWork().LoadKkmSettings(kkm));
    } catch (const rtl::Exception& e) {
        vcl::ShowMessage("LoadKKMParams_FromBase -> " + e.Message());
    }
    kassa.LoadKassirNameAndINN(Login, IdGlobalClinic);
    kassa._idModulSystem = common::kModuleRefunds;
    try {
        kassa.SetMeasureUnitValue(0);
        kassa.SetUseMeasureUnitTag(kassa.GetUseTag2108Param());
    } catch (const rtl::Exception& e) {
        vcl::MessageDlg(e.Message(), vcl::mtError, vcl::mbOK);
    }
    try {
        // Comes after the register's settings and the cashier have been loaded, and before
        // Reshenie, because it may first offer refunds of this register that are still waiting to
        // be recorded.
        refund->PrepCheck();
    } catch (const rtl::Exception& e) {
        vcl::ShowMessage("PrepCheck -> " + e.Message());
    }
    try {
        refund->Reshenie();
    } catch (const rtl::Exception& e) {
        vcl::ShowMessage("Reshenie -> " + e.Message());
    }
    if (form.ShowModal() != vcl::mrOk) return false;
    // Copied now, since the frame and its log are destroyed together with the form at the end of
    // this method.
    RefundLog = refund->Log().Text();
    return true;
}

void Tfr_billsSee::ReturnSummaryBill(const std::string& idLink) {
    // Prints one return receipt for everything under the link, not just for the current bill. The
    // register is asked for first, and an empty choice ends the call before anything is printed.
    const std::string kkm = ChooseKKM();
    if (kkm.empty()) return;
    vcl::ShowMessage("Печать чека ВОЗВРАТА по сводному счету " + idLink);
    common::Tmknew_KKM k(nullptr);
    k.SqlWork().SetRemoteServer(sql_->RemoteServer());
    k.SetUserLog(Login);
    k.SetIdGlobalClinic(IdGlobalClinic);
    k.SetSkipHeader(false);
    k.SetBuyerEmail(GetClientEmail());
    k.SetIdModulSystem(common::kModuleSales);
    k.SetIdLink(idLink);
    k.SetIdKKM(kkm);
    // Follows SetIdKKM and the server, because the settings to load are those of the chosen
    // register; the receipt is printed after that.
    k.LoadKKMSettings();
    k.PrintReturnCheckOfLink();
}

// ---- quick code, print, mark

void Tfr_billsSee::IssueNewQuickPayCode() {
    TClientDataSet ds;
    // The answer is not read here. The new code and its state reach the grid through the Reload
    // below.
    sql_->OpenQuery(TmySQL_Work::Lines({"declare @gl_id_bill uniqueidentifier;", "declare @idglobal_Clinic uniqueidentifier;",
                                        "set @gl_id_bill='" + BillsLit(Bill("gl_id_bill")) + "'",
                                        "set @idglobal_Clinic='" + BillsLit(Bill("idglobal_clinic")) + "'",
                                        "exec dbo.prsys_kiosk_generate_newCodeBill @gl_id_bill, @idglobal_Clinic;"}),
                    "cdfvgh", ds);
    sql_->ShowErrors();
    Reload();
}

void Tfr_billsSee::PrintBill() {
    // PrintView is supplied by the host and may be absent; without it there is nowhere to show the
    // bill.
    if (!HasBill() || !PrintView) return;
    PrintView->SetRemoteServer(sql_->RemoteServer());
    PrintView->HtmlLines().SetText("Выполняется запрос...");
    // The form that holds the view, if it has one. It is shown for the first ShowHtml and hidden
    // again, because a visible form cannot be opened with ShowModal.
    auto* host = dynamic_cast<vcl::TCustomForm*>(PrintView->Owner());
    if (host) host->Show();
    PrintView->ShowHtml();
    if (host) {
        host->Hide();
        host->SetCaption("Печать счета");
    }
    link_->Worker().SetRemoteServer(sql_->RemoteServer());
    // Has to come before ApiKey and Path are read below, and needs the worker's server set first.
    link_->LoadSettings();
    link_->SetPath("/rpc");
    link_->Rpc().SetMethod("billprint");
    // Each request gets a fresh GUID as its id.
    link_->Rpc().SetId(sql_->NewGUID());
    link_->Rpc().SetParams(JsonParams({{"gl-id-bill", BareGuid(Bill("gl_id_bill"))}}));
    PrintView->SetAuthorization(link_->ApiKey());
    PrintView->SetUrlPath(link_->Path());
    // Posted before ShowModal, which blocks until the user closes the form.
    PrintView->PostJson(link_->Rpc().BuildRequest());
    if (host) host->ShowModal();
}

void Tfr_billsSee::MarkForDeletion() {
    // A bill in a daily report cannot be marked or unmarked. As in EditBillDateAndNumber, this
    // test works without a row too.
    if (!Bill("idSvodReport").empty()) {
        vcl::MessageDlg("Счет вошел в сводный суточный отчет!", vcl::mtWarning, vcl::mbOK);
        return;
    }
    if (!HasBill()) return;
    const std::string id = Bill("ID_BILL");
    // The current mark decides both the question and the new value: a marked bill is sent ",0" to
    // clear it, an unmarked one ",1" to set it.
    const bool marked = clListBillInDoc->FieldByName("IsDell").AsBoolean();
    const bool yes = marked ? BillsAsk("Снять пометку удаления со счета " + Bill("NOMBER_BILL") + " ?")
                            : BillsAsk("Пометить счет " + Bill("NOMBER_BILL") + " на удаление?");
    if (yes) {
        TClientDataSet ds;
        ds.SetRemoteServer(sql_->RemoteServer());
        ds.SetProviderName("dsclVisitOne");
        ds.SetCommandText(" EXECUTE pr_ZQ_MAKEDELL_BILL " + id + (marked ? ",0" : ",1"));
        // A failure is not reported here; the reload below shows whether the mark has really
        // changed.
        Quietly([&] { ds.Execute(); });
    }
    LoadBillsList();
}

// ---- invoices

std::string Tfr_billsSee::GetStockInvoiceHtml() {
    const std::string code = BillsFieldText(*clListNNN, "DOCUM_CODE");
    // Without a current invoice the result is empty and no query is sent.
    if (code.empty()) return {};
    TClientDataSet ds;
    // The two price variables are declared but not assigned, so the procedure receives NULL for
    // both.
    sql_->OpenQuery(TmySQL_Work::Lines({"declare @stock_docum_code nvarchar(150); ",
                                        "declare @idglobal_Clinic uniqueidentifier;",
                                        "set @idglobal_Clinic=dbo.getClinicID();",
                                        "set @stock_docum_code='" + BillsLit(code) + "'",
                                        "declare @idCategorPrice uniqueidentifier;", "declare @idVariantPrices int;",
                                        "exec [dbo].[pr_HTML_StockDocument_inKarta] "
                                        "@stock_docum_code,@idglobal_clinic,@idCategorPrice,@idVariantPrices;"}),
                    "clhtmlgetff", ds);
    if (!ds.Active() || ds.IsEmpty() || ds.Fields()[0].IsNull()) return {};
    return ds.Fields()[0].AsString();
}

void Tfr_billsSee::ShowStockInvoice() {
    if (!PrintView) return;
    PrintView->SetRemoteServer(sql_->RemoteServer());
    // The text is fetched complete before the form appears. With no invoice selected the view is
    // simply empty.
    PrintView->HtmlLines().SetText(GetStockInvoiceHtml());
    auto* host = dynamic_cast<vcl::TCustomForm*>(PrintView->Owner());
    if (host) host->Show();
    PrintView->ShowHtml();
    if (host) {
        // Hidden first for the same reason as in PrintBill: ShowModal does not accept a visible
        // form.
        host->Hide();
        host->ShowModal();
    }
}

void Tfr_billsSee::DeleteStockInvoice() {
    const std::string code = BillsFieldText(*clListNNN, "DOCUM_CODE");
    // An empty code means that there is no invoice row, so nothing is sent.
    if (code.empty()) return;
    DeleteInvoice(code);
    LoadStockInvoices();
}

void Tfr_billsSee::RedateStockInvoice() {
    const std::string code = BillsFieldText(*clListNNN, "DOCUM_CODE");
    if (code.empty()) return;
    // The code and the clinic must be in place before LoadStockDocumentDate, which builds its
    // query from them; Show comes last so that the panel opens with the loaded date.
    datePanel_->StockDocumCode = code;
    datePanel_->IdGlobalClinic = IdGlobalClinic;
    datePanel_->LoadStockDocumentDate();
    // Lets the panel reload the invoice grid after it has saved, without knowing this frame.
    datePanel_->RefreshButton = btnRefreshNNN;
    datePanel_->Show();
}

// ---- the journal

void Tfr_billsSee::LoadBillsOfDocument() {
    // A server given through SetRemoteServer wins; otherwise sql_ keeps the one it already has.
    sql_->SetRemoteServer(server_ ? server_ : sql_->RemoteServer());
    clBillsQSme->Close();
    // The keys are the public fields DocumCode and IdGlobalClinic, so the journal can be used
    // without a header dataset.
    sql_->OpenQuery(TmySQL_Work::Lines({"declare @docum_Code nvarchar(150);", "declare @idglobal_clinic uniqueidentifier;",
                                        "set @docum_Code='" + BillsLit(DocumCode) + "'",
                                        "set @idglobal_clinic='" + BillsLit(IdGlobalClinic) + "';",
                                        "exec dbo.prsys_seeListBillsInClientDocument @docum_code,@idglobal_clinic;"}),
                    "clBillsQSme", *clBillsQSme);
    sql_->ShowErrors();
}

std::string Tfr_billsSee::GetGlobalBillId() const {
    return BillsFieldText(*clBillsQSme, "gl_id_bill");
}

std::string Tfr_billsSee::GetBillActHtml() {
    const std::string id = BillsFieldText(*clBillsQSme, "ID_BILL");
    if (id.empty()) return {};
    TClientDataSet ds;
    // With several clinics the act is looked up by bill and clinic together; otherwise the bill
    // number alone is passed.
    const std::string query = MultiClinic ? "select dbo.repl_fn_HTML_ACT_BILL('" + BillsLit(id) + "','" +
                                                BillsLit(IdGlobalClinic) + "', NULL)"
                                          : "select dbo.fn_HTML_ACT_BILL('" + BillsLit(id) + "', NULL)";
    sql_->OpenQuery(query, "clhtmlgetff", ds);
    if (sql_->ErrorCount() > 0) {
        // the act is empty and the error offered, never shown as if it were the act
        sql_->ShowErrors();
        return {};
    }
    if (!ds.Active() || ds.IsEmpty() || ds.Fields()[0].IsNull()) return {};
    return ds.Fields()[0].AsString();
}

// ---- the bill dialog

Tfrm_datnombill::Tfrm_datnombill(vcl::TComponent* owner, data::TDataSource* source) : vcl::TForm(owner) {
    // The dialog edits the record behind the given source directly and sends nothing to the
    // server. The caller posts or cancels according to the modal result.
    vcl::ReadFormFile(*this, "Tfrm_datnombill.vfm");
    edDate = vcl::FindAs<vcl::TDBDateTimeEdit>(*this, "edDate");
    edTime = vcl::FindAs<vcl::TDBDateTimeEdit>(*this, "edTime");
    edNomber = vcl::FindAs<vcl::TDBEdit>(*this, "edNomber");
    btnOk = vcl::FindAs<vcl::TButton>(*this, "btnOk");
    btnCancel = vcl::FindAs<vcl::TButton>(*this, "btnCancel");
    edDate->SetDataSource(source);
    edTime->SetDataSource(source);
    edNomber->SetDataSource(source);
}

Tfrm_datnombill::~Tfrm_datnombill() {
    // The source belongs to the caller and outlives the dialog, so the editors are taken off it
    // before they are destroyed.
    edDate->SetDataSource(nullptr);
    edTime->SetDataSource(nullptr);
    edNomber->SetDataSource(nullptr);
}

// ---- the invoice date panel

Tmk_DateEditPanel::Tmk_DateEditPanel(vcl::TWinControl* owner) : common::TmkS_CustomFormPanel(owner) {
    sql_ = std::make_unique<TmySQL_Work>(this);
    SetPanelSize(300, 150);
    SetCaption("Дата накладной");
    // Placed on the panel's own form; SetValue and AfterOk reach its date and time editors through
    // this pointer.
    editor_ = new common::Tfr_EditData(Form());
    SetShowButtons(true);
    CenterInOwner();
    DoOk(); // starts closed
}

Tmk_DateEditPanel::~Tmk_DateEditPanel() = default;

void Tmk_DateEditPanel::SetValue(rtl::TDateTime value) {
    // Keeps value_ and the two editors in step. Both editors receive the full date and time, and
    // AfterOk later takes the day from one and the time from the other.
    value_ = value;
    editor_->cxDateEdit1->SetDateTime(value);
    editor_->cxTimeEdit1->SetDateTime(value);
}

void Tmk_DateEditPanel::LoadStockDocumentDate() {
    TClientDataSet ds;
    sql_->OpenQuery(TmySQL_Work::Lines({"declare @stock_docum_code nvarchar(50);", "declare @idglobal_Clinic uniqueidentifier;",
                                        "set @stock_docum_code='" + BillsLit(StockDocumCode) + "'",
                                        "set @idglobal_Clinic='" + BillsLit(IdGlobalClinic) + "'",
                                        "exec dbo.prsys_stock_select_dt_docum @stock_docum_code, @idglobal_clinic;"}),
                    "cfgvsdrf", ds);
    sql_->ShowErrors();
    // The date is taken only from a clean answer; after an error or a null, value_ and the editors
    // keep what they held.
    if (sql_->ErrorCount() == 0 && ds.Active() && !ds.IsEmpty() && !ds.Fields()[0].IsNull())
        SetValue(ds.Fields()[0].AsDateTime());
}

void Tmk_DateEditPanel::SaveStockDocumentDate() {
    // Sends value_, not the editors, so AfterOk has to call SetValue first. The format ends at
    // whole seconds.
    sql_->ExecSQL(TmySQL_Work::Lines({"declare @dt datetime;", "declare @stock_docum_code nvarchar(50);",
                                      "declare @idglobal_Clinic uniqueidentifier;",
                                      "set @stock_docum_code='" + BillsLit(StockDocumCode) + "'",
                                      "set @idglobal_Clinic='" + BillsLit(IdGlobalClinic) + "'",
                                      "set @dt='" + rtl::FormatDateTime("yyyymmdd hh:nn:ss", value_) + "'",
                                      "exec dbo.prsys_UpdateDTOfStockDocument @stock_docum_code, @idglobal_clinic, @dt;"}));
    sql_->ShowErrors();
    // Runs the click handler of the caller's button, which for the invoice grid is
    // LoadStockInvoices.
    if (RefreshButton) RefreshButton->Click();
}

void Tmk_DateEditPanel::AfterOk() {
    // A TDateTime counts days in its whole part and the time of day in its fraction, so the sum
    // joins the two editors: day 45000 and 0.75 give 45000.75, which is 18:00 on that day.
    SetValue(rtl::TDateTime(editor_->cxDateEdit1->Date().Value() + editor_->cxTimeEdit1->Time().Value()));
    SaveStockDocumentDate();
}

} // namespace clientcards
