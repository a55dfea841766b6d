// The journal of unrecorded receipts on disk: entries kept whole with their batches, oldest first, removed
// once, and a file cut short by a crash while it was written left out.
#include "common/kassa/ReceiptJournal.h"

#include "os/Paths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

namespace {

using common::TReceiptJournal;
using common::TUnrecordedReceipt;

class ReceiptJournalTest : public ::testing::Test {
protected:
    std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("receipt_journal_" + std::to_string(::getpid()));
    std::unique_ptr<os::ScopedDataRoot> scoped;
    void SetUp() override {
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        scoped = std::make_unique<os::ScopedDataRoot>(root);
    }
    void TearDown() override {
        scoped.reset();
        std::filesystem::remove_all(root);
    }
};

TEST_F(ReceiptJournalTest, EntriesSurviveWholeAndGoOnce) {
    TUnrecordedReceipt a;
    a.Source = "TFr_KassApparat";
    a.Key = "{C0000000-0000-4000-8000-000000000001}";
    a.What = "продажа";
    a.IdKKM = "{1B2C3D4E-0001-4A00-8000-00000000C001}";
    a.SNKKM = "00106304241";
    a.IdSession = "5E550000-0000-4000-8000-000000000002";
    a.Number = "17";
    a.DateTime = "20240305 09:10:00";
    a.Sum = rtl::Currency(1339.99);
    a.PayKinds = "0,1";
    a.IdClient = "KA1";
    a.DocumCode = "DOC-1";
    a.Batch = " Exec dbo.pr_KKM_InsertNew \r\n 'a\\b',\r\n\tN'x=y'\n";
    TReceiptJournal journal;
    a.Id = journal.Add(a);
    EXPECT_FALSE(a.Id.empty());
    TUnrecordedReceipt b = a;
    b.Id.clear();
    b.Number = "18";
    b.Sum = rtl::Currency(-0.01);
    b.Id = journal.Add(b);
    EXPECT_NE(a.Id, b.Id);
    EXPECT_EQ(common::DescribeReceipt(a), "Чек №17 от 20240305 09:10:00 на сумму 1339,99 (продажа)");

    // read back by another journal object (a later run of the program)
    ASSERT_EQ(TReceiptJournal().Pending().size(), 2u);
    const auto first = TReceiptJournal().Find(a.Id);
    ASSERT_TRUE(first);
    EXPECT_EQ(TReceiptJournal::Format(*first), TReceiptJournal::Format(a));
    EXPECT_EQ(first->Batch, a.Batch);
    const auto second = TReceiptJournal().Where([](const TUnrecordedReceipt& e) { return e.Number == "18"; });
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].Sum, rtl::Currency(-0.01));

    // a file cut short is no entry; nor is the temporary of a write that never finished
    const std::string text = TReceiptJournal::Format(a);
    std::ofstream(journal.Folder() / "cut.rcpt", std::ios::binary) << text.substr(0, text.size() / 2);
    std::ofstream(journal.Folder() / "x.tmp", std::ios::binary) << text;
    EXPECT_EQ(TReceiptJournal().Pending().size(), 2u);

    EXPECT_TRUE(journal.Remove(a.Id));
    EXPECT_FALSE(TReceiptJournal().Remove(a.Id));
    ASSERT_EQ(journal.Pending().size(), 1u);
    EXPECT_EQ(journal.Pending()[0].Id, b.Id);
}

} // namespace
