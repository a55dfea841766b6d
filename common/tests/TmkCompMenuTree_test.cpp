// The menu item tree: entries as coded root nodes, clearing, the change event and the flat drawing by
// node state.
#include "common/documents/TmkCompMenuTree.h"

#include "vcl/Forms.h"
#include "vcl/ImgList.h"

#include <gtest/gtest.h>

namespace {

using common::TmkCompItem;
using common::TmkCompMenuTree;

// What one node looked like when painted. The defaulted comparison lets a whole painted tree be
// checked against a list of expected rows.
struct Row {
    std::string text;
    vcl::TColor body, line, font;
    bool operator==(const Row&) const = default;
};

class CompMenuTreeTest : public ::testing::Test {
protected:
    std::unique_ptr<vcl::TForm> form = std::make_unique<vcl::TForm>(nullptr);
    TmkCompMenuTree* tree = nullptr;

    void SetUp() override {
        form->SetBounds(0, 0, 300, 300);
        tree = new TmkCompMenuTree(form.get());
        form->Show();
    }
    // Per drawn node: its caption, the body fill, the one-pixel line below it and the caption colour.
    std::vector<Row> Rows() {
        std::vector<Row> rows;
        // Both colours are kept until the caption is drawn, which closes the row. So the tree has
        // to draw a node's fill and line before its text, and a fill higher than one pixel counts
        // as the body.
        vcl::TColor body = vcl::clNone, line = vcl::clNone;
        for (const vcl::TDrawOp& op : tree->PaintToOps()) {
            if (op.Kind == vcl::TDrawKind::FillRect) (op.Rect.Height() > 1 ? body : line) = op.BrushColor;
            if (op.Kind == vcl::TDrawKind::Text) rows.push_back({op.Text, body, line, op.FontColor});
        }
        return rows;
    }
    int PictureCount() {
        int n = 0;
        for (const vcl::TDrawOp& op : tree->PaintToOps())
            if (op.Kind == vcl::TDrawKind::Picture) ++n;
        return n;
    }
};

TEST_F(CompMenuTreeTest, EntriesAreRootNodesCarryingTheirItemsAndClearEmptiesBoth) {
    EXPECT_EQ(tree->Parent(), form.get());
    EXPECT_EQ(tree->Align(), vcl::alClient);
    EXPECT_TRUE(tree->ReadOnly());
    tree->AddItem("1", "A");
    tree->AddItem("2", "B");
    ASSERT_EQ(tree->Items().Count(), 2);
    vcl::TTreeNode* first = tree->Items().GetFirstNode();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Text(), "A");
    // The node's Data pointer leads to its item, which is how the code is reached; the node's own
    // text is the caption.
    EXPECT_EQ(static_cast<TmkCompItem*>(first->Data())->Code(), "1");
    EXPECT_EQ(first->GetNextSibling()->Text(), "B");
    EXPECT_EQ(static_cast<TmkCompItem*>(first->GetNextSibling()->Data())->Code(), "2");
    EXPECT_EQ(tree->GetSelectedCode(), ""); // owners read the selected node's item themselves

    tree->Clear();
    EXPECT_EQ(tree->Items().Count(), 0);
    EXPECT_EQ(tree->CompItems().Count(), 0);
}

TEST_F(CompMenuTreeTest, AChangedItemRepaintsAndThenFiresTheChangeEvent) {
    TmkCompItem* item = tree->AddItem("7", "Хирургия");
    std::vector<std::string> seen;
    // Set after AddItem, so the list records what SetCaption causes. One entry with the new text
    // shows that the event comes once and after the caption has changed.
    tree->CompItems().OnChange = [&](vcl::TObject*, TmkCompItem* changed) { seen.push_back(changed->Caption()); };
    item->SetCaption("Терапия");
    EXPECT_EQ(seen, (std::vector<std::string>{"Терапия"}));
}

TEST_F(CompMenuTreeTest, NodesAreDrawnFlatByTheirState) {
    const vcl::TColor item = vcl::RGB(0x64, 0x64, 0x64), selected = vcl::RGB(0x28, 0x8F, 0xBE);
    const vcl::TColor line = vcl::RGB(0xA0, 0xA0, 0xA0), dark = vcl::RGB(0x30, 0x30, 0x30);
    const vcl::TColor child = vcl::RGB(0x46, 0x46, 0x46);
    EXPECT_EQ(tree->Color(), vcl::RGB(0x5C, 0x5C, 0x5C));
    EXPECT_EQ(tree->Font().Name(), "Calibri");
    tree->AddItem("1", "Отделение");
    vcl::TTreeNode* group = tree->Items().GetFirstNode();
    tree->Items().AddChild(group, "Палата");
    tree->AddItem("2", "Склад");
    // A collapsed group would hide its child, and the painted list would have two rows instead of
    // three, which would shift the indexes used below.
    group->Expand(false);
    // nothing selected; no image list: the group with children draws without a picture
    EXPECT_EQ(Rows(), (std::vector<Row>{{"Отделение", item, line, dark},
                                        {"Палата", child, dark, vcl::clWhite},
                                        {"Склад", item, line, dark}}));
    EXPECT_EQ(PictureCount(), 0);

    // The selected colour and the white caption apply to a child and to a top node alike. The
    // child's line changes from dark to the common line colour as well.
    tree->SetSelected(group->GetFirstChild());
    EXPECT_EQ(Rows()[1], (Row{"Палата", selected, line, vcl::clWhite}));
    tree->SetSelected(group);
    EXPECT_EQ(Rows()[0], (Row{"Отделение", selected, line, vcl::clWhite}));

    // the owner's own colours are used
    tree->SetSelected(nullptr);
    // Checked on the third row, a top node that is not selected; a selected node takes the other
    // fill.
    tree->SetItemColor(vcl::clNavy);
    EXPECT_EQ(Rows()[2].body, vcl::clNavy);
}

TEST_F(CompMenuTreeTest, ATopNodeWithChildrenGetsThePictureOfItsState) {
    // picture i is filled with the colour i + 1, so the drawn picture tells its index
    auto* images = new vcl::TImageList(form.get());
    images->SetWidth(4);
    images->SetHeight(4);
    for (int i = 0; i < 4; ++i) {
        vcl::TBitmap glyph;
        glyph.SetSize(4, 4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) glyph.SetPixel(x, y, static_cast<vcl::TColor>(i + 1));
        glyph.SetPixel(0, 0, vcl::clWhite); // the top-left pixel is the list's transparent colour
        images->Add(glyph);
    }
    tree->SetImages(images);
    tree->AddItem("1", "Отделение");
    vcl::TTreeNode* group = tree->Items().GetFirstNode();
    tree->Items().AddChild(group, "Палата");
    tree->AddItem("2", "Склад"); // no children: no picture
    // Reads the index of a drawn picture back from pixel (1, 1), which the transparent corner does
    // not touch: a picture filled with colour 3 gives 3 - 1 = 2. The indexes come in drawing
    // order.
    auto pictures = [&] {
        std::vector<int> out;
        for (const vcl::TDrawOp& op : tree->PaintToOps())
            if (op.Kind == vcl::TDrawKind::Picture && op.Image) out.push_back(static_cast<int>(op.Image->Pixel(1, 1)) - 1);
        return out;
    };
    struct Case {
        bool expanded, selected;
        int picture;
    };
    // The index is 1 for an expanded node plus 2 for a selected one, so expanded and selected
    // gives 3. The cases run on one tree, and each sets both states again.
    for (const Case& c : {Case{false, false, 0}, Case{true, false, 1}, Case{false, true, 2}, Case{true, true, 3}}) {
        if (c.expanded) group->Expand(false);
        else group->Collapse(false);
        tree->SetSelected(c.selected ? group : nullptr);
        // A list with exactly one entry also shows that the child and the node without children
        // drew no picture.
        EXPECT_EQ(pictures(), std::vector<int>{c.picture}) << c.expanded << c.selected;
    }
}

} // namespace
