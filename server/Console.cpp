/*
 * Runs the server's console: a window with event panes and session lists, its own database
 * connection, the backup and script windows, a systemd autostart entry, and a dialog service that
 * answers without a window. Reports from server threads enter through callbacks in the shared
 * ServerState and the session hooks. They go to the Sink, which writes output and log under a lock
 * and queues the pane update for the main thread. The callbacks hold the Sink and not the form, so
 * they may outlive it. The constructor builds the window, loads the settings, opens the connection
 * and then installs the callbacks, in that order.
 */
#include "server/Console.h"

#include "server/Backup.h"
#include "server/ScriptRunner.h"
#include "server/SessionHooks.h"

#include "ado/ConnectionString.h"
#include "ado/TADOConnection.h"
#include "ado/TADOQuery.h"
#include "data/TDataSource.h"
#include "os/Paths.h"
#include "os/TLogFile.h"
#include "os/TRegistry.h"
#include "os/TThread.h"
#include "rtl/Exception.h"
#include "vcl/Dialogs.h"
#include "vcl/FormFile.h"

#include <fstream>
#include <system_error>

namespace pelmora {

namespace fs = std::filesystem;

namespace {

const char* const kConsoleMainKey = "SOFTWARE\\CORVALT\\MAIN";
const char* const kDefaultDataFolder = "C:\\CORVALT\\DATAFILES";
const char* const kUnitName = "MKPLMServer.service";
// A null DTEND marks a session as open. The query and the update below share this test and have to
// change together.
const char* const kOpenSessions = "SELECT * FROM dbo.aa_sessions WHERE DTEND IS NULL ORDER BY DTBEGIN DESC";
const char* const kCloseSessions = "UPDATE dbo.aa_sessions SET  DTEND=GetDate() WHERE DTEND IS NULL";

// The panes keep the newest lines only, so that a server running for months does not grow without end.
constexpr int kPaneLines = 500;

void AddAtTop(vcl::TMemo& memo, const std::string& line) {
    memo.Lines().Insert(0, line);
    if (memo.Lines().Count() > kPaneLines) memo.Lines().Delete(memo.Lines().Count() - 1);
}

void AddAtEnd(vcl::TMemo& memo, const std::string& line) {
    memo.Lines().Add(line);
    if (memo.Lines().Count() > kPaneLines) memo.Lines().Delete(0);
}

std::string Stamp() {
    // In this format nn stands for minutes, because mm is the month: 5 March 2024, 14:07:09 gives
    // "20240305 14:07:09".
    return rtl::FormatDateTime("yyyymmdd hh:nn:ss", rtl::Now());
}

// A word of an ExecStart line: double-quoted, with the characters systemd treats specially escaped.
std::string UnitWord(const std::string& word) {
    // A word such as a\b 50% comes out as "a\\b 50%%" in its quotes. Percent and dollar signs are
    // doubled because systemd would otherwise expand them as specifiers and variables.
    std::string out = "\"";
    for (char c : word) {
        if (c == '"' || c == '\\')
            out += '\\';
        else if (c == '%')
            out += '%';
        else if (c == '$')
            out += '$';
        // A line break would end the ExecStart line and let the rest be read as another setting.
        if (c == '\n' || c == '\r')
            throw rtl::Exception("A line break cannot stand in a unit's command line");
        out += c;
    }
    return out + "\"";
}

// Writes a neighbour file and renames it over the target, so a reader finds either the old text or
// the new one. The temporary file lies in the same folder because a rename cannot cross file
// systems.
void WriteFileAtomically(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    fs::path temp = file;
    temp += ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << text;
        // Closed before the test, since a full disk may show up only when the buffer is flushed.
        // On failure the exception leaves before the rename, and the old file stays.
        out.close();
        if (!out) throw rtl::EInOutError("Cannot write " + file.filename().string(), errno);
    }
    fs::rename(temp, file);
}

// Takes the name from the connection string without asking the server, so it works on a closed
// connection too. A string without a readable catalog gives an empty text or whatever Get returns
// for a missing key.
std::string DefaultDatabaseOf(const ado::TADOConnection& c) {
    try {
        return ado::ConnectionString::Parse(c.ConnectionString()).Get("Initial Catalog");
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace

// ---- autostart

TAutoStart::TAutoStart(fs::path home) : home_(std::move(home)) {}

fs::path TAutoStart::UnitFile() const {
    return home_ / ".config" / "systemd" / "user" / kUnitName;
}

// The link in default.target.wants is what makes the user's systemd start the unit; it matches the
// WantedBy line in UnitText.
fs::path TAutoStart::WantsLink() const {
    return home_ / ".config" / "systemd" / "user" / "default.target.wants" / kUnitName;
}

// Program and arguments are quoted one by one, so an argument with blanks stays a single word.
// Restart=on-failure brings the server back after a crash but not after a clean exit.
std::string TAutoStart::UnitText(const fs::path& program, const std::vector<std::string>& arguments) {
    std::string exec = UnitWord(program.string());
    for (const auto& a : arguments)
        exec += " " + UnitWord(a);
    return "[Unit]\n"
           "Description=Сервер КОРВАЛТ\n"
           "After=network.target\n"
           "\n"
           "[Service]\n"
           "Type=simple\n"
           "ExecStart=" +
           exec +
           "\n"
           "Restart=on-failure\n"
           "\n"
           "[Install]\n"
           "WantedBy=default.target\n";
}

// The unit file is written before the link, so the link does not point at nothing. Calling it
// again rewrites both, which picks up a changed program path or changed arguments.
void TAutoStart::Enable(const fs::path& program, const std::vector<std::string>& arguments) const {
    WriteFileAtomically(UnitFile(), UnitText(program, arguments));
    fs::create_directories(WantsLink().parent_path());
    std::error_code ec;
    // create_symlink fails if the name exists, so an old link is removed first; that there was
    // none is no error here.
    fs::remove(WantsLink(), ec);
    // The target is relative to the link's own folder: "..", seen from default.target.wants, is
    // the folder with the unit file. The link therefore survives a moved home folder.
    fs::create_symlink(fs::path("..") / kUnitName, WantsLink());
}

// The link goes first, so no link to a deleted unit is left in between. Errors are ignored, and a
// second call finds nothing to do.
void TAutoStart::Disable() const {
    std::error_code ec;
    fs::remove(WantsLink(), ec);
    fs::remove(UnitFile(), ec);
}

// Both parts must be there: a unit file without the link would not be started, and a link without
// the file leads nowhere.
bool TAutoStart::Enabled() const {
    std::error_code ec;
    return fs::is_symlink(WantsLink(), ec) && fs::is_regular_file(UnitFile(), ec);
}

// ---- dialogs without a window

TConsoleDialogs::TConsoleDialogs(std::function<void(const std::string&)> output)
    : output_(std::move(output)), previous_(vcl::InstallDialogService(this)) {}

// Puts back the service found at construction, so nested objects have to be destroyed in reverse
// order of their creation.
TConsoleDialogs::~TConsoleDialogs() {
    vcl::InstallDialogService(previous_);
}

// Prints the message and answers at once with the default button. With Buttons {"Yes", "No"} and
// DefaultButton 1 the result is mrNo; with 5 the index is out of range and the first button,
// mrYes, is taken.
vcl::TDialogAnswer TConsoleDialogs::Show(const vcl::TDialogRequest& request) {
    if (output_) output_(request.Caption.empty() ? request.Text : request.Caption + ": " + request.Text);
    static const std::pair<const char*, int> results[] = {
        {"OK", vcl::mrOk},           {"Cancel", vcl::mrCancel},
        {"Abort", vcl::mrAbort},     {"Retry", vcl::mrRetry},
        {"Ignore", vcl::mrIgnore},   {"Yes", vcl::mrYes},
        {"No", vcl::mrNo},           {"All", vcl::mrAll},
        {"NoToAll", vcl::mrNoToAll}, {"YesToAll", vcl::mrYesToAll},
        {"Close", vcl::mrClose},
    };
    vcl::TDialogAnswer answer;
    // Stands when the request has no buttons or the button's name is not in the table.
    answer.Result = vcl::mrOk;
    if (!request.Buttons.empty()) {
        // A negative default turns into a huge unsigned number, so the single range test below
        // covers it as well.
        std::size_t at = static_cast<std::size_t>(request.DefaultButton);
        const std::string& name = request.Buttons[at < request.Buttons.size() ? at : 0];
        for (const auto& [n, r] : results)
            if (name == n) answer.Result = r;
    }
    answer.Value = request.Value;
    return answer;
}

// With no user to press a button, a modal form would never end; setting a result lets ShowModal
// return as if cancelled.
void TConsoleDialogs::ModalFormIdle(vcl::TCustomForm& form) {
    form.SetModalResult(vcl::mrCancel);
}

// ---- the console

// What the instances' threads reach: the output, the log, and the form while it lives (read on the
// main thread only).
struct TForm1::Sink {
    // Guards output, log and dirty. The form pointer is not under it, as it is touched on the main
    // thread only.
    std::mutex mutex;
    std::function<void(const std::string&)> output;
    std::unique_ptr<os::TLogFile> log;
    TForm1* form = nullptr;
    // the live sessions, under a lock of their own (never held while another is taken)
    std::mutex liveMutex;
    std::vector<LiveSession> live;

    // Called for each sign of life of a session. A known id gets a new last time and keeps its
    // first address and login; an unknown one is added with both times set to now. Entries leave
    // the list in RefreshSessionList.
    void Touch(const std::string& id, const std::string& address, const std::string& login) {
        rtl::TDateTime now = rtl::Now();
        std::lock_guard guard(liveMutex);
        for (auto& s : live)
            if (s.id == id) {
                s.last = now;
                return;
            }
        live.push_back({id, address, login, now, now});
    }

    // Set when the log has lines that are not saved yet, so that an idle server does not rewrite
    // the file every second.
    bool dirty = false;

    // The output function runs while the lock is held, which keeps the lines of several threads
    // apart. It must not call back into Emit or Flush, because this mutex cannot be taken twice by
    // one thread.
    void Emit(const std::string& line) {
        std::lock_guard guard(mutex);
        if (output) output(line);
        if (log) {
            log->Add(line);
            dirty = true;
        }
    }
    // The log is written by the console's log timer (once a second at most) and when the console ends.
    void Flush() {
        std::lock_guard guard(mutex);
        if (log && dirty) log->Save();
        dirty = false;
    }
    // Runs fn on the main thread while the form lives.
    static void OnMain(const std::shared_ptr<Sink>& sink, std::function<void(TForm1&)> fn) {
        os::TThread::Queue([sink, fn = std::move(fn)] {
            // The form is tested when the queued call runs, not when it is queued; in between the
            // window may have been destroyed.
            if (sink->form) fn(*sink->form);
        });
    }
};

// The settings have to be loaded before GetMasterConnectionString is used, and the controls have
// to exist before the grid gets its data source. An error in loading or opening leaves the
// constructor as an exception.
TForm1::TForm1(vcl::TComponent* AOwner, ConsoleOptions options)
    : TForm(AOwner), options_(std::move(options)), sink_(std::make_shared<Sink>()),
      adoutConn_(std::make_unique<ado::TADOConnection>("adoutConn")),
      admyTest_(std::make_unique<ado::TADOQuery>("admyTest")),
      sTmee_(std::make_unique<ado::TADOQuery>("sTmee")), dsadmyTest_(std::make_unique<data::TDataSource>()) {
    // From here on options_.state is never null, which InstanceCount, ConnectionCount and the Add
    // methods depend on.
    if (!options_.state) options_.state = std::make_shared<ServerState>();
    if (options_.programFile.empty()) options_.programFile = os::ProgramPath();
    if (options_.autostartHome.empty()) options_.autostartHome = os::DataRoot() / "home";
    sink_->output = options_.output;
    if (!options_.logFile.empty()) {
        // Lines come with their own Stamp(), so the log adds none. Writing each line is switched
        // off because Flush saves them in batches.
        sink_->log = std::make_unique<os::TLogFile>(options_.logFile, os::TLogFile::Stamp::None, 256 * 1024);
        sink_->log->SetWriteEachLine(false);
        sink_->log->Load();
    }
    sink_->form = this;

    // 1. the window
    Build();
    // 2. the settings
    Settings.LoadData();
    // 3. the shared state; 5. the own connection
    adoutConn_->SetLoginPrompt(false);
    admyTest_->SetConnection(adoutConn_.get());
    sTmee_->SetConnection(adoutConn_.get());
    dsadmyTest_->SetDataSet(admyTest_.get());
    dbListSes->SetDataSource(dsadmyTest_.get());
    adoutConn_->SetConnectionString(GetMasterConnectionString());
    adoutConn_->Open();

    // the instances' reports
    auto sink = sink_;
    ServerState& state = *options_.state;
    // The newest event stands at the top of Memo3, with the same stamp as in the log; appendEvent
    // writes to the same pane but at its end.
    state.addEvent = [sink](const std::string& text) {
        std::string line = Stamp() + " > " + text;
        sink->Emit(line);
        Sink::OnMain(sink, [line](TForm1& f) { AddAtTop(*f.Memo3, line); });
    };
    // The stamp goes to the output and the log only; the pane shows the bare text.
    state.addInfo = [sink](const std::string& text) {
        sink->Emit(Stamp() + " > " + text);
        Sink::OnMain(sink, [text](TForm1& f) { AddAtEnd(*f.Memo1, text); });
    };
    // Clears the pane; what was already sent to the log stays there.
    state.clearInfo = [sink] { Sink::OnMain(sink, [](TForm1& f) { f.Memo1->Lines().Clear(); }); };
    state.appendEvent = [sink](const std::string& text) {
        std::string line = Stamp() + " > " + text;
        sink->Emit(line);
        Sink::OnMain(sink, [line](TForm1& f) { AddAtEnd(*f.Memo3, line); });
    };
    state.addConnection = [sink](const std::string& text) {
        sink->Emit(Stamp() + " > " + text);
        Sink::OnMain(sink, [text](TForm1& f) { AddAtEnd(*f.Memo2, text); });
    };
    state.sessions.OnUpdate = [sink] { Sink::OnMain(sink, [](TForm1& f) { f.ShowConnectionCount(); }); };
    // The hooks reuse the state's callbacks, so they must be filled after those are assigned:
    // copying an empty function would give an empty hook.
    SessionHooks hooks;
    hooks.event = state.addEvent;
    hooks.connection = state.addConnection;
    hooks.touchSession = [sink](const std::string& id, const std::string& address, const std::string& login) {
        sink->Touch(id, address, login);
    };
    hooks.refreshSessions = [sink] { Sink::OnMain(sink, [](TForm1& f) { f.RefreshSessionGrid(); }); };
    SetSessionHooks(std::move(hooks));

    // 6. the height, shown minimised
    SetHeight(250);
    SetWindowState(vcl::wsMinimized);
    DoCreate();
}

// The hooks are withdrawn first, so that session code stops reporting to this console, and the
// last lines are saved before the form pointer is cleared.
TForm1::~TForm1() {
    SetSessionHooks({});
    sink_->Flush();
    sink_->form = nullptr;
    // The data source is a member and dies before the base form that owns the grid, so the grid
    // must let go of it here.
    dbListSes->SetDataSource(nullptr);
    // The state may be shared and live longer than the window.
    if (options_.state) options_.state->sessions.OnUpdate = nullptr;
}

// The window is designed in Console.vfm; its events call these methods.
const vcl::TMethodTable<TForm1>& TForm1::Methods() {
    static const vcl::TMethodTable<TForm1> table{
        {"N2Click", &TForm1::N2Click},
        {"N4Click", &TForm1::N4Click},
        {"N7Click", &TForm1::N7Click},
        {"N9Click", &TForm1::N9Click},
        {"Timer1Timer", &TForm1::Timer1Timer},
        {"LogTimerTimer", &TForm1::LogTimerTimer},
        {"FormCloseQuery", &TForm1::FormCloseQuery},
    };
    return table;
}

// ReadFormFile creates the controls, and FindAs then looks them up by name, so a control renamed
// in Console.vfm has to be renamed here. The form owns them; the pointers are just for access.
void TForm1::Build() {
    vcl::ReadFormFile(*this, "Console.vfm", Methods());
    using vcl::FindAs;
    GroupInfo = FindAs<vcl::TGroupBox>(*this, "GroupInfo");
    Memo1 = FindAs<vcl::TMemo>(*this, "Memo1");
    LabelEdition = FindAs<vcl::TLabel>(*this, "LabelEdition");
    Splitter1 = FindAs<vcl::TSplitter>(*this, "Splitter1");
    GroupMore = FindAs<vcl::TGroupBox>(*this, "GroupMore");
    Memo3 = FindAs<vcl::TMemo>(*this, "Memo3");
    charts = FindAs<vcl::TMemo>(*this, "charts");
    dbListSes = FindAs<vcl::TDBGridEh>(*this, "dbListSes");
    LB1 = FindAs<vcl::TListBox>(*this, "LB1");
    Memo2 = FindAs<vcl::TMemo>(*this, "Memo2");
    StatusBar1 = FindAs<vcl::TStatusBar>(*this, "StatusBar1");
    RzMeter1 = FindAs<vcl::TProgressBar>(*this, "RzMeter1");
    MainMenu1 = FindAs<vcl::TMainMenu>(*this, "MainMenu1");
    AutoStartItem = FindAs<vcl::TMenuItem>(*this, "N2");
    BackupItem = FindAs<vcl::TMenuItem>(*this, "N4");
    RestoreItem = FindAs<vcl::TMenuItem>(*this, "N5");
    AdminItem = FindAs<vcl::TMenuItem>(*this, "N6");
    ScriptItem = FindAs<vcl::TMenuItem>(*this, "N7");
    AboutItem = FindAs<vcl::TMenuItem>(*this, "N9");
    Timer1 = FindAs<vcl::TTimer>(*this, "Timer1");
    LogTimer = FindAs<vcl::TTimer>(*this, "LogTimer");
    // The check mark shows what is on disk now, not a remembered setting.
    AutoStartItem->SetChecked(TAutoStart(options_.autostartHome).Enabled());
}

void TForm1::N2Click(vcl::TObject*) {
    SetAutoStart();
}
void TForm1::N4Click(vcl::TObject*) {
    OpenBackupWindow();
}
void TForm1::N7Click(vcl::TObject*) {
    OpenScriptRunner();
}
void TForm1::N9Click(vcl::TObject*) {
    ShowAbout();
}
void TForm1::Timer1Timer(vcl::TObject*) {
    RefreshSessionList();
}
void TForm1::LogTimerTimer(vcl::TObject*) {
    sink_->Flush();
}
// The sessions are ended before their rows are closed in the database. Both steps are skipped once
// EndWithoutClosing has cleared closing_, and the window is allowed to close in either case.
void TForm1::FormCloseQuery(vcl::TObject*, bool& canClose) {
    if (closing_) {
        if (options_.endSessions) options_.endSessions();
        CloseOpenSessions();
    }
    canClose = true;
}

void TForm1::Emit(const std::string& line) {
    sink_->Emit(line);
}

void TForm1::Output(const std::string& text) {
    Emit(Stamp() + " > " + text);
}

// The function returned holds the sink and not the form, so it can be kept and called after the
// window is gone.
std::function<void(const std::string&)> TForm1::Printer() const {
    auto sink = sink_;
    return [sink](const std::string& text) { sink->Emit(Stamp() + " > " + text); };
}

void TForm1::SetPane(Pane p, const std::string& text) {
    auto* panel = StatusBar1->Panel(p);
    // The timer sets the same text again and again; leaving here keeps the log to real changes.
    if (panel->Text() == text) return;
    panel->SetText(text);
    Emit(Stamp() + " > " + text);
}

std::string TForm1::PaneText(Pane p) const {
    return StatusBar1->Panel(p)->Text();
}

std::string TForm1::GetMasterConnectionString() const {
    return Settings.BuildConnectionString();
}

// Drops the extension only when it is ".exe": server.exe gives "FILE NAME=server_m.udl", while
// server.bin gives "server.bin_m.udl".
std::string TForm1::GetUdlConnectString() const {
    try {
        fs::path p = options_.programFile;
        if (p.extension() == ".exe") p.replace_extension();
        return "FILE NAME=" + p.string() + "_m.udl";
    } catch (const std::exception&) {
        return {};
    }
}

std::string TForm1::GetProgramFolder() const {
    // the folder of the server's files as the system names it
    return "C:\\CORVALT\\SERVER\\";
}

int TForm1::InstanceCount() const {
    return options_.state->sessions.Count();
}

// Takes the state's lock, so it must not be called by a thread that already holds it.
int TForm1::ConnectionCount() const {
    std::lock_guard guard(options_.state->lock);
    return options_.state->connectionCount;
}

bool TForm1::TimerStopped() const {
    return !Timer1->Enabled();
}

// Returns a copy made under the lock, so the caller can walk it while Touch goes on changing the
// list.
std::vector<TForm1::LiveSession> TForm1::LiveSessions() const {
    std::lock_guard guard(sink_->liveMutex);
    return sink_->live;
}

// No failure in the registry gets out of here: a missing key, an unreadable value and an empty one
// all lead to the default folder, and UseFTP falls back to false. Only the first of the two
// folders is created when absent; if that fails, it is reported as an event.
void TForm1::ReadDataFolders() {
    os::TRegistry reg(os::HKEY_LOCAL_MACHINE);
    bool open = false;
    try {
        open = reg.OpenKeyReadOnly(kConsoleMainKey);
    } catch (const std::exception&) {
        open = false;
    }
    auto folder = [&](const char* name) {
        std::string value;
        if (open) {
            try {
                value = reg.ReadString(name);
            } catch (const std::exception&) {
                value.clear();
            }
        }
        return value.empty() ? std::string(kDefaultDataFolder) : value;
    };
    DataFileFolder = folder("FTPDir");
    GlobalDataFileFolder = folder("GLOBAL_FTPDir");
    try {
        if (!os::DirectoryExists(DataFileFolder)) os::ForceDirectories(DataFileFolder);
    } catch (const std::exception& e) {
        AddEvent(std::string("Папка данных: ") + e.what());
    }
    UseFTP = false;
    if (open) {
        try {
            UseFTP = reg.ReadBool("useFTP");
        } catch (const std::exception&) {
            UseFTP = false;
            try {
                reg.WriteBool("useFTP", false); // the key is read-only: the write fails silently
            } catch (const std::exception&) {
            }
        }
    }
}

// The connection is closed before it gets its string, which picks up changed settings. A failing
// session query is reported, and the check of the connection still runs after it.
void TForm1::LoadOpenSessions() {
    adoutConn_->Close();
    adoutConn_->SetConnectionString(GetMasterConnectionString());
    try {
        admyTest_->Close();
        // The text stays in the query, and RefreshSessionGrid relies on that when it closes and
        // opens it again.
        admyTest_->SQL().SetText(kOpenSessions);
        admyTest_->Open();
    } catch (const std::exception& e) {
        Output(std::string("aa_sessions: ") + e.what());
    }
    try {
        CheckSqlConnection();
        AddConnection(LastSqlCheck);
    } catch (const std::exception&) {
    }
}

// Asks the server for a new id, a small round trip that shows it answers. It does not throw on a
// failed query: LastSqlCheck then holds "{FFFFF}", and the status pane shows the error.
void TForm1::CheckSqlConnection() {
    std::string result = "{FFFFF}";
    try {
        sTmee_->Close();
        sTmee_->SQL().SetText("SELECT newid() AS GPRIL");
        sTmee_->Open();
        result = sTmee_->FieldByName("GPRIL").AsString();
        sTmee_->Close();
        sqlImage_ = 0;
        SetPane(paneSql, "Готов " + DefaultDatabaseOf(*adoutConn_));
    } catch (const std::exception&) {
        result = "{FFFFF}";
        sqlImage_ = 1;
        SetPane(paneSql, "Ошибка");
    }
    LastSqlCheck = result;
}

void TForm1::RefreshSessionList() {
    std::vector<std::string> items;
    // Read before liveMutex is taken, because that lock is not held while another one is acquired.
    int instances = InstanceCount();
    {
        std::lock_guard guard(sink_->liveMutex);
        auto& live = sink_->live;
        if (live.empty()) {
            items.push_back("Сессий нет!");
            if (instances > 0) items.push_back("В стадии подключения: " + std::to_string(instances));
        } else {
            rtl::TDateTime now = rtl::Now();
            // Drops sessions silent for more than ten seconds: one last seen 10 seconds ago stays,
            // at 11 it goes.
            std::erase_if(live, [&](const LiveSession& s) { return rtl::SecondsBetween(now, s.last) > 10; });
            for (const auto& s : live)
                items.push_back(s.login + " (" + s.address + ")");
        }
    }
    // The control is filled after the lock is released, so threads calling Touch do not wait for
    // the window.
    LB1->Items().Clear();
    for (const auto& i : items)
        LB1->Items().Add(i);
    ShowConnectionCount();
}

void TForm1::TouchSession(const std::string& sessionId, const std::string& address,
                          const std::string& login) {
    sink_->Touch(sessionId, address, login);
}

void TForm1::RefreshSessionGrid() {
    // Safe to call from another thread, as the work is queued for the main one. Reopening loses
    // the current row, so its bookmark is kept and used again if that row still exists.
    Sink::OnMain(sink_, [](TForm1& f) {
        try {
            auto& q = *f.admyTest_;
            bool had = q.Active() && !q.IsEmpty();
            data::TBookmark mark;
            if (had) mark = q.GetBookmark();
            q.Close();
            q.Open();
            if (had && q.BookmarkValid(mark)) q.GotoBookmark(mark);
        } catch (const std::exception&) {
        }
    });
}

void TForm1::AddEvent(const std::string& text) {
    if (options_.state->addEvent) options_.state->addEvent(text);
}

void TForm1::AddInfo(const std::string& text) {
    if (options_.state->addInfo) options_.state->addInfo(text);
}

void TForm1::ClearInfo() {
    if (options_.state->clearInfo) options_.state->clearInfo();
}

// Puts the line at the top of Memo2 and does not go through the state's addConnection, which
// appends at the end.
void TForm1::AddConnection(const std::string& text) {
    Emit(Stamp() + " > " + text);
    Sink::OnMain(sink_, [text](TForm1& f) { AddAtTop(*f.Memo2, text); });
}

void TForm1::ShowConnectionCount() {
    Sink::OnMain(sink_, [](TForm1& f) {
        int n = f.ConnectionCount();
        f.SetPane(paneConnections, "Число соединений:" + std::to_string(n));
        // The maximum is set first, so that the position fits under it. With 3 connections both
        // are 3; with 0 the old maximum stays and the meter drops to empty.
        if (n > 0) f.RzMeter1->SetMax(std::max(1, n));
        f.RzMeter1->SetPosition(n);
    });
}

std::string TForm1::TCPStatusHint() const {
    // the outgoing TCP client is never configured: no host, port 0
    return "Host: \rPort: 0";
}

// Takes the menu item's check mark as the state wanted and does not change it, so the mark has to
// be right before the call.
void TForm1::SetAutoStart() {
    TAutoStart autostart(options_.autostartHome);
    if (AutoStartItem->Checked()) {
        autostart.Enable(options_.programFile, options_.programArguments);
        Output("Автозагрузка: " + autostart.UnitFile().string());
    } else {
        autostart.Disable();
        Output("Автозагрузка выключена");
    }
}

// Used after a modal window is done. Once EndWithoutClosing has run, the database is left alone. A
// failed opening is written to the log and not thrown, so the console goes on.
void TForm1::Reopen() {
    if (!closing_) return;
    try {
        adoutConn_->Open();
    } catch (const std::exception& e) {
        Output(std::string("adoutConn: ") + e.what());
    }
}

void TForm1::OpenBackupWindow() {
    Timer1->SetEnabled(false);
    // Restoring a SQL Server database needs exclusive use of it, so the console gives up its own
    // connection while the window is open.
    adoutConn_->Close();
    auto form = std::make_unique<vcl::TForm>(nullptr);
    form->SetName("fmWorkBD");
    form->SetCaption("Управление БД ");
    form->SetBorderStyle(vcl::bsToolWindow);
    form->SetPosition(vcl::poOwnerFormCenter);
    // The form owns the frame and deletes it, so the plain pointer must not be used after
    // form.reset().
    auto* frame = new Tfr_workBD(form.get());
    try {
        // A trial opening: it shows that the settings work before the window appears. If it fails,
        // the message is shown, the console's connection comes back and the form is discarded
        // unseen.
        frame->AD1().SetConnectionString(GetMasterConnectionString());
        frame->AD1().Open();
        frame->cxTextEdit1->SetText(DefaultDatabaseOf(frame->AD1()));
        frame->AD1().Close();
    } catch (const std::exception& e) {
        vcl::Application->ShowException(e);
        Reopen();
        return;
    }
    frame->UdlConnectText = GetUdlConnectString();
    frame->cxTextEdit2->SetText(GetProgramFolder());
    frame->FolderDialog->SetInitialDir(GetProgramFolder());
    // Capturing this is fine for both callbacks, because the form is modal and is destroyed before
    // this method returns.
    frame->OnEndSessions = [this] {
        Output("Восстановление базы данных: сессии завершаются");
        if (options_.endSessions) options_.endSessions();
    };
    frame->OnEndProgram = [this] { EndWithoutClosing(); };
    form->ShowModal();
    // The frame goes with its connection before the console opens its own again.
    form.reset();
    Reopen();
}

// Follows the same steps as OpenBackupWindow: give up the connection, test the master string on
// the frame, show the window, destroy it, reopen.
void TForm1::OpenScriptRunner() {
    Timer1->SetEnabled(false);
    adoutConn_->Close();
    auto form = std::make_unique<vcl::TForm>(nullptr);
    form->SetName("fmScripts");
    form->SetCaption("Запуск скриптов");
    form->SetPosition(vcl::poOwnerFormCenter);
    auto* frame = new Tfr_exscripts(form.get());
    try {
        frame->AD1().SetConnectionString(GetMasterConnectionString());
        frame->AD1().Open();
        frame->AD1().Close();
    } catch (const std::exception& e) {
        vcl::Application->ShowException(e);
        Reopen();
        return;
    }
    form->ShowModal();
    form.reset();
    Reopen();
}

void TForm1::ShowAbout() {
    vcl::TForm about(nullptr);
    about.SetName("AboutBox");
    about.SetCaption("О Программе");
    about.SetBorderStyle(vcl::bsDialog);
    about.SetPosition(vcl::poOwnerFormCenter);
    about.SetBounds(0, 0, 320, 140);
    // Label and button belong to the form on the stack, which deletes them when it goes out of
    // scope.
    auto* label = new vcl::TLabel(&about);
    label->SetParent(&about);
    label->SetBounds(16, 16, 280, 40);
    label->SetCaption("Pelmora: сервер приложений КОРВАЛТ, версия 1.0");
    auto* ok = new vcl::TButton(&about);
    ok->SetName("OKButton");
    ok->SetParent(&about);
    ok->SetBounds(120, 70, 75, 25);
    ok->SetCaption("OK");
    ok->SetModalResult(vcl::mrOk);
    about.ShowModal();
}

// Closes every open row of the table, not just those of the sessions listed in this window. An
// error is reported and does not stop the program from ending.
void TForm1::CloseOpenSessions() {
    try {
        admyTest_->Close();
        admyTest_->SQL().SetText(kCloseSessions);
        admyTest_->ExecSQL();
    } catch (const std::exception& e) {
        Output(std::string("aa_sessions: ") + e.what());
    }
}

void TForm1::EndWithoutClosing() {
    // Cleared first, so that neither FormCloseQuery nor Reopen goes back to the database while the
    // program ends.
    closing_ = false;
    try {
        admyTest_->Close();
        sTmee_->Close();
    } catch (const std::exception&) {
    }
    adoutConn_->Close();
    Output("Сервер завершает работу");
    vcl::Application->Terminate();
}

} // namespace pelmora
