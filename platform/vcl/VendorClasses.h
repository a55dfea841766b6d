#pragma once
// The vendor-named classes that stored layouts and screens use, as thin subclasses of the model's
// controls: each keeps its own class name (layouts and code test it exactly), is created by that name
// from streams and carries the properties the layouts set. The data-aware editor family (Tcx...)
// reads "DataBinding.DataField", "DataBinding.DataSource", "Style.Color" (the control's colour) and
// "Properties.*"; the panel and button family (TRz...) its frame styles, visual style and gradient
// colours.

#include "vcl/Backgrounds.h"
#include "vcl/Buttons.h"
#include "vcl/CheckComboBox.h"
#include "vcl/ComCtrls.h"
#include "vcl/CurrencyEdit.h"
#include "vcl/DBCtrls.h"
#include "vcl/DBGridViews.h"
#include "vcl/DBNavigator.h"
#include "vcl/ExtCtrls.h"
#include "vcl/GroupBar.h"
#include "vcl/ImageComboBox.h"
#include "vcl/Spin.h"
#include "vcl/StdCtrls.h"
#include "vcl/TreeView.h"

namespace vcl {

// Frame and border styles of the panel family, in the order the stream names them.
enum TRzFrameStyle {
    rfsNone,
    rfsFlat,
    rfsFlatBold,
    rfsFlatRounded,
    rfsGroove,
    rfsBump,
    rfsLowered,
    rfsButtonDown,
    rfsRaised,
    rfsButtonUp,
    rfsStatus,
    rfsPopup
};
enum TRzVisualStyle { rvsClassic, rvsWinXP, rvsGradient };
enum TRzGradientColorStyle { rgcsSystem, rgcsMSOffice, rgcsCustom };

// The look of the panel family.
class TRzStyle {
public:
    TRzFrameStyle BorderOuter() const { return borderOuter_; }
    void SetBorderOuter(TRzFrameStyle v) { borderOuter_ = v; }
    TRzFrameStyle BorderInner() const { return borderInner_; }
    void SetBorderInner(TRzFrameStyle v) { borderInner_ = v; }
    TRzFrameStyle FrameStyle() const { return frameStyle_; }
    void SetFrameStyle(TRzFrameStyle v) { frameStyle_ = v; }
    bool FrameVisible() const { return frameVisible_; }
    void SetFrameVisible(bool v) { frameVisible_ = v; }
    TColor FrameColor() const { return frameColor_; }
    void SetFrameColor(TColor v) { frameColor_ = v; }
    TRzVisualStyle VisualStyle() const { return visualStyle_; }
    void SetVisualStyle(TRzVisualStyle v) { visualStyle_ = v; }
    TRzGradientColorStyle GradientColorStyle() const { return gradientStyle_; }
    void SetGradientColorStyle(TRzGradientColorStyle v) { gradientStyle_ = v; }
    TColor GradientColorStart() const { return gradientStart_; }
    void SetGradientColorStart(TColor v) { gradientStart_ = v; }
    TColor GradientColorStop() const { return gradientStop_; }
    void SetGradientColorStop(TColor v) { gradientStop_ = v; }
    bool HotTrack() const { return hotTrack_; }
    void SetHotTrack(bool v) { hotTrack_ = v; }

protected:
    TRzFrameStyle borderOuter_ = rfsNone;
    TRzFrameStyle borderInner_ = rfsNone;
    TRzFrameStyle frameStyle_ = rfsFlat;
    bool frameVisible_ = false;
    TColor frameColor_ = clBtnShadow;
    TRzVisualStyle visualStyle_ = rvsWinXP;
    TRzGradientColorStyle gradientStyle_ = rgcsSystem;
    TColor gradientStart_ = clWhite;
    TColor gradientStop_ = clBtnFace;
    bool hotTrack_ = false;
};

#define CORVALT_VENDOR_CLASS(Name, Base)                                                                     \
    class Name : public Base {                                                                               \
    public:                                                                                                  \
        explicit Name(TComponent* AOwner) : Base(AOwner) {}                                                  \
    };
#define CORVALT_RZ_CLASS(Name, Base)                                                                         \
    class Name : public Base, public TRzStyle {                                                              \
    public:                                                                                                  \
        explicit Name(TComponent* AOwner) : Base(AOwner) {}                                                  \
    };

// data-aware editors and their unbound twins
CORVALT_VENDOR_CLASS(TcxDBTextEdit, TDBEdit)
CORVALT_VENDOR_CLASS(TcxDBMemo, TDBMemo)
CORVALT_VENDOR_CLASS(TcxDBCalcEdit, TDBCurrencyEdit)
CORVALT_VENDOR_CLASS(TcxDBCurrencyEdit, TDBCurrencyEdit)
CORVALT_VENDOR_CLASS(TcxDBSpinEdit, TDBCurrencyEdit)
CORVALT_VENDOR_CLASS(TcxDBDateEdit, TDBDateTimeEdit)
CORVALT_VENDOR_CLASS(TcxDBLookupComboBox, TDBLookupComboBox)
CORVALT_VENDOR_CLASS(TcxDBComboBox, TDBComboBox)
CORVALT_VENDOR_CLASS(TcxDBCheckBox, TDBCheckBox)
CORVALT_VENDOR_CLASS(TcxDBLabel, TDBText)
CORVALT_VENDOR_CLASS(TcxDBImage, TDBImage)
CORVALT_VENDOR_CLASS(TcxDBVerticalGrid, TDBVerticalGrid)
CORVALT_VENDOR_CLASS(TcxVerticalGrid, TDBVerticalGrid)
CORVALT_VENDOR_CLASS(TcxTextEdit, TEdit)
CORVALT_VENDOR_CLASS(TcxMemo, TMemo)
CORVALT_VENDOR_CLASS(TcxCalcEdit, TCurrencyEdit)
CORVALT_VENDOR_CLASS(TcxCurrencyEdit, TCurrencyEdit)
CORVALT_VENDOR_CLASS(TcxSpinEdit, TSpinEdit)
CORVALT_VENDOR_CLASS(TcxDateEdit, TDateTimePicker)
// the time editor: a picker of the time of day
class TcxTimeEdit : public TDateTimePicker {
public:
    explicit TcxTimeEdit(TComponent* AOwner) : TDateTimePicker(AOwner) { SetKind(dtkTime); }
};
CORVALT_VENDOR_CLASS(TcxCheckComboBox, TCheckComboBox)
CORVALT_VENDOR_CLASS(TcxComboBox, TComboBox)
CORVALT_VENDOR_CLASS(TcxCheckBox, TCheckBox)
CORVALT_VENDOR_CLASS(TcxLabel, TLabel)
CORVALT_VENDOR_CLASS(TcxImage, TImage)
CORVALT_VENDOR_CLASS(TcxImageComboBox, TImageComboBox)
CORVALT_VENDOR_CLASS(TcxDBNavigator, TDBNavigator)
// inner parts of the editors that designer streams may name
CORVALT_VENDOR_CLASS(TcxCustomInnerTextEdit, TEdit)
CORVALT_VENDOR_CLASS(TcxCustomInnerMemo, TMemo)
CORVALT_VENDOR_CLASS(TcxCustomComboBoxInnerEdit, TEdit)
CORVALT_VENDOR_CLASS(TcxControlScrollBar, TCustomControl)
CORVALT_VENDOR_CLASS(TcxSizeGrip, TGraphicControl)

// the panel and button family
CORVALT_RZ_CLASS(TRzPanel, TPanel)
CORVALT_RZ_CLASS(TRzSizePanel, TSizePanel)
CORVALT_VENDOR_CLASS(TRzBackground, TGradientBackground)
CORVALT_RZ_CLASS(TRzGroupBox, TGroupBox)
// Raize's tool bar lays its buttons (and the labels and panels on it) out from the left in the order of
// their Left, each with its own size, a button widened to its caption
class TRzToolbar : public TToolBar, public TRzStyle {
public:
    explicit TRzToolbar(TComponent* AOwner) : TToolBar(AOwner) {}

protected:
    bool KeepsButtonSizes() const override { return true; }
};
// Raize's tool button draws its caption wherever it stands (on a tool bar or a panel), right of its image
class TRzToolButton : public TToolButton, public TRzStyle {
public:
    explicit TRzToolButton(TComponent* AOwner) : TToolButton(AOwner) {}

protected:
    bool CaptionShown() const override { return true; }
    bool CaptionBesideImage() const override { return true; }
};
CORVALT_RZ_CLASS(TRzButton, TButton)
CORVALT_RZ_CLASS(TRzBitBtn, TBitBtn)
CORVALT_RZ_CLASS(TRzLabel, TLabel)
CORVALT_RZ_CLASS(TRzEdit, TEdit)
CORVALT_RZ_CLASS(TRzPaintEdit, TEdit)
CORVALT_RZ_CLASS(TRzMemo, TMemo)
CORVALT_RZ_CLASS(TRzDBEdit, TDBEdit)
CORVALT_RZ_CLASS(TRzDBMemo, TDBMemo)
CORVALT_RZ_CLASS(TRzTreeView, TTreeView)
CORVALT_RZ_CLASS(TRzCheckList, TCheckListBox)
CORVALT_RZ_CLASS(TRzPageControl, TPageControl)
CORVALT_RZ_CLASS(TRzTabSheet, TTabSheet)
CORVALT_RZ_CLASS(TRzTabScroller, TCustomControl)

// The group bar whose groups are components (TRzGroup) with items as a collection (TRzGroupItem):
// screens walk their groups among the form's components, and the items are the senders of their
// clicks. A stream writes the groups inside the bar.
class TRzGroup;
class TRzGroupBar : public TGroupBar, public TRzStyle {
public:
    explicit TRzGroupBar(TComponent* AOwner) : TGroupBar(AOwner) {}
    void GetChildren(const std::function<void(TComponent*)>& proc, const TComponent* root) const override;
};

class TRzGroupItem : public TCollectionItem {
public:
    using TCollectionItem::TCollectionItem;
    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& v);
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int v);
    std::intptr_t Tag() const { return tag_; }
    void SetTag(std::intptr_t v);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool v);
    bool Visible() const { return visible_; }
    void SetVisible(bool v);
    TNotifyEvent OnClick; // Sender: the item

private:
    std::string caption_;
    int imageIndex_ = -1;
    std::intptr_t tag_ = 0;
    bool enabled_ = true;
    bool visible_ = true;
};

class TRzGroup : public TComponent {
public:
    explicit TRzGroup(TComponent* AOwner);
    ~TRzGroup() override;
    TRzGroupBar* GroupBar() const { return bar_.get(); }
    // Takes its place in the bar (leaving the former one).
    void SetGroupBar(TRzGroupBar* bar);
    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& v);
    bool Opened() const;
    void SetOpened(bool v);
    TCollection& Items() { return items_; }
    TRzGroupItem& AddItem(const std::string& caption, int imageIndex = -1, std::intptr_t tag = 0);
    // The bar's group it stands for (nullptr while in none).
    TGroupBarGroup* Group() const;

    void SetParentComponent(TComponent* parent) override;
    TComponent* GetParentComponent() const override { return bar_.get(); }

private:
    void Sync();
    TRef<TRzGroupBar> bar_;
    TGroupBarGroup* group_ = nullptr;
    std::string caption_;
    bool opened_ = true;
    TCollection items_;
};

#undef CORVALT_VENDOR_CLASS
#undef CORVALT_RZ_CLASS

// Registers the classes above (called with the standard classes).
void RegisterVendorClasses();

} // namespace vcl
