/*
 * Provides two pages of the editor's menu: a read-only list of e-mail templates, and the objects
 * with their mandatory fields. A double click on an object opens its field list in a pop-up; New
 * there opens a second pop-up with the available fields, where a double click adds one. The
 * object's id is handed from list to list and has to be set before LoadData, because
 * PrepareLoadSQL writes it into the batch. One server procedure both adds and removes a field, and
 * the field list is refreshed after each call.
 */
#include "modules/formsmith/catalogs/MandatoryFields.h"
#include "modules/formsmith/catalogs/ListColumns.h"

#include "modules/formsmith/entry/TMenuOfEditor.h"

#include "common/entry/FrameMakers.h"
#include "common/foundation/TmySQL_Work.h"
#include "common/foundation/Tfr_mkCustomForm.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "vcl/DBGridEh.h"
#include "vcl/DataComponents.h"
#include "vcl/Dialogs.h"
#include "vcl/FormFile.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

namespace formsmith {

using common::TmySQL_Work;

using catalogs::Columns;
using catalogs::HideEditing;
using catalogs::RowValue;

// ---- the e-mail templates

Tfr_EditAdkvo_Shablon::Tfr_EditAdkvo_Shablon(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_EditAdkvo_Shablon.vfm");
    edName = vcl::FindAs<vcl::TEdit>(*this, "edName");
}

Tmk_ListEmailShablones::Tmk_ListEmailShablones(vcl::TWinControl* owner) : common::Tfr_listSystemModuls(owner) {
    SetName("mk_ListEmailShablones");
    // Only a load provider is named: as nothing is edited, there is no edit provider, table or key
    // field to set.
    LoadProviderName = "cllistadkvoshabl";
    Editor = new Tfr_EditAdkvo_Shablon(this);
    SetEditPanelSize(Editor->Width(), Editor->Height());
    Editor->SetParent(rzEditPanel);
    Editor->SetAlign(vcl::alClient);
    // a template is neither made, changed nor deleted here: the buttons (and their keys) stay disabled
    for (vcl::TRzToolButton* button : {RzToolButton1, RzToolButton2, RzToolButton3}) button->SetEnabled(false);
    SetupGrid();
}

void Tmk_ListEmailShablones::SetupGrid() {
    Columns(*DBGridEh1, {{"dt_adkvo", "Дата шаблона", 80, true, true}, {"name_adkvo", "Наименование шаблона", 250, true, true}});
    common::Tfr_listSystemModuls::SetupGrid();
}

void Tmk_ListEmailShablones::PrepareLoadSQL() {
    LoadSQL.Clear();
    LoadSQL.Add("exec dbo.prsys_adkvo_ListShablonesEmail;");
}

// ---- the mandatory-field objects

Tfr_edit_CfgObject::Tfr_edit_CfgObject(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_edit_CfgObject.vfm");
    dsMainData = vcl::FindAs<vcl::TDataSourceComponent>(*this, "dsMainData")->SourcePtr();
}

Tfr_edit_CfgObject::~Tfr_edit_CfgObject() {
    dsMainData->SetDataSet(nullptr);
}

Tmk_cfgObjectNonControlFields::Tmk_cfgObjectNonControlFields(vcl::TWinControl* owner)
    : common::Tfr_listSystemModuls(owner) {
    SetName("mk_cfgObjectNonControlFields");
    LoadProviderName = "clcfgobjnoncontrol";
    // No row is edited in this list; it is a list to pick from, and Tmk_CfgObjectFields sets the
    // double-click handler that does the picking.
    HideEditing(*this);
    SetupGrid();
}

void Tmk_cfgObjectNonControlFields::SetupGrid() {
    Columns(*DBGridEh1, {{"COLUMN_NAME", "Наименование поля", 180, true, false}});
    common::Tfr_listSystemModuls::SetupGrid();
}

void Tmk_cfgObjectNonControlFields::PrepareLoadSQL() {
    LoadSQL.Clear();
    LoadSQL.Add("declare @idCfgObject uniqueidentifier;");
    // ObjectId has to be set before the load: T-SQL converts only GUID text to uniqueidentifier,
    // and any other text makes the batch fail.
    LoadSQL.Add("set @idCfgObject=" + TmySQL_Work::Quoted(ObjectId) + ";");
    LoadSQL.Add("exec dbo.prsys_editor_CfgObjectNonControlFields @idCfgObject;");
}

Tform_ListCfgObjectNonControlFields::Tform_ListCfgObjectNonControlFields(vcl::TWinControl* owner)
    : common::TmkS_CustomFormPanel(owner) {
    SetPanelSize(600, 400);
    SetCaption("Список доступных полей");
    List = new Tmk_cfgObjectNonControlFields(Form());
    List->SetAlign(vcl::alClient);
}

Tmk_CfgObjectFields::Tmk_CfgObjectFields(vcl::TWinControl* owner) : common::Tfr_listSystemModuls(owner) {
    SetName("mk_CfgObjectFields");
    LoadProviderName = "clcfgobjfields";
    // A field is either under control or not, so a row has nothing to change and the edit button
    // is hidden.
    RzToolButton2->SetVisible(false);
    SetupGrid();
    // Built once and kept hidden until New shows it. This list owns the panel, so the pointer
    // captured by the double-click handler stays valid while the panel can be clicked.
    Available = new Tform_ListCfgObjectNonControlFields(this);
    Available->SetVisible(false);
    Available->List->DBGridEh1->OnDblClick = [this](vcl::TObject*) { AddControlField(); };
}

void Tmk_CfgObjectFields::SetupGrid() {
    Columns(*DBGridEh1, {{"nameField", "Наименование поля", 180, true, false}});
    common::Tfr_listSystemModuls::SetupGrid();
}

void Tmk_CfgObjectFields::PrepareLoadSQL() {
    LoadSQL.Clear();
    LoadSQL.Add("declare @idCfgObject uniqueidentifier;");
    LoadSQL.Add("set @idCfgObject=" + TmySQL_Work::Quoted(ObjectId) + ";");
    LoadSQL.Add("exec dbo.prsys_CfgObjectsFieldsList @idCfgObject;");
}

// New shows and loads the panel of available fields, delete goes to RemoveControlField, and mode 2
// does nothing. The base class's EditRecord is not called, as no row is edited in this list's own
// panel.
void Tmk_CfgObjectFields::EditRecord(int mode) {
    if (mode == 3) {
        RemoveControlField();
        return;
    }
    if (mode != 1) return;
    Available->CenterInOwner();
    Available->SetVisible(true);
    auto& list = *Available->List;
    // The inner list has its own server, SQLWork and object id. They are handed over on each
    // opening, since the same panel serves whichever object is current.
    list.RemoteServer = RemoteServer;
    list.SQLWork->SetRemoteServer(RemoteServer);
    list.ObjectId = ObjectId;
    list.LoadData();
}

// Runs on a double click among the available fields. The choice is read from that list, while the
// call and the refresh use this one; the panel stays open, so several fields can be added in a
// row.
void Tmk_CfgObjectFields::AddControlField() {
    const std::string field = RowValue(*Available->List->clLoadData, "COLUMN_NAME");
    SQLWork->SetRemoteServer(RemoteServer);
    SQLWork->Errors().Clear();
    // Operation 1 adds the field; RemoveControlField calls the same procedure with 3.
    SQLWork->ExecSQL(TmySQL_Work::Lines({"declare @idCfgObject uniqueidentifier;", "declare @FieldName nvarchar(150);",
                                         "declare @idOperation int;",
                                         "set @idCfgObject=" + TmySQL_Work::Quoted(ObjectId) + ";",
                                         "set @FieldName=" + TmySQL_Work::QuotedN(field) + ";", "set @idOperation=1;",
                                         "exec dbo.prsys_editor_CfgObjectAddDellControlField @idCfgObject, @FieldName, "
                                         "@idOperation;"}));
    if (SQLWork->ErrorCount() > 0) SQLWork->ShowErrors();
    RefreshData();
}

void Tmk_CfgObjectFields::RemoveControlField() {
    // idCfgField only tells whether there is a row to remove; the procedure itself is given the
    // object's id and the field's name.
    if (RowValue(*clLoadData, "idCfgField").empty()) return;
    if (vcl::MessageDlg("Убрать контроль заполнения поля?", vcl::mtConfirmation, vcl::mbYes | vcl::mbNo) != vcl::mrYes)
        return;
    SQLWork->SetRemoteServer(RemoteServer);
    SQLWork->Errors().Clear();
    SQLWork->ExecSQL(TmySQL_Work::Lines({"declare @idCfgObject uniqueidentifier;", "declare @FieldName nvarchar(150);",
                                         "declare @idOperation int;",
                                         "set @idCfgObject=" + TmySQL_Work::Quoted(ObjectId) + ";",
                                         "set @FieldName=" + TmySQL_Work::QuotedN(RowValue(*clLoadData, "nameField")) + ";",
                                         "set @idOperation=3;",
                                         "exec dbo.prsys_editor_CfgObjectAddDellControlField @idCfgObject, @FieldName, "
                                         "@idOperation;"}));
    if (SQLWork->ErrorCount() > 0) SQLWork->ShowErrors();
    RefreshData();
}

Tform_ListCfgObjectFields::Tform_ListCfgObjectFields(vcl::TWinControl* owner) : common::TmkS_CustomFormPanel(owner) {
    List = new Tmk_CfgObjectFields(Form());
    List->SetAlign(vcl::alClient);
}

// Passes the id on to the list but does not load it; OpenFields calls LoadData afterwards.
void Tform_ListCfgObjectFields::SetCfgObjectId(const std::string& id) {
    objectId_ = id;
    List->ObjectId = id;
}

Tmk_CfgObjects::Tmk_CfgObjects(vcl::TWinControl* owner) : common::Tfr_listSystemModuls(owner) {
    SetName("mk_CfgObjects");
    LoadProviderName = "clcfgobjects";
    EditProviderName = "clcfgobjectedit";
    TableName = "cfg_CfgObjects";
    KeyFieldName = "idCfgObject";
    Editor = new Tfr_edit_CfgObject(this);
    SetEditPanelSize(Editor->Width(), Editor->Height());
    Editor->SetParent(rzEditPanel);
    Editor->SetAlign(vcl::alClient);
    SetupGrid();
    DBGridEh1->OnDblClick = [this](vcl::TObject*) { OpenFields(); };
    // One panel serves all objects: OpenFields gives it the current id and reloads its list each
    // time.
    Fields = new Tform_ListCfgObjectFields(this);
    Fields->SetVisible(false);
}

void Tmk_CfgObjects::SetupGrid() {
    Columns(*DBGridEh1, {{"name_CfgObject", "Наименование объекта", 180, true, true},
                         {"countCfgObjectFields", "Число полей обязательных к заполнению", 120, true, true}});
    common::Tfr_listSystemModuls::SetupGrid();
}

void Tmk_CfgObjects::PrepareLoadSQL() {
    LoadSQL.Clear();
    LoadSQL.Add("exec dbo.prsys_editor_CfgObjectsList;");
}

// Selects the row by key, then puts the edit set into insert or edit state. For a new object the
// key is a GUID made beforehand, so the query finds no row but still brings the table's columns,
// which Append needs.
void Tmk_CfgObjects::EditRecord(int mode) {
    if (mode != 1 && mode != 2) return; // delete does nothing
    std::string key;
    if (mode == 1) {
        SQLWork->SetRemoteServer(RemoteServer);
        key = SQLWork->NewGUID();
    } else {
        key = RowValue(*clLoadData, "idCfgObject");
        if (key.empty()) return;
    }
    EditSQL.Clear();
    EditSQL.Add("select * from [dbo].[cfg_CfgObjects] ");
    EditSQL.Add("where idCfgObject=" + TmySQL_Work::Quoted(key));
    Editor->dsMainData->SetDataSet(clEditData);
    common::Tfr_listSystemModuls::EditRecord(mode);
    SQLWork->TableName = "cfg_CfgObjects";
    SQLWork->SetDefaultDataSet(clEditData);
    if (!clEditData->Active()) return;
    if (mode == 1) {
        clEditData->Append();
        // The row gets the GUID the query was built with; nothing else in this method fills the
        // key column.
        clEditData->FieldByName("idCfgObject").SetAsString(key);
    } else {
        clEditData->Edit();
    }
}

void Tmk_CfgObjects::OpenFields() {
    const std::string key = RowValue(*clLoadData, "idCfgObject");
    if (key.empty()) return;
    Fields->SetCaption("Список полей, обязательных к заполнению");
    // The size is set before centring, which depends on it, and the id before LoadData, which
    // builds its SQL from it.
    Fields->SetPanelSize(800, 600);
    Fields->CenterInOwner();
    Fields->SetCfgObjectId(key);
    Fields->SetVisible(true);
    Fields->List->RemoteServer = RemoteServer;
    Fields->List->SQLWork->SetRemoteServer(RemoteServer);
    Fields->List->LoadData();
}

// Has to run before the menu asks for either page. Each maker creates its list on the given
// parent; the shared lambda then aligns it, gives it the context's server and loads it.
void RegisterMandatoryFieldPages() {
    // Generic, so that it takes either list type. It captures nothing and is copied into both
    // makers, which can therefore be called long after this function has returned.
    auto page = [](auto* list, const common::TFrameContext& c) {
        list->SetAlign(vcl::alClient);
        list->RemoteServer = c.Server;
        list->SQLWork->SetRemoteServer(c.Server);
        list->LoadData();
        return list;
    };
    common::RegisterFrameMaker(kEditorMenuFamily, "121005", [page](vcl::TWinControl& parent, const common::TFrameContext& c) {
        auto* list = new Tmk_ListEmailShablones(&parent);
        list->SetParent(&parent);
        return static_cast<vcl::TControl*>(page(list, c));
    });
    common::RegisterFrameMaker(kEditorMenuFamily, "121006", [page](vcl::TWinControl& parent, const common::TFrameContext& c) {
        auto* list = new Tmk_CfgObjects(&parent);
        list->SetParent(&parent);
        return static_cast<vcl::TControl*>(page(list, c));
    });
}

} // namespace formsmith
