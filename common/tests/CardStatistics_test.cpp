// The statistics screens of cards over the real server: species and breeds from the work tables that
// KVOPREPSTAT prepares (dead animals counted apart, the breed without a name and the species without
// one reached through "IS NULL"), the card list of a breed, the age groups of the living animals with a
// group name that holds a quote, and their card list opening the card with "R003".
#include "common/statistics/CardStatistics.h"
#include "common/tests/ExecutorFixture.h"

#include "com/Dispatch.h"
#include "data/TClientDataSet.h"
#include "rtl/DateTime.h"
#include "vcl/DBGridEh.h"
#include "vcl/DBGridViews.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using common::testing::ExecutorTest;

class CardStatisticsTest : public ExecutorTest {
protected:
    vcl::TPanel panel{nullptr};

    void SetUp() override {
        ExecutorTest::SetUp();
        panel.SetBounds(0, 0, 800, 600);
        Exec("insert into dbo.xum_sp_Pets_vid (Id_vid, Vid_name) values (901, N'Кошка'), (902, N'Собака')");
        Exec("insert into dbo.poroda (IDP, ID_Vid, Poroda_Name) values (9010, 901, N'Сиамская'), (9020, 902, N'Такса')");
        Exec("insert into dbo.Clients (ID_Client, FAMIL) values ('C1', N'Иванов И.И.')");
        Exec("insert into dbo.SP_SOSTVOSRAST (NAMEVOSRAST, MONTH_FROM, MONTH_TO) values "
             "(N'Молодые', 0, 11), (N'Взрослые ''1-10''', 12, 10000)");
        // three cats (one dead, one without a breed), a dog, an animal of no species
        const rtl::TDateTime today = rtl::Date();
        const auto born = [&](int months) {
            return "'" + rtl::FormatDateTime("yyyymmdd", rtl::IncMonth(today, -months)) + "'";
        };
        Exec("insert into dbo.Pacients (IDKART, ID_Client, SHORTNAME, ID_Vid, IDP, ExLetal, DayRozhd) values "
             "('K1', 'C1', N'Мурка', 901, 9010, 0, " + born(30) + "), ('K2', 'C1', N'Барсик', 901, 9010, 1, " + born(40) +
             "), ('K3', 'C1', N'Пушок', 901, null, null, " + born(5) + "), ('K4', 'C1', N'Рекс', 902, 9020, 0, " +
             born(50) + "), ('K5', 'C1', N'Кто-то', null, null, null, " + born(60) + ")");
    }
    void Prepare() { connection.AppServer()->Call("KVOPREPSTAT", {rtl::Variant(1)}); }
    // The data rows of a level: texts joined by "|".
    static std::vector<std::string> Level(vcl::TDBMasterDetailGrid& grid, int level) {
        grid.FullExpand();
        std::vector<std::string> out;
        for (int r = 0; r < grid.RowCount(); ++r) {
            const auto& row = grid.Rows(r);
            if (row.Kind != vcl::grkData || row.Level != level) continue;
            std::string s;
            for (std::size_t i = 0; i < row.Texts.size(); ++i) s += (i ? "|" : "") + row.Texts[i];
            out.push_back(s);
        }
        return out;
    }
    // A data row by its first text, under the top row of a first text when given.
    static int RowOf(vcl::TDBMasterDetailGrid& grid, int level, const std::string& first, const std::string& under = {}) {
        std::string top;
        for (int r = 0; r < grid.RowCount(); ++r) {
            const auto& row = grid.Rows(r);
            if (row.Kind != vcl::grkData) continue;
            if (row.Level == 0) top = row.Texts[0];
            if (row.Level == level && row.Texts[0] == first && (under.empty() || top == under)) return r;
        }
        return -1;
    }
    static void PressEnter(vcl::TWinControl& control) {
        int key = vcl::VK_RETURN;
        control.KeyDown(key, 0);
    }
};

TEST_F(CardStatisticsTest, SpeciesAndBreedsCountTheDeadApartAndDrillDownThroughIsNull) {
    Prepare();
    auto* frame = new common::Tfr_statvids(&panel);
    frame->RemoteServer = &connection;
    frame->LoadData();
    // species by name: living, dead, all; the animal of no species has a row of its own
    EXPECT_EQ(Level(*frame->Grid, 0), (std::vector<std::string>{"|1|0|1", "Кошка|2|1|3", "Собака|1|0|1"}));
    EXPECT_EQ(Level(*frame->Grid, 1),
              (std::vector<std::string>{"|1|0|1", "|1|0|1", "Сиамская|1|1|2", "Такса|1|0|1"}));

    // the cats without a breed: "IDP IS NULL", titled "не указана"
    vcl::TDialogScript script;
    std::string caption;
    std::vector<std::string> cards;
    script.OnModal("TForm", [&](vcl::TCustomForm& form) {
        caption = form.Caption();
        auto* list = dynamic_cast<common::Tfr_listcarts*>(form.Controls(0));
        ASSERT_TRUE(list);
        EXPECT_EQ(list->BreedFilter, "IDP IS NULL");
        EXPECT_EQ(list->SpeciesFilter, "ID_VID=901");
        for (list->clSeefry->First(); !list->clSeefry->Eof(); list->clSeefry->Next())
            cards.push_back(list->clSeefry->FieldByName("IDKART").AsString() + " " +
                            list->clSeefry->FieldByName("ClientIFO").AsString());
        form.SetModalResult(vcl::mrOk);
    });
    frame->Grid->SetFocusedRow(RowOf(*frame->Grid, 1, "", "Кошка"));
    PressEnter(*frame->Grid);
    EXPECT_EQ(caption, "Список карточек животных породы: не указана");
    EXPECT_EQ(cards, (std::vector<std::string>{"K3 Иванов И.И."}));

    // the Siamese: both cards, the dead one too; Enter on a species row opens nothing
    cards.clear();
    script.OnModal("TForm", [&](vcl::TCustomForm& form) {
        caption = form.Caption();
        auto* list = dynamic_cast<common::Tfr_listcarts*>(form.Controls(0));
        for (list->clSeefry->First(); !list->clSeefry->Eof(); list->clSeefry->Next())
            cards.push_back(list->clSeefry->FieldByName("IDKART").AsString());
        form.SetModalResult(vcl::mrOk);
    });
    frame->Grid->SetFocusedRow(RowOf(*frame->Grid, 1, "Сиамская"));
    PressEnter(*frame->Grid);
    EXPECT_EQ(caption, "Список карточек животных породы: Сиамская");
    EXPECT_EQ(cards.size(), 2u);
    frame->Grid->SetFocusedRow(RowOf(*frame->Grid, 0, "Собака"));
    PressEnter(*frame->Grid);
    EXPECT_EQ(script.Problems(), "");
}

TEST_F(CardStatisticsTest, AgeGroupsLeaveTheDeadOutAndDrillDownWithAQuotedGroupName) {
    auto* frame = new common::Tfr_vosrastgr(&panel);
    frame->RemoteServer = &connection;
    frame->Login = "admin";
    frame->Password = "pw";
    frame->LoadData();
    EXPECT_EQ(Level(*frame->Grid, 0), (std::vector<std::string>{"Взрослые '1-10'|3", "Молодые|1"}));
    // the adults: a cat, a dog, and "---" for the animal of no species
    auto species = Level(*frame->Grid, 1);
    std::sort(species.begin(), species.end());
    EXPECT_EQ(species, (std::vector<std::string>{"---|1", "Кошка|1", "Кошка|1", "Собака|1"}));

    vcl::TDialogScript script;
    std::vector<std::string> cards;
    std::string caption;
    script.OnModal("TForm", [&](vcl::TCustomForm& form) {
        caption = form.Caption();
        auto* list = dynamic_cast<common::Tfr_listspt*>(form.Controls(0));
        ASSERT_TRUE(list);
        EXPECT_EQ(list->Login, "admin");
        for (list->clListspt->First(); !list->clListspt->Eof(); list->clListspt->Next())
            cards.push_back(list->clListspt->FieldByName("IDKArt").AsString());
        form.SetModalResult(vcl::mrOk);
    });
    // the breed row of the animal of no species in the quoted group
    int row = -1;
    frame->Grid->FullExpand();
    for (int r = 0; r < frame->Grid->RowCount(); ++r) {
        const auto& rw = frame->Grid->Rows(r);
        if (rw.Kind != vcl::grkData || rw.Level != 2) continue;
        frame->Grid->SetFocusedRow(r);
        if (frame->clBreeds->FieldByName("Id_Vid").IsNull()) row = r;
    }
    ASSERT_GE(row, 0);
    frame->Grid->SetFocusedRow(row);
    PressEnter(*frame->Grid);
    EXPECT_EQ(caption, "Список карточек");
    EXPECT_EQ(cards, (std::vector<std::string>{"K5"}));
    EXPECT_EQ(script.Problems(), "");
}

} // namespace
