// A clinic's day on the demo clinic, run by its staff through the modules as they are delivered: the
// application server `pelmora` as a program of its own on loopback over the demo data root that
// scripts/run.sh makes, the cash desk's library loaded by name and called as the shell calls it, the
// services tab of a visit and its receipt frame, the card's summary bill, the reception's search on the
// client-search server's stand-in, the clinic web service's stand-in as a program of its own, the emulated
// fiscal register, scripted dialogs and the fake clock. Every figure the day must come to (amounts, counts, rests) is worked out below from the
// demo's price list and stock, never read back from the code under test; a failure names its step.
//
// Steps the delivered modules cannot run yet are done through the database the way their screens would
// leave it, each marked "through the database" with the reason, so that the later steps still have their
// day.

#include "DayWorld.h"

#include "modules/clientcards/card/TmkTreeHistory.h"
#include "modules/clientcards/money/TFr_KassApparat.h"
#include "modules/clientcards/money/Tfr_ListKKMKvos.h"
#include "modules/clientcards/money/Tfr_paySvodBill.h"
#include "modules/clientcards/money/Tfr_pays.h"
#include "modules/clientcards/services/Tfrm_smallList.h"
#include "modules/clientcards/services/Tfr_EditCurrentService.h"
#include "modules/clientcards/services/Tfr_uslugInDocum.h"
#include "modules/clientcards/services/Tfrb_sprav_materialov.h"
#include "modules/clientcards/tests/MoneyTestSupport.h"

#include "modules/frontdesk/lists/Tfr_ChangeStatusRecord.h"
#include "modules/frontdesk/lists/RefreshNotices.h"
#include "modules/frontdesk/lists/Tfr_incab_karts.h"
#include "modules/frontdesk/lists/Tmk_new_WaitSheet.h"
#include "modules/frontdesk/report/Tfr_NewSvodReport.h"
#include "modules/frontdesk/report/Tfr_workWith_NewSvodOtchet.h"

#include "common/foundation/JetApi.h"
#include "common/foundation/PrintWebForm.h"
#include "common/foundation/TUserInfo.h"
#include "common/reception/Tfr_seachfr.h"
#include "common/kassa/TAtolKassa.h"
#include "common/reception/TOperator.h"
#include "common/schedule/RecordLists.h"
#include "common/schedule/TNonBaseClientRecord.h"
#include "common/schedule/Tfr_GridConteiner.h"
#include "common/schedule/TmkDayGrid.h"
#include "common/schedule/Tmkrt_ResultOfSearch.h"
#include "common/tests/RecordingDriver.h"

#include "outside/seekhost/TcoSeekHost.h"

#include "com/ClassRegistry.h"
#include "textfit/TextFit.h"
#include "common/foundation/LeftMenu.h"
#include "common/reception/Tfr_listKartsCATALOG.h"

#include "data/TDataSource.h"
#include "fiscal/Drivers.h"
#include "fiscal/Environment.h"
#include "os/Clock.h"
#include "os/EventLoop.h"
#include "os/Udp.h"
#include "qt/QtApp.h"
#include "os/TLibrary.h"
#include "os/TRegistry.h"
#include "remote/ActivationRegistry.h"
#include "remote/RemoteHost.h"
#include "rtl/DateTime.h"
#include "rtl/Strings.h"
#include "vcl/ComCtrls.h"
#include "vcl/CurrencyEdit.h"
#include "vcl/DBGridEh.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Graphics.h"
#include "vcl/StdCtrls.h"
#include "vcl/TreeView.h"
#include "vcl/VendorClasses.h"
#include "web/Chromium.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <ctime>
#include <fstream>
#include <iostream>
#include <sstream>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <tuple>

namespace {

using day::testing::DayWorld;

constexpr common::AppHandle kShellHandle = 0x0DA1;
constexpr const char* kClinic = "{6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60}"; // the clinic on Sadovaya
constexpr const char* kKkm1 = "{1B2C3D4E-0001-4A00-8000-00000000C001}";  // its default register
constexpr int kMainStock = 1;                                             // "Склад клиники на Садовой"
constexpr int kDoctorsCabinet = 1;                                        // "Терапия", petrov's (doctor 102)

// ---- the day's figures, from the demo's price list (db/data/demo/0200_demo_prices_stock.sql)
struct Service {
    int id;
    const char* name;
    long long kopecks; // the price list's price of the work
};
constexpr Service kExam{101, "Первичный приём терапевта", 90000};
constexpr Service kRabies{111, "Вакцинация против бешенства", 60000};
// the materials of their consumption norms, one each: gloves (101), a 2 ml syringe and the vaccine (111)
struct Material {
    int id;
    const char* name;
    double perVisit; // what the visit takes of it
    double received; // what the morning's delivery brings
};
constexpr Material kGloves{6, "Перчатки смотровые", 1, 50};
constexpr Material kSyringe{1, "Шприц 2 мл", 1, 0};
constexpr Material kVaccine{15, "Вакцина против бешенства", 1, 10};
// and the doctor's own dose on the vaccination: 2.5 ml of the antibiotic at 9.50 a ml, in the line's price
constexpr Material kAntibiotic{19, "Антибиотик широкого спектра", 2.5, 0};
constexpr long long kAntibioticPerMl = 950;
constexpr long long kDose = static_cast<long long>(kAntibiotic.perVisit * kAntibioticPerMl); // 23.75
constexpr long long kVisitBill = kExam.kopecks + kRabies.kopecks + kDose;                    // 1523.75
constexpr long long kCashPart = 100000; // what the client pays of it in cash; the rest by card

// The new client and the existing one (a demo client) of the day.
constexpr const char* kNewClient = "DAY0001";
constexpr const char* kNewCard = "KD0001";
constexpr const char* kNewPhone = "8 913 555-27-41"; // as the receptionist notes the caller's number
constexpr const char* kNewPhoneOfCard = "89135552741"; // as the card keeps it
constexpr const char* kNewPhoneTyped = "9135552741";   // as the receptionist types it into the search
constexpr const char* kVisit = "QV-DAY-0001";
constexpr const char* kNewPets = "{DA1A0000-0000-4000-8000-00000000BB01}"; // the new client's group of animals
constexpr const char* kSecondCard = "K00002"; // a demo animal whose owner owes nothing and has nothing paid in
constexpr long long kAdvance = 50000;
constexpr const char* kFirstRecord = "{DA100000-0000-4000-8000-000000001030}";
constexpr const char* kSecondRecord = "{DA100000-0000-4000-8000-000000001100}";         // the second client's advance, 500.00 by card

long long ToKopecks(const std::string& money) {
    return money.empty() ? -1 : std::llround(std::stod(money) * 100);
}
// 152375 as "1523.75"
std::string MoneyText(long long kopecks) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%lld.%02lld", kopecks / 100, kopecks % 100);
    return buf;
}

// A register's journal as text.
std::string Journal(const std::string& name = "kkm1") {
    std::ifstream in(fiscal::OpenRegister(name)->JournalPath(), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}
int Occurrences(const std::string& text, const std::string& part) {
    int n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

// With CORVALT_DAY_PICTURES naming a folder, a picture of each step's screen. On an X display
// (DISPLAY set, scripts/day-screens.sh runs the day on a virtual one with a window manager) the renderer
// shows the windows and the picture is the display's own: the step's window brought to the front and
// taken with its window manager's frame (the whole screen without a window manager), <folder>/<name>.xwd
// (import; xdotool and xwininfo find the window). Without a display, the window as the visual model paints it
// under the real fonts, off screen: <folder>/<name>.bmp. Either way the captions the window cuts are named
// on stderr.
const char* PicturesFolder() { return std::getenv("CORVALT_DAY_PICTURES"); }

// The renderer on the display, installed before the first control of the day exists.
void ShowDayOnDisplay() {
    const char* display = std::getenv("DISPLAY");
    if (!PicturesFolder() || !display || !*display || std::getenv("QT_QPA_PLATFORM")) return;
    static int argc = 1;
    static char name[] = "corvalt";
    static char* argv[] = {name, nullptr};
    qt::InstallRenderer(argc, argv);
}

// The window system's events for a while (real time): the window mapped, framed, placed and painted. Only
// the renderer's own input is delivered, never the model's posted calls or timers, so the day runs as it
// runs without pictures.
void LetTheDisplaySettle() {
    auto* backend = os::CurrentLoopBackend();
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    while (std::chrono::steady_clock::now() < until) {
        if (backend) backend->ProcessPending();
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
}

// The active window of the display with the window manager's frame around it (the outermost window under
// the root that holds it), by ImageMagick's import in the xwd format, into `file` (xwd itself read a window
// standing over another as black under openbox); the whole screen where no window manager names an active
// window.
bool WindowPicture(const std::string& file) {
    static const char* const script =
        "w=$(xdotool getactivewindow 2> /dev/null) || exec import -window root \"xwd:$1\"\n"
        "root=$(xwininfo -root | sed -n 's/.*Window id: \\(0x[0-9a-f]*\\).*/\\1/p')\n"
        "while p=$(xwininfo -tree -id \"$w\" | sed -n 's/^ *Parent window id: \\(0x[0-9a-f]*\\).*/\\1/p') &&\n"
        "    [ -n \"$p\" ] && [ \"$p\" != \"$root\" ]; do w=$p; done\n"
        "exec import -window \"$w\" \"xwd:$1\"\n";
    const char* argv[] = {"sh", "-c", script, "sh", file.c_str(), nullptr};
    pid_t pid = 0;
    if (::posix_spawnp(&pid, "sh", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) return false;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The captions a step's window cuts under the real fonts, on stderr.
void NameCutCaptions(vcl::TControl& window, const std::string& name) {
    const auto cut = textfit::CutCaptions(window);
    if (!cut.cut.empty()) std::cerr << "day pictures: " << name << ": " << textfit::Describe(cut.cut) << "\n";
}

void Picture(vcl::TControl& control, const std::string& name) {
    const char* folder = PicturesFolder();
    if (!folder || control.Width() <= 0 || control.Height() <= 0) return;
    auto* form = dynamic_cast<vcl::TCustomForm*>(&control);
    if (!form) form = control.ParentForm();
    const bool shownHere = form && !form->Visible();
    if (shownHere) form->Show();
    if (form) NameCutCaptions(*form, name);
    if (qt::RendererInstalled()) {
        // a window open since an earlier step comes to the front
        if (form && !shownHere) vcl::CurrentRenderer()->FormShown(form);
        LetTheDisplaySettle();
        if (form) form->Invalidate(); // painted whole once the window stands
        LetTheDisplaySettle();
        if (!WindowPicture(std::string(folder) + "/" + name + ".xwd"))
            std::cerr << "day pictures: " << name << ": no picture of the active window\n";
        // a window shown for its picture goes again, so that the next step's window stands alone
        if (shownHere) {
            form->Hide();
            LetTheDisplaySettle();
        }
        return;
    }
    vcl::TBitmap picture(control.Width(), control.Height());
    control.PaintTo(picture.Canvas(), 0, 0);
    picture.SaveToFile(std::string(folder) + "/" + name + ".bmp");
}

template <class T> T* Find(vcl::TComponent& owner, const std::string& name) {
    return dynamic_cast<T*>(owner.FindComponent(name));
}
vcl::TCustomForm* FormOfClass(const std::string& className) {
    for (int i = 0; i < vcl::Screen->FormCount(); ++i)
        if (vcl::Screen->Forms(i)->ClassName() == className) return vcl::Screen->Forms(i);
    return nullptr;
}

// The faults a run of the day meets.
struct Faults {
    bool serverRestartedAfterArrival = false; // killed and started again between steps 3 and 4
    bool paperOutAtPayment = false;           // the register runs out of paper in the receipt of step 5
    bool serverLostAfterReceipt = false;      // killed once the register closed the receipt of step 5
};

class ClinicDayTest : public ::testing::Test {
protected:
    void RunDay(const Faults& faults);

    static inline DayWorld world;
    static inline bool rootMade = false;
    static inline std::string rootLines;

    static inline std::filesystem::path pristine; // the demo root as run.sh made it; each run takes a copy

    static void SetUpTestSuite() {
        ShowDayOnDisplay();
        rootMade = world.MakeRoot("corvalt_day", rootLines);
        if (!rootMade) return;
        pristine = world.root.string() + ".pristine";
        std::filesystem::remove_all(pristine);
        std::filesystem::copy(world.root, pristine, std::filesystem::copy_options::recursive);
    }
    static void TearDownTestSuite() {
        world.Remove();
        std::filesystem::remove_all(pristine);
    }

    std::unique_ptr<os::ScopedDataRoot> scopedRoot;
    std::unique_ptr<os::FakeClock> clock;
    std::unique_ptr<os::ScopedClock> scopedClock;
    remote::TSocketConnection connection;
    std::unique_ptr<common::TmySQL_Work> work;
    clientcards::testing::AnswerDialogs dialogs;
    std::unique_ptr<common::TModuleLibrary> till;
    common::AppHandle savedHandle = 0;
    std::string today; // yyyymmdd of the day (the server's date)
    day::testing::Program relay; // the local notification relay's stand-in, on a port of its own
    day::testing::Program clinicweb; // the clinic web service's stand-in, as run.sh starts it
    std::unique_ptr<remote::RemoteHost> seekHost; // the client-search server's stand-in on loopback
    std::uint16_t savedRelayPort = frontdesk::RelayPort();

    void SetUp() override {
        ASSERT_TRUE(rootMade) << rootLines;
        std::filesystem::remove_all(world.root);
        std::filesystem::copy(pristine, world.root, std::filesystem::copy_options::recursive);
        scopedRoot = std::make_unique<os::ScopedDataRoot>(world.root);
        std::string lines;
        ASSERT_TRUE(world.StartServer(lines)) << lines;
        // the day is the server's today, from 08:55 on the workstation's clock
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        ::localtime_r(&now, &local);
        char buf[16];
        std::strftime(buf, sizeof buf, "%Y%m%d", &local);
        today = buf;
        clock = std::make_unique<os::FakeClock>(
            os::FakeClock::LocalTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, 8, 55, 0));
        clock->SetAutoAdvance(true);
        scopedClock = std::make_unique<os::ScopedClock>(*clock);
        fiscal::SetDurableWrites(false);
        fiscal::RegisterDrivers();
        // the workstation's register and stock are the demo root's own (run.sh writes them)
        ASSERT_TRUE(relay.Start({std::string(CORVALT_BIN_DIR) + "/corvalt-relay", "--port", "0"},
                                {"ASAN_OPTIONS=detect_leaks=0"}));
        const std::string relayAt = relay.ReadUntil("relay listens on ");
        ASSERT_FALSE(relayAt.empty()) << relay.Lines();
        frontdesk::SetRelayPort(static_cast<std::uint16_t>(std::stoi(relayAt.substr(relayAt.rfind(':') + 1))));
        const std::string database = (world.root / "c" / "corvalt" / "data" / "clinic.db").string();
        ASSERT_TRUE(clinicweb.Start({std::string(CORVALT_BIN_DIR) + "/clinicweb", "--db", database},
                                    {"ASAN_OPTIONS=detect_leaks=0"}));
        const std::string serviceUrl = clinicweb.ReadUntil("clinicweb listens on ");
        ASSERT_FALSE(serviceUrl.empty()) << clinicweb.Lines();
        // the reception's search server on loopback over the clinic database, found as the workstation finds it
        remote::HostOptions seek;
        seek.installationKey = world.InstallationKey();
        seek.timerThread = false;
        seek.listen.push_back({"127.0.0.1", 0, ""});
        seekHost = std::make_unique<remote::RemoteHost>(seek);
        seekHost->AddClass(outside::TcoSeekHost::ClassInfoFor(
            outside::TQueryHostModule::EmbeddedConnectionString("clinic", database)));
        seekHost->Start();
        remote::ActivationRegistry::Default().Register(outside::TcoSeekHost::ActivationEntryAt(seekHost->Bound().at(0)));
        day::testing::OpenSession(connection, world);
        work = std::make_unique<common::TmySQL_Work>(nullptr);
        work->SetRemoteServer(&connection);
        // the service's address in the clinic's settings, as run.sh writes it at every start
        Exec("update dbo.cfg_menuparametrs_configsettings set value_parametr = N'" + serviceUrl +
             "' where idmenu_parametr = '" + common::kServiceUrlParameter + "'");
        Exec("update dbo.sys_service_connections set UrlApi = N'" + serviceUrl + "' where service_code in "
             "('kiosk_weblink', 'kiosk_sbp')");
        savedHandle = vcl::Application->Handle();
        os::SetModuleFolder(std::filesystem::path(TILL_FILE).parent_path());
    }
    void TearDown() override {
        if (till) till->Function<common::TCloseNM_Modul>("CloseNM_Modul", false)();
        till.reset();
        os::SetModuleFolder({});
        vcl::Application->SetHandle(savedHandle);
        work.reset();
        connection.Close();
        remote::SetClientSettings({});
        const int status = world.StopServer();
        EXPECT_EQ(status, 0) << world.server->Lines();
        relay.Stop();
        clinicweb.Stop();
        seekHost.reset();
        frontdesk::SetRelayPort(savedRelayPort);
        scopedClock.reset();
        scopedRoot.reset();
    }

    // The server killed (if it still runs) and started again on the same port; the session opened again.
    void RestartServer() {
        world.KillServer();
        std::string lines;
        const std::string listen = world.where;
        ASSERT_TRUE(world.StartServer(lines, listen)) << lines;
        connection.Close();
        day::testing::OpenSession(connection, world);
    }
    // Driver 10's objects made while it lives call `before` with each method's lower-case name first.
    class DriverHook {
    public:
        explicit DriverHook(std::function<void(const std::string&)> before)
            : saved_(*com::ClassRegistry::Default().Find(fiscal::kFptr10ProgId)) {
            com::ClassInfo info = saved_;
            info.factory = [make = saved_.factory, before = std::move(before)] {
                auto driver = std::make_shared<common::testing::RecordingDriver>(make());
                driver->before = [before](const std::string& name, std::span<rtl::Variant>) { before(name); };
                return std::static_pointer_cast<com::IDispatchObject>(driver);
            };
            com::ClassRegistry::Default().Register(info);
        }
        ~DriverHook() { com::ClassRegistry::Default().Register(saved_); }

    private:
        com::ClassInfo saved_;
    };

    // The clock of the workstation at hh:mm of the day.
    void At(int hour, int minute) {
        const auto now = rtl::Now();
        clock->SetLocalDateTime(rtl::TDateTime(std::floor(now.Value()) + (hour * 60 + minute) / (24.0 * 60.0)));
    }

    // ---- the database, read for the comparisons
    void Exec(const std::string& batch) {
        work->Errors().Clear();
        work->ExecSQL(batch);
        ASSERT_EQ(work->GetErrorText(), "") << batch;
    }
    std::string Scalar(const std::string& select) {
        data::TClientDataSet ds;
        work->Errors().Clear();
        work->OpenQuery(select, "clDayProbe", ds);
        EXPECT_EQ(work->GetErrorText(), "") << select;
        if (!ds.Active() || ds.Eof() || ds.Fields()[0].IsNull()) return "";
        return ds.Fields()[0].AsString();
    }
    long long Money(const std::string& select) { return ToKopecks(Scalar(select)); }
    // The rows of a select, their fields joined by "|", one row a line (to name what differed).
    std::string Rows(const std::string& select) {
        data::TClientDataSet ds;
        work->Errors().Clear();
        work->OpenQuery(select, "clDayRows", ds);
        std::string all = work->GetErrorText();
        for (ds.First(); ds.Active() && !ds.Eof(); ds.Next()) {
            for (int i = 0; i < ds.FieldCount(); ++i) all += (i ? "|" : "") + ds.Fields()[i].AsString();
            all += "\n";
        }
        return all;
    }
    int Count(const std::string& fromWhere) {
        const auto v = Scalar("select count(*) " + fromWhere);
        return v.empty() ? -1 : std::stoi(v);
    }
    // The stock's movement of a material today: received less written off, in its units.
    double MovedToday(int material, int stock = kMainStock) {
        const auto v = Scalar("select cast(isnull(sum(case when d.TYPE_DOC = 1 then m.COUNTS else -m.COUNTS end), 0) "
                              "as float) from dbo.AA_D_MATERDOCUMS m join dbo.AA_D_STOCKDOCUMS d on d.ID_DOCUM = "
                              "m.ID_DOCUM where m.ID_SVC_MATERIALS = " + std::to_string(material) +
                              " and d.ID_PSTOCK = " + std::to_string(stock) + " and d.DT >= '" + today + "'");
        return v.empty() ? -1e9 : std::stod(v);
    }

    // ---- the cash desk, through libtill.so loaded by name
    void LoadTill(const std::string& login) {
        till = common::TModuleLibrary::Open("till", false);
        ASSERT_TRUE(till) << "libtill.so in the module folder";
        const auto l = common::ToEntryText(login), p = common::ToEntryText("demo");
        till->Function<common::TLoadNM_Modul>("LoadNM_Modul", false)(kShellHandle, 7, 0, 40, &connection, l.c_str(),
                                                                      p.c_str());
    }
    // The work frame of kkm1: "Кассовые аппараты" in the catalogue, the register chosen and its tab opened.
    vcl::TWinControl* RegisterFrame() {
        auto* window = FormOfClass("Tfr_kassa");
        if (!window) return nullptr;
        auto* place = Find<vcl::TWinControl>(*window, "rzPlaceFrame");
        if (!place) return nullptr;
        common::Tfr_listKartsCATALOG* catalogue = nullptr;
        for (int i = 0; i < place->ComponentCount() && !catalogue; ++i)
            catalogue = dynamic_cast<common::Tfr_listKartsCATALOG*>(place->Components(i));
        for (int i = 0; i < window->ComponentCount() && !catalogue; ++i)
            catalogue = dynamic_cast<common::Tfr_listKartsCATALOG*>(window->Components(i));
        if (!catalogue) return nullptr;
        auto& items = catalogue->Menu().Items();
        for (int i = 0; i < items.Count(); ++i)
            if (items.Item(i)->Text() == "Кассовые аппараты") {
                catalogue->Menu().SetSelected(items.Item(i));
                catalogue->Menu().OnClick(&catalogue->Menu());
            }
        auto* page = catalogue->RzPageControl1->ActivePage();
        if (!page || page->ControlCount() == 0) return nullptr;
        auto* registers = dynamic_cast<vcl::TWinControl*>(page->Controls(0));
        if (!registers) return nullptr;
        auto* choice = Find<vcl::TComboBox>(*registers, "RzComboBox1");
        auto* open = Find<vcl::TRzButton>(*registers, "RzButton3");
        if (!choice || !open) return nullptr;
        for (int i = 0; i < choice->Items().Count(); ++i)
            if (choice->Items()[i] == "kkm1") choice->SetItemIndex(i);
        open->Click();
        auto* tabs = Find<vcl::TRzPageControl>(*registers, "rzPgKKMs");
        if (!tabs || !tabs->ActivePage() || tabs->ActivePage()->ControlCount() == 0) return nullptr;
        return dynamic_cast<vcl::TWinControl*>(tabs->ActivePage()->Controls(0));
    }
    static void Press(vcl::TWinControl& frame, const std::string& button) {
        auto* b = Find<vcl::TRzToolButton>(frame, button);
        ASSERT_TRUE(b) << button;
        b->Click();
    }
    std::string Serial() { return fiscal::OpenRegister("kkm1")->State().serialNumber; }
    int ActiveSessions() {
        return Count("from dbo.AA_KKM_SESSIONS where SNKKM=N'" + Serial() + "' and dtClose is null");
    }

    // ---- the visit's services tab, hosted as the document editor hosts it
    struct VisitTab {
        vcl::TForm page{nullptr};
        data::TClientDataSet header;
        data::TDataSource headerSource{&header};
        vcl::TButton* billsRefresh = nullptr;
        clientcards::Tfr_uslugInDocum* tab = nullptr;
        ~VisitTab() { page.DestroyComponents(); }
    };
    std::unique_ptr<VisitTab> OpenServicesTab(const std::string& login, int doctor) {
        auto v = std::make_unique<VisitTab>();
        auto& defs = v->header.FieldDefs();
        defs.Add("DOCUM_CODE", data::TFieldType::ftWideString, 50);
        defs.Add("gl_docum_code", data::TFieldType::ftGuid, 38);
        defs.Add("idglobal_clinic", data::TFieldType::ftGuid, 38);
        defs.Add("IDDoctor", data::TFieldType::ftInteger);
        defs.Add("IDKART_P", data::TFieldType::ftWideString, 50);
        v->header.CreateDataSet();
        v->header.Append();
        v->header.FieldByName("DOCUM_CODE").SetAsString(kVisit);
        v->header.FieldByName("gl_docum_code").SetAsString(
            Scalar("select '{' + convert(varchar(36), gl_docum_code) + '}' from dbo.repl_hh_history_documents "
                   "where docum_code = N'" + std::string(kVisit) + "'"));
        v->header.FieldByName("idglobal_clinic").SetAsString(kClinic);
        v->header.FieldByName("IDDoctor").SetAsInteger(doctor);
        v->header.FieldByName("IDKART_P").SetAsString(kNewCard);
        v->header.Post();
        v->billsRefresh = new vcl::TButton(&v->page);
        v->tab = new clientcards::Tfr_uslugInDocum(&v->page);
        v->tab->SetParent(&v->page);
        v->tab->SetRemoteServer(&connection);
        v->tab->SetDocumentSource(&v->headerSource);
        v->tab->Login = login;
        v->tab->IdGlobalClinic = kClinic;
        v->tab->BillsRefreshButton = v->billsRefresh;
        v->tab->LoadClientServices();
        v->tab->LoadAllMaterials();
        v->tab->UserId = v->tab->GetUserIdByLogin(login);
        v->tab->ApplyRights();
        return v;
    }
    // Adds the services through the tab's picker, as the doctor picks them and presses Enter.
    void PickServices(VisitTab& v, std::vector<int> services) {
        dialogs.byName["frm_smallList"] = [&v, services](vcl::TCustomForm& form) {
            auto* picker = v.tab->Picker();
            ASSERT_TRUE(picker);
            for (int id : services) {
                ASSERT_TRUE(picker->clList->Locate("ID_SVC_SERVICES", {rtl::Variant(id)}, {})) << id;
                int key = vcl::VK_RETURN;
                picker->DBGridEh1->OnKeyUp(picker->DBGridEh1, key, 0);
            }
            form.SetModalResult(vcl::mrCancel);
        };
        v.tab->AddService();
        dialogs.byName.erase("frm_smallList");
    }
};

// The day: each step in its order, the figures checked as the day goes; the faults played where they fall.
void ClinicDayTest::RunDay(const Faults& faults) {
    std::optional<textfit::RealFonts> fonts;
    if (PicturesFolder()) fonts.emplace(); // the screens measured as they are drawn

    // ---------------------------------------------------------------- 1. morning
    {
        SCOPED_TRACE("step 1: the cashier opens the register's shift and prints the X report");
        LoadTill("admin");
        ASSERT_TRUE(FormOfClass("Tfr_kassa")) << "the cash desk's window: " << ::testing::PrintToString(dialogs.texts);
        auto* frame = RegisterFrame();
        ASSERT_TRUE(frame) << "the work frame of kkm1";
        Press(*frame, "tbOpenSmena");
        EXPECT_TRUE(fiscal::OpenRegister("kkm1")->State().shiftOpen) << "the register's shift";
        EXPECT_EQ(ActiveSessions(), 1) << "the shift's session in the database";
        const int reports = Occurrences(Journal(), "ОТЧЁТ БЕЗ ГАШЕНИЯ (X-ОТЧЁТ)");
        Press(*frame, "tbXReport");
        EXPECT_EQ(Occurrences(Journal(), "ОТЧЁТ БЕЗ ГАШЕНИЯ (X-ОТЧЁТ)"), reports + 1) << "the X report printed";
        Picture(*FormOfClass("Tfr_kassa"), "day-1-register");
    }
    {
        SCOPED_TRACE("step 1: the stock keeper receives a delivery of two materials (through the stock document "
                     "editor's procedures: the header, then each line)");
        const std::string document = "{D4A70000-0000-4000-8000-000000000001}";
        Exec("exec dbo.pr_cl_tab_ins_repl_AA_D_STOCKDOCUMS N'ПР-DAY-1', '" + document + "', '" +
             std::string(kClinic) + "', 1, 1, '" + today + " 09:05', N'4711', N'Накладная поставщика № 4711', " +
             std::to_string(kMainStock) + ", 1, 0, 0, NULL, NULL, N'False'");
        for (const auto& m : {kGloves, kVaccine})
            Exec("declare @e int; select @e = ID_EDISM from dbo.SVC_MATERIALS where ID_SVC_MATERIALS = " +
                 std::to_string(m.id) + "; exec dbo.pr_cl_tab_ins_repl_AA_D_MATERDOCUMS NULL, '" + std::string(kClinic) +
                 "', N'ПР-DAY-1', '" + document + "', " + std::to_string(kMainStock) + ", " + std::to_string(m.id) +
                 ", @e, " + std::to_string(m.received) + ", 0, 0, NULL, NULL, 0, NULL, 0, NULL");
        EXPECT_EQ(MovedToday(kGloves.id), kGloves.received);
        EXPECT_EQ(MovedToday(kVaccine.id), kVaccine.received);
    }

    // ---------------------------------------------------------------- 2. the records of the day
    // the receptionist's search tab, its queries on the client-search server
    vcl::TForm searchHost(nullptr);
    searchHost.SetBounds(0, 0, 1000, 700);
    auto* search = new common::Tfr_seachfr(&searchHost);
    const auto found = [search](vcl::TRzEdit* field, const std::string& text) {
        for (vcl::TRzEdit* e : {search->RzFamil, search->RzPhone}) e->SetText(e == field ? text : "");
        search->RzButton1->Click();
        std::vector<std::string> cards;
        auto& rows = search->clResDataSF();
        for (rows.First(); rows.Active() && !rows.Eof(); rows.Next()) cards.push_back(rows.FieldByName("IDKART").AsString());
        return cards;
    };
    const std::string secondOwner = Scalar("select c.FAMIL from dbo.Pacients p join dbo.Clients c on c.ID_Client = "
                                           "p.ID_Client where p.IDKART = N'" + std::string(kSecondCard) + "'");
    {
        SCOPED_TRACE("step 2: the receptionist looks the caller up by phone in the reception's search tab");
        search->SetRemoteServer(&connection);
        search->ConnectFindServer();
        ASSERT_TRUE(search->FindServer().Connected()) << "the client-search server";
        search->Login = "novikova";
        search->Password = "demo";
        search->LoadSettings();
        EXPECT_EQ(found(search->RzPhone, kNewPhoneTyped), std::vector<std::string>{}) << "the caller has no card";
    }
    {
        SCOPED_TRACE("step 2: a new client and animal and the two records (through the database: the card "
                     "server that registers a card and the schedule server's record are not built)");
        Exec("insert into dbo.Clients (ID_Client, FAMIL, tel_sot, Urist, bnrest) values (N'" + std::string(kNewClient) +
             "', N'Орлова Вера Андреевна', N'" + kNewPhoneOfCard + "', 0, 0)");
        Exec("insert into dbo.repl_Clients (idglobal_clinic, ID_CLIENT, FAMIL, tel_sot) values ('" + std::string(kClinic) +
             "', N'" + kNewClient + "', N'Орлова Вера Андреевна', N'" + kNewPhoneOfCard + "')");
        Exec("insert into dbo.repl_Pacients (idglobal_clinic, IDKART, ID_CLIENT, SHORTNAME, idgr_pets) values ('" +
             std::string(kClinic) + "', N'" + kNewCard + "', N'" + kNewClient + "', N'Бублик', '" + kNewPets + "')");
        Exec("insert into dbo.Pacients (IDKART, ID_Client, SHORTNAME, ID_Vid, IDDoctor, ExLetal, idgr_pets) values (N'" +
             std::string(kNewCard) + "', N'" + kNewClient + "', N'Бублик', 1, 102, 0, '" + kNewPets + "')");
        // the caller's record at 10:30 (no card yet: the caller's name, phone and pet), the existing client's at 11:00,
        // both recorded by the receptionist
        const std::string receptionist = Scalar("select cast(ID as varchar(10)) from dbo.repl_mkuser where mklog = "
                                                "N'novikova' and idglobal_clinic = '" + std::string(kClinic) + "'");
        ASSERT_FALSE(receptionist.empty());
        Exec("insert into dbo.repl_mkrtu_record_to_priem (idrrr, idglobal_clinic, iddoctor, dtbeg, dtend, dtrec, "
             "dtcreate, dtsynchr, id_operator_global_clinic, idoperator, isRealKart, idKart, idglobal_clinic_Kart, "
             "id_recordstatus, client_fio, client_phone, pet_info) values ('" + std::string(kFirstRecord) + "', '" +
             kClinic + "', 102, '" + today + " 10:30', '" + today + " 11:00', getdate(), getdate(), getdate(), '" +
             kClinic + "', " + receptionist + ", 0, NULL, NULL, 'C33F3983-8003-4BC2-A415-C268FB469DEA', "
             "N'Орлова Вера Андреевна', N'" +
             kNewPhone + "', N'Бублик')");
        Exec("insert into dbo.repl_mkrtu_record_to_priem (idrrr, idglobal_clinic, iddoctor, dtbeg, dtend, dtrec, "
             "dtcreate, dtsynchr, id_operator_global_clinic, idoperator, isRealKart, idKart, idglobal_clinic_Kart, "
             "id_recordstatus, client_fio, client_phone, pet_info) select '" + std::string(kSecondRecord) + "', '" +
             kClinic + "', 102, '" + today + " 11:00', '" + today + " 11:30', getdate(), getdate(), getdate(), '" +
             kClinic + "', " + receptionist + ", 1, p.IDKART, '" + kClinic +
             "', 'C33F3983-8003-4BC2-A415-C268FB469DEA', c.FAMIL, "
             "c.tel_sot, p.SHORTNAME from dbo.Pacients p join dbo.Clients c on c.ID_Client = p.ID_Client where "
             "p.IDKART = N'" + kSecondCard + "'");
        EXPECT_EQ(Count("from dbo.repl_mkrtu_record_to_priem where iddoctor = 102 and idrrr in ('" +
                        std::string(kFirstRecord) + "', '" + kSecondRecord + "')"),
                  2);
        EXPECT_EQ(Count("from dbo.repl_mkrtu_record_to_priem r where not exists (select 1 from dbo.repl_mkuser o "
                        "where o.ID = r.idoperator and o.idglobal_clinic = r.id_operator_global_clinic)"),
                  0)
            << "every record of the schedule, the demo's too, names a user of the clinic as its operator";
    }
    {
        SCOPED_TRACE("step 2: the search tab finds the new card by the caller's phone and the second client by name");
        EXPECT_EQ(found(search->RzPhone, kNewPhoneTyped), std::vector<std::string>{kNewCard});
        ASSERT_FALSE(secondOwner.empty());
        const auto byName = found(search->RzFamil, secondOwner);
        EXPECT_NE(std::find(byName.begin(), byName.end(), kSecondCard), byName.end())
            << secondOwner << ": " << ::testing::PrintToString(byName);
        Picture(searchHost, "day-2-search");
    }

    // the doctor's cabinet list (the reception's cards in cabinets), open since the morning, listening to the relay
    vcl::TForm cabinetHost(nullptr);
    auto* cabinet = new frontdesk::Tfr_incab_karts(&cabinetHost);
    cabinet->SetRemoteServer(&connection);
    cabinet->Login = "petrov";
    cabinet->Password = "demo";
    cabinet->LoadCabinets();
    EXPECT_EQ(cabinet->CabinetId(), kDoctorsCabinet) << "the doctor's cabinet";
    EXPECT_TRUE(cabinet->Notices().Active()) << "the cabinet list listens for notices";

    // ---------------------------------------------------------------- 3. the arrival
    At(10, 25);
    {
        SCOPED_TRACE("step 3: the first client arrives; the receptionist links the card by phone and marks the "
                     "arrival on the waiting list");
        // the card opened after the arrival is the card library's: not loaded here (the module folder is empty)
        const auto empty = world.root / "no-modules";
        std::filesystem::create_directories(empty);
        os::SetModuleFolder(empty);
        vcl::TForm host(nullptr);
        host.SetBounds(0, 0, 1200, 600);
        auto* list = new frontdesk::Tmk_new_WaitSheet(&host);
        list->RemoteServer = &connection;
        list->SQLWork->SetRemoteServer(&connection);
        list->UserInfo->Login = "novikova";
        list->UserInfo->Password = "demo";
        list->LoadData();
        int found = -1;
        std::string statusShown;
        list->RunModalForm = [&](vcl::TForm& status) {
            auto* dialog = dynamic_cast<frontdesk::Tfr_ChangeStatusRecord*>(status.Controls(0));
            ASSERT_NE(dialog, nullptr);
            statusShown = dialog->rzStatusRec->Caption();
            dialog->RunModalForm = [&](vcl::TForm& search) {
                auto* result = dynamic_cast<common::Tmkrt_ResultOfSearch*>(search.Controls(0));
                ASSERT_NE(result, nullptr);
                found = result->clLoadData->RecordCount();
                search.SetModalResult(vcl::mrOk);
            };
            dialog->rzBtnLinkKart->Click(); // "Привязать карту": the clients of the record's phone
            Picture(status, "day-3-status");
            dialog->RzButton1->Click();     // the client came
        };
        auto& rows = *list->clLoadData;
        bool atRow = false;
        for (rows.First(); !rows.Eof(); rows.Next())
            if ((atRow = rows.FieldByName("ShortName").AsString() == "Бублик")) break;
        ASSERT_TRUE(atRow) << "the caller's record on the waiting list";
        Picture(host, "day-3-waiting-list");
        list->DBGridEh1->DblClick();
        os::SetModuleFolder(std::filesystem::path(TILL_FILE).parent_path());
        EXPECT_EQ(statusShown, "Нет реальной карты");
        EXPECT_EQ(found, 1) << "one client of the caller's phone";
        EXPECT_EQ(Scalar("select cast(codestatus as varchar(5)) + '/' + cast(cast(isRealKart as int) as varchar(5)) + "
                         "'/' + idKart from dbo.repl_mkrtu_record_to_priem where idrrr = '" + std::string(kFirstRecord) +
                         "'"),
                  std::string("11/1/") + kNewCard)
            << "the record: came, with the new card";
    }
    {
        SCOPED_TRACE("step 3: the card goes to the doctor's cabinet and the cabinet list hears of it over the relay "
                     "(the move through the database: the paper card's commands run in the card window over the card "
                     "server; its notice sent as the card library sends it)");
        const int heard = cabinet->Notices().Heard();
        Exec("insert into dbo.xumnew_cabinet_karts (idglobal_clinic, IDCab, IDKART, state, mklog, DTT, DTBEG) values ('" +
             std::string(kClinic) + "', " + std::to_string(kDoctorsCabinet) + ", N'" + kNewCard + "', 1, NULL, '" +
             today + " 10:26', NULL)");
        // sent again while not heard: the relay (a program of its own) takes the list's "regme:" in its own time
        os::UdpSocket card;
        card.Bind(0);
        for (int i = 0; i < 50 && cabinet->Notices().Heard() == heard; ++i) {
            ASSERT_TRUE(card.SendTo("127.0.0.1", frontdesk::RelayPort(), "refreshcabs"));
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            os::EventLoop::Main().RunUntilIdle(); // the listener's datagrams come through the main loop
        }
        ASSERT_GT(cabinet->Notices().Heard(), heard) << "the relay passed the notice on";
        clock->AdvanceMs(300); // the list's timer takes the notice
        auto& waiting = cabinet->Waiting();
        bool listed = false;
        for (waiting.First(); waiting.Active() && !waiting.Eof(); waiting.Next())
            listed = listed || waiting.FieldByName("IDKART").AsString() == kNewCard;
        EXPECT_TRUE(listed) << "the card among the cabinet's incoming cards";
        EXPECT_EQ(cabinet->Label1->Caption(), "1 шт.");
        Picture(cabinetHost, "day-3-cabinet");
    }

    if (faults.serverRestartedAfterArrival) {
        SCOPED_TRACE("between steps 3 and 4: the server killed and started again");
        RestartServer();
    }

    // ---------------------------------------------------------------- 4. the visit
    At(10, 40);
    {
        SCOPED_TRACE("step 4: the doctor's visit with two services and their materials");
        // the visit's header (through the database: the card window's new visit runs over the card server)
        Exec("insert into dbo.HH_HISTORY_DOCUMENTS (DOCUM_CODE, DOCUM_CODE_P, HH_DOC_CODE, IDKART, DatDoc, IDCLINIK_P) "
             "values (N'" + std::string(kVisit) + "', N'XX', N'QV', N'" + kNewCard + "', '" + today + " 10:40', 1)");
        Exec("insert into dbo.repl_hh_history_documents (idglobal_clinic, docum_code, HH_DOC_CODE, IDKART, DatDoc, "
             "isDell, gl_docum_code, TDOC, N_US_KINDVIS, rsp_isSet, isReady, iddoctor) values ('" + std::string(kClinic) +
             "', N'" + kVisit + "', N'QV', N'" + kNewCard + "', '" + today + " 10:40', 0, newid(), 2, "
             "N'Первичный приём', 0, 1, 102)");
        auto visit = OpenServicesTab("petrov", 102);
        PickServices(*visit, {kExam.id, kRabies.id});
        EXPECT_EQ(Count("from dbo.AA_AA_CLIENT_SERVICE where docum_code = N'" + std::string(kVisit) + "'"), 2)
            << ::testing::PrintToString(dialogs.texts);
        EXPECT_EQ(Money("select sum(PRICE * SERVICE_COUNT) from dbo.AA_AA_CLIENT_SERVICE where docum_code = N'" +
                        std::string(kVisit) + "'"),
                  kExam.kopecks + kRabies.kopecks)
            << "the visit's services at the price list's prices";
        // the antibiotic's dose on the vaccination, in its service editor: the materials' picker, 2,5 typed
        auto& lines = *visit->tab->clClientServices;
        bool atVaccination = false;
        for (lines.First(); !lines.Eof(); lines.Next())
            if ((atVaccination = lines.FieldByName("NameServices").AsString() == kRabies.name)) break;
        ASSERT_TRUE(atVaccination);
        bool edited = false;
        dialogs.byName["frmEditCurrentService"] = [&edited](vcl::TCustomForm& f) {
            auto* editor = dynamic_cast<clientcards::Tfr_EditCurrentService*>(f.FindComponent("fr_EditCurrentService"));
            ASSERT_NE(editor, nullptr);
            editor->AddMaterial();
            editor->SaveService();
            edited = true;
            f.SetModalResult(vcl::mrOk);
        };
        dialogs.byName["frb_sprav_materialov"] = [](vcl::TCustomForm& f) {
            auto& picker = dynamic_cast<clientcards::Tfrb_sprav_materialov&>(f);
            picker.edSearch->SetText(kAntibiotic.name);
            picker.Search();
            ASSERT_EQ(picker.clList->RecordCount(), 1) << kAntibiotic.name;
            int key = vcl::VK_RETURN;
            picker.DBGridEh1->OnKeyUp(picker.DBGridEh1, key, 0);
            picker.edCount->SetText("2,5");
            picker.btnOk->Click();
            f.SetModalResult(vcl::mrCancel);
        };
        visit->tab->EditService();
        dialogs.byName.erase("frmEditCurrentService");
        dialogs.byName.erase("frb_sprav_materialov");
        EXPECT_TRUE(edited) << "the service editor: " << ::testing::PrintToString(dialogs.texts);
        EXPECT_EQ(Money("select PRICE from dbo.AA_AA_CLIENT_SERVICE where docum_code = N'" + std::string(kVisit) +
                        "' and ID_SVC_SERVICES = " + std::to_string(kRabies.id)),
                  kRabies.kopecks + kDose)
            << "the vaccination's price carries the dose";
        EXPECT_EQ(Money("select sum(PRICE * SERVICE_COUNT) from dbo.AA_AA_CLIENT_SERVICE where docum_code = N'" +
                        std::string(kVisit) + "'"),
                  kVisitBill);
        EXPECT_EQ(Count("from dbo.AA_AA_CLIENT_SERVICE where docum_code = N'" + std::string(kVisit) +
                        "' and idkkm = '" + kKkm1 + "'"),
                  2)
            << "the services are sold through the clinic's register";
        EXPECT_EQ(Count("from dbo.AA_AA_CLIENT_MATERIALS where docum_code = N'" + std::string(kVisit) + "'"), 4)
            << "the materials of the services' norms and the dose";
        visit->page.SetBounds(0, 0, 1100, 600);
        Picture(visit->page, "day-4-services");
    }

    // ---------------------------------------------------------------- 5. the payment
    At(11, 5);
    // part cash, part card in one receipt; the fault runs at the register pay the whole sum in cash in the
    // visit's receipt frame
    const bool mixed = !faults.paperOutAtPayment && !faults.serverLostAfterReceipt;
    const long long paidInCash = mixed ? kCashPart : kVisitBill, paidByCard = kVisitBill - paidInCash;
    {
        SCOPED_TRACE(mixed ? "step 5: the cashier takes the payment, part cash, part card, through the register"
                           : "step 5: the cashier takes the payment in cash through the register");
        auto cash = OpenServicesTab("admin", 102);
        long long shown = -1;
        dialogs.byName["frmKassApparat"] = [&shown](vcl::TCustomForm& form) {
            auto* f = dynamic_cast<clientcards::TFr_KassApparat*>(form.FindComponent("Fr_KassApparat"));
            ASSERT_NE(f, nullptr);
            shown = ToKopecks(common::MoneyToSQL(f->DocumentSum));
            f->edCash->SetValue(f->DocumentSum.ToDouble());
            f->PostCash();
            Picture(form, "day-5-receipt");
            f->RzButton1Click(nullptr);
        };
        bool paperLoaded = false, serverRestarted = false;
        if (faults.paperOutAtPayment) {
            fiscal::OpenRegister("kkm1")->SetFault(fiscal::Fault::PaperOut, -1);
            dialogs.onBox = [&paperLoaded](const std::string& text) {
                if (text.find("Не удалось напечатать документ") == std::string::npos || paperLoaded) return;
                fiscal::OpenRegister("kkm1")->SetFault(fiscal::Fault::PaperOut, 0); // the paper loaded
                paperLoaded = true;
            };
        }
        std::unique_ptr<DriverHook> hook;
        if (faults.serverLostAfterReceipt) {
            // the receipt closed on the register, the server goes before it is recorded; the cashier's
            // "Повторить запись?" is answered once the server is back
            hook = std::make_unique<DriverHook>([killed = false](const std::string& call) mutable {
                if (call != "checkdocumentclosed" || killed) return;
                killed = true;
                world.KillServer();
            });
            dialogs.onBox = [this, &serverRestarted](const std::string& text) {
                if (text.find("Повторить запись?") == std::string::npos || serverRestarted) return;
                RestartServer();
                serverRestarted = true;
            };
        }
        if (mixed) {
            // the bill of the visit to be paid with the card's open bills; the cashier pays them in the card's
            // payment panel: 1000.00 in cash, the rest by card, one receipt
            cash->tab->N23Click(nullptr); // "С возможностью последуюшей оплаты в составе сводного счета"
            vcl::TForm payHost(nullptr);
            payHost.SetBounds(0, 0, 560, 420);
            auto* pay = new clientcards::Tfr_paySvodBill(&payHost);
            pay->SqlWork().SetRemoteServer(&connection);
            pay->IdGlobalClinic = kClinic;
            pay->IdCard = kNewClient;
            pay->IdClient = kNewClient;
            pay->Login = "admin";
            pay->IdUser = std::stoi(Scalar("select id from dbo.mkuser where mklog = N'admin'"));
            pay->LoadTerminals();
            pay->LoadRegisters();
            pay->LoadBillDetails();
            shown = ToKopecks(common::MoneyToSQL(pay->Summa()));
            pay->rbMixed->SetChecked(true);
            pay->ApplyPayKind(3);
            pay->SetCashSum(rtl::Currency(static_cast<double>(kCashPart) / 100));
            EXPECT_EQ(ToKopecks(common::MoneyToSQL(pay->CardRest())), paidByCard) << "the rest by card";
            if (pay->cbTerminal->Items().Count() > 0) pay->cbTerminal->SetItemIndex(0);
            for (int i = 0; i < pay->cbKKM->Items().Count(); ++i)
                if (pay->cbKKM->Items()[i] == "kkm1") pay->cbKKM->SetItemIndex(i);
            Picture(payHost, "day-5-payment");
            pay->PayBills();
        } else {
            cash->tab->N5Click(nullptr); // "С оплатой наличными через ККМ"
        }
        dialogs.byName.erase("frmKassApparat");
        dialogs.onBox = nullptr;
        hook.reset();
        if (faults.paperOutAtPayment) {
            EXPECT_TRUE(paperLoaded) << "the register asked for paper";
            EXPECT_EQ(fiscal::OpenRegister("kkm1")->State().pendingPrint, "") << "the receipt finished";
        }
        if (faults.serverLostAfterReceipt) {
            EXPECT_TRUE(serverRestarted) << "the record offered again";
        }
        EXPECT_EQ(Occurrences(Journal(), kExam.name), 1) << "the receipt printed once";
        EXPECT_EQ(shown, kVisitBill) << "the receipt's sum";
        const auto state = fiscal::OpenRegister("kkm1")->State();
        EXPECT_EQ(state.totals.receiptsCount[int(fiscal::ReceiptType::Sell)], 1) << "one sale receipt";
        EXPECT_EQ(state.totals.payments[int(fiscal::ReceiptType::Sell)][int(fiscal::PaymentType::Cash)], paidInCash);
        EXPECT_EQ(state.totals.payments[int(fiscal::ReceiptType::Sell)][int(fiscal::PaymentType::Electronically)],
                  paidByCard);
        const std::string bill = "select ID_BILL from dbo.AA_B_BILL where DOCUM_CODE = N'" + std::string(kVisit) + "'";
        EXPECT_EQ(Money("select sum(SUMMA) from dbo.AA_B_BILL where DOCUM_CODE = N'" + std::string(kVisit) + "'"),
                  kVisitBill)
            << "the visit's bill";
        EXPECT_EQ(Money("select sum(VL) from dbo.AA_B_PAYS where ID_BILL in (" + bill + ")"), kVisitBill)
            << "the bill paid";
        EXPECT_EQ(Count("from dbo.AA_MKASSA where idbill in (" + bill + ")"), 1) << "the receipt recorded once";
        EXPECT_EQ(Count("from dbo.AA_AA_CLIENT_SERVICE where docum_code = N'" + std::string(kVisit) +
                        "' and IDBILL is null"),
                  0)
            << "no service left unbilled";
        for (const auto& m : {kGloves, kSyringe, kVaccine, kAntibiotic})
            EXPECT_EQ(MovedToday(m.id), m.received - m.perVisit) << m.name << ": written off by the visit";
        Exec("exec dbo.CVT_GLOBAL_RECALC_REST N'" + std::string(kNewClient) + "'");
        EXPECT_EQ(Money("select bnrest from dbo.Clients where ID_Client = N'" + std::string(kNewClient) + "'"), 0)
            << "the client's balance after paying the bill in full";
    }

    // ---------------------------------------------------------------- 6. the advance given back
    At(11, 20);
    {
        SCOPED_TRACE("step 6: the second client pays an advance by card, cancels, and it is given back; the record "
                     "is marked as not come");
        const std::string client = Scalar("select ID_Client from dbo.Pacients where IDKART = N'" +
                                          std::string(kSecondCard) + "'");
        ASSERT_FALSE(client.empty());
        Exec("exec dbo.CVT_GLOBAL_RECALC_REST N'" + client + "'");
        const std::string rest = "select cast(dbo.fnsys_kkm_clientRest(N'" + client + "') as money)";
        ASSERT_EQ(Money(rest), 0) << "the demo's second client starts the day owing nothing";
        vcl::TForm host(nullptr);
        auto* pays = new clientcards::Tfr_pays(&host);
        pays->SetParent(&host);
        pays->SetAlign(vcl::alClient);
        pays->SqlWork().SetRemoteServer(&connection);
        pays->IdClient = client;
        pays->Login = "admin";
        pays->IdGlobalClinic = kClinic;
        pays->UserGroup = std::stoi(Scalar("select id from dbo.mkuser where mklog = N'admin'"));
        const auto chooser = [](int kindItem, long long kopecks) {
            return [kindItem, kopecks](vcl::TCustomForm& f) {
                auto* c = dynamic_cast<clientcards::Tfr_ListKKMKvos*>(f.FindComponent("fr_ListKKMKvos"));
                ASSERT_NE(c, nullptr);
                for (int i = 0; i < c->cbKKM->Items().Count(); ++i)
                    if (c->cbKKM->Items()[i] == "kkm1") c->cbKKM->SetItemIndex(i);
                if (kindItem >= 0) c->rzGroupKindPays->SetItemIndex(kindItem);
                if (c->cbTerminal->Items().Count() > 0) c->cbTerminal->SetItemIndex(0);
                if (kopecks >= 0) c->edSumma->SetValue(kopecks / 100.0);
                c->RzButton1Click(nullptr);
            };
        };
        const auto before = fiscal::OpenRegister("kkm1")->State().totals;
        dialogs.byName["frmChooseKKM"] = chooser(-1, kAdvance);
        pays->DepositThroughKKM(1); // "Зачислить платеж на л/с картой через ККМ"
        EXPECT_EQ(Money(rest), kAdvance) << "the advance on the client's account";
        dialogs.byName["frmChooseKKM"] = chooser(0, -1); // given back to the card it came from
        pays->ReturnPersonalAccountRest();
        dialogs.byName.erase("frmChooseKKM");
        EXPECT_EQ(Money(rest), 0) << "the advance given back";
        const auto after = fiscal::OpenRegister("kkm1")->State().totals;
        const int sell = int(fiscal::ReceiptType::Sell), back = int(fiscal::ReceiptType::SellReturn);
        EXPECT_EQ(after.receiptsCount[sell] - before.receiptsCount[sell], 1) << "the advance's receipt";
        EXPECT_EQ(after.receiptsCount[back] - before.receiptsCount[back], 1) << "the refund receipt";
        EXPECT_EQ(after.Revenue(), before.Revenue()) << "the advance and its refund cancel out on the register";
        EXPECT_EQ(Count("from dbo.AA_MKASSA where idclient = N'" + client + "'"), 2) << "both receipts recorded once";
        // the receptionist marks the cancelled record on the waiting list: "Клиент не явился"
        {
            vcl::TForm listHost(nullptr);
            listHost.SetBounds(0, 0, 1200, 600);
            auto* list = new frontdesk::Tmk_new_WaitSheet(&listHost);
            list->RemoteServer = &connection;
            list->SQLWork->SetRemoteServer(&connection);
            list->UserInfo->Login = "novikova";
            list->UserInfo->Password = "demo";
            list->LoadData();
            bool asked = false;
            list->RunModalForm = [&asked](vcl::TForm& status) {
                auto* dialog = dynamic_cast<frontdesk::Tfr_ChangeStatusRecord*>(status.Controls(0));
                ASSERT_NE(dialog, nullptr);
                dialog->RzButton2->Click();
                asked = true;
            };
            const std::string pet = Scalar("select SHORTNAME from dbo.Pacients where IDKART = N'" +
                                           std::string(kSecondCard) + "'");
            auto& rows = *list->clLoadData;
            bool atRow = false;
            for (rows.First(); !rows.Eof(); rows.Next())
                if ((atRow = rows.FieldByName("ShortName").AsString() == pet &&
                             rows.FieldByName("TimeRec").AsString() == "11:00"))
                    break;
            ASSERT_TRUE(atRow) << "the second client's record on the waiting list";
            const auto empty = world.root / "no-modules"; // the card it opens afterwards is not loaded here
            std::filesystem::create_directories(empty);
            os::SetModuleFolder(empty);
            list->DBGridEh1->DblClick();
            os::SetModuleFolder(std::filesystem::path(TILL_FILE).parent_path());
            EXPECT_TRUE(asked) << "the record's status dialog";
            EXPECT_EQ(Scalar("select cast(codestatus as varchar(5)) from dbo.repl_mkrtu_record_to_priem where idrrr = '" +
                             std::string(kSecondRecord) + "'"),
                      "32")
                << "the record: did not come";
        }
        pays->LoadPaysOfClient();
        pays->clSListPays->Last(); // the day's payments come last
        host.SetBounds(0, 0, 1000, 400);
        Picture(host, "day-6-payments");
    }

    // ---------------------------------------------------------------- 7. evening
    At(19, 20);
    {
        SCOPED_TRACE("step 7: the receptionist's daily summary report of the day, made, signed and sent");
        vcl::TForm reportHost(nullptr);
        reportHost.SetBounds(0, 0, 1200, 600);
        auto* reports = new frontdesk::Tfr_workWith_NewSvodOtchet(&reportHost);
        reports->RemoteServer = &connection;
        reports->DoctorLogin = "novikova";
        // the catalogue's document window in which the clinic web service's page is shown
        vcl::TForm printForm(nullptr);
        auto* page = new common::Tfr_printWebForm(&printForm);
        page->SetRemoteServer(&connection);
        reports->PrintForm = &printForm;
        reports->PrintWebForm = page;
        const rtl::TDateTime day = rtl::Date();
        reports->StartNewReport();
        reports->deReportDate->SetDate(day);
        reports->deBegin->SetDate(day);
        reports->teBegin->SetTime(rtl::TDateTime(0));
        reports->deEnd->SetDate(day);
        reports->teEnd->SetTime(rtl::TDateTime((23 * 3600 + 59 * 60 + 59) / 86400.0));
        reports->btnNewOk->Click();
        const auto history = [reports] {
            std::string all;
            for (int i = 0; i < reports->mmHistory->Lines().Count(); ++i) all += reports->mmHistory->Lines()[i] + "\n";
            return all;
        };
        auto* editor = reports->Editor();
        ASSERT_NE(editor, nullptr) << "the new report's editor: " << history();
        // "Сформировать": the clinic web service calculates the report, its page shows the day's takings
        editor->btnCalc->Click();
        EXPECT_TRUE(page->WebChromium->WaitForLoad(10000)) << "the clinic web service's page";
        const std::string html = page->WebChromium->MainFrameSource();
        EXPECT_NE(html.find("<p id=\"report-pays\">" + MoneyText(kVisitBill) + "</p>"), std::string::npos) << html;
        ASSERT_TRUE(editor->clIndicators->Active()) << "the report's indicators";
        long long takings = 0, expenses = -1;
        for (editor->clIndicators->First(); !editor->clIndicators->Eof(); editor->clIndicators->Next()) {
            const long long v = ToKopecks(editor->clIndicators->FieldByName("valuePokasatel").AsString());
            if (editor->clIndicators->FieldByName("namePokasatel").AsString() == "Расходы")
                expenses = v;
            else
                takings += v;
        }
        EXPECT_EQ(takings, kVisitBill) << "the indicators' payments of the day";
        EXPECT_EQ(expenses, 0) << "no expenses";
        EXPECT_TRUE(editor->btnApply->Enabled());
        editor->btnApply->Click(); // "Применить": the list again
        EXPECT_EQ(reports->Editor(), nullptr);
        const std::string id = Scalar("select convert(varchar(36), idSvodReport) from dbo.mkfm_svodReports where "
                                      "dtPeriod = '" + today + "'");
        ASSERT_FALSE(id.empty()) << "the day's report stored";
        reports->LoadReportList();
        ASSERT_TRUE(reports->clListCLRepSe->Locate("idSvodReport", "{" + id + "}") ||
                    reports->clListCLRepSe->Locate("idSvodReport", id))
            << "the day's report in the list";
        reports->btnSend->Click();
        EXPECT_NE(history().find("Сводный отчет отправлен Успешно"), std::string::npos) << history();
        // the visit's 1523.75 (in the mixed run two payments: 1000.00 in cash and the rest by card), the advance's
        // 500.00 and its refund's -500.00
        const std::string report = "select convert(varchar(19), dtbegin, 120), convert(varchar(19), dtend, 120) from "
                                   "dbo.mkfm_svodReports where idSvodReport = '" + id + "'";
        const std::string pays = "select ID_CLIENTA, cast(VL as varchar(20)), convert(varchar(19), DTP, 120), "
                                 "convert(varchar(36), idglobal_Clinic), convert(varchar(36), idSvodReport) from "
                                 "dbo.AA_B_PAYS where DTP >= '" + today + "'";
        EXPECT_EQ(Count("from dbo.AA_B_PAYS where idSvodReport = '" + id + "'"), mixed ? 4 : 3)
            << "the day's payments in the report " << Rows(report) << "the day's payments:\n" << Rows(pays);
        EXPECT_EQ(Money("select sum(VL) from dbo.AA_B_PAYS where idSvodReport = '" + id + "'"), kVisitBill)
            << "the day's takings in the report";
        EXPECT_EQ(Count("from dbo.AA_B_PAYS where DTP >= '" + today + "' and (idglobal_Clinic is null or "
                        "idglobal_Clinic <> '" + std::string(kClinic) + "')"),
                  0)
            << "every payment of the day names the clinic:\n" << Rows(pays);
        Picture(reportHost, "day-7-summary-report");
    }
    At(19, 30);
    {
        SCOPED_TRACE("step 7: the cashier's Z report; the register, the payments and the stock agree");
        auto* frame = RegisterFrame();
        ASSERT_TRUE(frame);
        Press(*frame, "tbZReport");
        const auto state = fiscal::OpenRegister("kkm1")->State();
        EXPECT_FALSE(state.shiftOpen) << "the shift closed";
        Picture(*FormOfClass("Tfr_kassa"), "day-7-z-report");
        EXPECT_EQ(ActiveSessions(), 0) << "the session closed";
        EXPECT_EQ(Occurrences(::testing::PrintToString(dialogs.texts), "Суммы не совпадают"), 0)
            << ::testing::PrintToString(dialogs.texts);
        EXPECT_EQ(state.totals.Revenue(), kVisitBill) << "the register's revenue of the shift";
        EXPECT_EQ(Money("select sum(p.VL) from dbo.AA_B_PAYS p join dbo.AA_B_BILL b on b.ID_BILL = p.ID_BILL where "
                        "b.ID_CLIENTA = N'" + std::string(kNewClient) + "'"),
                  kVisitBill)
            << "the database's payments of the day";
        for (const auto& m : {kGloves, kSyringe, kVaccine, kAntibiotic})
            EXPECT_EQ(MovedToday(m.id), m.received - m.perVisit) << m.name << ": the stock's rest moved";
    }

    // ---------------------------------------------------------------- 8. the next morning
    clock->Advance(std::chrono::hours(14));
    {
        SCOPED_TRACE("step 8: the next morning the day's records and the visit's bill and payment are there");
        // the records of yesterday in the reception's list of the records of a period
        vcl::TForm recordsHost(nullptr);
        recordsHost.SetBounds(0, 0, 1200, 600);
        auto* records = new common::TMkrt_SeeAllRecordsToPriem(&recordsHost);
        records->RemoteServer = &connection;
        records->SQLWork->SetRemoteServer(&connection);
        const rtl::TDateTime yesterday(std::floor(rtl::Now().Value()) - 1);
        records->DateBegin = yesterday;
        records->DateEnd = yesterday;
        records->LoadData();
        const auto bare = [](std::string id) {
            std::erase_if(id, [](char c) { return c == '{' || c == '}'; });
            return rtl::UpperCase(id);
        };
        std::vector<std::string> ours, withoutOperator;
        auto& rows = *records->clLoadData;
        for (rows.First(); rows.Active() && !rows.Eof(); rows.Next()) {
            const std::string id = bare(rows.FieldByName("idrrr").AsString());
            if (rows.FieldByName("Operator").AsString().empty()) withoutOperator.push_back(id);
            if (id == bare(kFirstRecord) || id == bare(kSecondRecord))
                ours.push_back(rtl::FormatDateTime("hh:nn", rows.FieldByName("dtbeg").AsDateTime()) + " " +
                               rows.FieldByName("pet_info").AsString() + " " + rows.FieldByName("Doctor").AsString() +
                               " / " + rows.FieldByName("Operator").AsString() + " / " +
                               rows.FieldByName("name_recordstatus").AsString());
        }
        // the caller's record names the card it was linked to on arrival; the receptionist recorded both; the
        // state is the waiting list's mark
        const std::string desk = " / Новикова Елена Сергеевна / ";
        EXPECT_EQ(ours, (std::vector<std::string>{"10:30 Бублик (" + std::string(kNewCard) + ") Петров Игорь Сергеевич" +
                                                      desk + "Клиент пришел",
                                                  "11:00 " + Scalar("select SHORTNAME from dbo.Pacients where IDKART = N'" +
                                                                    std::string(kSecondCard) + "'") +
                                                      " Петров Игорь Сергеевич" + desk + "Клиент не пришел"}))
            << "yesterday's two records of the doctor";
        EXPECT_EQ(withoutOperator, std::vector<std::string>{}) << "every record of the day names its operator";
        Picture(recordsHost, "day-8-records");
        EXPECT_EQ(Scalar("select cast(codestatus as varchar(5)) from dbo.repl_mkrtu_record_to_priem where idrrr = '" +
                         std::string(kFirstRecord) + "'") +
                      "/" +
                      Scalar("select cast(codestatus as varchar(5)) from dbo.repl_mkrtu_record_to_priem where idrrr = '" +
                             std::string(kSecondRecord) + "'"),
                  "11/32")
            << "the day's two records: the first client came, the second did not";
        EXPECT_EQ(Money("select sum(p.VL) from dbo.AA_B_PAYS p join dbo.AA_B_BILL b on b.ID_BILL = p.ID_BILL where "
                        "b.DOCUM_CODE = N'" + std::string(kVisit) + "'"),
                  kVisitBill);
    }
    {
        SCOPED_TRACE("step 8: the doctor's day of yesterday in the schedule's day grid");
        const rtl::TDateTime yesterday(std::floor(rtl::Now().Value()) - 1);
        vcl::TForm gridHost(nullptr);
        gridHost.SetBounds(0, 0, 700, 900);
        common::TOperator desk(&gridHost);
        desk.Login = "novikova";
        desk.Password = "demo";
        desk.SetIdGlobalClinic(kClinic);
        desk.SetRemoteServer(&connection);
        auto* day = new common::Tfr_GridConteiner(&gridHost);
        day->SetParent(&gridHost);
        day->SetAlign(vcl::alClient);
        day->IdGlobalClinic = kClinic;
        day->IdDoctor = 102;
        day->DayDate = yesterday;
        day->SetRemoteServer(&connection);
        day->Operator = &desk;
        // the grid's settings menu ticked: the working time and the records shown
        day->DayGrid().SetShowWorkTime(true);
        day->DayGrid().SetShowRecords(true);
        day->LoadGrid();
        const auto bare = [](std::string id) {
            std::erase_if(id, [](char c) { return c == '{' || c == '}'; });
            return rtl::UpperCase(id);
        };
        std::vector<std::string> ours;
        auto& records = day->DayGrid().NonBaseClientRecords();
        for (int i = 0; i < records.Count(); ++i) {
            const auto& r = records[i];
            if (bare(r.IdRecord()) == bare(kFirstRecord) || bare(r.IdRecord()) == bare(kSecondRecord))
                ours.push_back(rtl::FormatDateTime("hh:nn", r.DtBeg()) + "-" + rtl::FormatDateTime("hh:nn", r.DtEnd()) +
                               " " + r.PetInfo() + " " + std::to_string(r.CodeStatus()) + (r.IsRealKart() ? " " + r.IdKart() : ""));
        }
        std::sort(ours.begin(), ours.end());
        // the caller's record names the card it was linked to on arrival
        EXPECT_EQ(ours, (std::vector<std::string>{"10:30-11:00 Бублик (" + std::string(kNewCard) + ") 11 " + kNewCard,
                                                  "11:00-11:30 " + Scalar("select SHORTNAME from dbo.Pacients where IDKART = N'" +
                                                                           std::string(kSecondCard) + "'") +
                                                      " 32 " + kSecondCard}))
            << "the doctor's two records of the day with their states";
        day->DayGrid().SetTopRow(1 + 9 * 60 / day->DayGrid().MinutesPerRow()); // the picture from 09:00
        Picture(gridHost, "day-8-schedule");
    }
    {
        SCOPED_TRACE("step 8: the new card's journal shows the visit with its services and its bill");
        vcl::TForm journalHost(nullptr);
        journalHost.SetBounds(0, 0, 600, 700);
        auto* panel = new vcl::TPanel(&journalHost);
        panel->SetParent(&journalHost);
        panel->SetBounds(0, 0, 600, 700);
        auto* journal = new clientcards::TmkTreeHistory(panel);
        journal->RemoteServer = &connection;
        journal->idgr = kNewPets;
        journal->_self_idglobal_clinic = kClinic;
        journal->_self_iddoctor = "102";
        journal->isTopOnly = false;
        journal->Load_Hronoses_Events();
        std::vector<std::string> outline;
        vcl::TTreeNode* visitNode = nullptr;
        const std::string visitCaption = "Визит " + rtl::FormatDateTime("dd.mm.yy", rtl::TDateTime(std::floor(rtl::Now().Value()) - 1)) +
                                         " 10:40 Первичный приём";
        for (auto* n = journal->Items().GetFirstNode(); n; n = n->GetNext()) {
            outline.push_back(std::string(static_cast<std::size_t>(n->Level()) * 2, ' ') + n->Text());
            if (n->Text() == visitCaption) visitNode = n;
        }
        ASSERT_NE(visitNode, nullptr) << visitCaption << " in " << ::testing::PrintToString(outline);
        std::vector<std::string> details;
        for (auto* n = visitNode->GetFirstChild(); n; n = n->GetNextSibling()) details.push_back(n->Text());
        EXPECT_NE(std::find(details.begin(), details.end(), "Услуги"), details.end()) << ::testing::PrintToString(outline);
        EXPECT_NE(std::find(details.begin(), details.end(), "Счета"), details.end()) << ::testing::PrintToString(outline);
        journal->SetSelected(visitNode);
        EXPECT_TRUE(journal->NodeHasBill()) << "the visit's node has its bill";
        visitNode->Expand(true);
        Picture(journalHost, "day-8-journal");
    }
}

TEST_F(ClinicDayTest, AClinicsDayFromTheMorningShiftToTheNextMorningsSchedule) {
    RunDay({});
}

TEST_F(ClinicDayTest, TheServerKilledAndStartedAgainBetweenTheArrivalAndTheVisitLosesNothing) {
    Faults faults;
    faults.serverRestartedAfterArrival = true;
    RunDay(faults);
}

TEST_F(ClinicDayTest, TheRegisterOutOfPaperFinishesThePaymentsReceiptOncePaperIsLoaded) {
    Faults faults;
    faults.paperOutAtPayment = true;
    RunDay(faults);
}

TEST_F(ClinicDayTest, TheServerLostAfterTheRegisterClosedTheReceiptRecordsThePaymentOnceWhenItIsBack) {
    Faults faults;
    faults.serverLostAfterReceipt = true;
    RunDay(faults);
}

} // namespace
