// The book of planned actions over the real server in-process: the kinds follow the current group, a
// new kind is stored under it, a new group gets its key from the database, a declined deletion keeps the
// row and an accepted one removes it, a refused change is cancelled; the book in its own window; the plan
// entry frame's notice to the relay on a loopback listener.

#include "CardFixture.h"

#include "modules/clientcards/card/Tfr_spgroups.h"

#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "os/TRegistry.h"
#include "rtl/Strings.h"
#include "os/Udp.h"
#include "vcl/Dialogs.h"
#include "vcl/VendorClasses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using clientcards::Tfr_pldata;
using clientcards::Tfr_spgroups;

// Exercises the two-level table dbo.AA_PL_GROUPS through the book frame: a row with a null
// guid_spisp is a group, and a kind carries its group's guid_spis there. Tests move the cursor of
// Groups() or Kinds(), press the frame's buttons, post, and then compare the data sets with what
// the database holds. The cursor is shared state, since the current group decides which kinds are
// loaded and where a new one goes. The last test leaves the table's editing aside and follows the
// entry frame: its window size, the book it opens, and the datagram it sends to the port in the
// registry.
constexpr const char* kCalls = "11111111-0000-0000-0000-000000000001";
constexpr const char* kVisits = "11111111-0000-0000-0000-000000000002";

// Two GUID texts are the same key, with or without braces.
bool SameKey(std::string a, std::string b) {
    // Braces are removed only as a pair, and the length check keeps a lone "{" away from substr:
    // "{AB}" has size 4 and yields substr(1, 2), "AB". The parameters are copies, so the callers'
    // strings stay as they were.
    for (auto* s : {&a, &b})
        if (s->size() > 1 && s->front() == '{' && s->back() == '}') *s = s->substr(1, s->size() - 2);
    return rtl::SameText(a, b);
}

class PlanGroupsTest : public clientcards::testing::CardTest {
protected:
    // The base SetUp runs first, because Exec relies on what it prepares. Both kinds are put under
    // kCalls, which leaves kVisits as the group without kinds.
    void SetUp() override {
        CardTest::SetUp();
        Exec(std::string("insert into dbo.AA_PL_GROUPS (guid_spis, guid_spisp, name_spis) values ('") + kCalls +
             "', null, N'Звонки'), ('" + kVisits + "', null, N'Визиты'), (newid(), '" + kCalls +
             "', N'Напомнить о вакцинации'), (newid(), '" + kCalls + "', N'Уточнить самочувствие')");
    }
    // The server has to be set before LoadGroups runs its query. The frame gets no owner, so the
    // unique_ptr alone frees it.
    std::unique_ptr<Tfr_spgroups> Book() {
        auto f = std::make_unique<Tfr_spgroups>(nullptr);
        f->SqlWork().SetRemoteServer(&connection);
        f->LoadGroups();
        return f;
    }
    // On success the cursor stays on the first row with that name, and the tests rely on this to
    // choose the row a button acts on. On failure it is left at the end.
    static bool Go(data::TClientDataSet& ds, const std::string& name) {
        for (ds.First(); !ds.Eof(); ds.Next())
            if (ds.FieldByName("name_spis").AsString() == name) return true;
        return false;
    }
    // Walks the whole data set and leaves the cursor at its end, so a test has to call Go again
    // before editing or deleting. The names are sorted, so the order in the grid is not checked.
    static std::vector<std::string> Names(data::TClientDataSet& ds) {
        std::vector<std::string> out;
        for (ds.First(); !ds.Eof(); ds.Next()) out.push_back(ds.FieldByName("name_spis").AsString());
        std::sort(out.begin(), out.end());
        return out;
    }
    // An empty result and a null both come back as an empty string, which is why a check against
    // "" is enough to prove that a key was stored. A failed query is reported with its text and
    // the test goes on.
    std::string Scalar(const std::string& sql) {
        data::TClientDataSet ds;
        work->OpenQuery(sql, "clScalarOfPlanGroups", ds);
        EXPECT_EQ(work->GetErrorText(), "") << sql;
        return ds.Active() && !ds.IsEmpty() && !ds.Fields()[0].IsNull() ? ds.Fields()[0].AsString() : std::string();
    }
};

TEST_F(PlanGroupsTest, TheKindsFollowTheGroupAndANewKindIsStoredUnderIt) {
    vcl::TDialogScript script;
    auto f = Book();
    EXPECT_EQ(Names(f->Groups()), (std::vector<std::string>{"Визиты", "Звонки"}));
    ASSERT_TRUE(Go(f->Groups(), "Звонки"));
    EXPECT_EQ(f->lbGroupName->Caption(), "Звонки");
    EXPECT_EQ(Names(f->Kinds()), (std::vector<std::string>{"Напомнить о вакцинации", "Уточнить самочувствие"}));
    ASSERT_TRUE(Go(f->Groups(), "Визиты"));
    EXPECT_EQ(f->Kinds().RecordCount(), 0); // a group without kinds

    // Visits is the current group here, and the new kind must take its key as parent without the
    // test setting guid_spisp.
    f->btnKindNew->Click();
    f->Kinds().FieldByName("name_spis").SetAsString("Повторный прием");
    f->Kinds().Post();
    // No pending change after Post means that the row went to the database at once and does not
    // wait for a separate save.
    EXPECT_EQ(f->Kinds().ChangeCount(), 0);
    EXPECT_EQ(Names(f->Kinds()), std::vector<std::string>{"Повторный прием"});
    // The database may write the key with other letter case or braces than the constant, hence
    // SameKey and not a plain comparison.
    EXPECT_TRUE(SameKey(Scalar("select guid_spisp from dbo.AA_PL_GROUPS where name_spis=N'Повторный прием'"), kVisits));

    // a new group: its key comes from the database
    f->btnGroupNew->Click();
    f->Groups().FieldByName("name_spis").SetAsString("Анализы");
    f->Groups().Post();
    EXPECT_EQ(Names(f->Groups()), (std::vector<std::string>{"Анализы", "Визиты", "Звонки"}));
    EXPECT_NE(Scalar("select guid_spis from dbo.AA_PL_GROUPS where name_spis=N'Анализы' and guid_spisp is null"), "");
    // Names has moved the cursor away, so the new group is looked up again before its key is read
    // from the data set.
    ASSERT_TRUE(Go(f->Groups(), "Анализы"));
    EXPECT_FALSE(f->Groups().FieldByName("guid_spis").IsNull());

    // an edit in the grid
    ASSERT_TRUE(Go(f->Groups(), "Звонки"));
    f->btnGroupEdit->Click();
    f->Groups().FieldByName("name_spis").SetAsString("Звонки клиентам");
    f->Groups().Post();
    EXPECT_EQ(Scalar(std::string("select name_spis from dbo.AA_PL_GROUPS where guid_spis='") + kCalls + "'"),
              "Звонки клиентам");
    EXPECT_EQ(script.Problems(), "");
}

TEST_F(PlanGroupsTest, ADeclinedDeletionKeepsTheRowAndARefusedChangeIsCancelled) {
    vcl::TDialogScript script;
    auto f = Book();
    ASSERT_TRUE(Go(f->Groups(), "Звонки"));
    ASSERT_TRUE(Go(f->Kinds(), "Уточнить самочувствие"));
    // The answer is registered before the click, because the question is asked and answered inside
    // Click.
    script.Answer("Вы действительно хотите удалить данные?", vcl::mrNo);
    f->btnKindDelete->Click();
    EXPECT_FALSE(f->LastDeleteAnswer());
    EXPECT_EQ(Names(f->Kinds()), (std::vector<std::string>{"Напомнить о вакцинации", "Уточнить самочувствие"}));
    EXPECT_EQ(f->Kinds().ChangeCount(), 0);
    EXPECT_EQ(Scalar("select count(*) from dbo.AA_PL_GROUPS where guid_spisp is not null"), "2");

    // The check of the names above moved the cursor; without this step the second deletion could
    // hit another row.
    ASSERT_TRUE(Go(f->Kinds(), "Уточнить самочувствие"));
    script.Answer("Вы действительно хотите удалить данные?", vcl::mrYes);
    f->btnKindDelete->Click();
    EXPECT_TRUE(f->LastDeleteAnswer());
    EXPECT_EQ(Names(f->Kinds()), std::vector<std::string>{"Напомнить о вакцинации"});
    EXPECT_EQ(Scalar("select count(*) from dbo.AA_PL_GROUPS where name_spis=N'Уточнить самочувствие'"), "0");

    // the row was deleted meanwhile: the edit is refused, cancelled, and the grid shows the database
    Exec(std::string("delete from dbo.AA_PL_GROUPS where guid_spis='") + kVisits + "'");
    ASSERT_TRUE(Go(f->Groups(), "Визиты"));
    f->btnGroupEdit->Click();
    f->Groups().FieldByName("name_spis").SetAsString("Визиты на дом");
    f->Groups().Post();
    EXPECT_EQ(f->Groups().ChangeCount(), 0);
    // Neither the old nor the new name is left: the list was read again after the refusal, not
    // just put back to its earlier values.
    EXPECT_EQ(Names(f->Groups()), std::vector<std::string>{"Звонки"});
    EXPECT_EQ(Scalar("select count(*) from dbo.AA_PL_GROUPS where name_spis=N'Визиты на дом'"), "0");
    EXPECT_EQ(script.Problems(), "");
}

TEST_F(PlanGroupsTest, TheEntryFrameOpensTheBookAndNoticesTheRelay) {
    os::UdpSocket listener;
    listener.Bind();
    os::TRegistry reg(os::HKEY_LOCAL_MACHINE);
    reg.OpenKey("SOFTWARE\\CORVALT\\MAIN", true);
    // The listener is bound without a given port, so the port it received is written where the
    // frame will look for it.
    reg.WriteInteger("RELAY_PORT", listener.LocalPort());

    vcl::TForm host(nullptr);
    auto* frame = new Tfr_pldata(&host);
    frame->SetParent(&host);
    EXPECT_EQ(host.ClientWidth(), frame->Width() + 20);
    EXPECT_EQ(host.ClientHeight(), frame->Height() + 30);
    frame->RemoteServer = &connection;
    EXPECT_FALSE(frame->btnSave->Visible());
    EXPECT_FALSE(frame->btnCancel->Visible());
    frame->SetGuidSpisp(kCalls);
    EXPECT_EQ(frame->PlanGroup(), kCalls);

    vcl::TDialogScript script;
    std::string caption;
    // Starting at -1 tells a handler that never ran from a book that opened with no groups.
    int groups = -1;
    // The handler runs while btnBook's Click is still waiting on the modal window, so it records
    // what it sees in the outer variables. A failed ASSERT leaves only the lambda, and the modal
    // result is then not set.
    script.OnModal("frmPlanGroups", [&](vcl::TCustomForm& form) {
        caption = form.Caption();
        auto* book = dynamic_cast<Tfr_spgroups*>(form.FindComponent("fr_spgroups"));
        ASSERT_NE(book, nullptr);
        groups = book->Groups().RecordCount();
        EXPECT_EQ(form.ClientWidth(), book->Width() + 20);
        form.SetModalResult(vcl::mrCancel);
    });
    frame->btnBook->Click();
    EXPECT_EQ(script.Problems(), "");
    EXPECT_EQ(caption, "Справочник Планируемые группы - виды действий");
    EXPECT_EQ(groups, 2);

    frame->SendRefresh();
    os::Datagram d;
    // The wait is bounded, so a notice that never comes fails the test instead of hanging it.
    ASSERT_TRUE(listener.Receive(d, 5000));
    EXPECT_EQ(d.data, "refresh");
    EXPECT_EQ(d.fromHost, "127.0.0.1");
    // nobody listening: nothing is shown
    listener.Close();
    // The registry still names the closed port. The script is still in place, so an error box
    // raised by this send would show up in Problems.
    frame->SendRefresh();
    EXPECT_EQ(script.Problems(), "");
}

} // namespace
