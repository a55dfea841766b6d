// The colour scheme of the left menu and its scheme file.

#include "common/foundation/LeftMenu.h"

#include "common/foundation/Tfr_ColorSett.h"

#include "data/TClientDataSet.h"
#include "os/Paths.h"
#include "rtl/Exception.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/Grids.h"
#include "vcl/ImgList.h"

#include <fstream>
#include <iterator>

namespace common {

// ---------------------------------------------------------------------------------------------------
// Items

TmkColorItem::TmkColorItem(vcl::TCollection* collection) : vcl::TCollectionItem(collection) {}

// The setters call this only after a value really differed, so assigning an equal value notifies
// nobody. The collection is dereferenced unchecked, so an item must belong to one when it changes.
void TmkColorItem::Changed() {
    Collection()->Update(this);
}

void TmkColorItem::Set_Caption(const std::string& v) {
    if (v == caption_) return;
    caption_ = v;
    Changed();
}

void TmkColorItem::Set_CodeNode(const std::string& v) {
    if (v == code_) return;
    code_ = v;
    Changed();
}

// A new item starts as clBlack, so giving it clBlack first returns early and sends no
// notification.
void TmkColorItem::Set_ColorNode(vcl::TColor v) {
    if (v == color_) return;
    color_ = v;
    Changed();
}

TmkColorItems::TmkColorItems(TmkColorMenu* scheme)
    : vcl::TCollection(scheme, "TmkColorItem", [](vcl::TCollection* c) { return new TmkColorItem(c); }) {}

// The cast holds because the factory given to the base constructor creates nothing but
// TmkColorItem.
TmkColorItem* TmkColorItems::Add() {
    return static_cast<TmkColorItem*>(vcl::TCollection::Add());
}

TmkColorItem* TmkColorItems::GetItem(int index) const {
    return static_cast<TmkColorItem*>(Items(index));
}

// A linear scan without an early exit, so with duplicate codes the later item wins. Callers must
// test for null, as GetColor and LoadFromFileColor do.
TmkColorItem* TmkColorItems::FindByCode(const std::string& code) const {
    TmkColorItem* found = nullptr;
    for (int i = 0; i < Count(); ++i)
        if (GetItem(i)->_CodeNode() == code) found = GetItem(i);
    return found;
}

// ---------------------------------------------------------------------------------------------------
// The scheme

TmkColorMenu::TmkColorMenu(vcl::TComponent* owner)
    : vcl::TComponent(owner), dataSet_(std::make_unique<data::TClientDataSet>()),
      items_(std::make_unique<TmkColorItems>(this)) {
    // After these two calls the scheme is usable without any scheme file; LoadFromFileColor later
    // only overrides single colours.
    CreateDS();
    SetDefaultColors();
}

// Defined here because the header only forward-declares TClientDataSet, and unique_ptr needs the
// complete type to delete it.
TmkColorMenu::~TmkColorMenu() = default;

void TmkColorMenu::CreateDS() {
    // Closing and clearing first lets this run again on a used dataset; otherwise the three fields
    // would be added a second time.
    dataSet_->Close();
    dataSet_->FieldDefs().Clear();
    dataSet_->FieldDefs().Add("code", data::TFieldType::ftString, 150);
    dataSet_->FieldDefs().Add("namepar", data::TFieldType::ftString, 150);
    dataSet_->FieldDefs().Add("color", data::TFieldType::ftString, 50);
    dataSet_->CreateDataSet();
}

void TmkColorMenu::SetDefaultColors() {
    struct Default {
        const char* code;
        vcl::TColor color;
    };
    // These codes are the same literals that ApplyStyle and DrawItem look up. Renaming one on one
    // side only makes GetColor fall back to red. The order here is also the row order of the
    // settings grid and the saved file.
    static const Default defaults[] = {
        {"def_Color", vcl::RGB(92, 92, 92)},
        {"def_FocusColor", vcl::RGB(92, 92, 92)},
        {"main_node_Brush_Color", vcl::RGB(40, 143, 190)},
        {"main_node_Brush_Color_Line", vcl::RGB(160, 160, 160)},
        {"main_node_Font_Color", vcl::RGB(255, 255, 255)},
        {"child_node_Brush_Color", vcl::RGB(40, 143, 190)},
        {"child_node_Brush_Color_Line", vcl::RGB(160, 160, 160)},
        {"child_node_Font_Color", vcl::RGB(255, 255, 255)},
        {"child_node_Brush_Color_2", vcl::RGB(40, 143, 190)},
        {"non_sel_node_Brush_Color", vcl::RGB(100, 100, 100)},
        {"non_sel_node_Brush_Color_Line", vcl::RGB(160, 160, 160)},
        {"non_sel_node_Font_Color", vcl::RGB(48, 48, 48)},
        {"sel_child_Brush_Color", vcl::RGB(40, 143, 190)},
        {"sel_child_Brush_Color_Line", vcl::RGB(160, 160, 160)},
        {"sel_child_Font_Color", vcl::RGB(255, 255, 255)},
        {"child_Brush_Color", vcl::RGB(70, 70, 70)},
        {"child_Brush_Color_Line", vcl::RGB(48, 48, 48)},
        {"child_Font_Color", vcl::RGB(255, 255, 255)},
    };
    // Groups the changes: three setters on each of 18 items would otherwise notify 54 times. Clear
    // discards the old items, so item pointers taken earlier must not be used afterwards.
    items_->BeginUpdate();
    items_->Clear();
    for (const auto& d : defaults) {
        TmkColorItem* item = items_->Add();
        item->Set_CodeNode(d.code);
        item->Set_Caption(d.code);
        item->Set_ColorNode(d.color);
    }
    items_->EndUpdate();
}

// The current folder is read on each call, so a folder change between loading and saving addresses
// a different file. The separator is added only when missing: "C:\" gives "C:\mkmenuclr.clr", and
// "C:\app" gives "C:\app\mkmenuclr.clr".
std::string TmkColorMenu::FilePath() const {
    std::string dir = os::GetCurrentDir();
    if (!dir.empty() && dir.back() != '\\') dir += '\\';
    return dir + FileName;
}

void TmkColorMenu::SaveToFileColor() {
    if (!dataSet_->Active()) CreateDS();
    // The dataset may still hold the rows of an earlier load or save, which would otherwise be
    // written out again next to the new ones.
    dataSet_->EmptyDataSet();
    for (int i = 0; i < items_->Count(); ++i) {
        const TmkColorItem* item = items_->GetItem(i);
        dataSet_->Append();
        dataSet_->FieldByName("code").SetAsString(item->_CodeNode());
        dataSet_->FieldByName("namepar").SetAsString(item->_Caption());
        // With the default RGB(40, 143, 190) the text is "$00BE8F28": blue comes first, red last.
        dataSet_->FieldByName("color").SetAsString(vcl::ColorToString(item->_ColorNode()));
        dataSet_->Post();
    }
    // The packet is built before the file is opened, because opening truncates it; a failure here
    // leaves the previous scheme file intact.
    const std::string bytes = dataSet_->SaveToBytes();
    const auto path = os::MapPath(FilePath());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw rtl::EFCreateError("Cannot create file \"" + FilePath() + "\"");
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing explicitly flushes the buffer, so the test below also catches a late write error
    // that the stream's destructor would swallow.
    out.close();
    if (!out) throw rtl::EWriteError("Cannot write file \"" + FilePath() + "\"");
}

void TmkColorMenu::LoadSettings() {
    std::unique_ptr<vcl::TForm> form = std::make_unique<vcl::TForm>(this);
    // The form owns the frame, and the frame holds the grid, so the colours must be read back
    // before the form is released at the end of this method.
    auto* frame = new Tfr_ColorSett(form.get());
    vcl::TStringGrid* grid = frame->SG1;
    // Row 0 is left for the headings, so item i sits in row i + 1.
    grid->SetRowCount(items_->Count() + 1);
    for (int i = 0; i < items_->Count(); ++i) {
        TmkColorItem* item = items_->GetItem(i);
        grid->SetCells(0, i + 1, item->_CodeNode());
        grid->SetCells(1, i + 1, item->_Caption());
        grid->SetCells(2, i + 1, vcl::ColorToString(item->_ColorNode()));
    }
    form->SetPosition(vcl::poMainFormCenter);
    form->SetCaption("Настройка");
    // However the form closes (or fails), the colours come back from the grid.
    auto giveBack = [&] {
        // Bounded by both counts, in case rows were added or removed while the form was open. Only
        // column 2 is read back; edits to codes or captions are dropped.
        for (int row = 1; row < grid->RowCount() && row - 1 < items_->Count(); ++row) {
            try {
                // Text that is not a colour throws; that item keeps its old colour and the
                // remaining rows are still taken.
                items_->GetItem(row - 1)->Set_ColorNode(vcl::StringToColor(grid->Cells(2, row)));
            } catch (const std::exception&) {
            }
        }
    };
    try {
        form->ShowModal();
    } catch (...) {
        giveBack();
        throw;
    }
    giveBack();
}

void TmkColorMenu::LoadFromFileColor() {
    // Without a file the present colours stay, which are the defaults after construction.
    if (!os::FileExists(FilePath())) return;
    try {
        std::ifstream in(os::MapPath(FilePath()), std::ios::binary);
        if (!in) throw rtl::EFOpenError("Cannot open file \"" + FilePath() + "\"");
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        dataSet_->Close();
        dataSet_->LoadFromBytes(bytes);
        for (dataSet_->First(); !dataSet_->Eof(); dataSet_->Next()) {
            TmkColorItem* item = items_->FindByCode(dataSet_->FieldByName("code").AsString());
            // Converted before the item is tested, so a colour that fails to convert ends the load
            // even in a row whose code is unknown.
            const vcl::TColor color = vcl::StringToColor(dataSet_->FieldByName("color").AsString());
            if (item) item->Set_ColorNode(color);
        }
    } catch (const rtl::Exception& e) {
        vcl::MessageDlg("Ошибка " + e.Message(), vcl::mtWarning, vcl::mbOK);
    }
}

vcl::TColor TmkColorMenu::GetColor(const std::string& code) const {
    const TmkColorItem* item = items_->FindByCode(code);
    return item ? item->_ColorNode() : vcl::RGB(255, 0, 0);
}

// ---------------------------------------------------------------------------------------------------
// TmkLeftMenu

TmkLeftMenu::TmkLeftMenu(vcl::TComponent* owner) : vcl::TRzTreeView(owner) {
    SetImages(new vcl::TImageList(this)); // empty until the host gives its glyphs
    // Owned by the tree as a component, hence the raw pointer without a delete. It must exist
    // before the draw handler is bound, since DrawItem takes its colours from it.
    colorMenu_ = new TmkColorMenu(this);
    OnAdvancedCustomDrawItem = [this](vcl::TObject* s, vcl::TTreeNode* n, vcl::TCustomDrawState st,
                                      vcl::TCustomDrawStage stage, bool& images, bool& def) {
        DrawItem(s, n, st, stage, images, def);
    };
}

TmkLeftMenu::~TmkLeftMenu() {
    // The handler captures this; unbinding it first keeps a late paint from calling DrawItem on a
    // half-destroyed tree.
    OnAdvancedCustomDrawItem = nullptr;
    Destroying();
}

// The tree and focus colours are copied here, while DrawItem looks up node colours at each paint.
// After LoadColors this must therefore run again, or the background keeps the old colour.
void TmkLeftMenu::ApplyStyle() {
    SetColor(GetColor("def_Color"));
    SetCursor(vcl::crHandPoint);
    focusColor_ = GetColor("def_FocusColor");
    Font().SetName("Calibri");
    Font().SetSize(10);
    Invalidate();
}

void TmkLeftMenu::LoadColors() {
    colorMenu_->LoadFromFileColor();
}

vcl::TColor TmkLeftMenu::GetColor(const std::string& code) const {
    return colorMenu_->GetColor(code);
}

void TmkLeftMenu::DrawItem(vcl::TObject*, vcl::TTreeNode* node, vcl::TCustomDrawState state,
                           vcl::TCustomDrawStage stage, bool&, bool& defaultDraw) {
    if (stage != vcl::cdPrePaint || !node) return;
    vcl::TCanvas& c = Canvas();
    // The row is split into a body and a one-pixel separator: a row from 20 to 40 gives a body of
    // 20 to 39 and a line of 39 to 40.
    const vcl::TRect r = NodeRect(node, false);
    vcl::TRect body = r;
    body.Bottom -= 1;
    const vcl::TRect line{r.Left, r.Bottom - 1, r.Right, r.Bottom};
    defaultDraw = false;
    const bool drawnSelected = (state & (vcl::cdsSelected | vcl::cdsFocused)) != 0;
    auto fill = [&](const vcl::TRect& rect, const char* code) {
        c.Brush().SetStyle(vcl::bsSolid);
        c.Brush().SetColor(GetColor(code));
        c.FillRect(rect);
    };
    auto glyph = [&](int index) {
        // Only nodes with children get a glyph, and a failing image draw is swallowed so that the
        // rest of the tree still paints.
        if (!node->HasChildren() || !Images()) return;
        try {
            Images()->Draw(c, r.Left, r.Top, index);
        } catch (const std::exception&) {
        }
    };
    auto text = [&] {
        // opaque, on the brush colour last set
        c.Brush().SetStyle(vcl::bsSolid);
        // The text is indented by its own height, which leaves space on the left for the glyph
        // drawn at r.Left.
        c.TextOut(r.Left + c.TextHeight(node->Text()), r.Top, node->Text());
    };
    // Starts each node from the tree's font, so nothing set for the previous node carries over;
    // the branches then change only the colour.
    c.Font().Assign(Font());
    if (node->Parent()) {
        const bool sel = drawnSelected;
        fill(body, sel ? "sel_child_Brush_Color" : "child_Brush_Color");
        fill(line, sel ? "sel_child_Brush_Color_Line" : "child_Brush_Color_Line");
        c.Font().SetColor(GetColor(sel ? "sel_child_Font_Color" : "child_Font_Color"));
        text();
    } else if (drawnSelected) {
        fill(body, "main_node_Brush_Color");
        fill(line, "main_node_Brush_Color_Line");
        c.Font().SetColor(GetColor("main_node_Font_Color"));
        text();
        glyph(node->Expanded() ? 3 : 2);
    } else if (node->Selected()) {
        // Reached when the node is selected but the draw state has neither the selected nor the
        // focused bit. The body starts at 0 instead of r.Left, so it reaches the left edge.
        fill(vcl::TRect{0, body.Top, body.Right, body.Bottom}, "child_node_Brush_Color");
        fill(line, "child_node_Brush_Color_Line");
        c.Font().SetColor(GetColor("child_node_Font_Color"));
        // Must follow both fills: text() paints on the last brush colour, which would otherwise be
        // that of the separator line.
        c.Brush().SetColor(GetColor("child_node_Brush_Color_2"));
        text();
        glyph(node->Expanded() ? 3 : 2);
    } else {
        fill(body, "non_sel_node_Brush_Color");
        fill(line, "non_sel_node_Brush_Color_Line");
        c.Font().SetColor(GetColor("non_sel_node_Font_Color"));
        text();
        glyph(node->Expanded() ? 1 : 0);
    }
}

void AddLeftMenuGlyphs(vcl::TCustomImageList& list) {
    // In the VCL a size change empties an image list, so the size is set before anything is added.
    // Glyphs are appended, so the indices 0 to 3 hold only if the list is empty on entry.
    list.SetWidth(16);
    list.SetHeight(16);
    for (int index = 0; index < 4; ++index) {
        const vcl::TColor colour = index < 2 ? vcl::RGB(160, 160, 160) : vcl::clWhite;
        const bool expanded = index % 2 == 1;
        vcl::TBitmap glyph;
        glyph.SetSize(16, 16);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                glyph.SetPixel(x, y, vcl::clFuchsia);
        // a small triangle pointing right (collapsed) or down (expanded)
        for (int i = 0; i < 5; ++i)
            for (int j = -i; j <= i; ++j) {
                // i is the distance from the tip. Collapsed, i = 0 sets the single pixel (10, 8)
                // and i = 4 sets column 6, rows 4 to 12. Expanded swaps the axes, with the tip at
                // (8, 10).
                if (expanded) glyph.SetPixel(8 + j, 6 + (4 - i), colour);
                else glyph.SetPixel(6 + (4 - i), 8 + j, colour);
            }
        // Pixels in the fuchsia background become transparent, so a glyph colour must never be
        // fuchsia itself.
        list.AddMasked(glyph, vcl::clFuchsia);
    }
}

} // namespace common
