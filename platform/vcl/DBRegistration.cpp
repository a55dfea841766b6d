// The published properties of the data-aware controls, grids, trees and lists (streams and
// inspectors). Data sources are not components: forms connect them in code after loading.
#include "vcl/DBCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/DBGridEhPrint.h"
#include "vcl/DBGridViews.h"
#include "vcl/Grids.h"
#include "vcl/GroupBar.h"
#include "vcl/ListView.h"
#include "vcl/TreeView.h"
#include "vcl/TypInfo.h"

namespace vcl {

namespace {

template <class T>
void Reg(const std::string& name, const std::string& parent, bool creatable, std::vector<TPropInfo> props) {
    TClassInfo info;
    info.Name = name;
    info.Parent = parent;
    if (creatable) info.Create = [](TComponent* owner) -> TComponent* { return new T(owner); };
    info.IsInstance = [](const TPersistent& o) { return dynamic_cast<const T*>(&o) != nullptr; };
    info.Properties = std::move(props);
    TClassRegistry::Instance().Register(std::move(info));
}

template <class T> TPropInfo DataField() {
    return StrProp(
        "DataField", [](const TPersistent& o) { return static_cast<const T&>(o).DataField(); },
        [](TPersistent& o, const std::string& v) { static_cast<T&>(o).SetDataField(v); });
}

template <class T> TPropInfo ReadOnlyProp() {
    return BoolProp(
        "ReadOnly", [](const TPersistent& o) { return static_cast<const T&>(o).ReadOnly(); },
        [](TPersistent& o, bool v) { static_cast<T&>(o).SetReadOnly(v); }, false);
}

} // namespace

void RegisterDataControlClasses() {
    Reg<TDBEdit>("TDBEdit", "TCustomEdit", true, {DataField<TDBEdit>()});
    Reg<TDBText>("TDBText", "TCustomLabel", true, {DataField<TDBText>()});
    Reg<TDBMemo>("TDBMemo", "TCustomMemo", true, {DataField<TDBMemo>()});
    Reg<TDBCheckBox>(
        "TDBCheckBox", "TCustomCheckBox", true,
        {DataField<TDBCheckBox>(), ReadOnlyProp<TDBCheckBox>(),
         StrProp(
             "ValueChecked",
             [](const TPersistent& o) { return static_cast<const TDBCheckBox&>(o).ValueChecked(); },
             [](TPersistent& o, const std::string& v) { static_cast<TDBCheckBox&>(o).SetValueChecked(v); },
             true, "True"),
         StrProp(
             "ValueUnchecked",
             [](const TPersistent& o) { return static_cast<const TDBCheckBox&>(o).ValueUnchecked(); },
             [](TPersistent& o, const std::string& v) { static_cast<TDBCheckBox&>(o).SetValueUnchecked(v); },
             true, "False")});
    Reg<TDBComboBox>("TDBComboBox", "TCustomComboBox", true,
                     {DataField<TDBComboBox>(), ReadOnlyProp<TDBComboBox>()});
    Reg<TDBRadioGroup>(
        "TDBRadioGroup", "TCustomRadioGroup", true,
        {DataField<TDBRadioGroup>(), ReadOnlyProp<TDBRadioGroup>(),
         StringsProp(
             "Values", [](const TPersistent& o) { return static_cast<const TDBRadioGroup&>(o).Values(); },
             [](TPersistent& o, const std::vector<std::string>& v) {
                 static_cast<TDBRadioGroup&>(o).SetValues(v);
             })});
    Reg<TDBImage>(
        "TDBImage", "TCustomControl", true,
        {DataField<TDBImage>(), ReadOnlyProp<TDBImage>(),
         BoolProp(
             "Stretch", [](const TPersistent& o) { return static_cast<const TDBImage&>(o).Stretch(); },
             [](TPersistent& o, bool v) { static_cast<TDBImage&>(o).SetStretch(v); }, false),
         BoolProp(
             "Proportional",
             [](const TPersistent& o) { return static_cast<const TDBImage&>(o).Proportional(); },
             [](TPersistent& o, bool v) { static_cast<TDBImage&>(o).SetProportional(v); }, false),
         BoolProp(
             "Center", [](const TPersistent& o) { return static_cast<const TDBImage&>(o).Center(); },
             [](TPersistent& o, bool v) { static_cast<TDBImage&>(o).SetCenter(v); }, true)});
    Reg<TDBDateTimeEdit>("TDBDateTimeEdit", "TDateTimePicker", true, {DataField<TDBDateTimeEdit>()});
    Reg<TDBLookupComboBox>(
        "TDBLookupComboBox", "TCustomComboBox", true,
        {DataField<TDBLookupComboBox>(), ReadOnlyProp<TDBLookupComboBox>(),
         StrProp(
             "KeyField",
             [](const TPersistent& o) { return static_cast<const TDBLookupComboBox&>(o).KeyField(); },
             [](TPersistent& o, const std::string& v) { static_cast<TDBLookupComboBox&>(o).SetKeyField(v); }),
         StrProp(
             "ListField",
             [](const TPersistent& o) { return static_cast<const TDBLookupComboBox&>(o).ListField(); },
             [](TPersistent& o, const std::string& v) {
                 static_cast<TDBLookupComboBox&>(o).SetListField(v);
             })});
    Reg<TDBGridEh>(
        "TDBGridEh", "TCustomControl", true,
        {ReadOnlyProp<TDBGridEh>(),
         BoolProp(
             "SortLocal", [](const TPersistent& o) { return static_cast<const TDBGridEh&>(o).SortLocal(); },
             [](TPersistent& o, bool v) { static_cast<TDBGridEh&>(o).SetSortLocal(v); }, false),
         IntProp(
             "FooterRowCount",
             [](const TPersistent& o) { return static_cast<const TDBGridEh&>(o).FooterRowCount(); },
             [](TPersistent& o, std::int64_t v) {
                 static_cast<TDBGridEh&>(o).SetFooterRowCount(static_cast<int>(v));
             },
             true, 0),
         BoolProp(
             "AutoFitColWidths",
             [](const TPersistent& o) { return static_cast<const TDBGridEh&>(o).AutoFitColWidths(); },
             [](TPersistent& o, bool v) { static_cast<TDBGridEh&>(o).SetAutoFitColWidths(v); }, false),
         IntProp(
             "RowLines", [](const TPersistent& o) { return static_cast<const TDBGridEh&>(o).RowLines(); },
             [](TPersistent& o, std::int64_t v) {
                 static_cast<TDBGridEh&>(o).SetRowLines(static_cast<int>(v));
             },
             true, 0),
         IntProp(
             "FrozenCols", [](const TPersistent& o) { return static_cast<const TDBGridEh&>(o).FrozenCols(); },
             [](TPersistent& o, std::int64_t v) {
                 static_cast<TDBGridEh&>(o).SetFrozenCols(static_cast<int>(v));
             },
             true, 0)});
    // "TDBGrid" is read as a TDBGridEh; it has no instance test, so the grid (and classes derived
    // from it) is always written under the name "TDBGridEh", which reads back as the same class.
    {
        TClassInfo alias;
        alias.Name = "TDBGrid";
        alias.Parent = "TDBGridEh";
        alias.Create = [](TComponent* owner) -> TComponent* { return new TDBGridEh(owner); };
        TClassRegistry::Instance().Register(std::move(alias));
    }
    Reg<TDBMasterDetailGrid>("TDBMasterDetailGrid", "TCustomControl", true, {});
    Reg<TDBVerticalGrid>(
        "TDBVerticalGrid", "TCustomControl", true,
        {ReadOnlyProp<TDBVerticalGrid>(),
         IntProp(
             "HeaderWidth",
             [](const TPersistent& o) { return static_cast<const TDBVerticalGrid&>(o).HeaderWidth(); },
             [](TPersistent& o, std::int64_t v) {
                 static_cast<TDBVerticalGrid&>(o).SetHeaderWidth(static_cast<int>(v));
             },
             true, 120)});
    Reg<TGroupBar>("TGroupBar", "TCustomControl", true, {});
    Reg<TPrintDBGridEh>("TPrintDBGridEh", "TComponent", true, {});
    auto gridInt = [](const char* name, int (TCustomGrid::*get)() const, void (TCustomGrid::*set)(int),
                      int def) {
        return IntProp(
            name, [get](const TPersistent& o) { return (static_cast<const TCustomGrid&>(o).*get)(); },
            [set](TPersistent& o, std::int64_t v) {
                (static_cast<TCustomGrid&>(o).*set)(static_cast<int>(v));
            },
            true, def);
    };
    Reg<TCustomGrid>(
        "TCustomGrid", "TCustomControl", false,
        {gridInt("ColCount", &TCustomGrid::ColCount, &TCustomGrid::SetColCount, 5),
         gridInt("RowCount", &TCustomGrid::RowCount, &TCustomGrid::SetRowCount, 5),
         gridInt("FixedCols", &TCustomGrid::FixedCols, &TCustomGrid::SetFixedCols, 1),
         gridInt("FixedRows", &TCustomGrid::FixedRows, &TCustomGrid::SetFixedRows, 1),
         gridInt("DefaultColWidth", &TCustomGrid::DefaultColWidth, &TCustomGrid::SetDefaultColWidth, 64),
         gridInt("DefaultRowHeight", &TCustomGrid::DefaultRowHeight, &TCustomGrid::SetDefaultRowHeight, 24)});
    Reg<TDrawGrid>("TDrawGrid", "TCustomGrid", true, {});
    Reg<TStringGrid>("TStringGrid", "TDrawGrid", true, {});
    Reg<TTreeView>(
        "TTreeView", "TCustomControl", true,
        {ReadOnlyProp<TTreeView>(),
         IntProp(
             "Indent", [](const TPersistent& o) { return static_cast<const TTreeView&>(o).Indent(); },
             [](TPersistent& o, std::int64_t v) {
                 static_cast<TTreeView&>(o).SetIndent(static_cast<int>(v));
             },
             true, 19)});
    Reg<TListView>("TListView", "TCustomControl", true,
                   {EnumProp(
                       "ViewStyle", {"vsIcon", "vsSmallIcon", "vsList", "vsReport"},
                       [](const TPersistent& o) {
                           return static_cast<int>(static_cast<const TListView&>(o).ViewStyle());
                       },
                       [](TPersistent& o, int v) {
                           static_cast<TListView&>(o).SetViewStyle(static_cast<TViewStyle>(v));
                       },
                       true, 0)});
}

} // namespace vcl
