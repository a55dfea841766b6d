#include "modules/frontdesk/money/Tmk_InfoSystemPanel.h"

#include "common/reception/WebUniversal.h"

#include "vcl/FormFile.h"

#include <string>
#include <vector>

namespace frontdesk {

namespace {

// The view of the information page: its batch is always the prepared text.
class TInfoSystemView : public common::TUserWebPanel {
public:
    using common::TUserWebPanel::TUserWebPanel;

protected:
    std::vector<std::string> PageBatch() const override { return {"exec  [dbo].[pr_HTML_InfoSystemUse];"}; }
};

} // namespace

Tmk_InfoSystemPanel::Tmk_InfoSystemPanel(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tmk_InfoSystemPanel.vfm");
    View = new TInfoSystemView(this);
    View->SetParent(this);
    View->SetAlign(vcl::alClient);
    View->SetShowPrint(false);
    View->SetShowSave(false);
    View->SetShowExport(false);
    View->SetShowSendMail(false);
    View->SetShowDateRange(false);
    View->SetShowToolbar(false);
}

Tmk_InfoSystemPanel::~Tmk_InfoSystemPanel() {
    Destroying();
}

void Tmk_InfoSystemPanel::SetRemoteServer(remote::TCustomRemoteServer* server) {
    View->SetRemoteServer(server);
}

void Tmk_InfoSystemPanel::Refresh() {
    View->UsePreparedSql = true;
    View->PreparedSql().SetText("exec  [dbo].[pr_HTML_InfoSystemUse];");
    View->LoadData();
}

} // namespace frontdesk
