#pragma once
// TImageComboBox: a combo box whose items carry an image of Images and a value (the stored key);
// Value() is the value of the picked item, SetValue picks the item with that value (none when no item
// has it). The items are the collection ItemsEx (Description, ImageIndex, Value).

#include <string>

#include "vcl/ImgList.h"
#include "vcl/StdCtrls.h"
#include "vcl/TypInfo.h"

namespace vcl {

class TImageComboItem : public TCollectionItem {
public:
    using TCollectionItem::TCollectionItem;
    const std::string& Description() const { return description_; }
    void SetDescription(const std::string& v);
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int v);
    const std::string& Value() const { return value_; }
    void SetValue(const std::string& v) { value_ = v; }

private:
    std::string description_;
    int imageIndex_ = -1;
    std::string value_;
};

class TImageComboBox : public TCustomComboBox {
public:
    explicit TImageComboBox(TComponent* AOwner);
    ~TImageComboBox() override;
    TCollection& ItemsEx() { return items_; }
    TImageComboItem& AddItem(const std::string& description, int imageIndex, const std::string& value);
    TCustomImageList* Images() const { return images_.get(); }
    void SetImages(TCustomImageList* images);
    // The value of the picked item ("" when none is picked).
    std::string Value() const;
    void SetValue(const std::string& value);
    void Paint(TCanvas& canvas) override;

private:
    void Rebuild();
    TCollection items_;
    TRef<TCustomImageList> images_;
};

} // namespace vcl
