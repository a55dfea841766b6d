#pragma once
// The read-only lists of records to reception, each a list frame that supplies only its statement and
// its columns:
//   Tmkrt_RecordHistory         every change of one record (IdRecord), from prsys_rasp_SeeHistoryOfRecord;
//   TMkrt_SeeAllRecordsToPriem  the records of a period, from prsys_rasp_SeeAllRecordsByDT;
//   Tmkrt_SeeHistoryOfRecords   the operators' changes of a period (today by default; the end is always
//                               the last second of the end day), from prsys_rasp_SeeHistoryOfOperatorsRecords,
//                               with the grid's pop-up "История по данной записи".
// Titles act as sort buttons only where the column table of RecordLists.cpp marks them; a fixed-width
// column keeps its width when the grid fits its columns.

#include "common/frames/Tfr_listSystemModuls.h"

#include <string>

namespace vcl {
class TPopupMenu;
class TMenuItem;
} // namespace vcl

namespace common {

class Tmkrt_RecordHistory : public Tfr_listSystemModuls {
public:
    explicit Tmkrt_RecordHistory(vcl::TWinControl* owner);
    std::string IdRecord; // GUID text of the record
    void SetupColumns();
    void HideEditButtons();
    void LoadData() override;
};

class TMkrt_SeeAllRecordsToPriem : public Tfr_listSystemModuls {
public:
    explicit TMkrt_SeeAllRecordsToPriem(vcl::TWinControl* owner);
    void SetupColumns();
    void LoadData() override;
};

class Tmkrt_SeeHistoryOfRecords : public Tfr_listSystemModuls {
public:
    explicit Tmkrt_SeeHistoryOfRecords(vcl::TWinControl* owner);
    vcl::TPopupMenu* pmRecordHistory;
    vcl::TMenuItem* miRecordHistory; // "История по данной записи"
    void SetupColumns();
    void HideEditButtons();
    void LoadData() override;
    // A modal window with the history of the current row's record; nothing without a row or idrrr.
    void ShowRecordHistory();
};

} // namespace common
