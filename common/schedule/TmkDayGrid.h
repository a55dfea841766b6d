#pragma once
// TmkDayGrid: the owner-drawn appointment grid of the schedule, with its time bar TmkTimeBar.
//
// Rows are the times of one day (row r >= 1 covers minutes (r - 1) x MinutesPerRow to r x MinutesPerRow),
// column 0 is the time bar, row 0 the header. Views (SetDayView): 0 the seven days Monday..Sunday of one
// doctor's week (columns 250 wide), 1 one doctor's shown day (one column filling the client width), 2 the
// doctors of a clinic and speciality on the shown day (width (client width - 55) div 7), 3 the doctors
// listed by DoctorsSQL on the shown day (300 wide). Over the cells the grid draws the working-time
// intervals and the records as blocks placed by their minute of the day, for the visible rows and columns
// only. The loaders (TmkDayGridLoad.cpp) rebuild the collections from the database for the shown period;
// the actions (TmkDayGridActions.cpp) turn a menu item, a double click or a header click into the record
// panel, a status change, the card, notes or the print list.
//
// The time bar is drawn once per paint after the cells, which gives the picture a per-cell drawing of the
// whole bar leaves behind. A week step in view 1 reloads the shown day; the week view reloads its doctor's
// week after a date change (RelayoutForDate); a failed doctor list ends the load with painting and input
// on again.

#include "common/schedule/TClientRecords.h"
#include "common/schedule/TDoctor.h"
#include "common/schedule/TNonBaseClientRecord.h"
#include "common/schedule/TNoteOfDay.h"
#include "common/schedule/TUserTimeWork.h"

#include "rtl/DateTime.h"
#include "vcl/Grids.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace data {
class TDataSet;
}
namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TPopupMenu;
class TMenuItem;
class TImageList;
class TLabel;
class TButton;
class TCustomForm;
class TCanvas;
} // namespace vcl

namespace common {

class TmySQL_Work;
class TOperator;
class TmkKarta;
class TmkDayGrid;
class Tpanel_ProgressBar;
class Tfr_printWebForm;
class Tmknew_ConnectData;
class TLoadRows;

// The record panel's entries and the three status changes, which the grid's actions call; the record
// panel's unit fills them in (until then the actions that need them do nothing).
struct TRecordOperations {
    std::function<void(TmkDayGrid&)> AddRecord, EditRecord, DeleteRecord, TransferRecord;
    std::function<void(TmkDayGrid&, const std::string&recordId)> ClientCame, ClientNotCame, ConfirmRecord;
};
TRecordOperations& RecordOperations();

// The notes entry of the header menu and the notes pop-up of a header double click (the notes' unit
// fills them in).
struct TNoteWindows {
    // The modal "Добавление заметки по врачу" with the doctor, his clinic and the note's day (0: none).
    std::function<void(TmkDayGrid&, int idDoctor, const std::string& clinic, rtl::TDateTime day)> AddNote;
    // The notes pop-up at the mouse cursor for the doctor (and clinic in the listed-doctors view).
    std::function<void(TmkDayGrid&, int idDoctor, const std::string& clinic, bool isGlobal,
                       rtl::TDateTime day)>
        ShowNotes;
};
TNoteWindows& NoteWindows();

class TmkTimeBar {
public:
    explicit TmkTimeBar(TmkDayGrid& grid) : grid_(grid) {}
    int MinutesPerRow() const { return minutesPerRow_; }
    void SetMinutesPerRow(int m) { minutesPerRow_ = m; }
    // 288, 144, 96, 72, 48, 24 for 5, 10, 15, 20, 30, 60 minutes (1440 div MinutesPerRow otherwise).
    int RowsPerDay() const;
    static constexpr vcl::TColor kBarColor = vcl::RGB(230, 239, 249);
    static constexpr vcl::TColor kTextColor = vcl::RGB(101, 145, 200);
    static constexpr int kWidth = 50;
    // Draws the whole bar (column 0 below the header) on the canvas.
    void Draw(vcl::TCanvas& canvas) const;

private:
    TmkDayGrid& grid_;
    int minutesPerRow_ = 30;
};

class TmkDayGrid : public vcl::TDrawGrid {
public:
    explicit TmkDayGrid(vcl::TComponent* owner);
    ~TmkDayGrid() override;

    // ---- state set by the host
    remote::TCustomRemoteServer* RemoteServer() const { return remoteServer_; }
    void SetRemoteServer(remote::TCustomRemoteServer* server) { remoteServer_ = server; }
    TOperator& Operator() const { return *operator_; }
    void SetOperator(TOperator* op);
    std::string IdGlobalClinic, IdOperatorGlobalClinic, IdGlobalSpecial, IdGlobalClinicDoctor;
    int IdDoctor = 0;
    bool GlobalMode = false;
    rtl::TDateTime CurrentDate() const { return currentDate_; }
    void SetCurrentDate(rtl::TDateTime date);
    vcl::TLabel* DateLabel = nullptr;
    vcl::TLabel* DoctorNameLabel = nullptr;
    std::vector<std::string> DoctorsSQL;
    bool HideNonWorkingDoctors = true;
    vcl::TNotifyEvent OnDoctorHeaderClick;
    vcl::TImageList* Images = nullptr;
    int DoctorMarkImageIndex = -1;
    int NoteImageIndex() const { return noteImageIndex_; }
    void SetNoteImageIndex(int i) { noteImageIndex_ = i; }
    vcl::TButton* OpenCardButton = nullptr;
    vcl::TCustomForm* PrintForm = nullptr;
    Tfr_printWebForm* PrintWebForm = nullptr;

    int DayView() const { return dayView_; }
    void SetDayView(int view);
    int GridKind() const { return gridKind_; }
    void SetGridKind(int kind) { gridKind_ = kind; }
    bool ShowWorkTime() const { return showWorkTime_; }
    void SetShowWorkTime(bool v);
    bool ShowRecords() const { return showRecords_; }
    void SetShowRecords(bool v);
    bool ShowBaseClients() const { return showBaseClients_; }
    void SetShowBaseClients(bool v) { showBaseClients_ = v; }
    // new-record defaults
    bool CardMode() const { return cardMode_; }
    void SetCardMode(bool v) { cardMode_ = v; }
    const std::string& IdKart() const { return idKart_; }
    void SetIdKart(const std::string& v) { idKart_ = v; }
    const std::string& IdGlobalClinicKart() const { return idGlobalClinicKart_; }
    void SetIdGlobalClinicKart(const std::string& v) { idGlobalClinicKart_ = v; }
    bool _isWriteKartData = false;
    std::string _DataFIO, _DataPhone, _DataPet;
    bool _CanSendSMSToDoctor = false, _CanSendTelegramToDoctor = false, _CanSendSMSToClient = false;

    // ---- collections (owned; assigning copies the items)
    TUserTimeWorkCollection& UserTimeWorks() { return *userTimeWorks_; }
    TDoctors& Doctors() { return *doctors_; }
    TNonBaseClientRecords& NonBaseClientRecords() { return *records_; }
    // the reception journal of the shown period (loaded with one doctor's data, never drawn)
    TClientRecords& ClientRecords() { return *clientRecords_; }
    TNoteOfDays& NoteOfDays() { return *notes_; }

    TmkTimeBar& TimeBar() { return timeBar_; }
    const TmkTimeBar& TimeBar() const { return timeBar_; }
    int MinutesPerRow() const { return timeBar_.MinutesPerRow(); }
    // The minute of the day of the current time div MinutesPerRow.
    int TimeRow() const;
    bool PaintingEnabled() const { return painting_; }
    vcl::TPopupMenu& TimeMenu() { return *timeMenu_; }
    vcl::TPopupMenu& CellMenu() { return *cellMenu_; }
    vcl::TPopupMenu& HeaderMenu() { return *headerMenu_; }
    vcl::TPoint ActionPoint() const { return actionPoint_; }
    void SetActionPoint(vcl::TPoint p) { actionPoint_ = p; }
    const std::string& SelectedRecordCode() const { return selectedRecordCode_; }
    TmySQL_Work& Worker() { return *worker_; }
    // The messenger gateway's URL and key for the client's messages of the record panel (the host loads it).
    Tmknew_ConnectData& ConnectData() { return *connectData_; }
    TmkKarta& Karta() { return *karta_; }

    // ---- geometry
    // The day of a column: view 0 the Monday of CurrentDate's week + (col - 1) days, else CurrentDate.
    rtl::TDateTime ColumnDay(int col) const;
    rtl::TDateTime fn_GetDTBegin() const;
    rtl::TDateTime fn_GetDTEnd() const;
    // The time at a client point, the minute interpolated inside its row; 0 outside the cells.
    rtl::TDateTime ActionTime(vcl::TPoint p) const;
    // The doctor of the selected cell (views 0, 1 the first doctor; 2, 3 the doctor of column - 1).
    TDoctor* CurrentDoctor() const;

    // ---- menus
    void TimeMenuClick(vcl::TObject* item);
    void RecordMenuClick(vcl::TObject* item);
    void SetCellMenuFlag(bool value);

    // ---- loaders (TmkDayGridLoad.cpp)
    void prsys_RefreshData();
    void RefreshData();
    void LoadDoctorData();
    void LoadClientRecords();
    void LoadRecords();
    void LoadNoteOfDaysList();
    void LoadDoctorWeekRecords(int idDoctor, const std::string& clinic);
    void LoadAllDoctorsInDay();
    void LayoutDoctorsDay();
    void RelayoutForDate();
    void LoadDoctorsDay();
    std::string LoadDoctorName(int idDoctor, const std::string& clinic);
    std::string LoadClinicID();
    Tpanel_ProgressBar* ProgressPanel() const { return progress_; }
    // The number of batches the loaders sent since the last ResetBatchCount (benchmarks).
    int BatchCount() const { return batches_; }
    void ResetBatchCount() { batches_ = 0; }

    // ---- actions (TmkDayGridActions.cpp)
    void AddRecord();
    void ClickOnNonBaseClientRec(int action);
    void ClickOnNoteofDoctor(int action);
    void ClickOnWeekRaspisanieOfDoctor();
    void AddNote();
    void SetClientCame(const std::string& recordId);
    void SetClientNotCame(const std::string& recordId);
    void ConfirmRecord(const std::string& recordId);
    void LoadForm_From_dll_mktp(int mode, const std::string& card);
    void PrintDayRecords();
    void NotesChanged();
    // The change handler of a doctor look-up: its dataset's iddoctor (when not null) becomes the grid's
    // doctor, whose data is loaded and whose name DoctorNameLabel shows.
    void DoctorLookupChange(data::TDataSet* lookupData);
    void DoctorHeaderClick();
    // The record under the action point: the last in load order; nullptr when none.
    TNonBaseClientRecord* RecordAtActionPoint();

    // ---- input
    void MouseMove(vcl::TShiftState shift, int x, int y) override;
    void MouseUp(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) override;
    void KeyUp(int& key, vcl::TShiftState shift) override;
    void DblClick() override;
    void Resize() override;

protected:
    void PaintContent() override;
    void DrawCell(int col, int row, const vcl::TRect& rect, unsigned state) override;

private:
    friend class TmkTimeBar;
    void DrawHeader(vcl::TCanvas& c, int col, const vcl::TRect& rect);
    void DrawWeekStrip(vcl::TCanvas& c, const TDoctor& doctor, const vcl::TRect& strip);
    void DrawNoteBox(vcl::TCanvas& c, const vcl::TRect& r, const std::string& text);
    void DrawWorkTime(vcl::TCanvas& c, const TUserTimeWork& w);
    void DrawRecord(vcl::TCanvas& c, const TNonBaseClientRecord& r);
    // The block's column and its horizontal bounds; false when it lies outside the visible columns.
    bool BlockHorizontal(int dayColumn, int idDoctor, const std::string& clinic, bool isGlobal,
                         int leftIndent, int rightIndent, int& left, int& right) const;
    // The vertical class (1..6; 0 none) and bounds of a block from minute s to minute e.
    int BlockVertical(int s, int e, int& top, int& bottom) const;
    int MinuteY(int t) const;
    void SetupLayout();
    void BuildMenus();
    void SetRows();
    void LoadWorkTime(int idDoctor, const std::string& clinic, const std::string& start,
                      const std::string& end, bool splitAtMidnight, bool isGlobal, TDoctor* doctor);
    void AddRecordRows(TLoadRows& rows, int idDoctor, const std::string& prefix, bool fromRow,
                       bool withOperatorName, bool withClinic);
    void StatusChange(const std::string& recordId,
                      const std::function<void(TmkDayGrid&, const std::string&)>& operation);
    void ReloadAfterChange();
    // A temporary client dataset on the provider name: the batch's rows, or an exception.
    std::unique_ptr<TLoadRows> OpenRows(const std::string& provider, const std::string& batch);

    TmkTimeBar timeBar_;
    remote::TCustomRemoteServer* remoteServer_ = nullptr;
    std::unique_ptr<remote::TCustomRemoteServer> ownServer_;
    TOperator* operator_ = nullptr;
    TOperator* ownOperator_ = nullptr;
    rtl::TDateTime currentDate_;
    int dayView_ = 1, gridKind_ = 0, noteImageIndex_ = -1;
    bool showWorkTime_ = false, showRecords_ = false, showBaseClients_ = false;
    bool cardMode_ = false;
    std::string idKart_, idGlobalClinicKart_;
    bool painting_ = true;
    bool cellMenuFlag_ = false;
    bool barPending_ = false;
    vcl::TPoint actionPoint_, lastMouse_;
    std::string selectedRecordCode_;
    std::unique_ptr<TUserTimeWorkCollection> userTimeWorks_;
    std::unique_ptr<TDoctors> doctors_;
    std::unique_ptr<TNonBaseClientRecords> records_;
    std::unique_ptr<TClientRecords> clientRecords_;
    std::unique_ptr<TNoteOfDays> notes_;
    vcl::TPopupMenu* timeMenu_ = nullptr;
    vcl::TPopupMenu* cellMenu_ = nullptr;
    vcl::TPopupMenu* headerMenu_ = nullptr;
    TmySQL_Work* worker_ = nullptr;
    Tmknew_ConnectData* connectData_ = nullptr;
    TmkKarta* karta_ = nullptr;
    Tpanel_ProgressBar* progress_ = nullptr;
    int batches_ = 0;
};

} // namespace common
