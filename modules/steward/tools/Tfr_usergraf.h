#pragma once
// Tfr_usergraf (menu code 582): who works in the system - the work shifts still open, the shifts that
// touch a time range, or the sessions (logins with their computer's address) that touch it, read from
// vv_aa_usersmens and vv_aa_sessions through the server's prepared provider "dsclSPR"; the list copied
// into a workbook through "Excel.Application".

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
class TButton;
class TDateTimePicker;
class TDBGridEh;
class TGroupBox;
class TRadioButton;
} // namespace vcl

namespace steward {

class Tfr_usergraf : public vcl::TFrame {
public:
    explicit Tfr_usergraf(vcl::TComponent* owner);

    remote::TCustomRemoteServer* RemoteServer = nullptr;

    vcl::TRadioButton* rbActive;   // "Все активные смены"
    vcl::TRadioButton* rbShifts;   // "Смены попадающие в диапазон времени"
    vcl::TRadioButton* rbSessions; // "Сессии в диапазоне времени"
    vcl::TGroupBox* gbRange;       // "Диапазон времени"
    vcl::TDateTimePicker* deBegin;
    vcl::TDateTimePicker* teBegin;
    vcl::TDateTimePicker* deEnd;
    vcl::TDateTimePicker* teEnd;
    vcl::TButton* cxButton1; // "Смотреть"
    vcl::TButton* cxButton2; // "Выгрузить в Excel"
    vcl::TDBGridEh* Grid;
    data::TClientDataSet* clSPR;

    enum class Columns { Shifts, Sessions };
    void SetupColumns(Columns set);
    void LoadActiveShifts();
    // "Смотреть": the range of the edits checked, then the ticked view's rows that touch it.
    void LoadRange();
    // The range query of a view over B to E.
    static std::string RangeSQL(Columns set, rtl::TDateTime begin, rtl::TDateTime end);
    // "Выгрузить в Excel".
    void ExportToExcel();

private:
    void Open(const std::string& sql);
    void RadioClicked();
};

// The main window's maker of the screen (registered when the library loads): the screen with the open shifts.
void RegisterUserShifts();

} // namespace steward
