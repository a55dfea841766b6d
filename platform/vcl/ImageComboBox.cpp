/*
 * Mirrors a collection of items, which carry a description, an image index and a value, into the
 * plain text list of the inherited combo box. Changes to a description or image index reach
 * Rebuild through the collection's OnUpdate hook. The two lists are matched by position alone, so
 * entry i of the combo must be item i of the collection; Value, SetValue and Paint depend on that.
 */
#include "vcl/ImageComboBox.h"

namespace vcl {

void TImageComboItem::SetDescription(const std::string& v) {
    description_ = v;
    Collection()->Changed();
}

void TImageComboItem::SetImageIndex(int v) {
    imageIndex_ = v;
    Collection()->Changed();
}

TImageComboBox::TImageComboBox(TComponent* AOwner)
    : TCustomComboBox(AOwner), items_(this, "TImageComboItem", [](TCollection* c) -> TCollectionItem* {
          return new TImageComboItem(c);
      }) {
    SetStyle(csDropDownList);
    items_.OnUpdate = [this] { Rebuild(); };
}

TImageComboBox::~TImageComboBox() {
    // Unhooked first, so that the teardown of the items can't call Rebuild on a combo that is
    // being destroyed.
    items_.OnUpdate = nullptr;
    Destroying();
}

TImageComboItem& TImageComboBox::AddItem(const std::string& description, int imageIndex,
                                         const std::string& value) {
    items_.BeginUpdate();
    auto* item = static_cast<TImageComboItem*>(items_.Add());
    item->SetDescription(description);
    item->SetImageIndex(imageIndex);
    item->SetValue(value);
    items_.EndUpdate();
    return *item;
}

void TImageComboBox::SetImages(TCustomImageList* images) {
    images_ = images;
    Invalidate();
}

void TImageComboBox::Rebuild() {
    // Read before SetItems replaces the list, then restored by position: index 3 with only three
    // items left becomes -1.
    int index = ItemIndex();
    std::vector<std::string> texts;
    for (int i = 0; i < items_.Count(); ++i)
        texts.push_back(static_cast<TImageComboItem*>(items_.Items(i))->Description());
    SetItems(texts);
    SetItemIndex(index < items_.Count() ? index : -1);
}

std::string TImageComboBox::Value() const {
    int i = ItemIndex();
    if (i < 0 || i >= items_.Count()) return {};
    return static_cast<TImageComboItem*>(items_.Items(i))->Value();
}

void TImageComboBox::SetValue(const std::string& value) {
    for (int i = 0; i < items_.Count(); ++i)
        if (static_cast<TImageComboItem*>(items_.Items(i))->Value() == value) {
            SetItemIndex(i);
            return;
        }
    SetItemIndex(-1);
}

void TImageComboBox::Paint(TCanvas& canvas) {
    TCustomComboBox::Paint(canvas);
    int i = ItemIndex();
    if (!images_ || i < 0 || i >= items_.Count()) return;
    int image = static_cast<TImageComboItem*>(items_.Items(i))->ImageIndex();
    if (image >= 0) images_->Draw(canvas, 2, (Height() - images_->Height()) / 2, image, Enabled());
}

} // namespace vcl
