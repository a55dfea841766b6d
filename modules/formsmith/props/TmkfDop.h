#pragma once
// TmkfDop: the stored form linked to a grid element of a page (cfg_IF_LINKFORMS by the grid's tag and the
// page id, its form in cfg_IF_FORMS), shown in RCont under the form's caption. A stored form may create
// only the designer's layout classes with valid names (as a page layout); one that fails shows its error
// and the panel stays empty. "Сохранить" and "Отмена" only close it: nothing is written back.

#include "vcl/Forms.h"

#include <string>

namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TRzPanel;
}
namespace common {
class TmySQL_Work;
}

namespace formsmith {

class TmkfDop : public vcl::TForm {
public:
    explicit TmkfDop(vcl::TComponent* owner);
    void SetRemoteServer(remote::TCustomRemoteServer* server);
    std::string PageId;
    int GridTag = 0;
    // The linked form into RCont; false when none is linked or it was refused (the error is shown).
    bool LoadStoredForm();
    vcl::TRzPanel* RCont = nullptr;

private:
    common::TmySQL_Work* work_ = nullptr;
};

// The page designer's opening: centred, the page and the grid's tag, the form loaded and shown modally.
void ShowLinkedForm(vcl::TComponent* owner, remote::TCustomRemoteServer* server, const std::string& pageId, int gridTag);

} // namespace formsmith
