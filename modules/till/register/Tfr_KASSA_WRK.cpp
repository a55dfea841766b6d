// The register work frame: its start, the cashier, the active session and its operations, the rights of
// the cash buttons, the two message windows, and what the action files share (Tfr_KASSA_WRK.h).

#include "modules/till/register/Tfr_KASSA_WRK.h"

#include "modules/till/register/TillData.h"

#include "common/foundation/TmySQL_Work.h"
#include "common/frames/MarkSquares.h"
#include "common/kassa/ReceiptJournal.h"
#include "common/kassa/TAtolKassa.h"

#include "com/Dispatch.h"
#include "data/TClientDataSet.h"
#include "os/Paths.h"
#include "remote/Connections.h"
#include "rtl/Encoding.h"
#include "rtl/Exception.h"
#include "rtl/Strings.h"
#include "vcl/DBGridEh.h"
#include "vcl/DataComponents.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Grids.h"
#include "vcl/ImgList.h"
#include "vcl/VendorClasses.h"

#include <array>
#include <filesystem>
#include <fstream>

namespace till {

using common::TmySQL_Work;

namespace {

// The path is written for Windows and never opened as it stands: LogGivenUp passes it through
// os::MapPath, then creates the folder and appends to the file.
constexpr const char* kLogFile = "c:\\corvalt\\logs\\till.log";

std::string Clock() {
    return rtl::FormatDateTime("hh:nn:ss", rtl::Now());
}

} // namespace

// Pairs the handler names with the member functions for ReadFormFile, which gets this table
// together with the form file. A name must be spelled here as in the form; the static table is
// built once and shared by all frames of the class.
const vcl::TMethodTable<Tfr_KASSA_WRK>& Tfr_KASSA_WRK::Methods() {
    static const vcl::TMethodTable<Tfr_KASSA_WRK> table{
        {"tbOpenSmenaClick", &Tfr_KASSA_WRK::tbOpenSmenaClick},
        {"tbXReportClick", &Tfr_KASSA_WRK::tbXReportClick},
        {"tbZReportClick", &Tfr_KASSA_WRK::tbZReportClick},
        {"btnCAshINputClick", &Tfr_KASSA_WRK::btnCAshINputClick},
        {"btnCAshOutputClick", &Tfr_KASSA_WRK::btnCAshOutputClick},
        {"RzToolButton1Click", &Tfr_KASSA_WRK::RzToolButton1Click},
        {"RzToolButton7Click", &Tfr_KASSA_WRK::RzToolButton7Click},
        {"cxElectronCheckClick", &Tfr_KASSA_WRK::cxElectronCheckClick},
        {"btnCorrectionIncomeClick", &Tfr_KASSA_WRK::btnCorrectionIncomeClick},
        {"btnCorrectionExpenseClick", &Tfr_KASSA_WRK::btnCorrectionExpenseClick},
        {"btnFNLinkStateClick", &Tfr_KASSA_WRK::btnFNLinkStateClick},
        {"btnUnsentDocumentsClick", &Tfr_KASSA_WRK::btnUnsentDocumentsClick},
        {"btnRegistrationDataClick", &Tfr_KASSA_WRK::btnRegistrationDataClick},
    };
    return table;
}

// Until SetServer is called the frame works through its own connection. ownServer_ is declared
// before server_ in the class, so it already exists when server_ takes its address.
Tfr_KASSA_WRK::Tfr_KASSA_WRK(vcl::TComponent* owner)
    : vcl::TFrame(owner), ownServer_(std::make_unique<remote::TDCOMConnection>()), server_(ownServer_.get()) {
    vcl::ReadFormFile(*this, "Tfr_KASSA_WRK.vfm", Methods());
    using vcl::FindAs;
    RzToolbar1 = FindAs<vcl::TRzToolbar>(*this, "RzToolbar1");
    tbOpenSmena = FindAs<vcl::TRzToolButton>(*this, "tbOpenSmena");
    tbXReport = FindAs<vcl::TRzToolButton>(*this, "tbXReport");
    tbZReport = FindAs<vcl::TRzToolButton>(*this, "tbZReport");
    btnCAshINput = FindAs<vcl::TRzToolButton>(*this, "btnCAshINput");
    btnCAshOutput = FindAs<vcl::TRzToolButton>(*this, "btnCAshOutput");
    RzToolButton1 = FindAs<vcl::TRzToolButton>(*this, "RzToolButton1");
    RzToolButton7 = FindAs<vcl::TRzToolButton>(*this, "RzToolButton7");
    rzKKmPanelName = FindAs<vcl::TRzPanel>(*this, "rzKKmPanelName");
    rzKKMNomLab = FindAs<vcl::TRzLabel>(*this, "rzKKMNomLab");
    RzPanel1 = FindAs<vcl::TRzPanel>(*this, "RzPanel1");
    IM1 = FindAs<vcl::TImage>(*this, "IM1");
    Label5 = FindAs<vcl::TRzLabel>(*this, "Label5");
    rzOperatorKKM = FindAs<vcl::TRzLabel>(*this, "rzOperatorKKM");
    checkSvodInfoKKM = FindAs<vcl::TcxCheckBox>(*this, "checkSvodInfoKKM");
    cxElectronCheck = FindAs<vcl::TcxCheckBox>(*this, "cxElectronCheck");
    RzPanel2 = FindAs<vcl::TRzPanel>(*this, "RzPanel2");
    Label4 = FindAs<vcl::TRzLabel>(*this, "Label4");
    lbSostCheka = FindAs<vcl::TRzLabel>(*this, "lbSostCheka");
    Label1 = FindAs<vcl::TRzLabel>(*this, "Label1");
    RzPageControl1 = FindAs<vcl::TRzPageControl>(*this, "RzPageControl1");
    SG1 = FindAs<vcl::TStringGrid>(*this, "SG1");
    btnCorrectionIncome = FindAs<vcl::TRzToolButton>(*this, "btnCorrectionIncome");
    btnCorrectionExpense = FindAs<vcl::TRzToolButton>(*this, "btnCorrectionExpense");
    DBGridEh1 = FindAs<vcl::TDBGridEh>(*this, "DBGridEh1");
    btnFNLinkState = FindAs<vcl::TRzToolButton>(*this, "btnFNLinkState");
    btnUnsentDocuments = FindAs<vcl::TRzToolButton>(*this, "btnUnsentDocuments");
    btnRegistrationData = FindAs<vcl::TRzToolButton>(*this, "btnRegistrationData");
    RzMemo1 = FindAs<vcl::TRzMemo>(*this, "RzMemo1");
    rzMessagesWin = FindAs<vcl::TRzMemo>(*this, "rzMessagesWin");
    IML1 = FindAs<vcl::TImageList>(*this, "IML1");
    ImageList3 = FindAs<vcl::TImageList>(*this, "ImageList3");
    // A pointer to the dataset inside the designed component; the frame does not own it and must
    // not delete it.
    clCurCashInSession = &FindAs<vcl::TClientDataSetComponent>(*this, "clCurCashInSession")->DataSet();
    SetAlign(vcl::alClient);
    // the shift pictures (0 closed or expired, 1 open) and the operations' kinds (1 in, 2 out)
    const std::array<vcl::TColor, 2> shift{vcl::clRed, vcl::clLime};
    common::AddMarkSquares(*IML1, shift);
    const std::array<vcl::TColor, 2> kinds{vcl::clGreen, vcl::clMaroon};
    common::AddMarkSquares(*ImageList3, kinds);
    // The keys stand in the same order as the squares added above: an operation of kind "1" goes
    // with the green one, "2" with the maroon one.
    if (DBGridEh1->ColumnCount() > 0) {
        DBGridEh1->Columns(0).SetImageList(ImageList3);
        DBGridEh1->Columns(0).KeyList() = {"1", "2"};
    }
    // Made only after the components are found, because its errors and versions go straight to the
    // two message windows. It must also precede SetElectronicReceipt, which writes into it, and
    // each DriverVersion test below that is meant to see the driver.
    kassa_ = std::make_unique<common::TAtolKassa>(nullptr);
    if (kassa_->_ErrorCounts() > 0) AddMessage(kassa_->fn_GetErrorMessages());
    AddInfoLine("Создали объект TAtolKassa");
    AddInfoLine("Версия объекта ккм: " + std::to_string(DriverVersion()));
    AddInfoLine("Версия драйвера: " + kassa_->_DriverVersion());
    SetElectronicReceipt(true);
    work_ = std::make_unique<TmySQL_Work>(nullptr);
    // Each register command starts as allowed. ApplyCommands touches only the buttons in this map,
    // so a new action button has to be listed here to be disabled while an action runs.
    for (auto* button : {tbOpenSmena, tbXReport, tbZReport, btnCAshINput, btnCAshOutput, RzToolButton1, RzToolButton7,
                         btnCorrectionIncome, btnCorrectionExpense, btnFNLinkState, btnUnsentDocuments,
                         btnRegistrationData})
        commands_[button] = true;
    // the correction receipts and "Дополнительно" speak driver 8's interface only
    if (DriverVersion() != 8)
        for (auto* button : {btnCorrectionIncome, btnCorrectionExpense, btnFNLinkState, btnUnsentDocuments,
                             btnRegistrationData})
            commands_[button] = false;
    ApplyCommands();
    SetupSummaryGrid();
}

// The dataset is closed and the two objects that were handed server_ are dropped while ownServer_
// is still alive, since members are destroyed only after this body has ended.
Tfr_KASSA_WRK::~Tfr_KASSA_WRK() {
    clCurCashInSession->Close();
    kassa_.reset();
    work_.reset();
    server_ = nullptr;
}

// A null server brings the frame back to its own connection. The frame's work object and the
// register object's one are switched together, so both reach the same database; nothing is
// reloaded here.
void Tfr_KASSA_WRK::SetServer(remote::TCustomRemoteServer* server) {
    server_ = server ? server : ownServer_.get();
    work_->SetRemoteServer(server_);
    kassa_->SqlWork().SetRemoteServer(server_);
}

// The callers in this file compare with 8 only, so 0 (no driver object) follows the same branch as
// driver 10.
int Tfr_KASSA_WRK::DriverVersion() const {
    return kassa_ && kassa_->KKMObj() ? kassa_->_DriverNumber : 0;
}

void Tfr_KASSA_WRK::SetSalePayments(rtl::Currency v) {
    if (v != salePayments_) salePayments_ = v;
}
void Tfr_KASSA_WRK::SetSaleReturnPayments(rtl::Currency v) {
    if (v != saleReturnPayments_) saleReturnPayments_ = v;
}
void Tfr_KASSA_WRK::SetCashIn(rtl::Currency v) {
    if (v != cashIn_) cashIn_ = v;
}
void Tfr_KASSA_WRK::SetCashOut(rtl::Currency v) {
    if (v != cashOut_) cashOut_ = v;
}

// ---------------------------------------------------------------- start

void Tfr_KASSA_WRK::StartWork() {
    // RegisterId, Login and UserGroup must be filled before the start: the cashier query, the
    // settings and the button rights are all asked with them.
    LoadKassirNameAndINN();
    rzOperatorKKM->SetCaption(CashierName + "(ИНН: " + CashierInn + ")");
    std::string settings;
    // A failed read does not end the start: the reason goes to the message window and the later
    // steps go on with empty settings.
    try {
        work_->SetRemoteServer(server_);
        settings = work_->LoadKkmSettings(RegisterId);
    } catch (const std::exception& e) {
        AddMessage(std::string("->") + e.what());
        settings.clear();
    }
    // the settings text may carry the register's address and passwords: only the register is named
    AddMessage("Строка настройки: " + (RegisterName.empty() ? RegisterId : RegisterName));
    // The first question to driver 8 also serves as a test that it answers. If it raises, the
    // start ends here: no settings are applied, no state is checked, no operations are loaded and
    // no pending records are offered.
    if (DriverVersion() == 8) {
        try {
            AddMessage("Число логических устройств : " + Get8("DeviceCount").AsString());
        } catch (const std::exception& e) {
            AddMessage(e.what());
            return;
        }
    }
    // Unlike the test above, a failure here is shown and the start goes on to the state check.
    try {
        kassa_->ApplyDeviceSettings(settings);
        AddInfoLine("Загрузили параметры ККМ из базы...");
    } catch (const std::exception& e) {
        AddInfoLine(std::string("Не могу считать настройки ;") + e.what());
        vcl::ShowMessage(e.what());
    }
    AddInfoLine("Проверка состояния ККМ ...");
    // Run as an action, so the commands are disabled during the check and its failure ends in an
    // error box instead of stopping the rest of the start.
    RunAction([this] {
        if (DriverVersion() == 8)
            CheckSostKassa_8Ver();
        else
            CheckSostKassa_10Ver();
    });
    LoadCashMoove();
    // A right decides whether the button is visible, not whether it is enabled. SetCommand and
    // ApplyCommands change only the enabled state, so they cannot bring back a button hidden here.
    btnCAshINput->SetVisible(CheckButtonRight(kCashInRight));
    btnCAshOutput->SetVisible(CheckButtonRight(kCashOutRight));
    // Comes last, when the server is set and the operations are already shown; it reloads them
    // itself if there was anything to offer.
    OfferPendingRecords();
}

void Tfr_KASSA_WRK::CheckState() {
    if (DriverVersion() == 8) {
        AddMessage("Запуск CheckSostKassa_8Ver()");
        CheckSostKassa_8Ver();
    } else {
        AddMessage("Запуск CheckSostKassa_10Ver()");
        CheckSostKassa_10Ver();
    }
}

void Tfr_KASSA_WRK::RzToolButton1Click(vcl::TObject*) {
    RunAction([this] { CheckState(); });
}

// Asks the database for the cashier by register and login. When the query gives no row,
// CashierName and CashierInn keep the values they had.
void Tfr_KASSA_WRK::LoadKassirNameAndINN() {
    TmySQL_Work work(nullptr);
    work.SetRemoteServer(server_);
    data::TClientDataSet ds;
    work.OpenQuery(TmySQL_Work::Lines({"declare @idkkm uniqueidentifier;", "declare @uLogin nvarchar(50);",
                                       "declare @idglobal_Clinic uniqueidentifier;",
                                       "set @idkkm=" + TmySQL_Work::Quoted(RegisterId),
                                       "set @uLogin=" + TmySQL_Work::Quoted(Login) + ";",
                                       "set @idglobal_Clinic=dbo.getClinicID(); ",
                                       "exec dbo.prsys_kkm_getKassirNameAndINN @idglobal_Clinic,@idkkm, @uLogin;"}),
                   "clSeeDwsaqxs", ds);
    if (work.ErrorCount() > 0) work.ShowErrors();
    if (!ds.Active() || ds.IsEmpty()) return;
    CashierName = ds.FieldByName("kkm_user_name").AsString();
    CashierInn = ds.FieldByName("kkm_user_inn").AsString();
}

// The server returns its answer through the by-reference variant. The right is granted only by an
// explicit true: an empty or null answer, or a failed call, counts as a refusal.
bool Tfr_KASSA_WRK::CheckButtonRight(const std::string& buttonId) {
    try {
        rtl::Variant allowed;
        server_->AppServer()->Call("CheckButGroup", {UserGroup, buttonId, true, com::ByRef(allowed)});
        return !allowed.IsEmpty() && !allowed.IsNull() && allowed.AsBoolean();
    } catch (const std::exception& e) {
        AddMessage(e.what());
        return false;
    }
}

// Without the registry value the default 0 applies, and the register counts as one made by ATOL.
bool Tfr_KASSA_WRK::IsNotAtolRegister() {
    return MainRegistryInt("KKMLeft", 0) == 1;
}

void Tfr_KASSA_WRK::SetKKMNumber(const std::string& number) {
    RegisterNumber = number;
    rzKKMNomLab->SetCaption(number);
}

// Keeps three copies of the choice equal: the frame's field, the check box and the register
// object. The field is set before the check box, so if that change fires the click handler, the
// handler finds no difference and does not call back here.
void Tfr_KASSA_WRK::SetElectronicReceipt(bool on) {
    ElectronicReceipt = on;
    cxElectronCheck->SetChecked(on);
    kassa_->_isElectronic = on;
}

void Tfr_KASSA_WRK::cxElectronCheckClick(vcl::TObject*) {
    if (cxElectronCheck->Checked() != ElectronicReceipt) SetElectronicReceipt(cxElectronCheck->Checked());
}

// New lines go in at the top, so the latest is read first, as in "14:05:09 >>> text". AddInfoLine
// does the same for the other window with "->".
void Tfr_KASSA_WRK::AddMessage(const std::string& text) {
    rzMessagesWin->Lines().Insert(0, Clock() + " >>> " + text);
}

void Tfr_KASSA_WRK::AddInfoLine(const std::string& text) {
    RzMemo1->Lines().Insert(0, Clock() + " -> " + text);
}

// ---------------------------------------------------------------- the active session

std::string Tfr_KASSA_WRK::GetCurrentActiveSessionID() {
    // Leaves the id in two forms. For an id A1, SessionId becomes A1 without quotes and the result
    // is 'A1', ready to be put into SQL; with no active session both are the bare word NULL.
    data::TClientDataSet ds;
    OpenThrough(server_, "clrftook",
                TmySQL_Work::Lines({"declare @idclin uniqueidentifier;", "set @idclin=dbo.getclinicID()",
                                    "select dbo.fn_getActiveKKMSession(" + TmySQL_Work::Quoted(RegisterNumber) +
                                        ", @idclin)"}),
                ds);
    if (ds.IsEmpty() || ds.Fields()[0].IsNull()) {
        SessionId = "NULL";
        return "NULL";
    }
    SessionId = ds.Fields()[0].AsString();
    return "'" + SessionId + "'";
}

void Tfr_KASSA_WRK::LoadCashMoove() {
    // Called for its effect on SessionId; the quoted result is not needed, since the query below
    // quotes the id itself.
    GetCurrentActiveSessionID();
    if (SessionId == "NULL" || SessionId.empty()) {
        AddMessage("Код сессии пустой или не указан NULL. Закройте смену и откройте заново.");
        // Closing the dataset removes the rows of an earlier session, which would otherwise stay
        // in the grid as if they were current.
        clCurCashInSession->Close();
        DBGridEh1->SetEnabled(false);
        return;
    }
    DBGridEh1->SetEnabled(true);
    OpenThrough(server_, "clCurCashInSession",
                "select * from VV_AA_KKMCASH WHERE idsession=" + TmySQL_Work::Quoted(SessionId) + " order by ncash desc",
                *clCurCashInSession);
}

// ---------------------------------------------------------------- actions

void Tfr_KASSA_WRK::RunAction(const std::function<void()>& action) {
    // The disabled buttons stop a second press, but this test also covers calls that come from no
    // button, such as the check in StartWork. The refused action is dropped, not queued.
    if (busy_) return;
    busy_ = true;
    ApplyCommands();
    try {
        action();
    } catch (const std::exception& e) {
        // The box appears while busy_ is still true, so the commands stay disabled until the user
        // closes it.
        vcl::MessageDlg(e.what(), vcl::mtError, vcl::mbOK);
    }
    busy_ = false;
    ApplyCommands();
}

void Tfr_KASSA_WRK::SetCommand(vcl::TRzToolButton* button, bool enabled) {
    // The wish is stored even while an action runs and takes effect when RunAction applies the
    // commands at its end. For example, enabling the Z report button from inside an action stores
    // true, but the button stays disabled until busy_ is false again.
    if (DriverVersion() != 8 && (button == btnCorrectionIncome || button == btnCorrectionExpense ||
                                 button == btnFNLinkState || button == btnUnsentDocuments ||
                                 button == btnRegistrationData))
        enabled = false;
    commands_[button] = enabled;
    button->SetEnabled(enabled && !busy_);
}

void Tfr_KASSA_WRK::ApplyCommands() {
    for (const auto& [button, enabled] : commands_) button->SetEnabled(enabled && !busy_);
}

// ---------------------------------------------------------------- the connection of an action

TPortHold::TPortHold(Tfr_KASSA_WRK& frame, const char* takenText) : frame_(frame) {
    taken_ = frame_.TakePort(takenText);
}

TPortHold::~TPortHold() {
    GiveBack();
}

void TPortHold::GiveBack() {
    if (!taken_) return;
    // The flag falls first, so an explicit GiveBack followed by the destructor frees the port
    // once. A port that was never taken is not freed here.
    taken_ = false;
    frame_.GivePortBack();
}

TLinkHold::TLinkHold(Tfr_KASSA_WRK& frame) : frame_(frame) {
    // If this raises, the object was never built and its destructor does not run, so a connection
    // that failed to open is not closed from here.
    frame_.Kassa().OpenKKM();
}

TLinkHold::~TLinkHold() {
    Close();
}

void TLinkHold::Close() {
    if (!open_) return;
    // Cleared before the call, so a close that failed is not tried again by the destructor.
    open_ = false;
    try {
        frame_.Kassa().CloseKKM();
    } catch (const std::exception& e) {
        // The exception must stop here, because Close also runs from the destructor, where one
        // that escaped would end the program.
        frame_.AddMessage(std::string("_AtolKassa.CloseKKM(); -> ") + e.what());
    }
}

// ---------------------------------------------------------------- driver 8

com::IDispatchObject& Tfr_KASSA_WRK::Driver() {
    // Call8, Put8, Get8 and Answered10 all pass through here, so without a driver they raise this
    // text; inside an action it reaches the error box of RunAction.
    if (!kassa_->KKMObj()) throw rtl::Exception("Драйвер ККМ не установлен");
    return *kassa_->KKMObj();
}

int Tfr_KASSA_WRK::Call8(const char* method) {
    return Driver().Call(method).AsInteger();
}

void Tfr_KASSA_WRK::Put8(const char* property, const rtl::Variant& value) {
    Driver().Put(property, value);
}

rtl::Variant Tfr_KASSA_WRK::Get8(const char* property) {
    return Driver().Get(property);
}

// Driver 8 reports through ResultCode, so a busy port is not an exception but a nonzero code read
// after the property is set. The caller gets false and should leave without further commands.
bool Tfr_KASSA_WRK::TakePort(const char* takenText) {
    Put8("DeviceEnabled", true);
    if (Get8("ResultCode").AsInteger() != 0) {
        AddMessage("Ошибка. Порт ККМ занят.");
        // the port is not held: the driver is told so
        try {
            Put8("DeviceEnabled", false);
        } catch (const std::exception&) {
        }
        return false;
    }
    AddMessage(takenText);
    return true;
}

// Every failure ends as a line in the message window, because ~TPortHold calls this and nothing
// may escape from there.
void Tfr_KASSA_WRK::GivePortBack() {
    try {
        Put8("DeviceEnabled", false);
        if (Get8("ResultCode").AsInteger() != 0)
            AddMessage("Ошибка. Не могу освободить порт");
        else
            AddMessage("успешно освободили порт");
    } catch (const std::exception& e) {
        AddMessage(std::string("Ошибка. Не могу освободить порт: ") + e.what());
    }
}

int Tfr_KASSA_WRK::ResetMode8() {
    // Only these three codes get a box; any other, zero included, is returned silently, and the
    // caller decides what it means.
    const int code = Call8("ResetMode");
    switch (code) {
    case -3892:
        vcl::ShowMessage("ККМ заблокирована после попытки ввода даты, меньшей чем дата последней записи в ФП.");
        break;
    case -3842:
        vcl::ShowMessage("ККМ заблокирована после ввода некорректного пароля налогового инспектора.");
        break;
    case -3802:
        vcl::ShowMessage("Чек открыт - операция невозможна.");
        break;
    default:
        break;
    }
    return code;
}

int Tfr_KASSA_WRK::SetMode8(int mode) {
    // SetMode takes no arguments: the mode and the password have to be in the properties before
    // the call.
    Put8("Mode", mode);
    Put8("Password", common::Driver8AccessPassword());
    return Call8("SetMode");
}

void Tfr_KASSA_WRK::WriteCashierAttributes8() {
    // Both attributes go through the same two properties, so the first must be written before the
    // second pair replaces it.
    Put8("AttrNumber", 1021);
    Put8("AttrValue", CashierName);
    Call8("WriteAttribute");
    Put8("AttrNumber", 1203);
    Put8("AttrValue", CashierInn);
    Call8("WriteAttribute");
}

std::string Tfr_KASSA_WRK::ReceiptStateText(int checkState) {
    switch (checkState) {
    case 0:
        return "Чек закрыт";
    case 1:
        return "Открыт чек продажи";
    case 2:
        return "Открыт чек возврата продажи";
    case 3:
        return "Открыт чек аннулирования продажи";
    case 4:
        return "Открыт чек покупки";
    case 5:
        return "Открыт чек возврата покупки";
    default:
        return {};
    }
}

// Sends no command, only reads what the driver's properties hold at the moment: day 5, month 3,
// year 2024 give "5.3.2024".
std::string Tfr_KASSA_WRK::Date8() {
    return Get8("Day").AsString() + "." + Get8("Month").AsString() + "." + Get8("Year").AsString();
}

std::string Tfr_KASSA_WRK::Time8() {
    return Get8("Hour").AsString() + ":" + Get8("Minute").AsString() + ":" + Get8("Second").AsString();
}

int Tfr_KASSA_WRK::NextDocumentNumber() {
    try {
        if (DriverVersion() == 8) {
            // The property selects which register to read, GetRegister fetches it, and only then
            // does DocNumber hold the value.
            Put8("RegisterNumber", 19);
            if (Call8("GetRegister") != 0) return -1;
            return Get8("DocNumber").AsInteger();
        }
        common::TKKMReceiptState state;
        kassa_->QueryReceiptState(state);
        // A number of zero or less is treated as unreadable, the same as a failed query.
        if (!Answered10() || state.DocumentNumber <= 0) return -1;
        return state.DocumentNumber;
    } catch (const std::exception&) {
        // No exception leaves this method, so it can also be asked after a command that has just
        // failed; the caller has to test for -1 before comparing numbers.
        return -1;
    }
}

bool Tfr_KASSA_WRK::Answered10() {
    return Driver().Call("errorCode").AsInteger() == 0;
}

// ---------------------------------------------------------------- records

bool Tfr_KASSA_WRK::RecordRegisterOperation(common::TUnrecordedReceipt entry) {
    // The entry is a copy, so the stamps do not reach the caller's object. Source and IdKKM are
    // what OfferPendingRecords later selects by.
    entry.Source = kJournalSource;
    entry.IdKKM = RegisterId;
    entry.SNKKM = RegisterNumber;
    common::TReceiptJournal journal;
    try {
        // The journal comes before the database: once the entry is stored, the operation can be
        // offered again at the next start even if the program ends before its batch has run.
        entry.Id = journal.Add(entry);
    } catch (const std::exception& e) {
        AddMessage(std::string("Не могу записать операцию в журнал рабочего места: ") + e.what());
    }
    work_->SetRemoteServer(server_);
    if (entry.Id.empty()) {
        // without the journal the batch is still tried, offered again while the user wants
        for (;;) {
            // The errors of the previous attempt are removed first, since success is judged by
            // ErrorCount being zero.
            work_->Errors().Clear();
            work_->ExecSQL(entry.Batch);
            if (work_->ErrorCount() == 0) return true;
            if (vcl::MessageDlg("Документ №" + entry.Number + " ККМ выполнен, но не записан в базу (" + entry.What +
                                    "): " + work_->GetErrorText() + " Повторить запись?",
                                vcl::mtError, vcl::mbYesNo) != vcl::mrYes)
                break;
        }
    } else if (common::RecordPendingReceipt(*work_, journal, entry, [this](const std::string& t) { AddMessage(t); },
                                            false)) {
        return true;
    }
    // Both paths arrive here once the record is given up; the line keeps the kind, the sum and the
    // document number, enough to find the operation by hand.
    LogGivenUp("не записано в базу: " + entry.What + ", сумма " + rtl::CurrToStr(entry.Sum) + ", документ ККМ №" +
               entry.Number);
    return false;
}

void Tfr_KASSA_WRK::OfferPendingRecords() {
    common::TReceiptJournal journal;
    const auto pending = journal.Where([this](const common::TUnrecordedReceipt& e) {
        // Entries of other sources and other registers are left alone. The id is compared without
        // regard to case, so the same id in capital and small letters still matches.
        return e.Source == kJournalSource && rtl::SameText(e.IdKKM, RegisterId);
    });
    for (const auto& entry : pending) {
        AddMessage("Незаписанная операция ККМ: " + entry.What + ", сумма " + rtl::CurrToStr(entry.Sum) +
                   ", документ №" + entry.Number);
        work_->SetRemoteServer(server_);
        if (!common::RecordPendingReceipt(*work_, journal, entry, [this](const std::string& t) { AddMessage(t); },
                                          false))
            LogGivenUp("не записано в базу: " + entry.What + ", сумма " + rtl::CurrToStr(entry.Sum) +
                       ", документ ККМ №" + entry.Number);
    }
    // Reloaded once after the whole list, not after each entry, and also when some of them were
    // refused.
    if (!pending.empty()) LoadCashMoove();
}

bool Tfr_KASSA_WRK::RecordSessionChange(const std::string& what, const std::function<void()>& record) {
    // There is no limit on attempts: the loop ends when the record succeeds or the user declines.
    // Failure is noticed only as an exception, so the given function must raise on a database
    // error, and it is run again from its beginning each time.
    for (;;) {
        std::string error;
        try {
            record();
            return true;
        } catch (const std::exception& e) {
            // The text is copied because the exception object is gone once the handler ends, while
            // the question is asked after it.
            error = e.what();
        }
        if (vcl::MessageDlg(what + ": " + error + " Повторить запись?", vcl::mtError, vcl::mbYesNo) != vcl::mrYes) {
            LogGivenUp(what + " (ККМ " + RegisterNumber + ")");
            return false;
        }
    }
}

void Tfr_KASSA_WRK::LogGivenUp(const std::string& text) {
    AddMessage(text);
    const auto path = os::MapPath(kLogFile);
    std::error_code ec;
    // The form with an error code does not raise when the folder cannot be made. The stream does
    // not raise by default either, and the message window already has the text by then.
    std::filesystem::create_directories(path.parent_path(), ec);
    // Binary mode keeps the "\r\n" below exactly as written, and append mode keeps the earlier
    // lines.
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out << rtl::Utf8ToCp1251(rtl::FormatDateTime("yyyymmdd hh:nn:ss", rtl::Now()) + " > " + text) << "\r\n";
}

} // namespace till
