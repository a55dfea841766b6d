// What a connection keeps from one batch for the next (the variables of the parameters, the row buffers,
// the statements' variables found before, the shape of the text sent before) never shows in what the
// next batch answers: each batch of a sequence answers exactly as on a connection that ran it alone.

#include "tsql/Connection.h"
#include "tsql/tests/BatchDump.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;
using namespace tsql;
using tsql::testing::Dump;

namespace {

class BatchReuseTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("tsql_reuse_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        file_ = (dir_ / "reuse.db").string();
        auto con = Connection::Open(file_);
        con->Query("create table dbo.T (id int primary key, name nvarchar(400) null, amount money null)\n"
                   "insert into dbo.T values (1, N'Иванов Иван Иванович', 10.5), (2, null, 2), "
                   "(3, replicate(N'ж', 300), null), (4, N'Ёж', -1)");
        con->Query("create procedure dbo.Echo @v int as select @v as v, name from dbo.T where id = @v");
        con->Query("create procedure dbo.Down @n int as\n"
                   "begin\n"
                   "  declare @next int = @n - 1\n"
                   "  select @n as n\n"
                   "  if @next > 0 exec dbo.Down @next\n"
                   "  select @n as back\n"
                   "end");
    }
    void TearDown() override { fs::remove_all(dir_); }

    struct Step {
        const char* batch;
        std::vector<Parameter> params;
    };
    // Runs the steps in turn on one connection, each beside the same step on a connection of its own.
    void RunBesideFresh(const std::vector<Step>& steps) {
        auto con = Connection::Open(file_);
        for (size_t i = 0; i < steps.size(); ++i) {
            std::vector<Parameter> again = steps[i].params, alone = steps[i].params;
            const std::string got = Dump(*con, steps[i].batch, again.empty() ? nullptr : &again);
            auto fresh = Connection::Open(file_);
            const std::string want = Dump(*fresh, steps[i].batch, alone.empty() ? nullptr : &alone);
            EXPECT_EQ(got, want) << "step " << i << ": " << steps[i].batch;
            for (size_t k = 0; k < again.size(); ++k)
                EXPECT_EQ(again[k].value, alone[k].value) << "step " << i << ", parameter " << again[k].name;
        }
    }
    fs::path dir_;
    std::string file_;
};

Parameter Int(const char* name, int64_t v) {
    return {name, SqlType::Of(TypeId::Int), Value::Int(v)};
}

TEST_F(BatchReuseTest, TheVariablesOfTheParametersCarryNothingIntoTheNextBatch) {
    const Parameter text{"@s", SqlType::String(TypeId::NVarChar, 400), Value::Text(std::string(350, 'q'))};
    RunBesideFresh({
        {"declare @x int = @a\nselect @x as x, @a as a", {Int("@a", 1)}},
        {"declare @x int = @a\nselect @x as x, @a as a", {Int("@a", 2)}},
        // what the batch before declared is gone, with the same parameters
        {"select @x as x", {Int("@a", 3)}},
        {"declare @x int = @a * 10\nset @a = @a + 1\nselect @x as x, @a as a", {Int("@a", 4)}},
        // a parameter set by the batch before comes with its own value
        {"select @a as a", {Int("@a", 6)}},
        {"select @a as a", {{"@a", SqlType::Of(TypeId::BigInt), Value::Int(7)}}},
        {"select @a as a, @b as b", {Int("@b", 8), Int("@a", 9)}},
        {"select @a as a, @b as b", {Int("@b", 10), Int("@a", 11)}},
        {"select @a as a, @b as b", {Int("@a", 12)}},
        // the same text declaring other variables on its way: its statements find this batch's
        {"if @a = 1 begin declare @w int = 5 end\ndeclare @x int = @a\nselect @x as x", {Int("@a", 1)}},
        {"if @a = 1 begin declare @w int = 5 end\ndeclare @x int = @a\nselect @x as x", {Int("@a", 2)}},
        {"if @a = 1 begin declare @w int = 5 end\ndeclare @x int = @a\nselect @x as x", {Int("@a", 1)}},
        // a parameter given twice, beside a declared variable
        {"declare @x int = @a\nselect @x as x, @a as a, @b as b",
         {Int("@a", 19), Int("@b", 20), Int("@a", 21)}},
        {"select @x as x", {Int("@a", 22), Int("@b", 23), Int("@a", 24)}},
        // a table variable lives within its batch
        {"declare @t table (v int)\ninsert @t values (@a)\nselect v from @t", {Int("@a", 13)}},
        {"declare @t table (v int)\ninsert @t values (@a)\nselect v from @t", {Int("@a", 14)}},
        {"select v from @t", {Int("@a", 15)}},
        // a long text set into a parameter's variable, then the next batch
        {"set @s = @s + @s\nselect len(@s) as n", {text}},
        {"select len(@s) as n, @s as s", {text}},
        // output parameters
        {"set @a = @a * 2", {{"@a", SqlType::Of(TypeId::Int), Value::Int(16), true}}},
        {"set @a = @a * 3", {{"@a", SqlType::Of(TypeId::Int), Value::Int(17), true}}},
        {"select @a as a", {{"@a", SqlType::Of(TypeId::Int), Value(), false}}},
        // a parameter out of an int's range
        {"select @a as a", {{"@a", SqlType::Of(TypeId::Int), Value::Int(int64_t{1} << 40)}}},
        {"select @a as a", {Int("@a", 18)}},
    });
}

TEST_F(BatchReuseTest, TheSameTextAndItsShapeFoundAgainReadTheirOwnLiterals) {
    RunBesideFresh({
        {"select id, name from dbo.T where id = 1 and @a = @a", {Int("@a", 1)}},
        {"select id, name from dbo.T where id = 1 and @a = @a", {Int("@a", 2)}},
        {"select id, name from dbo.T where id = 2 and @a = @a", {Int("@a", 3)}},
        {"select id, name from dbo.T where id = 2 and @a = @a", {Int("@a", 4)}},
        {"select id, name from dbo.T where id = 1 and @a = @a", {Int("@a", 5)}},
        {"select id, name from dbo.T where id = 1 and @a = @a", {}},
        {"select id, name from dbo.T where id = 4", {}},
        {"select id, name from dbo.T where id = 4", {}},
        {"select id, name from dbo.T where id = 3", {}},
        {"declare @k int = 2\nselect id from dbo.T where id = @k and 1 = 1", {Int("@a", 6)}},
        {"declare @k int = 2\nselect id from dbo.T where id = @k and 1 = 1", {Int("@a", 7)}},
        {"select @k as k", {Int("@a", 8)}},
    });
}

TEST_F(BatchReuseTest, RowsReadIntoTheBuffersOfEarlierQueries) {
    const char* mixed = "select name, amount, id from dbo.T where id = @a\n"
                        "select id, name from dbo.T where id = @a + 1\n"
                        "select amount as a, cast(null as nvarchar(5)) as b, id from dbo.T where id = 3\n"
                        "select id, name, amount from dbo.T order by id";
    RunBesideFresh({
        {mixed, {Int("@a", 1)}},
        {mixed, {Int("@a", 2)}},
        {mixed, {Int("@a", 3)}},
        {"select name from dbo.T where id = 3\nselect id from dbo.T where id = 4\nselect name from dbo.T "
         "where id = 2",
         {}},
        {"select replicate(N'я', 5000) as big\nselect N'a' as small, 1 as one", {}},
        {"select N'a' as small, 1 as one\nselect name from dbo.T where id = 1", {}},
    });
}

TEST_F(BatchReuseTest, AStatementRunInOtherFramesBindsTheirVariables) {
    RunBesideFresh({
        {"exec dbo.Echo 1\nexec dbo.Echo @a\nexec dbo.Echo 4", {Int("@a", 2)}},
        {"exec dbo.Echo @a\nexec dbo.Echo 1", {Int("@a", 3)}},
        {"exec dbo.Down @a", {Int("@a", 3)}},
        {"exec dbo.Down @a", {Int("@a", 2)}},
        {"declare @i int = 0\nwhile @i < 3\nbegin\n  declare @v int = @i * 2\n  set @i = @i + 1\n"
         "  exec dbo.Echo @i\n  select @v as v, @a as a\nend",
         {Int("@a", 4)}},
        {"declare @i int = 0\nwhile @i < 3\nbegin\n  declare @v int = @i * 2\n  set @i = @i + 1\n"
         "  exec dbo.Echo @i\n  select @v as v, @a as a\nend",
         {Int("@a", 5)}},
        {"exec sp_executesql N'select @a as inner_a, @b as b', N'@a int, @b int', @a = 7, @b = @a",
         {Int("@a", 6)}},
        {"exec sp_executesql N'select @a as inner_a, @b as b', N'@a int, @b int', @a = 9, @b = @a",
         {Int("@a", 8)}},
    });
}

} // namespace
