#pragma once
// Small helpers of the card's frames built in code: a control made by name on its parent, and a client
// dataset bound to the provider "ds" + name that the connection makes first.

#include "com/Dispatch.h"
#include "data/TClientDataSet.h"
#include "remote/Connections.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"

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

// A frame made on a form sizes the form to its own size plus (formWidth, formHeight); made on a panel,
// it sizes the panel to its own width + 10 and height + 20. It fills its owner.
inline void FitOwner(vcl::TControl& frame, int formWidth, int formHeight) {
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(frame.Owner())) {
        form->SetClientWidth(frame.Width() + formWidth);
        form->SetClientHeight(frame.Height() + formHeight);
    } else if (auto* panel = dynamic_cast<vcl::TCustomPanel*>(frame.Owner())) {
        panel->SetWidth(frame.Width() + 10);
        panel->SetHeight(frame.Height() + 20);
    }
    frame.SetAlign(vcl::alClient);
}

// The window that hosts a frame (its owner) hidden and its code (Tag) cleared, so that the command that
// showed it opens it afresh.
inline void CloseHostingWindow(vcl::TControl& frame) {
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(frame.Owner())) {
        form->SetTag(0);
        form->Hide();
    }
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
