// Hospital stays, hospitals and places over the reference database: the stays of a day to its last stored
// moment, their colours and pictures, the card of a row, the history printed into the window's document
// view, the window's status item reloading the list on every click, hospitals and places edited through
// their frames (quotes kept), deleting changing nothing.

#include "modules/frontdesk/lists/ListMakers.h"
#include "modules/frontdesk/lists/Tmkrt_Stationar.h"
#include "modules/frontdesk/tests/FrontdeskFixture.h"

#include "common/foundation/TmySQL_Work.h"
#include "common/reception/TmyConteinerPanel.h"
#include "common/reception/WebUniversal.h"

#include "data/TClientDataSet.h"
#include "rtl/Strings.h"
#include "vcl/DBCtrls.h"
#include "vcl/DataComponents.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"
#include "vcl/StatusControls.h"
#include "vcl/VendorClasses.h"
#include "web/Chromium.h"

#include "textfit/TextFit.h"

namespace frontdesk::testing {
namespace {

vcl::TComponent* FindDeep(vcl::TComponent& root, const std::string& name) {
    for (int i = 0; i < root.ComponentCount(); ++i) {
        vcl::TComponent* c = root.Components(i);
        if (c->Name() == name) return c;
        if (auto* found = FindDeep(*c, name)) return found;
    }
    return nullptr;
}

class StationarTest : public FrontdeskTest {
protected:
    void SetUp() override {
        FrontdeskTest::SetUp();
        RegisterListMakers();
        clinic = work->GetClinicID();
        const std::string c = "'" + clinic + "'";
        Exec("insert into dbo.repl_Pacients (idglobal_clinic, IDKART, ID_CLIENT, SHORTNAME) values (" + c +
             ", 'K-1', 'CL-1', N'Барсик'), (" + c + ", 'K-2', 'CL-1', N'Шарик')");
        Exec("insert into dbo.repl_hh_history_documents (idglobal_clinic, docum_code, HH_DOC_CODE, IDKART, DatDoc, "
             "PeriodDTBeg, PeriodDTEnd, isReady, kindAttention, txShortName) values "
             "(" + c + ", 'S-1', 'QSG', 'K-1', '20261216 09:00', '20261216 23:59:59.997', NULL, 1, 1, N'Барсик'), "
             "(" + c + ", 'S-2', 'QSI', 'K-2', '20261210 09:00', '20261210 09:00', '20261215 10:00', 0, 4, N'Шарик'), "
             "(" + c + ", 'S-3', 'QSI', 'K-2', '20261217 00:00', '20261217 00:00', NULL, 0, 3, N'Шарик')");
        form = std::make_unique<vcl::TForm>(nullptr);
        form->SetBounds(0, 0, 1000, 600);
    }
    void TearDown() override {
        form.reset();
        FrontdeskTest::TearDown();
    }
    Tmkrt_StationarDocuments* MakeStays() {
        auto* stays = new Tmkrt_StationarDocuments(form.get());
        stays->RemoteServer = &connection;
        stays->SQLWork->SetRemoteServer(&connection);
        stays->SQLWork->Login = "reg";
        stays->SQLWork->Password = "pw";
        stays->DateBegin = rtl::EncodeDate(2026, 12, 16);
        stays->DateEnd = rtl::EncodeDate(2026, 12, 16);
        return stays;
    }
    Tmkrt_StationarSettings* MakeHospitals() {
        auto* list = new Tmkrt_StationarSettings(form.get());
        list->RemoteServer = &connection;
        list->SQLWork->SetRemoteServer(&connection);
        list->ClinicId = clinic;
        list->LoadData();
        return list;
    }
    int CountOf(const std::string& text) {
        int n = 0;
        for (const auto& t : connection.proxy->commandTexts)
            if (t.find(text) != std::string::npos) ++n;
        return n;
    }
    std::unique_ptr<vcl::TForm> form;
    std::string clinic;
};

TEST_F(StationarTest, TheStaysOfADayWithTheirColoursPicturesAndCard) {
    auto* stays = MakeStays();
    stays->LoadData();
    EXPECT_NE(stays->LoadSQL.Text().find("set @dtbeg='20261216';\r\nset @dtend='20261216 23:59:59.996';\r\n"
                                         "exec dbo.prsys_stationar_ListPetsOnDTs @dtbeg, @dtend"),
              std::string::npos);
    auto& ds = *stays->clLoadData;
    ASSERT_EQ(ds.RecordCount(), 1) << "the stay of the day's last stored moment; not the ended one nor the next day's";
    EXPECT_EQ(ds.FieldByName("DOCUM_CODE").AsString(), "S-1");
    EXPECT_EQ(stays->RowPicture(), 95);
    EXPECT_EQ(stays->RowColor(), 12648155u);
    CardCalls();
    stays->DBGridEh1->DblClick();
    EXPECT_NE(CardCalls().find("|reg|pw|K-1|R002|"), std::string::npos);

    // the other pictures and colours, by the period of all three
    stays->DateBegin = rtl::EncodeDate(2026, 12, 1);
    stays->DateEnd = rtl::EncodeDate(2026, 12, 31);
    stays->LoadData();
    ASSERT_EQ(ds.RecordCount(), 3);
    ASSERT_TRUE(ds.Locate("DOCUM_CODE", std::string("S-2"), {}));
    EXPECT_EQ(stays->RowPicture(), 89);
    EXPECT_EQ(stays->RowColor(), static_cast<unsigned>(vcl::clNone)) << "a kind of 4 keeps the grid's colour";
    ASSERT_TRUE(ds.Locate("DOCUM_CODE", std::string("S-3"), {}));
    EXPECT_EQ(stays->RowColor(), 6054389u);

    EXPECT_FALSE(stays->RzToolButton1->Visible());
    EXPECT_TRUE(stays->rzBtnPrintData->Visible());
    EXPECT_EQ(stays->pmStays->Items()->Count(), 4);
}

TEST_F(StationarTest, TheStatusItemReloadsTheListOnEveryClickAndTheHistoryPrintsIntoTheView) {
    LoadNM("reg");
    ASSERT_TRUE(Window());
    auto* item = Part<vcl::TRzGlyphStatus>("RzGlyphStatus10");
    ASSERT_TRUE(item);
    connection.proxy->commandTexts.clear();
    item->Click();
    auto* stays = dynamic_cast<Tmkrt_StationarDocuments*>(FindDeep(*Window(), "mkrt_StationarDocuments"));
    ASSERT_TRUE(stays);
    EXPECT_EQ(CountOf("prsys_stationar_ListPetsOnDTs"), 1);
    item->Click();
    EXPECT_EQ(CountOf("prsys_stationar_ListPetsOnDTs"), 2);
    EXPECT_EQ(dynamic_cast<Tmkrt_StationarDocuments*>(FindDeep(*Window(), "mkrt_StationarDocuments")), stays);
    ASSERT_TRUE(stays->View && stays->ViewContainer);
    int captioned = 0;
    for (int i = 0; i < Window()->ComponentCount(); ++i)
        if (auto* c = dynamic_cast<common::TmyConteinerPanel*>(Window()->Components(i)))
            if (c->Inner().CaptionText() == "Стационар. Версия 1.0." && c->Visible()) ++captioned;
    EXPECT_EQ(captioned, 1);

    stays->DateBegin = rtl::EncodeDate(2026, 12, 1);
    stays->DateEnd = rtl::EncodeDate(2026, 12, 31);
    stays->rzBtnPrintData->Click();
    EXPECT_TRUE(stays->ViewContainer->Visible());
    EXPECT_TRUE(stays->View->UsePreparedSql);
    EXPECT_EQ(stays->View->PreparedSql().Text(), stays->HistoryBatch() + "\r\n");
    EXPECT_NE(stays->HistoryBatch().find("set @dtEnd='20261231 23:59:59.996';"), std::string::npos);
    stays->View->WebChromium->WaitForLoad();
    EXPECT_NE(stays->View->WebChromium->MainFrameSource().find("<td>K-2</td>"), std::string::npos);
}

TEST_F(StationarTest, HospitalsAndPlacesAreEditedThroughTheirFramesAndNeverDeleted) {
    auto* hospitals = MakeHospitals();
    vcl::TDialogScript script;
    // an empty list: editing and a double click do nothing
    hospitals->EditRecord(2);
    hospitals->DBGridEh1->DblClick();
    EXPECT_FALSE(hospitals->rzEditPanel->Visible());

    hospitals->RzToolButton1->Click();
    EXPECT_TRUE(hospitals->rzEditPanel->Visible());
    EXPECT_EQ(hospitals->Editor->dsclMainData->Source().DataSet(), hospitals->clEditData);
    hospitals->clEditData->FieldByName("name_stat").SetAsString("Стационар О'Нил");
    hospitals->clEditData->FieldByName("isInf").SetAsBoolean(true);
    hospitals->RzButton1->Click();
    ASSERT_EQ(hospitals->clLoadData->RecordCount(), 1);
    EXPECT_EQ(hospitals->clLoadData->FieldByName("name_stat").AsString(), "Стационар О'Нил");
    EXPECT_EQ(hospitals->clLoadData->FieldByName("countPlaces").AsInteger(), 0);
    const std::string stat = hospitals->clLoadData->FieldByName("id_stat").AsString();

    hospitals->RzToolButton2->Click();
    hospitals->clEditData->Edit();
    hospitals->clEditData->FieldByName("name_stat").SetAsString("Хирургический");
    hospitals->RzButton1->Click();
    EXPECT_EQ(hospitals->clLoadData->FieldByName("name_stat").AsString(), "Хирургический");
    hospitals->EditRecord(3);
    EXPECT_EQ(hospitals->clLoadData->RecordCount(), 1) << "deleting changes nothing";

    // the places, in their own modal form
    std::string caption;
    int places = -1;
    hospitals->ShowDialog = [&](vcl::TForm& window) {
        caption = window.Caption();
        auto* list = dynamic_cast<Tmkrt_StationarPlaces*>(window.Components(0));
        ASSERT_TRUE(list);
        EXPECT_EQ(list->StatId, stat);
        list->RzToolButton1->Click();
        list->clEditData->FieldByName("name_place").SetAsString("Место 1");
        list->clEditData->FieldByName("haveCamera").SetAsBoolean(true);
        list->RzButton1->Click();
        list->EditRecord(3);
        places = list->clLoadData->RecordCount();
    };
    hospitals->DBGridEh1->DblClick();
    EXPECT_EQ(caption, "Настройка списка мест в стационаре Хирургический");
    EXPECT_EQ(places, 1);
    hospitals->LoadData();
    EXPECT_EQ(hospitals->clLoadData->FieldByName("countPlaces").AsInteger(), 1);
    EXPECT_EQ(script.Problems(), "");
}

TEST_F(StationarTest, TheListsAndEditFramesShowTheirCaptionsWholeUnderTheRealFonts) {
    textfit::RealFonts fonts;
    vcl::TForm window(nullptr);
    window.SetBounds(0, 0, 1000, 600);
    auto* stays = new Tmkrt_StationarDocuments(&window);
    window.Show();
    EXPECT_EQ(textfit::Describe(textfit::CutCaptions(window).cut), "");
    delete stays;
    for (int which = 0; which < 2; ++which) {
        vcl::TForm w(nullptr);
        w.SetBounds(0, 0, 800, 500);
        common::Tfr_listSystemModuls* list = which == 0 ? static_cast<common::Tfr_listSystemModuls*>(new Tmkrt_StationarSettings(&w))
                                                        : new Tmkrt_StationarPlaces(&w);
        list->SetEditMode(true);
        w.Show();
        EXPECT_EQ(textfit::Describe(textfit::CutCaptions(w).cut), "") << which;
    }
}

} // namespace
} // namespace frontdesk::testing
