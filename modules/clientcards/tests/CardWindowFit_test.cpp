// The client card window under the real fonts with the product's button pictures: its captions show
// whole and its picture-only buttons show pictures, the window and the pop-up panels its header opens.
#include "CardWindowFixture.h"

#include "common/foundation/ButtonPictures.h"
#include "textfit/TextFit.h"

#include "modules/clientcards/card/TmkUniversalPanel.h"

#include "vcl/ExtCtrls.h"
#include "vcl/StockPictures.h"

#include <gtest/gtest.h>

namespace {

using clientcards::testing::CardWindowTest;

class CardWindowFitTest : public CardWindowTest {
protected:
    textfit::RealFonts fonts;
    void SetUp() override {
        CardWindowTest::SetUp();
        common::InstallButtonPictures();
    }
    void TearDown() override {
        CardWindowTest::TearDown();
        vcl::InstallStockTable(nullptr);
    }
};

TEST_F(CardWindowFitTest, TheWindowShowsItsCaptionsWholeAndEveryButtonAPictureOrACaption) {
    vcl::TDialogScript dialogs;
    auto w = Loaded();
    w->SetBounds(0, 0, 1280, 800);
    const auto report = textfit::CutCaptions(*w);
    EXPECT_TRUE(report.cut.empty()) << textfit::Describe(report.cut);
    EXPECT_TRUE(report.blank.empty()) << textfit::Describe(report.blank);
    // the pictures that open the floating panels, and the panels' close areas and icons
    for (auto* image : {w->imgOwner, w->imgGroupList, w->imgPetCards}) {
        EXPECT_NE(image->Picture().Graphic(), nullptr) << image->Name();
    }
    w->imgGroupList->Click();
    ASSERT_TRUE(w->rzGroupClientPanel->Visible());
    auto* strip = w->rzGroupClientPanel->CaptionFrame();
    for (auto* image : {strip->CloseImage, strip->IconImage}) {
        EXPECT_NE(image->Picture().Graphic(), nullptr) << image->Name();
    }
    const auto panel = textfit::CutCaptions(*w->rzGroupClientPanel);
    EXPECT_TRUE(panel.cut.empty()) << textfit::Describe(panel.cut);
    strip->CloseImage->Click();
    EXPECT_FALSE(w->rzGroupClientPanel->Visible()) << "the close picture hides the panel";
}

} // namespace
