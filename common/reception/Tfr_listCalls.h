#pragma once
// Tfr_listCalls: the telephone calls recorded in client cards for a period, newest first, with the call's
// topic and state, the animal and the client (the reception window's calls panel). The period starts as
// today; "Задать временной диапазон" asks for it in Tfrm_Calendar1 (a modal dialog of two dates). The
// period's end is written as the end of its last day (23:59:59.996, common/foundation/PeriodTexts.h).
// LoadCalls runs the list's batch under "clListCls" (the provider made on the server first); a failure
// reaches the caller.

#include "rtl/DateTime.h"
#include "vcl/FormFile.h"
#include "vcl/Forms.h"

#include <memory>
#include <string>

namespace data {
class TClientDataSet;
}
namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TDBGridEh;
class TcxDateEdit;
class TRzToolButton;
} // namespace vcl

namespace common {

// The period dialog: the two dates, OK and Cancel.
class Tfrm_Calendar1 : public vcl::TForm {
public:
    explicit Tfrm_Calendar1(vcl::TComponent* owner);
    vcl::TcxDateEdit* deBegin = nullptr;
    vcl::TcxDateEdit* deEnd = nullptr;
};

class Tfr_listCalls : public vcl::TFrame {
public:
    explicit Tfr_listCalls(vcl::TComponent* owner);
    ~Tfr_listCalls() override;

    remote::TCustomRemoteServer* RemoteServer() const { return server_; }
    void SetRemoteServer(remote::TCustomRemoteServer* server);
    rtl::TDateTime BeginDate, EndDate;

    // The batch of the period, one line each, CR LF between.
    std::string CallsBatch() const;
    void LoadCalls();
    // "Задать временной диапазон": on OK the first date at midnight, the end of the second's day, and
    // the list reloads.
    void AskPeriod();

    data::TClientDataSet& Calls() { return *clListCls; }
    vcl::TDBGridEh* DBGridEh1 = nullptr;
    vcl::TRzToolButton* RzToolButton6 = nullptr;
    vcl::TRzToolButton* RzToolButton1 = nullptr;

protected:
    static const vcl::TMethodTable<Tfr_listCalls>& Methods();
    void RzToolButton6Click(vcl::TObject* Sender);
    void RzToolButton1Click(vcl::TObject* Sender);

private:
    data::TClientDataSet* clListCls = nullptr;
    std::unique_ptr<remote::TCustomRemoteServer> ownServer_;
    remote::TCustomRemoteServer* server_ = nullptr;
};

} // namespace common
