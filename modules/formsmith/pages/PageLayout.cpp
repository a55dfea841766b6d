/*
 * Converts a page container to its stored blob and back. Reading parses the whole blob into a node
 * tree first, checks the names over that tree, and only then creates components, so a bad name
 * raises while the container is still untouched. Both directions register the classes themselves,
 * so callers need no set-up call.
 */
#include "modules/formsmith/pages/PageLayout.h"

#include "common/documents/LayoutClasses.h"

#include "print/QuickRep.h"
#include "rtl/Exception.h"
#include "vcl/ComponentStream.h"

#include <mutex>
#include <set>

namespace formsmith {

const std::vector<std::string>& DesignerLayoutClasses() {
    static const std::vector<std::string> names = {
        "TRzPanel",           "TRzGroupBox",        "TRzLabel",
        "TRzDBEdit",          "TRzPaintEdit",       "TClientDataSet",
        "TDataSource",        "TcxCustomInnerTextEdit", "TQuickRep",
        "TQRCompositeReport", "TcxVerticalGrid",    "TcxDBVerticalGrid",
        "TcxDBTextEdit",      "TcxDBDateEdit",      "TcxDBTimeEdit",
        "TcxDBComboBox",      "TcxDBCheckBox",      "TcxCustomComboBoxInnerEdit",
        "TcxDBMemo",          "TRzDBMemo",          "TcxCustomInnerMemo",
        "TcxControlScrollBar", "TcxSizeGrip",       "TcxDBImage",
        "TRzPageControl",     "TRzTabSheet",        "TRzTabScroller",
        "TcxDBLookupComboBox", "TcxDBLabel",        "TcxDBNavigator",
        "TDBGridEh"};
    return names;
}

void RegisterDesignerClasses() {
    static std::once_flag once;
    // If a registration throws, the flag stays unset and the next call tries again.
    std::call_once(once, [] {
        common::RegisterLayoutClasses();
        print::RegisterReportClasses();
    });
}

bool IsComponentName(std::string_view name) {
    if (name.empty() || name.size() > 255) return false;
    if (name.front() >= '0' && name.front() <= '9') return false;
    // Plain range tests keep the locale out: "Page_1" passes, "1Page" and Cyrillic letters fail.
    for (char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

namespace {

// Walks the nodes below the given one, whose own name is not checked. One set serves the whole
// recursion, so names must be unique across all levels, not just among siblings.
void CheckNames(const vcl::TStreamNode& node, std::set<std::string>& seen) {
    for (const auto& child : node.Children) {
        if (!IsComponentName(child.Name))
            throw rtl::Exception("Недопустимое имя компонента «" + child.Name + "» (" + child.ClassName + ")");
        // Keys are lower-cased, so "Panel1" and "PANEL1" count as the same name.
        std::string key = child.Name;
        for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (!seen.insert(key).second) throw rtl::Exception("Имя компонента повторяется: " + child.Name);
        CheckNames(child, seen);
    }
}

} // namespace

void ReadPageLayout(std::string_view blob, vcl::TComponent* container) {
    RegisterDesignerClasses();
    const vcl::TStreamNode root = vcl::ReadBinaryStream(vcl::UnwrapResource(blob));
    std::set<std::string> seen;
    CheckNames(root, seen);
    vcl::TReadOptions options;
    // The list is a function static, so the pointer outlives the read.
    options.AllowedClasses = &DesignerLayoutClasses();
    vcl::ReadComponent(root, container, options);
}

std::string WritePageLayout(const vcl::TComponent* container) {
    RegisterDesignerClasses();
    return vcl::WriteComponentRes("MKKVO", container);
}

} // namespace formsmith
