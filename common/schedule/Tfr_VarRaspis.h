#pragma once
// Tfr_VarRaspis: the screen on which the reception records a client to a doctor. It hosts one day grid
// (grid kind 2, the listed doctors of one day) and around it the search header (doctor and speciality
// combos, "Работающие", "Поиск"), the pop-up calendar, the settings menu of the grid's three flags, the
// print menu (the by-doctor page, the old-format print), the service menu (the record lists, the call
// files of the IP telephony), the staff work schedule ("График работы", by the user's right) and the
// toolbar clock, which asks the schedule server behind DCRasp for its time every 20 s. The frame never
// opens DCRasp: a host that connected it gets a running clock, any other keeps "--:--"; every failure
// of the clock is silent.
//
// The host's calling order (the client card): create on a new form, replace the remote server, fill the
// operator, SetWriteKartData, the client setters, SetCardMode, InitDayGrid, Prepear_Load_DatasSafe, then
// show the form modally. The search batch is seven lines, each with a leading blank; a literal of the
// batch is written with its quotes doubled, an empty clinic or no tick gives NULL. The message
// permissions and the right read false on any failure.
//
// The staff work schedule frame belongs to the administration module: the frame creates it through
// StaffScheduleFactory() (StaffSchedule.h); without a factory the panel shows empty.

#include "common/foundation/FormPanel.h"
#include "rtl/DateTime.h"
#include "vcl/Forms.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace remote {
class TCustomRemoteServer;
class TDCOMConnection;
} // namespace remote
namespace vcl {
class TRzToolbar;
class TRzToolButton;
class TRzPanel;
class TRzLabel;
class TLabel;
class TButton;
class TRadioButton;
class TCheckBox;
class TComboBox;
class TImage;
class TImageList;
class TPopupMenu;
class TMenuItem;
class TTimer;
class TMonthCalendar;
class TOpenDialog;
class TPageControl;
class TTabSheet;
class TCustomForm;
} // namespace vcl

namespace common {

class TmySQL_Work;
class TOperator;
class TmkDayGrid;
class Tmks_CheckDBComboBox;
class Tmknew_ConnectData;
class TUserWebRaspis;
class Tfr_printWebForm;
class Tfr_grWork;
class Tmk_panelMangoFiles;
class Tmk_panelWebSee;

// The pop-up week of one doctor: one day grid in its content area and one hidden label, which is the
// first grid's doctor-name label.
class Tmk_DoctorWeekPanel : public TmkS_CustomFormPanel {
public:
    explicit Tmk_DoctorWeekPanel(vcl::TWinControl* owner);
    TmkDayGrid* Grid() const { return grid_; }
    vcl::TLabel* NameLabel() const { return nameLabel_; }
    // Frees the grid and makes a new one in the content area (without the label).
    void RenewGrid();

private:
    TmkDayGrid* grid_ = nullptr;
    vcl::TLabel* nameLabel_ = nullptr;
};

// The doctor chooser docked above the by-doctor page: "Укажите врача" and a combo of the doctors' names,
// DoctorIds their codes in the same order.
class Tfr_uprav_doctorsCheck : public vcl::TFrame {
public:
    explicit Tfr_uprav_doctorsCheck(vcl::TComponent* owner);
    ~Tfr_uprav_doctorsCheck() override;
    vcl::TLabel* Label1;
    vcl::TComboBox* ComboBox1;
    std::vector<int> DoctorIds;
    TmySQL_Work* SQLWork; // owned
    // The doctors not deleted, by name ("dcsdfgv12"); failures while filling are ignored.
    void LoadDoctors();
};

class Tfr_VarRaspis : public vcl::TFrame {
public:
    static constexpr const char* kStaffScheduleRight = "4473CA14-7785-4F32-AAEB-798FAFC5FFB6";
    static constexpr const char* kSchedServerName = "schedhost.coSchedHost";
    static constexpr const char* kSchedServerGuid = "{800814BD-283A-4CFD-A49D-E3277C06558A}";
    static constexpr std::uint32_t kClockInterval = 20000;
    static constexpr vcl::TColor kHeaderColor = static_cast<vcl::TColor>(15720659);   // $EFE0D3
    static constexpr vcl::TColor kCardHeaderColor = static_cast<vcl::TColor>(14811090); // $E1FFD2

    explicit Tfr_VarRaspis(vcl::TComponent* owner);
    ~Tfr_VarRaspis() override;

    // ---- members the hosts use
    remote::TCustomRemoteServer* RemoteServer() const { return remoteServer_; }
    void SetRemoteServer(remote::TCustomRemoteServer* server);
    remote::TDCOMConnection* DCRasp; // owned, closed unless a host opens it
    TOperator* Operator;             // owned
    TmySQL_Work* SQLWork;            // owned
    TmkDayGrid* DayGrid;             // owned by the central panel
    vcl::TLabel* Label2;             // the date label "dd.mm.yyyy"
    vcl::TMonthCalendar* RzCalendar1;
    vcl::TCustomForm* PrintForm = nullptr;        // the host's forms of the old-format print (not owned)
    Tfr_printWebForm* PrintWebForm = nullptr;
    Tmknew_ConnectData* ConnectData; // owned

    // ---- controls
    vcl::TRzToolbar* RzToolbar1;
    vcl::TRzToolButton* btnSettings;    // "Настройки"
    vcl::TRzToolButton* btnPrint;       // "Печать результата записи "
    vcl::TRzLabel* lbClock;             // "--:--"
    vcl::TRzToolButton* btnService;     // "Сервис"
    vcl::TRzToolButton* RzToolButton7;  // "График работы"
    vcl::TButton* btnOpenCard;          // hidden: the grid's open-card button
    vcl::TPopupMenu* pmSettings;
    vcl::TMenuItem* miShowWorkTime;     // "Учитывать время работы врачей при записи нового"
    vcl::TMenuItem* miBaseClients;      // "Клиенты по базе"
    vcl::TMenuItem* miShowRecords;      // "Показывать запись"
    vcl::TPopupMenu* pmPrint;
    vcl::TMenuItem* miByDoctor;         // "Показать по врачу"
    vcl::TMenuItem* miOldFormat;        // "Старый формат"
    vcl::TPopupMenu* pmService;
    vcl::TMenuItem* miRecordsOfPeriod;  // "Записи на прием в указанный период"
    vcl::TMenuItem* miRecordsHistory;   // "История записи"
    vcl::TMenuItem* miMangoNumbers;     // the numbers-file import
    vcl::TMenuItem* miMangoStatistics;  // the call-statistics import
    vcl::TMenuItem* miMangoFiles;       // "Данные IP телефонии Mango"
    vcl::TPageControl* PageControl1;
    vcl::TTabSheet* tsExpress;          // "Экспресс поиск"
    vcl::TRzPanel* pnHeader;
    vcl::TImage* imgDate;
    vcl::TRzLabel* lbCaption;           // the chosen doctor's description
    vcl::TRadioButton* rbDay;           // "День"
    vcl::TRadioButton* rbWeek;          // "Неделя", disabled
    vcl::TCheckBox* cbWorking;          // "Работающие"
    vcl::TButton* btnSearch;            // "Поиск"
    vcl::TRzPanel* pnGrid;
    vcl::TRzPanel* pnCalendar;          // "Календарь"
    vcl::TImage* imgCalendarCaption;
    vcl::TButton* btnCalendarClear;     // "Очистить"
    vcl::TButton* btnCalendarToday;     // "Сегодня"
    vcl::TImageList* ImageList1;
    vcl::TTimer* Timer1;
    vcl::TOpenDialog* OpenDialog1;
    Tmks_CheckDBComboBox* cbDoctors = nullptr;
    Tmks_CheckDBComboBox* cbSpecials = nullptr;
    TmkS_CustomFormPanel* pnPrintForm;  // "Печатная форма"
    TmkS_CustomFormPanel* pnView;       // "Просмотр"
    TUserWebRaspis* UserWebRaspis2;     // the page of "Просмотр"
    Tmk_DoctorWeekPanel* WeekPanel;
    Tmk_panelMangoFiles* MangoFilesPanel;
    Tmk_panelWebSee* WebSeePanel;
    TUserWebRaspis* UserWebRaspis1 = nullptr; // the by-doctor page, made on first use
    Tfr_uprav_doctorsCheck* DoctorsCheck = nullptr;

    // ---- state
    bool WriteKartData() const { return writeKartData_; }
    const std::string& ClientFio() const { return clientFio_; }
    const std::string& ClientPhone() const { return clientPhone_; }
    const std::string& PetInfo() const { return petInfo_; }
    const std::string& IdKart() const { return idKart_; }
    const std::string& IdGlobalClinicKart() const { return idGlobalClinicKart_; }
    bool CardMode() const { return cardMode_; }
    std::uint8_t ViewMode() const { return viewMode_; }
    bool CalendarVisible() const { return calendarVisible_; }
    bool CellMenuFlag() const { return cellMenuFlag_; }

    // ---- the host's setters
    void SetWriteKartData(bool v) { writeKartData_ = v; }
    void SetClientFio(const std::string& v) { clientFio_ = v; }
    void SetClientPhone(const std::string& v) { clientPhone_ = v; }
    void SetPetInfo(const std::string& v) { petInfo_ = v; }
    void SetIdKart(const std::string& v);
    void SetIdGlobalClinicKart(const std::string& v);
    void SetCardMode(bool v);
    // The reception's setter: a changed value goes to the grid's SetCellMenuFlag (errors ignored).
    void SetCellMenuFlag(bool v);
    void SetViewMode(std::uint8_t mode);
    void SetCalendarVisible(bool v);
    void ToggleCalendar();
    // A settings item: its tick turned over and passed to the grid's flag, the grid repainted.
    void ToggleSetting(vcl::TMenuItem* item);

    // ---- operations
    void InitDayGrid();
    void Prepear_Load_Datas();
    void Prepear_Load_DatasSafe();
    void LoadMessengerConnectData();
    void LoadDoctorItems();
    void LoadSpecialityItems();
    void CreateFilterCombos();
    std::vector<std::string> BuildDoctorListSQL();
    void RunSearch();
    bool CanSendSMSToDoctor();
    bool CanSendTelegramToDoctor();
    bool CanSendSMSToClient();
    bool HasObjectRight(const std::string& objectId);
    void ShowDoctorWeek(vcl::TObject* sender = nullptr);
    void ShowByDoctorPage();
    void DoctorCheckChanged();
    void PrintOldFormat();
    void ShowRecordsOfPeriod();
    void ShowOperatorsHistory();
    void ShowStaffSchedule();
    void ShowMangoFiles();
    void ImportMangoNumbers();
    void ImportMangoStatistics();
    void CalendarDayClick(rtl::TDateTime day);
    void CalendarKeyUp();
    void WorkingClick();

    // ---- handlers
    void RzToolButton7Click(vcl::TObject* sender);
    void Timer1Timer(vcl::TObject* sender);
    void OpenCardClick(vcl::TObject* sender);

    TmkS_CustomFormPanel* StaffPanel() const { return staffPanel_; }
    Tfr_grWork* StaffFrame() const { return staffFrame_; }
    TmkS_CustomFormPanel* RecordsPanel() const { return recordsPanel_; }
    TmkS_CustomFormPanel* HistoryPanel() const { return historyPanel_; }

protected:
    void Notification(vcl::TComponent* component, vcl::TOperation operation) override;

private:
    // A panel the frame makes on its host: freed with the frame, forgotten when the host frees it first.
    template <class T> T* HostPanel(T*& slot, T* panel);
    struct HostPanelSlot {
        std::function<vcl::TComponent*()> get;
        std::function<void()> clear;
    };
    std::vector<HostPanelSlot> hostPanels_;
    bool ReadPermission(const std::string& variable, const std::string& parameter, const std::string& dataSet);
    void LoadComboItems(Tmks_CheckDBComboBox& combo, const std::string& batch, const std::string& dataSet,
                        const std::string& keyField, const std::string& textField);
    // The web page of an import: the "Просмотр" panel with the page of the stored file's key.
    void ImportMango(bool statistics);
    // A record list in a panel of the host (made on first use, 1200 x 600), shown modally over the frame
    // and loaded.
    template <class List>
    void ShowListPanel(TmkS_CustomFormPanel*& slot, const std::string& name, const std::string& caption);
    vcl::TWinControl* OwnerForm();

    std::unique_ptr<remote::TCustomRemoteServer> ownServer_;
    remote::TCustomRemoteServer* remoteServer_ = nullptr;
    bool writeKartData_ = false, cardMode_ = false, calendarVisible_ = false, cellMenuFlag_ = false;
    std::string clientFio_, clientPhone_, petInfo_, idKart_, idGlobalClinicKart_;
    std::uint8_t viewMode_ = 0;
    TmkS_CustomFormPanel* staffPanel_ = nullptr;
    Tfr_grWork* staffFrame_ = nullptr;
    TmkS_CustomFormPanel* recordsPanel_ = nullptr;
    TmkS_CustomFormPanel* historyPanel_ = nullptr;
};

} // namespace common
