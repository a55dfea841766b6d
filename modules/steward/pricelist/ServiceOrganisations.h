#pragma once
// Services of outside organisations, on the list frame:
//   T_mkListOrgServices         the outside services linked to one service ("Услуги" of the service
//                               editor); its edit panel holds the search Tfr_listStorOrgServ, where Enter
//                               links the found service unless it is closed; "Удалить" unlinks
//   T_mkSettingsOfOrgServices   the organisations ("Настройка"), edited by the generic table editor
//   T_mkSettingOrgListServices  the services of one organisation ("Услуги" of the organisations), with
//                               "Импорт услуг из файла" (T_mkImportStorServices)

#include "common/frames/Tfr_listSystemModuls.h"

#include <functional>
#include <memory>
#include <string>

namespace data {
class TClientDataSet;
class TDataSource;
} // namespace data
namespace vcl {
class TDBGridEh;
class TEdit;
class TRzToolButton;
class TForm;
} // namespace vcl

namespace steward {

// The modal windows the lists open go through this (tests answer them); the default shows them modally.
using ShowWindowHook = std::function<int(vcl::TForm&)>;

class Tfr_listStorOrgServ : public vcl::TFrame {
public:
    explicit Tfr_listStorOrgServ(vcl::TComponent* owner);
    ~Tfr_listStorOrgServ() override;
    common::TmySQL_Work& SQLWork() { return *worker_; }
    void FindServices(const std::string& text);
    vcl::TEdit* edFind;
    vcl::TDBGridEh* DBGridEh1;
    data::TClientDataSet* clListOrgservs;

private:
    std::unique_ptr<common::TmySQL_Work> worker_;
    std::unique_ptr<data::TClientDataSet> results_;
    std::unique_ptr<data::TDataSource> source_;
};

class T_mkListOrgServices : public common::Tfr_listSystemModuls {
public:
    explicit T_mkListOrgServices(vcl::TWinControl* owner);
    ~T_mkListOrgServices() override;
    void SetGlIdService(const std::string& id) { glIdService_ = id; }
    const std::string& GlIdService() const { return glIdService_; }
    void LoadData() override;
    void EditRecord(int mode) override;
    // Enter in the search results: the current result linked to the service.
    void SearchKeyUp(int key);
    // "Настройка": the organisations.
    void ShowOrganisations();
    void GridGetCellParams(vcl::TObject* Sender, vcl::TColumnEh* Column, vcl::TFont& AFont, vcl::TColor& Background,
                           unsigned State) override;
    static constexpr vcl::TColor kAttentionColor = static_cast<vcl::TColor>(0x8080FF);
    Tfr_listStorOrgServ* Search;
    vcl::TRzToolButton* btnSettings;
    ShowWindowHook ShowWindow;

private:
    std::string glIdService_;
};

class T_mkSettingsOfOrgServices : public common::Tfr_listSystemModuls {
public:
    explicit T_mkSettingsOfOrgServices(vcl::TWinControl* owner);
    ~T_mkSettingsOfOrgServices() override;
    void LoadData() override;
    // "Услуги": the services of the current organisation.
    void ShowServices();
    vcl::TRzToolButton* btnServices;
    ShowWindowHook ShowWindow;
};

class T_mkSettingOrgListServices : public common::Tfr_listSystemModuls {
public:
    explicit T_mkSettingOrgListServices(vcl::TWinControl* owner);
    ~T_mkSettingOrgListServices() override;
    std::string IdOrg;
    std::string NameOrg;
    void LoadData() override;
    void EditRecord(int mode) override;
    // "Импорт услуг из файла".
    void ShowImport();
    vcl::TRzToolButton* btnImport;
    ShowWindowHook ShowWindow;
};

} // namespace steward
