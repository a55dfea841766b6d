#pragma once
// The owner's contact data editor ("Контактные данные"): a catalogue page frame whose side menu is the
// tree of dbo.treeFn_alfa_config_MenuItems_ClientInfo(); a menu item's id names the page frame made on its
// first opening (Tfr_ContactData1, Tfr_n_ContactData2, Tfr_n_ContactData3). Every page edits the one
// client row (repl_Clients, under "clInfoViewCL12777"); look-up boxes take the reference list of their
// Tag (Tmk_Spraves), F3 on most of them opens the outside reference-book editor of its table.
//
// Save (the hosting panel's OK): in edit state and, after NewPole is stamped, in insert state, the fields
// the database requires (prsys_editor_getListControlFields) must not be null; otherwise the message
// "Сохранение не возможно, имеются незаполненные поля!", the empty editors of the opened pages coloured
// (MissingColour) and the panel stays open. A good row is written through the per-table procedures
// (insert: the extra services when the module parameter says "1", the group procedures, both refresh
// buttons; update: the first refresh button) and the panel closes. In browse state nothing happens.

#include <memory>
#include <string>
#include <vector>

#include "common/admin/Tmk_Pages.h"
#include "common/foundation/Tfr_mkCatalogPages.h"

namespace data {
class TClientDataSet;
class TDataSource;
} // namespace data
namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TCustomControl;
class TImageList;
class TRadioButton;
class TRzLabel;
class TRzPanel;
class TRzTabSheet;
class TcxDBTextEdit;
class TcxDBLookupComboBox;
} // namespace vcl

namespace common {

class TmkS_CustomFormPanel;
class TmkPanelKladr;
class Tfr_orgInfoDetails;
class TvxDataTreeView;

// The page ids of the editor's frames.
inline constexpr const char* kContactPage1 = "{79FCD4BA-826C-4325-9235-FB22101F88D4}";
inline constexpr const char* kContactPage2 = "{4E303FB2-D7CD-41B9-B582-5B9DA1A8C60D}";
inline constexpr const char* kContactPage3 = "{E515B151-7163-4F1B-AA64-D9C3C8CEB547}";

struct Tmk_Sprave {
    Tmk_Sprave();
    ~Tmk_Sprave();
    std::string Code, TableName;
    std::string SQL; // "select * from " + table
    std::unique_ptr<data::TClientDataSet> DataSet;
    std::unique_ptr<data::TDataSource> DataSource;
};

class Tmk_Spraves {
public:
    Tmk_Sprave& Add(const std::string& code, const std::string& table);
    // The last list of that code; nullptr for an empty code or none.
    Tmk_Sprave* FindByCode(const std::string& code);
    void BuildAll();
    std::vector<std::unique_ptr<Tmk_Sprave>>& Items() { return items_; }

private:
    std::vector<std::unique_ptr<Tmk_Sprave>> items_;
};

// The first page: person or legal entity, names, phones, address (with the address panel), metro,
// e-mail, discount card, note.
class Tfr_ContactData1 : public vcl::TFrame {
public:
    explicit Tfr_ContactData1(vcl::TComponent* owner);
    ~Tfr_ContactData1() override;
    bool LegalEntity() const { return legalEntity_; }
    void SetLegalEntity(bool value);
    void ApplyLegalEntity();
    void SyncFromData();
    void cxRadioButton1Click(vcl::TObject* sender); // "Физ.лицо"
    void cxRadioButton2Click(vcl::TObject* sender); // "Юридическое лицо"
    void RzButton1Click(vcl::TObject* sender);      // "Реквизиты"
    void cxDBTextEdit9KeyUp(vcl::TObject* sender, int& key, vcl::TShiftState shift);

    data::TDataSource* dsMain;
    vcl::TRadioButton* cxRadioButton1;
    vcl::TRadioButton* cxRadioButton2;
    vcl::TRzLabel* RzLabelSign;
    vcl::TRzPanel* RzPanelUr;
    TmkS_CustomFormPanel* RequisitesPanel;
    Tfr_orgInfoDetails* Requisites;
    TmkPanelKladr* AddressPanel;

private:
    void SetUrist(bool value);
    bool legalEntity_ = false;
    bool syncing_ = false;
};

class Tfr_n_ContactData2 : public vcl::TFrame {
public:
    explicit Tfr_n_ContactData2(vcl::TComponent* owner);
    ~Tfr_n_ContactData2() override;
    data::TDataSource* dsMain;
};

class Tfr_n_ContactData3 : public vcl::TFrame {
public:
    explicit Tfr_n_ContactData3(vcl::TComponent* owner);
    ~Tfr_n_ContactData3() override;
    data::TDataSource* dsMain;
};

class Tmk_ClientInfo_MenuPages : public Tfr_mkCatalogPages {
public:
    static constexpr vcl::TColor MissingColour = 13092862;
    static constexpr vcl::TColor FilledColour = vcl::clWhite;
    static constexpr const char* kDopsServicesParam = "29319BD6-CDDE-4E67-913E-7E394BE0ECF3";

    explicit Tmk_ClientInfo_MenuPages(vcl::TComponent* owner);
    ~Tmk_ClientInfo_MenuPages() override;

    int UserId = 0;
    std::string ClientId, ClinicId;
    TmkS_CustomFormPanel* HostPanel = nullptr;
    vcl::TControl* RefreshButton1 = nullptr;
    vcl::TControl* RefreshButton2 = nullptr;

    const std::string& FormCaption() const { return formCaption_; }
    void SetFormCaption(const std::string& text);
    const std::string& TableName() const { return tableName_; }
    void SetTableName(const std::string& name) { tableName_ = name; }

    void Start();
    void OpenSelectedPage();
    void LoadClient();
    void LoadReferenceLists();
    void SyncPersonKind();
    void Save();

    virtual void CreatePageFrame(const std::string& pageId, Tmk_Page& page);
    virtual void ActivatePage(Tmk_Page&) {}
    virtual void SetupMenuTable();
    virtual void LoadRequiredFields();

    bool CheckRequiredFields();
    void MarkRequiredFields();
    void ReferenceKeyUp(vcl::TObject* sender, int& key, vcl::TShiftState shift);
    void EditReferenceBook(const std::string& table, bool flag);

    // The table of a reference combo box's Tag that F3 edits ("" when none).
    static std::string ReferenceTableOfTag(int tag);

    data::TClientDataSet& ClientRow() { return *client_; }
    data::TDataSource& ClientSource() { return *clientSource_; }
    TvxDataTreeView& MenuTree() { return *tree_; }
    Tmk_Pages& Pages() { return pages_; }
    Tmk_Spraves& Spraves() { return spraves_; }
    const std::vector<std::string>& RequiredFields() const { return required_; }
    const std::vector<std::string>& MissingFields() const { return missing_; }

private:
    void BindReferenceBoxes(vcl::TFrame& frame, bool f3, bool guarded);
    void RunAndShow(const std::string& batch);
    std::string formCaption_, tableName_ = "repl_Clients";
    std::vector<std::string> required_, missing_;
    std::unique_ptr<data::TClientDataSet> client_;
    std::unique_ptr<data::TDataSource> clientSource_;
    TvxDataTreeView* tree_ = nullptr;
    vcl::TImageList* images_ = nullptr;
    Tmk_Pages pages_;
    Tmk_Spraves spraves_;
};

} // namespace common
