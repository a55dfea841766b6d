#include "common/schedule/StaffSchedule.h"

#include "common/foundation/TmySQL_Work.h"
#include "common/reception/TOperator.h"

namespace common {

Tfr_grWork::Tfr_grWork(vcl::TComponent* owner) : vcl::TFrame(owner) {
    SQLWork = new TmySQL_Work(this);
    Operator = new TOperator(this);
}

Tfr_grWork::~Tfr_grWork() {
    Destroying();
}

void Tfr_grWork::SetRemoteServer(remote::TCustomRemoteServer* server) {
    remoteServer_ = server;
    SQLWork->SetRemoteServer(server);
}

TStaffScheduleFactory& StaffScheduleFactory() {
    static TStaffScheduleFactory factory;
    return factory;
}

} // namespace common
