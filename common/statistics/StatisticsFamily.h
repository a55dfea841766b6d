#pragma once
// The statistics screens' family (cards by species, breed and age group, diagnoses, visits, services):
// each screen is a frame over SQL that it sends through the application server, loaded by its own load
// operation after its creator set the connection (nothing is read at creation), with drill-down into
// further frames of the family in modal windows.
//
// Conventions the family shares:
// - Values taken from a chosen row go into the SQL as literals (StatLiteral): numbers as they are, texts
//   in single quotes with the quotes doubled; a NULL key is the condition "IS NULL" on its column
//   (KeyCondition).
// - A month is the year, "-" and the two-digit month, in the grouping and in every filter alike
//   (MonthOf: the database's dbo.fn_stat_month).
// - A drill-down window is a new modal form centred on the main form, with its caption, holding a new
//   frame of the family; it is freed when closed (ShowDrillDown). A frame made on a form sizes that form
//   to its own width plus 10 and height plus 20.
// - Grid printing opens the print preview of the grid; chart printing prints the chart in landscape.
//
// The frames register their makers under the family "statistics" by class name (FrameMakers.h): the
// context's Server, Login, Password and GroupId, PeriodBegin and PeriodEnd (days since 30.12.1899, 0 when
// the report sets no period) and RunCode (the report's mode or type) set the frame up, and the maker
// starts its first load.

#include "vcl/Forms.h"

#include <functional>
#include <string>

namespace data {
class TClientDataSet;
class TDataSource;
class TField;
} // namespace data
namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TDBGridEh;
}

namespace common {

inline constexpr const char* kStatisticsFamily = "statistics";

// A row's value as a literal of the SQL text.
std::string StatLiteral(const data::TField& field);
// "column=literal", or "column IS NULL" for a NULL value.
std::string KeyCondition(const std::string& column, const data::TField& field);
// The month text of a date expression.
std::string MonthOf(const std::string& dateExpression);

// The data set or the data source a screen's form file names (the form must hold it).
data::TClientDataSet* DataSetOf(vcl::TComponent& frame, const std::string& name);
data::TDataSource* SourceOf(vcl::TComponent& frame, const std::string& name);

class TStatisticsFrame : public vcl::TFrame {
public:
    // Reads its form file; on a form it sizes the form (plus 10 and 20) and centres it on the main form.
    TStatisticsFrame(vcl::TComponent* owner, const std::string& formFile);

    remote::TCustomRemoteServer* RemoteServer = nullptr;

protected:
    // Opens a dataset of the frame with the text, under a provider the server prepares for every client.
    void OpenPrepared(data::TClientDataSet& ds, const std::string& provider, const std::string& sql);
    // Opens it under the provider "ds" + its name, made on request for it.
    void OpenMade(data::TClientDataSet& ds, const std::string& sql);
    // The grid's print preview with the title lines.
    void PreviewGrid(vcl::TDBGridEh& grid, const std::vector<std::string>& title = {});
};

// A drill-down window: a modal form with the caption, centred on the main form; `make` puts the frame
// on it and loads it (and may set the caption again). The form and the frame are freed when it closes.
void ShowDrillDown(const std::string& caption, const std::function<void(vcl::TForm& form)>& make);

} // namespace common
