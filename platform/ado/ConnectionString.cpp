/*
 * Reads, edits, writes and masks connection strings. One scanner splits the text into keys and
 * values and also notes where each value stood. Parsing uses the keys and values and drops the
 * positions; masking uses the positions to overwrite passwords in the original text. The pairs
 * keep the order in which their keys first appeared.
 */
#include "ado/ConnectionString.h"

#include "data/Fields.h"
#include "rtl/Exception.h"

namespace ado {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The range is half-open: valueEnd is one past the last character, and blanks around the value are
// outside it.
struct Span {
    std::string key, value;
    std::size_t valueBegin = 0, valueEnd = 0; // in the text, quotes included
};

// Makes one pass over the text and returns the pairs as written, repeated keys included. It throws
// at the first malformed pair, so a caller gets the full list or none.
std::vector<Span> Scan(std::string_view s) {
    std::vector<Span> out;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (IsBlank(s[i]) || s[i] == ';'))
            ++i;
        if (i >= s.size()) break;
        Span sp;
        // key up to a single '='
        std::string key;
        for (;;) {
            if (i >= s.size() || s[i] == ';')
                throw rtl::EDatabaseError("Invalid connection string: a pair without '='");
            if (s[i] == '=') {
                // A doubled '=' belongs to the key: "a==b=1" gives the key "a=b" with the value
                // "1", while "a==1" never reaches a single '=' and throws.
                if (i + 1 < s.size() && s[i + 1] == '=') {
                    key.push_back('=');
                    i += 2;
                    continue;
                }
                ++i;
                break;
            }
            key.push_back(s[i++]);
        }
        while (!key.empty() && IsBlank(key.back()))
            key.pop_back();
        std::size_t k0 = 0;
        while (k0 < key.size() && IsBlank(key[k0]))
            ++k0;
        sp.key = key.substr(k0);
        if (sp.key.empty()) throw rtl::EDatabaseError("Invalid connection string: an empty key");
        while (i < s.size() && IsBlank(s[i]))
            ++i;
        sp.valueBegin = i;
        if (i < s.size() && (s[i] == '"' || s[i] == '\'')) {
            char q = s[i++];
            for (;;) {
                if (i >= s.size())
                    throw rtl::EDatabaseError("Invalid connection string: an unterminated quote");
                if (s[i] == q) {
                    // A doubled quote is one character of the value; a single one closes it.
                    // Inside the quotes ';' has no special meaning.
                    if (i + 1 < s.size() && s[i + 1] == q) {
                        sp.value.push_back(q);
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                sp.value.push_back(s[i++]);
            }
            sp.valueEnd = i;
            while (i < s.size() && IsBlank(s[i]))
                ++i;
            if (i < s.size() && s[i] != ';')
                throw rtl::EDatabaseError("Invalid connection string: text after a quoted value of '" +
                                          sp.key + "'");
        } else {
            while (i < s.size() && s[i] != ';')
                sp.value.push_back(s[i++]);
            while (!sp.value.empty() && IsBlank(sp.value.back()))
                sp.value.pop_back();
            sp.valueEnd = sp.valueBegin + sp.value.size();
        }
        out.push_back(std::move(sp));
    }
    return out;
}

bool IsPasswordKey(std::string_view k) {
    return data::SameText(k, "Password") || data::SameText(k, "Pwd");
}

} // namespace

ConnectionString ConnectionString::Parse(std::string_view text) {
    ConnectionString cs;
    // Set() replaces the value of a known key, which makes the last of several equal keys win
    // while the first one's place and spelling stay.
    for (auto& sp : Scan(text))
        cs.Set(sp.key, sp.value);
    return cs;
}

bool ConnectionString::Has(std::string_view key) const {
    for (auto& [k, v] : pairs_)
        if (data::SameText(k, key)) return true;
    return false;
}

// The fallback is for an absent key; a key present with an empty value returns the empty text.
std::string ConnectionString::Get(std::string_view key, std::string_view fallback) const {
    for (auto& [k, v] : pairs_)
        if (data::SameText(k, key)) return v;
    return std::string(fallback);
}

void ConnectionString::Set(std::string_view key, std::string value) {
    for (auto& [k, v] : pairs_)
        if (data::SameText(k, key)) {
            v = std::move(value);
            return;
        }
    pairs_.emplace_back(std::string(key), std::move(value));
}

void ConnectionString::Remove(std::string_view key) {
    std::erase_if(pairs_, [&](auto& p) { return data::SameText(p.first, key); });
}

std::string ConnectionString::ToString() const {
    std::string out;
    for (auto& [k, v] : pairs_) {
        if (!out.empty()) out += ';';
        for (char c : k) {
            out += c;
            if (c == '=') out += '=';
        }
        out += '=';
        // Scan() would end an unquoted value at ';', trim its outer blanks and take a leading
        // quote as an opening one. A quote in the middle, as in a"b, needs no quoting.
        bool quote = v.find(';') != std::string::npos ||
                     (!v.empty() &&
                      (IsBlank(v.front()) || IsBlank(v.back()) || v.front() == '"' || v.front() == '\''));
        if (!quote) {
            out += v;
            continue;
        }
        // Takes the quote the value does not contain, so a"b;c becomes 'a"b;c'. When both kinds
        // occur it uses '"' and doubles the inner ones.
        char q = v.find('"') == std::string::npos ? '"' : (v.find('\'') == std::string::npos ? '\'' : '"');
        out += q;
        for (char c : v) {
            out += c;
            if (c == q) out += q;
        }
        out += q;
    }
    return out;
}

std::string MaskPassword(std::string_view text) {
    std::string out(text);
    try {
        auto spans = Scan(text);
        // Goes from the last pair to the first because a replacement can change the length: the
        // quoted "a;b" takes five characters and becomes three asterisks. Earlier positions stay
        // valid this way.
        for (auto it = spans.rbegin(); it != spans.rend(); ++it)
            if (IsPasswordKey(it->key))
                out.replace(it->valueBegin, it->valueEnd - it->valueBegin,
                            std::string(it->value.size(), '*'));
        return out;
    } catch (const rtl::Exception&) {
    }
    // Not parseable: mask crudely after every password key.
    std::string upper = data::UpperText(out);
    for (const char* key : {"PASSWORD=", "PWD="}) {
        std::size_t pos = 0;
        while ((pos = upper.find(key, pos)) != std::string::npos) {
            std::size_t b = pos + std::string_view(key).size();
            std::size_t e = out.find(';', b);
            if (e == std::string::npos) e = out.size();
            for (std::size_t k = b; k < e; ++k)
                out[k] = '*';
            // Continues after the masked value; writing one asterisk per character has kept the
            // positions in both texts aligned.
            pos = e;
        }
    }
    return out;
}

} // namespace ado
