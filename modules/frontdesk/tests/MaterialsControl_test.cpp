// The control of materials to write off over the real server in-process and the fake clock: the day to
// its last second with the set lines written without semicolons, the pharmacy item toggling and
// reloading, the items renamed on a mouse press, the rests and the document's materials in modal
// windows, and the window's "Контроль материалов" that loads the list only at its first click.
#include "modules/frontdesk/money/MaterialsControl.h"

#include "FrontdeskFixture.h"
#include "common/reception/TmyConteinerPanel.h"
#include "common/tests/ExecutorFixture.h"
#include "textfit/TextFit.h"

#include "data/TClientDataSet.h"
#include "os/Clock.h"
#include "rtl/DateTime.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/Menus.h"
#include "vcl/StatusControls.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace {

using frontdesk::Tmkrt_ControlMaterials;
using frontdesk::Tmkrt_SeeRestMaterial;
using frontdesk::Tmkrt_SeeUniversalData;
using frontdesk::testing::FrontdeskTest;

// The materials of three documents: today's (on the stocks, with a stock document and a bill), a pharmacy
// card's in the day's last second, yesterday's.
void SeedMaterials(const std::function<void(const std::string&)>& exec, const std::string& clinic,
                   const std::string& today, const std::string& yesterday) {
    exec("insert into dbo.AA_D_EDISMLIST (ID_E, N_EDISM, ID_PARENTE, KT) values (1, N'шт', NULL, 1), "
         "(2, N'уп', 1, 10)");
    exec("insert into dbo.SVC_MATERIALS (ID_SVC_MATERIALS, NAME_MATERIAL, ID_EDISM) values (7, N'Шприц', 1)");
    // K2 is marked isApteka, so the material of its document D2 appears only when the pharmacy
    // item is on.
    exec("insert into dbo.Pacients (IDKART, ID_Client, SHORTNAME, isApteka) values ('K1', 'C1', N'Барсик', 0), "
         "('K2', 'C1', N'Аптека', 1)");
    // D1 and D2 belong to today, D2 within its last second, and D0 to yesterday. The same material
    // line is then added to the three, so which rows are listed depends on the document alone.
    exec("insert into dbo.HH_HISTORY_DOCUMENTS (DOCUM_CODE, IDKART, DatDoc) values ('D1', 'K1', '" + today +
         " 10:00:00'), ('D2', 'K2', '" + today + " 23:59:59.500'), ('D0', 'K1', '" + yesterday + " 12:00:00')");
    for (const char* doc : {"D1", "D2", "D0"})
        exec(std::string("insert into dbo.AA_AA_CLIENT_MATERIALS (docum_code, ID_SVC_MATERIALS, COUNTS, DELTA_COUNT, "
                         "idglobal_clinic) values ('") + doc + "', 7, 3, 2, '" + clinic + "')");
    exec("insert into dbo.AA_D_SCLADTREE (ID_SCLAD, N_SCLAD) values (5, N'Основной склад')");
    // One rest of material 7 in store 5, the single row that the window of rests is expected to
    // show.
    exec("insert into dbo.AA_F_REALOST (ID_PSTOCK, ID_SVC_MATERIALS, ID_E_P, OST_MIN, KOF) values (5, 7, 1, 30, 10)");
    exec("insert into dbo.AA_D_STOCKDOCUMS (DOCUM_CODE, idglobal_clinic, DT) values ('D1', '" + clinic + "', '" +
         today + "')");
    // The stock document's number is not set by the insert above, so it is read back from the
    // table. There is one stock document at this point, hence one line.
    exec("insert into dbo.AA_D_MATERDOCUMS (ID_DOCUM, ID_SVC_MATERIALS, ID_EDISM, COUNTS, ID_PSTOCK, ID_POSITION_P) "
         "select ID_DOCUM, 7, 1, 1, 5, 44 from dbo.AA_D_STOCKDOCUMS");
    exec("insert into dbo.AA_B_BILL (DOCUM_CODE, NOMBER_BILL, SUMMA) values ('D1', N'С-1', 10)");
}

// Each test gets the three seeded documents, a clock standing on the day of two of them and a list
// in a plain form. The checks compare the rows shown with the batches the proxy recorded, so both
// the question sent to the server and its answer are covered.
class MaterialsControlTest : public common::testing::ExecutorTest {
protected:
    os::FakeClock clock{os::FakeClock::LocalTime(2026, 12, 16, 10, 30)};
    std::unique_ptr<os::ScopedClock> scopedClock;
    std::unique_ptr<vcl::TForm> form;
    Tmkrt_ControlMaterials* list = nullptr;

    void SetUp() override {
        ExecutorTest::SetUp();
        scopedClock = std::make_unique<os::ScopedClock>(clock);
        // The days are written out to match the clock above: 16 December is today and 15 December
        // yesterday. The seed takes the way to execute SQL as an argument, because the window test
        // at the end uses it from a different fixture.
        SeedMaterials([this](const std::string& b) { Exec(b); }, kClinic, "20261216", "20261215");
        form = std::make_unique<vcl::TForm>(nullptr);
        form->SetBounds(0, 0, 800, 450);
        list = new Tmkrt_ControlMaterials(form.get());
        list->SetParent(form.get());
        list->RemoteServer = &connection;
        connection.proxy->commandTexts.clear();
    }
    void TearDown() override {
        // The list holds a pointer to the connection, so its form is destroyed before the base
        // fixture takes the connection down.
        form.reset();
        scopedClock.reset();
        ExecutorTest::TearDown();
    }
    // Asks the list for its dataset at each use and dereferences it at once, so the list must have
    // one by then.
    data::TDataSet& Rows() { return *list->CurrentDataSet(); }
};

TEST_F(MaterialsControlTest, TheDayIsListedToItsLastSecondAndThePharmacyItemTogglesAndReloads) {
    // The flag starts as true and LoadData itself clears it.
    EXPECT_TRUE(list->FirstLoad);
    list->LoadData();
    EXPECT_FALSE(list->FirstLoad);
    ASSERT_EQ(Rows().RecordCount(), 1) << "the pharmacy card's row is hidden, yesterday's is outside";
    // The batch is compared as a whole, so the order of the lines counts. The start without a time
    // means midnight, and the end of .996 is stored by the server as .997, which takes in D2 at
    // 23:59:59.500.
    EXPECT_EQ(connection.proxy->commandTexts.back(),
              "declare @dtbeg datetime;\r\ndeclare @dtend datetime;\r\ndeclare @isSeeApteka bit;\r\n"
              "set @isSeeApteka=0;\r\nset @dtbeg='20261216'\r\nset @dtend='20261216 23:59:59.996'\r\n"
              "exec dbo.prsys_registr_seeNonSpisMaterials @dtbeg, @dtend, @isSeeApteka;\r\n");
    EXPECT_EQ(Rows().FieldByName("NameMaterial").AsString(), "Шприц");
    EXPECT_EQ(Rows().FieldByName("N_E").AsString(), "шт");
    // The three marks come from what was seeded for D1: a rest in a store, a stock document and a
    // bill.
    EXPECT_TRUE(Rows().FieldByName("isOnStocks").AsBoolean());
    EXPECT_TRUE(Rows().FieldByName("isHaveStockDocum").AsBoolean());
    EXPECT_TRUE(Rows().FieldByName("isHaveBill").AsBoolean());

    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        // The count is taken before the click, so that the last batch examined below is known to
        // be a new one and not the one of the previous pass.
        const std::size_t before = connection.proxy->commandTexts.size();
        list->miPharmacy->Click();
        EXPECT_EQ(list->miPharmacy->Checked(), on);
        ASSERT_GT(connection.proxy->commandTexts.size(), before) << "reloaded each time";
        EXPECT_NE(connection.proxy->commandTexts.back().find(on ? "set @isSeeApteka=1;" : "set @isSeeApteka=0;"),
                  std::string::npos);
        // With the item on the rows are D1 and D2, with it off D1 alone. D0 is outside the day in
        // both cases.
        EXPECT_EQ(Rows().RecordCount(), on ? 2 : 1) << "the pharmacy card's row of 23:59:59.500";
    }
}

TEST_F(MaterialsControlTest, AMousePressNamesTheDocumentInTheItems) {
    // Nothing is loaded yet, so there is no document to name and the captions must read well
    // without one.
    list->RenameItems();
    EXPECT_EQ(list->miStockDoc->Caption(), "Посмотреть по связанному документу - складскую накладную");
    EXPECT_EQ(list->miAllOfDoc->Caption(), "Показать список всех материалов в документе");
    list->LoadData();
    // The handler is called directly, as a right press on the grid would do. D1 comes from the
    // loaded row, the only one there is.
    list->DBGridEh1->OnMouseDown(list->DBGridEh1, vcl::mbRight, {}, 10, 40);
    EXPECT_EQ(list->miStockDoc->Caption(), "Посмотреть по связанному документу D1 - складскую накладную");
    EXPECT_EQ(list->miAllOfDoc->Caption(), "Показать список всех материалов в документе D1");
    // The captions change with the current document, while the tags still tell the two items
    // apart.
    EXPECT_EQ(list->miStockDoc->Tag(), 1);
    EXPECT_EQ(list->miAllOfDoc->Tag(), 2);
}

TEST_F(MaterialsControlTest, TheRestsAndTheDocumentsMaterialsOpenInModalWindows) {
    list->LoadData();
    vcl::TDialogScript script;
    std::vector<std::string> captions, firsts;
    std::vector<int> counts;
    // Runs inside each modal window: it notes the caption, then the row count and first field of
    // the list found there, with -1 standing for a dataset that is missing or closed. Setting the
    // modal result at the end closes the window; without it the click would not return.
    auto look = [&](vcl::TCustomForm& window) {
        captions.push_back(window.Caption());
        for (int i = 0; i < window.ComponentCount(); ++i)
            if (auto* frame = dynamic_cast<common::Tfr_listSystemModuls*>(window.Components(i))) {
                auto* ds = frame->CurrentDataSet();
                counts.push_back(ds && ds->Active() ? ds->RecordCount() : -1);
                firsts.push_back(ds && ds->Active() && !ds->IsEmpty() ? ds->Fields()[0].AsString() : "");
            }
        window.SetModalResult(vcl::mrOk);
    };
    // Has to be set before the click, because the click returns only after the modal window has
    // closed. One call is made for each window expected.
    script.OnModal("TForm", look);
    list->miRest->Click();
    ASSERT_EQ(captions.size(), 1u);
    EXPECT_EQ(captions[0], "Посмотреть наличие материала на остатках");
    EXPECT_EQ(counts[0], 1);
    EXPECT_EQ(firsts[0], "Основной склад");
    // Material 7 and unit 1 are those of the current row in the main list.
    EXPECT_NE(connection.proxy->commandTexts.back().find("set @id_svc_material=7;\r\nset @id_edism=1;\r\n"),
              std::string::npos)
        << connection.proxy->commandTexts.back();

    const struct {
        vcl::TMenuItem* item;
        const char* procedure;
        const char* first;
    } documents[] = {{list->miStockDoc, "exec dbo.prsys_reseption_seeStockMaterialsFromKvoDocument @tag_document,", "Основной склад"},
                     {list->miAllOfDoc, "exec [dbo].[prsys_reseption_seeAllMaterialsFromKvoDocument] @tag_document,", "Шприц"}};
    script.OnModal("TForm", look);
    script.OnModal("TForm", look);
    for (std::size_t i = 0; i < std::size(documents); ++i) {
        SCOPED_TRACE(i);
        // The captions are brought up to date first, as a mouse press would do, because the window
        // takes its caption from the item.
        list->RenameItems();
        documents[i].item->Click();
        // The rests window gave the first caption, so the count is 2 after the first document
        // window and 3 after the second.
        ASSERT_EQ(captions.size(), i + 2);
        EXPECT_EQ(captions.back(), documents[i].item->Caption());
        EXPECT_EQ(counts.back(), 1);
        // The two windows show different columns first: the store's name for the stock document
        // and the material's name for the whole document.
        EXPECT_EQ(firsts.back(), documents[i].first);
        const std::string batch = connection.proxy->commandTexts.back();
        // The document's code comes from the row, while the clinic is worked out by the server
        // inside the batch.
        EXPECT_NE(batch.find("set @tag_document='D1';\r\nset @idglobal_Clinic=dbo.getClinicID();\r\n"), std::string::npos);
        EXPECT_NE(batch.find(documents[i].procedure), std::string::npos) << batch;
    }
    EXPECT_EQ(script.Problems(), "");
}

TEST_F(MaterialsControlTest, TheListShowsItsCaptionsWholeUnderTheRealFonts) {
    textfit::RealFonts fonts;
    vcl::TForm shown(nullptr);
    shown.SetBounds(0, 0, 800, 450);
    // A list of its own fills this window, so the captions are measured at the width they get
    // here, with a row loaded. The window owns the list and frees it.
    auto* whole = new Tmkrt_ControlMaterials(&shown);
    whole->SetParent(&shown);
    whole->SetAlign(vcl::alClient);
    whole->RemoteServer = &connection;
    whole->LoadData();
    shown.Show();
    EXPECT_EQ(textfit::Describe(textfit::CutCaptions(shown).cut), "");
    if (const char* dir = std::getenv("CORVALT_SCREEN_DIR")) {
        vcl::TBitmap picture(shown.Width(), shown.Height());
        shown.PaintTo(picture.Canvas(), 0, 0);
        vcl::TPicture file;
        file.Bitmap().Assign(picture);
        file.SaveToFile(std::string(dir) + "/frontdesk-materials-control.bmp");
    }
}

// Through the window: the first click captions the container and loads, the second only shows it.
TEST_F(FrontdeskTest, TheMaterialsControlLoadsAtTheFirstClickOnly) {
    // Here the days follow rtl::Date(), since the list in the window takes its period from the
    // current day. Subtracting 1 gives yesterday, as dates are counted in days.
    SeedMaterials([this](const std::string& b) { Exec(b); }, kClinic, rtl::FormatDateTime("yyyymmdd", rtl::Date()),
                  rtl::FormatDateTime("yyyymmdd", rtl::Date() - 1));
    LoadNM("reg");
    auto* item = Part<vcl::TRzGlyphStatus>("RzGlyphStatus9");
    ASSERT_TRUE(item);
    // Counts the loads by the procedure's name with its first argument, so it can be asked again
    // after each click without clearing the record.
    auto loads = [&] {
        int n = 0;
        for (const auto& t : connection.proxy->commandTexts)
            if (t.find("prsys_registr_seeNonSpisMaterials @dtbeg") != std::string::npos) ++n;
        return n;
    };
    EXPECT_EQ(loads(), 0) << "nothing before the first click";
    vcl::TDialogScript script;
    item->OnClick(item);
    EXPECT_EQ(loads(), 1);
    item->OnClick(item);
    EXPECT_EQ(loads(), 1) << "a later click only shows the container";
    common::TmyConteinerPanel* container = nullptr;
    // The loop ends as soon as the container is found. The type alone does not settle it, so the
    // caption, set by the first click, picks the right one.
    for (int i = 0; i < Window()->ComponentCount() && !container; ++i)
        if (auto* c = dynamic_cast<common::TmyConteinerPanel*>(Window()->Components(i)))
            if (c->Inner().CaptionText() == "Контроль списания материалов") container = c;
    ASSERT_TRUE(container);
    EXPECT_TRUE(container->Visible());
    EXPECT_EQ(script.Problems(), "");
}

} // namespace
