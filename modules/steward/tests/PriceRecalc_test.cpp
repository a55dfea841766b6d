// The database's price of a clinic's service (dbo.prsysglobal_RecalcServicePrice) on a copy of the
// reference database: the components and their two flags, kopecks, and the histories it writes.

#include "db/testing/ReferenceDb.h"

#include <gtest/gtest.h>

namespace {

// Runs the price procedure on one service and compares the stored columns with sums worked out by
// hand. SetUp gives two priced materials, Service and Rate add the service and its norms, Recalc
// runs the procedure, and Column and Count read the outcome. The service row has to exist before
// Recalc, as the procedure finds it by the two keys below.
constexpr const char* kService = "3B6E0F10-0001-4F00-8000-00000000A001";
constexpr const char* kClinic = "6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60";

class PriceRecalcTest : public ::testing::Test {
protected:
    // A fixture object is built for each test, so rows from one test do not reach the next. The
    // counts of whole history tables rely on this.
    tsql::testing::ReferenceDb db;

    void SetUp() override {
        db.Con().Query("insert into dbo.SVC_MATERIALS (ID_SVC_MATERIALS, NAME_MATERIAL, PRICE) values "
                       "(9001, N'Шприц', 12.345), (9002, N'Бинт', 1)");
        db.Con().Query("insert into dbo.SVC_MATERIAL_COMB (ID_SVC_MATERIAL_COMB, ID_SVC_MATERIALS) values "
                       "(9101, 9001), (9102, 9002)");
    }
    // The amounts are texts pasted in as SQL literals, so 10.005 reaches the server exactly and
    // not through a double. PriceServices is left out and stays null until a recalculation.
    void Service(const std::string& work, const std::string& other, int countMaterials, int countOther) {
        db.Con().Query("insert into dbo.SVC_SERVICES (ID_SVC_SERVICES, gl_id_svc_services, idglobal_clinic, "
                       "NameServices, kind, PriceWork, PriceOther, KofMaterials, isCalcSumWrk) values (9201, '" +
                       std::string(kService) + "', '" + kClinic + "', N'Приём', 0, " + work + ", " + other + ", " +
                       std::to_string(countMaterials) + ", " + std::to_string(countOther) + ")");
    }
    // Each call adds a row, even for a combination the service already has.
    void Rate(int comb, const std::string& count) {
        db.Con().Query("insert into dbo.SVC_MaterialConsumptionRate (ID_SVC_SERVICES, ID_SVC_MATERIAL_COMB, MCOUNT) "
                       "values (9201, " + std::to_string(comb) + ", " + count + ")");
    }
    void Recalc() {
        db.Con().Query(std::string("exec dbo.prsysglobal_RecalcServicePrice '") + kService + "', '" + kClinic + "'");
    }
    double Column(const std::string& column) {
        auto res = db.Con().Query("select " + column + " from dbo.SVC_SERVICES where ID_SVC_SERVICES = 9201");
        return res[0].rows.at(0).at(0).ToDouble();
    }
    int Count(const std::string& table) {
        auto res = db.Con().Query("select count(*) from dbo." + table);
        return static_cast<int>(res[0].rows.at(0).at(0).AsInt());
    }
};

TEST_F(PriceRecalcTest, TotalIsWorkPlusTheCountedComponentsInKopecks) {
    struct Case {
        const char* work;
        // They go to KofMaterials and isCalcSumWrk, which decide whether materials and other costs
        // enter the total.
        int countMaterials, countOther;
        double total;
    } cases[] = {
        {"100", 1, 1, 100 + 24.69 + 30}, {"100", 0, 1, 130}, {"100", 1, 0, 124.69},
        {"100", 0, 0, 100},             {"10.005", 0, 0, 10.01}, {"0", 1, 0, 24.69},
    };
    for (const auto& c : cases) {
        // The service id is fixed, so the row has to go before the next case. Norms left behind
        // would add up: 49.38 instead of 24.69 in the second case.
        db.Con().Query("delete from dbo.SVC_SERVICES where ID_SVC_SERVICES = 9201");
        db.Con().Query("delete from dbo.SVC_MaterialConsumptionRate where ID_SVC_SERVICES = 9201");
        Service(c.work, "30", c.countMaterials, c.countOther);
        Rate(9101, "2"); // 2 x 12.345 = 24.69
        Recalc();
        EXPECT_NEAR(Column("PriceServices"), c.total, 1e-9) << c.work << " " << c.countMaterials << c.countOther;
        // The cost of materials is stored even when its flag keeps it out of the total.
        EXPECT_NEAR(Column("PriceMaterials"), 24.69, 1e-9);
        EXPECT_EQ(Column("CountPositionsOfMaterials"), 1);
    }
}

TEST_F(PriceRecalcTest, MaterialsRoundedToKopecksBeforeTheyAreAdded) {
    Service("1", "0", 1, 0);
    Rate(9102, "0.3333");
    Rate(9102, "0.3333");
    Rate(9102, "0.3333"); // 0.9999 of a bandage
    Recalc();
    // The sum is rounded, not each row: 0.9999 gives 1.00, while three rows rounded singly to 0.33
    // would give 0.99.
    EXPECT_NEAR(Column("PriceMaterials"), 1.00, 1e-9);
    EXPECT_NEAR(Column("PriceServices"), 2.00, 1e-9);
    // Rows are counted, not different materials.
    EXPECT_EQ(Column("CountPositionsOfMaterials"), 3);
}

TEST_F(PriceRecalcTest, HistoriesOnlyForAChange) {
    Service("100", "0", 1, 0);
    Rate(9101, "2");
    Recalc();
    Recalc(); // nothing changed
    EXPECT_EQ(Count("SVC_Services_Price"), 1);
    EXPECT_EQ(Count("SVC_Services_ChangeHistory"), 1);
    // Now 2 x 20 = 40 for materials and 140 in total.
    db.Con().Query("update dbo.SVC_MATERIALS set PRICE = 20 where ID_SVC_MATERIALS = 9001");
    Recalc();
    EXPECT_EQ(Count("SVC_Services_Price"), 2);
    auto res = db.Con().Query(std::string("exec dbo.prsys_admin_PriceService_HistoryPrice '") + kService + "', '" +
                              kClinic + "'");
    ASSERT_EQ(res.back().rows.size(), 2u);
    // The newest change comes first; its old values are those of the first recalculation.
    const auto& newest = res.back().rows[0];
    const auto& cols = res.back().columns;
    // Finds a cell by column name, so the order of columns does not matter. An unknown name fails
    // the test but still returns a cell.
    auto at = [&](const char* name) {
        for (size_t i = 0; i < cols.size(); ++i)
            if (cols[i].name == name) return newest[i];
        ADD_FAILURE() << name;
        return newest[0];
    };
    EXPECT_NEAR(at("PriceMaterials_old").ToDouble(), 24.69, 1e-9);
    EXPECT_NEAR(at("PriceMaterials_new").ToDouble(), 40, 1e-9);
    EXPECT_NEAR(at("PriceService2_old").ToDouble(), 124.69, 1e-9);
    EXPECT_NEAR(at("PriceServices2_new").ToDouble(), 140, 1e-9);
    EXPECT_EQ(at("NameServices_new").Str(), "Приём");
}

TEST_F(PriceRecalcTest, AnotherClinicsRowIsLeftAlone) {
    Service("100", "0", 0, 0);
    db.Con().Query(std::string("exec dbo.prsysglobal_RecalcServicePrice '") + kService +
                   "', '00000000-0000-0000-0000-000000000001'");
    // Read directly because Column turns the value into a number, and the check here is for null.
    auto res = db.Con().Query("select PriceServices from dbo.SVC_SERVICES where ID_SVC_SERVICES = 9201");
    EXPECT_TRUE(res[0].rows.at(0).at(0).IsNull());
    EXPECT_EQ(Count("SVC_Services_Price"), 0);
}

} // namespace
