#pragma once
// Tfr_GridConteiner: a frame holding one day grid (TmkDayGrid) for one doctor and one day, the way the
// week grid shows a doctor's day in its modal window.

#include "rtl/DateTime.h"
#include "vcl/Forms.h"

#include <string>

namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TImageList;
}

namespace common {

class TmkDayGrid;
class TOperator;

class Tfr_GridConteiner : public vcl::TFrame {
public:
    explicit Tfr_GridConteiner(vcl::TComponent* owner);
    ~Tfr_GridConteiner() override;

    std::string IdGlobalClinic;
    int IdDoctor = 0;
    rtl::TDateTime DayDate;
    remote::TCustomRemoteServer* RemoteServer() const { return remoteServer_; }
    void SetRemoteServer(remote::TCustomRemoteServer* server) { remoteServer_ = server; }
    TOperator* Operator = nullptr; // the caller's, not owned
    TmkDayGrid& DayGrid() const { return *dayGrid_; }
    vcl::TImageList& Images() const { return *images_; }

    // Gives the day grid, in this order, the server, the images, note image 0, the doctor, the day, the
    // operator, the day view 1 and grid kind 2, and loads the doctor's data.
    void LoadGrid();

private:
    remote::TCustomRemoteServer* remoteServer_ = nullptr;
    TmkDayGrid* dayGrid_ = nullptr;
    vcl::TImageList* images_ = nullptr;
};

} // namespace common
