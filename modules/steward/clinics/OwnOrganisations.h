#pragma once
// The own organisations (legal entities) of the chain and the bank terminals of a clinic: the catalogue
// Tmy_SettingsListOrgs with its editor Tfrm_EditOrgData, the picker Tmy_CheckListOrgs, the clinic's
// organisations Tmy_ListSelfOrgs and its terminals Tmy_ListTerminals with their editor Tfr_editTermClin.
// Each list is one class in two builds: TListBuild::Requisites on the tabs of the clinic requisites
// editor, TListBuild::Pages on the clinic settings pages (wider name columns; the terminals with the
// column "default " and the pop-up item "Установить по умолчанию").
//
// Every change runs one batch that declares its variables, assigns them as quoted literals and executes
// one procedure (the procedures own the rules); the collected errors are offered and the list is read
// again in any case. Rows of the catalogue and of the terminals are written by the list frame's save.

#include "common/frames/Tfr_listSystemModuls.h"

#include <memory>
#include <string>

namespace data {
class TDataSource;
}
namespace vcl {
class TcxDBCheckBox;
class TcxDBTextEdit;
class TMenuItem;
class TPopupMenu;
class TRzToolButton;
} // namespace vcl

namespace steward {

enum class TListBuild { Requisites, Pages };

// The requisites of an own organisation, page "Основное" (Tfrm_EditOrgData.vfm).
class Tfrm_EditOrgData : public vcl::TFrame {
public:
    explicit Tfrm_EditOrgData(vcl::TComponent* owner);
    void SetDataSource(data::TDataSource* source);
};

// A terminal's name, registration number and comment (Tfr_editTermClin.vfm).
class Tfr_editTermClin : public vcl::TFrame {
public:
    explicit Tfr_editTermClin(vcl::TComponent* owner);
    void SetDataSource(data::TDataSource* source);
};

class Tmy_SettingsListOrgs : public common::Tfr_listSystemModuls {
public:
    Tmy_SettingsListOrgs(vcl::TWinControl* owner, TListBuild build = TListBuild::Requisites);
    ~Tmy_SettingsListOrgs() override;
    Tfrm_EditOrgData* Editor;
    void LoadData() override;
    void EditRecord(int mode) override;

private:
    void PrepareEdit(const std::string& key);
    std::unique_ptr<data::TDataSource> editSource_;
};

class Tmy_CheckListOrgs : public common::Tfr_listSystemModuls {
public:
    Tmy_CheckListOrgs(vcl::TWinControl* owner, TListBuild build = TListBuild::Requisites);
    void LoadData() override;
};

class Tmy_ListSelfOrgs : public common::Tfr_listSystemModuls {
public:
    Tmy_ListSelfOrgs(vcl::TWinControl* owner, TListBuild build = TListBuild::Requisites);
    std::string IdGlobalClinic; // the clinic (the pages' build sets it; the editor's takes its executor's)
    Tmy_CheckListOrgs* Picker;
    vcl::TRzToolButton* btnSettings; // "Настройка"
    void LoadData() override;
    void EditRecord(int mode) override;
    // Enter in the picker: links its current organisation, then reads the clinic's list again.
    void LinkPicked();
    // "Настройка": the catalogue in a modal form "Настройки".
    void OpenCatalogue();
    // The catalogue's form while it is shown (tests), null otherwise.
    vcl::TCustomForm* CatalogueForm() const { return catalogueForm_; }

private:
    std::string Clinic() const;
    TListBuild build_;
    vcl::TCustomForm* catalogueForm_ = nullptr;
};

class Tmy_ListTerminals : public common::Tfr_listSystemModuls {
public:
    Tmy_ListTerminals(vcl::TWinControl* owner, TListBuild build = TListBuild::Requisites);
    ~Tmy_ListTerminals() override;
    std::string IdGlobalClinic;
    Tfr_editTermClin* Editor;
    vcl::TPopupMenu* pmTerminals = nullptr;  // the pages' build only
    vcl::TMenuItem* miSetDefault = nullptr;  // "Установить по умолчанию"
    void LoadData() override;
    void EditRecord(int mode) override;
    void SetDefaultTerminal();

private:
    std::unique_ptr<data::TDataSource> editSource_;
};

} // namespace steward
