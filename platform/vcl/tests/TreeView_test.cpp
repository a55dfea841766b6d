/*
 * Builds a small five-node tree afresh before each test and drives it through the calls a form or
 * a user would make: expanding, selecting, pressing keys, editing, sorting and painting. Handlers
 * assigned inside a test capture its locals, so the order and arguments of the events can be
 * compared along with the tree's state. Painting is checked through the list of drawing operations
 * from PaintToOps, not through pixels. The node pointers kept by the fixture are borrowed from the
 * tree and go stale once their node is deleted.
 */
#include "vcl/TreeView.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

#include <gtest/gtest.h>

using namespace vcl;

namespace {

struct Tree : ::testing::Test {
    TTreeView tv{nullptr};
    TTreeNode *clinic = nullptr, *dogs = nullptr, *rex = nullptr, *cats = nullptr;
    // Dogs carries a pointer to the first element as its data, so 10 is read back through the
    // node; the array lives as long as the fixture.
    int ids[3] = {10, 20, 30};
    void SetUp() override {
        // The height is five rows of 17, room for the whole expanded tree. A point at 17 * row + 3
        // falls inside that row.
        tv.SetBounds(0, 0, 200, 17 * 5);
        auto& it = tv.Items();
        it.BeginUpdate();
        clinic = it.Add(nullptr, "Clinic");
        dogs = it.AddChildObject(clinic, "Dogs", &ids[0]);
        // Nodes are indexed depth first: Clinic 0, Dogs 1, Rex 2, Bim 3, Cats 4.
        rex = it.AddChild(dogs, "Rex");
        it.AddChild(dogs, "Bim");
        cats = it.AddChild(clinic, "Cats");
        it.EndUpdate();
    }
};

TEST_F(Tree, StructureExpandAndNodeAt) {
    EXPECT_EQ(tv.Items().Count(), 5);
    EXPECT_EQ(tv.Items().Item(2), rex);
    EXPECT_EQ(rex->Level(), 2);
    EXPECT_EQ(*static_cast<int*>(dogs->Data()), 10);
    // Nothing is expanded yet, so the root alone is visible.
    EXPECT_EQ(tv.VisibleNodes().size(), 1u);
    std::vector<std::string> expanding;
    tv.OnExpanding = [&](TObject*, TTreeNode* n, bool& allow) {
        expanding.push_back(n->Text());
        allow = n != cats;
    };
    tv.FullExpand();
    EXPECT_EQ(tv.VisibleNodes().size(), 5u);
    EXPECT_EQ(tv.GetNodeAt(50, 17 * 2 + 3), rex);
    EXPECT_EQ(tv.GetNodeAt(50, 17 * 4 + 3), cats);
    // 500 lies below the last row, which ends at 85.
    EXPECT_EQ(tv.GetNodeAt(50, 500), nullptr);
    EXPECT_EQ(expanding, (std::vector<std::string>{"Clinic", "Dogs"})); // Cats has no children
    tv.SetSelected(rex);
    dogs->Collapse(false); // the selection moves up to the collapsed node
    EXPECT_EQ(tv.Selected(), dogs);
    // The first right key opens the collapsed node and leaves the selection there; the second, on
    // a node already open, steps to its first child.
    int right = VK_RIGHT;
    tv.KeyDown(right, 0);
    EXPECT_TRUE(dogs->Expanded());
    tv.KeyDown(right, 0);
    EXPECT_EQ(tv.Selected(), rex);
}

TEST_F(Tree, ChangingCanRefuseAndDeletingMovesSelection) {
    tv.FullExpand();
    std::vector<TTreeNode*> changes;
    tv.OnChange = [&](TObject*, TTreeNode* n) { changes.push_back(n); };
    tv.SetSelected(rex);
    tv.OnChanging = [&](TObject*, TTreeNode* n, bool& allow) { allow = n != cats; };
    tv.SetSelected(cats);
    EXPECT_EQ(tv.Selected(), rex);
    rex->Delete();
    EXPECT_EQ(tv.Selected()->Text(), "Bim");
    // One change for selecting Rex and one for the move to Bim; the refused move to Cats adds
    // none. The first entry now points to a deleted node, so just the size is compared.
    EXPECT_EQ(changes.size(), 2u);
    dogs->DeleteChildren();
    // Bim was selected and no sibling is left, so the selection falls back to the parent.
    EXPECT_EQ(tv.Selected(), dogs);
    EXPECT_FALSE(dogs->HasChildren());
    tv.Items().Clear();
    EXPECT_EQ(tv.Selected(), nullptr);
    EXPECT_EQ(tv.Items().Count(), 0);
}

TEST_F(Tree, RenameInPlaceGoesThroughOnEdited) {
    tv.FullExpand();
    tv.SetSelected(rex);
    std::string seen;
    tv.OnEdited = [&](TObject*, TTreeNode*, std::string& s) {
        seen = s;
        // The handler gets the typed text by reference before it is stored: it sees "Max" and the
        // node receives "Max!".
        s += "!";
    };
    int f2 = VK_F2;
    tv.KeyDown(f2, 0);
    ASSERT_TRUE(tv.IsEditing());
    // Three backspaces for the three letters of Rex, so that Max is typed into empty text.
    for (std::string k : {"\b", "\b", "\b", "M", "a", "x"})
        tv.KeyPress(k);
    int enter = VK_RETURN;
    tv.KeyDown(enter, 0);
    EXPECT_EQ(seen, "Max");
    EXPECT_EQ(rex->Text(), "Max!");
    tv.StartEdit(rex);
    // Escape drops the editor's text: had it been accepted, OnEdited would have made it "gone!".
    tv.EditorText() = "gone";
    int esc = VK_ESCAPE;
    tv.KeyDown(esc, 0);
    EXPECT_EQ(rex->Text(), "Max!");
    tv.OnEditing = [](TObject*, TTreeNode*, bool& allow) { allow = false; };
    EXPECT_FALSE(tv.StartEdit(rex));
}

TEST_F(Tree, CustomDrawSetsFontAndColourPerNode) {
    tv.FullExpand();
    tv.OnCustomDrawItem = [&](TObject*, TTreeNode* n, TCustomDrawState, bool& def) {
        if (n == dogs) {
            tv.Canvas().Font().SetColor(clRed);
            tv.Canvas().Font().SetStyle(fsBold);
            tv.Canvas().Brush().SetColor(clYellow);
        }
        def = n != cats; // Cats is drawn by nobody
    };
    std::vector<TCustomDrawStage> stages;
    tv.OnAdvancedCustomDrawItem = [&](TObject*, TTreeNode* n, TCustomDrawState, TCustomDrawStage st, bool&,
                                      bool&) {
        // The advanced event comes twice for one node, before and after its default drawing, and
        // the order is compared too.
        if (n == rex) stages.push_back(st);
    };
    bool dogsRed = false, catsDrawn = false, yellow = false;
    for (auto& op : tv.PaintToOps()) {
        if (op.Kind == TDrawKind::Text && op.Text == "Dogs")
            dogsRed = op.FontColor == clRed && (op.FontStyle & fsBold);
        if (op.Kind == TDrawKind::Text && op.Text == "Cats") catsDrawn = true;
        if (op.Kind == TDrawKind::FillRect && op.BrushColor == clYellow) yellow = true;
    }
    EXPECT_TRUE(dogsRed);
    EXPECT_TRUE(yellow);
    EXPECT_FALSE(catsDrawn);
    EXPECT_EQ(stages, (std::vector<TCustomDrawStage>{cdPrePaint, cdPostPaint}));
}

// The selected node's colours and the state its custom drawing sees, with and without the focus and
// HideSelection: a hidden selection is not drawn, nor passed on, as selected.
TEST_F(Tree, SelectionIsHiddenOrInactiveWithoutTheFocus) {
    TForm form{nullptr};
    TEdit other{nullptr};
    other.SetParent(&form);
    tv.SetParent(&form);
    tv.FullExpand();
    tv.SetSelected(dogs);
    TCustomDrawState dogsState = 0, catsState = 0;
    tv.OnCustomDrawItem = [&](TObject*, TTreeNode* n, TCustomDrawState st, bool&) {
        if (n == dogs) dogsState = st;
        if (n == cats) catsState = st;
    };
    // The focus decides first: with it, HideSelection makes no difference. Without it, hiding
    // gives plain window colours and state 0, while keeping gives button colours and cdsSelected
    // without cdsFocused.
    struct Case {
        bool focused, hide;
        TCustomDrawState state;
        TColor back, font;
    } cases[] = {
        {true, true, cdsSelected | cdsFocused, clHighlight, clHighlightText},
        {true, false, cdsSelected | cdsFocused, clHighlight, clHighlightText},
        {false, true, 0, clWindow, clWindowText},
        {false, false, cdsSelected, clBtnFace, clBtnText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.focused ? "focused" : "not focused") +
                     (c.hide ? ", hiding" : ", keeping"));
        (c.focused ? static_cast<TWinControl&>(tv) : other).SetFocus();
        tv.SetHideSelection(c.hide);
        const auto ops = tv.PaintToOps();
        EXPECT_EQ(dogsState, c.state);
        EXPECT_EQ(catsState, 0u);
        const auto text = std::find_if(ops.begin(), ops.end(), [](const TDrawOp& op) {
            return op.Kind == TDrawKind::Text && op.Text == "Dogs";
        });
        ASSERT_NE(text, ops.end());
        EXPECT_EQ(text->FontColor, ColorToRGB(c.font));
        // Walking back from the text finds the nearest fill painted before it, which is the
        // background under the caption.
        const auto fill = std::find_if(std::make_reverse_iterator(text), ops.rend(),
                                       [](const TDrawOp& op) { return op.Kind == TDrawKind::FillRect; });
        ASSERT_NE(fill, ops.rend());
        EXPECT_EQ(fill->BrushColor, ColorToRGB(c.back));
    }
    // The tree belongs to the fixture and outlives the local form, so it is taken off before the
    // form is destroyed.
    tv.SetParent(nullptr);
    other.SetParent(nullptr);
}

TEST_F(Tree, SortAndMultiSelect) {
    tv.AlphaSort();
    // Sorting reaches every level: Cats comes before Dogs under the root, and Bim before Rex under
    // Dogs.
    EXPECT_EQ(clinic->Item(0), cats);
    EXPECT_EQ(dogs->Item(0)->Text(), "Bim");
    tv.FullExpand();
    tv.SetMultiSelect(true);
    tv.Select(cats, 0);
    tv.Select(rex, ssShift); // Cats, Dogs, Bim, Rex
    EXPECT_EQ(tv.SelectionCount(), 4);
    // Ctrl toggles Dogs out of the range, so 4 becomes 3.
    tv.Select(dogs, ssCtrl);
    EXPECT_EQ(tv.SelectionCount(), 3);
    // Dogs may remain the current node after being toggled off; the check fails only if it counts
    // as selected while another node is current.
    EXPECT_FALSE(dogs->Selected() && tv.Selected() != dogs);
    // With three nodes selected, index 5 is out of range and must raise an error.
    EXPECT_THROW(tv.Selections(5), rtl::Exception);
}

} // namespace
