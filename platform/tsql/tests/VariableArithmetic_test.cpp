// SET and SELECT without FROM over variables and literals are worked out without SQLite where that
// gives the same answer: each batch here answers exactly (values and their kinds, columns and their
// types, errors with their numbers, texts and lines, @@ERROR and @@ROWCOUNT after them) as on a
// connection that sends every such statement through SQLite.

#include "tsql/Connection.h"
#include "tsql/tests/BatchDump.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;
using namespace tsql;
using tsql::testing::Dump;

namespace {

class VariableArithmeticTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("tsql_vararith_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        file_ = (dir_ / "arith.db").string();
        auto con = Connection::Open(file_);
        con->Query("create table dbo.Clients (id int primary key, name nvarchar(50) not null, "
                   "balance money not null default 0)\n"
                   "insert into dbo.Clients values (42, N'Клиент 42', 42), (7, N'Ёж', -1.5)");
        con->Query("create procedure dbo.Touch @id int, @bal money as\n"
                   "update Clients set balance = @bal where id = @id");
        con->Query("create procedure dbo.Step @n int, @by money as\n"
                   "begin\n"
                   "  set @n = @n + 1\n"
                   "  set @by = @by - @n\n"
                   "  select @n as n, @by as by_\n"
                   "end");
    }
    void TearDown() override { fs::remove_all(dir_); }

    // A connection of either road on a copy of the database of its own (the batches write).
    std::unique_ptr<Connection> Open(bool direct, size_t maxValueBytes = kMaxValueBytes) {
        const std::string copy = (dir_ / (direct ? "direct.db" : "plain.db")).string();
        for (const char* end : {"", "-wal", "-shm"}) {
            fs::remove(copy + end);
            if (fs::exists(file_ + end)) fs::copy_file(file_ + end, copy + end);
        }
        ConnectionOptions o;
        o.directExpressions = direct;
        o.maxValueBytes = maxValueBytes;
        o.resultCacheBytes = 0; // every batch run, none answered from kept results
        return Connection::Open(copy, o);
    }

    // Each sequence of batches in turn on a connection of each road, each batch twice (the second run
    // finds its statements planned); every answer the same on both.
    void Compare(const std::vector<std::vector<std::string>>& sequences, size_t maxValueBytes = kMaxValueBytes) {
        for (const auto& sequence : sequences) {
            auto plain = Open(false, maxValueBytes), direct = Open(true, maxValueBytes);
            for (int round = 0; round < 2; ++round) {
                for (const std::string& batch : sequence) {
                    const std::string want = Dump(*plain, batch);
                    EXPECT_EQ(Dump(*direct, batch), want) << "round " << round << ": " << batch;
                }
            }
        }
    }

    fs::path dir_;
    std::string file_;
};

const char* kAfter = "\nselect @@error as e, @@rowcount as r";

std::vector<std::vector<std::string>> WithAfter(std::initializer_list<const char*> batches) {
    std::vector<std::vector<std::string>> r;
    for (const char* b : batches)
        r.push_back({std::string(b) + kAfter});
    return r;
}

TEST_F(VariableArithmeticTest, IntegersAtTheEdgesOfTheirTypes) {
    Compare(WithAfter({
        "declare @i int = 2147483646\nset @i = @i + 1\nselect @i as i",
        "declare @i int = 2147483647\nselect @i - 1 as a\nselect @i + 1 as b\nselect -2 - @i as c\n"
        "select @i * 2 as d\nselect @i * -1 - 1 as e",
        "declare @i int = 2147483647\nset @i = @i + 1\nselect @i as i",
        "declare @i int = -2147483647\nset @i = @i - 1\nselect @i as i\nset @i = @i - 1\nselect @i as i",
        "declare @i int = 65535\nset @i = @i * 32768\nselect @i as i\nset @i = @i * 2\nselect @i as i",
        "declare @i int = 65536\nset @i = @i * @i\nselect @i as i",
        // an int beyond its range on the way, back within it at the end
        "declare @i int = 2147483647\nselect @i + 1 - 10 as x",
        "declare @b bigint = 9223372036854775806\nset @b = @b + 1\nselect @b as b\nset @b = @b + 1\nselect @b as b",
        "declare @b bigint = -9223372036854775807\nset @b = @b - 2\nselect @b as b",
        "declare @b bigint = 4294967296\nset @b = @b * @b\nselect @b as b",
        "declare @b bigint = 3037000499\nselect @b * @b as sq, @b * 3037000500 as over",
        "declare @s smallint = 32766\nset @s = @s + 1\nselect @s as s, @s + 1 as t\nset @s = @s + 1\nselect @s as s",
        "declare @s smallint = -32768\nset @s = @s - 1\nselect @s as s",
        "declare @t tinyint = 254\nset @t = @t + 1\nselect @t as t, @t + @t as u\nset @t = @t + 1\nselect @t as t",
        "declare @t tinyint = 0\nset @t = @t - 1\nselect @t as t",
        "declare @i int = 7, @b bigint = 3, @t tinyint = 200, @s smallint = -5, @f bit = 1\n"
        "select @i + @b as ib, @i * @b as ibm, @i - @b as ibs, @t + @t as tt, @t * @s as ts, @f + @i as fi, "
        "@f - @f as ff",
        "declare @a int = 1, @b int = 2, @c int = 3\n"
        "select @a + @b * @c - @a as x, (@a - @b) - @c as y, @a - (@b - @c) as z, @a * 3000000000 as w",
    }));
}

TEST_F(VariableArithmeticTest, MoneyAndDecimalScalesAndRounding) {
    Compare(WithAfter({
        "declare @m money = 10.5, @s smallmoney = 2.25\n"
        "select @m + @s as a, @m - 1 as b, 1 - @m as c, @s + 1 as d, @s - @s as e, @m + 2147483647 as f",
        "declare @m money = 922337203685477.5806\nset @m = @m + 0.0001\nselect @m as m\nset @m = @m + 1\n"
        "select @m as m",
        "declare @m money = -922337203685477\nset @m = @m - 1\nselect @m as m",
        "declare @m money = 1\ndeclare @b bigint = 922337203685478\nselect @m + @b as x",
        "declare @s smallmoney = 214748.3646\nset @s = @s + 0.0001\nselect @s as s\nset @s = @s + 1\n"
        "select @s as s",
        // money with a decimal is decimal; times and through are not worked out here
        "declare @m money = 12.3456\nselect @m + 0.00005 as a, @m * 3 as b, @m - 1.5 as c, @m * @m as d",
        "declare @d decimal(10,4) = 1.2345, @e decimal(12,1) = 10.5\n"
        "select @d + @e as s, @d - @e as t, @e - 3 as u, 3 + @e as v, @d + 0.00001 as w, @e * 2 as x",
        "declare @d decimal(5,2) = 999.98\nset @d = @d + 0.01\nselect @d as d\nset @d = @d + 0.01\nselect @d as d",
        "declare @d decimal(18,2) = 92233720368547758.07\nselect @d + 0.01 as x, @d - 1 as y",
        "declare @d decimal(20,18) = 1.5\nselect @d + 1 as x, @d + @d as y, @d - 10 as z",
        "declare @d numeric(9,3) = -0.5, @i int = 2\nset @d = @d + @i\nselect @d as d, @d - @i as e",
        "declare @m money = 3.3333\ndeclare @d decimal(6,1)\nset @d = @m + 1\nselect @d as d",
    }));
}

TEST_F(VariableArithmeticTest, TextsJoinedAndCutOnAssignment) {
    Compare(WithAfter({
        "declare @n nvarchar(5) = N'abcd'\nset @n = @n + N'ef'\nselect @n as n, @n + N'' as m",
        "declare @n nvarchar(50) = N'Клиент 42'\nset @n = @n + N'!'\nselect @n as n, @n + N'?' as q",
        "declare @v varchar(10) = 'ab', @n nvarchar(3) = N'жж'\nselect @v + @n as x, @n + @v as y, @v + 'c' as z",
        "declare @v varchar(3) = 'abc'\nset @v = @v + N'жж'\nselect @v as v",
        "declare @m nvarchar(max) = N'a'\nset @m = @m + @m + N'b'\nselect @m + N'c' as x, N'c' + @m as y",
        // both together longer than 8000 bytes: the join is cut
        "declare @a varchar(5000) = replicate('a', 5000), @b varchar(5000) = 'b'\nselect @a + @b as x",
        "declare @a nvarchar(3000) = N'a', @b nvarchar(3000) = N'b'\nselect @a + @b as x",
        "declare @c nchar(3) = N'a'\nselect @c + N'b' as x",
        "declare @n nvarchar(4) = N'ab'\nselect @n + 1 as x",
        // a collation named on the join: not worked out in place, the column as SQLite's road gives it
        "declare @n nvarchar(5) = N'Ab'\nselect @n + N'c' as x, (@n + N'C') collate Latin1_General_CS_AS as y, "
        "@n collate Latin1_General_BIN + N'd' as z",
    }));
}

TEST_F(VariableArithmeticTest, ATextBeyondTheBoundOfAValueIsTheSameError) {
    // the bound a megabyte: the text doubled until it passes it, at the bound's edge and beyond
    Compare(WithAfter({
                "declare @s nvarchar(max) = N'x', @n int = 0\n"
                "while 1 = 1 begin set @s = @s + @s set @n = @n + 1 end",
                "declare @s varchar(max) = replicate(cast('y' as varchar(max)), 524287), @t varchar(max)\n"
                "set @t = @s + @s\nselect len(@t) as a\nset @t = @t + 'z'\nselect len(@t) as b\n"
                "set @t = @t + 'z'\nselect len(@t) as c",
            }),
            1u << 20);
}

TEST_F(VariableArithmeticTest, NullInEachPlaceAndUnderEachConcatOption) {
    const char* nulls =
        "declare @i int, @b bigint, @m money, @d decimal(5,2), @n nvarchar(10), @v varchar(3)\n"
        "select @i + 1 as a, 1 + @i as b, @i * @b as c, @m - 1 as d, 1 - @m as e, @d + 1 as f, "
        "@n + N'x' as g, N'x' + @n as h, @n + @n as i, @v + @n + N'y' as j\n"
        "set @i = @i + 1\nset @n = @n + N'z'\nselect @i as i, @n as n";
    Compare({
        {std::string(nulls) + kAfter},
        {"set concat_null_yields_null off", std::string(nulls) + kAfter, "set concat_null_yields_null on",
         std::string(nulls) + kAfter},
        // a statement made under one setting, run again under the other
        {nulls, "set concat_null_yields_null off", nulls},
    });
}

TEST_F(VariableArithmeticTest, AssignedInTheSameStatementAndAcrossStatements) {
    Compare(WithAfter({
        "declare @i int = 1\nset @i = @i + @i\nset @i = @i * @i + @i\nselect @i as i",
        "declare @i int = 5\nselect @i = @i + 1\nselect @i as i, @i - 1 as j",
        "declare @m money = 1.5, @k money = @m + 1\nselect @k as k",
        "declare @x int = 10\ndeclare @y int = @x * @x\nset @x = @y - @x\nselect @x as x, @y as y",
        // declared again in a loop: its statements run again with the values of each pass
        "declare @n int = 0\nwhile @n < 3\nbegin\n  declare @s nvarchar(5) = N'a'\n  set @s = @s + N'b'\n"
        "  set @n = @n + 1\n  select @n as n, @s as s\nend",
        // an undeclared variable is the batch's error, as before
        "select @nope + 1 as x",
        "set @nope = 1 + 1",
        "declare @t table (a int)\nselect @t + 1 as x",
    }));
}

TEST_F(VariableArithmeticTest, TheSmallBatchWithItsProcedures) {
    Compare({
        {"declare @id int\ndeclare @name nvarchar(50)\ndeclare @bal money\nset @id = 42\n"
         "select @name = name, @bal = balance from dbo.Clients where id = @id\nset @bal = @bal + 1\n"
         "exec dbo.Touch @id, @bal\nset @name = @name + N'!'\n"
         "select id, name, balance from dbo.Clients where id = @id\nselect @name as name"},
        {"exec dbo.Step 1, 10.25", "exec dbo.Step 2147483647, 0", "exec dbo.Step 5, -922337203685477.5807",
         "declare @n int = 2147483646\nexec dbo.Step @n, 1\nselect @@error as e"},
    });
    // parameters of the batch are variables as well
    auto direct = Open(true), plain = Open(false);
    for (int64_t v : {int64_t(1), int64_t(2147483647), int64_t(-2147483648)}) {
        std::vector<Parameter> a{{"@p", SqlType::Of(TypeId::Int), Value::Int(v)},
                                 {"@q", SqlType::Of(TypeId::Money), Value::Money(v)}};
        std::vector<Parameter> b = a;
        const char* batch = "set @p = @p + 1\nset @q = @q - @p\nselect @p as p, @q as q, @p * 2 as r";
        EXPECT_EQ(Dump(*direct, batch, &a), Dump(*plain, batch, &b)) << v;
        for (size_t k = 0; k < a.size(); ++k)
            EXPECT_EQ(a[k].value, b[k].value) << v;
    }
}

} // namespace
