#pragma once
// A client connection to the application server that counts what goes over it: every call, and the
// queries among them (datasets opened and batches executed), and the providers asked to be made.

#include "com/Dispatch.h"
#include "remote/Connections.h"
#include "rtl/Strings.h"

#include <memory>

class CountingDispatch : public com::IDispatchObject {
public:
    com::DispatchPtr inner;
    int queries = 0, calls = 0, providers = 0;
    com::DispId GetIDOfName(std::string_view name) override { return inner->GetIDOfName(name); }
    rtl::Variant Invoke(com::DispId id, com::InvokeKind kind, std::span<rtl::Variant> args) override {
        ++calls;
        return inner->Invoke(id, kind, args);
    }
    rtl::Variant InvokeByName(std::string_view name, com::InvokeKind kind,
                              std::span<rtl::Variant> args) override {
        ++calls;
        if (rtl::SameText(name, "AS_GetRecords") || rtl::SameText(name, "AS_Execute")) ++queries;
        if (rtl::SameText(name, "MakeProvider")) ++providers;
        return inner->InvokeByName(name, kind, args);
    }
};

class CountingConnection : public remote::TCustomRemoteServer {
public:
    std::shared_ptr<CountingDispatch> counter = std::make_shared<CountingDispatch>();

protected:
    com::DispatchPtr DoConnect() override { return counter; }
};
