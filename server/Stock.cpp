// The server methods of bills, payments and stock: bills and payments of a client and the client's
// balance, the stock of a user, stock movement documents, quantities between units of measure, rests of
// a material, deleting a stock document, the positions and totals of stocks, the statistics tables.
// Texts of the client go in as parameters; identifiers as integers.
#include "server/Handlers.h"
#include "server/MethodSupport.h"
#include "server/PelmoServer.h"
#include "server/StockUnits.h"

#include "ado/TADOQuery.h"
#include "rtl/DateTime.h"
#include "rtl/Exception.h"
#include "rtl/Strings.h"

#include <vector>

namespace pelmora {

namespace {

// Gives a null the string type explicitly, since the value itself carries none; anything else is
// bound as text.
void SetText(data::TParam& p, const rtl::Variant& v) {
    if (v.IsNull()) {
        p.DataType = data::TFieldType::ftString;
        p.Value = rtl::Null();
    } else {
        p.SetAsString(rtl::VarToStr(v));
    }
}

// The number, date and SELFPAY are arguments 3 to 5 and are assigned as Variants, so they keep the
// client's type. The visit is converted to an integer, and a conversion that throws drops the bill
// just as a failed insert does.
void AddNewBill(com::Dispatch& d, com::CallArgs& a) {
    try {
        auto q = SessionQuery(
            Self(d), "insert into AA_B_BILL (ID_CLIENTA, ID_VISITA, NOMBER_BILL, DATE_BILL, SELFPAY) "
                     "values (:ID_CLIENTA, :ID_VISITA, :NOMBER_BILL, :DATE_BILL, :SELFPAY)");
        auto& p = q->Parameters();
        SetText(p.ParamByName("ID_CLIENTA"), a[0]);
        p.ParamByName("ID_VISITA").SetAsInteger(a[1].AsInteger());
        p.ParamByName("NOMBER_BILL").Value = a[3];
        p.ParamByName("DATE_BILL").Value = a[4];
        p.ParamByName("SELFPAY").Value = a[5];
        q->ExecSQL();
    } catch (const std::exception&) {
        // a bill that cannot be inserted is left out
    }
}

// The time of payment is this server's clock, not a value from the client. The call returns no
// result, so the caller cannot tell from it whether the row was stored.
void AddNewPay(com::Dispatch& d, com::CallArgs& a) {
    try {
        auto q = SessionQuery(Self(d), "insert into AA_B_PAYS (ID_CLIENTA, DTP, TYPEPAY, VL, Userlog) "
                                       "values (:ID_CLIENTA, :DTP, :TYPEPAY, :VL, :Userlog)");
        auto& p = q->Parameters();
        SetText(p.ParamByName("ID_CLIENTA"), a[0]);
        p.ParamByName("DTP").SetAsDateTime(rtl::Now());
        p.ParamByName("TYPEPAY").Value = a[1];
        p.ParamByName("VL").Value = a[2];
        SetText(p.ParamByName("Userlog"), a[3]);
        q->ExecSQL();
    } catch (const std::exception&) {
        // a payment that cannot be inserted is left out
    }
}

// The procedure does the arithmetic; argument 1 reports 1 when it ran and -1 when a std::exception
// was caught, with no balance returned.
void CalcRest(com::Dispatch& d, com::CallArgs& a) {
    try {
        auto q = SessionQuery(Self(d), "exec [dbo].[RECALC_REST_CLIENTA] :ID_CLIENTA");
        SetText(q->Parameters().ParamByName("ID_CLIENTA"), a[0]);
        q->ExecSQL();
        a.Out(1) = 1;
    } catch (const std::exception&) {
        a.Out(1) = -1;
    }
}

// Finds a doctor's stock in two steps and puts the outcome in argument 3: 0 found, 1 no user row
// with this login and doctor, 2 no stock row for the doctor, 3 a stock id that is null or not
// convertible. Argument 2 starts as -1 and changes only when an id was read. Errors of the two
// queries themselves are not turned into codes.
void GetIdStock(com::Dispatch& d, com::CallArgs& a) {
    TPelmoServer& s = Self(d);
    a.Out(2) = -1;
    const int doctor = a[1].AsInteger();
    {
        // Login and doctor must match in the same row, so a valid login paired with another
        // doctor's id ends with code 1.
        auto q = SessionQuery(s, "select mklog from mkuser where mklog = :NameLog and iddoctor = :IDDoctor");
        SetText(q->Parameters().ParamByName("NameLog"), a[0]);
        q->Parameters().ParamByName("IDDoctor").SetAsInteger(doctor);
        q->Open();
        if (q->Eof()) {
            a.Out(3) = 1;
            return;
        }
    }
    auto q = SessionQuery(s, "select ID_SCLAD from AA_D_SCLADTREE where IDDOCTOR = :IDDoctor");
    q->Parameters().ParamByName("IDDoctor").SetAsInteger(doctor);
    q->Open();
    if (q->Eof()) {
        a.Out(3) = 2;
        return;
    }
    try {
        rtl::Variant stock = q->FieldByName("ID_SCLAD").Value();
        // Thrown only to reach the catch below, so that a null id and a failed conversion share
        // code 3.
        if (stock.IsNull()) throw rtl::EConvertError("The stock of the doctor is empty");
        a.Out(2) = stock.AsInteger();
        a.Out(3) = 0;
    } catch (const std::exception&) {
        a.Out(3) = 3;
    }
}

// Inserts a document whose type 1 and subtype 2 are fixed in the statement, dated by this server's
// clock. Argument 5 becomes 0 only after the insert has succeeded; a failure is reported in the
// console's information pane.
void AddDocStockPerem(com::Dispatch& d, com::CallArgs& a) {
    TPelmoServer& s = Self(d);
    try {
        auto q = SessionQuery(
            s, "insert into AA_D_STOCKDOCUMS (ID_DOCUM_P, DT, NB, TYPE_DOC, SUBTYPE_DOC, ID_PSTOCK, "
               "OSNOVANIE, TAG_STOCK) values (:ID_DOCUM_P, :DT, :NB, 1, 2, :ID_PSTOCK, :OSNOVANIE, "
               ":TAG_STOCK)");
        auto& p = q->Parameters();
        p.ParamByName("ID_DOCUM_P").SetAsInteger(a[0].AsInteger());
        p.ParamByName("DT").SetAsDateTime(rtl::Now());
        p.ParamByName("NB").Value = a[1];
        p.ParamByName("ID_PSTOCK").Value = a[2];
        p.ParamByName("OSNOVANIE").Value = a[3];
        p.ParamByName("TAG_STOCK").Value = a[4];
        q->ExecSQL();
        a.Out(5) = 0;
    } catch (const std::exception&) {
        InfoLine(s, "Внимание! уф добавление данных");
    }
}

// The sum of COUNTED times the unit factor of the unit in the second column.
double SumInBaseUnits(TPelmoServer& s, ado::TADOQuery& q) {
    // The rows are copied and the query closed before the loop, because UnitFactor runs queries of
    // its own on the same session. The statement must name its quantity COUNTED and have the unit
    // as its second column. With 3 of factor 10 and 5 of factor 1 the total is 3 * 10 + 5 * 1 =
    // 35; no rows give 0.
    std::vector<std::pair<double, int>> rows;
    q.Open();
    for (q.First(); !q.Eof(); q.Next())
        rows.emplace_back(q.FieldByName("COUNTED").AsFloat(), q.Fields()[1].AsInteger());
    q.Close();
    double total = 0;
    for (const auto& [counted, unit] : rows)
        total += counted * UnitFactor(s, unit).factor;
    return total;
}

// Grouping by unit lets SumInBaseUnits look up each unit's factor once. The material is argument 0
// and the stock argument 1.
void GetID_Count(com::Dispatch& d, com::CallArgs& a) {
    TPelmoServer& s = Self(d);
    auto q =
        SessionQuery(s, " SELECT ID_SVC_MATERIALS, ID_E_P, SUM(OST_MIN/KOF) AS COUNTED FROM AA_F_REALOST "
                        " WHERE ID_PSTOCK = :IDSTOCK AND ID_SVC_MATERIALS = :IDSVC AND IDP_PARENT=0 "
                        " GROUP BY ID_SVC_MATERIALS, ID_E_P ");
    q->Parameters().ParamByName("IDSTOCK").SetAsInteger(a[1].AsInteger());
    q->Parameters().ParamByName("IDSVC").SetAsInteger(a[0].AsInteger());
    a.Out(2) = SumInBaseUnits(s, *q);
}

// Same method as GetID_Count, but over the lines of one document. The document comes first here
// and the material second; the last condition narrows the lines by ID_PPP.
void GetMat_InNaklad(com::Dispatch& d, com::CallArgs& a) {
    TPelmoServer& s = Self(d);
    auto q =
        SessionQuery(s, " SELECT ID_SVC_MATERIALS, ID_EDISM, SUM(COUNTS) AS COUNTED FROM AA_D_MATERDOCUMS "
                        " WHERE ID_DOCUM = :IDDOCUM AND ID_SVC_MATERIALS = :IDSVC AND ID_PPP = :IDED "
                        " GROUP BY ID_SVC_MATERIALS, ID_EDISM ");
    q->Parameters().ParamByName("IDDOCUM").SetAsInteger(a[0].AsInteger());
    q->Parameters().ParamByName("IDSVC").SetAsInteger(a[1].AsInteger());
    q->Parameters().ParamByName("IDED").SetAsInteger(a[2].AsInteger());
    a.Out(3) = SumInBaseUnits(s, *q);
}

// UnitFactor may throw on a loop of parents, and then neither result is assigned. The "K = " line
// is written after the lines UnitFactor writes for its own steps.
void GetMinEdism(com::Dispatch& d, com::CallArgs& a) {
    TPelmoServer& s = Self(d);
    UnitOfMeasure u = UnitFactor(s, a[0].AsInteger());
    InfoLine(s, "K = " + rtl::FloatToStr(u.factor));
    a.Out(1) = u.base;
    a.Out(2) = u.factor;
}

// The batch gets the clinic's id from the database, so the client supplies only the document. The
// caller receives what ExecSQL returns.
void MKDELETE_NAKLAD(com::Dispatch& d, com::CallArgs& a) {
    auto q = SessionQuery(Self(d), "declare @idglobal_clinic uniqueidentifier;\n"
                                   "set @idglobal_clinic = dbo.getClinicID();\n"
                                   "exec dbo.repl_pr_Delete_Stock_Document @idglobal_clinic, :DOCUM;");
    SetText(q->Parameters().ParamByName("DOCUM"), a[0]);
    a.Out(1) = q->ExecSQL();
}

// Collects the positions without a parent in one stock, highest id first, and recalculates them in
// that order. The reading query ends with its block before the first procedure runs. An exception
// stops the loop and leaves the later positions as they were.
void RECALCREST_OFSTOCKS(com::Dispatch& d, com::CallArgs& a) {
    TPelmoServer& s = Self(d);
    std::vector<int> positions;
    {
        auto q = SessionQuery(s, "SELECT * FROM AA_D_MATERDOCUMS WHERE ID_PSTOCK = :IDST AND ID_POSITION_P=0 "
                                 "ORDER BY ID_POSITION DESC");
        q->Parameters().ParamByName("IDST").SetAsInteger(a[0].AsInteger());
        q->Open();
        for (q->First(); !q->Eof(); q->Next())
            positions.push_back(q->FieldByName("ID_POSITION").AsInteger());
    }
    auto recalc = SessionQuery(s, "exec ZKW_RECALCPOSITION_OF_STOCK :ID_POSITION");
    for (int id : positions) {
        recalc->Parameters().ParamByName("ID_POSITION").SetAsInteger(id);
        recalc->ExecSQL();
    }
}

// Runs the totals procedure from a given moment and logs how long it took. Nothing is caught, so
// the history line appears only after a successful run.
void RecalcStockItogs(com::Dispatch& d, com::CallArgs& a) {
    TPelmoServer& s = Self(d);
    const rtl::TDateTime start = rtl::Now();
    // The moment is passed as text down to milliseconds; in this format "nn" is the minutes, as
    // "mm" is the month. The same text is used again in the log line.
    const std::string from = rtl::FormatDateTime("yyyy.mm.dd hh:nn:ss.zzz", a[0].AsDateTime());
    auto q = SessionQuery(s, "exec [dbo].pr_FIX_RESTOTHER :DTBEG, 1", 0); // no time-out
    q->Parameters().ParamByName("DTBEG").SetAsString(from);
    q->ExecSQL();
    const rtl::TDateTime end = rtl::Now();
    // TDateTime counts in days, so the difference is a fraction of a day that prints as a clock
    // time: 0.0625 is 1.5 hours and shows as one hour thirty minutes.
    EventLine(s, rtl::DateTimeToStr(end) + "=> Перерасчет складских итогов от " + from + " за " +
                     rtl::TimeToStr(rtl::TDateTime(end.Value() - start.Value())));
}

// Any value but 1 does nothing, without an error or a result.
void KVOPREPSTAT(com::Dispatch& d, com::CallArgs& a) {
    if (a[0].AsInteger() != 1) return;
    SessionQuery(Self(d), "exec pr_prepear_stat001")->ExecSQL();
}

} // namespace

// Each key is the method name under which the handler is looked up, so renaming a function here is
// harmless but changing a key is not.
void AddStockHandlers(HandlerMap& h) {
    h["AddNewBill"] = AddNewBill;
    h["AddNewPay"] = AddNewPay;
    h["CalcRest"] = CalcRest;
    h["GetIdStock"] = GetIdStock;
    h["AddDocStockPerem"] = AddDocStockPerem;
    h["GetMinEdism"] = GetMinEdism;
    h["GetID_Count"] = GetID_Count;
    h["GetMat_InNaklad"] = GetMat_InNaklad;
    h["MKDELETE_NAKLAD"] = MKDELETE_NAKLAD;
    h["RECALCREST_OFSTOCKS"] = RECALCREST_OFSTOCKS;
    h["RecalcStockItogs"] = RecalcStockItogs;
    h["KVOPREPSTAT"] = KVOPREPSTAT;
}

} // namespace pelmora
