#include "modules/frontdesk/report/Tfr_NewSvodReport.h"
#include "modules/frontdesk/report/ReportTexts.h"
#include "modules/frontdesk/report/Tfr_listFindContrAgents.h"

#include "common/foundation/PrintWebForm.h"
#include "common/foundation/Quietly.h"
#include "common/foundation/TmySQL_Work.h"
#include "common/foundation/TmySQL_WorkModules.h"
#include "common/foundation/WebSbp.h"

#include "data/TClientDataSet.h"
#include "remote/Connections.h"
#include "rtl/DateTime.h"
#include "rtl/Exception.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/DataComponents.h"
#include "vcl/Dialogs.h"
#include "vcl/VendorClasses.h"

namespace frontdesk {

using common::TmySQL_Work;

namespace {

constexpr int kEnter = 13, kF3 = 114;
constexpr const char* kExpenseTable = "mkfm_svodReportRashod";

bool Editing(const data::TClientDataSet& ds) {
    return ds.State() == data::TDataSetState::dsEdit || ds.State() == data::TDataSetState::dsInsert;
}

} // namespace

const vcl::TMethodTable<Tfr_NewSvodReport>& Tfr_NewSvodReport::Methods() {
    using T = Tfr_NewSvodReport;
    static const vcl::TMethodTable<T> table{{"btnCalcClick", &T::btnCalcClick},
                                            {"btnAddClick", &T::btnAddClick},
                                            {"btnEditExpenseClick", &T::btnEditExpenseClick},
                                            {"btnDeleteExpenseClick", &T::btnDeleteExpenseClick},
                                            {"btnSaveClick", &T::btnSaveClick},
                                            {"btnCancelClick", &T::btnCancelClick},
                                            {"btnClearArticleClick", &T::btnClearArticleClick},
                                            {"btnClearContragentClick", &T::btnClearContragentClick},
                                            {"edSumKeyUp", &T::edSumKeyUp},
                                            {"lcArticleKeyUp", &T::lcArticleKeyUp},
                                            {"lcContragentKeyUp", &T::lcContragentKeyUp},
                                            {"edCommentKeyUp", &T::edCommentKeyUp},
                                            {"pnExpenseCaptionMouseDown", &T::pnExpenseCaptionMouseDown}};
    return table;
}

Tfr_NewSvodReport::Tfr_NewSvodReport(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_NewSvodReport.vfm", Methods());
    using vcl::FindAs;
    lbPeriod = FindAs<vcl::TRzLabel>(*this, "lbPeriod");
    btnCalc = FindAs<vcl::TRzButton>(*this, "btnCalc");
    btnApply = FindAs<vcl::TRzButton>(*this, "btnApply");
    btnAdd = FindAs<vcl::TRzButton>(*this, "btnAdd");
    btnEditExpense = FindAs<vcl::TRzButton>(*this, "btnEditExpense");
    btnDeleteExpense = FindAs<vcl::TRzButton>(*this, "btnDeleteExpense");
    pnExpenseTools = FindAs<vcl::TRzPanel>(*this, "pnExpenseTools");
    pnExpense = FindAs<vcl::TRzPanel>(*this, "pnExpense");
    DBGridEh1 = FindAs<vcl::TDBGridEh>(*this, "DBGridEh1");
    edSum = FindAs<vcl::TcxDBTextEdit>(*this, "edSum");
    edComment = FindAs<vcl::TcxDBTextEdit>(*this, "edComment");
    lcArticle = FindAs<vcl::TcxDBLookupComboBox>(*this, "lcArticle");
    lcContragent = FindAs<vcl::TcxDBLookupComboBox>(*this, "lcContragent");
    btnClearArticle = FindAs<vcl::TRzButton>(*this, "btnClearArticle");
    btnClearContragent = FindAs<vcl::TRzButton>(*this, "btnClearContragent");
    btnSave = FindAs<vcl::TRzButton>(*this, "btnSave");
    btnCancel = FindAs<vcl::TRzButton>(*this, "btnCancel");
    auto set = [this](const char* name) { return &vcl::FindAs<vcl::TClientDataSetComponent>(*this, name)->DataSet(); };
    clReport = set("clReport");
    clExpenses = set("clExpenses");
    clEdit = set("clEdit");
    clSprArticals = set("clSprArticals");
    clSprContragents = set("clSprContragents");
    clIndicators = set("clIndicators");
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    SetAlign(vcl::alClient);
    work_ = new TmySQL_Work(this);
    link_ = new common::Tmknew_WebLink(this);
    ShowDialog = [](vcl::TForm& form) { return form.ShowModal(); };
}

Tfr_NewSvodReport::~Tfr_NewSvodReport() {
    Destroying();
}

void Tfr_NewSvodReport::SetRemoteServer(remote::TCustomRemoteServer* server) {
    server_ = server;
    work_->SetRemoteServer(server);
}

// ---- loading

void Tfr_NewSvodReport::LoadReport() {
    clReport->Close();
    work_->OpenQueryExepr("exec dbo.pr_cl_tab_select_mkfm_svodReports " + TmySQL_Work::Quoted(ReportId), *clReport);
    common::Quietly([&] {
        if (clReport->Active() && !clReport->IsEmpty()) lbPeriod->SetCaption(clReport->FieldByName("Period").AsString());
    });
    LoadExpenses();
}

void Tfr_NewSvodReport::LoadExpenses() {
    clExpenses->Close();
    work_->OpenQueryExepr("exec dbo.pr_svodReportRashod_selectByIdSvodReport " + TmySQL_Work::Quoted(ReportId),
                          *clExpenses);
    LoadLookups();
}

void Tfr_NewSvodReport::LoadLookups() {
    auto open = [this](data::TClientDataSet& ds, const std::string& name, const std::string& statement) {
        ds.Close();
        work_->MakeProvider(name);
        ds.SetRemoteServer(server_);
        ds.SetProviderName("ds" + name);
        ds.SetCommandText(statement);
        common::Quietly([&] { ds.Open(); });
    };
    open(*clSprArticals, "clSprArticals", "select * from [dbo].[cfg_local_xumfin_spArticalRashod]");
    open(*clSprContragents, "clSprContragents", "select * from [dbo].[cfg_local_xumfin_listContragent]");
}

void Tfr_NewSvodReport::LoadIndicators() {
    clIndicators->Close();
    work_->MakeProvider("clswsutwer");
    clIndicators->SetRemoteServer(server_);
    clIndicators->SetProviderName("dsclswsutwer");
    clIndicators->SetCommandText(TmySQL_Work::Lines({"declare @idSvodReport uniqueidentifier;",
                                                     "declare @idglobal_Clinic uniqueidentifier;",
                                                     "set @idSvodReport=" + TmySQL_Work::Quoted(ReportId) + ";",
                                                     "set @idglobal_Clinic=dbo.getClinicID();",
                                                     "exec dbo.pr_svodReportListPokasatels @idSvodReport, @idglobal_Clinic;"}));
    try {
        clIndicators->Open();
    } catch (const rtl::Exception& e) {
        vcl::MessageDlg(e.Message(), vcl::mtError, vcl::mbOK);
    }
}

// ---- the calculation

void Tfr_NewSvodReport::Calculate() {
    if (PrintWebForm) {
        if (PrintForm) PrintForm->Show();
        PrintWebForm->SetRemoteServer(server_);
        PrintWebForm->LoadServiceSettings();
        PrintWebForm->MailSubject = "Суточный отчет за " + rtl::FormatDateTime("dd.mm.yyyy", DateBegin);
        PrintWebForm->HtmlLines().SetText("Выполняется расчет ... ");
        PrintWebForm->ShowHtml();
        link_->Worker().SetRemoteServer(server_);
        link_->LoadSettings();
        link_->SetPath("/rpc");
        link_->Rpc().SetMethod("create.summary.report");
        link_->Rpc().SetId(WithoutBraces(work_->NewGUID()));
        link_->Rpc().SetParams(SummaryReportParams(ReportId));
        PrintWebForm->SetAuthorization(link_->ApiKey());
        PrintWebForm->SetUrlPath(link_->Path());
        PrintWebForm->PostJson(link_->Rpc().BuildRequest());
    }
    LoadIndicators();
    btnApply->SetEnabled(true);
}

void Tfr_NewSvodReport::SetLocked(bool locked) {
    for (auto* c : std::initializer_list<vcl::TControl*>{pnExpenseTools, btnAdd, btnEditExpense, btnDeleteExpense,
                                                         btnCalc, btnApply})
        c->SetEnabled(!locked);
}

// ---- expenses

std::string Tfr_NewSvodReport::CurrentExpense() const {
    std::string id;
    common::Quietly([&] {
        if (clExpenses->Active() && !clExpenses->IsEmpty() && !clExpenses->FieldByName("idRashod").IsNull())
            id = clExpenses->FieldByName("idRashod").AsString();
    });
    return id;
}

void Tfr_NewSvodReport::EditExpense(int mode) {
    if (mode == 1 || mode == 2) {
        std::string key;
        if (mode == 1) {
            key = work_->NewGUID();
        } else {
            key = CurrentExpense();
            if (key.empty()) return;
        }
        work_->TableName = kExpenseTable;
        work_->SetDefaultDataSet(clEdit);
        common::OpenGeneratorTable(*work_, kExpenseTable, key, *clEdit);
        if (!clEdit->Active()) {
            work_->ShowErrors();
            return;
        }
        if (mode == 1) {
            clEdit->Append();
            clEdit->FieldByName("idRashod").SetAsString(key);
            clEdit->FieldByName("idSvodReport").SetAsString(ReportId);
            clEdit->FieldByName("idglobal_clinic").SetAsString(work_->GetClinicID());
        }
        ShowExpenseEditor(true);
        common::Quietly([&] { edSum->SetFocus(); });
        return;
    }
    if (mode != 3) return;
    const std::string key = CurrentExpense();
    if (key.empty()) return;
    if (vcl::MessageDlg("Удалить запись о расходе?", vcl::mtConfirmation, vcl::mbYes | vcl::mbNo) != vcl::mrYes) return;
    work_->Errors().Clear();
    work_->ExecSQL(TmySQL_Work::Lines({"declare @idRes uniqueidentifier;", "set @idRes=" + TmySQL_Work::Quoted(key) + ";",
                                      "delete from mkfm_svodReportRashod where idRashod=@idRes"}));
    work_->ShowErrors();
    LoadExpenses();
}

void Tfr_NewSvodReport::ShowExpenseEditor(bool visible) {
    pnExpense->SetVisible(visible);
    if (visible) pnExpense->BringToFront();
    pnExpenseTools->SetEnabled(!visible);
    DBGridEh1->SetEnabled(!visible);
}

void Tfr_NewSvodReport::SaveExpense() {
    const auto state = clEdit->State();
    work_->TableName = kExpenseTable;
    work_->SetDefaultDataSet(clEdit);
    work_->Errors().Clear();
    if (state == data::TDataSetState::dsInsert) {
        clEdit->Post();
        work_->InsertRecord();
    } else if (state == data::TDataSetState::dsEdit) {
        clEdit->Post();
        work_->UpdateRecord();
    }
    // a write the database refused is offered; the list shows what it holds
    if (work_->ErrorCount() > 0) work_->ShowErrors();
    if (state == data::TDataSetState::dsInsert || state == data::TDataSetState::dsEdit) LoadExpenses();
    ShowExpenseEditor(false);
}

void Tfr_NewSvodReport::EnsureEditing() {
    if (!Editing(*clEdit)) clEdit->Edit();
}

void Tfr_NewSvodReport::ClearArticle() {
    if (!clEdit->Active()) return;
    EnsureEditing();
    clEdit->FieldByName("id_Artical").Clear();
}

void Tfr_NewSvodReport::ClearContragent() {
    if (!clEdit->Active()) return;
    EnsureEditing();
    clEdit->FieldByName("idContrAgent").Clear();
}

void Tfr_NewSvodReport::ChooseCounterparty() {
    vcl::TForm form(this);
    form.SetCaption("Выбор контрагента");
    form.SetPosition(vcl::poMainFormCenter);
    auto* finder = new Tfr_listFindContrAgents(&form);
    finder->SetRemoteServer(server_);
    if (ShowDialog(form) == vcl::mrOk && clEdit->Active()) {
        EnsureEditing();
        clEdit->FieldByName("idContrAgent").SetAsString(finder->SelectedId);
    }
    common::Quietly([&] { lcContragent->SetFocus(); });
}

void Tfr_NewSvodReport::edSumKeyUp(vcl::TObject*, int& key, vcl::TShiftState) {
    if (key == kEnter) common::Quietly([&] { lcArticle->SetFocus(); });
}

void Tfr_NewSvodReport::lcArticleKeyUp(vcl::TObject*, int& key, vcl::TShiftState) {
    if (key == kEnter) common::Quietly([&] { lcContragent->SetFocus(); });
}

void Tfr_NewSvodReport::lcContragentKeyUp(vcl::TObject*, int& key, vcl::TShiftState) {
    if (key != kEnter && key != kF3) return;
    ChooseCounterparty();
    LoadLookups();
}

void Tfr_NewSvodReport::edCommentKeyUp(vcl::TObject*, int& key, vcl::TShiftState) {
    if (key == kEnter) common::Quietly([&] { btnSave->SetFocus(); });
}

void Tfr_NewSvodReport::pnExpenseCaptionMouseDown(vcl::TObject*, vcl::TMouseButton button, vcl::TShiftState, int, int) {
    if (button != vcl::mbLeft) return;
    vcl::ReleaseCapture();
    pnExpense->Perform(vcl::WM_SYSCOMMAND, vcl::SC_DRAGMOVE, 0);
}

} // namespace frontdesk
