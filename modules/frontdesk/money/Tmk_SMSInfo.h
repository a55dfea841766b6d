#pragma once
// Tmk_SMSInfo: the contents of the reception's SMS panel ("SMS info", 400 x 150): the state of the SMS
// gateway account and its balance as the gateway wrote it, or the registration button while the
// account's credentials give no balance. A failed balance request ("-") counts as not connected, so a
// wrong password or an unreachable gateway never shows as connected with a stale balance.

#include "rtl/Currency.h"
#include "vcl/Forms.h"

#include <string>

namespace vcl {
class TButton;
class TLabel;
} // namespace vcl
namespace common {
class TSMSConnect;
}

namespace frontdesk {

// The registration page of the SMS service (the window's setting).
inline constexpr const char* kSmsRegistrationPage = "https://smsc.ru/reg/";

class Tmk_SMSInfo : public vcl::TFrame {
public:
    explicit Tmk_SMSInfo(vcl::TComponent* owner);
    ~Tmk_SMSInfo() override;

    static constexpr vcl::TColor kConnectedColour = static_cast<vcl::TColor>(12648155);
    static constexpr vcl::TColor kNotConnectedColour = static_cast<vcl::TColor>(13092862);

    vcl::TLabel* lbState;
    vcl::TButton* btnRegister; // "Зарегистрироваться на сервисе"
    vcl::TLabel* lbBalance;
    common::TSMSConnect* Sms;
    bool Connected = false;
    rtl::Currency Balance;
    std::string RegistrationPage = kSmsRegistrationPage;

    // Asks the gateway for the balance (the client's settings as last read) and shows the state.
    void Refresh();
    void ShowState();
};

} // namespace frontdesk
