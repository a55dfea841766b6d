#pragma once
// The private rights of one user: per element group (AA_US_GROUPS) whether the user may enter new
// records, edit and delete, and the moment from which the access is closed (AA_US_RIGHTS). Loading adds
// the rows of the groups the user has none for yet (all three rights, closed from 1 January 2008), so it
// may run any number of times. A double click on a right switches it; on the date it opens the month
// calendar, whose double click stores the chosen day
// (written "yyyymmdd hh:nn:ss.zzz", which every server reads the same whatever its language). Every change is written at once.

#include "vcl/Forms.h"

#include <memory>
#include <string>

namespace data {
class TClientDataSet;
}
namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TDBGridEh;
class TImageList;
class TMonthCalendar;
} // namespace vcl

namespace steward {

class Tfr_nastrprav : public vcl::TFrame {
public:
    explicit Tfr_nastrprav(vcl::TComponent* owner);
    ~Tfr_nastrprav() override;

    int UserCode = 0;
    remote::TCustomRemoteServer* Server = nullptr;
    vcl::TDBGridEh* DBGridEh1;
    vcl::TImageList* ImageList1;
    data::TClientDataSet& Rights() { return *rights_; }

    // The load batch (the rows added, then the user's rows with the groups' names).
    std::string LoadBatch() const;
    // A failing load shows the batch in a plain message; the grid stays empty.
    void Load();
    void DBGridEh1DblClick(vcl::TObject* sender);
    // The update of one column of the row idr.
    static std::string UpdateBatch(const std::string& column, const std::string& value, const std::string& idr);

private:
    void Execute(const std::string& batch);
    void Refresh();
    std::unique_ptr<data::TClientDataSet> rights_;
};

class Tfr_calend : public vcl::TFrame {
public:
    explicit Tfr_calend(vcl::TComponent* owner);
    ~Tfr_calend() override;
    vcl::TMonthCalendar* MonthCalendar1;
    void MonthCalendar1DblClick(vcl::TObject* sender);
};

} // namespace steward
