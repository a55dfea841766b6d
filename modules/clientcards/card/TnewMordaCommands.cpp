// The card window's other commands: the outgoing call, the journal menu's items of the panels of
// TnewMordaPanels.cpp, the services of the client's documents that are in no bill (a floating list whose
// double click opens the row's document in the document panel), the appointment schedule window, the tab of
// the documents under control, "Лаб", the information box and the two copies to the clipboard.

#include "modules/clientcards/card/TnewMorda.h"

#include "modules/clientcards/card/CardFrameKit.h"
#include "modules/clientcards/card/CardJournal.h"
#include "modules/clientcards/card/CardSql.h"
#include "modules/clientcards/card/Tfr_PanInsrtr.h"
#include "modules/clientcards/card/Tfr_inputCall.h"
#include "modules/clientcards/card/Tfrkart_calls_comments.h"
#include "modules/clientcards/card/TmkUniversalPanel.h"
#include "modules/clientcards/documents/Tfr_SetDocToControl.h"
#include "modules/clientcards/documents/Tfrm_NewMordaDocumentaEdit.h"
#include "modules/clientcards/documents/Tmkrt_Document.h"

#include "common/foundation/FormPanel.h"
#include "common/foundation/Tfr_mkCustomForm.h"
#include "common/foundation/TmySQL_Work.h"
#include "common/reception/TOperator.h"
#include "common/schedule/TmkDayGrid.h"
#include "common/schedule/Tfr_VarRaspis.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "rtl/DateTime.h"
#include "rtl/Exception.h"
#include "rtl/Strings.h"
#include "vcl/Clipbrd.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/FormFile.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

#include <exception>
#include <memory>

namespace clientcards {

namespace {

using common::TmySQL_Work;

// The cast selects Message() for rtl::Exception and types derived from it. Any other standard
// exception falls back to what(), so both kinds give the user a readable text.
std::string CommandErrorText(const std::exception& e) {
    if (auto* r = dynamic_cast<const rtl::Exception*>(&e)) return r->Message();
    return e.what();
}

// Runs one step; a failure is shown in an error box and the caller goes on.
template <typename F> void ShownStep(F step) {
    // Only exceptions derived from std::exception stop here; anything else still leaves through
    // the caller.
    try {
        step();
    } catch (const std::exception& e) {
        vcl::MessageDlg(CommandErrorText(e), vcl::mtError, vcl::mbOK);
    }
}

// NULL becomes an empty string, so callers can test for a missing value with empty() alone.
std::string CommandFieldText(data::TClientDataSet& ds, const char* name) {
    const auto& f = ds.FieldByName(name);
    return f.IsNull() ? std::string() : f.AsString();
}

} // namespace

// Finds the controls by name and attaches their handlers. It uses lbSUMUSL, rzBtnInfo and
// CallCommentsPanel without looking them up, so these must already be set when it is called.
void TnewMorda::CreateCommandParts() {
    // the services without bills: a floating list with its toolbar, hidden
    clServWBilss = commandSets_.emplace_back(std::make_unique<data::TClientDataSet>()).get();
    // commandSets_ owns the dataset and clServWBilss is a plain pointer into it, valid only while
    // that entry lives. Rows reach DBGridEh7 through servicesSource_, so a reload only has to
    // reopen the dataset.
    servicesSource_ = std::make_unique<data::TDataSource>();
    servicesSource_->SetDataSet(clServWBilss);
    using vcl::FindAs;
    rzServiceInformer = FindAs<TmkUniversalPanel>(*this, "rzServiceInformer");
    rzServiceInformer->BringToFront();
    RzToolButton21 = FindAs<vcl::TRzToolButton>(*this, "RzToolButton21");
    RzToolButton21->OnClick = [this](vcl::TObject*) { LoadServicesWithoutBills(); };
    RzToolButton24 = FindAs<vcl::TRzToolButton>(*this, "RzToolButton24");
    DBGridEh7 = FindAs<vcl::TDBGridEh>(*this, "DBGridEh7");
    DBGridEh7->SetDataSource(servicesSource_.get());
    rzServiceInformer->Dock(*FindAs<vcl::TPanel>(*this, "pnServiceInformer"));
    lbSUMUSL->OnClick = [this](vcl::TObject* s) { RzDBLabel2Click(s); };

    // the header's schedule button; "Информация"
    RzToolButton16 = FindAs<vcl::TRzToolButton>(*this, "RzToolButton16");
    rzBtnInfo->OnClick = [](vcl::TObject*) { vcl::MessageDlg("Карта создана ...", vcl::mtWarning, vcl::mbOK); };
    // "Копировать" of the card code and of the client id
    FindAs<vcl::TMenuItem>(*this, "miCopyCardCode")->OnClick = [this](vcl::TObject*) { CopyCardCode(); };
    FindAs<vcl::TMenuItem>(*this, "miCopyClientId")->OnClick = [this](vcl::TObject*) { CopyClientId(); };

    // the call-centre operators' comments in their panel, shown by the header's picture
    CallCommentsFrame = new Tfrkart_calls_comments(CallCommentsPanel);
    CallCommentsFrame->SetParent(CallCommentsPanel);
    CallCommentsPanel->Dock(*CallCommentsFrame);
    rzBtnCallComments = FindAs<vcl::TRzToolButton>(*this, "rzBtnCallComments");
    // The click only makes the panel visible. Its content comes from LoadCallComments, which has
    // to be run separately.
    rzBtnCallComments->OnClick = [this](vcl::TObject*) { CallCommentsPanel->SetVisible(true); };

    // the panel of the client's legal documents (TnewMordaContracts.cpp)
    CreateContractsPanel();

    // the journal menu's items of the panels (TnewMordaPanels.cpp)
    const struct {
        const char* caption;
        void (TnewMorda::*run)();
    } items[] = {{"Рецепты", &TnewMorda::ShowPrescriptions},
                 {"Требования", &TnewMorda::ShowRequirements},
                 {"Тест требования", &TnewMorda::ShowDrugTest},
                 {"Удаленные документы", &TnewMorda::ShowDeletedDocuments}};
    // Items are matched by caption, so renaming one in the menu without changing the table leaves
    // it without this handler, and no error is raised. The lambda copies item.run because the
    // table is local and is gone by the time of a click.
    for (const auto& item : items)
        if (auto* mi = JournalMenuItem(item.caption)) mi->OnClick = [this, run = item.run](vcl::TObject*) { (this->*run)(); };
}

// ---- the outgoing call

void TnewMorda::RegisterOutgoingCall() {
    // The unique_ptr frees the form on every return path, and the call frame goes with it because
    // the form is its owner.
    auto form = std::make_unique<vcl::TForm>(this);
    auto* call = new Tfr_inputCall(form.get());
    call->SetRemoteServer(server_);
    call->DoctorId = IdDoctor;
    call->CardCode = IdKart;
    call->ClinicKey = GetCurrentClinicId();
    call->IsGlobal = IsGlobalBase();
    // Server, doctor, card and clinic are assigned before this load and the check after it, since
    // both calls take no arguments and can only use what the frame already holds.
    call->LoadPhoneNumbers();
    call->CheckRequiredFields();
    form->SetPosition(vcl::poMainFormCenter);
    if (form->ShowModal() != vcl::mrOk) return;
    // The dialog has already closed with mrOk, so a failed journal reload is dropped quietly and
    // doesn't look like a failure of the call itself.
    try {
        Load_JurnalDocumentov();
    } catch (const std::exception&) {
    }
}

// ---- the services without bills

void TnewMorda::RzDBLabel2Click(vcl::TObject*) {
    // A click while the list is already shown does nothing, not even a new query; RzToolButton21
    // is the way to refresh it.
    if (rzServiceInformer->Visible()) return;
    rzServiceInformer->SetVisible(true);
    LoadServicesWithoutBills();
}

void TnewMorda::LoadServicesWithoutBills() {
    // Closing first drops the previous rows. If the reopening fails, the dataset stays inactive
    // and DBGridEh7DblClick ignores clicks, because it tests Active().
    clServWBilss->Close();
    worker_->OpenQuery("exec dbo.pr_xumnew_karta_list_services_without_bills " + Q(IdGlobalClinic) + "," + Q(IdClient),
                       "clServWBilss", *clServWBilss);
    worker_->ShowErrors();
    try {
        clServWBilss->Open();
    } catch (const std::exception&) {
    }
}

void TnewMorda::RzToolButton24Click(vcl::TObject*) {
    if (vcl::MessageDlg("Внимание! Будут выставлены счета без оплаты! Вы уверены?", vcl::mtWarning,
                        vcl::mbYes | vcl::mbNo) != vcl::mrYes)
        return;
    vcl::ShowMessage("Функция временно недоступна.");
    rzBtnBalance->Click();
    RzToolButton21->Click();
}

void TnewMorda::DBGridEh7DblClick(vcl::TObject*) {
    auto& row = *clServWBilss;
    if (!row.Active() || row.IsEmpty()) return;
    const std::string code = CommandFieldText(row, "docum_Code");
    // This test comes before the old frame is deleted, so a row without a document code leaves the
    // currently open document untouched.
    if (code.empty()) return;
    try {
        delete DocumentFrame.get();
    } catch (const std::exception&) {
    }
    DocumentFrame = new Tfrm_NewMordaDocumentaEdit(DocumentPanel->Form());
    Tmkrt_Document& doc = *DocumentFrame->Document;
    doc.SetRemoteServer(server_);
    // Clinic and card come from the clicked row, not from the window, because a service of this
    // client may belong to another card. The frame itself gets the window's IdGlobalClinic further
    // down.
    doc.IdGlobalClinic = CommandFieldText(row, "idglobal_clinic");
    doc.WebForm = CardPrintForm;
    doc.SetLogin(Login);
    doc.SqlWork().Login = Login;
    doc.SqlWork().Password = Password;
    doc.SetParamFlag(JournalMode ? 1 : 0);
    doc.IdKart = CommandFieldText(row, "idkart");
    doc.DocumCode = code;
    // fn_get_hh_doc_code takes no arguments and so depends on the state of doc. Keep it after the
    // server, login, card and DocumCode assignments, and before OpenDocument.
    doc.DocKind = doc.fn_get_hh_doc_code();
    DocumentFrame->SetLogin(Login);
    DocumentFrame->SetIdGlobalClinic(IdGlobalClinic);
    DocumentPanel->SetCaption("Редактирование документа: " + code + " /Логин: " + Login);
    // The panel is made visible last. If opening or showing throws, the exception leaves this
    // method and the panel's visibility is unchanged.
    doc.OpenDocument();
    DocumentFrame->ShowDocument();
    DocumentPanel->SetVisible(true);
}

// ---- the appointment schedule

void TnewMorda::RzToolButton16Click(vcl::TObject*) {
    auto form = std::make_unique<vcl::TForm>(this);
    auto* frame = new common::Tfr_VarRaspis(form.get());
    frame->SetRemoteServer(server_);
    frame->Operator->Login = Login;
    frame->Operator->Password = Password;
    frame->Operator->SetRemoteServer(server_);
    // The doctor is looked up from the operator's own login, password and server, so those three
    // must be set first.
    frame->Operator->LoadDoctorByLogin();
    frame->PrintForm = CardPrintWindow;
    frame->PrintWebForm = CardPrintForm;
    frame->SetWriteKartData(true);
    // Each detail is its own step, so one failure doesn't cost the others. If PINFO can't be read,
    // for example, an error box appears and idKart and the clinic are still passed on.
    ShownStep([&] { frame->SetClientFio(clINfoAboutClient->FieldByName("FIO").AsString()); });
    ShownStep([&] { frame->SetClientPhone(clINfoAboutClient->FieldByName("tel_sot").AsString()); });
    ShownStep([&] { frame->SetPetInfo(clInfPetKratko->FieldByName("PINFO").AsString()); });
    ShownStep([&] { frame->SetIdKart(clInfPetKratko->FieldByName("idKart").AsString()); });
    ShownStep([&] { frame->SetIdGlobalClinicKart(clInfPetKratko->FieldByName("idglobal_Clinic").AsString()); });
    frame->SetCardMode(true);
    // DayGrid is touched only after this call; keep the label, column width and operator settings
    // below it.
    frame->InitDayGrid();
    frame->Prepear_Load_DatasSafe();
    frame->DayGrid->DateLabel = frame->Label2;
    frame->RzCalendar1->SetDate(rtl::Date());
    // This second load runs after the calendar is set to today and the grid has its date label,
    // which the earlier load did not have.
    frame->Prepear_Load_Datas();
    frame->LoadMessengerConnectData();
    // A column width is only cosmetic, so a failure here must not keep the schedule from opening.
    try {
        frame->DayGrid->SetColWidths(1, 300);
    } catch (const std::exception&) {
    }
    frame->DayGrid->Operator().Login = Login;
    frame->DayGrid->Operator().Password = Password;
    form->SetCaption("Запись на прием");
    form->SetWidth(1024);
    form->SetHeight(600);
    form->SetPosition(vcl::poMainFormCenter);
    form->ShowModal();
}

// ---- the documents under control

void TnewMorda::RzToolButton17Click(vcl::TObject*) {
    // The tab and its frame are built on the first click and reused later. Everything that depends
    // on the card is therefore assigned below this block, on every click.
    if (!ControlSheet) {
        ControlSheet = new vcl::TTabSheet(this);
        ControlSheet->SetCaption("Контроль");
        ControlSheet->SetPageControl(RzPageControl1);
        RzPageControl1->SetImages(ImageList7);
        ControlSheet->SetImageIndex(81);
        ControlsFrame = new Tfr_list_ActiveControls(this);
        ControlsFrame->SetParent(ControlSheet);
        ControlsFrame->SetAlign(vcl::alClient);
    }
    RzPageControl1->SetActivePage(ControlSheet);
    const bool central = IsGlobalBase();
    auto& list = *ControlsFrame;
    list.SetRemoteServer(server_);
    list.CardFilter = central;
    list.IdKart = IdKart;
    list.IdGlobalClinic = IdGlobalClinic;
    list.IdDoctor = IdDoctor;
    list.DBGridEh1->OnDblClick = [this](vcl::TObject*) { OpenControlDocument(ControlsFrame->DBGridEh1); };
    // Outside the global base the tab still opens, but its toolbar is disabled and a warning
    // replaces the load.
    list.ToolBar->SetEnabled(central);
    if (central)
        list.LoadActiveControls();
    else
        vcl::MessageDlg("Данный функционал доступен в глобальной конфигурации", vcl::mtWarning, vcl::mbOK);
}

void TnewMorda::OpenControlDocument(vcl::TDBGridEh* grid) {
    data::TDataSource* source = grid ? grid->DataSource() : nullptr;
    data::TDataSet* row = source ? source->DataSet() : nullptr;
    // Covers a missing grid, source or dataset as well as a closed or empty list. The code column
    // is then fetched with FindField and tested for null, so a list without it is ignored too.
    if (!row || !row->Active() || row->IsEmpty()) return;
    const data::TField* code = row->FindField("DOCUM_CODE");
    if (!code || code->IsNull() || code->AsString().empty()) return;
    OpenDocumentInOutsideModule(2, code->AsString(), server_, Login, IdUser, IdKart,
                                vcl::Application->Handle());
}

// ---- "Лаб"

std::string TnewMorda::LabRequestBatch() const {
    // Builds a T-SQL batch of three declarations followed by their assignments. The doctor is an
    // int and is written bare, so IdDoctor 15 gives "set @iddoctor=15;", while the clinic and
    // client ids pass through Q.
    return TmySQL_Work::Lines(
        {"declare @idglobal_Clinic uniqueidentifier;", "declare @iddoctor int;",
         "declare @idClienta nvarchar(100);", "set @idglobal_Clinic=" + Q(IdGlobalClinic) + ";",
         "set @iddoctor=" + std::to_string(IdDoctor) + ";", "set @idClienta=" + Q(IdClient) + ";"});
}

void TnewMorda::RzToolButton23Click(vcl::TObject*) {
    (void)LabRequestBatch();
}

// ---- the operators' comments

void TnewMorda::LoadCallComments() {
    auto& comments = *CallCommentsFrame;
    comments.RemoteServer = server_;
    comments.ClientId = IdClient;
    comments.ClientClinic = IdGlobalClinic;
    // The clinic in the client's record overrides the card's. With card clinic A and record clinic
    // B, ClientClinic becomes B; a closed or empty dataset, an absent column or NULL keeps A.
    if (clINfoAboutClient->Active() && !clINfoAboutClient->IsEmpty())
        if (auto* clinic = clINfoAboutClient->FindField("idglobal_clinic"); clinic && !clinic->IsNull())
            comments.ClientClinic = clinic->AsString();
    comments.CurrentClinic = GetCurrentClinicId();
    comments.Login = Login;
    comments.LoadComments();
}

// ---- the copies

void TnewMorda::CopyCardCode() { vcl::Clipboard().SetAsText(clInfPetKratko->FieldByName("idkart").AsString()); }

// The id is read from the client dataset, not from IdClient, and replaces whatever text the
// clipboard held.
void TnewMorda::CopyClientId() { vcl::Clipboard().SetAsText(clINfoAboutClient->FieldByName("ID_CLIENT").AsString()); }

} // namespace clientcards
