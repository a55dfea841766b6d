#pragma once
// Tfr_fact_otrab: the actually worked time of one planned interval of a doctor's day - its actual begin
// and end (fact_DTBeg, fact_DTEnd of the interval's row), proposed as the planned times while none is
// entered. The month editor opens it on a double click on a day (Tfr_grafwork::Windows().ActualTime,
// filled in by this unit): a modal tool window, after whose OK the editor reloads its month.
//
// Saving writes the row through pr_cl_tab_upd_repl_AAV_LISTGWORK; an actual begin at or after the
// planned end is refused. A failed update is shown and the window stays open with the entered times.

#include "rtl/DateTime.h"
#include "vcl/Forms.h"

#include <string>

namespace data {
class TClientDataSet;
class TDataSource;
} // namespace data
namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TLabel;
class TButton;
class TDBDateTimeEdit;
} // namespace vcl

namespace common {

class TmySQL_Work;

class Tfr_fact_otrab : public vcl::TFrame {
public:
    // An owner form gets the frame's width + 20, height + 30 and the caption "Фактически отработанное
    // время".
    explicit Tfr_fact_otrab(vcl::TComponent* owner);
    ~Tfr_fact_otrab() override;

    // ---- components
    vcl::TDBDateTimeEdit* deBeginDate; // "Дата и время начала работы", fact_DTBeg
    vcl::TDBDateTimeEdit* teBeginTime;
    vcl::TDBDateTimeEdit* deEndDate; // "Дата и время окончания работы", fact_DTEnd
    vcl::TDBDateTimeEdit* teEndTime;
    vcl::TLabel* lbPlanned; // after "По расписанию:"
    vcl::TButton* btnSave;  // "Сохранить"
    vcl::TButton* btnCancel; // "Отмена"
    vcl::TButton* btnClear;  // "Очистить день"
    data::TClientDataSet* clEditMyDataDT;

    // ---- state, set by the opener before LoadData
    int IdDoctor = 0;
    std::string IdGlobalClinic;
    rtl::TDateTime DayDate;
    std::string Interval; // "hh:nn - hh:nn": the begin in its first five characters, the end from the eighth
    bool HasSchedule = false;
    rtl::TDateTime PlannedBegin, PlannedEnd;
    remote::TCustomRemoteServer* RemoteServer() const { return remoteServer_; }
    void SetRemoteServer(remote::TCustomRemoteServer* server);
    TmySQL_Work& SQLWork() { return *sqlWork_; }

    // The planned interval (an end not after the begin is on the next day) and its row, with the planned
    // times proposed for an actual time not entered.
    void LoadData();
    void Save();
    void Cancel();
    // After the question, the row's actual times become null.
    void ClearDay();

private:
    void Close(int result);
    remote::TCustomRemoteServer* remoteServer_ = nullptr;
    TmySQL_Work* sqlWork_ = nullptr;
    data::TDataSource* source_ = nullptr;
};

} // namespace common
