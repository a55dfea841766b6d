#pragma once
// Tfr_grafwork: the month editor of one doctor's working time. One row per time range of the month
// (repl_fn_mkrtu_tab_seeGRW), one column per day ("d|Пн", 27 wide; the range column frozen); a set day
// shows its category's colour with a status strip of the actual time along its top, an unset Saturday
// or Sunday is grey. Every change is one batch to the database, after which the editor reloads:
//   Space or Enter toggles the focused day (Ctrl+Space only a set one), Insert opens the add-time panel,
//   F1 the legend; the grid's pop-up clears one range or the month; double-click on a day opens the
//   actual time of that day; the copy wizard and the category books open through the host's hooks.
// The categories are radio buttons on the categories panel; those of an earlier refresh are removed
// before the list is read again, so a refresh never stacks a second set.

#include "common/schedule/WorkMonthGrid.h"
#include "rtl/DateTime.h"
#include "vcl/Classes.h"
#include "vcl/Controls.h"
#include "vcl/Forms.h"
#include "vcl/Graphics.h"
#include "vcl/TypInfo.h"

#include <functional>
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
class TRadioButton;
class TRzPanel;
class TRzLabel;
class TRzToolButton;
class TcxDBLabel;
class TPopupMenu;
class TMenuItem;
class TImage;
} // namespace vcl

namespace common {

class TmySQL_Work;
class TOperator;
class TmkS_panelEditTime;
class Tfr_insTimeNewGW;

class TmkCategorRSP : public vcl::TCollectionItem {
public:
    explicit TmkCategorRSP(vcl::TCollection* collection) : vcl::TCollectionItem(collection) {}
    std::string IdCategorRSP;
    std::string NameCategorRSP;
    int Index = 0; // 1-based
    vcl::TRadioButton* RadioButton = nullptr; // owned by the categories panel
};

class TmkCategorRSPs : public vcl::TCollection {
public:
    TmkCategorRSPs();
    TmkCategorRSP& Item(int index) const;
    // Removes the buttons of the items from their panel, then the items.
    void ClearWithButtons();
    // "exec [dbo].[prrasp_ListCategorRSP]": one item and one radio button on the panel per category
    // (top (height + 7) x (a - 1) + 20, left 7, the category's colour, checked when isDef); the panel
    // grows by the button's height + 20 whenever a button would reach past its bottom.
    void Load(TmySQL_Work& work, vcl::TWinControl& panel);
    // The key of the first checked category, empty when none is checked.
    std::string GetSelectedID() const;
};


class Tfr_grafwork : public vcl::TFrame {
public:
    explicit Tfr_grafwork(vcl::TComponent* owner);
    ~Tfr_grafwork() override;

    // ---- the form's components
    vcl::TDBGridEh* DBGridEh1;
    vcl::TRzLabel* lbMonth;
    vcl::TRzLabel* lbTotalCaption; // "Всего часов за месяц:"
    vcl::TcxDBLabel* lbTotal;
    vcl::TcxDBLabel* lbFact;
    vcl::TRzLabel* lbSpravochno;
    vcl::TRzToolButton* btnAddRecord; // "Добавить запись"
    vcl::TRzPanel* pnCategories;
    vcl::TRzPanel* pnLegend;
    vcl::TRzPanel* pnLegendCaption;
    vcl::TImage* imgCloseLegend;
    vcl::TRzLabel* lbLegend[5];
    vcl::TPopupMenu* pmGrid;
    vcl::TMenuItem* miCopyWizard;
    vcl::TMenuItem* miClearRange;
    vcl::TMenuItem* miClearAll;
    vcl::TPopupMenu* pmCategories;
    vcl::TMenuItem* miCategoriesBook;
    data::TClientDataSet* clSetkaRW;
    data::TClientDataSet* clSumCHASOV;
    data::TClientDataSet* clSumF_CHASOV;

    // ---- state, set by the opener
    rtl::TDateTime MonthDate;
    std::string IdGlobalClinic;
    TmkCategorRSPs Categories;
    TOperator* Operator; // owned; the opener assigns its operator into it
    std::string DoctorName;
    std::string IdDoctor; // the doctor code as decimal text
    rtl::TDateTime WeekBegin, WeekEnd;
    TmySQL_Work* SQLWork; // owned
    remote::TCustomRemoteServer* RemoteServer() const { return remoteServer_; }
    void SetRemoteServer(remote::TCustomRemoteServer* server);

    // The windows the editor opens that live in other units: the actual time of a day (true: closed
    // with OK), the copy wizard, the category reference and the hours by category of a period. An empty
    // hook opens nothing.
    struct Hooks {
        std::function<bool(Tfr_grafwork&, rtl::TDateTime day, const std::string& range, bool isSet)> ActualTime;
        std::function<void(Tfr_grafwork&)> CopyWizard;
        std::function<void(Tfr_grafwork&)> CategoriesBook;
        std::function<void(Tfr_grafwork&, rtl::TDateTime from, rtl::TDateTime to)> HoursByCategory;
    };
    static Hooks& Windows();

    // ---- operations
    void RefreshData();
    void BuildColumns();
    void LoadMonthTable();
    void LoadPlannedSum();
    void LoadActualSum();
    void LoadCategories();
    // The day of a day column's field ("f12": the 12th of the month); null date for other fields.
    rtl::TDateTime DayOfField(const std::string& field) const;
    // True when the current row has a range and the focused column is a day column.
    bool OnDayCell() const;
    void ToggleDay(rtl::TDateTime day);
    void ClearRange();
    void ClearAll();
    void ShowLegend();
    void HideLegend();
    void CorrectRecords();
    void OpenAddTime();
    void CloseAddTime(); // called by the add-time panel when it closes
    Tfr_insTimeNewGW* AddTimeFrame() const { return addTimeFrame_; }
    TmkS_panelEditTime* AddTimePanel() const { return addTimePanel_; }

    // ---- handlers
    void GridKeyUp(vcl::TObject* Sender, int& Key, vcl::TShiftState Shift);
    void GridDblClick(vcl::TObject* Sender);
    void GridGetCellParams(vcl::TObject* Sender, vcl::TColumnEh* Column, vcl::TFont& AFont, vcl::TColor& Background,
                           unsigned State);
    void GridDrawColumnCell(vcl::TObject* Sender, const vcl::TRect& Rect, int DataCol, vcl::TColumnEh* Column,
                            unsigned State);

private:
    void OpenSum(data::TClientDataSet& ds, const std::string& name, const std::string& function);
    void MonthBounds(std::string& from, std::string& to) const;
    std::string ClinicLiteral() const;
    remote::TCustomRemoteServer* remoteServer_ = nullptr;
    TmkS_panelEditTime* addTimePanel_ = nullptr;
    Tfr_insTimeNewGW* addTimeFrame_ = nullptr;
    Tfr_insTimeNewGW* retiredFrame_ = nullptr; // released once the closing handler has returned
};

} // namespace common
