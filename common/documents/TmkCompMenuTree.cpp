// The menu item tree and the flat drawing of the menu trees' nodes.

#include "common/documents/TmkCompMenuTree.h"

#include "vcl/ImgList.h"

namespace common {

namespace {
// Keeps a collection of code and caption items beside a tree and paints the tree's nodes flat.
// AddItem makes the collection item first and then a root node that carries the item's pointer as
// its data, so the items belong to the collection and the nodes merely refer to them. A changed
// item reports to its collection, which invalidates the tree, and the repaint comes back through
// the custom-draw handler into DrawFlatMenuNode. The layout menu tree draws through the same
// function with its own colours. Nodes have to go before the items they point to.
const vcl::TColor kBackground = vcl::RGB(0x5C, 0x5C, 0x5C);
const vcl::TColor kLine = vcl::RGB(0xA0, 0xA0, 0xA0);
const vcl::TColor kChildBody = vcl::RGB(0x46, 0x46, 0x46);
const vcl::TColor kDark = vcl::RGB(0x30, 0x30, 0x30);
} // namespace

// ---------------------------------------------------------------------------------------------------
// TmkCompItem

TmkCompItem::TmkCompItem(vcl::TCollection* collection) : vcl::TCollectionItem(collection) {}

void TmkCompItem::Changed() {
    if (Collection()) Collection()->Update(this);
}

void TmkCompItem::SetCaption(const std::string& v) {
    // An unchanged value stops here, so it causes neither a repaint nor an OnChange call.
    if (v == caption_) return;
    caption_ = v;
    Changed();
}

void TmkCompItem::SetCode(const std::string& v) {
    if (v == code_) return;
    code_ = v;
    Changed();
}

// ---------------------------------------------------------------------------------------------------
// TmkCompItems

TmkCompItems::TmkCompItems(TmkCompMenuTree* tree)
    : vcl::TCollection(tree, "TmkCompItem", [](vcl::TCollection* c) { return new TmkCompItem(c); }),
      tree_(tree) {}

TmkCompItem* TmkCompItems::GetItem(int index) const {
    return static_cast<TmkCompItem*>(Items(index));
}

// The item is passed on as it comes; by VCL convention a null one means the collection changed as
// a whole, so an OnChange handler must accept null.
void TmkCompItems::Update(vcl::TCollectionItem* item) {
    vcl::TCollection::Update(item);
    if (tree_) tree_->Invalidate();
    if (OnChange) OnChange(this, static_cast<TmkCompItem*>(item));
}

// ---------------------------------------------------------------------------------------------------
// Drawing

void DrawFlatMenuNode(vcl::TTreeView& tree, vcl::TTreeNode* node, vcl::TCustomDrawState state,
                      vcl::TCustomDrawStage stage, bool& defaultDraw, vcl::TColor itemColor,
                      vcl::TColor selectedItemColor) {
    // At other stages defaultDraw keeps the value the caller gave it.
    if (stage != vcl::cdPrePaint || !node) return;
    defaultDraw = false;
    vcl::TCanvas& c = tree.Canvas();
    const vcl::TRect r = tree.NodeRect(node, false);
    vcl::TRect body = r;
    body.Bottom -= 1;
    // Rectangle bottoms are exclusive: a row from 20 to 40 gets a body from 20 to 39 and a line
    // from 39 to 40, with no gap or overlap.
    const vcl::TRect line{r.Left, r.Bottom - 1, r.Right, r.Bottom};
    auto fill = [&](const vcl::TRect& rect, vcl::TColor colour) {
        c.Brush().SetStyle(vcl::bsSolid);
        c.Brush().SetColor(colour);
        c.FillRect(rect);
    };
    auto caption = [&](vcl::TColor colour) {
        c.Font().SetColor(colour);
        // A clear brush keeps the text from painting a box over the body; fill sets the solid
        // style again on its next call.
        c.Brush().SetStyle(vcl::bsClear);
        c.TextOut(body.Left + c.TextHeight(node->Text()), body.Top, node->Text());
    };
    auto picture = [&](int collapsed, int expanded) {
        if (!node->HasChildren() || !tree.Images()) return;
        tree.Images()->Draw(c, body.Left, body.Top, node->Expanded() ? expanded : collapsed);
    };
    // Done before any caption call, because the indent is measured with the canvas font.
    c.Font().Assign(tree.Font());
    const bool drawnSelected = (state & (vcl::cdsSelected | vcl::cdsFocused)) != 0;
    if (node->Parent()) {
        fill(body, drawnSelected ? selectedItemColor : kChildBody);
        fill(line, drawnSelected ? kLine : kDark);
        caption(vcl::clWhite);
    } else if (drawnSelected) {
        fill(body, selectedItemColor);
        fill(line, kLine);
        caption(vcl::clWhite);
        picture(2, 3);
    } else if (!node->Selected()) {
        fill(body, itemColor);
        fill(line, kLine);
        caption(kDark);
        picture(0, 1);
    } else {
        // Reached by a top node that is the tree's selection while the draw state has neither
        // flag; the body is filled from x 0, not from the row's left edge.
        fill(vcl::TRect{0, body.Top, body.Right, body.Bottom}, selectedItemColor);
        fill(line, kLine);
        caption(vcl::clWhite);
        picture(2, 3);
    }
}

// ---------------------------------------------------------------------------------------------------
// TmkCompMenuTree

TmkCompMenuTree::TmkCompMenuTree(vcl::TComponent* owner)
    : vcl::TRzTreeView(owner), items_(std::make_unique<TmkCompItems>(this)),
      itemColor_(vcl::RGB(0x64, 0x64, 0x64)), selectedItemColor_(vcl::RGB(0x28, 0x8F, 0xBE)) {
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    SetAlign(vcl::alClient);
    SetReadOnly(true);
    SetColor(kBackground);
    SetCursor(vcl::crHandPoint);
    Font().SetName("Calibri");
    Font().SetSize(10);
    // The colours are read at paint time, so their setters need only store the value and
    // invalidate.
    OnAdvancedCustomDrawItem = [this](vcl::TObject*, vcl::TTreeNode* node, vcl::TCustomDrawState state,
                                      vcl::TCustomDrawStage stage, bool&, bool& defaultDraw) {
        DrawFlatMenuNode(*this, node, state, stage, defaultDraw, itemColor_, selectedItemColor_);
    };
}

TmkCompMenuTree::~TmkCompMenuTree() {
    // The handler captures this and reads the members, so it is detached before the teardown
    // starts.
    OnAdvancedCustomDrawItem = nullptr;
    Destroying();
    Items().Clear();
    items_.reset();
}

TmkCompItem* TmkCompMenuTree::AddItem(const std::string& code, const std::string& caption) {
    auto* item = static_cast<TmkCompItem*>(items_->Add());
    item->SetCaption(caption);
    item->SetCode(code);
    Items().AddObject(nullptr, caption, item);
    return item;
}

void TmkCompMenuTree::Clear() {
    // Nodes go first so that none is left holding a freed item.
    Items().Clear();
    items_->Clear();
}

void TmkCompMenuTree::SetItemColor(vcl::TColor v) {
    itemColor_ = v;
    Invalidate();
}

void TmkCompMenuTree::SetSelectedItemColor(vcl::TColor v) {
    selectedItemColor_ = v;
    Invalidate();
}

} // namespace common
