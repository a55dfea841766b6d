// The server methods of services and materials: the materials of a price-list service and the prices
// recalculated from them, the services of a client's document with their materials, quantities,
// percentages and tooth lists, and the services of a report. The arithmetic is in the database's
// procedures; the methods pass the arguments (as parameters of their types) and report failures.
#include "server/Handlers.h"
#include "server/MethodSupport.h"
#include "server/PelmoServer.h"
#include "server/ServiceTeeth.h"

#include "ado/TADOQuery.h"
#include "os/Paths.h"
#include "rtl/Exception.h"
#include "rtl/Strings.h"
#include "rtl/TStringList.h"

#include <filesystem>
#include <vector>

namespace pelmora {

namespace {

// A Windows-style path that SaveFailedInsert passes through os::MapPath before it touches the
// disk.
constexpr const char* kPelmoLog = "c:\\corvalt\\server\\pelmo.log";

// A value of the client as text, or SQL null.
void SetTextOrNull(data::TParam& p, const rtl::Variant& v) {
    // A null says nothing about its type, so the parameter is declared a string before the null is
    // stored. Other values go through VarToStr, so a number sent by the client is also bound as
    // text.
    if (v.IsNull()) {
        p.DataType = data::TFieldType::ftString;
        p.Value = rtl::Null();
    } else {
        p.SetAsString(rtl::VarToStr(v));
    }
}

// Runs one procedure of a document's service list; a failure goes to the event history with the
// method's message and the call succeeds.
struct ArgBinding {
    // The parameter's name in the statement, without the colon.
    const char* name;
    // Chooses the conversion; of the three kinds, Text is the one that turns a null argument into
    // SQL null.
    enum Kind { Text, Integer, Number } kind;
    // Zero-based position in the call's arguments.
    std::size_t arg;
};

// Parameters are found by name, so the order of the bindings is free, but each name must occur in
// the statement. Creating the query, converting the arguments and executing all lie inside the
// try: an argument that throws on conversion is logged just as a database error is, and the caller
// sees neither.
void RunLogged(com::Dispatch& d, com::CallArgs& a, const std::string& sql, std::vector<ArgBinding> args,
               const char* message) {
    TPelmoServer& s = Self(d);
    try {
        auto q = SessionQuery(s, sql);
        for (const auto& b : args) {
            data::TParam& p = q->Parameters().ParamByName(b.name);
            switch (b.kind) {
            case ArgBinding::Text:
                SetTextOrNull(p, a[b.arg]);
                break;
            case ArgBinding::Integer:
                p.SetAsInteger(a[b.arg].AsInteger());
                break;
            case ArgBinding::Number:
                p.SetAsFloat(a[b.arg].AsDouble());
                break;
            }
        }
        q->ExecSQL();
    } catch (const std::exception&) {
        EventLine(s, message);
    }
}

// Answers through argument 4: 1 once the procedure has run, -1 on any std::exception, including
// one from converting an argument. Unlike RunLogged it writes nothing to the event history.
void AddServiceMaterials(com::Dispatch& d, com::CallArgs& a) {
    try {
        auto q = SessionQuery(
            Self(d),
            "exec [dbo].[SAVE_MATERIALS_FROM_SERVICES] :ID_CLIENTA, :IDZ, :ID_VISITA, :ID_SERVICE, 1");
        SetTextOrNull(q->Parameters().ParamByName("ID_CLIENTA"), a[0]);
        SetTextOrNull(q->Parameters().ParamByName("IDZ"), a[1]);
        q->Parameters().ParamByName("ID_VISITA").SetAsInteger(a[2].AsInteger());
        q->Parameters().ParamByName("ID_SERVICE").SetAsInteger(a[3].AsInteger());
        q->ExecSQL();
        a.Out(4) = 1;
    } catch (const std::exception&) {
        a.Out(4) = -1;
    }
}

// Finds the services that use one material combination and recalculates them one by one. Nothing
// is caught here, so a failing service ends the loop with an exception and the services after it
// are not recalculated.
void RecalcPriceServicePrMat(com::Dispatch& d, com::CallArgs& a) {
    TPelmoServer& s = Self(d);
    std::vector<int> services;
    {
        // The ids are copied out and the block ends this query before the first recalculation
        // starts. The distinct keeps a service with several consumption rows from being
        // recalculated once per row.
        auto q = SessionQuery(s, "select distinct ID_SVC_SERVICES from SVC_MaterialConsumptionRate "
                                 "where ID_SVC_MATERIAL_COMB = :IDCOMB");
        q->Parameters().ParamByName("IDCOMB").SetAsInteger(a[0].AsInteger());
        q->Open();
        for (q->First(); !q->Eof(); q->Next())
            services.push_back(q->Fields()[0].AsInteger());
    }
    // One prepared statement object serves the whole loop; only its ID changes between runs.
    auto recalc = SessionQuery(s, "exec [dbo].[RECALC_PRICE_SERVICE] :ID");
    for (int id : services) {
        recalc->Parameters().ParamByName("ID").SetAsInteger(id);
        recalc->ExecSQL();
    }
}

// The lines of a failed material insert, as they stand at the top of the event history, and the
// statement, saved to the server's log file (replacing it).
void SaveFailedInsert(const std::vector<std::string>& lines, const std::string& statement) {
    rtl::TStringList log;
    // The event history puts each new line on top, so the file is filled backwards to read the
    // same way: lines A, B, C are saved as C, B, A, followed by the marker and the statement.
    for (auto it = lines.rbegin(); it != lines.rend(); ++it)
        log.Add(*it);
    log.Add("======= ERR ========");
    log.Add(statement);
    auto path = os::MapPath(kPelmoLog);
    std::error_code ec;
    // With the error code, a directory that cannot be created does not throw, and the save below
    // is still tried.
    std::filesystem::create_directories(path.parent_path(), ec);
    log.SaveToFile(path.string());
}

// Logs the arguments, runs the procedure and, if that fails, leaves the same details in the event
// history and in the log file. A std::exception from the statement does not reach the caller.
void MKInsertNewMaterialInServices(com::Dispatch& d, com::CallArgs& a) {
    TPelmoServer& s = Self(d);
    const bool enable = a[3].AsBoolean();
    const std::string flag = enable ? "1" : "0";
    // Kept in a list because the lines are needed twice: for the history now and for
    // SaveFailedInsert after a failure. The s-numbers in the labels are the statement's
    // parameters, not the positions of the call's arguments.
    std::vector<std::string> lines = {
        "Данные ----",
        "Группа s1=" + rtl::VarToStr(a[0]),
        "Код услуги =" + rtl::VarToStr(a[1]),
        "Число материалов s3=" + rtl::VarToStr(a[2]),
        "Количество в терапии s4=" + rtl::VarToStr(a[5]),
        "Признак включения  s5=" + flag,
        "Единица измерения в терапии  s6=" + rtl::VarToStr(a[4]),
    };
    // Written before the statement runs, so the values are in the history whether or not it
    // succeeds.
    for (const auto& line : lines)
        EventLine(s, line);
    const std::string sql = "exec [dbo].[CVT_RECALC_ALL_IN_SERVICES_MKD] :s1, :s2, :s3, :s4, :s5, :s6";
    try {
        auto q = SessionQuery(s, sql);
        auto& p = q->Parameters();
        // The parameters do not follow the order of the arguments: s4 takes argument 5, s5 takes
        // argument 3 and s6 takes argument 4. A change to either list has to keep this mapping and
        // the labels above in step.
        p.ParamByName("s1").SetAsInteger(a[0].AsInteger());
        p.ParamByName("s2").SetAsInteger(a[1].AsInteger());
        p.ParamByName("s3").SetAsFloat(a[2].AsDouble());
        p.ParamByName("s4").SetAsFloat(a[5].AsDouble());
        p.ParamByName("s5").SetAsInteger(enable ? 1 : 0);
        p.ParamByName("s6").SetAsInteger(a[4].AsInteger());
        q->ExecSQL();
    } catch (const std::exception&) {
        const std::string message =
            "Ошибка при попытке вставить материал в группу к услуге (услуга+материал)";
        EventLine(s, message);
        EventLineAtEnd(s, "======= ERR ========");
        EventLineAtEnd(s, sql);
        // Added last, so the reversal in SaveFailedInsert makes the message the first line of the
        // file, as it is in the history.
        lines.push_back(message);
        // A log file that cannot be written is itself reported to the history; without this inner
        // try its exception would leave the handler.
        try {
            SaveFailedInsert(lines, sql);
        } catch (const std::exception& e) {
            EventLine(s, e.what());
        }
    }
}

// Sets one of two columns of a client's service row: kind 1 is the count, kind 2 the percentage.
// Any other kind returns before a query is made. Database errors reach the caller.
void UpdateCountPercentSVC(com::Dispatch& d, com::CallArgs& a) {
    const int kind = a[1].AsInteger();
    // A column name cannot be a bound parameter, so it is picked from fixed literals and no client
    // text enters the statement. Kind 2 gives "set SERVICE_PROCENT = :CNT".
    const char* column = kind == 1 ? "SERVICE_COUNT" : kind == 2 ? "SERVICE_PROCENT" : nullptr;
    if (!column) return;
    auto q = SessionQuery(Self(d), std::string("update dbo.AA_AA_CLIENT_SERVICE set ") + column +
                                       " = :CNT where IND_SERVICES = :IDSVC");
    q->Parameters().ParamByName("CNT").SetAsFloat(a[2].AsDouble());
    q->Parameters().ParamByName("IDSVC").SetAsInteger(a[0].AsInteger());
    q->ExecSQL();
}

void RecalcAllTooths(com::Dispatch& d, com::CallArgs&) {
    TPelmoServer& s = Self(d);
    struct Row {
        int key;
        rtl::Variant coded;
    };
    // All rows are read before the first update, so the table is not changed while it is being
    // walked. The coded text stays a Variant to keep null apart from an empty string.
    std::vector<Row> rows;
    {
        auto q = SessionQuery(s, "select IND_SERVICES, IDZ_WIDTH from AA_AA_CLIENT_SERVICE");
        q->Open();
        for (q->First(); !q->Eof(); q->Next())
            rows.push_back({q->Fields()[0].AsInteger(), q->Fields()[1].Value()});
    }
    auto update = SessionQuery(s, "update AA_AA_CLIENT_SERVICE set IDZ_WSS = :WSS where IND_SERVICES = :IND");
    for (const auto& row : rows) {
        data::TParam& wss = update->Parameters().ParamByName("WSS");
        // A row without a coded list gets SQL null, not an empty text. The type is set on each
        // such pass because the same parameter object also carries the strings of other rows.
        if (row.coded.IsNull() || row.coded.IsEmpty()) {
            wss.DataType = data::TFieldType::ftString;
            wss.Value = rtl::Null();
        } else {
            wss.SetAsString(ReadableTeeth(rtl::VarToStr(row.coded)));
        }
        update->Parameters().ParamByName("IND").SetAsInteger(row.key);
        update->ExecSQL();
    }
}

// Deletes through the dataset, not with a delete statement: the record the opened query stands on
// is the one removed. Argument 2 is set to 0 before any database work and is not changed
// afterwards; errors leave as exceptions.
void DeleteUslug1(com::Dispatch& d, com::CallArgs& a) {
    a.Out(2) = 0;
    auto q = SessionQuery(Self(d), "select * from AA_NN_REPORTSERVICE where IDREP = :IDREP and "
                                   "ID_SVC_SERVICE = :ID_SVC");
    SetTextOrNull(q->Parameters().ParamByName("IDREP"), a[0]);
    q->Parameters().ParamByName("ID_SVC").SetAsInteger(a[1].AsInteger());
    q->Open();
    q->Delete();
}

} // namespace

// The lambdas capture nothing; each gives RunLogged a statement, its bindings and the message for
// a failure. Handlers with a result, a loop or errors of their own are separate functions above.
void AddServiceHandlers(HandlerMap& h) {
    h["AddServiceMaterials"] = AddServiceMaterials;
    h["RecalcPriceServicePrMat"] = RecalcPriceServicePrMat;
    h["MKInsertServiceNew"] = [](com::Dispatch& d, com::CallArgs& a) {
        RunLogged(d, a, "exec CVT_INSERTSERVICEWITHMATERIALS_IN_SVCLIST :IDCLIENT, :DOCCODE, :IDSVC",
                  {{"IDCLIENT", ArgBinding::Text, 0},
                   {"DOCCODE", ArgBinding::Text, 1},
                   {"IDSVC", ArgBinding::Integer, 2}},
                  "Ошибка при попытке вставить дублир.записи в таблицу услуги+документ");
    };
    h["MKDeleteServiseNew"] = [](com::Dispatch& d, com::CallArgs& a) {
        RunLogged(d, a, "exec CVT_DELETESERVICEWITHMATERIALS_IN_SVCLIST :INDID",
                  {{"INDID", ArgBinding::Integer, 0}},
                  "Ошибка при попытке удалить записи в таблице списка услуги+документ");
    };
    // The new count comes first and the service second, the reverse of UpdateCountPercentSVC,
    // which takes the key first.
    h["MKEditServiceCount"] = [](com::Dispatch& d, com::CallArgs& a) {
        RunLogged(d, a, "exec CVT_RECAL_REALCOUNT_MaterialsInServices :NewCount, :IDServInd",
                  {{"NewCount", ArgBinding::Integer, 0}, {"IDServInd", ArgBinding::Integer, 1}},
                  "Ошибка при попытке заменить количество материалов в услуге");
    };
    h["MKRecalcMATPriceServiceNew"] = [](com::Dispatch& d, com::CallArgs& a) {
        RunLogged(d, a, "exec CVT_RECAL_WRK_PRICE_MaterialsInServices :IndServ",
                  {{"IndServ", ArgBinding::Integer, 0}},
                  "Ошибка при попытке пересчета цены услуги (сумма по материалам)");
    };
    h["MKDeleteMaterialInService"] = [](com::Dispatch& d, com::CallArgs& a) {
        RunLogged(d, a, "exec CVT_DELETE_MATERIAL_IN_SERVICES :ID_MAter",
                  {{"ID_MAter", ArgBinding::Integer, 0}}, "Ошибка при попытке удалении материала из услуги");
    };
    // The message begins like that of MKInsertNewMaterialInServices; the procedure name at its end
    // tells the two apart in the history.
    h["MKNewMaterialsInSrvCode"] = [](com::Dispatch& d, com::CallArgs& a) {
        RunLogged(
            d, a, "exec [dbo].[CVT_RECALC_ALL_IN_SERVICES_NEW] :p1, :p2, :p3",
            {{"p1", ArgBinding::Integer, 0}, {"p2", ArgBinding::Integer, 1}, {"p3", ArgBinding::Integer, 2}},
            "Ошибка при попытке вставить материал в группу к услуге (услуга+материал) "
            "CVT_RECALC_ALL_IN_SERVICES_NEW ");
    };
    h["MKInsertNewMaterialInServices"] = MKInsertNewMaterialInServices;
    h["UpdateCountPercentSVC"] = UpdateCountPercentSVC;
    h["RecalcAllTooths"] = RecalcAllTooths;
    h["DeleteUslug1"] = DeleteUslug1;
}

} // namespace pelmora
