/*
 * Drives the base list frame through the handlers and buttons a user would reach, mostly against
 * the real server in-process and on a fixed clock. TTestList feeds a statement into the frame
 * before each load, and the fixtures build on one another: ListFrameTest owns the window and the
 * frame, ListEditTest binds the table editor to a sample table, and ListExcelExportTest intercepts
 * the creation of Excel. A load fills clLoadData, which the grid, the key selection and the
 * exports read, while edits go through clEditData and show up in the list after it is loaded
 * again. The clock has to be in place before the frame is created, because the frame takes its
 * default period from today's date. The helper tests at the end need neither server nor window.
 */
#include "common/frames/Tfr_listSystemModuls.h"
#include "common/tests/ExecutorFixture.h"

#include "com/ClassRegistry.h"
#include "com/Dispatch.h"
#include "data/TClientDataSet.h"
#include "office/Automation.h"
#include "os/Process.h"
#include "tests/support/readers/Readers.h"
#include "os/Clock.h"
#include "os/Paths.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <utility>
#include <vector>
#include "vcl/ComCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/VendorClasses.h"

namespace {

using common::Tfr_listSystemModuls;
using common::testing::ExecutorTest;

// Four rows, the last with a null key: the record numbers in the tests refer to this order, and
// row 4 serves the case of a record that can't be selected.
constexpr const char* kRows = "select 'k1' as KEYV, 'first' as NAME union all select 'k2', 'second' "
                              "union all select 'k3', 'third' union all select null, 'no key'";

// A list screen as the modules derive it: its statement filled before each load.
class TTestList : public Tfr_listSystemModuls {
public:
    using Tfr_listSystemModuls::Tfr_listSystemModuls;
    std::string statement = kRows;
    // Counts the loads, since each LoadData asks for the statement once; tests compare it to prove
    // that an action did or didn't load.
    int prepared = 0;
    // Raised only by the button handlers that a test installs itself, not by the frame's own
    // editing.
    int inserts = 0, edits = 0, deletes = 0;
    // Copies the statement anew on each load, so a test changes what the next load or refresh
    // brings just by assigning the member. An empty statement leaves the list closed.
    void PrepareLoadSQL() override {
        ++prepared;
        LoadSQL.SetText(statement);
    }
};

// The frame on a shown window, connected to the real server in-process on the reference database,
// on a fake clock.
class ListFrameTest : public ExecutorTest {
protected:
    os::FakeClock clock{os::FakeClock::LocalTime(2026, 12, 16, 10, 30)};
    // Held by pointer so that the clock can be installed after the base SetUp and taken out before
    // the base TearDown, which member lifetime alone would not give.
    std::unique_ptr<os::ScopedClock> scopedClock;
    std::unique_ptr<vcl::TForm> window;
    // Owned by the window; it dangles once TearDown has reset the window.
    TTestList* list = nullptr;

    // The fake clock goes in before the frame is made, because the constructor sets DateBegin and
    // DateEnd to today. Server and provider name must be set before the first LoadData, which the
    // tests call themselves.
    void SetUp() override {
        ExecutorTest::SetUp();
        scopedClock = std::make_unique<os::ScopedClock>(clock);
        window = std::make_unique<vcl::TForm>(nullptr);
        list = new TTestList(window.get());
        list->RemoteServer = &connection;
        list->LoadProviderName = "clListTest";
        window->Show();
    }
    // The window goes first and takes the frame with it, while the clock and the connection the
    // frame points to still exist.
    void TearDown() override {
        window.reset();
        scopedClock.reset();
        ExecutorTest::TearDown();
    }
    // Calls the grid's handler directly, so neither focus nor a window message is needed; a shift
    // of 0 means no modifier.
    void Key(int key, vcl::TShiftState shift) { list->GridKeyUp(list->DBGridEh1, key, shift); }
    // Passes white in and returns what the handler made of it, so white means that the current
    // record is not coloured. No column is given, as the colour depends on the record.
    vcl::TColor Background() {
        vcl::TColor bg = vcl::clWhite;
        vcl::TFont font;
        list->GridGetCellParams(list->DBGridEh1, nullptr, font, bg, 0);
        return bg;
    }
    std::string Pane() const { return list->rzStatPanelCountRecords->Text(); }
    // Loads the statement into the list "Клиенты" with the columns (field, caption) the exports read.
    void LoadForExport(const std::string& statement, const std::vector<std::pair<std::string, std::string>>& columns) {
        // The columns are rebuilt after the load so that the exports see exactly the given set and
        // order, including a column whose field the statement lacks. A "|" in a caption separates
        // header levels, and the list caption becomes the title on the sheet.
        list->statement = statement;
        list->LoadData();
        list->SetListCaption("Клиенты");
        list->DBGridEh1->ClearColumns();
        for (const auto& [field, caption] : columns) list->DBGridEh1->AddColumn(field).SetTitleCaption(caption);
    }
};

TEST_F(ListFrameTest, CreateSizesTheOwnerAndSetsTheDefaults) {
    // the designed 800 x 500 with room for the borders; the frame then fills the client area
    EXPECT_EQ(window->Width(), 800 + 20);
    EXPECT_EQ(window->Height(), 500 + 30);
    EXPECT_EQ(list->Width(), window->ClientWidth());
    // Compared exactly, because both dates are whole days without a time of day.
    EXPECT_EQ(list->DateBegin.Value(), rtl::Date().Value());
    EXPECT_EQ(list->DateEnd.Value(), rtl::Date().Value());
    EXPECT_EQ(list->SelectColor, static_cast<vcl::TColor>(0xFFC993));
    // The insert button is there from the start, while the period button, the filter button and
    // the status bar stay hidden until a screen asks for them.
    EXPECT_TRUE(list->RzToolButton1->Visible());
    EXPECT_FALSE(list->RzToolButton4->Visible());
    EXPECT_FALSE(list->rzBtnFilter->Visible());
    EXPECT_FALSE(list->RzToolButton5->Visible());
    EXPECT_FALSE(list->StatusBar1->Visible());
    EXPECT_EQ(list->DBGridEh1->RowLines(), 2);
    // One call sets both the caption of the owning window and the list caption that the exports
    // print.
    list->SetCaption("Справочник");
    EXPECT_EQ(window->Caption(), "Справочник");
    EXPECT_EQ(list->ListCaption(), "Справочник");
}

TEST_F(ListFrameTest, LoadsThroughTheServerAndAnEmptyStatementLeavesTheListClosed) {
    list->LoadData();
    EXPECT_EQ(list->prepared, 1);
    ASSERT_TRUE(list->clLoadData->Active());
    EXPECT_EQ(list->clLoadData->RecordCount(), 4);
    EXPECT_EQ(list->DBGridEh1->DataSet(), list->clLoadData);
    EXPECT_EQ(list->DBGridEh1->Color(), static_cast<vcl::TColor>(0x5C5C5C));

    // The list is open from the first load, so this also checks that an empty statement closes it
    // instead of leaving the old rows on show.
    list->statement.clear();
    vcl::TDialogScript none; // nothing may be asked
    list->LoadData();
    EXPECT_FALSE(list->clLoadData->Active());
    EXPECT_TRUE(none.Shown().empty());
}

TEST_F(ListFrameTest, AFailingStatementOffersTheCollectedError) {
    list->statement = "select * from dbo.no_such_table_here";
    vcl::TDialogScript script;
    // The single answer declines to see the error text, so exactly one box is expected and the
    // list stays closed.
    script.Answer(vcl::mrNo);
    list->LoadData();
    EXPECT_FALSE(list->clLoadData->Active());
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_NE(script.Texts()[0].find("Ошибка выполнения запроса"), std::string::npos);
}

TEST_F(ListFrameTest, RefreshKeepsTheRecordNumberOrTheNewLastRowAndShowsTheCount) {
    list->SetShowStatusBar(true);
    list->LoadData();
    // The number is kept, not the key: after the refresh the cursor is on record 3 of 4 again.
    list->clLoadData->SetRecNo(3);
    list->RefreshData();
    EXPECT_EQ(list->clLoadData->RecNo(), 3);
    EXPECT_EQ(Pane(), "4 записей");

    // Record 4 is gone when the new statement returns two rows, so the cursor falls back to the
    // last one, record 2.
    list->clLoadData->SetRecNo(4);
    list->statement = "select 'k1' as KEYV, 'first' as NAME union all select 'k2', 'second'";
    list->RefreshData();
    EXPECT_EQ(list->clLoadData->RecNo(), 2);
    EXPECT_EQ(Pane(), "2 записей");
}

TEST_F(ListFrameTest, SelectionByKeysTogglesAndColoursOnlyWithAKeyField) {
    list->LoadData();
    list->clLoadData->SetRecNo(1);
    // without a key field nothing is coloured, whatever the list holds
    list->SelectedKeys.Add("k1");
    EXPECT_EQ(Background(), vcl::clWhite);
    list->SelectedKeys.Clear();

    // Names the field whose value is stored for a selected row; from here on keys are collected
    // and rows are coloured.
    list->SelectKeyField = "KEYV";
    Key(vcl::VK_SPACE, vcl::ssCtrl);
    EXPECT_EQ(list->SelectedKeys.ToVector(), std::vector<std::string>{"k1"});
    EXPECT_EQ(Pane(), "Выбрано:1");
    EXPECT_EQ(Background(), static_cast<vcl::TColor>(0xFFC993));

    // Ctrl with another modifier, or a key alone, selects nothing
    list->clLoadData->SetRecNo(2);
    // The modifier has to be Ctrl and nothing else. Ctrl+Shift+Enter and a bare Space both leave
    // the one selected key alone, so record 2 stays white.
    Key(vcl::VK_RETURN, vcl::ssCtrl | vcl::ssShift);
    Key(vcl::VK_SPACE, 0);
    EXPECT_EQ(list->SelectedKeys.Count(), 1);
    EXPECT_EQ(Background(), vcl::clWhite);
    Key(vcl::VK_RETURN, vcl::ssCtrl);
    EXPECT_EQ(list->SelectedKeys.Count(), 2);

    // the same row twice leaves the list as before
    Key(vcl::VK_RETURN, vcl::ssCtrl);
    Key(vcl::VK_RETURN, vcl::ssCtrl);
    EXPECT_EQ(list->SelectedKeys.Count(), 2);

    // a row without a key value is never coloured
    list->clLoadData->SetRecNo(4);
    // The null key of row 4 reads as an empty text and would match this entry, so a comparison of
    // texts alone would colour the row.
    list->SelectedKeys.Add("");
    EXPECT_EQ(Background(), vcl::clWhite);

    // Ctrl+click of the left button toggles too
    list->clLoadData->SetRecNo(3);
    list->GridMouseUp(list->DBGridEh1, vcl::mbLeft, vcl::ssCtrl, 5, 5);
    EXPECT_GE(list->SelectedKeys.IndexOf("k3"), 0);

    // Escape empties the whole list at once, including the empty key added by hand above.
    Key(vcl::VK_ESCAPE, 0);
    EXPECT_EQ(list->SelectedKeys.Count(), 0);
}

TEST_F(ListFrameTest, EditKeysClickTheButtonsThroughTheirCurrentHandlers) {
    // The handlers are replaced after the frame was built. The keys must press the buttons and so
    // reach whatever handler is set at that moment, as derived screens put their own there.
    list->RzToolButton1->OnClick = [this](vcl::TObject*) { ++list->inserts; };
    list->RzToolButton2->OnClick = [this](vcl::TObject*) { ++list->edits; };
    list->RzToolButton3->OnClick = [this](vcl::TObject*) { ++list->deletes; };
    Key(vcl::VK_INSERT, 0);
    Key(vcl::VK_F2, 0);
    // F2 is pressed twice so that the counts differ (1, 2, 1) and a mix-up with the edit button
    // would show.
    Key(vcl::VK_F2, 0);
    Key(vcl::VK_DELETE, 0);
    EXPECT_EQ(list->inserts, 1);
    EXPECT_EQ(list->edits, 2);
    EXPECT_EQ(list->deletes, 1);
}

TEST_F(ListFrameTest, PeriodPanelStoresTypedDatesAndLoadsOnlyOnOk) {
    list->LoadData();
    // The panel must not load while dates are typed or on Cancel, so later counts are compared
    // with this one.
    const int loads = list->prepared;
    list->RzToolButton4->Click();
    EXPECT_TRUE(list->rzCalendarSee->Visible());
    // Grid and toolbar are locked while the panel is open, so the list can't be changed under it.
    EXPECT_FALSE(list->DBGridEh1->Enabled());
    EXPECT_FALSE(list->RzToolbar1->Enabled());

    const rtl::TDateTime first = rtl::EncodeDate(2026, 12, 1);
    // Noon of 1 December is typed, and only the whole day is stored. It is stored at once, before
    // OK, but nothing is loaded.
    list->cxDateEdit1->SetDateTime(rtl::TDateTime(first.Value() + 0.5));
    EXPECT_EQ(list->DateBegin.Value(), first.Value());
    EXPECT_EQ(list->prepared, loads);

    // Cancel closes the panel without taking back the date already typed.
    list->rzCalendarCancel->Click();
    EXPECT_FALSE(list->rzCalendarSee->Visible());
    EXPECT_TRUE(list->DBGridEh1->Enabled());
    EXPECT_EQ(list->DateBegin.Value(), first.Value());

    // with times the editors are narrow and OK adds the times of day
    list->SetShowTime(true);
    EXPECT_EQ(list->cxDateEdit1->Width(), 105);
    EXPECT_TRUE(list->cxTimeEdit2->Visible());
    list->cxTimeEdit1->SetTime(rtl::EncodeTime(8, 0, 0, 0));
    list->cxTimeEdit2->SetTime(rtl::EncodeTime(20, 0, 0, 0));
    list->RzToolButton4->Click();
    list->rzCalendarOk->Click();
    EXPECT_EQ(list->prepared, loads + 1);
    // A day counts as 1, so 8:00 adds 8/24 to the stored date and 20:00 adds 20/24 to today. The
    // comparison is approximate because these fractions are not exact in binary.
    EXPECT_DOUBLE_EQ(list->DateBegin.Value(), first.Value() + 8.0 / 24);
    EXPECT_DOUBLE_EQ(list->DateEnd.Value(), rtl::Date().Value() + 20.0 / 24);
    list->SetShowTime(false);
    EXPECT_EQ(list->cxDateEdit2->Width(), 193);
    EXPECT_FALSE(list->cxTimeEdit1->Visible());
}

TEST_F(ListFrameTest, PanelsAreMovedAndSizedByTheWindowSystemCommands) {
    // Goes through all messages the panel has got and keeps the last system command. Earlier
    // commands stay recorded on the same panel, so the first match would be a stale one; 0 means
    // there was none.
    auto last = [](vcl::TControl* panel) -> std::intptr_t {
        std::intptr_t out = 0;
        for (const auto& m : panel->Messages())
            if (m.Msg == vcl::WM_SYSCOMMAND) out = m.WParam;
        return out;
    };
    struct Case {
        void (Tfr_listSystemModuls::*op)();
        unsigned command;
    } cases[] = {
        {&Tfr_listSystemModuls::DragEditPanel, vcl::SC_DRAGMOVE},
        {&Tfr_listSystemModuls::ResizeEditPanel, vcl::SC_SIZE_BOTTOMRIGHT},
        {&Tfr_listSystemModuls::DragFilterPanel, vcl::SC_DRAGMOVE},
        {&Tfr_listSystemModuls::ResizeFilterPanel, vcl::SC_SIZE_BOTTOMRIGHT},
    };
    // Runs parallel to the cases above: entry i is the panel that operation i has to move or size,
    // so both lists must be changed together.
    vcl::TControl* panels[] = {list->rzEditPanel, list->rzEditPanel, list->rzFilterPanel, list->rzFilterPanel};
    for (int i = 0; i < 4; ++i) {
        (list->*cases[i].op)();
        EXPECT_EQ(last(panels[i]), static_cast<std::intptr_t>(cases[i].command)) << i;
    }
    // the caption bar's press moves the panel, the button bar's sizes it
    list->rzFilterCaption->OnMouseDown(list->rzFilterCaption, vcl::mbLeft, vcl::ssLeft, 3, 3);
    EXPECT_EQ(last(list->rzFilterPanel), static_cast<std::intptr_t>(vcl::SC_DRAGMOVE));
    list->RzPanel1->OnMouseDown(list->RzPanel1, vcl::mbLeft, vcl::ssLeft, 3, 3);
    EXPECT_EQ(last(list->rzEditPanel), static_cast<std::intptr_t>(vcl::SC_SIZE_BOTTOMRIGHT));

    list->SetFilterPanelSize(320, 100);
    // The size given is that of the free area: the height grows by the caption bar and the button
    // bar, the width is taken as it is.
    EXPECT_EQ(list->rzFilterPanel->Width(), 320);
    EXPECT_EQ(list->rzFilterPanel->Height(), list->rzFilterCaption->Height() + list->RzPanel8->Height() + 100);
    list->rzBtnFilter->Click();
    EXPECT_TRUE(list->rzFilterPanel->Visible());
    list->rzSetFilter->Click();
    EXPECT_FALSE(list->rzFilterPanel->Visible());
}

// The row editor over dbo.cl_list_sample, bound to the toolbar as the table editor.
class ListEditTest : public ListFrameTest {
protected:
    // Table and key field are named before UseTableEditor binds the toolbar to them. Ordering by
    // name makes the list predictable and lets a renamed row change its place.
    void SetUp() override {
        ListFrameTest::SetUp();
        list->statement = "select id_item, name_item, note_item from dbo.cl_list_sample order by name_item";
        list->TableName = "cl_list_sample";
        list->KeyFieldName = "id_item";
        list->UseTableEditor();
        list->LoadData();
    }
    void Click(vcl::TControl* button) { button->Click(); }
    // Writes to the edit data set, not to a bound editor, so the insert or edit button must have
    // been clicked before.
    void Set(const char* field, const char* value) { list->clEditData->FieldByName(field).SetAsString(value); }
    // Walks the list to its end and leaves the cursor there. Tests therefore call First() again
    // before they edit or delete a row.
    std::string Names() {
        std::string names;
        for (list->clLoadData->First(); !list->clLoadData->Eof(); list->clLoadData->Next())
            names += list->clLoadData->FieldByName("name_item").AsString() + ";";
        return names;
    }
    // The whole way of the user: the insert button opens the panel, the fields are set, and the
    // panel's save button writes the row and reloads the list.
    void Insert(const char* name, const char* note) {
        Click(list->RzToolButton1);
        Set("name_item", name);
        Set("note_item", note);
        Click(list->RzButton1);
    }
};

TEST_F(ListEditTest, TableEditorInsertsEditsAndDeletesThroughTheTableProcedures) {
    vcl::TDialogScript none;
    Click(list->RzToolButton1);
    EXPECT_TRUE(list->rzEditPanel->Visible());
    EXPECT_FALSE(list->DBGridEh1->Enabled());
    EXPECT_EQ(list->rzLabelEdPan1->Caption(), "Вставка");
    // The provider name is "cl" put before the table name, hence the doubled letters.
    EXPECT_EQ(list->EditProviderName, "clcl_list_sample");
    ASSERT_EQ(list->clEditData->State(), data::TDataSetState::dsInsert);
    // The key is already filled when the panel opens; the test never sets it.
    EXPECT_FALSE(list->clEditData->FieldByName("id_item").IsNull());
    Set("name_item", "Beta");
    Click(list->RzButton1);
    EXPECT_FALSE(list->rzEditPanel->Visible());
    EXPECT_TRUE(list->DBGridEh1->Enabled());
    // The apostrophe has to survive the way to the server and back; it is read again when the row
    // is edited below.
    Insert("Alpha", "note's");
    EXPECT_EQ(Names(), "Alpha;Beta;");
    EXPECT_TRUE(none.Shown().empty()) << none.Problems();

    list->clLoadData->First(); // Alpha
    Click(list->RzToolButton2);
    EXPECT_EQ(list->rzLabelEdPan1->Caption(), "Редактирование");
    ASSERT_EQ(list->clEditData->State(), data::TDataSetState::dsEdit);
    EXPECT_EQ(list->clEditData->FieldByName("note_item").AsString(), "note's");
    // Renaming Alpha to Gamma moves it behind Beta, which shows that the list was read again after
    // the save.
    Set("name_item", "Gamma");
    Click(list->RzButton1);
    EXPECT_EQ(Names(), "Beta;Gamma;");

    // "Отмена" drops the change
    list->clLoadData->First();
    Click(list->RzToolButton2);
    Set("name_item", "Zeta");
    Click(list->RzButton2);
    EXPECT_FALSE(list->rzEditPanel->Visible());
    EXPECT_EQ(list->clEditData->State(), data::TDataSetState::dsBrowse);
    // Loads once more, so that the names come from the server and not from rows that the list
    // still held.
    list->LoadData();
    EXPECT_EQ(Names(), "Beta;Gamma;");

    vcl::TDialogScript script;
    // The first question is declined and the row stays; the second is accepted and removes Beta.
    // Two questions in all means that a successful delete shows nothing more.
    script.Answer(vcl::mrNo).Answer(vcl::mrYes);
    list->clLoadData->First(); // Beta
    Click(list->RzToolButton3);
    EXPECT_EQ(Names(), "Beta;Gamma;");
    list->clLoadData->First();
    Click(list->RzToolButton3);
    EXPECT_EQ(Names(), "Gamma;");
    ASSERT_EQ(script.Texts().size(), 2u);
    EXPECT_EQ(script.Texts()[1], "Вы действительно хотите удалить запись?");
    EXPECT_EQ(script.Problems(), "");
}

TEST_F(ListEditTest, DeletesAskNothingWithoutAKeyAndARefusedDeleteIsOffered) {
    Insert("Kept", "locked");
    vcl::TDialogScript script;
    // The user agrees, the server refuses to delete this row, and the frame offers the error text.
    // The row must still be in the list afterwards.
    script.Answer("Вы действительно", vcl::mrYes).Answer("Ошибка выполнения запроса", vcl::mrNo);
    Click(list->RzToolButton3);
    EXPECT_EQ(Names(), "Kept;");
    EXPECT_EQ(script.Problems(), "");

    // the frame's own editor: a null key asks nothing, and nothing at all with the edit buttons off
    list->statement = "select cast(null as uniqueidentifier) as id_item, 'x' as name_item";
    list->LoadData();
    vcl::TDialogScript none;
    list->EditRecord(3);
    list->EditTableRecord(3);
    list->EditTableRecord(2);
    list->SetShowEditButtons(false);
    list->EditRecord(1);
    EXPECT_FALSE(list->rzEditPanel->Visible());
    EXPECT_TRUE(none.Shown().empty());
}

TEST_F(ListEditTest, RequiredFieldsColourEveryEmptyEditorAndAFailedEditIsWrittenOnTheNextSave) {
    // The window owns the three editors and frees them. They are bound to no data set here; the
    // frame knows them only through the EditFields entries below.
    auto* nameEdit = new vcl::TcxDBTextEdit(window.get());
    auto* noteEdit = new vcl::TcxDBLookupComboBox(window.get());
    auto* other = new vcl::TcxDBTextEdit(window.get());
    const vcl::TColor normal = nameEdit->Color();
    struct Item {
        const char* field;
        const char* cls;
        vcl::TControl* editor;
    };
    // Each entry ties a field to its editor and names the editor's class in text. The last case of
    // this test shows that the class decides whether an empty field gets coloured.
    for (const Item& it : {Item{"name_item", "TcxDBTextEdit", nameEdit}, Item{"note_item", "TcxDBLookupComboBox", noteEdit}}) {
        auto* item = list->EditFields.Add();
        item->SetFieldName(it.field);
        item->SetControlClassName(it.cls);
        item->SetControl(it.editor);
    }
    list->CheckRequired = true;

    // insert: nothing is said, the row stays in insert state and both editors turn red at once
    vcl::TDialogScript none;
    Click(list->RzToolButton1);
    Click(list->RzButton1);
    // The refused save leaves the inserted row open, so filling in the fields and saving again is
    // enough; no second insert is needed.
    EXPECT_EQ(list->clEditData->State(), data::TDataSetState::dsInsert);
    EXPECT_EQ(nameEdit->Color(), vcl::clRed);
    EXPECT_EQ(noteEdit->Color(), vcl::clRed);
    EXPECT_TRUE(list->rzEditPanel->Visible());
    EXPECT_TRUE(none.Shown().empty());
    Set("name_item", "Row");
    Set("note_item", "n");
    Click(list->RzButton1);
    EXPECT_EQ(Names(), "Row;");

    // edit: the box, the panel stays, and the row stays in edit state so that the next save writes it
    {
        vcl::TDialogScript script;
        // One answer for each of the two refused saves; unlike an insert, an edit reports the
        // empty fields in a box.
        script.Answer(vcl::mrOk).Answer(vcl::mrOk);
        Click(list->RzToolButton2);
        // The editors are still red from the refused insert, so here the state and the box tell of
        // the refusal, not the colour.
        list->clEditData->FieldByName("note_item").Clear();
        Click(list->RzButton1);
        EXPECT_TRUE(list->rzEditPanel->Visible());
        EXPECT_EQ(list->clEditData->State(), data::TDataSetState::dsEdit);
        Click(list->RzButton1); // unchanged: checked again, refused again
        EXPECT_EQ(list->clEditData->State(), data::TDataSetState::dsEdit);
        EXPECT_EQ(script.Texts(),
                  (std::vector<std::string>{"Имеются  незаполненные поля!", "Имеются  незаполненные поля!"}));
    }
    vcl::TDialogScript debug;
    debug.Answer(vcl::mrOk).Answer(vcl::mrOk);
    Set("note_item", "filled");
    Set("name_item", "Edited");
    // Turned on just before the save, so that the box shows the statement of this one update and
    // not those of earlier steps.
    list->DebugSQL = true;
    Click(list->RzButton1);
    EXPECT_FALSE(list->rzEditPanel->Visible());
    EXPECT_EQ(Names(), "Edited;");
    ASSERT_EQ(debug.Texts().size(), 1u);
    // rfind with position 0 is a test for the beginning of the text. The procedure name expected
    // after it ends in the table name.
    EXPECT_EQ(debug.Texts()[0].rfind("Откладка:\r", 0), 0u);
    EXPECT_NE(debug.Texts()[0].find("pr_cl_tab_upd_cl_list_sample"), std::string::npos);

    // an editor of another class fails the check without colouring; the frame never resets colours
    auto* third = list->EditFields.Add();
    third->SetFieldName("no_such_field");
    third->SetControlClassName("TcxDBMemo");
    third->SetControl(other);
    Click(list->RzToolButton2);
    EXPECT_FALSE(list->CheckRequiredFields());
    EXPECT_EQ(other->Color(), normal);
    EXPECT_EQ(nameEdit->Color(), vcl::clRed);
}

TEST_F(ListFrameTest, EditPanelSizeAndCentre) {
    list->SetEditPanelSize(300, 100);
    EXPECT_EQ(list->rzEditPanel->Width(), 300);
    // As with the filter panel, the height given is the free area, to which the button bar and the
    // caption are added.
    EXPECT_EQ(list->rzEditPanel->Height(), list->RzPanel1->Height() + list->rzEditCaption->Height() + 100);
    list->CenterEditPanel();
    // Half of the remaining width on each side: a frame 800 wide would put the panel at 250.
    EXPECT_EQ(list->rzEditPanel->Left(), (list->Width() - 300) / 2);
    // The panel is now 10 wider than the frame and also higher, so centring would give a left edge
    // of -5. It is placed at 20, 20 instead, which keeps its caption within reach.
    list->SetEditPanelSize(list->Width() + 10, list->Height());
    list->CenterEditPanel();
    EXPECT_EQ(list->rzEditPanel->Left(), 20);
    EXPECT_EQ(list->rzEditPanel->Top(), 20);
}

TEST_F(ListFrameTest, JsonExportPassesTheStatementWithQuotesFourfoldAndQualifiesDboOutsideLiterals) {
    // only passed on, never run here
    list->LoadSQL.SetText("select N'it''s dbo.x' as t, \"q\\\" from dbo.sys_db_identity");
    const std::string db = work->GetDBNameID();
    ASSERT_FALSE(db.empty());
    os::ForceDirectories("C:\\corvalt\\out");
    const std::string file = "C:\\corvalt\\out\\list.json";
    vcl::TDialogScript script;
    script.AnswerFiles({file});
    list->miExportJSON->Click();
    EXPECT_EQ(script.Problems(), "");
    // The dialog returns a Windows path, which MapPath turns into the place where the file really
    // lies. Binary mode keeps the bytes as written.
    std::ifstream in(os::MapPath(file), std::ios::binary);
    const std::string json((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // the procedure got every quote doubled (fourfold in the batch's literal), the literal's " dbo."
    // untouched and the statement's own one qualified
    EXPECT_EQ(json.rfind("{\"query\":\"select N''it''''s dbo.x'' as t, \\\"q\\\\\\\" from " + db +
                             ".dbo.sys_db_identity",
                         0),
              0u)
        << json;
    // The statement is the last value, so the file must end by closing the string and the object.
    EXPECT_EQ(json.substr(json.size() - 2), "\"}");

    // a cancelled dialog writes nothing
    std::filesystem::remove(os::MapPath(file));
    vcl::TDialogScript cancel;
    // No file chosen. The earlier file was removed just before, so one that exists afterwards
    // could only come from this click.
    cancel.AnswerFiles({});
    list->miExportJSON->Click();
    EXPECT_FALSE(std::filesystem::exists(os::MapPath(file)));
}

// Excel is kept when the export starts it, so that the test saves the workbook and reads the file back.
class ListExcelExportTest : public ListFrameTest {
protected:
    // The registration as it was found, put back in TearDown. It stays empty if SetUp stops before
    // the lookup.
    std::optional<com::ClassInfo> excelClass;
    com::DispatchPtr excel;
    os::DesktopHandler previousDesktop;

    void SetUp() override {
        ListFrameTest::SetUp();
        office::RegisterAutomationClasses();
        excelClass = com::ClassRegistry::Default().Find("Excel.Application");
        ASSERT_TRUE(excelClass);
        com::ClassInfo keeping = *excelClass;
        // Wraps the original factory: the object is made as usual, kept in the member and handed
        // on, so test and export share one Excel. The old factory is captured by value, because
        // this assignment overwrites the one in the copy.
        keeping.factory = [this, make = excelClass->factory] { return excel = make(); };
        com::ClassRegistry::Default().Register(std::move(keeping));
        // Requests to open something on the desktop are answered with success and go no further.
        previousDesktop = os::SetDesktopHandler([](const std::string&) { return true; });
    }
    // Runs even when SetUp has failed, hence the checks. The class goes back first, since the
    // wrapping factory points to this fixture; Excel is told to quit before the last reference is
    // dropped, and the base comes down last.
    void TearDown() override {
        if (excelClass) com::ClassRegistry::Default().Register(*excelClass);
        if (excel) excel->Call("Quit");
        excel.reset();
        os::SetDesktopHandler(previousDesktop);
        ListFrameTest::TearDown();
    }
};

TEST_F(ListExcelExportTest, WorkbookHoldsMergedHeadersTheRowsInOneBlockAndTheFooterSums) {
    // Column 2 and 3 share the upper caption "Клиент", and the fourth column names a field that
    // the statement doesn't return.
    LoadForExport("select 'k1' as KEYV, N'Барсик' as NAME, 10 as QTY union all select 'k2', N'Мурка', 5 "
                  "union all select 'k3', N'Шарик', 2",
                  {{"KEYV", "Номер"}, {"NAME", "Клиент|Имя"}, {"QTY", "Клиент|Количество"}, {"NO_SUCH_FIELD", "Прочее"}});
    auto* grid = list->DBGridEh1;
    grid->SetFooterRowCount(1);
    vcl::TColumnFooterEh text, sum;
    text.ValueType = vcl::fvtStaticText;
    text.Value = "Итого:";
    sum.ValueType = vcl::fvtSum;
    // A fixed text under the first column and a sum under the third; the other two columns have no
    // footer and stay blank in that row.
    grid->Columns(0).SetFooter(0, text);
    grid->Columns(2).SetFooter(0, sum);

    vcl::TDialogScript none; // the array write succeeds: nothing is shown
    list->miExportExcel->Click();
    EXPECT_TRUE(none.Shown().empty()) << none.Problems();
    ASSERT_TRUE(excel) << "the export started Excel";
    EXPECT_TRUE(excel->Get("Visible").AsBoolean());
    EXPECT_FALSE(excel->Get("EnableEvents").AsBoolean());
    // The export leaves the workbook open and unsaved, so the test takes it from the kept Excel
    // and saves it itself.
    auto book = std::dynamic_pointer_cast<com::IDispatchObject>(excel->Get("ActiveWorkbook").AsDispatch());
    ASSERT_TRUE(book);
    os::ForceDirectories("C:\\corvalt\\out");
    book->Call("SaveAs", {std::string("C:\\corvalt\\out\\list.xlsx")});
    const auto file = os::MapPath("C:\\corvalt\\out\\list.xlsx");
    ASSERT_TRUE(std::filesystem::exists(file));

    CORVALT_REQUIRE_PYTHON_MODULE("openpyxl");
    // The file is read back by another library than the one that wrote it. Cells covered by a
    // merge come out empty, which is why the header row reads "Клиент;;" and the merged ranges are
    // printed separately.
    const auto r = ::test::Python(
        "import openpyxl, sys\n"
        "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
        "print(ws['A1'].value, ws['A1'].font.sz)\n"
        "for row in ws.iter_rows(min_row=10, max_row=16, values_only=True):\n"
        "    print(';'.join('' if v is None else str(v) for v in row))\n"
        "print(' '.join(sorted(str(m) for m in ws.merged_cells.ranges)))\n"
        "h = ws['B10']\n"
        "print(h.font.name, h.font.sz, h.font.b, h.fill.fgColor.indexed, h.alignment.horizontal,\n"
        "      h.alignment.vertical, h.alignment.wrap_text, h.border.left.style, h.border.top.style)\n"
        "print(ws['D13'].border.bottom.style, ws['A14'].border.right.style, ws['C16'].fill.fgColor.indexed,\n"
        "      ws['D16'].border.top.style, ws['A15'].border.left.style)\n",
        {file.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    // The title is in row 1. Two caption levels fill rows 10 and 11, the three records rows 12 to
    // 14, row 15 stays empty and the footer is in row 16. The quantity is the third column, hence
    // the formula over C12:C14, which comes to 10 + 5 + 2 = 17.
    EXPECT_EQ(r.out, "Клиенты 24.0\n"
                     "Номер;Клиент;;Прочее\n"
                     ";Имя;Количество;\n"
                     "k1;Барсик;10;err\n"
                     "k2;Мурка;5;err\n"
                     "k3;Шарик;2;err\n"
                     ";;;\n"
                     "Итого:;;=SUM(C12:C14);\n"
                     "A10:A11 B10:C10 D10:D11\n"
                     "Calibru 8.0 True 44 center center True thin thin\n"
                     "thin thin 43 thin None\n")
        << "equal neighbours merged across, a caption without a level below merged down, a missing field "
           "as err, the sum over the rows with one empty row between, the colour indexes 37 and 36";
}

TEST_F(ListFrameTest, CalcSheetHoldsTheWholeCaptionsAndTheRowsUnderThem) {
    LoadForExport("select 'k1' as KEYV, N'Барсик' as NAME union all select 'k2', N'Мурка'",
                  {{"KEYV", "Номер"}, {"NAME", "Клиент|Имя"}, {"NO_SUCH_FIELD", "Прочее"}});
    office::RegisterAutomationClasses();
    std::vector<std::string> shown;
    // Records the path of the sheet that is handed to the desktop; that path is the only way for
    // the test to find the file.
    auto previous = os::SetDesktopHandler([&](const std::string& target) {
        shown.push_back(target);
        return true;
    });
    vcl::TDialogScript script;
    // The message about connecting is accepted without a scripted answer but still recorded, so a
    // failure message would show up in the comparison below.
    script.SetAcceptPlainMessages(true);
    list->miExportCalc->Click();
    // Put back before the first assertion that can leave the test, since the handler refers to
    // local variables.
    os::SetDesktopHandler(previous);
    EXPECT_EQ(script.Texts(), std::vector<std::string>{"Подключение к OpenOffice"}) << "and no failure";
    ASSERT_EQ(shown.size(), 1u) << "the sheet stays open to the user";

    CORVALT_REQUIRE_PROGRAM("soffice");
    const auto sheets = ::test::SofficeSheetsAsCsv(shown[0], std::filesystem::path(shown[0]).parent_path() / "csv");
    ASSERT_EQ(sheets.size(), 1u);
    const auto rows = ::test::ParseCsv(sheets.begin()->second);
    ASSERT_GE(rows.size(), 13u);
    // Rows count from 0 here, so the title is in sheet row 2, the captions in row 11 and the
    // records below them, all starting in the second column. Unlike the Excel export, the caption
    // "Клиент|Имя" stays whole in one cell.
    EXPECT_EQ(rows[1], (std::vector<std::string>{"", "Клиенты", "", ""}));
    EXPECT_EQ(rows[10], (std::vector<std::string>{"", "Номер", "Клиент|Имя", "Прочее"}));
    EXPECT_EQ(rows[11], (std::vector<std::string>{"", "k1", "Барсик", "err"}));
    EXPECT_EQ(rows[12], (std::vector<std::string>{"", "k2", "Мурка", "err"}));
}

TEST(ListFrameHelpers, ColumnLetters) {
    // Letters count from 1 and have no zero: 26 is "Z" and 27 starts again with "AA". 52 is 1 * 26
    // + 26, so "AZ", and 702 is 26 * 26 + 26, so "ZZ", the last name with two letters. The cases
    // sit on both sides of each change.
    struct Case {
        int n;
        const char* letters;
    } cases[] = {{1, "A"}, {26, "Z"}, {27, "AA"}, {52, "AZ"}, {53, "BA"}, {702, "ZZ"}, {703, "AAA"}};
    for (const auto& c : cases) EXPECT_EQ(Tfr_listSystemModuls::ColumnLetter(c.n), c.letters) << c.n;
}

TEST(ListFrameHelpers, CaptionPartsAndPeriods) {
    using F = Tfr_listSystemModuls;
    // The number of levels is the number of separators plus one, so a plain caption has one level.
    EXPECT_EQ(F::CountCaptionLevels("Клиент|Имя|Полное"), 3);
    EXPECT_EQ(F::CountCaptionLevels("Имя"), 1);
    // Parts count from 1. A number past the end gives the last part, so "A|B|C" with 7 is "C" and
    // a plain caption answers for every level. An empty part between two separators stays empty
    // and is not skipped.
    struct Case {
        const char* caption;
        int n;
        const char* part;
    } cases[] = {{"A|B|C", 1, "A"}, {"A|B|C", 2, "B"}, {"A|B|C", 3, "C"}, {"A|B|C", 7, "C"},
                 {"Имя", 1, "Имя"}, {"Имя", 4, "Имя"}, {"A||C", 2, ""}};
    for (const auto& c : cases) EXPECT_EQ(F::GetCaptionPart(c.caption, c.n), c.part) << c.caption << c.n;
    EXPECT_EQ(F::CountChar("a;b;c", ';'), 2);

    os::FakeClock clock{os::FakeClock::LocalTime(2026, 12, 16, 10, 30)};
    os::ScopedClock scoped(clock);
    const double today = rtl::Date().Value();
    // Both ends belong to the period: one that ends today and one that starts today are active. An
    // empty end date leaves the period open.
    EXPECT_TRUE(F::IsPeriodActive(rtl::TDateTime(today - 3), rtl::TDateTime(today)));
    EXPECT_TRUE(F::IsPeriodActive(rtl::TDateTime(today), rtl::TDateTime()));
    EXPECT_FALSE(F::IsPeriodActive(rtl::TDateTime(today + 1), rtl::TDateTime(today + 5)));
    EXPECT_FALSE(F::IsPeriodActive(rtl::TDateTime(today - 5), rtl::TDateTime(today - 1)));
}

TEST(ListFrameHelpers, LogPutsTheNewestLineFirst) {
    os::FakeClock clock{os::FakeClock::LocalTime(2026, 12, 16, 10, 30)};
    os::ScopedClock scoped(clock);
    // Made without an owner, so the frame must be able to do without a window to size.
    Tfr_listSystemModuls frame(nullptr);
    frame.AddLog("one");
    frame.AddLog("two");
    ASSERT_EQ(frame.Log.Count(), 2);
    // Index 0 holds the second message. Its stamp comes from the fake clock, which has no seconds
    // set, so the text is exact down to the milliseconds.
    EXPECT_EQ(frame.Log[0], "2026.12.16 10:30:00.000 -> two");
}

} // namespace
