#pragma once
// Cash register groups ("Настройка Услуги - ККМ" of the price list): named groups of the clinic that bind
// one register model and one stock to a list of services.
//   Tmkp_panelFirmaGroups          "Список групп Услуги - ККМ" with the groups (Tmk_FirmaGroups): new and
//                                  edited rows through the edit panel Tfr_edit_FirmaGroupsKKM and the
//                                  list's row editor, delete after a question
//   Tmkp_panelFirmaGroupsServices  "Установка списка услуг": the services of one group on the left
//                                  (Tmk_FirmaGroups_Services; Delete removes one after a question) and the
//                                  clinic's services found by name on the right (Tmk_panelFindServices
//                                  over Tmk_Find_Services; Enter adds the found service to the group)

#include "common/foundation/FormPanel.h"
#include "common/frames/Tfr_listSystemModuls.h"

#include "vcl/Forms.h"

#include <memory>
#include <string>

namespace data {
class TClientDataSet;
class TDataSource;
} // namespace data
namespace vcl {
class TEdit;
class TImageList;
class TcxDBTextEdit;
class TcxDBLookupComboBox;
} // namespace vcl

namespace steward {

class Tmkp_panelFirmaGroupsServices;

// The edit panel's content: "Наименование группы", "Выбор ККМ" (the models) and "Выбор Склада" (the stocks).
class Tfr_edit_FirmaGroupsKKM : public vcl::TFrame {
public:
    Tfr_edit_FirmaGroupsKKM(vcl::TComponent* owner, data::TDataSource* row, data::TDataSource* models,
                            data::TDataSource* stocks);
    ~Tfr_edit_FirmaGroupsKKM() override;
    vcl::TcxDBTextEdit* edName;
    vcl::TcxDBLookupComboBox* lcbKKM;
    vcl::TcxDBLookupComboBox* lcbStock;
};

class Tmk_FirmaGroups : public common::Tfr_listSystemModuls {
public:
    explicit Tmk_FirmaGroups(vcl::TWinControl* owner);
    ~Tmk_FirmaGroups() override;
    std::string ClinicKey;
    // The clinic's register models (under "dscljfgdbgs") and stocks (under "dsclListStocksdf").
    void LoadModels();
    void LoadStocks();
    void PrepareLoadSQL() override;
    void SetupGrid() override;
    // 1 new, 2 edit (the edit panel, saved through the list's row editor), 3 delete after the question.
    void EditRecord(int mode) override;
    // The module-settings button: the services of the current group in their panel.
    void OpenGroupServices();
    data::TClientDataSet* clModels;
    data::TClientDataSet* clStocks;
    Tfr_edit_FirmaGroupsKKM* Editor = nullptr;
    Tmkp_panelFirmaGroupsServices* ServicesPanel = nullptr;

private:
    std::unique_ptr<data::TClientDataSet> models_, stocks_;
    std::unique_ptr<data::TDataSource> modelsSource_, stocksSource_;
};

class Tmkp_panelFirmaGroups : public common::TmkS_CustomFormPanel {
public:
    explicit Tmkp_panelFirmaGroups(vcl::TWinControl* owner);
    Tmk_FirmaGroups* List = nullptr;
    // The clinic of the groups and of a group's services.
    void SetClinic(const std::string& key);
};

// The services of one group: "Наименование услуги"; Delete removes the current one after a question.
class Tmk_FirmaGroups_Services : public common::Tfr_listSystemModuls {
public:
    explicit Tmk_FirmaGroups_Services(vcl::TWinControl* owner);
    std::string ClinicKey;
    std::string GroupKey;
    void PrepareLoadSQL() override;
    void SetupGrid() override;
    void DeleteCurrent();
};

// The clinic's services whose name holds the search text; a service not in force today shows the
// inactive mark in the column SSGE.
class Tmk_Find_Services : public common::Tfr_listSystemModuls {
public:
    explicit Tmk_Find_Services(vcl::TWinControl* owner);
    std::string SearchText;
    void PrepareLoadSQL() override;
    void SetupGrid() override;
    // The current row is not in force today.
    bool RowInactive() const;
    vcl::TImageList* MarkImages = nullptr;
};

// The search box "Поиск" on a grey strip over the found services; Enter searches.
class Tmk_panelFindServices : public vcl::TFrame {
public:
    explicit Tmk_panelFindServices(vcl::TWinControl* owner);
    void Search(const std::string& text);
    vcl::TEdit* edSearch;
    Tmk_Find_Services* List;
};

// "Назначенные услуги" beside "Выбор услуг".
class Tfr_editFirmaGroupServices : public vcl::TFrame {
public:
    explicit Tfr_editFirmaGroupServices(vcl::TWinControl* owner);
    // Enter in the found list: the found service joins the group (nothing without its key).
    void AddFoundService();
    Tmk_FirmaGroups_Services* Assigned;
    Tmk_panelFindServices* Find;
};

class Tmkp_panelFirmaGroupsServices : public common::TmkS_CustomFormPanel {
public:
    explicit Tmkp_panelFirmaGroupsServices(vcl::TWinControl* owner);
    Tfr_editFirmaGroupServices* Editor = nullptr;
};

} // namespace steward
