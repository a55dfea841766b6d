#pragma once
// The imports of services from a spreadsheet read through "Excel.Application" (first worksheet, row 1 a
// header): the rows go into a staging table shared by all workstations, and a stored procedure turns them
// into price-list data.
//
//   Tfr_tmp_importservices             "Импорт данных" of the price list: tmp_price_serv (group, code,
//                                       name, price) -> pr_import_services (after pr_serv_close_all_serv)
//   T_mkImportStorServices             the services of an outside organisation: tmp_price_serv ->
//                                       prsxum_ImportStorServicesFromXLS
//   T_mkImportUniversalLaboratServices a supplier's laboratory services into one group: tmp_price_serv_lab
//                                       (code, name, price, margin) -> prsxum_ImportStorServicesLabFromXLS
//
// One import per staging table at a time (the lock of SpreadsheetImport.h). Prices are read as numbers,
// texts with a decimal comma or point; a row whose price is a text that is no number is left out (the
// price list's import logs it). Errors of the final procedures are shown.

#include "common/foundation/SpreadsheetImport.h"
#include "common/frames/Tfr_listSystemModuls.h"

#include "vcl/Forms.h"

#include <memory>
#include <string>

namespace data {
class TClientDataSet;
class TDataSource;
} // namespace data
namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TCheckBox;
class TMemo;
class TStringGrid;
class TcxDateEdit;
class TcxDBLookupComboBox;
class TRzToolButton;
} // namespace vcl

namespace steward {

class Tfr_tmp_importservices : public vcl::TFrame {
public:
    explicit Tfr_tmp_importservices(vcl::TComponent* owner);
    ~Tfr_tmp_importservices() override;

    remote::TCustomRemoteServer* RemoteServer() const { return remoteServer_; }
    void SetRemoteServer(remote::TCustomRemoteServer* server);
    std::string Login;

    // "Загрузить excel файл с ценами": the open-file dialog, then ReadFile.
    void LoadFile();
    void ReadFile(const std::string& file);
    // "Внести в прайс".
    void ImportIntoPrice();
    // A message as the new first line of the log.
    void AddLog(const std::string& text);

    vcl::TRzToolButton* btnLoad;
    vcl::TRzToolButton* btnImport;
    vcl::TStringGrid* sgPreview;
    vcl::TMemo* memoLog;
    vcl::TcxDateEdit* deStart;
    vcl::TCheckBox* cbCloseAll;
    vcl::TcxDateEdit* deClose;
    const std::string& FileName() const { return fileName_; }

private:
    std::string Clinic();
    std::unique_ptr<remote::TCustomRemoteServer> ownServer_;
    remote::TCustomRemoteServer* remoteServer_ = nullptr;
    std::unique_ptr<common::TmySQL_Work> worker_;
    std::unique_ptr<common::TImportWorkbook> excel_;
    std::unique_ptr<common::TImportLock> lock_;
    std::string fileName_;
};

class T_mkImportStorServices : public common::Tfr_listSystemModuls {
public:
    explicit T_mkImportStorServices(vcl::TWinControl* owner);
    ~T_mkImportStorServices() override;

    std::string IdOrg;
    std::string NameOrg;

    // "Открыть файл XLS": the open-file dialog, then ReadFile.
    void OpenFile();
    void ReadFile(const std::string& file);
    // "Импортировать данные".
    virtual void ImportData();

    vcl::TRzToolButton* btnOpenFile;
    vcl::TRzToolButton* btnImport;

protected:
    // The laboratory layout: columns B..E into code, name, price and margin of tmp_price_serv_lab.
    T_mkImportStorServices(vcl::TWinControl* owner, bool laboratory);
    bool TakeLock();
    void ReleaseLock();
    void ShowWorkerErrors();
    std::string StagingTable() const { return laboratory_ ? "tmp_price_serv_lab" : "tmp_price_serv"; }

private:
    void AddToolButtons();
    bool laboratory_;
    std::unique_ptr<common::TImportWorkbook> excel_;
    std::unique_ptr<common::TImportLock> lock_;
    std::string fileName_;
};

class T_mkImportUniversalLaboratServices : public T_mkImportStorServices {
public:
    explicit T_mkImportUniversalLaboratServices(vcl::TWinControl* owner);
    ~T_mkImportUniversalLaboratServices() override;

    void LoadParameters();
    void ImportData() override;

    // the parameter frame's row and look-ups
    data::TClientDataSet* clPardataSee;
    data::TClientDataSet* clspGroupServs;
    data::TClientDataSet* clspStorOrgs;
    vcl::TcxDBLookupComboBox* lcbGroup;
    vcl::TcxDBLookupComboBox* lcbSupplier;

private:
    std::unique_ptr<data::TClientDataSet> params_, groups_, orgs_;
    std::unique_ptr<data::TDataSource> paramsSource_, groupsSource_, orgsSource_;
};

} // namespace steward
