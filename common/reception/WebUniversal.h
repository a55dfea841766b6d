#pragma once
// The web panels of the reception: HTML document views whose page comes from a stored procedure of the
// database (the doctor's records to reception, the WhatsApp service page, the Telegram authorisation
// page) or from the loyalty service's trial-registration page, whose address is the configuration
// parameter kUdsTrialPageParameter. Each panel has a remote-server holder of its own; the host puts its
// connection into the view (SetRemoteServer). With UsePreparedSql the host's batch runs unchanged.

#include "common/foundation/PrintWebForm.h"

namespace common {

constexpr const char* kUdsTrialPageParameter = "5C1E4A52-8D0F-4B7A-9E61-2F3D4C5B6A70";

// The fields and the prepare step shared by the three database panels.
class TUserWebPanel : public Tfr_printWebForm {
public:
    explicit TUserWebPanel(vcl::TComponent* owner);
    ~TUserWebPanel() override;

    std::string ClinicId;
    std::string DoctorId;
    bool UsePreparedSql = false;
    rtl::TStringList& PreparedSql() { return preparedSql_; }

    void PrepareQuery() override;
    void LoadData() override;

protected:
    // The batch of the panel's own page.
    virtual std::vector<std::string> PageBatch() const = 0;

private:
    rtl::TStringList preparedSql_;
};

class TUserWebRaspis : public TUserWebPanel {
public:
    using TUserWebPanel::TUserWebPanel;

protected:
    std::vector<std::string> PageBatch() const override;
};

class TUserWhatsAppService : public TUserWebPanel {
public:
    explicit TUserWhatsAppService(vcl::TComponent* owner);

protected:
    std::vector<std::string> PageBatch() const override;
};

class TUserTelegramAvtor : public TUserWebPanel {
public:
    explicit TUserTelegramAvtor(vcl::TComponent* owner);

protected:
    std::vector<std::string> PageBatch() const override;
};

class TUserUDSTrialRegistration : public Tfr_printWebForm {
public:
    explicit TUserUDSTrialRegistration(vcl::TComponent* owner);
    // Hides the toolbar and loads the trial-registration page.
    void LoadData() override;
};

} // namespace common
