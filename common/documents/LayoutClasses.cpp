/*
 * Teaches the component stream registry the classes and property names found in stored document
 * layouts, and reads layouts through it. Registration starts with the standard classes, because
 * the later steps copy property entries that must already be there. ReadLayout makes sure
 * registration has happened and then passes the stream on with the caller's list of permitted
 * classes. The registry is shared by the whole program, so an entry changed here affects every
 * stream that holds the class.
 */
#include "common/documents/LayoutClasses.h"

#include "vcl/ComponentStream.h"
#include "vcl/TypInfo.h"

#include <mutex>

namespace common {

// The time kind set here equals the default registered for "Kind" below, so a stream that leaves
// the property out still yields a time editor.
TcxDBTimeEdit::TcxDBTimeEdit(vcl::TComponent* AOwner) : vcl::TcxDBDateEdit(AOwner) {
    SetKind(vcl::dtkTime);
}

namespace {

using vcl::TClassRegistry;
using vcl::TPropInfo;

// An inherited property that the class still reads but no longer writes (the designer writes it
// under its nested name).
TPropInfo NotWritten(const char* className, const char* property) {
    // The entry is copied, so the registered one stays as it is. The property must already be
    // known for the class, because the result of the search is dereferenced at once.
    TPropInfo p = *TClassRegistry::Instance().FindProperty(className, property);
    p.Stored = [](const vcl::TPersistent&) { return false; };
    return p;
}

// The same property under its nested name.
TPropInfo Nested(const char* className, const char* property, const std::string& nestedName) {
    TPropInfo p = *TClassRegistry::Instance().FindProperty(className, property);
    p.Name = nestedName;
    return p;
}

// Each property gives two entries: for "Kind" these are "Kind", which is accepted on reading but
// never written, and "Properties.Kind", which keeps the original rule for writing.
void AddNested(const char* className, std::initializer_list<const char*> properties) {
    std::vector<TPropInfo> props;
    for (const char* p : properties) {
        props.push_back(NotWritten(className, p));
        props.push_back(Nested(className, p, std::string("Properties.") + p));
    }
    TClassRegistry::Instance().AddProperties(className, std::move(props));
}

void Register() {
    vcl::RegisterStandardClasses();
    vcl::TClassInfo time;
    time.Name = "TcxDBTimeEdit";
    time.Parent = "TcxDBDateEdit";
    time.Create = [](vcl::TComponent* owner) -> vcl::TComponent* { return new TcxDBTimeEdit(owner); };
    time.IsInstance = [](const vcl::TPersistent& o) { return dynamic_cast<const TcxDBTimeEdit*>(&o) != nullptr; };
    time.Properties = {vcl::EnumProp("Kind", {"dtkDate", "dtkTime", "dtkDateTime"}, &TcxDBTimeEdit::Kind,
                                     &TcxDBTimeEdit::SetKind, vcl::dtkTime)};
    TClassRegistry::Instance().Register(std::move(time));

    // what the designer writes under "Properties."
    AddNested("TcxDBCheckBox", {"ValueChecked", "ValueUnchecked"});
    AddNested("TcxDBMemo", {"ScrollBars"});
    AddNested("TcxDBDateEdit", {"Kind"});
    // the combo box's list: written as "Properties.Items.Strings" by the nested "Properties.Items", and read
    // back by that whole dotted name (the designer has no "Properties" object to walk through)
    AddNested("TcxDBComboBox", {"Items"});
    TPropInfo items = NotWritten("TcxDBComboBox", "Items");
    items.Name = "Properties.Items.Strings";
    TClassRegistry::Instance().AddProperties("TcxDBComboBox", {items});
}

} // namespace

void RegisterLayoutClasses() {
    // If Register throws, the flag stays unset and the next call tries again; threads arriving
    // meanwhile wait until registration is finished.
    static std::once_flag once;
    std::call_once(once, Register);
}

const std::vector<std::string>& DocumentLayoutClasses() {
    static const std::vector<std::string> names = {
        "TRzPanel",           "TRzGroupBox",
        "TRzLabel",           "TRzDBEdit",
        "TRzPaintEdit",       "TClientDataSet",
        "TDataSource",        "TcxCustomInnerTextEdit",
        "TcxVerticalGrid",    "TcxDBVerticalGrid",
        "TcxDBTextEdit",      "TcxDBDateEdit",
        "TcxDBTimeEdit",      "TcxDBComboBox",
        "TcxDBCheckBox",      "TcxCustomComboBoxInnerEdit",
        "TcxDBMemo",          "TRzDBMemo",
        "TcxCustomInnerMemo", "TcxControlScrollBar",
        "TcxSizeGrip",        "TcxDBImage",
        "TRzPageControl",     "TRzTabSheet",
        "TRzTabScroller",     "TcxDBLookupComboBox",
        "TDBGridEh"};
    return names;
}

const std::vector<std::string>& TemplateLayoutClasses() {
    // 21 names and the two added ones make 23. DocumentLayoutClasses has these and four more:
    // TRzDBMemo, TRzPageControl, TRzTabSheet and TRzTabScroller.
    static const std::vector<std::string> names = {
        // the registration unit
        "TRzPanel", "TRzGroupBox", "TRzLabel", "TClientDataSet", "TDataSource", "TcxCustomInnerTextEdit",
        "TcxVerticalGrid", "TcxDBVerticalGrid", "TcxDBTextEdit", "TcxDBDateEdit", "TcxDBTimeEdit",
        "TcxDBComboBox", "TcxDBCheckBox", "TcxCustomComboBoxInnerEdit", "TcxDBMemo", "TcxCustomInnerMemo",
        "TcxControlScrollBar", "TcxSizeGrip", "TcxDBImage", "TcxDBLookupComboBox", "TDBGridEh",
        // the template frames add
        "TRzDBEdit", "TRzPaintEdit"};
    return names;
}

void ReadLayout(std::string_view bytes, vcl::TComponent* root, const std::vector<std::string>& classes) {
    RegisterLayoutClasses();
    vcl::TReadOptions options;
    // Only the address is kept, so the list must outlive the read; the two lists above are static
    // and do.
    options.AllowedClasses = &classes;
    vcl::ReadComponentRes(bytes, root, options);
}

std::string LayoutDataField(const vcl::TComponent& control) {
    if (const auto* bound = dynamic_cast<const vcl::TDBControlLink*>(&control)) return bound->DataField();
    return {};
}

} // namespace common
