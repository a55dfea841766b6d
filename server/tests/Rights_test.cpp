/*
 * Checks the login and rights methods of a server running in the same process, comparing every
 * answer with rows the test has put into the database itself. Rows go in through the fixture's
 * direct connection, while the calls go through a client session to the server, which works on the
 * same database. Rows must therefore be in place before the call that reads them. Most tests walk
 * a table of cases over a single session, so they also show that one call leaves nothing behind
 * that changes the next. Failing input is covered too, since some methods raise an error and
 * others answer with a value.
 */
#include "server/tests/RightsFixture.h"

#include "rtl/DateTime.h"
#include "rtl/Exception.h"

namespace {

using rtl::Variant;

// Adds four users to the server fixture. The two named twin share login and password but have
// different doctors, which makes a look-up by both ambiguous.
class RightsTest : public pelmora::testing::SessionServerTest {
protected:
    // The mkuser ids of two of the users. The database hands them out at insert time, so they are
    // read back and not written as constants.
    int ivanov = 0, quoted = 0;

    // The base SetUp has to run first: it opens the direct connection that Exec and Count use and
    // starts the host.
    void SetUp() override {
        SessionServerTest::SetUp();
        // A doubled quote inside an SQL literal stands for one quote, so the stored login is
        // o'neil and the password it's. The tests pass these values in their plain form.
        Exec("insert into dbo.mkuser (mklog, mkpas, IDDOCTOR, NameDoc) values "
             "(N'ivanov', N'secret', 10, N'Иванов И.И.'), (N'o''neil', N'it''s', 11, N'О''Нил'), "
             "(N'twin', N'same', 12, N'Первый'), (N'twin', N'same', 13, N'Второй')");
        // Count takes the first column of the first row, which is unambiguous here because each of
        // these two logins was inserted once.
        ivanov = Count("select id from dbo.mkuser where mklog = N'ivanov'");
        quoted = Count("select id from dbo.mkuser where mklog = N'o''neil'");
    }
};

TEST_F(RightsTest, UsersByLoginAndPassword) {
    auto s = Session();
    struct Case {
        const char* login;
        const char* password;
        int expected; // 0: ivanov, 1: o'neil, -1
    } cases[] = {
        {"ivanov", "secret", 0},  {"ivanov", "wrong", -1}, {"o'neil", "it's", 1},
        {"o'neil", "its", -1},    {"twin", "same", -1}, // two users share the login and password
        {"nobody", "secret", -1}, {"ivanov' --", "x", -1}, {"ivanov", "x' or '1'='1", -1},
    };
    // Call1 appends an empty Variant to the arguments and returns it after the call, so a case
    // lists only the inputs.
    for (const auto& c : cases) {
        Variant g = Call1(s, "GetUserPas", {c.login, c.password});
        // The real ids are known only at run time, so a case holds a marker: 0 becomes the id of
        // ivanov, 1 that of o'neil, and anything else expects -1.
        int want = c.expected == 0 ? ivanov : c.expected == 1 ? quoted : -1;
        EXPECT_EQ(g, Variant(want)) << c.login << " / " << c.password;
    }
    // The four rows are those inserted in SetUp, so this count also relies on the copied database
    // having no users of its own.
    EXPECT_EQ(Count("select count(*) from dbo.mkuser"), 4) << "nothing changed by the quoted texts";
}

TEST_F(RightsTest, LoginLookUps) {
    auto s = Session();
    // The answer is IDDOCTOR, 10 for ivanov, and not the mkuser id. An unknown login has a
    // different answer in each method: empty here, the guest name from GetUserName and -1 from
    // GetUserGroup.
    EXPECT_EQ(Call1(s, "GetIDFromLog", {"ivanov"}), Variant(10));
    EXPECT_EQ(Call1(s, "GetIDFromLog", {"o'neil"}), Variant(11));
    EXPECT_TRUE(Call1(s, "GetIDFromLog", {"nobody"}).IsEmpty());
    EXPECT_EQ(Call1(s, "GetUserName", {"o'neil"}), Variant("О'Нил"));
    EXPECT_EQ(Call1(s, "GetUserName", {"nobody"}), Variant("Гость"));
    // GetUserGroup answers with the mkuser id, the same number GetUserPas gives for a valid login
    // and password.
    EXPECT_EQ(Call1(s, "GetUserGroup", {"ivanov"}), Variant(ivanov));
    EXPECT_EQ(Call1(s, "GetUserGroup", {"nobody"}), Variant(-1));

    // GetUserGroup keeps its failures to itself; the others report theirs
    auto u = Unconnected();
    // This session never had SetConnectString called, so the look-up fails. The result stays
    // empty, which a caller can tell from the -1 of an unknown login.
    EXPECT_TRUE(Call1(u, "GetUserGroup", {"ivanov"}).IsEmpty());
    EXPECT_THROW(Call1(u, "GetUserName", {"ivanov"}), rtl::EOleException);
    EXPECT_THROW(Call1(u, "GetUserPas", {"ivanov", "secret"}), rtl::EOleException);
}

TEST_F(RightsTest, ActionsInTheClinicOfACard) {
    const char* current = "{6F1C2E1A-0B4D-4C55-9A1E-0D2B3C4D5E01}";
    const char* ended = "{6F1C2E1A-0B4D-4C55-9A1E-0D2B3C4D5E02}";
    const char* farEnd = "{6F1C2E1A-0B4D-4C55-9A1E-0D2B3C4D5E03}";
    // Three attachments: one open with no end date, one ended on 2023-05-01 and one with a far
    // future end date. The ids are stored without braces, while the calls below pass them with
    // braces.
    Exec("insert into dbo.Kart_priv (IDKart, IDFilial, DB, DE) values "
         "('6F1C2E1A-0B4D-4C55-9A1E-0D2B3C4D5E01', 3, '20200101', null), "
         "('6F1C2E1A-0B4D-4C55-9A1E-0D2B3C4D5E02', 3, '20200101', '20230501'), "
         "('6F1C2E1A-0B4D-4C55-9A1E-0D2B3C4D5E03', 12, '20200101', '29991231')");
    // Ivanov may EDIT in clinics 3 and 12 and is refused DEL in 12; o'neil may EDIT in clinic 3
    // alone. The ids are joined in as text because they are known only at run time.
    Exec("insert into dbo.mkuser_sost (iduser, idFilial, IDRasr, Sost) values "
         "(" +
         std::to_string(ivanov) + ", 3, N'EDIT', 1), (" + std::to_string(ivanov) + ", 12, N'EDIT', 1), " +
         "(" + std::to_string(ivanov) + ", 12, N'DEL', 0), (" + std::to_string(quoted) + ", 3, N'EDIT', 1)");
    auto s = Session();
    struct Case {
        const char* login;
        const char* card;
        const char* action;
        bool expected;
    } cases[] = {
        {"ivanov", "12", "EDIT", true}, // a clinic number, Kart_priv not read
        {"ivanov", "12", "DEL", false}, // the permission row says no
        {"ivanov", "7", "EDIT", false}, // no permission row
        {"ivanov", "0", "EDIT", false}, // no clinic
        {"ivanov", current, "EDIT", true}, {"ivanov", ended, "EDIT", false}, // the attachment ended
        {"ivanov", farEnd, "EDIT", true}, // DE 2999-12-31 is the current attachment
        {"ivanov", farEnd, "DEL", false},  {"o'neil", current, "EDIT", true},
        {"o'neil", "12", "EDIT", false},   {"ivanov' or '1'='1", "12", "EDIT", false},
    };
    // A card id is first turned into the clinic of its current attachment, then the permission row
    // is looked up. For ivanov, the third card and DEL, that gives clinic 12 and a row with Sost
    // 0, so false. For o'neil the first card leads to clinic 3 and true, while the plain number 12
    // gives false.
    for (const auto& c : cases)
        EXPECT_EQ(Call1(s, "CheckUser", {c.login, c.card, c.action}), Variant(c.expected))
            << c.login << " " << c.card << " " << c.action;
    EXPECT_THROW(Call1(s, "CheckUser", {"ivanov", "twelve", "EDIT"}), rtl::EOleException)
        << "a clinic number that is not a number";
    EXPECT_EQ(Call1(s, "CheckUser", {"ivanov", "12", "EDIT"}), Variant(true)) << "the instance goes on";
}

TEST_F(RightsTest, InterfaceElementsOfAGroup) {
    // Element 1 is enabled for group 5 and disabled for group 6, so a look-up that ignored the
    // group would fail one of the cases.
    Exec("insert into dbo.MKN_MKOBJCL (idmkobject, idcl, isenable) values "
         "(N'{AAAA0000-0000-0000-0000-000000000001}', 5, 1), (N'{AAAA0000-0000-0000-0000-000000000002}', 5, "
         "0), "
         "(N'{AAAA0000-0000-0000-0000-000000000003}', 5, null), (N'{AAAA0000-0000-0000-0000-000000000001}', "
         "6, 0)");
    auto s = Session();
    struct Case {
        int group;
        const char* element;
        bool expected;
    } cases[] = {
        {5, "{AAAA0000-0000-0000-0000-000000000001}", true},
        {5, "{AAAA0000-0000-0000-0000-000000000002}", false},
        {5, "{AAAA0000-0000-0000-0000-000000000003}", false}, // no flag
        {6, "{AAAA0000-0000-0000-0000-000000000001}", false},
        {5, "{AAAA0000-0000-0000-0000-000000000009}", false}, // no row
        {5, "x' or '1'='1", false},
    };
    for (const auto& c : cases) {
        // The event list grows over the whole test, so it is emptied before each call to make the
        // two lines below belong to this case.
        events.clear();
        EXPECT_EQ(Call1(s, "CheckButGroup", {c.group, c.element, true}), Variant(c.expected)) << c.element;
        // An assertion that stops the test, because the next lines index both entries and a
        // shorter list would be read out of bounds.
        ASSERT_EQ(events.size(), 2u);
        // The logged order differs from the argument order: group, flag, element. The flag true is
        // written as ДА.
        EXPECT_EQ(events[0], "=>CheckButGroup(" + std::to_string(c.group) + ",ДА," + c.element + ")");
        EXPECT_EQ(events[1], c.expected ? "=>ГОТОВ" : "=>НЕТ");
    }
    events.clear();
    EXPECT_THROW(Call1(s, "CheckButGroup", {5, "{AAAA0000-0000-0000-0000-000000000001}", false}),
                 rtl::EOleException)
        << "without the id flag there is no statement";
    // The call line is logged before the failure, so it stands alone, with no answer line after
    // it.
    EXPECT_EQ(events,
              std::vector<std::string>{"=>CheckButGroup(5,НЕТ,{AAAA0000-0000-0000-0000-000000000001})"});
}

TEST_F(RightsTest, DocumentRights) {
    // The button picks the column: 1 reads isnew, 2 isedit and 3 isdell. Doctor 10 with the values
    // 1, 0, 1 thus gives true, false, true.
    Exec("insert into dbo.AA_US_RIGHTS (iddoctor, idgr, isnew, isedit, isdell, dt) values "
         "(10, 4, 1, 0, 1, '20240310 05:00'), (11, 4, 0, 1, 0, '20240310 02:00'), (12, 4, null, 1, 1, "
         "null)");
    auto s = Session();
    struct Case {
        const char* group;
        int doctor;
        int button;
        Variant expected;
    } cases[] = {
        {"4", 10, 1, true},        {"4", 10, 2, false}, {"4", 10, 3, true},
        {"4", 11, 1, false},       {"4", 11, 2, true},  {"4", 9, 1, false}, // no row
        {"5", 10, 1, false},                                                // another group
        {"4", 12, 1, rtl::Null()},                                          // the right's value as it stands
        {"four", 10, 1, false},                                             // a failing select
    };
    // A fresh result for every case, so an answer left over from the case before cannot pass for
    // this one.
    for (const auto& c : cases) {
        Variant r;
        s->Call("docdostup", {c.group, c.doctor, c.button, com::ByRef(r)});
        EXPECT_EQ(r, c.expected) << c.group << " " << c.doctor << " " << c.button;
    }
    Variant r;
    // Button 4 has no column and raises an error, unlike a failing select, which answers false.
    EXPECT_THROW(s->Call("docdostup", {"4", 10, 4, com::ByRef(r)}), rtl::EOleException);
}

TEST_F(RightsTest, DatedDocumentRights) {
    // The bound is the end of the day that dt falls on after taking off three hours. For doctor
    // 10, 05:00 becomes 02:00 on March 10, so the bound is the end of March 10; for doctor 11,
    // 02:00 becomes 23:00 on March 9.
    Exec(
        "insert into dbo.AA_US_RIGHTS (iddoctor, idgr, isnew, isedit, isdell, dt) values "
        "(10, 4, 1, 0, 0, '20240310 05:00'), (11, 4, 0, 0, 0, '20240310 02:00'), (12, 4, 1, 1, 1, null)");
    auto s = Session();
    // Builds a moment in March 2024 from day, hour and minute.
    auto at = [](int d, int h, int m) { return rtl::EncodeDateTime(2024, 3, d, h, m, 0, 0); };
    struct Case {
        int doctor;
        int button;
        rtl::TDateTime moment;
        Variant expected;
    } cases[] = {
        {10, 1, at(11, 8, 0), true},       // the bound is the end of 2024-03-10
        {10, 2, at(11, 8, 0), true},       // the column's value does not count
        {10, 1, at(10, 12, 0), Variant()}, // before the bound: empty
        {11, 1, at(10, 0, 30), true},      // 02:00 less 3 hours: the end of 2024-03-09
        {11, 3, at(9, 23, 0), Variant()},  {9, 1, at(11, 8, 0), false}, // no row
        {12, 1, at(1, 0, 0), true},                                     // no date: the bound lies in 1899
    };
    // There are three outcomes: true after the bound, empty before it and false without a row.
    // Because empty and false differ, r must start out empty each time.
    for (const auto& c : cases) {
        Variant r;
        s->Call("docsostupdata", {"4", c.doctor, c.button, c.moment, com::ByRef(r)});
        EXPECT_EQ(r, c.expected) << c.doctor << " " << rtl::DateTimeToStr(c.moment);
    }
    Variant r;
    s->Call("docsostupdata", {"x'", 10, 1, at(11, 8, 0), com::ByRef(r)});
    EXPECT_EQ(r, Variant(false)) << "a failing select";
    // A button outside the known ones raises an error here as well, although a select that fails
    // does not.
    EXPECT_THROW(s->Call("docsostupdata", {"4", 10, 0, at(11, 8, 0), com::ByRef(r)}), rtl::EOleException);
}

TEST_F(RightsTest, RightsClassesAndMenusOfGroups) {
    // the classes of this test alone (the reference database lists the windows of the modules)
    Exec("truncate table dbo.mkclasses");
    // Truncating restarts the numbering, so these rows get the ids 1, 2 and 3. The parent
    // references here and the class 2 granted below depend on that.
    Exec("insert into dbo.mkclasses (idobject_p, nameobject, codobject, classname, pnomber) values "
         "(null, N'Главное', 0, N'TMainForm', 1), (1, N'Меню', 0, N'TMenu', 2), (2, N'Пункт', 503, N'', 3)");
    Exec("insert into dbo.mkgroup (namegroup) values (N'Врачи'), (N'Админы')");
    // The lowest and highest ids are used only as two different groups; nothing below depends on
    // which name belongs to which.
    int first = Count("select min(id) from dbo.mkgroup");
    int second = Count("select max(id) from dbo.mkgroup");
    // Group first already holds class 2, so AddNewVariants has two classes left to add: 1 + 2 = 3
    // rows.
    Exec("insert into dbo.mkuscl (id, idclass, isenable) values (" + std::to_string(first) + ", 2, 1)");
    auto s = Session();
    s->Call("AddNewVariants", {first});
    // The second call finds nothing missing and must add nothing. Without that check the count
    // below would exceed 3.
    s->Call("AddNewVariants", {first});
    const std::string ofFirst = " from dbo.mkuscl where id = " + std::to_string(first);
    EXPECT_EQ(Count("select count(*)" + ofFirst), 3) << "each missing class once, the granted one kept";
    EXPECT_EQ(Count("select count(distinct idclass)" + ofFirst), 3);
    EXPECT_EQ(Count("select count(*) from dbo.mkuscl where id = " + std::to_string(second)), 0);

    // A leftover menu row for a group that has no classes. The rebuild has to remove it, which the
    // zero count further down proves.
    Exec("insert into dbo.mkgroup_menu (idgroup, idobject) values (" + std::to_string(second) + ", 99)");
    s->Call("NewMenuSet", {Variant()});
    EXPECT_EQ(Count("select count(*) from dbo.mkgroup_menu where idgroup = " + std::to_string(first)), 3);
    // One enabled row out of three matches the single class granted by hand; the rows
    // AddNewVariants filled in do not count as enabled.
    EXPECT_EQ(Count("select count(*) from dbo.mkgroup_menu where idgroup = " + std::to_string(first) +
                    " and isenable = 1"),
              1);
    EXPECT_EQ(Count("select count(*) from dbo.mkgroup_menu where idgroup = " + std::to_string(second)), 0)
        << "every group's menu is rebuilt";
    EXPECT_THROW(s->Call("AddNewVariants", {"many"}), rtl::EOleException);
}

} // namespace
