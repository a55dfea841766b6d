/*
 * Offers the clinics other than the current one and reports the button pressed as a modal result.
 * The caller sets RemoteServer and ClinicNumber, calls LoadClinics, and after a result of 1 reads
 * the choice from the current row of clListFCLin.
 */
#include "modules/clientcards/card/Tfrm_listClinikForMoves.h"

#include "data/TClientDataSet.h"
#include "remote/Connections.h"
#include "vcl/DataComponents.h"
#include "vcl/FormFile.h"
#include "vcl/VendorClasses.h"

#include <string>

namespace clientcards {

const vcl::TMethodTable<Tfrm_listClinikForMoves>& Tfrm_listClinikForMoves::Methods() {
    static const vcl::TMethodTable<Tfrm_listClinikForMoves> table{
        {"RzButton1Click", &Tfrm_listClinikForMoves::RzButton1Click},
        {"RzButton2Click", &Tfrm_listClinikForMoves::RzButton2Click}};
    return table;
}

Tfrm_listClinikForMoves::Tfrm_listClinikForMoves(vcl::TComponent* owner) : vcl::TForm(owner) {
    vcl::ReadFormFile(*this, "Tfrm_listClinikForMoves.vfm", Methods());
    // Points at the dataset inside the form's component, so it is valid as long as the form lives
    // and must not be deleted.
    clListFCLin = &vcl::FindAs<vcl::TClientDataSetComponent>(*this, "clListFCLin")->DataSet();
    ds_seeT = vcl::FindAs<vcl::TDataSourceComponent>(*this, "ds_seeT");
    RzButton1 = vcl::FindAs<vcl::TRzButton>(*this, "RzButton1");
    RzButton2 = vcl::FindAs<vcl::TRzButton>(*this, "RzButton2");
    DoCreate();
}

void Tfrm_listClinikForMoves::LoadClinics() {
    clListFCLin->Close();
    clListFCLin->SetProviderName("dsclListFCLin");
    clListFCLin->SetRemoteServer(RemoteServer);
    // With ClinicNumber 3 the condition reads NOT idfilial=3. A row whose idfilial is null drops
    // out too, because the comparison is then unknown in SQL.
    clListFCLin->SetCommandText("SELECT * FROM  listfilials WHERE NOT idfilial=" + std::to_string(ClinicNumber));
    clListFCLin->Open();
}

void Tfrm_listClinikForMoves::RzButton1Click(vcl::TObject*) { SetModalResult(1); }
void Tfrm_listClinikForMoves::RzButton2Click(vcl::TObject*) { SetModalResult(2); }

} // namespace clientcards
