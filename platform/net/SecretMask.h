#pragma once
// Masking of secrets in log lines and error messages: passwords, tokens and keys never leave the program in
// the clear. Every log line and every error message of the network clients passes through a masker.

#include <string>
#include <string_view>
#include <vector>

namespace net {

// What stands in place of a masked secret.
inline constexpr std::string_view kSecretMask = "***";

// Masks the credentials of one URL: the password of "user:password@" (the user name stays), a Telegram bot
// token in the path ("/bot123:ABC/getMe" becomes "/bot***/getMe"), and the values of query parameters whose
// names denote secrets (token, key, apikey, password, secret, ...).
std::string MaskUrl(std::string_view url);

// Masks the secrets that can be recognised by their form: URLs (as MaskUrl), the values of Authorization
// headers and of headers whose names denote secrets (the scheme "Basic"/"Bearer" stays), the arguments of
// "PASS" and "AUTH" commands, "name=value" pairs and JSON members "name": "value" whose names denote secrets.
std::string MaskSecrets(std::string_view text);

// A masker that also knows literal secrets (the passwords and tokens of one client): each is replaced, in
// its plain, Base64 and percent-encoded forms, before the rules of MaskSecrets apply.
class TSecretMasker {
public:
    // Registers a secret; empty texts and texts shorter than three bytes are left to the rules.
    void Add(std::string_view secret);
    // Registers the Base64 form of a SASL PLAIN or LOGIN credential built from these parts.
    void AddSaslPlain(std::string_view user, std::string_view password);
    void Clear() { secrets_.clear(); }
    std::string Mask(std::string_view text) const;

private:
    void AddLiteral(std::string secret);
    std::vector<std::string> secrets_;
};

} // namespace net
