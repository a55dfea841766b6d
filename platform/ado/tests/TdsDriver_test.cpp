// The SQL Server driver. Without a server only the failure paths run; with CORVALT_TEST_MSSQL set to a
// connection string ("Provider=SQLOLEDB.1;Password=...;User ID=...;Initial Catalog=tempdb;Data
// Source=host,1433") the live cases run too.
#include "ado/TADOQuery.h"
#include "rtl/Exception.h"
#include "rtl/Variant.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace ado;

TEST(TdsDriver, RefusedServerFailsWithoutThePassword) {
    TADOConnection con;
    // The two-second limit keeps the test from hanging if the connection attempt gets no answer.
    con.SetConnectionTimeout(2);
    con.SetConnectionString("Provider=SQLOLEDB.1;Password=Top$ecret;Persist Security Info=True;User ID=sa;"
                            "Initial Catalog=clinic;Data Source=127.0.0.1,1");
    try {
        con.Open();
        FAIL() << "connected to a closed port";
    } catch (const rtl::EDatabaseError& e) {
        // The connection string writes the port after a comma, but the message must give it as
        // host:port. The second check keeps the password out of any text that may reach a log or a
        // dialog.
        std::string m = e.what();
        EXPECT_NE(m.find("127.0.0.1:1"), std::string::npos) << m;
        EXPECT_EQ(m.find("Top$ecret"), std::string::npos) << m;
    }
    EXPECT_FALSE(con.Connected());
}

TEST(TdsDriver, LiveServer) {
    const char* cs = std::getenv("CORVALT_TEST_MSSQL");
    if (!cs || !*cs) GTEST_SKIP() << "CORVALT_TEST_MSSQL names no SQL Server";
    TADOConnection con;
    con.SetConnectionString(cs);
    con.Open();
    TADOQuery q;
    q.SetConnection(&con);
    q.SQL().SetText(
        "select cast(:n as int) + 1 as N, cast(N'Привет' as nvarchar(20)) as T, cast(12.3456 as money) as M, "
        "cast('20240131 10:20:30' as datetime) as D, :s as S");
    q.Parameters().ParamByName("n").SetAsInteger(41);
    // Cyrillic text is tested on two routes: T travels as a literal inside the SQL text, S as a
    // bound parameter.
    q.Parameters().ParamByName("s").SetAsString("ёлка");
    q.Open();
    EXPECT_EQ(q.FieldByName("N").AsInteger(), 42);
    EXPECT_EQ(q.FieldByName("T").AsString(), "Привет");
    // Raw counts ten-thousandths, so 12.3456 comes back as 123456 with no rounding.
    EXPECT_EQ(q.FieldByName("M").AsCurrency().Raw(), 123456);
    EXPECT_EQ(q.FieldByName("D").AsString(), "31.01.2024 10:20:30");
    EXPECT_EQ(q.FieldByName("S").AsString(), "ёлка");
    // The transaction below runs on the same connection, so this also checks that a failed
    // statement leaves it usable.
    EXPECT_THROW(con.Execute("select * from dbo.NoSuchTable_corvalt"), EADOError);
    con.BeginTrans();
    EXPECT_TRUE(con.InTransaction());
    con.RollbackTrans();
}
