// Under the real fonts the cash module's dialogs and pages show their captions whole: the cash dialog of
// both kinds, the correction's sum, the register settings page with each of its tabs and its item type
// editor, the sessions page with the receipts panel open, the receipt history, and the register models
// list with its edit panel open. Each screen is made as the module makes it, over rows of the reference
// database, so that the grids' titles are drawn.

#include "TillFixture.h"

#include "modules/till/catalog/Tfr_EditKKMName.h"
#include "modules/till/catalog/Tfr_SettingsKKMList.h"
#include "modules/till/sessions/SessionLists.h"
#include "modules/till/sessions/Tfr_HistoryOper.h"
#include "modules/till/sessions/Tfr_OptionKassa.h"
#include "modules/till/settings/Tfr_EditTypeRashKKM.h"
#include "modules/till/settings/Tfr_kkmSettingsPR.h"

#include "textfit/TextFit.h"
#include "vcl/ComCtrls.h"
#include "vcl/VendorClasses.h"

namespace {

using till::testing::TillTest;

// Fixture for measuring screens: it seeds one open session and one receipt, keeps each screen on a
// form of its own, and turns the captions found cut into text. An empty text means every caption
// fitted, so a failing check prints what was cut.
class TillScreensFitTest : public TillTest {
protected:
    // As a member it is constructed before SetUp and the test body run, so it is in place before
    // the test makes its first form.
    textfit::RealFonts fonts;

    void SetUp() override {
        TillTest::SetUp();
        const std::string c = std::string("'") + kClinic + "'";
        // The session is open: dtClose is NULL and isClose is 0. Its fixed idSession is repeated
        // in the receipt below, which ties the two rows together, so change both at once.
        Exec("insert into dbo.AA_KKM_SESSIONS (idSession, idglobal_clinic, SNKKM, dtOpen, dtClose, isClose, ncash) "
             "values ('{5E550000-0000-4000-8000-000000000001}', " + c + ", N'" + Serial() +
             "', '20240305 09:00:00', NULL, 0, N'1')");
        // The receipt carries the same register serial and clinic as the session and is dated
        // 10:15, after the 09:00 opening. It is paid exactly, 1250.5 against 1250.5, so sumback is
        // 0.
        Exec("insert into dbo.AA_MKASSA (idcheck, idkindoper, sumsale, sumpay, sumback, dtcheck, ncheck, SNKKM, "
             "idglobal_clinic, idSession) values (newid(), 1, 1250.5, 1250.5, 0, '20240305 10:15:00', N'17', N'" +
             Serial() + "', " + c + ", '{5E550000-0000-4000-8000-000000000001}')");
    }

    // A plain form of the given size holding one screen, as a page of the catalogue or a dialog holds it.
    vcl::TForm& NewForm(const std::string& name, int width, int height) {
        // The form is held through a unique_ptr, so the returned reference stays valid when later
        // forms are added: only the pointer can move, not the form.
        forms.push_back(std::make_unique<vcl::TForm>(nullptr));
        auto& form = *forms.back();
        form.SetName(name);
        form.SetBounds(0, 0, width, height);
        return form;
    }
    // Shows the root before measuring it. It may be called again on the same form after its state
    // changes, as the tab loop and the panel cases do.
    static std::string Cuts(vcl::TControl& root) {
        root.Show();
        return textfit::Describe(textfit::CutCaptions(root).cut);
    }
};

TEST_F(TillScreensFitTest, TheModulesScreensShowTheirCaptionsWhole) {
    // Each entry only stores a lambda; no form is made until the loop at the end calls it, so the
    // screens are built and measured one after another.
    const struct {
        const char* screen;
        std::function<std::string()> cuts;
    } screens[] = {
        {"Tfr_Sutki: cash in and cash out",
         [this] {
             std::string cuts;
             // Kind 1 is cash in and kind 2 is cash out, each on a new form. The findings are
             // joined, so a cut caption in either fails the entry.
             for (int kind : {1, 2}) {
                 auto& form = NewForm("frmCashOperation", 0, 0);
                 form.SetCaption(kind == 1 ? "Внесение наличных" : "Выплата наличных");
                 // The form is passed as the owner, which by the VCL rule frees the component, so
                 // nothing here deletes it.
                 auto* dialog = new till::Tfr_Sutki(&form);
                 dialog->Kind = kind;
                 dialog->SetServer(&connection);
                 dialog->Prepare();
                 cuts += Cuts(form);
             }
             return cuts;
         }},
        {"Tfr_formCorrection",
         [this] {
             auto& form = NewForm("frmCorrection", 0, 0);
             form.SetCaption("Коррекция прихода");
             new till::Tfr_formCorrection(&form);
             return Cuts(form);
         }},
        {"Tfr_kkmSettingsPR: every tab",
         [this] {
             auto& form = NewForm("frmSettings", 1000, 640);
             auto* page = new till::Tfr_kkmSettingsPR(&form);
             page->SetParent(&form);
             page->Work().SetRemoteServer(&connection);
             page->LoadAll();
             auto* tabs = vcl::FindAs<vcl::TRzPageControl>(*page, "RzPageControl1");
             std::string cuts;
             for (int i = 0; i < tabs->PageCount(); ++i) {
                 // A page is measured while it is the active one. A caption outside the tabs is
                 // measured on each pass, so a cut there is reported once per tab.
                 tabs->SetActivePageIndex(i);
                 cuts += Cuts(form);
             }
             return cuts;
         }},
        {"Tfr_EditTypeRashKKM",
         [this] {
             auto& form = NewForm("frmEditTypeRash", 0, 0);
             form.SetCaption("Редактирование");
             form.SetBorderStyle(vcl::bsToolWindow);
             auto* editor = new till::Tfr_EditTypeRashKKM(&form);
             editor->SetParent(&form);
             // The form starts at 0 by 0 and alClient makes the editor fill its client area, so
             // the owner is sized before the alignment is set.
             editor->SizeOwnerForm(30, 30);
             editor->SetAlign(vcl::alClient);
             editor->Work().SetRemoteServer(&connection);
             editor->ModuleId = "{53B351CB-87A6-4D82-B170-8CD5BB9B398F}";
             editor->LoadData();
             editor->LoadLookups();
             return Cuts(form);
         }},
        {"Tfr_OptionKassa with the receipts panel",
         [this] {
             auto& form = NewForm("frmSessions", 1000, 640);
             auto* page = new till::Tfr_OptionKassa(&form);
             page->SetParent(&form);
             page->SetServer(&connection);
             page->LoadData();
             // The list is measured before ShowReceipts changes the layout, and the result is
             // kept, so both states count.
             std::string cuts = Cuts(form);
             page->ShowReceipts();
             return cuts + Cuts(form);
         }},
        {"Tfr_HistoryOper",
         [this] {
             auto& form = NewForm("frmHistory", 1000, 640);
             auto* page = new till::Tfr_HistoryOper(&form);
             page->SetParent(&form);
             page->SetServer(&connection);
             page->LoadData();
             return Cuts(form);
         }},
        {"Tfr_SettingsKKMList with Tfr_EditKKMName open",
         [this] {
             auto& form = NewForm("frmModels", 1000, 640);
             auto* list = new till::Tfr_SettingsKKMList(&form);
             list->SetParent(&form);
             list->SetAlign(vcl::alClient);
             list->RemoteServer = &connection;
             list->SQLWork->SetRemoteServer(&connection);
             list->LoadData();
             std::string cuts = Cuts(form);
             // The list alone has been measured by now; this second pass covers it with the edit
             // panel open.
             list->EditRecord(2);
             return cuts + Cuts(form);
         }},
    };
    for (const auto& s : screens) {
        SCOPED_TRACE(s.screen);
        // EXPECT lets the loop go on after a failure, so one run reports all the screens with cut
        // captions, each under its trace name.
        EXPECT_EQ(s.cuts(), "");
    }
    // Checked once after the loop, so dialog text gathered from any of the screens fails the test
    // even when no caption was cut.
    EXPECT_EQ(dialogs.All(), "");
}

} // namespace
