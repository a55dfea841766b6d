#pragma once
// The summary report settings page of the system settings window (Tfr_SettingsOfSvodReport.vfm): what
// the clinic's daily summary reports count, in three tabs.
//
// - TSvodReportPokasInClinic, TSvodReport_GroupServices: the standard indicators and the service groups
//   of the laboratory figure with their activity in the current clinic; a double click switches the
//   row's activity through the database and reads the list again at its row; active rows are green.
// - TSvodReportUsersPokasLinkClinic: the user-defined indicators with their service category in the
//   clinic. "Новый" links an indicator without a link (TmkPanel_SvodReportEditUsersPokasInClinic, the
//   category chosen from the clinic's service categories), "Редактировать" edits an existing link;
//   nothing is deleted. Its settings button opens TmkPanel_SvodReportUsersPokas with the list of all
//   user-defined indicators (TSvodReportUsersPokas, edited in Tfr_edit_svodReportUserPok.vfm).
//
// New rows get a GUID of the server's before they are written by the tables' generic procedures.

#include "common/foundation/FormPanel.h"
#include "common/frames/Tfr_listSystemModuls.h"

#include <functional>
#include <memory>
#include <string>

namespace common {
class Tmks_DBLookUpEdit;
}
namespace vcl {
class TRzPageControl;
class TRzTabSheet;
} // namespace vcl

namespace steward {

// A list whose rows a double click switches on and off in the current clinic.
class TSvodReportActivityList : public common::Tfr_listSystemModuls {
public:
    static constexpr unsigned kActiveColor = 0x95FD9A;         // 154, 253, 149
    static constexpr unsigned kActiveSelectedColor = 0x04CA0E; // 14, 202, 4
    void LoadData() override;
    // The row's switch (when its key is not null), then the list again at its row.
    void ToggleRow();
    void GridGetCellParams(vcl::TObject* Sender, vcl::TColumnEh* Column, vcl::TFont& AFont, vcl::TColor& Background,
                           unsigned State) override;

protected:
    TSvodReportActivityList(vcl::TWinControl* owner, std::string listProcedure, std::string keyField,
                            std::string keyDeclaration, std::string toggleCall);

private:
    std::string listProcedure_, keyField_, keyDeclaration_, toggleCall_;
};

class TSvodReportPokasInClinic : public TSvodReportActivityList {
public:
    explicit TSvodReportPokasInClinic(vcl::TWinControl* owner);
    void ToggleIndicator() { ToggleRow(); }
};

class TSvodReport_GroupServices : public TSvodReportActivityList {
public:
    explicit TSvodReport_GroupServices(vcl::TWinControl* owner);
    void ToggleGroup() { ToggleRow(); }
};

class Tfr_edit_svodReportUserPok : public vcl::TFrame {
public:
    explicit Tfr_edit_svodReportUserPok(vcl::TComponent* owner);
    void SetDataSource(data::TDataSource* source);
};

class TSvodReportUsersPokas : public common::Tfr_listSystemModuls {
public:
    explicit TSvodReportUsersPokas(vcl::TWinControl* owner);
    ~TSvodReportUsersPokas() override;
    Tfr_edit_svodReportUserPok* Editor;
    // Called after an indicator was written.
    std::function<void()> OnSaved;
    // 1: a new indicator, 2: the selected one; 3 deletes nothing.
    void EditRecord(int mode) override;
    void AfterInsertSaved() override;
    void AfterEditSaved() override;

private:
    void Prepare(const std::string& key);
    std::unique_ptr<data::TDataSource> editSource_;
};

class TmkPanel_SvodReportUsersPokas : public common::TmkS_CustomFormPanel {
public:
    explicit TmkPanel_SvodReportUsersPokas(vcl::TWinControl* owner);
    TSvodReportUsersPokas* List;
};

class TSvodReportUsersPokasLinkClinic;

// The category of an indicator in the clinic; "ОК" and "Применить" write the link row.
class TmkPanel_SvodReportEditUsersPokasInClinic : public common::TmkS_CustomFormPanel {
public:
    TmkPanel_SvodReportEditUsersPokasInClinic(vcl::TWinControl* owner, TSvodReportUsersPokasLinkClinic& links);
    ~TmkPanel_SvodReportEditUsersPokasInClinic() override;
    common::Tmks_DBLookUpEdit* Category;
    data::TClientDataSet& Categories() { return *categories_; }
    // Binds the editor to the edited link row.
    void Bind(data::TClientDataSet* row);
    void AfterOk() override;
    void DoApply() override;
    void DoCancel() override;

private:
    TSvodReportUsersPokasLinkClinic& links_;
    std::unique_ptr<data::TClientDataSet> categories_;
    std::unique_ptr<data::TDataSource> categoriesSource_, rowSource_;
};

class TSvodReportUsersPokasLinkClinic : public common::Tfr_listSystemModuls {
public:
    explicit TSvodReportUsersPokasLinkClinic(vcl::TWinControl* owner);
    ~TSvodReportUsersPokasLinkClinic() override;
    TmkPanel_SvodReportEditUsersPokasInClinic* EditPanel;
    TmkPanel_SvodReportUsersPokas* IndicatorsPanel;
    void LoadData() override;
    // 1: a link for an indicator without one, 2: the indicator's link; 3 deletes nothing.
    void EditRecord(int mode) override;
    // The indicators' panel, its list loaded.
    void ShowUserIndicators();
};

class Tfr_SettingsOfSvodReport : public vcl::TFrame {
public:
    explicit Tfr_SettingsOfSvodReport(vcl::TComponent* owner);
    ~Tfr_SettingsOfSvodReport() override;
    vcl::TRzPageControl* RzPageControl1;
    vcl::TRzTabSheet *tsIndicators, *tsGroups, *tsUserIndicators;
    common::TmySQL_Work* SQLWork; // owned; the settings window sets its server
    TSvodReportPokasInClinic* Indicators;
    TSvodReport_GroupServices* Groups;
    TSvodReportUsersPokasLinkClinic* UserIndicators;
    // Each list gets the executor's server and is loaded.
    void LoadAll();
};

} // namespace steward
