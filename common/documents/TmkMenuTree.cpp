// The layout menu tree, its items and reference books, the reading of stored layouts and the value
// literals of the self-filled document frame's statements.

#include "common/documents/TmkMenuTree.h"

#include "common/documents/LayoutClasses.h"
#include "common/documents/TmkCompMenuTree.h"
#include "common/foundation/SqlLiterals.h"
#include "common/foundation/TmySQL_Work.h"

#include "com/Dispatch.h"
#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "remote/Connections.h"
#include "rtl/Currency.h"
#include "rtl/DateTime.h"
#include "rtl/Strings.h"
#include "vcl/ComponentStream.h"
#include "vcl/Dialogs.h"


namespace common {

namespace {

// Builds a menu tree of items and nodes, reads stored layouts into a component and turns field
// values into SQL text. AddItem and AddChild create the item, then its node, and link the two both
// ways; the selected code is found by going from the node back to its item. Item setters report to
// their collection, which invalidates the tree. LoadDataFrom_DBBlob works apart from the items: it
// fetches a stream through the current remote server, reads it into the given root and renames the
// result.
const vcl::TColor kSelectedItemColor = 12488488; // 0x00BBGGRR
// 6579300 is 0x646464 and 12488488 is 0xBE8F28, that is blue BE, green 8F, red 28: the same pair
// TmkCompMenuTree starts with.
const vcl::TColor kItemColor = 6579300;
const vcl::TColor kBackground = 6052956;

// The memo read line by line (CR LF, LF or CR ends a line), each line followed by CR LF.
std::string MemoLines(const std::string& text) {
    std::string out;
    std::size_t i = 0;
    // "a", CR LF, LF, "b" gives three lines: "a", an empty one and "b". A text that already ends
    // in a break gets no extra line, and an empty text stays empty.
    while (i < text.size()) {
        const std::size_t end = text.find_first_of("\r\n", i);
        if (end == std::string::npos) {
            out += text.substr(i);
            out += "\r\n";
            break;
        }
        out += text.substr(i, end - i);
        out += "\r\n";
        // CR LF counts as one break, so it is skipped as a pair; the length test keeps a CR at the
        // very end from reading past the text.
        i = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    }
    return out;
}

std::string Literal(const data::TField& field) {
    using F = data::TFieldType;
    // Tested before the type, so a null of any kind becomes a bare NULL and not 0 or an empty
    // string.
    if (field.IsNull()) return "NULL";
    switch (field.DataType()) {
    case F::ftSmallint:
    case F::ftInteger:
    case F::ftWord:
    case F::ftAutoInc:
    case F::ftLargeint:
        // All integer kinds go through the 64-bit accessor, so a large value is not cut down.
        return rtl::IntToStr(field.AsLargeInt());
    case F::ftBoolean:
        return field.AsBoolean() ? "1" : "0";
    case F::ftBCD:
    case F::ftCurrency:
    case F::ftFMTBcd:
    case F::ftFloat:
        return DecimalLiteral(field);
    case F::ftDate:
    case F::ftTime:
    case F::ftDateTime:
    case F::ftTimeStamp: {
        const rtl::TDateTime value = field.AsDateTime();
        // "nn" is the minutes, as "mm" is the month code. 5 March 2024, 14:07:09 and 250 ms gives
        // '20240305 14:07:09.250'; with 0 ms the fraction is left out.
        std::string text = rtl::FormatDateTime("yyyymmdd hh:nn:ss", value);
        if (rtl::MilliSecondOf(value) != 0) text += rtl::FormatDateTime(".zzz", value);
        return "'" + text + "'";
    }
    case F::ftGuid:
        return TmySQL_Work::Quoted(field.AsString());
    case F::ftMemo:
    case F::ftFmtMemo:
    case F::ftOraClob:
        return TmySQL_Work::QuotedN(MemoLines(field.AsString()));
    case F::ftBlob:
    case F::ftGraphic:
    case F::ftBytes:
    case F::ftVarBytes:
    case F::ftTypedBinary:
    case F::ftOraBlob:
    case F::ftParadoxOle:
    case F::ftDBaseOle:
        return TmySQL_Work::BinaryLiteral(field.AsBytes());
    default:
        // strings of every kind, variants, and the kinds without a literal of their own: the value's text
        return TmySQL_Work::QuotedN(field.AsString());
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// The collections

TmkMenuCollection::TmkMenuCollection(TmkMenuTree* tree, std::string itemClass, ItemFactory factory)
    : vcl::TCollection(tree, std::move(itemClass), std::move(factory)), tree_(tree) {}

void TmkMenuCollection::Update(vcl::TCollectionItem* item) {
    vcl::TCollection::Update(item);
    // Invalidate only marks the tree for repainting, so the run of setter calls made while an item
    // is being added stays cheap.
    if (tree_) tree_->Invalidate();
}

TmkPages::TmkPages(TmkMenuTree* tree)
    : TmkMenuCollection(tree, "TmkPage", [](vcl::TCollection* c) { return new TmkPage(c); }) {}

// ---------------------------------------------------------------------------------------------------
// TmkItem

TmkItem::TmkItem(vcl::TCollection* collection) : vcl::TCollectionItem(collection) {}

void TmkItem::Changed() {
    if (Collection()) Collection()->Update(this);
}
// Unlike TmkCompItem, the setters here do not compare with the old value: each call reports a
// change, even with the same value.
void TmkItem::SetCaption(const std::string& v) {
    caption_ = v;
    Changed();
}
void TmkItem::SetCode(const std::string& v) {
    code_ = v;
    Changed();
}
void TmkItem::SetNode(vcl::TTreeNode* v) {
    node_ = v;
    Changed();
}
void TmkItem::SetTree(TmkMenuTree* v) {
    tree_ = v;
    Changed();
}
void TmkItem::SetIsPage(bool v) {
    isPage_ = v;
    Changed();
}

TmkItems::TmkItems(TmkMenuTree* tree)
    : TmkMenuCollection(tree, "TmkItem", [](vcl::TCollection* c) { return new TmkItem(c); }) {}

// The collection is flat, so AddRoot and AddChild do the same; the level comes from where
// TmkMenuTree puts the node.
TmkItem* TmkItems::AddRoot() {
    return static_cast<TmkItem*>(Add());
}

TmkItem* TmkItems::AddChild() {
    return static_cast<TmkItem*>(Add());
}

// Compares pointers in collection order. A null argument would match an item whose node is not set
// yet, which is why GetSelectedItem tests for null first.
TmkItem* TmkItems::FindByNode(const vcl::TTreeNode* node) const {
    for (int i = 0; i < Count(); ++i)
        if (GetItem(i)->Node() == node) return GetItem(i);
    return nullptr;
}

TmkItem* TmkItems::GetItem(int index) const {
    return static_cast<TmkItem*>(Items(index));
}

// ---------------------------------------------------------------------------------------------------
// TmkSpravochnik

TmkSpravochnik::TmkSpravochnik(vcl::TCollection* collection)
    : vcl::TCollectionItem(collection), data_(std::make_unique<data::TClientDataSet>()),
      source_(std::make_unique<data::TDataSource>()) {}

TmkSpravochnik::~TmkSpravochnik() {
    // The source goes before the dataset, so it cannot outlive data it may be attached to.
    source_.reset();
    data_.reset();
}

void TmkSpravochnik::Changed() {
    if (Collection()) Collection()->Update(this);
}
void TmkSpravochnik::SetName(const std::string& v) {
    name_ = v;
    Changed();
}
void TmkSpravochnik::SetKey(const std::string& v) {
    key_ = v;
    Changed();
}
void TmkSpravochnik::SetSprType(int v) {
    sprType_ = v;
    Changed();
}
void TmkSpravochnik::SetTableName(const std::string& v) {
    tableName_ = v;
    Changed();
}
void TmkSpravochnik::SetSqlText(const std::string& v) {
    sqlText_ = v;
    // Compared with the dataset's own command text, not with sqlText_, so a text changed directly
    // through Data() is put back.
    if (data_->CommandText() != v) data_->SetCommandText(v);
    Changed();
}

TmkSpravochniks::TmkSpravochniks(TmkMenuTree* tree)
    : TmkMenuCollection(tree, "TmkSpravochnik", [](vcl::TCollection* c) { return new TmkSpravochnik(c); }) {}

TmkSpravochnik* TmkSpravochniks::Add(const std::string& name) {
    // The qualified call picks the inherited Add without arguments. The new item has type 0 and an
    // empty key, so Find(0, "") matches it until the caller sets these.
    auto* item = static_cast<TmkSpravochnik*>(vcl::TCollection::Add());
    item->SetName(name);
    return item;
}

TmkSpravochnik* TmkSpravochniks::Find(int sprType, const std::string& key) const {
    // Type and key must both match, so key "5" can stand once under type 0 and once under type 1.
    // The key comparison is case-sensitive.
    for (int i = 0; i < Count(); ++i)
        if (GetItem(i)->SprType() == sprType && GetItem(i)->Key() == key) return GetItem(i);
    return nullptr;
}

TmkSpravochnik* TmkSpravochniks::GetItem(int index) const {
    return static_cast<TmkSpravochnik*>(Items(index));
}

// ---------------------------------------------------------------------------------------------------
// TmkMenuTree

TmkMenuTree::TmkMenuTree(vcl::TComponent* owner)
    : vcl::TRzTreeView(owner), ownServer_(std::make_unique<remote::TDCOMConnection>()),
      remoteServer_(ownServer_.get()) {
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    SetAlign(vcl::alClient);
    SetReadOnly(true);
    items_ = std::make_unique<TmkItems>(this);
    SetColor(kBackground);
    SetCursor(vcl::crHandPoint);
    Font().SetName("Calibri");
    Font().SetSize(10);
    OnAdvancedCustomDrawItem = [this](vcl::TObject*, vcl::TTreeNode* node, vcl::TCustomDrawState state,
                                      vcl::TCustomDrawStage stage, bool&, bool& defaultDraw) {
        DrawFlatMenuNode(*this, node, state, stage, defaultDraw, kItemColor, kSelectedItemColor);
    };
    pages_ = std::make_unique<TmkPages>(this);
    spravochniks_ = std::make_unique<TmkSpravochniks>(this);
}

TmkMenuTree::~TmkMenuTree() {
    // The handler goes first because it captures this, then the nodes, which carry TmkItem
    // pointers. The collections are freed while the tree still exists, since their Update calls
    // Invalidate on it.
    OnAdvancedCustomDrawItem = nullptr;
    Destroying();
    Items().Clear();
    spravochniks_.reset();
    pages_.reset();
    items_.reset();
}

void TmkMenuTree::SetRemoteServer(remote::TCustomRemoteServer* server) {
    // Null brings back the tree's own connection, so remoteServer_ is never null and
    // LoadDataFrom_DBBlob can use it unchecked. A server passed in is not owned and must outlive
    // its use here.
    remoteServer_ = server ? server : ownServer_.get();
}

TmkItem* TmkMenuTree::AddItem(const std::string& code, const std::string& caption) {
    TmkItem* item = items_->AddRoot();
    item->SetTree(this);
    item->SetCode(code);
    item->SetCaption(caption);
    // The node needs the finished item as its data, so it is made last; SetNode then closes the
    // link FindByNode relies on.
    item->SetNode(Items().AddObject(nullptr, caption, item));
    return item;
}

TmkItem* TmkMenuTree::AddChild(const std::string& code, const std::string& caption, TmkItem* parent) {
    TmkItem* item = items_->AddChild();
    item->SetTree(this);
    item->SetCode(code);
    item->SetCaption(caption);
    item->SetIsPage(true);
    if (parent) {
        // The parent must already have its node in this tree, as items returned by AddItem do.
        item->SetNode(Items().AddChildObject(parent->Node(), caption, item));
    } else {
        // The message comes before the node is made. The item then sits at the top level but still
        // counts as a page.
        vcl::ShowMessage("nil");
        item->SetNode(Items().AddObject(nullptr, caption, item));
    }
    return item;
}

TmkItem* TmkMenuTree::GetSelectedItem() const {
    vcl::TTreeNode* node = Selected();
    return node ? items_->FindByNode(node) : nullptr;
}

std::string TmkMenuTree::GetSelectedCode() const {
    TmkItem* item = GetSelectedItem();
    // Empty also when the selected node belongs to no item or the item's code is itself empty.
    return item ? item->Code() : std::string();
}

void TmkMenuTree::LoadDataFrom_DBBlob(const std::string& layoutId, const std::string& suffix,
                                      vcl::TComponent* root) {
    rtl::Variant made;
    // Asked for before the dataset opens, because the dataset reads through a provider named "ds"
    // plus the name passed here. The by-reference result is not read.
    remoteServer_->AppServer()->Call("MakeProvider", {std::string("clNNTabTestBl"), com::ByRef(made)});
    data::TClientDataSet ds;
    ds.SetRemoteServer(remoteServer_);
    ds.SetProviderName("dsclNNTabTestBl");
    ds.SetCommandText("select dfmsee from cfg_mkn_newmodel where idf=" + TmySQL_Work::Quoted(layoutId));
    ds.Open();
    // A missing row and an empty blob both end as an empty string. The bytes are copied out here,
    // so the dataset can be closed before the stream is read.
    const std::string stream = ds.IsEmpty() ? std::string() : ds.FieldByName("dfmsee").AsBytes();
    ds.Close();
    // Leaving here also skips the renaming, so the root keeps its name.
    if (stream.empty()) return;
    // The classes are registered before the stream is read, since reading creates controls from
    // the class names stored in it.
    RegisterLayoutClasses();
    ReadLayout(stream, root, TemplateLayoutClasses());
    // Renaming waits until the controls exist: with suffix "12" a control Edit1 becomes Edit1_12,
    // so one layout can be loaded for two pages without equal names.
    vcl::RenameWithSuffix(root, suffix);
}

std::string TmkMenuTree::fn_sql_get_value_to_string(const data::TField& field) {
    // The line break is added to each literal, NULL included: an integer 42 gives "42" and CR LF.
    return Literal(field) + "\r\n";
}

} // namespace common
