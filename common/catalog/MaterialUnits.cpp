// The links of a material as the older catalogue edits them, the barcode edit area and the shelf choice.

#include "common/catalog/MaterialUnits.h"

#include "common/catalog/MaterialPrices.h"
#include "common/catalog/Tfr_MaterialsVariant.h"
#include "common/catalog/Tfr_SPRAV_MATERIALOV_NEW.h"
#include "common/documents/ProvidedQuery.h"
#include "common/foundation/Quietly.h"
#include "common/foundation/TmySQL_Work.h"
#include "common/rights/Tfr_histmatprice.h"
#include "common/schedule/PlacedControls.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "rtl/Strings.h"
#include "vcl/DBCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/FormFile.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

namespace common {

namespace {

// Edits the unit-of-measure links of one material, with their prices and dates, and builds two
// small frames of lookup controls. The grid lists the links from one dataset, while BeginNew and
// BeginEdit load a second one with just the row being edited; Save and Cancel finish that row,
// reload the list and hide the edit panel. While the panel is shown the grid and toolbar are
// disabled, and editing_ tells Escape what to do. The server and MaterialId must be set before
// LoadData.
vcl::TRzLabel* Label(vcl::TWinControl& parent, const char* text, int left, int top) {
    auto* l = PlaceControl<vcl::TRzLabel>(parent, "", left, top, 110, 17);
    l->SetCaption(text);
    return l;
}

vcl::TCustomForm* OwnerForm(vcl::TComponent* owner) { return dynamic_cast<vcl::TCustomForm*>(owner); }

// True while the record is open for insert or edit, which is when Post and Cancel have something
// to act on. A dataset that has not been opened counts as unchanged.
bool Changing(const data::TClientDataSet& ds) {
    return ds.Active() &&
           (ds.State() == data::TDataSetState::dsInsert || ds.State() == data::TDataSetState::dsEdit);
}

} // namespace

// ---- the links of a material

Tfr_MatEdismPropertes::Tfr_MatEdismPropertes(vcl::TComponent* owner)
    : vcl::TFrame(owner), work_(std::make_unique<TmySQL_Work>(nullptr)), name_(std::make_unique<data::TClientDataSet>()),
      units_(std::make_unique<data::TClientDataSet>()), links_(std::make_unique<data::TClientDataSet>()),
      row_(std::make_unique<data::TClientDataSet>()), unitsSource_(std::make_unique<data::TDataSource>(units_.get())),
      linksSource_(std::make_unique<data::TDataSource>(links_.get())),
      rowSource_(std::make_unique<data::TDataSource>(row_.get())) {
    // The form file is read first: the controls that FindAs looks up by name below are created
    // nowhere else in this constructor.
    vcl::ReadFormFile(*this, "Tfr_MatEdismPropertes.vfm");
    ShowDialog = [](vcl::TForm& form) { return form.ShowModal(); };
    if (vcl::TCustomForm* form = OwnerForm(owner)) {
        form->SetWidth(Width() + 20);
        form->SetHeight(Height() + 30);
        form->SetBorderStyle(vcl::bsToolWindow);
        form->SetPosition(vcl::poMainFormCenter);
        // With key preview the form sees keys before the focused control does, so Escape reaches
        // WindowKeyUp from whichever editor has the focus.
        form->SetKeyPreview(true);
        form->OnKeyUp = [this](vcl::TObject*, int& key, vcl::TShiftState) { WindowKeyUp(key); };
    }
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    SetAlign(vcl::alClient);

    using vcl::FindAs;
    Toolbar = FindAs<vcl::TRzToolbar>(*this, "Toolbar");
    btnNew = FindAs<vcl::TRzToolButton>(*this, "btnNew");
    btnEdit = FindAs<vcl::TRzToolButton>(*this, "btnEdit");
    btnDelete = FindAs<vcl::TRzToolButton>(*this, "btnDelete");
    btnHistory = FindAs<vcl::TRzToolButton>(*this, "btnHistory");
    EditPanel = FindAs<vcl::TRzPanel>(*this, "EditPanel");
    lbMode = FindAs<vcl::TRzLabel>(*this, "lbMode");
    btnSave = FindAs<vcl::TRzButton>(*this, "btnSave");
    btnCancel = FindAs<vcl::TRzButton>(*this, "btnCancel");
    Grid = FindAs<vcl::TDBGridEh>(*this, "Grid");
    btnNew->OnClick = [this](vcl::TObject*) { BeginNew(); };
    btnEdit->OnClick = [this](vcl::TObject*) { BeginEdit(); };
    btnDelete->OnClick = [this](vcl::TObject*) { DeleteLink(); };
    btnHistory->OnClick = [this](vcl::TObject*) { ShowPriceHistory(); };
    btnSave->OnClick = [this](vcl::TObject*) { Save(); };
    btnCancel->OnClick = [this](vcl::TObject*) { Cancel(); };

    // the link editor of the price list, without its price category and tax rows
    Editor = new Tfr_stockEditLinkPriceMaterial(this);
    Editor->SetParent(FindAs<vcl::TPanel>(*this, "pnLinkEditor"));
    Editor->SetAlign(vcl::alClient);
    Editor->SetCategoryAndTaxShown(false);
    Editor->cbInet->SetCaption("включить в интернет-магазин");
    // These pointers are the embedded editor's own controls, not copies. Binding them or setting
    // their handlers here acts directly on Editor.
    lcbEdism = Editor->lcbEdism;
    edPrice = Editor->edPrice;
    cbAuto = Editor->cbAuto;
    edPcAdd = Editor->edPcAdd;
    deBeg = Editor->deBeg;
    deEnd = Editor->deEnd;
    cbInet = Editor->cbInet;
    // ID_E and N_E are the column names that the units query in LoadData returns; its alias
    // "N_EDISM AS N_E" must stay in step with the list field.
    lcbEdism->SetListSource(unitsSource_.get());
    lcbEdism->SetKeyField("ID_E");
    lcbEdism->SetListField("N_E");
    // The editors work on row_, not on the grid's links_, so an unfinished edit does not show in
    // the list.
    BindEditors(rowSource_.get());
    // Enter moves through the editors; in the end date it saves
    const std::vector<vcl::TWinControl*> order{lcbEdism, edPrice, cbAuto, edPcAdd, deBeg, deEnd};
    // Each handler holds the pointer to its successor, so the local vector may go away. For i=0
    // next is edPrice; for i=5 the test 6 < 6 fails, next is null and Enter in deEnd clicks the
    // save button. cbInet is bound to the row but is not part of this chain.
    for (std::size_t i = 0; i < order.size(); ++i) {
        vcl::TWinControl* next = i + 1 < order.size() ? order[i + 1] : nullptr;
        order[i]->OnKeyUp = [this, next](vcl::TObject*, int& key, vcl::TShiftState) {
            if (key != vcl::VK_RETURN) return;
            if (next) Quietly([&] { next->SetFocus(); });
            else btnSave->Click();
        };
    }

    Grid->SetDataSource(linksSource_.get());
    Grid->OnKeyUp = [this](vcl::TObject*, int& key, vcl::TShiftState) {
        if (key == vcl::VK_INSERT) BeginNew();
        else if (key == vcl::VK_F2 || key == vcl::VK_RETURN) BeginEdit();
        else if (key == vcl::VK_DELETE) DeleteLink();
    };
}

Tfr_MatEdismPropertes::~Tfr_MatEdismPropertes() {
    // The sources and datasets are members and are destroyed before the base class releases the
    // controls, so the grid, the editors and the unit list are detached first.
    Grid->SetDataSource(nullptr);
    BindEditors(nullptr);
    lcbEdism->SetListSource(nullptr);
    Destroying();
    server_ = nullptr;
}

// Binds the seven editors in one place, for the constructor with the row's source and for the
// destructor with null. A new editor of the row belongs here so that it is detached as well.
void Tfr_MatEdismPropertes::BindEditors(data::TDataSource* source) {
    lcbEdism->SetDataSource(source);
    edPrice->SetDataSource(source);
    cbAuto->SetDataSource(source);
    edPcAdd->SetDataSource(source);
    deBeg->SetDataSource(source);
    deEnd->SetDataSource(source);
    cbInet->SetDataSource(source);
}

void Tfr_MatEdismPropertes::SetServer(remote::TCustomRemoteServer* server) {
    server_ = server;
    work_->SetRemoteServer(server);
}

void Tfr_MatEdismPropertes::Open(data::TClientDataSet& ds, const std::string& name, const std::string& batch) {
    work_->SetRemoteServer(server_);
    OpenProvided(*work_, ds, name, batch);
}

// The clinic is asked for once and then kept in ClinicId; a value set there beforehand is used as
// it is. While the answer stays empty, the next call asks again.
std::string Tfr_MatEdismPropertes::Clinic() {
    if (ClinicId.empty()) Quietly([&] { ClinicId = work_->GetClinicID(); });
    return ClinicId;
}

void Tfr_MatEdismPropertes::LoadData() {
    const std::string key = std::to_string(MaterialId);
    Open(*name_, "clMatInfoSee",
         TmySQL_Work::Lines({"SELECT ID_SVC_MATERIALS, NameMAterial FROM SVC_MATERIALS", "WHERE ID_SVC_MATERIALS=" + key}));
    // The host form takes the material's name as its title; if no such material is found the title
    // is left alone.
    if (vcl::TCustomForm* form = OwnerForm(Owner()))
        if (!name_->IsEmpty()) form->SetCaption(name_->FieldByName("NameMAterial").AsString());
    Open(*units_, "clListELIS", "select ID_E, N_EDISM AS N_E from dbo.AA_D_EDISMLIST ORDER BY N_E");
    LoadLinks();
}

// The left join keeps links whose unit is missing from the list, with an empty N_E. The key is
// renamed here: links_ has ID_SVC_MATERIALS_COMB, while the table and row_ have
// ID_SVC_MATERIAL_COMB, so field names cannot be swapped between the two datasets.
void Tfr_MatEdismPropertes::LoadLinks() {
    Open(*links_, "clListSvMatEdism",
         TmySQL_Work::Lines({"SELECT   A1.N_EDISM AS N_E, A2.PRICE_MATERIALS, A2.DTBEG, A2.DTEND, A2.isauto, ",
                             "A2.pcadd,A2.ID_SVC_MATERIAL_COMB AS ID_SVC_MATERIALS_COMB, A2.isinet FROM dbo.SVC_MATERIAL_COMB A2 ",
                             "LEFT JOIN dbo.AA_D_EDISMLIST A1 ON A1.ID_E=A2.ID_EDISM ",
                             "WHERE ID_SVC_MATERIALS=" + std::to_string(MaterialId)}));
}

// Disabling the grid and the toolbar keeps the current link from being changed, and a second edit
// or a deletion from being started, while a row is being edited.
void Tfr_MatEdismPropertes::ShowEditPanel() {
    EditPanel->SetVisible(true);
    Grid->SetEnabled(false);
    Toolbar->SetEnabled(false);
    editing_ = true;
}

// The grid is enabled before it gets the focus, because a disabled control cannot take it.
void Tfr_MatEdismPropertes::HideEditPanel() {
    EditPanel->SetVisible(false);
    Grid->SetEnabled(true);
    Toolbar->SetEnabled(true);
    Quietly([&] { Grid->SetFocus(); });
    editing_ = false;
}

// Mode 1 prepares a new link, any other value loads the link current in the grid. Both branches
// leave row_ in an insert or edit state, which Changing tests in Save and Cancel.
void Tfr_MatEdismPropertes::OpenEditRow(int mode) {
    if (mode == 1) {
        // an empty result: the new row is appended to nothing else of the table
        Open(*row_, "clEdDataWTHG", TmySQL_Work::Lines({"SELECT * FROM dbo.SVC_MATERIAL_COMB ", "WHERE 1=0"}));
        // the link table's integer key is not made by the database
        data::TClientDataSet key;
        // MAX over an empty table yields one row holding null, which ISNULL makes 0, so the first
        // key is 1. With 41 as the highest key the next one is 42.
        work_->OpenQuery("select ISNULL(MAX(ID_SVC_MATERIAL_COMB), 0) + 1 AS id from dbo.SVC_MATERIAL_COMB",
                         "clNextMatComb", key);
        const int next = key.Active() && !key.IsEmpty() ? key.FieldByName("id").AsInteger() : 1;
        const std::string guid = work_->NewGUID();
        row_->Append();
        row_->FieldByName("ID_SVC_MATERIAL_COMB").SetAsInteger(next);
        row_->FieldByName("ID_SVC_MATERIALS").SetAsInteger(MaterialId);
        row_->FieldByName("gl_id_svc_materials_comb").SetAsString(guid);
        row_->FieldByName("idglobal_Clinic").SetAsString(Clinic());
    } else {
        // The key comes from the grid's current row, so links_ must not be empty; BeginEdit checks
        // that before calling.
        const std::string key = links_->FieldByName("ID_SVC_MATERIALS_COMB").AsString();
        Open(*row_, "clEdDataWTHG",
             TmySQL_Work::Lines({"SELECT * FROM dbo.SVC_MATERIAL_COMB ", "WHERE ID_SVC_MATERIAL_COMB=" + key}));
        row_->Edit();
    }
}

void Tfr_MatEdismPropertes::BeginNew() {
    lbMode->SetCaption("Новое значение");
    ShowEditPanel();
    OpenEditRow(1);
    // The unit can be chosen for a new link only; BeginEdit locks it, so an existing link keeps
    // its unit.
    lcbEdism->SetEnabled(true);
    Quietly([&] { lcbEdism->SetFocus(); });
}

void Tfr_MatEdismPropertes::BeginEdit() {
    // Without a current link there is nothing to load, so the panel stays hidden.
    if (!links_->Active() || links_->IsEmpty()) return;
    lbMode->SetCaption("Редактирование");
    ShowEditPanel();
    OpenEditRow(2);
    lcbEdism->SetEnabled(false);
    Quietly([&] { edPrice->SetFocus(); });
}

void Tfr_MatEdismPropertes::Save() {
    if (Changing(*row_)) {
        // A new link needs a unit. Returning before Post leaves the panel open and the entered
        // values in place, so the user can add the unit and save again. Existing links skip the
        // check because their unit is locked.
        if (row_->State() == data::TDataSetState::dsInsert && row_->FieldByName("ID_EDISM").IsNull()) {
            vcl::MessageDlg("Не указана единица измерения!", vcl::mtWarning, vcl::mbOK);
            return;
        }
        row_->Post();
        // No errors are tolerated, so a result above 0 means that the server refused the row; its
        // pending change is then dropped. The reload below shows what the table really holds.
        if (row_->ApplyUpdates(0) > 0) row_->CancelUpdates();
    }
    LoadLinks();
    HideEditPanel();
}

void Tfr_MatEdismPropertes::Cancel() {
    // Cancel ends the open insert or edit, and CancelUpdates then drops changes already posted but
    // not applied. For a new link the appended row disappears, and nothing has been sent to the
    // server.
    if (Changing(*row_)) row_->Cancel();
    Quietly([&] { row_->CancelUpdates(); });
    LoadLinks();
    HideEditPanel();
}

void Tfr_MatEdismPropertes::DeleteLink() {
    if (!links_->Active() || links_->IsEmpty()) return;
    if (vcl::MessageDlg("Вы действительно хотите удалить связку?", vcl::mtWarning, vcl::mbYesNo) != vcl::mrYes) return;
    work_->SetRemoteServer(server_);
    // The link is removed by a direct command on its own key, not through links_, so the list has
    // to be reloaded afterwards to drop the row.
    ExecProvided(*work_, "cldelimsapis",
                 "DELETE FROM SVC_MATERIAL_COMB WHERE ID_SVC_MATERIAL_COMB=" +
                     std::to_string(links_->FieldByName("ID_SVC_MATERIALS_COMB").AsInteger()));
    LoadLinks();
}

void Tfr_MatEdismPropertes::ShowPriceHistory() {
    vcl::TForm window(this);
    window.SetCaption("История изменения цены ");
    auto* history = new Tfr_histmatprice(&window, THistPriceBuild::Steward);
    history->SetRemoteServer(server_);
    // The history belongs to the link current in the grid; it and the clinic are set before
    // LoadData runs.
    Quietly([&] { history->CombId = links_->FieldByName("ID_SVC_MATERIALS_COMB").AsString(); });
    history->Clinic = Clinic(); // the price history is per clinic
    history->LoadData();
    ShowDialog(window);
}

void Tfr_MatEdismPropertes::CloseWindow(int result) {
    if (vcl::TCustomForm* form = OwnerForm(Owner())) form->SetModalResult(result);
}

// Escape works in two steps: during an edit it clicks the cancel button and the window stays open,
// and the next one closes the window with mrOk.
void Tfr_MatEdismPropertes::WindowKeyUp(int key) {
    if (key != vcl::VK_ESCAPE) return;
    if (editing_) btnCancel->Click();
    else CloseWindow(vcl::mrOk);
}

// ---- the barcode edit area

Tfr_EditShtrihCode::Tfr_EditShtrihCode(vcl::TComponent* owner)
    : vcl::TFrame(owner), main_(std::make_unique<data::TDataSource>()) {
    // main_ is created without a dataset, and both editors are bound to it. Attaching one dataset
    // with the fields id_edism and S_Code therefore serves both editors at once.
    SetName("fr_EditShtrihCode");
    SetBounds(0, 0, 380, 80);
    Label(*this, "Единица измерения", 10, 12);
    lcbEdism = PlaceControl<vcl::TcxDBLookupComboBox>(*this, "lcbEdism", 130, 10, 230, 21);
    lcbEdism->SetDataField("id_edism");
    lcbEdism->SetDataSource(main_.get());
    Label(*this, "Штрих-код", 10, 42);
    edCode = PlaceControl<vcl::TcxDBTextEdit>(*this, "edCode", 130, 40, 230, 21);
    edCode->SetDataField("S_Code");
    edCode->SetDataSource(main_.get());
}

Tfr_EditShtrihCode::~Tfr_EditShtrihCode() {
    // The constructor sets no list source, but one may have been attached since, so it is detached
    // along with the data sources.
    lcbEdism->SetDataSource(nullptr);
    lcbEdism->SetListSource(nullptr);
    edCode->SetDataSource(nullptr);
}

// ---- the shelf choice

Tfr_FormTagStockStelShelf::Tfr_FormTagStockStelShelf(vcl::TComponent* owner) : vcl::TFrame(owner) {
    SetName("fr_FormTagStockStelShelf");
    SetBounds(0, 0, 360, 150);
    // A form of whatever class is resized here, to 380 by 180 for this 360 by 150 frame; an owner
    // that is not a form keeps its size.
    if (vcl::TCustomForm* form = OwnerForm(owner)) {
        form->SetWidth(Width() + 20);
        form->SetHeight(Height() + 30);
    }
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    SetAlign(vcl::alClient);
    Label(*this, "Склад", 10, 12);
    lcbStock = PlaceControl<vcl::TcxDBLookupComboBox>(*this, "lcbStock", 100, 10, 240, 21);
    Label(*this, "Стеллаж", 10, 40);
    lcbStell = PlaceControl<vcl::TcxDBLookupComboBox>(*this, "lcbStell", 100, 38, 240, 21);
    Label(*this, "Полка", 10, 68);
    lcbShelf = PlaceControl<vcl::TcxDBLookupComboBox>(*this, "lcbShelf", 100, 66, 240, 21);
    // Both button handlers hold their own copy of this helper. The modal result it sets is what
    // ShowShelfAssignment returns: mrOk or mrCancel.
    auto close = [this](vcl::TModalResult result) {
        if (vcl::TCustomForm* form = OwnerForm(Owner())) form->SetModalResult(result);
    };
    btnOk = PlaceControl<vcl::TRzButton>(*this, "btnOk", 100, 104, 100, 25);
    btnOk->SetCaption("ОК");
    btnOk->OnClick = [close](vcl::TObject*) { close(vcl::mrOk); };
    btnCancel = PlaceControl<vcl::TRzButton>(*this, "btnCancel", 210, 104, 100, 25);
    btnCancel->SetCaption("Отмена");
    btnCancel->OnClick = [close](vcl::TObject*) { close(vcl::mrCancel); };
}

// The window owns the frame and both end when the dialog returns. Loading happens before showing,
// so the title with the material's name and the grid are ready when the window appears.
void OpenMaterialUnits(Tfr_MaterialsVariant& catalogue, int materialId) {
    vcl::TForm window(&catalogue);
    auto* units = new Tfr_MatEdismPropertes(&window);
    units->SetServer(catalogue.Server());
    units->MaterialId = materialId;
    units->LoadData();
    catalogue.ShowDialog(window);
}

int ShowShelfAssignment(Tfr_SPRAV_MATERIALOV_NEW& catalogue) {
    vcl::TForm window(&catalogue);
    window.SetCaption("Установка связки для выбранных материалов \"Склад - Стеллаж - Полка\"");
    window.SetPosition(vcl::poMainFormCenter);
    // The result of new is not kept because the frame registers with the window as its owner, and
    // the window destroys it.
    new Tfr_FormTagStockStelShelf(&window);
    return catalogue.ShowDialog(window);
}

} // namespace common
