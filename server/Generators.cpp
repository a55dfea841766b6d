/*
 * Issues running numbers from SQL Server counter tables, formats them as card codes, and converts
 * between dates and ages. The generator functions pass their table, counter and key columns to
 * Issue, which runs one batch and reads one number back; the card functions then turn a number at
 * or below zero into "--". The age functions use no database, and GetAGE and GetAGER apply them to
 * today's date.
 */
#include "server/Generators.h"

#include "ado/TADOConnection.h"
#include "ado/TADOQuery.h"

#include <cmath>
#include <utility>
#include <vector>

namespace pelmora {

namespace {

struct KeyPart {
    const char* column;
    rtl::Variant value;
};

// Issues the next number of a key of a counter table (table and column names are our own constants).
int Issue(ado::TADOConnection& con, const char* table, const char* counter, const std::vector<KeyPart>& key,
          bool ignoreInsertFailure) {
    std::string where, columns, values;
    for (std::size_t i = 0; i < key.size(); ++i) {
        // For the key IDYear, IDClinik the lists become "[IDYear], [IDClinik], " and ":k0, :k1, ";
        // the trailing commas lead on to the counter column and its first value 1.
        std::string p = ":k" + std::to_string(i);
        where += std::string(i ? " and " : "") + "[" + key[i].column + "] = " + p;
        columns += std::string("[") + key[i].column + "], ";
        values += p + ", ";
    }
    std::string t = std::string("[dbo].[") + table + "]";
    std::string c = std::string("[") + counter + "]";
    std::string insert = "insert into " + t + " (" + columns + c + ") values (" + values + "1);";
    // Only GeneratorNew asks for this: an insert error is swallowed inside the batch, so without a
    // row the answer is -100 instead of an exception.
    if (ignoreInsertFailure) insert = "begin try " + insert + " end try begin catch end catch";
    // The count takes its locks even when no row matches and holds them until the commit, so two
    // callers cannot both find 0 and insert. The value is read back before the commit, while no
    // other caller can raise it. A null counter counts as 0 and becomes 1.
    std::string sql = "set nocount on;\n"
                      "declare @cnt int, @v int;\n"
                      "begin tran;\n"
                      "select @cnt = count(*) from " +
                      t + " with (updlock, holdlock) where " + where +
                      ";\n"
                      "if @cnt = 1 update " +
                      t + " set " + c + " = isnull(" + c + ", 0) + 1 where " + where +
                      ";\n"
                      "else if @cnt = 0 " +
                      insert +
                      "\n"
                      "select top 1 @v = " +
                      c + " from " + t + " where " + where +
                      ";\n"
                      "commit;\n"
                      "select isnull(@v, -100) as ID;";
    ado::TADOQuery q;
    q.SetConnection(&con);
    q.SQL().SetText(sql);
    for (std::size_t i = 0; i < key.size(); ++i)
        q.Parameters().ParamByName("k" + std::to_string(i)).Value = key[i].value;
    try {
        q.Open();
    } catch (...) {
        // The batch opens its own transaction, so an error may leave it open on the shared
        // connection. A failing rollback is ignored so that the caller gets the first error.
        try {
            if (con.InTransaction()) con.RollbackTrans();
        } catch (...) {
        }
        throw;
    }
    return q.Fields()[0].AsInteger();
}

} // namespace

std::string ZeroPad(long long value, int width) {
    std::string digits = std::to_string(value);
    if (static_cast<int>(digits.size()) < width)
        digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
    return digits;
}

std::string CardCode(int clinic, int number) {
    // In 2025, clinic 7 and number 42 give "25-007-000042".
    return ZeroPad(rtl::YearOf(rtl::Now()) % 100, 2) + "-" + ZeroPad(clinic, 3) + "-" + ZeroPad(number, 6);
}

int GeneratorID(ado::TADOConnection& con, const std::string& namTab) {
    return Issue(con, "generator", "IDGen", {{"NameTab", rtl::Variant(namTab)}}, false);
}

CardNumber GeneratorKart(ado::TADOConnection& con, int year, int clinic) {
    CardNumber r;
    r.Number = Issue(con, "GeneratorKart", "IDKart",
                     {{"IDYear", rtl::Variant(year)}, {"IDClinik", rtl::Variant(clinic)}}, false);
    r.Code = r.Number > 0 ? CardCode(clinic, r.Number) : "--";
    return r;
}

std::string GeneratorN(ado::TADOConnection& con, const std::string& p, const std::string& c,
                       const std::string& y, const std::string& m) {
    int n = Issue(
        con, "generatorN", "ID",
        {{"P", rtl::Variant(p)}, {"C", rtl::Variant(c)}, {"Y", rtl::Variant(y)}, {"M", rtl::Variant(m)}},
        false);
    // Parts are joined without separators: "A", "07", "25", "03" and 12 give "A072503000012".
    return p + c + y + m + ZeroPad(n, 6);
}

CardNumber GeneratorNew(ado::TADOConnection& con, const std::string& table, int year, int clinic) {
    CardNumber r;
    r.Number = Issue(con, "GeneratorKartN", "IDValue",
                     {{"IDTable", rtl::Variant(table)},
                      {"IDYear", rtl::Variant(year)},
                      {"IDClinik", rtl::Variant(clinic)}},
                     true);
    r.Code = r.Number > 0 ? CardCode(clinic, r.Number) : "--";
    return r;
}

namespace {
double Span(rtl::TDateTime a, rtl::TDateTime b) {
    // The absolute value keeps a part from turning negative when the added years or months step
    // past the end date.
    return std::fabs(b.Value() - a.Value());
}
} // namespace

Age ReturnAge(rtl::TDateTime from, rtl::TDateTime to) {
    Age a;
    // Each part is measured from the start date moved on by the larger parts. From 2000-01-15 to
    // 2024-03-20, 8831 days give 24 years, the remaining 65 days give 2 months, and 5 days are
    // left.
    a.Years = static_cast<int>(std::trunc(Span(from, to) / 365.25));
    rtl::TDateTime t1 = rtl::IncYear(from, a.Years);
    a.Months = static_cast<int>(std::trunc(Span(t1, to) / 30.4375));
    rtl::TDateTime t2 = rtl::IncMonth(t1, a.Months);
    a.Days = static_cast<int>(std::trunc(Span(t2, to)));
    return a;
}

rtl::TDateTime ReversReturnAge(rtl::TDateTime date, int years, int months, int days) {
    // Undoes the steps of ReturnAge in reverse order: 2024-03-20 less 5 days, 2 months and 24
    // years is 2000-01-15.
    rtl::TDateTime r = rtl::IncDay(date, -days);
    r = rtl::IncMonth(r, -months);
    return rtl::IncYear(r, -years);
}

std::string GetAGE(rtl::TDateTime birth, int kind) {
    if (kind != 1) return {};
    Age a = ReturnAge(birth, rtl::Date());
    return std::to_string(a.Years) + "лет " + std::to_string(a.Months) + "м " + std::to_string(a.Days) +
           "дней";
}

rtl::TDateTime GetAGER(int years, int months, int days) {
    return ReversReturnAge(rtl::Date(), years, months, days);
}

} // namespace pelmora
