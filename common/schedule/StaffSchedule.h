#pragma once
// Tfr_grWork: the staff work schedule frame (Tfr_grWork.vfm): the week and month grid of a clinic's
// doctors and their working time under a menu bar and a toolbar that move through weeks and months,
// print the week, filter the doctors, set the assistants' hours and choose the clinic. The schedule
// frame shows it in its panel "Настройка графика работы персонала" through StaffScheduleFactory(), the
// administration's container one per clinic tab, the reception by its class name.
//
// The contract: made on an owner (a form owner is sized to the frame + 30 each way; the frame aligns
// to its owner's client area); the opener then sets the remote server (the frame's and its executor's),
// copies its operator into Operator (TOperator::Assign) or gives it the server, login and password and
// loads its doctor, sets IdGlobalClinic, then calls ShowScheduleGrid: the week grid of the clinic's
// doctors for today and the clinic's name in the caption strip; a failure of the grid's load is shown,
// the method goes on.
//
// The three pop-up panels (the filter, the assistants' hours, the clinic choice) are made on first use
// on the frame's owner and kept; while one is shown the frame is disabled. The filter's check list is
// loaded at the first opening only, so later openings keep the ticks. The filter by employees replaces
// the grid's doctor filter and reloads the grid; by categories or cabinets only the label changes.

#include "common/foundation/FormPanel.h"

#include "vcl/Forms.h"

#include <functional>
#include <string>

namespace data {
class TClientDataSet;
}
namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TImageList;
class TMenuItem;
class TPopupMenu;
class TRzLabel;
class TRzPanel;
class TRzToolbar;
class TRzToolButton;
} // namespace vcl

namespace common {

class TFr_SetFilters;
class Tfr_list_assov;
class TmkCorvaltGrid;
class TmkDBTree;
class TmySQL_Work;
class TOperator;

// The filter panel: a TFr_SetFilters inside.
class TPanelSetFilter : public TmkS_CustomFormPanel {
public:
    explicit TPanelSetFilter(vcl::TWinControl* owner);
    TFr_SetFilters* Filters;
};

// The assistants' hours panel: a Tfr_list_assov inside.
class TPanelSetAssovClocks : public TmkS_CustomFormPanel {
public:
    explicit TPanelSetAssovClocks(vcl::TWinControl* owner);
    Tfr_list_assov* Assistants;
};

// The clinic choice: a clinic tree with its own executor and dataset.
class TPanelSetClinic : public TmkS_CustomFormPanel {
public:
    explicit TPanelSetClinic(vcl::TWinControl* owner);
    ~TPanelSetClinic() override;
    TmkDBTree* Tree;
    TmySQL_Work* SQLWork; // owned
    data::TClientDataSet& clClinicTreeNew() { return *clinics_; }
    // The clinics of the network with the current one marked; a failure is shown
    // ("Ошибка в функции RefreshDataTree") and the panel keeps what was loaded.
    void LoadClinics();

private:
    std::unique_ptr<data::TClientDataSet> clinics_;
};

class Tfr_grWork : public vcl::TFrame {
public:
    explicit Tfr_grWork(vcl::TComponent* owner);
    ~Tfr_grWork() override;

    remote::TCustomRemoteServer* RemoteServer() const { return remoteServer_; }
    // The frame's server and its executor's.
    void SetRemoteServer(remote::TCustomRemoteServer* server);
    TmySQL_Work* SQLWork; // owned
    TOperator* Operator;  // owned
    TmkCorvaltGrid* Grid; // owned, below the bars
    std::string IdGlobalClinic;
    const std::string& ClinicName() const { return clinicName_; }
    bool FilterOn() const { return filterOn_; }

    // ---- the designed controls (Tfr_grWork.vfm)
    vcl::TRzToolbar* tbMenu;       // the menu bar: "Управление", "Выбор клиники"
    vcl::TRzToolButton* btnMenuControl;
    vcl::TRzToolButton* btnMenuClinic;
    vcl::TPopupMenu* pmControl;
    vcl::TMenuItem *miMonthBack, *miWeekBack, *miWeekForward, *miMonthForward, *miCurrentWeek, *miPrint,
        *miFilter;
    vcl::TRzToolbar* RzToolbar1;
    vcl::TRzToolButton *BtnFirstRecord, *BtnPreviousRecord, *BtnNextRecord, *BtnLastRecord, *BtnEditRecord,
        *BtnPrint, *RzToolButton1, *RzToolButton5, *RzToolButton6;
    vcl::TRzPanel* pnCaption;
    vcl::TRzLabel* rzCaptionClinic;
    vcl::TRzLabel* RzLabel1; // "Фильтр выкл."
    vcl::TImageList* ImageList3;

    virtual void ShowScheduleGrid();
    void SetClinicName(const std::string& name);
    std::string GetClinicName(const std::string& clinicId);
    void PrintWeek();
    // The statement of the week print for the grid's doctors (empty when the grid shows none).
    std::string WeekPrintStatement() const;
    void ShowFilterPanel();
    void ApplyFilter();
    void CancelFilter();
    void ShowAssistantsPanel();
    void ShowClinicPanel();
    void ClinicChosen();
    void ToggleTimeBlock();

    TPanelSetFilter* FilterPanel() const { return filterPanel_; }
    TPanelSetAssovClocks* AssistantsPanel() const { return assistantsPanel_; }
    TPanelSetClinic* ClinicPanel() const { return clinicPanel_; }

protected:
    void Notification(vcl::TComponent* component, vcl::TOperation operation) override;

private:
    vcl::TWinControl* PanelOwner();
    void Navigate(void (TmkCorvaltGrid::*step)());
    remote::TCustomRemoteServer* remoteServer_ = nullptr;
    std::string clinicName_;
    bool filterOn_ = false;
    TPanelSetFilter* filterPanel_ = nullptr;
    TPanelSetAssovClocks* assistantsPanel_ = nullptr;
    TPanelSetClinic* clinicPanel_ = nullptr;
};

// The maker of the staff work schedule frame on an owner; MakeStaffSchedule unless a host replaces it.
using TStaffScheduleFactory = std::function<Tfr_grWork*(vcl::TComponent* owner)>;
TStaffScheduleFactory& StaffScheduleFactory();
Tfr_grWork* MakeStaffSchedule(vcl::TComponent* owner);

} // namespace common
