// The reference database: fresh copies per test and the base objects it offers.

#include "db/testing/ReferenceDb.h"

#include <gtest/gtest.h>

namespace {

TEST(ReferenceDb, CopiesAreIndependent) {
    tsql::testing::ReferenceDb a, b;
    a.Con().Query("create table dbo.OnlyInA (id int)");
    EXPECT_TRUE(a.Con().ObjectExists("dbo.OnlyInA"));
    EXPECT_FALSE(b.Con().ObjectExists("dbo.OnlyInA"));
    EXPECT_NE(a.Path(), b.Path());
}

TEST(ReferenceDb, Base64Decoding) {
    tsql::testing::ReferenceDb db;
    struct Case {
        const char* text;
        std::string bytes;
    } cases[] = {
        {"QUJD", "ABC"},
        {"0J/RgNC40LLQtdGC", "Привет"},
        {"eyJvayI6dHJ1ZX0=", "{\"ok\":true}"},
        {"YWJj\r\nZGVm", "abcdef"},
        {"", ""},
    };
    for (const auto& c : cases) {
        auto res = db.Con().Query(std::string("select dbo.fn_base64_decode(N'") + c.text + "') as b");
        EXPECT_EQ(res[0].rows[0][0].Str(), c.bytes) << c.text;
    }
    auto res = db.Con().Query("select cast(dbo.fn_base64_decode(N'0J/RgNC40LLQtdGC') as nvarchar(max)) as t, "
                              "dbo.fn_base64_decode(null) as n");
    EXPECT_EQ(res[0].rows[0][0].Str(), "Привет");
    EXPECT_TRUE(res[0].rows[0][1].IsNull());
}

// A returned sale leaves its bill marked deleted beside the payment and its refund: the balance is 0, not
// the deleted bill's sum below it.
TEST(ReferenceDb, TheClientsBalanceLeavesDeletedBillsOut) {
    tsql::testing::ReferenceDb db;
    db.Con().Query(
        "insert into dbo.Clients (ID_Client) values ('CLB1');"
        "insert into dbo.AA_B_BILL (ID_CLIENTA, SUMMA, isDell) values ('CLB1', 350, 1), ('CLB1', 100, 0),"
        " ('CLB1', 20, NULL);"
        "insert into dbo.AA_B_PAYS (ID_CLIENTA, VL) values ('CLB1', 350), ('CLB1', -350), ('CLB1', 150);"
        "exec dbo.CVT_GLOBAL_RECALC_REST 'CLB1';");
    auto res =
        db.Con().Query("select cast(bnrest as varchar(20)) from dbo.Clients where ID_Client = 'CLB1';"
                       "select cast(REST as varchar(20)) from dbo.AA_B_CLIENTREST where ID_CLIENTA = 'CLB1'");
    EXPECT_EQ(res[0].rows[0][0].Str(), "30.00");
    EXPECT_EQ(res[1].rows[0][0].Str(), "30.00");
}

// The pages and lists the routines build a row at a time hold every row, in their order: the visits of a
// card by date, the e-mails of a pets group.
TEST(ReferenceDb, PagesAndListsBuiltRowByRowHoldEveryRow) {
    tsql::testing::ReferenceDb db;
    db.Con().Query(
        "delete from dbo.cfg_HH_DOC_CODES where HH_DOC_CODE in ('QV'); insert into dbo.cfg_HH_DOC_CODES (HH_DOC_CODE, HH_DOC_NAME) values ('QV', N'Приём');"
        "insert into dbo.HH_HISTORY_DOCUMENTS (DOCUM_CODE, IDKART, DatDoc, HH_DOC_CODE) values"
        " ('D-2', 'KV1', '20261202', 'QV'), ('D-1', 'KV1', '20261201', 'QV'),"
        " ('D-3', 'KV1', '20261203', null), ('D-9', 'KV2', '20261130', 'QV');"
        "insert into dbo.Clients (ID_Client, Email) values ('CLV1', N'a@x.ru'), ('CLV2', N'b@x.ru'),"
        " ('CLV3', null);"
        "insert into dbo.Pacients (IDKART, ID_Client, idgr_pets) values"
        " ('KV1', 'CLV1', '6B1C3F0E-1111-4A2B-9C3D-000000000001'),"
        " ('KV2', 'CLV2', '6B1C3F0E-1111-4A2B-9C3D-000000000001'),"
        " ('KV3', 'CLV3', '6B1C3F0E-1111-4A2B-9C3D-000000000001')");
    auto page = db.Con().Query("select dbo.fn_HTML_xum_VYPISKA('KV1')");
    const std::string html = page[0].rows[0][0].Str();
    EXPECT_NE(html.find("<table><tr><td>D-1</td><td>Приём</td></tr><tr><td>D-2</td><td>Приём</td></tr>"
                        "<tr><td>D-3</td><td></td></tr></table>"),
              std::string::npos)
        << html;
    auto mails =
        db.Con().Query("exec dbo.pr_get_list_emails_by_pets_group '{6b1c3f0e-1111-4a2b-9c3d-000000000001}'");
    const std::string list = mails[0].rows[0][0].Str();
    EXPECT_TRUE(list == "a@x.ru;b@x.ru" || list == "b@x.ru;a@x.ru") << list;
}

// The materials import finds a material of the catalogue by its code as SQL Server compares texts, trailing
// blanks aside: a code entered as 'V-01 ' is the import's 'V-01', renamed and priced, not made a second time.
TEST(ReferenceDb, TheMaterialsImportFindsACodeWrittenWithTrailingBlanks) {
    tsql::testing::ReferenceDb db;
    db.Con().Query(
        "declare @clinic uniqueidentifier = dbo.getClinicID();"
        "insert into dbo.cfgmat_listCategors (idCategor, NameCategor) values"
        " ('CA7E0000-0000-4000-8000-00000000A081', N'Розница');"
        "insert into dbo.SVC_MATERIALS (ID_SVC_MATERIALS, gl_id_svc_materials, idglobal_clinic, Kind,"
        " NameMaterial, CodeMaterial, ID_SVC_MATERIALS_P) values"
        " (9001, newid(), @clinic, 0, N'Вакцины', null, null), (9002, newid(), @clinic, 1, N'Нобивак', "
        "N'V-01 ', 9001);"
        "insert into dbo.tmp_price_mat (groupname, codematerial, namematerial, edism, pricemat) values"
        " (N'Вакцины', N'V-01', N'Нобивак DHPPi', N'доза', 450);"
        "exec dbo.pr_import_price_materials 'CA7E0000-0000-4000-8000-00000000A081'");
    auto res = db.Con().Query(
        "select cast(ID_SVC_MATERIALS as varchar(10)) + '|' + NameMaterial + '|' + CodeMaterial"
        " from dbo.SVC_MATERIALS where Kind = 1 order by ID_SVC_MATERIALS;"
        "select cast(ID_SVC_MATERIALS as varchar(10)) + '|' + cast(PRICE_MATERIALS as varchar(20))"
        " from dbo.SVC_MATERIAL_COMB where idCategor = 'CA7E0000-0000-4000-8000-00000000A081'");
    ASSERT_EQ(res[0].rows.size(), 1u);
    EXPECT_EQ(res[0].rows[0][0].Str(), "9002|Нобивак DHPPi|V-01");
    ASSERT_EQ(res[1].rows.size(), 1u);
    EXPECT_EQ(res[1].rows[0][0].Str(), "9002|450.00");
}

} // namespace
