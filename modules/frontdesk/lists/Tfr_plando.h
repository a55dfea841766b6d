#pragma once
// Tfr_plando: the catalogue's planned events (run code 70009): the events of a chosen day (kind 1), the
// overdue ones (kind 2) and the ones to remind of (kind 3), through the procedures or, with the filter
// on, through the filtered functions with the ticked responsible persons and clinics. "Обновить"
// re-fetches and counts the overdue tasks and the reminders into the two status panes (blinking while
// there are any). The notice "ref_table_plan" of the relay makes "Обновить" blink until it is pressed.
// A double click opens the card of the row: KartaSee_Global with the row's clinic on the central
// database (registry "GLOBAL" 1, read each time), KartaSee otherwise.
//
// The host creates the frame on its tab, sets connection, login and password, then LoadFilterLists and
// ShowToday.

#include "rtl/DateTime.h"
#include "vcl/FormFile.h"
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
class TColumnEh;
class TLabel;
class TRzLabel;
class TRzPanel;
class TRzToolButton;
class TRzStatusPane;
class TRzCheckList;
class TRzButton;
class TImage;
class TTimer;
class TMenuItem;
class TcxDateEdit;
class TClientDataSetComponent;
} // namespace vcl
namespace common {
class TmySQL_Work;
}

namespace frontdesk {

class TRefreshNotices;

class Tfr_plando : public vcl::TFrame {
public:
    static constexpr vcl::TColor kRefreshIdle = static_cast<vcl::TColor>(14542559);
    static constexpr vcl::TColor kBlinkA = static_cast<vcl::TColor>(7139436);
    static constexpr vcl::TColor kBlinkB = static_cast<vcl::TColor>(12779225);

    explicit Tfr_plando(vcl::TComponent* owner);
    ~Tfr_plando() override;

    void SetRemoteServer(remote::TCustomRemoteServer* server);
    remote::TCustomRemoteServer* RemoteServer() const { return server_; }
    std::string Login;
    std::string Password;

    void LoadFilterLists();
    void ShowToday();
    // Kind 1 for the date of the date edit, 2 overdue, 3 to remind of.
    void ShowDate();
    void ShowOverdue();
    void ShowReminders();
    // "Обновить": the list again, then the two counts.
    void Refresh();
    void ToggleMyEvents();
    void SetFilter(bool on);
    void OpenCurrentCard();
    void Print();

    int Kind() const { return kind_; }
    bool FilterOn() const { return filter_; }
    bool RefreshPending() const { return blinking_; }
    TRefreshNotices& Notices() const { return *notices_; }
    data::TClientDataSet& clListplansm() const;
    // "where Otvet in (...) and namefilial in (...)", empty with nothing ticked.
    std::string FilterClause() const;
    // True when the workstation works on the central database.
    static bool IsCentral();

    // designed components
    vcl::TDBGridEh* DBGridEh1;
    vcl::TRzLabel* RzLabel1;
    vcl::TRzToolButton* btnPrint;
    vcl::TRzToolButton* btnMyEvents;
    vcl::TRzToolButton* btnRefresh;
    vcl::TRzToolButton* btnFilter;
    vcl::TLabel* StaticText1;
    vcl::TcxDateEdit* cxDateEdit1;
    vcl::TRzStatusPane* RzStatusPane1;
    vcl::TRzStatusPane* RzStatusPane2;
    vcl::TRzPanel* rzPanelFiltr;
    vcl::TRzPanel* hdFiltr;
    vcl::TImage* imCloseFiltr;
    vcl::TRzCheckList* rzCheckClinics;
    vcl::TRzCheckList* rzCheckUsers;
    vcl::TRzButton* btnSetFilter;
    vcl::TRzButton* btnClearFilter;
    vcl::TMenuItem* miCall;
    vcl::TTimer* Timer1;

private:
    void Open(const std::string& batch, bool showError);
    std::string DateText(rtl::TDateTime d) const;
    void Reload();
    int Count(const std::string& provider, const std::string& central, const std::string& local);
    void Tick();

    remote::TCustomRemoteServer* server_ = nullptr;
    std::unique_ptr<common::TmySQL_Work> work_;
    std::unique_ptr<TRefreshNotices> notices_;
    vcl::TClientDataSetComponent* list_ = nullptr;
    int kind_ = 1;
    bool filter_ = false;
    bool blinking_ = false;
    bool blinkPhase_ = false;
};

} // namespace frontdesk
