#pragma once
// Tfr_grWork: the staff work schedule frame of the administration module, which the schedule frame shows
// in its panel "Настройка графика работы персонала". The administration module implements it and puts
// its maker into StaffScheduleFactory(); until that module is built no maker is put there, and the panel
// stays empty.
//
// The contract: made on an owner (a form owner is sized to the frame + 30 each way; the frame aligns
// to its owner's client area); the opener then sets the remote server (the frame's and its executor's),
// copies its operator into Operator (TOperator::Assign) and sets IdGlobalClinic to the current clinic,
// then calls ShowScheduleGrid: the week grid of the clinic's doctors for today and the clinic's name as
// the frame's caption; a failure of the grid's load is shown, the method goes on.

#include "vcl/Forms.h"

#include <functional>
#include <string>

namespace remote {
class TCustomRemoteServer;
}

namespace common {

class TmySQL_Work;
class TOperator;

class Tfr_grWork : public vcl::TFrame {
public:
    explicit Tfr_grWork(vcl::TComponent* owner);
    ~Tfr_grWork() override;

    remote::TCustomRemoteServer* RemoteServer() const { return remoteServer_; }
    // The frame's server and its executor's.
    void SetRemoteServer(remote::TCustomRemoteServer* server);
    TmySQL_Work* SQLWork; // owned
    TOperator* Operator;  // owned
    std::string IdGlobalClinic;

    virtual void ShowScheduleGrid() = 0;

private:
    remote::TCustomRemoteServer* remoteServer_ = nullptr;
};

// The maker of the staff work schedule frame on an owner; empty when no module supplies one.
using TStaffScheduleFactory = std::function<Tfr_grWork*(vcl::TComponent* owner)>;
TStaffScheduleFactory& StaffScheduleFactory();

} // namespace common
