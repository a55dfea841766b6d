#include "modules/clientcards/card/Tfr_listHist_Dogovors.h"

#include "modules/clientcards/card/CardFrameKit.h"
#include "modules/clientcards/card/CardSql.h"
#include "modules/clientcards/card/TmkJournalPrints.h"

#include "common/foundation/PrintWebForm.h"
#include "common/foundation/TmySQL_Work.h"
#include "common/foundation/WebSbp.h"

#include "data/TClientDataSet.h"
#include "os/Process.h"
#include "rtl/Exception.h"
#include "rtl/Strings.h"
#include "vcl/Dialogs.h"
#include "vcl/FormFile.h"
#include "vcl/ListView.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"
#include "vcl/TreeView.h"
#include "vcl/TypInfo.h"

#include <exception>

namespace clientcards {

namespace {

using common::TmySQL_Work;

std::string HistoryTextOf(data::TClientDataSet& ds, const char* name) {
    const auto& f = ds.FieldByName(name);
    return f.IsNull() ? std::string() : f.AsString();
}

std::string HistoryDateOf(data::TClientDataSet& ds, const char* name) {
    const auto& f = ds.FieldByName(name);
    return f.IsNull() ? std::string() : rtl::FormatDateTime("dd.mm.yyyy", f.AsDateTime());
}

// The first field of a select on the provider "dsclhtmlgetff" (the error text on a failure).
std::string HtmlOf(remote::TCustomRemoteServer* server, const std::string& select) {
    try {
        data::TClientDataSet ds;
        kit::BindOn(ds, server, "clhtmlgetff", select);
        ds.Open();
        return ds.IsEmpty() || ds.Fields()[0].IsNull() ? std::string() : ds.Fields()[0].AsString();
    } catch (const rtl::Exception& e) {
        return e.Message();
    } catch (const std::exception& e) {
        return e.what();
    }
}

// Executes a batch through the provider "ds" + name; the server's refusal raises.
void ExecuteOn(remote::TCustomRemoteServer* server, const std::string& name, const std::string& batch) {
    data::TClientDataSet ds;
    kit::BindOn(ds, server, name, batch);
    ds.Execute();
}

// A modal window for a frame: the frame's size plus 20 × 30, a tool-window border, centred.
void SizeAsToolWindow(vcl::TFrame& frame, vcl::TComponent* owner) {
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(owner)) {
        form->SetClientWidth(frame.Width() + 20);
        form->SetClientHeight(frame.Height() + 30);
        form->SetBorderStyle(vcl::bsToolWindow);
        form->SetPosition(vcl::poMainFormCenter);
    }
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) frame.SetParent(parent);
    frame.SetAlign(vcl::alClient);
}

// The termination window over `owner` for a contract (mode 0) or an agreement (mode 1).
void ShowTermination(vcl::TComponent* owner, remote::TCustomRemoteServer* server, int mode, const std::string& contract,
                     const std::string& agreement, int doctor) {
    auto form = std::make_unique<vcl::TForm>(owner);
    auto* editor = new Tfr_editorRastor(form.get());
    editor->RemoteServer = server;
    editor->Mode = mode;
    editor->IdDogovora = contract;
    editor->IdDopSoglash = agreement;
    editor->IdDoctor = doctor;
    editor->LoadReasons();
    form->ShowModal();
}

} // namespace

std::string ConsentTypesQuery() {
    return TmySQL_Work::Lines({"  SELECT namedocument, iddocumenttype FROM    ", " dbo.xum_listtypesdocuments ",
                               " WHERE NOT (iddocumenttype in ('{CB3749C7-AD7C-40A2-8FE8-026EC9EE7C7A}',",
                               " '{D3D9A4F9-6F88-4667-A1D9-7ACC747FD983}' )) "});
}

// ---- the items

void Tmk_Dogovor::SetCaption(const std::string& caption) {
    Caption = caption;
    if (!Node) return;
    try {
        if (Kind == 2)
            Node->SetText(caption);
        else if (IsActive)
            Node->SetText(caption + " (Активный) Заключил " + Author);
        else
            Node->SetText(caption + " (Расторгнут) (заключал " + Author + ")");
    } catch (const std::exception&) {
    }
}

Tmk_Dogovor& Tmk_Dogovors::Add() { return *items_.emplace_back(std::make_unique<Tmk_Dogovor>()); }

Tmk_Dogovor* Tmk_Dogovors::Find(const vcl::TTreeNode* node) const {
    for (const auto& item : items_)
        if (node && item->Node == node) return item.get();
    return nullptr;
}

// ---- the consent types panel

TPanel_CheckInfoSog::TPanel_CheckInfoSog(vcl::TWinControl* owner) : vcl::TRzPanel(owner), work_(new TmySQL_Work(this)) {}

// The list of the types is the file's: found once the frame's file is read, a double click hides the panel.
void TPanel_CheckInfoSog::Loaded() {
    vcl::TRzPanel::Loaded();
    List = vcl::FindAs<vcl::TListView>(*Owner(), "lvConsentTypes");
    List->OnDblClick = [this](vcl::TObject*) { SetVisible(false); };
}

// The consent types' panel as a class of the form files: the frame designs its place, size, caption and list.
namespace {
const bool consentPanelRegistered = [] {
    vcl::RegisterStandardClasses();
    vcl::TClassInfo info;
    info.Name = "TPanel_CheckInfoSog";
    info.Parent = "TRzPanel";
    info.Create = [](vcl::TComponent* owner) -> vcl::TComponent* {
        return new TPanel_CheckInfoSog(dynamic_cast<vcl::TWinControl*>(owner));
    };
    info.IsInstance = [](const vcl::TPersistent& o) { return dynamic_cast<const TPanel_CheckInfoSog*>(&o) != nullptr; };
    vcl::TClassRegistry::Instance().Register(std::move(info));
    return true;
}();
} // namespace

void TPanel_CheckInfoSog::LoadDocumentTypes() {
    List->Clear();
    typeIds_.clear();
    data::TClientDataSet ds;
    work_->OpenQuery(ConsentTypesQuery(), "fghgbcet", ds);
    work_->ShowErrors();
    if (!ds.Active()) return;
    for (ds.First(); !ds.Eof(); ds.Next()) {
        auto* item = List->AddItem(HistoryTextOf(ds, "namedocument"));
        item->SetImageIndex(0);
        typeIds_.push_back(HistoryTextOf(ds, "iddocumenttype"));
    }
}

// ---- the contracts tree

Tfr_listHist_Dogovors::Tfr_listHist_Dogovors(vcl::TComponent* owner) : vcl::TFrame(owner), work_(new TmySQL_Work(this)) {
    vcl::ReadFormFile(*this, "Tfr_listHist_Dogovors.vfm", Methods());
    SizeAsToolWindow(*this, owner);
    PrintWindow = new vcl::TForm(this);
    PrintWindow->SetPosition(vcl::poMainFormCenter);
    PrintForm = new common::Tfr_printWebForm(PrintWindow);
    PrintForm->SetParent(PrintWindow);
    LinkClient = new common::Tmknew_WebLink(this);
    rzTV2 = vcl::FindAs<vcl::TTreeView>(*this, "rzTV2");
    pmTree = vcl::FindAs<vcl::TPopupMenu>(*this, "pmTree");
    ConsentPanel = vcl::FindAs<TPanel_CheckInfoSog>(*this, "ConsentPanel");
}

Tfr_listHist_Dogovors::~Tfr_listHist_Dogovors() = default;

const vcl::TMethodTable<Tfr_listHist_Dogovors>& Tfr_listHist_Dogovors::Methods() {
    static const vcl::TMethodTable<Tfr_listHist_Dogovors> table{{"MenuCommand", &Tfr_listHist_Dogovors::MenuCommand}};
    return table;
}

vcl::TMenuItem* Tfr_listHist_Dogovors::MenuItemOfTag(int tag) const {
    for (int i = 0; i < pmTree->Items()->Count(); ++i) {
        auto* item = pmTree->Items()->Items(i);
        if (item->Tag() == tag && item->Caption() != "-") return item;
    }
    return nullptr;
}

Tmk_Dogovor* Tfr_listHist_Dogovors::SelectedItem() const { return dogovors_.Find(rzTV2->Selected()); }

void Tfr_listHist_Dogovors::LoadList() {
    dogovors_.Clear();
    rzTV2->Items().Clear();
    work_->SetRemoteServer(RemoteServer);
    data::TClientDataSet contracts;
    work_->OpenQuery(TmySQL_Work::Lines({"declare @idClienta nvarchar(50);", "declare @idglobal_Clinic uniqueidentifier;",
                                         "set @idglobal_Clinic=dbo.getClinicID();", "set @idClienta=" + Q(IdClienta) + ";",
                                         "exec dbo.prsys_dogovors_legaldocument @idClienta,@idglobal_Clinic;"}),
                     "cldfgbh", contracts);
    if (work_->ErrorCount() > 0) {
        work_->ShowErrors();
        return;
    }
    std::vector<Tmk_Dogovor*> added;
    for (contracts.First(); !contracts.Eof(); contracts.Next()) {
        const std::string id = HistoryTextOf(contracts, "iddogovora");
        if (OnlyActive && id != IdDogovora) continue;
        auto& item = dogovors_.Add();
        item.Kind = 0;
        item.DtWrite = contracts.FieldByName("dtwrite").AsDateTime();
        item.Id = id;
        item.Author = HistoryTextOf(contracts, "AvtorMake");
        item.Node = rzTV2->Items().Add(nullptr, "");
        item.IdDocumentType = HistoryTextOf(contracts, "iddocumenttype");
        item.IsActive = item.Id == IdDogovora;
        item.SetCaption("Договор №" + HistoryTextOf(contracts, "ID_CLIENTA") + " от " + HistoryDateOf(contracts, "dtwrite"));
        if (!OnlyActive) {
            item.Node->SetImageIndex(1);
            item.Node->SetSelectedIndex(2);
        }
        added.push_back(&item);
    }
    for (auto* contract : added) {
        data::TClientDataSet agreements;
        work_->OpenQuery(TmySQL_Work::Lines({"declare @iddogovora int;", "declare @idglobal_Clinic uniqueidentifier;",
                                             "set @idglobal_Clinic=dbo.getClinicID();",
                                             "set @iddogovora=" + Q(contract->Id) + ";",
                                             "exec dbo.prsys_dogovors_legaldocument_dops @iddogovora, @idglobal_Clinic;"}),
                         "clghyjh", agreements);
        if (work_->ErrorCount() > 0) {
            work_->ShowErrors();
            continue;
        }
        for (agreements.First(); !agreements.Eof(); agreements.Next()) {
            const bool active = agreements.FieldByName("dt_rastor").IsNull();
            if (OnlyActive && !active) continue;
            auto& item = dogovors_.Add();
            item.Kind = 1;
            item.DtWrite = agreements.FieldByName("dtwrite").AsDateTime();
            item.Id = HistoryTextOf(agreements, "id_dopsoglash");
            item.Author = HistoryTextOf(agreements, "AvtorMake");
            item.Node = rzTV2->Items().AddChild(contract->Node, "");
            item.IdDocumentType = HistoryTextOf(agreements, "iddocumenttype");
            item.IsActive = active;
            item.SetCaption("Доп. соглашение №" + HistoryTextOf(agreements, "IDKART") + " от " + HistoryDateOf(agreements, "dtwrite"));
            item.Node->SetImageIndex(4);
            item.Node->SetSelectedIndex(5);
            LoadConsents(item);
        }
    }
}

void Tfr_listHist_Dogovors::LoadConsents(Tmk_Dogovor& agreement) {
    data::TClientDataSet consents;
    work_->OpenQuery(TmySQL_Work::Lines({"declare @id_dopsoglashenie uniqueidentifier;",
                                         "declare @idglobal_clinic uniqueidentifier;", "set @idglobal_clinic=dbo.getClinicID();",
                                         "set @id_dopsoglashenie=" + Q(agreement.Id) + ";",
                                         "exec dbo.prsys_dogovors_legaldocument_infosoglas @id_dopsoglashenie,@idglobal_clinic;"}),
                     "fgvsewxkj", consents);
    if (work_->ErrorCount() > 0) {
        work_->ShowErrors();
        return;
    }
    vcl::TTreeNode* parent = agreement.Node;
    for (consents.First(); !consents.Eof(); consents.Next()) {
        auto& item = dogovors_.Add();
        item.Kind = 2;
        item.Id = HistoryTextOf(consents, "id_infosoglas");
        item.IdDocumentType = HistoryTextOf(consents, "iddocumenttype");
        item.DtWrite = consents.FieldByName("dt").AsDateTime();
        item.Node = rzTV2->Items().AddChild(parent, "");
        item.IsActive = true;
        item.SetCaption(HistoryTextOf(consents, "namedocument") + " от " + HistoryDateOf(consents, "dt"));
        item.Node->SetImageIndex(7);
        item.Node->SetSelectedIndex(8);
    }
}

void Tfr_listHist_Dogovors::MenuCommand(vcl::TObject* Sender) {
    auto* item = dynamic_cast<vcl::TMenuItem*>(Sender);
    if (!item) return;
    switch (item->Tag()) {
    case 1: TerminateDogovor(); break;
    case 2: PrintSelected(); break;
    case 21: PrintSelectedPdf(); break;
    case 3: LoadList(); break;
    case 4:
        OnlyActive = !OnlyActive;
        item->SetChecked(OnlyActive);
        LoadList();
        break;
    case 5:
        OnlyCurrentPet = !OnlyCurrentPet;
        item->SetChecked(OnlyCurrentPet);
        LoadList();
        break;
    case 6:
        ConsentPanel->SetVisible(true);
        ConsentPanel->SqlWork().SetRemoteServer(RemoteServer);
        ConsentPanel->LoadDocumentTypes();
        break;
    default: break;
    }
}

void Tfr_listHist_Dogovors::TerminateDogovor() {
    // only on a node of the client's current contract: its own node, its agreements' or their consents'
    vcl::TTreeNode* node = rzTV2->Selected();
    while (node && node->Parent()) node = node->Parent();
    const Tmk_Dogovor* contract = dogovors_.Find(node);
    if (!contract || contract->Kind != 0 || IdDogovora.empty() || contract->Id != IdDogovora) return;
    if (vcl::MessageDlg("При расторжении договора будут расторгнуты все привязанные к нему дполнительные соглашения на "
                        "всех животных! Продолжить?",
                        vcl::mtWarning, vcl::mbYesNo) != vcl::mrYes)
        return;
    ShowTermination(this, RemoteServer, 0, IdDogovora, std::string(), IdDoctor);
    LoadData();
}

void Tfr_listHist_Dogovors::PostPrint(const std::string& id, const std::string& type) {
    PrintWindow->Show();
    PrintForm->HtmlLines().Clear();
    PrintForm->SetRemoteServer(RemoteServer);
    PrintForm->LoadServiceSettings();
    LinkClient->SetPath("/rpc");
    LinkClient->Rpc().SetMethod("print.legal.output");
    LinkClient->Rpc().SetId(work_->NewGUID());
    LinkClient->Rpc().SetParams(JsonParams({{"iddocum", BareGuid(id)}, {"idtypedocum", BareGuid(type)}}));
    PrintForm->SetAuthorization(LinkClient->ApiKey());
    PrintForm->SetUrlPath(LinkClient->Path());
    PrintForm->PostJson(LinkClient->Rpc().BuildRequest());
}

void Tfr_listHist_Dogovors::PrintSelected() {
    if (auto* item = SelectedItem()) PostPrint(item->Id, item->IdDocumentType);
}

void Tfr_listHist_Dogovors::PrintDogovor(const std::string& id) { PostPrint(id, kContractPrintType); }

void Tfr_listHist_Dogovors::PrintSelectedPdf() {
    auto* item = SelectedItem();
    if (!item) return;
    LinkClient->SetPath("/link");
    LinkClient->Rpc().SetMethod("print.legal.output");
    LinkClient->Rpc().SetId(work_->NewGUID());
    LinkClient->Rpc().SetParams(JsonParams({{"iddocum", BareGuid(item->Id)}, {"idtypedocum", BareGuid(item->IdDocumentType)}}));
    LinkClient->SetConnectTimeout(1500);
    LinkClient->SetReadTimeout(3500);
    LinkClient->SetDebugMode(false);
    LinkClient->PostJson(LinkClient->Rpc().BuildRequest());
    const std::string linkId = ReadDocLinkResult(LinkClient->GetResponseText());
    // a reply without a link id opens nothing (the bare page address leads nowhere)
    if (linkId.empty()) return;
    os::ShellOpen(LinkClient->GetConfigData(kPublicLinkParameter) + "/dc?id=" + linkId);
}

std::string Tfr_listHist_Dogovors::ReadDocLinkResult(const std::string& reply) { return ReadDocLinkReply(*work_, reply); }

// ---- the history of one agreement

Tfr_listHistDopSoglash::Tfr_listHistDopSoglash(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_listHistDopSoglash.vfm");
    SizeAsToolWindow(*this, owner);
    using vcl::FindAs;
    btnPrintAgreement = FindAs<vcl::TRzToolButton>(*this, "btnPrintAgreement");
    btnNewConsent = FindAs<vcl::TRzToolButton>(*this, "btnNewConsent");
    btnPrintConsent = FindAs<vcl::TRzToolButton>(*this, "btnPrintConsent");
    btnTerminate = FindAs<vcl::TRzToolButton>(*this, "btnTerminate");
    pnTypes = FindAs<vcl::TRzPanel>(*this, "pnTypes");
    RzListView1 = FindAs<vcl::TListView>(*this, "RzListView1");
    rzTV1 = FindAs<vcl::TTreeView>(*this, "rzTV1");
    miDeleteConsent = FindAs<vcl::TMenuItem>(*this, "miDeleteConsent");
    btnPrintAgreement->OnClick = [this](vcl::TObject*) { PrintAgreement(); };
    btnNewConsent->OnClick = [this](vcl::TObject*) { ShowConsentTypes(); };
    btnPrintConsent->OnClick = [this](vcl::TObject*) { PrintConsent(); };
    btnTerminate->OnClick = [this](vcl::TObject*) { TerminateAgreement(); };
    RzListView1->OnDblClick = [this](vcl::TObject*) {
        if (auto* item = RzListView1->Selected()) CreateConsent(item->Index());
    };
    miDeleteConsent->OnClick = [this](vcl::TObject*) { DeleteConsent(); };
}

Tfr_listHistDopSoglash::~Tfr_listHistDopSoglash() {
    rzTV1->Items().Clear();
}

std::string Tfr_listHistDopSoglash::ConsentOf(const vcl::TTreeNode* node) const {
    if (!node || node->Level() != 2 || !node->Data()) return {};
    return *static_cast<const std::string*>(node->Data());
}

void Tfr_listHistDopSoglash::LoadData() {
    rzTV1->Items().Clear();
    consentIds_.clear();
    data::TClientDataSet ds;
    kit::BindOn(ds, RemoteServer, "cllopdogsdsee",
                TmySQL_Work::Lines({" select * from dbo.xum_dogovors    ", " where iddogovora in (            ",
                                    " select iddogovora from dbo.xum_dopsoglash  ",
                                    " where id_dopsoglash=" + Q(IdDopSoglash), " ) "}));
    ds.Open();
    auto* contract = rzTV1->Items().Add(nullptr, "Договор №" + HistoryTextOf(ds, "ID_CLIENTA") + " от " + HistoryDateOf(ds, "dtwrite"));
    contract->SetImageIndex(1);
    contract->SetSelectedIndex(2);
    kit::BindOn(ds, RemoteServer, "cllopdogsdsee",
                TmySQL_Work::Lines({" select * from dbo.xum_dopsoglash  ", " where id_dopsoglash=" + Q(IdDopSoglash),
                                    "order by dtwrite desc"}));
    ds.Open();
    auto* agreement =
        rzTV1->Items().AddChild(contract, "Доп.соглашение №" + HistoryTextOf(ds, "IDKART") + " от " + HistoryDateOf(ds, "dtwrite"));
    agreement->SetImageIndex(4);
    agreement->SetSelectedIndex(5);
    kit::BindOn(ds, RemoteServer, "cllopdogsdsee",
                TmySQL_Work::Lines({" select A1.*, A2.namedocument from dbo.xum_infosoglas A1 ",
                                    " left join dbo.xum_listtypesdocuments A2 On A2.iddocumenttype=A1.iddocumenttype  ",
                                    " where A1.id_dopsoglash=" + Q(IdDopSoglash), "order by A1.dt desc"}));
    ds.Open();
    for (ds.First(); !ds.Eof(); ds.Next()) {
        consentIds_.push_back(std::make_unique<std::string>(HistoryTextOf(ds, "id_infosoglas")));
        auto* node = rzTV1->Items().AddChildObject(agreement, HistoryTextOf(ds, "namedocument") + " от " + HistoryDateOf(ds, "dt"),
                                                   consentIds_.back().get());
        node->SetImageIndex(7);
        node->SetSelectedIndex(8);
    }
    contract->Expand(true);
}

void Tfr_listHistDopSoglash::ShowHtmlOf(const std::string& select, const std::string& caption, bool toFront) {
    if (!PrintForm || !PrintWindow) return;
    PrintForm->HtmlLines().SetText(HtmlOf(RemoteServer, select));
    PrintWindow->SetCaption(caption);
    PrintWindow->Show();
    if (toFront) PrintWindow->BringToFront();
    PrintForm->ShowHtml();
}

void Tfr_listHistDopSoglash::PrintAgreement() {
    ShowHtmlOf("select [dbo].[fn_HTML_MYDOPSOGLASHENIE](" + Q(IdDopSoglash) + ", " + Q("c:\\corvalt\\logo.jpg") + ")",
               "Просмотр доп.соглашения к договору с клиентом", false);
}

void Tfr_listHistDopSoglash::PrintConsent() {
    const std::string consent = ConsentOf(rzTV1->Selected());
    if (consent.empty()) return;
    ShowHtmlOf("select [dbo].[fn_HTML_MYINFO_SOGLASIE](" + Q(consent) + ")", "Просмотр Инф.соглашение", true);
}

void Tfr_listHistDopSoglash::ShowConsentTypes() {
    pnTypes->SetVisible(true);
    RzListView1->Clear();
    typeIds_.clear();
    data::TClientDataSet ds;
    kit::BindOn(ds, RemoteServer, "clfintypovDocfsd", ConsentTypesQuery());
    ds.Open();
    for (ds.First(); !ds.Eof(); ds.Next()) {
        RzListView1->AddItem(HistoryTextOf(ds, "namedocument"))->SetImageIndex(0);
        typeIds_.push_back(HistoryTextOf(ds, "iddocumenttype"));
    }
}

void Tfr_listHistDopSoglash::CreateConsent(int typeIndex) {
    if (typeIndex < 0 || typeIndex >= static_cast<int>(typeIds_.size())) return;
    ExecuteOn(RemoteServer, "clnondataexdof",
              "EXEC [dbo].[pr_insert_inform_soglasie] " + std::to_string(IdDoctor) + "," + Q(IdDopSoglash) + "," +
                  Q(typeIds_[static_cast<std::size_t>(typeIndex)]));
    LoadData();
    pnTypes->SetVisible(false);
}

void Tfr_listHistDopSoglash::DeleteConsent() {
    const std::string consent = ConsentOf(rzTV1->Selected());
    if (consent.empty()) return;
    if (vcl::MessageDlg("Вы действительно хотите удалить запись?", vcl::mtConfirmation, vcl::mbYesNo) != vcl::mrYes)
        return;
    ExecuteOn(RemoteServer, "cldelfg", "delete from dbo.xum_infosoglas where id_infosoglas=" + Q(consent));
    LoadData();
}

void Tfr_listHistDopSoglash::TerminateAgreement() {
    if (vcl::MessageDlg("Вы действительно хотите рассторгнуть доп.соглашение?", vcl::mtWarning, vcl::mbYesNo) != vcl::mrYes)
        return;
    ShowTermination(this, RemoteServer, 1, std::string(), IdDopSoglash, IdDoctor);
}

// ---- the termination window

Tfr_editorRastor::Tfr_editorRastor(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_editorRastor.vfm");
    SizeAsToolWindow(*this, owner);
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(owner)) form->SetCaption("Расторжение");
    cbReason = vcl::FindAs<vcl::TComboBox>(*this, "cbReason");
    cbReason->SetMaxLength(150); // (the form files know no combo box's MaxLength)
    RzButton1 = vcl::FindAs<vcl::TRzButton>(*this, "RzButton1");
    RzButton2 = vcl::FindAs<vcl::TRzButton>(*this, "RzButton2");
    RzButton1->OnClick = [this](vcl::TObject* s) { RzButton1Click(s); };
    RzButton2->OnClick = [this](vcl::TObject* s) { RzButton2Click(s); };
}

Tfr_editorRastor::~Tfr_editorRastor() = default;

void Tfr_editorRastor::LoadReasons() {
    data::TClientDataSet ds;
    kit::BindOn(ds, RemoteServer, "clListSpRastor", "SELECT * FROM sp_rastor");
    ds.Open();
    cbReason->Items().Clear();
    reasonIds_.clear();
    for (ds.First(); !ds.Eof(); ds.Next()) {
        cbReason->Items().Add(HistoryTextOf(ds, "n_rastor"));
        reasonIds_.push_back(HistoryTextOf(ds, "id_rastor"));
    }
}

void Tfr_editorRastor::RzButton1Click(vcl::TObject*) {
    const std::string text = cbReason->Text();
    if (text.empty()) return;
    const int index = cbReason->ItemIndex();
    const bool chosen = index >= 0 && index < static_cast<int>(reasonIds_.size()) &&
                        cbReason->Items()[index] == text;
    const std::string reason =
        chosen ? Q(reasonIds_[static_cast<std::size_t>(index)]) + ", NULL" : "NULL," + Q(text);
    if (Mode == 0)
        ExecuteOn(RemoteServer, "clrastdgs",
                  "EXEC [dbo].[pr_rastorshenie_dogovora] " + Q(IdDogovora) + "," + reason + "," + std::to_string(IdDoctor));
    else
        ExecuteOn(RemoteServer, "clrastdgs",
                  "EXEC [dbo].[pr_rastorshenie_dopsoglash] " + Q(IdDopSoglash) + "," + reason + "," +
                      std::to_string(IdDoctor));
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(Owner())) form->SetModalResult(vcl::mrOk);
}

void Tfr_editorRastor::RzButton2Click(vcl::TObject*) {
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(Owner())) form->SetModalResult(vcl::mrCancel);
}

} // namespace clientcards
