// The monitoring indicators of a kind: the indicators in force today on the left, the others on the right
// (one whose period ended yesterday among them), "<<" adds the chosen one from today, nothing chosen
// changes nothing, ">>" does nothing; opened from "Настройка показателей" of the section "Общее".

#include "FormsmithFixture.h"

#include "modules/formsmith/kinds/Tfr_SetMonit_PokazaT_ForDocument.h"
#include "modules/formsmith/kinds/Tfr_datObshee.h"

#include "textfit/TextFit.h"
#include "vcl/Dialogs.h"
#include "vcl/StdCtrls.h"

namespace {

using namespace formsmith;

class KindIndicatorsTest : public formsmith::testing::FormsmithTest {
protected:
    // Both indicator tables are emptied so that the lists hold just these four indicators. The
    // link row for MN2 is in force but belongs to another kind, so the pulse must still be offered
    // on the right for MN1.
    void SetUp() override {
        FormsmithTest::SetUp();
        MakeKind("MN1", "Наблюдение", "doc_mn1", "E4000000-0000-4000-8000-000000000001");
        Exec("update dbo.cfg_HH_DOC_CODES set H_MONITORS = 1 where HH_DOC_CODE = N'MN1'");
        Exec("delete from dbo.HH_MONITOR_DOCSPOKAZ");
        Exec("delete from dbo.HH_MONITOR_POKAZ");
        Exec("insert into dbo.HH_MONITOR_POKAZ (IdPokazat, nPokazat, idn) values (1, N'Температура', 3), "
             "(2, N'Пульс', 1), (3, N'Давление', 2), (4, N'Вес', 4)");
        // temperature in force, pressure ended yesterday, pulse of another kind
        Exec("insert into dbo.HH_MONITOR_DOCSPOKAZ (IDP_DOC, HH_DOC_CODE, idPokaz, idp, dtbeg, dtend) values "
             "(1, N'MN1', 1, 1, dateadd(day, -10, getdate()), null), "
             "(2, N'MN1', 3, 2, dateadd(day, -10, getdate()), dateadd(day, -1, getdate())), "
             "(3, N'MN2', 2, 1, dateadd(day, -10, getdate()), null)");
    }
    std::vector<std::string> Texts(vcl::TListBox& list) {
        std::vector<std::string> v;
        for (int i = 0; i < list.Items().Count(); ++i) v.push_back(list.Items()[i]);
        return v;
    }
};

TEST_F(KindIndicatorsTest, TheListsAndTheAddition) {
    vcl::TForm host(nullptr);
    auto* frame = new Tfr_SetMonit_PokazaT_ForDocument(&host);
    frame->SetParent(&host);
    frame->SetRemoteServer(&connection);
    frame->KindCode = "MN1";
    frame->LoadIndicators();
    EXPECT_EQ(Texts(*frame->lbActive), std::vector<std::string>{"Температура"});
    EXPECT_EQ(Texts(*frame->lbAll), (std::vector<std::string>{"Пульс", "Давление", "Вес"}));
    EXPECT_EQ(frame->AllIds(), (std::vector<std::string>{"2", "3", "4"}));

    const int rows = Count("select count(*) from dbo.HH_MONITOR_DOCSPOKAZ");
    // An index of -1 means nothing is selected. Both ways of doing nothing are tried before the
    // row count is compared, so either of them writing or deleting a row would show.
    frame->lbAll->SetItemIndex(-1);
    frame->AddChosen();
    vcl::FindAs<vcl::TButton>(*frame, "btRemove")->Click();
    EXPECT_EQ(Count("select count(*) from dbo.HH_MONITOR_DOCSPOKAZ"), rows);

    // Index 2 is the third entry on the right, the weight, and the same place in AllIds() holds
    // "4". The check for idPokaz = 4 therefore ties the visible text to the stored key. An empty
    // dtend leaves the period open.
    frame->lbAll->SetItemIndex(2);
    vcl::FindAs<vcl::TButton>(*frame, "btAdd")->Click();
    EXPECT_EQ(Count("select count(*) from dbo.HH_MONITOR_DOCSPOKAZ where HH_DOC_CODE = N'MN1' and idPokaz = 4 and dtend is null"), 1);
    EXPECT_EQ(Texts(*frame->lbActive), (std::vector<std::string>{"Температура", "Вес"}));
    EXPECT_EQ(Texts(*frame->lbAll), (std::vector<std::string>{"Пульс", "Давление"}));
}

TEST_F(KindIndicatorsTest, OpenedFromTheKindsGeneralSection) {
    // Declared first so that the real fonts are in place while the controls are built and their
    // captions measured.
    textfit::RealFonts fonts;
    vcl::TForm host(nullptr);
    auto* general = new Tfr_datObshee(&host);
    general->RemoteServer = &connection;
    general->KindCode = "MN1";
    general->LoadKind();
    ASSERT_TRUE(general->btIndicators->Visible());
    vcl::TDialogScript dialogs;
    std::string caption;
    std::vector<std::string> active;
    // The handler runs while the modal form is open. Caption and texts are copied out because the
    // form may be gone once Click returns. The size must be the frame's 640 by 420 plus a margin,
    // 660 by 450 in all, and setting the modal result is what ends the dialog.
    dialogs.OnModal("TForm", [&](vcl::TCustomForm& form) {
        caption = form.Caption();
        auto* frame = dynamic_cast<Tfr_SetMonit_PokazaT_ForDocument*>(form.Components(0));
        ASSERT_TRUE(frame);
        EXPECT_EQ(form.Width(), 640 + 20);
        EXPECT_EQ(form.Height(), 420 + 30);
        active = Texts(*frame->lbActive);
        const auto report = textfit::CutCaptions(form);
        EXPECT_EQ(textfit::Describe(report.cut), "");
        form.SetModalResult(vcl::mrCancel);
    });
    general->btIndicators->Click();
    // An unexpected dialog would be reported here. The two checks below also fail if the form did
    // not open, as both values would still be empty.
    EXPECT_EQ(dialogs.Problems(), "");
    EXPECT_EQ(caption, "Мониторинг. Наблюдение");
    EXPECT_EQ(active, std::vector<std::string>{"Температура"});
}

} // namespace
