// A seeded fuzz test of the parser and the translator: random token batches, mutated batches of the
// conformance cases and deeply nested input run through a connection. Whatever the input, Execute()
// returns (no crash, no exception, no endless run) and no error a caller sees carries SQLite's wording.
// Within the limits, deep statements must also give their value. The seeds are fixed, so a failure repeats;
// the case count keeps it to a few seconds under ASan.

#include "tsql/Connection.h"
#include "tsql/Parser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Words of SQLite's own messages that must never reach a caller.
const char* const kSqliteWording[] = {"SQLite", "sqlite", "no such ", "syntax error", "parser stack",
                                      "Expression tree", "too many terms", "misuse of", "malformed",
                                      "incomplete input", "unrecognized token", "no tables specified",
                                      "wrong number of arguments to function", "constraint failed",
                                      "near \"", "already exists"};

// SQL Server's own messages that hold one of those words (a type created twice: 219).
const char* const kSqlServerWording[] = {"already exists, or you do not have permission to create it."};

struct CheckingSink : tsql::ResultSink {
    std::string* firstLeak;
    explicit CheckingSink(std::string* leak) : firstLeak(leak) {}
    void OnError(const tsql::SqlError& e) override {
        std::string text = e.what();
        for (const char* own : kSqlServerWording)
            for (size_t at = text.find(own); at != std::string::npos; at = text.find(own))
                text.erase(at, std::strlen(own));
        for (const char* w : kSqliteWording)
            if (text.find(w) != std::string::npos && firstLeak->empty()) *firstLeak = text;
    }
};

const char* const kVocabulary[] = {
    "select", "from", "where", "and", "or", "not", "(", ")", ",", "+", "-", "*", "/", "%", "=", "<>", "<",
    ">", "1", "0", "2.5", "'a'", "N'b'", "null", "@v", "t", "t.a", "a", "b", "as", "x", "case", "when",
    "then", "else", "end", "in", "exists", "between", "like", "is", "cast", "int", "varchar(10)",
    "convert", "isnull", "coalesce", "count(*)", "sum", "max", "group", "by", "order", "having", "top",
    "distinct", "union", "all", "join", "left", "on", "cross", "apply", "insert", "into", "values",
    "update", "set", "delete", "declare", "if", "begin", "end", "try", "catch", "exec", "print",
    "raiserror", "return", ";", "with", "c", "over", "partition", "row_number()", "datediff", "day",
    "getdate()", "len", "substring", "0x1F", "1e10", "-1", "[q]", "#tmp", "dbo.f", "union all",
    "option", "(maxrecursion", "1)", "select 1", "@@rowcount", "@@error", "iif"};

std::string RandomBatch(std::mt19937& rng) {
    std::uniform_int_distribution<size_t> word(0, std::size(kVocabulary) - 1);
    std::uniform_int_distribution<int> len(1, 40);
    std::string s;
    for (int n = len(rng); n > 0; --n) {
        s += kVocabulary[word(rng)];
        s += ' ';
    }
    return s;
}

std::vector<std::string> CaseBatches() {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(TSQL_CASES_DIR)) {
        if (e.path().extension() != ".sql") continue;
        std::ifstream in(e.path(), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        for (const auto& b : tsql::SplitScript(ss.str()))
            out.push_back(b.text);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Deletes, repeats, swaps or inserts a piece of the batch.
std::string Mutate(const std::string& batch, std::mt19937& rng) {
    std::string s = batch;
    std::uniform_int_distribution<int> kind(0, 5), times(1, 4);
    for (int n = times(rng); n > 0 && !s.empty(); --n) {
        std::uniform_int_distribution<size_t> pos(0, s.size() - 1), span(1, std::min<size_t>(s.size(), 30));
        size_t p = pos(rng), l = std::min(span(rng), s.size() - p);
        switch (kind(rng)) {
        case 0: s.erase(p, l); break;
        case 1: s.insert(p, s.substr(p, l)); break;
        case 2: s.insert(p, " " + RandomBatch(rng) + " "); break;
        case 3: std::swap(s[p], s[pos(rng)]); break;
        case 4: s.insert(p, std::string(std::uniform_int_distribution<size_t>(1, 300)(rng), '(')); break;
        default: s.insert(p, " " + std::string(kVocabulary[std::uniform_int_distribution<size_t>(
                                        0, std::size(kVocabulary) - 1)(rng)]) + " ");
        }
    }
    return s;
}

std::string Repeat(const std::string& s, size_t n) {
    std::string r;
    for (size_t i = 0; i < n; ++i)
        r += s;
    return r;
}

// `inner` wrapped n times by `wrap` (which gets the text so far and the level).
std::string Nest(size_t n, std::string inner, const std::function<std::string(const std::string&, size_t)>& wrap) {
    for (size_t i = 0; i < n; ++i)
        inner = wrap(inner, i);
    return inner;
}

// Deep or long input of the shapes that once crashed, reached SQLite's limits or grew without bound.
std::string Deep(std::mt19937& rng) {
    std::uniform_int_distribution<int> shape(0, 15);
    std::uniform_int_distribution<size_t> depth(1, 3000);
    size_t n = depth(rng);
    const size_t levels = n % 41; // around SQL Server's 32 levels of sub-queries
    auto fromLevel = [](const std::string& s, size_t i) {
        std::string t = "t" + std::to_string(i);
        return "(select " + s + " + " + t + ".a from (values (1)) " + t + "(a) where " + t + ".a = 1)";
    };
    switch (shape(rng)) {
    case 10: return "select " + Nest(levels, "(select a from t where a = 1)", fromLevel) + " as x from t";
    case 11:
        return "select a from t where a in " + Nest(levels, "(select 1)", [](const std::string& s, size_t i) {
                   return "(select a from t t" + std::to_string(i) + " where a in " + s + ")";
               });
    case 12:
        return "select x from " + Nest(n % 400, "(select 1 as x)", [](const std::string& s, size_t i) {
                   return "(select x + 1 as x from " + s + " d" + std::to_string(i) + ")";
               }) + " z";
    case 13: // each of these once repeated its operand: 2 or 3 times as long a text per level
        return "select " + Nest(n % 60, "a", [&](const std::string& s, size_t i) {
                   switch ((n + i) % 4) {
                   case 0: return "sign(" + s + ")";
                   case 1: return "nullif(" + s + ", 2)";
                   case 2: return "case " + s + " when 1 then 1 when 2 then 2 when 3 then 3 else 0 end";
                   default: return "isjson(cast(" + s + " as varchar(10)))";
                   }
               }) + " from t";
    case 14: return "select " + Repeat("upper(", n % 400) + "b" + Repeat(")", n % 400) + " from t";
    case 15:
        return "select 1 where " + Nest(levels, "exists (select 1 from t)", [](const std::string& s, size_t i) {
                   return "exists (select 1 from t t" + std::to_string(i) + " where " + s + ")";
               });
    case 0: return "select " + Repeat("(", n) + "1" + Repeat(")", n);
    case 1: return Repeat("if 1=1 begin ", n) + "select 1 " + Repeat("end ", n);
    case 2: return Repeat("begin ", n) + "print 1 " + Repeat("end ", n);
    case 3: {
        std::string e = "1";
        for (size_t i = 0; i < n; ++i)
            e += i % 3 ? " + 1" : " * 2";
        return "select " + e;
    }
    case 4: return "select 1 where " + Repeat("not ", n) + "1=1";
    case 5: return "select " + Repeat("- ", n) + "1";
    case 6: return "select " + Repeat("abs(", n) + "1" + Repeat(")", n);
    case 7: return "select " + Repeat("(select ", n % 200) + "1" + Repeat(")", n % 200);
    case 8: {
        std::string e = "1=1";
        for (size_t i = 0; i < n; ++i)
            e += i % 2 ? " and 1=1" : " or 2=2";
        return "select 1 where " + e;
    }
    default: return "select " + Repeat("case when 1=1 then ", n % 300) + "1" + Repeat(" end", n % 300);
    }
}

// Input that runs on by design (loops, recursion without a limit) is left out: the test is about the
// parser and the translator, not about stopping a loop the batch asks for.
bool RunsOnByDesign(const std::string& s) {
    std::string u = s;
    std::transform(u.begin(), u.end(), u.begin(), [](unsigned char c) { return (char)std::toupper(c); });
    return u.find("WHILE") != std::string::npos || u.find("MAXRECURSION 0") != std::string::npos ||
           u.find("WAITFOR") != std::string::npos || u.find("GO ") != std::string::npos;
}

class Fuzz : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = fs::temp_directory_path() / ("tsql_fuzz_" + std::to_string(::getpid()) + ".db");
        fs::remove(path_);
        tsql::ConnectionOptions options;
        options.busyTimeoutMs = 100;
        options.databaseName = "clinic";
        con_ = tsql::Connection::Open(path_.string(), options);
        Run("create table t (a int, b varchar(10)); insert into t values (1, 'x'), (2, 'y')\n"
            "create function dbo.f(@x int) returns int as begin return @x + 1 end");
    }
    void TearDown() override {
        con_.reset();
        for (const char* ext : {"", "-wal", "-shm"})
            fs::remove(path_.string() + ext);
    }
    void Run(const std::string& batch) {
        if (RunsOnByDesign(batch)) return;
        CheckingSink sink(&leak_);
        con_->Execute(batch, sink);
        ASSERT_TRUE(leak_.empty()) << "SQLite's wording reached the caller: " << leak_ << "\nbatch:\n" << batch;
        // a batch that failed midway must not leave a transaction open for the next one
        if (con_->TranCount() > 0) {
            CheckingSink rollback(&leak_);
            con_->Execute("if @@trancount > 0 rollback", rollback);
        }
    }
    fs::path path_;
    std::unique_ptr<tsql::Connection> con_;
    std::string leak_;
};

TEST_F(Fuzz, RandomTokenBatches) {
    std::mt19937 rng(20240315);
    for (int i = 0; i < 1500; ++i) {
        Run(RandomBatch(rng));
        if (HasFatalFailure()) return;
    }
}

TEST_F(Fuzz, MutatedConformanceBatches) {
    std::mt19937 rng(7);
    std::vector<std::string> batches = CaseBatches();
    ASSERT_FALSE(batches.empty());
    std::uniform_int_distribution<size_t> pick(0, batches.size() - 1);
    for (int i = 0; i < 600; ++i) {
        Run(Mutate(batches[pick(rng)], rng));
        if (HasFatalFailure()) return;
    }
}

TEST_F(Fuzz, DeepNesting) {
    std::mt19937 rng(191);
    for (int i = 0; i < 160; ++i) {
        Run(Deep(rng));
        if (HasFatalFailure()) return;
    }
}

// Within SQL Server's limits (32 levels of sub-queries, 10 of CASE) any mixture of sub-queries, derived
// tables, calls and CASE nested inside one another gives the value at its bottom, however much deeper than
// SQLite's parser takes at once.
TEST_F(Fuzz, DeepStatementsWithinTheLimitsGiveTheirValue) {
    std::mt19937 rng(32);
    for (int round = 0; round < 120; ++round) {
        std::string e = round % 2 ? "o.a" : "7"; // the outermost row's column, or a value
        int subqueries = 0, cases = 0;
        std::uniform_int_distribution<int> kind(0, 11), count(1, 60);
        for (int n = count(rng), i = 0; i < n; ++i) {
            std::string t = "t" + std::to_string(i);
            int k = kind(rng);
            if (k <= 4 && subqueries >= 32) k = 5;
            if (k == 5 && cases >= 10) k = 6;
            switch (k) {
            case 0: e = "(select " + e + ")"; break;
            case 1: e = "(select " + e + " + " + t + ".z from (values (0)) " + t + "(z) where " + t + ".z = 0)"; break;
            case 2: e = "(select " + t + ".v from (select " + e + " as v) " + t + ")"; break;
            case 3: e = "(select top 1 " + e + " from (values (2), (1)) " + t + "(z) order by z)"; break;
            case 4: e = "(select max(z) + " + e + " from (values (0)) " + t + "(z))"; break;
            case 5: e = "case when 1 = 1 then " + e + " else 0 end"; ++cases; break;
            case 6: e = "abs(" + e + ")"; break;
            case 7: e = "isnull(" + e + ", 0)"; break;
            case 8: e = "cast(" + e + " as int)"; break;
            case 9: e = "coalesce(null, " + e + ")"; break;
            case 10: e = "nullif(" + e + ", -1)"; break;
            default: e = "(" + e + " + 0)";
            }
            if (k <= 4) ++subqueries;
        }
        const std::string batch = "select " + e + " as v from (values (7)) o(a)";
        tsql::BufferedSink sink;
        con_->Execute(batch, sink);
        ASSERT_TRUE(sink.errors.empty()) << sink.errors[0].what() << "\nbatch:\n" << batch;
        ASSERT_EQ(sink.results.size(), 1u) << batch;
        ASSERT_EQ(sink.results[0].rows.size(), 1u) << batch;
        EXPECT_EQ(sink.results[0].rows[0][0].ToDouble(), 7) << batch;
    }
}

} // namespace
