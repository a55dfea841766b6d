// The published properties of the data-aware controls, grids, trees and lists (streams and
// inspectors). Data sources are not components: forms connect them in code after loading.
#include "vcl/DBCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/DBGridEhPrint.h"
#include "vcl/DBGridViews.h"
#include "vcl/Grids.h"
#include "vcl/PropertyGrid.h"
#include "vcl/GroupBar.h"
#include "vcl/ListView.h"
#include "vcl/TreeView.h"
#include "vcl/TypInfo.h"

#include <type_traits>

namespace vcl {

namespace {

// Builds one registry entry for T and hands it over. The parent is given as a name rather than
// taken from the C++ base class, so the two have to be kept in step by hand. Create stays empty
// when creatable is false or T is not a TComponent.
template <class T>
void Reg(const std::string& name, const std::string& parent, bool creatable, std::vector<TPropInfo> props) {
    TClassInfo info;
    info.Name = name;
    info.Parent = parent;
    // The compile-time test drops `new T(owner)` for types such as plain persistents that have no
    // owner constructor. For a TComponent type the lambda is compiled even when creatable is
    // false, so such a class must still be constructible from an owner.
    if constexpr (std::is_base_of_v<TComponent, T>)
        if (creatable) info.Create = [](TComponent* owner) -> TComponent* { return new T(owner); };
    // The cast also succeeds for objects of classes derived from T, so several registered classes
    // can claim the same object.
    info.IsInstance = [](const TPersistent& o) { return dynamic_cast<const T*>(&o) != nullptr; };
    info.Properties = std::move(props);
    TClassRegistry::Instance().Register(std::move(info));
}

// T is passed on explicitly because a pointer to an inherited member has the base class's type,
// and deduction from it would yield the base instead of T.
template <class T> TPropInfo DataField() {
    return StrProp<T>("DataField", &T::DataField, &T::SetDataField);
}

template <class T> TPropInfo ReadOnlyProp() {
    return BoolProp<T>("ReadOnly", &T::ReadOnly, &T::SetReadOnly, false);
}

// What a data-aware control shows comes from its field: read, never written.
TPropInfo FromField(const char* base, const char* property) {
    // The dereference makes a copy, so the change below does not touch the base class's own entry.
    // The base class and its property must already be registered when this runs, because the
    // result of the lookup is dereferenced at once.
    TPropInfo p = *TClassRegistry::Instance().FindProperty(base, property);
    // Only the stored test is replaced; the getter and setter come along unchanged from the base
    // property.
    p.Stored = [](const TPersistent&) { return false; };
    return p;
}

} // namespace

// Must run after the standard controls are registered: TCustomEdit, TCustomMemo, TCustomCheckBox,
// TCustomComboBox and TDateTimePicker are looked up here. The lists hold no DataSource or
// ListSource entry; RegisterDataComponentClasses adds those to the same class names.
void RegisterDataControlClasses() {
    // Text is listed again under TDBEdit as the copy that is not stored, while a plain edit keeps
    // storing its text. The memo's Lines, the check box's State and the combo box's Text follow
    // the same pattern.
    Reg<TDBEdit>("TDBEdit", "TCustomEdit", true, {DataField<TDBEdit>(), FromField("TCustomEdit", "Text")});
    Reg<TDBText>("TDBText", "TCustomLabel", true, {DataField<TDBText>()});
    Reg<TDBMemo>("TDBMemo", "TCustomMemo", true, {DataField<TDBMemo>(), FromField("TCustomMemo", "Lines")});
    Reg<TDBCheckBox>(
        "TDBCheckBox", "TCustomCheckBox", true,
        {DataField<TDBCheckBox>(), ReadOnlyProp<TDBCheckBox>(), FromField("TCustomCheckBox", "State"),
         StrProp("ValueChecked", &TDBCheckBox::ValueChecked, &TDBCheckBox::SetValueChecked, "True"),
         StrProp("ValueUnchecked", &TDBCheckBox::ValueUnchecked, &TDBCheckBox::SetValueUnchecked, "False")});
    Reg<TDBComboBox>(
        "TDBComboBox", "TCustomComboBox", true,
        {DataField<TDBComboBox>(), ReadOnlyProp<TDBComboBox>(), FromField("TCustomComboBox", "Text")});
    Reg<TDBRadioGroup>("TDBRadioGroup", "TCustomRadioGroup", true,
                       {DataField<TDBRadioGroup>(), ReadOnlyProp<TDBRadioGroup>(),
                        StringsProp("Values", &TDBRadioGroup::Values, &TDBRadioGroup::SetValues)});
    // Center is the one flag of the three whose default is true.
    Reg<TDBImage>("TDBImage", "TCustomControl", true,
                  {DataField<TDBImage>(), ReadOnlyProp<TDBImage>(),
                   BoolProp("Stretch", &TDBImage::Stretch, &TDBImage::SetStretch, false),
                   BoolProp("Proportional", &TDBImage::Proportional, &TDBImage::SetProportional, false),
                   BoolProp("Center", &TDBImage::Center, &TDBImage::SetCenter, true)});
    // the date comes from the field, the lists from the list source: neither is stored
    TPropInfo fieldDate = *TClassRegistry::Instance().FindProperty("TDateTimePicker", "DateTime");
    // Works on a copy, as in FromField, so an ordinary TDateTimePicker still follows its own
    // stored rule.
    fieldDate.Stored = [](const TPersistent&) { return false; };
    Reg<TDBDateTimeEdit>("TDBDateTimeEdit", "TDateTimePicker", true,
                         {DataField<TDBDateTimeEdit>(), fieldDate});
    // Style is listed for this class with csDropDownList, the third name, as its default. Enum
    // names are given without values, so their order has to follow the order of the enum.
    Reg<TDBLookupComboBox>(
        "TDBLookupComboBox", "TCustomComboBox", true,
        {EnumProp("Style",
                  {"csDropDown", "csSimple", "csDropDownList", "csOwnerDrawFixed", "csOwnerDrawVariable"},
                  &TDBLookupComboBox::Style, &TDBLookupComboBox::SetStyle, csDropDownList),
         DataField<TDBLookupComboBox>(), ReadOnlyProp<TDBLookupComboBox>(),
         StrProp("KeyField", &TDBLookupComboBox::KeyField, &TDBLookupComboBox::SetKeyField),
         StrProp("ListField", &TDBLookupComboBox::ListField, &TDBLookupComboBox::SetListField)});
    // Columns are persistents rather than components, so they get no Create function and reach the
    // stream through the grid's Columns collection. Names like "Title.Caption" and "Footer.Value"
    // are flat names containing a dot: each binds to a plain accessor of the column, such as
    // TitleCaption or FooterValue, and no separate title or footer object is registered.
    Reg<TColumnEh>(
        "TColumnEh", "TPersistent", false,
        {StrProp("FieldName", &TColumnEh::FieldName, &TColumnEh::SetFieldName),
         IntProp("Width", &TColumnEh::Width, &TColumnEh::SetWidth, 64),
         BoolProp("Visible", &TColumnEh::Visible, &TColumnEh::SetVisible, true),
         BoolProp("ReadOnly", &TColumnEh::ReadOnly, &TColumnEh::SetReadOnly, false),
         StrProp("DisplayFormat", &TColumnEh::DisplayFormat, &TColumnEh::SetDisplayFormat),
         ColorProp("Color", &TColumnEh::Color, &TColumnEh::SetColor, clWindow),
         BoolProp("Checkboxes", &TColumnEh::Checkboxes, &TColumnEh::SetCheckboxes, false),
         EnumProp("ButtonStyle", {"cbsAuto", "cbsEllipsis", "cbsNone", "cbsUpDown", "cbsDropDown"},
                  &TColumnEh::ButtonStyle, &TColumnEh::SetButtonStyle, cbsAuto),
         BoolProp("AutoFitColWidth", &TColumnEh::AutoFitColWidth, &TColumnEh::SetAutoFitColWidth, true),
         BoolProp("WordWrap", &TColumnEh::WordWrap, &TColumnEh::SetWordWrap, false),
         StrProp("Title.Caption", &TColumnEh::TitleCaption, &TColumnEh::SetTitleCaption),
         EnumProp("Title.Alignment", {"taLeftJustify", "taRightJustify", "taCenter"},
                  &TColumnEh::TitleAlignment, &TColumnEh::SetTitleAlignment, taCenter),
         StrProp("Title.Hint", &TColumnEh::TitleHint, &TColumnEh::SetTitleHint),
         EnumProp("Title.Orientation", {"tohHorizontal", "tohVertical"}, &TColumnEh::TitleOrientation,
                  &TColumnEh::SetTitleOrientation, tohHorizontal),
         BoolProp("Title.TitleButton", &TColumnEh::TitleButton, &TColumnEh::SetTitleButton, false),
         EnumProp("Footer.ValueType",
                  {"fvtNon", "fvtSum", "fvtAvg", "fvtCount", "fvtFieldValue", "fvtStaticText"},
                  &TColumnEh::FooterValueType, &TColumnEh::SetFooterValueType, fvtNon),
         StrProp("Footer.Value", &TColumnEh::FooterValue, &TColumnEh::SetFooterValue),
         StrProp("Footer.FieldName", &TColumnEh::FooterFieldName, &TColumnEh::SetFooterFieldName),
         StrProp("Footer.DisplayFormat", &TColumnEh::FooterDisplayFormat,
                 &TColumnEh::SetFooterDisplayFormat),
         EnumProp("Footer.Alignment", {"taLeftJustify", "taRightJustify", "taCenter"},
                  &TColumnEh::FooterAlignment, &TColumnEh::SetFooterAlignment, taLeftJustify)});
    // Built ahead of the grid's entry because its stored test has to be replaced first.
    TPropInfo columns = CollectionProp("Columns", &TDBGridEh::ColumnsCollection);
    // While AutoColumns() is true the column list is not stored. The static_cast relies on this
    // property being registered for TDBGridEh alone, so the object passed in is a TDBGridEh or a
    // class derived from it.
    columns.Stored = [](const TPersistent& o) { return !static_cast<const TDBGridEh&>(o).AutoColumns(); };
    Reg<TDBGridEh>(
        "TDBGridEh", "TCustomControl", true,
        {ReadOnlyProp<TDBGridEh>(), columns,
         BoolProp("SortLocal", &TDBGridEh::SortLocal, &TDBGridEh::SetSortLocal, false),
         IntProp("FooterRowCount", &TDBGridEh::FooterRowCount, &TDBGridEh::SetFooterRowCount, 0),
         BoolProp("AutoFitColWidths", &TDBGridEh::AutoFitColWidths, &TDBGridEh::SetAutoFitColWidths, false),
         IntProp("RowLines", &TDBGridEh::RowLines, &TDBGridEh::SetRowLines, 0),
         IntProp("FrozenCols", &TDBGridEh::FrozenCols, &TDBGridEh::SetFrozenCols, 0)});
    // "TDBGrid" is read as a TDBGridEh; it has no instance test, so the grid (and classes derived
    // from it) is always written under the name "TDBGridEh", which reads back as the same class.
    {
        // Filled in by hand because Reg would set IsInstance. The alias lists no properties of its
        // own and depends on its parent entry, registered just above, for them.
        TClassInfo alias;
        alias.Name = "TDBGrid";
        alias.Parent = "TDBGridEh";
        alias.Create = [](TComponent* owner) -> TComponent* { return new TDBGridEh(owner); };
        TClassRegistry::Instance().Register(std::move(alias));
    }
    // An empty list adds no properties to those of the parent, but the entry still makes the class
    // known by name, with a Create function and an instance test.
    Reg<TDBMasterDetailGrid>("TDBMasterDetailGrid", "TCustomControl", true, {});
    Reg<TDBVerticalGrid>(
        "TDBVerticalGrid", "TCustomControl", true,
        {ReadOnlyProp<TDBVerticalGrid>(),
         IntProp("HeaderWidth", &TDBVerticalGrid::HeaderWidth, &TDBVerticalGrid::SetHeaderWidth, 120)});
    Reg<TGroupBar>("TGroupBar", "TCustomControl", true, {});
    // Holds what groups and items have in common; both name it as their parent below, so a
    // property added here applies to the two of them. The default image index is -1 because 0 is a
    // valid image.
    Reg<TGroupBarEntry>("TGroupBarEntry", "TPersistent", false,
                        {StrProp("Caption", &TGroupBarEntry::Caption, &TGroupBarEntry::SetCaption),
                         IntProp("ImageIndex", &TGroupBarEntry::ImageIndex, &TGroupBarEntry::SetImageIndex, -1),
                         IntProp("Tag", &TGroupBarEntry::Tag, &TGroupBarEntry::SetTag, 0),
                         BoolProp("Visible", &TGroupBarEntry::Visible, &TGroupBarEntry::SetVisible, true),
                         BoolProp("Enabled", &TGroupBarEntry::Enabled, &TGroupBarEntry::SetEnabled, true)});
    // Opened exists for groups only; items add nothing to the common entry.
    Reg<TGroupBarGroup>("TGroupBarGroup", "TGroupBarEntry", false,
                        {BoolProp("Opened", &TGroupBarGroup::Opened, &TGroupBarGroup::SetOpened, true)});
    Reg<TGroupBarItem>("TGroupBarItem", "TGroupBarEntry", false, {});
    Reg<TPrintDBGridEh>("TPrintDBGridEh", "TComponent", true, {});
    // Not creatable by name: it carries the sizes shared by the concrete grids below. The defaults
    // describe 5 by 5 cells with one fixed column and one fixed row, which leaves 4 x 4 = 16
    // ordinary cells.
    Reg<TCustomGrid>(
        "TCustomGrid", "TCustomControl", false,
        {IntProp("ColCount", &TCustomGrid::ColCount, &TCustomGrid::SetColCount, 5),
         IntProp("RowCount", &TCustomGrid::RowCount, &TCustomGrid::SetRowCount, 5),
         IntProp("FixedCols", &TCustomGrid::FixedCols, &TCustomGrid::SetFixedCols, 1),
         IntProp("FixedRows", &TCustomGrid::FixedRows, &TCustomGrid::SetFixedRows, 1),
         IntProp("DefaultColWidth", &TCustomGrid::DefaultColWidth, &TCustomGrid::SetDefaultColWidth, 64),
         IntProp("DefaultRowHeight", &TCustomGrid::DefaultRowHeight, &TCustomGrid::SetDefaultRowHeight, 24)});
    // The three grids from here form a chain, each naming the one before as its parent, and take
    // their sizes from TCustomGrid. Nothing is published for the cells, so this registration does
    // not carry the texts of a string grid.
    Reg<TDrawGrid>("TDrawGrid", "TCustomGrid", true, {});
    Reg<TStringGrid>("TStringGrid", "TDrawGrid", true, {});
    Reg<TPropertyInspector>("TPropertyInspector", "TStringGrid", true, {});
    // Publishes settings only; the nodes of the tree are not among the properties.
    Reg<TTreeView>(
        "TTreeView", "TCustomControl", true,
        {ReadOnlyProp<TTreeView>(), IntProp("Indent", &TTreeView::Indent, &TTreeView::SetIndent, 19)});
    // The default 0 is the position of "vsIcon" in the name list, so moving the names would change
    // what the default means.
    Reg<TListView>("TListView", "TCustomControl", true,
                   {EnumProp("ViewStyle", {"vsIcon", "vsSmallIcon", "vsList", "vsReport"},
                             &TListView::ViewStyle, &TListView::SetViewStyle, 0)});
}

} // namespace vcl
