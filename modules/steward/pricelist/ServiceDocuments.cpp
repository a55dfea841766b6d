// The documents a service fills and their fields.

#include "modules/steward/pricelist/ServiceDocuments.h"

#include "modules/steward/pricelist/ListColumns.h"

#include "common/entry/RefBooks.h"
#include "common/foundation/Quietly.h"
#include "common/foundation/TmySQL_Work.h"
#include "common/foundation/Tfr_mkCustomForm.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "vcl/DBGridEh.h"
#include "vcl/DataComponents.h"
#include "vcl/Dialogs.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

namespace steward {

namespace {

using common::TmySQL_Work;

// Manages the documents linked to a service and the fields they fill. The list of links edits its
// rows through a small frame with two lookups; a double click opens a modal window with the fields
// of one link, and from there a settings panel adds fields from the document's full list or
// removes them from the service. Identifiers are handed down as plain strings from window to
// window and have to be set before a list loads, as they are written into its SQL. Commands first
// test that the current row has the key they need, since a closed or empty dataset or a null field
// gives them nothing to work on. Changes run in stored procedures, after which the affected lists
// are read again, partly through RefreshLinks callbacks.
bool HasValue(data::TDataSet& ds, const char* field) {
    return ds.Active() && !ds.IsEmpty() && ds.FindField(field) && !ds.FieldByName(field).IsNull();
}

// Shared by the three lists of fields, whose queries therefore have to return the same field
// names. The text before "|" in a title is a common heading: "Нормы| " and "Нормы|Значения" stand
// together under "Нормы".
void FieldColumns(vcl::TDBGridEh& grid, int descriptionWidth) {
    AddColumns(grid, {{"HH_LINK", "", 24}}, false);
    AddColumns(grid, {{"idPosition", "Поз.", 60},
                      {"HH_NAMEFIELD", "Поле", 120},
                      {"HH_DISCRFIELD", "Описание", descriptionWidth},
                      {"idTypeElement", "Тип элемента", 60},
                      {"isHaveEdism", "Ед.измерения| ", 18},
                      {"NameEdismLab", "Ед.измерения|Наименование", 80},
                      {"namef", "Страница", 80},
                      {"isHaveNorms", "Нормы| ", 18},
                      {"idTypeNorms", "Нормы|Значения", 60}});
}

// Runs a batch of the list's worker and offers its errors.
void ExecShown(common::Tfr_listSystemModuls& list, const std::string& batch) {
    list.SQLWork->SetRemoteServer(list.RemoteServer);
    list.SQLWork->Errors().Clear();
    list.SQLWork->ExecSQLCollect(batch);
    if (list.SQLWork->ErrorCount() > 0) list.SQLWork->ShowErrors();
}

} // namespace

// ---- the edit frame of a document link

Tfr_newDocumentInService::Tfr_newDocumentInService(vcl::TComponent* owner) : vcl::TFrame(owner) {
    SetName("fr_newDocumentInService");
    SetBounds(0, 0, 460, 70);
    // One name serves as both data field and key field, so the column in the link's row must be
    // called the same as the key of the lookup list. For the first box hh_doc_code is stored while
    // hh_doc_name is shown. The data and list sources are attached later, in
    // T_mkDocumentsDefaultsInService::EditRecord.
    auto lookup = [this](const char* name, const char* caption, int y, const char* field, const char* shown) {
        auto* l = new vcl::TLabel(this);
        l->SetParent(this);
        l->SetCaption(caption);
        l->SetBounds(8, y + 4, 200, 13);
        auto* c = new vcl::TcxDBLookupComboBox(this);
        c->SetName(name);
        c->SetParent(this);
        c->SetBounds(210, y, 240, 21);
        c->SetDataField(field);
        c->SetKeyField(field);
        c->SetListField(shown);
        return c;
    };
    lcbDocument = lookup("lcbDocument", "Укажите документ", 8, "hh_doc_code", "hh_doc_name");
    lcbPrintForm =
        lookup("lcbPrintForm", "Наименование печатной формы документа", 36, "idLabDocsPrint", "nameLabDocsPrint");
}

Tfr_newDocumentInService::~Tfr_newDocumentInService() {
    Destroying();
}

// ---- the documents of a service

T_mkDocumentsDefaultsInService::T_mkDocumentsDefaultsInService(vcl::TWinControl* owner)
    : common::Tfr_listSystemModuls(owner), docs_(std::make_unique<data::TClientDataSet>("cLDocs")),
      prints_(std::make_unique<data::TClientDataSet>("clPrintDocNames")),
      docsSource_(std::make_unique<data::TDataSource>(docs_.get())),
      printsSource_(std::make_unique<data::TDataSource>(prints_.get())) {
    SetName("mkDocumentsDefaultsInService");
    // The public pointers are plain views of datasets owned by the unique_ptr members; they must
    // not be deleted or kept longer than this list.
    cLDocs = docs_.get();
    clPrintDocNames = prints_.get();
    LoadProviderName = "clServDocuments";
    EditProviderName = "clServDocumentEdit";
    Editor = new Tfr_newDocumentInService(rzEditPanel);
    // The size is read while the editor still has its own bounds, 460 by 70, which makes a panel
    // of 480 by 100. After the alignment below the editor follows the panel, and its size would no
    // longer tell how much room it needs.
    SetEditPanelSize(Editor->Width() + 20, Editor->Height() + 30);
    Editor->SetParent(rzEditPanel);
    Editor->SetAlign(vcl::alClient);
    AddColumns(*DBGridEh1, {{"nameLabDocsPrint", "Наименование выходного документа", 150},
                            {"hh_doc_code", "Код документа", 80},
                            {"hh_doc_name", "Наименование документа", 150},
                            {"cntFields", "Число полей", 80}});
    DBGridEh1->OnDblClick = [this](vcl::TObject*) { ShowDocumentFields(); };
    // F3 in the box of print forms opens their reference book, so a missing name can be added
    // without leaving the edit panel.
    Editor->lcbPrintForm->OnKeyDown = [this](vcl::TObject*, int& key, vcl::TShiftState) {
        if (key == vcl::VK_F3) OpenPrintFormsBook();
    };
    SetupGrid();
}

// The data sources are members and are destroyed before the base class frees the edit panel with
// its boxes. Detaching the lists here keeps the boxes from holding pointers to sources that are
// already gone.
T_mkDocumentsDefaultsInService::~T_mkDocumentsDefaultsInService() {
    Editor->lcbDocument->SetListSource(nullptr);
    Editor->lcbPrintForm->SetListSource(nullptr);
}

void T_mkDocumentsDefaultsInService::LoadData() {
    // IdService is placed in the batch as a bare number, so it has to contain digits: "125"
    // becomes "set @id_svc_services=125;". The clinic's key is put between quotes as it stands.
    LoadSQL.SetText(TmySQL_Work::Lines({"declare @idglobal_Clinic uniqueidentifier;", "declare @id_svc_services int;",
                                        "set @idglobal_Clinic='" + IdGlobalClinic + "';",
                                        "set @id_svc_services=" + IdService + ";",
                                        "exec dbo.prsys_serv_ListDocuments @idglobal_Clinic,@id_svc_services;"}));
    Tfr_listSystemModuls::LoadData();
}

// Reads both lookup lists anew and then lets the boxes rebuild their choices, which has to come
// last to pick up the new rows. Errors of the first query are shown before the second one runs.
void T_mkDocumentsDefaultsInService::ReloadLookups() {
    SQLWork->SetRemoteServer(RemoteServer);
    SQLWork->OpenQuery("exec dbo.prsys_List_hh_doc_code_v2;", "cLDocs", *cLDocs);
    if (SQLWork->ErrorCount() > 0) SQLWork->ShowErrors();
    SQLWork->OpenQuery("exec dbo.prsys_lab_listDocsPrintNames;", "dsclPrintDocNames", *clPrintDocNames);
    if (SQLWork->ErrorCount() > 0) SQLWork->ShowErrors();
    Editor->lcbDocument->RefreshList();
    Editor->lcbPrintForm->RefreshList();
}

// Mode 1 adds a link, 2 edits the current one and 3 deletes it after a question; other values do
// nothing. Editing and deleting also do nothing without a current row that has id_var_document.
void T_mkDocumentsDefaultsInService::EditRecord(int mode) {
    if (mode == 3) {
        if (!HasValue(*clLoadData, "id_var_document")) return;
        if (vcl::MessageDlg("Вы действительно хотите удалить привязку к документу?", vcl::mtWarning, vcl::mbYesNo) !=
            vcl::mrYes)
            return;
        ExecShown(*this, TmySQL_Work::Lines({"declare @id_var_document uniqueidentifier;",
                                             "set @id_var_document='" +
                                                 clLoadData->FieldByName("id_var_document").AsString() + "';",
                                             "exec dbo.prsys_admin_delLinkServiceToDocument @id_var_document; "}));
        common::Quietly([&] { RefreshData(); });
        return;
    }
    if (mode != 1 && mode != 2) return;
    SQLWork->SetRemoteServer(RemoteServer);
    std::string key;
    if (mode == 1) {
        // A new link gets its key at once, and the select below by that key returns no rows but
        // does return the columns. The same query can thus serve for adding and for editing.
        key = SQLWork->NewGUID();
    } else {
        if (!HasValue(*clLoadData, "id_var_document")) return;
        key = clLoadData->FieldByName("id_var_document").AsString();
    }
    EditSQL.SetText(TmySQL_Work::Lines({"declare @id_var_document uniqueidentifier;",
                                        "set @id_var_document='" + key + "';",
                                        "select * from [dbo].[cfg_services_documents]",
                                        "where id_var_document=@id_var_document;"}));
    // Table, edit dataset and key field are set before the base opens the record, because the
    // values in these shared members may come from earlier work.
    SQLWork->TableName = "cfg_services_documents";
    SQLWork->SetDefaultDataSet(clEditData);
    KeyFieldName = "id_var_document";
    Editor->lcbDocument->SetDataSource(EditSource(*this));
    Editor->lcbPrintForm->SetDataSource(EditSource(*this));
    // The list sources are attached before the lookups are read, so RefreshList already has
    // datasets to build the choices from.
    Editor->lcbDocument->SetListSource(docsSource_.get());
    Editor->lcbPrintForm->SetListSource(printsSource_.get());
    ReloadLookups();
    Tfr_listSystemModuls::EditRecord(mode);
    if (!clEditData->Active()) return;
    if (mode == 1) {
        clEditData->Append();
        clEditData->FieldByName("id_var_document").SetAsString(key);
        // std::stoi throws on an empty string, hence the replacement by "0"; "125" is stored as
        // 125, while text that does not begin with a number would still throw.
        clEditData->FieldByName("id_svc_services").SetAsInteger(std::stoi(IdService.empty() ? "0" : IdService));
        clEditData->FieldByName("idglobal_clinic").SetAsString(IdGlobalClinic);
    } else if (!clEditData->IsEmpty()) {
        clEditData->Edit();
    }
}

void T_mkDocumentsDefaultsInService::OpenPrintFormsBook() {
    common::CallRefBook(common::RefBookEntry::LoadSpravN_User, "cfg_LabDocsPrintNames", RemoteServer, 1,
                        "Exception error: ", false, "Невозможно загрузить библиотеку refbooks.dll...");
    // Both lookups are read again once the call returns, so names changed in the book can be
    // chosen in the open editor.
    ReloadLookups();
}

// The form is a local object and the list is created with it as owner, so both go away when the
// method ends. Nothing may keep a pointer to this list after the window closes.
void T_mkDocumentsDefaultsInService::ShowDocumentFields() {
    if (!HasValue(*clLoadData, "id_var_document")) return;
    vcl::TForm form(nullptr);
    form.SetName("frmDocumentFieldsInService");
    auto* list = new T_mkDocumentFieldsInService(&form);
    list->SetCaption("Список полей документа, заполняемых при применении услуги");
    list->RemoteServer = RemoteServer;
    list->SQLWork->SetRemoteServer(RemoteServer);
    list->IdVarDocument = clLoadData->FieldByName("id_var_document").AsString();
    list->LoadData();
    // The load above needs just the server and the link's key. Clinic and service are used later,
    // when ShowFieldSettings passes them on to the settings panel.
    list->IdGlobalClinic = IdGlobalClinic;
    list->IdService = IdService;
    form.SetPosition(vcl::poMainFormCenter);
    // A ShowWindow callback, when set, takes the place of the modal call; it has to finish with
    // the form before returning, as the form is destroyed right after.
    if (ShowWindow)
        ShowWindow(form);
    else
        form.ShowModal();
    // Fields may have been added or removed in the window, so the list is read again to bring the
    // cntFields column up to date.
    common::Quietly([&] { RefreshData(); });
}

// ---- the field lists of the settings panel

TFieldsOfService::TFieldsOfService(vcl::TWinControl* owner) : common::Tfr_listSystemModuls(owner) {
    SetName("FieldsOfService");
    SetShowEditButtons(false);
    LoadProviderName = "clFieldsOfService";
    SetupGrid();
}

TFieldsOfService::~TFieldsOfService() = default;

void TFieldsOfService::SetupGrid() {
    // SetupGrid can be called more than once; the test for existing columns keeps a second call
    // from doubling them.
    if (DBGridEh1->ColumnCount() == 0) FieldColumns(*DBGridEh1, 180);
    Tfr_listSystemModuls::SetupGrid();
}

void TFieldsOfService::PrepareLoadSQL() {
    LoadSQL.SetText(TmySQL_Work::Lines({"declare @id_var_document uniqueidentifier;",
                                        "set @id_var_document='" + IdVarDocument + "';",
                                        "exec [dbo].[prsys_cfg_Service_SeeListFieldsOfDocument] @id_var_document;"}));
}

// The current row is needed even for removing all fields: the procedure receives its id_var_field
// together with the flag, 1 for all and 0 for this one. With no such row nothing is run.
void TFieldsOfService::RemoveFields(bool all) {
    if (!HasValue(*clLoadData, "id_var_field")) return;
    ExecShown(*this, TmySQL_Work::Lines({"declare @id_var_field uniqueidentifier;", "declare @isAllField bit;",
                                         "set @id_var_field='" + clLoadData->FieldByName("id_var_field").AsString() +
                                             "';",
                                         all ? "set @isAllField=1;" : "set @isAllField=0;",
                                         "exec [dbo].[prsys_DeleteLabFieldFromService] @id_var_field,@isAllField;"}));
    common::Quietly([&] { RefreshData(); });
    // Calling an empty std::function throws, so the callback is tested first. Its target reloads
    // the other lists; this one has just refreshed itself.
    if (RefreshLinks) common::Quietly([&] { RefreshLinks(); });
}

TFieldsOfDocument::TFieldsOfDocument(vcl::TWinControl* owner) : common::Tfr_listSystemModuls(owner) {
    SetName("FieldsOfDocument");
    SetShowEditButtons(false);
    LoadProviderName = "clFieldsOfDocument";
    DBGridEh1->OnDblClick = [this](vcl::TObject*) { ToggleMark(); };
    SetupGrid();
}

TFieldsOfDocument::~TFieldsOfDocument() = default;

void TFieldsOfDocument::SetupGrid() {
    if (DBGridEh1->ColumnCount() == 0) FieldColumns(*DBGridEh1, 180);
    Tfr_listSystemModuls::SetupGrid();
}

void TFieldsOfDocument::PrepareLoadSQL() {
    // The variable takes 10 characters and SQL Server silently cuts a longer document code. An
    // empty code is still sent to the procedure, unlike an empty search that would be skipped.
    LoadSQL.SetText(TmySQL_Work::Lines({"declare @hh_doc_code nvarchar(10);",
                                        "set @hh_doc_code=" + TmySQL_Work::Quoted(DocCode) + ";",
                                        "exec dbo.prsys_cfg_editor_SeeListFieldsOfDocument @hh_doc_code;"}));
}

// With all set, the given name is ignored and an empty one is sent with the flag 1; otherwise the
// flag is 0 and the name picks the field. An empty IdService becomes 0 so that the set statement
// stays valid SQL. This list is not reloaded here; the callback refreshes the lists that show the
// service's fields.
void TFieldsOfDocument::AddFields(bool all, const std::string& fieldName) {
    ExecShown(*this, TmySQL_Work::Lines({"declare @id_svc_service int;", "declare @id_var_document uniqueidentifier;",
                                         "declare @isAllField bit;", "declare @NameField nvarchar(150);",
                                         "declare @idglobal_Clinic uniqueidentifier;",
                                         "set @id_svc_service=" + (IdService.empty() ? std::string("0") : IdService) +
                                             ";",
                                         "set @id_var_document='" + IdVarDocument + "';",
                                         "set @idglobal_Clinic='" + IdGlobalClinic + "';",
                                         all ? "set @isAllField=1;" : "set @isAllField=0;",
                                         "set @NameField=" + TmySQL_Work::Quoted(all ? std::string() : fieldName) + ";",
                                         "exec dbo.prsys_AddLAbFieldToService @id_svc_service,@id_var_document, "
                                         "@isAllField,@NameField,@idglobal_clinic;"}));
    if (RefreshLinks) common::Quietly([&] { RefreshLinks(); });
}

void TFieldsOfDocument::ToggleMark() {
    if (!clLoadData->Active() || clLoadData->IsEmpty() || !clLoadData->FindField("isSelected")) return;
    auto& mark = clLoadData->FieldByName("isSelected");
    clLoadData->Edit();
    // A null mark counts as not set, so the first double click on such a row gives true and the
    // next one false.
    mark.SetAsBoolean(mark.IsNull() ? true : !mark.AsBoolean());
    clLoadData->Post();
}

void TFieldsOfDocument::GridGetCellParams(vcl::TObject* Sender, vcl::TColumnEh* Column, vcl::TFont& AFont,
                                          vcl::TColor& Background, unsigned State) {
    // The base colours the cell first; the mark is applied after it and therefore wins over the
    // base's background.
    Tfr_listSystemModuls::GridGetCellParams(Sender, Column, AFont, Background, State);
    common::Quietly([&] {
        auto* mark = clLoadData->Active() ? clLoadData->FindField("isSelected") : nullptr;
        if (mark && !mark->IsNull() && mark->AsBoolean()) Background = SelectColor;
    });
}

// ---- the settings frame and its panel

Tfr_SettingFileds::Tfr_SettingFileds(vcl::TComponent* owner) : vcl::TFrame(owner) {
    SetName("fr_SettingFileds");
    SetBounds(0, 0, 780, 540);
    auto* left = new vcl::TPanel(this);
    // The left panel takes 360 and the one with the buttons 50, and the right panel fills what
    // remains: 370 of the initial 780. When the frame is resized, the right list is the one that
    // changes width.
    left->SetParent(this);
    left->SetAlign(vcl::alLeft);
    left->SetWidth(360);
    auto* middle = new vcl::TPanel(this);
    middle->SetParent(this);
    middle->SetAlign(vcl::alLeft);
    middle->SetWidth(50);
    auto* right = new vcl::TPanel(this);
    right->SetParent(this);
    right->SetAlign(vcl::alClient);
    ServiceFields = new TFieldsOfService(left);
    ServiceFields->SetParent(left);
    ServiceFields->SetAlign(vcl::alClient);
    ServiceFields->SetListCaption("Поля из документа в услуге");
    DocumentFields = new TFieldsOfDocument(right);
    DocumentFields->SetParent(right);
    DocumentFields->SetAlign(vcl::alClient);
    DocumentFields->SetListCaption("Поля в документе (Весь список)");
    // The lambda may capture by reference because it runs inside the constructor alone. The click
    // handler it installs lives on, so that one copies this and the pointer to the method.
    auto button = [&](const char* name, const char* caption, const char* hint, int y, void (Tfr_SettingFileds::*fn)()) {
        auto* b = new vcl::TButton(this);
        b->SetName(name);
        b->SetParent(middle);
        b->SetCaption(caption);
        b->SetHint(hint);
        b->SetBounds(5, y, 40, 25);
        b->OnClick = [this, fn](vcl::TObject*) { (this->*fn)(); };
        return b;
    };
    // The arrows show the direction of travel: the service's fields are on the left, so "<" adds
    // from the document's list and ">" removes from the service.
    btnAddOne = button("btnAddOne", "< ", "Добавить одну позицию", 40, &Tfr_SettingFileds::AddOne);
    btnAddAll = button("btnAddAll", "<< ", "Добавить все позиции", 70, &Tfr_SettingFileds::AddAll);
    btnRemoveOne = button("btnRemoveOne", ">", "Удалить одну позицию", 110, &Tfr_SettingFileds::RemoveOne);
    btnRemoveAll = button("btnRemoveAll", ">>", "Удалить все позиции", 140, &Tfr_SettingFileds::RemoveAll);
}

Tfr_SettingFileds::~Tfr_SettingFileds() {
    Destroying();
}

// The code goes to the right list alone, since the left one is found by the link's key. This and
// the three setters below store values without loading, so a refresh has to follow.
void Tfr_SettingFileds::SetDocCode(const std::string& v) {
    DocumentFields->DocCode = v;
}
void Tfr_SettingFileds::SetIdGlobalClinic(const std::string& v) {
    DocumentFields->IdGlobalClinic = ServiceFields->IdGlobalClinic = v;
}
void Tfr_SettingFileds::SetIdVarDocument(const std::string& v) {
    DocumentFields->IdVarDocument = ServiceFields->IdVarDocument = v;
}
void Tfr_SettingFileds::SetIdService(const std::string& v) {
    DocumentFields->IdService = ServiceFields->IdService = v;
}

// Adds the field of the current row, not the rows marked by double click, and silently does
// nothing when the row has no field name.
void Tfr_SettingFileds::AddOne() {
    auto& ds = *DocumentFields->clLoadData;
    if (!HasValue(ds, "HH_NAMEFIELD")) return;
    DocumentFields->AddFields(false, ds.FieldByName("HH_NAMEFIELD").AsString());
}

void Tfr_SettingFileds::AddAll() {
    if (vcl::MessageDlg("Вы хотите добавить все поля?", vcl::mtWarning, vcl::mbYesNo) != vcl::mrYes) return;
    // The name is left empty because AddFields discards it when all fields are asked for.
    DocumentFields->AddFields(true, "");
}

void Tfr_SettingFileds::RemoveOne() {
    // The user is told to pick a field when the left list has no usable row; the same test inside
    // RemoveFields would just return without a word.
    if (!HasValue(*ServiceFields->clLoadData, "id_var_field")) {
        vcl::MessageDlg("Выберите поле для удаления слева!", vcl::mtWarning, vcl::mbOK);
        return;
    }
    ServiceFields->RemoveFields(false);
}

void Tfr_SettingFileds::RemoveAll() {
    if (!HasValue(*ServiceFields->clLoadData, "id_var_field")) return; // nothing on the left: nothing to ask
    if (vcl::MessageDlg("Вы хотите убрать все поля?", vcl::mtWarning, vcl::mbYesNo) != vcl::mrYes) return;
    ServiceFields->RemoveFields(true);
}

TpanelServLabSettings::TpanelServLabSettings(vcl::TWinControl* owner) : common::TmkS_CustomFormPanel(owner) {
    SetName("panelServLabSettings");
    Settings = new Tfr_SettingFileds(Form());
    Settings->SetParent(Form());
    Settings->SetAlign(vcl::alClient);
}

TpanelServLabSettings::~TpanelServLabSettings() = default;

// ---- the fields of a linked document

T_mkDocumentFieldsInService::T_mkDocumentFieldsInService(vcl::TWinControl* owner)
    : common::Tfr_listSystemModuls(owner) {
    SetName("mkDocumentFieldsInService");
    LoadProviderName = "clDocumentFields";
    // The columns are added directly in the constructor, which runs once per object, so no test
    // for existing columns is needed here.
    FieldColumns(*DBGridEh1, 180);
    RzToolButton1->SetVisible(false);
    RzToolButton2->SetVisible(false);
    RzToolButton3->SetVisible(false);
    pmFields = new vcl::TPopupMenu(this);
    auto* item = new vcl::TMenuItem(pmFields);
    item->SetCaption("Настройка полей");
    item->SetTag(1);
    item->OnClick = [this](vcl::TObject*) { ShowFieldSettings(); };
    pmFields->Items()->Add(item);
    DBGridEh1->SetPopupMenu(pmFields);
    // The settings panel is built hidden and kept for the life of this list; ShowFieldSettings
    // fills it anew at each opening.
    Panel = new TpanelServLabSettings(this);
    Panel->SetParent(this);
    Panel->SetPanelSize(800, 600);
    Panel->SetCaption("Настройка показателей");
    Panel->SetVisible(false);
    SetupGrid();
}

T_mkDocumentFieldsInService::~T_mkDocumentFieldsInService() = default;

// Runs the same query as TFieldsOfService, so the window and the left list of the settings panel
// show the same rows for one link.
void T_mkDocumentFieldsInService::LoadData() {
    LoadSQL.SetText(TmySQL_Work::Lines({"declare @id_var_document uniqueidentifier;",
                                        "set @id_var_document='" + IdVarDocument + "';",
                                        "exec [dbo].[prsys_cfg_Service_SeeListFieldsOfDocument] @id_var_document;"}));
    Tfr_listSystemModuls::LoadData();
}

void T_mkDocumentFieldsInService::GridGetCellParams(vcl::TObject* Sender, vcl::TColumnEh* Column, vcl::TFont& AFont,
                                                    vcl::TColor& Background, unsigned State) {
    Tfr_listSystemModuls::GridGetCellParams(Sender, Column, AFont, Background, State);
    // A row with id_var_field is coloured over the base's background. It is the same key that
    // RemoveFields needs, so a coloured row is one that can be taken out of the service.
    common::Quietly([&] {
        auto* key = clLoadData->Active() ? clLoadData->FindField("id_var_field") : nullptr;
        if (key && !key->IsNull()) Background = kFilledColor;
    });
}

// Servers and identifiers are handed to both lists first, then the lists are read, and the
// callbacks are connected last. Opening the panel for another link repeats all of this, so nothing
// from the previous link stays in its keys.
void T_mkDocumentFieldsInService::ShowFieldSettings() {
    Panel->CenterOnScreen();
    Panel->SetVisible(true);
    auto* settings = Panel->Settings;
    settings->ServiceFields->RemoteServer = settings->DocumentFields->RemoteServer = RemoteServer;
    settings->ServiceFields->SQLWork->SetRemoteServer(RemoteServer);
    settings->DocumentFields->SQLWork->SetRemoteServer(RemoteServer);
    std::string code;
    // This window knows the link's key but not the document's code, which the right list needs, so
    // the code is looked up in the link's row. If the query fails, finds no row or gives null,
    // code stays empty and the panel opens all the same.
    common::Quietly([&] {
        data::TClientDataSet ds;
        SQLWork->SetRemoteServer(RemoteServer);
        SQLWork->OpenQuery(TmySQL_Work::Lines({"declare @id_var_document uniqueidentifier;",
                                               "set @id_var_document='" + IdVarDocument + "';",
                                               "select hh_doc_code from [dbo].[cfg_services_documents]",
                                               "where id_var_document=@id_var_document;"}),
                           "dscdfxj", ds);
        if (ds.Active() && !ds.IsEmpty() && !ds.Fields()[0].IsNull()) code = ds.Fields()[0].AsString();
    });
    settings->SetDocCode(code);
    settings->SetIdGlobalClinic(IdGlobalClinic);
    settings->SetIdVarDocument(IdVarDocument);
    settings->SetIdService(IdService);
    settings->ServiceFields->RefreshData();
    settings->DocumentFields->RefreshData();
    auto* service = settings->ServiceFields;
    auto* document = settings->DocumentFields;
    // After fields are added, this window and the left list are read again; after a removal it is
    // this window and the right list, as the left one refreshes itself. Neither callback runs
    // AddFields or RemoveFields, so they do not set each other off. Assigning replaces the
    // callbacks of an earlier opening, and the captured lists belong to the panel owned by this
    // object.
    document->RefreshLinks = [this, service] {
        RefreshData();
        service->RefreshData();
    };
    service->RefreshLinks = [this, document] {
        RefreshData();
        document->RefreshData();
    };
}

} // namespace steward
