// The card's small windows read from their form files, under the real fonts: the dangers of an owner and
// of an animal with the choice of a danger, the bonus account with its entry window, the client's legal
// documents with the consent types, the history of an agreement and the termination window, the client's
// animals, the immunity state, the call centre's answers with their editor, the choice of a group of
// personal accounts and of a card of the client's group. Each shows its
// captions whole, its controls inside their parents and none over another; the panels that open over the
// tree or beside it show theirs whole too.

#include "modules/clientcards/card/Tfr_ClientAtten.h"
#include "modules/clientcards/card/Tfr_history_bonusov.h"
#include "modules/clientcards/card/Tfr_Privyska_another_group.h"
#include "modules/clientcards/card/Tfr_history_immunitet.h"
#include "modules/clientcards/card/Tfr_listHist_Dogovors.h"
#include "modules/clientcards/card/Tfr_listPetsSSee.h"
#include "modules/clientcards/card/Tfrkart_calls_comments.h"

#include "common/foundation/ButtonPictures.h"

#include "textfit/TextFit.h"

#include "vcl/Controls.h"
#include "vcl/Forms.h"
#include "vcl/StockPictures.h"
#include "vcl/VendorClasses.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using clientcards::Tfr_addop;
using clientcards::Tfr_ClientAtten;
using clientcards::Tfr_editorRastor;
using clientcards::Tfr_history_bonusov;
using clientcards::Tfr_inputEditBonus;
using clientcards::Tfr_listHist_Dogovors;
using clientcards::Tfr_listHistDopSoglash;
using clientcards::Tfr_history_immunitet;
using clientcards::Tfr_listPetsSSee;
using clientcards::Tfr_PetAtten;
using clientcards::Tfr_Privyska_Ambulator_another_group;
using clientcards::Tfr_Privyska_another_group;
using clientcards::Tfrkart_calls_comments;

std::string NameOf(const vcl::TControl& c) { return c.Name().empty() ? c.ClassName() : c.Name(); }

bool Inside(const vcl::TRect& inner, const vcl::TRect& outer) {
    return inner.Left >= outer.Left && inner.Top >= outer.Top && inner.Right <= outer.Right &&
           inner.Bottom <= outer.Bottom;
}

// Every shown control under parent stands inside its parent's client area and over no shown sibling;
// `floating` lies over its siblings by design.
void ExpectNoOverlaps(const vcl::TWinControl& parent, const vcl::TControl* floating) {
    std::vector<const vcl::TControl*> shown;
    for (int i = 0; i < parent.ControlCount(); ++i) {
        const auto* c = parent.Controls(i);
        if (!c->Visible()) continue;
        if (const auto* w = dynamic_cast<const vcl::TWinControl*>(c)) ExpectNoOverlaps(*w, floating);
        if (c != floating) shown.push_back(c);
    }
    for (size_t i = 0; i < shown.size(); ++i) {
        EXPECT_TRUE(Inside(shown[i]->BoundsRect(), parent.ClientRect()))
            << NameOf(*shown[i]) << " sticks out of " << NameOf(parent);
        for (size_t j = i + 1; j < shown.size(); ++j)
            EXPECT_TRUE(vcl::IntersectRect(shown[i]->BoundsRect(), shown[j]->BoundsRect()).IsEmpty())
                << NameOf(*shown[i]) << " and " << NameOf(*shown[j]) << " overlap on " << NameOf(parent);
    }
}

void ExpectWhole(const vcl::TControl& root) {
    const auto report = textfit::CutCaptions(root);
    EXPECT_TRUE(report.cut.empty()) << textfit::Describe(report.cut);
    EXPECT_TRUE(report.blank.empty()) << textfit::Describe(report.blank);
}

// A frame on its window as the command that opens it places it.
template <class Frame> vcl::TControl* Placed(vcl::TForm& form) {
    (new Frame(&form))->SetParent(&form);
    return nullptr;
}

// A frame on a window or panel that takes the frame's own size.
template <class Frame> vcl::TControl* Fitted(vcl::TForm& form) {
    auto* frame = new Frame(&form);
    frame->SetParent(&form);
    form.SetClientWidth(frame->Width());
    form.SetClientHeight(frame->Height());
    return nullptr;
}

class CardSmallFramesFitTest : public ::testing::Test {
protected:
    textfit::RealFonts fonts;
    void SetUp() override { common::InstallButtonPictures(); } // the program's pictures on its buttons
    void TearDown() override { vcl::InstallStockTable(nullptr); }
};

TEST_F(CardSmallFramesFitTest, EachWindowShowsItsCaptionsWholeAndNoControlOverAnother) {
    struct Case {
        const char* name;
        // makes the frame on the form; returns the panel that opens over it (null: none)
        std::function<vcl::TControl*(vcl::TForm&)> make;
    };
    const Case cases[] = {
        {"the owner's dangers", Placed<Tfr_ClientAtten>},
        {"the animal's dangers", Placed<Tfr_PetAtten>},
        {"the choice of a danger", Placed<Tfr_addop>},
        {"the bonus account",
         [](vcl::TForm& f) -> vcl::TControl* {
             auto* frame = new Tfr_history_bonusov(&f); // the informer's panel takes the frame's size
             frame->SetParent(&f);
             f.SetClientWidth(frame->Width());
             f.SetClientHeight(frame->Height());
             return nullptr;
         }},
        {"the bonus entry", Placed<Tfr_inputEditBonus>},
        {"the legal documents",
         [](vcl::TForm& f) -> vcl::TControl* { return (new Tfr_listHist_Dogovors(&f))->ConsentPanel; }},
        {"an agreement's history",
         [](vcl::TForm& f) -> vcl::TControl* { return (new Tfr_listHistDopSoglash(&f))->pnTypes; }},
        {"the termination", Placed<Tfr_editorRastor>},
        {"the client's animals", Placed<Tfr_listPetsSSee>},
        {"the immunity state", Fitted<Tfr_history_immunitet>},
        {"the call centre's answers",
         [](vcl::TForm& f) -> vcl::TControl* {
             Fitted<Tfrkart_calls_comments>(f);
             return dynamic_cast<Tfrkart_calls_comments*>(f.Controls(0))->pnEditor;
         }},
        {"a group of personal accounts", Fitted<Tfr_Privyska_another_group>},
        {"a card of the client's group", Fitted<Tfr_Privyska_Ambulator_another_group>},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto form = std::make_unique<vcl::TForm>(nullptr);
        vcl::TControl* panel = c.make(*form);
        form->Show();
        ExpectWhole(*form);
        ExpectNoOverlaps(*form, nullptr);
        if (!panel) continue;
        panel->SetVisible(true);
        ExpectWhole(*panel);
        ExpectNoOverlaps(*form, panel);
    }
}

// The agreement's tool bar keeps its commands in their order from the left under the real fonts (widened to
// their captions, they once swapped places).
TEST_F(CardSmallFramesFitTest, TheAgreementsToolBarKeepsItsCommandsInOrder) {
    vcl::TForm form(nullptr);
    auto* frame = new Tfr_listHistDopSoglash(&form);
    form.Show();
    const vcl::TControl* order[] = {frame->btnPrintAgreement, frame->btnNewConsent, frame->btnPrintConsent,
                                    frame->btnTerminate};
    for (size_t i = 1; i < std::size(order); ++i)
        EXPECT_LT(order[i - 1]->Left(), order[i]->Left()) << NameOf(*order[i - 1]) << " before " << NameOf(*order[i]);
}

} // namespace
