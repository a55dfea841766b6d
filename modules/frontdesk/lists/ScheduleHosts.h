#pragma once
// The two hosts of the appointment schedule frame in the reception, both connecting the schedule to the
// outside schedule server "schedhost.coSchedHost" (the schedule frame's own DCRasp) instead of the module's
// connection:
//   Tfr_seeRaspNW  the catalogue's schedule tab (run code 70008), holding Tmk_RaspisanieNW; opens the card
//                  of a record on the day grid's request ("R002"), and of the week panel's grid after
//                  "открываем карту"
//   Tfr_seeRasp    the frame the main window makes by class name; makes a new schedule frame in rzCnt on
//                  every start and shows its start log ("hh:nn:ss > text") on a click on "Log"
// StartSchedule asks the module connection's getIDParam, opens the schedule server (once more after
// 2000 ms), hands it the index and, when it is connected, gives the schedule that connection and a copy
// of the host's operator (Tfr_seeRasp's operator carries the creator's login and password), then loads
// the schedule for today in the two-column view. Without the server the schedule stays on the module
// connection and is not loaded.

#include "common/schedule/Tfr_VarRaspis.h"

#include "vcl/FormFile.h"
#include "vcl/Forms.h"

#include <memory>
#include <string>
#include <vector>

namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TButton;
class TRzPanel;
class TRzStatusPane;
class TForm;
} // namespace vcl
namespace common {
class TOperator;
class Tfr_printWebForm;
} // namespace common

namespace frontdesk {

// The reception's schedule class: the schedule frame as it is.
class Tmk_RaspisanieNW : public common::Tfr_VarRaspis {
public:
    using common::Tfr_VarRaspis::Tfr_VarRaspis;
};

// What both hosts share: the operator, the hidden print form with its document view, the start log.
class TScheduleHost : public vcl::TFrame {
public:
    explicit TScheduleHost(vcl::TComponent* owner);
    ~TScheduleHost() override;

    remote::TCustomRemoteServer* RemoteServer() const { return server_; }
    void SetRemoteServer(remote::TCustomRemoteServer* server) { server_ = server; }
    std::string Login;
    std::string Password;
    common::TOperator* Operator; // owned
    const std::vector<std::string>& StartLog() const { return log_; }

protected:
    // Connects and loads `schedule` (the steps of the start); `messenger` loads its messenger data too.
    void Start(common::Tfr_VarRaspis& schedule, bool messenger);
    void Log(const std::string& text);

    remote::TCustomRemoteServer* server_ = nullptr;
    std::unique_ptr<vcl::TForm> printForm_;
    common::Tfr_printWebForm* printWeb_ = nullptr; // owned by printForm_
    std::vector<std::string> log_;
};

class Tfr_seeRaspNW : public TScheduleHost {
public:
    explicit Tfr_seeRaspNW(vcl::TComponent* owner);
    ~Tfr_seeRaspNW() override;

    void StartSchedule();
    Tmk_RaspisanieNW* Schedule; // owned
    vcl::TButton* btnDayCard;   // hidden: the day grid's open-card button
    vcl::TButton* btnWeekCard;  // hidden: the week panel grid's open-card button

private:
    void OpenCardOf(common::TmkDayGrid* grid);
};

class Tfr_seeRasp : public TScheduleHost {
public:
    explicit Tfr_seeRasp(vcl::TComponent* owner);
    ~Tfr_seeRasp() override;

    void StartSchedule();
    common::Tfr_VarRaspis* Schedule() const { return schedule_; }
    vcl::TRzPanel* rzCnt;
    vcl::TRzStatusPane* RzStatusPane1;

private:
    common::Tfr_VarRaspis* schedule_ = nullptr; // owned by rzCnt
};

} // namespace frontdesk
