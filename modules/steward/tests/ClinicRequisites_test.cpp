// The clinic requisites editor in the central base and in a clinic's own base: the one UPDATE with its
// literals and its columns, the workstation's default clinic in the registry, the tax rates and their
// panel, the logo, over the application server in-process on the reference database with scripted
// dialogs.

#include "modules/steward/clinics/OwnOrganisations.h"
#include "modules/steward/clinics/Tfr_seeCliniks.h"

#include "common/foundation/TmySQL_Work.h"
#include "ScreenFixture.h"

#include "data/TClientDataSet.h"
#include "os/EventLoop.h"
#include "os/TRegistry.h"
#include "rtl/DateTime.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/Graphics.h"
#include "vcl/VendorClasses.h"

#include "textfit/TextFit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>

namespace {

using steward::Tfr_seeCliniks;

constexpr const char* kLesnaya = "B0000000-0000-4000-8000-0000000000B2";
constexpr const char* kRowKey = "C1000000-0000-4000-8000-0000000000C1";

class ClinicRequisitesTest : public steward::testing::ScreenTest {
protected:
    Tfr_seeCliniks* frame = nullptr;
    int nodeRefreshes = 0;

    void SetUp() override {
        ScreenTest::SetUp();
        Exec(std::string("insert into dbo.repl_listfilials (idglobal_Clinic, gl_id_filial, idfilial, namefilial, ShName, v_lice) values ('") +
             kLesnaya + "', '" + kRowKey + "', 3, N'Клиника на Лесной', N'Лесная', N'директора')");
        Exec(std::string("insert into dbo.listfilials (idfilial, namefilial, ShName, idglobal_clinic) values "
                         "(3, N'Клиника на Лесной', N'Лесная', '") + kLesnaya + "'), (4, N'Другая', N'Другая', NULL)");
    }
    void Open(bool central) {
        Exec(std::string("update dbo.sys_db_identity set IsGlobal=") + (central ? "1" : "0"));
        frame = new Tfr_seeCliniks(window.get());
        frame->RemoteServer = &connection;
        frame->IdFilial = 3;
        frame->IdGlobalClinic = kLesnaya;
        if (central) frame->GlIdFilial = kRowKey;
        frame->OnClinicSaved = [this] { ++nodeRefreshes; };
        frame->Load();
        connection.proxy->commandTexts.clear();
    }
    std::vector<std::string> Sent(const std::string& part) const {
        std::vector<std::string> out;
        for (const auto& t : connection.proxy->commandTexts)
            if (t.find(part) != std::string::npos) out.push_back(t);
        return out;
    }
    bool Shown(const std::string& name) const {
        auto* c = dynamic_cast<vcl::TControl*>(frame->FindComponent(name));
        return c && c->Visible();
    }
};

TEST_F(ClinicRequisitesTest, CentralSaveKeepsAnApostropheAndWritesTheCentralFields) {
    Open(true);
    EXPECT_TRUE(frame->IsGlobal());
    EXPECT_EQ(frame->lbMode->Caption(), "Глобальная конфигурация");
    EXPECT_TRUE(Shown("ed_v_lice") && Shown("ed_ogrn") && Shown("ed_sms_podpis"));
    EXPECT_EQ(frame->clClinic().FieldByName("namefilial").AsString(), "Клиника на Лесной");
    // not editing: nothing written, the node refreshed
    frame->RzButton1->Click();
    EXPECT_TRUE(Sent("update ").empty());
    EXPECT_EQ(nodeRefreshes, 1);
    auto& c = frame->clClinic();
    c.Edit();
    c.FieldByName("ShName").SetAsString("ООО \"O'Neil & Ко\"");
    c.FieldByName("v_lice").SetAsString("директора Петрова П.П., действующего на основании Устава");
    c.FieldByName("ogrn").SetAsString("1027700132195");
    c.FieldByName("sms_podpis").SetAsString("Лесная'");
    c.FieldByName("dont_use").SetAsBoolean(true);
    frame->RzButton1->Click();
    EXPECT_EQ(nodeRefreshes, 2);
    ASSERT_EQ(Sent("update repl_listfilials").size(), 1u);
    EXPECT_NE(Sent("update repl_listfilials")[0].find(std::string("where gl_id_filial='") + kRowKey + "'"), std::string::npos);
    const std::string row = std::string(" from repl_listfilials where idfilial=3");
    EXPECT_EQ(Scalar("select ShName" + row), "ООО \"O'Neil & Ко\"");
    EXPECT_EQ(Scalar("select v_lice" + row), "директора Петрова П.П., действующего на основании Устава");
    EXPECT_EQ(Scalar("select ogrn" + row), "1027700132195");
    EXPECT_EQ(Scalar("select sms_podpis" + row), "Лесная'");
    EXPECT_EQ(Scalar("select dont_use" + row), "True");
    EXPECT_EQ(Scalar("select namefilial from repl_listfilials where idfilial=1"), "Клиника на Садовой") << "one row";
}

TEST_F(ClinicRequisitesTest, LocalSaveUsesTheSelectedClinicsNumberWithoutTheCentralFields) {
    Open(false);
    EXPECT_FALSE(frame->IsGlobal());
    EXPECT_EQ(frame->lbMode->Caption(), "Локальная конфигурация");
    EXPECT_FALSE(Shown("ed_v_lice") || Shown("ed_ogrn") || Shown("ed_sms_podpis") || Shown("lb_ogrn"));
    auto& c = frame->clClinic();
    ASSERT_FALSE(c.IsEmpty());
    EXPECT_EQ(c.FieldByName("namefilial").AsString(), "Клиника на Лесной") << "the selected clinic, not number 0";
    c.Edit();
    c.FieldByName("LnName").SetAsString("Общество \"Лесная д'Арк\"");
    frame->RzButton1->Click();
    const auto updates = Sent("update listfilials");
    ASSERT_EQ(updates.size(), 1u);
    for (const char* central : {"v_lice", "ogrn", "sms_podpis"}) EXPECT_EQ(updates[0].find(central), std::string::npos);
    EXPECT_NE(updates[0].find("where idfilial=3"), std::string::npos);
    EXPECT_EQ(Scalar("select LnName from listfilials where idfilial=3"), "Общество \"Лесная д'Арк\"");
    EXPECT_EQ(Scalar("select LnName from listfilials where idfilial=4"), "NULL");
}

TEST_F(ClinicRequisitesTest, AnUnreadableRowIsReported) {
    Exec("update dbo.sys_db_identity set IsGlobal=0");
    Exec("drop table dbo.listfilials");
    frame = new Tfr_seeCliniks(window.get());
    frame->RemoteServer = &connection;
    frame->IdFilial = 3;
    dialogs.Answer("Не могу открыть запрос!\nselect * from listfilials where idfilial=3", vcl::mrOk);
    frame->Load();
}

TEST_F(ClinicRequisitesTest, DefaultClinicGoesToTheRegistryOnlyWhenTheKeyExists) {
    Open(true);
    {
        os::TRegistry reg(os::HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(reg.DeleteKey(Tfr_seeCliniks::kMainKey)); // a workstation without the key
    }
    dialogs.Answer("Внимание! Нарушены записи в реестре!", vcl::mrOk);
    frame->RzButton2->Click();
    {
        os::TRegistry reg(os::HKEY_LOCAL_MACHINE);
        EXPECT_FALSE(reg.OpenKeyReadOnly(Tfr_seeCliniks::kMainKey)) << "the key is not made";
        ASSERT_TRUE(reg.OpenKey(Tfr_seeCliniks::kMainKey, true));
    }
    frame->RzButton2->Click();
    os::TRegistry reg(os::HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKeyReadOnly(Tfr_seeCliniks::kMainKey));
    EXPECT_EQ(reg.ReadInteger("IDF"), 3);
    EXPECT_EQ(frame->lbCurrentClinic->Caption(), "Текущая клиника: Клиника на Лесной");
}

TEST_F(ClinicRequisitesTest, TaxRatesAreWrittenWhereTheyWereRead) {
    for (bool central : {true, false}) {
        SCOPED_TRACE(central ? "central" : "local");
        Open(central);
        const std::string table = central ? "repl_xum_tax" : "xum_tax";
        frame->RzToolButton3->Click(); // empty: asks nothing
        frame->RzToolButton1->Click();
        EXPECT_TRUE(frame->pnTaxEdit->Visible());
        EXPECT_FALSE(frame->RzButton1->Enabled()) << "the clinic's save waits for the panel";
        EXPECT_FALSE(frame->RzButton2->Enabled());
        EXPECT_FALSE(frame->gridTaxes->Enabled());
        auto& t = frame->clTaxEdit();
        t.FieldByName("dtbeg").SetAsDateTime(rtl::EncodeDate(2026, 1, 1));
        t.FieldByName("dtend").SetAsDateTime(rtl::EncodeDate(2026, 12, 31));
        t.FieldByName("nametax").SetAsString("НДС 'льготный'");
        t.FieldByName("valtax").SetAsString("10");
        frame->RzButton3->Click();
        EXPECT_FALSE(frame->pnTaxEdit->Visible());
        EXPECT_TRUE(frame->RzButton1->Enabled());
        ASSERT_EQ(Sent("insert into " + table).size(), 1u);
        EXPECT_NE(Sent("insert into " + table)[0].find("'20260101', '20261231', N'НДС ''льготный''', '10'"),
                  std::string::npos);
        EXPECT_EQ(Scalar("select nametax from " + table + " where idfilial=3"), "НДС 'льготный'");
        if (central) {
            EXPECT_NE(rtl::UpperCase(Scalar("select idglobal_clinic from repl_xum_tax")).find(kLesnaya), std::string::npos);
        }
        EXPECT_EQ(frame->clTaxes().RecordCount(), 1);
        // edit
        frame->RzToolButton2->Click();
        frame->clTaxEdit().FieldByName("valtax").SetAsString("20");
        frame->RzButton3->Click();
        EXPECT_EQ(Scalar("select cast(valtax as int) from " + table), "20");
        // cancel changes nothing
        frame->RzToolButton2->Click();
        frame->clTaxEdit().FieldByName("valtax").SetAsString("99");
        frame->RzButton4->Click();
        EXPECT_EQ(Scalar("select cast(valtax as int) from " + table), "20");
        // delete asks
        dialogs.Answer("Вы действительно хотите удалить запись?", vcl::mrYes);
        frame->RzToolButton3->Click();
        EXPECT_EQ(Scalar("select count(*) from " + table), "0");
        EXPECT_EQ(frame->clTaxes().RecordCount(), 0);
        delete frame;
        frame = nullptr;
    }
}

TEST_F(ClinicRequisitesTest, TheLogoIsAJpegFile) {
    Open(true);
    vcl::TBitmap bitmap(8, 8);
    vcl::TJPEGImage jpeg;
    jpeg.Assign(bitmap);
    const std::string bytes = jpeg.SaveToBytes();
    const auto good = root / "logo.jpg", bad = root / "logo.txt";
    std::ofstream(good, std::ios::binary) << bytes;
    std::ofstream(bad, std::ios::binary) << "not a picture";
    dialogs.AnswerFiles({bad.string()});
    EXPECT_ANY_THROW(frame->RzButton5->Click());
    EXPECT_EQ(Scalar("select count(*) from cfg_AA_HTML_PARS"), "0");
    dialogs.AnswerFiles({good.string()});
    frame->RzButton5->Click();
    EXPECT_EQ(Scalar("select datalength(HTML_VAL) from cfg_AA_HTML_PARS where IDHTML_PAR='IMG_LOGO'"),
              std::to_string(bytes.size()));
    dialogs.AnswerFiles({good.string()});
    frame->RzButton5->Click();
    EXPECT_EQ(Scalar("select count(*) from cfg_AA_HTML_PARS"), "1") << "replaced";
}

TEST_F(ClinicRequisitesTest, ListsOnTheirTabsAndCaptionsWholeUnderTheRealFonts) {
    textfit::RealFonts fonts;
    Open(true);
    EXPECT_EQ(frame->my_ListTerminals->Name(), "my_ListTerminals");
    EXPECT_EQ(frame->my_ListSelfOrgs->Name(), "my_ListSelfOrgs");
    EXPECT_EQ(frame->my_ListTerminals->Parent(), frame->tsTerminals);
    for (auto* sheet : {frame->tsMain, frame->tsDocs, frame->tsTaxes, frame->tsTaxSystem}) {
        frame->pcClinic->SetActivePage(sheet);
        EXPECT_EQ(textfit::Describe(textfit::CutCaptions(*window).cut), "") << sheet->Caption();
    }
}

} // namespace
