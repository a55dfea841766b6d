#include "modules/frontdesk/money/Tmk_SMSInfo.h"

#include "common/reception/SMSConnect.h"

#include "os/Process.h"
#include "vcl/FormFile.h"
#include "vcl/StdCtrls.h"

namespace frontdesk {

Tmk_SMSInfo::Tmk_SMSInfo(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tmk_SMSInfo.vfm");
    lbState = vcl::FindAs<vcl::TLabel>(*this, "lbState");
    btnRegister = vcl::FindAs<vcl::TButton>(*this, "btnRegister");
    lbBalance = vcl::FindAs<vcl::TLabel>(*this, "lbBalance");
    lbBalance->SetTop(lbState->Top() + lbState->Height() + 10);
    Sms = new common::TSMSConnect(this);
    btnRegister->OnClick = [this](vcl::TObject*) { os::ShellOpen(RegistrationPage); };
}

Tmk_SMSInfo::~Tmk_SMSInfo() {
    Destroying();
}

void Tmk_SMSInfo::Refresh() {
    std::string balance;
    Sms->GetBalance(balance);
    Connected = !balance.empty() && balance != "-";
    if (Connected) {
        lbBalance->SetCaption(balance);
        lbBalance->SetVisible(true);
        Balance = Sms->Balance;
    } else {
        lbBalance->SetVisible(false);
    }
    ShowState();
}

void Tmk_SMSInfo::ShowState() {
    SetColor(Connected ? kConnectedColour : kNotConnectedColour);
    if (auto* form = dynamic_cast<vcl::TWinControl*>(Parent())) form->SetColor(Color());
    lbState->SetCaption(Connected ? "Соединение установлено" : "Учетные данные указаны неверно или отсутствуют!");
    btnRegister->SetVisible(!Connected);
    lbBalance->SetVisible(Connected);
}

} // namespace frontdesk
