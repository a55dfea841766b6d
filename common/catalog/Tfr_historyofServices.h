#pragma once
// The price history (Tfr_historyofPServices: SVC_Services_Price, newest first) and the name history
// (Tfr_historyofNServices: SVC_SERVICES_HISTORY, oldest first) of one service: a read-only grid on silver
// over the frame's own client dataset, read through the session's provider "dsclEdIsmSee". An error
// while opening leaves the grid empty. A plain owning form becomes 10 higher and 10 wider than the frame.

#include "vcl/Forms.h"

#include <memory>
#include <string>

namespace data {
class TClientDataSet;
class TDataSource;
} // namespace data
namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TDBGridEh;
}

namespace common {

class Tfr_historyofServices : public vcl::TFrame {
public:
    ~Tfr_historyofServices() override;
    remote::TCustomRemoteServer* RemoteServer = nullptr; // set by the caller
    void LoadHistory(int serviceKey);
    data::TClientDataSet& DataSet() { return *dataSet_; }
    vcl::TDBGridEh* Grid = nullptr;

protected:
    Tfr_historyofServices(vcl::TComponent* owner, std::string table, std::string order);

private:
    std::string table_, order_;
    std::unique_ptr<data::TClientDataSet> dataSet_;
    std::unique_ptr<data::TDataSource> source_;
};

class Tfr_historyofPServices : public Tfr_historyofServices {
public:
    explicit Tfr_historyofPServices(vcl::TComponent* owner);
};

class Tfr_historyofNServices : public Tfr_historyofServices {
public:
    explicit Tfr_historyofNServices(vcl::TComponent* owner);
};

} // namespace common
