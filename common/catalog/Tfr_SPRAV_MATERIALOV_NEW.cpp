// The materials catalogue: construction, the two layouts and the groups tree, the grid with its columns,
// pictures and row colours, the display switches, the loads and the find, the filter panel, the status
// panes and the selection. The commands are in Tfr_SPRAV_MATERIALOV_NEWCommands.cpp.

#include "common/catalog/Tfr_SPRAV_MATERIALOV_NEW.h"

#include "common/catalog/Tfr_EditGroupSVS.h"
#include "common/catalog/Tfr_import_materials.h"
#include "common/foundation/FormPanel.h"
#include "common/foundation/Quietly.h"
#include "common/foundation/TmySQL_Work.h"
#include "common/frames/FindElements.h"
#include "common/frames/MarkSquares.h"
#include "common/frames/TCheckDataList.h"
#include "common/frames/TvxDataTreeView.h"

#include "data/TClientDataSet.h"
#include "remote/Connections.h"
#include "data/TDataSource.h"
#include "rtl/DateTime.h"
#include "rtl/Strings.h"
#include "rtl/TStringList.h"
#include "vcl/Clipbrd.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/ExtCtrls.h"
#include "vcl/FormFile.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

namespace common {

namespace {

// Packs the channels with red in the lowest byte and blue in the third, so Rgb(40, 110, 220) is 40
// + 110 * 256 + 220 * 65536 = 14446120. Nothing is clamped: a channel above 255 would spill into
// its neighbour, so callers pass 0 to 255.
vcl::TColor Rgb(int r, int g, int b) { return static_cast<vcl::TColor>(r | (g << 8) | (b << 16)); }

const char* Digit(bool on) { return on ? "1" : "0"; }

// Compares whole captions among the direct children only and returns the first match. A null
// parent gives null, so a failed lookup can be passed on to the next one without a test.
vcl::TMenuItem* ChildByCaption(vcl::TMenuItem* parent, const std::string& caption) {
    if (!parent) return nullptr;
    for (int i = 0; i < parent->Count(); ++i)
        if (parent->Items(i)->Caption() == caption) return parent->Items(i);
    return nullptr;
}

// A pop-up panel whose "ОК" runs the frame's step before it closes.
class OkPanel : public TmkS_CustomFormPanel {
public:
    OkPanel(vcl::TWinControl* owner, std::function<void()> ok) : TmkS_CustomFormPanel(owner), ok_(std::move(ok)) {}
    void DoOk() override { ok_(); }

private:
    // Run at each "ОК", so whatever the callback captures has to live as long as the panel. The
    // frame's callbacks capture the frame, which is also the panels' owner.
    std::function<void()> ok_;
};

} // namespace

// The order of the steps matters. The form file is read first because the Build steps look their
// controls up by name, the pictures precede the layout because the tree is handed the image list,
// and SetSelectionMode comes last because it uses the grid menu, the selection pane and the blink
// timer. No rows are loaded here; that waits for the opener.
Tfr_SPRAV_MATERIALOV_NEW::Tfr_SPRAV_MATERIALOV_NEW(vcl::TWinControl* owner)
    : vcl::TFrame(owner), work_(std::make_unique<TmySQL_Work>(nullptr)),
      spMaterials_(std::make_unique<data::TClientDataSet>()), dsMaterials_(std::make_unique<data::TDataSource>()) {
    vcl::ReadFormFile(*this, "Tfr_SPRAV_MATERIALOV_NEW.vfm");
    // The form takes its size from the frame while the frame still has its design size; after the
    // client alignment below, the frame follows its parent instead.
    if (auto* form = dynamic_cast<vcl::TForm*>(owner)) {
        form->SetClientWidth(Width() + 30);
        form->SetClientHeight(Height() + 30);
    }
    if (owner) SetParent(owner);
    SetAlign(vcl::alClient);
    // Handlers read this member when they run, so a replacement set after construction is used by
    // the next dialog.
    ShowDialog = [](vcl::TForm& form) { return form.ShowModal(); };
    InstallEditors();
    dsMaterials_->SetDataSet(spMaterials_.get());
    BuildPictures();
    BuildLayout();
    BuildToolbar();
    BuildGrid();
    BuildStatusBar();
    BuildGridMenu();
    BuildTreeMenu();
    BuildPaneMenu();
    BuildPanels();
    listMode_ = true;
    ApplyLayout();
    ShowColumns("isFixPrice", false);
    ShowColumns("FixPrice", false);
    SetSelectionMode(0);
}

Tfr_SPRAV_MATERIALOV_NEW::~Tfr_SPRAV_MATERIALOV_NEW() {
    Grid->SetDataSource(nullptr); // the source is a member, gone before the components
    Destroying();
    server_ = nullptr; // the opener's
}

// ---- construction

void Tfr_SPRAV_MATERIALOV_NEW::BuildPictures() {
    // The 18 pixel size is built into the offsets of CellPictures: half of it centres a picture,
    // and the second marking picture starts just past the first. Change them together.
    Pictures = new vcl::TImageList(this);
    Pictures->SetWidth(18);
    Pictures->SetHeight(18);
    // plain squares: blue online shop, violet mark-up, gold fixed price, grey closed, green marking, red
    // prescription
    const vcl::TColor colours[kPictureCount] = {Rgb(40, 110, 220), Rgb(150, 60, 200), Rgb(230, 190, 0),
                                                Rgb(128, 128, 128), Rgb(30, 160, 60), Rgb(220, 40, 40)};
    // A square is later drawn by its position in this array, so the order of the colours has to
    // agree with the kPic constants used in CellPictures.
    common::AddMarkSquares(*Pictures, colours);
}

void Tfr_SPRAV_MATERIALOV_NEW::BuildLayout() {
    using vcl::FindAs;
    pnSplit = FindAs<vcl::TRzPanel>(*this, "pnSplit");
    pnGroups = FindAs<vcl::TRzPanel>(*this, "pnGroups");
    lbGroupsHeader = FindAs<vcl::TRzLabel>(*this, "lbGroupsHeader");
    btnGroupsLayout = FindAs<vcl::TRzToolButton>(*this, "btnGroupsLayout");
    lbHorizontal = FindAs<vcl::TRzLabel>(*this, "lbHorizontal"); // its hint has no effect on the layout
    Splitter = FindAs<vcl::TSplitter>(*this, "Splitter");
    pnRight = FindAs<vcl::TRzPanel>(*this, "pnRight");
    pnList = FindAs<vcl::TRzPanel>(*this, "pnList");
    lbCaption = FindAs<vcl::TRzLabel>(*this, "lbCaption");
    btnGroupsLayout->OnClick = [this](vcl::TObject*) { ToggleLayout(); };
    // the groups' tree, a tree class of its own
    GroupsTree = new TvxDataTreeView(this);
    GroupsTree->SetParent(pnGroups);
    GroupsTree->SetAlign(vcl::alClient);
    GroupsTree->LoadDetails = false;
    GroupsTree->ImageList = Pictures;
    // LoadMaterials takes the group from the tree's selected node itself, so a click and Enter
    // need to pass nothing.
    GroupsTree->OnClick = [this](vcl::TObject*) { LoadMaterials(); };
    GroupsTree->OnKeyUp = [this](vcl::TObject*, int& key, vcl::TShiftState) {
        if (key == vcl::VK_RETURN) LoadMaterials();
    };
}

void Tfr_SPRAV_MATERIALOV_NEW::BuildToolbar() {
    using vcl::FindAs;
    Toolbar = FindAs<vcl::TRzToolbar>(*this, "Toolbar");
    btnNewMaterial = FindAs<vcl::TRzToolButton>(*this, "btnNewMaterial");
    btnImport = FindAs<vcl::TRzToolButton>(*this, "btnImport");
    btnFilter = FindAs<vcl::TRzToolButton>(*this, "btnFilter");
    btnLayout = FindAs<vcl::TRzToolButton>(*this, "btnLayout");
    pnFind = FindAs<vcl::TRzPanel>(*this, "pnFind");
    lbFind = FindAs<vcl::TRzLabel>(*this, "lbFind");
    edFind = FindAs<vcl::TcxTextEdit>(*this, "edFind");
    btnNewMaterial->OnClick = [this](vcl::TObject*) {
        EditMaterialName(1);
        // Repeats the dataset's command as it stands, so the switch cleared below does not affect
        // this refresh.
        RefetchList();
        hideWithoutLinks_ = false; // takes effect at the next load
        if (vcl::TMenuItem* it = GridMenuItem("Настройки|Скрыть материалы без связок")) it->SetChecked(false);
    };
    btnImport->OnClick = [this](vcl::TObject*) { OpenMaterialsImport(this, server_, Login, ShowDialog); };
    btnFilter->OnClick = [this](vcl::TObject*) { ShowFilterPanel(); };
    btnLayout->OnClick = [this](vcl::TObject*) { ToggleLayout(); };
    edFind->OnKeyUp = [this](vcl::TObject*, int& key, vcl::TShiftState) {
        if (key != vcl::VK_RETURN) return;
        FindMaterials();
        // Reached only when the find did not throw. Giving focus can raise an exception when the
        // grid cannot take it, and that must not spoil a finished find.
        Quietly([&] { Grid->SetFocus(); });
    };
}

void Tfr_SPRAV_MATERIALOV_NEW::BuildGrid() {
    Grid = vcl::FindAs<vcl::TDBGridEh>(*this, "Grid");
    Grid->SetDataSource(dsMaterials_.get());
    Grid->SetOptions(vcl::dgTitles | vcl::dgIndicator | vcl::dgColumnResize | vcl::dgColLines | vcl::dgRowLines |
                     vcl::dgRowSelect | vcl::dgAlwaysShowSelection | vcl::dgMultiSelect);
    Grid->SetOptionsEh(Grid->OptionsEh() | vcl::dghIncSearch | vcl::dghMultiSortMarking);
    Grid->SetVertScrollBarMode(vcl::sbAlwaysShowEh);
    // the constructor binds the grid's events to the two virtual operations
    Grid->OnKeyUp = [this](vcl::TObject* sender, int& key, vcl::TShiftState shift) { GridKeyUp(sender, key, shift); };
    Grid->OnMouseUp = [this](vcl::TObject* sender, vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) {
        GridMouseUp(sender, button, shift, x, y);
    };
    Grid->OnDrawColumnCell = [this](vcl::TObject*, const vcl::TRect& rect, int dataCol,
                                    vcl::TColumnEh* column, vcl::TGridDrawState state) {
        Grid->DefaultDrawColumnCell(rect, dataCol, column, state); // the cell, then its pictures over it
        DrawPictures(rect, column);
    };
}

void Tfr_SPRAV_MATERIALOV_NEW::BuildStatusBar() {
    StatusBar = vcl::FindAs<vcl::TStatusBar>(*this, "StatusBar");
    // The panes are known only by position, so their order in the form file has to stay keys,
    // selection, empty, mode. The cast is unchecked.
    const auto pane = [this](int i) { return static_cast<vcl::TStatusPanel*>(StatusBar->Panels().Items(i)); };
    spKeys = pane(0);
    spSelection = pane(1);
    spEmpty = pane(2);
    spMode = pane(3);
    // Two panes react to a double click: the mode pane copies the SQL of the last load to the
    // clipboard, and the selection pane switches between choosing materials and choosing links.
    StatusBar->OnDblClick = [this](vcl::TObject*) {
        const int pane = StatusBar->ClickedPanel();
        if (pane == spMode->Index()) vcl::Clipboard().SetAsText(lastLoadBatch_);
        else if (pane == spSelection->Index()) ToggleSelectionMode();
    };
    BlinkTimer = vcl::FindAs<vcl::TTimer>(*this, "BlinkTimer");
    BlinkTimer->OnTimer = [this](vcl::TObject*) { BlinkStep(); };
}

void Tfr_SPRAV_MATERIALOV_NEW::BuildPanels() {
    FilterPanel = new TmkS_CustomFormPanel(this);
    FilterPanel->SetVisible(false);
    FilterPanel->SetCaption("Категории цен. Фильтр");
    FilterPanel->SetPanelSize(300, 400);
    Categories = new TCheckDataList(this, TCheckDataList::Build::Small);
    Categories->SetParent(FilterPanel);
    Categories->SetAlign(vcl::alClient);
    btnApplyFilter = new vcl::TRzButton(this);
    btnApplyFilter->SetParent(FilterPanel);
    btnApplyFilter->SetAlign(vcl::alBottom);
    btnApplyFilter->SetCaption("Применить");
    btnApplyFilter->OnClick = [this](vcl::TObject*) { ApplyFilter(); };

    GroupPanel = new OkPanel(this, [this] { SaveGroup(); });
    GroupPanel->SetVisible(false);
    GroupPanel->SetCaption("Редактирование группы");
    GroupPanel->SetShowButtons(true);
    GroupEditor = new Tfr_EditGroupSVS(GroupPanel);
    GroupEditor->SetParent(GroupPanel);
    GroupEditor->SetAlign(vcl::alClient);
    GroupPanel->SetPanelSize(GroupEditor->Width() + 20, GroupEditor->Height() + 60);

    // "ОК" closes the links of the selection on the chosen date; "Отмена" and "Применить" only close it
    LinkClosePanel = new OkPanel(this, [this] { CloseLinksFromPanel(LinkEndDate->DateEdit()->Date()); });
    LinkClosePanel->SetVisible(false);
    LinkClosePanel->SetCaption("Закрытие связок");
    LinkClosePanel->SetShowButtons(true);
    LinkClosePanel->SetPanelSize(250, 150);
    // Created after the panel's callback, which reads LinkEndDate only when "ОК" is pressed and so
    // takes the date shown at that moment.
    LinkEndDate = new Tmks_Datetime(LinkClosePanel);
    LinkEndDate->SetParent(LinkClosePanel);
    LinkEndDate->SetAlign(vcl::alTop);
    LinkEndDate->SetCaption("Дата окончания");
}

// ---- the opener's steps

void Tfr_SPRAV_MATERIALOV_NEW::SetServer(remote::TCustomRemoteServer* server) {
    // The list loader, the tree, the tree's own SQL helper and the category list each hold their
    // own server pointer, so a change of server has to reach all of them. The frame does not own
    // the server.
    server_ = server;
    work_->SetRemoteServer(server);
    GroupsTree->RemoteServer = server;
    GroupsTree->SQLWork().SetRemoteServer(server);
    Categories->SetServer(server);
}

// ---- layout

void Tfr_SPRAV_MATERIALOV_NEW::ApplyLayout() {
    // Both layouts share one pnList, grid included, which moves between the frame itself and the
    // right side of the split panel. The columns, the rows and the selection therefore survive a
    // switch. The hidden split panel also loses its alignment so that it does not compete for the
    // client area.
    if (listMode_) {
        pnSplit->SetVisible(false);
        pnSplit->SetAlign(vcl::alNone);
        pnList->SetParent(this);
        pnList->SetAlign(vcl::alClient);
        pnFind->SetVisible(true);
    } else {
        pnSplit->SetVisible(true);
        pnSplit->SetAlign(vcl::alClient);
        pnList->SetParent(pnRight);
        pnList->SetAlign(vcl::alClient);
        pnFind->SetVisible(false);
    }
}

// Going to the list loads it at once. Going to the tree loads only the groups, and the grid keeps
// its rows until a group is chosen. The search text must be cleared on that way: with text left,
// RefreshKeepingPosition would call FindMaterials, which in tree mode closes the list and returns.
void Tfr_SPRAV_MATERIALOV_NEW::ToggleLayout() {
    listMode_ = !listMode_;
    ApplyLayout();
    if (listMode_) {
        LoadMaterials();
    } else {
        edFind->SetText("");
        LoadGroupsTree();
    }
}

void Tfr_SPRAV_MATERIALOV_NEW::LoadGroupsTree() {
    // A reference, not a copy: the assignments below configure the tree's own table, and LoadTree
    // must come after them.
    TInfoTable& t = GroupsTree->MasterTable;
    // the tree doubles the quotes itself when it puts the source into its dynamic statement
    t.Table = "dbo.fnsys_listMaterialsGroupsClinic(" + TmySQL_Work::Quoted(ClinicId) + ")";
    t.UpdateTable = "svc_materials";
    t.IdField = "id_svc_materials";
    t.NameField = "nameMaterial";
    t.ParentField = "id_svc_materials_p";
    t.SortField = "nameGroup";
    t.ImageField.clear();
    t.EnableField.clear();
    t.CodeField.clear();
    GroupsTree->LoadDetails = false;
    GroupsTree->SetPopupMenu(pmTree);
    GroupsTree->LoadTree();
}

// ---- loads

std::string Tfr_SPRAV_MATERIALOV_NEW::FilterKeys() const {
    // The text NULL is a special result here: the loads turn it into an SQL NULL instead of a
    // quoted string.
    return Categories->CheckItems().GetCheckedKeysSQL();
}

// Reports errors in a window and returns normally, whereas FindMaterials throws. The chosen keys
// are held apart from the dataset, so a load does not lose them and the pane shows the same count.
void Tfr_SPRAV_MATERIALOV_NEW::OpenList(const std::string& batch) {
    work_->SetRemoteServer(server_);
    work_->OpenQuery(batch, "spMaterials", *spMaterials_);
    if (work_->ErrorCount() > 0) work_->ShowErrors();
    RefreshSelectionPane();
}

// Builds one of two batches. Without a node, in list mode or in tree mode with nothing selected,
// the whole clinic is listed; with a node, only its group. The search box is not consulted here.
void Tfr_SPRAV_MATERIALOV_NEW::LoadMaterials() {
    Grid->OnGetCellParams = [this](vcl::TObject*, vcl::TColumnEh*, vcl::TFont&, vcl::TColor& background,
                                   vcl::TGridDrawState) { background = RowColor(background); };
    spMaterials_->Close();
    spMode->SetText(listMode_ ? "Режим список" : "Режим дерево");
    const std::string keys = FilterKeys();
    // Compares with the word NULL because FilterKeys returns text; quoting it would send the
    // four-letter string 'NULL' as the filter.
    const std::string filter = keys == "NULL" ? "set @Filter=NULL;" : "set @Filter='" + keys + "';";
    rtl::TStringList sql;
    vcl::TTreeNode* node = listMode_ ? nullptr : GroupsTree->Selected();
    // The null node covers both cases, and only the tree layout then changes the caption to the
    // whole list.
    if (!node) {
        sql.Add("declare @idglobal_Clinic uniqueidentifier;");
        sql.Add("declare @seeOnlyActive bit;");
        sql.Add("declare @isSetFilter bit;");
        sql.Add("declare @Filter nvarchar(max);");
        sql.Add("declare @seeFixPrice bit;");
        sql.Add("declare @isSeeNonZeroPosition bit;");
        sql.Add("declare @isHaveLink bit;");
        sql.Add("set @idglobal_Clinic='" + ClinicId + "'");
        // The std::string around the literal is needed, since two char pointers cannot be added.
        // With the switch on, the line reads set @seeOnlyActive=1;
        sql.Add(std::string("set @seeOnlyActive=") + Digit(onlyActive_) + ";");
        sql.Add(std::string("set @isSeeNonZeroPosition=") + Digit(hideZeroPrice_) + ";");
        sql.Add(std::string("set @isHaveLink=") + Digit(hideWithoutLinks_) + ";");
        sql.Add(std::string("set @seeFixPrice=") + Digit(showFixPrice_) + ";");
        sql.Add(std::string("set @isSetFilter=") + Digit(filterApplied_) + ";");
        sql.Add(filter);
        // The arguments are positional, so their order here has to follow the procedure's
        // parameters; the order of the set lines above is free. The group procedure takes the
        // group third, and the find procedure takes the text first.
        sql.Add("exec dbo.prsys_stock_seeListMaterialovInClinic @idglobal_Clinic,@seeOnlyActive, @isSetFilter, @Filter, "
                "@seeFixPrice, @isSeeNonZeroPosition, @isHaveLink;");
        if (!listMode_) lbCaption->SetCaption("Весь список");
    } else {
        sql.Add("declare @idglobal_Clinic uniqueidentifier;");
        sql.Add("declare @seeOnlyActive bit;");
        sql.Add("declare @id_group_p int;");
        sql.Add("declare @isSetFilter bit;");
        sql.Add("declare @seeFixPrice bit;");
        sql.Add("declare @Filter nvarchar(max);");
        sql.Add("declare @isSeeNonZeroPosition bit;");
        sql.Add("declare @isHaveLink bit;");
        sql.Add("set @idglobal_Clinic='" + ClinicId + "'");
        sql.Add(std::string("set @seeOnlyActive=") + Digit(onlyActive_) + ";");
        // the tree's key is the integer key of the group (-1 for a node without one)
        sql.Add("set @id_group_p=" + std::to_string(rtl::StrToIntDef(GroupsTree->GetNodeID(node), -1)));
        sql.Add(std::string("set @isSeeNonZeroPosition=") + Digit(hideZeroPrice_) + ";");
        sql.Add(std::string("set @isHaveLink=") + Digit(hideWithoutLinks_) + ";");
        sql.Add(std::string("set @seeFixPrice=") + Digit(showFixPrice_) + ";");
        sql.Add(std::string("set @isSetFilter=") + Digit(filterApplied_) + ";");
        sql.Add(filter);
        sql.Add("exec dbo.prsys_stock_seeListMaterialovInClinicByIdGroup @idglobal_Clinic,@seeOnlyActive,@id_group_p,"
                "@isSetFilter,@Filter, @seeFixPrice, @isSeeNonZeroPosition, @isHaveLink;");
        lbCaption->SetCaption(node->Text());
    }
    // Kept before the list is opened, so the mode pane can copy the batch even when the load
    // fails.
    lastLoadBatch_ = sql.Text();
    OpenList(lastLoadBatch_);
}

// An empty text means an ordinary load, in either layout. A non-empty text is searched with the
// same switches and categories that a load uses, so a material hidden by them stays hidden from
// the find as well.
void Tfr_SPRAV_MATERIALOV_NEW::FindMaterials() {
    const std::string text = edFind->Text();
    if (text.empty()) {
        LoadMaterials();
        return;
    }
    spMaterials_->Close();
    if (!listMode_) return; // the list stays closed and empty
    const std::string keys = FilterKeys();
    rtl::TStringList sql;
    sql.Add("declare @WhatFind nvarchar(250);");
    sql.Add("declare @idglobal_Clinic uniqueidentifier;");
    sql.Add("declare @seeOnlyActive bit;");
    sql.Add("declare @isSetFilter bit;");
    sql.Add("declare @Filter nvarchar(max);");
    sql.Add("declare @seeFixPrice bit;");
    sql.Add("declare @isSeeNonZeroPosition bit;");
    sql.Add("declare @isHaveLink bit;");
    // the variable holds 250 characters: the text is cut before it is quoted
    sql.Add("set @WhatFind=" + TmySQL_Work::Quoted(rtl::Copy(text, 1, 250)));
    sql.Add("set @idglobal_Clinic='" + ClinicId + "'");
    sql.Add(std::string("set @seeOnlyActive=") + Digit(onlyActive_) + ";");
    sql.Add(std::string("set @isSeeNonZeroPosition=") + Digit(hideZeroPrice_) + ";");
    sql.Add(std::string("set @isHaveLink=") + Digit(hideWithoutLinks_) + ";");
    sql.Add(std::string("set @isSetFilter=") + Digit(filterApplied_) + ";");
    sql.Add(std::string("set @seeFixPrice=") + Digit(showFixPrice_) + ";");
    sql.Add(keys == "NULL" ? "set @Filter=NULL;" : "set @Filter='" + keys + "';");
    sql.Add("exec dbo.prsys_stock_seeListMaterialovInClinicFind @WhatFind,@idglobal_Clinic, @seeOnlyActive, "
            "@isSetFilter,@Filter, @seeFixPrice, @isSeeNonZeroPosition, @isHaveLink;");
    // the find leaves the user's clipboard alone and is not the last load batch; a failure reaches the caller
    work_->SetRemoteServer(server_);
    work_->OpenQuery(sql.Text(), "spMaterials", *spMaterials_);
    // Leaves before the pane is refreshed. RefreshKeepingPosition swallows this exception, while
    // the search box handler lets it pass.
    if (work_->ErrorCount() > 0) throw rtl::Exception(work_->GetErrorText());
    RefreshSelectionPane();
}

// Rebuilds the batch from the current switches, as a find when the search box holds text and as a
// load otherwise. The place is kept by record number, not by key: after the reload, record 35 may
// be another material, and if only 30 records remain the position is not restored. The three steps
// are guarded apart, so a failed one does not stop the next.
void Tfr_SPRAV_MATERIALOV_NEW::RefreshKeepingPosition() {
    int recNo = 0;
    Quietly([&] { recNo = spMaterials_->Active() ? spMaterials_->RecNo() : 0; });
    Quietly([&] {
        if (!edFind->Text().empty()) FindMaterials();
        else LoadMaterials();
    });
    Quietly([&] {
        if (spMaterials_->Active() && recNo > 0 && recNo <= spMaterials_->RecordCount()) spMaterials_->SetRecNo(recNo);
    });
}

// Reruns the command the dataset already holds, so a found list stays a found list and switches
// changed since then have no effect; RefreshKeepingPosition is the one that applies them. Without
// a command nothing happens. A single guard covers everything, so an exception in the query also
// skips the return to the old record.
void Tfr_SPRAV_MATERIALOV_NEW::RefetchList() {
    Quietly([&] {
        const std::string command = spMaterials_->CommandText();
        if (command.empty()) return;
        int recNo = spMaterials_->Active() ? spMaterials_->RecNo() : 0;
        work_->OpenQuery(command, "spMaterials", *spMaterials_);
        if (spMaterials_->Active() && recNo > 0 && recNo <= spMaterials_->RecordCount()) spMaterials_->SetRecNo(recNo);
    });
}

// ---- current row

std::string Tfr_SPRAV_MATERIALOV_NEW::RowText(const char* field) const {
    // Stays empty when the list is closed, has no rows or lacks the field, so callers cannot tell
    // these apart from an empty value. The integer getters turn it into 0.
    std::string text;
    Quietly([&] {
        if (spMaterials_->Active() && !spMaterials_->IsEmpty()) text = spMaterials_->FieldByName(field).AsString();
    });
    return text;
}

bool Tfr_SPRAV_MATERIALOV_NEW::RowIsNull(const char* field) const {
    // Starts as true, so no row and an unreadable field both count as null. A caller that needs a
    // real row has to test a key too, as the Delete key does.
    bool isNull = true;
    Quietly([&] {
        if (spMaterials_->Active() && !spMaterials_->IsEmpty()) isNull = spMaterials_->FieldByName(field).IsNull();
    });
    return isNull;
}

int Tfr_SPRAV_MATERIALOV_NEW::CurrentMaterialId() const { return rtl::StrToIntDef(RowText("id_svc_materials"), 0); }
std::string Tfr_SPRAV_MATERIALOV_NEW::CurrentMaterialGuid() const { return RowText("gl_id_svc_materials"); }
std::string Tfr_SPRAV_MATERIALOV_NEW::CurrentMaterialName() const { return RowText("NameMaterial"); }
int Tfr_SPRAV_MATERIALOV_NEW::CurrentUnitId() const { return rtl::StrToIntDef(RowText("id_edism"), 0); }
std::string Tfr_SPRAV_MATERIALOV_NEW::CurrentUnitName() const { return RowText("NameEdism"); }

// ---- colours and pictures

vcl::TColor Tfr_SPRAV_MATERIALOV_NEW::RowColor(vcl::TColor base) const {
    // The rules run from weakest to strongest and each overwrites the colour before it: no link,
    // automatic mark-up, selected, ended. A selected row whose link has ended is therefore painted
    // as ended. Each rule has its own guard, so a field missing from the result drops that rule
    // alone.
    vcl::TColor color = base;
    const data::TClientDataSet& ds = *spMaterials_;
    if (!ds.Active() || ds.IsEmpty()) return color;
    Quietly([&] {
        if (ds.FieldByName("ID_SVC_MATERIALS_COMB").IsNull()) color = kNoLinkColor;
    });
    Quietly([&] {
        if (ds.FieldByName("isauto").AsBoolean()) color = kAutoColor;
    });
    Quietly([&] {
        // Only the current mode's selection is shown; keys chosen in the other mode are kept but
        // leave the rows uncoloured.
        if (selectionMode_ == 0) {
            if (IsMaterialSelected(ds.FieldByName("ID_SVC_MATERIALS").AsInteger())) color = kMaterialSelectedColor;
        } else if (IsLinkSelected(ds.FieldByName("gl_id_svc_materials_comb").AsString())) {
            color = kLinkSelectedColor;
        }
    });
    Quietly([&] {
        const data::TField& end = ds.FieldByName("dtend");
        // Both sides are whole days and the comparison is strict: a link ending today at 09:00
        // still counts as in force all day and turns to the ended colour tomorrow. An empty end
        // date never ends.
        if (!end.IsNull() && rtl::Date() > rtl::DateOf(end.AsDateTime())) color = kEndedColor;
    });
    return color;
}

std::vector<MaterialCellPicture> Tfr_SPRAV_MATERIALOV_NEW::CellPictures(const std::string& field,
                                                                        const vcl::TRect& rect) const {
    std::vector<MaterialCellPicture> pictures;
    const data::TClientDataSet& ds = *spMaterials_;
    if (!ds.Active() || ds.IsEmpty()) return pictures;
    Quietly([&] {
        // Top left corner of an 18 pixel picture centred in the cell: with Left 100 and Right 140
        // the middle is 120, so the picture starts at 111 and covers up to 129.
        const int cx = (rect.Left + rect.Right) / 2 - 9, cy = (rect.Top + rect.Bottom) / 2 - 9;
        auto centred = [&](const char* flag, int image) {
            if (ds.FieldByName(flag).AsBoolean()) pictures.push_back({image, cx, cy});
        };
        if (field == "SGS2") centred("isinet", kPicInet);
        else if (field == "SGS3") centred("isauto", kPicAuto);
        else if (field == "isFixPrice") centred("isFixPrice", kPicFixPrice);
        else if (field == "SGS_Close") centred("isClose", kPicClosed);
        else if (field == "SGSisMarking") {
            if (ds.FieldByName("isMarking").AsBoolean()) pictures.push_back({kPicMarking, rect.Left + 1, rect.Top + 1});
            // The place is fixed whether or not the marking picture is there. That one covers 1 to
            // 19 pixels from the left, so starting at 21 leaves a gap of two.
            if (ds.FieldByName("isRecept").AsBoolean()) pictures.push_back({kPicRecept, rect.Left + 21, rect.Top + 1});
        }
    });
    return pictures;
}

void Tfr_SPRAV_MATERIALOV_NEW::DrawPictures(const vcl::TRect& rect, vcl::TColumnEh* column) {
    if (!column) return;
    // Each picture is guarded separately, so a failed draw neither stops the remaining ones nor
    // breaks the painting of the grid.
    for (const MaterialCellPicture& p : CellPictures(column->FieldName(), rect))
        Quietly([&] { Pictures->Draw(Grid->Canvas(), p.left, p.top, p.image); });
}

// ---- switches

void Tfr_SPRAV_MATERIALOV_NEW::ShowColumns(const std::string& field, bool visible) {
    // Changes each column bound to the field, ignoring letter case; an unknown field changes
    // nothing.
    for (int i = 0; i < Grid->ColumnCount(); ++i)
        if (rtl::SameText(Grid->Columns(i).FieldName(), field)) Grid->Columns(i).SetVisible(visible);
}

void Tfr_SPRAV_MATERIALOV_NEW::FlipSwitch(bool& value, const char* caption) {
    // The reference is to the frame's own switch, so it has to be flipped before the refresh,
    // which builds the new batch from it. The caption must match an item under "Настройки"
    // exactly; without a match only the tick is left as it was.
    value = !value;
    if (vcl::TMenuItem* it = GridMenuItem(std::string("Настройки|") + caption)) it->SetChecked(value);
    RefreshKeepingPosition();
}

// ---- the filter panel

void Tfr_SPRAV_MATERIALOV_NEW::ShowFilterPanel() {
    FilterPanel->SetVisible(true);
    FilterPanel->BringToFront();
    Categories->SetServer(server_);
    Categories->ItemsTable = "cfgmat_ListCategors";
    Categories->CaptionField = "nameCategor";
    Categories->KeyField = "idCategor";
    // Needs the server, table and fields set above. Since FilterKeys reads the ticks at the moment
    // of a load, reopening the panel also empties the keys that the next load will send.
    Categories->LoadItems(); // every item unticked
}

void Tfr_SPRAV_MATERIALOV_NEW::ApplyFilter() {
    filterApplied_ = true; // never cleared while the frame lives
    LoadMaterials();
}

// ---- selection

void Tfr_SPRAV_MATERIALOV_NEW::SetSelectionMode(int mode) {
    // Any value other than 1 means materials. Both sets of chosen keys are left alone, so
    // switching back shows the earlier choice again.
    selectionMode_ = mode == 1 ? 1 : 0;
    const bool links = selectionMode_ == 1;
    if (vcl::TMenuItem* it = GridMenuItem("Вкл. Выбор связок")) it->SetChecked(links);
    vcl::TMenuItem* root = pmGrid->Items();
    for (int i = 0; i < root->Count(); ++i) {
        vcl::TMenuItem* it = root->Items(i);
        // Found by tag because this method rewrites the caption. GridMenuItem relies on the same
        // tags, so they must stay 1 and 2.
        if (it->Tag() == 1) it->SetCaption(links ? "Выбор связок материалов" : "Выбор материалов");
        if (it->Tag() == 2) {
            it->SetCaption(links ? "С выбранными связками материалов..." : "С выбранными материалами...");
            for (int j = 0; j < it->Count(); ++j) {
                vcl::TMenuItem* sub = it->Items(j);
                const std::string& c = sub->Caption();
                // the shelf dialog stores nothing and stays disabled
                if (c == "Назначить выбранным группу" || c == "Закрыть наименование") sub->SetEnabled(!links);
                // Closing and opening work on link keys, which are collected only in link mode.
                // Commands not named in these two tests keep their state.
                if (c == "Закрыть связки" || c == "Открыть связки") sub->SetEnabled(links);
            }
        }
    }
    RefreshSelectionPane();
}

void Tfr_SPRAV_MATERIALOV_NEW::ToggleSelectionMode() {
    vcl::TMenuItem* it = GridMenuItem("Вкл. Выбор связок");
    // The menu's tick serves as the state, and SetSelectionMode keeps it in step with
    // selectionMode_.
    SetSelectionMode(it && it->Checked() ? 0 : 1);
}

// materialIndex_ maps a material's key to its position in materials_, and the two must change
// together. A key already present is ignored, so the choice keeps its order and holds no
// duplicates.
void Tfr_SPRAV_MATERIALOV_NEW::AddMaterialKey(int id, const std::string& guid) {
    if (materialIndex_.count(id)) return;
    // Must come before push_back: the size at this point is the position the new element will get,
    // for example 2 for the third key.
    materialIndex_.emplace(id, materials_.size());
    materials_.push_back({id, guid});
}

void Tfr_SPRAV_MATERIALOV_NEW::AddLinkKey(const std::string& guid) {
    if (linkIndex_.count(guid)) return;
    // The same order as for materials: the position is taken from the size before the link is
    // appended.
    linkIndex_.emplace(guid, links_.size());
    links_.push_back(guid);
}

void Tfr_SPRAV_MATERIALOV_NEW::AddCurrentRow() {
    const data::TClientDataSet& ds = *spMaterials_;
    // Needs an open dataset standing on a row and lets exceptions out, so the callers guard it. A
    // row with a null key is skipped, and several link rows of one material add that material
    // once.
    if (selectionMode_ == 0) {
        const data::TField& id = ds.FieldByName("ID_SVC_MATERIALS");
        if (!id.IsNull()) AddMaterialKey(id.AsInteger(), ds.FieldByName("gl_id_svc_materials").AsString());
    } else {
        const data::TField& link = ds.FieldByName("gl_id_svc_materials_comb");
        if (!link.IsNull()) AddLinkKey(link.AsString());
    }
}

// Adds the current row's key or removes it when already chosen. It repaints the grid but not the
// status pane, so its callers follow it with RefreshSelectionPane.
void Tfr_SPRAV_MATERIALOV_NEW::ToggleCurrentRow() {
    Quietly([&] {
        const data::TClientDataSet& ds = *spMaterials_;
        if (!ds.Active() || ds.IsEmpty()) return;
        if (selectionMode_ == 0) {
            const data::TField& id = ds.FieldByName("ID_SVC_MATERIALS");
            if (id.IsNull()) return;
            auto it = materialIndex_.find(id.AsInteger());
            if (it == materialIndex_.end()) {
                AddMaterialKey(id.AsInteger(), ds.FieldByName("gl_id_svc_materials").AsString());
            } else {
                materials_.erase(materials_.begin() + static_cast<std::ptrdiff_t>(it->second));
                // Erasing shifts everything behind the removed key, so the stored positions are
                // rebuilt: with A, B, C chosen, removing B moves C from position 2 to 1. Keeping
                // the old index would make the next removal hit the wrong element.
                materialIndex_.clear();
                for (std::size_t i = 0; i < materials_.size(); ++i) materialIndex_.emplace(materials_[i].id, i);
            }
        } else {
            const data::TField& link = ds.FieldByName("gl_id_svc_materials_comb");
            if (link.IsNull()) return;
            auto it = linkIndex_.find(link.AsString());
            if (it == linkIndex_.end()) {
                AddLinkKey(link.AsString());
            } else {
                links_.erase(links_.begin() + static_cast<std::ptrdiff_t>(it->second));
                linkIndex_.clear();
                for (std::size_t i = 0; i < links_.size(); ++i) linkIndex_.emplace(links_[i], i);
            }
        }
    });
    Grid->Invalidate();
}

void Tfr_SPRAV_MATERIALOV_NEW::SelectAll() {
    data::TClientDataSet& ds = *spMaterials_;
    if (ds.Active()) {
        const int recNo = ds.RecNo();
        // Keeps the grid from following the cursor through the whole list. The guards around the
        // row step and the return to the old record let an exception there pass without skipping
        // EnableControls.
        ds.DisableControls();
        // Adds and never removes, so keys chosen earlier, also from other groups or finds, stay in
        // the selection.
        for (ds.First(); !ds.Eof(); ds.Next()) Quietly([&] { AddCurrentRow(); });
        Quietly([&] {
            if (recNo > 0) ds.SetRecNo(recNo);
        });
        ds.EnableControls();
    }
    Grid->Invalidate();
    RefreshSelectionPane();
}

void Tfr_SPRAV_MATERIALOV_NEW::FixGridSelection() {
    data::TClientDataSet& ds = *spMaterials_;
    if (ds.Active()) {
        // A copy of the grid's marks, since moving the dataset below must not disturb the list
        // being walked.
        const auto marks = Grid->SelectedRows();
        const data::TBookmark here = ds.GetBookmark();
        for (const data::TBookmark& b : marks)
            Quietly([&] {
                // A bookmark that no longer leads to a row fails alone, and the remaining marks
                // are still added.
                ds.GotoBookmark(b);
                AddCurrentRow();
            });
        Quietly([&] { ds.GotoBookmark(here); });
    }
    Grid->Invalidate();
    RefreshSelectionPane();
}

void Tfr_SPRAV_MATERIALOV_NEW::ClearSelection() {
    // Empties both modes' choices, not just the one on display, each list together with its index.
    materials_.clear();
    materialIndex_.clear();
    links_.clear();
    linkIndex_.clear();
    Grid->Invalidate();
    RefreshSelectionPane();
}

// Has to be called after each change of the choice or the mode. Three links give "Связ. Выбрано:
// 3" and start the blinking; an empty choice stops it.
void Tfr_SPRAV_MATERIALOV_NEW::RefreshSelectionPane() {
    const bool links = selectionMode_ == 1;
    const std::size_t count = links ? links_.size() : materials_.size();
    spSelection->SetText(std::string(links ? "Связ. " : "Мат. ") + "Выбрано: " + std::to_string(count));
    if (count > 0) {
        paneFill_ = links ? kLinkSelectedColor : kMaterialSelectedColor;
        BlinkTimer->SetEnabled(true);
    } else {
        paneFill_ = links ? kLinksEmptyColor : kMaterialsEmptyColor;
        BlinkTimer->SetEnabled(false);
        // Resets the phase so the pane rests on its plain colour. While something is chosen the
        // phase is left alone, and a changed count does not break the rhythm.
        blinkRed_ = false;
    }
    spSelection->SetColor(blinkRed_ ? kBlinkColor : paneFill_);
}

void Tfr_SPRAV_MATERIALOV_NEW::BlinkStep() {
    // A tick that arrives after the timer was switched off must not turn the resting pane red.
    if (!BlinkTimer->Enabled()) return;
    blinkRed_ = !blinkRed_;
    spSelection->SetColor(blinkRed_ ? kBlinkColor : paneFill_);
}

bool Tfr_SPRAV_MATERIALOV_NEW::PaneBlinking() const { return BlinkTimer->Enabled(); }

// ---- the two grid operations

void Tfr_SPRAV_MATERIALOV_NEW::GridKeyUp(vcl::TObject*, int& key, vcl::TShiftState shift) {
    switch (key) {
    case vcl::VK_INSERT:
        EditMaterialName(1);
        RefetchList();
        break;
    case vcl::VK_F2:
        EditMaterialName(2);
        RefetchList();
        break;
    case vcl::VK_F1:
        // The dialogs may change what the row shows, hence the refetch after this and the other
        // editing keys. F4 only shows the barcodes and needs none.
        EditUnitsAndPrices();
        RefetchList();
        break;
    case vcl::VK_F3:
        EditMaterialProperties(rtl::StrToIntDef(RowText("ID_SVC_MATERIALS"), 0));
        RefetchList();
        break;
    case vcl::VK_F4:
        ShowBarcodes();
        break;
    case vcl::VK_DELETE:
        // Only a material without a link can be deleted with the key. The second test is needed
        // because RowIsNull is also true when there is no row at all.
        if (RowIsNull("ID_SVC_MATERIALS_COMB") && !RowIsNull("ID_SVC_MATERIALS"))
            DeleteMaterial(rtl::StrToIntDef(RowText("ID_SVC_MATERIALS"), 0));
        break;
    case vcl::VK_RETURN:
        // The mask leaves just the three modifier keys, so Shift+Enter toggles the row while
        // Ctrl+Shift+Enter does not.
        if ((shift & (vcl::ssShift | vcl::ssCtrl | vcl::ssAlt)) == vcl::ssShift) {
            ToggleCurrentRow();
            RefreshSelectionPane();
        }
        break;
    default:
        break;
    }
}

void Tfr_SPRAV_MATERIALOV_NEW::GridMouseUp(vcl::TObject*, vcl::TMouseButton button, vcl::TShiftState shift, int,
                                           int) {
    // Ctrl has to be the only modifier; Ctrl+Shift with a click is left to the grid's own range
    // marking.
    if (button == vcl::mbLeft && (shift & (vcl::ssShift | vcl::ssCtrl | vcl::ssAlt)) == vcl::ssCtrl) {
        ToggleCurrentRow();
        RefreshSelectionPane();
    }
}

// ---- menus

vcl::TMenuItem* Tfr_SPRAV_MATERIALOV_NEW::GridMenuItem(const std::string& path) const {
    // Walks the path one caption at a time: "Настройки|Скрыть материалы без связок" first finds
    // the sub-menu and then the item in it. A part that is not found ends the walk with null, as
    // does a menu not yet created.
    vcl::TMenuItem* at = pmGrid ? pmGrid->Items() : nullptr;
    std::size_t start = 0;
    while (at) {
        const std::size_t bar = path.find('|', start);
        // For the last part there is no bar, and npos as the length takes the rest of the path.
        const std::string part = path.substr(start, bar == std::string::npos ? bar : bar - start);
        vcl::TMenuItem* next = ChildByCaption(at, part);
        if (!next && start == 0) {
            // the two sub-menus whose captions follow the selection mode, by their first caption
            for (int i = 0; i < at->Count() && !next; ++i) {
                // Tried only at the top level and only after the exact caption failed, so callers
                // can use the fixed names "Выбор" and "С Выбранными..." in either selection mode.
                const int tag = static_cast<int>(at->Items(i)->Tag());
                if ((tag == 1 && part == "Выбор") || (tag == 2 && part == "С Выбранными...")) next = at->Items(i);
            }
        }
        at = next;
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    return at;
}

vcl::TMenuItem* Tfr_SPRAV_MATERIALOV_NEW::TreeMenuItem(const std::string& caption) const {
    // Looks only at the top level and takes no path. Unlike GridMenuItem it needs the menu to
    // exist already.
    return ChildByCaption(pmTree->Items(), caption);
}

vcl::TMenuItem* Tfr_SPRAV_MATERIALOV_NEW::PaneMenuItem(const std::string& caption) const {
    return ChildByCaption(pmSelection->Items(), caption);
}

} // namespace common
