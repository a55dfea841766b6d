// The card toolbar's pop-up window over the server in-process: the same button closes it, another
// replaces its content, a Tag without a frame clears it; the window shows or hides at the timer's tick
// on the fake clock. The two views of the paper card: its names now and its history, newest first.

#include "CardFixture.h"

#include "modules/clientcards/card/Tfr_PanInsrtr.h"
#include "modules/clientcards/card/Tfr_teksostkart.h"

#include "data/TClientDataSet.h"
#include "os/Clock.h"
#include "vcl/VendorClasses.h"

#include <gtest/gtest.h>

namespace {

using clientcards::Tfr_PanInsrtr;

// The fixture stores the card K1 with its current state and three moves, and builds the toolbar
// inside a window at a known position. Tests click the toolbar's buttons and look at the pop-up
// window it keeps, or create the two views directly on a form of their own. The toolbar gets its
// window, connection and card code before any click, since the views it opens depend on them.
class ToolbarTest : public clientcards::testing::CardTest {
protected:
    void SetUp() override {
        CardTest::SetUp();
        Exec("insert into dbo.listfilials (idfilial, namefilial) values (1, N'Садовая'), (2, N'Северная')");
        // Both cabinets have number 1 and differ only by clinic, so a name looked up by number
        // alone could come out as "Чужой".
        Exec("insert into dbo.repl_xv_Cabinets (gl_IDCab, IDCab, NameCab, Clinik, idglobal_clinic) values "
             "(newid(), 1, N'Терапия', 1, '" + std::string(kClinic) + "'), (newid(), 1, N'Чужой', 2, newid())");
        Exec("insert into dbo.HH_KART_SOST (IDKART, SELF_ID, SELF_CLINIK, TAG_CLINIK, CAB_CLINIK, DOC_CLINIK, IDDOCTOR, "
             "COM, DV) values ('K1', 3, 1, 1, 1, 42, 42, N'на приёме', '20260110')");
        // The moves are inserted out of time order and mixed with one of card K2, so the right
        // list needs both the sorting and the filter by card.
        Exec("insert into dbo.HH_HISTORY_PETKARTS (IDKART, DT, SELF_ID, SELF_CLINIK, TAG_CLINIK, CAB_CLINIK, DOC_CLINIK, "
             "IDDOCTOR) values ('K1', '20260105 10:00:00', 2, 1, 1, 1, null, 42), "
             "('K1', '20260105 11:00:00', 3, 1, 1, 1, 42, 42), ('K1', '20260104 09:00:00', 1, 1, 1, null, null, 42), "
             "('K2', '20260106 09:00:00', 6, 1, 1, null, null, 42)");
        // The corner at 100, 50 is the base of the pop-up's expected position.
        window.SetBounds(100, 50, 1240, 813);
        bar = new Tfr_PanInsrtr(&window);
        bar->CardWindow = &window;
        bar->SetRemoteServer(&connection);
        bar->IdKart = "K1";
    }
    vcl::TForm window{nullptr};
    Tfr_PanInsrtr* bar = nullptr;
};

// Gives the form's component only if it is the single one and of type T, otherwise null. One check
// thus covers both that the old content is gone and that the right view replaced it.
template <class T> T* Only(vcl::TForm& form) {
    return form.ComponentCount() == 1 ? dynamic_cast<T*>(form.Components(0)) : nullptr;
}

TEST_F(ToolbarTest, ThePopupTogglesByTagAndShowsAtTheTimersTick) {
    os::FakeClock clock;
    os::ScopedClock scoped(clock);
    // One window serves all the clicks, so this reference stays good while its content changes.
    auto& popup = *bar->PopupWindow();
    EXPECT_EQ(popup.FormStyle(), vcl::fsStayOnTop);
    EXPECT_EQ(popup.BorderStyle(), vcl::bsNone);
    EXPECT_FALSE(bar->Timer1->Enabled());
    EXPECT_EQ(bar->Timer1->Interval(), 800u);

    bar->rzb_move_TekSost->Click(); // 101: the current state
    EXPECT_EQ(popup.Tag(), 101);
    EXPECT_EQ(popup.Left(), 100 + 18 + bar->rzb_move_TekSost->Left());
    // The pop-up is placed relative to the card window: 50 + 205 gives a top of 255, and the left
    // edge also follows the clicked button.
    EXPECT_EQ(popup.Top(), 50 + 205);
    auto* state = Only<clientcards::Tfr_teksostkart>(popup);
    ASSERT_NE(state, nullptr);
    EXPECT_FALSE(popup.Visible()); // until the tick
    // The interval is 800 ms, so the window must still be hidden at 799 and appear one millisecond
    // later. The timer then switches itself off.
    clock.AdvanceMs(799);
    EXPECT_FALSE(popup.Visible());
    clock.AdvanceMs(1);
    EXPECT_TRUE(popup.Visible());
    EXPECT_FALSE(bar->Timer1->Enabled());

    // This button starts hidden, so it is shown before being clicked.
    bar->RzToolButton1->SetVisible(true);
    bar->RzToolButton1->Click(); // 102 replaces it
    EXPECT_EQ(popup.Tag(), 102);
    EXPECT_NE(Only<clientcards::Tfr_histPeremKarts>(popup), nullptr);
    clock.AdvanceMs(800);
    EXPECT_TRUE(popup.Visible());

    bar->RzToolButton1->Click(); // the same Tag closes
    // Closing puts the Tag back to 0. Were 102 left there, the next click on the same button would
    // count as another close.
    EXPECT_EQ(popup.Tag(), 0);
    EXPECT_EQ(popup.ComponentCount(), 0);
    EXPECT_FALSE(popup.Visible());
    // Another full interval passes to make sure that no pending tick shows the closed window
    // again.
    clock.AdvanceMs(800);
    EXPECT_FALSE(popup.Visible());

    // a Tag without a frame here clears the window and shows nothing (201, 77001 and 77002 show the
    // client's lists: TnewMordaCommands_test)
    for (auto* b : {bar->RzToolButton6}) {
        SCOPED_TRACE(b->Name());
        // The state view is opened first so that there is visible content for the next button to
        // clear.
        bar->rzb_move_TekSost->Click();
        clock.AdvanceMs(800);
        ASSERT_TRUE(popup.Visible());
        b->Click();
        // Here the window keeps the Tag of the clicked button, unlike a close, which resets it to
        // 0.
        EXPECT_EQ(popup.Tag(), b->Tag());
        EXPECT_EQ(popup.ComponentCount(), 0);
        EXPECT_FALSE(popup.Visible());
        clock.AdvanceMs(800);
        EXPECT_FALSE(popup.Visible());
    }
}

TEST_F(ToolbarTest, TheTabsAndTagsOfTheButtons) {
    struct Case {
        int tag;
        const char* caption;
    };
    const Case cases[] = {{500, ""},          {501, "Первичный"},     {502, "Вторичный"},        {507, "Вызов"},
                          {503, "Новый документ"}, {504, "Редактировать"}, {505, "Удалить"},       {523, "План работы"},
                          {521, "К Оплате..."}, {522, "Сводные счета"},  {101, "Текущее состояние карты"},
                          {102, "История"},    {201, "История звонков"}, {508, "Исходящий вызов"},
                          {77001, "SMS Сообщения. История."}, {77002, "Отправить SMS"},
                          {701, "Анкетирование владельца"}};
    for (const auto& c : cases) {
        // Buttons are found by Tag whether visible or not: 102 belongs to RzToolButton1, which is
        // hidden at this point.
        auto* b = bar->ButtonOfTag(c.tag);
        ASSERT_NE(b, nullptr) << c.tag;
        EXPECT_EQ(b->Caption(), c.caption) << c.tag;
    }
    // The button with Tag 500 has an empty caption, so its hint is what tells the user its
    // purpose.
    EXPECT_EQ(bar->ButtonOfTag(500)->Hint(), "Обновить данные");
    EXPECT_FALSE(bar->RzToolButton1->Visible());
    EXPECT_FALSE(bar->RzToolButton3->Visible());
    std::vector<std::string> tabs;
    for (int i = 0; i < bar->RzPageControl1->PageCount(); ++i) tabs.push_back(bar->RzPageControl1->Pages(i)->Caption());
    EXPECT_EQ(tabs, (std::vector<std::string>{"Визиты, документы, план", "Перемещение", "Печать детализация, карта",
                                              "Звонки, SMS", "Дополнительно"}));
    // The fixture passes the window only as the owner; the toolbar makes itself its child and
    // fills it.
    EXPECT_EQ(bar->Parent(), &window);
    EXPECT_EQ(bar->Align(), vcl::alClient);
}

TEST_F(ToolbarTest, TheCurrentStateShowsItsNamesAndTheHistoryTheNewestFirst) {
    vcl::TForm owner(nullptr);
    auto* state = new clientcards::Tfr_teksostkart(&owner);
    // Creating the view already sizes its owner, before any data is loaded.
    EXPECT_EQ(owner.ClientWidth(), 400 + 1);
    state->RemoteServer = &connection;
    state->IdKart = "K1";
    // The connection and the card code must be set first, as the load uses both.
    state->LoadState();
    auto& s = *state->clSstKartCur;
    ASSERT_EQ(s.RecordCount(), 1);
    EXPECT_EQ(s.FieldByName("SELF_ID_NAME").AsString(), "У врача");
    EXPECT_EQ(s.FieldByName("TAG_CLINIK_NAME").AsString(), "Садовая");
    EXPECT_EQ(s.FieldByName("CAB_CLINIK_NAME").AsString(), "Терапия"); // not the other clinic's cabinet 1
    EXPECT_EQ(s.FieldByName("DOC_CLINIK_NAME").AsString(), "Иванова И.И.");
    EXPECT_EQ(s.FieldByName("COM").AsString(), "на приёме");

    auto* history = new clientcards::Tfr_histPeremKarts(&owner);
    history->RemoteServer = &connection;
    history->IdKart = "K1";
    history->LoadHistory();
    std::vector<std::string> rows;
    auto& h = *history->clClHisVal;
    for (h.First(); !h.Eof(); h.Next())
        rows.push_back(h.FieldByName("SELF_ID_NAME").AsString() + "|" + h.FieldByName("WHODO").AsString() + "|" +
                       (h.FieldByName("CAB_CLINIK_NAME").IsNull() ? "" : h.FieldByName("CAB_CLINIK_NAME").AsString()));
    // The moves of 5 January at 11:00 and 10:00 come before the one of 4 January. The 10:00 move
    // has no DOC_CLINIK yet still names the doctor, so WHODO comes from IDDOCTOR. The oldest has
    // no cabinet, which the loop turns into empty text.
    EXPECT_EQ(rows, (std::vector<std::string>{"У врача|Иванова И.И.|Терапия", "Передана в кабинет|Иванова И.И.|Терапия",
                                              "В регистратуре|Иванова И.И.|"}));

    // the strip "закрыть" hides the owner and clears its Tag
    owner.SetTag(101);
    // The owner is shown with a Tag set, so that the click has both a visible window and a Tag to
    // undo.
    owner.Show();
    state->RzPanelClose->Click();
    EXPECT_EQ(owner.Tag(), 0);
    EXPECT_FALSE(owner.Visible());
}

TEST_F(ToolbarTest, AFailingStateIsIgnored) {
    // Without this table the state cannot be read. The load must swallow the error and leave its
    // data set closed, so the card goes on without the view.
    Exec("drop table dbo.HH_SOST_KINDS");
    vcl::TForm owner(nullptr);
    auto* state = new clientcards::Tfr_teksostkart(&owner);
    state->RemoteServer = &connection;
    state->IdKart = "K1";
    EXPECT_NO_THROW(state->LoadState());
    EXPECT_FALSE(state->clSstKartCur->Active());
}

} // namespace
