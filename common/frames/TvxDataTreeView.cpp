// The data-bound tree view of the group trees.

#include "common/frames/TvxDataTreeView.h"

#include "common/foundation/TmySQL_Work.h"

#include "com/Dispatch.h"
#include "data/TClientDataSet.h"
#include "remote/Connections.h"
#include "rtl/Exception.h"
#include "rtl/Strings.h"
#include "vcl/Clipbrd.h"
#include "vcl/Dialogs.h"

#include <algorithm>
#include <initializer_list>

namespace common {

namespace {

// Joins the parts with CRLF. The separator depends on the text so far, not on the position, so
// empty parts at the start leave no blank line: {"", "a", "b"} gives "a\r\nb".
std::string Lines(std::initializer_list<std::string> lines) {
    std::string out;
    for (const auto& l : lines) {
        if (!out.empty()) out += "\r\n";
        out += l;
    }
    return out;
}

// Keeps a value inside one SQL string literal: O'Neil becomes O''Neil. It adds no surrounding
// quotes; the caller writes those.
std::string Doubled(const std::string& s) {
    return rtl::StringReplace(s, "'", "''", rtl::rfReplaceAll);
}

void ErrorBox(const std::string& text) {
    vcl::MessageDlg(text, vcl::mtError, vcl::mbOK);
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// TMKInfoNode, TMKInfoNodes

void TMKInfoNode::Changed() {
    // Reports this one item to its collection; an item that belongs to no collection changes
    // silently.
    if (Collection()) Collection()->Update(this);
}

// The factory creates nothing but TMKInfoNode, which is what makes the unchecked casts in Add and
// Items valid.
TMKInfoNodes::TMKInfoNodes(vcl::TPersistent* owner)
    : vcl::TCollection(owner, "TMKInfoNode", [](vcl::TCollection* c) { return new TMKInfoNode(c); }) {}

TMKInfoNode* TMKInfoNodes::Add() {
    return static_cast<TMKInfoNode*>(vcl::TCollection::Add());
}

TMKInfoNode* TMKInfoNodes::Items(int index) const {
    return static_cast<TMKInfoNode*>(vcl::TCollection::Items(index));
}

// ---------------------------------------------------------------------------------------------------
// TInfoTable

std::string TInfoTable::BuildTreeSQL() const {
    // The table expression sits inside the dynamic literal: its quotes are doubled.
    const std::string table = Doubled(Table);
    // Two parallel lists of the optional columns, plain for the outer selects and with the A1
    // alias for the recursive part. Each name brings its own trailing comma, so with no optional
    // field the statement stays well formed. SortField "ord" alone gives "ord, " and "A1.ord, ".
    std::string extra, extraA1;
    for (const auto* f : {&SortField, &ImageField, &CodeField, &EnableField})
        if (!f->empty()) {
            extra += *f + ", ";
            extraA1 += "A1." + *f + ", ";
        }
    // Level comes first so that every parent row precedes its children; LoadTree looks parents up
    // among the rows already read and depends on this. SortField only orders rows within one
    // level. The closing quote ends the literal opened at SET @SQLGO.
    std::string order = " ORDER BY  level ";
    if (!SortField.empty()) order += ", " + SortField;
    order += "' ";
    // Recursive query: rows with a null parent start at level 0, and each pass joins the children
    // of the rows found before at level + 1. Both halves of the union and the column list of the
    // tree must name the same columns in the same order.
    return Lines({
        " DECLARE @SQLGO NVARCHAR(MAX)  ",
        " SET @SQLGO=' with tree (" + IdField + ", " + ParentField + ", " + NameField + ", " + extra + "  level) ",
        " as (select  " + IdField + ", " + ParentField + ", " + NameField + ", " + extra + " 0      ",
        "    from " + table + " ",
        "    where " + ParentField + " is null    ",
        " union all                                 ",
        "    select  A1." + IdField + ", A1." + ParentField + ", A1." + NameField + ", " + extraA1 +
            " tree.level + 1  ",
        "                                           ",
        "    from " + table + " AS A1    ",
        "      inner join tree on tree." + IdField + " = A1." + ParentField + ")   ",
        " select " + IdField + ", " + ParentField + ", " + NameField + ", " + extra + " level  ",
        " from tree                            ",
        order,
        " exec sp_executesql @SQLGO ",
    });
}

// Table and Where go in exactly as configured, without doubling, because this statement is sent
// directly and not wrapped in a literal. An empty field list selects everything, as AllFields
// does.
std::string TInfoTable::BuildSelectSQL() const {
    std::string fields;
    if (AllFields || Fields.Count() == 0)
        fields = "*";
    else
        for (int i = 0; i < Fields.Count(); ++i) fields += (i ? "," : "") + Fields[i];
    std::string sql = "select " + fields + " from  " + Table;
    if (!Where.empty()) sql += " WHERE " + Where;
    return sql + " ORDER BY " + NameField;
}

std::string TInfoTable::BuildRenameSQL(const std::string& id, const std::string& newName) const {
    return BuildRenameSQL(id, newName, UpdateTable);
}

std::string TInfoTable::BuildRenameSQL(const std::string& id, const std::string& newName,
                                       const std::string& table) const {
    // The id and the new name are doubled because they stand inside literals; table and field
    // names are inserted as they are.
    return Lines({"UPDATE " + table, "SET " + NameField + "='" + Doubled(newName) + "'",
                  " WHERE " + IdField + "='" + Doubled(id) + "'"});
}

// ---------------------------------------------------------------------------------------------------
// TvxDataTreeView

TvxDataTreeView::TvxDataTreeView(vcl::TComponent* owner)
    : vcl::TTreeView(owner), infoNodes_(std::make_unique<TMKInfoNodes>(this)),
      work_(std::make_unique<TmySQL_Work>(nullptr)), master_(std::make_unique<data::TClientDataSet>()),
      detail_(std::make_unique<data::TClientDataSet>()) {
    // A change reported by an info item repaints the view, since CustomDrawItem draws from the
    // items.
    infoNodes_->OnUpdate = [this] { Invalidate(); };
    SetAlign(vcl::alClient);
    // Only a windowed owner can also be the parent; with another kind of owner the caller has to
    // set the parent.
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    OnEdited = [this](vcl::TObject*, vcl::TTreeNode* node, std::string& s) { TreeEdited(node, s); };
}

TvxDataTreeView::~TvxDataTreeView() {
    Destroying();
    // The members are destroyed after this body, so the callback is cut first and no late change
    // can call Invalidate on a view being torn down.
    infoNodes_->OnUpdate = nullptr;
}

// Replaces the items by field-by-field copies, so this view keeps its own objects and the source
// collection stays independent.
void TvxDataTreeView::SetMKInfoNodes(const TMKInfoNodes& nodes) {
    infoNodes_->Clear();
    for (int i = 0; i < nodes.Count(); ++i) {
        const TMKInfoNode& from = *nodes.Items(i);
        TMKInfoNode& to = *infoNodes_->Add();
        to.Id = from.Id;
        to.Name = from.Name;
        to.Enabled = from.Enabled;
        to.Marked = from.Marked;
        to.Kind = from.Kind;
        to.Code = from.Code;
    }
}

// The node vectors hold plain pointers into the tree, so they must be emptied together with it.
// The info items are left alone; LoadTree clears them afterwards, when no node points to them any
// more.
void TvxDataTreeView::ClearTree() {
    Items().Clear();
    masterNodes_.clear();
    detailNodes_.clear();
    masterIds_.clear();
    detailIds_.clear();
}

TMKInfoNode* TvxDataTreeView::Info(const vcl::TTreeNode* node) const {
    return node ? static_cast<TMKInfoNode*>(node->Data()) : nullptr;
}

// 0 is a master row, 1 a detail row, and -1 a null node or one without info.
int TvxDataTreeView::NodeKind(const vcl::TTreeNode* node) const {
    const TMKInfoNode* info = Info(node);
    return info ? info->Kind : -1;
}

std::string TvxDataTreeView::GetNodeID(const vcl::TTreeNode* node) const {
    const TMKInfoNode* info = Info(node);
    return info && info->Kind >= 0 ? info->Id : "-1";
}

// The new item belongs to infoNodes_; the tree node later gets only a pointer to it. Without an
// EnableField or CodeField the item keeps its default for that value.
TMKInfoNode* TvxDataTreeView::NewInfo(const data::TClientDataSet& ds, const TInfoTable& table, int kind) {
    TMKInfoNode* info = infoNodes_->Add();
    info->Id = ds.FieldByName(table.IdField).AsString();
    info->Name = ds.FieldByName(table.NameField).AsString();
    info->Kind = kind;
    if (!table.EnableField.empty()) info->Enabled = ds.FieldByName(table.EnableField).AsBoolean();
    if (!table.CodeField.empty()) info->Code = ds.FieldByName(table.CodeField).AsString();
    return info;
}

void TvxDataTreeView::LoadTree() {
    ClearTree();
    infoNodes_->Clear();
    SetImages(ImageList);
    work_->OpenQuery(MasterTable.BuildTreeSQL(), "cltrvsavf", *master_);
    // A failed query is shown and its text put on the clipboard, but loading goes on; the Active
    // test below skips the rows if the dataset did not open.
    if (work_->ErrorCount() > 0) {
        const std::string text = work_->GetErrorText();
        vcl::Clipboard().SetAsText(text);
        vcl::ShowMessage(text);
    }
    try {
        auto& ds = *master_;
        if (ds.Active())
            for (ds.First(); !ds.Eof(); ds.Next()) {
                const auto& parent = ds.FieldByName(MasterTable.ParentField);
                const std::string name = ds.FieldByName(MasterTable.NameField).AsString();
                vcl::TTreeNode* node = nullptr;
                if (parent.IsNull()) {
                    node = Items().Add(nullptr, name);
                } else {
                    // masterIds_ and masterNodes_ run in parallel, so the position of the parent's
                    // id is also the position of its node.
                    const auto it = std::find(masterIds_.begin(), masterIds_.end(), parent.AsString());
                    if (it == masterIds_.end())
                        throw rtl::Exception("No parent node " + parent.AsString() + " for the row " +
                                             ds.FieldByName(MasterTable.IdField).AsString());
                    node = Items().AddChild(masterNodes_[static_cast<std::size_t>(it - masterIds_.begin())], name);
                }
                TMKInfoNode* info = NewInfo(ds, MasterTable, 0);
                masterIds_.push_back(info->Id);
                masterNodes_.push_back(node);
                node->SetData(info);
                const int image =
                    MasterTable.ImageField.empty() ? 0 : ds.FieldByName(MasterTable.ImageField).AsInteger();
                node->SetImageIndex(image);
                if (parent.IsNull()) node->SetSelectedIndex(image);
                node->SetStateIndex(0);
            }
    } catch (const rtl::Exception& e) {
        // Nodes added before the failure stay in the tree; the return skips the details.
        ErrorBox("LoadTree() : " + e.Message());
        return;
    }
    if (!LoadDetails) return;
    try {
        LoadDetailTable();
    } catch (const rtl::Exception& e) {
        ErrorBox((CardBuild ? "LoadTree() : " : "LoadDetailTable() : ") + e.Message());
    }
}

// Hangs detail rows under the master nodes, so the master pass must have filled masterIds_ first.
// A query error is thrown and shown by LoadTree.
void TvxDataTreeView::LoadDetailTable() {
    work_->OpenQuery(DetailTable.BuildSelectSQL(), "clloopimkakest", *detail_);
    if (work_->ErrorCount() > 0) throw rtl::Exception(work_->GetErrorText());
    auto& ds = *detail_;
    for (ds.First(); !ds.Eof(); ds.Next()) {
        // A missing flag field and a NULL both count as not flagged. Flagged rows appear only with
        // ShowAllDetails.
        bool flag = false;
        if (!DetailTable.FlagField.empty())
            if (const auto* f = ds.FindField(DetailTable.FlagField); f && !f->IsNull()) flag = f->AsBoolean();
        if (flag && !ShowAllDetails) continue;
        const auto* parentField = ds.FindField(DetailTable.ParentField);
        if (!parentField) {
            if (ShowAllDetails && !CardBuild) vcl::ShowMessage("_DetailTableInfo._parentfield");
            continue;
        }
        const auto it = std::find(masterIds_.begin(), masterIds_.end(), parentField->AsString());
        // A detail row without a loaded parent is skipped, whereas a master row in that position
        // stops the load.
        if (it == masterIds_.end()) continue;
        vcl::TTreeNode* parent = masterNodes_[static_cast<std::size_t>(it - masterIds_.begin())];
        vcl::TTreeNode* node = Items().AddChild(parent, ds.FieldByName(DetailTable.NameField).AsString());
        TMKInfoNode* info = NewInfo(ds, DetailTable, 1);
        info->Marked = flag;
        node->SetData(info);
        node->SetImageIndex(flag ? FlaggedDetailImageIndex : DetailImageIndex);
        node->SetSelectedIndex(flag ? FlaggedDetailSelectedIndex : DetailSelectedIndex);
        detailIds_.push_back(info->Id);
        detailNodes_.push_back(node);
    }
}

void TvxDataTreeView::TreeEdited(vcl::TTreeNode* node, const std::string& newText) {
    const int kind = NodeKind(node);
    if (kind != 0 && kind != 1) return;
    const TInfoTable& table = kind == 0 ? MasterTable : DetailTable;
    // The view's own RemoteServer wins; otherwise the one of work_ is used.
    remote::TCustomRemoteServer* server = RemoteServer ? RemoteServer : work_->RemoteServer();
    rtl::Variant result;
    try {
        server->AppServer()->Call("MakeProvider", {std::string("clupskl"), com::ByRef(result)});
    } catch (const rtl::Exception&) {
    }
    data::TClientDataSet ds;
    ds.SetRemoteServer(server);
    // The provider is addressed by the name given to MakeProvider with "ds" in front, so the two
    // strings must change together.
    ds.SetProviderName("dsclupskl");
    // the card's tables have no update table of their own
    ds.SetCommandText(table.BuildRenameSQL(GetNodeID(node), newText, CardBuild ? table.Table : table.UpdateTable));
    ds.Execute();
    // Reached only when Execute did not throw. The drawing uses this name rather than the node's
    // text, so without the update the old name would still be painted.
    if (TMKInfoNode* info = Info(node)) info->Name = newText;
}

// Paints the whole row over the default drawing, in the post-paint stage only. Nodes without info
// get no custom painting.
void TvxDataTreeView::CustomDrawItem(vcl::TObject*, vcl::TTreeNode* node, vcl::TCustomDrawState state,
                                     vcl::TCustomDrawStage stage, bool&, bool& defaultDraw) {
    if (stage != vcl::cdPostPaint || !node) return;
    defaultDraw = false;
    const TMKInfoNode* info = Info(node);
    if (!info) return;
    // TColor holds blue, green, red from the high byte down: 0xFE8E7A is blue FE, green 8E, red
    // 7A.
    constexpr vcl::TColor kSelected = 0xFE8E7A, kLight = 0xFFE3DD, kGrey = 0xC3C3C3;
    const bool selected = (state & vcl::cdsSelected) != 0;
    vcl::TColor back = info->Enabled ? kLight : kGrey;
    vcl::TColor font = info->Enabled ? vcl::clBlue : vcl::clBlack;
    bool bold = info->Enabled;
    if (selected) {
        back = kSelected;
        font = info->Enabled ? kLight : vcl::clWhite;
        // Marked shows only on the selected row, where red replaces the normal selection colour
        // whether or not the item is enabled.
        if (info->Marked) {
            back = vcl::clRed;
            font = kLight;
            bold = true;
        }
    }
    auto& c = Canvas();
    vcl::TRect row = NodeRect(node, false);
    const vcl::TRect text = NodeRect(node, true);
    // The background runs to the right edge of the client area; the text rectangle only gives the
    // start of the caption.
    row.Right = ClientWidth();
    c.Brush().SetStyle(vcl::bsSolid);
    c.Brush().SetColor(back);
    c.FillRect(row);
    // An item named "-" is drawn as a separator line through the middle of the row: top 20 and
    // bottom 36 give y = 28.
    if (info->Name == "-") {
        const int y = (row.Top + row.Bottom) / 2;
        c.Pen().SetColor(vcl::clBlack);
        c.MoveTo(row.Left, y);
        c.LineTo(row.Right, y);
        return;
    }
    c.Font().SetColor(font);
    c.Font().SetStyle(bold ? vcl::TFontStyles(vcl::fsBold) : vcl::TFontStyles(0));
    // A clear brush lets the text keep the row colour filled above instead of painting its own
    // background.
    c.Brush().SetStyle(vcl::bsClear);
    c.TextOut(text.Left + 2, text.Top, info->Name);
}

} // namespace common
