// The category reference of working time and the hours by category, opened from the month editor,
// against the application server in-process on the reference database.

#include "common/schedule/Tfr_grafwork.h"
#include "common/schedule/Tmkrt_EditSpCategorsRSP.h"
#include "common/tests/WorkingTimeFixture.h"

#include "data/TClientDataSet.h"
#include "os/EventLoop.h"
#include "vcl/DBCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using common::Tfr_grafwork;
using common::testing::WorkingTimeTest;


// Two categories; doctor 5 works 08:00 - 14:00 on 2 February 2026 in the day category, 20:00 - 08:00 on
// the 7th in the night category and 09:00 - 12:00 on the 3rd without one, and 10:00 - 20:00 on 1 March.
class CategoryWindowsTest : public WorkingTimeTest {
protected:
    // WorkingTimeTest::SetUp has to run first, since OpenEditor and the editor, work and
    // connection members that the tests rely on come from that base fixture.
    void SetUp() override {
        WorkingTimeTest::SetUp();
        // The shift lengths all differ, so a sum shows which rows went into it: 6 hours in the day
        // category, 12 in the night one, 3 with a NULL category, and 10 on 1 March that a February
        // total must leave out.
        OpenEditor(R"(
insert into cfg_CategorRSP (idCategorRSP, NameCategorRSP, ColorCategorRSP, isDef) values
 ('C0000000-0000-4000-8000-000000000001', N'Дневная', 'clLime', 1),
 ('C0000000-0000-4000-8000-000000000002', N'Ночная', 'clBlue', 0);
insert into repl_AAV_LISTGWORK (idr, idglobal_Clinic, IDDoctor, DTBeg, DTEnd, idCategorRSP) values
 (newid(), '6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60', 5, '20260202 08:00', '20260202 14:00', 'C0000000-0000-4000-8000-000000000001'),
 (newid(), '6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60', 5, '20260207 20:00', '20260208 08:00', 'C0000000-0000-4000-8000-000000000002'),
 (newid(), '6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60', 5, '20260203 09:00', '20260203 12:00', NULL),
 (newid(), '6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60', 5, '20260301 10:00', '20260301 20:00', 'C0000000-0000-4000-8000-000000000001');
)");
    }
    // Walks the components the form owns directly and returns the first one that is a List or
    // derives from it. With no match the result is nullptr, so callers assert on it before
    // dereferencing.
    template <class List>
    static List* Find(vcl::TCustomForm& form) {
        for (int i = 0; i < form.ComponentCount(); ++i)
            if (auto* l = dynamic_cast<List*>(form.Components(i))) return l;
        return nullptr;
    }
    // "name=colour;..." of the table, by name.
    std::string Categories() {
        // A dataset of its own, filled by a new query, shows what reached the table rather than
        // what the window's datasets still hold. The ORDER BY makes the joined string comparable
        // as a whole.
        data::TClientDataSet ds;
        work->OpenQuery("select NameCategorRSP, ColorCategorRSP from cfg_CategorRSP order by NameCategorRSP",
                        "clCheckCat", ds);
        std::string out;
        for (ds.First(); !ds.Eof(); ds.Next())
            out += ds.FieldByName("NameCategorRSP").AsString() + "=" + ds.FieldByName("ColorCategorRSP").AsString() + ";";
        return out;
    }
};

// The lambda registered with OnModal does its work while the click on miCategoriesBook has the
// window open. An ASSERT inside it returns from the lambda only, so the checks after that click
// still run.
TEST_F(CategoryWindowsTest, TheReferenceInsertsAndEditsButNeverDeletes) {
    vcl::TDialogScript script;
    std::string caption;
    // The answers are used in order: clRed goes to the double click during the insert, clYellow to
    // the one during the edit. Another colour pick placed between them would shift both.
    script.AnswerColor(vcl::clRed).AnswerColor(vcl::clYellow);
    script.OnModal("frmCategorsRSP", [&](vcl::TCustomForm& form) {
        caption = form.Caption();
        auto* list = Find<common::Tmkrt_EditSpCategorsRSP>(form);
        ASSERT_NE(list, nullptr);
        auto& grid = *list->DBGridEh1;
        // The later calls index columns 1 and 2 directly, so a wrong column count has to stop the
        // handler here.
        ASSERT_EQ(grid.ColumnCount(), 3);
        EXPECT_EQ(grid.Columns(0).TitleCaption(), "По умолчанию");
        EXPECT_EQ(grid.Columns(2).TitleCaption(), "Цвет");
        // Cell colours are worked out for the current row, so the cursor must stand on Ночная for
        // clBlue to be the right answer.
        ASSERT_TRUE(list->clLoadData->Locate("NameCategorRSP", "Ночная"));
        vcl::TFont font;
        // Neither seeded category uses clFuchsia. A variable that still holds it after the call
        // shows that the handler left that cell's colour alone, which is what the name column is
        // expected to do.
        vcl::TColor colour = vcl::clFuchsia, name = vcl::clFuchsia;
        grid.OnGetCellParams(&grid, &grid.Columns(2), font, colour, 0);
        grid.OnGetCellParams(&grid, &grid.Columns(1), font, name, 0);
        EXPECT_EQ(colour, vcl::clBlue); // the colour cell shows its colour
        EXPECT_EQ(name, vcl::clFuchsia);

        // a new category: the colour picked while inserting keeps the insert
        list->RzToolButton1->Click();
        EXPECT_TRUE(list->rzEditPanel->Visible());
        ASSERT_EQ(list->clEditData->State(), data::TDataSetState::dsInsert);
        // The key is already filled in when the insert starts, before anything has been typed.
        EXPECT_FALSE(list->clEditData->FieldByName("idCategorRSP").IsNull());
        list->clEditData->FieldByName("NameCategorRSP").SetAsString("Вечерняя");
        list->EditFrame->edColor->OnDblClick(list->EditFrame->edColor);
        EXPECT_EQ(list->clEditData->State(), data::TDataSetState::dsInsert);
        // The dataset field keeps the colour as its name in text, while the edit control holds the
        // TColor value; one double click must update both.
        EXPECT_EQ(list->clEditData->FieldByName("colorCategorRSP").AsString(), "clRed");
        EXPECT_EQ(list->EditFrame->edColor->Color(), vcl::clRed);
        list->RzButton1->Click();
        EXPECT_FALSE(list->rzEditPanel->Visible());
        // Two seeded categories plus the one just saved.
        EXPECT_EQ(list->clLoadData->RecordCount(), 3);

        // an edit: the editor shows the row's colour; a picked colour puts the row into edit
        ASSERT_TRUE(list->clLoadData->Locate("NameCategorRSP", "Ночная"));
        list->RzToolButton2->Click();
        EXPECT_EQ(list->EditFrame->edColor->Color(), vcl::clBlue);
        list->EditFrame->edColor->OnDblClick(list->EditFrame->edColor);
        EXPECT_EQ(list->clEditData->State(), data::TDataSetState::dsEdit);
        list->RzButton1->Click();

        // "Удалить" deletes nothing and asks nothing
        list->RzToolButton3->Click();
        // Ends the modal state, so that the click which opened the window returns to the test
        // body.
        form.SetModalResult(vcl::mrOk);
    });
    editor->miCategoriesBook->Click();
    EXPECT_EQ(caption, "Справочник категорий времени работы");
    EXPECT_EQ(script.Problems(), "");
    // Read after the window has closed. Three rows mean that the delete button removed none,
    // Вечерняя kept the first scripted colour, and Ночная went from clBlue to clYellow.
    EXPECT_EQ(Categories(), "Вечерняя=clRed;Дневная=clLime;Ночная=clYellow;");
}

// Goes through the whole chain: add a category with only a name, select it in the editor, mark a
// day with it, then compare that day's cell with one in a coloured category.
TEST_F(CategoryWindowsTest, ACategoryWithoutAColourPaintsItsDaysInTheDefaultColour) {
    vcl::TDialogScript script;
    script.OnModal("frmCategorsRSP", [&](vcl::TCustomForm& form) {
        auto* list = Find<common::Tmkrt_EditSpCategorsRSP>(form);
        ASSERT_NE(list, nullptr);
        list->RzToolButton1->Click();
        list->clEditData->FieldByName("NameCategorRSP").SetAsString("Без цвета");
        list->RzButton1->Click();
        form.SetModalResult(vcl::mrOk);
    });
    editor->miCategoriesBook->Click();
    ASSERT_EQ(script.Problems(), "");
    // The category was added in another window, and the loop below searches the editor's own list
    // for it, so the refresh comes first.
    editor->RefreshData();
    for (int i = 0; i < editor->Categories.Count(); ++i)
        if (editor->Categories.Item(i).NameCategorRSP == "Без цвета") editor->Categories.Item(i).RadioButton->SetChecked(true);
    ASSERT_TRUE(editor->clSetkaRW->Locate("diapason_name", "08:00 - 14:00"));
    // Column 4 goes with field f4 and lies in the same row as column 2, which shows the seeded
    // shift of 2 February. The two cells therefore differ in category but not in hours.
    editor->DBGridEh1->SetSelectedIndex(4);
    int key = vcl::VK_SPACE;
    editor->DBGridEh1->OnKeyUp(editor->DBGridEh1, key, {});
    // Located again so that the checks below read this shift's row wherever the key handler left
    // the cursor.
    ASSERT_TRUE(editor->clSetkaRW->Locate("diapason_name", "08:00 - 14:00"));
    ASSERT_TRUE(editor->clSetkaRW->FieldByName("f4").AsBoolean());
    vcl::TFont font;
    vcl::TColor day = vcl::clFuchsia, lime = vcl::clFuchsia;
    editor->GridGetCellParams(editor->DBGridEh1, &editor->DBGridEh1->Columns(4), font, day, 0);
    editor->GridGetCellParams(editor->DBGridEh1, &editor->DBGridEh1->Columns(2), font, lime, 0);
    // With no colour stored, the cell must get this fallback; an untouched cell would still hold
    // clFuchsia.
    EXPECT_EQ(day, static_cast<vcl::TColor>(0x00EA777A));
    EXPECT_EQ(lime, vcl::clLime);
}

TEST_F(CategoryWindowsTest, HoursByCategoryCoverTheEditedMonthOnly) {
    vcl::TDialogScript script;
    std::string caption, rows;
    // Starts as true so that the EXPECT_FALSE below fails if the handler never reaches the
    // toolbar.
    bool toolbar = true;
    script.OnModal("frmSvodKategorsTimes", [&](vcl::TCustomForm& form) {
        caption = form.Caption();
        auto* list = Find<common::Tmkrt_SvodKategorsTimes>(form);
        ASSERT_NE(list, nullptr);
        toolbar = list->RzToolbar1->Visible();
        EXPECT_EQ(list->DBGridEh1->Columns(1).TitleCaption(), "Число часов");
        auto& ds = *list->clLoadData;
        // count_hours is read as a float and rounded to a whole number, which keeps the joined
        // text exact.
        for (ds.First(); !ds.Eof(); ds.Next())
            rows += ds.FieldByName("NameCategorRSP").AsString() + "=" + std::to_string(std::lround(ds.FieldByName("count_hours").AsFloat())) + ";";
        form.SetModalResult(vcl::mrOk);
    });
    editor->lbTotalCaption->OnDblClick(editor->lbTotalCaption);
    EXPECT_EQ(script.Problems(), "");
    EXPECT_EQ(caption, "Всего часов за месяц по категориям");
    EXPECT_FALSE(toolbar);
    // The nameless row is the shift without a category, 09:00 - 12:00. The night shift counts its
    // full 12 hours although it crosses midnight. Had 1 March been included, Дневная would show 6
    // + 10 = 16.
    EXPECT_EQ(rows, "=3;Дневная=6;Ночная=12;"); // March's day is not counted
    // The proxy's list may hold other commands too, so one command containing the fragment is
    // enough. The fragment itself must match exactly, line breaks included.
    const auto& t = connection.proxy->commandTexts;
    EXPECT_TRUE(std::any_of(t.begin(), t.end(), [](const std::string& s) {
        return s.find("set @IDDoctor=5;\r\nset @dtbeg='20260201 00:00:00.000';\r\nset @dtend='20260228 23:59:56.999';") !=
               std::string::npos;
    }));
}

} // namespace
