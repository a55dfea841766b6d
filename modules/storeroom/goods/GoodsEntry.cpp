// The goods entry's record and arithmetic (GoodsEntry.h).

#include "modules/storeroom/goods/GoodsEntry.h"

#include "rtl/Currency.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace storeroom {

// Computes the prices of a goods entry: one typed number, its field chosen by the VAT switch and
// the price kind, drives the others through the quantity and VAT rate. PriceWay's table tells
// Price and SetPrice which field holds that number, and Recalculate branches on the same two
// flags, so table and branches must agree. Writing a field or flag directly computes nothing until
// Recalculate runs. The free functions check sale prices and convert numbers from and to text.
const char* const kZeroCountMessage = "Укажите количество: итоговая сумма делится на количество!";

const TPriceWay& PriceWay(bool includesVat, TPriceKind kind) {
    static const TPriceWay ways[4] = {
        {"PRICE_INPUT", "Цена без НДС:", "ItogoWithoutTAX_auto", "PriceInputWithTAX_auto", "Итого, без НДС",
         "Итого, включая НДС", "Цена не включает НДС", "Цена включает НДС"},
        {"ItogoWithoutTAX_auto", "Итого без НДС:", "PRICE_INPUT", "PRICE_INPUT_TAX", "Цена за 1, без НДС",
         "Цена за 1, включая НДС", "Итого без НДС", "Итого с НДС"},
        {"PRICE_INPUT_TAX", "Цена, включая НДС:", "ItogoWithoutTAX_auto", "PriceInputWithTAX_auto", "Итого, без НДС",
         "Итого, включая НДС", "Цена не включает НДС", "Цена включает НДС"},
        {"PriceInputWithTAX_auto", "Итого, включая НДС:", "PRICE_INPUT", "PRICE_INPUT_TAX", "Цена за 1, без НДС",
         "Цена за 1, включая НДС", "Итого без НДС", "Итого с НДС"},
    };
    // The rows must stay in this order: VAT adds 2 and Total adds 1, so a total including VAT
    // picks row 3, PriceInputWithTAX_auto.
    return ways[(includesVat ? 2 : 0) + (kind == TPriceKind::Total ? 1 : 0)];
}

double RoundMoney4(double value) {
    return rtl::Currency(value).ToDouble();
}

double* TGoodsEntry::Field(const std::string& name) {
    if (name == "COUNTS") return &COUNTS;
    if (name == "PRICE_INPUT") return &PRICE_INPUT;
    if (name == "PRICE_INPUT_TAX") return &PRICE_INPUT_TAX;
    if (name == "VALUE_TAX") return &VALUE_TAX;
    if (name == "PriceInputWithTAX_manual") return &PriceInputWithTAX_manual;
    if (name == "PriceInputWithTAX_auto") return &PriceInputWithTAX_auto;
    if (name == "PriceZakupka") return &PriceZakupka;
    if (name == "ItogoWithoutTAX_auto") return &ItogoWithoutTAX_auto;
    if (name == "ItogoWithTAX_auto") return &ItogoWithTAX_auto;
    return nullptr;
}

double TGoodsEntry::Price() const {
    // The result of Field is dereferenced unchecked, so each PriceField in the table must be a
    // name that Field knows.
    return *const_cast<TGoodsEntry*>(this)->Field(PriceWay(IncludesVat, Kind).PriceField);
}

void TGoodsEntry::SetPrice(double value) {
    *Field(PriceWay(IncludesVat, Kind).PriceField) = value;
}

std::string TGoodsEntry::SetWay(bool includesVat, TPriceKind kind) {
    // Read before the flags change, because Price follows them. With 120 shown as a total
    // including VAT, switching to excluding VAT puts 120 into ItogoWithoutTAX_auto.
    const double shown = Price();
    IncludesVat = includesVat;
    Kind = kind;
    SetPrice(shown);
    return Recalculate();
}

std::string TGoodsEntry::Recalculate() {
    const double f = 1 + VALUE_TAX / 100;
    const double n = COUNTS;
    // Tested before any field is written. A quantity of 0 passes in the per-unit ways, which only
    // multiply by it.
    if (Kind == TPriceKind::Total && n == 0) return kZeroCountMessage;
    if (!IncludesVat && Kind == TPriceKind::PerUnit) {
        ItogoWithoutTAX_auto = n * PRICE_INPUT;
        PriceInputWithTAX_auto = n * PRICE_INPUT * f;
        PriceZakupka = PRICE_INPUT * f;
    } else if (!IncludesVat) {
        PRICE_INPUT = ItogoWithoutTAX_auto / n;
        PRICE_INPUT_TAX = ItogoWithoutTAX_auto * f / n;
        PriceZakupka = ItogoWithoutTAX_auto / n * f;
    } else if (Kind == TPriceKind::PerUnit) {
        PriceInputWithTAX_auto = n * PRICE_INPUT_TAX;
        // At 20 % VAT a price of 100 gives 83.3333, so 3 units total 249.9999, while PRICE_INPUT
        // below keeps the unrounded quotient.
        const double u = RoundMoney4(PRICE_INPUT_TAX / f);
        ItogoWithoutTAX_auto = n * u;
        PRICE_INPUT = PRICE_INPUT_TAX / f;
        PriceZakupka = PRICE_INPUT_TAX;
    } else {
        PRICE_INPUT_TAX = PriceInputWithTAX_auto / n;
        PRICE_INPUT = PriceInputWithTAX_auto / f / n;
        PriceZakupka = PriceInputWithTAX_auto / n;
    }
    return {};
}

bool SalePriceTooLow(double salePrice, bool isAuto, double markUp, double purchase) {
    const double threshold = isAuto ? purchase * (1 + markUp / 100) : purchase;
    // A price equal to the threshold passes: purchase 100 with mark-up 25 accepts 125.
    return salePrice < threshold;
}

double ProposedSalePrice(double oldPrice, bool isAuto, double markUp, double purchase) {
    return isAuto ? purchase * (1 + markUp / 100) : oldPrice * 1.1;
}

bool ParseTypedNumber(const std::string& text, double& value) {
    std::string clean;
    for (char c : text) {
        if (c == ' ') continue;
        clean += c == ',' ? '.' : c;
    }
    // a no-break space between thousands ("1 200")
    for (std::string::size_type at; (at = clean.find("\xC2\xA0")) != std::string::npos;) clean.erase(at, 2);
    if (clean.empty()) return false;
    char* end = nullptr;
    const double v = std::strtod(clean.c_str(), &end);
    // The whole text must be a finite number, so "12a" is refused, and value keeps its old content
    // on failure.
    if (end != clean.c_str() + clean.size() || !std::isfinite(v)) return false;
    value = v;
    return true;
}

std::string SqlNumber(double value) {
    char buffer[64];
    // Fifteen significant digits hide binary noise: 0.1 + 0.2 prints as 0.3. The separator follows
    // the C locale, hence the comma replacement below.
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    std::string text = buffer;
    for (char& c : text)
        if (c == ',') c = '.';
    return text;
}

std::string SqlMoney(double value) {
    return rtl::Currency(value).ToString();
}

} // namespace storeroom
