#pragma once
// Helpers on statement text: :name parameters, the base table of a query, and the SQL text lines of
// queries and commands.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ado {

// The :name parameters of a statement in order of first appearance (names compared without case).
// Quoted text, [identifiers], "identifiers", comments and "::" are skipped.
std::vector<std::string> ParseParamNames(std::string_view sql);
// The statement with each :name turned into a batch variable; `names` receives the variable name
// (without '@') used for each parameter, in the order of ParseParamNames.
std::string TranslateParams(std::string_view sql, std::vector<std::pair<std::string, std::string>>& names);
// The first table of the first FROM clause outside parentheses ("dbo.Clients", "[x].[y]"), or "" when
// the FROM names a derived table or function, or there is none.
std::string BaseTableOf(std::string_view sql);

// The SQL property: lines of text.
class TSQLStrings {
public:
    // The lines, each ended by CR LF (made once after each change).
    const std::string& Text() const;
    void SetText(std::string_view text);
    void Add(std::string line);
    void Clear();
    int Count() const { return static_cast<int>(lines_.size()); }
    const std::string& operator[](int i) const { return lines_.at(static_cast<std::size_t>(i)); }
    std::function<void()> OnChange;

private:
    void Changed();
    std::vector<std::string> lines_;
    mutable std::string text_;
    mutable bool textMade_ = true; // no lines: the empty text
};

} // namespace ado
