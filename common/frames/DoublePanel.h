#pragma once
// The pop-up panel with two captioned halves and a button strip between them, for moving items between
// two lists: a resizable left half (LeftSizePanel, 350 wide) with its caption panel and search box, and
// the right area with the strip ("<<" above ">>") and the right caption panel with its search box, all
// inside the panel's chrome Form. Subclasses put their two list screens into the search boxes, set the
// captions, reload a list on Enter in its search editor and move the items in MoveToLeft/MoveToRight.

#include "common/foundation/FormPanel.h"

#include <string>

namespace vcl {
class TDataSourceComponent;
class TRzSizePanel;
class TRzPanel;
class TRzButton;
} // namespace vcl

namespace common {

class Tmks_CaptionPanel;
class Tmks_FindPanel;

class TmkS_CustomDoublePanel : public TmkS_CustomFormPanel {
public:
    explicit TmkS_CustomDoublePanel(vcl::TWinControl* owner);
    ~TmkS_CustomDoublePanel() override;

    vcl::TDataSourceComponent* LeftSource = nullptr;
    vcl::TDataSourceComponent* RightSource = nullptr;
    vcl::TRzSizePanel* LeftSizePanel = nullptr;
    Tmks_CaptionPanel* LeftCaptionPanel = nullptr;
    Tmks_FindPanel* LeftFindPanel = nullptr;
    vcl::TRzPanel* RightArea = nullptr;
    vcl::TRzPanel* ButtonStrip = nullptr;
    vcl::TRzButton* MoveLeftButton = nullptr;
    vcl::TRzButton* MoveRightButton = nullptr;
    Tmks_CaptionPanel* RightCaptionPanel = nullptr;
    Tmks_FindPanel* RightFindPanel = nullptr;

    const std::string& Caption1() const { return caption1_; }
    const std::string& Caption2() const { return caption2_; }
    // Stored when it differs, then always given to the left (right) caption panel.
    void SetCaption1(const std::string& text);
    void SetCaption2(const std::string& text);

    // The search strips of both halves shown or hidden, on every call (they are made shown); their editors
    // have no handler here: a subclass that shows them binds them.
    bool ShowSearch() const { return showSearch_; }
    void SetShowSearch(bool show);

    // Bound to "<<" and ">>"; empty here.
    virtual void MoveToLeft() {}
    virtual void MoveToRight() {}

private:
    std::string caption1_, caption2_;
    bool showSearch_ = true;
};

} // namespace common
