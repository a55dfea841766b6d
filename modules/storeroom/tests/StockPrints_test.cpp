// The documents grid's prints and exports over the server in-process (standing for the stock server):
// printing by kind through printkit and the clinic web service, the HTML page, the materials' labels by
// their display list, the movement summaries, the XML exports and the receipts' CSV read back from the
// files written, and the screens the grid opens for other libraries.

#include "StoreroomFixture.h"

#include "modules/storeroom/documents/Tfr_SeeGrido.h"
#include "modules/storeroom/documents/Tfr_TCONT.h"
#include "modules/storeroom/exchange/Tfr_xml_nakladn.h"
#include "modules/storeroom/exchange/Tmk_1CXMLClass.h"
#include "modules/storeroom/print/StockPrints.h"
#include "modules/storeroom/print/TQRShtrihCode.h"
#include "modules/storeroom/print/Tfr_checkVariantPrices.h"

#include "common/entry/FrameMakers.h"
#include "common/foundation/FormPanel.h"
#include "common/foundation/PrintWebForm.h"
#include "common/foundation/TmySQL_Work.h"
#include "common/reception/Tfr_listCalls.h"
#include "common/rights/TmkDBTree.h"
#include "outside/clinicweb/ClinicWebService.h"

#include "data/TClientDataSet.h"
#include "os/Paths.h"
#include "os/TRegistry.h"
#include "print/Barcode.h"
#include "print/QuickRep.h"
#include "rtl/Encoding.h"
#include "textfit/TextFit.h"
#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"
#include "web/Chromium.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

namespace {

using storeroom::Tfr_SeeGrido;
using storeroom::Tfr_TCONT;

std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The symbols zbarimg reads from a picture, "TYPE:data" per line.
std::string Zbar(const std::filesystem::path& png) {
    std::string out;
    if (FILE* f = popen(("zbarimg --quiet '" + png.string() + "' 2>/dev/null").c_str(), "r")) {
        char buf[512];
        std::size_t n;
        while ((n = fread(buf, 1, sizeof buf, f)) > 0)
            out.append(buf, n);
        pclose(f);
    }
    return out;
}

class StockPrintsTest : public storeroom::testing::StoreroomTest {
protected:
    std::unique_ptr<vcl::TForm> form;
    Tfr_TCONT* tree = nullptr;
    std::string c;

    void SetUp() override {
        StoreroomTest::SetUp();
        c = std::string("'") + kClinic + "'";
        Exec("exec dbo.prsys_admin_stock_save_period_data '20260101 00:00:00', '20261231 23:59:59'");
        Exec("insert into dbo.AA_D_POSTAVLIST (ID_POSTAV, N_POSTAV, INN, idglobal_Clinic) values "
             "(1, N'ООО \"Медснаб\"', N'7701234567', " +
             c + ")");
        Exec("insert into dbo.AA_D_EDISMLIST (ID_E, N_EDISM, ID_PARENTE, KT) values (901, N'шт', null, 1)");
        Exec(
            "insert into dbo.SVC_MATERIALS (ID_SVC_MATERIALS, ID_SVC_MATERIALS_P, Kind, NameMaterial) values "
            "(9001, null, 1, N'Бинт'), (9002, null, 1, N'Шприц O''Neil'), (9003, null, 1, N'Вата')");
        // stock 2: a receipt from a supplier with three lines, and one document of each other kind
        Exec("insert into dbo.AA_D_STOCKDOCUMS (DOCUM_CODE, gl_ID_DOCUM, idglobal_clinic, DT, NB, TYPE_DOC, "
             "SUBTYPE_DOC, ID_PSTOCK, TAG_STOCK, TAG_POSTAV, SOST_DOCUM) values "
             "(N'П-1', '{0F8FAD5B-D9CB-469F-A165-70867728950E}', " +
             c +
             ", '20261210 10:00:00', N'Пр-П-1', 1, 1, 2, null, 1, 0), "
             "(N'ВП-2', newid(), " +
             c +
             ", '20261211 10:00:00', N'ВП-2', 1, 2, 2, null, null, 0), "
             "(N'К-5', newid(), " +
             c +
             ", '20261212 10:00:00', N'Кл-К-5', 2, 5, 2, null, null, 0), "
             "(N'РП-6', newid(), " +
             c +
             ", '20261213 10:00:00', N'РП-6', 2, 6, 2, 3, null, 0), "
             "(N'С-7', newid(), " +
             c + ", '20261214 10:00:00', N'С-7', 2, 7, 2, null, null, 0)");
        Exec("insert into dbo.AA_D_MATERDOCUMS (ID_POSITION_P, ID_DOCUM, DOCUM_CODE, ID_SVC_MATERIALS, "
             "ID_EDISM, COUNTS, "
             "ID_PPP, ID_PSTOCK, REST, PRICE_INPUT, price_output, COUNTLABELS, idglobal_clinic) "
             "select 0, ID_DOCUM, DOCUM_CODE, 9001, 901, 5, 0, 2, 5, 10, 15, 5, " +
             c + " from dbo.AA_D_STOCKDOCUMS where DOCUM_CODE=N'П-1'");
        Exec("insert into dbo.AA_D_MATERDOCUMS (ID_POSITION_P, ID_DOCUM, DOCUM_CODE, ID_SVC_MATERIALS, "
             "ID_EDISM, COUNTS, "
             "ID_PPP, ID_PSTOCK, REST, PRICE_INPUT, price_output, COUNTLABELS, idglobal_clinic) "
             "select 0, ID_DOCUM, DOCUM_CODE, 9002, null, 2, 0, 2, 2, 4.5, null, 1, " +
             c + " from dbo.AA_D_STOCKDOCUMS where DOCUM_CODE=N'П-1'");
        Exec("insert into dbo.AA_D_MATERDOCUMS (ID_POSITION_P, ID_DOCUM, DOCUM_CODE, ID_SVC_MATERIALS, "
             "ID_EDISM, COUNTS, "
             "ID_PPP, ID_PSTOCK, REST, PRICE_INPUT, price_output, COUNTLABELS, idglobal_clinic) "
             "select 0, ID_DOCUM, DOCUM_CODE, 9003, 901, 7, 0, 2, 7, 1, 2, 0, " +
             c + " from dbo.AA_D_STOCKDOCUMS where DOCUM_CODE=N'П-1'");
        form = std::make_unique<vcl::TForm>(nullptr);
        form->SetBounds(0, 0, 1280, 760);
        tree = new Tfr_TCONT(form.get());
        tree->Login = "admin";
        tree->SetServer(&connection);
        tree->TreeLoading = true;
        tree->DoctorId = 42;
        tree->OwnClinic = kClinic;
    }
    void TearDown() override {
        form.reset();
        StoreroomTest::TearDown();
    }
    Tfr_SeeGrido& Grid() { return tree->Grid(); }
    void Choose(const std::string& stock, int kind) {
        vcl::TTreeNode* node = nullptr;
        for (auto* n = tree->Tree().Items().GetFirstNode(); n; n = n->GetNext())
            if (n->Text().rfind(stock, 0) == 0) node = n;
        ASSERT_TRUE(node) << stock;
        tree->Tree().SetSelected(node);
        tree->ChooseKind(tree->ItemOfKind(kind));
    }
    // The grid of a kind of the main stock, on its first row.
    void Open(int kind, vcl::TDialogScript& script) {
        script.SetAcceptPlainMessages(true);
        tree->LOAD_DATA_OF_STOCKS();
        Choose("Основной склад", kind);
        ASSERT_TRUE(Grid().clListDocums->Active());
        Grid().clListDocums->First();
    }
    std::string Id(const std::string& docum) {
        return Select("select ID_POSITION from dbo.AA_D_MATERDOCUMS where DOCUM_CODE=N'" + docum +
                          "' order by ID_POSITION",
                      {"ID_POSITION"})
            .front();
    }
};

// Each kind asks its question and prints through printkit with its code and the row's document code; a
// receipt chooses its price variant first; a cancel prints nothing, and an empty grid asks nothing.
TEST_F(StockPrintsTest, EachKindPrintsThroughPrintkitWithItsCode) {
    Install(PRINTKIT_FILE, "printkit");
    const struct {
        int kind;
        const char* question;
        const char* code;
        int printCode;
    } cases[] = {
        {2, "Печать документа, поступление от внутренних перемещений!", "ВП-2", 50200},
        {5, "Печать расходного документа на клиента !", "К-5", 50500},
        {6, "Печать расходного документа на внутреннее перемещение !", "РП-6", 50600},
        {7, "Печать расходного документа на списание по причине !", "С-7", 50700},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.kind);
        vcl::TDialogScript script;
        Open(k.kind, script);
        ASSERT_EQ(Grid().clListDocums->FieldByName("DOCUM_CODE").AsString(), k.code);
        script.Answer(k.question, vcl::mrCancel);
        Grid().BtnPrintDoc->Click();
        EXPECT_EQ(Log("printkit"), "");
        script.Answer(k.question, vcl::mrOk);
        Grid().N4->Click();
        // the code goes as Windows-1251 text
        EXPECT_EQ(Log("printkit"), rtl::Utf8ToCp1251(std::string("PrintDocumFromStock|") + k.code + "|" +
                                                     std::to_string(k.printCode) + "|1\n"));
        EXPECT_EQ(storeroom::PrintkitCodeOf(k.kind), k.printCode);
        EXPECT_EQ(script.Problems(), "");
        std::filesystem::remove(os::DataRoot() / "printkit.log");
    }

    // a receipt: "Вариант печати" with the input prices chosen by default
    vcl::TDialogScript script;
    Open(1, script);
    int shown = 0;
    script.OnModal("frmVariantPrices", [&](vcl::TCustomForm& f) {
        ++shown;
        auto* variants = dynamic_cast<storeroom::Tfr_checkVariantPrices*>(f.Components(0));
        ASSERT_TRUE(variants);
        EXPECT_EQ(variants->rgVariant->Caption(), "Вариант печати");
        EXPECT_EQ(variants->Variant(), 0);
        EXPECT_EQ(f.ClientWidth(), 260 + 10) << "the designed frame's size + 10 and 20";
        EXPECT_EQ(f.ClientHeight(), 132 + 20);
        variants->btnPrint->Click();
    });
    Grid().N6->Click();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(Log("printkit"), rtl::Utf8ToCp1251("PrintDocumFromStock|П-1|50100|1\n"));
    script.OnModal("frmVariantPrices", [&](vcl::TCustomForm& f) {
        ++shown;
        dynamic_cast<storeroom::Tfr_checkVariantPrices*>(f.Components(0))->btnCancel->Click();
    });
    Grid().BtnPrintDoc->Click();
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(Log("printkit"), rtl::Utf8ToCp1251("PrintDocumFromStock|П-1|50100|1\n"));

    // an empty grid: nothing asked, nothing printed
    Grid().clListDocums->EmptyDataSet();
    Grid().BtnPrintDoc->Click();
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(script.Problems(), "");
}

// An inventory prints its list at once while it is not posted, after the question once it is.
TEST_F(StockPrintsTest, APostedInventoryAsksBeforeItsListPrints) {
    Exec("insert into dbo.AA_D_INVENTAR (idinventar, idglobal_clinic, idStock, dtinvent, st_inventar) values "
         "(newid(), " +
         c + ", 2, '20261215 10:00:00', 1)");
    vcl::TDialogScript script;
    Open(10, script);
    ASSERT_EQ(Grid().clListDocums->RecordCount(), 1);
    script.Answer("Печать ИНВЕНТАРИЗАЦИОННОЙ ОПИСИ !", vcl::mrCancel);
    Grid().BtnPrintDoc->Click();
    EXPECT_EQ(script.Problems(), "");
    Exec("update dbo.AA_D_INVENTAR set st_inventar=0");
    Choose("Основной склад", 10);
    Grid().BtnPrintDoc->Click(); // not posted: no question
    EXPECT_EQ(script.Problems(), "");
}

// Without printkit the print says so and prints nothing.
TEST_F(StockPrintsTest, WithoutPrintkitThePrintSaysSo) {
    vcl::TDialogScript script;
    Open(7, script);
    script.Answer("Печать расходного документа на списание по причине !", vcl::mrOk);
    script.Answer("Библиотека printkit.dll не найдена!.", vcl::mrOk);
    Grid().BtnPrintDoc->Click();
    EXPECT_EQ(script.Problems(), "");
}

// The sale-price variant posts "stock.document.print" on "/rpc" of the payment-link service through the
// print window's page frame: the request byte for byte, the global id without braces; the service's page
// shows the document. A row without a global id posts nothing.
TEST_F(StockPrintsTest, TheWebPrintRequestOnARecordingPeer) {
    outside::TClinicWebService peer;
    peer.SetDatabase((os::MapPath("C:\\CORVALT\\DATA") / "clinic.db").string());
    Exec(
        "insert into dbo.sys_service_connections (service_code, UrlApi, ApiKey) values ('kiosk_weblink', N'" +
        peer.Url("") + "', N'link-key')");
    vcl::TDialogScript script;
    Open(1, script);
    auto salePrices = [&] {
        script.OnModal("frmVariantPrices", [&](vcl::TCustomForm& f) {
            auto* variants = dynamic_cast<storeroom::Tfr_checkVariantPrices*>(f.Components(0));
            variants->rgVariant->SetItemIndex(1);
            variants->btnPrint->Click();
        });
    };
    salePrices();
    Grid().BtnPrintDoc->Click();
    ASSERT_TRUE(Grid().PrintWeb);
    ASSERT_TRUE(Grid().PrintWeb->WebChromium->WaitForLoad(10000));
    ASSERT_EQ(peer.RequestCount(), 1u);
    const auto sent = peer.Requests().back();
    const auto call = peer.CallsTo("/rpc").back();
    EXPECT_EQ(sent.Method, "POST");
    EXPECT_EQ(sent.Target, "/rpc");
    EXPECT_EQ(sent.Header("Authorization"), "link-key");
    ASSERT_EQ(call.RpcId.size(), 36u) << "a new id without braces";
    EXPECT_EQ(sent.Body,
              "{\r\n\"jsonrpc\": \"2.0\",\r\n\"method\": \"stock.document.print\",\r\n"
              "\"params\": {\"gl-iddocum\" : \"0F8FAD5B-D9CB-469F-A165-70867728950E\"},\r\n\"id\": \"" +
                  call.RpcId + "\"\r\n}\r\n");
    EXPECT_EQ(Grid().PrintForm->FormStyle(), vcl::fsStayOnTop);
    const std::string page = Grid().PrintWeb->WebChromium->MainFrameSource();
    EXPECT_NE(page.find("Документ № Пр-П-1 от 10.12.2026"), std::string::npos) << page;
    EXPECT_NE(page.find("<p id=\"stock-document-lines\">3</p>"), std::string::npos) << page;

    // no global id: nothing posted
    Exec("update dbo.AA_D_STOCKDOCUMS set gl_ID_DOCUM=null where DOCUM_CODE=N'П-1'");
    Choose("Основной склад", 1);
    salePrices();
    Grid().BtnPrintDoc->Click();
    EXPECT_EQ(peer.RequestCount(), 1u);
    EXPECT_EQ(script.Problems(), "");
}

// "В отпускных ценах категории с указанием маржи" shows the database's page of the document: its lines
// with the input and sale prices and the margin; a line without a sale price has no margin.
TEST_F(StockPrintsTest, TheHtmlPrintShowsTheDocumentsPage) {
    vcl::TDialogScript script;
    Open(1, script);
    Grid().N7->Click();
    ASSERT_TRUE(Grid().PrintWeb);
    const std::string html = Grid().PrintWeb->HtmlLines().Text();
    EXPECT_NE(html.find("<h2>Документ № Пр-П-1 от 10.12.2026</h2>"), std::string::npos) << html;
    EXPECT_NE(html.find("<tr><td>Бинт</td><td>шт</td><td>5.0000</td><td>10.0000</td><td>15.0000</"
                        "td><td>5.0000</td></tr>"),
              std::string::npos)
        << html;
    EXPECT_NE(
        html.find(
            "<tr><td>Шприц O&apos;Neil</td><td></td><td>2.0000</td><td>4.5000</td><td></td><td></td></tr>"),
        std::string::npos)
        << html;
    EXPECT_TRUE(Grid().PrintForm->Visible());
    EXPECT_EQ(script.Problems(), "");
}

// The labels by their display list: four columns of 179 x 80 pixels, as many labels as a position asks
// (none for 0), each with the branch's requisites, the Code 128 (set A) picture of the position id, the
// id and the text; the rows are keyed by the print and taken away after it, another print's rows stay.
TEST_F(StockPrintsTest, TheLabelsByTheirDisplayList) {
    Exec("insert into dbo.listfilials (idfilial, namefilial, rekprint) values (3, N'Филиал', N'ООО \"Вет\" "
         "ИНН 77')");
    {
        os::TRegistry registry(os::HKEY_LOCAL_MACHINE);
        registry.OpenKey("\\SOFTWARE\\CORVALT\\MAIN", true);
        registry.WriteInteger("IDF", 3);
    }
    Exec("insert into dbo._TEMP_NAKL (IDCOD, COUNTLABELS, NMAT, IM, IDPRINT) values (77, 1, N'чужая', null, "
         "newid())");
    std::vector<print::TQRPreparedReport> previews;
    std::vector<std::string> titles;
    auto previous = print::SetReportPreviewHandler([&](print::TQRPreview& p, const std::string& title) {
        previews.push_back(p.Report());
        titles.push_back(title);
    });
    vcl::TDialogScript script;
    Open(1, script);
    Grid().BtnStrihCode->Click();
    print::SetReportPreviewHandler(previous);
    ASSERT_EQ(previews.size(), 1u);
    EXPECT_EQ(titles[0], "Наклейки для материалов");
    const auto& report = previews[0];
    const std::string bandage = Id("П-1");
    const std::string syringe = std::to_string(std::stoi(bandage) + 1);
    std::vector<const print::TQRPlacement*> texts, ids, pictures, tops;
    for (const auto& p : report.Placements) {
        if (p.Name == "QRDBTextNMAT") texts.push_back(&p);
        if (p.Name == "QRDBTextIDCOD") ids.push_back(&p);
        if (p.Name == "QRDBImage1") pictures.push_back(&p);
        if (p.Name == "QRLabelRek") tops.push_back(&p);
        EXPECT_NE(p.Name, "asBarcode1") << "the working barcode never prints";
    }
    ASSERT_EQ(texts.size(), 6u);
    ASSERT_EQ(ids.size(), 6u);
    ASSERT_EQ(pictures.size(), 6u);
    ASSERT_EQ(tops.size(), 6u);
    const double width = print::PixelsToMm(179), height = print::PixelsToMm(80);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(tops[i]->Left, 10 + (i % 4) * (190 / 4.0), 1e-6) << "four columns on the page";
        EXPECT_NEAR(tops[i]->Width, width, 1e-6) << "179 pixels wide";
        EXPECT_NEAR(tops[i]->Top, tops[0]->Top + (i / 4) * height, 1e-6) << "80 pixels high";
        EXPECT_LE(texts[i]->Top + texts[i]->Height, tops[i]->Top + height);
    }
    // the labels' texts and ids as the display list draws them
    std::vector<std::string> drawn;
    for (const auto& op : report.Pages[0])
        if (op.Kind == vcl::TDrawKind::Text || op.Kind == vcl::TDrawKind::DrawText) {
            std::string t = op.Text;
            for (const auto& line : op.Lines)
                t += line;
            if (!t.empty()) drawn.push_back(t);
        }
    auto countOf = [&](const std::string& text) { return std::count(drawn.begin(), drawn.end(), text); };
    EXPECT_EQ(countOf("Бинт-шт 5( 5)"), 5);
    EXPECT_EQ(countOf("Шприц O'Neil 2( 1)"), 1) << "no unit: no \"-\" part";
    EXPECT_EQ(countOf(bandage), 5);
    EXPECT_EQ(countOf(syringe), 1);
    EXPECT_EQ(countOf("ООО \"Вет\" ИНН 77"), 6);
    EXPECT_EQ(countOf("Вата-шт 7( 0)"), 0) << "no labels asked";
    EXPECT_EQ(Select("select NMAT from dbo._TEMP_NAKL", {"NMAT"}), std::vector<std::string>{"чужая"});

    // each picture is the Code 128 set A symbol of its position id: decoded from the page
    if (std::system("command -v zbarimg >/dev/null 2>&1") != 0) GTEST_SKIP() << "zbarimg is not installed";
    const auto png = root / "labels.png";
    report.ExportToPng(0, png.string(), 300);
    const std::string read = Zbar(png);
    EXPECT_NE(read.find("CODE-128:" + bandage), std::string::npos) << read;
    EXPECT_NE(read.find("CODE-128:" + syringe), std::string::npos) << read;
    EXPECT_EQ(script.Problems(), "");
}

// The label rows and their pictures: the working barcode's Code 128 set A symbol of the id; a missing key
// leaves the top line as it was, a branch without a row empties it.
TEST_F(StockPrintsTest, TheLabelRowsAndTheTopLine) {
    os::TRegistry registry(os::HKEY_LOCAL_MACHINE);
    registry.DeleteKey("\\SOFTWARE\\CORVALT\\MAIN");
    storeroom::TQRShtrihCode labels(nullptr);
    labels.SetRemoteServer(&connection);
    labels.DocumentCode = "П-1";
    labels.ClinicId = kClinic;
    labels.TopLine().SetCaption("до");
    labels.LoadLabels();
    EXPECT_EQ(labels.TopLine().Caption(), "до");
    ASSERT_EQ(labels.qLabels().RecordCount(), 6);
    auto& rows = labels.qLabels();
    rows.First();
    EXPECT_EQ(rows.FieldByName("IDCOD").AsString(), Id("П-1"));
    EXPECT_EQ(rows.FieldByName("COUNTLABELS").AsInteger(), 5);
    const auto symbol = print::EncodeBarcode(print::TBarcodeKind::Code128A, Id("П-1"));
    print::TQRBarcode same(nullptr);
    same.SetKind(print::TBarcodeKind::Code128A);
    same.SetModuleWidth(print::PixelsToMm(1));
    same.SetShowText(false);
    same.SetBounds(0, 0, print::PixelsToMm(symbol.Columns), print::PixelsToMm(25));
    same.SetText(Id("П-1"));
    vcl::TPicture expected;
    same.SaveToPicture(expected, 96);
    EXPECT_EQ(rows.FieldByName("IM").AsBytes(), expected.SaveToBytes());
    labels.RemoveWorkingBarcode();
    EXPECT_EQ(labels.WorkingBarcode(), nullptr);

    registry.OpenKey("\\SOFTWARE\\CORVALT\\MAIN", true);
    registry.WriteInteger("IDF", 99);
    storeroom::TQRShtrihCode none(nullptr);
    none.SetRemoteServer(&connection);
    none.DocumentCode = "П-1";
    none.TopLine().SetCaption("до");
    none.LoadHeader();
    EXPECT_EQ(none.TopLine().Caption(), "");
}

// The summaries run on a provider the stock server makes by MakeBIGProvider: the whole period, and a
// range from the start of its first day to the day's end of its last; the server's errors are raised.
TEST_F(StockPrintsTest, TheMovementSummaries) {
    vcl::TDialogScript script;
    Open(1, script);
    connection.proxy->calls.clear();
    Grid().N1->Click();
    EXPECT_EQ(connection.proxy->CountOf("MakeBIGProvider"), 1);
    EXPECT_EQ(Select("select ID_SVC_MATERIALS, COUNT_IN, COUNT_OUT from dbo.AA_F_STOCKMOOVE_DAYS where "
                     "DT='20261210' order by ID_SVC_MATERIALS",
                     {"ID_SVC_MATERIALS", "COUNT_IN", "COUNT_OUT"}),
              (std::vector<std::string>{"9001|5|0", "9002|2|0", "9003|7|0"}));

    Exec("delete from dbo.AA_F_STOCKMOOVE_DAYS");
    script.OnModal("Tfrm_Calendar1", [&](vcl::TCustomForm& f) {
        auto& dialog = dynamic_cast<common::Tfrm_Calendar1&>(f);
        EXPECT_EQ(rtl::DateOf(dialog.deBegin->Date()), rtl::EncodeDate(2026, 12, 17)) << "today";
        dialog.deBegin->SetDate(rtl::EncodeDate(2026, 12, 10));
        dialog.deEnd->SetDate(rtl::EncodeDate(2026, 12, 10));
        f.SetModalResult(vcl::mrOk);
    });
    Grid().N3->Click();
    EXPECT_EQ(connection.proxy->CountOf("MakeBIGProvider"), 2);
    EXPECT_EQ(Select("select count(*) as n from dbo.AA_F_STOCKMOOVE_DAYS", {"n"}),
              std::vector<std::string>{"3"});
    EXPECT_EQ(storeroom::RangeSummaryBatch(rtl::EncodeDate(2026, 12, 10), rtl::EncodeDate(2026, 12, 11)),
              "set nocount on;\r\nexec dbo.pr_Calc_DTBEG_DTEND_stock_materials_moove '20261210 00:00:00',"
              "'20261211 23:59:59.996';");
    // the server's refusal is raised
    script.OnModal("Tfrm_Calendar1", [&](vcl::TCustomForm& f) {
        auto& dialog = dynamic_cast<common::Tfrm_Calendar1&>(f);
        dialog.deBegin->SetDate(rtl::EncodeDate(2026, 12, 11));
        dialog.deEnd->SetDate(rtl::EncodeDate(2026, 12, 1));
        f.SetModalResult(vcl::mrOk);
    });
    auto c = Grid().PrintContext();
    EXPECT_THROW(storeroom::CalcRangeSummary(c), rtl::Exception);
    EXPECT_EQ(script.Problems(), "");
}

// The document and the stock's rests as XML files, named as chosen + ".xml"; texts escaped.
TEST_F(StockPrintsTest, TheXmlExportsWriteTheirFiles) {
    vcl::TDialogScript script;
    Open(1, script);
    script.AnswerFiles({"C:\\CORVALT\\DATA\\nakl"}, "Экспорт накладной в XML");
    Grid().RzToolButton5->Click();
    const std::string xml = ReadBytes(os::MapPath("C:\\CORVALT\\DATA\\nakl.xml"));
    EXPECT_EQ(
        xml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?><stockdocument docum_code=\"П-1\" nb=\"Пр-П-1\" "
                  "dt=\"10.12.2026\" type_doc=\"1\" subtype_doc=\"1\" supplier=\"ООО &quot;Медснаб&quot;\" "
                  "inn=\"7701234567\"",
                  0),
        0u)
        << xml;
    EXPECT_NE(
        xml.find("<line n=\"2\" name=\"Шприц O&apos;Neil\" unit=\"\" count=\"2.0000\" price=\"4.5000\""),
        std::string::npos)
        << xml;
    EXPECT_EQ(xml.substr(xml.size() - 16), "</stockdocument>");

    // the rests: asked first; No writes nothing
    script.Answer("Выгрузит все остатки склада?", vcl::mrNo);
    Grid().rcgjhndctjcnfnrjd1->Click();
    script.Answer("Выгрузит все остатки склада?", vcl::mrYes);
    script.AnswerFiles({"C:\\CORVALT\\DATA\\rests"});
    Grid().rcgjhndctjcnfnrjd1->Click();
    const std::string rests = ReadBytes(os::MapPath("C:\\CORVALT\\DATA\\rests.xml"));
    EXPECT_NE(rests.find("<rests idstock=\"2\""), std::string::npos) << rests;
    EXPECT_NE(rests.find("name=\"Бинт\" unit=\"шт\" count=\"5.0000\" price=\"10.0000\""), std::string::npos)
        << rests;
    EXPECT_NE(rests.find("name=\"Вата\""), std::string::npos);
    EXPECT_EQ(script.Problems(), "");
}

// The own exchange file the grid writes is what the e-invoice import's mode 1 reads: the header and the
// lines staged as the other layouts stage theirs; a file with a DOCTYPE, a bad number or a duplicate line
// stages nothing.
TEST_F(StockPrintsTest, TheImportsOwnModeReadsTheExportedDocument) {
    vcl::TDialogScript script;
    Open(1, script);
    script.AnswerFiles({"C:\\CORVALT\\DATA\\own"}, "Экспорт накладной в XML");
    Grid().RzToolButton5->Click();
    storeroom::Tfr_xml_nakladn import(nullptr);
    import.SetServer(&connection);
    import.IdGlobalClinic = kClinic;
    import.IdStock = 2;
    import.LoadMode = 1;
    import.Reader->SetLogFileName("");
    script.AnswerFiles({"C:\\CORVALT\\DATA\\own.xml"});
    import.LoadFromFile();
    EXPECT_EQ(import.lbStatus->Caption().rfind("Ошибок:", 0), 0u) << import.lbStatus->Caption();
    EXPECT_EQ(Select("select NomberDocument, NamePostav, InnPostav, dtDocument from dbo.tmp_xmlDocument",
                     {"NomberDocument", "NamePostav", "InnPostav", "dtDocument"}),
              std::vector<std::string>{"Пр-П-1|ООО \"Медснаб\"|7701234567|10.12.2026"});
    EXPECT_EQ(Select("select idPosition, NameMaterial, NameEdism, CountCnt, PriceMat from "
                     "dbo.tmp_xmlDocumentMaterials "
                     "order by idPosition",
                     {"idPosition", "NameMaterial", "NameEdism", "CountCnt", "PriceMat"}),
              (std::vector<std::string>{"1|Бинт|шт|5|10", "2|Шприц O'Neil||2|4.5", "3|Вата|шт|7|1"}));
    EXPECT_EQ(import.clDatSee->RecordCount(), 3);

    const struct {
        const char* name;
        const char* text;
    } bad[] = {
        {"doctype", "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY e \"e\">]><stockdocument nb=\"1\" "
                    "dt=\"01.12.2026\"/>"},
        {"other root", "<Файл/>"},
        {"bad count",
         "<stockdocument nb=\"1\" dt=\"01.12.2026\"><line n=\"1\" name=\"a\" count=\"x\"/></stockdocument>"},
        {"bad date", "<stockdocument nb=\"1\" dt=\"32.12.2026\"/>"},
        {"duplicate", "<stockdocument nb=\"1\" dt=\"01.12.2026\"><line n=\"1\" name=\"a\" count=\"1\"/>"
                      "<line n=\"1\" name=\"b\" count=\"1\"/></stockdocument>"},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.name);
        std::ofstream(os::MapPath("C:\\CORVALT\\DATA\\bad.xml"), std::ios::binary) << b.text;
        script.AnswerFiles({"C:\\CORVALT\\DATA\\bad.xml"});
        import.LoadFromFile();
        ASSERT_FALSE(import.Reader->LastError.empty());
        EXPECT_EQ(script.Texts().back(), import.Reader->LastError) << "the reader's error in a box";
    }
    EXPECT_EQ(Select("select count(*) n from dbo.tmp_xmlDocument", {"n"}), std::vector<std::string>{"1"});
    // a count between whole numbers goes to the nearest, halves to the even one
    EXPECT_TRUE(
        import.Reader->ReadOwnFormat("<stockdocument nb=\"1\" dt=\"01.12.2026\"><line n=\"1\" count=\"2.5\"/>"
                                     "<line n=\"2\" count=\"3.5\"/></stockdocument>"));
    auto& p = *import.Reader->Positions;
    p.First();
    EXPECT_EQ(p.FieldByName("CountCnt").AsInteger(), 2);
    p.Next();
    EXPECT_EQ(p.FieldByName("CountCnt").AsInteger(), 4);

    // mutated files give a parse or the reader's error, never an escaping exception (seeded, bounded)
    const std::string exported = ReadBytes(os::MapPath("C:\\CORVALT\\DATA\\own.xml"));
    const std::vector<std::string> tokens = {"<",
                                             ">",
                                             "\"",
                                             "&",
                                             "&#0;",
                                             "<!DOCTYPE a>",
                                             "<line n=\"1\"/>",
                                             "count=\"1e308\"",
                                             "count=\"NaN\"",
                                             "dt=\"\"",
                                             std::string(1, '\0')};
    std::mt19937 random(20261217);
    storeroom::Tmk_1CXMLClass reader(nullptr); // without the screen's log view
    reader.SetLogFileName("");
    int parsed = 0;
    for (int run = 0; run < 1500; ++run) {
        std::string text = exported;
        for (int i = 0, n = 1 + static_cast<int>(random() % 5); i < n; ++i) {
            const std::size_t at = text.empty() ? 0 : random() % text.size();
            switch (random() % 4) {
            case 0:
                if (!text.empty()) text[at] = static_cast<char>(random());
                break;
            case 1:
                text.erase(at, random() % 30);
                break;
            case 2:
                text.insert(at, tokens[random() % tokens.size()]);
                break;
            case 3:
                text.resize(at);
                break;
            }
        }
        bool loaded = false;
        EXPECT_NO_THROW(loaded = reader.ReadOwnFormat(text));
        if (loaded)
            ++parsed;
        else
            EXPECT_FALSE(reader.LastError.empty());
    }
    EXPECT_GT(parsed, 0);
    EXPECT_EQ(script.Problems(), "");
}

// The receipts' export read back from the file: the titles joined by ";", a line a receipt line in
// Windows-1251 with CR LF, the period to the day's end of its last day, the batch executed twice; a
// period without receipts writes the header alone; a cancelled period writes nothing.
TEST_F(StockPrintsTest, TheReceiptsCsvReadBackFromTheFile) {
    Exec("update dbo.AA_D_STOCKDOCUMS set DT='20261231 23:59:59.000' where DOCUM_CODE=N'П-1'");
    vcl::TDialogScript script;
    Open(5, script);
    auto period = [&](rtl::TDateTime from, rtl::TDateTime to) {
        script.OnModal("Tfrm_Calendar1", [=](vcl::TCustomForm& f) {
            auto& dialog = dynamic_cast<common::Tfrm_Calendar1&>(f);
            EXPECT_EQ(rtl::DateOf(dialog.deBegin->Date()), rtl::EncodeDate(2026, 12, 1));
            EXPECT_EQ(rtl::DateOf(dialog.deEnd->Date()), rtl::EncodeDate(2026, 12, 31));
            dialog.deBegin->SetDate(from);
            dialog.deEnd->SetDate(to);
            f.SetModalResult(vcl::mrOk);
        });
    };
    const std::string header = "Дата;Номер;Поставщик;ИНН;Материал;Ед. изм.;Количество;Цена;Сумма";
    period(rtl::EncodeDate(2026, 12, 1), rtl::EncodeDate(2026, 12, 31));
    script.AnswerFiles({"C:\\CORVALT\\DATA\\receipts.csv"}, "Сохранение файла");
    connection.proxy->commandTexts.clear();
    Grid().N9->Click();
    EXPECT_EQ(ReadBytes(os::MapPath("C:\\CORVALT\\DATA\\receipts.csv")),
              rtl::Utf8ToCp1251(header + "\r\n" +
                                "31.12.2026;Пр-П-1;ООО \"Медснаб\";7701234567;Бинт;шт;5;10;50;\r\n"
                                "31.12.2026;Пр-П-1;ООО \"Медснаб\";7701234567;Шприц O'Neil;;2;4.5;9;\r\n"
                                "31.12.2026;Пр-П-1;ООО \"Медснаб\";7701234567;Вата;шт;7;1;7;\r\n"));
    int runs = 0;
    for (const auto& text : connection.proxy->commandTexts)
        if (text.find("prsys_ExportFo1C_Materials") != std::string::npos) {
            ++runs;
            EXPECT_NE(text.find("set @dtend='20261231 23:59:59.996';"), std::string::npos) << text;
        }
    EXPECT_EQ(runs, 2) << "read, then executed once more";
    EXPECT_FALSE(Grid().ProgressBar1->Visible());

    // no receipts in the period: the header alone
    period(rtl::EncodeDate(2026, 11, 1), rtl::EncodeDate(2026, 11, 30));
    script.AnswerFiles({"C:\\CORVALT\\DATA\\empty.csv"}, "Сохранение файла");
    Grid().N9->Click();
    EXPECT_EQ(ReadBytes(os::MapPath("C:\\CORVALT\\DATA\\empty.csv")), rtl::Utf8ToCp1251(header + "\r\n"));

    // a cancelled period: nothing written, no dialog
    script.OnModal("Tfrm_Calendar1", [](vcl::TCustomForm& f) { f.SetModalResult(vcl::mrCancel); });
    Grid().N9->Click();
    EXPECT_EQ(script.Problems(), "");
}

// The join rules of a line: a named field adds its text and ";", a field the row lacks adds nothing, an
// unnamed column adds ";" unless it is the last.
TEST_F(StockPrintsTest, TheJoinRulesOfALine) {
    data::TClientDataSet row;
    row.FieldDefs().Add("A", data::TFieldType::ftString, 20);
    row.FieldDefs().Add("B", data::TFieldType::ftString, 20);
    row.CreateDataSet();
    row.Append();
    row.FieldByName("A").SetAsString("1");
    row.FieldByName("B").SetAsString("2");
    row.Post();
    const struct {
        std::vector<std::string> fields;
        const char* line;
    } cases[] = {
        {{"A", "B"}, "1;2;"},      {{"A", "", "B"}, "1;;2;"}, {{"A", "B", ""}, "1;2;"},
        {{"A", "X", "B"}, "1;2;"}, {{"", ""}, ";"},
    };
    for (const auto& k : cases) {
        std::vector<storeroom::TExportField> fields;
        for (const auto& f : k.fields)
            fields.push_back({"t", f});
        EXPECT_EQ(storeroom::ReceiptsLine(row, fields), k.line);
    }
}

// The screens of other libraries the grid opens: the list of loaded XML files, the delivery note's export
// (asked first) for the stock clinic and the document, the terminal frame in its panel once hidden.
TEST_F(StockPrintsTest, TheScreensOfOtherLibraries) {
    std::vector<std::string> made;
    const char* keys[] = {"Tmk_xmlDataListFiles", "Tfr_SeePOstavCheck", "Tfr_use_TSD"};
    std::vector<common::TFrameMaker> saved;
    for (const char* key : keys) {
        saved.push_back(common::FindFrameMaker("storeroom", key));
        common::RegisterFrameMaker("storeroom", key,
                                   [&made, key](vcl::TWinControl& parent, const common::TFrameContext& x) {
                                       made.push_back(std::string(key) + "|" + x.TableKey + "|" + x.Title +
                                                      "|" + std::to_string(x.RunCode) + "|" +
                                                      (x.Server ? "server" : "none"));
                                       auto* panel = new vcl::TPanel(&parent);
                                       panel->SetParent(&parent);
                                       return static_cast<vcl::TControl*>(panel);
                                   });
    }
    vcl::TDialogScript script;
    Open(1, script);
    std::vector<std::string> captions;
    auto close = [&] {
        script.OnModal("TForm", [&](vcl::TCustomForm& f) {
            captions.push_back(f.Caption());
            f.SetModalResult(vcl::mrOk);
        });
    };
    close();
    Grid().N13->Click();
    script.Answer("Выгрузить в Торг-12 ?", vcl::mrNo);
    Grid().RzToolButton8->Click();
    script.Answer("Выгрузить в Торг-12 ?", vcl::mrYes);
    close();
    Grid().RzToolButton8->Click();
    Grid().RzToolButton7->Click();
    ASSERT_TRUE(Grid().TerminalPanel);
    EXPECT_TRUE(Grid().TerminalPanel->Visible());
    Grid().RzToolButton7->Click(); // shown already: nothing made again
    Grid().TerminalPanel->SetVisible(false);
    Grid().RzToolButton7->Click();
    // the terminal frame takes the stock and its caption as the grid was given them
    const std::string terminal = std::string("Tfr_use_TSD|") + kClinic + "|Основной склад - Клиника на Садовой|2|server";
    EXPECT_EQ(made, (std::vector<std::string>{"Tmk_xmlDataListFiles|||2|server",
                                              std::string("Tfr_SeePOstavCheck|") + kClinic + "|П-1|0|server",
                                              terminal, terminal}));
    EXPECT_EQ(captions, (std::vector<std::string>{"Универсальный формат", "Выгрузка в ТОРГ-12"}));
    int frames = 0;
    for (int i = 0; i < Grid().TerminalPanel->ControlCount(); ++i)
        if (Grid().TerminalPanel->Controls(i)->Name() == "TerminalFrame") ++frames;
    EXPECT_EQ(frames, 1) << "the frame made again, the old one freed";
    EXPECT_EQ(script.Problems(), "");
    for (std::size_t i = 0; i < std::size(keys); ++i)
        common::RegisterFrameMaker("storeroom", keys[i], saved[i]);
}

// The price tags of a stock opened across clinics take the clinic's own layout: without one, or with one
// that does not read, the command says so and opens nothing; with one it opens the tags.
TEST_F(StockPrintsTest, ThePriceTagsNeedTheClinicsLayout) {
    vcl::TDialogScript script;
    Exec("insert into dbo.cfgmat_listCategors (idCategor, NameCategor) values (newid(), N'Розница')");
    Open(1, script);
    const std::string copy = "insert into dbo.repl_mk_blobparams (idglobal_clinic, IDPAR, NAMEPAR, blb) select " + c +
                             ", IDPAR, NAMEPAR, blb from dbo.mk_blobparams where IDPAR='CENNIC'";
    const struct {
        const char* what;
        std::string layout;
        const char* message; // or null: the tags open
    } cases[] = {
        {"none", "", "Шаблон ценников не задан"},
        {"empty", copy + "; update dbo.repl_mk_blobparams set blb=null", "Шаблон ценников не задан"},
        {"unreadable", "update dbo.repl_mk_blobparams set blb=0x0102", "Шаблон ценников не читается"},
        {"the clinic's", "delete from dbo.repl_mk_blobparams; " + copy, nullptr},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        if (!k.layout.empty()) Exec(k.layout);
        bool opened = false;
        if (k.message)
            script.Answer(k.message, vcl::mrOk);
        else
            script.OnModal("frmPriceTags", [&](vcl::TCustomForm& f) {
                opened = true;
                f.SetModalResult(vcl::mrCancel);
            });
        Grid().RzToolButton3->Click();
        EXPECT_EQ(opened, k.message == nullptr);
        EXPECT_EQ(script.Problems(), "");
    }
}

// Under the real fonts the price variant and the grid's print commands show their captions whole.
TEST_F(StockPrintsTest, TheScreensKeepTheirCaptionsWhole) {
    vcl::TForm window(nullptr);
    auto* variants = new storeroom::Tfr_checkVariantPrices(&window);
    window.Show();
    EXPECT_EQ(textfit::Describe(textfit::CutCaptions(*variants).cut), "");
    vcl::TDialogScript script;
    Open(1, script);
    form->Show();
    EXPECT_EQ(textfit::Describe(textfit::CutCaptions(Grid()).cut), "");
}

} // namespace
