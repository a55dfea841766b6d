#pragma once
// How a mail or file-transfer client uses TLS.

namespace net {

enum class TIdUseTLS {
    utNoTLSSupport,   // plain connection
    utUseImplicitTLS, // TLS from the first byte (smtps 465, pop3s 995, ftps 990)
    utUseRequireTLS,  // STARTTLS / AUTH TLS, failing when the server does not offer it
    utUseExplicitTLS, // STARTTLS / AUTH TLS when the server offers it
};

} // namespace net
