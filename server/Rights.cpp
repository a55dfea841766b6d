// The server methods of users and rights. Every text from the client (logins, passwords, card ids,
// element GUIDs, group keys) is a bound parameter of its statement; integers are converted first.
#include "ado/TADOConnection.h"
#include "ado/TADOQuery.h"
#include "rtl/DateTime.h"
#include "rtl/Exception.h"
#include "rtl/Strings.h"
#include "server/Handlers.h"
#include "server/PelmoServer.h"
#include "server/SessionHooks.h"

#include <memory>
#include <vector>

namespace pelmora {

namespace {

// A query on the session connection of the calling instance.
std::unique_ptr<ado::TADOQuery> Query(com::Dispatch& d, const char* sql) {
    // The query uses ADOC1 of the calling session, so each statement here runs under that
    // session's connection. The caller owns the object and must bind every :name in the text
    // before Open or ExecSQL.
    auto q = std::make_unique<ado::TADOQuery>();
    q->SetConnection(&Self(d).Connection());
    q->SQL().SetText(sql);
    return q;
}

void Bind(ado::TADOQuery& q, const char* name, const std::string& text) {
    q.Parameters().ParamByName(name).SetAsString(text);
}
void Bind(ado::TADOQuery& q, const char* name, int value) {
    q.Parameters().ParamByName(name).SetAsInteger(value);
}

// The column of a document right: 1 create, 2 edit, 3 delete.
const char* RightColumn(const char* method, int button) {
    // Only these three literals can leave the function. That matters because RightsRow puts the
    // result into the SQL text itself. Another number throws before any query is made, and the
    // method name serves only the error text.
    switch (button) {
    case 1:
        return "isnew";
    case 2:
        return "isedit";
    case 3:
        return "isdell";
    default:
        throw rtl::EArgumentException(std::string(method) + ": the right " + std::to_string(button) +
                                      " is not 1, 2 or 3");
    }
}

void GetUserPas(com::Dispatch& d, com::CallArgs& a) {
    // distinct folds identical rows, so a user listed twice with the same login, password and id
    // still counts as one at the row check below.
    auto q = Query(d, "select distinct mklog, mkpas, id from dbo.vcp_mkuser where mklog = :u and mkpas = :p");
    Bind(*q, "u", a[0].AsString());
    Bind(*q, "p", a[1].AsString());
    q->Open();
    int rows = 0;
    int id = -1;
    // Two rows are enough to know that the match is ambiguous, so the loop stops there. No row
    // answers -1, one row answers its id, and two different ids answer -1 again.
    for (q->First(); !q->Eof() && rows < 2; q->Next()) {
        id = q->FieldByName("id").AsInteger();
        ++rows;
    }
    a.Out(2) = rows == 1 ? id : -1;
}

void CheckUser(com::Dispatch& d, com::CallArgs& a) {
    std::string login = a[0].AsString();
    std::string card = a[1].AsString();
    std::string action = a[2].AsString();
    int clinic = -1;
    // A card text without a hyphen is the clinic number itself: "12" gives clinic 12 with no
    // query. A text with a hyphen is a key to look up in Kart_priv.
    if (card.find('-') == std::string::npos) {
        clinic = rtl::StrToInt(card);
    } else {
        auto q = Query(d, "select IDFilial from dbo.Kart_priv where IDKart = :k and (DE is null or DE >= "
                          "'29991231')");
        Bind(*q, "k", card);
        q->Open();
        // A row qualifies only when DE is null or not before 29991231. Without such a row clinic
        // stays -1, and the rights query below is skipped.
        if (!q->IsEmpty()) clinic = q->Fields()[0].AsInteger();
    }
    bool canDo = false;
    // The answer starts as false and changes only through a row found for this login, clinic and
    // action together, so an unknown card or a missing right both deny.
    if (clinic > 0) {
        auto q =
            Query(d, "select Sost from dbo.v_log_idsost where mklog = :u and idFilial = :f and IDRasr = :r");
        Bind(*q, "u", login);
        Bind(*q, "f", clinic);
        Bind(*q, "r", action);
        q->Open();
        if (!q->IsEmpty()) canDo = q->Fields()[0].AsBoolean();
    }
    a.Out(3) = canDo;
}

void GetIDFromLog(com::Dispatch& d, com::CallArgs& a) {
    auto q = Query(d, "select IDDOCTOR from dbo.mkuser where mklog = :u");
    Bind(*q, "u", a[0].AsString());
    q->Open();
    if (!q->IsEmpty()) a.Out(1) = q->Fields()[0].AsInteger();
}

void GetUserName(com::Dispatch& d, com::CallArgs& a) {
    auto q = Query(d, "select top 1 NameDoc from dbo.mkuser where mklog = :u");
    Bind(*q, "u", a[0].AsString());
    q->Open();
    // An unknown login is answered with a fixed guest name instead of an error, so callers get a
    // text to display either way.
    a.Out(1) = q->IsEmpty() ? std::string("Гость") : q->Fields()[0].AsString();
}

void GetUserGroup(com::Dispatch& d, com::CallArgs& a) {
    try {
        auto q = Query(d, "select id as idgroup from dbo.mkuser where mklog = :u");
        Bind(*q, "u", a[0].AsString());
        q->Open();
        // -1 reports a login without a row. This differs from a failed query, where the output is
        // not assigned at all.
        a.Out(1) = q->IsEmpty() ? -1 : q->Fields()[0].AsInteger();
    } catch (const std::exception&) {
        // The group stays empty; the caller is not told.
    }
}

void CheckButGroup(com::Dispatch& d, com::CallArgs& a) {
    bool isId = a[2].AsBoolean();
    std::string element = a[1].AsString();
    // The call is logged before the argument check, so a call refused on the next line still
    // leaves its trace in the events.
    HookEvent("=>CheckButGroup(" + a[0].AsString() + "," + (isId ? "ДА" : "НЕТ") + "," + element + ")");
    if (!isId) throw rtl::EInvalidOperation("CheckButGroup: no statement to run without an element id");
    int group = a[0].AsInteger();
    auto q = Query(d, "select isenable from dbo.MKN_MKOBJCL where idmkobject = :b and idcl = :g");
    Bind(*q, "b", element);
    Bind(*q, "g", group);
    q->Open();
    // Access needs both a row for this element and group and a true isenable in it; a missing row
    // denies.
    bool granted = !q->IsEmpty() && q->Fields()[0].AsBoolean();
    a.Out(3) = granted;
    HookEvent(granted ? "=>ГОТОВ" : "=>НЕТ");
}

// The rights row of a group and doctor: the chosen column (and dt); false when it cannot be read.
std::unique_ptr<ado::TADOQuery> RightsRow(com::Dispatch& d, const char* column, const std::string& group,
                                          int doctor) {
    // A parameter can stand for a value but not for a column name, so the column is joined into
    // the text. Pass only what RightColumn returned; group and doctor stay bound.
    std::string sql =
        std::string("select ") + column + ", dt from dbo.AA_US_RIGHTS where idgr = :g and iddoctor = :d";
    auto q = Query(d, sql.c_str());
    Bind(*q, "g", group);
    Bind(*q, "d", doctor);
    q->Open();
    // The query is returned open and may hold no row, so callers test IsEmpty before reading.
    // Database errors pass through to the callers' own handlers.
    return q;
}

void docdostup(com::Dispatch& d, com::CallArgs& a) {
    std::string group = a[0].AsString();
    int doctor = a[1].AsInteger();
    // This stands outside the try block on purpose of effect: a bad button number reaches the
    // client as an exception, while a database error below becomes a plain false.
    const char* column = RightColumn("docdostup", a[2].AsInteger());
    rtl::Variant result = false;
    try {
        auto q = RightsRow(d, column, group, doctor);
        // The column's value is handed on as it is, without conversion to boolean; only the
        // missing row and the error case give a literal false.
        if (!q->IsEmpty()) result = q->Fields()[0].Value();
    } catch (const std::exception&) {
        result = false;
    }
    a.Out(3) = result;
}

void docsostupdata(com::Dispatch& d, com::CallArgs& a) {
    std::string group = a[0].AsString();
    int doctor = a[1].AsInteger();
    const char* column = RightColumn("docsostupdata", a[2].AsInteger());
    rtl::TDateTime at = a[3].AsDateTime();
    try {
        auto q = RightsRow(d, column, group, doctor);
        if (q->IsEmpty()) {
            a.Out(4) = false;
            return;
        }
        // The bound: the end of the day of the row's moment less three hours.
        rtl::TDateTime bound = rtl::EndOfTheDay(rtl::IncHour(q->FieldByName("dt").AsDateTime(), -3));
        // For dt 10 May 02:00, three hours less is 9 May 23:00, so the bound is the last moment of
        // 9 May and a date of 10 May 00:00 passes. For dt 10 May 04:00 the bound is the end of 10
        // May, and the same date does not pass.
        if (bound.Value() <= at.Value()) a.Out(4) = true;
    } catch (const std::exception&) {
        a.Out(4) = false;
    }
}

void AddNewVariants(com::Dispatch& d, com::CallArgs& a) {
    int group = a[0].AsInteger();
    auto q = Query(
        d, "declare @id int;\n"
           "set @id = :id;\n"
           "insert into dbo.mkuscl (id, idclass)\n"
           "select @id, c.idobject from dbo.mkclasses c\n"
           "where not exists (select 1 from dbo.mkuscl u where u.id = @id and u.idclass = c.idobject);");
    // The id is bound once and kept in @id, which the statement uses twice. Only missing pairs are
    // inserted: with classes 1, 2, 3 and group 7 already holding 1, the call adds 2 and 3, and
    // calling it again adds nothing.
    Bind(*q, "id", group);
    q->ExecSQL();
}

void NewMenuSet(com::Dispatch& d, com::CallArgs&) {
    // The ids are collected first and the inner block destroys the reading query, so its result
    // set is not open on the shared connection while the procedure runs.
    std::vector<int> groups;
    {
        auto q = Query(d, "select id from dbo.mkgroup");
        q->Open();
        for (q->First(); !q->Eof(); q->Next())
            groups.push_back(q->Fields()[0].AsInteger());
    }
    // An exception for one group leaves the loop, so the groups after it are not processed in that
    // call.
    for (int group : groups) {
        auto q = Query(d, "exec dbo.pr_EXEMENUS :g");
        Bind(*q, "g", group);
        q->ExecSQL();
    }
}

} // namespace

// The keys are the method names these handlers answer to. Assignment through the map replaces a
// handler already stored under the same name, so the order of registration matters.
void AddRightsHandlers(HandlerMap& h) {
    h["GetUserPas"] = GetUserPas;
    h["CheckUser"] = CheckUser;
    h["GetIDFromLog"] = GetIDFromLog;
    h["GetUserName"] = GetUserName;
    h["GetUserGroup"] = GetUserGroup;
    h["CheckButGroup"] = CheckButGroup;
    h["docdostup"] = docdostup;
    h["docsostupdata"] = docsostupdata;
    h["AddNewVariants"] = AddNewVariants;
    h["NewMenuSet"] = NewMenuSet;
}

} // namespace pelmora
