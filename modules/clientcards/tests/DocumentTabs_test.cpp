// The services and bills tabs as the document editor shows them over the real server in-process: the card
// library's tabs registered in the document's seam, a saved document of the sample kind "EXM" opened in
// the editor, each tab on its page and loaded by the document; a bill made on the services tab refreshes
// the bills tab and the card's balance, the bills tab's refresh of the services reloads their list.

#include "DocumentFixture.h"

#include "modules/clientcards/documents/DocumentHooks.h"
#include "modules/clientcards/documents/Tfrm_NewMordaDocumentaEdit.h"
#include "modules/clientcards/money/Tfr_billsSee.h"
#include "modules/clientcards/services/DocumentTabs.h"
#include "modules/clientcards/services/Tfr_uslugInDocum.h"

#include "data/TClientDataSet.h"
#include "os/TRegistry.h"
#include "vcl/ComCtrls.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

#include <gtest/gtest.h>

#include <span>

namespace {

using clientcards::Tfr_billsSee;
using clientcards::Tfr_uslugInDocum;
using clientcards::Tfrm_NewMordaDocumentaEdit;

class DocumentTabsTest : public clientcards::testing::DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        Exec("update dbo.cfg_HH_DOC_CODES set H_BILLS=1 where HH_DOC_CODE=N'EXM'");
        Exec("insert into dbo.SVC_SERVICES (ID_SVC_SERVICES, NAME_SERVICE, PRICE, CodeServicesFull, kind) values "
             "(1, N'Осмотр', 500, N'A01', 0), (2, N'Чистка', 250.25, N'C03', 0)");
        Exec("insert into dbo.AA_D_SCLADTREE (ID_SCLAD, ID_PARENT, N_SCLAD) values (0, null, N'Все'), "
             "(4, 0, N'Склад')");
        // the bill command's right, for the group the server gives the login
        connection.proxy->local["getusergroup"] = [](std::span<rtl::Variant> args) {
            args[1] = 7;
            return rtl::Variant();
        };
        Exec("insert into dbo.MKN_MKOBJCL (idmkobject, idcl, isenable) values "
             "('{4E6B965A-42E1-4ACF-B827-52012E6A4646}', 7, 1)");
        os::TRegistry reg(os::HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(reg.OpenKey("SOFTWARE\\CORVALT\\MAIN", true));
        reg.WriteInteger("ARMAUTOSTOCK", 4);
        reg.WriteInteger("IDF", 2);
        // a saved document: "101"
        auto doc = MakeDocument();
        doc->NewDocument();
        auto& d = doc->DocumentData();
        d.FieldByName("TEMPERATURE").SetAsFloat(38.0);
        d.FieldByName("ANAMNESIS").SetAsString("x");
        d.FieldByName("WEIGHT").SetAsFloat(3.5);
        doc->Save();
        clientcards::RegisterDocumentTabs();
    }
    void TearDown() override {
        clientcards::RegisterDocumentTabsFactory(nullptr);
        DocumentTest::TearDown();
    }
    void AddLine(int service) {
        Exec("exec dbo.repl_CVT_INSERTSERVICEWITHMATERIALS_IN_SVCLIST 'CL1', '101', " + std::to_string(service) +
             ", 42, 42, '" + kClinic + "'");
    }
    // The document "101" opened in the editor, as the card opens a document to edit.
    Tfrm_NewMordaDocumentaEdit* Open(vcl::TForm& form, vcl::TToolButton* balance) {
        auto* frame = new Tfrm_NewMordaDocumentaEdit(&form);
        auto& doc = *frame->Document;
        doc.SetRemoteServer(&connection);
        doc.IdGlobalClinic = kClinic;
        doc.SetLogin("Иванова");
        doc.IdKart = "K1";
        doc.DocumCode = "101";
        doc.DocKind = doc.fn_get_hh_doc_code();
        frame->SetLogin("Иванова");
        frame->SetIdGlobalClinic(kClinic);
        frame->SetBalanceButton(balance);
        doc.OpenDocument();
        frame->ShowDocument();
        return frame;
    }
    template <class T> static T* OnPage(vcl::TTabSheet* sheet) {
        for (int i = 0; i < sheet->ControlCount(); ++i)
            if (auto* t = dynamic_cast<T*>(sheet->Controls(i))) return t;
        return nullptr;
    }
    static int Rows(data::TClientDataSet& ds) { return ds.Active() ? ds.RecordCount() : -1; }
};

TEST_F(DocumentTabsTest, AnOpenedDocumentShowsItsServicesAndBillsAndTheyRefreshEachOther) {
    AddLine(1);
    AddLine(2);
    vcl::TDialogScript script;
    vcl::TForm form(nullptr);
    auto* balance = new vcl::TToolButton(&form);
    int balanceClicks = 0;
    balance->OnClick = [&](vcl::TObject*) { ++balanceClicks; };
    Tfrm_NewMordaDocumentaEdit* editor = Open(form, balance);
    EXPECT_EQ(script.Problems(), "");

    auto* services = OnPage<Tfr_uslugInDocum>(editor->tabSheetServices);
    auto* bills = OnPage<Tfr_billsSee>(editor->tabSheetInvoices);
    ASSERT_NE(services, nullptr);
    ASSERT_NE(bills, nullptr);
    EXPECT_TRUE(editor->tabSheetServices->Enabled());
    EXPECT_TRUE(editor->tabSheetInvoices->Enabled());
    EXPECT_EQ(services->Align(), vcl::alClient);
    // the document's own lines, its client and the rights of the login's group
    EXPECT_EQ(Rows(*services->clClientServices), 2);
    EXPECT_EQ(services->ClientId(), "CL1");
    EXPECT_TRUE(services->btnBill->Enabled());
    EXPECT_FALSE(services->btnAdd->Enabled());
    EXPECT_EQ(Rows(*bills->clListBillInDoc), 0);
    // each tab holds the other's refresh button
    EXPECT_EQ(services->BillsRefreshButton, bills->btnRefresh);
    EXPECT_EQ(bills->ServicesRefreshButton, services->RzToolButton2);
    // the card binds its balance recalculation to the tab's hidden "Calc"
    EXPECT_EQ(editor->Document->ServicesFrame()->CalcBalanceButton(), services->rzCalcBalance);

    // a bill paid with a sales receipt: the bills tab shows it
    const char* confirm = "Внимание, будет сформирован счет, на основании новых введенных услуг! Продолжить?";
    script.Answer(confirm, vcl::mrYes);
    services->N9Click(nullptr);
    EXPECT_EQ(script.Problems(), "");
    EXPECT_EQ(Count("dbo.AA_AA_CLIENT_SERVICE where IDBILL is null"), 0);
    ASSERT_EQ(Rows(*bills->clListBillInDoc), 1);
    EXPECT_EQ(bills->clListBillInDoc->FieldByName("SUMMA_BILL").AsFloat(), 750.25);

    // the bills tab's refresh of the services reloads their list
    AddLine(1);
    EXPECT_EQ(Rows(*services->clClientServices), 2);
    bills->ServicesRefreshButton->Click();
    EXPECT_EQ(Rows(*services->clClientServices), 3);

    // a bill without payment recalculates the card's balance through the tab's hidden "Calc"
    EXPECT_EQ(balanceClicks, 0);
    script.Answer(confirm, vcl::mrYes);
    services->N6Click(nullptr);
    EXPECT_EQ(script.Problems(), "");
    EXPECT_EQ(Count("dbo.AA_B_BILL where DOCUM_CODE='101'"), 2);
    EXPECT_EQ(balanceClicks, 1);
}

// A kind without services and bills leaves both pages disabled and their tabs unloaded.
TEST_F(DocumentTabsTest, AKindWithoutServicesLeavesTheTabsUnloaded) {
    Exec("update dbo.cfg_HH_DOC_CODES set H_USLUG=0, H_BILLS=0 where HH_DOC_CODE=N'EXM'");
    AddLine(1);
    vcl::TDialogScript script;
    vcl::TForm form(nullptr);
    Tfrm_NewMordaDocumentaEdit* editor = Open(form, nullptr);
    auto* services = OnPage<Tfr_uslugInDocum>(editor->tabSheetServices);
    auto* bills = OnPage<Tfr_billsSee>(editor->tabSheetInvoices);
    ASSERT_NE(services, nullptr);
    ASSERT_NE(bills, nullptr);
    EXPECT_FALSE(editor->tabSheetServices->Enabled());
    EXPECT_EQ(editor->tabSheetServices->Caption(), "Услуги и материалы (недоступно)");
    EXPECT_FALSE(editor->tabSheetInvoices->Enabled());
    EXPECT_FALSE(services->clClientServices->Active());
    EXPECT_FALSE(bills->clListBillInDoc->Active());
    EXPECT_EQ(script.Problems(), "");
}

} // namespace
