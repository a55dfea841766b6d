/*
 * Edits a single service line in a dataset bound to the form's controls, then writes it back and
 * has the server recalculate it. The host sets the server, clinic and line key first, because the
 * loading queries are built from them. LoadLine also prepares the worker for the update that
 * SaveLine later sends, so saving depends on it.
 */
#include "modules/clientcards/services/Tfr_EditServDataNew.h"

#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "vcl/DBCtrls.h"
#include "vcl/DataComponents.h"
#include "vcl/FormFile.h"
#include "vcl/VendorClasses.h"

namespace clientcards {

using common::TmySQL_Work;

Tfr_EditServDataNew::Tfr_EditServDataNew(vcl::TComponent* owner) : vcl::TFrame(owner) {
    // Must come first: the lookups below find by name the components described in the form file,
    // so a name changed there has to change here too.
    vcl::ReadFormFile(*this, "Tfr_EditServDataNew.vfm");
    lblParam = vcl::FindAs<vcl::TRzLabel>(*this, "lblParam");
    edValue = vcl::FindAs<vcl::TDBEdit>(*this, "edValue");
    cbUser = vcl::FindAs<vcl::TDBLookupComboBox>(*this, "cbUser");
    btnSave = vcl::FindAs<vcl::TRzButton>(*this, "btnSave");
    btnCancel = vcl::FindAs<vcl::TRzButton>(*this, "btnCancel");
    clLine = &vcl::FindAs<vcl::TClientDataSetComponent>(*this, "clLine")->DataSet();
    dsLine = vcl::FindAs<vcl::TDataSourceComponent>(*this, "dsLine")->SourcePtr();
    clUsers = &vcl::FindAs<vcl::TClientDataSetComponent>(*this, "clUsers")->DataSet();
    dsUsers = vcl::FindAs<vcl::TDataSourceComponent>(*this, "dsUsers")->SourcePtr();
    worker_ = new TmySQL_Work(this);
}

void Tfr_EditServDataNew::SetRemoteServer(remote::TCustomRemoteServer* server) {
    worker_->SetRemoteServer(server);
}

void Tfr_EditServDataNew::SetParamCaption(const std::string& text) {
    if (lblParam->Caption() != text) lblParam->SetCaption(text);
}

void Tfr_EditServDataNew::LoadUsers() {
    worker_->OpenQuery(
        TmySQL_Work::Lines({"declare @idglobal_Clinic uniqueidentifier;",
                            "set @idglobal_Clinic=" + TmySQL_Work::Quoted(IdGlobalClinic) + ";",
                            "exec [dbo].[prsys_listSpActiveUsers] @idglobal_Clinic"}),
        "clEdfrswdwsdexfd", *clUsers);
}

void Tfr_EditServDataNew::LoadLine() {
    // The clinic's own service lines (the all-clinics copy of a central base is another table).
    worker_->OpenQuery(
        TmySQL_Work::Lines({"select * from AA_AA_CLIENT_SERVICE",
                            "where idglobal_Clinic=" + TmySQL_Work::Quoted(IdGlobalClinic) + " and ",
                            "gl_IND_SERVICES=" + TmySQL_Work::Quoted(GlIndServices)}),
        "clEdfrswdxfd", *clLine);
    // GetUpdateSQLUniversal is given no arguments in SaveLine; the table and dataset it works on
    // are set here.
    worker_->TableName = "AA_AA_CLIENT_SERVICE";
    worker_->SetDefaultDataSet(clLine);
}

void Tfr_EditServDataNew::SaveLine() {
    // A closed dataset, or a row merely browsed or being inserted, sends neither the update nor
    // the recalculation.
    if (!clLine->Active() || clLine->State() != data::TDataSetState::dsEdit) return;
    // Post puts the pending edits into the row before the update is built, and ends edit mode, so
    // a repeated call does nothing until the row is edited again.
    clLine->Post();
    worker_->ExecSQL(worker_->GetUpdateSQLUniversal());
    worker_->ShowErrors();
    // Runs after the update because the procedure receives only keys, not the new values. Both
    // keys come from the loaded row, so changing GlIndServices or IdGlobalClinic after loading
    // does not redirect it.
    worker_->ExecSQL(TmySQL_Work::Lines(
        {"declare @gl_ind_services uniqueidentifier;", "declare @idglobal_Clinic uniqueidentifier;",
         "set @gl_ind_services=" + TmySQL_Work::Quoted(clLine->FieldByName("gl_IND_SERVICES").AsString()) +
             ";",
         "set @idglobal_Clinic=" + TmySQL_Work::Quoted(clLine->FieldByName("idglobal_clinic").AsString()) +
             ";",
         "exec dbo.prsys_clientcards_recalcService @gl_ind_services,@idglobal_Clinic;"}));
    worker_->ShowErrors();
}

} // namespace clientcards
