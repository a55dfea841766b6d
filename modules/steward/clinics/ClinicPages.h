#pragma once
// A clinic's settings pages on its tab of the structure window: the page menu Tmk_ClinicEditMenuPages
// (the items of dbo.treeFn_alfa_config_MenuItemsUniversal for the menu key), held by the panel
// T_mkrtuSW_FormPageMenu (Tmk_ClinicDataPages on a clinic tab). Five items have pages: the clinic's
// information Tfr_edit_ClinicInfo, its terminals and own organisations (the pages' build), its taxes
// Tmy_taxList and its cabinets; any other item opens an empty page. A page is made at the first choice of
// its item and kept as it is when chosen again.
//
// Tfr_edit_ClinicInfo (Tfr_edit_ClinicInfo.vfm): the clinic's row (prsys_admin_selectListClinic) saved
// with the generic update of repl_listfilials while it is edited, the bill footer (saved as one line: a
// double quote becomes "#", CR LF pairs go; then read back) and the two pictures "IMG_LOGO" and
// "img_sign1" (made first when missing); the fields scroll in their box when they do not fit.

#include "common/admin/Tmk_MenuPages.h"
#include "common/frames/Tfr_listSystemModuls.h"

#include <memory>
#include <string>

namespace data {
class TClientDataSet;
class TDataSource;
} // namespace data
namespace vcl {
class TImage;
class TOpenDialog;
class TRzButton;
class TRzMemo;
class TScrollBox;
} // namespace vcl

namespace steward {

class Tfr_edit_ClinicInfo : public vcl::TFrame {
public:
    explicit Tfr_edit_ClinicInfo(vcl::TComponent* owner);
    ~Tfr_edit_ClinicInfo() override;
    remote::TCustomRemoteServer* RemoteServer = nullptr;
    std::string IdGlobalClinic;
    common::TmySQL_Work* SQLWork; // owned
    data::TClientDataSet& clLoadData() { return *row_; }
    vcl::TRzButton *RzButton1, *RzButton2, *RzButton5;
    vcl::TRzMemo* memPodval;
    vcl::TImage *Img_Logo, *Img_sign;
    vcl::TScrollBox* RzPanel3;
    vcl::TOpenDialog* OpenDialog1;
    void Load();
    void Save();
    void LoadPicture(const std::string& name); // "IMG_LOGO" or "img_sign1"
    void ShowPicture(const std::string& name, vcl::TImage& image);
    void LoadFooter();
    void SaveFooter();

private:
    std::unique_ptr<data::TClientDataSet> row_;
    std::unique_ptr<data::TDataSource> source_;
};

class Tfr_edit_TaxClinic : public vcl::TFrame {
public:
    explicit Tfr_edit_TaxClinic(vcl::TComponent* owner);
    void SetDataSource(data::TDataSource* source);
};

class Tmy_taxList : public common::Tfr_listSystemModuls {
public:
    explicit Tmy_taxList(vcl::TWinControl* owner);
    ~Tmy_taxList() override;
    std::string IdGlobalClinic;
    Tfr_edit_TaxClinic* Editor;
    void LoadData() override;
    // 1 a new rate of the clinic, 2 the current one; 3 does nothing (the requisites editor deletes).
    void EditRecord(int mode) override;

private:
    std::unique_ptr<data::TDataSource> editSource_;
};

class Tmk_ClinicEditMenuPages : public common::Tmk_MenuPages {
public:
    static constexpr const char* kInfoItem = "{9EABB707-2AEA-4671-9147-0791F94764F7}";
    static constexpr const char* kTerminalsItem = "{64DFCFC9-8BC5-4ADB-ADFF-4AF0D00807B7}";
    static constexpr const char* kOrganisationsItem = "{7883713A-9C60-4FE6-914F-C2DB13D5A400}";
    static constexpr const char* kTaxesItem = "{353B29B0-D0B1-4731-8DA5-4D5FBB743A9B}";
    static constexpr const char* kCabinetsItem = "{2AE0AC2F-857F-479B-B6D4-8331F957270F}";
    explicit Tmk_ClinicEditMenuPages(vcl::TComponent* owner);
    std::string MenuKey;
    std::string IdGlobalClinic;
    void SetupMenuTree() override;
    void CreatePage(const std::string& key, common::Tmk_Page& page) override;
    void ActivatePage(common::Tmk_Page&) override {}
};

class T_mkrtuSW_FormPageMenu : public vcl::TRzPanel {
public:
    explicit T_mkrtuSW_FormPageMenu(vcl::TComponent* owner);
    ~T_mkrtuSW_FormPageMenu() override;
    Tmk_ClinicEditMenuPages& Pages() { return *pages_; }
    data::TDataSource& OwnSource() { return *source_; }
    const std::string& MenuKey() const { return menuKey_; }
    std::string IdGlobalClinic;
    // The key to the pages object, then its tree's set-up again.
    void ApplyMenuKey(const std::string& key);

private:
    std::unique_ptr<data::TDataSource> source_;
    Tmk_ClinicEditMenuPages* pages_;
    std::string menuKey_;
};

class Tmk_ClinicDataPages : public T_mkrtuSW_FormPageMenu {
public:
    using T_mkrtuSW_FormPageMenu::T_mkrtuSW_FormPageMenu;
};

// The pages of a clinic tab: made on the sheet, the connection, the images, the clinic and the menu
// key given, the page menu started.
Tmk_ClinicDataPages* MakeClinicDataPages(vcl::TWinControl& sheet, remote::TCustomRemoteServer* server,
                                         vcl::TImageList* images, const std::string& clinic);

} // namespace steward
