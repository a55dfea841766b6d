#include "modules/steward/tools/Tfr_ImportClientsData.h"

#include "modules/steward/pricelist/PriceListHooks.h"

#include "common/foundation/SpreadsheetImport.h"
#include "common/foundation/TmySQL_Work.h"

#include "com/Dispatch.h"
#include "data/TClientDataSet.h"
#include "os/Paths.h"
#include "rtl/Exception.h"
#include "rtl/Strings.h"
#include "rtl/TStringList.h"
#include "vcl/ComCtrls.h"
#include "vcl/DataComponents.h"
#include "vcl/Dialogs.h"
#include "vcl/FormFile.h"
#include "vcl/Grids.h"
#include "vcl/StdCtrls.h"

#include <exception>

namespace steward {

namespace {

// The table's fields in the order of the sheet's cells 1 to 17.
const char* const kFields[17] = {"fio", "tel", "petvid", "shortname", "dtr", "v1", "v2",  "v3", "v4",
                                 "v5",  "v6",  "v7",     "v8",        "v9",  "v10", "v11", "v12"};

// A chosen file that exists: a native path, or a workstation path such as the default "W:\..." (the
// spreadsheet program reads both).
bool FileFound(const std::string& file) {
    if (common::ImportFileExists(file)) return true;
    return file.size() > 2 && file[1] == ':' && os::FileExists(file);
}

std::string MessageOf(const std::exception& e) {
    if (auto* r = dynamic_cast<const rtl::Exception*>(&e)) return r->Message();
    return e.what();
}

} // namespace

Tfr_ImportClientsData::Tfr_ImportClientsData(vcl::TComponent* owner)
    : vcl::TFrame(owner), work_(std::make_unique<common::TmySQL_Work>(nullptr)) {
    vcl::ReadFormFile(*this, "Tfr_ImportClientsData.vfm");
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(owner)) {
        form->SetWidth(Width() + 30);
        form->SetHeight(Height() + 30);
    }
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    SetAlign(vcl::alClient);
    RzButton1 = vcl::FindAs<vcl::TButton>(*this, "RzButton1");
    rzPB1 = vcl::FindAs<vcl::TProgressBar>(*this, "rzPB1");
    SG1 = vcl::FindAs<vcl::TStringGrid>(*this, "SG1");
    rzM1 = vcl::FindAs<vcl::TMemo>(*this, "rzM1");
    rzOD1 = vcl::FindAs<vcl::TOpenDialog>(*this, "rzOD1");
    clData = &vcl::FindAs<vcl::TClientDataSetComponent>(*this, "clData")->DataSet();
    RzButton1->OnClick = [this](vcl::TObject*) { RzButton1Click(); };
    excel_ = std::make_unique<common::TImportWorkbook>(); // warns when Excel cannot be started
}

Tfr_ImportClientsData::~Tfr_ImportClientsData() = default; // Excel is told to quit

void Tfr_ImportClientsData::Log(const std::string& text) {
    rzM1->Lines().Insert(0, text);
}

void Tfr_ImportClientsData::OpenImportTable() {
    work_->OpenQuery("select top 1 * from [dbo].[tmp_import_dataV1]\r\nwhere [idrec] is null;", "dscvfbfds1sd", *clData);
    work_->ShowErrors();
    work_->TableName = "tmp_import_dataV1";
    work_->SetDefaultDataSet(clData);
}

void Tfr_ImportClientsData::RzButton1Click() {
    rzOD1->SetFileName(fileName_.empty() ? kDefaultFile : fileName_);
    if (!rzOD1->Execute()) return;
    ImportFile(rzOD1->FileName());
}

void Tfr_ImportClientsData::ImportFile(const std::string& file) {
    if (!FileFound(file)) return;
    fileName_ = file;
    try {
        Log("Открываем файл " + file);
        Log("Чтение данных с листа.");
        ReadRows();
    } catch (const std::exception& e) {
        Log(MessageOf(e));
    }
}

void Tfr_ImportClientsData::ReadRows() {
    refused_.clear();
    OpenImportTable();
    std::shared_ptr<com::IDispatchObject> sheet;
    try {
        sheet = excel_->OpenFirstSheet(fileName_);
    } catch (const std::exception& e) {
        Log(common::kImportSheetError + MessageOf(e));
    }
    if (!sheet) throw rtl::Exception("Лист книги не прочитан: строки не посчитаны");
    const int rows = common::TImportWorkbook::RowCount(*sheet);
    // the header and every row of the sheet, the number and the 17 cells
    SG1->SetRowCount(rows > 1 ? rows : 2);
    SG1->SetColCount(18);
    rzPB1->SetPosition(0);
    const char* captions[] = {"№ п.п.", "Фамилия И.О.", "Телефон", "Вид", "Кличка", "Дата рождения"};
    for (int c = 0; c < 6; ++c) SG1->SetCells(c, 0, captions[c]);
    if (rows <= 1) return;
    int written = 0;
    for (int r = 2; r <= rows; ++r) {
        try {
            rzPB1->SetPosition(r * 100 / rows);
            vcl::Application->ProcessMessages();
            rzPB1->Show();
            std::vector<std::string> values(17);
            for (int c = 0; c < 17; ++c) {
                try {
                    values[c] = common::ImportCellText(common::TImportWorkbook::Cell(*sheet, r, c + 1));
                } catch (const std::exception&) {
                    values[c].clear();
                }
            }
            try {
                SG1->SetCells(0, r - 1, std::to_string(r - 1));
            } catch (const std::exception& e) {
                Log(std::to_string(r) + "->" + MessageOf(e));
            }
            for (int c = 0; c < 17; ++c) {
                try {
                    SG1->SetCells(c + 1, r - 1, values[c]);
                } catch (const std::exception&) {
                }
            }
            if (InsertRow(values))
                ++written;
            else
                refused_.push_back(r);
        } catch (const std::exception& e) {
            Log(std::to_string(r) + "->" + MessageOf(e));
        }
    }
    Log("Записано строк: " + std::to_string(written) + " из " + std::to_string(rows - 1));
    if (!refused_.empty()) {
        std::string list;
        for (int r : refused_) list += (list.empty() ? "" : ", ") + std::to_string(r);
        Log("Не записаны строки листа: " + list);
        vcl::MessageDlg("Не записано строк: " + std::to_string(refused_.size()) + " (строки листа " + list +
                            "). Ошибки базы данных - в журнале.",
                        vcl::mtWarning, vcl::mbOK);
    }
}

bool Tfr_ImportClientsData::InsertRow(const std::vector<std::string>& values) {
    clData->Append();
    clData->FieldByName("idrec").SetAsString(work_->NewGUID());
    for (int c = 0; c < 17; ++c) clData->FieldByName(kFields[c]).SetAsString(values[c]);
    clData->Post();
    const int before = work_->Errors().Count();
    work_->ExecSQLCollect(work_->GetInsertSQLUniversal());
    clData->UndoLastChange(true); // the dataset stays empty
    const int added = work_->Errors().Count() - before;
    if (added <= 0) return true;
    // the message is inserted first and its batch above it
    const std::string error = work_->Errors().Strings(added - 1);
    Log("Строка не записана: " + rtl::Trim(error.substr(0, error.find('\r'))));
    return false;
}

void ShowClientImport(remote::TCustomRemoteServer* server) {
    vcl::TForm form(nullptr);
    form.SetCaption("Импорт данных");
    form.SetPosition(vcl::poMainFormCenter);
    auto* frame = new Tfr_ImportClientsData(&form);
    frame->Work().SetRemoteServer(server);
    frame->OpenImportTable();
    form.ShowModal();
}

namespace {
const bool importHookRegistered = [] {
    RegisterImportDataHook(&ShowClientImport);
    return true;
}();
} // namespace

} // namespace steward
