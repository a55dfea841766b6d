// The pages of the cash module's catalogue: the periods of the receipt history and the sessions list under
// the fake clock, the register settings' registry values and departments, and the driver settings text
// kept out of every log.

#include "TillFixture.h"

#include "modules/till/catalog/Tfr_EditKKMName.h"
#include "modules/till/catalog/Tfr_SettingsKKMList.h"
#include "modules/till/sessions/SessionLists.h"
#include "modules/till/sessions/Tfr_HistoryOper.h"
#include "modules/till/sessions/Tfr_OptionKassa.h"
#include "modules/till/settings/Tfr_EditTypeRashKKM.h"
#include "modules/till/settings/Tfr_kkmSettingsPR.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "os/TRegistry.h"
#include "rtl/Strings.h"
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

// The sessions list's pop-up: "Принудительно закрыть сессию" asks first and, answered Yes, closes every
// active session of the current row's register (its number with an apostrophe), the other register's
// and the closed ones kept, and shows the list again; "Показать история чеков" shows the current session's
// receipts, and only those, in the panel "История чеков" under the session's period.
TEST_F(TillPagesTest, TheSessionsListClosesARegistersSessionsAndShowsASessionsReceipts) {
    const std::string c = std::string("'") + kClinic + "'";
    const struct {
        const char* id;
        const char* serial;
        const char* opened;
        bool closed;
    } sessions[] = {{"{5E550000-0000-4000-8000-00000000000A}", "O''Neil-1", "20240305 08:00:00", false},
                    {"{5E550000-0000-4000-8000-00000000000B}", "O''Neil-1", "20240304 08:00:00", false},
                    {"{5E550000-0000-4000-8000-00000000000C}", "O''Neil-1", "20240304 07:00:00", true},
                    {"{5E550000-0000-4000-8000-00000000000D}", "B-2", "20240305 07:30:00", false}};
    for (const auto& s : sessions)
        Exec(std::string("insert into dbo.AA_KKM_SESSIONS (idSession, idglobal_clinic, SNKKM, dtOpen, dtClose, "
                         "isClose, ncash) values ('") + s.id + "', " + c + ", N'" + s.serial + "', '" + s.opened +
             "', " + (s.closed ? "'20240304 20:00:00', 1" : "NULL, 0") + ", N'1')");
    const struct {
        const char* session;
        const char* number;
    } receipts[] = {{"{5E550000-0000-4000-8000-00000000000A}", "a-1"},
                    {"{5E550000-0000-4000-8000-00000000000A}", "a-2"},
                    {"{5E550000-0000-4000-8000-00000000000D}", "d-1"}};
    for (const auto& r : receipts)
        Exec(std::string("insert into dbo.AA_MKASSA (idcheck, idkindoper, sumsale, sumpay, sumback, dtcheck, ncheck, "
                         "SNKKM, idglobal_clinic, idSession) values (newid(), 1, 10, 10, 0, '20240305 10:00:00', N'") +
             r.number + "', N'x', " + c + ", '" + r.session + "')");
    auto& page = Page<till::Tfr_OptionKassa>();
    page.SetServer(&connection);
    page.LoadData();
    auto& list = *page.Sessions;
    auto item = [&](const std::string& caption) {
        for (int i = 0; i < list.PopupMenu->Items()->Count(); ++i)
            if (list.PopupMenu->Items()->Items(i)->Caption() == caption) return list.PopupMenu->Items()->Items(i);
        ADD_FAILURE() << caption;
        return list.PopupMenu->Items()->Items(0);
    };
    auto open = [&] {
        std::multiset<std::string> ids;
        data::TClientDataSet ds;
        work->OpenQuery("select idSession from dbo.AA_KKM_SESSIONS where dtClose is null", "clProbe", ds);
        for (ds.First(); !ds.Eof(); ds.Next()) ids.insert(ds.Fields()[0].AsString());
        return ids;
    };
    const auto all = open();
    ASSERT_EQ(all.size(), 3u);

    // the receipts of the current session
    ASSERT_TRUE(list.clLoadData->Locate("idsession", {rtl::Variant(std::string(sessions[0].id))}));
    item("Показать история чеков")->Click();
    EXPECT_TRUE(page.ReceiptsPanel->Visible());
    EXPECT_EQ(page.ReceiptsPanel->Caption().rfind("Период 05.03.2024 8:00:00", 0), 0u) << page.ReceiptsPanel->Caption();
    EXPECT_EQ(Column(*page.ReceiptsPanel->Checks->clLoadData, "ncheck"), (std::multiset<std::string>{"a-1", "a-2"}));

    // forced close: No closes nothing; Yes closes the register's active sessions
    ASSERT_TRUE(list.clLoadData->Locate("idsession", {rtl::Variant(std::string(sessions[1].id))}));
    dialogs.rules = {{"закрыть сессию", vcl::mrNo}};
    item("Принудительно закрыть сессию")->Click();
    ASSERT_EQ(dialogs.Count("Вы дейстивительно хотите закрыть сессию для ккм с № O'Neil-1?"), 1) << dialogs.All();
    EXPECT_EQ(open(), all);
    dialogs.rules.clear();
    item("Принудительно закрыть сессию")->Click();
    EXPECT_EQ(open(), (std::multiset<std::string>{"{5E550000-0000-4000-8000-00000000000D}"}));
    EXPECT_EQ(Scalar("select convert(nvarchar(30), dtClose, 120) from dbo.AA_KKM_SESSIONS where idSession='" +
                     std::string(sessions[2].id) + "'"),
              "2024-03-04 20:00:00");
    std::map<std::string, bool> shown;
    for (list.clLoadData->First(); !list.clLoadData->Eof(); list.clLoadData->Next())
        shown[list.clLoadData->FieldByName("idsession").AsString()] = list.clLoadData->FieldByName("isClose").AsBoolean();
    EXPECT_EQ(shown, (std::map<std::string, bool>{{sessions[0].id, true}, {sessions[1].id, true},
                                                  {sessions[2].id, true}, {sessions[3].id, false}}));
    EXPECT_EQ(dialogs.Count("Ошибка"), 0) << dialogs.All();
}

// The register settings' driver buttons are enabled whichever driver the workstation has, and each goes
// through that driver's object to the settings of its own module, the other module's kept.
TEST_F(TillPagesTest, TheDriverButtonsStoreTheirModulesSettingsThroughTheInstalledDriver) {
    const struct {
        int driver;
        const char* module;
    } cases[] = {{10, "kvo"}, {10, "apt"}, {8, "kvo"}, {8, "apt"}};
    for (const auto& k : cases) {
        SCOPED_TRACE(std::to_string(k.driver) + " " + k.module);
        SetInstalled(k.driver == 10, true);
        rec10.reset();
        rec8.reset();
        Exec("delete from dbo.kkm_settings where idModul in (N'kvo', N'apt')");
        for (const char* m : {"kvo", "apt"})
            Exec("insert into dbo.kkm_settings (idkkm, idglobal_clinic, idModul, kkmProperts) values (newid(), '" +
                 std::string(kClinic) + "', N'" + m + "', N'{\"Register\": \"kkm" + (m[0] == 'k' ? "1" : "2") + "\"}')");
        auto& page = Page<till::Tfr_kkmSettingsPR>();
        page.Work().SetRemoteServer(&connection);
        page.LoadAll();
        EXPECT_TRUE(page.btnDriverKvo->Enabled());
        EXPECT_TRUE(page.btnDriverApt->Enabled());
        const bool card = std::string(k.module) == "kvo";
        (card ? page.btnDriverKvo : page.btnDriverApt)->Click();
        // the driver of the workstation was asked for its dialog, the other never made
        auto& used = k.driver == 10 ? rec10 : rec8;
        ASSERT_TRUE(used);
        EXPECT_EQ(used->Count(k.driver == 10 ? "showProperties" : "ShowProperties"), 1);
        EXPECT_FALSE(k.driver == 10 ? rec8 : rec10);
        std::string log;
        for (int i = 0; i < page.Log.Count(); ++i) log += page.Log[i] + "\n";
        EXPECT_NE(log.find(std::string("Строка - SaveMyValues ... ") + k.module), std::string::npos) << log;
        // the same settings stored again (the emulated driver gives back what it was given, under driver 8
        // with the line break that reading the text through a list adds)
        auto stored = [&](const char* m) {
            return rtl::TrimRight(Scalar(std::string("select kkmProperts from dbo.kkm_settings where idModul=N'") + m +
                                         "'"));
        };
        EXPECT_EQ(stored("kvo"), "{\"Register\": \"kkm1\"}");
        EXPECT_EQ(stored("apt"), "{\"Register\": \"kkm2\"}");
        EXPECT_EQ(Count("from dbo.kkm_settings"), 2);
    }
    EXPECT_EQ(dialogs.All(), "");
}

// "Редактировать " opens the item type editor on the current module: "ОК" after a change writes the
// module's item type and payment mode (its name kept) and the list shows them; "Отмена", or "ОК" with
// nothing changed, writes nothing.
TEST_F(TillPagesTest, TheItemTypeEditorWritesOnlyAnEditConfirmed) {
    const std::string module = "{53B351CB-87A6-4D82-B170-8CD5BB9B398F}"; // "Возврат по счёту": 4, 4
    const struct {
        const char* what;
        bool edit, ok;
        const char* itemType;
        const char* paymentMode;
    } cases[] = {{"edited, ОК", true, true, "Товар", "Предоплата 100%"},
                 {"edited, Отмена", true, false, "Услуга", "Полный расчёт"},
                 {"unchanged, ОК", false, true, "Услуга", "Полный расчёт"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Exec("update dbo.cfg_kkm_listModulsSystem set idTypeItem=4, idPaymentMode=4 where idModulSystem='" + module +
             "'");
        auto& page = Page<till::Tfr_kkmSettingsPR>();
        page.Work().SetRemoteServer(&connection);
        page.LoadAll();
        ASSERT_TRUE(page.clDataKKM->Locate("NameModulSystem", {rtl::Variant(std::string("Возврат по счёту"))}));
        dialogs.forms["frmEditTypeRash"] = [&](vcl::TCustomForm& form) {
            auto* editor = Child<till::Tfr_EditTypeRashKKM>(form);
            ASSERT_TRUE(editor);
            EXPECT_EQ(form.Caption(), "Редактирование");
            EXPECT_EQ(editor->clKKMEditData->RecordCount(), 1);
            EXPECT_EQ(editor->clKKMEditData->FieldByName("nameModul").AsString(), "Возврат по счёту");
            EXPECT_EQ(editor->clspKKMItemType->RecordCount(), 5);
            EXPECT_EQ(editor->clspKKMPaymentMode->RecordCount(), 4);
            if (c.edit) {
                editor->clKKMEditData->Edit();
                editor->clKKMEditData->FieldByName("idTypeItem").SetAsInteger(1);
                editor->clKKMEditData->FieldByName("idPaymentMode").SetAsInteger(1);
            }
            if (c.ok)
                editor->RzButton1Click(nullptr);
            else
                editor->RzButton2Click(nullptr);
        };
        page.RzToolButton1Click(nullptr);
        EXPECT_EQ(Scalar("select t.NameItemType + N' / ' + p.NamePaymentMode + N' / ' + m.nameModul from "
                         "dbo.cfg_kkm_listModulsSystem m join dbo.cfg_kkm_sp_ItemType t on t.idItemType=m.idTypeItem "
                         "join dbo.cfg_kkm_sp_PaymentMode p on p.idPaymentMode=m.idPaymentMode where m.idModulSystem='" +
                         module + "'"),
                  std::string(c.itemType) + " / " + c.paymentMode + " / Возврат по счёту");
        ASSERT_TRUE(page.clDataKKM->Locate("NameModulSystem", {rtl::Variant(std::string("Возврат по счёту"))}));
        EXPECT_EQ(page.clDataKKM->FieldByName("NameTypeItem").AsString(), c.itemType);
        EXPECT_EQ(page.clDataKKM->FieldByName("NamePaymentMode").AsString(), c.paymentMode);
        EXPECT_EQ(Count("from dbo.cfg_kkm_listModulsSystem"), 4);
    }
    EXPECT_EQ(dialogs.All(), "");
}

// The models list edits through its panel only: modes 1 and 2 open it ("Вставка", "Редактирование") on a
// new row of the clinic or on the current one, and "Сохранить" writes it; any other mode, the delete button
// among them, neither asks nor deletes nor opens the panel.
TEST_F(TillPagesTest, TheModelsListRefusesEveryEditModeButInsertAndEdit) {
    const struct {
        int mode;
        bool panel;
        const char* caption;
    } cases[] = {{1, true, "Вставка"}, {2, true, "Редактирование"}, {3, false, ""}, {0, false, ""},
                 {4, false, ""},      {-1, false, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        auto& list = Page<till::Tfr_SettingsKKMList>();
        list.RemoteServer = &connection;
        list.SQLWork->SetRemoteServer(&connection);
        list.LoadData();
        const int before = Count("from dbo.cfg_kkm_models");
        ASSERT_GT(before, 0);
        list.rzLabelEdPan1->SetCaption("");
        list.EditRecord(c.mode);
        EXPECT_EQ(list.rzEditPanel->Visible(), c.panel);
        EXPECT_EQ(list.rzLabelEdPan1->Caption(), c.caption);
        EXPECT_EQ(Count("from dbo.cfg_kkm_models"), before);
        EXPECT_EQ(dialogs.All(), "") << list.SQLWork->GetErrorText();
        dialogs.texts.clear();
    }
    auto& list = Page<till::Tfr_SettingsKKMList>();
    list.RemoteServer = &connection;
    list.SQLWork->SetRemoteServer(&connection);
    list.LoadData();
    const int before = list.clLoadData->RecordCount();
    // the list's delete button
    list.RzToolButton3->Click();
    EXPECT_EQ(Count("from dbo.cfg_kkm_models"), before);
    EXPECT_EQ(list.clLoadData->RecordCount(), before);
    // a new model, saved, and then edited
    list.EditRecord(1);
    ASSERT_TRUE(list.Editor->dsMainData->DataSet());
    auto& row = *list.Editor->dsMainData->DataSet();
    row.FieldByName("idModul").SetAsString("apt");
    row.FieldByName("kkm_discribtion").SetAsString("Аптечная O'Neil");
    list.RzButton1->Click();
    EXPECT_FALSE(list.rzEditPanel->Visible());
    EXPECT_EQ(Count("from dbo.cfg_kkm_models where kkm_discribtion=N'Аптечная O''Neil' and idModul=N'apt' and "
                    "idglobal_Clinic='" + std::string(kClinic) + "'"), 1);
    EXPECT_EQ(list.clLoadData->RecordCount(), before + 1);
    ASSERT_TRUE(list.clLoadData->Locate("kkm_discribtion", {rtl::Variant(std::string("Аптечная O'Neil"))}));
    list.EditRecord(2);
    list.Editor->dsMainData->DataSet()->FieldByName("kkm_user_inn").SetAsString("7701234567");
    list.RzButton1->Click();
    EXPECT_EQ(Scalar("select kkm_user_inn from dbo.cfg_kkm_models where kkm_discribtion=N'Аптечная O''Neil'"),
              "7701234567");
    EXPECT_EQ(Count("from dbo.cfg_kkm_models"), before + 1);
    EXPECT_EQ(dialogs.All(), "");
}

} // namespace
