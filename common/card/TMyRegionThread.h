#pragma once
// The loads of the address classifier's lists, each on a worker thread of its own.
//
// TDMTread is the worker's data module: the DCOM connection DMC1 to the address-classifier server
// ("addrhost.coAddrHost", one attempt, no connection string sent), the server's MakeProviderK("clDSMe")
// when connected, and the client dataset clDS on the provider "dsclDSMe".
//
// TMyRegionThread(sql, target) starts at once and frees itself when it ends: it makes its own data
// module (so its own connection), opens the SQL, hands the data packet to the target list on the main
// thread (TThread::Synchronize) and frees the data module. The target is a TKladrListSlot that the list's
// frame holds: a hand-over that finds the slot gone (or empty) is dropped, so a load that ends after
// its frame was freed never touches the freed list. The thread's log (newest line first: "ок - >" + the
// row count, or the failures of the open and of the hand-over) is put in front of the error log
// "c:\corvalt\err_potok.txt" (under the data root) when the thread is freed; earlier lines stay.

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "os/TThread.h"

namespace data {
class TClientDataSet;
}
namespace remote {
class TDCOMConnection;
}

namespace common {

// The list a load hands its rows to; the owning frame holds it and lets it go (on the main thread)
// before the list goes, so a load keeps only a weak reference.
struct TKladrListSlot {
    data::TClientDataSet* DataSet = nullptr;
};

class TDMTread {
public:
    static constexpr const char* kServerGuid = "{8C7F7C29-FA4C-4990-9D9E-7F92AFBB0318}";
    static constexpr const char* kServerName = "addrhost.coAddrHost";

    TDMTread();  // DataModuleCreate
    ~TDMTread(); // DataModuleDestroy
    TDMTread(const TDMTread&) = delete;
    TDMTread& operator=(const TDMTread&) = delete;

    remote::TDCOMConnection& DMC1() { return *dmc1_; }
    data::TClientDataSet& clDS() { return *clDS_; }
    // Opens clDS; without a connection it fails with the reason the connection could not be made.
    void OpenDS();

private:
    void DataModuleCreate();
    void DataModuleDestroy();
    std::unique_ptr<remote::TDCOMConnection> dmc1_;
    std::unique_ptr<data::TClientDataSet> clDS_;
    std::string connectError_;
};

class TMyRegionThread : public os::TThread {
public:
    // The error log's path as the workstation names it.
    static constexpr const char* kLogFile = "c:\\corvalt\\err_potok.txt";

    // Created suspended, set to free itself, started at once.
    TMyRegionThread(std::string sql, std::weak_ptr<TKladrListSlot> target);
    ~TMyRegionThread() override; // writes the log

    // Threads made and not yet freed, in the whole process.
    static int Alive() { return alive_.load(); }

protected:
    void Execute() override;

private:
    void InsertLog(std::string line);
    void SaveLog();

    std::string sql_;
    std::weak_ptr<TKladrListSlot> target_;
    std::vector<std::string> log_; // newest first
    static std::atomic<int> alive_;
};

} // namespace common
