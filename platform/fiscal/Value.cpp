/*
 * Converts driver parameters between the kind a caller sent and the kind a driver method asks for.
 * The factories set the kind and the one field that belongs to it, and the As methods switch on
 * the kind to choose the field to read. Empty reads as zero, false or an empty text. Text wanted
 * as a number goes through ParseNumber, so bad text ends as EFiscalError.
 */
#include "fiscal/Value.h"

#include "fiscal/Register.h"

#include <cmath>
#include <cstdio>

namespace fiscal {

Value Value::Of(bool v) {
    Value r;
    r.kind = Kind::Bool;
    r.b = v;
    return r;
}
Value Value::Of(std::int64_t v) {
    Value r;
    r.kind = Kind::Int;
    r.i = v;
    return r;
}
Value Value::Of(double v) {
    Value r;
    r.kind = Kind::Double;
    r.d = v;
    return r;
}
Value Value::Of(std::string v) {
    Value r;
    r.kind = Kind::Text;
    r.s = std::move(v);
    return r;
}
Value Value::DateTimeOf(double v) {
    Value r;
    r.kind = Kind::DateTime;
    r.d = v;
    return r;
}

namespace {
// A decimal comma counts as a dot and trailing blanks are allowed, but the rest must be consumed:
// "12,50 " gives 12.5, while "1 234" stops after the 1 and is refused. stod reports malformed and
// out-of-range text by exceptions derived from logic_error, so one handler covers both.
double ParseNumber(const std::string& s) {
    std::string t = s;
    for (char& c : t)
        if (c == ',') c = '.';
    try {
        std::size_t used = 0;
        const double v = std::stod(t, &used);
        while (used < t.size() && (t[used] == ' ' || t[used] == '\t'))
            ++used;
        if (used == t.size() && std::isfinite(v)) return v;
    } catch (const std::logic_error&) {
    }
    throw EFiscalError(ErrorCode::InvalidParam, "не число: " + s);
}
} // namespace

std::int64_t Value::AsInt() const {
    switch (kind) {
    case Kind::Empty:
        return 0;
    case Kind::Bool:
        return b ? 1 : 0;
    case Kind::Int:
        return i;
    case Kind::Double:
    case Kind::DateTime:
        // The bound lies below the int64 limit of about 9.22e18, so llround can't overflow. Halves
        // round away from zero: 2.5 gives 3, -2.5 gives -3.
        if (!std::isfinite(d) || std::fabs(d) > 9.0e18) throw EFiscalError(ErrorCode::InvalidParam, "число");
        return static_cast<std::int64_t>(std::llround(d));
    case Kind::Text: {
        const double v = ParseNumber(s);
        if (std::fabs(v) > 9.0e18) throw EFiscalError(ErrorCode::InvalidParam, "число");
        return static_cast<std::int64_t>(std::llround(v));
    }
    }
    return 0;
}

double Value::AsDouble() const {
    switch (kind) {
    case Kind::Empty:
        return 0;
    case Kind::Bool:
        return b ? 1 : 0;
    case Kind::Int:
        return static_cast<double>(i);
    case Kind::Double:
    case Kind::DateTime:
        return d;
    case Kind::Text:
        return ParseNumber(s);
    }
    return 0;
}

bool Value::AsBool() const {
    switch (kind) {
    case Kind::Empty:
        return false;
    case Kind::Bool:
        return b;
    case Kind::Int:
        return i != 0;
    case Kind::Double:
    case Kind::DateTime:
        return d != 0;
    case Kind::Text:
        if (s == "true" || s == "True" || s == "TRUE") return true;
        if (s == "false" || s == "False" || s == "FALSE" || s.empty()) return false;
        // Other text must be a number: "0,0" is false, "2" is true and "yes" throws.
        return ParseNumber(s) != 0;
    }
    return false;
}

std::string Value::AsText() const {
    char buf[64];
    switch (kind) {
    case Kind::Empty:
        return {};
    case Kind::Bool:
        return b ? "1" : "0";
    case Kind::Int:
        return std::to_string(i);
    case Kind::Double:
    case Kind::DateTime:
        // Fifteen significant digits hide binary noise, so 0.1 + 0.2 comes out as 0.3.
        std::snprintf(buf, sizeof buf, "%.15g", d);
        return buf;
    case Kind::Text:
        return s;
    }
    return {};
}

} // namespace fiscal
