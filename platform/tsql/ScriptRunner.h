#pragma once
// Runs a T-SQL script (batches separated by GO lines) and writes what it produces as the tsql shell
// prints it: for each result set a TAB-separated header line, one line per row, an empty line; PRINT and
// informational messages as lines; errors as "Msg N, Level L, State S, Line X" and the message text.

#include "tsql/Connection.h"

#include <ostream>
#include <string_view>

namespace tsql {

// Text of a value as the shell writes it (NULL, escaped TAB/CR/LF/backslash).
std::string ShellText(const Value& v, const SqlType& type);

// Returns the number of batches that reported an error; stops after the first one when stopOnError.
int RunScript(Connection& con, std::string_view script, std::ostream& out, std::ostream& err,
              bool stopOnError);

} // namespace tsql
