#pragma once
// The colour scheme of the left menu: 18 named colours (TmkColorItems) with their defaults, kept in the
// scheme file "mkmenuclr.clr" of the workstation's current folder. The file is a client-dataset packet
// (our binary packet form) of one table with the columns code, namepar (strings of 150) and color
// (string of 50: the colour in the class library's notation, a colour name or "$00BBGGRR").

#include "vcl/Graphics.h"
#include "vcl/TypInfo.h"
#include "vcl/VendorClasses.h"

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
    // (an item's change reaches OnItemChange through the collection's Update)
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
    // The scheme in the settings frame (a modal form "Настройка" centred on the main form); however it
    // is closed, each grid row gives its colour text back to its item. Saving is SaveToFileColor.
    void LoadSettings();
    // The colour of the item with that code; red when no item has it.
    vcl::TColor GetColor(const std::string& code) const;

private:
    std::string FilePath() const;
    std::unique_ptr<data::TClientDataSet> dataSet_;
    std::unique_ptr<TmkColorItems> items_;
};

// The owner-drawn navigation tree of the module menu frames and the catalogue screens: top-level
// groups and their child items drawn flat in the colours of its scheme (ColorMenu). Glyphs of Images:
// 0 collapsed and 1 expanded for an unselected top-level node, 2 and 3 for a selected or focused one.
//
// Host set-up: create it with the frame as owner, put it into the left pane aligned client, read-only,
// give it the frame's four-glyph list (SetImages), ApplyStyle, LoadColors, ApplyStyle again, repaint,
// and bind OnClick to the frame's handler.
class TmkLeftMenu : public vcl::TRzTreeView {
public:
    explicit TmkLeftMenu(vcl::TComponent* owner);
    ~TmkLeftMenu() override;

    TmkColorMenu& ColorMenu() { return *colorMenu_; }
    vcl::TColor FocusColor() const { return focusColor_; }

    // Tree colour def_Color, hand cursor, focus colour def_FocusColor, font Calibri 10.
    void ApplyStyle();
    // The scheme file's colours (ColorMenu.LoadFromFileColor).
    void LoadColors();
    // The scheme colour of the code; red when no item has it.
    vcl::TColor GetColor(const std::string& code) const;
    // The tree's advanced drawing of a node: only the pre-paint stage, the default drawing switched off.
    void DrawItem(vcl::TObject* Sender, vcl::TTreeNode* Node, vcl::TCustomDrawState State, vcl::TCustomDrawStage Stage,
                  bool& PaintImages, bool& DefaultDraw);

private:
    TmkColorMenu* colorMenu_ = nullptr;
    vcl::TColor focusColor_ = vcl::clBlack;
};

// The four 16 × 16 glyphs of the left menu into a host's image list: 0 collapsed and 1 expanded in grey
// for unselected groups, 2 and 3 in white for a selected or focused one.
void AddLeftMenuGlyphs(vcl::TCustomImageList& list);

} // namespace common
