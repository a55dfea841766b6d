// The address frame against the address-classifier server's stand-in on loopback (an in-process host
// listening on 127.0.0.1, found through the activation registry by "addrhost.coAddrHost") over a copy
// of the small KLADR database: the code prefixes of the five lists, the loads on their worker threads
// and the hand-over of their rows, a frame freed before its load ends, the error log, the clearing of
// the lower codes on entering a list, and the joined address.
#include "common/card/TMyRegionThread.h"
#include "common/card/Tfr_KladrForm.h"
#include "outside/addrhost/TcoAddrHost.h"
#include "server/tests/ServerFixture.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "os/EventLoop.h"
#include "os/Paths.h"
#include "remote/ActivationRegistry.h"
#include "remote/Connections.h"
#include "remote/RemoteHost.h"
#include "rtl/Encoding.h"
#include "vcl/Dialogs.h"
#include "vcl/VendorClasses.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>

namespace {

using common::Tfr_KladrForm;
using common::TMyRegionThread;

class KladrFormTest : public pelmora::testing::DataRootTest {
protected:
    static constexpr const char* kKey = "kladr-test-key";
    std::unique_ptr<remote::RemoteHost> host;
    remote::ClientSettings previous = remote::GetClientSettings();
    data::TClientDataSet row{"clInfoViewCL12777"};
    std::unique_ptr<vcl::TForm> owner;
    Tfr_KladrForm* frame = nullptr;
    vcl::TDialogScript dialogs;
    std::atomic<int> instancesMade{0};

    void SetUp() override {
        DataRootTest::SetUp();
        const auto db = root / "kladr" / "KLADR.db";
        std::filesystem::create_directories(db.parent_path());
        std::filesystem::copy_file(CORVALT_KLADR_DB_FILE, db);
        remote::HostOptions o;
        o.installationKey = kKey;
        o.timerThread = false;
        o.listen.push_back({"127.0.0.1", 0, ""});
        host = std::make_unique<remote::RemoteHost>(o);
        host->AddClass(outside::TcoAddrHost::ClassInfoFor(outside::TcoAddrHost::EmbeddedConnectionString(db.string())));
        host->OnInstanceChange = [this](const remote::InstanceInfo&, bool made) {
            if (made) ++instancesMade;
        };
        host->Start();
        remote::ActivationRegistry::Default().Register(outside::TcoAddrHost::ActivationEntryAt(host->Bound().at(0)));
        remote::ClientSettings s = previous;
        s.installationKey = kKey;
        remote::SetClientSettings(s);

        for (const char* name : {"KL_OBLAST", "KL_REGION", "KL_TOWN", "KL_NASPUNKT", "KL_STREET", "Street", "House",
                                 "Korpus", "Flat", "PostIndex", "adress_full"})
            row.FieldDefs().Add(name, data::TFieldType::ftString, 150);
        row.CreateDataSet();
        row.Append();
        row.Post();
        owner = std::make_unique<vcl::TForm>(nullptr);
        frame = new Tfr_KladrForm(owner.get());
        frame->dsMainData->SetDataSet(&row);
        dialogs.SetAcceptPlainMessages(true);
    }
    void TearDown() override {
        WaitForLoads();
        owner.reset();
        host.reset();
        remote::SetClientSettings(previous);
        DataRootTest::TearDown();
    }

    // Runs the hand-overs of the running loads until every load thread is gone.
    static void WaitForLoads() {
        os::EventLoop::Main().ProcessPostedUntil([] { return TMyRegionThread::Alive() == 0; });
    }
    void SetCodes(std::initializer_list<std::pair<const char*, const char*>> codes) {
        row.Edit();
        for (const auto& [field, value] : codes)
            if (value)
                row.FieldByName(field).SetAsString(value);
            else
                row.FieldByName(field).Clear();
        row.Post();
    }
    static std::vector<std::string> Column(data::TClientDataSet& list, const char* field) {
        std::vector<std::string> out;
        if (!list.Active()) return out;
        for (list.First(); !list.Eof(); list.Next())
            out.push_back(list.FieldByName(field).AsString());
        return out;
    }
    std::string ErrorLog() const {
        std::ifstream in(os::MapPath(TMyRegionThread::kLogFile), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return rtl::Cp1251ToUtf8(s.str());
    }
};

// Each list's prefix comes from the first chosen level above it (a null code passes the search on), and
// the list holds what the classifier has under that prefix, current records only.
TEST_F(KladrFormTest, EachListTakesItsPrefixFromTheFirstChosenLevelAbove) {
    enum List { Districts, Towns, Settlements, Streets };
    struct Case {
        const char* what;
        List list;
        const char *oblast, *region, *town, *naspunkt;
        const char* prefix;
        std::vector<std::string> names;
    };
    const std::vector<Case> cases = {
        {"districts of a region", Districts, "5000000000000", nullptr, nullptr, nullptr, "50",
         {"Истринский р-н", "Рузский р-н"}},
        {"districts without a region: the whole country", Districts, nullptr, nullptr, nullptr, nullptr, "",
         {"Истринский р-н", "Конаковский р-н", "Рузский р-н"}},
        {"towns of a district", Towns, "5000000000000", "5001000000000", nullptr, nullptr, "50010", {"Истра г"}},
        {"towns of a region without a district", Towns, "5000000000000", nullptr, nullptr, nullptr, "50000",
         {"Подольск г"}},
        {"settlements of a town", Settlements, "5000000000000", "5001000000000", "5001000100000", nullptr,
         "50010001", {"Новоиерусалимский п"}},
        {"settlements of a district without a town", Settlements, "5000000000000", "5001000000000", nullptr,
         nullptr, "50010", {"Новоиерусалимский п", "Павловская Слобода с"}},
        {"settlements of a region only", Settlements, "6900000000000", nullptr, nullptr, nullptr, "69",
         {"Редкино пгт"}},
        {"streets of a settlement", Streets, "5000000000000", "5001000000000", nullptr, "5001000000100",
         "50010000001", {"Луговая ул"}},
        {"streets of a town without a settlement", Streets, "5000000000000", "5001000000000", "5001000100000",
         nullptr, "50010001", {"Ленина ул", "Советская пл"}},
        {"streets of a federal city: the outdated name left out", Streets, "7700000000000", nullptr, nullptr,
         nullptr, "77", {"Арбат ул", "Тверская ул"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetCodes({{"KL_OBLAST", c.oblast}, {"KL_REGION", c.region}, {"KL_TOWN", c.town}, {"KL_NASPUNKT", c.naspunkt}});
        const std::string o = c.oblast ? c.oblast : "", r = c.region ? c.region : "", t = c.town ? c.town : "",
                          n = c.naspunkt ? c.naspunkt : "";
        std::string sql;
        data::TClientDataSet* list = nullptr;
        const char* field = nullptr;
        WaitForLoads(); // the hidden region edit's own reload of the districts
        switch (c.list) {
        case Districts:
            sql = Tfr_KladrForm::BuildDistrictsSQL(o), list = frame->clAdres_Rayon, field = "NAMEREGION";
            frame->LoadDistricts();
            break;
        case Towns:
            sql = Tfr_KladrForm::BuildTownsSQL(r, o), list = frame->clAdres_Town, field = "NAMETOWN";
            frame->LoadTowns();
            break;
        case Settlements:
            sql = Tfr_KladrForm::BuildSettlementsSQL(t, r, o), list = frame->clAdres_Naspunkt,
            field = "NAMENASPUNKT";
            frame->LoadSettlements();
            break;
        case Streets:
            sql = Tfr_KladrForm::BuildStreetsSQL(n, t, r, o), list = frame->clAdres_Street, field = "NAMESTREET";
            frame->LoadStreets();
            break;
        }
        EXPECT_NE(sql.find(" DECLARE @Cod nvarchar(255) \r\n SET @Cod='" + std::string(c.prefix) + "' \r\n"),
                  std::string::npos)
            << sql;
        WaitForLoads();
        EXPECT_EQ(Column(*list, field), c.names);
    }
}

TEST_F(KladrFormTest, RegionsAreTheCurrentTopLevelRecordsByName) {
    EXPECT_EQ(Tfr_KladrForm::BuildRegionsSQL(),
              " SELECT (KL.[NAME]+' '+KL.SOCR) as NAMEKL, KL.CODE, KL.SOCR, KL.[INDEX]  \r\n"
              " FROM KLADR.DBO.KLADR KL    \r\n WHERE KL.CODE LIKE ('%00000000000') \r\n"
              " ORDER BY KL.[NAME]+' '+KL.SOCR ");
    frame->LoadRegions();
    WaitForLoads();
    EXPECT_EQ(Column(*frame->clAdres_Oblast, "NAMEKL"),
              (std::vector<std::string>{"Москва г", "Московская обл", "Тверская обл"}));
    // the list shows the row's region by its code
    SetCodes({{"KL_OBLAST", "7700000000000"}});
    EXPECT_EQ(frame->_cxOBLAST->Text(), "Москва г");
}

// Enter in the region list remembers the region and starts one load (one thread with a connection of
// its own) for each list below it; all four hand their rows over on the main thread.
TEST_F(KladrFormTest, EnterInTheRegionListLoadsEveryListBelowOnThreadsOfTheirOwn) {
    SetCodes({{"KL_OBLAST", "5000000000000"}});
    WaitForLoads();
    const int before = instancesMade.load();
    int key = vcl::VK_RETURN;
    frame->_cxOBLASTKeyUp(frame->_cxOBLAST, key, 0);
    EXPECT_EQ(TMyRegionThread::Alive(), 4);
    WaitForLoads();
    EXPECT_EQ(instancesMade.load() - before, 4); // one server instance, so one connection, per load
    EXPECT_EQ(frame->ConfirmedRegion(), "5000000000000");
    EXPECT_EQ(Column(*frame->clAdres_Rayon, "NAMEREGION"), (std::vector<std::string>{"Истринский р-н", "Рузский р-н"}));
    EXPECT_EQ(Column(*frame->clAdres_Town, "NAMETOWN"), (std::vector<std::string>{"Подольск г"}));
    EXPECT_EQ(Column(*frame->clAdres_Naspunkt, "NAMENASPUNKT"),
              (std::vector<std::string>{"Новоиерусалимский п", "Павловская Слобода с", "Тучково рп"}));
    EXPECT_EQ(Column(*frame->clAdres_Street, "NAMESTREET"),
              (std::vector<std::string>{"Ленина ул", "Луговая ул", "Революционный пр-кт", "Советская пл"}));
    // other keys do nothing
    int other = 'A';
    frame->_cxOBLASTKeyUp(frame->_cxOBLAST, other, 0);
    EXPECT_EQ(TMyRegionThread::Alive(), 0);
    // the button beside the postcode shows the confirmed region
    frame->RzToolButton8Click(frame->RzToolButton8);
    EXPECT_EQ(dialogs.Texts(), (std::vector<std::string>{"5000000000000"}));
}

// A frame freed while its loads run: the hand-overs find no list and are dropped; the loads still end,
// log and free themselves.
TEST_F(KladrFormTest, ALoadThatEndsAfterItsFrameWasFreedTouchesNothing) {
    frame->LoadRegions();
    SetCodes({{"KL_OBLAST", "7700000000000"}});
    frame->LoadStreets();
    // no hand-over can run before the main thread lets it: the frame goes first
    owner.reset();
    frame = nullptr;
    EXPECT_GT(TMyRegionThread::Alive(), 0);
    WaitForLoads();
    const std::string log = ErrorLog();
    EXPECT_NE(log.find("ок - >3\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("ок - >2\r\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("self._fData"), std::string::npos) << log;
}

// Freeing the frame lets its data source go, which empties the hidden region edit: that is no choice of
// a region, so no load starts (one would outlive the frame and put its log into whatever error log is
// current when it ends), and the row keeps its codes, edited or not.
TEST_F(KladrFormTest, FreeingTheFrameStartsNoLoadAndLeavesTheCodes) {
    struct Case {
        const char* what;
        bool inPanel;
        bool editing;
    };
    const std::vector<Case> cases = {
        {"the frame on its own form", false, false},
        {"the frame on its own form, the row edited", false, true},
        {"the frame in the address panel", true, false},
        {"the frame in the address panel, the row edited", true, true},
    };
    const std::vector<std::pair<const char*, const char*>> codes = {{"KL_OBLAST", "5000000000000"},
                                                                    {"KL_REGION", "5001000000000"},
                                                                    {"KL_TOWN", "5001000100000"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        owner.reset();
        owner = std::make_unique<vcl::TForm>(nullptr);
        Tfr_KladrForm* f = nullptr;
        std::unique_ptr<common::TmkPanelKladr> panel;
        if (c.inPanel) {
            panel = std::make_unique<common::TmkPanelKladr>(owner.get());
            f = panel->Frame();
        } else {
            f = new Tfr_KladrForm(owner.get());
        }
        f->dsMainData->SetDataSet(&row);
        SetCodes({codes[0], codes[1], codes[2]});
        f->LoadRegions();
        WaitForLoads();
        if (c.editing) row.Edit();
        if (c.inPanel)
            panel.reset();
        else
            owner.reset();
        EXPECT_EQ(TMyRegionThread::Alive(), 0);
        for (const auto& [field, value] : codes)
            EXPECT_EQ(row.FieldByName(field).AsString(), value) << field;
        if (c.editing) row.Post();
        WaitForLoads(); // whatever a fault started ends here, not in the next case
    }
    frame = nullptr;
}

// The log of every load goes in front of what the error log already holds; nothing is lost.
TEST_F(KladrFormTest, TheLogOfALoadIsPutInFrontOfTheErrorLog) {
    const auto path = os::MapPath(TMyRegionThread::kLogFile);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << rtl::Utf8ToCp1251("прежняя строка\r\n");
    frame->LoadRegions();
    WaitForLoads();
    EXPECT_EQ(ErrorLog(), "ок - >3\r\nпрежняя строка\r\n");
    // a load without rows logs nothing
    SetCodes({{"KL_OBLAST", "6900000000000"}, {"KL_TOWN", "6900100000000"}});
    WaitForLoads();
    frame->LoadStreets();
    WaitForLoads();
    EXPECT_EQ(ErrorLog().find("ок - >3\r\nпрежняя строка\r\n") != std::string::npos, true);
    EXPECT_TRUE(frame->clAdres_Street->Active());
    EXPECT_EQ(frame->clAdres_Street->RecordCount(), 0);
}

// Without the address-classifier server the open fails once, the failure is logged and the list stays.
TEST_F(KladrFormTest, AnUnreachableServerIsLoggedAndLeavesTheList) {
    frame->LoadRegions();
    WaitForLoads();
    ASSERT_EQ(frame->clAdres_Oblast->RecordCount(), 3);
    host.reset();
    frame->LoadRegions();
    WaitForLoads();
    EXPECT_EQ(frame->clAdres_Oblast->RecordCount(), 3);
    const std::string log = ErrorLog();
    EXPECT_EQ(log.rfind("FDMTread.clDS.Open - > ", 0), 0u) << log;
    EXPECT_NE(log.find("ок - >3"), std::string::npos);
}

// Entering a list clears the codes below it only while the row is edited or inserted.
TEST_F(KladrFormTest, EnteringAListClearsTheLowerCodesOnlyWhileTheRowIsEdited) {
    struct Case {
        const char* what;
        std::function<void(Tfr_KladrForm&)> enter;
        std::vector<std::string> cleared;
    };
    const std::vector<Case> cases = {
        {"district", [](Tfr_KladrForm& f) { f._cxREGION->OnEnter(f._cxREGION); },
         {"KL_TOWN", "KL_NASPUNKT", "KL_STREET"}},
        {"town", [](Tfr_KladrForm& f) { f._cxTowns->OnEnter(f._cxTowns); }, {"KL_NASPUNKT", "KL_STREET"}},
        {"settlement", [](Tfr_KladrForm& f) { f._cxNASPUNKT->OnEnter(f._cxNASPUNKT); }, {"KL_STREET"}},
    };
    const std::vector<std::string> all = {"KL_OBLAST", "KL_REGION", "KL_TOWN", "KL_NASPUNKT", "KL_STREET"};
    for (const auto& c : cases) {
        for (bool editing : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (editing ? " in edit state" : " in browse state"));
            SetCodes({{"KL_OBLAST", "5000000000000"}, {"KL_REGION", "5001000000000"}, {"KL_TOWN", "5001000100000"},
                      {"KL_NASPUNKT", "5001000100100"}, {"KL_STREET", "50010001000000100"}});
            if (editing) row.Edit();
            c.enter(*frame); // the handlers the form file binds to entering the lists
            for (const auto& f : all) {
                const bool cleared = editing && std::find(c.cleared.begin(), c.cleared.end(), f) != c.cleared.end();
                EXPECT_EQ(row.FieldByName(f).IsNull(), cleared) << f;
            }
            if (editing) row.Post();
        }
    }
    WaitForLoads();
}

TEST_F(KladrFormTest, TheAddressJoinsTheShownTextsAndAHandTypedStreetStandsForTheList) {
    common::TmkPanelKladr panel(owner.get());
    auto* f = panel.Frame();
    f->dsMainData->SetDataSet(&row);
    f->LoadRegions();
    WaitForLoads();
    SetCodes({{"KL_OBLAST", "7700000000000"}});
    WaitForLoads();
    EXPECT_EQ(panel.JoinAddress(), "Москва г,,,,,,,");

    // the whole chain, then the street typed by hand after Escape in the street list
    SetCodes({{"KL_OBLAST", "5000000000000"}, {"KL_REGION", "5001000000000"}, {"KL_TOWN", "5001000100000"},
              {"KL_STREET", "50010001000000100"}, {"House", "5"}, {"Korpus", "2"}, {"Flat", "17"}});
    f->LoadDistricts();
    f->LoadTowns();
    f->LoadStreets();
    WaitForLoads();
    EXPECT_EQ(panel.JoinAddress(), "Московская обл,Истринский р-н,Истра г,,Ленина ул,5,2,17");
    int esc = vcl::VK_ESCAPE;
    f->_cxStreetsKeyUp(f->_cxStreets, esc, 0);
    EXPECT_TRUE(f->cxStreetText->Visible());
    EXPECT_FALSE(f->_cxStreets->Visible());
    row.Edit();
    row.FieldByName("Street").SetAsString("Новая ул");
    row.Post();
    EXPECT_EQ(f->cxStreetText->Text(), "Новая ул");

    // OK puts the row into edit state and writes the text
    ASSERT_EQ(row.State(), data::TDataSetState::dsBrowse);
    panel.AfterOk();
    EXPECT_EQ(row.State(), data::TDataSetState::dsEdit);
    EXPECT_EQ(row.FieldByName("adress_full").AsString(), "Московская обл,Истринский р-н,Истра г,,Новая ул,5,2,17");
    row.Post();
    WaitForLoads();
}

} // namespace
