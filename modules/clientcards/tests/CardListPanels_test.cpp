// The card's list panels over the real server in-process: the active directions as the card window loads
// them through the registered panels, the deleted documents, the recommendation templates, the
// prescriptions (new, issued, refused changes) and the work plans (rights of the login's group, another
// clinic's card, new entries, deletion, colours).
#include "modules/clientcards/money/CardListPanels.h"
#include "modules/clientcards/money/CardPanels.h"

#include "CardFixture.h"
#include "FakeJournal.h"
#include "JournalWebFixture.h"
#include "MoneyTestSupport.h"
#include "modules/clientcards/card/CardHooks.h"
#include "modules/clientcards/card/Tfr_inputCall.h"
#include "modules/clientcards/card/Tfr_spgroups.h"
#include "modules/clientcards/card/TnewMorda.h"
#include "modules/clientcards/documents/DocumentEditPanels.h"

#include "common/foundation/PrintWebForm.h"

#include "data/TClientDataSet.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

#include "common/documents/TmkCompMenuTree.h"
#include "os/TRegistry.h"
#include "os/Udp.h"
#include "rtl/Strings.h"
#include "vcl/TreeView.h"
#include "web/Chromium.h"

#include <gtest/gtest.h>

namespace {

using clientcards::testing::AnswerDialogs;

// The tests never register a clinic row under this id. It only has to differ from kClinic, so that
// rows written with it show whether a list filters by clinic or merely locks the row.
constexpr const char* kOtherClinic = "{7B2E3F4A-1C8D-4F66-8B4C-2D3E4F5A6B70}";

// Goes through the components owned directly by `owner` and returns the first that casts to P, or
// null. It does not descend into the components' own components, so a panel is found only when the
// form or card window itself owns it.
template <class P> P* FindPanel(vcl::TComponent& owner) {
    for (int i = 0; i < owner.ComponentCount(); ++i)
        if (auto* p = dynamic_cast<P*>(owner.Components(i))) return p;
    return nullptr;
}


// Base of the list tests that need no card window: a bare form owns the panels under test, Make
// wires them to the in-process server, and Scalar and Count read the tables directly to check what
// a panel has stored.
class CardListPanelsTest : public clientcards::testing::CardTest {
protected:
    // Owns every panel created by Make, so the list references and pointers the tests keep stay
    // valid only until TearDown resets it.
    std::unique_ptr<vcl::TForm> form;
    void SetUp() override {
        CardTest::SetUp();
        form = std::make_unique<vcl::TForm>(nullptr);
        form->SetBounds(0, 0, 1000, 800);
    }
    // The form goes first because its panels hold a pointer to `connection`, which belongs to the
    // base fixture and must outlive them.
    void TearDown() override {
        form.reset();
        CardTest::TearDown();
    }
    std::string Scalar(const std::string& select) { return clientcards::testing::ScalarOf(*work, select); }
    // The argument is put after "from", so it may carry a where clause as well as a table name.
    int Count(const std::string& from) { return std::stoi(Scalar("select count(*) from " + from)); }
    // Creates the panel with the form as owner and parent, then gives the server to both the list
    // and its SQLWork, since each keeps its own. Only the list is returned; a test that needs the
    // panel itself looks it up with FindPanel.
    template <class P> auto& Make() {
        auto* panel = new P(form.get());
        panel->SetParent(form.get());
        panel->List().RemoteServer = &connection;
        panel->List().SQLWork->SetRemoteServer(&connection);
        return panel->List();
    }
    // A document of card K1 in the clinic with one direction; `closedBy` a document that fulfilled it.
    void AddDirection(const char* doc, const char* closedBy, const char* closedAt, const char* date) {
        // The direction row names no card, only a document code, so this document row is what ties
        // the direction to card K1. It is written undeleted.
        Exec(std::string("insert into dbo.repl_hh_history_documents (idglobal_clinic, docum_code, IDKART, isDell) values ('") +
             kClinic + "', '" + doc + "', 'K1', 0)");
        // A null `closedBy` or `closedAt` becomes an unquoted SQL NULL. With both null the
        // direction is open; with only a date it is closed without a fulfilling document.
        Exec(std::string("insert into dbo.repl_hh_napravlenie (id_napravlenie, idglobal_clinic, docum_code, dt_naprav, "
                         "id_doctor_open, closed_gl_docum_code, dt_close) values (NEWID(), '") +
             kClinic + "', '" + doc + "', '" + date + "', 42, " + (closedBy ? std::string("'") + closedBy + "'" : "NULL") +
             ", " + (closedAt ? std::string("'") + closedAt + "'" : "NULL") + ")");
    }
};

// Visibility and content follow different rules here: the panel appears only when an open
// direction exists, while its list also holds fulfilled ones. In the second case the list has one
// row and the panel still stays hidden.
TEST_F(CardListPanelsTest, TheCardShowsItsActiveDirectionsOnlyWhenItHasOpenOnes) {
    clientcards::RegisterCardPanelsFactory(&clientcards::MoneyCardPanels());
    // The cases build on each other: rows inserted by one remain for the next, so the expected
    // counts run 0, 1, 2 and the order must be kept.
    struct Case {
        const char* name;
        std::function<void()> data;
        bool shown;
        int rows;
    } cases[] = {
        {"none", [] {}, false, 0},
        {"closed and fulfilled ones only",
         [this] {
             // D-N1 has a closing date but no closing document and is expected to drop out of the
             // list; D-N2 has both and stays. That gives one row from two inserts.
             AddDirection("D-N1", nullptr, "20240306 10:00:00", "20240301 10:00:00");
             AddDirection("D-N2", "0D0C0000-0000-4000-8000-00000000AA01", "20240306 10:00:00", "20240302 10:00:00");
         },
         false, 1},
        {"an open one", [this] { AddDirection("D-N3", nullptr, nullptr, "20240303 10:00:00"); }, true, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows must exist before the window is set up below, because the panel's data is
        // checked without any further load call.
        c.data();
        AnswerDialogs dialogs;
        clientcards::TnewMorda w(nullptr);
        w.Login = "Иванова";
        w.Password = "пароль";
        w.SetRemoteServer(&connection);
        w.IdKart = "K1";
        w.IdGlobalClinic = kClinic;
        w.RezhimCode = "R003";
        // Login, server, card and clinic are all assigned before this call, which loads the card
        // and its panels from them.
        w.SET_REZHIM_WORK();
        auto* panel = FindPanel<clientcards::TActiveNapravPanel>(w);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->Visible(), c.shown);
        EXPECT_EQ(panel->Caption(), "Активные направления");
        auto& list = panel->List();
        EXPECT_EQ(list.HasActive(), c.shown);
        // No doctor is assigned in this test: 42 is the IDDoctor of the user "Иванова", so the
        // value shows that the login's doctor reached the list.
        EXPECT_EQ(list.IdDoctor(), 42);
        ASSERT_TRUE(list.clLoadData->Active());
        EXPECT_EQ(list.clLoadData->RecordCount(), c.rows);
        // Other messages are tolerated while the window opens; only a failed server command,
        // recognised by this part of its text, fails the case.
        for (const auto& text : dialogs.texts) EXPECT_EQ(text.find("Ошибка выполнения"), std::string::npos) << text;
        ASSERT_NE(w.Panels(), nullptr);
        EXPECT_NE(w.Panels()->Requirements(), nullptr) << "the documents' requirements";
        ASSERT_NE(w.Panels()->DrugTest(), nullptr);
        // GetCellParams styles the current record, so First and Next choose which row is judged.
        // The dates put D-N2 (2 March) before D-N3 (3 March). Each row gets a new font and a reset
        // background, so the first row's strike-out cannot leak into the second check.
        if (c.rows == 2) { // the fulfilled one is struck out
            list.clLoadData->First();
            vcl::TFont font;
            vcl::TColor background = vcl::clWhite;
            list.GetCellParams(nullptr, font, background);
            EXPECT_TRUE(font.Style() & vcl::fsStrikeOut);
            EXPECT_EQ(background, static_cast<vcl::TColor>(0xB4FEB8));
            list.clLoadData->Next();
            vcl::TFont open;
            background = vcl::clWhite;
            list.GetCellParams(nullptr, open, background);
            EXPECT_FALSE(open.Style() & vcl::fsStrikeOut);
        }
    }
    // The registration is shared by all windows created later, so it is withdrawn here and the
    // windows of other tests open without these panels.
    clientcards::RegisterCardPanelsFactory(nullptr);
}

TEST_F(CardListPanelsTest, DeletedDocumentsOfTheCardAreListed) {
    // Three documents separate the two filters: D-LIVE fails on the deletion flag and D-ELSE on
    // the clinic, which leaves only D-DEL.
    Exec(std::string("insert into dbo.repl_hh_history_documents (idglobal_clinic, docum_code, IDKART, isDell) values ('") +
         kClinic + "', 'D-DEL', 'K1', 1), ('" + kClinic + "', 'D-LIVE', 'K1', 0), ('" + kOtherClinic +
         "', 'D-ELSE', 'K1', 1)");
    auto& list = Make<clientcards::TPanel_DelletedDocuments>();
    // Card and clinic are the list's selection keys and must be set before LoadData reads them.
    list.SetIdKart("K1");
    list.SetIdGlobalClinic(kClinic);
    list.LoadData();
    ASSERT_TRUE(list.clLoadData->Active());
    ASSERT_EQ(list.clLoadData->RecordCount(), 1);
    EXPECT_EQ(list.clLoadData->FieldByName("Номер документа").AsString(), "D-DEL");
}

TEST_F(CardListPanelsTest, ANewTemplateBelongsToTheClinicAndTheWorkersDoctorAndIsNotPersonal) {
    auto& list = Make<clientcards::TActiveShabloneRecomPanel>();
    // The new template takes its doctor from here; the test never writes IDDoctor into the edited
    // row, yet 42 is expected in the table.
    list.IdDoctor = 42;
    list.LoadData();
    // EditRecord selects the action by number throughout these lists: 1 opens a new row, 2 edits
    // the current one, 3 deletes it.
    list.EditRecord(1);
    ASSERT_TRUE(list.clEditData->Active());
    EXPECT_EQ(list.rzLabelEdPan1->Caption(), "Новый шаблон");
    list.clEditData->FieldByName("NShablone").SetAsString("Кормление после операции");
    AnswerDialogs dialogs;
    list.SaveEditData();
    // The streamed text is evaluated only when the expectation fails, that is when `texts` is not
    // empty, so front() always has an element to return.
    EXPECT_TRUE(dialogs.texts.empty()) << dialogs.texts.front();
    // The selects have no where clause: they count on the new template being the only row of the
    // table, which the final count of 0 after the deletion also needs.
    EXPECT_EQ(Scalar("select cast(SelfShablone as int) from dbo.repl_HH_SHABLONES"), "0");
    EXPECT_EQ(Scalar("select IDDoctor from dbo.repl_HH_SHABLONES"), "42");
    EXPECT_EQ(Scalar("select case when idglobal_clinic = dbo.getClinicID() then 1 else 0 end from dbo.repl_HH_SHABLONES"),
              "1");
    // No LoadData was called since the save, so the single row shows that saving reloads the list
    // itself. The edit and the deletion below then work on that row.
    ASSERT_EQ(list.clLoadData->RecordCount(), 1);
    EXPECT_FALSE(list.MarkShown());

    list.EditRecord(2);
    EXPECT_EQ(list.rzLabelEdPan1->Caption(), "Редактирование тематики шаблона");
    list.clEditData->FieldByName("NShablone").SetAsString("Кормление");
    list.SaveEditData();
    EXPECT_EQ(Scalar("select NShablone from dbo.repl_HH_SHABLONES"), "Кормление");
    list.EditRecord(3);
    EXPECT_EQ(Count("dbo.repl_HH_SHABLONES"), 0);
}

// The index of the look-up's list row with this key (-1: none).
int ItemOfKey(vcl::TDBLookupComboBox& lookup, const std::string& key) {
    // The keys are refreshed before the search so that the returned index fits the present list.
    // Callers pass it to SelectItem or compare it with ItemIndex.
    lookup.RefreshList();
    // GUID keys may come with or without braces and in either case, so both spellings are compared
    // ignoring case. Pass the key without braces: a braced one would miss a plain entry. A plain
    // number such as "42" matches by the first comparison.
    for (std::size_t i = 0; i < lookup.Keys().size(); ++i)
        if (rtl::SameText(lookup.Keys()[i].AsString(), key) ||
            rtl::SameText(lookup.Keys()[i].AsString(), "{" + key + "}"))
            return static_cast<int>(i);
    return -1;
}

// Opens the prescription list of card K1 for document D-RX over a small drug reference. WriteNew
// takes the user's path through the editor, so the tests start from a row saved by the form and
// not from an insert.
class PrescriptionsTest : public CardListPanelsTest {
protected:
    // Kept in upper case because the stored key is upper-cased before it is compared with this
    // constant.
    static constexpr const char* kFlemoxin = "7D000000-0000-4000-8000-0000000000F2";
    // Points into a panel owned by `form`: null until SetUp has run and not to be used after
    // TearDown.
    clientcards::Tmkrt_ListPrescriptions* list = nullptr;
    void SetUp() override {
        CardListPanelsTest::SetUp();
        // the drug reference: one drug with two trade names
        Exec("insert into dbo.cfg_prescription_drugs (id_prescription_drugs, name_prescription_drugs) values "
             "('7D000000-0000-4000-8000-0000000000D1', N'Амоксициллин')");
        // Two trade names of the same drug make the choice meaningful: picking the wrong row would
        // show in both the trade name and the registration number.
        Exec(std::string(
                 "insert into dbo.cfg_trade_name_drugs (id_trade_name_drug, id_prescription_drugs, "
                 "name_trade_name_drug, registration_number) values ('7D000000-0000-4000-8000-0000000000F1', "
                 "'7D000000-0000-4000-8000-0000000000D1', N'Амоксиклав', N'ЛП-001'), ('") +
             kFlemoxin + "', '7D000000-0000-4000-8000-0000000000D1', N'Флемоксин', N'ЛП-002')");
        list = &Make<clientcards::TPanel_PrescriptionForm>();
        list->SetIdKart("K1");
        list->SetIdGlobalClinic(kClinic);
        // This code is not repeated when a prescription is written; the saved row is expected to
        // carry it, so it must be set before the editor opens.
        list->SetDocumCode("D-RX");
        list->SetHronoCode("{0D0C0000-0000-4000-8000-0000000000E1}");
        list->LoadData();
    }
    // A new prescription written in the editor: the trade name and the doctor picked in its look-ups.
    void WriteNew(const char* dosage) {
        list->EditRecord(1);
        // A failed ASSERT leaves only this helper, not the test that called it. Tests which go on
        // to use the list therefore check its record count first.
        ASSERT_TRUE(list->clEditData->Active());
        auto& editor = *list->Editor;
        ASSERT_TRUE(list->rzEditPanel->Visible());
        // The look-ups write into the data set behind this source. It has to be clEditData, the
        // one that is saved, or the selections below would never reach the table.
        EXPECT_EQ(editor.dsMainD()->DataSet(), list->clEditData);
        const int trade = ItemOfKey(*editor.lcTradeName, kFlemoxin);
        ASSERT_GE(trade, 0) << "the trade names of the drug reference";
        editor.lcTradeName->SelectItem(trade);
        const int doctor = ItemOfKey(*editor.lcDoctor, "42");
        ASSERT_GE(doctor, 0) << "the clinic's doctors";
        editor.lcDoctor->SelectItem(doctor);
        // Index 1 is selected next, so at least two entries are needed. The second entry has key
        // 2, which is the last value expected in the stored row.
        ASSERT_GT(editor.lcUrgent->Keys().size(), 1u);
        editor.lcUrgent->SelectItem(1);
        list->clEditData->FieldByName("dosage").SetAsString(dosage);
        list->clEditData->FieldByName("method_of_application").SetAsString("внутрь, после еды");
        // Created just before the click so that `texts` holds only what the save itself reports.
        AnswerDialogs dialogs;
        list->RzButton1->Click(); // "Сохранить"
        EXPECT_TRUE(dialogs.texts.empty()) << dialogs.texts.front();
    }
};

TEST_F(PrescriptionsTest, APrescriptionIsWrittenInTheEditorAndShownWithItsDrugFromTheReference) {
    {
        // The block ends the life of this dialog catcher before WriteNew creates its own.
        AnswerDialogs dialogs; // an empty list: nothing to issue, nothing asked
        list->MenuClick(1);
        EXPECT_TRUE(dialogs.texts.empty());
    }
    WriteNew("250 мг");
    // One joined string checks seven columns at once. In SQL Server a null in any part makes the
    // whole concatenation null, so a column left unfilled fails the comparison too.
    EXPECT_EQ(
        Scalar("select idCardPet + '|' + docum_code + '|' + cast(cast(isDell as int) as varchar(1)) + '|' + "
               "cast(IdDoctor as varchar(5)) + '|' + dosage + '|' + method_of_application + '|' + "
               "cast(id_urgent_or_immediate as varchar(2)) from dbo.repl_drug_prescription_forms"),
        "K1|D-RX|0|42|250 мг|внутрь, после еды|2");
    EXPECT_EQ(Scalar("select case when dt_prescription is null then 0 else 1 end from "
                     "dbo.repl_drug_prescription_forms"),
              "1");
    EXPECT_EQ(rtl::UpperCase(Scalar("select convert(nvarchar(36), id_trade_name_drug) from "
                                    "dbo.repl_drug_prescription_forms")),
              kFlemoxin);
    ASSERT_EQ(list->clLoadData->RecordCount(), 1);
    auto& row = *list->clLoadData;
    // Only the trade name and the doctor were picked. The drug's name is reached through the trade
    // name's reference row and the doctor's name through the number 42, so this checks the joins
    // of the list's query.
    EXPECT_EQ(row.FieldByName("name_prescription_drugs").AsString() + "|" +
                  row.FieldByName("name_trade_drug").AsString() + "|" +
                  row.FieldByName("registration_nomber").AsString() + "|" +
                  row.FieldByName("NameDoc").AsString(),
              "Амоксициллин|Флемоксин|ЛП-002|Иванова И.И.");

    // edited in the same editor: the row's values shown, the change saved
    list->EditRecord(2);
    // dsEdit shows that the existing row was opened; a new row here would end in a second
    // prescription instead of a change.
    ASSERT_EQ(list->clEditData->State(), data::TDataSetState::dsEdit);
    EXPECT_EQ(list->Editor->lcTradeName->ItemIndex(), ItemOfKey(*list->Editor->lcTradeName, kFlemoxin));
    list->clEditData->FieldByName("dose").SetAsString("1 таблетка");
    AnswerDialogs dialogs;
    list->RzButton1->Click();
    EXPECT_TRUE(dialogs.texts.empty()) << dialogs.texts.front();
    // Only `dose` was touched, so the unchanged "250 мг" shows that saving an edit keeps the other
    // values.
    EXPECT_EQ(Scalar("select dose + '|' + dosage from dbo.repl_drug_prescription_forms"),
              "1 таблетка|250 мг");

    dialogs.texts.clear(); // "Выдать рецепт": numbered and marked
    list->MenuClick(1);
    // The comparison is with the whole list, so exactly one question and no message may appear;
    // AnswerDialogs agrees to any question not listed in its `no`.
    EXPECT_EQ(dialogs.texts, std::vector<std::string>{"Вы дейстительно хотите выдать рецепт?"});
    EXPECT_TRUE(list->MarkShown());
    // The row is read again without a load call from the test: issuing numbers the prescription in
    // the database and refreshes the list. The first number given is 1.
    EXPECT_EQ(list->clLoadData->FieldByName("nomber_prescription").AsString(), "1");
}

// Follows one prescription through a declined issue, an issue made elsewhere during editing, and
// attempts to change it afterwards. The rule is that the dosage and the number stay fixed once it
// is issued.
TEST_F(PrescriptionsTest, IssuedOnceItIsNoLongerChangedAndALateSaveIsRefusedAloud) {
    WriteNew("250 мг");
    ASSERT_EQ(list->clLoadData->RecordCount(), 1);
    EXPECT_TRUE(list->CanChangePrescription());
    {
        AnswerDialogs dialogs;
        // Questions whose text is listed in `no` are declined, so the row must remain unissued.
        dialogs.no = {"Вы дейстительно хотите выдать рецепт?"};
        list->MenuClick(1);
        // A prescription that was never issued may hold null in is_issued, hence the isnull before
        // the cast.
        EXPECT_EQ(Scalar("select cast(isnull(is_issued, 0) as int) from dbo.repl_drug_prescription_forms"), "0");
    }
    // opened for editing, then issued from another workstation before it is saved: the save is refused
    list->EditRecord(2);
    ASSERT_EQ(list->clEditData->State(), data::TDataSetState::dsEdit);
    list->clEditData->FieldByName("dosage").SetAsString("500 мг");
    // The procedure is run past the list, as another workstation would do it. The editor stays
    // open on a row the list still takes for unissued, so the refusal has to come from the save
    // and not from the check made on opening.
    Exec("exec dbo.prsys_drug_issuing_a_prescription '" +
         list->clLoadData->FieldByName("id_prescription_form").AsString() + "'");
    {
        AnswerDialogs dialogs;
        list->RzButton1->Click();
        // The refusal is searched for as part of a text, since the message shown may carry more
        // around it.
        EXPECT_NE(std::find_if(
                      dialogs.texts.begin(), dialogs.texts.end(),
                      [](const std::string& t) { return t.find("Рецепт уже выдан") != std::string::npos; }),
                  dialogs.texts.end())
            << "the refusal shown";
    }
    EXPECT_EQ(Scalar("select dosage from dbo.repl_drug_prescription_forms"), "250 мг");
    // Nothing in the test reloads the list, so the mark and the number 1 show that the refused
    // save also brought the row up to date. CanChangePrescription below depends on that.
    EXPECT_TRUE(list->MarkShown());
    EXPECT_EQ(list->clLoadData->FieldByName("nomber_prescription").AsString(), "1");
    EXPECT_FALSE(list->CanChangePrescription());
    {
        AnswerDialogs dialogs; // issuing again asks, and the number stays
        // Issuing is still offered for an issued prescription and asks the same question; the
        // second run must not hand out number 2.
        list->MenuClick(1);
        EXPECT_EQ(dialogs.texts, std::vector<std::string>{"Вы дейстительно хотите выдать рецепт?"});
        EXPECT_EQ(list->clLoadData->FieldByName("nomber_prescription").AsString(), "1");
    }
    AnswerDialogs silent;
    list->EditRecord(2);
    list->EditRecord(3);
    EXPECT_TRUE(silent.texts.empty()) << "an issued prescription is refused without a word";
    EXPECT_FALSE(list->rzEditPanel->Visible());
    // Deleted rows are filtered out by isDell, so the count of 1 holds only if the prescription
    // was neither removed nor marked as deleted.
    EXPECT_EQ(Count("dbo.repl_drug_prescription_forms where isnull(isDell, 0) = 0"), 1);
}

// The card window with the bills and payments area's panels and the clinic web service stand-in.
class CardWithPanelsTest : public clientcards::testing::JournalWebTest {
protected:
    // Declared before the window, which keeps a plain pointer to it: members are destroyed in
    // reverse order, so the journal outlives the window.
    clientcards::testing::FakeJournal journal;
    std::unique_ptr<clientcards::TnewMorda> w;
    void SetUp() override {
        clientcards::testing::JournalWebTest::SetUp();
        // Registered before the window is made, so that the window gets the panels; without it
        // FindPanel would return null in the tests.
        clientcards::RegisterCardPanelsFactory(&clientcards::MoneyCardPanels());
        w = MakeCardWindow();
        w->LoadDocumentView();
        w->LoadWebClients();
        w->Journal = &journal;
        // Requests sent while the window was opening are dropped, so the tests count only what
        // they cause themselves.
        service.ClearLog();
    }
    void TearDown() override {
        w.reset();
        clientcards::RegisterCardPanelsFactory(nullptr); // the other tests' windows go without them
        clientcards::testing::JournalWebTest::TearDown();
    }
};

TEST_F(CardWithPanelsTest, AnIssuedPrescriptionOfTheListPrintsByItsButtonAndItsDoubleClick) {
    // The row is inserted as already issued with its own number, so printing is tested without
    // going through the issue. The text "77-12" must appear unchanged in the window's caption.
    Exec(
        std::string(
            "insert into dbo.repl_drug_prescription_forms (id_prescription_form, idglobal_clinic, idCardPet, "
            "docum_code, dt_prescription, is_issued, nomber_prescription, isDell) values "
            "('9A9A9A9A-1111-2222-3333-444444444444', '") +
        kClinic + "', 'K1', '101', '20260301 10:00:00', 1, N'77-12', 0)");
    journal.kind = 0;
    w->ShowPrescriptions();
    auto* panel = FindPanel<clientcards::TPanel_PrescriptionForm>(*w);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->Visible());
    EXPECT_EQ(panel->Caption(), "Список выданных рецептов");
    auto& list = panel->List();
    ASSERT_EQ(list.clLoadData->RecordCount(), 1);
    // Both ways of printing go through the same checks: the button's click and the grid's
    // double-click handler, called directly without a sender.
    for (const auto& print : std::vector<std::function<void()>>{
             [&] { list.rzBtnPrintData->Click(); }, [&] { list.DBGridEh1->OnDblClick(nullptr); }}) {
        // Emptied on each pass; otherwise the second way of printing would find two requests where
        // exactly one is expected.
        service.ClearLog();
        print();
        // The page loads asynchronously, so the request log is read only after the load has
        // finished; a load that does not end in the allowed time fails the pass.
        EXPECT_TRUE(w->CardPrintForm->WebChromium->WaitForLoad(10000));
        EXPECT_EQ(w->CardPrintWindow->Caption(), "Печать рецепта № 77-12");
        ASSERT_EQ(service.Log().size(), 1u);
        EXPECT_EQ(service.Log()[0].RpcMethod, "print.prescription");
        // The prescription's own key is sent under the name gl-docum-code, not the document code
        // '101' of the row. The comparison is exact, including the spaces around the colon.
        EXPECT_EQ(service.Log()[0].Params, "{\"gl-docum-code\" : \"9A9A9A9A-1111-2222-3333-444444444444\"}");
    }
}

// Base of the plan tests: card, current clinic, doctor and login are set but nothing is loaded, so
// each test first writes its rows and then calls LoadData itself.
class WorkPlansTest : public CardListPanelsTest {
protected:
    static constexpr const char* kRight = "854F6E60-FCB1-4A59-810F-B2EFC8C7C100";
    // Kept beside the list because the chooser of plan groups, Variants(), belongs to the panel.
    clientcards::TActivePlansPanel* panel = nullptr;
    clientcards::Tmkrt_PlansList* list = nullptr;
    void SetUp() override {
        CardListPanelsTest::SetUp();
        list = &Make<clientcards::TActivePlansPanel>();
        panel = FindPanel<clientcards::TActivePlansPanel>(*form);
        list->SetIdKart("K1");
        // The card's clinic and the current clinic are separate values. They are equal here, which
        // permits changes; a test makes the card foreign by changing only the first.
        list->SetIdGlobalClinicKart(kClinic);
        list->SetIdGlobalClinic(kClinic);
        list->SetIdDoctor(42);
        // Rights are looked up by this login and not by the doctor's number, which several users
        // can share.
        list->Login = "Иванова";
    }
    // All entries belong to card K1 and share one name, so tests tell them apart by `guid` and by
    // their order of date.
    void AddPlan(const char* guid, const char* clinic, bool closed, const char* date) {
        Exec(std::string("insert into dbo.repl_AA_PL_LIST (guid_plan, idglobal_clinic, IDKART, DTPLAN, isclose, ParName) "
                         "values ('") + guid + "', '" + clinic + "', 'K1', '" + date + "', " + (closed ? "1" : "0") +
             ", N'Повторный прием')");
    }
};

TEST_F(WorkPlansTest, TheSettingsButtonFollowsTheRightOfTheLoginsGroup) {
    // a second user with the same doctor: the right belongs to the login's own group only
    Exec("insert into dbo.mkuser (mklog, mkpas, IDDoctor, NameDoc) values (N'Двойник', N'pw', 42, N'Двойник')");
    // The inserts into mkuser give no id, so the value is read back; it serves as the group number
    // in the rights table.
    const std::string own = Scalar("select id from dbo.mkuser where mklog=N'Иванова'");
    const std::string twin = Scalar("select id from dbo.mkuser where mklog=N'Двойник'");
    // Both logins have doctor 42. If the right were looked up by doctor, the second case would
    // show the button although only the other user's group was granted it.
    struct Case {
        const char* login;
        std::string grantedGroup;
        bool shown;
    } cases[] = {{"Иванова", own, true}, {"Иванова", twin, false}, {"Двойник", twin, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.login) + " group " + c.grantedGroup);
        // Cleared for each case so that exactly one group holds the right; a grant left from the
        // case before would make the hidden one pass as shown.
        Exec("delete from dbo.MKN_MKOBJCL");
        Exec("insert into dbo.MKN_MKOBJCL (idmkobject, idcl, isenable) values ('" + std::string(kRight) + "', " +
             c.grantedGroup + ", 1)");
        list->Login = c.login;
        // Rights are not followed by themselves when Login changes; this call evaluates them again
        // for the new login.
        list->ApplyRights();
        EXPECT_EQ(list->rzModSettings->Visible(), c.shown);
    }
}

TEST_F(WorkPlansTest, ACardOfAnotherClinicIsListedButNotChanged) {
    AddPlan("A1000000-0000-4000-8000-000000000001", kOtherClinic, false, "20240310 10:00:00");
    // Only the card's clinic is changed. The current clinic stays kClinic, and the difference
    // between the two is what blocks the changes.
    list->SetIdGlobalClinicKart(kOtherClinic);
    list->LoadData();
    ASSERT_EQ(list->clLoadData->RecordCount(), 1);
    AnswerDialogs dialogs;
    for (int mode : {1, 2, 3}) list->EditRecord(mode);
    // One refusal for each mode, in the order 1, 2, 3. The exact comparison also rules out a
    // question before the deletion.
    EXPECT_EQ(dialogs.texts, (std::vector<std::string>{"Создание плана для чужой карты в этой клинике запрещено!",
                                                        "Редактирование плана чужой карты в этой клинике запрещено!",
                                                        "Удаление плана для чужой карты в этой клинике запрещено!"}));
    EXPECT_EQ(Count("dbo.repl_AA_PL_LIST"), 1);
    EXPECT_FALSE(list->rzEditPanel->Visible());
}

TEST_F(WorkPlansTest, ANewEntryIsSavedWithItsFixedFieldsAndHandedOnAtOnce) {
    list->LoadData();
    list->EditRecord(1);
    ASSERT_TRUE(list->clEditData->Active());
    // Only the date and the comment are filled in. Everything else checked below, such as the zero
    // advance count, the open state and doctor 42, must come from the list itself.
    list->clEditData->FieldByName("plandt").SetAsDateTime(rtl::EncodeDateTime(2024, 3, 20, 9, 0, 0, 0));
    list->clEditData->FieldByName("txtcom").SetAsString("позвонить");
    AnswerDialogs dialogs;
    list->SaveEditData();
    EXPECT_TRUE(dialogs.texts.empty()) << dialogs.texts.front();
    EXPECT_EQ(Scalar("select IDKART + '|' + txtcom + '|' + cast(countpredo as varchar(5)) + '|' + "
                     "cast(cast(isclose as int) as varchar(1)) + '|' + cast(edit_idDoctor as varchar(5)) from "
                     "dbo.repl_AA_PL_LIST"),
              "K1|позвонить|0|0|42");
    // The unit of the advance notice has a fixed default, stored even though nothing was chosen
    // for it.
    EXPECT_EQ(Scalar("select convert(nvarchar(36), idpredo) from dbo.repl_AA_PL_LIST"),
              "E6660951-A0FF-42E1-8F74-2B3A80D3AAE6");
    EXPECT_EQ(Scalar("select cast(isnull(isNowUpdated, 0) as int) from dbo.repl_AA_PL_LIST"), "1")
        << "handed on right after the insert";
    // The author is stored as the key of a user row, which the fixture creates with newid(), so it
    // is verified by a join and not against a constant. The count must be 1: no row means a wrong
    // author.
    EXPECT_EQ(Scalar("select count(*) from dbo.repl_AA_PL_LIST p join dbo.repl_mkuser u on u.id_mklog_clinic = "
                     "p.id_avtor_user where u.IDDoctor = 42 and u.idglobal_clinic = p.edit_idglobal_Clinic"),
              "1")
        << "the author is the doctor's user row in the current clinic";
    ASSERT_EQ(list->clLoadData->RecordCount(), 1);

    // an edit is not handed on again
    Exec("update dbo.repl_AA_PL_LIST set isNowUpdated = 0");
    // The mark was just set back to 0, so a 1 found after this edit could only come from the edit
    // itself.
    list->EditRecord(2);
    list->clEditData->FieldByName("txtcom").SetAsString("перезвонить");
    list->SaveEditData();
    EXPECT_EQ(Scalar("select txtcom + '|' + cast(cast(isnull(isNowUpdated, 0) as int) as varchar(1)) from "
                     "dbo.repl_AA_PL_LIST"),
              "перезвонить|0");
}

TEST_F(WorkPlansTest, DeletionAsksAndColoursFollowTheClinicTheStateAndTheClosing) {
    // The first plan is closed in the current clinic, the second open in another one. Their dates
    // place them as records 1 and 2, the numbers used in the cases.
    AddPlan("A1000000-0000-4000-8000-000000000001", kClinic, true, "20240310 10:00:00");
    AddPlan("A1000000-0000-4000-8000-000000000002", kOtherClinic, false, "20240311 10:00:00");
    list->LoadData();
    ASSERT_EQ(list->clLoadData->RecordCount(), 2);
    // A closed entry is struck out except in its closing column, hence two cases for record 1 with
    // the same background. The foreign entry has a background of its own and no strike-out.
    struct Case {
        int recNo;
        const char* field;
        vcl::TColor background;
        bool struck;
    } cases[] = {{1, "plandt", static_cast<vcl::TColor>(0xE1FFD2), true},
                 {1, "isclose", static_cast<vcl::TColor>(0xE1FFD2), false},
                 {2, "plandt", static_cast<vcl::TColor>(0xE9EBEB), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.recNo) + " " + c.field);
        list->clLoadData->SetRecNo(c.recNo);
        vcl::TFont font;
        // Starts from a colour none of the cases expects, so a cell whose background is left
        // untouched fails.
        vcl::TColor background = vcl::clBlack;
        list->GetCellParams(list->DBGridEh1->FindColumn(c.field), font, background);
        EXPECT_EQ(background, c.background);
        EXPECT_EQ(static_cast<bool>(font.Style() & vcl::fsStrikeOut), c.struck);
    }

    // The row chosen belongs to another clinic while the card does not. It can be deleted all the
    // same, because the ban on changes goes by the card's clinic.
    list->clLoadData->SetRecNo(2);
    {
        AnswerDialogs dialogs;
        dialogs.no = {"Вы действительно хотите удалить запись плана?"};
        list->EditRecord(3);
        EXPECT_EQ(Count("dbo.repl_AA_PL_LIST"), 2);
    }
    AnswerDialogs dialogs;
    // Nothing is listed in `no` this time, so the same question is answered with yes.
    list->EditRecord(3);
    EXPECT_EQ(Count("dbo.repl_AA_PL_LIST where guid_plan='A1000000-0000-4000-8000-000000000002'"), 0);
    EXPECT_EQ(list->clLoadData->RecordCount(), 1);
}

} // namespace

namespace {

TEST_F(WorkPlansTest, ARecordToReceptionIsListedWithItsMarkAndItsClosingCellDoesNothing) {
    AddPlan("A1000000-0000-4000-8000-000000000001", kClinic, false, "20240310 10:00:00");
    // The row has neither a plan key nor a name: the list adds records to reception to the plan
    // entries and supplies the name "Запись на прием" itself.
    Exec(std::string(
             "insert into dbo.repl_mkrtu_record_to_priem (idrrr, idglobal_clinic, iddoctor, dtbeg, idKart) "
             "values (NEWID(), '") +
         kClinic + "', 42, '20240312 09:00:00', 'K1')");
    list->LoadData();
    ASSERT_EQ(list->clLoadData->RecordCount(), 2);
    // The plan of 10 March comes before the reception of 12 March, so First and Next reach one row
    // of each kind.
    list->clLoadData->First();
    EXPECT_FALSE(list->MarkShown()) << "a plan entry";
    list->clLoadData->Next();
    EXPECT_TRUE(list->MarkShown());
    EXPECT_EQ(list->clLoadData->FieldByName("ParName").AsString(), "Запись на прием");
    AnswerDialogs dialogs;
    // A click on this column normally opens the call window. A reception has no plan to close, so
    // no modal window may appear.
    list->CellClick(list->DBGridEh1->FindColumn("isclose"));
    EXPECT_TRUE(dialogs.modals.empty()) << "no call for a row without a plan";
}

TEST_F(WorkPlansTest, AClickOnTheClosingCellRegistersTheCallThatClosesTheEntry) {
    // The call window needs a theme and a state to select; this row and the next one fill the
    // lists from which index 0 is taken.
    Exec(std::string("insert into dbo.repl_spc_temacall (idtemacall, idglobal_clinic, ntemacall) values "
                     "('1A1A1A1A-0000-0000-0000-000000000001', '") +
         kClinic + "', N'Напоминание')");
    Exec(std::string("insert into dbo.repl_spc_sostcall (idsostcall, idglobal_clinic, nsostcall) values "
                     "('056F0D19-777F-45BE-AE7F-7B20E5419631', '") +
         kClinic + "', N'Дозвонились')");
    AddPlan("A1000000-0000-4000-8000-000000000001", kClinic, false, "20240310 10:00:00");
    AddPlan("A1000000-0000-4000-8000-000000000002", kClinic, false, "20240311 10:00:00");
    list->LoadData();
    ASSERT_EQ(list->clLoadData->RecordCount(), 2);
    // The cases share two open plans and run in order: another column does nothing, the closing
    // column closes record 1, and record 2 stays open when its call disappears.
    struct Case {
        int recNo;
        const char* column;
        bool callLost; // the call row gone before the entry is closed by it
        int dialogs;   // call windows shown
        std::vector<std::string> texts;
        const char* closed; // the row's isclose afterwards
    } cases[] = {
        {1, "plandt", false, 0, {}, "0"},
        {1, "isclose", false, 1, {}, "1"},
        {2, "isclose", true, 1, {"Ошибка : Звонок не найден"}, "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.recNo) + " " + c.column);
        list->clLoadData->SetRecNo(c.recNo);
        // Read before the click, since a successful click reloads the list and the current record
        // may then be another one.
        const std::string plan = list->clLoadData->FieldByName("guid_plan").AsString();
        AnswerDialogs dialogs;
        std::string callCard;
        // Runs in place of the user while the call window is shown modally, so CellClick below
        // returns only after this function has finished.
        dialogs.modal = [&](vcl::TCustomForm& form) {
            clientcards::Tfr_inputCall* call = nullptr;
            for (int i = 0; i < form.ComponentCount() && !call; ++i)
                call = dynamic_cast<clientcards::Tfr_inputCall*>(form.Components(i));
            ASSERT_NE(call, nullptr);
            callCard = call->CardCode;
            // The steps follow the user's order: choose a phone, take its number, then set theme,
            // state and comment, and confirm last. The phone list needs at least one entry.
            call->lbPhones->SetItemIndex(0);
            call->PhoneSelected();
            call->ChooseNumber();
            call->SetTheme(0);
            call->SetState(0);
            call->SetComment("напомнили");
            call->btnOk->Click();
            // The call is already stored by the click on OK but the plan is not yet closed by it.
            // Deleting the row at this point makes the closing fail with "Звонок не найден".
            if (c.callLost)
                Exec("delete from dbo.repl_HH_HISTORY_CALLS where IDCALL='" + call->CallKey + "'");
        };
        list->CellClick(list->DBGridEh1->FindColumn(c.column));
        EXPECT_EQ(static_cast<int>(dialogs.modals.size()), c.dialogs);
        if (c.dialogs) {
            EXPECT_EQ(callCard, "K1") << "the row's card";
        }
        EXPECT_EQ(dialogs.texts, c.texts);
        EXPECT_EQ(Scalar("select cast(isnull(isclose, 0) as int) from dbo.repl_AA_PL_LIST where guid_plan='" +
                         plan + "'"),
                  c.closed);
    }
    EXPECT_EQ(list->clLoadData->RecordCount(), 2) << "reloaded";
}

TEST_F(WorkPlansTest, TheChooserListsTheClinicsPlanGroupsAndAChosenOneStartsTheEntry) {
    // Four rows test the filter: one group of the clinic, one of no clinic, one of another clinic
    // and one kind under the second group. Only the first two belong in the chooser.
    Exec(
        std::string("insert into dbo.AA_PL_GROUPS (guid_spis, guid_spisp, idglobal_clinic, name_spis) values "
                    "('B1000000-0000-4000-8000-000000000001', NULL, '") +
        kClinic +
        "', N'Вакцинация'), "
        "('B1000000-0000-4000-8000-000000000002', NULL, NULL, N'Звонок'), "
        "('B1000000-0000-4000-8000-000000000003', NULL, '" +
        kOtherClinic +
        "', N'Чужая'), "
        "('B1000000-0000-4000-8000-000000000004', 'B1000000-0000-4000-8000-000000000002', NULL, N'Уточнить "
        "самочувствие')");
    panel->Variants().SetIdGlobalClinic(kClinic);
    EXPECT_EQ(panel->Variants().Caption(), "Добавить план");
    // "Новый" only opens the chooser; the entry starts once a group is picked there.
    list->RzToolButton1->Click(); // "Новый"
    EXPECT_TRUE(panel->Variants().Visible());
    auto& tree = panel->Variants().Tree();
    ASSERT_EQ(tree.CompItems().Count(), 2) << "the groups of the clinic and of none, not their kinds";
    EXPECT_EQ(tree.CompItems().GetItem(0)->Caption(), "Вакцинация");
    EXPECT_EQ(tree.CompItems().GetItem(1)->Caption(), "Звонок");
    // The first node has nothing beneath it, so the next one is the second group, "Звонок", the
    // only one here with a kind.
    tree.SetSelected(tree.Items().GetFirstNode()->GetNext());
    tree.OnClick(nullptr);
    EXPECT_FALSE(panel->Variants().Visible());
    ASSERT_TRUE(list->clEditData->Active());
    // Searched for in upper case and as a part, because the key may come in lower case or in
    // braces.
    EXPECT_NE(rtl::UpperCase(list->Editor->PlanGroup()).find("B1000000-0000-4000-8000-000000000002"),
              std::string::npos)
        << "the chosen group is the entry frame's";
    ASSERT_EQ(list->GroupKinds().RecordCount(), 1) << "its kinds offered in \"План:\"";
    EXPECT_EQ(list->GroupKinds().FieldByName("name_spis").AsString(), "Уточнить самочувствие");
}

// The plan book of two groups with their kinds, and the relay's port on a loopback listener.
class PlanEntryTest : public WorkPlansTest {
protected:
    static constexpr const char* kCalls = "B2000000-0000-4000-8000-000000000001";
    static constexpr const char* kReminder = "B2000000-0000-4000-8000-000000000012";
    static constexpr const char* kWeeks = "EDF66BA5-88CA-4569-B303-81B90D5BBDE1";
    // Receives the datagrams that saving a plan sends to the relay, so a test can prove that a
    // save was announced.
    os::UdpSocket relay;
    void SetUp() override {
        WorkPlansTest::SetUp();
        // "Звонки" has two kinds and "Визиты" one. A list of kinds that ignored the chosen group
        // would hold three rows instead of two.
        Exec(std::string("insert into dbo.AA_PL_GROUPS (guid_spis, guid_spisp, name_spis) values ('") +
             kCalls + "', NULL, N'Звонки'), ('B2000000-0000-4000-8000-000000000011', '" + kCalls +
             "', N'Уточнить самочувствие'), ('" + kReminder + "', '" + kCalls +
             "', N'Напомнить о вакцинации'), ('B2000000-0000-4000-8000-000000000002', NULL, N'Визиты'), "
             "('B2000000-0000-4000-8000-000000000021', 'B2000000-0000-4000-8000-000000000002', N'Повторный "
             "прием')");
        // Bound first, because the port written to the registry below is known only after the
        // binding.
        relay.Bind();
        os::TRegistry reg(os::HKEY_LOCAL_MACHINE);
        reg.OpenKey("SOFTWARE\\CORVALT\\MAIN", true);
        reg.WriteInteger("RELAY_PORT", relay.LocalPort());
        panel->Variants().SetIdGlobalClinic(kClinic);
        list->LoadData();
    }
    void Choose(const char* group) {
        list->RzToolButton1->Click();
        auto& tree = panel->Variants().Tree();
        // Walks all nodes without stopping at a match, so the last node with the caption stays
        // selected. If none matches, the selection is left as it was.
        for (auto* node = tree.Items().GetFirstNode(); node; node = node->GetNext())
            if (static_cast<common::TmkCompItem*>(node->Data())->Caption() == group) tree.SetSelected(node);
        tree.OnClick(nullptr);
    }
    void ExpectNotice() {
        os::Datagram d;
        // Each call takes one datagram from the socket, so it belongs after each save; an unread
        // notice would otherwise satisfy the check of the next one.
        ASSERT_TRUE(relay.Receive(d, 10000)) << "the notice to the relay";
        EXPECT_EQ(d.data, "refresh");
    }
    void SetSetting(const char* value) {
        // The old value is always removed first, so passing null leaves the setting absent. The
        // value is placed in the statement as it stands and must contain no quote.
        Exec("delete from dbo.repl_mk_params");
        if (value)
            Exec(std::string("insert into dbo.repl_mk_params (idglobal_Clinic, idpar, valpar) values "
                             "(dbo.getClinicID(), "
                             "N'PLAN_PREDO1', N'") +
                 value + "')");
    }
};

TEST_F(PlanEntryTest, TheEntryFrameEditsTheEntryOverItsListsAndEachSaveIsAnnounced) {
    Choose("Звонки");
    ASSERT_TRUE(list->rzEditPanel->Visible());
    auto& editor = *list->Editor;
    EXPECT_EQ(editor.Parent(), list->rzEditPanel);
    EXPECT_EQ(editor.dsclEdPlanDataM->DataSet(), list->clEditData);
    EXPECT_TRUE(rtl::SameText(editor.ClinicKey, kClinic)) << "the card's clinic";
    // "План:" offers the kinds of the chosen group only
    ASSERT_EQ(list->GroupKinds().RecordCount(), 2);
    const int reminder = ItemOfKey(*editor.cbPlan, kReminder);
    ASSERT_GE(reminder, 0);
    editor.cbPlan->SelectItem(reminder);
    ASSERT_EQ(list->WarnUnits().RecordCount(), 3);
    editor.cbPredo->SelectItem(ItemOfKey(*editor.cbPredo, kWeeks));
    // The user's key is made by newid() in the fixture, so it has to be looked up before it can be
    // found in the list of responsible users.
    const std::string user =
        Scalar("select convert(nvarchar(36), id_mklog_clinic) from dbo.repl_mkuser where IDDoctor=42");
    const int responsible = ItemOfKey(*editor.cbOtvetstven, user);
    ASSERT_GE(responsible, 0) << "the users";
    editor.cbOtvetstven->SelectItem(responsible);
    // One unit of the kWeeks kind before 20 March 2030 09:00 gives 13 March 09:00, the date
    // expected in DataCH after the save.
    list->clEditData->FieldByName("countpredo").SetAsInteger(1);
    list->clEditData->FieldByName("plandt").SetAsDateTime(rtl::EncodeDateTime(2030, 3, 20, 9, 0, 0, 0));
    {
        AnswerDialogs dialogs;
        list->RzButton1->Click(); // "Сохранить"
        EXPECT_TRUE(dialogs.texts.empty()) << dialogs.texts.front();
    }
    ExpectNotice();
    // The database and the constants may differ in letter case, so both sides are upper-cased. The
    // trailing 1 is isNowUpdated, set for a new entry.
    EXPECT_EQ(rtl::UpperCase(Scalar(
                  "select convert(nvarchar(36), guid_spis) + '|' + convert(nvarchar(36), idpredo) + '|' + "
                  "convert(nvarchar(36), id_otvetstv_user) + '|' + cast(isNowUpdated as varchar(1)) "
                  "from dbo.repl_AA_PL_LIST")),
              rtl::UpperCase(std::string(kReminder) + "|" + kWeeks + "|" + user + "|1"));
    ASSERT_EQ(list->clLoadData->RecordCount(), 1);
    auto& row = *list->clLoadData;
    EXPECT_EQ(row.FieldByName("ParName").AsString() + "|" + row.FieldByName("name_spis").AsString() + "|" +
                  row.FieldByName("Otvetstv").AsString(),
              "Звонки|Напомнить о вакцинации|Иванова И.И.");
    EXPECT_EQ(rtl::FormatDateTime("yyyymmdd hh:nn", row.FieldByName("DataCH").AsDateTime()), "20300313 09:00")
        << "announced a week ahead";

    // edited: the frame over the row's own group, the change saved and announced, not handed on again
    Exec("update dbo.repl_AA_PL_LIST set isNowUpdated = 0");
    // Clears the group left in the frame by the new entry, so the next checks pass only if opening
    // the row restores the group from its own kind.
    editor.SetGuidSpisp("");
    list->EditRecord(2);
    ASSERT_EQ(list->clEditData->State(), data::TDataSetState::dsEdit);
    EXPECT_TRUE(rtl::SameText(editor.PlanGroup(), kCalls) ||
                rtl::SameText(editor.PlanGroup(), std::string("{") + kCalls + "}"));
    EXPECT_EQ(list->GroupKinds().RecordCount(), 2);
    EXPECT_EQ(editor.cbPlan->ItemIndex(), ItemOfKey(*editor.cbPlan, kReminder));
    list->clEditData->FieldByName("txtcom").SetAsString("перезвонить");
    list->RzButton1->Click();
    // The edit is announced to the relay although isNowUpdated must stay 0: the notice and the
    // handing on are separate, and only a new entry does both.
    ExpectNotice();
    EXPECT_EQ(Scalar("select txtcom + '|' + cast(cast(isnull(isNowUpdated, 0) as int) as varchar(1)) from "
                     "dbo.repl_AA_PL_LIST"),
              "перезвонить|0");
}

TEST_F(PlanEntryTest, TheAnnouncementEditorsFollowTheSettingOfTheClinic) {
    // "1" disables both editors, while "0" or no setting enables them. Any other value reports an
    // error and leaves them as they were, which is why "да" is tried from both states.
    struct Case {
        const char* value; // nullptr: not set
        bool before;       // the editors' state when the entry opens
        bool enabled;
        bool error;
    } cases[] = {{"1", true, false, false},
                 {"0", false, true, false},
                 {nullptr, false, true, false},
                 {"да", false, false, true},
                 {"да", true, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "not set");
        SetSetting(c.value);
        // In the first three cases the starting state is the opposite of the expected one, so a
        // call that changes nothing fails.
        list->Editor->edCountPredo->SetEnabled(c.before);
        list->Editor->cbPredo->SetEnabled(c.before);
        AnswerDialogs dialogs;
        list->ApplyEditorLimits();
        EXPECT_EQ(list->Editor->edCountPredo->Enabled(), c.enabled);
        EXPECT_EQ(list->Editor->cbPredo->Enabled(), c.enabled);
        // Unlike the other checks this one can fail with no text collected, so the message asks
        // before it takes the first element.
        EXPECT_EQ(!dialogs.texts.empty(), c.error) << (dialogs.texts.empty() ? "" : dialogs.texts.front());
    }
}

TEST_F(PlanEntryTest, TheSettingsButtonOpensTheBookOfPlanGroups) {
    AnswerDialogs dialogs;
    // Stays -1 if the window never opens or the handler does not run, which cannot be mistaken for
    // an empty book.
    int groups = -1;
    // The handler is chosen by the form's name and reads the book while the window is open; its
    // frame may be gone after the click returns.
    dialogs.byName["frmPlanGroups"] = [&](vcl::TCustomForm& form) {
        auto* book = dynamic_cast<clientcards::Tfr_spgroups*>(form.FindComponent("fr_spgroups"));
        ASSERT_NE(book, nullptr);
        groups = book->Groups().RecordCount();
    };
    list->rzModSettings->Click();
    ASSERT_EQ(dialogs.modalCaptions,
              std::vector<std::string>{"Справочник Планируемые группы - виды действий"});
    // The two top groups only; their three kinds are not counted among them.
    EXPECT_EQ(groups, 2);
}

TEST_F(CardListPanelsTest, ANewDirectionOfADocumentIsOpenByTheUsersDoctor) {
    // A local data set that goes away before `form`, the owner of the list reading it. The link
    // must therefore be cut before the test ends, as its last steps do.
    data::TClientDataSet header;
    // The header is made of constants, so the list gets its document from this row alone and no
    // document has to be stored.
    work->OpenQuery(std::string("select '") + kClinic + "' as idglobal_clinic, 'D-DIR' as docum_Code, "
                    "'0D0C0000-0000-4000-8000-0000000000D1' as gl_docum_code", "clHeaderDir", header);
    ASSERT_TRUE(header.Active());
    // The list is created without a panel around it, so the server is assigned by hand in the way
    // Make does it for the others.
    auto* list = new clientcards::Tmkrt_NapravlenieList(form.get());
    list->SetParent(form.get());
    list->RemoteServer = &connection;
    list->SQLWork->SetRemoteServer(&connection);
    list->HeaderSource().SetDataSet(&header);
    list->SetIdDoctor(42);
    EXPECT_EQ(list->GetDocumCode(), "D-DIR");
    list->LoadData();
    ASSERT_TRUE(list->clLoadData->Active());
    EXPECT_EQ(list->clLoadData->RecordCount(), 0);
    list->EditRecord(1);
    ASSERT_TRUE(list->clEditData->Active());
    AnswerDialogs dialogs;
    list->SaveEditData();
    EXPECT_TRUE(dialogs.texts.empty()) << dialogs.texts.front();
    // The edited row was saved without any value set by the test: the document comes from the
    // header row, state 1 marks it as open, and both operator and doctor are the 42 given above.
    EXPECT_EQ(Scalar("select docum_code + '|' + cast(id_int_sost_naprav as varchar(2)) + '|' + "
                     "cast(id_operator_open as varchar(5)) + '|' + cast(id_doctor_open as varchar(5)) from "
                     "dbo.repl_hh_napravlenie"),
              "D-DIR|1|42|42");
    EXPECT_EQ(list->clLoadData->RecordCount(), 1);
    list->KindKeyUp(114);
    // The list is compared as a whole, so it also confirms that the save above showed nothing.
    // Outside the document editor this key yields only the message.
    EXPECT_EQ(dialogs.texts, std::vector<std::string>{"Добавление типов направлений доступно только из редактора документов!"});
    list->EditRecord(3);
    EXPECT_EQ(Count("dbo.repl_hh_napravlenie"), 0);
    // Detaches the header before it is destroyed, and at the same time tests that the code is then
    // read as an empty text.
    list->HeaderSource().SetDataSet(nullptr);
    EXPECT_EQ(list->GetDocumCode(), "") << "no header row to read";
}

} // namespace
