// The card window's document view: a journal node shown from the local clinic web service or from the
// journal's own HTML, the two routines that post a JSON-RPC request into the view, the history of all
// visits, the export of the view to the word processor, the print-window reports of the card, and the
// print buttons that call the journal.

#include "modules/clientcards/card/CardHooks.h"
#include "modules/clientcards/card/CardJournal.h"
#include "modules/clientcards/card/Tfr_listFilesAtt.h"
#include "modules/clientcards/card/Tfr_mkfDateEdit.h"
#include "modules/clientcards/card/TmkJournalPrints.h"
#include "modules/clientcards/card/TmkTreeHistory.h"
#include "modules/clientcards/card/TnewMorda.h"

#include "common/foundation/JetApi.h"
#include "common/foundation/PrintWebForm.h"
#include "common/foundation/TmySQL_Work.h"
#include "common/foundation/WebSbp.h"

#include "com/ClassRegistry.h"
#include "com/Dispatch.h"
#include "data/TClientDataSet.h"
#include "os/Paths.h"
#include "os/TRegistry.h"
#include "remote/Connections.h"
#include "rtl/DateTime.h"
#include "rtl/Encoding.h"
#include "rtl/Exception.h"
#include "rtl/Variant.h"
#include "vcl/ComCtrls.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/FormFile.h"
#include "vcl/Menus.h"
#include "vcl/VendorClasses.h"
#include "web/Chromium.h"

#include <fstream>

namespace clientcards {
namespace {

using common::TmySQL_Work;

template <typename F> void Ignoring(F step) {
    try {
        step();
    } catch (const std::exception&) {
    }
}

std::string HostOfUrl(const std::string& url) {
    std::size_t at = url.find("://");
    at = at == std::string::npos ? 0 : at + 3;
    const std::size_t end = url.find('/', at);
    return url.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

com::DispatchPtr Obj(const rtl::Variant& v) {
    auto d = std::dynamic_pointer_cast<com::IDispatchObject>(v.AsDispatch());
    if (!d) throw rtl::EVariantError("Variant does not reference an automation object");
    return d;
}

// The node view method of a kind; empty for the kinds shown from the journal's own HTML.
std::string NodeMethod(int kind) {
    switch (kind) {
    case 0: return "clinic.visit1";
    case 1: return "clinic.visit2";
    case 2: return "home.vyzov";
    case 3: return "tree.call";
    case 4: return "tree.plan";
    case 5: return "tree.bills";
    case 6: return "tree.direct";
    case 7: return "tree.services";
    case 8: return "tree.recomendation";
    case 10: return "tree.document";
    case 11: return "hospital.hotel";
    case 14: return "laboratory.register";
    case 16: return "tree.maketoappointment";
    case 19: return "tree.labdocument";
    case 20: return "tree.recipes";
    default: return {};
    }
}

// The journal tree behind the window's journal interface.
class TreeJournal : public ICardJournal {
public:
    explicit TreeJournal(TmkTreeHistory& tree) : tree_(tree) {}
    bool HasNodes() override { return tree_.Items().Count() > 0; }
    bool HasSelectedNode() override { return tree_.Selected() != nullptr; }
    std::string SelectedNodeText() override { return tree_.Selected() ? tree_.Selected()->Text() : std::string(); }
    int SelectedKind() override {
        auto* e = tree_.sHronoSelected();
        return e ? e->TypeHrono : -1;
    }
    std::string SelectedGlDocumCode() override {
        auto* e = tree_.sHronoSelected();
        return e ? e->gl_docum_code : std::string();
    }
    std::string SelectedDocumCode() override {
        auto* e = tree_.sHronoSelected();
        return e ? e->GetDocumCode() : std::string();
    }
    std::string GetGlobalCodeOfNode() override { return tree_.GetGlobalCodeOfNode(); }
    std::string GetLabTemplateOfNode() override { return tree_.GetLabTemplateOfNode(); }
    std::string GetLabServiceOfNode() override { return tree_.GetLabServiceOfNode(); }
    bool CanPrintNode() override { return tree_.CanPrintNode(); }
    bool NodeHasBill() override { return tree_.NodeHasBill(); }
    void SeeListFiles(vcl::TRzPanel* panel, Tfr_listFilesAtt* files) override { tree_.SeeListFiles(panel, files); }
    std::string fn_get_html_ofNode() override { return tree_.fn_get_html_ofNode(); }
    void SetTopOnly(bool topOnly) override { tree_.isTopOnly = topOnly; }
    void Load_Hronoses_Events() override { tree_.Load_Hronoses_Events(); }
    void PrintDocument() override { tree_.PrintDocument(); }
    void PrintBill() override { tree_.PrintBill(); }
    void PrintActBill() override { tree_.PrintActBill(); }
    void AddFiles() override { tree_.AddFiles(); }
    void PrintOpenWeb() override { tree_.PrintOpenWeb(); }
    void PrintNorms() override { tree_.PrintNorms(); }
    void PrintListDirections() override { tree_.PrintListDirections(); }

private:
    TmkTreeHistory& tree_;
};

} // namespace

void TnewMorda::UseJournalTree(TmkTreeHistory& tree) {
    treeJournal_ = std::make_unique<TreeJournal>(tree);
    Journal = treeJournal_.get();
    tree.OnClick = [this](vcl::TObject* sender) { ShowSelectedNode(sender); };
}

void TnewMorda::CreateDocumentView() {
    using vcl::FindAs;
    rzViewPanel = FindAs<vcl::TRzPanel>(*this, "rzViewPanel");
    rzViewToolbar = FindAs<vcl::TRzToolbar>(*this, "rzViewToolbar");
    auto journal = [this](void (ICardJournal::*call)()) {
        return [this, call] {
            if (Journal) (Journal->*call)();
        };
    };
    const std::pair<vcl::TRzToolButton**, std::pair<const char*, std::function<void()>>> buttons[] = {
        {&rzbtnPrintDocument, {"rzbtnPrintDocument", journal(&ICardJournal::PrintDocument)}},
        {&rzBtnPrintBill, {"rzBtnPrintBill", journal(&ICardJournal::PrintBill)}},
        {&rzBtnPrintActBill, {"rzBtnPrintActBill", journal(&ICardJournal::PrintActBill)}},
        {&rzAddFile, {"rzAddFile", journal(&ICardJournal::AddFiles)}},
        {&RzToolButton15, {"RzToolButton15", [this] { RzToolButton15Click(RzToolButton15); }}},
        // the form's own handler of the button does nothing; the constructor binds the export
        {&rzBtnExportWord, {"rzBtnExportWord", [this] { ExportViewToWord(); }}},
    };
    for (const auto& [button, named] : buttons) {
        *button = FindAs<vcl::TRzToolButton>(*this, named.first);
        (*button)->OnClick = [click = named.second](vcl::TObject*) { click(); };
    }
    // "Открыть" is the journal panel's designed button
    RzToolButton26 = rzBtnOpenView;
    RzToolButton26->OnClick = [f = journal(&ICardJournal::PrintOpenWeb)](vcl::TObject*) { f(); };
    vyp_crm = new web::TChromium(this);
    vyp_crm->SetName("vyp_crm");
    vyp_crm->SetParent(rzViewPanel);
    vyp_crm->SetAlign(vcl::alClient);
    rzViewPopup = FindAs<vcl::TPopupMenu>(*this, "rzViewPopup");
    miOpenInBrowser = FindAs<vcl::TMenuItem>(*this, "miOpenInBrowser");
    miOpenInBrowser->OnClick = [f = journal(&ICardJournal::PrintOpenWeb)](vcl::TObject*) { f(); };
    miPrintNorms = FindAs<vcl::TMenuItem>(*this, "miPrintNorms");
    miPrintNorms->OnClick = [f = journal(&ICardJournal::PrintNorms)](vcl::TObject*) { f(); };
    vyp_crm->SetPopupMenu(rzViewPopup);
    rzFileListPanel = vcl::FindAs<vcl::TRzPanel>(*this, "rzFileListPanel");
    FilesFrame = new Tfr_listFilesAtt(rzFileListPanel);
    FilesFrame->SetParent(rzFileListPanel);
    FilesFrame->SetAlign(vcl::alClient);
}

void TnewMorda::ShowSelectedNode(vcl::TObject*) {
    if (!Journal || !Journal->HasNodes() || !Journal->HasSelectedNode()) return;
    if (Journal->SelectedNodeText() == "... Показать остальные узлы") {
        Journal->SetTopOnly(false);
        Ignoring([&] { Journal->Load_Hronoses_Events(); });
        return;
    }
    Ignoring([&] { rzbtnPrintDocument->SetEnabled(Journal->CanPrintNode()); });
    Ignoring([&] { rzBtnPrintBill->SetEnabled(Journal->NodeHasBill()); });
    Ignoring([&] { rzBtnPrintActBill->SetEnabled(rzBtnPrintBill->Enabled()); });
    Ignoring([&] {
        FilesFrame->Login = Login;
        FilesFrame->OverCardServer = IsGlobalMode;
        FilesFrame->WindowDoctorId = IdDoctor;
        Journal->SeeListFiles(rzFileListPanel, FilesFrame);
    });
    const int kind = Journal->SelectedKind();
    const std::string method = NodeMethod(kind);
    if (kind == 19) {
        ShowLabResultFromService(method);
        return;
    }
    if (!method.empty()) {
        ShowNodeFromService(method);
        return;
    }
    vyp_crm->LoadString(Journal->fn_get_html_ofNode(), kViewAddress);
}

template <class Client>
void TnewMorda::BuildRequest(Client& client, const std::string& path, const std::string& method,
                             const std::string& params) {
    client.SetPath(path);
    client.Rpc().SetMethod(method);
    client.Rpc().SetId(Worker().NewGUID());
    client.Rpc().SetParams(params);
}

void TnewMorda::ShowNodeFromService(const std::string& method) {
    const std::string code = Journal ? Journal->GetGlobalCodeOfNode() : std::string();
    BuildRequest(*CardLinkClient, "/rpc", method, JsonParams({{"gl-docum-code", BareGuid(code)}}));
    PostJsonToLinkView(CardLinkClient->Rpc().BuildRequest());
}

void TnewMorda::ShowLabResultFromService(const std::string& method) {
    const std::string code = Journal ? Journal->GetGlobalCodeOfNode() : std::string();
    const std::string sample = Journal ? Journal->GetLabTemplateOfNode() : std::string();
    const std::string service = Journal ? Journal->GetLabServiceOfNode() : std::string();
    BuildRequest(*CardLinkClient, "/rpc", method,
                 JsonParams({{"gl-docum-code", BareGuid(code)},
                             {"id-lab-shablone", BareGuid(sample)},
                             {"gl-ind-services", BareGuid(service)}}));
    // the request goes to the view only: no box shows it to the user first
    PostJsonToLinkView(CardLinkClient->Rpc().BuildRequest());
}

std::string TnewMorda::ServiceHost(const std::string& settingName, const std::string& serverUrl) {
    std::string host;
    try {
        os::TRegistry reg(os::HKEY_LOCAL_MACHINE);
        if (reg.OpenKeyReadOnly("SOFTWARE\\CORVALT\\MAIN") && reg.ValueExists(settingName))
            host = reg.ReadString(settingName);
    } catch (const rtl::Exception&) {
        host.clear();
    }
    return host.empty() ? HostOfUrl(serverUrl) : host;
}

void TnewMorda::PostJsonToView(const std::string& url, const std::string& key, const std::string& host,
                               const std::string& json) {
    web::TWebRequest request;
    request.Url = url;
    request.Method = "post";
    request.Headers = {{"Authorization", key},
                       {"Host", host},
                       {"Content-Type", "application/json"},
                       {"User-Agent", kUserAgent},
                       {"Accept", "*/*"}};
    request.PostData.push_back(rtl::Utf8ToCp1251(json));
    vyp_crm->LoadRequest(request);
}

void TnewMorda::PostJsonToLinkView(const std::string& json) {
    PostJsonToView(CardLinkClient->ServerUrl() + CardLinkClient->Path(), CardLinkClient->ApiKey(),
                   ServiceHost("WEBLINK_HOST", CardLinkClient->ServerUrl()), json);
}

void TnewMorda::PostJsonToPaymentView(const std::string& json) {
    PostJsonToView(CardSbpClient->ServerUrl() + CardSbpClient->Path(), CardSbpClient->ApiKey(),
                   ServiceHost("WEBSBP_HOST", CardSbpClient->ServerUrl()), json);
}

void TnewMorda::ShowBillDetails() {
    BuildRequest(*CardSbpClient, "/bills", "bills.vdetails",
                 JsonParams({{"idcard", IdKart}, {"idclinic", BareGuid(IdGlobalClinic)}, {"iduser", std::to_string(IdDoctor)}}));
    PostJsonToPaymentView(CardSbpClient->Rpc().BuildRequest());
}

void TnewMorda::RzToolButton15Click(vcl::TObject*) {
    const std::string batch =
        IsGlobalBase() ? TmySQL_Work::Lines({"declare @res nvarchar(max);", "declare @grpet uniqueidentifier;",
                                             "set @grpet=" + TmySQL_Work::Quoted(IdGrPets),
                                             "exec dbo.pr_repl_getNew_Vypiska @grpet, @res output", "select @res "})
                       : "select [dbo].[fn_HTML_xum_VYPISKA](" + TmySQL_Work::Quoted(IdKart) + ")";
    try {
        Worker().MakeProvider("clhtmfn");
        data::TClientDataSet ds;
        ds.SetProviderName("dsclhtmfn");
        ds.SetRemoteServer(RemoteServer());
        ds.SetCommandText(batch);
        ds.Open();
        const std::string html = ds.IsEmpty() || ds.Fields()[0].IsNull() ? std::string() : ds.Fields()[0].AsString();
        vyp_crm->LoadString(html, kViewAddress);
    } catch (const rtl::Exception& e) {
        vcl::MessageDlg(e.Message(), vcl::mtError, vcl::mbOK);
    }
}

void TnewMorda::ExportViewToWord(vcl::TObject*) {
    com::DispatchPtr word;
    try {
        word = com::CreateOleObject("Word.Application");
    } catch (const rtl::Exception&) {
        vcl::MessageDlg("Microsoft Word отсутствует!", vcl::mtError, vcl::mbOK);
        return;
    }
    try {
        const std::string file = "C:\\corvalt\\1.htm";
        os::ForceDirectories("C:\\corvalt");
        {
            std::ofstream out(os::MapPath(file), std::ios::binary | std::ios::trunc);
            out << vyp_crm->MainFrameSource();
        }
        rtl::Variant docs = word->Get("Documents");
        rtl::Variant doc = Obj(docs)->Call("Open", {file});
        if (Visible()) word->Put("Visible", true);
        Obj(doc)->Call("Activate", {});
    } catch (const rtl::Exception& e) {
        vcl::MessageDlg(e.Message(), vcl::mtError, vcl::mbOK);
    }
}

void TnewMorda::ShowRecommendationsHistory() {
    if (!Journal || Journal->SelectedKind() < 0) return;
    CardPrintWindow->SetCaption("История рекомендаций v1.0");
    CardPrintWindow->Show();
    BuildRequest(*CardLinkClient, "/rpc", "recomendations",
                 JsonParams({{"gl-docum-code", BareGuid(Journal->SelectedGlDocumCode())}}));
    CardPrintForm->SetAuthorization(CardLinkClient->ApiKey());
    CardPrintForm->SetUrlPath(CardLinkClient->Path());
    CardPrintForm->PostJson(CardLinkClient->Rpc().BuildRequest());
}

void TnewMorda::PrintPrescription() {
    auto* list = panels_ ? panels_->Prescriptions() : nullptr;
    if (!list) return;
    auto& row = list->List();
    if (!row.Active() || row.IsEmpty()) return;
    const auto& issued = row.FieldByName("is_issued");
    if (issued.IsNull() || !issued.AsBoolean()) return;
    const std::string form = row.FieldByName("id_prescription_form").AsString();
    const std::string number = row.FieldByName("nomber_prescription").AsString();
    CardPrintWindow->SetCaption("Печать рецепта № " + number);
    CardPrintWindow->Show();
    CardPrintForm->HtmlLines().SetText("Выполняется запрос...");
    CardPrintForm->ShowHtml();
    CardPrintForm->SetRemoteServer(server_);
    CardPrintForm->LoadServiceSettings();
    BuildRequest(*CardLinkClient, "/rpc", "print.prescription", JsonParams({{"gl-docum-code", BareGuid(form)}}));
    CardPrintForm->SetAuthorization(CardLinkClient->ApiKey());
    CardPrintForm->SetUrlPath(CardLinkClient->Path());
    CardPrintForm->PostJson(CardLinkClient->Rpc().BuildRequest());
    CardPrintWindow->BringToFront();
}

void TnewMorda::ShowLabRegistersReport() {
    auto window = std::make_unique<vcl::TForm>(nullptr);
    window->SetName("frmLabPeriod");
    window->SetCaption("Задайте временной диапазон");
    window->SetBorderStyle(vcl::bsToolWindow);
    window->SetPosition(vcl::poMainFormCenter);
    auto* range = new Tfr_mkfDateEdit(window.get());
    range->SetParent(window.get());
    const rtl::TDateTime today = rtl::Date();
    const rtl::TDateTime first = rtl::StartOfTheMonth(today);
    range->SetBeginDate(first);
    range->SetEndDate(rtl::EndOfTheMonth(today));
    if (window->ShowModal() != vcl::mrOk) return;
    CardPrintWindow->SetCaption("Лабораторные реестры за период");
    CardPrintWindow->Show();
    CardPrintForm->SetShowDateRange(true);
    const std::string from = rtl::FormatDateTime("yyyymmdd hh:nn:ss", range->BeginDate());
    const std::string to = rtl::FormatDateTime("yyyymmdd hh:nn:ss", range->EndDate());
    BuildRequest(*CardLinkClient, "/rpc", "laboratory.registers",
                 JsonParams({{"idclinic", BareGuid(IdGlobalClinic)}, {"idkart", IdKart}, {"dtbeg", from}, {"dtend", to}}));
    CardPrintForm->SetAuthorization(CardLinkClient->ApiKey());
    CardPrintForm->SetUrlPath(CardLinkClient->Path());
    CardPrintForm->PostJson(CardLinkClient->Rpc().BuildRequest());
}

void TnewMorda::ShowRecommendationTemplates() {
    IRecommendationTemplates* list = panels_ ? panels_->RecommendationTemplates() : nullptr;
    if (!list) return;
    list->SetRemoteServer(RemoteServer());
    list->ShowPanel();
    list->SetWorkerDoctorId(IdDoctor);
    list->LoadData();
    list->SetOnOpenTemplate([this, list](const std::string& id, const std::string& name) {
        EditRecommendationTemplate(id, name);
        if (!id.empty()) list->FocusList();
    });
    list->SetUserDoctor(std::to_string(IdDoctor));
    CardPrintWindow->Show();
    CardPrintWindow->Hide();
    CardPrintForm->SetRemoteServer(RemoteServer());
    CardPrintForm->LoadServiceSettings();
    CardPrintWindow->SetLeft(list->PanelLeft() + list->PanelWidth() + 10);
}

void TnewMorda::EditRecommendationTemplate(const std::string& idShablone, const std::string& nameShablone) {
    if (idShablone.empty()) return;
    CardPrintWindow->SetCaption("Редактирование шаблона - " + nameShablone);
    CardPrintWindow->Show();
    CardPrintForm->HtmlLines().SetText("Выполняется запрос...");
    CardPrintForm->ShowHtml();
    CardPrintForm->SetRemoteServer(RemoteServer());
    CardPrintForm->LoadServiceSettings();
    CardPrintForm->SetUrlPath("/v10/recom/sample");
    CardPrintForm->UrlParams().Clear();
    CardPrintForm->UrlParams().Add("gl-docum-code", idShablone);
    CardPrintForm->LoadUrlWithParams();
}

} // namespace clientcards
