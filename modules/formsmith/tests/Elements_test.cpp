// The grouping elements of a kind: a new element's defaults (the filter's page, the next position, the box
// (10, 10) of 250 by 21, "lb") written by the list's save; the page filter set and cleared from the menu;
// the children placed inside their parent, alone or with the whole page; the delete asked first and
// nothing for a row without a key; a row without a page copies an empty id; the announcements of the
// field items; the editor under the real fonts.

#include "FormsmithFixture.h"

#include "modules/formsmith/catalogs/Elements.h"

#include "data/TClientDataSet.h"
#include "textfit/TextFit.h"
#include "vcl/Clipbrd.h"
#include "vcl/Dialogs.h"
#include "vcl/Menus.h"

namespace {

using namespace formsmith;

constexpr const char* kRoot = "E9000000-0000-4000-8000-000000000001";
constexpr const char* kGroup = "E9000000-0000-4000-8000-000000000002";
constexpr const char* kPage1 = "E9000000-0000-4000-8000-000000000011";
constexpr const char* kPage2 = "E9000000-0000-4000-8000-000000000012";
constexpr const char* kBox = "E9000000-0000-4000-8000-000000000021";

class ElementsTest : public formsmith::testing::FormsmithTest {
protected:
    void SetUp() override {
        FormsmithTest::SetUp();
        MakeKind("EL1", "Осмотр", "doc_el1", kRoot);
        // the kind's pages stand under a page group of its root
        Exec(std::string("insert into dbo.cfg_MKN_NEWMODEL (idf, idf_p, namef, havechildren, isgroup, id, isdefault) values ('") +
             kGroup + "', '" + kRoot + "', N'Приём', 1, 1, 1, 1), ('" + kPage1 + "', '" + kGroup +
             "', N'Общее', 0, 0, 1, 1), ('" + kPage2 + "', '" + kGroup + "', N'Анамнез', 0, 0, 2, 0)");
        // a box on the first page with two children, an element of the second page, and one without a page
        Element(kBox, "box", kPage1, 1, 20, 30, 400, 50, "");
        Element("E9000000-0000-4000-8000-000000000022", "child1", kPage1, 2, 0, 0, 200, 21, kBox);
        Element("E9000000-0000-4000-8000-000000000023", "child2", kPage1, 3, 0, 0, 200, 30, kBox);
        Element("E9000000-0000-4000-8000-000000000024", "other", kPage2, 1, 5, 5, 100, 21, "");
        Element("E9000000-0000-4000-8000-000000000025", "loose", "", 9, 5, 5, 100, 21, "");
        list = new Tmk_SeeElements(&host);
        list->SetParent(&host);
        list->RemoteServer = &connection;
        list->SQLWork->SetRemoteServer(&connection);
        list->KindCode = "EL1";
        list->LoadData();
    }
    void Element(const std::string& id, const std::string& name, const std::string& page, int position, int x, int y,
                 int w, int h, const std::string& parent) {
        auto text = [](const std::string& v) { return v.empty() ? std::string("null") : "N'" + v + "'"; };
        Exec("insert into dbo.cfg_MKUSER_GLOBAL_Elements (id_element, hh_doc_code, name_element, idPageDocument, idPosition, "
             "xLeftElement, xTopElement, xWidthElement, xHeightElement, id_element_p) values (N'" + id + "', N'EL1', N'" + name +
             "', " + text(page) + ", " + std::to_string(position) + ", " + std::to_string(x) + ", " + std::to_string(y) + ", " +
             std::to_string(w) + ", " + std::to_string(h) + ", " + text(parent) + ")");
    }
    std::vector<std::string> Names() {
        std::vector<std::string> v;
        auto& ds = *list->clLoadData;
        for (ds.First(); !ds.Eof(); ds.Next()) v.push_back(ds.FieldByName("name_element").AsString());
        return v;
    }
    vcl::TMenuItem& Item(int index) { return *list->GridMenu->Items()->Items(index); }

    vcl::TForm host{nullptr};
    Tmk_SeeElements* list = nullptr;
};

TEST_F(ElementsTest, ANewElementInAFilteredListAndThePageFilter) {
    EXPECT_EQ(Names(), (std::vector<std::string>{"box", "other", "child1", "child2", "loose"}));
    ASSERT_TRUE(list->clLoadData->Locate("name_element", "child1"));
    Item(2).Click(); // "Установить страницей по умолчанию"
    EXPECT_EQ(list->PageFilter, kPage1);
    EXPECT_EQ(Names(), (std::vector<std::string>{"box", "child1", "child2"}));

    list->EditRecord(1);
    ASSERT_TRUE(list->clEditData->Active());
    ASSERT_EQ(list->clEditData->State(), data::TDataSetState::dsInsert);
    EXPECT_EQ(list->Pages().RecordCount(), 2);
    EXPECT_EQ(list->AllElements().RecordCount(), 5);
    list->clEditData->FieldByName("tx_caption").SetAsString("Жалобы 'владельца'");
    list->SaveEditData();
    EXPECT_EQ(Rows("select name_element, tx_caption, idPageDocument, idPosition, xLeftElement, xTopElement, xWidthElement, "
                   "xHeightElement, hh_doc_code from dbo.cfg_MKUSER_GLOBAL_Elements where tx_caption is not null"),
              std::vector<std::string>{std::string("lb|Жалобы 'владельца'|") + kPage1 + "|4|10|10|250|21|EL1"});
    EXPECT_EQ(Names(), (std::vector<std::string>{"box", "child1", "child2", "lb"}));

    // an edit of the new element
    ASSERT_TRUE(list->clLoadData->Locate("name_element", "lb"));
    list->EditRecord(2);
    ASSERT_TRUE(list->clEditData->Active());
    ASSERT_EQ(list->clEditData->State(), data::TDataSetState::dsEdit);
    list->clEditData->FieldByName("name_element").SetAsString("complaints");
    list->clEditData->FieldByName("StyleElement").SetAsString("color: red; /* жалобы */");
    list->SaveEditData();
    EXPECT_EQ(Scalar("select cast(StyleElement as nvarchar(max)) from dbo.cfg_MKUSER_GLOBAL_Elements where name_element = "
                     "N'complaints'"),
              "color: red; /* жалобы */");
    EXPECT_EQ(Names(), (std::vector<std::string>{"box", "child1", "child2", "complaints"}));

    Item(3).Click(); // "Сбросить страницу по умолчанию"
    EXPECT_EQ(list->PageFilter, "");
    EXPECT_EQ(Names().size(), 6u);

    // without a filter a new element has no page and comes after every listed one
    list->EditRecord(1);
    ASSERT_TRUE(list->clEditData->Active());
    EXPECT_TRUE(list->clEditData->FieldByName("idPageDocument").IsNull());
    EXPECT_EQ(list->clEditData->FieldByName("idPosition").AsInteger(), 7);
}

TEST_F(ElementsTest, TheMenuAndTheDelete) {
    // the children of the box placed inside it, one under another
    ASSERT_TRUE(list->clLoadData->Locate("name_element", "box"));
    Item(0).Click();
    EXPECT_EQ(Rows("select name_element, xLeftElement, xTopElement from dbo.cfg_MKUSER_GLOBAL_Elements where id_element_p "
                   "is not null order by idPosition"),
              (std::vector<std::string>{"child1|30|82", "child2|30|105"}));
    // the same for every element of the current row's page
    Exec("update dbo.cfg_MKUSER_GLOBAL_Elements set xLeftElement = 0, xTopElement = 0 where id_element_p is not null");
    ASSERT_TRUE(list->clLoadData->Locate("name_element", "child2"));
    Item(1).Click();
    EXPECT_EQ(Rows("select name_element, xLeftElement, xTopElement from dbo.cfg_MKUSER_GLOBAL_Elements where id_element_p "
                   "is not null order by idPosition"),
              (std::vector<std::string>{"child1|30|82", "child2|30|105"}));

    // a row without a page copies an empty id
    vcl::Clipboard().SetAsText("before");
    ASSERT_TRUE(list->clLoadData->Locate("name_element", "loose"));
    Item(4).Click();
    EXPECT_EQ(vcl::Clipboard().AsText(), "");
    ASSERT_TRUE(list->clLoadData->Locate("name_element", "other"));
    Item(4).Click();
    EXPECT_EQ(vcl::Clipboard().AsText(), kPage2);

    // the field items only announce the field
    auto& add = Item(5);
    ASSERT_EQ(add.Count(), 3);
    const char* texts[] = {"Добавляем поле - текстовое поле данных", "Добавляем поле - справочник",
                           "Добавляем поле - много строчное"};
    for (int i = 0; i < 3; ++i) {
        vcl::TDialogScript dialogs;
        dialogs.Answer(texts[i], vcl::mrOk);
        add.Items(i)->Click();
        EXPECT_EQ(dialogs.Problems(), "") << i;
    }

    // the delete asks; No keeps the element, Yes deletes it and its children lose their parent
    for (int answer : {vcl::mrNo, vcl::mrYes}) {
        ASSERT_TRUE(list->clLoadData->Locate("name_element", "box"));
        vcl::TDialogScript dialogs;
        dialogs.Answer("Вы действительно хотите элемент?", answer);
        list->EditRecord(3);
        EXPECT_EQ(dialogs.Problems(), "");
    }
    EXPECT_EQ(Count("select count(*) from dbo.cfg_MKUSER_GLOBAL_Elements"), 4);
    EXPECT_EQ(Count("select count(*) from dbo.cfg_MKUSER_GLOBAL_Elements where id_element_p is not null"), 0);
    EXPECT_EQ(Names().size(), 4u);

    // a list without rows: nothing to delete, nothing asked
    list->KindCode = "NONE";
    list->LoadData();
    ASSERT_TRUE(list->clLoadData->IsEmpty());
    vcl::TDialogScript none;
    list->EditRecord(3);
    EXPECT_EQ(none.Problems(), "");
}

TEST_F(ElementsTest, TheEditorAndTheListFitTheirTextsUnderTheRealFonts) {
    textfit::RealFonts fonts;
    {
        vcl::TForm form(nullptr);
        auto* editor = new Tfr_edit_Element(&form);
        editor->SetParent(&form);
        form.SetClientWidth(editor->Width());
        form.SetClientHeight(editor->Height());
        form.Show();
        EXPECT_EQ(textfit::Describe(textfit::CutCaptions(form).cut), "");
    }
    vcl::TForm form(nullptr);
    form.SetClientWidth(1100);
    form.SetClientHeight(600);
    auto* panel = new TPanel_SeeElements(&form);
    panel->SetParent(&form);
    panel->SetPanelSize(1000, 500);
    panel->List->RemoteServer = &connection;
    panel->List->SQLWork->SetRemoteServer(&connection);
    panel->List->KindCode = "EL1";
    panel->List->LoadData();
    form.Show();
    EXPECT_EQ(textfit::Describe(textfit::CutCaptions(form).cut), "");
}

} // namespace
