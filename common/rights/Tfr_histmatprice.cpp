// The price history of a material-unit combination.

#include "common/rights/Tfr_histmatprice.h"

#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "remote/Connections.h"
#include "rtl/Exception.h"
#include "rtl/Strings.h"
#include "vcl/DBGridEh.h"
#include "vcl/DataComponents.h"
#include "vcl/FormFile.h"
#include "vcl/Dialogs.h"

namespace common {

// The frame begins on a connection of its own, so remoteServer_ is non-null even before
// SetRemoteServer is called. Without a form as owner, neither a parent nor a size is set here.
Tfr_histmatprice::Tfr_histmatprice(vcl::TComponent* owner, THistPriceBuild build)
    : vcl::TFrame(owner), build_(build), ownServer_(std::make_unique<remote::TDCOMConnection>()) {
    remoteServer_ = ownServer_.get();
    // Has to run before the FindAs calls, which look up by name the components this file
    // describes.
    vcl::ReadFormFile(*this, "Tfr_histmatprice.vfm");
    DBGridEh1 = vcl::FindAs<vcl::TDBGridEh>(*this, "DBGridEh1");
    // Points into the component's dataset; the frame does not own it separately.
    data_ = &vcl::FindAs<vcl::TClientDataSetComponent>(*this, "clRseeDosq")->DataSet();
    // the steward's and the reception's forms have no price category column
    if (build_ != THistPriceBuild::Storeroom)
        if (vcl::TColumnEh* category = DBGridEh1->FindColumn("NameCategor"))
            DBGridEh1->ColumnsCollection().Delete(category->Index());
    auto* form = dynamic_cast<vcl::TCustomForm*>(owner);
    if (form) SetParent(form);
    // only a plain form is sized to the frame
    if (form && form->ClassName() == "TForm") SizeOwnerForm(10, 20, true);
    SetAlign(vcl::alClient);
}

// The body runs while ownServer_ and the other members still exist.
Tfr_histmatprice::~Tfr_histmatprice() {
    Destroying();
}

// Null switches back to the frame's own connection, so remoteServer_ stays usable. A history
// already loaded is not reloaded; the new server counts from the next LoadHistory.
void Tfr_histmatprice::SetRemoteServer(remote::TCustomRemoteServer* server) {
    remoteServer_ = server ? server : ownServer_.get();
}

// Can be called again after Clinic or CombId changes: the old rows are closed and read-only is
// lifted while the new command is set, then put back on the early return and at the end.
void Tfr_histmatprice::LoadHistory() {
    TmySQL_Work maker(nullptr);
    maker.SetRemoteServer(remoteServer_);
    // The dataset below asks for this provider as "dscltedemeru", so the two names must change
    // together.
    maker.MakeProvider("cltedemeru");
    auto& ds = *data_;
    ds.Close();
    ds.SetReadOnly(false);
    // the key goes into the statement as a number, never as text
    std::int64_t comb = 0;
    // " 0042 " gives 42 and goes on; "12a" or an empty text shows the message and leaves the
    // dataset closed.
    if (!rtl::TryStrToInt64(rtl::Trim(CombId), comb)) {
        vcl::ShowMessage("LoadData()->'" + CombId + "' is not a valid integer value");
        ds.SetReadOnly(true);
        return;
    }
    const std::string id = rtl::IntToStr(comb);
    ds.SetRemoteServer(remoteServer_);
    ds.SetProviderName("dscltedemeru");
    // Both selects sort by dtprice themselves, while for Storeroom the row order is up to the
    // procedure.
    if (build_ == THistPriceBuild::Frontdesk)
        ds.SetCommandText("select * from svc_material_hist_price where id_svc_materials_comb=" + id +
                          " order by dtprice desc");
    else if (build_ == THistPriceBuild::Steward)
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
        // A failure is shown and not rethrown, so the caller gets no sign of it.
        ds.Open();
    } catch (const rtl::Exception& e) {
        vcl::ShowMessage("LoadData()->" + e.Message());
    }
    ds.SetReadOnly(true);
}

} // namespace common
