// The register receipt of the services tab over the emulated registers "kkm1" and "kkm2" and the real
// server in-process: which receipt frames open for the registers the document's lines are bound to (or
// for the register chosen when the card has no default register), each receipt and bill taking only its
// own lines, and a register failing in the middle of its receipt leaving its lines unbilled.

#include "MoneyTestSupport.h"
#include "ServicesTabFixture.h"

#include "modules/clientcards/money/TFr_KassApparat.h"
#include "modules/clientcards/money/Tfr_ListKKMKvos.h"

#include "common/kassa/TAtolKassa.h"
#include "common/tests/KassaTestSupport.h"

#include "rtl/Strings.h"
#include "vcl/CurrencyEdit.h"
#include "vcl/StdCtrls.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using clientcards::TFr_KassApparat;
using clientcards::Tfr_ListKKMKvos;
using clientcards::testing::AnswerDialogs;
using common::testing::RecordingDriver;

// The ids under which the lines and the frames name the two registers; RegisterName() turns them
// back into the short names used in the expectations.
constexpr const char* kKkm1 = "{1B2C3D4E-0001-4A00-8000-00000000C001}";
constexpr const char* kKkm2 = "{1B2C3D4E-0002-4A00-8000-00000000C002}";

// What one receipt frame was given when it opened.
struct FrameSeen {
    std::string kkm; // "kkm1" or "kkm2"
    // True when the frame was opened for the lines bound to its register, false when one register
    // takes the whole document.
    bool byRegister = false;
    // Starts at -1 so that a frame whose kind was not read cannot pass for the expected 0.
    int payKind = -1;
    std::string clinic;
    std::vector<std::string> positions;
    std::string sum;
};

// Sets up two working registers and a cashier who answers each receipt frame by himself. A test
// adds lines, loads the tab, clicks N5 and then compares the recorded frames with the bills,
// payments and journals that came of them.
class ServicesKkmTest : public clientcards::testing::ServicesTabTest {
protected:
    // Declared before the object that installs it, so the clock outlives its use. Its time is a
    // few minutes after the 09:00 opening written into the shift rows.
    os::FakeClock clock{os::FakeClock::LocalTime(2024, 3, 5, 9, 3, 7)};
    std::unique_ptr<os::ScopedClock> scopedClock;
    // Replaced each time the driver factory runs, so a fault set through it reaches the driver
    // made last. That is the right one only while the frame in question is open.
    std::shared_ptr<RecordingDriver> rec10; // the driver-10 object of the last frame made
    AnswerDialogs dialogs;
    std::vector<FrameSeen> frames;
    // Plays before the receipt of that register is printed (the frame is set up, the form shown).
    std::function<void(const std::string& kkm)> beforePrint;

    void SetUp() override {
        ServicesTabTest::SetUp();
        scopedClock = std::make_unique<os::ScopedClock>(clock);
        clock.SetAutoAdvance(true);
        fiscal::SetDurableWrites(false);
        // The emulated drivers have to be registered before the lookup below, which dereferences
        // what it finds.
        fiscal::RegisterDrivers();
        auto& reg = com::ClassRegistry::Default();
        com::ClassInfo info10 = *reg.Find(fiscal::kFptr10ProgId);
        auto make10 = info10.factory;
        // Wraps the original factory, kept in make10, so that each driver made from now on is
        // recorded and still behaves as the emulated one. The class info is a copy, and the change
        // takes effect only when it is registered again.
        info10.factory = [this, make10] {
            rec10 = std::make_shared<RecordingDriver>(make10());
            return std::static_pointer_cast<com::IDispatchObject>(rec10);
        };
        reg.Register(info10);
        GrantAll();
        // both registers with an open shift and its row, the cashier of the login on both
        int n = 0;
        // The registers are prepared through the same class the program uses, each named in a
        // small JSON setting. A failed cash-in ends the set-up, as no receipt could be judged
        // after it.
        for (const char* name : {"kkm1", "kkm2"}) {
            common::TAtolKassa k(nullptr);
            k.ApplyDeviceSettings(std::string(R"({"Register": ")") + name + "\"}");
            k.OpenShift();
            ASSERT_EQ(k.CashIncome(rtl::Currency(50000)), 0);
            // Writes the shift row under the serial number the register itself reports, which ties
            // the row to that register. The counter gives the two rows different ids.
            Exec("insert into dbo.AA_KKM_SESSIONS (idSession, idglobal_clinic, SNKKM, dtOpen) values "
                 "('5E550000-0000-4000-8000-00000000000" + std::to_string(++n) + "', dbo.getClinicID(), '" +
                 k.QuerySerialNumber() + "', '20240305 09:00:00')");
        }
        // Inserts by a select over the list of registers, so each register gets its cashier row
        // without its id being repeated here.
        Exec("insert into dbo.AA_KKM_KASSIRS (idkkm, idglobal_clinic, mklog, kkm_user_name, kkm_user_inn) select "
             "idkkm, idglobal_clinic, N'Иванова', N'Кассир Иванова И. И.', N'500100732259' from dbo.AA_LISTKASS");
        // Removes the row first, so the branch has exactly these details whether or not the
        // fixture already made one.
        Exec("delete from dbo.listfilials where idfilial=3");
        Exec("insert into dbo.listfilials (idfilial, namefilial, contextfilial, rekprint) values (3, N'Клиника "
             "Север', N'ул. Лесная, 5', N'ИНН 7701000000')");
        Exec("update dbo.mkuser set ShotNameDoc=N'Иванова И. И.' where mklog=N'Иванова'");
        Workstation({{"Kassa", 1}, {"ARMAUTOSTOCK", 4}, {"IDF", 2}, {"SY", 3}, {"kassa_podpis", 0}});
        // the cashier pays each receipt in cash, exactly its sum, and prints it
        dialogs.byName["frmKassApparat"] = [this](vcl::TCustomForm& form) {
            auto* f = dynamic_cast<TFr_KassApparat*>(form.FindComponent("Fr_KassApparat"));
            ASSERT_NE(f, nullptr);
            FrameSeen seen;
            seen.kkm = RegisterName(f->IdKKM);
            seen.byRegister = f->ByKKM;
            seen.payKind = f->PayKind;
            seen.clinic = f->IdGlobalClinic;
            // Goes through the positions the frame is about to sell. The Active() test ends the
            // loop at once for a list that did not open, leaving the positions empty.
            for (f->clListUslug->First(); f->clListUslug->Active() && !f->clListUslug->Eof(); f->clListUslug->Next())
                seen.positions.push_back(f->clListUslug->FieldByName("NameServices").AsString() + " " +
                                         f->clListUslug->FieldByName("SUMMA").AsString());
            seen.sum = common::MoneyToSQL(f->DocumentSum);
            frames.push_back(seen);
            // Runs after the frame is noted and before payment, so a test can break the register
            // here and still find the frame among those seen.
            if (beforePrint) beforePrint(seen.kkm);
            // Paying exactly the document's sum leaves no change. The cash must be posted before
            // the print button is pressed.
            f->edCash->SetValue(f->DocumentSum.ToDouble());
            f->PostCash();
            f->RzButton1Click(nullptr);
        };
    }
    void TearDown() override {
        // The replaced factory holds a pointer to this fixture, so it has to be gone before the
        // fixture is; a later test would otherwise call into a destroyed object.
        fiscal::RegisterDrivers(); // the emulated drivers again, without the recorder
        rec10.reset();
        ServicesTabTest::TearDown();
        scopedClock.reset();
    }
    // Writes the workstation's settings to the registry, creating the key when it is not there.
    static void Workstation(std::initializer_list<std::pair<const char*, int>> values) {
        os::TRegistry reg(os::HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(reg.OpenKey("SOFTWARE\\CORVALT\\MAIN", true));
        for (const auto& [name, value] : values)
            reg.WriteInteger(name, value);
    }
    // Compares ids without regard to case, because the server and the constants may write them
    // differently. An unknown id comes back as it is, so a failed comparison shows it.
    static std::string RegisterName(const std::string& id) {
        if (rtl::SameText(id, kKkm1)) return "kkm1";
        if (rtl::SameText(id, kKkm2)) return "kkm2";
        return id;
    }
    // A line of the service bound to a register ("" none).
    std::string Line(int service, const char* kkm) {
        // The register is written after the line is added, so it replaces whatever the adding
        // chose. With an empty name the line stays as added.
        const std::string gl = AddLine(service);
        if (*kkm)
            Exec(std::string("update dbo.AA_AA_CLIENT_SERVICE set idkkm='") + kkm + "' where gl_IND_SERVICES='" +
                 gl + "'");
        return gl;
    }
    // The document's bills as "register sum: lines", by bill.
    std::vector<std::string> Bills() {
        std::vector<std::string> out;
        data::TClientDataSet ds;
        work->OpenQuery("select b.ID_BILL, cast(b.SUMMA as varchar(20)), k.kkm_discribtion, cast(p.VL as "
                        "varchar(20)) from dbo.AA_B_BILL b left join dbo.AA_MKASSA m on m.idbill=b.ID_BILL left "
                        "join dbo.AA_LISTKASS k on k.idkkm=m.idkkm left join dbo.AA_B_PAYS p on p.ID_BILL=b.ID_BILL "
                        "where b.DOCUM_CODE='D-1' order by b.ID_BILL",
                        "clsrvkkmbills", ds);
        EXPECT_EQ(work->GetErrorText(), "");
        for (ds.First(); ds.Active() && !ds.Eof(); ds.Next()) {
            std::string text = ds.Fields()[2].AsString() + " " + ds.Fields()[1].AsString() + " paid " +
                               ds.Fields()[3].AsString() + ":";
            data::TClientDataSet lines;
            // A second query for each bill collects the services whose lines carry its number, in
            // the order of the lines.
            work->OpenQuery("select v.NAME_SERVICE from dbo.AA_AA_CLIENT_SERVICE s inner join dbo.SVC_SERVICES v "
                            "on v.ID_SVC_SERVICES=s.ID_SVC_SERVICES where s.IDBILL=" +
                                ds.Fields()[0].AsString() + " order by s.IND_SERVICES",
                            "clsrvkkmlines", lines);
            for (lines.First(); lines.Active() && !lines.Eof(); lines.Next())
                text += " " + lines.Fields()[0].AsString();
            out.push_back(text);
        }
        return out;
    }
    // Reads the register's whole journal as bytes, so that a service's name can be looked for in
    // it.
    static std::string Journal(const std::string& name) {
        std::ifstream in(fiscal::OpenRegister(name)->JournalPath(), std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    // Counts the payments of the whole table, so one made for another document by mistake would be
    // noticed too.
    int Payments() { return std::stoi(Scalar("select count(*) from dbo.AA_B_PAYS")); }
};

// The lines of the first register stand on both sides of the second's, so they must be gathered by
// register and not by neighbouring rows.
TEST_F(ServicesKkmTest, EachRegisterOfTheLinesPrintsAndBillsOnlyItsOwnLines) {
    Line(1, kKkm1);
    Line(2, kKkm2);
    Line(3, kKkm1);
    Exec("update dbo.AA_AA_CLIENT_SERVICE set SKIDKA_SUM=33.33 where ID_SVC_SERVICES=3"); // 333.33 less 33.33
    Host();
    // Zeroed after the load, so that only the refreshes caused by the command are counted.
    billsRefreshed = 0;
    tab->N5Click(nullptr);
    // Stops here on a wrong number of frames, because the checks below index into the list.
    ASSERT_EQ(frames.size(), 2u);
    // The position shows the discounted sum: 333.33 less 33.33 is 300, and with the 500 of the
    // examination the receipt comes to 800.
    EXPECT_EQ(frames[0].kkm, "kkm1");
    EXPECT_EQ(frames[0].positions, (std::vector<std::string>{"Осмотр 500", "Чистка O'Neil 300"}));
    EXPECT_EQ(frames[0].sum, "800");
    EXPECT_EQ(frames[1].kkm, "kkm2");
    EXPECT_EQ(frames[1].positions, (std::vector<std::string>{"Прививка 1200.5"}));
    for (const auto& f : frames) {
        EXPECT_TRUE(f.byRegister);
        EXPECT_EQ(f.payKind, 0);
        EXPECT_EQ(f.clinic, kClinic);
    }
    EXPECT_EQ(Bills(), (std::vector<std::string>{"kkm1 800.00 paid 800.00: Осмотр Чистка O'Neil",
                                                 "kkm2 1200.50 paid 1200.50: Прививка"}));
    // each register's journal holds its own positions only
    const auto journal1 = Journal("kkm1");
    const auto journal2 = Journal("kkm2");
    EXPECT_NE(journal1.find("Осмотр"), std::string::npos);
    EXPECT_EQ(journal1.find("Прививка"), std::string::npos);
    EXPECT_NE(journal2.find("Прививка"), std::string::npos);
    EXPECT_EQ(journal2.find("Осмотр"), std::string::npos);
    // the follow-up steps: the list shows the bills, the materials are written off, the bills refreshed
    EXPECT_EQ(Count("IDBILL is null"), 0);
    EXPECT_EQ(ListColumn("IDBILL").size(), 3u);
    EXPECT_NE(ListColumn("IDBILL")[0], "NULL");
    // The write-off is checked in the stock documents: the vaccination is the only one of the
    // three services with materials, one syringe and one vaccine, which makes 2.
    EXPECT_EQ(Scalar("select cast(sum(COUNTS) as varchar(20)) from dbo.AA_D_MATERDOCUMS m inner join "
                     "dbo.AA_D_STOCKDOCUMS d on d.ID_DOCUM=m.ID_DOCUM where d.DOCUM_CODE='D-1'"),
              "2");
    // Two receipts, yet a single refresh: it follows the whole command and not each frame.
    EXPECT_EQ(billsRefreshed, 1);
    // nothing left: a repeat opens no frame
    frames.clear();
    // Every line now carries a bill, so there is nothing to group by register and the command ends
    // without a form.
    tab->N5Click(nullptr);
    EXPECT_TRUE(frames.empty());
    EXPECT_EQ(Bills().size(), 2u);
}

// Shows that the receipts do not depend on each other: what the first register sold stays billed
// and paid when the second fails.
TEST_F(ServicesKkmTest, ARegisterFailingInItsReceiptLeavesItsLinesUnbilledAndTheOtherBillIntact) {
    Line(1, kKkm1);
    Line(2, kKkm2);
    Host();
    // the second register loses the line at its first position
    beforePrint = [this](const std::string& kkm) {
        // Arms the fault on the first "registration" call of the driver in use, so the receipt has
        // begun but no position has got through. The test on the name leaves the first register's
        // receipt alone.
        if (kkm == "kkm2") common::testing::FaultBeforeCall(*rec10, fiscal::Fault::CommunicationLost, 1,
                                                            {"registration"}, "kkm2");
    };
    tab->N5Click(nullptr);
    // Both frames are seen although only one receipt succeeds, as a frame is noted before it is
    // printed.
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(Bills(), (std::vector<std::string>{"kkm1 500.00 paid 500.00: Осмотр"}));
    EXPECT_EQ(Payments(), 1);
    EXPECT_EQ(Count("IDBILL is null"), 1);
    // The register's own count agrees with the database: no receipt was completed, so the line may
    // be printed again without selling it twice.
    EXPECT_EQ(fiscal::OpenRegister("kkm2")->State().totals.receiptsCount[1], 0);
    // printed again once the register works: only what is left, on its own register
    beforePrint = nullptr;
    frames.clear();
    // The first line already has its bill, so the repeat opens one frame only, for the line that
    // failed.
    tab->N5Click(nullptr);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].kkm, "kkm2");
    EXPECT_EQ(Bills(), (std::vector<std::string>{"kkm1 500.00 paid 500.00: Осмотр",
                                                 "kkm2 1200.50 paid 1200.50: Прививка"}));
    EXPECT_EQ(Payments(), 2);
}

// A line added to the document takes the register of the clinic's cash register group that holds its
// service (of two groups the first by name); a service of no group, or only of another clinic's group,
// is sold through none. The receipts then go by those registers.
TEST_F(ServicesKkmTest, ALineIsSoldThroughTheRegisterOfTheCashRegisterGroupOfItsService) {
    const char* other = "{0C0C0000-0000-4000-8000-0000000000FF}";
    // Gives each service a predictable global id ending in its number, so service 2 gets the one
    // ending in 2. It works for one-digit numbers only, as the cast keeps a single character.
    Exec("update dbo.SVC_SERVICES set gl_id_svc_services='{5E000000-0000-4000-8000-00000000000' + "
         "cast(ID_SVC_SERVICES as varchar(1)) + '}'");
    // Two groups of this clinic, one on each register, and a group of another clinic with the same
    // name as the second. The shared name shows that the clinic is part of the choice.
    Exec(std::string("insert into dbo.cfg_kkm_FormaGroups (idFormaGroupKKM, idglobal_Clinic, NameFormaGroupKKM, "
                     "idKKM, ID_SCLAD) values "
                     "('{6A000000-0000-4000-8000-000000000001}', '") + kClinic + "', N'Услуги', '" + kKkm1 + "', 4), "
         "('{6A000000-0000-4000-8000-000000000002}', '" + kClinic + "', N'Аптека', '" + kKkm2 + "', 4), "
         "('{6A000000-0000-4000-8000-000000000003}', '" + other + "', N'Аптека', '" + kKkm2 + "', 4)");
    // Service 1 is in the first group, service 2 in both, and service 3 only in the other
    // clinic's. Service 2 therefore goes by name: "Аптека" comes before "Услуги" and takes it to
    // kkm2.
    Exec(std::string("insert into dbo.cfg_kkm_FormaGroups_services (idFormaGroupKKMService, idFormaGroupKKM, "
                     "idglobal_Clinic, gl_id_svc_services) values "
                     "(newid(), '{6A000000-0000-4000-8000-000000000001}', '") + kClinic +
         "', '{5E000000-0000-4000-8000-000000000001}'), "
         "(newid(), '{6A000000-0000-4000-8000-000000000001}', '" + kClinic +
         "', '{5E000000-0000-4000-8000-000000000002}'), "
         "(newid(), '{6A000000-0000-4000-8000-000000000002}', '" + kClinic +
         "', '{5E000000-0000-4000-8000-000000000002}'), "
         "(newid(), '{6A000000-0000-4000-8000-000000000003}', '" + other +
         "', '{5E000000-0000-4000-8000-000000000003}')");
    // The lines are added after the groups are filled, since a line gets its register at the
    // moment of adding. The braces keep the order of the calls, so the array matches the expected
    // registers.
    const std::string lines[] = {AddLine(1), AddLine(2), AddLine(3)};
    const char* expected[] = {kKkm1, kKkm2, nullptr};
    for (int i = 0; i < 3; ++i) {
        const std::string kkm = Scalar("select idkkm from dbo.AA_AA_CLIENT_SERVICE where gl_IND_SERVICES='" +
                                       lines[i] + "'");
        // A null expectation stands for a line without a register, which Scalar() returns as the
        // text "NULL".
        if (expected[i])
            EXPECT_TRUE(rtl::SameText(kkm, expected[i])) << i << " " << kkm;
        else
            EXPECT_EQ(kkm, "NULL") << i;
    }
    Host();
    std::vector<bool> marks;
    auto& list = *tab->clClientServices;
    // The list marks the lines whose service has a group in this clinic; the third line, whose
    // group belongs to another clinic, is not marked.
    for (list.First(); !list.Eof(); list.Next())
        marks.push_back(list.FieldByName("isFormGroupService").AsBoolean());
    EXPECT_EQ(marks, (std::vector<bool>{true, true, false}));
    tab->N5Click(nullptr);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].kkm, "kkm1");
    EXPECT_EQ(frames[0].positions, (std::vector<std::string>{"Осмотр 500"}));
    EXPECT_EQ(frames[1].kkm, "kkm2");
    EXPECT_EQ(frames[1].positions, (std::vector<std::string>{"Прививка 1200.5"}));
    // The line without a register gets no frame and no bill, and stays open in the document.
    EXPECT_EQ(Count("IDBILL is null"), 1);
}

// With a default register the lines are split by their own registers, and unbound ones are passed
// over. Without one, a single register takes all the lines, even those bound to the other: in the
// fourth case kkm2 sells the line bound to kkm1 as well.
TEST_F(ServicesKkmTest, TheFramesThatOpenByTheRegistersOfTheCardAndOfTheLines) {
    struct Case {
        const char* name;
        bool defaultRegister;
        bool onlyOneRegister; // kkm2 deleted
        const char* chosen;   // answer of the chooser: a register, or "" to cancel
        std::vector<const char*> lines; // the registers of the lines ("" none)
        bool chooserShown;
        // For example "kkm2 1 1" is a frame on kkm2, opened by register, with one position.
        std::vector<std::string> frames; // "register by-register positions"
    };
    const Case cases[] = {
        {"default register, lines bound to none", true, false, "", {"", ""}, false, {}},
        {"default register, the lines of one register", true, false, "", {"", kKkm2}, false, {"kkm2 1 1"}},
        {"no default, one register: taken unshown", false, true, "", {"", kKkm2}, false, {"kkm1 0 2"}},
        {"no default, two registers: the chosen one", false, false, kKkm2, {kKkm1, ""}, true, {"kkm2 0 2"}},
        {"no default, the chooser cancelled", false, false, "", {kKkm1}, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Bills, payments and stock documents go together with the lines, so that nothing from the
        // case before is counted in this one.
        Exec("delete from dbo.AA_AA_CLIENT_SERVICE; delete from dbo.AA_AA_CLIENT_MATERIALS; delete from "
             "dbo.AA_B_BILL; delete from dbo.AA_MKASSA; delete from dbo.AA_B_PAYS; delete from dbo.AA_D_STOCKDOCUMS");
        // Only kkm1 is ever the default. The second case shows that this does not draw the unbound
        // line to it: the one frame is kkm2's.
        Exec(std::string("update dbo.AA_LISTKASS set isDefault=") + (c.defaultRegister ? "1" : "0") +
             " where kkm_discribtion='kkm1'");
        // The register is marked as deleted and its row stays, so the same update brings it back
        // for the next case.
        Exec(std::string("update dbo.AA_LISTKASS set isDell=") + (c.onlyOneRegister ? "1" : "0") +
             " where kkm_discribtion='kkm2'");
        int service = 0;
        for (const char* kkm : c.lines)
            Line(++service, kkm);
        Host();
        frames.clear();
        bool chooserShown = false;
        // Set anew in every round because it refers to that round's variables; a handler left from
        // an earlier case would point at objects that no longer exist.
        dialogs.byName["frmChooseKKM"] = [&](vcl::TCustomForm& form) {
            chooserShown = true;
            EXPECT_EQ(form.Caption(), "Укажите кассовый аппарат");
            auto* chooser = dynamic_cast<Tfr_ListKKMKvos*>(form.FindComponent("fr_ListKKMKvos"));
            ASSERT_NE(chooser, nullptr);
            // Leaving without pressing the button is the cancelled choice.
            if (!*c.chosen) return;
            // Finds the wanted register by its id, since the place in the box depends on how the
            // chooser was filled.
            for (std::size_t i = 0; i < chooser->KKMIds.size(); ++i)
                if (rtl::SameText(chooser->KKMIds[i], c.chosen)) chooser->cbKKM->SetItemIndex(static_cast<int>(i));
            chooser->RzButton1Click(nullptr);
        };
        billsRefreshed = 0;
        tab->N5Click(nullptr);
        EXPECT_EQ(chooserShown, c.chooserShown);
        std::vector<std::string> seen;
        for (const auto& f : frames)
            seen.push_back(f.kkm + " " + (f.byRegister ? "1" : "0") + " " + std::to_string(f.positions.size()));
        EXPECT_EQ(seen, c.frames);
        // whatever opened, the list is refreshed, the materials written off and the bills refreshed
        EXPECT_EQ(billsRefreshed, 1);
        // With no frame every line stays unbilled; otherwise those left are the lines less the
        // frame's positions. In the second case that is 2 - 1 = 1, in the third 2 - 2 = 0.
        EXPECT_EQ(Count("IDBILL is null"), c.frames.empty() ? static_cast<int>(c.lines.size())
                                                            : static_cast<int>(c.lines.size()) -
                                                                  static_cast<int>(frames[0].positions.size()));
    }
}

} // namespace
