// The drug reference books and the drug requirements over the real server in-process on the reference
// database: every book's row written and read back through its row procedures, the look-ups as they stand
// when an edit starts, and requirements created, cancelled, lined, fixed and listed; dialogs scripted.

#include "CardFixture.h"

#include "modules/clientcards/documents/DrugBooks.h"
#include "modules/clientcards/documents/DrugRequirements.h"

#include "common/foundation/Tfr_mkCustomForm.h"

#include "data/TClientDataSet.h"
#include "os/Clock.h"
#include "rtl/Strings.h"
#include "vcl/Clipbrd.h"
#include "vcl/DBCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/VendorClasses.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// Inside the library's namespace (a using directive would make "testing" ambiguous for the sources
// compiled after this one in a batch).
namespace clientcards {
namespace {

// Drives the drug book lists and the requirements list through their own buttons and menu items,
// then reads the tables back with separate queries and compares the two. The fixture supplies a
// fixed clock, a shown form that hosts the frames, and the query helpers. DrugRequirementsTest
// adds one orderable drug form and a panel that already has a card's context. A dialog's answer
// must be queued in the script before the click that raises it, and Problems() is checked
// afterwards to catch a question nobody expected.
class DrugBooksTest : public clientcards::testing::CardTest {
protected:
    // Declared before scopedClock, which is built from it, so on destruction the scope goes first
    // and the clock outlives it. The requirements test compares a new row's date_req with this
    // 10:30.
    os::FakeClock clock{os::FakeClock::LocalTime(2026, 12, 16, 10, 30)};
    std::unique_ptr<os::ScopedClock> scopedClock;
    // Owner of the panels that the tests create with plain new and do not delete. Lists declared
    // as locals also take it as owner, but they are gone when the test body ends, before TearDown
    // resets it.
    std::unique_ptr<vcl::TForm> window;

    void SetUp() override {
        CardTest::SetUp();
        scopedClock = std::make_unique<os::ScopedClock>(clock);
        window = std::make_unique<vcl::TForm>(nullptr);
        window->SetBounds(0, 0, 1000, 800);
        window->Show();
    }
    void TearDown() override {
        // The form goes first because its frames still point at the connection of the base
        // fixture, and the fixed time stays in force while they are destroyed. The base is torn
        // down last for the same reason.
        window.reset();
        scopedClock.reset();
        CardTest::TearDown();
    }
    // The caller owns the dataset. Chaining straight into a value, as Count does, is fine because
    // the temporary lives to the end of the full expression; a reference to the dataset or to a
    // field needs the pointer kept in a named variable, as with storedRow and madeRow.
    std::unique_ptr<data::TClientDataSet> Query(const std::string& batch) {
        auto ds = std::make_unique<data::TClientDataSet>();
        // Drops errors left by earlier work, so that the check after the query speaks of this
        // batch alone.
        work->Errors().Clear();
        work->OpenQuery(batch, "clDrgTestQuery", *ds);
        EXPECT_EQ(work->GetErrorText(), "");
        return ds;
    }
    // The argument is everything that follows "from", so it may carry a where clause as well as
    // the table name.
    int Count(const std::string& from) { return Query("select count(*) from " + from)->Fields()[0].AsInteger(); }
    // Tells whether a book's name column holds a number. Such a column is given 2.5 and compared
    // as a double, while a text column gets a phrase with the table name in it.
    static bool Numeric(const data::TField& f) {
        using F = data::TFieldType;
        return f.DataType() == F::ftBCD || f.DataType() == F::ftFMTBcd || f.DataType() == F::ftFloat;
    }
};

// Each book in turn, each later one picking the rows of the earlier ones in its look-ups: a new row starts
// open with a fresh key, is saved through the table's insert procedure with the values typed and picked,
// then closed through its update procedure (the date of closing stamped); "Удалить" asks and removes
// nothing.
TEST_F(DrugBooksTest, EveryBookWritesItsRowsAndClosesThem) {
    // No answer is queued anywhere in this test, so a dialog raised by a save, a close or a delete
    // shows up in Problems().
    vcl::TDialogScript script;
    // What the second pass needs to find a row again: its list, its key and the row count before
    // the insert. The list pointers stay valid because the panels belong to the window.
    struct Written {
        Tdrg_list_book* list;
        std::string key;
        int before;
    };
    std::vector<Written> written;
    // The order matters: look-ups offer rows of books saved earlier in this loop, and the
    // assertion on Keys() below fails if a book comes before one it picks from.
    for (TDrugBook book : {TDrugBook::Edism, TDrugBook::Tara, TDrugBook::Materials, TDrugBook::DosageRatio,
                           TDrugBook::DosageVariants, TDrugBook::LinkTara, TDrugBook::MaterialDosageForms}) {
        const TDrugBookSpec& spec = DrugBookSpec(book);
        SCOPED_TRACE(spec.Table);
        auto* panel = new Tdrg_panel_book(window.get(), book);
        EXPECT_EQ(panel->Caption(), spec.PanelCaption);
        auto& list = *static_cast<Tdrg_list_book*>(panel->List());
        list.RemoteServer = &connection;
        list.LoadData();
        ASSERT_TRUE(list.clLoadData->Active());
        // Later checks are relative to this count, so the book need not start empty. With 0 rows
        // before, the list must show 1 after the save.
        const int before = list.clLoadData->RecordCount();

        // Starts an insert. The new row lives in clEditData, apart from the listed rows in
        // clLoadData, and reaches the table when RzButton1 is clicked.
        list.RzToolButton1->Click();
        data::TClientDataSet& row = *list.clEditData;
        ASSERT_EQ(row.State(), data::TDataSetState::dsInsert);
        EXPECT_TRUE(list.rzEditPanel->Visible());
        EXPECT_EQ(list.rzLabelEdPan1->Caption(), "Вставка");
        EXPECT_EQ(row.FieldByName(spec.Key).AsString(), list.EditKey());
        // A GUID in braces: 32 hex digits, 4 hyphens and 2 braces make 38 characters.
        EXPECT_EQ(list.EditKey().size(), 38u);
        EXPECT_FALSE(row.FieldByName("is_closed").AsBoolean());
        std::vector<std::string> picked;
        for (std::size_t i = 0; i < spec.Editors.size(); ++i) {
            const TDrugEditor& e = spec.Editors[i];
            // The panel's editors stand in the same order as the book's editor descriptions, so
            // one index serves both.
            common::Tmks_CustomEdit* editor = list.EditPanel()->Editors()[i];
            EXPECT_EQ(editor->Caption(), e.Caption);
            EXPECT_EQ(editor->Left(), e.Left);
            EXPECT_EQ(editor->Top(), e.Top);
            // A negative Lookup marks a plain field, which is filled through the dataset; zero or
            // more marks a look-up editor, which is filled by picking an entry.
            if (e.Lookup >= 0) {
                auto* lookup = static_cast<common::Tmks_DBLookUpEdit*>(editor)->LookUp();
                ASSERT_FALSE(lookup->Keys().empty()) << e.Field << ": the book before it is listed";
                // Picks the last entry: with 3 keys the index is 2, the same entry that
                // Keys().back() records for the later comparison.
                lookup->SelectItem(static_cast<int>(lookup->Keys().size()) - 1);
                picked.push_back(lookup->Keys().back().AsString());
            } else {
                // The apostrophe is deliberate test data: it would end an SQL string literal early
                // if the value reached the batch unescaped. The stored text is compared with it
                // below.
                row.FieldByName(e.Field).SetAsString("Amoxicillin O'Neil");
                picked.push_back("Amoxicillin O'Neil");
            }
        }
        // Tests the first character, so NameField must point at a string even for a book without a
        // name column. For such a book the name editor has to be hidden.
        if (*spec.NameField) {
            data::TField& name = row.FieldByName(spec.NameField);
            if (Numeric(name))
                name.SetAsFloat(2.5);
            else
                name.SetAsString(std::string("Запись ") + spec.Table);
        } else {
            EXPECT_FALSE(list.EditPanel()->NameEditor()->Visible());
        }
        list.RzButton1->Click();
        EXPECT_EQ(script.Problems(), "");
        EXPECT_FALSE(list.rzEditPanel->Visible());
        // The list has the new row although the test did not call LoadData again, so saving must
        // refresh it.
        EXPECT_EQ(list.clLoadData->RecordCount(), before + 1);

        // EditKey() still returns the saved row's key after the panel has closed, and this filter
        // depends on that.
        const std::string where = std::string(" from dbo.") + spec.Table + " where " + spec.Key + "='" +
                                  list.EditKey() + "'";
        // Reads the table itself and not the list's dataset, so the comparison covers what was
        // really stored.
        auto storedRow = Query("select *" + where);
        data::TClientDataSet& stored = *storedRow;
        ASSERT_EQ(stored.RecordCount(), 1);
        EXPECT_FALSE(stored.FieldByName("is_closed").AsBoolean());
        EXPECT_TRUE(stored.FieldByName("dt_closed").IsNull());
        for (std::size_t i = 0; i < spec.Editors.size(); ++i)
            EXPECT_EQ(stored.FieldByName(spec.Editors[i].Field).AsString(), picked[i]) << spec.Editors[i].Field;
        if (*spec.NameField) {
            const data::TField& name = stored.FieldByName(spec.NameField);
            if (Numeric(name))
                EXPECT_DOUBLE_EQ(name.AsFloat(), 2.5);
            else
                EXPECT_EQ(name.AsString(), std::string("Запись ") + spec.Table);
        }

        written.push_back({&list, list.EditKey(), before});
    }
    // Reads the last book's row through the joined listing, which shows whether the keys picked
    // along the chain lead back to the right names. The unit saved in this test stands on both
    // sides of the slash in the dosage name.
    auto forms = Query("exec dbo.prsys_drg_list_material_dosage_forms;");
    ASSERT_EQ(forms->RecordCount(), 1);
    EXPECT_EQ(forms->FieldByName("name_material").AsString(), "Запись drg_list_materials");
    EXPECT_NE(forms->FieldByName("name_dosage_variant").AsString().find("Запись drg_list_edism/Запись drg_list_edism"),
              std::string::npos);

    // each row closed through the edit; "Удалить" asks nothing and removes nothing
    for (const Written& w : written) {
        Tdrg_list_book& list = *w.list;
        const TDrugBookSpec& spec = list.Spec();
        SCOPED_TRACE(spec.Table);
        const std::string where = std::string(" from dbo.") + spec.Table + " where " + spec.Key + "='" + w.key + "'";
        // The edit button works on the list's current row, so the cursor has to be put on the
        // saved key first; the EditKey() check below confirms that the right row was opened.
        ASSERT_TRUE(list.clLoadData->Locate(spec.Key, rtl::Variant(w.key)));
        list.RzToolButton2->Click();
        ASSERT_EQ(list.clEditData->State(), data::TDataSetState::dsEdit);
        EXPECT_EQ(list.EditKey(), w.key);
        EXPECT_EQ(list.rzLabelEdPan1->Caption(), "Редактирование");
        // The row was saved with is_closed false, so one click sets it to true. The test leaves
        // dt_closed alone, and the check for a non-null date proves that saving fills it in.
        list.EditPanel()->ClosedEditor()->CheckBox()->Click();
        list.RzButton1->Click();
        EXPECT_EQ(script.Problems(), "");
        auto closed = Query("select is_closed, dt_closed" + where);
        EXPECT_TRUE(closed->FieldByName("is_closed").AsBoolean());
        EXPECT_FALSE(closed->FieldByName("dt_closed").IsNull());

        list.RzToolButton3->Click();
        EXPECT_EQ(script.Problems(), "") << "no question";
        // The table still holds the row that was added. As the earlier count came from the list
        // and this one comes from the table, equality also requires that the list had shown every
        // row.
        EXPECT_EQ(Count(std::string("dbo.") + spec.Table), w.before + 1);
    }
    EXPECT_EQ(Query("exec dbo.prsys_drg_spr_materials;")->RecordCount(), 0) << "a closed drug is not offered";
}

// The look-ups show the entries as they stand when the edit starts; a failing look-up batch is offered
// and leaves its list empty; the dosages list keeps its first two columns at their widths.
TEST_F(DrugBooksTest, LookupsAreReadWhenAnEditStarts) {
    Exec("insert into dbo.drg_list_edism (id_ed, name_ed, is_closed) values (newid(), N'мг', 0)");
    vcl::TDialogScript script;
    Tdrg_list_dosage_ratio list(window.get());
    list.RemoteServer = &connection;
    // Opens the edit panel and reads the look-ups; index 0 is the list of units, with the single
    // unit inserted above.
    list.EditRecord(1);
    EXPECT_EQ(list.LookupData(0).RecordCount(), 1);
    list.RzButton2->Click();
    Exec("insert into dbo.drg_list_edism (id_ed, name_ed, is_closed) values (newid(), N'мл', 0)");
    // The second unit was inserted after the look-up had been read, so the dataset still has 1
    // row. It becomes 2 when the next edit starts, and the drop-down's items follow the dataset.
    EXPECT_EQ(list.LookupData(0).RecordCount(), 1);
    list.EditRecord(1);
    EXPECT_EQ(list.LookupData(0).RecordCount(), 2);
    auto* top = static_cast<common::Tmks_DBLookUpEdit*>(list.EditPanel()->Editors()[0])->LookUp();
    EXPECT_EQ(top->Items().Count(), 2);
    list.RzButton2->Click();

    // With its procedure gone the look-up batch must fail. The queued "no" declines the offer made
    // in the error dialog, after which the edit still opens, with that look-up's dataset left
    // closed.
    Exec("drop procedure dbo.prsys_drg_list_edism");
    script.Answer("Ошибка выполнения запроса", vcl::mrNo);
    list.EditRecord(1);
    EXPECT_EQ(script.Problems(), "");
    EXPECT_FALSE(list.LookupData(0).Active());
    list.RzButton2->Click();

    // One flag for each grid column, in grid order: true where the column may stretch to fit. The
    // vector's length doubles as the expected column count.
    struct Case {
        TDrugBook book;
        std::vector<bool> fitting;
    };
    for (const Case& c : {Case{TDrugBook::DosageVariants, {false, false, true}},
                          Case{TDrugBook::LinkTara, {true, true, true, true}}}) {
        Tdrg_list_book grid(window.get(), c.book);
        // Has to stop the test on a mismatch, because the loop below indexes the flags by column
        // number.
        ASSERT_EQ(grid.DBGridEh1->ColumnCount(), static_cast<int>(c.fitting.size()));
        for (int i = 0; i < grid.DBGridEh1->ColumnCount(); ++i) {
            EXPECT_EQ(grid.DBGridEh1->Columns(i).AutoFitColWidth(), c.fitting[static_cast<std::size_t>(i)]) << i;
            EXPECT_TRUE(grid.DBGridEh1->Columns(i).Title().TitleButton);
        }
    }
}

// ---- requirements

class DrugRequirementsTest : public DrugBooksTest {
protected:
    // Key of the dosage form row, not of the drug itself; requirement lines refer to it through
    // id_link_material_dosage_form.
    static constexpr const char* kForm = "{44444444-0000-0000-0000-000000000001}";
    static constexpr const char* kGlCode = "{55555555-0000-0000-0000-000000000001}";
    // Both belong to the window and become invalid once the base TearDown resets it; the list is
    // the panel's own.
    Tdrg_panel_reqs* panel = nullptr;
    Tdrg_list_reqs* list = nullptr;

    void SetUp() override {
        DrugBooksTest::SetUp();
        // One open drug and one open form of it, joined by id_name_material, so the material
        // look-up on a requirement line offers exactly one entry.
        Exec("insert into dbo.drg_list_materials (id_name_material, rus_name_np, is_closed) values "
             "('{44444444-0000-0000-0000-000000000002}', N'Амоксиклав', 0)");
        Exec("insert into dbo.drg_material_dosage_forms (id_link_material_dosage_form, id_name_material, is_closed) "
             "values ('" + std::string(kForm) + "', '{44444444-0000-0000-0000-000000000002}', 0)");
        panel = new Tdrg_panel_reqs(window.get());
        list = panel->Requirements();
        // as the card does on "Требования"
        panel->Worker().SetRemoteServer(&connection);
        panel->SetVisible(true);
        panel->SetOnlyCard(true);
        panel->SetIdGlobalClinic(kClinic);
        panel->SetIdUser(42);
        panel->SetIdKart("K1");
        panel->SetDocumCode("101");
        panel->SetGlDocumCode(kGlCode);
        list->RemoteServer = &connection;
        // Loading comes last because the list batch is built from the card-only flag, the clinic
        // and the card set above. A later change to any of them needs another LoadData to show.
        list->LoadData();
    }
    std::unique_ptr<data::TClientDataSet> Requirements() {
        return Query("select * from dbo.drg_requirements order by nomber_req");
    }
};

// A new requirement exists in the database before its panel shows, opened like an existing one; cancelled
// without lines it is deleted again; with a line it stays.
TEST_F(DrugRequirementsTest, ANewRequirementCancelledWithoutLinesIsGone) {
    vcl::TDialogScript script;
    EXPECT_EQ(panel->Caption(), "Список выданных требований");
    EXPECT_TRUE(list->OnlyCard());
    list->RzToolButton1->Click();
    EXPECT_EQ(script.Problems(), "");
    // Read straight after the click on "new", before anything is saved in the panel: the row must
    // already be in the table with the panel's context copied into it.
    auto madeRow = Requirements();
    data::TClientDataSet& made = *madeRow;
    ASSERT_EQ(made.RecordCount(), 1);
    EXPECT_EQ(made.FieldByName("idkart").AsString(), "K1");
    EXPECT_EQ(made.FieldByName("docum_code").AsString(), "101");
    // The expected constants are in upper case, so the stored text is raised too and the letter
    // case of a GUID cannot affect the comparison.
    EXPECT_EQ(rtl::UpperCase(made.FieldByName("gl_docum_code").AsString()), kGlCode);
    EXPECT_EQ(rtl::UpperCase(made.FieldByName("idglobal_clinic").AsString()), kClinic);
    EXPECT_EQ(made.FieldByName("iduser").AsInteger(), 42);
    EXPECT_EQ(made.FieldByName("id_state").AsInteger(), 0);
    EXPECT_EQ(rtl::FormatDateTime("yyyy-mm-dd hh:nn", made.FieldByName("date_req").AsDateTime()), "2026-12-16 10:30");
    EXPECT_EQ(list->rzLabelEdPan1->Caption(), "Редактирование");
    // Browse and not insert: the row is already stored and has been reopened, so nothing is
    // pending in the edit dataset.
    EXPECT_EQ(list->clEditData->State(), data::TDataSetState::dsBrowse);
    EXPECT_EQ(list->EditPanel()->Lines()->IdReq(), made.FieldByName("id_req").AsString());
    EXPECT_TRUE(list->EditPanel()->Lines()->clLoadData->Active());
    list->RzButton2->Click();
    EXPECT_EQ(script.Problems(), "");
    EXPECT_EQ(Count("dbo.drg_requirements"), 0) << "an empty new requirement is not kept";

    // with a line it stays after "Отмена"
    list->RzToolButton1->Click();
    Tdrg_list_req_details& lines = *list->EditPanel()->Lines();
    // The requirement list and its nested list of lines use the same button names. On lines,
    // RzToolButton1 adds a line and RzButton1 saves it; on list, RzButton2 cancels the
    // requirement.
    lines.RzToolButton1->Click();
    ASSERT_EQ(lines.clEditData->State(), data::TDataSetState::dsInsert);
    EXPECT_EQ(lines.clEditData->FieldByName("id_req").AsString(), lines.IdReq());
    auto* material = lines.EditPanel()->MaterialEditor()->LookUp();
    ASSERT_EQ(material->Keys().size(), 1u);
    material->SelectItem(0);
    lines.clEditData->FieldByName("count_materials").SetAsFloat(3);
    lines.RzButton1->Click();
    EXPECT_EQ(script.Problems(), "");
    EXPECT_EQ(lines.clLoadData->RecordCount(), 1);
    EXPECT_NE(lines.clLoadData->FieldByName("name_material").AsString().find("Амоксиклав"), std::string::npos);
    list->RzButton2->Click();
    EXPECT_EQ(Count("dbo.drg_requirements"), 1);
    EXPECT_EQ(Count("dbo.drg_req_details where id_link_material_dosage_form='" + std::string(kForm) + "'"), 1);
    ASSERT_EQ(list->clLoadData->RecordCount(), 1);
    // The list was not reloaded by the test, so cancelling must refresh it: the requirement that
    // stays shows its one line.
    EXPECT_EQ(list->clLoadData->FieldByName("count_details").AsInteger(), 1);
}

// An existing requirement: its date changed and saved through the update; fixed only after "Да"; its id
// copied; the state colour on SGS1 alone; deleted after "Удалить запись?" with its lines.
TEST_F(DrugRequirementsTest, ARequirementIsDatedFixedCopiedAndDeleted) {
    vcl::TDialogScript script;
    list->EditRecord(1);
    list->RzButton1->Click(); // nothing changed: the panel closes, the requirement stays
    ASSERT_EQ(list->clLoadData->RecordCount(), 1);
    // Copied into a string, since the dataset is reloaded by the steps that follow and the id is
    // needed until the end.
    const std::string id = list->clLoadData->FieldByName("id_req").AsString();

    list->RzToolButton2->Click();
    ASSERT_EQ(list->clEditData->State(), data::TDataSetState::dsEdit);
    // The value goes in through the dataset and not through the date control; the next check ties
    // the control to the same field.
    list->clEditData->FieldByName("date_req").SetAsDateTime(rtl::EncodeDate(2026, 12, 1));
    EXPECT_EQ(list->EditPanel()->DateEditor()->DateEdit()->DataField(), "date_req");
    list->RzButton1->Click();
    EXPECT_EQ(script.Problems(), "");
    EXPECT_EQ(rtl::FormatDateTime("yyyy-mm-dd", Requirements()->FieldByName("date_req").AsDateTime()), "2026-12-01");

    // Calls the grid's colouring handler directly for one column of the current row. The
    // background starts white, so a white result means the handler left that cell alone.
    auto colour = [&](const char* field) {
        vcl::TColor bg = vcl::clWhite;
        vcl::TFont font;
        list->DBGridEh1->OnGetCellParams(list->DBGridEh1, list->DBGridEh1->FindColumn(field), font, bg, {});
        return bg;
    };
    EXPECT_EQ(colour("SGS1"), Tdrg_list_reqs::kOpenColor);
    EXPECT_EQ(colour("nomber_req"), vcl::clWhite);

    // Declining must leave id_state at 0. Accepting the same question then moves it to 1, and the
    // SGS1 cell changes from the open colour to the fixed one.
    script.Answer("Зафиксировать требование?", vcl::mrNo);
    list->miMakeFix->Click();
    EXPECT_EQ(Requirements()->FieldByName("id_state").AsInteger(), 0);
    script.Answer("Зафиксировать требование?", vcl::mrYes);
    list->miMakeFix->Click();
    EXPECT_EQ(script.Problems(), "");
    EXPECT_EQ(Requirements()->FieldByName("id_state").AsInteger(), 1);
    EXPECT_EQ(colour("SGS1"), Tdrg_list_reqs::kFixedColor);
    EXPECT_EQ(list->DBGridEh1->PopupMenu(), list->GridMenu);

    list->miCopyId->Click();
    EXPECT_EQ(vcl::Clipboard().AsText(), id);
    // The clipboard is shared by the whole process, so the id is not left behind for other tests.
    vcl::Clipboard().Clear();

    // The line is added behind the list's back, so the delete below must clear lines by what is
    // stored and not by what was loaded.
    Exec("insert into dbo.drg_req_details (id_req_detail, id_req, id_link_material_dosage_form, count_materials) "
         "values (newid(), '" + id + "', '" + kForm + "', 1)");
    script.Answer("Удалить запись?", vcl::mrYes);
    list->RzToolButton3->Click();
    EXPECT_EQ(script.Problems(), "");
    EXPECT_EQ(Count("dbo.drg_requirements"), 0);
    EXPECT_EQ(Count("dbo.drg_req_details"), 0);
}

// The list batch by the card-only flag and the context; an empty clinic goes as NULL (the test panel's
// list has no context at all).
TEST_F(DrugRequirementsTest, TheListFollowsTheCardOnlyFlag) {
    // Two cards in the same clinic. The panel stays on K1 throughout, so the K2 row can appear
    // only when the batch asks for all cards.
    Exec("insert into dbo.drg_requirements (id_req, nomber_req, idkart, idglobal_clinic, id_state) values "
         "(newid(), N'1', N'K1', '" + std::string(kClinic) + "', 0), (newid(), N'2', N'K2', '" + kClinic + "', 0)");
    // The flag alone changes the row count: K1 gives 1 row and seeing all gives 2. In the third
    // case the clinic is NULL and the K1 row is still listed, so a missing clinic does not filter
    // it out.
    struct Case {
        bool onlyCard;
        std::string clinic;
        const char* seeAll;
        const char* clinicLine;
        int rows;
    } cases[] = {{true, kClinic, "set @isSeeAll=0;", "set @idglobal_clinic='{6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60}';", 1},
                 {false, kClinic, "set @isSeeAll=1;", "set @idglobal_clinic='{6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60}';", 2},
                 {true, "", "set @isSeeAll=0;", "set @idglobal_clinic=NULL;", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.seeAll) + c.clinic);
        panel->SetOnlyCard(c.onlyCard);
        panel->SetIdGlobalClinic(c.clinic);
        list->LoadData();
        // Strings() counts from zero, so these are the fourth to sixth lines of the batch. Adding
        // or moving a line in its head breaks the three checks.
        EXPECT_EQ(list->LoadSQL.Strings(3), c.seeAll);
        EXPECT_EQ(list->LoadSQL.Strings(4), c.clinicLine);
        EXPECT_EQ(list->LoadSQL.Strings(5), "set @idkart='K1';");
        EXPECT_EQ(list->clLoadData->RecordCount(), c.rows);
    }
}

// The test panel: eight items opening the seven books and the requirements, each child hidden at its size
// until its item loads it over the panel's connection.
TEST_F(DrugRequirementsTest, TheTestPanelOpensEveryBook) {
    vcl::TDialogScript script;
    Tdrg_TestDrugPanel test(window.get());
    // The connection is given to the test panel alone; each child's list receives it when its menu
    // item is clicked, as checked in the loop.
    test.Worker().SetRemoteServer(&connection);
    // Menu order, which differs from the saving order used in the first test: here the container
    // packing variants come before the dosage variants. The list of panel captions below follows
    // the same order.
    const std::vector<std::string> captions = {"Единицы измерения",
                                               "Тара",
                                               "Материалы",
                                               "Дозировка - отношение ед.изм.",
                                               "Варианты фасовки тары",
                                               "Варианты дозировок",
                                               "Препараты - дозировки - формы выпуска",
                                               "Список требований клиента"};
    const std::vector<std::string> panels = {"Список единиц измерения",
                                             "Список единиц тары",
                                             "Список препаратов",
                                             "Список дозировка отношений ед.изм.",
                                             "Список вариантов фасовки тары",
                                             "Варианты дозировок",
                                             "Препараты - дозировки - формы выпуска",
                                             "Список выданных требований"};
    ASSERT_EQ(test.Menu->Items()->Count(), 8);
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(captions[static_cast<std::size_t>(i)]);
        vcl::TMenuItem* item = test.Menu->Items()->Items(i);
        EXPECT_EQ(item->Caption(), captions[static_cast<std::size_t>(i)]);
        // The child is found by the item's Tag and not by its position in the menu, so items can
        // be reordered without changing which panel they open.
        Tdrg_panel_book* child = test.Child(static_cast<int>(item->Tag()));
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(child->Caption(), panels[static_cast<std::size_t>(i)]);
        EXPECT_FALSE(child->Visible());
        // The last item, index 7, is the requirements panel at 650 by 500; the seven books are 600
        // by 350.
        EXPECT_EQ(child->PanelWidth(), i == 7 ? 650 : 600);
        EXPECT_EQ(child->PanelHeight(), i == 7 ? 500 : 350);
        item->Click();
        EXPECT_TRUE(child->Visible());
        EXPECT_EQ(child->List()->RemoteServer, &connection);
        EXPECT_TRUE(child->List()->clLoadData->Active());
    }
    // The cast holds for child 8 alone, which is the requirements panel; the other children are
    // plain book panels.
    auto* reqs = static_cast<Tdrg_panel_reqs*>(test.Child(8))->Requirements();
    EXPECT_EQ(reqs->LoadSQL.Strings(4), "set @idglobal_clinic=NULL;");
    // Unlike the clinic, a missing card goes into the batch as an empty string and not as NULL.
    // The row created below shows the same difference between its columns.
    EXPECT_EQ(reqs->LoadSQL.Strings(5), "set @idkart='';");
    // without a clinic or a document a requirement is still created, their keys NULL
    reqs->RzToolButton1->Click();
    EXPECT_EQ(script.Problems(), "");
    EXPECT_EQ(Count("dbo.drg_requirements where idglobal_clinic is null and gl_docum_code is null and idkart=N''"), 1);
}

} // namespace
} // namespace clientcards
