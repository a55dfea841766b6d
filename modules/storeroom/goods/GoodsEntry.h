#pragma once
// TGoodsEntry: the record of the goods entry window (Tfr_InsNewMaterialNV.h) and its arithmetic. The
// price is typed in one of four ways, from the VAT switch (the price includes VAT or not) and the kind of
// calculation (0 price per unit, 1 total cost); the price box shows the field of the way chosen, and the
// other prices follow from it, the quantity and the VAT rate:
//
//   way                   typed                   computed
//   excludes, per unit    PRICE_INPUT             ItogoWithoutTAX_auto, PriceInputWithTAX_auto, PriceZakupka
//   excludes, total       ItogoWithoutTAX_auto    PRICE_INPUT, PRICE_INPUT_TAX, PriceZakupka
//   includes, per unit    PRICE_INPUT_TAX         PriceInputWithTAX_auto, ItogoWithoutTAX_auto (of the unit
//                                                 price without VAT rounded to 4 decimals, half to even),
//                                                 PRICE_INPUT, PriceZakupka
//   includes, total       PriceInputWithTAX_auto  PRICE_INPUT_TAX, PRICE_INPUT, PriceZakupka
//
// The money fields hold doubles and are not rounded except where the table says so; what goes into the
// invoice line is a currency value (4 decimals). A new way takes over the number the price box showed
// (SetWay). The total ways divide by the quantity: a quantity of 0 there is refused (Recalculate gives the
// message and leaves the record as it was).

#include <string>

namespace storeroom {

enum class TPriceKind { PerUnit = 0, Total = 1 };

// What the window shows for a way: the price box's field, the label of the price box, the two result
// fields with their captions and the captions of the two VAT radio buttons (excludes, includes).
struct TPriceWay {
    const char* PriceField;
    const char* PriceCaption;
    const char* ResultField1;
    const char* ResultField2;
    const char* ResultCaption1;
    const char* ResultCaption2;
    const char* ExcludesCaption;
    const char* IncludesCaption;
};
const TPriceWay& PriceWay(bool includesVat, TPriceKind kind);

// A double rounded to 4 decimals, half to even.
double RoundMoney4(double value);

struct TGoodsEntry {
    double COUNTS = 0;
    double PRICE_INPUT = 0;
    double PRICE_INPUT_TAX = 0;
    double VALUE_TAX = 0;
    double PriceInputWithTAX_manual = 0;
    double PriceInputWithTAX_auto = 0;
    double PriceZakupka = 0;
    double ItogoWithoutTAX_auto = 0;
    double ItogoWithTAX_auto = 0;
    std::string SN;
    double DE = 0; // 0: no expiry date
    int COUNTLABELS = 0;
    bool HasLabels = false;
    std::string idproisv;

    bool IncludesVat = true;
    TPriceKind Kind = TPriceKind::Total;

    // A money field by name (null for another name).
    double* Field(const std::string& name);
    // The value of the price box (the field of the current way).
    double Price() const;
    void SetPrice(double value);
    // A new way keeps the price box's number: it goes into the new way's field; then the record is
    // recalculated. The message of a refused recalculation, or empty.
    std::string SetWay(bool includesVat, TPriceKind kind);
    // The computed fields from the typed one; the message of a refusal (quantity 0 in a total way), or empty.
    std::string Recalculate();
};

// The quantity-0 refusal of the total ways.
extern const char* const kZeroCountMessage;

// The sale-price check: the sale price is below what the purchase asks for (the purchase price, with the
// mark-up when the price follows one).
bool SalePriceTooLow(double salePrice, bool isAuto, double markUp, double purchase);
// The new sale price proposed for a price category: +10 % of the old price, or the purchase with the
// category's mark-up when its price follows one.
double ProposedSalePrice(double oldPrice, bool isAuto, double markUp, double purchase);

// A number typed by the user ("1 200,50", "1200.5"); false when it is none.
bool ParseTypedNumber(const std::string& text, double& value);
// A number as the batches write it: decimal text with ".".
std::string SqlNumber(double value);
// A currency value (4 decimals at most) as the batches write it.
std::string SqlMoney(double value);

} // namespace storeroom
