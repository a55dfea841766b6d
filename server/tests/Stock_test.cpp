/*
 * Seeds the tables with plain SQL, calls a billing, stock or statistics method by name through the
 * fixture's server object and compares the out values, the rows and the recorded messages. Rows
 * gives one string a row, its fields joined by "|". Expected ids such as 1 and 2 follow the order
 * of insertion, so a test needs its tables empty at the start. How a failure shows differs by
 * method: an exception, a code or an emptied out value, or no sign at all.
 */
#include "server/tests/MethodFixture.h"

#include "rtl/DateTime.h"
#include "rtl/Exception.h"

namespace {

using rtl::Variant;
using Strings = std::vector<std::string>;

class StockTest : public pelmora::testing::MethodTest {
protected:
    void Call(const std::string& method, std::initializer_list<com::Arg> args) { server->Call(method, args); }
};

TEST_F(StockTest, AddNewBillAndAddNewPayInsertTheirRows) {
    // Starts at 7 so that an out value the call empties can be told from one it does not touch.
    Variant r = 7;
    Call("AddNewBill", {"c'1", 12, 3, "B-17", rtl::EncodeDate(2026, 3, 4), 1, com::ByRef(r)});
    EXPECT_TRUE(r.IsEmpty());
    EXPECT_EQ(Rows("select ID_CLIENTA, ID_VISITA, IsNew, NOMBER_BILL, convert(nvarchar(10), DATE_BILL, 104), "
                   "SELFPAY "
                   "from AA_B_BILL"),
              (Strings{"c'1|12|1|B-17|04.03.2026|1"}));

    const double before = rtl::Now().Value();
    Call("AddNewPay", {"c'1", 2, 150.5, "o'brien", com::ByRef(r)});
    EXPECT_TRUE(r.IsEmpty());
    EXPECT_EQ(Rows("select ID_CLIENTA, TYPEPAY, VL, Userlog from AA_B_PAYS"),
              (Strings{"c'1|2|150.5|o'brien"}));
    const double dtp = Scalar("select DTP from AA_B_PAYS").AsDateTime().Value();
    // A TDateTime counts days, so 1.0 / 86400 is one second; it allows for rounding of the stored
    // time.
    EXPECT_GE(dtp, before - 1.0 / 86400);
    EXPECT_LE(dtp, rtl::Now().Value() + 1.0 / 86400);

    // failing inserts are left out and the calls succeed
    EXPECT_NO_THROW(
        Call("AddNewBill", {"c1", "twelve", 3, "B-18", rtl::EncodeDate(2026, 3, 4), 1, com::ByRef(r)}));
    // An 80-character bill number ends like the word given as a visit above: no error and no row.
    EXPECT_NO_THROW(Call("AddNewBill",
                         {"c1", 12, 3, std::string(80, 'x'), rtl::EncodeDate(2026, 3, 4), 1, com::ByRef(r)}));
    EXPECT_NO_THROW(Call("AddNewPay", {"c1", "cash", 10, "u", com::ByRef(r)}));
    EXPECT_EQ(Scalar("select count(*) from AA_B_BILL"), Variant(1));
    EXPECT_EQ(Scalar("select count(*) from AA_B_PAYS"), Variant(1));
}

TEST_F(StockTest, CalcRestRecalculatesTheBalance) {
    Exec("insert into AA_B_BILL (ID_CLIENTA, ID_VISITA, SUMMA) values (N'c1', 1, 100), (N'c1', 2, 50), "
         "(N'c2', 1, 7)");
    Exec("insert into AA_B_PAYS (ID_CLIENTA, VL) values (N'c1', 120)");
    Variant r;
    // The client's payments less the client's bills: 120 - (100 + 50) = -30. The 7 billed to c2
    // must not enter.
    Call("CalcRest", {"c1", com::ByRef(r)});
    EXPECT_EQ(r, Variant(1));
    EXPECT_EQ(Rows("select ID_CLIENTA, REST from AA_B_CLIENTREST"), (Strings{"c1|-30"}));
    Call("CalcRest", {rtl::Null(), com::ByRef(r)});
    EXPECT_EQ(r, Variant(-1)) << "the procedure refuses a missing client";
}

TEST_F(StockTest, GetIdStockCodes) {
    Exec("insert into mkuser (mklog, IDDOCTOR) values (N'ivanov', 5), (N'petrov', 6), (N'sidorov', 7)");
    Exec("insert into AA_D_SCLADTREE (ID_SCLAD, IDDOCTOR, N_SCLAD) values (40, 5, N'main'), (null, 7, "
         "N'unnamed')");
    // Code 0 is a stock found, 1 no user with this login and doctor together, 2 a doctor without a
    // stock row, 3 a row whose ID_SCLAD is null; the stock is -1 for the last three.
    struct Case {
        const char* login;
        int doctor;
        Variant stock;
        int code;
    } cases[] = {
        {"ivanov", 5, 40, 0},  {"ivanov", 6, -1, 1}, // the login exists for another doctor
        {"nobody", 5, -1, 1},  {"petrov", 6, -1, 2}, // no stock
        {"sidorov", 7, -1, 3},                       // the stock cannot be read
        {"iv'anov", 5, -1, 1},
    };
    for (const auto& c : cases) {
        Variant stock, code;
        Call("GetIdStock", {c.login, c.doctor, com::ByRef(stock), com::ByRef(code)});
        EXPECT_EQ(stock, c.stock) << c.login << " " << c.doctor;
        EXPECT_EQ(code, Variant(c.code)) << c.login << " " << c.doctor;
    }
}

TEST_F(StockTest, AddDocStockPeremInsertsAMovementDocument) {
    Variant err = 7;
    Call("AddDocStockPerem", {3, "N-1", 40, "перемещение 'в кабинет'", 1, com::ByRef(err)});
    EXPECT_EQ(err, Variant(0));
    // TYPE_DOC 1 and SUBTYPE_DOC 2 are not among the arguments: the method sets them itself.
    EXPECT_EQ(Rows("select ID_DOCUM_P, NB, TYPE_DOC, SUBTYPE_DOC, ID_PSTOCK, OSNOVANIE, TAG_STOCK from "
                   "AA_D_STOCKDOCUMS"),
              (Strings{"3|N-1|1|2|40|перемещение 'в кабинет'|1"}));
    EXPECT_FALSE(Scalar("select DT from AA_D_STOCKDOCUMS").IsNull());
    EXPECT_TRUE(infos.empty());

    err = 7;
    Call("AddDocStockPerem", {"x", "N-2", 40, "", 1, com::ByRef(err)});
    // An emptied out value and a message stand for the failure here; there is no exception, and 0
    // is kept for success.
    EXPECT_TRUE(err.IsEmpty());
    EXPECT_EQ(infos, (Strings{"Внимание! уф добавление данных"}));
    EXPECT_EQ(Scalar("select count(*) from AA_D_STOCKDOCUMS"), Variant(1));
}

TEST_F(StockTest, GetMinEdismFollowsTheParentUnits) {
    // 1 piece (base); 2 pack = 10 pieces; 3 box = 12 packs; 4 a base unit with factor 1; 7 and 8 a loop
    Exec("insert into AA_D_EDISMLIST (ID_E, ID_PARENTE, KT) values (1, 0, 1), (2, 1, 10), (3, 2, 12), (4, 0, "
         "1), "
         "(5, 9, 3), (7, 8, 2), (8, 7, 2)");
    // Factors multiply up to the base: a box is 12 packs of 10, so 120 pieces. The messages after
    // its total are 120 and then 10, the box and the pack in pieces; a product run up from the box
    // would have shown 12.
    struct Case {
        int unit;
        int base;
        double factor;
        Strings info;
    } cases[] = {
        {6, 6, 1, {"K = 1"}}, // no row: the unit itself
        {4, 4, 1, {"K = 1"}},      {2, 1, 10, {"K = 10", "10"}}, {3, 1, 120, {"K = 120", "120", "10"}},
        {5, 9, 3, {"K = 3", "3"}}, // a parent without a row counts as a base unit
    };
    for (const auto& c : cases) {
        infos.clear();
        Variant base, factor;
        Call("GetMinEdism", {c.unit, com::ByRef(base), com::ByRef(factor)});
        EXPECT_EQ(base, Variant(c.base)) << c.unit;
        EXPECT_DOUBLE_EQ(factor.AsDouble(), c.factor) << c.unit;
        EXPECT_EQ(infos, c.info) << c.unit;
    }
    Variant base, factor;
    EXPECT_THROW(Call("GetMinEdism", {7, com::ByRef(base), com::ByRef(factor)}), rtl::EOleException)
        << "a loop of parents ends in an error instead of running for ever";
    Call("GetMinEdism", {2, com::ByRef(base), com::ByRef(factor)});
    EXPECT_EQ(base, Variant(1));
}

TEST_F(StockTest, RestsAndDocumentQuantitiesInBaseUnits) {
    Exec("insert into AA_D_EDISMLIST (ID_E, ID_PARENTE, KT) values (1, 0, 1), (2, 1, 10)");
    // For material 10 in stock 40 the rows with IDP_PARENT 0 count: the 100 under parent 5 would
    // make 157, and the last two rows belong to another stock and another material.
    Exec("insert into AA_F_REALOST (ID_PSTOCK, ID_SVC_MATERIALS, ID_E_P, OST_MIN, KOF, IDP_PARENT) values "
         "(40, 10, 2, 30, 10, 0), (40, 10, 2, 20, 10, 0), (40, 10, 1, 7, 1, 0), (40, 10, 1, 100, 1, 5), "
         "(41, 10, 1, 1000, 1, 0), (40, 11, 1, 1000, 1, 0)");
    Variant v;
    Call("GetID_Count", {10, 40, com::ByRef(v)});
    EXPECT_DOUBLE_EQ(v.AsDouble(), 57) << "(30/10 + 20/10) * 10 + 7";
    Call("GetID_Count", {12, 40, com::ByRef(v)});
    EXPECT_DOUBLE_EQ(v.AsDouble(), 0) << "no rests";

    Exec("insert into AA_D_MATERDOCUMS (ID_DOCUM, ID_SVC_MATERIALS, ID_EDISM, COUNTS, ID_PPP, ID_PSTOCK) "
         "values "
         "(1, 10, 2, 3, 9, 40), (1, 10, 1, 4, 9, 40), (1, 10, 2, 100, 8, 40), (2, 10, 2, 100, 9, 40)");
    // 3 packs of 10 and 4 pieces give 34; the two rows of 100 have another ID_PPP or another
    // document.
    Call("GetMat_InNaklad", {1, 10, 9, com::ByRef(v)});
    EXPECT_DOUBLE_EQ(v.AsDouble(), 34);
    Call("GetMat_InNaklad", {1, 11, 9, com::ByRef(v)});
    EXPECT_DOUBLE_EQ(v.AsDouble(), 0);
}

TEST_F(StockTest, MKDELETE_NAKLADDeletesTheDocumentOfTheClinic) {
    Exec("insert into AA_D_STOCKDOCUMS (DOCUM_CODE, idglobal_clinic, NB) values "
         "(N'N''1', dbo.getClinicID(), N'a'), (N'N2', "
         "'11111111-0000-0000-0000-000000000000', N'b')");
    Exec("insert into AA_D_MATERDOCUMS (ID_DOCUM, ID_SVC_MATERIALS, COUNTS) values (1, 10, 1), (1, 11, 2), "
         "(2, 10, 3)");
    // The result counts documents, not their lines: the first call removes one document with two
    // lines and gives 1. Repeated, it finds nothing and gives 0.
    struct Case {
        const char* code;
        int rows;
    } cases[] = {{"N'1", 1}, {"N'1", 0}, {"N2", 0}}; // N2 belongs to another clinic
    for (const auto& c : cases) {
        Variant rows;
        Call("MKDELETE_NAKLAD", {c.code, com::ByRef(rows)});
        EXPECT_EQ(rows, Variant(c.rows)) << c.code;
    }
    EXPECT_EQ(Rows("select NB from AA_D_STOCKDOCUMS"), (Strings{"b"}));
    EXPECT_EQ(Rows("select ID_DOCUM, COUNTS from AA_D_MATERDOCUMS"), (Strings{"2|3"}));
}

TEST_F(StockTest, RECALCREST_OFSTOCKSRecalculatesThePositionsOfOneStock) {
    Exec("insert into AA_D_MATERDOCUMS (ID_POSITION_P, ID_PSTOCK, COUNTS) values "
         "(0, 40, 10), (1, 40, 3), (1, 40, 2), (0, 40, 5), (0, 41, 8)");
    Call("RECALCREST_OFSTOCKS", {40});
    // Position 1 has 2 and 3 under it by ID_POSITION_P: 10 - 3 - 2 = 5. Position 4 has none under
    // it and keeps its 5. Positions 2 and 3 get no rest of their own, and 5 lies in stock 41, so
    // these three stay NULL.
    EXPECT_EQ(Rows("select ID_POSITION, REST from AA_D_MATERDOCUMS order by ID_POSITION"),
              (Strings{"1|5", "2|NULL", "3|NULL", "4|5", "5|NULL"}));
}

TEST_F(StockTest, RecalcStockItogsRebuildsTheTotalsFromADate) {
    Exec(
        "insert into AA_D_STOCKDOCUMS (DT, ID_PSTOCK) values ('20260110 10:00', 40), ('20251231 10:00', 40)");
    Exec("insert into AA_D_MATERDOCUMS (ID_DOCUM, ID_SVC_MATERIALS, COUNTS) values (1, 10, 2), (1, 10, 3), "
         "(2, 10, 50)");
    Call("RecalcStockItogs", {rtl::EncodeDateTime(2026, 1, 5, 8, 30, 15, 250)});
    // Document 1 is dated after the start, so 2 + 3 = 5; document 2 with its 50 lies before it and
    // stays out.
    EXPECT_EQ(Rows("select ID_PSTOCK, ID_SVC_MATERIALS, convert(nvarchar(30), DTBEG, 121), COUNTS from "
                   "AA_F_STOCKITOGS"),
              (Strings{"40|10|2026-01-05 08:30:15.250|5"}));
    ASSERT_EQ(events.size(), 1u);
    const std::string& line = events[0];
    const std::string middle = "=> Перерасчет складских итогов от 2026.01.05 08:30:15.250 за ";
    EXPECT_NE(line.find(middle), std::string::npos) << line;
    // npos is the largest size_t and would pass this check too, so it means something just because
    // the search above succeeded.
    EXPECT_GT(line.find(middle), 0u) << "the line starts with the date and time";
}

TEST_F(StockTest, KVOPREPSTATPreparesTheStatisticsOnCode1) {
    Exec("insert into AA_B_BILL (ID_CLIENTA, SUMMA) values (N'c1', 10), (N'c1', 5)");
    // Three of the five calls carry code 1, so three runs are counted. The totals are rebuilt and
    // not added up: c1 stays at 2 bills and 15.
    for (int code : {1, 1, 2, 0, 1})
        Call("KVOPREPSTAT", {code});
    EXPECT_EQ(Scalar("select count(*) from AA_STAT001_RUNS"), Variant(3));
    EXPECT_EQ(Rows("select ID_CLIENTA, BILLS, SUMMA from AA_STAT001"), (Strings{"c1|2|15"}));
}

TEST_F(StockTest, BeforeTheSessionIsOpenTheMethodsReportFailure) {
    // A second object whose session is not opened; the three calls on it show a failure as a code,
    // as an exception and not at all.
    auto fresh = host->ConnectLocal(pelmora::kPelmoProgId, "test-key");
    Variant r;
    fresh->Call("CalcRest", {"c1", com::ByRef(r)});
    EXPECT_EQ(r, Variant(-1));
    Variant base, factor;
    EXPECT_THROW(fresh->Call("GetMinEdism", {1, com::ByRef(base), com::ByRef(factor)}), rtl::EOleException);
    EXPECT_NO_THROW(fresh->Call("AddNewPay", {"c1", 1, 10, "u", com::ByRef(r)}))
        << "its failure is swallowed";
    Call("CalcRest", {"c1", com::ByRef(r)});
    EXPECT_EQ(r, Variant(1)) << "the opened session is not affected";
}

} // namespace
