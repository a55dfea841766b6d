/*
 * Lists the bills issued to a client and prints them. Tfr_Bills loads two data sets for IdClient,
 * the bills and their totals per pet, and shows each on a page of its own; the colours, the marks
 * and the print commands work from the current record of the bill list. A double click on a pet
 * opens TBillsForCheck in a modal form, which lists that card's bills and builds two summary acts
 * for a period. Printed pages appear in the host's PrintView, inside PrintForm when there is one,
 * so the host sets these and IdClient before use.
 */
#include "modules/clientcards/money/Tfr_Bills.h"

#include "modules/clientcards/card/TmkJournalPrints.h"
#include "modules/clientcards/money/GridMarks.h"
#include "modules/clientcards/money/PrintKit.h"

#include "common/foundation/JetApi.h"
#include "common/foundation/PrintWebForm.h"
#include "common/foundation/TmySQL_Work.h"
#include "common/foundation/WebSbp.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "rtl/DateTime.h"
#include "rtl/Exception.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

#include <vector>

namespace clientcards {

namespace {
using common::TmySQL_Work;
using data::TClientDataSet;

// Gives an empty string for a closed or empty data set, a missing field and a null alike, so
// callers cannot tell these cases apart and test only for empty text.
std::string FieldText(const data::TDataSet& ds, const char* field) {
    if (!ds.Active() || ds.IsEmpty()) return {};
    const data::TField* f = ds.FindField(field);
    return !f || f->IsNull() ? std::string() : f->AsString();
}

// The first column of a batch's result, or the collected error text when the batch failed.
std::string HtmlOrError(TmySQL_Work& sql, const std::string& batch, const char* name) {
    // The text comes back by column position because a batch may select a bare function call,
    // whose column has no name, as PrintAct does. Errors are returned as the text too, so the user
    // reads them in the print view in place of the document; a batch that gives no row or a null
    // gives an empty page.
    TClientDataSet ds;
    sql.OpenQuery(batch, name, ds);
    if (sql.ErrorCount() > 0) return sql.GetErrorText();
    try {
        return ds.Active() && !ds.IsEmpty() && !ds.Fields()[0].IsNull() ? ds.Fields()[0].AsString() : std::string();
    } catch (const rtl::Exception& e) {
        return e.Message();
    }
}

// Without a view nothing happens and the host form stays hidden. The host itself is optional: when
// it is null, the page is still rendered in the view.
void ShowInView(common::Tfr_printWebForm* view, vcl::TCustomForm* host, const std::string& html,
                const char* caption) {
    if (!view) return;
    view->HtmlLines().SetText(html);
    if (host) {
        host->SetCaption(caption);
        host->Show();
    }
    view->ShowHtml();
}

constexpr vcl::TColor kEvenRow = static_cast<vcl::TColor>(0xE5E5E5);
constexpr vcl::TColor kActiveLink = static_cast<vcl::TColor>(0xC4FFFF);
} // namespace

// The link colour wins over the striping, but just in the two payment columns; the other cells of
// such a row keep their stripe. For example, record 2 with an active link gets kActiveLink under
// SUMMA_BILL and the grey kEvenRow under USER_NAME, while record 3 without a link is white
// throughout.
vcl::TColor BillRowColour(int recNo, const std::string& field, bool activeLink) {
    if (activeLink && (field == "SGSsbp" || field == "SUMMA_BILL")) return kActiveLink;
    return recNo % 2 == 1 ? vcl::clWhite : kEvenRow;
}

// ---- TBillsForCheck

TBillsForCheck::TBillsForCheck(vcl::TWinControl* owner) : common::Tfr_listSystemModuls(owner) {
    SetName("BillsForCheck");
    LoadProviderName = "clListBillsOfKarta";
    SetupColumns();
    SetupToolbar();
}

void TBillsForCheck::SetupColumns() {
    // Columns already in the grid are dropped first, so calling this again does not double them.
    // The inherited SetupGrid runs last, when the new columns exist.
    DBGridEh1->ClearColumns();
    const std::vector<std::pair<const char*, const char*>> columns = {{"isChecked", " "},
                                                                      {"Date_bill", "Дата счета"},
                                                                      {"SUMMA_BILL", "Сумма счета"},
                                                                      {"dtlch", "дата и время редактирования"},
                                                                      {"DOCUM_CODE", "Документ"}};
    for (const auto& [field, title] : columns) {
        auto& column = DBGridEh1->AddColumn(field);
        column.SetTitleCaption(title);
        column.SetTitleButton(true);
    }
    common::Tfr_listSystemModuls::SetupGrid();
}

// Hides three inherited buttons and adds the two acts. The toolbar owns the new buttons and frees
// them, so btnLabAct and btnServicesAct must not be deleted here.
void TBillsForCheck::SetupToolbar() {
    RzToolButton1->SetVisible(false);
    RzToolButton2->SetVisible(false);
    RzToolButton3->SetVisible(false);
    // The method is passed as a member pointer and called on this object at click time, which lets
    // one helper serve both acts.
    const auto add = [this](const char* caption, void (TBillsForCheck::*act)()) {
        auto* b = new vcl::TRzToolButton(RzToolbar1);
        b->SetParent(RzToolbar1);
        b->SetCaption(caption);
        b->SetWidth(140);
        b->OnClick = [this, act](vcl::TObject*) { (this->*act)(); };
        return b;
    };
    RzToolbar1->SetShowCaptions(true);
    btnLabAct = add("Акт для лаборатории", &TBillsForCheck::ShowLabAct);
    btnServicesAct = add("Акт вет.услуги", &TBillsForCheck::ShowServicesAct);
}

// Rebuilds the batch from IdKart at each call, so a changed card takes effect on the next load;
// clearing LoadSQL keeps the previous batch from being sent again with it. The period is not a
// parameter of this batch: it goes to the acts.
void TBillsForCheck::LoadData() {
    LoadSQL.Clear();
    SQLWork->SetRemoteServer(RemoteServer);
    for (const std::string& line :
         {std::string("declare @idkart_p nvarchar(50);"), std::string("declare @idglobal_Clinic uniqueidentifier;"),
          "set @idkart_p=" + TmySQL_Work::Quoted(IdKart) + ";",
          "set @idglobal_Clinic=" + TmySQL_Work::Quoted(SQLWork->GetClinicID()) + ";",
          std::string("exec dbo.prsys_karta_ListBillsOfKarta @idkart_p,@idglobal_Clinic;")})
        LoadSQL.Add(line);
    common::Tfr_listSystemModuls::LoadData();
}

std::string TBillsForCheck::PeriodBegin() const {
    // The date without separators is read by SQL Server the same way under any language or date
    // format setting. The time of day in DateBegin is kept, unlike in PeriodEnd.
    return rtl::FormatDateTime("yyyymmdd hh:nn:ss", DateBegin);
}

std::string TBillsForCheck::PeriodEnd() const {
    // Any time in DateEnd is cut off and 86396 seconds are added to midnight, which makes the last
    // day count as a whole: 5 March 2024 14:30 becomes "20240305 23:59:56".
    return rtl::FormatDateTime("yyyymmdd hh:nn:ss", rtl::IncSecond(rtl::DateOf(DateEnd), 24 * 3600 - 4));
}

// Shared by both acts, which differ in procedure and caption alone. The procedure name goes into
// the batch unquoted, so pass a literal from the code and no user input. The clinic comes from
// IdGlobalClinic, which the creator of the list must set; LoadData asks SQLWork for it instead.
void TBillsForCheck::ShowAct(const char* procedure, const char* caption) {
    SQLWork->SetRemoteServer(RemoteServer);
    const std::string batch = TmySQL_Work::Lines(
        {"declare @idKart nvarchar(50);", "declare @idglobal_Clinic uniqueidentifier;", "declare @dtBeg datetime;",
         "declare @dtEnd datetime;", "set @idKart=" + TmySQL_Work::Quoted(IdKart) + ";",
         "set @idglobal_Clinic=" + TmySQL_Work::Quoted(IdGlobalClinic) + ";",
         "set @dtBeg=" + TmySQL_Work::Quoted(PeriodBegin()) + ";", "set @dtEnd=" + TmySQL_Work::Quoted(PeriodEnd()) + ";",
         std::string("exec dbo.") + procedure + " @idKart, @idglobal_Clinic, @dtBEg, @dtEnd;"});
    ShowInView(PrintView, PrintForm, HtmlOrError(*SQLWork, batch, "clhtmlgetff"), caption);
}

void TBillsForCheck::ShowServicesAct() {
    ShowAct("prsys_karta_HTML_ActBillsKvoServices", "Сводный акт выполненных работ (ветуслуги) за период");
}

void TBillsForCheck::ShowLabAct() {
    ShowAct("prsys_karta_HTML_ActBillsLaboration", "Сводный акт выполненных работ (лаборатория) за период");
}

// ---- Tfr_Bills

Tfr_Bills::Tfr_Bills(vcl::TComponent* owner) : vcl::TFrame(owner) {
    SetName("fr_Bills");
    SetWidth(900);
    SetHeight(500);
    sql_ = std::make_unique<TmySQL_Work>(this);
    link_ = new common::Tmknew_WebLink(this);
    // The unique_ptr members own the data sets; clBillsAll and clGroupBills are plain pointers to
    // the same objects and must not be freed.
    all_ = std::make_unique<TClientDataSet>();
    groups_ = std::make_unique<TClientDataSet>();
    clBillsAll = all_.get();
    clGroupBills = groups_.get();
    allSource_ = std::make_unique<data::TDataSource>(clBillsAll);
    groupsSource_ = std::make_unique<data::TDataSource>(clGroupBills);

    Pages = new vcl::TPageControl(this);
    Pages->SetParent(this);
    Pages->SetAlign(vcl::alClient);
    Pages->SetTabPosition(vcl::tpBottom);
    tsAll = new vcl::TTabSheet(this);
    tsAll->SetPageControl(Pages);
    tsAll->SetCaption("Весь список");
    tsGroups = new vcl::TTabSheet(this);
    tsGroups->SetPageControl(Pages);
    tsGroups->SetCaption("Сводная информация по питомцам");
    Pages->SetActivePage(tsAll);

    auto* tools = new vcl::TPanel(this);
    tools->SetParent(tsAll);
    tools->SetAlign(vcl::alTop);
    tools->SetHeight(30);
    // Running left edge of the next button, with a gap of 4: the buttons start at 4, 118 (4 + 110
    // + 4) and 272 (118 + 150 + 4). The hidden Excel button keeps its place, so a gap shows
    // between the other two.
    int left = 4;
    const auto button = [this, tools, &left](const char* caption, int width) {
        auto* b = new vcl::TButton(this);
        b->SetParent(tools);
        b->SetBounds(left, 2, width, 26);
        b->SetCaption(caption);
        left += width + 4;
        return b;
    };
    btnPrintBill = button("Печать счета", 110);
    btnExcelBill = button("Вывести счет в Excel", 150);
    btnExcelBill->SetVisible(false);
    btnPrintAct = button("Печать акта оказанных услуг", 200);
    btnPrintBill->OnClick = [this](vcl::TObject*) { PrintBill(); };
    btnExcelBill->OnClick = [this](vcl::TObject*) { ExportBill(); };
    btnPrintAct->OnClick = [this](vcl::TObject*) { PrintAct(); };

    gridAll = new vcl::TDBGridEh(this);
    gridAll->SetParent(tsAll);
    gridAll->SetAlign(vcl::alClient);
    gridAll->SetReadOnly(true);
    gridAll->SetSortLocal(true);
    gridAll->SetRowLines(2);
    gridAll->SetDataSource(allSource_.get());
    // A "|" in a title splits it into a group heading and a column heading; neighbours with the
    // same first part, such as the two tax columns, share one heading.
    const std::vector<std::pair<const char*, const char*>> columns = {
        {"xSGS", " "},
        {"SGS", " "},
        {"SGSsbp", " "},
        {"SGSLink", " "},
        {"DATE_BILL", "Дата и время счета"},
        {"SGS3", "Номер счета|Чек "},
        {"NOMBER_BILL", "Номер счета| "},
        {"SUMMA_BILL", "Сумма счета, руб"},
        {"TaxValue", "в т.ч. НДС|%"},
        {"TaxSum", "в т.ч. НДС|Сумма, руб"},
        {"USER_NAME", "Выставил"},
        {"DOCUM_CODE", "Номер документа"},
        {"IDKART", "Код амбулаторной карты"},
        {"PetInfo", "Питомец"}};
    for (const auto& [field, title] : columns) {
        auto& column = gridAll->AddColumn(field);
        column.SetTitleCaption(title);
        column.SetTitleButton(true);
        if (std::string(field) == "SUMMA_BILL") column.SetFooterValueType(vcl::fvtSum);
        if (std::string(field) == "SGS3") column.SetAlignment(vcl::taCenter);
        if (std::string(field) == "IDKART") column.SetWidth(80); // "амбулаторной" on a line of its own
    }
    gridAll->SetFooterRowCount(1);
    // While a row is painted the data set stands on that row's record, so Current and RecNo
    // describe the row being drawn and not the one the user selected. A link counts as active when
    // the payment state is "1" and the link id is filled.
    gridAll->OnGetCellParams = [this](vcl::TObject*, vcl::TColumnEh* column, vcl::TFont&, vcl::TColor& background,
                                      vcl::TGridDrawState) {
        const bool activeLink = Current("id_sost_SBP") == "1" && !Current("idlink").empty();
        background = BillRowColour(clBillsAll->RecNo(), column ? column->FieldName() : std::string(), activeLink);
    };
    MarkImages = MakeMoneyMarks(this);
    gridAll->OnDrawColumnCell = [this](vcl::TObject*, const vcl::TRect& rect, int dataCol,
                                       vcl::TColumnEh* column, vcl::TGridDrawState state) {
        DrawBillCell(rect, dataCol, column, state);
    };

    gridGroups = new vcl::TDBGridEh(this);
    gridGroups->SetParent(tsGroups);
    gridGroups->SetAlign(vcl::alClient);
    gridGroups->SetReadOnly(true);
    gridGroups->SetSortLocal(true);
    gridGroups->SetDataSource(groupsSource_.get());
    const std::vector<std::pair<const char*, const char*>> groupColumns = {{"SGS", " "},
                                                                           {"IDKART", "Код амбулаторной карты"},
                                                                           {"PetInfo", "Питомец"},
                                                                           {"sumbills", "Сумма всех счетов, руб"}};
    for (const auto& [field, title] : groupColumns) {
        auto& column = gridGroups->AddColumn(field);
        column.SetTitleCaption(title);
        column.SetTitleButton(true);
        if (std::string(field) == "sumbills") column.SetFooterValueType(vcl::fvtSum);
        if (std::string(field) == "IDKART") column.SetWidth(80);
    }
    gridGroups->SetFooterRowCount(1);
    gridGroups->OnDblClick = [this](vcl::TObject*) { ShowBillsOfPet(); };

    // A form is a TWinControl as well, so it has to be tested first. The owner is sized from the
    // frame's own 900 by 500 (a form's client area becomes 901 by 501, a panel 910 by 520) before
    // the parent and alClient are set, since from then on the parent dictates the frame's size.
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(owner)) {
        form->SetClientWidth(Width() + 1);
        form->SetClientHeight(Height() + 1);
    } else if (auto* panel = dynamic_cast<vcl::TWinControl*>(owner)) {
        panel->SetWidth(Width() + 10);
        panel->SetHeight(Height() + 20);
    }
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    SetAlign(vcl::alClient);
}

Tfr_Bills::~Tfr_Bills() {
    // The data sources are members and die before the base class frees the grids it owns, so the
    // grids are detached here; otherwise they would hold pointers to destroyed sources.
    gridAll->SetDataSource(nullptr);
    gridGroups->SetDataSource(nullptr);
}

// Gives the image index for a mark column of the current record, or -1 for no mark. A missing or
// null flag counts as false. SGSLink asks just for a link id, while SGSsbp asks just for payment
// state "1", so one can be marked without the other.
int Tfr_Bills::MarkImageOf(const std::string& field) const {
    if (!clBillsAll->Active() || clBillsAll->IsEmpty()) return -1;
    const auto flag = [this](const char* name) {
        const data::TField* f = clBillsAll->FindField(name);
        return f && !f->IsNull() && f->AsBoolean();
    };
    if (field == "xSGS") return Current("idSvodReport").empty() ? -1 : kMarkReportSent;
    if (field == "SGS") return flag("IsDell") ? kMarkDeleted : -1;
    if (field == "SGSsbp") return Current("id_sost_SBP") == "1" ? kMarkFastPayment : -1;
    if (field == "SGSLink") return Current("idlink").empty() ? -1 : kMarkLinked;
    if (field == "SGS3") return flag("hCheck") ? kMarkReceipt : -1;
    return -1;
}

// The five mark columns get an image in place of their field's text; the rest, and a null column,
// go to the grid's default drawing. A new mark column must be added both to this test and to
// MarkImageOf.
void Tfr_Bills::DrawBillCell(const vcl::TRect& rect, int dataCol, vcl::TColumnEh* column, unsigned state) {
    const std::string field = column ? column->FieldName() : std::string();
    if (field != "xSGS" && field != "SGS" && field != "SGSsbp" && field != "SGSLink" && field != "SGS3") {
        gridAll->DefaultDrawColumnCell(rect, dataCol, column, state);
        return;
    }
    DrawMarks(*MarkImages, gridAll->Canvas(), rect, {MarkImageOf(field)}, field == "SGS3");
}

std::string Tfr_Bills::Current(const char* field) const {
    return FieldText(*clBillsAll, field);
}

// Reloads both pages for IdClient; call it again after IdClient changes, because nothing here
// watches that field.
void Tfr_Bills::LoadBillsOfClient() {
    clBillsAll->Close();
    sql_->OpenQuery(TmySQL_Work::Lines({"declare @idClienta nvarchar(50);", "declare @idglobal_Clinic uniqueidentifier;",
                                        "set @idClienta=" + TmySQL_Work::Quoted(IdClient) + ";",
                                        "set @idglobal_Clinic=" + TmySQL_Work::Quoted(sql_->GetClinicID()) + ";",
                                        "exec dbo.prsys_kata_listBills @idClienta,@idglobal_Clinic;"}),
                    "clbilseee", *clBillsAll);
    sql_->ShowErrors();
    // The totals are secondary: an exception while loading them is dropped so that the bill list,
    // already open, stays usable.
    try {
        LoadGroupBills();
    } catch (const rtl::Exception&) {
    }
}

void Tfr_Bills::LoadGroupBills() {
    clGroupBills->Close();
    sql_->OpenQuery(TmySQL_Work::Lines({"declare @idClienta nvarchar(50);", "declare @idglobal_Clinic uniqueidentifier;",
                                        "set @idClienta=" + TmySQL_Work::Quoted(IdClient) + ";",
                                        "set @idglobal_Clinic=" + TmySQL_Work::Quoted(sql_->GetClinicID()) + ";",
                                        "exec dbo.prsys_kata_listGroupBills @idClienta,@idglobal_Clinic;"}),
                    "clbilseeGr", *clGroupBills);
    sql_->ShowErrors();
}

// Unlike the acts, the bill is not built by a batch on this connection: the view posts a JSON
// request to the web service and displays what comes back. The waiting text is shown first so that
// the previous document does not stay on screen meanwhile.
void Tfr_Bills::PrintBill() {
    if (!PrintView) return;
    PrintView->HtmlLines().Clear();
    if (PrintForm) {
        PrintForm->SetCaption("Печать счета");
        PrintForm->Show();
    }
    PrintView->HtmlLines().SetText("Выполняется запрос...");
    PrintView->ShowHtml();
    // An explicitly set server_ takes precedence over the connection's own server. It is handed
    // over before LoadSettings, and the key and path are read from link_ after it.
    link_->Worker().SetRemoteServer(server_ ? server_ : sql_->RemoteServer());
    link_->LoadSettings();
    link_->SetPath("/rpc");
    link_->Rpc().SetMethod("billprint");
    link_->Rpc().SetId(sql_->NewGUID());
    link_->Rpc().SetParams(JsonParams({{"gl-id-bill", BareGuid(Current("gl_id_bill"))}}));
    // link_ only prepares the request; the view sends it, so it needs its own copy of the key and
    // the path.
    PrintView->SetAuthorization(link_->ApiKey());
    PrintView->SetUrlPath(link_->Path());
    PrintView->PostJson(link_->Rpc().BuildRequest());
}

// The bill number is an int and goes in unquoted: ID_BILL 512 gives "set @idbill=512;". With no
// current bill the text is empty and NULL is written instead, since "set @idbill=;" would be a
// syntax error. The clinic is resolved on the server here.
void Tfr_Bills::PrintAct() {
    const std::string batch =
        TmySQL_Work::Lines({"declare @idglobal_Clinic uniqueidentifier;", "declare @idbill int;",
                            "set @idglobal_Clinic=dbo.getClinicID();",
                            "set @idbill=" + (Current("ID_BILL").empty() ? std::string("NULL") : Current("ID_BILL")) + ";",
                            "select dbo.repl_fn_HTML_ACT_BILL(@idbill, @idglobal_clinic, NULL)"});
    ShowInView(PrintView, PrintForm, HtmlOrError(*sql_, batch, "clesdqazx12df"), "Печать акта выполненных работ");
}

void Tfr_Bills::ExportBill() {
    // The number is read straight from the field below, without the empty-text fallback of
    // Current, so a record must exist.
    if (!clBillsAll->Active() || clBillsAll->IsEmpty()) return;
    PrintBillOfClient(server_ ? server_ : sql_->RemoteServer(), IdClient, clBillsAll->FieldByName("ID_BILL").AsInteger());
}

// The form lives for this call alone: ShowModal returns when the user closes it, then the
// unique_ptr frees the form and, as its owner, the list with it.
void Tfr_Bills::ShowBillsOfPet() {
    auto form = std::make_unique<vcl::TForm>(nullptr);
    form->SetName("frmBillsOfPet");
    auto* list = new TBillsForCheck(form.get());
    list->SetParent(form.get());
    list->SetAlign(vcl::alClient);
    // The card, server, clinic and print targets are set before LoadData, which reads the first
    // two at once; the others are used later, when an act is requested.
    list->IdKart = FieldText(*clGroupBills, "IDKArt");
    list->RemoteServer = server_ ? server_ : sql_->RemoteServer();
    list->SQLWork->SetRemoteServer(list->RemoteServer);
    list->IdGlobalClinic = sql_->GetClinicID();
    list->PrintView = PrintView;
    list->PrintForm = PrintForm;
    list->SetShowPeriod(true);
    list->LoadData();
    list->SetCaption("Список счетов, выставленных по амбулаторной карте " + list->IdKart);
    form->SetCaption(list->ListCaption());
    form->SetPosition(vcl::poMainFormCenter);
    form->ShowModal();
}

} // namespace clientcards
