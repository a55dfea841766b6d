#pragma once
// Hospital stays, hospitals and places over the generic list frame (Tfr_listSystemModuls):
//
//   Tmkrt_StationarDocuments  the animals in hospital over a period with the sums of their services and
//                             bills (exec dbo.prsys_stationar_ListPetsOnDTs @dtbeg, @dtend), the history
//                             of stays printed as HTML (prsys_pit_html_historyOfPit) into the window's
//                             document view, the hospitals' settings in a modal form
//   Tmkrt_StationarSettings   the clinic's hospitals (prsys_stat_SeeList), edited in Tfredit_StatName
//   Tmkrt_StationarPlaces     the places of one hospital (prsys_stat_SeeListPlaces), edited in
//                             Tfredit_StatPlace
// The columns of each list are its form file (Tmkrt_StationarDocuments.vfm, ...), read into the grid; the
// edit frames keep theirs. Every value goes into the batches as a literal with quotes doubled; the period
// ends at 23:59:59.996 of its last day. Deleting hospitals and places does nothing; the stays list's
// pop-up items have no action.

#include "common/frames/Tfr_listSystemModuls.h"

#include <functional>
#include <string>
#include <vector>

namespace vcl {
class TCustomImageList;
class TControl;
class TPopupMenu;
class TDataSourceComponent;
struct TRect;
} // namespace vcl

namespace common {
class TUserWebPanel;
}

namespace frontdesk {

// The edit frame of a hospital: "Название стационара", "Инфекционный".
class Tfredit_StatName : public vcl::TFrame {
public:
    explicit Tfredit_StatName(vcl::TWinControl* owner);
    vcl::TDataSourceComponent* dsclMainData = nullptr;
};

// The edit frame of a place: "Название места", "Наличие камеры", "не использовать".
class Tfredit_StatPlace : public vcl::TFrame {
public:
    explicit Tfredit_StatPlace(vcl::TWinControl* owner);
    vcl::TDataSourceComponent* dsclMainData = nullptr;
};

class Tmkrt_StationarDocuments : public common::Tfr_listSystemModuls {
public:
    explicit Tmkrt_StationarDocuments(vcl::TWinControl* owner);
    void LoadData() override;
    void SetupGrid() override;

    // what the window hands over: its picture list, its document view container and that view
    const vcl::TCustomImageList* Pictures = nullptr;
    vcl::TControl* ViewContainer = nullptr;
    common::TUserWebPanel* View = nullptr;

    // The history of stays of the period, printed into the document view.
    void PrintHistory();
    // The hospitals' settings in a modal form.
    void ShowSettings();
    // The card of the row (kind 2).
    void OpenCard();
    // The picture of column SGS1 of the current row (-1 none) and the row's background (clNone: the grid's).
    int RowPicture();
    unsigned RowColor();
    vcl::TPopupMenu* pmStays = nullptr;

    // The history batch of the period.
    std::string HistoryBatch() const;
};

class Tmkrt_StationarSettings : public common::Tfr_listSystemModuls {
public:
    explicit Tmkrt_StationarSettings(vcl::TWinControl* owner);
    std::string ClinicId;
    void LoadData() override;
    void SetupGrid() override;
    void EditRecord(int mode) override;
    // The places of the current hospital in a modal form (a row without "id_stat" opens nothing).
    void ShowPlaces();
    Tfredit_StatName* Editor = nullptr;
    // Runs a modal form the list makes (tests look at it before it closes).
    std::function<void(vcl::TForm&)> ShowDialog;
};

class Tmkrt_StationarPlaces : public common::Tfr_listSystemModuls {
public:
    explicit Tmkrt_StationarPlaces(vcl::TWinControl* owner);
    std::string StatId;
    std::string ClinicId;
    void LoadData() override;
    void SetupGrid() override;
    void EditRecord(int mode) override;
    Tfredit_StatPlace* Editor = nullptr;
};

} // namespace frontdesk
