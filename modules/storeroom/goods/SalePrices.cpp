// The sale-price change and the receipt history of a combination (SalePrices.h).

#include "modules/storeroom/goods/SalePrices.h"

#include "modules/storeroom/goods/GoodsEntry.h"

#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "remote/Connections.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/StdCtrls.h"

namespace storeroom {

namespace {

// Runs two small frames, each placed in an owner window: one changes a sale price, the other lists
// past receipts. Both build their controls from a form file, then SizeOwner fits the owner around
// them. The opener must hand over the server and the ids before it loads the history or lets the
// user press OK, because each frame starts with a work object that has no connection. The price
// frame reports its outcome through the owner form's modal result.
void SizeOwner(vcl::TFrame& frame, vcl::TComponent* owner) {
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) frame.SetParent(parent);
    if (auto* form = dynamic_cast<vcl::TForm*>(owner)) {
        // The frame's size is read while it still has its form-file value: a frame of 300 by 120
        // gives a client area of 320 by 150. Aligning first would let the parent dictate that
        // size.
        form->SetClientWidth(frame.Width() + 20);
        form->SetClientHeight(frame.Height() + 30);
        form->SetBorderStyle(vcl::bsToolWindow);
    }
    frame.SetAlign(vcl::alClient);
}

} // namespace

// ---- Tfr_changePrice

const vcl::TMethodTable<Tfr_changePrice>& Tfr_changePrice::Methods() {
    static const vcl::TMethodTable<Tfr_changePrice> table{{"btnOkClick", &Tfr_changePrice::btnOkClick},
                                                          {"btnCancelClick", &Tfr_changePrice::btnCancelClick}};
    return table;
}

Tfr_changePrice::Tfr_changePrice(vcl::TComponent* owner)
    : vcl::TFrame(owner), work_(std::make_unique<common::TmySQL_Work>(nullptr)) {
    // Creates the controls and ties the handler names in the form file to Methods(), so it has to
    // precede the lookups below.
    vcl::ReadFormFile(*this, "Tfr_changePrice.vfm", Methods());
    lbPriceOld = vcl::FindAs<vcl::TLabel>(*this, "lbPriceOld");
    edPriceNew = vcl::FindAs<vcl::TEdit>(*this, "edPriceNew");
    btnOk = vcl::FindAs<vcl::TButton>(*this, "btnOk");
    btnCancel = vcl::FindAs<vcl::TButton>(*this, "btnCancel");
    SizeOwner(*this, owner);
}

Tfr_changePrice::~Tfr_changePrice() = default;

void Tfr_changePrice::SetServer(remote::TCustomRemoteServer* server) {
    work_->SetRemoteServer(server);
}

void Tfr_changePrice::SetPrices(double oldPrice, double newPrice) {
    // The old price is kept rounded because btnOkClick compares it with a new price that went
    // through the same rounding; a difference lost in rounding raises no question.
    priceOld_ = RoundMoney4(oldPrice);
    lbPriceOld->SetCaption(SqlMoney(priceOld_));
    edPriceNew->SetText(SqlMoney(newPrice));
}

void Tfr_changePrice::CloseWith(int result) {
    if (auto* form = dynamic_cast<vcl::TForm*>(Owner())) form->SetModalResult(result);
}

void Tfr_changePrice::btnOkClick(vcl::TObject*) {
    double price = 0;
    if (!ParseTypedNumber(edPriceNew->Text(), price)) {
        vcl::MessageDlg("Вы не установили новую цену!", vcl::mtWarning, vcl::mbOK);
        return;
    }
    price = RoundMoney4(price);
    if (price < priceOld_ &&
        vcl::MessageDlg("Внимание! Новая цена меньше старой! Сохранить изменения?", vcl::mtWarning,
                        vcl::mbYes | vcl::mbNo) != vcl::mrYes) {
        CloseWith(vcl::mrCancel);
        return;
    }
    // Empties the list first, so the count tested below covers this write and not an earlier
    // refused attempt in the same window.
    work_->Errors().Clear();
    work_->ExecSQL("update dbo.SVC_MATERIAL_COMB set PRICE_MATERIALS=" + SqlMoney(price) +
                   " where ID_SVC_MATERIAL_COMB=" + std::to_string(id_svc_materials_comb));
    if (work_->ErrorCount() > 0) {
        work_->ShowErrors();
        return;
    }
    // A modal result other than zero ends ShowModal; the early returns above that set none leave
    // the window open for another try.
    CloseWith(vcl::mrOk);
}

void Tfr_changePrice::btnCancelClick(vcl::TObject*) {
    CloseWith(vcl::mrCancel);
}

// ---- Tfr_history_sales

Tfr_history_sales::Tfr_history_sales(vcl::TComponent* owner)
    : vcl::TFrame(owner), work_(std::make_unique<common::TmySQL_Work>(nullptr)),
      clDTseeMatHist_(std::make_unique<data::TClientDataSet>()), ds_(std::make_unique<data::TDataSource>()) {
    vcl::ReadFormFile(*this, "Tfr_history_sales.vfm");
    DBGridEh1 = vcl::FindAs<vcl::TDBGridEh>(*this, "DBGridEh1");
    ds_->SetDataSet(clDTseeMatHist_.get());
    DBGridEh1->SetDataSource(ds_.get());
    DBGridEh1->SetOptionsEh(DBGridEh1->OptionsEh() | vcl::dghMultiSortMarking);
    SizeOwner(*this, owner);
    if (auto* form = dynamic_cast<vcl::TForm*>(owner)) form->SetPosition(vcl::poMainFormCenter);
}

Tfr_history_sales::~Tfr_history_sales() {
    // Members are destroyed before the TFrame base, so the grid is detached here while ds_ still
    // exists.
    DBGridEh1->SetDataSource(nullptr);
}

void Tfr_history_sales::SetServer(remote::TCustomRemoteServer* server) {
    server_ = server;
    work_->SetRemoteServer(server);
}

// Needs SetServer and both ids beforehand, since they go straight into the provider and the query
// text. The dataset is closed before its command changes and then reopened, so a repeated call
// reads afresh.
void Tfr_history_sales::LoadHistory() {
    work_->MakeProvider("clDTseeMatHist");
    clDTseeMatHist_->Close();
    clDTseeMatHist_->SetRemoteServer(server_);
    clDTseeMatHist_->SetProviderName("dsclDTseeMatHist");
    clDTseeMatHist_->SetCommandText(" select * FROM dbo.fn_tab_ListPrihoda_by_IDSVCMAT(" +
                                    std::to_string(id_svc_materials) + ", " + std::to_string(id_edism) +
                                    ") ORDER BY DT DESC ");
    clDTseeMatHist_->Open();
}

} // namespace storeroom
