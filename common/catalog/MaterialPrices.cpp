// The links of a material with their prices, the price categories and the fixed prices.

#include "common/catalog/MaterialPrices.h"

#include "common/catalog/CatalogColumns.h"
#include "common/catalog/Tfr_SPRAV_MATERIALOV_NEW.h"
#include "common/foundation/Quietly.h"
#include "common/foundation/SpreadsheetImport.h"
#include "common/foundation/TmySQL_Work.h"

#include "com/ClassRegistry.h"
#include "com/Dispatch.h"
#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "rtl/DateTime.h"
#include "rtl/Exception.h"
#include "rtl/Strings.h"
#include "vcl/DBCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/FormFile.h"
#include "vcl/Grids.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"


namespace common {

namespace {

// A null list detaches the box from its list; the destructor of TMatEdismProperties relies on this
// through SetLists.
void Lookup(vcl::TcxDBLookupComboBox& box, data::TDataSource* list, const char* key, const char* shown) {
    box.SetListSource(list);
    box.SetKeyField(key);
    box.SetListField(shown);
}

// Turns the result of an automation call into an object for the next call in a chain. A value that
// holds no such object raises an exception here, so the chains in ReadFile never call through a
// null pointer.
com::DispatchPtr Obj(const rtl::Variant& v) {
    auto d = std::dynamic_pointer_cast<com::IDispatchObject>(v.AsDispatch());
    if (!d) throw rtl::EVariantError("Variant does not reference an automation object");
    return d;
}

} // namespace

// ---- fixed price cells

std::string CutBeforeRoubles(const std::string& cell) {
    // The search is for the exact lower-case text, and its first occurrence wins: "1 200,50 руб.
    // 00" becomes "1 200,50 " with the trailing blank, which PriceLiteral drops later. A cell that
    // starts with "руб" becomes empty and is then rejected there for having no digits.
    const std::size_t at = cell.find("руб");
    return at == std::string::npos ? cell : cell.substr(0, at);
}

// Builds the literal character by character, so a result can hold only one leading minus, digits
// and one point. SaveFixedPricesFromGrid depends on this, because it puts the result into its
// batch without quotes. Any new character accepted here would reach the SQL text as it is.
std::optional<std::string> PriceLiteral(const std::string& text) {
    std::string out;
    bool separator = false, digits = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Blanks are dropped wherever they stand, so "1 200" gives "1200". Only the space and the
        // tab count; a no-break space falls to the last branch and rejects the text.
        if (c == ' ' || c == '\t') continue;
        // The test is on the output, not on the position, so blanks before the minus do no harm: "
        // -5" gives "-5", while "5-" is rejected.
        if (c == '-' && out.empty()) {
            out += c;
        } else if ((c == ',' || c == '.') && !separator) {
            // Only one separator of either kind is accepted. "1200,50" gives "1200.50", but
            // "1.200,50" is rejected at its comma, because the point has already been taken as the
            // decimal one.
            separator = true;
            out += '.';
        } else if (c >= '0' && c <= '9') {
            digits = true;
            out += c;
        } else {
            return std::nullopt;
        }
    }
    // Catches the texts that pass the loop without being numbers: an empty cell, a lone "-" or a
    // lone ",".
    if (!digits) return std::nullopt;
    return out;
}

// ---- the link editor

Tfr_stockEditLinkPriceMaterial::Tfr_stockEditLinkPriceMaterial(vcl::TComponent* owner) : vcl::TFrame(owner) {
    // The controls come from the form file, so it has to be read before they are looked up. The
    // names below must match the names in that file.
    vcl::ReadFormFile(*this, "Tfr_stockEditLinkPriceMaterial.vfm");
    using vcl::FindAs;
    lcbEdism = FindAs<vcl::TcxDBLookupComboBox>(*this, "lcbEdism");
    edPrice = FindAs<vcl::TcxDBTextEdit>(*this, "edPrice");
    cbAuto = FindAs<vcl::TcxDBCheckBox>(*this, "cbAuto");
    edPcAdd = FindAs<vcl::TcxDBTextEdit>(*this, "edPcAdd");
    deBeg = FindAs<vcl::TcxDBDateEdit>(*this, "deBeg");
    deEnd = FindAs<vcl::TcxDBDateEdit>(*this, "deEnd");
    cbInet = FindAs<vcl::TcxDBCheckBox>(*this, "cbInet");
    lcbCategor = FindAs<vcl::TcxDBLookupComboBox>(*this, "lcbCategor");
    lcbTax = FindAs<vcl::TcxDBLookupComboBox>(*this, "lcbTax");
}

// All nine controls edit the same record, so they are always switched together. Null detaches
// them, which a host does before its data source goes away.
void Tfr_stockEditLinkPriceMaterial::SetDataSource(data::TDataSource* source) {
    lcbEdism->SetDataSource(source);
    edPrice->SetDataSource(source);
    cbAuto->SetDataSource(source);
    edPcAdd->SetDataSource(source);
    deBeg->SetDataSource(source);
    deEnd->SetDataSource(source);
    lcbCategor->SetDataSource(source);
    lcbTax->SetDataSource(source);
    cbInet->SetDataSource(source);
}

void Tfr_stockEditLinkPriceMaterial::SetCategoryAndTaxShown(bool shown) {
    // The two labels have no member pointers, so all four controls are found by name, each label
    // together with its box.
    for (const char* name : {"lbCategor", "lcbCategor", "lbTax", "lcbTax"})
        vcl::FindAs<vcl::TControl>(*this, name)->SetVisible(shown);
}

void Tfr_stockEditLinkPriceMaterial::SetLists(data::TDataSource* units, data::TDataSource* categories,
                                              data::TDataSource* taxes) {
    // For each box the first name is the key column and the second the column shown. Both must
    // exist in the list that the host opens for it.
    Lookup(*lcbEdism, units, "ID_E", "N_E");
    Lookup(*lcbCategor, categories, "idCategor", "NameCategor");
    Lookup(*lcbTax, taxes, "id_LIBFPTR_PARAM_TAX_TYPE", "text_LIBFPTR_PARAM_TAX_TYPE");
}

// ---- the links of a material

TMatEdismProperties::TMatEdismProperties(vcl::TWinControl* owner)
    : Tfr_listSystemModuls(owner), units_(std::make_unique<data::TClientDataSet>()),
      categories_(std::make_unique<data::TClientDataSet>()), taxes_(std::make_unique<data::TClientDataSet>()),
      unitsSource_(std::make_unique<data::TDataSource>(units_.get())),
      categoriesSource_(std::make_unique<data::TDataSource>(categories_.get())),
      taxesSource_(std::make_unique<data::TDataSource>(taxes_.get())),
      editSource_(std::make_unique<data::TDataSource>(clEditData)) {
    // The three list data sets and their sources exist by now but are still empty; LoadData fills
    // them later, once the window's fields have been set.
    SetName("MatEdismProperties");
    LoadProviderName = "clListCombsOfMaterial";
    EditProviderName = "clEditCombOfMaterial";
    SetCatalogColumns(*DBGridEh1, {{"N_E", "Ед.Измерения", 100},
                            {"NameCategor", "Категория цены", 150},
                            {"price_materials", "Цена", 80},
                            {"text_LIBFPTR_PARAM_TAX_TYPE", "НДС", 80},
                            {"isauto", "Наценка|Применять", 60},
                            {"pcadd", "Наценка|%", 60},
                            {"dtbeg", "Действия цены|Начало", 60},
                            {"dtend", "Действия цены|Конец", 60},
                            {"cnt_Services", "Применяется в услугах", 60},
                            {"Avtor", "Автор", 60},
                            {"DTLastChange", "Дата и время последнего изменения", 60}});
    // The panel owns the editor, so it is not deleted in this class.
    Editor = new Tfr_stockEditLinkPriceMaterial(rzEditPanel);
    Editor->SetParent(rzEditPanel);
    // The panel takes its size from the editor as read from the form file. This has to come before
    // the alignment below, after which the editor follows the panel instead.
    SetEditPanelSize(Editor->Width(), Editor->Height());
    Editor->SetAlign(vcl::alClient);
    // Binding to lists that are not yet open is enough, since LoadData opens these same data set
    // objects and does not replace them.
    Editor->SetLists(unitsSource_.get(), categoriesSource_.get(), taxesSource_.get());
    // unit, category and price are required
    CheckRequired = true;
    // Each entry names the field, the control that edits it and the class of that control as text.
    // The class name has to be changed together with the control's type.
    auto required = [this](const char* field, vcl::TControl* control, const char* cls) {
        TControlEditField* item = EditFields.Add();
        item->SetFieldName(field);
        item->SetControlClassName(cls);
        item->SetControl(control);
    };
    required("idCategor", Editor->lcbCategor, "TcxDBLookupComboBox");
    required("ID_EDISM", Editor->lcbEdism, "TcxDBLookupComboBox");
    required("PRICE_MATERIALS", Editor->edPrice, "TcxDBTextEdit");
}

TMatEdismProperties::~TMatEdismProperties() {
    // The data sources and lists are members and are destroyed right after this body, while the
    // editor belongs to the panel and can outlive them. Its controls have to let go of both first.
    Editor->SetDataSource(nullptr);
    Editor->SetLists(nullptr, nullptr, nullptr);
}

// Opens one lookup list. The errors are cleared first so that the count afterwards belongs to this
// query alone. A failure is shown and not raised, so LoadData goes on to the next list.
void TMatEdismProperties::OpenList(const std::string& batch, const std::string& name, data::TClientDataSet& list) {
    SQLWork->SetRemoteServer(RemoteServer);
    SQLWork->Errors().Clear();
    SQLWork->OpenQuery(batch, name, list);
    if (SQLWork->ErrorCount() > 0) SQLWork->ShowErrors();
}

// RemoteServer, ClinicId and MaterialId must be set before this call, because they go into the
// batches as they are at this moment. The links are loaded first, then the three lists for the
// editor's boxes.
void TMatEdismProperties::LoadData() {
    LoadSQL.Clear();
    LoadSQL.Add("declare @idglobal_Clinic uniqueidentifier;");
    LoadSQL.Add("declare @id_svc_materials int;");
    LoadSQL.Add("set @idglobal_Clinic='" + ClinicId + "';");
    // The id is an int, so its text needs no quotes. It is 0 until the host sets MaterialId.
    LoadSQL.Add("set @id_svc_materials=" + std::to_string(MaterialId) + ";");
    LoadSQL.Add("exec dbo.prsys_stoxk_mat_listCombsOfMaterials @idglobal_Clinic,@id_svc_materials;");
    Tfr_listSystemModuls::LoadData();
    // The units are narrowed to the clinic, while the batches for categories and tax types below
    // carry no clinic.
    OpenList(TmySQL_Work::Lines({"declare @idglobal_Clinic uniqueidentifier;",
                                 "set @idglobal_Clinic='" + ClinicId + "'",
                                 "select * from dbo.repl_AA_D_EDISMLIST where idglobal_clinic=@idglobal_Clinic"}),
             "clSpEdism", *units_);
    OpenList(TmySQL_Work::Lines({"select * from cfgmat_listCategors", "order by NameCategor "}), "clSpCategorPrices",
             *categories_);
    OpenList("exec dbo.prsys_admin_LIBFPTR_PARAM_TAX_TYPE;", "cldsclSpTax", *taxes_);
}

// Binds the editor and builds the query for exactly one link. With the key of an existing link it
// finds that row; with a newly made key it finds none and yields an empty set with the table's
// columns, ready for an insert.
void TMatEdismProperties::PrepareEdit(const std::string& key) {
    Editor->SetDataSource(editSource_.get());
    EditSQL.Clear();
    EditSQL.Add("declare @idglobal_Clinic uniqueidentifier;");
    EditSQL.Add("declare @gl_id_svc_materials_comb uniqueidentifier;");
    EditSQL.Add("set @idglobal_Clinic='" + ClinicId + "'");
    EditSQL.Add("set @gl_id_svc_materials_comb='" + key + "'");
    EditSQL.Add("select * from repl_svc_materials_comb");
    EditSQL.Add("where (gl_id_svc_materials_comb=@gl_id_svc_materials_comb) and (idglobal_clinic=@idglobal_clinic)");
}

void TMatEdismProperties::EditRecord(int mode) {
    SQLWork->SetRemoteServer(RemoteServer);
    // If the lookup does not succeed, the author stays 0 and the edit still goes on. Deleting
    // needs no author, so mode 3 skips the lookup.
    int author = 0;
    if (mode == 1 || mode == 2) common::Quietly([&] { author = SQLWork->GetDoctorIdByLoginLocal(Login); });
    auto focusPrice = [this] { common::Quietly([&] { Editor->edPrice->SetFocus(); }); };
    // Names the table and the data set that SQLWork is to work with. Both modes call it after the
    // base EditRecord and before the record is touched.
    auto bindWriter = [this] {
        SQLWork->TableName = "repl_SVC_MATERIALS_COMB";
        SQLWork->SetDefaultDataSet(clEditData);
    };
    if (mode == 1) {
        // The key is made on the client before the query, and the same value goes into the new row
        // below, so the row does not depend on the server for its id.
        const std::string key = SQLWork->NewGUID();
        PrepareEdit(key);
        Tfr_listSystemModuls::EditRecord(1);
        bindWriter();
        if (!clEditData->Active()) return;
        // The fields can be assigned only once the data set is in insert state. Clinic, material
        // and author come from the window, as the editor has no controls for them.
        clEditData->Insert();
        clEditData->FieldByName("gl_id_svc_materials_comb").SetAsString(key);
        clEditData->FieldByName("idglobal_Clinic").SetAsString(ClinicId);
        clEditData->FieldByName("id_svc_materials").SetAsInteger(MaterialId);
        clEditData->FieldByName("idAvtor").SetAsInteger(author);
        // The time is that of the local computer, not of the server.
        common::Quietly([&] { clEditData->FieldByName("DTLastChange").SetAsDateTime(rtl::Now()); });
        focusPrice();
    } else if (mode == 2) {
        data::TDataSet* ds = CurrentDataSet();
        // The order of the tests matters: the key field is asked for only when there is an open
        // list with a current row. Without a key there is nothing to select, so the call ends
        // before the panel opens.
        if (!ds || !ds->Active() || ds->IsEmpty() || ds->FieldByName("gl_id_svc_materials_comb").IsNull()) return;
        PrepareEdit(ds->FieldByName("gl_id_svc_materials_comb").AsString());
        Tfr_listSystemModuls::EditRecord(2);
        bindWriter();
        // The row may have been deleted since the list was loaded. Edit on an empty VCL data set
        // starts an insert, which would turn a change into a new link without its key.
        if (!clEditData->Active() || clEditData->IsEmpty()) return;
        clEditData->Edit();
        // A failure to set the author is shown to the user but does not stop the edit; the time of
        // change below is set on the same terms, without a message.
        try {
            clEditData->FieldByName("idAvtor").SetAsInteger(author);
        } catch (const rtl::Exception& e) {
            vcl::ShowMessage(e.Message());
        }
        common::Quietly([&] { clEditData->FieldByName("DTLastChange").SetAsDateTime(rtl::Now()); });
        // Enter only moves the focus to RzButton1, so this key press by itself writes nothing.
        // Escape closes the panel.
        Editor->edPrice->OnKeyUp = [this](vcl::TObject*, int& key, vcl::TShiftState) {
            if (key == vcl::VK_RETURN) common::Quietly([&] { RzButton1->SetFocus(); });
            else if (key == vcl::VK_ESCAPE) HideEditPanel();
        };
        focusPrice();
    } else if (mode == 3) {
        data::TDataSet* ds = CurrentDataSet();
        if (!ds || !ds->Active() || ds->IsEmpty() || ds->FieldByName("gl_id_svc_materials_comb").IsNull()) return;
        // The question comes before any SQL, so any answer but yes leaves the link and the list as
        // they are.
        if (vcl::MessageDlg("Вы хотите удалить связку?", vcl::mtWarning, vcl::mbYes | vcl::mbNo) != vcl::mrYes) return;
        SQLWork->ExecSQL(TmySQL_Work::Lines(
            {"declare @idglobal_Clinic uniqueidentifier;", "declare @gl_id_svc_materials_comb uniqueidentifier;",
             "set @idglobal_Clinic='" + ClinicId + "'",
             "set @gl_id_svc_materials_comb='" + ds->FieldByName("gl_id_svc_materials_comb").AsString() + "'",
             "exec dbo.prsys_stock_dell_svc_materials_comb @idglobal_Clinic, @gl_id_svc_materials_comb"}));
        RefreshData();
    }
}

// ---- price categories

Tfr_EditCategorPrice::Tfr_EditCategorPrice(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_EditCategorPrice.vfm");
    edName = vcl::FindAs<vcl::TcxDBTextEdit>(*this, "edName");
    cbSystem = vcl::FindAs<vcl::TcxDBCheckBox>(*this, "cbSystem");
}

void Tfr_EditCategorPrice::SetDataSource(data::TDataSource* source) {
    edName->SetDataSource(source);
    cbSystem->SetDataSource(source);
}

// The base class is constructed before the members, so clEditData can already be used for the data
// source here. Unlike the links' editor, which is bound on each edit, this one is bound once, at
// the end of the constructor.
TSpravKategorPrices::TSpravKategorPrices(vcl::TWinControl* owner)
    : Tfr_listSystemModuls(owner), editSource_(std::make_unique<data::TDataSource>(clEditData)) {
    SetName("SpravKategorPrices");
    LoadProviderName = "clListCategorPrices";
    EditProviderName = "clEditCategorPrice";
    TableName = "cfgmat_listCategors";
    KeyFieldName = "idCategor";
    SetCatalogColumns(*DBGridEh1, {{"NameCategor", "Наименование категории цены", 250}, {"isSystem", "Системная категория", 80}});
    Editor = new Tfr_EditCategorPrice(rzEditPanel);
    Editor->SetParent(rzEditPanel);
    SetEditPanelSize(Editor->Width(), Editor->Height());
    Editor->SetAlign(vcl::alClient);
    Editor->SetDataSource(editSource_.get());
}

// The data source is a member and goes before the panel that owns the editor, so the controls are
// detached first.
TSpravKategorPrices::~TSpravKategorPrices() { Editor->SetDataSource(nullptr); }

void TSpravKategorPrices::LoadData() {
    LoadSQL.Clear();
    LoadSQL.Add("select * from cfgmat_listCategors");
    LoadSQL.Add("order by NameCategor ");
    Tfr_listSystemModuls::LoadData();
}

// Modes 1 and 2 differ in where the key comes from: a new one that matches no row, or that of the
// current row. After that both take the same path through the query and the base class. Every
// other mode goes to the base class directly, with the table and key field set just below.
void TSpravKategorPrices::EditRecord(int mode) {
    TableName = "cfgmat_listCategors";
    KeyFieldName = "idCategor";
    auto prepare = [this](const std::string& key) {
        EditSQL.Clear();
        EditSQL.Add("select * from cfgmat_listCategors");
        EditSQL.Add("where idCategor='" + key + "'");
    };
    if (mode == 1 || mode == 2) {
        SQLWork->SetRemoteServer(RemoteServer);
        std::string key;
        if (mode == 1) {
            key = SQLWork->NewGUID();
        } else {
            data::TDataSet* ds = CurrentDataSet();
            // With no current category there is no key, so the call ends before the query is built
            // or the panel opened.
            if (!ds || !ds->Active() || ds->IsEmpty()) return;
            key = ds->FieldByName("idCategor").AsString();
        }
        prepare(key);
        Tfr_listSystemModuls::EditRecord(mode);
        SQLWork->TableName = "cfgmat_listCategors";
        SQLWork->SetDefaultDataSet(clEditData);
        // Only the key is filled in here; the name and the system flag are left to the user. If
        // the data set did not open, no row is started.
        if (mode == 1 && clEditData->Active()) {
            clEditData->Insert();
            clEditData->FieldByName("idCategor").SetAsString(key);
        }
    } else {
        Tfr_listSystemModuls::EditRecord(mode);
    }
}

// ---- fixed prices

TmkFixedMaterialPrices::TmkFixedMaterialPrices(vcl::TWinControl* owner) : Tfr_listSystemModuls(owner) {
    SetName("mkFixedMaterialPrices");
    LoadProviderName = "clSeeFixedPrices";
    OpenDialog = new vcl::TOpenDialog(this);
    // One Excel instance serves the window for its whole life and is closed in the destructor.
    // When it cannot be created the user is told, excel_ stays null and the window still opens:
    // the list and the deletions work without Excel, and ReadFile returns early.
    try {
        excel_ = com::CreateOleObject("Excel.Application");
    } catch (const rtl::Exception& e) {
        vcl::MessageDlg("У вас скорее всего не установлен Excel!\r\n" + e.Message(), vcl::mtWarning, vcl::mbOK);
    }
    RzToolButton1->SetVisible(false);
    RzToolButton2->SetVisible(false);
    RzToolButton3->SetVisible(false);
    // The action is moved into the click handler, which then owns it, so it outlives this
    // constructor. The button itself is owned by the frame.
    auto button = [this](const char* caption, std::function<void()> run) {
        auto* b = new vcl::TRzToolButton(this);
        b->SetParent(RzToolbar1);
        b->SetWidth(150);
        b->SetCaption(caption);
        b->OnClick = [run = std::move(run)](vcl::TObject*) { run(); };
        return b;
    };
    btnImport = button("Импорт файла из Excel", [this] { ImportFixedPricesFromExcel(); });
    // Shows the panel with whatever the grid holds now; the file is not read again.
    btnShow = button("Показать данные из файла", [this] { SetEditMode(true); });
    // Row 0 holds the titles and column 0 the row number; columns 1, 2 and 3 are material, unit
    // and price. ReadFile and SaveFixedPricesFromGrid both use these positions by number, so they
    // have to change together.
    sgFile = new vcl::TStringGrid(rzEditPanel);
    sgFile->SetParent(rzEditPanel);
    sgFile->SetAlign(vcl::alClient);
    sgFile->SetColCount(4);
    sgFile->SetRowCount(4);
    sgFile->SetFixedRows(1);
    // goEditing is not among the options, so the cells cannot be typed into: what gets saved is
    // what was read from the file.
    sgFile->SetOptions(vcl::goFixedVertLine | vcl::goFixedHorzLine | vcl::goVertLine | vcl::goHorzLine |
                       vcl::goRangeSelect | vcl::goRowSizing | vcl::goColSizing);
    sgFile->SetCells(0, 0, "№ п/п");
    sgFile->SetCells(1, 0, "Наименование материала");
    sgFile->SetCells(2, 0, "Единица измерения");
    sgFile->SetCells(3, 0, "Цена");
    sgFile->SetColWidths(0, 50);
    sgFile->SetColWidths(1, 200);
    // In this window the panel's button saves the whole grid, not a single record.
    RzButton1->OnClick = [this](vcl::TObject*) { SaveFixedPricesFromGrid(); };
    SetCatalogColumns(*DBGridEh1, {{"isHaveNameMaterial", "Материал| ", 25},
                            {"NameFixMaterial", "Материал|Наименование материала", 200},
                            {"isHaveNameEdism", "Ед.измерения| ", 25},
                            {"NameFixEdism", "Ед.измерения|Наименование", 80},
                            {"FixPrice", "Цена", 80},
                            {"dtput", "Дата внесения", 80}});
    auto* menu = new vcl::TPopupMenu(this);
    auto item = [this, menu](const char* caption, std::function<void()> run) {
        auto* it = new vcl::TMenuItem(this);
        it->SetCaption(caption);
        it->OnClick = [run = std::move(run)](vcl::TObject*) { run(); };
        menu->Items()->Add(it);
    };
    item("Удалить позицию", [this] { DeleteCurrent(); });
    item("Удалить все", [this] { DeleteAll(); });
    DBGridEh1->SetPopupMenu(menu);
}

TmkFixedMaterialPrices::~TmkFixedMaterialPrices() {
    // Excel runs as a process of its own and has to be told to quit. A failure is held back, since
    // an exception must not leave a destructor.
    if (excel_) common::Quietly([&] { excel_->Call("Quit"); });
}

void TmkFixedMaterialPrices::LoadData() {
    LoadSQL.Clear();
    LoadSQL.Add("declare @idglobal_Clinic uniqueidentifier;");
    // The clinic is taken from SQLWork, as this class has no field for it; OpenFixedPrices sets it
    // before the first load.
    LoadSQL.Add("set @idglobal_Clinic='" + SQLWork->ClinicId + "';");
    LoadSQL.Add("exec dbo.prsys_stock_mat_seeFixedPrices @idglobal_Clinic;");
    Tfr_listSystemModuls::LoadData();
}

void TmkFixedMaterialPrices::ImportFixedPricesFromExcel() {
    OpenDialog->SetTitle("Файл Excel со списком материалов с фиксированными ценами");
    // Cancelling, like choosing a file that does not exist, leaves the grid and the remembered
    // file name as they were.
    if (!OpenDialog->Execute()) return;
    if (!common::ImportFileExists(OpenDialog->FileName())) return;
    ReadFile(OpenDialog->FileName());
}

void TmkFixedMaterialPrices::ReadFile(const std::string& file) {
    // The name is kept before anything is opened, so FileName() gives the last file asked for,
    // even if it could not be read.
    fileName_ = file;
    if (!excel_) return;
    // A failure to open is passed over here because it comes to light at the next step: the
    // workbook is then not found by its name, and that is logged.
    common::Quietly([&] { Obj(excel_->Get("Workbooks"))->Call("Open", {file}); });
    try {
        std::shared_ptr<com::IDispatchObject> sheet;
        try {
            // Excel lists open workbooks by file name without the folder, hence the extraction.
            // Its collections count from 1, so this is the first worksheet.
            sheet = Obj(Obj(excel_->Get("Workbooks", {rtl::ExtractFileName(file)}))->Get("WorkSheets", {1}));
        } catch (const rtl::Exception& e) {
            AddLog(common::kImportSheetError + e.Message());
            // The progress panel is not yet visible at this point, so nothing has to be undone.
            return;
        }
        rzProgressPanel->SetVisible(true);
        rzPrgBar1->SetPosition(0);
        // The number of used rows serves as the number of the last row, which holds when the used
        // range starts at row 1.
        const int n = Obj(Obj(sheet->Get("UsedRange"))->Get("Rows"))->Get("Count").AsInteger();
        // The title row is counted in n, so sheet row r goes to grid row r - 1. With n = 4, sheet
        // rows 2 to 4 fill grid rows 1 to 3 below the titles.
        sgFile->SetRowCount(n);
        for (int r = 2; r <= n; ++r) {
            rzPrgBar1->SetPosition(n > 1 ? r * 100 / (n - 1) : 100);
            // Handles waiting messages between rows so that the progress bar is repainted. Other
            // handlers of the window may therefore run while the loop is still going.
            if (vcl::Application) vcl::Application->ProcessMessages();
            try {
                // Five places, so that the indexes 1 to 4 match Excel's column numbers; place 0
                // stays empty.
                std::string cells[5];
                for (int c = 1; c <= 4; ++c) {
                    const rtl::Variant v = Obj(sheet->Get("Cells", {r, c}))->Get("Value");
                    // Blank cells arrive as empty or null values and are turned into an empty text
                    // without a conversion.
                    cells[c] = v.IsEmpty() || v.IsNull() ? std::string() : v.AsString();
                }
                const int row = r - 1;
                // The row number is counted here; the one in the sheet's first column is read but
                // not used.
                sgFile->SetCells(0, row, std::to_string(row));
                sgFile->SetCells(1, row, cells[2]);
                sgFile->SetCells(2, row, cells[3]);
                try {
                    sgFile->SetCells(3, row, CutBeforeRoubles(cells[4]));
                } catch (const rtl::Exception& e) {
                    AddLog(e.Message());
                }
                // These are only notices: the row stays in the grid and can still be saved. The
                // number logged is that of the grid row, one less than in the sheet. A missing
                // unit is reported only when the name is present.
                if (cells[2].empty()) AddLog("Пустое наименование в строке " + std::to_string(row));
                else if (cells[3].empty())
                    AddLog("Не указана Ед. измерения в строке " + std::to_string(row) + " -> " + cells[3]);
            } catch (const rtl::Exception&) {
                // the rest of this row is skipped
            }
        }
    } catch (const rtl::Exception& e) {
        AddLog(e.Message());
    }
    // Reached after a full read as well as after a logged failure, so the progress panel does not
    // stay open and the user sees the rows read so far.
    rzProgressPanel->SetVisible(false);
    SetEditMode(true);
}

void TmkFixedMaterialPrices::SaveFixedPricesFromGrid() {
    SQLWork->SetRemoteServer(RemoteServer);
    // Starts at 1 because row 0 holds the titles.
    for (int r = 1; r < sgFile->RowCount(); ++r) {
        const std::optional<std::string> price = PriceLiteral(sgFile->Cells(3, r));
        if (!price) {
            // the cell goes into the batch only as a number
            AddLog("Цена не является числом в строке " + std::to_string(r) + " -> " + sgFile->Cells(3, r));
            continue;
        }
        // Errors are cleared for each row, so those shown belong to this row. The loop then goes
        // on, and since each row is a batch of its own, rows saved earlier stay saved.
        SQLWork->Errors().Clear();
        // The names are texts from the file and go in through QuotedN; the price is already a bare
        // literal, so "1 200,50" arrives as set @FixPrice=1200.50. Names longer than 250 or 50
        // characters are cut by the server when assigned to these variables.
        SQLWork->ExecSQL(TmySQL_Work::Lines({"declare @NameFixMaterial nvarchar(250);", "declare @NameFixEdism nvarchar(50);",
                                             "declare @FixPrice money;",
                                             "set @NameFixMaterial=" + TmySQL_Work::QuotedN(sgFile->Cells(1, r)) + ";",
                                             "set @NameFixEdism=" + TmySQL_Work::QuotedN(sgFile->Cells(2, r)) + ";",
                                             "set @FixPrice=" + *price + ";",
                                             "exec dbo.prsys_stock_materials_FixPricesAdd @NameFixMaterial,@NameFixEdism,@FixPrice;"}));
        if (SQLWork->ErrorCount() > 0) SQLWork->ShowErrors();
    }
    HideEditPanel();
    RefreshData();
}

// Common end of both deletions. The list is reloaded even after an error, so that it shows what
// the server really holds.
void TmkFixedMaterialPrices::RunAndRefresh(const std::string& batch) {
    SQLWork->SetRemoteServer(RemoteServer);
    SQLWork->Errors().Clear();
    SQLWork->ExecSQL(batch);
    if (SQLWork->ErrorCount() > 0) SQLWork->ShowErrors();
    RefreshData();
}

void TmkFixedMaterialPrices::DeleteCurrent() {
    data::TDataSet* ds = CurrentDataSet();
    // The key is read only from an open list with a current row; otherwise nothing is sent and the
    // list is not reloaded.
    if (!ds || !ds->Active() || ds->IsEmpty() || ds->FieldByName("idfixed").IsNull()) return;
    RunAndRefresh(TmySQL_Work::Lines({"declare @idfixed uniqueidentifier;",
                                      "set @idfixed='" + ds->FieldByName("idfixed").AsString() + "'",
                                      "exec dbo.prsys_cl_tab_dellItem_repl_aa_fixed_materials @idfixed;"}));
}

void TmkFixedMaterialPrices::DeleteAll() {
    if (vcl::MessageDlg("Вы собираетесь очистить весь фикcированный список, верно?", vcl::mtWarning,
                        vcl::mbYes | vcl::mbNo) != vcl::mrYes)
        return;
    // Neither a clinic nor a key is passed, so what gets deleted is decided by the procedure
    // alone.
    RunAndRefresh("exec dbo.prsys_cl_tab_dellAllItem_repl_aa_fixed_materials ;");
}

// ---- the catalogue's windows

void OpenUnitsAndPrices(Tfr_SPRAV_MATERIALOV_NEW& catalogue, int materialId) {
    // The window lives on the stack and owns the frame created below, which is freed with it when
    // this function returns. The frame must not be deleted separately.
    vcl::TForm window(&catalogue);
    window.SetCaption(catalogue.CurrentMaterialName());
    window.SetPosition(vcl::poMainFormCenter);
    auto* links = new TMatEdismProperties(&window);
    // These fields have to be set before LoadData, which writes the clinic and the material into
    // its batches and uses the server for the lists. Login is needed only later, to find the
    // author when a link is edited.
    links->RemoteServer = catalogue.Server();
    links->Login = catalogue.Login;
    links->ClinicId = catalogue.ClinicId;
    links->MaterialId = materialId;
    links->LoadData();
    catalogue.ShowDialog(window);
}

void OpenPriceCategories(Tfr_SPRAV_MATERIALOV_NEW& catalogue) {
    vcl::TForm window(&catalogue);
    window.SetCaption("Настройка категории цен");
    window.SetPosition(vcl::poMainFormCenter);
    auto* categories = new TSpravKategorPrices(&window);
    // Only the server is passed on, because the categories are loaded and edited without clinic or
    // user.
    categories->RemoteServer = catalogue.Server();
    categories->LoadData();
    catalogue.ShowDialog(window);
}

void OpenFixedPrices(Tfr_SPRAV_MATERIALOV_NEW& catalogue) {
    vcl::TForm window(&catalogue);
    window.SetCaption("Список фиксированных цен");
    window.SetPosition(vcl::poMainFormCenter);
    auto* prices = new TmkFixedMaterialPrices(&window);
    prices->RemoteServer = catalogue.Server();
    // Has to come before LoadData, which takes the clinic for its batch from SQLWork.
    prices->SQLWork->ClinicId = catalogue.ClinicId;
    prices->LoadData();
    catalogue.ShowDialog(window);
}

} // namespace common
