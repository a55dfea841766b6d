#include "common/foundation/LeftMenu.h"
#include "common/tests/WorkFolderFixture.h"

#include "os/Paths.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using common::TmkLeftMenu;

// A shown tree of one expanded group with one child and one collapsed group, in a data root whose
// current folder C:\WORK may hold a scheme file.
class LeftMenuTreeTest : public WorkFolderTest {
protected:
    void TearDown() override {
        form.reset();
        WorkFolderTest::TearDown();
    }
    // The host's standard set-up of the tree.
    TmkLeftMenu* MakeTree() {
        form = std::make_unique<vcl::TForm>(nullptr);
        form->SetBounds(0, 0, 300, 300);
        auto* tree = new TmkLeftMenu(form.get());
        tree->SetParent(form.get());
        tree->SetAlign(vcl::alClient);
        tree->SetReadOnly(true);
        auto* glyphs = new vcl::TImageList(form.get());
        common::AddLeftMenuGlyphs(*glyphs);
        tree->SetImages(glyphs);
        tree->ApplyStyle();
        tree->LoadColors();
        tree->ApplyStyle();
        group = tree->Items().Add(nullptr, "Справочники");
        child = tree->Items().AddChild(group, "Клиенты");
        other = tree->Items().Add(nullptr, "Отчёты");
        tree->Items().AddChild(other, "Выручка");
        group->Expand(false);
        form->Show();
        return tree;
    }
    // Per drawn node: its text, the colour of its body fill, the font colour and the text's brush.
    struct Row {
        std::string text;
        vcl::TColor body, font, brush;
        bool operator==(const Row&) const = default;
    };
    std::vector<Row> Rows(TmkLeftMenu* tree) {
        std::vector<Row> rows;
        vcl::TColor body = vcl::clNone;
        for (const vcl::TDrawOp& op : tree->PaintToOps()) {
            // the body is the last fill taller than the one-pixel line before the node's text
            if (op.Kind == vcl::TDrawKind::FillRect && op.Rect.Height() > 1) body = op.BrushColor;
            if (op.Kind == vcl::TDrawKind::Text) rows.push_back({op.Text, body, op.FontColor, op.BrushColor});
        }
        return rows;
    }
    // The glyph indices drawn (pictures of the image list at the rows' corners), in order.
    std::vector<int> Glyphs(TmkLeftMenu* tree) {
        std::vector<int> out;
        for (const vcl::TDrawOp& op : tree->PaintToOps())
            if (op.Kind == vcl::TDrawKind::Picture) out.push_back(op.Rect.Top);
        return out;
    }
    std::unique_ptr<vcl::TForm> form;
    vcl::TTreeNode *group = nullptr, *child = nullptr, *other = nullptr;
};

TEST_F(LeftMenuTreeTest, WithoutASchemeFileTheDefaultsByNodeState) {
    TmkLeftMenu* tree = MakeTree();
    EXPECT_EQ(tree->Color(), vcl::RGB(92, 92, 92));
    EXPECT_EQ(tree->FocusColor(), vcl::RGB(92, 92, 92));
    const vcl::TColor grey = vcl::RGB(100, 100, 100), dark = vcl::RGB(48, 48, 48), line = vcl::RGB(160, 160, 160);
    const vcl::TColor child70 = vcl::RGB(70, 70, 70), blue = vcl::RGB(40, 143, 190);
    EXPECT_EQ(Rows(tree), (std::vector<Row>{{"Справочники", grey, dark, line},
                                            {"Клиенты", child70, vcl::clWhite, dark},
                                            {"Отчёты", grey, dark, line}}));
    tree->SetSelected(child); // a selected child: its body, line and text in the selection colours
    EXPECT_EQ(Rows(tree)[1], (Row{"Клиенты", blue, vcl::clWhite, line}));
    tree->SetSelected(other);
    EXPECT_EQ(Rows(tree)[2], (Row{"Отчёты", blue, vcl::clWhite, line}));
    // glyphs: only nodes with children, at their rows' top
    const int h = tree->NodeRect(group, false).Height();
    EXPECT_EQ(Glyphs(tree), (std::vector<int>{0, 2 * h}));
}

TEST_F(LeftMenuTreeTest, ASchemeFileSavedAfterAChangeColoursTheTreeWhenLoaded) {
    {
        common::TmkColorMenu scheme(nullptr);
        scheme.Items().FindByCode("def_Color")->Set_ColorNode(vcl::RGB(10, 20, 30));
        scheme.Items().FindByCode("non_sel_node_Brush_Color")->Set_ColorNode(vcl::clTeal);
        scheme.Items().FindByCode("child_Font_Color")->Set_ColorNode(vcl::clYellow);
        scheme.SaveToFileColor();
    }
    vcl::TDialogScript script;
    TmkLeftMenu* tree = MakeTree();
    EXPECT_EQ(script.Problems(), "");
    EXPECT_EQ(tree->Color(), vcl::RGB(10, 20, 30));
    const std::vector<Row> rows = Rows(tree);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].body, vcl::clTeal);
    EXPECT_EQ(rows[1].font, vcl::clYellow);
    EXPECT_EQ(rows[1].body, vcl::RGB(70, 70, 70)); // what the file does not change stays
}

TEST_F(LeftMenuTreeTest, ASelectedGroupDrawnWithoutItsStateFillsFromTheTreesLeftEdge) {
    TmkLeftMenu* tree = MakeTree();
    tree->SetSelected(group);
    // The drawing state of a selected group in a tree that does not show its selection.
    auto draw = tree->OnAdvancedCustomDrawItem;
    tree->OnAdvancedCustomDrawItem = [&](vcl::TObject* s, vcl::TTreeNode* n, vcl::TCustomDrawState st,
                                         vcl::TCustomDrawStage stage, bool& images, bool& def) {
        draw(s, n, n == group ? 0u : st, stage, images, def);
    };
    const vcl::TColor blue = vcl::RGB(40, 143, 190);
    EXPECT_EQ(Rows(tree)[0], (Row{"Справочники", blue, vcl::clWhite, blue})); // the text on child_node_Brush_Color_2
    const int treeLeft = tree->ClientToParentForm({0, 0}).X;
    bool fromEdge = false;
    for (const vcl::TDrawOp& op : tree->PaintToOps())
        if (op.Kind == vcl::TDrawKind::FillRect && op.BrushColor == blue && op.Rect.Top == tree->ClientToParentForm({0, 0}).Y)
            fromEdge = op.Rect.Left == treeLeft;
    EXPECT_TRUE(fromEdge);
    // the expanded group's selected glyph (3), not the unselected one
    EXPECT_EQ(Glyphs(tree).size(), 2u);
}

} // namespace
