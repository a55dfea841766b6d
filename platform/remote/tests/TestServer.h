#pragma once
// A small remote data module for the tests: per-instance state, by-reference results, failures, a call
// that blocks until released, a call that runs until it is cancelled, a rendezvous of two clients, an idle timer that frees the instance, and a
// provider over an in-memory table.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>

#include "com/ClassRegistry.h"
#include "data/IProviderSupport.h"
#include "data/TClientDataSet.h"
#include "remote/TRemoteDataModule.h"

namespace remotetest {

constexpr const char* kProgId = "Testhost.coTestServer";
constexpr const char* kClsid = "{5D1C6F0A-3B7E-4C2D-9E8F-1A2B3C4D5E6F}";
constexpr const char* kKey = "install-key-7f3a";

// Events the tests wait for (without sleeping: condition variables with a generous real-time guard).
struct Events {
    std::mutex mutex;
    std::condition_variable cv;
    int created = 0;
    int destroyed = 0;
    int blocked = 0;      // calls inside Block
    bool release = false; // lets Block return
    int rendezvous = 0;
    int spinsEnded = 0;     // calls of Spin that returned
    int spinsCancelled = 0; // of them, those that saw their cancel flag

    template <class Pred> bool WaitFor(Pred pred) {
        std::unique_lock lock(mutex);
        return cv.wait_for(lock, std::chrono::seconds(20), pred);
    }
    void Bump(int Events::*field) {
        {
            std::lock_guard lock(mutex);
            ++(this->*field);
        }
        cv.notify_all();
    }
};

Events& TheEvents();
void ResetEvents();

// An in-memory table that survives the provider's close and reopen: it reopens from its last saved
// contents (Save), which it serves to itself as its own provider.
// Deltas resolved against it are recorded as the statements the resolver runs, with their values.
class TMemTable : public data::TClientDataSet, public data::IAppServer, public data::IProviderSupport {
public:
    void Save();
    std::vector<std::string> statements;

    void PSSetCommandText(const std::string& text) override { command_ = text; }
    const std::string& PSGetCommandText() const override { return command_; }
    data::TParams PSGetParams() const override { return {}; }
    void PSSetParams(const data::TParams&) override {}
    void PSExecute() override {}
    int PSExecuteStatement(const std::string& sql, const data::TParams& params) override;
    std::string PSGetTableName() const override { return "goods"; }
    const std::vector<std::string>& PSGetKeyFields(const std::string&) override {
        static const std::vector<std::string> key{"ID"};
        return key;
    }
    void PSStartTransaction() override { inTransaction_ = true; }
    void PSEndTransaction(bool) override { inTransaction_ = false; }
    bool PSInTransaction() const override { return inTransaction_; }
    rtl::Variant AS_ApplyUpdates(const std::string&, const rtl::Variant&, int, int&, rtl::Variant&) override;
    rtl::Variant AS_GetRecords(const std::string&, int, int& recsOut, int, const std::string&, rtl::Variant&,
                               rtl::Variant&) override;
    rtl::Variant AS_DataRequest(const std::string&, const rtl::Variant& d) override { return d; }
    rtl::Variant AS_GetProviderNames() override { return rtl::VarArrayOf({"self"}); }
    rtl::Variant AS_GetParams(const std::string&, rtl::Variant&) override { return {}; }
    rtl::Variant AS_RowRequest(const std::string&, const rtl::Variant& r, int, rtl::Variant&) override {
        return r;
    }
    void AS_Execute(const std::string&, const std::string&, rtl::Variant&, rtl::Variant&) override {}

private:
    std::string saved_;
    std::string command_;
    int rows_ = 0;
    bool inTransaction_ = false;
};

// The instance's provider "dsclExe" serves an in-memory table (ID integer, NAME string) of three rows and
// resolves deltas into it; its data request echoes, or fails for "fail".
class TTestServer : public remote::TRemoteDataModule {
public:
    TTestServer();
    ~TTestServer() override;
    TMemTable& Table() { return *table_; }
    const com::MethodTable& Methods() const override;

    // A class entry for a host's AddClass.
    static com::ClassInfo Class();

    int counter = 0;
    int config = 0;
    std::chrono::steady_clock::time_point lastActivity{};
    int idleMinutes = 5;

private:
    void SetConnectString(com::CallArgs& a);
    void getIDParam(com::CallArgs& a);
    void Inc(com::CallArgs& a);
    void Echo(com::CallArgs& a);
    void Swap(com::CallArgs& a);
    void Fail(com::CallArgs& a);
    void Block(com::CallArgs& a);
    // Runs until the call's cancel flag is set (at most 20 s), and says whether it was.
    void Spin(com::CallArgs& a);
    void Rendezvous(com::CallArgs& a);
    void FreeMe(com::CallArgs& a);
    void Touch(com::CallArgs& a);
    void GetDispatch(com::CallArgs& a);
    void Statements(com::CallArgs& a);
    void IdleCheck();

    std::unique_ptr<TMemTable> table_;
};

// A self-signed certificate and key for 127.0.0.1 and localhost, written as PEM files into dir.
struct TestCertificate {
    std::string certFile;
    std::string keyFile;
};
TestCertificate MakeTestCertificate(const std::filesystem::path& dir,
                                    const std::string& commonName = "localhost");

} // namespace remotetest
