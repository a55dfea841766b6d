#pragma once
// The names the designer puts into DDL: a kind's table name (TNN), column, constraint and reference table
// names. A name is an identifier: Latin letters, digits and "_", not starting with a digit, 1 to 128
// characters; in a statement it stands in brackets with every "]" doubled. The database's procedures
// check names by the same rule (dbo.fn_editor_IsIdentifier).

#include <string>
#include <string_view>

namespace formsmith {

bool IsIdentifier(std::string_view name);
// "[" + name with "]" doubled + "]".
std::string Bracketed(std::string_view name);
// The data table of a kind: "repl_" + TNN.
std::string KindTable(std::string_view tnn);

// The error of a name that is refused, in the words the user sees.
std::string RefusedNameText(std::string_view what, std::string_view name);

} // namespace formsmith
