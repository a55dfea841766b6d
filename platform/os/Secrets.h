#pragma once
// Secrets at rest: texts (the settings file's password, tokens) stored encrypted with the machine key.
//
// The machine key is 32 random bytes in "<root>/keys/machine.key", made on first use, readable only by
// its owner (mode 0600 in a 0700 folder). Protect encrypts a text with AES-256-GCM under a fresh random
// nonce and gives "CVS1:" followed by Base64 of nonce, cipher text and tag; Unprotect checks the tag and
// gives the text back. A changed, cut or foreign text, or another machine's key, raises ESecretError,
// never a wrong text.

#include "rtl/Exception.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace os {

class ESecretError : public rtl::Exception {
public:
    using rtl::Exception::Exception;
};

std::string Protect(std::string_view plainText);
std::string Unprotect(std::string_view protectedText);
// True when the text has the form Protect gives (a stored value written in the clear does not).
bool IsProtected(std::string_view text);

std::filesystem::path MachineKeyFile();

} // namespace os
