#pragma once
// The current user's record: login, display name, password, doctor and access-group codes and the
// application-server connection that frames opened with this record use. List frames own one and hand
// it to the screens they open.
//
// The password lives in memory only: the record publishes no property for it, so a stream or form file
// written from the record never holds it. RemoteServer starts on a placeholder connection owned by the
// record; a connection stored there belongs to the host application and is never freed by the record.

#include "vcl/Classes.h"

#include <memory>
#include <string>

namespace remote {
class TCustomRemoteServer;
}

namespace common {

class TUserInfo : public vcl::TComponent {
public:
    explicit TUserInfo(vcl::TComponent* owner);
    ~TUserInfo() override;

    std::string Login;
    std::string UserName;
    std::string Password;
    std::string DoctorId;
    std::string GroupId;
    bool ExtraFlag = false;
    int ExtraValue = 0;
    remote::TCustomRemoteServer* RemoteServer = nullptr;

    // Takes over the other record's five texts, flag and integer (the values travel from `other` into
    // this record); RemoteServer stays as it is. Any other class, or none, raises the class library's
    // assignment error (rtl::EConvertError).
    void AssignTo(const vcl::TPersistent* other);

    // The placeholder connection RemoteServer points at until a caller stores the real one.
    remote::TCustomRemoteServer* Placeholder() const { return placeholder_.get(); }

protected:
    using vcl::TComponent::AssignTo; // the class library's, beside the one above

private:
    std::unique_ptr<remote::TCustomRemoteServer> placeholder_;
};

} // namespace common
