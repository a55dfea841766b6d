// The cash dialog (Tfr_Sutki.h).

#include "modules/till/register/Tfr_Sutki.h"

#include "modules/till/register/TillData.h"

#include "common/entry/RefBooks.h"
#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "vcl/DataComponents.h"
#include "vcl/VendorClasses.h"

namespace till {

// Collects the amount and the reason for cash put into a register or paid out of it. The owner
// sets the server and Kind and then calls Prepare, which inserts a fresh row in clCashOp and
// points the reason box at the list and field names for that Kind. The chosen reason is read back
// from that row, while the sum comes straight from the edit box. Nothing here posts the row; it
// stays in the dialog's dataset.
const vcl::TMethodTable<Tfr_Sutki>& Tfr_Sutki::Methods() {
    static const vcl::TMethodTable<Tfr_Sutki> table{
        {"cxDBLookupComboBox1KeyUp", &Tfr_Sutki::cxDBLookupComboBox1KeyUp}};
    return table;
}

Tfr_Sutki::Tfr_Sutki(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_Sutki.vfm", Methods());
    using vcl::FindAs;
    cxSumma = FindAs<vcl::TcxCurrencyEdit>(*this, "cxSumma");
    cxDBLookupComboBox1 = FindAs<vcl::TcxDBLookupComboBox>(*this, "cxDBLookupComboBox1");
    RzButton1 = FindAs<vcl::TRzButton>(*this, "RzButton1");
    RzButton2 = FindAs<vcl::TRzButton>(*this, "RzButton2");
    clCashOp = &FindAs<vcl::TClientDataSetComponent>(*this, "clCashOp")->DataSet();
    clSpNCash = &FindAs<vcl::TClientDataSetComponent>(*this, "clSpNCash")->DataSet();
    cxSumma->SetValue(0);
    if (auto* form = dynamic_cast<vcl::TForm*>(owner)) {
        SetParent(form);
        // The form is sized from the frame before the frame is aligned to it: a 300 by 200 frame
        // gives a 320 by 230 form.
        SizeOwnerForm(20, 30);
        SetAlign(vcl::alClient);
    }
}

// The box lets go of its sources first, so it cannot reach one that is destroyed before it.
Tfr_Sutki::~Tfr_Sutki() {
    cxDBLookupComboBox1->SetListSource(nullptr);
    cxDBLookupComboBox1->SetDataSource(nullptr);
}

std::string Tfr_Sutki::NewGUID() {
    // The select returns one row with one unnamed column, hence the read by position.
    auto ds = OpenThrough(server_, "clpgKt", "select newid()");
    return ds->Fields()[0].AsString();
}

void Tfr_Sutki::NewCashRow() {
    key_ = NewGUID();
    // The key is new, so no row matches; the query is run to give clCashOp the table's fields for
    // the Insert.
    OpenThrough(server_, "clCashOp",
                "select * from aa_kkmcash where idkkmcash=" + common::TmySQL_Work::Quoted(key_), *clCashOp);
    clCashOp->Insert();
    clCashOp->FieldByName("idkkmcash").SetAsString(key_);
}

void Tfr_Sutki::Prepare() {
    NewCashRow();
    OpenThrough(server_, "clspcash", Kind == 1 ? "select * from sp_cashinput" : "select * from sp_cashoutput",
                *clSpNCash);
    // The key field belongs to the reasons list and the data field to the cash row. For Kind 1
    // they are spelled differently, idcashinput and idcahinput.
    cxDBLookupComboBox1->SetKeyField(Kind == 1 ? "idcashinput" : "idcashoutput");
    cxDBLookupComboBox1->SetListField(Kind == 1 ? "ncashinput" : "ncashoutput");
    cxDBLookupComboBox1->SetDataField(ReasonField());
}

void Tfr_Sutki::cxDBLookupComboBox1KeyUp(vcl::TObject*, int& Key, vcl::TShiftState) {
    if (Key == vcl::VK_F3) EditReasons(Kind == 1 ? "sp_cashinput" : "sp_cashoutput", false);
}

void Tfr_Sutki::EditReasons(const std::string& book, bool flag) {
    common::CallRefBook(common::RefBookEntry::LoadSpravN, book, server_, UserGroup, "Exception error: ", flag);
}

rtl::Currency Tfr_Sutki::Sum() const {
    return rtl::Currency(cxSumma->Value());
}

std::string Tfr_Sutki::RowKey() const {
    return key_;
}

std::string Tfr_Sutki::Reason() const {
    // Gives an empty string before Prepare has inserted a row, as well as when no reason is
    // chosen.
    if (!clCashOp->Active() || clCashOp->IsEmpty()) return {};
    const auto& field = clCashOp->FieldByName(ReasonField());
    return field.IsNull() ? std::string() : field.AsString();
}

} // namespace till
