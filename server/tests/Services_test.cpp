/*
 * Checks the methods that attach services and their materials to visits and documents, keep the
 * price list and recalculate prices. Each test inserts its rows, calls the server method by name
 * and reads the tables back as text, with the columns of a row joined by a bar. Most tests start
 * from one small price list whose numbers are chosen so that sums and copied quantities can be
 * followed by hand. Failures matter as much as results: depending on the method they come back as
 * a value, as an exception or as a line in the event history.
 */
#include "server/ServiceTeeth.h"
#include "server/SessionHooks.h"
#include "server/tests/MethodFixture.h"

#include "rtl/Exception.h"
#include "rtl/TStringList.h"

namespace {

using rtl::Variant;
using Strings = std::vector<std::string>;

// The coded form is one leading character followed by items of length, colon and text. In
// "#2:113:21a" the length 2 takes "11", then the length 3 takes "21a", and the items are joined by
// a comma and a space.
TEST(ReadableTeeth, DecodesTheCodedList) {
    struct Case {
        const char* coded;
        const char* readable;
    } cases[] = {
        {"#2:113:21a", "11, 21a"},
        {"#", ""},
        {"", ""},
        {"#x:11", "???"},            // a length that is not a number
        {"#2:11x", "???"},           // text left without ":"
        {"#:11", "???"},             // an empty length
        {"#-1:11", "???"},           // a negative length would never use up the text
        {"#5:11", "11"},             // a length beyond the text takes the rest
        {"#0:2:11", ", 11"},         // an empty item
        {"№2:11", "11"},             // the leading character may take several bytes
        {"#4:зуб12:11", "зуб1, 11"}, // lengths count characters
    };
    for (const auto& c : cases)
        EXPECT_EQ(pelmora::ReadableTeeth(c.coded), c.readable) << c.coded;
}

// Adds a common price list and a shorter way to call a method to the method fixture. The price
// list is not loaded automatically, so a test that needs it calls PriceList first.
class ServicesTest : public pelmora::testing::MethodTest {
protected:
    // Two services of the price list; materials 10 (2.5) and 11 (4) in groups 100 and 101.
    void PriceList() {
        // The ids are fixed so the tests can name them. PRICE_MAT starts at 0, which makes a
        // recalculated material price easy to see.
        Exec("insert into SVC_SERVICES (ID_SVC_SERVICES, NAME_SERVICE, PRICE, PRICE_MAT) values "
             "(1, N'Пломба', 100, 0), (2, N'Чистка', 200, 0), (3, N'Снимок', 50, 0), (4, N'Осмотр', 10, 0)");
        Exec("insert into SVC_MATERIALS (ID_SVC_MATERIALS, NAME_MATERIAL, ID_EDISM, PRICE) values "
             "(10, N'm10', 1, 2.5), (11, N'm11', 1, 4)");
        // Consumption is set per group and not per material, so each material gets a group of its
        // own: 10 is in 100 and 11 in 101.
        Exec("insert into SVC_MATERIAL_COMB (ID_SVC_MATERIAL_COMB, ID_SVC_MATERIALS, NAME_COMB) values "
             "(100, 10, N'g100'), (101, 11, N'g101')");
        // Material cost by service: service 1 uses 2 x 2.5 + 3 x 4 = 17, service 2 uses 1 x 2.5 =
        // 2.5 and service 3 uses 4 x 2.5 = 10. Service 4 has no materials, so it shows what must
        // stay untouched.
        Exec(
            "insert into SVC_MaterialConsumptionRate (ID_SVC_SERVICES, ID_SVC_MATERIAL_COMB, MCOUNT, "
            "TER_COUNT, "
            "TER_ENABLE, TER_EDISM) values (1, 100, 2, 0, 1, 0), (1, 101, 3, 0, 1, 0), (2, 100, 1, 0, 1, 0), "
            "(3, 100, 4, 0, 1, 0)");
    }
    void Call(const std::string& method, std::initializer_list<com::Arg> args) { server->Call(method, args); }
};

TEST_F(ServicesTest, AddServiceMaterialsSavesTheMaterialsOfAVisitService) {
    PriceList();
    Variant r;
    // Client c1, visit 5, service 1. The rows saved below carry that service's materials with the
    // price list quantities, 2 and 3.
    Call("AddServiceMaterials", {"c1", rtl::Null(), 5, 1, com::ByRef(r)});
    EXPECT_EQ(r, Variant(1));
    Call("AddServiceMaterials", {"c2", "", 6, 1, com::ByRef(r)});
    EXPECT_EQ(r, Variant(1));
    EXPECT_EQ(Rows("select ID_CLIENTA, ID_VISITA, IDZ, ID_SVC_MATERIALS, COUNTS from AA_AA_CLIENT_MATERIALS "
                   "order by IND_MATERIALS"),
              (Strings{"c1|5|NULL|10|2", "c1|5|NULL|11|3", "c2|6||10|2", "c2|6||11|3"}))
        << "a null IDZ is SQL null, an empty one an empty text";
    // Same client, visit and service as the first call. Two rows with the new text, not four, show
    // that the old ones were removed.
    Call("AddServiceMaterials", {"c1", "#2:11", 5, 1, com::ByRef(r)});
    EXPECT_EQ(Rows("select IDZ from AA_AA_CLIENT_MATERIALS where ID_CLIENTA = N'c1'"),
              (Strings{"#2:11", "#2:11"}))
        << "saved again, the materials of the visit service are replaced";

    // Service 999 does not exist. The failure comes back as -1 in the result and not as an
    // exception, so callers have to look at the result.
    Call("AddServiceMaterials", {"c1", rtl::Null(), 5, 999, com::ByRef(r)});
    EXPECT_EQ(r, Variant(-1)) << "a failing procedure";
    Call("AddServiceMaterials", {"c1", rtl::Null(), "five", 1, com::ByRef(r)});
    EXPECT_EQ(r, Variant(-1)) << "a visit that is not a number";
}

TEST_F(ServicesTest, RecalcPriceServicePrMatRecalculatesEachServiceOfTheGroupOnce) {
    PriceList();
    // Starts at 7 so that an empty result proves the method cleared it.
    Variant res = 7;
    Call("RecalcPriceServicePrMat", {100, com::ByRef(res)});
    EXPECT_TRUE(res.IsEmpty());
    // Services 1, 2 and 3 use group 100. Each has exactly one history row, and service 4 has none.
    EXPECT_EQ(Rows("select ID_SVC_SERVICES, count(*) from SVC_ServicePriceHistory group by ID_SVC_SERVICES "
                   "order by ID_SVC_SERVICES"),
              (Strings{"1|1", "2|1", "3|1"}));
    // The recalculation covers all materials of a service, not just those of the given group: the
    // 17 of service 1 includes 12 from group 101.
    EXPECT_EQ(Rows("select PRICE_MAT from SVC_SERVICES order by ID_SVC_SERVICES"),
              (Strings{"17", "2.5", "10", "0"}));
    Call("RecalcPriceServicePrMat", {555, com::ByRef(res)});
    EXPECT_EQ(Scalar("select count(*) from SVC_ServicePriceHistory"), Variant(3))
        << "an unused group: nothing";
}

TEST_F(ServicesTest, DocumentServicesWithTheirMaterials) {
    PriceList();
    Variant r = 7;
    Call("MKInsertServiceNew", {"c1", "D1", 1, com::ByRef(r)});
    EXPECT_TRUE(r.IsEmpty());
    // The database assigns IND_SERVICES, so it is read back through the document code. The calls
    // below address the service by it.
    const int ind = Scalar("select IND_SERVICES from AA_AA_CLIENT_SERVICE where DOCCODE = N'D1'").AsInteger();
    // Inserting the service also copies its materials, with the quantities 2 and 3 from the price
    // list.
    EXPECT_EQ(Rows("select ID_SVC_MATERIALS, COUNTS from AA_AA_CLIENT_MATERIALS where IND_SERVICES = " +
                   std::to_string(ind) + " order by ID_SVC_MATERIALS"),
              (Strings{"10|2", "11|3"}));

    // The new service count multiplies the quantities: 2 x 3 = 6 and 3 x 3 = 9.
    Call("MKEditServiceCount", {3, ind, com::ByRef(r)});
    EXPECT_EQ(Rows("select COUNTS from AA_AA_CLIENT_MATERIALS order by ID_SVC_MATERIALS"),
              (Strings{"6", "9"}));
    Call("MKRecalcMATPriceServiceNew", {ind, com::ByRef(r)});
    // The price is the material sum for the whole count: 6 x 2.5 + 9 x 4 = 51, which is 3 x 17.
    EXPECT_EQ(Rows("select SERVICE_COUNT, PRICE from AA_AA_CLIENT_SERVICE"), (Strings{"3|51"}));
    // These methods write to the event history when they fail, so an empty list means that every
    // step so far succeeded.
    EXPECT_TRUE(events.empty());

    // Deleting the service takes its material rows with it; nothing else has to be removed first.
    Call("MKDeleteServiseNew", {ind, com::ByRef(r)});
    EXPECT_EQ(Scalar("select count(*) from AA_AA_CLIENT_SERVICE"), Variant(0));
    EXPECT_EQ(Scalar("select count(*) from AA_AA_CLIENT_MATERIALS"), Variant(0));
    EXPECT_TRUE(events.empty());
}

TEST_F(ServicesTest, FailuresOfTheDocumentServiceProceduresGoToTheEventHistory) {
    PriceList();
    Variant r;
    // This insert must succeed, because the first case below repeats it to cause the duplicate.
    Call("MKInsertServiceNew", {"c1", "D1", 1, com::ByRef(r)});
    // The arguments are listed without the result, which the loop adds where the method takes one.
    struct Case {
        const char* method;
        std::vector<Variant> args;
        const char* message;
    } cases[] = {
        {"MKInsertServiceNew",
         {"c1", "D1", 1},
         "Ошибка при попытке вставить дублир.записи в таблицу услуги+документ"},
        {"MKDeleteServiseNew", {999}, "Ошибка при попытке удалить записи в таблице списка услуги+документ"},
        {"MKEditServiceCount", {0, 1}, "Ошибка при попытке заменить количество материалов в услуге"},
        {"MKRecalcMATPriceServiceNew",
         {999},
         "Ошибка при попытке пересчета цены услуги (сумма по материалам)"},
        {"MKDeleteMaterialInService", {999}, "Ошибка при попытке удалении материала из услуги"},
        {"MKNewMaterialsInSrvCode",
         {100, 555, 1},
         "Ошибка при попытке вставить материал в группу к услуге (услуга+материал) "
         "CVT_RECALC_ALL_IN_SERVICES_NEW "},
        {"MKDeleteServiseNew",
         {"not a number"},
         "Ошибка при попытке удалить записи в таблице списка услуги+документ"},
    };
    for (const auto& c : cases) {
        events.clear();
        std::vector<Variant> args = c.args;
        // MKNewMaterialsInSrvCode has no result argument, so it is the one method called with its
        // inputs alone.
        if (std::string(c.method) != "MKNewMaterialsInSrvCode") args.emplace_back();
        // The failure does not reach the caller as an exception; the single event line below is
        // where it shows.
        EXPECT_NO_THROW(server->Call(c.method, args)) << c.method;
        EXPECT_EQ(events, (Strings{c.message})) << c.method;
    }
    // The one row is the service inserted before the loop, so the failed delete and edit calls
    // left it in place as well.
    EXPECT_EQ(Scalar("select count(*) from AA_AA_CLIENT_SERVICE"), Variant(1)) << "the duplicate was refused";
}

TEST_F(ServicesTest, WithoutANamedConsoleEventLinesGoToTheSessionEventHook) {
    Strings hooked;
    pelmora::SessionHooks hooks;
    // The hook holds a reference to the local list, so it must be taken out again before the test
    // returns.
    hooks.event = [&](const std::string& line) { hooked.push_back(line); };
    pelmora::SetSessionHooks(hooks);
    // With no method console set, lines fall through to the session hook. The fixture's own list
    // therefore stays empty, as the last check shows.
    pelmora::SetMethodConsole(nullptr);
    Variant r;
    Call("MKDeleteServiseNew", {999, com::ByRef(r)});
    // Cleared before the checks, so the hook cannot outlive the list it writes to.
    pelmora::SetSessionHooks({});
    EXPECT_EQ(hooked, (Strings{"Ошибка при попытке удалить записи в таблице списка услуги+документ"}));
    EXPECT_TRUE(events.empty());
}

TEST_F(ServicesTest, PriceListMaterialsAddedAndRemoved) {
    PriceList();
    // Takes an existing group, the group to add and the quantity. Service 1 already had group 101
    // and keeps its 3; services 2 and 3 get 5; service 4 lacks group 100 and gets nothing.
    Call("MKNewMaterialsInSrvCode", {100, 101, 5});
    EXPECT_EQ(Rows("select ID_SVC_SERVICES, MCOUNT from SVC_MaterialConsumptionRate where "
                   "ID_SVC_MATERIAL_COMB = 101 "
                   "order by ID_SVC_SERVICES"),
              (Strings{"1|3", "2|5", "3|5"}))
        << "every service of group 100 gets group 101 unless it had it";

    // The highest rate id belongs to a row just added, so deleting it leaves the original price
    // list rows alone.
    const int rate = Scalar("select max(ID_RATE) from SVC_MaterialConsumptionRate").AsInteger();
    Variant r;
    Call("MKDeleteMaterialInService", {rate, com::ByRef(r)});
    EXPECT_EQ(
        Scalar("select count(*) from SVC_MaterialConsumptionRate where ID_RATE = " + std::to_string(rate)),
        Variant(0));
    EXPECT_TRUE(events.empty());
}

TEST_F(ServicesTest, MKInsertNewMaterialInServicesLogsItsValuesAndSavesTheLogOnFailure) {
    PriceList();
    Variant r;
    // The arguments are group, service, quantity, the enable flag, the therapy unit and the
    // therapy quantity. The order differs from the table's columns, where the therapy quantity
    // comes before the flag.
    Call("MKInsertNewMaterialInServices", {101, 4, 2.5, false, 7, 1.5, com::ByRef(r)});
    EXPECT_TRUE(r.IsEmpty());
    // The newest line stands first, so the list reads backwards from the heading line at its end.
    // Fractions are logged with a comma, and the flag as 0 or 1.
    EXPECT_EQ(events, (Strings{"Единица измерения в терапии  s6=7", "Признак включения  s5=0",
                               "Количество в терапии s4=1,5", "Число материалов s3=2,5", "Код услуги =4",
                               "Группа s1=101", "Данные ----"}));
    EXPECT_EQ(Rows("select ID_SVC_SERVICES, ID_SVC_MATERIAL_COMB, MCOUNT, TER_COUNT, TER_ENABLE, TER_EDISM "
                   "from SVC_MaterialConsumptionRate where ID_SVC_SERVICES = 4"),
              (Strings{"4|101|2.5|1.5|0|7"}));
    const auto log = os::MapPath("c:\\corvalt\\server\\pelmo.log");
    // A successful call keeps its log in memory; the file appears only after a failure.
    EXPECT_FALSE(std::filesystem::exists(log));

    events.clear();
    Call("MKInsertNewMaterialInServices", {999, 4, 1, true, 1, 1, com::ByRef(r)});
    // Seven value lines, the error message put in front of them and two lines appended at the end
    // make 10. The test stops here on any other count, since the lines below index the list.
    ASSERT_EQ(events.size(), 10u);
    EXPECT_EQ(events[0], "Ошибка при попытке вставить материал в группу к услуге (услуга+материал)");
    // The error message in front shifts the value lines by one, so the flag moves from index 1 to
    // index 2.
    EXPECT_EQ(events[2], "Признак включения  s5=1");
    EXPECT_EQ(events[8], "======= ERR ========") << "appended at the end of the history";
    EXPECT_EQ(events[9], "exec [dbo].[CVT_RECALC_ALL_IN_SERVICES_MKD] :s1, :s2, :s3, :s4, :s5, :s6");
    rtl::TStringList saved;
    saved.LoadFromFile(log.string());
    // The file holds the whole history in the same order as the list, with the error first and the
    // statement last.
    ASSERT_EQ(saved.Count(), 10);
    EXPECT_EQ(saved[0], events[0]);
    EXPECT_EQ(saved[7], "Данные ----");
    EXPECT_EQ(saved[8], "======= ERR ========");
    EXPECT_EQ(saved[9], "exec [dbo].[CVT_RECALC_ALL_IN_SERVICES_MKD] :s1, :s2, :s3, :s4, :s5, :s6");
}

TEST_F(ServicesTest, UpdateCountPercentSVCByKind) {
    Exec(
        "insert into AA_AA_CLIENT_SERVICE (ID_CLIENTA, SERVICE_COUNT, SERVICE_PROCENT) values (N'c1', 1, 0)");
    const int ind = Scalar("select IND_SERVICES from AA_AA_CLIENT_SERVICE").AsInteger();
    struct Case {
        int kind;
        double count;
        const char* after;
    } cases[] = {{1, 4, "4|0"}, {2, 12.5, "4|12.5"}, {3, 99, "4|12.5"}, {0, 99, "4|12.5"}};
    // The cases build on each other because the row is not reset. Kind 1 sets the count and kind 2
    // the percentage; kinds 3 and 0 must leave "4|12.5" as it was.
    for (const auto& c : cases) {
        Call("UpdateCountPercentSVC", {ind, c.kind, c.count});
        EXPECT_EQ(Rows("select SERVICE_COUNT, SERVICE_PROCENT from AA_AA_CLIENT_SERVICE"), (Strings{c.after}))
            << "kind " << c.kind;
    }
}

TEST_F(ServicesTest, RecalcAllToothsRebuildsEveryReadableList) {
    // The four rows cover a readable list, a missing one, an empty one and an unreadable one. Two
    // of them hold old text that has to be overwritten.
    Exec("insert into AA_AA_CLIENT_SERVICE (ID_CLIENTA, IDZ_WIDTH, IDZ_WSS) values (N'a', N'#2:113:21a', "
         "null), "
         "(N'b', null, N'old'), (N'c', N'#', N'old'), (N'd', N'#x:11', null)");
    Call("RecalcAllTooths", {});
    EXPECT_EQ(Rows("select ID_CLIENTA, IDZ_WSS from AA_AA_CLIENT_SERVICE order by ID_CLIENTA"),
              (Strings{"a|11, 21a", "b|NULL", "c|", "d|???"}));
}

TEST_F(ServicesTest, DeleteUslug1DeletesTheFirstMatchingRow) {
    // The first two rows are identical apart from their ids, so the test can tell deleting one row
    // from deleting all matches. The quote in r'1 checks that the report id is handled as plain
    // text.
    Exec("insert into AA_NN_REPORTSERVICE (IDREP, ID_SVC_SERVICE) values (N'r''1', 5), (N'r''1', 5), "
         "(N'r''1', 6), "
         "(N'r2', 5)");
    Variant err;
    Call("DeleteUslug1", {"r'1", 5, com::ByRef(err)});
    EXPECT_EQ(err, Variant(0));
    // Only row 1 is gone; its twin, row 2, is still there.
    EXPECT_EQ(Rows("select ID, IDREP, ID_SVC_SERVICE from AA_NN_REPORTSERVICE order by ID"),
              (Strings{"2|r'1|5", "3|r'1|6", "4|r2|5"}));
    // Both values exist in the table, but not in the same row, so nothing matches and an error is
    // raised.
    EXPECT_THROW(Call("DeleteUslug1", {"r2", 6, com::ByRef(err)}), rtl::EOleException) << "no such row";
    Call("DeleteUslug1", {"r2", 5, com::ByRef(err)});
    // Of the four rows, one went in the first call and one in the last; the failed call in between
    // removed nothing.
    EXPECT_EQ(Scalar("select count(*) from AA_NN_REPORTSERVICE"), Variant(2))
        << "the instance goes on working";
}

} // namespace
