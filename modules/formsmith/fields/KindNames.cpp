/*
 * Checks the names that go into DDL and builds the bracketed, table and refusal texts the field
 * forms share.
 */
#include "modules/formsmith/fields/KindNames.h"

namespace formsmith {

bool IsIdentifier(std::string_view name) {
    if (name.empty() || name.size() > 128) return false;
    if (name.front() >= '0' && name.front() <= '9') return false;
    for (char c : name) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok) return false;
    }
    return true;
}

// A closing bracket inside the name is doubled so that it cannot end the quoting early: a]b
// becomes [a]]b].
std::string Bracketed(std::string_view name) {
    std::string out = "[";
    for (char c : name) {
        out += c;
        if (c == ']') out += ']';
    }
    return out + "]";
}

std::string KindTable(std::string_view tnn) {
    return "repl_" + std::string(tnn);
}

// The 128 in the message repeats the limit in IsIdentifier; change both together.
std::string RefusedNameText(std::string_view what, std::string_view name) {
    return std::string(what) + " \"" + std::string(name) +
           "\": допустимы только латинские буквы, цифры и \"_\", не более 128 знаков, не с цифры";
}

} // namespace formsmith
