// The registration of a partner's laboratory direction over the reference database, opened from the
// reception window's tool button: names with apostrophes reach the procedure unchanged, an empty age goes
// as NULL, "abc" is refused before anything is sent and no card opens, a failed batch opens no card, the
// phone's mask, "Очистить", and "No" changing nothing.

#include "modules/frontdesk/lab/Tfr_LabNapravRegistartion.h"
#include "modules/frontdesk/lists/ListMakers.h"
#include "modules/frontdesk/tests/FrontdeskFixture.h"

#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "rtl/Strings.h"
#include "vcl/DBCtrls.h"
#include "vcl/Dialogs.h"
#include "vcl/Mask.h"
#include "vcl/VendorClasses.h"

#include "textfit/TextFit.h"

namespace frontdesk::testing {
namespace {

// Registers a partner's laboratory direction through the form that the reception window opens, and
// checks what reaches the database, which dialogs appear and whether a card opens. FindOf walks
// the component tree depth first, testing a child before its descendants, and gives the first
// match or null; SetUp uses it to reach the form after the tool button is clicked. Tests type data
// with Fill, script the answers, press the button and then compare three traces: commands sent,
// card calls and the form's own row.
template <class T> T* FindOf(vcl::TComponent& root) {
    for (int i = 0; i < root.ComponentCount(); ++i) {
        if (auto* t = dynamic_cast<T*>(root.Components(i))) return t;
        if (auto* t = FindOf<T>(*root.Components(i))) return t;
    }
    return nullptr;
}

class LabRegistrationTest : public FrontdeskTest {
protected:
    void SetUp() override {
        FrontdeskTest::SetUp();
        RegisterListMakers();
        clinic = work->GetClinicID();
        // P-1 is an organisation and C-2 a private person, so the list of partners must hold one.
        // The doubled apostrophe in the name is how SQL writes a single one.
        Exec("insert into dbo.repl_Clients (idglobal_clinic, ID_CLIENT, FAMIL, Urist) values ('" + clinic +
             "', 'P-1', N'ООО «Вет''Лаб»', 1), ('" + clinic + "', 'C-2', N'Частное лицо', 0)");
        // The user must belong to this clinic before LoadNM signs him in.
        Exec("update dbo.repl_mkuser set idglobal_clinic='" + clinic + "' where mklog=N'reg'");
        LoadNM("reg");
        ASSERT_TRUE(Window());
        Part<vcl::TRzToolButton>("RzToolButton9")->Click();
        // The form exists only after the click, so it is searched for here and not kept from an
        // earlier step.
        form = FindOf<TLab_Napravlenie>(*Window());
        ASSERT_TRUE(form);
    }
    // Years and months go in as text, so that a test can enter something that is no number and
    // leave the refusal to the form.
    void Fill(const std::string& years, const std::string& months) {
        auto& row = form->MainData();
        // Edit is called only for a row that is not being edited or inserted yet, which lets a
        // test call Fill several times.
        if (row.State() != data::TDataSetState::dsEdit && row.State() != data::TDataSetState::dsInsert) row.Edit();
        row.FieldByName("ID_Client").SetAsString("P-1");
        row.FieldByName("txFIODoctor").SetAsString("Д'Арк Ж.");
        row.FieldByName("txEmail").SetAsString("lab@example.org");
        row.FieldByName("txFIOOwner").SetAsString("О'Брайен");
        row.FieldByName("txShortName").SetAsString("Д'Артаньян");
        row.FieldByName("id_pol").SetAsInteger(2);
        row.FieldByName("txYears").SetAsString(years);
        row.FieldByName("txMonths").SetAsString(months);
        // The phone goes through the masked control, not the field, so the path from the control
        // to the row is tested too.
        form->edPhone->SetText("9001234567");
    }
    // Counts the commands sent so far that name the procedure. Tests clear the list beforehand to
    // count a single click.
    int Sent() {
        int n = 0;
        for (const auto& t : connection.proxy->commandTexts)
            if (t.find("prsys_CreateNewNapravlenie") != std::string::npos) ++n;
        return n;
    }
    std::string clinic;
    TLab_Napravlenie* form = nullptr;
};

TEST_F(LabRegistrationTest, ADirectionWithApostrophesAndAnEmptyAgeMakesTheCardAndOpensIt) {
    EXPECT_EQ(form->Partners().RecordCount(), 1) << "only organisations";
    EXPECT_FALSE(form->UserKey.empty());
    // Years stay empty while months are given: the one must arrive as NULL and the other as 3.
    Fill("", "3");
    CardCalls();
    vcl::TDialogScript script;
    script.Answer("Внимание! Регистрация направления!", vcl::mrYes);
    form->RzButton2->Click();
    EXPECT_EQ(script.Problems(), "");
    EXPECT_EQ(form->NewCard, "LB-000001");
    EXPECT_EQ(form->NewDocument, "LBN-000001");
    // Unlike the card opened from a journal's visit, this call carries the new document as well.
    EXPECT_NE(CardCalls().find("|reg|pw|LB-000001|R002|" + clinic + "|LBN-000001|"), std::string::npos);

    data::TClientDataSet ds;
    // The join is on a constant card number, so a single row comes back only if both the direction
    // and the patient were stored under the expected numbers.
    work->OpenQuery("select d.txFIOOwner, d.txShortName, d.txYears, d.txMonths, d.txPhone, d.txFIODoctor, "
                    "p.SHORTNAME, p.id_pol from dbo.repl_lab_directions d join dbo.repl_Pacients p on "
                    "p.IDKART='LB-000001' where d.docum_code='LBN-000001'",
                    "clCheck", ds);
    ASSERT_EQ(ds.RecordCount(), 1);
    // The apostrophe arrives once, neither doubled nor cut off, in the direction and in the
    // patient alike.
    EXPECT_EQ(ds.FieldByName("txFIOOwner").AsString(), "О'Брайен");
    EXPECT_EQ(ds.FieldByName("txShortName").AsString(), "Д'Артаньян");
    EXPECT_EQ(ds.FieldByName("SHORTNAME").AsString(), "Д'Артаньян");
    EXPECT_TRUE(ds.FieldByName("txYears").IsNull()) << "an empty age is NULL";
    EXPECT_EQ(ds.FieldByName("txMonths").AsInteger(), 3);
    EXPECT_EQ(ds.FieldByName("id_pol").AsInteger(), 2);
    EXPECT_EQ(ds.FieldByName("txPhone").AsString(), "9001234567");
    // the form starts again from a clean row, the doctor now among the suggestions
    EXPECT_TRUE(form->MainData().FieldByName("txFIOOwner").IsNull());
    EXPECT_EQ(form->cbDoctor->Items().IndexOf("Д'Арк Ж."), 0);
}

TEST_F(LabRegistrationTest, AnAgeThatIsNotANumberIsRefusedAndNoCardOpens) {
    const struct {
        const char* years;
        const char* months;
        const char* message;
    } cases[] = {{"abc", "", "поле \"лет\" должно быть целым числом: abc"},
                 {"2", "3; drop table dbo.repl_Clients", "поле \"мес\" должно быть целым числом"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.years);
        Fill(c.years, c.months);
        // Cleared after Fill and before the click, so the zero below speaks of this click alone.
        connection.proxy->commandTexts.clear();
        CardCalls();
        vcl::TDialogScript script;
        // The question comes first and the refusal after the yes, and the script has to follow
        // that order.
        script.Answer("Внимание! Регистрация направления!", vcl::mrYes);
        script.Answer(c.message, vcl::mrOk);
        form->RzButton2->Click();
        EXPECT_EQ(script.Problems(), "");
        EXPECT_EQ(Sent(), 0) << "nothing is sent";
        EXPECT_EQ(CardCalls(), "");
        EXPECT_EQ(form->MainData().FieldByName("txYears").AsString(), c.years) << "what was typed stays";
    }
}

TEST_F(LabRegistrationTest, AFailedBatchOpensNoCardAndNoChangesNothing) {
    Fill("1", "");
    {
        // The block ends this script before the next one is created for the second half of the
        // test.
        vcl::TDialogScript script;
        script.Answer("Внимание! Регистрация направления!", vcl::mrNo);
        connection.proxy->commandTexts.clear();
        form->RzButton2->Click();
        EXPECT_EQ(script.Problems(), "");
        EXPECT_EQ(Sent(), 0);
    }
    form->MainData().Edit();
    // No client C-404 is stored, so the batch is sent this time and fails in the database, not in
    // the form.
    form->MainData().FieldByName("ID_Client").SetAsString("C-404");
    CardCalls();
    vcl::TDialogScript script;
    script.Answer("Внимание! Регистрация направления!", vcl::mrYes);
    script.Answer("Ошибка выполнения запроса. Показать текст ошибки?", vcl::mrNo);
    form->RzButton2->Click();
    EXPECT_EQ(script.Problems(), "");
    EXPECT_EQ(CardCalls(), "");
    // No registration has succeeded in this test, so a filled number could only come from the
    // failed one.
    EXPECT_TRUE(form->NewCard.empty());
}

TEST_F(LabRegistrationTest, ThePhonesMaskAndClearing) {
    auto* phone = form->edPhone;
    // The text has ten places: three blanks and seven digits here, four blanks and six digits
    // below. Blanks are accepted in the first three places only.
    phone->SetText("   1234567");
    EXPECT_NO_THROW(phone->ValidateEdit()) << "seven digits";
    phone->SetText("    123456");
    EXPECT_ANY_THROW(phone->ValidateEdit()) << "six are too few";
    Fill("1", "2");
    form->RzButton1->Click();
    EXPECT_TRUE(form->MainData().FieldByName("txShortName").IsNull());
    // Clearing empties the typed row but leaves the list of partners loaded.
    EXPECT_EQ(form->Partners().RecordCount(), 1);
}

TEST(LabRegistrationLook, TheFormShowsItsCaptionsWholeUnderTheRealFonts) {
    textfit::RealFonts fonts;
    vcl::TForm window(nullptr);
    window.SetBounds(0, 0, 800, 600);
    // The window owns the form and frees it, so the pointer is not kept.
    new Tfr_LabNapravRegistartion(&window);
    window.Show();
    EXPECT_EQ(textfit::Describe(textfit::CutCaptions(window).cut), "");
}

} // namespace
} // namespace frontdesk::testing
