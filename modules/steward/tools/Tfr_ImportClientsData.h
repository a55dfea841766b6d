#pragma once
// Tfr_ImportClientsData: clients with their animals read from a workbook through "Excel.Application"
// (first worksheet, row 1 a header), shown in a grid and written row by row into tmp_import_dataV1
// through the generic row insert (cells 1 to 17 as text, a new GUID per row). The price list's
// "Импорт данных" opens it (the hook this library registers). The file is chosen in the open dialog,
// "W:\vypiska\mbasa.xls" offered first; every press of "Открыть" imports the whole file again; rows the
// database refuses are logged as they come and told at the end. The log's newest line is at the top.

#include "vcl/Forms.h"

#include <memory>
#include <string>
#include <vector>

namespace common {
class TImportWorkbook;
class TmySQL_Work;
} // namespace common
namespace data {
class TClientDataSet;
}
namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TButton;
class TMemo;
class TOpenDialog;
class TProgressBar;
class TStringGrid;
} // namespace vcl

namespace steward {

class Tfr_ImportClientsData : public vcl::TFrame {
public:
    explicit Tfr_ImportClientsData(vcl::TComponent* owner);
    ~Tfr_ImportClientsData() override;

    static constexpr const char* kDefaultFile = "W:\\vypiska\\mbasa.xls";

    vcl::TButton* RzButton1; // "Открыть"
    vcl::TProgressBar* rzPB1;
    vcl::TStringGrid* SG1;
    vcl::TMemo* rzM1;
    vcl::TOpenDialog* rzOD1;
    data::TClientDataSet* clData;
    common::TmySQL_Work& Work() { return *work_; }

    void OpenImportTable();
    // "Открыть": the file chosen, then imported.
    void RzButton1Click();
    void ImportFile(const std::string& file);
    void Log(const std::string& text);
    // The sheet rows numbers the database refused in the last import.
    const std::vector<int>& RefusedRows() const { return refused_; }

private:
    void ReadRows();
    bool InsertRow(const std::vector<std::string>& values);
    std::unique_ptr<common::TmySQL_Work> work_;
    std::unique_ptr<common::TImportWorkbook> excel_;
    std::string fileName_;
    std::vector<int> refused_;
};

// Places the import in a modal form centred on the main form over the server, prepares its table and shows
// it (the price list's "Импорт данных").
void ShowClientImport(remote::TCustomRemoteServer* server);

} // namespace steward
