#include "modules/steward/settings/SystemSettings.h"

#include "modules/steward/settings/PolicyPages.h"
#include "modules/steward/settings/SafeSettings.h"
#include "modules/steward/settings/SummaryReportSettings.h"
#include "modules/steward/settings/TmkTransportClass.h"
#include "modules/steward/settings/WhatsAppSettings.h"

#include "common/foundation/SendMail.h"
#include "common/foundation/TmySQL_Work.h"
#include "common/frames/TvxDataTreeView.h"

#include "com/Dispatch.h"
#include "data/TClientDataSet.h"
#include "os/Paths.h"
#include "os/Process.h"
#include "os/TRegistry.h"
#include "remote/Connections.h"
#include "rtl/Exception.h"
#include "rtl/Strings.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/FormFile.h"
#include "vcl/Graphics.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace steward {

using common::TmySQL_Work;
using vcl::FindAs;

namespace {

template <class F> void SettingsQuietly(F&& fn) {
    try {
        fn();
    } catch (const std::exception&) {
    }
}

std::string Switch(bool on) {
    return on ? "1" : "0";
}

} // namespace

// ---- the pages and their collection

Tmk_MenuPage::~Tmk_MenuPage() {
    delete frame_;
}

void Tmk_MenuPage::SetVisible(bool v) {
    visible_ = v;
    SettingsQuietly([&] {
        if (frame_) frame_->SetVisible(v);
    });
}

Tmk_MenuPage& Tmk_SettingsMenuPages::Add() {
    items_.push_back(std::make_unique<Tmk_MenuPage>());
    Changed(*items_.back());
    return *items_.back();
}

Tmk_MenuPage* Tmk_SettingsMenuPages::FindByKey(const std::string& key) const {
    if (key.empty()) return nullptr;
    Tmk_MenuPage* found = nullptr;
    for (const auto& item : items_)
        if (item->Key == key) found = item.get();
    return found;
}

int Tmk_SettingsMenuPages::IndexOf(const Tmk_MenuPage* page) const {
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i].get() == page) return static_cast<int>(i);
    return -1;
}

void Tmk_SettingsMenuPages::ShowOnly(int index) {
    for (auto& item : items_) {
        item->SetVisible(false);
        Changed(*item);
    }
    if (index >= 0 && index < Count()) {
        items_[static_cast<std::size_t>(index)]->SetVisible(true);
        Changed(*items_[static_cast<std::size_t>(index)]);
    }
}

void Tmk_SettingsMenuPages::ShowByKey(const std::string& key) {
    ShowOnly(IndexOf(FindByKey(key)));
}

void Tmk_SettingsMenuPages::Changed(Tmk_MenuPage& page) {
    if (OnItemChange) OnItemChange(page);
}

// ---- the four pages of this window

Tfr_edSet_htmlPage::Tfr_edSet_htmlPage(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_edSet_htmlPage.vfm");
    RzEdit1 = FindAs<vcl::TRzEdit>(*this, "RzEdit1");
    rzSaveBtn = FindAs<vcl::TRzButton>(*this, "rzSaveBtn");
    rzBtnLogo1 = FindAs<vcl::TRzButton>(*this, "rzBtnLogo1");
    rzBtnLogo2 = FindAs<vcl::TRzButton>(*this, "rzBtnLogo2");
    btnService = FindAs<vcl::TRzToolButton>(*this, "btnService");
    miNumbersSync = FindAs<vcl::TMenuItem>(*this, "miNumbersSync");
    miFtpFolder = FindAs<vcl::TMenuItem>(*this, "miFtpFolder");
}

Tfr_edSet_SMSPage::Tfr_edSet_SMSPage(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_edSet_SMSPage.vfm");
    RzEdit5 = FindAs<vcl::TRzEdit>(*this, "RzEdit5");
    RzEdit6 = FindAs<vcl::TRzEdit>(*this, "RzEdit6");
    RzEdit7 = FindAs<vcl::TRzEdit>(*this, "RzEdit7");
    rzChRotladka = FindAs<vcl::TcxCheckBox>(*this, "rzChRotladka");
    rzSelfMess = FindAs<vcl::TcxCheckBox>(*this, "rzSelfMess");
    rzSmDelivery = FindAs<vcl::TcxCheckBox>(*this, "rzSmDelivery");
    rzUseAltChanel = FindAs<vcl::TcxCheckBox>(*this, "rzUseAltChanel");
    rzUseSelChanel = FindAs<vcl::TcxCheckBox>(*this, "rzUseSelChanel");
    rzNoSending = FindAs<vcl::TcxCheckBox>(*this, "rzNoSending");
    rzCheckSeeResults = FindAs<vcl::TcxCheckBox>(*this, "rzCheckSeeResults");
    rzChanel = FindAs<vcl::TcxComboBox>(*this, "rzChanel");
    rzSaveBtn = FindAs<vcl::TRzButton>(*this, "rzSaveBtn");
    RzButton3 = FindAs<vcl::TRzButton>(*this, "RzButton3");
    rzBtnSaveAPISms = FindAs<vcl::TRzButton>(*this, "rzBtnSaveAPISms");
    rzLogMemo = FindAs<vcl::TRzMemo>(*this, "rzLogMemo");
    rzCheckSeeResults->OnClick = [this](vcl::TObject*) { SetShowResults(!showResults_); };
}

void Tfr_edSet_SMSPage::SetShowResults(bool on) {
    showResults_ = on;
    SettingsQuietly([&] { rzLogMemo->SetVisible(on); });
    SettingsQuietly([&] { rzBtnSaveAPISms->SetVisible(on); });
    SettingsQuietly([&] {
        if (rzCheckSeeResults->Checked() != on) {
            auto handler = std::move(rzCheckSeeResults->OnClick);
            rzCheckSeeResults->SetChecked(on);
            rzCheckSeeResults->OnClick = std::move(handler);
        }
    });
}

Tfr_edSet_EmailPage::Tfr_edSet_EmailPage(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_edSet_EmailPage.vfm");
    rzEd_SMTP = FindAs<vcl::TRzEdit>(*this, "rzEd_SMTP");
    RzEdit2 = FindAs<vcl::TRzEdit>(*this, "RzEdit2");
    RzEdit3 = FindAs<vcl::TRzEdit>(*this, "RzEdit3");
    RzEdit4 = FindAs<vcl::TRzEdit>(*this, "RzEdit4");
    RzEdit8 = FindAs<vcl::TRzEdit>(*this, "RzEdit8");
    RzEdit9 = FindAs<vcl::TRzEdit>(*this, "RzEdit9");
    rzEmailCopyAdress = FindAs<vcl::TRzEdit>(*this, "rzEmailCopyAdress");
    rzSSLMail = FindAs<vcl::TcxCheckBox>(*this, "rzSSLMail");
    rzAdvetHave = FindAs<vcl::TcxCheckBox>(*this, "rzAdvetHave");
    rzSaveBtn = FindAs<vcl::TRzButton>(*this, "rzSaveBtn");
    btnTestMail = FindAs<vcl::TRzButton>(*this, "btnTestMail");
    myImage = FindAs<vcl::TImage>(*this, "myImage");
    SQLWork = new TmySQL_Work(this);
    btnTestMail->OnClick = [this](vcl::TObject*) { SendTestMail(); };
}

Tfr_edSet_EmailPage::~Tfr_edSet_EmailPage() {
    Destroying();
}

void Tfr_edSet_EmailPage::LoadPicture() {
    const std::string file = os::MapPath(PictureFile).string();
    if (std::filesystem::exists(file)) SettingsQuietly([&] { myImage->Picture().LoadFromFile(file); });
}

void Tfr_edSet_EmailPage::SendTestMail() {
    vcl::TForm form(nullptr);
    form.SetName("frmTestMail");
    form.SetPosition(vcl::poMainFormCenter);
    auto* mail = new common::Tfr_SendMail(&form);
    mail->SetParent(&form);
    mail->SetAlign(vcl::alClient);
    mail->SetRemoteServer(RemoteServer);
    mail->Mode = 1;
    mail->LoadRecipients();
    form.ShowModal();
}

Tfr_EditMobCorvaltSet::Tfr_EditMobCorvaltSet(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_EditMobCorvaltSet.vfm");
    RzEdit1 = FindAs<vcl::TRzEdit>(*this, "RzEdit1");
    RzEdit2 = FindAs<vcl::TRzEdit>(*this, "RzEdit2");
    RzCheckBox1 = FindAs<vcl::TcxCheckBox>(*this, "RzCheckBox1");
    rzSaveBtn = FindAs<vcl::TRzButton>(*this, "rzSaveBtn");
}

// ---- the window

const std::vector<Tfr_FormSystemSettings::TPageEntry>& Tfr_FormSystemSettings::PageTable() {
    using K = TPageKind;
    static const std::vector<TPageEntry> entries = {
        {"{76AE4A7B-23F8-49C0-86C6-164C419D75D8}", "frPoliticsCategorPriceMaterials1", K::PriceCategories},
        {"{30933AA7-E26F-4F82-BBF1-AA5A14480A1C}", "mkset_PoliticsOfModul1", K::Modul},
        {"{3A0EB985-6A06-466B-B214-B258954ED9E9}", "mkset_SvodSutAdd1", K::Modul},
        {"{C2A01E65-252D-4269-AD79-2AE829598DD2}", "mkset_SMS_Shloose1", K::Modul},
        {"{4285BD39-6120-4570-A9C7-88368104C936}", "mkset_WaitSheetSettings1", K::Modul},
        {"{1A9FB70F-0461-4D6B-BC0E-6930EC46DB66}", "mkset_PoliticsOfModul_telegrammBot", K::Modul},
        {"{C47C0A22-3E3E-40F3-9C54-384529C31465}", "mkset_PoliticsOfModul_Kiosk", K::Modul},
        {"{582E26AA-F62B-4039-9861-468377989A96}", "mkset_PoliticsOfModul_Doclink", K::Modul},
        {"{2D8D8EC2-4713-4CEE-9B19-897FBCF3F2C4}", "mkset_PoliticsOfModul_Stock", K::Modul},
        {"{576D4CA2-C4C6-4575-84EA-924E3D37CAF4}", "mkset_PoliticsOfModul_Apteka", K::Modul},
        {"{5FD358D5-D930-40CB-A575-1FD7B4F3A72D}", "mkset_PoliticsOfModul_WhatsApp", K::Modul},
        {"{B4F70615-076B-4204-8C78-AF4873AF31B1}", "", K::WhatsApp},
        {"{4EE9F8BC-F295-415B-ACD3-8F5F8F992A12}", "frPoliticsGeneratorReceptCodes1", K::Generator},
        {"{3B03A698-8041-4845-B9B1-627D535D1D6C}", "mkset_PoliticsOfModul2", K::Modul},
        {"{C2522D1D-C7BF-4DAB-A7C6-5B92D030AFED}", "mkset_PoliticsOfModul3", K::Modul},
        {"{BC967B1A-3AC9-46DA-9A51-D1DB141B7791}", "mkset_PoliticsOfModul_UDS", K::Modul},
        {"{0690DCBB-47B9-473C-96BB-DFF917996794}", "mkset_PoliticsOfModul_SPB", K::Modul},
        {"{8A3BCBF5-3838-4E59-920A-AF24C286EFDB}", "mkset_PoliticsOfModul_WebServ", K::Modul},
        {"{AF3C3D24-9310-4106-8E5A-4534F9566B44}", "mkset_PoliticsOfModul_Kassa", K::Modul},
        {"{8AC82DCC-A9B6-4AD0-9ADD-39D19100F00A}", "", K::Safe},
        {"{DED9FFF2-89CB-4064-93A7-4787651EA7B4}", "mkset_SettingsTaxSpr_Kassa", K::TaxTypes},
        {"{D4978004-ABF3-4D5C-BF02-ED4A05034CB1}", "", K::SummaryReport},
        {kHtmlPage, "", K::Html},
        {kSmsPage, "", K::Sms},
        {kMailPage, "", K::Mail},
        {kMobilePage, "", K::Mobile},
    };
    return entries;
}

const std::vector<std::string>& Tfr_FormSystemSettings::ChannelItems() {
    static const std::vector<std::string> items = {
        "0 - Прямой (гарантия, мультиподпись)", "1 - Прямой (гарантия, без выбора подписи)",
        "2 - Альтернативный (зарубеж)", "3 - Альтернативный (Россия)"};
    return items;
}

Tfr_FormSystemSettings::Tfr_FormSystemSettings(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_FormSystemSettings.vfm");
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(owner)) {
        form->SetWidth(Width() + 30);
        form->SetHeight(Height() + 30);
    }
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    SetAlign(vcl::alClient);
    leftPanel = FindAs<vcl::TRzSizePanel>(*this, "leftPanel");
    pnCaption = FindAs<vcl::TRzPanel>(*this, "pnCaption");
    rzContPanel = FindAs<vcl::TRzPanel>(*this, "rzContPanel");
    rzCaptionPage = FindAs<vcl::TRzLabel>(*this, "rzCaptionPage");
    OpenDialog1 = FindAs<vcl::TOpenDialog>(*this, "OpenDialog1");
    myImList = FindAs<vcl::TImageList>(*this, "myImList");
    SQLWork = new TmySQL_Work(this);
    Tree = new common::TvxDataTreeView(leftPanel);
    Tree->SetParent(leftPanel);
    Tree->SetAlign(vcl::alClient);
    Tree->OnClick = [this](vcl::TObject*) { TreeClick(); };
}

Tfr_FormSystemSettings::~Tfr_FormSystemSettings() {
    pages_.Clear(); // the page frames before the panel that shows them
    Destroying();
}

remote::TCustomRemoteServer* Tfr_FormSystemSettings::Server() const {
    return SQLWork->RemoteServer();
}

void Tfr_FormSystemSettings::Start() {
    LoadMenuTree();
}

void Tfr_FormSystemSettings::LoadMenuTree() {
    Tree->RemoteServer = Server();
    Tree->SQLWork().SetRemoteServer(Server());
    auto& t = Tree->MasterTable;
    t.Table = "vtree_cfg_menu_configsettings";
    t.IdField = "id_cfgmenu";
    t.NameField = "name_cfgmenu";
    t.ParentField = "id_cfgmenu_p";
    t.SortField = "nameGroup";
    t.ImageField.clear();
    t.EnableField.clear();
    t.CodeField.clear();
    Tree->LoadDetails = false;
    Tree->SetCursor(vcl::crHandPoint);
    Tree->ImageList = myImList;
    Tree->SetImages(myImList);
    Tree->LoadTree();
}

void Tfr_FormSystemSettings::TreeClick() {
    if (!Tree->Selected()) return;
    rzCaptionPage->SetCaption(Tree->Selected()->Text());
    pages_.ShowByKey(Tree->GetSelectedID());
}

// ---- the stores

std::string Tfr_FormSystemSettings::ReadClinicParam(const std::string& code) {
    buildQueries_ += 2; // the clinic, then its setting
    const std::string clinic = SQLWork->GetClinicID();
    data::TClientDataSet ds;
    SQLWork->OpenQuery(TmySQL_Work::Lines({"declare @idglobal_Clinic uniqueidentifier;",
                                           "set @idglobal_Clinic=dbo.getClinicID();",
                                           "select * from repl_mk_params where idglobal_Clinic=" +
                                               TmySQL_Work::Quoted(clinic) + " and idpar=" +
                                               TmySQL_Work::QuotedN(code) + ";"}),
                       "dsclWsedr31sw", ds);
    if (SQLWork->ErrorCount() > 0) throw rtl::Exception("Не удалось прочитать настройку " + code);
    return ds.IsEmpty() || ds.FieldByName("valpar").IsNull() ? std::string() : ds.FieldByName("valpar").AsString();
}

std::string Tfr_FormSystemSettings::ReadMobileParam(const std::string& name) {
    ++buildQueries_;
    data::TClientDataSet ds;
    SQLWork->OpenQuery(TmySQL_Work::Lines({"declare @name_param nvarchar(50);",
                                           "set @name_param=" + TmySQL_Work::QuotedN(name) + ";",
                                           "select value_param from [dbo].[xumw_params] where name_param=@name_param;"}),
                       "dsclWsedr31sw", ds);
    if (SQLWork->ErrorCount() > 0) throw rtl::Exception("Не удалось прочитать настройку " + name);
    return ds.IsEmpty() || ds.Fields()[0].IsNull() ? std::string() : ds.Fields()[0].AsString();
}

void Tfr_FormSystemSettings::RunAndShow(const std::string& batch) {
    SQLWork->Errors().Clear();
    SQLWork->ExecSQL(batch);
    if (SQLWork->ErrorCount() == 0) return;
    // the batch carries the value, which may be a password: only the server's message is offered
    std::string message = SQLWork->GetErrorText();
    if (const auto cut = message.find(batch.substr(0, 20)); cut != std::string::npos) message = message.substr(0, cut);
    SQLWork->Errors().Clear();
    SQLWork->Errors().Add(message);
    SQLWork->ShowErrors();
}

void Tfr_FormSystemSettings::SaveClinicParam(const std::string& code, const std::string& value) {
    RunAndShow(TmySQL_Work::Lines({"declare @idglobal_Clinic uniqueidentifier;", "declare @parametr nvarchar(150);",
                                   "declare @valuePar nvarchar(150);", "set @idglobal_Clinic=dbo.getClinicID();",
                                   "set @parametr=" + TmySQL_Work::QuotedN(code) + ";",
                                   "set @valuePar=" + TmySQL_Work::QuotedN(value) + ";",
                                   "exec dbo.prsys_admin_settings_setparametrs @idglobal_Clinic,@parametr,@valuePar;"}));
}

void Tfr_FormSystemSettings::SaveMobileParam(const std::string& name, const std::string& value) {
    RunAndShow(TmySQL_Work::Lines({"declare @parametr nvarchar(150);", "declare @valuePar nvarchar(150);",
                                   "set @parametr=" + TmySQL_Work::QuotedN(name) + ";",
                                   "set @valuePar=" + TmySQL_Work::QuotedN(value) + ";",
                                   "exec dbo.prsys_saveParametrsKvoMobile @parametr,@valuePar;"}));
}

// ---- building the pages

void Tfr_FormSystemSettings::BuildPages() {
    rzContPanel->SetVisible(false);
    pages_.Clear();
    HtmlPage = nullptr;
    SmsPage = nullptr;
    MailPage = nullptr;
    MobilePage = nullptr;
    SafePage = nullptr;
    PricePage = nullptr;
    GeneratorPage = nullptr;
    TaxPage = nullptr;
    WhatsAppPage = nullptr;
    SummaryPage = nullptr;
    ModulPages.clear();
    buildQueries_ = 0;
    for (const auto& entry : PageTable()) {
        auto& item = pages_.Add();
        item.Key = entry.Key;
        vcl::TFrame* frame = nullptr;
        switch (entry.Kind) {
        case TPageKind::Html: frame = HtmlPage = new Tfr_edSet_htmlPage(rzContPanel); break;
        case TPageKind::Sms: frame = SmsPage = new Tfr_edSet_SMSPage(rzContPanel); break;
        case TPageKind::Mail: frame = MailPage = new Tfr_edSet_EmailPage(rzContPanel); break;
        case TPageKind::Mobile: frame = MobilePage = new Tfr_EditMobCorvaltSet(rzContPanel); break;
        case TPageKind::Safe: frame = SafePage = new Tfr_SettingsSeif(rzContPanel); break;
        case TPageKind::PriceCategories: frame = PricePage = new TPoliticsCategorPriceMaterials(rzContPanel); break;
        case TPageKind::Generator: frame = GeneratorPage = new TPoliticsGeneratorReceptCodes(rzContPanel); break;
        case TPageKind::TaxTypes: frame = TaxPage = new TSettingsTaxSpr(rzContPanel); break;
        case TPageKind::WhatsApp: frame = WhatsAppPage = new Tfr_LK_Meesanges(rzContPanel); break;
        case TPageKind::SummaryReport: frame = SummaryPage = new Tfr_SettingsOfSvodReport(rzContPanel); break;
        case TPageKind::Modul:
            ModulPages.push_back(new TPoliticsOfModul(rzContPanel, entry.Key));
            frame = ModulPages.back();
            break;
        }
        if (*entry.Name) frame->SetName(entry.Name);
        item.SetFrame(frame);
        item.SetVisible(false);
        frame->SetParent(rzContPanel);
        frame->SetAlign(vcl::alClient);
        pages_.Changed(item);
        switch (entry.Kind) {
        case TPageKind::Html: SetUpHtmlPage(); break;
        case TPageKind::Sms: SetUpSmsPage(); break;
        case TPageKind::Mail: SetUpMailPage(); break;
        case TPageKind::Mobile: SetUpMobilePage(); break;
        case TPageKind::Safe:
            SafePage->RemoteServer = Server();
            SafePage->IdGlobalClinic = SQLWork->GetClinicID();
            SafePage->LoadAll();
            buildQueries_ += 2;
            break;
        case TPageKind::PriceCategories:
            PricePage->RemoteServer = Server();
            PricePage->SQLWork->SetRemoteServer(Server());
            PricePage->ConfigureGrid();
            buildQueries_ += 3;
            LoadListPage(*PricePage);
            break;
        case TPageKind::Generator: LoadListPage(*GeneratorPage); break;
        case TPageKind::TaxTypes: LoadListPage(*TaxPage); break;
        case TPageKind::Modul: LoadListPage(*ModulPages.back()); break;
        case TPageKind::WhatsApp: SetUpWhatsAppPage(); break;
        case TPageKind::SummaryReport:
            SummaryPage->SQLWork->SetRemoteServer(Server());
            SummaryPage->LoadAll();
            buildQueries_ += 3;
            break;
        }
    }
    pnCaption->SetVisible(true);
    rzContPanel->SetVisible(true);
}

void Tfr_FormSystemSettings::LoadListPage(common::Tfr_listSystemModuls& list) {
    list.RemoteServer = Server();
    list.SQLWork->SetRemoteServer(Server());
    list.LoadData();
    ++buildQueries_;
}

void Tfr_FormSystemSettings::SetUpWhatsAppPage() {
    auto& p = *WhatsAppPage;
    p.SQLWork->SetRemoteServer(Server());
    LoadListPage(*p.Templates->List);
    p.RzButton1->OnClick = [this](vcl::TObject*) { OpenGatewayLogin(); };
    p.tzBtnRegParlo->OnClick = [this](vcl::TObject*) { OpenGatewaySignUp(); };
}

void Tfr_FormSystemSettings::SetUpHtmlPage() {
    auto& p = *HtmlPage;
    p.RzEdit1->SetText(ReadClinicParam("HTSCR"));
    p.rzSaveBtn->OnClick = [this](vcl::TObject*) { SaveHtmlSettings(); };
    p.rzBtnLogo1->OnClick = [this](vcl::TObject*) { LoadLogo1(); };
    p.rzBtnLogo2->OnClick = [this](vcl::TObject*) { LoadLogo2(); };
    p.miNumbersSync->OnClick = [this](vcl::TObject*) { RunNumbersSync(); };
    p.miFtpFolder->OnClick = [this](vcl::TObject*) { ShowFtpFolder(); };
}

void Tfr_FormSystemSettings::SetUpSmsPage() {
    auto& p = *SmsPage;
    p.RzEdit5->SetText(ReadClinicParam("SMSER"));
    p.RzEdit6->SetText(ReadClinicParam("SMUSR"));
    p.RzEdit7->SetText(ReadClinicParam("SMPSW"));
    p.rzChRotladka->SetChecked(ReadClinicParam("SMSW") == "1");
    p.rzSelfMess->SetChecked(ReadClinicParam("SMSLF") == "1");
    p.rzChanel->Items().Clear();
    for (const auto& item : ChannelItems()) p.rzChanel->Items().Add(item);
    const std::string channel = ReadClinicParam("SMCH1");
    if (channel.empty()) {
        p.rzChanel->SetItemIndex(0);
    } else {
        try {
            p.rzChanel->SetItemIndex(std::stoi(channel));
        } catch (const std::exception&) {
        }
    }
    p.rzSmDelivery->SetChecked(ReadClinicParam("SMDL1") == "1");
    p.rzUseAltChanel->SetChecked(ReadClinicParam("SMAL1") == "1");
    p.rzUseSelChanel->SetChecked(ReadClinicParam("SMUS1") == "1");
    p.rzSaveBtn->OnClick = [this](vcl::TObject*) { SaveSmsSettings(); };
    p.RzButton3->OnClick = [this](vcl::TObject*) { ShowSmsBalance(); };
    p.rzBtnSaveAPISms->OnClick = [this](vcl::TObject*) { SetupSmsApi(); };
}

void Tfr_FormSystemSettings::SetUpMailPage() {
    auto& p = *MailPage;
    const std::pair<vcl::TRzEdit*, const char*> edits[] = {
        {p.rzEd_SMTP, "MLSMT"}, {p.RzEdit2, "MLPRT"}, {p.RzEdit3, "MLUSR"}, {p.RzEdit4, "MLPAS"},
        {p.RzEdit8, "MLMYL"}, {p.RzEdit9, "MLWHO"}, {p.rzEmailCopyAdress, "MLECC"}};
    for (const auto& [edit, code] : edits) edit->SetText(ReadClinicParam(code));
    p.rzSSLMail->SetChecked(ReadClinicParam("MLSSL") == "1");
    p.rzAdvetHave->SetChecked(ReadClinicParam("MLADV") == "1");
    p.RemoteServer = Server();
    p.SQLWork->SetRemoteServer(Server());
    p.rzSaveBtn->OnClick = [this](vcl::TObject*) { SaveMailSettings(); };
    p.LoadPicture();
}

void Tfr_FormSystemSettings::SetUpMobilePage() {
    auto& p = *MobilePage;
    p.RzEdit1->SetText(ReadMobileParam("clientLogin"));
    p.RzEdit2->SetText(ReadMobileParam("clientPassword"));
    const std::string phone = ReadMobileParam("clientSeePhone");
    p.RzCheckBox1->SetChecked(phone == "1");
    p.rzSaveBtn->OnClick = [this](vcl::TObject*) { SaveMobileSettings(); };
}

// ---- the saves and the commands

void Tfr_FormSystemSettings::SaveHtmlSettings() {
    SaveClinicParam("HTSCR", HtmlPage->RzEdit1->Text());
}

void Tfr_FormSystemSettings::SaveSmsSettings() {
    auto& p = *SmsPage;
    SaveClinicParam("SMSER", p.RzEdit5->Text());
    SaveClinicParam("SMUSR", p.RzEdit6->Text());
    SaveClinicParam("SMPSW", p.RzEdit7->Text());
    SaveClinicParam("SMSW", Switch(p.rzChRotladka->Checked()));
    SaveClinicParam("SMSLF", Switch(p.rzSelfMess->Checked()));
    SaveClinicParam("SMCH1", std::to_string(p.rzChanel->ItemIndex()));
    SaveClinicParam("SMDL1", Switch(p.rzSmDelivery->Checked()));
    SaveClinicParam("SMAL1", Switch(p.rzUseAltChanel->Checked()));
    SaveClinicParam("SMUS1", Switch(p.rzUseSelChanel->Checked()));
}

void Tfr_FormSystemSettings::SaveMailSettings() {
    auto& p = *MailPage;
    SaveClinicParam("MLSMT", p.rzEd_SMTP->Text());
    SaveClinicParam("MLPRT", p.RzEdit2->Text());
    SaveClinicParam("MLUSR", p.RzEdit3->Text());
    SaveClinicParam("MLPAS", p.RzEdit4->Text());
    SaveClinicParam("MLMYL", p.RzEdit8->Text());
    SaveClinicParam("MLWHO", p.RzEdit9->Text());
    SaveClinicParam("MLECC", p.rzEmailCopyAdress->Text());
    SaveClinicParam("MLSSL", Switch(p.rzSSLMail->Checked()));
    SaveClinicParam("MLADV", Switch(p.rzAdvetHave->Checked()));
}

void Tfr_FormSystemSettings::SaveMobileSettings() {
    auto& p = *MobilePage;
    SaveMobileParam("clientLogin", p.RzEdit1->Text());
    SaveMobileParam("clientPassword", p.RzEdit2->Text());
    SaveMobileParam("clientSeePhone", Switch(p.RzCheckBox1->Checked()));
}

void Tfr_FormSystemSettings::OpenGatewayLogin() {
    os::ShellOpen(Tfr_LK_Meesanges::CabinetAddress("/login"));
}

void Tfr_FormSystemSettings::OpenGatewaySignUp() {
    os::ShellOpen(Tfr_LK_Meesanges::CabinetAddress("/signmeup"));
}

void Tfr_FormSystemSettings::ShowSmsBalance() {
    steward::ShowSmsBalance(this, Server(), SmsPage && SmsPage->ShowResults() ? SmsPage->rzLogMemo : nullptr);
}

void Tfr_FormSystemSettings::SetupSmsApi() {
    RunAndShow("exec dbo.prsys_sms_system_settauto;");
}

void Tfr_FormSystemSettings::RunNumbersSync() {
    RunAndShow("exec [dbo].[prsys_admin_GeneratorCheck_tovra];");
}

void Tfr_FormSystemSettings::ShowFtpFolder() {
    std::string folder = "Y:\\";
    try {
        os::TRegistry reg(os::HKEY_LOCAL_MACHINE);
        if (!reg.OpenKeyReadOnly("SOFTWARE\\CORVALT\\MAIN")) throw os::ERegistryException("no key");
        folder = reg.ReadString("FTPDir");
    } catch (const std::exception&) {
        folder = "Y:\\";
    }
    vcl::ShowMessage("Каталог :" + folder);
}

void Tfr_FormSystemSettings::LoadLogo(const std::string& row, const std::string& provider) {
    SQLWork->MakeProvider(provider);
    auto ds = std::make_unique<data::TClientDataSet>();
    ds->SetRemoteServer(Server());
    ds->SetProviderName("ds" + provider);
    ds->SetCommandText("select *  from [dbo].[cfg_AA_HTML_PARS] where IDHTML_PAR='" + row + "'");
    ds->Open();
    if (!OpenDialog1->Execute()) return;
    const std::string file = OpenDialog1->FileName();
    if (!std::filesystem::exists(file)) return;
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    vcl::TJPEGImage picture;
    picture.LoadFromBytes(bytes.str()); // a file that is no JPEG raises here, nothing is stored
    if (ds->IsEmpty()) {
        ds->Append();
        ds->FieldByName("IDHTML_PAR").SetAsString(row);
    } else {
        ds->Edit();
    }
    ds->FieldByName("HTML_VAL").SetAsBytes(bytes.str());
    ds->Post();
    if (ds->ApplyUpdates(-1) > 0) ds->UndoLastChange(true);
}

} // namespace steward
