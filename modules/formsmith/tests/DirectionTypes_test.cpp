// The direction types: a type without linked kinds on light red, a new type written through the list's
// row writer, delete doing nothing, the double list linking and unlinking a kind (both lists reloaded),
// the caption and lists replaced for a second type.

#include "FormsmithFixture.h"

#include "modules/formsmith/catalogs/Directions.h"

#include "common/frames/DoublePanel.h"
#include "data/TClientDataSet.h"
#include "textfit/TextFit.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/VendorClasses.h"

namespace {

using namespace formsmith;

// Fixed ids let SetUp delete exactly these two types before inserting them again, so rows left by
// an earlier run cannot collide.
constexpr const char* kSurgery = "E6000000-0000-4000-8000-000000000001";
constexpr const char* kLab = "E6000000-0000-4000-8000-000000000002";

// Gives each test two active types with no links and two kinds, DR1 and DR2. The helpers below
// move the cursor of the dataset they are given, and the tests rely on where it ends up.
class DirectionTypesTest : public formsmith::testing::FormsmithTest {
protected:
    void SetUp() override {
        FormsmithTest::SetUp();
        // The whole link table is emptied, not just the rows of these two types, because the first
        // test later expects a count of 0 over the entire table.
        Exec("delete from dbo.spsh_napr_kinds_docs");
        Exec(std::string("delete from dbo.spsh_napr_kinds where id_kind_naprav in ('") + kSurgery + "', '" + kLab + "')");
        Exec(std::string("insert into dbo.spsh_napr_kinds (id_kind_naprav, name_kind_naprav, isActive) values ('") +
             kSurgery + "', N'Хирургия', 1), ('" + kLab + "', N'Лаборатория', 1)");
        MakeKind("DR1", "Осмотр хирурга", "doc_dr1", "E6000000-0000-4000-8000-000000000011");
        MakeKind("DR2", "Анализ крови", "doc_dr2", "E6000000-0000-4000-8000-000000000012");
    }
    // Keeps only codes starting with "DR", so kinds from elsewhere cannot upset the comparison.
    // The loop runs to Eof, so a row has to be located again before anything acts on the current
    // one.
    std::vector<std::string> Codes(data::TClientDataSet& ds) {
        std::vector<std::string> v;
        for (ds.First(); !ds.Eof(); ds.Next())
            if (ds.FieldByName("hh_doc_code").AsString().rfind("DR", 0) == 0) v.push_back(ds.FieldByName("hh_doc_code").AsString());
        return v;
    }
    // Stops on the first match and leaves the cursor there, which is how the tests choose the row
    // for the next action. When nothing matches, the cursor is left at the end.
    bool Locate(data::TClientDataSet& ds, const char* field, const std::string& value) {
        for (ds.First(); !ds.Eof(); ds.Next())
            if (ds.FieldByName(field).AsString() == value) return true;
        return false;
    }
    // Calls the grid's colour handler directly instead of painting. The colour goes in as white,
    // so white comes back if the handler leaves it alone.
    vcl::TColor CountColour(Tmk_typeDirections& list) {
        vcl::TFont font;
        vcl::TColor colour = vcl::clWhite;
        list.GridGetCellParams(list.DBGridEh1, list.DBGridEh1->FindColumn("count_documents"), font, colour, 0);
        return colour;
    }
};

TEST_F(DirectionTypesTest, TypesAreListedMadeAndLinkedToKinds) {
    vcl::TForm host(nullptr);
    host.SetClientWidth(1000);
    host.SetClientHeight(700);
    auto* list = new Tmk_typeDirections(&host);
    list->SetParent(&host);
    list->SetAlign(vcl::alClient);
    list->RemoteServer = &connection;
    list->SQLWork->SetRemoteServer(&connection);
    list->LoadData();
    host.Show();
    ASSERT_TRUE(Locate(*list->clLoadData, "name_kind_naprav", "Хирургия"));
    EXPECT_EQ(list->clLoadData->FieldByName("count_documents").AsInteger(), 0);
    EXPECT_EQ(CountColour(*list), Tmk_typeDirections::kNoDocumentsColor);

    // linked from the double list
    list->OpenLinks();
    // Bound once and used again after later OpenLinks calls, so the test also relies on the list
    // keeping the same panel object.
    auto& links = *list->Links;
    EXPECT_TRUE(links.Visible());
    EXPECT_EQ(links.Caption(), "Привязка документов к типу направления \"Хирургия\"");
    EXPECT_EQ(links.PanelWidth(), 800);
    EXPECT_EQ(Codes(*links.Left->clLoadData), std::vector<std::string>{});
    EXPECT_EQ(Codes(*links.Right->clLoadData), (std::vector<std::string>{"DR1", "DR2"}));
    // Codes left the cursor at the end, so DR1 must be made current before the button moves it.
    ASSERT_TRUE(Locate(*links.Right->clLoadData, "hh_doc_code", "DR1"));
    links.MoveLeftButton->Click();
    EXPECT_EQ(Codes(*links.Left->clLoadData), std::vector<std::string>{"DR1"});
    EXPECT_EQ(Codes(*links.Right->clLoadData), std::vector<std::string>{"DR2"});

    // The link was made through the panel's datasets; the list is reloaded before its count is
    // expected to go from 0 to 1.
    list->RefreshData();
    ASSERT_TRUE(Locate(*list->clLoadData, "name_kind_naprav", "Хирургия"));
    EXPECT_EQ(list->clLoadData->FieldByName("count_documents").AsInteger(), 1);
    EXPECT_EQ(list->clLoadData->FieldByName("name_documents").AsString(), "DR1");
    EXPECT_NE(CountColour(*list), Tmk_typeDirections::kNoDocumentsColor);

    // a second type replaces the lists and the caption
    ASSERT_TRUE(Locate(*list->clLoadData, "name_kind_naprav", "Лаборатория"));
    list->OpenLinks();
    EXPECT_EQ(links.Caption(), "Привязка документов к типу направления \"Лаборатория\"");
    EXPECT_EQ(Codes(*links.Left->clLoadData), std::vector<std::string>{});
    // DR1 is still linked to the first type yet is offered here, so the right list leaves out only
    // the current type's kinds.
    EXPECT_EQ(Codes(*links.Right->clLoadData), (std::vector<std::string>{"DR1", "DR2"}));

    // unlinked again for the first type
    ASSERT_TRUE(Locate(*list->clLoadData, "name_kind_naprav", "Хирургия"));
    list->OpenLinks();
    ASSERT_TRUE(Locate(*links.Left->clLoadData, "hh_doc_code", "DR1"));
    links.MoveRightButton->Click();
    EXPECT_EQ(Codes(*links.Left->clLoadData), std::vector<std::string>{});
    EXPECT_EQ(Count("select count(*) from dbo.spsh_napr_kinds_docs"), 0);

    // a new type through the row writer; delete does nothing
    list->EditRecord(1);
    ASSERT_TRUE(list->clEditData->Active());
    // The apostrophes check quoting on the way to the database; the query below doubles them to
    // match the same text.
    list->clEditData->FieldByName("name_kind_naprav").SetAsString("Кардиология 'А'");
    list->SaveEditData();
    EXPECT_EQ(Count("select count(*) from dbo.spsh_napr_kinds where name_kind_naprav = N'Кардиология ''А'''"), 1);
    // No answer is scripted, since the delete command is expected to ask nothing and keep the row.
    vcl::TDialogScript none;
    list->EditRecord(3);
    EXPECT_EQ(none.Problems(), "");
    EXPECT_EQ(Count("select count(*) from dbo.spsh_napr_kinds where name_kind_naprav = N'Кардиология ''А'''"), 1);
}

TEST_F(DirectionTypesTest, TheEditPanelFitsItsTextUnderTheRealFonts) {
    // Declared first, so it is destroyed after the form and its controls.
    textfit::RealFonts fonts;
    vcl::TForm host(nullptr);
    auto* editor = new Tfr_EditnameOfNampavlenie(&host);
    editor->SetParent(&host);
    // The form takes the editor's own size, so captions are measured at the width and height the
    // editor really has.
    host.SetClientWidth(editor->Width());
    host.SetClientHeight(editor->Height());
    host.Show();
    const auto report = textfit::CutCaptions(host);
    EXPECT_EQ(textfit::Describe(report.cut), "");
}

} // namespace
