#pragma once
// A dataset's rows as texts, the named fields of each row joined by "|", for comparing with a table of
// expected rows.

#include "data/TClientDataSet.h"

#include <string>
#include <vector>

namespace common::testing {

inline std::vector<std::string> Rows(data::TClientDataSet& ds, const std::vector<std::string>& fields) {
    std::vector<std::string> out;
    for (ds.First(); !ds.Eof(); ds.Next()) {
        std::string s;
        for (std::size_t i = 0; i < fields.size(); ++i) s += (i ? "|" : "") + ds.FieldByName(fields[i]).AsString();
        out.push_back(s);
    }
    return out;
}

} // namespace common::testing
