// The server console on a temporary data root with the embedded database, driven on the fake clock
// and through scripted dialogs.
#include "server/Backup.h"
#include "server/Console.h"
#include "server/ScriptRunner.h"
#include "server/SessionHooks.h"
#include "server/tests/ServerFixture.h"

#include "ado/TADOConnection.h"
#include "ado/TADOQuery.h"
#include "os/Clock.h"
#include "os/EventLoop.h"
#include "vcl/Dialogs.h"

#include <fstream>
#include <sstream>
#include <thread>

namespace {

using pelmora::TForm1;

// Fixture that gives each test its own database, fake clock and console. SetUp prepares the data
// but does not build the console; a test calls Start() for that, so it can change the registry
// first. Tests then act on the console or on the shared state, move time with the clock, and
// compare the panes, the printed lines and the session rows.
class ConsoleTest : public pelmora::testing::DataRootTest {
protected:
    std::unique_ptr<os::FakeClock> clock;
    std::unique_ptr<os::ScopedClock> scopedClock;
    // Shared with the console through ConsoleOptions, so a line sent through this pointer appears
    // in the console's panes.
    std::shared_ptr<pelmora::ServerState> state = std::make_shared<pelmora::ServerState>();
    std::vector<std::string> output;
    // Counts the calls of the endSessions callback, so a test can tell one call from none or two.
    int sessionsEnded = 0;
    std::unique_ptr<TForm1> console;
    std::string master;

    // The clock is replaced before anything else is built, so the time stamps expected below can
    // be exact: every test starts at 2024-03-10 09:00:00.
    void SetUp() override {
        DataRootTest::SetUp();
        clock = std::make_unique<os::FakeClock>(os::FakeClock::LocalTime(2024, 3, 10, 9, 0, 0));
        scopedClock = std::make_unique<os::ScopedClock>(*clock);
        SetFolder("C:\\CORVALT\\SERVER");
        pelmora::TmkConnectData cd;
        cd.ServerName = MakeDatabase();
        cd.UserID = "sa";
        cd.Password = "Secret1";
        cd.DataBase = "clinic";
        std::filesystem::create_directories(os::MapPath("C:\\CORVALT\\SERVER"));
        cd.SaveData();
        // The helpers below open their own connections with this string, so they work whatever
        // state the console's connection is in.
        master = cd.BuildConnectionString();
        // Two rows have no dtend and count as open sessions; clara's has ended and must stay out
        // of the console's list.
        Sql("insert into dbo.aa_sessions (idsession, loginus, ip, dtbegin, dtend) values "
            "(N'{A}', N'anna', N'10.0.0.5', '20240309 08:00', NULL), "
            "(N'{B}', N'boris', N'10.0.0.6', '20240309 09:00', NULL), "
            "(N'{C}', N'clara', N'10.0.0.7', '20240308 09:00', '20240308 18:00')");
    }
    // The order matters. The console goes first, while the fake clock it was built under is still
    // installed. Pumping the loop then handles what is still queued, and ClearQuit removes a quit
    // request that would otherwise reach the next test through the shared main loop.
    void TearDown() override {
        console.reset();
        os::EventLoop::Main().ProcessMessages();
        os::EventLoop::Main().ClearQuit();
        scopedClock.reset();
        clock.reset();
        DataRootTest::TearDown();
    }

    int Sql(const std::string& batch) {
        ado::TADOConnection c;
        c.SetConnectionString(master);
        c.Open();
        return c.Execute(batch);
    }
    int OpenRows() {
        ado::TADOQuery q;
        q.SetConnectionString(master);
        q.SQL().SetText("select count(*) as n from dbo.aa_sessions where dtend is null");
        q.Open();
        return q.Fields()[0].AsInteger();
    }

    // Builds the console the way the tests expect it: construct, read the data folders, then load
    // the open sessions. The registry has to be set up before this call to have an effect on the
    // folders.
    void Start() {
        pelmora::ConsoleOptions o;
        o.state = state;
        // The callbacks capture the fixture, so the console must not outlive it; TearDown resets
        // it.
        o.output = [this](const std::string& line) { output.push_back(line); };
        o.programFile = "/opt/corvalt/bin/pelmora";
        o.programArguments = {"--root", root.string()};
        o.endSessions = [this] { ++sessionsEnded; };
        console = std::make_unique<TForm1>(nullptr, o);
        console->ReadDataFolders();
        console->LoadOpenSessions();
    }
    // Matches part of a line, so a time stamp or other prefix in the output does not matter.
    bool Printed(const std::string& part) const {
        for (const auto& l : output)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> Listed() const { return console->LB1->Items().ToVector(); }
};

TEST_F(ConsoleTest, StartListsOpenSessionsAndChecksTheConnection) {
    Start();
    EXPECT_EQ(console->Caption(), "Сервер Приложение \"КОРВАЛТ\"");
    EXPECT_EQ(console->Height(), 250);
    // Anna and boris; clara's row has a dtend. Boris began at 09:00 and anna at 08:00, so he comes
    // first.
    EXPECT_EQ(console->admyTest().RecordCount(), 2);
    EXPECT_EQ(console->admyTest().FieldByName("loginus").AsString(), "boris") << "newest first";
    EXPECT_EQ(console->PaneText(TForm1::paneSql), "Готов clinic");
    EXPECT_EQ(console->SqlImage(), 0);
    // A passed check leaves 38 characters here, a failed one the seven of {FFFFF}, so the length
    // alone tells them apart.
    ASSERT_EQ(console->LastSqlCheck.size(), 38u) << console->LastSqlCheck;
    ASSERT_EQ(console->Memo2->Lines().Count(), 1);
    EXPECT_EQ(console->Memo2->Lines()[0], console->LastSqlCheck);
    EXPECT_TRUE(Printed("Готов clinic"));
    // With no registry values written, the folder falls back to this default, and it has to exist
    // after Start although the fixture never creates it.
    EXPECT_EQ(console->DataFileFolder, "C:\\CORVALT\\DATAFILES");
    EXPECT_TRUE(os::DirectoryExists("C:\\CORVALT\\DATAFILES"));
    EXPECT_FALSE(console->UseFTP);
}

// FTPDir is taken as written, while the empty GLOBAL_FTPDir counts as not set and gives the
// default folder. The inner block closes the registry key before the console reads it.
TEST_F(ConsoleTest, DataFoldersFromTheRegistry) {
    {
        os::TRegistry reg(os::HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(reg.OpenKey("SOFTWARE\\CORVALT\\MAIN", true));
        reg.WriteString("FTPDir", "D:\\FILES");
        reg.WriteString("GLOBAL_FTPDir", "");
        reg.WriteBool("useFTP", true);
    }
    Start();
    EXPECT_EQ(console->DataFileFolder, "D:\\FILES");
    EXPECT_EQ(console->GlobalDataFileFolder, "C:\\CORVALT\\DATAFILES");
    EXPECT_TRUE(os::DirectoryExists("D:\\FILES"));
    EXPECT_TRUE(console->UseFTP);
}

TEST_F(ConsoleTest, AFailedConnectionCheckShowsAnError) {
    Start();
    // Start has already passed one check, so the pane, the image and LastSqlCheck must all change
    // from their good values. The failure is shown in the window and does not leave
    // CheckSqlConnection as an exception.
    console->adoutConn().SetConnectionString("Data Source=" + (root / "missing" / "").string() +
                                             ";Initial Catalog=nothing");
    console->CheckSqlConnection();
    EXPECT_EQ(console->PaneText(TForm1::paneSql), "Ошибка");
    EXPECT_EQ(console->SqlImage(), 1);
    EXPECT_EQ(console->LastSqlCheck, "{FFFFF}");
}

TEST_F(ConsoleTest, EventAndInformationLinesFromAnyThread) {
    Start();
    state->Event("Найден Компонент clExe");
    std::thread worker([this] {
        state->Info("Подключаемся...");
        state->Event("Новых компонентов:2");
    });
    // Joining first makes sure both worker lines have been sent; pumping the main loop then lets
    // them reach the panes before they are read.
    worker.join();
    os::EventLoop::Main().ProcessMessages();
    ASSERT_EQ(console->Memo3->Lines().Count(), 2);
    EXPECT_EQ(console->Memo3->Lines()[0], "20240310 09:00:00 > Новых компонентов:2") << "newest on top";
    EXPECT_EQ(console->Memo3->Lines()[1], "20240310 09:00:00 > Найден Компонент clExe");
    ASSERT_EQ(console->Memo1->Lines().Count(), 1);
    EXPECT_EQ(console->Memo1->Lines()[0], "Подключаемся...");
    // The printed copy of an information line carries a time stamp, the line in Memo1 does not.
    EXPECT_TRUE(Printed("20240310 09:00:00 > Подключаемся..."));
    // the log holds the same lines, newest first, written within a second
    clock->AdvanceMs(1000);
    std::ifstream log(os::MapPath("C:\\CORVALT\\SERVER\\console.log"));
    std::string first;
    std::getline(log, first);
    EXPECT_NE(first.find("Новых компонентов:2"), std::string::npos) << first;
    state->clearInfo();
    os::EventLoop::Main().ProcessMessages();
    EXPECT_EQ(console->Memo1->Lines().Count(), 0);
    // the failure dumps go to the end of the history, connection lines to their own pane
    state->EventAtEnd("======= ERR ========");
    state->ConnectionLine("127.0.0.1 connected");
    // The two earlier events hold places 0 and 1, so a line added at the end gets index 2. Its
    // stamp is 09:00:01 because the clock was moved one second for the log.
    EXPECT_EQ(console->Memo3->Lines()[2], "20240310 09:00:01 > ======= ERR ========");
    EXPECT_EQ(console->Memo2->Lines().ToVector().back(), "127.0.0.1 connected");
}

TEST_F(ConsoleTest, PanesKeepTheNewestLines) {
    Start();
    // Five lines more than the 500 a pane keeps. Events are added on top and lose the bottom ones,
    // leaving e504 down to e5; information lines are added below and lose the top ones, so i5
    // becomes the first.
    for (int i = 0; i < 505; ++i) {
        state->Event("e" + std::to_string(i));
        state->Info("i" + std::to_string(i));
    }
    ASSERT_EQ(console->Memo3->Lines().Count(), 500);
    EXPECT_EQ(console->Memo3->Lines()[0], "20240310 09:00:00 > e504");
    EXPECT_EQ(console->Memo3->Lines()[499], "20240310 09:00:00 > e5");
    ASSERT_EQ(console->Memo1->Lines().Count(), 500);
    EXPECT_EQ(console->Memo1->Lines()[0], "i5");
}

// The list box is rebuilt on a 10 second tick and keeps sessions by the age of their last report:
// 10 s is still listed, 15 s is not. Reports fall between the ticks on purpose, so that the two
// ages can be told apart.
TEST_F(ConsoleTest, LiveSessionListOnTheTimer) {
    Start();
    console->TouchSession("{1}", "10.0.0.5", "anna");
    clock->AdvanceMs(10000); // tick at 10 s: anna reported 10 s ago is still listed
    EXPECT_EQ(Listed(), (std::vector<std::string>{"anna (10.0.0.5)"}));
    clock->AdvanceMs(5000);
    console->TouchSession("{2}", "10.0.0.6", "boris");
    console->TouchSession("{1}", "10.0.0.5", "anna"); // a second report of anna moves her last time only
    clock->AdvanceMs(1000);
    // At 16 s no new tick has come, so this reads the collected sessions directly. Anna was
    // reported at 0 s and 15 s, which makes her first time earlier than her last; boris has one
    // report and would fail this comparison.
    auto live = console->LiveSessions();
    ASSERT_EQ(live.size(), 2u);
    EXPECT_LT(live[0].first, live[0].last);
    clock->AdvanceMs(4000); // tick at 20 s
    EXPECT_EQ(Listed(), (std::vector<std::string>{"anna (10.0.0.5)", "boris (10.0.0.6)"}));
    console->TouchSession("{2}", "10.0.0.6", "boris");
    clock->AdvanceMs(10000); // tick at 30 s: anna is stale (15 s), boris is not (10 s)
    EXPECT_EQ(Listed(), (std::vector<std::string>{"boris (10.0.0.6)"}));
    clock->AdvanceMs(10000); // 40 s: no reports for 20 s, the list is emptied
    EXPECT_TRUE(Listed().empty());
    // A session that is still connecting is not listed by name; it only adds a count under the
    // line that says there are no sessions.
    state->sessions.Add(pelmora::kStatusConnecting, false);
    clock->AdvanceMs(10000);
    EXPECT_EQ(Listed(), (std::vector<std::string>{"Сессий нет!", "В стадии подключения: 1"}));
}

TEST_F(ConsoleTest, SessionMethodsReportThroughTheirHooks) {
    Start();
    // Called from another thread, as the hooks have to work off the main thread; the results are
    // checked only after the join and a pump of the main loop.
    std::thread worker([] {
        auto hooks = pelmora::GetSessionHooks();
        hooks.touchSession("{9}", "10.0.0.9", "dora");
        hooks.connection("09:00:00 Подключился 10.0.0.9");
        hooks.event("=>ГОТОВ");
    });
    worker.join();
    Sql("insert into dbo.aa_sessions (idsession, loginus, ip, dtbegin) values (N'{D}', N'dora', N'10.0.0.9', "
        "'20240310 09:00')");
    pelmora::GetSessionHooks().refreshSessions();
    os::EventLoop::Main().ProcessMessages();
    // The two open rows of SetUp and dora's new one, which is open because its insert leaves dtend
    // out.
    EXPECT_EQ(console->admyTest().RecordCount(), 3);
    EXPECT_EQ(console->Memo2->Lines().ToVector().back(), "09:00:00 Подключился 10.0.0.9");
    EXPECT_EQ(console->Memo3->Lines()[0], "20240310 09:00:00 > =>ГОТОВ");
    clock->AdvanceMs(10000);
    EXPECT_EQ(Listed(), (std::vector<std::string>{"dora (10.0.0.9)"}));
    console.reset();
    // The hooks are reached through a global function, so one left set after the console is gone
    // would call into a destroyed object.
    EXPECT_FALSE(pelmora::GetSessionHooks().touchSession) << "the hooks end with the console";
}

TEST_F(ConsoleTest, ConnectionCountInTheStatusBar) {
    Start();
    {
        // connectionCount is shared state and is written under its lock. The block ends the guard
        // before ShowConnectionCount runs, so the lock is free when the console reads the count.
        std::lock_guard guard(state->lock);
        state->connectionCount = 3;
    }
    console->ShowConnectionCount();
    EXPECT_EQ(console->PaneText(TForm1::paneConnections), "Число соединений:3");
    EXPECT_EQ(console->RzMeter1->Position(), 3);
    EXPECT_TRUE(Printed("Число соединений:3"));
}

TEST_F(ConsoleTest, ClosingEndsTheSessionsAndMarksThemEnded) {
    Start();
    ASSERT_EQ(OpenRows(), 2);
    // Closing does two things: it calls endSessions once and fills dtend in the rows still open,
    // taking the count from 2 to 0.
    console->Close();
    EXPECT_EQ(sessionsEnded, 1);
    EXPECT_EQ(OpenRows(), 0);
}

TEST_F(ConsoleTest, AutostartItemWritesAndRemovesTheUnit) {
    Start();
    // Points at a home folder under the test's data root, and the test reads the files the menu
    // item writes there.
    pelmora::TAutoStart autostart(os::DataRoot() / "home");
    EXPECT_FALSE(console->AutoStartItem->Checked()) << "read back: no unit yet";
    console->AutoStartItem->Click();
    EXPECT_TRUE(console->AutoStartItem->Checked());
    ASSERT_TRUE(autostart.Enabled());
    std::ifstream in(autostart.UnitFile());
    std::stringstream text;
    text << in.rdbuf();
    // The command line is programFile and programArguments from Start, each in its own quotes.
    EXPECT_NE(
        text.str().find("ExecStart=\"/opt/corvalt/bin/pelmora\" \"--root\" \"" + root.string() + "\"\n"),
        std::string::npos)
        << text.str();
    // The link target is relative: the link lies in a folder one level below the unit file, hence
    // the leading two dots.
    EXPECT_EQ(std::filesystem::read_symlink(autostart.WantsLink()),
              std::filesystem::path("../MKPLMServer.service"));
    console->AutoStartItem->Click();
    EXPECT_FALSE(autostart.Enabled());
    EXPECT_FALSE(std::filesystem::exists(autostart.UnitFile()));
    console->AutoStartItem->Click();
    EXPECT_TRUE(autostart.Enabled()) << "checking again writes the unit again";
}

TEST(AutoStartUnit, QuotesTheCommandLine) {
    // Inside the quotes a percent sign and a dollar sign are doubled and a quote gets a backslash,
    // so systemd passes the argument on unchanged instead of expanding it.
    std::string text = pelmora::TAutoStart::UnitText("/opt/a b/pelmora", {"--root", "/srv/100%\"x\"$HOME"});
    EXPECT_NE(text.find("ExecStart=\"/opt/a b/pelmora\" \"--root\" \"/srv/100%%\\\"x\\\"$$HOME\"\n"),
              std::string::npos)
        << text;
    // A unit file is read line by line, so a line break in an argument would start a new
    // directive. Such an argument is refused with an exception, not escaped.
    EXPECT_THROW(pelmora::TAutoStart::UnitText("/opt/pelmora", {"a\nExecStartPre=/bin/rm"}), rtl::Exception);
}

TEST_F(ConsoleTest, ScriptRunnerWindowFromTheMenu) {
    Start();
    vcl::TDialogScript script;
    std::string caption;
    // Starts as true so that the check below also fails if the handler never runs.
    bool connected = true;
    // The handler runs while the window is open, inside the Click further down, and has to set a
    // modal result to let that Click return.
    script.OnModal("fmScripts", [&](vcl::TCustomForm& f) {
        caption = f.Caption();
        connected = console->adoutConn().Connected();
        auto* frame = dynamic_cast<pelmora::Tfr_exscripts*>(f.FindComponent("fr_exscripts"));
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->AD1().ConnectionString(), console->GetMasterConnectionString());
        f.SetModalResult(vcl::mrCancel);
    });
    console->ScriptItem->Click();
    EXPECT_EQ(caption, "Запуск скриптов");
    EXPECT_FALSE(connected) << "the console's connection is closed while the window is open";
    EXPECT_TRUE(console->adoutConn().Connected());
    EXPECT_TRUE(console->TimerStopped()) << "the live-session list is no longer refreshed";
    EXPECT_EQ(script.Problems(), "");
}

TEST_F(ConsoleTest, BackupWindowFromTheMenuBacksUpTheDatabase) {
    Start();
    vcl::TDialogScript script;
    script.OnModal("fmWorkBD", [&](vcl::TCustomForm& f) {
        EXPECT_EQ(f.Caption(), "Управление БД ");
        auto* frame = dynamic_cast<pelmora::Tfr_workBD*>(f.FindComponent("fr_workBD"));
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->cxTextEdit1->Text(), "clinic");
        EXPECT_EQ(frame->cxTextEdit2->Text(), "C:\\CORVALT\\SERVER\\");
        frame->cxButton1->Click();
        EXPECT_EQ(frame->cxButton1->Caption(), "Готово");
        // The same button backs up on the first click and closes the window on the second, once
        // its caption has changed, so this handler sets no modal result.
        frame->cxButton1->Click(); // closes the window
    });
    console->BackupItem->Click();
    EXPECT_TRUE(std::filesystem::is_regular_file(os::MapPath("C:\\CORVALT\\SERVER\\clinic.bcd")));
    EXPECT_TRUE(console->TimerStopped());
    EXPECT_EQ(script.Problems(), "");
}

// Goes through the window twice: first to make a backup, then, after the data has been changed, to
// restore it. The restore ends the program by itself, and a later Close must leave the session
// rows alone.
TEST_F(ConsoleTest, RestoreFromTheBackupWindowEndsTheProgramWithoutTheClosingStep) {
    Start();
    vcl::TDialogScript script;
    script.OnModal("fmWorkBD", [&](vcl::TCustomForm& f) {
        auto* frame = dynamic_cast<pelmora::Tfr_workBD*>(f.FindComponent("fr_workBD"));
        frame->cxButton1->Click();
        f.SetModalResult(vcl::mrOk);
    });
    console->BackupItem->Click();
    // Changes all three rows after the backup, so any row still holding this name would show that
    // the restore did not bring the old data back.
    Sql("update dbo.aa_sessions set loginus = N'changed'");
    script.OnModal("fmWorkBD", [&](vcl::TCustomForm& f) {
        auto* frame = dynamic_cast<pelmora::Tfr_workBD*>(f.FindComponent("fr_workBD"));
        frame->cxButton2->Click();
        EXPECT_FALSE(frame->cxButton1->Visible());
    });
    console->BackupItem->Click();
    EXPECT_EQ(sessionsEnded, 1);
    EXPECT_TRUE(vcl::Application->Terminated());
    // The restore has asked the main loop to quit; the request is cleared so the rest of the test
    // can go on.
    os::EventLoop::Main().ClearQuit();
    ado::TADOQuery q;
    q.SetConnectionString(master);
    q.SQL().SetText("select count(*) from dbo.aa_sessions where loginus = N'changed'");
    q.Open();
    EXPECT_EQ(q.Fields()[0].AsInteger(), 0) << "the database came back from the backup";
    // In the ordinary closing test this call brings the open rows to 0. After a restore it must
    // leave both open.
    console->Close();
    EXPECT_EQ(OpenRows(), 2) << "a restore ends the program without marking the sessions";
    EXPECT_EQ(script.Problems(), "");
}

} // namespace

namespace {

TEST(ConsoleDialogs, BoxesGoToTheOutputAndTakeTheirDefaultButton) {
    std::vector<std::string> lines;
    // Creating the object is enough to redirect the dialogs; each box becomes one output line and
    // returns an answer without waiting for anyone.
    pelmora::TConsoleDialogs dialogs([&](const std::string& l) { lines.push_back(l); });
    vcl::ShowMessage("Старт");
    EXPECT_EQ(vcl::MessageDlg("Удалить запись?", vcl::mtConfirmation, vcl::mbYesNo), vcl::mrYes);
    EXPECT_EQ(vcl::Application->MessageBox("Ошибка связи", "Сервер", vcl::MB_OK), vcl::IDOK);
    ASSERT_EQ(lines.size(), 3u);
    // The last 10 bytes, because the five Cyrillic letters take two bytes each in UTF-8. What
    // stands before them is not checked.
    EXPECT_EQ(lines[0].substr(lines[0].size() - 10), "Старт");
    EXPECT_EQ(lines[2], "Сервер: Ошибка связи");
}

} // namespace
