// The materials picker (Tfrm_spmat.h).

#include "modules/storeroom/goods/Tfrm_spmat.h"

#include "common/catalog/MaterialDialogs.h"
#include "common/catalog/MaterialPrices.h"
#include "common/catalog/MaterialProperties.h"
#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "remote/Connections.h"
#include "rtl/Strings.h"
#include "vcl/DBGridEh.h"
#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"
#include "vcl/TreeView.h"
#include "vcl/VendorClasses.h"

namespace storeroom {

namespace {

using common::TmySQL_Work;

// Runs a modal-style picker over one client dataset that the grid shows. Load arranges the panes
// and columns and then fills the list, either flat or by the group selected in the tree, and
// LoadList, Search and a click on a group end in OpenList, which replaces the dataset's contents.
// ListKey reads the current row, opens the matching window or deletes, and then refreshes the same
// dataset. SetServer has to come before Load, because the queries and the opened windows use the
// stored server.
constexpr vcl::TColor kWithoutLink = static_cast<vcl::TColor>(33023);
constexpr vcl::TColor kMarkUp = static_cast<vcl::TColor>(16356742);

// Gives an empty string for a closed or empty dataset, an unknown field and a NULL alike, so
// callers test for "no value" with empty() and need no checks of their own.
std::string RowField(const data::TClientDataSet& ds, const char* name) {
    const data::TField* f = ds.Active() && !ds.IsEmpty() ? ds.FindField(name) : nullptr;
    return f && !f->IsNull() ? f->AsString() : std::string();
}

} // namespace

// Ties the handler names used by the form file to member functions. A handler renamed here must be
// renamed in the form file as well, since the match is by text.
const vcl::TMethodTable<Tfrm_spmat>& Tfrm_spmat::Methods() {
    static const vcl::TMethodTable<Tfrm_spmat> table{{"btnNewMaterialClick", &Tfrm_spmat::btnNewMaterialClick},
                                                     {"btnGroupsClick", &Tfrm_spmat::btnGroupsClick},
                                                     {"lbOrientationClick", &Tfrm_spmat::lbOrientationClick}};
    return table;
}

// The order matters: the form file creates the controls, FindAs looks them up by name, the data
// chain and handlers are attached to them, and DoCreate runs last on a complete form.
Tfrm_spmat::Tfrm_spmat(vcl::TComponent* owner)
    : vcl::TForm(owner), work_(std::make_unique<TmySQL_Work>(nullptr)),
      spMaterials_(std::make_unique<data::TClientDataSet>()), ds_(std::make_unique<data::TDataSource>()) {
    vcl::ReadFormFile(*this, "Tfrm_spmat.vfm", Methods());
    using vcl::FindAs;
    pnTree = FindAs<vcl::TPanel>(*this, "pnTree");
    tvGroups = FindAs<vcl::TTreeView>(*this, "tvGroups");
    Splitter = FindAs<vcl::TSplitter>(*this, "Splitter");
    lbList = FindAs<vcl::TLabel>(*this, "lbList");
    lbOrientation = FindAs<vcl::TLabel>(*this, "lbOrientation");
    pnSearch = FindAs<vcl::TPanel>(*this, "pnSearch");
    edSearch = FindAs<vcl::TEdit>(*this, "edSearch");
    gridMaterials = FindAs<vcl::TDBGridEh>(*this, "gridMaterials");
    lbStatus = FindAs<vcl::TLabel>(*this, "lbStatus");
    btnNewMaterial = FindAs<vcl::TRzToolButton>(*this, "btnNewMaterial");
    btnGroups = FindAs<vcl::TRzToolButton>(*this, "btnGroups");
    // The chain is dataset to data source to grid. Later loads only reopen the dataset, so this
    // wiring is done once.
    ds_->SetDataSet(spMaterials_.get());
    gridMaterials->SetDataSource(ds_.get());
    ShowDialog = [](vcl::TForm& form) { return form.ShowModal(); };
    edSearch->OnKeyDown = [this](vcl::TObject*, int& key, vcl::TShiftState) {
        if (key == vcl::VK_RETURN) Search(edSearch->Text());
    };
    // ListKey gets the key on release and ignores the ones it doesn't know, so moving through the
    // list with the arrows causes no refresh.
    gridMaterials->OnKeyUp = [this](vcl::TObject*, int& key, vcl::TShiftState) { ListKey(key); };
    // The background is both input and result: RowColor returns the colour it was given for a row
    // with no special state.
    gridMaterials->OnGetCellParams = [this](vcl::TObject*, vcl::TColumnEh*, vcl::TFont&, vcl::TColor& background,
                                            vcl::TGridDrawState) { background = RowColor(background); };
    tvGroups->OnClick = [this](vcl::TObject*) { GroupChosen(); };
    tvGroups->OnKeyUp = [this](vcl::TObject*, int&, vcl::TShiftState) { GroupChosen(); };
    DoCreate();
}

Tfrm_spmat::~Tfrm_spmat() {
    // The members are destroyed before the base form, which still holds the grid. Without this
    // step the grid would be left pointing to a destroyed data source.
    gridMaterials->SetDataSource(nullptr);
}

// The server is kept as a plain pointer, not owned, so it must outlive the form's use of it. The
// work object needs the same one, because it makes the providers that the datasets then open.
void Tfrm_spmat::SetServer(remote::TCustomRemoteServer* server) {
    server_ = server;
    work_->SetRemoteServer(server);
}

// ---- the panes and the lists

void Tfrm_spmat::Layout() {
    // The tree with its splitter and the search pane exclude each other, and FlatList alone
    // decides which is visible.
    pnTree->SetVisible(!FlatList);
    Splitter->SetVisible(!FlatList);
    pnSearch->SetVisible(FlatList);
    // The caption names the layout a click would switch to, not the current one.
    lbOrientation->SetCaption(vertical_ ? "Горизонтально" : "Вертикально");
    if (!FlatList) {
        // The splitter takes the same alignment as the tree pane, as it resizes the neighbour on
        // the side it is aligned to.
        pnTree->SetAlign(vertical_ ? vcl::alTop : vcl::alLeft);
        Splitter->SetAlign(vertical_ ? vcl::alTop : vcl::alLeft);
        // The tree gets half of the client area along the split: a client height of 600 gives it
        // 300. A size set with the splitter is lost on the next call.
        if (vertical_) pnTree->SetHeight(ClientHeight() / 2);
        else pnTree->SetWidth(ClientWidth() / 2);
    }
}

void Tfrm_spmat::Columns() {
    // Load runs again at each switch of the list kind. Without clearing, the six columns would be
    // added a second time.
    gridMaterials->ColumnsCollection().Clear();
    // The text before the bar is the upper header, shared by neighbouring columns in the grid's
    // two-level title; the text after it is the column's own title.
    const struct {
        const char* field;
        const char* title;
        int width;
    } columns[] = {{"CodeMaterial", "Материал|Код", 60},          {"NameMaterial", "Материал|Наименование", 180},
                   {"NameEdism", "Материал|ед.измерения", 85},     {"PRICE_MATERIALS", "Продажа|Сумма, руб", 60},
                   {"isauto", "Продажа|Наличие % Наценки", 60},    {"pcadd", "Продажа|Величина %", 60}};
    for (const auto& c : columns) {
        auto& column = gridMaterials->AddColumn(c.field);
        column.SetTitleCaption(c.title);
        column.SetWidth(c.width);
        column.SetTitleButton(true);
    }
    gridMaterials->SetSortLocal(true);
}

// Points the shared dataset at a new statement. It is closed before its provider and command text
// change, and the provider name is the name given to MakeProvider with "ds" in front, so the two
// strings must change together.
void Tfrm_spmat::OpenList(const std::string& sql) {
    work_->MakeProvider("spMaterials");
    spMaterials_->Close();
    spMaterials_->SetRemoteServer(server_);
    spMaterials_->SetProviderName("dsspMaterials");
    spMaterials_->SetCommandText(sql);
    spMaterials_->Open();
}

// Serves both the first opening and ToggleGroups, so each step has to be repeatable. The tree is
// built before the list because LoadList reads the tree's selection.
void Tfrm_spmat::Load() {
    Layout();
    Columns();
    lbStatus->SetCaption("Ins - Новый материал;  F2 - Редактирование наименования; F1 - Цена; F3 - Настройка свойст материала");
    if (FlatList) {
        LoadList();
    } else {
        LoadGroupsTree();
        LoadList();
    }
}

void Tfrm_spmat::LoadList() {
    if (FlatList) {
        OpenList("select * from VV_SVC_MATERIALS_COMB WHERE SSEE=1  ORDER BY NameMaterial");
        return;
    }
    // A group restricts the list to rows whose parent is that very group: for group 12, a material
    // with parent 15 is left out even if 15 lies below 12. With no node selected, the whole list
    // opens.
    vcl::TTreeNode* node = tvGroups->Selected();
    if (node && node->Data())
        OpenList("SELECT * FROM VV_SVC_MATERIALS_COMB WHERE SSEE=1 AND ID_SVC_MATERIALS_P=" +
                 std::to_string(*static_cast<int*>(node->Data())) + " ORDER BY NameMaterial");
    else
        OpenList("select * from VV_SVC_MATERIALS_COMB WHERE SSEE=1");
}

// Adds one level of the tree and calls itself for each group found. An empty parentId selects the
// roots, whose parent is NULL; a comparison with "=" would never match those.
void Tfrm_spmat::AddGroups(vcl::TTreeNode* parent, const std::string& parentId) {
    data::TClientDataSet level;
    work_->MakeProvider("clDONL");
    level.SetRemoteServer(server_);
    level.SetProviderName("dsclDONL");
    level.SetCommandText("SELECT * FROM SVC_MATERIALS WHERE " +
                         (parentId.empty() ? std::string(" (ID_SVC_MATERIALS_P IS NULL) ")
                                           : " ID_SVC_MATERIALS_P=" + parentId) +
                         " AND  ((Kind=0) OR (Kind IS NULL)) ORDER BY NameMaterial  ");
    level.Open();
    struct Group {
        int id;
        std::string name;
    };
    // The level is read out completely before the recursion starts, since each nested call makes
    // the provider "clDONL" again.
    std::vector<Group> groups;
    for (level.First(); !level.Eof(); level.Next())
        groups.push_back({level.FieldByName("ID_SVC_MATERIALS").AsInteger(), level.FieldByName("NameMaterial").AsString()});
    for (const auto& g : groups) {
        // The node keeps a pointer to this element, which LoadList later reads as the group id. A
        // deque leaves references to its elements valid on push_back; a vector could move them and
        // leave earlier nodes dangling.
        groupIds_.push_back(g.id);
        vcl::TTreeNode* node = tvGroups->Items().AddChildObject(parent, g.name, &groupIds_.back());
        node->SetImageIndex(2);
        node->SetSelectedIndex(1);
        AddGroups(node, std::to_string(g.id)); // the children before the next sibling
    }
}

void Tfrm_spmat::LoadGroupsTree() {
    vcl::Screen->SetCursor(vcl::crHourGlass);
    // The nodes go before the ids, because their data pointers lead into groupIds_.
    tvGroups->Items().Clear();
    groupIds_.clear();
    AddGroups(nullptr, {});
    vcl::Screen->SetCursor(vcl::crDefault);
}

void Tfrm_spmat::GroupChosen() {
    // A click or key that leaves no node selected keeps the current list and its heading.
    if (FlatList || !tvGroups->Selected()) return;
    lbList->SetCaption(tvGroups->Selected()->Text());
    LoadList();
}

// Tries the code first and the name only if that finds nothing. For "AB" the first pattern is AB%,
// matching codes that start with it, and the second is %AB%, matching names that contain it
// anywhere. Empty text opens the whole list by name.
void Tfrm_spmat::Search(const std::string& text) {
    const std::string literal = TmySQL_Work::Quoted(text + "%");
    if (!text.empty())
        OpenList(TmySQL_Work::Lines({"select * from VV_SVC_MATERIALS_COMB WHERE SSEE=1",
                                     " AND CodeMaterial like " + literal + "ORDER BY CodeMaterial "}));
    else
        OpenList(TmySQL_Work::Lines({"select * from VV_SVC_MATERIALS_COMB WHERE SSEE=1", "ORDER BY NAMEMATERIAL "}));
    if (spMaterials_->IsEmpty())
        OpenList(TmySQL_Work::Lines({"select * from VV_SVC_MATERIALS_COMB WHERE SSEE=1",
                                     " AND NameMaterial like " + TmySQL_Work::Quoted("%" + text + "%"),
                                     "ORDER BY NameMaterial "}));
    // Moves the focus to the grid so that the list keys work on the result at once. The check is
    // needed because focusing a control that can't take focus raises an error.
    if (gridMaterials->CanFocus()) gridMaterials->SetFocus();
}

void Tfrm_spmat::ToggleGroups() {
    FlatList = !FlatList;
    Load();
}

// Relies on the dataset standing on the row being painted. The mark-up test comes after the link
// test and overwrites its colour, so swapping the two would change rows that meet both.
vcl::TColor Tfrm_spmat::RowColor(vcl::TColor base) const {
    if (!spMaterials_->Active() || spMaterials_->IsEmpty()) return base;
    vcl::TColor color = base;
    if (RowField(*spMaterials_, "ID_SVC_MATERIALS_COMB").empty()) color = kWithoutLink;
    const data::TField* automatic = spMaterials_->FindField("isauto");
    if (automatic && !automatic->IsNull() && automatic->AsBoolean()) color = kMarkUp;
    return color;
}

// ---- the keys

void Tfrm_spmat::MaterialCard(int materialId, const std::string& name) {
    // The window lives on the stack and owns the card, so the card is freed with it when this
    // method returns and must not be deleted separately.
    vcl::TForm window(this);
    auto* card = new common::Tfr_EditNameOfMateriala(&window);
    card->SetServer(server_);
    card->idglobal_Clinic = ClinicId;
    card->OpenByMaterialId(materialId, name);
    ShowDialog(window);
}

void Tfrm_spmat::NewMaterialWithName(const std::string& name) {
    // The id -1 stands for a material that doesn't exist yet. Unlike Insert in the list, this path
    // doesn't refresh the list afterwards.
    MaterialCard(-1, name);
}

void Tfrm_spmat::ListKey(int key) {
    // An empty list or a missing id gives 0, and the checks for a positive id then turn F1, F2, F3
    // and Delete into no-ops. Insert needs no row.
    const int material = rtl::StrToIntDef(RowField(*spMaterials_, "ID_SVC_MATERIALS"), 0);
    switch (key) {
    case vcl::VK_INSERT:
        MaterialCard(-1, {});
        break;
    case vcl::VK_F2:
        if (material > 0) MaterialCard(material, {});
        break;
    case vcl::VK_F1:
        if (material > 0) {
            vcl::TForm window(this);
            window.SetCaption(RowField(*spMaterials_, "NameMaterial"));
            window.SetPosition(vcl::poMainFormCenter);
            auto* links = new common::TMatEdismProperties(&window);
            // The properties are set before LoadData, which loads for the material they name.
            links->RemoteServer = server_;
            links->Login = Login;
            links->ClinicId = ClinicId;
            links->MaterialId = material;
            links->LoadData();
            ShowDialog(window);
        }
        break;
    case vcl::VK_F3:
        if (material > 0) {
            vcl::TForm window(this);
            window.SetCaption("Свойства материала");
            window.SetPosition(vcl::poMainFormCenter);
            auto* properties = new common::Tfr_PropertiesOfMaterial(&window);
            properties->SetServer(server_);
            properties->MaterialId = material;
            properties->Login = Login;
            properties->LoadData();
            ShowDialog(window);
        }
        break;
    case vcl::VK_DELETE:
        // A row that already has a link is left alone, so Delete reaches only materials without
        // one.
        if (RowField(*spMaterials_, "ID_SVC_MATERIALS_COMB").empty() && material > 0) {
            data::TClientDataSet del;
            work_->MakeProvider("cldelMatknd");
            del.SetRemoteServer(server_);
            del.SetProviderName("dscldelMatknd");
            del.SetCommandText("exec dbo.pr_DeleteSVC_MATERIALS " + std::to_string(material));
            del.Execute();
        }
        break;
    default:
        return;
    }
    // Runs after each handled key, even if the window was cancelled, since the code doesn't look
    // at the dialog's result.
    if (spMaterials_->Active()) spMaterials_->Refresh();
}

void Tfrm_spmat::btnNewMaterialClick(vcl::TObject*) {
    ListKey(vcl::VK_INSERT);
}

void Tfrm_spmat::btnGroupsClick(vcl::TObject*) {
    ToggleGroups();
}

void Tfrm_spmat::lbOrientationClick(vcl::TObject*) {
    // Only the panes are laid out again; neither the list nor the tree is reloaded, so the
    // selected group stays.
    vertical_ = !vertical_;
    Layout();
}

} // namespace storeroom
