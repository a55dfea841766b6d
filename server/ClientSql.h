#pragma once
// Statements built from the texts a client hands to the counting and deleting methods of the server.
//
// A client names a table, a column and a condition as text. The names are looked up in the catalog
// (INFORMATION_SCHEMA, which the embedded engine and SQL Server both offer) and written back as the
// catalog spells them, in brackets; every value of a condition becomes a parameter (:c0, :c1, ...).
// A text outside the forms below is refused with EClientSqlRefused before anything runs.
//
//   table      name | [name] | schema.name (schema "dbo" when not given)
//   column     name | table.name | schema.table.name | alias.name, of that table
//   field      * | a column | DISTINCT a column | an integer (counts rows, as *)
//   condition  [WHERE] or-list: terms joined by AND / OR, NOT, parentheses; a term compares a column
//              or a value with =, <>, !=, <, >, <=, >=, [NOT] LIKE, [NOT] IN (values),
//              [NOT] BETWEEN a AND b, IS [NOT] NULL; values are numbers, 'text', N'text' or NULL
//   count      SELECT COUNT(field) [AS] RCOUNT FROM table [[AS] alias] [WHERE condition] [;]

#include "rtl/Exception.h"
#include "rtl/Variant.h"

#include <string>
#include <vector>

namespace ado {
class TADOConnection;
} // namespace ado

namespace pelmora {

class EClientSqlRefused : public rtl::EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
};

struct CheckedStatement {
    std::string sql;                  // with :c0, :c1, ... for the values
    std::vector<rtl::Variant> values; // the value of :ci at index i
};

// " SELECT COUNT(field) AS RCOUNT FROM table"; `table` may carry a WHERE condition after the name.
CheckedStatement CountStatement(ado::TADOConnection& con, const std::string& field, const std::string& table);
// A whole count statement of the form above.
CheckedStatement CountStatementOf(ado::TADOConnection& con, const std::string& statement);
// "DELETE FROM table [WHERE condition]"; an empty condition deletes every row.
CheckedStatement DeleteStatement(ado::TADOConnection& con, const std::string& table,
                                 const std::string& condition);

} // namespace pelmora
