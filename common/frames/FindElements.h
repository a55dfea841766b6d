#pragma once
// The small elements of the double list panel: a captioned container (a caption strip across the top of
// a plain panel), a search box holding one labelled search editor, and the labelled date editor.

#include "common/foundation/Elements.h"

#include <string>

namespace vcl {
class TcxTextEdit;
class TcxDateEdit;
class TRzPanel;
} // namespace vcl

namespace common {

// A labelled text editor for search texts (kind 0, behaves like Tmks_Edit).
class Tmks_FindEdit : public Tmks_CustomEdit {
public:
    explicit Tmks_FindEdit(vcl::TWinControl* owner);
    vcl::TcxTextEdit* Edit() const;
};

// A labelled date editor, not data-aware (kind 1, no unit text).
class Tmks_Datetime : public Tmks_CustomEdit {
public:
    explicit Tmks_Datetime(vcl::TWinControl* owner);
    vcl::TcxDateEdit* DateEdit() const;
};

// A plain panel with a caption strip ("Заголовок панели", light grey on dark grey until set).
class Tmks_CaptionPanel : public vcl::TPanel {
public:
    explicit Tmks_CaptionPanel(vcl::TComponent* owner);
    ~Tmks_CaptionPanel() override;

    vcl::TRzPanel* CaptionBar() const { return captionBar_; }
    const std::string& Caption() const { return caption_; }
    vcl::TColor CaptionColor() const { return captionColor_; }
    vcl::TColor CaptionFontColor() const { return captionFontColor_; }
    // Each stores the value when it differs and then always gives it to the strip.
    void SetCaption(const std::string& text);
    void SetCaptionColor(vcl::TColor color);
    void SetCaptionFontColor(vcl::TColor color);

private:
    vcl::TRzPanel* captionBar_ = nullptr;
    std::string caption_;
    vcl::TColor captionColor_ = vcl::clBlack;
    vcl::TColor captionFontColor_ = vcl::clBlack;
};

// A plain panel with one search editor across its top ("Поиск:", editor at left 20, 300 wide).
class Tmks_FindPanel : public vcl::TPanel {
public:
    explicit Tmks_FindPanel(vcl::TComponent* owner);
    ~Tmks_FindPanel() override;
    Tmks_FindEdit* FindEdit() const { return findEdit_; }

private:
    Tmks_FindEdit* findEdit_ = nullptr;
};

} // namespace common
