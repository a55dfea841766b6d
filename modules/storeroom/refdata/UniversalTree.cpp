// The tree of a self-referencing clinic table and its caption editor (UniversalTree.h).

#include "modules/storeroom/refdata/UniversalTree.h"

#include "common/foundation/TmySQL_Work.h"
#include "common/rights/TSQLLocal.h"
#include "common/rights/TmkClientDataSet.h"

#include "data/TClientDataSet.h"
#include "remote/Connections.h"
#include "rtl/Exception.h"
#include "rtl/Strings.h"
#include "vcl/DataComponents.h"
#include "vcl/Dialogs.h"
#include "vcl/StdCtrls.h"

namespace storeroom {

namespace {

// A missing column and a NULL value both come back as an empty text. For a parent key that fits
// LevelStatement, which reads an empty parent as IS NULL.
std::string TreeFieldText(const data::TDataSet& ds, const std::string& field) {
    const data::TField* f = ds.FindField(field);
    return f && !f->IsNull() ? f->AsString() : std::string();
}

} // namespace

// ---- nodes

void TmkUniversalNode::SetName(const std::string& name) {
    // The tree node's text changes only once TreeNode is assigned, so LoadLevel sets TreeNode
    // before it calls this. The collection's Update then repaints the tree.
    name_ = name;
    if (TreeNode) TreeNode->SetText(name);
    if (Collection()) Collection()->Update(this);
}

// The factory makes each item a TmkUniversalNode, which is what allows the static_casts in Add and
// Items.
TmkUniversalNodes::TmkUniversalNodes(vcl::TPersistent* owner)
    : vcl::TCollection(owner, "TmkUniversalNode", [](vcl::TCollection* c) { return new TmkUniversalNode(c); }) {}

TmkUniversalNode* TmkUniversalNodes::Add() {
    return static_cast<TmkUniversalNode*>(vcl::TCollection::Add());
}

TmkUniversalNode* TmkUniversalNodes::Items(int index) const {
    return static_cast<TmkUniversalNode*>(vcl::TCollection::Items(index));
}

// Nodes are matched by pointer in a linear search. A null node, as when nothing is selected, gives
// null without searching.
TmkUniversalNode* TmkUniversalNodes::FindByTreeNode(const vcl::TTreeNode* node) const {
    if (!node) return nullptr;
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->TreeNode == node) return Items(i);
    return nullptr;
}

void TmkUniversalNodes::Update(vcl::TCollectionItem* item) {
    vcl::TCollection::Update(item);
    if (auto* tree = dynamic_cast<vcl::TControl*>(GetOwner())) tree->Invalidate();
}

// ---- the tree

TmkUniversalDBTree::TmkUniversalDBTree(vcl::TComponent* owner)
    : vcl::TRzTreeView(owner), nodes_(std::make_unique<TmkUniversalNodes>(this)),
      ownServer_(std::make_unique<remote::TDCOMConnection>()), server_(ownServer_.get()) {
    // The builder has the tree as its owner, which frees it, so there is no delete here.
    builder_ = new common::TSQLLocal(this);
    SetAlign(vcl::alClient);
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
}

TmkUniversalDBTree::~TmkUniversalDBTree() = default;

// A null server falls back to the tree's own connection, so server_ stays non-null. The builder is
// switched along with it, so that both work on the same server.
void TmkUniversalDBTree::SetRemoteServer(remote::TCustomRemoteServer* server) {
    server_ = server ? server : ownServer_.get();
    builder_->SetRemoteServer(server_);
}

// The parent goes in as it stands, so it must already be a valid SQL literal: with ParentField
// "P", a parent of "5" gives "and P=5", and "" or "null" gives "and P IS NULL". The brackets
// around Filter keep an OR inside it from widening the clinic and parent conditions.
std::string TmkUniversalDBTree::LevelStatement(const std::string& parent) const {
    std::vector<std::string> lines{"select   " + KeyField + "," + NameField + "," + ParentField + ",idglobal_clinic",
                                   "from " + TableName, "where idglobal_clinic='" + ClinicId + "'"};
    if (parent.empty() || rtl::SameText(parent, "NULL"))
        lines.push_back("and " + ParentField + " IS NULL");
    else
        lines.push_back("and " + ParentField + "=" + parent);
    if (!Filter.empty()) lines.push_back(" and ( " + Filter + " ) ");
    if (!Order.empty()) lines.push_back(" order by  " + Order);
    std::string text;
    for (const std::string& line : lines) text += (text.empty() ? "" : "\r\n") + line;
    return text;
}

// Loads the children of one parent key and calls itself for each row found, so a tree of N nodes
// takes N + 1 statements. A null parent node means the top level.
void TmkUniversalDBTree::LoadLevel(vcl::TTreeNode* parent, const std::string& parentKey, const char* provider) {
    common::TmySQL_Work work(nullptr);
    work.SetRemoteServer(server_);
    work.MakeProvider(provider);
    data::TClientDataSet ds;
    ds.SetRemoteServer(server_);
    ds.SetProviderName(std::string("ds") + provider);
    ds.SetCommandText(LevelStatement(parentKey));
    ds.Open();
    struct Row {
        std::string key, parent, name, clinic;
    };
    // The rows are copied out before any node is built, because the nested calls make the
    // "clprtree" provider again while this level's data set is still open. After this loop nothing
    // depends on its cursor.
    std::vector<Row> rows;
    for (ds.First(); !ds.Eof(); ds.Next())
        rows.push_back({TreeFieldText(ds, KeyField), TreeFieldText(ds, ParentField), TreeFieldText(ds, NameField), TreeFieldText(ds, "idglobal_clinic")});
    for (const Row& row : rows) {
        TmkUniversalNode* node = nodes_->Add();
        // TreeNode has to be set before SetName below, which writes the text through it.
        node->TreeNode = parent ? Items().AddChild(parent, row.name) : Items().Add(nullptr, row.name);
        node->TreeNode->SetImageIndex(NodeImageIndex);
        node->TreeNode->SetSelectedIndex(NodeSelectedIndex);
        node->RowClinic = row.clinic;
        if (!parent) node->TreeClinic = ClinicId;
        node->Key = row.key;
        node->ParentKey = row.parent;
        node->SetName(row.name);
        // Going down here, inside the loop, puts a row's whole subtree in place before its next
        // sibling.
        LoadLevel(node->TreeNode, row.key, "clprtree");
    }
}

void TmkUniversalDBTree::LoadTree() {
    Items().BeginUpdate();
    // The nodes hold raw pointers to the tree items, so they are dropped first and none is left
    // pointing at a deleted item.
    nodes_->Clear();
    Items().Clear();
    try {
        LoadLevel(nullptr, RootValue, "clprspdetsee");
    } catch (...) {
        // BeginUpdate needs its EndUpdate on the failing path too, or the tree would stay locked
        // against repainting. Levels read before the exception remain in the tree.
        Items().EndUpdate();
        throw;
    }
    Items().EndUpdate();
}

TmkUniversalNode* TmkUniversalDBTree::SelectedItem() const {
    return nodes_->FindByTreeNode(Selected());
}

// Gives an empty text when nothing is selected.
std::string TmkUniversalDBTree::GetSelectedKey() const {
    const TmkUniversalNode* node = SelectedItem();
    return node ? node->Key : std::string();
}

std::string TmkUniversalDBTree::GetSelectedParentKey() const {
    const TmkUniversalNode* node = SelectedItem();
    return node ? node->ParentKey : std::string();
}

// Opens the one-field editor on a single row and reloads the tree afterwards. New nodes (1 and 11)
// work without a selection and then go under RootValue, while rename and delete return early
// without one.
void TmkUniversalDBTree::EditNode(int kind) {
    TmkUniversalNode* selected = SelectedItem();
    if (kind == 3 && (!selected || selected->TreeNode->HasChildren())) return;
    if ((kind == 2 || kind == 3) && !selected) return;
    if (kind == 3 &&
        vcl::MessageDlg("Удалить запись?", vcl::mtConfirmation, vcl::mbYes | vcl::mbNo) != vcl::mrYes)
        return;
    // The form lives on the stack and owns the editor, so both go when this method returns, also
    // by an exception.
    vcl::TForm form(this);
    form.SetPosition(vcl::poMainFormCenter);
    auto* editor = new Tfr_EditUniversalCaption(&form);
    editor->SetServer(server_);
    editor->SetCaption(EditorCaption);
    // This is the editor's builder, not the tree's. It is filled afresh for each edit, since it
    // writes the row while the tree's builder only supplies the extra keys.
    common::TSQLLocal& b = editor->Builder();
    b.TableName = WriteTable.empty() ? TableName : WriteTable;
    b.KeyField = KeyField;
    b.ParentField = ParentField;
    b.Clinic = ClinicId;
    editor->RzDBEdit1->SetDataField(NameField);

    common::TmySQL_Work work(nullptr);
    work.SetRemoteServer(server_);
    work.MakeProvider("cledUnivDat");
    data::TClientDataSet& ds = editor->DataSet();
    ds.Close();
    ds.SetRemoteServer(server_);
    ds.SetProviderName("dscledUnivDat");
    const std::string head = "select " + KeyField + "," + NameField + "," + ParentField + ",idglobal_clinic";
    if (kind == 1 || kind == 11) {
        // The condition on a null key is there to fetch the columns without rows, which gives
        // Append an empty record to fill.
        ds.SetCommandText(common::TmySQL_Work::Lines({head, " from " + TableName, " where " + KeyField + " is null"}));
        ds.Open();
        for (int i = 0; i < Builder().DopKeys().Count(); ++i) {
            common::TDopKey* key = b.DopKeys().Add();
            key->ColumnName = Builder().DopKeys().Items(i)->ColumnName;
            key->Value = Builder().DopKeys().Items(i)->Value;
        }
        if (!NewKey.empty()) {
            common::TDopKey* key = b.DopKeys().Add();
            key->ColumnName = KeyField;
            key->Value = NewKey;
        }
        // With a selected row of key 7 and parent 3, kind 1 takes parent 7 and kind 11 takes
        // parent 3.
        std::string parent = kind == 1 ? (selected ? selected->Key : RootValue)
                                       : (selected ? selected->ParentKey : RootValue);
        // Append puts the data set into insert state, from which btnSaveClick knows that it has to
        // build an insert.
        ds.Append();
        ds.FieldByName("idglobal_clinic").SetAsString(ClinicId);
        if (parent.empty() || rtl::SameText(parent, "NULL"))
            ds.FieldByName(ParentField).Clear();
        else
            ds.FieldByName(ParentField).SetAsString(parent);
        form.ShowModal();
    } else {
        ds.SetCommandText(
            common::TmySQL_Work::Lines({head, " from " + TableName, " where " + KeyField + "=" + selected->Key}));
        ds.Open();
        if (kind == 2) {
            // Without Edit the data set would be in browse state unless the user typed something,
            // and btnSaveClick writes nothing in that state.
            ds.Edit();
            form.ShowModal();
        } else {
            // A delete never shows the form. The editor only supplies its builder and the opened
            // row.
            b.ExecuteScript(b.BuildStatement(3));
        }
    }
    // The modal result is not looked at, so the tree reloads after a cancel too. The reload
    // replaces every node, and `selected` must not be used after it.
    LoadTree();
}

// ---- the caption editor

const vcl::TMethodTable<Tfr_EditUniversalCaption>& Tfr_EditUniversalCaption::Methods() {
    static const vcl::TMethodTable<Tfr_EditUniversalCaption> table{
        {"btnSaveClick", &Tfr_EditUniversalCaption::btnSaveClick},
        {"btnCancelClick", &Tfr_EditUniversalCaption::btnCancelClick}};
    return table;
}

Tfr_EditUniversalCaption::Tfr_EditUniversalCaption(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_EditUniversalCaption.vfm", Methods());
    rzCaption = vcl::FindAs<vcl::TRzLabel>(*this, "rzCaption");
    RzDBEdit1 = vcl::FindAs<vcl::TRzDBEdit>(*this, "RzDBEdit1");
    btnSave = vcl::FindAs<vcl::TButton>(*this, "btnSave");
    btnCancel = vcl::FindAs<vcl::TButton>(*this, "btnCancel");
    builder_ = new common::TSQLLocal(this);
    // The edit box reaches the builder's data set through this source, so what the user types is
    // what BuildStatement works from.
    Source().SetDataSet(&builder_->DataSet());
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    if (auto* form = dynamic_cast<vcl::TForm*>(owner)) {
        // The form takes its size from the frame before the frame is aligned to the client area.
        // In the other order the frame would already have been stretched to the form.
        form->SetClientWidth(Width() + 20);
        form->SetClientHeight(Height() + 30);
    }
    SetAlign(vcl::alClient);
}

Tfr_EditUniversalCaption::~Tfr_EditUniversalCaption() {
    // The source is detached while the builder and its data set still exist, as the owned
    // components are destroyed only after this body.
    Source().SetDataSet(nullptr);
}

data::TClientDataSet& Tfr_EditUniversalCaption::DataSet() {
    return builder_->DataSet();
}

data::TDataSource& Tfr_EditUniversalCaption::Source() {
    return vcl::FindAs<vcl::TDataSourceComponent>(*this, "dsEdit")->Source();
}

void Tfr_EditUniversalCaption::SetServer(remote::TCustomRemoteServer* server) {
    builder_->SetRemoteServer(server);
}

void Tfr_EditUniversalCaption::SetCaption(const std::string& text) {
    rzCaption->SetCaption(text);
}

void Tfr_EditUniversalCaption::btnSaveClick(vcl::TObject*) {
    data::TClientDataSet& ds = DataSet();
    // The state is kept before Post, which returns the data set to browse. Afterwards an insert
    // (statement 1) could no longer be told from an update (statement 2).
    const auto state = ds.State();
    if (state == data::TDataSetState::dsInsert || state == data::TDataSetState::dsEdit) {
        ds.Post();
        builder_->ExecuteScript(builder_->BuildStatement(state == data::TDataSetState::dsInsert ? 1 : 2));
    }
    if (auto* form = dynamic_cast<vcl::TForm*>(Owner())) form->SetModalResult(vcl::mrOk);
}

void Tfr_EditUniversalCaption::btnCancelClick(vcl::TObject*) {
    if (auto* form = dynamic_cast<vcl::TForm*>(Owner())) form->SetModalResult(vcl::mrCancel);
}

} // namespace storeroom
