// The check combo box and its drop-down of check boxes.

#include "vcl/CheckComboBox.h"

#include "vcl/Graphics.h"

#include <algorithm>

namespace vcl {

// ---- items

void TCheckComboItem::SetDescription(const std::string& v) {
    description_ = v;
    // Reports the edit to the owning collection; SetTag does not, as the tag is not drawn.
    Collection()->Changed();
}

void TCheckComboItem::SetEnabled(bool v) {
    enabled_ = v;
    Collection()->Changed();
}

// ---- drop-down

TCheckListPopup::TCheckListPopup(TCheckComboBox* owner) : TPopupSurface(pkList, owner), combo_(owner) {}

int TCheckListPopup::ItemCount() const {
    return combo_->Items().Count();
}

// Rows start one pixel inside the frame and follow each other without gaps: with the height 17,
// row 0 spans 1 to 18 and row 1 spans 18 to 35. An index without an item gives an empty rectangle.
TRect TCheckListPopup::ItemRect(int index) const {
    if (index < 0 || index >= ItemCount()) return {};
    return {1, 1 + index * itemHeight_, BoundsRect().Width() - 1, 1 + (index + 1) * itemHeight_};
}

TRect TCheckListPopup::CheckRect(int index) const {
    TRect r = ItemRect(index);
    // Centres a 13 pixel square in the row. For row 0, (17 - 13) / 2 = 2 puts its top at 3 and its
    // bottom at 16.
    int top = r.Top + (itemHeight_ - 13) / 2;
    return {r.Left + 2, top, r.Left + 15, top + 13};
}

void TCheckListPopup::SetHotItem(int i) {
    // -1 means no hot row. With no items the upper bound is also -1, so the range stays valid and
    // the result is always -1.
    i = std::clamp(i, -1, ItemCount() - 1);
    if (i == hot_) return;
    hot_ = i;
    Invalidate();
}

void TCheckListPopup::DropDown() {
    TPoint at = combo_->ClientToScreen({0, 0});
    // An empty list still opens one row high. The height is the rows plus two frame pixels: three
    // items give 3 * 17 + 2 = 53, none gives 19.
    int n = std::max(1, ItemCount());
    PlaceAt(Bounds(at.X, at.Y, combo_->Width(), combo_->Height()), {combo_->Width(), n * itemHeight_ + 2});
    // Forgets the row left from the last opening, so Space does nothing until the mouse or an
    // arrow key picks a row.
    hot_ = -1;
    Open();
}

void TCheckListPopup::Paint(TCanvas& c) {
    TRect r{0, 0, BoundsRect().Width(), BoundsRect().Height()};
    c.Brush().SetStyle(bsSolid);
    c.Brush().SetColor(clWindow);
    c.FillRect(r);
    c.Brush().SetColor(clWindowFrame);
    c.FrameRect(r);
    for (int i = 0; i < ItemCount(); ++i) {
        TCheckComboItem* item = combo_->Item(i);
        TRect ir = ItemRect(i);
        bool hot = i == hot_;
        // The previous row ended with a clear brush for its text, so the solid style has to be set
        // again before filling.
        c.Brush().SetStyle(bsSolid);
        c.Brush().SetColor(hot ? clHighlight : clWindow);
        c.FillRect(ir);
        TRect box = CheckRect(i);
        c.Brush().SetColor(clWindow);
        c.FillRect(box);
        c.Brush().SetColor(clBtnShadow);
        c.FrameRect(box);
        if (combo_->Checked(i)) {
            c.Pen().SetColor(item->Enabled() ? clWindowText : clGrayText);
            c.MoveTo(box.Left + 3, box.Top + 6);
            c.LineTo(box.Left + 5, box.Top + 9);
            c.LineTo(box.Left + 10, box.Top + 3);
        }
        c.SetFont(combo_->Font());
        // Disabled takes precedence over hot: a disabled row under the mouse gets the highlight
        // background but keeps grey text.
        c.Font().SetColor(!item->Enabled() ? clGrayText : hot ? clHighlightText : clWindowText);
        c.Brush().SetStyle(bsClear);
        TRect tr{box.Right + 4, ir.Top, ir.Right - 2, ir.Bottom};
        c.DrawText(item->Description(), tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
}

void TCheckListPopup::MouseMove(TShiftState, int x, int y) {
    // A negative result from ItemAt clears the hot row, as SetHotItem accepts -1.
    SetHotItem(ItemAt({x, y}));
}

// Acts on release and leaves the list open, so several items can be ticked in one visit. Toggle
// itself turns down disabled items.
void TCheckListPopup::MouseUp(TMouseButton button, TShiftState, int x, int y) {
    if (button != mbLeft) return;
    if (int i = ItemAt({x, y}); i >= 0) combo_->Toggle(i);
}

// Returns true for the keys handled here and leaves the rest to the base. With no hot row (-1), Up
// gives max(0, -2) = 0 and Down gives min(n - 1, 0) = 0, so both land on the first row; on an
// empty list SetHotItem clamps the result back to -1.
bool TCheckListPopup::KeyDown(int key, TShiftState shift) {
    int n = ItemCount();
    switch (key) {
    case VK_UP:
        if (shift & ssAlt) return Close(), true;
        SetHotItem(std::max(0, hot_ - 1));
        return true;
    case VK_DOWN:
        if (shift & ssAlt) return Close(), true;
        SetHotItem(std::min(n - 1, hot_ + 1));
        return true;
    case VK_HOME:
        SetHotItem(0);
        return true;
    case VK_END:
        SetHotItem(n - 1);
        return true;
    case VK_SPACE:
        if (hot_ >= 0) combo_->Toggle(hot_);
        return true;
    case VK_RETURN:
    case VK_F4:
        Close();
        return true;
    default:
        return TPopupSurface::KeyDown(key, shift);
    }
}

// ---- combo box

TCheckComboBox::TCheckComboBox(TComponent* AOwner)
    : TCustomControl(AOwner),
      items_(this, "TCheckComboItem", [](TCollection* c) -> TCollectionItem* { return new TCheckComboItem(c); }),
      popup_(std::make_unique<TCheckListPopup>(this)) {
    SetBounds(0, 0, 145, 21);
    SetColor(clWindow);
    SetTabStop(true);
    // A change of the items alters both the joined text in the box and the rows of an open list,
    // so both are repainted.
    items_.OnUpdate = [this] {
        Invalidate();
        if (popup_ && popup_->IsOpen()) popup_->Invalidate();
    };
}

TCheckComboBox::~TCheckComboBox() {
    // The order matters: items_ is destroyed after this body, and without its handler it can no
    // longer repaint a box that is going away. The popup holds a plain pointer to this box, so it
    // is freed while the box is still whole.
    items_.OnUpdate = nullptr;
    popup_.reset();
    Destroying();
}

TCheckComboItem& TCheckComboBox::AddItem(const std::string& description) {
    // Adding the item and giving it its text are bracketed as one update of the collection.
    items_.BeginUpdate();
    auto* item = static_cast<TCheckComboItem*>(items_.Add());
    item->SetDescription(description);
    items_.EndUpdate();
    return *item;
}

TCheckComboItem* TCheckComboBox::Item(int index) const {
    if (index < 0 || index >= items_.Count()) return nullptr;
    // The cast holds because the factory given to items_ in the constructor makes nothing but
    // TCheckComboItem.
    return static_cast<TCheckComboItem*>(items_.Items(index));
}

// Fits the stored string to the present items: with three items, a stored "01" reads as "010" and
// "1x011" as "100".
std::string TCheckComboBox::Value() const {
    std::string out(static_cast<std::size_t>(items_.Count()), '0');
    for (std::size_t i = 0; i < out.size() && i < value_.size(); ++i)
        if (value_[i] == '1') out[i] = '1';
    return out;
}

// Keeps the string as given, without cutting it to the item count, so states set before the items
// exist apply once those are added. Does not fire OnChange; that is left to SetChecked.
void TCheckComboBox::SetValue(const std::string& states) {
    value_ = states;
    Invalidate();
    if (popup_->IsOpen()) popup_->Invalidate();
}

bool TCheckComboBox::Checked(int index) const {
    return index >= 0 && static_cast<std::size_t>(index) < value_.size() && value_[index] == '1';
}

void TCheckComboBox::SetChecked(int index, bool value) {
    if (index < 0 || index >= items_.Count() || Checked(index) == value) return;
    // Starts from Value() and not from value_, so the string has a character for this index even
    // when the stored one is shorter: with three items and "1" stored, ticking index 2 turns "100"
    // into "101".
    std::string v = Value();
    v[index] = value ? '1' : '0';
    SetValue(v);
    // Reached only after a real change, since an equal state returned above. Stays silent while a
    // form is being loaded.
    if (OnChange && !IsLoading()) OnChange(this);
}

// The path for clicks and Space. A disabled item is refused here and not in SetChecked, so code
// can still change its tick.
void TCheckComboBox::Toggle(int index) {
    TCheckComboItem* item = Item(index);
    if (!item || !item->Enabled()) return;
    SetChecked(index, !Checked(index));
}

void TCheckComboBox::SetEmptySelectionText(const std::string& text) {
    emptyText_ = text;
    Invalidate();
}

void TCheckComboBox::SetDelimiter(const std::string& d) {
    delimiter_ = d;
    Invalidate();
}

std::string TCheckComboBox::DisplayText() const {
    std::string out;
    // Tracks ticked items apart from the text: a single ticked item with an empty description
    // shows an empty box, not the empty-selection text. Ticked items "A" and "C" with the default
    // delimiter give "A; C".
    bool any = false;
    for (int i = 0; i < items_.Count(); ++i) {
        if (!Checked(i)) continue;
        if (any) out += delimiter_ + " ";
        out += Item(i)->Description();
        any = true;
    }
    return any ? out : emptyText_;
}

bool TCheckComboBox::DroppedDown() const {
    return popup_->IsOpen();
}

void TCheckComboBox::SetDroppedDown(bool v) {
    if (v == DroppedDown()) return;
    if (v)
        popup_->DropDown();
    else
        popup_->Close();
}

TRect TCheckComboBox::ButtonRect() const {
    TRect r = ClientRect();
    // The button is 17 pixels wide, inside a one pixel border: a client area of 145 by 21 gives
    // 127 to 144 across and 1 to 20 down.
    return {r.Right - 18, r.Top + 1, r.Right - 1, r.Bottom - 1};
}

void TCheckComboBox::Paint(TCanvas& canvas) {
    // Holds the caller's canvas for the length of this call and is reset at the end, so no pointer
    // to it stays behind.
    painting_ = &canvas;
    TRect r = ClientRect();
    canvas.Brush().SetStyle(bsSolid);
    canvas.Brush().SetColor(IsEnabled() ? color_ : clBtnFace);
    canvas.FillRect(r);
    TRect frame = r;
    Frame3D(canvas, frame, clBtnShadow, clBtnHighlight, 1);
    TRect btn = ButtonRect();
    canvas.Brush().SetColor(clBtnFace);
    canvas.FillRect(btn);
    int cx = (btn.Left + btn.Right) / 2, cy = (btn.Top + btn.Bottom) / 2;
    canvas.Brush().SetColor(clBtnText);
    canvas.Pen().SetColor(clBtnText);
    // A small triangle pointing down around the button's centre; for the centre (135, 10) its
    // corners are (132, 9), (138, 9) and (135, 12).
    canvas.Polygon({{cx - 3, cy - 1}, {cx + 3, cy - 1}, {cx, cy + 2}});
    canvas.SetFont(font_);
    if (!IsEnabled()) canvas.Font().SetColor(clGrayText);
    canvas.Brush().SetStyle(bsClear);
    TRect tr{r.Left + 2, r.Top + 2, btn.Left - 1, r.Bottom - 2};
    canvas.DrawText(DisplayText(), tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    painting_ = nullptr;
}

void TCheckComboBox::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TCustomControl::MouseDown(button, shift, x, y);
    if (button != mbLeft || !IsEnabled()) return;
    // The whole box acts as the button: a left press anywhere on it opens or closes the list.
    SetDroppedDown(!DroppedDown());
}

void TCheckComboBox::KeyDown(int& key, TShiftState shift) {
    TCustomControl::KeyDown(key, shift);
    if ((key == VK_DOWN && (shift & ssAlt)) || key == VK_F4) SetDroppedDown(!DroppedDown());
}

void RegisterCheckComboBox() {
    {
        // The item class has no Create, because items are made by the factory of the collection.
        // The defaults given here (true, 0 and, for the box, ";") repeat the member initialisers
        // and must change together with them.
        TClassInfo item;
        item.Name = "TCheckComboItem";
        item.Parent = "TPersistent";
        item.IsInstance = [](const TPersistent& o) { return dynamic_cast<const TCheckComboItem*>(&o) != nullptr; };
        item.Properties = {StrProp("Description", &TCheckComboItem::Description, &TCheckComboItem::SetDescription),
                           BoolProp("Enabled", &TCheckComboItem::Enabled, &TCheckComboItem::SetEnabled, true),
                           IntProp("Tag", &TCheckComboItem::Tag, &TCheckComboItem::SetTag, 0)};
        TClassRegistry::Instance().Register(std::move(item));
    }
    TClassInfo info;
    info.Name = "TCheckComboBox";
    info.Parent = "TCustomControl";
    info.Create = [](TComponent* owner) -> TComponent* { return new TCheckComboBox(owner); };
    info.IsInstance = [](const TPersistent& o) { return dynamic_cast<const TCheckComboBox*>(&o) != nullptr; };
    // Value is read through Value(), so it has one character per item, whatever length was stored.
    info.Properties = {
        CollectionProp("Items", &TCheckComboBox::Items),
        StrProp("EmptySelectionText", &TCheckComboBox::EmptySelectionText, &TCheckComboBox::SetEmptySelectionText),
        StrProp("Delimiter", &TCheckComboBox::Delimiter, &TCheckComboBox::SetDelimiter, ";"),
        StrProp("Value", &TCheckComboBox::Value, &TCheckComboBox::SetValue),
        EventProp("OnChange", &TCheckComboBox::OnChange)};
    TClassRegistry::Instance().Register(std::move(info));
}

} // namespace vcl
