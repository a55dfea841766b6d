#pragma once
// The loyalty terms both module windows show:
//   Tfr_userskid    the discounts (SPMK_SKIDS), edited in place; the row buttons act only while the list
//                   is browsing; "Настройка Свойств" opens the discount's periods in Tfr_propset
//   Tfr_propset     "Свойства текущей скидки": the periods (SPRA_TIME) of one discount, read-only (nothing
//                   stores them), and the empty pages of services and materials
//   Tfr_useraction  the actions (AA_MK_ACTIONS), edited in place
//   Tfr_userbonus   the bonus terms' empty list
// A posted or deleted row is applied at once; a change the database refuses is undone without a
// message, then the list is read again.

#include "vcl/Forms.h"

#include <string>

namespace data {
class TClientDataSet;
}
namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TDBGridEh;
class TRzToolButton;
} // namespace vcl

namespace common {

class TmySQL_Work;

// A list edited in place and saved row by row.
class TInPlaceList : public vcl::TFrame {
public:
    vcl::TDBGridEh* DBGridEh1 = nullptr;
    data::TClientDataSet* clList = nullptr;
    vcl::TRzToolButton* RzToolButton1 = nullptr; // new row
    vcl::TRzToolButton* RzToolButton2 = nullptr; // edit the current row
    vcl::TRzToolButton* RzToolButton3 = nullptr; // delete the current row
    remote::TCustomRemoteServer* RemoteServer = nullptr;

protected:
    TInPlaceList(vcl::TComponent* owner, const char* formFile, bool onlyWhileBrowsing);
    // Applies the pending changes; a refused one undoes the last change; then reads the list again.
    void Save();
    TmySQL_Work& Work() { return *work_; }

private:
    TmySQL_Work* work_ = nullptr;
    bool saving_ = false;
};

class Tfr_userskid : public TInPlaceList {
public:
    explicit Tfr_userskid(vcl::TComponent* owner);
    vcl::TRzToolButton* RzToolButton4 = nullptr; // "Настройка Свойств"
    void LoadData();
    void RzToolButton4Click();
};

class Tfr_propset : public vcl::TFrame {
public:
    // A plain form owner is sized to the frame plus 10 by 20, centred and captioned "Свойства текущей
    // скидки".
    explicit Tfr_propset(vcl::TComponent* owner);
    vcl::TDBGridEh* DBGridEh1 = nullptr; // "Периоды"
    data::TClientDataSet* clPeriods = nullptr;
    remote::TCustomRemoteServer* RemoteServer = nullptr;
    std::string DiscountKey;
    void LoadPeriods();

private:
    TmySQL_Work* work_ = nullptr;
};

class Tfr_useraction : public TInPlaceList {
public:
    explicit Tfr_useraction(vcl::TComponent* owner);
    void LoadData();
};

class Tfr_userbonus : public vcl::TFrame {
public:
    explicit Tfr_userbonus(vcl::TComponent* owner);
};

} // namespace common
