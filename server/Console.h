#pragma once
// TForm1: the console of the application server. It is created first when the program starts: it
// loads the connection settings, opens a database connection of its own, reads the folders of the data
// files, lists the sessions the database still holds open and checks the connection; then it stays
// while the server instances serve clients on other threads and report into it.
//
// Headless running: every event line, information line and status change also goes to the program's
// output (ConsoleOptions::output) and to the log "C:\CORVALT\SERVER\console.log" (newest line first,
// 256 KiB at most, written once a second when lines came and when the console ends), stamped
// "yyyymmdd hh:nn:ss > ". (The failure dump of the services methods keeps "pelmo.log" to itself.) Lines may
// come from any thread; the window's controls are changed on the main thread only (the caller hands the
// change over and goes on).
//
// Closing the console ("FormCloseQuery") marks every open session of aa_sessions as ended; a restore of
// the database ends the program without that step.
//
// Autostart: the menu's check item enables or disables a systemd user unit "MKPLMServer.service" in the
// mapped home of the data root (<root>/home/.config/systemd/user, enabled by its link in
// default.target.wants, as "systemctl --user enable" makes it). Nothing runs systemctl.

#include "server/ConnectData.h"
#include "server/PelmoServer.h"

#include "rtl/DateTime.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ado {
class TADOConnection;
class TADOQuery;
} // namespace ado
namespace data {
class TDataSource;
}
namespace os {
class TLogFile;
}

namespace vcl {
template <class Form> class TMethodTable;
}

namespace pelmora {

class Tfr_workBD;
class Tfr_exscripts;

// The systemd user unit that starts the server with the user's session.
class TAutoStart {
public:
    explicit TAutoStart(std::filesystem::path home);
    // <home>/.config/systemd/user/MKPLMServer.service and its link in default.target.wants.
    std::filesystem::path UnitFile() const;
    std::filesystem::path WantsLink() const;
    // Writes the unit (ExecStart: the program with its arguments, quoted) and links it.
    void Enable(const std::filesystem::path& program, const std::vector<std::string>& arguments) const;
    // Removes the link and the unit; nothing when they are not there.
    void Disable() const;
    bool Enabled() const;
    // The unit's text.
    static std::string UnitText(const std::filesystem::path& program,
                                const std::vector<std::string>& arguments);

private:
    std::filesystem::path home_;
};

// The dialogs of a console without a window: every box goes to the output as "caption: text" and is
// answered with its default button; a modal form that waits for input is closed with mrCancel.
class TConsoleDialogs : public vcl::TDialogService {
public:
    explicit TConsoleDialogs(std::function<void(const std::string&)> output);
    ~TConsoleDialogs() override;
    vcl::TDialogAnswer Show(const vcl::TDialogRequest& request) override;
    void ModalFormIdle(vcl::TCustomForm& form) override;

private:
    std::function<void(const std::string&)> output_;
    vcl::TDialogService* previous_;
};

struct ConsoleOptions {
    std::shared_ptr<ServerState> state;
    // The program's standard output (lines without their end); none when empty.
    std::function<void(const std::string&)> output;
    // The log, a path of the system; "" writes none.
    std::string logFile = "C:\\CORVALT\\SERVER\\console.log";
    // The program file (default: the running program) and the arguments the autostart unit passes.
    std::filesystem::path programFile;
    std::vector<std::string> programArguments;
    // The home the autostart unit is written under (default: <data root>/home).
    std::filesystem::path autostartHome;
    // Ends every session of the server (the program stops its host); used when the console closes
    // (before the closing update) and before an embedded restore.
    std::function<void()> endSessions;
};

class TForm1 : public vcl::TForm {
public:
    // The creation steps: settings loaded (their error raised), own connection opened (its error
    // raised), the session list's hooks set, height 250, shown minimised.
    TForm1(vcl::TComponent* AOwner, ConsoleOptions options);
    ~TForm1() override;

    // The start sequence after creation.
    void ReadDataFolders();
    void LoadOpenSessions();
    void CheckSqlConnection();
    // Timer1's tick: the live-session list LB1.
    void RefreshSessionList();

    // Reports of the server instances (any thread).
    void TouchSession(const std::string& sessionId, const std::string& address, const std::string& login);
    void RefreshSessionGrid();
    void AddEvent(const std::string& text);      // Memo3, newest first, "yyyymmdd hh:nn:ss > text"
    void AddInfo(const std::string& text);       // Memo1
    void ClearInfo();                            // Memo1
    void AddConnection(const std::string& text); // Memo2, at the top (the connection check)
    void ShowConnectionCount();
    // A line to the output and the log only (any thread); Printer does the same and may outlive the form.
    void Output(const std::string& text);
    std::function<void(const std::string&)> Printer() const;

    // Menu actions.
    void SetAutoStart(); // after the item toggled itself
    void OpenBackupWindow();
    void OpenScriptRunner();
    void ShowAbout();
    // The closing update of aa_sessions (failures ignored).
    void CloseOpenSessions();
    // Ends the program without the closing update (after a restore).
    void EndWithoutClosing();

    std::string GetMasterConnectionString() const;
    std::string GetUdlConnectString() const;
    std::string GetProgramFolder() const;
    int InstanceCount() const;
    int ConnectionCount() const;

    struct LiveSession {
        std::string id, address, login;
        rtl::TDateTime first, last;
    };
    std::vector<LiveSession> LiveSessions() const;

    TmkConnectData Settings;
    std::string ImageFolder;
    std::string DataFileFolder;
    std::string GlobalDataFileFolder;
    bool UseFTP = false;
    std::string LastSqlCheck;
    bool TimerStopped() const;

    // Components.
    vcl::TGroupBox* GroupInfo = nullptr;
    vcl::TMemo* Memo1 = nullptr;
    vcl::TLabel* LabelEdition = nullptr;
    vcl::TSplitter* Splitter1 = nullptr;
    vcl::TGroupBox* GroupMore = nullptr;
    vcl::TMemo* Memo3 = nullptr;
    vcl::TMemo* charts = nullptr;
    vcl::TDBGridEh* dbListSes = nullptr;
    vcl::TListBox* LB1 = nullptr;
    vcl::TMemo* Memo2 = nullptr;
    vcl::TStatusBar* StatusBar1 = nullptr;
    vcl::TProgressBar* RzMeter1 = nullptr;
    vcl::TMainMenu* MainMenu1 = nullptr;
    vcl::TMenuItem* AutoStartItem = nullptr;
    vcl::TMenuItem* BackupItem = nullptr;
    vcl::TMenuItem* RestoreItem = nullptr;
    vcl::TMenuItem* AdminItem = nullptr;
    vcl::TMenuItem* ScriptItem = nullptr;
    vcl::TMenuItem* AboutItem = nullptr;
    vcl::TTimer* Timer1 = nullptr;
    vcl::TTimer* LogTimer = nullptr; // writes the log once a second when lines came
    ado::TADOConnection& adoutConn() { return *adoutConn_; }
    ado::TADOQuery& admyTest() { return *admyTest_; }
    // Status bar panes: version, connections (SSPN1), connection check (RzST1), rzMSer, TCPStatus.
    enum Pane { paneVersion, paneConnections, paneSql, paneSer, paneTcp };
    std::string PaneText(Pane p) const;
    int SqlImage() const { return sqlImage_; }
    std::string TCPStatusHint() const;

    // The frames while their windows are open (tests drive them).
    std::function<void(Tfr_workBD&)> OnBackupFrame;
    std::function<void(Tfr_exscripts&)> OnScriptFrame;

private:
    struct Sink;
    static const vcl::TMethodTable<TForm1>& Methods();
    void Build(); // reads Console.vfm
    void N2Click(vcl::TObject* Sender);
    void N4Click(vcl::TObject* Sender);
    void N7Click(vcl::TObject* Sender);
    void N9Click(vcl::TObject* Sender);
    void Timer1Timer(vcl::TObject* Sender);
    void LogTimerTimer(vcl::TObject* Sender);
    void FormCloseQuery(vcl::TObject* Sender, bool& CanClose);
    void Emit(const std::string& line);
    void SetPane(Pane p, const std::string& text);
    void Reopen();

    ConsoleOptions options_;
    std::shared_ptr<Sink> sink_;
    std::unique_ptr<ado::TADOConnection> adoutConn_;
    std::unique_ptr<ado::TADOQuery> admyTest_;
    std::unique_ptr<ado::TADOQuery> sTmee_;
    std::unique_ptr<data::TDataSource> dsadmyTest_;
    int sqlImage_ = -1;
    int shownCount_ = -1;
    bool closing_ = true;
};

} // namespace pelmora
