// The worker threads of the address classifier's lists.

#include "common/card/TMyRegionThread.h"

#include "data/TClientDataSet.h"
#include "os/Paths.h"
#include "remote/Connections.h"
#include "rtl/Encoding.h"
#include "rtl/Exception.h"

#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

namespace common {

// Loads one address list in the background and hands it to a dataset of the user interface.
// TMyRegionThread starts itself; Execute builds a TDMTread with a connection of its own, runs the
// query and passes the rows over through Synchronize. Errors and row counts collect in log_, which
// the destructor writes to the file. alive_ counts the threads not yet destroyed.
std::atomic<int> TMyRegionThread::alive_{0};

TDMTread::TDMTread()
    : dmc1_(std::make_unique<remote::TDCOMConnection>()), clDS_(std::make_unique<data::TClientDataSet>("clDS")) {
    DataModuleCreate();
}

TDMTread::~TDMTread() {
    DataModuleDestroy();
}

void TDMTread::DataModuleCreate() {
    dmc1_->SetServerGUID(kServerGuid);
    dmc1_->SetServerName(kServerName);
    dmc1_->SetLoginPrompt(false);
    try {
        dmc1_->Open();
    } catch (const std::exception& e) {
        // The message is kept, not thrown, so construction finishes; OpenDS raises it later, and
        // Execute logs it.
        connectError_ = e.what();
    }
    if (dmc1_->Connected()) {
        try {
            rtl::Variant result;
            dmc1_->AppServer()->Call("MakeProviderK", {"clDSMe", com::ByRef(result)});
        } catch (const std::exception&) {
        }
    }
    clDS_->SetProviderName("dsclDSMe");
    clDS_->SetRemoteServer(dmc1_.get());
}

void TDMTread::OpenDS() {
    // One attempt at the connection: a failed one is not made again by the dataset.
    if (!dmc1_->Connected()) throw rtl::EDatabaseError(connectError_.empty() ? "Not connected" : connectError_);
    clDS_->Open();
}

void TDMTread::DataModuleDestroy() {
    try {
        clDS_->Close();
    } catch (const std::exception&) {
    }
    // The dataset drops its pointer before the connection closes. Errors are swallowed throughout,
    // because this runs in the destructor, which no exception may leave.
    clDS_->SetRemoteServer(nullptr);
    try {
        dmc1_->Close();
    } catch (const std::exception&) {
    }
}

TMyRegionThread::TMyRegionThread(std::string sql, std::weak_ptr<TKladrListSlot> target)
    : sql_(std::move(sql)), target_(std::move(target)) {
    ++alive_;
    SetName("kladr-load");
    SetFreeOnTerminate(true);
    // Last, because Execute may begin at once and needs sql_ and target_. The thread frees itself
    // when done, so the object must not be touched after this, here or by the creator.
    Start();
}

TMyRegionThread::~TMyRegionThread() {
    // The log is written before the count drops, so a count of zero means that no log is still to
    // be saved.
    SaveLog();
    --alive_;
}

void TMyRegionThread::InsertLog(std::string line) {
    // Newest line first, the same order as in the file.
    log_.insert(log_.begin(), std::move(line));
}

void TMyRegionThread::Execute() {
    // Our late binding needs no per-thread initialisation of COM.
    std::unique_ptr<TDMTread> dm;
    try {
        dm = std::make_unique<TDMTread>();
        dm->clDS().SetCommandText(sql_);
        dm->OpenDS();
        const int rows = dm->clDS().RecordCount();
        // An empty result is not logged, but its packet is still handed over and replaces the old
        // rows.
        if (rows > 0) InsertLog("ок - >" + std::to_string(rows));
        const rtl::Variant packet = dm->clDS().Data();
        try {
            std::weak_ptr<TKladrListSlot> target = target_;
            // Synchronize waits for the main thread, so packet may be captured by reference. The
            // weak pointer is locked there, and the slot cannot vanish while the rows are being
            // set.
            os::TThread::Synchronize([target, &packet] {
                auto slot = target.lock();
                if (!slot || !slot->DataSet) return; // the frame is gone: nothing to hand over to
                slot->DataSet->SetData(packet);
            });
        } catch (const std::exception& e) {
            InsertLog(std::string("self._fData.Data:=FDMTread.clDS.Data - >") + e.what());
        }
    } catch (const std::exception& e) {
        InsertLog(std::string("FDMTread.clDS.Open - > ") + e.what());
    }
    dm.reset();
}

void TMyRegionThread::SaveLog() {
    if (log_.empty()) return;
    static std::mutex fileMutex;
    // Reading the old text and rewriting the file must be one step; two threads interleaving here
    // would lose lines. The mutex is static, so all threads share it.
    std::lock_guard lock(fileMutex);
    try {
        const auto path = os::MapPath(kLogFile);
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);
        std::string before;
        {
            // The inner block closes the reader before the file is opened again and truncated.
            std::ifstream in(path, std::ios::binary);
            if (in) {
                std::ostringstream s;
                s << in.rdbuf();
                before = s.str();
            }
        }
        std::string text;
        for (const auto& line : log_)
            text += rtl::Utf8ToCp1251(line) + "\r\n";
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text << before;
    } catch (const std::exception&) {
    }
}

} // namespace common
