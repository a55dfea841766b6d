// The service editor of the price list.

#include "modules/steward/pricelist/Tfr_editService.h"

#include "modules/steward/pricelist/ServiceDocuments.h"
#include "modules/steward/pricelist/ServiceMaterials.h"
#include "modules/steward/pricelist/ServiceOrganisations.h"

#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "remote/Connections.h"
#include "rtl/Exception.h"
#include "vcl/ComCtrls.h"
#include "vcl/DataComponents.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/FormFile.h"
#include "vcl/VendorClasses.h"

#include <typeinfo>

namespace steward {

namespace {

// Edits one service of the price list, whose row is held in clEditServDo. StartEdit opens a new or
// an existing row together with its lookup lists, the bound controls change it, and Save writes
// it, lets the database recalculate the price and reads the row back. The windows for materials
// and outside services work on the database by the service's key, so the row is written before
// they open and the price recalculated after they close. One worker runs the editor's own SQL, and
// its table name and dataset are set again before each write.
constexpr const char* kTable = "repl_SVC_Services";

// The dataset belongs to a component created from the form file, so the pointers kept by the
// editor must not be freed, and the file has to be read before this is called.
data::TClientDataSet* DataSetOf(vcl::TComponent& owner, const char* name) {
    return &vcl::FindAs<vcl::TClientDataSetComponent>(owner, name)->DataSet();
}

} // namespace

Tfr_editService::Tfr_editService(vcl::TComponent* owner)
    : vcl::TFrame(owner), ownServer_(std::make_unique<remote::TDCOMConnection>()), remoteServer_(ownServer_.get()),
      worker_(std::make_unique<common::TmySQL_Work>(nullptr)) {
    // This creates the components that the lookups below find by name. A component renamed in the
    // form file has to be renamed here too.
    vcl::ReadFormFile(*this, "Tfr_editService.vfm");
    using vcl::FindAs;
    clEditServDo = DataSetOf(*this, "clEditServDo");
    clSpListGrUsSdr = DataSetOf(*this, "clSpListGrUsSdr");
    clListartdds = DataSetOf(*this, "clListartdds");
    clSpTypeMethods = DataSetOf(*this, "clSpTypeMethods");
    clTaxSpr = DataSetOf(*this, "clTaxSpr");
    pcPages = FindAs<vcl::TPageControl>(*this, "pcPages");
    tsDocuments = FindAs<vcl::TTabSheet>(*this, "tsDocuments");
    pnColor = FindAs<vcl::TPanel>(*this, "pnColor");
    lcbGroup = FindAs<vcl::TcxDBLookupComboBox>(*this, "lcbGroup");
    btnSave = FindAs<vcl::TRzButton>(*this, "btnSave");
    btnCancel = FindAs<vcl::TRzButton>(*this, "btnCancel");
    btnApply = FindAs<vcl::TRzButton>(*this, "btnApply");
    btnMaterials = FindAs<vcl::TRzButton>(*this, "btnMaterials");
    btnServices = FindAs<vcl::TRzButton>(*this, "btnServices");
    for (const char* name : {"edPriceMaterials", "edPriceOther", "edPriceServices"})
        FindAs<vcl::TcxDBCurrencyEdit>(*this, name)->SetReadOnly(true);
    for (const char* name : {"edCountMaterials", "edCountOther", "edCategors"})
        FindAs<vcl::TcxDBTextEdit>(*this, name)->SetReadOnly(true);

    // The result is set after Save has returned, so an exception on the way leaves the window open
    // with the user's input.
    btnSave->OnClick = [this](vcl::TObject*) {
        Save();
        SetOwnerResult(vcl::mrOk);
    };
    // Cancel only closes the window: the pending edit is never posted, but whatever Apply or the
    // materials and services windows have already written stays in the database.
    btnCancel->OnClick = [this](vcl::TObject*) { SetOwnerResult(vcl::mrCancel); };
    btnApply->OnClick = [this](vcl::TObject*) { Save(); };
    // A new service must exist in the database before materials can refer to it, so the row is
    // written first. Save afterwards brings the price in line with the changed materials.
    btnMaterials->OnClick = [this](vcl::TObject*) {
        WriteRow();
        ShowMaterials();
        Save();
    };
    btnServices->OnClick = [this](vcl::TObject*) { ShowOtherServices(); };
    pnColor->OnDblClick = [this](vcl::TObject*) { ChooseColor(); };

    if (auto* form = dynamic_cast<vcl::TForm*>(owner)) {
        SetParent(form);
        // This has to precede the alClient below, after which the size of the frame follows the
        // form and no longer the form file.
        SizeOwnerForm(20, 30, false);
    }
    SetAlign(vcl::alClient);
    // The tab sheet owns the documents list and frees it, so the editor keeps only a plain
    // pointer.
    Documents = new T_mkDocumentsDefaultsInService(tsDocuments);
    Documents->SetParent(tsDocuments);
    Documents->SetAlign(vcl::alClient);
}

Tfr_editService::~Tfr_editService() {
    Destroying();
    remoteServer_ = nullptr; // the caller's connection is not the editor's to free
}

// A null server brings back the editor's own connection, so remoteServer_ points to a connection
// for as long as the editor lives. The documents list has its own worker and needs the connection
// in both places.
void Tfr_editService::SetRemoteServer(remote::TCustomRemoteServer* server) {
    remoteServer_ = server ? server : ownServer_.get();
    worker_->SetRemoteServer(remoteServer_);
    Documents->RemoteServer = remoteServer_;
    Documents->SQLWork->SetRemoteServer(remoteServer_);
}

void Tfr_editService::ShowCollected() {
    if (worker_->ErrorCount() > 0) worker_->ShowErrors();
}

// In the VCL, a modal result other than zero ends ShowModal. If the owner is not a form there is
// no window to close and nothing happens.
void Tfr_editService::SetOwnerResult(int result) {
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(Owner())) form->SetModalResult(result);
}

int Tfr_editService::ShowModalWindow(vcl::TForm& form) {
    return ShowWindow ? ShowWindow(form) : form.ShowModal();
}

// Mode 1 starts a new service and mode 2 opens the one with IdService. Mode 2 does not fill
// GlIdService or IdGlobalClinic, yet RecalcPrice and the materials window use both, so the caller
// has to set them first.
void Tfr_editService::StartEdit(int mode) {
    mode_ = mode;
    worker_->SetRemoteServer(remoteServer_);
    if (mode == 1) {
        // The key is made on this side before anything is stored, so that the query, the new row
        // and the later recalculation all name the same service.
        GlIdService = worker_->NewGUID();
        worker_->TableName = kTable;
        worker_->SetDefaultDataSet(clEditServDo);
        OpenNewRow();
        // If the query failed the dataset is still closed, and appending to it would raise an
        // exception; the lookups are loaded all the same.
        if (clEditServDo->Active()) {
            clEditServDo->Append();
            clEditServDo->FieldByName("gl_id_svc_services").SetAsString(GlIdService);
            clEditServDo->FieldByName("idglobal_clinic").SetAsString(IdGlobalClinic);
            // Services and their groups share one table: the group list in LoadLookups selects
            // kind=1, so false marks this row as a service. The line below puts it under the group
            // IdGroup.
            clEditServDo->FieldByName("kind").SetAsBoolean(false);
            clEditServDo->FieldByName("ID_SVC_SERVICES_P").SetAsInteger(IdGroup);
            clEditServDo->FieldByName("isCommon").SetAsBoolean(true);
            clEditServDo->FieldByName("idTypeChangePriceWrk").SetAsInteger(0);
            clEditServDo->FieldByName("PrintMat").SetAsBoolean(false);
            clEditServDo->FieldByName("DntPrintService").SetAsBoolean(false);
            clEditServDo->FieldByName("PriceWork").SetAsFloat(0);
        }
        LoadLookups();
    } else if (mode == 2) {
        worker_->TableName = kTable;
        worker_->SetDefaultDataSet(clEditServDo);
        ReloadService();
    }
}

void Tfr_editService::OpenNewRow() {
    worker_->OpenQuery(common::TmySQL_Work::Lines({"declare @gl_id_svc_services uniqueidentifier;",
                                                   "declare @idglobal_clinic uniqueidentifier;",
                                                   "set @gl_id_svc_services='" + GlIdService + "'",
                                                   "set @idglobal_clinic='" + IdGlobalClinic + "'",
                                                   "exec [dbo].[prsys_admin_services_new_repl_svc_services] "
                                                   "@gl_id_svc_services,@idglobal_clinic;"}),
                       "clEditServDo", *clEditServDo);
    ShowCollected();
}

// The row is found by its integer id, and the clinic comes from the database function rather than
// from IdGlobalClinic as for a new row.
void Tfr_editService::OpenRow() {
    clEditServDo->Close();
    worker_->OpenQuery(common::TmySQL_Work::Lines({"declare @idglobal_clinic uniqueidentifier;",
                                                   "declare @id_svc_services int;",
                                                   "set @idglobal_clinic=dbo.getClinicID();",
                                                   "set @id_svc_services=" + std::to_string(IdService),
                                                   "exec [dbo].[pr_cl_tab_selparam_repl_svc_services] "
                                                   "@id_svc_services,@idglobal_clinic;"}),
                       "clEditServDosds", *clEditServDo);
    ShowCollected();
}

void Tfr_editService::ReloadService() {
    worker_->SetRemoteServer(remoteServer_);
    OpenRow();
    if (clEditServDo->Active() && !clEditServDo->IsEmpty()) {
        auto& color = clEditServDo->FieldByName("color_svc");
        // Starting from the panel's present colour means that an empty or unreadable value leaves
        // the panel as it was.
        vcl::TColor c = pnColor->Color();
        if (!color.IsNull() && ColorFromText(color.AsString(), c)) pnColor->SetColor(c);
    }
    LoadLookups();
    Documents->IdGlobalClinic = worker_->GetClinicID();
    Documents->IdService = std::to_string(IdService);
    Documents->RemoteServer = remoteServer_;
    Documents->SQLWork->SetRemoteServer(remoteServer_);
    Documents->LoadData();
    // A child control is clipped to its parent. Moved from the documents list to the editor, the
    // edit panel can use the whole area instead of the tab page alone.
    Documents->rzEditPanel->SetParent(this);
}

void Tfr_editService::LoadLookups() {
    struct Lookup {
        data::TClientDataSet* ds;
        std::string batch;
        const char* name;
    };
    // The first list offers the groups a service can be put in: rows with kind=1 that have a
    // parent themselves, so top-level groups are left out.
    const Lookup lookups[] = {
        {clSpListGrUsSdr,
         common::TmySQL_Work::Lines({" SELECT ID_SVC_SERVICES, NameServices FROM SVC_SERVICES  ",
                                     " WHERE kind=1 AND                      ", " NOT( ID_SVC_SERVICES_P IS NULL )      ",
                                     " ORDER BY NameServices                 "}),
         "dsclSpListGrUsSdrffg"},
        {clListartdds, "select * from aa_xumdds where kind=1 order by pn", "dsclListartdds"},
        {clSpTypeMethods, "exec dbo.prsys_admin_See_cfg_sys_TypeChangePriceWrk;", "dsclSpTypeMethods"},
        {clTaxSpr, "exec dbo.prsys_admin_LIBFPTR_PARAM_TAX_TYPE;", "dsclTaxSpr"},
    };
    worker_->SetRemoteServer(remoteServer_);
    for (const auto& l : lookups) {
        l.ds->Close();
        worker_->OpenQuery(l.batch, l.name, *l.ds);
        // Errors are shown after each list, so a message appears next to the query that caused it.
        ShowCollected();
    }
    // The combo boxes take their items from the datasets, so they are refreshed only after all of
    // these have been loaded.
    for (const char* name : {"lcbGroup", "lcbTypeChange", "lcbTax", "lcbDds"})
        vcl::FindAs<vcl::TcxDBLookupComboBox>(*this, name)->RefreshList();
}

// Writes the row only if it is being inserted or edited. In browse state it returns at once, so
// callers may call it before any step that needs the row stored.
void Tfr_editService::WriteRow() {
    if (!clEditServDo->Active()) return;
    // The state has to be kept before Post, which puts the dataset back to browse; afterwards an
    // insert could no longer be told from an update.
    const auto state = clEditServDo->State();
    if (state != data::TDataSetState::dsInsert && state != data::TDataSetState::dsEdit) return;
    worker_->SetRemoteServer(remoteServer_);
    worker_->TableName = kTable;
    worker_->SetDefaultDataSet(clEditServDo);
    worker_->Errors().Clear();
    clEditServDo->Post();
    if (state == data::TDataSetState::dsInsert)
        worker_->InsertRecordUniversal();
    else
        worker_->UpdateRecordUniversal();
}

void Tfr_editService::RecalcPrice() {
    worker_->SetRemoteServer(remoteServer_);
    worker_->ExecSQLCollect(common::TmySQL_Work::Lines(
        {"declare @gl_id_svc_services uniqueidentifier;", "declare @idglobal_clinic uniqueidentifier;",
         "set @gl_id_svc_services='" + GlIdService + "'", "set @idglobal_clinic='" + IdGlobalClinic + "'",
         "exec [dbo].[prsysglobal_RecalcServicePrice] @gl_id_svc_services,@idglobal_Clinic;"}));
    ShowCollected();
}

// Close and Open run the last query again, which brings in values the database has calculated and
// leaves the row in browse state.
void Tfr_editService::Reopen() {
    clEditServDo->Close();
    try {
        clEditServDo->Open();
    } catch (const rtl::Exception&) {
        return; // the editor then shows the dataset closed
    }
    // A new service has only its GUID until it is stored. Its integer id is read back here, so
    // that later calls by IdService find it.
    if (!clEditServDo->IsEmpty() && !clEditServDo->FieldByName("ID_SVC_SERVICES").IsNull())
        IdService = clEditServDo->FieldByName("ID_SVC_SERVICES").AsInteger();
}

// The order matters: the recalculation works on the stored row, so the write comes first, and the
// new price is visible only after the row is read again.
void Tfr_editService::Save() {
    WriteRow();
    RecalcPrice();
    Reopen();
}

void Tfr_editService::ShowMaterials() {
    vcl::TForm form(nullptr);
    form.SetName("frmMaterialsInService");
    auto* list = new T_mkListMaterialsInService(&form);
    list->RemoteServer = remoteServer_;
    list->SQLWork->SetRemoteServer(remoteServer_);
    // The picker inside the list has a worker of its own, so it needs the connection separately
    // from the list.
    list->Picker->SQLWork().SetRemoteServer(remoteServer_);
    list->GlIdService = GlIdService;
    list->IdGlobalClinic = IdGlobalClinic;
    list->LoadData();
    form.SetPosition(vcl::poMainFormCenter);
    form.SetCaption("Список материалов в услуге");
    ShowModalWindow(form);
}

// The service is stored first, because the links made in the window refer to its key. The inner
// block destroys the form and its list before the price is recalculated from the new links.
void Tfr_editService::ShowOtherServices() {
    WriteRow();
    {
        vcl::TForm form(nullptr);
        form.SetName("frmOrgServicesInService");
        auto* list = new T_mkListOrgServices(&form);
        list->RemoteServer = remoteServer_;
        list->SQLWork->SetRemoteServer(remoteServer_);
        try {
            // The key is taken from the open row and not from GlIdService; reading it raises an
            // exception when the dataset is closed, which is shown as a message.
            list->SetGlIdService(clEditServDo->FieldByName("gl_id_svc_services").AsString());
        } catch (const rtl::Exception& e) {
            vcl::MessageDlg(e.Message(), vcl::mtWarning, vcl::mbOK);
        }
        list->LoadData();
        form.SetCaption("Список услуг сторонних организаций");
        form.SetPosition(vcl::poMainFormCenter);
        ShowModalWindow(form);
    }
    RecalcPrice();
    Reopen();
    Save();
}

// The colour is assigned only once the text has been converted, so on failure the caller's value
// is unchanged. StringToColor takes names such as clRed as well as numbers, and ColorToString in
// ChooseColor writes the same notation.
bool Tfr_editService::ColorFromText(const std::string& text, vcl::TColor& color) {
    try {
        color = vcl::StringToColor(text);
        return true;
    } catch (const rtl::Exception&) {
        return false;
    }
}

void Tfr_editService::ChooseColor() {
    vcl::TColorDialog dialog(this);
    dialog.SetColor(pnColor->Color());
    if (!dialog.Execute()) return;
    pnColor->SetColor(dialog.Color());
    if (!clEditServDo->Active()) return;
    const auto state = clEditServDo->State();
    // A field can be assigned only in edit or insert state. A row being inserted is left in that
    // state, so that WriteRow still inserts it; the colour reaches the database with the next
    // write.
    if (state != data::TDataSetState::dsEdit && state != data::TDataSetState::dsInsert) clEditServDo->Edit();
    clEditServDo->FieldByName("color_svc").SetAsString(vcl::ColorToString(dialog.Color()));
}

} // namespace steward
