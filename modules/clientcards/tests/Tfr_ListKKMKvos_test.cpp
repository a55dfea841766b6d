/*
 * Checks the frame that asks for a cash register and, when payment options are shown, for a
 * payment kind and a bank terminal, against a real database. Each test gets a form that owns a
 * fresh frame; the lists are loaded on request, and a default set in the database preselects an
 * entry. OK closes the form only with a register chosen, which the tests read from the form's
 * modal result without showing it modally. The last fixture repeats the setup under real fonts to
 * measure the layout.
 */
#include "modules/clientcards/money/Tfr_ListKKMKvos.h"

#include "common/foundation/TmySQL_Work.h"
#include "common/tests/ExecutorFixture.h"
#include "textfit/TextFit.h"

#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

#include <gtest/gtest.h>

namespace {

using clientcards::Tfr_ListKKMKvos;

constexpr const char* kKkm1 = "{1B2C3D4E-0001-4A00-8000-00000000C001}";
constexpr const char* kKkm2 = "{1B2C3D4E-0002-4A00-8000-00000000C002}";
constexpr const char* kTerminal = "{7E8F9A0B-0001-4C00-9000-0000000BA001}";

class ListKKMKvosTest : public common::testing::ExecutorTest {
protected:
    std::unique_ptr<vcl::TForm> form;
    Tfr_ListKKMKvos* frame = nullptr;
    void SetUp() override {
        ExecutorTest::SetUp();
        // Adds a second terminal that isn't the default, so selecting the default is a real choice
        // between two entries.
        Exec("insert into dbo.AA_BANK_TERMINALS (idkassa, nkassa, isDefault) values "
             "('7E8F9A0B-0002-4C00-9000-0000000BA002', N'Терминал Альфа', 0)");
        form = std::make_unique<vcl::TForm>(nullptr);
        form->SetCaption("Укажите кассовый аппарат");
        frame = new Tfr_ListKKMKvos(form.get());
        frame->SqlWork().SetRemoteServer(&connection);
    }
    void TearDown() override {
        // Frees the frame along with its form while the base fixture's connection is still up.
        form.reset();
        ExecutorTest::TearDown();
    }
    void DefaultTerminal(const std::string& value) {
        // Dropping and creating are sent separately because SQL Server wants create function to be
        // the first statement of its batch. The value is pasted into the function's body as it
        // stands, braces included.
        Exec("drop function dbo.fnsys_getDefaultBankTerminal");
        Exec("create function dbo.fnsys_getDefaultBankTerminal () returns nvarchar(50) as begin return N'" + value +
             "'; end");
    }
};

TEST_F(ListKKMKvosTest, RegistersWithTheClinicsDefaultSelected) {
    EXPECT_EQ(form->ClientWidth(), 360 + 30); // the frame's designed width plus 30
    EXPECT_EQ(frame->Width(), form->ClientWidth()); // and the frame fills it
    EXPECT_FALSE(frame->rzGroupKindPays->Visible());
    frame->LoadKKMList();
    EXPECT_EQ(frame->cbKKM->Items().ToVector(), (std::vector<std::string>{"kkm1", "kkm2"}));
    // Nothing was picked by hand: the load itself selects the default register, so OK can close
    // the form at once.
    EXPECT_EQ(frame->GetSelectedKKM(), kKkm1);
    frame->RzButton1->Click();
    EXPECT_EQ(form->ModalResult(), vcl::mrOk);
}

TEST_F(ListKKMKvosTest, WithoutADefaultOkWaitsForAChoice) {
    // With no default left the load selects nothing, and OK must leave the form open instead of
    // returning an empty register.
    Exec("update dbo.AA_LISTKASS set isDefault=0");
    frame->LoadKKMList();
    EXPECT_EQ(frame->cbKKM->ItemIndex(), -1);
    EXPECT_EQ(frame->GetSelectedKKM(), "");
    frame->RzButton1->Click();
    EXPECT_EQ(form->ModalResult(), vcl::mrNone);
    frame->cbKKM->SetItemIndex(1);
    EXPECT_EQ(frame->GetSelectedKKM(), kKkm2);
    frame->RzButton1->Click();
    EXPECT_EQ(form->ModalResult(), vcl::mrOk);
}

TEST_F(ListKKMKvosTest, CancelCloses) {
    frame->RzButton2->Click();
    EXPECT_EQ(form->ModalResult(), vcl::mrCancel);
}

TEST_F(ListKKMKvosTest, DefaultTerminalWithOrWithoutBracesSelectsTheSameEntry) {
    for (const std::string value : {"7E8F9A0B-0001-4C00-9000-0000000BA001", "{7E8F9A0B-0001-4C00-9000-0000000BA001}"}) {
        DefaultTerminal(value);
        // Clears the selection of the previous round, so a load that failed to match the value
        // couldn't pass on the old choice.
        frame->cbTerminal->SetItemIndex(-1);
        frame->LoadTerminals();
        EXPECT_EQ(frame->cbTerminal->Items().Count(), 2) << value;
        // The result has braces in both rounds, whichever way the database function writes the
        // identifier.
        EXPECT_EQ(frame->GetSelectedTerminal(), kTerminal) << value;
    }
    DefaultTerminal("00000000-0000-0000-0000-000000000000"); // not in the list
    frame->cbTerminal->SetItemIndex(-1);
    frame->LoadTerminals();
    EXPECT_EQ(frame->GetSelectedTerminal(), "");
}

TEST_F(ListKKMKvosTest, PaymentKindsSetTheKindAndTheTerminalGroup) {
    frame->SetShowPayOptions(true);
    EXPECT_TRUE(frame->rzGroupKindPays->Visible());
    EXPECT_TRUE(frame->gbSumma->Visible());
    // Only the first kind uses the bank terminal, so its group is enabled for index 0 alone. The
    // row with -1 has to stay last: it leaves the frame without a kind for the OK check that
    // follows.
    const std::vector<std::tuple<int, std::string, bool>> table = {
        {0, "41740619-8817-4BB1-BE9B-A73D693B3D8E", true},
        {1, "D7B5244B-5F19-419D-A7CE-02AC213B3DBD", false},
        {2, "D8B8CD25-AF79-42AA-A6E1-3C004F35E910", false},
        {-1, "", false}};
    for (const auto& [index, kind, terminal] : table) {
        frame->rzGroupKindPays->SetItemIndex(index);
        frame->rzGroupKindPaysClick(frame->rzGroupKindPays);
        EXPECT_EQ(frame->IdVidPay, kind) << index;
        EXPECT_EQ(frame->gbTerminal->Enabled(), terminal) << index;
    }
    // "ОК" without a kind leaves it empty
    frame->LoadKKMList();
    // The default register is selected by the load above, so a missing register can't hold OK up,
    // and the missing kind is all that is tested.
    frame->RzButton1->Click();
    EXPECT_EQ(frame->IdVidPay, "");
}

TEST_F(ListKKMKvosTest, ALoadErrorIsOfferedAndTheListStaysEmpty) {
    // Without its procedure the register list can't be read, which forces the error path of
    // LoadKKMList.
    Exec("drop procedure dbo.pr_kkm_Seelistkkm_kvo");
    vcl::TDialogScript dialogs;
    dialogs.Answer("Ошибка выполнения запроса", vcl::mrNo);
    frame->LoadKKMList();
    // Nothing pending means that the error dialog did appear and took the scripted No.
    EXPECT_EQ(dialogs.Pending(), 0) << dialogs.Problems();
    EXPECT_EQ(frame->cbKKM->Items().Count(), 0);
    EXPECT_EQ(frame->GetSelectedKKM(), "");
}

// The chooser made under the real fonts (the fonts come before the fixture's frame).
class ListKKMKvosFitTest : public ListKKMKvosTest {
protected:
    // A member is built before SetUp runs and destroyed after TearDown, so the fonts are in place
    // for the frame's whole life.
    textfit::RealFonts fonts;
};

// With the payment options shown, as a deposit or a refund through the register shows them, every caption
// shows whole and every payment kind stands inside its group (the third one once hung below its edge).
TEST_F(ListKKMKvosFitTest, ThePaymentOptionsShowTheirCaptionsWhole) {
    // The options are switched on before the form is shown, so the measuring below sees the fuller
    // layout.
    frame->SetShowPayOptions(true);
    form->Show();
    const auto report = textfit::CutCaptions(*form);
    EXPECT_TRUE(report.cut.empty()) << textfit::Describe(report.cut);
    // A button's bounds are relative to its parent, so they can be compared directly with the
    // group's client rectangle.
    const vcl::TRect group = frame->rzGroupKindPays->ClientRect();
    for (int i = 0; i < frame->rzGroupKindPays->Items().Count(); ++i) {
        const vcl::TRect item = frame->rzGroupKindPays->Buttons(i)->BoundsRect();
        EXPECT_TRUE(item.Top >= group.Top && item.Bottom <= group.Bottom && item.Left >= group.Left &&
                    item.Right <= group.Right)
            << frame->rzGroupKindPays->Items().Get(i) << " at " << item.Top << ".." << item.Bottom << " in a group of "
            << group.Height();
    }
    // The groups and the OK button must also end within the frame, or its lower edge would cut
    // them off.
    for (const vcl::TControl* c : {static_cast<const vcl::TControl*>(frame->rzGroupKindPays),
                                   static_cast<const vcl::TControl*>(frame->gbTerminal),
                                   static_cast<const vcl::TControl*>(frame->gbSumma),
                                   static_cast<const vcl::TControl*>(frame->RzButton1)})
        EXPECT_LE(c->BoundsRect().Bottom, frame->ClientHeight()) << c->Name();
}

} // namespace
