/*
 * Checks the reception operator, the card of a record to reception and the check list against
 * seeded database rows, then two plain functions for the registry clinic number and the weekday
 * names. ReceptionTest seeds the rows and hands its tests an operator bound to the fixture's
 * connection; CheckListTest builds a form with a list on top of that, so set-up runs from the base
 * down and tear-down runs back. In the list tests LoadItems fills three collections, SetIdTab
 * shows one of them as lines, and checks are compared both on the lines and in the items.
 */
#include "common/reception/TItCheckList.h"
#include "common/reception/TOperator.h"
#include "common/tests/ExecutorFixture.h"

#include "os/Paths.h"
#include "os/TRegistry.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"

namespace {

using common::TItCheckList;
using common::TmkKarta;
using common::TOperator;
using common::testing::ExecutorTest;

constexpr const char* kOtherClinic = "{0B0B0B0B-1111-4222-8333-444455556666}";
constexpr const char* kRecord = "{7E57AB1E-0000-4000-8000-000000000001}";
constexpr const char* kGlobalCode = "{C0DE0000-0000-4000-8000-00000000A11C}";

// Users of two clinics (the reception login avlog filled like mklog), categories, cabinets of two
// clinic numbers and one record to reception.
class ReceptionTest : public ExecutorTest {
protected:
    void SetUp() override {
        ExecutorTest::SetUp();
        const std::string c = std::string("'") + kClinic + "'";
        const std::string o = std::string("'") + kOtherClinic + "'";
        // The login o'neil exists in both clinics with the IDs 10 and 20, so a look-up that
        // ignored the clinic could be caught. The other rows probe the doctor list: 103 has isDell
        // 1, 104 has inRW 0 and 201 is of the other clinic, and all three must stay out, while 102
        // with a null isDell must stay in.
        Exec("insert into dbo.repl_mkuser (id_mklog_clinic, idglobal_clinic, ID, IDDoctor, mklog, avlog, NameDoc, "
             "isDell, inRW, id_mklog_global) values "
             "(newid(), " + c + ", 10, 101, N'o''neil', N'o''neil', N'Яковлева', 0, 1, '" + kGlobalCode + "'),"
             "(newid(), " + c + ", 11, 102, N'ivanov', N'ivanov', N'Антонов', null, 1, null),"
             "(newid(), " + c + ", 12, 103, N'boris', N'boris', N'Борисов', 1, 1, null),"
             "(newid(), " + c + ", 13, 104, N'vlasov', N'vlasov', N'Власов', 0, 0, null),"
             "(newid(), " + o + ", 20, 201, N'o''neil', N'o''neil', N'Григорьев', 0, 1, null)");
        Exec("insert into dbo.mkuser (mklog, avlog, IDDoctor, NameDoc, inRW) values "
             "(N'o''neil', N'o''neil', 101, N'Яковлева', 1)");
        // the categories of this test alone (the reference database has books of its own)
        Exec("delete from dbo.SPB_KATEGOR");
        Exec("insert into dbo.SPB_KATEGOR (idkateg, nkateg) values (1, N'Первичный'), (2, N'Повторный')");
        // Cabinet code 1 occurs under both clinic numbers with different names, so the loaded name
        // tells which number was used.
        Exec("insert into dbo.repl_xv_Cabinets (gl_IDCab, IDCab, NameCab, Clinik, idglobal_clinic) values "
             "(newid(), 1, N'Терапия', 1, " + c + "), (newid(), 2, N'Хирургия', 1, " + c + "),"
             "(newid(), 1, N'Кабинет на Ленина', 2, " + o + ")");
        // The record belongs to one clinic and its card to the other, so a result that merely
        // echoed the clinic passed in would fail the test.
        Exec(std::string("insert into dbo.repl_mkrtu_record_to_priem (idrrr, idglobal_clinic, idKart, "
                         "idglobal_clinic_Kart) values ('") + kRecord + "', " + c + ", '0000000000123', " + o + ")");
        op = std::make_unique<TOperator>(nullptr);
        op->SetRemoteServer(&connection);
        op->SetIdGlobalClinic(kClinic);
        // One quote here, two in the insert above: this is the plain value, and the SQL text has
        // to double it.
        op->Login = "o'neil";
    }
    void TearDown() override {
        // The operator holds a pointer to the fixture's connection, so it goes before the base
        // class tears down.
        op.reset();
        ExecutorTest::TearDown();
    }
    std::unique_ptr<TOperator> op;
};

TEST_F(ReceptionTest, AssignCopiesAllButTheDoctorCode) {
    op->Password = "secret";
    op->DoctorName = "Яковлева";
    op->AuthorUserId = kGlobalCode;
    op->SetIDDoctor(101);
    TOperator copy(nullptr);
    // A code other than the source's 101 is set first, so that a kept 7 can be told from a copied
    // value.
    copy.SetIDDoctor(7);
    copy.Assign(*op);
    EXPECT_EQ(copy.Login, "o'neil");
    EXPECT_EQ(copy.Password, "secret");
    EXPECT_EQ(copy.DoctorName, "Яковлева");
    EXPECT_EQ(copy.IdGlobalClinic(), kClinic);
    EXPECT_EQ(copy.AuthorUserId, kGlobalCode);
    // The connection is shared by address, not cloned.
    EXPECT_EQ(copy.RemoteServer(), &connection);
    EXPECT_EQ(copy.IdDoctor(), 7);
}

TEST_F(ReceptionTest, LookUpsFindTheOperatorOfItsClinicWithAQuoteInTheLogin) {
    EXPECT_EQ(op->GetUserIDByLogin(), 10);
    EXPECT_EQ(op->GetAuthorUserID(), kGlobalCode);
    EXPECT_EQ(op->GetUserIDInClinic(), 10);
    EXPECT_EQ(op->GetDoctorFIOByLogin(), "Яковлева");
    // The result 0 stands for success here; the doctor's code and name are left in the operator
    // and read by the next two lines.
    EXPECT_EQ(op->LoadDoctorByLogin(), 0);
    EXPECT_EQ(op->IdDoctor(), 101);
    EXPECT_EQ(op->DoctorName, "Яковлева");
    EXPECT_GT(op->GetUserGroup(), 0);
    EXPECT_GE(connection.proxy->CountOf("MakeProvider"), 1);

    // The same operator is moved to the other clinic, so the answers below must come from a new
    // query and not from values kept from the first clinic.
    op->SetIdGlobalClinic(kOtherClinic);
    EXPECT_EQ(op->GetUserIDByLogin(), 20);
    EXPECT_EQ(op->GetDoctorFIOByLogin(), "Григорьев");
    EXPECT_EQ(op->GetAuthorUserID(), ""); // no global code
    EXPECT_EQ(op->GetUserIDInClinic(), 10); // always the current clinic of the database
}

TEST_F(ReceptionTest, LookUpsOfAnUnknownLoginGiveMinusOneAndEmptyText) {
    // A login that would end the literal and add a statement: it only fails to match.
    op->Login = "x'; delete from dbo.repl_mkuser; --";
    EXPECT_EQ(op->GetUserIDByLogin(), -1);
    EXPECT_EQ(op->GetAuthorUserID(), "");
    EXPECT_EQ(op->GetUserIDInClinic(), -1);
    EXPECT_EQ(op->GetDoctorFIOByLogin(), "");
    EXPECT_EQ(op->GetUserGroup(), -1);
    // If the text after the quote had run as a statement, the users would be gone and this would
    // give -1; the 10 shows the table is intact.
    op->Login = "o'neil";
    EXPECT_EQ(op->GetUserIDByLogin(), 10);
}

TEST_F(ReceptionTest, FailedLookUpsOfferTheirErrorsExceptTheDoctorsName) {
    // This text cannot be read as a clinic id, so the query itself fails, unlike an unknown login,
    // which merely matches no row.
    op->SetIdGlobalClinic("not a clinic");
    {
        vcl::TDialogScript script;
        // The look-up asks whether to show the error text; after the answer no, it still returns
        // -1 like a look-up without a match.
        script.Answer("Показать текст ошибки?", vcl::mrNo);
        EXPECT_EQ(op->GetUserIDByLogin(), -1);
        EXPECT_EQ(script.Problems(), "");
    }
    {
        vcl::TDialogScript script; // counted, not shown
        EXPECT_EQ(op->GetDoctorFIOByLogin(), "");
        EXPECT_GT(op->Worker().ErrorCount(), 0);
        EXPECT_EQ(script.Problems(), "");
    }
}

TEST_F(ReceptionTest, TheCardOfARecordToReception) {
    TmkKarta karta(nullptr);
    // The card queries through its own worker, so it needs the connection separately from the
    // operator.
    karta.Worker().SetRemoteServer(&connection);
    karta.LoadFromRecordToPriem(kRecord, kClinic);
    EXPECT_EQ(karta.IdKart(), "0000000000123");
    EXPECT_EQ(karta.IdGlobalClinicKart(), kOtherClinic);

    // A well-formed id without a row: the card and clinic of the load before must be emptied, not
    // kept.
    karta.LoadFromRecordToPriem("{7E57AB1E-0000-4000-8000-0000000000FF}", kClinic);
    EXPECT_EQ(karta.IdKart(), "");
    EXPECT_EQ(karta.IdGlobalClinicKart(), "");

    // Loads the good record again so that the failing call below has values to clear.
    karta.LoadFromRecordToPriem(kRecord, kClinic);
    vcl::TDialogScript script;
    script.Answer("Показать текст ошибки?", vcl::mrNo);
    karta.LoadFromRecordToPriem("no record", kClinic);
    EXPECT_EQ(script.Problems(), "");
    EXPECT_EQ(karta.IdKart(), "");
    EXPECT_EQ(karta.IdGlobalClinicKart(), "");
}

// ---- the check list

std::vector<std::string> Lines(const TItCheckList& list) {
    return list.Items().ToVector();
}
// Reads the checks shown on the lines; ItemChecks reads those stored in the collection. The two
// can differ until the lines are filled again.
std::vector<bool> Checks(const TItCheckList& list) {
    std::vector<bool> out;
    for (int i = 0; i < list.Items().Count(); ++i)
        out.push_back(list.Checked(i));
    return out;
}
std::vector<bool> ItemChecks(common::TMKCheckItems& items) {
    std::vector<bool> out;
    for (int i = 0; i < items.Count(); ++i)
        out.push_back(items.GetItem(i)->Checked());
    return out;
}

class CheckListTest : public ReceptionTest {
protected:
    void SetUp() override {
        ReceptionTest::SetUp();
        form = std::make_unique<vcl::TForm>(nullptr);
        // The form owns the list, so the member is a plain pointer that form.reset() leaves
        // dangling; it must not be used after that.
        list = new TItCheckList(form.get());
        list->SetParent(form.get());
        // The click test takes its coordinates from ItemRect, which needs a list with a size.
        list->SetBounds(0, 0, 200, 200);
        list->SetRemoteServer(&connection);
        list->_idglobal_Clinic = kClinic;
    }
    void TearDown() override {
        form.reset();
        ReceptionTest::TearDown();
    }
    std::unique_ptr<vcl::TForm> form;
    TItCheckList* list = nullptr;
};

TEST_F(CheckListTest, LoadsTheReceivingDoctorsOfTheClinicCategoriesAndTheCabinetsOfTheWorkstation) {
    list->LoadItems();
    auto names = [](common::TMKCheckItems& items) {
        std::vector<std::string> out;
        for (int i = 0; i < items.Count(); ++i)
            out.push_back(items.GetItem(i)->Name() + "=" + items.GetItem(i)->ID());
        return out;
    };
    // Яковлева was inserted first but comes second: the doctors are ordered by name, not by
    // insertion or code.
    EXPECT_EQ(names(list->_itDoctors()), (std::vector<std::string>{"Антонов=102", "Яковлева=101"}));
    EXPECT_EQ(names(list->_itKategors()), (std::vector<std::string>{"Первичный=1", "Повторный=2"}));
    // Nothing has been written to the registry yet, so the clinic number falls back to 1, which
    // has two cabinets.
    EXPECT_EQ(names(list->_itCabinets()), (std::vector<std::string>{"Терапия=1", "Хирургия=2"}));
    EXPECT_TRUE(Lines(*list).empty()); // the host shows a collection by IdTab

    {
        // The cabinets follow this registry number and not _idglobal_Clinic: with 2 they change,
        // while the doctors stay those of kClinic.
        os::TRegistry reg(os::HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(reg.OpenKey("SOFTWARE\\CORVALT\\MAIN", true));
        reg.WriteInteger("IDF", 2);
    }
    list->LoadItems();
    EXPECT_EQ(names(list->_itCabinets()), (std::vector<std::string>{"Кабинет на Ленина=1"}));
    EXPECT_EQ(list->_itDoctors().Count(), 2); // cleared before loading
}

TEST_F(CheckListTest, IdTabShowsACollectionOnlyOnAChangeAndTheChecksLiveInTheItems) {
    list->LoadItems();
    list->SetIdTab(0);
    EXPECT_TRUE(Lines(*list).empty()); // 0 is already the current value
    list->SetIdTab(1);
    EXPECT_EQ(Lines(*list), (std::vector<std::string>{"Первичный", "Повторный"}));
    list->SetIdTab(0);
    EXPECT_EQ(Lines(*list), (std::vector<std::string>{"Антонов", "Яковлева"}));

    // A click on the second line's box: the item takes the check.
    const vcl::TRect r = list->ItemRect(1);
    // The small offset from the line's corner lands on the check box rather than on the text.
    list->MouseDown(vcl::mbLeft, {}, r.Left + 4, r.Top + 2);
    EXPECT_EQ(ItemChecks(list->_itDoctors()), (std::vector<bool>{false, true}));
    list->SetIdTab(2);
    // The same two lines now stand for cabinets, so the check of the second doctor must not be
    // carried over; going back to tab 0 restores it from the item.
    EXPECT_EQ(Checks(*list), (std::vector<bool>{false, false}));
    list->SetIdTab(0);
    EXPECT_EQ(Checks(*list), (std::vector<bool>{false, true}));

    list->SetIdTab(7); // only stored: the lines stay, clicks reach no item
    EXPECT_EQ(list->IdTab(), 7);
    EXPECT_EQ(Lines(*list).size(), 2u);
    // Kind 1 would check both lines on a valid tab; here even the lines stay as they were.
    list->MultiCheckPopMenuDo(1);
    EXPECT_EQ(Checks(*list), (std::vector<bool>{false, true}));
}

TEST_F(CheckListTest, PopUpMenuKindsCheckInvertAndUncheckLinesAndItems) {
    list->LoadItems();
    // Tab 0 is the starting value and setting it again does nothing, so the doctors are brought up
    // by way of tab 1.
    list->SetIdTab(1);
    list->SetIdTab(0);
    list->_itDoctors().GetItem(0)->SetChecked(true);
    list->ShowItems(list->_itDoctors());
    // The cases run in order, each from the state the last one left. From {true, false}, kind 2
    // inverts twice, 1 checks both, 3 clears both, and 4 and 0 change nothing.
    struct Case {
        int kind;
        std::vector<bool> after;
    } cases[] = {{2, {false, true}}, {2, {true, false}}, {1, {true, true}}, {3, {false, false}}, {4, {false, false}},
                 {0, {false, false}}};
    for (const auto& c : cases) {
        list->MultiCheckPopMenuDo(c.kind);
        EXPECT_EQ(Checks(*list), c.after) << c.kind;
        EXPECT_EQ(ItemChecks(list->_itDoctors()), c.after) << c.kind;
    }
}

TEST_F(CheckListTest, CheckAllFromTicksTheDoctorItemsAndNotTheLines) {
    list->LoadItems();
    list->SetIdTab(1);
    list->CheckAllFrom(1);
    EXPECT_EQ(ItemChecks(list->_itDoctors()), (std::vector<bool>{false, false}));
    list->SetIdTab(0);
    list->CheckAllFrom(0);
    EXPECT_EQ(ItemChecks(list->_itDoctors()), (std::vector<bool>{true, true}));
    EXPECT_EQ(Checks(*list), (std::vector<bool>{false, false}));
    // The items were ticked behind the lines' back; leaving the tab and coming back fills the
    // lines from the items.
    list->SetIdTab(1);
    list->SetIdTab(0);
    EXPECT_EQ(Checks(*list), (std::vector<bool>{true, true}));
}

TEST_F(CheckListTest, ItemChangesReachTheCollectionsEventOncePerRealChange) {
    list->LoadItems();
    std::vector<std::string> changed;
    list->_itKategors().OnItemChange = [&](vcl::TCollection*, vcl::TCollectionItem* item) {
        changed.push_back(static_cast<common::TMKCheckItem*>(item)->Name());
    };
    auto* item = list->_itKategors().GetItem(1);
    item->SetChecked(true);
    item->SetChecked(true);
    item->SetName("Повторный");
    item->SetID("5");
    // Four setters, two events: the first SetChecked and SetID. The second SetChecked and SetName
    // repeat the current value and stay silent.
    EXPECT_EQ(changed, (std::vector<std::string>{"Повторный", "Повторный"}));

    // Assigning a collection copies its items.
    TItCheckList other(nullptr);
    // This list has no connection and loaded nothing, so the ID 5 and the check can come from the
    // copied items alone.
    other.Set_itKategors(list->_itKategors());
    ASSERT_EQ(other._itKategors().Count(), 2);
    EXPECT_EQ(other._itKategors().GetItem(1)->ID(), "5");
    EXPECT_TRUE(other._itKategors().GetItem(1)->Checked());
}

// ---- unit functions

TEST(ReceptionFunctions, ReadRegistryIDFFallsBackToTheFirstClinic) {
    // The process id in the name keeps test runs side by side out of each other's directory.
    const auto root = std::filesystem::temp_directory_path() / ("reception_idf_" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    {
        os::ScopedDataRoot scoped(root);
        EXPECT_EQ(common::ReadRegistryIDF(), 1); // no key
        os::TRegistry reg(os::HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(reg.OpenKey("SOFTWARE\\CORVALT\\MAIN", true));
        EXPECT_EQ(common::ReadRegistryIDF(), 1); // no value
        // A value of the right name but of string type is not converted: the result is 1, not 3.
        reg.WriteString("IDF", "3");
        EXPECT_EQ(common::ReadRegistryIDF(), 1); // not an integer
        reg.WriteInteger("IDF", 3);
        EXPECT_EQ(common::ReadRegistryIDF(), 3);
    }
    std::filesystem::remove_all(root);
}

TEST(ReceptionFunctions, DayOfWeekNamesStartOnMonday) {
    const char* names[] = {"Понедельник", "Вторник", "Среда", "Четверг", "Пятница", "Суббота", "Воскресенье"};
    // Adding 0.75 makes the time 18:00, which must not push the date to the next day's name; i = 6
    // ends on Sunday, 20.12.2026.
    for (int i = 0; i < 7; ++i) // 14.12.2026 is a Monday
        EXPECT_EQ(common::GetDayOfWeekName(rtl::EncodeDate(2026, 12, 14 + i) + 0.75), names[i]);
}

} // namespace
