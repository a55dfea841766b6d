// The published properties of the standard classes, registered once for streams and inspectors.
#include <mutex>
#include <type_traits>

#include "vcl/Buttons.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/DBGridViews.h"
#include "vcl/DataComponents.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Grids.h"
#include "vcl/GroupBar.h"
#include "vcl/ImgList.h"
#include "vcl/ListView.h"
#include "vcl/Mask.h"
#include "vcl/MPlayer.h"
#include "vcl/Menus.h"
#include "vcl/Spin.h"
#include "vcl/StdCtrls.h"
#include "vcl/TreeView.h"
#include "vcl/TypInfo.h"
#include "vcl/VendorClasses.h"

namespace vcl {

namespace {

// Turns the base reference that an accessor receives into the class it works on. static_cast
// checks nothing at run time, so an accessor using As<T> may be registered only for T or a class
// derived from T; with another object the behaviour is undefined.
template <class T> T& As(TPersistent& o) {
    return static_cast<T&>(o);
}
// The const overload, chosen in getters and Stored tests, which receive the object as const.
template <class T> const T& As(const TPersistent& o) {
    return static_cast<const T&>(o);
}

// Wraps "new T(owner)" in a function, so T must be a concrete class with a constructor taking a
// TComponent*. The lambda captures nothing, as the class is fixed by the template argument.
// Classes registered with nullptr in this place have no way of being created through their entry.
template <class T> TComponentFactory Factory() {
    return [](TComponent* owner) -> TComponent* { return new T(owner); };
}

// Carries the class test from RegT to the Reg call that follows it. RegT sets it and Reg takes it
// away at once, so it holds a value only between the two. It needs no lock, because RegT is used
// only by RegisterAll, which runs inside the call_once at the end.
std::function<bool(const TPersistent&)> gNextIsInstance;

// The untyped half of a registration: it collects the arguments and the waiting class test in one
// TClassInfo and hands that to the registry. It is not a template, so the work common to all
// classes is not compiled again for each one.
void Reg(const std::string& name, const std::string& parent, TComponentFactory create,
         std::vector<TPropInfo> props) {
    TClassInfo info;
    info.IsInstance = std::move(gNextIsInstance);
    // A moved-from std::function is valid but its content is unspecified. The explicit null
    // ensures that one class's test cannot be picked up by the next registration.
    gNextIsInstance = nullptr;
    info.Name = name;
    info.Parent = parent;
    info.Create = std::move(create);
    info.Properties = std::move(props);
    TClassRegistry::Instance().Register(std::move(info));
}

// Registers a class together with a test for its instances, which needs the type T and so cannot
// be made from the name. The class is spelled up to three times in a call, as T, as the name
// string and in Factory<T>(), and the compiler does not compare the string with the other two.
// When copying an entry, change all of them.
template <class T>
void RegT(const std::string& name, const std::string& parent, TComponentFactory create,
          std::vector<TPropInfo> props) {
    // The test accepts descendants too: a TBitBtn passes its own test and also those of TButton
    // and TControl. A positive answer therefore means "T or derived from T", not "exactly T".
    gNextIsInstance = [](const TPersistent& o) {
        // This branch is taken for T = TPersistent, where the answer is known at compile time
        // because the parameter is already a TPersistent.
        if constexpr (std::is_base_of_v<T, TPersistent>)
            return true;
        else
            return dynamic_cast<const T*>(&o) != nullptr;
    };
    Reg(name, parent, std::move(create), std::move(props));
}

// Describes an integer property whose well-known values have names. The name is used where the
// table has one and the plain number otherwise, so values outside the table survive being written
// and read back. The table and both accessors are captured by copy in the lambdas and need not
// outlive this call; def counts only when hasDef is true.
TPropInfo IdentInt(std::string name, std::vector<std::pair<std::string, int>> idents,
                   std::function<int(const TPersistent&)> get, std::function<void(TPersistent&, int)> set,
                   bool hasDef, int def) {
    // IntProp supplies the basic description; its Get, Set and Default are then replaced by
    // versions that know the names.
    TPropInfo p = IntProp(
        name, [get](const TPersistent& o) { return get(o); },
        [set](TPersistent& o, std::int64_t v) { set(o, static_cast<int>(v)); }, hasDef, def);
    // With the charset table, 204 comes out as the identifier RUSSIAN_CHARSET, while 161, which is
    // not in the table, comes out as the integer 161.
    p.Get = [get, idents](const TPersistent& o) {
        int v = get(o);
        for (auto& [n, val] : idents)
            if (val == v) return TValue::Ident(n);
        return TValue::Integer(v);
    };
    // Accepts both forms that Get can produce. Identifiers are compared with SameText, so their
    // letter case does not matter; anything that is not an identifier is taken as an integer.
    p.Set = [set, idents, name](TPersistent& o, const TValue& v) {
        if (v.Type == vaIdent) {
            for (auto& [n, val] : idents)
                if (SameText(n, v.Str)) return set(o, val);
            // An unknown identifier has no number to fall back on, so it raises and the object
            // keeps its value.
            throw EReadError("Invalid property value " + v.Str + " of " + name);
        }
        set(o, static_cast<int>(v.AsInteger()));
    };
    p.Default = p.Get ? TValue{} : TValue{};
    if (hasDef) {
        // The default is put in the same form that Get returns: first the number, then the
        // identifier if the table has one. For Cursor it becomes the identifier crDefault, so it
        // can be compared with a value from Get. The loop keeps the last match while Get returns
        // the first, so a number should have only one name in the table.
        p.Default = TValue::Integer(def);
        for (auto& [n, val] : idents)
            if (val == def) p.Default = TValue::Ident(n);
    }
    return p;
}

// Names for the Cursor property. The vector is a function-local static, built on first use and
// shared afterwards. A cursor number that is not here is still usable, as IdentInt then passes it
// as a plain integer.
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

// Names for the font's Charset, with the numbers written out. The list is deliberately open-ended
// in effect: a charset without a name is read and written as its number.
const std::vector<std::pair<std::string, int>>& CharsetIdents() {
    static const std::vector<std::pair<std::string, int>> v = {
        {"ANSI_CHARSET", 0},      {"DEFAULT_CHARSET", 1},      {"SYMBOL_CHARSET", 2},
        {"RUSSIAN_CHARSET", 204}, {"EASTEUROPE_CHARSET", 238}, {"OEM_CHARSET", 255}};
    return v;
}

// Names for Align, shared by TControl and the classes that register Align again with another
// default. EnumProp is given names without numbers, so position is what links a name to its
// enumerator: alNone is 0, alTop 1, alClient 5. Inserting or reordering a name here changes the
// meaning of those after it.
std::vector<std::string> AlignNames() {
    return {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient", "alCustom"};
}
// Used for both BevelInner and BevelOuter of the panel, in enumerator order.
std::vector<std::string> BevelNames() {
    return {"bvNone", "bvLowered", "bvRaised", "bvSpace"};
}
// The full list of border styles, for forms and scroll boxes. Edits and panels pass a list of just
// the first two names, which keeps the same positions: bsNone 0, bsSingle 1.
std::vector<std::string> BorderNames() {
    return {"bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow", "bsSizeToolWin"};
}
// The order is left, right, center, so taCenter is 2 and not 1. Labels, panels and status panels
// share it.
std::vector<std::string> AlignmentNames() {
    return {"taLeftJustify", "taRightJustify", "taCenter"};
}

// Caption lives in TControl, yet it is not in TControl's own entry. Each class that publishes a
// caption adds this description to its list, so controls without one, such as an edit, do not show
// it.
TPropInfo Caption() {
    return StrProp("Caption", &TControl::Caption, &TControl::SetCaption);
}
// Like Caption, Text is implemented by TControl and listed only by the classes that publish it.
TPropInfo TextProp() {
    return StrProp("Text", &TControl::Text, &TControl::SetText);
}
// The color property with the default of the class that lists it, for example clBtnFace for
// TControl and clWindow for edits and lists.
TPropInfo ColorP(TColor def) {
    TPropInfo p = ColorProp("Color", &TControl::Color, &TControl::SetColor, def);
    // A color taken over from the parent is not the control's own, so it is not stored. Were it
    // stored, reading it back would set a fixed color on a control that is meant to follow its
    // parent.
    p.Stored = [](const TPersistent& o) { return !As<TControl>(o).ParentColor(); };
    return p;
}
// Separate from ColorP because the default varies by class: false for TControl, true for labels
// and frames.
TPropInfo ParentColorP(bool def) {
    return BoolProp("ParentColor", &TControl::ParentColor, &TControl::SetParentColor, def);
}
// False for TControl in general and true for labels, which register it again.
TPropInfo AutoSizeP(bool def) {
    return BoolProp("AutoSize", &TControl::AutoSize, &TControl::SetAutoSize, def);
}
// Needs a TWinControl, unlike the helpers above, so it may be listed only for windowed classes.
// TWinControl has false, and classes meant to be reached with Tab list it again with true.
TPropInfo TabStopP(bool def) {
    return BoolProp("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop, def);
}
// A template because the Images accessors belong to different, unrelated classes: buttons, menus,
// tab controls, tool bars and status bars each pass their own pair.
template <class G, class S> TPropInfo ImagesP(G get, S set) {
    return ComponentProp("Images", get, set);
}

// A property that streams of the class library carry but the model has no use for: read and
// dropped, never written.
TPropInfo Ignored(std::string name) {
    // Both accessors are present but do nothing. Set takes a TValue of whatever type and never
    // looks at it, so numbers, identifiers, strings and sets can all be dropped, although Kind
    // says Integer. Get returns an empty value without touching the object.
    TPropInfo p;
    p.Name = std::move(name);
    p.Kind = TPropKind::Integer;
    p.Get = [](const TPersistent&) { return TValue{}; };
    p.Set = [](TPersistent&, const TValue&) {};
    return p;
}

// Adds ignored names to a class that is already registered. Descendants get them through their
// parent chain, so a name goes to the highest class whose streams can carry it.
void AddIgnored(const char* className, std::initializer_list<const char*> names) {
    std::vector<TPropInfo> props;
    for (const char* n : names)
        props.push_back(Ignored(n));
    TClassRegistry::Instance().AddProperties(className, std::move(props));
}

// Makes ClientWidth or ClientHeight, depending on the flag, which the accessors capture by value.
// Unlike the ignored names these have an effect: reading one sizes the client area of the control.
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
    // Accepted when read, never stored. Width and Height already describe the size, and storing
    // both would give two values for the same thing.
    p.Stored = [](const TPersistent&) { return false; };
    return p;
}

// Makes the reader accept properties that form files contain but these classes do not implement.
// Without an entry such a name would be unknown to the registry. It has to follow RegisterAll,
// which creates the three classes extended here.
void RegisterDesignerLeftovers() {
    AddIgnored("TControl",
               {"ExplicitLeft", "ExplicitTop", "ExplicitWidth", "ExplicitHeight", "DesignSize",
                "ParentShowHint", "ParentBiDiMode", "BiDiMode", "DragCursor", "DragKind", "DragMode"});
    // Kept apart from the TControl names because these concern windowed controls only; a TLabel
    // does not get them.
    AddIgnored("TWinControl",
               {"Ctl3D", "ParentCtl3D", "ParentBackground", "DoubleBuffered", "ImeMode", "ImeName"});
    AddIgnored("TCustomForm", {"OldCreateOrder", "PixelsPerInch", "TextHeight"});
    // Added here with the leftovers, but these two are real properties with working setters.
    TClassRegistry::Instance().AddProperties("TControl", {ClientSize(true), ClientSize(false)});
}

// Registers the classes from the root downwards: a parent stands before its children throughout,
// and this order should be kept when adding one. A class lists only what it adds or what it gives
// another default; the rest comes through its parent. Registration creates no object, so a default
// here merely describes the class and must agree with what its constructor sets. Otherwise a
// stored form could leave out a value that the new object does not have.
void RegisterAll() {
    // The root has an empty parent name, which ends the chain.
    RegT<TPersistent>("TPersistent", "", nullptr, {});
    // Only Tag is registered. The component's Name is absent, which is why the property inspector
    // adds a row for it by hand.
    RegT<TComponent>("TComponent", "TPersistent", nullptr,
                     {IntProp("Tag", &TComponent::Tag, &TComponent::SetTag, 0)});

    // Not a component, so it has no factory; it is reached through a control's Font property. The
    // entry is still needed, because the inspector lists nested properties only for a class the
    // registry knows. Charset passes hasDef as false, so the trailing 1 is not used. Color, Name
    // and Style pass std::nullopt and thus have no default either.
    RegT<TFont>(
        "TFont", "TPersistent", nullptr,
        {IdentInt(
             "Charset", CharsetIdents(), [](const TPersistent& o) { return As<TFont>(o).Charset(); },
             [](TPersistent& o, int v) { As<TFont>(o).SetCharset(v); }, false, 1),
         ColorProp("Color", &TFont::Color, &TFont::SetColor, std::nullopt),
         IntProp("Height", &TFont::Height, &TFont::SetHeight),
         StrProp("Name", &TFont::Name, &TFont::SetName, std::nullopt),
         IntProp("Orientation", &TFont::Orientation, &TFont::SetOrientation, 0),
         EnumProp("Pitch", {"fpDefault", "fpVariable", "fpFixed"}, &TFont::Pitch, &TFont::SetPitch, 0),
         SetProp("Style", {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"}, &TFont::Style,
                 &TFont::SetStyle, std::nullopt)});
    // Like TFont, a nested object of a control: the entry is what makes rows such as
    // Constraints.MaxWidth possible. Zero is the default of all four limits.
    RegT<TSizeConstraints>(
        "TSizeConstraints", "TPersistent", nullptr,
        {IntProp("MaxHeight", &TSizeConstraints::MaxHeight, &TSizeConstraints::SetMaxHeight, 0),
         IntProp("MaxWidth", &TSizeConstraints::MaxWidth, &TSizeConstraints::SetMaxWidth, 0),
         IntProp("MinHeight", &TSizeConstraints::MinHeight, &TSizeConstraints::SetMinHeight, 0),
         IntProp("MinWidth", &TSizeConstraints::MinWidth, &TSizeConstraints::SetMinWidth, 0)});

    // Built ahead of the list because its Stored test is changed afterwards. The braces of the
    // next call copy it, so a change made after that call would have no effect.
    TPropInfo font = ClassProp("Font", &TControl::Font);
    // A font inherited from the parent is not stored, for the same reason as the color in ColorP.
    font.Stored = [](const TPersistent& o) { return !As<TControl>(o).ParentFont(); };
    // The properties shared by all controls. Left, Top, Width and Height have no default, as no
    // position or size can be assumed. Anchors is a set held as bits, so its default is the
    // combination akLeft | akTop, and the order of the names has to follow the order of the bits.
    // Cursor goes through IdentInt and can therefore be a name or a number.
    RegT<TControl>(
        "TControl", "TComponent", nullptr,
        {IntProp("Left", &TControl::Left, &TControl::SetLeft),
         IntProp("Top", &TControl::Top, &TControl::SetTop),
         IntProp("Width", &TControl::Width, &TControl::SetWidth),
         IntProp("Height", &TControl::Height, &TControl::SetHeight),
         EnumProp("Align", AlignNames(), &TControl::Align, &TControl::SetAlign, alNone),
         SetProp("Anchors", {"akLeft", "akTop", "akRight", "akBottom"}, &TControl::Anchors,
                 &TControl::SetAnchors, akLeft | akTop),
         AutoSizeP(false), ClassProp("Constraints", &TControl::Constraints),
         IdentInt(
             "Cursor", CursorIdents(), [](const TPersistent& o) { return As<TControl>(o).Cursor(); },
             [](TPersistent& o, int v) { As<TControl>(o).SetCursor(v); }, true, crDefault),
         BoolProp("Enabled", &TControl::Enabled, &TControl::SetEnabled, true), font,
         BoolProp("ParentFont", &TControl::ParentFont, &TControl::SetParentFont, true), ParentColorP(false),
         ColorP(clBtnFace), StrProp("Hint", &TControl::Hint, &TControl::SetHint),
         BoolProp("ShowHint", &TControl::ShowHint, &TControl::SetShowHint, false),
         ComponentProp("PopupMenu", &TControl::PopupMenu, &TControl::SetPopupMenu),
         BoolProp("Visible", &TControl::Visible, &TControl::SetVisible, true)});
    // Changed before it is listed, as with font above, because the list takes a copy.
    TPropInfo tabOrder = IntProp("TabOrder", &TWinControl::TabOrder, &TWinControl::SetTabOrder);
    // A tab position only has a meaning among the children of one parent, so a control without a
    // parent, such as a top-level form, does not store it.
    tabOrder.Stored = [](const TPersistent& o) { return As<TWinControl>(o).Parent() != nullptr; };
    // TabStop starts as false here, and the focusable classes below override that default one by
    // one.
    RegT<TWinControl>("TWinControl", "TControl", nullptr,
                      {tabOrder, TabStopP(false),
                       IntProp("BorderWidth", &TWinControl::BorderWidth, &TWinControl::SetBorderWidth, 0)});
    // This class and the next add no properties, but other entries name them as parent, so the
    // chain would break without them.
    RegT<TGraphicControl>("TGraphicControl", "TControl", nullptr, {});
    RegT<TCustomControl>("TCustomControl", "TWinControl", nullptr, {});

    // forms and containers
    RegT<TScrollingWinControl>("TScrollingWinControl", "TWinControl", nullptr, {});
    // A scroll box can be a tab stop, unlike the plain TWinControl it descends from, so TabStop is
    // listed again with true.
    RegT<TScrollBox>("TScrollBox", "TScrollingWinControl", Factory<TScrollBox>(),
                     {EnumProp("BorderStyle", BorderNames(), &TScrollBox::BorderStyle,
                               &TScrollBox::SetBorderStyle, bsSingle),
                      TabStopP(true)});
    // Visible is listed again with the default false, while TControl has true: a form is not shown
    // until asked, so for a form it is True that differs from the default. No factory is given
    // here; the concrete TForm has one.
    RegT<TCustomForm>(
        "TCustomForm", "TScrollingWinControl", nullptr,
        {Caption(),
         EnumProp("BorderStyle", BorderNames(), &TCustomForm::BorderStyle, &TCustomForm::SetBorderStyle,
                  bsSizeable),
         EnumProp("FormStyle", {"fsNormal", "fsMDIChild", "fsMDIForm", "fsStayOnTop"},
                  &TCustomForm::FormStyle, &TCustomForm::SetFormStyle, fsNormal),
         EnumProp("Position",
                  {"poDesigned", "poDefault", "poDefaultPosOnly", "poDefaultSizeOnly", "poScreenCenter",
                   "poDesktopCenter", "poMainFormCenter", "poOwnerFormCenter"},
                  &TCustomForm::Position, &TCustomForm::SetPosition, poDesigned),
         EnumProp("WindowState", {"wsNormal", "wsMinimized", "wsMaximized"}, &TCustomForm::WindowState,
                  &TCustomForm::SetWindowState, wsNormal),
         BoolProp("AlphaBlend", &TCustomForm::AlphaBlend, &TCustomForm::SetAlphaBlend, false),
         IntProp("AlphaBlendValue", &TCustomForm::AlphaBlendValue, &TCustomForm::SetAlphaBlendValue, 255),
         BoolProp("KeyPreview", &TCustomForm::KeyPreview, &TCustomForm::SetKeyPreview, false),
         ComponentProp("Menu", &TCustomForm::Menu, &TCustomForm::SetMenu),
         BoolProp("Visible", &TControl::Visible, &TControl::SetVisible, false)});
    // The concrete class adds nothing but a factory. The same pattern is used for TLabel, TEdit,
    // TMemo, TPanel and others: the TCustom class holds the properties and the final one can be
    // created.
    RegT<TForm>("TForm", "TCustomForm", Factory<TForm>(), {});
    // A frame follows its parent's color by default, so its own color is left out of the stream
    // until ParentColor is turned off.
    RegT<TFrame>("TFrame", "TScrollingWinControl", Factory<TFrame>(), {ParentColorP(true), TabStopP(true)});

    // standard controls
    RegT<TCustomLabel>(
        "TCustomLabel", "TGraphicControl", nullptr,
        {Caption(), AutoSizeP(true), ParentColorP(true),
         EnumProp("Alignment", AlignmentNames(), &TCustomLabel::Alignment, &TCustomLabel::SetAlignment,
                  taLeftJustify),
         EnumProp("Layout", {"tlTop", "tlCenter", "tlBottom"}, &TCustomLabel::Layout,
                  &TCustomLabel::SetLayout, tlTop),
         BoolProp("WordWrap", &TCustomLabel::WordWrap, &TCustomLabel::SetWordWrap, false),
         BoolProp("Transparent", &TControl::Transparent, &TControl::SetTransparent, false),
         BoolProp("ShowAccelChar", &TCustomLabel::ShowAccelChar, &TCustomLabel::SetShowAccelChar, true),
         IntProp("Angle", &TCustomLabel::Angle, &TCustomLabel::SetAngle, 0),
         ComponentProp("FocusControl", &TCustomLabel::FocusControl, &TCustomLabel::SetFocusControl)});
    RegT<TLabel>("TLabel", "TCustomLabel", Factory<TLabel>(), {});
    // Sets the tab stop default for push buttons, check boxes and radio buttons in one place.
    RegT<TButtonControl>("TButtonControl", "TWinControl", nullptr, {TabStopP(true)});
    // ModalResult is registered as a plain integer, not as names, with 0 for a button that sets no
    // result.
    RegT<TButton>("TButton", "TButtonControl", Factory<TButton>(),
                  {Caption(), IntProp("ModalResult", &TButton::ModalResult, &TButton::SetModalResult, 0),
                   BoolProp("Default", &TButton::Default, &TButton::SetDefault, false),
                   BoolProp("Cancel", &TButton::Cancel, &TButton::SetCancel, false),
                   BoolProp("WordWrap", &TButton::WordWrap, &TButton::SetWordWrap, false)});
    // Extends TButton, so Caption, ModalResult, Default and Cancel are inherited and not repeated.
    // ImageIndex uses -1 for "no image", because 0 is the first image of the list; the same
    // convention holds for the other ImageIndex entries.
    RegT<TBitBtn>("TBitBtn", "TButton", Factory<TBitBtn>(),
                  {EnumProp("Kind",
                            {"bkCustom", "bkOK", "bkCancel", "bkHelp", "bkYes", "bkNo", "bkClose", "bkAbort",
                             "bkRetry", "bkIgnore", "bkAll"},
                            &TBitBtn::Kind, &TBitBtn::SetKind, bkCustom),
                   IntProp("NumGlyphs", &TBitBtn::NumGlyphs, &TBitBtn::SetNumGlyphs, 1),
                   EnumProp("Layout", {"blGlyphLeft", "blGlyphRight", "blGlyphTop", "blGlyphBottom"},
                            &TBitBtn::Layout, &TBitBtn::SetLayout, blGlyphLeft),
                   IntProp("ImageIndex", &TBitBtn::ImageIndex, &TBitBtn::SetImageIndex, -1),
                   ImagesP(&TBitBtn::Images, &TBitBtn::SetImages)});
    // Descends from TGraphicControl and not from TButton, so it has no TabStop or TabOrder and has
    // to list Caption itself.
    RegT<TSpeedButton>(
        "TSpeedButton", "TGraphicControl", Factory<TSpeedButton>(),
        {Caption(), IntProp("GroupIndex", &TSpeedButton::GroupIndex, &TSpeedButton::SetGroupIndex, 0),
         BoolProp("Down", &TSpeedButton::Down, &TSpeedButton::SetDown, false),
         BoolProp("AllowAllUp", &TSpeedButton::AllowAllUp, &TSpeedButton::SetAllowAllUp, false),
         BoolProp("Flat", &TSpeedButton::Flat, &TSpeedButton::SetFlat, false),
         IntProp("ImageIndex", &TSpeedButton::ImageIndex, &TSpeedButton::SetImageIndex, -1),
         ImagesP(&TSpeedButton::Images, &TSpeedButton::SetImages)});
    // The mark is registered as the three-valued State, which can also express grayed. The radio
    // button below has only two states and uses the boolean Checked.
    RegT<TCustomCheckBox>(
        "TCustomCheckBox", "TButtonControl", nullptr,
        {Caption(),
         EnumProp("State", {"cbUnchecked", "cbChecked", "cbGrayed"}, &TCustomCheckBox::State,
                  &TCustomCheckBox::SetState, cbUnchecked),
         BoolProp("AllowGrayed", &TCustomCheckBox::AllowGrayed, &TCustomCheckBox::SetAllowGrayed, false)});
    RegT<TCheckBox>("TCheckBox", "TCustomCheckBox", Factory<TCheckBox>(), {});
    RegT<TRadioButton>(
        "TRadioButton", "TButtonControl", Factory<TRadioButton>(),
        {Caption(), BoolProp("Checked", &TRadioButton::Checked, &TRadioButton::SetChecked, false)});
    // Publishes just the caption and serves as the parent of both TGroupBox and TCustomRadioGroup.
    RegT<TCustomGroupBox>("TCustomGroupBox", "TWinControl", nullptr, {Caption()});
    RegT<TGroupBox>("TGroupBox", "TCustomGroupBox", Factory<TGroupBox>(), {});
    // Edits have their own background, so Color is listed again with clWindow in place of
    // TControl's clBtnFace. BorderStyle takes a two-name list, as the form-only styles do not
    // apply here.
    RegT<TCustomEdit>(
        "TCustomEdit", "TWinControl", nullptr,
        {TextProp(), ColorP(clWindow), TabStopP(true),
         IntProp("MaxLength", &TCustomEdit::MaxLength, &TCustomEdit::SetMaxLength, 0),
         StrProp(
             "PasswordChar", [](const TPersistent& o) { return As<TCustomEdit>(o).PasswordChar(); },
             [](TPersistent& o, const std::string& v) {
                 // In a form file "#0" stands for the zero character, meaning that no masking
                 // character is set. The edit expresses that with an empty string, so "#0" becomes
                 // empty and other text, such as "*", passes unchanged.
                 As<TCustomEdit>(o).SetPasswordChar(v == "#0" ? std::string() : v);
             }),
         BoolProp("ReadOnly", &TCustomEdit::ReadOnly, &TCustomEdit::SetReadOnly, false),
         EnumProp("CharCase", {"ecNormal", "ecUpperCase", "ecLowerCase"}, &TCustomEdit::CharCase,
                  &TCustomEdit::SetCharCase, ecNormal),
         EnumProp("BorderStyle", {"bsNone", "bsSingle"}, &TCustomEdit::BorderStyle,
                  &TCustomEdit::SetBorderStyle, bsSingle)});
    RegT<TEdit>("TEdit", "TCustomEdit", Factory<TEdit>(), {});
    // Text is listed again, after EditMask. A mask decides how the text is laid out, so keep this
    // order when adding properties.
    RegT<TCustomMaskEdit>(
        "TCustomMaskEdit", "TCustomEdit", nullptr,
        {StrProp("EditMask", &TCustomMaskEdit::EditMask, &TCustomMaskEdit::SetEditMask), TextProp()});
    RegT<TMaskEdit>("TMaskEdit", "TCustomMaskEdit", Factory<TMaskEdit>(), {});
    // The limits stand ahead of Value. Both default to 0, so a value checked against them before
    // they are read would be compared with the wrong range.
    RegT<TSpinEdit>("TSpinEdit", "TCustomEdit", Factory<TSpinEdit>(),
                    {IntProp("MinValue", &TSpinEdit::MinValue, &TSpinEdit::SetMinValue, 0),
                     IntProp("MaxValue", &TSpinEdit::MaxValue, &TSpinEdit::SetMaxValue, 0),
                     IntProp("Increment", &TSpinEdit::Increment, &TSpinEdit::SetIncrement, 1),
                     IntProp("Value", &TSpinEdit::Value, &TSpinEdit::SetValue, 0)});
    // A separate copy of the Text description, so that the change below affects memos and not the
    // other edits.
    TPropInfo memoText = TextProp();
    // A memo's content is stored as Lines. Storing Text as well would put the same content in the
    // stream twice; it can still be read and set.
    memoText.Stored = [](const TPersistent&) { return false; };
    // Lines goes through a vector of strings in both directions, so the accessors exchange copies
    // and the caller never holds the memo's own list. WordWrap defaults to true here but to false
    // for labels and buttons.
    RegT<TCustomMemo>(
        "TCustomMemo", "TCustomEdit", nullptr,
        {memoText,
         StringsProp(
             "Lines", [](const TPersistent& o) { return As<TCustomMemo>(o).Lines().ToVector(); },
             [](TPersistent& o, const std::vector<std::string>& v) { As<TCustomMemo>(o).SetLines(v); }),
         BoolProp("WordWrap", &TCustomMemo::WordWrap, &TCustomMemo::SetWordWrap, true),
         EnumProp("ScrollBars", {"ssNone", "ssHorizontal", "ssVertical", "ssBoth"}, &TCustomMemo::ScrollBars,
                  &TCustomMemo::SetScrollBars, ssNone),
         BoolProp("WantReturns", &TCustomMemo::WantReturns, &TCustomMemo::SetWantReturns, true)});
    RegT<TMemo>("TMemo", "TCustomMemo", Factory<TMemo>(), {});
    // Inherits the memo's properties, including the rule that Text is not stored.
    RegT<TRichEdit>("TRichEdit", "TCustomMemo", Factory<TRichEdit>(),
                    {BoolProp("PlainText", &TRichEdit::PlainText, &TRichEdit::SetPlainText, false)});
    // The common base of combo boxes and list boxes. Items is exchanged as a vector of strings,
    // and ItemIndex is left to the descendants.
    RegT<TCustomListControl>(
        "TCustomListControl", "TCustomControl", nullptr,
        {ColorP(clWindow), TabStopP(true),
         StringsProp(
             "Items", [](const TPersistent& o) { return As<TCustomListControl>(o).Items().ToVector(); },
             [](TPersistent& o, const std::vector<std::string>& v) {
                 As<TCustomListControl>(o).SetItems(v);
             }),
         IntProp("ItemHeight", &TCustomListControl::ItemHeight, &TCustomListControl::SetItemHeight, 13),
         BoolProp("Sorted", &TCustomListControl::Sorted, &TCustomListControl::SetSorted, false)});
    // ItemIndex is -1 when nothing is selected. Items comes from the parent class, and an index
    // only makes sense once the items are there.
    RegT<TCustomComboBox>(
        "TCustomComboBox", "TCustomListControl", nullptr,
        {EnumProp("Style",
                  {"csDropDown", "csSimple", "csDropDownList", "csOwnerDrawFixed", "csOwnerDrawVariable"},
                  &TCustomComboBox::Style, &TCustomComboBox::SetStyle, csDropDown),
         IntProp("DropDownCount", &TCustomComboBox::DropDownCount, &TCustomComboBox::SetDropDownCount, 8),
         IntProp("DropDownWidth", &TCustomComboBox::DropDownWidth, &TCustomComboBox::SetDropDownWidth, 0),
         IntProp("ItemIndex", &TCustomComboBox::ItemIndex, &TCustomComboBox::SetItemIndex, -1), TextProp()});
    RegT<TComboBox>("TComboBox", "TCustomComboBox", Factory<TComboBox>(), {});
    // Has its own Style list with the lb names. It shares the property name with the combo box,
    // but the two enumerations are unrelated.
    RegT<TCustomListBox>(
        "TCustomListBox", "TCustomListControl", nullptr,
        {EnumProp("Style", {"lbStandard", "lbOwnerDrawFixed", "lbOwnerDrawVariable", "lbVirtual"},
                  &TCustomListBox::Style, &TCustomListBox::SetStyle, lbStandard),
         BoolProp("MultiSelect", &TCustomListBox::MultiSelect, &TCustomListBox::SetMultiSelect, false)});
    RegT<TListBox>("TListBox", "TCustomListBox", Factory<TListBox>(), {});
    // Items and their order come from the list classes above; only AllowGrayed is added. The
    // checked states themselves are not registered.
    RegT<TCheckListBox>(
        "TCheckListBox", "TCustomListBox", Factory<TCheckListBox>(),
        {BoolProp("AllowGrayed", &TCheckListBox::AllowGrayed, &TCheckListBox::SetAllowGrayed, false)});

    // extra controls
    RegT<TCustomPanel>(
        "TCustomPanel", "TCustomControl", nullptr,
        {Caption(),
         EnumProp("BevelInner", BevelNames(), &TCustomPanel::BevelInner, &TCustomPanel::SetBevelInner,
                  bvNone),
         EnumProp("BevelOuter", BevelNames(), &TCustomPanel::BevelOuter, &TCustomPanel::SetBevelOuter,
                  bvRaised),
         IntProp("BevelWidth", &TCustomPanel::BevelWidth, &TCustomPanel::SetBevelWidth, 1),
         EnumProp("BorderStyle", {"bsNone", "bsSingle"}, &TCustomPanel::BorderStyle,
                  &TCustomPanel::SetBorderStyle, bsNone),
         EnumProp("Alignment", AlignmentNames(), &TCustomPanel::Alignment, &TCustomPanel::SetAlignment,
                  taCenter),
         BoolProp("ShowCaption", &TCustomPanel::ShowCaption, &TCustomPanel::SetShowCaption, true)});
    RegT<TPanel>("TPanel", "TCustomPanel", Factory<TPanel>(), {});
    // The bs names here belong to the bevel's Shape and Style and have nothing to do with the
    // border styles, though the prefix is the same. A name is looked up within its own property.
    RegT<TBevel>(
        "TBevel", "TGraphicControl", Factory<TBevel>(),
        {EnumProp("Shape",
                  {"bsBox", "bsFrame", "bsTopLine", "bsBottomLine", "bsLeftLine", "bsRightLine", "bsSpacer"},
                  &TBevel::Shape, &TBevel::SetShape, bsBox),
         EnumProp("Style", {"bsLowered", "bsRaised"}, &TBevel::Style, &TBevel::SetStyle, bsLowered)});
    // Names follow the order of the shape enumeration, so stRectangle, the default, is position 0.
    RegT<TShape>(
        "TShape", "TGraphicControl", Factory<TShape>(),
        {EnumProp("Shape",
                  {"stRectangle", "stSquare", "stRoundRect", "stRoundSquare", "stEllipse", "stCircle"},
                  &TShape::Shape, &TShape::SetShape, stRectangle)});
    RegT<TSplitter>("TSplitter", "TGraphicControl", Factory<TSplitter>(),
                    {IntProp("MinSize", &TSplitter::MinSize, &TSplitter::SetMinSize, 30)});
    // The picture itself is not among these entries; they describe only how it is placed.
    // Transparent is the member of TControl, as for labels.
    RegT<TImage>("TImage", "TGraphicControl", Factory<TImage>(),
                 {BoolProp("Stretch", &TImage::Stretch, &TImage::SetStretch, false),
                  BoolProp("Proportional", &TImage::Proportional, &TImage::SetProportional, false),
                  BoolProp("Center", &TImage::Center, &TImage::SetCenter, false),
                  BoolProp("Transparent", &TControl::Transparent, &TControl::SetTransparent, false)});
    RegT<TPaintBox>("TPaintBox", "TGraphicControl", Factory<TPaintBox>(), {});
    // Items stands before ItemIndex, which is -1 for no choice. An index such as 2 would refer to
    // nothing while the list is still empty.
    RegT<TCustomRadioGroup>(
        "TCustomRadioGroup", "TCustomGroupBox", nullptr,
        {StringsProp(
             "Items", [](const TPersistent& o) { return As<TCustomRadioGroup>(o).Items().ToVector(); },
             [](TPersistent& o, const std::vector<std::string>& v) { As<TCustomRadioGroup>(o).SetItems(v); }),
         IntProp("ItemIndex", &TCustomRadioGroup::ItemIndex, &TCustomRadioGroup::SetItemIndex, -1),
         IntProp("Columns", &TCustomRadioGroup::Columns, &TCustomRadioGroup::SetColumns, 1)});
    RegT<TRadioGroup>("TRadioGroup", "TCustomRadioGroup", Factory<TRadioGroup>(), {});
    // FileName is listed ahead of AutoOpen, so whoever goes through the list in order meets the
    // file before the request to open it.
    RegT<TMediaPlayer>("TMediaPlayer", "TCustomControl", Factory<TMediaPlayer>(),
                       {StrProp("FileName", &TMediaPlayer::FileName, &TMediaPlayer::SetFileName),
                        BoolProp("AutoOpen", &TMediaPlayer::AutoOpen, &TMediaPlayer::SetAutoOpen, false)});
    // Not a control, hence the parent TComponent and its own Enabled. Interval follows the timer's
    // unit, and both defaults describe a timer that is running when created.
    RegT<TTimer>("TTimer", "TComponent", Factory<TTimer>(),
                 {BoolProp("Enabled", &TTimer::Enabled, &TTimer::SetEnabled, true),
                  IntProp("Interval", &TTimer::Interval, &TTimer::SetInterval, 1000)});

    // common controls
    RegT<TCustomTabControl>(
        "TCustomTabControl", "TCustomControl", nullptr,
        {EnumProp("TabPosition", {"tpTop", "tpBottom", "tpLeft", "tpRight"}, &TCustomTabControl::TabPosition,
                  &TCustomTabControl::SetTabPosition, tpTop),
         ImagesP(&TCustomTabControl::Images, &TCustomTabControl::SetImages), TabStopP(true)});
    // Tabs precedes TabIndex for the same reason as Items and ItemIndex in the radio group.
    RegT<TTabControl>(
        "TTabControl", "TCustomTabControl", Factory<TTabControl>(),
        {StringsProp(
             "Tabs",
             [](const TPersistent& o) {
                 // The getter receives a const object, and the const_cast is needed to call Tabs()
                 // on it. Nothing is changed: the list is only copied into a vector.
                 return const_cast<TTabControl&>(As<TTabControl>(o)).Tabs().ToVector();
             },
             [](TPersistent& o, const std::vector<std::string>& v) { As<TTabControl>(o).SetTabs(v); }),
         IntProp("TabIndex", &TTabControl::TabIndex, &TTabControl::SetTabIndex, -1)});
    // The pages are child components and not a property of their own. Only the reference to the
    // active one is registered.
    RegT<TPageControl>(
        "TPageControl", "TCustomTabControl", Factory<TPageControl>(),
        {ComponentProp(
            "ActivePage",
            [](const TPersistent& o) -> TComponent* { return As<TPageControl>(o).ActivePage(); },
            [](TPersistent& o, TComponent* c) {
                // The reference arrives as a TComponent. When it is null or not a tab sheet the
                // cast gives nullptr, and the page control keeps its current page.
                if (auto* t = dynamic_cast<TTabSheet*>(c)) As<TPageControl>(o).SetActivePage(t);
            }),
         BoolProp("ShowCloseButton", &TPageControl::ShowCloseButton, &TPageControl::SetShowCloseButton, false)});
    // A replacement for TControl's Visible. Whether a sheet is seen depends on which page is
    // active, so a stored "Visible = False" is read and dropped, and the getter's constant true
    // equals the default. Hiding a tab is done with TabVisible.
    TPropInfo sheetVisible = BoolProp(
        "Visible", [](const TPersistent&) { return true; }, [](TPersistent&, bool) {}, true);
    // Align defaults to alClient, because a sheet fills its page control. The Visible entry
    // prepared above takes the place of the inherited one for this class.
    RegT<TTabSheet>("TTabSheet", "TWinControl", Factory<TTabSheet>(),
                    {Caption(), sheetVisible,
                     EnumProp("Align", AlignNames(), &TControl::Align, &TControl::SetAlign, alClient),
                     BoolProp("TabVisible", &TTabSheet::TabVisible, &TTabSheet::SetTabVisible, true),
                     IntProp("ImageIndex", &TTabSheet::ImageIndex, &TTabSheet::SetImageIndex, -1)});
    // An element of the status bar's Panels collection and no component, so it has TPersistent as
    // parent and no factory. The entry must exist for the registry to know the properties of such
    // an element.
    RegT<TStatusPanel>(
        "TStatusPanel", "TPersistent", nullptr,
        {StrProp("Text", &TStatusPanel::Text, &TStatusPanel::SetText),
         IntProp("Width", &TStatusPanel::Width, &TStatusPanel::SetWidth),
         EnumProp("Style", {"psText", "psOwnerDraw"}, &TStatusPanel::Style, &TStatusPanel::SetStyle, psText),
         EnumProp("Bevel", {"pbNone", "pbLowered", "pbRaised"}, &TStatusPanel::Bevel, &TStatusPanel::SetBevel,
                  pbLowered),
         EnumProp("Alignment", AlignmentNames(), &TStatusPanel::Alignment, &TStatusPanel::SetAlignment,
                  taLeftJustify),
         ColorProp("Color", &TStatusPanel::Color, &TStatusPanel::SetColor, clNone),
         IntProp("ImageIndex", &TStatusPanel::ImageIndex, &TStatusPanel::SetImageIndex, -1)});
    // Panels is a collection, which the property inspector leaves out of its list; it is reached
    // through streams. Align is listed again because a status bar sits at the bottom by default.
    RegT<TStatusBar>("TStatusBar", "TCustomControl", Factory<TStatusBar>(),
                     {CollectionProp("Panels", &TStatusBar::Panels),
                      ImagesP(&TStatusBar::Images, &TStatusBar::SetImages),
                      BoolProp("SimplePanel", &TStatusBar::SimplePanel, &TStatusBar::SetSimplePanel, false),
                      StrProp("SimpleText", &TStatusBar::SimpleText, &TStatusBar::SetSimpleText),
                      EnumProp("Align", AlignNames(), &TControl::Align, &TControl::SetAlign, alBottom)});
    // Align is registered again with alTop. A tool bar left at the top therefore has the default,
    // while alNone has to be stated.
    RegT<TToolBar>("TToolBar", "TCustomControl", Factory<TToolBar>(),
                   {ImagesP(&TToolBar::Images, &TToolBar::SetImages),
                    IntProp("ButtonWidth", &TToolBar::ButtonWidth, &TToolBar::SetButtonWidth, 23),
                    IntProp("ButtonHeight", &TToolBar::ButtonHeight, &TToolBar::SetButtonHeight, 22),
                    BoolProp("ShowCaptions", &TToolBar::ShowCaptions, &TToolBar::SetShowCaptions, false),
                    BoolProp("Flat", &TToolBar::Flat, &TToolBar::SetFlat, false),
                    EnumProp("Align", AlignNames(), &TControl::Align, &TControl::SetAlign, alTop)});
    // DropdownMenu and the parent's Images are references to other components, as opposed to
    // nested objects like Font, so reading them depends on that component being found.
    RegT<TToolButton>(
        "TToolButton", "TGraphicControl", Factory<TToolButton>(),
        {Caption(),
         EnumProp("Style", {"tbsButton", "tbsCheck", "tbsDropDown", "tbsSeparator", "tbsDivider"},
                  &TToolButton::Style, &TToolButton::SetStyle, tbsButton),
         IntProp("ImageIndex", &TToolButton::ImageIndex, &TToolButton::SetImageIndex, -1),
         BoolProp("Down", &TToolButton::Down, &TToolButton::SetDown, false),
         BoolProp("Grouped", &TToolButton::Grouped, &TToolButton::SetGrouped, false),
         ComponentProp("DropdownMenu", &TToolButton::DropdownMenu, &TToolButton::SetDropdownMenu)});
    // Min and Max stand ahead of Position, since a position is judged against its range: 150 fits
    // only after Max has been raised from the default of 100.
    RegT<TProgressBar>("TProgressBar", "TWinControl", Factory<TProgressBar>(),
                       {IntProp("Min", &TProgressBar::Min, &TProgressBar::SetMin, 0),
                        IntProp("Max", &TProgressBar::Max, &TProgressBar::SetMax, 100),
                        IntProp("Position", &TProgressBar::Position, &TProgressBar::SetPosition, 0),
                        IntProp("Step", &TProgressBar::Step, &TProgressBar::SetStep, 10)});
    // The same arrangement as the progress bar, with a default range of 0 to 10.
    RegT<TTrackBar>("TTrackBar", "TWinControl", Factory<TTrackBar>(),
                    {IntProp("Min", &TTrackBar::Min, &TTrackBar::SetMin, 0),
                     IntProp("Max", &TTrackBar::Max, &TTrackBar::SetMax, 10),
                     IntProp("Position", &TTrackBar::Position, &TTrackBar::SetPosition, 0)});
    // DateTime is carried as a floating-point number and converted with rtl::TDateTime on the way
    // in and Value() on the way out. In the usual Delphi convention whole days are before the
    // decimal point and the time of day after it, so a fraction of 0.25 is six in the morning.
    RegT<TDateTimePicker>(
        "TDateTimePicker", "TWinControl", Factory<TDateTimePicker>(),
        {TabStopP(true), ColorP(clWindow),
         EnumProp("Kind", {"dtkDate", "dtkTime", "dtkDateTime"}, &TDateTimePicker::Kind,
                  &TDateTimePicker::SetKind, dtkDate),
         FloatProp(
             "DateTime", [](const TPersistent& o) { return As<TDateTimePicker>(o).DateTime().Value(); },
             [](TPersistent& o, double v) { As<TDateTimePicker>(o).SetDateTime(rtl::TDateTime(v)); }),
         StrProp("Format", &TDateTimePicker::Format, &TDateTimePicker::SetFormat),
         BoolProp("ShowCheckbox", &TDateTimePicker::ShowCheckbox, &TDateTimePicker::SetShowCheckbox, false),
         BoolProp("Checked", &TDateTimePicker::Checked, &TDateTimePicker::SetChecked, true)});
    // Uses the same number form as the DateTime property of the picker, so one value can serve
    // both.
    RegT<TMonthCalendar>(
        "TMonthCalendar", "TCustomControl", Factory<TMonthCalendar>(),
        {FloatProp(
            "Date", [](const TPersistent& o) { return As<TMonthCalendar>(o).Date().Value(); },
            [](TPersistent& o, double v) { As<TMonthCalendar>(o).SetDate(rtl::TDateTime(v)); })});

    // non-visual components
    RegT<TCustomImageList>("TCustomImageList", "TComponent", nullptr,
                           {IntProp("Width", &TCustomImageList::Width, &TCustomImageList::SetWidth, 16),
                            IntProp("Height", &TCustomImageList::Height, &TCustomImageList::SetHeight, 16)});
    // Width and Height come from the parent. The images themselves are not registered here.
    RegT<TImageList>("TImageList", "TCustomImageList", Factory<TImageList>(), {});
    // Only the properties common to both kinds of menu. The items are components of their own,
    // registered as TMenuItem.
    RegT<TMenu>("TMenu", "TComponent", nullptr,
                {ImagesP(&TMenu::Images, &TMenu::SetImages),
                 BoolProp("OwnerDraw", &TMenu::OwnerDraw, &TMenu::SetOwnerDraw, false)});
    RegT<TMainMenu>("TMainMenu", "TMenu", Factory<TMainMenu>(), {});
    RegT<TPopupMenu>("TPopupMenu", "TMenu", Factory<TPopupMenu>(),
                     {BoolProp("AutoPopup", &TPopupMenu::AutoPopup, &TPopupMenu::SetAutoPopup, true)});
    // Descends from TComponent and not from TControl, so the Caption() helper cannot be used: its
    // accessors expect a TControl. Caption, Hint, Enabled and Visible are bound to the item's own
    // members instead.
    RegT<TMenuItem>("TMenuItem", "TComponent", Factory<TMenuItem>(),
                    {StrProp("Caption", &TMenuItem::Caption, &TMenuItem::SetCaption),
                     BoolProp("Checked", &TMenuItem::Checked, &TMenuItem::SetChecked, false),
                     BoolProp("RadioItem", &TMenuItem::RadioItem, &TMenuItem::SetRadioItem, false),
                     BoolProp("AutoCheck", &TMenuItem::AutoCheck, &TMenuItem::SetAutoCheck, false),
                     IntProp("GroupIndex", &TMenuItem::GroupIndex, &TMenuItem::SetGroupIndex, 0),
                     BoolProp("Enabled", &TMenuItem::Enabled, &TMenuItem::SetEnabled, true),
                     BoolProp("Visible", &TMenuItem::Visible, &TMenuItem::SetVisible, true),
                     IntProp("ImageIndex", &TMenuItem::ImageIndex, &TMenuItem::SetImageIndex, -1),
                     IntProp("ShortCut", &TMenuItem::ShortCut, &TMenuItem::SetShortCut, 0),
                     StrProp("Hint", &TMenuItem::Hint, &TMenuItem::SetHint)});
    // The dialog options are plain strings without an explicit default. The chosen file name is
    // not part of the list.
    RegT<TOpenDialog>("TOpenDialog", "TComponent", Factory<TOpenDialog>(),
                      {StrProp("Filter", &TOpenDialog::Filter, &TOpenDialog::SetFilter),
                       StrProp("DefaultExt", &TOpenDialog::DefaultExt, &TOpenDialog::SetDefaultExt),
                       StrProp("Title", &TOpenDialog::Title, &TOpenDialog::SetTitle)});
    // Differs from the open dialog only in its class; the properties are inherited.
    RegT<TSaveDialog>("TSaveDialog", "TOpenDialog", Factory<TSaveDialog>(), {});
    RegT<TColorDialog>("TColorDialog", "TComponent", Factory<TColorDialog>(),
                       {ColorProp("Color", &TColorDialog::Color, &TColorDialog::SetColor, clBlack)});
}

// The events of the standard classes, bound by method name from form files.
void RegisterEvents() {
    // Events are added to entries that already exist, separately from the properties above. The
    // inspector skips them by their kind. A handler is given by pointer to member, so a misspelled
    // event fails to compile, but a misspelled class name string does not.
    auto& reg = TClassRegistry::Instance();
    reg.AddProperties("TTabSheet",
                      {EventProp("OnShow", &TTabSheet::OnShow), EventProp("OnHide", &TTabSheet::OnHide)});
    reg.AddProperties("TCustomTabControl", {EventProp("OnChanging", &TCustomTabControl::OnChanging),
                                            EventProp("OnDrawTab", &TCustomTabControl::OnDrawTab)});
    reg.AddProperties("TPageControl", {EventProp("OnClose", &TPageControl::OnClose)});
    reg.AddProperties("TStatusBar", {EventProp("OnDrawPanel", &TStatusBar::OnDrawPanel)});
    reg.AddProperties("TDateTimePicker", {EventProp("OnCloseUp", &TDateTimePicker::OnCloseUp),
                                          EventProp("OnDropDown", &TDateTimePicker::OnDropDown)});
    // These reach all controls through the parent chain, so descendants list only events of their
    // own or those that need another member.
    reg.AddProperties(
        "TControl",
        {EventProp("OnClick", &TControl::OnClick), EventProp("OnDblClick", &TControl::OnDblClick),
         EventProp("OnMouseDown", &TControl::OnMouseDown), EventProp("OnMouseUp", &TControl::OnMouseUp),
         EventProp("OnMouseMove", &TControl::OnMouseMove), EventProp("OnMouseWheel", &TControl::OnMouseWheel),
         EventProp("OnResize", &TControl::OnResize), EventProp("OnChange", &TControl::OnChange),
         EventProp("OnContextPopup", &TControl::OnContextPopup),
         EventProp("OnCanResize", &TControl::OnCanResize)});
    // Keyboard and focus events need a window, so they start at TWinControl and are not offered
    // for graphic controls such as labels.
    reg.AddProperties("TWinControl", {EventProp("OnKeyDown", &TWinControl::OnKeyDown),
                                      EventProp("OnKeyUp", &TWinControl::OnKeyUp),
                                      EventProp("OnKeyPress", &TWinControl::OnKeyPress),
                                      EventProp("OnEnter", &TWinControl::OnEnter),
                                      EventProp("OnExit", &TWinControl::OnExit)});
    // The name OnChange is already listed for TControl. This entry looks the member up in
    // TDBRadioGroup, so an OnChange declared by that class is the one that gets bound. The same
    // holds for the list view and tree view below.
    reg.AddProperties("TDBRadioGroup", {EventProp("OnChange", &TDBRadioGroup::OnChange)});
    // RegisterAll has no entry for this class, nor for TDBMasterDetailGrid, TListView, TTreeView,
    // TGroupBar or TCustomGrid. This is why the events are added after the data control and data
    // component classes.
    reg.AddProperties("TDBGridEh", {EventProp("OnGetCellParams", &TDBGridEh::OnGetCellParams),
                                    EventProp("OnDrawColumnCell", &TDBGridEh::OnDrawColumnCell),
                                    EventProp("OnTitleBtnClick", &TDBGridEh::OnTitleBtnClick),
                                    EventProp("OnCellClick", &TDBGridEh::OnCellClick),
                                    EventProp("OnEditButtonClick", &TDBGridEh::OnEditButtonClick),
                                    EventProp("OnColEnter", &TDBGridEh::OnColEnter),
                                    EventProp("OnSelectionChange", &TDBGridEh::OnSelectionChange),
                                    EventProp("OnSortMarkingChanged", &TDBGridEh::OnSortMarkingChanged)});
    reg.AddProperties("TDBMasterDetailGrid",
                      {EventProp("OnFocusedRowChanged", &TDBMasterDetailGrid::OnFocusedRowChanged),
                       EventProp("OnExpanding", &TDBMasterDetailGrid::OnExpanding)});
    reg.AddProperties("TCustomPanel", {EventProp("OnPaint", &TCustomPanel::OnPaint)});
    reg.AddProperties("TSplitter", {EventProp("OnCanResizeSplit", &TSplitter::OnCanResizeSplit),
                                    EventProp("OnMoved", &TSplitter::OnMoved)});
    reg.AddProperties("TPaintBox", {EventProp("OnPaint", &TPaintBox::OnPaint)});
    reg.AddProperties("TTimer", {EventProp("OnTimer", &TTimer::OnTimer)});
    // OnShow, OnHide and OnClose also appear under TTabSheet or TPageControl. They are different
    // members with possibly different signatures, so each class needs its own entry.
    reg.AddProperties(
        "TCustomForm",
        {EventProp("OnCreate", &TCustomForm::OnCreate), EventProp("OnShow", &TCustomForm::OnShow),
         EventProp("OnHide", &TCustomForm::OnHide), EventProp("OnActivate", &TCustomForm::OnActivate),
         EventProp("OnDeactivate", &TCustomForm::OnDeactivate), EventProp("OnClose", &TCustomForm::OnClose),
         EventProp("OnCloseQuery", &TCustomForm::OnCloseQuery),
         EventProp("OnDestroy", &TCustomForm::OnDestroy), EventProp("OnPaint", &TCustomForm::OnPaint)});
    reg.AddProperties("TCustomGrid", {EventProp("OnDrawCell", &TCustomGrid::OnDrawCell),
                                      EventProp("OnSelectCell", &TCustomGrid::OnSelectCell),
                                      EventProp("OnTopLeftChanged", &TCustomGrid::OnTopLeftChanged)});
    reg.AddProperties("TGroupBar", {EventProp("OnItemClick", &TGroupBar::OnItemClick),
                                    EventProp("OnGroupChange", &TGroupBar::OnGroupChange)});
    reg.AddProperties("TCustomImageList", {EventProp("OnChange", &TCustomImageList::OnChange)});
    reg.AddProperties("TListView", {EventProp("OnChange", &TListView::OnChange),
                                    EventProp("OnSelectItem", &TListView::OnSelectItem),
                                    EventProp("OnItemChecked", &TListView::OnItemChecked),
                                    EventProp("OnDrawItem", &TListView::OnDrawItem),
                                    EventProp("OnCompare", &TListView::OnCompare),
                                    EventProp("OnDeletion", &TListView::OnDeletion)});
    // A menu item is no TControl, so even OnClick has to be listed here; nothing comes from
    // TControl's events.
    reg.AddProperties("TMenuItem", {EventProp("OnClick", &TMenuItem::OnClick),
                                    EventProp("OnDrawItem", &TMenuItem::OnDrawItem),
                                    EventProp("OnAdvancedDrawItem", &TMenuItem::OnAdvancedDrawItem),
                                    EventProp("OnMeasureItem", &TMenuItem::OnMeasureItem)});
    reg.AddProperties("TPopupMenu", {EventProp("OnPopup", &TPopupMenu::OnPopup)});
    reg.AddProperties("TCustomListControl", {EventProp("OnDrawItem", &TCustomListControl::OnDrawItem),
                                             EventProp("OnMeasureItem", &TCustomListControl::OnMeasureItem)});
    reg.AddProperties("TCustomComboBox", {EventProp("OnSelect", &TCustomComboBox::OnSelect),
                                          EventProp("OnDropDown", &TCustomComboBox::OnDropDown),
                                          EventProp("OnCloseUp", &TCustomComboBox::OnCloseUp)});
    reg.AddProperties("TCheckListBox", {EventProp("OnClickCheck", &TCheckListBox::OnClickCheck)});
    // The pairs OnExpanding and OnExpanded, OnCollapsing and OnCollapsed, OnEditing and OnEdited
    // are separate events, and mixing up the member of a pair would still compile if their types
    // agree.
    reg.AddProperties(
        "TTreeView",
        {EventProp("OnChange", &TTreeView::OnChange), EventProp("OnChanging", &TTreeView::OnChanging),
         EventProp("OnExpanding", &TTreeView::OnExpanding),
         EventProp("OnCollapsing", &TTreeView::OnCollapsing), EventProp("OnExpanded", &TTreeView::OnExpanded),
         EventProp("OnCollapsed", &TTreeView::OnCollapsed), EventProp("OnEditing", &TTreeView::OnEditing),
         EventProp("OnEdited", &TTreeView::OnEdited), EventProp("OnDeletion", &TTreeView::OnDeletion),
         EventProp("OnCustomDrawItem", &TTreeView::OnCustomDrawItem),
         EventProp("OnAdvancedCustomDrawItem", &TTreeView::OnAdvancedCustomDrawItem),
         EventProp("OnCompare", &TTreeView::OnCompare)});
}

} // namespace

// The entry point, cheap enough to be called before each use of the registry, as the inspector's
// Refresh does. The work is done by the first call, and other threads arriving meanwhile wait
// until it is finished. If a step throws, the flag stays unset and the next call starts again from
// the beginning.
void RegisterStandardClasses() {
    static std::once_flag once;
    // Nothing called from here may call RegisterStandardClasses itself: entering call_once again
    // with the same flag would deadlock.
    std::call_once(once, [] {
        // The order matters. RegisterAll creates the base classes that the other steps extend or
        // name as parents, so it comes first.
        RegisterAll();
        RegisterDesignerLeftovers();
        RegisterDataControlClasses();
        RegisterDataComponentClasses();
        // Adds events to classes from RegisterAll and to some it does not contain, such as
        // TDBGridEh, so it follows both data steps.
        RegisterEvents();
        RegisterVendorClasses();
    });
}

} // namespace vcl
