// Cash register groups of the clinic and the services of a group.

#include "modules/steward/pricelist/CashRegisterGroups.h"
#include "modules/steward/pricelist/ListColumns.h"

#include "common/foundation/Quietly.h"
#include "common/foundation/Tfr_mkCustomForm.h"
#include "common/foundation/TmySQL_Work.h"
#include "common/frames/MarkSquares.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/ImgList.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

namespace steward {

using common::TmySQL_Work;

namespace {

// The key field of the current row as text, empty when it cannot be read or is null.
std::string RowKey(data::TClientDataSet& ds, const char* field) {
    // The key is filled only after the dataset proves open, non-empty and non-null. EditRecord,
    // DeleteCurrent and AddFoundService take an empty result as "no row chosen" and stop.
    std::string key;
    common::Quietly([&] {
        if (ds.Active() && !ds.IsEmpty() && !ds.FieldByName(field).IsNull())
            key = ds.FieldByName(field).AsString();
    });
    return key;
}

// Reports server errors to the user without raising an exception itself, so callers go on to
// refresh their lists after a failure too. Errors are cleared first so that only those of this
// batch are shown.
void ExecShow(TmySQL_Work& work, remote::TCustomRemoteServer* server, const std::string& batch) {
    work.SetRemoteServer(server);
    work.Errors().Clear();
    work.ExecSQL(batch);
    if (work.ErrorCount() > 0) work.ShowErrors();
}

// The parent is also the owner and frees the label, so callers need not keep the pointer.
vcl::TLabel* Label(vcl::TWinControl* parent, const char* caption, int left, int top) {
    auto* l = new vcl::TLabel(parent);
    l->SetParent(parent);
    l->SetCaption(caption);
    l->SetBounds(left, top, 120, 13);
    return l;
}

// Joins two sources: the chosen key goes into a field of the edited row, while the choices and
// their texts come from the list. For the cash register, idKKM is stored in the group and
// kkm_discribtion is what the user sees.
vcl::TcxDBLookupComboBox* Lookup(vcl::TWinControl* parent, const char* name, int top, data::TDataSource* row,
                                 const char* field, const char* key, const char* shown,
                                 data::TDataSource* list) {
    auto* c = new vcl::TcxDBLookupComboBox(parent);
    c->SetName(name);
    c->SetParent(parent);
    c->SetBounds(130, top, 250, 21);
    c->SetDataSource(row);
    c->SetDataField(field);
    c->SetKeyField(key);
    c->SetListField(shown);
    c->SetListSource(list);
    return c;
}

} // namespace

// ---- the edit panel of a group

Tfr_edit_FirmaGroupsKKM::Tfr_edit_FirmaGroupsKKM(vcl::TComponent* owner, data::TDataSource* row,
                                                 data::TDataSource* models, data::TDataSource* stocks)
    : vcl::TFrame(owner) {
    // Each label sits 4 pixels below the top of its editor, to line up with the text inside it (12
    // and 8, 40 and 36, 68 and 64), and the rows are 28 pixels apart. A new row would start at 92,
    // so the frame height of 100 would have to grow.
    SetName("fr_edit_FirmaGroupsKKM");
    SetBounds(0, 0, 400, 100);
    Label(this, "Наименование группы", 8, 12);
    edName = new vcl::TcxDBTextEdit(this);
    edName->SetName("edName");
    edName->SetParent(this);
    edName->SetBounds(130, 8, 250, 21);
    edName->SetDataSource(row);
    edName->SetDataField("NameFormaGroupKKM");
    Label(this, "Выбор ККМ", 8, 40);
    lcbKKM = Lookup(this, "lcbKKM", 36, row, "idKKM", "idKKM", "kkm_discribtion", models);
    Label(this, "Выбор Склада", 8, 68);
    lcbStock = Lookup(this, "lcbStock", 64, row, "ID_SCLAD", "ID_SCLAD", "N_SCLAD", stocks);
}

// The sources were passed in and do not belong to this frame, so its controls let go of them
// before they are freed.
Tfr_edit_FirmaGroupsKKM::~Tfr_edit_FirmaGroupsKKM() {
    for (vcl::TcxDBLookupComboBox* c : {lcbKKM, lcbStock}) {
        c->SetListSource(nullptr);
        c->SetDataSource(nullptr);
    }
    edName->SetDataSource(nullptr);
}

// ---- the groups

Tmk_FirmaGroups::Tmk_FirmaGroups(vcl::TWinControl* owner)
    : common::Tfr_listSystemModuls(owner), models_(std::make_unique<data::TClientDataSet>("dscljfgdbgs")),
      stocks_(std::make_unique<data::TClientDataSet>("dsclListStocksdf")),
      modelsSource_(std::make_unique<data::TDataSource>(models_.get())),
      stocksSource_(std::make_unique<data::TDataSource>(stocks_.get())) {
    SetName("mk_FirmaGroups");
    LoadProviderName = "clListFirmaGroups";
    EditProviderName = "clEditFirmaGroups";
    TableName = "cfg_kkm_FormaGroups";
    KeyFieldName = "idFormaGroupKKM";
    // Plain pointers to datasets that models_ and stocks_ own; they must not be deleted through
    // these names.
    clModels = models_.get();
    clStocks = stocks_.get();
    // The editor works on the base list's edit row and draws its choices from the two lookup
    // sources, so those have to exist by now.
    Editor = new Tfr_edit_FirmaGroupsKKM(this, EditSource(*this), modelsSource_.get(), stocksSource_.get());
    Editor->SetParent(rzEditPanel);
    Editor->SetAlign(vcl::alClient);
    SetEditPanelSize(420, 160);
    SetShowModSettings(true);
    rzModSettings->OnClick = [this](vcl::TObject*) { OpenGroupServices(); };
    // While the base class is being constructed a call cannot reach this class's version, so the
    // columns are set up from here.
    SetupGrid();
    // Created once and kept hidden; OpenGroupServices fills it for the current group each time it
    // is shown.
    ServicesPanel = new Tmkp_panelFirmaGroupsServices(this);
    ServicesPanel->SetVisible(false);
}

Tmk_FirmaGroups::~Tmk_FirmaGroups() {
    Destroying();
}

// Reads the cash registers of the clinic in ClinicKey, which has to be set beforehand. The lookup
// is refreshed last, so that it offers the rows just read.
void Tmk_FirmaGroups::LoadModels() {
    SQLWork->SetRemoteServer(RemoteServer);
    SQLWork->Errors().Clear();
    SQLWork->OpenQuery(TmySQL_Work::Lines({"declare @idglobal_clinic uniqueidentifier;",
                                           "set @idglobal_clinic=" + TmySQL_Work::Quoted(ClinicKey) + ";",
                                           "select * from [dbo].[cfg_kkm_models]",
                                           "where idglobal_Clinic=@idglobal_Clinic;"}),
                       "dscljfgdbgs", *clModels);
    if (SQLWork->ErrorCount() > 0) SQLWork->ShowErrors();
    Editor->lcbKKM->RefreshList();
}

// Works like LoadModels, but the stocks come from a stored procedure. Its result must have
// ID_SCLAD and N_SCLAD, which the stock lookup uses as key and text.
void Tmk_FirmaGroups::LoadStocks() {
    SQLWork->SetRemoteServer(RemoteServer);
    SQLWork->Errors().Clear();
    SQLWork->OpenQuery(TmySQL_Work::Lines({"declare @idglobal_clinic uniqueidentifier;",
                                           "set @idglobal_clinic=" + TmySQL_Work::Quoted(ClinicKey) + ";",
                                           "exec dbo.prsys_admin_listStocks @idglobal_clinic;"}),
                       "dsclListStocksdf", *clStocks);
    if (SQLWork->ErrorCount() > 0) SQLWork->ShowErrors();
    Editor->lcbStock->RefreshList();
}

// Add appends, so without Clear a second load would send the old batch along with the new one, and
// SQL Server rejects a variable declared twice in a batch.
void Tmk_FirmaGroups::PrepareLoadSQL() {
    LoadSQL.Clear();
    LoadSQL.Add("declare @idglobal_Clinic uniqueidentifier;");
    LoadSQL.Add("set @idglobal_Clinic=" + TmySQL_Work::Quoted(ClinicKey) + ";");
    LoadSQL.Add("exec dbo.prsys_select_cfg_kkm_FormaGroups_all @idglobal_Clinic;");
}

// Columns are added only to an empty grid, so calling this again does not double them.
void Tmk_FirmaGroups::SetupGrid() {
    if (DBGridEh1->ColumnCount() == 0)
        AddColumns(*DBGridEh1, {{"NameFormaGroupKKM", "Наименование группы", 120},
                                {"kkm_discribtion", "Наименование ККМ", 120},
                                {"idModul", "Модуль", 120},
                                {"countServices", "Число услуг", 120},
                                {"N_SCLAD", "Склад", 120}});
    Tfr_listSystemModuls::SetupGrid();
}

// Mode 1 adds a group and mode 3 deletes the current one; any other value edits it. Everything but
// adding needs a current row and ends quietly without one.
void Tmk_FirmaGroups::EditRecord(int mode) {
    std::string key;
    if (mode == 1) {
        SQLWork->SetRemoteServer(RemoteServer);
        // A new group gets its key up front. The query by this key finds no row but still gives
        // clEditData the columns that Append needs.
        key = SQLWork->NewGUID();
    } else {
        key = RowKey(*clLoadData, "idFormaGroupKKM");
        if (key.empty()) return;
    }
    // Deleting ends inside this branch and never opens the edit panel. The list is read again
    // whether or not the procedure succeeded.
    if (mode == 3) {
        if (vcl::MessageDlg("Вы хотите удалить связку услуг с ККМ?", vcl::mtWarning, vcl::mbYesNo) !=
            vcl::mrYes)
            return;
        ExecShow(
            *SQLWork, RemoteServer,
            TmySQL_Work::Lines(
                {"declare @idglobal_Clinic uniqueidentifier;", "declare @idFormaGroupKKM uniqueidentifier;",
                 "set @idglobal_Clinic=" + TmySQL_Work::Quoted(ClinicKey) + ";",
                 "set @idFormaGroupKKM=" + TmySQL_Work::Quoted(key) + ";",
                 "exec [dbo].[prsys_kkm_Delete_FormaGroups] @idglobal_Clinic,\t@idFormaGroupKKM;"}));
        RefreshData();
        return;
    }
    // The batch has to be complete before the base EditRecord is called, because clEditData is
    // expected to be open straight after it.
    EditSQL.Clear();
    EditSQL.Add("declare @idglobal_Clinic uniqueidentifier;");
    EditSQL.Add("declare @idFormaGroupKKM uniqueidentifier;");
    EditSQL.Add("set @idglobal_Clinic=" + TmySQL_Work::Quoted(ClinicKey) + ";");
    EditSQL.Add("set @idFormaGroupKKM=" + TmySQL_Work::Quoted(key) + ";");
    EditSQL.Add("exec dbo.prsys_select_cfg_kkm_FormaGroups_byId @idglobal_Clinic, @idFormaGroupKKM;");
    Tfr_listSystemModuls::EditRecord(mode);
    rzEditPanel->SetLeft(20);
    rzEditPanel->SetTop(20);
    SQLWork->TableName = "cfg_kkm_FormaGroups";
    SQLWork->SetDefaultDataSet(clEditData);
    // Without an open dataset there is no row to add or edit, so the method stops before touching
    // its fields.
    if (!clEditData->Active()) return;
    if (mode == 1) {
        clEditData->Append();
        // The editor has no controls for the two keys, so they are filled in here; otherwise the
        // new row would have neither an identity nor a clinic.
        clEditData->FieldByName("idFormaGroupKKM").SetAsString(key);
        clEditData->FieldByName("idglobal_Clinic").SetAsString(ClinicKey);
    } else {
        clEditData->Edit();
    }
}

void Tmk_FirmaGroups::OpenGroupServices() {
    Tfr_editFirmaGroupServices& editor = *ServicesPanel->Editor;
    // The two lists have different classes, and a braced list in a loop needs one common type,
    // hence the casts to the base class.
    for (common::Tfr_listSystemModuls* list : {static_cast<common::Tfr_listSystemModuls*>(editor.Find->List),
                                               static_cast<common::Tfr_listSystemModuls*>(editor.Assigned)}) {
        list->RemoteServer = RemoteServer;
        list->SQLWork->SetRemoteServer(RemoteServer);
    }
    // The group is taken once, at opening: moving to another row in the group list later does not
    // change which group the panel edits. With no current row the key is empty.
    common::Quietly([&] { editor.Assigned->GroupKey = RowKey(*clLoadData, "idFormaGroupKKM"); });
    common::Quietly([&] { editor.Assigned->LoadData(); });
    ServicesPanel->SetVisible(true);
}

Tmkp_panelFirmaGroups::Tmkp_panelFirmaGroups(vcl::TWinControl* owner) : common::TmkS_CustomFormPanel(owner) {
    SetPanelSize(800, 400);
    SetCaption("Список групп Услуги - ККМ");
    List = new Tmk_FirmaGroups(Form());
}

// Both the group list and the list of assigned services keep the clinic key, so it has to reach
// both before they load. The search list needs none, as its batch asks the server for the clinic.
void Tmkp_panelFirmaGroups::SetClinic(const std::string& key) {
    List->ClinicKey = key;
    List->ServicesPanel->Editor->Assigned->ClinicKey = key;
}

// ---- the services of a group

Tmk_FirmaGroups_Services::Tmk_FirmaGroups_Services(vcl::TWinControl* owner)
    : common::Tfr_listSystemModuls(owner) {
    SetName("mk_FirmaGroups_Services");
    LoadProviderName = "clFirmaGroupServices";
    // Rows are not typed in here: services arrive from the search list through AddFoundService and
    // leave with the Delete key, so the usual buttons are hidden.
    for (vcl::TRzToolButton* b : {RzToolButton1, RzToolButton2, RzToolButton3})
        b->SetVisible(false);
    SetShowEditButtons(false);
    DBGridEh1->OnKeyUp = [this](vcl::TObject*, int& key, vcl::TShiftState) {
        if (key == vcl::VK_DELETE) DeleteCurrent();
    };
    SetupGrid();
}

// GroupKey and ClinicKey are read at the moment of loading, so a change to either shows only after
// the next load.
void Tmk_FirmaGroups_Services::PrepareLoadSQL() {
    LoadSQL.Clear();
    LoadSQL.Add("declare @idglobal_Clinic uniqueidentifier;");
    LoadSQL.Add("declare @idFormaGroupKKM uniqueidentifier;");
    LoadSQL.Add("set @idglobal_Clinic=" + TmySQL_Work::Quoted(ClinicKey) + ";");
    LoadSQL.Add("set @idFormaGroupKKM=" + TmySQL_Work::Quoted(GroupKey) + ";");
    LoadSQL.Add("exec dbo.prsys_servicesList_kkm_FormaGroups @idglobal_Clinic,@idFormaGroupKKM;");
}

void Tmk_FirmaGroups_Services::SetupGrid() {
    if (DBGridEh1->ColumnCount() == 0) AddColumns(*DBGridEh1, {{"nameServices", "Наименование услуги", 250}});
    Tfr_listSystemModuls::SetupGrid();
}

// Removes the link between service and group, found by the link's own key; the service itself is
// not named in the batch. The clinic is taken from the row and not from ClinicKey.
void Tmk_FirmaGroups_Services::DeleteCurrent() {
    const std::string link = RowKey(*clLoadData, "idFormaGroupKKMService");
    if (link.empty()) return;
    if (vcl::MessageDlg("Удалить услугу из списка?", vcl::mtWarning, vcl::mbYesNo) != vcl::mrYes) return;
    ExecShow(*SQLWork, RemoteServer,
             TmySQL_Work::Lines(
                 {"declare @idFormaGroupKKMService uniqueidentifier;",
                  "declare @idglobal_Clinic uniqueidentifier;",
                  "set @idFormaGroupKKMService=" + TmySQL_Work::Quoted(link) + ";",
                  "set @idglobal_Clinic=" + TmySQL_Work::Quoted(RowKey(*clLoadData, "idglobal_Clinic")) + ";",
                  "exec [dbo].[prsys_kkm_Delete_FormaGroupService] @idFormaGroupKKMService, "
                  "@idglobal_Clinic;"}));
    RefreshData();
}

// ---- the found services

Tmk_Find_Services::Tmk_Find_Services(vcl::TWinControl* owner) : common::Tfr_listSystemModuls(owner) {
    SetName("mk_Find_Services");
    LoadProviderName = "clFindServicesInClinic";
    RzToolbar1->SetVisible(false);
    SetShowEditButtons(false);
    // The list itself reacts to no key; Tfr_editFirmaGroupServices later installs its own handler
    // here to add the chosen service.
    DBGridEh1->OnKeyUp = nullptr;
    MarkImages = new vcl::TImageList(this);
    MarkImages->SetWidth(14);
    MarkImages->SetHeight(14);
    // One colour gives one square, which is image 0 in the drawing code below. The three bytes are
    // equal, so it is grey in either byte order.
    const vcl::TColor inactive[] = {static_cast<vcl::TColor>(0x808080)};
    common::AddMarkSquares(*MarkImages, inactive);
    // The mark is 14 pixels wide and starts 1 pixel inside the cell, so it ends at 15 and fits the
    // 24-pixel SSGE column. RowInactive reads the dataset's current record, which the grid sets to
    // the row being painted.
    DBGridEh1->OnDrawColumnCell = [this](vcl::TObject*, const vcl::TRect& rect, int dataCol,
                                         vcl::TColumnEh* column, vcl::TGridDrawState state) {
        DBGridEh1->DefaultDrawColumnCell(rect, dataCol, column, state); // the cell, then its mark over it
        if (column && column->FieldName() == "SSGE" && RowInactive())
            common::Quietly([&] { MarkImages->Draw(DBGridEh1->Canvas(), rect.Left + 1, rect.Top + 1, 0); });
    };
    SetupGrid();
}

void Tmk_Find_Services::PrepareLoadSQL() {
    LoadSQL.Clear();
    LoadSQL.Add("declare @idglobal_Clinic uniqueidentifier;");
    LoadSQL.Add("declare @NameService nvarchar(150);");
    // The clinic comes from the server's own function, so ClinicKey plays no part in the search.
    LoadSQL.Add("set @idglobal_Clinic=dbo.getClinicID();");
    // The text is doubled-quoted as a Unicode literal, so Cyrillic survives. The variable holds
    // 150 characters and SQL Server cuts the rest silently: of a 200-character text the first 150
    // are searched.
    LoadSQL.Add("set @NameService=" + TmySQL_Work::QuotedN(SearchText) + ";");
    LoadSQL.Add("exec dbo.prsys_seeListFindServicesInClinic @idglobal_Clinic , @NameService;");
}

void Tmk_Find_Services::SetupGrid() {
    if (DBGridEh1->ColumnCount() == 0) {
        // The mark column needs a different last argument from the others, hence a call of its
        // own, and it goes first to stand at the left edge.
        AddColumns(*DBGridEh1, {{"SSGE", " ", 24}}, false);
        AddColumns(*DBGridEh1, {{"NameServices", "Наименование услуги", 250},
                                {"PriceServices", "Стоимость услуги", 80},
                                {"group_service", "Наименование группы", 250}});
    }
    Tfr_listSystemModuls::SetupGrid();
}

// Judges the current row by its DTBEG and DTEND. With no row, or when the dates cannot be read, it
// answers false and no mark is drawn.
bool Tmk_Find_Services::RowInactive() const {
    bool inactive = false;
    common::Quietly([&] {
        if (clLoadData->Active() && !clLoadData->IsEmpty())
            inactive = !IsPeriodActive(clLoadData->FieldByName("DTBEG").AsDateTime(),
                                       clLoadData->FieldByName("DTEND").AsDateTime());
    });
    return inactive;
}

Tmk_panelFindServices::Tmk_panelFindServices(vcl::TWinControl* owner) : vcl::TFrame(owner) {
    SetName("mk_panelFindServices");
    SetParent(owner);
    SetAlign(vcl::alClient);
    auto* strip = new vcl::TPanel(this);
    strip->SetParent(this);
    strip->SetAlign(vcl::alTop);
    strip->SetHeight(30);
    strip->SetColor(static_cast<vcl::TColor>(0xB6B6B6)); // 182, 182, 182
    Label(strip, "Поиск", 8, 8);
    edSearch = new vcl::TEdit(this);
    edSearch->SetName("edSearch");
    edSearch->SetParent(strip);
    edSearch->SetBounds(50, 4, 250, 21);
    // The search runs on Enter and not at each typed letter, so one finished text means one query.
    edSearch->OnKeyDown = [this](vcl::TObject*, int& key, vcl::TShiftState) {
        if (key == vcl::VK_RETURN) Search(edSearch->Text());
    };
    List = new Tmk_Find_Services(this);
    List->SetParent(this);
    List->SetAlign(vcl::alClient);
}

// The text is stored before loading because PrepareLoadSQL builds the batch from SearchText.
void Tmk_panelFindServices::Search(const std::string& text) {
    List->SearchText = text;
    List->LoadData();
}

Tfr_editFirmaGroupServices::Tfr_editFirmaGroupServices(vcl::TWinControl* owner) : vcl::TFrame(owner) {
    SetName("fr_editFirmaGroupServices");
    SetParent(owner);
    SetAlign(vcl::alClient);
    // Builds one half of the frame: a panel with a 20-pixel title on top and room below for a
    // list. The width of 340 counts only for the left half; the right one is aligned to the client
    // area and takes what remains, about 410 of the 750 pixels of the surrounding panel.
    auto part = [this](const char* caption, vcl::TAlign align) {
        auto* p = new vcl::TRzPanel(this);
        p->SetParent(this);
        p->SetAlign(align);
        p->SetWidth(340);
        auto* title = new vcl::TRzPanel(this);
        title->SetParent(p);
        title->SetAlign(vcl::alTop);
        title->SetHeight(20);
        title->SetCaption(caption);
        return p;
    };
    vcl::TRzPanel* left = part("Назначенные услуги", vcl::alLeft);
    vcl::TRzPanel* right = part("Выбор услуг", vcl::alClient);
    Assigned = new Tmk_FirmaGroups_Services(left);
    Assigned->SetParent(left);
    Assigned->SetAlign(vcl::alClient);
    Find = new Tmk_panelFindServices(right);
    // Enter on a found row adds that service to the group on the left.
    Find->List->DBGridEh1->OnKeyUp = [this](vcl::TObject*, int& key, vcl::TShiftState) {
        if (key == vcl::VK_RETURN) AddFoundService();
    };
}

// Takes the service from the search list and the group from the assigned list. GroupKey must
// already have been set by OpenGroupServices, as it is not checked here.
void Tfr_editFirmaGroupServices::AddFoundService() {
    const std::string service = RowKey(*Find->List->clLoadData, "gl_id_svc_services");
    if (service.empty()) return;
    TmySQL_Work& work = *Assigned->SQLWork;
    // The connection is set before GetClinicID, so that the clinic is asked for on the same
    // connection that runs the batch.
    work.SetRemoteServer(Assigned->RemoteServer);
    const std::string clinic = work.GetClinicID();
    ExecShow(work, Assigned->RemoteServer,
             TmySQL_Work::Lines({"declare @idglobal_clinic uniqueidentifier;",
                                 "declare @idFormaGroupKKM uniqueidentifier;",
                                 "declare @gl_id_svc_services uniqueidentifier;",
                                 "set @idglobal_clinic=" + TmySQL_Work::Quoted(clinic) + ";",
                                 "set @idFormaGroupKKM=" + TmySQL_Work::Quoted(Assigned->GroupKey) + ";",
                                 "set @gl_id_svc_services=" + TmySQL_Work::Quoted(service) + ";",
                                 "exec dbo.prsys_kkm_FormaGroups_addService "
                                 "@idglobal_Clinic,@idFormaGroupKKM,@gl_id_svc_services;"}));
    // Only the assigned list is read again; the search results stay, so several services can be
    // added one after another.
    Assigned->RefreshData();
}

Tmkp_panelFirmaGroupsServices::Tmkp_panelFirmaGroupsServices(vcl::TWinControl* owner)
    : common::TmkS_CustomFormPanel(owner) {
    SetPanelSize(750, 350);
    SetCaption("Установка списка услуг");
    // The editor is placed in the panel's inner form; OpenGroupServices and SetClinic reach its
    // lists through this pointer.
    Editor = new Tfr_editFirmaGroupServices(Form());
}

} // namespace steward
