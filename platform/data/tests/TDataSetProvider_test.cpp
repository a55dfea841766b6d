// Providers over a recording query source: packets, command text, events, and the statements of the
// resolver. The same resolver runs against the embedded engine in the ado tests.
#include "data/IProviderSupport.h"
#include "data/TClientDataSet.h"
#include "data/TDataSetProvider.h"
#include "data/TLocalAppServer.h"
#include "rtl/Exception.h"
#include "rtl/Variant.h"

#include <gtest/gtest.h>

using namespace data;

namespace {

// A query that returns a fixed result and records what it is asked to execute.
class RecordingQuery : public TClientDataSet, public IProviderSupport {
public:
    // Set before the query is opened: InternalOpen copies these definitions and rows into the
    // dataset, so a later change shows after the next opening.
    DataPacket result;
    std::string command;
    TParams params;
    // PSExecute adds to sql but not to sqlParams, so the two lists share indexes only while a test
    // runs nothing but PSExecuteStatement.
    std::vector<std::string> sql;
    std::vector<TParams> sqlParams;
    std::vector<std::string> keys{"ID"};
    std::string table = "dbo.Clients";
    // Stands in for the database's row count. Returning 1 lets a statement succeed, returning 0
    // plays a record that was not found, and throwing plays a statement the database refused.
    std::function<int(const std::string&)> affected = [](const std::string&) { return 1; };
    int opens = 0, commits = 0, rollbacks = 0, executes = 0;
    bool inTransaction = false;

    void PSSetCommandText(const std::string& text) override { command = text; }
    const std::string& PSGetCommandText() const override { return command; }
    TParams PSGetParams() const override { return params; }
    void PSSetParams(const TParams& p) override { params = p; }
    // Plays a stored procedure. When the parameters contain one named "out", it receives 42 here,
    // which the caller can read back through PSGetParams; with no such parameter the call is only
    // recorded.
    void PSExecute() override {
        ++executes;
        sql.push_back(command);
        if (auto* out = params.FindParam("out")) out->Value = rtl::Variant(42);
    }
    int PSExecuteStatement(const std::string& s, const TParams& p) override {
        sql.push_back(s);
        sqlParams.push_back(p);
        return affected(s);
    }
    std::string PSGetTableName() const override { return table; }
    const std::vector<std::string>& PSGetKeyFields(const std::string&) override { return keys; }
    void PSStartTransaction() override { inTransaction = true; }
    // The conditional picks which counter to increment, so a test can tell a commit from a
    // rollback.
    void PSEndTransaction(bool commit) override {
        inTransaction = false;
        ++(commit ? commits : rollbacks);
    }
    bool PSInTransaction() const override { return inTransaction; }

protected:
    // Counting the openings lets a test show that a fetch in several packets reads on in one open
    // query. The definitions are cleared first, since otherwise a second opening would add to
    // those of the first.
    void InternalOpen() override {
        ++opens;
        FieldDefs().Clear();
        for (auto& f : result.fields)
            FieldDefs().Items().push_back(f);
        // Rows are only appended here, so an opening relies on the store being empty when it
        // starts.
        for (auto& r : result.rows)
            store_->Append(r.cells);
    }
};

// Builds n rows with IDs from 1 to n. Clients(2) gives (1, client1, Омск, null) and (2, client2,
// Омск, null); the tests count on these values and on the blob being null.
DataPacket Clients(int n) {
    DataPacket p;
    TFieldDef id;
    id.Name = "ID";
    id.DataType = TFieldType::ftInteger;
    // The origin names the table and column behind a field. The resolver's statements cover the
    // fields whose origin lies in the updated table, which is why Town below is given another one.
    id.Origin = "dbo.Clients.ID";
    TFieldDef name;
    name.Name = "Name";
    name.DataType = TFieldType::ftString;
    name.Size = 50;
    name.Origin = "dbo.Clients.Name";
    TFieldDef town;
    town.Name = "Town";
    town.DataType = TFieldType::ftString;
    town.Size = 50;
    town.Origin = "dbo.Towns.TownName"; // from a joined table
    TFieldDef pic;
    pic.Name = "GDG";
    pic.DataType = TFieldType::ftBlob;
    pic.Origin = "dbo.Clients.GDG";
    p.fields = {id, name, town, pic};
    for (int i = 1; i <= n; ++i) {
        PacketRow r;
        // Cells go by position and must follow the order of p.fields: ID, Name, Town, GDG.
        r.cells = {Cell{std::int64_t{i}}, Cell{"client" + std::to_string(i)}, Cell{std::string("Омск")},
                   Cell{}};
        p.rows.push_back(r);
    }
    return p;
}

// The order of the members matters: the provider holds a pointer to the query, and the server and
// client are given pointers in SetUp. Members are destroyed in reverse, so the client goes first
// and the query last.
struct Fixture : ::testing::Test {
    RecordingQuery query;
    TDataSetProvider provider{"dsClients", &query};
    TLocalAppServer server;
    TClientDataSet client;
    void SetUp() override {
        query.result = Clients(5);
        // The client sends its own command text, and without this option its opening is refused,
        // as the end of OpensThroughTheAppServer checks.
        provider.SetOptions(poAllowCommandText);
        server.RegisterProvider(&provider);
        client.SetProviderName("dsClients");
        client.SetRemoteServer(&server);
        client.SetCommandText(
            "select c.ID, c.Name, t.TownName as Town, c.GDG from dbo.Clients c join dbo.Towns t on ...");
    }
};

} // namespace

using ProviderTest = Fixture;

TEST_F(ProviderTest, OpensThroughTheAppServer) {
    client.Open();
    EXPECT_EQ(client.RecordCount(), 5);
    // The text travelled from the client through the server and provider to PSSetCommandText.
    EXPECT_EQ(query.command, client.CommandText());
    EXPECT_EQ(client.FieldByName("Name").Size(), 50);
    EXPECT_EQ(client.FieldByName("Name").Origin(), "dbo.Clients.Name");
    // The key flag comes from PSGetKeyFields, which names ID; the definitions in the packet source
    // do not set it.
    EXPECT_TRUE(client.FieldByName("ID").ProviderFlags() & pfInKey);
    EXPECT_EQ(server.AS_GetProviderNames().AsArray().at(0).AsString(), "dsClients");

    // Changing the name of an open dataset raises nothing here; the unknown provider is reported
    // at the next opening.
    client.SetProviderName("dsNope");
    client.Close();
    try {
        client.Open();
        FAIL();
    } catch (const rtl::EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "Provider not exported: dsNope");
    }
    provider.SetOptions(0);
    client.SetProviderName("DSCLIENTS");
    EXPECT_THROW(client.Open(), rtl::EDatabaseError); // command text not allowed
}

TEST_F(ProviderTest, FetchesInPackets) {
    // Five rows in packets of two arrive as 2, 2 and 1. Opening brings the first packet, and
    // moving past the last loaded record fetches the next, so the loop sees all five.
    client.SetPacketRecords(2);
    client.Open();
    EXPECT_EQ(client.RecordCount(), 2);
    EXPECT_FALSE(client.AllFetched());
    int seen = 0;
    while (!client.Eof()) {
        ++seen;
        client.Next();
    }
    EXPECT_EQ(seen, 5);
    EXPECT_EQ(client.RecordCount(), 5);
    EXPECT_TRUE(client.AllFetched());
    // The provider kept its place in the open query between packets instead of opening it again
    // for each one.
    EXPECT_EQ(query.opens, 1);

    TClientDataSet lazy;
    lazy.SetProviderName("dsClients");
    lazy.SetAppServer(&server);
    lazy.SetPacketRecords(3);
    // With fetching on demand off, Last stops at the last loaded record, the third. GetNextPacket
    // then returns the number of records it added: 2, and 0 once the source is used up.
    lazy.SetFetchOnDemand(false);
    lazy.Open();
    lazy.Last();
    EXPECT_EQ(lazy.RecordCount(), 3);
    EXPECT_EQ(lazy.GetNextPacket(), 2);
    EXPECT_EQ(lazy.GetNextPacket(), 0);
}

TEST_F(ProviderTest, GetRecordsEvents) {
    std::vector<std::string> log;
    // The owner value is passed by reference and makes a round trip: the client's DOC-1 is changed
    // here, AfterGetRecords sees the changed value, and the client gets it back as DOC-1!!!.
    provider.BeforeGetRecords = [&](TDataSetProvider&, rtl::Variant& owner) {
        log.push_back("before " + owner.AsString());
        owner = rtl::Variant(owner.AsString() + "!!!");
    };
    // The packet is a dataset of the records about to be sent. What is posted into it reaches the
    // client as fetched data, so it leaves no entry in the client's change log.
    provider.OnGetData = [&](TDataSetProvider&, TClientDataSet& packet) {
        log.push_back("data " + std::to_string(packet.RecordCount()));
        packet.First();
        while (!packet.Eof()) {
            packet.Edit();
            packet.FieldByName("GDG").SetAsBytes("picture of " + packet.FieldByName("ID").AsString());
            packet.Post();
            packet.Next();
        }
    };
    provider.AfterGetRecords = [&](TDataSetProvider&, rtl::Variant& owner) {
        log.push_back("after " + owner.AsString());
    };
    client.OwnerData() = rtl::Variant("DOC-1");
    client.Open();
    EXPECT_EQ(log, (std::vector<std::string>{"before DOC-1", "data 5", "after DOC-1!!!"}));
    EXPECT_EQ(client.OwnerData().AsString(), "DOC-1!!!");
    // Record numbers start at 1, so this is the record with ID 3.
    client.SetRecNo(3);
    EXPECT_EQ(client.FieldByName("GDG").AsBytes(), "picture of 3");
    EXPECT_EQ(client.ChangeCount(), 0);
}

// Parameters go both ways: "in" reaches the query through PSSetParams, PSExecute fills "out" on
// the query's side, and the value must come back into the client's own Params.
TEST_F(ProviderTest, ExecuteWithParameters) {
    client.SetCommandText("exec dbo.p :in, :out output");
    client.Params().CreateParam(TFieldType::ftInteger, "in").Value = rtl::Variant(5);
    client.Params().CreateParam(TFieldType::ftInteger, "out", TParamType::ptOutput);
    client.Execute();
    EXPECT_EQ(query.executes, 1);
    EXPECT_EQ(query.params.ParamByName("in").AsInteger(), 5);
    EXPECT_EQ(client.Params().ParamByName("out").AsInteger(), 42);
}

TEST_F(ProviderTest, ResolvesByKeyWithParameters) {
    client.Open();
    client.Edit();
    // The quote and the comment marks would change the statement if the value were pasted into it.
    // It has to arrive unchanged as parameter P1, with the SQL text showing only the placeholder.
    client.FieldByName("Name").SetAsString("O'Brien; drop table x --");
    client.FieldByName("Town").SetAsString("Тара"); // a joined column: not written
    client.Post();
    // Moves to the record with ID 2, so the log holds a modification, a deletion and an insertion,
    // and the statements are expected in that order.
    client.Next();
    client.Delete();
    client.Append();
    client.FieldByName("ID").SetAsInteger(10);
    client.FieldByName("Name").SetAsString("Новый");
    client.Post();
    // ApplyUpdates returns the number of errors. A limit of -1 accepts any number of them, as
    // ErrorsComeBackAndReconcile shows with two.
    EXPECT_EQ(client.ApplyUpdates(-1), 0);
    ASSERT_EQ(query.sql.size(), 3u);
    // Parameters are numbered across the whole statement: the new name takes P1, and the key in
    // the where clause takes P2 with the value 1.
    EXPECT_EQ(query.sql[0], "update [dbo].[Clients] set [Name] = :P1 where [ID] = :P2");
    EXPECT_EQ(query.sqlParams[0].ParamByName("P1").AsString(), "O'Brien; drop table x --");
    EXPECT_EQ(query.sqlParams[0].ParamByName("P2").AsInteger(), 1);
    EXPECT_EQ(query.sql[1], "delete from [dbo].[Clients] where [ID] = :P1");
    // Town and GDG were left unset in the new record, so the insertion does not list them.
    EXPECT_EQ(query.sql[2], "insert into [dbo].[Clients] ([ID], [Name]) values (:P1, :P2)");
    // The three statements share a single transaction.
    EXPECT_EQ(query.commits, 1);
    EXPECT_EQ(client.ChangeCount(), 0);
}

TEST_F(ProviderTest, WhereAllWithoutAKey) {
    // With no key fields the resolver has to find the record by the original values of its
    // columns.
    query.keys.clear();
    client.Open();
    client.Edit();
    // A null is written into the statement as a literal and uses up no parameter. Numbering
    // therefore starts in the where clause: P1 is the ID and P2 the old name, client1.
    client.FieldByName("Name").Clear();
    client.Post();
    EXPECT_EQ(client.ApplyUpdates(0), 0);
    ASSERT_EQ(query.sql.size(), 1u);
    // blobs and columns of other tables are not searched; the original values are
    EXPECT_EQ(query.sql[0], "update [dbo].[Clients] set [Name] = null where [ID] = :P1 and [Name] = :P2");
    EXPECT_EQ(query.sqlParams[0].ParamByName("P2").AsString(), "client1");

    // No table at all: an explicit one is needed.
    query.table.clear();
    // The origins must go as well as the table name, so that nothing in the packet tells the
    // resolver which table to update. The client is then opened again to receive the new
    // definitions.
    query.result.fields[0].Origin = query.result.fields[1].Origin = query.result.fields[2].Origin =
        query.result.fields[3].Origin = "";
    client.Close();
    client.Open();
    client.Edit();
    client.FieldByName("Name").SetAsString("y");
    client.Post();
    EXPECT_THROW(client.ApplyUpdates(-1), rtl::EDatabaseError);
    // The failed attempt left the change in the client's log, so the next ApplyUpdates sends the
    // same modification, now with a table to go to.
    provider.SetUpdateTableName("mk_docshab");
    EXPECT_EQ(client.ApplyUpdates(-1), 0);
    // rfind with position 0 tests whether the statement begins with this text; the columns of the
    // where clause are left open.
    EXPECT_EQ(query.sql.back().rfind("update [mk_docshab] set [Name] = :P1 where", 0), 0u)
        << query.sql.back();
}

TEST_F(ProviderTest, UpdateDataHandlerChangesTheDelta) {
    // The handler runs before the statements are built, so what it posts into the delta decides
    // what is written. It must edit the second row of the pair, which holds the changed values.
    provider.OnUpdateData = [](TDataSetProvider&, TClientDataSet& delta) {
        EXPECT_EQ(delta.RecordCount(), 2); // original and changed values of one modification
        delta.First();
        EXPECT_EQ(delta.UpdateStatus(), TUpdateStatus::usUnmodified);
        delta.Next();
        EXPECT_EQ(delta.UpdateStatus(), TUpdateStatus::usModified);
        EXPECT_EQ(delta.FieldByName("GDG").AsBytes(), "jpeg");
        delta.Edit();
        delta.FieldByName("GDG").Clear();
        delta.Post();
    };
    client.Open();
    client.Edit();
    client.FieldByName("GDG").SetAsBytes("jpeg");
    client.Post();
    EXPECT_EQ(client.ApplyUpdates(-1), 0);
    ASSERT_EQ(query.sql.size(), 1u);
    // GDG was null in the original record too, yet it is still written: a field assigned in the
    // changed row goes into the statement even if its final value equals the old one.
    EXPECT_EQ(query.sql[0], "update [dbo].[Clients] set [GDG] = null where [ID] = :P1");
}

TEST_F(ProviderTest, ErrorsComeBackAndReconcile) {
    // Each kind of statement ends differently: an update touches no row, a deletion is refused by
    // an exception, and an insertion succeeds.
    query.affected = [](const std::string& s) {
        if (s.rfind("update", 0) == 0) return 0; // changed by another user
        if (s.rfind("delete", 0) == 0)
            throw rtl::EDatabaseError("The DELETE statement conflicted with the REFERENCE constraint");
        return 1;
    };
    std::vector<std::string> serverLog;
    provider.OnUpdateError = [&](TDataSetProvider&, TClientDataSet& delta, EUpdateError& e, TUpdateKind kind,
                                 TResolverResponse& response) {
        // The delta holds four rows whichever change failed: two for the modification, one for the
        // deletion and one for the insertion. Hence the 4 that ends both expected entries.
        serverLog.push_back(std::to_string(static_cast<int>(kind)) + ":" + std::to_string(e.ErrorCode()) +
                            ":" + e.Message() + ":" + std::to_string(delta.RecordCount()));
        // The response arrives already set to skip. Leaving it alone counts the error and lets the
        // resolver go on to the next change.
        EXPECT_EQ(response, TResolverResponse::rrSkip);
    };
    std::vector<std::string> clientLog;
    client.OnReconcileError = [&](TClientDataSet& ds, EReconcileError& e, TUpdateKind kind,
                                  TReconcileAction& action) {
        clientLog.push_back(std::to_string(static_cast<int>(kind)) + ":" + e.Message());
        // Cancelling takes the deletion back and restores the record. The modification keeps the
        // action it came with, which leaves it pending in the log.
        if (kind == TUpdateKind::ukDelete) action = TReconcileAction::raCancel;
        (void)ds;
    };
    client.Open();
    client.Edit();
    client.FieldByName("Name").SetAsString("x");
    client.Post();
    client.Next();
    client.Delete();
    client.Append();
    client.FieldByName("ID").SetAsInteger(11);
    client.Post();
    EXPECT_EQ(client.ApplyUpdates(-1), 2);
    // A statement that touches no row is reported with code 1 and the resolver's own message,
    // while an exception from the database comes with code 0 and its own text.
    EXPECT_EQ(serverLog, (std::vector<std::string>{
                             "0:1:Record not found or changed by another user:4",
                             "2:0:The DELETE statement conflicted with the REFERENCE constraint:4"}));
    EXPECT_EQ(clientLog,
              (std::vector<std::string>{"0:Record not found or changed by another user",
                                        "2:The DELETE statement conflicted with the REFERENCE constraint"}));
    // Two errors are within the limit of -1, so the transaction is committed and the insertion is
    // kept.
    EXPECT_EQ(query.commits, 1);
    // The insertion went through; the failed modification stays; the deletion was cancelled.
    EXPECT_EQ(client.ChangeCount(), 1);
    // Five fetched records, less the deleted one, plus the inserted one, plus the deleted one
    // restored by the cancel, make 6.
    EXPECT_EQ(client.RecordCount(), 6);

    // Over MaxErrors: everything rolls back and every change stays.
    query.sql.clear();
    // This record is a different one from the failed modification, so the log now holds two
    // changes.
    client.Last();
    client.Edit();
    client.FieldByName("Name").SetAsString("z");
    client.Post();
    EXPECT_EQ(client.ChangeCount(), 2);
    // The first pending update again touches no row. One error exceeds the limit of 0, so the
    // second update is not sent and the transaction is rolled back.
    EXPECT_EQ(client.ApplyUpdates(0), 1);
    EXPECT_EQ(query.rollbacks, 1);
    EXPECT_EQ(query.sql.size(), 1u); // stopped at the first error
    EXPECT_EQ(client.ChangeCount(), 2);
}

TEST(TLocalAppServer, ParamsTravelPacked) {
    TParams p;
    p.CreateParam(TFieldType::ftString, "p1").Value = rtl::Variant("текст");
    // A null value and a direction other than plain input are both easy to lose in packing, so p2
    // carries both.
    p.CreateParam(TFieldType::ftDateTime, "p2", TParamType::ptInputOutput).Value = rtl::Null();
    TParams back = UnpackParams(PackParams(p));
    ASSERT_EQ(back.Count(), 2);
    // The parameter was created as "p1" and is found as "P1": names are matched without regard to
    // case.
    EXPECT_EQ(back.ParamByName("P1").AsString(), "текст");
    EXPECT_TRUE(back.ParamByName("p2").IsNull());
    EXPECT_EQ(back.ParamByName("p2").ParamType, TParamType::ptInputOutput);
    // A variant that does not hold packed parameters is refused with an exception instead of
    // giving an empty list.
    EXPECT_THROW(UnpackParams(rtl::Variant(5)), rtl::EDatabaseError);
    EXPECT_THROW(back.ParamByName("nope"), rtl::EDatabaseError);
}

// The packet is written straight from the records: each row with its own values, also when the source
// is filtered or the fetch comes in parts.
TEST_F(ProviderTest, PacketsCarryEachRecordsOwnValues) {
    struct Case {
        const char* name;
        bool filtered;
        int packetRecords;
        std::vector<int> ids;
    };
    const std::vector<Case> cases = {
        {"all", false, -1, {1, 2, 3, 4, 5}},
        {"filtered", true, -1, {2, 4}},
        {"in packets of two", false, 2, {1, 2, 3, 4, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Closing the query makes the next opening start from the first row, under the filter
        // setting of this case.
        query.Close();
        // The handler is set in all the cases, but it takes effect only where SetFiltered turns
        // filtering on. It then accepts the even IDs, 2 and 4.
        query.OnFilterRecord = [](TDataSet& ds, bool& accept) {
            accept = ds.FieldByName("ID").AsInteger() % 2 == 0;
        };
        query.SetFiltered(c.filtered);
        TClientDataSet ds;
        ds.SetProviderName("dsClients");
        ds.SetRemoteServer(&server);
        ds.SetPacketRecords(c.packetRecords);
        ds.Open();
        // Fetches what the opening left behind. In packets of two, opening brings 1 and 2, the
        // calls then add 3 and 4, then 5, and the 0 that follows ends the loop. With -1 everything
        // came at once and the loop is skipped.
        while (c.packetRecords > 0 && ds.GetNextPacket() > 0) {
        }
        std::vector<int> ids;
        for (ds.First(); !ds.Eof(); ds.Next()) {
            ids.push_back(ds.FieldByName("ID").AsInteger());
            EXPECT_EQ(ds.FieldByName("Name").AsString(), "client" + std::to_string(ids.back()));
            EXPECT_TRUE(ds.FieldByName("GDG").IsNull());
        }
        EXPECT_EQ(ids, c.ids);
    }
}

// OnGetData runs only for the datasets WantsGetData asks it for; the others' records go out as stored.
TEST_F(ProviderTest, GetDataOnlyWhereWanted) {
    int ran = 0;
    provider.OnGetData = [&](TDataSetProvider&, TClientDataSet& packet) {
        ++ran;
        packet.First();
        packet.Edit();
        packet.FieldByName("Name").SetAsString("changed");
        packet.Post();
    };
    for (bool wanted : {false, true}) {
        SCOPED_TRACE(wanted ? "wanted" : "not wanted");
        // The lambda refers to the loop's own variable, so it is set anew on each turn, before the
        // dataset is opened.
        provider.WantsGetData = [&](const TDataSet& ds) { return wanted && ds.FindField("GDG"); };
        TClientDataSet ds;
        ds.SetProviderName("dsClients");
        ds.SetRemoteServer(&server);
        ds.Open();
        EXPECT_EQ(ran, wanted ? 1 : 0);
        EXPECT_EQ(ds.RecordCount(), 5);
        // The handler edits the first record alone, so client5 below must stay as stored on both
        // turns.
        EXPECT_EQ(ds.FieldByName("Name").AsString(), wanted ? "changed" : "client1");
        ds.Last();
        EXPECT_EQ(ds.FieldByName("Name").AsString(), "client5");
    }
}

// A damaged packet fetched later adds none of its records (the provider has moved on past them).
TEST_F(ProviderTest, ADamagedPacketAddsNoRecord) {
    // A server that passes each request on and can shorten the answer on its way back. The
    // provider has done its full work by then, so its position moves on even when the client
    // cannot read the packet.
    struct Cutting : TLocalAppServer {
        bool cut = false;
        rtl::Variant AS_GetRecords(const std::string& name, int count, int& recsOut, int options,
                                   const std::string& text, rtl::Variant& params, rtl::Variant& owner) override {
            rtl::Variant v = TLocalAppServer::AS_GetRecords(name, count, recsOut, options, text, params, owner);
            if (!cut) return v;
            rtl::Bytes b = v.BytesRef();
            b.resize(b.size() - 3); // the last row loses its end
            return rtl::Variant(std::move(b));
        }
    } cutting;
    cutting.RegisterProvider(&provider);
    TClientDataSet ds;
    ds.SetProviderName("dsClients");
    ds.SetRemoteServer(&cutting);
    ds.SetPacketRecords(2);
    // Without this, moving through the records could fetch packets by itself and upset the counts
    // below.
    ds.SetFetchOnDemand(false);
    ds.Open();
    // Switched on after the opening, so the first packet, with IDs 1 and 2, arrives whole.
    cutting.cut = true;
    EXPECT_THROW(ds.GetNextPacket(), rtl::EDatabaseError);
    // The damaged packet held IDs 3 and 4. The row for 3 was complete, but it must not be kept
    // either: a packet is taken whole or not at all.
    EXPECT_EQ(ds.RecordCount(), 2);
    cutting.cut = false;
    EXPECT_EQ(ds.GetNextPacket(), 1);
    std::vector<int> ids;
    for (ds.First(); !ds.Eof(); ds.Next())
        ids.push_back(ds.FieldByName("ID").AsInteger());
    // The source had moved past 3 and 4, so the next packet brings 5 and the two lost records are
    // not sent again.
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 5}));
}

namespace {

// Everything a field shows of itself, and everything a definition carries.
std::string Dump(const TField& f) {
    // Puts a field's state into one string, so that two datasets can be compared at once. Flags
    // keep fixed places, with a dash for those not set, and handlers show only whether they are
    // assigned. A property left out here is not covered by the reopening test.
    std::string s = f.FieldName() + " t" + std::to_string(static_cast<int>(f.DataType())) + " k" +
                    std::to_string(static_cast<int>(f.FieldKind())) + " s" + std::to_string(f.Size()) + " p" +
                    std::to_string(f.Precision()) + " i" + std::to_string(f.Index());
    s += std::string(" ") + (f.Required() ? "R" : "-") + (f.ReadOnly() ? "O" : "-") +
         (f.Visible() ? "V" : "-") + (f.AutoGenerateValue() ? "A" : "-") + (f.OnChange ? "c" : "-") +
         (f.OnValidate ? "v" : "-") + (f.OnGetText ? "g" : "-") + (f.OnSetText ? "s" : "-") +
         (f.LookupDataSet() ? "L" : "-");
    s += " [" + f.DisplayLabel() + "|" + f.DisplayFormat() + "|" + std::to_string(f.DisplayWidth()) + "|" +
         std::to_string(f.Tag()) + "|" + std::to_string(f.ProviderFlags()) + "|" + f.Origin() + "|" +
         f.KeyFields + "|" + f.LookupKeyFields + "|" + f.LookupResultField + "]";
    return s;
}

std::string Dump(const TDataSet& ds) {
    std::string s;
    // Definitions come first and fields after, one line each. The row count is not included, so
    // datasets with the same columns and different numbers of rows give the same text.
    for (const auto& d : ds.FieldDefs())
        s += d.Name + " t" + std::to_string(static_cast<int>(d.DataType)) + " s" + std::to_string(d.Size) +
             " p" + std::to_string(d.Precision) + " c" + std::to_string(d.Scale) +
             (d.Required ? " R" : " -") + (d.ReadOnly ? "O" : "-") + (d.Hidden ? "H" : "-") +
             (d.InKey ? "K" : "-") + " " + d.Origin + "\n";
    for (const auto& f : ds.Fields())
        s += Dump(*f) + "\n";
    return s;
}

// Shares no column name with Clients and has two columns instead of four, so anything left over
// from the other layout would show.
DataPacket Amounts() {
    DataPacket p;
    TFieldDef code;
    code.Name = "Code";
    code.DataType = TFieldType::ftString;
    code.Size = 3;
    TFieldDef sum;
    sum.Name = "Sum";
    sum.DataType = TFieldType::ftBCD;
    sum.Precision = 12;
    sum.Scale = 2;
    sum.Origin = "dbo.Bills.Sum";
    p.fields = {code, sum};
    PacketRow r;
    r.cells = {Cell{std::string("A")}, Cell{std::int64_t{12345}}};
    p.rows.push_back(r);
    return p;
}

} // namespace

// A dataset opened again, on other columns or the same, has the fields and definitions of a dataset
// opened for the first time, whatever was done to the fields of its last opening; the provider's packet
// carries the definitions of this opening alone.
TEST_F(ProviderTest, AnOpeningAgainIsAsTheFirst) {
    TClientDataSet other; // a look-up dataset the old fields pointed at, gone before the client
    other.FieldDefs().Add("ID", TFieldType::ftInteger);
    other.CreateDataSet();
    // Swaps the source's result, alters the fields of the current opening, opens the client again
    // and compares it with a dataset that has never been open before. It returns the dump, so that
    // separate openings can be compared with each other.
    auto reopened = [&](DataPacket result) {
        query.result = std::move(result);
        for (auto& f : client.Fields()) { // whatever a screen does to its fields
            f->SetDisplayLabel("label");
            f->SetDisplayFormat("0.00");
            f->SetDisplayWidth(7);
            f->SetVisible(false);
            f->SetReadOnly(true);
            f->SetRequired(true);
            f->SetTag(9);
            f->SetPrecision(3);
            f->SetSize(99);
            f->SetAutoGenerateValue(true);
            f->SetProviderFlags(pfHidden);
            f->SetOrigin("x.y");
            f->KeyFields = f->LookupKeyFields = f->LookupResultField = "ID";
            f->SetLookupDataSet(&other);
            f->OnChange = f->OnValidate = [](TField&) {};
            f->OnGetText = [](TField&, std::string&, bool) {};
            f->OnSetText = [](TField&, const std::string&) {};
        }
        client.Close();
        client.Open();
        TClientDataSet fresh;
        fresh.SetProviderName("dsClients");
        fresh.SetRemoteServer(&server);
        // Both datasets must ask for the same thing, or a difference in the dumps would prove
        // nothing.
        fresh.SetCommandText(client.CommandText());
        fresh.Open();
        EXPECT_EQ(Dump(client), Dump(fresh));
        return Dump(client);
    };
    client.Open();
    const std::string clients = reopened(Clients(2));
    // The four marks before the origin stand for required, read-only, hidden and in key; for ID
    // only the last is set.
    EXPECT_NE(clients.find("ID t3 s0 p0 c0 -"
                           "--K dbo.Clients.ID"),
              std::string::npos)
        << clients;
    const std::string amounts = reopened(Amounts());
    // The precision is the source's 12, not the 3 set on the old fields, and there is no key mark,
    // since the query's key column ID is not in this result.
    EXPECT_NE(amounts.find("Sum t8 s0 p12 c2 ---- dbo.Bills.Sum"), std::string::npos) << amounts;
    // Going back to the first layout after another one must give the same text as before; the
    // third row does not appear in it.
    EXPECT_EQ(reopened(Clients(3)), clients);
    EXPECT_EQ(client.FieldByName("Name").AsString(), "client1");
}

// The records of a dataset opened again are those of this opening alone, whatever the last one held
// (more rows or fewer, other columns, nulls where texts were, edits and deletions in its log, changes
// not logged); a clone that shares the records of the last opening keeps them.
TEST_F(ProviderTest, RecordsOfAnOpeningAgainAreOnlyItsOwn) {
    // Writes out all the records as text, with nulls spelled out so that they differ from empty
    // strings. The first row of Clients gives "1,client1,Омск,null,;". The cursor ends past the
    // last record.
    auto rows = [](TDataSet& ds) {
        std::string s;
        for (ds.First(); !ds.Eof(); ds.Next()) {
            for (const auto& f : ds.Fields())
                s += (f->IsNull() ? std::string("null") : f->AsString()) + ",";
            s += ";";
        }
        return s;
    };
    auto fresh = [&] {
        TClientDataSet ds;
        ds.SetProviderName("dsClients");
        ds.SetRemoteServer(&server);
        ds.SetCommandText(client.CommandText());
        ds.Open();
        return rows(ds);
    };
    DataPacket withNulls = Clients(4);
    // Indexes start at 0: the record with ID 2 loses its name, and the one with ID 3 gets the long
    // blob.
    withNulls.rows[1].cells[1] = Cell{};
    withNulls.rows[2].cells[3] = Cell{std::string(300, 'p')}; // a long text where nulls were
    // The row counts run 5, 1, 4, 2, 6, so an opening follows both longer and shorter ones, and
    // the columns change twice.
    for (const DataPacket& result : {Clients(5), Amounts(), withNulls, Clients(2), Clients(6)}) {
        query.result = result;
        // The first turn finds the client closed and has nothing to disturb; from the second on,
        // the last opening is left with edits before it is closed.
        if (client.Active()) {
            client.First();
            client.Edit();
            // The first column is addressed by position because its name differs between the
            // layouts, and "7" suits both the integer ID and the string Code.
            client.Fields()[0].SetAsString("7");
            client.Post();
            client.Last();
            client.Delete();
            // Turned off after the edit and the deletion, so those two are in the log while the
            // record appended next is not. The new opening must drop both kinds of change and turn
            // logging on again.
            client.SetLogChanges(false);
            client.Append();
            client.Fields()[0].SetAsString("8");
            client.Post();
            client.Close();
        }
        client.Open();
        EXPECT_EQ(rows(client), fresh());
        EXPECT_EQ(client.RecordCount(), static_cast<int>(result.rows.size()));
        EXPECT_EQ(client.ChangeCount(), 0);
        EXPECT_TRUE(client.LogChanges());
    }
    TClientDataSet clone;
    clone.CloneCursor(client, true);
    // Taken while the clone and the client share the records of the last opening, the six clients.
    const std::string before = rows(clone);
    query.result = Amounts();
    // Closing and opening the client must give it new storage instead of emptying the one the
    // clone still reads.
    client.Close();
    client.Open();
    EXPECT_EQ(rows(clone), before);
    EXPECT_EQ(rows(client), fresh());
}
