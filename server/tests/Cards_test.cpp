/*
 * Calls the server's methods by name through a dispatch pointer, as a client would, and checks
 * what they did with SQL on a second connection to the same database. Answers come back through
 * by-reference Variants, where a Variant still Empty, or still at its starting value, means the
 * method gave no answer. Card deletion also depends on a registry value, which the tests change
 * between calls within one session. Methods differ in how they show failure: an error code, a -1,
 * an exception, an untouched result or nothing, and the tests pin each of these down.
 */
#include "server/PelmoServer.h"
#include "server/testing/ServerData.h"
#include "server/tests/ServerFixture.h"

#include "ado/TADOConnection.h"
#include "ado/TADOQuery.h"
#include "remote/RemoteHost.h"
#include "rtl/Exception.h"

namespace {

using pelmora::TPelmoServer;
using rtl::Variant;

constexpr const char* kKey = "test-key";

// A session of the real server in-process on a copy of the reference database, and a connection of the
// test's own to set up rows and look at them.
class CardsTest : public pelmora::testing::DataRootTest {
protected:
    std::shared_ptr<pelmora::ServerState> state = std::make_shared<pelmora::ServerState>();
    std::unique_ptr<remote::RemoteHost> host;
    com::DispatchPtr s;
    ado::TADOConnection db;

    void SetUp() override {
        DataRootTest::SetUp();
        auto cd = pelmora::testing::MakeServerData();
        host = pelmora::testing::StartLocalHost(state, kKey);
        s = host->ConnectLocal(pelmora::kPelmoProgId, kKey);
        Variant err;
        s->Call("SetConnectString", {0, com::ByRef(err)});
        db.SetConnectionString(cd.ConnectionString);
        db.Open();
    }
    void TearDown() override {
        // The session goes before the host that handed it out, and the test's own connection
        // closes before the base class cleans up.
        s.reset();
        host.reset();
        db.Close();
        DataRootTest::TearDown();
    }

    // Gives the first column of the first row, so the statement must return a row. A new query
    // each time means the value is read afresh.
    Variant One(const std::string& sql) {
        ado::TADOQuery q;
        q.SetConnection(&db);
        q.SQL().SetText(sql);
        q.Open();
        return q.Fields()[0].Value();
    }
    // The text is simply appended to the select, so it may carry a condition too: "Clients where
    // ID_Client = 'C2'" counts just that client.
    int Count(const std::string& table) { return One("select count(*) from dbo." + table).AsInteger(); }

    // Writes the mode that the next MKDELETE_AMBKART call follows, making the key if it is absent.
    // A failed assertion in here leaves only this helper, not the test that called it.
    static void SetMode(int mode) {
        os::TRegistry reg(os::HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(reg.OpenKey("SOFTWARE\\CORVALT\\MAIN", true));
        reg.WriteInteger("SY", mode);
    }
    // The id is passed by reference and so needs a variable of its own. The result is 0 for done,
    // 1 for a failed deletion, and stays Empty when the mode makes the call do nothing.
    Variant DeleteCard(const std::string& id) {
        Variant card = id, err;
        s->Call("MKDELETE_AMBKART", {com::ByRef(card), com::ByRef(err)});
        return err;
    }

    // Client C1 with cards K1 and K2, client C2 with card K3; history and state rows for each.
    void Cards() {
        // Now() gives {2, 3, 3, 4, 3} after this. C2 and K3 have two history rows each and K3 two
        // state rows, so a deletion that took only one of them would show in the counts.
        db.Execute(
            "insert into dbo.Clients (ID_Client, FAMIL, ISCALL) values ('C1', N'Иванов', 1), "
            "('C2', N'Петров', 0);\n"
            "insert into dbo.Pacients (IDKART, ID_Client) values ('K1', 'C1'), ('K2', 'C1'), ('K3', 'C2');\n"
            "insert into dbo.HH_HISTORY_CLIENTKARTS (ID_CLIENT) values ('C1'), ('C2'), ('C2');\n"
            "insert into dbo.HH_HISTORY_PETKARTS (IDKART) values ('K1'), ('K2'), ('K3'), ('K3');\n"
            "insert into dbo.HH_KART_SOST (IDKART, IDSOST) values ('K1', 1), ('K3', 1), ('K3', 2);");
    }
    // The defaulted comparison covers all five tables, so one check also catches rows lost from a
    // table that should have been left alone.
    struct Counts {
        int clients, cards, clientHistory, cardHistory, states;
        bool operator==(const Counts&) const = default;
    };
    Counts Now() {
        return {Count("Clients"), Count("Pacients"), Count("HH_HISTORY_CLIENTKARTS"),
                Count("HH_HISTORY_PETKARTS"), Count("HH_KART_SOST")};
    }
};

TEST_F(CardsTest, CardDeletionByMode) {
    Cards();
    SetMode(1);
    // a client with two cards keeps the client and the client's history
    EXPECT_EQ(DeleteCard("K1"), Variant(0));
    // From {2, 3, 3, 4, 3}, K1 takes its card, one card history row and one state row.
    EXPECT_EQ(Now(), (Counts{2, 2, 3, 3, 2}));
    // the client's only card takes the client and the client's history along
    EXPECT_EQ(DeleteCard("K3"), Variant(0));
    // K3 takes its card, two card history rows and two state rows, and with C2 go the client and
    // two client history rows: {2, 2, 3, 3, 2} becomes {1, 1, 1, 1, 0}.
    EXPECT_EQ(Now(), (Counts{1, 1, 1, 1, 0}));
    EXPECT_EQ(Count("Clients where ID_Client = 'C2'"), 0);
    // a card that is not there: nothing to do, done
    EXPECT_EQ(DeleteCard("NOPE"), Variant(0));

    // other modes do nothing and answer nothing
    for (int mode : {0, 3}) {
        // K2 still exists, so the unchanged counts come from the mode and not from a missing card.
        SetMode(mode);
        EXPECT_TRUE(DeleteCard("K2").IsEmpty()) << mode;
        EXPECT_EQ(Now(), (Counts{1, 1, 1, 1, 0})) << mode;
    }
    // mode 2 deletes the client of the given id
    SetMode(2);
    EXPECT_EQ(DeleteCard("C1"), Variant(0));
    EXPECT_EQ(Count("Clients"), 0);
    // The card left is K2, whose ID_Client still says C1 although that client row is gone.
    EXPECT_EQ(Count("Pacients"), 1) << "the cards stay";
}

TEST_F(CardsTest, CardDeletionThatFailsMidwayChangesNothing) {
    Cards();
    // a row that refers to a state row of K3 makes deleting the state rows fail
    db.Execute("create table dbo.sost_ref (id int primary key, sost int references dbo.HH_KART_SOST(ID));\n"
               "insert into dbo.sost_ref select 1, max(ID) from dbo.HH_KART_SOST where IDKART = 'K3'");
    SetMode(1);
    // Taken after the blocking row is in place, so the comparison shows only what the failed
    // deletion did.
    Counts before = Now();
    EXPECT_EQ(DeleteCard("K3"), Variant(1));
    EXPECT_EQ(Now(), before) << "the history rows deleted before the failure are back";
    // the session goes on working after the rollback
    EXPECT_EQ(DeleteCard("K1"), Variant(0));
    // Three cards less K1; K3 survived its failed deletion.
    EXPECT_EQ(Count("Pacients"), 2);

    // mode 2 reports a failing delete
    db.Execute(
        "create table dbo.client_ref (id int primary key, c varchar(13) references dbo.Clients(ID_Client));\n"
        "insert into dbo.client_ref values (1, 'C2')");
    SetMode(2);
    EXPECT_EQ(DeleteCard("C2"), Variant(1));
    // C1 is still there as well, because deleting K1 left it the card K2.
    EXPECT_EQ(Count("Clients"), 2);
}

TEST_F(CardsTest, DeletionModeWithoutItsValueOrKey) {
    Cards();
    os::TRegistry reg(os::HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey("SOFTWARE\\CORVALT\\MAIN", true));
    // The key stays open and in place; only its value goes, which is a different case from a
    // missing key further down.
    reg.DeleteValue("SY");
    EXPECT_THROW(DeleteCard("K1"), rtl::Exception) << "a key without the value is an error of the call";
    EXPECT_EQ(Count("Pacients"), 3);
    reg.CloseKey();
    ASSERT_TRUE(reg.DeleteKey("SOFTWARE\\CORVALT\\MAIN"));
    EXPECT_TRUE(DeleteCard("K1").IsEmpty()) << "without the key the mode is 0";
    EXPECT_EQ(Count("Pacients"), 3);
}

TEST_F(CardsTest, CallerBecomesVisitor) {
    Cards();
    // The method is given a card and changes the client that owns it: K1 leads to C1, whose ISCALL
    // is 1.
    s->Call("KartaPredToReal", {"K1"});
    EXPECT_EQ(One("select ISCALL from dbo.Clients where ID_Client = 'C1'"), Variant(0));
    EXPECT_FALSE(One("select DataPrihoda from dbo.Clients where ID_Client = 'C1'").IsNull());
    // The visit time is stored in whole seconds, so its millisecond part has to be 0.
    EXPECT_EQ(One("select datepart(millisecond, DataPrihoda) from dbo.Clients where ID_Client = 'C1'"),
              Variant(0));
    // a client who is no caller keeps the date of the first visit
    s->Call("KartaPredToReal", {"K3"});
    // C2 starts with ISCALL 0 and no date, so a null here shows that the call wrote none.
    EXPECT_TRUE(One("select DataPrihoda from dbo.Clients where ID_Client = 'C2'").IsNull());
    // An unknown card is accepted quietly; an exception from this call would fail the test.
    s->Call("KartaPredToReal", {"NOPE"});
}

TEST_F(CardsTest, ReceptionJournal) {
    rtl::TDateTime t1 = rtl::EncodeDateTime(2025, 4, 2, 9, 30, 0, 0),
                   t2 = rtl::EncodeDateTime(2025, 4, 2, 9, 45, 0, 0);
    // The arguments fill idp, idkindsost, dtnew, dtrec, idoper, prim, kindpr, idini and idprichins
    // in that order. Their values all differ, so two swapped columns would be noticed. The
    // operator goes in as the text "17" and is read back as a number.
    s->Call("AddDetalPriema", {"P-1", 3, t1, t2, "17", "первичный", 1, 5, 8});
    ado::TADOQuery q;
    q.SetConnection(&db);
    q.SQL().SetText("select * from dbo.mkj_priemdet order by id");
    q.Open();
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.FieldByName("idp").AsString(), "P-1");
    EXPECT_EQ(q.FieldByName("idkindsost").AsInteger(), 3);
    EXPECT_EQ(q.FieldByName("dtnew").AsDateTime().Value(), t1.Value());
    EXPECT_EQ(q.FieldByName("dtrec").AsDateTime().Value(), t2.Value());
    EXPECT_EQ(q.FieldByName("idoper").AsInteger(), 17);
    EXPECT_EQ(q.FieldByName("prim").AsString(), "первичный");
    EXPECT_TRUE(q.FieldByName("kindpr").AsBoolean());
    EXPECT_EQ(q.FieldByName("idini").AsInteger(), 5);
    EXPECT_EQ(q.FieldByName("idprichins").AsInteger(), 8);
    // No argument supplies a document code here, so the column stays null.
    EXPECT_TRUE(q.FieldByName("doccode").IsNull());
    q.Close();

    // The operator comes first here, then the idp and the document code. The method fills in the
    // rest itself: idkindsost 4, idini 2, kindpr true and one moment for both dates.
    s->Call("AddFinishPriem", {17, "P-1", "D-9"});
    // The first row has idkindsost 3, so this condition picks out the new one.
    q.SQL().SetText("select * from dbo.mkj_priemdet where idkindsost = 4");
    q.Open();
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.FieldByName("idp").AsString(), "P-1");
    EXPECT_EQ(q.FieldByName("doccode").AsString(), "D-9");
    EXPECT_EQ(q.FieldByName("idoper").AsInteger(), 17);
    EXPECT_TRUE(q.FieldByName("kindpr").AsBoolean());
    EXPECT_EQ(q.FieldByName("idini").AsInteger(), 2);
    EXPECT_FALSE(q.FieldByName("dtnew").IsNull());
    EXPECT_EQ(q.FieldByName("dtnew").AsDateTime().Value(), q.FieldByName("dtrec").AsDateTime().Value());

    EXPECT_THROW(s->Call("AddFinishPriem", {"not a number", "P-1", "D-9"}), rtl::Exception);
}

TEST_F(CardsTest, DocumentKindsDiagnosesAndClinics) {
    // A QV row that may already be there is removed first, so that the name is surely the one
    // inserted. D1 is the parent of D2 and D3, while D4 belongs to D9 and must stay out of D1's
    // lists. D2 has the same diagnosis twice.
    db.Execute(
        "delete from dbo.cfg_HH_DOC_CODES where HH_DOC_CODE in ('QV'); insert into dbo.cfg_HH_DOC_CODES (HH_DOC_CODE, HH_DOC_NAME) values ('QV', N'Визит');\n"
        "insert into dbo.HH_HISTORY_DOCUMENTS (DOCUM_CODE, DOCUM_CODE_P, HH_DOC_CODE) values "
        "('D1', null, 'QV'), ('D2', 'D1', 'QD'), ('D3', 'D1', 'QD'), ('D4', 'D9', 'QD');\n"
        "insert into dbo.mk_Diagnos (IDDiagnos, DiagnosName) values (1, N'Гастрит'), (2, N'Отит');\n"
        "insert into dbo.HH_DIAGNOS_DOCUMS (DOCUM_CODE, IDDIAGNOS, IDTYPE) values "
        "('D2', 1, 1), ('D2', 1, 1), ('D3', 2, 1), ('D3', 2, 2), ('D4', 2, 1);\n"
        "insert into dbo.listfilials (idfilial, namefilial) values (1, N'Центральная'), (2, N'Северная')");
    // A kind without a name still gives its code, with an empty name; an unknown document gives
    // two empty strings rather than Empty.
    struct KindCase {
        const char* doc;
        Variant kind, name;
    } kinds[] = {{"D1", "QV", "Визит"}, {"D2", "QD", ""}, {"NOPE", "", ""}};
    for (const auto& c : kinds) {
        Variant kind, name;
        s->Call("GetTypeNameDocum", {c.doc, com::ByRef(kind), com::ByRef(name)});
        EXPECT_EQ(kind, c.kind) << c.doc;
        EXPECT_EQ(name, c.name) << c.doc;
    }

    auto diagnoses = [&](const char* parent, int type) {
        Variant list;
        s->Call("GetListDiagnosov", {parent, type, com::ByRef(list)});
        return list;
    };
    Variant mains = diagnoses("D1", 1);
    // Type 1 under D1 finds diagnosis 1 twice on D2 and diagnosis 2 once on D3. Each name appears
    // once, with no separator, and the order is left open.
    EXPECT_TRUE(mains == Variant("ГастритОтит") || mains == Variant("ОтитГастрит")) << mains.AsString();
    EXPECT_EQ(diagnoses("D1", 2), Variant("Отит"));
    // Type 0 is answered with an empty string, while type 5 is not answered at all and the list
    // stays Empty.
    EXPECT_EQ(diagnoses("D1", 0), Variant(""));
    EXPECT_TRUE(diagnoses("D1", 5).IsEmpty());

    auto clinic = [&](Variant id) {
        Variant name;
        s->Call("GetNameCliniki", {id, com::ByRef(name)});
        return name;
    };
    EXPECT_EQ(clinic(2), Variant("Северная"));
    // An id without a row leaves the name untouched, so a caller has to expect Empty.
    EXPECT_TRUE(clinic(7).IsEmpty());
}

TEST_F(CardsTest, TaskCounts) {
    db.Execute("insert into dbo.mk_tasks (idispol, idcontrol, isclosed) values (1, 9, 0), (1, 9, null), "
               "(1, 8, 1), (2, 9, 0)");
    auto count = [&](const char* method, int id) {
        // No count can be -5, so finding it afterwards proves that the method did not write to the
        // variable.
        Variant n = -5;
        s->Call(method, {id, com::ByRef(n)});
        return n;
    };
    // Person 1 has three tasks as idispol and one is closed, which leaves 2; a null isclosed
    // counts as open. As idcontrol, 9 has three open tasks over both persons.
    EXPECT_EQ(count("TaskCountForIspol", 1), Variant(2));
    EXPECT_EQ(count("TaskCountForControl", 9), Variant(3));
    EXPECT_EQ(count("TaskCountForControl", 4), Variant(0));
    db.Execute("drop function dbo.fn_getCountTaskForIspol");
    EXPECT_EQ(count("TaskCountForIspol", 1), Variant(-5)) << "a failing statement leaves the count";
}

// The client's texts run as the client wrote them: joins, sub-queries and functions included.
TEST_F(CardsTest, CountsByTableAndColumn) {
    Cards();
    // The field text is what gets counted and the table text may go on with joins and conditions.
    // "distinct ID_Client" over the cards sees C1, C1 and C2 and gives 2. A failure gives -1,
    // which keeps it apart from a real 0 such as the O'Brien case.
    struct Case {
        const char* field;
        const char* table;
        int count;
    } cases[] = {
        {"*", "Clients", 2},
        {"IDKART", "Pacients", 3},
        {"[IDKART]", "[dbo].[Pacients]", 3},
        {"distinct ID_Client", "pacients", 2},
        {"IDKART", "Pacients where ID_Client = 'C1'", 2},
        {"p.IDKART", "Pacients p join Clients c on c.ID_Client = p.ID_Client where c.FAMIL = N'Иванов'", 2},
        {"*", "Clients where ID_Client in (select ID_Client from Pacients where IDKART = 'K3')", 1},
        {"*", "Clients where left(ID_Client, 1) = 'C' and len(FAMIL) > 0", 2},
        {"*", "Clients where FAMIL <> N'a:b' and FAMIL = 'O''Brien'", 0}, // a colon is no parameter
        // failing: -1
        {"*", "NoSuchTable", -1},
        {"NoSuchColumn", "Clients", -1},
        {"*", "Clients where ISCALL = 'not a number'", -1},
        {"*", "Clients where ID_Client = 'unclosed", -1},
    };
    for (const auto& c : cases) {
        Variant n;
        s->Call("GetCountRecords", {c.field, c.table, com::ByRef(n)});
        EXPECT_EQ(n, Variant(c.count)) << c.field << " | " << c.table;
    }
}

TEST_F(CardsTest, CountStatements) {
    Cards();
    // The caller supplies the whole statement here and the answer is taken from the column RCOUNT.
    // The last case counts no rows at all: the batch runs as given and returns 40 + 2.
    struct Case {
        const char* sql;
        int count;
    } good[] = {
        {"SELECT COUNT(*) AS RCOUNT FROM Clients", 2},
        {"select count(IDKART) RCOUNT from dbo.Pacients where ID_Client = 'C1';", 2},
        {"select count(p.IDKART) as RCOUNT from Pacients p join Clients c on c.ID_Client = p.ID_Client "
         "where c.ISCALL = 1",
         2},
        {"select count(*) as RCOUNT from Clients where ID_Client = (select top 1 ID_Client from Pacients "
         "where IDKART = 'K3')",
         1},
        {"declare @n int = 40; select @n + 2 as RCOUNT", 42},
    };
    for (const auto& c : good) {
        Variant n;
        s->Call("GetCountRecordsSQ", {c.sql, com::ByRef(n)});
        EXPECT_EQ(n, Variant(c.count)) << c.sql;
    }
    // The first statement is valid SQL and fails only because its column is called N. Unlike
    // GetCountRecords, this method raises an exception and leaves the result Empty.
    const char* failing[] = {
        "select count(*) as N from Clients",
        "select count(*) as RCOUNT from NoSuchTable",
        "select count(* as RCOUNT from Clients",
        "select count(*) as RCOUNT from Clients where ISCALL = 'not a number'",
    };
    for (const char* sql : failing) {
        Variant n;
        EXPECT_THROW(s->Call("GetCountRecordsSQ", {sql, com::ByRef(n)}), rtl::Exception) << sql;
        EXPECT_TRUE(n.IsEmpty()) << sql;
    }
    Variant n;
    s->Call("GetCountRecordsSQ", {"select count(*) as RCOUNT from Pacients", com::ByRef(n)});
    EXPECT_EQ(n, Variant(3)) << "the session works after a failed statement";
}

TEST_F(CardsTest, DeleteRowsByCondition) {
    Cards();
    // The cases run in order on the same three state rows, so their order matters. K1's row goes,
    // then K3's row with IDSOST 2, which leaves 1. The two failing calls and the condition that
    // matches nothing keep it at 1. An empty condition deletes every row.
    struct Case {
        const char* table;
        const char* where;
        int remaining; // rows of HH_KART_SOST afterwards
    } cases[] = {
        {"HH_KART_SOST", "where IDKART = 'K1'", 2},
        {"HH_KART_SOST", "where IDKART in (select IDKART from Pacients where ID_Client = 'C2') and IDSOST = 2", 1},
        {"HH_KART_SOST", "where NoSuchColumn = 1", 1}, // failures are not reported
        {"NoSuchTable", "where x = 1", 1},
        {"dbo.HH_KART_SOST", "where IDSOST = 7", 1},
        {"[HH_KART_SOST]", "", 0},
    };
    for (const auto& c : cases) {
        s->Call("DeleteRecordInTable", {c.table, c.where});
        EXPECT_EQ(Count("HH_KART_SOST"), c.remaining) << c.table << " | " << c.where;
    }
    EXPECT_EQ(Count("Clients"), 2);
}

} // namespace
