#pragma once
// The system settings window Tfr_FormSystemSettings (Tfr_FormSystemSettings.vfm, run code 111007): the
// tree of settings topics (vtree_cfg_menu_configsettings) on the left, the chosen topic's page on the
// right. BuildPages makes all 26 pages once, each keyed by its GUID (Tmk_SettingsMenuPages); a node
// whose id is a page's key shows that page and hides the others, any other node hides all.
//
// The settings stores: repl_mk_params of the current clinic (ReadClinicParam / SaveClinicParam,
// prsys_admin_settings_setparametrs) and xumw_params of the installation (ReadMobileParam /
// SaveMobileParam, prsys_saveParametrsKvoMobile); values enter the batches as literals with quotes
// doubled and keep at most 150 characters, as the procedures take them. A switch is "1" or "0" and shows
// checked only for exactly "1". A store that cannot be read ends BuildPages with the pages hidden and
// the error raised. The passwords ("SMPSW", "MLPAS", "clientPassword") show only in masked editors and
// reach no message: a failing batch is offered without its text of values.
//
// The pages: the html documents, the SMS gateway, the mail account and the mobile service (here); the
// module parameters, the price-category policy, the tax types and the prescription-code generator
// (PolicyPages.h); WhatsApp (WhatsAppSettings.h); the safe (SafeSettings.h) and the summary report
// settings (SummaryReportSettings.h). Each list page gets the window's server and is loaded as it is built.
// WhatsApp's two cabinet buttons open the gateway's pages through the desktop (os::ShellOpen); a failure
// to open is not reported.

#include "vcl/Forms.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TcxCheckBox;
class TcxComboBox;
class TImage;
class TImageList;
class TMenuItem;
class TOpenDialog;
class TRzButton;
class TRzEdit;
class TRzLabel;
class TRzMemo;
class TRzPanel;
class TRzSizePanel;
class TRzToolButton;
} // namespace vcl
namespace common {
class Tfr_listSystemModuls;
class TmySQL_Work;
class TvxDataTreeView;
} // namespace common

namespace steward {

class Tfr_LK_Meesanges;
class Tfr_SettingsOfSvodReport;
class Tfr_SettingsSeif;
class TPoliticsCategorPriceMaterials;
class TPoliticsGeneratorReceptCodes;
class TPoliticsOfModul;
class TSettingsTaxSpr;

// One page of the window: its key, its visibility and its frame (owned).
class Tmk_MenuPage {
public:
    ~Tmk_MenuPage();
    std::string Key;
    bool Visible() const { return visible_; }
    void SetVisible(bool v);
    vcl::TControl* Frame() const { return frame_; }
    void SetFrame(vcl::TControl* frame) { frame_ = frame; }

private:
    bool visible_ = false;
    vcl::TControl* frame_ = nullptr;
};

class Tmk_SettingsMenuPages {
public:
    std::function<void(Tmk_MenuPage&)> OnItemChange;
    Tmk_MenuPage& Add();
    int Count() const { return static_cast<int>(items_.size()); }
    Tmk_MenuPage& GetItem(int index) const { return *items_.at(static_cast<std::size_t>(index)); }
    // The last item of the key; null for an empty key or none.
    Tmk_MenuPage* FindByKey(const std::string& key) const;
    int IndexOf(const Tmk_MenuPage* page) const;
    void ShowOnly(int index);
    void ShowByKey(const std::string& key);
    void Changed(Tmk_MenuPage& page);
    void Clear() { items_.clear(); }

private:
    std::vector<std::unique_ptr<Tmk_MenuPage>> items_;
};

class Tfr_edSet_htmlPage : public vcl::TFrame {
public:
    explicit Tfr_edSet_htmlPage(vcl::TComponent* owner);
    vcl::TRzEdit* RzEdit1;
    vcl::TRzButton *rzSaveBtn, *rzBtnLogo1, *rzBtnLogo2;
    vcl::TRzToolButton* btnService;
    vcl::TMenuItem *miNumbersSync, *miFtpFolder;
};

class Tfr_edSet_SMSPage : public vcl::TFrame {
public:
    explicit Tfr_edSet_SMSPage(vcl::TComponent* owner);
    vcl::TRzEdit *RzEdit5, *RzEdit6, *RzEdit7;
    vcl::TcxCheckBox *rzChRotladka, *rzSelfMess, *rzSmDelivery, *rzUseAltChanel, *rzUseSelChanel, *rzNoSending,
        *rzCheckSeeResults;
    vcl::TcxComboBox* rzChanel;
    vcl::TRzButton *rzSaveBtn, *RzButton3, *rzBtnSaveAPISms;
    vcl::TRzMemo* rzLogMemo;
    bool ShowResults() const { return showResults_; }
    void SetShowResults(bool on);

private:
    bool showResults_ = false;
};

class Tfr_edSet_EmailPage : public vcl::TFrame {
public:
    explicit Tfr_edSet_EmailPage(vcl::TComponent* owner);
    ~Tfr_edSet_EmailPage() override;
    vcl::TRzEdit *rzEd_SMTP, *RzEdit2, *RzEdit3, *RzEdit4, *RzEdit8, *RzEdit9, *rzEmailCopyAdress;
    vcl::TcxCheckBox *rzSSLMail, *rzAdvetHave;
    vcl::TRzButton *rzSaveBtn, *btnTestMail;
    vcl::TImage* myImage;
    common::TmySQL_Work* SQLWork; // owned
    remote::TCustomRemoteServer* RemoteServer = nullptr;
    std::string PictureFile = "c:\\corvalt\\tmp\\24s.jpg";
    void LoadPicture();
    void SendTestMail();
};

class Tfr_EditMobCorvaltSet : public vcl::TFrame {
public:
    explicit Tfr_EditMobCorvaltSet(vcl::TComponent* owner);
    vcl::TRzEdit *RzEdit1, *RzEdit2;
    vcl::TcxCheckBox* RzCheckBox1;
    vcl::TRzButton* rzSaveBtn;
};

class Tfr_FormSystemSettings : public vcl::TFrame {
public:
    // The kinds of page.
    enum class TPageKind { Modul, PriceCategories, WhatsApp, Generator, Safe, TaxTypes, SummaryReport, Html, Sms, Mail, Mobile };
    // The pages' keys in the order the window makes them, with their frames' component names.
    struct TPageEntry {
        const char* Key;
        const char* Name; // "" for none
        TPageKind Kind;
    };
    static const std::vector<TPageEntry>& PageTable();
    static constexpr const char* kHtmlPage = "{01D88AD0-20F1-43EC-BCB7-12D15055EFAB}";
    static constexpr const char* kSmsPage = "{1F5502C1-D120-43CD-A594-EDE9BE98592C}";
    static constexpr const char* kMailPage = "{F27748F5-C8F9-48C5-938B-1006835C2FA2}";
    static constexpr const char* kMobilePage = "{47AA3FC4-7CA4-4BC8-82DF-5085B47926A5}";
    static constexpr const char* kSafePage = "{8AC82DCC-A9B6-4AD0-9ADD-39D19100F00A}";
    static const std::vector<std::string>& ChannelItems();

    explicit Tfr_FormSystemSettings(vcl::TComponent* owner);
    ~Tfr_FormSystemSettings() override;

    common::TmySQL_Work* SQLWork; // owned; the main window sets its server
    common::TvxDataTreeView* Tree;
    Tmk_SettingsMenuPages& Pages() { return pages_; }
    vcl::TRzSizePanel* leftPanel;
    vcl::TRzPanel *pnCaption, *rzContPanel;
    vcl::TRzLabel* rzCaptionPage;
    vcl::TOpenDialog* OpenDialog1;
    vcl::TImageList* myImList;
    Tfr_edSet_htmlPage* HtmlPage = nullptr;
    Tfr_edSet_SMSPage* SmsPage = nullptr;
    Tfr_edSet_EmailPage* MailPage = nullptr;
    Tfr_EditMobCorvaltSet* MobilePage = nullptr;
    Tfr_SettingsSeif* SafePage = nullptr;
    TPoliticsCategorPriceMaterials* PricePage = nullptr;
    TPoliticsGeneratorReceptCodes* GeneratorPage = nullptr;
    TSettingsTaxSpr* TaxPage = nullptr;
    Tfr_LK_Meesanges* WhatsAppPage = nullptr;
    Tfr_SettingsOfSvodReport* SummaryPage = nullptr;
    std::vector<TPoliticsOfModul*> ModulPages; // in the window's order
    // The statements BuildPages sent (the settings read, each clinic setting with the clinic asked first,
    // and the list pages' loads).
    int BuildQueries() const { return buildQueries_; }

    void Start();
    void LoadMenuTree();
    void BuildPages();
    void TreeClick();
    std::string ReadClinicParam(const std::string& code);
    void SaveClinicParam(const std::string& code, const std::string& value);
    std::string ReadMobileParam(const std::string& name);
    void SaveMobileParam(const std::string& name, const std::string& value);

    void SaveHtmlSettings();
    void LoadLogo1() { LoadLogo("IMG_LOGO", "climgslogo"); }
    void LoadLogo2() { LoadLogo("IMG_LOGO2", "climgslogo2"); }
    void RunNumbersSync();
    void ShowFtpFolder();
    void SaveSmsSettings();
    void ShowSmsBalance();
    void SetupSmsApi();
    void SaveMailSettings();
    void SaveMobileSettings();
    // WhatsApp's gateway cabinet ("/login") and its sign-up page ("/signmeup").
    void OpenGatewayLogin();
    void OpenGatewaySignUp();

private:
    remote::TCustomRemoteServer* Server() const;
    void LoadLogo(const std::string& row, const std::string& provider);
    void SetUpHtmlPage();
    void SetUpSmsPage();
    void SetUpMailPage();
    void SetUpMobilePage();
    void SetUpWhatsAppPage();
    // A list page on the window's server, loaded.
    void LoadListPage(common::Tfr_listSystemModuls& list);
    void RunAndShow(const std::string& batch);
    Tmk_SettingsMenuPages pages_;
    int buildQueries_ = 0;
};

} // namespace steward
