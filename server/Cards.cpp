// The server methods of cards, receptions and look-ups.
//
// Every value from the client travels as a parameter, except where running the client's text is the
// method's job: GetCountRecords (a column and a table with its condition), GetCountRecordsSQ (a whole
// statement) and DeleteRecordInTable (a table and its condition) run what the client wrote, as the
// prepared "dsclExe" runs any batch of an authenticated workstation.
#include "ado/TADOConnection.h"
#include "ado/TADOQuery.h"
#include "os/TRegistry.h"
#include "server/Handlers.h"
#include "server/PelmoServer.h"

#include <functional>

namespace pelmora {

namespace {

// An unassigned Variant becomes Null so that it is bound as SQL NULL; a value that is already Null
// passes through unchanged.
rtl::Variant OrNull(const rtl::Variant& v) {
    return v.IsEmpty() ? rtl::Null() : v;
}

// A statement with :name parameters on the session connection.
struct Statement {
    ado::TADOQuery q;
    // `verbatim`: the client's own text, run as it stands (a colon in it is no parameter).
    Statement(com::Dispatch& d, const std::string& sql, bool verbatim = false) {
        // This is the connection on which DeleteCard opens its transaction, so statements made
        // between its begin and its commit belong to that transaction.
        q.SetConnection(&Self(d).Connection());
        // Must come before the text is set, because assigning the text is what builds the
        // parameter list.
        q.SetParamCheck(!verbatim);
        q.SQL().SetText(sql);
    }
    // Returns the statement itself, so values can be chained and ended with First or Exec in a
    // single expression, even on a temporary.
    Statement& Set(const std::string& name, const rtl::Variant& value) {
        q.Parameters().ParamByName(name).Value = value;
        return *this;
    }
    // Opens the result; its first row's column (empty when there is no row).
    rtl::Variant First(const std::string& column) {
        // Callers can tell two cases apart: an empty Variant means no row was found, while Null
        // means the row exists and its column holds NULL.
        q.Open();
        if (q.Eof()) return {};
        return q.FieldByName(column).Value();
    }
    void Exec() { q.ExecSQL(); }
};

// Folds "no row" and "NULL column" into the same empty text, for callers that need not tell them
// apart.
std::string TextOf(const rtl::Variant& v) {
    return v.IsEmpty() || v.IsNull() ? std::string() : v.AsString();
}

// The card deletion mode of this workstation: "SY" under HKLM "SOFTWARE\CORVALT\MAIN"; 0 without the
// key; a key without the value raises.
int DeletionMode() {
    os::TRegistry reg(os::HKEY_LOCAL_MACHINE);
    if (!reg.OpenKeyReadOnly("SOFTWARE\\CORVALT\\MAIN")) return 0;
    return reg.ReadInteger("SY");
}

// Deletes a card with its history and state rows, and its client with the client's history when it
// was the client's only card, in one transaction: any failing step rolls every step back. 0 or 1.
int DeleteCard(com::Dispatch& d, const std::string& card) {
    ado::TADOConnection& con = Self(d).Connection();
    // Stands outside the try blocks, so a failure to begin raises to the caller instead of giving
    // 1.
    con.BeginTrans();
    bool failed = false;
    // A failing step is recorded rather than thrown, so the later steps still run and the outcome
    // is decided once, after the last of them. The returned flag lets the client's own row be
    // skipped when its history could not be deleted.
    auto step = [&](const std::string& sql, const std::string& key) {
        try {
            Statement(d, sql).Set("k", key).Exec();
            return true;
        } catch (const std::exception&) {
            failed = true;
            return false;
        }
    };
    std::string client;
    bool deleteClient = false;
    try {
        // The owner has to be read before the card's row is deleted, since that row is what links
        // the card to its client.
        rtl::Variant owner = Statement(d, "select top 1 ID_Client from dbo.Pacients where IDKART = :k")
                                 .Set("k", card)
                                 .First("ID_Client");
        if (!owner.IsEmpty()) {
            client = TextOf(owner);
            rtl::Variant cards =
                Statement(d, "select count(IDKART) as CNT from dbo.Pacients where ID_Client = :k")
                    .Set("k", OrNull(owner))
                    .First("CNT");
            // The card itself is still in the count, so 1 means it is the client's last. With two
            // cards the count is 2, deleteClient stays false and both the client and its history
            // remain.
            if (!cards.IsEmpty() && cards.AsInteger() == 1)
                deleteClient = step("delete from dbo.HH_HISTORY_CLIENTKARTS where ID_CLIENT = :k", client);
        }
    } catch (const std::exception&) {
        // a card that cannot be found or counted keeps its client
    }
    step("delete from dbo.HH_HISTORY_PETKARTS where IDKART = :k", card);
    step("delete from dbo.HH_KART_SOST where IDKART = :k", card);
    step("delete from dbo.Pacients where IDKART = :k", card);
    // The client goes last, after the card row that carries its ID_Client.
    if (deleteClient) step("delete from dbo.Clients where ID_Client = :k", client);
    // An error while rolling back is swallowed so that the caller still gets 1 for the original
    // failure.
    auto rollback = [&] {
        try {
            if (con.InTransaction()) con.RollbackTrans();
        } catch (const std::exception&) {
        }
    };
    if (failed) {
        rollback();
        return 1;
    }
    try {
        con.CommitTrans();
    } catch (const std::exception&) {
        rollback();
        return 1;
    }
    return 0;
}

// The mode decides what the first argument means: a card's IDKART in mode 1, a client's ID_Client
// in mode 2, where only the Clients row is deleted. In other modes nothing is deleted and the
// output is not assigned.
void MkDeleteAmbKart(com::Dispatch& d, com::CallArgs& a) {
    int mode = DeletionMode();
    std::string id = a[0].AsString();
    if (mode == 1) {
        a.Out(1) = DeleteCard(d, id);
    } else if (mode == 2) {
        try {
            Statement(d, "delete from dbo.Clients where ID_Client = :k").Set("k", id).Exec();
            a.Out(1) = 0;
        } catch (const std::exception&) {
            a.Out(1) = 1;
        }
    }
}

void KartaPredToReal(com::Dispatch& d, com::CallArgs& a) {
    // Runs as one batch because @idc lives only within it. For an unknown card @idc stays NULL and
    // the update matches no row. The ISCALL = 1 condition makes a repeated call harmless:
    // DataPrihoda keeps the time of the first.
    Statement(d, "declare @idc varchar(13);\n"
                 "select top 1 @idc = ID_CLIENT from dbo.PACIENTS where IDKART = :k;\n"
                 "update dbo.CLIENTS set ISCALL = 0, DataPrihoda = [dbo].[fn_TrunctMilliseconds](getdate())\n"
                 " where ID_CLIENT = @idc and ISCALL = 1")
        .Set("k", a[0].AsString())
        .Exec();
}

// Shared by AddDetalPriema and AddFinishPriem; each has to set all ten parameters, passing Null
// for those it has no value for.
constexpr const char* kInsertDetail =
    "insert into dbo.mkj_priemdet (idp, idkindsost, dtnew, dtrec, idoper, prim, kindpr, idini, idprichins, "
    "doccode) values (:idp, :idkindsost, :dtnew, :dtrec, :idoper, :prim, :kindpr, :idini, :idprichins, "
    ":doccode)";

void AddDetalPriema(com::Dispatch& d, com::CallArgs& a) {
    // This and the next two helpers convert a given value to the column's type and keep a missing
    // one as Null, so an omitted date or number is not stored as zero.
    auto date = [&](std::size_t i) {
        return a[i].IsEmpty() || a[i].IsNull() ? rtl::Null() : rtl::Variant(a[i].AsDateTime());
    };
    auto integer = [&](std::size_t i) {
        return a[i].IsEmpty() || a[i].IsNull() ? rtl::Null() : rtl::Variant(a[i].AsInteger());
    };
    auto boolean = [&](std::size_t i) {
        return a[i].IsEmpty() || a[i].IsNull() ? rtl::Null() : rtl::Variant(a[i].AsBoolean());
    };
    Statement(d, kInsertDetail)
        .Set("idp", OrNull(a[0]))
        .Set("idkindsost", OrNull(a[1]))
        .Set("dtnew", date(2))
        .Set("dtrec", date(3))
        .Set("idoper", integer(4))
        .Set("prim", OrNull(a[5]))
        .Set("kindpr", boolean(6))
        .Set("idini", OrNull(a[7]))
        .Set("idprichins", OrNull(a[8]))
        .Set("doccode", rtl::Null())
        .Exec();
}

void AddFinishPriem(com::Dispatch& d, com::CallArgs& a) {
    int oper = a[0].AsInteger();
    // Read once so that dtnew and dtrec hold exactly the same moment, taken from this server's
    // clock rather than the database's.
    rtl::TDateTime now = rtl::Now();
    Self(d).Stamp();
    Statement(d, kInsertDetail)
        .Set("idp", OrNull(a[1]))
        .Set("idkindsost", 4)
        .Set("dtnew", now)
        .Set("dtrec", now)
        .Set("idoper", oper)
        .Set("prim", rtl::Null())
        .Set("kindpr", true)
        .Set("idini", 2)
        .Set("idprichins", rtl::Null())
        .Set("doccode", a[2].IsEmpty() || a[2].IsNull() ? rtl::Null() : rtl::Variant(a[2].AsString()))
        .Exec();
}

void GetTypeNameDocum(com::Dispatch& d, com::CallArgs& a) {
    std::string code = TextOf(Statement(d, "select top 1 HH_DOC_CODE from dbo.HH_HISTORY_DOCUMENTS "
                                           "where DOCUM_CODE = :c")
                                  .Set("c", a[0].AsString())
                                  .First("HH_DOC_CODE"));
    // Runs even when the document was not found, with an empty code; both outputs are then still
    // assigned as text, never as Null.
    std::string name =
        TextOf(Statement(d, "select top 1 HH_DOC_NAME from dbo.HH_DOC_CODES where HH_DOC_CODE = :c")
                   .Set("c", code)
                   .First("HH_DOC_NAME"));
    a.Out(1) = code;
    a.Out(2) = name;
}

void GetListDiagnosov(com::Dispatch& d, com::CallArgs& a) {
    int type = a[1].AsInteger();
    // Outside 0 to 2 the method returns without querying and leaves the output unassigned, which
    // differs from the empty text given when nothing matches.
    if (type < 0 || type > 2) return;
    Statement s(d, "select distinct a.DOCUM_CODE, b.DiagnosName from dbo.HH_DIAGNOS_DOCUMS a\n"
                   " left join dbo.mk_Diagnos b on a.IDDIAGNOS = b.IDDiagnos\n"
                   " where a.DOCUM_CODE in (select DOCUM_CODE from dbo.HH_HISTORY_DOCUMENTS\n"
                   "                        where DOCUM_CODE_P = :p)\n"
                   "   and a.IDTYPE = :t");
    s.Set("p", a[0].AsString()).Set("t", type);
    s.q.Open();
    std::string list;
    // Names are joined with no separator, in whatever order the database returns them. The
    // distinct covers the pair of document and name, so a diagnosis found in two documents appears
    // twice.
    for (s.q.First(); !s.q.Eof(); s.q.Next())
        list += s.q.FieldByName("DiagnosName").AsString();
    a.Out(2) = list;
}

void GetNameCliniki(com::Dispatch& d, com::CallArgs& a) {
    rtl::Variant name = Statement(d, "select top 1 namefilial from dbo.listfilials where idfilial = :i")
                            .Set("i", a[0].AsInteger())
                            .First("namefilial");
    // An unknown branch leaves the output untouched; a branch whose name is NULL gives empty text.
    if (!name.IsEmpty()) a.Out(1) = TextOf(name);
}

void GetCountRecords(com::Dispatch& d, com::CallArgs& a) {
    try {
        a.Out(2) = Statement(d, " SELECT COUNT(" + TextOf(a[0]) + ") AS RCOUNT FROM " + TextOf(a[1]), true)
                       .First("RCOUNT")
                       .AsInteger();
    } catch (const std::exception&) {
        // No real count is negative, so -1 tells a failed query from a table with no matching
        // rows.
        a.Out(2) = -1;
    }
}

void GetCountRecordsSQ(com::Dispatch& d, com::CallArgs& a) {
    // The client's statement must name its result column RCOUNT. Unlike in GetCountRecords, an
    // error here reaches the caller.
    a.Out(1) = Statement(d, TextOf(a[0]), true).First("RCOUNT").AsInteger();
}

void DeleteRecordInTable(com::Dispatch& d, com::CallArgs& a) {
    try {
        // The second argument carries its own keyword: "T" and "where ID = 5" give "DELETE FROM T
        // where ID = 5". When it is empty there is no condition and every row goes.
        Statement(d, "DELETE FROM " + TextOf(a[0]) + " " + TextOf(a[1]), true).Exec();
    } catch (const std::exception&) {
        // the caller is not told
    }
}

com::Handler TaskCount(const char* function) {
    // Captures only the pointer, so the name must outlive the handler, as the string literals
    // passed at registration do.
    return [function](com::Dispatch& d, com::CallArgs& a) {
        int id = a[0].AsInteger();
        try {
            // A function name cannot be a parameter, so it is built into the text; the id was
            // converted to an integer first and adds only digits and perhaps a sign. If the query
            // fails, the output stays unassigned.
            rtl::Variant n = Statement(d, std::string("SELECT [dbo].[") + function + "] (" +
                                              std::to_string(id) + ") as CON")
                                 .First("CON");
            a.Out(1) = n;
        } catch (const std::exception&) {
        }
    };
}

} // namespace

void AddCardHandlers(HandlerMap& h) {
    h["MKDELETE_AMBKART"] = MkDeleteAmbKart;
    h["KartaPredToReal"] = KartaPredToReal;
    h["AddDetalPriema"] = AddDetalPriema;
    h["AddFinishPriem"] = AddFinishPriem;
    h["GetTypeNameDocum"] = GetTypeNameDocum;
    h["GetListDiagnosov"] = GetListDiagnosov;
    h["GetNameCliniki"] = GetNameCliniki;
    h["GetCountRecords"] = GetCountRecords;
    h["GetCountRecordsSQ"] = GetCountRecordsSQ;
    h["DeleteRecordInTable"] = DeleteRecordInTable;
    // These two entries share one body and differ only in the database function they call.
    h["TaskCountForIspol"] = TaskCount("fn_getCountTaskForIspol");
    h["TaskCountForControl"] = TaskCount("fn_getCountTaskForControl");
}

} // namespace pelmora
