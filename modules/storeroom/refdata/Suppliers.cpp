// The suppliers, the reference lists and the supplier card (Suppliers.h).

#include "modules/storeroom/refdata/Suppliers.h"

#include "modules/storeroom/editor/Tfrm_mkdocum.h"
#include "modules/storeroom/refdata/StockPieces.h"

#include "common/foundation/TmySQL_Work.h"
#include "common/foundation/TmySQL_WorkModules.h"

#include "remote/Connections.h"
#include "data/TClientDataSet.h"
#include "rtl/DateTime.h"
#include "rtl/Exception.h"
#include "rtl/Strings.h"
#include "vcl/DBGridEh.h"
#include "vcl/DataComponents.h"
#include "vcl/Dialogs.h"
#include "vcl/VendorClasses.h"

#include <cctype>

namespace storeroom {

namespace {

using common::TmySQL_Work;

// Edits reference tables, suppliers and their payments through three frames. Tfrm_sprav changes a
// table in its own dataset, whose events send each change to the server and switch the buttons.
// The other two frames read lists through work_, edit one row in a second dataset behind a panel,
// write it back through work_ and reload. Both supplier lists lead to the card through
// OpenSupplierCard. SetServer has to come before any load, and the clinic and supplier ids before
// the queries that are built from them.
constexpr unsigned kPaymentColor = 14089944;

// Accepts 1 to 128 letters, digits or underscores, because LoadTable joins the name into its SQL
// text, where a table name cannot be a parameter. "dbo.X" fails on the dot. The loop variable is
// unsigned since isalnum is undefined for negative char values.
bool IsTableName(const std::string& name) {
    if (name.empty() || name.size() > 128) return false;
    for (unsigned char c : name)
        if (!std::isalnum(c) && c != '_') return false;
    return true;
}

// A closed or empty dataset, a missing field and a null all give an empty string, so callers have
// a single case to test: EditSupplier, for one, takes an empty GUID as "no row selected".
std::string FieldText(const data::TDataSet& ds, const char* field) {
    if (!ds.Active() || ds.IsEmpty()) return {};
    const data::TField* f = ds.FindField(field);
    return f && !f->IsNull() ? f->AsString() : std::string();
}

bool Editing(const data::TDataSet& ds) {
    return ds.State() == data::TDataSetState::dsInsert || ds.State() == data::TDataSetState::dsEdit;
}

} // namespace

// The card is owned by the form on the stack and is freed with it, so there is no delete. The ids
// must be set before LoadCard, which builds its queries from them. The call returns when
// ShowDialog does, by default after the modal form closes.
void OpenSupplierCard(vcl::TComponent* owner, const TSupplierCardInputs& inputs) {
    vcl::TForm form(owner);
    form.SetPosition(vcl::poMainFormCenter);
    auto* card = new Tfr_karta_postavshika(&form);
    card->SetServer(inputs.Server);
    card->SupplierId = inputs.SupplierId;
    card->SupplierGuid = inputs.SupplierGuid;
    card->Clinic = inputs.Clinic;
    card->DoctorId = inputs.DoctorId;
    card->Login = inputs.Login;
    card->LoadCard();
    card->ShowDialog(form);
}

// ---- one reference table

const vcl::TMethodTable<Tfrm_sprav>& Tfrm_sprav::Methods() {
    // The strings are the names by which the form file refers to its handlers; a renamed method
    // keeps its string unless the form changes too.
    static const vcl::TMethodTable<Tfrm_sprav> table{
        {"BtnSaveClick", &Tfrm_sprav::BtnSaveClick},     {"BtnAddClick", &Tfrm_sprav::BtnAddClick},
        {"BtnEditClick", &Tfrm_sprav::BtnEditClick},     {"BtnDeleteClick", &Tfrm_sprav::BtnDeleteClick},
        {"BtnCardClick", &Tfrm_sprav::BtnCardClick},     {"DBGridEh1DblClick", &Tfrm_sprav::DBGridEh1DblClick}};
    return table;
}

Tfrm_sprav::Tfrm_sprav(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfrm_sprav.vfm", Methods());
    using vcl::FindAs;
    // The form file creates a component around the dataset; the frame keeps a pointer to the
    // dataset inside, which is valid as long as that component lives.
    clLSPR = &FindAs<vcl::TClientDataSetComponent>(*this, "clLSPR")->DataSet();
    DBGridEh1 = FindAs<vcl::TDBGridEh>(*this, "DBGridEh1");
    BtnSave = FindAs<vcl::TRzToolButton>(*this, "BtnSave");
    BtnAdd = FindAs<vcl::TRzToolButton>(*this, "BtnAdd");
    BtnEdit = FindAs<vcl::TRzToolButton>(*this, "BtnEdit");
    BtnDelete = FindAs<vcl::TRzToolButton>(*this, "BtnDelete");
    BtnCard = FindAs<vcl::TRzToolButton>(*this, "BtnCard");
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    SetAlign(vcl::alClient);
    // Created with the frame as its owner, which is why the destructor deletes nothing.
    work_ = new TmySQL_Work(this);
    clLSPR->AfterInsert = [this](data::TDataSet& ds) {
        if (supplierMode_) {
            data::TClientDataSet next;
            // The next number is the highest of the whole table plus 1: 41 gives 42, and an empty
            // table gives 1 through ISNULL. If the query returns nothing, the field is left as it
            // is.
            work_->OpenQuery("SELECT ISNULL(MAX(ID_POSTAV),0)+1 AS id FROM AA_D_POSTAVLIST", "clNextPostav", next);
            if (next.Active() && !next.IsEmpty()) ds.FieldByName("ID_POSTAV").SetAsInteger(next.Fields()[0].AsInteger());
            // a supplier belongs to the clinic the list was opened for and has a key of its own
            if (auto* key = ds.FindField("gl_id_postav")) key->SetAsString(work_->NewGUID());
            // Without a clinic, or in a table lacking the column, the new row's clinic is left
            // untouched.
            if (auto* clinic = ds.FindField("idglobal_Clinic"); clinic && !Clinic.empty()) clinic->SetAsString(Clinic);
        }
        BtnSave->SetEnabled(true);
        BtnEdit->SetEnabled(false);
        BtnDelete->SetEnabled(false);
    };
    clLSPR->AfterEdit = [this](data::TDataSet&) {
        BtnSave->SetEnabled(true);
        BtnAdd->SetEnabled(false);
        BtnDelete->SetEnabled(false);
    };
    // Post and Delete change only the client's copy of the rows; these events pass the change on
    // to the server at once, so no caller has to apply it.
    clLSPR->AfterPost = [this](data::TDataSet&) { AfterChange(false); };
    clLSPR->AfterCancel = [this](data::TDataSet&) { ButtonsIdle(); };
    clLSPR->AfterDelete = [this](data::TDataSet&) { AfterChange(true); };
}

Tfrm_sprav::~Tfrm_sprav() = default;

// Needed before LoadTable, where the existence check, the column layout and the rows themselves
// all use this server.
void Tfrm_sprav::SetServer(remote::TCustomRemoteServer* server) {
    server_ = server;
    work_->SetRemoteServer(server);
    clLSPR->SetRemoteServer(server);
}

bool Tfrm_sprav::LoadTable(const std::string& table) {
    // Closed before the checks, so a refused name leaves an empty list and not the rows of the
    // table shown before. Table() and SupplierMode() change only after both checks pass.
    clLSPR->Close();
    if (!IsTableName(table)) return false;
    data::TClientDataSet known;
    // OBJECT_ID is null for a name unknown in the dbo schema, which the query turns into 0; only a
    // 1 lets the table open.
    work_->OpenQuery("select case when OBJECT_ID(N'dbo." + table + "') is null then 0 else 1 end as known",
                     "clTableKnown", known);
    if (!known.Active() || known.IsEmpty() || known.Fields()[0].AsInteger() != 1) return false;
    table_ = table;
    // The provider made for "clLSPR" is addressed as "dsclLSPR", with the same prefix as in the
    // doctor lookup of OpenCard, so the two names must change together.
    work_->MakeProvider("clLSPR");
    clLSPR->SetProviderName("dsclLSPR");
    clLSPR->SetRemoteServer(server_);
    clLSPR->SetCommandText("SELECT * FROM " + table);
    // The comparison ignores case. The flag decides whether new rows get supplier keys and whether
    // the card can be opened, so it is set before the rows are.
    supplierMode_ = rtl::SameText(table, "AA_D_POSTAVLIST");
    BtnCard->SetVisible(supplierMode_);
    LoadGridColumns(table, server_, *DBGridEh1);
    clLSPR->Open();
    ButtonsIdle();
    return true;
}

void Tfrm_sprav::ButtonsIdle() {
    BtnSave->SetEnabled(false);
    BtnAdd->SetEnabled(true);
    BtnEdit->SetEnabled(true);
    BtnDelete->SetEnabled(true);
}

// Append fires AfterInsert, which fills the supplier keys and switches the buttons. An
// rtl::Exception, such as one from a closed dataset, is dropped and the click has no effect.
void Tfrm_sprav::AddRow() {
    try {
        clLSPR->Append();
    } catch (const rtl::Exception&) {
    }
}

void Tfrm_sprav::EditRow() {
    try {
        if (!clLSPR->IsEmpty()) clLSPR->Edit();
    } catch (const rtl::Exception&) {
    }
}

void Tfrm_sprav::DeleteRow() {
    if (!clLSPR->Active() || clLSPR->IsEmpty()) return;
    if (vcl::MessageDlg("Вы действительно хотите удалить запись?", vcl::mtWarning, vcl::mbYes | vcl::mbNo) !=
        vcl::mrYes)
        return;
    // Fires AfterDelete, so the server gets the deletion immediately and can still refuse it in
    // AfterChange.
    clLSPR->Delete();
}

void Tfrm_sprav::SaveChanges() {
    // Posting is all that saving takes, as AfterPost applies the change. With no insert or edit
    // under way there is nothing to post.
    if (Editing(*clLSPR)) clLSPR->Post();
}

void Tfrm_sprav::AfterChange(bool deleted) {
    // Applying, undoing and reopening can raise dataset events again; the flag keeps such an event
    // from starting a second round inside the first.
    if (applying_) return;
    applying_ = true;
    // The destructor clears the flag on every way out, exceptions included. If it stayed set,
    // later changes would no longer reach the server.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{applying_};
    const int recNo = clLSPR->RecNo();
    // With 0 errors allowed the first refusal stops the update, and the result is the number of
    // errors. CancelUpdates then drops the refused change from the client's copy; only a deletion
    // gets a message here.
    if (clLSPR->ApplyUpdates(0) > 0) {
        clLSPR->CancelUpdates();
        if (deleted)
            vcl::MessageDlg("Запись не может быть уделена,  т.к. используется в других таблицах!", vcl::mtWarning,
                            vcl::mbOK);
    }
    // Reopening shows what the server now holds, for instance values it filled in itself. The old
    // position is taken up again only if it still exists: position 7 with 6 rows left is ignored.
    clLSPR->Close();
    clLSPR->Open();
    if (recNo > 0 && recNo <= clLSPR->RecordCount()) clLSPR->SetRecNo(recNo);
    ButtonsIdle();
}

void Tfrm_sprav::OpenCard() {
    if (!supplierMode_ || !clLSPR->Active() || clLSPR->IsEmpty()) return;
    TSupplierCardInputs inputs;
    inputs.Server = server_;
    inputs.SupplierId = clLSPR->FieldByName("ID_POSTAV").AsInteger();
    inputs.SupplierGuid = FieldText(*clLSPR, "gl_id_postav");
    // The clinic the list was opened for wins; without one the card uses the clinic of the row.
    inputs.Clinic = Clinic.empty() ? FieldText(*clLSPR, "idglobal_Clinic") : Clinic;
    // This frame knows the user by id and leaves Login empty, whereas Tfr_List_POstav_edit knows
    // the login and looks up the id.
    inputs.DoctorId = UserId;
    OpenSupplierCard(this, inputs);
}

void Tfrm_sprav::DBGridEh1DblClick(vcl::TObject*) {
    if (supplierMode_) OpenCard();
}

// ---- the suppliers of a clinic

const vcl::TMethodTable<Tfr_List_POstav_edit>& Tfr_List_POstav_edit::Methods() {
    static const vcl::TMethodTable<Tfr_List_POstav_edit> table{
        {"BtnAddClick", &Tfr_List_POstav_edit::BtnAddClick},
        {"BtnEditClick", &Tfr_List_POstav_edit::BtnEditClick},
        {"BtnDeleteClick", &Tfr_List_POstav_edit::BtnDeleteClick},
        {"BtnCardClick", &Tfr_List_POstav_edit::BtnCardClick},
        {"BtnSaveClick", &Tfr_List_POstav_edit::BtnSaveClick},
        {"BtnCancelClick", &Tfr_List_POstav_edit::BtnCancelClick}};
    return table;
}

Tfr_List_POstav_edit::Tfr_List_POstav_edit(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_List_POstav_edit.vfm", Methods());
    using vcl::FindAs;
    clListPostvGlS = &FindAs<vcl::TClientDataSetComponent>(*this, "clListPostvGlS")->DataSet();
    clEditPost = &FindAs<vcl::TClientDataSetComponent>(*this, "clEditPost")->DataSet();
    DBGridEh1 = FindAs<vcl::TDBGridEh>(*this, "DBGridEh1");
    RzEditPanel = FindAs<vcl::TRzPanel>(*this, "RzEditPanel");
    RzEditCaption = FindAs<vcl::TRzLabel>(*this, "RzEditCaption");
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    SetAlign(vcl::alClient);
    work_ = new TmySQL_Work(this);
}

Tfr_List_POstav_edit::~Tfr_List_POstav_edit() = default;

void Tfr_List_POstav_edit::SetServer(remote::TCustomRemoteServer* server) {
    server_ = server;
    work_->SetRemoteServer(server);
}

// Runs the query into the same dataset and returns to the old row number if the new list is long
// enough. The position is 0, meaning none, on the first load. Clinic must be GUID text, since the
// server converts it to uniqueidentifier.
void Tfr_List_POstav_edit::LoadSuppliers() {
    const int recNo = clListPostvGlS->Active() ? clListPostvGlS->RecNo() : 0;
    work_->OpenQuery(TmySQL_Work::Lines({"declare @idglobal_Clinic uniqueidentifier;",
                                         "set @idglobal_Clinic='" + Clinic + "'",
                                         "exec dbo.prsys_stock_ListOfPostav @idglobal_Clinic;"}),
                     "clListPostvGlS", *clListPostvGlS);
    work_->ShowErrors();
    if (recNo > 0 && clListPostvGlS->Active() && recNo <= clListPostvGlS->RecordCount()) clListPostvGlS->SetRecNo(recNo);
}

// While the panel is open the grid and the toolbar are locked, so the selected row cannot change
// and no second edit can start until SaveSupplier or CancelSupplier hides it.
void Tfr_List_POstav_edit::ShowPanel(bool show) {
    RzEditPanel->SetVisible(show);
    DBGridEh1->SetEnabled(!show);
    vcl::FindAs<vcl::TRzToolbar>(*this, "RzToolbar1")->SetEnabled(!show);
}

// Loads the one row to edit into clEditPost. For a new supplier the GUID is freshly made, and the
// query serves to open the dataset with its columns before Append.
void Tfr_List_POstav_edit::OpenEditRow(const std::string& guid) {
    work_->OpenQuery(TmySQL_Work::Lines({"declare @idglobal_Clinic uniqueidentifier;",
                                         "declare @gl_id_postav uniqueidentifier;",
                                         "set @idglobal_Clinic='" + Clinic + "'", "set @gl_id_postav='" + guid + "'",
                                         "exec [dbo].[pr_cl_tab_sel_repl_AA_D_POSTAVLIST_ForInsEdit] "
                                         "@idglobal_Clinic, @gl_id_postav;"}),
                     "clEditPost", *clEditPost);
    work_->ShowErrors();
}

void Tfr_List_POstav_edit::AddSupplier() {
    ShowPanel(true);
    RzEditCaption->SetCaption("Вставка");
    // One GUID serves both the query and the key of the new row.
    const std::string guid = work_->NewGUID();
    OpenEditRow(guid);
    // The errors were already shown by OpenEditRow; the panel stays open and its cancel button
    // still closes it.
    if (!clEditPost->Active()) return;
    clEditPost->Append();
    clEditPost->FieldByName("idglobal_Clinic").SetAsString(Clinic);
    clEditPost->FieldByName("gl_id_postav").SetAsString(guid);
}

void Tfr_List_POstav_edit::EditSupplier() {
    const std::string guid = FieldText(*clListPostvGlS, "gl_id_postav");
    if (guid.empty()) return;
    ShowPanel(true);
    RzEditCaption->SetCaption("Редактирование");
    OpenEditRow(guid);
    // The list can be older than the table: if the row is gone by now, the dataset is empty and
    // stays out of edit mode.
    if (clEditPost->Active() && !clEditPost->IsEmpty()) clEditPost->Edit();
}

void Tfr_List_POstav_edit::SaveSupplier() {
    // Read before Post, which returns the dataset to browsing; afterwards an insert could no
    // longer be told from an update.
    const auto state = clEditPost->State();
    // The universal insert and update take no arguments, so table and dataset are handed over
    // through work_ first. Clearing the errors keeps older ones out of the report below.
    work_->TableName = "repl_AA_D_POSTAVLIST";
    work_->SetDefaultDataSet(clEditPost);
    work_->Errors().Clear();
    if (state == data::TDataSetState::dsInsert) {
        clEditPost->Post();
        work_->InsertRecordUniversal();
    } else if (state == data::TDataSetState::dsEdit) {
        clEditPost->Post();
        work_->UpdateRecordUniversal();
    }
    // Shown before the reload, which runs its own query through the same work_. In any state other
    // than insert or edit nothing was written, and the panel just closes.
    work_->ShowErrors();
    LoadSuppliers();
    ShowPanel(false);
}

void Tfr_List_POstav_edit::CancelSupplier() {
    if (Editing(*clEditPost)) clEditPost->Cancel();
    ShowPanel(false);
}

void Tfr_List_POstav_edit::OpenCard() {
    const std::string guid = FieldText(*clListPostvGlS, "gl_id_postav");
    if (guid.empty()) return;
    TSupplierCardInputs inputs;
    inputs.Server = server_;
    inputs.SupplierGuid = guid;
    inputs.SupplierId = clListPostvGlS->FieldByName("id_postav").AsInteger();
    inputs.Clinic = FieldText(*clListPostvGlS, "idglobal_Clinic");
    inputs.Login = Login;
    data::TClientDataSet user;
    user.SetRemoteServer(server_);
    work_->MakeProvider("clUserDoctor");
    user.SetProviderName("dsclUserDoctor");
    user.SetCommandText("select idDoctor from mkuser where LOG=:mklog");
    // The login travels as a parameter, so a quote in it cannot break the query text.
    user.Params().CreateParam(data::TFieldType::ftWideString, "mklog").SetAsString(Login);
    try {
        user.Open();
        // No row or a null leaves DoctorId at 0. A failed query does the same, and the card opens
        // anyway.
        if (!user.IsEmpty() && !user.Fields()[0].IsNull()) inputs.DoctorId = user.Fields()[0].AsInteger();
    } catch (const rtl::Exception&) {
    }
    OpenSupplierCard(this, inputs);
}

// ---- the supplier card

const vcl::TMethodTable<Tfr_karta_postavshika>& Tfr_karta_postavshika::Methods() {
    static const vcl::TMethodTable<Tfr_karta_postavshika> table{
        {"BtnAddPayClick", &Tfr_karta_postavshika::BtnAddPayClick},
        {"BtnDelPayClick", &Tfr_karta_postavshika::BtnDelPayClick},
        {"BtnEditPayClick", &Tfr_karta_postavshika::BtnEditPayClick},
        {"BtnSavePayClick", &Tfr_karta_postavshika::BtnSavePayClick},
        {"BtnCancelPayClick", &Tfr_karta_postavshika::BtnCancelPayClick},
        {"DBGridEh1DblClick", &Tfr_karta_postavshika::DBGridEh1DblClick}};
    return table;
}

Tfr_karta_postavshika::Tfr_karta_postavshika(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_karta_postavshika.vfm", Methods());
    using vcl::FindAs;
    clInfPostS = &FindAs<vcl::TClientDataSetComponent>(*this, "clInfPostS")->DataSet();
    clListDocsPostav = &FindAs<vcl::TClientDataSetComponent>(*this, "clListDocsPostav")->DataSet();
    clEdPayPost = &FindAs<vcl::TClientDataSetComponent>(*this, "clEdPayPost")->DataSet();
    DBGridEh1 = FindAs<vcl::TDBGridEh>(*this, "DBGridEh1");
    RzPayPanel = FindAs<vcl::TRzPanel>(*this, "RzPayPanel");
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    if (auto* form = dynamic_cast<vcl::TForm*>(owner)) {
        // Sized before the frame is aligned to its parent, while Width and Height are still the
        // designed ones: 800 by 500 gives a client area of 820 by 530.
        form->SetClientWidth(Width() + 20);
        form->SetClientHeight(Height() + 30);
        form->SetCaption("Карточка поставщика");
    }
    SetAlign(vcl::alClient);
    work_ = new TmySQL_Work(this);
    DBGridEh1->OnGetCellParams = [this](vcl::TObject*, vcl::TColumnEh*, vcl::TFont&, vcl::TColor& background,
                                        vcl::TGridDrawState) {
        // While the grid draws a row, the journal's current record is that row, so the field read
        // here belongs to the cell being painted. "2" marks a payment, the kind EditPayment and
        // DeletePayment accept.
        if (JournalText("ITD") == "2") background = static_cast<vcl::TColor>(kPaymentColor);
    };
    ShowDialog = [](vcl::TForm& form) { return form.ShowModal(); };
}

Tfr_karta_postavshika::~Tfr_karta_postavshika() = default;

void Tfr_karta_postavshika::SetServer(remote::TCustomRemoteServer* server) {
    server_ = server;
    work_->SetRemoteServer(server);
}

// A closed or empty journal gives an empty text, which equals neither "1" nor "2", so the payment
// and document actions then do nothing.
std::string Tfr_karta_postavshika::JournalText(const char* field) const {
    return FieldText(*clListDocsPostav, field);
}

// SUMMA_OPLATY is worked out by a server function and not kept in the row, so the header has to be
// read again whenever a payment changes.
void Tfr_karta_postavshika::LoadHeader() {
    work_->OpenQuery(TmySQL_Work::Lines({"select *, [dbo].[repl_fn_Summa_oplaty_to_postav](ID_POSTAV, '" + Clinic +
                                             "'" + ") AS SUMMA_OPLATY ",
                                         "from repl_AA_D_POSTAVLIST WHERE idglobal_Clinic='" + Clinic + "'" +
                                             " and ID_POSTAV=" + std::to_string(SupplierId)}),
                     "clInfPostS", *clInfPostS);
    work_->ShowErrors();
}

void Tfr_karta_postavshika::LoadJournal() {
    work_->OpenQuery(TmySQL_Work::Lines({" select * from dbo.repl_fn_ListDocuments_of_Postavshik(" +
                                             std::to_string(SupplierId) + "," + "'" + Clinic + "'" + ")  ",
                                         "ORDER BY DT DESC"}),
                     "clListDocsPostav", *clListDocsPostav);
    work_->ShowErrors();
}

// Each part has its own try, so a header that fails to load still leaves the journal to be read,
// and the message tells which of the two failed.
void Tfr_karta_postavshika::LoadCard() {
    try {
        LoadHeader();
    } catch (const std::exception& e) {
        vcl::ShowMessage(std::string("LoadPostavshik_Info() : ") + e.what());
    }
    try {
        LoadJournal();
    } catch (const std::exception& e) {
        vcl::ShowMessage(std::string("LoadListDocuments_of_postavshika() : ") + e.what());
    }
}

void Tfr_karta_postavshika::ShowPanel(bool show) {
    RzPayPanel->SetVisible(show);
    DBGridEh1->SetEnabled(!show);
    vcl::FindAs<vcl::TRzToolbar>(*this, "RzToolbar1")->SetEnabled(!show);
}

// Two clinics meet here: userClinic is that of the current user, used for the lookup and the
// stamp, while a new payment itself belongs to the Clinic of the card.
void Tfr_karta_postavshika::OpenPayment(const std::string& guid, bool isNew) {
    std::string userClinic;
    common::GetClinicIDAlt(*work_, userClinic);
    work_->OpenQuery(TmySQL_Work::Lines({"declare @idglobal_Clinic uniqueidentifier;",
                                         "declare @idpays uniqueidentifier;", "set @idglobal_Clinic='" + userClinic + "'",
                                         "set @idpays='" + guid + "'",
                                         "exec [dbo].[pr_cl_tab_sel_repl_AA_POSTAV_PAYS_ByPay] "
                                         "@idglobal_clinic,@idpays;"}),
                     "clEdPayPost", *clEdPayPost);
    work_->ShowErrors();
    if (!clEdPayPost->Active()) return;
    if (isNew) {
        clEdPayPost->Append();
        clEdPayPost->FieldByName("DT").SetAsDateTime(rtl::Now());
        clEdPayPost->FieldByName("idpays").SetAsString(guid);
        clEdPayPost->FieldByName("idglobal_Clinic").SetAsString(Clinic);
        clEdPayPost->FieldByName("ID_POSTAV").SetAsInteger(SupplierId);
    } else {
        // Without a row there is nothing to put into edit mode, and the assignments below need a
        // dataset in insert or edit.
        if (clEdPayPost->IsEmpty()) return;
        clEdPayPost->Edit();
    }
    // Written for new and edited payments alike, so the row names the user who handled it last.
    clEdPayPost->FieldByName("IDDoctor").SetAsInteger(DoctorId);
    clEdPayPost->FieldByName("idglobal_Clinic_Doctor").SetAsString(userClinic);
}

void Tfr_karta_postavshika::AddPayment() {
    ShowPanel(true);
    OpenPayment(work_->NewGUID(), true);
    LoadJournal();
    LoadHeader();
}

void Tfr_karta_postavshika::EditPayment() {
    if (JournalText("ITD") != "2") return;
    ShowPanel(true);
    // In a payment row of the journal DOCUM_CODE holds the idpays of the payment; in a receipt row
    // it is the code of the document, which is why ITD is tested first.
    OpenPayment(JournalText("DOCUM_CODE"), false);
}

void Tfr_karta_postavshika::SavePayment() {
    // Taken before Post for the same reason as in SaveSupplier: it decides between insert and
    // update.
    const auto state = clEdPayPost->State();
    work_->TableName = "repl_AA_POSTAV_PAYS";
    work_->SetDefaultDataSet(clEdPayPost);
    work_->Errors().Clear();
    if (state == data::TDataSetState::dsInsert) {
        clEdPayPost->Post();
        work_->InsertRecordUniversal();
    } else if (state == data::TDataSetState::dsEdit) {
        clEdPayPost->Post();
        work_->UpdateRecordUniversal();
    }
    work_->ShowErrors();
    ShowPanel(false);
    // Both are read again, the journal for the row itself and the header for the sum of the
    // payments.
    LoadJournal();
    LoadHeader();
}

void Tfr_karta_postavshika::CancelPayment() {
    if (Editing(*clEdPayPost)) clEdPayPost->Cancel();
    ShowPanel(false);
}

void Tfr_karta_postavshika::DeletePayment() {
    if (JournalText("ITD") != "2") return;
    if (vcl::MessageDlg("Вы действительно хотите удалить платеж?", vcl::mtWarning, vcl::mbYes | vcl::mbNo) !=
        vcl::mrYes)
        return;
    work_->Errors().Clear();
    // Deletes directly by SQL, since clEdPayPost need not hold the selected payment. The key comes
    // from the journal's current row, so the journal may only be reloaded afterwards.
    work_->ExecSQL(TmySQL_Work::Lines({" DELETE FROM repl_AA_POSTAV_PAYS ",
                                       " WHERE idpays='" + JournalText("DOCUM_CODE") + "'",
                                       " AND idglobal_Clinic='" + Clinic + "'"}));
    work_->ShowErrors();
    LoadJournal();
    LoadHeader();
}

// ITD decides what a double click does: "2" edits the payment in the panel, "1" opens the receipt
// in the document editor, and other values are ignored.
void Tfr_karta_postavshika::OpenJournalRow() {
    if (JournalText("ITD") == "2") {
        EditPayment();
        return;
    }
    if (JournalText("ITD") != "1") return;
    Tfrm_mkdocum editor(this);
    editor.SetConnection(server_);
    editor.Login = Login;
    editor.OpenMode = 3;
    editor.TypeDoc = 1;
    editor.SubTypeDoc = 1;
    editor.CallerDocumCode = JournalText("DOCUM_CODE");
    editor.DocumCode = editor.CallerDocumCode;
    const std::string stock = JournalText("ID_PSTOCK");
    // std::stoi throws on an empty text, so a row without a stock gives 0, while "12" gives 12.
    editor.StockId = stock.empty() ? 0 : std::stoi(stock);
    editor.ClinicId = Clinic;
    editor.LinesClinicId = Clinic;
    // the journal names the receipt by code: its global key comes from the header
    data::TClientDataSet key;
    work_->OpenQuery("select gl_ID_DOCUM from repl_AA_D_STOCKDOCUMS where DOCUM_CODE=" +
                         TmySQL_Work::QuotedN(editor.CallerDocumCode) + " and idglobal_clinic=" + TmySQL_Work::Quoted(Clinic),
                     "clPostavDoc", key);
    // If the header is not found, DocumId keeps the value the editor started with.
    if (key.Active() && !key.IsEmpty()) editor.DocumId = key.Fields()[0].AsString();
    // Called once the properties above are filled in, and before the window is shown.
    editor.SET_MAIN_PROPERTES_OF_DOCUMENT();
    ShowDialog(editor);
}

} // namespace storeroom
