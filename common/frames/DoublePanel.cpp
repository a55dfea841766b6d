// The double list panel.

#include "common/frames/DoublePanel.h"

#include "common/foundation/Tfr_mkCustomForm.h"
#include "common/frames/FindElements.h"
#include "rtl/Exception.h"
#include "vcl/DataComponents.h"
#include "vcl/VendorClasses.h"

namespace common {

namespace {

// Swallows rtl::Exception alone; an exception of another type still reaches the caller. The
// caption setters run their panel update through it, so a text already stored stays stored when
// the update fails.
void Quietly(const std::function<void()>& step) {
    try {
        step();
    } catch (const rtl::Exception&) {
    }
}

// A frame style of the panel family as the nearest bevel of a plain panel.
vcl::TBevelCut BevelOf(vcl::TRzFrameStyle style) {
    // Styles without a case of their own count as raised, so a sunken style added to the family
    // needs its own case here.
    switch (style) {
    case vcl::rfsNone:
        return vcl::bvNone;
    case vcl::rfsLowered:
    case vcl::rfsButtonDown:
    case vcl::rfsGroove:
        return vcl::bvLowered;
    default:
        return vcl::bvRaised;
    }
}

// A half's caption panel, client-aligned in its parent, its strip with the model's outer border.
Tmks_CaptionPanel* MakeCaptionPanel(vcl::TComponent* owner, vcl::TWinControl* parent, const char* caption,
                                    vcl::TRzFrameStyle border) {
    auto* panel = new Tmks_CaptionPanel(owner);
    panel->SetParent(parent);
    panel->SetAlign(vcl::alClient);
    panel->SetCaption(caption);
    // The border goes to the strip, not to the panel around it. The strip can be used at once
    // because the panel's constructor creates it.
    panel->CaptionBar()->SetBorderOuter(border);
    return panel;
}

Tmks_FindPanel* MakeFindPanel(vcl::TComponent* owner, vcl::TWinControl* parent) {
    auto* panel = new Tmks_FindPanel(owner);
    panel->SetParent(parent);
    panel->SetAlign(vcl::alTop);
    return panel;
}

vcl::TRzButton* MakeButton(vcl::TComponent* owner, vcl::TWinControl* parent, int top, const char* caption,
                           std::function<void()> click) {
    auto* button = new vcl::TRzButton(owner);
    button->SetParent(parent);
    button->SetBounds(20, top, 75, 25);
    button->SetCaption(caption);
    // The callback is moved into the handler and lives as long as OnClick does; the sender is
    // dropped, since the caller's lambda already knows its target.
    button->OnClick = [click = std::move(click)](vcl::TObject*) { click(); };
    return button;
}

} // namespace

// Builds from the outside in, because each control needs its parent to exist already. The base
// class is constructed first, so Form() and its two model panels can be read here; they supply
// only border styles.
TmkS_CustomDoublePanel::TmkS_CustomDoublePanel(vcl::TWinControl* owner) : TmkS_CustomFormPanel(owner) {
    LeftSource = new vcl::TDataSourceComponent(this);
    RightSource = new vcl::TDataSourceComponent(this);
    const vcl::TRzPanel* etalon = Form()->rzEtalonPanel;
    const vcl::TRzPanel* etalon2 = Form()->rzEtalonPanel2;

    LeftSizePanel = new vcl::TRzSizePanel(this);
    LeftSizePanel->SetParent(Form());
    LeftSizePanel->SetAlign(vcl::alLeft);
    LeftSizePanel->SetWidth(350);

    LeftCaptionPanel = MakeCaptionPanel(this, LeftSizePanel, "Левая панель", etalon->BorderOuter());
    LeftFindPanel = MakeFindPanel(this, LeftCaptionPanel);

    RightArea = new vcl::TRzPanel(this);
    RightArea->SetParent(Form());
    // Client alignment gives this area whatever width the resizable left half leaves, so dragging
    // that half resizes the right one too.
    RightArea->SetAlign(vcl::alClient);
    RightArea->SetCaption("");
    RightArea->SetBorderOuter(etalon->BorderOuter());

    ButtonStrip = new vcl::TRzPanel(this);
    ButtonStrip->SetParent(RightArea);
    ButtonStrip->SetAlign(vcl::alLeft);
    ButtonStrip->SetWidth(120);
    ButtonStrip->SetCaption("");
    ButtonStrip->SetColor(vcl::RGB(209, 215, 220));
    ButtonStrip->SetBorderOuter(etalon2->BorderOuter());

    // The virtual call is made at click time, when the object is complete, so it reaches a
    // subclass's MoveToLeft although the button is bound in the base constructor.
    MoveLeftButton = MakeButton(this, ButtonStrip, 20, "<<", [this] { MoveToLeft(); });
    // Placed from the first button's actual bounds: top 20 plus height 25 plus a gap of 20 puts it
    // at 65.
    MoveRightButton = MakeButton(this, ButtonStrip, MoveLeftButton->Top() + MoveLeftButton->Height() + 20, ">>",
                                 [this] { MoveToRight(); });

    RightCaptionPanel = MakeCaptionPanel(this, RightArea, "Правая панель", etalon->BorderOuter());
    RightFindPanel = MakeFindPanel(this, RightCaptionPanel);

    // the find editors are plain panels: the second model panel's outer border as their outer bevel
    for (Tmks_FindPanel* find : {LeftFindPanel, RightFindPanel})
        find->FindEdit()->SetBevelOuter(BevelOf(etalon2->BorderOuter()));
}

// A child must go before its parent, for instance RightFindPanel before RightCaptionPanel and
// ButtonStrip before RightArea. A control added to the constructor needs a place in this list that
// keeps to that.
TmkS_CustomDoublePanel::~TmkS_CustomDoublePanel() {
    // in the order the halves were built, backwards; the buttons and the sources first
    for (vcl::TComponent* c : std::initializer_list<vcl::TComponent*>{
             LeftSource, RightSource, MoveLeftButton, MoveRightButton, RightFindPanel, RightCaptionPanel, ButtonStrip,
             RightArea, LeftFindPanel, LeftCaptionPanel, LeftSizePanel})
        delete c;
}

void TmkS_CustomDoublePanel::SetShowSearch(bool show) {
    showSearch_ = show;
    LeftFindPanel->SetVisible(show);
    RightFindPanel->SetVisible(show);
}

// caption1_ starts empty while the panel already shows its default title, so Caption1() returns an
// empty text until the first call. Passing an empty text then changes nothing in the field but
// still blanks the title, because the update does not depend on the comparison.
void TmkS_CustomDoublePanel::SetCaption1(const std::string& text) {
    if (text != caption1_) caption1_ = text;
    Quietly([&] { LeftCaptionPanel->SetCaption(caption1_); });
}

// Works like SetCaption1 for the right half: Caption2() reports the text asked for, even when the
// panel raised an rtl::Exception on taking it.
void TmkS_CustomDoublePanel::SetCaption2(const std::string& text) {
    if (text != caption2_) caption2_ = text;
    Quietly([&] { RightCaptionPanel->SetCaption(caption2_); });
}

} // namespace common
