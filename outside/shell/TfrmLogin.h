#pragma once
// The shell's log-in window: the server's computer, the login and the password. "Войти" hands the three
// to OnLogIn; the window closes with mrOk when it answers true and shows its reason otherwise.

#include "vcl/Forms.h"

#include <functional>
#include <string>

namespace vcl {
class TEdit;
class TButton;
class TLabel;
} // namespace vcl

namespace outside {

class TfrmLogin : public vcl::TForm {
public:
    explicit TfrmLogin(vcl::TComponent* owner);

    vcl::TEdit* edServer;
    vcl::TEdit* edLogin;
    vcl::TEdit* edPassword;
    vcl::TButton* btnOk;
    vcl::TButton* btnCancel;

    // Returns true when the log-in succeeded; otherwise fills the reason.
    std::function<bool(const std::string& server, const std::string& login, const std::string& password,
                       std::string& reason)>
        OnLogIn;

private:
    void OkClick();
};

} // namespace outside
