#pragma once
// Tmk_InfoSystemPanel: the contents of the reception's information panel ("Информация.", 800 x 600, made
// hidden with the window): an HTML view of the page the database builds about the system's use
// (pr_HTML_InfoSystemUse, the first field of its result), without the view's tool bar and buttons.

#include "vcl/Forms.h"

namespace remote {
class TCustomRemoteServer;
}
namespace common {
class TUserWebPanel;
}

namespace frontdesk {

class Tmk_InfoSystemPanel : public vcl::TFrame {
public:
    explicit Tmk_InfoSystemPanel(vcl::TComponent* owner);
    ~Tmk_InfoSystemPanel() override;

    common::TUserWebPanel* View;
    void SetRemoteServer(remote::TCustomRemoteServer* server);
    // Loads the page again; a failure shows the view's own error page.
    void Refresh();
};

} // namespace frontdesk
