/*
 * Logs a user in to the application server and keeps the resulting connection, session id and
 * shift id until log-out. LogIn works on a local connection and local ids and copies them to the
 * members only after the last server call has succeeded, so a failed attempt leaves no half-made
 * session. LogOut undoes this in turn: shift, session row, connection. The registry helpers treat
 * a value that is missing or cannot be read as empty text, which the callers take as "not set".
 */
#include "outside/shell/TShellSession.h"

#include "com/Dispatch.h"
#include "os/Paths.h"
#include "os/TRegistry.h"
#include "remote/ActivationRegistry.h"
#include "remote/Connections.h"
#include "rtl/Exception.h"
#include "rtl/Strings.h"

#include <fstream>
#include <unistd.h>

namespace outside {

using rtl::Variant;

namespace {

std::string ReadShellValue(const char* name) {
    os::TRegistry reg(os::HKEY_LOCAL_MACHINE);
    if (!reg.OpenKeyReadOnly(kShellKey) || !reg.ValueExists(name)) return {};
    try {
        return reg.ReadString(name);
    } catch (const std::exception&) {
        return {};
    }
}

// Failures are swallowed because LogIn calls this after the session is established; an exception
// here would make it report a failed log-in.
void WriteShellValue(const char* name, const std::string& value) {
    try {
        os::TRegistry reg(os::HKEY_LOCAL_MACHINE);
        if (reg.OpenKey(kShellKey, true)) reg.WriteString(name, value);
    } catch (const std::exception&) {
    }
}

// The installation key of this machine's server ("C:\CORVALT\SERVER\install.key").
std::string InstallationKey() {
    std::string key;
    if (std::ifstream in(os::MapPath("C:\\CORVALT\\SERVER\\install.key")); in) std::getline(in, key);
    return key;
}

std::string ThisComputer() {
    // The array starts zeroed and its last byte is withheld from gethostname, so the name ends in
    // a zero even when it fills the space.
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0) return "localhost";
    return name;
}

} // namespace

TShellSession::TShellSession() = default;

TShellSession::~TShellSession() {
    // An exception leaving a destructor would end the process, and LogOut's own handler does not
    // cover closing the connection.
    try {
        LogOut();
    } catch (...) {
    }
}

std::string TShellSession::DefaultServer() {
    // An empty stored name, left by a log-in to this machine with the field blank, falls through
    // to the activation registry.
    std::string last = ReadShellValue("Server");
    if (!last.empty()) return last;
    if (auto entry = remote::ActivationRegistry::Default().Find("", kPelmoServerClass))
        return entry->endpoint.host.empty() ? std::string() : entry->endpoint.host;
    return {};
}

bool TShellSession::WorksInShifts() {
    return ReadShellValue("WorkShifts") == "1";
}

// The session keeps ownership; the pointer is dead after LogOut, which a new LogIn also runs
// first.
remote::TCustomRemoteServer* TShellSession::Connection() const {
    return loggedIn_ ? connection_.get() : nullptr;
}

bool TShellSession::LogIn(const std::string& server, const std::string& login, const std::string& password) {
    LogOut();
    error_.clear();
    // the key of this machine's server, when there is one; otherwise the key the process was given
    auto settings = remote::GetClientSettings();
    if (auto key = InstallationKey(); !key.empty() && key != settings.installationKey) {
        settings.installationKey = key;
        // The key must be in place before Open, which presents it to the server.
        remote::SetClientSettings(settings);
    }
    auto con = std::make_unique<remote::TDCOMConnection>();
    con->SetServerName(kPelmoServerClass);
    // the registered entry of the class serves this machine's name and the loopback names
    auto registered = remote::ActivationRegistry::Default().Find("", kPelmoServerClass);
    // If the registry names host "SRV1", typing "srv1" also counts as local, and no computer name
    // is set.
    bool local = server.empty() || rtl::SameText(server, "localhost") ||
                 (registered && rtl::SameText(server, registered->endpoint.host));
    if (!local) con->SetComputerName(server);
    try {
        con->Open();
        auto app = con->AppServer();
        Variant err;
        app->Call("SetConnectString", {0, com::ByRef(err)});
        // The same variable receives both results; the one tested is getError's.
        app->Call("getError", {com::ByRef(err)});
        if (err.AsInteger() != 0) {
            error_ = "Сервер не открыл базу данных (код " + err.AsString() + ")";
            return false;
        }
        Variant group;
        app->Call("GetUserPas", {login, password, com::ByRef(group)});
        // Group numbers start at 1: an answer of 0 is refused, while 3 is accepted and later
        // returned by Group().
        if (group.AsInteger() < 1) {
            error_ = "Неверное имя пользователя или пароль";
            return false;
        }
        Variant id;
        app->Call("GETSESSIONID", {com::ByRef(id)});
        app->Call("REGSESSION", {id.AsString(), login, ThisComputer()});
        std::string shift;
        if (WorksInShifts()) {
            Variant open;
            app->Call("GetOpenSmena", {login, com::ByRef(open)});
            shift = open.AsString();
            // "{1}" counts as no open shift, just like empty text. A new id is then drawn from
            // GETSESSIONID, separate from the session's id, and registered; any other answer is
            // reused as the shift id.
            if (shift.empty() || shift == "{1}") {
                Variant fresh, begin;
                app->Call("GETSESSIONID", {com::ByRef(fresh)});
                shift = fresh.AsString();
                app->Call("RegSmena", {shift, login, com::ByRef(begin)});
            }
        }
        group_ = group.AsInteger();
        sessionId_ = id.AsString();
        shiftId_ = shift;
        login_ = login;
        password_ = password;
        connection_ = std::move(con);
        loggedIn_ = true;
        WriteShellValue("Server", server);
        return true;
    } catch (const std::exception& e) {
        error_ = std::string("Нет связи с сервером: ") + e.what();
        return false;
    }
}

void TShellSession::LogOut() {
    if (!loggedIn_) return;
    // Cleared first, so Connection() already gives null and a repeated call returns at once.
    loggedIn_ = false;
    // If either call fails, the rest of this block is skipped, but the connection is still closed
    // and the ids cleared.
    try {
        auto app = connection_->AppServer();
        if (!shiftId_.empty()) app->Call("CloseSmena", {shiftId_});
        app->Call("CloseSessionData", {sessionId_});
    } catch (const std::exception&) {
        // the server may be gone; its console marks the open sessions ended when it closes
    }
    connection_->Close();
    connection_.reset();
    sessionId_.clear();
    shiftId_.clear();
    password_.clear();
}

} // namespace outside
