#pragma once
// ADO connection strings: "Provider=SQLOLEDB.1;Password=...;Persist Security Info=True;User ID=...;
// Initial Catalog=...;Data Source=...".
//
// Parsing follows ADO's rules: pairs separated by ';'; keys trimmed and compared without letter case,
// "==" inside a key stands for '='; a value is trimmed unless it is quoted with " or ' (the quote
// doubled inside stands for itself), so that a value may hold ';'; empty pairs are skipped; a key
// given twice keeps its last value. Malformed text (an unterminated quote, text after a closing
// quote, a pair without '=') raises EDatabaseError without quoting the text (it may hold a password).

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ado {

class ConnectionString {
public:
    ConnectionString() = default;
    static ConnectionString Parse(std::string_view text);

    bool Has(std::string_view key) const;
    std::string Get(std::string_view key, std::string_view fallback = {}) const;
    void Set(std::string_view key, std::string value);
    void Remove(std::string_view key);
    const std::vector<std::pair<std::string, std::string>>& Pairs() const { return pairs_; }
    // Back to text; values that need it are quoted.
    std::string ToString() const;

private:
    std::vector<std::pair<std::string, std::string>> pairs_;
};

// The text with the value of every password item ("Password", "Pwd") replaced by asterisks, one per
// character; the rest stays as written. Text that does not parse is masked after "Password=" up to
// the next ';' all the same.
std::string MaskPassword(std::string_view connectionString);

} // namespace ado
