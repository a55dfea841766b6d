#pragma once
// The values the driver objects take and give: what arrives through the automation layer's variants,
// reduced to the kinds a register understands.

#include <cstdint>
#include <string>

namespace fiscal {

struct Value {
    enum class Kind { Empty, Bool, Int, Double, Text, DateTime };
    Kind kind = Kind::Empty;
    bool b = false;
    std::int64_t i = 0;
    double d = 0; // a number, or a date-time as days since 1899-12-30
    std::string s;

    static Value Of(bool v);
    static Value Of(std::int64_t v);
    static Value Of(int v) { return Of(static_cast<std::int64_t>(v)); }
    static Value Of(double v);
    static Value Of(std::string v);
    static Value Of(const char* v) { return Of(std::string(v)); }
    static Value DateTimeOf(double v);

    bool IsEmpty() const { return kind == Kind::Empty; }
    // Conversions; a text that is not a number throws EFiscalError(InvalidParam).
    std::int64_t AsInt() const;
    double AsDouble() const;
    bool AsBool() const;
    std::string AsText() const;
};

} // namespace fiscal
