#pragma once
// Tfr_listSystemModuls: the list frame most list screens derive from. One grid (DBGridEh1) over one
// result set, a toolbar ("Новый", "Редактировать", "Удалить", the period, export, filter, refresh,
// search, settings and print buttons), a pop-up edit panel for the subclass's editor, a period panel,
// a filter panel, a progress panel and a status bar; read from Tfr_listSystemModuls.vfm.
//
// A subclass fills LoadSQL (in PrepareLoadSQL or its own LoadData before the inherited one) and its
// columns (SetupGrid). ConnectionMode 0 opens the statement through SQLWork on the application server
// (RemoteServer) under LoadProviderName; mode 1 runs it directly on ADOConnection into a read-only
// query. Rows are selected by the value of SelectKeyField (Ctrl+Space, Ctrl+Enter, Ctrl+click;
// Esc clears) and coloured with SelectColor. Panels are moved and sized by the window system's own
// move and size commands sent to the panel.

#include "rtl/DateTime.h"
#include "rtl/TStringList.h"
#include "vcl/Classes.h"
#include "vcl/Controls.h"
#include "vcl/Forms.h"
#include "vcl/Graphics.h"
#include "vcl/TypInfo.h"

#include <memory>
#include <string>
#include <vector>

namespace ado {
class TADOConnection;
class TADOQuery;
} // namespace ado
namespace com {
class IDispatchObject;
}
namespace data {
class TClientDataSet;
class TDataSet;
class TDataSource;
} // namespace data
namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TDBGridEh;
class TColumnEh;
class TRzPanel;
class TRzLabel;
class TRzToolbar;
class TRzToolButton;
class TRzButton;
class TcxDateEdit;
class TcxTimeEdit;
class TStatusBar;
class TStatusPanel;
class TPopupMenu;
class TMenuItem;
class TProgressBar;
class TImage;
class TDataSourceComponent;
class TClientDataSetComponent;
} // namespace vcl

namespace common {

class TmySQL_Work;
class TUserInfo;

// One selected item of a list screen: a key with its text and a free number, for subclasses.
class TControlSelectedItem : public vcl::TCollectionItem {
public:
    explicit TControlSelectedItem(vcl::TCollection* collection) : vcl::TCollectionItem(collection) {}
    std::string KeyValue;
    std::string Caption;
    int Tag = 0;
};

class TControlSelectedItems : public vcl::TCollection {
public:
    TControlSelectedItems();
    TControlSelectedItem& AddItem();
    TControlSelectedItem& Item(int index) const;
    // The item with the key, nullptr when none.
    TControlSelectedItem* FindKey(const std::string& key) const;
};

class Tfr_listSystemModuls;

// One required field of the edit dataset: its field name in clEditData, the class name of the editor
// that shows it (only "TcxDBLookupComboBox" and "TcxDBTextEdit" are coloured) and the editor (not owned).
class TControlEditField : public vcl::TCollectionItem {
public:
    explicit TControlEditField(vcl::TCollection* collection) : vcl::TCollectionItem(collection) {}
    const std::string& FieldName() const { return fieldName_; }
    void SetFieldName(const std::string& v);
    const std::string& ControlClassName() const { return controlClassName_; }
    void SetControlClassName(const std::string& v);
    vcl::TControl* Control() const { return control_; }
    void SetControl(vcl::TControl* v);

private:
    std::string fieldName_;
    std::string controlClassName_;
    vcl::TControl* control_ = nullptr;
};

// The required fields of a list frame; a changed item repaints the frame.
class TControlEditFields : public vcl::TCollection {
public:
    explicit TControlEditFields(Tfr_listSystemModuls* frame);
    TControlEditField* Add() override;
    TControlEditField& GetItem(int index) const;
    void Update(vcl::TCollectionItem* item) override;

private:
    Tfr_listSystemModuls* frame_;
};

class Tfr_listSystemModuls : public vcl::TFrame {
public:
    explicit Tfr_listSystemModuls(vcl::TWinControl* owner);
    ~Tfr_listSystemModuls() override;

    // ---- the form's components
    vcl::TDBGridEh* DBGridEh1;
    vcl::TDataSourceComponent* dsclLoadData;
    vcl::TClientDataSetComponent* clLoadDataComponent;
    vcl::TClientDataSetComponent* clEditDataComponent;
    data::TClientDataSet* clLoadData;
    data::TClientDataSet* clEditData;
    std::unique_ptr<ado::TADOQuery> cladoLoadData;
    vcl::TRzToolbar* RzToolbar1;
    vcl::TRzToolButton* RzToolButton1; // "Новый"
    vcl::TRzToolButton* RzToolButton2; // "Редактировать"
    vcl::TRzToolButton* RzToolButton3; // "Удалить"
    vcl::TRzToolButton* RzToolButton4; // "Выбрать временной диапазон"
    vcl::TRzToolButton* rztBtnExportXLS;
    vcl::TRzToolButton* rzBtnFilter;
    vcl::TRzToolButton* rzRefreshBtn;
    vcl::TRzToolButton* RzToolButton5; // "Поиск"
    vcl::TRzToolButton* rzModSettings;
    vcl::TRzToolButton* rzBtnPrintData;
    vcl::TPopupMenu* Pmp1;
    vcl::TMenuItem* miExportExcel;
    vcl::TMenuItem* miExportCalc;
    vcl::TMenuItem* miExportJSON;
    vcl::TRzPanel* rzEditPanel;
    vcl::TRzPanel* rzEditCaption;
    vcl::TRzLabel* rzLabelEdPan1;
    vcl::TImage* imgCloseEdit;
    vcl::TRzPanel* RzPanel1;
    vcl::TRzButton* RzButton1; // "Сохранить"
    vcl::TRzButton* RzButton2; // "Отмена"
    vcl::TRzPanel* rzCalendarSee;
    vcl::TRzPanel* rzCalendarCaption;
    vcl::TImage* imgCloseCalendar;
    vcl::TcxDateEdit* cxDateEdit1;
    vcl::TcxDateEdit* cxDateEdit2;
    vcl::TcxTimeEdit* cxTimeEdit1;
    vcl::TcxTimeEdit* cxTimeEdit2;
    vcl::TRzButton* rzCalendarOk;
    vcl::TRzButton* rzCalendarCancel;
    vcl::TRzPanel* rzFilterPanel;
    vcl::TRzPanel* rzFilterCaption;
    vcl::TRzLabel* rzFilterLabel;
    vcl::TImage* imgCloseFilter;
    vcl::TRzPanel* RzPanel8;
    vcl::TRzButton* rzSetFilter; // "Применить"
    vcl::TRzButton* rzFilterCancel;
    vcl::TRzPanel* rzProgressPanel;
    vcl::TRzPanel* rzProgressCaption;
    vcl::TImage* imgCloseProgress;
    vcl::TProgressBar* rzPrgBar1;
    vcl::TStatusBar* StatusBar1;
    vcl::TStatusPanel* rzStatPanelCountRecords;

    // ---- state
    const std::string& ListCaption() const { return listCaption_; }
    void SetListCaption(const std::string& caption);
    // Another name of SetListCaption.
    void SetCaption(const std::string& caption) { SetListCaption(caption); }
    rtl::TStringList LoadSQL;
    std::string LoadProviderName;
    rtl::TStringList EditSQL;
    std::string EditProviderName;
    std::string TableName;
    std::string KeyFieldName;
    std::string SelectKeyField;
    vcl::TColor SelectColor = static_cast<vcl::TColor>(0xFFC993);
    rtl::TStringList SelectedKeys;
    rtl::TDateTime DateBegin;
    rtl::TDateTime DateEnd;
    bool ShowTime() const { return showTime_; }
    void SetShowTime(bool v);
    int ConnectionMode = 0;
    ado::TADOConnection* ADOConnection = nullptr;
    remote::TCustomRemoteServer* RemoteServer = nullptr;
    TmySQL_Work* SQLWork;
    bool CopySQLToClipboard = false;
    bool DebugSQL = false;
    bool CheckRequired = false;
    TControlSelectedItems SelectedItems;
    TControlEditFields EditFields{this};
    TUserInfo* UserInfo;
    rtl::TStringList Log;

    // ---- visibility switches
    bool ShowEditButtons() const { return showEditButtons_; }
    void SetShowEditButtons(bool v);
    bool ShowFilterButton() const { return showFilterButton_; }
    void SetShowFilterButton(bool v);
    bool ShowPrintButton() const { return showPrintButton_; }
    void SetShowPrintButton(bool v);
    bool ShowPeriod() const { return showPeriod_; }
    void SetShowPeriod(bool v);
    bool ShowExportButton() const { return showExportButton_; }
    void SetShowExportButton(bool v);
    bool ShowModSettings() const { return showModSettings_; }
    void SetShowModSettings(bool v);
    bool ShowStatusBar() const { return showStatusBar_; }
    void SetShowStatusBar(bool v);

    // ---- virtual operations, in slot order
    virtual void LoadData();
    // 1 insert, 2 edit (open clEditData from EditSQL and show the edit panel; the subclass then
    // appends or edits the row), 3 delete the current row through pr_cl_tab_del_ + TableName.
    // Does nothing while ShowEditButtons is off.
    virtual void EditRecord(int mode);
    // The same three modes for the row editor of TableName by its uniqueidentifier KeyFieldName.
    virtual void EditTableRecord(int mode);
    // 1 and 2: re-opens clEditData from EditSQL under EditProviderName; shows nothing.
    virtual void OpenEditData(int mode);
    // "Сохранить": writes an inserted row through pr_cl_tab_ins_ + TableName, an edited one through
    // pr_cl_tab_upd_ + TableName; with CheckRequired an empty required field keeps the row and the
    // panel open.
    virtual void SaveEditData();
    virtual void SetEditPanelSize(int width, int height);
    virtual void SetFilterPanelSize(int width, int extraHeight);
    virtual void HideFilterPanel();
    virtual void SetupGrid();
    virtual void PrepareLoadSQL() {}
    // Whether grid column `index` goes into the Excel and Calc exports (every one unless a subclass says).
    virtual bool ExportsColumn(int /*index*/) const { return true; }
    virtual void ToggleSelected();
    virtual void GridGetCellParams(vcl::TObject* Sender, vcl::TColumnEh* Column, vcl::TFont& AFont,
                                   vcl::TColor& Background, unsigned State);
    virtual void AfterInsertSaved() {}
    virtual void AfterEditSaved() {}
    virtual void ExtraHook() {}
    virtual void CellParamsHook(vcl::TObject*, vcl::TColumnEh*, vcl::TFont&, vcl::TColor&, unsigned) {}

    // ---- operations
    // Reloads, keeping the current record number; the status pane shows the count + " записей".
    void RefreshData();
    // The dataset the grid shows in the current mode.
    data::TDataSet* CurrentDataSet() const;
    void ShowPeriodPanel(bool visible);
    void SetEditMode(bool visible);
    void HideEditPanel() { SetEditMode(false); }
    // "Выгрузка в JSON": the list statement (quotes fourfold, " dbo." outside string literals qualified
    // by the database name) turned into JSON by prsys_system_makeJsonOfResultQuery and saved to the
    // file the save dialog gives.
    void ExportToJSON();
    // "Выгрузка в Excel": a new workbook in Excel with the caption in A1, the column captions split by
    // level from row 10 (equal neighbours merged, a caption with no level below merged down), the rows
    // in one array write ("err" for a value that cannot be read), the footers under one empty row
    // (sums as formulas over the column's rows) and Excel shown; nothing is saved.
    void ExportToExcel();
    // "Выгрузка в Calc": a new sheet in OpenOffice Calc with the caption at (1, 1), each column's whole
    // caption at (column, 10) and the rows in one data-array write below them ("err" for a value that
    // cannot be read); a failure shows its text. The document stays open.
    void ExportToCalc();
    // The grid columns the exports write, in grid order.
    std::vector<int> ExportedColumns() const;
    // Column letters in A1 notation: 1 "A", 26 "Z", 27 "AA".
    static std::string ColumnLetter(int n);
    // The range of the workbook's first worksheet between the two cells.
    static std::shared_ptr<com::IDispatchObject> GetExcelRange(const std::shared_ptr<com::IDispatchObject>& workbook,
                                                               int row1, int column1, int row2, int column2);
    // Binds "Новый", "Редактировать", "Удалить" to EditTableRecord 1, 2, 3.
    void UseTableEditor();
    // Panel left and top centred in the frame; 20 in a dimension where the frame is smaller.
    void CenterEditPanel();
    // True when every required field of clEditData has a value; every empty one's editor turns red.
    bool CheckRequiredFields();
    // The move and size commands of the panels, as their caption and button bars send them.
    void DragEditPanel();
    void ResizeEditPanel();
    void DragFilterPanel();
    void ResizeFilterPanel();
    void DragCalendarPanel();
    void DragProgressPanel();
    void AddLog(const std::string& text);
    void ResetGridColours();
    static int CountCaptionLevels(const std::string& caption);
    static std::string GetCaptionPart(const std::string& caption, int n);
    static int CountChar(const std::string& text, char c);
    static bool IsPeriodActive(rtl::TDateTime begin, rtl::TDateTime end);

    // ---- grid input (bound to the grid's key and mouse release)
    void GridKeyUp(vcl::TObject* Sender, int& Key, vcl::TShiftState Shift);
    void GridMouseUp(vcl::TObject* Sender, vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y);

protected:
    // Runs fn; an exception of the platform is swallowed.
    template <class F> static void Quietly(F&& fn);
    void SendCommand(vcl::TControl* panel, unsigned command);
    void ShowCount(const std::string& text);

private:
    void BindEvents();
    void CalendarDateChanged(vcl::TObject* Sender);
    void CalendarOk();

    std::string listCaption_;
    bool showTime_ = false;
    bool showEditButtons_ = true;
    bool showFilterButton_ = false;
    bool showPrintButton_ = false;
    bool showPeriod_ = false;
    bool showExportButton_ = false;
    bool showModSettings_ = false;
    bool showStatusBar_ = false;
};

} // namespace common
