#pragma once
// TfrEconomicDelta (menu code 510): the economic indicators. An indicator of AA_ADM_POKAS is a stored
// recipe of a time series - its source table or view (NAMEQUERY), the source's columns of the date, the
// clinic and the doctor, and the expression summed (NF_SUMM). The screen builds the indicator's T-SQL by
// years, months or days, with one series per ticked clinic or doctor, runs it and draws the series; the
// modal Tfr_Export writes ticked indicators to a data-packet file and reads them back into another
// database.
//
// A recipe is data a file can bring, so it is checked before its query is built (IndicatorRecipe): the
// source must be a table or view of the catalog and the date, clinic and doctor fields its columns (all
// written bracket-quoted as the catalog spells them), and NF_SUMM only an arithmetic expression of the
// source's columns and numbers; anything else is refused with a message naming the indicator and nothing
// runs. The "SQL - запрос " pane runs what the administrator typed there, as it is.

#include "vcl/Forms.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace chart {
class TChart;
class TChartSeries;
enum class TSeriesKind;
} // namespace chart
namespace data {
class TClientDataSet;
class TDataSource;
} // namespace data
namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TButton;
class TCheckBox;
class TCheckListBox;
class TDBGridEh;
class TDBMemo;
class TEdit;
class TGroupBox;
class TImageList;
class TMemo;
class TPageControl;
class TRadioButton;
class TRichEdit;
class TToolButton;
} // namespace vcl

namespace steward {

// The indicator's recipe as the catalog confirms it: the source and the columns bracket-quoted, the sum
// rebuilt from its checked pieces.
struct IndicatorRecipe {
    std::string Source;  // "[dbo].[AA_B_BILL]"
    std::string Date;    // "[DATE_BILL]"
    std::string Clinic;  // "[IDCLINIK]", empty when the recipe names none
    std::string Doctor;  // "[IDDOCTOR]", empty when the recipe names none
    std::string Sum;     // "[SUMMA_BILL]*0.9"
};

class TfrEconomicDelta : public vcl::TFrame {
public:
    explicit TfrEconomicDelta(vcl::TComponent* owner);
    ~TfrEconomicDelta() override;

    remote::TCustomRemoteServer* RemoteServer = nullptr;

    // the time grouping
    vcl::TRadioButton* RzRadioButton1; // "Группировать по годам"
    vcl::TRadioButton* RzRadioButton2; // "Группировать по месяцам"
    vcl::TRadioButton* RzRadioButton3; // "Группировать по дням"
    vcl::TGroupBox* gbYears;           // "Список лет"
    vcl::TEdit* edYears;               // "Указать года через запятую"
    vcl::TEdit* edMonthYear;           // months: "Год:"
    vcl::TEdit* edDayYear;             // days: "Год:"
    vcl::TEdit* edDayMonth;            // days: "Месяц:"
    // the clinics and the doctors
    vcl::TRadioButton* RzRB_NOCliniks;  // "Без группировки по клиникам"
    vcl::TRadioButton* RzRB_YesCliniks; // "Учитывать клиники"
    vcl::TCheckListBox* clbClinics;     // "Список клиник"
    vcl::TRadioButton* RzRB_NoDoctors;  // "Не группировать по врачам"
    vcl::TRadioButton* RzRB_YesDoctors; // "Группировать по врачам"
    vcl::TCheckListBox* clbDoctors;     // "Список врачей"
    // the indicators
    vcl::TDBGridEh* gridIndicators;
    vcl::TDBMemo* memoSQLPOK;
    vcl::TButton* BtnSave; // "Сохранить  текущий параметр"
    vcl::TButton* BtnOpen; // "Импорт"
    // the chart kind
    vcl::TRadioButton* rbPie;  // "Круговая диаграмма"
    vcl::TRadioButton* rbLine; // "График зависимости y=f(x)"
    vcl::TRadioButton* rbBar;  // "Столбчатая диаграмма"
    vcl::TCheckBox* cbLegend;  // "Показывать легенду"
    vcl::TCheckBox* cbDateX;   // "Ось X - формат даты"
    // the tool buttons and the lower pages
    vcl::TToolButton* RzToolButton1; // "Сформировать запрос"
    vcl::TToolButton* RzToolButton2; // runs the "SQL - запрос " pane
    vcl::TToolButton* RzToolButton3; // "Сформировать запрос тестовый"
    vcl::TToolButton* RzToolButton4; // no action
    vcl::TToolButton* BtnChangeOptions; // "Показать/Скрыть легенду"
    vcl::TPageControl* pcResult;
    chart::TChart* Chart;            // "График"
    vcl::TDBGridEh* gridTable;       // "Таблица"
    vcl::TMemo* memoSQL;             // "SQL - запрос "
    vcl::TRichEdit* reDescription;   // "Описание запроса"
    data::TClientDataSet* clLPOK;    // the indicators (provider "dsclLPOK")
    data::TClientDataSet* clExe;     // the table's rows (provider "dsclExe")
    data::TClientDataSet* clClinics; // listfilials
    data::TClientDataSet* clDoctors; // mkuser

    void LoadLists();
    void SetDefaults();
    // The list of clinics (kind 1) or doctors (kind 2) into a check list, each entry with its key.
    void ChartListItems(vcl::TCheckListBox& list, int kind);
    // The current indicator's recipe checked against the catalog; none (after a message naming the
    // indicator) when it is refused.
    std::optional<IndicatorRecipe> CheckedRecipe();
    // The group expression and the date filter of the chosen grouping over the date column; false (after
    // a message) when a year or month entry is no whole number.
    bool BuildDateTerms(const std::string& dateColumn, std::string& group, std::string& filter);
    // The query lines of the recipe with the clinic and doctor keys (lists of literals, empty for none).
    static std::string BuildIndicatorQuery(const IndicatorRecipe& recipe, const std::string& group,
                                           const std::string& filter, const std::string& clinics,
                                           const std::string& doctors);
    // "Сформировать запрос".
    void BuildChart();
    // One series of the kind titled as given, drawn from the query.
    void AddSeries(chart::TSeriesKind kind, const std::string& query, const std::string& title);
    void ClearSeries();
    // "Сформировать запрос тестовый": the query with the date filter only into the pane; nothing runs.
    void BuildTestQuery();
    // The pane's text as typed into the table.
    void RunPane();
    // The export and import dialogs.
    void ExportIndicators();
    void ImportIndicators();
    int SeriesCounter() const { return counter_; }
    // A series' name on this screen ("graf3"); empty for one it did not make.
    std::string SeriesName(const chart::TChartSeries* series) const;

private:
    chart::TSeriesKind ChosenKind() const;
    void RadioChanged();
    void SaveIndicatorRow();
    bool Refuse(const std::string& why);
    int counter_ = 0;
    std::vector<std::pair<const chart::TChartSeries*, std::string>> names_;
    bool saving_ = false;
};

// The export (mode 1) and import (mode 2) dialog of the indicators.
class Tfr_Export : public vcl::TForm {
public:
    explicit Tfr_Export(vcl::TComponent* owner);
    ~Tfr_Export() override;

    remote::TCustomRemoteServer* RemoteServer = nullptr;
    vcl::TCheckListBox* clbIndicators; // "Список показателей"
    vcl::TButton* btnRun;              // "Выгрузить" or "Загрузить"
    vcl::TImageList* ImageList1;
    data::TClientDataSet* clFile; // the rows of the file read
    int Mode() const { return mode_; }

    void SetMode(int mode);
    void LoadIndicators();
    // Asks for the file and lists its indicators.
    void OpenFile();
    // The ticked codes, in list order.
    std::vector<int> CheckedCodes() const;
    void ExportChecked();
    void ImportChecked();

private:
    void Exec(data::TClientDataSet& ds, const std::string& sql);
    int mode_ = 0;
};

// Registers the screen's maker (family "steward", "TfrEconomicDelta"), as loading the library does.
void RegisterEconomicIndicators();

} // namespace steward
