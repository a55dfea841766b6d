// Services of outside organisations: the links of a service, the organisations and their services.

#include "modules/steward/pricelist/ServiceOrganisations.h"

#include "modules/steward/pricelist/ListColumns.h"
#include "modules/steward/pricelist/ServiceImports.h"

#include "common/foundation/Quietly.h"
#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "vcl/DBGridEh.h"
#include "vcl/DataComponents.h"
#include "vcl/Dialogs.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

namespace steward {

namespace {

using common::TmySQL_Work;

// Builds the windows for services bought from outside organisations, each one a list frame filled
// by a stored procedure. The list of one service finds outside services by text and links the
// chosen one; its settings button leads to the organisations, from there to the services of one
// organisation, and from there to the file import. Each opener passes on its connection and the
// ids the next window needs before that window is shown, because the SQL batches are built from
// these fields when they run. Forms live on the stack for the length of the modal call and own the
// list put on them.
vcl::TRzToolButton* ToolButton(common::Tfr_listSystemModuls& list, const char* name, const char* caption) {
    auto* b = new vcl::TRzToolButton(&list);
    b->SetName(name);
    b->SetParent(list.RzToolbar1);
    b->SetCaption(caption);
    b->SetWidth(120);
    return b;
}

// The hook replaces the modal call when it is set, and its return value stands for the modal
// result. The form must be completely filled before this call, since the callers let it go out of
// scope right after.
int ShowModal(const ShowWindowHook& hook, vcl::TForm& form) {
    form.SetPosition(vcl::poMainFormCenter);
    return hook ? hook(form) : form.ShowModal();
}

// True only when the current row has a usable value in the field. The tests run from left to
// right: a closed or empty dataset and a missing column stop the chain before FieldByName is
// reached, so callers may ask before any data is loaded.
bool HasKey(data::TDataSet& ds, const char* field) {
    return ds.Active() && !ds.IsEmpty() && ds.FindField(field) && !ds.FieldByName(field).IsNull();
}

// A labelled editor of the edit dataset on an edit frame.
template <class Editor>
Editor* FieldEditor(vcl::TFrame& frame, data::TDataSource* source, const char* caption, const char* field, int y) {
    // The label sits 4 pixels below the top of its editor so that the two texts line up. With y =
    // 36 the label starts at 40 and the editor covers 36 to 57; callers place rows 28 pixels apart
    // (8, 36, 64).
    auto* l = new vcl::TLabel(&frame);
    l->SetParent(&frame);
    l->SetCaption(caption);
    l->SetBounds(8, y + 4, 150, 13);
    auto* e = new Editor(&frame);
    // The component name comes from the field name, so one frame can hold only one such editor for
    // a field without a name clash.
    e->SetName(std::string("ed_") + field);
    e->SetParent(&frame);
    e->SetBounds(160, y, 240, 21);
    e->SetDataSource(source);
    e->SetDataField(field);
    return e;
}

} // namespace

// ---- the search of outside services

Tfr_listStorOrgServ::Tfr_listStorOrgServ(vcl::TComponent* owner)
    : vcl::TFrame(owner), worker_(std::make_unique<common::TmySQL_Work>(nullptr)),
      results_(std::make_unique<data::TClientDataSet>("clListOrgservs")),
      source_(std::make_unique<data::TDataSource>(results_.get())) {
    // The data source is built from results_.get(), so results_ has to stay declared before
    // source_ in the class. The worker starts without a connection and cannot search until the
    // owning list hands one over in its LoadData.
    SetName("fr_listStorOrgServ");
    SetBounds(0, 0, 600, 360);
    auto* label = new vcl::TLabel(this);
    label->SetParent(this);
    label->SetCaption("Поиск услуги");
    label->SetBounds(8, 8, 90, 13);
    edFind = new vcl::TEdit(this);
    edFind->SetName("edFind");
    edFind->SetParent(this);
    edFind->SetBounds(100, 4, 300, 21);
    clListOrgservs = results_.get();
    DBGridEh1 = MakeGrid(*this, "DBGridEh1", source_.get(), true, 0, 32, 600, 328);
    AddColumns(*DBGridEh1, {{"SGS1", "", 18},
                            {"Code_StorOrgServices", "Код услуги", 80},
                            {"name_StorOrgServices", "Наименование", 200},
                            {"name_StorOrg", "Организация", 150},
                            {"Price_StorOrgServices", "Цена", 80}});
    // The search runs on Enter only, not while typing, so each search costs one database call.
    edFind->OnKeyDown = [this](vcl::TObject*, int& key, vcl::TShiftState) {
        if (key == vcl::VK_RETURN) FindServices(edFind->Text());
    };
}

// The body runs before the unique_ptr members are released, so the frame is marked as going away
// while the dataset and data source under its grid still exist.
Tfr_listStorOrgServ::~Tfr_listStorOrgServ() {
    Destroying();
}

// The text is typed by the user and goes into the batch through Quoted, unlike the ids elsewhere,
// which are put between quotes directly. The SQL variable holds 150 characters: of a text of 200
// characters only the first 150 take part in the search.
void Tfr_listStorOrgServ::FindServices(const std::string& text) {
    worker_->OpenQuery(TmySQL_Work::Lines({"declare @nameServFind nvarchar(150);",
                                           "set @nameServFind=" + TmySQL_Work::Quoted(text) + ";",
                                           "exec dbo.prsys_admin_services_FindServStorOrg @nameServFind;"}),
                       "clListOrgservs", *clListOrgservs);
    // The results are only there to pick from; nothing writes them back, so the grid must not let
    // the user change them.
    clListOrgservs->SetReadOnly(true);
}

// ---- the outside services of a service

T_mkListOrgServices::T_mkListOrgServices(vcl::TWinControl* owner) : common::Tfr_listSystemModuls(owner) {
    SetName("mkListOrgServices");
    AddColumns(*DBGridEh1, {{"name_StorOrg", "Поставщик услуги", 120},
                            {"Code_StorOrgServices", "Код услуги", 80},
                            {"name_StorOrgServices", "Наименование услуги", 150},
                            {"Price_StorOrgServices", "Цена", 80},
                            {"count_serv", "Количество", 80},
                            {"Price_Etalon_service", "Себестоимость", 80},
                            {"isClose", "Закрыта", 50}});
    btnSettings = ToolButton(*this, "btnSettings", "Настройка");
    btnSettings->OnClick = [this](vcl::TObject*) { ShowOrganisations(); };
    // The search frame takes the place of a field editor in the edit panel. The panel owns it, so
    // Search is a plain pointer that must not be deleted here.
    Search = new Tfr_listStorOrgServ(rzEditPanel);
    Search->SetParent(rzEditPanel);
    Search->SetAlign(vcl::alClient);
    Search->DBGridEh1->OnKeyUp = [this](vcl::TObject*, int& key, vcl::TShiftState) { SearchKeyUp(key); };
    RzPanel1->SetVisible(false);
    SetupGrid();
}

T_mkListOrgServices::~T_mkListOrgServices() = default;

// The service id is copied into the batch text here, so SetGlIdService has to come before this
// call, and a changed id takes effect only with the next LoadData.
void T_mkListOrgServices::LoadData() {
    clLoadData->Close();
    LoadSQL.SetText(TmySQL_Work::Lines({"declare @idgl_svc_services uniqueidentifier;",
                                        "set @idgl_svc_services='" + glIdService_ + "'",
                                        "exec dbo.prsxum_ListOrgServicesInService @idgl_svc_services;"}));
    LoadProviderName = "dsclEdfqaswd1";
    // Table and key describe the link between the two services, not the outside service itself, so
    // what the base frame does to a row by its key concerns the link.
    TableName = "sxum_svc_services_StorOrgServices";
    KeyFieldName = "id_glPositionServ";
    Tfr_listSystemModuls::LoadData();
    // The search frame has a worker of its own, created without a connection. Without this line
    // the list would load but the search would have no server to ask.
    Search->SQLWork().SetRemoteServer(RemoteServer);
}

// Modes 1 and 2 differ only in the caption: both show the search panel and open no edit dataset,
// because a link is made by picking a result. Any other mode, such as deletion, is left to the
// base frame.
void T_mkListOrgServices::EditRecord(int mode) {
    if (mode == 1 || mode == 2) {
        rzLabelEdPan1->SetCaption(mode == 1 ? "Вставка" : "Редактирование");
        SetEditPanelSize(Search->Width() + 20, Search->Height() + 30);
        CenterEditPanel();
        SetEditMode(true);
        // In the VCL, SetFocus raises an exception on a control that is hidden or disabled, for
        // example when the window is not on screen yet.
        if (Search->edFind->CanFocus()) Search->edFind->SetFocus();
        return;
    }
    Tfr_listSystemModuls::EditRecord(mode);
}

// Links the current search result to the service through a stored procedure and reloads the list.
// The edit panel is not closed here, so several results can be linked one after another.
void T_mkListOrgServices::SearchKeyUp(int key) {
    if (key != vcl::VK_RETURN) return;
    auto& found = *Search->clListOrgservs;
    if (!HasKey(found, "id_StorOrgServices")) return;
    // A closed service cannot be linked. A null in isClose counts as open, so the null test has to
    // come before AsBoolean.
    if (!found.FieldByName("isClose").IsNull() && found.FieldByName("isClose").AsBoolean()) return;
    SQLWork->SetRemoteServer(RemoteServer);
    // The worker keeps its errors between calls; clearing them makes the count below speak of this
    // call alone.
    SQLWork->Errors().Clear();
    SQLWork->ExecSQLCollect(TmySQL_Work::Lines(
        {"declare @id_StorOrgServices uniqueidentifier;", "declare @idgl_svc_services uniqueidentifier;",
         "set @id_StorOrgServices='" + found.FieldByName("id_StorOrgServices").AsString() + "'",
         "set @idgl_svc_services='" + glIdService_ + "';",
         "exec dbo.prsys_admin_services_AddServInServ @id_StorOrgServices,@idgl_svc_services;"}));
    if (SQLWork->ErrorCount() > 0) SQLWork->ShowErrors();
    // The list is reloaded after an error too, so that it shows what the database really holds.
    common::Quietly([&] { RefreshData(); });
}

// The base class colours the cell first, so the attention colour replaces its background. This
// runs for each cell drawn, hence the cheap exits when the dataset is closed, the column is absent
// or the value is null.
void T_mkListOrgServices::GridGetCellParams(vcl::TObject* Sender, vcl::TColumnEh* Column, vcl::TFont& AFont,
                                            vcl::TColor& Background, unsigned State) {
    Tfr_listSystemModuls::GridGetCellParams(Sender, Column, AFont, Background, State);
    common::Quietly([&] {
        auto* field = clLoadData->Active() ? clLoadData->FindField("kindAtt") : nullptr;
        // TColor stores blue, green and red from the high byte down, so 0x8080FF is red 255 with
        // green and blue 128, a light red.
        if (field && !field->IsNull() && field->AsInteger() == -1) Background = kAttentionColor;
    });
}

void T_mkListOrgServices::ShowOrganisations() {
    vcl::TForm form(nullptr);
    form.SetName("frmServOrganisations");
    auto* list = new T_mkSettingsOfOrgServices(&form);
    form.SetCaption("Список организаций, оказывающих услуги");
    list->RemoteServer = RemoteServer;
    list->SQLWork->SetRemoteServer(RemoteServer);
    // The hook travels with the window, so that the services window opened from there goes through
    // it as well.
    list->ShowWindow = ShowWindow;
    list->LoadData();
    ShowModal(ShowWindow, form);
}

// ---- the organisations

T_mkSettingsOfOrgServices::T_mkSettingsOfOrgServices(vcl::TWinControl* owner) : common::Tfr_listSystemModuls(owner) {
    SetName("mkSettingsOfOrgServices");
    TableName = "sxum_StorOrgList";
    KeyFieldName = "id_StorOrg";
    LoadProviderName = "clServOrganisations";
    AddColumns(*DBGridEh1, {{"name_StorOrg", "Наименование организации", 250},
                            {"ServAllCount", "Число услуг", 80},
                            {"ServActiveCount", "Число активных услуг", 80},
                            {"sf", "Число услуг задействованных у нас", 80}});
    auto* editor = new vcl::TFrame(rzEditPanel);
    editor->SetName("fredit_ServOrganisation");
    editor->SetBounds(0, 0, 420, 40);
    editor->SetParent(rzEditPanel);
    FieldEditor<vcl::TcxDBTextEdit>(*editor, EditSource(*this), "Наименование организации",
                                    "name_StorOrg", 8);
    // The size is read while the editor still has its own 420 by 40, giving a panel of 440 by 70.
    // After the alClient below, the editor follows the panel and its size no longer tells what it
    // needs.
    SetEditPanelSize(editor->Width() + 20, editor->Height() + 30);
    editor->SetAlign(vcl::alClient);
    UseTableEditor();
    btnServices = ToolButton(*this, "btnOrgServices", "Услуги");
    btnServices->OnClick = [this](vcl::TObject*) { ShowServices(); };
    SetupGrid();
}

T_mkSettingsOfOrgServices::~T_mkSettingsOfOrgServices() = default;

void T_mkSettingsOfOrgServices::LoadData() {
    LoadSQL.SetText("exec dbo.prsys_admin_ListServOrganisations;");
    Tfr_listSystemModuls::LoadData();
}

void T_mkSettingsOfOrgServices::ShowServices() {
    // Without a current organisation there is no id to load services for, so the button does
    // nothing.
    if (!HasKey(*clLoadData, "id_StorOrg")) return;
    vcl::TForm form(nullptr);
    form.SetName("frmOrgListServices");
    auto* list = new T_mkSettingOrgListServices(&form);
    form.SetCaption("Список услуг организации " + clLoadData->FieldByName("name_StorOrg").AsString());
    list->RemoteServer = RemoteServer;
    list->SQLWork->SetRemoteServer(RemoteServer);
    // The id has to be set before LoadData, which writes it into the batch; the name is only
    // needed for captions.
    list->IdOrg = clLoadData->FieldByName("id_StorOrg").AsString();
    list->NameOrg = clLoadData->FieldByName("name_StorOrg").AsString();
    list->ShowWindow = ShowWindow;
    list->LoadData();
    ShowModal(ShowWindow, form);
}

// ---- the services of an organisation

T_mkSettingOrgListServices::T_mkSettingOrgListServices(vcl::TWinControl* owner)
    : common::Tfr_listSystemModuls(owner) {
    SetName("mkSettingOrgListServices");
    LoadProviderName = "clOrgListServices";
    EditProviderName = "clOrgServiceEdit";
    AddColumns(*DBGridEh1, {{"Code_StorOrgServices", "Код услуги", 80},
                            {"name_StorOrgServices", "Наименование услуги", 150},
                            {"Price_StorOrgServices", "Цена поставщика услуг", 80},
                            {"isClose", "Закрыта", 80}});
    auto* editor = new vcl::TFrame(rzEditPanel);
    editor->SetName("fredit_ServicesOfOrgServ");
    editor->SetBounds(0, 0, 420, 120);
    editor->SetParent(rzEditPanel);
    auto* source = EditSource(*this);
    FieldEditor<vcl::TcxDBTextEdit>(*editor, source, "Код услуги", "Code_StorOrgServices", 8);
    FieldEditor<vcl::TcxDBTextEdit>(*editor, source, "Наименование услуги", "name_StorOrgServices", 36);
    FieldEditor<vcl::TcxDBCalcEdit>(*editor, source, "Цена поставщика", "Price_StorOrgServices", 64);
    auto* closed = new vcl::TcxDBCheckBox(editor);
    closed->SetName("cbIsClose");
    closed->SetParent(editor);
    closed->SetCaption("Закрыть услугу");
    closed->SetBounds(160, 92, 200, 17);
    closed->SetDataSource(source);
    closed->SetDataField("isClose");
    // As with the organisations, this comes before the alignment: 420 by 120 gives a panel of 440
    // by 150.
    SetEditPanelSize(editor->Width() + 20, editor->Height() + 30);
    editor->SetAlign(vcl::alClient);
    btnImport = ToolButton(*this, "btnImportFromFile", "Импорт услуг из файла");
    btnImport->OnClick = [this](vcl::TObject*) { ShowImport(); };
    SetupGrid();
}

T_mkSettingOrgListServices::~T_mkSettingOrgListServices() = default;

void T_mkSettingOrgListServices::LoadData() {
    LoadSQL.SetText(TmySQL_Work::Lines({"declare @id_org uniqueidentifier;", "set @id_org='" + IdOrg + "'",
                                        "exec dbo.prsys_admin_ListServOrganisations_Services @id_org;"}));
    Tfr_listSystemModuls::LoadData();
}

// Prepares the edit dataset for a new row (1) or the current row (2), or deletes the current row
// after a question (3). Table and key are set here because the constructor leaves them empty, and
// the worker needs the table name as well.
void T_mkSettingOrgListServices::EditRecord(int mode) {
    SQLWork->SetRemoteServer(RemoteServer);
    SQLWork->TableName = "sxum_StorOrgServices";
    TableName = "sxum_StorOrgServices";
    KeyFieldName = "id_StorOrgServices";
    // One procedure serves both modes: a new row passes a GUID just made, an edited row its own
    // key.
    auto batch = [this](const std::string& key) {
        return TmySQL_Work::Lines({"declare @id_org uniqueidentifier;", "declare @newid uniqueidentifier;",
                                   "set @id_org='" + IdOrg + "'", "set @newid='" + key + "'",
                                   "exec dbo.prsys_admin_SelectListServicesOfStorOrgByOrg @id_org,@newid;"});
    };
    if (mode == 1) {
        // The key is made before the query because the batch and the appended row must carry the
        // same value.
        const std::string key = SQLWork->NewGUID();
        EditSQL.SetText(batch(key));
        Tfr_listSystemModuls::EditRecord(1);
        // The base call opens the edit dataset. If that did not succeed there is nothing to append
        // to.
        if (!clEditData->Active()) return;
        clEditData->Append();
        clEditData->FieldByName("id_StorOrgServices").SetAsString(key);
        // This ties the new row to the organisation; the user has no editor for it.
        clEditData->FieldByName("id_StorOrg").SetAsString(IdOrg);
        clEditData->FieldByName("isClose").SetAsBoolean(false);
        SQLWork->SetDefaultDataSet(clEditData);
    } else if (mode == 2) {
        if (!HasKey(*clLoadData, "id_StorOrgServices")) return;
        EditSQL.SetText(batch(clLoadData->FieldByName("id_StorOrgServices").AsString()));
        SQLWork->SetDefaultDataSet(clEditData);
        Tfr_listSystemModuls::EditRecord(2);
        // In the VCL, Edit on an empty dataset starts an insert. The test keeps a row deleted
        // meanwhile by someone else from turning into a new one.
        if (clEditData->Active() && !clEditData->IsEmpty()) clEditData->Edit();
    } else if (mode == 3) {
        if (!HasKey(*clLoadData, "id_StorOrgServices")) return;
        if (vcl::MessageDlg("Вы действительно хотите удалить услугу?", vcl::mtWarning, vcl::mbYesNo) != vcl::mrYes)
            return;
        SQLWork->Errors().Clear();
        SQLWork->ExecSQLCollect(TmySQL_Work::Lines(
            {"declare @id_StorOrg uniqueidentifier;", "declare @id_StorOrgServices uniqueidentifier;",
             "set @id_StorOrg='" + IdOrg + "'",
             "set @id_StorOrgServices='" + clLoadData->FieldByName("id_StorOrgServices").AsString() + "'",
             "exec dbo.prsys_admin_DeleteServiceOfStorOrgByOrg @id_StorOrg,@id_StorOrgServices;"}));
        common::Quietly([&] { RefreshData(); });
    }
}

// The import window also gets the login of this list's worker, besides the connection and the
// organisation.
void T_mkSettingOrgListServices::ShowImport() {
    vcl::TForm form(nullptr);
    form.SetName("frmImportStorServices");
    auto* import = new T_mkImportStorServices(&form);
    form.SetCaption("Форма импорта услуг Организации:<" + NameOrg + ">");
    import->RemoteServer = RemoteServer;
    import->SQLWork->SetRemoteServer(RemoteServer);
    import->SQLWork->Login = SQLWork->Login;
    import->IdOrg = IdOrg;
    import->NameOrg = NameOrg;
    ShowModal(ShowWindow, form);
}

} // namespace steward
