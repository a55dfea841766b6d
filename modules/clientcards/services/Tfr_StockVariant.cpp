/*
 * Fills a combo box with the stocks read from the server and remembers the id of the one the user
 * picks. LoadStocks keeps ids and names in two parallel lists, cbStocksChange looks the picked
 * text up in them to set the value ChosenStock returns, and the buttons close the owner form with
 * a modal result. The server has to be set before LoadStocks, since its query runs through the
 * worker.
 */
#include "modules/clientcards/services/Tfr_StockVariant.h"

#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "vcl/FormFile.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

namespace clientcards {

const vcl::TMethodTable<Tfr_StockVariant>& Tfr_StockVariant::Methods() {
    static const vcl::TMethodTable<Tfr_StockVariant> table{
        {"cbStocksChange", &Tfr_StockVariant::cbStocksChange},
        {"btnOkClick", &Tfr_StockVariant::btnOkClick},
        {"btnCancelClick", &Tfr_StockVariant::btnCancelClick}};
    return table;
}

Tfr_StockVariant::Tfr_StockVariant(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_StockVariant.vfm", Methods());
    cbStocks = vcl::FindAs<vcl::TComboBox>(*this, "cbStocks");
    btnOk = vcl::FindAs<vcl::TRzButton>(*this, "btnOk");
    btnCancel = vcl::FindAs<vcl::TRzButton>(*this, "btnCancel");
    worker_ = new common::TmySQL_Work(this);
}

void Tfr_StockVariant::SetRemoteServer(remote::TCustomRemoteServer* server) {
    worker_->SetRemoteServer(server);
}

void Tfr_StockVariant::LoadStocks() {
    data::TClientDataSet ds;
    worker_->OpenQuery(common::TmySQL_Work::Lines({"SELECT ID_SCLAD, N_SCLAD FROM dbo.AA_D_SCLADTREE  ",
                                                   "WHERE NOT ID_SCLAD=0 ", "ORDER BY N_SCLAD "}),
                       "cltglistdtsee", ds);
    if (!ds.Active()) return;
    // ids_[i] and names_[i] belong to the same stock, so both lists must grow together; the combo
    // gets the same text for the later lookup.
    for (ds.First(); !ds.Eof(); ds.Next()) {
        ids_.push_back(ds.FieldByName("ID_SCLAD").AsInteger());
        names_.push_back(ds.FieldByName("N_SCLAD").AsString());
        cbStocks->Items().Add(names_.back());
    }
}

void Tfr_StockVariant::cbStocksChange(vcl::TObject*) {
    const int index = cbStocks->ItemIndex();
    btnOk->SetEnabled(index >= 0);
    if (index < 0) return;
    const std::string name = cbStocks->Items()[index];
    // Searching by text does not depend on the order in which the combo shows its items. With ids
    // 3, 7, 9 and names A, B, B, choosing either B gives 7.
    for (std::size_t i = 0; i < names_.size(); ++i)
        if (names_[i] == name) {
            chosen_ = ids_[i];
            break;
        }
}

void Tfr_StockVariant::btnOkClick(vcl::TObject*) {
    // An owner that is not a form makes the cast null, and the click then does nothing.
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(Owner())) form->SetModalResult(vcl::mrOk);
}

void Tfr_StockVariant::btnCancelClick(vcl::TObject*) {
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(Owner())) form->SetModalResult(vcl::mrCancel);
}

} // namespace clientcards
