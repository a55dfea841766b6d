#pragma once
// Tfr_master_copy_diapasons: the copy wizard of a month of working-time ranges, opened from the month
// editor for the doctor being edited. Mode 1 ("Выбор источника") copies another employee's month into the
// edited doctor, mode 2 ("Выбор цели (целей)") the edited doctor's month into the ticked employees; both
// from a chosen date on. Four steps, each a frame of its own (the mode is read again at every step
// change, so going back and switching the mode shows the other branch):
//   1 the mode; 2 the source employee and month, or the ticked targets; 3 the preview of the source month
//   (TUserRasp), or "Цели выбраны, жмите далее"; 4 the date and "Применить".
// "Применить" runs one batch in mode 1 and one batch per target in mode 2 (a failing target's error is
// shown and the others still run); then it is disabled, so a wizard copies once at most.

#include "rtl/DateTime.h"
#include "rtl/TStringList.h"
#include "vcl/Controls.h"
#include "vcl/DBGridEh.h"
#include "vcl/Forms.h"

#include <memory>
#include <string>
#include <vector>

namespace data {
class TClientDataSet;
class TDataSource;
} // namespace data
namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TRadioButton;
class TRzPanel;
class TRzLabel;
class TRzButton;
class TCheckListBox;
class TcxDBLookupComboBox;
class TcxDBDateEdit;
} // namespace vcl

namespace common {

class TmySQL_Work;
class Tfr_grafwork;

// The read-only month grid of one employee (by global login) in this clinic, painted as the month
// editor paints its grid.
class TUserRasp : public vcl::TDBGridEh {
public:
    explicit TUserRasp(vcl::TComponent* owner);
    ~TUserRasp() override;
    rtl::TDateTime _CurrentDate; // the month to show
    std::string _CurrentUserID;  // the login GUID
    data::TClientDataSet* clwsderfsaq; // owned
    TmySQL_Work* SQLWork;              // owned
    void SetRemoteServer(remote::TCustomRemoteServer* server);
    // The columns of the month of _CurrentDate.
    void prsys_PrepData();
    // The employee's month from repl_fn_mkrtu_tab_seeGRW; errors are shown.
    void LoadData();

private:
    std::unique_ptr<data::TDataSource> source_;
};

// Step 1: the mode.
class Tfr_master_win00 : public vcl::TFrame {
public:
    explicit Tfr_master_win00(vcl::TComponent* owner);
    vcl::TRadioButton* rbSource;  // "Выбор источника", selected at creation
    vcl::TRadioButton* rbTargets; // "Выбор цели (целей)"
    TmySQL_Work* SQLWork;
};

// Step 2 of mode 1: the source employee and month, bound to the wizard's dataset.
class Tfr_master_win01 : public vcl::TFrame {
public:
    explicit Tfr_master_win01(vcl::TComponent* owner);
    ~Tfr_master_win01() override;
    vcl::TRzLabel* lbUser;
    vcl::TcxDBLookupComboBox* lcUser; // source_id_global_user over id_mklog_global / NameDoc
    vcl::TRzLabel* lbMonth;
    vcl::TcxDBLookupComboBox* lcMonth; // source_dt_month over dtBeg / mName
    data::TClientDataSet* clspUserList;
    data::TClientDataSet* clSpCalendar;
    TmySQL_Work* SQLWork;
    void Bind(data::TDataSource& choices);
    // The employees and the months.
    void LoadLists();

private:
    std::unique_ptr<data::TDataSource> users_, months_;
};

// Step 2 of mode 2: the ticked targets.
class Tfr_master_win01v2 : public vcl::TFrame {
public:
    explicit Tfr_master_win01v2(vcl::TComponent* owner);
    ~Tfr_master_win01v2() override;
    vcl::TRzLabel* lbUsers;
    vcl::TCheckListBox* clbUsers;
    std::vector<std::string> Logins; // id_mklog_global of each item, in order
    data::TClientDataSet* clspUserList;
    data::TClientDataSet* clSpCalendar;
    TmySQL_Work* SQLWork;
    // The employees, one item each in the order returned, and the calendar.
    void LoadLists();
    // The logins of the ticked items, one per line.
    std::string TickedLogins() const;
};

// Step 3 of mode 1: the preview of the source month.
class Tfr_master_win02 : public vcl::TFrame {
public:
    explicit Tfr_master_win02(vcl::TComponent* owner);
    TUserRasp* Grid;
    rtl::TDateTime SourceMonth;
    std::string SourceLogin;
    TmySQL_Work* SQLWork;
    void ShowPreview();
};

// Step 3 of mode 2.
class Tfr_master_win02v2 : public vcl::TFrame {
public:
    explicit Tfr_master_win02v2(vcl::TComponent* owner);
    vcl::TRzLabel* lbReady; // "Цели выбраны, жмите далее"
    TmySQL_Work* SQLWork;
};

// Step 4: the date and the copy.
class Tfr_master_win03 : public vcl::TFrame {
public:
    explicit Tfr_master_win03(vcl::TComponent* owner);
    vcl::TRzLabel* lbDate;
    vcl::TcxDBDateEdit* deTag; // tag_dt
    vcl::TRzLabel* lbHint;
    vcl::TRzButton* btnApply; // "Применить"
    int Mode = 1;
    rtl::TDateTime SourceMonth;  // mode 2: the edited month
    rtl::TStringList TargetLogins; // mode 2: one GUID per line
    TmySQL_Work* SQLWork;
    void Bind(data::TDataSource& choices);
    // Posts the choices, runs the copy batches (each one's errors shown right after it), disables the button.
    void Apply();

private:
    data::TDataSource* choices_ = nullptr;
};

class Tfr_master_copy_diapasons : public vcl::TFrame {
public:
    explicit Tfr_master_copy_diapasons(vcl::TComponent* owner);
    ~Tfr_master_copy_diapasons() override;

    vcl::TRzPanel* pnContent;
    vcl::TRzButton* btnBack;   // "<< Назад"
    vcl::TRzButton* btnNext;   // "Далее >>"
    vcl::TRzButton* btnCancel; // "Отмена"
    Tfr_master_win00* win00;
    Tfr_master_win01* win01;
    Tfr_master_win01v2* win01v2;
    Tfr_master_win02* win02;
    Tfr_master_win02v2* win02v2;
    Tfr_master_win03* win03;
    data::TClientDataSet* Choices; // owned: one row of the fields below
    TmySQL_Work* SQLWork;          // owned

    int Step = 1;
    int StepCount = 3;
    int Mode = 1;

    void SetRemoteServer(remote::TCustomRemoteServer* server);
    data::TDataSource& ChoicesSource() { return *source_; }
    void Next();
    void Back();
    void ShowStep();
    // The frame of the current step.
    vcl::TFrame* CurrentFrame() const;

    // The month editor's opening: the lists of both branches, the edited month as the source of mode 2,
    // a row of choices for the edited doctor, shown modally.
    static void OpenFor(Tfr_grafwork& editor);
    // The same preparation without showing (the opener's steps before the modal run).
    void Prepare(remote::TCustomRemoteServer* server, rtl::TDateTime month, const std::string& doctor,
                 const std::string& clinic);

private:
    void PostChoices();
    std::unique_ptr<data::TDataSource> source_;
};

} // namespace common
