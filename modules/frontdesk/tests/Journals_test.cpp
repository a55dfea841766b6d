// The reception's journals over the reference database: the batches with their periods, the cell colours
// and pictures on the display list, the sums hidden by element access and left out of the exports, the
// card of an ambulatory row, and the prescription prints byte-exact at the clinic web service's stand-in.

#include "modules/frontdesk/lists/ListMakers.h"
#include "modules/frontdesk/lists/Tmks_Jurnals.h"
#include "modules/frontdesk/tests/FrontdeskFixture.h"

#include "common/foundation/PrintWebForm.h"
#include "common/reception/Tfr_listKartsCATALOG.h"
#include "outside/clinicweb/ClinicWebService.h"

#include "data/TClientDataSet.h"
#include "os/Paths.h"
#include "rtl/Strings.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"
#include "web/Chromium.h"

#include "textfit/TextFit.h"

namespace frontdesk::testing {
namespace {

// Opens three journal frames by their run codes and checks the SQL they build, the rows that come
// back, how those rows look and what a click on them starts. JournalsTest stores a few rows around
// one day, 16 December 2026; a test then makes a frame, sets that day, loads, and moves to a row
// with Locate, because colours, pictures and cards are asked for the current row.
// PrescriptionPrintTest adds a web service that records the posts. Colours are plain numbers with
// red in the lowest byte, so Rgb(255, 199, 198) is 0xC6C7FF.
constexpr unsigned Rgb(unsigned r, unsigned g, unsigned b) {
    return r | (g << 8) | (b << 16);
}

// Keeps alive what the frames only point to: the connection and the image list go into their
// context by address, so both must outlast the form that carries the frames.
class JournalsTest : public FrontdeskTest {
protected:
    void SetUp() override {
        FrontdeskTest::SetUp();
        // Make looks frames up by family and code, so the makers have to be registered before a
        // test asks for one.
        RegisterListMakers();
        form = std::make_unique<vcl::TForm>(nullptr);
        form->SetBounds(0, 0, 1400, 800);
        page = new vcl::TPanel(form.get());
        page->SetParent(form.get());
        page->SetAlign(vcl::alClient);
        images.SetWidth(16);
        images.SetHeight(16);
        // One strip of 1616 by 16 pixels is cut by the list into 101 pictures of 16 pixels,
        // indexes 0 to 100. The tests need the last one: the organisation mark is index 100.
        vcl::TBitmap picture(16 * 101, 16);
        images.Add(picture);
        clinic = work->GetClinicID();
        const std::string c = "'" + clinic + "'";
        // CL-1 owes a single kopeck and is an organisation, CL-2 has a zero balance and is not.
        // The pair puts the debt colour to the test right at its border.
        Exec("insert into dbo.repl_Clients (idglobal_clinic, ID_CLIENT, FAMIL, tel_sot, bnrest, Urist) values (" + c +
             ", 'CL-1', N'Иванов И.И.', N'+7 911', -0.01, 1), (" + c + ", 'CL-2', N'Петров', NULL, 0, 0)");
        Exec("insert into dbo.repl_Pacients (idglobal_clinic, IDKART, ID_CLIENT, SHORTNAME) values (" + c +
             ", 'K-1', 'CL-1', N'Барсик'), (" + c + ", 'K-2', 'CL-2', N'Шарик')");
        // D-1 lies at 23:59:59.997, the last value a SQL Server datetime can hold on that day, and
        // D-3 at the very next one, midnight of the 17th. D-2 is marked deleted but lies inside
        // the day, so it must still be listed.
        Exec("insert into dbo.repl_hh_history_documents (idglobal_clinic, docum_code, HH_DOC_CODE, IDKART, DatDoc, "
             "TDOC, isDell) values "
             "(" + c + ", 'D-1', 'QV', 'K-1', '20261216 23:59:59.997', 5, 0), "
             "(" + c + ", 'D-2', 'EXM', 'K-2', '20261216 10:00', 2, 1), "
             "(" + c + ", 'D-3', 'EXM', 'K-2', '20261217 00:00', 2, 0)");
        // Both documents have services for 100; the bills below make D-1 equal and D-2 differ by
        // 0.01, the smallest difference that must turn a row red.
        Exec("insert into dbo.repl_AA_AA_CLIENT_SERVICE (gl_IND_SERVICES, idglobal_clinic, docum_code, SERVICE_COUNT, "
             "PRICE) values (newid(), " + c + ", 'D-1', 1, 100), (newid(), " + c + ", 'D-2', 1, 100)");
        Exec("insert into dbo.repl_AA_B_BILL (gl_id_bill, idglobal_clinic, docum_code, SUMMA) values (newid(), " + c +
             ", 'D-1', 100), (newid(), " + c + ", 'D-2', 100.01)");
    }
    void TearDown() override {
        // The form goes first: its frames still hold the addresses of the connection and of the
        // image list, and the connection belongs to the base class, which is torn down next.
        form.reset();
        FrontdeskTest::TearDown();
    }
    common::TFrameContext Context(int runCode) {
        common::TFrameContext ctx;
        ctx.Server = &connection;
        ctx.Login = "reg";
        ctx.Password = "pw";
        ctx.RunCode = runCode;
        ctx.Images = &images;
        return ctx;
    }
    // Gives null both for an unknown code and for a frame of another type. The failed expectation
    // does not stop the test, so callers assert the pointer before using it. The context is taken
    // by value: handlers must be set in it before the call.
    template <class T> T* Make(const char* code, common::TFrameContext ctx) {
        auto maker = common::FindFrameMaker(common::kCatalogueFamily, code);
        EXPECT_TRUE(maker);
        return maker ? dynamic_cast<T*>(maker(*page, ctx)) : nullptr;
    }
    // Allows the user (doctor 42) the element of the clinic.
    void Allow(const char* element) {
        // Two rows are written, the element for the clinic and the doctor's right to it. A frame
        // that is already open shows the change after its next LoadData.
        Exec(std::string("insert into dbo.cfg_elements_clinic (element_code, idglobal_Clinic) values ('") + element +
             "', '" + clinic + "')");
        Exec(std::string("insert into dbo.cfg_elements_rights (element_code, idglobal_Clinic, IDDoctor) values ('") +
             element + "', '" + clinic + "', 42)");
    }
    // Begin and end are the same date, which the batches widen to a whole day. It has to stay the
    // day of D-1 and D-2 in SetUp, or the lists come back empty.
    static void SetPeriod(common::Tfr_listSystemModuls& frame) {
        frame.DateBegin = rtl::EncodeDate(2026, 12, 16);
        frame.DateEnd = rtl::EncodeDate(2026, 12, 16);
    }
    // The fills of the painted grid, by colour.
    static std::vector<unsigned> Fills(vcl::TDBGridEh& grid) {
        std::vector<unsigned> out;
        // Only filled rectangles count; text and pictures are skipped. The result keeps the
        // painting order and may hold a colour many times.
        for (const auto& op : grid.PaintToOps())
            if (op.Kind == vcl::TDrawKind::FillRect) out.push_back(static_cast<unsigned>(op.BrushColor));
        return out;
    }
    static bool Has(const std::vector<unsigned>& fills, unsigned colour) {
        return std::find(fills.begin(), fills.end(), colour) != fills.end();
    }

    std::unique_ptr<vcl::TForm> form;
    vcl::TPanel* page = nullptr;
    vcl::TImageList images{nullptr};
    std::string clinic;
};

TEST_F(JournalsTest, TheBatchesCloseThePeriodAtTheLastStoredMomentOfItsDay) {
    auto* amb = Make<Tmks_JurnalAmbulator>("135", Context(135));
    auto* docs = Make<Tmks_JurnalDocuments>("141", Context(141));
    auto* rx = Make<Tmks_Prescription_forms>("700017", Context(700017));
    ASSERT_TRUE(amb && docs && rx);
    // The casts to the common base give the list one element type; the three frames are unrelated
    // classes to the compiler otherwise.
    for (common::Tfr_listSystemModuls* f : {static_cast<common::Tfr_listSystemModuls*>(amb),
                                            static_cast<common::Tfr_listSystemModuls*>(docs),
                                            static_cast<common::Tfr_listSystemModuls*>(rx)}) {
        SetPeriod(*f);
        f->LoadData();
    }
    const std::string c = "set @idglobal_Clinic='" + clinic + "';";
    // The whole batch is compared, line ends included. The end is written as .996 and lands on
    // .997, because SQL Server rounds datetime to steps ending in 0, 3 or 7 milliseconds; .999
    // would round up to the next midnight and let D-3 in.
    EXPECT_EQ(amb->LoadSQL.Text(), "declare @idglobal_Clinic uniqueidentifier;\r\ndeclare @dtbeg datetime;\r\n"
                                   "declare @dtend datetime;\r\n" + c + "\r\nset @dtbeg='20261216 00:00:00';\r\n"
                                   "set @dtend='20261216 23:59:59.996';\r\n"
                                   "exec dbo.prsys_jurnal_ambulator @idglobal_Clinic,@dtbeg, @dtend;\r\n");
    // Here the begin has no time part, which SQL Server reads as midnight, the same moment as the
    // 00:00:00 of the ambulatory batch.
    EXPECT_NE(docs->LoadSQL.Text().find("set @dtbeg='20261216';\r\nset @dtend='20261216 23:59:59.996';\r\n"
                                        "exec dbo.prsys_reception_jurnalDocuments @idglobal_Clinic,@dtbeg,@dtend;"),
              std::string::npos);
    EXPECT_NE(rx->LoadSQL.Text().find("set @dtend='20261216 23:59:59.996';\r\nexec "
                                      "dbo.prsys_jurnal_repl_drug_prescription_forms\t@idglobal_clinic,\t@dtbeg,\t@dtend;"),
              std::string::npos);
    // the visit of the day's last stored moment is in, the next day's document is not
    EXPECT_EQ(amb->clLoadData->RecordCount(), 2);
    // D-1 and the deleted D-2 make two; D-3 of the next midnight would make three.
    EXPECT_EQ(docs->clLoadData->RecordCount(), 2);
    EXPECT_EQ(amb->DBGridEh1->ColumnCount(), 15);
    // The literal is split around the letter because a hex escape takes as many hex digits as
    // follow: written together, the a would be read as part of \x94.
    EXPECT_EQ(amb->DBGridEh1->Columns(2).TitleCaption(), "\xD0\x94" "a" "\xD1\x82\xD0\xB0 документа")
        << "the first a is the Latin letter";
}

TEST_F(JournalsTest, CellColoursAndPicturesOfTheAmbulatoryJournal) {
    auto* amb = Make<Tmks_JurnalAmbulator>("135", Context(135));
    ASSERT_TRUE(amb);
    SetPeriod(*amb);
    amb->LoadData();
    auto& ds = *amb->clLoadData;
    ASSERT_TRUE(ds.Locate("docum_code", std::string("D-1"), {}));
    // Shades alternate with the row number, and the test does not fix the order of the rows, so
    // the expected shade is chosen from where D-1 actually landed.
    const bool even = ds.RecNo() % 2 == 0;
    const auto pick = [&](unsigned e, unsigned o) { return even ? e : o; };
    // equal sums: plain; an event of kind 5 in its column; a debt of a kopeck in the balance and SGS1
    EXPECT_EQ(amb->CellColor("PetInfo"), pick(Rgb(211, 224, 239), Rgb(238, 243, 249)));
    EXPECT_EQ(amb->CellColor("TypeDocAction"), pick(Rgb(233, 255, 221), Rgb(210, 255, 187)));
    // The balance of CL-1 is -0.01, so the debt colour wins over the plain shade of the row,
    // although the sums of D-1 agree at 100 and 100.
    EXPECT_EQ(amb->CellColor("ClientLS"), pick(Rgb(245, 97, 92), Rgb(242, 50, 45)));
    EXPECT_EQ(amb->CellColor("SGS1"), pick(Rgb(245, 97, 92), Rgb(242, 50, 45)));
    EXPECT_FALSE(amb->StruckOut());
    const vcl::TRect cell{0, 0, 40, 20};
    ASSERT_EQ(amb->CellPictures("SGS1", cell).size(), 1u);
    EXPECT_EQ(amb->CellPictures("SGS1", cell)[0].Index, 95);
    EXPECT_EQ(amb->CellPictures("SGS1", cell)[0].X, 11);
    EXPECT_EQ(amb->CellPictures("SGSUr", cell)[0].Index, 100);

    ASSERT_TRUE(ds.Locate("docum_code", std::string("D-2"), {}));
    // Parity is taken again, since Locate has moved to another row.
    const bool even2 = ds.RecNo() % 2 == 0;
    // bills differ from services by a kopeck: red; a zero balance is no debt; deleted: struck out
    EXPECT_EQ(amb->CellColor("PetInfo"), even2 ? Rgb(255, 199, 198) : Rgb(255, 211, 210));
    // The balance cell has the same red as PetInfo: that is the colour of the row with its sums of
    // 100 and 100.01, not the stronger debt red seen on D-1.
    EXPECT_EQ(amb->CellColor("ClientLS"), even2 ? Rgb(255, 199, 198) : Rgb(255, 211, 210));
    EXPECT_TRUE(amb->StruckOut());
    EXPECT_EQ(amb->CellPictures("SGS1", cell)[0].Index, 72);

    // the painted grid shows them
    form->Show();
    amb->DBGridEh1->SetLeftCol(0);
    const auto fills = Fills(*amb->DBGridEh1);
    // Either shade will do, as the painted row may be odd or even.
    EXPECT_TRUE(Has(fills, Rgb(233, 255, 221)) || Has(fills, Rgb(210, 255, 187))) << "the event's cell";
    EXPECT_TRUE(Has(fills, Rgb(255, 199, 198)) || Has(fills, Rgb(255, 211, 210))) << "the differing sums";
    bool struck = false;
    // The name Шарик belongs to the pet of the deleted D-2, so finding it drawn with the
    // strike-out bit ties the style to the right row. The style is a set of bits, hence the mask
    // and not an equality.
    for (const auto& op : amb->DBGridEh1->PaintToOps())
        if ((op.Kind == vcl::TDrawKind::Text || op.Kind == vcl::TDrawKind::DrawText) && (op.FontStyle & vcl::fsStrikeOut) &&
            op.Text.find("Шарик") != std::string::npos)
            struck = true;
    EXPECT_TRUE(struck);
}

TEST_F(JournalsTest, SumsHiddenByElementAccessAreLeftOutOfTheExports) {
    // Only the services element is allowed; the bills element has no rows at all, and that absence
    // alone must hide its column.
    Allow(Tmks_JurnalAmbulator::kServicesElement);
    auto* amb = Make<Tmks_JurnalAmbulator>("135", Context(135));
    ASSERT_TRUE(amb);
    SetPeriod(*amb);
    amb->LoadData();
    const auto column = [&](const char* field) { return amb->DBGridEh1->FindColumn(field); };
    EXPECT_TRUE(column("SumServices")->Visible());
    EXPECT_FALSE(column("SumBills")->Visible()) << "Выставлено счетов на сумму";
    std::vector<std::string> exported;
    for (int i : amb->ExportedColumns()) exported.push_back(amb->DBGridEh1->Columns(i).FieldName());
    EXPECT_EQ(std::count(exported.begin(), exported.end(), "SumBills"), 0);
    EXPECT_EQ(std::count(exported.begin(), exported.end(), "SumServices"), 1);
    // The grid has 15 columns, and the hidden SumBills is the one left out.
    EXPECT_EQ(exported.size(), 14u);
    EXPECT_FALSE(amb->miExportJSON->Visible()) << "the statement's JSON would carry the hidden sum";
    // both allowed: everything shows and goes out
    Allow(Tmks_JurnalAmbulator::kBillsElement);
    // The rights are read again on loading, so the open frame need not be made anew.
    amb->LoadData();
    EXPECT_TRUE(column("SumBills")->Visible());
    EXPECT_EQ(amb->ExportedColumns().size(), 15u);
    EXPECT_TRUE(amb->miExportJSON->Visible());
}

TEST_F(JournalsTest, TheDocumentsJournalsPicturesAndTheCataloguesDoubleClick) {
    std::vector<std::string> opened;
    auto ctx = Context(141);
    // The handler keeps a reference to the local vector while the frame lives on until TearDown,
    // so the grid must not be double-clicked after the test body ends.
    ctx.OnRowDblClick = [&](data::TDataSet& row) { opened.push_back(row.FieldByName("Docum_Code").AsString()); };
    auto* docs = Make<Tmks_JurnalDocuments>("141", ctx);
    ASSERT_TRUE(docs);
    SetPeriod(*docs);
    docs->LoadData();
    ASSERT_TRUE(docs->clLoadData->Locate("Docum_Code", std::string("D-1"), {}));
    const vcl::TRect cell{0, 0, 18, 18};
    EXPECT_EQ(docs->CellPictures("SGS3", cell)[0].Index, 15);
    EXPECT_EQ(docs->CellPictures("SGS4", cell)[0].Index, 37);
    EXPECT_TRUE(docs->CellPictures("SGS2", cell).empty());
    EXPECT_TRUE(docs->CellPictures("SGSUr", cell).empty()) << "the organisation mark is the ambulatory journal's";
    docs->DBGridEh1->DblClick();
    // Comparing the whole vector also proves that one double click calls the handler once.
    EXPECT_EQ(opened, std::vector<std::string>{"D-1"});
    EXPECT_EQ(docs->JournalImages()->Count(), 101) << "a copy of the catalogue's list";
}

TEST_F(JournalsTest, AnAmbulatoryRowOpensItsCardWithoutTheDocumentOfAVisit) {
    auto* amb = Make<Tmks_JurnalAmbulator>("135", Context(135));
    ASSERT_TRUE(amb);
    SetPeriod(*amb);
    amb->LoadData();
    // The result is dropped on purpose: card calls from before this point must not satisfy the
    // searches below.
    CardCalls();
    ASSERT_TRUE(amb->clLoadData->Locate("docum_code", std::string("D-1"), {}));
    // No OnRowDblClick is set in this context, and the double click leads to the card. D-1 is of
    // code QV, so the last field stays empty; D-2 is of code EXM and passes its document.
    amb->DBGridEh1->DblClick();
    EXPECT_NE(CardCalls().find("|reg|pw|K-1|R003|" + clinic + "||"), std::string::npos) << "a visit: no document";
    ASSERT_TRUE(amb->clLoadData->Locate("docum_code", std::string("D-2"), {}));
    amb->OpenCard();
    EXPECT_NE(CardCalls().find("|reg|pw|K-2|R003|" + clinic + "|D-2|"), std::string::npos);
}

// Runs the set-up of the journals first and then points the stored service addresses at its own
// service object, which exists before SetUp because the rows need its Url.
class PrescriptionPrintTest : public JournalsTest {
protected:
    outside::TClinicWebService service;
    void SetUp() override {
        JournalsTest::SetUp();
        os::ForceDirectories("c:\\corvalt\\logs");
        Exec("insert into dbo.cfg_menuparametrs_configsettings (idmenu_parametr, value_parametr) values "
             "('E51BF1A1-3F07-4E5E-A020-8ADABB4D0DE9', N'" + service.Url("") + "'), "
             "('DCE6FF4B-2846-41AF-95B4-11CD1DF50843', N'frame-key')");
        // This key differs from the one in the settings above, so the Authorization check in the
        // test shows which of the two rows the print takes its key from.
        Exec("insert into dbo.sys_service_connections (service_code, UrlApi, ApiKey) values ('kiosk_weblink', N'" +
             service.Url("") + "', N'link-key')");
        // The row is already issued, which is why the test expects the issue item disabled, and
        // its noon time puts it inside the period of SetPeriod.
        Exec("insert into dbo.repl_drug_prescription_forms (id_prescription_form, idglobal_clinic, nomber_prescription, "
             "is_issued, dt_prescription, idCardPet) values ('0A1B2C3D-0000-4000-8000-00000000E001', '" + clinic +
             "', N'107-1', 1, '20261216 12:00', 'K-1')");
    }
    // Header names are compared without regard to case, as HTTP demands. A missing header gives an
    // empty string, which then fails against the expected key.
    static std::string HeaderOf(const outside::TClinicWebService::Call& call, const std::string& name) {
        for (const auto& [n, v] : call.Headers)
            if (rtl::SameText(n, name)) return v;
        return {};
    }
};

TEST_F(PrescriptionPrintTest, OnePrescriptionAndTheJournalArePostedToTheServiceExactly) {
    std::vector<std::string> opened;
    auto ctx = Context(700017);
    ctx.OnRowDblClick = [&](data::TDataSet& row) { opened.push_back(row.FieldByName("IDKART").AsString()); };
    auto* rx = Make<Tmks_Prescription_forms>("700017", ctx);
    ASSERT_TRUE(rx);
    SetPeriod(*rx);
    rx->LoadData();
    ASSERT_EQ(rx->clLoadData->RecordCount(), 1);
    EXPECT_FALSE(rx->miIssue->Enabled());
    EXPECT_EQ(rx->DBGridEh1->PopupMenu(), rx->pmPrescriptions);
    EXPECT_EQ(rx->CellPictures("SGS", vcl::TRect{0, 0, 18, 18})[0].Index, 38);
    // The index 38 counts in a list of the frame's own, not in the pictures handed over by the
    // context.
    EXPECT_TRUE(rx->CellPictures("SGS", vcl::TRect{0, 0, 18, 18})[0].OwnList);
    rx->DBGridEh1->DblClick();
    EXPECT_EQ(opened, std::vector<std::string>{"K-1"});

    // No answers are prepared, as neither print is expected to ask anything.
    vcl::TDialogScript script;
    rx->miPrint->Click();
    EXPECT_EQ(rx->PrintPanel()->Caption(), "Печать рецепта");
    EXPECT_TRUE(rx->PrintPanel()->Visible());
    // Each load is awaited before the panel is used again and before the calls are read; otherwise
    // a post could still be under way when they are counted.
    rx->PrintPanel()->View()->WebChromium->WaitForLoad();
    rx->miPrintJournal->Click();
    // The print names the end to the second, without the .996 that the loading batch carries; the
    // posted dt-end below has the same form.
    EXPECT_EQ(rx->PrintPanel()->Caption(), "Печать журнала с 20261216 по 20261216 23:59:59");
    rx->PrintPanel()->View()->WebChromium->WaitForLoad();
    EXPECT_EQ(script.Problems(), "");

    const auto calls = service.CallsTo("/rpc");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].HttpMethod, "POST");
    // The body is compared to the byte, spaces and line ends included. Only the id is copied from
    // the call itself, because it changes with each request, as the last check of the two calls
    // shows.
    EXPECT_EQ(calls[0].Body, "{\r\n\"jsonrpc\": \"2.0\",\r\n\"method\": \"print.prescription\",\r\n\"params\": "
                             "{\"gl-docum-code\" : \"0A1B2C3D-0000-4000-8000-00000000E001\"},\r\n\"id\": \"" +
                                 calls[0].RpcId + "\"\r\n}\r\n");
    EXPECT_EQ(calls[1].Body, "{\r\n\"jsonrpc\": \"2.0\",\r\n\"method\": \"print.prescription.jurnal.output\",\r\n"
                             "\"params\": {\"dt-beg\" : \"20261216\", \"dt-end\" : \"20261216 23:59:59\"},\r\n\"id\": \"" +
                                 calls[1].RpcId + "\"\r\n}\r\n");
    EXPECT_EQ(HeaderOf(calls[0], "Authorization"), "link-key");
    EXPECT_NE(calls[0].RpcId, calls[1].RpcId);

    // an empty list prints nothing
    rx->DateBegin = rx->DateEnd = rtl::EncodeDate(2026, 1, 1);
    // The list has to be loaded anew, since changing the dates alone leaves the old row in it. No
    // prescription is stored for 1 January.
    rx->LoadData();
    // Without clearing, the two earlier posts would still be in the log.
    service.ClearLog();
    rx->miPrintJournal->Click();
    rx->miPrint->Click();
    EXPECT_TRUE(service.Log().empty());
}

TEST_F(JournalsTest, TheJournalsShowTheirCaptionsWholeUnderTheRealFonts) {
    // Declared ahead of the windows, so the fonts stay in force until the last of them is gone.
    textfit::RealFonts fonts;
    for (const char* code : {"135", "141", "700017"}) {
        SCOPED_TRACE(code);
        vcl::TForm window(nullptr);
        window.SetBounds(0, 0, 1280, 700);
        auto* area = new vcl::TPanel(&window);
        area->SetParent(&window);
        area->SetAlign(vcl::alClient);
        auto maker = common::FindFrameMaker(common::kCatalogueFamily, code);
        ASSERT_TRUE(maker);
        // The frame goes onto its own panel here, not through Make, because the window is narrower
        // than the form of SetUp. Nothing is loaded: only captions are measured.
        maker(*area, Context(std::stoi(code)));
        window.Show();
        const auto report = textfit::CutCaptions(window);
        EXPECT_EQ(textfit::Describe(report.cut), "");
    }
}

} // namespace
} // namespace frontdesk::testing
