#pragma once
// The filter expressions of datasets: "([gl_isdell]=false) or ([gl_isdell]=NULL)".
//
// Operands: field names (bare or in brackets), 'text' literals (quotes doubled inside), numbers,
// TRUE, FALSE, NULL. Operators: = <> < > <= >=, LIKE (with % or * and _), IS [NOT] NULL,
// [NOT] IN (list), AND, OR, NOT, + - * /, parentheses; functions UPPER, LOWER, TRIM, SUBSTRING.
// "field = NULL" is true for a null field and "field <> NULL" for a set one; any other comparison
// with a null is false. A text literal ending in * compares as a prefix unless foNoPartialCompare.

#include "data/Cell.h"
#include "data/FieldTypes.h"

#include <memory>
#include <string>
#include <string_view>

namespace data {

class TDataSet;
struct FilterNode;

class FilterExpression {
public:
    // Raises EDatabaseError on a syntax error, naming the position.
    explicit FilterExpression(std::string_view text);
    ~FilterExpression();
    // Resolves field names against the dataset; raises "Field 'x' not found".
    void Bind(const TDataSet& dataSet);
    bool Matches(const CellRow& row, TFilterOptions options) const;

private:
    std::unique_ptr<FilterNode> root_;
};

} // namespace data
