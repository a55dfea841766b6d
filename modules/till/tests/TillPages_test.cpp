// The pages of the cash module's catalogue: the periods of the receipt history and the sessions list under
// the fake clock, the register settings' registry values and departments, and the driver settings text
// kept out of every log.

#include "TillFixture.h"

#include "modules/till/catalog/Tfr_SettingsKKMList.h"
#include "modules/till/sessions/SessionLists.h"
#include "modules/till/sessions/Tfr_HistoryOper.h"
#include "modules/till/sessions/Tfr_OptionKassa.h"
#include "modules/till/settings/Tfr_kkmSettingsPR.h"

#include "data/TClientDataSet.h"
#include "os/TRegistry.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

namespace {

using till::testing::TillTest;

class TillPagesTest : public TillTest {
protected:
    template <class T> T& Page() {
        auto form = std::make_unique<vcl::TForm>(nullptr);
        form->SetBounds(0, 0, 1024, 700);
        auto* page = new T(form.get());
        page->SetParent(form.get());
        forms.push_back(std::move(form));
        return *page;
    }
    static std::multiset<std::string> Column(data::TDataSet& ds, const std::string& field) {
        std::multiset<std::string> values;
        for (ds.First(); ds.Active() && !ds.Eof(); ds.Next()) values.insert(ds.FieldByName(field).AsString());
        return values;
    }
};

// Today (the fake clock's 5 March 2024) runs to its last moment in the receipt history; the sessions list
// from yesterday 00:00 to the end of today: a receipt at 22:00 and a session opened in today's last second
// are listed, tomorrow's are not.
TEST_F(TillPagesTest, ThePeriodsEndWithTheEndOfTheirLastDay) {
    const std::string c = std::string("'") + kClinic + "'";
    const struct {
        const char* number;
        const char* at;
    } receipts[] = {{"yesterday", "20240304 23:00:00"}, {"morning", "20240305 00:00:00"},
                    {"at 22", "20240305 22:00:00"},     {"last second", "20240305 23:59:59.500"},
                    {"tomorrow", "20240306 00:00:00"}};
    for (const auto& r : receipts)
        Exec("insert into dbo.AA_MKASSA (idcheck, idkindoper, sumsale, sumpay, sumback, dtcheck, ncheck, SNKKM, "
             "idglobal_clinic) values (newid(), 1, 10, 10, 0, '" + std::string(r.at) + "', N'" + r.number + "', N'" +
             Serial() + "', " + c + ")");
    auto& history = Page<till::Tfr_HistoryOper>();
    history.SetServer(&connection);
    history.LoadData();
    EXPECT_EQ(Column(*history.clKSoper, "ncheck"),
              (std::multiset<std::string>{"morning", "at 22", "last second"}));

    const struct {
        const char* number;
        const char* at;
    } sessions[] = {{"before", "20240303 23:00:00"}, {"yesterday", "20240304 00:00:00"},
                    {"last second", "20240305 23:59:59.500"}, {"tomorrow", "20240306 00:00:00"}};
    for (const auto& s : sessions)
        Exec("insert into dbo.AA_KKM_SESSIONS (idSession, idglobal_clinic, SNKKM, dtOpen, dtClose, isClose, ncash) "
             "values (newid(), " + c + ", N'" + Serial() + "', '" + s.at + "', '" + s.at + "', 1, N'" + s.number + "')");
    auto& page = Page<till::Tfr_OptionKassa>();
    page.SetServer(&connection);
    page.LoadData();
    EXPECT_EQ(Column(*page.Sessions->clLoadData, "dtopen").size(), 2u) << dialogs.All();
    std::multiset<std::string> opened;
    for (const auto& v : Column(*page.Sessions->clLoadData, "dtopen")) opened.insert(v.substr(0, 10));
    EXPECT_EQ(opened, (std::multiset<std::string>{"04.03.2024", "05.03.2024"}));
}

// The registry values of the settings page: read when the page opens, an unreadable or odd value leaving
// its default or its box as it is; "Применить" writes only into an existing key.
TEST_F(TillPagesTest, TheRegistrySettings) {
    const struct {
        const char* what;
        std::function<void()> prepare;
        bool ffd10, ffd105, kassa, left;
        int podpis;
    } cases[] = {
        {"no key", [] { os::TRegistry(os::HKEY_LOCAL_MACHINE).DeleteKey("SOFTWARE\\CORVALT\\MAIN"); }, false, false,
         false, false, -1},
        {"format 1.05, the flags on",
         [] {
             SetMain("KassaFFDVersion", "1.05");
             SetMainInt("Kassa", 1);
             SetMainInt("KKMLeft", 1);
             SetMainInt("kassa_podpis", 1);
         },
         false, true, true, true, 1},
        {"format 1 as a number, flags neither 0 nor 1",
         [] {
             SetMainInt("KassaFFDVersion", 1);
             SetMainInt("Kassa", 7);
             SetMain("KKMLeft", "да");
         },
         true, false, false, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        os::TRegistry(os::HKEY_LOCAL_MACHINE).DeleteKey("SOFTWARE\\CORVALT\\MAIN");
        c.prepare();
        auto& page = Page<till::Tfr_kkmSettingsPR>();
        page.Work().SetRemoteServer(&connection);
        page.LoadAll();
        EXPECT_EQ(page.rbFFD10->Checked(), c.ffd10);
        EXPECT_EQ(page.rbFFD105->Checked(), c.ffd105);
        EXPECT_EQ(page.cbKassa->Checked(), c.kassa);
        EXPECT_EQ(page.cbKKMLeft->Checked(), c.left);
        EXPECT_EQ(page.cbPodpis->ItemIndex(), c.podpis);
    }

    // "Применить" without the key creates nothing; with it, writes every value
    os::TRegistry(os::HKEY_LOCAL_MACHINE).DeleteKey("SOFTWARE\\CORVALT\\MAIN");
    auto& page = Page<till::Tfr_kkmSettingsPR>();
    page.Work().SetRemoteServer(&connection);
    page.LoadAll();
    page.rbFFD105->SetChecked(true);
    page.cbKassaARM->SetChecked(true);
    page.SaveRegistrySettings();
    EXPECT_FALSE(os::TRegistry(os::HKEY_LOCAL_MACHINE).KeyExists("SOFTWARE\\CORVALT\\MAIN"));
    SetMainInt("Kassa", 1);
    page.SaveRegistrySettings();
    os::TRegistry reg(os::HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKeyReadOnly("SOFTWARE\\CORVALT\\MAIN"));
    EXPECT_EQ(reg.ReadString("KassaFFDVersion"), "1.05");
    EXPECT_EQ(reg.ReadInteger("KassaARM"), 1);
    EXPECT_EQ(reg.ReadInteger("Kassa"), 0); // the page's box, not the value written behind it
}

// The departments: the two default rows added when missing, every row of the user kept on reopening.
TEST_F(TillPagesTest, TheDepartmentsAreKeptOnReopening) {
    Exec("delete from dbo.AA_KKMSETT");
    Exec("insert into dbo.AA_KKMSETT (IdKKMModul, IdNal, IdBesnal) values ('AP', 5, 6), ('ST', 7, 8)");
    for (int open = 0; open < 2; ++open) {
        SCOPED_TRACE(open);
        auto& page = Page<till::Tfr_kkmSettingsPR>();
        page.Work().SetRemoteServer(&connection);
        page.LoadAll();
        EXPECT_EQ(Column(*page.clSetKassaSee, "IdKKMModul"), (std::multiset<std::string>{"AP", "ST", "VK"}));
        EXPECT_EQ(Scalar("select IdNal from dbo.AA_KKMSETT where IdKKMModul='AP'"), "5");
        EXPECT_EQ(Scalar("select IdNal from dbo.AA_KKMSETT where IdKKMModul='VK'"), "3");
    }
    EXPECT_EQ(dialogs.All(), "");
}

// A module's driver settings go through the driver's dialog and back into the database, and no log of the
// page, of the register object or of the module holds them.
TEST_F(TillPagesTest, TheDriverSettingsTextIsInNoLog) {
    const std::string secret = "Пароль-ОФД-7731";
    const std::string settings = "{\"Register\": \"kkm1\", \"AccessPassword\": \"" + secret + "\"}";
    Exec("delete from dbo.kkm_settings where idModul=N'kvo'");
    Exec("insert into dbo.kkm_settings (idkkm, idglobal_clinic, idModul, kkmProperts) values (newid(), '" +
         std::string(kClinic) + "', N'kvo', N'" + settings + "')");
    auto& page = Page<till::Tfr_kkmSettingsPR>();
    page.Work().SetRemoteServer(&connection);
    page.LoadAll();
    page.btnDriverKvo->Click();
    std::string logs = page.rzErrMemo->Text() + "\n" + LogFile() + "\n" + dialogs.All();
    for (int i = 0; i < page.Log.Count(); ++i) logs += page.Log[i] + "\n";
    EXPECT_NE(logs.find("Строка - SaveMyValues ... kvo"), std::string::npos) << logs;
    EXPECT_EQ(logs.find(secret), std::string::npos) << logs;
    EXPECT_EQ(logs.find("AccessPassword"), std::string::npos) << logs;
    // the dialog changed nothing: the same settings stored again
    EXPECT_EQ(Scalar("select kkmProperts from dbo.kkm_settings where idModul=N'kvo'"), settings);
}

// The register models (one per module of the clinic) with the default register of each module marked; the
// pop-up item makes the current row's register the default of its module, the module's other register
// losing the mark and the other modules' defaults kept.
TEST_F(TillPagesTest, TheModelsWithTheDefaultMark) {
    const std::string c = std::string("'") + kClinic + "'";
    Exec("update dbo.cfg_kkm_models set kkm_discribtion=N'kkm1' where idKKM='" + std::string(kKkm1) + "'");
    Exec("insert into dbo.cfg_kkm_models (idKKM, idglobal_Clinic, idModul, kkm_discribtion, TaxValueInt) values "
         "(newid(), " + c + ", N'apt', N'kkm3', 0)");
    Exec("insert into dbo.AA_LISTKASS (idkkm, idglobal_clinic, kkm_discribtion, SNKKM, idModul, isDefault, isDell) "
         "values (newid(), " + c + ", N'старая аптечная', NULL, N'apt', 1, 0)");
    auto& list = Page<till::Tfr_SettingsKKMList>();
    list.RemoteServer = &connection;
    list.SQLWork->SetRemoteServer(&connection);
    list.LoadData();
    auto defaults = [&] {
        std::map<std::string, bool> marks;
        auto& ds = *list.clLoadData;
        for (ds.First(); !ds.Eof(); ds.Next())
            marks[ds.FieldByName("kkm_discribtion").AsString()] = ds.FieldByName("isDefault").AsBoolean();
        return marks;
    };
    EXPECT_EQ(defaults(), (std::map<std::string, bool>{{"kkm1", true}, {"kkm3", false}}));
    ASSERT_TRUE(list.clLoadData->Locate("kkm_discribtion", {rtl::Variant(std::string("kkm3"))}));
    list.ppItem1->Click();
    EXPECT_EQ(defaults(), (std::map<std::string, bool>{{"kkm1", true}, {"kkm3", true}}));
    EXPECT_EQ(Count("from dbo.AA_LISTKASS where idModul=N'apt' and isDefault=1"), 1);
    EXPECT_EQ(Scalar("select isDefault from dbo.AA_LISTKASS where kkm_discribtion=N'старая аптечная'"), "False");
    EXPECT_EQ(dialogs.All(), "");
}

} // namespace
