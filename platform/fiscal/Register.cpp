/*
 * Emulates a fiscal cash register whose memory is a folder: a state file, two ini files for
 * identity and faults, a journal that stands for the paper tape, and a lock file. State-changing
 * commands go through Mutate, which locks the folder, loads the state, lets a lambda check and
 * change it, saves it and appends the printed text to the journal. A check that throws leaves the
 * saved state alone. Shift, receipt, payment and cash rules live in those lambdas, while helpers
 * above them convert money and time, parse files and build document text. Simulated faults are
 * counters consumed along the way.
 */
#include "fiscal/Register.h"

#include "os/TRegistry.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <sstream>
#include <sys/file.h>
#include <unistd.h>

namespace fiscal {

namespace fs = std::filesystem;

// ---------------------------------------------------------------- errors

std::string ErrorText(ErrorCode code) {
    // There is no default label, so compilers that warn about unhandled enumerators will point
    // here when a code is added. Numbers outside the enumeration reach the text after the switch.
    switch (code) {
    case ErrorCode::Ok:
        return "Ошибок нет";
    case ErrorCode::NoConnection:
        return "Нет связи";
    case ErrorCode::NoPaper:
        return "Нет бумаги";
    case ErrorCode::ShiftExpired:
        return "Смена превысила 24 часа";
    case ErrorCode::ShiftClosed:
        return "Смена закрыта - операция невозможна";
    case ErrorCode::ShiftOpened:
        return "Смена открыта - операция невозможна";
    case ErrorCode::ReceiptClosed:
        return "Чек закрыт - операция невозможна";
    case ErrorCode::ReceiptOpened:
        return "Чек открыт - операция невозможна";
    case ErrorCode::NotPaid:
        return "Чек оплачен не полностью";
    case ErrorCode::NonCashOverpaid:
        return "Сумма неналичных оплат превышает сумму чека";
    case ErrorCode::NotEnoughCash:
        return "Не хватает наличности в денежном ящике";
    case ErrorCode::EmptyReceipt:
        return "Чек не содержит позиций";
    case ErrorCode::InvalidParam:
        return "Неверное значение параметра";
    case ErrorCode::MissingParam:
        return "Не задан обязательный параметр";
    case ErrorCode::DocumentNotClosed:
        return "Документ не закрыт";
    case ErrorCode::InvalidMode:
        return "Неверный режим";
    case ErrorCode::WrongPassword:
        return "Неверный пароль";
    case ErrorCode::NotSupported:
        return "Команда не поддерживается";
    case ErrorCode::ConnectionClosed:
        return "Соединение с ККТ не установлено";
    case ErrorCode::Internal:
        return "Внутренняя ошибка ККТ";
    }
    return "Неизвестная ошибка";
}

// The detail goes in parentheses after the standard text, for example "Неверное значение параметра
// (сумма)". The code is kept separately, so callers need not parse the message.
EFiscalError::EFiscalError(ErrorCode code, std::string detail)
    : rtl::Exception(detail.empty() ? ErrorText(code) : ErrorText(code) + " (" + detail + ")"), code_(code) {}

// These strings are the keys of faults.ini. Changing one would make counters already stored under
// the old key stop having an effect.
const char* FaultName(Fault fault) {
    switch (fault) {
    case Fault::PaperOut:
        return "paper_out";
    case Fault::NotClosedAfterClose:
        return "not_closed";
    case Fault::CommunicationLost:
        return "no_connection";
    case Fault::ShiftOver24Hours:
        return "shift_expired";
    case Fault::CallRaises:
        return "call_raises";
    }
    return "";
}

// ---------------------------------------------------------------- money and time

Money MoneyFromDouble(double rubles) {
    // The limit of 9.0e13 rubles is 9.0e15 kopecks, which fits in 64 bits and stays below 2^53,
    // where a double still holds whole numbers exactly. NaN and infinity are refused first.
    if (!std::isfinite(rubles) || std::fabs(rubles) > 9.0e13)
        throw EFiscalError(ErrorCode::InvalidParam, "сумма");
    // Rounds to the nearest kopeck, because binary fractions fall slightly short: 0.29 * 100 is a
    // little under 29, and plain truncation would store 28.
    return static_cast<Money>(std::llround(rubles * 100.0));
}

double MoneyToDouble(Money kopecks) {
    return static_cast<double>(kopecks) / 100.0;
}

std::string FormatMoney(Money kopecks) {
    const bool negative = kopecks < 0;
    // Negates in unsigned arithmetic, so that even the smallest 64-bit value has a defined
    // absolute value. The sign is printed separately: -5 gives "-0.05", which a signed division
    // would show without its minus.
    const std::uint64_t a =
        negative ? 0 - static_cast<std::uint64_t>(kopecks) : static_cast<std::uint64_t>(kopecks);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%s%llu.%02llu", negative ? "-" : "",
                  static_cast<unsigned long long>(a / 100), static_cast<unsigned long long>(a % 100));
    return buf;
}

// Returns local wall time counted as if it were UTC. With an offset of three hours, 10800 seconds
// are added to the Unix time, and gmtime_r later yields the local clock reading.
WallSeconds SystemWallClock() {
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    return static_cast<WallSeconds>(t) + local.tm_gmtoff;
}

// 25569 is the number of days from 1899-12-30 to 1970-01-01. Noon of the first Unix day, 43200
// seconds, becomes 25569.5.
double WallToDateTime(WallSeconds seconds) {
    return static_cast<double>(seconds) / 86400.0 + 25569.0;
}

// Inverse of WallToDateTime. Rounding to the nearest second is needed because a day fraction is
// rarely exact in a double.
WallSeconds DateTimeToWall(double dateTime) {
    return static_cast<WallSeconds>(std::llround((dateTime - 25569.0) * 86400.0));
}

namespace {

// Uses gmtime_r on purpose: WallSeconds already contains the local offset, and localtime_r would
// add it a second time.
std::string FormatTime(WallSeconds s) {
    const std::time_t t = static_cast<std::time_t>(s);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[80];
    std::snprintf(buf, sizeof buf, "%02d.%02d.%04d %02d:%02d:%02d", tm.tm_mday, tm.tm_mon + 1,
                  tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

constexpr WallSeconds kShiftLength = 24 * 60 * 60;

const char* ReceiptTitle(ReceiptType type) {
    switch (type) {
    case ReceiptType::Sell:
        return "ПРИХОД";
    case ReceiptType::SellReturn:
        return "ВОЗВРАТ ПРИХОДА";
    case ReceiptType::SellCorrection:
        return "КОРРЕКЦИЯ ПРИХОДА";
    case ReceiptType::Buy:
        return "РАСХОД";
    case ReceiptType::BuyReturn:
        return "ВОЗВРАТ РАСХОДА";
    case ReceiptType::BuyCorrection:
        return "КОРРЕКЦИЯ РАСХОДА";
    case ReceiptType::None:
        break;
    }
    return "";
}

const char* PaymentTitle(PaymentType type) {
    switch (type) {
    case PaymentType::Cash:
        return "НАЛИЧНЫМИ";
    case PaymentType::Electronically:
        return "БЕЗНАЛИЧНЫМИ";
    case PaymentType::Prepaid:
        return "ПРЕДВАРИТЕЛЬНАЯ ОПЛАТА (АВАНС)";
    case PaymentType::Credit:
        return "ПОСЛЕДУЮЩАЯ ОПЛАТА (КРЕДИТ)";
    case PaymentType::Other:
        return "ИНАЯ ФОРМА ОПЛАТЫ";
    default:
        break;
    }
    // The returned pointer may refer to this buffer and is valid until the next such call on the
    // same thread. Callers copy it into a string at once. A payment type with value 5 is shown as
    // number 6.
    static thread_local char buf[64];
    std::snprintf(buf, sizeof buf, "ОПЛАТА ВИДА %d", static_cast<int>(type) + 1);
    return buf;
}

// VAT is taken out of a sum that already includes it, as sum * rate / divisor. A zero divisor
// marks the types for which no tax amount is calculated.
struct TaxInfo {
    const char* title;
    int rate;    // percent
    int divisor; // 100 + rate for the calculated rates, 0 for no VAT
};

TaxInfo TaxOf(TaxType type) {
    switch (type) {
    case TaxType::Department:
        return {"НДС ОТДЕЛА", 0, 0};
    case TaxType::No:
        return {"БЕЗ НДС", 0, 0};
    case TaxType::Vat0:
        return {"НДС 0%", 0, 0};
    case TaxType::Vat5:
        return {"НДС 5%", 5, 105};
    case TaxType::Vat7:
        return {"НДС 7%", 7, 107};
    case TaxType::Vat10:
        return {"НДС 10%", 10, 110};
    // The plain and the calculated rate share the same arithmetic, here and in the 5, 7 and 10
    // percent pairs; they differ in title and are summed separately. 120.00 at 20/120 contains
    // 20.00 of tax.
    case TaxType::Vat20:
        return {"НДС 20%", 20, 120};
    case TaxType::Vat105:
        return {"НДС 5/105", 5, 105};
    case TaxType::Vat107:
        return {"НДС 7/107", 7, 107};
    case TaxType::Vat110:
        return {"НДС 10/110", 10, 110};
    case TaxType::Vat120:
        return {"НДС 20/120", 20, 120};
    }
    return {"", 0, 0};
}

// Decides whether a closed receipt adds to grandTotal. Returns are not in this group and do not
// reduce that total either.
bool IsSaleLike(ReceiptType t) {
    return t == ReceiptType::Sell || t == ReceiptType::SellCorrection;
}
// Money comes into the drawer with sales and buy returns, goes out with sale returns and buys.
int CashDirection(ReceiptType t) {
    switch (t) {
    case ReceiptType::Sell:
    case ReceiptType::SellCorrection:
    case ReceiptType::BuyReturn:
        return 1;
    // Sale returns, buys and buy corrections end up here, and CloseReceipt compares their cash
    // with the drawer. None also falls here, but CloseReceipt has refused it earlier.
    default:
        return -1;
    }
}

// Gives the same sign for the same serial number, document number, sum and time. The integers are
// hashed as raw memory, so their width and byte order are part of the result.
std::uint32_t FiscalSignOf(const std::string& serial, std::int64_t number, Money sum, WallSeconds time) {
    std::uint64_t h = 1469598103934665603ULL; // FNV-1a over the document's identity
    auto mix = [&h](const void* p, std::size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (std::size_t i = 0; i < n; ++i) {
            h ^= b[i];
            h *= 1099511628211ULL;
        }
    };
    mix(serial.data(), serial.size());
    mix(&number, sizeof number);
    mix(&sum, sizeof sum);
    mix(&time, sizeof time);
    // The remainder is at most 3999999999, so the result lies between 100000000 and 4099999999. It
    // fits in 32 bits and has nine or ten digits.
    return static_cast<std::uint32_t>(h % 4000000000ULL) + 100000000U;
}

// ---------------------------------------------------------------- state file

std::string Unescape(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        // A backslash at the very end has nothing to combine with and is kept as it is.
        if (s[i] != '\\' || i + 1 == s.size()) {
            out += s[i];
            continue;
        }
        switch (s[++i]) {
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        // An unknown escape yields the character itself, which is also how a doubled backslash
        // becomes a single one.
        default:
            out += s[i];
        }
    }
    return out;
}

// Splits first and unescapes each part afterwards, so an escaped tab inside a name does not start
// a new field. Empty fields are kept, and an empty string gives one empty part, so callers can
// rely on the field count.
std::vector<std::string> SplitTabs(const std::string& s) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const auto tab = s.find('\t', start);
        parts.push_back(
            Unescape(s.substr(start, tab == std::string::npos ? std::string::npos : tab - start)));
        if (tab == std::string::npos) break;
        start = tab + 1;
    }
    return parts;
}

[[noreturn]] void Damaged(const fs::path& file, const std::string& what) {
    throw rtl::EReadError("Файл состояния ККТ повреждён: " + file.string() + " (" + what + ")");
}

// A number of the state file: the whole text, or the file is damaged.
template <typename Convert> auto WholeNumber(const std::string& s, const fs::path& file, Convert convert) {
    try {
        std::size_t used = 0;
        const auto v = convert(s, &used);
        // The conversion stops at the first character it cannot use. For "12x" it has consumed 2
        // of 3 characters, and the mismatch marks the file as damaged instead of accepting 12.
        if (used != s.size()) Damaged(file, s);
        return v;
    } catch (const std::logic_error&) {
        Damaged(file, s);
    }
}

std::int64_t ToInt(const std::string& s, const fs::path& file) {
    return WholeNumber(s, file, [](const std::string& t, std::size_t* used) { return std::stoll(t, used); });
}

double ToDouble(const std::string& s, const fs::path& file) {
    return WholeNumber(s, file, [](const std::string& t, std::size_t* used) { return std::stod(t, used); });
}

template <typename T, std::size_t N> std::string JoinArray(const std::array<T, N>& a) {
    std::string out;
    for (std::size_t i = 0; i < N; ++i) {
        if (i) out += ' ';
        out += std::to_string(a[i]);
    }
    return out;
}

// Reads what JoinArray wrote: numbers separated by spaces. Fewer than N items count as damage, so
// enlarging one of the enumerations that size these arrays makes older state files unreadable
// unless this is changed too.
template <typename T, std::size_t N>
void ReadArray(const std::string& s, std::array<T, N>& a, const fs::path& file) {
    std::istringstream in(s);
    std::string item;
    for (std::size_t i = 0; i < N; ++i) {
        if (!(in >> item)) Damaged(file, "массив");
        a[i] = static_cast<T>(ToInt(item, file));
    }
}

// Writes one key=value line per item, and Parse must know the same keys. Serial number, model
// name, model and unit version are left out, because Load takes them from register.ini each time.
std::string Serialize(const RegisterState& st) {
    std::ostringstream o;
    o << "corvalt-fiscal-state 1\n";
    o << "shift.open=" << st.shiftOpen << "\n";
    o << "shift.number=" << st.shiftNumber << "\n";
    o << "shift.opened=" << st.shiftOpened << "\n";
    o << "shift.closed=" << st.shiftClosed << "\n";
    o << "shift.forced_expired=" << st.shiftForcedExpired << "\n";
    o << "numbers.document=" << st.lastDocumentNumber << "\n";
    o << "numbers.receipt=" << st.lastReceiptNumber << "\n";
    o << "cashier=" << os::EscapeLine(st.cashier) << "\n";
    o << "cashier.inn=" << os::EscapeLine(st.cashierInn) << "\n";
    o << "cash.drawer=" << st.cashInDrawer << "\n";
    o << "cash.grand_total=" << st.grandTotal << "\n";
    const auto& t = st.totals;
    o << "totals.registrations_sum=" << JoinArray(t.registrationsSum) << "\n";
    o << "totals.registrations_count=" << JoinArray(t.registrationsCount) << "\n";
    o << "totals.cancellations_sum=" << JoinArray(t.cancellationsSum) << "\n";
    o << "totals.cancellations_count=" << JoinArray(t.cancellationsCount) << "\n";
    o << "totals.receipts_count=" << JoinArray(t.receiptsCount) << "\n";
    for (int r = 0; r < kReceiptTypes; ++r)
        o << "totals.payments." << r << "=" << JoinArray(t.payments[r]) << "\n";
    o << "totals.cash_in=" << t.cashInSum << " " << t.cashInCount << "\n";
    o << "totals.cash_out=" << t.cashOutSum << " " << t.cashOutCount << "\n";
    const auto& r = st.receipt;
    o << "receipt.type=" << static_cast<int>(r.type) << "\n";
    o << "receipt.electronic=" << r.electronic << "\n";
    o << "receipt.buyer=" << os::EscapeLine(r.buyerContact) << "\n";
    o << "receipt.cashier=" << os::EscapeLine(r.cashier) << "\n";
    o << "receipt.cashier_inn=" << os::EscapeLine(r.cashierInn) << "\n";
    for (const auto& p : r.positions) {
        char qty[64];
        // 17 significant digits are enough to read back exactly the same double, so a quantity
        // does not drift while the receipt is saved and loaded between commands.
        std::snprintf(qty, sizeof qty, "%.17g", p.quantity);
        // The six fixed fields come first and the tag pairs follow. A position without a tax type
        // is written as -1, which keeps the field count constant.
        o << "receipt.position=" << os::EscapeLine(p.name) << '\t' << p.price << '\t' << qty << '\t' << p.sum
          << '\t' << p.department << '\t' << (p.tax ? static_cast<int>(*p.tax) : -1);
        for (const auto& [tag, value] : p.tags)
            o << '\t' << tag << '\t' << os::EscapeLine(value);
        o << "\n";
    }
    for (const auto& p : r.payments)
        o << "receipt.payment=" << static_cast<int>(p.type) << '\t' << p.sum << "\n";
    for (const auto& l : r.lines)
        o << "receipt.line=" << os::EscapeLine(l) << "\n";
    const auto& d = st.last;
    // The order of these eight fields is the format itself; Parse reads them by index.
    o << "last=" << d.number << '\t' << d.closed << '\t' << d.printed << '\t'
      << static_cast<int>(d.receiptType) << '\t' << d.sum << '\t' << d.change << '\t' << d.time << '\t'
      << d.fiscalSign << "\n";
    o << "pending_print=" << os::EscapeLine(st.pendingPrint) << "\n";
    return o.str();
}

// Keys may come in different orders, and a missing key leaves the default of RegisterState. The
// repeated position, payment and line keys append, so their order in the file is the order in the
// receipt.
RegisterState Parse(const std::string& text, const fs::path& file) {
    RegisterState st;
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != "corvalt-fiscal-state 1") Damaged(file, "заголовок");
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        const auto eq = line.find('=');
        if (eq == std::string::npos) Damaged(file, line);
        const std::string key = line.substr(0, eq);
        const std::string value = line.substr(eq + 1);
        auto& t = st.totals;
        auto& r = st.receipt;
        if (key == "shift.open")
            st.shiftOpen = ToInt(value, file) != 0;
        else if (key == "shift.number")
            st.shiftNumber = ToInt(value, file);
        else if (key == "shift.opened")
            st.shiftOpened = ToInt(value, file);
        else if (key == "shift.closed")
            st.shiftClosed = ToInt(value, file);
        else if (key == "shift.forced_expired")
            st.shiftForcedExpired = ToInt(value, file) != 0;
        else if (key == "numbers.document")
            st.lastDocumentNumber = ToInt(value, file);
        else if (key == "numbers.receipt")
            st.lastReceiptNumber = ToInt(value, file);
        else if (key == "cashier")
            st.cashier = Unescape(value);
        else if (key == "cashier.inn")
            st.cashierInn = Unescape(value);
        else if (key == "cash.drawer")
            st.cashInDrawer = ToInt(value, file);
        else if (key == "cash.grand_total")
            st.grandTotal = ToInt(value, file);
        else if (key == "totals.registrations_sum")
            ReadArray(value, t.registrationsSum, file);
        else if (key == "totals.registrations_count")
            ReadArray(value, t.registrationsCount, file);
        else if (key == "totals.cancellations_sum")
            ReadArray(value, t.cancellationsSum, file);
        else if (key == "totals.cancellations_count")
            ReadArray(value, t.cancellationsCount, file);
        else if (key == "totals.receipts_count")
            ReadArray(value, t.receiptsCount, file);
        else if (key.rfind("totals.payments.", 0) == 0) {
            // The prefix "totals.payments." is 16 characters long, so what follows is the receipt
            // type: "totals.payments.2" selects row 2. The index is checked before it is used on
            // the array.
            const auto idx = ToInt(key.substr(16), file);
            if (idx < 0 || idx >= kReceiptTypes) Damaged(file, key);
            ReadArray(value, t.payments[static_cast<std::size_t>(idx)], file);
        } else if (key == "totals.cash_in" || key == "totals.cash_out") {
            std::array<std::int64_t, 2> pair{};
            ReadArray(value, pair, file);
            (key == "totals.cash_in" ? t.cashInSum : t.cashOutSum) = pair[0];
            (key == "totals.cash_in" ? t.cashInCount : t.cashOutCount) = pair[1];
        } else if (key == "receipt.type") {
            const auto v = ToInt(value, file);
            if (v < 0 || v >= kReceiptTypes) Damaged(file, key);
            r.type = static_cast<ReceiptType>(v);
        } else if (key == "receipt.electronic")
            r.electronic = ToInt(value, file) != 0;
        else if (key == "receipt.buyer")
            r.buyerContact = Unescape(value);
        else if (key == "receipt.cashier")
            r.cashier = Unescape(value);
        else if (key == "receipt.cashier_inn")
            r.cashierInn = Unescape(value);
        else if (key == "receipt.position") {
            const auto f = SplitTabs(value);
            // Six fixed fields, then pairs of tag and value. Eight fields mean one tag; seven
            // would leave a tag without its value and are refused.
            if (f.size() < 6 || (f.size() - 6) % 2 != 0) Damaged(file, key);
            Position p;
            p.name = f[0];
            p.price = ToInt(f[1], file);
            p.quantity = ToDouble(f[2], file);
            p.sum = ToInt(f[3], file);
            p.department = static_cast<int>(ToInt(f[4], file));
            const auto tax = ToInt(f[5], file);
            // The upper bound protects the tax table that CloseReceipt indexes with this value.
            // Negative numbers mean that the position has no tax type.
            if (tax >= kTaxTypes) Damaged(file, key);
            if (tax >= 0) p.tax = static_cast<TaxType>(tax);
            for (std::size_t i = 6; i < f.size(); i += 2)
                p.tags[static_cast<int>(ToInt(f[i], file))] = f[i + 1];
            r.positions.push_back(std::move(p));
        } else if (key == "receipt.payment") {
            const auto f = SplitTabs(value);
            if (f.size() != 2) Damaged(file, key);
            const auto type = ToInt(f[0], file);
            // Checked here because the type later serves as an index into the payment totals.
            if (type < 0 || type >= kPaymentTypes) Damaged(file, key);
            r.payments.push_back({static_cast<PaymentType>(type), ToInt(f[1], file)});
        } else if (key == "receipt.line")
            r.lines.push_back(Unescape(value));
        else if (key == "last") {
            const auto f = SplitTabs(value);
            if (f.size() != 8) Damaged(file, key);
            auto& d = st.last;
            d.number = ToInt(f[0], file);
            d.closed = ToInt(f[1], file) != 0;
            d.printed = ToInt(f[2], file) != 0;
            const auto type = ToInt(f[3], file);
            if (type < 0 || type >= kReceiptTypes) Damaged(file, key);
            d.receiptType = static_cast<ReceiptType>(type);
            d.sum = ToInt(f[4], file);
            d.change = ToInt(f[5], file);
            d.time = ToInt(f[6], file);
            d.fiscalSign = static_cast<std::uint32_t>(ToInt(f[7], file));
        } else if (key == "pending_print")
            st.pendingPrint = Unescape(value);
        // unknown keys are left for newer versions
    }
    return st;
}

// The whole file as it is now; false when it cannot be opened (read as a missing file).
bool ReadWholeFile(const fs::path& file, std::string& text) {
    text.clear();
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char buf[8192];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        // A read interrupted by a signal has transferred nothing and is simply repeated; without
        // this, a signal could cut the text short.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return true;
}

// What a register's file parsed to, kept for the program by the file's path with the text it came from:
// the file is read at every use, as several driver objects and programs write it, and parsed again only
// when its text differs from the kept one.
template <class Parsed> class KeptParses {
public:
    // Returns a copy, so the caller can change the result without touching the kept one. The
    // comparison uses the full text and not the file time, so two quick writes cannot be confused.
    template <class Parse> Parsed Get(const fs::path& file, const std::string& text, Parse&& parse) {
        const std::string key = file.string();
        {
            std::lock_guard lock(mutex_);
            const auto it = kept_.find(key);
            if (it != kept_.end() && it->second.first == text) return it->second.second;
        }
        // Parsing happens outside the lock so that other files are not held up. Two threads may
        // then parse the same text at once; the later one just stores an equal result.
        Parsed parsed = parse(); // a damaged file keeps nothing and fails again the next time
        std::lock_guard lock(mutex_);
        kept_[key] = {text, parsed};
        return parsed;
    }

private:
    // Guards kept_ between threads of this program. Other programs have their own map and are kept
    // apart by the folder lock.
    std::mutex mutex_;
    std::map<std::string, std::pair<std::string, Parsed>> kept_;
};

// Splits at the first '=', so a value may contain more of them. " model = 67 " gives key "model"
// and value "67". Lines without '=' are skipped, and a repeated key keeps its last value.
std::map<std::string, std::string> ParseIni(const std::string& text) {
    std::map<std::string, std::string> values;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // Removes the carriage return left by Windows line ends, which would otherwise become part
        // of the value.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const auto eq = line.find('=');
        if (line.empty() || line[0] == '#' || line[0] == ';' || eq == std::string::npos) continue;
        auto trim = [](std::string s) {
            const auto b = s.find_first_not_of(" \t");
            const auto e = s.find_last_not_of(" \t");
            return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
        };
        values[trim(line.substr(0, eq))] = trim(line.substr(eq + 1));
    }
    return values;
}

std::map<std::string, std::string> ReadIni(const fs::path& file) {
    // Never deleted, so it stays usable while other static objects are being destroyed at program
    // exit.
    static auto* kept = new KeptParses<std::map<std::string, std::string>>;
    std::string text;
    // A missing file gives an empty map, so callers fall back to their defaults. That is the
    // normal case for a new register folder.
    if (!ReadWholeFile(file, text)) return {};
    return kept->Get(file, text, [&text] { return ParseIni(text); });
}

[[noreturn]] void WriteFailed(const fs::path& file, int error) {
    throw rtl::EWriteError("Не удалось записать файл " + file.string() + ": " + std::strerror(error));
}

// Writes a temporary file beside the target and renames it over the old one, so a reader sees
// either the old or the new content in full. The temporary name is fixed, so callers must hold the
// folder lock; the callers here do.
void WriteFileAtomically(const fs::path& file, const std::string& text, bool durable) {
    const fs::path tmp = file.string() + ".tmp";
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) WriteFailed(tmp, errno);
    // The error number is passed by value, so closing the descriptor cannot overwrite errno before
    // the message is built.
    auto fail = [&](int error) {
        ::close(fd);
        WriteFailed(tmp, error);
    };
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail(errno);
        }
        // write may accept just part of the data; the loop continues from the first byte not yet
        // written.
        done += static_cast<std::size_t>(n);
    }
    // Has to come before the rename: the name should not point to new content that a power loss
    // could still take away. It is skipped when durable is off, and for the ini files.
    if (durable && ::fsync(fd) != 0) fail(errno);
    ::close(fd);
    if (::rename(tmp.c_str(), file.c_str()) != 0) WriteFailed(file, errno);
}

// Hashes the last path component, so moving the register's folder elsewhere under the same name
// keeps the number. "0099" plus ten padded digits make the length: a remainder of 42 gives
// "00990000000042".
std::string DefaultSerial(const fs::path& folder) {
    // a stable 14-digit serial number derived from the register's folder name
    const std::string name = folder.filename().string();
    std::uint64_t h = 1469598103934665603ULL;
    for (unsigned char c : name) {
        h ^= c;
        h *= 1099511628211ULL;
    }
    char buf[32];
    std::snprintf(buf, sizeof buf, "0099%010llu", static_cast<unsigned long long>(h % 10000000000ULL));
    return buf;
}

// Pads each line separately for a tape of 48 characters. A text of 10 characters gets 19 spaces
// when centred and 38 when aligned right. Longer lines are neither cut nor wrapped, and the result
// has no line end after the last line.
std::string AlignLine(const std::string& text, Alignment alignment) {
    constexpr std::size_t kWidth = 48;
    std::string out;
    std::istringstream in(text);
    std::string line;
    bool first = true;
    while (std::getline(in, line, '\n')) {
        // a carriage return also breaks the line
        std::size_t start = 0;
        while (true) {
            const auto cr = line.find('\r', start);
            std::string part = line.substr(start, cr == std::string::npos ? std::string::npos : cr - start);
            // Counts the bytes that are not UTF-8 continuation bytes. "ЧЕК" takes 6 bytes but 3
            // columns, so right alignment needs 45 spaces, not 42.
            std::size_t chars = 0; // UTF-8 characters
            for (unsigned char c : part)
                if ((c & 0xC0) != 0x80) ++chars;
            std::size_t pad = 0;
            // The sizes are unsigned, so this test also prevents a huge pad when the line is wider
            // than the tape.
            if (chars < kWidth) {
                if (alignment == Alignment::Center) pad = (kWidth - chars) / 2;
                if (alignment == Alignment::Right) pad = kWidth - chars;
            }
            if (!first) out += '\n';
            first = false;
            out += std::string(pad, ' ') + part;
            if (cr == std::string::npos) break;
            start = cr + 1;
        }
    }
    return out;
}

} // namespace

// Adds the stored position sums and does not recompute price times quantity, since a caller may
// register a position with its own sum.
Money Receipt::Total() const {
    Money total = 0;
    for (const auto& p : positions)
        total += p.sum;
    return total;
}

Money Receipt::Paid() const {
    Money paid = 0;
    for (const auto& p : payments)
        paid += p.sum;
    return paid;
}

// Change can be given from cash alone, so Pay and CloseReceipt keep this amount at or below the
// receipt total.
Money Receipt::NonCashPaid() const {
    Money paid = 0;
    for (const auto& p : payments)
        if (p.type != PaymentType::Cash) paid += p.sum;
    return paid;
}

// Counts sales and sale corrections minus sale returns over the whole payment row; buys have no
// part in it. Sales of 5000.00 with returns of 1000.00 give 4000.00. The change is already taken
// out of the cash entries.
Money ShiftTotals::Revenue() const {
    auto paid = [this](ReceiptType t) {
        Money s = 0;
        for (Money m : payments[static_cast<std::size_t>(t)])
            s += m;
        return s;
    };
    return paid(ReceiptType::Sell) + paid(ReceiptType::SellCorrection) - paid(ReceiptType::SellReturn);
}

// ---------------------------------------------------------------- register

struct Register::Lock {
    int fd = -1;
    // flock belongs to the open file, so a second Lock on the same folder waits even within one
    // thread. Code that already holds it, such as the lambdas given to Mutate, must therefore not
    // call State, FaultCount, CheckConnection or another command, or it would wait forever.
    explicit Lock(const fs::path& folder) {
        const fs::path file = folder / "lock";
        fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0)
            throw rtl::EFOpenError("Не удалось открыть " + file.string() + ": " + std::strerror(errno));
        while (::flock(fd, LOCK_EX) != 0) {
            if (errno != EINTR) {
                // errno is saved before close, which may change it.
                const int e = errno;
                ::close(fd);
                throw rtl::EFOpenError("Не удалось заблокировать " + file.string() + ": " + std::strerror(e));
            }
        }
    }
    ~Lock() {
        ::flock(fd, LOCK_UN);
        ::close(fd);
    }
    // A copy would unlock and close the same descriptor twice.
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;
};

// Creates the folder with its missing parents up front, since the lock file is opened inside it by
// the methods that follow. An existing folder is accepted.
Register::Register(Options options) : options_(std::move(options)) {
    if (options_.folder.empty()) throw rtl::EArgumentException("Не задана папка эмулятора ККТ");
    std::error_code ec;
    fs::create_directories(options_.folder, ec);
    if (ec)
        throw rtl::EFOpenError("Не удалось создать папку " + options_.folder.string() + ": " + ec.message());
}

Register::~Register() = default;

fs::path Register::JournalPath() const {
    return options_.folder / "journal.txt";
}

// Options can supply a clock, which makes shift expiry testable without waiting. It has to return
// wall seconds in the same sense as SystemWallClock.
WallSeconds Register::Now() const {
    return options_.clock ? options_.clock() : SystemWallClock();
}

// Takes no lock itself; State and Mutate hold it while calling. Without a state file the result is
// a fresh register with default values.
RegisterState Register::Load() const {
    const fs::path file = options_.folder / "state";
    static auto* kept = new KeptParses<RegisterState>;
    RegisterState st;
    std::string text;
    if (ReadWholeFile(file, text)) st = kept->Get(file, text, [&] { return Parse(text, file); });
    // The identity is read again at every load, so an edit of register.ini takes effect with the
    // next command. An entry with an empty value is treated as absent.
    const auto ini = ReadIni(options_.folder / "register.ini");
    auto get = [&ini](const char* key, std::string def) {
        const auto it = ini.find(key);
        return it == ini.end() || it->second.empty() ? def : it->second;
    };
    st.serialNumber = get("serial_number", DefaultSerial(options_.folder));
    st.modelName = get("model_name", "АТОЛ эмулятор Corvalt");
    st.unitVersion = get("unit_version", "5.8.100");
    try {
        st.model = std::stoi(get("model", "67"));
    } catch (const std::logic_error&) {
        st.model = 67;
    }
    return st;
}

// Must be called under the folder lock, since a save based on an older load would undo the changes
// of another program.
void Register::Save(const RegisterState& state) const {
    WriteFileAtomically(options_.folder / "state", Serialize(state), options_.durable);
}

// On unless the setting is exactly "0". It reads without the lock, which works because the file is
// replaced as a whole by rename.
bool Register::AutoOpenShift() const {
    const auto ini = ReadIni(options_.folder / "register.ini");
    const auto it = ini.find("auto_open_shift");
    return it == ini.end() || it->second != "0";
}

std::map<std::string, int> Register::LoadFaults() const {
    std::map<std::string, int> faults;
    for (const auto& [key, value] : ReadIni(options_.folder / "faults.ini")) {
        try {
            faults[key] = std::stoi(value);
        } catch (const std::logic_error&) {
            // Text that is not a number becomes 0, which means the fault is off.
            faults[key] = 0;
        }
    }
    return faults;
}

void Register::SaveFaults(const std::map<std::string, int>& faults) const {
    std::string text = "# faults of the emulated register: count of failures to play, -1 always\n";
    for (const auto& [key, value] : faults)
        text += key + "=" + std::to_string(value) + "\n";
    WriteFileAtomically(options_.folder / "faults.ini", text, false);
}

// A positive counter goes down by one and is written at once, so the occurrence stays consumed
// even if the command is refused later. A counter of 2 plays twice; a negative one plays each time
// and is not changed. The caller's map is updated too, so later checks in the same command see the
// new count.
bool Register::TakeFault(std::map<std::string, int>& faults, Fault fault) const {
    auto it = faults.find(FaultName(fault));
    if (it == faults.end() || it->second == 0) return false;
    if (it->second > 0) {
        --it->second;
        SaveFaults(faults);
    }
    return true;
}

// Replaces the counter instead of adding to it; 0 switches the fault off.
void Register::SetFault(Fault fault, int count) {
    Lock lock(options_.folder);
    auto faults = LoadFaults();
    faults[FaultName(fault)] = count;
    SaveFaults(faults);
}

// For callers outside a command. Inside Mutate the lock is already held, and the Context function
// must be used instead.
bool Register::TakeFault(Fault fault) {
    Lock lock(options_.folder);
    auto faults = LoadFaults();
    return TakeFault(faults, fault);
}

// Looks without consuming. A negative result means that the fault plays until it is reset.
int Register::FaultCount(Fault fault) const {
    Lock lock(options_.folder);
    const auto faults = LoadFaults();
    const auto it = faults.find(FaultName(fault));
    return it == faults.end() ? 0 : it->second;
}

// Rewrites register.ini from its parsed entries, so other settings carry over. An empty argument
// leaves that entry unchanged instead of clearing it.
void Register::SetIdentity(const std::string& serialNumber, const std::string& modelName) {
    Lock lock(options_.folder);
    auto ini = ReadIni(options_.folder / "register.ini");
    if (!serialNumber.empty()) ini["serial_number"] = serialNumber;
    if (!modelName.empty()) ini["model_name"] = modelName;
    std::string text;
    for (const auto& [k, v] : ini)
        text += k + "=" + v + "\n";
    WriteFileAtomically(options_.folder / "register.ini", text, false);
}

// The file is opened for appending, so earlier entries are not touched. A missing final line end
// is added to keep the next document on a line of its own.
void Register::AppendJournal(const std::string& text) const {
    const fs::path file = JournalPath();
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        throw rtl::EWriteError("Не удалось записать журнал " + file.string() + ": " + std::strerror(errno));
    std::string block = text;
    if (block.empty() || block.back() != '\n') block += '\n';
    std::size_t done = 0;
    while (done < block.size()) {
        const ssize_t n = ::write(fd, block.data() + done, block.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
}

// Works on a given state and time, so it can be used inside a command without locking. A shift
// opened at second 0 is usable at 86399 and expired at 86400. An expired shift is still open in
// the state until a Z report closes it.
ShiftState Register::ShiftStateOf(const RegisterState& state, WallSeconds now) {
    if (!state.shiftOpen) return ShiftState::Closed;
    if (state.shiftForcedExpired || now - state.shiftOpened >= kShiftLength) return ShiftState::Expired;
    return ShiftState::Opened;
}

RegisterState Register::State() const {
    Lock lock(options_.folder);
    return Load();
}

// State() takes the lock and releases it again, so the answer describes a moment that may already
// have passed when it is used.
ShiftState Register::CurrentShiftState() const {
    return ShiftStateOf(State(), Now());
}

// One command: lock the folder, load, apply the change to a copy, save. A refused command changes nothing
// (the fault counters it consumed excepted). The change returns the text it printed, if any.
namespace {
struct Context {
    // Refers to the loaded copy inside Mutate; changes become lasting when Mutate saves it.
    RegisterState& st;
    std::function<bool(Fault)> takeFault; // consumes one occurrence of a fault
    WallSeconds now;
    std::string journal; // what the command printed
};
} // namespace

template <typename F> void Register::Mutate(F&& change) {
    Lock lock(options_.folder);
    auto faults = LoadFaults();
    // Checked before the state is loaded, so a lost connection leaves everything but the fault
    // counter as it was.
    if (TakeFault(faults, Fault::CommunicationLost)) throw EFiscalError(ErrorCode::NoConnection);
    RegisterState st = Load();
    // The order of the conditions matters: the fault is consumed just when a shift is open and not
    // yet marked, so a counter set in advance waits for the next shift.
    if (!st.shiftForcedExpired && st.shiftOpen && TakeFault(faults, Fault::ShiftOver24Hours)) {
        st.shiftForcedExpired = true;
        Save(st); // the shift stays expired even when the command is refused
    }
    // The function shares the faults map loaded above, so several checks within one command count
    // down together. The time is read once, and the documents of one command carry the same
    // timestamp.
    Context ctx{st, [this, &faults](Fault f) { return TakeFault(faults, f); }, Now(), {}};
    change(ctx);
    // The state is saved before the journal is written. A failed save therefore leaves no printed
    // text for a command that did not happen.
    Save(st);
    if (!ctx.journal.empty()) AppendJournal(ctx.journal);
}

// Consumes one occurrence of the fault, so with a counter of 1 the first call fails and the next
// one succeeds. State and journal are not touched.
void Register::CheckConnection() const {
    Lock lock(options_.folder);
    auto faults = LoadFaults();
    if (TakeFault(faults, Fault::CommunicationLost)) throw EFiscalError(ErrorCode::NoConnection);
}

namespace {

std::string DocumentHeader(const RegisterState& st, const std::string& title, WallSeconds now) {
    std::string h = "================================================\n";
    h += st.modelName + "   ЗН ККТ " + st.serialNumber + "\n";
    h += title + "\n";
    h += FormatTime(now) + "\n";
    return h;
}

std::string DocumentFooter(const RegisterState& st, std::int64_t number, std::uint32_t sign,
                           bool electronic) {
    std::string f = "СМЕНА " + std::to_string(st.shiftNumber) + "   ФД " + std::to_string(number) + "   ФП " +
                    std::to_string(sign) + "\n";
    if (electronic) f += "(ЭЛЕКТРОННЫЙ ДОКУМЕНТ, НЕ ПЕЧАТАЕТСЯ)\n";
    return f;
}

std::string CashierLine(const std::string& cashier, const std::string& inn) {
    if (cashier.empty() && inn.empty()) return {};
    std::string l = "КАССИР: " + cashier;
    if (!inn.empty()) l += "   ИНН КАССИРА: " + inn;
    return l + "\n";
}

std::string TotalsBlock(const RegisterState& st) {
    const auto& t = st.totals;
    std::string s;
    for (int r = 1; r < kReceiptTypes; ++r) {
        const auto type = static_cast<ReceiptType>(r);
        // Types without receipts and cancellations are left out, so an unused shift prints just
        // the cash lines below.
        if (t.receiptsCount[r] == 0 && t.cancellationsCount[r] == 0) continue;
        s += std::string(ReceiptTitle(type)) + ": ЧЕКОВ " + std::to_string(t.receiptsCount[r]) + " СУММА " +
             FormatMoney(t.registrationsSum[r]) + "\n";
        for (int p = 0; p < kPaymentTypes; ++p)
            if (t.payments[r][p] != 0)
                s += "  " + std::string(PaymentTitle(static_cast<PaymentType>(p))) + " " +
                     FormatMoney(t.payments[r][p]) + "\n";
        if (t.cancellationsCount[r] != 0)
            s += "  АННУЛИРОВАНО " + std::to_string(t.cancellationsCount[r]) + " НА СУММУ " +
                 FormatMoney(t.cancellationsSum[r]) + "\n";
    }
    s += "ВНЕСЕНИЙ " + std::to_string(t.cashInCount) + " НА СУММУ " + FormatMoney(t.cashInSum) + "\n";
    s += "ВЫПЛАТ " + std::to_string(t.cashOutCount) + " НА СУММУ " + FormatMoney(t.cashOutSum) + "\n";
    s += "ВЫРУЧКА " + FormatMoney(t.Revenue()) + "\n";
    s += "НАЛИЧНЫХ В КАССЕ " + FormatMoney(st.cashInDrawer) + "\n";
    return s;
}

// With paper in the printer, documents left unprinted come out before the next printed one.
void FlushPending(Context& ctx) {
    // An empty text must return here: otherwise each printed document would be preceded by the
    // reprint heading, and last.printed would be set without cause.
    if (ctx.st.pendingPrint.empty()) return;
    ctx.journal += "[ДОПЕЧАТКА ДОКУМЕНТА]\n" + ctx.st.pendingPrint;
    ctx.st.pendingPrint.clear();
    // Matters mainly for continuePrint, where the last document is the one that was waiting. When
    // Emit calls this, its caller replaces the whole record afterwards.
    ctx.st.last.printed = true;
}

// A document about to be printed at once: refused without paper; what waits for paper comes out first.
void StartPrinting(Context& ctx) {
    // Throwing here abandons the command before its state is saved, so texts that were waiting for
    // paper go on waiting.
    if (ctx.takeFault(Fault::PaperOut)) throw EFiscalError(ErrorCode::NoPaper);
    FlushPending(ctx);
}

// A fiscal document was made: it is printed unless paper is out, in which case it waits for
// continuePrint (after any other document still waiting). An electronic document is never printed.
bool Emit(Context& ctx, const std::string& text, bool electronic) {
    // Returns before the paper check, so an electronic document neither consumes a paper fault nor
    // releases documents that wait for paper.
    if (electronic) {
        ctx.journal += text;
        return true;
    }
    // No paper is not an error at this point: the document exists and the command succeeds. The
    // returned false goes into last.printed, which tells the caller to continue printing.
    if (ctx.takeFault(Fault::PaperOut)) {
        ctx.st.pendingPrint += text;
        ctx.journal += "[ДОКУМЕНТ ОФОРМЛЕН, ПЕЧАТЬ ПРЕРВАНА: НЕТ БУМАГИ]\n";
        return false;
    }
    FlushPending(ctx);
    ctx.journal += text;
    return true;
}

} // namespace

// Replaces both values, so an empty INN clears the earlier one. Neither a shift nor a closed
// receipt is required.
void Register::OperatorLogin(const std::string& cashier, const std::string& inn) {
    Mutate([&](Context& c) {
        c.st.cashier = cashier;
        c.st.cashierInn = inn;
    });
}

namespace {

// An expired shift gets its own error because the remedy differs: it has to be closed first. Pay,
// CloseReceipt and CancelReceipt do not call this, so a receipt already open can be finished or
// cancelled after the 24 hours, which a Z report needs.
void CheckShiftUsable(const RegisterState& st, WallSeconds now) {
    const auto s = Register::ShiftStateOf(st, now);
    if (s == ShiftState::Expired) throw EFiscalError(ErrorCode::ShiftExpired);
    if (s == ShiftState::Closed) throw EFiscalError(ErrorCode::ShiftClosed);
}

// One sequence covers receipts, shift reports and cash documents and runs on across shifts. A
// refused command does not use up a number, as the state is then not saved.
std::int64_t NextDocument(RegisterState& st) {
    return ++st.lastDocumentNumber;
}

// The document of cash put into or taken out of the drawer (direction 1 or -1), with its shift totals.
void CashDocument(Context& c, const char* title, Money sum, int direction, Money& totalSum,
                  std::int64_t& totalCount) {
    auto& st = c.st;
    // The two reference parameters point into c.st.totals, so the additions below are saved with
    // the state. The caller has already checked the sum and the paper.
    const auto number = NextDocument(st);
    st.cashInDrawer += direction * sum;
    totalSum += sum;
    totalCount += 1;
    std::string text = DocumentHeader(st, title, c.now);
    text += CashierLine(st.cashier, st.cashierInn);
    text += "СУММА =" + FormatMoney(sum) + "\nНАЛИЧНЫХ В КАССЕ " + FormatMoney(st.cashInDrawer) + "\n";
    text += "ДОКУМЕНТ " + std::to_string(number) + "\n";
    c.journal += text;
    // Written as printed, because the callers ran StartPrinting or asked for an electronic
    // document. The zero sign marks a document that is not fiscal.
    st.last = LastDocument{number, true, true, ReceiptType::None, sum, 0, c.now, 0};
}

} // namespace

// Opens a shift in the context; the caller has checked that none is open.
namespace {
// Receipt numbers and totals start anew here and not at the Z report, so the figures of a closed
// shift can still be queried. Document numbers, drawer cash and grandTotal carry over.
void DoOpenShift(Context& c, bool electronic) {
    auto& st = c.st;
    st.shiftOpen = true;
    st.shiftForcedExpired = false;
    // Raised before the text is built, since the footer prints the new number.
    ++st.shiftNumber;
    st.shiftOpened = c.now;
    st.lastReceiptNumber = 0;
    st.totals = ShiftTotals{};
    const auto number = NextDocument(st);
    const auto sign = FiscalSignOf(st.serialNumber, number, 0, c.now);
    std::string text = DocumentHeader(st, "ОТЧЁТ ОБ ОТКРЫТИИ СМЕНЫ", c.now);
    text += CashierLine(st.cashier, st.cashierInn);
    text += DocumentFooter(st, number, sign, electronic);
    const bool printed = Emit(c, text, electronic);
    st.last = LastDocument{number, true, printed, ReceiptType::None, 0, 0, c.now, sign};
}
} // namespace

// Tests shiftOpen instead of the computed state, so an expired shift also counts as open and has
// to be closed first.
void Register::OpenShift(bool electronic) {
    Mutate([&](Context& c) {
        if (c.st.receipt.type != ReceiptType::None) throw EFiscalError(ErrorCode::ReceiptOpened);
        if (c.st.shiftOpen) throw EFiscalError(ErrorCode::ShiftOpened);
        DoOpenShift(c, electronic);
    });
}

void Register::OpenReceipt(ReceiptType type, bool electronic, const std::string& buyerContact,
                           const std::string& cashier, const std::string& inn) {
    if (type == ReceiptType::None || static_cast<int>(type) >= kReceiptTypes)
        throw EFiscalError(ErrorCode::InvalidParam, "тип чека");
    // Read before Mutate; the setting lives in register.ini and is not part of the state being
    // changed.
    const bool autoOpen = AutoOpenShift();
    Mutate([&](Context& c) {
        auto& st = c.st;
        if (st.receipt.type != ReceiptType::None) throw EFiscalError(ErrorCode::ReceiptOpened);
        // Opening the shift and the receipt is one command: if a later check throws, the shift is
        // not opened either. An expired shift is still open, so it is not replaced here and the
        // next check refuses it.
        if (!st.shiftOpen && autoOpen) DoOpenShift(c, electronic);
        CheckShiftUsable(st, c.now);
        Receipt r;
        r.type = type;
        r.electronic = electronic;
        r.buyerContact = buyerContact;
        // Name and INN fall back separately to the logged-in cashier. They are copied into the
        // receipt, so a later login does not change what it prints.
        r.cashier = cashier.empty() ? st.cashier : cashier;
        r.cashierInn = inn.empty() ? st.cashierInn : inn;
        st.receipt = std::move(r);
    });
}

void Register::AddPosition(const Position& position) {
    if (position.name.empty()) throw EFiscalError(ErrorCode::MissingParam, "наименование");
    // The negated comparison also catches NaN. The limits are repeated here because the register
    // can be used without the driver that checks them too.
    if (!(position.quantity > 0) || !std::isfinite(position.quantity) || position.quantity > 1e9)
        throw EFiscalError(ErrorCode::InvalidParam, "количество");
    if (position.price < 0 || position.sum < 0) throw EFiscalError(ErrorCode::InvalidParam, "цена");
    Mutate([&](Context& c) {
        auto& r = c.st.receipt;
        if (r.type == ReceiptType::None) throw EFiscalError(ErrorCode::ReceiptClosed);
        // Positions are fixed once payment has begun; a total that still grew would no longer
        // match the amounts already accepted.
        if (!r.payments.empty()) throw EFiscalError(ErrorCode::InvalidMode, "оплата уже начата");
        CheckShiftUsable(c.st, c.now);
        r.positions.push_back(position);
    });
}

// Several payments are allowed, also of the same type. Cash may exceed the total, and the excess
// becomes change when the receipt is closed.
void Register::Pay(PaymentType type, Money sum) {
    if (static_cast<int>(type) < 0 || static_cast<int>(type) >= kPaymentTypes)
        throw EFiscalError(ErrorCode::InvalidParam, "тип оплаты");
    if (sum <= 0) throw EFiscalError(ErrorCode::InvalidParam, "сумма оплаты");
    Mutate([&](Context& c) {
        auto& r = c.st.receipt;
        if (r.type == ReceiptType::None) throw EFiscalError(ErrorCode::ReceiptClosed);
        if (r.positions.empty()) throw EFiscalError(ErrorCode::EmptyReceipt);
        // With a total of 100.00 and 60.00 already paid by card, another 50.00 would make 110.00
        // and is refused, since change is not given for such payments.
        if (type != PaymentType::Cash && r.NonCashPaid() + sum > r.Total())
            throw EFiscalError(ErrorCode::NonCashOverpaid);
        r.payments.push_back({type, sum});
    });
}

// The order is what keeps refusals harmless: all checks come first, then counters, then the text,
// and clearing the receipt is last. A refusal leaves the receipt open as it was, without the
// payment added for the remainder.
void Register::CloseReceipt(std::optional<PaymentType> remainderType) {
    Mutate([&](Context& c) {
        auto& st = c.st;
        auto& r = st.receipt;
        if (r.type == ReceiptType::None) throw EFiscalError(ErrorCode::ReceiptClosed);
        if (r.positions.empty()) throw EFiscalError(ErrorCode::EmptyReceipt);
        const Money total = r.Total();
        if (r.Paid() < total && remainderType) r.payments.push_back({*remainderType, total - r.Paid()});
        if (r.Paid() < total) throw EFiscalError(ErrorCode::NotPaid);
        // Still needed after Pay, because a remainder payment added above did not pass through it.
        // It also guarantees that the change can be covered by cash.
        if (r.NonCashPaid() > total) throw EFiscalError(ErrorCode::NonCashOverpaid);
        const Money change = r.Paid() - total; // only cash can exceed the total
        const auto type = static_cast<std::size_t>(r.type);
        Money cashNet = 0;
        for (const auto& p : r.payments)
            if (p.type == PaymentType::Cash) cashNet += p.sum;
        // Cash that really stays or leaves. Total 1000.00, card 300.00 and cash 1000.00 give paid
        // 1300.00, change 300.00 and net cash 700.00, and card plus net cash equals the total
        // again.
        cashNet -= change;
        const int dir = CashDirection(r.type);
        // Applies to types that pay money out. A sale may always be closed, whatever the drawer
        // holds.
        if (dir < 0 && cashNet > st.cashInDrawer) throw EFiscalError(ErrorCode::NotEnoughCash);
        // The fault is taken before a number is assigned, so the receipt stays open and closing
        // can be tried again.
        if (c.takeFault(Fault::NotClosedAfterClose)) throw EFiscalError(ErrorCode::DocumentNotClosed);

        // fiscal part: numbers and counters
        const auto number = NextDocument(st);
        const auto receiptNumber = ++st.lastReceiptNumber;
        const auto sign = FiscalSignOf(st.serialNumber, number, total, c.now);
        auto& t = st.totals;
        t.registrationsSum[type] += total;
        // Counts positions, while receiptsCount counts receipts: one receipt with three positions
        // adds 3 here and 1 there.
        t.registrationsCount[type] += static_cast<std::int64_t>(r.positions.size());
        t.receiptsCount[type] += 1;
        for (const auto& p : r.payments)
            t.payments[type][static_cast<std::size_t>(p.type)] += p.sum;
        // The loop above added the cash as handed over. Taking the change off makes the row grow
        // by exactly the receipt total, on which Revenue and the reports depend.
        t.payments[type][static_cast<std::size_t>(PaymentType::Cash)] -= change;
        st.cashInDrawer += dir * cashNet;
        if (IsSaleLike(r.type)) st.grandTotal += total;

        // printed part
        std::string text = DocumentHeader(st, std::string("КАССОВЫЙ ЧЕК   ") + ReceiptTitle(r.type), c.now);
        text += "ЧЕК " + std::to_string(receiptNumber) + "\n";
        text += CashierLine(r.cashier, r.cashierInn);
        for (const auto& l : r.lines)
            text += l + "\n";
        int n = 0;
        std::array<Money, kTaxTypes> taxSums{};
        for (const auto& p : r.positions) {
            char qty[32];
            std::snprintf(qty, sizeof qty, "%g", p.quantity);
            text += std::to_string(++n) + ". " + p.name + "\n";
            text += "   " + FormatMoney(p.price) + " x " + qty + " = " + FormatMoney(p.sum);
            if (p.tax) {
                text += "   " + std::string(TaxOf(*p.tax).title);
                const auto info = TaxOf(*p.tax);
                // Tax is truncated to whole kopecks per position: 100.00 at 20/120 gives 1666
                // kopecks, and two such positions 3332, not the 3333 of the joint sum. The zero
                // test also avoids a division by zero.
                if (info.divisor)
                    taxSums[static_cast<std::size_t>(*p.tax)] += p.sum * info.rate / info.divisor;
            }
            text += "   ОТДЕЛ " + std::to_string(p.department) + "\n";
            for (const auto& [tag, value] : p.tags)
                text += "   ТЕГ " + std::to_string(tag) + ": " + value + "\n";
        }
        text += "ИТОГ =" + FormatMoney(total) + "\n";
        for (const auto& p : r.payments)
            text += std::string(PaymentTitle(p.type)) + " =" + FormatMoney(p.sum) + "\n";
        if (change) text += "СДАЧА =" + FormatMoney(change) + "\n";
        // Sums of zero are left out, so types without tax do not get a line.
        for (int i = 0; i < kTaxTypes; ++i)
            if (taxSums[i])
                text += std::string("СУММА ") + TaxOf(static_cast<TaxType>(i)).title + " =" +
                        FormatMoney(taxSums[i]) + "\n";
        if (!r.buyerContact.empty()) text += "ЭЛ. АДР. ПОКУПАТЕЛЯ: " + r.buyerContact + "\n";
        text += DocumentFooter(st, number, sign, r.electronic);
        // Paper is checked last, when the counters are already updated: a receipt without paper is
        // registered all the same and waits in pendingPrint.
        const bool printed = Emit(c, text, r.electronic);
        st.last = LastDocument{number, true, printed, r.type, total, change, c.now, sign};
        // r refers to this object, so the reset has to come after the last use of r, including the
        // record of the last document.
        st.receipt = Receipt{};
    });
}

// Possible with or without positions and payments. The total goes to the cancellation counters of
// its type; drawer, payments and both number sequences stay unchanged.
void Register::CancelReceipt() {
    Mutate([&](Context& c) {
        auto& st = c.st;
        auto& r = st.receipt;
        if (r.type == ReceiptType::None) throw EFiscalError(ErrorCode::ReceiptClosed);
        const auto type = static_cast<std::size_t>(r.type);
        st.totals.cancellationsSum[type] += r.Total();
        st.totals.cancellationsCount[type] += 1;
        std::string text =
            DocumentHeader(st, std::string("ЧЕК АННУЛИРОВАН   ") + ReceiptTitle(r.type), c.now);
        text +=
            "ПОЗИЦИЙ " + std::to_string(r.positions.size()) + " НА СУММУ " + FormatMoney(r.Total()) + "\n";
        // a cancelled receipt is not a fiscal document; it is noted in the journal only
        c.journal += text;
        // Makes checkDocumentClosed answer that the document was not closed, although no receipt
        // is open any more. The other fields still describe the earlier document.
        st.last.closed = false;
        st.receipt = Receipt{};
    });
}

void Register::ContinuePrint() {
    Mutate([&](Context& c) {
        auto& st = c.st;
        // Returns before the paper check, so a call with nothing waiting succeeds and does not
        // consume a paper fault.
        if (st.pendingPrint.empty()) return;
        StartPrinting(c);
    });
}

void Register::PrintText(const std::string& text, Alignment alignment) {
    Mutate([&](Context& c) {
        const std::string line = AlignLine(text, alignment);
        auto& r = c.st.receipt;
        // Inside a receipt the line is kept in the state and appears above the positions when the
        // receipt closes. It needs no paper yet, and it is lost if the receipt is cancelled.
        if (r.type != ReceiptType::None) {
            r.lines.push_back(line); // printed with the receipt
            return;
        }
        StartPrinting(c);
        c.journal += line + "\n";
    });
}

// Takes no document number and resets nothing, so it can be repeated. It also works with the shift
// closed and then shows the totals of the last one.
void Register::XReport(bool electronic) {
    Mutate([&](Context& c) {
        auto& st = c.st;
        if (st.receipt.type != ReceiptType::None) throw EFiscalError(ErrorCode::ReceiptOpened);
        if (!electronic) StartPrinting(c);
        std::string text = DocumentHeader(st, "ОТЧЁТ БЕЗ ГАШЕНИЯ (X-ОТЧЁТ)", c.now);
        text += CashierLine(st.cashier, st.cashierInn);
        // An expired shift is shown as open, because only a Z report closes it.
        text += "СМЕНА " + std::to_string(st.shiftNumber) + ": " +
                (ShiftStateOf(st, c.now) == ShiftState::Closed ? "ЗАКРЫТА" : "ОТКРЫТА") + "\n";
        text += TotalsBlock(st);
        if (electronic) text += "(ЭЛЕКТРОННЫЙ ДОКУМЕНТ, НЕ ПЕЧАТАЕТСЯ)\n";
        c.journal += text;
    });
}

void Register::ZReport(bool electronic) {
    Mutate([&](Context& c) {
        auto& st = c.st;
        if (st.receipt.type != ReceiptType::None) throw EFiscalError(ErrorCode::ReceiptOpened);
        // CheckShiftUsable would be wrong here: it refuses an expired shift, and this report is
        // the way to end one.
        if (!st.shiftOpen) throw EFiscalError(ErrorCode::ShiftClosed);
        const auto number = NextDocument(st);
        const auto sign = FiscalSignOf(st.serialNumber, number, st.totals.Revenue(), c.now);
        std::string text = DocumentHeader(st, "ОТЧЁТ О ЗАКРЫТИИ СМЕНЫ (Z-ОТЧЁТ)", c.now);
        text += CashierLine(st.cashier, st.cashierInn);
        text += "СМЕНА ОТКРЫТА " + FormatTime(st.shiftOpened) + "\n";
        // Built while the totals are still those of the ending shift. They are left in place
        // afterwards and cleared when the next shift opens.
        text += TotalsBlock(st);
        text += "НЕОБНУЛЯЕМАЯ СУММА ПРИХОДА " + FormatMoney(st.grandTotal) + "\n";
        text += DocumentFooter(st, number, sign, electronic);
        st.shiftOpen = false;
        st.shiftForcedExpired = false;
        st.shiftClosed = c.now;
        // Without paper the shift is closed all the same, and the report waits for continuePrint.
        const bool printed = Emit(c, text, electronic);
        st.last = LastDocument{number, true, printed, ReceiptType::None, 0, 0, c.now, sign};
    });
}

void Register::CashIncome(Money sum, bool electronic) {
    if (sum <= 0) throw EFiscalError(ErrorCode::InvalidParam, "сумма");
    const bool autoOpen = AutoOpenShift();
    Mutate([&](Context& c) {
        auto& st = c.st;
        if (st.receipt.type != ReceiptType::None) throw EFiscalError(ErrorCode::ReceiptOpened);
        if (!st.shiftOpen && autoOpen) DoOpenShift(c, electronic);
        CheckShiftUsable(st, c.now);
        // Comes after a possible automatic opening, which can use up a paper fault itself. With a
        // counter of 1 the opening report waits for paper, and this call then finds paper and
        // prints it first. With a counter of 2 this call throws: shift and cash stay unchanged,
        // but both occurrences are spent.
        if (!electronic) StartPrinting(c);
        CashDocument(c, "ВНЕСЕНИЕ", sum, 1, st.totals.cashInSum, st.totals.cashInCount);
    });
}

// Does not open a shift automatically, unlike CashIncome; with the shift closed the command is
// refused.
void Register::CashOutcome(Money sum, bool electronic) {
    if (sum <= 0) throw EFiscalError(ErrorCode::InvalidParam, "сумма");
    Mutate([&](Context& c) {
        auto& st = c.st;
        if (st.receipt.type != ReceiptType::None) throw EFiscalError(ErrorCode::ReceiptOpened);
        CheckShiftUsable(st, c.now);
        // Keeps the drawer from going below zero; taking out exactly what it holds is allowed. The
        // check comes before printing starts, so a refusal does not consume a paper fault.
        if (sum > st.cashInDrawer) throw EFiscalError(ErrorCode::NotEnoughCash);
        if (!electronic) StartPrinting(c);
        CashDocument(c, "ВЫПЛАТА", sum, -1, st.totals.cashOutSum, st.totals.cashOutCount);
    });
}

} // namespace fiscal
