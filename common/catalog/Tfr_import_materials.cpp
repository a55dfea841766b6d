// The import of a price list of materials from a spreadsheet.

#include "common/catalog/Tfr_import_materials.h"

#include "common/foundation/SpreadsheetImport.h"
#include "common/foundation/TmySQL_Work.h"

#include "com/Dispatch.h"
#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "remote/Connections.h"
#include "rtl/Exception.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

namespace common {

namespace {

// Rows posted between two applications of the staging dataset's changes.
constexpr int kApplyEvery = 500;
// Rows read between two passes over the pending window messages.
constexpr int kMessagesEvery = 100;

// ReadWorkbook uses this list twice, for the dataset it writes through and for the preview, and
// adds the from clause each time. The columns stand in the same order as the first five cells of a
// sheet row.
constexpr const char* kStaged = "select [groupname], [codematerial],[namematerial] ,[edism] ,[pricemat]";

} // namespace

// Builds the controls and the three dataset and source pairs behind them. work_ starts without a
// server, so SetRemoteServer must be called before LoadLists or any import step. The raw dataset
// pointers are views of objects that the unique_ptr members own.
Tfr_import_materials::Tfr_import_materials(vcl::TComponent* owner)
    : vcl::TFrame(owner), work_(std::make_unique<TmySQL_Work>(nullptr)),
      choice_(std::make_unique<data::TClientDataSet>("clsded")),
      categories_(std::make_unique<data::TClientDataSet>("clTabCategors")),
      preview_(std::make_unique<data::TClientDataSet>("cltmpprmatse")),
      choiceSource_(std::make_unique<data::TDataSource>(choice_.get())),
      categoriesSource_(std::make_unique<data::TDataSource>(categories_.get())),
      previewSource_(std::make_unique<data::TDataSource>(preview_.get())) {
    SetName("fr_import_materials");
    SetBounds(0, 0, 800, 560);
    clsded = choice_.get();
    clTabCategors = categories_.get();
    cltmpprmatse = preview_.get();
    auto* bar = new vcl::TRzToolbar(this);
    bar->SetParent(this);
    bar->SetAlign(vcl::alTop);
    bar->SetShowCaptions(true);
    auto button = [&](const char* name, const char* caption, int width) {
        auto* b = new vcl::TRzToolButton(this);
        b->SetName(name);
        b->SetParent(bar);
        b->SetCaption(caption);
        b->SetWidth(width);
        return b;
    };
    btnLoad = button("btnLoad", "Загрузить excel файл с ценами на материалы", 260);
    btnImport = button("btnImport", "Внести в прайс", 120);
    auto* category = new vcl::TRzPanel(this);
    category->SetParent(this);
    category->SetAlign(vcl::alTop);
    category->SetHeight(32);
    auto* label = new vcl::TLabel(this);
    label->SetParent(category);
    label->SetCaption("Указать категорию цены");
    label->SetBounds(8, 8, 150, 13);
    lcbCategory = new vcl::TcxDBLookupComboBox(this);
    lcbCategory->SetName("lcbCategory");
    lcbCategory->SetParent(category);
    lcbCategory->SetBounds(160, 4, 300, 21);
    // The combo box works on two datasets: the picked key is written to idCategor in the one-row
    // choice dataset, while the names on offer come from the categories dataset.
    lcbCategory->SetDataSource(choiceSource_.get());
    lcbCategory->SetDataField("idCategor");
    lcbCategory->SetKeyField("idCategor");
    lcbCategory->SetListField("NameCategor");
    lcbCategory->SetListSource(categoriesSource_.get());
    memoLog = new vcl::TMemo(this);
    memoLog->SetName("memoLog");
    memoLog->SetParent(this);
    memoLog->SetAlign(vcl::alBottom);
    memoLog->SetHeight(100);
    Progress = new vcl::TProgressBar(this);
    Progress->SetName("Progress");
    Progress->SetParent(this);
    Progress->SetAlign(vcl::alBottom);
    Progress->SetRange(0, 100);
    Grid = new vcl::TDBGridEh(this);
    Grid->SetName("Grid");
    Grid->SetParent(this);
    Grid->SetAlign(vcl::alClient);
    Grid->SetDataSource(previewSource_.get());
    Grid->SetReadOnly(true);
    Grid->SetSortLocal(true);
    Grid->ClearColumns();
    const struct {
        const char* field;
        const char* title;
        int width;
    } columns[] = {{"groupname", "Группа", 150},
                   {"codematerial", "Код материала", 100},
                   {"namematerial", "Наименование материала", 260},
                   {"edism", "Единица измерения", 90},
                   {"pricemat", "Цена", 80}};
    for (const auto& c : columns) {
        vcl::TColumnEh& column = Grid->AddColumn(c.field);
        column.SetTitleCaption(c.title);
        column.SetWidth(c.width);
        column.SetTitleButton(true);
    }
    Grid->OnGetCellParams = [this](vcl::TObject*, vcl::TColumnEh* column, vcl::TFont&, vcl::TColor& background,
                                   vcl::TGridDrawState) {
        if (column) background = CellColor(column->FieldName(), background);
    };
    btnLoad->OnClick = [this](vcl::TObject*) { LoadFile(); };
    btnImport->OnClick = [this](vcl::TObject*) { ImportIntoPrice(); };
    excel_ = std::make_unique<TImportWorkbook>();
    // The lock is built on *work_, so it must not outlive it; the destructor resets it while work_
    // still exists.
    lock_ = std::make_unique<TImportLock>("tmp_price_mat", *work_);
    if (auto* form = dynamic_cast<vcl::TForm*>(owner)) {
        SetParent(form);
        SizeOwnerForm(20, 30, false);
    }
    SetAlign(vcl::alClient);
}

// The controls belong to the frame and outlive its data members, so they are cut off from the
// sources first. The lock goes next, while the connection helper it was built on is still there.
Tfr_import_materials::~Tfr_import_materials() {
    lcbCategory->SetDataSource(nullptr);
    lcbCategory->SetListSource(nullptr);
    Grid->SetDataSource(nullptr);
    lock_.reset();
    excel_.reset();
    Destroying();
}

void Tfr_import_materials::SetRemoteServer(remote::TCustomRemoteServer* server) {
    remoteServer_ = server;
    work_->SetRemoteServer(server);
}

// Inserting at index 0 puts the newest message at the top of the memo.
void Tfr_import_materials::AddLog(const std::string& text) {
    memoLog->Lines().Insert(0, text);
}

// Marks in red an empty unit or group, the two fields CheckData insists on, so the user sees which
// rows block the import. The value comes from the preview's current record; with no open or filled
// preview the base colour stays.
vcl::TColor Tfr_import_materials::CellColor(const std::string& field, vcl::TColor base) const {
    if (field != "edism" && field != "groupname") return base;
    if (!preview_->Active() || preview_->IsEmpty()) return base;
    return preview_->FieldByName(field).AsString().empty() ? vcl::clRed : base;
}

void Tfr_import_materials::LoadLists() {
    work_->SetRemoteServer(remoteServer_);
    // Selecting from an empty table variable gives a dataset with the right column type and no
    // rows. The record appended below, with a null idCategor, is what the combo box edits, and the
    // null means that no category is chosen yet.
    work_->OpenQuery(TmySQL_Work::Lines({"declare @tab table ([idCategor] uniqueidentifier);", "select * from @tab;"}),
                     "clsded", *choice_);
    work_->ShowErrors();
    if (choice_->Active()) {
        choice_->Append();
        choice_->Post();
    }
    work_->OpenQuery("select * from cfgmat_ListCategors", "clTabCategors", *categories_);
    work_->ShowErrors();
    lcbCategory->RefreshList();
}

void Tfr_import_materials::LoadFile() {
    vcl::TOpenDialog dialog(this);
    dialog.SetFilter("Файлы Excel|*.xls;*.xlsx;*.ods|Все файлы|*.*");
    if (!dialog.Execute()) return;
    if (ImportFileExists(dialog.FileName())) ReadFile(dialog.FileName());
}

// Errors that ReadWorkbook does not handle itself, such as a failing delete or open on the server,
// end here as a line in the log.
void Tfr_import_materials::ReadFile(const std::string& file) {
    fileName_ = file;
    try {
        ReadWorkbook();
    } catch (const rtl::Exception& e) {
        AddLog(e.Message());
    }
}

// Replaces the contents of tmp_price_mat with the rows of the sheet and then shows the result. The
// lock comes first because the table is emptied, and the workbook is opened before the delete, so
// a file that cannot be opened leaves the earlier staged rows as they were.
void Tfr_import_materials::ReadWorkbook() {
    work_->SetRemoteServer(remoteServer_);
    Progress->SetPosition(0);
    if (!lock_->Take(Login)) return;
    std::shared_ptr<com::IDispatchObject> sheet;
    try {
        sheet = excel_->OpenFirstSheet(fileName_);
    } catch (const rtl::Exception& e) {
        AddLog(kImportSheetError + e.Message());
        return;
    }
    work_->MakeProvider("clrmtmservpr");
    data::TClientDataSet ds;
    ds.SetRemoteServer(remoteServer_);
    ds.SetProviderName("dsclrmtmservpr");
    ds.SetCommandText("delete from tmp_price_mat");
    ds.Execute();
    ds.SetCommandText(std::string(kStaged) + "   from  [dbo].[tmp_price_mat]");
    ds.Open();
    const int n = TImportWorkbook::RowCount(*sheet);
    // Sends the posted rows to the server and logs how many were refused; a refusal does not stop
    // the reading.
    auto flush = [&] {
        if (const int refused = ApplyStagedRows(ds); refused > 0)
            AddLog("Не могу пропостить... (строк: " + std::to_string(refused) + ")");
    };
    int posted = 0;
    // Row 1 is taken as the heading. With n below 2 the loop does not run, so the division by n -
    // 1 never meets zero. For n = 201, row 101 gives 100 * 100 / 200 = 50 percent.
    for (int r = 2; r <= n; ++r) {
        Progress->SetPosition((r - 1) * 100 / (n - 1));
        if (r % kMessagesEvery == 0 && vcl::Application) vcl::Application->ProcessMessages();
        rtl::Variant cells[5];
        try {
            for (int c = 0; c < 5; ++c)
                cells[c] = TImportWorkbook::Cell(*sheet, r, c + 1);
        } catch (const rtl::Exception&) {
            continue; // a row whose cells cannot be read is skipped
        }
        // Messages count data rows, not sheet rows: sheet row 5 is reported as 4.
        const std::string row = std::to_string(r - 1);
        const std::string name = ImportCellText(cells[2]);
        if (name.empty()) {
            AddLog("Пустое наименование в строке " + row);
            continue;
        }
        const std::string unit = ImportCellText(cells[3]);
        // A missing unit is just a warning here, and the row is still staged. CheckData later
        // refuses the whole import because of it, whereas a row without a name or with an
        // unreadable price is never staged.
        if (unit.empty()) AddLog("Не указана Ед. измерения в строке " + row + " -> " + name);
        const auto price = ParsePriceCell(cells[4], true);
        if (!price) {
            AddLog("Цена \"" + ImportCellText(cells[4]) + "\" в строке " + row + " не число, строка пропущена -> " + name);
            continue;
        }
        try {
            ds.Append();
            ds.FieldByName("groupname").SetAsString(ImportCellText(cells[0]));
            PutImportText(ds.FieldByName("codematerial"), cells[1]);
            ds.FieldByName("namematerial").SetAsString(name);
            ds.FieldByName("edism").SetAsString(unit);
            SetImportPrice(ds.FieldByName("pricemat"), *price);
            ds.Post();
            // Counts posted rows, not sheet rows. With 1200 posted rows the changes go out after
            // 500 and 1000, and the flush after the loop sends the last 200.
            if (++posted % kApplyEvery == 0) flush();
        } catch (const rtl::Exception& e) {
            // If a field or the post fails, the half-filled record must be dropped before the next
            // Append. If the flush fails, the record is already posted and there is no insert to
            // cancel.
            if (ds.State() == data::TDataSetState::dsInsert) ds.Cancel();
            AddLog("Строка " + row + ": " + e.Message());
        }
    }
    flush();
    ds.Close();
    // Rows with a null group are removed before the preview is read. Rows whose group is an empty
    // string stay, turn red in the grid and are caught by CheckData.
    ds.SetCommandText("delete from tmp_price_mat where groupname is null");
    ds.Execute();
    // The preview is read back from the server, so it shows what the table really holds after
    // refusals and the delete above.
    work_->OpenQuery(TmySQL_Work::Lines({kStaged, "from  [dbo].[tmp_price_mat]"}), "cltmpprmatse", *preview_);
    if (work_->ErrorCount() > 0) AddLog(work_->GetErrorText());
    // The total covers the data rows of the sheet, including skipped ones: n = 201 logs 200, and a
    // sheet with just a heading logs 0.
    AddLog("Прочитано строк: " + std::to_string(n > 1 ? n - 1 : 0));
}

// Refuses the import while a staged row has an empty unit or group. The checks run in turn and the
// first failure ends them, so empty groups are not reported until the units are complete.
bool Tfr_import_materials::CheckData() {
    work_->SetRemoteServer(remoteServer_);
    auto count = [&](const char* where) {
        data::TClientDataSet ds;
        work_->OpenQuery(TmySQL_Work::Lines({"select count(*) from [dbo].[tmp_price_mat]", where}), "cledrf", ds);
        if (work_->ErrorCount() > 0 || !ds.Active()) {
            AddLog(work_->GetErrorText());
            // A failed query returns -1, which the callers treat as a refusal because it is not 0.
            // They add their own message just for counts above 0, since the query error is already
            // logged.
            return -1;
        }
        return ds.Fields()[0].AsInteger();
    };
    const int noUnit = count("where  len([edism])=0");
    if (noUnit != 0) {
        if (noUnit > 0) AddLog(">> ERROR >> В исходных данных имеются позиции с пустыми единицами измерения !!!");
        return false;
    }
    const int noGroup = count("where  len([groupname])=0");
    if (noGroup != 0) {
        if (noGroup > 0) AddLog(">> ERROR >> В исходных данных имеются позиции с пустой группой !!!");
        return false;
    }
    return true;
}

// Expects a chosen category, checked staged rows and a held lock, all of which ImportIntoPrice
// arranges. The server procedure does the transfer. Success releases the lock; after an error it
// stays held and the staged rows can be tried again.
void Tfr_import_materials::ImportPrice() {
    work_->SetRemoteServer(remoteServer_);
    const std::string category = choice_->FieldByName("idCategor").AsString();
    work_->ExecSQL(TmySQL_Work::Lines({"declare @idCategor uniqueidentifier;",
                                       "set @idCategor=" + TmySQL_Work::Quoted(category) + ";",
                                       "exec [dbo].[pr_import_price_materials] @idCategor;"}));
    if (work_->ErrorCount() == 0) {
        AddLog("Импорт выполнен успешно");
        lock_->Release();
        return;
    }
    AddLog(work_->GetErrorText());
    work_->ShowErrors();
}

void Tfr_import_materials::ImportIntoPrice() {
    if (!choice_->Active()) return;
    // A category just picked may still be an unposted edit, so it is posted before the null test
    // and before ImportPrice reads it.
    if (choice_->State() == data::TDataSetState::dsEdit || choice_->State() == data::TDataSetState::dsInsert)
        choice_->Post();
    if (choice_->IsEmpty() || choice_->FieldByName("idCategor").IsNull()) {
        lcbCategory->SetColor(vcl::clRed);
        return;
    }
    lcbCategory->SetColor(vcl::clWhite);
    work_->SetRemoteServer(remoteServer_);
    // The lock is requested here as well as in ReadWorkbook, because a successful import gives it
    // up and the button can be pressed again without loading a file.
    if (!lock_->Take(Login)) return;
    if (!CheckData()) {
        AddLog(">> ERROR >> Имеются ошибки в исходных данных !!!");
        return;
    }
    // Any answer but Yes changes nothing: the staged rows remain and the lock is not released.
    if (vcl::MessageDlg("Вы точно хотите импортировать данный прайс?", vcl::mtWarning, vcl::mbYesNo) ==
        vcl::mrYes)
        ImportPrice();
}

// The server and login are set before LoadLists, which already queries through that server. The
// window owns the frame and lives on the stack, so both are gone when the function returns. A
// given show function replaces ShowModal and supplies the result.
int OpenMaterialsImport(vcl::TComponent* owner, remote::TCustomRemoteServer* server, const std::string& login,
                        const std::function<int(vcl::TForm&)>& show) {
    vcl::TForm window(owner);
    window.SetCaption("Импорт данных по материалам");
    window.SetPosition(vcl::poMainFormCenter);
    auto* import = new Tfr_import_materials(&window);
    import->SetRemoteServer(server);
    import->Login = login;
    import->LoadLists();
    return show ? show(window) : window.ShowModal();
}

} // namespace common
