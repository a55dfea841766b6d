// The journal settings of a user over the real server in-process: reading them (the flags change only for
// 0 and 1), writing one and all six in code order, flipping the sort, and the settings dialog.

#include "CardFixture.h"

#include "modules/clientcards/card/Tfr_EditUserSettingTree.h"
#include "modules/clientcards/card/TmkTreeSettings.h"

#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "remote/Connections.h"
#include "rtl/Exception.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/ComCtrls.h"
#include "vcl/FormFile.h"
#include "vcl/StdCtrls.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using clientcards::TmkTreeSettings;
using clientcards::testing::CardTest;

// The settings object and the two SQL helpers all work for doctor 42, so the number must be
// changed in all of them together; otherwise Store and Stored would touch other rows than the
// object under test.
class TreeSettingsTest : public CardTest {
protected:
    std::unique_ptr<TmkTreeSettings> settings;
    // The base set-up comes first because the settings object is then attached to the fixture's
    // connection. Doctor and clinic are set before any test body runs, as they go into the text of
    // the batches.
    void SetUp() override {
        CardTest::SetUp();
        settings = std::make_unique<TmkTreeSettings>(nullptr);
        settings->SqlWork().SetRemoteServer(&connection);
        settings->iddoctor = 42;
        settings->idglobal_Clinic = kClinic;
    }
    // Writes a value past the settings object, then empties the log of sent texts so that this
    // batch is not counted as one the object sent.
    void Store(int code, int value) {
        Exec("exec dbo.prsys_update_settings_treeparams " + std::to_string(code) + "," + std::to_string(value) +
             ",42,'" + kClinic + "'");
        TakeTexts();
    }
    // The stored value of a setting, -1 when none is stored.
    int Stored(int code) {
        data::TClientDataSet ds;
        work->OpenQuery("select ValueInt from dbo.repl_treeparams_users where iddoctor=42 and code_param=" +
                            std::to_string(code),
                        "clstoredtreeparam", ds);
        // A stored -1 and a missing row give the same answer here, so this helper can't tell them
        // apart.
        return ds.Active() && !ds.IsEmpty() ? ds.Fields()[0].AsInteger() : -1;
    }
    // The codes written by the batches sent since the last call, in their order.
    std::vector<std::string> WrittenCodes() {
        std::vector<std::string> codes;
        for (const auto& t : TakeTexts()) {
            const auto at = t.find("set @parCode=");
            // The search text is 13 characters long and a code has four digits, so "set
            // @parCode=1305" yields "1305". Texts without the marker, such as the select sent by
            // Stored, are skipped. One code is taken per text, so the result also shows the order
            // of the batches.
            if (at != std::string::npos) codes.push_back(t.substr(at + 13, 4));
        }
        return codes;
    }
};

TEST_F(TreeSettingsTest, ReadingTakesTheStoredValuesOrTheDefaultsAndFlagsOnlyForZeroAndOne) {
    settings->LoadTreeParams();
    // This test has stored nothing yet, so these are the defaults.
    EXPECT_EQ(settings->WidthLeftTree, 299);
    EXPECT_EQ(settings->KindSort, 2);
    EXPECT_EQ(settings->CountTopVisits, 10);
    EXPECT_TRUE(settings->SeeVisit);
    EXPECT_EQ(settings->OrderTema, 1);
    EXPECT_FALSE(settings->SeeNomberDocVisita);
    const auto texts = TakeTexts();
    // Comparing the whole vector also proves that one load sends exactly one batch.
    EXPECT_EQ(texts, std::vector<std::string>{"declare @iddoctor int;\r\ndeclare @idglobal_Clinic uniqueidentifier;\r\n"
                                              "set @iddoctor=42\r\nset @idglobal_Clinic='" +
                                              std::string(kClinic) +
                                              "'\r\nexec dbo.prsys_treeparamsUsers @iddoctor, @idglobal_Clinic;"});
    struct Case {
        int seeVisit, number;
        bool seeVisitAfter, numberAfter;
    } cases[] = {{0, 1, false, true}, {2, -1, false, true}, {1, 0, true, false}, {9, 9, true, false}};
    // The cases share one settings object and their order matters. The first turns both flags away
    // from their defaults, to false and true; the second stores 2 and -1 and must leave them so,
    // which shows that an odd value keeps the current flag and does not bring back the default.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.seeVisit) + "/" + std::to_string(c.number));
        Store(1301, c.seeVisit);
        Store(1310, c.number);
        settings->LoadTreeParams();
        EXPECT_EQ(settings->SeeVisit, c.seeVisitAfter);
        EXPECT_EQ(settings->SeeNomberDocVisita, c.numberAfter);
    }
}

TEST_F(TreeSettingsTest, ToggleSortFlipsAndWritesAllSixInCodeOrder) {
    struct Case {
        int from, to;
    } cases[] = {{1, 2}, {2, 1}, {0, 1}, {5, 1}};
    // Only 1 turns into 2; every other start value tried here, 2 as well as the unexpected 0 and
    // 5, ends at 1.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        settings->KindSort = c.from;
        // Empties the log, so the codes checked below come from this ToggleSort alone.
        TakeTexts();
        settings->ToggleSort();
        EXPECT_EQ(settings->KindSort, c.to);
        EXPECT_EQ(WrittenCodes(), (std::vector<std::string>{"1000", "1100", "1300", "1301", "1305", "1310"}));
        EXPECT_EQ(Stored(1100), c.to);
    }
    // the exact batch of one setting
    TakeTexts();
    // The value is passed in directly, and the full text is compared, down to the blanks after two
    // of the declarations.
    settings->SaveTreeParam(1000, 310);
    EXPECT_EQ(TakeTexts(), std::vector<std::string>{
                               "declare @parCode int;\r\ndeclare @ValuePr int; \r\ndeclare @idDoctor int; \r\ndeclare "
                               "@idglobal_Clinic uniqueidentifier;\r\nset @parCode=1000\r\nset @ValuePr=310\r\nset "
                               "@idDoctor=42\r\nset @idglobal_Clinic='" +
                               std::string(kClinic) +
                               "'\r\nexec dbo.prsys_update_settings_treeparams "
                               "@parCode,@ValuePr,@idDoctor,@idglobal_Clinic;"});
    EXPECT_EQ(Stored(1000), 310);
}

TEST_F(TreeSettingsTest, TheDialogWritesAllSixOnSaveAndNothingOnCancelOrABadNumber) {
    settings->LoadTreeParams();
    // The dialog must show 333 and not the 299 just loaded, which proves that it is filled from
    // the object's fields and not from a new read.
    settings->WidthLeftTree = 333; // dragged by the user, never written
    TakeTexts();
    vcl::TDialogScript script;
    std::string caption;
    bool filled = false;
    // The handler acts as the user while EditSettings is running. It puts what it sees into
    // caption and filled, which are checked after the dialog has returned.
    script.OnModal("frmTreeSettings", [&](vcl::TCustomForm& form) {
        caption = form.Caption();
        auto* f = vcl::FindAs<clientcards::Tfr_EditUserSettingTree>(form, "fr_EditUserSettingTree");
        // A KindSort of 2 shows as cx_OrderVar2 checked, and an OrderTema of 1 as cx_Order_Tema1
        // checked.
        filled = f->cx_WidthLeftTree->Text() == "333" && f->cx_CountTopVisits->Text() == "10" &&
                 f->cx_OrderVar2->Checked() && !f->cx_OrderVar1->Checked() && f->cx_Order_Tema1->Checked() &&
                 f->cx_SeeVisit->Checked() && !f->cx_SeeNomberDocVisita->Checked();
        f->cx_CountTopVisits->SetText("25");
        // Both sort buttons are set explicitly, so the form is left with one of them checked and
        // code 1100 is saved as 1.
        f->cx_OrderVar1->SetChecked(true);
        f->cx_OrderVar2->SetChecked(false);
        f->cx_SeeNomberDocVisita->SetChecked(true);
        form.SetModalResult(vcl::mrOk);
    });
    EXPECT_TRUE(settings->EditSettings());
    EXPECT_EQ(caption, "Настройки дерева");
    EXPECT_TRUE(filled);
    // All six codes are written although the handler changed just three settings.
    EXPECT_EQ(WrittenCodes(), (std::vector<std::string>{"1000", "1100", "1300", "1301", "1305", "1310"}));
    EXPECT_EQ(Stored(1000), 333);
    EXPECT_EQ(Stored(1100), 1);
    EXPECT_EQ(Stored(1300), 25);
    EXPECT_EQ(Stored(1310), 1);
    // cancelled: nothing written
    script.OnModal("frmTreeSettings", [](vcl::TCustomForm& form) { form.SetModalResult(vcl::mrCancel); });
    EXPECT_FALSE(settings->EditSettings());
    EXPECT_EQ(WrittenCodes(), std::vector<std::string>{});
    // a count that is not a whole number: the conversion error, nothing written, the values kept
    script.OnModal("frmTreeSettings", [](vcl::TCustomForm& form) {
        vcl::FindAs<clientcards::Tfr_EditUserSettingTree>(form, "fr_EditUserSettingTree")->cx_CountTopVisits->SetText("2x");
        form.SetModalResult(vcl::mrOk);
    });
    // The width, code 1000, comes before the count, code 1300, in the writing order. An empty list
    // of codes therefore shows that the number is converted before the first write, not on
    // reaching its own setting.
    EXPECT_THROW(settings->EditSettings(), rtl::EConvertError);
    EXPECT_EQ(WrittenCodes(), std::vector<std::string>{});
    // 25 is the count saved by the first dialog, so the failed one left the field alone.
    EXPECT_EQ(settings->CountTopVisits, 25);
}

TEST_F(TreeSettingsTest, TheFrameSizesItsFormAndEndsItWithItsButtons) {
    vcl::TForm form(nullptr);
    // The form is passed as the owner and frees the frame, so the test must not delete it.
    auto* frame = new clientcards::Tfr_EditUserSettingTree(&form);
    // the frame's designed 360 by 300 and 30 more; the frame then fills the form
    EXPECT_EQ(form.Width(), 390);
    EXPECT_EQ(form.Height(), 330);
    EXPECT_EQ(frame->Align(), vcl::alClient);
    EXPECT_EQ(frame->Parent(), &form);
    EXPECT_EQ(frame->btnSave->Caption(), "Сохранить");
    EXPECT_EQ(frame->btnSave->ModalResult(), vcl::mrOk);
    EXPECT_EQ(frame->btnCancel->ModalResult(), vcl::mrCancel);
    // With mrNone a button does not end a modal form, so the dialog stays open after btnDefault,
    // while the other two close it.
    EXPECT_EQ(frame->btnDefault->ModalResult(), vcl::mrNone);
    EXPECT_EQ(frame->tsSettings->Caption(), "Настройки");
}

} // namespace
