// The laboratory registers, the directions of a register and the doctors' directions over the reference
// database, opened from the reception window's status items: the batches with their periods, the panels
// made once and re-pointed, the documents opened on the recording card library, closed directions struck
// out, "Показать только свои" toggled twice.

#include "modules/frontdesk/lab/Tmkrt_LaboratLists.h"
#include "modules/frontdesk/lists/ListMakers.h"
#include "modules/frontdesk/tests/FrontdeskFixture.h"

#include "common/foundation/TUserInfo.h"
#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "rtl/Strings.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/Menus.h"
#include "vcl/StatusControls.h"
#include "vcl/VendorClasses.h"

#include "textfit/TextFit.h"

namespace frontdesk::testing {
namespace {

// Walks the owner tree depth first: a component is tried itself, then its whole subtree, before
// its next sibling. The root is not tested, and null comes back when nothing of the type is owned
// below it.
template <class T> T* FindOf(vcl::TComponent& root) {
    for (int i = 0; i < root.ComponentCount(); ++i) {
        if (auto* t = dynamic_cast<T*>(root.Components(i))) return t;
        if (auto* t = FindOf<T>(*root.Components(i))) return t;
    }
    return nullptr;
}

class LaboratListsTest : public FrontdeskTest {
protected:
    // The seed goes in before a test opens the window, and the makers are registered here too,
    // because clicking a status item is what brings the lists up. The clinic id is read from the
    // connection, so the seeded rows carry the same clinic as the one the lists ask for.
    void SetUp() override {
        FrontdeskTest::SetUp();
        RegisterListMakers();
        clinic = work->GetClinicID();
        const std::string c = "'" + clinic + "'";
        const std::string today = rtl::FormatDateTime("yyyymmdd", rtl::Date());
        Exec("insert into dbo.repl_Clients (idglobal_clinic, ID_CLIENT, FAMIL, tel_sot) values (" + c +
             ", 'CL-1', N'О''Коннор', N'+7 911')");
        Exec("insert into dbo.repl_Pacients (idglobal_clinic, IDKART, ID_CLIENT, SHORTNAME) values (" + c +
             ", 'K-1', 'CL-1', N'Барсик')");
        // R-1 has two children through docum_code_p, which is where CountProb = 2 and the two
        // directions come from. R-2 has neither a child nor a card, so it stands for the empty
        // case. V-1 and V-2 serve the doctors' directions.
        Exec("insert into dbo.repl_hh_history_documents (idglobal_clinic, docum_code, docum_code_p, HH_DOC_CODE, "
             "IDKART, DatDoc) values (" + c + ", 'R-1', NULL, 'LBR', 'K-1', '" + today + "'), (" + c +
             ", 'N-1', 'R-1', 'LBN', 'K-1', '" + today + " 10:00'), (" + c + ", 'N-2', 'R-1', 'LBN', 'K-1', '" + today +
             " 11:00'), (" + c + ", 'R-2', NULL, 'LBR', NULL, '" + today + "'), (" + c +
             ", 'V-1', NULL, 'QV', 'K-1', '20261201'), (" + c + ", 'V-2', NULL, 'QV', 'K-1', '20261202')");
        // V-2 needs a known global key, because the first direction below names that key as the
        // document that closed it.
        Exec("update dbo.repl_hh_history_documents set gl_docum_code='9D000000-0000-4000-8000-000000000002' "
             "where docum_code='V-2'");
        // One direction is closed by V-2 and opened by doctor 42, the other is open and belongs to
        // doctor 43. The time 23:59:59.997 is the last moment of a day that the server's datetime
        // type can hold.
        Exec("insert into dbo.repl_kiosk_directions (id_direct, idglobal_clinic, docum_Code, gl_docum_code_close, "
             "dt_naprav, name_kind_naprav, open_doctor, dt_close) values "
             "(newid(), " + c + ", 'V-1', '9D000000-0000-4000-8000-000000000002', '20261201 12:00', N'УЗИ', 42, "
             "'20261202'), (newid(), " + c + ", 'V-1', NULL, '20261216 23:59:59.997', N'Рентген', 43, NULL)");
    }
    // Counts the batches that contain the text, not its occurrences: a batch with the text twice
    // adds one.
    int CountOf(const std::string& text) {
        int n = 0;
        for (const auto& t : connection.proxy->commandTexts)
            if (t.find(text) != std::string::npos) ++n;
        return n;
    }
    std::string clinic;
};

TEST_F(LaboratListsTest, TheRegistersOfTodayAndTheDirectionsOfARegisterInTheirPanel) {
    LoadNM("reg");
    ASSERT_TRUE(Window());
    Part<vcl::TRzGlyphStatus>("RzGlyphStatus13")->Click();
    auto* registers = FindOf<Tmkrt_LaboratReestr>(*Window());
    ASSERT_TRUE(registers);
    const std::string today = rtl::FormatDateTime("yyyymmdd", rtl::Date());
    // Both ends are the same midnight, and the two registers are still found because their DatDoc
    // was seeded as a bare date, which the server stores as 00:00:00.
    EXPECT_NE(registers->LoadSQL.Text().find("set @dtbeg='" + today + " 00:00:00';\r\nset @dtend='" + today +
                                             " 00:00:00';"),
              std::string::npos)
        << "the default period: today at 00:00:00 both";
    auto& ds = *registers->clLoadData;
    ASSERT_EQ(ds.RecordCount(), 2);
    ASSERT_TRUE(ds.Locate("docum_Code", std::string("R-1"), {}));
    EXPECT_EQ(ds.FieldByName("CountProb").AsInteger(), 2);
    EXPECT_EQ(ds.FieldByName("NameClienta").AsString(), "О'Коннор");
    EXPECT_EQ(registers->UserInfo->Login, "reg");

    // The result is dropped on purpose: calls made before the click are of no interest to the
    // check that follows.
    CardCalls();
    registers->miOpenDocument->Click();
    EXPECT_NE(CardCalls().find("|reg|pw|K-1|R003|" + clinic + "|R-1|"), std::string::npos);
    ASSERT_TRUE(ds.Locate("docum_Code", std::string("R-2"), {}));
    registers->OpenDocument();
    // R-2 has a null IDKART. Its field stays in place but empty, giving "pw||R003", so the fields
    // after it keep their positions.
    EXPECT_NE(CardCalls().find("|reg|pw||R003|" + clinic + "|R-2|"), std::string::npos) << "no card: an empty code";

    // The double click acts on the current row, so the row has to be located first.
    ASSERT_TRUE(ds.Locate("docum_Code", std::string("R-1"), {}));
    registers->DBGridEh1->DblClick();
    auto* panel = registers->DirectionsPanel();
    ASSERT_TRUE(panel);
    // The caption ends with the client's surname, reached through the card K-1. For R-2 there is
    // no card and so no client, which leaves the caption ending in a space further down.
    EXPECT_EQ(panel->Caption(), "Список направлений из лабораторного реестра О'Коннор");
    EXPECT_EQ(panel->Parent(), Window());
    EXPECT_EQ(panel->PanelWidth(), 1200);
    EXPECT_EQ(panel->List->clLoadData->RecordCount(), 2);
    EXPECT_NE(panel->List->LoadSQL.Text().find("set @docum_code_reestr='R-1';"), std::string::npos);
    // another register: the same panel, re-pointed
    ASSERT_TRUE(ds.Locate("docum_Code", std::string("R-2"), {}));
    registers->DBGridEh1->DblClick();
    // Comparing the pointers proves that no second panel was made, and the changed row count and
    // caption prove that the old one was reloaded.
    EXPECT_EQ(registers->DirectionsPanel(), panel);
    EXPECT_EQ(panel->List->clLoadData->RecordCount(), 0);
    EXPECT_EQ(panel->Caption(), "Список направлений из лабораторного реестра ");

    // the status item again only shows the panel
    connection.proxy->commandTexts.clear();
    Part<vcl::TRzGlyphStatus>("RzGlyphStatus13")->Click();
    // The first click had already run this procedure, so the recorded batches are cleared before
    // the second one. The zero therefore speaks for the second click alone.
    EXPECT_EQ(CountOf("prsyslab_seeListReestr"), 0);
}

TEST_F(LaboratListsTest, TheDoctorsDirectionsClosedStruckOutAndOnlyTheUsersOwn) {
    LoadNM("reg");
    Part<vcl::TRzGlyphStatus>("RzGlyphStatus5")->Click();
    auto* directions = FindOf<Tmkrt_Directions>(*Window());
    ASSERT_TRUE(directions);
    EXPECT_EQ(directions->ClinicId, clinic);
    // The period is set in the fields and takes effect with LoadData. It runs from before the
    // direction of 1 December 12:00 to the one in the last moment of 16 December.
    directions->DateBegin = rtl::EncodeDate(2026, 12, 1);
    directions->DateEnd = rtl::EncodeDate(2026, 12, 16);
    directions->LoadData();
    // The server rounds datetime to steps of about 3 ms, so .996 becomes .997 and the end still
    // takes in the row stored at .997. An end of .999 would round up to the next day's midnight.
    EXPECT_NE(directions->LoadSQL.Text().find("set @dtbeg='20261201 00:00:00';\r\nset @dtend='20261216 23:59:59.996';\r\n"
                                              "set @mkUser='reg';\r\nset @seeOnlySelf=0;"),
              std::string::npos);
    auto& ds = *directions->clLoadData;
    ASSERT_EQ(ds.RecordCount(), 2) << "the one of the day's last stored moment too";
    // The row is found by its kind, so the checks do not depend on the order in which the server
    // returns the two.
    ASSERT_TRUE(ds.Locate("name_kind_naprav", std::string("УЗИ"), {}));
    EXPECT_TRUE(directions->RowClosed());
    EXPECT_EQ(ds.FieldByName("close_docum_code").AsString(), "V-2");
    CardCalls();
    directions->DBGridEh1->DblClick();
    // For a closed direction the double click opens the closing document V-2, not V-1 in which the
    // direction was written.
    EXPECT_NE(CardCalls().find("|reg|pw|K-1|R003|" + clinic + "|V-2|"), std::string::npos);
    ASSERT_TRUE(ds.Locate("name_kind_naprav", std::string("Рентген"), {}));
    EXPECT_FALSE(directions->RowClosed());
    EXPECT_FALSE(directions->miOpenSource->Enabled());

    // only the user's own (doctor 42), then all again
    directions->miOnlyOwn->Click();
    EXPECT_TRUE(directions->miOnlyOwn->Checked());
    // The row left is the one with open_doctor 42. The reference ds stays usable across these
    // reloads because the list refills the same dataset object.
    EXPECT_EQ(ds.RecordCount(), 1);
    directions->miOnlyOwn->Click();
    EXPECT_FALSE(directions->miOnlyOwn->Checked());
    EXPECT_EQ(ds.RecordCount(), 2);
}

TEST_F(LaboratListsTest, AClosedDirectionWithoutItsKeyIsNotStruckOut) {
    // No server takes part here: the dataset is built by hand with the two fields this check
    // needs. The form owns the list and frees it at the end of the test.
    vcl::TForm form(nullptr);
    auto* directions = new Tmkrt_Directions(&form);
    auto& ds = *directions->clLoadData;
    ds.FieldDefs().Add("closed_gl_docum_code", data::TFieldType::ftString, 40);
    ds.FieldDefs().Add("id_naprav", data::TFieldType::ftString, 40);
    ds.CreateDataSet();
    // The closing key is filled while id_naprav is null, and the row does not count as closed.
    // Setting id_naprav on that same record is the one change before the second check, so both
    // values are needed.
    ds.AppendRecord({std::string("{9D000000-0000-4000-8000-000000000002}"), rtl::Variant()});
    EXPECT_FALSE(directions->RowClosed());
    ds.Edit();
    ds.FieldByName("id_naprav").SetAsString("{1}");
    ds.Post();
    EXPECT_TRUE(directions->RowClosed());
}

TEST_F(LaboratListsTest, TheListsShowTheirCaptionsWholeUnderTheRealFonts) {
    textfit::RealFonts fonts;
    // Each pass has its own window holding one list, which is destroyed with it, so a cut caption
    // can be traced to the list whose number is printed.
    for (int which = 0; which < 3; ++which) {
        vcl::TForm w(nullptr);
        w.SetBounds(0, 0, 1200, 600);
        if (which == 0) new Tmkrt_LaboratReestr(&w);
        if (which == 1) new Tmkrt_LaboratNapravlens(&w);
        if (which == 2) new Tmkrt_Directions(&w);
        w.Show();
        EXPECT_EQ(textfit::Describe(textfit::CutCaptions(w).cut), "") << which;
    }
}

} // namespace
} // namespace frontdesk::testing
