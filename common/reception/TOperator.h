#pragma once
// The small shared types of the reception side.
//
// TOperator: the logged-in operator (login, password, clinic, doctor code and name, global author code)
// with the look-ups that fill it. Every look-up gives Worker the operator's RemoteServer first, runs its
// batch through TmySQL_Work::OpenQuery and reads the first column; the login and the clinic enter the
// batches as quoted literals (single quotes doubled), never as raw text.
//
//   GetUserIDByLogin     "clUsgrSedf"    dbo.fn_get_user_IDByLogin(login, clinic)      -1, errors shown
//   GetAuthorUserID      "clUsgrSedf"    dbo.fn_get_id_avtor_user_ByID(user id, clinic) "", errors shown
//   GetUserIDInClinic    "clUsgrSedf"    id of repl_mkuser by avlog, current clinic     -1, errors shown
//   GetDoctorFIOByLogin  "clUsgrSedfg1"  dbo.fn_getDoctorFIOByLogin(login, clinic)      "", errors kept
//   LoadDoctorByLogin    "clDgtu1"       IDDoctor, NameDoc of mkuser by avlog           raises
//   GetUserGroup         the server's GetUserGroup(Login)                               not caught
//
// TmkKarta: a reference to a client card (card id and the card's clinic), filled from a record to
// reception. ReadRegistryIDF: the workstation's clinic number; GetDayOfWeekName: the day's name.

#include "common/foundation/TmySQL_Work.h"
#include "rtl/DateTime.h"
#include "vcl/Classes.h"

#include <memory>
#include <string>

namespace remote {
class TCustomRemoteServer;
}

namespace common {

class TOperator : public vcl::TComponent {
public:
    explicit TOperator(vcl::TComponent* owner);
    ~TOperator() override;

    // From another operator: Login, Password, DoctorName, IdGlobalClinic, RemoteServer and AuthorUserId
    // (not IdDoctor); any other source goes to the inherited assignment.
    void Assign(const vcl::TPersistent& source) override;

    int IdDoctor() const { return idDoctor_; }
    void SetIDDoctor(int id) { idDoctor_ = id; }
    const std::string& IdGlobalClinic() const { return idGlobalClinic_; }
    void SetIdGlobalClinic(const std::string& id) { idGlobalClinic_ = id; }
    std::string Login;
    std::string Password; // as the shell handed it; no look-up sends it
    std::string DoctorName;
    std::string AuthorUserId;
    // The application-server connection: an unconnected one of the operator's own until the host sets
    // its connection (never freed by the operator).
    remote::TCustomRemoteServer* RemoteServer() const { return remoteServer_; }
    void SetRemoteServer(remote::TCustomRemoteServer* server) { remoteServer_ = server; }
    TmySQL_Work& Worker() { return *worker_; }

    int GetUserIDByLogin();
    std::string GetAuthorUserID();
    int GetUserIDInClinic();
    // Fills IdDoctor and DoctorName from mkuser; returns 0. Failures raise.
    int LoadDoctorByLogin();
    int GetUserGroup();
    std::string GetDoctorFIOByLogin();

private:
    // The first column of a look-up as text, or `ok` false when it cannot be read.
    std::string Lookup(const std::string& batch, const std::string& name, bool showErrors, bool& ok);
    std::string LoginClinicBatch(const std::string& select) const;

    int idDoctor_ = 0;
    std::string idGlobalClinic_;
    std::unique_ptr<remote::TCustomRemoteServer> ownServer_;
    remote::TCustomRemoteServer* remoteServer_ = nullptr;
    TmySQL_Work* worker_ = nullptr; // owned as a component
};

class TmkKarta : public vcl::TComponent {
public:
    explicit TmkKarta(vcl::TComponent* owner);
    ~TmkKarta() override;

    const std::string& IdKart() const { return idKart_; }
    void SetIdKart(const std::string& id) { idKart_ = id; }
    const std::string& IdGlobalClinicKart() const { return idGlobalClinicKart_; }
    void SetIdGlobalClinicKart(const std::string& id) { idGlobalClinicKart_ = id; }
    TmySQL_Work& Worker() { return *worker_; }

    // The card of the record (GUID texts): with an error both values are cleared (the errors are
    // offered to the user); without a row both are empty.
    void LoadFromRecordToPriem(const std::string& recordId, const std::string& clinicId);

private:
    std::string idGlobalClinicKart_;
    std::string idKart_;
    TmySQL_Work* worker_ = nullptr;
};

// The integer "IDF" under HKEY_LOCAL_MACHINE\SOFTWARE\CORVALT\MAIN (read-only); 1 when the key cannot
// be opened, and also when the value is missing or not an integer.
int ReadRegistryIDF();

// "Понедельник" .. "Воскресенье".
std::string GetDayOfWeekName(rtl::TDateTime date);

} // namespace common
