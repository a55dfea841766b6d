// The bulk procedures of the price list over 0, 1 and 3 marked services of four, the marks passed as the
// key list the price list builds (@codesServ), on a copy of the reference database.

#include "modules/steward/pricelist/ServiceKeyList.h"

#include "db/testing/ReferenceDb.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kClinic = "6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60";

std::string Key(int i) { return "3B6E0F10-0002-4F00-8000-00000000B00" + std::to_string(i); }

class PriceBulkTest : public ::testing::Test {
protected:
    tsql::testing::ReferenceDb db;

    void SetUp() override {
        db.Con().Query("insert into dbo.SVC_SERVICES (ID_SVC_SERVICES, kind, NameServices) values (9300, 1, N'Группа')");
        for (int i = 1; i <= 4; ++i)
            db.Con().Query("insert into dbo.SVC_SERVICES (ID_SVC_SERVICES, gl_id_svc_services, idglobal_clinic, kind, "
                           "PriceWork, PriceServices, PriceOther, isCalcSumWrk, useUDSCanSpis) values (" +
                           std::to_string(9300 + i) + ", '" + Key(i) + "', '" + kClinic + "', 0, 100, 120, 20, 1, 0)");
    }
    static std::vector<std::string> Marked(int n) {
        std::vector<std::string> keys;
        for (int i = 1; i <= n; ++i) keys.push_back(Key(i));
        return keys;
    }
    std::vector<double> Column(const std::string& column) {
        auto res = db.Con().Query("select " + column +
                                  " from dbo.SVC_SERVICES where ID_SVC_SERVICES > 9300 order by ID_SVC_SERVICES");
        std::vector<double> v;
        for (const auto& row : res[0].rows) v.push_back(row[0].IsNull() ? -1 : row[0].ToDouble());
        return v;
    }
    // n marked rows changed to `changed`, the rest left at `left`
    static std::vector<double> Expect(int n, double changed, double left) {
        std::vector<double> v;
        for (int i = 1; i <= 4; ++i) v.push_back(i <= n ? changed : left);
        return v;
    }
};

TEST_F(PriceBulkTest, IncreasesOfWorkAndOfTheTotal) {
    for (int n : {0, 1, 3}) {
        db.Con().Query("update dbo.SVC_SERVICES set PriceWork = 100, PriceServices = 120 where ID_SVC_SERVICES > 9300");
        db.Con().Query(std::string("exec dbo.prsys_admin_setServicesIncreesWokrCost '") + kClinic + "', N'" +
                       steward::CodesServ(Marked(n)) + "', 10");
        EXPECT_EQ(Column("PriceWork"), Expect(n, 110, 100)) << n;
        EXPECT_EQ(Column("PriceServices"), Expect(n, 130, 120)) << n; // recalculated: 110 + 20 outside
        db.Con().Query("update dbo.SVC_SERVICES set PriceWork = 100, PriceServices = 120 where ID_SVC_SERVICES > 9300");
        db.Con().Query(std::string("exec dbo.prsys_admin_setServicesIncreesServCost '") + kClinic + "', N'" +
                       steward::CodesServ(Marked(n)) + "', 10");
        EXPECT_EQ(Column("PriceServices"), Expect(n, 132, 120)) << n; // 120 + 10 %
        EXPECT_EQ(Column("PriceWork"), Expect(n, 112, 100)) << n;     // only the work took the 12
    }
}

TEST_F(PriceBulkTest, AnotherClinicsRowsAreNotRaised) {
    db.Con().Query(std::string("exec dbo.prsys_admin_setServicesIncreesWokrCost '00000000-0000-0000-0000-000000000001', N'") +
                   steward::CodesServ(Marked(3)) + "', 10");
    EXPECT_EQ(Column("PriceWork"), Expect(0, 0, 100));
}

TEST_F(PriceBulkTest, FlagsTaxAndGroupOfTheMarkedRows) {
    for (int n : {0, 1, 3}) {
        db.Con().Query("update dbo.SVC_SERVICES set useUDSCanSpis = 0, id_LIBFPTR_PARAM_TAX_TYPE = 6, "
                       "ID_SVC_SERVICES_P = null where ID_SVC_SERVICES > 9300");
        const auto codes = steward::CodesServ(Marked(n));
        db.Con().Query("exec dbo.prsys_admin_setServicesToUseUDS N'" + codes + "', 1");
        db.Con().Query("exec dbo.prsys_admin_ChangeTaxServices N'" + codes + "', 2, 7");
        db.Con().Query("exec dbo.prsys_admin_ChangeGroupServices N'" + codes + "', 9300, 7");
        EXPECT_EQ(Column("useUDSCanSpis"), Expect(n, 1, 0)) << n;
        EXPECT_EQ(Column("id_LIBFPTR_PARAM_TAX_TYPE"), Expect(n, 2, 6)) << n;
        EXPECT_EQ(Column("ID_SVC_SERVICES_P"), Expect(n, 9300, -1)) << n;
    }
}

TEST_F(PriceBulkTest, AServiceIsNoGroup) {
    EXPECT_ANY_THROW(db.Con().Query("exec dbo.prsys_admin_ChangeGroupServices N'" + steward::CodesServ(Marked(1)) +
                                    "', 9302, 7"));
    EXPECT_EQ(Column("ID_SVC_SERVICES_P"), Expect(0, 0, -1));
}

} // namespace
