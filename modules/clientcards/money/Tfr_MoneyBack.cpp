/*
 * Refunds a bill: prints a return receipt on the cash register, then changes the bill in the
 * database with one SQL batch. PrepCheck comes first and fills KKMStatus, SNKKM and IdSession;
 * Reshenie then loads the services and enables OK. OK prints through Refund8 or Refund10,
 * depending on the driver number, and both end in RecordRefund once the receipt is closed. That
 * entry goes to a journal before the batch is tried, so after a failure OfferPending repeats the
 * record and not the receipt. The flags busy_ and done_ and the entry in pending_ keep a further
 * click from printing again.
 */
#include "modules/clientcards/money/Tfr_MoneyBack.h"

#include "modules/clientcards/money/ReceiptRecord.h"

#include "common/foundation/TmySQL_Work.h"
#include "common/kassa/ReceiptJournal.h"
#include "common/kassa/TAtolKassa.h"

#include "com/Dispatch.h"
#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "rtl/Exception.h"
#include "rtl/Strings.h"
#include "rtl/TStringList.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/StdCtrls.h"

namespace clientcards {

namespace {
using common::TmySQL_Work;
using data::TClientDataSet;

// A NULL amount counts as zero, so a row without a price still takes part in the sums and
// positions.
rtl::Currency Money(const TClientDataSet& ds, const char* field) {
    const auto& f = ds.FieldByName(field);
    return f.IsNull() ? rtl::Currency() : f.AsCurrency();
}
} // namespace

Tfr_MoneyBack::Tfr_MoneyBack(vcl::TComponent* owner) : vcl::TFrame(owner) {
    SetName("fr_MoneyBack");
    SetWidth(640);
    SetHeight(420);
    const auto place = [this](auto* c, int left, int top, int width, int height) {
        c->SetParent(this);
        c->SetBounds(left, top, width, height);
        return c;
    };
    lbText = place(new vcl::TLabel(this), 8, 8, 620, 16);
    lbText->SetCaption("Сейчас будет выполнен возврат продажи и корректировка платежа клиента.");
    rbCash = place(new vcl::TRadioButton(this), 8, 32, 120, 20);
    rbCash->SetCaption("Наличными");
    rbCard = place(new vcl::TRadioButton(this), 136, 32, 120, 20);
    rbCard->SetCaption("безнал");
    rbCash->SetChecked(true);
    cbElectronic = place(new vcl::TCheckBox(this), 8, 56, 200, 20);
    cbElectronic->SetCaption("Электронный чек");
    // This handler and the two below write to kassa_, which is created only at the end of the
    // constructor, so nothing before that may change these controls in a way that fires them.
    cbElectronic->OnClick = [this](vcl::TObject*) { SetElectronicCheck(cbElectronic->Checked()); };
    cbSendToBuyer = place(new vcl::TCheckBox(this), 216, 56, 300, 20);
    cbSendToBuyer->SetCaption("Отправка чека по SMS или E-mail");
    cbSendToBuyer->OnClick = [this](vcl::TObject*) { SetSendToBuyer(cbSendToBuyer->Checked()); };
    auto* contact = place(new vcl::TLabel(this), 8, 80, 400, 16);
    contact->SetCaption("E-mail или Телефон в формате +71234567890");
    edContact = place(new vcl::TEdit(this), 8, 98, 300, 24);
    edContact->OnChange = [this](vcl::TObject*) { SetBuyerContact(edContact->Text()); };
    DBGridEh1 = place(new vcl::TDBGridEh(this), 8, 128, 620, 240);
    RzButton1 = place(new vcl::TButton(this), 440, 380, 90, 28);
    RzButton1->SetCaption("ОК");
    RzButton1->OnClick = [this](vcl::TObject* s) { RzButton1Click(s); };
    RzButton2 = place(new vcl::TButton(this), 538, 380, 90, 28);
    RzButton2->SetCaption("Отмена");
    RzButton2->OnClick = [this](vcl::TObject* s) { RzButton2Click(s); };

    list_ = std::make_unique<TClientDataSet>();
    clListMB = list_.get();
    source_ = std::make_unique<data::TDataSource>(clListMB);
    DBGridEh1->SetDataSource(source_.get());
    const std::vector<std::pair<const char*, const char*>> columns = {
        {"NameServices", "Наименование услуги/материала"}, {"SERVICE_COUNT", "Кол-во"},
        {"SERVICE_PROCENT", "Скидка|%"},                    {"Price_Skidka", "Скидка|сумма на 1"},
        {"SERVICE_PRICE", "Цена|без скидки"},               {"PriceW_Skidka", "Цена|со скидкой"},
        {"SUMMA", "Стоимость"}};
    for (const auto& [field, caption] : columns) {
        auto& column = DBGridEh1->AddColumn(field);
        column.SetTitleCaption(caption);
        if (std::string(field) == "SUMMA") column.SetFooterValueType(vcl::fvtSum);
    }
    DBGridEh1->SetFooterRowCount(1);
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(owner)) {
        form->SetClientWidth(Width() + 10);
        form->SetClientHeight(Height() + 20);
        form->SetCaption("Касса. Возврат продажи, сторнирование платежа");
        SetParent(form);
    }
    SetAlign(vcl::alClient);
    log_ = std::make_unique<rtl::TStringList>();
    sql_ = std::make_unique<TmySQL_Work>(this);
    kassa_ = std::make_unique<common::TAtolKassa>(nullptr);
}

Tfr_MoneyBack::~Tfr_MoneyBack() {
    // The grid belongs to the frame and outlives the members source_ and list_, which are
    // destroyed before the base class, so it has to let go of the source here.
    DBGridEh1->SetDataSource(nullptr);
}

// Must precede PrepCheck, which works with this register and picks the journal entries by this id.
void Tfr_MoneyBack::SetIdKKM(const std::string& id) {
    kassa_->_idKKM = id;
}

// Keeps the box and the register object equal from both sides, a caller's call or the user's
// click. The comparison ends the round trip: if SetChecked fires OnClick, the nested call finds
// the box already at v and only writes the field.
void Tfr_MoneyBack::SetElectronicCheck(bool v) {
    if (cbElectronic->Checked() != v) cbElectronic->SetChecked(v);
    kassa_->_isElectronic = v;
}

void Tfr_MoneyBack::SetSendToBuyer(bool v) {
    if (cbSendToBuyer->Checked() != v) cbSendToBuyer->SetChecked(v);
    kassa_->_isSendToBuyer = v;
}

void Tfr_MoneyBack::SetBuyerContact(const std::string& v) {
    if (edContact->Text() != v) edContact->SetText(v);
    kassa_->_BuyerContact = v;
}

// 0 is cash, 1 is cashless. The same number closes the receipt and goes into the batch, so both
// carry one payment kind.
int Tfr_MoneyBack::PayKind() const {
    return rbCash->Checked() ? 0 : 1;
}

// Inserts at the top, so the newest entry comes first.
void Tfr_MoneyBack::AddLog(const std::string& text) {
    log_->Insert(0, rtl::FormatDateTime("yyyymmdd hh:nn:ss", rtl::Now()) + " > " + text);
}

int Tfr_MoneyBack::GetFilialFromRegistry() {
    bool missing = false;
    const int filial = MainRegistryInt("IDF", 1, &missing);
    return missing ? 1 : filial;
}

void Tfr_MoneyBack::CloseModal(int result) {
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(Owner())) form->SetModalResult(result);
}

// Finds the open session of the register by its serial number, so SNKKM must be set before. A
// failed query, an empty result and a NULL value all leave the text "NULL" in IdSession, which
// PrepCheck takes as no open session.
void Tfr_MoneyBack::LoadActiveSession() {
    TClientDataSet ds;
    sql_->OpenQuery(TmySQL_Work::Lines({"declare @idclin uniqueidentifier;", "set @idclin=dbo.getclinicID()",
                                        "select dbo.fn_getActiveKKMSession(" + SqlText(SNKKM) + ", @idclin)"}),
                    "clrftook", ds);
    sql_->ShowErrors();
    IdSession = "NULL";
    if (sql_->ErrorCount() == 0 && ds.Active() && !ds.Eof() && !ds.Fields()[0].IsNull())
        IdSession = ds.Fields()[0].AsString();
}

// Fills the one dataset that feeds the grid, the receipt positions and the journal sum, so the
// user sees the rows that will be printed.
void Tfr_MoneyBack::LoadServicesOfBill() {
    sql_->OpenQuery(TmySQL_Work::Lines({"declare @idBill int;", "declare @idglobal_Clinic uniqueidentifier;",
                                        "set @idBill=" + std::to_string(IdBill),
                                        "set @idglobal_Clinic=dbo.getClinicID();",
                                        "exec dbo.prsys_listServicesInBill_ForMoneyBack @idBill,@idglobal_Clinic;"}),
                    "clListMB", *clListMB);
    sql_->ShowErrors();
}

// Decides whether a refund can be printed: KKMStatus ends as 0 or -1, and both Reshenie and the OK
// button go by it. The register is reached before the session is looked up, because that lookup
// needs its serial number.
void Tfr_MoneyBack::PrepCheck() {
    auto& k = *kassa_;
    auto* driver = k.KKMObj().get();
    if (!driver) {
        KKMStatus = -1;
        return;
    }
    // Driver 8 is worked directly through its properties and calls, with zero as success; the
    // others go through the methods of the register object.
    if (k._DriverNumber == 8) {
        driver->Put("DeviceEnabled", true);
        if (driver->Get("ResultCode").AsInteger() != 0) {
            vcl::MessageDlg("Устройство ККМ недоступно", vcl::mtError, vcl::mbOK);
            KKMStatus = -1;
            return;
        }
        if (driver->Call("GetStatus").AsInteger() != 0) {
            vcl::MessageDlg("Устройство ККМ занято", vcl::mtError, vcl::mbOK);
            KKMStatus = -1;
            return;
        }
        KKMStatus = 0;
        SNKKM = driver->Get("SerialNumber").AsString();
    } else {
        k.OpenKKM();
        SNKKM = k.Get_SN();
        k.OperatorLogin();
        KKMStatus = 0;
    }
    vcl::ShowMessage("Проверка сессии! номер касового аппарата " + SNKKM);
    LoadActiveSession();
    if (IdSession == "NULL") {
        vcl::MessageDlg("Нет открытой смены! Для открытия смены зайдите в модуль Касса!", vcl::mtError, vcl::mbOK);
        KKMStatus = -1;
        return;
    }
    // Refund10 opens the connection itself, so it is released here while the user decides. Driver
    // 8 stays enabled, as Refund8 does not enable it again.
    if (k._DriverNumber == 10) k.CloseKKM();
    // the frame's start: the register's refunds printed before and not recorded
    for (const auto& e : common::TReceiptJournal().Where([&k](const common::TUnrecordedReceipt& e) {
             // Only entries made by this frame for this register are taken, with the ids compared
             // regardless of case. The result of each try is not used: OfferPending goes through
             // the client's entries again before a new receipt is printed.
             return e.Source == "Tfr_MoneyBack" && rtl::SameText(e.IdKKM, k._idKKM);
         }))
        RecordEntry(e, true);
}

// Runs after PrepCheck. With a status other than 0 the services are not loaded and OK stays
// disabled.
void Tfr_MoneyBack::Reshenie() {
    if (KKMStatus != 0) {
        RzButton1->SetEnabled(false);
        lbText->SetCaption("Проблема с ККМ!");
        return;
    }
    RzButton1->SetEnabled(true);
    LoadServicesOfBill();
}

// The flag sent to the function is the reverse of PayKind: cash is 0 there and "1" here, cashless
// is 1 there and "0" here. An error, an empty result or NULL gives department 0.
int Tfr_MoneyBack::Department() {
    TClientDataSet ds;
    sql_->OpenQuery(std::string("SELECT dbo.fn_GetDepartmentByNB('VK',") + (PayKind() == 0 ? "1" : "0") + ")",
                    "cldetkpS", ds);
    sql_->ShowErrors();
    if (sql_->ErrorCount() != 0 || !ds.Active() || ds.Eof() || ds.Fields()[0].IsNull()) return 0;
    return ds.Fields()[0].AsInteger();
}

// Builds the batch text without running it. The session, doctor, branch and payment kind are fixed
// in the text, so a later try from the journal records the refund as printed even if the frame's
// choices have changed since.
std::string Tfr_MoneyBack::RecordBatch(const std::string& dt, const std::string& number, int filial) const {
    return " EXECUTE ZQ_DELETE_BILL " + std::to_string(IdBill) + ",1," + SqlText(IdSession) + "," + SqlText(dt) + "," +
           std::to_string(IdDoctor) + "," + SqlText(number) + "," + std::to_string(filial) + "," +
           std::to_string(PayKind());
}

// The one way to the database for a printed receipt. probeFirst is false for the first try in
// RecordRefund and true for entries left over from an earlier one.
bool Tfr_MoneyBack::RecordEntry(const common::TUnrecordedReceipt& entry, bool probeFirst) {
    common::TReceiptJournal journal;
    return common::RecordPendingReceipt(*sql_, journal, entry, [this](const std::string& t) { AddLog(t); }, probeFirst);
}

// Call it only after the register has closed the receipt. It gathers in one entry what a later try
// needs, then records it and closes the form with OK.
void Tfr_MoneyBack::RecordRefund(const std::string& dt, const std::string& number) {
    auto entry = std::make_unique<common::TUnrecordedReceipt>();
    entry->Source = "Tfr_MoneyBack";
    entry->Key = std::to_string(IdBill);
    entry->What = "возврат продажи";
    entry->IdKKM = kassa_->_idKKM;
    entry->SNKKM = SNKKM;
    entry->IdSession = IdSession;
    entry->Number = number;
    entry->DateTime = dt;
    if (clListMB->Active())
        for (clListMB->First(); !clListMB->Eof(); clListMB->Next()) entry->Sum += Money(*clListMB, "SUMMA");
    entry->PayKinds = std::to_string(PayKind());
    entry->IdClient = IdClient;
    entry->DocumCode = DocumCode;
    entry->Batch = RecordBatch(dt, number, GetFilialFromRegistry());
    // on disk before the record is tried: a failure the user gives up, or the end of the program, keeps it
    try {
        entry->Id = common::TReceiptJournal().Add(*entry);
    } catch (const rtl::Exception& e) {
        // The receipt is already printed, so a journal that cannot be written does not stop the
        // database record. If that fails too, the entry remains only in pending_, for as long as
        // the frame lives.
        AddLog(e.Message());
    }
    if (RecordEntry(*entry, false)) {
        pending_.reset();
        done_ = true;
        CloseModal(vcl::mrOk);
        return;
    }
    // The form stays open, and the next click on OK goes to OfferPending, which tries this entry
    // again without printing.
    pending_ = std::move(entry);
}

// Settles receipts that are printed but not recorded. True means the click is dealt with and
// nothing may be printed; false lets RzButton1Click print a new receipt.
bool Tfr_MoneyBack::OfferPending() {
    if (pending_) { // printed already: the record only
        const common::TUnrecordedReceipt entry = *pending_;
        if (RecordEntry(entry, true)) {
            pending_.reset();
            done_ = true;
            CloseModal(vcl::mrOk);
        }
        // True even when the record failed again: pending_ is kept, so another click repeats the
        // record and not the receipt.
        return true;
    }
    const std::string bill = std::to_string(IdBill);
    // Unlike PrepCheck, this does not filter by register: a receipt for this bill printed on
    // another one must also stop a second refund.
    const auto ofClient = common::TReceiptJournal().Where([this](const common::TUnrecordedReceipt& e) {
        return e.Source == "Tfr_MoneyBack" && e.IdClient == IdClient;
    });
    bool thisBill = false;
    // Entries for the client's other bills are tried on the way, but only this bill can block.
    // With IdBill 12 and entries for bills 10 and 12, a failure on 10 is passed over, while a
    // failure on 12 warns and returns true.
    for (const auto& e : ofClient) {
        const bool same = e.Key == bill;
        thisBill = thisBill || same;
        if (RecordEntry(e, true)) continue;
        if (same) {
            vcl::MessageDlg(common::DescribeReceipt(e) + " по счету " + bill +
                                " напечатан, но не записан в базу. Новый чек возврата не печатается, пока он не "
                                "записан.",
                            vcl::mtWarning, vcl::mbOK);
            return true;
        }
    }
    if (thisBill) { // refunded by the receipt just recorded
        done_ = true;
        CloseModal(vcl::mrOk);
    }
    return thisBill;
}

void Tfr_MoneyBack::RzButton2Click(vcl::TObject*) {
    CloseModal(vcl::mrCancel);
}

void Tfr_MoneyBack::RzButton1Click(vcl::TObject*) {
    // busy_ stops a second click while the driver or a message box is active, done_ stops one
    // after the refund is recorded.
    if (busy_ || done_ || KKMStatus != 0) return;
    if (OfferPending()) return;
    busy_ = true;
    RzButton1->SetEnabled(false);
    auto& k = *kassa_;
    k._DocumentCode = DocumCode;
    k._Discount = IdClient;
    // Tells the handler below whether the register may still hold an open receipt; Refund10 keeps
    // it up to date through its reference.
    bool open = false;
    try {
        if (clListMB->Active() && !clListMB->IsEmpty()) {
            if (k._DriverNumber == 8)
                Refund8();
            else if (k._DriverNumber == 10)
                Refund10(open);
        }
    } catch (const rtl::Exception& e) {
        if (k._DriverNumber == 8) {
            AddLog("Ошибка драйвера ККМ: " + e.Message());
            // The cancel has its own try, so a driver that fails again here does not keep the
            // first error from the user.
            try {
                if (k.KKMObj()->Get("CheckState").AsInteger() != 0) k.KKMObj()->Call("CancelCheck");
            } catch (const rtl::Exception&) {
            }
            vcl::MessageDlg("Ошибка драйвера ККМ: " + e.Message(), vcl::mtError, vcl::mbOK);
        } else {
            AbandonReceipt(k, open, e.Message(), [this](const std::string& t) { AddLog(t); });
        }
    }
    busy_ = false;
    // After a failure OK is available again; after a recorded refund it stays off.
    RzButton1->SetEnabled(!done_);
}

// Prints the return through driver 8. Each early return comes before the receipt is closed and
// RecordRefund is the last step, so a refund that fails on the register leaves the bill unchanged.
void Tfr_MoneyBack::Refund8() {
    auto& k = *kassa_;
    auto* d = k.KKMObj().get();
    const int kind = PayKind();
    const int department = Department();
    // a receipt the register cannot finish must not stay open
    const auto cancel = [d] {
        if (d->Get("CheckState").AsInteger() != 0) d->Call("CancelCheck");
    };
    // A receipt left open from before would block the new one, so it is cancelled after a notice;
    // if the cancel fails, nothing is printed.
    if (d->Get("CheckState").AsInteger() != 0) {
        vcl::MessageDlg("Имеется открытый чек!", vcl::mtWarning, vcl::mbYes);
        if (d->Call("CancelCheck").AsInteger() != 0) return;
    }
    if (d->Call("GetStatus").AsInteger() != 0) {
        vcl::MessageDlg("Устройство ККМ занято", vcl::mtError, vcl::mbOK);
        return;
    }
    // Time, number and serial number are read before the receipt opens, as values to fall back on
    // if the reads after closing fail.
    std::string dt = k.fn_getDataKKMByString();
    const int numberBefore = d->Get("DocNumber").AsInteger();
    SNKKM = d->Get("SerialNumber").AsString();
    d->Put("Password", Driver8Password());
    d->Put("Mode", 1);
    if (d->Call("SetMode").AsInteger() != 0) {
        vcl::MessageDlg("Не могу выполнить команду SetMode()! Скорее всего незакрыта смена!", vcl::mtWarning, vcl::mbOK);
        return;
    }
    // With format 1.05 a position is built between BeginItem and EndItem and carries its own sum,
    // item type and payment mode; otherwise a single Return call takes name, quantity and price.
    const bool ffd105 = k._Version_FFD == "1.05";
    if (ffd105) k.WriteAttr_Kassira();
    d->Put("CheckType", 2);
    const int opened = d->Call("OpenCheck").AsInteger();
    if (opened != 0) {
        vcl::MessageDlg("Ошибка окрытия чека! Код ошибки:" + std::to_string(opened), vcl::mtError, vcl::mbOK);
        cancel();
        return;
    }
    AddLog("Открыли чек возврата");
    for (clListMB->First(); !clListMB->Eof(); clListMB->Next()) {
        const std::string name = clListMB->FieldByName("NameServices").AsString();
        const double count = clListMB->FieldByName("SERVICE_COUNT").AsFloat();
        int result = 0;
        if (ffd105) {
            d->Call("BeginItem");
            d->Put("Name", name);
            d->Put("Price", Money(*clListMB, "PriceW_Skidka"));
            d->Put("Quantity", count);
            d->Put("Summ", Money(*clListMB, "SUMMA"));
            d->Put("ItemType", k._PredmetRascheta);
            d->Put("PaymentMode", k._PaymentMode);
            d->Put("Department", department);
            result = d->Call("EndItem").AsInteger();
        } else {
            d->Put("Name", name);
            d->Put("Quantity", count);
            d->Put("Price", Money(*clListMB, "PriceW_Skidka"));
            d->Put("Department", department);
            d->Put("PointPosition", 2);
            result = d->Call("Return").AsInteger();
        }
        // One refused position cancels the whole receipt, so the bill is not refunded in part.
        if (result != 0) {
            vcl::MessageDlg("Не могу сделать возврат", vcl::mtError, vcl::mbOK);
            cancel();
            return;
        }
    }
    d->Put("TypeClose", kind);
    if (d->Call("CloseCheck").AsInteger() != 0) {
        AddLog("Чек возврата не закрыт - счёт не изменён");
        cancel();
        return;
    }
    AddLog("Закрыли чек возврата");
    // the receipt took the number that was next before it opened; the register's next number less one
    // says the same when it can be read
    std::string number = std::to_string(numberBefore);
    // Example: the number is 41 before opening; after closing the register gives 42, and 42 - 1 is
    // 41 again. An exception here is only logged, because the receipt is closed and RecordRefund
    // still has to run; left uncaught, it would skip the record.
    try {
        d->Put("RegisterNumber", 19);
        if (d->Call("GetRegister").AsInteger() == 0) number = std::to_string(d->Get("DocNumber").AsInteger() - 1);
        if (d->Call("GetStatus").AsInteger() == 0) dt = k.fn_getDataKKMByString();
        SNKKM = d->Get("SerialNumber").AsString();
    } catch (const rtl::Exception& e) {
        AddLog("После закрытия чека: " + e.Message());
    }
    RecordRefund(dt, number);
}

// Prints the return through driver 10. The connection is opened here because PrepCheck closed it,
// and the record is written only after it is closed again.
void Tfr_MoneyBack::Refund10(bool& open) {
    auto& k = *kassa_;
    const int kind = PayKind();
    const int department = Department();
    k.OpenKKM();
    k.OperatorLogin();
    AddLog("Открываем чек возврата");
    rtl::Currency total;
    // The total is needed before the receipt opens, because its sum and its id, such as "bill 57",
    // are set on the register object first.
    for (clListMB->First(); !clListMB->Eof(); clListMB->Next()) total += Money(*clListMB, "SUMMA");
    k._CheckId = "bill " + std::to_string(IdBill);
    k._CheckSum = total;
    // Raised before the call, so that an exception halfway through opening also counts as a
    // possibly open receipt.
    open = true;
    k.OpenSellReturnReceipt();
    if (!k._isElectronic) k.PrintReceiptHeader();
    // the positions go to the register whatever the fiscal format version
    for (clListMB->First(); !clListMB->Eof(); clListMB->Next()) {
        k.RegisterPosition(clListMB->FieldByName("NameServices").AsString(), department,
                           Money(*clListMB, "PriceW_Skidka"), clListMB->FieldByName("SERVICE_COUNT").AsFloat(),
                           Money(*clListMB, "SUMMA"));
        // A refused position shows in this code and not in a return value. The receipt is
        // cancelled before open is cleared, so if the cancel itself throws, the caller still
        // treats the receipt as open.
        if (k._ErrCodeRegistration != 0) {
            AddLog("Ошибка регистрации позиции - отмена чека возврата");
            k.CancelReceipt();
            open = false;
            k.CloseKKM();
            vcl::MessageDlg("Не могу сделать возврат", vcl::mtError, vcl::mbOK);
            return;
        }
    }
    AddLog("Закрываем чек возврата");
    // Only Closed leads to RecordRefund. Cancelled clears what may be left open on the register,
    // and any other outcome leaves the bill as it is.
    const common::TReceiptOutcome outcome = k.CloseReceipt(kind);
    open = false;
    AddLog("Закрыли чек возврата");
    std::string dt, number;
    if (outcome == common::TReceiptOutcome::Closed) {
        number = std::to_string(k.ClosedReceiptNumber());
        // The receipt's time comes from the register's clock; if that cannot be read, the
        // computer's clock stands in, so the batch still gets a date.
        try {
            dt = rtl::FormatDateTime("yyyymmdd hh:nn:ss", k.GetDeviceDateTime());
        } catch (const rtl::Exception&) {
            dt = rtl::FormatDateTime("yyyymmdd hh:nn:ss", rtl::Now());
        }
        SNKKM = k.Get_SN();
    } else if (outcome == common::TReceiptOutcome::Cancelled) {
        CancelLeftOpenReceipt(k, [this](const std::string& t) { AddLog(t); });
    }
    AddLog("Отключаемся от ккм");
    // An error on disconnecting is dropped, because a closed receipt must still reach RecordRefund
    // below.
    try {
        k.CloseKKM();
    } catch (const rtl::Exception&) {
    }
    if (outcome == common::TReceiptOutcome::Closed) RecordRefund(dt, number);
}

} // namespace clientcards
