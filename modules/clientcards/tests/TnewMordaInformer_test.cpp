// The card window's informers: the dispatch of the informer by Tag with its checks, the charts of the
// readings, the state of the case with its feeding recommendations, and the immunity state frame.

#include "CardWindowFixture.h"

#include "modules/clientcards/card/CardInformer.h"
#include "modules/clientcards/card/Tfr_history_immunitet.h"
#include "modules/clientcards/card/Tmkrt_ListVactinations.h"
#include "modules/clientcards/card/TmkUniversalPanel.h"
#include "modules/clientcards/card/TnewMorda.h"

#include "common/card/Tfr_InfoPet.h"

#include "chart/Chart.h"
#include "data/TClientDataSet.h"
#include "rtl/DateTime.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using clientcards::TnewMorda;

// Records the Tags asked for and makes a panel for each.
struct RecordingInformer : clientcards::IInformerFrames {
    // Grows by one with each Create call, in call order. The table test empties it before the
    // click it measures, so it then holds at most that click's tag.
    std::vector<int> tags;
    // Number of frames that exist right now. Each Frame changes it through a pointer, so this
    // recorder has to outlive the frames it made.
    int alive = 0;
    struct Frame : vcl::TPanel {
        int* alive;
        // The panel gets no owner, only a parent. The count goes up here and down in the
        // destructor, so a frame that is hidden but not destroyed still counts as alive.
        Frame(vcl::TWinControl& parent, int* a) : vcl::TPanel(nullptr), alive(a) {
            SetParent(&parent);
            ++*alive;
        }
        ~Frame() override { --*alive; }
    };
    // Hands out a bare pointer and keeps none, so the recorder never deletes a frame. Destroying
    // it is left to the window, which the tests check through the alive count.
    vcl::TControl* Create(int tag, TnewMorda&, vcl::TWinControl& parent) override {
        tags.push_back(tag);
        return new Frame(parent, &alive);
    }
};

// Puts the recorder in place of the real informer frames for the length of a test, on top of the
// card window fixture. Tests can then see which tag was asked for and whether the old frame was
// destroyed, without building real content.
class InformerTest : public clientcards::testing::CardWindowTest {
protected:
    RecordingInformer frames;
    void SetUp() override {
        CardWindowTest::SetUp();
        clientcards::RegisterInformerFrames(&frames);
    }
    // The registration holds the address of a member of this fixture, so it is withdrawn before
    // the fixture goes away. Windows made inside a test body are already destroyed by then.
    void TearDown() override {
        clientcards::RegisterInformerFrames(nullptr);
        CardWindowTest::TearDown();
    }
    // The element enabled for the clinic, with the right of doctor 42 when `granted`.
    void Element(const char* element, bool granted) {
        // Writes up to three rows: the element itself, its link to the clinic and the doctor's
        // right. The texts are pasted straight into the SQL: the element code is quoted here,
        // while Clinic() goes in as it is and has to bring its own quotes.
        Exec(std::string("insert into dbo.cfg_elements (element_code) values ('") + element + "')");
        Exec(std::string("insert into dbo.cfg_elements_clinic (element_code, idglobal_Clinic) values ('") + element + "', " +
             Clinic() + ")");
        if (granted)
            Exec(std::string("insert into dbo.cfg_elements_rights (element_code, idglobal_Clinic, IDDoctor) values ('") +
                 element + "', " + Clinic() + ", 42)");
    }
};

// Runs one button through a table of cases against one window and checks four things after each
// click: the messages, the tag asked for, the number of living frames and the panel's visibility
// and caption. Tags 401, 601 and 701 are subject to checks. Tags 410, 420 and 51 show their
// content even for another clinic's card and without the right.
TEST_F(InformerTest, TheInformerByTagAfterItsChecks) {
    const char* payments = "A8547689-70F1-409C-9D7F-61425E50D97D";
    const char* bills = "4E7A271E-8A21-4B49-B0AD-2622450E6067";
    const char* bonuses = "E54A9E5F-3D32-48F9-8413-4FFF23A307E2";
    // Granted has all three rows, Refused lacks the doctor's right, NotForClinic lacks the clinic
    // link as well, and Unknown has no rows at all.
    enum Right { Granted, Refused, NotForClinic, Unknown };
    struct Case {
        int tag;
        bool otherClinic, centralBase;
        Right right;
        const char* box;     // "" for none
        const char* caption; // "" for no content
    } cases[] = {
        {401, false, false, Granted, "", "История платежей клиента"},
        {401, true, false, Granted, "Открыта карта не текущей клиники!", ""},
        {401, false, false, Refused, "Доступ закрыт, недостаточно прав.", ""},
        {601, false, false, Granted, "", "Список всех счетов клиента"},
        {601, true, false, Granted, "Окрыта карта не текущей клиники!", ""},
        {601, false, false, NotForClinic, "Нет доступа. Проверьте настройки в администрировании", ""},
        {601, false, false, Unknown, "Нет доступа. Элемент не указан. Проверьте настройки в администрировании", ""},
        {701, false, true, Granted, "", "Список бонусов клиента"},
        {701, false, false, Granted, "Данный функционал доступен только в глобальной конфигурации", ""},
        {701, true, true, Granted, "Окрыта карта не текущей клиники!", ""},
        {701, false, true, Refused, "Доступ закрыт, недостаточно прав.", ""},
        {410, true, false, Refused, "", "Внимание опасности по клиенту!!!"},
        {420, true, false, Refused, "", "Опасности со стороны животного!!!"},
        {51, true, false, Refused, "", "Все животные клиента"},
    };
    vcl::TDialogScript script;
    script.SetAcceptPlainMessages(true);
    auto w = Loaded();
    vcl::TRzToolButton button(nullptr);
    button.SetLeft(100);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.tag) + " " + c.box);
        // The cases share one database and insert the same element codes again, so each one starts
        // from empty tables.
        Exec("delete from dbo.cfg_elements_rights");
        Exec("delete from dbo.cfg_elements_clinic");
        Exec("delete from dbo.cfg_elements");
        SetGlobalBase(c.centralBase);
        // All three elements get the same state, so a case doesn't have to say which element its
        // tag belongs to.
        for (const char* e : {payments, bills, bonuses})
            if (c.right != Unknown) {
                Element(e, c.right == Granted);
                // The element row stays while its clinic row goes. That is what separates this
                // case from Unknown, and the two expect different messages.
                if (c.right == NotForClinic) Exec(std::string("delete from dbo.cfg_elements_clinic where element_code='") + e + "'");
            }
        w->IdGlobalClinic = c.otherClinic ? "{11111111-2222-3333-4444-555555555555}" : kClinic;
        // the previous content is gone before the checks
        w->ShowInformer(&button);
        button.SetTag(c.tag);
        frames.tags.clear();
        // The script's texts pile up over the whole loop, so only those added after this point
        // belong to the measured click.
        const std::size_t before = script.Texts().size();
        w->ShowInformer(&button);
        const auto texts = script.Texts();
        const std::vector<std::string> boxes(texts.begin() + before, texts.end());
        // The whole list is compared, so a second message fails the case just as a missing one
        // does.
        EXPECT_EQ(boxes, *c.box ? std::vector<std::string>{c.box} : std::vector<std::string>{});
        const bool content = *c.caption != 0;
        EXPECT_EQ(frames.tags, content ? std::vector<int>{c.tag} : std::vector<int>{});
        // One, not more, even when the click before had opened another informer: the old frame
        // must be destroyed when the new one takes its place.
        EXPECT_EQ(frames.alive, content ? 1 : 0);
        EXPECT_EQ(w->rzInformer2->Visible(), content);
        if (content) {
            EXPECT_EQ(w->rzInformer2->Caption(), c.caption);
        }
    }
    // The last case, tag 51, leaves its content open, so the count really drops from 1 to 0 here.
    w->ClearInformer();
    EXPECT_EQ(frames.alive, 0);
}

// "Открыть данные животного" (code 15): the animal data frame opens on the card's row, with its reference
// sets, breeds and photos, under its caption, 75 pixels below the window's top.
TEST_F(InformerTest, TheAnimalDataOpensOnTheCardsRowLoaded) {
    // the animal's row as the clinics' cards hold it
    Exec("insert into dbo.repl_Pacients (idglobal_clinic, IDKART, ID_CLIENT, SHORTNAME, ID_Vid) values (" + Clinic() +
         ", 'K1', 'CL1', N'Рекс', 1)");
    vcl::TDialogScript script;
    auto w = Loaded();
    // The expected top of the animal window follows from this: 40 + 75 = 115.
    w->SetTop(40);
    vcl::TRzToolButton button(nullptr);
    button.SetTag(15);
    bool shown = false;
    // The handler runs while the window is open, inside ShowInformer. The flag is checked
    // afterwards, because without a window none of the checks in here would run.
    script.OnModal("frmInfoPet", [&](vcl::TCustomForm& f) {
        shown = true;
        f.SetModalResult(vcl::mrCancel); // closed after this look, also when a check below stops it
        EXPECT_EQ(f.Caption(), "Просмотр/редактирование данных по животному");
        EXPECT_EQ(f.Top(), 115);
        common::Tfr_InfoPet* frame = nullptr;
        for (int i = 0; i < f.ComponentCount() && !frame; ++i) frame = dynamic_cast<common::Tfr_InfoPet*>(f.Components(i));
        // A failed ASSERT leaves only this handler, not the test. It still protects the lines
        // below from using a null frame.
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(frame->clPETINF->Active());
        ASSERT_EQ(frame->clPETINF->RecordCount(), 1);
        EXPECT_EQ(frame->clPETINF->FieldByName("IDKart").AsString(), "K1");
        EXPECT_EQ(frame->clPETINF->FieldByName("SHORTNAME").AsString(), "Рекс");
        for (int code : {1101, 1102, 1103, 1104, 1105, 10113}) {
            ASSERT_NE(frame->ReferenceSet(code), nullptr) << code;
            EXPECT_TRUE(frame->ReferenceSet(code)->Active()) << code;
        }
        EXPECT_TRUE(frame->clHisFTPet->Active()) << "the photos";
    });
    w->ShowInformer(&button);
    EXPECT_TRUE(shown);
    EXPECT_EQ(script.Problems(), "");
}

// Fills the four charts from one table of readings and follows them from the data points to the
// painted output, then through a failed reload and the closing click. The breath reading belongs
// to card K2, so K1's breath chart has to stay empty.
TEST_F(InformerTest, TheChartsShowTheReadingsAndTheMassSkipsAReadingWithoutValue) {
    Exec("insert into dbo.HH_CARD_READINGS (IDKART, idpokasatel, DT, PVAL) values "
         "('K1', 1, '20260301', 38.5), ('K1', 1, '20260302', 39.1), ('K1', 2, '20260301', 90), "
         "('K1', 4, '20260301', 10.5), ('K1', 4, '20260302', null), ('K1', 4, '20260303', 11), ('K2', 3, '20260301', 20)");
    vcl::TDialogScript script;
    auto w = Loaded();
    w->RzToolButton8Click();
    EXPECT_TRUE(w->rzInformer_Panel1->Visible());
    EXPECT_TRUE(w->ImmunityPanel->Visible());
    // Turns the first series into pairs of day and value. The time of day is dropped, so the
    // comparison is by calendar day.
    auto points = [](chart::TChart* c) {
        std::vector<std::pair<std::string, double>> out;
        for (auto& p : c->Series(0)->Points()) out.emplace_back(rtl::FormatDateTime("yyyymmdd", rtl::TDateTime(p.X)), p.Y);
        return out;
    };
    using P = std::vector<std::pair<std::string, double>>;
    EXPECT_EQ(points(w->chTemperature), (P{{"20260301", 38.5}, {"20260302", 39.1}}));
    EXPECT_EQ(points(w->chPuls), (P{{"20260301", 90}}));
    EXPECT_EQ(points(w->chBreath), P{});
    // The reading of 2 March has a null value and gives no point at all, rather than a point at
    // zero.
    EXPECT_EQ(points(w->chMassa), (P{{"20260301", 10.5}, {"20260303", 11}}));
    EXPECT_EQ(w->chTemperature->DateTimeFormat(), "dd.mm");
    EXPECT_EQ(w->chPuls->DateTimeFormat(), "dd.MM");
    EXPECT_EQ(w->chMassa->DateTimeFormat(), "dd.MM.yyyy");
    EXPECT_EQ(w->chMassa->LeftAxisTitle(), "масса, кг");
    // as painted: one red line through the two mass readings around the empty one, the dates in the chart's
    // format under it, a value mark per reading
    auto drawn = [](chart::TChart* c) {
        // Holds the length of the last red polyline painted, so 2 means a single line joins both
        // readings.
        std::size_t linePoints = 0;
        std::vector<std::string> texts;
        for (const auto& op : c->PaintToOps()) {
            if (op.Kind == vcl::TDrawKind::Polyline && op.PenColor == vcl::clRed)
                linePoints = op.Points.size();
            if (op.Kind == vcl::TDrawKind::Text) texts.push_back(op.Text);
        }
        return std::make_pair(linePoints, texts);
    };
    const auto [massLine, massTexts] = drawn(w->chMassa);
    EXPECT_EQ(massLine, 2u);
    EXPECT_EQ(w->chMassa->BottomLabels(), (std::vector<std::string>{"01.03.2026", "03.03.2026"}));
    const std::vector<std::string> massExpected{"Масса",
                                                "масса, кг",
                                                "01.03.2026",
                                                "03.03.2026",
                                                w->chMassa->Series(0)->MarkText(0),
                                                w->chMassa->Series(0)->MarkText(1)};
    // Each text only has to be present somewhere; their order and any further texts are left open.
    for (const auto& text : massExpected)
        EXPECT_NE(std::find(massTexts.begin(), massTexts.end(), text), massTexts.end()) << text;
    EXPECT_EQ(drawn(w->chTemperature).first, 2u);
    // The lower-case "mm" of this chart's format has to come out as the month, 03, and not as
    // minutes.
    EXPECT_EQ(w->chTemperature->BottomLabels(), (std::vector<std::string>{"01.03", "02.03"}));
    // a failing chart shows its text; the others are still filled (and the series emptied first)
    Exec("drop procedure dbo.pr_mkrt_Graf_Pokasatels");
    script.SetAcceptPlainMessages(true);
    w->LoadData_INformer();
    // One message for each chart that fails. The mass chart is not among them and has its two
    // points again after the reload.
    EXPECT_EQ(script.Texts().size(), 3u);
    EXPECT_EQ(points(w->chTemperature), P{});
    EXPECT_EQ(points(w->chMassa).size(), 2u);
    // The same button that opened the panels closes them, so the first click's state matters here.
    w->RzToolButton8Click();
    EXPECT_FALSE(w->rzInformer_Panel1->Visible());
    EXPECT_FALSE(w->ImmunityPanel->Visible());
}

// Crosses two diets and two base feeds with the default producer and another one, so each radio
// button has its own expected list. The same button opens the panel at the start and closes it at
// the end.
TEST_F(InformerTest, TheStateOfTheCaseAndTheRecommendationsOfEachChoice) {
    const std::string top = TnewMorda::kProducer;
    Exec("insert into dbo.SVC_MATERIALS (ID_SVC_MATERIALS, NAME_MATERIAL, NameMaterial) values (901, N'Диета А', N'Диета А'), "
         "(902, N'Диета Б', N'Диета Б'), (903, N'Корм В', N'Корм В'), (904, N'Корм Г', N'Корм Г')");
    // isbase puts 901 and 902 under the diets and 903 and 904 under the base feeds. In each pair
    // the first belongs to the default producer and the second to another.
    Exec("insert into dbo.HH_CARD_FEEDING (IDKART, ID_SVC_MATERIALS, id_pabul_kompnyes, isbase) values "
         "('K1', 901, '" + top + "', 0), ('K1', 902, '{0E0E0E0E-0000-0000-0000-000000000001}', 0), "
         "('K1', 903, '" + top + "', 1), ('K1', 904, '{0E0E0E0E-0000-0000-0000-000000000001}', 1)");
    Exec("insert into dbo.HH_CARD_CASE_STATE (IDKART, DT, sost, prognos) values ('K1', '20260301', N'средней тяжести', "
         "N'благоприятный')");
    Exec("insert into dbo.HH_HISTORY_DOCUMENTS (DOCUM_CODE, IDKART, DatDoc) values ('D1', 'K1', '20260302 10:00')");
    vcl::TDialogScript script;
    auto w = Loaded();
    w->RzToolButton9Click();
    EXPECT_TRUE(w->rzInformer_Sost->Visible());
    // The date comes from the document of 2 March, not from the state row, which is dated 1 March.
    EXPECT_EQ(w->lbCaseDate->Caption(), "02.03.2026");
    EXPECT_EQ(w->lbSostPrognos->Caption(), "Состояние: средней тяжести. Прогноз: благоприятный");
    struct Case {
        vcl::TRadioButton* choice;
        std::vector<std::string> lines;
    } cases[] = {
        {w->rbSostDefault, {"Диеты:", "Диета А", "Базовые:", "Корм В"}},
        {w->rbSostOthers, {"Диеты:", "Диета Б", "Базовые:", "Корм Г"}},
        {w->rbSostAll, {"Диеты:", "Диета А", "Диета Б", "Базовые:", "Корм В", "Корм Г"}},
    };
    EXPECT_EQ(w->mmRecommendations->Lines().ToVector(), cases[0].lines); // the first opening: the default choice
    for (auto& c : cases) {
        c.choice->SetChecked(true);
        int key = 0;
        // Checking the button is followed by a direct call of its key handler, which is expected
        // to refill the list. The key is 0, so the refill must not depend on a particular key.
        c.choice->OnKeyUp(c.choice, key, {});
        auto lines = w->mmRecommendations->Lines().ToVector();
        // Sorts only the diets, between the first heading and the second, so their order is free.
        // The headings and the base feeds must already stand in the expected order.
        std::sort(lines.begin() + 1, std::find(lines.begin(), lines.end(), "Базовые:"));
        EXPECT_EQ(lines, c.lines);
    }
    w->RzToolButton9Click();
    EXPECT_FALSE(w->rzInformer_Sost->Visible());
    EXPECT_EQ(script.Problems(), "");
}

// Tests both ends of every colour band: 0 to 19, 20 to 39, 40 to 60, 61 to 80, 81 to 95 and 96 to
// 100. Moving a limit by one percent makes a case fail. SetPercent needs only a bar, so no window
// or database is involved.
TEST(ImmunityBarTest, TheBarColourFollowsThePercentage) {
    struct Case {
        int percent;
        vcl::TColor colour;
    } cases[] = {{0, 255},       {19, 255},      {20, 2998263},  {39, 2998263},   {40, 3012427},  {60, 3012427},
                 {61, 16446505}, {80, 16446505}, {81, 16356742}, {95, 16356742}, {96, 16758909}, {100, 16758909}};
    vcl::TProgressBar bar(nullptr);
    for (const auto& c : cases) {
        clientcards::Tfr_history_immunitet::SetPercent(bar, c.percent);
        EXPECT_EQ(bar.BarColor(), c.colour) << c.percent;
        EXPECT_EQ(bar.Position(), c.percent);
    }
}

// Checks the immunity frame on a card with one running and one expired vaccination, then the list
// behind its button, a card with none, and a reload that fails. The running one is dated relative
// to today, so the expected percentage does not change with the calendar.
TEST_F(InformerTest, TheImmunityStateOfTheCardAndAFailureKeepsTheBars) {
    // Formatting as a plain date cuts off the time, so the protection starts and ends at midnight
    // and the day counts are whole.
    const std::string now = rtl::FormatDateTime("yyyymmdd", rtl::Now());
    Exec("insert into dbo.HH_VACTIN_IMMUN_GROUPS (ID_VACTIN, idgroup) values (1, 1), (2, 3)");
    // an infection vaccine whose protection runs from 20 days ago for 100 days: 80 percent left
    Exec("insert into dbo.HH_VACTIN_NEW (IDVAC, IDKART, idglobal_clinic, ID_VACTIN, VACTINNAME, DTBEG, DTEND) values "
         "(newid(), 'K1', " + Clinic() + ", 1, N'Нобивак', dateadd(day, -20, '" + now + "'), dateadd(day, 80, '" + now +
         "')), (newid(), 'K1', " + Clinic() + ", 2, N'Рабизин', '20200101', '20210101')");
    vcl::TDialogScript script;
    auto w = Loaded();
    auto& f = *w->ImmunityFrame;
    EXPECT_EQ(f.rzStatus->Caption(), "АКТИВНЫЕ ВАКЦИНАЦИИ ИМЕЮТСЯ");
    EXPECT_EQ(f.rzStatus->Color(), clientcards::Tfr_history_immunitet::kActive);
    EXPECT_TRUE(f.rzBtnSeeVactins->Enabled());
    EXPECT_EQ(f.pbInf->Position(), 80);
    // 80 is the last value of the 61 to 80 band, so this is the colour the bar test expects for
    // it.
    EXPECT_EQ(f.pbInf->BarColor(), 16446505);
    // The second vaccination ended in 2021 and adds nothing, which leaves this bar at 0 in the
    // lowest band's colour.
    EXPECT_EQ(f.pbBesh->Position(), 0);
    EXPECT_EQ(f.pbBesh->BarColor(), 255);
    // the list of the card's vaccinations, newest first, without edit buttons
    int windows = 0;
    script.OnModal("", [&](vcl::TCustomForm& form) {
        ++windows;
        EXPECT_EQ(form.Caption(), "Список сделанных вакцин");
        clientcards::Tmkrt_ListVactinations* list = nullptr;
        for (int i = 0; i < form.ComponentCount() && !list; ++i)
            list = dynamic_cast<clientcards::Tmkrt_ListVactinations*>(form.Components(i));
        ASSERT_NE(list, nullptr);
        EXPECT_FALSE(list->RzToolButton1->Visible());
        auto& rows = *list->clLoadData;
        // The expired vaccination is listed too: the list covers what was given, not only what
        // still protects.
        ASSERT_EQ(rows.RecordCount(), 2);
        rows.First();
        EXPECT_EQ(rows.FieldByName("vactinname").AsString(), "Нобивак");
        EXPECT_EQ(list->DBGridEh1->Columns(4).TitleCaption(), "Предполагаемая дата ревакцинации");
        form.SetModalResult(vcl::mrCancel);
    });
    f.rzBtnSeeVactins->Click();
    // Exactly one window; this also proves that the checks in the handler ran.
    EXPECT_EQ(windows, 1);
    // another card without vaccinations
    auto other = Loaded("K2");
    EXPECT_EQ(other->ImmunityFrame->rzStatus->Caption(), "НЕТ АКТИВНЫХ ВАКЦИНАЦИЙ !!!");
    EXPECT_EQ(other->ImmunityFrame->rzStatus->Color(), clientcards::Tfr_history_immunitet::kNone);
    // a failing load shows its message and keeps the bars
    Exec("drop procedure dbo.pr_fn_list_sostoyanie_immuniteta");
    script.SetAcceptPlainMessages(true);
    // Taken just before the reload, so that exactly one new message can be demanded whatever the
    // script gathered earlier.
    const auto before = script.Texts().size();
    w->LoadINfoImmunitet();
    EXPECT_EQ(script.Texts().size(), before + 1);
    EXPECT_EQ(f.pbInf->Position(), 80);
}

} // namespace
