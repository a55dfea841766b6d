// A batch that writes reads its leading declarations, SETs and SELECTs in one read transaction with the
// check of the catalog: it still sees every change another connection committed before it (of the
// catalog and of the rows), and leaves no transaction open behind it, however it ends.

#include "tsql/Connection.h"
#include "tsql/tests/BatchDump.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace fs = std::filesystem;
using namespace tsql;
using tsql::testing::Answer;

namespace {

class LeadingReadsTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("tsql_leading_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        file_ = (dir_ / "leading.db").string();
        Connection::Open(file_)->Query("create table dbo.T (id int primary key, v int not null)\n"
                                       "insert into dbo.T values (1, 10)\n"
                                       "create table dbo.Log (n int not null)");
        Connection::Open(file_)->Query("create procedure dbo.Note @n int as insert into dbo.Log values (@n)");
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
    std::string file_;
};

const char* kWriting = "declare @n int\nset @n = 0\nselect @n = count(*) from dbo.T\nexec dbo.Note @n\n"
                       "select @n as n, count(*) as logged from dbo.Log";

TEST_F(LeadingReadsTest, ChangesCommittedByAnotherConnectionBeforeTheBatchAreSeen) {
    auto a = Connection::Open(file_), b = Connection::Open(file_);
    EXPECT_EQ(Answer(*a, kWriting), "1,1");
    // rows, then the procedure the batch calls, then the table its leading SELECT reads
    b->Query("insert into dbo.T values (2, 20)");
    EXPECT_EQ(Answer(*a, kWriting), "2,2");
    b->Query("alter procedure dbo.Note @n int as insert into dbo.Log values (@n), (@n)");
    EXPECT_EQ(Answer(*a, kWriting), "2,4");
    b->Query("drop table dbo.T\ncreate table dbo.T (id int primary key, w int null)\n"
             "insert into dbo.T values (5, null), (6, null), (7, null)");
    EXPECT_EQ(Answer(*a, "declare @n int\nselect @n = count(*) from dbo.T\nselect w from dbo.T where id = 5\n"
                         "exec dbo.Note @n\nselect @n as n, count(*) as logged from dbo.Log"),
              "NULL | 3,6");
    b->Query("drop table dbo.T");
    EXPECT_EQ(Answer(*a, kWriting), "E208");
}

TEST_F(LeadingReadsTest, TheBatchsOwnTransactionIsLeftAsItsErrorLeavesIt) {
    // the leading reads end before BEGIN TRAN; the transaction a failure leaves open is the session's
    // own, neither committed nor ended by the batch's end
    auto a = Connection::Open(file_), b = Connection::Open(file_);
    const char* batch = "declare @id int;\nset @id = 3;\nbegin tran;\ninsert into dbo.T values (50, 0);\n"
                        "if not exists (select 1 from dbo.Log with (updlock, holdlock) where n = @id)\n"
                        "    insert into dbo.Log (n) values (@id);\ncommit;\n"
                        "select count(*) from dbo.Log\ndelete from dbo.T where id = 50";
    EXPECT_EQ(Answer(*a, batch), "1");
    b->Query("drop table dbo.Log");
    EXPECT_EQ(Answer(*a, batch), "E208");
    EXPECT_EQ(Answer(*a, "select @@trancount"), "1");
    EXPECT_EQ(Answer(*b, "select count(*) from dbo.T where id = 50"), "0") << "not committed";
    EXPECT_EQ(Answer(*a, "rollback\nselect @@trancount, count(*) from dbo.T where id = 50"), "0,0");
    b->Query("create table dbo.Log (n int not null)");
    EXPECT_EQ(Answer(*a, batch), "1");
    EXPECT_EQ(Answer(*a, "select @@trancount"), "0");
}

TEST_F(LeadingReadsTest, NoTransactionStaysOpenAfterTheBatchHoweverItEnds) {
    auto a = Connection::Open(file_), b = Connection::Open(file_);
    struct Case {
        const char* batch;
        const char* answer;
    };
    const Case cases[] = {
        // every statement a read: the transaction lasts to the batch's end
        {"declare @n int = 1\nset @n = @n + 1\nselect @n as n, count(*) as c from dbo.T", "2,1"},
        // a leading read fails, the batch goes on and writes
        {"declare @n int\nselect @n = 1 / 0 from dbo.T\nexec dbo.Note 7\nselect count(*) from dbo.Log", "1 E8134"},
        // a leading read ends the batch
        {"declare @n int\nselect @n = v from dbo.Missing\nexec dbo.Note 8", "E208"},
        {"declare @n int\nselect @n = count(*) from dbo.T\nbegin tran\nexec dbo.Note @n\ncommit\n"
         "select @@trancount as t",
         "0"},
        {"declare @n int\nselect @n = count(*) from dbo.T\nraiserror('stop', 16, 1)\nexec dbo.Note @n", "E50000"},
    };
    int rows = 1;
    for (const Case& c : cases) {
        EXPECT_EQ(Answer(*a, c.batch), c.answer) << c.batch;
        // what another connection commits now is seen by the next batch, and a writes after it
        b->Query("insert into dbo.T values (" + std::to_string(100 + rows) + ", 0)");
        ++rows;
        EXPECT_EQ(Answer(*a, "select count(*) from dbo.T"), std::to_string(rows)) << c.batch;
        EXPECT_EQ(Answer(*a, "update dbo.T set v = v + 1 where id = 1\nselect @@rowcount"), "1") << c.batch;
        EXPECT_EQ(Answer(*b, "update dbo.T set v = v + 1 where id = 1\nselect @@rowcount"), "1") << c.batch;
    }
}

} // namespace
