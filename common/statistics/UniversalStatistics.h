#pragma once
// Tfr_universalsql: one layout for the reports of materials and services from bills, vaccinations by
// doctor and infectious diseases - a report type set once by its creator chooses the grid's columns
// (SetupColumns) and the batch (LoadData) over the period of the date edits.

#include "common/statistics/GridStatistics.h"

#include <string>
#include <vector>

namespace common {

class Tfr_universalsql : public TPeriodGridFrame {
public:
    explicit Tfr_universalsql(vcl::TComponent* owner);

    // 1-4 materials from bills (doctor; document; curator and assistant; material groups), 5 services
    // from bills, 6 vaccinations, 9 infectious diseases; 7 and 8 are not defined.
    int ReportType = 0;

    struct Column {
        const char* Caption;
        const char* Field;
        int Width;
    };
    // The columns of a type (empty for a type not defined).
    static const std::vector<Column>& ColumnsOf(int type);
    // Clears the grid's columns and builds the type's; an undefined type leaves the grid unchanged.
    void SetupColumns();
    // The batch of the type over the period (empty for a type not defined).
    std::string BuildSQL() const override;
};

} // namespace common
