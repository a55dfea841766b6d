// Categories of services: the list of a clinic's categories and the double list of one category.

#include "modules/steward/pricelist/ServiceCategories.h"
#include "modules/steward/pricelist/RowMarks.h"

#include "common/foundation/Quietly.h"
#include "common/foundation/TmySQL_Work.h"
#include "common/foundation/Tfr_mkCustomForm.h"
#include "common/frames/FindElements.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "vcl/DBCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/DataComponents.h"
#include "vcl/Dialogs.h"
#include "vcl/Menus.h"
#include "vcl/VendorClasses.h"

namespace steward {

using common::TmySQL_Work;

namespace {

// Lists a clinic's categories of services for editing and, on a double click, opens two lists side
// by side to move services into and out of one category. The lists compose their SQL in
// PrepareLoadSQL from keys and texts kept in public fields, so the clinic, category, search text
// and server have to be set before a load. Marks live in the isSelected field of the loaded rows;
// a move collects the marked keys, writes them into a table variable and hands that to a stored
// procedure. After a move the category's list on the left is read again, while the found services
// on the right stay as they were.
struct Col {
    const char* field;
    const char* title;
    int width;
    bool sort;
};

// A grid that already has columns is left alone, so SetupGrid may run repeatedly without adding
// the same columns twice.
void SetColumns(vcl::TDBGridEh& grid, std::initializer_list<Col> columns) {
    if (grid.ColumnCount() > 0) return;
    for (const Col& c : columns) {
        vcl::TColumnEh& column = grid.AddColumn(c.field);
        column.SetTitleCaption(c.title);
        column.SetWidth(c.width);
        column.SetTitleButton(c.sort);
    }
}

} // namespace

// ---- the lists of the double panel

TServ_InPanelList::TServ_InPanelList(vcl::TWinControl* owner) : common::Tfr_listSystemModuls(owner) {
    RzToolButton1->SetVisible(false);
    RzToolButton2->SetVisible(false);
    RzToolButton3->SetVisible(false);
    SetShowEditButtons(false);
    // The key-up handler is removed, so the key-down handler set next is the one that deals with
    // Space.
    DBGridEh1->OnKeyUp = nullptr;
    DBGridEh1->OnKeyDown = [this](vcl::TObject*, int& key, vcl::TShiftState) {
        if (key == vcl::VK_SPACE) {
            ToggleMark();
            // Zeroing the key marks it as handled; otherwise the grid would go on to process the
            // same Space.
            key = 0;
        }
    };
    auto* menu = new vcl::TPopupMenu(this);
    // The click handlers outlive this constructor, so they take how by value; the lambda's own
    // references to locals would be gone by the time of a click.
    auto item = [this, menu](const char* caption, int how) {
        auto* it = new vcl::TMenuItem(this);
        it->SetCaption(caption);
        it->OnClick = [this, how](vcl::TObject*) { MarkAll(how); };
        menu->Items()->Add(it);
    };
    item("Выбор всех", 1);
    item("Отменить выбор всех", 0);
    item("Инвертировать выбор всех", -1);
    DBGridEh1->SetPopupMenu(menu);
}

// Compares captions exactly and looks at the top level of the menu, not inside submenus. Searching
// by caption keeps working when a derived list inserts items above these; the result is nullptr
// when nothing matches.
vcl::TMenuItem* TServ_InPanelList::MenuItem(const std::string& caption) const {
    vcl::TMenuItem* root = DBGridEh1->PopupMenu()->Items();
    for (int i = 0; i < root->Count(); ++i)
        if (root->Items(i)->Caption() == caption) return root->Items(i);
    return nullptr;
}

// Called while the grid paints, so a failed read of isSelected must not reach the painting code;
// the row then counts as unmarked.
bool TServ_InPanelList::RowMarked() const {
    bool marked = false;
    common::Quietly([&] { marked = clLoadData->FieldByName("isSelected").AsBoolean(); });
    return marked;
}

void TServ_InPanelList::ToggleMark() {
    common::Quietly([&] {
        if (clLoadData->Active() && !clLoadData->IsEmpty()) SetRowMark(*clLoadData, -1);
    });
    // The mark colours the whole row, so the grid is repainted rather than the one cell that holds
    // the flag.
    DBGridEh1->Invalidate();
}

void TServ_InPanelList::MarkAll(int how) {
    data::TClientDataSet& ds = *clLoadData;
    if (!ds.Active()) return;
    // The position is taken before First moves the cursor and is restored at the end; the check
    // for a number above zero leaves out an empty list, which has no record to return to.
    const int recNo = ds.RecNo();
    // Each row is written in its own guarded call, so one that cannot be posted does not stop the
    // rest. Inverting works row by row too: with 2 of 5 rows marked, 3 are marked afterwards.
    for (ds.First(); !ds.Eof(); ds.Next()) common::Quietly([&] { SetRowMark(ds, how); });
    common::Quietly([&] {
        if (recNo > 0) ds.SetRecNo(recNo);
    });
}

// Walks the loaded rows with the dataset's own cursor and then puts it back. A closed list gives
// no keys. Both the left and the right query have to return isSelected and gl_id_svc_services,
// because a row where either cannot be read is left out of the result.
std::vector<std::string> TServ_InPanelList::MarkedKeys() {
    std::vector<std::string> keys;
    data::TClientDataSet& ds = *clLoadData;
    if (!ds.Active()) return keys;
    const int recNo = ds.RecNo();
    for (ds.First(); !ds.Eof(); ds.Next())
        common::Quietly([&] {
            if (ds.FieldByName("isSelected").AsBoolean()) keys.push_back(ds.FieldByName("gl_id_svc_services").AsString());
        });
    common::Quietly([&] {
        if (recNo > 0) ds.SetRecNo(recNo);
    });
    return keys;
}

void TServ_InPanelList::GridGetCellParams(vcl::TObject*, vcl::TColumnEh*, vcl::TFont&, vcl::TColor& Background,
                                          unsigned) {
    if (RowMarked()) Background = kMarkedColor;
}

TServ_In_LeftPanel::TServ_In_LeftPanel(vcl::TWinControl* owner) : TServ_InPanelList(owner) {
    SetName("Serv_In_LeftPanel");
    LoadProviderName = "clServInCategor";
    SetShowExportButton(true);
    // A virtual call made during construction reaches the class being constructed, so the
    // constructor of TServ_InPanelList could not have run this SetupGrid; the call has to stand
    // here.
    SetupGrid();
}

void TServ_In_LeftPanel::PrepareLoadSQL() {
    LoadSQL.Clear();
    LoadSQL.Add("declare @idgl_categorsServ uniqueidentifier;");
    // CategoryKey is read at the moment the batch is composed. Changing the category therefore
    // takes effect at the next load, not in the rows already shown.
    LoadSQL.Add("set @idgl_categorsServ=" + TmySQL_Work::Quoted(CategoryKey) + ";");
    LoadSQL.Add("exec  [dbo].[prsys_admin_getListServicesOfCategor] @idgl_categorsServ;");
}

void TServ_In_LeftPanel::SetupGrid() {
    SetColumns(*DBGridEh1, {{"sgs", " ", 24, false},
                            {"nameServices", "Наименование услуги", 250, true},
                            {"NameGroup", "Наименование группы", 120, true}});
    Tfr_listSystemModuls::SetupGrid();
}

TServ_In_RightPanel::TServ_In_RightPanel(vcl::TWinControl* owner) : TServ_InPanelList(owner) {
    SetName("Serv_In_RightPanel");
    LoadProviderName = "clServAllFind";
    vcl::TMenuItem* root = DBGridEh1->PopupMenu()->Items();
    miSeeAll = new vcl::TMenuItem(this);
    miSeeAll->SetCaption("Показывать всех");
    miSeeAll->OnClick = [this](vcl::TObject*) { ToggleSeeAll(); };
    // The base constructor has already filled the menu with the three marking items. Inserting at
    // 0 and then at 1 puts the switch and a separator line above them.
    root->Insert(0, miSeeAll);
    auto* line = new vcl::TMenuItem(this);
    line->SetCaption("-");
    root->Insert(1, line);
    SetupGrid();
}

// The flag is flipped before the load because PrepareLoadSQL writes it into the batch. The check
// mark follows the flag, not the other way round, so the two cannot drift apart.
void TServ_In_RightPanel::ToggleSeeAll() {
    seeAll_ = !seeAll_;
    miSeeAll->SetChecked(seeAll_);
    LoadData();
}

void TServ_In_RightPanel::PrepareLoadSQL() {
    // Clearing comes before the test for an empty text; in the other order the batch of the
    // previous search would remain and be run again.
    LoadSQL.Clear();
    if (SearchText.empty()) return;
    LoadSQL.Add("declare @idglobal_Clinic uniqueidentifier;");
    LoadSQL.Add("declare @isSeeAll bit;");
    LoadSQL.Add("declare @WhatFind nvarchar(150);");
    LoadSQL.Add("declare @isCheckSums bit;");
    // The clinic comes from a function of the database here, whereas the list of categories passes
    // the key it was given in ClinicKey.
    LoadSQL.Add("set @idglobal_Clinic=dbo.getClinicID();");
    LoadSQL.Add(std::string("set @isSeeAll=") + (seeAll_ ? "1" : "0") + ";");
    // The variable holds 150 characters, and SQL Server cuts a longer search text to that length
    // on assignment without an error.
    LoadSQL.Add("set @WhatFind=" + TmySQL_Work::QuotedN(SearchText) + ";");
    LoadSQL.Add("set @isCheckSums=1;");
    LoadSQL.Add("exec  [dbo].[prsys_admin_serv_SeeListServicesByFind] @idglobal_Clinic, @isSeeAll,@WhatFind,@isCheckSums;");
}

void TServ_In_RightPanel::SetupGrid() {
    SetColumns(*DBGridEh1, {{"sgs", " ", 24, false},
                            {"SSGE", " ", 24, false},
                            {"NameServices", "Наименование услуги", 250, true},
                            {"PriceServices", "Цена", 120, true}});
    Tfr_listSystemModuls::SetupGrid();
}

// The order of the tests is the priority of the colours, since a later one overwrites an earlier
// one. Take a row with kofMaterials set and a price of -5: its name cell gets kMaterialsColor and
// its price cell kNegativeColor, but once the row is marked all its cells get kMarkedColor. A row
// without ID_SVC_SERVICES keeps its background even when marked, and the materials colour is not
// used on a selected cell.
void TServ_In_RightPanel::GridGetCellParams(vcl::TObject*, vcl::TColumnEh* Column, vcl::TFont&,
                                            vcl::TColor& Background, unsigned State) {
    data::TDataSet& ds = *clLoadData;
    bool hasId = false;
    common::Quietly([&] { hasId = !ds.FieldByName("ID_SVC_SERVICES").IsNull(); });
    if (!hasId || !Column) return;
    common::Quietly([&] {
        if (!(State & vcl::gdSelected) && ds.FieldByName("kofMaterials").AsBoolean()) Background = kMaterialsColor;
    });
    common::Quietly([&] {
        if (Column->FieldName() == "PriceServices" && ds.FieldByName("PriceServices").AsFloat() < 0)
            Background = kNegativeColor;
    });
    if (RowMarked()) Background = kMarkedColor;
}

// ---- the double panel of a category

Tmkp_panelDoubleServices::Tmkp_panelDoubleServices(vcl::TWinControl* owner)
    : common::TmkS_CustomDoublePanel(owner), work_(std::make_unique<TmySQL_Work>(nullptr)) {
    SetPanelSize(1000, 600);
    SetCaption1("Услуги данной категории");
    SetCaption2("Все услуги");
    Left = new TServ_In_LeftPanel(LeftCaptionPanel);
    Left->SetAlign(vcl::alClient);
    Right = new TServ_In_RightPanel(RightCaptionPanel);
    Right->SetAlign(vcl::alClient);
    LeftFindPanel->FindEdit()->Edit()->OnKeyDown = [this](vcl::TObject*, int& key, vcl::TShiftState) {
        if (key == vcl::VK_RETURN) SearchLeft(LeftFindPanel->FindEdit()->Edit()->Text());
    };
    RightFindPanel->FindEdit()->Edit()->OnKeyDown = [this](vcl::TObject*, int& key, vcl::TShiftState) {
        if (key == vcl::VK_RETURN) SearchRight(RightFindPanel->FindEdit()->Edit()->Text());
    };
}

Tmkp_panelDoubleServices::~Tmkp_panelDoubleServices() = default;

// The key is kept twice: category_ goes into the batches of the moves, Left->CategoryKey into the
// query of the left list. They have to stay equal, or services would be moved in one category
// while another is shown, so change the category through this method.
void Tmkp_panelDoubleServices::SetCategory(const std::string& key) {
    category_ = key;
    Left->CategoryKey = key;
}

void Tmkp_panelDoubleServices::SetServer(remote::TCustomRemoteServer* server) {
    server_ = server;
    work_->SetRemoteServer(server);
}

// SetCategory and SetServer come first, because the load uses what they stored. The right list is
// not touched beyond its server: rows and marks from an earlier search are still there when
// another category is opened.
void Tmkp_panelDoubleServices::LoadLists() {
    for (common::Tfr_listSystemModuls* list : {static_cast<common::Tfr_listSystemModuls*>(Left),
                                              static_cast<common::Tfr_listSystemModuls*>(Right)}) {
        list->RemoteServer = server_;
        list->SQLWork->SetRemoteServer(server_);
    }
    Left->LoadData();
}

void Tmkp_panelDoubleServices::SearchRight(const std::string& text) {
    Right->SearchText = text;
    Right->LoadData();
}

void Tmkp_panelDoubleServices::SearchLeft(const std::string& text) {
    Left->SearchText = text; // kept; the category's list is not filtered by it
    Left->LoadData();
}

// Writes one insert per key, so two keys give two statements and no keys give an empty string. The
// text is a fragment: the caller has to declare @tab_keys ahead of it in the same batch.
std::string Tmkp_panelDoubleServices::KeyTableBatch(const std::vector<std::string>& keys) const {
    std::string sql;
    for (const std::string& key : keys) {
        sql += "insert into @tab_keys (gl_id_svc_Services)\r\n";
        sql += "values (" + TmySQL_Work::Quoted(key) + ");\r\n";
    }
    return sql;
}

// Everything goes to the server as one batch because a table variable ceases to exist at the end
// of the batch that declares it. With nothing marked the procedure still runs, with an empty
// table.
void Tmkp_panelDoubleServices::MoveToLeft() {
    std::string sql = "declare @idgl_categorsServ uniqueidentifier;\r\n"
                      "declare @idglobal_Clinic uniqueidentifier;\r\n"
                      "declare @tab_keys as dbo.ustab_listServices;\r\n";
    sql += KeyTableBatch(Right->MarkedKeys());
    sql += "set @idglobal_Clinic=dbo.getClinicID();\r\n";
    sql += "set @idgl_categorsServ=" + TmySQL_Work::Quoted(category_) + ";\r\n";
    sql += "exec dbo.prsys_insertSelectedServicesInCategor @idgl_categorsServ, @idglobal_Clinic, @tab_keys;\r\n";
    work_->SetRemoteServer(server_);
    // Errors left from an earlier batch are dropped first, so the count tested after the run
    // belongs to this one.
    work_->Errors().Clear();
    work_->ExecSQL(sql);
    if (work_->ErrorCount() > 0) work_->ShowErrors();
    Left->RefreshData();
}

void Tmkp_panelDoubleServices::MoveToRight() {
    // the services leave this category only (the procedure would otherwise take them out of every one)
    std::string sql = "declare @idgl_categorsServ uniqueidentifier;\r\n"
                      "declare @tab_keys as dbo.ustab_listServices;\r\n";
    sql += KeyTableBatch(Left->MarkedKeys());
    sql += "set @idgl_categorsServ=" + TmySQL_Work::Quoted(category_) + ";\r\n";
    // The arguments are passed by position, and here the table of keys comes before the category,
    // the reverse of the procedure used for adding.
    sql += "exec dbo.prsys_DeleteSelectedServicesFromCategor @tab_keys, @idgl_categorsServ;\r\n";
    work_->SetRemoteServer(server_);
    work_->Errors().Clear();
    work_->ExecSQL(sql);
    if (work_->ErrorCount() > 0) work_->ShowErrors();
    Left->RefreshData();
}

// ---- the categories

Tmk_ServiceKategors::Tmk_ServiceKategors(vcl::TWinControl* owner) : common::Tfr_listSystemModuls(owner) {
    SetName("mk_ServiceKategors");
    LoadProviderName = "clListCategorsServ";
    EditProviderName = "clEditCategorsServ";
    TableName = "cfg_categorsServ";
    KeyFieldName = "idgl_categorsServ";
    auto* source = new vcl::TDataSourceComponent(this);
    // The text box edits clEditData through this source. The component is owned by the frame, so
    // it lives as long as the box that refers to it.
    source->Source().SetDataSet(clEditData);
    auto* label = new vcl::TRzLabel(this);
    label->SetParent(rzEditPanel);
    label->SetCaption("Наименование категории");
    label->SetBounds(10, 40, 200, 18);
    auto* edit = new vcl::TcxDBTextEdit(this);
    edit->SetParent(rzEditPanel);
    edit->SetBounds(10, 60, 200, 22);
    edit->SetDataSource(&source->Source());
    edit->SetDataField("Name_categorsServ");
    edName = edit;
    SetEditPanelSize(300, 100);
    SetupGrid();
    DBGridEh1->OnDblClick = [this](vcl::TObject*) { OpenCategory(); };
    // One hidden panel is made with the frame and reused for whichever category is opened;
    // OpenCategory changes its caption, key and server.
    DoublePanel = new Tmkp_panelDoubleServices(this);
    DoublePanel->SetVisible(false);
}

void Tmk_ServiceKategors::PrepareLoadSQL() {
    LoadSQL.Clear();
    LoadSQL.Add("declare @idglobal_Clinic uniqueidentifier;");
    LoadSQL.Add("set @idglobal_Clinic=" + TmySQL_Work::Quoted(ClinicKey) + ";");
    LoadSQL.Add("exec dbo.prsys_admin_getListCaytegorsServ @idglobal_Clinic;");
}

void Tmk_ServiceKategors::SetupGrid() {
    SetColumns(*DBGridEh1, {{"Name_categorsServ", "Наименование категории", 250, true},
                            {"CountServs", "Число услуг в категории", 80, true}});
    Tfr_listSystemModuls::SetupGrid();
}

// Modes 1 and 2 share one path: a key is settled, the row is opened by that key, and the edit
// panel works on clEditData. Mode 3 leaves early through its own batch and never opens the editor.
void Tmk_ServiceKategors::EditRecord(int mode) {
    std::string key;
    if (mode == 1) {
        SQLWork->SetRemoteServer(RemoteServer);
        // The key of a new category is made before anything is stored. The query below then finds
        // no row for it and returns just the columns, which is what Append needs.
        key = SQLWork->NewGUID();
    } else {
        common::Quietly([&] { key = clLoadData->FieldByName("idgl_categorsServ").AsString(); });
        if (key.empty()) return;
    }
    if (mode == 3) {
        // the category and its list of services go; the services stay
        if (vcl::MessageDlg("Удалить запись?", vcl::mtWarning, vcl::mbYesNo) != vcl::mrYes) return;
        rtl::TStringList sql;
        sql.Add("declare @idgl_categorsServ uniqueidentifier;");
        sql.Add("declare @idglobal_Clinic uniqueidentifier;");
        sql.Add("set @idgl_categorsServ=" + TmySQL_Work::Quoted(key) + ";");
        sql.Add("set @idglobal_Clinic=" + TmySQL_Work::Quoted(ClinicKey) + ";");
        sql.Add("exec dbo.prsys_admin_DeleteCategorServ @idgl_categorsServ, @idglobal_Clinic;");
        SQLWork->SetRemoteServer(RemoteServer);
        SQLWork->Errors().Clear();
        SQLWork->ExecSQL(sql.Text());
        if (SQLWork->ErrorCount() > 0) SQLWork->ShowErrors();
        // The list is read again even after errors were shown, so it displays what the database
        // really holds.
        RefreshData();
        return;
    }
    EditSQL.Clear();
    EditSQL.Add("declare @idglobal_Clinic uniqueidentifier;");
    EditSQL.Add("declare @idgl_categorsServ uniqueidentifier;");
    EditSQL.Add("set @idglobal_Clinic=" + TmySQL_Work::Quoted(ClinicKey) + ";");
    EditSQL.Add("set @idgl_categorsServ=" + TmySQL_Work::Quoted(key) + ";");
    EditSQL.Add("exec dbo.prsys_admin_sel_cfg_categorsServ @idgl_categorsServ, @idglobal_Clinic;");
    Tfr_listSystemModuls::EditRecord(mode);
    // The worker is pointed at the table and the edit dataset after the base has opened the
    // record, so that later work of its row editor concerns this row.
    SQLWork->TableName = "cfg_categorsServ";
    SQLWork->SetDefaultDataSet(clEditData);
    if (!clEditData->Active()) return;
    if (mode == 1) {
        clEditData->Append();
        clEditData->FieldByName("idgl_categorsServ").SetAsString(key);
        // The clinic is written for a new row alone; an existing category keeps the clinic it was
        // stored with.
        clEditData->FieldByName("idglobal_Clinic").SetAsString(ClinicKey);
    } else {
        clEditData->Edit();
    }
}

void Tmk_ServiceKategors::OpenCategory() {
    std::string key, name;
    common::Quietly([&] {
        key = clLoadData->FieldByName("idgl_categorsServ").AsString();
        name = clLoadData->FieldByName("Name_categorsServ").AsString();
    });
    // An empty key means there is no current row, for example in an empty list, and the panel
    // stays closed.
    if (key.empty()) return;
    DoublePanel->SetCaption(name);
    DoublePanel->SetCategory(key);
    DoublePanel->SetServer(RemoteServer);
    DoublePanel->SetVisible(true);
    DoublePanel->LoadLists();
}

Tmkp_panelServiceKategors::Tmkp_panelServiceKategors(vcl::TWinControl* owner) : common::TmkS_CustomFormPanel(owner) {
    SetPanelSize(800, 400);
    SetCaption("Список Категорий Услуг");
    List = new Tmk_ServiceKategors(Form());
}

// Stores the key without loading; the caller has to load the list afterwards for the new clinic to
// show.
void Tmkp_panelServiceKategors::SetClinic(const std::string& key) { List->ClinicKey = key; }

} // namespace steward
