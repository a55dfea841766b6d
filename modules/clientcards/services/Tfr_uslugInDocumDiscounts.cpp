// The discount commands of the services tab: a service or the whole bill fitted to a typed sum, and a
// percentage on the works or on works and materials (negative: a mark-up). Typed figures are parsed
// here and reach the batches as numbers: a sum rounded half away from zero to kopecks, a percentage with
// "," read as "."; text that is no number is refused with its conversion error and sends nothing.

#include "modules/clientcards/services/Tfr_uslugInDocum.h"

#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "rtl/Currency.h"
#include "rtl/Exception.h"
#include "rtl/Strings.h"
#include "vcl/Dialogs.h"
#include "vcl/Menus.h"
#include "vcl/VendorClasses.h"

#include <cmath>
#include <cstdio>

namespace clientcards {

using common::TmySQL_Work;

namespace {

// Shown by DiscountGuards for all four discount commands, so a discount is never fitted to a
// document that already has a bill.
constexpr const char* kHasBill =
    "В данном документе уже имеется счет!. Вначале его расформируйте или добавляйте услуги в новый документ!";
// Both percentage commands use this prompt. The typed sign goes to the server unchanged: 10 is a
// discount and -10 a mark-up.
constexpr const char* kPercentPrompt = "Введите %  (+ это скидка/ - это наценка)";

} // namespace

// Works on the scaled integer and not on a double, so the rounding is exact. "1000.005" is
// 10000050 ten-thousandths; adding 50 and dividing by 100 gives 100001 kopecks, printed as
// "1000.01".
std::string Tfr_uslugInDocum::MoneyLiteral(const std::string& typed) {
    const rtl::Currency value = rtl::Currency::FromString(rtl::Trim(typed));
    std::int64_t raw = value.Raw(); // ten-thousandths
    const std::int64_t sign = raw < 0 ? -1 : 1;
    // Integer division cuts towards zero, so the sign is taken off first and put back after. For
    // -0.125 this is (1250 + 50) / 100 = 13, so -13 kopecks; adding 50 to -1250 directly would
    // give -12.
    std::int64_t kopecks = (raw * sign + 50) / 100 * sign;
    const std::int64_t abs = kopecks < 0 ? -kopecks : kopecks;
    char buffer[40];
    // The minus is printed separately because the whole part of -5 kopecks is 0 and would lose it;
    // this way it comes out as "-0.05". A value rounded to 0 gets no minus, as the test is on the
    // rounded kopecks.
    std::snprintf(buffer, sizeof buffer, "%s%lld.%02lld", kopecks < 0 ? "-" : "",
                  static_cast<long long>(abs / 100), static_cast<long long>(abs % 100));
    return buffer;
}

// Turns "5,5" into "5.5000" and "33,33333" into "33.3333". The comma has to go because in a batch
// it would separate arguments instead of marking decimals.
std::string Tfr_uslugInDocum::PercentLiteral(const std::string& typed) {
    std::string text = rtl::Trim(typed);
    for (char& c : text)
        if (c == ',') c = '.';
    const double value = rtl::StrToFloat(text);
    // An infinity or a NaN has no form as a SQL number, so it is refused with the same kind of
    // exception as text that is no number, and Convert shows it the same way.
    if (!std::isfinite(value))
        throw rtl::EConvertError("'" + typed + "' is not a valid floating point value");
    return rtl::FloatToStrFixed(value, 4, rtl::TFormatSettings::Invariant()); // "." whatever the locale
}

// Runs before every discount command, and the first refusal is the only one shown.
// HasBillInDocument gives true when it cannot be read, so an unreadable bill state blocks the
// discount.
bool Tfr_uslugInDocum::DiscountGuards() {
    if (HasBillInDocument()) {
        ShowRefusal(kHasBill);
        return false;
    }
    if (IsPassedThroughUDS()) {
        ShowRefusal("Услуги прошли через UDS, чтобы сделать скидки, вначале сделайте UDS возврат!");
        return false;
    }
    return true;
}

// Supplies the starting text of the percentage prompts. It uses a worker of its own, apart from
// the one whose errors the tab shows, and an answer that is missing or null simply leaves the
// prompt empty.
std::string Tfr_uslugInDocum::ClientDiscountPercent() {
    TmySQL_Work sql(nullptr);
    sql.SetRemoteServer(server_);
    data::TClientDataSet ds;
    sql.OpenQuery(
        TmySQL_Work::Lines({"declare @idclienta nvarchar(50);", "declare @idglobal_clinic uniqueidentifier;",
                            "set @idclienta=" + TmySQL_Work::Quoted(clientId_) + ";",
                            "set @idglobal_clinic=dbo.getClinicID();",
                            "select dbo.fn_getValueSkidkiClienta(@idclienta, @idglobal_clinic)"}),
        "cledsqazur", ds);
    if (!ds.Active() || ds.IsEmpty() || ds.Fields()[0].IsNull()) return "";
    return ds.Fields()[0].AsString();
}

// A typed figure made a literal; a conversion error is shown and gives false.
static bool Convert(const std::string& typed, std::string& literal,
                    std::string (*convert)(const std::string&)) {
    try {
        // When the conversion throws, the assignment does not happen and literal keeps its value.
        // The callers have Convert last in their && chain, so false means no batch is sent.
        literal = convert(typed);
        return true;
    } catch (const rtl::Exception& e) {
        vcl::MessageDlg(e.Message(), vcl::mtError, vcl::mbOK);
        return false;
    }
}

// Fits one service, the current row of the services grid, to the typed sum. Clinic and service key
// both come from that row, not from the document. A typed "1500" is sent as 1500.00.
void Tfr_uslugInDocum::FitDiscountToServiceSum() {
    std::string typed;
    std::string sum;
    // An empty or blank entry is treated like Cancel: it is tested before Convert, so it causes no
    // conversion error.
    if (vcl::InputQuery("Сумма услуги", "Введите требуемую сумму услуги", typed) &&
        !rtl::Trim(typed).empty() && Convert(typed, sum, &MoneyLiteral)) {
        worker_->ExecSQL(TmySQL_Work::Lines(
            {"declare @idglobal_Clinic uniqueidentifier;", "declare @gl_ind_services uniqueidentifier;",
             "declare @waitSumma money; ",
             "set @idglobal_Clinic=" + TmySQL_Work::Quoted(LineText("idglobal_clinic")) + ";",
             "set @gl_ind_services=" + TmySQL_Work::Quoted(LineText("gl_IND_SERVICES")) + ";",
             "set @waitSumma=" + sum + ";",
             "exec dbo.prsys_karta_serv_SetPodborSkidki_OneServOnlyWrk "
             "@idglobal_Clinic,@gl_ind_services,@waitSumma;"}));
        worker_->ShowErrors();
    }
    // Runs after a cancelled or refused entry too, so the grid is reloaded on every path that
    // returns normally.
    RefreshData();
}

// Does for the whole document what FitDiscountToServiceSum does for one line, so the keys come
// from the document row and no service needs to be selected.
void Tfr_uslugInDocum::FitDiscountToBillSum() {
    std::string typed;
    std::string sum;
    if (vcl::InputQuery("Сумма счета", "Введите требуемую сумму счета", typed) && !rtl::Trim(typed).empty() &&
        Convert(typed, sum, &MoneyLiteral)) {
        worker_->ExecSQL(TmySQL_Work::Lines(
            {"declare @idglobal_Clinic uniqueidentifier;", "declare @docum_code nvarchar(50);",
             "declare @waitSum money;", "set @idglobal_Clinic=" + DocLiteral("idglobal_clinic") + ";",
             "set @docum_code=" + DocLiteral("DOCUM_CODE") + ";", "set @waitSum=" + sum + ";",
             "exec dbo.prsys_karta_serv_SetPodborSkidki_AllServOnlyWrk  "
             "@idglobal_Clinic,@docum_code,@waitSum;"}));
        worker_->ShowErrors();
    }
    RefreshData();
}

void Tfr_uslugInDocum::SetDiscountOnWorks() {
    // The prompt opens with the client's own percentage, so pressing OK at once applies it. It
    // passes through PercentLiteral like a typed one, and a decimal comma in it does no harm.
    std::string typed = ClientDiscountPercent();
    std::string percent;
    if (vcl::InputQuery("Скидка", kPercentPrompt, typed) && !rtl::Trim(typed).empty() &&
        Convert(typed, percent, &PercentLiteral)) {
        worker_->ExecSQL(TmySQL_Work::Lines(
            {"declare @docum_code nvarchar(50);", "declare @idglobal_Clinic uniqueidentifier;",
             "declare @percent float;", "set @docum_code=" + DocLiteral("DOCUM_CODE") + ";",
             "set @idglobal_Clinic=dbo.getClinicID();", "set @percent=" + percent + ";",
             "exec dbo.prsys_karta_serv_SetSkidki_onlyWrk  @docum_code,@idglobal_Clinic,"
             "@percent;"}));
        worker_->ShowErrors();
    }
    RefreshData();
}

// Same dialogue as SetDiscountOnWorks, but the procedure covers materials as well as works. The
// batch goes through a local worker, so its errors must be shown from that worker and not from
// worker_.
void Tfr_uslugInDocum::SetDiscountOnAll() {
    std::string typed = ClientDiscountPercent();
    std::string percent;
    if (vcl::InputQuery("Скидка", kPercentPrompt, typed) && !rtl::Trim(typed).empty() &&
        Convert(typed, percent, &PercentLiteral)) {
        TmySQL_Work sql(nullptr);
        sql.SetRemoteServer(server_);
        sql.ExecSQL(TmySQL_Work::Lines(
            {"declare @idglobal_clinic uniqueidentifier;", "declare @documCode nvarchar(50);",
             "declare @procentValue real;", "set @idglobal_clinic=dbo.getClinicID();",
             "set @documCode=" + DocLiteral("DOCUM_CODE") + ";", "set @procentValue=" + percent + ";",
             "exec [dbo].[prsys_kartadocum_SetProcentOnServices] @idglobal_clinic,@documCode,"
             "@procentValue;"}));
        sql.ShowErrors();
    }
    RefreshData();
}

// Each item, once its guards let it run, ends with the loyalty write-off state read again.
void Tfr_uslugInDocum::N15Click(vcl::TObject*) {
    if (!DiscountGuards()) return;
    FitDiscountToServiceSum();
    // Comes after the command because the command changes prices and reloads the tab; the
    // write-off state read earlier would belong to the old sums.
    RefreshUDSWriteOffState();
}
void Tfr_uslugInDocum::N17Click(vcl::TObject*) {
    if (!DiscountGuards()) return;
    FitDiscountToBillSum();
    RefreshUDSWriteOffState();
}
void Tfr_uslugInDocum::N13Click(vcl::TObject*) {
    if (!DiscountGuards()) return;
    SetDiscountOnWorks();
    RefreshUDSWriteOffState();
}
void Tfr_uslugInDocum::N12Click(vcl::TObject*) {
    if (!DiscountGuards()) return;
    SetDiscountOnAll();
    RefreshUDSWriteOffState();
}

} // namespace clientcards
