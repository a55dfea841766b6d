#pragma once
// Everything a batch gave, as one text: columns with their types and origins, values with their kinds,
// errors with their lines, messages and counts (for comparing what two connections answer).

#include "tsql/Connection.h"

#include <sstream>
#include <string>
#include <vector>

namespace tsql::testing {

inline std::string Dump(Connection& con, const std::string& batch, std::vector<Parameter>* params = nullptr) {
    BufferedSink sink;
    if (params)
        con.Execute(batch, *params, sink);
    else
        con.Execute(batch, sink);
    std::ostringstream out;
    for (const auto& r : sink.results) {
        out << "result\n";
        for (const auto& c : r.columns)
            out << "  col " << c.name << " " << (int)c.type.id << "(" << c.type.length << ","
                << c.type.precision << "," << c.type.scale << ") null=" << c.nullable << " " << c.baseTable
                << "." << c.baseColumn << "\n";
        for (const auto& row : r.rows) {
            out << "  row";
            for (size_t i = 0; i < row.size(); ++i)
                out << " " << (int)row[i].Kind() << ":" << FormatValue(row[i], r.columns[i].type);
            out << "\n";
        }
    }
    for (const auto& e : sink.errors)
        out << "error " << e.Number() << " line " << e.Line() << ": " << e.what() << "\n";
    for (const auto& m : sink.messages)
        out << "message " << m << "\n";
    for (auto n : sink.rowsAffected)
        out << "affected " << n << "\n";
    return out.str();
}

// The rows of every result ("a,b;c,d"), results split by " | ", errors as "E<number>".
inline std::string Answer(Connection& con, const std::string& batch) {
    BufferedSink sink;
    con.Execute(batch, sink);
    std::ostringstream out;
    bool first = true;
    for (const auto& r : sink.results) {
        if (!first) out << " | ";
        first = false;
        for (size_t k = 0; k < r.rows.size(); ++k) {
            if (k) out << ";";
            for (size_t i = 0; i < r.rows[k].size(); ++i)
                out << (i ? "," : "") << FormatValue(r.rows[k][i], r.columns[i].type);
        }
    }
    for (const auto& e : sink.errors)
        out << (first ? "" : " ") << "E" << e.Number();
    return out.str();
}

} // namespace tsql::testing
