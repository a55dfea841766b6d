#pragma once
// Tfrm_ListK: the list of open non-modal cards ("Список карт в работе"), one window per card, in the
// order of opening. It keeps the login, the password and the server of the first OpenNonModalListKarts;
// the form itself holds no controls and is only shown or hidden as a whole.

#include "vcl/Forms.h"

#include <string>
#include <vector>

namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TTimer;
}

namespace clientcards {

class TnewMorda;

class Tfrm_ListK : public vcl::TForm {
public:
    explicit Tfrm_ListK(vcl::TComponent* owner);
    ~Tfrm_ListK() override;

    std::string Login;
    std::string Password;
    remote::TCustomRemoteServer* Server = nullptr;
    vcl::TTimer* Timer1;

    const std::vector<TnewMorda*>& Windows() const { return windows_; }
    void OpenCard(const std::string& card);
    // The first listed window whose current card id equals the text byte for byte; -1 when none.
    int IndexOfCard(const std::string& card) const;
    void CardClosed(TnewMorda& window);

private:
    std::vector<TnewMorda*> windows_;
};

} // namespace clientcards
