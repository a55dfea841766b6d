// The imports of services from spreadsheets.

#include "modules/steward/pricelist/ServiceImports.h"

#include "modules/steward/pricelist/ListColumns.h"

#include "common/foundation/Quietly.h"
#include "common/foundation/TmySQL_Work.h"

#include "com/ClassRegistry.h"
#include "com/Dispatch.h"
#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "remote/Connections.h"
#include "rtl/DateTime.h"
#include "rtl/Exception.h"
#include "rtl/Strings.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/DataComponents.h"
#include "vcl/Dialogs.h"
#include "vcl/Grids.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"


namespace steward {

namespace {

using common::TmySQL_Work;

using common::ApplyStagedRows;
using common::ImportFileExists;
using common::ImportCellText;
using common::kImportSheetError;
using common::ParsePriceCell;
using common::PutImportText;
using common::SetImportPrice;

// Rows posted between two applications of the staging dataset's changes.
constexpr int kApplyEvery = 500;

// Returns an empty string when the dialog is cancelled. LoadFile and OpenFile both pass the result
// through ImportFileExists before they read anything, so a cancel needs no branch of its own
// there.
std::string ChooseFile(vcl::TComponent* owner) {
    vcl::TOpenDialog dialog(owner);
    dialog.SetFilter("Файлы Excel|*.xls;*.xlsx;*.ods|Все файлы|*.*");
    if (!dialog.Execute()) return {};
    return dialog.FileName();
}

} // namespace

// ---- the price list's import

Tfr_tmp_importservices::Tfr_tmp_importservices(vcl::TComponent* owner)
    : vcl::TFrame(owner), ownServer_(std::make_unique<remote::TDCOMConnection>()), remoteServer_(ownServer_.get()),
      worker_(std::make_unique<common::TmySQL_Work>(nullptr)) {
    // The worker starts without a server. ReadFile and ImportIntoPrice hand it remoteServer_
    // before they use the lock, which is built on this same worker, so a new method that takes the
    // lock has to do that first too.
    SetName("fr_tmp_importservices");
    SetBounds(0, 0, 760, 520);
    auto* bar = new vcl::TRzToolbar(this);
    bar->SetParent(this);
    bar->SetAlign(vcl::alTop);
    auto button = [&](const char* name, const char* caption) {
        auto* b = new vcl::TRzToolButton(this);
        b->SetName(name);
        b->SetParent(bar);
        b->SetCaption(caption);
        b->SetWidth(180);
        return b;
    };
    btnLoad = button("btnLoad", "Загрузить excel файл с ценами");
    btnImport = button("btnImport", "Внести в прайс");
    auto* settings = new vcl::TRzPanel(this);
    settings->SetParent(this);
    settings->SetAlign(vcl::alTop);
    settings->SetHeight(60);
    auto label = [&](const char* caption, int x, int y) {
        auto* l = new vcl::TLabel(this);
        l->SetParent(settings);
        l->SetCaption(caption);
        l->SetBounds(x, y, 200, 13);
    };
    label("Дата начала действия услуг", 8, 8);
    deStart = new vcl::TcxDateEdit(this);
    deStart->SetName("deStart");
    deStart->SetParent(settings);
    deStart->SetBounds(210, 4, 110, 21);
    // The two default dates fit together: services start today, and the old ones close yesterday
    // at 23:59:59, the time ImportIntoPrice appends. The closed and new periods then meet at
    // midnight without overlapping.
    deStart->SetDate(rtl::Date());
    cbCloseAll = new vcl::TCheckBox(this);
    cbCloseAll->SetName("cbCloseAll");
    cbCloseAll->SetParent(settings);
    cbCloseAll->SetCaption("Вначале закрыть ВСЕ действующие услуги");
    cbCloseAll->SetBounds(8, 34, 260, 17);
    label("закрывать услуги концом дня указанной даты", 280, 36);
    deClose = new vcl::TcxDateEdit(this);
    deClose->SetName("deClose");
    deClose->SetParent(settings);
    deClose->SetBounds(560, 32, 110, 21);
    deClose->SetDate(rtl::Date() - 1);
    memoLog = new vcl::TMemo(this);
    memoLog->SetName("memoLog");
    memoLog->SetParent(this);
    memoLog->SetAlign(vcl::alBottom);
    memoLog->SetHeight(100);
    sgPreview = new vcl::TStringGrid(this);
    sgPreview->SetName("sgPreview");
    sgPreview->SetParent(this);
    sgPreview->SetAlign(vcl::alClient);
    // Column 0 holds the running row number and columns 1 to 4 mirror sheet columns 1 to 4. Row 0
    // is the heading, so a preview without data still has one row.
    sgPreview->SetColCount(5);
    sgPreview->SetRowCount(1);
    const char* titles[] = {"№ п/п", "Наименование группы", "Код услуги", "Наименование услуги", "Цена"};
    const int widths[] = {64, 176, 101, 289, 64};
    for (int c = 0; c < 5; ++c) {
        sgPreview->SetCells(c, 0, titles[c]);
        sgPreview->SetColWidths(c, widths[c]);
    }
    btnLoad->OnClick = [this](vcl::TObject*) { LoadFile(); };
    btnImport->OnClick = [this](vcl::TObject*) { ImportIntoPrice(); };
    excel_ = std::make_unique<common::TImportWorkbook>();
    // The lock keeps a reference to the worker, so it must be destroyed before the worker is. The
    // destructor does this explicitly.
    lock_ = std::make_unique<common::TImportLock>("tmp_price_serv", *worker_);
    if (auto* form = dynamic_cast<vcl::TForm*>(owner)) {
        SetParent(form);
        SizeOwnerForm(20, 30, false);
    }
    SetAlign(vcl::alClient);
}

// The lock goes first because it works through worker_, then the workbook. remoteServer_ is only a
// borrowed pointer, either to ownServer_ or to the caller's connection, so it is cleared and not
// deleted.
Tfr_tmp_importservices::~Tfr_tmp_importservices() {
    lock_.reset();
    excel_.reset();
    Destroying();
    remoteServer_ = nullptr;
}

// A null server means going back to the frame's own connection, so remoteServer_ stays non-null
// until the destructor clears it. The worker is switched at the same time to keep both on one
// connection.
void Tfr_tmp_importservices::SetRemoteServer(remote::TCustomRemoteServer* server) {
    remoteServer_ = server ? server : ownServer_.get();
    worker_->SetRemoteServer(remoteServer_);
}

void Tfr_tmp_importservices::AddLog(const std::string& text) {
    // Inserting at index 0 puts the newest message on top, where it is seen without scrolling.
    memoLog->Lines().Insert(0, text);
}

void Tfr_tmp_importservices::LoadFile() {
    const std::string file = ChooseFile(this);
    if (ImportFileExists(file)) ReadFile(file);
}

// Refills tmp_price_serv from the first sheet and mirrors each row in the preview. Errors go to
// the log at three levels: an unreadable cell becomes empty, a bad row is skipped, and anything
// else ends the read. The lock taken here is not released in this method; ImportIntoPrice releases
// it after its batches.
void Tfr_tmp_importservices::ReadFile(const std::string& file) {
    fileName_ = file;
    worker_->SetRemoteServer(remoteServer_);
    if (!lock_->Take(Login)) return;
    try {
        std::shared_ptr<com::IDispatchObject> sheet;
        try {
            sheet = excel_->OpenFirstSheet(file);
        } catch (const rtl::Exception& e) {
            AddLog(kImportSheetError + e.Message());
            return;
        }
        // The dataset reaches its provider under the name given to MakeProvider with "ds" in
        // front. The two strings must be changed together, here and in Clinic and ImportIntoPrice.
        worker_->MakeProvider("clrmtmservpr");
        data::TClientDataSet ds;
        ds.SetRemoteServer(remoteServer_);
        ds.SetProviderName("dsclrmtmservpr");
        ds.SetCommandText("delete from tmp_price_serv");
        ds.Execute();
        // The table has just been emptied, so this opens an empty dataset whose only purpose is to
        // receive the appended rows. Each field filled below must be in this column list.
        ds.SetCommandText("select [groupname],[codeserv],[servname],[price] from tmp_price_serv");
        ds.Open();
        const int n = common::TImportWorkbook::RowCount(*sheet);
        // Sheet row 1 is the heading and matches grid row 0, so the counts are equal. With n = 4,
        // sheet rows 2 to 4 land in grid rows 1 to 3; with n = 0 or 1 only the heading remains.
        sgPreview->SetRowCount(n > 1 ? n : 1);
        int posted = 0;
        for (int r = 2; r <= n; ++r) {
            rtl::Variant cells[4];
            for (int c = 0; c < 4; ++c) {
                try {
                    cells[c] = common::TImportWorkbook::Cell(*sheet, r, c + 1);
                } catch (const rtl::Exception&) {
                    // A cell that cannot be read counts as empty, so one broken cell does not stop
                    // the sheet. If it is the price cell, the price check below decides what
                    // happens to the row.
                    cells[c] = rtl::Variant();
                }
            }
            sgPreview->SetCells(0, r - 1, std::to_string(r - 1));
            for (int c = 0; c < 4; ++c)
                sgPreview->SetCells(c + 1, r - 1, ImportCellText(cells[c]));
            const auto price = ParsePriceCell(cells[3]);
            // The price is checked before Append, so a rejected row leaves no open insert behind.
            // It still shows in the preview, and the log gives its sheet row number, which is one
            // more than its number in the grid.
            if (!price) {
                AddLog("Строка " + std::to_string(r) + ": цена \"" + ImportCellText(cells[3]) + "\" не число, строка пропущена");
                continue;
            }
            try {
                ds.Append();
                PutImportText(ds.FieldByName("groupname"), cells[0]);
                PutImportText(ds.FieldByName("codeserv"), cells[1]);
                PutImportText(ds.FieldByName("servname"), cells[2]);
                SetImportPrice(ds.FieldByName("price"), *price);
                ds.Post();
                // Sends the changes in portions of 500 posted rows; skipped rows do not count.
                // With 1200 good rows this applies after 500 and after 1000, and the call after
                // the loop sends the last 200.
                if (++posted % kApplyEvery == 0) ApplyStagedRows(ds);
            } catch (const rtl::Exception& e) {
                // The exception can come from filling or posting, when the insert is still open
                // and must be cancelled before the next Append, or from applying, when the row is
                // already posted and there is nothing to cancel.
                if (ds.State() == data::TDataSetState::dsInsert) ds.Cancel();
                AddLog("Строка " + std::to_string(r) + ": " + e.Message());
            }
        }
        // This has to come before the two statements below. They work on the server's table and
        // would miss rows still waiting in the dataset's change log.
        ApplyStagedRows(ds);
        ds.Close();
        // The sheet carries no clinic, so the rows just staged are stamped with the current one on
        // the server.
        ds.SetCommandText("update tmp_price_serv set idglobal_Clinic=dbo.getClinicID() where idglobal_clinic is null");
        ds.Execute();
        ds.SetCommandText("delete from tmp_price_serv where groupname is null");
        ds.Execute();
        // Counts the sheet rows below the heading, including those skipped for a bad price or an
        // error: n = 4 gives 3.
        AddLog("Прочитано строк: " + std::to_string(n > 1 ? n - 1 : 0));
    } catch (const rtl::Exception& e) {
        AddLog(e.Message());
    }
}

// Asks the server for the clinic through a provider and dataset of its own, so it can be called
// while ImportIntoPrice is preparing its dataset. A failure is thrown to the caller.
std::string Tfr_tmp_importservices::Clinic() {
    worker_->MakeProvider("clsdwsza");
    data::TClientDataSet ds;
    ds.SetRemoteServer(remoteServer_);
    ds.SetProviderName("dsclsdwsza");
    ds.SetCommandText("select dbo.getClinicID()");
    ds.Open();
    return ds.Fields()[0].AsString();
}

// Runs the server procedures over the staged rows: first the optional closing of current services,
// then the import. Errors from both steps are gathered and shown in one dialog at the end, as well
// as in the log.
void Tfr_tmp_importservices::ImportIntoPrice() {
    worker_->SetRemoteServer(remoteServer_);
    if (!lock_->Take(Login)) return;
    worker_->MakeProvider("clrmtmservprq");
    data::TClientDataSet ds;
    ds.SetRemoteServer(remoteServer_);
    ds.SetProviderName("dsclrmtmservprq");
    std::string errors;
    // Catches the failure of a single batch so that the method always gets to the lock's release.
    // The text is also added to errors, which decides whether the final dialog appears.
    auto run = [&](const std::string& batch) {
        try {
            ds.SetCommandText(batch);
            ds.Execute();
        } catch (const rtl::Exception& e) {
            AddLog(e.Message());
            errors += e.Message() + "\r\n";
        }
    };
    try {
        // Dates are sent as yyyymmdd because SQL Server reads that form the same way under any
        // session language. The time 23:59:59 makes the chosen day the last full day of the closed
        // services.
        if (cbCloseAll->Checked())
            run(TmySQL_Work::Lines({"declare @idglobal_clinic uniqueidentifier;", "declare @dtclose datetime;",
                                    "set @idglobal_clinic='" + Clinic() + "'",
                                    "set @dtclose='" + rtl::FormatDateTime("yyyymmdd", deClose->Date()) + " 23:59:59" + "'",
                                    "exec  [dbo].[pr_serv_close_all_serv] @idglobal_Clinic,@dtclose"}));
        run(TmySQL_Work::Lines({"declare @idglobal_clinic uniqueidentifier;", "declare @dtopen datetime;",
                                "set @idglobal_clinic='" + Clinic() + "'",
                                "set @dtopen='" + rtl::FormatDateTime("yyyymmdd", deStart->Date()) + "'",
                                "exec  [dbo].[pr_import_services] @dtopen ,  @idglobal_Clinic"}));
    } catch (const rtl::Exception& e) {
        // The batch text, including the call to Clinic, is built before run is entered. An
        // exception there bypasses run's own handler and is caught here, and the remaining steps
        // are not carried out.
        AddLog(e.Message());
        errors += e.Message() + "\r\n";
    }
    // Released before the dialog, so the staging table is not kept locked while the user reads the
    // message.
    lock_->Release();
    if (!errors.empty()) vcl::MessageDlg("Импорт в прайс не выполнен:\r\n" + errors, vcl::mtError, vcl::mbOK);
}

// ---- the list windows

T_mkImportStorServices::T_mkImportStorServices(vcl::TWinControl* owner) : T_mkImportStorServices(owner, false) {}

// One class serves both imports. The laboratory flag picks the component name, grid columns,
// provider and select, and it is set in the initializer list because the body already depends on
// it.
T_mkImportStorServices::T_mkImportStorServices(vcl::TWinControl* owner, bool laboratory)
    : common::Tfr_listSystemModuls(owner), laboratory_(laboratory) {
    SetName(laboratory ? "mkImportUniversalLaboratServices" : "mkImportStorServices");
    if (auto* form = dynamic_cast<vcl::TForm*>(owner)) {
        SetParent(form);
        SizeOwnerForm(30, 30, false);
    }
    SetAlign(vcl::alClient);
    if (laboratory)
        AddColumns(*DBGridEh1, {{"codeserv", "Код услуги", 80},
                                {"servname", "Наименование услуги", 150},
                                {"Price", "Цена поставщика", 80},
                                {"PriceAdd", "Маржа клиники", 80}});
    else
        AddColumns(*DBGridEh1,
                   {{"codeserv", "Код услуги", 80}, {"servname", "Наименование услуги", 150}, {"Price", "Цена", 80}});
    RzToolButton1->SetVisible(false);
    RzToolButton2->SetVisible(false);
    RzToolButton3->SetVisible(false);
    AddToolButtons();
    LoadProviderName = laboratory ? "clTmpPriceServLab" : "clTmpPriceServ";
    excel_ = std::make_unique<common::TImportWorkbook>();
    // The lock works through SQLWork, which belongs to the base frame. That is why the destructor
    // drops it while the base part still exists.
    lock_ = std::make_unique<common::TImportLock>(StagingTable(), *SQLWork);
    SetupGrid();
}

T_mkImportStorServices::~T_mkImportStorServices() {
    lock_.reset();
    excel_.reset();
}

void T_mkImportStorServices::AddToolButtons() {
    auto button = [this](const char* name, const char* caption) {
        auto* b = new vcl::TRzToolButton(this);
        b->SetName(name);
        b->SetParent(RzToolbar1);
        b->SetCaption(caption);
        b->SetWidth(120);
        return b;
    };
    btnOpenFile = button("btnOpenFile", "Открыть файл XLS");
    btnImport = button("btnImportData", "Импортировать данные");
    // Nothing is staged yet. ReadFile enables the button once it has run to its end without an
    // exception.
    btnImport->SetEnabled(false);
    btnOpenFile->OnClick = [this](vcl::TObject*) { OpenFile(); };
    btnImport->OnClick = [this](vcl::TObject*) { ImportData(); };
}

// The server is passed on at every call because RemoteServer can be assigned after construction,
// when the lock already holds its worker.
bool T_mkImportStorServices::TakeLock() {
    SQLWork->SetRemoteServer(RemoteServer);
    return lock_->Take(SQLWork->Login);
}

void T_mkImportStorServices::ReleaseLock() {
    lock_->Release();
}

void T_mkImportStorServices::ShowWorkerErrors() {
    if (SQLWork->ErrorCount() > 0) SQLWork->ShowErrors();
}

void T_mkImportStorServices::OpenFile() {
    const std::string file = ChooseFile(this);
    if (ImportFileExists(file)) ReadFile(file);
}

// Refills the staging table through the frame's own list dataset, so the loaded rows appear in the
// grid. Unlike the price list's import, a cell that cannot be read ends the whole read, and a row
// with a bad price is dropped without a message.
void T_mkImportStorServices::ReadFile(const std::string& file) {
    fileName_ = file;
    if (!TakeLock()) return;
    try {
        auto sheet = excel_->OpenFirstSheet(file);
        SQLWork->SetRemoteServer(RemoteServer);
        SQLWork->ExecSQL("delete from " + StagingTable());
        ShowWorkerErrors();
        // The select must supply each field the loop fills. It also loads groupname for the
        // ordinary import, although the grid has no column for it.
        LoadSQL.SetText(laboratory_ ? "select [codeserv],[servname],[price],[priceAdd] from tmp_price_serv_lab"
                                    : "select [groupname],[codeserv],[servname],[price] from tmp_price_serv");
        LoadData();
        const int n = common::TImportWorkbook::RowCount(*sheet);
        int posted = 0;
        for (int r = 2; r <= n && clLoadData->Active(); ++r) {
            auto text = [&](int column, const char* field) {
                PutImportText(clLoadData->FieldByName(field), common::TImportWorkbook::Cell(*sheet, r, column));
            };
            // Returns false for a cell that is not a price and leaves the field untouched; the
            // caller then drops the whole row.
            auto price = [&](int column, const char* field) {
                const auto v = ParsePriceCell(common::TImportWorkbook::Cell(*sheet, r, column));
                if (!v) return false;
                SetImportPrice(clLoadData->FieldByName(field), *v);
                return true;
            };
            // The row is opened before its cells are checked because the helpers write straight
            // into the fields. From here each path must end in Post or Cancel.
            clLoadData->Append();
            bool ok;
            if (laboratory_) {
                text(2, "codeserv");
                text(3, "servname");
                // A laboratory row needs both prices, the supplier's and the clinic's margin. If
                // column 4 fails, column 5 is not read at all.
                ok = price(4, "price") && price(5, "priceAdd");
            } else {
                text(1, "groupname");
                text(2, "codeserv");
                text(3, "servname");
                ok = price(4, "price");
            }
            if (!ok) {
                clLoadData->Cancel();
                continue;
            }
            clLoadData->Post();
            if (++posted % kApplyEvery == 0) ApplyStagedRows(*clLoadData);
        }
        ApplyStagedRows(*clLoadData);
        RefreshData();
        btnImport->SetEnabled(true);
    } catch (const rtl::Exception& e) {
        // An exception while a row is being filled leaves the insert open. Cancelling it keeps the
        // half-filled row out of the list; rows already posted are not touched.
        if (clLoadData->State() == data::TDataSetState::dsInsert) clLoadData->Cancel();
        vcl::MessageDlg(kImportSheetError + e.Message(), vcl::mtError, vcl::mbOK);
    }
}

void T_mkImportStorServices::ImportData() {
    if (!TakeLock()) return;
    // Old messages are cleared so that the errors shown at the end belong to this run only.
    // ExecSQLCollect gathers them, and they are shown after the lock has been released.
    SQLWork->Errors().Clear();
    SQLWork->ExecSQLCollect(TmySQL_Work::Lines({"declare @idOrg uniqueidentifier; ", "set @idOrg='" + IdOrg + "';",
                                                "exec dbo.prsxum_ImportStorServicesFromXLS @idOrg;"}));
    ReleaseLock();
    ShowWorkerErrors();
}

// ---- the laboratory import

T_mkImportUniversalLaboratServices::T_mkImportUniversalLaboratServices(vcl::TWinControl* owner)
    : T_mkImportStorServices(owner, true), params_(std::make_unique<data::TClientDataSet>("clPardataSee")),
      groups_(std::make_unique<data::TClientDataSet>("clspGroupServs")),
      orgs_(std::make_unique<data::TClientDataSet>("clspStorOrgs")),
      paramsSource_(std::make_unique<data::TDataSource>(params_.get())),
      groupsSource_(std::make_unique<data::TDataSource>(groups_.get())),
      orgsSource_(std::make_unique<data::TDataSource>(orgs_.get())) {
    // The public pointers are views of datasets owned by the unique_ptr members and must not be
    // deleted through them.
    clPardataSee = params_.get();
    clspGroupServs = groups_.get();
    clspStorOrgs = orgs_.get();
    SetShowFilterButton(true);
    // The base frame's filter panel is reused for the import parameters. Its close image is
    // disabled so that the panel with the two required choices stays open.
    RzPanel8->SetVisible(false);
    rzFilterLabel->SetCaption("Параметры");
    imgCloseFilter->SetEnabled(false);
    auto* frame = new vcl::TFrame(this);
    frame->SetName("fr_SetParamsImportLaborat");
    frame->SetParent(rzFilterPanel);
    frame->SetAlign(vcl::alClient);
    // Each combo box writes the chosen key into a field of the single parameter row and takes its
    // choices from a separate list source. ImportData reads the choices from that row and not from
    // the controls.
    auto lookup = [&](const char* name, const char* caption, int y, const char* field, const char* key,
                      const char* shown, data::TDataSource* list) {
        auto* l = new vcl::TLabel(this);
        l->SetParent(frame);
        l->SetCaption(caption);
        l->SetBounds(8, y + 4, 110, 13);
        auto* c = new vcl::TcxDBLookupComboBox(this);
        c->SetName(name);
        c->SetParent(frame);
        c->SetBounds(120, y, 260, 21);
        c->SetDataSource(paramsSource_.get());
        c->SetDataField(field);
        c->SetKeyField(key);
        c->SetListField(shown);
        c->SetListSource(list);
        return c;
    };
    lcbGroup = lookup("lcbGroup", "Группа услуг", 8, "idgroup", "id_svc_services", "NameServices", groupsSource_.get());
    lcbSupplier = lookup("lcbSupplier", "Поставщик услуг", 36, "idPostavServ", "id_StorOrg", "name_StorOrg",
                         orgsSource_.get());
    rzFilterPanel->SetVisible(true);
}

// The combo boxes belong to the frame and outlive this class's members, because the base part is
// destroyed last. They are detached here so that they do not point at data sources that are
// already gone.
T_mkImportUniversalLaboratServices::~T_mkImportUniversalLaboratServices() {
    lcbGroup->SetDataSource(nullptr);
    lcbSupplier->SetDataSource(nullptr);
    lcbGroup->SetListSource(nullptr);
    lcbSupplier->SetListSource(nullptr);
}

// Prepares the parameter row and both lookup lists. It must run before ImportData, which returns
// at once while clPardataSee is not open.
void T_mkImportUniversalLaboratServices::LoadParameters() {
    SQLWork->SetRemoteServer(RemoteServer);
    const std::string clinic = SQLWork->GetClinicID();
    // Selecting from an empty table variable yields no rows, only typed columns for the form to
    // bind to. The one row is appended below with just the clinic filled, so group and supplier
    // start as null.
    SQLWork->OpenQuery(TmySQL_Work::Lines({"declare @tab table (idglobal_Clinic uniqueidentifier, idgroup int, "
                                           "idPostavServ  uniqueidentifier); ",
                                           "select * from @tab;"}),
                       "clPardataSee", *clPardataSee);
    ShowWorkerErrors();
    if (clPardataSee->Active()) {
        clPardataSee->Append();
        clPardataSee->FieldByName("idglobal_Clinic").SetAsString(clinic);
        clPardataSee->Post();
    }
    SQLWork->OpenQuery(TmySQL_Work::Lines({"declare @idglobal_Clinic uniqueidentifier;",
                                           "set @idglobal_Clinic='" + clinic + "';",
                                           "select  * from repl_svc_services where idglobal_Clinic=@idglobal_Clinic",
                                           "and Kind=1 ", "order by NameServices  "}),
                       "clspGroupServs", *clspGroupServs);
    ShowWorkerErrors();
    SQLWork->OpenQuery(TmySQL_Work::Lines({"select * from [dbo].[sxum_StorOrgList] ", "order by name_StorOrg;"}),
                       "clspStorOrgs", *clspStorOrgs);
    ShowWorkerErrors();
    // The boxes were bound in the constructor, before the lists had any data, so they are
    // refreshed once both queries have run.
    lcbGroup->RefreshList();
    lcbSupplier->RefreshList();
}

void T_mkImportUniversalLaboratServices::ImportData() {
    if (!clPardataSee->Active()) return;
    // A choice just made in a combo box may still be in the edit buffer. Posting stores it in the
    // row before the fields are read.
    if (clPardataSee->State() == data::TDataSetState::dsEdit || clPardataSee->State() == data::TDataSetState::dsInsert)
        clPardataSee->Post();
    const auto& group = clPardataSee->FieldByName("idgroup");
    // The checks run one at a time: with both choices missing only the group turns red, and the
    // supplier is checked once a group is chosen. They come before TakeLock, so an incomplete form
    // returns without touching the lock.
    if (group.IsNull()) {
        lcbGroup->SetColor(vcl::clRed);
        return;
    }
    lcbGroup->SetColor(vcl::clWhite);
    const auto& supplier = clPardataSee->FieldByName("idPostavServ");
    if (supplier.IsNull()) {
        lcbSupplier->SetColor(vcl::clRed);
        return;
    }
    lcbSupplier->SetColor(vcl::clWhite);
    if (!TakeLock()) return;
    SQLWork->Errors().Clear();
    SQLWork->ExecSQLCollect(TmySQL_Work::Lines(
        {"declare @idgroup int;", "declare @idPostavServ uniqueidentifier; ",
         "declare @idglobal_Clinic uniqueidentifier; ", "set @idgroup=" + std::to_string(group.AsInteger()) + ";",
         "set @idPostavServ='" + supplier.AsString() + "';",
         "set @idglobal_Clinic='" + clPardataSee->FieldByName("idglobal_Clinic").AsString() + "';",
         "exec dbo.prsxum_ImportStorServicesLabFromXLS @idglobal_Clinic,@idgroup,@idPostavServ;"}));
    ReleaseLock();
    ShowWorkerErrors();
}

} // namespace steward
