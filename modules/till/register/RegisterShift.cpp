// The shift actions of the register work frame: open shift, X and Z reports, the check of the sums
// (Tfr_KASSA_WRK.h).
//
// A shift is opened in the register first; its session goes to the database only when the register
// opened it (a call that raised is followed by a question to the register about its shift). The
// register's earlier sessions are closed and the new one recorded in one retried step. The Z report
// closes the sessions only after the register closed its shift.

#include "modules/till/register/Tfr_KASSA_WRK.h"

#include "modules/till/register/TillData.h"

#include "common/foundation/TmySQL_Work.h"
#include "common/kassa/TAtolKassa.h"

#include "data/TClientDataSet.h"
#include "rtl/Exception.h"
#include "vcl/Dialogs.h"

namespace till {

using common::TmySQL_Work;

namespace {

// In this format nn stands for minutes, as mm is the month. SQL Server reads a date written as
// yyyymmdd without separators the same way under every language setting.
std::string SqlTime(rtl::TDateTime t) {
    return rtl::FormatDateTime("yyyymmdd hh:nn:ss", t);
}

bool Confirmed(const std::string& question) {
    return vcl::MessageDlg(question, vcl::mtWarning, vcl::mbYesNo) == vcl::mrYes;
}

} // namespace

// ---------------------------------------------------------------- open shift

void Tfr_KASSA_WRK::tbOpenSmenaClick(vcl::TObject*) {
    RunAction([this] { OpenShiftAction(); });
}

// Reached from the toolbar button and from AskOpenShift, in both cases already inside RunAction. A
// caller must have ended its own hold on the port or link, because both branches take one.
void Tfr_KASSA_WRK::OpenShiftAction() {
    if (!Confirmed("Вы действительно хотите открыть смену?")) return;
    if (DriverVersion() == 8) {
        AddMessage("Запуск pr_OpenSmena8Driver()");
        pr_OpenSmena8Driver();
    } else {
        AddMessage("Запуск pr_OpenSmena10Driver()");
        pr_OpenSmena10Driver();
    }
}

// Returns the shift state the driver reports, or -1 when it cannot be read. Callers compare with 1
// for open and 0 for closed, so an unreadable state confirms neither.
int Tfr_KASSA_WRK::ShiftState10() {
    try {
        kassa_->QueryShiftState();
        // Without an answer _ShiftState is not used: the exception leads to -1 instead of a value
        // that this query did not deliver.
        if (!Answered10()) throw rtl::Exception(kassa_->fn_GetErrorMessages());
        return kassa_->_ShiftState;
    } catch (const std::exception& e) {
        AddMessage(std::string("Не могу прочитать состояние смены: ") + e.what());
        return -1;
    }
}

void Tfr_KASSA_WRK::pr_OpenSmena10Driver() {
    kassa_->_isElectronic = ElectronicReceipt;
    {
        TLinkHold link(*this);
        // The number is read from the connected register each time, and opening stops here if none
        // comes back, since the sessions in the database are found by it.
        SetKKMNumber(kassa_->QuerySerialNumber());
        if (RegisterNumber.empty()) {
            AddMessage("Открытие смены невозможно, нет номера ККМ, проверьте наличие связи с обрудованием!");
            return;
        }
        const std::string number = RegisterNumber;
        AddInfoLine("Номер ккм = " + number);
        kassa_->_kkm_user_login = CashierName;
        kassa_->_kkm_user_inn = CashierInn;
        bool opened = false;
        try {
            opened = kassa_->OpenShift() >= 0;
        } catch (const std::exception& e) {
            AddInfoLine(std::string("OpenShift -> ") + e.what());
            // After an exception only a state of 1 counts as opened; 0 and -1 both lead to the
            // message that no session was recorded.
            opened = ShiftState10() == 1;
        }
        if (!opened) {
            AddMessage("Смена в ККМ не открыта: сессия в базе не записана. " + kassa_->fn_GetErrorMessages());
        } else {
            std::string document;
            // The document number is not essential: if it cannot be read, the session is still
            // recorded with an empty one. A counter of 102 gives "101", the document just made.
            try {
                const int next = NextDocumentNumber();
                if (next > 0) document = std::to_string(next - 1);
                AddInfoLine("Номер документа: " + document);
            } catch (const std::exception& e) {
                AddInfoLine(std::string("Err fn_getCheckParam -> ") + e.what());
            }
            // Both times are fixed outside the recorded step, so repeating the step writes the
            // same moment of opening.
            const rtl::TDateTime openTime = rtl::Now();
            // One unit of TDateTime is a day, so the planned close is 24 hours after the opening.
            const rtl::TDateTime plannedClose = openTime + 1.0;
            AddInfoLine("Автозакрытие открытых смен ...");
            AddInfoLine("AutoOpenKKMSession ...");
            // Closing comes before opening. The closing call is given only the register's number
            // and the clinic, nothing that would single out the new session, so the other way
            // round it could close the session just written.
            RecordSessionChange("Смена открыта в ККМ, но сессия не записана в базу", [&] {
                AutoCloseKKMSessions(number);
                AutoOpenKKMSession(number, document, plannedClose, openTime);
            });
        }
    }
    // Runs after the block has ended the link hold, and also when the shift was not opened, so the
    // frame shows the register's state either way.
    CheckSostKassa_10Ver();
}

// Tells whether the register reports an open shift. SessionOpened is read only after GetStatus has
// succeeded. False means closed or unreadable, so the answer can confirm an opening but its
// negation does not prove a closing.
bool Tfr_KASSA_WRK::SessionOpened8() {
    try {
        return Call8("GetStatus") == 0 && Get8("SessionOpened").AsBoolean();
    } catch (const std::exception& e) {
        AddMessage(std::string("Не могу прочитать состояние смены: ") + e.what());
        return false;
    }
}

void Tfr_KASSA_WRK::pr_OpenSmena8Driver() {
    AddMessage("работаем с ККМ ID: " + RegisterNumber);
    // The hold is made through a pointer so that an exception from its constructor can be caught
    // here while the hold itself lives on until the method ends.
    std::unique_ptr<TPortHold> port;
    try {
        port = std::make_unique<TPortHold>(*this);
    } catch (const std::exception& e) {
        AddMessage(e.what());
        return;
    }
    if (!port->Taken()) return;
    // A number already known is kept; only an empty one is filled from the driver. The copy below
    // is what the recorded step uses.
    if (RegisterNumber.empty()) SetKKMNumber(kassa_->_SN());
    const std::string number = RegisterNumber;
    // Leaving the current mode and entering mode 1 must both succeed before anything is opened;
    // either failure ends the action with no session written.
    if (ResetMode8() != 0) {
        AddMessage("Ошибка выхода из текущего режима...");
        vcl::MessageDlg("Ошибка выхода из текущего режима", vcl::mtWarning, vcl::mbOK);
        AddMessage("Открытие смены отменено.");
        return;
    }
    if (SetMode8(1) != 0) {
        vcl::MessageDlg("Ошибка входа в режим регистрации", vcl::mtWarning, vcl::mbOK);
        return;
    }
    // For these registers no OpenSession command is sent: only the sessions in the database
    // change, and the new one gets an empty document number.
    if (IsNotAtolRegister()) {
        vcl::ShowMessage("Открытие для штриха");
        const rtl::TDateTime openTime = rtl::Now();
        RecordSessionChange("Сессия не записана в базу", [&] {
            AutoCloseKKMSessions(number);
            AutoOpenKKMSession(number, "", openTime + 1.0, openTime);
        });
        ShowRegisterSummary8();
        return;
    }
    Call8("NewDocument");
    if (Call8("NewDocument") != 0) {
        vcl::MessageDlg("Ошибка метода NewDocument()", vcl::mtWarning, vcl::mbOK);
        return;
    }
    SetMode8(1);
    kassa_->_kkm_user_login = CashierName;
    kassa_->_kkm_user_inn = CashierInn;
    kassa_->WriteAttr_Kassira();
    // Errors in writing the cashier are logged and the opening goes on.
    if (kassa_->_ErrorCounts() > 0) AddMessage(kassa_->fn_GetErrorMessages());
    bool opened = false;
    try {
        opened = Call8("OpenSession") == 0;
    } catch (const std::exception& e) {
        AddMessage(e.what());
        // A raised OpenSession may still have opened the shift, so the register's own status
        // decides whether the session is recorded.
        opened = SessionOpened8();
    }
    if (!opened) {
        vcl::MessageDlg("Ош.открытия смены", vcl::mtWarning, vcl::mbOK);
        AddMessage("Ош.открытия смены");
        return;
    }
    const int next = NextDocumentNumber();
    const std::string document = next > 0 ? std::to_string(next - 1) : std::string();
    const rtl::TDateTime openTime = rtl::Now();
    // The same pair of steps in the same order as for driver 10, with the number, document and
    // times settled beforehand.
    RecordSessionChange("Смена открыта в ККМ, но сессия не записана в базу", [&] {
        AutoCloseKKMSessions(number);
        AutoOpenKKMSession(number, document, openTime + 1.0, openTime);
    });
    ShowRegisterSummary8();
}

// Closes the active sessions of one register within the clinic, whose id the server works out
// itself. Used ahead of each new session; the Z report goes through CloseSessionsOf instead.
void Tfr_KASSA_WRK::AutoCloseKKMSessions(const std::string& number) {
    ExecuteThrough(server_, "clLPPLRw",
                   TmySQL_Work::Lines({"declare @idglobal_clinic uniqueidentifier;",
                                       "set  @idglobal_clinic=[dbo].[getclinicID]() ",
                                       "EXEC  dbo.pr_CloseAutoActiveKKMSessions " + TmySQL_Work::Quoted(number) +
                                           ", @idglobal_clinic"}));
}

// Mind the order of the arguments: the planned close stands before the opening time here, while
// the procedure takes @dtopen before @dtclose. Both are TDateTime, so swapped arguments would
// compile and store the times the wrong way round.
void Tfr_KASSA_WRK::AutoOpenKKMSession(const std::string& number, const std::string& documentNumber,
                                       rtl::TDateTime plannedClose, rtl::TDateTime openTime) {
    ExecuteThrough(server_, "clLPPLRwq",
                   TmySQL_Work::Lines({"declare @idglobal_clinic uniqueidentifier;", "declare @nkassa  nvarchar(50);",
                                       "declare @dtopen datetime; ", "declare @dtclose datetime; ",
                                       "declare @ncash nvarchar(50); ", "set  @nkassa=" + TmySQL_Work::Quoted(number),
                                       "set  @idglobal_clinic=[dbo].[getclinicID]() ",
                                       "set  @dtopen=" + TmySQL_Work::Quoted(SqlTime(openTime)),
                                       "set  @dtclose=" + TmySQL_Work::Quoted(SqlTime(plannedClose)),
                                       "set  @ncash=" + TmySQL_Work::Quoted(documentNumber),
                                       "EXEC dbo.pr_OpenKKMSession\t@nkassa,@idglobal_clinic,@dtopen,@dtclose,@ncash"}));
}

// ---------------------------------------------------------------- X report

void Tfr_KASSA_WRK::tbXReportClick(vcl::TObject*) {
    // An X report leaves the shift open, so nothing is written to the database on either path. The
    // driver 8 branch returns by itself and the code below it serves the other driver.
    RunAction([this] {
        if (!Confirmed("Снять X-Отчет?")) return;
        if (DriverVersion() == 8) {
            TPortHold port(*this);
            if (!port.Taken()) return;
            // The mode has to be set before the report is asked for; if the register refuses it,
            // no report is started.
            if (SetMode8(2) != 0) {
                vcl::MessageDlg("Ошибка установки режима 2 - суточный отчет без гашения", vcl::mtError, vcl::mbOK);
                AddMessage("Ошибка установки режима 2 - суточный отчет без гашения");
                return;
            }
            WriteCashierAttributes8();
            Put8("ReportType", 2);
            if (Call8("Report") != 0) {
                vcl::MessageDlg("Ошибка снятия X отчета ", vcl::mtError, vcl::mbOK);
                AddMessage("Ошибка снятия X отчета ");
            }
            return;
        }
        TLinkHold link(*this);
        kassa_->_kkm_user_login = CashierName;
        kassa_->_kkm_user_inn = CashierInn;
        if (kassa_->PrintXReport() != 0) AddMessage(kassa_->fn_GetErrorMessages());
    });
}

// ---------------------------------------------------------------- the check of the sums

void Tfr_KASSA_WRK::RzToolButton7Click(vcl::TObject*) {
    RunAction([this] { ReconcileSessionSums(); });
}

// Compares what the register says it holds for the shift with the sum the database has for the
// session. The result stays in MismatchCount, 0 or 1, which the Z report reads right afterwards.
void Tfr_KASSA_WRK::ReconcileSessionSums() {
    CheckState();
    if (DriverVersion() == 8) ReadFigures8();
    MismatchCount = 0;
    AddInfoLine("Код сессии: " + SessionId);
    // Sales of 1000 less returns of 200, plus 500 put in and less 300 paid out, give 1000. If the
    // database says 900, the message shows -100: the difference is the database sum minus the
    // register's.
    const rtl::Currency registerSum = salePayments_ - saleReturnPayments_ + cashIn_ - cashOut_;
    const rtl::Currency databaseSum = LoadSessionSumFromDB();
    if (databaseSum != registerSum) {
        MismatchCount = 1;
        vcl::MessageDlg("Суммы не совпадают на " + rtl::CurrToStr(databaseSum - registerSum), vcl::mtError, vcl::mbOK);
    }
}

// Driver 8's figures of the shift: the payments of sales and sale returns by every kind of payment
// (register 3), cash in (4) and cash out (5).
void Tfr_KASSA_WRK::ReadFigures8() {
    TPortHold port(*this);
    if (!port.Taken()) return;
    // The three selectors must be set before GetRegister, which then fills Summ. A refusal raises,
    // so a missing figure is not taken for zero.
    auto read = [this](int checkType, int typeClose) {
        Put8("RegisterNumber", 3);
        Put8("CheckType", checkType);
        Put8("TypeClose", typeClose);
        if (Call8("GetRegister") != 0) throw rtl::Exception(Get8("ResultDescription").AsString());
        return rtl::Currency(Get8("Summ").AsDouble());
    };
    rtl::Currency sales, returns;
    // Ten kinds of payment for two types of receipt make twenty reads. The totals are kept in
    // local variables and stored only after the loop, so a failed read does not leave a partial
    // sum in the frame.
    for (int typeClose = 0; typeClose <= 9; ++typeClose) {
        sales += read(1, typeClose);
        returns += read(2, typeClose);
    }
    auto single = [this](int number) {
        Put8("RegisterNumber", number);
        if (Call8("GetRegister") != 0) throw rtl::Exception(Get8("ResultDescription").AsString());
        return rtl::Currency(Get8("Summ").AsDouble());
    };
    SetSalePayments(sales);
    SetSaleReturnPayments(returns);
    SetCashIn(single(4));
    SetCashOut(single(5));
}

// Gives the session's sum from the database, or kUnreadableSum when there is no usable answer.
// That value then goes through the ordinary comparison, where it shows up as a mismatch unless the
// register's sum equals it.
rtl::Currency Tfr_KASSA_WRK::LoadSessionSumFromDB() {
    data::TClientDataSet ds;
    work_->SetRemoteServer(server_);
    work_->Errors().Clear();
    work_->OpenQuery(TmySQL_Work::Lines({"declare @idsession uniqueidentifier;", "declare @sums money;",
                                         "set @idsession=" + TmySQL_Work::Quoted(SessionId) + ";",
                                         "exec dbo.prsys_kassa_getSumsOfKKM_bySession @idsession, @sums=@sums output;",
                                         "select @sums;"}),
                     "dsclhndsfxcw1s", ds);
    if (work_->ErrorCount() > 0) work_->ShowErrors();
    try {
        // A missing result is raised so that it ends in the same handler as a field that cannot be
        // read.
        if (!ds.Active() || ds.IsEmpty()) throw rtl::Exception("нет суммы");
        const rtl::Currency sum = ds.Fields()[0].AsCurrency();
        AddInfoLine("Сумма по таблице: " + rtl::CurrToStr(sum));
        return sum;
    } catch (const std::exception&) {
        AddMessage("Кривые суммы !!!");
        return rtl::Currency(kUnreadableSum);
    }
}

// ---------------------------------------------------------------- Z report

void Tfr_KASSA_WRK::tbZReportClick(vcl::TObject*) {
    RunAction([this] {
        if (!Confirmed("Снять Z-Отчет?")) return;
        // Runs before anything is closed, because the comparison needs the shift's figures as they
        // stand. A mismatch does not forbid the report, it only adds a second question.
        ReconcileSessionSums(); // the register's state read first
        if (MismatchCount > 0 &&
            !Confirmed("Несмотря на расхождение сумм вы действительно хотите снять Z отчет?"))
            return;
        if (DriverVersion() == 8) {
            ZReport8();
            return;
        }
        {
            TLinkHold link(*this);
            bool closed = false;
            try {
                kassa_->_kkm_user_login = CashierName;
                kassa_->_kkm_user_inn = CashierInn;
                if (kassa_->CloseSmena() == 0)
                    closed = true;
                else
                    AddMessage("_AtolKassa.CloseSmena() -> " + kassa_->fn_GetErrorMessages());
            } catch (const std::exception& e) {
                AddMessage(std::string("_AtolKassa.CloseSmena() -> ") + e.what());
                // Only a state of 0 confirms that the shift closed. An unreadable state gives -1
                // and leaves the sessions in the database open.
                closed = ShiftState10() == 0;
            }
            if (closed) {
                vcl::ShowMessage("Закрыли ");
                try {
                    pr_CloseSmena10Driver();
                } catch (const std::exception& e) {
                    AddMessage(std::string("pr_CloseSmena10Driver -> ") + e.what());
                }
            }
        }
        CheckSostKassa_10Ver();
    });
}

void Tfr_KASSA_WRK::pr_CloseSmena10Driver() {
    kassa_->SqlWork().SetRemoteServer(server_);
    std::string number = kassa_->_SN();
    // The driver's serial number comes first; an empty one or a lone dash is replaced by the
    // number the frame already holds.
    if (number.empty() || number == "-") number = RegisterNumber;
    RecordSessionChange("Смена закрыта в ККМ, но сессии не закрыты в базе", [&] { CloseSessionsOf(number); });
}

// Calls the same procedure as AutoCloseKKMSessions, but through the register object's own SQL
// connection and with the clinic id fetched on this side.
void Tfr_KASSA_WRK::CloseSessionsOf(const std::string& number) {
    auto& work = kassa_->SqlWork();
    work.SetRemoteServer(server_);
    // Cleared first, since the check after the call looks at the error count and would take an
    // older error for a failure of this one.
    work.Errors().Clear();
    work.ExecSQL(TmySQL_Work::Lines({"declare @kkm nvarchar(150);", "declare @idglobal_Clinic uniqueidentifier;",
                                     "set @kkm=" + TmySQL_Work::Quoted(number) + ";",
                                     "set @idglobal_Clinic=" + TmySQL_Work::Quoted(work.GetClinicID()) + ";",
                                     "exec [dbo].[pr_CloseAutoActiveKKMSessions] @kkm, @idglobal_Clinic;"}));
    // Errors are collected by the SQL object, so they are raised here for RecordSessionChange to
    // learn that the step failed.
    if (work.ErrorCount() > 0) throw rtl::Exception(work.GetErrorText());
}

// Driver 8's Z report: mode 3, report type 1; the register's sessions closed once it closed its shift.
void Tfr_KASSA_WRK::ZReport8() {
    TPortHold port(*this);
    if (!port.Taken()) return;
    if (RegisterNumber.empty()) SetKKMNumber(kassa_->_SN());
    if (SetMode8(3) != 0) {
        vcl::MessageDlg("Ошибка установки режима 3 - суточный отчет с гашением", vcl::mtError, vcl::mbOK);
        AddMessage("Ошибка установки режима 3 - суточный отчет с гашением");
        return;
    }
    WriteCashierAttributes8();
    Put8("ReportType", 1);
    bool closed = false;
    try {
        closed = Call8("Report") == 0;
        if (!closed) {
            vcl::MessageDlg("Ошибка снятия Z отчета ", vcl::mtError, vcl::mbOK);
            AddMessage("Ошибка снятия Z отчета ");
        }
    } catch (const std::exception& e) {
        AddMessage(e.what());
        // GetStatus must succeed before a shift that is not open counts as closed; negating
        // SessionOpened8() would take an unreadable state for a closed shift. If these calls raise
        // as well, the method is left before any session is closed.
        closed = Call8("GetStatus") == 0 && !Get8("SessionOpened").AsBoolean();
    }
    if (closed) {
        const std::string number = RegisterNumber;
        RecordSessionChange("Смена закрыта в ККМ, но сессии не закрыты в базе", [&] { CloseSessionsOf(number); });
    }
    // Shown whether or not the report succeeded, so the user sees the register's state after the
    // attempt.
    ShowRegisterSummary8();
}

} // namespace till
