#pragma once
// The WhatsApp page of the system settings window (Tfr_LK_Meesanges.vfm): the outside gateway's web
// cabinet and its sign-up page (opened by the window through the desktop, OpenGatewayLogin and
// OpenGatewaySignUp) and the templates of the clinic's WhatsApp messages, one per kind of action
// (tmp_whatsShablones), in a pop-up panel. A template's text is edited only (Tfr_EditWhatsAppShablone.vfm)
// and written by the table's generic update.
//
// The cabinet's address is "https://" + the host + the page's path; the host is the installation's
// string value "WhatsAppCabinetHost" under HKEY_LOCAL_MACHINE "SOFTWARE\CORVALT\MAIN"
// (kDefaultCabinetHost without it).

#include "common/foundation/FormPanel.h"
#include "common/frames/Tfr_listSystemModuls.h"

#include <memory>
#include <string>

namespace vcl {
class TRzButton;
class TRzPanel;
} // namespace vcl

namespace steward {

inline constexpr const char* kCabinetHostKey = "SOFTWARE\\CORVALT\\MAIN";
inline constexpr const char* kCabinetHostValue = "WhatsAppCabinetHost";
inline constexpr const char* kDefaultCabinetHost = "whatsapp-gateway.example";

class Tfr_EditWhatsAppShablone : public vcl::TFrame {
public:
    explicit Tfr_EditWhatsAppShablone(vcl::TComponent* owner);
    void SetDataSource(data::TDataSource* source);
};

class TmkWhatsAppShablones : public common::Tfr_listSystemModuls {
public:
    explicit TmkWhatsAppShablones(vcl::TWinControl* owner);
    ~TmkWhatsAppShablones() override;
    Tfr_EditWhatsAppShablone* Editor;
    // Mode 2 only: the selected template's row in the edit panel.
    void EditRecord(int mode) override;

private:
    std::unique_ptr<data::TDataSource> editSource_;
};

class Tmk_panel_WhatsAppShablones : public common::TmkS_CustomFormPanel {
public:
    explicit Tmk_panel_WhatsAppShablones(vcl::TWinControl* owner);
    TmkWhatsAppShablones* List;
};

class Tfr_LK_Meesanges : public vcl::TFrame {
public:
    explicit Tfr_LK_Meesanges(vcl::TComponent* owner);
    ~Tfr_LK_Meesanges() override;
    vcl::TRzPanel* RzPanel1;
    vcl::TRzButton *RzButton1, *RzButton2, *tzBtnRegParlo;
    common::TmySQL_Work* SQLWork; // owned
    Tmk_panel_WhatsAppShablones* Templates;
    // Shows the templates panel.
    void RzButton2Click();

    // The installation's host of the gateway's web cabinet.
    static std::string CabinetHost();
    // "https://" + the host + path ("/login", "/signmeup").
    static std::string CabinetAddress(const std::string& path);
};

} // namespace steward
