// The list frame's tool bar as a user sees it, in a list derived from the frame: every button it shows
// draws a picture or a caption, in a window and inside a pop-up panel, and the panels' close glyphs show.

#include "common/foundation/ButtonPictures.h"
#include "common/foundation/FormPanel.h"
#include "common/foundation/Tfr_mkCustomForm.h"
#include "common/frames/Tfr_listSystemModuls.h"

#include "textfit/TextFit.h"

#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Graphics.h"
#include "vcl/StockPictures.h"
#include "vcl/VendorClasses.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace {

// A list screen as the modules derive it.
class TPicturesList : public common::Tfr_listSystemModuls {
public:
    using common::Tfr_listSystemModuls::Tfr_listSystemModuls;
};

// Under the real fonts, with the product's button pictures.
class ListFramePicturesTest : public ::testing::Test {
protected:
    textfit::RealFonts fonts;
    void SetUp() override { common::InstallButtonPictures(); }
    void TearDown() override { vcl::InstallStockTable(nullptr); }

    static void ShowEveryButton(common::Tfr_listSystemModuls& list) {
        list.SetShowPeriod(true);
        list.SetShowExportButton(true);
        list.SetShowFilterButton(true);
        list.SetShowModSettings(true);
        list.SetShowPrintButton(true);
        list.RzToolButton5->SetVisible(true);
    }
};

TEST_F(ListFramePicturesTest, EveryToolButtonOfADerivedListShowsWhatItDoes) {
    vcl::TForm window(nullptr);
    auto* list = new TPicturesList(&window);
    ShowEveryButton(*list);
    window.Show();
    const auto report = textfit::CutCaptions(window);
    EXPECT_TRUE(report.blank.empty()) << textfit::Describe(report.blank);
    EXPECT_TRUE(report.cut.empty()) << textfit::Describe(report.cut);
    for (auto [button, hint] : {std::pair{list->RzToolButton1, "Новый"}, {list->RzToolButton2, "Редактировать"},
                                {list->RzToolButton3, "Удалить"}, {list->RzToolButton4, "Выбрать временной диапазон"},
                                {list->rztBtnExportXLS, "Выгрузка"}, {list->rzBtnFilter, "Фильтр"},
                                {list->rzRefreshBtn, "Обновить"}, {list->rzModSettings, "Настройки"},
                                {list->rzBtnPrintData, "Печать"}}) {
        EXPECT_EQ(button->Hint(), hint);
        EXPECT_TRUE(button->Caption().empty()) << hint;
        EXPECT_NE(vcl::StockPictureOf(*button, button->ImageIndex(), 16), nullptr) << hint;
    }
    EXPECT_EQ(list->RzToolButton5->Caption(), "Поиск");
    for (auto* glyph : {list->imgCloseEdit, list->imgCloseCalendar, list->imgCloseFilter, list->imgCloseProgress}) {
        auto* picture = glyph->Picture().Graphic();
        EXPECT_TRUE(picture && !picture->Empty()) << glyph->Name();
    }
}

// The list frame's pictures reach the classes derived from it, never a class that merely names a button
// alike; a derived class's own entry comes first.
TEST_F(ListFramePicturesTest, TheFramesPicturesGoOnlyToItsDerivedClasses) {
    vcl::TForm window(nullptr);
    new TPicturesList(&window);
    struct Case {
        const char* owner;
        const char* name;
        const char* icon;
    };
    for (const Case& c : {Case{"Tfr_listSystemModuls", "rzRefreshBtn", "view-refresh"},
                          Case{"TPicturesList", "rzRefreshBtn", "view-refresh"},
                          Case{"TPicturesList", "RzToolButton1", "document-new"},
                          Case{"TPicturesList", "btnOwn", ""},
                          Case{"TSomeOtherScreen", "RzToolButton1", ""},
                          Case{"Tfr_uslugiPriceWork", "RzToolButton1", "list-add"}})
        EXPECT_EQ(common::ButtonPictureOf({c.owner, c.name, -1}), c.icon) << c.owner << "." << c.name;
}

// A list inside a pop-up panel (the list takes the panel's chrome as its owner) shows its tool bar under
// the panel's caption strip, each button with its picture.
TEST_F(ListFramePicturesTest, AListInsideAPanelShowsItsToolBar) {
    vcl::TForm host(nullptr);
    host.SetBounds(0, 0, 900, 500);
    auto* panel = new common::TmkS_CustomFormPanel(&host);
    panel->SetPanelSize(800, 400);
    panel->SetCaption("Список");
    auto* list = new TPicturesList(panel->Form());
    list->SetAlign(vcl::alClient);
    host.Show();
    EXPECT_TRUE(list->RzToolbar1->Visible());
    EXPECT_EQ(list->RzToolbar1->Top(), 0);
    EXPECT_GT(list->Top(), 0); // below the caption strip
    EXPECT_LE(list->Top() + list->RzToolbar1->Height(), panel->Height());
    const auto report = textfit::CutCaptions(*panel);
    EXPECT_TRUE(report.blank.empty()) << textfit::Describe(report.blank);
}

} // namespace
