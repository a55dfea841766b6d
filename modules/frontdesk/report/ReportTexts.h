#pragma once
// The texts the daily summary report's screens send to the clinic web service: a key without its braces
// and the params of the report's calculation and print.

#include <string>

namespace frontdesk {

inline std::string WithoutBraces(const std::string& key) {
    std::string out;
    for (char c : key)
        if (c != '{' && c != '}') out += c;
    return out;
}

inline std::string SummaryReportParams(const std::string& reportId) {
    return "{\"id_summary_report\" : \"" + WithoutBraces(reportId) + "\"}";
}

} // namespace frontdesk
