#pragma once
// Tfr_inputNewSprav: a reference field of a kind: a uniqueidentifier column of repl_<TNN> named like a
// new field (kind code + "_FL" + next number, read-only), a foreign key to the user reference values
// MKUSER_SPRVAL named "FK_repl_<TNN>_MKUSER_SPRVAL" followed by the number of objects already named so
// (nothing for the first), and its description bound to the chosen user reference book (IDSPR, chosen
// with "..." in the list of cfg_MKUSER_SPR). "Сохранить" saves when a book was chosen and leaves the form
// open; the user closes it.

#include "vcl/Forms.h"

#include <string>

namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TEdit;
}
namespace common {
class TmySQL_Work;
}

namespace formsmith {

class Tfr_inputNewSprav : public vcl::TFrame {
public:
    explicit Tfr_inputNewSprav(vcl::TComponent* owner);

    void SetRemoteServer(remote::TCustomRemoteServer* server);
    std::string KindCode;

    void Prepare();
    // The list of the user reference books; a double click on a row takes its IDSPR, closing otherwise
    // empties the box.
    void ChooseReferenceBook();
    // The constraint name of the next reference field of a table.
    std::string ConstraintName(const std::string& table);
    void SaveReferenceField();

    vcl::TEdit* edCaption = nullptr;
    vcl::TEdit* edName = nullptr;
    vcl::TEdit* edSprav = nullptr;

private:
    remote::TCustomRemoteServer* server_ = nullptr;
    common::TmySQL_Work* work_ = nullptr;
};

} // namespace formsmith
