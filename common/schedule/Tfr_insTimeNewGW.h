#pragma once
// Tfr_insTimeNewGW: adds working time to one doctor's month - one date, every even or odd day, or the
// ticked weekdays - from a begin and an end time (an end not after the begin ends on the next day,
// after the user agrees) with the category of the look-up. F3 in the look-up opens the reference book
// of the categories in the outside library refbooks. TmkS_panelEditTime is the pop-up panel of the month
// editor that hosts it.

#include "common/foundation/FormPanel.h"

#include "rtl/DateTime.h"
#include "vcl/Forms.h"

#include <string>

namespace data {
class TClientDataSet;
}
namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TCheckBox;
class TGroupBox;
class TLabel;
class TRadioButton;
class TRzButton;
class TcxDateEdit;
class TcxTimeEdit;
class TcxDBLookupComboBox;
} // namespace vcl

namespace common {

class TmySQL_Work;
class TOperator;
class Tfr_grafwork;

class TmkS_panelEditTime : public TmkS_CustomFormPanel {
public:
    TmkS_panelEditTime(vcl::TWinControl* owner, Tfr_grafwork& editor);
    // The inherited close, then the editor reloads and releases the add-time frame after this handler.
    void ClosePanel() override;

private:
    Tfr_grafwork& editor_;
};

class Tfr_insTimeNewGW : public vcl::TFrame {
public:
    explicit Tfr_insTimeNewGW(vcl::TComponent* owner);
    ~Tfr_insTimeNewGW() override;

    vcl::TcxTimeEdit* teBegin; // "с"
    vcl::TcxTimeEdit* teEnd;   // "по"
    vcl::TRadioButton* rbDate;     // "указанная дата"
    vcl::TRadioButton* rbEven;     // "Все четные"
    vcl::TRadioButton* rbOdd;      // "Все нечетные"
    vcl::TRadioButton* rbWeekDays; // "По дням недели"
    vcl::TcxDateEdit* deDate;
    vcl::TGroupBox* gbWeekDays;
    vcl::TCheckBox* cbDays[7]; // Monday first
    vcl::TcxDBLookupComboBox* lcCategory; // "Вид данных"
    vcl::TLabel* lbHint;
    vcl::TRzButton* btnSave;
    vcl::TRzButton* btnCancel;
    data::TClientDataSet* clCategories; // idCategorRsp, NameCategorRsp
    data::TClientDataSet* clEditSet;    // idCategorRsp

    int IdDoctor = 0;
    std::string IdGlobalClinic;
    std::string IdCategorRSP; // taken at save
    rtl::TDateTime MonthDate;
    remote::TCustomRemoteServer* RemoteServer() const { return remoteServer_; }
    void SetRemoteServer(remote::TCustomRemoteServer* server);
    TmySQL_Work* SQLWork; // owned
    TOperator* Operator;  // owned
    TmkS_CustomFormPanel* Panel = nullptr;

    void LoadCategories();
    // The edit set's one row with the given category.
    void SetCategory(const std::string& id);
    virtual void CloseFrame();
    void Save();
    void Cancel();
    void OpenCategoriesBook();
    void CategoryKeyUp(vcl::TObject* Sender, int& Key, vcl::TShiftState Shift);

private:
    void RadioChanged();
    remote::TCustomRemoteServer* remoteServer_ = nullptr;
};

} // namespace common
