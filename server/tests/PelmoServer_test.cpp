/*
 * Runs the server class inside the test process and checks what a client can observe: session
 * status, provider pairs, idle release and registration. The fixture writes settings for a fresh
 * database, then starts a host that creates sessions on one shared ServerState. Most tests call
 * through a dispatch pointer as a client does; the one about prepared pairs builds TPelmoServer
 * objects directly and calls OnCreate, SetConnectString and OnDestroy itself. SetConnectString has
 * to come before calls that need the database. The activity clock and the registration marks are
 * tested without the fixture.
 */
#include "server/PelmoServer.h"
#include "server/ProviderNames.h"
#include "server/tests/ServerFixture.h"

#include "ado/TADOConnection.h"
#include "ado/TADOQuery.h"
#include "com/ComErrors.h"
#include "data/TClientDataSet.h"
#include "data/TDataSetProvider.h"
#include "os/Clock.h"
#include "remote/Connections.h"
#include "remote/RemoteHost.h"
#include "rtl/Exception.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cctype>
#include <set>

namespace {

using pelmora::TPelmoServer;
using rtl::Variant;

constexpr const char* kKey = "test-key";

class PelmoServerTest : public pelmora::testing::DataRootTest {
protected:
    // Shared by the host's sessions and by servers a test builds itself. Its session list shows
    // whether a released or idle session really left.
    std::shared_ptr<pelmora::ServerState> state = std::make_shared<pelmora::ServerState>();
    std::unique_ptr<remote::RemoteHost> host;
    // The host's own time in milliseconds, read through the callback given in SetUp. It stands
    // still until a test adds to it, and it is separate from the os clock that the activity stamps
    // use.
    std::atomic<long long> nowMs{1000000};
    std::vector<std::string> info;
    std::string dataSource;
    std::string master; // the connection string of the database

    // The order matters. The folder must exist before SaveData writes the settings, and
    // ConnectionString must be built before prSaveUserConnects stores it for the sessions. The
    // host starts last, when everything a session reads on SetConnectString is in place.
    void SetUp() override {
        DataRootTest::SetUp();
        dataSource = MakeDatabase();
        SetFolder("C:\\CORVALT\\SERVER");
        pelmora::TmkConnectData cd;
        cd.ServerName = dataSource;
        cd.UserID = "sa";
        cd.Password = "Secret1";
        cd.DataBase = "clinic";
        std::filesystem::create_directories(os::MapPath("C:\\CORVALT\\SERVER"));
        cd.SaveData();
        cd.ConnectionString = cd.BuildConnectionString();
        master = cd.ConnectionString;
        ASSERT_TRUE(cd.prSaveUserConnects());
        state->addInfo = [this](const std::string& l) { info.push_back(l); };

        remote::HostOptions o;
        o.installationKey = kKey;
        // Without a timer thread the timers run only when a test calls RunTimers, so an idle
        // session is freed at a known point and not in the middle of a check.
        o.timerThread = false;
        o.now = [this] {
            return std::chrono::steady_clock::time_point(std::chrono::milliseconds(nowMs.load()));
        };
        host = std::make_unique<remote::RemoteHost>(o);
        host->AddClass(TPelmoServer::ClassInfoFor(state));
        host->Start();
    }
    // The host goes first, so its sessions have ended before the base class takes down the data
    // root they work on.
    void TearDown() override {
        host.reset();
        DataRootTest::TearDown();
    }
    com::DispatchPtr Connect() { return host->ConnectLocal(pelmora::kPelmoProgId, kKey); }
    // The values used here are -100 before SetConnectString, 0 once the database is open and 100
    // when opening it failed.
    static int Status(const com::DispatchPtr& s) {
        Variant e;
        s->Call("getError", {com::ByRef(e)});
        return e.AsInteger();
    }
    // Calls a method of the form (name, out result). The result starts Empty, so a method that
    // leaves it alone is told apart from one that writes 0. For MakeProvider, Empty means the pair
    // was made by this call, 0 that it was there already and 1 that the name was refused.
    static Variant Make(const com::DispatchPtr& s, const std::string& method, const std::string& name) {
        Variant r;
        s->Call(method, {name, com::ByRef(r)});
        return r;
    }
};

TEST_F(PelmoServerTest, SessionOpensAndReportsItsStatus) {
    auto s = Connect();
    EXPECT_EQ(Status(s), -100);
    Variant err;
    s->Call("SetConnectString", {7, com::ByRef(err)});
    EXPECT_TRUE(err.IsEmpty());
    EXPECT_EQ(Status(s), 0);
    Variant idx;
    s->Call("getIDParam", {com::ByRef(idx)});
    EXPECT_EQ(idx, Variant(7));
    s->Call("getID_Param", {com::ByRef(idx)});
    EXPECT_EQ(idx, Variant(7));
    EXPECT_EQ(state->sessions.Count(), 1);
    for (const auto& line : info)
        EXPECT_EQ(line.find("Secret1"), std::string::npos) << "the password never shows";

    // a second client with a database that cannot be opened reads its own status
    {
        // Replaces the stored connection strings with one that points to a missing folder. Only
        // sessions that call SetConnectString afterwards read it; the first session keeps the
        // connection it has, so its status stays 0.
        pelmora::TmkConnectData cd;
        cd.LoadData();
        cd.ConnectionString =
            "Provider=SQLOLEDB.1;Data Source=" + (root / "none" / "").string() + ";Initial Catalog=missing";
        ASSERT_TRUE(cd.prSaveUserConnects());
    }
    auto t = Connect();
    t->Call("SetConnectString", {0, com::ByRef(err)});
    EXPECT_EQ(Status(t), 100);
    EXPECT_EQ(Status(s), 0);
    EXPECT_EQ(Make(t, "MakeProvider", "clExe"), Variant(0)) << "prepared pairs exist all the same";
    EXPECT_EQ(state->sessions.Count(), 2);
    // Dropping the client's last reference ends the session at once, which takes the count from 2
    // to 1.
    t.reset();
    EXPECT_EQ(state->sessions.Count(), 1) << "only the released session's item goes";
    EXPECT_EQ(Status(s), 0);
}

TEST_F(PelmoServerTest, MakeProviderResults) {
    auto s = Connect();
    Variant err;
    s->Call("SetConnectString", {0, com::ByRef(err)});
    EXPECT_EQ(Make(s, "MakeProvider", "clExe"), Variant(0));
    EXPECT_EQ(Make(s, "MakeProvider", "CLEXE"), Variant(0)) << "names compare without case";
    EXPECT_EQ(Make(s, "MakeProvider", "clEdism"), Variant(0)) << "cledism serves clEdism";
    // The first call makes the pair and leaves the result Empty; the same call repeated finds it
    // and answers 0.
    EXPECT_TRUE(Make(s, "MakeProvider", "clMyNew").IsEmpty());
    EXPECT_EQ(Make(s, "MakeProvider", "clMyNew"), Variant(0));
    EXPECT_EQ(Make(s, "MakeProvider", "bad name;"), Variant(1));
    EXPECT_TRUE(Make(s, "MakeBIGProvider", "clBig").IsEmpty());
    EXPECT_TRUE(Make(s, "MakePrividerGLOBAL", "clGlobal").IsEmpty());
    EXPECT_EQ(Make(s, "KP", "clMyNew"), Variant(0));
    EXPECT_TRUE(Make(s, "MakeProvider", "clMyNew").IsEmpty()) << "KP removed the pair";
    // KP gives 0 for a name that does not exist as well, so its result does not tell whether
    // anything was removed.
    EXPECT_EQ(Make(s, "KP", "nothingLikeThis"), Variant(0));
    EXPECT_THROW(s->Call("MakeProviderR", {"x", Variant()}), rtl::EOleException);
}

// The providers of a stored form: each dataset name of fd_dataonform gets its pair (or is found), and
// the steps go to the console's connection history.
TEST_F(PelmoServerTest, MakeNewProviderMakesTheStoredFormsDatasets) {
    std::vector<std::string> lines;
    state->addConnection = [&](const std::string& l) { lines.push_back(l); };
    auto s = Connect();
    Variant err;
    s->Call("SetConnectString", {0, com::ByRef(err)});
    {
        ado::TADOConnection db;
        db.SetConnectionString(master);
        db.Open();
        // The form {F0} gets one name without a prepared pair and one with it, so both the making
        // and the finding branch run. The {F1} row must not be picked up.
        db.Execute("insert into dbo.fd_dataonform (GUID_FORM, NameDC) values "
                   "(N'{F0}', N'clFormOne'), (N'{F0}', N'clExe'), (N'{F1}', N'clOther')");
    }
    EXPECT_TRUE(Make(s, "MakeProvider", "clFormOne").IsEmpty()) << "made now, not before";
    // Removes the pair made just above, so that MakeNewProvider has to make it again and the next
    // MakeProvider can answer 0 only because of that.
    EXPECT_EQ(Make(s, "KP", "clFormOne"), Variant(0));

    EXPECT_EQ(Make(s, "MakeNewProvider", "{F0}"), Variant(0)) << "clExe was found";
    EXPECT_EQ(Make(s, "MakeProvider", "clFormOne"), Variant(0)) << "the form's dataset has its pair";
    const std::vector<std::string> expected = {"ОТкрыли таблицу", "Новых компонентов:2",
                                               "Компонента clFormOne нету, созадем заново",
                                               "Найден Компонент clExe"};
    // std::search wants the four lines as one unbroken run. Other lines may come before or after
    // it, but not in between.
    EXPECT_TRUE(std::search(lines.begin(), lines.end(), expected.begin(), expected.end()) != lines.end())
        << "the steps in order; another form's dataset is not among them";

    // an unknown form: no rows, nothing made, the result left empty
    lines.clear();
    EXPECT_TRUE(Make(s, "MakeNewProvider", "{unknown}").IsEmpty());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Новых компонентов:0"), lines.end());
    // a form guid is a parameter, never SQL
    lines.clear();
    // Spliced into the statement, this text would match all three rows of the table. Compared as a
    // value it matches none, hence the count of 0.
    EXPECT_TRUE(Make(s, "MakeNewProvider", "' or 1=1 --").IsEmpty());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Новых компонентов:0"), lines.end());
}

TEST_F(PelmoServerTest, BatchesThroughProviders) {
    // The key has to equal the host's installationKey, and it is set before the connection opens
    // because the connection object is not given one itself.
    remote::SetClientSettings({kKey, {}, 64u * 1024u * 1024u});
    remote::TLocalConnection con;
    con.SetHost(host.get());
    con.SetServerName(pelmora::kPelmoProgId);
    con.Open();
    auto s = con.AppServer();
    Variant err;
    s->Call("SetConnectString", {0, com::ByRef(err)});
    ASSERT_EQ(Status(s), 0);

    data::TClientDataSet cmd;
    cmd.SetRemoteServer(&con);
    // A pair is a query and a provider named "ds" plus the query's name. Clients address the
    // provider, so the query clExe is reached as dsclExe.
    cmd.SetProviderName("dsclExe");
    cmd.SetCommandText("create table dbo.pets (id int not null primary key, name nvarchar(20) null);\n"
                       "insert into dbo.pets values (1, N'Барсик'), (2, N'Шарик')");
    cmd.Execute();

    // The pair must exist before the dataset opens, since dsclPets is found on the server by name.
    EXPECT_TRUE(Make(s, "MakeProvider", "clPets").IsEmpty());
    data::TClientDataSet pets;
    pets.SetRemoteServer(&con);
    pets.SetProviderName("dsclPets");
    pets.SetCommandText("select id, name from dbo.pets order by id");
    pets.Open();
    ASSERT_EQ(pets.RecordCount(), 2);
    EXPECT_EQ(pets.FieldByName("name").AsString(), "Барсик");
    pets.Edit();
    pets.FieldByName("name").SetAsString("Мурзик");
    pets.Post();
    // Post only records the change in the client's own copy; ApplyUpdates sends it to the
    // provider. The 0 passed in tolerates no errors, and the 0 returned is the number of rows that
    // failed.
    EXPECT_EQ(pets.ApplyUpdates(0), 0);

    // A second dataset on another provider reads the row back from the database. The first one
    // would show its edited copy whether or not the update arrived.
    data::TClientDataSet check;
    check.SetRemoteServer(&con);
    check.SetProviderName("dsclExe");
    check.SetCommandText("select name from dbo.pets where id = 1");
    check.Open();
    EXPECT_EQ(check.Fields()[0].AsString(), "Мурзик");
    con.Close();
}

// The prepared pairs are made on first use; what a client sees is the same as if SetConnectString had made
// them all: names listed in their places (also after some were used, removed or added in between), taken
// names refused, queries counted, batches run.
TEST_F(PelmoServerTest, PreparedPairsMadeOnFirstUseLookMadeAtOnce) {
    auto namesOf = [](TPelmoServer& s) {
        std::vector<std::string> out;
        // Held in a local so that the array outlives the loop that walks through it.
        const Variant names = s.AS_GetProviderNames();
        for (const auto& v : names.AsArray())
            out.push_back(v.AsString());
        return out;
    };
    auto lower = [](std::string t) {
        for (auto& c : t)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return t;
    };

    // What a session holds before SetConnectString: the components made at design time.
    TPelmoServer bare(state);
    // No host is involved here, so the test runs the life cycle by hand. Before SetConnectString
    // this server lists only its design-time providers, which form the head of every expected list
    // below.
    bare.OnCreate();
    const std::vector<std::string> designTime = namesOf(bare);
    std::vector<std::string> expected = designTime;
    std::set<std::string> queriesTaken, providersTaken;
    for (const auto& n : designTime)
        providersTaken.insert(lower(n));
    // Rebuilds the expected order independently of the server. Each prepared name claims two
    // names, the query's and the provider's, compared in lower case. For example clSave claims
    // "clsave" and "dsclsave" and adds "dsclSave" to the list; a later CLSAVE would find "clsave"
    // taken and add nothing.
    for (const auto& p : pelmora::PreparedProviderNames()) {
        std::string q = lower(p);
        if (bare.FindDesignDataSet(p) || queriesTaken.count(q) || providersTaken.count(q) ||
            providersTaken.count("ds" + q))
            continue; // a design-time component's name, or a repeat in other letter case
        queriesTaken.insert(q);
        providersTaken.insert("ds" + q);
        expected.push_back("ds" + p);
    }
    bare.OnDestroy();

    TPelmoServer all(state);
    all.OnCreate();
    all.SetConnectString(0);
    // Taken before the names are listed, because listing makes the pairs; the count has to include
    // those not made yet.
    std::size_t queries = all.QueryCount();
    EXPECT_EQ(namesOf(all), expected);
    EXPECT_EQ(all.QueryCount(), queries) << "listing made them, the count stays";
    all.OnDestroy();

    TPelmoServer used(state);
    used.OnCreate();
    used.SetConnectString(0);
    EXPECT_EQ(used.QueryCount(), queries);
    EXPECT_TRUE(used.HasQuery("CLSAVE")) << "a pair not made yet holds its name";
    EXPECT_EQ(used.MakeProvider("clsave"), 0);
    // The query would be called dsclSave, which is already the provider of clSave. Queries and
    // providers share one set of names, so the answer is 1.
    EXPECT_EQ(used.MakeProvider("dsclSave"), 1) << "nor may a query take the name of its provider";
    ASSERT_NE(used.FindProvider("DSCLSAVE"), nullptr);
    EXPECT_EQ(used.FindProvider("DSCLSAVE")->Name(), "dsclSave");
    ado::TADOQuery* exe = used.FindQuery("clexe");
    ASSERT_NE(exe, nullptr);
    EXPECT_EQ(exe->Name(), "clExe");
    int recs = 0;
    Variant params, owner;
    // No earlier call on this server named this pair, so the request itself has to make it. The -1
    // asks for all records, and the command text yields a single row, hence recs is 1.
    Variant packet = used.AS_GetRecords("dsqSpisDoctors", -1, recs, 0, "select 1 as a", params, owner);
    EXPECT_EQ(recs, 1) << "a pair made by its first request answers it";
    EXPECT_EQ(used.KP("PlanLech"), 0);
    EXPECT_FALSE(used.HasQuery("PlanLech"));
    EXPECT_EQ(used.FindProvider("dsPlanLech"), nullptr);
    // Called directly, MakeProvider returns -1 for a pair it has just made; through the dispatch
    // pointer the same case shows as an Empty result.
    EXPECT_TRUE(used.MakeProvider("clMadeLater") == -1);
    // PlanLech is the first prepared name, yet it returns at the end of the list, behind
    // dsclMadeLater, because the pairs that stayed keep their places. For the query count: one
    // removed, one made by name and one brought back give queries - 1 + 1 + 1, that is queries +
    // 1.
    used.SetConnectString(0); // again: only the removed pair comes back, after the others
    std::vector<std::string> later = expected;
    later.erase(std::find(later.begin(), later.end(), "dsPlanLech"));
    later.push_back("dsclMadeLater");
    later.push_back("dsPlanLech");
    EXPECT_EQ(namesOf(used), later);
    EXPECT_EQ(used.QueryCount(), queries + 1);
    used.OnDestroy();
}

TEST_F(PelmoServerTest, InterfaceIdentityAndInertMethods) {
    const auto& table = TPelmoServer::PelmoMethods();
    // Dispatch ids are part of the interface. A client bound early calls by number, so adding or
    // moving methods must leave these values as they are.
    EXPECT_EQ(table.Find("GetUserPas")->id, 301);
    EXPECT_EQ(table.Find("DOCUMCODE")->id, 335);
    EXPECT_EQ(table.Find("getIDParam")->id, 385);
    EXPECT_EQ(pelmora::PreparedProviderNames().front(), "PlanLech");
    EXPECT_EQ(pelmora::PreparedProviderNames().back(), "clDocPrognos");

    auto s = Connect();
    Variant a, b, c, d;
    // SEEME leaves its out argument untouched, so the Variant stays Empty.
    s->Call("SEEME", {com::ByRef(a)});
    EXPECT_TRUE(a.IsEmpty());
    s->Call("GetConnectString", {com::ByRef(a)});
    EXPECT_TRUE(a.IsEmpty()) << "the connection string is never sent to clients";
    s->Call("GetUserSprR", {1, com::ByRef(a), com::ByRef(b), com::ByRef(c), com::ByRef(d)});
    EXPECT_TRUE(a.IsEmpty() && b.IsEmpty() && c.IsEmpty() && d.IsEmpty());
    EXPECT_TRUE(s->Get("DOCUMCODE").IsEmpty());
    // Writing these properties is accepted and has no effect: SesID_O still reads as empty text
    // after "x" was put.
    s->Put("DOCUMCODE", 5);
    s->Put("SesID_O", "x");
    EXPECT_EQ(s->Get("SesID_O"), Variant(""));
    // a method that needs the session connection fails as a COM error before SetConnectString
    EXPECT_THROW(s->Call("GetUserPas", {"u", "p", com::ByRef(a)}), rtl::EOleException);
    Variant err;
    s->Call("SetConnectString", {0, com::ByRef(err)});
    Variant id, code;
    s->Call("GeneratorID", {"cards", com::ByRef(id)});
    // The first number drawn for this name in the fresh database.
    EXPECT_EQ(id, Variant(1));
    s->Call("GenerGUID", {com::ByRef(id)});
    // 32 hexadecimal digits, 4 hyphens and 2 braces make 38 characters.
    EXPECT_EQ(id.AsString().size(), 38u) << "a braced GUID text, as ADO gives it";
    s->Call("ReturnAge", {rtl::EncodeDate(2000, 1, 1), rtl::EncodeDate(2001, 1, 1), com::ByRef(a),
                          com::ByRef(b), com::ByRef(c)});
    // From 1 January 2000 to 1 January 2001 is exactly one year and no months, so the anniversary
    // itself already counts as a full year.
    EXPECT_EQ(a, Variant(1));
    EXPECT_EQ(b, Variant(0));
}

TEST_F(PelmoServerTest, IdleSessionsFreeThemselves) {
    // Replaces the os clock for the rest of the test, and has to be in place before the session
    // connects and takes its first stamp.
    os::FakeClock clock;
    os::ScopedClock scoped(clock);
    auto s = Connect();
    Variant err;
    s->Call("SetConnectString", {0, com::ByRef(err)});

    // Moves two clocks. The fake clock advances by the given minutes, against which idleness is
    // measured; the host's clock advances two minutes so that the session's timer falls due
    // whatever number was passed.
    auto tick = [&](int minutes) {
        clock.Advance(std::chrono::minutes(minutes));
        nowMs += 120000;
        host->RunTimers();
    };
    tick(5); // five whole minutes are not more than the default limit of five
    EXPECT_EQ(host->InstanceCount(), 1u);
    Variant dt;
    s->Call("GetSystemDT", {com::ByRef(dt)});
    // Nine minutes have passed since SetConnectString but only four since GetSystemDT, so the
    // session stays. The next two minutes make six, which is over the limit of five.
    tick(4);
    EXPECT_EQ(host->InstanceCount(), 1u) << "GetSystemDT stamped the activity";
    tick(2);
    EXPECT_EQ(host->InstanceCount(), 0u);
    EXPECT_EQ(state->sessions.Count(), 0);
    // The client still holds its pointer. Being freed by the server shows as an error on the next
    // call.
    EXPECT_THROW(Status(s), rtl::EOleException);

    {
        os::TRegistry reg(os::HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(reg.OpenKey("SOFTWARE\\CORVALT\\MAIN", true));
        // Written before the next client connects, so that the new session works with this limit.
        reg.WriteInteger("SRV_MINUTES", 0);
    }
    auto never = Connect();
    tick(600);
    EXPECT_EQ(host->InstanceCount(), 1u) << "0 means never";
    EXPECT_EQ(Status(never), -100) << "a session that has not fetched data yet is not freed early";
}

} // namespace

// The activity stamp's clock gives the local time rtl::Now gives, to the millisecond, across the seconds
// whose broken-down time it keeps; a fake clock stands in for it as for rtl::Now.
TEST(ActivityClock, GivesTheLocalTimeOfNow) {
    // The values are days with a fraction, so multiplying by 86400 gives seconds and 10.0 /
    // 86400.0 is ten seconds.
    const double start = rtl::Now().Value();
    int seconds = 0;
    // No stamp falls into second -1, so the first one already counts as a new second. The loop
    // therefore ends as soon as one change of second has been seen, which is where a kept
    // broken-down time would go stale.
    double lastSecond = -1;
    while (seconds < 2) {
        const double before = rtl::Now().Value();
        const double stamp = pelmora::ActivityNow().Value();
        const double after = rtl::Now().Value();
        // Each stamp must lie between two readings of rtl::Now. A stamp that lagged or ran ahead
        // by more than the time between those readings fails.
        ASSERT_LE(before, stamp);
        ASSERT_LE(stamp, after);
        // The small addition keeps a stamp on a whole second from being rounded down into the
        // second before it.
        const double second = std::floor(stamp * 86400.0 + 1e-6);
        if (second != lastSecond) ++seconds, lastSecond = second;
        ASSERT_LT(after - start, 10.0 / 86400.0) << "the clock stands still";
    }
    os::FakeClock clock;
    os::ScopedClock scoped(clock);
    // Fifty hours cross at least two midnights, so the date has to change as well as the time of
    // day. The fake clock stands still between the two readings, which allows an exact comparison.
    clock.Advance(std::chrono::hours(50));
    EXPECT_EQ(pelmora::ActivityNow().Value(), rtl::Now().Value());
}

TEST(PelmoRegistration, TransportMarksComeAndGoWithTheClass) {
    // The store lives in memory, so the test leaves the machine's own registrations alone.
    remote::ActivationRegistry registry(remote::MakeMemoryActivationStore());
    auto entry = pelmora::PelmoActivationEntry(remote::Endpoint{"127.0.0.1", 211, ""});
    pelmora::UpdateRegistry(true, entry, registry);
    EXPECT_TRUE(registry.Find("", pelmora::kPelmoProgId));
    EXPECT_EQ(registry.ClassValue(pelmora::kPelmoClsid, "Sockets"), std::optional<std::string>("1"));
    EXPECT_EQ(registry.ClassValue(pelmora::kPelmoClsid, "Web"), std::optional<std::string>("1"));
    // Unregistering has to take the transport marks with the class entry; otherwise values would
    // stay behind for a class that can no longer be found.
    pelmora::UpdateRegistry(false, entry, registry);
    EXPECT_FALSE(registry.Find("", pelmora::kPelmoProgId));
    EXPECT_FALSE(registry.ClassValue(pelmora::kPelmoClsid, "Sockets"));
    EXPECT_FALSE(registry.ClassValue(pelmora::kPelmoClsid, "Web"));
}

// The stock server is this server under a second class name: --register writes both classes at one
// endpoint, and a connection to the stock server's class makes a session of its own that answers the
// methods as the first does.
TEST_F(PelmoServerTest, TheStockServerIsASecondSessionOfTheSameServer) {
    // A host of its own beside the fixture's, because this test needs a real socket. Both use the
    // same ServerState.
    remote::HostOptions o;
    o.installationKey = kKey;
    o.timerThread = false;
    // Port 0 lets the system choose a free port. The real one is known only after Start, through
    // Bound().
    o.listen.push_back({"127.0.0.1", 0, ""});
    remote::RemoteHost wire(o);
    wire.AddClass(TPelmoServer::ClassInfoFor(state));
    wire.AddClass(TPelmoServer::StockClassInfoFor(state));
    wire.Start();
    remote::ActivationRegistry registry(remote::MakeMemoryActivationStore());
    // Registered with the bound endpoint, since the requested one still says port 0 and no client
    // could connect to it.
    pelmora::UpdateServerRegistry(true, wire.Bound().at(0), false, registry);
    const auto app = registry.Find("", pelmora::kPelmoProgId);
    const auto stock = registry.Find("", pelmora::kStockClsid);
    ASSERT_TRUE(app && stock);
    EXPECT_EQ(stock->progId, pelmora::kStockProgId);
    EXPECT_EQ(stock->endpoint.port, app->endpoint.port);
    EXPECT_EQ(registry.ClsidOf(pelmora::kStockProgId), std::optional<std::string>(pelmora::kStockClsid));

    remote::SetClientSettings({kKey, {}, 64u * 1024u * 1024u});
    // Each connection uses the endpoint found in the registry and its own class id, so the entries
    // themselves are tested, not just the host.
    auto first = remote::ConnectRemote(app->endpoint, pelmora::kPelmoClsid, remote::GetClientSettings());
    auto second = remote::ConnectRemote(stock->endpoint, pelmora::kStockClsid, remote::GetClientSettings());
    EXPECT_EQ(wire.InstanceCount(), 2u);
    for (auto* s : {&first, &second}) {
        Variant err;
        (*s)->Call("SetConnectString", {0, com::ByRef(err)});
        EXPECT_EQ(Status(*s), 0);
        Variant guid;
        (*s)->Call("GenerGUID", {com::ByRef(guid)});
        EXPECT_EQ(guid.AsString().size(), 38u);
    }
    // Both sessions are released while the host still runs, ahead of Stop.
    first.reset();
    second.reset();

    pelmora::UpdateServerRegistry(false, wire.Bound().at(0), false, registry);
    EXPECT_FALSE(registry.Find("", pelmora::kPelmoProgId));
    EXPECT_FALSE(registry.Find("", pelmora::kStockProgId));
    wire.Stop();
}
