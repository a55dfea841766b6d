// The state checks of the register work frame for both drivers, the summary grid and the three actions of
// "Дополнительно" (Tfr_KASSA_WRK.h).

#include "modules/till/register/Tfr_KASSA_WRK.h"

#include "modules/till/register/TillData.h"

#include "common/kassa/TAtolKassa.h"

#include "data/TClientDataSet.h"
#include "rtl/Exception.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Graphics.h"
#include "vcl/Grids.h"
#include "vcl/ImgList.h"
#include "vcl/VendorClasses.h"

#include <algorithm>
#include <array>

namespace till {

namespace {

// Reads the fiscal register's state and shows it in the summary grid, the labels, the command
// buttons and the message log. Driver 10 is read through methods of kassa_ that throw on failure;
// driver 8 is driven by properties: Put8 sets an input, Call8 runs a command and returns 0 on
// success, and Get8 reads the outcome, so each result has to be read before the next command
// replaces it. The state checks finish by setting the buttons to match the shift. The three extra
// actions work with driver 8 only and write to the information area.
constexpr int kColumns = 7;
constexpr int kRows = 22;
// A cell's text stands 2 px inside it on either side.
constexpr int kSummaryCellMargins = 4;

// The column index is also the receipt type given to the drivers, 1 for a sale up to 6 for a
// cancelled purchase, so the order must not change. Column 0 is blank because it holds the row
// captions.
const std::array<const char*, kColumns> kColumnCaptions = {
    "", "продажа", "возврат продажи", "аннул.продажи", "покупка", "возврат покупки", "аннул. покупки"};

// For driver 8, rows 1 to 12 are also the register numbers requested in ShowRegisterSummary8, so
// moving a caption would put it beside another figure. Rows 13 and 14 have no caption.
const std::array<const char*, kRows> kRowCaptions = {
    "",
    "Сумма всех регистраций",
    "Сумма всех сторно",
    "Сумма платежей",
    "Сумма внесений наличных денег в ККМ",
    "Сумма выплат наличных денег из ККМ",
    "Количество всех регистрации",
    "Количество всех сторно",
    "Количество всех внесений наличных денег в ККМ",
    "Количество всех выплат наличных денег из ККМ",
    "Сумма наличности в ККМ",
    "Выручка",
    "Сумма сменного итога",
    "",
    "",
    "Кол-во оставшихся перерегистраций",
    "Кол-во оставшихся сменных записей в фискальной памяти ККМ",
    "Текущие дата и время в ККМ",
    "Состояние смены",
    "Номер смены",
    "Заводской номер ККМ",
    "Марка ККМ",
};

std::string Money(rtl::Currency value) {
    return rtl::CurrToStr(value);
}

} // namespace

// Column 0 is 300 px wide, the others 80; a column whose captions need more under the screen's font
// is widened to them (with the cell's margins), so that no caption is cut.
void Tfr_KASSA_WRK::SetupSummaryGrid() {
    SG1->SetColCount(kColumns);
    SG1->SetRowCount(kRows);
    for (int c = 1; c < kColumns; ++c) SG1->SetCells(c, 0, kColumnCaptions[static_cast<std::size_t>(c)]);
    for (int r = 1; r < kRows; ++r) SG1->SetCells(0, r, kRowCaptions[static_cast<std::size_t>(r)]);
    // The wording of row 3 depends on the driver. It is set before the widths are measured, so the
    // column fits the text really shown.
    SG1->SetCells(0, 3, DriverVersion() == 8 ? "Сумма платежей" : "Сумма оплат");
    // Returns the larger of the given width and the text width plus margins: a caption of 310 px
    // against 300 gives 314, while one of 200 px leaves 300.
    auto fitted = [this](int designed, const std::string& caption) {
        return std::max(designed, vcl::TextExtentOf(SG1->Font(), caption).cx + kSummaryCellMargins);
    };
    int first = 300;
    // The result is fed back in, so after the loop first holds the widest need of all the rows.
    for (int r = 1; r < kRows; ++r) first = fitted(first, SG1->Cells(0, r));
    SG1->SetColWidths(0, first);
    for (int c = 1; c < kColumns; ++c) SG1->SetColWidths(c, fitted(80, SG1->Cells(c, 0)));
}

// An index past the end of the image list keeps the current picture. The index must not be
// negative, as only the upper bound is checked.
void Tfr_KASSA_WRK::SetStateImage(int index) {
    if (index < IML1->Count()) IML1->GetBitmap(index, IM1->Picture().Bitmap());
    IM1->Invalidate();
}

// ---------------------------------------------------------------- driver 10

void Tfr_KASSA_WRK::CheckSostKassa_10Ver() {
    // A local object, so what it holds lasts until the method returns, also when a read below
    // throws.
    TLinkHold link(*this);
    SetupSummaryGrid();
    // The first failing read ends the whole block: cells filled before it keep their new values,
    // the rest are not updated, and the message gives the reason.
    try {
        auto& k = *kassa_;
        k.QueryStatus();
        Label4->SetCaption(Money(k.GetCashSum()));
        for (int c = 1; c <= 6; ++c) {
            SG1->SetCells(c, 1, Money(k.GetRegistrationsSum(c)));
            SG1->SetCells(c, 2, Money(k.GetCancellationSum(c)));
            SG1->SetCells(c, 3, Money(k.GetPaymentSumAll(c)));
        }
        // Types 1 and 2 are the sale and sale return columns; their payment totals are also kept
        // in the frame, together with the cash paid in and out.
        SetSalePayments(k.GetPaymentSumAll(1));
        SetSaleReturnPayments(k.GetPaymentSumAll(2));
        SetCashIn(k.GetCashInSum());
        SetCashOut(k.GetCashOutSum());
        AddInfoLine("_sum_InputSale=" + Money(salePayments_));
        AddInfoLine("_sum_InputSaleBack=" + Money(saleReturnPayments_));
        AddInfoLine("_sum_InputCash=" + Money(cashIn_));
        AddInfoLine("_sum_OutputCash=" + Money(cashOut_));
        SetKKMNumber(k._statusSerialNumber);
        SG1->SetCells(1, 20, k._statusSerialNumber);
        GetCurrentActiveSessionID();
        // Replaces the GetCashSum figure shown at the start; if a read in between fails, that
        // first figure stays on the label.
        Label4->SetCaption(Money(k.GetCashSumTotal()));
        SG1->SetCells(1, 4, Money(k.GetCashInSum()));
        SG1->SetCells(1, 5, Money(k.GetCashOutSum()));
        SG1->SetCells(1, 8, std::to_string(k.GetCashInCount()));
        SG1->SetCells(1, 9, std::to_string(k.GetCashOutCount()));
        SG1->SetCells(1, 11, Money(k.GetRevenue()));
        // Refreshes the shift's state, text and date, which the next three cells and
        // ShowShiftState10 read.
        k.QueryShiftState();
        SG1->SetCells(1, 18, k._ShiftStateText);
        // Joins the state text to the date in the next cell: "до:" for an open shift, "была
        // открыта до:" for an expired one, nothing for others.
        SG1->SetCells(2, 18, k._ShiftState == 1 ? "до:" : k._ShiftState == 2 ? "была открыта до:" : "");
        SG1->SetCells(3, 18, rtl::FormatDateTime("dd.mm.yyyy hh:nn:ss", k._ShiftDateTime));
    } catch (const std::exception& e) {
        AddMessage(std::string("Не могу считать парметры ккм :") + e.what());
    }
    // Outside the try block, so the buttons are set even after a failed read, from the last shift
    // state kassa_ holds.
    ShowShiftState10(kassa_->_ShiftState);
}

// State 0 is closed, 1 open and 2 expired. State 2 changes only the caption and the picture and
// leaves the buttons as they were; other values change nothing.
void Tfr_KASSA_WRK::ShowShiftState10(int state) {
    switch (state) {
    case 0:
        Label5->SetCaption("Закрыта");
        SetCommand(tbOpenSmena, true);
        SetStateImage(0);
        break;
    case 1:
        SetCommand(tbOpenSmena, false);
        SetCommand(tbXReport, true);
        SetCommand(tbZReport, true);
        SetStateImage(1);
        Label5->SetCaption("Открыта");
        break;
    case 2:
        Label5->SetCaption("Истекла");
        SetStateImage(0);
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------- driver 8

void Tfr_KASSA_WRK::CheckSostKassa_8Ver() {
    TPortHold port(*this);
    // If the port is not obtained, the method leaves before touching the grid, so the figures
    // already shown stay.
    if (!port.Taken()) return;
    SetupSummaryGrid();
    if (const int code = Call8("GetStatus"); code != 0) {
        AddMessage("Ошибка " + std::to_string(code) + ". Не могу получить состояние ККМ");
        return;
    }
    AddMessage(Get8("Fiscal").AsBoolean() ? "ККМ фискализирована" : "ККМ не фискализирована");
    SetKKMNumber(Get8("SerialNumber").AsString());
    Label1->SetCaption(RegisterNumber);
    AddMessage("Серийный номер ККМ: " + RegisterNumber);
    if (Call8("GetStatus") != 0) {
        AddMessage("Ошибка. Не могу получить состояние ККМ");
        return;
    }
    if (Call8("GetCurrentMode") != 0) {
        AddMessage("Ошибка. Не могу прочитать установленный режим ККМ");
        return;
    }
    AddMessage("Установлен режим работы: " + Get8("Mode").AsString());
    // The full walk over the registers is optional because it takes dozens of device calls. When
    // it is off, the shift cells are filled by the lines below alone.
    if (checkSvodInfoKKM->Checked()) ShowRegisterSummary8();
    ShowShiftState8(Get8("SessionOpened").AsBoolean());
    SG1->SetCells(2, 18, Date8());
    SG1->SetCells(3, 18, Time8());
    ShowReceiptState8();
}

void Tfr_KASSA_WRK::ShowShiftState8(bool open) {
    RzToolbar1->SetEnabled(true);
    if (open) {
        SG1->SetCells(1, 18, "ОТКРЫТА до");
        SetCommand(tbOpenSmena, false);
        SetCommand(tbXReport, true);
        SetCommand(tbZReport, true);
        SetStateImage(1);
        Label5->SetCaption("Открыта");
        return;
    }
    SG1->SetCells(1, 18, "ЗАКРЫТА");
    SetCommand(tbOpenSmena, true);
    SetCommand(tbXReport, false);
    SetCommand(tbZReport, false);
    // For a register that is not an Atol one, a "closed" answer is not taken as a reason to block
    // work: the buttons just disabled are enabled again, with the cash in and out buttons, and the
    // label says that the state is not supported. This has to follow the normal closed settings,
    // as it overrides them.
    if (IsNotAtolRegister()) {
        for (auto* button : {tbOpenSmena, tbXReport, tbZReport, btnCAshINput, btnCAshOutput}) SetCommand(button, true);
        RzPanel1->SetEnabled(true);
        RzPageControl1->SetEnabled(true);
        SetStateImage(1);
        Label5->SetCaption("не поддерживает");
    } else {
        SetStateImage(0);
        Label5->SetCaption("Закрыта");
    }
}

// Walks the driver's registers and puts each answer in its cell. A read that fails leaves its cell
// as it was and the walk goes on, so one unsupported register does not stop the summary.
void Tfr_KASSA_WRK::ShowRegisterSummary8() {
    // Runs GetRegister for the inputs set so far; summ and count then pick the property that holds
    // the answer, so they are meaningful only straight after a successful read.
    auto read = [this] { return Call8("GetRegister") == 0; };
    auto summ = [this] { return Money(rtl::Currency(Get8("Summ").AsDouble())); };
    auto count = [this] { return Get8("Count").AsString(); };
    // The row is used as the register number too: row 4 asks for register 4 and puts its sum in
    // cell (1, 4). The loop makes 43 reads: 30 for the five rows split by receipt type, 4 for rows
    // 13 and 14, and 9 single ones.
    for (int row = 1; row <= 16; ++row) {
        Put8("RegisterNumber", row);
        switch (row) {
        case 1:
        case 2:
        case 3:
        case 6:
        case 7:
            for (int c = 1; c <= 6; ++c) {
                Put8("CheckType", c);
                if (row == 3) Put8("TypeClose", 0);
                // Rows 6 and 7 hold numbers of operations and rows 1 to 3 hold money: row 6 with c
                // = 2 shows the count of sale returns, row 2 with c = 2 their reversed sum.
                if (read()) SG1->SetCells(c, row, row >= 6 ? count() : summ());
                // Lets the window repaint during the long walk. It also lets other user events run
                // between two device calls.
                vcl::Application->ProcessMessages();
            }
            break;
        case 13:
        case 14:
            for (int op = 0; op <= 1; ++op) {
                Put8("OperationType", op);
                // Operation 0 goes to the sale column (1) and operation 1 to the purchase column
                // (4).
                if (read()) SG1->SetCells(op == 0 ? 1 : 4, row, summ());
                vcl::Application->ProcessMessages();
            }
            break;
        case 8:
        case 9:
        case 15:
        case 16:
            if (read()) SG1->SetCells(1, row, count());
            vcl::Application->ProcessMessages();
            break;
        default: // 4, 5, 10, 11, 12
            if (read()) SG1->SetCells(1, row, summ());
            vcl::Application->ProcessMessages();
            break;
        }
    }
    Put8("RegisterNumber", 17);
    if (read()) {
        SG1->SetCells(2, 17, Date8());
        SG1->SetCells(3, 17, Time8());
    }
    Put8("RegisterNumber", 18);
    // Stays false when register 18 cannot be read, so an unknown shift is shown as closed.
    bool open = false;
    if (read()) {
        open = Get8("SessionOpened").AsBoolean();
        SG1->SetCells(2, 18, Date8());
        SG1->SetCells(3, 18, Time8());
    }
    // From here on the register number and the row differ: 21 goes to row 19, 22 to row 20 and 23
    // to row 21.
    Put8("RegisterNumber", 21);
    if (read()) SG1->SetCells(1, 19, Get8("Session").AsString());
    Put8("RegisterNumber", 22);
    if (read()) SG1->SetCells(1, 20, Get8("SerialNumber").AsString());
    Put8("RegisterNumber", 23);
    try {
        // A refused read is turned into an exception, so that it and a failed database look-up in
        // GetModelName end in the same fallback text.
        if (!read()) throw rtl::Exception(Get8("ResultDescription").AsString());
        SG1->SetCells(1, 21, GetModelName(Get8("Model").AsInteger()) + " " + Get8("ROMVersion").AsString());
    } catch (const std::exception&) {
        SG1->SetCells(1, 21, "Ошибка определения имени");
    }
    // Uses the flag saved from register 18, because several more commands have run since then.
    ShowShiftState8(open);
    if (Call8("GetSumm") == 0) Label4->SetCaption(summ());
    // The session is looked up only for an open shift; the cash movements are loaded in both
    // cases.
    if (open) {
        RzPageControl1->SetEnabled(true);
        if (const std::string line = ReceiptStateText(Get8("CheckState").AsInteger()); !line.empty())
            lbSostCheka->SetCaption(line + "  Сумма " + summ());
        AddMessage("GetCurrentActiveSessionID...");
        GetCurrentActiveSessionID();
        AddMessage("LoadCashMoove()...");
    } else {
        AddMessage("session close - LoadCashMoove()...");
    }
    LoadCashMoove();
}

// Reads the receipt state and sum left in the driver's properties, so it must be called before
// another command replaces them. GetSumm comes last for the same reason: it puts the cash total
// into the same "Summ" property that holds the receipt's sum.
void Tfr_KASSA_WRK::ShowReceiptState8() {
    if (Get8("SessionOpened").AsBoolean()) {
        RzPageControl1->SetEnabled(true);
        // An empty state text leaves the label unchanged.
        if (const std::string line = ReceiptStateText(Get8("CheckState").AsInteger()); !line.empty())
            lbSostCheka->SetCaption(line + "  Сумма последнего чека: " +
                                    rtl::CurrToStr(rtl::Currency(Get8("Summ").AsDouble())));
        AddMessage("GetCurrentActiveSessionID...");
        GetCurrentActiveSessionID();
        AddMessage("LoadCashMoove()...");
    } else {
        AddMessage("session close - LoadCashMoove()...");
    }
    LoadCashMoove();
    if (Call8("GetSumm") == 0) Label4->SetCaption(rtl::CurrToStr(rtl::Currency(Get8("Summ").AsDouble())));
}

// Looks the driver's numeric model code up in the database, not in the device. A code without a
// row, or with a null name, gives the fixed text for an undefined model.
std::string Tfr_KASSA_WRK::GetModelName(int modelCode) {
    auto ds = OpenThrough(server_, "clgtkkmn", "select nkkm from cfg_kkmnameslist where idkkm=" + std::to_string(modelCode));
    if (ds->IsEmpty() || ds->Fields()[0].IsNull()) return "Неопределена";
    return ds->Fields()[0].AsString();
}

// ---------------------------------------------------------------- "Дополнительно"

namespace {
// True means the caller must stop; the user has then already been told why. The three actions
// below test it before taking the port.
bool RefusedWithout8(Tfr_KASSA_WRK& frame) {
    if (frame.DriverVersion() == 8) return false;
    frame.AddMessage("Действие выполняется только через драйвер 8");
    return true;
}
} // namespace

void Tfr_KASSA_WRK::btnFNLinkStateClick(vcl::TObject*) {
    RunAction([this] { ShowFNLinkState(); });
}
void Tfr_KASSA_WRK::btnUnsentDocumentsClick(vcl::TObject*) {
    RunAction([this] { ShowUnsentDocuments(); });
}
void Tfr_KASSA_WRK::btnRegistrationDataClick(vcl::TObject*) {
    RunAction([this] { ShowRegistrationData(); });
}

void Tfr_KASSA_WRK::ShowFNLinkState() {
    if (RefusedWithout8(*this)) return;
    TPortHold port(*this, "Успешно заняли порт");
    if (!port.Taken()) return;
    // A failed reset is only reported; the mode is still set and the three reads are still tried.
    if (const int code = ResetMode8(); code != 0) AddMessage("Ошибка ккм номер: " + std::to_string(code));
    AddInfoLine("Выставляем режим SetMode()=0");
    SetMode8(0);
    const struct {
        int kind;
        const char* label;
        const char* error;
    } reads[] = {{1, "Код ошибки сети: ", "Ошибка ->Код ошибки сети ->"},
                 {2, "Код ошибки ОФД: ", "Ошибка ->Код ошибки ОФД ->"},
                 {3, "Код ошибки ФН: ", "Ошибка ->Код ошибки ФН ->"}};
    for (const auto& r : reads) {
        // The try block is inside the loop, so a failure for one kind is logged under its own
        // label and the remaining kinds are still read.
        try {
            Put8("RegisterNumber", 43);
            // The property works both ways: it takes the kind of error wanted and, after
            // GetRegister, holds the code found. For the second pass 2 is written and the value
            // read back is the OFD error code, so it must be set anew each time.
            Put8("OFDLastError", r.kind);
            if (Call8("GetRegister") != 0) throw rtl::Exception(Get8("ResultDescription").AsString());
            AddInfoLine(r.label + Get8("OFDLastError").AsString());
        } catch (const std::exception& e) {
            AddInfoLine(r.error + std::string(e.what()));
        }
    }
}

void Tfr_KASSA_WRK::ShowUnsentDocuments() {
    if (RefusedWithout8(*this)) return;
    TPortHold port(*this);
    if (!port.Taken()) return;
    SetMode8(0);
    std::vector<std::string> lines;
    Put8("RegisterNumber", 44);
    Call8("GetRegister");
    lines.push_back("Количество неотправленных документов: " + Get8("Count").AsString());
    Put8("RegisterNumber", 45);
    Call8("GetRegister");
    // The date is formatted by kassa_ from the result of register 45, so it has to be taken
    // straight after that read.
    lines.push_back("Дата самого старого неотправленного документа: " + kassa_->fn_getDataKKMByString());
    // The memo is replaced in one go at the end; a refusal, a busy port or an exception before
    // this leaves its old text.
    RzMemo1->SetLines(lines);
}

// Collects 17 lines: four attributes, the storage number, two about the last registration and five
// for each of the two documents read in the loop.
void Tfr_KASSA_WRK::ShowRegistrationData() {
    if (RefusedWithout8(*this)) return;
    TPortHold port(*this);
    if (!port.Taken()) return;
    SetMode8(0);
    std::vector<std::string> lines;
    const std::pair<int, const char*> attributes[] = {{1048, "Наименование пользователя: "},
                                                      {1018, "ИНН пользователя: "},
                                                      {1062, "Выбранные СНО: "},
                                                      {1037, "Регистрационный номер ККТ: "}};
    // Each attribute is read by number: 1018 is written to AttrNumber, ReadAttribute runs, and
    // AttrValue is added after the INN label.
    for (const auto& [number, label] : attributes) {
        Put8("AttrNumber", number);
        Call8("ReadAttribute");
        lines.push_back(label + Get8("AttrValue").AsString());
    }
    Put8("RegisterNumber", 47);
    Call8("GetRegister");
    lines.push_back("Номер фискального накопителя: " + Get8("SerialNumber").AsString());
    // Reads the properties at the moment it is called, so it gives the date of the latest
    // GetRegister and must be used before the next one.
    auto dayTime = [this] {
        return Date8() + " " + Get8("Hour").AsString() + ":" + Get8("Minute").AsString();
    };
    Put8("RegisterNumber", 48);
    Call8("GetRegister");
    lines.push_back("Номер ФД последней регистрации/перерегистрации: " + Get8("DocNumber").AsString());
    lines.push_back("Дата ФД последней регистрации/перерегистрации: " + dayTime());
    // Registers 51 and 52 answer with the same set of properties, so one body with the same labels
    // serves both; the lines of 51 come first in the memo.
    for (int number : {51, 52}) {
        Put8("RegisterNumber", number);
        Call8("GetRegister");
        lines.push_back("Номер фискального документа: " + Get8("DocNumber").AsString());
        lines.push_back("Тип чека: " + Get8("LastCheckType").AsString());
        lines.push_back("Сумма чека: " + Get8("Summ").AsString());
        lines.push_back("Дата и время чека: " + dayTime());
        lines.push_back("Фискальный признак документа: " + Get8("FiscalSign").AsString());
    }
    RzMemo1->SetLines(lines);
}

} // namespace till
