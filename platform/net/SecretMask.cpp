/*
 * Replaces credentials in text with kSecretMask, in two layers. TSecretMasker first swaps out the
 * exact secrets registered with it, then hands the text to MaskSecrets, which recognises secrets
 * by their form alone. MaskSecrets runs a chain of helpers, each working on the output of the one
 * before: URLs, single lines, bot tokens, name=value pairs and JSON members. Only TSecretMasker
 * holds state, its list of literals, so a secret must be added before the text that may contain it
 * is masked.
 */
#include "net/SecretMask.h"

#include "net/internal/Text.h"
#include "rtl/Base64.h"

#include <algorithm>
#include <array>

namespace net {

namespace {

using detail::EqualsNoCase;
using detail::ToLower;

// Names of parameters, members and headers whose values are secrets.
bool IsSecretName(std::string_view name) {
    // Short words such as "key", "pass" and "auth" match only as the whole name, so "monkey" and
    // "author" stay readable; the longer words further down also match inside a name.
    static constexpr std::array<std::string_view, 16> exact = {
        "token",    "access_token", "apikey",    "api_key",    "api-key", "key",
        "password", "passwd",       "pass",      "pwd",        "secret",  "client_secret",
        "auth",     "apitoken",     "api_token", "private_key"};
    std::string lower = ToLower(name);
    for (auto e : exact)
        if (lower == e) return true;
    // Header and member names such as "X-Api-Key", "X-Auth-Token", "botPassword".
    for (std::string_view part : {"token", "password", "secret", "apikey", "api-key", "api_key"})
        if (lower.find(part) != std::string::npos) return true;
    return false;
}

bool IsNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// "name=value" pairs (query strings, forms, log texts): the value up to "&", blank, ";", "," or a quote.
std::string MaskPairs(std::string_view text) {
    // Copies the text up to and including each "=", then the value or its mask: "a=1&token=abc"
    // becomes "a=1&token=***". A value runs on over further "=" signs, so "key=a=b" is masked
    // whole.
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t eq = text.find('=', i);
        if (eq == std::string_view::npos) break;
        std::size_t start = eq;
        // The name is read backwards from "=" and stops at i, so it cannot reach into a value
        // already copied.
        while (start > i && IsNameChar(text[start - 1]))
            --start;
        std::string_view name = text.substr(start, eq - start);
        std::size_t end = eq + 1;
        while (end < text.size() && text[end] != '&' && text[end] != ' ' && text[end] != ';' &&
               text[end] != ',' && text[end] != '"' && text[end] != '\'' && text[end] != '\r' &&
               text[end] != '\n' && text[end] != '\t')
            ++end;
        out.append(text.substr(i, eq + 1 - i));
        if (!name.empty() && IsSecretName(name) && end > eq + 1)
            out.append(kSecretMask);
        else
            out.append(text.substr(eq + 1, end - eq - 1));
        i = end;
    }
    out.append(text.substr(i));
    return out;
}

// JSON members "name": "value" whose names denote secrets.
std::string MaskJsonMembers(std::string text) {
    // Quotes are taken in pairs: a quoted text counts as a member name only if a colon follows its
    // closing quote.
    std::size_t pos = 0;
    while ((pos = text.find('"', pos)) != std::string::npos) {
        std::size_t nameEnd = text.find('"', pos + 1);
        if (nameEnd == std::string::npos) break;
        // The view points into text, so it must not be used after the replace below, which may
        // move the buffer.
        std::string_view name(text.data() + pos + 1, nameEnd - pos - 1);
        std::size_t p = nameEnd + 1;
        while (p < text.size() && (text[p] == ' ' || text[p] == '\t'))
            ++p;
        if (p < text.size() && text[p] == ':' && IsSecretName(name)) {
            ++p;
            while (p < text.size() && (text[p] == ' ' || text[p] == '\t'))
                ++p;
            if (p < text.size() && text[p] == '"') {
                std::size_t v = p + 1, e = v;
                while (e < text.size() && text[e] != '"') {
                    // A backslash takes the next character with it, so an escaped quote does not
                    // end the value; the bounds test keeps e within the text when the backslash
                    // comes last.
                    if (text[e] == '\\' && e + 1 < text.size()) ++e;
                    ++e;
                }
                text.replace(v, e - v, kSecretMask);
                // Continues behind the closing quote, which would otherwise be taken for the start
                // of a new name.
                pos = v + kSecretMask.size() + 1;
                continue;
            }
        }
        pos = nameEnd + 1;
    }
    return text;
}

// Header lines "Name: value" and protocol commands "PASS x", "AUTH PLAIN x", line by line.
std::string MaskLine(std::string_view line) {
    std::string_view body = line;
    std::size_t lead = 0;
    // Blanks and the ">" or "<" in front of a line are set aside and put back, so "> PASS x" gives
    // "> PASS ***".
    while (lead < body.size() && (body[lead] == ' ' || body[lead] == '>' || body[lead] == '<'))
        ++lead;
    std::string_view rest = body.substr(lead);
    std::string prefix(body.substr(0, lead));
    if (detail::StartsWithNoCase(rest, "PASS ")) return prefix + "PASS " + std::string(kSecretMask);
    if (detail::StartsWithNoCase(rest, "AUTH ")) {
        // Offset 5 is just behind "AUTH ", so this finds the blank after the mechanism: "AUTH
        // PLAIN abc" becomes "AUTH PLAIN ***", while "AUTH LOGIN" has no argument and is returned
        // unchanged.
        std::size_t sp = rest.find(' ', 5);
        if (sp != std::string_view::npos)
            return prefix + std::string(rest.substr(0, sp + 1)) + std::string(kSecretMask);
        return std::string(line);
    }
    std::size_t colon = rest.find(':');
    if (colon != std::string_view::npos && colon > 0) {
        std::string_view name = rest.substr(0, colon);
        bool headerName = std::all_of(name.begin(), name.end(), IsNameChar);
        // The two authorization headers are named here because IsSecretName accepts "auth" only as
        // a whole name.
        if (headerName && (EqualsNoCase(name, "Authorization") || EqualsNoCase(name, "Proxy-Authorization") ||
                           IsSecretName(name))) {
            std::string_view value = rest.substr(colon + 1);
            std::size_t v = 0;
            while (v < value.size() && value[v] == ' ')
                ++v;
            value = value.substr(v);
            // A known scheme is kept as written: "Authorization: Bearer abc" becomes
            // "Authorization: Bearer ***".
            std::string kept;
            for (std::string_view scheme : {"Basic ", "Bearer ", "Digest ", "Token ", "NTLM ", "Negotiate "})
                if (detail::StartsWithNoCase(value, scheme))
                    kept = std::string(value.substr(0, scheme.size()));
            if (value.empty()) return std::string(line);
            return prefix + std::string(name) + ": " + kept + std::string(kSecretMask);
        }
    }
    return std::string(line);
}

// Telegram bot tokens outside full URLs (request lines): "/bot<digits>:<key>".
std::string MaskBotTokens(std::string text) {
    std::size_t pos = 0;
    while ((pos = text.find("/bot", pos)) != std::string::npos) {
        // Skips the four characters of "/bot". At least one digit and a colon must follow, so
        // "/bottom" and a token already masked as "/bot***" are passed over.
        std::size_t p = pos + 4, digits = p;
        while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9')
            ++digits;
        if (digits > p && digits < text.size() && text[digits] == ':') {
            std::size_t end = digits + 1;
            while (end < text.size() && (IsNameChar(text[end]) || text[end] == '%'))
                ++end;
            text.replace(p, end - p, kSecretMask);
            pos = p + kSecretMask.size();
        } else {
            pos = p;
        }
    }
    return text;
}

// URLs inside a text.
std::string MaskUrls(std::string_view text) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t mark = text.find("://", i);
        if (mark == std::string_view::npos) break;
        std::size_t start = mark;
        // Walks back over the letters of the scheme, but not into the URL handled before this one.
        while (start > i && ((text[start - 1] >= 'a' && text[start - 1] <= 'z') ||
                             (text[start - 1] >= 'A' && text[start - 1] <= 'Z') || text[start - 1] == '+'))
            --start;
        std::size_t end = mark + 3;
        while (end < text.size() && text[end] != ' ' && text[end] != '"' && text[end] != '\'' &&
               text[end] != '<' && text[end] != '>' && text[end] != '\r' && text[end] != '\n' &&
               text[end] != '\t')
            ++end;
        out.append(text.substr(i, start - i));
        out.append(MaskUrl(text.substr(start, end - start)));
        i = end;
    }
    out.append(text.substr(i));
    return out;
}

} // namespace

std::string MaskUrl(std::string_view url) {
    std::string out;
    std::size_t schemeEnd = url.find("://");
    std::size_t authorityStart = schemeEnd == std::string_view::npos ? 0 : schemeEnd + 3;
    std::size_t pathStart = url.find_first_of("/?#", authorityStart);
    if (pathStart == std::string_view::npos) pathStart = url.size();
    std::string_view authority = url.substr(authorityStart, pathStart - authorityStart);
    out.append(url.substr(0, authorityStart));
    // The last "@" ends the user info, so a password with a raw "@" is masked whole: "u:a@b@host"
    // becomes "u:***@host".
    std::size_t at = authority.rfind('@');
    if (schemeEnd != std::string_view::npos && at != std::string_view::npos) {
        std::string_view userinfo = authority.substr(0, at);
        std::size_t colon = userinfo.find(':');
        if (colon != std::string_view::npos)
            out.append(userinfo.substr(0, colon + 1)).append(kSecretMask);
        else
            out.append(userinfo);
        out.append(authority.substr(at));
    } else {
        out.append(authority);
    }
    std::string_view tail = url.substr(pathStart);
    std::size_t queryStart = tail.find_first_of("?#");
    std::string path(tail.substr(0, queryStart));
    // Telegram bot tokens: "/bot<digits>:<key>".
    std::size_t bot = 0;
    while ((bot = path.find("/bot", bot)) != std::string::npos) {
        std::size_t segEnd = path.find('/', bot + 4);
        if (segEnd == std::string::npos) segEnd = path.size();
        std::string_view segment(path.data() + bot + 4, segEnd - bot - 4);
        // The colon between number and key may be percent-encoded in a URL, hence the three
        // spellings.
        if (segment.find(':') != std::string_view::npos || segment.find("%3A") != std::string_view::npos ||
            segment.find("%3a") != std::string_view::npos) {
            path.replace(bot + 4, segment.size(), kSecretMask);
            bot += 4 + kSecretMask.size();
        } else {
            bot += 4;
        }
    }
    out.append(path);
    // The tail starts at "?" or "#", so parameters in a fragment follow the same rule.
    if (queryStart != std::string_view::npos) out.append(MaskPairs(tail.substr(queryStart)));
    return out;
}

std::string MaskSecrets(std::string_view text) {
    std::string withUrls = MaskUrls(text);
    std::string lines;
    lines.reserve(withUrls.size());
    std::size_t i = 0;
    while (i <= withUrls.size()) {
        std::size_t nl = withUrls.find('\n', i);
        std::size_t end = nl == std::string::npos ? withUrls.size() : nl;
        // The "\r" of a CRLF is held back from MaskLine, which may replace everything to the end
        // of its line, and is copied back afterwards: "PASS x\r\n" keeps its line end.
        std::size_t contentEnd = end > i && withUrls[end - 1] == '\r' ? end - 1 : end;
        lines.append(MaskLine(std::string_view(withUrls).substr(i, contentEnd - i)));
        lines.append(withUrls, contentEnd, end - contentEnd);
        if (nl == std::string::npos) break;
        lines.push_back('\n');
        i = nl + 1;
    }
    // These steps may meet values that are already masked; that changes nothing, as "token=***" is
    // turned into itself.
    return MaskJsonMembers(MaskPairs(MaskBotTokens(std::move(lines))));
}

void TSecretMasker::AddLiteral(std::string secret) {
    // One or two bytes would match all over ordinary text. This also keeps empty literals out, on
    // which the loop in Mask would never end.
    if (secret.size() < 3) return;
    if (std::find(secrets_.begin(), secrets_.end(), secret) != secrets_.end()) return;
    secrets_.push_back(std::move(secret));
    // Longest first, so that a secret that contains another one is replaced whole.
    std::sort(secrets_.begin(), secrets_.end(),
              [](const auto& a, const auto& b) { return a.size() > b.size(); });
}

void TSecretMasker::Add(std::string_view secret) {
    // Tested before encoding because the encoded form is longer: "ab" gives "YWI=", which
    // AddLiteral would accept.
    if (secret.size() < 3) return;
    AddLiteral(std::string(secret));
    AddLiteral(rtl::EncodeBase64(secret));
    AddLiteral(detail::PercentEncode(secret));
}

void TSecretMasker::AddSaslPlain(std::string_view user, std::string_view password) {
    if (password.empty()) return;
    // A PLAIN message is identity, NUL, user, NUL, password, with the identity either repeating
    // the user or left empty, as built below. Base64 works on groups of three bytes, so the
    // encoded password need not appear inside the encoded message; both whole messages are
    // therefore registered.
    std::string plain;
    plain.append(user).push_back('\0');
    plain.append(user).push_back('\0');
    plain.append(password);
    AddLiteral(rtl::EncodeBase64(plain));
    std::string anon;
    anon.push_back('\0');
    anon.append(user).push_back('\0');
    anon.append(password);
    AddLiteral(rtl::EncodeBase64(anon));
    // Also covers LOGIN, which sends the password in Base64 by itself.
    Add(password);
}

std::string TSecretMasker::Mask(std::string_view text) const {
    std::string out(text);
    for (const auto& secret : secrets_) {
        std::size_t pos = 0;
        while ((pos = out.find(secret, pos)) != std::string::npos) {
            out.replace(pos, secret.size(), kSecretMask);
            // Steps over the mask, so that a secret which occurs in "***" itself is not found
            // again without end.
            pos += kSecretMask.size();
        }
    }
    return MaskSecrets(out);
}

} // namespace net
