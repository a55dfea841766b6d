#pragma once
// The statistics charts: new clients by month (Tfr_graficssee), the income by clinics of a period
// (Tfr_grdiagramm, drawn on "Показать") and the income by doctors of a period (Tfr_chargraf). The period
// screens write their period as a batch's @DTBEG (the first day at 00:00:00) and @DTEND (the last day at
// 23:59:59.996).

#include "common/statistics/StatisticsFamily.h"

#include "rtl/DateTime.h"

#include <string>

namespace chart {
class TChart;
}
namespace data {
class TClientDataSet;
}
namespace vcl {
class TButton;
class TDateTimePicker;
class TToolButton;
} // namespace vcl

namespace common {

class Tfr_graficssee : public TStatisticsFrame {
public:
    explicit Tfr_graficssee(vcl::TComponent* owner);
    chart::TChart* Chart;
    vcl::TToolButton* btnPrint; // "Печать графика"
    data::TClientDataSet* clExe;
    void LoadData();
};

// The period's batch head: the two declarations (in the case the screen writes them) and their values.
std::string PeriodBatch(rtl::TDateTime begin, rtl::TDateTime end, bool upperCase);

class Tfr_grdiagramm : public TStatisticsFrame {
public:
    explicit Tfr_grdiagramm(vcl::TComponent* owner);
    chart::TChart* Chart;
    vcl::TDateTimePicker* deBegin; // "с"
    vcl::TDateTimePicker* deEnd;   // "по"
    vcl::TButton* btnShow;         // "Показать"
    vcl::TToolButton* btnPrint;    // "Печать графика"
    data::TClientDataSet* clDfgSerDiag;
    void LoadData();
};

class Tfr_chargraf : public TStatisticsFrame {
public:
    explicit Tfr_chargraf(vcl::TComponent* owner);
    chart::TChart* Chart;
    vcl::TDateTimePicker* deBegin; // "с"
    vcl::TDateTimePicker* deEnd;   // "по"
    vcl::TButton* btnQuery;        // "Запрос"
    vcl::TButton* btnPrint;        // "Печать"
    data::TClientDataSet* clSCharGRf;
    void LoadData();
};

} // namespace common
