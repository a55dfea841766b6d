// The older catalogue of materials against the real server in-process on the reference database: the
// search by code falling back to the name, the lists of both layouts, the tree level by level, and the
// group and material deletions that the database refuses while something still depends on them.

#include "common/catalog/MaterialDialogs.h"
#include "common/catalog/MaterialHistories.h"
#include "common/catalog/Tfr_MaterialsVariant.h"
#include "common/tests/ExecutorFixture.h"
#include "common/tests/PaintedPictures.h"

#include "chart/Chart.h"

#include "data/TClientDataSet.h"
#include "rtl/DateTime.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"
#include "vcl/TreeView.h"
#include "vcl/VendorClasses.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using common::Tfr_MaterialsVariant;

// Each test gets its own form and frame over a few seeded rows, drives the frame through its
// controls and methods, and checks the outcome in two places: the frame's list, read by Names, and
// the database itself, read by Value. SetServer has to come before the first load. The seeded ids
// start at 9900, and Names relies on that to skip whatever else the database holds.
class MaterialsVariantTest : public common::testing::ExecutorTest {
protected:
    // Owns the frame as well, because the frame is created with this form as its owner; the plain
    // pointer below is dead once the form is reset.
    std::unique_ptr<vcl::TForm> form;
    Tfr_MaterialsVariant* frame = nullptr;

    void SetUp() override {
        ExecutorTest::SetUp();
        const std::string c = std::string("'") + kClinic + "'";
        // Groups and materials share one table: Kind is 0 for a group and 1 for a material, and
        // ID_SVC_MATERIALS_P names the parent. Group 9901 receives the materials, while 9902 stays
        // empty so that one deletion can succeed.
        Exec("insert into dbo.SVC_MATERIALS (ID_SVC_MATERIALS, NameMaterial, Kind, ID_SVC_MATERIALS_P, "
             "idglobal_clinic, "
             "gl_id_svc_materials) values (9900, N'Перевязка', 0, NULL, " +
             c +
             ", NEWID()), "
             "(9901, N'Бинты', 0, 9900, " +
             c + ", NEWID()), (9902, N'Пустая', 0, 9900, " + c + ", NEWID())");
        // 9906 has B-1 inside its name but V-1 as its code, so a search for B- that looked at
        // names as well would give two rows instead of one.
        Exec("insert into dbo.SVC_MATERIALS (ID_SVC_MATERIALS, NameMaterial, CodeMaterial, Kind, "
             "ID_SVC_MATERIALS_P, "
             "idglobal_clinic, gl_id_svc_materials) values "
             "(9905, N'Бинт', N'B-1', 1, 9901, " +
             c + ", NEWID()), (9906, N'Вата B-1 д''Арк', N'V-1', 1, 9901, " + c +
             ", NEWID()), (9907, N'Марля', N'M-1', 1, 9901, " + c + ", NEWID())");
        // One link per material. SSEE is 0 for 9907, which keeps Марля out of the list until the
        // view status is switched.
        Exec("insert into dbo.SVC_MATERIAL_COMB (ID_SVC_MATERIAL_COMB, ID_SVC_MATERIALS, ID_EDISM, SSEE, "
             "idglobal_Clinic) "
             "values (9951, 9905, 1, 1, " +
             c + "), (9952, 9906, 1, 1, " + c + "), (9953, 9907, 1, 0, " + c + ")");
        form = std::make_unique<vcl::TForm>(nullptr);
        frame = new Tfr_MaterialsVariant(form.get());
        frame->SetServer(&connection);
    }
    void TearDown() override {
        // The frame goes with its form while the connection it was given still exists; the base
        // tears down afterwards.
        form.reset();
        ExecutorTest::TearDown();
    }
    // Leaves the cursor past the last row, so position again before using the current row. A
    // closed list and a list without seeded rows both give an empty vector; where the difference
    // matters, a test asks for Active itself.
    std::vector<std::string> Names() {
        std::vector<std::string> v;
        auto& ds = frame->List();
        if (!ds.Active()) return v;
        for (ds.First(); !ds.Eof(); ds.Next())
            if (ds.FieldByName("ID_SVC_MATERIALS").AsInteger() >= 9900)
                v.push_back(ds.FieldByName("NameMaterial").AsString());
        return v;
    }
    // Walks the nodes in tree order, children included, and returns the first with exactly this
    // caption. Null is a normal answer: it is how a test sees that a group has left the tree.
    vcl::TTreeNode* Node(const std::string& caption) {
        for (vcl::TTreeNode* n = frame->Tree->Items().GetFirstNode(); n; n = n->GetNext())
            if (n->Text() == caption) return n;
        return nullptr;
    }
    // Asks the database directly, past the frame, so a test sees what was stored and not what the
    // list shows. The first field comes back as text, hence counts compared with "1"; no row gives
    // an empty string.
    std::string Value(const std::string& select) {
        data::TClientDataSet ds;
        work->OpenQuery(select, "clMatVarProbe", ds);
        EXPECT_EQ(work->GetErrorText(), "");
        return ds.Active() && !ds.IsEmpty() ? ds.Fields()[0].AsString() : std::string();
    }
};

TEST_F(MaterialsVariantTest, TheSearchTakesACodePrefixAndFallsBackToTheName) {
    struct Case {
        const char* text;
        std::vector<std::string> names;
    };
    // For -1 the codes B-1, V-1 and M-1 all fail as a prefix, so the names are tried and one
    // contains it. Read as a pattern, 1% would find that same name, which holds a 1; read as plain
    // text it finds nothing.
    const std::vector<Case> cases = {
        {"B-", {"Бинт"}},              // the code begins with it
        {"-1", {"Вата B-1 д'Арк"}},    // no code begins with it: the names holding it
        {"д'Арк", {"Вата B-1 д'Арк"}}, // a quote reaches the database as a literal
        {"Марля", {}},                 // links not in force are not searched
        {"1%", {}},                    // a pattern character is a character
        {"", {"Бинт", "Вата B-1 д'Арк"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        // No load is called here: the change of text alone has to run the search.
        frame->edSearch->SetText(k.text);
        EXPECT_EQ(Names(), k.names);
    }
}

TEST_F(MaterialsVariantTest, BothLayoutsAndTheViewStatus) {
    frame->LoadMaterials();
    EXPECT_EQ(Names(), (std::vector<std::string>{"Бинт", "Вата B-1 д'Арк"}));
    EXPECT_FALSE(frame->btnAdd->Visible()) << "the material buttons only in the tree layout";
    // Reloads by itself, and the link with SSEE 0 joins the list.
    frame->ToggleViewStatus();
    EXPECT_EQ(frame->spStatus->Text(), "Весь список");
    EXPECT_EQ(Names(), (std::vector<std::string>{"Бинт", "Вата B-1 д'Арк", "Марля"}));
    // Back to the links in force, because the SQL checked at the end must still hold SSEE=1.
    frame->ToggleViewStatus();

    frame->ToggleLayout();
    EXPECT_TRUE(frame->btnAdd->Visible());
    std::vector<std::string> nodes;
    // Top groups other than the seeded one are skipped, since the reference database may have its
    // own. One leading space per level makes the nesting part of the comparison.
    for (vcl::TTreeNode* n = frame->Tree->Items().GetFirstNode(); n; n = n->GetNext())
        if (n->Text() == "Перевязка" || n->Level() > 0)
            nodes.push_back(std::string(n->Level(), ' ') + n->Text());
    EXPECT_EQ(nodes, (std::vector<std::string>{"Перевязка", " Бинты", " Пустая"}));
    frame->LoadMaterials();
    EXPECT_FALSE(frame->List().Active()) << "no group chosen: nothing listed";
    // Selecting a node from code is not a click, so the handler is called by hand before the
    // caption and the list are checked.
    frame->Tree->SetSelected(Node("Бинты"));
    frame->Tree->OnClick(frame->Tree);
    EXPECT_EQ(frame->lbListCaption->Caption(), "Бинты");
    EXPECT_NE(frame->LastListSQL().find("WHERE SSEE=1 AND ID_SVC_MATERIALS_P=9901"), std::string::npos);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Бинт", "Вата B-1 д'Арк"}));
}

// The period panes are bound to nothing: a double click there opens no editor and runs nothing.
TEST_F(MaterialsVariantTest, ADoubleClickTogglesTheViewStatusAndOnThePeriodPanesDoesNothing) {
    frame->LoadMaterials();
    int windows = 0;
    frame->ShowDialog = [&](vcl::TForm&) {
        ++windows;
        return static_cast<int>(vcl::mrCancel);
    };
    // Aims two pixels inside the pane, taking the left edge from PanelRect so that the pane is hit
    // whatever the widths.
    auto doubleClick = [&](vcl::TStatusPanel* pane) {
        frame->StatusBar->MouseDown(vcl::mbLeft, vcl::ssDouble,
                                    frame->StatusBar->PanelRect(pane->Index()).Left + 2, 2);
    };
    // Drops the commands of the load above, so an empty log afterwards speaks for the two double
    // clicks alone.
    connection.proxy->commandTexts.clear();
    for (vcl::TStatusPanel* pane : {frame->spBegin, frame->spEnd})
        doubleClick(pane);
    EXPECT_EQ(windows, 0);
    EXPECT_TRUE(connection.proxy->commandTexts.empty());
    EXPECT_EQ(frame->spStatus->Text(), "Действующие");
    doubleClick(frame->spStatus);
    EXPECT_EQ(frame->spStatus->Text(), "Весь список");
    EXPECT_EQ(Names(), (std::vector<std::string>{"Бинт", "Вата B-1 д'Арк", "Марля"}));
}

TEST_F(MaterialsVariantTest, AGroupWithMaterialsIsNotDeletedAndAnEmptyOneIs) {
    frame->ToggleLayout();
    vcl::TDialogScript script;
    // a top-level group: nothing asked, nothing deleted
    frame->Tree->SetSelected(Node("Перевязка"));
    // No answer is scripted yet, so a question asked here would find none waiting.
    frame->DeleteGroup();
    // a group with materials: the database refuses, the group stays
    frame->Tree->SetSelected(Node("Бинты"));
    script.Answer("Вы действительно хотите удалить каталог материалов?", vcl::mrYes);
    // The refusal reaches the caller as an exception, after the question was answered with yes.
    // The counts then show the group and its three materials still stored.
    EXPECT_ANY_THROW(frame->DeleteGroup());
    EXPECT_EQ(Value("select count(*) from dbo.SVC_MATERIALS where ID_SVC_MATERIALS = 9901"), "1");
    EXPECT_EQ(Value("select count(*) from dbo.SVC_MATERIALS where ID_SVC_MATERIALS_P = 9901"), "3");
    frame->Tree->SetSelected(Node("Пустая"));
    script.Answer("Вы действительно хотите удалить каталог материалов?", vcl::mrYes);
    frame->DeleteGroup();
    EXPECT_EQ(Value("select count(*) from dbo.SVC_MATERIALS where ID_SVC_MATERIALS = 9902"), "0");
    EXPECT_EQ(Node("Пустая"), nullptr);
    // a new group under the selected top group
    frame->Tree->SetSelected(Node("Бинты"));
    script.AnswerText("Стерильные");
    // The selected Бинты is itself a child of Перевязка, so the new group lands beside it and not
    // below it.
    frame->CreateGroup();
    ASSERT_NE(Node("Стерильные"), nullptr);
    EXPECT_EQ(Node("Стерильные")->Parent()->Text(), "Перевязка") << "the parent of a child node";
    EXPECT_EQ(script.Problems(), "");
}

TEST_F(MaterialsVariantTest, AMaterialWithLinksIsNotDeletedAndTheCardGetsTheRowsMaterial) {
    frame->LoadMaterials();
    // The check on 9905 below relies on Бинт being the first row; its link 9951 is what stands in
    // the way of the deletion.
    frame->List().First();
    vcl::TDialogScript script;
    script.Answer("Вы действительно хотите удалить материал?", vcl::mrYes);
    EXPECT_ANY_THROW(frame->DeleteMaterial());
    EXPECT_EQ(Value("select count(*) from dbo.SVC_MATERIALS where ID_SVC_MATERIALS = 9905"), "1");
    std::string shown, name;
    // The card is read while its window is open, and the texts are copied out. If the first
    // component were not the card, name would stay empty and the comparison below would fail.
    frame->ShowDialog = [&](vcl::TForm& window) {
        shown = window.Caption();
        if (auto* card = dynamic_cast<common::Tfr_EditNameOfMateriala*>(window.Components(0)))
            name = card->Record().FieldByName("NameMaterial").AsString();
        return static_cast<int>(vcl::mrCancel);
    };
    frame->OpenMaterialCard(2);
    EXPECT_EQ(shown, "Редактирование наименование и кода материала")
        << "the row of its clinic found by the key";
    EXPECT_EQ(name, frame->List().FieldByName("NameMaterial").AsString())
        << "the card shows the row's material";
    EXPECT_EQ(script.Problems(), "");
}

// The link's own price, marks, colours and period; the grid's menu opens the row's purchases and sales.
TEST_F(MaterialsVariantTest, TheRowsShowTheirLinkAndTheMenuOpensTheRowsWindows) {
    const std::string today = rtl::FormatDateTime("yyyymmdd", rtl::Date());
    // Both materials get a price of 99. For 9905 the link's 35 must win over it, 9906 has no link
    // price and shows 99, and 9907 has neither and shows nothing.
    Exec("update dbo.SVC_MATERIALS set PRICE = 99 where ID_SVC_MATERIALS in (9905, 9906)");
    Exec("update dbo.SVC_MATERIAL_COMB set PRICE_MATERIALS = 35, isinet = 1, isauto = 1, pcadd = 10, "
         "DTBEG = '20260101', DTEND = '20261231' where ID_SVC_MATERIAL_COMB = 9951");
    Exec("insert into dbo.AA_D_EDISMLIST (ID_E, N_EDISM) values (1, N'шт')");
    Exec("insert into dbo.AA_D_STOCKDOCUMS (DOCUM_CODE, TYPE_DOC, SUBTYPE_DOC, DT) values (N'R-9', 1, 1, "
         "'20260110')");
    // An input price of 10 with a tax of 20 percent gives the 12 expected in PWT.
    Exec("insert into dbo.AA_D_MATERDOCUMS (DOCUM_CODE, ID_SVC_MATERIALS, ID_EDISM, COUNTS, PRICE_INPUT, "
         "VALUE_TAX) "
         "values (N'R-9', 9905, 1, 4, 10, 20)");
    // The bill and the client's material row share the document code D-9, and the count of 2
    // becomes the height of the single bar.
    Exec("insert into dbo.AA_B_BILL (ID_CLIENTA, DATE_BILL, DOCUM_CODE) values (N'1', '" + today +
         "', N'D-9')");
    Exec("insert into dbo.AA_AA_CLIENT_MATERIALS (ID_CLIENTA, ID_SVC_MATERIALS, COUNTS, docum_code) values "
         "(N'1', 9905, 2, N'D-9')");
    frame->ToggleViewStatus(); // every link
    EXPECT_FALSE(frame->Grid->FindColumn("isauto")->Visible());
    EXPECT_FALSE(frame->Grid->FindColumn("pcadd")->Visible());
    auto& ds = frame->List();
    const vcl::TColor white = vcl::clWhite;
    struct Case {
        int material;
        const char* price;
        vcl::TColor color;
        // Pictures expected in the SS and SGS2 cells; -1 means none.
        int ss, shop;
        const char* begin;
        const char* end;
    };
    const std::vector<Case> cases = {
        {9905, "35", Tfr_MaterialsVariant::kAutoColor, -1, Tfr_MaterialsVariant::kPicShop,
         "Действует с 01.01.2026", "по: 31.12.2026"},
        {9906, "99", white, -1, -1, "Действует с ", "по: "},
        {9907, "", white, Tfr_MaterialsVariant::kPicNotInForce, -1, "Действует с ", "по: "},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.material);
        // Moves the cursor, and the colour, the pictures and the two period panes are all read for
        // the current row. A miss ends the test, as the other checks would then look at the wrong
        // row.
        ASSERT_TRUE(ds.Locate("ID_SVC_MATERIALS", rtl::Variant(k.material)));
        EXPECT_EQ(ds.FieldByName("PRICE_MATERIALS").AsString(), k.price)
            << "the link's price, else the material's";
        EXPECT_EQ(frame->RowColor(white), k.color);
        EXPECT_EQ(frame->CellPicture("SS"), k.ss);
        EXPECT_EQ(frame->CellPicture("SGS2"), k.shop);
        EXPECT_EQ(frame->spBegin->Text(), k.begin);
        EXPECT_EQ(frame->spEnd->Text(), k.end);
    }
    form->SetBounds(0, 0, 1400, 800);
    std::vector<vcl::TColor> painted = common::testing::PaintedPictureCentres(frame->Grid->PaintToOps());
    // The order of painting is not part of the check. TColor keeps red in the low byte, so
    // 0xDC6E28 is red 40, green 110, blue 220.
    std::sort(painted.begin(), painted.end());
    EXPECT_EQ(painted, (std::vector<vcl::TColor>{static_cast<vcl::TColor>(0x808080),
                                                 static_cast<vcl::TColor>(0xDC6E28)}))
        << "the shop's mark and the one of the link not in force, each a visible square";

    // The loop ended on 9907, while the menu windows work on the current row.
    ASSERT_TRUE(ds.Locate("ID_SVC_MATERIALS", rtl::Variant(9905)));
    std::vector<std::string> seen;
    // Each window becomes one string: its caption, then the receipts with their price, or the
    // chart's title, bar count and first height. A window of another kind adds its caption alone,
    // as the import does.
    frame->ShowDialog = [&](vcl::TForm& window) {
        std::string what = window.Caption();
        if (auto* r = dynamic_cast<common::Tfr_histmaterbay*>(window.Components(0)))
            what += "|" + std::to_string(r->Receipts().RecordCount()) + "|" +
                    r->Receipts().FieldByName("PWT").AsString();
        if (auto* c = dynamic_cast<common::Tfr_graf_rashod_materiala*>(window.Components(0)))
            what += "|" + c->Chart->Title() + "|" + std::to_string(c->Bars->Count()) + "|" +
                    (c->Bars->Count() ? rtl::FloatToStr(c->Bars->Point(0).Y) : std::string());
        seen.push_back(what);
        return static_cast<int>(vcl::mrOk);
    };
    frame->GridMenuItem("История поступления материала")->Click();
    frame->GridMenuItem("График продажи материала на клиентов (на основании счетов)")->Click();
    frame->GridMenuItem("Импорт материалов из Excel файла")->Click();
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "История закупки материала|1|12",
                        "График продажи материала на клиентов (на основании счетов)|Бинт шт|1|2",
                        "Импорт данных по материалам"}));
    for (const char* inert :
         {"Варианты закупки в единицах измерения", "График распределения закупок между поставщиками"}) {
        ASSERT_NE(frame->GridMenuItem(inert), nullptr) << inert;
        EXPECT_FALSE(frame->GridMenuItem(inert)->Enabled()) << inert << " opens nothing";
    }
}

} // namespace
