// Control marks over the real server in-process in the central base: a mark set from a document's page
// (department list, defaults, written and read back with apostrophes, the later one first), edited, a
// refused statement keeping the panel for a second "Готово", the literals of every field type, the card's
// list, and the take-off window with its time from the fake clock at "Сохранить" and its failure shown.

#include "CardFixture.h"

#include "modules/clientcards/documents/Tfr_SetDocToControl.h"

#include "common/documents/TmkCompMenuTree.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "os/Clock.h"
#include "os/Paths.h"
#include "rtl/DateTime.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using clientcards::Tfr_SetDocToControl;

// Runs the pages that put a document under control and take it off again, against a real database
// and a clock the tests move by hand. Choosing a department opens a pending row in the edit panel,
// "Готово" turns it into SQL, and the list is reloaded; tests then read the table directly to see
// what was stored. The card's list works on the same marks and opens the take-off window. The
// clock feeds the recorded times, so expected values follow from the start time plus the advances.
class ControlMarksTest : public clientcards::testing::CardTest {
protected:
    // The starting moment is 10:20:30 on 15 March 2024; the times expected in the tests are this
    // plus the milliseconds advanced.
    os::FakeClock clock{os::FakeClock::LocalTime(2024, 3, 15, 10, 20, 30)};
    std::unique_ptr<os::ScopedClock> scoped;
    // Plays the open document's header. It is filled in memory, so no document row is needed in
    // the database.
    data::TClientDataSet header;
    std::unique_ptr<vcl::TForm> form;
    Tfr_SetDocToControl* page = nullptr;

    // The order matters: the clock is replaced before the page exists, the departments are
    // inserted before they are loaded, and the header is filled and connected before the marks of
    // its document are read.
    void SetUp() override {
        CardTest::SetUp();
        scoped = std::make_unique<os::ScopedClock>(clock);
        Exec("update dbo.sys_db_identity set IsGlobal=1");
        // The three rows cover the deletion flag as 0, null and 1. Null counts as not deleted, so
        // two departments are expected in the list.
        Exec("insert into dbo.xum_sp_otdel (id_otdel, name_otdel, gl_isdell) values (1, N'Терапия', 0), "
             "(2, N'Хирургия', null), (3, N'Закрытое', 1)");
        header.FieldDefs().Add("DOCUM_CODE", data::TFieldType::ftString, 50);
        header.FieldDefs().Add("IDKart_P", data::TFieldType::ftString, 13);
        header.CreateDataSet();
        header.Append();
        header.FieldByName("DOCUM_CODE").SetAsString("D-1");
        header.FieldByName("IDKart_P").SetAsString("K1");
        header.Post();
        form = std::make_unique<vcl::TForm>(nullptr);
        form->SetBounds(0, 0, 1000, 600);
        page = new Tfr_SetDocToControl(form.get());
        page->SetRemoteServer(&connection);
        page->dsDoc()->SetDataSet(&header);
        // The tests expect this login to end up as author 42, shown as "Иванова И.И.".
        page->Login = "Иванова";
        form->Show();
        page->LoadDepartments();
        page->LoadControls();
    }
    // The page goes first, while the connection and the replaced clock are still there; the real
    // clock returns before the base cleans up.
    void TearDown() override {
        form.reset();
        scoped.reset();
        CardTest::TearDown();
    }
    // Selecting the node does not stand in for the click, so the handler is called explicitly. A
    // name that is not found leaves the previous selection in place, and the click then acts on
    // that one.
    void ChooseDepartment(const std::string& name) {
        for (int i = 0; i < page->Departments->Items().Count(); ++i)
            if (page->Departments->Items().Item(i)->Text() == name) page->Departments->SetSelected(page->Departments->Items().Item(i));
        page->DepartmentClick();
    }
    // A new mark of the department with the reason and comment typed, written by "Готово".
    void SetMark(const std::string& department, const std::string& reason, const std::string& comment) {
        ChooseDepartment(department);
        // Taken after the department click, which is what starts the new row that these fields
        // belong to.
        data::TClientDataSet& row = page->clEdCont();
        row.FieldByName("idotvet").SetAsInteger(43);
        row.FieldByName("prichina_put").SetAsString(reason);
        row.FieldByName("comments").SetAsString(comment);
        vcl::TInput::Click(page->btnDone);
    }
    data::TClientDataSet& Marks() {
        // One dataset serves all calls: a further call closes and refills it, so references from
        // earlier calls see the new rows and lose their position. Ordering by dtrec puts the mark
        // written last at the end.
        static data::TClientDataSet ds;
        ds.Close();
        work->OpenQuery("select * from dbo.xum_petkontrols order by dtrec", "clMarksTest", ds);
        return ds;
    }
};

TEST_F(ControlMarksTest, ANewMarkCarriesTheDocumentAndItsAuthorAndIsReadBackAsTyped) {
    // the departments not deleted, by name
    ASSERT_EQ(page->Departments->Items().Count(), 2);
    EXPECT_EQ(page->Departments->Items().Item(0)->Text(), "Терапия");
    EXPECT_EQ(page->Departments->Items().Item(1)->Text(), "Хирургия");
    // no department chosen: nothing starts
    page->Departments->SetSelected(nullptr);
    page->DepartmentClick();
    EXPECT_FALSE(page->EditPanel->Visible());

    ChooseDepartment("Хирургия");
    EXPECT_TRUE(page->EditPanel->Visible());
    // While a mark is being edited the departments are locked, so a second click cannot start
    // another row over the pending one.
    EXPECT_FALSE(page->DepartmentPanel->Enabled());
    EXPECT_FALSE(page->lcOtdel->Enabled());
    EXPECT_FALSE(page->lcAvtor->Enabled());
    data::TClientDataSet& row = page->clEdCont();
    EXPECT_EQ(row.FieldByName("idkarta").AsString(), "K1");
    EXPECT_EQ(row.FieldByName("docum_code").AsString(), "D-1");
    EXPECT_EQ(row.FieldByName("idavtor").AsInteger(), 42);
    EXPECT_EQ(row.FieldByName("id_otdel").AsInteger(), 2);
    // The two dates differ in precision: dtbeg holds the bare day, dtrec the full moment down to
    // the second.
    EXPECT_EQ(row.FieldByName("dtbeg").AsDateTime(), rtl::EncodeDate(2024, 3, 15));
    EXPECT_EQ(row.FieldByName("dtrec").AsDateTime(), rtl::EncodeDateTime(2024, 3, 15, 10, 20, 30, 0));
    EXPECT_EQ(page->lcAvtor->Text(), "Иванова И.И.");
    row.FieldByName("idotvet").SetAsInteger(43);
    row.FieldByName("prichina_put").SetAsString("Кот О'Мэлли хромает");
    // The apostrophes are already doubled in the typed text. Each must be doubled once more in the
    // literal, so '' is sent as '''' and comes back as ''. Code that took them for escaped ones
    // would store a single apostrophe.
    row.FieldByName("comments").SetAsString("Повторить ''через'' неделю");
    vcl::TInput::Click(page->btnDone);
    EXPECT_FALSE(page->EditPanel->Visible());
    EXPECT_TRUE(page->DepartmentPanel->Enabled());

    data::TClientDataSet& marks = Marks();
    ASSERT_EQ(marks.RecordCount(), 1);
    EXPECT_EQ(marks.FieldByName("prichina_put").AsString(), "Кот О'Мэлли хромает");
    EXPECT_EQ(marks.FieldByName("comments").AsString(), "Повторить ''через'' неделю");
    EXPECT_EQ(marks.FieldByName("idglobal_clinic").AsString(), kClinic);
    EXPECT_EQ(marks.FieldByName("idotvet_global_clinic").AsString(), kClinic);
    // An empty end date is what marks the control as still active.
    EXPECT_TRUE(marks.FieldByName("dtend").IsNull());
    // the page's list with the names
    data::TClientDataSet& list = page->clActivContDoc();
    ASSERT_EQ(list.RecordCount(), 1);
    EXPECT_EQ(list.FieldByName("Avtor").AsString(), "Иванова И.И.");
    EXPECT_EQ(list.FieldByName("Kontroler").AsString(), "Закрытый");
    EXPECT_EQ(list.FieldByName("name_otdel").AsString(), "Хирургия");
    EXPECT_EQ(page->DBGridEh1->ColumnCount(), 8);
}

TEST_F(ControlMarksTest, TheLaterMarkOfADayComesFirstAndAnEditIsWritten) {
    SetMark("Терапия", "первая", "");
    // Both marks begin on the same day, so the hour between them, seen in dtrec, is what tells the
    // later one apart.
    clock.AdvanceMs(60 * 60 * 1000);
    SetMark("Хирургия", "вторая", "");
    data::TClientDataSet& list = page->clActivContDoc();
    ASSERT_EQ(list.RecordCount(), 2);
    list.First();
    EXPECT_EQ(list.FieldByName("prichina_put").AsString(), "вторая");
    // This also leaves the cursor on "первая", the mark that the double click below opens.
    list.Next();
    EXPECT_EQ(list.FieldByName("prichina_put").AsString(), "первая");

    // a double click edits the selected mark
    clock.AdvanceMs(60 * 1000);
    page->GridDblClick();
    EXPECT_TRUE(page->EditPanel->Visible());
    page->clEdCont().FieldByName("prichina_put").SetAsString("первая, д'Артаньян");
    vcl::TInput::Click(page->btnDone);
    EXPECT_FALSE(page->EditPanel->Visible());
    data::TClientDataSet& marks = Marks();
    ASSERT_EQ(marks.RecordCount(), 2);
    marks.Last(); // the edited mark was written last
    EXPECT_EQ(marks.FieldByName("prichina_put").AsString(), "первая, д'Артаньян");
    // An edit renews the recorded time: 10:20:30 plus 60 minutes plus 1 minute gives 11:21:30.
    // This is also why the edited mark now sorts last.
    EXPECT_EQ(marks.FieldByName("dtrec").AsDateTime(), rtl::EncodeDateTime(2024, 3, 15, 11, 21, 30, 0));

    // "Отмена" writes nothing
    page->GridDblClick();
    page->clEdCont().FieldByName("prichina_put").SetAsString("не сохранится");
    vcl::TInput::Click(page->btnCancel);
    EXPECT_FALSE(page->EditPanel->Visible());
    // The table itself is searched, since the page's own dataset could not prove that nothing was
    // sent.
    EXPECT_EQ(Marks().Locate("prichina_put", rtl::Variant("не сохранится")), false);
}

TEST_F(ControlMarksTest, ARefusedStatementKeepsThePanelForASecondDone) {
    // the dialog's choice, in the test's own data root
    const std::string chosen = "C:\\Corvalt\\error_.sql";
    const std::filesystem::path file = os::MapPath(chosen);
    // The folder must exist before the dialog's answer is used, because opening a file for writing
    // does not create its directories.
    std::filesystem::create_directories(file.parent_path());
    {
        // The script lives in its own block so that its answers serve the failing save alone; the
        // later "Готово" must get through without any dialog.
        vcl::TDialogScript script;
        script.Answer("Ошибка выполнения скрипта. Сохранить запрос в файл?", vcl::mrYes);
        script.AnswerFiles({chosen});
        ChooseDepartment("Терапия");
        // With the card cleared, the server itself refuses the insert, so the real failure path
        // runs and not a simulated one.
        page->clEdCont().FieldByName("idkarta").Clear(); // the card is required
        page->clEdCont().FieldByName("prichina_put").SetAsString("О'Нил");
        vcl::TInput::Click(page->btnDone);
        EXPECT_EQ(script.Problems(), "");
    }
    EXPECT_TRUE(page->EditPanel->Visible());
    // The department list stays locked together with the open panel, so the refused mark cannot be
    // replaced by a new one.
    EXPECT_FALSE(page->DepartmentPanel->Enabled());
    EXPECT_EQ(Marks().RecordCount(), 0);
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // A match is possible only at position 0, so the saved file has to begin with the insert
    // statement.
    EXPECT_EQ(text.str().rfind("insert into [dbo].[xum_petkontrols] (idkontrol,", 0), 0u) << text.str();
    // The file holds the statement as it was sent: the single apostrophe of О'Нил appears doubled
    // inside the literal.
    EXPECT_NE(text.str().find("N'О''Нил'"), std::string::npos);

    // the mark mended and written by the next "Готово"
    page->clEdCont().Edit();
    page->clEdCont().FieldByName("idkarta").SetAsString("K1");
    vcl::TInput::Click(page->btnDone);
    EXPECT_FALSE(page->EditPanel->Visible());
    // One row in total: the refused attempt left nothing behind and the second one wrote the mark
    // once.
    ASSERT_EQ(Marks().RecordCount(), 1);
    EXPECT_EQ(Marks().FieldByName("prichina_put").AsString(), "О'Нил");
}

TEST(ControlFieldLiteral, EveryFieldTypeHasItsLiteral) {
    data::TClientDataSet ds;
    // A case gives a field its type and value and the exact SQL text expected. Dates use the
    // undivided yyyymmdd form, which SQL Server reads the same under any date format setting, and
    // a date without time gets midnight. Line breaks stay inside the text literal unchanged, while
    // an apostrophe is doubled.
    struct Case {
        const char* name;
        data::TFieldType type;
        std::function<void(data::TField&)> set;
        const char* literal;
    } cases[] = {
        {"b1", data::TFieldType::ftBoolean, [](data::TField& f) { f.SetAsBoolean(true); }, "1"},
        {"b0", data::TFieldType::ftBoolean, [](data::TField& f) { f.SetAsBoolean(false); }, "0"},
        {"i", data::TFieldType::ftInteger, [](data::TField& f) { f.SetAsInteger(-42); }, "-42"},
        {"s", data::TFieldType::ftSmallint, [](data::TField& f) { f.SetAsInteger(7); }, "7"},
        {"fl", data::TFieldType::ftFloat, [](data::TField& f) { f.SetAsFloat(36.6); }, "36.6"},
        {"cu", data::TFieldType::ftCurrency, [](data::TField& f) { f.SetAsFloat(1234.5); }, "1234.5"},
        {"d", data::TFieldType::ftDateTime,
         [](data::TField& f) { f.SetAsDateTime(rtl::EncodeDateTime(2024, 3, 1, 9, 5, 7, 0)); }, "'20240301 09:05:07'"},
        {"da", data::TFieldType::ftDate, [](data::TField& f) { f.SetAsDateTime(rtl::EncodeDate(2024, 3, 1)); },
         "'20240301 00:00:00'"},
        {"t", data::TFieldType::ftString, [](data::TField& f) { f.SetAsString("О'Мэлли"); }, "N'О''Мэлли'"},
        {"m", data::TFieldType::ftMemo, [](data::TField& f) { f.SetAsString("a'\r\nb"); }, "N'a''\r\nb'"},
        {"n", data::TFieldType::ftString, [](data::TField&) {}, "NULL"},
    };
    // String fields need a length, here 50; the other types are declared with size 0.
    for (const Case& c : cases) ds.FieldDefs().Add(c.name, c.type, c.type == data::TFieldType::ftString ? 50 : 0);
    ds.CreateDataSet();
    ds.Append();
    // All cases share one record. The setter of "n" does nothing, so that field stays null and
    // must give the bare word NULL, without quotes.
    for (const Case& c : cases) c.set(ds.FieldByName(c.name));
    for (const Case& c : cases) EXPECT_EQ(clientcards::ControlFieldLiteral(ds.FieldByName(c.name)), c.literal) << c.name;
}

TEST_F(ControlMarksTest, TheCardsListAndTheTakeOffAtTheMomentOfSaving) {
    SetMark("Терапия", "хромота", "");
    vcl::TForm cardForm(nullptr);
    auto* list = new clientcards::Tfr_list_ActiveControls(&cardForm);
    list->SetRemoteServer(&connection);
    // Limits the list to the card given next; the doctor's number is the one later stored as
    // having taken the mark off.
    list->CardFilter = true;
    list->IdKart = "K1";
    list->IdGlobalClinic = kClinic;
    list->IdDoctor = 42;
    list->LoadActiveControls();
    ASSERT_EQ(list->clActivCont().RecordCount(), 1);
    EXPECT_EQ(list->DBGridEh1->ColumnCount(), 10);
    {
        vcl::TDialogScript script;
        // Adding from the card's list only explains that marks are set from documents; the
        // scripted answer closes that message.
        script.Answer("Добавление карты на контроль осуществляется через документы!", vcl::mrOk);
        vcl::TInput::Click(list->btnAdd);
        EXPECT_EQ(script.Problems(), "");
    }
    // a refused take-off is shown and the window stays; the mark is then taken off at the moment of saving
    {
        vcl::TDialogScript script;
        script.Answer(vcl::mrOk); // the refusal
        int shown = 0;
        // The handler runs while the window is open, inside the click on btnTakeOff further down.
        // The counter proves that it ran exactly once; without it, checks in a handler that was
        // never called would pass unnoticed.
        script.OnModal("TForm", [&](vcl::TCustomForm& window) {
            ++shown;
            EXPECT_EQ(window.Caption(), "Снятие с контроля");
            clientcards::Tfr_tackOffControl* frame = nullptr;
            for (int i = 0; i < window.ComponentCount() && !frame; ++i)
                frame = dynamic_cast<clientcards::Tfr_tackOffControl*>(window.Components(i));
            // Inside the lambda this ends only the handler, not the whole test.
            ASSERT_NE(frame, nullptr);
            EXPECT_EQ(frame->lcAvtor->Text(), "Иванова И.И.");
            EXPECT_FALSE(frame->lcAvtor->Enabled());
            frame->clDataEdLs().Edit();
            frame->clDataEdLs().FieldByName("prichina_otm").SetAsString("Здоров, д'Артаньян");
            // The call that executes statements is refused for one click and allowed again
            // straight after, so the second save and the later queries get through.
            connection.proxy->refused.insert("as_execute");
            vcl::TInput::Click(frame->btnSave);
            connection.proxy->refused.clear();
            // A zero modal result means the window has not been asked to close, so the typed
            // reason is still there for the next attempt.
            EXPECT_EQ(window.ModalResult(), 0);
            // Moves the clock to 10:25:30 while the window stays open. The end time checked below
            // must be this one, not the 10:20:30 at which the window opened or the first save was
            // refused.
            clock.AdvanceMs(5 * 60 * 1000);
            vcl::TInput::Click(frame->btnSave);
            EXPECT_EQ(window.ModalResult(), vcl::mrOk);
        });
        vcl::TInput::Click(list->btnTakeOff);
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(script.Problems(), "");
    }
    data::TClientDataSet& marks = Marks();
    EXPECT_EQ(marks.FieldByName("dtend").AsDateTime(), rtl::EncodeDateTime(2024, 3, 15, 10, 25, 30, 0));
    EXPECT_EQ(marks.FieldByName("idavotmena").AsInteger(), 42);
    EXPECT_EQ(marks.FieldByName("prichina_otm").AsString(), "Здоров, д'Артаньян");
    // Taking the mark off fills its own reason field and must leave the reason for setting it
    // untouched.
    EXPECT_EQ(marks.FieldByName("prichina_put").AsString(), "хромота");
    // still listed, with who took it off and when
    ASSERT_EQ(list->clActivCont().RecordCount(), 1);
    EXPECT_EQ(list->clActivCont().FieldByName("avotmena").AsString(), "Иванова И.И.");
    EXPECT_FALSE(list->clActivCont().FieldByName("dtend").IsNull());
}

} // namespace
