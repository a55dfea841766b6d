/*
 * Checks a two-level document menu whose tree nodes and data items are kept in step by position.
 * The fixture puts a menu subclass that records its clicks on a shown form, fills it with two
 * groups and their children, and expands it. The tests then select nodes or click them with
 * simulated mouse input and read the selection back as index, code, caption and kind. Change
 * reports and the list of paint operations are checked on the same menu. The expected positions 0
 * to 5 hold only because the items are added in tree order.
 */
#include "common/foundation/DocumentMenu.h"

#include "vcl/Forms.h"

#include <gtest/gtest.h>

namespace {

using common::TDocumentMenu;

// Two groups with two children each, added group by group, on a shown form.
class TCountingMenu : public TDocumentMenu {
public:
    using TDocumentMenu::TDocumentMenu;
    // Each entry pairs the handler's name with the code selected at the moment of the call, so a
    // handler that ran before the selection moved would record the previous node's code.
    std::vector<std::string> clicks;
    void GroupClick() override { clicks.push_back("group " + GetSelectedCode()); }
    void ItemClick() override { clicks.push_back("item " + GetSelectedCode()); }
};

// The form is declared before the menu because members are built in that order and the menu takes
// the form as its owner. The form also frees the menu, so the raw pointer needs no delete.
struct DocumentMenuFixture : ::testing::Test {
    vcl::TForm form{nullptr};
    TCountingMenu* menu = new TCountingMenu(&form);
    void SetUp() override {
        form.SetBounds(0, 0, 300, 400);
        menu->SetParent(&form);
        menu->SetAlign(vcl::alClient);
        // A group has to exist before its children, because a child with an unknown parent code is
        // dropped. Finishing g1 before starting g2 gives the positions g1 0, p11 1, p12 2, g2 3,
        // p21 4 and p22 5.
        menu->AddParentData("g1", "Осмотр");
        menu->AddChildrenData("g1", "p11", "Жалобы");
        menu->AddChildrenData("g1", "p12", "Анамнез");
        menu->AddParentData("g2", "Лечение");
        menu->AddChildrenData("g2", "p21", "Назначения");
        menu->AddChildrenData("g2", "p22", "Рекомендации");
        // Children of a collapsed group have no row on the screen, so both clicking by rectangle
        // and the drawing test rely on this.
        menu->FullExpand();
        form.Show();
    }
    void Click(vcl::TTreeNode* node) {
        vcl::TRect r = menu->NodeRect(node, true); // on its text
        vcl::TInput::ClickAt(menu, r.Left + r.Width() / 2, r.Top + r.Height() / 2);
    }
};

TEST_F(DocumentMenuFixture, ANodesIndexInTreeOrderIsItsDataItemsIndex) {
    auto& items = menu->DataItems();
    ASSERT_EQ(items.Count(), 6);
    ASSERT_EQ(menu->Items().Count(), 6);
    for (int i = 0; i < items.Count(); ++i) {
        EXPECT_EQ(items.GetItem(i)->Node, menu->Items().Item(i)) << i;
        EXPECT_EQ(items.GetItem(i)->Node->Text(), items.GetItem(i)->_Caption());
    }
    // Adding p21 and p22 does not move LastGroup: it stays on g2, the group added last, at
    // position 3.
    EXPECT_EQ(menu->LastGroup, items.GetItem(3));
    EXPECT_EQ(items.GetItem(4)->_CodeParentNode(), "g2");
    EXPECT_EQ(items.GetItem(4)->_idTypeNode(), 2);
    EXPECT_EQ(items.GetItem(3)->_idTypeNode(), 1);
    EXPECT_EQ(items.GetItem(0)->Node->Parent(), nullptr);
    EXPECT_EQ(items.GetItem(5)->Node->Parent(), items.GetItem(3)->Node);

    menu->SetSelected(items.FindByCode("p22")->Node); // the second child of the second group
    EXPECT_EQ(menu->GetSelectedIndex(), 5);
    EXPECT_EQ(menu->GetSelectedCode(), "p22");
    EXPECT_EQ(menu->GetSelectedCaption(), "Рекомендации");
    EXPECT_EQ(menu->GetSelectedKind(), 2);
    menu->SetSelected(items.FindByCode("g2")->Node);
    EXPECT_EQ(menu->GetSelectedIndex(), 3);
    EXPECT_EQ(menu->GetSelectedKind(), 1);
}

TEST_F(DocumentMenuFixture, NothingSelectedAndUnknownParents) {
    menu->SetSelected(nullptr);
    EXPECT_EQ(menu->GetSelectedIndex(), -1);
    EXPECT_EQ(menu->GetSelectedIndexSafe(), -1);
    // With no selection the code is the text "null" while the caption is empty, so a caller that
    // tests the code for emptiness would miss this case.
    EXPECT_EQ(menu->GetSelectedCode(), "null");
    EXPECT_EQ(menu->GetSelectedCaption(), "");
    EXPECT_EQ(menu->GetSelectedKind(), -1);

    menu->AddChildrenData("g9", "p91", "Сироты"); // no group g9: nothing added, the tree unchanged
    EXPECT_EQ(menu->DataItems().Count(), 6);
    EXPECT_EQ(menu->Items().Count(), 6);
    EXPECT_EQ(menu->DataItems().AddChild("g9", "p91", "Сироты"), nullptr);

    // a node that no data item stands for (added to the tree directly) reads as no selection
    vcl::TTreeNode* stray = menu->Items().Add(nullptr, "Чужой");
    menu->SetSelected(stray);
    // The index comes from the tree: the stray is the seventh node, so it reads 6 although the
    // last data item is 5. Code and kind fall back to their no-selection values, but the index
    // must not be used on DataItems without a range check.
    EXPECT_EQ(menu->GetSelectedIndex(), 6);
    EXPECT_EQ(menu->GetSelectedCode(), "null");
    EXPECT_EQ(menu->GetSelectedKind(), -1);
}

TEST_F(DocumentMenuFixture, ClicksGoToGroupOrItemByTheSelectedNodesKind) {
    auto& items = menu->DataItems();
    Click(items.FindByCode("g1")->Node);
    Click(items.FindByCode("p12")->Node);
    Click(items.FindByCode("p21")->Node);
    // The codes show that a click moves the selection first and calls the handler afterwards.
    EXPECT_EQ(menu->clicks, (std::vector<std::string>{"group g1", "item p12", "item p21"}));
    // a node without its data item is not dispatched
    menu->clicks.clear();
    vcl::TTreeNode* stray = menu->Items().Add(nullptr, "Чужой");
    Click(stray);
    EXPECT_TRUE(menu->clicks.empty());
}

TEST_F(DocumentMenuFixture, ItemChangesAreReportedWithTheItemAndFindTakesTheLast) {
    std::vector<std::string> changed;
    menu->DataItems().OnItemChange = [&](vcl::TCollection*, vcl::TCollectionItem* item) {
        changed.push_back(static_cast<common::TmkDataItem*>(item)->_CodeNode());
    };
    auto* item = menu->DataItems().FindByCode("p11");
    item->Set_TypeNode("page");
    item->Set_TypeNode("page"); // the same value: no change
    EXPECT_EQ(changed, (std::vector<std::string>{"p11"}));
    menu->AddParentData("g1", "Осмотр повторно"); // a second g1: FindByCode gives the later one
    EXPECT_EQ(menu->DataItems().FindByCode("g1"), menu->LastGroup);
    // The parent is looked up by code as well, so the new child goes under the second g1 although
    // the first one is still in the tree.
    menu->AddChildrenData("g1", "p13", "Под вторым");
    EXPECT_EQ(menu->DataItems().FindByCode("p13")->Node->Parent(), menu->LastGroup->Node);
    EXPECT_EQ(menu->DataItems().FindByNode(menu->LastGroup->Node), menu->LastGroup);
    menu->SetDefaultItem("p21");
    EXPECT_EQ(menu->DefaultItemCode(), "p21");
}

// The texts drawn, each with its font colour and the brush it stands on.
struct DrawnText {
    std::string text;
    vcl::TColor font, brush;
    bool operator==(const DrawnText&) const = default;
};

TEST_F(DocumentMenuFixture, NodesAreDrawnInTheSchemesColoursByState) {
    // without a scheme file: the defaults; the focused group and its child in the selection colours
    menu->SetSelected(menu->DataItems().FindByCode("g2")->Node);
    menu->SetFocus();
    const std::vector<vcl::TDrawOp> ops = menu->PaintToOps();
    std::vector<DrawnText> texts;
    std::vector<vcl::TColor> fills;
    // Texts and fills go into separate lists, each in paint order, so the nodes can be compared
    // from top to bottom without regard to how the two kinds of operation alternate.
    for (const vcl::TDrawOp& op : ops) {
        if (op.Kind == vcl::TDrawKind::Text) texts.push_back({op.Text, op.FontColor, op.BrushColor});
        if (op.Kind == vcl::TDrawKind::FillRect) fills.push_back(op.BrushColor);
    }
    const vcl::TColor grey = vcl::RGB(100, 100, 100), line = vcl::RGB(160, 160, 160);
    const vcl::TColor child = vcl::RGB(70, 70, 70), childLine = vcl::RGB(48, 48, 48);
    const vcl::TColor blue = vcl::RGB(40, 143, 190);
    // the text stands opaque on the brush last set: the line colour of its node
    EXPECT_EQ(texts, (std::vector<DrawnText>{{"Осмотр", vcl::RGB(48, 48, 48), line},
                                             {"Жалобы", vcl::clWhite, childLine},
                                             {"Анамнез", vcl::clWhite, childLine},
                                             {"Лечение", vcl::clWhite, line},
                                             {"Назначения", vcl::clWhite, childLine},
                                             {"Рекомендации", vcl::clWhite, childLine}}));
    std::vector<vcl::TColor> bodies;
    // Only the three body colours are kept, which drops the line fills, and the last fill is left
    // out. The bound is written as i + 1 < size because size() - 1 would wrap around to a huge
    // number on an empty list.
    for (std::size_t i = 0; i + 1 < fills.size(); ++i)
        if (fills[i] == grey || fills[i] == child || fills[i] == blue) bodies.push_back(fills[i]);
    // Only the selected group g2 changes its body to blue; p21 and p22 keep the same body colour
    // as the children of g1.
    EXPECT_EQ(bodies, (std::vector<vcl::TColor>{grey, child, child, blue, child, child}));
    EXPECT_EQ(menu->Color(), vcl::clWindow); // the tree colour comes with ApplyStyle
    menu->ApplyStyle();
    EXPECT_EQ(menu->Color(), vcl::RGB(92, 92, 92));
    EXPECT_EQ(menu->Font().Name(), "Calibri");
    EXPECT_EQ(menu->Cursor(), vcl::crHandPoint);
    // An unknown code yields red instead of failing.
    EXPECT_EQ(menu->GetColor("no_such_code"), vcl::clRed);
}

} // namespace
