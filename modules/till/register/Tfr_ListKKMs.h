#pragma once
// Tfr_ListKKMs: the registers page of the cash module: a chooser of the clinic's registers
// (dbo.pr_kkm_Seelistkkm) and one tab per chosen register holding its work frame (Tfr_KASSA_WRK.h); choosing a
// register whose tab exists makes that tab active.

#include "rtl/TStringList.h"
#include "vcl/FormFile.h"
#include "vcl/Forms.h"

#include <memory>
#include <string>
#include <vector>

namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TComboBox;
class TRzButton;
class TRzPageControl;
} // namespace vcl
namespace common {
class TmySQL_Work;
}

namespace till {

class Tfr_KASSA_WRK;

class Tfr_ListKKMs : public vcl::TFrame {
public:
    explicit Tfr_ListKKMs(vcl::TComponent* owner);
    ~Tfr_ListKKMs() override;

    rtl::TStringList Captions;
    rtl::TStringList RegisterIds;
    std::vector<Tfr_KASSA_WRK*> WorkFrames;
    int UserGroup = 0;
    std::string Login;
    int DoctorId = 0; // the author of the work frames' correction receipts
    void SetServer(remote::TCustomRemoteServer* server);
    common::TmySQL_Work& Work() { return *work_; }

    void LoadKKMList();
    void OpenKKMTab();

    vcl::TRzPageControl* rzPgKKMs = nullptr;
    vcl::TComboBox* RzComboBox1 = nullptr;
    vcl::TRzButton* RzButton3 = nullptr;

protected:
    static const vcl::TMethodTable<Tfr_ListKKMs>& Methods();
    void RzButton3Click(vcl::TObject* Sender);

private:
    remote::TCustomRemoteServer* server_ = nullptr;
    std::unique_ptr<common::TmySQL_Work> work_;
};

} // namespace till
