// The price history frame in both builds against the real application server on the reference
// database.
#include "common/rights/Tfr_histmatprice.h"
#include "common/tests/ExecutorFixture.h"

#include "data/TClientDataSet.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"

#include <gtest/gtest.h>

namespace {

using common::THistPriceBuild;
using common::Tfr_histmatprice;
using common::testing::ExecutorTest;

constexpr const char* kRetail = "{CA7E0000-0000-4000-8000-000000000001}";

class PriceHistoryTest : public ExecutorTest {
protected:
    // Combination 5 has two changes in this clinic. The other two rows are there to be filtered
    // out: one is of combination 6, the other of a different clinic.
    void SetUp() override {
        ExecutorTest::SetUp();
        const std::string c = std::string("'") + kClinic + "'";
        Exec(std::string("insert into dbo.cfgmat_listCategors (idCategor, NameCategor) values ('") + kRetail +
             "', N'Розница')");
        // The rows go in oldest first, so the expected order has to come from the query. The
        // foreign clinic's change to 99 is the latest of all and would head the list if the clinic
        // were ignored.
        Exec(std::string("insert into dbo.repl_svc_material_hist_price (id_hist, idglobal_Clinic, id_svc_materials_comb, "
                         "idCategor, dtprice, pricevalold, pricevalnew) values "
                         "(newid(), ") + c + ", 5, '" + kRetail + "', '20261201 10:00:00', 12, 14),"
             "(newid(), " + c + ", 5, '" + kRetail + "', '20261210 09:15:00', 14, 15.5),"
             "(newid(), " + c + ", 6, '" + kRetail + "', '20261211 10:00:00', 1, 2),"
             "(newid(), '{0B0B0B0B-1111-4222-8333-444455556666}', 5, '" + kRetail + "', '20261212 10:00:00', 14, 99)");
    }
};

// The reception's build is given no clinic: it reads the changes of the database's own clinic.
TEST_F(PriceHistoryTest, EveryBuildShowsTheCombinationsChangesNewestFirstReadOnly) {
    for (THistPriceBuild build : {THistPriceBuild::Storeroom, THistPriceBuild::Steward, THistPriceBuild::Frontdesk}) {
        SCOPED_TRACE(build == THistPriceBuild::Storeroom ? "storeroom"
                     : build == THistPriceBuild::Steward ? "steward"
                                                         : "frontdesk");
        // Each build gets its own form, because the frame resizes the form that owns it and the
        // width is checked at the end.
        vcl::TForm form(nullptr);
        auto* frame = new Tfr_histmatprice(&form, build);
        frame->SetRemoteServer(&connection);
        if (build != THistPriceBuild::Frontdesk) frame->Clinic = kClinic;
        frame->CombId = "5";
        frame->LoadHistory();
        auto& ds = frame->clRseeDosq();
        // Two of the four rows remain; the checks below rely on the cursor standing on the first
        // of them.
        ASSERT_EQ(ds.RecordCount(), 2);
        // The change of 10 December, 14 to 15.5, precedes that of 1 December, 12 to 14.
        EXPECT_EQ(ds.FieldByName("pricevalnew").AsString(), "15.5");
        EXPECT_EQ(ds.FieldByName("pricevalold").AsString(), "14");
        if (build == THistPriceBuild::Storeroom) {
            EXPECT_EQ(ds.FieldByName("NameCategor").AsString(), "Розница");
        }
        ds.Next();
        EXPECT_EQ(ds.FieldByName("pricevalnew").AsString(), "14");
        // editing is refused, also from the grid
        EXPECT_THROW(ds.Edit(), rtl::EDatabaseError);
        // Refusal has to come from the dataset itself, so that code bypassing the grid cannot
        // change the history either.
        EXPECT_THROW(ds.Append(), rtl::EDatabaseError);
        EXPECT_FALSE(frame->DBGridEh1->CanEditColumn(0));
        EXPECT_EQ(frame->DBGridEh1->Columns(0).TitleCaption(), "Дата и время");
        // the steward's and the reception's grids have no price category column
        EXPECT_EQ(frame->DBGridEh1->ColumnCount(), build == THistPriceBuild::Storeroom ? 4 : 3);
        EXPECT_EQ(frame->DBGridEh1->FindColumn("NameCategor") != nullptr, build == THistPriceBuild::Storeroom);
        // The new price is the last column whether the grid has three or four, so the index is
        // taken from the count. The bar in the title separates a group heading from the column's
        // own.
        EXPECT_EQ(frame->DBGridEh1->Columns(frame->DBGridEh1->ColumnCount() - 1).TitleCaption(), "Цена|Новая");
        // The frame's width of 520 and 10 more for the form around it.
        EXPECT_EQ(form.Width(), 520 + 10);
    }
}

TEST_F(PriceHistoryTest, NoChangesAFailureAndABadKey) {
    vcl::TForm form(nullptr);
    auto* frame = new Tfr_histmatprice(&form);
    frame->SetRemoteServer(&connection);
    frame->Clinic = kClinic;
    // No change exists for 77, which is not an error: the dataset opens with no rows and still
    // refuses new ones.
    frame->CombId = "77";
    frame->LoadHistory();
    EXPECT_TRUE(frame->clRseeDosq().Active());
    EXPECT_EQ(frame->clRseeDosq().RecordCount(), 0);
    EXPECT_THROW(frame->clRseeDosq().Append(), rtl::EDatabaseError);

    vcl::TDialogScript dialogs;
    dialogs.SetAcceptPlainMessages(true);
    // This key gets as far as a read that fails. The failure ends in one message box and is not
    // thrown to the caller.
    frame->Clinic = "not a guid";
    frame->LoadHistory();
    ASSERT_EQ(dialogs.Texts().size(), 1u);
    // rfind with position 0 tests for a prefix, so the rest of the message, which depends on the
    // error, is left open.
    EXPECT_EQ(dialogs.Texts()[0].rfind("LoadData()->", 0), 0u);
    // The empty result of the previous load must not stay open after a failure.
    EXPECT_FALSE(frame->clRseeDosq().Active());
    // a key that is no number never reaches the statement
    frame->Clinic = kClinic;
    frame->CombId = "5; delete from repl_svc_material_hist_price";
    // Cleared so that an empty list afterwards proves that nothing at all was sent, not even a
    // harmless part.
    connection.proxy->commandTexts.clear();
    frame->LoadHistory();
    EXPECT_TRUE(connection.proxy->commandTexts.empty());
    // The script keeps collecting, so this failure's message is the second, at index 1.
    ASSERT_EQ(dialogs.Texts().size(), 2u);
    EXPECT_EQ(dialogs.Texts()[1].rfind("LoadData()->", 0), 0u);
}

} // namespace
