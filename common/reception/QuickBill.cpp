// The provisional bill of the quick price look-ups.

#include "common/reception/QuickBill.h"

#include "data/TClientDataSet.h"
#include "rtl/Currency.h"
#include "rtl/Kopecks.h"

#include <algorithm>

namespace common::quickbill {

namespace {

// Keeps a provisional bill in a client dataset. Create prepares the fields and handlers and opens
// the dataset empty, Add then posts one entry at a time, and ImageOf reads the current entry. The
// total is recomputed by this handler from price, count and discount, with a single rounding at
// the end: 10.05 x 3 = 30.15, less 15 per cent is 25.6275, stored as 25.63.
void CalcTotal(data::TDataSet& ds) {
    data::TField& itogo = ds.FieldByName("Itogo");
    const data::TField& price = ds.FieldByName("Price");
    const data::TField& count = ds.FieldByName("Count");
    const data::TField& pecent = ds.FieldByName("Pecent");
    // an empty value leaves the total empty
    if (price.IsNull() || count.IsNull() || pecent.IsNull()) {
        itogo.Clear();
        return;
    }
    // in money throughout, the line's sum rounded to the kopeck like every other sum of a bill
    rtl::Currency total = price.AsCurrency() * rtl::Currency(count.AsFloat());
    total *= 100 - pecent.AsInteger();
    total /= 100;
    itogo.SetAsCurrency(rtl::RoundToKopecks(total));
}

} // namespace

// Must run before the first Add, since it makes the fields that Add looks up by name.
void Create(data::TClientDataSet& bill, bool limitDiscount) {
    using data::TFieldType;
    bill.Close();
    // the fields are made once; each call starts an empty bill
    if (bill.FieldCount() == 0) {
        bill.CreateField("ID", TFieldType::ftAutoInc);
        bill.CreateField("NameUSMAT", TFieldType::ftString, 250);
        bill.CreateField("Count", TFieldType::ftFloat);
        bill.CreateField("Price", TFieldType::ftCurrency);
        bill.CreateField("Pecent", TFieldType::ftInteger);
        bill.CreateField("IDType", TFieldType::ftInteger);
        bill.CreateField("Itogo", TFieldType::ftCurrency, 0, data::TFieldKind::fkCalculated);
        bill.AddIndex("ixID", "ID");
    }
    bill.OnCalcFields = [](data::TDataSet& ds) { CalcTotal(ds); };
    // The limit acts at posting, so a value still being edited can lie outside the range. An empty
    // discount stays empty, which keeps the total empty too.
    if (limitDiscount)
        bill.BeforePost = [](data::TDataSet& ds) {
            data::TField& pecent = ds.FieldByName("Pecent");
            if (!pecent.IsNull()) pecent.SetAsInteger(std::clamp(pecent.AsInteger(), 0, 100));
        };
    else
        bill.BeforePost = nullptr;
    bill.CreateDataSet();
}

void Add(data::TClientDataSet& bill, int type, const std::string& name, const data::TField& price) {
    bill.Append();
    bill.FieldByName("IDType").SetAsInteger(type);
    bill.FieldByName("NameUSMAT").SetAsString(name);
    bill.FieldByName("Count").SetAsFloat(1);
    bill.FieldByName("Pecent").SetAsInteger(0);
    if (price.IsNull())
        bill.FieldByName("Price").Clear();
    else
        bill.FieldByName("Price").SetAsCurrency(price.AsCurrency());
    bill.Post();
}

// An inactive or empty bill gives -1 before the field is read.
int ImageOf(data::TDataSet& bill) {
    if (!bill.Active() || bill.IsEmpty()) return -1;
    const int type = bill.FieldByName("IDType").AsInteger();
    return type == 1 ? 1 : type == 2 ? 2 : -1;
}

} // namespace common::quickbill
