#pragma once
// Small helpers of the card's frames built in code: a control made by name on its parent, and a client
// dataset bound to the provider "ds" + name that the connection makes first.

#include "com/Dispatch.h"
#include "data/TClientDataSet.h"
#include "remote/Connections.h"

#include <string>

namespace clientcards::kit {

template <class C> C* Make(vcl::TComponent* owner, vcl::TWinControl* parent, const char* name, int left, int top,
                           int width, int height) {
    auto* c = new C(owner);
    c->SetName(name);
    c->SetParent(parent);
    c->SetBounds(left, top, width, height);
    return c;
}

inline void MakeProviderOn(remote::TCustomRemoteServer* server, const std::string& name) {
    rtl::Variant result;
    server->AppServer()->Call("MakeProvider", {name, com::ByRef(result)});
}

// Closes `ds`, makes the provider of `name` and binds `ds` to it with `text`.
inline void BindOn(data::TClientDataSet& ds, remote::TCustomRemoteServer* server, const std::string& name,
                   const std::string& text) {
    ds.Close();
    MakeProviderOn(server, name);
    ds.SetRemoteServer(server);
    ds.SetProviderName("ds" + name);
    ds.SetCommandText(text);
}

} // namespace clientcards::kit
