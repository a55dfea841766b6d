#pragma once
// A clinic's load around the session a benchmark measures: other sessions connected to the application
// server at the same time, each having opened the datasets of a screen (their providers made, their
// queries' connections open, as a workstation's screens keep them), and one of them writing a row every
// 100 ms from a thread of its own, so that results kept before a write answer nothing after it.
//
//   ClinicLoad load(*host, 20);   // 20 sessions in all with the measured one: 19 others, one writing
//
// The sessions end, and the writer stops, when the load goes.

#include "data/TClientDataSet.h"
#include "remote/Connections.h"
#include "remote/RemoteHost.h"
#include "rtl/Variant.h"
#include "server/PelmoServer.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class ClinicLoad {
public:
    // What a session has done on its screens before the measured session comes.
    using Screen = std::function<void(remote::TCustomRemoteServer&)>;

    // `sessions` in all, the measured one included: sessions - 1 others, each running `screen` once;
    // with two or more, one of the others writes a row every `every`.
    ClinicLoad(remote::RemoteHost& host, int sessions, Screen screen = ListsScreen(),
               std::chrono::milliseconds every = std::chrono::milliseconds(100))
        : host_(host), every_(every) {
        for (int i = 0; i < sessions - 1; ++i) {
            others_.push_back(Session(host_));
            if (screen) screen(*others_.back());
        }
        if (others_.empty()) return;
        // the last of them writes, on a thread of its own from now on
        auto& session = *others_.back();
        rtl::Variant made;
        session.AppServer()->Call("MakeProvider", {"clLoadWriter", com::ByRef(made)});
        writeDs_.SetRemoteServer(&session);
        writeDs_.SetProviderName("dsclLoadWriter");
        writeDs_.SetCommandText("if object_id('dbo.bench_load_writes') is null "
                                  "create table dbo.bench_load_writes (id int identity primary key, "
                                  "at datetime not null, note nvarchar(40))");
        writeDs_.Execute();
        writeDs_.SetCommandText("insert into dbo.bench_load_writes (at, note) values (getdate(), N'запись')");
        writer_ = std::thread([this] { Write(); });
    }
    ~ClinicLoad() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        if (writer_.joinable()) writer_.join();
    }
    ClinicLoad(const ClinicLoad&) = delete;
    ClinicLoad& operator=(const ClinicLoad&) = delete;

    // Rows the writer has written so far, and its writes that failed.
    int Writes() const { return writes_.load(); }
    int FailedWrites() const { return failures_.load(); }

    // A new session of the application server in-process: connected and its SetConnectString called.
    static std::unique_ptr<remote::TLocalConnection> Session(remote::RemoteHost& host) {
        auto c = std::make_unique<remote::TLocalConnection>();
        c->SetHost(&host);
        c->SetServerName(pelmora::kPelmoProgId);
        rtl::Variant err;
        c->AppServer()->Call("SetConnectString", {0, com::ByRef(err)});
        return c;
    }

    // Opens a dataset of the session under its own provider (made first), as a screen's query does.
    static void Open(remote::TCustomRemoteServer& session, const std::string& name, const std::string& sql) {
        rtl::Variant made;
        session.AppServer()->Call("MakeProvider", {name, com::ByRef(made)});
        data::TClientDataSet ds;
        ds.SetRemoteServer(&session);
        ds.SetProviderName("ds" + name);
        ds.SetCommandText(sql);
        ds.Open();
    }

    // A screen of lists: twelve datasets of the reference database's books and users.
    static Screen ListsScreen() {
        return [](remote::TCustomRemoteServer& session) {
            static const char* const tables[] = {"mkuser",     "mkclasses", "mkuscl",   "Clients",
                                                 "Pacients",   "sp_pol",    "sp_vidr", "repl_listfilials",
                                                 "AA_B_BILL",  "mkgroup",   "sp_Medstrah", "repl_mkuser"};
            int n = 0;
            for (const char* t : tables)
                Open(session, "clLoad" + std::to_string(++n), std::string("select top 20 * from dbo.") + t);
        };
    }

private:
    void Write() {
        std::unique_lock lock(mutex_);
        while (!wake_.wait_for(lock, every_, [this] { return stop_; })) {
            lock.unlock();
            try {
                writeDs_.Execute();
                ++writes_;
            } catch (const std::exception&) {
                ++failures_;
            }
            lock.lock();
        }
    }

    remote::RemoteHost& host_;
    std::chrono::milliseconds every_;
    std::vector<std::unique_ptr<remote::TLocalConnection>> others_;
    std::thread writer_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::atomic<int> writes_{0}, failures_{0};
    data::TClientDataSet writeDs_;
};
