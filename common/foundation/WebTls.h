#pragma once
// The TLS trust of the desktop modules' web clients. Every HTTPS request and the mail connection verify
// the peer's certificate against the system's authorities. An installation whose local service runs with
// a self-signed certificate says so in the machine's registry: the integer value "TLS_TRUST_SELF_SIGNED"
// under HKEY_LOCAL_MACHINE "SOFTWARE\CORVALT\MAIN" set to 1 accepts any certificate. Missing, unreadable
// or any other value: verified.

namespace net {
class TIdHTTP;
}

namespace common {

constexpr const char* kTlsTrustKey = "SOFTWARE\\CORVALT\\MAIN";
constexpr const char* kTlsTrustValue = "TLS_TRUST_SELF_SIGNED";

// True when the installation accepts any certificate (the registry value is 1).
bool TrustAnyCertificate();
// Applies the trust setting to an HTTP client.
void ApplyTlsTrust(net::TIdHTTP& http);

} // namespace common
