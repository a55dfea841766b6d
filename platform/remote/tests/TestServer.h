#pragma once
// A small remote data module for the tests: per-instance state, by-reference results, failures, a call
// that blocks until released, a rendezvous of two clients, an idle timer that frees the instance, and an
// in-memory provider that carries packets and deltas as bytes.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>

#include "com/ClassRegistry.h"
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

// The provider: GetRecords answers a packet made of the command text's bytes; ApplyUpdates counts the
// delta bytes that are zero as errors and keeps the last delta.
class TMemoryProvider : public remote::IProvider {
public:
    rtl::Variant ApplyUpdates(const rtl::Variant& delta, int maxErrors, int& errorCount,
                              rtl::Variant& ownerData) override;
    rtl::Variant GetRecords(int count, int& recsOut, int options, const std::string& commandText,
                            rtl::Variant& params, rtl::Variant& ownerData) override;
    rtl::Variant DataRequest(const rtl::Variant& data) override { return data; }
    rtl::Variant GetParams(rtl::Variant& ownerData) override;
    rtl::Variant RowRequest(const rtl::Variant& row, int, rtl::Variant&) override { return row; }
    void Execute(const std::string& commandText, rtl::Variant& params, rtl::Variant& ownerData) override;

    rtl::Bytes lastDelta;
    std::string lastExecuted;
};

class TTestServer : public remote::TRemoteDataModule {
public:
    TTestServer();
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
    void Rendezvous(com::CallArgs& a);
    void FreeMe(com::CallArgs& a);
    void Touch(com::CallArgs& a);
    void GetDispatch(com::CallArgs& a);
    void IdleCheck();
};

// A self-signed certificate and key for 127.0.0.1 and localhost, written as PEM files into dir.
struct TestCertificate {
    std::string certFile;
    std::string keyFile;
};
TestCertificate MakeTestCertificate(const std::filesystem::path& dir,
                                    const std::string& commonName = "localhost");

} // namespace remotetest
