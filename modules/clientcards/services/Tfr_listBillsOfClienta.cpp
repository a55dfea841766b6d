/*
 * Lists the bills a stored procedure returns for a document and copies the services of the
 * selected one into that document through a second procedure. The caller sets the server,
 * IdGlobalClinic, DocumCode and IdDoctor first and then calls LoadBills; CopyServices works on the
 * row where clBills stands. The column gl_id_bill decides both the row colour and whether a bill
 * can be copied. The owner form tells its caller the outcome by the modal result.
 */
#include "modules/clientcards/services/Tfr_listBillsOfClienta.h"

#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "vcl/DBGridEh.h"
#include "vcl/DataComponents.h"
#include "vcl/FormFile.h"
#include "vcl/VendorClasses.h"

namespace clientcards {

using common::TmySQL_Work;

const vcl::TMethodTable<Tfr_listBillsOfClienta>& Tfr_listBillsOfClienta::Methods() {
    static const vcl::TMethodTable<Tfr_listBillsOfClienta> table{
        {"btnChooseClick", &Tfr_listBillsOfClienta::btnChooseClick},
        {"btnCancelClick", &Tfr_listBillsOfClienta::btnCancelClick}};
    return table;
}

Tfr_listBillsOfClienta::Tfr_listBillsOfClienta(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_listBillsOfClienta.vfm", Methods());
    DBGridEh1 = vcl::FindAs<vcl::TDBGridEh>(*this, "DBGridEh1");
    btnChoose = vcl::FindAs<vcl::TRzButton>(*this, "btnChoose");
    btnCancel = vcl::FindAs<vcl::TRzButton>(*this, "btnCancel");
    clBills = &vcl::FindAs<vcl::TClientDataSetComponent>(*this, "clBills")->DataSet();
    worker_ = new TmySQL_Work(this);
    // RowColour reads the current record of clBills, so the colouring relies on the dataset
    // standing on the row being painted. Its result is not needed here: on false the background
    // stays as the grid passed it.
    DBGridEh1->OnGetCellParams = [this](vcl::TObject*, vcl::TColumnEh*, vcl::TFont&, vcl::TColor& background,
                                        vcl::TGridDrawState) { RowColour(background); };
    // The form is sized from the frame before alClient is set, because afterwards the frame
    // follows the form. A frame 400 wide gives a client width of 430.
    if (auto* form = dynamic_cast<vcl::TForm*>(owner)) {
        form->SetClientWidth(Width() + 30);
        form->SetClientHeight(Height() + 30);
        SetParent(form);
        SetAlign(vcl::alClient);
    }
}

void Tfr_listBillsOfClienta::SetRemoteServer(remote::TCustomRemoteServer* server) {
    worker_->SetRemoteServer(server);
}

void Tfr_listBillsOfClienta::LoadBills() {
    worker_->OpenQuery(
        TmySQL_Work::Lines({"declare @idglobal_Clinic uniqueidentifier;", "declare @docum_code nvarchar(50);",
                            "set @idglobal_Clinic=" + TmySQL_Work::Quoted(IdGlobalClinic) + ";",
                            "set @docum_code=" + TmySQL_Work::Quoted(DocumCode) + ";",
                            "exec dbo.prsys_ListBillsOfKarta @idglobal_clinic,@docum_code"}),
        "clwsdefras", *clBills);
}

bool Tfr_listBillsOfClienta::RowColour(vcl::TColor& colour) const {
    // The active and empty checks come first, so that the field is read only when there is a
    // record.
    if (!clBills->Active() || clBills->IsEmpty() || !clBills->FieldByName("gl_id_bill").IsNull())
        return false;
    colour = vcl::RGB(255, 128, 128);
    return true;
}

void Tfr_listBillsOfClienta::CopyServices() {
    // The button and a direct call both pass through this test, so a bill without a key never
    // reaches the procedure and the form stays open.
    if (!clBills->Active() || clBills->IsEmpty() || clBills->FieldByName("gl_id_bill").IsNull()) return;
    worker_->ExecSQL(TmySQL_Work::Lines(
        {"declare @idglobal_Clinic uniqueidentifier;", "declare @docum_code nvarchar(150);",
         "declare @gl_id_bill uniqueidentifier;", "declare @IDDoctor int;",
         "set @idglobal_Clinic=" + TmySQL_Work::Quoted(IdGlobalClinic) + ";",
         "set @docum_code=" + TmySQL_Work::Quoted(DocumCode) + ";",
         "set @gl_id_bill=" + TmySQL_Work::Quoted(clBills->FieldByName("gl_id_bill").AsString()) + ";",
         "set @IDDoctor=" + std::to_string(IdDoctor) + ";",
         "exec dbo.prsys_CopyServicesFromBillInNewDocument "
         "@idglobal_Clinic,@docum_code,@gl_id_bill,@IDDoctor;"}));
    // Tfr_uslugInDocum::CopyFromBill reloads its lists only on this result.
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(Owner())) form->SetModalResult(vcl::mrOk);
}

void Tfr_listBillsOfClienta::btnChooseClick(vcl::TObject*) {
    CopyServices();
}

void Tfr_listBillsOfClienta::btnCancelClick(vcl::TObject*) {
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(Owner())) form->SetModalResult(vcl::mrCancel);
}

} // namespace clientcards
