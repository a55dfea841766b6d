// The price and name histories of a service over the real server in-process on the reference database;
// the test prepares the session's provider "dsclEdIsmSee" as the server's session does.

#include "common/catalog/Tfr_historyofServices.h"

#include "common/tests/ExecutorFixture.h"

#include "data/TClientDataSet.h"
#include "vcl/DBGridEh.h"
#include "vcl/Forms.h"

#include <gtest/gtest.h>

namespace {

using common::Tfr_historyofNServices;
using common::Tfr_historyofPServices;

class HistoryOfServicesTest : public common::testing::ExecutorTest {
protected:
    std::unique_ptr<vcl::TForm> form;
    void SetUp() override {
        ExecutorTest::SetUp();
        // The provider has to exist before a frame loads its history, hence its place ahead of the
        // data.
        work->MakeProvider("clEdIsmSee");
        // The dates are out of order (January, March, February), so neither insertion order nor
        // its reverse gives the expected list. Service 78 must not show up.
        Exec("insert into dbo.SVC_Services_Price (ID_SVC_SERVICES, DatePrice, PriceServices) values "
             "(77, '20260110', 100), (77, '20260301', 130), (77, '20260201', 120), (78, '20260101', 5)");
        // Here the later name goes in first, so oldest first must again come from the query.
        Exec("insert into dbo.SVC_SERVICES_HISTORY (ID_SVC_SERVICES, DT, NameServices) values "
             "(77, '20260201', N'Приём повторный'), (77, '20260101', N'Приём')");
        form = std::make_unique<vcl::TForm>(nullptr);
    }
    void TearDown() override {
        // The form takes its frames with it, and they hold a pointer to the connection, so it goes
        // before the base fixture is torn down.
        form.reset();
        ExecutorTest::TearDown();
    }
    // Reads one field of every row as text, in dataset order. It rewinds first and leaves the
    // cursor at the end.
    static std::vector<std::string> Column(data::TClientDataSet& ds, const char* name) {
        std::vector<std::string> v;
        for (ds.First(); !ds.Eof(); ds.Next()) v.push_back(ds.FieldByName(name).AsString());
        return v;
    }
};

TEST_F(HistoryOfServicesTest, PricesNewestFirstNamesOldestFirst) {
    auto* prices = new Tfr_historyofPServices(form.get());
    prices->RemoteServer = &connection;
    prices->LoadHistory(77);
    // 1 March, 1 February, 10 January.
    EXPECT_EQ(Column(prices->DataSet(), "PriceServices"), (std::vector<std::string>{"130", "120", "100"}));
    EXPECT_TRUE(prices->Grid->ReadOnly());
    EXPECT_EQ(form->Width(), 600 + 10) << "the owning form takes the frame's size and 10 more";
    EXPECT_EQ(form->Height(), 300 + 10);
    EXPECT_EQ(prices->Align(), vcl::alClient);

    auto* names = new Tfr_historyofNServices(form.get());
    names->RemoteServer = &connection;
    names->LoadHistory(77);
    EXPECT_EQ(Column(names->DataSet(), "NameServices"), (std::vector<std::string>{"Приём", "Приём повторный"}));
    EXPECT_EQ(names->Grid->RowLines(), 2);
}

TEST_F(HistoryOfServicesTest, NoChangesOrAFailureLeaveTheGridEmpty) {
    auto* prices = new Tfr_historyofPServices(form.get());
    prices->RemoteServer = &connection;
    // Service 79 has no rows at all, unlike 77 and 78.
    prices->LoadHistory(79);
    EXPECT_TRUE(prices->DataSet().IsEmpty());
    // Dropping the table forces the next read to fail; nothing later in this test can read prices.
    Exec("drop table dbo.SVC_Services_Price");
    prices->LoadHistory(77); // the read fails: no rows, nothing thrown
    // A failed read leaves the dataset closed, even though the load before it had succeeded.
    EXPECT_FALSE(prices->DataSet().Active());
}

} // namespace
