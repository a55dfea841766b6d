#pragma once
// Tfr_SetMonit_PokazaT_ForDocument: the monitoring indicators of a kind. The left list "Активные показатели
// в документе" (the kind's indicators in force today), the right list "Общий список показателей" (the
// others); "<<" adds the indicator chosen on the right to the kind (pr_MONITOR_InsParametr) and loads both
// lists again; ">>" does nothing (how an indicator is ended is not settled).

#include "vcl/Forms.h"

#include <string>
#include <vector>

namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TListBox;
}
namespace common {
class TmySQL_Work;
}

namespace formsmith {

class Tfr_SetMonit_PokazaT_ForDocument : public vcl::TFrame {
public:
    explicit Tfr_SetMonit_PokazaT_ForDocument(vcl::TComponent* owner);

    void SetRemoteServer(remote::TCustomRemoteServer* server);
    std::string KindCode;

    void LoadIndicators();
    // "<<": nothing chosen changes nothing.
    void AddChosen();

    vcl::TListBox* lbActive = nullptr;
    vcl::TListBox* lbAll = nullptr;
    // the idPokazat of each line of the right list, in its order
    const std::vector<std::string>& AllIds() const { return allIds_; }

private:
    common::TmySQL_Work* work_ = nullptr;
    std::vector<std::string> allIds_;
};

// The frame in a modal window "Мониторинг. <kind name>", 20 pixels wider and 30 higher than the frame.
void ShowKindIndicators(vcl::TComponent* owner, remote::TCustomRemoteServer* server, const std::string& kindCode,
                        const std::string& kindName);

} // namespace formsmith
