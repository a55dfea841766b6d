/*
 * Checks how the caption panel, the search box and the labelled date editor look when nobody has
 * configured them, and how they react to setters, a key-up and centring. Every test puts its
 * controls on a form of its own, which owns them, so nothing made with new is deleted by hand. The
 * centring test changes the shared Screen object and therefore sets its size again at the end.
 */
#include "common/foundation/FormPanel.h"
#include "common/frames/FindElements.h"

#include "vcl/Forms.h"
#include "vcl/VendorClasses.h"

#include <gtest/gtest.h>

namespace {

using namespace common;

TEST(FindElements, ACaptionPanelNeverConfiguredShowsItsDefaults) {
    vcl::TForm form(nullptr);
    auto* panel = new Tmks_CaptionPanel(&form);
    panel->SetParent(&form);
    EXPECT_EQ(panel->BevelOuter(), vcl::bvNone);
    EXPECT_EQ(panel->BevelInner(), vcl::bvNone);
    EXPECT_EQ(panel->CaptionBar()->Parent(), panel);
    EXPECT_EQ(panel->CaptionBar()->Align(), vcl::alTop);
    EXPECT_FALSE(panel->CaptionBar()->ParentColor());
    EXPECT_EQ(panel->CaptionBar()->Caption(), "Заголовок панели");
    EXPECT_EQ(panel->CaptionBar()->Color(), vcl::RGB(65, 65, 65));
    EXPECT_EQ(panel->CaptionBar()->Font().Color(), vcl::RGB(183, 183, 183));
    EXPECT_EQ(panel->Caption(), "Заголовок панели");

    // the stored value is given to the strip again even when it does not differ
    panel->CaptionBar()->SetCaption("сбито");
    panel->CaptionBar()->SetColor(vcl::clRed);
    // The strip was changed behind the panel's back, so the panel still stores these very values.
    // A setter that returned early on an equal value would leave the red strip and the wrong text.
    panel->SetCaption("Заголовок панели");
    panel->SetCaptionColor(vcl::RGB(65, 65, 65));
    EXPECT_EQ(panel->CaptionBar()->Caption(), "Заголовок панели");
    EXPECT_EQ(panel->CaptionBar()->Color(), vcl::RGB(65, 65, 65));
    panel->SetCaption("Все услуги");
    panel->SetCaptionFontColor(vcl::clWhite);
    EXPECT_EQ(panel->CaptionBar()->Caption(), "Все услуги");
    EXPECT_EQ(panel->CaptionBar()->Font().Color(), vcl::clWhite);
}

TEST(FindElements, TheSearchBoxAndTheLabelledEditors) {
    vcl::TForm form(nullptr);
    form.SetBounds(0, 0, 600, 400);
    auto* box = new Tmks_FindPanel(&form);
    box->SetParent(&form);
    box->SetAlign(vcl::alClient);
    Tmks_FindEdit* find = box->FindEdit();
    EXPECT_EQ(find->Parent(), box);
    EXPECT_EQ(find->Align(), vcl::alTop);
    EXPECT_EQ(find->Caption(), "Поиск:");
    EXPECT_EQ(find->UnitText(), "");
    EXPECT_EQ(find->Editor()->Left(), 20);
    EXPECT_EQ(find->Editor()->Width(), 300);
    EXPECT_EQ(find->EditKind(), 0);
    EXPECT_STREQ(find->Edit()->ClassName().c_str(), "TcxTextEdit");
    form.Show();

    // key-up checks the value like the plain editor
    find->SetCheckRange(true);
    find->MinValue = 1;
    find->MaxValue = 10;
    find->Edit()->SetText("5");
    int key = vcl::VK_RETURN;
    // The handler is called directly. 5 lies within 1 to 10, so the editor must take InRangeColor.
    find->Edit()->OnKeyUp(find->Edit(), key, 0);
    EXPECT_EQ(find->Edit()->Color(), find->InRangeColor);

    auto* date = new Tmks_Datetime(&form);
    EXPECT_EQ(date->EditKind(), 1);
    EXPECT_EQ(date->UnitText(), "");
    EXPECT_STREQ(date->DateEdit()->ClassName().c_str(), "TcxDateEdit");
    EXPECT_EQ(date->Editor()->Parent(), date);
    EXPECT_GT(date->Editor()->Top(), date->CaptionLabel()->Top()); // below its caption
}

TEST(FindElements, AFormPanelCentresOnTheScreenInItsParentsCoordinates) {
    vcl::Screen->SetSize(1280, 1024, vcl::TRect{0, 0, 1280, 984});
    vcl::TForm form(nullptr);
    form.SetBounds(100, 50, 900, 700);
    auto* panel = new TmkS_CustomFormPanel(&form);
    panel->SetBounds(0, 0, 401, 301);
    panel->CenterOnScreen();
    // The whole screen counts, not the work area: height 984 would give a Top of 341. The form's
    // offset of 100, 50 does not enter the result.
    EXPECT_EQ(panel->Left(), 439); // (1280 - 401) / 2, truncated
    EXPECT_EQ(panel->Top(), 361);  // (1024 - 301) / 2
    // Screen outlives the test, so later tests must not meet the 1280 x 1024 size.
    vcl::Screen->SetSize(1920, 1080, vcl::TRect{0, 0, 1920, 1040});
}

} // namespace
