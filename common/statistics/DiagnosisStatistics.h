#pragma once
// The statistics screens of diagnoses: counts by month or by diagnosis (Tfr_statdiag) over the work
// table that pr_GLOBALSTAT03 rebuilds, one month's diagnoses (Tfr_listdiag), the line chart of a
// diagnosis or a kind of action (Tfr_graf) and the lists of cards, doctors and documents (Tfr_liskar).

#include "common/statistics/StatisticsFamily.h"

#include "rtl/Variant.h"

#include <string>
#include <tuple>
#include <vector>

namespace chart {
class TChart;
class TChartSeries;
} // namespace chart
namespace data {
class TClientDataSet;
}
namespace vcl {
class TDBGridEh;
class TImageList;
class TToolButton;
} // namespace vcl

namespace common {

class Tfr_statdiag : public TStatisticsFrame {
public:
    explicit Tfr_statdiag(vcl::TComponent* owner);
    vcl::TDBGridEh* Grid;
    vcl::TToolButton* btnChart; // "Смотреть график"
    vcl::TToolButton* btnPrint; // "Печатать"
    data::TClientDataSet* clExe;
    int Mode = 1; // 1 by month, 2 by diagnosis

    void LoadData();
    void LoadByDiagnosis();
    // The focused row's drill-down: its month's diagnoses (mode 1) or its diagnosis' chart (mode 2).
    void OpenDetail();
};

class Tfr_listdiag : public TStatisticsFrame {
public:
    explicit Tfr_listdiag(vcl::TComponent* owner);
    vcl::TDBGridEh* Grid;
    vcl::TToolButton* btnCards; // "Показать список карточек по выбранному диагнозу"
    vcl::TToolButton* btnPrint; // "Печать списка диагнозов": the page set-up, then the preview
    vcl::TImageList* ImageList1; // the family's pictures; the cards window's icon is 3
    data::TClientDataSet* clExe;
    std::string Period;

    void LoadPeriod(const std::string& period);
    // The printer set-up dialog, then the grid's preview in the orientation chosen there.
    void Print();
    // The cards of the focused diagnosis in the period.
    void ShowCards();
};

class Tfr_graf : public TStatisticsFrame {
public:
    explicit Tfr_graf(vcl::TComponent* owner);
    chart::TChart* Chart;
    vcl::TToolButton* btnPrint; // "Печать графика"
    vcl::TToolButton* btnCards; // "Показать список амбулаторных карт"
    vcl::TImageList* ImageList1; // the family's pictures: its window's icon is 2, the cards window's 3
    data::TClientDataSet* clExe;
    int DiagnosisId = 0;
    std::string DiagnosisName;
    std::vector<chart::TChartSeries*> Added; // the series added at run time

    // The four designed series: differential, main, concomitant, preliminary.
    chart::TChartSeries* Series(int index) const;
    void LoadDiagnosisDynamics(int diagnosisId);
    // The documents of a kind of action (none: the documents without one) per month.
    void LoadKindDynamics(const rtl::Variant& kind);
    chart::TChartSeries* AddLineSeries();
    void ShowCards();
};

class Tfr_liskar : public TStatisticsFrame {
public:
    explicit Tfr_liskar(vcl::TComponent* owner);
    vcl::TDBGridEh* Grid;
    vcl::TToolButton* btnPrint; // "Печать списка карточек"
    vcl::TImageList* ImageList1; // the family's pictures
    vcl::TImageList* ImageList2; // a list and the cards: its window's icon is 1
    data::TClientDataSet* clLLlistKart;
    int Mode = 0; // 3 after LoadDoctorsWithoutDiagnoses
    std::string Period;

    void LoadByDiagnosis(int diagnosisId);
    void LoadByDiagnosisAndMonth(int diagnosisId, const std::string& period);
    void LoadDoctorsWithoutDiagnoses(const std::string& period);
    void LoadDoctorDocumentsWithoutDiagnoses(const std::string& period, const rtl::Variant& doctor);
    // Mode 3: the documents of the focused doctor; any other mode does nothing.
    void RowDblClick();
    void Print();

private:
    void Show(const std::string& sql, const std::vector<std::tuple<std::string, std::string, int>>& columns);
    vcl::TCustomForm* ownerForm_;
};

} // namespace common
