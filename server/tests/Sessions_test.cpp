/*
 * Calls the server object's session and work-shift methods by name and checks the rows they leave
 * in dbo.aa_sessions and dbo.aa_worksm. Session() supplies an object with a database behind it and
 * Unconnected() one without, which separates the methods that need a database from one that does
 * not. Effects beside the tables are read from the fixture's touches, refreshes and connections.
 * The last test starts a host of its own and goes through a socket, so arguments, out values and
 * errors have to survive the wire.
 */
#include "server/tests/RightsFixture.h"

#include "os/Clock.h"
#include "remote/Connections.h"
#include "rtl/DateTime.h"
#include "rtl/Exception.h"

#include <thread>

namespace {

using rtl::Variant;

class SessionsTest : public pelmora::testing::SessionServerTest {};

TEST_F(SessionsTest, SessionIdsComeFromTheDatabase) {
    auto s = Session();
    Variant a = Call1(s, "GETSESSIONID", {});
    Variant b = Call1(s, "GETSESSIONID", {});
    // A GUID's text has 36 characters, 32 digits and 4 hyphens; the two braces make 38.
    EXPECT_EQ(a.AsString().size(), 38u) << a.AsString();
    EXPECT_EQ(a.AsString().front(), '{');
    EXPECT_NE(a, b);
    EXPECT_THROW(Call1(Unconnected(), "GETSESSIONID", {}), rtl::EOleException);
}

TEST_F(SessionsTest, RegisteredSessionsAndTheirEnd) {
    auto s = Session();
    EXPECT_EQ(s->Get("SesID_O"), Variant("")) << "empty before a registration";
    const char* id = "{11111111-2222-3333-4444-555555555555}";
    s->Call("REGSESSION", {id, "o'neil", "10.0.0.7"});
    // The same call again: it adds no row but still counts in touches and refreshes, so both reach
    // 3 while the table gets 2 rows.
    s->Call("REGSESSION", {id, "o'neil", "10.0.0.7"});
    s->Call("REGSESSION", {"{other}", "ivanov", "10.0.0.8"});
    EXPECT_EQ(s->Get("SesID_O"), Variant("{other}"));
    EXPECT_EQ(Count(std::string("select count(*) from dbo.aa_sessions where idsession = N'") + id + "'"), 1)
        << "a repeated registration leaves one row";
    EXPECT_EQ(Scalar(std::string("select loginus from dbo.aa_sessions where idsession = N'") + id + "'"),
              Variant("o'neil"));
    EXPECT_EQ(Count("select count(*) from dbo.aa_sessions where dtbegin is not null and dtend is null"), 2);
    ASSERT_EQ(touches.size(), 3u);
    EXPECT_EQ(touches[0].id, id);
    EXPECT_EQ(touches[0].address, "10.0.0.7");
    EXPECT_EQ(touches[0].login, "o'neil");
    EXPECT_EQ(refreshes, 3);

    s->Call("CloseSessionData", {id});
    EXPECT_EQ(
        Count(std::string("select count(*) from dbo.aa_sessions where dtend is not null and idsession = N'") +
              id + "'"),
        1);
    EXPECT_EQ(Count("select count(*) from dbo.aa_sessions where dtend is null"), 1) << "the other stays open";
    // Joined into the statement as text, this would close the session that is still open; taken as
    // a value it matches no id, and the call ends without an error.
    s->Call("CloseSessionData", {"' or 1=1 --"});
    EXPECT_EQ(Count("select count(*) from dbo.aa_sessions where dtend is null"), 1);
}

TEST_F(SessionsTest, ParallelRegistrationsOfOneIdLeaveOneRow) {
    auto a = Session();
    auto b = Session();
    auto run = [](const com::DispatchPtr& s, const char* login) {
        for (int i = 0; i < 20; ++i)
            s->Call("REGSESSION", {"{shared-" + std::to_string(i) + "}", login, "10.0.0.9"});
    };
    // Both threads register the same 20 ids, so 40 calls compete for 20 rows. std::thread copies
    // b, which keeps the object alive for the thread.
    std::thread other(run, b, "petrov");
    run(a, "ivanov");
    other.join();
    EXPECT_EQ(Count("select count(*) from dbo.aa_sessions"), 20);
    // Together with the total this rules out a duplicate hiding a missing id: 20 rows with 20
    // different ids means one row apiece.
    EXPECT_EQ(Count("select count(distinct idsession) from dbo.aa_sessions"), 20);
}

TEST_F(SessionsTest, RegistrationFailureLeavesTheSessionIdAndReports) {
    auto s = Session();
    Exec("drop table dbo.aa_sessions");
    EXPECT_THROW(s->Call("REGSESSION", {"{x}", "ivanov", "10.0.0.7"}), rtl::EOleException);
    // The id and the touch depend on a stored row: when the insert fails, the property keeps its
    // old value, here empty, and no touch is recorded.
    EXPECT_EQ(s->Get("SesID_O"), Variant(""));
    EXPECT_TRUE(touches.empty());
    Exec("create table dbo.aa_sessions (idsession nvarchar(64) not null, loginus nvarchar(50) null, "
         "ip nvarchar(64) null, dtbegin datetime null, dtend datetime null)");
    s->Call("REGSESSION", {"{x}", "ivanov", "10.0.0.7"});
    EXPECT_EQ(s->Get("SesID_O"), Variant("{x}")) << "the instance works on after the failure";
    EXPECT_EQ(Count("select count(*) from dbo.aa_sessions"), 1) << "no transaction left open by the failure";
}

TEST_F(SessionsTest, AddressesSwitchingOnAndOff) {
    os::FakeClock clock;
    // Installed before the call, so the line's time prefix is fixed at 18:07:09; declared after
    // the clock, it is destroyed before it.
    os::ScopedClock scoped(clock);
    clock.SetLocalDateTime(rtl::EncodeDateTime(2024, 5, 1, 18, 7, 9, 0));
    auto s = Unconnected(); // no database needed
    // Kind 0 reports an address switched off and 1 switched on; the number 2 and a text that is no
    // number add no line and raise nothing.
    struct Case {
        Variant kind;
        std::vector<std::string> lines;
    } cases[] = {
        {0, {"18:07:09 > Отключение IP 10.0.0.7"}},
        {1, {"18:07:09 > Включение IP 10.0.0.7"}},
        {2, {}},
        {"x", {}}, // failures are ignored
    };
    for (const auto& c : cases) {
        connections.clear();
        EXPECT_NO_THROW(s->Call("SendStr", {c.kind, "10.0.0.7"}));
        EXPECT_EQ(connections, c.lines) << c.kind.AsString();
    }
}

TEST_F(SessionsTest, WorkShifts) {
    auto s = Session();
    const char* shift = "{5A5A0000-0000-0000-0000-000000000001}";
    // CheckSmena answers -1 for an unknown shift, 1 for an open one and 0 for a closed one;
    // GetOpenSmena answers "{1}" when the login has no open shift.
    EXPECT_EQ(Call1(s, "CheckSmena", {shift}), Variant(-1));
    EXPECT_EQ(Call1(s, "GetOpenSmena", {"o'neil"}), Variant("{1}"));

    Variant begin;
    s->Call("RegSmena", {shift, "o'neil", com::ByRef(begin)});
    ASSERT_FALSE(begin.IsEmpty());
    Variant stored =
        Scalar(std::string("select dtwbegin from dbo.aa_worksm where idwork = N'") + shift + "'");
    // Compared without a tolerance: the caller must get exactly the start that the row holds.
    EXPECT_EQ(begin.AsDateTime().Value(), stored.AsDateTime().Value()) << "the row's start comes back";
    EXPECT_EQ(Call1(s, "CheckSmena", {shift}), Variant(1));
    EXPECT_EQ(Call1(s, "GetOpenSmena", {"o'neil"}), Variant(shift));
    EXPECT_EQ(Call1(s, "GetOpenSmena", {"ivanov"}), Variant("{1}"));

    // an existing shift, open or closed, is not registered again
    Variant again;
    s->Call("RegSmena", {shift, "ivanov", com::ByRef(again)});
    // A refusal raises no error; the out value left empty is what tells the caller that nothing
    // was registered.
    EXPECT_TRUE(again.IsEmpty());
    s->Call("CloseSmena", {shift});
    EXPECT_EQ(Call1(s, "CheckSmena", {shift}), Variant(0));
    EXPECT_EQ(Call1(s, "GetOpenSmena", {"o'neil"}), Variant("{1}"));
    s->Call("RegSmena", {shift, "ivanov", com::ByRef(again)});
    EXPECT_TRUE(again.IsEmpty());
    EXPECT_EQ(Count("select count(*) from dbo.aa_worksm"), 1);
    EXPECT_EQ(Scalar("select login from dbo.aa_worksm"), Variant("o'neil"));

    // closing an unknown shift changes nothing
    Variant closedAt = Scalar("select dtwend from dbo.aa_worksm");
    s->Call("CloseSmena", {"{unknown}"});
    s->Call("CloseSmena", {"' or 1=1 --"});
    EXPECT_EQ(Count("select count(*) from dbo.aa_worksm"), 1);
    EXPECT_EQ(Scalar("select dtwend from dbo.aa_worksm"), closedAt);
    EXPECT_EQ(Call1(s, "CheckSmena", {"' or 1=1 --"}), Variant(-1));
}

TEST_F(SessionsTest, ShiftMethodsReportDatabaseErrors) {
    auto s = Session();
    Exec("drop table dbo.aa_worksm");
    const char* shift = "{5A5A0000-0000-0000-0000-000000000002}";
    EXPECT_THROW(Call1(s, "CheckSmena", {shift}), rtl::EOleException);
    EXPECT_THROW(Call1(s, "GetOpenSmena", {"ivanov"}), rtl::EOleException);
    Variant begin;
    EXPECT_THROW(s->Call("RegSmena", {shift, "ivanov", com::ByRef(begin)}), rtl::EOleException);
    EXPECT_TRUE(begin.IsEmpty());
    EXPECT_THROW(s->Call("CloseSmena", {shift}), rtl::EOleException);
    // A failure is an error and not -1, so a caller can tell an unknown shift from a database that
    // did not answer.
    EXPECT_THROW(Call1(Unconnected(), "CheckSmena", {shift}), rtl::EOleException);
}

// The client shell's log-in as it runs over a loopback socket: a session id, the password check of a
// login holding a quote, the session row, a shift, a refused call and the end of the session.
TEST_F(SessionsTest, ShellLogInOverTheSocket) {
    // A doubled quote stands for one inside an SQL literal, so the stored login is d'artagnan and
    // the password one'for'all.
    Exec("insert into dbo.mkuser (mklog, mkpas, IDDOCTOR, NameDoc) values (N'd''artagnan', N'one''for''all', "
         "4, "
         "N'Д''Артаньян')");
    int user = Count("select id from dbo.mkuser where mklog = N'd''artagnan'");
    remote::HostOptions o;
    o.listen = {remote::Endpoint{}};
    o.installationKey = "wire-key";
    o.timerThread = false;
    remote::RemoteHost wire(o);
    wire.AddClass(pelmora::TPelmoServer::ClassInfoFor(state));
    wire.Start();
    remote::SetClientSettings({"wire-key", {}, 64u * 1024u * 1024u});
    remote::TSocketConnection con;
    con.SetPort(wire.Bound().at(0).port);
    con.SetServerName(pelmora::kPelmoProgId);
    con.Open();
    auto s = con.AppServer();
    Variant err;
    s->Call("SetConnectString", {0, com::ByRef(err)});

    Variant id = Call1(s, "GETSESSIONID", {});
    EXPECT_EQ(Call1(s, "GetUserPas", {"d'artagnan", "one'for'all"}), Variant(user));
    // Differs from the right password just in having spaces for the quotes; a mismatch gives -1
    // where a match gives the user's id.
    EXPECT_EQ(Call1(s, "GetUserPas", {"d'artagnan", "one for all"}), Variant(-1));
    EXPECT_EQ(Call1(s, "GetUserName", {"d'artagnan"}), Variant("Д'Артаньян"));
    s->Call("REGSESSION", {id, "d'artagnan", "192.168.0.5"});
    EXPECT_EQ(s->Get("SesID_O"), id);
    Variant begin;
    s->Call("RegSmena", {"{shift-wire}", "d'artagnan", com::ByRef(begin)});
    EXPECT_FALSE(begin.IsEmpty());
    EXPECT_EQ(Call1(s, "GetOpenSmena", {"d'artagnan"}), Variant("{shift-wire}"));
    Variant granted;
    // Caught by hand because the text matters too: the server's message has to arrive in the
    // client's exception. The calls after it show that the connection outlives a refused call.
    try {
        s->Call("CheckButGroup",
                {user, "{AAAA0000-0000-0000-0000-000000000001}", false, com::ByRef(granted)});
        FAIL() << "no error";
    } catch (const rtl::EOleException& e) {
        EXPECT_NE(std::string(e.what()).find("no statement to run"), std::string::npos) << e.what();
    }
    s->Call("CloseSmena", {"{shift-wire}"});
    s->Call("CloseSessionData", {id});
    EXPECT_EQ(
        Count("select count(*) from dbo.aa_sessions where dtend is not null and loginus = N'd''artagnan'"),
        1);
    EXPECT_EQ(Call1(s, "CheckSmena", {"{shift-wire}"}), Variant(0));
    con.Close();
}

} // namespace
