// The price history of a material-unit combination.

#include "common/rights/Tfr_histmatprice.h"

#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "remote/Connections.h"
#include "rtl/Exception.h"
#include "rtl/Strings.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"

namespace common {

Tfr_histmatprice::Tfr_histmatprice(vcl::TComponent* owner, THistPriceBuild build)
    : vcl::TFrame(owner), build_(build), ownServer_(std::make_unique<remote::TDCOMConnection>()),
      data_(std::make_unique<data::TClientDataSet>("clRseeDosq")),
      source_(std::make_unique<data::TDataSource>(data_.get())) {
    remoteServer_ = ownServer_.get();
    SetName("fr_histmatprice");
    SetBounds(0, 0, 520, 300);
    auto* form = dynamic_cast<vcl::TCustomForm*>(owner);
    if (form) SetParent(form);
    // only a plain form is sized to the frame
    if (form && form->ClassName() == "TForm") SizeOwnerForm(10, 20, true);
    SetAlign(vcl::alClient);

    DBGridEh1 = new vcl::TDBGridEh(this);
    DBGridEh1->SetName("DBGridEh1");
    DBGridEh1->SetParent(this);
    DBGridEh1->SetAlign(vcl::alClient);
    DBGridEh1->SetAutoFitColWidths(true);
    DBGridEh1->SetColor(vcl::clWhite);
    DBGridEh1->SetDataSource(source_.get());
    auto column = [this](const char* field, const char* title) {
        DBGridEh1->AddColumn(field).SetTitleCaption(title);
    };
    column("dtprice", "Дата и время");
    if (build_ == THistPriceBuild::Storeroom) column("NameCategor", "Категория цен");
    column("pricevalold", "Цена|Старая");
    column("pricevalnew", "Цена|Новая");
}

Tfr_histmatprice::~Tfr_histmatprice() {
    Destroying();
}

void Tfr_histmatprice::SetRemoteServer(remote::TCustomRemoteServer* server) {
    remoteServer_ = server ? server : ownServer_.get();
}

void Tfr_histmatprice::LoadHistory() {
    TmySQL_Work maker(nullptr);
    maker.SetRemoteServer(remoteServer_);
    maker.MakeProvider("cltedemeru");
    auto& ds = *data_;
    ds.Close();
    ds.SetReadOnly(false);
    // the key goes into the statement as a number, never as text
    std::int64_t comb = 0;
    if (!rtl::TryStrToInt64(rtl::Trim(CombId), comb)) {
        vcl::ShowMessage("LoadData()->'" + CombId + "' is not a valid integer value");
        ds.SetReadOnly(true);
        return;
    }
    const std::string id = rtl::IntToStr(comb);
    ds.SetRemoteServer(remoteServer_);
    ds.SetProviderName("dscltedemeru");
    if (build_ == THistPriceBuild::Steward)
        ds.SetCommandText(TmySQL_Work::Lines(
            {"select * from repl_svc_material_hist_price ",
             "where idglobal_Clinic=" + rtl::QuotedStr(Clinic) + " and id_svc_materials_comb=" + id +
                 " order by dtprice desc"}));
    else
        ds.SetCommandText(TmySQL_Work::Lines({"declare @idglobal_clinic uniqueidentifier;",
                                              "declare @id_svc_materials_comb int;",
                                              "set @idglobal_clinic=" + rtl::QuotedStr(Clinic) + ";",
                                              "set @id_svc_materials_comb=" + id + ";",
                                              "exec dbo.prsys_maters_SeeHistoryPrices  "
                                              "@idglobal_clinic,@id_svc_materials_comb;"}));
    try {
        ds.Open();
    } catch (const rtl::Exception& e) {
        vcl::ShowMessage("LoadData()->" + e.Message());
    }
    ds.SetReadOnly(true);
}

} // namespace common
