#pragma once
// Tfr_uslugInDocum: the page "Услуги и материалы" of a visit document (Tfr_uslugInDocum.vfm). The
// services of the document with their prices, discounts, responsible person and bill, and below them the
// materials and outside services the services carry. The host sets the connection, the document row
// (a data source over the document's header dataset), the login, the clinic and the bills frame's
// refresh button, then calls LoadClientServices, LoadAllMaterials, GetUserIdByLogin and ApplyRights.
//
// Rights are checked with the user's group (the server's GetUserGroup of the login), never with the
// user row's id; a menu parameter that cannot be read counts as off. Every text goes into a batch as a
// quoted literal; keys and numbers as plain literals.

#include "rtl/Currency.h"
#include "vcl/Forms.h"

#include <functional>
#include <string>
#include <vector>

namespace data {
class TClientDataSet;
class TDataSource;
class TField;
} // namespace data
namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TImageList;
class TDBGridEh;
class TColumnEh;
class TRzToolButton;
class TRzPanel;
class TStatusBar;
class TPopupMenu;
class TMenuItem;
class TControl;
template <class Form> class TMethodTable;
} // namespace vcl
namespace common {
class TmySQL_Work;
}

namespace clientcards {

class Tfr_EditServDataNew;
class Tfrm_smallList;
class TmkUDSPanel;

class Tfr_uslugInDocum : public vcl::TFrame {
public:
    explicit Tfr_uslugInDocum(vcl::TComponent* owner);
    ~Tfr_uslugInDocum() override;

    // ---- designed components
    vcl::TDBGridEh* DBGridEh1;         // services
    vcl::TDBGridEh* DBGridEh2;         // materials
    vcl::TRzToolButton* RzToolButton2; // refresh, "Обновить таблицу"
    vcl::TRzToolButton* btnAdd;
    vcl::TRzToolButton* btnEdit;
    vcl::TRzToolButton* btnDelete;
    vcl::TRzToolButton* btnUDS;
    vcl::TRzToolButton* btnSkidka;
    vcl::TRzToolButton* btnBill;
    vcl::TRzToolButton* btnCopyFrom;
    vcl::TRzToolButton* rzCalcBalance; // hidden "Calc": the client card binds its click
    vcl::TRzToolButton* btnWriteOff;
    vcl::TStatusBar* StatusBar1;
    vcl::TRzPanel* pnlEditor; // "Редактор"
    vcl::TPopupMenu* pmServices;
    vcl::TMenuItem* miReturn;
    vcl::TPopupMenu* pmMaterials;
    data::TClientDataSet* clClientServices;
    data::TClientDataSet* clAllMaterials;
    Tfr_EditServDataNew* EditServData; // the in-place editor inside pnlEditor

    // ---- what the host sets
    void SetRemoteServer(remote::TCustomRemoteServer* server);
    remote::TCustomRemoteServer* RemoteServer() const { return server_; }
    void SetDocumentSource(data::TDataSource* source) { document_ = source; }
    std::string Login;
    std::string IdGlobalClinic;                  // the host's clinic (the document's)
    int UserId = 0;                              // what GetUserIdByLogin gave the host
    vcl::TControl* BillsRefreshButton = nullptr; // "Обновить таблицу" of the document's bills frame

    // ---- what the frame keeps
    const std::string& ClientId() const { return clientId_; }
    const std::string& DocumCode() const { return documCode_; }
    common::TmySQL_Work& Worker() { return *worker_; }

    // ---- loads
    void LoadClientServices();
    void LoadAllMaterials();
    void RefreshData();
    int GetUserIdByLogin(const std::string& login);
    int GetDoctorIdByLogin(const std::string& login);
    // The server's CheckButGroup with the user's group; an exception passes to the caller.
    bool CheckRight(const std::string& guid);
    void ApplyRights();
    // The value of a menu parameter as a switch: "1" or "true" on; anything else, or no value, off.
    bool GetMenuParamBool(const std::string& guid);

    // ---- checks
    bool CountServicesToPay();
    bool HasBillInDocument();  // true when it cannot be read
    bool IsPassedThroughUDS(); // false when it cannot be read
    bool CanOperateService();  // false when it cannot be read
    // The bill menu's groups "Товарный чек" and "через ККМ" as the last load read their parameters.
    bool ReceiptGroupVisible() const { return receiptGroupVisible_; }
    bool KkmGroupVisible() const { return kkmGroupVisible_; }

    // ---- commands
    void AddService();
    void PickerGridKeyUp(vcl::TObject* Sender, int& Key, vcl::TShiftState Shift);
    void EditService();
    void DeleteService();
    void CopyFromBill();
    void ShowInlineEditor(const std::string& fieldName);
    void InlineEditorSave(vcl::TObject* Sender);
    void InlineEditorCancel(vcl::TObject* Sender);
    // The services grid's keys (Insert, F2, Shift+Enter, Delete, F3).
    void ServicesKey(int key, vcl::TShiftState shift);
    // The materials grid's double click on a column.
    void MaterialsDoubleClick(const std::string& fieldName);
    void ClearFreeMaterials();

    // The picker of AddService while it is open (tests drive it).
    Tfrm_smallList* Picker() const { return picker_; }

    // ---- the grids' painting
    // The mark and background of a services cell of the current row (image index -1: no mark).
    void ServicesCellParams(vcl::TColumnEh& column, int& imageIndex, vcl::TColor& background, bool oddRow);
    void MaterialsCellParams(vcl::TColumnEh& column, int& imageIndex, vcl::TColor& background);
    // The pictures of the marks (plain coloured squares), by the image index the cell parameters give:
    // services bill, UDS, materials, outside services, no overall discount, register group, status;
    // materials therapy, nothing written off, part written off, outside service. A mark column's cell is
    // its background with its mark; the other cells are drawn as the grid draws them.
    vcl::TImageList* ServiceMarks = nullptr;
    vcl::TImageList* MaterialMarks = nullptr;

    // ---- designed events
    void RzToolButton2Click(vcl::TObject* Sender);
    void btnAddClick(vcl::TObject* Sender);
    void btnEditClick(vcl::TObject* Sender);
    void btnDeleteClick(vcl::TObject* Sender);
    void btnCopyFromClick(vcl::TObject* Sender);
    void btnWriteOffClick(vcl::TObject* Sender);
    void DBGridEh1DblClick(vcl::TObject* Sender);
    void DBGridEh1KeyUp(vcl::TObject* Sender, int& Key, vcl::TShiftState Shift);
    void DBGridEh1MouseUp(vcl::TObject* Sender, vcl::TMouseButton Button, vcl::TShiftState Shift, int X,
                          int Y);
    void DBGridEh2DblClick(vcl::TObject* Sender);
    void miReturnClick(vcl::TObject* Sender);
    void miClearClick(vcl::TObject* Sender);

    // ---- bill making (Tfr_uslugInDocumBills.cpp)
    vcl::TPopupMenu* pmBill; // the drop-down of "Выставить счет"
    vcl::TMenuItem *N23, *N6, *N21, *NSepKkm, *N5, *N4, *NSepReceipt, *N9, *N10;
    bool IsDailyReportCheckOff();
    bool IsDailyReportOpen();
    bool IsUDSUsed();
    bool HasServicesForUDS();
    bool CanMakeBillWithoutUDS();
    bool CheckUDSBeforeBill();
    // The workstation's "Kassa" is not 0 (no key: no register; a key without the value raises).
    bool IsRegisterWorkstation();
    void MakeBillWithPay(int kind);
    void MakeBillWithDocumentDate();
    void MakeSummaryBillPart();
    void RecalcClientRest();
    // The document's materials written off from the workstation's stock ("ARMAUTOSTOCK"), or from the
    // stock chosen when it is 0; not caught.
    void WriteOffMaterials();
    // Whether a bill command runs (the menu is disabled meanwhile and a second command is ignored).
    bool BillCommandRunning() const { return billBusy_; }
    void N23Click(vcl::TObject* Sender);
    void N6Click(vcl::TObject* Sender);
    void N21Click(vcl::TObject* Sender);
    void N5Click(vcl::TObject* Sender);
    void N4Click(vcl::TObject* Sender);
    void N9Click(vcl::TObject* Sender);
    void N10Click(vcl::TObject* Sender);
    // ---- the register receipt of the free lines (Tfr_uslugInDocumKkm.cpp), kind 0 cash, 1 card: with a
    // default register of the card one receipt frame per register the lines are bound to, shown in turn;
    // without one the register chooser (a single register is taken unshown) and one frame of all lines.
    void PrintCheckWithPayment(int kind);
    // The card's default register ("" when none).
    std::string DefaultRegister();
    // The registers of the document's lines without a bill, in the order of their first line.
    std::vector<std::string> RegistersOfDocument();
    // The register chosen in Tfr_ListKKMKvos ("" when cancelled or none).
    std::string ChooseRegister();
    // Sets up the receipt frame of one register on a new form owned by the tab and shows it modally;
    // byRegister: only the lines bound to that register.
    void ShowCheckFrame(const std::string& idkkm, int kind, bool byRegister);
    // ---- discounts (Tfr_uslugInDocumDiscounts.cpp)
    vcl::TPopupMenu* pmSkidka; // the drop-down of "Скидка"
    vcl::TMenuItem *N15, *N17, *N13, *N12;
    void FitDiscountToServiceSum();
    void FitDiscountToBillSum();
    void SetDiscountOnWorks();
    void SetDiscountOnAll();
    void N15Click(vcl::TObject* Sender);
    void N17Click(vcl::TObject* Sender);
    void N13Click(vcl::TObject* Sender);
    void N12Click(vcl::TObject* Sender);
    // A typed sum as a number literal rounded half away from zero to kopecks ("1000.00"); a typed
    // percentage with "," read as "." ("5.5000"). EConvertError for text that is no number.
    static std::string MoneyLiteral(const std::string& typed);
    static std::string PercentLiteral(const std::string& typed);

    // ---- loyalty points (Tfr_uslugInDocumLoyalty.cpp)
    vcl::TPopupMenu* pmUDS; // the drop-down of "Бонусы UDS"
    vcl::TMenuItem *N18, *N19;
    TmkUDSPanel* UDSPanel; // hidden until "Применить"
    void N18Click(vcl::TObject* Sender); // "Применить"
    void N19Click(vcl::TObject* Sender); // "Вернуть"
    bool UDSCardEntered() const { return udsCard_; }
    bool UDSWriteOffAllowed() const { return udsWriteOff_; }
    void SetUDSCardEntered(bool entered);
    void SetUDSWriteOffState(bool allowed);
    void RefreshUDSWriteOffState();
    bool CanWriteOffUDSPoints();
    rtl::Currency GetUDSBillTotal();
    rtl::Currency GetNonUDSBillTotal();
    std::string GetClientPhone();
    // The loyalty command run when the loyalty gate refuses a bill: "Применить".
    std::function<void()> OnApplyUDS;

private:
    static const vcl::TMethodTable<Tfr_uslugInDocum>& Methods();
    // A field of the document row (null field when there is no row or no such field).
    std::string DocText(const char* field) const;
    bool DocFieldNull(const char* field) const;
    // The field as a quoted literal, NULL for a null field (a row still being inserted has none).
    std::string DocLiteral(const char* field) const;
    bool DocInserting() const;
    std::string LineText(const char* field) const;
    bool LineNull(const char* field) const;
    // A boolean of the first column of a batch; fallback when it cannot be read.
    bool ReadBool(const std::string& batch, const std::string& name, bool fallback, bool showErrors);
    void ShowRefusal(const std::string& text, bool error = false);

    common::TmySQL_Work* worker_;
    remote::TCustomRemoteServer* server_ = nullptr;
    data::TDataSource* document_ = nullptr;
    std::string clientId_;
    std::string documCode_;
    int userGroup_ = 0;
    bool groupRead_ = false;
    // Runs one bill command: none while another runs; the menu is disabled until it ends.
    void RunBillCommand(const std::function<void()>& command);
    bool DailyReportCondition() { return IsDailyReportCheckOff() || IsDailyReportOpen(); }
    void PressBalanceHook();
    void PressBillsRefresh();
    bool DiscountGuards();
    // The client's SMS number (sms) or e-mail for the receipt's buyer contact.
    std::string ClientContact(bool sms);
    std::string ClientDiscountPercent();
    bool billBusy_ = false;
    int filial_ = 0; // the current clinic's number, taken when a bill is made
    bool receiptGroupVisible_ = false;
    bool kkmGroupVisible_ = false;
    Tfrm_smallList* picker_ = nullptr;
    bool udsCard_ = false;
    bool udsWriteOff_ = false;
    // The money of the first column of a batch; 0 with the error shown (prefixed) when it cannot be read.
    rtl::Currency ReadMoney(const std::string& batch, const std::string& errorPrefix);
};

} // namespace clientcards
