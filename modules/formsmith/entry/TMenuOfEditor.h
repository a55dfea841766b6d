#pragma once
// TMenuOfEditor: the designer's module menu frame (module 12). A chosen item opens its work frame in a tab
// of its own, tagged with the item's running number and captioned with its text; choosing it again
// activates that tab. By run code:
//
//   121001 Tfr_listgroups   the catalogue of kinds: server, the user's group (operator's GetUserGroup),
//                           the rights of its menu items, then the tree
//   121002 .. 121007        template documents, questionnaires, laboratory worksheets, e-mail templates,
//                           mandatory-field objects, directions: made by the makers registered under
//                           family "formsmith.menu" and the run code (121002, the template documents,
//                           is registered by the library; the others are not built yet: their tabs
//                           stay empty)
//
// Any other run code (a row whose idrun is no number runs as 0) leaves the new tab empty.

#include "common/frames/Tfr_UniversalMenuModul.h"

#include <map>

namespace formsmith {

inline constexpr const char* kEditorMenuFamily = "formsmith.menu";

class Tfr_listgroups;

class TMenuOfEditor : public common::Tfr_UniversalMenuModul {
public:
    explicit TMenuOfEditor(vcl::TWinControl* owner);

    void RunMenuItem(int number, int runCode, int subId) override;

    // The catalogue of kinds once its item was chosen (null before, and after its tab was closed).
    Tfr_listgroups* Kinds() const;
    // The work frame made for a run code (null when none is alive).
    vcl::TControl* WorkFrame(int runCode) const;

private:
    std::map<int, vcl::TRef<vcl::TControl>> frames_;
};

} // namespace formsmith
