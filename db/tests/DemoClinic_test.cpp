// The demo clinic of db/data/demo on a fresh copy of the reference database, as scripts/run.sh makes a
// demo data root: every table it fills has rows and every reference between them resolves.

#include "db/testing/ReferenceDb.h"
#include "tsql/Parser.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace {

class DemoClinicTest : public ::testing::Test {
protected:
    static tsql::testing::ReferenceDb* db;

    static void SetUpTestSuite() {
        db = new tsql::testing::ReferenceDb();
        std::vector<std::filesystem::path> scripts;
        for (const auto& e : std::filesystem::directory_iterator(CORVALT_DEMO_SCRIPTS))
            if (e.path().extension() == ".sql") scripts.push_back(e.path());
        std::sort(scripts.begin(), scripts.end());
        ASSERT_FALSE(scripts.empty());
        for (const auto& s : scripts) {
            std::ifstream in(s);
            std::stringstream text;
            text << in.rdbuf();
            for (const auto& batch : tsql::SplitScript(text.str()))
                ASSERT_NO_THROW(db->Con().Query(batch.text)) << s << " line " << batch.firstLine;
        }
    }
    static void TearDownTestSuite() {
        delete db;
        db = nullptr;
    }
    static long long Count(const std::string& sql) {
        auto res = db->Con().Query(sql);
        return res.at(0).rows.at(0).at(0).AsInt();
    }
};

tsql::testing::ReferenceDb* DemoClinicTest::db = nullptr;

TEST_F(DemoClinicTest, EveryTableItFillsHasRows) {
    struct Case {
        const char* table;
        long long atLeast;
    } cases[] = {
        {"repl_listfilials", 4}, {"listfilials", 4}, {"repl_xv_Cabinets", 8}, {"repl_xv_CabDoct", 5},
        {"mkgroup", 5}, {"mkuser", 10}, {"repl_mkuser", 10}, {"mkclasses", 10}, {"mkuscl", 10},
        {"cfg_CategorRSP", 2}, {"repl_AAV_LISTGWORK", 150}, {"repl_mkrtu_record_to_priem", 50},
        {"AA_D_EDISMLIST", 5}, {"SVC_MATERIALS", 30}, {"SVC_MATERIAL_COMB", 30}, {"SVC_SERVICES", 45},
        {"SVC_MaterialConsumptionRate", 40}, {"AA_D_SCLADTREE", 2}, {"AA_D_STOCKDOCUMS", 2},
        {"AA_D_MATERDOCUMS", 60}, {"AA_F_STOCKITOGS", 60}, {"AA_F_REALOST", 60}, {"Clients", 60},
        {"Pacients", 80}, {"HH_HISTORY_CLIENTKARTS", 60}, {"HH_HISTORY_PETKARTS", 80}, {"HH_DOC_CODES", 8},
        {"mk_Diagnos", 8}, {"HH_HISTORY_DOCUMENTS", 10}, {"HH_DIAGNOS_DOCUMS", 10}, {"AA_AA_CLIENT_SERVICE", 20},
        {"AA_AA_CLIENT_MATERIALS", 10}, {"AA_B_BILL", 10}, {"AA_B_PAYS", 8}, {"AA_B_CLIENTREST", 10},
    };
    for (const auto& c : cases)
        EXPECT_GE(Count(std::string("select count(*) from dbo.") + c.table), c.atLeast) << c.table;
    EXPECT_EQ(Count("select count(*) from dbo.Clients"), 60);
    EXPECT_EQ(Count("select count(*) from dbo.Pacients"), 80);
    EXPECT_EQ(Count("select count(*) from dbo.mkuser"), 10);
    EXPECT_EQ(Count("select count(*) from dbo.SVC_SERVICES where kind = 0"), 40);
    EXPECT_EQ(Count("select count(*) from dbo.SVC_MATERIALS"), 30);
}

// Each query counts the rows whose reference does not resolve.
TEST_F(DemoClinicTest, EveryReferenceResolves) {
    const char* orphans[] = {
        "select count(*) from dbo.repl_xv_Cabinets c where not exists (select 1 from dbo.repl_listfilials f "
        "where f.idglobal_Clinic = c.idglobal_clinic and f.idfilial = c.Clinik)",
        "select count(*) from dbo.repl_xv_CabDoct d where not exists (select 1 from dbo.repl_xv_Cabinets c "
        "where c.IDCab = d.IDCab and c.idglobal_clinic = d.idglobal_Clinic) or not exists (select 1 from "
        "dbo.repl_mkuser u where u.IDDoctor = d.IDDoctor and u.idglobal_clinic = d.idglobal_Clinic)",
        "select count(*) from dbo.mkuser u where not exists (select 1 from dbo.mkgroup g where g.id = u.idkinduser)",
        "select count(*) from dbo.repl_mkuser r where not exists (select 1 from dbo.mkuser u where u.id = r.ID "
        "and u.mklog = r.mklog) or not exists (select 1 from dbo.repl_listfilials f where f.idglobal_Clinic = "
        "r.idglobal_clinic)",
        "select count(*) from dbo.mkuscl g where not exists (select 1 from dbo.mkuser u where u.id = g.id) or "
        "not exists (select 1 from dbo.mkclasses c where c.idobject = g.idclass)",
        "select count(*) from dbo.repl_AAV_LISTGWORK w where not exists (select 1 from dbo.repl_mkuser u where "
        "u.IDDoctor = w.IDDoctor and u.idglobal_clinic = w.idglobal_Clinic) or not exists (select 1 from "
        "dbo.cfg_CategorRSP c where c.idCategorRSP = w.idCategorRSP) or w.DTEnd <= w.DTBeg",
        "select count(*) from dbo.repl_mkrtu_record_to_priem r where not exists (select 1 from dbo.Pacients p "
        "where p.IDKART = r.idKart) or not exists (select 1 from dbo.repl_AAV_LISTGWORK w where w.IDDoctor = "
        "r.iddoctor and w.idglobal_Clinic = r.idglobal_clinic and r.dtbeg >= w.DTBeg and r.dtend <= w.DTEnd)",
        "select count(*) from dbo.SVC_SERVICES s where s.kind = 0 and not exists (select 1 from dbo.SVC_SERVICES g "
        "where g.ID_SVC_SERVICES = s.ID_SVC_SERVICES_P and g.kind = 1)",
        "select count(*) from dbo.SVC_MATERIALS m where not exists (select 1 from dbo.AA_D_EDISMLIST e where "
        "e.ID_E = m.ID_EDISM)",
        "select count(*) from dbo.SVC_MaterialConsumptionRate r where not exists (select 1 from dbo.SVC_SERVICES s "
        "where s.ID_SVC_SERVICES = r.ID_SVC_SERVICES and s.kind = 0) or not exists (select 1 from "
        "dbo.SVC_MATERIAL_COMB c where c.ID_SVC_MATERIAL_COMB = r.ID_SVC_MATERIAL_COMB)",
        "select count(*) from dbo.AA_D_MATERDOCUMS p where not exists (select 1 from dbo.AA_D_STOCKDOCUMS d where "
        "d.ID_DOCUM = p.ID_DOCUM) or not exists (select 1 from dbo.AA_D_SCLADTREE s where s.ID_SCLAD = "
        "p.ID_PSTOCK) or not exists (select 1 from dbo.SVC_MATERIALS m where m.ID_SVC_MATERIALS = "
        "p.ID_SVC_MATERIALS)",
        "select count(*) from dbo.Pacients p where not exists (select 1 from dbo.Clients c where c.ID_Client = "
        "p.ID_Client) or not exists (select 1 from dbo.mkuser u where u.IDDoctor = p.IDDoctor)",
        "select count(*) from dbo.HH_HISTORY_DOCUMENTS d where not exists (select 1 from dbo.Pacients p where "
        "p.IDKART = d.IDKART) or not exists (select 1 from dbo.HH_DOC_CODES c where c.HH_DOC_CODE = "
        "d.HH_DOC_CODE) or not exists (select 1 from dbo.listfilials f where f.idfilial = d.IDCLINIK_P)",
        "select count(*) from dbo.HH_DIAGNOS_DOCUMS x where not exists (select 1 from dbo.HH_HISTORY_DOCUMENTS d "
        "where d.DOCUM_CODE = x.DOCUM_CODE) or not exists (select 1 from dbo.mk_Diagnos g where g.IDDiagnos = "
        "x.IDDIAGNOS)",
        "select count(*) from dbo.AA_AA_CLIENT_SERVICE s where not exists (select 1 from dbo.HH_HISTORY_DOCUMENTS d "
        "where d.DOCUM_CODE = s.DOCCODE) or not exists (select 1 from dbo.Clients c where c.ID_Client = "
        "s.ID_CLIENTA) or not exists (select 1 from dbo.SVC_SERVICES v where v.ID_SVC_SERVICES = "
        "s.ID_SVC_SERVICES)",
        "select count(*) from dbo.AA_AA_CLIENT_MATERIALS m where not exists (select 1 from "
        "dbo.AA_AA_CLIENT_SERVICE s where s.IND_SERVICES = m.IND_SERVICES) or not exists (select 1 from "
        "dbo.SVC_MATERIALS x where x.ID_SVC_MATERIALS = m.ID_SVC_MATERIALS)",
        "select count(*) from dbo.AA_B_BILL b where not exists (select 1 from dbo.Clients c where c.ID_Client = "
        "b.ID_CLIENTA) or b.SUMMA <= 0",
        "select count(*) from dbo.AA_B_PAYS p where not exists (select 1 from dbo.AA_B_BILL b where b.ID_CLIENTA = "
        "p.ID_CLIENTA and b.SUMMA = p.VL) or not exists (select 1 from dbo.mkuser u where u.mklog = p.Userlog)",
        "select count(*) from dbo.AAZ_NACALLS c where not exists (select 1 from dbo.mkuser u where u.IDDoctor = "
        "c.idoperator) or not exists (select 1 from dbo.mkuser u where u.IDDoctor = c.IDAnswer) or not exists "
        "(select 1 from dbo.SPA_KATEGOR k where k.idkategor = c.idkategor) or c.DTAnswer < c.DTCall",
        "select count(*) from dbo.HH_VACTIN v where not exists (select 1 from dbo.HH_HISTORY_DOCUMENTS d where "
        "d.DOCUM_CODE = v.DOCUM_CODE and d.HH_DOC_CODE = N'VC') or not exists (select 1 from dbo.SP_VACTIN s "
        "where s.ID_VACTIN = v.ID_VACTIN)",
        "select count(*) from dbo.AA_MK_ACTIONS_KART a where not exists (select 1 from dbo.AA_MK_ACTIONS x where "
        "x.idaction = a.idaction) or not exists (select 1 from dbo.Pacients p where p.IDKART = a.IDKart)",
    };
    for (const char* sql : orphans)
        EXPECT_EQ(Count(sql), 0) << sql;
}

// The card's journal lists the events of the animals of one pets group from the journal's table of
// every clinic's documents: a demo client's animals share a group, and each visit is a primary visit of
// its clinic there, which the journal's own procedure lists for the group (K00012 and K00072 of CL0012).
TEST_F(DemoClinicTest, EachVisitIsInTheJournalOfItsAnimalsGroup) {
    EXPECT_EQ(Count("select count(*) from dbo.Pacients where idgr_pets is null"), 0);
    EXPECT_EQ(
        Count("select count(*) from dbo.Pacients a inner join dbo.Pacients b on b.ID_Client = a.ID_Client "
              "where b.idgr_pets <> a.idgr_pets"),
        0);
    EXPECT_EQ(Count("select count(distinct idgr_pets) from dbo.Pacients"), 60);
    EXPECT_EQ(
        Count(
            "select count(*) from dbo.HH_HISTORY_DOCUMENTS d where d.HH_DOC_CODE = N'QV' and not exists "
            "(select 1 from dbo.repl_hh_history_documents r inner join dbo.repl_listfilials f on "
            "f.idglobal_Clinic = r.idglobal_clinic where r.docum_code = d.DOCUM_CODE and r.IDKART = d.IDKART "
            "and f.idfilial = d.IDCLINIK_P and r.TDOC = 2 and r.docum_code_p is null and r.gl_docum_code is "
            "not null)"),
        0);
    auto events =
        db->Con().Query("declare @g uniqueidentifier = (select idgr_pets from dbo.Pacients where IDKART = "
                        "'K00012'); exec dbo.prsys_fn_tab_makehronologic_newVariant @g, 1, 0, 0");
    ASSERT_FALSE(events.empty());
    const auto& set = events.back();
    const auto column = std::find_if(set.columns.begin(), set.columns.end(),
                                     [](const auto& c) { return c.name == "DOCUM_CODE"; }) -
                        set.columns.begin();
    ASSERT_LT(column, static_cast<std::ptrdiff_t>(set.columns.size()));
    std::vector<std::string> codes;
    for (const auto& row : set.rows)
        if (!row.at(column).IsNull()) codes.push_back(row.at(column).ToText());
    std::sort(codes.begin(), codes.end());
    // the last days' visits of both the client's animals and the year's before them
    auto visits = db->Con().Query("select DOCUM_CODE from dbo.HH_HISTORY_DOCUMENTS where HH_DOC_CODE = N'QV' and "
                                  "IDKART in (select IDKART from dbo.Pacients where ID_Client = 'CL0012') "
                                  "order by DOCUM_CODE");
    std::vector<std::string> expected;
    for (const auto& row : visits.at(0).rows) expected.push_back(row.at(0).ToText());
    ASSERT_GT(expected.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(expected.begin(), expected.begin() + 2),
              (std::vector<std::string>{"QV-0002", "QV-0012"}));
    EXPECT_EQ(codes, expected) << "the visits of both the client's animals";
}

// The card's informers of the client's payments and bills check their elements: the demo's staff may open
// them in every clinic.
TEST_F(DemoClinicTest, TheCardsPaymentsAndBillsOpenForTheStaff) {
    for (const char* element :
         {"A8547689-70F1-409C-9D7F-61425E50D97D", "4E7A271E-8A21-4B49-B0AD-2622450E6067"})
        EXPECT_EQ(
            Count(std::string("select count(*) from dbo.repl_mkuser u where dbo.fn_cfg_elementCheckDo('") +
                  element + "', u.idglobal_clinic, u.mklog, NULL, 0) <> 0"),
            0)
            << element;
}

// The card's guarded commands go by the user's id (CheckButGroup): a visit's services are open to the
// administrators, doctors and reception desk, its bills and payments to the administrators, reception and
// cash desk, a billed service and a payment with no bill to the administrators alone.
TEST_F(DemoClinicTest, TheCardsCommandsAreGrantedByTheStaffsWork) {
    struct Case {
        const char* login;
        const char* element;
        bool granted;
    } cases[] = {
        {"admin", "{1EC856DA-3BBF-41C9-A632-90EF08F03B01}", true},    // add a service
        {"petrov", "{1EC856DA-3BBF-41C9-A632-90EF08F03B01}", true},
        {"novikova", "{4E6B965A-42E1-4ACF-B827-52012E6A4646}", true}, // bill the services
        {"fedorova", "{1EC856DA-3BBF-41C9-A632-90EF08F03B01}", false},
        {"egorov", "{4E6B965A-42E1-4ACF-B827-52012E6A4646}", false},
        {"fedorova", "{F8020BFF-8BF3-4022-A57B-11BCFCF802B0}", true}, // add a payment
        {"morozova", "{162D2013-B6C9-4F08-BB31-530496E52AC7}", true}, // delete a bill
        {"petrov", "{F8020BFF-8BF3-4022-A57B-11BCFCF802B0}", false},
        {"admin", "{3D3C29BA-1486-4ED6-A779-888753818B75}", true},    // a payment with no bill
        {"novikova", "{3D3C29BA-1486-4ED6-A779-888753818B75}", false},
        {"petrov", "{C31E0589-A996-4087-8293-FFF5671A2921}", false},  // change a billed service
    };
    for (const auto& c : cases)
        EXPECT_EQ(Count(std::string("select count(*) from dbo.MKN_MKOBJCL o inner join dbo.mkuser u on u.id = "
                                    "o.idcl where u.mklog = N'") +
                        c.login + "' and o.idmkobject = N'" + c.element + "' and o.isenable = 1"),
                  c.granted ? 1 : 0)
            << c.login << " " << c.element;
}

// The bill menu of a visit's services shows its register group in the demo clinic (its menu parameter on);
// the receipt group stays as the clinic's settings leave it.
TEST_F(DemoClinicTest, TheBillMenuShowsTheRegisterGroup) {
    EXPECT_EQ(Count("select count(*) from dbo.cfg_menu_params where idmenu_param = "
                    "'5C1CA78A-ECC9-4248-960D-726D012CAA30' and dbo.fn_recept_seeButtonsOfGroup(idmenu_param) = N'1'"),
              1);
}

// A demo visit opens as a document of its kind: the kind's data table holds the visit's row, and the kind
// has a page group with a default page.
TEST_F(DemoClinicTest, AVisitOpensAsADocumentOfItsKind) {
    auto visits =
        db->Con().Query("select docum_code, cast(idglobal_clinic as nvarchar(50)) from "
                        "dbo.repl_hh_history_documents where HH_DOC_CODE = N'QV' order by docum_code");
    ASSERT_FALSE(visits.at(0).rows.empty());
    for (const auto& visit : visits.at(0).rows) {
        const std::string code = visit.at(0).ToText();
        SCOPED_TRACE(code);
        std::vector<tsql::ResultTable> data;
        ASSERT_NO_THROW(
            data = db->Con().Query("exec dbo.pr_cl_doc_select_universal_document_hh_doc_code N'QV', '" +
                                   visit.at(1).ToText() + "', N'" + code + "'"));
        ASSERT_FALSE(data.empty());
        EXPECT_EQ(data.back().rows.size(), 1u) << "the visit's row of the kind's data table";
    }
    auto groups = db->Con().Query("exec dbo.prsys_SeelistPagesOfDocument N'QV'");
    ASSERT_FALSE(groups.empty());
    ASSERT_FALSE(groups.back().rows.empty());
    auto pages = db->Con().Query("exec dbo.prsys_SeelistPagesDetailsOfDocument '" +
                                 groups.back().rows.at(0).at(1).ToText() + "'");
    ASSERT_FALSE(pages.empty());
    ASSERT_FALSE(pages.back().rows.empty());
    EXPECT_EQ(pages.back().rows.at(0).at(2).AsInt(), 1) << "a default page";
}

// A person can work in the demo clinic: a visit of its kind takes services and bills, the clinic's web
// service has its settings (run.sh fills them), and each card opens on the balance its payments and
// bills make (the owner row of the card's header).
TEST_F(DemoClinicTest, AVisitTakesServicesAndBillsAndACardOpensOnItsBalance) {
    EXPECT_EQ(Count("select count(*) from dbo.cfg_HH_DOC_CODES where HH_DOC_CODE = N'QV' and H_USLUG = 1 and H_BILLS = 1"),
              1);
    EXPECT_EQ(Count("select count(*) from dbo.cfg_menuparametrs_configsettings where idmenu_parametr in "
                    "('E51BF1A1-3F07-4E5E-A020-8ADABB4D0DE9', 'DCE6FF4B-2846-41AF-95B4-11CD1DF50843')"),
              2);
    auto owed = db->Con().Query(
        "select top 1 c.ID_Client, cast(isnull(c.idglobal_clinic, dbo.getClinicID()) as nvarchar(50)), "
        "cast(isnull((select sum(VL) from dbo.AA_B_PAYS p where p.ID_CLIENTA = c.ID_Client), 0) - "
        "isnull((select sum(SUMMA) from dbo.AA_B_BILL b where b.ID_CLIENTA = c.ID_Client and isnull(b.isDell, 0) = 0), 0) "
        "as nvarchar(50)) from dbo.Clients c where exists (select 1 from dbo.AA_B_BILL b where b.ID_CLIENTA = c.ID_Client) "
        "order by isnull((select sum(VL) from dbo.AA_B_PAYS p where p.ID_CLIENTA = c.ID_Client), 0) - "
        "isnull((select sum(SUMMA) from dbo.AA_B_BILL b where b.ID_CLIENTA = c.ID_Client and isnull(b.isDell, 0) = 0), 0), "
        "c.ID_Client"); // the one who owes most (the year's bills are paid)
    ASSERT_FALSE(owed.at(0).rows.empty());
    const auto& client = owed.at(0).rows.at(0);
    auto header = db->Con().Query("exec dbo.prsys_karta_seeInfoAboutClient '" + client.at(1).ToText() + "', N'" +
                                  client.at(0).ToText() + "'");
    ASSERT_FALSE(header.empty());
    ASSERT_FALSE(header.back().rows.empty());
    const std::string expected = client.at(2).ToText();
    EXPECT_NE(std::stod(expected), 0.0) << "a client with bills owes something";
    EXPECT_DOUBLE_EQ(std::stod(header.back().rows.at(0).at(0).ToText()), std::stod(expected))
        << "CLREST of " << client.at(0).ToText();
    EXPECT_EQ(Count("select count(*) from dbo.Clients c where isnull(c.bnrest, 0) <> "
                    "isnull((select sum(VL) from dbo.AA_B_PAYS p where p.ID_CLIENTA = c.ID_Client), 0) - "
                    "isnull((select sum(SUMMA) from dbo.AA_B_BILL b where b.ID_CLIENTA = c.ID_Client "
                    "and isnull(b.isDell, 0) = 0), 0)"),
              0);
}

TEST_F(DemoClinicTest, DatesFollowTheDayTheRootIsMade) {
    // working time from the first of this month to the end of the next one; a week of records from today
    EXPECT_EQ(Count("select count(*) from dbo.repl_AAV_LISTGWORK where DTBeg < dateadd(day, 1 - day(getdate()), "
                    "cast(cast(getdate() as date) as datetime)) or DTBeg >= dateadd(month, 2, dateadd(day, 1 - "
                    "day(getdate()), cast(cast(getdate() as date) as datetime)))"),
              0);
    EXPECT_GT(Count("select count(*) from dbo.repl_AAV_LISTGWORK where month(DTBeg) = month(dateadd(month, 1, "
                    "getdate()))"),
              0);
    EXPECT_EQ(Count("select count(*) from dbo.repl_mkrtu_record_to_priem where dtbeg < cast(cast(getdate() as date) "
                    "as datetime) or dtbeg >= dateadd(day, 7, cast(cast(getdate() as date) as datetime))"),
              0);
    EXPECT_EQ(Count("select count(*) from dbo.HH_HISTORY_DOCUMENTS where DatDoc >= getdate()"), 0);
    // the administrator may open every module (its main window, once each) and every item of the windows'
    // menus; the demo user's password
    EXPECT_EQ(Count("select count(*) from dbo.V_AA_CLASSES v inner join dbo.mkuser u on u.id = v.id where "
                    "u.mklog = N'admin' and u.mkpas = N'demo' and v.enable = 1 and v.idobject_p = 0"),
              10);
    EXPECT_EQ(Count("select count(*) from dbo.mkclasses c where not exists (select 1 from dbo.V_AA_CLASSES v "
                    "inner join dbo.mkuser u on u.id = v.id where u.mklog = N'admin' and v.idobject = c.idobject "
                    "and v.enable = 1)"),
              0);
}

// The year before the last week fills the statistics: visits in every month, each with its main
// diagnosis and a bill of its services (marked with it and paid); no document of the dead animal after
// its death; the standard indicators name columns their sources have.
TEST_F(DemoClinicTest, TheYearFillsTheStatistics) {
    EXPECT_EQ(Count("select count(distinct month(DatDoc)) from dbo.HH_HISTORY_DOCUMENTS where HH_DOC_CODE = N'QV'"), 12);
    EXPECT_GE(Count("select count(*) from dbo.HH_HISTORY_DOCUMENTS where HH_DOC_CODE = N'QV'"), 1000);
    EXPECT_EQ(Count("select count(*) from dbo.HH_HISTORY_DOCUMENTS d where d.DOCUM_CODE like N'VY-%' and not exists "
                    "(select 1 from dbo.HH_DIAGNOS_DOCUMS g where g.DOCUM_CODE = d.DOCUM_CODE and g.IDTYPE = 1)"),
              0);
    EXPECT_EQ(Count("select count(*) from dbo.AA_B_BILL b where b.docum_code like N'VY-%' and (b.SUMMA_BILL <> "
                    "(select sum(s.PRICE) from dbo.AA_AA_CLIENT_SERVICE s where s.IDBILL = b.ID_BILL) or not exists "
                    "(select 1 from dbo.AA_B_PAYS p where p.ID_CLIENTA = b.ID_CLIENTA and p.VL = b.SUMMA))"),
              0);
    EXPECT_EQ(Count("select count(*) from dbo.AA_AA_CLIENT_SERVICE where docum_code like N'VY-%' and IDBILL is null"), 0);
    EXPECT_GE(Count("select count(*) from dbo.AAZ_NACALLS"), 1000);
    EXPECT_GT(Count("select count(*) from dbo.HH_DIAGNOS_DOCUMS g inner join dbo.mk_Diagnos d on d.IDDiagnos = "
                    "g.IDDIAGNOS where d.KindDiagnos = 1 and g.IDTYPE = 3"),
              0);
    EXPECT_EQ(Count("select count(*) from dbo.HH_HISTORY_DOCUMENTS d inner join dbo.Pacients p on p.IDKART = d.IDKART "
                    "where p.ExLetal = 1 and d.DatDoc > p.DataUmer"),
              0);
    EXPECT_EQ(Count("select count(*) from dbo.Pacients where ExLetal = 1"), 1);
    EXPECT_EQ(Count("select count(*) from dbo.AA_ADM_POKAS"), 3);
    for (const char* column : {"NF_DATA", "NF_CLINIK", "NF_DOCTOR"})
        EXPECT_EQ(Count(std::string("select count(*) from dbo.AA_ADM_POKAS p where not exists (select 1 from "
                                    "INFORMATION_SCHEMA.COLUMNS c where c.TABLE_NAME = p.NAMEQUERY and c.COLUMN_NAME = p.") +
                        column + ")"),
                  0)
            << column;
}

} // namespace
