// The bindings of the outside print library: the stand-in printkit loaded by name from the module folder
// records each call under the data root; a missing library prints nothing silently; a raising print is
// shown with its message. The card's print kit seam is the same binding once registered.
#include "MoneyTestSupport.h"

#include "modules/clientcards/card/CardHooks.h"
#include "modules/clientcards/documents/DocumentHooks.h"
#include "modules/clientcards/money/CardPanels.h"
#include "modules/clientcards/money/MoneySeams.h"
#include "modules/clientcards/money/PrintKit.h"

#include "common/tests/ExecutorFixture.h"

#include "os/Paths.h"
#include "os/TLibrary.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

class PrintKitTest : public common::testing::ExecutorTest {
protected:
    void SetUp() override {
        ExecutorTest::SetUp();
        clientcards::ReleasePrintKit();
        os::SetModuleFolder(std::filesystem::path(PRINTKIT_FILE).parent_path());
    }
    void TearDown() override {
        clientcards::ReleasePrintKit();
        os::SetModuleFolder({});
        ExecutorTest::TearDown();
    }
    static std::string Calls() {
        std::ifstream in(os::DataRoot() / "printkit.log", std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
};

TEST_F(PrintKitTest, EachBindingCallsItsExportWithItsArguments) {
    vcl::TDialogScript script;
    clientcards::PrintBillOfClient(&connection, "CL1", 42);
    clientcards::PrintMainList(&connection, "K1");
    clientcards::PrintUniversalDocument(&connection, "K1", 17);
    clientcards::RegisterMoneyServices();
    EXPECT_EQ(clientcards::CardPanelsFactory(), &clientcards::MoneyCardPanels());
    EXPECT_EQ(clientcards::DocumentDirectionsFactory(), &clientcards::MoneyDocumentDirections());
    auto* kit = clientcards::CardPrintKit();
    clientcards::testing::GiveBackMoneyServices(); // the other tests' windows and documents go without them
    ASSERT_EQ(kit, &clientcards::MoneyPrintKit());
    kit->PrintUniversalDOC(&connection, 5, 2, "DOC-7");
    EXPECT_EQ(Calls(), "PrintClientBill|CL1|42|1\nPrintMAIN_LIST|K1|AMB|1\nPrintUniversalDOC|17|3|K1|1\n"
                       "PrintUniversalDOC|5|2|DOC-7|1\n");
    EXPECT_EQ(script.Problems(), "");
    // the library stays loaded after the calls
    EXPECT_NE(os::TLibrary::Load("printkit"), nullptr);
}

TEST_F(PrintKitTest, ARaisingPrintIsShownWithItsMessage) {
    vcl::TDialogScript script;
    script.Answer("Exception error: printkit: the print failed", vcl::mrOk);
    script.Answer("Exception error: printkit: the print failed", vcl::mrOk);
    clientcards::PrintMainList(&connection, "raise");
    clientcards::PrintBillOfClient(&connection, "raise", 1);
    EXPECT_EQ(script.Problems(), "");
    EXPECT_EQ(Calls(), "PrintMAIN_LIST|raise|AMB|1\nPrintClientBill|raise|1|1\n");
}

TEST_F(PrintKitTest, WithoutTheLibraryNothingIsPrintedAndNothingShown) {
    const auto empty = os::DataRoot() / "no-modules";
    std::filesystem::create_directories(empty);
    os::SetModuleFolder(empty);
    vcl::TDialogScript script; // any box would be unexpected
    clientcards::PrintBillOfClient(&connection, "CL1", 1);
    clientcards::PrintMainList(&connection, "K1");
    clientcards::PrintUniversalDocument(&connection, "K1", 3);
    EXPECT_EQ(script.Problems(), "");
    EXPECT_EQ(Calls(), "");
}

} // namespace

namespace {

TEST_F(PrintKitTest, AnExportTheLibraryLacksPrintsNothingAndShowsNothing) {
    os::SetModuleFolder(std::filesystem::path(PRINTKIT_OLDER_FILE).parent_path());
    vcl::TDialogScript script; // any box would be unexpected
    clientcards::PrintUniversalDocument(&connection, "K1", 17);
    clientcards::MoneyPrintKit().PrintUniversalDOC(&connection, 5, 2, "DOC-7");
    clientcards::PrintMainList(&connection, "K1");
    EXPECT_EQ(script.Problems(), "");
    EXPECT_EQ(Calls(), "PrintMAIN_LIST|K1|AMB|1\n") << "the exports it has still print";
}

} // namespace
