#pragma once
// The statistics screens that show one query result in a grid: the counts of cards (Tfr_globalddd), the
// actions with their counts (Tfr_actions), the journal of documents with their bills and services
// (Tfr_ambul), and the period screens with "Запрос" and "в Excel" - the materials used (Tfr_jurnalMaterialov),
// diagnoses by species (Tfr_diagonvids), directions by doctor (Tfr_dinnaprav) and the incoming calls with
// who answered them (Tfr_uchCalls). A period batch declares @DTBEG (the first day at 00:00:00) and @DTEND
// (the last day at 23:59:59.996); "в Excel" hands the grid with its title line to printkit's
// PRINT_GRID_IN_EXCEL (PrintKitCalls.h).

#include "common/statistics/StatisticsFamily.h"

#include "rtl/DateTime.h"

#include <string>

namespace data {
class TClientDataSet;
}
namespace vcl {
class TButton;
class TComboBox;
class TDateTimePicker;
class TDBGridEh;
class TDBMasterDetailGrid;
class TRadioGroup;
class TToolButton;
} // namespace vcl

namespace common {

// "Общее число карточек": the discount cards and the ambulatory cards, living and dead. A failing query
// leaves the grid empty without a message.
class Tfr_globalddd : public TStatisticsFrame {
public:
    explicit Tfr_globalddd(vcl::TComponent* owner);
    vcl::TDBGridEh* Grid;
    data::TClientDataSet* clExe;
    void LoadData();
    static std::string BuildSQL();
};

// "Список проводимых акций": every action with the counts of its cards.
class Tfr_actions : public TStatisticsFrame {
public:
    explicit Tfr_actions(vcl::TComponent* owner);
    vcl::TDBGridEh* Grid;
    data::TClientDataSet* clExe;
    void LoadData();
};

// The pattern of the period screens: a period, "Запрос" (cxButton1), a grid and "в Excel" (cxButton2).
class TPeriodGridFrame : public TStatisticsFrame {
public:
    TPeriodGridFrame(vcl::TComponent* owner, const std::string& formFile, const std::string& dataSet,
                     std::string excelTitle);
    vcl::TDateTimePicker* deBegin; // "с"
    vcl::TDateTimePicker* deEnd;   // "по"
    vcl::TButton* cxButton1;       // "Запрос"
    vcl::TButton* cxButton2;       // "в Excel"
    vcl::TDBGridEh* Grid;
    data::TClientDataSet* Data;
    std::string ExcelTitle; // the title line of the spreadsheet

    void SetPeriod(rtl::TDateTime begin, rtl::TDateTime end);
    // The batch of the period in the date edits.
    virtual std::string BuildSQL() const = 0;
    // Opens the batch (a failure surfaces as the data layer's message).
    void LoadData();
    // The grid with the title line to PRINT_GRID_IN_EXCEL.
    void ExportToExcel();

protected:
    std::string PeriodHead() const;
};

// "Журнал по примененным препаратам": the materials of the billed services of the period's documents.
class Tfr_jurnalMaterialov : public TPeriodGridFrame {
public:
    explicit Tfr_jurnalMaterialov(vcl::TComponent* owner);
    std::string BuildSQL() const override;
};

// "Распределение диагнозов по видам за заданный промежуток времени".
class Tfr_diagonvids : public TPeriodGridFrame {
public:
    explicit Tfr_diagonvids(vcl::TComponent* owner);
    std::string BuildSQL() const override;
};

// "Динамика составления направлений по врачам за период": the direction documents ("QR") by clinic, doctor,
// topic and curator; the titles but the clinic's sort the loaded rows.
class Tfr_dinnaprav : public TPeriodGridFrame {
public:
    explicit Tfr_dinnaprav(vcl::TComponent* owner);
    std::string BuildSQL() const override;
};

// "Учет звонков - ответов персонала": the period is this month from the screen's making.
class Tfr_uchCalls : public TPeriodGridFrame {
public:
    explicit Tfr_uchCalls(vcl::TComponent* owner);
    std::string BuildSQL() const override;
};

// "Журнал по оказанным услугам": a doctor's documents of a period, their bills and the bills' services in
// three levels; "в Excel" prints the report 1002001 of the doctor instead.
class Tfr_ambul : public TStatisticsFrame {
public:
    explicit Tfr_ambul(vcl::TComponent* owner);
    ~Tfr_ambul() override;
    vcl::TDateTimePicker* deBegin;
    vcl::TDateTimePicker* deEnd;
    vcl::TComboBox* cbDoctor; // "(не указали)" (NULL), then each user; the doctor key kept with the entry
    vcl::TRadioGroup* rgReport;
    vcl::TButton* cxButton1; // "Вывод"
    vcl::TButton* cxButton2; // "в Excel"
    vcl::TDBMasterDetailGrid* Grid;
    data::TClientDataSet* cltrumtum;        // the users
    data::TClientDataSet* clavvvwer;        // documents
    data::TClientDataSet* clbbilsdf;        // bills
    data::TClientDataSet* clListServicesSD; // services

    static constexpr int kReport = 1002001;
    void LoadDoctors();
    void LoadJournal();
    // The printed report of the chosen doctor (nothing for "(не указали)").
    void PrintReport();
    // The chosen doctor's key; false for "(не указали)".
    bool ChosenDoctor(int& doctor) const;
    // The condition of the chosen doctor's documents of the period.
    std::string DocumentCondition() const;
};

} // namespace common
