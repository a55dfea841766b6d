#pragma once
// Tfr_ChangeStatusRecord: the dialog of a client who came by a record to reception. "Клиент пришел" and
// "Клиент не явился" run prsys_waitSheet_ClientCome / _ClientNonCome for the record and close the
// dialog with OK, also after an error (which is offered first). "Привязать карту" (only while the record
// has no real card) finds the clients by the record's phone (Tmkrt_ResultOfSearch in a modal form
// "frmResultOfSearch"), links the chosen card to the record (prsys_recordtopriem_LinkToKarta), presses
// the host's refresh button and reads the current row again, so that the real-card state shows the link.
//
// The host places the frame on a form (sized to the frame plus 30), sets the record, the animal's name,
// the connection, the real-card state, the list's data source, the refresh button and the phone, shows
// the form modally and reads RealKart afterwards.

#include "vcl/FormFile.h"
#include "vcl/Forms.h"

#include <functional>
#include <memory>
#include <string>

namespace data {
class TDataSource;
}
namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TRzLabel;
class TRzButton;
class TImageList;
class TControl;
class TForm;
} // namespace vcl
namespace common {
class TmySQL_Work;
}

namespace frontdesk {

class Tfr_ChangeStatusRecord : public vcl::TFrame {
public:
    explicit Tfr_ChangeStatusRecord(vcl::TComponent* owner);
    ~Tfr_ChangeStatusRecord() override;

    void SetRemoteServer(remote::TCustomRemoteServer* server);
    void SetIdRecord(const std::string& id) { idRecord_ = id; }
    const std::string& IdRecord() const { return idRecord_; }
    void SetShortName(const std::string& name);
    void SetPhone(const std::string& phone) { phone_ = phone; }
    const std::string& Phone() const { return phone_; }
    void SetRealKart(bool real);
    bool RealKart() const { return realKart_; }
    data::TDataSource* dsMainData = nullptr; // the host's list (not owned)
    vcl::TControl* RefreshButton = nullptr;  // the host's refresh button (not owned)
    // Record, real-card state and animal name from the current row of dsMainData.
    void ReadCurrentRow();

    void ClientCame();
    void ClientDidNotCome();
    void LinkCard();
    // How the search form is shown (ShowModal unless a test replaces it).
    std::function<void(vcl::TForm&)> RunModalForm;

    vcl::TRzLabel* RzLabel1;
    vcl::TRzLabel* rzStatusRec;
    vcl::TRzButton* RzButton1;
    vcl::TRzButton* RzButton2;
    vcl::TRzButton* rzBtnLinkKart;
    vcl::TImageList* ImageList1;

private:
    void SetStatus(const char* procedure);

    std::unique_ptr<common::TmySQL_Work> work_;
    remote::TCustomRemoteServer* server_ = nullptr;
    std::string idRecord_, shortName_, phone_;
    bool realKart_ = false;
};

} // namespace frontdesk
