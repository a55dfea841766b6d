#pragma once
// The reception's statistics window ("Статистика. Сводная информация"): Tmk_StatisticMenuPages, a page
// menu over dbo.treeFn_alfa_config_MenuItems_statistica() whose items open, once each, a tab of their own.
// Two items open lists of the services of the clinic's bills for a period (with the doctors, and with a
// search by the service's name); every other item opens the chart page the database makes for it
// (TUserWebStatistica). A list opens empty and loads when its period is confirmed.

#include "common/admin/Tmk_MenuPages.h"
#include "common/foundation/FormPanel.h"
#include "common/foundation/PrintWebForm.h"
#include "common/frames/Tfr_listSystemModuls.h"

#include "rtl/TStringList.h"
#include "vcl/FormFile.h"

#include <string>

namespace vcl {
class TMenuItem;
class TPopupMenu;
class TRzButton;
class TRzEdit;
class TRzToolButton;
} // namespace vcl

namespace frontdesk {

inline constexpr const char* kStatisticOfServicesItem = "{52C78DC0-539D-4E51-A691-761BE3B89F5E}";
inline constexpr const char* kStatisticOfBillsItem = "{04411AB7-5D24-4DBA-B978-C7F2E4F21D13}";

// A statistics list of a period and a clinic: no editing, the period with its times, memo texts drawn.
class TmkStatisticList : public common::Tfr_listSystemModuls {
public:
    explicit TmkStatisticList(vcl::TWinControl* owner);
    std::string ClinicId;
    void PrepareLoadSQL() override;

protected:
    // The procedure and, before the period, its own parameters (declared and set by ExtraDeclarations).
    virtual std::string Procedure() const = 0;
    virtual std::string ExtraParameters() const { return {}; }
    virtual std::vector<std::string> ExtraDeclarations() const { return {}; }
    // The name column(s) then the four costs under "Стоимость".
    void AddCostColumns(const char* prefix, int width);
};

class Tmkrt_StatisticGroupByServices : public TmkStatisticList {
public:
    explicit Tmkrt_StatisticGroupByServices(vcl::TWinControl* owner);
    void SetupGrid() override;

protected:
    std::string Procedure() const override { return "dbo.prsys_statist_listServicesWithDoctors_GroupByServices"; }
};

class Tmkrt_StatisticGroupByDoctor : public TmkStatisticList {
public:
    explicit Tmkrt_StatisticGroupByDoctor(vcl::TWinControl* owner);
    void SetupGrid() override;

protected:
    std::string Procedure() const override { return "dbo.prsys_statist_listServicesWithDoctors_GroupByDoctors"; }
};

// A group list in a pop-up panel of its own.
template <class List> class TmkStatisticGroupPanel : public common::TmkS_CustomFormPanel {
public:
    TmkStatisticGroupPanel(vcl::TWinControl* owner, const std::string& caption) : common::TmkS_CustomFormPanel(owner) {
        list_ = new List(Form());
        list_->SetParent(Form());
        list_->SetAlign(vcl::alClient);
        SetCaption(caption);
        SetPanelSize(600, 450);
        Hide();
    }
    List& GroupList() { return *list_; }

private:
    List* list_;
};

class Tmkrt_StatisticOfServices : public TmkStatisticList {
public:
    explicit Tmkrt_StatisticOfServices(vcl::TWinControl* owner);
    void SetupGrid() override;

    vcl::TRzToolButton *btnByServices, *btnByDoctors;
    vcl::TPopupMenu* pmGrid;
    vcl::TMenuItem* miToDocument; // no action
    TmkStatisticGroupPanel<Tmkrt_StatisticGroupByServices>& ServicesPanel() { return *services_; }
    TmkStatisticGroupPanel<Tmkrt_StatisticGroupByDoctor>& DoctorsPanel() { return *doctors_; }
    // The group list given this page's connection, period and clinic, loaded and shown.
    void ShowByServices();
    void ShowByDoctors();

protected:
    std::string Procedure() const override { return "dbo.prsys_statist_listServicesWithDoctors"; }

private:
    template <class List> void ShowGroup(TmkStatisticGroupPanel<List>& panel);
    TmkStatisticGroupPanel<Tmkrt_StatisticGroupByServices>* services_;
    TmkStatisticGroupPanel<Tmkrt_StatisticGroupByDoctor>* doctors_;
};

// The search box of the bills and services list.
class Tfr_SeachData : public vcl::TFrame {
public:
    explicit Tfr_SeachData(vcl::TComponent* owner);
    ~Tfr_SeachData() override;
    vcl::TRzEdit* edSearch;
    vcl::TRzButton* btnSearch; // hidden
};

class Tmkrt_StatisticOfBillsAndServices : public TmkStatisticList {
public:
    explicit Tmkrt_StatisticOfBillsAndServices(vcl::TWinControl* owner);
    void SetupGrid() override;
    // "Применить" of the filter panel: the panel hidden and the list loaded again.
    void HideFilterPanel() override;
    Tfr_SeachData* Search;

protected:
    std::string Procedure() const override { return "dbo.prsys_statist_listBillsAndServWithFindService"; }
    std::string ExtraParameters() const override { return "@NameServiceLike, "; }
    std::vector<std::string> ExtraDeclarations() const override;
};

// The chart page of a statistics item: the HTML of dbo.prsys_statist_html_ChartUniversal for the page's
// item, the clinic and the dates (the end to its last second), or the prepared text when one is set.
class TUserWebStatistica : public common::Tfr_printWebForm {
public:
    explicit TUserWebStatistica(vcl::TComponent* owner) : common::Tfr_printWebForm(owner) {}
    std::string PageId;
    bool UsePreparedText = false;
    rtl::TStringList PreparedText;
    void PrepareQuery() override;
    void LoadData() override;
};

class Tmk_StatisticMenuPages : public common::Tmk_MenuPages {
public:
    explicit Tmk_StatisticMenuPages(vcl::TComponent* owner);
    std::string PageSetId;
    // Loads the menu.
    void Open() { LoadMenu(); }
    void LoadMenu() { Start(); }
    void SetupMenuTree() override;
    void CreatePage(const std::string& key, common::Tmk_Page& page) override;
    void ActivatePage(common::Tmk_Page& page) override;
};

} // namespace frontdesk
