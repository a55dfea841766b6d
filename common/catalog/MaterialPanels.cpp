// The barcodes, services, shelves, rests, month history and duplicates of the catalogue's current
// material.

#include "common/catalog/MaterialPanels.h"

#include "common/catalog/MaterialUnits.h"
#include "common/catalog/CatalogColumns.h"
#include "common/catalog/Tfr_SPRAV_MATERIALOV_NEW.h"
#include "common/foundation/Quietly.h"
#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "vcl/DBCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

namespace common {

namespace {

// A list that only shows: no edit buttons.
void ShowOnly(Tfr_listSystemModuls& list) {
    // The barcode list is the one list here that does not call this, as it overrides EditRecord.
    list.RzToolButton1->SetVisible(false);
    list.RzToolButton2->SetVisible(false);
    list.RzToolButton3->SetVisible(false);
    list.SetShowEditButtons(false);
}

// The catalogue's own component list serves as the cache: the first component of the wanted type
// is returned, and a new one is made when none is found. Each panel alias is a separate template
// instance, so the cast tells them apart; two panels over the same list type could not be told
// apart. The catalogue owns the new panel and frees it.
template <class Panel> Panel& PanelOf(Tfr_SPRAV_MATERIALOV_NEW& catalogue) {
    for (int i = 0; i < catalogue.ComponentCount(); ++i)
        if (auto* p = dynamic_cast<Panel*>(catalogue.Components(i))) return *p;
    auto* panel = new Panel(&catalogue);
    panel->SetParent(&catalogue);
    panel->list->RemoteServer = catalogue.Server();
    return *panel;
}

// Fill the list's public fields before this call, because the load builds its SQL from them. A
// reused panel would otherwise ask for the previous material again.
template <class Panel> void Show(Panel& panel, const std::string& caption) {
    panel.SetCaption(caption);
    panel.SetVisible(true);
    panel.BringToFront();
    panel.list->LoadData();
}

} // namespace

// ---- barcodes

Tmk_MaterialCodesList::Tmk_MaterialCodesList(vcl::TWinControl* owner)
    : Tfr_listSystemModuls(owner), units_(std::make_unique<data::TClientDataSet>()),
      unitsSource_(std::make_unique<data::TDataSource>(units_.get())) {
    SetName("mk_MaterialCodesList");
    LoadProviderName = "clListShtrihCodes";
    EditProviderName = "clEditShtrihCode";
    SetCatalogColumns(*DBGridEh1, {{"N_E", "Единица измерения", 80}, {"S_Code", "Штрих код", 120}});
    DBGridEh1->SetAutoFitColWidths(true);
    // The edit panel owns the editor, so Editor is a plain pointer that nothing here deletes.
    Editor = new Tfr_EditShtrihCode(rzEditPanel);
    Editor->SetParent(rzEditPanel);
    // The panel takes its size from the editor's designed size. This must come before alClient
    // below, after which the editor follows the panel instead.
    SetEditPanelSize(Editor->Width(), Editor->Height());
    rzEditPanel->SetLeft(20);
    rzEditPanel->SetTop(20);
    CenterEditPanel();
    Editor->SetAlign(vcl::alClient);
    // The box lists units_, which stays empty until LoadUnits runs. The user sees N_E while
    // id_edism is the value behind the choice.
    Editor->lcbEdism->SetListSource(unitsSource_.get());
    Editor->lcbEdism->SetKeyField("id_edism");
    Editor->lcbEdism->SetListField("N_E");
}

Tmk_MaterialCodesList::~Tmk_MaterialCodesList() {
    // units_ and unitsSource_ are destroyed before the base class takes down the edit panel with
    // the editor in it. Both links are cut while the objects on each side still exist.
    Editor->lcbEdism->SetListSource(nullptr);
    Editor->dsclMainData().SetDataSet(nullptr);
}

// The text is rebuilt on each load, so a changed ClinicId or MaterialId takes effect at the next
// one. ClinicId must hold a GUID by then: SQL Server cannot convert an empty text to
// uniqueidentifier, and the batch would fail.
void Tmk_MaterialCodesList::LoadData() {
    LoadSQL.Clear();
    LoadSQL.Add("declare @idglobal_Clinic uniqueidentifier;");
    LoadSQL.Add("declare @id_svc_materials int;");
    LoadSQL.Add("set @idglobal_Clinic='" + ClinicId + "';");
    LoadSQL.Add("set  @id_svc_materials=" + std::to_string(MaterialId) + ";");
    LoadSQL.Add("exec dbo.prsys_stock_ListShtrihCodesOfMaterials @idglobal_Clinic,@id_svc_materials;");
    Tfr_listSystemModuls::LoadData();
}

void Tmk_MaterialCodesList::LoadUnits() {
    SQLWork->SetRemoteServer(RemoteServer);
    // SQLWork is shared with editing and deleting, so old errors are dropped first and the count
    // below speaks for this query alone.
    SQLWork->Errors().Clear();
    // This procedure takes the material first and the clinic second, the reverse of the one in
    // LoadData. Arguments go by position, so the order must be kept.
    SQLWork->OpenQuery(TmySQL_Work::Lines({"declare @idglobal_Clinic uniqueidentifier;", "declare @id_svc_materials int;",
                                           "set @idglobal_Clinic='" + ClinicId + "';",
                                           "set @id_svc_materials=" + std::to_string(MaterialId) + ";",
                                           "exec dbo.prsys_stock_listEdismOfMaterial @id_svc_materials,@idglobal_Clinic;"}),
                       "dsfggfdvcfd", *units_);
    if (SQLWork->ErrorCount() > 0) SQLWork->ShowErrors();
}

// Readies the editor for one barcode before the base class opens it: the units are fetched first,
// so the unit box can show the record's unit, then the editor is bound to clEditData and the
// select is written for the key.
void Tmk_MaterialCodesList::PrepareEdit(const std::string& key) {
    LoadUnits();
    Editor->dsclMainData().SetDataSet(clEditData);
    EditSQL.Clear();
    EditSQL.Add("declare @idglobal_Clinic uniqueidentifier;");
    EditSQL.Add("declare @id_SCode uniqueidentifier;");
    EditSQL.Add("set @idglobal_Clinic='" + ClinicId + "'");
    EditSQL.Add("set @id_SCode='" + key + "'");
    EditSQL.Add("exec dbo.prsys_stock_sel_SCodeMaterials @idglobal_Clinic,@id_SCode;");
}

// Mode 1 adds, 2 edits and 3 deletes. Modes 2 and 3 do nothing without a current row, and a row
// with a null id_SCode counts as none.
void Tmk_MaterialCodesList::EditRecord(int mode) {
    TableName = "repl_SCodeMaterials";
    KeyFieldName = "id_SCode";
    SQLWork->SetRemoteServer(RemoteServer);
    data::TDataSet* ds = CurrentDataSet();
    const bool hasRow = ds && ds->Active() && !ds->IsEmpty() && !ds->FieldByName("id_SCode").IsNull();
    if (mode == 1 || (mode == 2 && hasRow)) {
        // For a new barcode the key is made before the select. No row has it yet, so the query
        // brings back the fields without a record, ready for the insert below.
        const std::string key = mode == 1 ? SQLWork->NewGUID() : ds->FieldByName("id_SCode").AsString();
        // EditSQL must be written before the base EditRecord runs.
        PrepareEdit(key);
        Tfr_listSystemModuls::EditRecord(mode);
        SQLWork->TableName = "repl_SCodeMaterials";
        SQLWork->SetDefaultDataSet(clEditData);
        // The record did not open, so there is nothing to put into insert or edit state.
        if (!clEditData->Active()) return;
        if (mode == 1) {
            clEditData->Insert();
            // The same key the select used, so the saved row is the one that select would find.
            // idCodeUni gets a second GUID of its own.
            clEditData->FieldByName("id_SCode").SetAsString(key);
            clEditData->FieldByName("idglobal_Clinic").SetAsString(ClinicId);
            clEditData->FieldByName("id_svc_materials").SetAsInteger(MaterialId);
            clEditData->FieldByName("idCodeUni").SetAsString(SQLWork->NewGUID());
        } else if (!clEditData->IsEmpty()) {
            // Skipped when the row has vanished from the server since the list was loaded, as the
            // select then returns nothing to edit.
            clEditData->Edit();
        }
    } else if (mode == 3 && hasRow) {
        // Any answer but Yes, closing the dialog included, leaves the barcode in place.
        if (vcl::MessageDlg("Вы хотите удалить связку со штрих кодом?", vcl::mtWarning, vcl::mbYes | vcl::mbNo) !=
            vcl::mrYes)
            return;
        SQLWork->Errors().Clear();
        SQLWork->ExecSQL(TmySQL_Work::Lines({"declare @idglobal_Clinic uniqueidentifier;", "declare @id_SCode uniqueidentifier;",
                                             "set @idglobal_Clinic='" + ClinicId + "'",
                                             "set @id_SCode='" + ds->FieldByName("id_SCode").AsString() + "'",
                                             "exec [dbo].[prsys_stock_del_SCodeMaterials] @idglobal_Clinic,@id_SCode;"}));
        if (SQLWork->ErrorCount() > 0) SQLWork->ShowErrors();
        // Runs after a failed delete too, so the list shows what the server really holds.
        RefreshData();
    }
}

// ---- services that use the material

TmkListServicesOfUseCurrentMaterial::TmkListServicesOfUseCurrentMaterial(vcl::TWinControl* owner)
    : Tfr_listSystemModuls(owner) {
    SetName("mkListServicesOfUseCurrentMaterial");
    LoadProviderName = "clServicesHaveMaterial";
    ShowOnly(*this);
    // Switched on apart from the edit buttons that ShowOnly hides: the list can be exported though
    // not edited.
    SetShowExportButton(true);
    SetCatalogColumns(*DBGridEh1, {{"CodeServicesFull", "Код услуги", 80},
                            {"NameServices", "Наименование услуги", 150},
                            {"NameGroup", "Наименование группы услуги", 150}});
}

// Asks for one material in one unit, so the caller must set UnitId as well as MaterialId; left at
// 0, they go to the server as 0.
void TmkListServicesOfUseCurrentMaterial::PrepareLoadSQL() {
    LoadSQL.Clear();
    LoadSQL.Add("declare @id_svc_materials int;");
    LoadSQL.Add("declare @id_edism int;");
    LoadSQL.Add("declare @idglobal_clinic uniqueidentifier;");
    LoadSQL.Add("set @id_svc_materials=" + std::to_string(MaterialId) + ";");
    LoadSQL.Add("set @id_edism=" + std::to_string(UnitId) + ";");
    LoadSQL.Add("set @idglobal_Clinic='" + ClinicId + "';");
    LoadSQL.Add("exec dbo.repl_pr_tab_services_have_material @idglobal_Clinic,@id_svc_materials,@id_edism;");
}

// ---- the shelf map

Tmk_MaterialStockStelPol::Tmk_MaterialStockStelPol(vcl::TWinControl* owner) : Tfr_listSystemModuls(owner) {
    SetName("mk_MaterialStockStelPol");
    LoadProviderName = "clStellMapOfMaterial";
    ShowOnly(*this);
    SetCatalogColumns(*DBGridEh1, {{"NameStock", "Склад", 120},
                                   {"PosNomber", "Стеллаж|Номер", 80},
                                   {"NameStell", "Стеллаж|Наименование", 80},
                                   {"nomber_shelf", "Полка|№", 80},
                                   {"NameShelf", "Полка|Название", 80}});
    // Columns keep the widths given above, 440 in all, instead of stretching to the grid.
    DBGridEh1->SetAutoFitColWidths(false);
}

// Here the material is known by its GUID, not by the integer key the other lists send.
// MaterialGuid must be filled before the load, and no unit takes part in the query.
void Tmk_MaterialStockStelPol::PrepareLoadSQL() {
    LoadSQL.Clear();
    LoadSQL.Add("declare @idglobal_Clinic uniqueidentifier;");
    LoadSQL.Add("declare @gl_id_svc_materials uniqueidentifier;");
    LoadSQL.Add("set @idglobal_Clinic='" + ClinicId + "';");
    LoadSQL.Add("set @gl_id_svc_materials='" + MaterialGuid + "';");
    LoadSQL.Add("exec dbo.prsys_StellMapOfMaterial @idglobal_Clinic, @gl_id_svc_materials;");
}

// ---- the month history

TmkMonthHistoryOfMaterial::TmkMonthHistoryOfMaterial(vcl::TWinControl* owner) : Tfr_listSystemModuls(owner) {
    SetName("mkMonthHistoryOfMaterial");
    LoadProviderName = "clMonthHistoryOfMaterial";
    ShowOnly(*this);
    // no title sorts: the months' texts would not sort by time
    SetCatalogColumns(*DBGridEh1,
                      {{"MonthYear", "Месяц год", 120},
                       {"CountFromSuppliers", "Приход|от поставщика|Количество", 120},
                       {"CountFromMoves", "Приход|от перемещений|Количество", 120}},
                      false);
    DBGridEh1->SetAutoFitColWidths(true);
}

// Amounts are asked for in a single unit, which is why the window's caption names the unit beside
// the material.
void TmkMonthHistoryOfMaterial::PrepareLoadSQL() {
    LoadSQL.Clear();
    LoadSQL.Add("declare @idglobal_Clinic uniqueidentifier;");
    LoadSQL.Add("declare @id_svc_materials int;");
    LoadSQL.Add("declare @id_edism int;");
    LoadSQL.Add("set @idglobal_Clinic='" + ClinicId + "';");
    LoadSQL.Add("set @id_svc_materials=" + std::to_string(MaterialId) + ";");
    LoadSQL.Add("set @id_edism=" + std::to_string(UnitId) + ";");
    LoadSQL.Add("exec dbo.prsys_stock_monthHistoryOfMaterial @idglobal_Clinic,@id_svc_materials,@id_edism;");
}

// ---- rests on stocks

Tmk_MaterialRestOnStocks::Tmk_MaterialRestOnStocks(vcl::TWinControl* owner) : Tfr_listSystemModuls(owner) {
    SetName("mk_MaterialRestOnStocks");
    LoadProviderName = "clRestOfMaterial";
    ShowOnly(*this);
    SetCatalogColumns(*DBGridEh1, {{"NameStock", "Склад", 180}, {"CMAX", "Количество", 80}});
    DBGridEh1->SetAutoFitColWidths(true);
}

void Tmk_MaterialRestOnStocks::PrepareLoadSQL() {
    LoadSQL.Clear();
    LoadSQL.Add("declare @idglobal_clinic uniqueidentifier;");
    LoadSQL.Add("declare @id_stock int;");
    LoadSQL.Add("declare @id_svc_materials int;");
    LoadSQL.Add("declare @id_edism int;");
    // The caller picks no stock, but the argument cannot be left out: it stands second in a call
    // by position, and without it the material would land in its place.
    LoadSQL.Add("set @id_stock=null;");
    LoadSQL.Add("set @idglobal_clinic='" + ClinicId + "';");
    LoadSQL.Add("set @id_svc_materials=" + std::to_string(MaterialId) + ";");
    LoadSQL.Add("set @id_edism=" + std::to_string(UnitId) + ";");
    LoadSQL.Add("exec [dbo].[prsys_stock_restOfMaterial] @idglobal_clinic,@id_stock,@id_svc_materials,@id_edism;");
}

// ---- duplicates by name

TmkMaterialsDoubles::TmkMaterialsDoubles(vcl::TWinControl* owner) : Tfr_listSystemModuls(owner) {
    SetName("mkMaterialsDoubles");
    LoadProviderName = "clMaterialsDoubles";
    ShowOnly(*this);
    SetCatalogColumns(*DBGridEh1, {{"NameMaterial", "Наименование материала", 300}, {"cnt", "Количество", 80}});
    // The handler holds this list's pointer; that works because the grid belongs to the list and
    // goes with it.
    DBGridEh1->OnDblClick = [this](vcl::TObject*) { TakeName(); };
}

// The clinic is the sole input, so the result does not depend on the catalogue's current row.
void TmkMaterialsDoubles::PrepareLoadSQL() {
    LoadSQL.Clear();
    LoadSQL.Add("declare @idglobal_Clinic uniqueidentifier;");
    LoadSQL.Add("set @idglobal_Clinic='" + ClinicId + "';");
    LoadSQL.Add("exec prsys_stock_materials_SeeDoublesByName @idglobal_Clinic;");
}

// Replaces whatever the find box holds. Nothing happens while FindBox is unset, the list is closed
// or empty, or the row's name is null.
void TmkMaterialsDoubles::TakeName() {
    common::Quietly([&] {
        data::TDataSet* ds = CurrentDataSet();
        if (FindBox && ds && ds->Active() && !ds->IsEmpty() && !ds->FieldByName("NameMaterial").IsNull())
            FindBox->SetText(ds->FieldByName("NameMaterial").AsString());
    });
}

// ---- the catalogue's commands

Tmkrt_ShtrihCodesPanel& BarcodesPanel(Tfr_SPRAV_MATERIALOV_NEW& catalogue) {
    // PanelOf is private to this source, so these four functions are how other code reaches a
    // panel. Calling one may create the panel, but neither shows nor loads it.
    return PanelOf<Tmkrt_ShtrihCodesPanel>(catalogue);
}
Tmkrt_MaterialStellMapPanel& ShelfMapPanel(Tfr_SPRAV_MATERIALOV_NEW& catalogue) {
    return PanelOf<Tmkrt_MaterialStellMapPanel>(catalogue);
}
Tmkrt_MaterialRestOnStocksPanel& RestsPanel(Tfr_SPRAV_MATERIALOV_NEW& catalogue) {
    return PanelOf<Tmkrt_MaterialRestOnStocksPanel>(catalogue);
}
Tmkrt_DoublesMaterialsPanel& DoublesPanel(Tfr_SPRAV_MATERIALOV_NEW& catalogue) {
    return PanelOf<Tmkrt_DoublesMaterialsPanel>(catalogue);
}

// The caption takes its name from the catalogue's current row while the list uses materialId, so
// pass the current row's key or the two will disagree.
void ShowMaterialBarcodes(Tfr_SPRAV_MATERIALOV_NEW& catalogue, int materialId) {
    Tmkrt_ShtrihCodesPanel& panel = BarcodesPanel(catalogue);
    // Set on every call, not just at creation, because the panel is reused and the catalogue's
    // server or clinic may have changed.
    panel.list->RemoteServer = catalogue.Server();
    panel.list->ClinicId = catalogue.ClinicId;
    panel.list->MaterialId = materialId;
    Show(panel, "Справочник штрих кодов - " + catalogue.CurrentMaterialName());
}

void ShowServicesOfMaterial(Tfr_SPRAV_MATERIALOV_NEW& catalogue) {
    // A local window that owns its list: both are gone on return, so each call builds and loads
    // afresh, unlike the kept panels.
    vcl::TForm window(&catalogue);
    window.SetPosition(vcl::poMainFormCenter);
    auto* list = new TmkListServicesOfUseCurrentMaterial(&window);
    list->RemoteServer = catalogue.Server();
    list->ClinicId = catalogue.ClinicId;
    list->MaterialId = catalogue.CurrentMaterialId();
    list->UnitId = catalogue.CurrentUnitId();
    // Loaded before ShowDialog, so the window opens with its rows in place.
    list->LoadData();
    list->SetCaption("Список услуг, в которые входит материал по нормам расхода");
    window.SetCaption("Список услуг, в которые входит материал по нормам расхода");
    catalogue.ShowDialog(window);
}

void ShowMonthHistoryOfMaterial(Tfr_SPRAV_MATERIALOV_NEW& catalogue) {
    vcl::TForm window(&catalogue);
    window.SetPosition(vcl::poMainFormCenter);
    window.SetCaption("История покупки/продажи помесячно - " + catalogue.CurrentMaterialName() + " " +
                      catalogue.CurrentUnitName());
    auto* list = new TmkMonthHistoryOfMaterial(&window);
    list->RemoteServer = catalogue.Server();
    list->ClinicId = catalogue.ClinicId;
    list->MaterialId = catalogue.CurrentMaterialId();
    list->UnitId = catalogue.CurrentUnitId();
    // Comes after the four fields above, which the query text is made from.
    list->LoadData();
    catalogue.ShowDialog(window);
}

void ShowMaterialShelfMap(Tfr_SPRAV_MATERIALOV_NEW& catalogue) {
    Tmkrt_MaterialStellMapPanel& panel = ShelfMapPanel(catalogue);
    panel.list->RemoteServer = catalogue.Server();
    panel.list->ClinicId = catalogue.ClinicId;
    panel.list->MaterialId = catalogue.CurrentMaterialId();
    // The field the shelf query is keyed by; without it a reused panel would still show the
    // previous material's shelves under the new caption.
    panel.list->MaterialGuid = catalogue.CurrentMaterialGuid();
    panel.list->UnitId = catalogue.CurrentUnitId();
    Show(panel, "Распределение согласно стеллажной карты " + catalogue.CurrentMaterialName());
}

void ShowMaterialRests(Tfr_SPRAV_MATERIALOV_NEW& catalogue) {
    Tmkrt_MaterialRestOnStocksPanel& panel = RestsPanel(catalogue);
    panel.list->RemoteServer = catalogue.Server();
    panel.list->ClinicId = catalogue.ClinicId;
    panel.list->MaterialId = catalogue.CurrentMaterialId();
    panel.list->UnitId = catalogue.CurrentUnitId();
    // Rests are counted in the row's unit, so the caption names it too.
    Show(panel, "Остатки на складах по : " + catalogue.CurrentMaterialName() + " " + catalogue.CurrentUnitName());
}

void ShowMaterialDoubles(Tfr_SPRAV_MATERIALOV_NEW& catalogue) {
    Tmkrt_DoublesMaterialsPanel& panel = DoublesPanel(catalogue);
    panel.list->RemoteServer = catalogue.Server();
    panel.list->ClinicId = catalogue.ClinicId;
    // Gives the double click its target; left null, TakeName would do nothing.
    panel.list->FindBox = catalogue.edFind;
    Show(panel, "Список дублей материалов по наименованию");
}

} // namespace common
