// The owner's contact data editor against the application server in-process: the pages from the menu
// tree, a new owner saved through the hosting panel (required fields marked and the panel kept open
// until they are filled; the group procedures, the extra services and both refresh buttons), an existing
// owner in browse and edit state, person or legal entity, and the reference combo boxes' F3 table.
#include "ExecutorFixture.h"

#include "common/card/TMyRegionThread.h"
#include "common/card/Tfr_KladrForm.h"
#include "common/card/Tfr_orgInfoDetails.h"
#include "common/card/Tmk_ClientInfo_MenuPages.h"
#include "common/foundation/FormPanel.h"
#include "common/foundation/Tfr_mkCustomForm.h"
#include "common/frames/TvxDataTreeView.h"

#include "data/TClientDataSet.h"
#include "vcl/Dialogs.h"
#include "vcl/FormFile.h"
#include "os/EventLoop.h"
#include "os/Paths.h"
#include "vcl/VendorClasses.h"

#include "textfit/TextFit.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

using common::Tmk_ClientInfo_MenuPages;

class ContactPagesTest : public common::testing::ExecutorTest {
protected:
    std::unique_ptr<vcl::TForm> window;
    common::TmkS_CustomFormPanel* panel = nullptr;
    Tmk_ClientInfo_MenuPages* editor = nullptr;
    vcl::TButton* refresh1 = nullptr;
    vcl::TButton* refresh2 = nullptr;
    std::vector<int> refreshes;
    vcl::TDialogScript dialogs;

    void SetUp() override {
        ExecutorTest::SetUp();
        Exec("insert into dbo.cfg_editor_ControlFields (TableName, FieldName) values ('repl_Clients', 'FAMIL'), "
             "('repl_Clients', 'tel_sot')");
        window = std::make_unique<vcl::TForm>(nullptr);
        window->SetBounds(0, 0, 1000, 800);
        panel = new common::TmkS_CustomFormPanel(window.get());
        panel->SetCaption("Данные по Владельцу");
        panel->SetShowButtons(true);
        editor = new Tmk_ClientInfo_MenuPages(panel);
        editor->SetParent(panel);
        panel->Form()->rzBtnOk->SetCaption("Сохранить");
        panel->Form()->rzBtnOk->OnClick = [this](vcl::TObject*) { editor->Save(); };
        refresh1 = new vcl::TButton(window.get());
        refresh2 = new vcl::TButton(window.get());
        refresh1->OnClick = [this](vcl::TObject*) { refreshes.push_back(1); };
        refresh2->OnClick = [this](vcl::TObject*) { refreshes.push_back(2); };
        editor->Worker().SetRemoteServer(&connection);
        editor->Start();
    }
    void TearDown() override {
        window.reset();
        ExecutorTest::TearDown();
    }
    // What the card window does when it opens the panel for a client.
    void OpenFor(const std::string& client, bool isNew) {
        auto& tree = editor->MenuTree();
        tree.SetSelected(tree.Items().GetFirstNode());
        editor->OpenSelectedPage();
        editor->UserId = 1;
        editor->HostPanel = panel;
        editor->ClientId = client;
        editor->ClinicId = kClinic;
        editor->LoadClient();
        if (isNew) {
            auto& row = editor->ClientRow();
            row.Append();
            row.FieldByName("idglobal_clinic").SetAsString(kClinic);
            row.FieldByName("ID_CLIENT").SetAsString(client);
        }
        editor->LoadReferenceLists();
        editor->RefreshButton1 = refresh1;
        editor->RefreshButton2 = refresh2;
        editor->SyncPersonKind();
        panel->SetVisible(true);
    }
    void Ok() { panel->Form()->rzBtnOk->Click(); }
    vcl::TFrame* Page(const char* id) {
        auto* p = editor->Pages().FindById(id);
        return p ? dynamic_cast<vcl::TFrame*>(p->PageFrame) : nullptr;
    }
    std::string Scalar(const std::string& sql) {
        data::TClientDataSet ds("clTestScalar");
        work->OpenQuery(sql, "clTestScalar", ds);
        return ds.IsEmpty() || ds.Fields()[0].IsNull() ? "NULL" : ds.Fields()[0].AsString();
    }
};

// The panel and its pages made under the real fonts (the fonts come before the fixture's panel).
class ContactPagesFitTest : public ContactPagesTest {
protected:
    textfit::RealFonts fonts;
};

// Under the real fonts every page of the contacts panel shows its captions whole.
TEST_F(ContactPagesFitTest, ThePagesShowTheirCaptionsWhole) {
    panel->SetPanelSize(800, 600); // as the card window sizes its owner-data panel
    OpenFor("C-100", true);
    auto& tree = editor->MenuTree();
    for (vcl::TTreeNode* node = tree.Items().GetFirstNode(); node; node = node->GetNextSibling()) {
        tree.SetSelected(node);
        editor->OpenSelectedPage();
        const auto report = textfit::CutCaptions(*window);
        EXPECT_EQ(textfit::Describe(report.cut), "") << editor->PageCaption();
        RecordProperty(editor->PageCaption() + " without caption or picture", textfit::Describe(report.blank));
    }
}

TEST_F(ContactPagesTest, ThePagesComeFromTheMenuTreeAndAreMadeOnce) {
    EXPECT_EQ(editor->RequiredFields(), (std::vector<std::string>{"FAMIL", "tel_sot"}));
    auto& tree = editor->MenuTree();
    ASSERT_EQ(tree.Items().Count(), 3);
    OpenFor("C-100", true);
    EXPECT_EQ(editor->PageCaption(), "Контактные данные");
    EXPECT_NE(dynamic_cast<common::Tfr_ContactData1*>(Page(common::kContactPage1)), nullptr);
    EXPECT_EQ(Page(common::kContactPage1)->Name(), "_ContactData1_1");
    EXPECT_FALSE(editor->MenuVisible());
    // the third page, then the first again: no second frame
    vcl::TTreeNode* third = tree.Items().GetFirstNode()->GetNextSibling()->GetNextSibling();
    tree.SetSelected(third);
    editor->OpenSelectedPage();
    EXPECT_EQ(Page(common::kContactPage3)->Name(), "_ContactData3_2");
    tree.SetSelected(tree.Items().GetFirstNode());
    editor->OpenSelectedPage();
    EXPECT_EQ(editor->Pages().Items().size(), 2u);
    // the look-up boxes have the lists of their tags; the metro list is loaded
    auto* metro = vcl::FindAs<vcl::TcxDBLookupComboBox>(*Page(common::kContactPage1), "cxMetro");
    ASSERT_NE(metro->ListSource(), nullptr);
    EXPECT_EQ(metro->ListSource()->DataSet()->RecordCount(), 2);
    EXPECT_TRUE(static_cast<bool>(metro->OnKeyUp));
}

// A new owner: the empty required field is reported and marked, the panel stays open; filled, the row is
// written, the extra services and group procedures run, both refresh buttons are clicked in order and
// the panel closes.
TEST_F(ContactPagesTest, ANewOwnerIsSavedOnlyWithItsRequiredFieldsAndThePanelStaysOpenUntilThen) {
    Exec("insert into dbo.cfg_menu_params (idmenu_param, name_param, ValuePar) values "
         "('29319BD6-CDDE-4E67-913E-7E394BE0ECF3', N'Доп. услуги карт', '1')");
    OpenFor("C-100", true);
    auto& row = editor->ClientRow();
    row.FieldByName("FAMIL").SetAsString("Сидоров");
    dialogs.Answer("Сохранение не возможно, имеются незаполненные поля!", vcl::mrOk);
    Ok();
    EXPECT_EQ(dialogs.Problems(), "");
    EXPECT_TRUE(panel->Visible());
    EXPECT_EQ(editor->MissingFields(), (std::vector<std::string>{"tel_sot"}));
    auto* page = Page(common::kContactPage1);
    EXPECT_EQ(vcl::FindAs<vcl::TcxDBTextEdit>(*page, "cxDBTextEdit4")->Color(), Tmk_ClientInfo_MenuPages::MissingColour);
    EXPECT_EQ(vcl::FindAs<vcl::TcxDBTextEdit>(*page, "cxDBTextEdit1")->Color(), vcl::clWhite);
    EXPECT_EQ(row.State(), data::TDataSetState::dsInsert);
    EXPECT_FALSE(row.FieldByName("NewPole").IsNull()); // stamped at the attempt
    EXPECT_EQ(Scalar("select count(*) from dbo.repl_Clients where ID_CLIENT='C-100'"), "0");
    EXPECT_TRUE(refreshes.empty());

    row.FieldByName("tel_sot").SetAsString("+79001234567");
    Ok();
    EXPECT_FALSE(panel->Visible());
    EXPECT_EQ(Scalar("select FAMIL + ' ' + tel_sot from dbo.repl_Clients where ID_CLIENT='C-100' and "
                     "idglobal_clinic='" + std::string(kClinic) + "'"),
              "Сидоров +79001234567");
    EXPECT_EQ(Scalar("select count(*) from dbo.aa_DopsServiceKarts where ID_CLIENT='C-100'"), "1");
    EXPECT_EQ(refreshes, (std::vector<int>{1, 2}));
    EXPECT_EQ(connection.proxy->CountOf("as_execute") > 0, true);
}

TEST_F(ContactPagesTest, AnExistingOwnerSavesOnlyWhenEditedAndThenRefreshesTheFirstButton) {
    Exec("insert into dbo.repl_Clients (idglobal_clinic, ID_CLIENT, FAMIL, tel_sot, Urist) values ('" +
         std::string(kClinic) + "', 'C-200', N'Орлова', '+79005554433', 1)");
    OpenFor("C-200", false);
    auto* first = dynamic_cast<common::Tfr_ContactData1*>(Page(common::kContactPage1));
    ASSERT_NE(first, nullptr);
    // the person kind follows Urist
    EXPECT_TRUE(first->LegalEntity());
    EXPECT_TRUE(first->cxRadioButton2->Checked());
    EXPECT_TRUE(first->RzPanelUr->Visible());
    // browse state: nothing happens, the panel stays open
    Ok();
    EXPECT_TRUE(panel->Visible());
    EXPECT_TRUE(refreshes.empty());
    // "Физ.лицо" puts the row into edit state; Save writes it
    first->cxRadioButton1Click(nullptr);
    EXPECT_EQ(editor->ClientRow().State(), data::TDataSetState::dsEdit);
    EXPECT_FALSE(first->RzPanelUr->Visible());
    editor->ClientRow().FieldByName("FAMIL").SetAsString("Орлова-Ким");
    Ok();
    EXPECT_FALSE(panel->Visible());
    EXPECT_EQ(refreshes, (std::vector<int>{1}));
    EXPECT_EQ(Scalar("select FAMIL + '/' + CAST(Urist AS varchar(1)) from dbo.repl_Clients where ID_CLIENT='C-200'"),
              "Орлова-Ким/0");
}

TEST_F(ContactPagesTest, F3OpensTheBookOfTheComboBoxsTagOnlyWhereTheTableSaysSo) {
    struct Case {
        int tag;
        const char* table;
    };
    for (const Case c : {Case{70102, "xum_sp_sp_metro"}, Case{1003, "sp_MedStrah"}, Case{1008, "viddocum"},
                         Case{10111, "SP_STREETS"}, Case{4242, ""}})
        EXPECT_EQ(Tmk_ClientInfo_MenuPages::ReferenceTableOfTag(c.tag), c.table) << c.tag;
    OpenFor("C-100", true);
    auto& tree = editor->MenuTree();
    tree.SetSelected(tree.Items().GetFirstNode()->GetNextSibling());
    editor->OpenSelectedPage();
    auto* second = Page(common::kContactPage2);
    ASSERT_NE(second, nullptr);
    // the document kind has its list but no F3; the insurer both
    auto* kind = vcl::FindAs<vcl::TcxDBLookupComboBox>(*second, "cxDocKind");
    auto* insurer = vcl::FindAs<vcl::TcxDBLookupComboBox>(*second, "cxInsurer");
    EXPECT_NE(kind->ListSource(), nullptr);
    EXPECT_FALSE(static_cast<bool>(kind->OnKeyUp));
    EXPECT_TRUE(static_cast<bool>(insurer->OnKeyUp));
    // without the reference library F3 does nothing visible
    int f3 = vcl::VK_F3;
    insurer->OnKeyUp(insurer, f3, 0);
    EXPECT_EQ(dialogs.Problems(), "");
}

// Enter in the address field loads the regions and shows the address panel on the client row; the
// requisites button shows the requisites on it too.
TEST_F(ContactPagesTest, TheAddressAndRequisitesPanelsWorkOnTheClientRow) {
    OpenFor("C-100", true);
    auto* first = dynamic_cast<common::Tfr_ContactData1*>(Page(common::kContactPage1));
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->AddressPanel->Visible());
    EXPECT_EQ(first->AddressPanel->Frame()->dsMainData->DataSet(), &editor->ClientRow());
    int enter = vcl::VK_RETURN;
    first->cxDBTextEdit9KeyUp(nullptr, enter, 0);
    EXPECT_TRUE(first->AddressPanel->Visible());
    EXPECT_EQ(first->AddressPanel->Caption(), "Заполнение адреса");
    // the regions' load ran: with no classifier here it ends by logging why it could not open (the thread
    // may be gone already, so its log is the witness, not its being alive)
    os::EventLoop::Main().ProcessPostedUntil([] { return common::TMyRegionThread::Alive() == 0; });
    const std::string log = [] {
        std::ifstream in(os::MapPath(common::TMyRegionThread::kLogFile), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }();
    EXPECT_EQ(log.rfind("FDMTread.clDS.Open - > ", 0), 0u) << log;

    first->RzButton1Click(nullptr);
    EXPECT_TRUE(first->RequisitesPanel->Visible());
    EXPECT_EQ(first->RequisitesPanel->Caption(), "Реквизиты");
    EXPECT_EQ(first->Requisites->dsMain->DataSet(), &editor->ClientRow());
    EXPECT_FALSE(first->Requisites->RzButton1->Visible());
}

} // namespace
