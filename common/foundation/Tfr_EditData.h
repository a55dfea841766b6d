#pragma once
// The date and time frame that pop-up panels place in their inner form when they ask for one moment:
// a date editor and a time editor under one caption ("Дата и время"), read from Tfr_EditData.vfm.
// The owner shows a value by giving both editors the same date-time and reads one back as the date of
// cxDateEdit1 plus the time of day of cxTimeEdit1.

#include "vcl/Forms.h"

namespace vcl {
class TRzPanel;
class TRzLabel;
class TcxDateEdit;
class TcxTimeEdit;
} // namespace vcl

namespace common {

class Tfr_EditData : public vcl::TFrame {
public:
    // Fills the owner's client area, placed inside it (the owner is its dock host).
    explicit Tfr_EditData(vcl::TWinControl* owner);
    ~Tfr_EditData() override;

    vcl::TRzPanel* RzPanel1;
    vcl::TRzLabel* RzLabel1;
    vcl::TcxDateEdit* cxDateEdit1;
    vcl::TcxTimeEdit* cxTimeEdit1;
};

} // namespace common
