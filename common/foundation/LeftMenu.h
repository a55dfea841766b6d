#pragma once
// The colour scheme of the left menu: 18 named colours (TmkColorItems) with their defaults, kept in the
// scheme file "mkmenuclr.clr" of the workstation's current folder. The file is a client-dataset packet
// (our binary packet form) of one table with the columns code, namepar (strings of 150) and color
// (string of 50: the colour in the class library's notation, a colour name or "$00BBGGRR").

#include "vcl/Graphics.h"
#include "vcl/TypInfo.h"

#include <functional>
#include <memory>
#include <string>

namespace data {
class TClientDataSet;
}

namespace common {

class TmkColorMenu;

class TmkColorItem : public vcl::TCollectionItem {
public:
    explicit TmkColorItem(vcl::TCollection* collection);
    const std::string& _Caption() const { return caption_; }
    void Set_Caption(const std::string& v);
    const std::string& _CodeNode() const { return code_; }
    void Set_CodeNode(const std::string& v);
    vcl::TColor _ColorNode() const { return color_; }
    void Set_ColorNode(vcl::TColor v);

private:
    void Changed();
    std::string caption_, code_;
    vcl::TColor color_ = vcl::clBlack;
};

class TmkColorItems : public vcl::TCollection {
public:
    explicit TmkColorItems(TmkColorMenu* scheme);
    TmkColorItem* Add();
    TmkColorItem* GetItem(int index) const;
    // The last item whose code equals the code exactly, or null.
    TmkColorItem* FindByCode(const std::string& code) const;
    // The inherited update, then OnItemChange.
    void Update(vcl::TCollectionItem* item);
    std::function<void(vcl::TCollection* Sender, vcl::TCollectionItem* Item)> OnItemChange;
};

class TmkColorMenu : public vcl::TComponent {
public:
    explicit TmkColorMenu(vcl::TComponent* owner);
    ~TmkColorMenu() override;

    std::string FileName = "mkmenuclr.clr"; // relative to the current folder
    data::TClientDataSet& DataSet() { return *dataSet_; }
    TmkColorItems& Items() { return *items_; }

    // The three columns of the file table and the empty table.
    void CreateDS();
    // The 18 items in their order with their default colours.
    void SetDefaultColors();
    void RestoreFactoryDefaults() { SetDefaultColors(); }
    // One row per item in order, written over the file.
    void SaveToFileColor();
    // Nothing without a file; rows of unknown codes are skipped; a failure shows the warning
    // "Ошибка " + its text, and the colours already taken stay.
    void LoadFromFileColor();
    // The colour of the item with that code; red when no item has it.
    vcl::TColor GetColor(const std::string& code) const;

private:
    std::string FilePath() const;
    std::unique_ptr<data::TClientDataSet> dataSet_;
    std::unique_ptr<TmkColorItems> items_;
};

} // namespace common
