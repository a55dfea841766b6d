// The real pelmora program on a temporary data root, spoken to over loopback as a module would.
#include "server/ConnectData.h"
#include "server/PelmoServer.h"
#include "server/tests/ServerFixture.h"

#include "ado/TADOConnection.h"
#include "ado/TADOQuery.h"
#include "data/TClientDataSet.h"
#include "remote/Connections.h"
#include "rtl/Exception.h"

#include "remote/Transport.h"
#include "remote/Wire.h"

#include <chrono>
#include <csignal>
#include <sstream>
#include <thread>
#include <cstdio>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>

// Handed to posix_spawn so that the program starts with the environment of the tests.
extern char** environ;

namespace {

using rtl::Variant;

// A started program: its process id and the reading end of its output. Whoever spawns it has to
// wait for the process and close the stream.
struct Child {
    pid_t pid = -1;
    FILE* out = nullptr;
};

// Starts the program with its standard output and error joined in one pipe, so a test reads both
// in the order written. Port 0 in the listen argument lets the system choose, which is why tests
// take the address from the program's own output. The extra arguments follow the fixed ones.
Child Spawn(const std::string& root, std::vector<std::string> extra = {}) {
    int fds[2];
    // EXPECT and not ASSERT, because gtest's ASSERT returns without a value and cannot stand in a
    // function that returns one.
    EXPECT_EQ(::pipe(fds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::string program = PELMORA_PROGRAM;
    std::vector<std::string> args{program, "--root", root, "--listen", "127.0.0.1:0", "--headless"};
    for (auto& a : extra)
        args.push_back(std::move(a));
    // The pointers refer to the strings in args, so args must not change from here until the spawn
    // is done. The list ends with a null pointer, as posix_spawn requires.
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    Child c;
    EXPECT_EQ(::posix_spawn(&c.pid, program.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    // The parent's copy of the writing end is closed by now. If it stayed open, the stream would
    // not end when the program exits and ReadUntil would wait forever.
    c.out = ::fdopen(fds[0], "r");
    return c;
}

// Reads the program's lines until one holds `marker`; the rest of that line, or "" at the end.
std::string ReadUntil(FILE* out, const std::string& marker, std::string* all = nullptr) {
    char buf[4096];
    while (std::fgets(buf, sizeof buf, out)) {
        std::string line(buf);
        // Collected before the search, so the text also holds the line with the marker, and the
        // whole output if the marker does not come.
        if (all) *all += line;
        auto at = line.find(marker);
        if (at != std::string::npos) {
            std::string rest = line.substr(at + marker.size());
            while (!rest.empty() && (rest.back() == '\n' || rest.back() == '\r'))
                rest.pop_back();
            return rest;
        }
    }
    return {};
}

// Waits without a limit and gives the exit code, or -1 if a signal ended the program. The tests
// read its output to the end first, since a program blocked on a full pipe would not exit.
int WaitExit(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Waits for the program's end, at most `seconds` (then it is killed, and -2 comes back).
int WaitExitWithin(pid_t pid, int seconds) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    // With WNOHANG, waitpid gives 0 while the program still runs. After a kill the second,
    // blocking waitpid collects the process so that it does not stay behind as a zombie.
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > limit) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -2;
        }
        std::this_thread::yield();
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

remote::Endpoint EndpointOf(const std::string& where) {
    remote::Endpoint at;
    at.host = where.substr(0, where.rfind(':'));
    at.port = static_cast<std::uint16_t>(std::stoi(where.substr(where.rfind(':') + 1)));
    return at;
}

class ProgramTest : public pelmora::testing::DataRootTest {
protected:
    // The settings file of an embedded database, with the modules' connection strings stored.
    pelmora::TmkConnectData Settings(const std::string& ssl = "") {
        SetFolder("C:\\CORVALT\\SERVER");
        pelmora::TmkConnectData cd;
        cd.ServerName = MakeDatabase();
        cd.UserID = "sa";
        cd.Password = "Secret1";
        cd.DataBase = "clinic";
        std::filesystem::create_directories(os::MapPath("C:\\CORVALT\\SERVER"));
        cd.SaveData();
        cd.ConnectionString = cd.BuildConnectionString();
        EXPECT_TRUE(cd.prSaveUserConnects());
        if (!ssl.empty()) {
            // the settings' SSL element as an administrator writes it
            auto file = os::MapPath(pelmora::TmkConnectData::GetSettingsFileName());
            std::ifstream in(file);
            std::stringstream text;
            text << in.rdbuf();
            std::string xml = text.str();
            // Only the content between the tags is replaced: the tail starts at the closing tag
            // and keeps it. With "<UseSSL>True</UseSSL>" the element becomes
            // "<SSL><UseSSL>True</UseSSL></SSL>".
            auto at = xml.find("<SSL>");
            auto end = xml.find("</SSL>");
            EXPECT_NE(at, std::string::npos);
            xml = xml.substr(0, at) + "<SSL>" + ssl + xml.substr(end);
            // The temporary stream closes at the end of this statement, so the file is complete
            // before the program is started.
            std::ofstream(file, std::ios::trunc) << xml;
        }
        return cd;
    }
    // The tests call this after the program has announced its address. A file that cannot be read
    // gives an empty key.
    std::string Key() {
        std::string key;
        std::ifstream(os::MapPath("C:\\CORVALT\\SERVER\\install.key")) >> key;
        return key;
    }
};

TEST_F(ProgramTest, ServesSessionsOverLoopbackAndStopsOnSigterm) {
    SetFolder("C:\\CORVALT\\SERVER");
    pelmora::TmkConnectData cd;
    cd.ServerName = MakeDatabase();
    cd.UserID = "sa";
    cd.Password = "Secret1";
    cd.DataBase = "clinic";
    std::filesystem::create_directories(os::MapPath("C:\\CORVALT\\SERVER"));
    cd.SaveData();
    cd.ConnectionString = cd.BuildConnectionString();
    ASSERT_TRUE(cd.prSaveUserConnects());

    Child server = Spawn(root.string());
    std::string startLines;
    // Reading stops at the address, so startLines holds what was printed up to then; the
    // connection check below must therefore appear before the program listens.
    std::string where = ReadUntil(server.out, "pelmora listens on ", &startLines);
    ASSERT_FALSE(where.empty()) << startLines;
    EXPECT_NE(startLines.find("Готов clinic"), std::string::npos) << "the console's connection check";
    remote::Endpoint at;
    at.host = where.substr(0, where.rfind(':'));
    at.port = static_cast<std::uint16_t>(std::stoi(where.substr(where.rfind(':') + 1)));

    std::string key;
    std::ifstream(os::MapPath("C:\\CORVALT\\SERVER\\install.key")) >> key;
    remote::ClientSettings settings;
    settings.installationKey = key;
    {
        // One client names the class by its program id and the other by its class id; both must
        // reach the same server.
        auto a = remote::ConnectRemote(at, pelmora::kPelmoProgId, settings);
        auto b = remote::ConnectRemote(at, pelmora::kPelmoClsid, settings);
        Variant e, r;
        a->Call("getError", {com::ByRef(e)});
        EXPECT_EQ(e, Variant(-100));
        a->Call("SetConnectString", {0, com::ByRef(e)});
        a->Call("getError", {com::ByRef(e)});
        EXPECT_EQ(e, Variant(0));
        b->Call("getError", {com::ByRef(e)});
        EXPECT_EQ(e, Variant(-100)) << "each client has its own session";
        a->Call("MakeProvider", {"clExe", com::ByRef(r)});
        EXPECT_EQ(r, Variant(0));
        a->Call("GetSystemDT", {com::ByRef(r)});
        EXPECT_FALSE(r.IsEmpty());

        // a module's road of a query: a batch through dsclExe, rows back, updates applied
        remote::SetClientSettings(settings);
        remote::TSocketConnection con;
        con.SetHost(at.host);
        con.SetPort(at.port);
        con.SetServerName(pelmora::kPelmoProgId);
        con.Open();
        con.AppServer()->Call("SetConnectString", {0, com::ByRef(e)});
        data::TClientDataSet exe;
        exe.SetRemoteServer(&con);
        exe.SetProviderName("dsclExe");
        exe.SetCommandText("create table dbo.visits (id int not null primary key, note nvarchar(20) null);\n"
                           "insert into dbo.visits values (1, N'осмотр'), (2, N'прививка')");
        exe.Execute();
        exe.SetCommandText("select id, note from dbo.visits order by id");
        exe.Open();
        ASSERT_EQ(exe.RecordCount(), 2);
        // The rows came ordered by id, so the current row after Open is the one with id 1, which
        // the last query reads back.
        exe.Edit();
        exe.FieldByName("note").SetAsString("повтор");
        exe.Post();
        EXPECT_EQ(exe.ApplyUpdates(0), 0);
        // Closed so that the next Open fetches from the server with the new command text and does
        // not show the edited rows still held.
        exe.Close();
        exe.SetCommandText("select note from dbo.visits where id = 1");
        exe.Open();
        EXPECT_EQ(exe.Fields()[0].AsString(), "повтор");
        con.Close();

        // Only this new attempt uses the changed key; the connections made above took the settings
        // before.
        settings.installationKey = "wrong";
        EXPECT_THROW(remote::ConnectRemote(at, pelmora::kPelmoProgId, settings), rtl::EOleException);
    }

    // sessions the shell registered; the program's end marks them ended
    auto openSessions = [&cd] {
        // Opens its own connection to the database on each call, so it also works after the
        // program has ended.
        ado::TADOQuery q;
        q.SetConnectionString(cd.ConnectionString);
        q.SQL().SetText("select count(*) from dbo.aa_sessions where dtend is null");
        q.Open();
        return q.Fields()[0].AsInteger();
    };
    {
        ado::TADOConnection c;
        c.SetConnectionString(cd.ConnectionString);
        c.Open();
        // The rows are written straight to the table and belong to no connected client, so closing
        // them must depend on the table and not on the sessions the program holds.
        c.Execute(
            "insert into dbo.aa_sessions (idsession, loginus, ip, dtbegin) values "
            "(N'{S1}', N'anna', N'127.0.0.1', getdate()), (N'{S2}', N'boris', N'127.0.0.1', getdate())");
    }
    ASSERT_EQ(openSessions(), 2);

    // Uses the same data root as the running program, which is what makes it a second copy.
    Child second = Spawn(root.string());
    std::string text;
    // The marker is a character not expected in the output, so this reads to the end of the stream
    // and collects everything.
    ReadUntil(second.out, "\x01", &text);
    EXPECT_EQ(WaitExit(second.pid), 1);
    EXPECT_NE(text.find("already running"), std::string::npos) << text;
    std::fclose(second.out);
    EXPECT_EQ(openSessions(), 2) << "the refused copy ends without the closing step";

    ::kill(server.pid, SIGTERM);
    std::string rest;
    ReadUntil(server.out, "\x01", &rest);
    EXPECT_EQ(WaitExit(server.pid), 0);
    // The text read after the signal shows an orderly stop, together with exit code 0; an
    // unhandled SIGTERM would have given -1.
    EXPECT_NE(rest.find("pelmora stops"), std::string::npos) << rest;
    std::fclose(server.out);
    EXPECT_EQ(openSessions(), 0) << "the second copy left them open; the first one's end closed them";
}

TEST_F(ProgramTest, SigtermStopsTheProgramWhateverItsSessionsRunAndCommitsNothingHalfDone) {
    auto cd = Settings();
    {
        ado::TADOConnection c;
        c.SetConnectionString(cd.ConnectionString);
        c.Open();
        c.Execute("create table dbo.visits (id int not null primary key); create table dbo.marks (id int)");
    }
    Child server = Spawn(root.string());
    std::string startLines;
    std::string where = ReadUntil(server.out, "pelmora listens on ", &startLines);
    ASSERT_FALSE(where.empty()) << startLines;
    remote::ClientSettings settings;
    settings.installationKey = Key();
    remote::SetClientSettings(settings);
    auto at = EndpointOf(where);
    remote::TSocketConnection con;
    con.SetHost(at.host);
    con.SetPort(at.port);
    con.SetServerName(pelmora::kPelmoProgId);
    con.Open();
    Variant e;
    con.AppServer()->Call("SetConnectString", {0, com::ByRef(e)});
    // a batch that never ends, holding a write transaction: it marks its start first
    std::thread runaway([&con] {
        // Runs in a thread of its own because Execute does not come back while the batch loops;
        // the main thread has to stay free to send the signal.
        data::TClientDataSet exe;
        exe.SetRemoteServer(&con);
        exe.SetProviderName("dsclExe");
        // The insert into marks stands before the transaction and is committed by itself, so
        // another connection can see it. The visits row stays uncommitted while the loop runs.
        exe.SetCommandText("insert into dbo.marks values (1);\n"
                           "begin tran insert into dbo.visits values (1);\n"
                           "declare @i int = 0; while 1 = 1 set @i = @i + 1");
        // The call is expected to fail when the program stops. An exception that left the thread
        // function would end the whole test process.
        try {
            exe.Execute();
        } catch (const std::exception&) {
        }
    });
    auto count = [&cd](const char* table) {
        ado::TADOQuery q;
        q.SetConnectionString(cd.ConnectionString);
        q.SQL().SetText(std::string("select count(*) from dbo.") + table);
        q.Open();
        return q.Fields()[0].AsInteger();
    };
    // Waits up to 20 seconds for the marks row. A signal sent before the batch is running would
    // not test the cancelling at all.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (count("marks") == 0 && std::chrono::steady_clock::now() < limit)
        std::this_thread::yield();
    ASSERT_EQ(count("marks"), 1);
    ::kill(server.pid, SIGTERM);
    // within a few seconds; the guard only keeps a hanging program from holding up the tests
    EXPECT_EQ(WaitExitWithin(server.pid, 20), 0);
    // Can only return once the stopped program has ended the call, so it comes after the wait for
    // the exit.
    runaway.join();
    std::string rest;
    ReadUntil(server.out, "\x01", &rest);
    std::fclose(server.out);
    EXPECT_NE(rest.find("the call is cancelled"), std::string::npos) << rest;
    EXPECT_EQ(count("visits"), 0) << "the cancelled transaction is rolled back";
}

TEST_F(ProgramTest, TlsFromTheSettingsServesBeyondLoopbackAndNoPeerEndsIt) {
    const auto dir = root / "tls";
    std::filesystem::create_directories(dir);
    const std::string cert = (dir / "c.pem").string(), key = (dir / "k.pem").string();
    const std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=localhost "
                             "-addext subjectAltName=DNS:localhost,IP:127.0.0.1 -keyout " +
                             key + " -out " + cert + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(make.c_str()), 0);
    // the settings switch TLS on; the certificate and key come from the command line
    Settings("<UseSSL>True</UseSSL>");
    Child server = Spawn(root.string(), {"--listen", "0.0.0.0:0", "--tls-cert", cert, "--tls-key", key});
    std::string startLines;
    std::string where = ReadUntil(server.out, "pelmora listens on ", &startLines);
    ASSERT_FALSE(where.empty()) << startLines;
    auto at = EndpointOf(where);
    at.host = "127.0.0.1";
    remote::ClientSettings settings;
    settings.installationKey = Key();
    // peers that reset the connection after their Hello, or go silent: the program serves on
    for (int i = 0; i < 10; ++i) {
        remote::TlsContext tls(remote::TlsOptions{true, "", "", "", false, ""}, false);
        auto stream = remote::Connect(at, &tls);
        // Sends a Hello with a wrong key over TLS and shuts down without reading the answer, so
        // the server may find the peer gone while it replies.
        remote::WriteFrame(*stream, remote::wire::EncodeHello({remote::wire::kVersion, "wrong",
                                                               pelmora::kPelmoProgId}));
        stream->Shutdown();
    }
    EXPECT_THROW(remote::ConnectRemote(at, pelmora::kPelmoProgId, settings), rtl::EOleException)
        << "a plain client of a TLS server";
    settings.tls.enabled = true;
    // The certificate signed itself, so it also serves as the authority the client checks it
    // against.
    settings.tls.caFile = cert;
    auto a = remote::ConnectRemote(at, pelmora::kPelmoProgId, settings);
    Variant e;
    a->Call("SetConnectString", {0, com::ByRef(e)});
    a->Call("getError", {com::ByRef(e)});
    EXPECT_EQ(e, Variant(0));
    a.reset();
    ::kill(server.pid, SIGTERM);
    EXPECT_EQ(WaitExitWithin(server.pid, 20), 0);
    std::fclose(server.out);
}

} // namespace

namespace {

// The folder is set but SaveData is not called, so there is no settings file. The program must
// give up with code 1 and name the file it wanted.
TEST_F(ProgramTest, WithoutItsSettingsTheProgramDoesNotStart) {
    SetFolder("C:\\CORVALT\\SERVER");
    Child server = Spawn(root.string());
    std::string text;
    ReadUntil(server.out, "\x01", &text);
    EXPECT_EQ(WaitExit(server.pid), 1);
    EXPECT_NE(text.find("CorvaltSet.xml"), std::string::npos) << text;
    std::fclose(server.out);
    // The refusal comes before the console log is opened, so a failed start leaves no log behind.
    EXPECT_FALSE(std::filesystem::exists(os::MapPath("C:\\CORVALT\\SERVER\\console.log")));
}

} // namespace
