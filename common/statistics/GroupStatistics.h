#pragma once
// Tfr_groupus: one line per service group or per doctor over the months - the count of the services of
// each group, the income from each group (the work tables that pr_prepear_statdat1 rebuilds), or the
// income each doctor brought in - with a check list beside the chart that shows and hides each line and
// picks its colour. Item i of the list and series i of the chart belong together; each item keeps its key
// (a group or doctor id, or "NULL") and the name of its line's colour.

#include "common/statistics/StatisticsFamily.h"

#include <string>
#include <vector>

namespace chart {
class TChart;
class TChartSeries;
} // namespace chart
namespace data {
class TClientDataSet;
}
namespace vcl {
class TCheckListBox;
class TGroupBox;
class TToolButton;
} // namespace vcl

namespace common {

class Tfr_groupus : public TStatisticsFrame {
public:
    explicit Tfr_groupus(vcl::TComponent* owner);
    vcl::TGroupBox* gbList; // "Перечень групп" / "Список Врачей"
    vcl::TCheckListBox* List;
    chart::TChart* Chart;
    vcl::TToolButton* btnPrint;  // hint "Печать графика"
    vcl::TToolButton* btnCounts; // "Количество"
    vcl::TToolButton* btnIncome; // "Доход"
    data::TClientDataSet* clCountSerN;
    data::TClientDataSet* clDatServSee;

    struct Item {
        std::string Key;       // the group or doctor id, or "NULL"
        std::string ColorName; // the colour of the item's line
    };
    std::vector<Item> Items;
    std::vector<chart::TChartSeries*> Added; // the series the frame made
    bool StaffMode = false;

    void LoadServiceGroups();
    void DrawCounts();
    void DrawIncome();
    void LoadStaff();
    void DrawStaffIncome();
    // The focused item's line shown when it is ticked, hidden when not.
    void CheckChanged();
    // The colour dialog for an item; a confirmed colour is its line's.
    void ChooseColor(int index);

private:
    chart::TChartSeries* AddItem(const std::string& name, const std::string& key);
    void DrawGroups(const std::string& title, const std::string& value);
};

} // namespace common
