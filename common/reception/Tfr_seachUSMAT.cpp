// The quick price look-up.

#include "common/reception/Tfr_seachUSMAT.h"

#include "common/foundation/TmySQL_Work.h"
#include "common/reception/QuickBill.h"

#include "data/TClientDataSet.h"
#include "remote/Connections.h"
#include "rtl/Currency.h"
#include "rtl/Exception.h"
#include "vcl/DBGridEh.h"
#include "vcl/DataComponents.h"
#include "vcl/ImgList.h"
#include "vcl/VendorClasses.h"

namespace common {

// One of the two trees: its table, columns, the kinds it shows and its root's name.
struct Tfr_seachUSMAT::TreeQuery {
    // The table and column names and the kind are joined into the SQL text unquoted, so they must
    // stay identifiers or numbers written in this code. Only rootName goes through QuotedN, and
    // only EnsureRoot reads it; the tree loaders pass an empty one.
    const char* table;
    const char* id;
    const char* parent;
    const char* name;
    const char* kind; // the Kind value of the tree's nodes (NULL too)
    const char* rootName;
    vcl::TRzTreeView* tree;
};

namespace {

constexpr const char* kCaption = "Быстрый Счет (Просмотр прайс листа)";

// NodeStrings returns a reference, so its "not found" answer needs a vector that outlives the
// call; the function-local static gives one shared empty vector.
const std::vector<std::string>& NoStrings() {
    static const std::vector<std::string> none;
    return none;
}

struct ColumnDef {
    const char* field;
    const char* title;
    int width;
    // The defaults let most rows stop after the width. The members are filled by position, so a
    // row that sets only a colour must still spell out both flags, as "PriceServices" does with
    // false, false, clYellow.
    bool vertical = false;
    bool readOnly = false;
    vcl::TColor color = vcl::clWhite;
};

// Clears the grid's columns, adds these and fits their widths to the grid.
void SetColumns(vcl::TDBGridEh& grid, std::initializer_list<ColumnDef> columns) {
    grid.ClearColumns();
    for (const ColumnDef& c : columns) {
        vcl::TColumnEh& column = grid.AddColumn(c.field);
        column.SetTitleCaption(c.title);
        column.SetWidth(c.width);
        column.SetColor(c.color);
        if (c.vertical) column.SetTitleOrientation(vcl::tohVertical);
        if (c.readOnly) column.SetReadOnly(true);
    }
    grid.SetAutoFitColWidths(true);
}

} // namespace

const vcl::TMethodTable<Tfr_seachUSMAT>& Tfr_seachUSMAT::Methods() {
    // The keys are the handler names that the form file is matched against, so renaming a method
    // here must keep the text equal to the one in the .vfm.
    static const vcl::TMethodTable<Tfr_seachUSMAT> table{
        {"RzTreeView1Click", &Tfr_seachUSMAT::RzTreeView1Click},
        {"RzTreeView1KeyUp", &Tfr_seachUSMAT::RzTreeView1KeyUp},
        {"RzTreeView2Click", &Tfr_seachUSMAT::RzTreeView2Click},
        {"RzTreeView2KeyUp", &Tfr_seachUSMAT::RzTreeView2KeyUp},
        {"DBGridEh1KeyUp", &Tfr_seachUSMAT::DBGridEh1KeyUp},
        {"DBGridEh3KeyUp", &Tfr_seachUSMAT::DBGridEh3KeyUp},
        {"DBGridEh2DrawColumnCell", &Tfr_seachUSMAT::DBGridEh2DrawColumnCell}};
    return table;
}

Tfr_seachUSMAT::Tfr_seachUSMAT(vcl::TComponent* owner)
    : vcl::TFrame(owner), ownServer_(std::make_unique<remote::TDCOMConnection>()),
      remoteServer_(ownServer_.get()), worker_(std::make_unique<TmySQL_Work>(nullptr)) {
    vcl::ReadFormFile(*this, "Tfr_seachUSMAT.vfm", Methods());
    using vcl::FindAs;
    RzPageControl1 = FindAs<vcl::TRzPageControl>(*this, "RzPageControl1");
    RzTreeView1 = FindAs<vcl::TRzTreeView>(*this, "RzTreeView1");
    RzTreeView2 = FindAs<vcl::TRzTreeView>(*this, "RzTreeView2");
    DBGridEh1 = FindAs<vcl::TDBGridEh>(*this, "DBGridEh1");
    DBGridEh2 = FindAs<vcl::TDBGridEh>(*this, "DBGridEh2");
    DBGridEh3 = FindAs<vcl::TDBGridEh>(*this, "DBGridEh3");
    ImageList1 = FindAs<vcl::TImageList>(*this, "ImageList1");
    // The lookup results are dropped here; DataSetOf finds the dataset components by the same
    // names again at each use, so no pointers to them are kept.
    for (const char* name : {"clUslugEdit", "clMaterial", "clUSL", "clDONL"})
        FindAs<vcl::TClientDataSetComponent>(*this, name);
    RzTreeView1->SetImages(ImageList1);
    RzTreeView2->SetImages(ImageList1);
    // the service grid's incremental search and find dialog
    DBGridEh1->SetOptionsEh(DBGridEh1->OptionsEh() | vcl::dghIncSearch | vcl::dghDialogFind);

    auto* form = dynamic_cast<vcl::TCustomForm*>(owner);
    // A null owner, or one that is not a form, fails the cast above and skips both this step and
    // the sizing below.
    if (form) SetParent(form);
    // only a plain form is sized to the frame, captioned and given the icon
    if (form && form->ClassName() == "TForm") {
        SizeOwnerForm(10, 20, true);
        form->SetCaption(kCaption);
        if (ImageList1->Count() > 0) ImageList1->GetBitmap(0, form->Icon().Bitmap());
    }
    SetAlign(vcl::alClient);
    worker_->SetRemoteServer(remoteServer_);
    // The bill dataset must exist before the first Enter in a price grid, because AddToBill hands
    // it straight to quickbill::Add.
    CreateBillDataSet();
}

Tfr_seachUSMAT::~Tfr_seachUSMAT() {
    Destroying();
    nodeStrings_.clear();
    remoteServer_ = nullptr; // the module's connection is not the frame's to free
}

data::TClientDataSet& Tfr_seachUSMAT::DataSetOf(const char* name) {
    return vcl::FindAs<vcl::TClientDataSetComponent>(*this, name)->DataSet();
}
data::TClientDataSet& Tfr_seachUSMAT::clUslugEdit() { return DataSetOf("clUslugEdit"); }
data::TClientDataSet& Tfr_seachUSMAT::clMaterial() { return DataSetOf("clMaterial"); }
data::TClientDataSet& Tfr_seachUSMAT::clUSL() { return DataSetOf("clUSL"); }
data::TClientDataSet& Tfr_seachUSMAT::clDONL() { return DataSetOf("clDONL"); }

void Tfr_seachUSMAT::SetRemoteServer(remote::TCustomRemoteServer* server) {
    // Null switches back to the frame's own connection, so remoteServer_ always has a target while
    // the frame is in use. The worker is given the same server, since it makes the providers that
    // the datasets then open. Nothing is reloaded here; ReloadPrice has to follow.
    remoteServer_ = server ? server : ownServer_.get();
    worker_->SetRemoteServer(remoteServer_);
}

// Position 0 is the row's id as text, position 1 is "1" for a group and "0" otherwise, and a group
// has a third text "0". Callers use at(0), which throws for a node LoadTree did not register.
const std::vector<std::string>& Tfr_seachUSMAT::NodeStrings(const vcl::TTreeNode* node) const {
    auto it = nodeStrings_.find(node);
    return it == nodeStrings_.end() ? NoStrings() : it->second;
}

// ---- the bill

void Tfr_seachUSMAT::CreateBillDataSet() { quickbill::Create(clUSL()); }

// The type is 1 for a service and 2 for a material. The price is passed as a field of the current
// row, so the row's dataset must stay open and in place during the call.
void Tfr_seachUSMAT::AddToBill(int type, const std::string& name, data::TDataSet& row, const char* priceField) {
    if (!row.Active() || row.IsEmpty()) return;
    quickbill::Add(clUSL(), type, name, row.FieldByName(priceField));
}

void Tfr_seachUSMAT::AddServiceToBill() {
    auto& row = clUslugEdit();
    // This repeats the check in AddToBill because the name is read from the row before that method
    // is entered.
    if (!row.Active() || row.IsEmpty()) return;
    AddToBill(1, row.FieldByName("NameServices").AsString(), row, "PriceServices");
}

void Tfr_seachUSMAT::AddMaterialToBill() {
    auto& row = clMaterial();
    if (!row.Active() || row.IsEmpty()) return;
    // The bill line's name joins the material and its unit with a space, so the unit the price
    // refers to stays visible in the bill.
    AddToBill(2, row.FieldByName("NameMaterial").AsString() + " " + row.FieldByName("NameEdism").AsString(), row,
              "PRICE_MATERIALS");
}

// ---- the trees

void Tfr_seachUSMAT::ReloadPrice() {
    // The load stands outside the try block, so a failure to read or create a root reaches the
    // caller; only errors in showing the first selection are swallowed.
    LoadTrees();
    RzTreeView1->FullExpand();
    try {
        RzTreeView1->SetSelected(RzTreeView1->Items().GetFirstNode());
        ShowServiceGroup();
    } catch (const rtl::Exception&) {
        // a failed first selection leaves the grid as it is
    }
}

void Tfr_seachUSMAT::LoadTrees() {
    // a reload builds the trees anew
    RzTreeView1->Items().Clear();
    RzTreeView2->Items().Clear();
    // The map is keyed by node address. Clearing the trees frees the nodes, and a new node could
    // get an old address, so the texts have to go with them.
    nodeStrings_.clear();
    worker_->SetRemoteServer(remoteServer_);
    worker_->MakeProvider("clDONL");
    // ShowServiceGroup opens "dsclUslugEdit" without making the provider itself, so it depends on
    // this call having run. ShowMaterialGroup makes its own provider each time.
    worker_->MakeProvider("clUslugEdit");
    EnsureServiceRoot();
    EnsureServiceRoot();
    LoadServiceTree(nullptr);
    EnsureMaterialRoot();
    EnsureMaterialRoot();
    LoadMaterialTree(nullptr);
}

namespace {
const char* const kServices = "SVC_SERVICES";
const char* const kMaterials = "SVC_MATERIALS";
} // namespace

int Tfr_seachUSMAT::EnsureServiceRoot() {
    return EnsureRoot({kServices, "ID_SVC_SERVICES", "ID_SVC_SERVICES_P", "NameServices", "1", "Справочник услуг",
                       RzTreeView1});
}

int Tfr_seachUSMAT::EnsureMaterialRoot() {
    return EnsureRoot({kMaterials, "ID_SVC_MATERIALS", "ID_SVC_MATERIALS_P", "NameMaterial", "0",
                       "Справочник материалов", RzTreeView2});
}

// Looks for a row with a NULL parent and returns the first one's id; without one it inserts the
// root. The new id is the highest plus one: a highest id of 57 gives 58, and an empty table gives
// 1 because isnull turns the missing maximum into 0. The id is not read back, so the insert path
// returns a fixed -100; LoadTrees ignores the result.
int Tfr_seachUSMAT::EnsureRoot(const TreeQuery& q) {
    worker_->SetRemoteServer(remoteServer_);
    worker_->MakeProvider("clTrProv");
    data::TClientDataSet ds;
    ds.SetRemoteServer(remoteServer_);
    ds.SetProviderName("dsclTrProv");
    ds.SetCommandText(std::string("SELECT * FROM ") + q.table + " WHERE " + q.parent + " IS NULL");
    ds.Open();
    if (!ds.IsEmpty()) return ds.FieldByName(q.id).AsInteger();
    ds.Close();
    // the tables number their rows themselves: the root takes the next number
    const std::string batch = std::string("insert into dbo.") + q.table + " (" + q.id + ", " + q.name + ", " +
                              q.parent + ") select isnull(max(" + q.id + "), 0) + 1, " +
                              TmySQL_Work::QuotedN(q.rootName) + ", NULL from dbo." + q.table;
    // The worker is shared and gathers errors in a list, so earlier ones are cleared first;
    // otherwise the count below could report a failure that was not this insert's.
    worker_->Errors().Clear();
    worker_->ExecSQL(batch);
    if (worker_->ErrorCount() > 0) throw rtl::EDatabaseError(worker_->GetErrorText());
    return -100;
}

void Tfr_seachUSMAT::LoadServiceTree(vcl::TTreeNode* parent) {
    LoadTree({kServices, "ID_SVC_SERVICES", "ID_SVC_SERVICES_P", "NameServices", "1", "", RzTreeView1}, parent);
}

void Tfr_seachUSMAT::LoadMaterialTree(vcl::TTreeNode* parent) {
    LoadTree({kMaterials, "ID_SVC_MATERIALS", "ID_SVC_MATERIALS_P", "NameMaterial", "0", "", RzTreeView2}, parent);
}

// Adds the children of one parent and calls itself for each, depth first. All levels share the
// single dataset clDONL, so every level must restore its own rows after a descent. With N nodes
// the select is opened 1 + 2N times: 100 nodes cost 201 opens, which matters on a slow connection.
void Tfr_seachUSMAT::LoadTree(const TreeQuery& q, vcl::TTreeNode* parent) {
    vcl::TScreenCursorScope wait(vcl::crHourGlass);
    auto& ds = clDONL();
    // Null stands for the top level and selects rows without a parent; a service node with id 12
    // gives "ID_SVC_SERVICES_P=12".
    const std::string where =
        parent ? std::string(q.parent) + "=" + NodeStrings(parent).at(0) : std::string(q.parent) + " IS NULL";
    // Rows with a NULL Kind are let in beside the wanted kind, since EnsureRoot inserts its root
    // without setting Kind. The fixed sort matters too: the row number saved below is only useful
    // if a reopened select lists the rows in the same order.
    const std::string sql = std::string("SELECT * FROM ") + q.table + " WHERE " + where + " AND  ((Kind=" + q.kind +
                            ") OR (Kind IS NULL)) ORDER BY " + q.name;
    auto open = [&] {
        ds.Close();
        ds.SetRemoteServer(remoteServer_);
        ds.SetProviderName("dsclDONL");
        ds.SetCommandText(sql);
        ds.Open();
    };
    open();
    // A leaf ends the recursion here and leaves the dataset on its empty result; the calling level
    // reopens its own select afterwards.
    if (ds.IsEmpty()) return;
    for (ds.First(); !ds.Eof(); ds.Next()) {
        // Taken before the descent, which replaces the rows. On row 2 of 3 the children are
        // loaded, the select is reopened, the cursor is set back to 2, and Next moves on to 3.
        const int recNo = ds.RecNo();
        vcl::TTreeNode* node = q.tree->Items().AddChild(parent, ds.FieldByName(q.name).AsString());
        // NULL is tested first and counts as "not a group", which decides both the stored texts
        // and the icons.
        const bool group = !ds.FieldByName("Kind").IsNull() && ds.FieldByName("Kind").AsBoolean();
        // the id goes into the child select as a number
        std::vector<std::string> strings{std::to_string(ds.FieldByName(q.id).AsInteger()), group ? "1" : "0"};
        if (group) strings.emplace_back("0");
        nodeStrings_[node] = std::move(strings);
        node->SetImageIndex(group ? 2 : 0);
        node->SetSelectedIndex(group ? 1 : 0);
        LoadTree(q, node);
        // the descent used the dataset: its rows again, at the same row
        open();
        ds.SetRecNo(recNo);
    }
}

// ---- the grids

void Tfr_seachUSMAT::ShowServiceGroup() {
    auto& ds = clUslugEdit();
    vcl::TTreeNode* node = RzTreeView1->Selected();
    if (!node) {
        ds.Close();
        return;
    }
    // The first top node lists groups and any other node lists services. The column setters also
    // switch serviceRowsAdd_, so the layout and what Enter does change together.
    const bool first = node == RzTreeView1->Items().GetFirstNode();
    if (first) SetGroupColumns();
    else SetServiceColumns();
    ds.Close();
    ds.SetRemoteServer(remoteServer_);
    ds.SetProviderName("dsclUslugEdit");
    ds.SetCommandText("SELECT * FROM SVC_SERVICES WHERE ID_SVC_SERVICES_P=" + NodeStrings(node).at(0) +
                      " ORDER BY Kind DESC, NameServices");
    ds.Open();
}

void Tfr_seachUSMAT::ShowMaterialGroup() {
    auto& ds = clMaterial();
    vcl::TTreeNode* node = RzTreeView2->Selected();
    if (!node) {
        ds.Close();
        return;
    }
    const std::string& id = NodeStrings(node).at(0);
    std::string sql;
    // Under the first node the groups come straight from the table; elsewhere the rows come from a
    // view that supplies the columns of the fuller layout, limited to SSEE=1.
    if (node == RzTreeView2->Items().GetFirstNode()) {
        SetMaterialGroupColumns();
        sql = "SELECT * FROM SVC_MATERIALS WHERE ID_SVC_MATERIALS_P=" + id + " ORDER BY Kind DESC, NameMaterial";
    } else {
        SetMaterialColumns();
        sql = "SELECT * FROM VV_SVC_MATERIALS_COMB WHERE ID_SVC_MATERIALS_P=" + id +
              "  AND SSEE=1 ORDER BY Kind DESC, NameMaterial";
    }
    ds.Close();
    worker_->SetRemoteServer(remoteServer_);
    worker_->MakeProvider("clMaterial");
    ds.SetRemoteServer(remoteServer_);
    ds.SetProviderName("dsclMaterial");
    ds.SetCommandText(sql);
    ds.Open();
}

void Tfr_seachUSMAT::SetGroupColumns() {
    // Enter must not put a group into the bill, so adding is off while groups are listed.
    serviceRowsAdd_ = false;
    SetColumns(*DBGridEh1, {{"CodeServicesFull", "Код группы", 80},
                            {"NameServices", "Наименование группы", 250},
                            {"DescrServices", "Описание", 300}});
}

void Tfr_seachUSMAT::SetServiceColumns() {
    // The rows are now services, so Enter may add them. Titles with the same text before "|" are
    // meant to share one heading, as the four "Стоимость" columns do, and must stay next to each
    // other.
    serviceRowsAdd_ = true;
    SetColumns(*DBGridEh1, {{"CodeServicesFull", "Код", 60},
                            {"GDS", "общая| ", 18, true},
                            {"IsCommon", "общая| ", 18, true},
                            {"NameServices", "Наименование услуги", 250},
                            {"DescrServices", "Описание", 100},
                            {"PriceWork", "Стоимость|Работ", 80},
                            {"KofMaterials", "Стоимость|Учет", 45},
                            {"PriceMaterials", "Стоимость|Материалов", 80, false, true},
                            {"PriceServices", "Стоимость|Общая", 80, false, false, vcl::clYellow}});
}

void Tfr_seachUSMAT::SetMaterialGroupColumns() {
    materialRowsAdd_ = false;
    SetColumns(*DBGridEh3, {{"CodeMaterial", "Код группы", 80},
                            {"NameMaterial", "Наименование группы материалов", 250},
                            {"DescrMaterial", "Описание группы", 300}});
}

void Tfr_seachUSMAT::SetMaterialColumns() {
    materialRowsAdd_ = true;
    SetColumns(*DBGridEh3, {{"SS", " ", 18},
                            {"ID_SVC_MATERIALS_COMB", "Код", 60},
                            {"NameMaterial", "Наименование материала/препарата", 250},
                            {"NameEdism", "Ед.измерения", 80},
                            {"PRICE_MATERIALS", "Цена за ед.измерения", 80},
                            {"DescrMaterial", "Описание материала/препарата", 100},
                            {"ARTICUL", "Артикул", 100}});
}

// ---- handlers

void Tfr_seachUSMAT::RzTreeView1Click(vcl::TObject*) { ShowServiceGroup(); }
// The handler runs on key release, when an arrow key has already moved the selection, so the grid
// follows the new node. Any other key reloads the same group.
void Tfr_seachUSMAT::RzTreeView1KeyUp(vcl::TObject*, int&, vcl::TShiftState) { ShowServiceGroup(); }
void Tfr_seachUSMAT::RzTreeView2Click(vcl::TObject*) { ShowMaterialGroup(); }
void Tfr_seachUSMAT::RzTreeView2KeyUp(vcl::TObject*, int&, vcl::TShiftState) { ShowMaterialGroup(); }

void Tfr_seachUSMAT::DBGridEh1KeyUp(vcl::TObject*, int& key, vcl::TShiftState) {
    if (key == vcl::VK_RETURN && serviceRowsAdd_) AddServiceToBill();
}

void Tfr_seachUSMAT::DBGridEh3KeyUp(vcl::TObject*, int& key, vcl::TShiftState) {
    if (key == vcl::VK_RETURN && materialRowsAdd_) AddMaterialToBill();
}

void Tfr_seachUSMAT::DBGridEh2DrawColumnCell(vcl::TObject*, const vcl::TRect& rect, int, vcl::TColumnEh* column,
                                             unsigned) {
    // Only the "SS" column gets a picture; the other cells are left alone.
    if (!column || column->FieldName() != "SS") return;
    const int image = quickbill::ImageOf(clUSL());
    // An index outside the image list, including a negative one, draws nothing.
    if (image < 0 || image >= ImageList1->Count()) return;
    ImageList1->Draw(DBGridEh2->Canvas(), rect.Left + 1, rect.Top + 1, image);
}

void ShowQuickPriceList(remote::TCustomRemoteServer* server) {
    auto form = std::make_unique<vcl::TForm>(nullptr);
    // The form owns the frame, so the raw pointer is not deleted here; the frame goes with the
    // form once the modal window closes. The server must be set before ReloadPrice, which queries
    // it at once.
    auto* frame = new Tfr_seachUSMAT(form.get());
    frame->SetRemoteServer(server);
    frame->ReloadPrice();
    form->ShowModal();
}

} // namespace common
