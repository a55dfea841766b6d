/*
 * Turns one machine-wide registry integer into the peer verification switch of an HTTP client,
 * where just a readable 1 switches verification off.
 */
#include "common/foundation/WebTls.h"

#include "net/TIdHTTP.h"
#include "os/TRegistry.h"

namespace common {

bool TrustAnyCertificate() {
    os::TRegistry reg(os::HKEY_LOCAL_MACHINE);
    if (!reg.OpenKeyReadOnly(kTlsTrustKey)) return false;
    try {
        return reg.ReadInteger(kTlsTrustValue) == 1;
    } catch (const os::ERegistryException&) {
        return false;
    }
}

void ApplyTlsTrust(net::TIdHTTP& http) { http.SetVerifyPeer(!TrustAnyCertificate()); }

} // namespace common
