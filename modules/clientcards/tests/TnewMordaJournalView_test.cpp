// The card window over the real journal tree of the journal fixture (central base): a click on a node
// shows it from the clinic web service stand-in with the node's global code, a document of its own
// HTML kind from the database, the files of the visit in the window's attached-files panel, and the
// print buttons reach the journal's prints and the document link.

#include "JournalWebFixture.h"

#include "modules/clientcards/card/Tfr_listFilesAtt.h"
#include "modules/clientcards/card/TnewMorda.h"

#include "common/foundation/PrintWebForm.h"

#include "vcl/ListView.h"
#include "vcl/VendorClasses.h"
#include "web/Chromium.h"

#include <gtest/gtest.h>

namespace {

using clientcards::TnewMorda;

class JournalViewTest : public clientcards::testing::WithClinicWeb<clientcards::testing::JournalTest> {
protected:
    std::unique_ptr<TnewMorda> w;

    void SetUp() override {
        WithClinicWeb::SetUp();
        dialogs.SetAcceptPlainMessages(true);
        MakeCentral();
        w = std::make_unique<TnewMorda>(nullptr);
        w->Login = "Иванова";
        w->SetRemoteServer(&connection);
        w->IdKart = "K1";
        w->IdGlobalClinic = kClinic;
        w->LoadDocumentView();
        w->LoadWebClients();
        w->UseJournalTree(*tree);
        tree->LoadLinkSettings();
        tree->isTopOnly = false;
        tree->Load_Hronoses_Events();
        service.ClearLog();
    }
    void TearDown() override {
        w.reset();
        WithClinicWeb::TearDown();
    }
    // Selects the node whose entry has the kind and global code (kept with braces; any when empty) and
    // clicks it.
    bool Click(int kind, const std::string& code = {}) {
        for (int i = 0; i < tree->Items().Count(); ++i) {
            tree->SetSelected(tree->Items().Item(i));
            auto* e = tree->sHronoSelected();
            if (e && e->TypeHrono == kind && (code.empty() || e->gl_docum_code == "{" + code + "}")) {
                tree->Click();
                return true;
            }
        }
        return false;
    }
};

TEST_F(JournalViewTest, AClickOnAVisitShowsItFromTheServiceAndItsFilesInThePanel) {
    ASSERT_TRUE(Click(0, kV1));
    ASSERT_TRUE(w->vyp_crm->WaitForLoad(10000));
    ASSERT_EQ(service.Log().size(), 1u);
    EXPECT_EQ(service.Log()[0].RpcMethod, "clinic.visit1");
    EXPECT_EQ(service.Log()[0].Params, std::string("{\"gl-docum-code\" : \"") + kV1 + "\"}");
    EXPECT_TRUE(w->rzFileListPanel->Visible());
    ASSERT_EQ(w->FilesFrame->RzListView1->ItemCount(), 1);
    EXPECT_EQ(w->FilesFrame->RzListView1->Items(0)->Caption(), "snimok.jpg");
    EXPECT_TRUE(w->FilesFrame->IsGlobal);
    EXPECT_EQ(w->FilesFrame->DocumentCode, "V1");

    service.ClearLog();
    ASSERT_TRUE(Click(13)); // a discharge: the journal's own HTML, no service
    ASSERT_TRUE(w->vyp_crm->WaitForLoad(10000));
    EXPECT_TRUE(service.Log().empty());
    EXPECT_EQ(w->vyp_crm->MainFrameUrl(), TnewMorda::kViewAddress);
    EXPECT_FALSE(w->rzFileListPanel->Visible());
}

TEST_F(JournalViewTest, ThePrintButtonsReachTheJournalsPrintsAndTheDocumentLink) {
    ASSERT_TRUE(Click(10, kD11));
    w->vyp_crm->WaitForLoad(10000);
    service.ClearLog();
    w->rzbtnPrintDocument->Click();
    ASSERT_TRUE(tree->PrintForm()->WebChromium->WaitForLoad(10000));
    ASSERT_EQ(service.Log().size(), 1u);
    EXPECT_EQ(service.Log()[0].RpcMethod, "tree.document");
    EXPECT_EQ(service.Log()[0].Params, std::string("{\"gl-docum-code\" : \"") + kD11 + "\"}");

    service.ClearLog();
    w->RzToolButton26->Click();
    ASSERT_EQ(service.CallsTo("/link").size(), 1u);
    EXPECT_EQ(opened, std::vector<std::string>{std::string(kPublic) + "/doc?id=LNK-1"});
}

} // namespace
