// The card's list panels over the real server in-process: the active directions as the card window loads
// them through the registered panels, the deleted documents, the recommendation templates, the
// prescriptions (new, issued, refused changes) and the work plans (rights of the login's group, another
// clinic's card, new entries, deletion, colours).
#include "modules/clientcards/money/CardListPanels.h"
#include "modules/clientcards/money/CardPanels.h"

#include "CardFixture.h"
#include "MoneyTestSupport.h"
#include "modules/clientcards/card/CardHooks.h"
#include "modules/clientcards/card/TnewMorda.h"

#include "data/TClientDataSet.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/VendorClasses.h"

#include "common/documents/TmkCompMenuTree.h"
#include "rtl/Strings.h"
#include "vcl/TreeView.h"

#include <gtest/gtest.h>

namespace {

using clientcards::testing::AnswerDialogs;

constexpr const char* kOtherClinic = "{7B2E3F4A-1C8D-4F66-8B4C-2D3E4F5A6B70}";

template <class P> P* FindPanel(vcl::TComponent& owner) {
    for (int i = 0; i < owner.ComponentCount(); ++i)
        if (auto* p = dynamic_cast<P*>(owner.Components(i))) return p;
    return nullptr;
}


class CardListPanelsTest : public clientcards::testing::CardTest {
protected:
    std::unique_ptr<vcl::TForm> form;
    void SetUp() override {
        CardTest::SetUp();
        form = std::make_unique<vcl::TForm>(nullptr);
        form->SetBounds(0, 0, 1000, 800);
    }
    void TearDown() override {
        form.reset();
        CardTest::TearDown();
    }
    std::string Scalar(const std::string& select) { return clientcards::testing::ScalarOf(*work, select); }
    int Count(const std::string& from) { return std::stoi(Scalar("select count(*) from " + from)); }
    template <class P> auto& Make() {
        auto* panel = new P(form.get());
        panel->SetParent(form.get());
        panel->List().RemoteServer = &connection;
        panel->List().SQLWork->SetRemoteServer(&connection);
        return panel->List();
    }
    // A document of card K1 in the clinic with one direction; `closedBy` a document that fulfilled it.
    void AddDirection(const char* doc, const char* closedBy, const char* closedAt, const char* date) {
        Exec(std::string("insert into dbo.repl_hh_history_documents (idglobal_clinic, docum_code, IDKART, isDell) values ('") +
             kClinic + "', '" + doc + "', 'K1', 0)");
        Exec(std::string("insert into dbo.repl_hh_napravlenie (id_napravlenie, idglobal_clinic, docum_code, dt_naprav, "
                         "id_doctor_open, closed_gl_docum_code, dt_close) values (NEWID(), '") +
             kClinic + "', '" + doc + "', '" + date + "', 42, " + (closedBy ? std::string("'") + closedBy + "'" : "NULL") +
             ", " + (closedAt ? std::string("'") + closedAt + "'" : "NULL") + ")");
    }
};

TEST_F(CardListPanelsTest, TheCardShowsItsActiveDirectionsOnlyWhenItHasOpenOnes) {
    clientcards::RegisterCardPanelsFactory(&clientcards::MoneyCardPanels());
    struct Case {
        const char* name;
        std::function<void()> data;
        bool shown;
        int rows;
    } cases[] = {
        {"none", [] {}, false, 0},
        {"closed and fulfilled ones only",
         [this] {
             AddDirection("D-N1", nullptr, "20240306 10:00:00", "20240301 10:00:00");
             AddDirection("D-N2", "0D0C0000-0000-4000-8000-00000000AA01", "20240306 10:00:00", "20240302 10:00:00");
         },
         false, 1},
        {"an open one", [this] { AddDirection("D-N3", nullptr, nullptr, "20240303 10:00:00"); }, true, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.data();
        AnswerDialogs dialogs;
        clientcards::TnewMorda w(nullptr);
        w.Login = "Иванова";
        w.Password = "пароль";
        w.SetRemoteServer(&connection);
        w.IdKart = "K1";
        w.IdGlobalClinic = kClinic;
        w.RezhimCode = "R003";
        w.SET_REZHIM_WORK();
        auto* panel = FindPanel<clientcards::TActiveNapravPanel>(w);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->Visible(), c.shown);
        EXPECT_EQ(panel->Caption(), "Активные направления");
        auto& list = panel->List();
        EXPECT_EQ(list.HasActive(), c.shown);
        EXPECT_EQ(list.IdDoctor(), 42);
        ASSERT_TRUE(list.clLoadData->Active());
        EXPECT_EQ(list.clLoadData->RecordCount(), c.rows);
        for (const auto& text : dialogs.texts) EXPECT_EQ(text.find("Ошибка выполнения"), std::string::npos) << text;
        ASSERT_NE(w.Panels(), nullptr);
        EXPECT_NE(w.Panels()->Requirements(), nullptr) << "the documents' requirements";
        ASSERT_NE(w.Panels()->DrugTest(), nullptr);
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
    clientcards::RegisterCardPanelsFactory(nullptr);
}

TEST_F(CardListPanelsTest, DeletedDocumentsOfTheCardAreListed) {
    Exec(std::string("insert into dbo.repl_hh_history_documents (idglobal_clinic, docum_code, IDKART, isDell) values ('") +
         kClinic + "', 'D-DEL', 'K1', 1), ('" + kClinic + "', 'D-LIVE', 'K1', 0), ('" + kOtherClinic +
         "', 'D-ELSE', 'K1', 1)");
    auto& list = Make<clientcards::TPanel_DelletedDocuments>();
    list.SetIdKart("K1");
    list.SetIdGlobalClinic(kClinic);
    list.LoadData();
    ASSERT_TRUE(list.clLoadData->Active());
    ASSERT_EQ(list.clLoadData->RecordCount(), 1);
    EXPECT_EQ(list.clLoadData->FieldByName("Номер документа").AsString(), "D-DEL");
}

TEST_F(CardListPanelsTest, ANewTemplateBelongsToTheClinicAndTheWorkersDoctorAndIsNotPersonal) {
    auto& list = Make<clientcards::TActiveShabloneRecomPanel>();
    list.IdDoctor = 42;
    list.LoadData();
    list.EditRecord(1);
    ASSERT_TRUE(list.clEditData->Active());
    EXPECT_EQ(list.rzLabelEdPan1->Caption(), "Новый шаблон");
    list.clEditData->FieldByName("NShablone").SetAsString("Кормление после операции");
    AnswerDialogs dialogs;
    list.SaveEditData();
    EXPECT_TRUE(dialogs.texts.empty()) << dialogs.texts.front();
    EXPECT_EQ(Scalar("select cast(SelfShablone as int) from dbo.repl_HH_SHABLONES"), "0");
    EXPECT_EQ(Scalar("select IDDoctor from dbo.repl_HH_SHABLONES"), "42");
    EXPECT_EQ(Scalar("select case when idglobal_clinic = dbo.getClinicID() then 1 else 0 end from dbo.repl_HH_SHABLONES"),
              "1");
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

TEST_F(CardListPanelsTest, PrescriptionsAreWrittenIssuedOnceAndThenNoLongerChanged) {
    auto& list = Make<clientcards::TPanel_PrescriptionForm>();
    list.SetIdKart("K1");
    list.SetIdGlobalClinic(kClinic);
    list.SetDocumCode("D-RX");
    list.SetHronoCode("{0D0C0000-0000-4000-8000-0000000000E1}");
    list.LoadData();
    {
        AnswerDialogs dialogs; // an empty list: nothing to issue, nothing asked
        list.MenuClick(1);
        EXPECT_TRUE(dialogs.texts.empty());
    }
    list.EditRecord(1);
    ASSERT_TRUE(list.clEditData->Active());
    EXPECT_TRUE(list.Urgency().Active());
    list.clEditData->FieldByName("name_prescription_drugs").SetAsString("Амоксициллин");
    {
        AnswerDialogs dialogs;
        list.SaveEditData();
        EXPECT_TRUE(dialogs.texts.empty()) << dialogs.texts.front();
    }
    EXPECT_EQ(Scalar("select idCardPet + '|' + docum_code + '|' + cast(cast(isDell as int) as varchar(1)) from "
                     "dbo.repl_drug_prescription_forms"),
              "K1|D-RX|0");
    EXPECT_EQ(Scalar("select case when dt_prescription is null then 0 else 1 end from dbo.repl_drug_prescription_forms"), "1");
    ASSERT_EQ(list.clLoadData->RecordCount(), 1);
    EXPECT_TRUE(list.CanChangePrescription());
    {
        AnswerDialogs dialogs;
        dialogs.no = {"Вы дейстительно хотите выдать рецепт?"};
        list.MenuClick(1);
        EXPECT_EQ(Scalar("select cast(isnull(is_issued, 0) as int) from dbo.repl_drug_prescription_forms"), "0");
    }
    {
        AnswerDialogs dialogs;
        list.MenuClick(1);
        EXPECT_EQ(dialogs.texts, std::vector<std::string>{"Вы дейстительно хотите выдать рецепт?"});
    }
    EXPECT_TRUE(list.MarkShown());
    EXPECT_EQ(list.clLoadData->FieldByName("nomber_prescription").AsString(), "1");
    EXPECT_FALSE(list.CanChangePrescription());
    AnswerDialogs silent;
    list.EditRecord(2);
    list.EditRecord(3);
    EXPECT_TRUE(silent.texts.empty()) << "an issued prescription is refused without a word";
    EXPECT_FALSE(list.rzEditPanel->Visible());
    EXPECT_EQ(Count("dbo.repl_drug_prescription_forms where isnull(isDell, 0) = 0"), 1);
}

class WorkPlansTest : public CardListPanelsTest {
protected:
    static constexpr const char* kRight = "854F6E60-FCB1-4A59-810F-B2EFC8C7C100";
    clientcards::TActivePlansPanel* panel = nullptr;
    clientcards::Tmkrt_PlansList* list = nullptr;
    void SetUp() override {
        CardListPanelsTest::SetUp();
        list = &Make<clientcards::TActivePlansPanel>();
        panel = FindPanel<clientcards::TActivePlansPanel>(*form);
        list->SetIdKart("K1");
        list->SetIdGlobalClinicKart(kClinic);
        list->SetIdGlobalClinic(kClinic);
        list->SetIdDoctor(42);
        list->Login = "Иванова";
    }
    void AddPlan(const char* guid, const char* clinic, bool closed, const char* date) {
        Exec(std::string("insert into dbo.repl_AA_PL_LIST (guid_plan, idglobal_clinic, IDKART, DTPLAN, isclose, ParName) "
                         "values ('") + guid + "', '" + clinic + "', 'K1', '" + date + "', " + (closed ? "1" : "0") +
             ", N'Повторный прием')");
    }
};

TEST_F(WorkPlansTest, TheSettingsButtonFollowsTheRightOfTheLoginsGroup) {
    // a second user with the same doctor: the right belongs to the login's own group only
    Exec("insert into dbo.mkuser (mklog, mkpas, IDDoctor, NameDoc) values (N'Двойник', N'pw', 42, N'Двойник')");
    const std::string own = Scalar("select id from dbo.mkuser where mklog=N'Иванова'");
    const std::string twin = Scalar("select id from dbo.mkuser where mklog=N'Двойник'");
    struct Case {
        const char* login;
        std::string grantedGroup;
        bool shown;
    } cases[] = {{"Иванова", own, true}, {"Иванова", twin, false}, {"Двойник", twin, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.login) + " group " + c.grantedGroup);
        Exec("delete from dbo.MKN_MKOBJCL");
        Exec("insert into dbo.MKN_MKOBJCL (idmkobject, idcl, isenable) values ('" + std::string(kRight) + "', " +
             c.grantedGroup + ", 1)");
        list->Login = c.login;
        list->ApplyRights();
        EXPECT_EQ(list->rzModSettings->Visible(), c.shown);
    }
}

TEST_F(WorkPlansTest, ACardOfAnotherClinicIsListedButNotChanged) {
    AddPlan("A1000000-0000-4000-8000-000000000001", kOtherClinic, false, "20240310 10:00:00");
    list->SetIdGlobalClinicKart(kOtherClinic);
    list->LoadData();
    ASSERT_EQ(list->clLoadData->RecordCount(), 1);
    AnswerDialogs dialogs;
    for (int mode : {1, 2, 3}) list->EditRecord(mode);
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
    list->clEditData->FieldByName("plandt").SetAsDateTime(rtl::EncodeDateTime(2024, 3, 20, 9, 0, 0, 0));
    list->clEditData->FieldByName("txtcom").SetAsString("позвонить");
    AnswerDialogs dialogs;
    list->SaveEditData();
    EXPECT_TRUE(dialogs.texts.empty()) << dialogs.texts.front();
    EXPECT_EQ(Scalar("select IDKART + '|' + txtcom + '|' + cast(countpredo as varchar(5)) + '|' + "
                     "cast(cast(isclose as int) as varchar(1)) + '|' + cast(edit_idDoctor as varchar(5)) from "
                     "dbo.repl_AA_PL_LIST"),
              "K1|позвонить|0|0|42");
    EXPECT_EQ(Scalar("select convert(nvarchar(36), idpredo) from dbo.repl_AA_PL_LIST"),
              "E6660951-A0FF-42E1-8F74-2B3A80D3AAE6");
    EXPECT_EQ(Scalar("select cast(isnull(isNowUpdated, 0) as int) from dbo.repl_AA_PL_LIST"), "1")
        << "handed on right after the insert";
    EXPECT_EQ(Scalar("select count(*) from dbo.repl_AA_PL_LIST p join dbo.repl_mkuser u on u.id_mklog_clinic = "
                     "p.id_avtor_user where u.IDDoctor = 42 and u.idglobal_clinic = p.edit_idglobal_Clinic"),
              "1")
        << "the author is the doctor's user row in the current clinic";
    ASSERT_EQ(list->clLoadData->RecordCount(), 1);

    // an edit is not handed on again
    Exec("update dbo.repl_AA_PL_LIST set isNowUpdated = 0");
    list->EditRecord(2);
    list->clEditData->FieldByName("txtcom").SetAsString("перезвонить");
    list->SaveEditData();
    EXPECT_EQ(Scalar("select txtcom + '|' + cast(cast(isnull(isNowUpdated, 0) as int) as varchar(1)) from "
                     "dbo.repl_AA_PL_LIST"),
              "перезвонить|0");
}

TEST_F(WorkPlansTest, DeletionAsksAndColoursFollowTheClinicTheStateAndTheClosing) {
    AddPlan("A1000000-0000-4000-8000-000000000001", kClinic, true, "20240310 10:00:00");
    AddPlan("A1000000-0000-4000-8000-000000000002", kOtherClinic, false, "20240311 10:00:00");
    list->LoadData();
    ASSERT_EQ(list->clLoadData->RecordCount(), 2);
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
        vcl::TColor background = vcl::clBlack;
        list->GetCellParams(list->DBGridEh1->FindColumn(c.field), font, background);
        EXPECT_EQ(background, c.background);
        EXPECT_EQ(static_cast<bool>(font.Style() & vcl::fsStrikeOut), c.struck);
    }

    list->clLoadData->SetRecNo(2);
    {
        AnswerDialogs dialogs;
        dialogs.no = {"Вы действительно хотите удалить запись плана?"};
        list->EditRecord(3);
        EXPECT_EQ(Count("dbo.repl_AA_PL_LIST"), 2);
    }
    AnswerDialogs dialogs;
    list->EditRecord(3);
    EXPECT_EQ(Count("dbo.repl_AA_PL_LIST where guid_plan='A1000000-0000-4000-8000-000000000002'"), 0);
    EXPECT_EQ(list->clLoadData->RecordCount(), 1);
}

} // namespace

namespace {

TEST_F(WorkPlansTest, TheChooserListsTheClinicsPlanGroupsAndAChosenOneStartsTheEntry) {
    Exec(std::string("insert into dbo.repl_AA_PL_SPIS (guid_spis, idglobal_clinic, name_spis) values "
                     "('B1000000-0000-4000-8000-000000000001', '") + kClinic + "', N'Вакцинация'), "
         "('B1000000-0000-4000-8000-000000000002', NULL, N'Звонок'), "
         "('B1000000-0000-4000-8000-000000000003', '" + kOtherClinic + "', N'Чужая')");
    panel->Variants().SetIdGlobalClinic(kClinic);
    EXPECT_EQ(panel->Variants().Caption(), "Добавить план");
    list->RzToolButton1->Click(); // "Новый"
    EXPECT_TRUE(panel->Variants().Visible());
    auto& tree = panel->Variants().Tree();
    ASSERT_EQ(tree.CompItems().Count(), 2);
    EXPECT_EQ(tree.CompItems().GetItem(0)->Caption(), "Вакцинация");
    EXPECT_EQ(tree.CompItems().GetItem(1)->Caption(), "Звонок");
    tree.SetSelected(tree.Items().GetFirstNode()->GetNext());
    tree.OnClick(nullptr);
    EXPECT_FALSE(panel->Variants().Visible());
    ASSERT_TRUE(list->clEditData->Active());
    EXPECT_NE(rtl::UpperCase(list->clEditData->FieldByName("guid_spis").AsString()).find("B1000000-0000-4000-8000-000000000002"),
              std::string::npos)
        << "the chosen group";
}

TEST_F(CardListPanelsTest, ANewDirectionOfADocumentIsOpenByTheUsersDoctor) {
    data::TClientDataSet header;
    work->OpenQuery(std::string("select '") + kClinic + "' as idglobal_clinic, 'D-DIR' as docum_Code, "
                    "'0D0C0000-0000-4000-8000-0000000000D1' as gl_docum_code", "clHeaderDir", header);
    ASSERT_TRUE(header.Active());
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
    EXPECT_EQ(Scalar("select docum_code + '|' + cast(id_int_sost_naprav as varchar(2)) + '|' + "
                     "cast(id_operator_open as varchar(5)) + '|' + cast(id_doctor_open as varchar(5)) from "
                     "dbo.repl_hh_napravlenie"),
              "D-DIR|1|42|42");
    EXPECT_EQ(list->clLoadData->RecordCount(), 1);
    list->KindKeyUp(114);
    EXPECT_EQ(dialogs.texts, std::vector<std::string>{"Добавление типов направлений доступно только из редактора документов!"});
    list->EditRecord(3);
    EXPECT_EQ(Count("dbo.repl_hh_napravlenie"), 0);
    list->HeaderSource().SetDataSet(nullptr);
    EXPECT_EQ(list->GetDocumCode(), "") << "no header row to read";
}

} // namespace
