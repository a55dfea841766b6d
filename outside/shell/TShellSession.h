#pragma once
// The shell's log-in: the connection to the application server, the user's check, the session row and
// the work shift.
//
// LogIn connects to the class "Pelmora.PelmoServer" on the computer named in the log-in window (the
// activation registry says where it listens; an empty name is this machine), presenting the
// installation key, opens the database session (SetConnectString, getError 0), checks the login and the
// password (GetUserPas), records the session (GETSESSIONID, REGSESSION) and, when the clinic works in
// shifts, opens the user's work shift (GetOpenSmena; RegSmena with a new id when none is open).
// LogOut closes the shift and the session row and the connection. Login and password travel as call
// arguments, never spliced into SQL.

#include <memory>
#include <string>

namespace remote {
class TCustomRemoteServer;
}

namespace outside {

// Where the shell's own settings live: "SOFTWARE\CORVALT\SHELL" under the local machine, value
// "WorkShifts" ("1": the clinic works in shifts) and "Server" (the computer of the last log-in).
inline constexpr const char* kShellKey = "SOFTWARE\\CORVALT\\SHELL";
inline constexpr const char* kPelmoServerClass = "Pelmora.PelmoServer";

class TShellSession {
public:
    TShellSession();
    ~TShellSession(); // logs out

    // The computer of the last log-in, or the host the activation registry names for the server class.
    static std::string DefaultServer();
    // Whether the clinic works in shifts (the shell's setting).
    static bool WorksInShifts();

    // Connects and logs in; false with the reason in Error() (the connection is closed again).
    bool LogIn(const std::string& server, const std::string& login, const std::string& password);
    // Closes the shift and the session and disconnects; does nothing when not logged in.
    void LogOut();

    bool LoggedIn() const { return loggedIn_; }
    const std::string& Error() const { return error_; }
    const std::string& Login() const { return login_; }
    const std::string& Password() const { return password_; }
    const std::string& SessionId() const { return sessionId_; }
    // The open work shift's id; empty without shifts.
    const std::string& ShiftId() const { return shiftId_; }
    int Group() const { return group_; }
    // The connection the modules get; null before the log-in.
    remote::TCustomRemoteServer* Connection() const;

private:
    std::unique_ptr<remote::TCustomRemoteServer> connection_;
    bool loggedIn_ = false;
    std::string error_, login_, password_, sessionId_, shiftId_;
    int group_ = 0;
};

} // namespace outside
