#pragma once
// A small fake of the card server "dossier.coServerKartsM" for the global entry: a host on loopback
// (registered in the activation registry under the card server's ProgID and CLSID) whose instances are
// application-server instances over the same database behind a recording proxy. It offers the card
// server's methods (MakeProvider, GetSystemDT, getIDParam, SetConnectString and the providers) and
// answers GetIDFromLog as an unknown name. RefuseConnections(n) makes the next n connections fail.

#include "modules/clientcards/card/CardEntries.h"

#include "server/PelmoServer.h"

#include "com/ComErrors.h"
#include "com/Dispatch.h"
#include "remote/ActivationRegistry.h"
#include "remote/RemoteHost.h"
#include "remote/TRemoteDataModule.h"
#include "rtl/Exception.h"
#include "rtl/Strings.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace clientcards::testing {

class FakeCardServer {
public:
    FakeCardServer(std::shared_ptr<pelmora::ServerState> state, const std::string& key) : journal_(std::make_shared<Journal>()) {
        remote::HostOptions o;
        o.installationKey = key;
        o.timerThread = false;
        o.listen.push_back({"127.0.0.1", 0, ""});
        host_ = std::make_unique<remote::RemoteHost>(o);
        auto inner = pelmora::TPelmoServer::ClassInfoFor(std::move(state));
        com::ClassInfo info;
        info.progId = kCardServerProgId;
        info.clsid = kCardServerClsid;
        info.description = "card server (fake)";
        auto journal = journal_;
        info.factory = [inner, journal]() -> com::DispatchPtr {
            if (journal->refuse > 0) {
                --journal->refuse;
                ++journal->refused;
                throw rtl::Exception("card server refuses the connection");
            }
            auto proxy = std::make_shared<Proxy>();
            proxy->inner = inner.factory();
            proxy->journal = journal;
            // the host runs the create and destroy handlers of its own modules only
            if (auto* module = dynamic_cast<remote::TRemoteDataModule*>(proxy->inner.get()))
                if (module->OnCreate) module->OnCreate();
            return proxy;
        };
        host_->AddClass(info);
        host_->Start();
        remote::ActivationEntry entry;
        entry.progId = kCardServerProgId;
        entry.clsid = kCardServerClsid;
        entry.endpoint = host_->Bound().at(0);
        remote::ActivationRegistry::Default().Register(entry);
    }
    ~FakeCardServer() {
        remote::ActivationRegistry::Default().Unregister(kCardServerProgId);
        host_.reset();
    }
    void RefuseConnections(int n) { journal_->refuse = n; }
    int Refused() const { return journal_->refused; }
    // The member names called, in order ("MakeProvider clExe" with the first argument for MakeProvider
    // and SetConnectString).
    std::vector<std::string> Calls() const {
        std::lock_guard<std::mutex> lock(journal_->mutex);
        return journal_->calls;
    }

private:
    struct Journal {
        std::mutex mutex;
        std::vector<std::string> calls;
        std::atomic<int> refuse{0};
        std::atomic<int> refused{0};
    };
    class Proxy : public com::IDispatchObject {
    public:
        com::DispatchPtr inner;
        std::shared_ptr<Journal> journal;
        ~Proxy() override {
            if (auto* module = dynamic_cast<remote::TRemoteDataModule*>(inner.get())) try {
                    if (module->OnDestroy) module->OnDestroy();
                } catch (...) {
                }
        }
        com::DispId GetIDOfName(std::string_view name) override { return inner->GetIDOfName(name); }
        rtl::Variant Invoke(com::DispId id, com::InvokeKind kind, std::span<rtl::Variant> args) override {
            return inner->Invoke(id, kind, args);
        }
        rtl::Variant InvokeByName(std::string_view name, com::InvokeKind kind, std::span<rtl::Variant> args) override {
            std::string line(name);
            if ((rtl::SameText(name, "MakeProvider") || rtl::SameText(name, "SetConnectString")) && !args.empty())
                line += " " + args[0].AsString();
            {
                std::lock_guard<std::mutex> lock(journal->mutex);
                journal->calls.push_back(line);
            }
            if (rtl::SameText(name, "GetIDFromLog")) com::RaiseOleError(com::DISP_E_UNKNOWNNAME, "Unknown name.", "");
            return inner->InvokeByName(name, kind, args);
        }
    };
    std::shared_ptr<Journal> journal_;
    std::unique_ptr<remote::RemoteHost> host_;
};

} // namespace clientcards::testing
