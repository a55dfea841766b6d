// The visit document object: creation, the parameters of its kind, a new document, an opened document and
// the lists of the header editors.

#include "modules/clientcards/documents/Tmkrt_Document.h"

#include "modules/clientcards/documents/DocumentHooks.h"
#include "modules/clientcards/documents/Tfr_Bolvanka.h"

#include "common/documents/LayoutClasses.h"
#include "common/foundation/TmySQL_Work.h"

#include "com/Dispatch.h"
#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "remote/Connections.h"
#include "rtl/DateTime.h"
#include "rtl/Exception.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/VendorClasses.h"

namespace clientcards {

namespace {

// The three factories are borrowed pointers, null until registered. Nothing here deletes them, so
// a factory has to live as long as it is registered.
IDocumentTabsFactory* g_tabs = nullptr;
IInputAssistantFactory* g_assistant = nullptr;
IDocumentDirectionsFactory* g_directions = nullptr;

using common::TmySQL_Work;

// A missing column and a null value both read as false, so a flag that the parameter query does
// not supply leaves its feature off.
bool FlagOf(const data::TClientDataSet& ds, const char* name) {
    const data::TField* f = ds.FindField(name);
    return f && !f->IsNull() && f->AsBoolean();
}

// A text literal with its quotes doubled, or NULL for an empty value.
std::string QuotedOrNull(const std::string& value) {
    return value.empty() ? "NULL" : TmySQL_Work::Quoted(value);
}

} // namespace

IDocumentTabsFactory* DocumentTabsFactory() {
    return g_tabs;
}
// The document asks for this factory once, in its constructor. Registering it later affects only
// documents created afterwards, and registering null turns the tabs off for them.
void RegisterDocumentTabsFactory(IDocumentTabsFactory* factory) {
    g_tabs = factory;
}
IInputAssistantFactory* InputAssistantFactory() {
    return g_assistant;
}
// The same timing holds here: a document constructed before the registration has no input
// assistant.
void RegisterInputAssistantFactory(IInputAssistantFactory* factory) {
    g_assistant = factory;
}
IDocumentDirectionsFactory* DocumentDirectionsFactory() {
    return g_directions;
}
void RegisterDocumentDirectionsFactory(IDocumentDirectionsFactory* factory) {
    g_directions = factory;
}

Tmkrt_Document_Spravochnik::Tmkrt_Document_Spravochnik()
    : Data(std::make_unique<data::TClientDataSet>()), Source(std::make_unique<data::TDataSource>()) {
    Source->SetDataSet(Data.get());
}
Tmkrt_Document_Spravochnik::~Tmkrt_Document_Spravochnik() = default;

// The entry is held by pointer, so the returned reference stays valid when more entries are added.
// Names are not checked for duplicates, and the caller fills in the type and key by which Find
// searches.
Tmkrt_Document_Spravochnik& Tmkrt_Document_Spravochniks::Add(const std::string& name) {
    items_.push_back(std::make_unique<Tmkrt_Document_Spravochnik>());
    items_.back()->Name = name;
    return *items_.back();
}

// Both type and key must match, and the name plays no part. With duplicates the entry added first
// wins; null means no match.
Tmkrt_Document_Spravochnik* Tmkrt_Document_Spravochniks::Find(int type, const std::string& key) const {
    for (const auto& item : items_)
        if (item->SprType == type && item->Key == key) return item.get();
    return nullptr;
}

Tmkrt_Document::Tmkrt_Document(vcl::TComponent* owner) : vcl::TComponent(owner) {
    common::RegisterLayoutClasses();
    // The component tree owns the worker. Its server is the starting connection, until
    // SetRemoteServer replaces it.
    sqlWork_ = new TmySQL_Work(this);
    remoteServer_ = sqlWork_->RemoteServer();
    headerData_ = std::make_unique<data::TClientDataSet>();
    // Sources are tied to their datasets here for good. Controls can therefore be bound to them
    // before anything is loaded, and reopening a dataset needs no new binding.
    headerSource_ = std::make_unique<data::TDataSource>(headerData_.get());
    documentData_ = std::make_unique<data::TClientDataSet>();
    documentSource_ = std::make_unique<data::TDataSource>(documentData_.get());
    // Position i here is filled by batch i in LoadHeaderLookups, so the count and order of the two
    // have to change together.
    for (int i = 0; i < 4; ++i) {
        lists_[i] = std::make_unique<data::TClientDataSet>();
        listSources_[i] = std::make_unique<data::TDataSource>(lists_[i].get());
    }
    // the page host: the document's blank with its menu and caption strip, the page control beside it
    blank_ = new Tfr_Bolvanka(this);
    // Both names refer to one object: blank_ for its menu bar and caption, pageHost_ for its use
    // as a parent of controls.
    pageHost_ = blank_;
    pageHost_->SetName("PageHost");
    pageHost_->SetBounds(0, 0, 1000, 600);
    groupBar_ = blank_->RzGroupBar1;
    captionLabel_ = blank_->RzLabel1;
    pageControl_ = new vcl::TPageControl(pageHost_);
    pageControl_->SetParent(pageHost_);
    pageControl_->SetAlign(vcl::alClient);
    // Without a factory, services_ and bills_ stay empty, and users of the two frames have to test
    // for that.
    if (IDocumentTabsFactory* tabs = DocumentTabsFactory()) {
        services_ = tabs->CreateServices(this);
        bills_ = tabs->CreateBills(this);
    }
    H_CONTROL_DIAG = false;
    if (IInputAssistantFactory* assistants = InputAssistantFactory()) {
        // A factory may also return nothing, hence the second test.
        assistant_ = assistants->Create(pageHost_);
        if (assistant_) assistant_->SetCaption("Редактор многострочного текста");
    }
}

Tmkrt_Document::~Tmkrt_Document() {
    assistant_.reset();
    CloseSpravochniks();
    for (data::TClientDataSet* ds : {documentData_.get(), headerData_.get()}) {
        // The name is read before the dataset is closed. Dropping the "ds" that OpenProvided put
        // in front gives the provider's own name: "dsclprunvdocsel" becomes "clprunvdocsel". The
        // length test skips a dataset that was never given a provider.
        const std::string provider = ds->ProviderName();
        ds->Close();
        if (provider.size() > 2) sqlWork_->DropProvider(provider.substr(2));
    }
    // These objects were created with this document as their owner or for its use, so they are
    // released while the document is still whole, before Destroying().
    services_.reset();
    bills_.reset();
    directions_.reset();
    Destroying();
}

// Takes ownership and destroys the list held before. The returned pointer is borrowed and ends
// with the next call or with the document.
IDocumentDirections* Tmkrt_Document::SetDirectionsList(std::unique_ptr<IDocumentDirections> list) {
    directions_ = std::move(list);
    return directions_.get();
}

// Both copies have to name the same server: OpenProvided makes the provider through the worker,
// then opens the dataset over remoteServer_.
void Tmkrt_Document::SetRemoteServer(remote::TCustomRemoteServer* server) {
    remoteServer_ = server;
    sqlWork_->SetRemoteServer(server);
}

// The order matters: the provider has to exist before the dataset opens on it. The name
// "clUsgrGetPls" is made on the server and addressed as "dsclUsgrGetPls". Errors go to the caller,
// and the dataset, closed at the start, no longer holds its previous rows.
void Tmkrt_Document::OpenProvided(data::TClientDataSet& dataSet, const std::string& name, const std::string& batch) {
    dataSet.Close();
    sqlWork_->MakeProvider(name);
    dataSet.SetProviderName("ds" + name);
    dataSet.SetRemoteServer(remoteServer_);
    dataSet.SetCommandText(batch);
    dataSet.Open();
}

std::string Tmkrt_Document::GetGlDocumCode() {
    try {
        // With no header loaded the lookup raises, and the caller gets an empty string instead.
        return headerData_->FieldByName("gl_docum_code").AsString();
    } catch (const rtl::Exception&) {
        return {};
    }
}

// Looks up the kind code stored for DocumCode in this clinic. An empty result means either no such
// document or a failed query; only the failure shows a message.
std::string Tmkrt_Document::fn_get_hh_doc_code() {
    try {
        data::TClientDataSet ds;
        OpenProvided(ds, "clErsdWs",
                     "select hh_doc_code from repl_hh_history_documents \r\nwhere idglobal_Clinic=" +
                         TmySQL_Work::Quoted(IdGlobalClinic) + " and docum_code=" + TmySQL_Work::Quoted(DocumCode));
        return ds.IsEmpty() ? std::string() : ds.Fields()[0].AsString();
    } catch (const rtl::Exception& e) {
        vcl::ShowMessage("fn_get_hh_doc_code()->" + e.Message());
        return {};
    }
}

// Returns 0 both for an unknown login and for a failed query, without a message, so callers cannot
// tell the two apart.
int Tmkrt_Document::GetUserId() {
    try {
        data::TClientDataSet ds;
        OpenProvided(ds, "clUsgrGetPls",
                     " select id from repl_mkuser  \r\n where mklog=" + TmySQL_Work::Quoted(Login) +
                         "\r\n and idglobal_Clinic=" + TmySQL_Work::Quoted(IdGlobalClinic));
        return ds.IsEmpty() ? 0 : ds.Fields()[0].AsInteger();
    } catch (const rtl::Exception&) {
        return 0;
    }
}

void Tmkrt_Document::LoadHeaderLookups() {
    const std::string clinic = TmySQL_Work::Quoted(IdGlobalClinic);
    const struct {
        std::string batch;
        const char* name;
    } lists[] = {{"exec dbo.pr_cl_sp_list_nondell_users " + clinic, "cl_sproc_lstuser"},
                 {"exec dbo.pr_cl_doc_sp_list_sost_slu " + clinic, "cl_sproc_sost_slu"},
                 {"exec [dbo].[pr_cl_doc_sp_list_prognos]", "cl_sproc_prognoslist"},
                 {"exec [dbo].[pr_cl_sp_special]", "cl_sp_special"}};
    // A failed list is reported and the loop goes on, so one failure does not keep the remaining
    // editors from getting their lists.
    for (int i = 0; i < 4; ++i) {
        sqlWork_->OpenQuery(lists[i].batch, lists[i].name, *lists_[i]);
        if (sqlWork_->ErrorCount() > 0) sqlWork_->ShowErrors();
    }
}

// Opens the header for a new document, giving headerData_ the columns that NewDocument fills after
// its Insert. An existing document uses pr_load_current_history_documents on the same dataset.
void Tmkrt_Document::LoadHistoryDataset() {
    sqlWork_->OpenQuery("exec [dbo].[pr_cl_doc_history_documents] ", "clprhisthhdom", *headerData_);
    if (sqlWork_->ErrorCount() > 0) sqlWork_->ShowErrors();
}

// Reads the operator, the branch and the settings of DocKind, so the clinic, the login and the
// kind must be set first. NewDocument and OpenDocument both depend on it before they build pages.
void Tmkrt_Document::pr_load_idoperator_idclinic() {
    const std::string name = "cldssqgenWsqw";
    try {
        data::TClientDataSet ds;
        OpenProvided(ds, name,
                     "exec [dbo].[pr_cl_doc_history_doc_params] " + TmySQL_Work::Quoted(IdGlobalClinic) + "," +
                         TmySQL_Work::Quoted(Login) + "," + TmySQL_Work::Quoted(DocKind));
        // Without a row, all parameters keep the values they had.
        if (!ds.IsEmpty()) {
            auto intOf = [&](const char* f) {
                const data::TField* field = ds.FindField(f);
                return field && !field->IsNull() ? field->AsInteger() : 0;
            };
            IdOperator = intOf("Idoperator");
            IdFilial = intOf("idfilial");
            // Columns read by FieldByName are required: if one is missing the lookup raises, the
            // fields above keep their new values and those below stay unchanged. The flags
            // tolerate a missing column.
            KindGuid = ds.FieldByName("idguid_document_hh_doc_code").AsString();
            H_DIAGNOS = FlagOf(ds, "H_DIAGNOS");
            h_ExecProcedures = FlagOf(ds, "h_ExecProcedures");
            h_PlanDiagnost = FlagOf(ds, "h_PlanDiagnost");
            H_NAPRAV = FlagOf(ds, "H_NAPRAV");
            H_USLUG = FlagOf(ds, "H_USLUG");
            H_BILLS = FlagOf(ds, "H_BILLS");
            H_RECOMEND = FlagOf(ds, "H_RECOMEND");
            H_VACTIN = FlagOf(ds, "H_VACTIN");
            H_MONITORS = FlagOf(ds, "H_MONITORS");
            H_CONTROL_DIAG = FlagOf(ds, "H_CONTROL_DIAG");
            H_RECOMKORM = FlagOf(ds, "H_RECOMKORM");
            H_CONTROL = FlagOf(ds, "H_CONTROL");
            TableName = ds.FieldByName("mTableName").AsString();
            SheetWait = FlagOf(ds, "h_SheetWait");
            const data::TField& version = ds.FieldByName("idFormVersion");
            // A null version counts as 1, which makes BuildPages take the old system's path.
            FormVersion = version.IsNull() ? 1 : version.AsInteger();
        }
        // The values are already copied out, so the provider is no longer needed on the server. A
        // failed removal is ignored because it cannot affect them.
        try {
            rtl::Variant result;
            remoteServer_->AppServer()->Call("DestroyProvider", {name, com::ByRef(result)});
        } catch (const std::exception&) {
        }
    } catch (const rtl::Exception& e) {
        vcl::ShowMessage("pr_load_idoperator_idclinic() -> " + e.Message());
    }
}

// An empty result is the sign that no number could be had; NewDocument stops on it.
std::string Tmkrt_Document::fn_get_new_docum_code() {
    const std::string name = "cldssqgenWsq";
    std::string number;
    try {
        data::TClientDataSet ds;
        OpenProvided(ds, name,
                     "exec [dbo].[pr_cl_generator_new_docum_code]" + TmySQL_Work::Quoted(IdGlobalClinic) + "," +
                         TmySQL_Work::Quoted(DocKind));
        if (!ds.IsEmpty() && ds.FieldCount() > 0) number = ds.Fields()[0].AsString();
        try {
            rtl::Variant result;
            remoteServer_->AppServer()->Call("DestroyProvider", {name, com::ByRef(result)});
        } catch (const std::exception&) {
        }
    } catch (const rtl::Exception& e) {
        vcl::ShowMessage("fn_get_new_docum_code() -> " + e.Message());
        // Makes sure that a failure gives the empty result, whatever had been read before it.
        number.clear();
    }
    return number;
}

// Empty arguments are sent as NULL. A failure shows the batch along with the error and leaves
// documentData_ closed, which NewDocument tests through Active().
void Tmkrt_Document::pr_load_universal_document(const std::string& clinic, const std::string& number) {
    const std::string batch = "exec [dbo].[pr_cl_doc_select_universal_document_hh_doc_code] " +
                              TmySQL_Work::Quoted(DocKind) + "," + QuotedOrNull(clinic) + "," + QuotedOrNull(number);
    try {
        OpenProvided(*documentData_, "clprunvdocsel", batch);
    } catch (const rtl::Exception& e) {
        vcl::ShowMessage("Tmkrt_Document.pr_load_universal_document:\r\n" + e.Message() + "\r\n" + batch);
    }
}

void Tmkrt_Document::pr_load_current_history_documents() {
    try {
        OpenProvided(*headerData_, "clprhisthhdomsel",
                     "exec pr_cl_doc_select_history_documents " + TmySQL_Work::Quoted(DocumCode) + "," +
                         TmySQL_Work::Quoted(IdGlobalClinic));
        // The kind of an existing document comes from its stored header, replacing whatever
        // DocKind held. Without a row the earlier value stays.
        if (!headerData_->IsEmpty()) DocKind = headerData_->FieldByName("HH_DOC_CODE").AsString();
    } catch (const rtl::Exception& e) {
        vcl::ShowMessage("Tmkrt_Document.pr_load_current_history_documents():\r\n" + e.Message());
    }
}

void Tmkrt_Document::BuildPages() {
    // Only versions 1 and 2 build pages; another value leaves the page control as it is. Errors of
    // version 1 are reported here, while those of version 2 pass to the caller.
    if (FormVersion == 1) {
        try {
            LoadConteiner_oldSystem_Document();
        } catch (const std::exception& e) {
            vcl::ShowMessage(std::string("LoadConteiner_oldSystem_Document() :") + e.what());
        }
    } else if (FormVersion == 2) {
        LoadConteiner_newSystem_Document();
    }
}

// Expects the clinic, login, card, kind and parent code to be set. The header is opened first to
// have columns, and the parameters are read before the record is filled because it takes
// IdOperator and IdFilial from them.
void Tmkrt_Document::NewDocument() {
    LoadHistoryDataset();
    pr_load_idoperator_idclinic();
    const std::string number = fn_get_new_docum_code();
    // Without a number no record is inserted and no pages are built. The generator check is
    // started on the server, and the user is told to close the document.
    if (number.empty()) {
        vcl::MessageDlg("Необходимо синхронизировать генератор номеров документов! Закройте документ!", vcl::mtError,
                        vcl::mbOK);
        try {
            sqlWork_->ExecSQL("exec dbo.prsys_admin_GeneratorCheck");
            if (sqlWork_->ErrorCount() > 0) sqlWork_->ShowErrors();
        } catch (const std::exception&) {
        }
        return;
    }
    DocumCode = number;
    data::TClientDataSet& h = *headerData_;
    h.Insert();
    h.FieldByName("docum_code").SetAsString(number);
    // A ParentCode of "XX" leaves docum_code_p unset.
    if (ParentCode != "XX") h.FieldByName("docum_code_p").SetAsString(ParentCode);
    h.FieldByName("DatDoc").SetAsDateTime(rtl::Now());
    h.FieldByName("IDKart_P").SetAsString(IdKart);
    h.FieldByName("HH_DOC_CODE").SetAsString(DocKind);
    h.FieldByName("idclinik_p").SetAsInteger(IdFilial);
    // The new document starts with the operator as its doctor; the header editor can change this
    // later.
    h.FieldByName("iddoctor").SetAsInteger(IdOperator);
    h.FieldByName("idglobal_clinic").SetAsString(IdGlobalClinic);
    // The id is given at creation, so GetGlDocumCode already returns it before the first save.
    h.FieldByName("gl_docum_code").SetAsString(sqlWork_->NewGUID());
    h.FieldByName("idOperator").SetAsInteger(IdOperator);
    // Kind "QV" also gets its waiting-list fields: set, at the current time of day, not by record.
    // A failure here is shown, but the creation goes on.
    if (DocKind == "QV") {
        try {
            h.FieldByName("rsp_isSet").SetAsBoolean(true);
            h.FieldByName("rsp_timeRecord").SetAsDateTime(rtl::Time());
            h.FieldByName("rsp_isByRecord").SetAsBoolean(false);
        } catch (const std::exception& e) {
            vcl::ShowMessage(e.what());
        }
    }
    // Both arguments become NULL: for kind "QV" the batch ends in 'QV',NULL,NULL. The call opens
    // the kind's dataset for the insert below.
    pr_load_universal_document({}, {});
    // If the load failed there is nothing to insert into, yet the pages are still built. The
    // document row repeats the header's number and clinic, which are what OpenDocument later
    // selects by.
    if (documentData_->Active()) {
        documentData_->Insert();
        documentData_->FieldByName("docum_code").SetAsString(number);
        documentData_->FieldByName("idglobal_clinic").SetAsString(IdGlobalClinic);
        documentData_->FieldByName("IDKart").SetAsString(IdKart);
    }
    BuildPages();
}

void Tmkrt_Document::OpenDocument() {
    // Runs each step under its own handler, so a failed step is reported and the following ones
    // still run with whatever has been loaded.
    const auto step = [](const char* text, const std::function<void()>& body) {
        try {
            body();
        } catch (const std::exception& e) {
            vcl::ShowMessage(std::string(text) + e.what());
        }
    };
    // The order carries data forward: the header gives DocKind, the parameters for that kind give
    // FormVersion, and BuildPages chooses by it after the document's row is loaded. DocumCode and
    // IdGlobalClinic must be set beforehand.
    step("pr_load_current_history_documents() :", [&] { pr_load_current_history_documents(); });
    step("pr_load_idoperator_idclinic() :", [&] { pr_load_idoperator_idclinic(); });
    step("pr_load_universal_documen() :", [&] { pr_load_universal_document(IdGlobalClinic, DocumCode); });
    step("", [&] { BuildPages(); });
}

} // namespace clientcards
