#pragma once
// Tfr_editSetNewReport: the clinic's time range for new daily summary reports (mkfm_svodReportClinicSettings:
// the start, the end and whether the range ends on the next day). "ОК" writes the row through the generic
// update of the table, which makes the clinic's row when it has none, and closes with OK; a refused
// write is offered and the editor stays.

#include "vcl/FormFile.h"
#include "vcl/Forms.h"

namespace data {
class TClientDataSet;
}
namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TCheckBox;
class TRzButton;
class TcxTimeEdit;
} // namespace vcl
namespace common {
class TmySQL_Work;
}

namespace frontdesk {

class Tfr_editSetNewReport : public vcl::TFrame {
public:
    explicit Tfr_editSetNewReport(vcl::TComponent* owner);
    ~Tfr_editSetNewReport() override;
    void SetRemoteServer(remote::TCustomRemoteServer* server);

    vcl::TcxTimeEdit *teTimeBegin, *teTimeEnd;
    vcl::TCheckBox* cbNextDay;
    vcl::TRzButton *btnOk, *btnCancel;
    data::TClientDataSet* cldfrgth;
    common::TmySQL_Work& SQLWork() { return *work_; }

    void LoadSettings();
    // True when the row was written.
    bool SaveSettings();

private:
    static const vcl::TMethodTable<Tfr_editSetNewReport>& Methods();
    void btnOkClick(vcl::TObject*);
    void btnCancelClick(vcl::TObject*);
    void CloseWith(int result);

    common::TmySQL_Work* work_;
};

} // namespace frontdesk
