// Connections, queries and commands on the embedded engine, and providers resolving deltas into it.
#include "ado/TADOQuery.h"
#include "data/DataPacket.h"
#include "data/TClientDataSet.h"
#include "data/TDataSetProvider.h"
#include "data/TLocalAppServer.h"
#include "rtl/Exception.h"
#include "rtl/Variant.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace ado;
using data::TFieldType;

namespace {

// Gives each test a new database in a folder of its own, filled with the same few rows. The
// expected counts in the tests rest on these rows, so a change in SetUp has to be followed through
// all of them.
class EmbeddedDb : public ::testing::Test {
protected:
    std::filesystem::path dir;
    TADOConnection con{"ADOC1"};

    void SetUp() override {
        // The process id and the test name keep runs at the same time apart. Whatever an earlier
        // process with the same id left there is removed before the folder is made.
        dir = std::filesystem::temp_directory_path() /
              ("ado_tests_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        // The '/' added after the folder makes Data Source a folder, so the embedded engine opens
        // clinic.db in it although the Provider names SQL Server. Later tests search messages for
        // the password Secret1.
        con.SetConnectionString("Provider=SQLOLEDB.1;Password=Secret1;Persist Security Info=True;User ID=sa;"
                                "Initial Catalog=clinic;Data Source=" +
                                dir.string() + "/");
        con.SetLoginPrompt(false);
        con.Open();
        con.Execute("create table dbo.Clients (ID int not null primary key, Name nvarchar(50) null, "
                    "Town int null, Balance money null, Born datetime null, GDG varbinary(max) null)");
        con.Execute("create table dbo.Towns (IdTown int not null primary key, TownName nvarchar(50))");
        con.Execute("create table dbo.NoKey (A int, B nvarchar(10))");
        con.Execute("insert into dbo.Towns values (1, N'Омск'), (2, N'Тара')");
        // Town 1 has clients 1 and 3, and town 2 has client 2, whose Balance and Born are null.
        // Client 3 is born at midnight, which matters for how the value is printed.
        con.Execute("insert into dbo.Clients (ID, Name, Town, Balance, Born) values "
                    "(1, N'Иванов', 1, 10.5, '20000131 10:20:30'), (2, N'Петров', 2, null, null), "
                    "(3, N'Сидоров', 1, -3.25, '19991231')");
        // The first two rows are equal in every column and the table has no key, so no condition
        // can tell them apart.
        con.Execute("insert into dbo.NoKey values (1, 'a'), (1, 'a'), (2, 'b')");
    }
    void TearDown() override {
        // The connection is closed first so that the engine no longer holds the files when the
        // folder is deleted.
        con.Close();
        std::filesystem::remove_all(dir);
    }

    // Reads the first field of the first record through a query of its own, so a test sees what
    // the table holds and not what an open dataset shows. The statement must return at least one
    // row.
    rtl::Variant Scalar(const std::string& sql) {
        TADOQuery q;
        q.SetConnection(&con);
        q.SQL().SetText(sql);
        q.Open();
        return q.Fields()[0].Value();
    }
};

} // namespace

TEST(TSQLStrings, TextFollowsEveryChangeOfTheLines) {
    TSQLStrings sql;
    EXPECT_EQ(sql.Text(), "");
    // Both CRLF and a bare LF end a line on the way in. On the way out every line ends in CRLF,
    // the last one included, so the text is not the same string that was set.
    sql.SetText("select *\r\nfrom T\nwhere 1 = 1");
    EXPECT_EQ(sql.Text(), "select *\r\nfrom T\r\nwhere 1 = 1\r\n");
    sql.Add("order by 1");
    EXPECT_EQ(sql.Count(), 4);
    EXPECT_EQ(sql.Text(), "select *\r\nfrom T\r\nwhere 1 = 1\r\norder by 1\r\n");
    // The copy has its own lines: changing and clearing the original afterwards must leave the
    // copy's four lines as they were.
    TSQLStrings copy = sql;
    sql.SetText("select 2");
    EXPECT_EQ(sql.Text(), "select 2\r\n");
    EXPECT_EQ(copy.Text(), "select *\r\nfrom T\r\nwhere 1 = 1\r\norder by 1\r\n");
    sql.Clear();
    EXPECT_EQ(sql.Text(), "");
    EXPECT_EQ(copy.Count(), 4);
    // set from its own text or lines, longer or shorter than before
    copy.SetText(copy.Text());
    EXPECT_EQ(copy.Text(), "select *\r\nfrom T\r\nwhere 1 = 1\r\norder by 1\r\n");
    // Still four: the CRLF that Text puts after the last line must not come back as a fifth, empty
    // line.
    EXPECT_EQ(copy.Count(), 4);
    copy.SetText(copy[2]);
    EXPECT_EQ(copy.Text(), "where 1 = 1\r\n");
    EXPECT_EQ(copy.Count(), 1);
    copy.SetText("a\nbb\r\nccc");
    EXPECT_EQ(copy[1], "bb");
    EXPECT_EQ(copy.Text(), "a\r\nbb\r\nccc\r\n");
}

TEST_F(EmbeddedDb, QueryOpensWithFieldsAndParameters) {
    TADOQuery q("qClients");
    q.SetConnection(&con);
    q.SQL().Add("SELECT *");
    q.SQL().Add("FROM Clients");
    q.SQL().Add("WHERE Town=:p1 and Name like :mask ORDER BY ID");
    // The parameters exist as soon as the text is set, before the query is opened, because they
    // are found from the :names in it. Their names ignore case, so "MASK" below finds :mask.
    ASSERT_EQ(q.Parameters().Count(), 2);
    q.Parameters().ParamByName("p1").Value = rtl::Variant(1);
    // Иванов, Петров and Сидоров all end in "ов", but Петров lives in town 2, so two records
    // remain.
    q.Parameters().ParamByName("MASK").Value = rtl::Variant("%ов");
    q.Open();
    EXPECT_EQ(q.RecordCount(), 2);
    EXPECT_EQ(q.FieldByName("Name").AsString(), "Иванов");
    EXPECT_EQ(q.FieldByName("ID").DataType(), TFieldType::ftInteger);
    EXPECT_EQ(q.FieldByName("Name").DataType(), TFieldType::ftWideString);
    EXPECT_EQ(q.FieldByName("Name").Size(), 50);
    EXPECT_EQ(q.FieldByName("Balance").DataType(), TFieldType::ftCurrency);
    // Raw holds the amount in ten-thousandths: 10.5 * 10000 = 105000.
    EXPECT_EQ(q.FieldByName("Balance").AsCurrency().Raw(), 105000);
    EXPECT_EQ(q.FieldByName("Born").AsString(), "31.01.2000 10:20:30");
    EXPECT_EQ(q.FieldByName("Name").Origin(), "dbo.Clients.Name");
    q.Next();
    // A value at midnight prints as the date alone, while the first record above shows its time as
    // well.
    EXPECT_EQ(q.FieldByName("Born").AsString(), "31.12.1999");
    EXPECT_EQ(q.PSGetTableName(), "Clients");
    EXPECT_EQ(q.PSGetKeyFields("Clients"), (std::vector<std::string>{"ID"}));

    // A text parameter stays a value, whatever it holds.
    q.Parameters().ParamByName("MASK").Value = rtl::Variant("x' or 1=1 --");
    // The new value takes effect only when the query is opened again. Pasted into the statement,
    // this text would make the condition true for all rows; as a value it matches no name, so the
    // result is empty.
    q.Close();
    q.Open();
    EXPECT_TRUE(q.IsEmpty());
}

// Texts, bytes and GUIDs come from the engine's row into the records: every record keeps its own values,
// whatever the rows before and after it held (nulls between them, short and long texts).
TEST_F(EmbeddedDb, EveryRecordKeepsItsOwnTextsAndGuids) {
    con.Execute("create table dbo.Kinds (ID int not null primary key, G uniqueidentifier null, "
                "T nvarchar(100) null, B varbinary(max) null, M nvarchar(max) null)");
    // The first group holds SQL literals that are pasted into the insert, and the last three hold
    // the strings expected from AsString. A gOut of "?" marks newid(), whose value cannot be known
    // beforehand.
    struct Row {
        int id;
        const char* g; // as inserted
        const char* t;
        const char* b; // hex digits of the bytes
        const char *gOut, *tOut, *bOut;
    };
    // Row 2 is all null between filled rows, so a value left over from row 1 would show. Row 3 has
    // 0x, bytes of length zero: its text is "" just as for null, and only IsNull tells the two
    // apart. Rows 1 and 4 hold texts of different lengths.
    const Row rows[] = {
        {1, "'6f9619ff-8b86-d011-b42d-00c04fc964ff'", "N'Иванов Иван Иванович, Омск'", "0x0102", //
         "{6F9619FF-8B86-D011-B42D-00C04FC964FF}", "Иванов Иван Иванович, Омск", "\x01\x02"},
        {2, "null", "null", "null", "", "", ""},
        {3, "'{0AAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}'", "N'short'", "0x", //
         "{0AAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}", "short", ""},
        {4, "newid()", "N'a text longer than a short string keeps'", "0x4142434445464748494A4B4C4D4E4F505152",
         "?", "a text longer than a short string keeps", "ABCDEFGHIJKLMNOPQR"},
    };
    // The same literal goes into T and into M, so one expected text serves for the bounded column,
    // the (max) column and the alias T2.
    for (const Row& r : rows)
        con.Execute("insert into dbo.Kinds values (" + std::to_string(r.id) + ", " + r.g + ", " + r.t + ", " +
                    r.b + ", " + r.t + ")");
    TADOQuery q;
    q.SetConnection(&con);
    q.SQL().SetText("select ID, G, T, B, M, T as T2 from dbo.Kinds order by ID");
    // the second open is answered from the results the engine kept
    for (int open = 1; open <= 2; ++open) {
        SCOPED_TRACE(open);
        q.Close();
        q.Open();
        ASSERT_EQ(q.RecordCount(), 4);
        EXPECT_EQ(q.FieldByName("G").DataType(), TFieldType::ftGuid);
        for (const Row& r : rows) {
            SCOPED_TRACE(r.id);
            ASSERT_FALSE(q.Eof());
            EXPECT_EQ(q.FieldByName("ID").AsInteger(), r.id);
            const std::string g = q.FieldByName("G").AsString();
            if (std::string(r.gOut) == "?") {
                // 32 hex digits, four hyphens and two braces make 38 characters. The search for
                // small letters below checks that the digits come out as capitals.
                ASSERT_EQ(g.size(), 38u);
                EXPECT_EQ(g.front(), '{');
                EXPECT_EQ(g.back(), '}');
                EXPECT_EQ(g.find_first_of("abcdef"), std::string::npos) << g;
            } else {
                EXPECT_EQ(g, r.gOut);
            }
            EXPECT_EQ(q.FieldByName("T").AsString(), r.tOut);
            EXPECT_EQ(q.FieldByName("M").AsString(), r.tOut);
            EXPECT_EQ(q.FieldByName("T2").AsString(), r.tOut);
            EXPECT_EQ(q.FieldByName("B").AsString(), r.bOut);
            EXPECT_EQ(q.FieldByName("B").IsNull(), std::string(r.b) == "null");
            q.Next();
        }
    }
}

namespace {

// The fields of an open query with their definitions, its table and every value.
std::string Describe(TADOQuery& q) {
    std::string out = "table " + q.PSGetTableName() + "\n";
    for (int i = 0; i < q.FieldCount(); ++i) {
        const data::TField& f = q.Fields()[i];
        const data::TFieldDef& d = q.FieldDefs()[i];
        // The four flags are folded into one word: a difference between, say, Required and
        // ReadOnly would not show here.
        out += f.FieldName() + " " + std::to_string(static_cast<int>(f.DataType())) + " " +
               std::to_string(f.Size()) + " " + std::to_string(d.Precision) + "," + std::to_string(d.Scale) +
               " " + f.Origin() + (d.Required || d.ReadOnly || d.Hidden || d.InKey ? " flagged" : "") + "\n";
    }
    // Null is written as "null|" and an empty text as "|", so the two stay different in the
    // comparison.
    for (q.First(); !q.Eof(); q.Next()) {
        for (int i = 0; i < q.FieldCount(); ++i)
            out += q.Fields()[i].IsNull() ? "null|" : q.Fields()[i].AsString() + "|";
        out += "\n";
    }
    return out;
}

} // namespace

// One query opened with statement after statement keeps its definitions only for the same columns: it
// answers every statement as a query that opens it first.
TEST_F(EmbeddedDb, ReopenedQueryAnswersAsAFreshOne) {
    // The order matters, since each statement meets the definitions left by the one before it.
    // Some neighbours are equal, some differ only in the where clause, and some keep the names ID
    // and Name but change the types or the table behind them. Repeated names, a column without a
    // name and a batch with two results are there as well.
    const char* statements[] = {
        "select * from dbo.Clients order by ID",
        "select * from dbo.Clients order by ID",
        "select * from dbo.Clients where ID > 1 order by ID",
        "select ID, Name from dbo.Clients order by ID",
        "select ID as Name, Name as ID from dbo.Clients order by 1",
        "select ID, ID, 1 + 1, Name from dbo.Clients order by 1",
        "select ID, ID, 1 + 1, Name from dbo.Clients order by 1",
        "select IdTown as ID, TownName as Name from dbo.Towns",
        "select cast(ID as bigint) ID, Name from dbo.Clients",
        "select ID, Name from dbo.Clients order by ID",
        ("select t.IdTown, c.Name, c.Balance, c.Born, c.GDG from dbo.Clients c join dbo.Towns t on t.IdTown = "
         "c.Town"),
        "select A, B from dbo.NoKey",
        "select ID from dbo.Clients select Name from dbo.Towns t join dbo.Clients c on c.Town = t.IdTown",
        "select Name from dbo.Clients",
        "select * from dbo.Clients order by ID",
    };
    // Lives outside the loop so that it carries its definitions from statement to statement; the
    // fresh query is made anew in each round and has nothing to carry.
    TADOQuery reused;
    reused.SetConnection(&con);
    for (const char* sql : statements) {
        SCOPED_TRACE(sql);
        reused.Close();
        reused.SQL().SetText(sql);
        reused.Open();
        TADOQuery fresh;
        fresh.SetConnection(&con);
        fresh.SQL().SetText(sql);
        fresh.Open();
        EXPECT_EQ(Describe(reused), Describe(fresh));
    }
}

TEST_F(EmbeddedDb, ExecSqlRowsAffectedAndErrors) {
    TADOQuery q;
    q.SetConnection(&con);
    // Two clients live in town 1, so two rows are affected, and with the one already in town 2 the
    // count afterwards is three.
    q.SQL().SetText("update Clients set Town = :t where Town = 1");
    q.Parameters().ParamByName("t").SetAsInteger(2);
    EXPECT_EQ(q.ExecSQL(), 2);
    EXPECT_EQ(q.RowsAffected(), 2);
    EXPECT_EQ(Scalar("select count(*) from Clients where Town = 2").AsInteger(), 3);

    TADOCommand cmd;
    cmd.SetConnection(&con);
    cmd.SetCommandText("delete from NoKey where A = :a");
    cmd.Parameters().ParamByName("a").SetAsInteger(1);
    // Both equal rows go: without a key the condition on A matches each of them.
    EXPECT_EQ(cmd.Execute(), 2);

    q.SQL().SetText("select * from NoSuchTable");
    try {
        q.Open();
        FAIL();
    } catch (const EADOError& e) {
        // 208 is SQL Server's number for an invalid object name; the embedded engine reports the
        // same number for a missing table.
        EXPECT_EQ(e.Number(), 208);
        EXPECT_NE(std::string(e.what()).find("NoSuchTable"), std::string::npos);
        EXPECT_EQ(std::string(e.what()).find("Secret1"), std::string::npos);
    }
    // A failed Open has to leave the query closed, so that it can be given another statement.
    EXPECT_FALSE(q.Active());
    EXPECT_EQ(con.MaskedConnectionString().find("Secret1"), std::string::npos);
    // Secret1 has seven characters, hence seven stars.
    EXPECT_NE(con.MaskedConnectionString().find("Password=*******;"), std::string::npos);

    TADOConnection remote;
    // A host with a port after the comma means SQL Server, not the embedded engine. Nothing is
    // expected to listen on port 1, so Open fails, and the message must not carry the password.
    remote.SetConnectionString("Provider=SQLOLEDB.1;Password=Secret1;User ID=sa;Data Source=127.0.0.1,1");
    try {
        remote.Open();
        FAIL();
    } catch (const rtl::EDatabaseError& e) {
        EXPECT_EQ(std::string(e.what()).find("Secret1"), std::string::npos);
    }
}

TEST_F(EmbeddedDb, CommandTimeoutEndsAnEmbeddedBatchThatRunsOn) {
    // one second of the real clock: the least a time-out can be
    TADOQuery q;
    q.SetConnection(&con);
    q.SetCommandTimeout(1);
    // The transaction and the update come before the endless loop on purpose: they give the
    // time-out something to undo.
    q.SQL().SetText("begin tran update Clients set Town = 2 declare @i int = 0 while 1 = 1 set @i = @i + 1");
    try {
        q.ExecSQL();
        FAIL() << "the loop ended by itself";
    } catch (const EADOError& e) {
        EXPECT_EQ(std::string(e.what()), "Query timeout expired");
    }
    // nothing of it stays
    EXPECT_FALSE(con.InTransaction());
    // Only Петров was in town 2 at the start. Had the update stayed, the count would be three.
    EXPECT_EQ(Scalar("select count(*) from Clients where Town = 2").AsInteger(), 1);
}

TEST_F(EmbeddedDb, Transactions) {
    EXPECT_FALSE(con.InTransaction());
    // BeginTrans returns the nesting level, 1 for the outermost transaction.
    EXPECT_EQ(con.BeginTrans(), 1);
    EXPECT_TRUE(con.InTransaction());
    // Runs on the same connection and so inside the transaction just begun. The rollback brings
    // back all three rows.
    con.Execute("delete from Clients");
    con.RollbackTrans();
    EXPECT_EQ(Scalar("select count(*) from Clients").AsInteger(), 3);
    con.BeginTrans();
    con.Execute("delete from Clients where ID = 3");
    con.CommitTrans();
    EXPECT_EQ(Scalar("select count(*) from Clients").AsInteger(), 2);
    // The transaction was already committed, so there is none left to commit, and that is an error
    // rather than a call without effect.
    EXPECT_THROW(con.CommitTrans(), EADOError);
}

TEST_F(EmbeddedDb, OwnConnectionAndTable) {
    TADOTable t;
    // The table gets the connection string and not the connection, so it opens one of its own to
    // the same database.
    t.SetConnectionString(con.ConnectionString());
    t.SetTableName("dbo.Towns");
    t.Open();
    EXPECT_EQ(t.RecordCount(), 2);
    // The table is still open when its name changes, yet the next Open must act on the new name.
    // The text is taken as one table name, bracket included; no such table exists, so Open throws
    // and the drop inside it is never run.
    t.SetTableName("Towns]; drop table Towns; --");
    EXPECT_THROW(t.Open(), EADOError);
    EXPECT_EQ(Scalar("select count(*) from Towns").AsInteger(), 2);
}

TEST_F(EmbeddedDb, EditingAnOpenQueryWritesTheTable) {
    TADOQuery q;
    q.SetConnection(&con);
    // Name and Balance are the only columns besides the key, so a record appended here leaves the
    // other columns null; the table allows that.
    q.SQL().SetText("select ID, Name, Balance from Clients order by ID");
    q.Open();
    q.Edit();
    q.FieldByName("Name").SetAsString("Иванов-Крымский");
    // Post writes to the table at once, without a further apply step, which is why Scalar can read
    // the result through another query.
    q.Post();
    q.Append();
    q.FieldByName("ID").SetAsInteger(4);
    q.FieldByName("Balance").SetAsString("99.99");
    q.Post();
    // After the append the current record is the new one, so the query has to move to client 2
    // before Delete.
    q.Locate("ID", rtl::Variant(2));
    q.Delete();
    EXPECT_EQ(Scalar("select Name from Clients where ID = 1").AsString(), "Иванов-Крымский");
    // 99.99 in ten-thousandths is 999900.
    EXPECT_EQ(Scalar("select Balance from Clients where ID = 4").AsCurrency().Raw(), 999900);
    EXPECT_EQ(Scalar("select count(*) from Clients where ID = 2").AsInteger(), 0);
    // a key that exists already: the engine's error, the record stays in edit state
    q.Append();
    q.FieldByName("ID").SetAsInteger(1);
    // Client 1 still exists, so the insert breaks the primary key.
    EXPECT_THROW(q.Post(), rtl::EDatabaseError);
    EXPECT_EQ(q.State(), data::TDataSetState::dsInsert);
    // The refused record is still being inserted; Cancel drops it and returns the query to
    // browsing before it is destroyed.
    q.Cancel();
}

namespace {

// A whole client and server chain in one process: query, provider, server and client dataset. Each
// later member refers to an earlier one by pointer or name, so the order of declaration counts:
// members are destroyed in reverse, the client first and the query last. For the same reason the
// object must stay where it was built.
struct Served {
    TADOQuery query{"qClients"};
    data::TDataSetProvider provider{"dsqClients", &query};
    data::TLocalAppServer server;
    data::TClientDataSet client;
    explicit Served(TADOConnection& con, const std::string& sql) {
        query.SetConnection(&con);
        // The query has no statement of its own. This option lets the client send one, which is
        // how the SQL given to the constructor reaches the query.
        provider.SetOptions(data::poAllowCommandText);
        server.RegisterProvider(&provider);
        // Must be the name the provider was registered under, because the server finds it by that
        // name.
        client.SetProviderName("dsqClients");
        client.SetRemoteServer(&server);
        client.SetCommandText(sql);
        // Comes last, since opening already fetches the records through the provider and needs the
        // name, the server and the statement.
        client.Open();
    }
};

} // namespace

TEST_F(EmbeddedDb, ResolverInsertUpdateDeleteByKey) {
    Served s(con, "select * from Clients order by ID");
    auto& c = s.client;
    EXPECT_EQ(c.RecordCount(), 3);
    // The provider marks the key column in the packet, and the resolver later finds rows by it.
    EXPECT_TRUE(c.FieldByName("ID").ProviderFlags() & data::pfInKey);
    c.Edit();
    c.FieldByName("Name").SetAsString("O'Brien");
    // The length is given explicitly because of the zero byte: read as a C string, the value would
    // end after two bytes. Three bytes and the four letters make 7, the datalength checked below.
    c.FieldByName("GDG").SetAsBytes(std::string("\xFF\xD8\x00jpeg", 7));
    c.Post();
    // Moves from client 1 to client 2, the record that is deleted next.
    c.Next();
    c.Delete();
    c.Append();
    c.FieldByName("ID").SetAsInteger(7);
    c.FieldByName("Name").SetAsString("Новиков");
    c.FieldByName("Born").SetAsString("01.02.2003 04:05:06");
    c.Post();
    // Until here the edit, the delete and the insert exist only in the client's change log. -1
    // sets no limit on errors, and the result is the number of errors.
    EXPECT_EQ(c.ApplyUpdates(-1), 0);
    EXPECT_EQ(c.ChangeCount(), 0);
    EXPECT_EQ(Scalar("select Name from Clients where ID = 1").AsString(), "O'Brien");
    EXPECT_EQ(Scalar("select datalength(GDG) from Clients where ID = 1").AsInteger(), 7);
    EXPECT_EQ(Scalar("select count(*) from Clients where ID = 2").AsInteger(), 0);
    // Style 120 prints year, month, day, so it shows that 01.02.2003 was read as the first of
    // February and not the second of January.
    EXPECT_EQ(Scalar("select convert(varchar(30), Born, 120) from Clients where ID = 7").AsString(),
              "2003-02-01 04:05:06");
    c.Refresh();
    // Three fetched, one deleted and one inserted: the refreshed count is three again.
    EXPECT_EQ(c.RecordCount(), 3);
}

TEST_F(EmbeddedDb, ResolverWhereAllWithoutKey) {
    // Without a key the resolver has to find the row by the old values of its fields, here A = 2
    // and B = 'b', which fits exactly one row.
    Served s(con, "select A, B from NoKey where A = 2");
    s.client.Edit();
    s.client.FieldByName("B").SetAsString("c");
    s.client.Post();
    EXPECT_EQ(s.client.ApplyUpdates(0), 0);
    EXPECT_EQ(Scalar("select B from NoKey where A = 2").AsString(), "c");

    // Two equal rows: a "where all" update touches both, which the resolver refuses.
    Served dup(con, "select A, B from NoKey where A = 1");
    dup.client.Edit();
    dup.client.FieldByName("B").SetAsString("z");
    dup.client.Post();
    // The condition A = 1 and B = 'a' fits both equal rows. The update would touch two rows for
    // one changed record, which counts as one error.
    EXPECT_EQ(dup.client.ApplyUpdates(0), 1);
    EXPECT_EQ(Scalar("select count(*) from NoKey where B = 'z'").AsInteger(), 0); // rolled back
}

TEST_F(EmbeddedDb, ResolverOnAJoinWritesTheFirstTable) {
    // The first record is client 1 with town 1, so the edits below aim at the names Иванов and
    // Омск.
    Served s(
        con,
        "select c.ID, c.Name, t.TownName from Clients c join Towns t on t.IdTown = c.Town order by c.ID");
    s.client.Edit();
    s.client.FieldByName("Name").SetAsString("Смирнов");
    s.client.FieldByName("TownName").SetAsString("Москва"); // belongs to Towns: not written
    s.client.Post();
    // A changed field of the second table is left out of the update without being counted as an
    // error.
    EXPECT_EQ(s.client.ApplyUpdates(-1), 0);
    EXPECT_EQ(Scalar("select Name from Clients where ID = 1").AsString(), "Смирнов");
    EXPECT_EQ(Scalar("select TownName from Towns where IdTown = 1").AsString(), "Омск");
}

TEST_F(EmbeddedDb, ResolverErrorsComeBack) {
    Served s(con, "select * from Clients order by ID");
    std::vector<std::string> serverErrors;
    // Notes the kind of change and the error code for each refused record. The response argument
    // is left as it came, so the provider's default handling goes on.
    s.provider.OnUpdateError = [&](data::TDataSetProvider&, data::TClientDataSet&, data::EUpdateError& e,
                                   data::TUpdateKind kind, data::TResolverResponse&) {
        serverErrors.push_back(std::to_string(static_cast<int>(kind)) + ":" + std::to_string(e.ErrorCode()));
    };
    std::vector<std::string> reconciled;
    // The client's side of the same errors. raCancel takes the refused change out of the change
    // log and puts the old record back, which is why ChangeCount is 0 at the end.
    s.client.OnReconcileError = [&](data::TClientDataSet& ds, data::EReconcileError& e, data::TUpdateKind,
                                    data::TReconcileAction& action) {
        reconciled.push_back(ds.FieldByName("ID").AsString() + ": " + e.Message());
        action = data::TReconcileAction::raCancel;
    };
    // Another user changes record 1 after the client fetched it.
    con.Execute("update Clients set Name = N'чужое' where ID = 1");
    // The condition now holds the key and the old values of the changed fields. The client still
    // has Иванов as the old Name while the table has чужое, so no row is found and the other
    // user's change survives.
    s.provider.SetUpdateMode(data::TUpdateMode::upWhereChanged);
    s.client.Edit();
    s.client.FieldByName("Name").SetAsString("моё");
    s.client.Post();
    s.client.Append();
    s.client.FieldByName("ID").SetAsInteger(3); // the key exists
    s.client.Post();
    // With -1 the resolver goes on after the first error, so the insert is tried as well and both
    // failures are reported. With a limit of 0 it would stop at the first.
    EXPECT_EQ(s.client.ApplyUpdates(-1), 2);
    ASSERT_EQ(serverErrors.size(), 2u);
    // Kind 0 is the edit of client 1, and code 1 is what the resolver gives when the row was not
    // found as expected.
    EXPECT_EQ(serverErrors[0], "0:1");
    ASSERT_EQ(reconciled.size(), 2u);
    EXPECT_EQ(reconciled[0], "1: Record not found or changed by another user");
    // This text comes from the engine: client 3 exists already.
    EXPECT_NE(reconciled[1].find("PRIMARY KEY"), std::string::npos) << reconciled[1];
    EXPECT_EQ(s.client.ChangeCount(), 0); // both cancelled by the handler
    EXPECT_EQ(Scalar("select Name from Clients where ID = 1").AsString(), "чужое");
}

TEST_F(EmbeddedDb, ProviderExecuteWithOutputParameter) {
    con.Execute("create procedure dbo.CountTown @town int, @n int output as select @n = count(*) from "
                "Clients where Town = @town");
    Served s(con, "select * from Clients");
    // The dataset is already open with the select. The new text is run by Execute, which returns
    // parameters and no records.
    s.client.SetCommandText("exec dbo.CountTown :town, :n output");
    s.client.Params().CreateParam(TFieldType::ftInteger, "town").Value = rtl::Variant(1);
    // No value is given; ptOutput marks the parameter to be filled from @n and sent back to the
    // client.
    s.client.Params().CreateParam(TFieldType::ftInteger, "n", data::TParamType::ptOutput);
    s.client.Execute();
    // Clients 1 and 3 live in town 1.
    EXPECT_EQ(s.client.Params().ParamByName("n").AsInteger(), 2);
}

namespace {

// A provider's packet of every record of a statement, and the same statement's packet taken from the
// query's records (a count the records do not reach is fetched as records).
struct BothPackets {
    std::vector<std::uint8_t> all, fromRecords;
    int allCount = -1, recordsCount = -1;
};
// Asks for all rows first and then for up to a million, more than the tests' tables hold, which
// takes the way through records. The statement runs twice, so one that writes must not be passed
// here.
BothPackets FetchBoth(data::TDataSetProvider& provider, const std::string& sql) {
    BothPackets b;
    rtl::Variant params, owner;
    b.all = provider.GetRecords(-1, b.allCount, data::grReset, sql, params, owner).AsBytes();
    b.fromRecords = provider.GetRecords(1000000, b.recordsCount, data::grReset, sql, params, owner).AsBytes();
    return b;
}

} // namespace

// All the rows a provider sends go from the statement into the packet without becoming the query's
// records: the packet is the one the records would make, for every kind of value, null or not, for the
// last of several result sets, for rows answered from the results the engine kept, and for none.
TEST_F(EmbeddedDb, EveryRowOfAStatementGoesIntoThePacketAsItsRecordWould) {
    con.Execute("create table dbo.Kinds (K int primary key, B bit, L bigint, F float, D decimal(12,3), "
                "G uniqueidentifier, DT date, T time, S varchar(max), N nchar(5), V varbinary(20), "
                "SM smallmoney, R real)");
    // Row 1 has a bigint beyond 32 bits, a negative decimal and a text of 5000 characters. Row 2
    // is null except for its key. Row 3 holds the values easily confused with null: zero, minus
    // zero, empty texts and empty bytes, and the first possible date.
    con.Execute("insert into dbo.Kinds values (1, 1, 9000000000, 1.5, -12.345, "
                "'6F9619FF-8B86-D011-B42D-00C04FC964FF', '20240229', '10:20:30.5', replicate('x', 5000), "
                "N'ёж', 0x00FF10, 12.5, 0.25), (2, null, null, null, null, null, null, null, null, null, null, "
                "null, null), (3, 0, -1, -0.0, 0, null, '00010101', '00:00', '', N'', 0x, -1, 1e10)");
    const std::string statements[] = {
        "select * from Clients order by ID", // texts, money, dates and bytes with nulls among them
        "select * from Kinds order by K",    // the other kinds
        "select ID, Name + N'!', Balance * 2 from Clients order by ID", // columns without a name
        "select 1 a\nselect * from Towns order by IdTown",              // the last result set counts
        "select * from Clients where ID < 0",                           // no row
        // a header longer than the room kept for it in front of the rows: names of the longest kind
        [] {
            // Builds twelve more columns, a to l, with names of 127 + 1 = 128 characters, the
            // longest SQL Server allows: over 1500 characters of names in the header.
            std::string s = "select Name";
            for (char c = 'a'; c <= 'l'; ++c)
                s += ", ID as [" + std::string(127, 'n') + c + "]";
            return s + " from Clients order by ID";
        }(),
        // GUIDs one after another, after a null and before one, in small and in capital letters
        "select convert(uniqueidentifier, 'a0000000-0000-4000-8000-00000000000b') g union all select "
        "convert(uniqueidentifier, '6f9619ff-8b86-d011-b42d-00c04fc964fe') union all select null union all "
        "select convert(uniqueidentifier, '6F9619FF-8B86-D011-B42D-00C04FC964FF')",
    };
    // One query and one provider serve all statements and rounds, so whatever they keep from one
    // statement must not reach the packet of the next.
    TADOQuery query{"qAll"};
    query.SetConnection(&con);
    data::TDataSetProvider provider("dsqAll", &query);
    provider.SetOptions(data::poAllowCommandText);
    for (const std::string& sql : statements)
        // from the second round the engine answers from kept results, from the third with the rows the
        // provider's stream wrote for them the round before
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE(sql.substr(0, 100) + " / round " + std::to_string(round));
            rtl::Variant params, owner;
            int count = -1;
            // This fetch comes before the one through records, because the check that the query
            // holds no rows is only meaningful until the second fetch fills it.
            const auto all = provider.GetRecords(-1, count, data::grReset, sql, params, owner).AsBytes();
            EXPECT_TRUE(query.Active());
            EXPECT_EQ(query.RecordCount(), 0); // the server keeps no copy of the rows it sent
            int recordsCount = -1;
            const auto fromRecords =
                provider.GetRecords(1000000, recordsCount, data::grReset, sql, params, owner).AsBytes();
            // Compares the packets byte for byte, header and rows.
            EXPECT_EQ(all, fromRecords);
            EXPECT_EQ(count, recordsCount);
            // The second way does load the records into the query, in contrast to the 0 above.
            EXPECT_EQ(query.RecordCount(), recordsCount);
        }
}

// A query that does not show its rows as they come (a filter, an order of its own) or whose fields are
// not its columns (fields made before opening) sends what its records show; a handler that looks at the
// rows gets them as they were sent; a statement that fails on the way sends nothing and leaves the
// provider as it found it.
TEST_F(EmbeddedDb, AQueryThatShowsItsRowsOtherwiseSendsItsRecords) {
    const std::string sql = "select * from Clients order by ID";
    // Decodes a packet and lists its first column. That column has to be an integer and not null:
    // std::get throws for any other kind of cell, so the statements used with it put ID first.
    auto idsOf = [](const std::vector<std::uint8_t>& bytes) {
        data::DataPacket p =
            data::DecodePacket(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        std::vector<std::int64_t> ids;
        for (const auto& r : p.rows)
            ids.push_back(std::get<std::int64_t>(r.cells[0]));
        return ids;
    };
    {
        TADOQuery query{"qFiltered"};
        query.SetConnection(&con);
        // The filter belongs to the query and not to the statement, so the engine still returns
        // all three clients. Only the records can tell that 1 and 3 pass.
        query.SetFilter("Town = 1");
        query.SetFiltered(true);
        data::TDataSetProvider provider("dsqFiltered", &query);
        provider.SetOptions(data::poAllowCommandText);
        BothPackets b = FetchBoth(provider, sql);
        EXPECT_EQ(idsOf(b.all), (std::vector<std::int64_t>{1, 3}));
        EXPECT_EQ(b.all, b.fromRecords);
    }
    {
        TADOQuery query{"qOrdered"};
        query.SetConnection(&con);
        // The query's own order wins over the order of the statement. The statement with desc
        // delivers 3, 2, 1, and the packet still has 1, 2, 3, the order of the names.
        query.SetIndexFieldNames("Name");
        data::TDataSetProvider provider("dsqOrdered", &query);
        provider.SetOptions(data::poAllowCommandText);
        BothPackets b = FetchBoth(provider, sql);
        EXPECT_EQ(idsOf(b.all), (std::vector<std::int64_t>{1, 2, 3})); // Иванов, Петров, Сидоров
        EXPECT_EQ(idsOf(FetchBoth(provider, "select * from Clients order by ID desc").all),
                  (std::vector<std::int64_t>{1, 2, 3}));
    }
    {
        // fields made before opening for some of the columns, one of another integer type
        TADOQuery query{"qOwnFields"};
        query.SetConnection(&con);
        // Only two of the six columns get a field, and ID is declared wider than its int column.
        // The packet must follow these fields: two of them, with ID as ftLargeint.
        query.CreateField("ID", TFieldType::ftLargeint);
        query.CreateField("Name", TFieldType::ftWideString, 50);
        data::TDataSetProvider provider("dsqOwnFields", &query);
        provider.SetOptions(data::poAllowCommandText);
        BothPackets b = FetchBoth(provider, sql);
        EXPECT_EQ(b.all, b.fromRecords);
        EXPECT_EQ(b.allCount, 3);
        data::DataPacket p =
            data::DecodePacket(std::string_view(reinterpret_cast<const char*>(b.all.data()), b.all.size()));
        ASSERT_EQ(p.fields.size(), 2u);
        EXPECT_EQ(p.fields[0].DataType, TFieldType::ftLargeint);
        EXPECT_EQ(idsOf(b.all), (std::vector<std::int64_t>{1, 2, 3}));
        // a statement that writes runs once for the packet, fields of its own or not
        con.Execute("create table dbo.Runs (N int)");
        // The insert in front of the select leaves one row in Runs for each time the batch runs,
        // so the table counts the executions.
        const std::string writes = "insert into dbo.Runs values (1)\nselect * from Clients order by ID";
        rtl::Variant params, owner;
        int count = -1;
        provider.GetRecords(-1, count, data::grReset, writes, params, owner);
        EXPECT_EQ(count, 3);
        // One row means that the provider did not run the batch once to learn its columns and
        // again for the records.
        EXPECT_EQ(Scalar("select count(*) from Runs").AsInteger(), 1);
        TADOQuery plainQuery{"qPlain"};
        plainQuery.SetConnection(&con);
        data::TDataSetProvider plainProvider("dsqPlain", &plainQuery);
        plainProvider.SetOptions(data::poAllowCommandText);
        plainProvider.GetRecords(-1, count, data::grReset, writes, params, owner);
        EXPECT_EQ(count, 3);
        // One more row from the query without fields of its own: 1 + 1 = 2.
        EXPECT_EQ(Scalar("select count(*) from Runs").AsInteger(), 2);
    }
    {
        // a handler of the query's opening sees the records it opened with
        TADOQuery query{"qAfterOpen"};
        query.SetConnection(&con);
        int seen = -1;
        // The handler counts the records at the moment of opening. It must see 3 and not the 0
        // left when rows go straight into the packet, so a query with this handler has to load its
        // records first.
        query.AfterOpen = [&seen](data::TDataSet& ds) { seen = ds.RecordCount(); };
        data::TDataSetProvider provider("dsqAfterOpen", &query);
        provider.SetOptions(data::poAllowCommandText);
        rtl::Variant params, owner;
        int count = -1;
        provider.GetRecords(-1, count, data::grReset, sql, params, owner);
        EXPECT_EQ(seen, 3);
        EXPECT_EQ(count, 3);
    }
    {
        // a handler that changes the rows of the datasets it asks for, and only theirs
        TADOQuery query{"qLooked"};
        query.SetConnection(&con);
        data::TDataSetProvider provider("dsqLooked", &query);
        provider.SetOptions(data::poAllowCommandText);
        // Asked for each dataset before OnGetData is used: here only those with a Balance column
        // want the handler.
        provider.WantsGetData = [](const data::TDataSet& ds) { return ds.FindField("Balance") != nullptr; };
        // Works on a client dataset with the rows about to be sent, so the edits change the packet
        // and not the table. The IDs 1, 2, 3 go out as 10, 20, 30.
        provider.OnGetData = [](data::TDataSetProvider&, data::TClientDataSet& rows) {
            for (rows.First(); !rows.Eof(); rows.Next()) {
                rows.Edit();
                rows.FieldByName("ID").SetAsInteger(rows.FieldByName("ID").AsInteger() * 10);
                rows.Post();
            }
        };
        BothPackets looked = FetchBoth(provider, sql);
        EXPECT_EQ(idsOf(looked.all), (std::vector<std::int64_t>{10, 20, 30}));
        EXPECT_EQ(looked.all, looked.fromRecords);
        // No Balance column, so the handler is not used and the IDs keep their values although the
        // provider is the same.
        BothPackets plain = FetchBoth(provider, "select ID, Name from Clients order by ID");
        EXPECT_EQ(idsOf(plain.all), (std::vector<std::int64_t>{1, 2, 3}));
        EXPECT_EQ(plain.all, plain.fromRecords);
    }
    {
        TADOQuery query{"qFails"};
        query.SetConnection(&con);
        data::TDataSetProvider provider("dsqFails", &query);
        provider.SetOptions(data::poAllowCommandText);
        rtl::Variant params, owner;
        int count = -1;
        // The first result is complete and the second breaks at ID 2, where ID - 2 is 0; for ID 1
        // it is still 1 / -1 = -1. The failure therefore comes after reading has begun.
        EXPECT_THROW(provider.GetRecords(-1, count, data::grReset,
                                         "select * from Clients\nselect ID / (ID - 2) from Clients", params, owner),
                     EADOError);
        EXPECT_FALSE(query.Active());
        // The same query and provider are used again: nothing of the broken batch may be left in
        // them, and all three clients arrive.
        BothPackets b = FetchBoth(provider, sql);
        EXPECT_EQ(idsOf(b.all), (std::vector<std::int64_t>{1, 2, 3}));
    }
}
