// The server methods of log-in sessions and work shifts. Session and shift rows live in the database
// (aa_sessions, aa_worksm) and carry the database's current date and time; texts from the client are
// bound parameters.
#include "ado/TADOConnection.h"
#include "ado/TADOQuery.h"
#include "rtl/DateTime.h"
#include "server/Handlers.h"
#include "server/PelmoServer.h"
#include "server/SessionHooks.h"

#include <memory>

namespace pelmora {

namespace {

// Prepares a statement on the session's connection and binds :id, which each statement passed in
// must contain, whatever it compares with; GetOpenSmena uses it for a login. Callers bind further
// parameters themselves and then open or execute.
std::unique_ptr<ado::TADOQuery> Query(com::Dispatch& d, const char* sql, const std::string& text) {
    auto q = std::make_unique<ado::TADOQuery>();
    q->SetConnection(&Self(d).Connection());
    q->SQL().SetText(sql);
    q->Parameters().ParamByName("id").SetAsString(text);
    return q;
}

// -1: no shift with that id; 1: a row of it is open; 0: closed.
int ShiftState(com::Dispatch& d, const std::string& id) {
    // The aggregates return one row even when nothing matches, but the sum is then null, so the
    // count is tested first. Two rows with one still open give n = 2 and opened = 1, hence 1.
    auto q = Query(d,
                   "select count(*) as n, sum(case when dtwend is null then 1 else 0 end) as opened\n"
                   "from dbo.aa_worksm where idwork = :id",
                   id);
    q->Open();
    if (q->Fields()[0].AsInteger() == 0) return -1;
    return q->Fields()[1].AsInteger() > 0 ? 1 : 0;
}

// The database makes the id; no row is stored until REGSESSION is called with it.
void GETSESSIONID(com::Dispatch& d, com::CallArgs& a) {
    ado::TADOQuery q;
    q.SetConnection(&Self(d).Connection());
    q.SQL().SetText("SELECT newid() AS IDG");
    q.Open();
    a.Out(0) = q.FieldByName("IDG").AsString();
}

// Stores the session row, then remembers the id in the server object, then tells the console. The
// order matters: a failed insert throws before SessionId or the hooks are touched.
void REGSESSION(com::Dispatch& d, com::CallArgs& a) {
    std::string id = a[0].AsString();
    std::string login = a[1].AsString();
    std::string ip = a[2].AsString();
    // The id is copied to @id because the batch uses it twice while :id is bound once. The updlock
    // and holdlock hints hold the checked key until the commit, so two calls with the same id
    // cannot both insert. An existing row is left as it is.
    auto q =
        Query(d,
              "declare @id nvarchar(4000);\n"
              "set @id = :id;\n"
              "begin tran;\n"
              "if not exists (select 1 from dbo.aa_sessions with (updlock, holdlock) where idsession = @id)\n"
              "    insert into dbo.aa_sessions (idsession, loginus, ip, dtbegin) values (@id, :l, :ip, "
              "getdate());\n"
              "commit;",
              id);
    q->Parameters().ParamByName("l").SetAsString(login);
    q->Parameters().ParamByName("ip").SetAsString(ip);
    try {
        q->ExecSQL();
    } catch (...) {
        // A batch that fails after "begin tran" can leave the transaction open on the session's
        // connection, where later statements would join it. An error of the rollback is dropped so
        // that the original one reaches the caller.
        auto& con = Self(d).Connection();
        try {
            if (con.InTransaction()) con.RollbackTrans();
        } catch (...) {
        }
        throw;
    }
    Self(d).SessionId = id;
    auto hooks = GetSessionHooks();
    if (hooks.touchSession) hooks.touchSession(id, ip, login);
    // The session is already stored, so a grid that cannot be refreshed must not make the
    // registration fail.
    try {
        if (hooks.refreshSessions) hooks.refreshSessions();
    } catch (...) {
    }
}

// An unknown id updates nothing and raises nothing; a repeated call moves dtend to the later time.
void CloseSessionData(com::Dispatch& d, com::CallArgs& a) {
    Query(d, "update dbo.aa_sessions set dtend = getdate() where idsession = :id", a[0].AsString())
        ->ExecSQL();
}

// Kinds other than 0 and 1 write no line, and any exception is dropped: this report cannot fail
// the client's call.
void SendStr(com::Dispatch&, com::CallArgs& a) {
    try {
        int kind = a[0].AsInteger();
        const char* text = kind == 0 ? " > Отключение IP " : kind == 1 ? " > Включение IP " : nullptr;
        if (text) HookConnection(rtl::TimeToStr(rtl::Now()) + text + a[1].AsString());
    } catch (...) {
    }
}

void CheckSmena(com::Dispatch& d, com::CallArgs& a) {
    a.Out(1) = ShiftState(d, a[0].AsString());
}

// The text "{1}" is the answer when the login has no open shift.
void GetOpenSmena(com::Dispatch& d, com::CallArgs& a) {
    auto q =
        Query(d, "select idwork from dbo.aa_worksm where login = :id and dtwend is null", a[0].AsString());
    q->Open();
    a.Out(1) = q->IsEmpty() ? std::string("{1}") : q->Fields()[0].AsString();
}

void RegSmena(com::Dispatch& d, com::CallArgs& a) {
    std::string id = a[0].AsString();
    std::string login = a[1].AsString();
    // Both an open and a closed shift with this id end the call here, so a shift is not inserted
    // again or reopened.
    if (ShiftState(d, id) != -1) return;
    auto insert = Query(
        d, "insert into dbo.aa_worksm (idwork, login, dtwbegin, dtwend) values (:id, :l, getdate(), null)",
        id);
    insert->Parameters().ParamByName("l").SetAsString(login);
    insert->ExecSQL();
    // dtwbegin was set by the database's clock, so it is read back instead of being taken from
    // this process. Today's date stands in when the row or its value is absent.
    auto back = Query(d, "select top 1 dtwbegin from dbo.aa_worksm where idwork = :id", id);
    back->Open();
    if (!back->IsEmpty() && !back->Fields()[0].IsNull())
        a.Out(2) = back->Fields()[0].AsDateTime();
    else
        a.Out(2) = rtl::Date();
}

// Sets the end time on the rows with this id, including ones already closed, whose end then moves
// to now.
void CloseSmena(com::Dispatch& d, com::CallArgs& a) {
    Query(d,
          "declare @id nvarchar(4000);\n"
          "set @id = :id;\n"
          "if exists (select 1 from dbo.aa_worksm where idwork = @id)\n"
          "    update dbo.aa_worksm set dtwend = getdate() where idwork = @id;",
          a[0].AsString())
        ->ExecSQL();
}

} // namespace

void AddSessionHandlers(HandlerMap& h) {
    h["GETSESSIONID"] = GETSESSIONID;
    h["REGSESSION"] = REGSESSION;
    h["CloseSessionData"] = CloseSessionData;
    h["SendStr"] = SendStr;
    h["CheckSmena"] = CheckSmena;
    h["GetOpenSmena"] = GetOpenSmena;
    h["RegSmena"] = RegSmena;
    h["CloseSmena"] = CloseSmena;
}

} // namespace pelmora
