// The register sessions page (Tfr_OptionKassa.h).

#include "modules/till/sessions/Tfr_OptionKassa.h"

#include "modules/till/sessions/SessionLists.h"

#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "vcl/Clipbrd.h"
#include "vcl/DBCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/DataComponents.h"
#include "vcl/Menus.h"
#include "vcl/VendorClasses.h"

namespace till {

using common::TmySQL_Work;

// Builds a page around a sessions list whose current row supplies the session code for the
// operations query, the receipts panel and the clipboard command. The constructor reads the form
// file, then creates the list and the panel in code and ties the list's data set to the form's
// data source. SetServer has to come before LoadData, which passes the server on and loads the
// list. From then on DBEdit1Change reads the operations of the current session, and FillReceipts
// does the same for the receipts panel.
const vcl::TMethodTable<Tfr_OptionKassa>& Tfr_OptionKassa::Methods() {
    static const vcl::TMethodTable<Tfr_OptionKassa> table{
        {"DBEdit1Change", &Tfr_OptionKassa::DBEdit1Change}, {"N1Click", &Tfr_OptionKassa::N1Click},
        {"N3Click", &Tfr_OptionKassa::N3Click},             {"N5Click", &Tfr_OptionKassa::N5Click},
        {"N7Click", &Tfr_OptionKassa::N7Click},             {"DBGridEh1KeyUp", &Tfr_OptionKassa::DBGridEh1KeyUp}};
    return table;
}

Tfr_OptionKassa::Tfr_OptionKassa(vcl::TComponent* owner)
    : vcl::TFrame(owner), work_(std::make_unique<TmySQL_Work>(nullptr)) {
    vcl::ReadFormFile(*this, "Tfr_OptionKassa.vfm", Methods());
    using vcl::FindAs;
    panelSessions = FindAs<vcl::TRzPanel>(*this, "panelSessions");
    DBGridEh1 = FindAs<vcl::TDBGridEh>(*this, "DBGridEh1");
    DBGridEh2 = FindAs<vcl::TDBGridEh>(*this, "DBGridEh2");
    DBEdit1 = FindAs<vcl::TDBEdit>(*this, "DBEdit1");
    PopupMenu1 = FindAs<vcl::TPopupMenu>(*this, "PopupMenu1");
    clSesKM = &FindAs<vcl::TClientDataSetComponent>(*this, "clSesKM")->DataSet();
    dsclListSSes = FindAs<vcl::TDataSourceComponent>(*this, "dsclListSSes")->SourcePtr();
    SetAlign(vcl::alClient);
    ReceiptsPanel = new TpanelOfChecks(this);
    ReceiptsPanel->SetVisible(false);
    // The list is owned by panelSessions, so it can be created only after the form file has been
    // read and the panel found.
    Sessions = new Tmkkassa_ListSessions(panelSessions);
    Sessions->SetAlign(vcl::alClient);
    Sessions->OnShowReceipts = [this] { ShowReceipts(); };
    dsclListSSes->SetDataSet(Sessions->clLoadData);
}

Tfr_OptionKassa::~Tfr_OptionKassa() {
    // The data source comes from the form file while the data set belongs to Sessions; unlinking
    // them first leaves no reference to a data set that is destroyed earlier.
    dsclListSSes->SetDataSet(nullptr);
    clSesKM->Close();
}

void Tfr_OptionKassa::LoadData() {
    Sessions->RemoteServer = server_;
    Sessions->SQLWork->SetRemoteServer(server_);
    Sessions->LoadData();
    work_->SetRemoteServer(server_);
    ReceiptsPanel->Checks->RemoteServer = server_;
    ReceiptsPanel->Checks->SQLWork->SetRemoteServer(server_);
}

void Tfr_OptionKassa::DBEdit1Change(vcl::TObject*) {
    // Closing comes before the checks, so that without a session or a server the grid does not go
    // on showing the operations of the previous session.
    clSesKM->Close();
    const std::string session = GetSelectedSessionId();
    if (session.empty() || !server_) return;
    // LoadData gives work_ its server only after the list has loaded; setting it here too covers a
    // change event raised during that load.
    work_->SetRemoteServer(server_);
    work_->Errors().Clear();
    work_->OpenQuery(TmySQL_Work::Lines({"declare @idglobal_Clinic uniqueidentifier;",
                                         "declare @idsession uniqueidentifier;",
                                         "set @idglobal_Clinic=" + TmySQL_Work::Quoted(work_->GetClinicID()) + ";",
                                         "set @idsession=" + TmySQL_Work::Quoted(session) + ";",
                                         "exec dbo.prsys_kkm_seeOperationInSession @idglobal_Clinic,@idsession;"}),
                     "clSesKM", *clSesKM);
    // a failing read leaves the grid empty
}

std::string Tfr_OptionKassa::GetSelectedSessionId() {
    return Sessions->CurrentSession();
}

std::string Tfr_OptionKassa::GetSelectedPeriod() {
    auto text = [this](const char* field) {
        try {
            auto& ds = *Sessions->clLoadData;
            // A closed or empty list and a null field all give an empty text. A session with no
            // dtClose therefore reads as its opening time followed by " - ", and no row at all
            // gives just " - ".
            if (!ds.Active() || ds.IsEmpty() || ds.FieldByName(field).IsNull()) return std::string();
            return ds.FieldByName(field).AsString();
        } catch (const std::exception&) {
            return std::string();
        }
    };
    return text("dtOpen") + " - " + text("dtClose");
}

void Tfr_OptionKassa::FillReceipts() {
    // IdSession selects what Checks->LoadData reads, so it has to be set before that call.
    ReceiptsPanel->Checks->IdSession = GetSelectedSessionId();
    ReceiptsPanel->SetCaption("Период " + GetSelectedPeriod());
    ReceiptsPanel->Checks->LoadData();
}

void Tfr_OptionKassa::ShowReceipts() {
    FillReceipts();
    ReceiptsPanel->CenterInOwner();
    ReceiptsPanel->SetVisible(true);
    ReceiptsPanel->BringToFront();
}

void Tfr_OptionKassa::DBGridEh1KeyUp(vcl::TObject*, int&, vcl::TShiftState) {
    // Refills the panel for the row the key press led to, without changing whether the panel is
    // visible.
    FillReceipts();
}

void Tfr_OptionKassa::N1Click(vcl::TObject*) {
    Sessions->CloseSession();
    // The list is read again so that it reflects the sessions as they stand after CloseSession.
    LoadData();
}

void Tfr_OptionKassa::N3Click(vcl::TObject*) {
    LoadData();
}

void Tfr_OptionKassa::N5Click(vcl::TObject*) {
    vcl::Clipboard().SetAsText(GetSelectedSessionId());
}

void Tfr_OptionKassa::N7Click(vcl::TObject*) {
    // Only brings the panel back into view; its contents and caption stay those of the last
    // FillReceipts.
    ReceiptsPanel->SetVisible(true);
}

} // namespace till
