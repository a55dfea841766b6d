#pragma once
// The card's tests that print and view through the local clinic web service: the card's fixture with the
// stand-in of the service on loopback, the settings of the print frame, the link client and the public
// link address in the database, the log folder of the JSON clients, the dialog script and a recording
// shell-open hook; over the plain card fixture (JournalWebTest) or the journal's (WithClinicWeb<JournalTest>).

#include "CardFixture.h"
#include "JournalFixture.h"

#include "modules/clientcards/card/TnewMorda.h"
#include "outside/clinicweb/ClinicWebService.h"

#include "os/Paths.h"
#include "os/Process.h"
#include "vcl/Dialogs.h"

#include <memory>
#include <string>
#include <vector>

namespace clientcards::testing {

// The settings and the recording hook over any card fixture (the plain card or the journal's).
template <class Base> class WithClinicWeb : public Base {
protected:
    static constexpr const char* kFrameKey = "frame-key";
    static constexpr const char* kLinkKey = "link-key";
    static constexpr const char* kPublic = "https://docs.clinic.example";

    outside::TClinicWebService service;
    vcl::TDialogScript dialogs;
    std::vector<std::string> opened;
    os::DesktopHandler previousHandler;

    void SetUp() override {
        Base::SetUp();
        os::ForceDirectories("c:\\corvalt\\logs");
        SetConfig("E51BF1A1-3F07-4E5E-A020-8ADABB4D0DE9", service.Url(""));
        SetConfig("DCE6FF4B-2846-41AF-95B4-11CD1DF50843", kFrameKey);
        SetConfig("6CD9DEB9-2B53-4763-9AC2-7971949A32B4", kPublic);
        this->Exec("insert into dbo.sys_service_connections (service_code, UrlApi, ApiKey) values ('kiosk_weblink', N'" +
             service.Url("") + "', N'" + kLinkKey + "'), ('kiosk_sbp', N'" + service.Url("") + "', N'sbp-key')");
        previousHandler = os::SetDesktopHandler([this](const std::string& target) {
            opened.push_back(target);
            return true;
        });
        this->connection.proxy->commandTexts.clear();
    }
    void TearDown() override {
        os::SetDesktopHandler(previousHandler);
        Base::TearDown();
    }
    // The card window of the card K1 of the owner CL1 in the clinic, for the login "Иванова" (doctor 42).
    std::unique_ptr<TnewMorda> MakeCardWindow() {
        auto w = std::make_unique<TnewMorda>(nullptr);
        w->Login = "Иванова";
        w->Password = "пароль";
        w->SetRemoteServer(&this->connection);
        w->IdKart = "K1";
        w->IdClient = "CL1";
        w->IdGlobalClinic = Base::kClinic;
        w->IdDoctor = 42;
        return w;
    }
    void SetConfig(const std::string& guid, const std::string& value) {
        this->Exec("insert into dbo.cfg_menuparametrs_configsettings (idmenu_parametr, value_parametr) values ('" + guid +
             "', N'" + value + "')");
    }
};

using JournalWebTest = WithClinicWeb<CardTest>;

} // namespace clientcards::testing
