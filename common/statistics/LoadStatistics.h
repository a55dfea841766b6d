#pragma once
// The clinic's load over the day: a schema divides the working day into named slots (curves) by hours,
// and Tfr_chisloVis counts the visits of a period in each slot - day by day as a line per slot, or as a
// pie of the slots. Tfr_schema edits the schemas and their slots; Tfr_listkrv recolours the pie's
// slices from the chart's legend. A slot holds the visits whose hour lies from its start hour to its end
// hour, both included (9:00-12:00 counts 9:00 to 12:59).

#include "common/statistics/StatisticsFamily.h"

#include "rtl/DateTime.h"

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
class TButton;
class TDateTimePicker;
class TDBGridEh;
class TListBox;
class TToolButton;
class TcxDBLookupComboBox;
} // namespace vcl

namespace common {

class Tfr_chisloVis : public TStatisticsFrame {
public:
    explicit Tfr_chisloVis(vcl::TComponent* owner);
    chart::TChart* Chart;
    vcl::TcxDBLookupComboBox* lcSchema; // "Схема работы"
    vcl::TDateTimePicker* deBegin;       // "с"
    vcl::TDateTimePicker* deEnd;         // "по"
    vcl::TButton* btnCurves;             // "Кривая f(x)"
    vcl::TButton* btnPie;                // "Диаграмма"
    vcl::TToolButton* btnSchema;         // "Настройка схемы"
    data::TClientDataSet* clllsdats;     // the schemas
    data::TClientDataSet* clChart;       // the slots of the chosen schema
    data::TClientDataSet* clCount;       // the counts
    std::vector<chart::TChartSeries*> Made;
    std::string SchemaId; // the schema when none is chosen in the list (its key as text)

    void LoadSchemas();
    void BuildCurves();
    void BuildPie();
    void LoadCurve(chart::TChartSeries& series, const std::string& startHour, const std::string& endHour);
    void LoadSlice(chart::TChartSeries& series, const std::string& startHour, const std::string& name,
                   const std::string& endHour);
    void EditSchemas();
    void EditLegend();

private:
    void ReadSlots();
    std::string Period() const;
};

class Tfr_schema : public TStatisticsFrame {
public:
    explicit Tfr_schema(vcl::TComponent* owner);
    vcl::TDBGridEh* gridSchemas; // "Схемы"
    vcl::TDBGridEh* gridSlots;   // "Кривые"
    data::TClientDataSet* clListSchems;
    data::TClientDataSet* clChema;
    void LoadData();
};

class Tfr_listkrv : public TStatisticsFrame {
public:
    explicit Tfr_listkrv(vcl::TComponent* owner);
    vcl::TListBox* List;
    chart::TChart* Chart = nullptr;
    struct Entry {
        std::string Text;
        std::string ColorName; // empty for a line series' entry
    };
    std::vector<Entry> Entries;
    void LoadEntries(chart::TChart& chart);
    // The colour dialog for an entry; a confirmed colour goes to the slice of that index in every pie.
    void ChangeColor(int index);
};

} // namespace common
