// The drug reference: groups and drugs as one tree, trade names, the import from a spreadsheet.

#include "common/catalog/DrugReference.h"

#include "common/foundation/SpreadsheetImport.h"
#include "common/foundation/TmySQL_Work.h"
#include "common/frames/TvxDataTreeView.h"

#include "com/Dispatch.h"
#include "data/TClientDataSet.h"
#include "os/Paths.h"
#include "remote/Connections.h"
#include "rtl/Exception.h"
#include "rtl/Strings.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"
#include "vcl/VendorClasses.h"

#include <algorithm>
#include <filesystem>

namespace common {

namespace {

// Shows drug groups and their drugs in one tree with the trade names of the clicked drug beside
// it, and imports drug data from an Excel sheet. OpenDrugReference finds or makes the panel, and
// Open passes server, login and images to the frame before the tree is loaded. A click on a drug
// goes through TreeClick to ShowDetail, which reloads the trade names. The import has two steps:
// the sheet is copied row by row into tmp_drugs, then a stored procedure processes that table.
// Each step first takes the lock on tmp_drugs, using the server and login that MenuClick hands to
// the import list.
struct Column {
    const char* field;
    const char* title;
    int width;
};

void SetColumns(vcl::TDBGridEh& grid, std::initializer_list<Column> columns) {
    grid.ClearColumns();
    // Automatic fitting would stretch or shrink the columns, so it is switched off to keep the
    // widths given in the list.
    grid.SetAutoFitColWidths(false);
    for (const Column& c : columns) {
        vcl::TColumnEh& column = grid.AddColumn(c.field);
        column.SetTitleCaption(c.title);
        column.SetWidth(c.width);
        column.SetTitleButton(true);
    }
}

} // namespace

// ---- the tree beside a detail

Tmkrt_UniversalTreeAndList::Tmkrt_UniversalTreeAndList(vcl::TWinControl* owner)
    : vcl::TFrame(owner), work_(std::make_unique<TmySQL_Work>(nullptr)), captionDet_("_") {
    SetName("fr_UniversalTreeAndList1");
    if (owner) SetParent(owner);
    SetAlign(vcl::alClient);
    pnLeft = new vcl::TRzPanel(this);
    pnLeft->SetParent(this);
    pnLeft->SetAlign(vcl::alLeft);
    pnLeft->SetWidth(280);
    // The splitter lets the user resize the tree panel on the left; pnRight, aligned to the client
    // area, takes the width that remains.
    Splitter = new vcl::TSplitter(this);
    Splitter->SetParent(this);
    Splitter->SetAlign(vcl::alLeft);
    pnRight = new vcl::TRzPanel(this);
    pnRight->SetParent(this);
    pnRight->SetAlign(vcl::alClient);
    lbCaptionDet = new vcl::TRzLabel(this);
    lbCaptionDet->SetParent(pnRight);
    lbCaptionDet->SetAlign(vcl::alTop);
    lbCaptionDet->SetCaption(captionDet_);
    Tree = new TvxDataTreeView(this);
    Tree->SetParent(pnLeft);
    Tree->SetAlign(vcl::alClient);
    Tree->OnClick = [this](vcl::TObject*) { TreeClick(); };
}

Tmkrt_UniversalTreeAndList::~Tmkrt_UniversalTreeAndList() {
    Destroying();
}

// The server is held in four places: this frame, its worker, the tree and the tree's own worker.
// Changing it through this method keeps them the same.
void Tmkrt_UniversalTreeAndList::SetRemoteServer(remote::TCustomRemoteServer* server) {
    server_ = server;
    work_->SetRemoteServer(server);
    Tree->SQLWork().SetRemoteServer(server);
    Tree->RemoteServer = server;
}

void Tmkrt_UniversalTreeAndList::LoadTree() {
    // The slots of master_ have a fixed order, from the table in 0 to the enable field in 7. A
    // derived frame must fill the ones it needs before the first LoadTree, as Tmkrt_DrugsFrame
    // does in its constructor.
    TInfoTable& m = Tree->MasterTable;
    m.Table = master_[0];
    m.IdField = master_[1];
    m.NameField = master_[2];
    m.ParentField = master_[3];
    m.ImageField = master_[4];
    m.SortField = master_[5];
    m.CodeField = master_[6];
    m.EnableField = master_[7];
    Tree->LoadDetails = true;
    // The detail rows are the drugs. ParentField holds the id of the group a drug belongs to,
    // which is how it finds its place under a group node.
    TInfoTable& d = Tree->DetailTable;
    d.Table = "cfg_prescription_drugs";
    d.IdField = "id_prescription_drugs";
    d.NameField = "name_prescription_drugs";
    d.ParentField = "id_group_prescription_drugs";
    d.ImageField.clear();
    d.CodeField.clear();
    d.EnableField.clear();
    d.FlagField.clear();
    Tree->ImageList = Images;
    Tree->SetCursor(vcl::crHandPoint);
    Tree->SQLWork().SetRemoteServer(server_);
    Tree->LoadTree();
}

void Tmkrt_UniversalTreeAndList::SetCaptionDet(const std::string& text) {
    captionDet_ = text;
    lbCaptionDet->SetCaption(text);
}

// Only a node of kind 1 leads to a detail; on other nodes, or with no selection, the last key and
// the detail shown stay as they were. The key is stored before ShowDetail because the derived
// frame reads it there.
void Tmkrt_UniversalTreeAndList::TreeClick() {
    vcl::TTreeNode* node = Tree->Selected();
    if (!node || Tree->NodeKind(node) != 1) return;
    detailKey_ = Tree->GetNodeID(node);
    ShowDetail();
}

// ---- trade names of a drug

Tmkrt_TorgNames::Tmkrt_TorgNames(vcl::TWinControl* owner) : Tfr_listSystemModuls(owner) {
    SetName("mkrt_TorgNames");
    if (owner) SetParent(owner);
    SetAlign(vcl::alClient);
    SetShowEditButtons(false);
    LoadProviderName = "clTorgNames";
    SetColumns(*DBGridEh1, {{"name_trade_name_drug", "Торговое название", 180},
                            {"registration_number", "Регистрационный номер", 120},
                            {"name_maker", "Производитель", 250}});
}

// DrugKey is written into the batch as a quoted literal, so the text is rebuilt on each load and
// the key must be set beforehand. The base class then runs the query.
void Tmkrt_TorgNames::LoadData() {
    LoadSQL.SetText(TmySQL_Work::Lines({"declare @id_prescription_drugs uniqueidentifier;",
                                        "set @id_prescription_drugs=" + TmySQL_Work::Quoted(DrugKey) + ";",
                                        "exec dbo.prsys_drug_list_cfg_trade_name_drugs_Of_idDrug   @id_prescription_drugs;"}));
    Tfr_listSystemModuls::LoadData();
}

// ---- the staging list of the import

Tmkrt_ImportDrugsList::Tmkrt_ImportDrugsList(vcl::TWinControl* owner) : Tfr_listSystemModuls(owner) {
    SetName("mkrt_ImportDrugsList");
    if (owner) SetParent(owner);
    SetAlign(vcl::alClient);
    RzToolButton3->SetVisible(false);
    LoadProviderName = "clTmpDrugs";
    LoadSQL.SetText("select * from tmp_drugs");
    SetColumns(*DBGridEh1, {{"name_main", "группа ", 80},
                            {"name_group", "Фармокологическая группа", 120},
                            {"name_drug", "Лекарственный препарат", 120},
                            {"nameF4", "Действующее вещество", 120},
                            {"name_torg", "Торговое название", 120},
                            {"registr_nomber", "Регистрационный номер", 120},
                            {"name_marker", "Производитель", 120}});
    lock_ = std::make_unique<TImportLock>("tmp_drugs", *SQLWork);
}

Tmkrt_ImportDrugsList::~Tmkrt_ImportDrugsList() {
    // The lock was built on SQLWork, so it is let go while the base part of the list still exists.
    lock_.reset();
}

// The list's edit commands are given other meanings here: mode 1 fills the staging table from a
// file, mode 2 processes it, and other modes do nothing.
void Tmkrt_ImportDrugsList::EditRecord(int mode) {
    if (mode == 1)
        ImportDrugsFromExcel();
    else if (mode == 2)
        RunDrugsImport();
}

void Tmkrt_ImportDrugsList::ImportDrugsFromExcel() {
    vcl::TOpenDialog dialog(this);
    dialog.SetTitle("Импорт файла фармокологических групп в формате Excel");
    dialog.SetFilter("Файлы MS Excel |*.xls;*.xlsx");
    if (!dialog.Execute()) return;
    ImportFile(dialog.FileName());
}

// Takes the lock, reads the sheet, saves the log if it has entries and lets go of the spreadsheet
// program. It needs RemoteServer and Login to be set, and can be called with a path without going
// through the dialog.
void Tmkrt_ImportDrugsList::ImportFile(const std::string& file) {
    const std::string ext = rtl::ExtractFileExt(file);
    // A name typed into the dialog need not match its filter, so the extension is tested again. It
    // is compared together with its dot.
    if (ext != ".xls" && ext != ".xlsx") {
        vcl::MessageDlg("Выберите xls|xlsx файл", vcl::mtError, vcl::mbOK);
        return;
    }
    SQLWork->SetRemoteServer(RemoteServer);
    // Without the lock nothing is touched. It is not released at the end of this method;
    // RunDrugsImport does that after a run without errors.
    if (!lock_->Take(Login)) return;
    excel_ = std::make_unique<TImportWorkbook>();
    fileName_ = file;
    // A read error is shown and goes no further, so the log is still written and excel_ is still
    // reset below.
    try {
        ReadWorkbook();
    } catch (const rtl::Exception& e) {
        vcl::MessageDlg(e.Message(), vcl::mtError, vcl::mbOK);
    }
    if (ImportLog.Count() > 0) {
        const std::filesystem::path log = os::MapPath(kLogFile);
        std::error_code ec;
        // The error code keeps a failure to create the directory from throwing; the attempt to
        // save then reports the problem through AddLog.
        std::filesystem::create_directories(log.parent_path(), ec);
        try {
            ImportLog.SaveToFile(log.string());
        } catch (const rtl::Exception& e) {
            AddLog(e.Message());
        }
    }
    excel_.reset(); // the spreadsheet program is told to quit
}

void Tmkrt_ImportDrugsList::ReadWorkbook() {
    std::shared_ptr<com::IDispatchObject> sheet;
    std::string sheetError;
    // A failure to open the sheet is only remembered here. The staging table is emptied in either
    // case, and the error is raised afterwards, so rows of an earlier file do not remain after a
    // failed import.
    try {
        sheet = excel_->OpenFirstSheet(fileName_);
    } catch (const rtl::Exception& e) {
        sheetError = e.Message();
        AddLog(kImportSheetError + sheetError);
    }
    {
        data::TClientDataSet empty;
        // A delete returns no rows, so the select behind it gives OpenQuery a result set to open.
        SQLWork->OpenQuery(TmySQL_Work::Lines({"delete from tmp_drugs;", "select 1 as \"f1\""}), "dsfcg1h2", empty);
        SQLWork->ShowErrors();
    }
    if (!sheet) throw rtl::Exception(sheetError);
    data::TClientDataSet ds;
    // Runs after the table has been emptied and serves mainly to bring the column layout to which
    // the sheet's rows are appended.
    SQLWork->OpenQuery("select name_main, name_group, name_drug, name_torg, registr_nomber, name_marker from tmp_drugs",
                       "dsfcgh", ds);
    SQLWork->ShowErrors();
    if (!ds.Active()) return;
    rzProgressPanel->SetVisible(true);
    const int n = TImportWorkbook::RowCount(*sheet);
    const char* fields[] = {"name_main", "name_group", "name_drug", "name_torg", "registr_nomber", "name_marker"};
    // Sheet rows count from 1 and the first is skipped as the heading, so a sheet with one row
    // stages nothing.
    for (int r = 2; r <= n; ++r) {
        // With 101 rows, row 51 gives 51 percent, while the last gives 101 and is cut to 100.
        rzPrgBar1->SetPosition(std::min(100, r * 100 / std::max(1, n - 1)));
        // Lets the progress bar repaint during the loop. The test allows for running without an
        // application object.
        if (vcl::Application) vcl::Application->ProcessMessages();
        ds.Append();
        for (int c = 0; c < 6; ++c) {
            rtl::Variant cell;
            try {
                // The field index counts from 0 and the sheet's columns from 1: column 1 goes to
                // name_main, column 6 to name_marker. A cell that cannot be read is passed on as
                // an empty variant, so the rest of its row is still staged.
                cell = TImportWorkbook::Cell(*sheet, r, c + 1);
            } catch (const rtl::Exception&) {
                cell = rtl::Variant();
            }
            PutImportText(ds.FieldByName(fields[c]), cell);
        }
        ds.Post();
        // Rows are sent one at a time, so a row that fails adds a line to the log and the loop
        // goes on to the next.
        if (ApplyStagedRows(ds) > 0) ImportLog.Add("Не могу пропостить...");
    }
    rzProgressPanel->SetVisible(false);
}

// Asks for confirmation, takes the lock and starts the procedure on the staged rows. The lock is
// released only when no errors are reported; otherwise they are shown and the lock is kept.
void Tmkrt_ImportDrugsList::RunDrugsImport() {
    if (vcl::MessageDlg("Запустить алгоритм импорта?", vcl::mtWarning, vcl::mbYesNo) != vcl::mrYes) return;
    SQLWork->SetRemoteServer(RemoteServer);
    if (!lock_->Take(Login)) return;
    data::TClientDataSet ds;
    SQLWork->OpenQuery("exec dbo.prsys_Import_drugs;", "dsddfgf", ds);
    if (SQLWork->ErrorCount() == 0) {
        lock_->Release();
        return;
    }
    SQLWork->ShowErrors();
}

Tmkrt_ImportDrugsPanel::Tmkrt_ImportDrugsPanel(vcl::TWinControl* owner) : TmkS_CustomFormPanel(owner) {
    SetName("mkrt_ImportDrugsPanel");
    List = new Tmkrt_ImportDrugsList(this);
}

// ---- the groups and drugs

Tmkrt_DrugsFrame::Tmkrt_DrugsFrame(vcl::TWinControl* owner) : Tmkrt_UniversalTreeAndList(owner) {
    SetName("mkrt_DrugsFrame");
    // Fills the master slots that the base class reads in LoadTree. The key column here is also
    // the column through which the detail rows name their group.
    SetMasterTable("cfg_group_prescription_drugs");
    SetMasterKeyField("id_group_prescription_drugs");
    SetMasterNameField("name_group_prescription_drugs");
    SetMasterParentField("id_group_prescription_drugs_p");
    pmTree = new vcl::TPopupMenu(this);
    miImport = new vcl::TMenuItem(this);
    miImport->SetCaption("Импорт данных из XLS файла");
    // MenuClick recognises the command by this tag, not by its caption.
    miImport->SetTag(1);
    miImport->OnClick = [this](vcl::TObject*) { MenuClick(miImport); };
    pmTree->Items()->Add(miImport);
    Tree->SetPopupMenu(pmTree);
    ImportPanel = new Tmkrt_ImportDrugsPanel(this);
    ImportPanel->SetVisible(false);
    TorgNames = new Tmkrt_TorgNames(pnRight);
}

// The trade name list is not reached by the frame's SetRemoteServer, so it gets the server on each
// click. Key and server must both be set before LoadData.
void Tmkrt_DrugsFrame::ShowDetail() {
    if (vcl::TTreeNode* node = Tree->Selected()) SetCaptionDet(node->Text());
    TorgNames->DrugKey = DetailKey();
    TorgNames->RemoteServer = RemoteServer();
    TorgNames->SQLWork->SetRemoteServer(RemoteServer());
    TorgNames->LoadData();
}

void Tmkrt_DrugsFrame::MenuClick(vcl::TMenuItem* item) {
    if (!item || item->Tag() != 1) return;
    ImportPanel->SetCaption("Импорт данных");
    // Worked out at each opening, so the panel follows the frame's current size: a frame of 800 by
    // 600 gives 750 by 550.
    ImportPanel->SetPanelSize(Width() - 50, Height() - 50);
    ImportPanel->CenterInOwner();
    ImportPanel->SetVisible(true);
    ImportPanel->BringToFront();
    // The import list takes its server and login from here. The login is what the list later
    // passes to the lock, so it must be set before an import starts.
    ImportPanel->List->RemoteServer = RemoteServer();
    ImportPanel->List->SQLWork->SetRemoteServer(RemoteServer());
    ImportPanel->List->Login = Work().Login;
}

// ---- the panel the catalogue shows

Tmkrt_DrugsPanel::Tmkrt_DrugsPanel(vcl::TWinControl* owner)
    : TmkS_CustomFormPanel(owner), work_(std::make_unique<TmySQL_Work>(nullptr)) {
    SetName("mkrt_DrugsPanel");
    Frame = new Tmkrt_DrugsFrame(this);
}

// Defined here because destroying the unique_ptr needs the complete TmySQL_Work type.
Tmkrt_DrugsPanel::~Tmkrt_DrugsPanel() = default;

// May be called again on an existing panel; the size is reset and the tree reloaded each time.
// Server, login and images go to the frame before LoadTree, which uses the server and images at
// once.
void Tmkrt_DrugsPanel::Open(remote::TCustomRemoteServer* server, const std::string& login,
                            vcl::TCustomImageList* images) {
    SetVisible(true);
    SetCaption("Справочник фармокологических групп  и лекарственных средств");
    work_->SetRemoteServer(server);
    Frame->SetRemoteServer(server);
    Frame->Work().Login = login;
    SetPanelSize(800, 600);
    CenterInOwner();
    BringToFront();
    Frame->Images = images;
    Frame->LoadTree();
}

// Keeps one panel per catalogue: it is searched for under the name its constructor sets, so a
// second call reuses the first panel. The catalogue owns the panel, and the returned reference is
// good only as long as the panel exists.
Tmkrt_DrugsPanel& OpenDrugReference(vcl::TWinControl& catalogue, remote::TCustomRemoteServer* server,
                                    const std::string& login, vcl::TCustomImageList* images) {
    auto* panel = dynamic_cast<Tmkrt_DrugsPanel*>(catalogue.FindComponent("mkrt_DrugsPanel"));
    if (!panel) panel = new Tmkrt_DrugsPanel(&catalogue);
    panel->Open(server, login, images);
    return *panel;
}

} // namespace common
