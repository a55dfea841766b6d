// Drug requirements and the drug module's test panel.

#include "modules/clientcards/documents/DrugRequirements.h"

#include "common/foundation/Quietly.h"
#include "common/foundation/Tfr_mkCustomForm.h"
#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "rtl/DateTime.h"
#include "vcl/Clipbrd.h"
#include "vcl/DBCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/Menus.h"
#include "vcl/VendorClasses.h"

namespace clientcards {

using common::TmySQL_Work;

namespace {

// A GUID value of a batch: quoted, NULL when empty.
std::string GuidLiteral(const std::string& value) {
    // The result already carries its quotes, so callers append it to "set @x=" directly. An empty
    // id becomes the bare word NULL, which a uniqueidentifier variable accepts where an empty
    // string would not convert.
    return value.empty() ? "NULL" : TmySQL_Work::Quoted(value);
}

// Reads a field of the current row as text. A closed or empty dataset, an absent field and a null
// value all come back as an empty string, so callers test only empty() to learn that there is no
// usable row.
std::string KeyOf(const data::TClientDataSet& ds, const char* field) {
    if (!ds.Active() || ds.IsEmpty()) return {};
    const data::TField* f = ds.FindField(field);
    return f && !f->IsNull() ? f->AsString() : std::string();
}

// The specification is built once, on the first call, and shared by every line panel. Its editor
// list holds one entry, the drug form lookup, and MaterialEditor and SetMaterialField both reach
// that entry by index 0.
const TDrugBookSpec& DetailSpec() {
    static const TDrugBookSpec spec{TDrugBook::MaterialDosageForms, "drg_req_details", "id_req_detail", "", {}, 450,
                                    250, {}, "count_materials", "Количество:", 10, 40, 80,
                                    {{"Препарат:", 10, 10, 300, "id_link_material_dosage_form", 0,
                                      "id_link_material_dosage_form", "name_material"}},
                                    -1, ""};
    return spec;
}

void AddColumn(vcl::TDBGridEh& grid, const char* field, const char* title, int width, bool fixed) {
    auto& column = grid.AddColumn(field);
    column.SetTitleCaption(title);
    column.SetWidth(width);
    column.SetTitleButton(true);
    // A fixed column is taken out of the width fitting and keeps the width given here; the others
    // may be stretched or shrunk to fill the grid.
    column.SetAutoFitColWidth(!fixed);
}

} // namespace

// ---- lines

Tdrg_edit_req_detail::Tdrg_edit_req_detail(vcl::TWinControl* owner) : Tdrg_edit_simple_data(owner) {
    BuildFrom(DetailSpec());
}

common::Tmks_DBLookUpEdit* Tdrg_edit_req_detail::MaterialEditor() const {
    // The cast is unchecked and relies on the first entry of DetailSpec producing a lookup editor.
    // Reordering the editors there means changing this index too, while at() throws if the list is
    // empty.
    return static_cast<common::Tmks_DBLookUpEdit*>(Editors().at(0));
}

// forms_ is declared before formsSource_ in the class, so the dataset exists when the source takes
// its pointer, and on destruction the source goes first. Swapping the two declarations would break
// both.
Tdrg_list_req_details::Tdrg_list_req_details(vcl::TWinControl* owner)
    : common::Tfr_listSystemModuls(owner), forms_(std::make_unique<data::TClientDataSet>()),
      formsSource_(std::make_unique<data::TDataSource>(forms_.get())) {
    SetName("drg_list_req_details");
    LoadProviderName = "clDrgReqLines";
    EditProviderName = "clDrgReqLine";
    editPanel_ = new Tdrg_edit_req_detail(rzEditPanel);
    editPanel_->SetParent(rzEditPanel);
    editPanel_->SetAlign(vcl::alClient);
    editPanel_->SetBevelInner(vcl::bvNone);
    editPanel_->SetBevelOuter(vcl::bvNone);
    editPanel_->ApplyBorders();
    SetEditPanelSize(450, 250);
    // Inside a constructor this virtual call resolves to the SetupGrid of this class, so the
    // columns below are added even if a derived class overrides it.
    SetupGrid();
}

Tdrg_list_req_details::~Tdrg_list_req_details() {
    Destroying();
}

void Tdrg_list_req_details::SetupGrid() {
    // Columns are added only to a grid that has none, so a repeated call does not double them; the
    // base setup runs every time, after the columns exist.
    if (DBGridEh1->ColumnCount() == 0) {
        AddColumn(*DBGridEh1, "name_material", "Наименование", 250, false);
        AddColumn(*DBGridEh1, "count_materials", "Количество", 80, false);
    }
    Tfr_listSystemModuls::SetupGrid();
}

// The batch is rebuilt from idReq_ on each call, so a new SetIdReq takes effect with the next
// load. With no requirement set, @id_req is passed as NULL.
void Tdrg_list_req_details::PrepareLoadSQL() {
    LoadSQL.Clear();
    LoadSQL.Add("declare @id_req uniqueidentifier;");
    LoadSQL.Add("set  @id_req=" + GuidLiteral(idReq_) + ";");
    LoadSQL.Add("exec [dbo].[prsys_drg_list_req_details] @id_req;");
}

// Mode 1 adds a line, 2 edits the current one, 3 hands over to the base class, and other values do
// nothing. The table and key field names are set before the branch because the deletion path needs
// them as well.
void Tdrg_list_req_details::EditRecord(int mode) {
    TableName = "drg_req_details";
    KeyFieldName = "id_req_detail";
    if (mode == 3) {
        Tfr_listSystemModuls::EditRecord(3);
        return;
    }
    if (mode != 1 && mode != 2) return;
    const std::string current = KeyOf(*clLoadData, "id_req_detail");
    if (mode == 2 && current.empty()) return;
    SQLWork->SetRemoteServer(RemoteServer);
    // The list of drug forms is read again for each add or edit, so the lookup offers what the
    // view holds at that moment.
    SQLWork->OpenQuery(TmySQL_Work::Lines({"select id_link_material_dosage_form, name_material from "
                                           "[dbo].[v_drg_material_dosage_form]",
                                           "order by name_material;"}),
                       "dscwdfg1", *forms_);
    SQLWork->ShowErrors();
    EditSQL.Clear();
    SQLWork->TableName = TableName;
    SQLWork->SetDefaultDataSet(clEditData);
    // For a new line the key is generated here, used in the select, and written into the appended
    // row further down. Both uses must take the same value; an edit takes the key of the current
    // row instead.
    const std::string key = mode == 1 ? SQLWork->NewGUID() : current;
    EditSQL.Add("declare @idkey uniqueidentifier;");
    EditSQL.Add("set @idkey=" + TmySQL_Work::Quoted(key) + ";");
    EditSQL.Add("exec [dbo].[pr_cl_tab_sel_drg_req_details] @idkey;");
    editPanel_->DataSource()->SetDataSet(clEditData);
    common::Tmks_DBLookUpEdit* material = editPanel_->MaterialEditor();
    // The lookup works with two datasets: it lists names from forms_, and stores the chosen
    // id_link_material_dosage_form in the row being edited through the panel's own data source.
    material->LookUp()->SetListSource(formsSource_.get());
    material->SetListFieldNames("name_material");
    material->SetKeyFieldNames("id_link_material_dosage_form");
    material->LookUp()->SetDataSource(editPanel_->DataSource());
    editPanel_->SetMaterialField("id_link_material_dosage_form");
    editPanel_->SetCountField("count_materials");
    Tfr_listSystemModuls::EditRecord(mode);
    // The base call comes first because the row can be appended or edited only in an open dataset;
    // if clEditData did not open, there is nothing to fill.
    if (!clEditData->Active()) return;
    if (mode == 1) {
        clEditData->Append();
        clEditData->FieldByName("id_req_detail").SetAsString(key);
        // This ties the new line to its requirement, so SetIdReq has to be called before a line is
        // added. BindEditRow of the requirements list does that.
        clEditData->FieldByName("id_req").SetAsString(idReq_);
    } else {
        clEditData->Edit();
    }
}

// ---- the requirement's edit panel

Tdrg_edit_req::Tdrg_edit_req(vcl::TWinControl* owner)
    : common::TmkS_CustomMasterDetailsPanel(owner), source_(std::make_unique<data::TDataSource>()) {
    CreateOwnParts();
}

Tdrg_edit_req::~Tdrg_edit_req() {
    // Called from a destructor, this runs the version of this class, while source_ is still alive;
    // source_ is released only after the body ends.
    FreeParts();
}

// MasterPanel and DetailPanel come from the base constructor, so this can run only after it. The
// date editor is bound to source_, which has no dataset until the requirements list assigns one.
void Tdrg_edit_req::CreateOwnParts() {
    dateEditor_ = new common::Tmks_DBDateTime(MasterPanel);
    dateEditor_->SetParent(MasterPanel);
    dateEditor_->SetShowUnit(false);
    dateEditor_->SetCaption("Дата требования");
    dateEditor_->SetEditWidth(120);
    dateEditor_->SetLayout(2);
    dateEditor_->Arrange();
    dateEditor_->SetLeft(10);
    dateEditor_->SetTop(10);
    dateEditor_->DateEdit()->SetDataSource(source_.get());
    lines_ = new Tdrg_list_req_details(DetailPanel);
    lines_->SetParent(DetailPanel);
    lines_->SetAlign(vcl::alClient);
}

void Tdrg_edit_req::FreeParts() {
    // Own controls go before the base parts, since they sit on the panels that the base call
    // frees. The pointers are nulled so that a second call finds nothing left to delete.
    delete lines_;
    lines_ = nullptr;
    if (dateEditor_) {
        // The editor is detached from the data source before it is deleted, so the source is not
        // left linked to a control that no longer exists.
        dateEditor_->DateEdit()->SetDataSource(nullptr);
        delete dateEditor_;
        dateEditor_ = nullptr;
    }
    // SizePanel serves as the sign that the base parts still exist; without this test a repeated
    // call would enter the base cleanup again.
    if (SizePanel) TmkS_CustomMasterDetailsPanel::FreeParts();
}

// Copies the panel's bevels as they are at the moment of the call, so it has to be called again
// after they change. It needs the date editor and therefore must not follow FreeParts.
void Tdrg_edit_req::ApplyBorders() {
    dateEditor_->SetBevelInner(BevelInner());
    dateEditor_->SetBevelOuter(BevelOuter());
}

// ---- requirements

Tdrg_list_reqs::Tdrg_list_reqs(vcl::TWinControl* owner) : common::Tfr_listSystemModuls(owner) {
    SetName("drg_list_reqs");
    LoadProviderName = "clDrgReqs";
    EditProviderName = "clDrgReq";
    GridMenu = new vcl::TPopupMenu(this);
    miMakeFix = new vcl::TMenuItem(this);
    miMakeFix->SetCaption("Сформировать требование");
    miMakeFix->SetTag(1);
    miMakeFix->OnClick = [this](vcl::TObject*) { MakeFix(); };
    miCopyId = new vcl::TMenuItem(this);
    miCopyId->SetCaption("Скопировать id требования в буфер");
    miCopyId->SetTag(2);
    miCopyId->OnClick = [this](vcl::TObject*) { CopyId(); };
    GridMenu->Items()->Add(miMakeFix);
    GridMenu->Items()->Add(miCopyId);
    DBGridEh1->SetPopupMenu(GridMenu);
    // The grid passes a draw state set, while CellParamsHook takes an unsigned value, hence the
    // cast in this adapter.
    DBGridEh1->OnGetCellParams = [this](vcl::TObject* s, vcl::TColumnEh* c, vcl::TFont& f, vcl::TColor& bg,
                                        vcl::TGridDrawState st) { CellParamsHook(s, c, f, bg, static_cast<unsigned>(st)); };
    editPanel_ = new Tdrg_edit_req(rzEditPanel);
    editPanel_->SetParent(rzEditPanel);
    editPanel_->SetAlign(vcl::alClient);
    editPanel_->SetMasterHeight(50);
    editPanel_->ApplyBorders();
    SetEditPanelSize(600, 400);
    // a new requirement saved is kept; cancelled or closed without lines it is deleted again
    RzButton1->OnClick = [this](vcl::TObject*) {
        // Forgetting the key before saving marks the requirement as one to keep: a later
        // CancelEdit finds createdKey_ empty and returns before its deletion step.
        createdKey_.clear();
        SaveEditData();
    };
    RzButton2->OnClick = [this](vcl::TObject*) { CancelEdit(); };
    imgCloseEdit->OnClick = [this](vcl::TObject*) { CancelEdit(); };
    SetupGrid();
}

Tdrg_list_reqs::~Tdrg_list_reqs() {
    Destroying();
}

void Tdrg_list_reqs::SetupGrid() {
    if (DBGridEh1->ColumnCount() == 0) {
        // This narrow column has a blank title and serves as the state marker; CellParamsHook
        // looks for it by the field name SGS1, so the two must be renamed together.
        AddColumn(*DBGridEh1, "SGS1", " ", 24, true);
        AddColumn(*DBGridEh1, "nomber_req", "Требование|Номер", 100, true);
        AddColumn(*DBGridEh1, "date_req", "Требование|Дата", 80, true);
        AddColumn(*DBGridEh1, "docum_code", "Документ", 80, false);
        AddColumn(*DBGridEh1, "count_details", "Кол-во позиций", 80, true);
    }
    Tfr_listSystemModuls::SetupGrid();
}

void Tdrg_list_reqs::PrepareLoadSQL() {
    LoadSQL.Clear();
    LoadSQL.Add("declare @isSeeAll bit;");
    LoadSQL.Add("declare @idglobal_clinic uniqueidentifier;");
    LoadSQL.Add("declare @idkart nvarchar(50);");
    // The flag is inverted on its way to the procedure: card-only on gives @isSeeAll=0, off gives
    // 1.
    LoadSQL.Add(onlyCard_ ? "set @isSeeAll=0;" : "set @isSeeAll=1;");
    LoadSQL.Add("set @idglobal_clinic=" + GuidLiteral(idGlobalClinic_) + ";");
    // The card number is text, not a GUID, so it is quoted as it stands, without the NULL
    // substitute used for an empty clinic id.
    LoadSQL.Add("set @idkart=" + TmySQL_Work::Quoted(idKart_) + ";");
    LoadSQL.Add("exec [dbo].[prsys_drg_list_requirements] @isSeeAll,@idglobal_clinic, @idkart;");
}

void Tdrg_list_reqs::CellParamsHook(vcl::TObject*, vcl::TColumnEh* column, vcl::TFont&, vcl::TColor& background,
                                    unsigned) {
    if (!column || column->FieldName() != "SGS1") return;
    common::Quietly([&] {
        const data::TField& state = clLoadData->FieldByName("id_state");
        // The background arrives with a colour already set. A null state, or one other than 0 and
        // 1, leaves that colour untouched.
        if (state.IsNull()) return;
        if (state.AsInteger() == 0)
            background = kOpenColor;
        else if (state.AsInteger() == 1)
            background = kFixedColor;
    });
}

std::string Tdrg_list_reqs::CurrentId() const {
    return KeyOf(*clLoadData, "id_req");
}

// Prepares an edit without opening any data: it sets the table, the key, the select batch and the
// bindings, and points the lines list at the same requirement. EditRecord must call it before the
// base method, which works from these settings.
void Tdrg_list_reqs::BindEditRow(const std::string& key) {
    EditSQL.Clear();
    TableName = "drg_requirements";
    KeyFieldName = "id_req";
    SQLWork->SetRemoteServer(RemoteServer);
    SQLWork->TableName = TableName;
    SQLWork->SetDefaultDataSet(clEditData);
    EditSQL.Add("declare @idkey uniqueidentifier;");
    EditSQL.Add("set @idkey=" + TmySQL_Work::Quoted(key) + ";");
    EditSQL.Add("exec [dbo].[pr_cl_tab_sel_drg_requirements] @idkey;");
    editPanel_->DataSource()->SetDataSet(clEditData);
    Tdrg_list_req_details& lines = *editPanel_->Lines();
    lines.RemoteServer = RemoteServer;
    // The lines list has a worker of its own, so the connection is given both to the list and to
    // that worker.
    lines.SQLWork->SetRemoteServer(RemoteServer);
    lines.SetIdReq(key);
    common::Quietly([&] {
        editPanel_->DateEditor()->DateEdit()->SetDataSource(editPanel_->DataSource());
        editPanel_->DateEditor()->SetDataField("date_req");
        editPanel_->DateEditor()->DateEdit()->SetDataField("date_req");
    });
}

// Mode 1 first creates the requirement in the database and then joins the path of mode 2; from
// BindEditRow on, both work with a stored row identified by key. Mode 3 binds the current row and
// leaves the deletion to the base class.
void Tdrg_list_reqs::EditRecord(int mode) {
    if (mode == 3) {
        if (CurrentId().empty()) return;
        BindEditRow(CurrentId());
        Tfr_listSystemModuls::EditRecord(3);
        return;
    }
    std::string key;
    if (mode == 1) {
        SQLWork->SetRemoteServer(RemoteServer);
        key = SQLWork->NewGUID();
        // In this format nn means minutes, because mm already stands for months. SQL Server reads
        // a date written without separators the same way under any language setting.
        const std::string now = rtl::FormatDateTime("yyyymmdd hh:nn:ss", rtl::Now());
        SQLWork->ExecSQL(TmySQL_Work::Lines(
            {"declare @id_req uniqueidentifier;", "declare @dt datetime;", "declare @gl_docum_code uniqueidentifier;",
             "declare @docum_code nvarchar(50);", "declare @idglobal_clinic uniqueidentifier;", "declare @iduser int;",
             "declare @idkart nvarchar(50);", "set @idglobal_clinic=" + GuidLiteral(idGlobalClinic_) + ";",
             "set @iduser=" + std::to_string(idUser_) + ";", "set @gl_docum_code=" + GuidLiteral(glDocumCode_) + ";",
             "set @docum_code=" + TmySQL_Work::Quoted(documCode_) + ";",
             "set @idkart=" + TmySQL_Work::Quoted(idKart_) + ";", "set @id_req=" + TmySQL_Work::Quoted(key) + ";",
             "set @dt=" + TmySQL_Work::Quoted(now) + ";",
             "exec prsys_drg_create_new_req @id_req, @dt, @idglobal_clinic, @iduser, @idkart, @docum_Code, "
             "@gl_docum_code;"}));
        // The outcome is taken before ShowErrors, so it does not depend on what displaying the
        // errors does to their count.
        const bool created = SQLWork->ErrorCount() == 0;
        SQLWork->ShowErrors();
        // On failure createdKey_ is not set, so a later cancel does not try to delete a
        // requirement that was not created.
        if (!created) return;
        createdKey_ = key;
    } else if (mode == 2) {
        key = CurrentId();
        if (key.empty()) return;
        // Editing an existing requirement clears any remembered key; otherwise cancelling this
        // edit could delete a requirement left over from an earlier one.
        createdKey_.clear();
    } else {
        return;
    }
    BindEditRow(key);
    // Mode 2 is passed even for a new requirement, because the procedure has already inserted its
    // row and inserting another here would duplicate it.
    Tfr_listSystemModuls::EditRecord(2);
    if (mode == 2 && clEditData->Active()) clEditData->Edit();
    Tdrg_list_req_details& lines = *editPanel_->Lines();
    lines.RemoteServer = RemoteServer;
    // The lines are loaded last, once BindEditRow has given the list its requirement id and
    // connection.
    lines.LoadData();
}

// Drops pending changes to the header, closes the edit, and then decides whether a requirement
// created by this edit stays. For an existing requirement createdKey_ is empty and the method ends
// after closing.
void Tdrg_list_reqs::CancelEdit() {
    const auto state = clEditData->State();
    if (state == data::TDataSetState::dsEdit || state == data::TDataSetState::dsInsert) clEditData->Cancel();
    SetEditMode(false);
    if (createdKey_.empty()) return;
    // The key is copied and the member cleared before any query, so a second cancel, from the
    // button or the close image, cannot repeat the deletion.
    const std::string key = createdKey_;
    createdKey_.clear();
    // a requirement started here and left without lines is not kept
    data::TClientDataSet count;
    // The count comes from the database, not from the lines grid, so only lines already saved
    // there keep the requirement. A local dataset takes the result and leaves the list and edit
    // datasets alone.
    SQLWork->OpenQuery("select count(*) from dbo.drg_req_details where id_req=" + TmySQL_Work::Quoted(key),
                       "clDrgReqCount", count);
    // Deletion needs a definite zero. With 2 lines the requirement stays, and a query that failed
    // or returned no row counts as "keep" too; only a count of 0 goes on to the delete procedure.
    if (!count.Active() || count.IsEmpty() || count.Fields()[0].AsInteger() != 0) {
        SQLWork->ShowErrors();
        RefreshData();
        return;
    }
    SQLWork->ExecSQL(TmySQL_Work::Lines({"declare @id_req uniqueidentifier;",
                                         "set @id_req=" + TmySQL_Work::Quoted(key),
                                         "exec [dbo].[pr_cl_tab_del_drg_requirements] @id_req;"}));
    SQLWork->ShowErrors();
    RefreshData();
}

void Tdrg_list_reqs::MakeFix() {
    // The id is read before the question is shown, so the requirement fixed is the one that was
    // current when the command was chosen.
    const std::string id = CurrentId();
    if (id.empty()) return;
    if (vcl::MessageDlg("Зафиксировать требование?", vcl::mtWarning, vcl::mbYesNo) != vcl::mrYes) return;
    SQLWork->SetRemoteServer(RemoteServer);
    SQLWork->ExecSQL(TmySQL_Work::Lines({"declare @id_req uniqueidentifier;",
                                         "set @id_req=" + TmySQL_Work::Quoted(id) + ";",
                                         "exec dbo.prsys_drg_requirements_make_fix @id_req;"}));
    SQLWork->ShowErrors();
    // The list is reloaded whether or not the procedure succeeded, so the state colours follow
    // what the database holds.
    RefreshData();
}

void Tdrg_list_reqs::CopyId() {
    const std::string id = CurrentId();
    // Without a current requirement the clipboard keeps its previous content.
    if (!id.empty()) vcl::Clipboard().SetAsText(id);
}

// ---- the requirements panel

Tdrg_panel_reqs::Tdrg_panel_reqs(vcl::TWinControl* owner) : Tdrg_panel_book(owner, "Список выданных требований") {
    work_ = new TmySQL_Work(this);
    reqs_ = new Tdrg_list_reqs(Form());
    SetList(reqs_);
    // The list itself starts with the card-only flag off, while this panel's own flag starts on;
    // this call brings the two into agreement.
    reqs_->SetOnlyCard(true);
}

Tdrg_panel_reqs::~Tdrg_panel_reqs() = default;

void Tdrg_panel_reqs::SetOnlyCard(bool on) {
    if (on != onlyCard_) onlyCard_ = on;
    // The value is handed to the list even when the panel's copy did not change. Like the other
    // setters here, this does not reload anything; the list uses the new value on its next load.
    common::Quietly([&] { reqs_->SetOnlyCard(on); });
}
// The clinic and the card play two parts in the list: they are parameters of its load batch and
// are also stored with each new requirement.
void Tdrg_panel_reqs::SetIdGlobalClinic(const std::string& clinic) {
    if (clinic != idGlobalClinic_) idGlobalClinic_ = clinic;
    common::Quietly([&] { reqs_->SetIdGlobalClinic(clinic); });
}
void Tdrg_panel_reqs::SetIdKart(const std::string& card) {
    if (card != idKart_) idKart_ = card;
    common::Quietly([&] { reqs_->SetIdKart(card); });
}
// Unlike the clinic and the card, the document codes and the user id do not affect loading; the
// list uses them only when it creates a requirement, so they must be set before mode 1.
void Tdrg_panel_reqs::SetGlDocumCode(const std::string& code) {
    if (code != glDocumCode_) glDocumCode_ = code;
    common::Quietly([&] { reqs_->SetGlDocumCode(code); });
}
void Tdrg_panel_reqs::SetDocumCode(const std::string& code) {
    if (code != documCode_) documCode_ = code;
    common::Quietly([&] { reqs_->SetDocumCode(code); });
}
void Tdrg_panel_reqs::SetIdUser(int idDoctor) {
    if (idDoctor != idUser_) idUser_ = idDoctor;
    common::Quietly([&] { reqs_->SetIdUser(idDoctor); });
}

// ---- the test panel

Tdrg_TestDrugPanel::Tdrg_TestDrugPanel(vcl::TWinControl* owner) : common::TmkS_CustomFormPanel(owner) {
    work_ = new TmySQL_Work(this);
    Menu = new vcl::TPopupMenu(this);
    struct Item {
        const char* caption;
        int width, height;
    };
    static const Item items[kChildren] = {{"Единицы измерения", 600, 350},
                                          {"Тара", 600, 350},
                                          {"Материалы", 600, 350},
                                          {"Дозировка - отношение ед.изм.", 600, 350},
                                          {"Варианты фасовки тары", 600, 350},
                                          {"Варианты дозировок", 600, 350},
                                          {"Препараты - дозировки - формы выпуска", 600, 350},
                                          {"Список требований клиента", 650, 500}};
    // The order has to match the first seven entries of items, because caption, size and book are
    // joined by the same index. The eighth entry has no book and gets the requirements panel.
    const TDrugBook books[] = {TDrugBook::Edism,       TDrugBook::Tara,           TDrugBook::Materials,
                               TDrugBook::DosageRatio, TDrugBook::LinkTara,       TDrugBook::DosageVariants,
                               TDrugBook::MaterialDosageForms};
    for (int i = 0; i < kChildren; ++i) {
        auto* item = new vcl::TMenuItem(this);
        item->SetCaption(items[i].caption);
        // Tags start at 1 and Child subtracts 1 again: "Тара" has index 1, gets tag 2, and
        // Child(2) returns children_[1].
        item->SetTag(i + 1);
        item->OnClick = [this](vcl::TObject* sender) { MenuClick(sender); };
        Menu->Items()->Add(item);
        Tdrg_panel_book* child = i < 7 ? new Tdrg_panel_book(this, books[i]) : new Tdrg_panel_reqs(this);
        child->SetVisible(false);
        child->SetPanelSize(items[i].width, items[i].height);
        // Centring follows the sizing because the position depends on the final width and height.
        child->CenterInOwner();
        children_[static_cast<std::size_t>(i)] = child;
    }
    SetPopupMenu(Menu);
}

Tdrg_TestDrugPanel::~Tdrg_TestDrugPanel() = default;

Tdrg_panel_book* Tdrg_TestDrugPanel::Child(int tag) const {
    // A tag outside 1 to 8, such as 0, gives null rather than reading past the array.
    return tag >= 1 && tag <= kChildren ? children_[static_cast<std::size_t>(tag - 1)] : nullptr;
}

void Tdrg_TestDrugPanel::MenuClick(vcl::TObject* sender) {
    auto* item = dynamic_cast<vcl::TMenuItem*>(sender);
    // A sender that is not a menu item, or a tag without a panel, ends in a null child and the
    // click is ignored.
    Tdrg_panel_book* child = item ? Child(static_cast<int>(item->Tag())) : nullptr;
    if (!child) return;
    common::Tfr_listSystemModuls& list = *child->List();
    // The connection is taken from the worker at each click, so it must be set on the worker
    // before the menu is used. Nothing is loaded at construction; every click loads the list
    // again, even if its panel is already visible.
    list.RemoteServer = work_->RemoteServer();
    list.SQLWork->SetRemoteServer(work_->RemoteServer());
    child->SetVisible(true);
    child->BringToFront();
    list.LoadData();
}

} // namespace clientcards
