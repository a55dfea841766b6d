#pragma once
// Tfr_incab_karts: the catalogue's tab "В кабинетах". The logged-in user's cabinets as buttons of the
// cabinet bar (pr_mkrt_getlist_self_Cabinets with login and password as query parameters), and for the
// chosen cabinet three lists of paper cards: waiting for reception, on the user's hands, released after
// the visit, with the time each card has waited or been held counted live (ElapsedText, repainted every
// 6 s). "Все карты вернуть на полку" returns the cabinet's cards to the shelf. The notice
// "ref_table_cabs" of the relay (TRefreshNotices) reloads the lists within 300 ms, once however many
// notices came; the listener's state shows in the status pane.
//
// The host creates the frame on its tab, sets the connection, login and password and calls
// LoadCabinets; RefreshLists reloads (the host calls it after a card closes). List loads and the return
// to the shelf fail silently.

#include "rtl/DateTime.h"
#include "vcl/FormFile.h"
#include "vcl/Forms.h"

#include <memory>
#include <string>
#include <vector>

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
class TRzToolbar;
class TRzToolButton;
class TRzStatusPane;
class TTimer;
class TClientDataSetComponent;
} // namespace vcl
namespace common {
class TmySQL_Work;
}

namespace frontdesk {

class TRefreshNotices;

class Tfr_incab_karts : public vcl::TFrame {
public:
    static constexpr vcl::TColor kRefreshIdle = static_cast<vcl::TColor>(14542559);
    static constexpr vcl::TColor kRefreshPending = static_cast<vcl::TColor>(7139436);
    static constexpr vcl::TColor kCurrentCabinet = static_cast<vcl::TColor>(16772313);
    static constexpr vcl::TColor kOtherCabinet = static_cast<vcl::TColor>(0xC0C0C0);
    static constexpr int kRefreshTag = -100;

    explicit Tfr_incab_karts(vcl::TComponent* owner);
    ~Tfr_incab_karts() override;

    remote::TCustomRemoteServer* RemoteServer() const { return server_; }
    void SetRemoteServer(remote::TCustomRemoteServer* server);
    std::string Login;
    std::string Password;

    void LoadCabinets();
    void RefreshLists();
    // Chooses the cabinet of a cabinet button.
    void ChooseCabinet(vcl::TRzToolButton* button);
    void ReturnAllToShelf();

    int CabinetId() const { return cabinet_; }
    TRefreshNotices& Notices() const { return *notices_; }
    const std::vector<vcl::TRzToolButton*>& BarButtons() const { return bar_; }
    vcl::TRzToolButton* RefreshButton() const { return refresh_; }
    data::TClientDataSet& Waiting() const;
    data::TClientDataSet& OnHands() const;
    data::TClientDataSet& Released() const;

    // The distance between two moments in whole seconds of Unix time, either way round:
    // "1д. 2ч. 3м. 4с.".
    static std::string ElapsedText(rtl::TDateTime from, rtl::TDateTime now);

    // designed components
    vcl::TRzToolbar* RzToolbar2;
    vcl::TRzLabel* RzLabel1;
    vcl::TRzLabel* RzLabel2;
    vcl::TRzLabel* RzLabel3;
    vcl::TLabel* Label1;
    vcl::TLabel* Label2;
    vcl::TLabel* Label3;
    vcl::TDBGridEh* DBGridEh1;
    vcl::TDBGridEh* DBGridEh4;
    vcl::TDBGridEh* DBGridEh2;
    vcl::TRzToolButton* btnReturnAll;
    vcl::TRzStatusPane* RzStatusPane1;
    vcl::TTimer* Timer1;
    vcl::TTimer* Timer2;

private:
    void PaintButtons();
    void LoadList(const std::string& provider, const std::string& command, data::TClientDataSet& ds, vcl::TLabel* count);
    void DrawElapsed(vcl::TDBGridEh* grid, const vcl::TRect& rect, int dataCol, vcl::TColumnEh* column, unsigned state);
    void Tick();

    remote::TCustomRemoteServer* server_ = nullptr;
    std::unique_ptr<common::TmySQL_Work> work_;
    std::unique_ptr<TRefreshNotices> notices_;
    std::vector<vcl::TRzToolButton*> bar_; // owned by the bar
    vcl::TRzToolButton* refresh_ = nullptr;
    vcl::TClientDataSetComponent* ds1_ = nullptr;
    vcl::TClientDataSetComponent* ds2_ = nullptr;
    vcl::TClientDataSetComponent* ds3_ = nullptr;
    int cabinet_ = 0;
};

} // namespace frontdesk
