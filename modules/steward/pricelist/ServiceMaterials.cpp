// The materials a service consumes: the service editor's list with its picker and quantity editor, and
// the price list's window of a service's materials with its combination picker.

#include "modules/steward/pricelist/ServiceMaterials.h"

#include "modules/steward/pricelist/ListColumns.h"

#include "common/foundation/Quietly.h"
#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "remote/Connections.h"
#include "rtl/Exception.h"
#include "vcl/Clipbrd.h"
#include "vcl/DBGridEh.h"
#include "vcl/DataComponents.h"
#include "vcl/Dialogs.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

namespace steward {

namespace {

using common::TmySQL_Work;

// Counts an insert as editing too, so a caller that must treat a new row differently has to test
// dsInsert first, as CanCloseWindow does.
bool Editing(const data::TDataSet& ds) {
    return ds.State() == data::TDataSetState::dsEdit || ds.State() == data::TDataSetState::dsInsert;
}

} // namespace

// ---- the material picker

Tfr_PodborMateriala::Tfr_PodborMateriala(vcl::TComponent* owner)
    : vcl::TFrame(owner), worker_(std::make_unique<common::TmySQL_Work>(nullptr)),
      results_(std::make_unique<data::TClientDataSet>("clWsdesad")),
      source_(std::make_unique<data::TDataSource>(results_.get())) {
    SetName("fr_PodborMateriala");
    SetBounds(0, 0, 640, 400);
    auto* label = new vcl::TLabel(this);
    label->SetParent(this);
    label->SetCaption("Поиск материала");
    label->SetBounds(8, 8, 110, 13);
    edSearch = new vcl::TEdit(this);
    edSearch->SetName("edSearch");
    edSearch->SetParent(this);
    edSearch->SetBounds(120, 4, 300, 21);
    cbDefaultCategor = new vcl::TCheckBox(this);
    cbDefaultCategor->SetName("cbDefaultCategor");
    cbDefaultCategor->SetParent(this);
    cbDefaultCategor->SetCaption("Категория цены по умолчанию");
    cbDefaultCategor->SetBounds(430, 6, 200, 17);
    // Checked from the start, so a search covers the default price category until the user clears
    // the box.
    cbDefaultCategor->SetChecked(true);
    clWsdesad = results_.get();
    DBGridEh1 = MakeGrid(*this, "DBGridEh1", source_.get(), true, 0, 32, 640, 368);
    AddColumns(*DBGridEh1, {{"CodeMaterial", "Код материала", 80},
                            {"NameMaterial", "Наименование", 250},
                            {"NameEdism", "Ед.измерения", 80},
                            {"NameCategor", "Категория цены", 100},
                            {"PriceMaterial", "Цена", 80},
                            {"gl_id_svc_materials_comb", "Глобальный код связки", 120}});
    // Enter starts the search; there is no search while typing, so each request to the server is a
    // deliberate one.
    edSearch->OnKeyDown = [this](vcl::TObject*, int& key, vcl::TShiftState) {
        if (key == vcl::VK_RETURN) SearchMaterials();
    };
}

Tfr_PodborMateriala::~Tfr_PodborMateriala() {
    Destroying();
}

// Builds one T-SQL batch from the search text and the check box, and opens its result in
// clWsdesad, from which T_mkListMaterialsInService::AddPickedMaterial later takes the current row.
void Tfr_PodborMateriala::SearchMaterials() {
    // The variable holds 150 characters; T-SQL cuts a longer search text on assignment without
    // raising an error.
    std::vector<std::string> lines = {"declare @str_seach nvarchar(150);", "declare @isDefaultCategor bit;",
                                      "declare @idCategor uniqueidentifier;"};
    // The flag and the category go together: checked sends 1 and the category the database
    // function returns, unchecked sends 0 and null.
    if (cbDefaultCategor->Checked()) {
        lines.emplace_back("set @isDefaultCategor=1;");
        lines.emplace_back("set @idCategor= [dbo].[fnsys_kvoservice_getDefaultIdCategor]();");
    } else {
        lines.emplace_back("set @isDefaultCategor=0;");
        lines.emplace_back("set @idCategor=null;");
    }
    lines.push_back("set @str_seach=" + TmySQL_Work::Quoted(edSearch->Text()) + ";");
    lines.emplace_back("exec dbo.prsys_admin_materialSeach @str_seach,@isDefaultCategor,@idCategor;");
    std::string batch;
    // CR LF goes between lines but not before the first: "a" and "b" give "a", CR LF, "b".
    for (const auto& l : lines)
        batch += (batch.empty() ? "" : "\r\n") + l;
    worker_->OpenQuery(batch, "clWsdesad", *clWsdesad);
    if (worker_->ErrorCount() > 0) worker_->ShowErrors();
    clWsdesad->SetReadOnly(true);
    // The focus moves to the grid only when something was found; after an empty result it stays in
    // the search box, ready for another text.
    if (clWsdesad->Active() && !clWsdesad->IsEmpty() && DBGridEh1->CanFocus()) DBGridEh1->SetFocus();
}

// ---- the quantity editor

Tfr_EditCountMaterial::Tfr_EditCountMaterial(vcl::TComponent* owner) : vcl::TFrame(owner) {
    SetName("fr_EditCountMaterial");
    SetBounds(0, 0, 260, 40);
    auto* label = new vcl::TLabel(this);
    label->SetParent(this);
    label->SetCaption("Количество:");
    label->SetBounds(8, 12, 80, 13);
    edCount = new vcl::TcxDBCalcEdit(this);
    edCount->SetName("edCount");
    edCount->SetParent(this);
    edCount->SetBounds(96, 8, 150, 21);
    edCount->SetDataField("MCOUNT");
}

Tfr_EditCountMaterial::~Tfr_EditCountMaterial() {
    Destroying();
}

// The frame has no data set of its own; the edit box shows and changes MCOUNT in the current row
// of the source given here.
void Tfr_EditCountMaterial::SetDataSource(data::TDataSource* source) {
    edCount->SetDataSource(source);
}

// ---- the service editor's materials list

T_mkListMaterialsInService::T_mkListMaterialsInService(vcl::TWinControl* owner)
    : common::Tfr_listSystemModuls(owner), Picker(std::make_unique<Tfr_PodborMateriala>(nullptr)) {
    SetName("mkListMaterialsInService");
    AddColumns(*DBGridEh1, {{"CodeMaterial", "Код", 80},
                            {"NameMaterial", "Наименование материала", 0},
                            {"NameEdism", "Единица измерения", 100},
                            {"MaterialConsumptionRate", "Расход по норме", 80},
                            {"PRICE_MATERIALS", "Цена", 80},
                            {"NameCategor", "Категория цены", 100},
                            {"ITOGO", "Стоимость", 80},
                            {"ID_SVC_MATERIAL_COMB", "Код связки (id_comb)", 80},
                            {"gl_id_svc_materials_comb", "Код связки (gl_id_comb)", 80}});
    RzPanel1->SetVisible(false);
    // The size is noted before alClient stretches the frame to the panel. EditRecord later sizes
    // the panel from these numbers: the picker's 640 x 400 gives 660 x 430.
    pickerWidth_ = Picker->Width();
    pickerHeight_ = Picker->Height();
    Picker->SetParent(rzEditPanel);
    Picker->SetAlign(vcl::alClient);
    Picker->SetVisible(false);
    Picker->DBGridEh1->OnKeyUp = [this](vcl::TObject*, int& key, vcl::TShiftState) { PickerKeyUp(key); };
    TableName = "repl_SVC_MaterialConsumptionRate";
    KeyFieldName = "gl_id_svc_material_rate";
    LoadProviderName = "clListMatsInServ";
    EditProviderName = "clEditMatInServ";
    // Unlike Picker, which a unique_ptr holds, this frame is owned by rzEditPanel and goes with
    // it, so it must not be deleted here. Both frames share the panel, and EditRecord shows one of
    // them at a time.
    CountEditor = new Tfr_EditCountMaterial(rzEditPanel);
    editorWidth_ = CountEditor->Width();
    editorHeight_ = CountEditor->Height();
    CountEditor->SetParent(rzEditPanel);
    CountEditor->SetAlign(vcl::alClient);
    CountEditor->SetVisible(false);
    CountEditor->SetDataSource(EditSource(*this));
    DBGridEh1->OnKeyUp = [this](vcl::TObject*, int& key, vcl::TShiftState) { ListKeyUp(key); };
    SetupGrid();
}

// The key handler captures this and is taken off first; the picker is then destroyed while the
// panel it sits on, which belongs to the base class, still exists.
T_mkListMaterialsInService::~T_mkListMaterialsInService() {
    Picker->DBGridEh1->OnKeyUp = nullptr;
    Picker.reset();
}

// The service and the clinic are pasted into the batch as text, so GlIdService and IdGlobalClinic
// must be set before the call. The batch is rebuilt on each load, so a changed service takes
// effect with the next one.
void T_mkListMaterialsInService::LoadData() {
    // Without this the lines would be added to those of the previous load, and the variables would
    // be declared twice in one batch.
    LoadSQL.Clear();
    LoadSQL.Add("declare @idgl_svc_services uniqueidentifier;");
    LoadSQL.Add("declare @idglobal_Clinic uniqueidentifier;");
    LoadSQL.Add("set @idgl_svc_services='" + GlIdService + "'");
    LoadSQL.Add("set @idglobal_Clinic='" + IdGlobalClinic + "'");
    LoadSQL.Add("exec dbo.prsys_adminprice_SeeMaterialsInService @idglobal_Clinic,@idgl_svc_services;");
    Tfr_listSystemModuls::LoadData();
}

// Selects the row of the clinic with the given key. A key that exists brings that row for editing;
// a new GUID matches nothing and brings the table's columns without a row.
std::string T_mkListMaterialsInService::EditBatch(const std::string& key) const {
    return TmySQL_Work::Lines({"declare @idnew uniqueidentifier;", "set @idnew='" + key + "';",
                               "select * from " + TableName, "where idglobal_Clinic='" + IdGlobalClinic + "'",
                               "and " + KeyFieldName + "=@idnew"});
}

// Mode 1 adds, 2 edits the quantity, 3 deletes; other values do nothing beyond passing on the
// server. Modes 1 and 2 prepare the batch, the table name and the target data set before calling
// the base method, then show their own frame in the shared panel. Mode 3 does not use the panel.
void T_mkListMaterialsInService::EditRecord(int mode) {
    // Passed on at each call, so a RemoteServer assigned after construction is the one used.
    SQLWork->SetRemoteServer(RemoteServer);
    if (mode == 1) {
        // The new GUID only gives an empty edit set. The material itself is added by
        // AddPickedMaterial through a stored procedure, not through this set.
        EditSQL.SetText(EditBatch(SQLWork->NewGUID()));
        SQLWork->TableName = TableName;
        SQLWork->SetDefaultDataSet(clEditData);
        RzPanel1->SetVisible(false);
        SetEditPanelSize(pickerWidth_ + 20, pickerHeight_ + 30);
        CenterEditPanel();
        Tfr_listSystemModuls::EditRecord(1);
        CountEditor->SetVisible(false);
        Picker->SetVisible(true);
        if (Picker->edSearch->CanFocus()) Picker->edSearch->SetFocus();
    } else if (mode == 2) {
        if (!clLoadData->Active() || clLoadData->IsEmpty()) return;
        EditSQL.SetText(EditBatch(clLoadData->FieldByName("gl_id_svc_material_rate").AsString()));
        SQLWork->TableName = TableName;
        SQLWork->SetDefaultDataSet(clEditData);
        RzPanel1->SetVisible(true);
        // The quantity editor is 260 x 40, so the panel becomes 280 x 70; it is resized each time
        // because mode 1 leaves it at the picker's size.
        SetEditPanelSize(editorWidth_ + 20, editorHeight_ + 30);
        CenterEditPanel();
        Tfr_listSystemModuls::EditRecord(2);
        Picker->SetVisible(false);
        CountEditor->SetVisible(true);
        // TDataSet.Edit on an empty set starts an insert, so without the IsEmpty test a row no
        // longer in the table would turn into a new record.
        if (clEditData->Active() && !clEditData->IsEmpty()) clEditData->Edit();
        if (CountEditor->edCount->CanFocus()) CountEditor->edCount->SetFocus();
    } else if (mode == 3) {
        // A null key would be pasted as an empty string, which T-SQL cannot convert to
        // uniqueidentifier, so such a row is left alone before the user is even asked.
        if (!clLoadData->Active() || clLoadData->IsEmpty() || clLoadData->FieldByName(KeyFieldName).IsNull()) return;
        if (vcl::MessageDlg("Удалить связку материала?", vcl::mtWarning, vcl::mbYesNo) != vcl::mrYes) return;
        SQLWork->ExecSQLCollect(TmySQL_Work::Lines(
            {"declare @idglobal_clinic uniqueidentifier;", "declare @gl_id_svc_material_rate uniqueidentifier;",
             "set @idglobal_clinic='" + IdGlobalClinic + "';",
             "set @gl_id_svc_material_rate='" + clLoadData->FieldByName(KeyFieldName).AsString() + "'",
             "exec [dbo].[pr_cl_tab_del_repl_SVC_MaterialConsumptionRate] "
             "@idglobal_clinic,@gl_id_svc_material_rate"}));
        common::Quietly([&] { RefreshData(); });
    }
}

// The keys press the toolbar buttons instead of calling EditRecord, so keyboard and mouse take the
// same path.
void T_mkListMaterialsInService::ListKeyUp(int key) {
    if (key == vcl::VK_INSERT) RzToolButton1->Click();
    else if (key == vcl::VK_RETURN) RzToolButton2->Click();
    else if (key == vcl::VK_DELETE) RzToolButton3->Click();
}

// Enter adds the current material and leaves the picker open, so several can be added in a row;
// Escape returns to the search box for the next search and does not close the panel.
void T_mkListMaterialsInService::PickerKeyUp(int key) {
    if (key == vcl::VK_RETURN) AddPickedMaterial();
    else if (key == vcl::VK_ESCAPE && Picker->edSearch->CanFocus()) Picker->edSearch->SetFocus();
}

// Links the picker's current material to the service at once, by its gl_id_svc_materials_comb.
// There is no separate save step, and the list is refreshed after a failure as well as after a
// success.
void T_mkListMaterialsInService::AddPickedMaterial() {
    auto& picked = *Picker->clWsdesad;
    if (!picked.Active() || picked.IsEmpty()) return;
    const std::string batch = TmySQL_Work::Lines(
        {"declare @idglobal_Clinic uniqueidentifier;", "declare @gl_id_svc_services uniqueidentifier;",
         "declare @gl_id_svc_materials_comb uniqueidentifier;", "set @idglobal_Clinic='" + IdGlobalClinic + "';",
         "set @gl_id_svc_services='" + GlIdService + "';",
         "set @gl_id_svc_materials_comb='" + picked.FieldByName("gl_id_svc_materials_comb").AsString() + "';",
         "exec dbo.prsys_admin_service_addMaterialsCombGL @idglobal_Clinic,@gl_id_svc_services,"
         "@gl_id_svc_materials_comb;"});
    SQLWork->SetRemoteServer(RemoteServer);
    // The errors of earlier commands are dropped first; otherwise the count below could report an
    // old error against this batch.
    SQLWork->Errors().Clear();
    SQLWork->ExecSQLCollect(batch);
    if (SQLWork->ErrorCount() > 0) {
        // The first collected message is normally the one shown; GetErrorText stands in when
        // errors were counted but the list holds no text.
        const std::string text = SQLWork->Errors().Count() > 0 ? SQLWork->Errors()[0] : SQLWork->GetErrorText();
        // Yes copies the whole batch to the clipboard, so that it can be run by hand or passed on;
        // No only closes the message.
        if (vcl::MessageDlg("Ошибка " + text + "\r\n" + "В запросе " + batch, vcl::mtError, vcl::mbYesNo) ==
            vcl::mrYes)
            vcl::Clipboard().SetAsText(batch);
    }
    common::Quietly([&] { RefreshData(); });
}

// ---- the combination picker

Tfrb_SerchCombMater::Tfrb_SerchCombMater(vcl::TComponent* owner)
    : vcl::TForm(owner), edism_(std::make_unique<data::TClientDataSet>("clEdism")),
      combs_(std::make_unique<data::TClientDataSet>("clCombs")),
      source_(std::make_unique<data::TDataSource>(combs_.get())) {
    SetName("frb_SerchCombMater");
    SetCaption("Справочник Материал-Единица измерения");
    SetBorderStyle(vcl::bsSizeToolWin);
    // Lets the form see Escape before the focused grid does, so the key closes the window from
    // there too.
    SetKeyPreview(true);
    clEdism = edism_.get();
    clCombs = combs_.get();
    DBGridEh1 = MakeGrid(*this, "DBGridEh1", source_.get(), true);
    AddColumns(*DBGridEh1, {{"ID_SVC_MATERIALS_COMB", "Код", 60},
                            {"CodeMaterial", "Код", 80},
                            {"NameMaterial", "Материал", 250},
                            {"NameEdism", "Ед.Измерения", 100},
                            {"PRICE_MATERIALS", "Цена за ед.", 80}});
    // Enter only reports the choice through OnPick; the window stays open, so the user can pick
    // several combinations before closing it.
    DBGridEh1->OnKeyUp = [this](vcl::TObject*, int& key, vcl::TShiftState) {
        if (key == vcl::VK_RETURN && OnPick) OnPick();
    };
    OnKeyDown = [this](vcl::TObject*, int& key, vcl::TShiftState) {
        if (key == vcl::VK_ESCAPE) {
            SetModalResult(vcl::mrCancel);
            Close();
        }
    };
}

Tfrb_SerchCombMater::~Tfrb_SerchCombMater() {
    Destroying();
}

// Needs RemoteServer set beforehand. A second call on the same picker does nothing, but OpenPicker
// creates a new picker each time, so the catalogue is read again at each opening.
void Tfrb_SerchCombMater::LoadCombinations() {
    if (clCombs->Active()) return;
    clEdism->Close();
    clEdism->SetRemoteServer(RemoteServer);
    clEdism->SetProviderName("dsclEdism");
    clEdism->SetCommandText("SELECT * FROM AA_D_EDISMLIST");
    clEdism->Open();
    clCombs->SetRemoteServer(RemoteServer);
    clCombs->SetProviderName("dsclSpisokMaterialsCOMB");
    clCombs->SetCommandText(" SELECT * FROM VV_MATERIALS_COMB");
    // the fields rebuilt from their definitions, with the unit's name looked up
    clCombs->FieldDefs().Clear();
    // This opening serves only to get the field definitions from the server. They are copied
    // before Close, because fields can be created only on a closed set, and the opening after that
    // brings the rows with the lookup in place.
    clCombs->Open();
    const auto defs = clCombs->FieldDefs().Items();
    clCombs->Close();
    for (const auto& d : defs)
        clCombs->CreateField(d.Name, d.DataType, d.Size);
    // For each combination, ID_EDISM is looked up in ID_E of clEdism and N_EDISM is shown:
    // ID_EDISM 5 shows the name of the unit whose ID_E is 5. clEdism must therefore stay open as
    // long as clCombs is in use.
    auto& name = clCombs->CreateField("NameEdism", data::TFieldType::ftString, 100, data::TFieldKind::fkLookup);
    name.KeyFields = "ID_EDISM";
    name.LookupKeyFields = "ID_E";
    name.LookupResultField = "N_EDISM";
    name.SetLookupDataSet(clEdism);
    clCombs->Open();
    clCombs->AddIndex("ind1", "NameMaterial");
    clCombs->AddIndex("ind2", "CodeMaterial");
    // The list is ordered by material name; ind2, by code, is created but not selected here.
    clCombs->SetIndexName("ind1");
    clCombs->First();
}

// ---- the window of a service's materials

Tfrb_listMatInService::Tfrb_listMatInService(vcl::TComponent* owner)
    : vcl::TForm(owner), list_(std::make_unique<data::TClientDataSet>("clListMatInService")),
      source_(std::make_unique<data::TDataSource>(list_.get())),
      ownServer_(std::make_unique<remote::TDCOMConnection>()), remoteServer_(ownServer_.get()),
      worker_(std::make_unique<common::TmySQL_Work>(nullptr)) {
    SetName("frb_listMatInService");
    SetCaption("Перечень материалов, применяемых в услуге");
    clListMatInService = list_.get();
    DBGridEh1 = MakeGrid(*this, "DBGridEh1", source_.get(), false);
    // The part of a title before the bar is a heading shared by neighbouring columns, so the code
    // and the name stand under one "Материал".
    AddColumns(*DBGridEh1, {{"ID_SVC_MATERIAL_COMB", "Материал|Код", 60},
                            {"NameMaterial", "Материал|Наименование", 250},
                            {"MaterialConsumptionRate", "Расход по норме", 80},
                            {"NameEdism", "Ед. измерения", 80},
                            {"PRICE_MATERIALS", "Цена за ед.", 80},
                            {"ITOGO", "Стоимость", 80}});
    DBGridEh1->SetFooterRowCount(1);
    for (int i = 0; i < DBGridEh1->ColumnCount(); ++i) {
        auto& column = DBGridEh1->Columns(i);
        // Only the consumption norm can be typed in; the other columns come from the server, from
        // the picker or from CalcFields.
        column.SetReadOnly(column.FieldName() != "MaterialConsumptionRate");
        if (column.FieldName() == "NameMaterial") {
            column.SetFooterValueType(vcl::fvtStaticText);
            column.SetFooterValue("Общая стоимость материалов");
        } else if (column.FieldName() == "ITOGO") {
            column.SetFooterValueType(vcl::fvtSum);
        }
    }
    clListMatInService->OnCalcFields = [this](data::TDataSet&) { CalcFields(); };
    // A new row is filled from the picker, not by typing, so an insert in the grid opens it at
    // once. Inserts during a reload are ignored.
    clListMatInService->AfterInsert = [this](data::TDataSet&) {
        if (!reloading_) OpenPicker();
    };
    clListMatInService->AfterPost = [this](data::TDataSet&) { ApplyAfterPost(); };
    DBGridEh1->OnKeyUp = [this](vcl::TObject*, int& key, vcl::TShiftState) {
        // Only in browse state: while a cell is being edited, Delete belongs to the text in it and
        // must not remove the row.
        if (key == vcl::VK_DELETE && clListMatInService->State() == data::TDataSetState::dsBrowse) DeleteCurrent();
    };
    OnCloseQuery = [this](vcl::TObject*, bool& canClose) { canClose = CanCloseWindow(); };
}

Tfrb_listMatInService::~Tfrb_listMatInService() {
    // The handlers capture this, so they come off before the teardown; a data set event raised
    // during it would otherwise run in a window already partly destroyed.
    clListMatInService->AfterPost = nullptr;
    clListMatInService->AfterInsert = nullptr;
    clListMatInService->OnCalcFields = nullptr;
    Destroying();
    remoteServer_ = nullptr;
}

// Null brings back the window's own connection, so remoteServer_ stays usable. The worker gets the
// same server, so that loading and recalculating do not go to different ones.
void Tfrb_listMatInService::SetRemoteServer(remote::TCustomRemoteServer* server) {
    remoteServer_ = server ? server : ownServer_.get();
    worker_->SetRemoteServer(remoteServer_);
}

// Cost is price times norm, with null counted as 0: a price of 12.5 and a norm of 2 give 25, and a
// missing norm gives 0. During the first opening ITOGO does not exist yet, and the method returns
// without doing anything.
void Tfrb_listMatInService::CalcFields() {
    auto* itogo = clListMatInService->FindField("ITOGO");
    if (!itogo) return;
    const auto& price = clListMatInService->FieldByName("PRICE_MATERIALS");
    const auto& rate = clListMatInService->FieldByName("MaterialConsumptionRate");
    itogo->SetAsFloat((price.IsNull() ? 0 : price.AsFloat()) * (rate.IsNull() ? 0 : rate.AsFloat()));
}

// Reads the materials of IdService again from the server; the clinic is determined there by
// dbo.getClinicID. Unposted input is lost, so callers post or undo first.
void Tfrb_listMatInService::LoadMaterials() {
    // While this is set, AfterInsert opens no picker and AfterPost saves nothing. The reload may
    // itself be running inside AfterPost.
    reloading_ = true;
    clListMatInService->Close();
    worker_->SetRemoteServer(remoteServer_);
    const std::string batch = TmySQL_Work::Lines(
        {"declare @idglobal_Clinic uniqueidentifier;", "declare @id_svc_services int;",
         "set @idglobal_Clinic=dbo.getClinicID();", "set @id_svc_services=" + std::to_string(IdService) + ";",
         "exec dbo.prsys_administr_services_SeeListCombMaterials @idglobal_Clinic,@id_svc_services"});
    // ITOGO is missing only until the fields have been created, so the first load sends the batch
    // twice and later ones once. If the first opening fails, no fields are created and the next
    // load tries again.
    if (!clListMatInService->FindField("ITOGO")) {
        // the first opening gives the field definitions; the calculated column joins them
        worker_->OpenQuery(batch, "dsfcfwwdf", *clListMatInService);
        if (clListMatInService->Active()) {
            const auto defs = clListMatInService->FieldDefs().Items();
            clListMatInService->Close();
            for (const auto& d : defs)
                clListMatInService->CreateField(d.Name, d.DataType, d.Size);
            clListMatInService->CreateField("ITOGO", data::TFieldType::ftFloat, 0, data::TFieldKind::fkCalculated);
            // a typed norm changes the cost at once, before the row is posted
            if (auto* rate = clListMatInService->FindField("MaterialConsumptionRate"))
                rate->OnChange = [this](data::TField&) { CalcFields(); };
        }
    }
    worker_->OpenQuery(batch, "dsfcfwwdf", *clListMatInService);
    reloading_ = false;
}

// The stored procedure recalculates the price of the service on the server. A failure is shown but
// not passed on, so the change of materials already saved stays.
void Tfrb_listMatInService::RecalcServicePrice() {
    data::TClientDataSet ds;
    ds.SetRemoteServer(remoteServer_);
    ds.SetProviderName("dsclExe");
    ds.SetCommandText("EXECUTE RECALC_PRICE_SERVICE " + std::to_string(IdService));
    try {
        ds.Execute();
    } catch (const rtl::Exception&) {
        vcl::MessageDlg("Хранимая процедура не выполнена!", vcl::mtError, vcl::mbOK);
    }
}

// Saves each posted row at once, whether it comes from a typed norm or from the picker. The price
// is recalculated only after a successful save, since the procedure works on what the database
// holds.
void Tfrb_listMatInService::ApplyAfterPost() {
    if (reloading_) return;
    // With -1 the number of errors is not limited, so ApplyUpdates goes through all changes and
    // returns how many failed; 0 means that all were saved.
    if (clListMatInService->ApplyUpdates(-1) == 0) {
        LoadMaterials();
        RecalcServicePrice();
    } else {
        // The refused change would otherwise stay in the change log and be sent again with the
        // next save.
        clListMatInService->UndoLastChange(true);
        LoadMaterials();
    }
    Changed = true;
}

void Tfrb_listMatInService::DeleteCurrent() {
    if (!clListMatInService->Active() || clListMatInService->IsEmpty()) return;
    // Removes the row only from the client's copy and notes it in the change log. The database is
    // not touched until ApplyUpdates, so both a No and a refused delete can be taken back with
    // UndoLastChange.
    clListMatInService->Delete();
    if (vcl::MessageDlg("Вы точно удаляете? Восстановление не возможно!", vcl::mtWarning, vcl::mbYesNo) ==
        vcl::mrYes) {
        if (clListMatInService->ApplyUpdates(-1) > 0) {
            vcl::MessageDlg("Данная запись используется в документах!!!", vcl::mtInformation, vcl::mbOK);
            clListMatInService->UndoLastChange(true);
        }
    } else {
        clListMatInService->UndoLastChange(true);
    }
    Changed = true;
    LoadMaterials();
    RecalcServicePrice();
}

// Runs from AfterInsert, with the new row still unposted. It stays in the call until the picker is
// closed, while each Enter in the picker goes through PickerKeyUp.
void Tfrb_listMatInService::OpenPicker() {
    if (picker_) return; // open already: Enter adds one more row
    Tfrb_SerchCombMater picker(nullptr);
    picker.SetName("mkSerchCombMater");
    picker.RemoteServer = remoteServer_;
    // Set before the window is shown: PickerKeyUp reads the choice through it, and the Append
    // there fires AfterInsert again, which must find it set so as not to open a second picker.
    picker_ = &picker;
    picker.OnPick = [this] { PickerKeyUp(); };
    picker.LoadCombinations();
    // A ShowPicker handler takes the place of the modal window. It must return only when picking
    // is over, because the picker is a local object that ends with this method.
    if (ShowPicker)
        ShowPicker(picker);
    else
        picker.ShowModal();
    picker_ = nullptr;
    // Closing without a choice leaves the row that opened the picker empty and unposted; it is
    // cancelled. After a choice the row has been posted and the list is no longer inserting.
    if (clListMatInService->State() == data::TDataSetState::dsInsert) clListMatInService->Cancel();
}

// Puts the chosen combination into the list and posts it, which through ApplyAfterPost saves it,
// reloads the list and recalculates the price.
void Tfrb_listMatInService::PickerKeyUp() {
    if (!picker_ || !picker_->clCombs->Active() || picker_->clCombs->IsEmpty()) return;
    const int comb = picker_->clCombs->FieldByName("ID_SVC_MATERIALS_COMB").AsInteger();
    // The first Enter fills the row whose insert opened the picker. Its Post and the reload end
    // the insert state, so the second and later ones each append a row of their own.
    if (clListMatInService->State() != data::TDataSetState::dsInsert) clListMatInService->Append();
    clListMatInService->FieldByName("ID_SVC_MATERIAL_COMB").SetAsInteger(comb);
    clListMatInService->FieldByName("ID_SVC_SERVICES").SetAsInteger(IdService);
    // The norm starts at 1, so a material priced at 40 first costs 40; the user then corrects the
    // norm in the grid.
    clListMatInService->FieldByName("MaterialConsumptionRate").SetAsFloat(1);
    clListMatInService->Post();
}

// A row still being inserted keeps the window open. A changed norm is posted instead, so AfterPost
// sends it to the server before the window closes.
bool Tfrb_listMatInService::CanCloseWindow() {
    if (!clListMatInService->Active()) return true;
    if (clListMatInService->State() == data::TDataSetState::dsInsert) return false;
    if (Editing(*clListMatInService)) clListMatInService->Post();
    return true;
}

} // namespace steward
