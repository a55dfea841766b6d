// The bonus account of a client over the real server: the journal with its rest, an accrual, the
// write-off of the rest (cut to the rest, stored negative, then the payment and "Баланс"), the rule of
// deleting an accrual, and a save the database refuses.

#include "CardWindowFixture.h"

#include "modules/clientcards/card/Tfr_history_bonusov.h"
#include "modules/clientcards/card/TmkUniversalPanel.h"
#include "modules/clientcards/card/TnewMorda.h"

#include "data/TClientDataSet.h"
#include "vcl/DBCtrls.h"
#include "vcl/Dialogs.h"
#include "vcl/FormFile.h"
#include "vcl/VendorClasses.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using clientcards::Tfr_history_bonusov;
using clientcards::Tfr_inputEditBonus;

class BonusTest : public clientcards::testing::CardWindowTest {
protected:
    std::unique_ptr<Tfr_history_bonusov> List() {
        auto f = std::make_unique<Tfr_history_bonusov>(nullptr);
        f->RemoteServer = &connection;
        f->ClientCode = "CL1";
        f->DoctorId = 42;
        f->LoadBonuses();
        return f;
    }
    void Bonus(const char* id, double sum, int kind) {
        Exec(std::string("insert into dbo.AA_BONUS (idbonus, id_clienta, dt, summa_bonusa, idkindoperation) values ('") + id +
             "', 'CL1', getdate(), " + std::to_string(sum) + ", " + std::to_string(kind) + ")");
    }
    // The entry window: its row's amount typed, then "Сохранить" (or a step of its own).
    static std::function<void(vcl::TCustomForm&)> Enter(double sum, std::function<void(Tfr_inputEditBonus&)> before = {}) {
        return [sum, before](vcl::TCustomForm& form) {
            auto* entry = vcl::FindAs<Tfr_inputEditBonus>(form, "fr_inputEditBonus");
            ASSERT_NE(entry, nullptr);
            entry->Row().FieldByName("summa_bonusa").SetAsFloat(sum);
            if (before) before(*entry);
            entry->RzButton1Click();
        };
    }
};

TEST_F(BonusTest, AnAccrualIsStoredPositiveAndTheRestFollows) {
    vcl::TDialogScript script;
    auto list = List();
    EXPECT_EQ(list->List().RecordCount(), 0);
    EXPECT_EQ(list->GetBonusRest(), 0);
    script.OnModal("", Enter(100));
    list->RzButton1Click();
    EXPECT_EQ(script.Problems(), "");
    EXPECT_EQ(Scalar("select cast(summa_bonusa as int) from dbo.AA_BONUS"), "100");
    EXPECT_EQ(Scalar("select idkindoperation from dbo.AA_BONUS"), "1");
    EXPECT_EQ(Scalar("select iddoctor from dbo.AA_BONUS"), "42");
    EXPECT_EQ(list->List().RecordCount(), 1);
    EXPECT_EQ(list->List().FieldByName("name_bonusoperation").AsString(), "Зачисление");
    EXPECT_EQ(list->GetBonusRest(), 100);
}

// The entry window as the user fills it: the amount, the card number and the note typed into its
// editors, the kind box disabled.
TEST_F(BonusTest, TheTypedAmountCardAndNoteAreStored) {
    vcl::TDialogScript script;
    auto list = List();
    script.OnModal("", [](vcl::TCustomForm& form) {
        auto* entry = vcl::FindAs<Tfr_inputEditBonus>(form, "fr_inputEditBonus");
        ASSERT_NE(entry, nullptr);
        EXPECT_FALSE(entry->cbKind->Enabled());
        for (auto [editor, text] : {std::pair{entry->edSum, "75"}, std::pair{entry->edCard, "BK-7"},
                                    std::pair{entry->edNote, "за отзыв"}}) {
            editor->SetFocus();
            vcl::TInput::Type(&form, text);
        }
        entry->RzButton1->Click();
    });
    list->RzButton1Click();
    EXPECT_EQ(script.Problems(), "");
    EXPECT_EQ(Scalar("select cast(summa_bonusa as int) from dbo.AA_BONUS"), "75");
    EXPECT_EQ(Scalar("select nomerbk + '/' + prim from dbo.AA_BONUS"), "BK-7/за отзыв");
    EXPECT_EQ(list->GetBonusRest(), 75);
}

TEST_F(BonusTest, TheWriteOffIsCutToTheRestStoredNegativeAndBecomesAPayment) {
    struct Case {
        double typed;
        int stored;
    } cases[] = {{150, -100}, {30, -30}, {-30, -30}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        Exec("delete from dbo.AA_BONUS");
        Exec("delete from dbo.AA_B_PAYS");
        Bonus("{0F0F0F0F-0000-0000-0000-000000000001}", 100, 1);
        vcl::TDialogScript script;
        auto list = List();
        int balance = 0;
        vcl::TRzToolButton button(nullptr);
        button.OnClick = [&balance](vcl::TObject*) { ++balance; };
        list->BalanceButton = &button;
        script.OnModal("", Enter(c.typed, [](Tfr_inputEditBonus& e) { EXPECT_EQ(e.Available, 100); }));
        list->N1Click();
        EXPECT_EQ(script.Problems(), "");
        EXPECT_EQ(Scalar("select cast(summa_bonusa as int) from dbo.AA_BONUS where idkindoperation=2"), std::to_string(c.stored));
        EXPECT_EQ(Scalar("select cast(sum(VL) as int) from dbo.AA_B_PAYS where ID_CLIENTA='CL1'"), std::to_string(-c.stored));
        // the payment is this database's clinic's, as the day's reports read it
        EXPECT_EQ(Scalar("select count(*) from dbo.AA_B_PAYS where idglobal_Clinic is null or idglobal_Clinic<>dbo.getClinicID()"), "0");
        EXPECT_EQ(list->GetBonusRest(), 100 + c.stored);
        EXPECT_EQ(balance, 1);
    }
}

// No write-off without a positive rest: a negative one would book a negative payment.
TEST_F(BonusTest, ARestOfZeroOrLessOpensNoWriteOff) {
    for (double rest : {0.0, -20.0}) {
        SCOPED_TRACE(rest);
        Exec("delete from dbo.AA_BONUS");
        if (rest != 0) Bonus("{0F0F0F0F-0000-0000-0000-000000000002}", rest, 2);
        vcl::TDialogScript script; // any window would be unexpected
        auto list = List();
        list->N1Click();
        EXPECT_EQ(script.Problems(), "");
        EXPECT_EQ(Scalar("select count(*) from dbo.AA_BONUS where idkindoperation=2 and summa_bonusa<>" + std::to_string(rest)), "0");
    }
}

TEST_F(BonusTest, AnAccrualIsDeletedOnlyWhenTheRestCoversItAndAfterTheQuestion) {
    Bonus("{0F0F0F0F-0000-0000-0000-000000000003}", 100, 1);
    Bonus("{0F0F0F0F-0000-0000-0000-000000000004}", -20, 2);
    vcl::TDialogScript script;
    auto list = List();
    auto select = [&](int kind) {
        for (list->List().First(); !list->List().Eof(); list->List().Next())
            if (list->List().FieldByName("idkindoperation").AsInteger() == kind) return;
    };
    // the rest 80 is below the accrual of 100
    select(1);
    script.Answer("Удаление бонуса невозможно", vcl::mrOk);
    list->RzButton2Click();
    EXPECT_EQ(Scalar("select count(*) from dbo.AA_BONUS"), "2");
    // a write-off row is never deleted
    select(2);
    list->RzButton2Click();
    // with the rest covering it: asked, declined, then accepted
    Exec("delete from dbo.AA_BONUS where idkindoperation=2");
    list->LoadBonuses();
    select(1);
    script.Answer("Вы действительно хотите удалить запись?", vcl::mrNo);
    list->RzButton2Click();
    EXPECT_EQ(Scalar("select count(*) from dbo.AA_BONUS"), "1");
    script.Answer("Вы действительно хотите удалить запись?", vcl::mrYes);
    list->RzButton2Click();
    EXPECT_EQ(Scalar("select count(*) from dbo.AA_BONUS"), "0");
    EXPECT_EQ(script.Problems(), "");
}

// A row the database refuses (its key taken meanwhile) ends the window with 2 and makes no payment.
TEST_F(BonusTest, ARefusedSaveEndsWithTwoAndMakesNoPayment) {
    Bonus("{0F0F0F0F-0000-0000-0000-000000000005}", 100, 1);
    vcl::TDialogScript script;
    auto form = std::make_unique<vcl::TForm>(nullptr);
    auto* entry = new Tfr_inputEditBonus(form.get());
    entry->RemoteServer = &connection;
    entry->ClientCode = "CL1";
    entry->Available = 100;
    entry->Mode = 2;
    entry->PrepareWriteOff();
    Exec("insert into dbo.AA_BONUS (idbonus, id_clienta, summa_bonusa, idkindoperation) values ('" + entry->BonusKey +
         "', 'CL9', 0, 1)");
    entry->Row().FieldByName("summa_bonusa").SetAsFloat(50);
    entry->RzButton1Click();
    EXPECT_EQ(form->ModalResult(), vcl::mrCancel);
    EXPECT_EQ(Scalar("select count(*) from dbo.AA_B_PAYS"), "0");
    EXPECT_EQ(Scalar("select count(*) from dbo.AA_BONUS where id_clienta='CL1'"), "1");
    EXPECT_EQ(script.Problems(), "");
}


// "Бонусы" of the card window (Tag 701) on a central base: the list of the client with its buttons by
// the rights of their elements.
TEST_F(BonusTest, TheCardsBonusButtonOpensTheListWithTheButtonsOfItsRights) {
    Bonus("{0F0F0F0F-0000-0000-0000-000000000006}", 70, 1);
    SetGlobalBase(true);
    auto element = [&](const char* code, bool granted) {
        Exec(std::string("insert into dbo.cfg_elements (element_code) values ('") + code + "')");
        Exec(std::string("insert into dbo.cfg_elements_clinic (element_code, idglobal_Clinic) values ('") + code + "', " +
             Clinic() + ")");
        if (granted)
            Exec(std::string("insert into dbo.cfg_elements_rights (element_code, idglobal_Clinic, IDDoctor) values ('") + code +
                 "', " + Clinic() + ", 42)");
    };
    element("E54A9E5F-3D32-48F9-8413-4FFF23A307E2", true);
    element("E8386650-18BF-4B28-B4B9-DEAE9E5CB21E", true);
    element("BDB4BA63-62CD-450C-A0DD-76C49132061B", false);
    element("33264AC6-1E8E-4E67-9DB3-B2088A0F53AD", false);
    vcl::TDialogScript script;
    script.SetAcceptPlainMessages(true);
    auto w = Loaded();
    vcl::TRzToolButton button(nullptr);
    button.SetTag(701);
    w->ShowInformer(&button);
    ASSERT_EQ(w->InformerFrames.size(), 1u);
    auto* list = dynamic_cast<Tfr_history_bonusov*>(w->InformerFrames[0]);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(w->rzInformer2->Caption(), "Список бонусов клиента");
    EXPECT_EQ(list->List().RecordCount(), 1);
    EXPECT_EQ(list->ClientCode, "CL1");
    EXPECT_TRUE(list->RzButton1->Enabled());
    EXPECT_FALSE(list->RzButton3->Enabled());
    EXPECT_FALSE(list->RzButton2->Enabled());
    EXPECT_EQ(list->BalanceButton, w->rzBtnBalance);
}

} // namespace
