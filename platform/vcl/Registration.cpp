// The published properties of the standard classes, registered once for streams and inspectors.
#include <mutex>
#include <type_traits>

#include "vcl/Buttons.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBCtrls.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/ImgList.h"
#include "vcl/Mask.h"
#include "vcl/Menus.h"
#include "vcl/Spin.h"
#include "vcl/StdCtrls.h"
#include "vcl/TypInfo.h"

namespace vcl {

namespace {

template <class T> T& As(TPersistent& o) {
    return static_cast<T&>(o);
}
template <class T> const T& As(const TPersistent& o) {
    return static_cast<const T&>(o);
}

template <class T> TComponentFactory Factory() {
    return [](TComponent* owner) -> TComponent* { return new T(owner); };
}

std::function<bool(const TPersistent&)> gNextIsInstance;

void Reg(const std::string& name, const std::string& parent, TComponentFactory create,
         std::vector<TPropInfo> props) {
    TClassInfo info;
    info.IsInstance = std::move(gNextIsInstance);
    gNextIsInstance = nullptr;
    info.Name = name;
    info.Parent = parent;
    info.Create = std::move(create);
    info.Properties = std::move(props);
    TClassRegistry::Instance().Register(std::move(info));
}

template <class T>
void RegT(const std::string& name, const std::string& parent, TComponentFactory create,
          std::vector<TPropInfo> props) {
    gNextIsInstance = [](const TPersistent& o) {
        if constexpr (std::is_base_of_v<T, TPersistent>)
            return true;
        else
            return dynamic_cast<const T*>(&o) != nullptr;
    };
    Reg(name, parent, std::move(create), std::move(props));
}

TPropInfo IdentInt(std::string name, std::vector<std::pair<std::string, int>> idents,
                   std::function<int(const TPersistent&)> get, std::function<void(TPersistent&, int)> set,
                   bool hasDef, int def) {
    TPropInfo p = IntProp(
        name, [get](const TPersistent& o) { return get(o); },
        [set](TPersistent& o, std::int64_t v) { set(o, static_cast<int>(v)); }, hasDef, def);
    p.Get = [get, idents](const TPersistent& o) {
        int v = get(o);
        for (auto& [n, val] : idents)
            if (val == v) return TValue::Ident(n);
        return TValue::Integer(v);
    };
    p.Set = [set, idents, name](TPersistent& o, const TValue& v) {
        if (v.Type == vaIdent) {
            for (auto& [n, val] : idents)
                if (SameText(n, v.Str)) return set(o, val);
            throw EReadError("Invalid property value " + v.Str + " of " + name);
        }
        set(o, static_cast<int>(v.AsInteger()));
    };
    p.Default = p.Get ? TValue{} : TValue{};
    if (hasDef) {
        p.Default = TValue::Integer(def);
        for (auto& [n, val] : idents)
            if (val == def) p.Default = TValue::Ident(n);
    }
    return p;
}

const std::vector<std::pair<std::string, int>>& CursorIdents() {
    static const std::vector<std::pair<std::string, int>> v = {{"crDefault", crDefault},
                                                               {"crNone", crNone},
                                                               {"crArrow", crArrow},
                                                               {"crCross", crCross},
                                                               {"crIBeam", crIBeam},
                                                               {"crSizeNESW", crSizeNESW},
                                                               {"crSizeNS", crSizeNS},
                                                               {"crSizeNWSE", crSizeNWSE},
                                                               {"crSizeWE", crSizeWE},
                                                               {"crUpArrow", crUpArrow},
                                                               {"crHourGlass", crHourGlass},
                                                               {"crDrag", crDrag},
                                                               {"crNoDrop", crNoDrop},
                                                               {"crHSplit", crHSplit},
                                                               {"crVSplit", crVSplit},
                                                               {"crSQLWait", crSQLWait},
                                                               {"crNo", crNo},
                                                               {"crAppStart", crAppStart},
                                                               {"crHelp", crHelp},
                                                               {"crHandPoint", crHandPoint},
                                                               {"crSizeAll", crSizeAll}};
    return v;
}

const std::vector<std::pair<std::string, int>>& CharsetIdents() {
    static const std::vector<std::pair<std::string, int>> v = {
        {"ANSI_CHARSET", 0},      {"DEFAULT_CHARSET", 1},      {"SYMBOL_CHARSET", 2},
        {"RUSSIAN_CHARSET", 204}, {"EASTEUROPE_CHARSET", 238}, {"OEM_CHARSET", 255}};
    return v;
}

std::vector<std::string> AlignNames() {
    return {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient", "alCustom"};
}
std::vector<std::string> BevelNames() {
    return {"bvNone", "bvLowered", "bvRaised", "bvSpace"};
}
std::vector<std::string> BorderNames() {
    return {"bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow", "bsSizeToolWin"};
}
std::vector<std::string> AlignmentNames() {
    return {"taLeftJustify", "taRightJustify", "taCenter"};
}

TPropInfo Caption() {
    return StrProp(
        "Caption", [](const TPersistent& o) { return As<TControl>(o).Caption(); },
        [](TPersistent& o, const std::string& v) { As<TControl>(o).SetCaption(v); });
}
TPropInfo TextProp() {
    return StrProp(
        "Text", [](const TPersistent& o) { return As<TControl>(o).Text(); },
        [](TPersistent& o, const std::string& v) { As<TControl>(o).SetText(v); });
}
TPropInfo ColorP(TColor def) {
    TPropInfo p = ColorProp(
        "Color", [](const TPersistent& o) { return As<TControl>(o).Color(); },
        [](TPersistent& o, TColor v) { As<TControl>(o).SetColor(v); }, true, def);
    p.Stored = [](const TPersistent& o) { return !As<TControl>(o).ParentColor(); };
    return p;
}
TPropInfo ParentColorP(bool def) {
    return BoolProp(
        "ParentColor", [](const TPersistent& o) { return As<TControl>(o).ParentColor(); },
        [](TPersistent& o, bool v) { As<TControl>(o).SetParentColor(v); }, def);
}
TPropInfo AutoSizeP(bool def) {
    return BoolProp(
        "AutoSize", [](const TPersistent& o) { return As<TControl>(o).AutoSize(); },
        [](TPersistent& o, bool v) { As<TControl>(o).SetAutoSize(v); }, def);
}
TPropInfo TabStopP(bool def) {
    return BoolProp(
        "TabStop", [](const TPersistent& o) { return As<TWinControl>(o).TabStop(); },
        [](TPersistent& o, bool v) { As<TWinControl>(o).SetTabStop(v); }, def);
}
TPropInfo ImagesP(std::function<TComponent*(const TPersistent&)> get,
                  std::function<void(TPersistent&, TComponent*)> set) {
    return ComponentProp("Images", std::move(get), std::move(set));
}

// A property that streams of the class library carry but the model has no use for: read and
// dropped, never written.
TPropInfo Ignored(std::string name) {
    TPropInfo p;
    p.Name = std::move(name);
    p.Kind = TPropKind::Integer;
    p.Get = [](const TPersistent&) { return TValue{}; };
    p.Set = [](TPersistent&, const TValue&) {};
    return p;
}

void AddIgnored(const char* className, std::initializer_list<const char*> names) {
    std::vector<TPropInfo> props;
    for (const char* n : names)
        props.push_back(Ignored(n));
    TClassRegistry::Instance().AddProperties(className, std::move(props));
}

TPropInfo ClientSize(bool width) {
    TPropInfo p = IntProp(
        width ? "ClientWidth" : "ClientHeight",
        [width](const TPersistent& o) {
            return width ? As<TControl>(o).ClientWidth() : As<TControl>(o).ClientHeight();
        },
        [width](TPersistent& o, std::int64_t v) {
            if (width)
                As<TControl>(o).SetClientWidth(static_cast<int>(v));
            else
                As<TControl>(o).SetClientHeight(static_cast<int>(v));
        });
    p.Stored = [](const TPersistent&) { return false; };
    return p;
}

void RegisterDesignerLeftovers() {
    AddIgnored("TControl",
               {"ExplicitLeft", "ExplicitTop", "ExplicitWidth", "ExplicitHeight", "DesignSize",
                "ParentShowHint", "ParentBiDiMode", "BiDiMode", "DragCursor", "DragKind", "DragMode"});
    AddIgnored("TWinControl",
               {"Ctl3D", "ParentCtl3D", "ParentBackground", "DoubleBuffered", "ImeMode", "ImeName"});
    AddIgnored("TCustomForm", {"OldCreateOrder", "PixelsPerInch", "TextHeight"});
    TClassRegistry::Instance().AddProperties("TControl", {ClientSize(true), ClientSize(false)});
}

void RegisterAll() {
    RegT<TPersistent>("TPersistent", "", nullptr, {});
    RegT<TComponent>(
        "TComponent", "TPersistent", nullptr,
        {IntProp(
            "Tag", [](const TPersistent& o) { return static_cast<std::int64_t>(As<TComponent>(o).Tag()); },
            [](TPersistent& o, std::int64_t v) { As<TComponent>(o).SetTag(static_cast<std::intptr_t>(v)); },
            true, 0)});

    RegT<TFont>(
        "TFont", "TPersistent", nullptr,
        {IdentInt(
             "Charset", CharsetIdents(), [](const TPersistent& o) { return As<TFont>(o).Charset(); },
             [](TPersistent& o, int v) { As<TFont>(o).SetCharset(v); }, false, 1),
         ColorProp(
             "Color", [](const TPersistent& o) { return As<TFont>(o).Color(); },
             [](TPersistent& o, TColor v) { As<TFont>(o).SetColor(v); }, false, clWindowText),
         IntProp(
             "Height", [](const TPersistent& o) { return As<TFont>(o).Height(); },
             [](TPersistent& o, std::int64_t v) { As<TFont>(o).SetHeight(static_cast<int>(v)); }),
         StrProp(
             "Name", [](const TPersistent& o) { return As<TFont>(o).Name(); },
             [](TPersistent& o, const std::string& v) { As<TFont>(o).SetName(v); }, false),
         IntProp(
             "Orientation", [](const TPersistent& o) { return As<TFont>(o).Orientation(); },
             [](TPersistent& o, std::int64_t v) { As<TFont>(o).SetOrientation(static_cast<int>(v)); }, true,
             0),
         EnumProp(
             "Pitch", {"fpDefault", "fpVariable", "fpFixed"},
             [](const TPersistent& o) { return static_cast<int>(As<TFont>(o).Pitch()); },
             [](TPersistent& o, int v) { As<TFont>(o).SetPitch(static_cast<TFontPitch>(v)); }, true, 0),
         SetProp(
             "Style", {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"},
             [](const TPersistent& o) { return As<TFont>(o).Style(); },
             [](TPersistent& o, unsigned v) { As<TFont>(o).SetStyle(v); }, false, 0)});
    RegT<TSizeConstraints>(
        "TSizeConstraints", "TPersistent", nullptr,
        {IntProp(
             "MaxHeight", [](const TPersistent& o) { return As<TSizeConstraints>(o).MaxHeight(); },
             [](TPersistent& o, std::int64_t v) {
                 As<TSizeConstraints>(o).SetMaxHeight(static_cast<int>(v));
             },
             true, 0),
         IntProp(
             "MaxWidth", [](const TPersistent& o) { return As<TSizeConstraints>(o).MaxWidth(); },
             [](TPersistent& o, std::int64_t v) { As<TSizeConstraints>(o).SetMaxWidth(static_cast<int>(v)); },
             true, 0),
         IntProp(
             "MinHeight", [](const TPersistent& o) { return As<TSizeConstraints>(o).MinHeight(); },
             [](TPersistent& o, std::int64_t v) {
                 As<TSizeConstraints>(o).SetMinHeight(static_cast<int>(v));
             },
             true, 0),
         IntProp(
             "MinWidth", [](const TPersistent& o) { return As<TSizeConstraints>(o).MinWidth(); },
             [](TPersistent& o, std::int64_t v) { As<TSizeConstraints>(o).SetMinWidth(static_cast<int>(v)); },
             true, 0)});

    TPropInfo font =
        ClassProp("Font", [](TPersistent& o) -> TPersistent* { return &As<TControl>(o).Font(); });
    font.Stored = [](const TPersistent& o) { return !As<TControl>(o).ParentFont(); };
    RegT<TControl>(
        "TControl", "TComponent", nullptr,
        {IntProp(
             "Left", [](const TPersistent& o) { return As<TControl>(o).Left(); },
             [](TPersistent& o, std::int64_t v) { As<TControl>(o).SetLeft(static_cast<int>(v)); }),
         IntProp(
             "Top", [](const TPersistent& o) { return As<TControl>(o).Top(); },
             [](TPersistent& o, std::int64_t v) { As<TControl>(o).SetTop(static_cast<int>(v)); }),
         IntProp(
             "Width", [](const TPersistent& o) { return As<TControl>(o).Width(); },
             [](TPersistent& o, std::int64_t v) { As<TControl>(o).SetWidth(static_cast<int>(v)); }),
         IntProp(
             "Height", [](const TPersistent& o) { return As<TControl>(o).Height(); },
             [](TPersistent& o, std::int64_t v) { As<TControl>(o).SetHeight(static_cast<int>(v)); }),
         EnumProp(
             "Align", AlignNames(),
             [](const TPersistent& o) { return static_cast<int>(As<TControl>(o).Align()); },
             [](TPersistent& o, int v) { As<TControl>(o).SetAlign(static_cast<TAlign>(v)); }, true, alNone),
         SetProp(
             "Anchors", {"akLeft", "akTop", "akRight", "akBottom"},
             [](const TPersistent& o) { return As<TControl>(o).Anchors(); },
             [](TPersistent& o, unsigned v) { As<TControl>(o).SetAnchors(v); }, true, akLeft | akTop),
         AutoSizeP(false),
         ClassProp("Constraints",
                   [](TPersistent& o) -> TPersistent* { return &As<TControl>(o).Constraints(); }),
         IdentInt(
             "Cursor", CursorIdents(), [](const TPersistent& o) { return As<TControl>(o).Cursor(); },
             [](TPersistent& o, int v) { As<TControl>(o).SetCursor(v); }, true, crDefault),
         BoolProp(
             "Enabled", [](const TPersistent& o) { return As<TControl>(o).Enabled(); },
             [](TPersistent& o, bool v) { As<TControl>(o).SetEnabled(v); }, true),
         font,
         BoolProp(
             "ParentFont", [](const TPersistent& o) { return As<TControl>(o).ParentFont(); },
             [](TPersistent& o, bool v) { As<TControl>(o).SetParentFont(v); }, true),
         ParentColorP(false), ColorP(clBtnFace),
         StrProp(
             "Hint", [](const TPersistent& o) { return As<TControl>(o).Hint(); },
             [](TPersistent& o, const std::string& v) { As<TControl>(o).SetHint(v); }),
         BoolProp(
             "ShowHint", [](const TPersistent& o) { return As<TControl>(o).ShowHint(); },
             [](TPersistent& o, bool v) { As<TControl>(o).SetShowHint(v); }, false),
         ComponentProp(
             "PopupMenu", [](const TPersistent& o) -> TComponent* { return As<TControl>(o).PopupMenu(); },
             [](TPersistent& o, TComponent* c) {
                 As<TControl>(o).SetPopupMenu(dynamic_cast<TPopupMenu*>(c));
             }),
         BoolProp(
             "Visible", [](const TPersistent& o) { return As<TControl>(o).Visible(); },
             [](TPersistent& o, bool v) { As<TControl>(o).SetVisible(v); }, true)});
    TPropInfo tabOrder = IntProp(
        "TabOrder", [](const TPersistent& o) { return As<TWinControl>(o).TabOrder(); },
        [](TPersistent& o, std::int64_t v) { As<TWinControl>(o).SetTabOrder(static_cast<int>(v)); });
    tabOrder.Stored = [](const TPersistent& o) { return As<TWinControl>(o).Parent() != nullptr; };
    RegT<TWinControl>(
        "TWinControl", "TControl", nullptr,
        {tabOrder, TabStopP(false),
         IntProp(
             "BorderWidth", [](const TPersistent& o) { return As<TWinControl>(o).BorderWidth(); },
             [](TPersistent& o, std::int64_t v) { As<TWinControl>(o).SetBorderWidth(static_cast<int>(v)); },
             true, 0)});
    RegT<TGraphicControl>("TGraphicControl", "TControl", nullptr, {});
    RegT<TCustomControl>("TCustomControl", "TWinControl", nullptr, {});

    // forms and containers
    RegT<TScrollingWinControl>("TScrollingWinControl", "TWinControl", nullptr, {});
    RegT<TScrollBox>(
        "TScrollBox", "TScrollingWinControl", Factory<TScrollBox>(),
        {EnumProp(
             "BorderStyle", BorderNames(),
             [](const TPersistent& o) { return static_cast<int>(As<TScrollBox>(o).BorderStyle()); },
             [](TPersistent& o, int v) { As<TScrollBox>(o).SetBorderStyle(static_cast<TBorderStyle>(v)); },
             true, bsSingle),
         TabStopP(true)});
    RegT<TCustomForm>(
        "TCustomForm", "TScrollingWinControl", nullptr,
        {Caption(),
         EnumProp(
             "BorderStyle", BorderNames(),
             [](const TPersistent& o) { return static_cast<int>(As<TCustomForm>(o).BorderStyle()); },
             [](TPersistent& o, int v) { As<TCustomForm>(o).SetBorderStyle(static_cast<TBorderStyle>(v)); },
             true, bsSizeable),
         EnumProp(
             "FormStyle", {"fsNormal", "fsMDIChild", "fsMDIForm", "fsStayOnTop"},
             [](const TPersistent& o) { return static_cast<int>(As<TCustomForm>(o).FormStyle()); },
             [](TPersistent& o, int v) { As<TCustomForm>(o).SetFormStyle(static_cast<TFormStyle>(v)); }, true,
             fsNormal),
         EnumProp(
             "Position",
             {"poDesigned", "poDefault", "poDefaultPosOnly", "poDefaultSizeOnly", "poScreenCenter",
              "poDesktopCenter", "poMainFormCenter", "poOwnerFormCenter"},
             [](const TPersistent& o) { return static_cast<int>(As<TCustomForm>(o).Position()); },
             [](TPersistent& o, int v) { As<TCustomForm>(o).SetPosition(static_cast<TPosition>(v)); }, true,
             poDesigned),
         EnumProp(
             "WindowState", {"wsNormal", "wsMinimized", "wsMaximized"},
             [](const TPersistent& o) { return static_cast<int>(As<TCustomForm>(o).WindowState()); },
             [](TPersistent& o, int v) { As<TCustomForm>(o).SetWindowState(static_cast<TWindowState>(v)); },
             true, wsNormal),
         BoolProp(
             "AlphaBlend", [](const TPersistent& o) { return As<TCustomForm>(o).AlphaBlend(); },
             [](TPersistent& o, bool v) { As<TCustomForm>(o).SetAlphaBlend(v); }, false),
         IntProp(
             "AlphaBlendValue", [](const TPersistent& o) { return As<TCustomForm>(o).AlphaBlendValue(); },
             [](TPersistent& o, std::int64_t v) {
                 As<TCustomForm>(o).SetAlphaBlendValue(static_cast<int>(v));
             },
             true, 255),
         BoolProp(
             "KeyPreview", [](const TPersistent& o) { return As<TCustomForm>(o).KeyPreview(); },
             [](TPersistent& o, bool v) { As<TCustomForm>(o).SetKeyPreview(v); }, false),
         ComponentProp(
             "Menu", [](const TPersistent& o) -> TComponent* { return As<TCustomForm>(o).Menu(); },
             [](TPersistent& o, TComponent* c) { As<TCustomForm>(o).SetMenu(dynamic_cast<TMainMenu*>(c)); }),
         BoolProp(
             "Visible", [](const TPersistent& o) { return As<TControl>(o).Visible(); },
             [](TPersistent& o, bool v) { As<TControl>(o).SetVisible(v); }, false)});
    RegT<TForm>("TForm", "TCustomForm", Factory<TForm>(), {});
    RegT<TFrame>("TFrame", "TScrollingWinControl", Factory<TFrame>(), {ParentColorP(true), TabStopP(true)});

    // standard controls
    RegT<TCustomLabel>(
        "TCustomLabel", "TGraphicControl", nullptr,
        {Caption(), AutoSizeP(true), ParentColorP(true),
         EnumProp(
             "Alignment", AlignmentNames(),
             [](const TPersistent& o) { return static_cast<int>(As<TCustomLabel>(o).Alignment()); },
             [](TPersistent& o, int v) { As<TCustomLabel>(o).SetAlignment(static_cast<TAlignment>(v)); },
             true, taLeftJustify),
         EnumProp(
             "Layout", {"tlTop", "tlCenter", "tlBottom"},
             [](const TPersistent& o) { return static_cast<int>(As<TCustomLabel>(o).Layout()); },
             [](TPersistent& o, int v) { As<TCustomLabel>(o).SetLayout(static_cast<TTextLayout>(v)); }, true,
             tlTop),
         BoolProp(
             "WordWrap", [](const TPersistent& o) { return As<TCustomLabel>(o).WordWrap(); },
             [](TPersistent& o, bool v) { As<TCustomLabel>(o).SetWordWrap(v); }, false),
         BoolProp(
             "Transparent", [](const TPersistent& o) { return As<TControl>(o).Transparent(); },
             [](TPersistent& o, bool v) { As<TControl>(o).SetTransparent(v); }, false),
         BoolProp(
             "ShowAccelChar", [](const TPersistent& o) { return As<TCustomLabel>(o).ShowAccelChar(); },
             [](TPersistent& o, bool v) { As<TCustomLabel>(o).SetShowAccelChar(v); }, true),
         IntProp(
             "Angle", [](const TPersistent& o) { return As<TCustomLabel>(o).Angle(); },
             [](TPersistent& o, std::int64_t v) { As<TCustomLabel>(o).SetAngle(static_cast<int>(v)); }, true,
             0),
         ComponentProp(
             "FocusControl",
             [](const TPersistent& o) -> TComponent* { return As<TCustomLabel>(o).FocusControl(); },
             [](TPersistent& o, TComponent* c) {
                 As<TCustomLabel>(o).SetFocusControl(dynamic_cast<TWinControl*>(c));
             })});
    RegT<TLabel>("TLabel", "TCustomLabel", Factory<TLabel>(), {});
    RegT<TButtonControl>("TButtonControl", "TWinControl", nullptr, {TabStopP(true)});
    RegT<TButton>(
        "TButton", "TButtonControl", Factory<TButton>(),
        {Caption(),
         IntProp(
             "ModalResult", [](const TPersistent& o) { return As<TButton>(o).ModalResult(); },
             [](TPersistent& o, std::int64_t v) { As<TButton>(o).SetModalResult(static_cast<int>(v)); }, true,
             0),
         BoolProp(
             "Default", [](const TPersistent& o) { return As<TButton>(o).Default(); },
             [](TPersistent& o, bool v) { As<TButton>(o).SetDefault(v); }, false),
         BoolProp(
             "Cancel", [](const TPersistent& o) { return As<TButton>(o).Cancel(); },
             [](TPersistent& o, bool v) { As<TButton>(o).SetCancel(v); }, false),
         BoolProp(
             "WordWrap", [](const TPersistent& o) { return As<TButton>(o).WordWrap(); },
             [](TPersistent& o, bool v) { As<TButton>(o).SetWordWrap(v); }, false)});
    RegT<TBitBtn>(
        "TBitBtn", "TButton", Factory<TBitBtn>(),
        {EnumProp(
             "Kind",
             {"bkCustom", "bkOK", "bkCancel", "bkHelp", "bkYes", "bkNo", "bkClose", "bkAbort", "bkRetry",
              "bkIgnore", "bkAll"},
             [](const TPersistent& o) { return static_cast<int>(As<TBitBtn>(o).Kind()); },
             [](TPersistent& o, int v) { As<TBitBtn>(o).SetKind(static_cast<TBitBtnKind>(v)); }, true,
             bkCustom),
         IntProp(
             "NumGlyphs", [](const TPersistent& o) { return As<TBitBtn>(o).NumGlyphs(); },
             [](TPersistent& o, std::int64_t v) { As<TBitBtn>(o).SetNumGlyphs(static_cast<int>(v)); }, true,
             1),
         EnumProp(
             "Layout", {"blGlyphLeft", "blGlyphRight", "blGlyphTop", "blGlyphBottom"},
             [](const TPersistent& o) { return static_cast<int>(As<TBitBtn>(o).Layout()); },
             [](TPersistent& o, int v) { As<TBitBtn>(o).SetLayout(static_cast<TButtonLayout>(v)); }, true,
             blGlyphLeft),
         IntProp(
             "ImageIndex", [](const TPersistent& o) { return As<TBitBtn>(o).ImageIndex(); },
             [](TPersistent& o, std::int64_t v) { As<TBitBtn>(o).SetImageIndex(static_cast<int>(v)); }, true,
             -1),
         ImagesP([](const TPersistent& o) -> TComponent* { return As<TBitBtn>(o).Images(); },
                 [](TPersistent& o, TComponent* c) {
                     As<TBitBtn>(o).SetImages(dynamic_cast<TCustomImageList*>(c));
                 })});
    RegT<TSpeedButton>(
        "TSpeedButton", "TGraphicControl", Factory<TSpeedButton>(),
        {Caption(),
         IntProp(
             "GroupIndex", [](const TPersistent& o) { return As<TSpeedButton>(o).GroupIndex(); },
             [](TPersistent& o, std::int64_t v) { As<TSpeedButton>(o).SetGroupIndex(static_cast<int>(v)); },
             true, 0),
         BoolProp(
             "Down", [](const TPersistent& o) { return As<TSpeedButton>(o).Down(); },
             [](TPersistent& o, bool v) { As<TSpeedButton>(o).SetDown(v); }, false),
         BoolProp(
             "AllowAllUp", [](const TPersistent& o) { return As<TSpeedButton>(o).AllowAllUp(); },
             [](TPersistent& o, bool v) { As<TSpeedButton>(o).SetAllowAllUp(v); }, false),
         BoolProp(
             "Flat", [](const TPersistent& o) { return As<TSpeedButton>(o).Flat(); },
             [](TPersistent& o, bool v) { As<TSpeedButton>(o).SetFlat(v); }, false),
         IntProp(
             "ImageIndex", [](const TPersistent& o) { return As<TSpeedButton>(o).ImageIndex(); },
             [](TPersistent& o, std::int64_t v) { As<TSpeedButton>(o).SetImageIndex(static_cast<int>(v)); },
             true, -1),
         ImagesP([](const TPersistent& o) -> TComponent* { return As<TSpeedButton>(o).Images(); },
                 [](TPersistent& o, TComponent* c) {
                     As<TSpeedButton>(o).SetImages(dynamic_cast<TCustomImageList*>(c));
                 })});
    RegT<TCustomCheckBox>(
        "TCustomCheckBox", "TButtonControl", nullptr,
        {Caption(),
         EnumProp(
             "State", {"cbUnchecked", "cbChecked", "cbGrayed"},
             [](const TPersistent& o) { return static_cast<int>(As<TCustomCheckBox>(o).State()); },
             [](TPersistent& o, int v) { As<TCustomCheckBox>(o).SetState(static_cast<TCheckBoxState>(v)); },
             true, cbUnchecked),
         BoolProp(
             "AllowGrayed", [](const TPersistent& o) { return As<TCustomCheckBox>(o).AllowGrayed(); },
             [](TPersistent& o, bool v) { As<TCustomCheckBox>(o).SetAllowGrayed(v); }, false)});
    RegT<TCheckBox>("TCheckBox", "TCustomCheckBox", Factory<TCheckBox>(), {});
    RegT<TRadioButton>(
        "TRadioButton", "TButtonControl", Factory<TRadioButton>(),
        {Caption(), BoolProp(
                        "Checked", [](const TPersistent& o) { return As<TRadioButton>(o).Checked(); },
                        [](TPersistent& o, bool v) { As<TRadioButton>(o).SetChecked(v); }, false)});
    RegT<TCustomGroupBox>("TCustomGroupBox", "TWinControl", nullptr, {Caption()});
    RegT<TGroupBox>("TGroupBox", "TCustomGroupBox", Factory<TGroupBox>(), {});
    RegT<TCustomEdit>(
        "TCustomEdit", "TWinControl", nullptr,
        {TextProp(), ColorP(clWindow), TabStopP(true),
         IntProp(
             "MaxLength", [](const TPersistent& o) { return As<TCustomEdit>(o).MaxLength(); },
             [](TPersistent& o, std::int64_t v) { As<TCustomEdit>(o).SetMaxLength(static_cast<int>(v)); },
             true, 0),
         StrProp(
             "PasswordChar", [](const TPersistent& o) { return As<TCustomEdit>(o).PasswordChar(); },
             [](TPersistent& o, const std::string& v) {
                 As<TCustomEdit>(o).SetPasswordChar(v == "#0" ? std::string() : v);
             }),
         BoolProp(
             "ReadOnly", [](const TPersistent& o) { return As<TCustomEdit>(o).ReadOnly(); },
             [](TPersistent& o, bool v) { As<TCustomEdit>(o).SetReadOnly(v); }, false),
         EnumProp(
             "CharCase", {"ecNormal", "ecUpperCase", "ecLowerCase"},
             [](const TPersistent& o) { return static_cast<int>(As<TCustomEdit>(o).CharCase()); },
             [](TPersistent& o, int v) { As<TCustomEdit>(o).SetCharCase(static_cast<TEditCharCase>(v)); },
             true, ecNormal),
         EnumProp(
             "BorderStyle", {"bsNone", "bsSingle"},
             [](const TPersistent& o) { return static_cast<int>(As<TCustomEdit>(o).BorderStyle()); },
             [](TPersistent& o, int v) { As<TCustomEdit>(o).SetBorderStyle(static_cast<TBorderStyle>(v)); },
             true, bsSingle)});
    RegT<TEdit>("TEdit", "TCustomEdit", Factory<TEdit>(), {});
    RegT<TCustomMaskEdit>(
        "TCustomMaskEdit", "TCustomEdit", nullptr,
        {StrProp(
             "EditMask", [](const TPersistent& o) { return As<TCustomMaskEdit>(o).EditMask(); },
             [](TPersistent& o, const std::string& v) { As<TCustomMaskEdit>(o).SetEditMask(v); }),
         TextProp()});
    RegT<TMaskEdit>("TMaskEdit", "TCustomMaskEdit", Factory<TMaskEdit>(), {});
    RegT<TSpinEdit>(
        "TSpinEdit", "TCustomEdit", Factory<TSpinEdit>(),
        {IntProp(
             "MinValue", [](const TPersistent& o) { return As<TSpinEdit>(o).MinValue(); },
             [](TPersistent& o, std::int64_t v) { As<TSpinEdit>(o).SetMinValue(static_cast<int>(v)); }, true,
             0),
         IntProp(
             "MaxValue", [](const TPersistent& o) { return As<TSpinEdit>(o).MaxValue(); },
             [](TPersistent& o, std::int64_t v) { As<TSpinEdit>(o).SetMaxValue(static_cast<int>(v)); }, true,
             0),
         IntProp(
             "Increment", [](const TPersistent& o) { return As<TSpinEdit>(o).Increment(); },
             [](TPersistent& o, std::int64_t v) { As<TSpinEdit>(o).SetIncrement(static_cast<int>(v)); }, true,
             1),
         IntProp(
             "Value", [](const TPersistent& o) { return As<TSpinEdit>(o).Value(); },
             [](TPersistent& o, std::int64_t v) { As<TSpinEdit>(o).SetValue(static_cast<int>(v)); }, true,
             0)});
    TPropInfo memoText = TextProp();
    memoText.Stored = [](const TPersistent&) { return false; };
    RegT<TCustomMemo>(
        "TCustomMemo", "TCustomEdit", nullptr,
        {memoText,
         StringsProp(
             "Lines", [](const TPersistent& o) { return As<TCustomMemo>(o).Lines().ToVector(); },
             [](TPersistent& o, const std::vector<std::string>& v) { As<TCustomMemo>(o).SetLines(v); }),
         BoolProp(
             "WordWrap", [](const TPersistent& o) { return As<TCustomMemo>(o).WordWrap(); },
             [](TPersistent& o, bool v) { As<TCustomMemo>(o).SetWordWrap(v); }, true),
         EnumProp(
             "ScrollBars", {"ssNone", "ssHorizontal", "ssVertical", "ssBoth"},
             [](const TPersistent& o) { return static_cast<int>(As<TCustomMemo>(o).ScrollBars()); },
             [](TPersistent& o, int v) { As<TCustomMemo>(o).SetScrollBars(static_cast<TScrollStyle>(v)); },
             true, ssNone),
         BoolProp(
             "WantReturns", [](const TPersistent& o) { return As<TCustomMemo>(o).WantReturns(); },
             [](TPersistent& o, bool v) { As<TCustomMemo>(o).SetWantReturns(v); }, true)});
    RegT<TMemo>("TMemo", "TCustomMemo", Factory<TMemo>(), {});
    RegT<TRichEdit>("TRichEdit", "TCustomMemo", Factory<TRichEdit>(),
                    {BoolProp(
                        "PlainText", [](const TPersistent& o) { return As<TRichEdit>(o).PlainText(); },
                        [](TPersistent& o, bool v) { As<TRichEdit>(o).SetPlainText(v); }, false)});
    RegT<TCustomListControl>(
        "TCustomListControl", "TCustomControl", nullptr,
        {ColorP(clWindow), TabStopP(true),
         StringsProp(
             "Items", [](const TPersistent& o) { return As<TCustomListControl>(o).Items().ToVector(); },
             [](TPersistent& o, const std::vector<std::string>& v) {
                 As<TCustomListControl>(o).SetItems(v);
             }),
         IntProp(
             "ItemHeight", [](const TPersistent& o) { return As<TCustomListControl>(o).ItemHeight(); },
             [](TPersistent& o, std::int64_t v) {
                 As<TCustomListControl>(o).SetItemHeight(static_cast<int>(v));
             },
             true, 13),
         BoolProp(
             "Sorted", [](const TPersistent& o) { return As<TCustomListControl>(o).Sorted(); },
             [](TPersistent& o, bool v) { As<TCustomListControl>(o).SetSorted(v); }, false)});
    RegT<TCustomComboBox>(
        "TCustomComboBox", "TCustomListControl", nullptr,
        {EnumProp(
             "Style", {"csDropDown", "csSimple", "csDropDownList", "csOwnerDrawFixed", "csOwnerDrawVariable"},
             [](const TPersistent& o) { return static_cast<int>(As<TCustomComboBox>(o).Style()); },
             [](TPersistent& o, int v) { As<TCustomComboBox>(o).SetStyle(static_cast<TComboBoxStyle>(v)); },
             true, csDropDown),
         IntProp(
             "DropDownCount", [](const TPersistent& o) { return As<TCustomComboBox>(o).DropDownCount(); },
             [](TPersistent& o, std::int64_t v) {
                 As<TCustomComboBox>(o).SetDropDownCount(static_cast<int>(v));
             },
             true, 8),
         IntProp(
             "ItemIndex", [](const TPersistent& o) { return As<TCustomComboBox>(o).ItemIndex(); },
             [](TPersistent& o, std::int64_t v) { As<TCustomComboBox>(o).SetItemIndex(static_cast<int>(v)); },
             true, -1),
         TextProp()});
    RegT<TComboBox>("TComboBox", "TCustomComboBox", Factory<TComboBox>(), {});
    RegT<TCustomListBox>(
        "TCustomListBox", "TCustomListControl", nullptr,
        {EnumProp(
             "Style", {"lbStandard", "lbOwnerDrawFixed", "lbOwnerDrawVariable", "lbVirtual"},
             [](const TPersistent& o) { return static_cast<int>(As<TCustomListBox>(o).Style()); },
             [](TPersistent& o, int v) { As<TCustomListBox>(o).SetStyle(static_cast<TListBoxStyle>(v)); },
             true, lbStandard),
         BoolProp(
             "MultiSelect", [](const TPersistent& o) { return As<TCustomListBox>(o).MultiSelect(); },
             [](TPersistent& o, bool v) { As<TCustomListBox>(o).SetMultiSelect(v); }, false)});
    RegT<TListBox>("TListBox", "TCustomListBox", Factory<TListBox>(), {});
    RegT<TCheckListBox>(
        "TCheckListBox", "TCustomListBox", Factory<TCheckListBox>(),
        {BoolProp(
            "AllowGrayed", [](const TPersistent& o) { return As<TCheckListBox>(o).AllowGrayed(); },
            [](TPersistent& o, bool v) { As<TCheckListBox>(o).SetAllowGrayed(v); }, false)});

    // extra controls
    RegT<TCustomPanel>(
        "TCustomPanel", "TCustomControl", nullptr,
        {Caption(),
         EnumProp(
             "BevelInner", BevelNames(),
             [](const TPersistent& o) { return static_cast<int>(As<TCustomPanel>(o).BevelInner()); },
             [](TPersistent& o, int v) { As<TCustomPanel>(o).SetBevelInner(static_cast<TBevelCut>(v)); },
             true, bvNone),
         EnumProp(
             "BevelOuter", BevelNames(),
             [](const TPersistent& o) { return static_cast<int>(As<TCustomPanel>(o).BevelOuter()); },
             [](TPersistent& o, int v) { As<TCustomPanel>(o).SetBevelOuter(static_cast<TBevelCut>(v)); },
             true, bvRaised),
         IntProp(
             "BevelWidth", [](const TPersistent& o) { return As<TCustomPanel>(o).BevelWidth(); },
             [](TPersistent& o, std::int64_t v) { As<TCustomPanel>(o).SetBevelWidth(static_cast<int>(v)); },
             true, 1),
         EnumProp(
             "BorderStyle", {"bsNone", "bsSingle"},
             [](const TPersistent& o) { return static_cast<int>(As<TCustomPanel>(o).BorderStyle()); },
             [](TPersistent& o, int v) { As<TCustomPanel>(o).SetBorderStyle(static_cast<TBorderStyle>(v)); },
             true, bsNone),
         EnumProp(
             "Alignment", AlignmentNames(),
             [](const TPersistent& o) { return static_cast<int>(As<TCustomPanel>(o).Alignment()); },
             [](TPersistent& o, int v) { As<TCustomPanel>(o).SetAlignment(static_cast<TAlignment>(v)); },
             true, taCenter),
         BoolProp(
             "ShowCaption", [](const TPersistent& o) { return As<TCustomPanel>(o).ShowCaption(); },
             [](TPersistent& o, bool v) { As<TCustomPanel>(o).SetShowCaption(v); }, true)});
    RegT<TPanel>("TPanel", "TCustomPanel", Factory<TPanel>(), {});
    RegT<TBevel>(
        "TBevel", "TGraphicControl", Factory<TBevel>(),
        {EnumProp(
             "Shape",
             {"bsBox", "bsFrame", "bsTopLine", "bsBottomLine", "bsLeftLine", "bsRightLine", "bsSpacer"},
             [](const TPersistent& o) { return static_cast<int>(As<TBevel>(o).Shape()); },
             [](TPersistent& o, int v) { As<TBevel>(o).SetShape(static_cast<TBevelShape>(v)); }, true, bsBox),
         EnumProp(
             "Style", {"bsLowered", "bsRaised"},
             [](const TPersistent& o) { return static_cast<int>(As<TBevel>(o).Style()); },
             [](TPersistent& o, int v) { As<TBevel>(o).SetStyle(static_cast<TBevelStyle>(v)); }, true,
             bsLowered)});
    RegT<TShape>(
        "TShape", "TGraphicControl", Factory<TShape>(),
        {EnumProp(
            "Shape", {"stRectangle", "stSquare", "stRoundRect", "stRoundSquare", "stEllipse", "stCircle"},
            [](const TPersistent& o) { return static_cast<int>(As<TShape>(o).Shape()); },
            [](TPersistent& o, int v) { As<TShape>(o).SetShape(static_cast<TShapeType>(v)); }, true,
            stRectangle)});
    RegT<TSplitter>(
        "TSplitter", "TGraphicControl", Factory<TSplitter>(),
        {IntProp(
            "MinSize", [](const TPersistent& o) { return As<TSplitter>(o).MinSize(); },
            [](TPersistent& o, std::int64_t v) { As<TSplitter>(o).SetMinSize(static_cast<int>(v)); }, true,
            30)});
    RegT<TImage>("TImage", "TGraphicControl", Factory<TImage>(),
                 {BoolProp(
                      "Stretch", [](const TPersistent& o) { return As<TImage>(o).Stretch(); },
                      [](TPersistent& o, bool v) { As<TImage>(o).SetStretch(v); }, false),
                  BoolProp(
                      "Proportional", [](const TPersistent& o) { return As<TImage>(o).Proportional(); },
                      [](TPersistent& o, bool v) { As<TImage>(o).SetProportional(v); }, false),
                  BoolProp(
                      "Center", [](const TPersistent& o) { return As<TImage>(o).Center(); },
                      [](TPersistent& o, bool v) { As<TImage>(o).SetCenter(v); }, false),
                  BoolProp(
                      "Transparent", [](const TPersistent& o) { return As<TControl>(o).Transparent(); },
                      [](TPersistent& o, bool v) { As<TControl>(o).SetTransparent(v); }, false)});
    RegT<TPaintBox>("TPaintBox", "TGraphicControl", Factory<TPaintBox>(), {});
    RegT<TCustomRadioGroup>(
        "TCustomRadioGroup", "TCustomGroupBox", nullptr,
        {StringsProp(
             "Items", [](const TPersistent& o) { return As<TCustomRadioGroup>(o).Items().ToVector(); },
             [](TPersistent& o, const std::vector<std::string>& v) { As<TCustomRadioGroup>(o).SetItems(v); }),
         IntProp(
             "ItemIndex", [](const TPersistent& o) { return As<TCustomRadioGroup>(o).ItemIndex(); },
             [](TPersistent& o, std::int64_t v) {
                 As<TCustomRadioGroup>(o).SetItemIndex(static_cast<int>(v));
             },
             true, -1),
         IntProp(
             "Columns", [](const TPersistent& o) { return As<TCustomRadioGroup>(o).Columns(); },
             [](TPersistent& o, std::int64_t v) { As<TCustomRadioGroup>(o).SetColumns(static_cast<int>(v)); },
             true, 1)});
    RegT<TRadioGroup>("TRadioGroup", "TCustomRadioGroup", Factory<TRadioGroup>(), {});
    RegT<TTimer>(
        "TTimer", "TComponent", Factory<TTimer>(),
        {BoolProp(
             "Enabled", [](const TPersistent& o) { return As<TTimer>(o).Enabled(); },
             [](TPersistent& o, bool v) { As<TTimer>(o).SetEnabled(v); }, true),
         IntProp(
             "Interval", [](const TPersistent& o) { return As<TTimer>(o).Interval(); },
             [](TPersistent& o, std::int64_t v) { As<TTimer>(o).SetInterval(static_cast<std::uint32_t>(v)); },
             true, 1000)});

    // common controls
    RegT<TCustomTabControl>(
        "TCustomTabControl", "TCustomControl", nullptr,
        {EnumProp(
             "TabPosition", {"tpTop", "tpBottom", "tpLeft", "tpRight"},
             [](const TPersistent& o) { return static_cast<int>(As<TCustomTabControl>(o).TabPosition()); },
             [](TPersistent& o, int v) {
                 As<TCustomTabControl>(o).SetTabPosition(static_cast<TTabPosition>(v));
             },
             true, tpTop),
         ImagesP([](const TPersistent& o) -> TComponent* { return As<TCustomTabControl>(o).Images(); },
                 [](TPersistent& o, TComponent* c) {
                     As<TCustomTabControl>(o).SetImages(dynamic_cast<TCustomImageList*>(c));
                 }),
         TabStopP(true)});
    RegT<TTabControl>(
        "TTabControl", "TCustomTabControl", Factory<TTabControl>(),
        {StringsProp(
             "Tabs",
             [](const TPersistent& o) {
                 return const_cast<TTabControl&>(As<TTabControl>(o)).Tabs().ToVector();
             },
             [](TPersistent& o, const std::vector<std::string>& v) { As<TTabControl>(o).SetTabs(v); }),
         IntProp(
             "TabIndex", [](const TPersistent& o) { return As<TTabControl>(o).TabIndex(); },
             [](TPersistent& o, std::int64_t v) { As<TTabControl>(o).SetTabIndex(static_cast<int>(v)); },
             true, -1)});
    RegT<TPageControl>(
        "TPageControl", "TCustomTabControl", Factory<TPageControl>(),
        {ComponentProp(
            "ActivePage",
            [](const TPersistent& o) -> TComponent* { return As<TPageControl>(o).ActivePage(); },
            [](TPersistent& o, TComponent* c) {
                if (auto* t = dynamic_cast<TTabSheet*>(c)) As<TPageControl>(o).SetActivePage(t);
            })});
    TPropInfo sheetVisible = BoolProp(
        "Visible", [](const TPersistent&) { return true; }, [](TPersistent&, bool) {}, true);
    RegT<TTabSheet>(
        "TTabSheet", "TWinControl", Factory<TTabSheet>(),
        {Caption(), sheetVisible,
         EnumProp(
             "Align", AlignNames(),
             [](const TPersistent& o) { return static_cast<int>(As<TControl>(o).Align()); },
             [](TPersistent& o, int v) { As<TControl>(o).SetAlign(static_cast<TAlign>(v)); }, true, alClient),
         BoolProp(
             "TabVisible", [](const TPersistent& o) { return As<TTabSheet>(o).TabVisible(); },
             [](TPersistent& o, bool v) { As<TTabSheet>(o).SetTabVisible(v); }, true),
         IntProp(
             "ImageIndex", [](const TPersistent& o) { return As<TTabSheet>(o).ImageIndex(); },
             [](TPersistent& o, std::int64_t v) { As<TTabSheet>(o).SetImageIndex(static_cast<int>(v)); },
             true, -1)});
    RegT<TStatusPanel>(
        "TStatusPanel", "TPersistent", nullptr,
        {StrProp(
             "Text", [](const TPersistent& o) { return As<TStatusPanel>(o).Text(); },
             [](TPersistent& o, const std::string& v) { As<TStatusPanel>(o).SetText(v); }),
         IntProp(
             "Width", [](const TPersistent& o) { return As<TStatusPanel>(o).Width(); },
             [](TPersistent& o, std::int64_t v) { As<TStatusPanel>(o).SetWidth(static_cast<int>(v)); }),
         EnumProp(
             "Style", {"psText", "psOwnerDraw"},
             [](const TPersistent& o) { return static_cast<int>(As<TStatusPanel>(o).Style()); },
             [](TPersistent& o, int v) { As<TStatusPanel>(o).SetStyle(static_cast<TStatusPanelStyle>(v)); },
             true, psText),
         EnumProp(
             "Bevel", {"pbNone", "pbLowered", "pbRaised"},
             [](const TPersistent& o) { return static_cast<int>(As<TStatusPanel>(o).Bevel()); },
             [](TPersistent& o, int v) { As<TStatusPanel>(o).SetBevel(static_cast<TStatusPanelBevel>(v)); },
             true, pbLowered),
         EnumProp(
             "Alignment", AlignmentNames(),
             [](const TPersistent& o) { return static_cast<int>(As<TStatusPanel>(o).Alignment()); },
             [](TPersistent& o, int v) { As<TStatusPanel>(o).SetAlignment(static_cast<TAlignment>(v)); },
             true, taLeftJustify)});
    RegT<TStatusBar>(
        "TStatusBar", "TCustomControl", Factory<TStatusBar>(),
        {CollectionProp("Panels", [](TPersistent& o) -> TCollection* { return &As<TStatusBar>(o).Panels(); }),
         BoolProp(
             "SimplePanel", [](const TPersistent& o) { return As<TStatusBar>(o).SimplePanel(); },
             [](TPersistent& o, bool v) { As<TStatusBar>(o).SetSimplePanel(v); }, false),
         StrProp(
             "SimpleText", [](const TPersistent& o) { return As<TStatusBar>(o).SimpleText(); },
             [](TPersistent& o, const std::string& v) { As<TStatusBar>(o).SetSimpleText(v); }),
         EnumProp(
             "Align", AlignNames(),
             [](const TPersistent& o) { return static_cast<int>(As<TControl>(o).Align()); },
             [](TPersistent& o, int v) { As<TControl>(o).SetAlign(static_cast<TAlign>(v)); }, true,
             alBottom)});
    RegT<TToolBar>(
        "TToolBar", "TCustomControl", Factory<TToolBar>(),
        {ImagesP([](const TPersistent& o) -> TComponent* { return As<TToolBar>(o).Images(); },
                 [](TPersistent& o, TComponent* c) {
                     As<TToolBar>(o).SetImages(dynamic_cast<TCustomImageList*>(c));
                 }),
         IntProp(
             "ButtonWidth", [](const TPersistent& o) { return As<TToolBar>(o).ButtonWidth(); },
             [](TPersistent& o, std::int64_t v) { As<TToolBar>(o).SetButtonWidth(static_cast<int>(v)); },
             true, 23),
         IntProp(
             "ButtonHeight", [](const TPersistent& o) { return As<TToolBar>(o).ButtonHeight(); },
             [](TPersistent& o, std::int64_t v) { As<TToolBar>(o).SetButtonHeight(static_cast<int>(v)); },
             true, 22),
         BoolProp(
             "ShowCaptions", [](const TPersistent& o) { return As<TToolBar>(o).ShowCaptions(); },
             [](TPersistent& o, bool v) { As<TToolBar>(o).SetShowCaptions(v); }, false),
         BoolProp(
             "Flat", [](const TPersistent& o) { return As<TToolBar>(o).Flat(); },
             [](TPersistent& o, bool v) { As<TToolBar>(o).SetFlat(v); }, false),
         EnumProp(
             "Align", AlignNames(),
             [](const TPersistent& o) { return static_cast<int>(As<TControl>(o).Align()); },
             [](TPersistent& o, int v) { As<TControl>(o).SetAlign(static_cast<TAlign>(v)); }, true, alTop)});
    RegT<TToolButton>(
        "TToolButton", "TGraphicControl", Factory<TToolButton>(),
        {Caption(),
         EnumProp(
             "Style", {"tbsButton", "tbsCheck", "tbsDropDown", "tbsSeparator", "tbsDivider"},
             [](const TPersistent& o) { return static_cast<int>(As<TToolButton>(o).Style()); },
             [](TPersistent& o, int v) { As<TToolButton>(o).SetStyle(static_cast<TToolButtonStyle>(v)); },
             true, tbsButton),
         IntProp(
             "ImageIndex", [](const TPersistent& o) { return As<TToolButton>(o).ImageIndex(); },
             [](TPersistent& o, std::int64_t v) { As<TToolButton>(o).SetImageIndex(static_cast<int>(v)); },
             true, -1),
         BoolProp(
             "Down", [](const TPersistent& o) { return As<TToolButton>(o).Down(); },
             [](TPersistent& o, bool v) { As<TToolButton>(o).SetDown(v); }, false),
         BoolProp(
             "Grouped", [](const TPersistent& o) { return As<TToolButton>(o).Grouped(); },
             [](TPersistent& o, bool v) { As<TToolButton>(o).SetGrouped(v); }, false),
         ComponentProp(
             "DropdownMenu",
             [](const TPersistent& o) -> TComponent* { return As<TToolButton>(o).DropdownMenu(); },
             [](TPersistent& o, TComponent* c) {
                 As<TToolButton>(o).SetDropdownMenu(dynamic_cast<TPopupMenu*>(c));
             })});
    RegT<TProgressBar>(
        "TProgressBar", "TWinControl", Factory<TProgressBar>(),
        {IntProp(
             "Min", [](const TPersistent& o) { return As<TProgressBar>(o).Min(); },
             [](TPersistent& o, std::int64_t v) { As<TProgressBar>(o).SetMin(static_cast<int>(v)); }, true,
             0),
         IntProp(
             "Max", [](const TPersistent& o) { return As<TProgressBar>(o).Max(); },
             [](TPersistent& o, std::int64_t v) { As<TProgressBar>(o).SetMax(static_cast<int>(v)); }, true,
             100),
         IntProp(
             "Position", [](const TPersistent& o) { return As<TProgressBar>(o).Position(); },
             [](TPersistent& o, std::int64_t v) { As<TProgressBar>(o).SetPosition(static_cast<int>(v)); },
             true, 0),
         IntProp(
             "Step", [](const TPersistent& o) { return As<TProgressBar>(o).Step(); },
             [](TPersistent& o, std::int64_t v) { As<TProgressBar>(o).SetStep(static_cast<int>(v)); }, true,
             10)});
    RegT<TTrackBar>(
        "TTrackBar", "TWinControl", Factory<TTrackBar>(),
        {IntProp(
             "Min", [](const TPersistent& o) { return As<TTrackBar>(o).Min(); },
             [](TPersistent& o, std::int64_t v) { As<TTrackBar>(o).SetMin(static_cast<int>(v)); }, true, 0),
         IntProp(
             "Max", [](const TPersistent& o) { return As<TTrackBar>(o).Max(); },
             [](TPersistent& o, std::int64_t v) { As<TTrackBar>(o).SetMax(static_cast<int>(v)); }, true, 10),
         IntProp(
             "Position", [](const TPersistent& o) { return As<TTrackBar>(o).Position(); },
             [](TPersistent& o, std::int64_t v) { As<TTrackBar>(o).SetPosition(static_cast<int>(v)); }, true,
             0)});
    RegT<TDateTimePicker>(
        "TDateTimePicker", "TWinControl", Factory<TDateTimePicker>(),
        {EnumProp(
             "Kind", {"dtkDate", "dtkTime", "dtkDateTime"},
             [](const TPersistent& o) { return static_cast<int>(As<TDateTimePicker>(o).Kind()); },
             [](TPersistent& o, int v) { As<TDateTimePicker>(o).SetKind(static_cast<TDateTimeKind>(v)); },
             true, dtkDate),
         FloatProp(
             "DateTime", [](const TPersistent& o) { return As<TDateTimePicker>(o).DateTime().Value(); },
             [](TPersistent& o, double v) { As<TDateTimePicker>(o).SetDateTime(rtl::TDateTime(v)); }),
         StrProp(
             "Format", [](const TPersistent& o) { return As<TDateTimePicker>(o).Format(); },
             [](TPersistent& o, const std::string& v) { As<TDateTimePicker>(o).SetFormat(v); }),
         BoolProp(
             "ShowCheckbox", [](const TPersistent& o) { return As<TDateTimePicker>(o).ShowCheckbox(); },
             [](TPersistent& o, bool v) { As<TDateTimePicker>(o).SetShowCheckbox(v); }, false),
         BoolProp(
             "Checked", [](const TPersistent& o) { return As<TDateTimePicker>(o).Checked(); },
             [](TPersistent& o, bool v) { As<TDateTimePicker>(o).SetChecked(v); }, true)});
    RegT<TMonthCalendar>(
        "TMonthCalendar", "TCustomControl", Factory<TMonthCalendar>(),
        {FloatProp(
            "Date", [](const TPersistent& o) { return As<TMonthCalendar>(o).Date().Value(); },
            [](TPersistent& o, double v) { As<TMonthCalendar>(o).SetDate(rtl::TDateTime(v)); })});

    // non-visual components
    RegT<TCustomImageList>(
        "TCustomImageList", "TComponent", nullptr,
        {IntProp(
             "Width", [](const TPersistent& o) { return As<TCustomImageList>(o).Width(); },
             [](TPersistent& o, std::int64_t v) { As<TCustomImageList>(o).SetWidth(static_cast<int>(v)); },
             true, 16),
         IntProp(
             "Height", [](const TPersistent& o) { return As<TCustomImageList>(o).Height(); },
             [](TPersistent& o, std::int64_t v) { As<TCustomImageList>(o).SetHeight(static_cast<int>(v)); },
             true, 16)});
    RegT<TImageList>("TImageList", "TCustomImageList", Factory<TImageList>(), {});
    RegT<TMenu>("TMenu", "TComponent", nullptr,
                {ImagesP([](const TPersistent& o) -> TComponent* { return As<TMenu>(o).Images(); },
                         [](TPersistent& o, TComponent* c) {
                             As<TMenu>(o).SetImages(dynamic_cast<TCustomImageList*>(c));
                         }),
                 BoolProp(
                     "OwnerDraw", [](const TPersistent& o) { return As<TMenu>(o).OwnerDraw(); },
                     [](TPersistent& o, bool v) { As<TMenu>(o).SetOwnerDraw(v); }, false)});
    RegT<TMainMenu>("TMainMenu", "TMenu", Factory<TMainMenu>(), {});
    RegT<TPopupMenu>("TPopupMenu", "TMenu", Factory<TPopupMenu>(),
                     {BoolProp(
                         "AutoPopup", [](const TPersistent& o) { return As<TPopupMenu>(o).AutoPopup(); },
                         [](TPersistent& o, bool v) { As<TPopupMenu>(o).SetAutoPopup(v); }, true)});
    RegT<TMenuItem>(
        "TMenuItem", "TComponent", Factory<TMenuItem>(),
        {StrProp(
             "Caption", [](const TPersistent& o) { return As<TMenuItem>(o).Caption(); },
             [](TPersistent& o, const std::string& v) { As<TMenuItem>(o).SetCaption(v); }),
         BoolProp(
             "Checked", [](const TPersistent& o) { return As<TMenuItem>(o).Checked(); },
             [](TPersistent& o, bool v) { As<TMenuItem>(o).SetChecked(v); }, false),
         BoolProp(
             "RadioItem", [](const TPersistent& o) { return As<TMenuItem>(o).RadioItem(); },
             [](TPersistent& o, bool v) { As<TMenuItem>(o).SetRadioItem(v); }, false),
         IntProp(
             "GroupIndex", [](const TPersistent& o) { return As<TMenuItem>(o).GroupIndex(); },
             [](TPersistent& o, std::int64_t v) { As<TMenuItem>(o).SetGroupIndex(static_cast<int>(v)); },
             true, 0),
         BoolProp(
             "Enabled", [](const TPersistent& o) { return As<TMenuItem>(o).Enabled(); },
             [](TPersistent& o, bool v) { As<TMenuItem>(o).SetEnabled(v); }, true),
         BoolProp(
             "Visible", [](const TPersistent& o) { return As<TMenuItem>(o).Visible(); },
             [](TPersistent& o, bool v) { As<TMenuItem>(o).SetVisible(v); }, true),
         IntProp(
             "ImageIndex", [](const TPersistent& o) { return As<TMenuItem>(o).ImageIndex(); },
             [](TPersistent& o, std::int64_t v) { As<TMenuItem>(o).SetImageIndex(static_cast<int>(v)); },
             true, -1),
         IntProp(
             "ShortCut", [](const TPersistent& o) { return As<TMenuItem>(o).ShortCut(); },
             [](TPersistent& o, std::int64_t v) { As<TMenuItem>(o).SetShortCut(static_cast<TShortCut>(v)); },
             true, 0),
         StrProp(
             "Hint", [](const TPersistent& o) { return As<TMenuItem>(o).Hint(); },
             [](TPersistent& o, const std::string& v) { As<TMenuItem>(o).SetHint(v); })});
    RegT<TOpenDialog>("TOpenDialog", "TComponent", Factory<TOpenDialog>(),
                      {StrProp(
                           "Filter", [](const TPersistent& o) { return As<TOpenDialog>(o).Filter; },
                           [](TPersistent& o, const std::string& v) { As<TOpenDialog>(o).Filter = v; }),
                       StrProp(
                           "DefaultExt", [](const TPersistent& o) { return As<TOpenDialog>(o).DefaultExt; },
                           [](TPersistent& o, const std::string& v) { As<TOpenDialog>(o).DefaultExt = v; }),
                       StrProp(
                           "Title", [](const TPersistent& o) { return As<TOpenDialog>(o).Title; },
                           [](TPersistent& o, const std::string& v) { As<TOpenDialog>(o).Title = v; })});
    RegT<TSaveDialog>("TSaveDialog", "TOpenDialog", Factory<TSaveDialog>(), {});
    RegT<TColorDialog>("TColorDialog", "TComponent", Factory<TColorDialog>(), {});
}

} // namespace

void RegisterStandardClasses() {
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterAll();
        RegisterDesignerLeftovers();
        RegisterDataControlClasses();
    });
}

} // namespace vcl
