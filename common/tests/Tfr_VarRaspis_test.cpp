// The reception's schedule frame against the application server in-process on the reference database:
// the search batch and the doctors it lists, the message permissions, the staff work schedule behind its
// right (a recording frame of the administration's contract), the clock through the schedule server's
// stand-in on loopback under the fake clock, the doctor week, the settings menu, and the IP-telephony
// call files stored and their pages requested from the clinic web service on loopback.

#include "common/foundation/JetApi.h"
#include "common/foundation/Tfr_mkCustomForm.h"
#include "common/foundation/Tmks_CheckDBComboBox.h"
#include "common/reception/TOperator.h"
#include "common/reception/WebUniversal.h"
#include "common/schedule/MangoFiles.h"
#include "common/schedule/StaffSchedule.h"
#include "common/schedule/Tfr_VarRaspis.h"
#include "common/schedule/TmkCorvaltGrid.h"
#include "common/schedule/TmkDayGrid.h"
#include "common/tests/ExecutorFixture.h"
#include "outside/schedhost/TcoSchedHost.h"

#include "data/TClientDataSet.h"
#include "net/ClinicWebPeer.h"
#include "os/Clock.h"
#include "os/EventLoop.h"
#include "os/Paths.h"
#include "remote/ActivationRegistry.h"
#include "remote/Connections.h"
#include "remote/RemoteHost.h"
#include "vcl/CheckComboBox.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"
#include "web/Chromium.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>

namespace {

using common::Tfr_VarRaspis;
using common::testing::ExecutorTest;

// SetUp spells the clinic keys out again as literals inside its SQL, so a changed key has to be
// changed in both places; otherwise the frame asks for a clinic that has no doctors.
constexpr const char* kClinicId = "6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60";
constexpr const char* kOtherClinic = "7B2E3F4A-1C8D-4F66-8B4C-2D3E4F5A6B71";
constexpr const char* kSurgeon = "5A000000-0000-4000-8000-000000000001";   // "Хирург"
constexpr const char* kTherapist = "5A000000-0000-4000-8000-000000000002"; // "Терапевт"

// The staff work schedule frame, counting its shows and what it was given at each.
class RecordingStaffSchedule : public common::Tfr_grWork {
public:
    explicit RecordingStaffSchedule(vcl::TComponent* owner) : common::Tfr_grWork(owner) {}
    int shown = 0;
    std::string clinicSeen, loginSeen;
    // Takes its notes before the base class runs, so clinicSeen and loginSeen hold what the caller
    // had set by the moment of the call and nothing that the showing itself might fill in.
    void ShowScheduleGrid() override {
        ++shown;
        clinicSeen = IdGlobalClinic;
        loginSeen = Operator->Login;
        common::Tfr_grWork::ShowScheduleGrid();
    }
};

void Tick(common::Tmks_CheckDBComboBox& combo, const std::string& text);

// A text as the body of an N'' literal.
std::string Sql(std::string text) {
    // The insert pushes the found quote one place right, so the step of 2 lands behind the pair.
    // With "a'b" the quote is found at 1, the text becomes "a''b" and the search goes on at 3. A
    // step of 1 would find the same quote again and the loop would not end.
    for (std::size_t i = 0; (i = text.find('\'', i)) != std::string::npos; i += 2) text.insert(i, 1, '\'');
    return text;
}

// Three doctors of this clinic (one of them with a quote and a comma in his name, one deleted), one of
// the other clinic, two specialities.
class ScheduleFrameTest : public ExecutorTest {
protected:
    std::unique_ptr<vcl::TForm> window;
    // Owned by the window it is made on, hence the plain pointer: resetting the window frees the
    // frame too.
    Tfr_VarRaspis* frame = nullptr;
    // Answers are queued here before the action that opens the box or the file dialog, since the
    // action returns after the dialog is already closed. The tests then compare Problems() with an
    // empty text.
    vcl::TDialogScript dialogs;

    void SetUp() override {
        // The base fixture goes first because Exec needs its database. The rows go in before
        // MakeFrame, which already loads the combos from them.
        ExecutorTest::SetUp();
        // The login ivanov gets ID 11 but IDDoctor 5, and the tests keep the two apart: the right
        // to the staff schedule is looked up with idcl=11, while the key in the doctors combo and
        // in the grid is 5.
        Exec(std::string(R"(
insert into dbo.repl_listfilials (idglobal_Clinic, idfilial, namefilial) values ('7B2E3F4A-1C8D-4F66-8B4C-2D3E4F5A6B71', 2, N'Клиника на Лесной');
insert into dbo.sp_doctorspecial (iddoctorspecial, namespecial) values
 ('5A000000-0000-4000-8000-000000000001', N'Хирург'), ('5A000000-0000-4000-8000-000000000002', N'Терапевт');
insert into dbo.repl_mkuser (id_mklog_clinic, idglobal_clinic, ID, IDDoctor, mklog, avlog, NameDoc, isDell, iddoctorspecial, id_mklog_global) values
 (newid(), '6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60', 11, 5, N'ivanov', N'ivanov', N'Иванов Пётр', 0, '5A000000-0000-4000-8000-000000000001', newid()),
 (newid(), '6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60', 12, 6, N'obrien', N'obrien', N'O''Brien, Шон', 0, '5A000000-0000-4000-8000-000000000002', newid()),
 (newid(), '6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60', 13, 7, N'old', N'old', N'Архипов (уволен)', 1, NULL, newid()),
 (newid(), '7B2E3F4A-1C8D-4F66-8B4C-2D3E4F5A6B71', 21, 8, N'lesnaya', N'lesnaya', N'Борисова Анна', 0, '5A000000-0000-4000-8000-000000000001', newid());
insert into dbo.mkuser (mklog, IDDoctor, NameDoc, isDell) values (N'ivanov', 5, N'Иванов Пётр', 0), (N'obrien', 6, N'O''Brien, Шон', 0), (N'old', 7, N'Архипов (уволен)', 1);
)"));
        window = std::make_unique<vcl::TForm>(nullptr);
        window->SetBounds(0, 0, 1272, 700);
        frame = MakeFrame(*window);
        window->Show();
    }
    void TearDown() override {
        // The window takes the frame with it while the connection of the base fixture still
        // stands.
        window.reset();
        // The factory is reached through a reference and outlives the test. One test puts in a
        // lambda that captures its local variables by reference, so leaving it there would let a
        // later test write into variables that no longer exist.
        common::StaffScheduleFactory() = common::MakeStaffSchedule;
        // Lets work that is still queued run out before the base fixture is taken down.
        os::EventLoop::Main().ProcessMessages();
        ExecutorTest::TearDown();
    }
    // The client card's calling order up to the modal form.
    Tfr_VarRaspis* MakeFrame(vcl::TForm& owner) {
        auto* f = new Tfr_VarRaspis(&owner);
        // The connection, the operator and the card data are set before InitDayGrid and the
        // loading: the loading queries the server, and the first test expects the grid to hold
        // this card data afterwards.
        f->SetRemoteServer(&connection);
        f->Operator->Login = "ivanov";
        f->SetWriteKartData(true);
        f->SetClientFio("Смирнова Ольга");
        f->SetClientPhone("+79001234567");
        f->SetPetInfo("кот Барсик");
        f->SetIdKart("K-17");
        f->SetIdGlobalClinicKart(kClinicId);
        f->SetCardMode(true);
        f->InitDayGrid();
        f->Prepear_Load_DatasSafe();
        return f;
    }
    // Keeps the grid's own order. The tests compare whole vectors, so they check the sorting of
    // the doctors as well as the choice.
    std::vector<std::string> ListedDoctors() const {
        std::vector<std::string> out;
        for (int i = 0; i < frame->DayGrid->Doctors().Count(); ++i)
            out.push_back(frame->DayGrid->Doctors().Items(i)->NameDoc());
        return out;
    }
    // The proxy's command texts pile up from SetUp on. A test that counts the statements of one
    // action has to clear commandTexts just before that action.
    std::vector<std::string> SentContaining(const std::string& part) const {
        std::vector<std::string> out;
        for (const auto& t : connection.proxy->commandTexts)
            if (t.find(part) != std::string::npos) out.push_back(t);
        return out;
    }
    void SetParameter(const std::string& id, const std::string& value) {
        // Deleting first leaves at most one row per parameter. An empty value stops here, which
        // gives the case of a parameter with no row at all.
        Exec("delete from dbo.cfg_menuparametrs_configsettings where idmenu_parametr='" + id + "'");
        if (!value.empty())
            Exec("insert into dbo.cfg_menuparametrs_configsettings (idmenu_parametr, value_parametr) values ('" + id +
                 "', N'" + value + "')");
    }
};

// Ticks the item of that text.
void Tick(common::Tmks_CheckDBComboBox& combo, const std::string& text) {
    auto& items = combo.Items();
    for (int i = 0; i < items.Count(); ++i)
        if (items.GetItem(i)->ItemText() == text) {
            // The cast calls the SetChecked of the base control, which takes the index of the
            // item.
            static_cast<vcl::TCheckComboBox&>(combo).SetChecked(i, true);
            return;
        }
    // Records a failure without stopping the test, so a mistyped text shows up here by name, even
    // if the checks that follow then fail as well.
    ADD_FAILURE() << "no item " << text;
}

TEST_F(ScheduleFrameTest, PreparingFillsTheCombosOnceAndHandsTheCardDataToTheGrid) {
    frame->Prepear_Load_Datas(); // a second run clears the combos first
    std::vector<std::string> doctors, keys, specials;
    for (int i = 0; i < frame->cbDoctors->Items().Count(); ++i) {
        doctors.push_back(frame->cbDoctors->Items().GetItem(i)->ItemText());
        keys.push_back(frame->cbDoctors->Items().GetItem(i)->ItemKey());
    }
    for (int i = 0; i < frame->cbSpecials->Items().Count(); ++i)
        specials.push_back(frame->cbSpecials->Items().GetItem(i)->ItemText());
    // The doctors do not come in the order of their insertion: 6 was inserted after 5, but his
    // name begins with a Latin letter and stands before the Cyrillic one. The keys have to follow
    // the same order as the texts. Doctor 7 is left out as deleted and doctor 8 as belonging to
    // the other clinic.
    EXPECT_EQ(doctors, (std::vector<std::string>{"O'Brien, Шон", "Иванов Пётр"})) << "this clinic's, not deleted";
    EXPECT_EQ(keys, (std::vector<std::string>{"6", "5"}));
    // Through the cast this counts the items of the base control, apart from those of the derived
    // combo read above. SetUp has already prepared the frame once, so a list that was not cleared
    // would count 4 here.
    EXPECT_EQ(static_cast<vcl::TCheckComboBox*>(frame->cbDoctors)->Items().Count(), 2);
    EXPECT_EQ(specials, (std::vector<std::string>{"Терапевт", "Хирург"}));
    EXPECT_EQ(frame->cbDoctors->StoredEmptySelectionText(), "Выберите врача");
    EXPECT_EQ(frame->cbSpecials->StoredEmptySelectionText(), "Выберите специальности");
    EXPECT_EQ(frame->cbDoctors->Left(), 302);
    EXPECT_EQ(frame->cbSpecials->Left(), 608);

    auto& g = *frame->DayGrid;
    EXPECT_TRUE(g._isWriteKartData);
    EXPECT_EQ(g._DataFIO, "Смирнова Ольга");
    EXPECT_EQ(g._DataPhone, "+79001234567");
    EXPECT_EQ(g._DataPet, "кот Барсик");
    EXPECT_EQ(g.IdKart(), "K-17");
    EXPECT_EQ(g.IdGlobalClinicKart(), kClinicId);
    EXPECT_TRUE(g.CardMode());
    EXPECT_EQ(g.GridKind(), 2);
    EXPECT_EQ(g.DayView(), 3);
    EXPECT_EQ(frame->pnHeader->Color(), Tfr_VarRaspis::kCardHeaderColor);
    // MakeFrame switched the card mode on, so the header had the card colour; switching it off has
    // to bring the ordinary colour back.
    frame->SetCardMode(false);
    EXPECT_EQ(frame->pnHeader->Color(), Tfr_VarRaspis::kHeaderColor);
    // No schedule server is connected in this fixture, so the clock still shows its first text.
    EXPECT_EQ(frame->lbClock->Caption(), "--:--");
    EXPECT_EQ(frame->Label2->Caption(), rtl::FormatDateTime("dd.mm.yyyy", rtl::Date()));
    EXPECT_EQ(dialogs.Problems(), "");
}

// The seven lines of the search batch by what is ticked and by the clinic's name; the batch runs and
// lists the doctors it names on the shown day.
TEST_F(ScheduleFrameTest, SearchBatchByTicksAndClinicListsItsDoctors) {
    struct Case {
        const char* what;
        std::vector<std::string> doctors, specials;
        const char* clinicName; // nullptr: the reference name
        const char *clinicLine, *doctorLine, *specialLine;
        std::vector<std::string> listed;
    };
    // A name in the list is quoted twice. As an element of the list O'Brien becomes 'O''Brien',
    // then the whole list becomes the literal of @NameDoc and the quotes double again:
    // ''O''''Brien''. The comma inside the name must not split it into two elements. For the
    // speciality cases, doctors 5 and 8 are both surgeons in different clinics: with the clinic's
    // name set the search lists 5 alone, and with a NULL clinic it lists both.
    const std::vector<Case> cases = {
        {"nothing ticked", {}, {}, nullptr, " set @NameClinic='Клиника на Садовой';", " set @NameDoc=NULL;",
         " set @DocSpec=NULL;", {"O'Brien, Шон", "Иванов Пётр"}},
        {"a doctor with a quote and a comma", {"O'Brien, Шон"}, {}, nullptr, " set @NameClinic='Клиника на Садовой';",
         " set @NameDoc='(''O''''Brien, Шон'')';", " set @DocSpec=NULL;", {"O'Brien, Шон"}},
        {"a speciality", {}, {"Хирург"}, nullptr, " set @NameClinic='Клиника на Садовой';", " set @NameDoc=NULL;",
         " set @DocSpec='(''Хирург'')';", {"Иванов Пётр"}},
        {"both doctors and both specialities", {"O'Brien, Шон", "Иванов Пётр"}, {"Терапевт", "Хирург"}, nullptr,
         " set @NameClinic='Клиника на Садовой';", " set @NameDoc='(''O''''Brien, Шон'',''Иванов Пётр'')';",
         " set @DocSpec='(''Терапевт'',''Хирург'')';", {"O'Brien, Шон", "Иванов Пётр"}},
        {"an empty clinic name: every clinic", {}, {"Хирург"}, "", " set @NameClinic=NULL;", " set @NameDoc=NULL;",
         " set @DocSpec='(''Хирург'')';", {"Борисова Анна", "Иванов Пётр"}},
        {"a clinic name with a quote", {}, {}, "Клиника \"Д'Артаньян\"", " set @NameClinic='Клиника \"Д''Артаньян\"';",
         " set @NameDoc=NULL;", " set @DocSpec=NULL;", {"O'Brien, Шон", "Иванов Пётр"}},
    };
    frame->cbWorking->SetChecked(false); // the doctors have no working time today
    frame->WorkingClick();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The name is changed in the database after the frame was prepared, so the expected clinic
        // line also proves that the search reads the name anew and does not use one kept from the
        // loading.
        if (c.clinicName)
            Exec("update dbo.repl_listfilials set namefilial=N'" + Sql(c.clinicName) + "' where idglobal_Clinic='" +
                 kClinicId + "'");
        // The combos keep their ticks from one case to the next, so both are emptied before the
        // new ones are set.
        frame->cbDoctors->UncheckAll();
        frame->cbSpecials->UncheckAll();
        for (const auto& d : c.doctors) Tick(*frame->cbDoctors, d);
        for (const auto& s : c.specials) Tick(*frame->cbSpecials, s);
        // Cleared here so that the count of three below covers this one search, with one query for
        // each permission.
        connection.proxy->commandTexts.clear();
        frame->btnSearch->Click();
        EXPECT_EQ(frame->DayGrid->DoctorsSQL,
                  (std::vector<std::string>{" Declare @NameDoc nvarchar(max);", " declare @DocSpec varchar(150);",
                                            " declare @NameClinic varchar(150);", c.clinicLine, c.doctorLine,
                                            c.specialLine,
                                            " exec dbo.prSysRasp_SeeListDoctors @NameDoc,@DocSpec,@NameClinic;"}));
        EXPECT_EQ(ListedDoctors(), c.listed);
        EXPECT_EQ(SentContaining("cfg_menuparametrs_configsettings").size(), 3u) << "the three permissions read";
        // Puts the reference name back, as a case with nullptr relies on finding it.
        Exec(std::string("update dbo.repl_listfilials set namefilial=N'Клиника на Садовой' where idglobal_Clinic='") +
             kClinicId + "'");
    }
    EXPECT_EQ(dialogs.Problems(), "");
}

TEST_F(ScheduleFrameTest, WorkingTicksHideTheDoctorsWithoutWorkingTimeOnTheShownDay) {
    // The frame opens on the current day, so the shift is dated from the clock. A fixed date would
    // fall on a day that is not shown, and doctor 5 would be hidden too.
    const std::string today = rtl::FormatDateTime("yyyymmdd", rtl::Date());
    Exec("insert into repl_AAV_LISTGWORK (idr, idglobal_Clinic, IDDoctor, DTBeg, DTEnd) values (newid(), '" +
         std::string(kClinicId) + "', 5, '" + today + " 09:00', '" + today + " 15:00')");
    // The tick is still set as the frame was made: doctor 5 has a shift from 09:00 to 15:00 and
    // stays, doctor 6 has none and is dropped.
    frame->RunSearch();
    EXPECT_EQ(ListedDoctors(), (std::vector<std::string>{"Иванов Пётр"}));
    frame->cbWorking->SetChecked(false);
    // The list is reloaded by the click itself, without another RunSearch, and doctor 6 comes
    // back.
    frame->WorkingClick();
    EXPECT_FALSE(frame->DayGrid->HideNonWorkingDoctors);
    EXPECT_EQ(ListedDoctors(), (std::vector<std::string>{"O'Brien, Шон", "Иванов Пётр"}));
}

// Each permission reads its own parameter; a missing, empty or zero parameter reads false.
TEST_F(ScheduleFrameTest, MessagePermissionsReadTheirParameterAndFalseWhenMissing) {
    struct Permission {
        const char* name;
        std::function<bool(Tfr_VarRaspis&)> read;
        const char* parameter;
        const char* variable;
        // The grid's copy of the permission, which a search fills in; the method above reads the
        // server directly.
        bool common::TmkDayGrid::*flag;
    };
    // The last two permissions use the same variable name in their SQL and differ in the parameter
    // alone, so the parameter is what tells their statements apart.
    const std::vector<Permission> permissions = {
        {"SMS to the doctor", [](Tfr_VarRaspis& f) { return f.CanSendSMSToDoctor(); }, "65E8AF5F-7643-44AB-BAAC-3F53E276C08B",
         "@isCanSendSMS", &common::TmkDayGrid::_CanSendSMSToDoctor},
        {"Telegram to the doctor", [](Tfr_VarRaspis& f) { return f.CanSendTelegramToDoctor(); }, "449CDE27-2A8F-4F65-AAE1-21520CDC8817",
         "@isCanSendTelegram", &common::TmkDayGrid::_CanSendTelegramToDoctor},
        {"message to the client", [](Tfr_VarRaspis& f) { return f.CanSendSMSToClient(); }, "FA4C680E-9699-4CE2-B3AC-0049A5B41205",
         "@isCanSendTelegram", &common::TmkDayGrid::_CanSendSMSToClient},
    };
    struct Value {
        const char* stored; // "": no row
        bool expected;
    };
    const std::vector<Value> values = {{"", false}, {"0", false}, {"1", true}};
    for (const auto& p : permissions)
        for (const auto& v : values) {
            SCOPED_TRACE(std::string(p.name) + " stored '" + v.stored + "'");
            // The other two parameters are set to 1 while this one changes. A method that reads a
            // neighbour's parameter would then return true where "" or "0" expects false.
            for (const auto& other : permissions) SetParameter(other.parameter, other.parameter == p.parameter ? v.stored : "1");
            connection.proxy->commandTexts.clear();
            EXPECT_EQ(p.read(*frame), v.expected);
            const auto sent = SentContaining("cfg_menuparametrs_configsettings");
            // Has to stop the test on a wrong count, because the next line reads sent[0].
            ASSERT_EQ(sent.size(), 1u);
            // With no matching row the first select leaves the variable NULL, and isnull turns
            // that into 0. That is how a parameter without a row reads as false and not as an
            // error.
            EXPECT_EQ(sent[0], "declare " + std::string(p.variable) + " bit;\r\nselect " + p.variable +
                                   "=cast(ValueParametr as bit) from [dbo].[cfg_menuparametrs_configsettings] \r\n"
                                   "where idmenu_param='{" + p.parameter + "}';\r\nselect isnull(" + p.variable +
                                   ", 0);");
            // The same value has to reach the grid by way of the search, not just come back from
            // the direct call.
            frame->RunSearch();
            EXPECT_EQ(frame->DayGrid->*p.flag, v.expected);
        }
    // a server that cannot answer: false, no box
    connection.proxy->refused.insert("as_getrecords");
    dialogs.Answer("Ошибка выполнения запроса", vcl::mrNo);
    EXPECT_FALSE(frame->CanSendSMSToDoctor());
    connection.proxy->refused.clear();
    EXPECT_EQ(dialogs.Problems(), "");
}

TEST_F(ScheduleFrameTest, StaffScheduleOpensOnlyForTheRight) {
    // Both variables are captured by reference in the factory below, which counts the frames it
    // makes and keeps the last one for the checks.
    int made = 0;
    RecordingStaffSchedule* staff = nullptr;
    common::StaffScheduleFactory() = [&](vcl::TComponent* owner) {
        ++made;
        return staff = new RecordingStaffSchedule(owner);
    };
    struct Case {
        const char* what;
        const char* rows; // rows of MKN_MKOBJCL
        bool granted;
    };
    // Each refused row differs from the granted one in a single column: the user is 12 and not 11,
    // the object ends in 7 and not 6, or isenable is 0 or NULL. The granted case has to stay last,
    // since the panel it makes remains and the refused cases expect none.
    const std::vector<Case> cases = {
        {"no row", "", false},
        {"the right of another user", "(N'4473CA14-7785-4F32-AAEB-798FAFC5FFB6', 12, 1)", false},
        {"another object", "(N'4473CA14-7785-4F32-AAEB-798FAFC5FFB7', 11, 1)", false},
        {"disabled", "(N'4473CA14-7785-4F32-AAEB-798FAFC5FFB6', 11, 0)", false},
        {"not set", "(N'4473CA14-7785-4F32-AAEB-798FAFC5FFB6', 11, NULL)", false},
        {"granted", "(N'4473CA14-7785-4F32-AAEB-798FAFC5FFB6', 11, 1)", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Exec("delete from dbo.MKN_MKOBJCL");
        if (*c.rows) Exec(std::string("insert into dbo.MKN_MKOBJCL (idmkobject, idcl, isenable) values ") + c.rows);
        // The refusal is expected as a box in the refused cases. The granted case queues no
        // answer, as it should open the panel without asking anything.
        if (!c.granted) dialogs.Answer("У вас нет доступа!", vcl::mrOk);
        connection.proxy->commandTexts.clear();
        frame->RzToolButton7->Click();
        // The id in the query is the operator's ID 11, found from the login ivanov, and not his
        // doctor number 5. If no such query was sent, at(0) throws and the test fails here.
        EXPECT_EQ(SentContaining("SELECT isenable FROM MKN_MKOBJCL").at(0),
                  "SELECT isenable FROM MKN_MKOBJCL \r\nWHERE idmkobject='4473CA14-7785-4F32-AAEB-798FAFC5FFB6' AND "
                  "idcl=11");
        EXPECT_EQ(frame->StaffPanel() != nullptr, c.granted);
        EXPECT_EQ(dialogs.Problems(), "");
    }
    ASSERT_NE(frame->StaffPanel(), nullptr);
    EXPECT_TRUE(frame->StaffPanel()->Visible());
    EXPECT_EQ(frame->StaffPanel()->Name(), "_panelGrafic1");
    EXPECT_EQ(frame->StaffPanel()->Caption(), "Настройка графика работы персонала");
    EXPECT_EQ(frame->StaffPanel()->PanelWidth(), 1200);
    ASSERT_NE(staff, nullptr);
    // The five refused clicks before the granted one must not have reached the staff frame, so
    // exactly one show is counted.
    EXPECT_EQ(staff->shown, 1);
    EXPECT_EQ(staff->RemoteServer(), &connection);
    EXPECT_EQ(staff->SQLWork->RemoteServer(), &connection);
    // Both values were noted on entry to ShowScheduleGrid, so these two checks prove the order:
    // the login and the clinic are handed over first and the grid is shown after that.
    EXPECT_EQ(staff->loginSeen, "ivanov");
    EXPECT_EQ(staff->clinicSeen, kClinic);
    EXPECT_EQ(staff->ClinicName(), "Клиника на Садовой");
    EXPECT_EQ(staff->rzCaptionClinic->Caption(), "Клиника на Садовой");
    EXPECT_EQ(staff->Grid->IdGlobalClinic, kClinic);
    EXPECT_EQ(staff->Grid->WeekBegin(), rtl::StartOfTheWeek(rtl::Date())) << "the week of today";
    EXPECT_EQ(staff->Grid->mkDays().Count(), 7);
    EXPECT_EQ(staff->Grid->Operator().Login, "ivanov");
    // a second opening reuses the panel and its frame
    frame->RzToolButton7->Click();
    // The factory is not called again, yet the schedule is shown a second time.
    EXPECT_EQ(made, 1);
    EXPECT_EQ(staff->shown, 2);
}

TEST_F(ScheduleFrameTest, StaffScheduleWithoutAReplacedFactoryShowsTheStaffScheduleFrame) {
    // Uses the factory as TearDown leaves it, so the real staff frame is built here and has to get
    // its clinic without the recording class in between.
    Exec("insert into dbo.MKN_MKOBJCL (idmkobject, idcl, isenable) values (N'4473CA14-7785-4F32-AAEB-798FAFC5FFB6', 11, 1)");
    frame->RzToolButton7->Click();
    ASSERT_NE(frame->StaffPanel(), nullptr);
    EXPECT_TRUE(frame->StaffPanel()->Visible());
    ASSERT_NE(frame->StaffFrame(), nullptr);
    EXPECT_EQ(frame->StaffFrame()->ClinicName(), "Клиника на Садовой");
    EXPECT_EQ(frame->StaffFrame()->Grid->IdGlobalClinic, kClinic);
    EXPECT_EQ(dialogs.Problems(), "");
}

TEST_F(ScheduleFrameTest, SettingsItemsToggleTheirTickAndTheGridsFlag) {
    struct Case {
        // Pointers to members let one loop run the three items: this one picks the menu item in
        // the frame, the next one the getter of its flag in the grid.
        vcl::TMenuItem* Tfr_VarRaspis::*item;
        bool (common::TmkDayGrid::*flag)() const;
        const char* caption;
    };
    const std::vector<Case> cases = {
        {&Tfr_VarRaspis::miShowWorkTime, &common::TmkDayGrid::ShowWorkTime,
         "Учитывать время работы врачей при записи нового"},
        {&Tfr_VarRaspis::miBaseClients, &common::TmkDayGrid::ShowBaseClients, "Клиенты по базе"},
        {&Tfr_VarRaspis::miShowRecords, &common::TmkDayGrid::ShowRecords, "Показывать запись"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        auto* item = frame->*c.item;
        EXPECT_EQ(item->Caption(), c.caption);
        EXPECT_TRUE(item->Checked());
        item->Click();
        EXPECT_FALSE(item->Checked());
        EXPECT_FALSE((frame->DayGrid->*c.flag)());
        // Catches an item wired to a neighbour's flag: with one item off, the flags of the other
        // two must still be on.
        for (const auto& other : cases)
            if (other.item != c.item) {
                EXPECT_TRUE((frame->DayGrid->*other.flag)()) << other.caption;
            }
        // The second click sets the flag again, so the next case also starts with the three items
        // ticked.
        item->Click();
        EXPECT_TRUE((frame->DayGrid->*c.flag)());
    }
}

// The reception's own setter: a change reaches the grid's fourth cell-menu item.
TEST_F(ScheduleFrameTest, CellMenuFlagReachesTheGridsFourthItem) {
    // The index counts from 0, so 3 is the fourth item. It starts disabled, and the setter has to
    // work in both directions.
    auto* fourth = frame->DayGrid->CellMenu().Items()->Items(3);
    EXPECT_FALSE(fourth->Enabled());
    frame->SetCellMenuFlag(true);
    EXPECT_TRUE(fourth->Enabled());
    frame->SetCellMenuFlag(false);
    EXPECT_FALSE(fourth->Enabled());
}

TEST_F(ScheduleFrameTest, DoctorHeaderOpensTheDoctorsWeekInAFreshGrid) {
    // The doctors have no working time here; with the tick left on, the search would hide them.
    frame->cbWorking->SetChecked(false);
    frame->WorkingClick();
    frame->RunSearch();
    // The handler is called by hand further down, so it must be assigned.
    ASSERT_TRUE(frame->DayGrid->OnDoctorHeaderClick);
    // Read before the header click only: the click puts another grid into the panel, and this
    // pointer should not be used after it.
    auto* firstGrid = frame->WeekPanel->Grid();
    EXPECT_EQ(firstGrid->DoctorNameLabel, frame->WeekPanel->NameLabel());
    EXPECT_EQ(frame->WeekPanel->Caption(), "Недельная форма");
    // The click handler takes the doctor, the clinic and the day from the grid, so they are set by
    // hand before it is called. Number 5 is the doctor whose name has to appear in the caption of
    // the week.
    frame->DayGrid->IdDoctor = 5;
    frame->DayGrid->IdGlobalClinic = kClinicId;
    frame->DayGrid->IdGlobalClinicDoctor = kClinicId;
    frame->DayGrid->SetCurrentDate(rtl::EncodeDate(2026, 3, 4));
    // The clinic of the operator is a separate value from the clinic of the doctor and reaches the
    // week grid as IdOperatorGlobalClinic.
    frame->Operator->SetIdGlobalClinic(kClinicId);
    frame->DayGrid->OnDoctorHeaderClick(frame->DayGrid);
    auto* week = frame->WeekPanel->Grid();
    ASSERT_NE(week, nullptr);
    EXPECT_EQ(week->DoctorNameLabel, nullptr) << "the renewed grid has no label";
    EXPECT_EQ(week->DayView(), 0);
    EXPECT_EQ(week->GridKind(), 2);
    EXPECT_EQ(week->IdDoctor, 5);
    EXPECT_EQ(week->CurrentDate(), rtl::EncodeDate(2026, 3, 4));
    EXPECT_EQ(week->IdOperatorGlobalClinic, kClinicId);
    // The new grid starts without card data, so the frame has to hand the client, the card and the
    // card mode over once more.
    EXPECT_EQ(week->_DataFIO, "Смирнова Ольга");
    EXPECT_EQ(week->IdKart(), "K-17");
    EXPECT_TRUE(week->CardMode());
    EXPECT_EQ(frame->WeekPanel->Caption(), "Недельное расписание врача: Иванов Пётр");
    EXPECT_TRUE(frame->WeekPanel->Visible());
}

TEST_F(ScheduleFrameTest, CalendarDayShowsTheDayAndReloadsTheDoctors) {
    EXPECT_FALSE(frame->pnCalendar->Visible());
    frame->Label2->OnClick(frame->Label2);
    EXPECT_TRUE(frame->pnCalendar->Visible());
    // No shifts are stored for the day picked below, so with the tick on the list would be empty.
    frame->cbWorking->SetChecked(false);
    frame->WorkingClick();
    frame->RunSearch();
    frame->CalendarDayClick(rtl::EncodeDate(2026, 5, 12));
    EXPECT_EQ(frame->Label2->Caption(), "12.05.2026");
    EXPECT_EQ(frame->DayGrid->CurrentDate(), rtl::EncodeDate(2026, 5, 12));
    EXPECT_EQ(ListedDoctors().size(), 2u);
    frame->imgCalendarCaption->OnClick(frame->imgCalendarCaption);
    EXPECT_FALSE(frame->pnCalendar->Visible());
}

TEST_F(ScheduleFrameTest, OpenCardButtonCountsTheGridsItems) {
    frame->cbWorking->SetChecked(false);
    frame->WorkingClick();
    frame->RunSearch();
    // The lines of the message end in a bare \r, the last one too. The 2 counts the doctors found
    // by the search above, so without that search the text would differ.
    dialogs.Answer("Число записей NonBaseClientRecords = 0\rЧисло записей Doctors = 2\r", vcl::mrOk);
    frame->btnOpenCard->Click();
    EXPECT_EQ(dialogs.Problems(), "");
}

TEST_F(ScheduleFrameTest, ByDoctorPageListsTheDoctorsAndShowsTheChosenOne) {
    frame->miByDoctor->Click();
    ASSERT_NE(frame->DoctorsCheck, nullptr);
    EXPECT_TRUE(frame->pnPrintForm->Visible());
    EXPECT_EQ(frame->UserWebRaspis1->Name(), "_UserWebRaspis1");
    EXPECT_FALSE(frame->UserWebRaspis1->ShowExport());
    EXPECT_FALSE(frame->UserWebRaspis1->ShowSave());
    EXPECT_TRUE(frame->UserWebRaspis1->ShowSendMail());
    EXPECT_EQ(frame->DoctorsCheck->Label1->Caption(), "Укажите врача");
    EXPECT_EQ(frame->DoctorsCheck->ComboBox1->Items().Count(), 2);
    EXPECT_EQ(frame->DoctorsCheck->ComboBox1->Items()[0], "O'Brien, Шон");
    // DoctorIds runs parallel to the items of the combo: index 0 is doctor 6 and index 1 is doctor
    // 5. Sorting or filtering one without the other would show the page of the wrong doctor.
    EXPECT_EQ(frame->DoctorsCheck->DoctorIds, (std::vector<int>{6, 5}));
    frame->DoctorsCheck->ComboBox1->SetItemIndex(1);
    // The handler is called by hand after the index is set. Index 1 gives DoctorIds[1], that is 5,
    // and the page takes it as the text "5".
    frame->DoctorsCheck->ComboBox1->OnChange(frame->DoctorsCheck->ComboBox1);
    EXPECT_EQ(frame->UserWebRaspis1->DoctorId, "5");
    auto* again = frame->DoctorsCheck;
    frame->miByDoctor->Click();
    EXPECT_EQ(frame->DoctorsCheck, again) << "made once";
}

// The panels the frame puts on its host go with the frame; a host freed first takes them along.
TEST_F(ScheduleFrameTest, PanelsOnTheHostGoWithTheFrame) {
    Exec("insert into dbo.MKN_MKOBJCL (idmkobject, idcl, isenable) values (N'4473CA14-7785-4F32-AAEB-798FAFC5FFB6', 11, 1)");
    frame->RzToolButton7->Click();
    frame->miByDoctor->Click();
    dialogs.SetAcceptPlainMessages(true);
    frame->miRecordsOfPeriod->Click();
    // The frame itself is one control of the window, so a count above 1 shows that the panels sit
    // on the window beside the frame and not inside it.
    EXPECT_GT(window->ControlCount(), 1);
    // The frame is freed before its owner here. Nothing may be left on the window, and the pointer
    // stays unusable until MakeFrame sets it again.
    delete frame;
    EXPECT_EQ(window->ControlCount(), 0);
    frame = MakeFrame(*window);
    frame->miRecordsHistory->Click();
    ASSERT_NE(frame->HistoryPanel(), nullptr);
    EXPECT_EQ(frame->HistoryPanel()->Name(), "_panelHistoryRecs1");
    EXPECT_EQ(frame->HistoryPanel()->Caption(), "История записей операторов");
    EXPECT_TRUE(frame->HistoryPanel()->ModalMode());
    window.reset(); // the host first: its children, then the frame
}

// ---------------------------------------------------------------- the clock

// The schedule server's stand-in on loopback, found through the activation registry; the fake clock
// drives both the frame's timer and the server's time.
class ScheduleClockTest : public ScheduleFrameTest {
protected:
    // The 30 seconds are chosen so that the minute changes between the first two ticks: 20 s later
    // it is 14:36:50 and the clock shows 14:36, another 20 s later it is 14:37:10 and it shows
    // 14:37.
    os::FakeClock clock{os::FakeClock::LocalTime(2026, 3, 2, 14, 36, 30)};
    std::unique_ptr<os::ScopedClock> scoped;
    std::unique_ptr<remote::RemoteHost> schedHost;
    // The client settings hold for the whole process, so they are copied when the fixture is made
    // and put back in TearDown.
    remote::ClientSettings previous = remote::GetClientSettings();
    std::unique_ptr<vcl::TForm> clockWindow;

    void StartSchedHost() {
        remote::HostOptions o;
        // The client settings below carry the same key; the two texts have to be changed together.
        o.installationKey = "sched-clock-key";
        o.timerThread = false;
        // Port 0 lets the system pick a free port. The real one is known after Start, which is why
        // the registration below comes later and asks Bound() for it.
        o.listen.push_back({"127.0.0.1", 0, ""});
        schedHost = std::make_unique<remote::RemoteHost>(o);
        schedHost->AddClass(outside::TcoSchedHost::ClassInfoFor(
            outside::TQueryHostModule::EmbeddedConnectionString("clinic", (os::MapPath("C:\\CORVALT\\DATA") / "clinic.db").string())));
        schedHost->Start();
        remote::ActivationRegistry::Default().Register(
            outside::TcoSchedHost::ActivationEntryAt(schedHost->Bound().at(0)));
        remote::ClientSettings s = previous;
        s.installationKey = "sched-clock-key";
        remote::SetClientSettings(s);
    }
    void TearDown() override {
        // The frame goes first, together with its timer and its connection, then the server it
        // talks to, then the settings and the fake clock. The base fixture is taken down last, on
        // the real clock again.
        clockWindow.reset();
        schedHost.reset();
        remote::SetClientSettings(previous);
        scoped.reset();
        ScheduleFrameTest::TearDown();
    }
    // A frame made on the fake clock, so that its timer runs on it.
    Tfr_VarRaspis* ClockFrame() {
        // The fake clock has to be in place before the frame is built. The frame from SetUp was
        // made on the real clock, so advancing the fake one would not drive its timer.
        scoped = std::make_unique<os::ScopedClock>(clock);
        clockWindow = std::make_unique<vcl::TForm>(nullptr);
        return new Tfr_VarRaspis(clockWindow.get());
    }
};

TEST_F(ScheduleClockTest, WithoutAConnectedServerTheClockKeepsItsTextSilently) {
    // The server is running and registered, so a clock that keeps its text is due to the closed
    // connection and not to an absent server.
    StartSchedHost();
    auto* f = ClockFrame();
    for (int i = 0; i < 3; ++i) {
        clock.AdvanceMs(Tfr_VarRaspis::kClockInterval);
        EXPECT_EQ(f->lbClock->Caption(), "--:--");
    }
    EXPECT_FALSE(f->DCRasp->Connected()) << "the frame never opens it";
    EXPECT_EQ(dialogs.Problems(), "");
    EXPECT_TRUE(dialogs.Shown().empty());
}

TEST_F(ScheduleClockTest, AConnectedServerSetsTheClockEveryTwentySecondsAndAFailureKeepsIt) {
    StartSchedHost();
    auto* f = ClockFrame();
    EXPECT_EQ(f->DCRasp->ServerName(), "schedhost.coSchedHost");
    EXPECT_EQ(f->DCRasp->ServerGUID(), "{800814BD-283A-4CFD-A49D-E3277C06558A}");
    f->DCRasp->Open(); // the reception module connects it
    // Stops one millisecond before the interval and then adds it, which pins the first tick to
    // exactly kClockInterval after the frame was made.
    clock.AdvanceMs(Tfr_VarRaspis::kClockInterval - 1);
    EXPECT_EQ(f->lbClock->Caption(), "--:--") << "not before 20 s";
    clock.AdvanceMs(1);
    EXPECT_EQ(f->lbClock->Caption(), "14:36");
    // The second tick falls at 14:37:10, so the clock has to ask for the time again and not repeat
    // the first answer.
    clock.AdvanceMs(Tfr_VarRaspis::kClockInterval);
    EXPECT_EQ(f->lbClock->Caption(), "14:37");
    // the server goes away: the clock stays, nothing is shown
    schedHost.reset();
    // Three more ticks bring the fake time to 14:38:10. The caption still reads 14:37, so it is
    // the last received time and not one the frame works out by itself.
    clock.AdvanceMs(Tfr_VarRaspis::kClockInterval * 3);
    EXPECT_EQ(f->lbClock->Caption(), "14:37");
    EXPECT_TRUE(dialogs.Shown().empty());
}

// ---------------------------------------------------------------- call files of the IP telephony

class MangoFilesTest : public ScheduleFrameTest {
protected:
    netpeer::ClinicWebPeer web;

    void SetUp() override {
        // The frame is made here, before the address and the key of the web service are stored.
        // The tests can only pass if the frame reads both when it needs them.
        ScheduleFrameTest::SetUp();
        // The same text goes into the key parameter below, and the requests have to carry it in
        // their Authorization header.
        web.SetAuthorization("svc-key");
        Exec(std::string("insert into dbo.cfg_menuparametrs_configsettings (idmenu_parametr, value_parametr) values ('") +
             common::kServiceUrlParameter + "', N'" + web.Url("") + "'), ('" + common::kServiceKeyParameter +
             "', N'svc-key')");
        // The list needs images up to and including the statistics one, since the frame picks them
        // by fixed index. Each bitmap is filled with a colour of its own number, so no two are
        // alike.
        for (int i = 0; i <= common::kMangoStatisticsImage; ++i) {
            vcl::TBitmap b(16, 16);
            b.Canvas().Brush().SetColor(static_cast<vcl::TColor>(i));
            b.Canvas().FillRect({0, 0, 16, 16});
            frame->MangoFilesPanel->List->Images->Add(b);
        }
    }
    std::string WriteFile(const std::string& name, const std::string& bytes) {
        const std::string path = "C:\\corvalt\\mango\\" + name;
        const auto file = os::MapPath(path);
        std::filesystem::create_directories(file.parent_path());
        // Binary mode keeps zero bytes and line ends as they are. The temporary stream is closed
        // at the end of the statement, so the file is complete when the path is returned. The
        // caller gets the Windows path, which is the one the filename column has to hold, while
        // the bytes lie under the mapped path.
        std::ofstream(file, std::ios::binary) << bytes;
        return path;
    }
    struct Stored {
        std::string bytes, filename, kind;
        // Keeps a NULL typekey apart from an empty text: a file of numbers must be stored with
        // NULL, a file of statistics with 'advt'.
        bool nullKind = false;
    };
    std::vector<Stored> StoredFiles() {
        data::TClientDataSet ds;
        work->OpenQuery("select valuekey, filename, typekey from tmp_xlssvc_tables order by dtput", "clCheckMango", ds);
        std::vector<Stored> out;
        for (ds.First(); ds.Active() && !ds.Eof(); ds.Next())
            out.push_back({ds.FieldByName("valuekey").AsBytes(), ds.FieldByName("filename").AsString(),
                           ds.FieldByName("typekey").AsString(), ds.FieldByName("typekey").IsNull()});
        return out;
    }
    // Takes the newest row by dtput. The import test empties the table before each case, so this
    // is the row just stored.
    std::string StoredKey() {
        data::TClientDataSet ds;
        work->OpenQuery("select top 1 idkey from tmp_xlssvc_tables order by dtput desc", "clCheckMango", ds);
        return ds.Fields()[0].AsString();
    }
};

TEST_F(MangoFilesTest, AnImportStoresTheFileWholeAndRequestsItsPage) {
    struct Case {
        const char* what;
        bool statistics;
        std::string bytes;
        const char* path;
    };
    // The first file holds a zero byte, so its length is given: 4 for "num;", 2 for the bytes
    // after it, 2 for the line end and 12 for the number make 20. Without the length the string
    // would end after "num;" and the test would miss a file cut at the zero byte.
    const std::vector<Case> cases = {
        {"numbers without a record", false, std::string("num;\x00\xff\r\n+79001234567", 20), "/statistic/mango/id"},
        {"call statistics", true, "dt;calls\r\n2026-03-02;41", "/statistic/mango/adv/id"},
        {"an empty file", false, "", "/statistic/mango/id"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty table makes the count of one row and the key read by StoredKey belong to this
        // case.
        Exec("delete from tmp_xlssvc_tables");
        const std::string file = WriteFile("calls" + std::to_string(++n) + ".csv", c.bytes);
        dialogs.AnswerFiles({file});
        // The web peer keeps the requests of the earlier cases, so the new one is counted from
        // here.
        const auto before = web.Requests().size();
        (c.statistics ? frame->miMangoStatistics : frame->miMangoNumbers)->Click();
        EXPECT_EQ(dialogs.Problems(), "");
        const auto stored = StoredFiles();
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_EQ(stored[0].bytes, c.bytes);
        EXPECT_EQ(stored[0].filename, file);
        if (c.statistics) {
            EXPECT_EQ(stored[0].kind, "advt");
        } else {
            EXPECT_TRUE(stored[0].nullKind);
        }
        // The page is loaded by the browser control, so the request is looked at after the load
        // has finished.
        ASSERT_TRUE(frame->UserWebRaspis2->WebChromium->WaitForLoad(10000));
        ASSERT_EQ(web.Requests().size(), before + 1);
        const auto r = web.Requests().back();
        EXPECT_EQ(r.Target, c.path);
        // The page is asked for by the key of the stored row. The body therefore ties the request
        // to the file just imported and not merely to some file.
        EXPECT_EQ(r.Body, "mango-id-key=" + StoredKey());
        EXPECT_EQ(r.Header("Authorization"), "svc-key");
        EXPECT_TRUE(frame->pnView->Visible());
        EXPECT_EQ(frame->UserWebRaspis2->ClinicId, kClinic);
    }
}

TEST_F(MangoFilesTest, NoFileChosenOrAMissingFileDoesNothing) {
    // An empty list of files is a cancelled dialog; the second answer names a file that was not
    // written.
    dialogs.AnswerFiles({});
    frame->miMangoNumbers->Click();
    dialogs.AnswerFiles({"C:\\corvalt\\mango\\absent.csv"});
    frame->miMangoStatistics->Click();
    EXPECT_TRUE(StoredFiles().empty());
    EXPECT_TRUE(web.Requests().empty());
    EXPECT_FALSE(frame->pnView->Visible());
    EXPECT_EQ(dialogs.Problems(), "");
}

// A store that fails leaves no row, shows why, and requests no page (the web service would be asked
// for a key it never got).
TEST_F(MangoFilesTest, AFailedStoreIsUndoneShownAndRequestsNoPage) {
    // The constraint lets NULL through and rejects 'advt', so a statistics file is what makes the
    // insert fail in the database itself.
    Exec("ALTER TABLE dbo.tmp_xlssvc_tables ADD CONSTRAINT ck_mango_test CHECK (typekey IS NULL)");
    dialogs.AnswerFiles({WriteFile("stat.csv", "dt;calls")});
    dialogs.Answer("CHECK", vcl::mrOk);
    frame->miMangoStatistics->Click();
    EXPECT_EQ(dialogs.Problems(), "");
    EXPECT_TRUE(StoredFiles().empty());

    // the server cannot apply at all
    connection.proxy->refused.insert("as_applyupdates");
    // A file of numbers is stored with NULL and would pass the constraint that is still there, so
    // this failure comes from the refused call.
    dialogs.AnswerFiles({WriteFile("numbers.csv", "+7900")});
    dialogs.Answer("Unknown name", vcl::mrOk);
    frame->miMangoNumbers->Click();
    connection.proxy->refused.clear();
    EXPECT_EQ(dialogs.Problems(), "");
    EXPECT_TRUE(StoredFiles().empty());
    // Gives a page load that might still be queued the chance to go out, so that the empty request
    // list below means something.
    os::EventLoop::Main().ProcessMessages();
    EXPECT_TRUE(web.Requests().empty());
    EXPECT_FALSE(frame->pnView->Visible());
}

TEST_F(MangoFilesTest, TheListOfADayHoldsTheWholeDayAndOpensAPageByKind) {
    auto& list = *frame->MangoFilesPanel->List;
    EXPECT_EQ(frame->MangoFilesPanel->Caption(), "Список загруженных файлов   IP телефонии Mango");
    EXPECT_EQ(list.WebView, frame->WebSeePanel);
    EXPECT_EQ(frame->WebSeePanel->Page->Name(), "_WebSee1");
    // an empty list: a double click does nothing
    frame->miMangoFiles->Click();
    list.DBGridEh1->OnDblClick(list.DBGridEh1);
    EXPECT_FALSE(frame->WebSeePanel->Visible());

    // The rows stand on both edges of 2 March: midnight and 23:59:59.997, the last value a
    // datetime can hold on that day, belong to it, while the neighbours on 1 and 3 March do not.
    // The kind 'xyz' is one the list has no image for.
    Exec(R"(insert into tmp_xlssvc_tables (idkey, valuekey, filename, typekey, dtput) values
 ('11111111-0000-4000-8000-000000000001', 0x01, N'C:\m\early.csv', NULL, '20260302 00:00:00'),
 ('11111111-0000-4000-8000-000000000002', 0x02, N'C:\m\late.csv', 'advt', '20260302 23:59:59.997'),
 ('11111111-0000-4000-8000-000000000003', 0x03, N'C:\m\other.csv', 'xyz', '20260302 12:00:00'),
 ('11111111-0000-4000-8000-000000000004', 0x04, N'C:\m\before.csv', NULL, '20260301 23:59:59.997'),
 ('11111111-0000-4000-8000-000000000005', 0x05, N'C:\m\next.csv', NULL, '20260303 00:00:00'))");
    // Begin and end are the same day, and the list still has to cover all of it.
    list.DateBegin = rtl::EncodeDate(2026, 3, 2);
    list.DateEnd = rtl::EncodeDate(2026, 3, 2);
    connection.proxy->commandTexts.clear();
    frame->miMangoFiles->Click();
    // Between includes both ends. The end is therefore moved to the end of the day by fn_dateEof
    // and not to the next midnight, which would bring next.csv in.
    EXPECT_EQ(list.LoadSQL.Text(),
              "declare @dtbeg datetime;\r\ndeclare @dtend datetime;\r\nset @dtbeg='20260302 00:00:00';\r\n"
              "set @dtend=[dbo].[fn_dateEof]('20260302 00:00:00');\r\n"
              "select dtput, idkey, [filename] as fname, typekey from [dbo].[tmp_xlssvc_tables]\r\n"
              "where dtput between @dtbeg and @dtend\r\n");
    ASSERT_TRUE(list.clLoadData->Active());
    // Keyed by file name, so the check below does not depend on the order of the rows.
    std::map<std::string, std::string> kinds; // file name -> image drawn
    vcl::TBitmap target(200, 100);
    vcl::TCanvas canvas(&target);
    auto& sgs = list.DBGridEh1->Columns(0);
    EXPECT_EQ(sgs.FieldName(), "SGS");
    EXPECT_EQ(sgs.Width(), 24);
    EXPECT_EQ(list.DBGridEh1->Columns(1).TitleCaption(), "Дата и время импорта файла");
    EXPECT_EQ(list.DBGridEh1->Columns(2).TitleCaption(), "имя файла");
    for (list.clLoadData->First(); !list.clLoadData->Eof(); list.clLoadData->Next()) {
        canvas.ClearOps();
        const int image = list.DrawKind(canvas, {40, 20, 64, 44}, sgs);
        kinds[list.clLoadData->FieldByName("fname").AsString()] = std::to_string(image);
        if (image >= 0) {
            ASSERT_EQ(canvas.Ops().size(), 1u);
            // The image is 16 by 16 and is centred in the cell: the cell from 40 to 64 has its
            // middle at 52, so the image starts at 44, and from 20 to 44 the middle is 32, so it
            // starts at 24.
            EXPECT_EQ(canvas.Ops()[0].Rect.Left, 52 - 8);
            EXPECT_EQ(canvas.Ops()[0].Rect.Top, 32 - 8);
        } else {
            EXPECT_TRUE(canvas.Ops().empty());
        }
        EXPECT_EQ(list.DrawKind(canvas, {0, 0, 10, 10}, list.DBGridEh1->Columns(2)), -1) << "only column SGS";
    }
    // The two rows outside the day are absent altogether; the unknown kind is listed, but with -1
    // and nothing drawn.
    EXPECT_EQ(kinds, (std::map<std::string, std::string>{
                         {"C:\\m\\early.csv", "35"}, {"C:\\m\\late.csv", "36"}, {"C:\\m\\other.csv", "-1"}}));

    // The double click opens the current record of the dataset, so the row is chosen with Locate
    // first.
    ASSERT_TRUE(list.clLoadData->Locate("fname", std::string("C:\\m\\late.csv")));
    list.DBGridEh1->OnDblClick(list.DBGridEh1);
    EXPECT_TRUE(frame->WebSeePanel->Visible());
    // A search from position 0 that returns 0 means the caption begins with this text; whatever
    // follows the file name is not checked.
    EXPECT_EQ(frame->WebSeePanel->Caption().rfind("Данные :C:\\m\\late.csv ", 0), 0u) << frame->WebSeePanel->Caption();
    ASSERT_TRUE(frame->WebSeePanel->Page->WebChromium->WaitForLoad(10000));
    EXPECT_EQ(web.Requests().back().Target, "/statistic/mango/adv/id");
    // The key was inserted without braces but is sent with them, as it comes back from the
    // dataset.
    EXPECT_EQ(web.Requests().back().Body, "mango-id-key={11111111-0000-4000-8000-000000000002}");
    ASSERT_TRUE(list.clLoadData->Locate("fname", std::string("C:\\m\\early.csv")));
    list.DBGridEh1->OnDblClick(list.DBGridEh1);
    ASSERT_TRUE(frame->WebSeePanel->Page->WebChromium->WaitForLoad(10000));
    // The NULL kind leads to the other address through the same panel, so the page has to follow
    // the row and not the previous opening.
    EXPECT_EQ(web.Requests().back().Target, "/statistic/mango/id");
    // The menu draws from the image list of the file list, so an item for importing a kind shows
    // the same picture, 35 or 36, as the files of that kind.
    EXPECT_EQ(frame->pmService->Images(), list.Images);
    EXPECT_EQ(frame->miMangoNumbers->ImageIndex(), 35);
    EXPECT_EQ(frame->miMangoStatistics->ImageIndex(), 36);
}

} // namespace
