#pragma once
// The statistics screens of visits: the chart of first and repeat visits by month with plans,
// vaccinations and directions (Tfr_dinamvisits), the chart of documents saved without a required
// diagnosis (Tfr_contruser), the directions by kind of action (Tfr_listkindov) and the lists of omissions
// with their drill-down levels (Tfr_listnonvisits).

#include "common/statistics/StatisticsFamily.h"

#include "rtl/Variant.h"

#include <string>
#include <tuple>
#include <vector>

namespace chart {
class TChart;
}
namespace data {
class TClientDataSet;
}
namespace vcl {
class TDBGridEh;
class TToolButton;
} // namespace vcl

namespace common {

class Tfr_dinamvisits : public TStatisticsFrame {
public:
    explicit Tfr_dinamvisits(vcl::TComponent* owner);
    chart::TChart* Chart;
    data::TClientDataSet* clExe;
    void LoadData();
};

class Tfr_contruser : public TStatisticsFrame {
public:
    explicit Tfr_contruser(vcl::TComponent* owner);
    chart::TChart* Chart;
    vcl::TDBGridEh* Grid; // "Список типов документов, с обязательным наличием диагноза" (left empty)
    vcl::TToolButton* btnPrint; // "Печать графика"
    data::TClientDataSet* clExe;
    void LoadData();
    // The doctors of the month's documents without a diagnosis.
    void ShowDoctors(const std::string& period);
};

class Tfr_listkindov : public TStatisticsFrame {
public:
    explicit Tfr_listkindov(vcl::TComponent* owner);
    vcl::TDBGridEh* Grid;
    data::TClientDataSet* clExe;
    void LoadData();
    // The focused kind's documents by month in a chart of one blue series without a legend.
    void ShowChart();
};

class Tfr_listnonvisits : public TStatisticsFrame {
public:
    explicit Tfr_listnonvisits(vcl::TComponent* owner);
    vcl::TDBGridEh* Grid;
    vcl::TToolButton* btnPrint; // "Print"
    vcl::TToolButton* btnChart;
    data::TClientDataSet* clLLlistKart;
    int Mode = 0;
    std::string Period;

    void LoadCardsWithoutVisits();                                      // mode 1
    void LoadOperatorsOfMonth(const std::string& period);              // mode 2
    void LoadCardsOfOperator(const std::string& period, const rtl::Variant& login);
    void LoadVisitsWithoutFollowUp();                                   // mode 11
    void LoadDoctorsOfMonth(const std::string& period);                // mode 12
    void LoadVisitsOfDoctor(const std::string& period, const rtl::Variant& doctor);
    void LoadDocumentsWithoutServices();
    void LoadVisitsByKind();                                            // mode 31
    void LoadReasonDynamics(const rtl::Variant& reason);
    void LoadUnbilledServices();                                        // mode 41
    // The level below the focused row by the mode; nothing in any other mode.
    void DrillDown();
    // The rows' counts as a chart titled with the caption of the window that holds the frame.
    void ShowChart();

private:
    void Show(const std::string& sql, const std::vector<std::tuple<std::string, std::string, int>>& columns,
              int lines = 1);
};

} // namespace common
