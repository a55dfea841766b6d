#pragma once
// Tfr_import_materials: the import of a price list of materials from a spreadsheet. The first worksheet's
// rows after the heading (group, code, name, unit, price) go into the staging table tmp_price_mat and
// are shown for checking; "Внести в прайс" then lets pr_import_price_materials take them into the
// catalogue under the chosen price category. The catalogue and the older catalogue open it in a window
// "Импорт данных по материалам".
//
// Reading and importing take the staging table's lock (SpreadsheetImport.h): while another workstation
// holds it, both are refused with a message naming the holder and the staged rows stay as they are. A
// price is read as a number (a decimal comma or point, a text cut at "руб"); a price that is no number is
// logged with its row and the row is left out. Errors go to the log, newest line first, and the final
// procedure's errors are shown as well.

#include "vcl/Forms.h"
#include "vcl/Graphics.h"

#include <functional>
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
class TDBGridEh;
class TMemo;
class TProgressBar;
class TRzToolButton;
class TcxDBLookupComboBox;
} // namespace vcl

namespace common {

class TmySQL_Work;
class TImportLock;
class TImportWorkbook;

class Tfr_import_materials : public vcl::TFrame {
public:
    explicit Tfr_import_materials(vcl::TComponent* owner);
    ~Tfr_import_materials() override;

    remote::TCustomRemoteServer* RemoteServer() const { return remoteServer_; }
    void SetRemoteServer(remote::TCustomRemoteServer* server);
    TmySQL_Work& Work() { return *work_; }
    std::string Login; // named in the lock while this window holds the staging table

    // The empty category choice and the categories; the opener calls it before showing the window.
    void LoadLists();
    // "Загрузить excel файл с ценами на материалы": the open-file dialog, then ReadFile.
    void LoadFile();
    // The file remembered and read into the staging table and the preview.
    void ReadFile(const std::string& file);
    void ReadWorkbook();
    // True when the staged rows may be imported (no empty unit, no empty group).
    bool CheckData();
    void ImportPrice();
    // "Внести в прайс".
    void ImportIntoPrice();
    // A message as the new first line of the log.
    void AddLog(const std::string& text);
    // The background of the preview's current row's cell of the field: red for an empty unit or group.
    vcl::TColor CellColor(const std::string& field, vcl::TColor base) const;
    const std::string& FileName() const { return fileName_; }

    vcl::TRzToolButton* btnLoad = nullptr;   // "Загрузить excel файл с ценами на материалы"
    vcl::TRzToolButton* btnImport = nullptr; // "Внести в прайс"
    vcl::TcxDBLookupComboBox* lcbCategory = nullptr; // "Указать категорию цены"
    vcl::TDBGridEh* Grid = nullptr;
    vcl::TProgressBar* Progress = nullptr;
    vcl::TMemo* memoLog = nullptr;
    data::TClientDataSet* clsded = nullptr;        // the category choice (idCategor)
    data::TClientDataSet* clTabCategors = nullptr; // the price categories
    data::TClientDataSet* cltmpprmatse = nullptr;  // the preview

private:
    remote::TCustomRemoteServer* remoteServer_ = nullptr;
    std::unique_ptr<TmySQL_Work> work_;
    std::unique_ptr<data::TClientDataSet> choice_, categories_, preview_;
    std::unique_ptr<data::TDataSource> choiceSource_, categoriesSource_, previewSource_;
    std::unique_ptr<TImportWorkbook> excel_;
    std::unique_ptr<TImportLock> lock_;
    std::string fileName_;
};

// The window "Импорт данных по материалам" (centred on the main form) holding the import over the server
// for the login, its lists loaded, shown through show.
int OpenMaterialsImport(vcl::TComponent* owner, remote::TCustomRemoteServer* server, const std::string& login,
                        const std::function<int(vcl::TForm&)>& show);

} // namespace common
