// The page canvas of second-version kinds with the designer's option: elements movable and unbound, and
// the layout saved where each panel stands now, into the page's element rows and the field descriptions.

#include "FormsmithFixture.h"

#include "common/documents/Tmkrt_CatalogEditDocumenta.h"
#include "common/foundation/Elements.h"
#include "common/foundation/TmySQL_Work.h"

#include "vcl/ComCtrls.h"

#include <algorithm>
#include <array>
#include <functional>

namespace {

// The page of the first test. The second test uses another identifier under the same kind, so
// neither sees the other's elements.
constexpr const char* kPage = "E5000000-0000-4000-8000-000000000002";

// Gives each test the kind CV1 with one page of two loose fields and a DIV. No field names 'div-a'
// as its group, so the DIV is there only to show what saving does to it.
class CanvasDesignTest : public formsmith::testing::FormsmithTest {
protected:
    void SetUp() override {
        // The base fixture goes first because MakeKind and Exec come from it.
        FormsmithTest::SetUp();
        MakeKind("CV1", "Холст", "doc_cv1", "E5000000-0000-4000-8000-000000000001");
        Exec(std::string("insert into dbo.cfg_doc_page_elements (id_row, hh_doc_code, idPageDocument, isDivCaption, "
                         "id_element, idTypeElement, hh_discrfield, idPosition, hh_namefield, xLeftElement, xTopElement, "
                         "xEditWidth, xEditHeight) values "
                         "(newid(), N'CV1', '") + kPage + "', 0, null, 1, N'Температура', 1, N'TEMPERATURE', 10, 40, 60, 21), "
             "(newid(), N'CV1', '" + kPage + "', 0, null, 2, N'Анамнез', 2, N'ANAMNESIS', 10, 80, 200, 60), "
             "(newid(), N'CV1', '" + kPage + "', 1, N'div-a', null, N'Показатели', 1, null, 300, 10, 250, null)");
        // Only TEMPERATURE gets a field description, so the first test expects a single row from
        // this table.
        Exec("insert into dbo.cfg_MKUSER_GLOBAL (HH_DOC_CODE, HH_NAMEFIELD, HH_DISCRFIELD) values (N'CV1', N'TEMPERATURE', "
             "N'Температура')");
    }
};

// Builds the page in design mode, moves one field, saves and reads both tables back.
TEST_F(CanvasDesignTest, ElementsMoveAndTheirPlacesAreSaved) {
    vcl::TForm form(nullptr);
    auto* canvas = new common::Tmkrt_CatalogEditDocumenta(&form);
    canvas->SetParent(&form);
    canvas->Worker().SetRemoteServer(&connection);
    // The mode and the kind's code are set before BuildPage, which has only the page identifier
    // and the sheet as arguments.
    canvas->DesignMode = true;
    canvas->HhDocCode = "CV1";
    auto* pages = new vcl::TPageControl(&form);
    pages->SetParent(&form);
    auto* sheet = new vcl::TTabSheet(pages);
    sheet->SetPageControl(pages);
    canvas->BuildPage(kPage, *sheet);
    form.Show();
    // Three rows give two components: the DIV is not one of them.
    ASSERT_EQ(canvas->Components().Count(), 2);
    common::TDocComponent* temperature = canvas->Components().GetItem(0);
    ASSERT_EQ(temperature->DataField, "TEMPERATURE");
    ASSERT_TRUE(temperature->Editor);
    EXPECT_TRUE(temperature->Movable());
    EXPECT_TRUE(temperature->Editor->Movable());

    // dropped elsewhere, its editor made wider
    temperature->Editor->SetBounds(140, 55, temperature->Editor->Width(), temperature->Editor->Height());
    // The move above passes the panel's current size, so it changes only the place; the editor's
    // width is changed separately, from 60 to 90. The saved row should therefore read 140, 55, 90,
    // 21.
    temperature->SetEditWidth(90);
    canvas->SaveLayout();
    EXPECT_EQ(canvas->Worker().ErrorCount(), 0);
    // The second field was not moved by hand, yet its left is taken from the live panel: building
    // the page lines up the right edges of loose fields, which can shift it from the stored 10.
    // Its top and editor size must come back as inserted.
    EXPECT_EQ(Rows("select hh_namefield, xLeftElement, xTopElement, xEditWidth, xEditHeight from dbo.cfg_doc_page_elements "
                   "where hh_doc_code = N'CV1' and isDivCaption = 0 order by idPosition"),
              (std::vector<std::string>{"TEMPERATURE|140|55|90|21",
                                        "ANAMNESIS|" + std::to_string(canvas->Components().GetItem(1)->Editor->Left()) +
                                            "|80|200|60"}));
    // The same four numbers must also reach the field description, not just the page's element
    // row.
    EXPECT_EQ(Rows("select xLeftElement, xTopElement, xEditWidth, xEditHeight from dbo.cfg_MKUSER_GLOBAL where "
                   "HH_DOC_CODE = N'CV1'"),
              std::vector<std::string>{"140|55|90|21"});
    // the DIV's place is not saved here
    EXPECT_EQ(Rows("select xLeftElement, xTopElement from dbo.cfg_doc_page_elements where hh_doc_code = N'CV1' and "
                   "isDivCaption = 1"),
              std::vector<std::string>{"300|10"});
}

// The designer's page: editor sizes read back (10 and 21 where the row has none), the fields without a
// group ending at x = 10 plus the widest of them, a group's fields ending at its DIV's left plus their
// widest, and the layout editor's commands over the page's records in collection order.
TEST_F(CanvasDesignTest, ThePageIsBuiltAndArrangedInCollectionOrder) {
    constexpr const char* page = "E5000000-0000-4000-8000-000000000003";
    // One DIV at left 30 holds F1, F2 and F3 with editor widths 60, 140 and 90. F4 and F5 are
    // loose, and each lacks one size to bring out a default.
    Exec(std::string("insert into dbo.cfg_doc_page_elements (id_row, hh_doc_code, idPageDocument, isDivCaption, id_element, "
                     "idTypeElement, hh_discrfield, idPosition, hh_namefield, xLeftElement, xTopElement, xEditWidth, "
                     "xEditHeight) values "
                     "(newid(), N'CV1', '") + page + "', 1, N'grp', null, N'Группа', 1, null, 30, 10, 300, null), "
         "(newid(), N'CV1', '" + page + "', 0, N'grp', 1, N'А', 1, N'F1', 0, 40, 60, 21), "
         "(newid(), N'CV1', '" + page + "', 0, N'grp', 1, N'Бб', 2, N'F2', 0, 70, 140, 21), "
         "(newid(), N'CV1', '" + page + "', 0, N'grp', 1, N'Ввв', 3, N'F3', 0, 100, 90, 21), "
         "(newid(), N'CV1', '" + page + "', 0, null, 1, N'Без ширины', 4, N'F4', 0, 130, null, 30), "
         "(newid(), N'CV1', '" + page + "', 0, null, 2, N'Без высоты', 5, N'F5', 0, 160, 80, null)");
    vcl::TForm form(nullptr);
    auto* canvas = new common::Tmkrt_CatalogEditDocumenta(&form);
    canvas->SetParent(&form);
    canvas->Worker().SetRemoteServer(&connection);
    canvas->DesignMode = true;
    canvas->HhDocCode = "CV1";
    auto* pages = new vcl::TPageControl(&form);
    pages->SetParent(&form);
    auto* sheet = new vcl::TTabSheet(pages);
    sheet->SetPageControl(pages);
    canvas->BuildPage(page, *sheet);
    form.Show();
    auto& items = canvas->Components();
    // The DIV is again not counted. Indexes 0 to 2 are the group's fields and 3 and 4 the loose
    // ones, and the checks below depend on that order.
    ASSERT_EQ(items.Count(), 5);
    const auto item = [&](int i) { return items.GetItem(i); };

    struct Size {
        int index, editWidth, editHeight;
    };
    // F1 has both sizes stored. F4 has no width and gets 10 beside its stored 30; F5 has no height
    // and gets 21 beside its stored 80.
    for (const Size& c : {Size{0, 60, 21}, Size{3, 10, 30}, Size{4, 80, 21}}) {
        EXPECT_EQ(item(c.index)->EditWidth(), c.editWidth) << item(c.index)->DataField;
        EXPECT_EQ(item(c.index)->EditHeight(), c.editHeight) << item(c.index)->DataField;
    }
    // right edges: the group's at 30 + its widest, the others' at 10 + theirs
    const int group = std::max({item(0)->Width(), item(1)->Width(), item(2)->Width()});
    // Taken from the built panels, since the rows store editor widths and not panel widths.
    const int loose = std::max(item(3)->Width(), item(4)->Width());
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(item(i)->Editor->Left() + item(i)->Width(), i < 3 ? 30 + group : 10 + loose) << i;

    // three panels 120, 200 and 150 wide in a group at 30 end at 230
    for (auto [i, width] : {std::pair{0, 120}, {1, 200}, {2, 150}})
        item(i)->Editor->SetBounds(item(i)->Editor->Left(), item(i)->Editor->Top(), width, item(i)->Editor->Height());
    // The widths were changed by hand, so the lefts are out of date until this call works them out
    // again.
    canvas->AlignDivs();
    // The widest panel is 200, so the common right edge is 30 + 200 = 230. The lefts follow as 230
    // - 120 = 110, 230 - 200 = 30 and 230 - 150 = 80.
    EXPECT_EQ(item(0)->Editor->Left(), 110);
    EXPECT_EQ(item(1)->Editor->Left(), 30);
    EXPECT_EQ(item(2)->Editor->Left(), 80);
    // The maximum runs over the whole page, grouped and loose fields together, and is 0 for a page
    // without records.
    EXPECT_EQ(items.MaxWidthOnPage(page), std::max(200, loose));
    EXPECT_EQ(items.MaxWidthOnPage("another page"), 0);

    // the commands: the page's records only, in collection order
    struct Command {
        const char* name;
        std::function<void()> run;
        std::function<int(int)> left, top, editWidth; // of record i; null: unchanged
    };
    // AlignRight ignores the groups and uses the page's maximum: if that is 200, a panel 120 wide
    // goes to 50 + 200 - 120 = 130. The command for another page expects no change at all, which
    // shows that the page identifier is respected.
    const std::vector<Command> commands{
        {"right edge at 50", [&] { items.AlignRight(page, 50); },
         [&](int i) { return 50 + items.MaxWidthOnPage(page) - item(i)->Width(); }, nullptr, nullptr},
        {"editor width 75", [&] { items.SetEditWidthOnPage(page, 75); }, nullptr, nullptr, [](int) { return 75; }},
        {"another page's width", [&] { items.SetEditWidthOnPage("another page", 5); }, nullptr, nullptr, nullptr},
        {"by position", [&] { items.ArrangeByPosition(); }, nullptr, [&](int i) { return item(i)->Position * 25 - 15; },
         nullptr},
    };
    // The commands run one after another on the same canvas, so their effects add up. The state is
    // recorded anew before each one, and whatever a command does not claim to change must equal
    // that record.
    for (const Command& c : commands) {
        std::vector<std::array<int, 3>> before;
        for (int i = 0; i < 5; ++i) before.push_back({item(i)->Editor->Left(), item(i)->Editor->Top(), item(i)->EditWidth()});
        c.run();
        for (int i = 0; i < 5; ++i) {
            // The expected value is worked out after the command has run, from the widths as they
            // are then.
            EXPECT_EQ(item(i)->Editor->Left(), c.left ? c.left(i) : before[i][0]) << c.name << " " << i;
            EXPECT_EQ(item(i)->Editor->Top(), c.top ? c.top(i) : before[i][1]) << c.name << " " << i;
            EXPECT_EQ(item(i)->EditWidth(), c.editWidth ? c.editWidth(i) : before[i][2]) << c.name << " " << i;
        }
    }
    // Fixed numbers check the formula in the table: 1 * 25 - 15 = 10, and 3 * 25 - 15 = 60 below.
    EXPECT_EQ(item(0)->Editor->Top(), 10); // position 1
    EXPECT_EQ(item(2)->Editor->Top(), 60); // position 3
}

} // namespace
