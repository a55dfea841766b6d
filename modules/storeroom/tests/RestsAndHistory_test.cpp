// The rests of a stock, their recalculation and report, the minimum rests, the marking-code scanner on a
// recording web peer, the totals and the work area's tabs, over the server in-process (standing for the
// stock server) on the reference database with a small stock of its own: units "шт" and "уп" (10 шт), a
// bandage and a syringe whose name holds a quote, a receipt of 2 уп of each and an expense of 5 шт.

#include "StoreroomFixture.h"

#include "modules/storeroom/history/History.h"
#include "modules/storeroom/history/MarkingCodes.h"
#include "modules/storeroom/history/StockTotals.h"
#include "modules/storeroom/editor/Tfrm_mkdocum.h"
#include "modules/storeroom/rests/MinimumRests.h"
#include "modules/storeroom/rests/RestsWithoutDocuments.h"
#include "modules/storeroom/rests/Tfr_Listrestov.h"
#include "modules/storeroom/workarea/Tfrm_ScladWork.h"

#include "common/foundation/PrintWebForm.h"
#include "common/foundation/TmySQL_Work.h"
#include "common/rights/TmkDBTree.h"

#include "outside/clinicweb/ClinicWebService.h"

#include "os/Paths.h"
#include "textfit/TextFit.h"
#include "rtl/Base64.h"
#include "rtl/Encoding.h"
#include "vcl/ComCtrls.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

namespace {

using storeroom::Tfr_Listrestov;

class RestsTest : public storeroom::testing::StoreroomTest {
protected:
    std::unique_ptr<vcl::TForm> form;
    vcl::TDialogScript dialogs;

    void SetUp() override {
        StoreroomTest::SetUp();
        dialogs.SetAcceptPlainMessages(true);
        const std::string c = std::string("'") + kClinic + "'";
        Exec("insert into dbo.AA_D_EDISMLIST (ID_E, N_EDISM, ID_PARENTE, KT) values (901, N'шт', 0, 1), (902, N'уп', 901, 10)");
        Exec("insert into dbo.SVC_MATERIALS (ID_SVC_MATERIALS, NAME_MATERIAL, NameMaterial, CodeMaterial, Kind) values "
             "(9001, N'Бинт', N'Бинт', N'B-1', 1), (9002, N'Шприц ''Луер''', N'Шприц ''Луер''', N'S-7', 1)");
        Exec("insert into dbo.AA_D_STOCKDOCUMS (DOCUM_CODE, gl_ID_DOCUM, idglobal_clinic, DT, NB, TYPE_DOC, SUBTYPE_DOC, "
             "ID_PSTOCK, SOST_DOCUM) values (N'П-9', newid(), " + c + ", '20261201 10:00:00', N'П-9', 1, 1, 2, 0), "
             "(N'С-9', newid(), " + c + ", '20261210 10:00:00', N'С-9', 2, 7, 2, 0)");
        Exec("insert into dbo.AA_D_MATERDOCUMS (ID_POSITION_P, ID_DOCUM, ID_SVC_MATERIALS, ID_EDISM, COUNTS, ID_PPP, ID_PSTOCK, "
             "REST, DOCUM_CODE, PRICE_INPUT, idglobal_clinic, gl_id_position) select 0, ID_DOCUM, m.id, 902, 2, 0, 2, 2, "
             "N'П-9', 100, " + c + ", newid() from dbo.AA_D_STOCKDOCUMS, (values (9001), (9002)) m (id) where DOCUM_CODE=N'П-9'");
        Exec("insert into dbo.AA_D_MATERDOCUMS (ID_POSITION_P, ID_DOCUM, ID_SVC_MATERIALS, ID_EDISM, COUNTS, ID_PPP, ID_PSTOCK, "
             "DOCUM_CODE, idglobal_clinic, gl_id_position) select p.ID_POSITION, d.ID_DOCUM, 9001, 901, 5, 0, 2, N'С-9', " +
             c + ", newid() from dbo.AA_D_STOCKDOCUMS d, dbo.AA_D_MATERDOCUMS p where d.DOCUM_CODE=N'С-9' and "
             "p.DOCUM_CODE=N'П-9' and p.ID_SVC_MATERIALS=9001");
        Recalc(9001);
        Recalc(9002);
        form = std::make_unique<vcl::TForm>(nullptr);
        form->SetBounds(0, 0, 1200, 760);
    }
    void TearDown() override {
        form.reset();
        StoreroomTest::TearDown();
    }
    void Recalc(int material) {
        Exec("exec dbo.prsys_stock_restMaterialsInStock 2, '" + std::string(kClinic) + "', " + std::to_string(material) +
             ", 902");
    }
    Tfr_Listrestov& Rests() {
        auto* rests = new Tfr_Listrestov(form.get());
        rests->SetServer(&connection);
        rests->Clinic = kClinic;
        rests->StockId = 2;
        return *rests;
    }
    static std::vector<std::string> Names(Tfr_Listrestov& r) {
        std::vector<std::string> out;
        for (r.clRealRests->First(); !r.clRealRests->Eof(); r.clRealRests->Next())
            out.push_back(r.clRealRests->FieldByName("NameMaterial").AsString());
        return out;
    }
};

// Rests are per receipt position in units of account and minimal units, rebuilt from the lines; a rebuild
// that would go below 0 is refused and changes nothing.
TEST_F(RestsTest, RestsAreRebuiltFromTheLinesAndNeverGoBelowZero) {
    EXPECT_EQ(Select("select REST, REST_MIN from dbo.AA_D_MATERDOCUMS where ID_POSITION_P=0 order by ID_SVC_MATERIALS",
                     {"REST", "REST_MIN"}),
              (std::vector<std::string>{"1.5|15", "2|20"}));
    EXPECT_EQ(Select("select OST_MIN, KOF from dbo.AA_F_REALOST where ID_SVC_MATERIALS=9001", {"OST_MIN", "KOF"}),
              (std::vector<std::string>{"15|10"}));
    Exec("update dbo.AA_D_MATERDOCUMS set COUNTS=25 where DOCUM_CODE=N'С-9'");
    data::TClientDataSet ds;
    work->OpenQuery("exec dbo.prsys_stock_restMaterialsInStock 2, '" + std::string(kClinic) + "', 9001, 902", "clRecalc", ds);
    EXPECT_NE(work->GetErrorText().find("меньше нуля"), std::string::npos) << work->GetErrorText();
    EXPECT_EQ(Select("select REST from dbo.AA_D_MATERDOCUMS where ID_POSITION_P=0 and ID_SVC_MATERIALS=9001", {"REST"}),
              (std::vector<std::string>{"1.5"}));
}

// The search: a quote is searched literally; Enter searches names, Ctrl+Enter codes and name beginnings.
TEST_F(RestsTest, SearchKindsAndAQuotedText) {
    auto& r = Rests();
    r.LoadRests();
    EXPECT_EQ(Names(r), (std::vector<std::string>{"Бинт", "Шприц 'Луер'"}));
    EXPECT_EQ(r.clRealRests->FieldByName("CMIN").AsFloat(), 20);
    r.edFind->SetText("ц 'Л");
    int enter = vcl::VK_RETURN;
    r.edFind->OnKeyDown(r.edFind, enter, 0);
    EXPECT_EQ(Names(r), (std::vector<std::string>{"Шприц 'Луер'"}));
    EXPECT_NE(r.LastRestsBatch().find("set @wFind=N'ц ''Л';"), std::string::npos) << r.LastRestsBatch();
    EXPECT_NE(r.LastRestsBatch().find("set @kindFind=0;"), std::string::npos);
    r.edFind->SetText("B-");
    r.edFind->OnKeyDown(r.edFind, enter, vcl::ssCtrl);
    EXPECT_NE(r.LastRestsBatch().find("set @kindFind=1;"), std::string::npos);
    EXPECT_EQ(Names(r), (std::vector<std::string>{"Бинт"}));
    // a pattern character is no pattern
    r.edFind->SetText("%");
    r.edFind->OnKeyDown(r.edFind, enter, 0);
    EXPECT_TRUE(Names(r).empty());
}

// A writer that keeps only REST (the lines' recalculation of a position) leaves REST_MIN behind: the rests
// list then gives the minimal rest from REST and its factor.
TEST_F(RestsTest, TheMinimalRestFollowsARestKeptWithoutIt) {
    Exec("update dbo.AA_D_MATERDOCUMS set REST=1.2 where ID_POSITION_P=0 and ID_SVC_MATERIALS=9001");
    auto& r = Rests();
    r.LoadRests();
    ASSERT_EQ(Names(r), (std::vector<std::string>{"Бинт", "Шприц 'Луер'"}));
    r.clRealRests->First();
    EXPECT_EQ(r.clRealRests->FieldByName("CMAX").AsFloat(), 1.2);
    EXPECT_NEAR(r.clRealRests->FieldByName("CMIN").AsFloat(), 12, 1e-9);
    r.clRealRests->Next();
    EXPECT_EQ(r.clRealRests->FieldByName("CMIN").AsFloat(), 20);
}

// Insert marks rows; the report hands the marked rests to the procedure as table rows and shows their
// movement; with nothing marked the hint is shown.
TEST_F(RestsTest, TheReportOfTheMarkedRests) {
    auto& r = Rests();
    r.LoadRests();
    r.ShowReport();
    EXPECT_EQ(r.Report->HtmlLines().Text().find("У вас не выбрано ни одной позиции!"), 0u);
    r.clRealRests->First();
    r.ToggleSelected(); // Бинт, then the cursor moves on
    EXPECT_EQ(r.clRealRests->FieldByName("NameMaterial").AsString(), "Шприц 'Луер'");
    const std::string batch = r.ReportBatch();
    EXPECT_NE(batch.find("insert @myTabListMaterials values ('" + std::string(kClinic) + "',2,9001,902);"),
              std::string::npos) << batch;
    EXPECT_EQ(batch.find(",9002,"), std::string::npos);
    r.ShowReport();
    const std::string page = r.Report->HtmlLines().Text();
    EXPECT_NE(page.find("<td>Бинт</td><td>уп</td><td>П-9</td>"), std::string::npos) << page;
    EXPECT_NE(page.find("<td>С-9</td>"), std::string::npos);
    EXPECT_EQ(page.find("Шприц"), std::string::npos);
}

// The minimum rest: a rest without one gets its row; an unchanged save writes nothing; a saved one
// shows in the control of the stock when the rest is under it.
TEST_F(RestsTest, MinimumRestAndItsControl) {
    storeroom::Tfrm_EdMinR editor(nullptr);
    editor.SetServer(&connection);
    editor.Clinic = kClinic;
    editor.MaterialId = 9001;
    editor.UnitId = 902;
    editor.LoadMinRest(2);
    ASSERT_GT(editor.Iddd, 0);
    editor.Save();
    EXPECT_EQ(Select("select COUNTMIN from dbo.AA_D_MINREST", {"COUNTMIN"}), (std::vector<std::string>{"0"}));
    editor.clDatMinRest->Edit();
    editor.clDatMinRest->FieldByName("COUNTMIN").SetAsFloat(2.5);
    editor.tbReserve->SetPosition(15);
    EXPECT_NE(editor.SaveBatch().find("set @COUNTMIN=2.5;"), std::string::npos) << editor.SaveBatch();
    editor.Save();
    EXPECT_EQ(Select("select COUNTMIN, PRRESERV from dbo.AA_D_MINREST", {"COUNTMIN", "PRRESERV"}),
              (std::vector<std::string>{"2.5|15"}));
    Exec("insert into dbo.AA_D_SCLADTREE (ID_SCLAD, ID_PARENT, N_SCLAD, IDDOCTOR) values (2, 1, N'Основной склад', null), "
         "(3, 1, N'Склад врача', 42)");
    storeroom::TForm_Control control(nullptr);
    control.SetServer(&connection);
    control.LoadStocks();
    ASSERT_EQ(control.RzGroupStocks->Items().Count(), 2);
    EXPECT_EQ(static_cast<vcl::TRzGroupItem*>(control.RzGroupStocks->Items().Items(1))->ImageIndex(), 1);
    EXPECT_EQ(control.lbStock->Caption(), "Основной склад");
    ASSERT_EQ(control.clRestSee->RecordCount(), 1);
    EXPECT_EQ(control.clRestSee->FieldByName("NameMaterial").AsString(), "Бинт");
}

// The serial number and expiry of a position: an empty expiry goes as NULL.
TEST_F(RestsTest, SerialNumberWithAnEmptyExpiry) {
    const std::string idp = Select("select ID_POSITION from dbo.AA_D_MATERDOCUMS where DOCUM_CODE=N'П-9' and "
                                   "ID_SVC_MATERIALS=9001", {"ID_POSITION"}).at(0);
    Exec("update dbo.AA_D_MATERDOCUMS set SN=N'A1', DE='20271231' where ID_POSITION=" + idp);
    storeroom::Tfr_edit_sn_mater sn(form.get());
    sn.SetServer(&connection);
    sn.Idp = std::stoi(idp);
    sn.Clinic = kClinic;
    sn.LoadSN();
    sn.clEdSNmat->Edit();
    sn.clEdSNmat->FieldByName("SN").SetAsString("O'B-2");
    sn.clEdSNmat->FieldByName("DE").Clear();
    sn.Save();
    EXPECT_EQ(Select("select SN, DE from dbo.AA_D_MATERDOCUMS where ID_POSITION=" + idp, {"SN", "DE"}),
              (std::vector<std::string>{"O'B-2|NULL"}));
}

// The scanner on the clinic web service (a recording peer): the request's exact params, 14 refused and 15
// sent, keep mode, and a Cyrillic code refused with the layout check and sent (its bytes in Base64) without
// it; the service stores each code once and the list of the position shows them.
TEST_F(RestsTest, ScannerRequestsOnARecordingPeer) {
    outside::TClinicWebService peer;
    peer.SetDatabase((os::MapPath("C:\\CORVALT\\DATA") / "clinic.db").string());
    Exec("insert into dbo.sys_service_connections (service_code, UrlApi, ApiKey) values ('kiosk_weblink', N'" +
         peer.Url("") + "', N'link-key')");
    storeroom::Tfr_QRCode_scanner scanner(form.get());
    scanner.Work->SetRemoteServer(&connection);
    scanner.SetIdPosition("{6F9619FF-8B86-D011-B42D-00C04FC964FF}");
    scanner.SetActionName(storeroom::Tfr_QRCode_scanner::kAddMethod);
    auto scan = [&](const std::string& text) {
        scanner.rzQREdit->SetText(text);
        int key = vcl::VK_RETURN;
        scanner.rzQREdit->OnKeyUp(scanner.rzQREdit, key, 0);
    };
    scan("01234567890123"); // 14
    EXPECT_EQ(peer.RequestCount(), 0u);
    EXPECT_NE(scanner.rzErrList->Lines()[0].find(" -> ОШИБКА!!! Считайте код маркировки сканером!"), std::string::npos);
    scan("012345678901234"); // 15
    ASSERT_EQ(peer.RequestCount(), 1u);
    const auto sent = peer.Requests().back();
    EXPECT_EQ(sent.Target, "/rpc");
    EXPECT_EQ(sent.Header("Authorization"), "link-key");
    EXPECT_NE(sent.Body.find("\"method\": \"stock.receipt_invoice.markcode.add\""), std::string::npos) << sent.Body;
    EXPECT_NE(sent.Body.find("\"params\": {\"findcode\" : \"" + rtl::EncodeBase64("012345678901234") +
                             "\", \"gl-id-position\" : \"6F9619FF-8B86-D011-B42D-00C04FC964FF\"},"),
              std::string::npos) << sent.Body;
    EXPECT_EQ(scanner.rzQREdit->Text(), "");
    // the log keeps no code
    for (int i = 0; i < scanner.rzErrList->Lines().Count(); ++i)
        EXPECT_EQ(scanner.rzErrList->Lines()[i].find("012345678901234"), std::string::npos);
    scanner.SetKeepInput(true);
    scan("012345678901234");
    EXPECT_EQ(scanner.rzQREdit->Text(), "012345678901234");
    EXPECT_EQ(peer.RequestCount(), 2u);
    scan("0123456789012Ж4");
    EXPECT_EQ(peer.RequestCount(), 2u);
    EXPECT_NE(scanner.rzErrList->Lines()[0].find("Переключите клавиатуру"), std::string::npos);
    scanner.SetCheckLayout(false);
    scan("0123456789012Ж4");
    ASSERT_EQ(peer.RequestCount(), 3u);
    EXPECT_NE(peer.Requests().back().Body.find(rtl::EncodeBase64(rtl::Utf8ToCp1251("0123456789012Ж4"))), std::string::npos);
    EXPECT_NE(peer.Log().back().Status, 404);

    // the list of the position: "Новый" docks the scanner for it; the codes the service stored
    vcl::TForm second(nullptr);
    storeroom::TmkPanel_Kis panel(&second);
    panel.ShowCodes(&connection, "6F9619FF-8B86-D011-B42D-00C04FC964FF", "Бинт");
    EXPECT_EQ(panel.Caption(), "Коды маркировки - Бинт");
    EXPECT_EQ(panel.List->clLoadData->RecordCount(), 2); // the repeated code is stored once
    panel.List->RzToolButton1->Click();
    EXPECT_TRUE(panel.List->rzEditPanel->Visible());
    EXPECT_EQ(panel.List->Scanner->IdPosition(), "6F9619FF-8B86-D011-B42D-00C04FC964FF");
    EXPECT_EQ(panel.List->Scanner->ActionName(), "stock.receipt_invoice.markcode.add");
    panel.ShowCodes(&connection, "{00000000-0000-0000-0000-000000000001}", "Шприц");
    EXPECT_EQ(panel.Caption(), "Коды маркировки - Шприц");
    EXPECT_EQ(panel.List->clLoadData->RecordCount(), 0);
}

// The totals: a new total sums the period's movement; its materials list; a delete is asked once.
TEST_F(RestsTest, TotalsBatchesAndMenus) {
    storeroom::TItogsOfStock totals(form.get());
    totals.SetParent(form.get());
    totals.RemoteServer = &connection;
    totals.SQLWork->SetRemoteServer(&connection);
    totals.Clinic = kClinic;
    totals.StockId = 2;
    totals.DateBegin = rtl::EncodeDate(2026, 1, 1);
    totals.DateEnd = rtl::EncodeDate(2027, 1, 1);
    totals.Period->edDate->SetDate(rtl::EncodeDate(2026, 12, 15));
    totals.EditRecord(1);
    EXPECT_TRUE(totals.rzEditPanel->Visible());
    totals.SaveEditData();
    ASSERT_EQ(totals.clLoadData->RecordCount(), 1);
    EXPECT_EQ(totals.clLoadData->FieldByName("name_itog").AsString(), "Итог на 15.12.2026");
    EXPECT_NE(totals.LoadSQL.Text().find("set @dtbeg='20260101';"), std::string::npos);
    EXPECT_EQ(Select("select id_svc_material, in_count_01, out_count_07, RestEnd from dbo.AA_F_ITOGS_MATERIALS order by 1",
                     {"id_svc_material", "in_count_01", "out_count_07", "RestEnd"}),
              (std::vector<std::string>{"9001|2|0.5|1.5", "9002|2|0|2"}));
    vcl::TForm second(nullptr);
    storeroom::TListMaterialsOfStockInPeriod materials(&second);
    materials.RemoteServer = &connection;
    materials.SQLWork->SetRemoteServer(&connection);
    materials.Clinic = kClinic;
    materials.StockId = 2;
    materials.ItogId = totals.Text("id_itog");
    materials.LoadData();
    EXPECT_EQ(materials.clLoadData->RecordCount(), 2);
    EXPECT_FALSE(materials.DBGridEh1->FindColumn("CurrentCount")->Visible());
    EXPECT_TRUE(materials.clLoadData->FieldByName("CurrentCount").IsNull());
    materials.MenuClick(1);
    EXPECT_TRUE(materials.DBGridEh1->FindColumn("CurrentCount")->Visible());
    EXPECT_NE(materials.LoadSQL.Text().find("set @isSeeCurrentRest=1;"), std::string::npos);
    EXPECT_FALSE(materials.clLoadData->FieldByName("CurrentCount").IsNull());
    dialogs.Answer("Удалить итог?", vcl::mrYes);
    totals.EditRecord(3);
    EXPECT_EQ(totals.clLoadData->RecordCount(), 0);
    EXPECT_TRUE(Select("select id_itog from dbo.AA_F_ITOGS_MATERIALS", {"id_itog"}).empty());
}

// The work area: one tab per node of the mode's kind, a second click activates it, a clinic node opens
// nothing in mode 0; another clinic's rests edit no minimum rest and its reasons are read-only.
TEST_F(RestsTest, WorkAreaTabsPerMode) {
    storeroom::Tfrm_ScladWork area(form.get());
    area.SetServer(&connection);
    area.OwnClinic = kClinic;
    area.LOAD_DATA_OF_STOCKS();
    auto node = [&](const std::string& text) -> vcl::TTreeNode* {
        for (auto* n = area.Tree().Items().GetFirstNode(); n; n = n->GetNext())
            if (n->Text().rfind(text, 0) == 0) return n;
        return nullptr;
    };
    auto click = [&](const std::string& text) {
        auto* n = node(text);
        ASSERT_TRUE(n) << text;
        area.Tree().SetSelected(n);
        area.TreeClick();
    };
    click("Основной склад");
    click("Процедурная Лесная");
    click("Основной склад");
    ASSERT_EQ(area.rzPG->PageCount(), 2);
    EXPECT_EQ(area.rzPG->ActivePage(), area.rzPG->Pages(0));
    auto* own = dynamic_cast<Tfr_Listrestov*>(area.rzPG->Pages(0)->Controls(0));
    auto* other = dynamic_cast<Tfr_Listrestov*>(area.rzPG->Pages(1)->Controls(0));
    ASSERT_TRUE(own && other);
    EXPECT_TRUE(own->MinRestEditing);
    EXPECT_FALSE(other->MinRestEditing);
    EXPECT_EQ(own->clRealRests->RecordCount(), 2);
    click("Клиника на Лесной");
    EXPECT_EQ(area.rzPG->PageCount(), 2);

    vcl::TForm second(nullptr);
    storeroom::Tfrm_ScladWork reasons(&second);
    reasons.SetServer(&connection);
    reasons.OwnClinic = kClinic;
    reasons.Mode = 4;
    reasons.LOAD_DATA_OF_STOCKS();
    for (auto* n = reasons.Tree().Items().GetFirstNode(); n; n = n->GetNext())
        if (n->Text().rfind("Клиника на Лесной", 0) == 0) reasons.Tree().SetSelected(n);
    reasons.TreeClick();
    ASSERT_EQ(reasons.rzPG->PageCount(), 1);
    auto* bar = vcl::FindAs<vcl::TRzToolbar>(*reasons.rzPG->Pages(0)->Controls(0), "RzToolbar1");
    EXPECT_FALSE(bar->Enabled());
}

// The markers of a rest's cells and its row colour.
TEST_F(RestsTest, MarkersAndColoursOfARest) {
    data::TClientDataSet rows;
    work->OpenQuery("select * from (values (2, 3, 0, 0, 0, 0, 1, 0), (5, 3, 1, 1, 1, 1, 0, 1), (5, 3, 0, 0, 0, 0, 0, 0)) "
                    "v (CMAX, ATT, CNCONTROL, isCloseMaterial, isCloseLinks, isMarking, case_no, isSelected)",
                    "clMarkers", rows);
    ASSERT_EQ(rows.RecordCount(), 3);
    using M = std::pair<int, int>;
    const struct {
        M sgs, closed, links, marking;
    } expected[] = {{{1, 0}, {0, -1}, {0, -1}, {0, -1}}, {{1, 1}, {4, 6}, {4, 6}, {4, 9}}, {{0, -1}, {0, -1}, {0, -1}, {0, -1}}};
    int i = 0;
    for (rows.First(); !rows.Eof(); rows.Next(), ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Tfr_Listrestov::MarkerOf("SGS", rows), expected[i].sgs);
        EXPECT_EQ(Tfr_Listrestov::MarkerOf("SGS_isClose", rows), expected[i].closed);
        EXPECT_EQ(Tfr_Listrestov::MarkerOf("SGS_isCloseLinks", rows), expected[i].links);
        EXPECT_EQ(Tfr_Listrestov::MarkerOf("SGSisMarking", rows), expected[i].marking);
        EXPECT_EQ(Tfr_Listrestov::MarkerOf("NameMaterial", rows), (M{0, -1}));
    }
    // the row colour: closed links, and a marked row over them
    auto& r = Rests();
    r.LoadRests();
    EXPECT_EQ(r.RowColor(vcl::clWhite), vcl::clWhite);
    r.ToggleSelected();
    r.clRealRests->First();
    EXPECT_EQ(r.RowColor(vcl::clWhite), static_cast<vcl::TColor>(14451971));
}

// A day of the stock: a receipt, a transfer, a write-off by reason, a visit write-off and a removed line
// without its document; per material the rest is the receipts less the expenses in minimal units, and the
// total of the day agrees with it.
TEST_F(RestsTest, ADayOfTheStockAddsUp) {
    const std::string c = std::string("'") + kClinic + "'";
    const std::string bandage = Select("select ID_POSITION from dbo.AA_D_MATERDOCUMS where DOCUM_CODE=N'П-9' and "
                                       "ID_SVC_MATERIALS=9001", {"ID_POSITION"}).at(0);
    Exec("insert into dbo.AA_D_STOCKDOCUMS (DOCUM_CODE, gl_ID_DOCUM, idglobal_clinic, DT, NB, TYPE_DOC, SUBTYPE_DOC, "
         "ID_PSTOCK, TAG_STOCK, SOST_DOCUM) values (N'РС-9', newid(), " + c + ", '20261211 10:00:00', N'РС-9', 2, 6, 2, 3, 0), "
         "(N'Кл-9', newid(), " + c + ", '20261212 10:00:00', N'Кл-9', 2, 5, 2, null, 0)");
    auto line = [&](const char* code, int unit, double count) {
        Exec("insert into dbo.AA_D_MATERDOCUMS (ID_POSITION_P, ID_DOCUM, ID_SVC_MATERIALS, ID_EDISM, COUNTS, ID_PPP, "
             "ID_PSTOCK, DOCUM_CODE, idglobal_clinic, gl_id_position, price_output) select " + bandage + ", ID_DOCUM, 9001, " +
             std::to_string(unit) + ", " + std::to_string(count) + ", 0, 2, DOCUM_CODE, " + c +
             ", newid(), 20 from dbo.AA_D_STOCKDOCUMS where DOCUM_CODE=N'" + code + "'");
    };
    line("РС-9", 902, 0.5); // 5 шт to the pharmacy
    line("Кл-9", 901, 3);   // 3 шт to a client
    // a line left without its document, then removed: the rest it took from comes back
    Exec("insert into dbo.AA_D_MATERDOCUMS (ID_POSITION_P, ID_DOCUM, ID_SVC_MATERIALS, ID_EDISM, COUNTS, ID_PPP, "
         "ID_PSTOCK, DOCUM_CODE, idglobal_clinic, gl_id_position) values (" + bandage + ", -1, 9001, 901, 4, 0, 2, null, " +
         c + ", newid())");
    Recalc(9001);
    EXPECT_EQ(Select("select REST_MIN from dbo.AA_D_MATERDOCUMS where ID_POSITION=" + bandage, {"REST_MIN"}),
              (std::vector<std::string>{"3"}));
    vcl::TForm window(nullptr);
    auto* orphans = new storeroom::TListMaterialsWOUT_Documents(&window);
    orphans->RemoteServer = &connection;
    orphans->SQLWork->SetRemoteServer(&connection);
    orphans->Clinic = kClinic;
    orphans->StockId = 2;
    orphans->LoadData();
    ASSERT_EQ(orphans->clLoadData->RecordCount(), 1);
    orphans->RemovePosition();
    EXPECT_EQ(orphans->clLoadData->RecordCount(), 0);
    // receipts 20 шт; expenses 5 (reason) + 5 (transfer) + 3 (client) = 13; rest 7 шт = 0.7 уп
    EXPECT_EQ(Select("select REST_MIN, REST from dbo.AA_D_MATERDOCUMS where ID_POSITION=" + bandage, {"REST_MIN", "REST"}),
              (std::vector<std::string>{"7|0.7"}));
    auto& r = Rests();
    r.LoadRests();
    EXPECT_EQ(r.clRealRests->FieldByName("CMIN").AsFloat(), 7);
    Exec("exec dbo.prsys_stock_ItogsSaveNewPeriod '20261231', " + c + ", 2");
    EXPECT_EQ(Select("select in_count_01, out_count_05, out_count_06, out_count_07, RestEnd, out_prout_05 from "
                     "dbo.AA_F_ITOGS_MATERIALS where id_svc_material=9001",
                     {"in_count_01", "out_count_05", "out_count_06", "out_count_07", "RestEnd", "out_prout_05"}),
              (std::vector<std::string>{"2|0.3|0.5|0.5|0.7|60"}));
    // a fixed rest on the first of the next month holds the same
    Exec("exec dbo.prsys_stock_ItogsSaveNewFixPeriod '20270115', " + c + ", 2");
    EXPECT_EQ(Select("select f.dtFix, m.Counts from dbo.AA_F_FIXRESTS f join dbo.AA_F_FIXRESTS_MATERIALS m on m.idFix=f.idFix "
                     "where m.id_svc_material=9001", {"dtFix", "Counts"}).size(), 1u);
    EXPECT_EQ(Select("select m.Counts from dbo.AA_F_FIXRESTS_MATERIALS m where m.id_svc_material=9001", {"Counts"}),
              (std::vector<std::string>{"0.7"}));
}

// A double click on a movement row of a rests tab opens its document in edit mode with the row's kind.
TEST_F(RestsTest, TheWorkAreaOpensTheDocumentOfAMovement) {
    storeroom::Tfrm_ScladWork area(form.get());
    area.SetServer(&connection);
    area.OwnClinic = kClinic;
    area.Login = "admin";
    area.LOAD_DATA_OF_STOCKS();
    for (auto* n = area.Tree().Items().GetFirstNode(); n; n = n->GetNext())
        if (n->Text().rfind("Основной склад", 0) == 0) area.Tree().SetSelected(n);
    area.TreeClick();
    auto* rests = dynamic_cast<Tfr_Listrestov*>(area.rzPG->Pages(0)->Controls(0));
    ASSERT_TRUE(rests);
    rests->clRealRests->First(); // the bandage
    rests->ShowHistory();
    auto& rows = *rests->History->cllistHistrestmt;
    ASSERT_EQ(rows.RecordCount(), 2);
    rows.Last(); // the write-off taken from the receipt
    vcl::TDialogScript script;
    std::string opened;
    script.OnModal("Tfrm_mkdocum", [&](vcl::TCustomForm& form) {
        auto& editor = dynamic_cast<storeroom::Tfrm_mkdocum&>(form);
        opened = std::to_string(editor.OpenMode) + " " + std::to_string(editor.TypeDoc) + "/" +
                 std::to_string(editor.SubTypeDoc) + " " + editor.DocumCode;
        form.SetModalResult(vcl::mrCancel);
    });
    rests->History->gridHistory->OnDblClick(rests->History->gridHistory);
    EXPECT_EQ(opened, "2 2/7 С-9");
    EXPECT_EQ(rows.RecNo(), 2);
    EXPECT_EQ(script.Problems(), "");
}

// Under the real fonts the screens of the rests, the history, the totals, the marking codes and the work
// area show their captions, column titles and footers whole.
TEST_F(RestsTest, TheScreensShowTheirCaptionsWhole) {
    textfit::RealFonts fonts;
    auto cut = [](const vcl::TControl& root) { return textfit::Describe(textfit::CutCaptions(root).cut); };
    Exec("insert into dbo.AA_D_SCLADTREE (ID_SCLAD, ID_PARENT, N_SCLAD, IDDOCTOR) values (2, 1, N'Основной склад', null)");
    Exec("insert into dbo.AA_D_MINREST (idglobal_clinic, ID_PSTOCK, ID_SVC_MATERIALS, ID_E_P, COUNTMIN, PRRESERV) values ('" +
         std::string(kClinic) + "', 2, 9001, 902, 3, 10)");
    {
        vcl::TForm window(nullptr);
        window.SetBounds(0, 0, 1200, 700);
        auto* rests = new Tfr_Listrestov(&window);
        rests->SetServer(&connection);
        rests->Clinic = kClinic;
        rests->StockId = 2;
        window.Show();
        rests->LoadRests();
        EXPECT_EQ(cut(window), "") << "rests";
        rests->ShowHistory();
        EXPECT_EQ(cut(*rests->HistoryForm), "") << "history";
        rests->ToggleSelected();
        rests->ShowReport();
        EXPECT_EQ(cut(*rests->ReportForm), "") << "report";
        vcl::TDialogScript script;
        script.OnModal("TForm", [&](vcl::TCustomForm& form) {
            EXPECT_EQ(cut(form), "") << "without documents";
            form.SetModalResult(vcl::mrCancel);
        });
        rests->ShowWithoutDocuments();
        script.OnModal("Tfrm_EdMinR", [&](vcl::TCustomForm& form) {
            EXPECT_EQ(cut(form), "") << "minimum rest";
            form.SetModalResult(vcl::mrCancel);
        });
        rests->clRealRests->First();
        rests->EditMinRest();
        EXPECT_EQ(script.Problems(), "");
    }
    {
        storeroom::TForm_Control control(nullptr);
        control.SetServer(&connection);
        control.LoadStocks();
        control.Show();
        EXPECT_EQ(cut(control), "") << "control";
    }
    {
        vcl::TForm window(nullptr);
        new storeroom::Tfr_edit_sn_mater(&window);
        window.Show();
        EXPECT_EQ(cut(window), "") << "serial number";
    }
    {
        // the panel centres itself on the screen: its window spans the screen, as the stock window does
        vcl::TForm window(nullptr);
        window.SetClientWidth(vcl::Screen->Width());
        window.SetClientHeight(vcl::Screen->Height());
        auto* panel = new storeroom::TmkPanel_Kis(&window);
        panel->SetParent(&window);
        window.Show();
        panel->ShowCodes(&connection, "6F9619FF-8B86-D011-B42D-00C04FC964FF", "Бинт");
        panel->List->NewCodes();
        EXPECT_EQ(cut(window), "") << "marking codes";
    }
    {
        vcl::TForm window(nullptr);
        window.SetBounds(0, 0, 900, 560);
        auto* totals = new storeroom::TItogsOfStock(&window);
        totals->SetParent(&window);
        totals->SetAlign(vcl::alClient);
        totals->RemoteServer = &connection;
        totals->SQLWork->SetRemoteServer(&connection);
        totals->Clinic = kClinic;
        totals->StockId = 2;
        window.Show();
        totals->LoadData();
        EXPECT_EQ(cut(window), "") << "totals";
        totals->EditRecord(1);
        EXPECT_EQ(cut(window), "") << "new total";
    }
    auto list = [&](auto tag, const char* what, auto&& setup) {
        using L = typename decltype(tag)::type;
        vcl::TForm window(nullptr);
        window.SetBounds(0, 0, 900, 560);
        auto* l = new L(&window);
        l->SetParent(&window);
        l->SetAlign(vcl::alClient);
        l->RemoteServer = &connection;
        l->SQLWork->SetRemoteServer(&connection);
        l->Clinic = kClinic;
        l->StockId = 2;
        setup(*l);
        window.Show();
        l->LoadData();
        EXPECT_EQ(cut(window), "") << what;
    };
    list(std::type_identity<storeroom::TListMaterialsOfStockInPeriod>{}, "materials of a total", [](auto&) {});
    list(std::type_identity<storeroom::TList_HistoryOfRealOstMaterial>{}, "receipt positions", [](auto& l) {
        l.MaterialId = 9001;
        l.UnitId = 902;
    });
    list(std::type_identity<storeroom::TListStockDocumentsOfMaterial>{}, "documents of a material", [](auto& l) {
        l.MaterialId = 9001;
        l.UnitId = 902;
    });
    list(std::type_identity<storeroom::TListFixRestsOfStock>{}, "fixed rests", [](auto&) {});
    list(std::type_identity<storeroom::TListFixRestsOfStockMaterials>{}, "materials of a fixed rest", [](auto&) {});
    {
        vcl::TForm window(nullptr);
        window.SetBounds(0, 0, 1200, 760);
        auto* area = new storeroom::Tfrm_ScladWork(&window);
        area->SetServer(&connection);
        area->OwnClinic = kClinic;
        window.Show();
        area->LOAD_DATA_OF_STOCKS();
        for (auto* n = area->Tree().Items().GetFirstNode(); n; n = n->GetNext())
            if (n->Text().rfind("Основной склад", 0) == 0) area->Tree().SetSelected(n);
        area->TreeClick();
        EXPECT_EQ(cut(window), "") << "work area";
    }
}

} // namespace
