// The current user's record.

#include "common/foundation/TUserInfo.h"

#include "remote/Connections.h"

namespace common {

TUserInfo::TUserInfo(vcl::TComponent* owner)
    : vcl::TComponent(owner), placeholder_(std::make_unique<remote::TDCOMConnection>()) {
    RemoteServer = placeholder_.get();
}

TUserInfo::~TUserInfo() {
    Destroying();
    // The connection belongs to the host application: only the reference goes.
    RemoteServer = nullptr;
}

void TUserInfo::AssignTo(const vcl::TPersistent* other) {
    auto* source = dynamic_cast<const TUserInfo*>(other);
    if (!source)
        throw rtl::EConvertError("Cannot assign a " + ClassName() + " to a " + (other ? other->ClassName() : "nil"));
    Login = source->Login;
    UserName = source->UserName;
    Password = source->Password;
    DoctorId = source->DoctorId;
    GroupId = source->GroupId;
    ExtraFlag = source->ExtraFlag;
    ExtraValue = source->ExtraValue;
}

} // namespace common
