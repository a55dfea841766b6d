// The quick price look-up against the real application server in-process on the reference database:
// roots made for empty tables, both trees with their node strings, the grids' column sets and rows,
// the bill from Enter in the grids and its totals.

#include "common/reception/Tfr_seachUSMAT.h"
#include "common/tests/ExecutorFixture.h"

#include "data/TClientDataSet.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/Graphics.h"
#include "vcl/ImgList.h"
#include "vcl/VendorClasses.h"

#include <gtest/gtest.h>

namespace {

using common::Tfr_seachUSMAT;

// Runs the price look-up frame over the fixture's database connection with the price tables
// emptied. A test either works on the empty tables or calls FillPrices, then ReloadPrice to build
// both trees. Selecting a node and firing the tree's event fills the matching grid, and Enter in a
// grid copies its current row into the bill, the data set returned by clUSL.
class PriceLookupTest : public common::testing::ExecutorTest {
protected:
    void SetUp() override {
        ExecutorTest::SetUp();
        // With the three tables emptied, trees, row counts and created roots depend only on what
        // the test itself inserts.
        Exec("delete from dbo.SVC_SERVICES");
        Exec("delete from dbo.SVC_MATERIAL_COMB");
        Exec("delete from dbo.SVC_MATERIALS");
        frame = new Tfr_seachUSMAT(&form);
        frame->SetRemoteServer(&connection);
    }
    // The price list: a root with two groups (the first with a subgroup), services in the groups; the
    // materials' root with a group holding two materials (one combination of each shown).
    void FillPrices() {
        // In this table Kind 1 marks a group and Kind 0 a service. The second column is the
        // parent's key: group 4 sits under 2, which sits under the root 1.
        Exec("insert into dbo.SVC_SERVICES (ID_SVC_SERVICES, ID_SVC_SERVICES_P, NameServices, Kind, CodeServicesFull, "
             "PriceServices) values "
             "(1, NULL, N'Прайс', 1, N'0', NULL), (2, 1, N'Терапия', 1, N'01', NULL), "
             "(3, 1, N'Хирургия', 1, N'02', NULL), (4, 2, N'Вакцинация', 1, N'0101', NULL), "
             "(10, 2, N'Осмотр', 0, N'0102', 150), (11, 2, N'Консультация', 0, N'0103', 99.99), "
             "(12, 3, N'Кастрация', 0, N'0201', 2500)");
        Exec("insert into dbo.AA_D_EDISMLIST (ID_E, N_EDISM) values (901, N'фл'), (902, N'уп')");
        // Kind is the other way round from the services: 0 is a group and 1 a material.
        Exec("insert into dbo.SVC_MATERIALS (ID_SVC_MATERIALS, ID_SVC_MATERIALS_P, NameMaterial, Kind, CodeMaterial, "
             "PRICE, ID_EDISM) values "
             "(100, NULL, N'Материалы', 0, N'M', NULL, NULL), (101, 100, N'Препараты', 0, N'M1', NULL, NULL), "
             "(102, 101, N'Амоксициллин', 1, N'M11', 320, 901), (103, 101, N'Бинт', 1, N'M12', 40, 902)");
        // SSEE decides whether a combination is listed. Combination 501 has 0 and must not appear,
        // which leaves 500 and 502.
        Exec("insert into dbo.SVC_MATERIAL_COMB (ID_SVC_MATERIAL_COMB, ID_SVC_MATERIALS, ID_EDISM, SSEE) values "
             "(500, 102, 901, 1), (501, 102, 902, 0), (502, 103, 902, 1)");
    }
    // Flattens a tree into its node texts, parents before children, with two spaces of indent per
    // level. One comparison of the result thus checks names, order and nesting together.
    std::vector<std::string> Texts(vcl::TTreeView& tree) {
        std::vector<std::string> out;
        // A std::function, because the lambda has to call itself for the children.
        std::function<void(vcl::TTreeNode*, const std::string&)> walk = [&](vcl::TTreeNode* n,
                                                                           const std::string& indent) {
            for (; n; n = n->GetNextSibling()) {
                out.push_back(indent + n->Text());
                walk(n->GetFirstChild(), indent + "  ");
            }
        };
        walk(tree.Items().GetFirstNode(), "");
        return out;
    }
    // Reads one field from every row and then returns to the first row. The position matters to
    // callers: a following Enter acts on the row that is current after this call.
    std::vector<std::string> Column(data::TDataSet& ds, const char* field) {
        std::vector<std::string> out;
        for (ds.First(); !ds.Eof(); ds.Next()) out.push_back(ds.FieldByName(field).AsString());
        ds.First();
        return out;
    }
    std::vector<std::string> Titles(vcl::TDBGridEh& grid) {
        std::vector<std::string> out;
        for (int i = 0; i < grid.ColumnCount(); ++i) out.push_back(grid.Columns(i).TitleCaption());
        return out;
    }
    // Searches in tree order through GetNext, so it reaches nested nodes and returns the first
    // match, or null if the text is absent.
    vcl::TTreeNode* Find(vcl::TTreeView& tree, const std::string& text) {
        for (vcl::TTreeNode* n = tree.Items().GetFirstNode(); n; n = n->GetNext())
            if (n->Text() == text) return n;
        return nullptr;
    }
    // Fires the grid's key event directly, without needing focus or a visible form. The key is a
    // local variable because VCL key events take it by reference.
    void Enter(vcl::TDBGridEh& grid) {
        int key = vcl::VK_RETURN;
        grid.OnKeyUp(&grid, key, 0);
    }
    // Owns the frame and is a member, so the frame stays valid for the whole test body.
    vcl::TForm form{nullptr};
    Tfr_seachUSMAT* frame = nullptr;
};

TEST_F(PriceLookupTest, EmptyTablesGetTheirRootsOnFirstOpening) {
    // The call that finds the table empty returns -100, not a key. Only the next call gives the
    // positive key of the root, and later calls repeat it.
    EXPECT_EQ(frame->EnsureServiceRoot(), -100);
    const int root = frame->EnsureServiceRoot();
    EXPECT_GT(root, 0);
    EXPECT_EQ(frame->EnsureServiceRoot(), root);

    frame->ReloadPrice();
    EXPECT_EQ(Texts(*frame->RzTreeView1), (std::vector<std::string>{"Справочник услуг"}));
    EXPECT_EQ(Texts(*frame->RzTreeView2), (std::vector<std::string>{"Справочник материалов"}));
    // the first node is shown: the group columns over its (no) children
    EXPECT_EQ(frame->RzTreeView1->Selected(), frame->RzTreeView1->Items().GetFirstNode());
    EXPECT_EQ(frame->DBGridEh1->Columns(0).TitleCaption(), "Код группы");
    EXPECT_TRUE(frame->clUslugEdit().Active());
    // The root is the only row in the table, so its list of children is open but empty.
    EXPECT_EQ(frame->clUslugEdit().RecordCount(), 0);
    // a second reload builds the same trees, no second root
    frame->ReloadPrice();
    EXPECT_EQ(Texts(*frame->RzTreeView1), (std::vector<std::string>{"Справочник услуг"}));
    // Equal results show that both calls found the same existing root; a call that created one
    // would not match a call that found one.
    EXPECT_EQ(frame->EnsureMaterialRoot(), frame->EnsureMaterialRoot());
}

TEST_F(PriceLookupTest, TreesHoldTheGroupsInNameOrderWithTheirStrings) {
    FillPrices();
    frame->ReloadPrice();
    // every group, also after a subtree (the row number is restored after each descent)
    EXPECT_EQ(Texts(*frame->RzTreeView1),
              (std::vector<std::string>{"Прайс", "  Терапия", "    Вакцинация", "  Хирургия"}));
    EXPECT_EQ(Texts(*frame->RzTreeView2), (std::vector<std::string>{"Материалы", "  Препараты"}));
    vcl::TTreeNode* therapy = Find(*frame->RzTreeView1, "Терапия");
    ASSERT_NE(therapy, nullptr);
    // The first string is the row's key: 2 here, 101 for the material group below. A service node
    // carries three strings, a material node two.
    EXPECT_EQ(frame->NodeStrings(therapy), (std::vector<std::string>{"2", "1", "0"}));
    EXPECT_EQ(therapy->ImageIndex(), 2);
    EXPECT_EQ(therapy->SelectedIndex(), 1);
    vcl::TTreeNode* drugs = Find(*frame->RzTreeView2, "Препараты");
    ASSERT_NE(drugs, nullptr);
    EXPECT_EQ(frame->NodeStrings(drugs), (std::vector<std::string>{"101", "0"}));
    EXPECT_EQ(drugs->ImageIndex(), 0);
    EXPECT_TRUE(frame->RzTreeView1->Items().GetFirstNode()->Expanded());
}

TEST_F(PriceLookupTest, GridsShowTheSelectedGroupAndEnterAddsToTheBill) {
    FillPrices();
    frame->ReloadPrice();
    // the first node: groups, Enter adds nothing
    EXPECT_EQ(Titles(*frame->DBGridEh1),
              (std::vector<std::string>{"Код группы", "Наименование группы", "Описание"}));
    // Only direct children are listed: "Вакцинация" belongs to "Терапия" and is missing here.
    EXPECT_EQ(Column(frame->clUslugEdit(), "NameServices"), (std::vector<std::string>{"Терапия", "Хирургия"}));
    Enter(*frame->DBGridEh1);
    EXPECT_EQ(frame->clUSL().RecordCount(), 0);

    // another node by a click: the service columns, groups first, then by name
    frame->RzTreeView1->SetSelected(Find(*frame->RzTreeView1, "Терапия"));
    // The test fires the click event itself after setting the selection, and the handler then
    // fills the grid from the selected node.
    frame->RzTreeView1->OnClick(frame->RzTreeView1);
    EXPECT_EQ(Titles(*frame->DBGridEh1),
              (std::vector<std::string>{"Код", "общая| ", "общая| ", "Наименование услуги", "Описание",
                                        "Стоимость|Работ", "Стоимость|Учет", "Стоимость|Материалов",
                                        "Стоимость|Общая"}));
    EXPECT_EQ(frame->DBGridEh1->Columns(1).TitleOrientation(), vcl::tohVertical);
    EXPECT_TRUE(frame->DBGridEh1->Columns(7).ReadOnly());
    EXPECT_EQ(frame->DBGridEh1->Columns(8).Color(), vcl::clYellow);
    EXPECT_EQ(frame->DBGridEh1->Columns(0).Color(), vcl::clWhite);
    auto& services = frame->clUslugEdit();
    // "Вакцинация" comes first as a group, then the two services by name. Column leaves the cursor
    // on that group, so the next Enter adds the group and not a service.
    EXPECT_EQ(Column(services, "NameServices"), (std::vector<std::string>{"Вакцинация", "Консультация", "Осмотр"}));
    // Enter on a group row adds the group with its empty price; on a service its price
    Enter(*frame->DBGridEh1);
    // The last row is "Осмотр", which brings its price of 150 into the bill.
    services.Last();
    Enter(*frame->DBGridEh1);
    int other = vcl::VK_SPACE;
    frame->DBGridEh1->OnKeyUp(frame->DBGridEh1, other, 0); // other keys do nothing

    // materials: the first node shows groups, another the combinations shown in the price list
    frame->RzTreeView2->SetSelected(Find(*frame->RzTreeView2, "Материалы"));
    frame->RzTreeView2->OnClick(frame->RzTreeView2);
    EXPECT_EQ(Titles(*frame->DBGridEh3),
              (std::vector<std::string>{"Код группы", "Наименование группы материалов", "Описание группы"}));
    EXPECT_EQ(Column(frame->clMaterial(), "NameMaterial"), (std::vector<std::string>{"Препараты"}));
    // The materials grid shows groups at this point, so this Enter must add nothing.
    Enter(*frame->DBGridEh3);
    frame->RzTreeView2->SetSelected(Find(*frame->RzTreeView2, "Препараты"));
    int key = vcl::VK_DOWN;
    // Moving through the tree with the keyboard must refresh the grid just as a click does.
    frame->RzTreeView2->OnKeyUp(frame->RzTreeView2, key, 0);
    EXPECT_EQ(frame->DBGridEh3->Columns(2).TitleCaption(), "Наименование материала/препарата");
    auto& materials = frame->clMaterial();
    EXPECT_EQ(Column(materials, "ID_SVC_MATERIALS_COMB"), (std::vector<std::string>{"500", "502"}));
    // The cursor is back on combination 500. Its bill line joins the material's name with the unit
    // 901, giving "Амоксициллин фл", at the price 320.
    Enter(*frame->DBGridEh3);

    auto& bill = frame->clUSL();
    // Three lines from five presses of Enter: the two made while the grids showed the first node's
    // groups added nothing.
    EXPECT_EQ(Column(bill, "NameUSMAT"),
              (std::vector<std::string>{"Вакцинация", "Осмотр", "Амоксициллин фл"}));
    // Type 1 is a line from the services grid, including the group row, and 2 one from the
    // materials grid.
    EXPECT_EQ(Column(bill, "IDType"), (std::vector<std::string>{"1", "1", "2"}));
    EXPECT_EQ(Column(bill, "Price"), (std::vector<std::string>{"", "150", "320"}));
    EXPECT_EQ(Column(bill, "Count"), (std::vector<std::string>{"1", "1", "1"}));
    EXPECT_EQ(Column(bill, "Pecent"), (std::vector<std::string>{"0", "0", "0"}));
    // The total follows the price: the group has none, so its total is empty and not 0.
    EXPECT_EQ(Column(bill, "Itogo"), (std::vector<std::string>{"", "150", "320"}));
    EXPECT_EQ(Column(bill, "ID"), (std::vector<std::string>{"1", "2", "3"}));
}

TEST_F(PriceLookupTest, LineTotalsAndTheBillGrid) {
    // The total is price times count less the discount, rounded to kopecks. 150 × 2 = 300 less 10%
    // gives 270. 33.33 × 3 = 99.99 less 10% is 89.991, so 89.99. The halves go up: 0.05 less 50%
    // is 0.025 and gives 0.03, and 10.01 × 0.5 = 5.005 gives 5.01.
    struct Case {
        double price, count;
        int pecent;
        std::string total;
    } cases[] = {{150, 2, 10, "270"}, {99.99, 3, 0, "299.97"}, {100, 1, 100, "0"}, {40, 2.5, 50, "50"},
                   // a line's sum is whole kopecks, halves away from zero
                   {33.33, 3, 10, "89.99"}, {0.05, 1, 50, "0.03"}, {10.01, 0.5, 0, "5.01"}};
    auto& bill = frame->clUSL();
    for (const Case& c : cases) {
        bill.Append();
        bill.FieldByName("NameUSMAT").SetAsString("x");
        bill.FieldByName("IDType").SetAsInteger(1);
        bill.FieldByName("Price").SetAsCurrency(rtl::Currency(c.price));
        bill.FieldByName("Count").SetAsFloat(c.count);
        bill.FieldByName("Pecent").SetAsInteger(c.pecent);
        bill.Post();
        // The test never writes Itogo; the value read after Post is the one worked out for the
        // line.
        EXPECT_EQ(bill.FieldByName("Itogo").AsString(), c.total) << c.price;
    }
    // an emptied value empties the total
    bill.Edit();
    bill.FieldByName("Count").Clear();
    bill.Post();
    EXPECT_TRUE(bill.FieldByName("Itogo").IsNull());

    auto& grid = *frame->DBGridEh2;
    EXPECT_EQ(Titles(grid), (std::vector<std::string>{" ", "ID", "Наименование", "Цена", "Количество", "% скидки",
                                                      "Стоимость"}));
    for (int i = 0; i < grid.ColumnCount(); ++i) {
        const std::string field = grid.Columns(i).FieldName();
        // Count and discount are the only columns a user may edit; the rest are filled in from the
        // price list or calculated.
        EXPECT_EQ(grid.Columns(i).ReadOnly(), field != "Count" && field != "Pecent") << field;
    }
    EXPECT_EQ(grid.FooterRowCount(), 1);
    EXPECT_EQ(grid.Columns(1).FooterValueType(), vcl::fvtCount);
    // Column 6 is the line total, so the footer shows the sum of the bill, while column 1 counts
    // its lines.
    EXPECT_EQ(grid.Columns(6).FooterValueType(), vcl::fvtSum);
    const auto options = frame->DBGridEh1->OptionsEh();
    EXPECT_TRUE((options & vcl::dghIncSearch) && (options & vcl::dghDialogFind));
}

// The mark column shows image 1 of the list for a service line and image 2 for a material line.
TEST_F(PriceLookupTest, TheMarkColumnShowsTheImageOfTheLinesKind) {
    // The position in this array is meant to equal the image index, so green stands for a service
    // (1) and blue for a material (2). Red at index 0 exposes a handler that is off by one.
    const vcl::TColor colours[] = {vcl::clRed, vcl::clGreen, vcl::clBlue};
    for (vcl::TColor c : colours) {
        vcl::TBitmap image(frame->ImageList1->Width(), frame->ImageList1->Height());
        for (int y = 0; y < image.Height(); ++y)
            for (int x = 0; x < image.Width(); ++x) image.SetPixel(x, y, c);
        // The mask colour occurs in none of the images, so no pixel turns transparent and the
        // colour check below stays valid.
        frame->ImageList1->AddMasked(image, vcl::clFuchsia);
    }
    auto& bill = frame->clUSL();
    auto& grid = *frame->DBGridEh2;
    vcl::TColumnEh* mark = grid.FindColumn("SS");
    ASSERT_NE(mark, nullptr);
    for (int type : {1, 2}) {
        bill.Append();
        bill.FieldByName("NameUSMAT").SetAsString("x");
        bill.FieldByName("IDType").SetAsInteger(type);
        bill.Post();
        // Dropping earlier operations ensures that the last one recorded comes from the draw call
        // below.
        grid.Canvas().ClearOps();
        grid.OnDrawColumnCell(&grid, vcl::TRect{0, 20, 18, 38}, 0, mark, 0);
        const auto& ops = grid.Canvas().Ops();
        ASSERT_FALSE(ops.empty());
        ASSERT_NE(ops.back().Image, nullptr);
        EXPECT_EQ(ops.back().Image->Pixel(2, 2), vcl::ColorToRGB(colours[type])) << type;
        // other columns draw nothing of their own
        grid.Canvas().ClearOps();
        grid.OnDrawColumnCell(&grid, vcl::TRect{18, 20, 60, 38}, 1, grid.FindColumn("ID"), 0);
        EXPECT_TRUE(grid.Canvas().Ops().empty());
    }
}

TEST_F(PriceLookupTest, TheMaterialTreeWithoutASelectionClosesItsGrid) {
    FillPrices();
    frame->ReloadPrice();
    frame->RzTreeView2->SetSelected(Find(*frame->RzTreeView2, "Материалы"));
    frame->ShowMaterialGroup();
    Enter(*frame->DBGridEh3); // group columns: nothing added
    frame->RzTreeView1->SetSelected(Find(*frame->RzTreeView1, "Терапия"));
    frame->ShowServiceGroup();
    // Adds the first row of "Терапия", the group "Вакцинация", so the bill holds one line before
    // the selections are cleared.
    Enter(*frame->DBGridEh1);
    ASSERT_EQ(frame->clUSL().RecordCount(), 1);
    frame->RzTreeView2->SetSelected(nullptr);
    frame->RzTreeView2->OnClick(frame->RzTreeView2);
    EXPECT_FALSE(frame->clMaterial().Active());
    // The bill is a separate data set: closing a grid's data must not lose the lines already
    // collected.
    EXPECT_EQ(frame->clUSL().RecordCount(), 1);
    frame->RzTreeView1->SetSelected(nullptr);
    frame->ShowServiceGroup();
    EXPECT_FALSE(frame->clUslugEdit().Active());
}

TEST_F(PriceLookupTest, APlainFormIsSizedAndCaptioned) {
    // ReloadPrice has not been called, so the caption and size are set without loading any prices.
    EXPECT_EQ(form.Caption(), "Быстрый Счет (Просмотр прайс листа)");
    // the designed 900 by 620 and the margins
    EXPECT_EQ(form.Width(), 900 + 10);
    EXPECT_EQ(form.Height(), 620 + 20);
    EXPECT_EQ(frame->Align(), vcl::alClient);
    EXPECT_EQ(frame->RzPageControl1->PageCount(), 2);
    EXPECT_EQ(frame->RzPageControl1->Pages(0)->Caption(), "Прайс услуг");
    EXPECT_EQ(frame->RzPageControl1->Pages(1)->Caption(), "Прайс материалов");
}

// A module's SeePriceUslug: the loaded window shown modally over the module's connection.
TEST_F(PriceLookupTest, TheModulesEntryShowsTheLoadedWindowModally) {
    FillPrices();
    // The script must exist before the window opens, because the modal call returns only after the
    // handler below has set a result.
    vcl::TDialogScript dialogs;
    bool shown = false;
    dialogs.OnModal("TForm", [&](vcl::TCustomForm& window) {
        shown = true;
        // Set before the checks on purpose: a failing ASSERT returns from the handler early, and
        // the window must still close.
        window.SetModalResult(vcl::mrCancel);
        EXPECT_EQ(window.Caption(), "Быстрый Счет (Просмотр прайс листа)");
        // The window's frame is created inside the call under test, so it is found by its type
        // among the window's components.
        Tfr_seachUSMAT* shownFrame = nullptr;
        for (int i = 0; i < window.ComponentCount(); ++i)
            if (auto* f = dynamic_cast<Tfr_seachUSMAT*>(window.Components(i))) shownFrame = f;
        ASSERT_NE(shownFrame, nullptr);
        EXPECT_EQ(shownFrame->RemoteServer(), &connection);
        EXPECT_EQ(Texts(*shownFrame->RzTreeView1),
                  (std::vector<std::string>{"Прайс", "  Терапия", "    Вакцинация", "  Хирургия"}));
        // The first node is selected on loading, so the grid holds the two groups under "Прайс".
        EXPECT_EQ(shownFrame->clUslugEdit().RecordCount(), 2);
    });
    common::ShowQuickPriceList(&connection);
    // Without this flag the test would pass even if the window never opened, since the checks in
    // the handler would not run.
    EXPECT_TRUE(shown);
    EXPECT_EQ(dialogs.Problems(), "");
}

} // namespace
