/*
 * Mirrors groups of clickable items into a group bar, and tells the class registry how to create,
 * read and write the TRz, Tcx and related component classes. A TRzGroup keeps its own caption,
 * open state and item collection; a change to the collection leads to Sync, which rebuilds the
 * matching group in the bar from them. RegisterVendorClasses describes each class by a parent name
 * and a property list, and small helpers build the lists that many classes share. Several helpers
 * copy properties out of the registry, so a base class has to be registered before the classes
 * that borrow from it.
 */
#include "vcl/VendorClasses.h"
#include "vcl/StatusControls.h"

#include "vcl/DataComponents.h"
#include "vcl/Dialogs.h"
#include "vcl/TypInfo.h"

namespace vcl {

// ---- the group bar of components

void TRzGroupBar::GetChildren(const std::function<void(TComponent*)>& proc, const TComponent* root) const {
    // The inherited call reports the bar's own children. Groups are plain components and not child
    // controls, so they are found by searching the components of root for those attached to this
    // bar. Without a root there is nothing to search and no group is reported.
    TGroupBar::GetChildren(proc, root);
    if (!root) return;
    for (int i = 0; i < root->ComponentCount(); ++i)
        if (auto* g = dynamic_cast<TRzGroup*>(root->Components(i)); g && g->GroupBar() == this) proc(g);
}

// The item setters share one pattern: store the value, then notify the collection, whose OnUpdate
// is the group's Sync. They use Collection() unchecked, so an item must belong to a collection
// when a setter runs. Equal values are not filtered out and notify too.
void TRzGroupItem::SetCaption(const std::string& v) {
    caption_ = v;
    Collection()->Changed();
}
void TRzGroupItem::SetImageIndex(int v) {
    imageIndex_ = v;
    Collection()->Changed();
}
void TRzGroupItem::SetTag(std::intptr_t v) {
    tag_ = v;
    Collection()->Changed();
}
void TRzGroupItem::SetEnabled(bool v) {
    enabled_ = v;
    Collection()->Changed();
}
void TRzGroupItem::SetVisible(bool v) {
    visible_ = v;
    Collection()->Changed();
}

TRzGroup::TRzGroup(TComponent* AOwner)
    : TComponent(AOwner),
      items_(this, "TRzGroupItem", [](TCollection* c) -> TCollectionItem* { return new TRzGroupItem(c); }) {
    // The lambda captures this, so the destructor clears it before the members go.
    items_.OnUpdate = [this] { Sync(); };
}

TRzGroup::~TRzGroup() {
    // The order matters. With OnUpdate cleared, the later destruction of items_ can't call Sync on
    // a half-destroyed group. The bar's group is then deleted while the items still exist, because
    // its click handlers hold raw pointers to them.
    items_.OnUpdate = nullptr;
    SetGroupBar(nullptr);
    Destroying();
}

// group_ points to an object the bar holds, so it counts only while bar_ is set. Callers go
// through this method and not through group_, and treat null as "not attached".
TGroupBarGroup* TRzGroup::Group() const {
    return bar_ ? group_ : nullptr;
}

void TRzGroup::SetGroupBar(TRzGroupBar* bar) {
    // The old group is removed through the old bar, so this has to come before bar_ is
    // overwritten. Passing the bar already in use also deletes the group and builds a new one.
    if (TGroupBarGroup* g = Group()) bar_->DeleteGroup(g->Index());
    group_ = nullptr;
    bar_ = bar;
    if (!bar) return;
    // The caption is passed here because Sync copies only the items and the open state.
    group_ = &bar->AddGroup(caption_);
    Sync();
}

void TRzGroup::SetCaption(const std::string& v) {
    caption_ = v;
    if (TGroupBarGroup* g = Group()) g->SetCaption(v);
}

bool TRzGroup::Opened() const {
    // While attached, the bar's group is the authority on the open state; the stored value answers
    // only when there is no group.
    TGroupBarGroup* g = Group();
    return g ? g->Opened() : opened_;
}

void TRzGroup::SetOpened(bool v) {
    // The value is stored even without a bar, so a stream may set Opened before the group gets its
    // parent; Sync applies it once the group exists.
    opened_ = v;
    if (TGroupBarGroup* g = Group()) g->SetOpened(v);
}

TRzGroupItem& TRzGroup::AddItem(const std::string& caption, int imageIndex, std::intptr_t tag) {
    // Add and the three setters would each notify the collection. The update bracket groups them
    // into one change, and every BeginUpdate needs its EndUpdate to bring the counter back down.
    // The cast holds because the factory given in the constructor makes only TRzGroupItem objects.
    // The returned item stays owned by items_.
    items_.BeginUpdate();
    auto* item = static_cast<TRzGroupItem*>(items_.Add());
    item->SetCaption(caption);
    item->SetImageIndex(imageIndex);
    item->SetTag(tag);
    items_.EndUpdate();
    return *item;
}

void TRzGroup::SetParentComponent(TComponent* parent) {
    // A parent of another type, or null, fails the cast and leaves the present bar as it is;
    // detaching takes SetGroupBar(nullptr).
    if (auto* bar = dynamic_cast<TRzGroupBar*>(parent)) SetGroupBar(bar);
}

void TRzGroup::Sync() {
    TGroupBarGroup* g = Group();
    if (!g) return;
    // The shown items are rebuilt from nothing on each call, so references to earlier
    // TGroupBarItem objects must not be kept across a change to the collection.
    g->ClearItems();
    for (int i = 0; i < items_.Count(); ++i) {
        auto* item = static_cast<TRzGroupItem*>(items_.Items(i));
        TGroupBarItem& shown = g->AddItem(item->Caption(), item->ImageIndex(), item->Tag());
        shown.SetEnabled(item->Enabled());
        shown.SetVisible(item->Visible());
        // The handler is looked up at the time of the click, so one assigned to the item later
        // works without another Sync. The sender passed on is the TRzGroupItem and not the bar's
        // own item. The captured pointer requires that the shown entry goes before the item is
        // freed.
        shown.OnClick = [item](TObject*) {
            if (item->OnClick) item->OnClick(item);
        };
    }
    g->SetOpened(opened_);
}

namespace {

// Registers T under the given name. T needs a constructor taking the owner component. IsInstance
// is also true for classes derived from T, which lets an unregistered descendant use this entry.
// Registering the same name again replaces the earlier entry.
template <class T> void Vendor(const char* name, const char* parent, std::vector<TPropInfo> props = {}) {
    TClassInfo info;
    info.Name = name;
    info.Parent = parent;
    info.Create = [](TComponent* owner) -> TComponent* { return new T(owner); };
    info.IsInstance = [](const TPersistent& o) { return dynamic_cast<const T*>(&o) != nullptr; };
    info.Properties = std::move(props);
    TClassRegistry::Instance().Register(std::move(info));
}

// An inherited property that the class reads but writes under another name ("Color" as "Style.Color").
TPropInfo ReadOnlyAlias(const char* className, const char* property) {
    // The result of FindProperty is dereferenced unchecked, so the class and the property must
    // already be registered. The copy keeps its name and so takes the place of the ancestor's
    // entry; its setter still works, so layouts using the old name can be read, while Stored keeps
    // it from being written.
    TPropInfo p = *TClassRegistry::Instance().FindProperty(className, property);
    p.Stored = [](const TPersistent&) { return false; };
    return p;
}

// The control's colour as "Style.Color", with the default of the base class.
std::vector<TPropInfo> StyleColor(const char* base) {
    // This copy keeps the getter, setter and default of Color and changes only the name, so both
    // names reach the same colour and only "Style.Color" is written.
    TPropInfo style = *TClassRegistry::Instance().FindProperty(base, "Color");
    style.Name = "Style.Color";
    return {ReadOnlyAlias(base, "Color"), style};
}

// "DataBinding.DataField" and "DataBinding.DataSource" in place of DataField and DataSource.
template <class T> std::vector<TPropInfo> DataBinding(const char* base) {
    // T is named explicitly in the calls below because the data members may come from a mix-in
    // that is no persistent; the object is then cast to T itself. A field name of "NAME" is
    // written once, as "DataBinding.DataField", and an empty one not at all.
    auto props = StyleColor(base);
    props.push_back(ReadOnlyAlias(base, "DataField"));
    props.push_back(ReadOnlyAlias(base, "DataSource"));
    props.push_back(StrProp<T>("DataBinding.DataField", &T::DataField, &T::SetDataField));
    props.push_back(DataSourceProp<T>("DataBinding.DataSource", &T::DataSource, &T::SetDataSource));
    return props;
}

// Extends the list it is given, so it can follow StyleColor or DataBinding. The defaults here only
// decide what is written and do not initialise an object: a class whose constructor starts from
// another value would lose a saved default on reload.
template <class T> std::vector<TPropInfo> CalcProperties(std::vector<TPropInfo> props, const char* base) {
    for (const char* p : {"DisplayFormat", "MinValue", "MaxValue"})
        props.push_back(ReadOnlyAlias(base, p));
    props.push_back(
        StrProp<T>("Properties.DisplayFormat", &T::DisplayFormat, &T::SetDisplayFormat, ",0.00;-,0.00"));
    props.push_back(FloatProp<T>("Properties.MinValue", &T::MinValue, &T::SetMinValue, 0.0));
    props.push_back(FloatProp<T>("Properties.MaxValue", &T::MaxValue, &T::SetMaxValue, 0.0));
    return props;
}

const std::vector<std::string>& FrameStyleNames() {
    // A name's position is its numeric value, so this order has to follow TRzFrameStyle: the first
    // entry, "fsNone", stands for 0. Inserting or moving a name changes the meaning of saved
    // layouts.
    static const std::vector<std::string> names = {"fsNone",   "fsFlat",     "fsFlatBold", "fsFlatRounded",
                                                   "fsGroove", "fsBump",     "fsLowered",  "fsButtonDown",
                                                   "fsRaised", "fsButtonUp", "fsStatus",   "fsPopup"};
    return names;
}

// Appends the shared frame and gradient properties for any class T that has these members. Both
// borders default to none here; RzPanelStyle replaces those two entries for TRzPanel.
template <class T> std::vector<TPropInfo> RzStyle(std::vector<TPropInfo> props = {}) {
    props.push_back(
        EnumProp<T>("BorderOuter", FrameStyleNames(), &T::BorderOuter, &T::SetBorderOuter, rfsNone));
    props.push_back(
        EnumProp<T>("BorderInner", FrameStyleNames(), &T::BorderInner, &T::SetBorderInner, rfsNone));
    props.push_back(EnumProp<T>("FrameStyle", FrameStyleNames(), &T::FrameStyle, &T::SetFrameStyle, rfsFlat));
    props.push_back(BoolProp<T>("FrameVisible", &T::FrameVisible, &T::SetFrameVisible, false));
    props.push_back(ColorProp<T>("FrameColor", &T::FrameColor, &T::SetFrameColor, clBtnShadow));
    props.push_back(EnumProp<T>("VisualStyle", {"vsClassic", "vsWinXP", "vsGradient"}, &T::VisualStyle,
                                &T::SetVisualStyle, rvsWinXP));
    props.push_back(EnumProp<T>("GradientColorStyle", {"gcsSystem", "gcsMSOffice", "gcsCustom"},
                                &T::GradientColorStyle, &T::SetGradientColorStyle, rgcsSystem));
    props.push_back(
        ColorProp<T>("GradientColorStart", &T::GradientColorStart, &T::SetGradientColorStart, clWhite));
    props.push_back(
        ColorProp<T>("GradientColorStop", &T::GradientColorStop, &T::SetGradientColorStop, clBtnFace));
    props.push_back(BoolProp<T>("HotTrack", &T::HotTrack, &T::SetHotTrack, false));
    return props;
}

template <class T> std::vector<TPropInfo> CurrencyProps() {
    return {StrProp<T>("DisplayFormat", &T::DisplayFormat, &T::SetDisplayFormat, ",0.00;-,0.00"),
            FloatProp<T>("MinValue", &T::MinValue, &T::SetMinValue, 0.0),
            FloatProp<T>("MaxValue", &T::MaxValue, &T::SetMaxValue, 0.0)};
}

// Reduces a frame style to the nearest plain bevel. The default branch takes in flat styles as
// well as sunken ones, so rfsFlat gives bvLowered and not bvNone.
TBevelCut BevelOf(TRzFrameStyle s) {
    switch (s) {
    case rfsNone: return bvNone;
    case rfsRaised:
    case rfsButtonUp:
    case rfsBump:
    case rfsPopup: return bvRaised;
    default: return bvLowered;
    }
}

// Raize's panel draws its frame by its borders, raised outside and none inside unless the layout says
// otherwise (the panel's bevels follow them; a flat border's line is drawn over its sunken edge).
std::vector<TPropInfo> RzPanelStyle() {
    auto props = RzStyle<TRzPanel>();
    for (auto& p : props) {
        const bool outer = p.Name == "BorderOuter";
        if (!outer && p.Name != "BorderInner") continue;
        // The entry is replaced in place, keeping its position in the list. The name is copied
        // into the argument before the assignment overwrites p.
        p = EnumProp(
            p.Name, FrameStyleNames(),
            [outer](const TPersistent& o) {
                const auto& panel = static_cast<const TRzPanel&>(o);
                if (!outer) return static_cast<int>(panel.BorderInner());
                // a panel whose border was never set stands raised as its bevel does
                if (panel.BorderOuter() == rfsNone && panel.BevelOuter() == bvRaised) return int(rfsRaised);
                // With rfsNone and a raised bevel the line above reports rfsRaised, which equals
                // the default, so an untouched panel writes nothing. Choosing "fsNone" also sets
                // the bevel to bvNone, so this line then returns rfsNone, which differs from the
                // default and is written.
                return static_cast<int>(panel.BorderOuter());
            },
            [outer](TPersistent& o, int v) {
                auto& panel = static_cast<TRzPanel&>(o);
                const auto style = static_cast<TRzFrameStyle>(v);
                if (outer) {
                    // Setting a border overwrites the matching bevel, so a bevel that is to differ
                    // has to be set after the border.
                    panel.SetBorderOuter(style);
                    panel.SetBevelOuter(BevelOf(style));
                } else {
                    panel.SetBorderInner(style);
                    panel.SetBevelInner(BevelOf(style));
                }
            },
            true, outer ? int(rfsRaised) : int(rfsNone));
    }
    // the bevels follow the borders: a layout names them only where they differ
    for (const bool outer : {true, false}) {
        // The outer bevel defaults to raised and the inner to none, in step with the border
        // defaults through BevelOf. The names stand in the order of the TBevelCut values.
        TPropInfo bevel = EnumProp(
            outer ? "BevelOuter" : "BevelInner", {"bvNone", "bvLowered", "bvRaised", "bvSpace"},
            [outer](const TPersistent& o) {
                const auto& panel = static_cast<const TRzPanel&>(o);
                return static_cast<int>(outer ? panel.BevelOuter() : panel.BevelInner());
            },
            [outer](TPersistent& o, int v) {
                auto& panel = static_cast<TRzPanel&>(o);
                if (outer) panel.SetBevelOuter(static_cast<TBevelCut>(v));
                else panel.SetBevelInner(static_cast<TBevelCut>(v));
            },
            true, outer ? int(bvRaised) : int(bvNone));
        // A bevel is written only if it passes this test and also differs from its default. With
        // BorderOuter rfsFlat, BevelOf gives bvLowered: a bevel of bvLowered is left out, while
        // bvNone is written.
        bevel.Stored = [outer](const TPersistent& o) {
            const auto& panel = static_cast<const TRzPanel&>(o);
            if (!outer) return panel.BevelInner() != BevelOf(panel.BorderInner());
            // Makes the same substitution as the BorderOuter getter, so an untouched panel
            // compares bvRaised with bvRaised and its bevel is not written.
            const TRzFrameStyle border = panel.BorderOuter() == rfsNone && panel.BevelOuter() == bvRaised
                                             ? rfsRaised
                                             : panel.BorderOuter();
            return panel.BevelOuter() != BevelOf(border);
        };
        props.push_back(std::move(bevel));
    }
    return props;
}

} // namespace

// The standard base classes named as parents have to be in the registry before this runs. Within
// it, the order of calls matters wherever a helper looks up a property of a class registered
// further up.
void RegisterVendorClasses() {
    // the model's currency editor first
    auto currency = CurrencyProps<TCurrencyEdit>();
    // Value is added for the unbound editor only; TDBCurrencyEdit below gets just the format and
    // the limits.
    currency.push_back(FloatProp("Value", &TCurrencyEdit::Value, &TCurrencyEdit::SetValue, 0.0));
    Vendor<TCurrencyEdit>("TCurrencyEdit", "TCustomEdit", std::move(currency));
    Vendor<TDBCurrencyEdit>("TDBCurrencyEdit", "TDBEdit", CurrencyProps<TDBCurrencyEdit>());

    // VisibleButtons is a bit mask whose element names follow the bit order, so a new button's
    // name must go where its bit is. A mask equal to nbAllButtons is not written.
    Vendor<TDBNavigator>(
        "TDBNavigator", "TCustomControl",
        {DataSourceProp<TDBNavigator>("DataSource", &TDBNavigator::DataSource, &TDBNavigator::SetDataSource),
         SetProp("VisibleButtons",
                 {"nbFirst", "nbPrior", "nbNext", "nbLast", "nbInsert", "nbDelete", "nbEdit", "nbPost",
                  "nbCancel", "nbRefresh"},
                 &TDBNavigator::VisibleButtons, &TDBNavigator::SetVisibleButtons, nbAllButtons),
         BoolProp("ConfirmDelete", &TDBNavigator::ConfirmDelete, &TDBNavigator::SetConfirmDelete, true)});
    {
        // Registered by hand because Vendor would need a constructor taking an owner component.
        // Create stays empty, so the registry can describe such an object but not make one.
        TClassInfo item;
        item.Name = "TImageComboItem";
        item.Parent = "TPersistent";
        item.IsInstance = [](const TPersistent& o) {
            return dynamic_cast<const TImageComboItem*>(&o) != nullptr;
        };
        item.Properties = {
            StrProp("Description", &TImageComboItem::Description, &TImageComboItem::SetDescription),
            IntProp("ImageIndex", &TImageComboItem::ImageIndex, &TImageComboItem::SetImageIndex, -1),
            StrProp("Value", &TImageComboItem::Value, &TImageComboItem::SetValue)};
        TClassRegistry::Instance().Register(std::move(item));
    }
    // The inherited Items and Text can still be read from a layout, but the entries are written
    // through the ItemsEx collection.
    Vendor<TImageComboBox>(
        "TImageComboBox", "TCustomComboBox",
        {ReadOnlyAlias("TCustomComboBox", "Items"), ReadOnlyAlias("TCustomComboBox", "Text"),
         EnumProp("Style",
                  {"csDropDown", "csSimple", "csDropDownList", "csOwnerDrawFixed", "csOwnerDrawVariable"},
                  &TImageComboBox::Style, &TImageComboBox::SetStyle, csDropDownList),
         CollectionProp("ItemsEx", &TImageComboBox::ItemsEx),
         ComponentProp("Images", &TImageComboBox::Images, &TImageComboBox::SetImages)});
    Vendor<TPrinterSetupDialog>("TPrinterSetupDialog", "TComponent");

    Vendor<TcxDBTextEdit>("TcxDBTextEdit", "TDBEdit", DataBinding<TcxDBTextEdit>("TDBEdit"));
    Vendor<TcxDBMemo>("TcxDBMemo", "TDBMemo", DataBinding<TcxDBMemo>("TDBMemo"));
    // The aliases are looked up on TDBCurrencyEdit, so its registration above must come first.
    // DataField is found there although its parent TDBEdit publishes it, since lookup includes
    // inherited properties.
    Vendor<TcxDBCalcEdit>(
        "TcxDBCalcEdit", "TDBCurrencyEdit",
        CalcProperties<TcxDBCalcEdit>(DataBinding<TcxDBCalcEdit>("TDBCurrencyEdit"), "TDBCurrencyEdit"));
    Vendor<TcxDBCurrencyEdit>("TcxDBCurrencyEdit", "TDBCurrencyEdit",
                              CalcProperties<TcxDBCurrencyEdit>(
                                  DataBinding<TcxDBCurrencyEdit>("TDBCurrencyEdit"), "TDBCurrencyEdit"));
    Vendor<TcxDBSpinEdit>(
        "TcxDBSpinEdit", "TDBCurrencyEdit",
        CalcProperties<TcxDBSpinEdit>(DataBinding<TcxDBSpinEdit>("TDBCurrencyEdit"), "TDBCurrencyEdit"));
    Vendor<TcxDBDateEdit>("TcxDBDateEdit", "TDBDateTimeEdit", DataBinding<TcxDBDateEdit>("TDBDateTimeEdit"));
    {
        // The list properties are treated like the data binding: the old names stay readable and
        // the "Properties." names are written. A KeyField of "ID" is thus saved once, as
        // "Properties.KeyFieldNames".
        auto props = DataBinding<TcxDBLookupComboBox>("TDBLookupComboBox");
        for (const char* p : {"KeyField", "ListField", "ListSource"})
            props.push_back(ReadOnlyAlias("TDBLookupComboBox", p));
        props.push_back(StrProp("Properties.KeyFieldNames", &TcxDBLookupComboBox::KeyField,
                                &TcxDBLookupComboBox::SetKeyField));
        props.push_back(StrProp("Properties.ListFieldNames", &TcxDBLookupComboBox::ListField,
                                &TcxDBLookupComboBox::SetListField));
        props.push_back(DataSourceProp<TcxDBLookupComboBox>(
            "Properties.ListSource", &TcxDBLookupComboBox::ListSource, &TcxDBLookupComboBox::SetListSource));
        props.push_back(IntProp("Properties.DropDownWidth", &TcxDBLookupComboBox::DropDownWidth,
                                &TcxDBLookupComboBox::SetDropDownWidth, 0));
        Vendor<TcxDBLookupComboBox>("TcxDBLookupComboBox", "TDBLookupComboBox", std::move(props));
    }
    Vendor<TcxDBComboBox>("TcxDBComboBox", "TDBComboBox", DataBinding<TcxDBComboBox>("TDBComboBox"));
    Vendor<TcxDBCheckBox>("TcxDBCheckBox", "TDBCheckBox", DataBinding<TcxDBCheckBox>("TDBCheckBox"));
    Vendor<TcxDBLabel>("TcxDBLabel", "TDBText", DataBinding<TcxDBLabel>("TDBText"));
    Vendor<TcxDBImage>("TcxDBImage", "TDBImage", DataBinding<TcxDBImage>("TDBImage"));
    Vendor<TcxDBVerticalGrid>("TcxDBVerticalGrid", "TDBVerticalGrid");
    Vendor<TcxVerticalGrid>("TcxVerticalGrid", "TDBVerticalGrid");
    Vendor<TcxTextEdit>("TcxTextEdit", "TEdit", StyleColor("TEdit"));
    Vendor<TcxMemo>("TcxMemo", "TMemo", StyleColor("TMemo"));
    // The unbound editors take StyleColor where the bound ones take DataBinding, as they have no
    // data field. Value is inherited from TCurrencyEdit and keeps its plain name.
    Vendor<TcxCalcEdit>("TcxCalcEdit", "TCurrencyEdit",
                        CalcProperties<TcxCalcEdit>(StyleColor("TCurrencyEdit"), "TCurrencyEdit"));
    Vendor<TcxCurrencyEdit>("TcxCurrencyEdit", "TCurrencyEdit",
                            CalcProperties<TcxCurrencyEdit>(StyleColor("TCurrencyEdit"), "TCurrencyEdit"));
    Vendor<TcxSpinEdit>("TcxSpinEdit", "TSpinEdit", StyleColor("TSpinEdit"));
    Vendor<TcxDateEdit>("TcxDateEdit", "TDateTimePicker");
    // Has to stay ahead of TcxCheckComboBox, whose aliases look up properties of TCheckComboBox
    // and need that class in the registry.
    RegisterCheckComboBox();
    // Kind is published again to make dtkTime the default, so a time editor writes it only when it
    // shows something else.
    Vendor<TcxTimeEdit>("TcxTimeEdit", "TDateTimePicker",
                        {EnumProp("Kind", {"dtkDate", "dtkTime", "dtkDateTime"}, &TcxTimeEdit::Kind,
                                  &TcxTimeEdit::SetKind, dtkTime)});
    // The four inherited names are silenced and the same members are published under new ones;
    // Value becomes "EditValue", without the "Properties." prefix.
    Vendor<TcxCheckComboBox>(
        "TcxCheckComboBox", "TCheckComboBox",
        {ReadOnlyAlias("TCheckComboBox", "Items"), ReadOnlyAlias("TCheckComboBox", "EmptySelectionText"),
         ReadOnlyAlias("TCheckComboBox", "Delimiter"), ReadOnlyAlias("TCheckComboBox", "Value"),
         CollectionProp("Properties.Items", &TcxCheckComboBox::Items),
         StrProp("Properties.EmptySelectionText", &TcxCheckComboBox::EmptySelectionText,
                 &TcxCheckComboBox::SetEmptySelectionText),
         StrProp("Properties.Delimiter", &TcxCheckComboBox::Delimiter, &TcxCheckComboBox::SetDelimiter, ";"),
         StrProp("EditValue", &TcxCheckComboBox::Value, &TcxCheckComboBox::SetValue)});
    Vendor<TcxComboBox>("TcxComboBox", "TComboBox", StyleColor("TComboBox"));
    Vendor<TcxCheckBox>("TcxCheckBox", "TCheckBox");
    Vendor<TcxLabel>("TcxLabel", "TLabel");
    Vendor<TcxImage>("TcxImage", "TImage");
    // Both names lead to the same collection and the same image list. TImageComboBox must already
    // be registered for the aliases to be found.
    Vendor<TcxImageComboBox>(
        "TcxImageComboBox", "TImageComboBox",
        {ReadOnlyAlias("TImageComboBox", "ItemsEx"), ReadOnlyAlias("TImageComboBox", "Images"),
         CollectionProp("Properties.Items", &TcxImageComboBox::ItemsEx),
         ComponentProp("Properties.Images", &TcxImageComboBox::Images, &TcxImageComboBox::SetImages)});
    Vendor<TcxDBNavigator>("TcxDBNavigator", "TDBNavigator");
    Vendor<TcxCustomInnerTextEdit>("TcxCustomInnerTextEdit", "TEdit");
    Vendor<TcxCustomInnerMemo>("TcxCustomInnerMemo", "TMemo");
    Vendor<TcxCustomComboBoxInnerEdit>("TcxCustomComboBoxInnerEdit", "TEdit");
    Vendor<TcxControlScrollBar>("TcxControlScrollBar", "TCustomControl");
    Vendor<TcxSizeGrip>("TcxSizeGrip", "TGraphicControl");

    Vendor<TRzPanel>("TRzPanel", "TPanel", RzPanelStyle());
    Vendor<TGradientBackground>(
        "TGradientBackground", "TGraphicControl",
        {ColorProp("GradientColorStart", &TGradientBackground::GradientColorStart,
                   &TGradientBackground::SetGradientColorStart, clBtnFace),
         ColorProp("GradientColorStop", &TGradientBackground::GradientColorStop,
                   &TGradientBackground::SetGradientColorStop, clBtnFace),
         BoolProp("ShowGlyph", &TGradientBackground::ShowGlyph, &TGradientBackground::SetShowGlyph, true)});
    Vendor<TRzBackground>("TRzBackground", "TGradientBackground");
    // An event is saved as the name of its method; an unbound one yields the empty value, which is
    // its default, and is left out.
    Vendor<TSizePanel>("TSizePanel", "TPanel",
                       {IntProp("SizeBarWidth", &TSizePanel::SizeBarWidth, &TSizePanel::SetSizeBarWidth, 4),
                        EventProp("OnResize", &TSizePanel::OnResize)});
    // From here on the wrapper classes combine a standard parent with RzStyle for their own type.
    // The type given to RzStyle must be the class being registered, because the accessors cast the
    // object to it.
    Vendor<TRzSizePanel>("TRzSizePanel", "TSizePanel", RzStyle<TRzSizePanel>());
    Vendor<TRzGroupBox>("TRzGroupBox", "TGroupBox", RzStyle<TRzGroupBox>());
    Vendor<TRzToolbar>("TRzToolbar", "TToolBar", RzStyle<TRzToolbar>());
    Vendor<TRzToolButton>("TRzToolButton", "TToolButton", RzStyle<TRzToolButton>());
    Vendor<TRzButton>("TRzButton", "TButton", RzStyle<TRzButton>());
    Vendor<TRzBitBtn>("TRzBitBtn", "TBitBtn", RzStyle<TRzBitBtn>());
    Vendor<TRzLabel>("TRzLabel", "TLabel", RzStyle<TRzLabel>());
    Vendor<TRzEdit>("TRzEdit", "TEdit", RzStyle<TRzEdit>());
    Vendor<TRzPaintEdit>("TRzPaintEdit", "TEdit", RzStyle<TRzPaintEdit>());
    Vendor<TRzMemo>("TRzMemo", "TMemo", RzStyle<TRzMemo>());
    Vendor<TRzDBEdit>("TRzDBEdit", "TDBEdit", RzStyle<TRzDBEdit>());
    Vendor<TRzDBMemo>("TRzDBMemo", "TDBMemo", RzStyle<TRzDBMemo>());
    Vendor<TRzTreeView>("TRzTreeView", "TTreeView", RzStyle<TRzTreeView>());
    Vendor<TRzCheckList>("TRzCheckList", "TCheckListBox", RzStyle<TRzCheckList>());
    Vendor<TRzPageControl>("TRzPageControl", "TPageControl", RzStyle<TRzPageControl>());
    Vendor<TRzTabSheet>("TRzTabSheet", "TTabSheet", RzStyle<TRzTabSheet>());
    Vendor<TRzGroupBar>("TRzGroupBar", "TGroupBar", RzStyle<TRzGroupBar>());
    {
        // The name must stay equal to the item class name that the TRzGroup constructor gives its
        // collection. As with TImageComboItem, Create stays empty: these items are made by the
        // collection's factory.
        TClassInfo item;
        item.Name = "TRzGroupItem";
        item.Parent = "TPersistent";
        item.IsInstance = [](const TPersistent& o) {
            return dynamic_cast<const TRzGroupItem*>(&o) != nullptr;
        };
        item.Properties = {StrProp("Caption", &TRzGroupItem::Caption, &TRzGroupItem::SetCaption),
                           IntProp("ImageIndex", &TRzGroupItem::ImageIndex, &TRzGroupItem::SetImageIndex, -1),
                           IntProp("Tag", &TRzGroupItem::Tag, &TRzGroupItem::SetTag, 0),
                           BoolProp("Enabled", &TRzGroupItem::Enabled, &TRzGroupItem::SetEnabled, true),
                           BoolProp("Visible", &TRzGroupItem::Visible, &TRzGroupItem::SetVisible, true),
                           EventProp("OnClick", &TRzGroupItem::OnClick)};
        TClassRegistry::Instance().Register(std::move(item));
    }
    // Opened is read from the bar's group while attached, so a group closed in the bar differs
    // from the default of true and is written. The bar itself is no property here; it is set
    // through SetParentComponent.
    Vendor<TRzGroup>("TRzGroup", "TComponent",
                     {StrProp("Caption", &TRzGroup::Caption, &TRzGroup::SetCaption),
                      BoolProp("Opened", &TRzGroup::Opened, &TRzGroup::SetOpened, true),
                      CollectionProp("Items", &TRzGroup::Items)});
    Vendor<TRzTabScroller>("TRzTabScroller", "TCustomControl");
    // Inherits the panel's border and bevel rules by naming TRzPanel as parent, so it needs no
    // style list of its own.
    Vendor<TRzStatusBar>("TRzStatusBar", "TRzPanel");
    RegisterStatusControls();
}

} // namespace vcl
